// The base controller: its window count and button hiding with the windows that report to it,
// the two views, the gamepad's tab stepping, the career's first arrival, the deletion of the
// nation's save, and the live values of the base buttons.
#include "screens/base_menu.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/platform.hpp"
#include "core/player.hpp"
#include "core/premium.hpp"
#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/world.hpp"
#include "flight/steering_fixture.hpp"
#include "missions/mission.hpp"
#include "missions/tutorial.hpp"
#include "screens/base_camera.hpp"
#include "screens/message_box.hpp"
#include "tests/ui/ui_test_support.hpp"
#include "ui/controller_input.hpp"
#include "ui/controller_selection_window.hpp"
#include "ui/controls_setup.hpp"
#include "world/color_setup.hpp"

namespace {

// Shop leaves its settings at their defaults, which the tests expect to hide both button groups
// and lock the camera; Pilots switches off the utility hiding and the lock, so the two windows
// move different counters. Both start hidden, so that activating them is what reports to the base.
// The order in basePos matters: the first target belongs to the overview, the second to the
// hangar.
constexpr const char* kBase = R"({"objects":[
  {"id":1,"name":"Base","components":[{"type":"BaseMenu","hideBoostersButtons":[{"ref":2}],"hideUtilsButtons":[{"ref":3}],
     "basePos":[{"ref":6},{"ref":7}]}]},
  {"id":2,"name":"Boosters"},
  {"id":3,"name":"Utils"},
  {"id":4,"name":"Shop","active":false,"components":[{"type":"BaseWindow"}]},
  {"id":5,"name":"Pilots","active":false,"components":[{"type":"BaseWindow","hideUtilsButtons":false,"lockCamera":false}]},
  {"id":6,"name":"OverviewTarget","position":[100,0,50]},
  {"id":7,"name":"HangarTarget","position":[0,2,0]},
  {"id":8,"name":"Rig","components":[{"type":"BaseCamera","cam":{"ref":9}}]},
  {"id":9,"name":"Cam","parent":8,"position":[0,0,-100],"components":[{"type":"Camera"}]}]})";

// Three tabs in a row, each opening its own window and closing the others; a window that closes
// all of them names the base's windows.
constexpr const char* kTabs = R"({"objects":[
  {"id":1,"name":"Base","components":[{"type":"BaseMenu","allWIndowsHide":{"ref":40,"component":"MUI_click_ShowHideObjects"},
     "controllerWindowMenuButtons":{"ref":10,"component":"ControllerSelectionWindow"},
     "preferredButtonsInTutorialKeys":[31],"preferredButtonsInTutorialValues":[{"ref":13}]}]},
  {"id":9,"name":"MUI_Camera","layer":"MUI","components":[{"type":"Camera","orthographic":true,"orthographicSize":5,
     "nearClip":0.3,"farClip":100,"depth":10,"clearFlags":"Depth","cullingMask":["MUI"]},{"type":"MUI_Input"}]},
  {"id":10,"name":"Tabs","layer":"MUI","position":[0,4,20],"components":[{"type":"ControllerSelectionWindow"}]},
  {"id":11,"name":"Tab1","parent":10,"layer":"MUI","position":[-3,0,0],"components":[
     {"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer"},{"type":"BoxCollider","size":[1,1,0.1]},{"type":"ControllerSelectable"},
     {"type":"MUI_click_ShowHideObjects","objectToShow":[{"ref":21}],"objectToHide":[{"ref":22},{"ref":23}]}]},
  {"id":12,"name":"Tab2","parent":10,"layer":"MUI","position":[0,0,0],"components":[
     {"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer"},{"type":"BoxCollider","size":[1,1,0.1]},{"type":"ControllerSelectable"},
     {"type":"MUI_click_ShowHideObjects","objectToShow":[{"ref":22}],"objectToHide":[{"ref":21},{"ref":23}]}]},
  {"id":13,"name":"Tab3","parent":10,"layer":"MUI","position":[3,0,0],"components":[
     {"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer"},{"type":"BoxCollider","size":[1,1,0.1]},{"type":"ControllerSelectable"},
     {"type":"MUI_click_ShowHideObjects","objectToShow":[{"ref":23}],"objectToHide":[{"ref":21},{"ref":22}]}]},
  {"id":21,"name":"Window1","active":false,"position":[0,0,30]},
  {"id":22,"name":"Window2","active":false,"position":[0,0,30]},
  {"id":23,"name":"Window3","active":false,"position":[0,0,30]},
  {"id":40,"name":"CloseAll","components":[{"type":"MUI_click_ShowHideObjects","objectToHide":[{"ref":21},{"ref":22},{"ref":23}]}]}]})";

