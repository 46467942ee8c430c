// The mission scene as the game runs it, flown low over raised ground (the presentation fixture):
// before the boost no speed lines show; half a second into it they streak across the sky, and
// the plane's shadow lies on the ground 1 m above it, ahead of the plane, in both pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/render/texture.hpp"
#include "tests/ui/widgets_run.hpp"

namespace fs = std::filesystem;

namespace {

struct Shot {
  std::shared_ptr<eng::Texture2D> picture = std::make_shared<eng::Texture2D>(1, 1);
  std::vector<widgetsrun::DumpLine> tree;
};

Shot fly(int frame) {
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path fixture = fs::path(AERODROME_FIXTURES_DIR) / "presentation";
  const std::string tag = "presentation_" + std::to_string(frame);
  const fs::path out = bin / "artifacts";
  fs::create_directories(out);
  const fs::path png = out / (tag + ".png"), dump = out / (tag + ".tree"), logFile = out / (tag + ".log");
  fs::remove(png);
  fs::remove(dump);
  const fs::path data = bin / ("test_data_" + tag);
  fs::remove_all(data);
  std::string cmd = std::string(AERODROME_GL_RUN_ENV) + " AERODROME_DATA_DIR='" + data.string() + "'";
  cmd += " ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 180 '" + (bin / "aerodrome").string() + "'";
  cmd += " --offscreen --fixed-step --mission-record '" + (fixture / "boost.mission.json").string() + "'";
  cmd += " --script '" + (fixture / "boost.script").string() + "' --screenshot '" + png.string() + "'";
  cmd += " --screenshot-frame " + std::to_string(frame) + " --frames " + std::to_string(frame + 1);
  cmd += " --dump-tree '" + dump.string() + "' > '" + logFile.string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  const std::string log = widgetsrun::readText(logFile);
  EXPECT_EQ(rc, 0) << log;
  EXPECT_EQ(log.find("error: "), std::string::npos) << log;
  Shot s;
  const std::string bytes = widgetsrun::readText(png);
  EXPECT_TRUE(s.picture->loadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())))
      << png;
  s.tree = widgetsrun::parseDump(widgetsrun::readText(dump));
  return s;
}

// Mean brightness of a box given in pixels from the top-left corner.
float brightness(const eng::Texture2D& t, int x0, int y0, int x1, int y1) {
  double sum = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const eng::Color c = t.getPixel(x, t.height() - 1 - y);
      sum += (c.r + c.g + c.b) / 3.0;
      ++n;
    }
  return n ? static_cast<float>(sum / n) : 0.0f;
}

// The share of the upper sky's pixels clearly brighter than the sky 24 pixels to either side.
float streakShare(const eng::Texture2D& t) {
  const auto lum = [&](int x, int y) {
    const eng::Color c = t.getPixel(x, t.height() - 1 - y);
    return (c.r + c.g + c.b) / 3.0f;
  };
  int bright = 0, n = 0;
  for (int y = 170; y < 230; y += 2)
    for (int x = 324; x < 956; x += 2) {
      const float around = 0.5f * (lum(x - 24, y) + lum(x + 24, y));
      if (lum(x, y) - around > 0.04f) ++bright;
      ++n;
    }
  return static_cast<float>(bright) / static_cast<float>(n);
}

TEST(PresentationScene, SpeedLinesWhileBoostingAndTheShadowOnTheGround) {
  const Shot cruise = fly(40);  // the boost starts at frame 45
  const Shot boost = fly(60);
  ASSERT_EQ(cruise.picture->width(), 1280);
  ASSERT_EQ(boost.picture->width(), 1280);

  for (const Shot* s : {&cruise, &boost}) {
    const auto* shadow = widgetsrun::findPath(s->tree, "PlaneShadow");
    const auto* camera = widgetsrun::findPath(s->tree, "Main Camera");
    ASSERT_TRUE(shadow && camera);
    EXPECT_NEAR(shadow->position.y, 508 + 1, 0.05) << "1 m above the raised ground";
    EXPECT_GT(shadow->position.z, camera->position.z + 10) << "ahead of the camera, under the plane's nose";
  }
  // Boosting, the camera draws back and the shadow comes into the picture: it darkens the ground
  // below the plane against the grass beside it.
  // (The boxes: the shadow's left wing, and the grass to its left and right on the same rows.)
  const float under = brightness(*boost.picture, 550, 680, 610, 696);
  const float beside =
      0.5f * (brightness(*boost.picture, 420, 680, 480, 696) + brightness(*boost.picture, 800, 680, 860, 696));
  EXPECT_LT(under, 0.75f * beside) << "no shadow under the plane";

  // The speed lines follow the viewpoint.
  const auto* lines = widgetsrun::findPath(boost.tree, "SpeedLines");
  const auto* camera = widgetsrun::findPath(boost.tree, "Main Camera");
  ASSERT_TRUE(lines && camera);
  EXPECT_LT(std::hypot(lines->position.x - camera->position.x, lines->position.z - camera->position.z), 5.0f);

  // In the upper sky (clear of clouds and the prompt) the lines are streaks brighter than the sky
  // beside them; before the boost the sky is smooth.
  EXPECT_GT(streakShare(*boost.picture), 0.02f) << "no speed lines while boosting";
  EXPECT_LT(streakShare(*boost.picture), 0.5f) << "the lines are streaks, not a veil";
  EXPECT_LT(streakShare(*cruise.picture), 0.005f) << "speed lines before the boost";
}

}  // namespace
