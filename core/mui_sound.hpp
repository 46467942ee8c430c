// MUI_Sound: the bank of interface sounds, played at the interface volume.
//
// A bank is a scene object with this component and an AudioSource; its list gives each
// interface sound number a clip, a volume and a pitch. The first bank becomes `instance` and is
// kept across scene loads; later banks remove their objects. A new interface sound restarts the
// bank's one source, so it cuts the previous one. Numbers the game uses: 0 for the cloud-save
// screens' cue and the click sound, 2 at the end of a mission; buttons carry their own.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/scene/reflect.hpp"

// One sound of the bank.
struct SoundParameters {
  std::shared_ptr<eng::AudioClip> clip;
  float volume = 1;  // 0..1, multiplied by the interface volume setting
  float pitch = 1;   // playback speed factor

  static void reflectStruct(eng::StructBuilder<SoundParameters>& b) {
    b.field("clip", &SoundParameters::clip);
    b.field("volume", &SoundParameters::volume);
    b.field("pitch", &SoundParameters::pitch);
  }
};

class MUI_Sound : public eng::Component {
  ENG_COMPONENT(MUI_Sound, eng::Component)
 public:
  // The template a bank is made from when a scene has none.
  static constexpr std::string_view kBankTemplate = "_PARAMETERS/MUI_Sound";
  // Below this interface volume no interface sound plays.
  static constexpr float kMinimumVolume = 0.1f;

  std::vector<SoundParameters> soundParam;  // the sounds by number
  int clipToPlay = -1;                      // the number asked for last
  eng::Ref<eng::AudioSource> audios;        // the bank's source
  static inline eng::Ref<MUI_Sound> instance;

  // Plays interface sound `num` (nothing when the interface volume is below 0.1 or the number
  // is outside the bank).
  static void Play(int num);
  // The bank: `instance`, else the first bank of the scene, else one made from kBankTemplate
  // when that template exists; nullptr when there is none.
  static MUI_Sound* FindInstance();

  void awake() override;
  void onDestroy() override;

  // Back to the program-start state (tests).
  static void resetStatics() { instance = nullptr; }
};
