// The base's message box: the answer flag, buttons and portraits, boxes shown over boxes, and
// scenes without a box; the box of the interface templates: its buttons, its colour style, its
// text wrap and panel, the gamepad's start on Yes, and the help button that opens it.
#include "screens/message_box.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/transform.hpp"
#include "flight/steering_fixture.hpp"
#include "missions/radio.hpp"
#include "screens/base_menu.hpp"
#include "screens/fade.hpp"
#include "tests/ui/ui_test_support.hpp"
#include "ui/controller_input.hpp"
#include "ui/controller_selection_window.hpp"
#include "ui/controls_setup.hpp"
#include "ui/mui_text.hpp"
#include "world/color_setup.hpp"

namespace {

// The buttons are listed as OK, Yes, No, so their indices are 0, 1 and 2. The fifteen portraits
// are three kinds of five nations. The buttons have no click action of their own, so the tests
// send the answer and hide the box themselves.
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

// Runs the box in a bare scene without text mesh or style, so only its logic is tested: the answer
// flag, which buttons and portrait are active, and the text it holds. A test loads "Box" first,
// calls one of the static Show functions and then reads the box through the helpers.
class MessageBoxTest : public ::testing::Test {
 protected:
  MessageBoxTest() {
    MessageBox::resetStatics();
    Player::resetStatics();
    Trl::resetStatics();
    e.resources().registerMemory("Scenes/Box.scene.json", kScene);
    e.resources().registerMemory("Scenes/Empty.scene.json", R"({"objects":[{"id":1,"name":"Nothing"}]})");
  }
  // This body runs before the engine member is destroyed, so the statics are cleared while the
  // scene still exists.
  ~MessageBoxTest() override {
    MessageBox::resetStatics();
    Player::resetStatics();
    Trl::resetStatics();
  }
  // Dereferences the current instance, so it may be used only after the "Box" scene has been
  // loaded.
  MessageBox& box() { return *MessageBox::instance; }
  // Reads the object's own flag, which does not depend on whether the box around it is open.
  bool shown(int i) { return box().portraits[static_cast<std::size_t>(i)]->ownActive(); }
  bool button(int i) { return box().buttons[static_cast<std::size_t>(i)]->ownActive(); }
  // Gives the index when exactly one portrait is active. Otherwise it gives minus the number of
  // active ones, so two at once read as -2 and cannot pass for an index.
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
  // The scene has the box object active, so it is the box that hides itself on creation, after
  // registering as the instance.
  ASSERT_TRUE(e.loadSceneNow("Box"));
  ASSERT_TRUE(MessageBox::instance);
  EXPECT_FALSE(MessageBox::IsOpen());
}

TEST_F(MessageBoxTest, AnswerIsYesOnlyAfterTheYesButton) {
  ASSERT_TRUE(e.loadSceneNow("Box"));
  // Set to true beforehand, as if left over from an earlier question, to show that opening a box
  // clears it.
  MessageBox::yes = true;
  MessageBox::ShowMechanicYesNo("Sell the fuel?");
  EXPECT_TRUE(MessageBox::IsOpen());
  EXPECT_FALSE(MessageBox::yes) << "cleared when a box opens";
  EXPECT_EQ(box().text, "Sell the fuel?\n\n");
  EXPECT_FALSE(button(0));
  EXPECT_TRUE(button(1));
  EXPECT_TRUE(button(2));
  // Required makes it an error if nothing on the box handles the message.
  eng::sendMessage(box().object(), "Yes", {}, eng::Receiver::Required);
  close();
  EXPECT_FALSE(MessageBox::IsOpen());
  // The answer outlives the closing, because callers read it once the box is gone.
  EXPECT_TRUE(MessageBox::yes);

  MessageBox::ShowYesNo("Delete the save?");
  EXPECT_FALSE(MessageBox::yes) << "a second box reads false until its own Yes";
  close();  // answered No
  EXPECT_FALSE(MessageBox::yes);

  // A plain message has only the OK button, and closing it must not count as a yes.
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
  // The index is the start of the kind, nurse 0, mechanic 5 or officer 10, plus the nation's
  // number. A German officer is 10 + 3 = 13 and a Japanese mechanic 5 + 4 = 9. The gold warning is
  // given by the officer, and a yes-no variant uses the same portrait as its plain one.
  const Case cases[] = {{eNation::ger, MessageBox::Show, 13},
                        {eNation::us, MessageBox::ShowNurse, 0},
                        {eNation::jap, MessageBox::ShowMechanic, 9},
                        {eNation::rus, MessageBox::ShowGoldInApp, 12},
                        {eNation::en, MessageBox::ShowMechanicYesNo, 6}};
  for (const Case& c : cases) {
    // The nation has to be set before the call, since the portrait is picked when the box is
    // shown.
    Player::nation = c.nation;
    c.show("text");
    EXPECT_EQ(shownPortrait(), c.portrait) << static_cast<int>(c.nation);
  }
  Player::nation = eNation::num;  // officer 10 + 5 lies beyond the list
  MessageBox::Show("text");
  EXPECT_EQ(shownPortrait(), 0) << "no portrait at all";
  // A missing portrait does not keep the message from being shown.
  EXPECT_TRUE(MessageBox::IsOpen());
}

TEST_F(MessageBoxTest, GoldWarningUsesItsTranslation) {
  ASSERT_TRUE(e.loadSceneNow("Box"));
  // The table is filled and marked as initialized by hand, so the lookup is answered from this
  // single entry.
  Trl::data = std::unordered_map<std::string, std::string>{{"tNoGoldWarning", "Not enough gold."}};
  Trl::initialized = true;
  MessageBox::ShowGoldInApp();
  EXPECT_EQ(box().text, "Not enough gold.\n\n");
}

TEST_F(MessageBoxTest, SceneWithoutABox) {
  ASSERT_TRUE(e.loadSceneNow("Box"));
  e.loadScene("Empty");  // the switch happens at the end of the frame
  e.step();
  // The reference turns empty when its object is destroyed with the old scene, so it never points
  // to a dead box.
  EXPECT_FALSE(MessageBox::instance) << "the last scene's box is gone";
  MessageBox::yes = true;
  MessageBox::ShowYesNo("anyone?");
  EXPECT_FALSE(MessageBox::IsOpen());
  // A caller that reads the flag after a call without a box gets the old value, so it tells
  // nothing about this question.
  EXPECT_TRUE(MessageBox::yes) << "nothing was shown, nothing was cleared";
}

// ---- the box of the interface templates ----------------------------------------------------

namespace {

// Builds the real box from the game's content in front of the interface camera. Here the buttons
// carry their own actions, so one click both answers and closes, and layout, colours and gamepad
// selection can be checked too.
class MessageBoxTemplateTest : public ::testing::Test {
 protected:
  MessageBoxTemplateTest() : e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}) {
    // Resetting comes before the camera is made, so nothing the camera registers is lost. The fade
    // is then reached through its instance, which has to exist by that time.
    reset();
    cam = e.world().instantiate(*e.resources().load<eng::Template>("UI/MUI_Camera"), nullptr, nullptr, nullptr, true);
    Fade::instance->fadeInWhenCreated = false;
  }
  ~MessageBoxTemplateTest() override { reset(); }
  // The template needs no warning to work: a dangling reference, an unanswered click or an
  // unknown field would show here.
  void TearDown() override {
    for (const eng::LogLine& line : e.log().lines()) EXPECT_EQ(line.level, eng::LogLevel::Info) << line.text;
  }
  // Used before and after a test, so no style, radio, selection or box is carried from one test to
  // the next.
  static void reset() {
    uitest::resetToolkitStatics();
    MessageBox::resetStatics();
    Player::resetStatics();
    ColorSetup::resetStatics();
    BaseMenu::resetStatics();
    ControllerInput::resetStatics();
    Radio::resetStatics();
  }
  // The box from its template, in front of the interface camera.
  MessageBox& makeBox() {
    const eng::Vec3 at{0, 0, 4};
    eng::SceneObject* o = e.world().instantiate(*e.resources().load<eng::Template>("UI/MessageBox"), &at, nullptr,
                                                &cam->transform(), true);
    // The box registers itself while it is being made, so the static Show functions reach this
    // one.
    EXPECT_EQ(MessageBox::instance.get(), o->getComponent<MessageBox>());
    return *MessageBox::instance;
  }
  // Null when there is no such child; callers that go on to use the object check it or rely on the
  // template's names.
  static eng::SceneObject* child(const eng::SceneObject& o, const char* name) {
    eng::Transform* t = o.transform().find(name);
    return t ? &t->object() : nullptr;
  }
  eng::SceneObject* button(const char* name) { return child(MessageBox::instance->object(), name); }
  // A click on one of the box's buttons, as the pointer or the gamepad sends it.
  void click(const char* name) {
    // A failed ASSERT in a helper ends only the helper, not the test that called it, so the test's
    // later checks still run.
    eng::SceneObject* b = button(name);
    ASSERT_NE(b, nullptr) << name;
    // Looks at the whole chain of parents, so it fails for a hidden button and also when the box
    // itself is closed.
    ASSERT_TRUE(b->activeInHierarchy()) << name << " is not shown";
    eng::sendMessage(*b, "Click", {}, eng::Receiver::Required);
  }

