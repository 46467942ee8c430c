/*
 * Connects the scene components to the backend that the current audio service holds. A source
 * keeps a voice id (0 for none), a start time for the next play and a paused flag, and looks the
 * backend up again on each call, so without one it stays silent instead of failing. Enabling a
 * component registers it with the service and may start its clip; disabling a source stops its
 * voice before it leaves the service.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>

#include "engine/audio/audio.hpp"
#include "engine/core/log.hpp"

namespace eng {

ENG_REFLECT(AudioSource) {
  t.field("clip", &AudioSource::clip);
  t.field("volume", &AudioSource::volume);
  t.field("pitch", &AudioSource::pitch);
  t.field("loop", &AudioSource::loop);
  t.field("playOnAwake", &AudioSource::playOnAwake);
  t.field("spatialBlend", &AudioSource::spatialBlend);
  t.field("minDistance", &AudioSource::minDistance);
  t.field("maxDistance", &AudioSource::maxDistance);
  t.field("mute", &AudioSource::mute);
  t.message("Play", &AudioSource::play);
  t.message("Stop", &AudioSource::stop);
  t.message("Pause", &AudioSource::pause);
  t.message("UnPause", &AudioSource::unpause);
}

ENG_REFLECT(AudioListener) {}

namespace {
AudioBackend* liveBackend() {
  AudioService* a = AudioService::current();
  return a && a->hasBackend() ? &a->backend() : nullptr;
}
}  // namespace

// Limits are applied to the copy, so the content fields keep what was set. With minDistance 10 and
// maxDistance 5 the mixer is told 10 and 10.
VoiceSettings AudioSource::settings() const {
  VoiceSettings s;
  s.volume = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  s.pitch = std::max(pitch, 0.01f);
  s.loop = loop;
  s.spatial = spatial();
  s.position = transform().position();
  s.minDistance = std::max(minDistance, 0.0f);
  s.maxDistance = std::max(maxDistance, s.minDistance);
  return s;
}

void AudioSource::play() {
  AudioBackend* backend = liveBackend();
  if (!backend) return;
  if (!clip) {
    log::warn("AudioSource on \"{}\" has no clip to play", name());
    return;
  }
  if (!isActiveAndEnabled()) {
    log::warn("AudioSource on \"{}\" cannot play while it is inactive", name());
    return;
  }
  // The old voice is released before its id is overwritten; otherwise it would play on with
  // nothing left to stop it.
  if (voice_) backend->stop(voice_);
  voice_ = backend->play(clip, settings(), startTime_);
  // A start time serves one play; the next starts from 0 unless setTime is called again.
  startTime_ = 0;
  paused_ = false;
}

void AudioSource::stop() {
  // The fields below are reset even when no backend is left to tell.
  if (AudioBackend* backend = liveBackend(); backend && voice_) backend->stop(voice_);
  voice_ = 0;
  paused_ = false;
  startTime_ = 0;
}

void AudioSource::pause() {
  AudioBackend* backend = liveBackend();
  if (!backend || !voice_ || paused_) return;
  backend->setPaused(voice_, true);
  paused_ = true;
}

void AudioSource::unpause() {
  AudioBackend* backend = liveBackend();
  if (!backend || !voice_ || !paused_) return;
  backend->setPaused(voice_, false);
  paused_ = false;
}

bool AudioSource::isPlaying() const {
  AudioBackend* backend = liveBackend();
  // The backend is asked as well because voice_ can stay nonzero after the clip has run out.
  return backend && voice_ && !paused_ && backend->state(voice_) == VoiceState::Playing;
}

float AudioSource::time() const {
  AudioBackend* backend = liveBackend();
  if (backend && voice_) return backend->time(voice_);
  return startTime_;
}

void AudioSource::setTime(float seconds) {
  const float length = clip ? clip->length() : 0.0f;
  // Without a clip the length is 0 and so is the result, so assign the clip before setting a start
  // time.
  const float t = std::clamp(seconds, 0.0f, length);
  AudioBackend* backend = liveBackend();
  if (backend && voice_)
    backend->seek(voice_, t);
  else
    startTime_ = t;
}

void AudioSource::onEnable() {
  if (AudioService* a = AudioService::current()) a->addSource(*this);
  // Testing the clip here spares an empty source the warning that play() would log.
  if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
  stop();
  if (AudioService* a = AudioService::current()) a->removeSource(*this);
}

void AudioListener::onEnable() {
  if (AudioService* a = AudioService::current()) a->addListener(*this);
}

void AudioListener::onDisable() {
  if (AudioService* a = AudioService::current()) a->removeListener(*this);
}

}  // namespace eng