// There is no camera rig here, so the deletion has to run without one. The scene it leaves for,
// "menu", is registered separately by the fixture.
constexpr const char* kDelete = R"({"objects":[
  {"id":1,"name":"Base","components":[{"type":"BaseMenu"}]},
  {"id":2,"name":"Box","components":[{"type":"MessageBox","buttons":[{"ref":3},{"ref":4},{"ref":5}]}]},
  {"id":3,"name":"OK","parent":2},{"id":4,"name":"Yes","parent":2},{"id":5,"name":"No","parent":2}]})";

// Two objects share the name Label, so a test reaches a text through its button's label field and
// not by name. Bank has no tutorial requirement and must fill; Late and Challenge are there to be
// hidden.
constexpr const char* kButtons = R"({"objects":[
  {"id":1,"name":"Bank","components":[{"type":"BaseButton","buttonType":"bank","label":{"ref":2,"component":"TextMesh"}}]},
  {"id":2,"name":"Label","parent":1,"components":[{"type":"TextMesh"}]},
  {"id":3,"name":"Late","components":[{"type":"BaseButton","requiredTutorial":100,"label":{"ref":4,"component":"TextMesh"}}]},
  {"id":4,"name":"Label","parent":3,"components":[{"type":"TextMesh"}]},
  {"id":5,"name":"Challenge","components":[{"type":"BaseButton","buttonType":"dailyChallange"}]}]})";

// Runs on an engine without content roots, so translated texts come back as their keys, which the
// percentage test relies on. A test that needs real texts or the pad's action map belongs in the
// content fixture below.
class BaseMenuTest : public ::testing::Test {
 protected:
  // The engine member is built before this body runs, so the statics are cleared with an engine
  // already in place. They outlive a single test, and a value left by an earlier one, such as a
  // nation or a tutorial step, would change what the base does on loading.
  BaseMenuTest() {
    BaseMenu::resetStatics();
    BaseCamera::resetStatics();
    MessageBox::resetStatics();
    Player::resetStatics();
    Tutorial::resetStatics();
    Trl::resetStatics();
    ColorSetup::resetStatics();
    e.resources().registerMemory("Scenes/TestBase.scene.json", kBase);
    e.resources().registerMemory("Scenes/Tabs.scene.json", kTabs);
    e.resources().registerMemory("Scenes/Delete.scene.json", kDelete);
    e.resources().registerMemory("Scenes/Empty.scene.json", R"({"objects":[{"id":1,"name":"Nothing"}]})");
    e.resources().registerMemory("Scenes/menu.scene.json", R"({"objects":[{"id":1,"name":"Menu"}]})");
  }
  // A destructor's body runs before its members are destroyed, so the statics are cleared while
  // the engine and its scene still exist.
  ~BaseMenuTest() override {
    BaseMenu::resetStatics();
    BaseCamera::resetStatics();
    MessageBox::resetStatics();
    Player::resetStatics();
    Tutorial::resetStatics();
    Trl::resetStatics();
    ColorSetup::resetStatics();
  }
  // Searches the top level alone, and the tests count on it to return hidden objects such as Shop
  // before it is opened. Callers use the result without a null check, so the name must exist at
  // the root of the loaded scene.
  eng::SceneObject* root(const std::string& name) {
    for (eng::SceneObject* r : e.world().roots())
      if (r->name() == name) return r;
    return nullptr;
  }
  // Reaches parented objects such as Cam, which root() does not see.
  eng::SceneObject* find(const std::string& name) { return e.world().find(name); }
  eng::TestEngine e;
};

