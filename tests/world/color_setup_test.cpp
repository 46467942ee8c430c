// The full-screen colour style: the texture size for a screen and density, the style a scene
// picks, the sun's effect on "_gain", the set-up's texture, cameras and quad through a rebuild,
// the pass switched off, screens that change size (turned devices, and two sizes a weighted sum
// would have called equal), styles set before the set-up exists, missing style materials, and
// the mission scene drawing its world into the style texture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "core/testing_helper.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/plane_camera.hpp"
#include "missions/mission_generator.hpp"
#include "ui/mui_screen.hpp"
#include "world/color_setup.hpp"
#include "world/weather.hpp"

namespace {

void resetAll() {
  ColorSetup::resetStatics();
  TestingHelper::resetStatics();
  MUI_Screen::StopSimulation();
  Weather::sun = nullptr;
  eng::Shader::clearGlobals();
}

// Targets read back through eight bits a channel.
::testing::AssertionResult sameColor(const eng::Color& got, const eng::Color& want) {
  const float tol = 1.0f / 255.0f;
  if (std::fabs(got.r - want.r) <= tol && std::fabs(got.g - want.g) <= tol && std::fabs(got.b - want.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << got.r << " " << got.g << " " << got.b << ", want " << want.r << " "
                                       << want.g << " " << want.b;
}

// What the null backend holds in a target: the colour it was last cleared to.
eng::Color clearedColor(eng::RenderTexture* target) {
  eng::Texture2D picture(1, 1);
  if (!eng::Graphics::backend().readPixels(target, picture)) return {-1, -1, -1, -1};
  return picture.getPixel(0, 0);
}

// ---------------------------------------------------------------- the sums

TEST(ColorSetupSums, TextureSizeFollowsTheInterfaceHeightAndTheDensity) {
  struct Case {
    int width, height;
    float dpi;
    float resolution;
    int textureW, textureH;
  };
  const Case cases[] = {
      {2340, 1080, 420, 300.0f / 420.0f, 1671, 771},  // a dense phone: the world drawn smaller
      {2341, 1081, 400, 0.75f, 1755, 810},            // fractions are cut off, not rounded
      {2340, 1080, 250, 1, 2340, 1080},               // below 300 dpi nothing is saved
      {2340, 1080, 300, 1, 2340, 1080},               // exactly 300 dpi: the ratio is 1
      {1366, 768, 600, 1, 1366, 768},                 // a 768-pixel interface is never reduced
      {1366, 769, 600, 0.5f, 683, 384},               // one pixel more, and 300 / 600 applies
      {3200, 1800, 1000, 0.5f, 1600, 900},            // very dense: held at half
      {2560, 1440, 0, 1, 2560, 1440},                 // density unknown
      {2560, 1440, -5, 1, 2560, 1440},                // a nonsense density counts as unknown
      {2560, 1440, NAN, 1, 2560, 1440},
      {2560, 1440, INFINITY, 1, 2560, 1440},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.dpi << " dpi");
    const float r = ColorSetup::ResolutionFor(c.height, c.dpi);
    EXPECT_NEAR(r, c.resolution, 1e-5f);
    EXPECT_EQ(ColorSetup::Scaled(r, c.width), c.textureW);
    EXPECT_EQ(ColorSetup::Scaled(r, c.height), c.textureH);
  }
  // Degenerate inputs still give a texture of at least one pixel.
  EXPECT_EQ(ColorSetup::Scaled(0.5f, 0), 1);
  EXPECT_EQ(ColorSetup::Scaled(0.5f, -40), 1);
  EXPECT_EQ(ColorSetup::Scaled(NAN, 800), 800);
}

TEST(ColorSetupSums, GainFallsOnlyWhileTheViewerLooksTowardTheSun) {
  // The sun's disc faces along the light; a camera looking straight at the sun looks against it.
  const eng::Vec3 light{0, -0.6f, 0.8f};
  struct Case {
    const char* view;
    eng::Vec3 camera;
    float gain;
  };
  const Case cases[] = {
      {"into the sun", {0, 0.6f, -0.8f}, 2.4f},
      {"with the light", {0, -0.6f, 0.8f}, 3.0f},
      {"across the light", {1, 0, 0}, 3.0f},
      {"60 degrees off the sun", {0.8660254f * 1.0f, 0.5f * 0.6f, -0.5f * 0.8f}, 3.0f - 0.6f * 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    EXPECT_NEAR(ColorSetup::SunGain(light, c.camera), c.gain, 1e-4f);
  }
  EXPECT_FLOAT_EQ(ColorSetup::SunGain(light, {NAN, 0, 0}), ColorSetup::kFullGain);
}

TEST(ColorSetupSums, EveryScenePicksItsStyle) {
  struct Case {
    bool night;
    int climate;
    int style;
  };
  const Case cases[] = {
      {false, 3, 4},  // a winter day mission
      {true, 3, 9},   // night whatever the climate
      {true, 0, 9},  {false, 0, 1}, {false, 4, 5}, {false, 5, 0}, {false, -1, 0},
  };
  const bool night = MissionGenerator::nightMission;
  const eCondition area = MissionGenerator::areaType;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "night " << c.night << ", climate " << c.climate);
    MissionGenerator::nightMission = c.night;
    MissionGenerator::areaType = static_cast<eCondition>(c.climate);
    EXPECT_EQ(MissionGenerator::GetColorSetup(), c.style);
  }
  MissionGenerator::nightMission = night;
  MissionGenerator::areaType = area;
  // The base overview in the desert uses the climate alone, day or night.
  EXPECT_EQ(MissionGenerator::GetColorSetup(static_cast<int>(eCondition::desert)), 5);
}

// ---------------------------------------------------------------- the set-up

class ColorSetupTest : public ::testing::Test {
 protected:
  ColorSetupTest() : e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}) { resetAll(); }
  ~ColorSetupTest() override { resetAll(); }

  // A scene's camera set-up as the content holds one: the world camera, and under the interface
  // camera the ColorSetup object with its quad. The component becomes active at once.
  ColorSetup& setUp() {
    eng::SceneObject* w = e.world().createObject("WorldCamera");
    world = w->addComponent<eng::Camera>();
    world->clearFlags = eng::CameraClearFlags::Skybox;
    world->backgroundColor = {0.55f, 0.7f, 0.9f, 1};
    eng::SceneObject* holder = e.world().createObject("ColorSetup");
    eng::SceneObject* q = e.world().createObject("ColorStyleQuad");
    q->transform().setParent(&holder->transform());
    q->transform().setLocalScale({1, 1, 7});
    q->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
    q->addComponent<eng::MeshRenderer>();
    quad = q;
    holder->setActive(false);
    auto* c = holder->addComponent<ColorSetup>();
    c->quad = q;
    c->cam = world;
    holder->setActive(true);
    return *c;
  }
  [[nodiscard]] eng::Renderer* quadRenderer() const { return quad->getComponent<eng::Renderer>(); }
  [[nodiscard]] std::shared_ptr<eng::Material> style(int n) const {
    return ColorSetup::Materials().at(static_cast<std::size_t>(n));
  }
  TestingHelper& helper(bool off) {
    auto* h = e.world().createObject("TestingHelper")->addComponent<TestingHelper>();
    h->dontUseColorSetup = off;
    return *h;
  }

  eng::TestEngine e;
  eng::Camera* world = nullptr;
  eng::SceneObject* quad = nullptr;
};

