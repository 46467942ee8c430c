// The in-flight notice as a flight scene creates it: a night mission's faint text, and a notice
// that went with its scene.
#include "screens/message.hpp"

#include <gtest/gtest.h>

#include "engine/app/test_engine.hpp"
#include "engine/render/text_mesh.hpp"
#include "missions/mission_generator.hpp"

namespace {

// Loads a small scene holding a notice, its text and its panel, then checks colour, visibility and
// lifetime through the static members of Message. Those statics and the night flag outlive a
// single test's engine, so the fixture resets them both before and after each test. The text
// starts dark grey at alpha 1, so the night change to white at alpha 0.5 shows in both channels
// compared.
constexpr const char* kScene = R"({"objects":[
  {"id":1,"name":"Notice","components":[{"type":"Message","text":{"ref":2,"component":"TextMesh"},"bkg":{"ref":3}}]},
  {"id":2,"name":"Text","parent":1,"components":[{"type":"TextMesh","color":[0.1,0.1,0.1,1]},{"type":"TextRenderer"}]},
  {"id":3,"name":"Panel","parent":1}]})";

class NoticeTest : public ::testing::Test {
 protected:
  NoticeTest() {
    Message::resetStatics();
    MissionGenerator::nightMission = false;
    e.resources().registerMemory("Scenes/Notice.scene.json", kScene);
    e.resources().registerMemory("Scenes/Empty.scene.json", R"({"objects":[{"id":1,"name":"Nothing"}]})");
  }
  ~NoticeTest() override {
    Message::resetStatics();
    MissionGenerator::nightMission = false;
  }
  eng::TestEngine e;
};

}  // namespace

TEST_F(NoticeTest, ANightMissionsNoticeIsFaintWhiteAndADaysKeepsItsColour) {
  for (const bool night : {false, true}) {
    MissionGenerator::nightMission = night;
    ASSERT_TRUE(e.loadSceneNow("Notice"));
    ASSERT_TRUE(Message::inst);
    EXPECT_FALSE(Message::IsVisible()) << "hidden when created";
    const eng::Color c = Message::inst->text->color();
    const eng::Color expected = night ? eng::Color{1, 1, 1, 0.5f} : eng::Color{0.1f, 0.1f, 0.1f, 1};
    EXPECT_FLOAT_EQ(c.r, expected.r) << night;
    EXPECT_FLOAT_EQ(c.a, expected.a) << night;
  }
}

TEST_F(NoticeTest, ANoticeGoesWithItsScene) {
  ASSERT_TRUE(e.loadSceneNow("Notice"));
  Message::Show("Too high", 3);
  EXPECT_TRUE(Message::IsVisible());
  // The scene change is requested here and given one step to happen before the notice is checked.
  e.loadScene("Empty");
  e.step();
  EXPECT_FALSE(Message::IsVisible());
  // Show and Hide are called with no notice in the scene: neither may bring one back or need one.
  Message::Show("nobody shows this");
  Message::Hide();
  EXPECT_FALSE(Message::IsVisible());
}
