// FixDeadlock: makes sure the player can always fly.
//
// When its scene object starts it picks a plane (the first undamaged one; else the career's
// default plane when it is damaged; else the first damaged one), repairs it at once when it was
// damaged, and for each of its seats heals the first wounded pilot trained for that seat. It
// changes the career in memory only; whoever saves next keeps the result.
#pragma once

#include "engine/scene/reflect.hpp"

class FixDeadlock : public eng::Component {
  ENG_COMPONENT(FixDeadlock, eng::Component)
 public:
  // The fix itself (what start does); nothing without planes.
  static void Fix();
  void start() override { Fix(); }
};
