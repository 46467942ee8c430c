// Mechanic: the home base's mechanic. A component of the base scene whose report task speaks
// once per visit, after the screen has faded in and every box and window in front of it has
// closed: how many owned planes wait for repair, or, right after a mission whose reward was
// claimed, that all of them are fine. When every owned plane came back damaged, the first one
// is repaired free of charge before the report, so the player always has a plane to fly.
//
// The report runs only in the advanced mode and after the tutorial. The claimed reward raises
// `missionFinished` through ShowNoDamagedPlanesText(); the mechanic clears it when he speaks.
// The counting static is also what the token and booster draws ask.
#pragma once

#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

class Mechanic : public eng::Component {
  ENG_COMPONENT(Mechanic, eng::Component)
 public:
  // Seconds after the fade-in before the mechanic speaks (the nurse and the fuel offer follow).
  static constexpr double kDelay = 1.2;

  // A mission's reward was claimed and the mechanic has not spoken since.
  static inline bool missionFinished = false;

  static void ShowNoDamagedPlanesText() { missionFinished = true; }
  // Owned planes below their full hit points.
  [[nodiscard]] static int GetDamagedPlanesCount();
  static void resetStatics() { missionFinished = false; }

  void start() override;

 private:
  eng::Task Report();
};
