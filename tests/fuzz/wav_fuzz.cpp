// The WAV reader of sound clips: any bytes are refused with a reason or give a clip of one or
// two channels, a positive rate and whole frames.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.hpp"
#include "tests/fuzz/clip_checks.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  std::string error;
  auto clip = eng::decodeWav(std::string_view(reinterpret_cast<const char*>(data), size), "Fuzz", &error);
  fuzz::checkClip(clip.get(), error);
  return 0;
}
