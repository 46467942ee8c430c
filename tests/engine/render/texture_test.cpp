// Texture2D pixels: clamped reads, bilinear sampling at texel centres with both wrap modes,
// formats, and PNG round trips that keep row 0 at the bottom.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/texture.hpp"
#include "render_test_util.hpp"

using namespace eng;
using namespace eng::render_test;

namespace {

std::vector<std::uint8_t> readBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

}  // namespace
