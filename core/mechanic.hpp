// Mechanic: the home base's mechanic. What exists so far is the flag a claimed mission reward
// raises: back in the base the mechanic then reports whether planes need repair, and clears it.
#pragma once

class Mechanic {
 public:
  // A mission's reward was claimed and the mechanic has not spoken since.
  static inline bool missionFinished = false;

  static void ShowNoDamagedPlanesText() { missionFinished = true; }
  static void resetStatics() { missionFinished = false; }
};
