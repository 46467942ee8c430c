// What the model tools share for binary glTF: a little-endian byte buffer, numbers written
// short and exact enough for positions, and the container that joins the JSON and binary chunks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tools {

struct Bin {
  std::vector<std::uint8_t> bytes;
  void align() {
    while (bytes.size() % 4) bytes.push_back(0);
  }
  template <class T>
  void put(const T& v) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&v);
    bytes.insert(bytes.end(), b, b + sizeof(T));
  }
};

inline std::string num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(v));
  return buf;
}

// The .glb container: header, the JSON chunk padded with blanks, the binary chunk.
inline std::vector<std::uint8_t> glbContainer(std::string json, const Bin& bin) {
  while (json.size() % 4) json += ' ';
  Bin out;
  const auto total = static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.bytes.size());
  out.put(std::uint32_t{0x46546C67});  // "glTF"
  out.put(std::uint32_t{2});
  out.put(total);
  out.put(static_cast<std::uint32_t>(json.size()));
  out.put(std::uint32_t{0x4E4F534A});  // "JSON"
  out.bytes.insert(out.bytes.end(), json.begin(), json.end());
  out.put(static_cast<std::uint32_t>(bin.bytes.size()));
  out.put(std::uint32_t{0x004E4942});  // "BIN"
  out.bytes.insert(out.bytes.end(), bin.bytes.begin(), bin.bytes.end());
  return out.bytes;
}

}  // namespace tools
