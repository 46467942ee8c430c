// PauseManager: the one place where the game's time scale changes (0 paused, 1 running).
//
// With each change the collision queries' automatic sync of moved objects is switched to suit
// the new state: off while time runs (the game moves objects without paying for a sync before
// every query), on while paused (the interface's queries see moved objects at once).
// PauseWhenActive freezes the game while its window is shown.
#pragma once

#include "engine/scene/reflect.hpp"

class PauseManager : public eng::Component {
  ENG_COMPONENT(PauseManager, eng::Component)
 public:
  static inline float myTimeScale = 1;  // the time scale last set through the manager

  // Sets the engine's time scale and switches the automatic sync as described above.
  static void SetTimeScale(float scale);
  // SetTimeScale(0), for interface buttons.
  void Pause() { SetTimeScale(0); }
  // SetTimeScale(1), for interface buttons.
  void UnPause() { SetTimeScale(1); }

  // Back to the program-start state (tests).
  static void resetStatics() { myTimeScale = 1; }
};

class PauseWhenActive : public eng::Component {
  ENG_COMPONENT(PauseWhenActive, eng::Component)
 public:
  // Shown: pause. Hidden: run at speed 1, whatever the speed was before.
  void onEnable() override { PauseManager::SetTimeScale(0); }
  void onDisable() override { PauseManager::SetTimeScale(1); }
};
