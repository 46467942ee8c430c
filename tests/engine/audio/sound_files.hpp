// Sound files made by code for the audio tests: WAV files of given samples, and a minimal but
// valid Ogg Vorbis stream (silent, short blocks only) so the decoder runs without a binary
// fixture or an encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

struct WavOptions {
  int formatTag = 1;  // 1 = PCM
  int channels = 1;
  int frequency = 22050;
  int bits = 16;
  bool extraChunkBeforeData = false;  // an odd-sized LIST chunk, which must be padded and skipped
  std::int64_t claimedDataSize = -1;  // what the data chunk says it holds (-1: the truth)
};

// A WAV file holding `data` as its sample bytes, exactly as given.
std::string makeWav(const std::string& data, const WavOptions& o = {});
// 16-bit little-endian sample bytes.
std::string pcm16(const std::vector<std::int16_t>& samples);

// What a damaged stream claims; -1 (or false) keeps the truth.
struct VorbisDamage {
  std::int64_t vendorLength = -1;  // the comment header's vendor text length
  std::int64_t commentCount = -1;  // the comment header's number of comments
  bool badSparseCodebook = false;  // the codebook sparse, its first codeword 32 bits long
  // When set, the codebook has this many dimensions and a lattice value table (lookup type 1).
  std::int64_t latticeDimensions = -1;
  std::int64_t lastGranule = -1;  // the last page's granule position (the frames it claims)
};

// A silent Ogg Vorbis stream of `frames` frames per channel.
std::string makeSilentVorbis(int channels, int frequency, int frames, const VorbisDamage& damage = {});

}  // namespace audiotest
