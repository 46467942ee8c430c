/*
 * Plays short interface sounds through one shared audio source. Play checks the stored interface
 * volume, finds or creates a bank, then restarts the bank's source with the requested entry, while
 * awake and onDestroy maintain the static instance that the search tries first.
 */
#include "core/mui_sound.hpp"

#include "core/mui_data.hpp"
#include "engine/core/log.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/world.hpp"

ENG_REFLECT(MUI_Sound) { t.field("soundParam", &MUI_Sound::soundParam); }

void MUI_Sound::awake() {
  audios = getComponent<eng::AudioSource>();
  if (!audios) {
    // A bank without its own source still plays: give it one that waits to be asked.
    auto* source = object().addComponent<eng::AudioSource>();
    source->playOnAwake = false;
    audios = source;
  }
  (void)eng::claimKeptInstance(instance, *this);
}

void MUI_Sound::onDestroy() {
  // A duplicate bank being destroyed must not clear the reference to the one that stays.
  if (instance.get() == this) instance = nullptr;
}

MUI_Sound* MUI_Sound::FindInstance() {
  if (instance) return instance.get();
  if (!eng::World::hasCurrent()) return nullptr;
  eng::World& world = eng::World::current();
  if (MUI_Sound* bank = world.findComponent<MUI_Sound>()) return bank;
  auto& res = eng::Resources::current();
  if (!res.exists<eng::Template>(kBankTemplate)) return nullptr;
  auto tpl = res.load<eng::Template>(kBankTemplate);
  if (!tpl) return nullptr;
  eng::SceneObject* made = world.instantiate(*tpl);
  return made ? made->getComponent<MUI_Sound>() : nullptr;
}

void MUI_Sound::Play(int num) {
  const float interfaceVolume = MUI_data::GetFloat(eSlider::volumeInterface);
  // Exactly 0.1 still plays. Returning before the search means a muted interface never
  // instantiates a bank.
  if (interfaceVolume < kMinimumVolume) return;
  MUI_Sound* bank = FindInstance();
  if (!bank) return;
  bank->clipToPlay = num;
  if (num < 0 || num >= static_cast<int>(bank->soundParam.size())) return;
  eng::AudioSource* source = bank->audios.get();
  if (!source) return;
  const SoundParameters& p = bank->soundParam[num];
  source->clip = p.clip;
  // An entry at 0.5 with the interface at 0.8 plays at 0.4.
  source->volume = p.volume * interfaceVolume;
  source->pitch = p.pitch;
  source->play();
}
