// NullAudioBackend: the silent mixer of headless runs, which records what would have played.
//
// Voices advance in real frame time (times pitch) so they end when their clip would, and tests
// can read every play with its settings, the frame it started in and whether it was stopped:
//   eng::audio::nullBackend().played()
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace eng {

struct PlayRecord {
  VoiceId voice = 0;
  std::string clip;  // the clip's name
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  float startOffset = 0;  // seconds into the clip it started at
  bool spatial = false;
  Vec3 position{};         // world position when it started
  std::int64_t frame = 0;  // the frame count when it started
  Vec3 lastPosition{};     // world position from the latest update
  float lastVolume = 1;    // volume from the latest update
  bool stopped = false;    // stopped by a call (not by reaching its end)
  std::int64_t stopFrame = -1;
  bool ended = false;  // reached the end of a clip that does not loop
};

class NullAudioBackend final : public AudioBackend {
 public:
  [[nodiscard]] std::string_view name() const override { return "null"; }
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

  // Every play since the start (or the last clear), oldest first.
  [[nodiscard]] const std::vector<PlayRecord>& played() const { return played_; }
  // The record of a voice; nullptr for ids never played here.
  [[nodiscard]] const PlayRecord* record(VoiceId voice) const;
  void clear() { played_.clear(); }
  // Voices not yet released (playing, paused or ended but not yet collected).
  [[nodiscard]] std::size_t liveVoices() const { return voices_.size(); }
  [[nodiscard]] const Vec3& listenerPosition() const { return listenerPosition_; }
  [[nodiscard]] const Quat& listenerRotation() const { return listenerRotation_; }

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    VoiceSettings settings;
    float time = 0;
    VoiceState state = VoiceState::Playing;
  };
  PlayRecord* recordOf(VoiceId voice);

  std::unordered_map<VoiceId, Voice> voices_;
  std::vector<PlayRecord> played_;
  VoiceId next_ = 1;
  Vec3 listenerPosition_{};
  Quat listenerRotation_{};
};

}  // namespace eng
