// TownSiren: the air-raid siren of a town. It wails at the battle volume the player set and
// falls silent while that volume is turned almost all the way down; a headquarters raid has no
// siren, so there the component stops its source and removes itself.
#pragma once

#include "engine/scene/ref.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class AudioSource;
}

class TownSiren : public eng::Component {
  ENG_COMPONENT(TownSiren, eng::Component)
 public:
  // Below this battle volume the siren is stopped; above it, it plays.
  static constexpr float kAudibleVolume = 0.1f;

  eng::Ref<eng::AudioSource> audios;  // its object's source, taken on creation

  void awake() override;
  void start() override;
  void update() override;
};
