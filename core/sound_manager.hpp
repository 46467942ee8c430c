// SoundManager: short positional battle sounds (explosions, gun hits, releases, splashes) from
// a small pool of audio sources, one sound pack per kind.
//
// Declared for its callers; the pool, the packs and the distance and volume rules are filled in
// when the battle sounds arrive. Until then nothing plays.
#pragma once

namespace eng {
class AudioSource;
class SceneObject;
}  // namespace eng

// Sound kinds; stored in effect templates by number.
enum class eSoundFX : int {
  none = 0,
  airplane_explosion = 1,
  airplane_explosion_ground = 2,
  gun_hit = 3,
  bomb_spawn = 4,
  rocket_launch = 5,
  artilleryShot = 6,
  waterBigExplosion = 7,
  waterSmallExplosion = 8,
};

class SoundManager {
 public:
  // Prepares the manager for a mission.
  static void Init() {}
  // Plays the kind once at the object; the source used, or none.
  static eng::AudioSource* Play(eSoundFX /*kind*/, eng::SceneObject* /*at*/) { return nullptr; }
  // The same, looping.
  static eng::AudioSource* PlayLooped(eSoundFX /*kind*/, eng::SceneObject* /*at*/) { return nullptr; }
};
