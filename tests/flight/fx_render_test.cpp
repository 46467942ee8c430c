// The effect picture: the game draws the FxSplash fixture with OpenGL offscreen, where a plane
// crashes into the sea and the pool shows the big splash; the screenshot must show white spray
// over the blue sea and sky where the effect stands, and nothing else changed. The effect's
// position comes from the same scene run here headless, projected with the scene's camera.
// A machine that cannot draw offscreen fails this test; it is never skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/app/test_engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/transform.hpp"
#include "flight/crosshair.hpp"
#include "flight/flight_fixture.hpp"
#include "flight/fx_manager.hpp"
#include "flight/plane_camera.hpp"
#include "flight/plane_steering.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kShotFrame = 60;

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool near(const eng::Color& a, const eng::Color& b, float tol) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

TEST(FxRender, TheBigSplashDrawsOffscreen) {
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path exe = bin / "aerodrome";
  ASSERT_TRUE(fs::exists(exe)) << exe << " is not built";
  const fs::path fixture = fs::path(AERODROME_FIXTURES_DIR) / "flight" / "fx";
  const fs::path out = bin / "artifacts" / "fx_splash.png";
  const fs::path logFile = bin / "artifacts" / "fx_splash.log";
  fs::create_directories(out.parent_path());
  fs::remove(out);
  const std::string cmd = std::string(AERODROME_GL_RUN_ENV) + " timeout 120 '" + exe.string() +
                          "' --offscreen --fixed-step --content '" + fixture.string() + "' --scene FxSplash --frames " +
                          std::to_string(kShotFrame + 2) + " --screenshot '" + out.string() + "' --screenshot-frame " +
                          std::to_string(kShotFrame) + " > '" + logFile.string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "offscreen run failed:\n" << readText(logFile);
  const std::string log = readText(logFile);
  // No content fault on the way (missing sprites, materials or templates are logged).
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    EXPECT_FALSE(line.starts_with("error:") || line.starts_with("warning:")) << line;
  EXPECT_NE(log.find("FreeFlight lost t=1.0"), std::string::npos) << "the plane crashed within a second:\n" << log;
  const std::string png = readText(out);
  eng::Texture2D shot(1, 1);
  ASSERT_TRUE(shot.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size())));

  // The same scene here, headless, for where the splash stands at that frame.
  FlightTest::resetAll();
  FX_Manager::resetStatics();
  PlaneCamera::resetStatics();
  Crosshair::resetStatics();
  PlaneSteering::resetStatics();
  {
    eng::TestEngineOptions options;
    options.contentRoots = {fixture};
    for (const auto& root : eng::defaultContentRoots()) options.contentRoots.push_back(root);
    eng::TestEngine e(options);
    ASSERT_TRUE(e.loadSceneNow("FxSplash"));
    e.stepFrames(kShotFrame);
    ASSERT_TRUE(FX_Manager::instance);
    const FX_Effect* splash = FX_Manager::instance->data[(41 - 1) * FX_Manager::arraySize].get();
    ASSERT_NE(splash, nullptr) << "the crash at sea level shows waterBigExplosion";
    ASSERT_FALSE(splash->Hidden());
    const eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    const eng::Color sky = cam->backgroundColor;

    // Spray: in a box over the column, from 3 m to 18 m above the water (against the sky: the
    // camera stands 6 m high), many pixels are clearly whiter than the sky; the same box 300
    // pixels to the left has none. The drops fly in random directions, so the box is wide.
    const eng::Vec3 base = splash->transform().position();
    const eng::Vec3 low = cam->worldToScreenPoint(base + eng::Vec3{0, 3, 0});
    const eng::Vec3 high = cam->worldToScreenPoint(base + eng::Vec3{0, 18, 0});
    ASSERT_GT(high.y - low.y, 100.0f) << "the column stands tall on screen";
    auto whiter = [&](int dx) {
      int n = 0;
      for (int y = static_cast<int>(low.y); y <= static_cast<int>(high.y); ++y)
        for (int x = static_cast<int>(low.x) - 40 + dx; x <= static_cast<int>(low.x) + 40 + dx; ++x)
          if (shot.getPixel(x, y).r > sky.r + 0.1f) ++n;
      return n;
    };
    const int area = 81 * (static_cast<int>(high.y) - static_cast<int>(low.y) + 1);
    EXPECT_GT(whiter(0), area / 6) << "spray over the column at pixel (" << low.x << ", " << low.y << " .. " << high.y
                                   << ")";
    EXPECT_EQ(whiter(-300), 0) << "open sky and sea beside it";

    // Far from the splash the picture is sky above and sea below, untouched.
    EXPECT_TRUE(near(shot.getPixel(5, shot.height() - 5), sky, 0.02f)) << "top-left sky";
    EXPECT_TRUE(near(shot.getPixel(shot.width() - 5, shot.height() - 5), sky, 0.02f)) << "top-right sky";
    const eng::Color sea{0.10f, 0.25f, 0.45f, 1};
    EXPECT_TRUE(near(shot.getPixel(5, 5), sea, 0.03f)) << "bottom-left sea";
    EXPECT_TRUE(near(shot.getPixel(shot.width() - 5, 5), sea, 0.03f)) << "bottom-right sea";
  }
  FX_Manager::resetStatics();
  FlightTest::resetAll();
}

}  // namespace
