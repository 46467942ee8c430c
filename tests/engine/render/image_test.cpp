// The picture test: runs the game executable with OpenGL but without a display on the
// render_check fixture scene, and checks the screenshot's colours against what the scene's
// lighting should give. The expected pixel positions come from the same scene loaded here
// (headless), so the test checks the GPU path against the engine's own camera maths.
// A machine that cannot draw offscreen fails this test; it is never skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/app/test_engine.hpp"
#include "engine/render/light.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/render/texture.hpp"
#include "render_test_util.hpp"

using namespace eng;
using namespace eng::render_test;
namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Color lit(const Color& albedo, const Vec3& normal) {
  const Light* sun = Light::sun();
  const float diffuse = std::max(0.0f, Vec3::dot(normal, -sun->direction()));
  const Color ambient = RenderSettings::ambientLight();
  const Color s = sun->color * sun->intensity;
  return {albedo.r * (ambient.r + s.r * diffuse), albedo.g * (ambient.g + s.g * diffuse),
          albedo.b * (ambient.b + s.b * diffuse), 1};
}

Color over(const Color& top, float alpha, const Color& below) {
  return {top.r * alpha + below.r * (1 - alpha), top.g * alpha + below.g * (1 - alpha),
          top.b * alpha + below.b * (1 - alpha), 1};
}

TEST(RenderImage, RenderCheckSceneDrawsOffscreen) {
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path exe = bin / "aerodrome";
  ASSERT_TRUE(fs::exists(exe)) << exe << " is not built";
  const fs::path out = bin / "artifacts" / "render_check.png";
  const fs::path logFile = bin / "artifacts" / "render_check.log";
  fs::create_directories(out.parent_path());
  fs::remove(out);
  const std::string cmd = std::string(AERODROME_GL_RUN_ENV) + " timeout 120 '" + exe.string() +
                          "' --offscreen --fixed-step --content '" + std::string(AERODROME_FIXTURES_DIR) +
                          "' --scene render_check --frames 30 --screenshot '" + out.string() +
                          "' --screenshot-frame 20 > '" + logFile.string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  ASSERT_EQ(rc, 0) << "offscreen run failed:\n" << readText(logFile);
  ASSERT_TRUE(fs::exists(out)) << readText(logFile);
  const std::string png = readText(out);
  Texture2D shot(1, 1);
  ASSERT_TRUE(shot.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size())));
  ASSERT_EQ(shot.width(), 1280);
  ASSERT_EQ(shot.height(), 720);

  // The same scene, here, for positions and the lighting it asks for.
  TestEngineOptions options;
  options.contentRoots = {AERODROME_FIXTURES_DIR};
  TestEngine e(options);
  ASSERT_TRUE(e.loadSceneNow("render_check"));
  const Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  ASSERT_NE(Light::sun(), nullptr);
  const Color background = cam->backgroundColor;
  const Color boxColor = e.world().find("Box")->getComponent<MeshRenderer>()->sharedMaterial()->color();
  const Color glass = e.world().find("Glass")->getComponent<MeshRenderer>()->sharedMaterial()->color();
  const Color front = lit(boxColor, Vec3::back());
  const Color top = lit(boxColor, Vec3::up());

  struct Probe {
    const char* what;
    Vec3 world;
    Color expected;
  };
  const Probe probes[] = {
      {"box front, in the open", {-0.3f, -0.1f, -0.5f}, front},
      {"box top, lit less steeply", {-0.2f, 0.5f, -0.2f}, top},
      {"glass over the box front", {0.2f, 0.0f, -1.0f}, over(glass, glass.a, front)},
      {"glass over the background", {1.0f, 0.5f, -1.0f}, over(glass, glass.a, background)},
  };
  for (const Probe& p : probes) {
    const Vec3 s = cam->worldToScreenPoint(p.world);
    const Color got = shot.getPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    EXPECT_TRUE(near(got, p.expected, 0.025f)) << p.what << " at pixel (" << s.x << ", " << s.y << ")";
  }
  EXPECT_TRUE(near(shot.getPixel(2, 2), background, 0.01f)) << "bottom-left corner";
  EXPECT_TRUE(near(shot.getPixel(1277, 717), background, 0.01f)) << "top-right corner";
  // The top face must be darker than the front: the sun stands 30 degrees above the horizon.
  EXPECT_LT(top.r, front.r);

  // The interface camera draws last: its white title covers part of its box on screen, and
  // nothing white appears anywhere else.
  const Camera* ui = e.world().find("UI Camera")->getComponent<Camera>();
  const TextMesh* title = e.world().find("Title")->getComponent<TextMesh>();
  ASSERT_NE(title, nullptr);
  const Bounds tb = title->bounds();
  const Vec3 lo = ui->worldToScreenPoint(tb.min()), hi = ui->worldToScreenPoint(tb.max());
  int inside = 0, outside = 0, area = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const bool in = x >= lo.x && x <= hi.x && y >= lo.y && y <= hi.y;
      area += in;
      if (near(shot.getPixel(x, y), Color::white(), 0.06f)) ++(in ? inside : outside);
    }
  ASSERT_GT(area, 1000) << "the title's box on screen";
  EXPECT_GT(inside, area / 50) << "title pixels in its box";
  EXPECT_EQ(outside, 0);
}

}  // namespace
