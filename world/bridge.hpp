// Bridge: a bridge assembled from spans where a road or railway crosses water.
//
// So far only the scene-wide state exists that bridge objectives and the mission start share:
// count is 1 once any bridge has been generated and 0 once any span of any bridge has been
// destroyed; party and isObjective are what the mission sets before the roads build, and the
// middle span of every bridge takes them.
#pragma once

#include "flight/hull.hpp"

class Bridge {
 public:
  static inline int count = 0;
  static inline eParty party = eParty::none;
  static inline bool isObjective = false;

  static void resetStatics() {
    count = 0;
    party = eParty::none;
    isObjective = false;
  }
};
