// The environment cubemap on the GPU: an engine with an offscreen OpenGL context renders the
// cubemap check fixture, and what the faces hold, what a samplerCube lookup returns and what the
// mirror sphere shows are read back. A machine that cannot draw offscreen fails these tests; they
// are never skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/scene/world.hpp"
#include "missions/mission.hpp"
#include "world/render_cubemap.hpp"

namespace {

const eng::Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kGrey{0.5f, 0.5f, 0.5f, 1},
    kYellow{1, 1, 0, 1}, kMagenta{1, 0, 1, 1}, kCyan{0, 1, 1, 1};
// The box colour of each face, in face order.
const eng::Color kFaceColors[eng::kCubeFaceCount] = {kRed, kGreen, kBlue, kGrey, kYellow, kMagenta};

bool near(const eng::Color& a, const eng::Color& b, float tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string str(const eng::Color& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class CubemapGl : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    RenderCubemap::resetStatics();
    Mission::on = false;
    eng::EngineConfig config;
    config.headless = false;
    config.fakePlatform = true;
    config.windowWidth = 160;
    config.windowHeight = 120;
    config.contentRoots = eng::defaultContentRoots();
    config.contentRoots.insert(config.contentRoots.begin(), std::string(AERODROME_FIXTURES_DIR) + "/cubemap");
    config.firstScene = "cubemap_check";
    config.fixedDelta = 1.0f / 30.0f;
    engine = std::make_unique<eng::Engine>(config);
    ASSERT_FALSE(eng::Graphics::backend().isNull()) << "no OpenGL context offscreen";
    ASSERT_TRUE(engine->start());
  }
  void TearDown() override {
    engine.reset();
    RenderCubemap::resetStatics();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->runFrame();
  }
  std::unique_ptr<eng::Engine> engine;
};

TEST_F(CubemapGl, EachFaceOfTheFixtureShowsItsBoxAtItsCentre) {
  frames(8);
  ASSERT_TRUE(RenderCubemap::cubemap) << "rendered on the sixth frame";
  const eng::Cubemap& cube = *RenderCubemap::cubemap;
  ASSERT_EQ(cube.size(), 16);
  for (int f = 0; f < eng::kCubeFaceCount; ++f)
    for (const auto& [i, j] : {std::pair{7, 7}, std::pair{8, 8}, std::pair{4, 11}, std::pair{11, 4}}) {
      const eng::Color c = cube.getPixel(f, i, j);
      EXPECT_TRUE(near(c, kFaceColors[f], 0.03f)) << "face " << f << " texel " << i << "," << j << ": " << str(c);
    }
}

// Markers placed off-centre, along the direction of one texel per face: the render must put each
// on that texel, not on its mirror images across the face's middle lines or diagonal.
TEST_F(CubemapGl, ARenderPutsWhatLiesAlongATexelsDirectionOnThatTexel) {
  frames(1);
  struct Case {
    int face, i, j;
  };
  const Case cases[] = {{0, 12, 3}, {1, 2, 4}, {2, 11, 2}, {3, 3, 12}, {4, 13, 5}, {5, 4, 13}};
  auto cyan = std::make_shared<eng::Material>("World/Unlit");
  cyan->setColor(kCyan);
  const auto box = engine->resources().load<eng::Mesh>("builtin:box");
  for (const Case& c : cases) {
    eng::SceneObject* m = engine->world().createObject("Marker");
    m->setLayer(eng::kLayerSky);
    m->transform().setPosition(eng::cubeTexelDirection(c.face, c.i, c.j, 16).normalized() * 5.0f);
    m->transform().setLocalScale({0.3f, 0.3f, 0.3f});
    m->addComponent<eng::MeshFilter>()->mesh = box;
    m->addComponent<eng::MeshRenderer>()->setSharedMaterial(cyan);
  }
  eng::SceneObject* camObject = engine->world().createObject("Capture");
  auto* cam = camObject->addComponent<eng::Camera>();
  cam->nearClip = 0.5f;
  cam->cullingMask = eng::LayerMask::of(eng::kLayerSky);
  cam->setEnabled(false);
  eng::Cubemap cube(16);
  ASSERT_TRUE(cam->renderToCubemap(cube));
  for (const Case& c : cases) {
    const std::string where =
        "face " + std::to_string(c.face) + " texel " + std::to_string(c.i) + "," + std::to_string(c.j);
    EXPECT_TRUE(near(cube.getPixel(c.face, c.i, c.j), kCyan, 0.03f))
        << where << ": " << str(cube.getPixel(c.face, c.i, c.j));
    for (const auto& [mi, mj] : {std::pair{15 - c.i, c.j}, std::pair{c.i, 15 - c.j}, std::pair{c.j, c.i}}) {
      const eng::Color there = cube.getPixel(c.face, mi, mj);
      EXPECT_TRUE(near(there, kFaceColors[c.face], 0.03f))
          << where << " mirrored to " << mi << "," << mj << ": " << str(there);
    }
  }
  // A mask renders only its faces; the rest keep what they held.
  eng::Cubemap partial(16);
  ASSERT_TRUE(cam->renderToCubemap(partial, 1 << 3));
  EXPECT_TRUE(near(partial.getPixel(3, 8, 8), kGrey, 0.03f));
  EXPECT_TRUE(near(partial.getPixel(2, 8, 8), eng::Color::black(), 0.0f));
}

// A full-target pass whose colour is the cube's lookup along "_Dir".
std::shared_ptr<eng::Material> lookupMaterial(const char* sampler) {
  const std::string vs = R"(#version 330 core
in vec3 eng_Position;
uniform mat4 eng_Model;
void main() { gl_Position = eng_Model * vec4(eng_Position, 1.0); }
)";
  const std::string fs = std::string(R"(#version 330 core
precision highp float;
uniform samplerCube )") + sampler +
                         R"(;
uniform vec4 _Dir;
out vec4 eng_FragColor;
void main() { eng_FragColor = vec4(texture()" +
                         sampler + R"(, _Dir.xyz).rgb, 1.0); }
)";
  return std::make_shared<eng::Material>(std::make_shared<eng::Shader>("Test/CubeLookup", vs, fs));
}

eng::Color lookup(eng::Material& m, const eng::Vec3& d) {
  static auto target = std::make_shared<eng::RenderTexture>(4, 4, false);
  m.setVector("_Dir", {d.x, d.y, d.z, 0});
  eng::Texture2D white(1, 1);
  eng::Graphics::blit(white, target.get(), &m);
  eng::Texture2D pixels(1, 1);
  if (!eng::Graphics::readPixels(target.get(), pixels)) return {-1, -1, -1, -1};
  return pixels.getPixel(2, 2);
}

TEST_F(CubemapGl, ASamplerCubeLookupReadsTheTexelAlongItsDirection) {
  frames(8);
  ASSERT_TRUE(RenderCubemap::cubemap);
  // The scene's "_SkyCube", a global: along +X it is red, and so on round the axes.
  auto global = lookupMaterial("_SkyCube");
  const eng::Vec3 axes[eng::kCubeFaceCount] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int f = 0; f < eng::kCubeFaceCount; ++f) {
    const eng::Color c = lookup(*global, axes[f]);
    EXPECT_TRUE(near(c, kFaceColors[f], 0.03f)) << "axis of face " << f << ": " << str(c);
  }

