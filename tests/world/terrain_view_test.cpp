// The seashore location as the player first sees it: an offscreen run of the game flies the
// terrain-view record (the first plane heading north along the coast) and its picture shows
// water and land below the horizon, the land on the left and the sea on the right.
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

enum class Looks { other, water, land, sky };

// Water: blue clearly above red and the largest channel; land: green the largest.
Looks classify(const eng::Color& c) {
  if (c.b > c.g && c.b > c.r + 0.1f) return Looks::water;
  if (c.g > c.r && c.g > c.b) return Looks::land;
  return Looks::other;
}

}  // namespace

TEST(TerrainView, SeashoreShowsLandToTheLeftAndSeaToTheRight) {
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path png = bin / "artifacts" / "terrain_view.png";
  const fs::path log = bin / "artifacts" / "terrain_view.log";
  fs::create_directories(png.parent_path());
  fs::remove(png);
  const std::string cmd = std::string(AERODROME_GL_RUN_ENV) + " AERODROME_DATA_DIR='" +
                          (bin / "test_data_terrain_view").string() +
                          "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 180 '" + (bin / "aerodrome").string() +
                          "' --offscreen --fixed-step --mission-record '" + AERODROME_FIXTURES_DIR +
                          "/missions/terrain_view.mission.json' --screenshot '" + png.string() +
                          "' --screenshot-frame 45 --frames 50 > '" + log.string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << readText(log);
  const std::string text = readText(log);
  EXPECT_EQ(text.find("error: "), std::string::npos) << text;

  const std::string bytes = readText(png);
  eng::Texture2D shot(1, 1);
  ASSERT_TRUE(shot.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
  const int w = shot.width(), h = shot.height();

  // The horizon: going down the middle of the picture (rows from the bottom), the first row
  // from the top that is no longer the sky's colour. The camera looks level, so it lies near
  // the middle.
  const eng::Color sky = shot.getPixel(w / 2, h - 1 - h / 5);
  int horizon = -1;
  for (int y = h - 1 - h / 5; y > 0 && horizon < 0; --y) {
    int differ = 0;
    for (int x = w / 5; x < w * 4 / 5; x += 8) {
      const eng::Color c = shot.getPixel(x, y);
      if (std::abs(c.r - sky.r) + std::abs(c.g - sky.g) + std::abs(c.b - sky.b) > 0.12f) ++differ;
    }
    if (differ * 8 > w * 3 / 5 / 2) horizon = y;
  }
  ASSERT_GT(horizon, h / 4) << "no horizon found";
  EXPECT_LT(horizon, h * 3 / 4);

  // Below the horizon (clear of the distant band), left and right halves counted apart.
  int water[2] = {0, 0}, land[2] = {0, 0}, total = 0;
  for (int y = 0; y < horizon - 30; y += 2)
    for (int x = 0; x < w; x += 2) {
      ++total;
      const int side = x < w / 2 ? 0 : 1;
      switch (classify(shot.getPixel(x, y))) {
        case Looks::water: ++water[side]; break;
        case Looks::land: ++land[side]; break;
        default: break;
      }
    }
  ASSERT_GT(total, 0);
  EXPECT_GT(water[0] + water[1], total / 8) << "water below the horizon";
  EXPECT_GT(land[0] + land[1], total / 8) << "land below the horizon";
  EXPECT_GT(land[0], 3 * land[1]) << "the land lies west of the coast, on the left";
  EXPECT_GT(water[1], 3 * water[0]) << "the sea lies east of the coast, on the right";
}
