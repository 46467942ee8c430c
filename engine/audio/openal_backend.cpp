/*
 * Plays clips through OpenAL with one AL source per voice and one AL buffer per clip, shared by
 * the voices that play it. Starting a voice uploads the clip on first use, then creates, sets up
 * and starts a source; later calls find that source by voice id and ignore unknown ids. Voices own
 * their clip while buffers only watch it, so the end of a frame can delete buffers whose clip is
 * gone. The probing functions read values back from AL, in AL's right-handed frame.
 */
#include "engine/audio/openal_backend.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/log.hpp"

namespace eng {
namespace {

// Our frame is left-handed, OpenAL's right-handed: flipping z maps one onto the other.
Vec3 toAl(const Vec3& v) { return {v.x, v.y, -v.z}; }

const char* alErrorText(ALenum e) {
  switch (e) {
    case AL_INVALID_NAME: return "invalid name";
    case AL_INVALID_ENUM: return "invalid enum";
    case AL_INVALID_VALUE: return "invalid value";
    case AL_INVALID_OPERATION: return "invalid operation";
    case AL_OUT_OF_MEMORY: return "out of memory";
    default: return "unknown error";
  }
}

}  // namespace

// Has no destructor of its own: open() frees the handles by hand when it fails, and ~OpenAlBackend
// frees them otherwise.
struct OpenAlBackend::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  struct Buffer {
    // Weak, so the cache does not keep a clip in memory; its expiry tells endFrame to delete the
    // buffer.
    std::weak_ptr<const AudioClip> clip;
    ALuint buffer = 0;
  };
  // Keyed by clip id rather than address, because a later clip may be given the address of a
  // destroyed one.
  std::unordered_map<std::uint64_t, Buffer> buffers;
  struct Voice {
    ALuint source = 0;
    std::shared_ptr<const AudioClip> clip;  // keeps the buffer's clip alive while it plays
  };
  std::unordered_map<VoiceId, Voice> voices;
  VoiceId next = 1;
  // Set at the first failure to get a source and not reset, so a busy scene logs the warning once
  // per backend.
  bool warnedNoSource = false;

  // Uploads a clip once and answers the cached buffer after that. 0 means the upload failed;
  // failures are not cached, so the next play tries again.
  ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = buffers.find(clip->id()); it != buffers.end()) return it->second.buffer;
    // AL keeps an error until it is read, so an older one is cleared here to keep it from being
    // blamed on this upload.
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    const ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    const auto pcm = clip->pcm();
    // AL copies the samples, and the size is in bytes: one second of 44100 Hz stereo is 176400.
    alBufferData(b, format, pcm.data(), static_cast<ALsizei>(pcm.size_bytes()), clip->frequency());
    if (const ALenum e = alGetError(); e != AL_NO_ERROR) {
      log::error("Audio: could not upload the sound \"{}\": {}", clip->name(), alErrorText(e));
      if (b) alDeleteBuffers(1, &b);
      return 0;
    }
    buffers[clip->id()] = Buffer{clip, b};
    return b;
  }

  // Used both at the start and for each update. Both branches set the relative flag, the position
  // and the rolloff, so a voice can change between 2D and 3D while it plays.
  void apply(ALuint s, const VoiceSettings& v) {
    alSourcef(s, AL_GAIN, std::clamp(v.volume, 0.0f, 1.0f));
    alSourcef(s, AL_PITCH, std::max(v.pitch, 0.01f));
    alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    if (v.spatial) {
      const Vec3 p = toAl(v.position);
      const float minD = std::max(v.minDistance, 0.0f);
      alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
      alSource3f(s, AL_POSITION, p.x, p.y, p.z);
      alSourcef(s, AL_REFERENCE_DISTANCE, minD);
      // The linear model divides by the gap between the two distances, so a millimetre is kept
      // between them: 5 and 5 become 5 and 5.001.
      alSourcef(s, AL_MAX_DISTANCE, std::max(v.maxDistance, minD + 0.001f));
      alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
      // Heard where the listener is, whatever it does.
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      // In relative mode the origin is the listener's own place, and a rolloff of 0 removes
      // distance fading.
      alSource3f(s, AL_POSITION, 0, 0, 0);
      alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
    }
  }

  // The pointer stays good until that voice is erased from the map.
  const Voice* find(VoiceId id) const {
    auto it = voices.find(id);
    return it == voices.end() ? nullptr : &it->second;
  }
};

