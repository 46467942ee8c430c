// The one place the Ogg Vorbis decoder's implementation is compiled.
#include "engine/audio/vorbis_decoder.hpp"

#include <stb_vorbis.h>

namespace eng::detail {
namespace {

const char* describe(int code) {
  switch (code) {
    case VORBIS_outofmem: return "out of memory";
    case VORBIS_feature_not_supported: return "uses an old Vorbis floor type that is not supported";
    case VORBIS_too_many_channels: return "has too many channels";
    case VORBIS_unexpected_eof: return "is cut short";
    case VORBIS_invalid_setup: return "has a bad Vorbis setup header";
    case VORBIS_invalid_stream: return "has a bad Vorbis stream";
    case VORBIS_missing_capture_pattern: return "is not an Ogg stream";
    case VORBIS_invalid_first_page: return "does not start with a Vorbis header";
    case VORBIS_ogg_skeleton_not_supported: return "is an Ogg Skeleton stream, which is not supported";
    default: return "is not a readable Ogg Vorbis stream";
  }
}

}  // namespace

bool decodeVorbis(std::string_view bytes, int& channels, int& frequency, std::vector<std::int16_t>& interleaved,
                  std::string& error) {
  int code = 0;
  stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                         static_cast<int>(bytes.size()), &code, nullptr);
  if (!v) {
    error = describe(code);
    return false;
  }
  const stb_vorbis_info info = stb_vorbis_get_info(v);
  channels = info.channels;
  frequency = static_cast<int>(info.sample_rate);
  interleaved.clear();
  const unsigned int known = stb_vorbis_stream_length_in_samples(v);
  if (known > 0) interleaved.reserve(static_cast<std::size_t>(known) * static_cast<std::size_t>(channels));
  std::vector<short> chunk(static_cast<std::size_t>(4096 * channels));
  for (;;) {
    const int frames = stb_vorbis_get_samples_short_interleaved(v, channels, chunk.data(), static_cast<int>(chunk.size()));
    if (frames <= 0) break;
    interleaved.insert(interleaved.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(frames) * channels);
  }
  stb_vorbis_close(v);
  return true;
}

}  // namespace eng::detail