// The gamepad needs the action map of the content, and the buttons its texts.
class BaseMenuContentTest : public ::testing::Test {
 protected:
  BaseMenuContentTest() : e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}) {
    reset();
    e.resources().registerMemory("Scenes/Tabs.scene.json", kTabs);
    e.resources().registerMemory("Scenes/Buttons.scene.json", kButtons);
  }
  ~BaseMenuContentTest() override { reset(); }
  // Called before and after each test, because the tests here write Premium::bank,
  // Player::initialized and the tutorial step, and the pad switches the interface's mode; all of
  // these are static state that would carry over.
  static void reset() {
    uitest::resetToolkitStatics();
    BaseMenu::resetStatics();
    Player::resetStatics();
    Tutorial::resetStatics();
    ControllerInput::resetStatics();
    Premium::resetStatics();
    Trl::resetStatics();
  }
  eng::SceneObject* root(const std::string& name) {
    for (eng::SceneObject* r : e.world().roots())
      if (r->name() == name) return r;
    return nullptr;
  }
  eng::SceneObject* find(const std::string& name) { return e.world().find(name); }
  // A desktop with a pad that has just been used, so the interface is in its gamepad mode.
  void attachPad() {
    // The order counts: the desktop profile and the controls object come first, then the input
    // service gets four frames to bind, and the pad is added after that. Two more frames let the
    // interface notice the pad.
    Platform::useProfile(steeringtest::desktop());
    e.world().createObject("ControlsSetup")->addComponent<ControlsSetup>();
    ControllerInput::ForceCreate();
    e.stepFrames(4);
    eng::input::scripted().padAdd(0, 2);
    e.stepFrames(2);
    // A failed ASSERT leaves this helper but not the test that called it, so the test's later
    // checks would still run, without a pad.
    ASSERT_TRUE(ControllerInput::HaveUIInputFromJoystick());
  }
  eng::TestEngine e;
};

}  // namespace

// With both windows open, two hold the booster buttons hidden, but Shop alone hides the utility
// buttons and locks the camera. Closing Shop first therefore separates the counters: the utilities
// return and the lock drops from 1 to 0, while the boosters stay hidden until Pilots closes too.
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
  EXPECT_EQ(BaseCamera::instance->lockCameraCounter, 1) << "the pilots window leaves the camera free";

  root("Shop")->setActive(false);
  EXPECT_TRUE(BaseMenu::IsOpenedAnyBaseWindow());
  EXPECT_FALSE(root("Boosters")->ownActive());
  EXPECT_TRUE(root("Utils")->ownActive()) << "the pilots window leaves the utility buttons";
  EXPECT_EQ(BaseCamera::instance->lockCameraCounter, 0);
  root("Pilots")->setActive(false);
  EXPECT_FALSE(BaseMenu::IsOpenedAnyBaseWindow());
  EXPECT_TRUE(root("Boosters")->ownActive());
  // The camera logs this text when its lock is released at 0. A silent log shows that Pilots,
  // which never took the lock, did not release it on closing either.
  EXPECT_EQ(e.log().count("Invalid counter"), 0u);
}

TEST_F(BaseMenuTest, CountersNeverGoBelowZero) {
  ASSERT_TRUE(e.loadSceneNow("TestBase"));
  BaseMenu::DecreaseHideBoostersButtons();
  BaseMenu::DecreaseHideUtilsButtons();
  BaseMenu::DecreaseOpenedBaseWindows();
  EXPECT_EQ(e.log().count("wrong counter"), 2u) << "the open-window counter stops at 0 silently";
  // A counter left at -1 would be raised to just 0 by the next window, and that window would then
  // hide nothing.
  EXPECT_EQ(BaseMenu::instance->hideBoostersButtonsCounter, 0);
  EXPECT_EQ(BaseMenu::instance->hideUtilsButtonsCounter, 0);
  EXPECT_EQ(BaseMenu::instance->openedBaseWindowsCounter, 0);
  // After the failed decreases one window still hides the buttons and shows them again.
  root("Shop")->setActive(true);
  EXPECT_FALSE(root("Boosters")->ownActive());
  root("Shop")->setActive(false);
  EXPECT_TRUE(root("Boosters")->ownActive());
}

