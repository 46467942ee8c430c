// The base controller's window count and button hiding, with the windows that report to it.
#include "screens/base_menu.hpp"

#include <gtest/gtest.h>

#include "core/player.hpp"
#include "engine/app/test_engine.hpp"

namespace {

constexpr const char* kBase = R"({"objects":[
  {"id":1,"name":"Base","components":[{"type":"BaseMenu","hideBoostersButtons":[{"ref":2}],"hideUtilsButtons":[{"ref":3}]}]},
  {"id":2,"name":"Boosters"},
  {"id":3,"name":"Utils"},
  {"id":4,"name":"Shop","active":false,"components":[{"type":"BaseWindow"}]},
  {"id":5,"name":"Pilots","active":false,"components":[{"type":"BaseWindow","hideUtilsButtons":false}]}]})";

class BaseMenuTest : public ::testing::Test {
 protected:
  BaseMenuTest() {
    BaseMenu::resetStatics();
    e.resources().registerMemory("Scenes/TestBase.scene.json", kBase);
    e.resources().registerMemory("Scenes/Empty.scene.json", R"({"objects":[{"id":1,"name":"Nothing"}]})");
  }
  ~BaseMenuTest() override { BaseMenu::resetStatics(); }
  eng::SceneObject* root(const std::string& name) {
    for (eng::SceneObject* r : e.world().roots())
      if (r->name() == name) return r;
    return nullptr;
  }
  eng::TestEngine e;
};

}  // namespace

TEST_F(BaseMenuTest, ButtonsComeBackOnlyWhenTheLastWindowCloses) {
  ASSERT_TRUE(e.loadSceneNow("TestBase"));
  EXPECT_TRUE(Player::IsInBase());
  EXPECT_FALSE(BaseMenu::IsOpenedAnyBaseWindow());
  root("Shop")->setActive(true);
  root("Pilots")->setActive(true);
  EXPECT_TRUE(BaseMenu::IsOpenedAnyBaseWindow());
  EXPECT_FALSE(root("Boosters")->ownActive());
  EXPECT_FALSE(root("Utils")->ownActive());
  EXPECT_EQ(BaseMenu::instance->openedBaseWindowsCounter, 2);

  root("Shop")->setActive(false);
  EXPECT_TRUE(BaseMenu::IsOpenedAnyBaseWindow());
  EXPECT_FALSE(root("Boosters")->ownActive());
  EXPECT_TRUE(root("Utils")->ownActive()) << "the pilots window leaves the utility buttons";
  root("Pilots")->setActive(false);
  EXPECT_FALSE(BaseMenu::IsOpenedAnyBaseWindow());
  EXPECT_TRUE(root("Boosters")->ownActive());
}

TEST_F(BaseMenuTest, CountersNeverGoBelowZero) {
  ASSERT_TRUE(e.loadSceneNow("TestBase"));
  BaseMenu::DecreaseHideBoostersButtons();
  BaseMenu::DecreaseHideUtilsButtons();
  BaseMenu::DecreaseOpenedBaseWindows();
  EXPECT_EQ(e.log().count("wrong counter"), 2u) << "the open-window counter stops at 0 silently";
  EXPECT_EQ(BaseMenu::instance->hideBoostersButtonsCounter, 0);
  EXPECT_EQ(BaseMenu::instance->openedBaseWindowsCounter, 0);
  BaseMenu::IncreaseOpenedBaseWindows();
  EXPECT_TRUE(BaseMenu::IsOpenedAnyBaseWindow());
}

TEST_F(BaseMenuTest, OutsideTheBaseNothingCounts) {
  ASSERT_TRUE(e.loadSceneNow("TestBase"));
  e.loadScene("Empty");  // the switch happens at the end of the frame
  e.step();
  EXPECT_FALSE(Player::IsInBase());
  BaseMenu::IncreaseOpenedBaseWindows();
  BaseMenu::DecreaseHideBoostersButtons();
  EXPECT_FALSE(BaseMenu::IsOpenedAnyBaseWindow());
  EXPECT_EQ(e.log().count("wrong counter"), 0u);
}
