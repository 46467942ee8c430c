#include "sound_files.hpp"

#include <algorithm>
#include <array>

namespace audiotest {
namespace {

void put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
void put64(std::string& s, std::uint64_t v) {
  put32(s, static_cast<std::uint32_t>(v));
  put32(s, static_cast<std::uint32_t>(v >> 32));
}

// Vorbis packs fields from the lowest bit of each byte upwards.
class BitWriter {
 public:
  void put(std::uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      if (used_ == 0) bytes_.push_back(0);
      if ((value >> i) & 1u) bytes_.back() = static_cast<char>(bytes_.back() | (1 << used_));
      used_ = (used_ + 1) % 8;
    }
  }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
  int used_ = 0;
};

std::uint32_t oggCrc(const std::string& page) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  std::uint32_t crc = 0;
  for (char c : page) crc = (crc << 8) ^ table[((crc >> 24) ^ static_cast<unsigned char>(c)) & 0xFF];
  return crc;
}

// One Ogg page holding whole packets (each shorter than 255 bytes).
std::string oggPage(const std::vector<std::string>& packets, std::uint64_t granule, std::uint32_t sequence, int flags) {
  std::string p = "OggS";
  p += '\0';
  p += static_cast<char>(flags);
  put64(p, granule);
  put32(p, 0x5EED);  // stream serial
  put32(p, sequence);
  put32(p, 0);  // the CRC, filled in below
  p += static_cast<char>(packets.size());
  for (const auto& pk : packets) p += static_cast<char>(pk.size());
  for (const auto& pk : packets) p += pk;
  const std::uint32_t crc = oggCrc(p);
  for (int i = 0; i < 4; ++i) p[22 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
  return p;
}

std::string vorbisHeader(char type) { return std::string(1, type) + "vorbis"; }

}  // namespace

std::string pcm16(const std::vector<std::int16_t>& samples) {
  std::string s;
  for (std::int16_t v : samples) put16(s, static_cast<std::uint16_t>(v));
  return s;
}

std::string makeWav(const std::string& data, const WavOptions& o) {
  std::string body = "WAVE";
  body += "fmt ";
  put32(body, 16);
  put16(body, static_cast<std::uint32_t>(o.formatTag));
  put16(body, static_cast<std::uint32_t>(o.channels));
  put32(body, static_cast<std::uint32_t>(o.frequency));
  put32(body, static_cast<std::uint32_t>(o.frequency * o.channels * o.bits / 8));
  put16(body, static_cast<std::uint32_t>(o.channels * o.bits / 8));
  put16(body, static_cast<std::uint32_t>(o.bits));
  if (o.extraChunkBeforeData) {
    body += "LIST";
    put32(body, 3);
    body += "abc";
    body += '\0';  // the pad byte
  }
  body += "data";
  put32(body, static_cast<std::uint32_t>(o.claimedDataSize < 0 ? data.size() : o.claimedDataSize));
  body += data;
  std::string file = "RIFF";
  put32(file, static_cast<std::uint32_t>(body.size()));
  return file + body;
}

std::string makeSilentVorbis(int channels, int frequency, int frames, const VorbisDamage& damage) {
  std::string id = vorbisHeader(1);
  put32(id, 0);  // version
  id += static_cast<char>(channels);
  put32(id, static_cast<std::uint32_t>(frequency));
  put32(id, 0);
  put32(id, 0);
  put32(id, 0);
  id += static_cast<char>(8 | (11 << 4));  // blocks of 256 and 2048 samples
  id += '\1';                              // framing

  std::string comment = vorbisHeader(3);
  const std::string vendor = "aerodrome test";
  put32(comment, static_cast<std::uint32_t>(damage.vendorLength < 0 ? vendor.size() : damage.vendorLength));
  comment += vendor;
  put32(comment, static_cast<std::uint32_t>(damage.commentCount < 0 ? 0 : damage.commentCount));
  comment += '\1';

  // The least a decoder accepts: one two-entry codebook, one floor 1 without partitions, one
  // residue without books, one mapping, one short-block mode.
  BitWriter b;
  b.put(0, 8);  // one codebook
  b.put(0x42, 8), b.put(0x43, 8), b.put(0x56, 8);
  b.put(damage.latticeDimensions < 0 ? 1 : static_cast<std::uint32_t>(damage.latticeDimensions), 16);  // dimensions
  b.put(2, 24);                                                                                        // entries
  if (damage.badSparseCodebook) {
    b.put(0, 1), b.put(1, 1);   // not ordered, sparse
    b.put(1, 1), b.put(31, 5);  // the first entry present, 32 bits long: not allowed
  } else {
    b.put(0, 1), b.put(0, 1);  // not ordered, not sparse
    b.put(0, 5), b.put(0, 5);  // both codewords one bit long
  }
  if (damage.latticeDimensions < 0) {
    b.put(0, 4);  // no lookup
  } else {
    // A lattice table: minimum and delta 0, one bit per value, no sequence, and the values the
    // lattice side asks for (2 for one dimension; none are written for more, the decoder must
    // refuse the header before it reads them).
    b.put(1, 4), b.put(0, 32), b.put(0, 32), b.put(0, 4), b.put(0, 1);
    if (damage.latticeDimensions == 1) b.put(0, 1), b.put(0, 1);
  }
  b.put(0, 6), b.put(0, 16);                             // one (unused) time transform
  b.put(0, 6), b.put(1, 16);                             // one floor, type 1
  b.put(0, 5);                                           // no partitions
  b.put(0, 2), b.put(8, 4);                              // multiplier 1, range bits 8
  b.put(0, 6), b.put(0, 16);                             // one residue, type 0
  b.put(0, 24), b.put(0, 24), b.put(0, 24);              // begin, end, partition size - 1
  b.put(0, 6), b.put(0, 8);                              // one classification, class book 0
  b.put(0, 3), b.put(0, 1);                              // no cascade books
  b.put(0, 6), b.put(0, 16);                             // one mapping, type 0
  b.put(0, 1), b.put(0, 1), b.put(0, 2);                 // one submap, no coupling, reserved
  b.put(0, 8), b.put(0, 8), b.put(0, 8);                 // submap: time (unused), floor 0, residue 0
  b.put(0, 6);                                           // one mode
  b.put(0, 1), b.put(0, 16), b.put(0, 16), b.put(0, 8);  // short blocks, window 0, transform 0, mapping 0
  b.put(1, 1);                                           // framing
  const std::string setup = vorbisHeader(5) + b.take();

  // Every audio packet is one byte: an audio packet of the only mode whose channels are all
  // unused (floor flag 0), so each decodes to silence. With short blocks only, each packet
  // after the first yields 128 frames; the last page's granule position trims the end.
  const int packets = (frames + 127) / 128 + 1;
  std::string out = oggPage({id}, 0, 0, 0x02);
  out += oggPage({comment, setup}, 0, 1, 0);
  std::uint32_t sequence = 2;
  for (int done = 0; done < packets;) {
    const int n = std::min(255, packets - done);
    done += n;
    const bool last = done == packets;
    const std::uint64_t claimed =
        damage.lastGranule < 0 ? static_cast<std::uint64_t>(frames) : static_cast<std::uint64_t>(damage.lastGranule);
    const std::uint64_t granule = last ? claimed : static_cast<std::uint64_t>((done - 1) * 128);
    out += oggPage(std::vector<std::string>(static_cast<std::size_t>(n), std::string(1, '\0')), granule, sequence++,
                   last ? 0x04 : 0);
  }
  return out;
}

}  // namespace audiotest