  eng::TestEngine e;
  eng::SceneObject* cam = nullptr;
};

}  // namespace

TEST_F(MessageBoxTemplateTest, ItsButtonsAnswerAndCloseTheBox) {
  makeBox();
  e.step();
  struct Case {
    bool question;
    const char* pressed;
    bool answer;
  };
  // The same box is used for all four in a row. The final Yes shows that a No and an OK in between
  // leave nothing behind.
  const Case cases[] = {{true, "Yes", true}, {true, "No", false}, {false, "OK", false}, {true, "Yes", true}};
  for (const Case& c : cases) {
    // Starts from the opposite of the expected answer, so a flag that nobody touched would be
    // noticed.
    MessageBox::yes = !c.answer;
    if (c.question)
      MessageBox::ShowYesNo("Buy the fuel?");
    else
      MessageBox::Show("Saved.");
    EXPECT_FALSE(MessageBox::yes) << c.pressed;
    e.step();
    click(c.pressed);
    EXPECT_FALSE(MessageBox::IsOpen()) << c.pressed;
    EXPECT_EQ(MessageBox::yes, c.answer) << c.pressed;
    e.step();
  }
}

TEST_F(MessageBoxTemplateTest, TheStyleIsTheBoxsWhileOpenAndTheBasesAfter) {
  makeBox();
  ColorSetup::Set(3);  // a view of the second climate
  MessageBox::Show("No base here.");
  EXPECT_EQ(ColorSetup::GetStyle(), ColorSetup::kMessageBox);
  click("OK");
  // BaseMenu is what restores the style of the view, so without one the box's own style stays.
  EXPECT_EQ(ColorSetup::GetStyle(), ColorSetup::kMessageBox) << "without a base nobody hands a style back";

  eng::SceneObject* base = e.world().createObject("BaseMenu");
  base->addComponent<BaseMenu>();
  ColorSetup::Set(3);
  MessageBox::ShowYesNo("First box.");
  // The second box opens while the box's style is already set. That style must not be remembered
  // as the one to return to, or the check after the click would find kMessageBox instead of 3.
  MessageBox::ShowMechanic("A box over the box.");
  EXPECT_EQ(ColorSetup::GetStyle(), ColorSetup::kMessageBox);
  click("OK");
  EXPECT_EQ(ColorSetup::GetStyle(), 3) << "the style of the view under both boxes";

  // Hidden by other means than its buttons (a window hiding everything) it closes all the same,
  // and the officer's voice stops with it.
  Radio::Init();
  ASSERT_TRUE(Radio::instance);
  // The list is made here if Init left none, since the checks below need one to fill.
  if (!Radio::radioList) Radio::radioList = std::make_unique<RadioList>();
  MessageBox::Show("Again.");
  // Queued after the box has opened, so an empty list at the end must come from the closing and
  // not from the opening.
  Radio::radioList->AddDifferent("Misc/roger");
  Radio::radioList->AddDifferent("Misc/targetAcquired");
  MessageBox::instance->object().setActive(false);
  EXPECT_EQ(ColorSetup::GetStyle(), 3);
  EXPECT_EQ(Radio::radioList->Count(), 0) << "nothing left to say";
}

