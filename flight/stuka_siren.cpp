#include "flight/stuka_siren.hpp"

#include <algorithm>
#include <cmath>

#include "core/mui_data.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

void StukaSiren::awake() {
  lastY = transform().position().y;
  audios = getComponent<eng::AudioSource>();
  if (!audios) eng::log::warn("StukaSiren '{}': no audio source on its object; it stays silent", name());
}

void StukaSiren::lateUpdate() {
  const float y = transform().position().y;
  const float dt = eng::Time::deltaTime();
  // In slow motion the siren holds still, but the height is still followed: otherwise the
  // first frame back at full speed would read the whole slow-motion descent as one frame's.
  if (eng::Time::timeScale() < 1 || !(dt > 0)) {
    lastY = y;
    return;
  }
  vy = (lastY - y) / dt;
  lastY = y;
  if (vy > vyTreshold) {
    volume += volumeMulIn * dt;
    pitch += pitchMulIn * dt;
  } else {
    volume -= volumeMulOut * dt;
    pitch -= pitchMulOut * dt;
  }
  // Content values that are not numbers must not carry the source's settings with them.
  if (!std::isfinite(volume)) volume = 0;
  if (!std::isfinite(pitch)) pitch = pitchMin;
  volume = std::clamp(volume, 0.0f, 1.0f);
  // Written without std::clamp, which may not be given a minimum above the maximum.
  pitch = std::min(std::max(pitch, pitchMin), pitchMax);

  eng::AudioSource* a = audios.get();
  if (!a) return;
  if (volume <= 0) {
    if (a->isPlaying()) a->stop();
    return;
  }
  a->volume = volume * MUI_data::GetFloat(eSlider::volumeBattle);
  // The mixer takes only positive playback speeds.
  a->pitch = pitch > 0.01f ? pitch : 0.01f;
  if (!a->isPlaying()) a->play();
}

ENG_REFLECT(StukaSiren) {
  t.field("vyTreshold", &StukaSiren::vyTreshold);
  t.field("volumeMulIn", &StukaSiren::volumeMulIn);
  t.field("volumeMulOut", &StukaSiren::volumeMulOut);
  t.field("pitchMulIn", &StukaSiren::pitchMulIn);
  t.field("pitchMulOut", &StukaSiren::pitchMulOut);
  t.field("pitchMin", &StukaSiren::pitchMin);
  t.field("pitchMax", &StukaSiren::pitchMax);
  t.field("pitch", &StukaSiren::pitch);
}
