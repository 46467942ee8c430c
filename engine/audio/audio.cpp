/*
 * Loads WAV and Ogg files as clips and runs the service that keeps the sources' voices in step
 * with the scene. installAudioServices chooses a backend and hooks frame() into the render phase,
 * where it places the listener, takes back finished voices and updates the others. The functions
 * in `audio` reach the service through gAudio and fall back when it or its backend is gone.
 */
#include "engine/audio/audio.hpp"

#include <algorithm>

#include "engine/app/engine.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/openal_backend.hpp"
#include "engine/core/log.hpp"

namespace eng {
namespace {

// Does not own the service; the render hook holds the shared pointer.
AudioService* gAudio = nullptr;

// "Sounds/gun.fire.wav" becomes "gun.fire": only the last extension is cut. A name that starts
// with its only dot, such as ".ogg", is kept whole.
std::string clipName(const std::string& path) {
  std::string name = path;
  if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
  if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  return name;
}

std::shared_ptr<AudioClip> loadClip(const ResourceSource& s, Resources&) {
  auto bytes = s.readAll();
  if (!bytes) {
    log::error("Sound \"{}\" cannot be read", s.path);
    return nullptr;
  }
  std::string why;
  auto clip =
      s.extension == ".ogg" ? decodeOgg(*bytes, clipName(s.path), &why) : decodeWav(*bytes, clipName(s.path), &why);
  if (!clip) log::error("Sound \"{}\" {}", s.path, why);
  return clip;
}

}  // namespace

AudioService* AudioService::current() { return gAudio; }

// Voice numbers belong to the backend that gave them out, so they are stopped there and zeroed
// before it is replaced. A null argument selects the silent backend.
void AudioService::setBackend(std::unique_ptr<AudioBackend> backend) {
  for (AudioSource* s : sources_) {
    if (s->voice_ && backend_) backend_->stop(s->voice_);
    s->voice_ = 0;
    s->paused_ = false;
  }
  backend_ = std::move(backend);
  if (!backend_) backend_ = std::make_unique<NullAudioBackend>();
}

// Adding a source twice has no effect, so frame() handles it once. The list holds plain pointers:
// a source must be removed before it is destroyed.
void AudioService::addSource(AudioSource& s) {
  if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) sources_.push_back(&s);
}

void AudioService::removeSource(AudioSource& s) { std::erase(sources_, &s); }

void AudioService::addListener(AudioListener& l) {
  if (std::find(listeners_.begin(), listeners_.end(), &l) == listeners_.end()) listeners_.push_back(&l);
}

void AudioService::removeListener(AudioListener& l) { std::erase(listeners_, &l); }

void AudioService::frame(float realDeltaSeconds) {
  // The listener registered earliest is the one heard from; without any, sounds are heard from the
  // origin.
  if (!listeners_.empty()) {
    const Transform& t = listeners_.front()->transform();
    backend_->setListener(t.position(), t.rotation());
  } else {
    backend_->setListener(Vec3::zero(), Quat::identity());
  }
  for (AudioSource* s : sources_) {
    // Voice 0 means that the source holds no voice.
    if (!s->voice_) continue;
    if (backend_->state(s->voice_) == VoiceState::Stopped) {
      // It reached its end: give the voice back and rewind.
      backend_->stop(s->voice_);
      s->voice_ = 0;
      s->paused_ = false;
      // The voice has just been given back, so it must not reach the update below.
      continue;
    }
    backend_->update(s->voice_, s->settings());
  }
  backend_->endFrame(realDeltaSeconds);
}

// Voices are stopped while the backend still exists. Afterwards hasBackend-style checks matter:
// the render hook tests the pointer and does nothing.
void AudioService::shutdown() {
  for (AudioSource* s : sources_) {
    if (s->voice_) backend_->stop(s->voice_);
    s->voice_ = 0;
  }
  sources_.clear();
  listeners_.clear();
  backend_.reset();
}

void installAudioServices(Engine& engine) {
  engine.resources().registerLoader<AudioClip>({".wav", ".ogg"}, loadClip);
  auto service = std::make_shared<AudioService>();
  // A headless run never opens a device. It gets the null backend, as does a run whose device
  // fails to open.
  if (!engine.config().headless) {
    service->backend_ = OpenAlBackend::open();
    if (!service->backend_) log::warn("Audio: playing silently");
  }
  if (!service->backend_) service->backend_ = std::make_unique<NullAudioBackend>();
  gAudio = service.get();
  // After the late pass objects are where they will be drawn, so sounds are placed there too.
  engine.world().hooks().render.push_back([service, &engine] {
    if (service->backend_) service->frame(engine.world().time().unscaledDeltaTime);
  });
  engine.onShutdown([raw = service.get()] {
    raw->shutdown();
    if (gAudio == raw) gAudio = nullptr;
  });
}

namespace audio {

// Callers always get a usable reference, even before installation or after shutdown.
AudioBackend& backend() {
  if (gAudio && gAudio->hasBackend()) return gAudio->backend();
  static NullAudioBackend standIn;
  return standIn;
}

// With another backend active the caller gets a spare object that the service does not play
// through, so its records stay empty.
NullAudioBackend& nullBackend() {
  if (gAudio && gAudio->hasBackend())
    if (auto* n = dynamic_cast<NullAudioBackend*>(&gAudio->backend())) return *n;
  static NullAudioBackend spare;
  log::error("The audio backend is not the null backend; nothing will be recorded");
  return spare;
}

// Without a service the backend passed in is destroyed on return, as this function owns it.
void useBackend(std::unique_ptr<AudioBackend> backend) {
  if (!gAudio) {
    log::error("No audio service to give a backend to");
    return;
  }
  gAudio->setBackend(std::move(backend));
}

}  // namespace audio
}  // namespace eng