OpenAlBackend::OpenAlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<OpenAlBackend> OpenAlBackend::open() {
  auto impl = std::make_unique<Impl>();
  impl->device = alcOpenDevice(nullptr);
  if (!impl->device) {
    log::warn("Audio: no OpenAL device could be opened");
    return nullptr;
  }
  impl->context = alcCreateContext(impl->device, nullptr);
  if (!impl->context || !alcMakeContextCurrent(impl->context)) {
    log::warn("Audio: no OpenAL context could be made");
    // The context goes before the device, since a device that still has a context cannot be
    // closed.
    if (impl->context) alcDestroyContext(impl->context);
    alcCloseDevice(impl->device);
    return nullptr;
  }
  // Gives the straight fade to silence that VoiceSettings promises; AL's default inverse model
  // would not reach zero at maxDistance. The setting belongs to the current context, so it comes
  // after that is made.
  alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
  auto backend = std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(impl)));
  log::info("Audio: OpenAL on \"{}\"", backend->deviceName());
  return backend;
}

OpenAlBackend::~OpenAlBackend() {
  // The AL deletes below act on the current context, so this one is made current first.
  alcMakeContextCurrent(impl_->context);
  for (auto& [id, v] : impl_->voices) {
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
  }
  impl_->voices.clear();
  // Buffers go after the sources, because AL refuses to delete a buffer still attached to a
  // source.
  for (auto& [id, b] : impl_->buffers) alDeleteBuffers(1, &b.buffer);
  impl_->buffers.clear();
  // A context must not be current when it is destroyed.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(impl_->context);
  alcCloseDevice(impl_->device);
}

VoiceId OpenAlBackend::play(const std::shared_ptr<const AudioClip>& clip, const VoiceSettings& settings,
                            float startSeconds) {
  if (!clip || clip->samples() == 0) return 0;
  const ALuint buffer = impl_->bufferFor(clip);
  if (!buffer) return 0;
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR || !source) {
    if (!impl_->warnedNoSource) log::warn("Audio: out of OpenAL sources; \"{}\" is not played", clip->name());
    impl_->warnedNoSource = true;
    return 0;
  }
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  impl_->apply(source, settings);
  if (startSeconds > 0) {
    // An offset at or past the end would be refused; start just before it instead.
    const float last = std::max(0.0f, clip->length() - 1.0f / static_cast<float>(clip->frequency()));
    // For a 2 s clip at 44100 Hz the latest start is 2 - 1/44100 s, so a request for 5 s begins at
    // the last frame.
    alSourcef(source, AL_SEC_OFFSET, std::min(startSeconds, last));
  }
  alSourcePlay(source);
  // One check covers attaching the buffer, the settings, the offset and the start, as AL holds the
  // first error until it is read. The source is deleted on failure so that it does not leak.
  if (const ALenum e = alGetError(); e != AL_NO_ERROR) {
    log::error("Audio: could not play \"{}\": {}", clip->name(), alErrorText(e));
    alDeleteSources(1, &source);
    return 0;
  }
  const VoiceId id = impl_->next++;
  impl_->voices[id] = Impl::Voice{source, clip};
  return id;
}

void OpenAlBackend::update(VoiceId voice, const VoiceSettings& settings) {
  if (const auto* v = impl_->find(voice)) impl_->apply(v->source, settings);
}

void OpenAlBackend::setPaused(VoiceId voice, bool paused) {
  const auto* v = impl_->find(voice);
  if (!v) return;
  ALint st = 0;
  alGetSourcei(v->source, AL_SOURCE_STATE, &st);
  // The real state is checked because alSourcePlay would restart a playing source from the
  // beginning and start a finished one again.
  if (paused && st == AL_PLAYING)
    alSourcePause(v->source);
  else if (!paused && st == AL_PAUSED)
    alSourcePlay(v->source);
}

void OpenAlBackend::stop(VoiceId voice) {
  auto it = impl_->voices.find(voice);
  if (it == impl_->voices.end()) return;
  alSourceStop(it->second.source);
  alDeleteSources(1, &it->second.source);
  // Erasing the voice lets go of its clip, but the buffer stays cached for as long as the clip
  // lives elsewhere.
  impl_->voices.erase(it);
}

VoiceState OpenAlBackend::state(VoiceId voice) const {
  const auto* v = impl_->find(voice);
  if (!v) return VoiceState::Stopped;
  ALint st = 0;
  alGetSourcei(v->source, AL_SOURCE_STATE, &st);
  if (st == AL_PAUSED) return VoiceState::Paused;
  // A finished clip reads as AL_STOPPED while its voice stays in the map until stop() is called.
  if (st == AL_STOPPED) return VoiceState::Stopped;
  return VoiceState::Playing;
}

float OpenAlBackend::time(VoiceId voice) const {
  const auto* v = impl_->find(voice);
  if (!v) return 0;
  ALfloat t = 0;
  alGetSourcef(v->source, AL_SEC_OFFSET, &t);
  return t;
}

void OpenAlBackend::seek(VoiceId voice, float seconds) {
  const auto* v = impl_->find(voice);
  if (!v) return;
  const float last = std::max(0.0f, v->clip->length() - 1.0f / static_cast<float>(v->clip->frequency()));
  // Limited to the last frame as in play(), so a seek to the full length is not refused.
  alSourcef(v->source, AL_SEC_OFFSET, std::clamp(seconds, 0.0f, last));
}

