// Clips: WAV and Ogg Vorbis decoding of files made by code, and clips as content resources.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/app/test_engine.hpp"
#include "engine/audio/audio_clip.hpp"
#include "sound_files.hpp"

using namespace eng;
using audiotest::makeWav;
using audiotest::pcm16;
using audiotest::WavOptions;

namespace {

std::vector<std::int16_t> samplesOf(const AudioClip& c) { return {c.pcm().begin(), c.pcm().end()}; }

TEST(Wav, SixteenBitStereoKeepsItsSamplesInterleaved) {
  const std::vector<std::int16_t> s = {0, -1, 32767, -32768, 1234, -4321, 7, 8};
  std::string error;
  auto clip = decodeWav(makeWav(pcm16(s), {.channels = 2, .frequency = 8000}), "Stereo", &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->name(), "Stereo");
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 8000);
  EXPECT_EQ(clip->samples(), 4);
  EXPECT_FLOAT_EQ(clip->length(), 4.0f / 8000.0f);
  EXPECT_EQ(samplesOf(*clip), s);
}

TEST(Wav, EightBitIsUnsignedAroundMidScale) {
  const std::string bytes = {'\x00', '\x80', '\xFF'};
  auto clip = decodeWav(makeWav(bytes, {.bits = 8}), "Click");
  ASSERT_TRUE(clip);
  EXPECT_EQ(samplesOf(*clip), (std::vector<std::int16_t>{-32768, 0, 32512}));
}

TEST(Wav, OtherChunksAreSkippedAndAShortDataChunkIsReadAsFarAsItGoes) {
  const std::vector<std::int16_t> s = {10, 20, 30};
  auto padded = decodeWav(makeWav(pcm16(s), {.extraChunkBeforeData = true}), "Padded");
  ASSERT_TRUE(padded);
  EXPECT_EQ(samplesOf(*padded), s);

  // Claims more than is there, and ends on half a stereo frame: only whole frames count.
  auto cut = decodeWav(makeWav(pcm16(s), {.channels = 2, .claimedDataSize = 1000}), "Cut");
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->samples(), 1);
  EXPECT_EQ(samplesOf(*cut), (std::vector<std::int16_t>{10, 20}));
}