TEST_F(BaseMenuTest, OutsideTheBaseNothingCounts) {
  ASSERT_TRUE(e.loadSceneNow("TestBase"));
  e.loadScene("Empty");  // the switch happens at the end of the frame
  e.step();
  // The base went away with its scene, so the static calls below run with no base to count for.
  // The decrease would log a wrong counter if it still reached one at 0; it has to return before
  // that.
  EXPECT_FALSE(Player::IsInBase());
  BaseMenu::IncreaseOpenedBaseWindows();
  BaseMenu::DecreaseHideBoostersButtons();
  EXPECT_FALSE(BaseMenu::IsOpenedAnyBaseWindow());
  EXPECT_EQ(e.log().count("wrong counter"), 0u);
}

TEST_F(BaseMenuTest, TheViewsSetStyleClipPlaneAndCameraTarget) {
  // Set before loading, to show that arriving in the base ends a mission still marked as running.
  Mission::on = true;
  ASSERT_TRUE(e.loadSceneNow("TestBase"));
  e.step();
  EXPECT_FALSE(Mission::on);
  BaseMenu& m = *BaseMenu::instance;
  // A reference into the live scene: both views change this same camera, so later reads show the
  // new clip plane without another lookup.
  const eng::Camera& cam = *find("Cam")->getComponent<eng::Camera>();
  // Without a mission generator the home country's climate is the first one.
  EXPECT_EQ(ColorSetup::GetStyle(), 1);
  EXPECT_FLOAT_EQ(cam.nearClip, 5);
  EXPECT_FALSE(BaseMenu::hangarView);
  // This is the position of OverviewTarget, the first entry of basePos. The zoom of 150 requested
  // with it lies inside the overview's range of 70 to 200.
  EXPECT_EQ(BaseCamera::newPos, (eng::Vec3{100, 0, 50}));
  EXPECT_FLOAT_EQ(BaseCamera::newZoom, 150);
  EXPECT_EQ(BaseCamera::zoomMax, 200);
  EXPECT_EQ(BaseCamera::zoomMin, 70);

  m.Hangar();
  EXPECT_EQ(ColorSetup::GetStyle(), ColorSetup::kHangar);
  EXPECT_FLOAT_EQ(cam.nearClip, 0.3f);
  EXPECT_TRUE(BaseMenu::hangarView);
  // Read straight after the call, with no frame between: the switch sets the camera's new target
  // and zoom at once, and the gliding comes later.
  EXPECT_EQ(BaseCamera::newPos, (eng::Vec3{0, 2, 0}));
  EXPECT_FLOAT_EQ(BaseCamera::newZoom, 10);
  EXPECT_EQ(BaseCamera::zoomHMin, 6) << "no hangar plane narrows the closest zoom";

  // A message box over the hangar hands the hangar's style back, not the overview's.
  ColorSetup::Set(ColorSetup::kMessageBox);
  // The box has overwritten the current style, so the restored one must follow from the view that
  // is set. Both views are tried, because a restore that ignored the view would pass one check and
  // fail the other.
  BaseMenu::RestoreColorSet();
  EXPECT_EQ(ColorSetup::GetStyle(), ColorSetup::kHangar);
  m.Overview();
  ColorSetup::Set(ColorSetup::kMessageBox);
  BaseMenu::RestoreColorSet();
  EXPECT_EQ(ColorSetup::GetStyle(), 1);
}

TEST_F(BaseMenuTest, TheBaseRemembersOnlyARealNationOutsideTheCommunityMode) {
  struct Case {
    eNation nation;
    bool community;
    // The marker is needed because 0 is a real stored value, the one for us, and must be told
    // apart from a missing key.
    int stored;  // -1: nothing stored
  };
  for (const Case c : {Case{eNation::ger, false, 3}, Case{eNation::us, false, 0}, Case{eNation::num, false, -1},
                       Case{eNation::jap, true, -1}}) {
    // The preference survives a scene load. Without the deletion, the 0 stored for us would still
    // be there in the num case and look like a new entry.
    e.plainPrefs().deleteKey("LastBaseNation");
    Player::nation = c.nation;
    Player::communityMode = c.community;
    // No frame is stepped before the check, so the nation must be stored during the load itself,
    // and the player's values have to be set beforehand.
    ASSERT_TRUE(e.loadSceneNow("TestBase"));
    EXPECT_EQ(e.plainPrefs().has("LastBaseNation") ? e.plainPrefs().getInt("LastBaseNation") : -1, c.stored)
        << static_cast<int>(c.nation) << " " << c.community;
  }
}

