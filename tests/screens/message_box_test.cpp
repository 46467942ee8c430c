// The base's message box: the answer flag, buttons and portraits, boxes shown over boxes, and
// scenes without a box.
#include "screens/message_box.hpp"

#include <gtest/gtest.h>

#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"

namespace {

constexpr const char* kScene = R"({"objects":[
  {"id":1,"name":"Box","components":[{"type":"MessageBox",
     "buttons":[{"ref":2},{"ref":3},{"ref":4}],
     "portraits":[{"ref":10},{"ref":11},{"ref":12},{"ref":13},{"ref":14},{"ref":15},{"ref":16},{"ref":17},
                  {"ref":18},{"ref":19},{"ref":20},{"ref":21},{"ref":22},{"ref":23},{"ref":24}]}]},
  {"id":2,"name":"OK","parent":1},{"id":3,"name":"Yes","parent":1},{"id":4,"name":"No","parent":1},
  {"id":10,"name":"P0","parent":1},{"id":11,"name":"P1","parent":1},{"id":12,"name":"P2","parent":1},
  {"id":13,"name":"P3","parent":1},{"id":14,"name":"P4","parent":1},{"id":15,"name":"P5","parent":1},
  {"id":16,"name":"P6","parent":1},{"id":17,"name":"P7","parent":1},{"id":18,"name":"P8","parent":1},
  {"id":19,"name":"P9","parent":1},{"id":20,"name":"P10","parent":1},{"id":21,"name":"P11","parent":1},
  {"id":22,"name":"P12","parent":1},{"id":23,"name":"P13","parent":1},{"id":24,"name":"P14","parent":1}]})";

class MessageBoxTest : public ::testing::Test {
 protected:
  MessageBoxTest() {
    MessageBox::resetStatics();
    Player::resetStatics();
    Trl::resetStatics();
    e.resources().registerMemory("Scenes/Box.scene.json", kScene);
    e.resources().registerMemory("Scenes/Empty.scene.json", R"({"objects":[{"id":1,"name":"Nothing"}]})");
  }
  ~MessageBoxTest() override {
    MessageBox::resetStatics();
    Player::resetStatics();
    Trl::resetStatics();
  }
  MessageBox& box() { return *MessageBox::instance; }
  bool shown(int i) { return box().portraits[static_cast<std::size_t>(i)]->ownActive(); }
  bool button(int i) { return box().buttons[static_cast<std::size_t>(i)]->ownActive(); }
  int shownPortrait() {
    int found = -1, count = 0;
    for (int i = 0; i < 15; ++i)
      if (shown(i)) found = i, ++count;
    return count == 1 ? found : -count;
  }
  // What a button's own click does: the box object is hidden.
  void close() { box().object().setActive(false); }

  eng::TestEngine e;
};

}  // namespace

TEST_F(MessageBoxTest, HiddenWhenCreated) {
  ASSERT_TRUE(e.loadSceneNow("Box"));
  ASSERT_TRUE(MessageBox::instance);
  EXPECT_FALSE(MessageBox::IsOpen());
}

TEST_F(MessageBoxTest, AnswerIsYesOnlyAfterTheYesButton) {
  ASSERT_TRUE(e.loadSceneNow("Box"));
  MessageBox::yes = true;
  MessageBox::ShowMechanicYesNo("Sell the fuel?");
  EXPECT_TRUE(MessageBox::IsOpen());
  EXPECT_FALSE(MessageBox::yes) << "cleared when a box opens";
  EXPECT_EQ(box().text, "Sell the fuel?\n\n");
  EXPECT_FALSE(button(0));
  EXPECT_TRUE(button(1));
  EXPECT_TRUE(button(2));
  eng::sendMessage(box().object(), "Yes", {}, eng::Receiver::Required);
  close();
  EXPECT_FALSE(MessageBox::IsOpen());
  EXPECT_TRUE(MessageBox::yes);

  MessageBox::ShowYesNo("Delete the save?");
  EXPECT_FALSE(MessageBox::yes) << "a second box reads false until its own Yes";
  close();  // answered No
  EXPECT_FALSE(MessageBox::yes);

  MessageBox::Show("Done.");
  EXPECT_TRUE(button(0));
  EXPECT_FALSE(button(1));
  EXPECT_FALSE(button(2));
  close();
  EXPECT_FALSE(MessageBox::yes);
}

TEST_F(MessageBoxTest, PortraitIsTheKindPlusTheNation) {
  ASSERT_TRUE(e.loadSceneNow("Box"));
  struct Case {
    eNation nation;
    void (*show)(const std::string&);
    int portrait;
  };
  const Case cases[] = {{eNation::ger, MessageBox::Show, 13},
                        {eNation::us, MessageBox::ShowNurse, 0},
                        {eNation::jap, MessageBox::ShowMechanic, 9},
                        {eNation::rus, MessageBox::ShowGoldInApp, 12},
                        {eNation::en, MessageBox::ShowMechanicYesNo, 6}};
  for (const Case& c : cases) {
    Player::nation = c.nation;
    c.show("text");
    EXPECT_EQ(shownPortrait(), c.portrait) << static_cast<int>(c.nation);
  }
  Player::nation = eNation::num;  // officer 10 + 5 lies beyond the list
  MessageBox::Show("text");
  EXPECT_EQ(shownPortrait(), 0) << "no portrait at all";
  EXPECT_TRUE(MessageBox::IsOpen());
}

TEST_F(MessageBoxTest, GoldWarningUsesItsTranslation) {
  ASSERT_TRUE(e.loadSceneNow("Box"));
  Trl::data = std::unordered_map<std::string, std::string>{{"tNoGoldWarning", "Not enough gold."}};
  Trl::initialized = true;
  MessageBox::ShowGoldInApp();
  EXPECT_EQ(box().text, "Not enough gold.\n\n");
}

TEST_F(MessageBoxTest, SceneWithoutABox) {
  ASSERT_TRUE(e.loadSceneNow("Box"));
  e.loadScene("Empty");  // the switch happens at the end of the frame
  e.step();
  EXPECT_FALSE(MessageBox::instance) << "the last scene's box is gone";
  MessageBox::yes = true;
  MessageBox::ShowYesNo("anyone?");
  EXPECT_FALSE(MessageBox::IsOpen());
  EXPECT_TRUE(MessageBox::yes) << "nothing was shown, nothing was cleared";
}