TEST_F(ColorSetupTest, TheWorldCameraDrawsIntoATextureTheQuadShowsThroughTheStyle) {
  ColorSetup::Set(ColorSetup::kFirstClimate + 1);
  ColorSetup& c = setUp();
  EXPECT_EQ(ColorSetup::instance.get(), &c);

  const auto& rt = ColorSetup::StyleTexture();
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->width(), MUI_Screen::width());
  EXPECT_EQ(rt->height(), MUI_Screen::height());
  EXPECT_TRUE(rt->hasDepth());
  EXPECT_EQ(rt->filter, eng::FilterMode::Bilinear);
  EXPECT_EQ(world->targetTexture, rt);
  EXPECT_EQ(world->clearFlags, eng::CameraClearFlags::SolidColor);
  EXPECT_FLOAT_EQ(c.resolution, 1);

  // Every style shows the same picture, so a later Set needs no rebuild.
  ASSERT_EQ(ColorSetup::Materials().size(), static_cast<std::size_t>(ColorSetup::kStyles));
  for (int n = 0; n < ColorSetup::kStyles; ++n) {
    SCOPED_TRACE(n);
    ASSERT_NE(style(n), nullptr) << "every style has its material in the content";
    EXPECT_EQ(style(n)->mainTexture(), rt);
  }
  EXPECT_TRUE(quad->activeInHierarchy());
  EXPECT_EQ(quadRenderer()->sharedMaterial(), style(2)) << "the style set before the scene is shown";
  EXPECT_FLOAT_EQ(style(2)->getFloat("_gain"), ColorSetup::kFullGain);
  // The quad fills an interface camera ten units high, whatever the screen's shape.
  const eng::Vec3 s = quad->transform().localScale();
  EXPECT_NEAR(s.x, 10.0f * static_cast<float>(MUI_Screen::width()) / static_cast<float>(MUI_Screen::height()), 1e-4f);
  EXPECT_FLOAT_EQ(s.y, 10);
  EXPECT_FLOAT_EQ(s.z, 7) << "depth scale untouched";

  ColorSetup::Set(ColorSetup::kMessageBox);
  EXPECT_EQ(quadRenderer()->sharedMaterial(), style(8));
  ColorSetup::Set(42);
  EXPECT_EQ(quadRenderer()->sharedMaterial(), style(8)) << "a style that does not exist changes nothing";
  EXPECT_EQ(ColorSetup::GetStyle(), ColorSetup::kMessageBox);

  // A frame with an unchanged screen keeps the texture.
  e.step();
  EXPECT_EQ(ColorSetup::StyleTexture(), rt);
  EXPECT_EQ(ColorSetup::GetResolutionText(),
            std::to_string(MUI_Screen::width()) + "x" + std::to_string(MUI_Screen::height()));
}

