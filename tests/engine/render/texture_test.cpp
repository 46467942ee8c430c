// Texture2D pixels: clamped reads, bilinear sampling at texel centres with both wrap modes,
// formats, PNG round trips that keep row 0 at the bottom, and damaged JPEGs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/texture.hpp"
#include "render_test_util.hpp"

// A JPEG writer of this file's own, to make the JPEGs the decoding tests damage.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

using namespace eng;
using namespace eng::render_test;

namespace {

std::vector<std::uint8_t> readBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An 8 x 8 colour JPEG (its Huffman tables in one segment before the scan).
std::vector<std::uint8_t> jpeg() {
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < 64; ++i) rgb.insert(rgb.end(), {static_cast<std::uint8_t>(i * 4), 128, 40});
  std::string out;
  const auto append = [](void* to, void* bytes, int size) {
    static_cast<std::string*>(to)->append(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
  };
  stbi_write_jpg_to_func(append, &out, 8, 8, 3, rgb.data(), 90);
  return {out.begin(), out.end()};
}

TEST(Texture2DPixels, SetAndGetWithClampedReads) {
  Texture2D t(3, 2);
  EXPECT_EQ(t.getPixel(0, 0), Color::clear());
  t.setPixel(2, 1, Color::red());
  t.setPixel(0, 0, {0, 1, 0, 0.5f});
  EXPECT_EQ(t.getPixel(2, 1), Color::red());
  EXPECT_EQ(t.getPixel(7, 9), Color::red()) << "reads clamp to the nearest edge texel";
  EXPECT_EQ(t.getPixel(-4, -1).g, 1.0f);
  t.setPixel(3, 0, Color::blue());  // outside: ignored
  EXPECT_EQ(t.getPixel(2, 0), Color::clear());
  const auto px = t.pixels32();
  ASSERT_EQ(px.size(), 6u);
  EXPECT_EQ(px[5], (Color32{255, 0, 0, 255})) << "rows run from the bottom";
  EXPECT_EQ(px[0], (Color32{0, 255, 0, 128}));
  EXPECT_FALSE(t.setPixels32({Color32{}})) << "wrong length";
  EXPECT_EQ(t.getPixel(2, 1), Color::red());
}

TEST(Texture2DPixels, FormatsStoreWhatTheyCanHold) {
  Texture2D rgb(1, 1, TextureFormat::RGB24);
  rgb.setPixel(0, 0, {0.2f, 0.4f, 0.6f, 0.0f});
  EXPECT_EQ(rgb.data().size(), 3u);
  EXPECT_TRUE(near(rgb.getPixel(0, 0), Color{0.2f, 0.4f, 0.6f, 1.0f}, 0.003f)) << "no alpha: reads 1";
  Texture2D r8(2, 1, TextureFormat::R8);
  r8.setPixel(1, 0, {0.5f, 0.9f, 0.9f, 0.9f});
  EXPECT_EQ(r8.data().size(), 2u);
  EXPECT_EQ(r8.data()[1], 128);
  EXPECT_TRUE(near(r8.getPixel(1, 0), Color{128 / 255.0f, 0, 0, 1}, 1e-6f)) << "as the GPU samples it";
}

struct BilinearCase {
  WrapMode wrap;
  float u;
  float expected;  // red channel: texel 0 is 0, texel 1 is 1 (texel centres at u = 0.25, 0.75)
};

class Bilinear : public ::testing::TestWithParam<BilinearCase> {};

TEST_P(Bilinear, InterpolatesBetweenTexelCentres) {
  Texture2D t(2, 1);
  t.setPixel(0, 0, Color::black());
  t.setPixel(1, 0, Color::white());
  t.wrap = GetParam().wrap;
  EXPECT_NEAR(t.getPixelBilinear(GetParam().u, 0.5f).r, GetParam().expected, 1e-5f) << "u = " << GetParam().u;
}

INSTANTIATE_TEST_SUITE_P(
    WrapModes, Bilinear,
    ::testing::Values(BilinearCase{WrapMode::Clamp, 0.25f, 0.0f}, BilinearCase{WrapMode::Clamp, 0.75f, 1.0f},
                      BilinearCase{WrapMode::Clamp, 0.5f, 0.5f}, BilinearCase{WrapMode::Clamp, 0.375f, 0.25f},
                      BilinearCase{WrapMode::Clamp, 0.0f, 0.0f}, BilinearCase{WrapMode::Clamp, 1.0f, 1.0f},
                      // Repeat: beyond the last centre the first texel comes next.
                      BilinearCase{WrapMode::Repeat, 0.0f, 0.5f}, BilinearCase{WrapMode::Repeat, 1.0f, 0.5f},
                      BilinearCase{WrapMode::Repeat, 0.875f, 0.75f}, BilinearCase{WrapMode::Repeat, 1.25f, 0.0f}));

TEST(Texture2DPixels, BilinearBlendsBothAxes) {
  Texture2D t(2, 2);
  t.wrap = WrapMode::Clamp;
  t.setPixel(0, 0, {0, 0, 0, 1});
  t.setPixel(1, 0, {1, 0, 0, 1});
  t.setPixel(0, 1, {0, 1, 0, 1});
  t.setPixel(1, 1, {1, 1, 0, 1});
  const Color c = t.getPixelBilinear(0.5f, 0.375f);
  EXPECT_NEAR(c.r, 0.5f, 1e-5f);
  EXPECT_NEAR(c.g, 0.25f, 1e-5f);
}

TEST(Texture2DImages, PngRoundTripKeepsPixelsAndOrientation) {
  const auto path = std::filesystem::temp_directory_path() / "aerodrome-texture-roundtrip.png";
  Texture2D t(3, 2);
  t.setPixel(0, 0, Color::red());   // bottom-left
  t.setPixel(2, 1, Color::blue());  // top-right
  t.setPixel(1, 0, {0, 1, 0, 0.5f});
  ASSERT_TRUE(t.encodeToPngFile(path.string()));
  const auto bytes = readBytes(path);
  std::filesystem::remove(path);
  Texture2D back(1, 1);
  const auto v0 = back.version();
  ASSERT_TRUE(back.loadImage(bytes));
  EXPECT_GT(back.version(), v0);
  EXPECT_EQ(back.width(), 3);
  EXPECT_EQ(back.height(), 2);
  EXPECT_EQ(back.format(), TextureFormat::RGBA32);
  EXPECT_EQ(back.pixels32(), t.pixels32());
}

// An empty image data chunk is legal and holds nothing; as the first one it once made the
// decoder copy into a buffer it did not have yet.
TEST(Texture2DImages, EmptyPngDataChunksAreReadAsNothing) {
  const auto path = std::filesystem::temp_directory_path() / "aerodrome-texture-empty-chunk.png";
  Texture2D t(3, 2);
  t.setPixel(2, 1, Color::blue());
  ASSERT_TRUE(t.encodeToPngFile(path.string()));
  auto bytes = readBytes(path);
  std::filesystem::remove(path);
  std::size_t idat = 0;
  for (std::size_t i = 8; i + 4 <= bytes.size() && idat == 0; ++i)
    if (bytes[i] == 'I' && bytes[i + 1] == 'D' && bytes[i + 2] == 'A' && bytes[i + 3] == 'T') idat = i - 4;
  ASSERT_GT(idat, 0u);
  const std::vector<std::uint8_t> empty = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(idat), empty.begin(), empty.end());
  bytes.insert(bytes.end() - 12, empty.begin(), empty.end());  // and one more before the end chunk
  Texture2D back(1, 1);
  ASSERT_TRUE(back.loadImage(bytes));
  EXPECT_EQ(back.pixels32(), t.pixels32());
}

