// The livery fixture as the game draws it: an offscreen run shows seven planes from above (the
// nations' default presets, a winter preset and the kamikaze livery) and its picture has each
// plane's wing in its livery colour with a decal on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include "engine/render/texture.hpp"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

float difference(const eng::Color& a, const eng::Color& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

float brightness(const eng::Color& c) { return (c.r + c.g + c.b) / 3; }

TEST(AirplaneMaterialManagerScene, TheLiveryFixtureShowsEachPlanesColoursAndDecals) {
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path png = bin / "artifacts" / "liveries.png";
  const fs::path log = bin / "artifacts" / "liveries.log";
  fs::create_directories(png.parent_path());
  fs::remove(png);
  const std::string cmd =
      std::string(AERODROME_GL_RUN_ENV) + " AERODROME_DATA_DIR='" + (bin / "test_data_liveries").string() +
      "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 180 '" + (bin / "aerodrome").string() +
      "' --offscreen --fixed-step --content '" + AERODROME_FIXTURES_DIR + "/liveries' --scene liveries --screenshot '" +
      png.string() + "' --screenshot-frame 30 --frames 35 > '" + log.string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << readText(log);
  const std::string text = readText(log);
  EXPECT_EQ(text.find("error: "), std::string::npos) << text;
  EXPECT_EQ(text.find("warning: "), std::string::npos) << text;

  const std::string bytes = readText(png);
  eng::Texture2D shot(1, 1);
  ASSERT_TRUE(shot.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
  ASSERT_EQ(shot.width(), 1280);
  ASSERT_EQ(shot.height(), 720);
  // y from the top of the picture.
  const auto at = [&](float x, float y) {
    return shot.getPixel(static_cast<int>(x), shot.height() - 1 - static_cast<int>(y));
  };

  // The orthographic camera shows 24 m of height over 720 pixels (30 a metre), centred on the
  // origin, nose up. Planes: us, en, rus, ger in the first row, jap, en winter and kamikaze in
  // the second; each wing's centre line lies 0.9 m ahead of the plane's origin.
  const struct {
    const char* name;
    float x, z;
  } planes[] = {{"us", -15, 5.5f},   {"en", -5, 5.5f},        {"rus", 5, 5.5f},       {"ger", 15, 5.5f},
                {"jap", -10, -5.5f}, {"en winter", 0, -5.5f}, {"kamikaze", 10, -5.5f}};
  eng::Color wing[7];
  for (int k = 0; k < 7; ++k) {
    const float cx = 640 + 30 * planes[k].x, wy = 360 - 30 * (planes[k].z + 0.9f);
    wing[k] = at(cx + 45, wy);
    // The left wing's decal is centred 2.96 m left of the middle (0.151 of the 8.5 m span).
    const eng::Color decal = at(cx - 89, wy);
    EXPECT_GT(difference(decal, wing[k]), 0.3f) << planes[k].name << ": no decal on the left wing";
    EXPECT_GT(difference(wing[k], at(4, 4)), 0.3f) << planes[k].name << ": the wing shows the sky";
  }
  EXPECT_LT(difference(wing[0], wing[4]), 0.03f) << "us and jap both wear preset 0";
  EXPECT_GT(brightness(wing[5]), 0.75f) << "the winter preset is light";
  EXPECT_LT(brightness(wing[6]), 0.25f) << "the kamikaze livery is dark";
  const eng::Color tip = at(640 + 30 * 10 - 123, 360 - 30 * (-5.5f + 0.9f));
  EXPECT_GT(tip.r, 0.5f);
  EXPECT_LT(tip.g, 0.25f) << "mask B paints the kamikaze's wing tips red";
}

}  // namespace
