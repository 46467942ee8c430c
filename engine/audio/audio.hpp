// The audio service: the engine's mixer backend, the clip loaders and the per-frame update of
// sources and the listener.
//
// Headless engines get the recording NullAudioBackend; others get OpenAL, or the null backend
// (with a warning) when no device can be opened. Sources and the listener are pushed to the
// backend in the frame's render step, after the late pass.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/null_audio_backend.hpp"

namespace eng {

class Engine;
class AudioSource;
class AudioListener;

// Registers the ".wav" and ".ogg" clip loaders and installs the backend and the frame update.
void installAudioServices(Engine& engine);

// The service's bookkeeping; the components and the frame hook are its only users.
class AudioService {
 public:
  static AudioService* current();
  // Valid while hasBackend().
  [[nodiscard]] AudioBackend& backend() { return *backend_; }
  [[nodiscard]] bool hasBackend() const { return backend_ != nullptr; }
  // Replaces the backend; every voice of the old one is stopped first.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  void addSource(AudioSource& s);
  void removeSource(AudioSource& s);
  void addListener(AudioListener& l);
  void removeListener(AudioListener& l);
  // Pushes the listener and every source to the backend and ends the backend's frame.
  void frame(float realDeltaSeconds);
  // Stops every source and drops the backend (engine shutdown).
  void shutdown();

 private:
  friend void installAudioServices(Engine& engine);
  std::unique_ptr<AudioBackend> backend_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
};

namespace audio {

// The current engine's backend; a silent stand-in when no engine is running.
[[nodiscard]] AudioBackend& backend();
// The current engine's backend as the recording null backend (headless engines and tests).
// When the backend is another kind this logs an error and answers an unused spare.
[[nodiscard]] NullAudioBackend& nullBackend();
// Replaces the current engine's backend (tests that drive OpenAL through components).
void useBackend(std::unique_ptr<AudioBackend> backend);

}  // namespace audio
}  // namespace eng
