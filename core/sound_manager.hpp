// SoundManager: short positional battle sounds (explosions, gun hits, releases, artillery,
// splashes) from a small pool of audio sources, one sound pack per kind.
//
// The manager is made once, on first use or when a mission starts, from the template
// "_PARAMETERS/SoundManager" and is kept across scene loads. The template's root carries the
// SoundManager; each direct child with a SoundPack describes one kind, and the object named by
// `source` (an AudioSource that does not play itself) is copied three times into the pool.
// Effects follow the battle volume of the interface settings: below a tenth nothing plays.
// Effects farther from the camera than their pack's distance are dropped before a source is
// taken; when every pooled source is busy the quietest one is cut off for the new effect.
//
// Once the manager of a run has been removed it is not made again: Init then logs
// "SoundManager.Init called after destroyed" and effects play nothing. A new engine (a new run)
// starts over.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class SceneObject;
}  // namespace eng

// Sound kinds; stored in effect templates and packs by number or member name.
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

ENG_ENUM_NAMES(eSoundFX, {"none", 0}, {"airplane_explosion", 1}, {"airplane_explosion_ground", 2}, {"gun_hit", 3},
               {"bomb_spawn", 4}, {"rocket_launch", 5}, {"artilleryShot", 6}, {"waterBigExplosion", 7},
               {"waterSmallExplosion", 8});

// One kind's clips and how they are played. Sits on a child object of the manager's template.
// The kind is `soundType` (in code and in content) because a component's type() already names
// its class.
class SoundPack : public eng::Component {
  ENG_COMPONENT(SoundPack, eng::Component)
 public:
  // Spreads above this are taken as this (a pitch factor from 0.5 to 1.5).
  static constexpr int kMaxPitchVariation = 100;

  eSoundFX soundType = eSoundFX::none;
  float volumeMul = 1;                                // loudness factor, >= 0
  float maxDist = 700;                                // audible distance in metres; also the source's maximum distance
  int pitchVariationInPercent = 0;                    // total pitch spread; 0 or less plays at pitch 1
  std::vector<std::shared_ptr<eng::AudioClip>> clip;  // one is drawn per play

  // A uniformly drawn clip; nullptr when the pack has none (clips that failed to load are
  // not drawn).
  [[nodiscard]] std::shared_ptr<eng::AudioClip> GetClip() const;
  // Names the pack's object "SP_" followed by the kind's member name (an editing aid).
  void UpdateName();
  // The pitch of one play: 1 without a spread, else uniform in (100 - h) / 100 .. (100 + h) / 100
  // with h = half the spread in whole percent.
  [[nodiscard]] float DrawPitch() const;

  // Negative loudness and distance read as 0 and spreads above kMaxPitchVariation as that, each
  // with a warning.
  void awake() override;
};

class SoundManager : public eng::Component {
  ENG_COMPONENT(SoundManager, eng::Component)
 public:
  static constexpr std::string_view kTemplate = "_PARAMETERS/SoundManager";
  static constexpr int kPoolSize = 3;
  // Below this battle volume no effect plays.
  static constexpr float kMinimumVolume = 0.1f;

  std::vector<eng::Ref<SoundPack>> soundPack;       // the packs of the root's children, in child order
  eng::Ref<eng::SceneObject> source;                // template of the pooled sources
  std::vector<eng::Ref<eng::AudioSource>> sources;  // the pool
  static inline eng::Ref<SoundManager> instance;

  // Makes the manager once; later calls do nothing.
  static void Init();
  // Plays the kind once at the object; the source used, or nullptr when nothing plays.
  static eng::AudioSource* Play(eSoundFX type, eng::SceneObject* go);
  // The same, looping, from a random point in the first second of the clip.
  static eng::AudioSource* PlayLooped(eSoundFX type, eng::SceneObject* go);
  // Fades the source to silence over `time` seconds and stops it (at once below 0.05 s). The
  // fade runs on the manager; without one the source stops at once.
  static void FadeOut(eng::AudioSource* sound, float time);
  // The same after `delay` seconds.
  static void FadeOutDelayed(eng::AudioSource* sound, float time, float delay);
  // Starts the fade-out task on this manager. A source has at most one fade: a new fade or a
  // new effect on the same pooled source ends the previous one.
  void FadeOutStart(eng::AudioSource* sound, float time, float delay);

  void onDestroy() override;

  // Back to the program-start state (tests).
  static void resetStatics();

 private:
  static eng::AudioSource* PlayPrivate(eSoundFX type, eng::SceneObject* go, bool looped);
  // Collects the packs and builds the pool (the template's copy has just been made).
  void Setup();
  [[nodiscard]] SoundPack* FindPack(eSoundFX type) const;
  [[nodiscard]] eng::AudioSource* TakeSource() const;
  eng::Task FadeOutCO(eng::Ref<eng::AudioSource> sound, float time, float delay);

  // A manager of this run was made, so it is not made again once it is gone.
  static inline bool created_ = false;
  static inline bool reportedGone_ = false;
};
