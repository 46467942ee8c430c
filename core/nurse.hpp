// Nurse: the home base's nurse. A component of the base scene whose report task tells the
// player, once per visit and after the mechanic, how many pilots lie wounded. Counting heals
// the excess: at most half of the pilots (rounded down) stay wounded, the first ones in list
// order, so a base never runs out of pilots. While the surgeon booster runs she heals them all
// instead and says so.
//
// The report runs only in the advanced mode and after the tutorial; the counting static is also
// what the token and booster draws ask, and heals the excess for them too.
#pragma once

#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

class Nurse : public eng::Component {
  ENG_COMPONENT(Nurse, eng::Component)
 public:
  // Seconds after the fade-in before the nurse speaks (after the mechanic's 1.2 s).
  static constexpr double kDelay = 1.3;

  // Wounded pilots after the excess over half of the pilots was healed.
  [[nodiscard]] static int GetWoundedPilotsCount();

  void start() override;

 private:
  // The same count; `healed` receives how many pilots it healed.
  static int CountAndHealExcess(int& healed);
  eng::Task Report();
};