TEST_F(BaseMenuTest, AFirstVisitCountsAsAFinishedMissionOnTheFourthFrame) {
  // Zero and a negative count both become 1, while a career with 7 missions keeps its 7. Each pass
  // loads the scene again to get a new base whose frame count starts afresh.
  for (const int before : {0, -3, 7}) {
    Player::finishedMissions = before;
    ASSERT_TRUE(e.loadSceneNow("TestBase"));
    e.step();  // the base starts
    e.stepFrames(3);
    EXPECT_EQ(Player::finishedMissions, before) << before;
    e.step();
    EXPECT_EQ(Player::finishedMissions, before > 0 ? before : 1) << before;
    // Three more frames show that the visit is counted once and not again on later frames.
    e.stepFrames(3);
    EXPECT_EQ(Player::finishedMissions, before > 0 ? before : 1) << before;
  }
}

TEST_F(BaseMenuContentTest, TheGamepadStepsThroughTheTabsAndWrapsRound) {
  ASSERT_TRUE(e.loadSceneNow("Tabs"));
  attachPad();
  e.step();
  BaseMenu& m = *BaseMenu::instance;
  const ControllerSelectionWindow& tabs = *m.controllerWindowMenuButtons;
  // Joins the names of all open windows, so comparing with a single name also proves the others
  // closed: with the first and third open it would give "Window1Window3".
  const auto openWindow = [&]() -> std::string {
    std::string shown;
    for (const char* w : {"Window1", "Window2", "Window3"})
      if (root(w)->ownActive()) shown += w;
    return shown;
  };

  m.OnMenuButtonSelectionNext();
  EXPECT_EQ(tabs.GetSelectedObject(), find("Tab1")) << "nothing selected: the first tab";
  EXPECT_EQ(openWindow(), "Window1");
  // Two steps from Tab1 pass through Tab2 to Tab3, the last one, which sets up the wrap checked
  // next.
  m.OnMenuButtonSelectionNext();
  m.OnMenuButtonSelectionNext();
  EXPECT_EQ(tabs.GetSelectedObject(), find("Tab3"));
  EXPECT_EQ(openWindow(), "Window3");
  m.OnMenuButtonSelectionNext();
  EXPECT_EQ(tabs.GetSelectedObject(), find("Tab1")) << "past the last tab it wraps to the first";
  EXPECT_EQ(openWindow(), "Window1");
  m.OnMenuButtonSelectionPrev();
  EXPECT_EQ(tabs.GetSelectedObject(), find("Tab3")) << "and before the first to the last";
  EXPECT_EQ(openWindow(), "Window3");
  EXPECT_EQ(m.lastButtonSelectionDirection, -1);

  // With every window closed no tab stays selected.
  root("Window3")->setActive(false);
  // The selection is dropped during a frame and not at the moment the window closes, so the check
  // needs this step.
  e.step();
  EXPECT_EQ(tabs.GetSelectedObject(), nullptr);

  // A tutorial step with a preferred tab starts there.
  Tutorial::SetStep(eTutorial::openHangar);
  // The scene pairs one tutorial key with Tab3. Since nothing is selected now, an ordinary step
  // would choose Tab1 as it did at the start, so landing on Tab3 shows that the preference was
  // used.
  m.OnMenuButtonSelectionNext();
  EXPECT_EQ(tabs.GetSelectedObject(), find("Tab3"));
  EXPECT_EQ(openWindow(), "Window3");
}