void OpenAlBackend::setListener(const Vec3& position, const Quat& rotation) {
  const Vec3 p = toAl(position);
  // Vectors are rotated in the engine's frame and flipped afterwards. With no rotation, forward
  // (0, 0, 1) becomes (0, 0, -1), the way an AL listener faces by default, and up is unchanged.
  const Vec3 f = toAl(rotation * Vec3::forward());
  const Vec3 u = toAl(rotation * Vec3::up());
  // AL expects the forward vector first and the up vector second.
  const ALfloat orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
  alListener3f(AL_POSITION, p.x, p.y, p.z);
  alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlBackend::endFrame(float) {
  // Buffers of clips nobody holds any more (no voice keeps one: voices hold their clip).
  for (auto it = impl_->buffers.begin(); it != impl_->buffers.end();) {
    if (it->second.clip.expired()) {
      alDeleteBuffers(1, &it->second.buffer);
      // erase() answers the next entry, so the iterator is advanced only in the other branch.
      it = impl_->buffers.erase(it);
    } else {
      ++it;
    }
  }
}

// Reads the live AL values rather than remembered settings, so z has the opposite sign to the
// engine position. An unknown id gets the probe back as constructed.
OpenAlBackend::SourceProbe OpenAlBackend::probe(VoiceId voice) const {
  SourceProbe p;
  const auto* v = impl_->find(voice);
  if (!v) return p;
  p.valid = true;
  alGetSource3f(v->source, AL_POSITION, &p.position.x, &p.position.y, &p.position.z);
  ALint i = 0;
  alGetSourcei(v->source, AL_SOURCE_RELATIVE, &i);
  p.relative = i == AL_TRUE;
  alGetSourcei(v->source, AL_LOOPING, &i);
  p.looping = i == AL_TRUE;
  alGetSourcef(v->source, AL_GAIN, &p.gain);
  alGetSourcef(v->source, AL_PITCH, &p.pitch);
  alGetSourcef(v->source, AL_REFERENCE_DISTANCE, &p.referenceDistance);
  alGetSourcef(v->source, AL_MAX_DISTANCE, &p.maxDistance);
  alGetSourcef(v->source, AL_ROLLOFF_FACTOR, &p.rolloff);
  alGetSourcef(v->source, AL_SEC_OFFSET, &p.secOffset);
  return p;
}

Vec3 OpenAlBackend::listenerPosition() const {
  Vec3 p;
  alGetListener3f(AL_POSITION, &p.x, &p.y, &p.z);
  return p;
}

// Works out the gain after distance fading from the values AL holds. With gain 0.8, reference 1,
// maximum 11, rolloff 1 and a distance of 6, the fade is 1 - 5/10 = 0.5 and the answer 0.4.
float OpenAlBackend::effectiveGain(VoiceId voice) const {
  const SourceProbe s = probe(voice);
  if (!s.valid) return 0;
  // A relative source's position is already its offset from the listener. Otherwise both points
  // are in AL's frame, so the flipped z does not affect the distance.
  const Vec3 offset = s.relative ? s.position : s.position - listenerPosition();
  const float ref = s.referenceDistance, maxD = s.maxDistance, roll = s.rolloff;
  float d = offset.length();
  float attenuation = 1;
  switch (alGetInteger(AL_DISTANCE_MODEL)) {
    // The clamped models limit the distance and then share the plain formula. clamp needs ref to
    // be no greater than maxD, which apply() ensures for spatial voices.
    case AL_LINEAR_DISTANCE_CLAMPED: d = std::clamp(d, ref, maxD); [[fallthrough]];
    case AL_LINEAR_DISTANCE:
      attenuation = maxD > ref ? 1.0f - roll * (std::min(d, maxD) - ref) / (maxD - ref) : 1.0f;
      break;
    case AL_INVERSE_DISTANCE_CLAMPED: d = std::clamp(d, ref, maxD); [[fallthrough]];
    // With reference 1, rolloff 1 and a distance of 4 this gives 1/4; a divisor of zero or less
    // counts as no fading.
    case AL_INVERSE_DISTANCE: attenuation = ref + roll * (d - ref) > 0 ? ref / (ref + roll * (d - ref)) : 1.0f; break;
    default: break;
  }
  return s.gain * std::clamp(attenuation, 0.0f, 1.0f);
}

std::string OpenAlBackend::deviceName() const {
  const ALCchar* n = alcGetString(impl_->device, ALC_DEVICE_SPECIFIER);
  // A std::string must not be built from a null pointer, so a missing name becomes an empty one.
  return n ? n : "";
}

std::size_t OpenAlBackend::bufferCount() const { return impl_->buffers.size(); }

}  // namespace eng
