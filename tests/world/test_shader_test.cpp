// The start-up shader probe: the picture its camera draws decides the shader level of normal
// graphics quality.
#include <gtest/gtest.h>

#include "../core/core_fixture.hpp"
#include "engine/scene/world.hpp"

using coretest::CoreTest;

namespace {

// Checks a start-up probe by loading a one-object scene from memory, stepping the engine once and
// reading the shader level left in the global GraphicQuality::maxShadersLOD. The tests vary only
// the camera's background colour, or leave the camera out.
class TestShaderProbe : public CoreTest {
 protected:
  void runProbe(const char* background) {
    // With a culling mask of 0 the camera draws no objects, so the background colour alone decides
    // the pixel the probe reads.
    e->resources().registerMemory("Scenes/Probe.scene.json",
                                  std::string(R"({"objects":[{"id":1,"name":"Probe","components":[)") +
                                      R"({"type":"Camera","enabled":false,"cullingMask":0,"backgroundColor":)" +
                                      background + R"(},{"type":"TestShader"}]}]})");
    // A failed ASSERT here leaves only this helper; the calling test runs on to its own checks.
    ASSERT_TRUE(e->loadSceneNow("Probe"));
    e->step();
  }
};

TEST_F(TestShaderProbe, ADrawnPictureKeepsTheFullShaderLevel) {
  // 123 is neither outcome, so reading 300 afterwards proves the probe wrote the level.
  GraphicQuality::maxShadersLOD = 123;
  runProbe("[0.2, 0, 0, 1]");
  EXPECT_EQ(GraphicQuality::maxShadersLOD, 300) << "0.2 is above 0.1";
  EXPECT_EQ(e->log().count("TestShader color=RGBA(0.200, 0.000, 0.000, 1.000) Max Shaders LOD set to :300"), 1u);
  EXPECT_EQ(e->world().find("Probe"), nullptr) << "the probe removes itself";
}

TEST_F(TestShaderProbe, ABlackPictureLimitsTheShaderLevel) {
  runProbe("[0.02, 0.02, 0.02, 1]");
  EXPECT_EQ(GraphicQuality::maxShadersLOD, 200) << "about 0.06 is not above 0.1";
}

TEST_F(TestShaderProbe, TheLevelFollowsTheSumOfThePixelsChannels) {
  struct Case {
    const char* background;
    int level;
  };
  // Just under and well over the 0.1 threshold, and the channels counted alike.
  for (const Case c : {Case{"[0.05, 0.03, 0.01, 1]", 200}, Case{"[0.05, 0.05, 0.05, 1]", 300},
                       Case{"[0, 0, 0.2, 1]", 300}, Case{"[0, 0.09, 0, 1]", 200}}) {
    SCOPED_TRACE(c.background);
    // Clears the previous case's result, which could otherwise pass for this one's. The first case
    // sums to 0.09 and gives 200, the second to 0.15 and gives 300.
    GraphicQuality::maxShadersLOD = 1;
    runProbe(c.background);
    EXPECT_EQ(GraphicQuality::maxShadersLOD, c.level);
  }
}

TEST_F(TestShaderProbe, WithoutACameraTheLevelStaysAndTheFaultIsLogged) {
  e->resources().registerMemory("Scenes/NoCamera.scene.json",
                                R"({"objects":[{"id":1,"name":"Probe","components":[{"type":"TestShader"}]}]})");
  ASSERT_TRUE(e->loadSceneNow("NoCamera"));
  e->step();
  // Nothing here sets the level first, so the test relies on it being 300 at the start.
  EXPECT_EQ(GraphicQuality::maxShadersLOD, 300);
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 1u);
}

}  // namespace
