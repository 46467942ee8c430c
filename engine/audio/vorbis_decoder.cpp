// The one place the Ogg Vorbis decoder's implementation is compiled.
#include "engine/audio/vorbis_decoder.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <stb_vorbis.h>

namespace eng::detail {
namespace {

// The most samples (frames times channels) one clip holds: 256 MB of 16-bit samples, some 23
// minutes of stereo at 48 kHz. A small damaged stream can decode to far more (a packet of a few
// bytes may stand for thousands of silent frames).
constexpr std::size_t kMaxSamples = std::size_t{1} << 27;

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

// The decoder reads the comment header's lengths and counts as stored and allocates and writes
// by them unchecked: a length of 0xFFFFFFFF, a count beyond the packet or a packet that ends
// early (read as -1) writes outside its memory. So the comment header is checked first: every
// length and count it holds must fit inside the bytes of the packet that are really there.
//
// The decoder takes the stream's first page as exactly one 30-byte packet (58 bytes in all) and
// the comment packet from the pages that follow, packet segments joined until one is shorter
// than 255; this gathers the packet the same way. Anything else the decoder refuses itself.
bool commentHeaderFits(std::string_view b) {
  constexpr std::size_t kFirstPage = 58;
  const auto u8 = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
  std::string packet;
  bool ended = false;
  for (std::size_t page = kFirstPage; !ended && page + 27 <= b.size() && b.compare(page, 4, "OggS") == 0;) {
    const std::size_t segments = u8(page + 26);
    std::size_t body = page + 27 + segments;
    if (body > b.size()) break;
    for (std::size_t s = 0; s < segments && !ended; ++s) {
      const std::size_t length = u8(page + 27 + s);
      packet.append(b.substr(std::min(body, b.size()), length));
      body += length;
      ended = length < 255;
    }
    page = body;
  }
  // Type 3 and "vorbis", then the vendor text and the comments, each a 32-bit length first.
  std::size_t at = 7;
  const auto u32 = [&](std::uint32_t& out) {
    if (at + 4 > packet.size()) return false;
    out = 0;
    for (int i = 3; i >= 0; --i) out = out << 8 | static_cast<unsigned char>(packet[at + static_cast<std::size_t>(i)]);
    at += 4;
    return true;
  };
  // A packet of another kind is the decoder's to refuse.
  if (packet.size() < 7 || packet.compare(0, 7,
                                          std::string_view("\x03"
                                                           "vorbis",
                                                           7)) != 0)
    return true;
  std::uint32_t vendor = 0, count = 0;
  if (!u32(vendor) || vendor > packet.size() - at) return false;
  at += vendor;
  // The decoder sizes the comment list as an int of 8 bytes per comment: a million is plenty.
  if (!u32(count) || count > (packet.size() - at) / 4 || count > 1'000'000) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t length = 0;
    if (!u32(length) || length > packet.size() - at) return false;
    at += length;
  }
  return true;
}

}  // namespace

bool decodeVorbis(std::string_view bytes, int& channels, int& frequency, std::vector<std::int16_t>& interleaved,
                  std::string& error) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    error = "is too large";
    return false;
  }
  if (!commentHeaderFits(bytes)) {
    error = "has a damaged comment header";
    return false;
  }
  // Every allocation of the decoder comes from one block of ours: a damaged header can then
  // neither make it ask for gigabytes (a codebook may claim 16 million entries in a few bytes)
  // nor leak what it took before it gave up (it does on some broken codebooks). Real streams
  // need a few hundred kilobytes; the block grows only while the decoder runs out of it.
  constexpr int kFirstBlock = 1 << 20, kLargestBlock = 64 << 20;
  std::unique_ptr<char[]> block;
  stb_vorbis* v = nullptr;
  int code = 0;
  for (int size = kFirstBlock;; size *= 2) {
    block.reset(new char[static_cast<std::size_t>(size)]);
    const stb_vorbis_alloc alloc{block.get(), size};
    v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                               &code, &alloc);
    if (v || code != VORBIS_outofmem || size >= kLargestBlock) break;
  }
  if (!v) {
    error = describe(code);
    return false;
  }
  const stb_vorbis_info info = stb_vorbis_get_info(v);
  if (info.sample_rate > static_cast<unsigned int>(std::numeric_limits<int>::max())) {
    stb_vorbis_close(v);
    error = "has no usable sample rate";
    return false;
  }
  channels = info.channels;
  frequency = static_cast<int>(info.sample_rate);
  interleaved.clear();
  // The length the last page claims is only a hint for the reservation (a damaged one may claim
  // billions of frames); beyond a few million samples the list grows as it decodes.
  const std::size_t known = stb_vorbis_stream_length_in_samples(v);
  interleaved.reserve(std::min<std::size_t>(known * static_cast<std::size_t>(channels), std::size_t{1} << 22));
  std::vector<short> chunk(static_cast<std::size_t>(4096 * channels));
  for (;;) {
    const int frames =
        stb_vorbis_get_samples_short_interleaved(v, channels, chunk.data(), static_cast<int>(chunk.size()));
    if (frames <= 0) break;
    if (interleaved.size() + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels) > kMaxSamples) {
      stb_vorbis_close(v);
      error = "is longer than a clip may be";
      return false;
    }
    interleaved.insert(interleaved.end(), chunk.begin(),
                       chunk.begin() + static_cast<std::ptrdiff_t>(frames) * channels);
  }
  stb_vorbis_close(v);
  return true;
}

}  // namespace eng::detail