TEST_F(ColorSetupTest, SwitchedOffTheWorldDrawsToTheScreenAndTheTextureIsReleased) {
  ColorSetup& c = setUp();
  const std::weak_ptr<eng::RenderTexture> first = ColorSetup::StyleTexture();
  ASSERT_FALSE(first.expired());

  e.step();
  EXPECT_TRUE(sameColor(clearedColor(ColorSetup::StyleTexture().get()), world->backgroundColor));
  EXPECT_FALSE(sameColor(clearedColor(nullptr), world->backgroundColor)) << "the world left the screen alone";

  TestingHelper& h = helper(true);
  e.step();
  EXPECT_EQ(world->targetTexture, nullptr);
  EXPECT_EQ(world->clearFlags, eng::CameraClearFlags::Skybox) << "the camera clears the screen as its scene set it";
  EXPECT_FALSE(quad->activeInHierarchy());
  EXPECT_EQ(ColorSetup::StyleTexture(), nullptr);
  EXPECT_TRUE(first.expired()) << "nothing keeps the old texture alive";
  EXPECT_FLOAT_EQ(c.resolution, 1);

  // The next frame's world pass goes to the screen.
  e.step();
  EXPECT_TRUE(sameColor(clearedColor(nullptr), world->backgroundColor)) << "the world camera cleared the screen";

  h.dontUseColorSetup = false;
  e.step();
  ASSERT_NE(ColorSetup::StyleTexture(), nullptr);
  EXPECT_EQ(world->targetTexture, ColorSetup::StyleTexture());
  EXPECT_TRUE(quad->activeInHierarchy());
  EXPECT_EQ(quadRenderer()->sharedMaterial(), style(ColorSetup::kHangar));
}

TEST_F(ColorSetupTest, AChangedScreenRebuildsTheTextureOnTheNextFrame) {
  MUI_Screen::Simulate({.width = 2340, .height = 1080, .dpi = 420});
  ColorSetup& c = setUp();
  ASSERT_NE(ColorSetup::StyleTexture(), nullptr);
  EXPECT_EQ(ColorSetup::StyleTexture()->width(), 1671);
  EXPECT_EQ(ColorSetup::StyleTexture()->height(), 771);
  EXPECT_EQ(ColorSetup::GetResolutionText(), "1671x771");
  EXPECT_NEAR(c.resolution, 300.0f / 420.0f, 1e-5f);

  // Each step goes to a screen that differs from the one before in a single way.
  struct Step {
    MUI_SimulatedDevice device;
    int textureW, textureH;
  };
  const Step steps[] = {
      {{.width = 1080, .height = 2340, .dpi = 420}, 771, 1671},  // the device turned
      {{.width = 1010, .height = 1079, .dpi = 0}, 1010, 1079},
      // Same weighted sum w x 1000 + h x 10000 as the screen before: still a different screen.
      {{.width = 1000, .height = 1080, .dpi = 0}, 1000, 1080},
      {{.width = 1000, .height = 768, .dpi = 600}, 1000, 768},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << s.device.width << "x" << s.device.height);
    const std::uint64_t before = ColorSetup::StyleTexture()->id();
    MUI_Screen::Simulate(s.device);
    e.step();
    const auto& rt = ColorSetup::StyleTexture();
    ASSERT_NE(rt, nullptr);
    EXPECT_NE(rt->id(), before) << "rebuilt";
    EXPECT_EQ(rt->width(), s.textureW);
    EXPECT_EQ(rt->height(), s.textureH);
    EXPECT_EQ(world->targetTexture, rt);
    EXPECT_NEAR(quad->transform().localScale().x,
                10.0f * static_cast<float>(s.device.width) / static_cast<float>(s.device.height), 1e-4f);
  }
  const auto& last = ColorSetup::StyleTexture();
  e.step();
  EXPECT_EQ(ColorSetup::StyleTexture(), last) << "an unchanged screen keeps its texture";
}

