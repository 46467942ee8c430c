// StukaSiren: the wind-driven siren of a dive bomber. It winds up while the plane sinks faster
// than vyTreshold and runs down otherwise: volume and pitch rise or fall at their own rates per
// second, within 0..1 and pitchMin..pitchMax. The source plays at that volume times the battle
// volume the player set and stops once the volume is back at 0. Slow motion (a time scale below
// 1) holds the siren as it is.
#pragma once

#include "engine/scene/ref.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class AudioSource;
}

class StukaSiren : public eng::Component {
  ENG_COMPONENT(StukaSiren, eng::Component)
 public:
  // ---- set in the template ----
  float vyTreshold = 20;   // m/s of sink rate above which the siren winds up
  float volumeMulIn = 1;   // volume per second while winding up ...
  float volumeMulOut = 1;  // ... and while running down
  float pitchMulIn = 1;
  float pitchMulOut = 1;
  float pitchMin = 0.9f;
  float pitchMax = 1.1f;

  // ---- run time ----
  float pitch = 0.9f;
  float volume = 0;
  float lastY = 0;  // height in the last pass
  float vy = 0;     // sink rate, m/s (positive downward)
  eng::Ref<eng::AudioSource> audios;

  void awake() override;
  void lateUpdate() override;
};
