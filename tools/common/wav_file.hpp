// What the sound tools share: the bytes of a mono 16-bit PCM WAV file (with an optional
// LIST/INFO "ISFT" chunk naming the tool that made it, so a generated sound can be traced back),
// writing a file whole, and a small seeded noise source that gives the same samples everywhere.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

inline void putLe(std::string& out, std::uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

// Mono, 16-bit, `rate` frames a second. `software` (may be empty) goes into the ISFT chunk.
inline std::string wavBytes(const std::vector<std::int16_t>& pcm, int rate, std::string_view software) {
  std::string info;
  if (!software.empty()) {
    std::string isft(software);
    isft += '\0';
    if (isft.size() % 2) isft += '\0';
    info = "INFO";
    info += "ISFT";
    putLe(info, static_cast<std::uint32_t>(isft.size()), 4);
    info += isft;
  }
  const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
  const auto listBytes = info.empty() ? std::uint32_t{0} : static_cast<std::uint32_t>(8 + info.size());
  std::string out = "RIFF";
  putLe(out, 4 + (8 + 16) + listBytes + (8 + dataBytes), 4);
  out += "WAVE";
  out += "fmt ";
  putLe(out, 16, 4);
  putLe(out, 1, 2);  // PCM
  putLe(out, 1, 2);  // mono
  putLe(out, static_cast<std::uint32_t>(rate), 4);
  putLe(out, static_cast<std::uint32_t>(rate) * 2, 4);
  putLe(out, 2, 2);
  putLe(out, 16, 2);
  if (!info.empty()) {
    out += "LIST";
    putLe(out, static_cast<std::uint32_t>(info.size()), 4);
    out += info;
  }
  out += "data";
  putLe(out, dataBytes, 4);
  out.reserve(out.size() + dataBytes);
  for (const std::int16_t s : pcm) putLe(out, static_cast<std::uint16_t>(s), 2);
  return out;
}

// Writes `bytes` to `target` (its folder made first); on failure says so on stderr, prefixed
// with the tool's name, and returns false.
inline bool writeFileBytes(const std::filesystem::path& target, const std::string& bytes, const char* tool) {
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot create %s: %s\n", tool, target.parent_path().string().c_str(),
                 ec.message().c_str());
    return false;
  }
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", tool, target.string().c_str());
    return false;
  }
  return true;
}

// A small linear congruential generator: the same seed gives the same noise on every machine.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  // Uniform in [-1, 1).
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
  }

 private:
  std::uint32_t state_;
};

}  // namespace tools
