// AudioClip: a decoded sound, held in memory as 16-bit PCM, and its WAV and Ogg Vorbis readers.
//
// Clips are resources: "Sounds/Engine" finds Sounds/Engine.wav or Sounds/Engine.ogg (the
// loaders are registered by the audio service). A clip never changes after it is made, so one
// clip is shared by every source that plays it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class AudioClip {
 public:
  // `interleaved` holds samples() frames of `channels` samples each (1 mono, 2 stereo), at
  // `frequency` frames per second.
  AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> interleaved);
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // The file name without folder and extension ("Engine" for "Sounds/Engine.ogg").
  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] int channels() const { return channels_; }
  // Frames per second (Hz).
  [[nodiscard]] int frequency() const { return frequency_; }
  // Frames: samples per channel.
  [[nodiscard]] std::int64_t samples() const;
  // Seconds.
  [[nodiscard]] float length() const;
  // The interleaved samples (L R L R ... for stereo).
  [[nodiscard]] std::span<const std::int16_t> pcm() const { return pcm_; }
  // Unique for the life of the program; backends key their copies of the data by it.
  [[nodiscard]] std::uint64_t id() const { return id_; }

 private:
  std::string name_;
  int channels_;
  int frequency_;
  std::vector<std::int16_t> pcm_;
  std::uint64_t id_;
};

// Reads a RIFF WAVE file of 8- or 16-bit PCM, mono or stereo. Null, with the reason in `error`
// when given, for anything else. A data chunk shorter than it claims is read as far as it goes.
[[nodiscard]] std::shared_ptr<AudioClip> decodeWav(std::string_view bytes, std::string name,
                                                   std::string* error = nullptr);
// Reads an Ogg Vorbis file (mono or stereo). Null, with the reason in `error`, when it cannot.
[[nodiscard]] std::shared_ptr<AudioClip> decodeOgg(std::string_view bytes, std::string name,
                                                   std::string* error = nullptr);

}  // namespace eng
