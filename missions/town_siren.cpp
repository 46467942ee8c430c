#include "missions/town_siren.hpp"

#include "core/mui_data.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "missions/eq_type.hpp"
#include "missions/mission_generator.hpp"

void TownSiren::awake() {
  audios = getComponent<eng::AudioSource>();
  if (!audios) eng::log::warn("TownSiren '{}': no audio source on its object; it stays silent", name());
}

// In start rather than awake: a source after this component on the object starts playing when
// it is enabled, which comes after this component's awake.
void TownSiren::start() {
  if (MissionGenerator::GetTownType() == eqType::headquaters) {
    if (eng::AudioSource* a = audios.get()) a->stop();
    eng::destroy(this);
  }
}

void TownSiren::update() {
  eng::AudioSource* a = audios.get();
  if (!a) return;
  const float v = MUI_data::GetFloat(eSlider::volumeBattle);
  if (a->volume != v) a->volume = v;
  const bool playing = a->isPlaying();
  if (playing && a->volume < kAudibleVolume)
    a->stop();
  else if (!playing && a->volume > kAudibleVolume)
    a->play();
}

ENG_REFLECT(TownSiren) {}