  // A material's own cube, every texel a different colour and sampled without filtering: the
  // lookup along cubeTexelDirection(f, i, j) returns texel (i, j) of face f.
  auto cube = std::make_shared<eng::Cubemap>(4, eng::TextureFormat::RGBA32);
  cube->filter = eng::FilterMode::Point;
  for (int f = 0; f < 6; ++f)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        cube->setPixel(
            f, i, j,
            eng::Color(eng::Color32(static_cast<std::uint8_t>(40 * f), static_cast<std::uint8_t>(60 * i + 10),
                                    static_cast<std::uint8_t>(60 * j + 10), 255)));
  cube->apply();
  auto own = lookupMaterial("_Env");
  own->setTexture("_Env", cube);
  for (int f = 0; f < 6; ++f)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        const eng::Color got = lookup(*own, eng::cubeTexelDirection(f, i, j, 4));
        EXPECT_TRUE(near(got, cube->getPixel(f, i, j), 0.01f)) << "face " << f << " texel " << i << "," << j << ": "
                                                               << str(got) << " want " << str(cube->getPixel(f, i, j));
      }
  // Not set anywhere, a cube reads black.
  auto unset = lookupMaterial("_Nowhere");
  EXPECT_TRUE(near(lookup(*unset, {1, 0, 0}), eng::Color::black(), 0.0f));
}