TEST_F(BaseMenuTest, DeletingTheSaveNeedsTwoYesAnswers) {
  // A "no" to either question stops the deletion; two "yes" answers delete and leave for the menu.
  for (const int yesAnswers : {0, 1, 2}) {
    ASSERT_TRUE(e.loadSceneNow("Delete"));
    // The log keeps its entries over the three passes, so each pass compares with the count at its
    // own start.
    const std::size_t deletions = e.log().count("Delete savegame");
    BaseMenu::instance->OnDeleteSave();
    BaseMenu::instance->OnDeleteSave();  // a second press while the first runs changes nothing
    // The loop runs once for 0 yes answers and twice for 1 or 2. With 1, the first question gets a
    // yes and the second is closed without one.
    for (int question = 0; question < 2 && question <= yesAnswers; ++question) {
      ASSERT_TRUE(MessageBox::IsOpen()) << yesAnswers << " " << question;
      if (question < yesAnswers) MessageBox::instance->Yes();
      // Closing the box is what ends a question; if Yes was not called before, it counts as a no.
      // The wait that follows gives the deletion time to read the answer and open its next
      // question, which the next pass expects to find.
      MessageBox::instance->object().setActive(false);
      e.step();
      e.stepSeconds(1.2f);
    }
    // Leaves time for a deletion and the change of scene to finish, or for a wrongly continued one
    // to show itself.
    e.stepSeconds(1.5f);
    EXPECT_FALSE(MessageBox::IsOpen()) << yesAnswers;
    EXPECT_EQ(e.log().count("Delete savegame") - deletions, yesAnswers == 2 ? 1u : 0u) << yesAnswers;
    EXPECT_EQ(e.world().sceneName(), yesAnswers == 2 ? "menu" : "Delete") << yesAnswers;
  }
}

TEST_F(BaseMenuTest, PercentagesShowTheirIntegerPart) {
  struct Case {
    float progress;
    const char* shown;
  };
  // NaN needs its own case because converting it to an integer is undefined in C++; it must come
  // out as 0%. Values outside 0 to 1 are clamped, so -2 gives 0% and 7 gives 100%. 0.9999999 lies
  // just below 1 and must be cut to 99%, where rounding would already claim 100%.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case c : {Case{0.999f, "99%"}, Case{0.9999999f, "99%"}, Case{1.0f, "100%"}, Case{0.5f, "50%"},
                       Case{0.0f, "0%"}, Case{-2.0f, "0%"}, Case{7.0f, "100%"}, Case{nan, "0%"}}) {
    for (const auto type : {BaseButton::eButtonType::achievements, BaseButton::eButtonType::dailyChallange}) {
      const std::string text = BaseButton::ValueText(type, c.progress);
      // The text is a title, a line break and the value. If the break were missing, find would
      // return npos, adding 1 would wrap to 0, and the whole text would be compared and fail.
      const std::string value = text.substr(text.find('\n') + 1);
      EXPECT_EQ(value, c.shown) << c.progress;
    }
  }
  // Thirteen characters are the length of the key, which stands in the title's place because this
  // fixture loads no translations.
  EXPECT_EQ(BaseButton::ValueText(BaseButton::eButtonType::achievements, 0.25f).substr(0, 13), "tAchievements");
}

TEST_F(BaseMenuContentTest, ButtonsFillOnceTheCareerIsLoaded) {
  Trl::SetLanguage("EN", false, true);
  Premium::bank = 42;
  ASSERT_TRUE(e.loadSceneNow("Buttons"));
  e.stepFrames(2);
  // A reference to the label in the scene, so the checks below see each new text without fetching
  // it again.
  const eng::TextMesh& bank = *find("Bank")->getComponent<BaseButton>()->label;
  EXPECT_EQ(bank.text(), "") << "no career yet";
  // The career becomes ready while the scene is already running, so the button has to keep waiting
  // for it and fill itself in a later frame.
  Player::initialized = true;
  e.stepFrames(2);
  EXPECT_EQ(bank.text().substr(0, bank.text().find('\n')), Trl::Get("tBank"));
  EXPECT_NE(bank.text().find("42"), std::string::npos) << bank.text();
  EXPECT_FALSE(root("Late")->ownActive()) << "shown only from its tutorial step on";
  EXPECT_FALSE(root("Challenge")->ownActive()) << "no daily challenge today";

  // Shown again, a filled button reads the career again.
  Premium::bank = 7;
  // Hiding and showing happen with no frame between them and the check, so the button must read
  // the bank again as it is activated.
  root("Bank")->setActive(false);
  root("Bank")->setActive(true);
  EXPECT_NE(bank.text().find('7'), std::string::npos) << bank.text();
  EXPECT_EQ(bank.text().find("42"), std::string::npos) << bank.text();
}
