/*
 * Imitates playback with a clock instead of sound. Starting a clip stores a voice and appends a
 * record, endFrame moves each playing voice forward, and stop erases the voice. Records outlive
 * their voices, so the history can still be read after a release. A voice that reaches its end
 * stays in the map as Stopped until stop() collects it.
 */
#include "engine/audio/null_audio_backend.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/world.hpp"

namespace eng {
namespace {
std::int64_t currentFrame() { return World::hasCurrent() ? World::current().time().frameCount : 0; }
}  // namespace

VoiceId NullAudioBackend::play(const std::shared_ptr<const AudioClip>& clip, const VoiceSettings& settings,
                               float startSeconds) {
  if (!clip) return 0;
  // Ids count up from 1, which leaves 0 free to mean that nothing was started.
  const VoiceId id = next_++;
  Voice v{clip, settings, std::clamp(startSeconds, 0.0f, clip->length()), VoiceState::Playing};
  PlayRecord r;
  r.voice = id;
  r.clip = clip->name();
  r.volume = r.lastVolume = settings.volume;
  r.pitch = settings.pitch;
  r.loop = settings.loop;
  r.startOffset = v.time;
  r.spatial = settings.spatial;
  r.position = r.lastPosition = settings.position;
  r.frame = currentFrame();
  played_.push_back(std::move(r));
  voices_.emplace(id, std::move(v));
  return id;
}

// Searches from the newest record back. The answer is null for a voice whose record clear()
// removed while it was still live, so callers test it.
PlayRecord* NullAudioBackend::recordOf(VoiceId voice) {
  for (auto it = played_.rbegin(); it != played_.rend(); ++it)
    if (it->voice == voice) return &*it;
  return nullptr;
}

const PlayRecord* NullAudioBackend::record(VoiceId voice) const {
  // Casting const away lets both lookups share one search, which itself changes nothing.
  return const_cast<NullAudioBackend*>(this)->recordOf(voice);
}

void NullAudioBackend::update(VoiceId voice, const VoiceSettings& settings) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  it->second.settings = settings;
  if (PlayRecord* r = recordOf(voice)) {
    r->lastPosition = settings.position;
    r->lastVolume = settings.volume;
  }
}

void NullAudioBackend::setPaused(VoiceId voice, bool paused) {
  auto it = voices_.find(voice);
  // A voice that has ended stays ended: unpausing cannot revive it.
  if (it == voices_.end() || it->second.state == VoiceState::Stopped) return;
  it->second.state = paused ? VoiceState::Paused : VoiceState::Playing;
}

void NullAudioBackend::stop(VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  // Releasing a voice that already ended is the service collecting it, not a stop.
  if (it->second.state != VoiceState::Stopped) {
    if (PlayRecord* r = recordOf(voice)) {
      r->stopped = true;
      r->stopFrame = currentFrame();
    }
  }
  voices_.erase(it);
}

VoiceState NullAudioBackend::state(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? VoiceState::Stopped : it->second.state;
}

float NullAudioBackend::time(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? 0.0f : it->second.time;
}

void NullAudioBackend::seek(VoiceId voice, float seconds) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  // Only the position moves; a paused or ended voice keeps its state.
  it->second.time = std::clamp(seconds, 0.0f, it->second.clip->length());
}

void NullAudioBackend::setListener(const Vec3& position, const Quat& rotation) {
  listenerPosition_ = position;
  listenerRotation_ = rotation;
}

void NullAudioBackend::endFrame(float realDeltaSeconds) {
  for (auto& [id, v] : voices_) {
    if (v.state != VoiceState::Playing) continue;
    const float length = v.clip->length();
    // Pitch scales the clock: at pitch 2 a frame of 0.5 s advances 1 s, so a 2 s clip ends on its
    // second frame.
    v.time += realDeltaSeconds * v.settings.pitch;
    if (v.time < length) continue;
    // The length test keeps fmod from dividing by zero; an empty looping clip ends instead. The
    // remainder carries the overshoot into the next round: 2.1 s in a 2 s clip becomes 0.1 s.
    if (v.settings.loop && length > 0) {
      v.time = std::fmod(v.time, length);
    } else {
      v.time = 0;
      v.state = VoiceState::Stopped;
      if (PlayRecord* r = recordOf(id)) r->ended = true;
    }
  }
}

}  // namespace eng
