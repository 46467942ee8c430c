/*
 * Turns the bytes of a WAV or Ogg Vorbis file into an AudioClip of interleaved 16-bit samples.
 * Both decoders fail the same way: a null pointer and, when the caller passed a string, a reason
 * worded without its subject ("has no data chunk"). The WAV reader walks the chunk list itself,
 * checks what it found after the walk and then converts the samples. The Ogg reader leaves the
 * decoding to decodeVorbis and checks the channel count afterwards.
 */
#include "engine/audio/audio_clip.hpp"

#include <algorithm>
#include <atomic>
#include <string>

#include "engine/audio/vorbis_decoder.hpp"

namespace eng {
namespace {

// Atomic, so clips built on different threads still get distinct ids.
std::atomic<std::uint64_t> gNextClipId{1};

// Builds a little-endian value byte by byte, so host byte order and alignment do not matter: bytes
// 10 27 00 00 (hex) give 10000. The caller must have checked that four bytes are there.
std::uint32_t read32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint32_t>(u[0]) | static_cast<std::uint32_t>(u[1]) << 8 |
         static_cast<std::uint32_t>(u[2]) << 16 | static_cast<std::uint32_t>(u[3]) << 24;
}

std::uint16_t read16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(u[0] | u[1] << 8);
}

std::shared_ptr<AudioClip> failed(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return nullptr;
}

}  // namespace

// Channels and frequency below 1 are raised to 1 because samples() and length() divide by them.
AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> interleaved)
    : name_(std::move(name)),
      channels_(channels < 1 ? 1 : channels),
      frequency_(frequency < 1 ? 1 : frequency),
      pcm_(std::move(interleaved)),
      id_(gNextClipId.fetch_add(1)) {}

// The division drops an incomplete last frame: 5 stereo samples count as 2 frames.
std::int64_t AudioClip::samples() const { return static_cast<std::int64_t>(pcm_.size()) / channels_; }

float AudioClip::length() const { return static_cast<float>(static_cast<double>(samples()) / frequency_); }

std::shared_ptr<AudioClip> decodeWav(std::string_view bytes, std::string name, std::string* error) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
    return failed(error, "is not a RIFF WAVE file");
  int channels = 0, frequency = 0, bits = 0;
  bool haveFormat = false;
  std::string_view data;
  bool haveData = false;
  std::size_t at = 12;
  // Each step needs a whole 8-byte chunk header; fewer bytes left over end the walk quietly.
  while (at + 8 <= bytes.size()) {
    const std::string_view id = bytes.substr(at, 4);
    const std::uint32_t size = read32(bytes.data() + at + 4);
    const std::size_t body = at + 8;
    const std::size_t available = bytes.size() - body;
    if (id == "fmt ") {
      // Both the declared size and the bytes present are checked, since the reads below reach
      // offset 15 of the chunk.
      if (size < 16 || available < 16) return failed(error, "has a short format chunk");
      const char* f = bytes.data() + body;
      std::uint16_t format = read16(f);
      // The extensible header carries the real format in the first two bytes of its sub-format.
      if (format == 0xFFFE && size >= 40 && available >= 40) format = read16(f + 24);
      if (format != 1) return failed(error, "is not PCM (compressed WAV data is not supported)");
      channels = read16(f + 2);
      frequency = static_cast<int>(read32(f + 4));
      bits = read16(f + 14);
      haveFormat = true;
    } else if (id == "data") {
      // Writers that stream often leave the size unset; take what is there.
      data = bytes.substr(body, std::min<std::size_t>(size, available));
      haveData = true;
      // The walk ends here, so the format chunk has to come before the data; otherwise the file is
      // refused as having no format chunk.
      break;
    }
    // Chunks are padded to an even size.
    const std::size_t next = body + static_cast<std::size_t>(size) + (size & 1u);
    // Where size_t has 32 bits a huge chunk size can wrap around; without this test the walk could
    // go backwards and never end.
    if (next <= at) break;
    at = next;
  }
  if (!haveFormat) return failed(error, "has no format chunk");
  if (!haveData) return failed(error, "has no data chunk");
  if (channels != 1 && channels != 2)
    return failed(error, "has " + std::to_string(channels) + " channels (only mono and stereo are supported)");
  if (bits != 8 && bits != 16)
    return failed(error, "has " + std::to_string(bits) + "-bit samples (only 8 and 16 are supported)");
  if (frequency <= 0) return failed(error, "has no sample rate");

  const std::size_t frameBytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(bits / 8);
  // Only whole frames are kept: 10 bytes of 16-bit stereo, at 4 bytes a frame, give 2 frames.
  const std::size_t frames = data.size() / frameBytes;
  std::vector<std::int16_t> pcm(frames * static_cast<std::size_t>(channels));
  // The 8-bit branch scales by 256 to fill the 16-bit range: 0 becomes -32768, 128 becomes 0 and
  // 255 becomes 32512.
  if (bits == 16) {
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::int16_t>(read16(data.data() + 2 * i));
  } else {
    // 8-bit WAV samples are unsigned with silence at 128.
    for (std::size_t i = 0; i < pcm.size(); ++i)
      pcm[i] = static_cast<std::int16_t>((static_cast<int>(static_cast<unsigned char>(data[i])) - 128) * 256);
  }
  return std::make_shared<AudioClip>(std::move(name), channels, frequency, std::move(pcm));
}

std::shared_ptr<AudioClip> decodeOgg(std::string_view bytes, std::string name, std::string* error) {
  int channels = 0, frequency = 0;
  std::vector<std::int16_t> pcm;
  std::string why;
  if (!detail::decodeVorbis(bytes, channels, frequency, pcm, why)) return failed(error, why);
  if (channels != 1 && channels != 2)
    return failed(error, "has " + std::to_string(channels) + " channels (only mono and stereo are supported)");
  return std::make_shared<AudioClip>(std::move(name), channels, frequency, std::move(pcm));
}

}  // namespace eng
