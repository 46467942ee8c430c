// The destruction picture: the game draws the Destruction fixture with OpenGL offscreen, where
// a tank painted fully damaged stands beside an intact one and a zeppelin wreck has burnt for
// 8 s. The damage shader must char the damaged tank's paint and the burning shader must turn
// the envelope dark with glowing fire fronts. A machine that cannot draw offscreen fails this
// test; it is never skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/render/texture.hpp"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Box {
  int x0, y0, x1, y1;  // picture pixels, y down from the top
};

struct BoxStats {
  float meanLuma = 0;
  int glowing = 0;  // orange: bright red, little blue
  int dark = 0;     // luma below 0.12
  int count = 0;
};

BoxStats stats(const eng::Texture2D& shot, Box b) {
  BoxStats s;
  double sum = 0;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) {
      const eng::Color c = shot.getPixel(x, shot.height() - 1 - y);
      const float luma = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
      sum += luma;
      if (c.r > 0.75f && c.b < 0.35f && c.r > c.g) ++s.glowing;
      if (luma < 0.12f) ++s.dark;
      ++s.count;
    }
  s.meanLuma = static_cast<float>(sum / s.count);
  return s;
}

TEST(DestructionRender, DamageAndFireShowOnTheirMaterials) {
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path exe = bin / "aerodrome";
  ASSERT_TRUE(fs::exists(exe)) << exe << " is not built";
  const fs::path fixture = fs::path(AERODROME_FIXTURES_DIR) / "flight" / "destruction";
  const fs::path out = bin / "artifacts" / "destruction.png";
  const fs::path logFile = bin / "artifacts" / "destruction.log";
  fs::create_directories(out.parent_path());
  fs::remove(out);
  const std::string cmd = std::string(AERODROME_GL_RUN_ENV) + " timeout 120 '" + exe.string() +
                          "' --offscreen --fixed-step --content '" + fixture.string() +
                          "' --scene Destruction --frames 242 --screenshot '" + out.string() +
                          "' --screenshot-frame 240 > '" + logFile.string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "offscreen run failed:\n" << readText(logFile);
  const std::string log = readText(logFile);
  // No content or shader fault on the way (a shader that does not compile is logged).
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("Audio") == std::string::npos) {
      EXPECT_FALSE(line.starts_with("error:") || line.starts_with("warning:")) << line;
    }
  }
  const std::string png = readText(out);
  eng::Texture2D shot(1, 1);
  ASSERT_TRUE(shot.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size())));
  ASSERT_EQ(shot.width(), 1280);
  ASSERT_EQ(shot.height(), 720);

  const BoxStats intact = stats(shot, {440, 515, 610, 582});
  const BoxStats damaged = stats(shot, {665, 515, 835, 582});
  // The two tanks stand side by side, so the boxes hold the same faces of the same model; only
  // the paint's damage differs.
  EXPECT_GT(damaged.dark - intact.dark, damaged.count / 8) << "charred blotches on the damaged tank";
  EXPECT_LT(damaged.meanLuma, 0.85f * intact.meanLuma) << damaged.meanLuma << " vs " << intact.meanLuma;

  // The envelope's bow end, clear of the smoke, which is dark too.
  const BoxStats zeppelin = stats(shot, {148, 112, 198, 172});
  // The fabric unburnt is pale (about 0.6); burnt it is nearly black.
  EXPECT_LT(zeppelin.meanLuma, 0.25f) << "most of the envelope has burnt dark";
  EXPECT_GT(zeppelin.glowing, zeppelin.count / 100) << "fire fronts glow in the fire colour";
}

}  // namespace
