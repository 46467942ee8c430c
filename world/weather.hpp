// Weather: the sky, fog and clouds of the mission world.
//
// The graphics-quality switch raises `changeQuality` when the player changes quality; the
// weather's per-frame step clears it and sets the global fog colours again for the current
// value of the settings flag eCheck::fogOff.
#pragma once

class Weather {
 public:
  // Set by the graphics-quality switch; consumed by the weather on its next frame.
  static inline bool changeQuality = false;

  // Back to the program-start state (tests).
  static void resetStatics() { changeQuality = false; }
};