TEST_F(MessageBoxTemplateTest, TheTextWrapsAtTheAnchorAndThePanelFollowsItsHeight) {
  MessageBox& box = makeBox();
  e.step();
  const std::string longText =
      "The mechanic has looked at every plane in the hangar and says that two of them need new engines before "
      "they can fly again, and that the third one needs a new tail.";
  for (const float scale : {1.0f, 2.0f}) {
    // Set before Show, because wrap width and panel position are worked out when the text is
    // shown.
    MUI_data::scale = scale;
    MessageBox::Show(longText);
    const eng::TextMesh& tm = *box.tm;
    const MUI_setup_LineBreak& wrap = *tm.object().getComponent<MUI_setup_LineBreak>();
    // A distance in world units, while the wanted width is in unscaled text units: at scale 2 the
    // same distance allows only half as much text.
    const float toAnchor = box.anchorL->transform().position().x - tm.transform().position().x;
    EXPECT_NEAR(wrap.wantedWidth, toAnchor / scale, 1e-4f) << scale;
    // The text ends in two added line breaks. If the first break found is the one at size - 2, the
    // text itself was not wrapped.
    EXPECT_NE(tm.text().find('\n'), tm.text().size() - 2) << "wrapped into several lines";
    EXPECT_EQ(tm.text().substr(tm.text().size() - 2), "\n\n");
    // Extents are half sizes, so the height is twice the y extent.
    const float h = tm.bounds().extents.y * 2.0f;
    EXPECT_NEAR(box.bkg->transform().localPosition().y, h / scale - MessageBox::kBkgOffsetY, 1e-4f) << scale;
    click("OK");
  }
  // On the screen (scale 1): the text stays left of the anchor and the panel's top edge above the
  // text, for one line and for many.
  MUI_data::scale = 1;
  // Twice the text is the tall case; together with the single word it tests both ends of the
  // panel's range.
  const std::string twice = std::string(longText).append(" ").append(longText);
  for (const std::string& t : {std::string("Saved."), twice}) {
    MessageBox::Show(t);
    const eng::Bounds text = box.tm->bounds();
    const eng::Bounds panel = child(*box.bkg, "Panel")->getComponent<eng::Renderer>()->bounds();
    // A small tolerance is allowed for glyphs that reach a little beyond the wrap width.
    EXPECT_LE(text.max().x, box.anchorL->transform().position().x + 0.05f) << t;
    EXPECT_GT(panel.max().y, text.max().y + 0.2f) << t;
    EXPECT_LT(panel.min().y, -5.0f) << "the panel reaches below the screen's bottom edge";
    EXPECT_LT(text.max().y, 5.0f) << "and the text stays on the screen";
    click("OK");
  }
}

