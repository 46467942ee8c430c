// AudioBackend: what the audio service asks of a mixer, in the engine's own terms.
//
// A voice is one clip playing once (or looping) with its own settings. The service starts
// voices for AudioSource components, pushes their settings and the listener's pose once per
// frame, and releases voices that ended. Positions are world metres in the engine's
// left-handed frame; a backend converts them to its own. Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/math/quat.hpp"
#include "engine/math/vec.hpp"

namespace eng {

class AudioClip;

// 0 is never a voice.
using VoiceId = std::uint32_t;

struct VoiceSettings {
  float volume = 1;  // 0..1, mute already applied
  float pitch = 1;   // playback speed factor, > 0
  bool loop = false;
  // Placed at `position` and faded with distance when true; heard straight (2D) when false.
  bool spatial = false;
  Vec3 position{};  // world metres
  // Full volume up to minDistance, fading linearly to silence at maxDistance (metres).
  float minDistance = 1;
  float maxDistance = 500;
};

enum class VoiceState { Playing, Paused, Stopped };

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // The backend's name for logs ("OpenAL", "null").
  [[nodiscard]] virtual std::string_view name() const = 0;
  // Starts `clip` `startSeconds` into it; 0 when the voice cannot be started (reason logged).
  [[nodiscard]] virtual VoiceId play(const std::shared_ptr<const AudioClip>& clip, const VoiceSettings& settings,
                                     float startSeconds) = 0;
  // Applies changed settings to a live voice.
  virtual void update(VoiceId voice, const VoiceSettings& settings) = 0;
  virtual void setPaused(VoiceId voice, bool paused) = 0;
  // Stops the voice and releases it; the id is dead afterwards.
  virtual void stop(VoiceId voice) = 0;
  // Stopped for a voice that reached its end (not looping) and for unknown ids.
  [[nodiscard]] virtual VoiceState state(VoiceId voice) const = 0;
  // Seconds into the clip; 0 for unknown ids.
  [[nodiscard]] virtual float time(VoiceId voice) const = 0;
  virtual void seek(VoiceId voice, float seconds) = 0;
  // Where the ears are: world position and rotation (forward +z, up +y).
  virtual void setListener(const Vec3& position, const Quat& rotation) = 0;
  // Called once per frame after the voices were updated, with the real frame time in seconds.
  virtual void endFrame(float /*realDeltaSeconds*/) {}
};

}  // namespace eng