TEST_F(CubemapGl, TheMirrorSphereShowsMinusZInItsMiddleAndTheSidesTowardItsRim) {
  frames(12);
  eng::Texture2D screen(1, 1);
  ASSERT_TRUE(eng::Graphics::readPixels(nullptr, screen));
  eng::Camera* cam = eng::Camera::main();
  ASSERT_NE(cam, nullptr);
  const auto at = [&](const eng::Vec3& world) {
    const eng::Vec3 s = cam->worldToScreenPoint(world);
    return screen.getPixel(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  EXPECT_TRUE(near(screen.getPixel(screen.width() / 2, screen.height() / 2), kMagenta, 0.05f))
      << "centre pixel: " << str(screen.getPixel(screen.width() / 2, screen.height() / 2));
  // Points of the unit sphere whose normal lies half-way between the view and a side axis
  // reflect that side.
  const float h = std::sqrt(0.5f);
  struct Case {
    eng::Vec3 point;
    eng::Color want;
    const char* side;
  };
  for (const Case& c : {Case{{h, 0, -h}, kRed, "right"}, Case{{-h, 0, -h}, kGreen, "left"},
                        Case{{0, h, -h}, kBlue, "top"}, Case{{0, -h, -h}, kGrey, "bottom"}}) {
    EXPECT_TRUE(near(at(c.point), c.want, 0.05f)) << c.side << ": " << str(at(c.point));
  }
  EXPECT_TRUE(near(at({0, 3, 5}), {0.1f, 0.1f, 0.1f, 1}, 0.02f)) << "beside the sphere: the camera's own background";
}

TEST_F(CubemapGl, TheLiveryShaderAddsAFaintGlossOfTheSkyCube) {
  frames(8);
  ASSERT_TRUE(RenderCubemap::cubemap);
  // A black-painted livery panel facing the camera in front of the sphere: all it shows is the
  // gloss, which looks straight back along -Z at the magenta box.
  auto livery = std::make_shared<eng::Material>("Planes/Livery");
  auto black = std::make_shared<eng::Texture2D>(1, 1, eng::TextureFormat::RGBA32);
  black->setPixel(0, 0, eng::Color::black());
  livery->setTexture("_ColorTex", black);
  eng::SceneObject* panel = engine->world().createObject("Panel");
  panel->transform().setPosition({0, 0, -2.5f});
  panel->addComponent<eng::MeshFilter>()->mesh = engine->resources().load<eng::Mesh>("builtin:quad");
  panel->addComponent<eng::MeshRenderer>()->setSharedMaterial(livery);
  const auto centre = [&] {
    frames(1);
    eng::Texture2D screen(1, 1);
    EXPECT_TRUE(eng::Graphics::readPixels(nullptr, screen));
    return screen.getPixel(screen.width() / 2, screen.height() / 2);
  };
  const eng::Color glossy = centre();
  EXPECT_NEAR(glossy.r, 0.08f, 0.015f) << str(glossy);
  EXPECT_NEAR(glossy.g, 0.0f, 0.005f) << str(glossy);
  EXPECT_NEAR(glossy.b, 0.08f, 0.015f) << str(glossy);
  // Without an environment cubemap the gloss adds nothing.
  eng::Shader::setGlobalTexture("_SkyCube", nullptr);
  const eng::Color plain = centre();
  EXPECT_TRUE(near(plain, eng::Color::black(), 0.005f)) << str(plain);
}

}  // namespace
