// The ground shadow texture: the pixel mapping, tree trails along the weather's shadow step,
// house points, the stamp limits, clearing, uploading and its publication to the shaders.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/app/test_engine.hpp"
#include "engine/render/material.hpp"
#include "engine/render/texture.hpp"
#include "world/lightmap.hpp"
#include "world/weather.hpp"

namespace {

// Drives the static Lightmap through its public calls and reads the resulting pixels straight back
// from its texture. The texture, the weather's shadow step and the published shader global outlive
// a test, so the fixture resets the Lightmap and Weather statics on both sides of each one. The
// expected positions fit pixel = 512 + metres * 1024 / 6000, rounded down, for x and z alike.
// Reading a pixel needs a texture, so the tests stamp or clear before they look.
class LightmapTest : public ::testing::Test {
 protected:
  LightmapTest() {
    Lightmap::resetStatics();
    Weather::resetStatics();
  }
  // The body runs before the member engine is destroyed, so the static texture is let go while the
  // engine still exists.
  ~LightmapTest() override {
    Lightmap::resetStatics();
    Weather::resetStatics();
  }
  // Reads the red channel only, so a tinted pixel such as a house's needs getPixel itself. The
  // texture must exist.
  static float at(int x, int y) { return Lightmap::rt->getPixel(x, y).r; }
  // The number of pixels that are not white.
  static int shaded() {
    int n = 0;
    for (const eng::Color32 c : Lightmap::rt->pixels32())
      if (c.r != 255 || c.g != 255 || c.b != 255) ++n;
    return n;
  }
  eng::TestEngine e;
};

// One step of an 8-bit channel: 0.3 is 76.5 steps and cannot be stored exactly, so comparisons
// allow one step.
constexpr float kByte = 1.0f / 255.0f;

TEST_F(LightmapTest, ATreeAtTheOriginStampsATrailTowardsPlusX) {
  Lightmap::AddShadow({0, 35, 0});
  ASSERT_NE(Lightmap::rt, nullptr) << "made on first use";
  EXPECT_EQ(Lightmap::rt->width(), 1024);
  EXPECT_EQ(Lightmap::rt->format(), eng::TextureFormat::RGB24);
  const struct {
    int x, y;
    float v;
  } px[] = {{512, 512, 0.4f}, {513, 512, 0.3f}, {514, 512, 0.5f}, {515, 512, 0.7f},
            {511, 512, 1},    {516, 512, 1},    {512, 511, 1},    {512, 513, 1}};
  for (const auto& p : px) EXPECT_NEAR(at(p.x, p.y), p.v, kByte) << p.x << ", " << p.y;
  EXPECT_EQ(shaded(), 4);
}

TEST_F(LightmapTest, TheTrailFollowsTheWeathersShadowStep) {
  const struct {
    eng::Vec2 step;
    int dx, dy;
  } cases[] = {{{1, 0}, 1, 0}, {{0, -1}, 0, -1}, {{-1, 0}, -1, 0}};
  for (const auto& c : cases) {
    Weather::lightmapSunDir = c.step;
    Lightmap::Clear();
    // x = 1000 m, z = -600 m: pixel (682, 409).
    Lightmap::AddShadow({1000, 0, -600});
    const float trail[4] = {0.4f, 0.3f, 0.5f, 0.7f};
    // For the step (0, -1) the four pixels run from (682, 409) to (682, 406).
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(at(682 + k * c.dx, 409 + k * c.dy), trail[k], kByte) << c.dx << ", " << c.dy << " step " << k;
    EXPECT_EQ(shaded(), 4);
  }
}

TEST_F(LightmapTest, ALaterStampOverwritesAnEarlierOne) {
  // Two trees one pixel apart: the second trail's head (0.4) lands on the first's darkest pixel
  // (0.3) and its own pixels replace the rest; nothing is blended.
  Lightmap::AddShadow({0, 0, 0});
  Lightmap::AddShadow({6, 0, 0});  // pixel 513
  EXPECT_NEAR(at(512, 512), 0.4f, kByte);
  EXPECT_NEAR(at(513, 512), 0.4f, kByte);
  EXPECT_NEAR(at(514, 512), 0.3f, kByte);
  EXPECT_NEAR(at(516, 512), 0.7f, kByte);
}

TEST_F(LightmapTest, StampsStopAt2950Metres) {
  const struct {
    eng::Vec3 v;
    bool stamped;
  } cases[] = {
      {{2950, 0, 0}, true},      {{2950.5f, 0, 0}, false}, {{-2950, 0, -2950}, true},
      {{0, 0, -2950.5f}, false}, {{1e30f, 0, 0}, false},   {{std::numeric_limits<float>::quiet_NaN(), 0, 0}, false},
  };
  // 1e30 and NaN have no valid pixel index, so the limit has to turn them away before a conversion
  // to int. NaN also fails ordered comparisons, so a plain "greater than the limit" test would let
  // it in.
  for (const auto& c : cases) {
    Lightmap::Clear();
    Lightmap::AddShadow(c.v);
    EXPECT_EQ(shaded() == 4, c.stamped) << c.v.x << ", " << c.v.z;
    // Needed beside the check above: a refused tree that left two pixels would pass as "not 4" but
    // fails here.
    EXPECT_EQ(shaded() == 0, !c.stamped) << c.v.x << ", " << c.v.z;
  }
  // The last trail pixel of a tree at +2950 stays inside the texture: 1015 + 3.
  Lightmap::Clear();
  Lightmap::AddShadow({2950, 0, 2950});
  EXPECT_NEAR(at(1018, 1015), 0.7f, kByte);
}

TEST_F(LightmapTest, AHouseSetsOnePixelInTheHouseShadowColour) {
  Lightmap::AddShadowHouse({-1500, 0, 1500});  // pixel (256, 768)
  const eng::Color c = Lightmap::rt->getPixel(256, 768);
  EXPECT_NEAR(c.r, 0.3f, kByte);
  EXPECT_NEAR(c.g, 0.35f, kByte);
  EXPECT_NEAR(c.b, 0.4f, kByte);
  EXPECT_EQ(shaded(), 1);
  Lightmap::AddShadowHouse({2951, 0, 0});
  EXPECT_EQ(shaded(), 1) << "beyond the limit";
}

TEST_F(LightmapTest, ClearingLeavesWhiteAndApplyingUploadsOnlyAnExistingTexture) {
  Lightmap::Apply();
  EXPECT_EQ(Lightmap::rt, nullptr) << "applying without a texture makes none";
  Lightmap::Clear();
  ASSERT_NE(Lightmap::rt, nullptr);
  EXPECT_EQ(shaded(), 0);
  Lightmap::AddShadow({0, 0, 0});
  Lightmap::Clear();
  Lightmap::Clear();
  EXPECT_EQ(shaded(), 0) << "cleared twice: all white";
  // Read after the clears, so that a rise can only come from Apply.
  const auto before = Lightmap::rt->version();
  Lightmap::Apply();
  EXPECT_GT(Lightmap::rt->version(), before) << "marked for upload";
  EXPECT_EQ(shaded(), 0) << "applied before any stamp: no shadows";
}

TEST_F(LightmapTest, TheTextureIsPublishedAsShadowsByWhicheverOperationMakesIt) {
  // The unary plus turns each lambda into a plain function pointer, which gives the list one
  // element type.
  const auto make = {+[] { Lightmap::Clear(); },
                     +[] {
                       Lightmap::AddShadow({0, 0, 0});
                     },
                     +[] {
                       Lightmap::AddShadowHouse({0, 0, 0});
                     },
                     +[] { Lightmap::Init(); }};
  for (auto* op : make) {
    // Without both resets, the texture or global left by the previous operation would satisfy the
    // checks.
    Lightmap::resetStatics();
    eng::Shader::clearGlobals();
    op();
    ASSERT_NE(Lightmap::rt, nullptr);
    EXPECT_EQ(eng::Shader::getGlobalTexture("_Shadows"), Lightmap::rt);
  }
  // A stamp beyond the limit makes nothing and publishes nothing.
  Lightmap::resetStatics();
  eng::Shader::clearGlobals();
  Lightmap::AddShadow({4000, 0, 0});
  EXPECT_EQ(Lightmap::rt, nullptr);
  EXPECT_FALSE(eng::Shader::hasGlobal("_Shadows"));
}

}  // namespace
