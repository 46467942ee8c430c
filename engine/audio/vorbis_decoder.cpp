// The one place the Ogg Vorbis decoder's implementation is compiled.
#include "engine/audio/vorbis_decoder.hpp"

#include <algorithm>
#include <cmath>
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

// The Ogg packets after the stream's first page, gathered the way the decoder reads them: the
// decoder takes the first page as exactly one 30-byte packet (58 bytes in all) and every later
// packet from the pages that follow, segments joined until one is shorter than 255 (a packet
// may go on over the next page, and the next packet starts in the same page). Anything else
// the decoder refuses itself.
class PacketGatherer {
 public:
  explicit PacketGatherer(std::string_view b) : b_(b) {}
  // The next packet; empty once the pages run out.
  std::string next() {
    std::string packet;
    while (!done_) {
      if (segment_ >= segments_) {
        page_ = body_;
        if (!enterPage()) {
          done_ = true;
          break;
        }
        continue;  // a page may hold no segments
      }
      const std::size_t length = u8(page_ + 27 + segment_);
      packet.append(b_.substr(std::min(body_, b_.size()), length));
      body_ += length;
      ++segment_;
      if (length < 255) break;
    }
    return packet;
  }

 private:
  [[nodiscard]] std::size_t u8(std::size_t i) const { return static_cast<unsigned char>(b_[i]); }
  bool enterPage() {
    if (page_ + 27 > b_.size() || b_.compare(page_, 4, "OggS") != 0) return false;
    segments_ = u8(page_ + 26);
    segment_ = 0;
    body_ = page_ + 27 + segments_;
    return body_ <= b_.size();
  }
  std::string_view b_;
  // The first page is the decoder's own 58 bytes; the walk starts at the page after it.
  std::size_t page_ = 0, body_ = 58, segments_ = 0, segment_ = 0;
  bool done_ = false;
};

// The decoder reads the comment header's lengths and counts as stored and allocates and writes
// by them unchecked: a length of 0xFFFFFFFF, a count beyond the packet or a packet that ends
// early (read as -1) writes outside its memory. So the comment header is checked first: every
// length and count it holds must fit inside the bytes of the packet that are really there.
bool commentHeaderFits(const std::string& packet) {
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

// Bits of a packet, least significant first; past the end every read gives 0, as the decoder's.
class PacketBits {
 public:
  PacketBits(const std::string& p, std::size_t byte) : p_(p), bit_(byte * 8) {}
  std::uint32_t read(int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bit_) {
      if (bit_ / 8 >= p_.size()) return 0;
      v |= static_cast<std::uint32_t>((static_cast<unsigned char>(p_[bit_ / 8]) >> (bit_ % 8)) & 1u) << i;
    }
    return v;
  }
  void skip(std::uint64_t n) { bit_ = static_cast<std::size_t>(std::min<std::uint64_t>(bit_ + n, p_.size() * 8 + 1)); }
  [[nodiscard]] bool atEnd() const { return bit_ / 8 >= p_.size(); }

 private:
  const std::string& p_;
  std::size_t bit_;
};

int bitsFor(std::uint32_t v) {
  int n = 0;
  while (v) {
    ++n;
    v >>= 1;
  }
  return n;
}

// The decoder sizes a codebook's value table with arithmetic that has no meaning for numbers a
// damaged header may hold: the lattice of a type 1 table is raised to the power of the
// dimensions in floating point and converted to int unchecked (a codebook of one entry in 40
// dimensions asks for 2^40), and a type 2 table multiplies entries by dimensions in an int. So
// the codebooks of the setup header are walked first, field by field as the decoder reads them,
// and a table size that does not fit an int refuses the stream. Every other fault is the
// decoder's to refuse.
bool codebooksFit(const std::string& packet) {
  if (packet.size() < 7 || packet.compare(0, 7,
                                          std::string_view("\x05"
                                                           "vorbis",
                                                           7)) != 0)
    return true;
  PacketBits bits(packet, 7);
  const std::uint32_t books = bits.read(8) + 1;
  for (std::uint32_t i = 0; i < books && !bits.atEnd(); ++i) {
    if (bits.read(24) != 0x564342) return true;
    const std::uint32_t dimensions = bits.read(16), entries = bits.read(24);
    const bool ordered = bits.read(1) != 0;
    const bool sparse = !ordered && bits.read(1) != 0;
    if (dimensions == 0 && entries != 0) return true;
    if (ordered) {
      std::uint32_t current = 0, length = bits.read(5) + 1;
      while (current < entries) {
        current += bits.read(bitsFor(entries - current));
        if (length >= 32 || current > entries) return true;
        ++length;
        if (bits.atEnd() && current < entries) return true;  // zeros from here on: no progress
      }
    } else {
      for (std::uint32_t j = 0; j < entries && !bits.atEnd(); ++j)
        if (!sparse || bits.read(1) != 0) bits.skip(5);
    }
    const std::uint32_t lookup = bits.read(4);
    if (lookup > 2) return true;
    if (lookup == 0) continue;
    bits.skip(64);
    const int valueBits = static_cast<int>(bits.read(4)) + 1;
    bits.skip(1);
    std::uint64_t values = 0;
    if (lookup == 1) {
      if (entries == 0) return true;
      // The lattice side as the decoder computes it, then the powers it converts to int.
      int r = static_cast<int>(
          std::floor(std::exp(std::log(static_cast<float>(entries)) / static_cast<float>(dimensions))));
      const auto power = [&](int side) {
        return std::pow(static_cast<double>(static_cast<float>(side)), static_cast<double>(dimensions));
      };
      if (!(power(r + 1) < 2147483648.0)) return false;
      if (std::floor(power(r + 1)) <= entries) ++r;
      if (power(r + 1) <= entries || std::floor(power(r)) > entries) return true;
      values = static_cast<std::uint64_t>(r);
    } else {
      values = static_cast<std::uint64_t>(entries) * dimensions;
      if (values > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
    }
    bits.skip(values * static_cast<std::uint64_t>(valueBits));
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
  PacketGatherer packets(bytes);
  if (!commentHeaderFits(packets.next())) {
    error = "has a damaged comment header";
    return false;
  }
  if (!codebooksFit(packets.next())) {
    error = "has a bad Vorbis setup header";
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