// A header's size is believed only within the limits: a damaged one would otherwise make the
// decoder fill a gigabyte with made-up pixels.
TEST(Texture2DImages, PicturesClaimingAHugeSizeAreRefused) {
  std::vector<std::uint8_t> bytes = jpeg();
  std::size_t frame = 0;
  for (std::size_t i = 2; i + 1 < bytes.size() && frame == 0; ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) frame = i;
  ASSERT_GT(frame, 0u);
  // Height, then width, big-endian after the segment length and the sample precision.
  for (const auto& [height, width] : {std::pair{20000, 20000}, std::pair{8, 9000}, std::pair{8000, 8000}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    bytes[frame + 5] = static_cast<std::uint8_t>(height >> 8);
    bytes[frame + 6] = static_cast<std::uint8_t>(height & 0xFF);
    bytes[frame + 7] = static_cast<std::uint8_t>(width >> 8);
    bytes[frame + 8] = static_cast<std::uint8_t>(width & 0xFF);
    Texture2D t(2, 2);
    EXPECT_FALSE(t.loadImage(bytes));
    EXPECT_EQ(t.width(), 2);
  }
}

TEST(Texture2DImages, UndecodableBytesKeepTheOldContent) {
  Texture2D t(2, 2);
  t.setPixel(1, 1, Color::red());
  const auto v0 = t.version();
  const std::vector<std::uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_FALSE(t.loadImage(junk));
  EXPECT_FALSE(t.loadImage({}));
  EXPECT_EQ(t.width(), 2);
  EXPECT_EQ(t.getPixel(1, 1), Color::red());
  EXPECT_EQ(t.version(), v0);
}

TEST(Texture2DImages, ApplyAndReinitializeMarkForUpload) {
  Texture2D t(4, 4, TextureFormat::R8);
  const auto v0 = t.version();
  t.setPixel(0, 0, Color::white());
  EXPECT_EQ(t.version(), v0) << "pixel edits wait for apply()";
  t.apply();
  EXPECT_GT(t.version(), v0);
  const auto v1 = t.version();
  t.reinitialize(8, 2);
  EXPECT_GT(t.version(), v1);
  EXPECT_EQ(t.data().size(), 16u);
  EXPECT_EQ(t.getPixel(0, 0).r, 0.0f) << "cleared";
  Texture2D tiny(0, -3);
  EXPECT_EQ(tiny.width(), 1);
  EXPECT_EQ(tiny.height(), 1);
}

// The decoder would write the code lengths of a table whose sixteen counts add up to more than
// 256 past the list that holds them: such a JPEG is refused wherever the table stands.
TEST(Texture2DImages, JpegsWithOverfullHuffmanTablesAreRefused) {
  const std::vector<std::uint8_t> good = jpeg();
  std::size_t dht = 0;
  for (std::size_t i = 2; i + 1 < good.size() && dht == 0; ++i)
    if (good[i] == 0xFF && good[i + 1] == 0xC4) dht = i;
  ASSERT_GT(dht, 0u);
  std::vector<std::uint8_t> overfull = good;
  for (std::size_t k = 0; k < 16; ++k) overfull[dht + 5 + k] = 17;  // 272 codes
  // The same overfull table once more, as a segment after the scan (before the end marker).
  std::vector<std::uint8_t> afterScan = good;
  std::vector<std::uint8_t> segment = {0xFF, 0xC4, 0x01, 0x23, 0x00};
  segment.insert(segment.end(), 16, 17);
  afterScan.insert(afterScan.end() - 2, segment.begin(), segment.end());
  // Fill bytes before the start marker, which the decoder skips.
  const auto behindFill = [](const std::vector<std::uint8_t>& image) {
    std::vector<std::uint8_t> out(image.size() + 2, 0xFF);
    std::copy(image.begin(), image.end(), out.begin() + 2);
    return out;
  };
  const std::vector<std::uint8_t> filled = behindFill(good), filledOverfull = behindFill(overfull);

  struct Case {
    const char* what;
    const std::vector<std::uint8_t>& bytes;
    bool loads;
  };
  for (const Case& c : {Case{"as written", good, true}, Case{"fill bytes before the start", filled, true},
                        Case{"an overfull table before the scan", overfull, false},
                        Case{"an overfull table after the scan", afterScan, false},
                        Case{"an overfull table behind fill bytes", filledOverfull, false}}) {
    SCOPED_TRACE(c.what);
    Texture2D t(2, 2);
    t.setPixel(1, 1, Color::red());
    EXPECT_EQ(t.loadImage(c.bytes), c.loads);
    if (c.loads) {
      EXPECT_EQ(t.width(), 8);
      EXPECT_EQ(t.format(), TextureFormat::RGB24);
    } else {
      EXPECT_EQ(t.width(), 2);
      EXPECT_EQ(t.getPixel(1, 1), Color::red());
    }
  }
}

}  // namespace