TEST_F(MessageBoxTemplateTest, AQuestionGivesTheGamepadToYes) {
  Platform::useProfile(steeringtest::desktop());
  e.world().createObject("ControlsSetup")->addComponent<ControlsSetup>();
  ControllerInput::ForceCreate();
  e.stepFrames(4);
  eng::input::scripted().padAdd(0, 2);
  e.stepFrames(2);
  // The selection below depends on the gamepad being the active input, so the test stops here if
  // the pad was not taken up.
  ASSERT_TRUE(ControllerInput::HaveUIInputFromJoystick());
  MessageBox& box = makeBox();
  e.step();
  const ControllerSelectionWindow& w = *box.object().getComponent<ControllerSelectionWindow>();

  MessageBox::ShowYesNo("Sell it?");
  // Checked without a step in between: the box selects Yes at once, and the frames after it show
  // that the selection holds.
  EXPECT_EQ(w.selected.get(), button("Yes"));
  e.stepFrames(3);
  EXPECT_EQ(w.selected.get(), button("Yes")) << "the window's own first choice does not take it back";
  MessageBox::Show("Sold.");
  // Otherwise the hidden Yes button of the last question would stay selected under a plain
  // message.
  EXPECT_EQ(w.selected.get(), nullptr) << "an OK box clears the selection";
  click("OK");

  // The confirm button of the pad presses Yes.
  MessageBox::ShowYesNo("Sell another?");
  e.step();
  // Press and release each get a frame of their own, so that the change of the button is seen as
  // one full press.
  eng::input::scripted().padButton(0, 0, true);
  e.step();
  eng::input::scripted().padButton(0, 0, false);
  e.step();
  EXPECT_FALSE(MessageBox::IsOpen());
  EXPECT_TRUE(MessageBox::yes);
}

TEST_F(MessageBoxTemplateTest, AHelpButtonOpensTheBoxWithItsTranslatedText) {
  makeBox();
  Trl::data = std::unordered_map<std::string, std::string>{{"tHelpFuel", "Fuel is bought at the depot."}};
  Trl::initialized = true;
  eng::SceneObject* help = e.world().createObject("Help");
  auto* action = help->addComponent<ShowMessageBox>();
  // The action holds a translation key, not the text itself; the box shows what the table has for
  // it.
  action->text = "tHelpFuel";
  struct Case {
    bool mechanic;
    int portrait;
  };
  Player::nation = eNation::ger;
  // For a German player the officer is 10 + 3 = 13 and the mechanic 5 + 3 = 8.
  for (const Case c : {Case{false, 13}, Case{true, 8}}) {
    action->mechanic = c.mechanic;
    eng::sendMessage(*help, "Click", {}, eng::Receiver::Required);
    EXPECT_TRUE(MessageBox::IsOpen());
    EXPECT_EQ(MessageBox::instance->text, "Fuel is bought at the depot.\n\n");
    EXPECT_EQ(MessageBox::PortraitIndex(c.mechanic ? ePortrait::mechanic : ePortrait::officer), c.portrait);
    EXPECT_TRUE(button("OK")->ownActive()) << "a help text asks nothing";
    click("OK");
  }
  // Describing the hangar's plane needs the hangar, which the game does not have yet.
  action->plane = true;
  eng::sendMessage(*help, "Click", {}, eng::Receiver::Required);
  // The OK click in the loop closed the last box, so a closed box here means that this click
  // opened none.
  EXPECT_FALSE(MessageBox::IsOpen());
}
