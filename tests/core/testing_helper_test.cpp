// The testers' helper: who counts as a tester and for how long, one helper per run, the colour
// style pass it can switch off, and the developer tools: destroying enemies, hiding the
// interface, screenshot names, the resolution sweep and the script's "dev" lines.
#include "core/testing_helper.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/achievements.hpp"
#include "core/dev_console.hpp"
#include "core/premium.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/screen.hpp"
#include "engine/scene/world.hpp"
#include "flight/hull.hpp"
#include "flight/hull_manager.hpp"
#include "tests/core/core_fixture.hpp"
#include "tests/online/session_test_support.hpp"
#include "ui/mui_scaling.hpp"
#include "world/color_setup.hpp"

namespace {

using coretest::CoreTest;

// The suite carries the helper's name; the helper itself is `Helper` here.
using Helper = ::TestingHelper;

// Gives each test a run without a helper and with the static state of the classes involved put
// back, both before and after, because that state outlives the engine of a single test. Tests make
// a helper through helper(), with a tester list of their own, and then call its tools directly,
// through the static functions or as "dev" commands. Premium, Achievements and Platform are not
// part of this reset; the tests that change them reset them themselves.
class TestingHelper : public CoreTest {
 protected:
  TestingHelper() { reset(); }
  ~TestingHelper() override { reset(); }
  static void reset() {
    Helper::resetStatics();
    ColorSetup::resetStatics();
    HullManager::resetStatics();
    Hull::resetStatics();
    DevConsole::resetStatics();
    // -1 means that no test resolution is chosen: the first NextResolution then goes to entry 0,
    // and screenshot names use the real screen size.
    MUI_setup_Scaler::currTestResolutionsIndex = -1;
  }
  Helper& helper(std::vector<int> ids) {
    auto* h = eng::SceneObject::create("TestingHelper")->addComponent<Helper>();
    // Assigned after addComponent, because a new helper starts with the build's own tester list,
    // which would otherwise decide the result.
    h->testerAccountIds = std::move(ids);
    return *h;
  }
};

TEST_F(TestingHelper, ATesterStaysATesterAfterLoggingOut) {
  helper({0, -77, 12});
  sessiontest::logIn();  // account 77
  EXPECT_FALSE(Helper::IsTesterAccountLoggedIn()) << "-77 is no account id";
  // Only the account id changes; the login made above stays valid. Both are needed for a match
  // with the list.
  CloudSave_UserSession::logged_account_id = 12;
  EXPECT_TRUE(Helper::IsTesterAccountLoggedIn());
  // This ends the login. No frame has been stepped since the check before it, so that check itself
  // must have remembered the positive answer.
  CloudSave_UserSession::resetStatics();
  EXPECT_TRUE(Helper::IsTesterAccountLoggedIn()) << "kept for the rest of the run";
}

TEST_F(TestingHelper, NoHelperOrNoLoginMeansNoTester) {
  sessiontest::logIn();
  CloudSave_UserSession::logged_account_id = 12;
  EXPECT_FALSE(Helper::IsTesterAccountLoggedIn()) << "without a helper there is no tester list";
  helper({12});
  // The login is cleared first and the id set afterwards, which leaves a listed id without a
  // login.
  CloudSave_UserSession::resetStatics();
  CloudSave_UserSession::logged_account_id = 12;  // an id left from a reply, but no login
  EXPECT_FALSE(Helper::IsTesterAccountLoggedIn());
}

TEST_F(TestingHelper, ADevelopmentRunIsATesterWithoutHelper) {
  const struct {
    bool editor, developmentRun, tester;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
  for (const auto& c : cases) {
    // A positive answer is remembered for the run, so without this reset the second case could
    // hide a failure in the third. It has to come before developmentRun is set.
    reset();
    Platform::resetStatics();
    PlatformProfile p = Platform::profile();
    p.editor = c.editor;
    Platform::useProfile(p);
    Helper::developmentRun = c.developmentRun;
    EXPECT_EQ(Helper::IsTesterAccountLoggedIn(), c.tester) << c.editor << c.developmentRun;
  }
  Platform::resetStatics();
}

TEST_F(TestingHelper, TheBuildsTesterListStartsEveryHelper) {
  EXPECT_EQ(helper({}).testerAccountIds, std::vector<int>{}) << "set by the test";
  // Made without helper(), which would replace the list under test.
  auto* fresh = eng::SceneObject::create("Other")->addComponent<Helper>();
  EXPECT_EQ(fresh->testerAccountIds, Helper::BuildTesterAccountIds());
  for (int id : Helper::BuildTesterAccountIds()) EXPECT_GT(id, 0);
}

// A target of the registry: party, objective, alive or not.
Hull& target(eParty party, bool objective, bool alive = true) {
  auto* h = eng::SceneObject::create("Target")->addComponent<Hull>();
  h->party = party;
  h->isObjective = objective;
  // A dead target gets 0 for both values, a live one 500, so any hit on a target that should be
  // spared shows as a change from 500.
  h->maxHP = h->HP = alive ? 500 : 0;
  return *h;
}

TEST_F(TestingHelper, KillingOneObjectiveTakesTheLiveEnemyInTheHighestSlot) {
  Premium::resetStatics();
  Achievements::resetStatics();
  // Slots follow the order of creation, 0 to 5. The wanted target is in slot 2, and the three
  // above it must each be passed over for a different reason: slot 3 is no objective, slot 4 is
  // dead and slot 5 is neutral.
  const eng::Ref<Hull> low(&target(eParty::enemy, true));
  const eng::Ref<Hull> friendObjective(&target(eParty::friend_, true));
  const eng::Ref<Hull> high(&target(eParty::enemy, true));
  const eng::Ref<Hull> nonObjective(&target(eParty::enemy, false));
  const eng::Ref<Hull> dead(&target(eParty::enemy, true, false));
  const eng::Ref<Hull> neutral(&target(eParty::none, true));
  ASSERT_EQ(HullManager::num, 6);
  Helper::KillEnemies(true, false, false);
  EXPECT_FALSE(high->IsAlive()) << "the live enemy objective of the highest slot";
  EXPECT_TRUE(low->IsAlive()) << "only one";
  EXPECT_TRUE(nonObjective->IsAlive());
  EXPECT_EQ(friendObjective->HP, 500);
  EXPECT_EQ(neutral->HP, 500);
  EXPECT_EQ(dead->HP, 0) << "a dead target takes no further hit";
  // With all three flags set, the enemies still alive are destroyed, objective or not, while the
  // friendly and the neutral target keep their 500.
  Helper::KillEnemies(true, true, true);
  EXPECT_FALSE(low->IsAlive());
  EXPECT_FALSE(nonObjective->IsAlive());
  EXPECT_EQ(friendObjective->HP, 500) << "friendly targets are never hit";
  EXPECT_EQ(neutral->HP, 500);
  Premium::resetStatics();
  Achievements::resetStatics();
}

TEST_F(TestingHelper, HidingTheInterfaceTwiceHidesOnceAndShowsExactlyWhatItHid) {
  eng::SceneObject* camera = eng::SceneObject::create("MUI_Camera");
  const auto child = [camera](const char* name, bool active) {
    eng::SceneObject* o = eng::SceneObject::create(name);
    o->transform().setParent(&camera->transform(), false);
    o->setActive(active);
    return o;
  };
  eng::SceneObject* menu = child("Menu", true);
  eng::SceneObject* closed = child("ClosedWindow", false);
  eng::SceneObject* quad = child("StyleQuad", true);
  eng::SceneObject* grandchild = eng::SceneObject::create("Label");
  grandchild->transform().setParent(&menu->transform(), false);
  // Switched off by hand under an active menu. If showing the interface worked through the whole
  // tree, this label would come on by mistake.
  grandchild->setActive(false);
  auto* style = eng::SceneObject::create("Style")->addComponent<ColorSetup>();
  style->quad = eng::Ref<eng::SceneObject>(quad);
  // Set by hand to make this style object the current one, and cleared again at the end of the
  // test.
  ColorSetup::instance = eng::Ref<ColorSetup>(style);

  Helper& h = helper({});
  h.HideUI(true);
  EXPECT_FALSE(menu->ownActive());
  EXPECT_TRUE(quad->ownActive()) << "the colour style quad stays";
  // Of the three direct children only the menu is recorded: the closed window was inactive already
  // and the quad is exempt.
  ASSERT_EQ(h.hiddenUI.size(), 1u);
  // A second pass must not build the list anew. The menu is inactive by now, so it would be left
  // out and never shown again.
  h.HideUI(true);
  EXPECT_EQ(h.hiddenUI.size(), 1u) << "hidden already: nothing happens";
  h.HideUI(false);
  EXPECT_TRUE(menu->ownActive());
  EXPECT_FALSE(closed->ownActive()) << "it was inactive before hiding";
  EXPECT_FALSE(grandchild->ownActive()) << "only direct children are switched";
  EXPECT_TRUE(h.hiddenUI.empty());
  EXPECT_FALSE(h.uiHidden);
  h.HideUI(false);
  EXPECT_TRUE(menu->ownActive());
  ColorSetup::instance = nullptr;
}

TEST_F(TestingHelper, ScreenshotsAreNamedByNumberAndResolution) {
  eng::Screen::setResolution(1280, 720, false);
  Helper& h = helper({});
  EXPECT_EQ(h.ScreenshotFileName(""), "Screenshot_0000_1280x720.png");
  h.PrepareScreenShotNum(false, "");
  // The number is padded to four digits, so 1 becomes 0001, while 12345 below is written in full.
  EXPECT_EQ(h.ScreenshotFileName("_UI"), "Screenshot_0001_1280x720_UI.png");
  // With a test resolution chosen, its name from the list replaces the measured size, although the
  // screen itself is still 1280x720.
  MUI_setup_Scaler::currTestResolutionsIndex = 5;
  h.screenNum = 12345;
  EXPECT_EQ(h.ScreenshotFileName("_NoUI"), "Screenshot_12345_Screen_iPad_4_3_2732_x_2048_NoUI.png");
  EXPECT_EQ(Helper::ScreenshotFolder().filename(), "Screenshots");
}

TEST_F(TestingHelper, NextResolutionStepsThroughTheTestListAndWraps) {
  Helper& h = helper({});
  const auto& list = MUI_setup_Scaler::testResolutions;
  // The sweep test counts on nine entries as well, in its lowest number of frames.
  ASSERT_EQ(list.size(), 9u);
  // Two steps more than the list is long: steps 0 to 8 give entries 0 to 8, and steps 9 and 10
  // give 0 and 1 again.
  for (std::size_t step = 0; step < list.size() + 2; ++step) {
    h.NextResolution();
    const std::size_t i = step % list.size();
    EXPECT_EQ(MUI_setup_Scaler::currTestResolutionsIndex, static_cast<int>(i));
    EXPECT_EQ(eng::Screen::width(), list[i].width) << step;
    EXPECT_EQ(eng::Screen::height(), list[i].height) << step;
  }
}

TEST_F(TestingHelper, TheSweepVisitsEveryResolutionPausedAndPutsTheStatesBack) {
  eng::SceneObject* camera = eng::SceneObject::create("MUI_Camera");
  eng::SceneObject* menu = eng::SceneObject::create("Menu");
  menu->transform().setParent(&camera->transform(), false);
  Helper& h = helper({});
  // Hidden before the sweep, so there is a state to put back that differs from the one the sweep
  // begins with.
  h.HideUI(true);
  PauseManager::SetTimeScale(1);
  const std::int64_t startFrame = eng::Time::frameCount();
  ASSERT_TRUE(h.TakeScreenshotAllRes());
  EXPECT_FALSE(h.TakeScreenshotAllRes()) << "one sweep at a time";
  EXPECT_EQ(eng::Time::timeScale(), 0.0f) << "paused while it runs";
  EXPECT_TRUE(menu->ownActive()) << "the first pictures show the interface";
  ASSERT_TRUE(e->stepUntil([&h] { return !h.SweepRunning(); }, 400));
  // Nine resolutions times four frames makes 36. At two frames for a picture, that is room for two
  // pictures per resolution.
  EXPECT_GE(eng::Time::frameCount() - startFrame, 9 * 4) << "each picture waits for two frames to be drawn";
  for (const TestResolutionConfig& r : MUI_setup_Scaler::testResolutions)
    EXPECT_EQ(e->log().count(fmt::format("Resolution changed to {}x{} {}", r.width, r.height, r.screenshotName)), 1u)
        << r.screenshotName;
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_TRUE(h.uiHidden) << "hidden before, hidden after";
  EXPECT_FALSE(menu->ownActive());
  EXPECT_FALSE(h.crosshairHidden);
  EXPECT_FALSE(h.objectsIconsHidden);
  // Unlike the time scale and the hidden interface, the chosen resolution is not put back: it was
  // -1 before the sweep.
  EXPECT_EQ(MUI_setup_Scaler::currTestResolutionsIndex, 0) << "the last step wraps to the first";
}

TEST_F(TestingHelper, DevLinesAreReadOnlyInADevelopmentRun) {
  const std::string script =
      "# a comment\n"
      "10 key_down F5\n"
      "200 dev screenshots_all_res\n"
      "5 dev hide_ui 1 # hidden first\n"
      "12 dev screenshot _Menu\n"
      "12 dev screenshot\n"
      "30 dev console  Hello, #1 console\n"
      "31 dev kill_enemies\n"
      "32 dev kill_objectives\n"
      "33 dev next_resolution\n"
      "+0 wait active MUI_Camera\n"
      "+2 dev kill_enemies\n";
  const DevScript ok = Helper::SplitDevScript(script, "s", true);
  EXPECT_TRUE(ok.problems.empty());
  EXPECT_EQ(ok.rest, "# a comment\n10 key_down F5\n\n\n\n\n\n\n\n\n+0 wait active MUI_Camera\n\n")
      << "dev lines blanked, numbers kept";
  // In script order: the script reader runs them in their place among the other lines.
  using K = DevCommand::Kind;
  // The fields are frame, relative, kind, on, text and line. "+2" gives frame 2 with relative set.
  // The trailing comment after "hide_ui 1" is dropped, but the console line keeps its "#1" as text
  // and loses only the extra space in front.
  const std::vector<std::tuple<std::int64_t, bool, K, bool, std::string, int>> expected = {
      {200, false, K::ScreenshotsAllRes, false, "", 3},
      {5, false, K::HideUI, true, "", 4},
      {12, false, K::Screenshot, false, "_Menu", 5},
      {12, false, K::Screenshot, false, "", 6},
      {30, false, K::Console, false, "Hello, #1 console", 7},
      {31, false, K::KillEnemies, false, "", 8},
      {32, false, K::KillObjectives, false, "", 9},
      {33, false, K::NextResolution, false, "", 10},
      {2, true, K::KillEnemies, false, "", 12}};
  ASSERT_EQ(ok.commands.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const DevCommand& c = ok.commands[i];
    EXPECT_EQ(std::tuple(c.frame, c.relative, c.kind, c.on, c.text, c.line), expected[i]) << i;
  }

  const DevScript refused = Helper::SplitDevScript(script, "s", false);
  EXPECT_TRUE(refused.commands.empty());
  // Nine dev lines give nine problems, each with the script's name and its line number counted
  // from 1.
  ASSERT_EQ(refused.problems.size(), 9u) << "every dev line is refused";
  EXPECT_EQ(refused.problems[0], "s:3: \"dev\" lines run only in a development run (--dev-tools)");

  // The problem is compared as a part of the message, so the rest of the wording may change. The
  // suffix of a screenshot goes into a file name, which is why the two with a slash are refused.
  // The frame number of twenty nines does not fit into 64 bits and must be reported, not wrapped
  // round.
  const struct {
    const char* line;
    const char* problem;
  } bad[] = {
      {"7 dev fly_away", "unknown tool \"fly_away\""},
      {"7 dev hide_ui", "takes 1 (hide) or 0 (show)"},
      {"7 dev hide_ui 2", "takes 1 (hide) or 0 (show)"},
      {"7 dev hide_ui 1 0", "takes 1 (hide) or 0 (show)"},
      {"7 dev kill_enemies now", "takes at most 0 arguments, not 1"},
      {"7 dev screenshot a b", "takes at most 1 argument, not 2"},
      {"7 dev screenshot ../up", "a screenshot suffix has at most 100"},
      {"7 dev screenshot a/b", "a screenshot suffix has at most 100"},
      {"-7 dev kill_enemies", "expected a frame number, found \"-7\""},
      {"+x dev kill_enemies", "bad frame offset \"+x\""},
      {"+-7 dev kill_enemies", "bad frame offset \"+-7\""},
      {"99999999999999999999 dev kill_enemies", "expected a frame number"},
      {"7 dev", "unknown tool \"\""},
  };
  for (const auto& b : bad) {
    const DevScript r = Helper::SplitDevScript(std::string("1 dev kill_enemies\n") + b.line, "f", true);
    ASSERT_EQ(r.problems.size(), 1u) << b.line;
    EXPECT_NE(r.problems[0].find(std::string("f:2: ")), std::string::npos) << r.problems[0];
    EXPECT_NE(r.problems[0].find(b.problem), std::string::npos) << r.problems[0];
    EXPECT_TRUE(r.commands.empty()) << "a script with a bad line runs none of its dev lines";
  }
}

TEST_F(TestingHelper, DevLinesRunTheirTools) {
  eng::SceneObject* camera = eng::SceneObject::create("MUI_Camera");
  eng::SceneObject* menu = eng::SceneObject::create("Menu");
  menu->transform().setParent(&camera->transform(), false);
  DevCommand hide{.kind = DevCommand::Kind::HideUI, .on = true};
  // The result tells whether the tool ran. Without a helper the command is refused and the menu
  // stays as it was.
  EXPECT_FALSE(Helper::RunDevCommand(hide)) << "no helper, no tools";
  EXPECT_TRUE(menu->ownActive());
  Helper& h = helper({});
  EXPECT_TRUE(Helper::RunDevCommand(hide));
  EXPECT_FALSE(menu->ownActive());
  EXPECT_TRUE(Helper::RunDevCommand({.kind = DevCommand::Kind::HideUI, .on = false}));
  EXPECT_TRUE(menu->ownActive());
  EXPECT_TRUE(Helper::RunDevCommand({.kind = DevCommand::Kind::Console, .text = "to the console"}));
  // The console gets the text with a line break added.
  EXPECT_EQ(DevConsole::startText, "to the console\n");
  Helper::RunDevCommand({.kind = DevCommand::Kind::Screenshot, .text = "_x"});
  EXPECT_EQ(h.screenNum, 1) << "each picture gets its own number";
  Helper::RunDevCommand({.kind = DevCommand::Kind::ScreenshotsAllRes});
  EXPECT_EQ(h.screenNum, 2);
  EXPECT_TRUE(h.SweepRunning());
  // Refused because the sweep started above is still running. The picture number must be taken
  // only once a sweep is accepted, or it would be 3 here.
  EXPECT_FALSE(Helper::RunDevCommand({.kind = DevCommand::Kind::ScreenshotsAllRes}));
  EXPECT_EQ(h.screenNum, 2) << "a refused sweep takes no number";
  // The sweep pauses the game while it runs, so the test waits for its end and the time scale is
  // put back.
  ASSERT_TRUE(e->stepUntil([&h] { return !h.SweepRunning(); }, 400));
}

TEST_F(TestingHelper, OneHelperPerRunAndItCanSwitchTheColourPassOff) {
  Helper& first = helper({});
  // Held through a Ref because the object is about to be destroyed: the Ref then tests as empty,
  // where a plain reference would dangle.
  const eng::Ref<eng::SceneObject> second(&helper({}).object());
  e->step();
  EXPECT_EQ(Helper::instance.get(), &first);
  EXPECT_FALSE(second) << "a second helper removes itself";
  EXPECT_TRUE(ColorSetup::IsEnabled());
  // The flag is read when IsEnabled is called, so it counts at once, without a frame in between.
  // Destroying the helper, in contrast, is followed by a step before its effect is checked.
  first.dontUseColorSetup = true;
  EXPECT_FALSE(ColorSetup::IsEnabled());
  eng::destroy(&first.object());
  e->step();
  EXPECT_TRUE(ColorSetup::IsEnabled()) << "the pass runs again without the helper";
}

// A plain test without the fixture, so it resets the style itself at both ends.
TEST(ColorSetupStyle, KnownStylesAreKeptAndOthersRefused) {
  ColorSetup::resetStatics();
  EXPECT_EQ(ColorSetup::GetStyle(), ColorSetup::kHangar);
  ColorSetup::Set(ColorSetup::kNight);
  EXPECT_EQ(ColorSetup::GetStyle(), 9);
  // -1 and 10 lie just outside the accepted ends 0 and 9, and 1 << 30 lies far beyond. A refused
  // value leaves the previous style in place and does not fall back to the default.
  for (int bad : {-1, 10, 1 << 30}) {
    ColorSetup::Set(bad);
    EXPECT_EQ(ColorSetup::GetStyle(), 9) << bad;
  }
  ColorSetup::Set(0);
  EXPECT_EQ(ColorSetup::GetStyle(), 0);
  ColorSetup::resetStatics();
}

}  // namespace