TEST(Wav, WhatCannotBePlayedIsRefusedWithAReason) {
  struct Case {
    const char* what;
    std::string file;
    std::string reason;
  };
  const std::string some = pcm16({1, 2, 3, 4});
  std::string noData = makeWav(some);
  noData.resize(36);  // RIFF header and format chunk only
  const std::vector<Case> cases = {
      {"empty", "", "is not a RIFF WAVE file"},
      {"another RIFF kind", std::string("RIFF\x04\0\0\0AVI ", 12), "is not a RIFF WAVE file"},
      {"IEEE float", makeWav(some, {.formatTag = 3, .bits = 32}), "is not PCM"},
      {"24-bit", makeWav(some, {.bits = 24}), "has 24-bit samples"},
      {"surround", makeWav(some, {.channels = 6}), "has 6 channels"},
      {"no data", noData, "has no data chunk"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(decodeWav(c.file, "x", &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST(Ogg, ASilentStreamDecodesToItsLengthChannelsAndRate) {
  struct Case {
    int channels, frequency, frames;
  };
  // 1000 frames is not a whole number of blocks; 40000 needs more than one Ogg page.
  for (const Case c : {Case{1, 44100, 1000}, Case{2, 22050, 4096}, Case{1, 8000, 40000}}) {
    std::string error;
    auto clip = decodeOgg(audiotest::makeSilentVorbis(c.channels, c.frequency, c.frames), "Wind", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.frequency);
    EXPECT_EQ(clip->samples(), c.frames);
    EXPECT_EQ(clip->pcm().size(), static_cast<std::size_t>(c.frames * c.channels));
    EXPECT_TRUE(std::all_of(clip->pcm().begin(), clip->pcm().end(), [](std::int16_t v) { return v == 0; }));
  }
}

TEST(Ogg, DamagedStreamsAreRefusedWithAReason) {
  std::string error;
  EXPECT_FALSE(decodeOgg("definitely not ogg", "x", &error));
  EXPECT_EQ(error, "is not an Ogg stream");
  std::string cut = audiotest::makeSilentVorbis(1, 8000, 800).substr(0, 40);
  EXPECT_FALSE(decodeOgg(cut, "x", &error));
  EXPECT_FALSE(error.empty());
}

// The decoder takes the comment header's lengths and counts as stored, and leaks what it took
// when a codebook turns out broken: each case once wrote outside the decoder's memory, asked
// for gigabytes or leaked. Now each is refused with a reason.
TEST(Ogg, DamagedHeadersAreRefusedBeforeTheDecoderMisreadsThem) {
  using audiotest::VorbisDamage;
  const std::string whole = audiotest::makeSilentVorbis(1, 8000, 800);
  // The comment packet starts after the first page (58 bytes) and the second page's header
  // (27 bytes and two lacing values); its vendor length stands 7 bytes into it.
  const std::string cutInVendorLength = whole.substr(0, 58 + 29 + 9);
  struct Case {
    const char* what;
    std::string stream;
    const char* reason;
  };
  const auto damaged = [](const VorbisDamage& d) { return audiotest::makeSilentVorbis(1, 8000, 800, d); };
  const Case cases[] = {
      {"a vendor length of 2^32 - 1", damaged({.vendorLength = 0xFFFFFFFF}), "comment header"},
      {"a vendor text longer than the packet", damaged({.vendorLength = 5000}), "comment header"},
      {"two billion comments", damaged({.commentCount = 0x7FFFFFFF}), "comment header"},
      {"a comment header cut inside its vendor length", cutInVendorLength, "comment header"},
      {"a sparse codebook with a 32-bit codeword", damaged({.badSparseCodebook = true}), "setup header"},
      // Two entries in 40 dimensions: the lattice side is 1, and the decoder would convert 2^40
      // to an int while sizing the table.
      {"a lattice table of 2^40 values", damaged({.latticeDimensions = 40}), "setup header"},
      {"a lattice table in 2^16 - 1 dimensions", damaged({.latticeDimensions = 0xFFFF}), "setup header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(decodeOgg(c.stream, "x", &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(Ogg, ASoundLatticeTableIsNotRefused) {
  std::string error;
  auto clip = decodeOgg(audiotest::makeSilentVorbis(1, 8000, 800, {.latticeDimensions = 1}), "x", &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->samples(), 800);
}

TEST(Ogg, TheLengthTheLastPageClaimsIsOnlyAHint) {
  // Four billion frames claimed: a reservation that followed the claim would ask for 16 GB in
  // stereo and 128 GB for the 16 channels the decoder reads (and the clip then refuses).
  for (int channels : {2, 16}) {
    SCOPED_TRACE(channels);
    std::string error;
    auto clip = decodeOgg(audiotest::makeSilentVorbis(channels, 8000, 800, {.lastGranule = 0xFFFFFFFE}), "x", &error);
    if (channels == 2) {
      ASSERT_TRUE(clip) << error;
      EXPECT_GE(clip->samples(), 800);
      EXPECT_LT(clip->samples(), 800 + 256) << "the packets hold no more than their blocks";
    } else {
      EXPECT_FALSE(clip);
      EXPECT_EQ(error, "has 16 channels (only mono and stereo are supported)");
    }
  }
}

TEST(ClipResources, FoundByPathWithoutExtensionAndNamedAfterTheFile) {
  TestEngine e;
  e.resources().registerMemory("Sounds/Engine/Rotary.wav", makeWav(pcm16({1, 2, 3})));
  e.resources().registerMemory("Sounds/Wind.ogg", audiotest::makeSilentVorbis(1, 8000, 300));
  auto rotary = e.resources().load<AudioClip>("sounds/engine/ROTARY");
  ASSERT_TRUE(rotary);
  EXPECT_EQ(rotary->name(), "Rotary");
  EXPECT_EQ(rotary, e.resources().load<AudioClip>("Sounds/Engine/Rotary")) << "cached";
  auto wind = e.resources().load<AudioClip>("Sounds/Wind");
  ASSERT_TRUE(wind);
  EXPECT_EQ(wind->samples(), 300);

  auto request = e.resources().loadAsync<AudioClip>("Sounds/Wind");
  EXPECT_FALSE(request->done());
  e.step();
  EXPECT_TRUE(request->done());
  EXPECT_EQ(request->asset, wind);
}

TEST(ClipResources, ABrokenFileIsReportedAndLoadsAsNone) {
  TestEngine e;
  e.resources().registerMemory("Sounds/Broken.wav", "RIFF....junk");
  EXPECT_FALSE(e.resources().load<AudioClip>("Sounds/Broken"));
  EXPECT_EQ(e.log().count("Sound \"Sounds/Broken.wav\" is not a RIFF WAVE file"), 1u);
}

}  // namespace