TEST_F(ColorSetupTest, TheSecondCameraDrawsIntoTheSameTexture) {
  eng::Camera* second = e.world().createObject("SecondCamera")->addComponent<eng::Camera>();
  ColorSetup& c = setUp();
  c.cam2 = second;
  ColorSetup::Change();
  ASSERT_NE(ColorSetup::StyleTexture(), nullptr);
  EXPECT_EQ(second->targetTexture, ColorSetup::StyleTexture());
  EXPECT_EQ(world->targetTexture, ColorSetup::StyleTexture());
}

TEST_F(ColorSetupTest, TheGainFollowsTheChaseCameraAgainstTheSun) {
  setUp();
  eng::SceneObject* sun = e.world().createObject("Sun");
  sun->transform().setEulerAngles({30, 40, 0});
  Weather::sun = sun;
  e.step();
  EXPECT_FLOAT_EQ(style(0)->getFloat("_gain"), ColorSetup::kFullGain) << "no chase camera: the gain stays";

  eng::SceneObject* view = e.world().createObject("ChaseCamera");
  view->addComponent<PlaneCamera>();
  ASSERT_EQ(PlaneCamera::t(), &view->transform());
  view->transform().setEulerAngles({-30, 220, 0});  // straight back at the sun
  ASSERT_NEAR(eng::Vec3::dot(view->transform().forward(), sun->transform().forward()), -1, 1e-4f);
  e.step();
  EXPECT_NEAR(style(0)->getFloat("_gain"), 2.4f, 1e-3f);
  view->transform().setEulerAngles({30, 40, 0});
  e.step();
  EXPECT_NEAR(style(0)->getFloat("_gain"), 3.0f, 1e-3f);
}

TEST_F(ColorSetupTest, MissingStyleMaterialsLeaveTheQuadWithoutOne) {
  // Resources without the content: no style can be found.
  eng::Resources bare;
  bare.makeCurrent();
  setUp();
  ColorSetup::Set(ColorSetup::kNight);
  e.resources().makeCurrent();
  ASSERT_EQ(ColorSetup::Materials().size(), static_cast<std::size_t>(ColorSetup::kStyles));
  for (const auto& m : ColorSetup::Materials()) EXPECT_EQ(m, nullptr);
  EXPECT_EQ(quadRenderer()->sharedMaterial(), nullptr);
  EXPECT_EQ(ColorSetup::GetStyle(), ColorSetup::kNight);
  EXPECT_NE(world->targetTexture, nullptr) << "the world still draws into the texture";
}

TEST_F(ColorSetupTest, NoTextWithoutASetUpAndTheTransparencyComponentSetsTheButtonAlpha) {
  EXPECT_EQ(ColorSetup::GetResolutionText(), "");
  ColorSetup::Set(ColorSetup::kNight);
  EXPECT_EQ(ColorSetup::GetStyle(), ColorSetup::kNight) << "recorded for the next set-up";

  EXPECT_FALSE(eng::Shader::hasGlobal("_buttonAlpha"));
  e.world().createObject("Buttons")->addComponent<UI_Transparency>();
  EXPECT_FLOAT_EQ(eng::Shader::getGlobalFloat("_buttonAlpha"), 0.8f);
}

// The mission scene as the game loads it: its world camera draws into the style texture and the
// interface camera draws the style quad before any interface image.
TEST_F(ColorSetupTest, TheMissionsWorldCameraDrawsIntoTheStyleTexture) {
  ColorSetup::Set(ColorSetup::kFirstClimate + 1);
  ASSERT_TRUE(e.loadSceneNow("mission"));
  e.step();
  ColorSetup* c = ColorSetup::instance.get();
  ASSERT_NE(c, nullptr);
  eng::Camera* main = eng::Camera::main();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(c->cam.get(), main);
  const auto& rt = ColorSetup::StyleTexture();
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(main->targetTexture, rt);

  const auto* nb = dynamic_cast<const eng::NullRenderBackend*>(&eng::Graphics::backend());
  ASSERT_NE(nb, nullptr);
  EXPECT_TRUE(sameColor(clearedColor(rt.get()), main->backgroundColor)) << "the world camera cleared the style texture";

  std::string firstInterfaceDraw;
  for (const eng::DrawRecord& r : nb->records())
    if (r.camera == "MUI_Camera") {
      firstInterfaceDraw = r.object;
      EXPECT_EQ(r.material, "COLOR_STYLE_2");
      break;
    }
  EXPECT_EQ(firstInterfaceDraw, "ColorStyleQuad");
}

}  // namespace
