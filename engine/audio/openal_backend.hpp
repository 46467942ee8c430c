// OpenAlBackend: the mixer of real runs, on an OpenAL device.
//
// One OpenAL source per voice, one buffer per clip (uploaded on first play, freed once the clip
// is gone). 3D voices use the linear clamped distance model: full volume up to minDistance
// (the reference distance), silent at maxDistance (rolloff 1). OpenAL's frame is right-handed,
// ours left-handed: z is negated for every position and direction handed over. Stereo clips
// play unplaced; only mono clips are placed in 3D.
//
// With ALSOFT_DRIVERS=null the device outputs nothing but keeps full source state, which the
// tests read back through probe().
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_backend.hpp"

namespace eng {

class OpenAlBackend final : public AudioBackend {
 public:
  // Opens the default device; nullptr (with the reason logged) when there is none.
  [[nodiscard]] static std::unique_ptr<OpenAlBackend> open();
  ~OpenAlBackend() override;
  OpenAlBackend(const OpenAlBackend&) = delete;
  OpenAlBackend& operator=(const OpenAlBackend&) = delete;

  [[nodiscard]] std::string_view name() const override { return "OpenAL"; }
  [[nodiscard]] VoiceId play(const std::shared_ptr<const AudioClip>& clip, const VoiceSettings& settings,
                             float startSeconds) override;
  void update(VoiceId voice, const VoiceSettings& settings) override;
  void setPaused(VoiceId voice, bool paused) override;
  void stop(VoiceId voice) override;
  [[nodiscard]] VoiceState state(VoiceId voice) const override;
  [[nodiscard]] float time(VoiceId voice) const override;
  void seek(VoiceId voice, float seconds) override;
  void setListener(const Vec3& position, const Quat& rotation) override;
  void endFrame(float realDeltaSeconds) override;

  // A voice's source as OpenAL holds it (its frame: z already negated).
  struct SourceProbe {
    bool valid = false;
    Vec3 position{};
    bool relative = false;
    float gain = 0, pitch = 0;
    float referenceDistance = 0, maxDistance = 0, rolloff = 0;
    float secOffset = 0;
    bool looping = false;
  };
  [[nodiscard]] SourceProbe probe(VoiceId voice) const;
  // The listener's position as OpenAL holds it.
  [[nodiscard]] Vec3 listenerPosition() const;
  // The gain the mixer applies to the voice after distance attenuation, worked out from the
  // OpenAL state (distance model, listener, source) rather than from what we meant to set.
  [[nodiscard]] float effectiveGain(VoiceId voice) const;
  [[nodiscard]] std::string deviceName() const;
  // Clip buffers held on the device.
  [[nodiscard]] std::size_t bufferCount() const;

 private:
  struct Impl;
  explicit OpenAlBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
