// The screen widgets: the hide-interface overlay (taps, pause, hint box and its text, the hidden
// windows, the one instance), the mirrored flight controls, a background stretched over its
// contents, an icon placed beside its text, the buttons' transparency, objects shown later and
// the show and hide log lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "core/pause_manager.hpp"
#include "core/platform.hpp"
#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/core/time.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "missions/mission.hpp"
#include "screens/base_menu.hpp"
#include "screens/hidden_ui_window.hpp"
#include "screens/screen_widgets.hpp"
#include "screens/switch_interface_sides.hpp"
#include "ui/controller_input.hpp"

// Counts the "Calculate" messages its object receives, as a sliced panel would answer them.
class WidgetsCalculateProbe : public eng::Component {
  // The class stands outside the unnamed namespace below, and backgroundScene() names it by this
  // exact string in its JSON, so a rename has to reach both places.
  ENG_COMPONENT(WidgetsCalculateProbe, eng::Component)
 public:
  // Starts at zero with each loaded scene, since the loader builds a new component; the counts the
  // tests expect are therefore per load.
  int calls = 0;
  void Calculate() { ++calls; }
};
// Registers the handler under the message's name. Without this line the text "Calculate" would
// have no link to the method and the count would stay at zero.
ENG_REFLECT(WidgetsCalculateProbe) { t.message("Calculate", &WidgetsCalculateProbe::Calculate); }

namespace {

using eng::Vec3;

// One step of the test engine, in seconds. wait() divides by it, so it has to match what
// stepFrames() advances: 35 frames are 1.17 s.
constexpr double kFrame = 1.0 / 30.0;

// A unit quad object for scenes built in the tests.
std::string quad(int id, const std::string& name, const std::string& extra, const std::string& components = "") {
  // Both optional parts are pasted in as they are. A non-empty extra or components therefore has
  // to begin with its own comma, as in ,"parent":2, or the JSON breaks.
  return R"({"id":)" + std::to_string(id) + R"(,"name":")" + name + "\"" + extra +
         R"(,"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer"})" + components + "]}";
}

std::string scene(const std::vector<std::string>& objects) {
  std::string s = R"({"objects":[)";
  // The comma goes before each object but the first, so one object gets none and an empty list
  // still gives a valid empty array.
  for (std::size_t i = 0; i < objects.size(); ++i) s += (i ? "," : "") + objects[i];
  return s + "]}";
}

// The counterpart of PlatformProfile::phoneStore(), which resetAll() sets. A test that switches to
// this profile needs no clean-up of its own.
PlatformProfile desktopProfile() {
  PlatformProfile p;
  p.android = false;
  p.linuxStandalone = true;
  p.mobile = false;
  p.PC = true;
  p.keyboardAvailable = true;
  return p;
}

class ScreenWidgets : public ::testing::Test {
 protected:
  // The reset comes first because it also resets Trl; the four hints and the initialized flag have
  // to be set after it to last into the test.
  ScreenWidgets() {
    resetAll();
    MUI_data::Init();
    Trl::data = {{"tSettingsHideUIInfoBase", "base hint"},
                 {"tSettingsHideUIInfoBase_Pad", "base pad hint"},
                 {"tSettingsHideUIInfoMission", "mission hint"},
                 {"tSettingsHideUIInfoMission_Pad", "mission pad hint"}};
    Trl::initialized = true;
  }
  // A destructor's body runs before the members are destroyed, so the statics are reset while the
  // engine and its world still exist.
  ~ScreenWidgets() override { resetAll(); }
  // Runs before and after each test, because these statics outlive a fixture. Mission::on and
  // MUI_data::scale are listed by hand since the tests write them directly.
  static void resetAll() {
    HiddenUIWindow::resetStatics();
    BaseMenu::resetStatics();
    ControllerInput::resetStatics();
    MUI_data::resetStatics();
    Trl::resetStatics();
    PauseManager::resetStatics();
    Mission::on = false;
    MUI_data::scale = 1;
    Platform::useProfile(PlatformProfile::phoneStore());
  }

  // Each call registers its JSON under the same scene name, so a loop over cases can load a
  // different variant each time. Pointers taken from the scene before must be looked up again
  // after a load.
  bool load(const std::string& json) {
    e.resources().registerMemory("Scenes/Widgets.scene.json", json);
    return e.loadSceneNow("Widgets");
  }
  static eng::SceneObject* find(const char* name) { return eng::SceneObject::find(name); }
  // Finds inactive objects too: the overlay's scene keeps its objects under an active root.
  eng::SceneObject* object(const char* path) {
    // Compares plain object names, not paths, and gives null when nothing matches. Returning false
    // from the visitor ends the walk of that root; the later roots are still visited, and the test
    // on found keeps the first match.
    eng::SceneObject* found = nullptr;
    for (eng::SceneObject* root : e.world().roots())
      root->visit(true, [&](const eng::SceneObject& o) {
        // The visitor is handed const objects, while the tests need to activate and change what
        // they find, hence the cast.
        if (!found && o.name() == path) found = const_cast<eng::SceneObject*>(&o);
        return found == nullptr;
      });
    return found;
  }
  void frames(int n) { e.stepFrames(n); }
  // Steps whole frames for about `seconds` of unscaled time.
  void wait(double seconds) { frames(static_cast<int>(std::lround(seconds / kFrame))); }

  // The overlay scene, loaded and run for a second: real play opens the overlay well after the
  // run began.
  void loadOverlay();
  // Activates the overlay and runs one frame, so the tests look at it as it stands a frame after
  // opening. Mission::on and the static instances have to be set before this call.
  void open() {
    overlay->setActive(true);
    frames(1);
  }
  // Calls the click handler directly, so no pointer position or hit test takes part. The time
  // between two calls is whatever the test steps in between.
  void tap() { window->OnClickCollider(); }

  // Both stay null until loadOverlay() has run, so open() and tap() may be used only in tests that
  // call it first.
  eng::SceneObject* overlay = nullptr;
  HiddenUIWindow* window = nullptr;

  // Declared last, so it is destroyed first among the members of this class, and it is already
  // built when the constructor's body runs.
  eng::TestEngine e;
};

// ---- HiddenUIWindow ----

// The overlay (hidden at first) with its hint box and text, two windows it hides, and a third
// window reference whose object the test removes.
std::string overlayScene() {
  // The overlay is inactive but its root is active, so activating the overlay alone is enough to
  // show it. The hint's text starts out empty, so any text found later was put there by the
  // overlay.
  return scene({
      R"({"id":1,"name":"Root"})",
      R"({"id":10,"name":"Overlay","parent":1,"active":false,"components":[{"type":"HiddenUIWindow",
        "infoBox":{"ref":11},"infoText":{"ref":12,"component":"TextMesh"},
        "hideWindows":[{"ref":20},{"ref":21},{"ref":22}]}]})",
      R"({"id":11,"name":"InfoBox","parent":10,"active":false})",
      R"({"id":12,"name":"InfoText","parent":11,"components":[{"type":"TextMesh","text":""}]})",
      R"({"id":20,"name":"FlightButtons","parent":1})",
      R"({"id":21,"name":"Objectives","parent":1})",
      R"({"id":22,"name":"Removed","parent":1})",
  });
}

void ScreenWidgets::loadOverlay() {
  // A failed ASSERT leaves only this function, not the test calling it. That is why the callers
  // wrap it in ASSERT_NO_FATAL_FAILURE: otherwise they would go on with null pointers.
  ASSERT_TRUE(load(overlayScene()));
  overlay = object("Overlay");
  ASSERT_NE(overlay, nullptr);
  window = overlay->getComponent<HiddenUIWindow>();
  frames(30);
}

TEST_F(ScreenWidgets, OverlayTapsCloseOrPauseByTheirSpacingAndByWhetherAMissionRuns) {
  ASSERT_NO_FATAL_FAILURE(loadOverlay());
  struct Case {
    // The two gaps lie on either side of the double tap limit: 0.5 s is 15 frames and still
    // closes, 0.7 s is 21 frames and counts as two single taps. In a mission the first single tap
    // pauses and the second resumes, so the scale goes 1, 0, 1; outside one it stays at 1.
    const char* name;
    bool missionOn;
    double gap;  // seconds between the two taps
    float scaleAfterFirst, scaleAfterSecond;
    bool openAfterSecond;
  };
  const Case cases[] = {
      {"double tap in a mission", true, 0.5, 0, 0, false},
      {"double tap outside a mission", false, 0.5, 1, 1, false},
      {"slow taps in a mission", true, 0.7, 0, 1, true},
      {"slow taps outside a mission", false, 0.7, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mission::on = c.missionOn;
    // The time scale is global and the cases share one scene, so each case starts from a running
    // game, whatever the one before did.
    PauseManager::SetTimeScale(1);
    open();
    ASSERT_TRUE(HiddenUIWindow::IsVisible());
    tap();
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), c.scaleAfterFirst);
    EXPECT_TRUE(overlay->activeInHierarchy()) << "one tap never closes";
    // Steps unscaled time. After a pausing tap game time stands still, so the spacing of the taps
    // can be told only by real time.
    wait(c.gap);
    tap();
    EXPECT_EQ(overlay->activeInHierarchy(), c.openAfterSecond);
    EXPECT_EQ(HiddenUIWindow::IsVisible(), c.openAfterSecond);
    // A closed overlay is left to the check after the switch-off below, which expects a scale of 1
    // in each case.
    if (c.openAfterSecond) {
      EXPECT_FLOAT_EQ(eng::Time::timeScale(), c.scaleAfterSecond);
    }
    // Closed, the overlay never leaves the game paused.
    overlay->setActive(false);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
    // A frame with the overlay closed separates this case from the next opening.
    frames(1);
  }
}

TEST_F(ScreenWidgets, AReopenedOverlayDoesNotTakeItsFirstTapForASecond) {
  ASSERT_NO_FATAL_FAILURE(loadOverlay());
  Mission::on = true;
  open();
  tap();
  // Six frames, well within the double tap limit, so the second tap closes the overlay.
  wait(0.2);
  tap();
  ASSERT_FALSE(overlay->activeInHierarchy());
  // Opened again at once by the hide-interface button: the next tap pauses, it does not close.
  open();
  // This tap comes a single frame, 1/30 s, after the one that closed the overlay. If that earlier
  // tap were still remembered, the two would count as a double tap and close it again.
  tap();
  EXPECT_TRUE(overlay->activeInHierarchy());
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.0f);
}

TEST_F(ScreenWidgets, ClosingTheOverlayWhilePausedResumesAndShowsTheWindowsAgain) {
  ASSERT_NO_FATAL_FAILURE(loadOverlay());
  Mission::on = true;
  // Leaves hideWindows with an entry whose object is gone. Both hiding and showing have to pass
  // over it and still reach the other two windows.
  eng::destroy(object("Removed"));
  frames(1);
  eng::SceneObject* buttons = object("FlightButtons");
  eng::SceneObject* objectives = object("Objectives");
  open();
  EXPECT_FALSE(buttons->activeInHierarchy());
  EXPECT_FALSE(objectives->activeInHierarchy());
  tap();
  ASSERT_FLOAT_EQ(eng::Time::timeScale(), 0.0f);
  // Sixty frames of real time with no game time, enough to show that nothing lifts the pause after
  // a while.
  wait(2);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.0f) << "the pause holds while the overlay is open";
  overlay->setActive(false);
  // The engine's scale and the pause manager's own value are checked separately. Setting the
  // engine's scale alone would leave the manager believing in the old one.
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(PauseManager::myTimeScale, 1.0f) << "resumed through the pause manager";
  EXPECT_TRUE(buttons->activeInHierarchy());
  EXPECT_TRUE(objectives->activeInHierarchy());
  EXPECT_FALSE(HiddenUIWindow::IsVisible());
}

TEST_F(ScreenWidgets, LeavingTheSceneWithTheOverlayPausedRunsTheNextScene) {
  ASSERT_NO_FATAL_FAILURE(loadOverlay());
  Mission::on = true;
  open();
  tap();
  ASSERT_FLOAT_EQ(eng::Time::timeScale(), 0.0f);
  e.resources().registerMemory("Scenes/Next.scene.json", R"({"objects":[{"id":1,"name":"Next"}]})");
  // The load takes the paused overlay away without anyone closing it. From here on the fixture's
  // overlay and window pointers belong to the old scene and must not be used.
  ASSERT_TRUE(e.loadSceneNow("Next"));
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f) << "the time scale outlives the scene";
  // The static reference outlives the scene too, so it has to be empty before another scene's
  // overlay can become the instance.
  EXPECT_FALSE(HiddenUIWindow::instance);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
  frames(2);
  EXPECT_NE(find("Next"), nullptr);
}

TEST_F(ScreenWidgets, TheOverlaysHintBoxHidesAfterThreeSecondsOrTheFrameAfterATapOnIt) {
  ASSERT_NO_FATAL_FAILURE(loadOverlay());
  eng::SceneObject* box = object("InfoBox");
  // By itself, on real time: a pause does not hold it up.
  Mission::on = true;
  open();
  // Pauses the game first, so the three seconds that follow can only be counted in real time.
  tap();
  ASSERT_FLOAT_EQ(eng::Time::timeScale(), 0.0f);
  // With the frame run by open() this is about 2.83 s, just short of the limit; the 0.3 s that
  // follow bring it to about 3.13 s, just past it.
  wait(2.8);
  EXPECT_TRUE(box->activeInHierarchy());
  wait(0.3);
  EXPECT_FALSE(box->activeInHierarchy());
  // Zero is the state with no hiding due, so the time is cleared once the box is gone.
  EXPECT_FLOAT_EQ(window->hideInfoTime, 0.0f);
  overlay->setActive(false);

  // Each opening shows it again; a tap on it hides it in the next frame.
  open();
  ASSERT_TRUE(box->activeInHierarchy());
  // One second is far from the three the box would last, so only the tap below can be what hides
  // it.
  wait(1);
  // Hiding is left to the next frame, so the box is still active right after the call.
  window->OnClickHideInfoBox();
  EXPECT_TRUE(box->activeInHierarchy()) << "not at once";
  frames(1);
  EXPECT_FALSE(box->activeInHierarchy());
  EXPECT_TRUE(overlay->activeInHierarchy()) << "only the hint goes";
}

TEST_F(ScreenWidgets, TheOverlaysHintNamesTheWayBackForTheBaseOrTheMissionAndForAPad) {
  ASSERT_NO_FATAL_FAILURE(loadOverlay());
  struct Case {
    bool inBase, pad;
    const char* text;
  };
  const Case cases[] = {
      {false, false, "mission hint"},
      {false, true, "mission pad hint"},
      {true, false, "base hint"},
      {true, true, "base pad hint"},
  };
  // Inactive holders: the statics point at them without running any of their scene work.
  eng::SceneObject* holder = e.world().createObject("Holders");
  // Has to come before the two components are added. On an active holder, adding them could run
  // their start-up code, which this test does not want.
  holder->setActive(false);
  auto* base = holder->addComponent<BaseMenu>();
  auto* pad = holder->addComponent<ControllerInput>();
  auto* text = object("InfoText")->getComponent<eng::TextMesh>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // An empty reference stands for a running mission and a set one for the base, so the hint is
    // chosen by whether a BaseMenu exists.
    BaseMenu::instance = c.inBase ? eng::Ref<BaseMenu>(base) : eng::Ref<BaseMenu>();
    // Set in all four cases, so the pad's flag alone decides between the plain and the pad text.
    ControllerInput::instance = pad;
    pad->uiInputFromJoystick = c.pad;
    // The text is worked out on opening, so both statics have to be in place by now. Closing at
    // the end of the case makes the next opening work it out anew.
    open();
    EXPECT_EQ(text->text(), c.text);
    overlay->setActive(false);
  }
  // Both statics point at components of this test's world, so they are emptied before the fixture
  // takes it down.
  BaseMenu::instance.reset();
  ControllerInput::instance.reset();
}

TEST_F(ScreenWidgets, TheFirstOverlayStaysTheInstanceUntilItIsRemoved) {
  // Both overlays are active from the start and compete for the one static instance; the first in
  // the scene gets it.
  ASSERT_TRUE(load(scene({R"({"id":1,"name":"First","components":[{"type":"HiddenUIWindow"}]})",
                          R"({"id":2,"name":"Second","components":[{"type":"HiddenUIWindow"}]})"})));
  frames(1);
  eng::SceneObject* first = find("First");
  eng::SceneObject* second = find("Second");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(HiddenUIWindow::instance.get(), first->getComponent<HiddenUIWindow>());
  EXPECT_TRUE(HiddenUIWindow::IsVisible());
  first->setActive(false);
  EXPECT_FALSE(HiddenUIWindow::IsVisible()) << "the instance is hidden, whatever the second does";
  first->setActive(true);
  // Removing the overlay that is not the instance must leave the static alone, so clearing it has
  // to depend on who is being removed.
  eng::destroy(second);
  frames(1);
  EXPECT_EQ(HiddenUIWindow::instance.get(), first->getComponent<HiddenUIWindow>()) << "the second was never it";
  eng::destroy(first);
  frames(1);
  EXPECT_FALSE(HiddenUIWindow::instance);
  EXPECT_FALSE(HiddenUIWindow::IsVisible());
}

// ---- SwitchInterfaceSides ----

TEST_F(ScreenWidgets, SwappedSidesMirrorGroupsAndDirectChildrenOnceAndOnlyOnPhones) {
  // The mirrored column is true only where the setting is on and the platform is a phone.
  struct Case {
    const char* name;
    bool desktop, setting, mirrored;
  };
  const Case cases[] = {
      {"phone, swapped", false, true, true},
      {"phone, not swapped", false, false, false},
      {"desktop, swapped", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Platform and setting are both in place before the load, so the component finds them whenever
    // it first looks.
    Platform::useProfile(c.desktop ? desktopProfile() : PlatformProfile::phoneStore());
    MUI_data::Set(eCheck::switchInterfaceSides, c.setting);
    ASSERT_TRUE(load(scene({
        R"({"id":1,"name":"Left","position":[-6,1,10]})",
        R"({"id":2,"name":"Button","parent":1,"position":[1.5,-2,0]})",
        R"({"id":3,"name":"Label","parent":2,"position":[0.25,0,-0.01]})",
        R"({"id":4,"name":"Right","position":[6,1,10]})",
        R"({"id":5,"name":"Sides","components":[{"type":"SwitchInterfaceSides","tran":[{"ref":1},{"ref":4}]}]})",
    })));
    // Ten frames leave room for a second mirroring: flipped twice, Left would be back at x = -6
    // instead of 6.
    frames(10);
    // Only the sign of the local x changes. Mirrored, Left goes from -6 to 6, Right from 6 to -6
    // and Button from 1.5 to -1.5, while y and z stay.
    const float s = c.mirrored ? -1.0f : 1.0f;
    EXPECT_EQ(find("Left")->transform().localPosition(), Vec3(-6 * s, 1, 10));
    EXPECT_EQ(find("Right")->transform().localPosition(), Vec3(6 * s, 1, 10));
    EXPECT_EQ(find("Button")->transform().localPosition(), Vec3(1.5f * s, -2, 0));
    // The label moves along with its button. Its own offset is kept, so it sits on the button as
    // before.
    EXPECT_EQ(find("Label")->transform().localPosition(), Vec3(0.25f, 0, -0.01f)) << "grandchildren keep theirs";
  }
}

// ---- ExtendBackgroundSize ----

// A background 2 units high (lower edge at y = -1) and one object to cover, a unit quad whose
// lower edge is at `lowEdge`; the background's own quad would be covered by itself.
std::string backgroundScene(float lowEdge, bool active = true) {
  // The listed Window has no renderer of its own, so its child Line has to be found through it.
  // The quad is one unit high, so its centre lies half a unit above lowEdge: an edge at -1.8 means
  // y = -1.3.
  return scene({
      quad(
          1, "Background", std::string(R"(,"scale":[4,2,1])") + (active ? "" : R"(,"active":false)"),
          R"(,{"type":"ExtendBackgroundSize","includeObjects":[{"ref":2},{"ref":1}]},{"type":"WidgetsCalculateProbe"})"),
      R"({"id":2,"name":"Window"})",
      quad(3, "Line", R"(,"parent":2,"position":[0,)" + std::to_string(lowEdge + 0.5f) + ",0]"),
  });
}

TEST_F(ScreenWidgets, ABackgroundGrowsDownOnlyWhereItsContentsPassTheMargin) {
  // The growth goes into the height, and half of it into moving down, so the upper edge stays at y
  // = 1. One unit past the margin gives height 3 and centre -0.5, which ends at -2, the margin of
  // 0.2 below the contents. At interface scale 2 the unit is halved: height 2.5, centre -0.25.
  struct Case {
    const char* name;
    float lowEdge;  // of the covered object
    float uiScale;
    float scaleY, posY;  // the background's afterwards
    int calculates;
  };
  // The margin is 0.2, so the background needs the contents to end at -0.8 or higher.
  const Case cases[] = {
      {"well inside", 0.0f, 1, 2, 0, 0},
      {"exactly on the margin", -0.8f, 1, 2, 0, 0},
      {"one unit past it", -1.8f, 1, 3, -0.5f, 1},
      {"one unit past it at double interface scale", -1.8f, 2, 2.5f, -0.25f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the load, because the background calculates only once and would not take up a
    // later change.
    MUI_data::scale = c.uiScale;
    ASSERT_TRUE(load(backgroundScene(c.lowEdge)));
    frames(2);
    eng::SceneObject* bg = find("Background");
    EXPECT_NEAR(bg->transform().localScale().y, c.scaleY, 1e-4f);
    EXPECT_NEAR(bg->transform().localScale().x, 4, 1e-6f);
    EXPECT_NEAR(bg->transform().localPosition().y, c.posY, 1e-4f);
    // The message goes out once when the size changes and not at all when the background already
    // fits.
    EXPECT_EQ(bg->getComponent<WidgetsCalculateProbe>()->calls, c.calculates);
  }
}

TEST_F(ScreenWidgets, ABackgroundIgnoresHiddenPartsAndDoesNotFollowLaterChanges) {
  // Each part that must be ignored lies lower than the shown one, so counting it would show in the
  // height. The lower edge of Hidden is -5.5, which would ask for 4.7 more units and a height of
  // 6.7 instead of 3.
  ASSERT_TRUE(load(scene({
      quad(1, "Background", R"(,"scale":[4,2,1])",
           R"(,{"type":"ExtendBackgroundSize","includeObjects":[{"ref":2},{"ref":6}]})"),
      R"({"id":2,"name":"Window"})",
      quad(3, "Hidden", R"(,"parent":2,"active":false,"position":[0,-5,0])"),
      quad(6, "Hidden entry", R"(,"active":false,"position":[0,-7,0])"),
      R"({"id":4,"name":"Switched off","parent":2,"position":[0,-6,0],
          "components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer","enabled":false}]})",
      quad(5, "Shown", R"(,"parent":2,"position":[0,-1.3,0])"),
  })));
  frames(2);
  eng::SceneObject* bg = find("Background");
  // Only the shown line counts: its lower edge -1.8 is one unit past -0.8.
  EXPECT_NEAR(bg->transform().localScale().y, 3, 1e-4f);
  EXPECT_NEAR(bg->transform().localPosition().y, -0.5f, 1e-4f);
  // The background would now have to be higher for this part, but showing it sets off no new
  // calculation.
  object("Hidden")->setActive(true);
  frames(5);
  EXPECT_NEAR(bg->transform().localScale().y, 3, 1e-4f) << "calculated once";
}

TEST_F(ScreenWidgets, ABackgroundHiddenAtFirstCalculatesWhenFirstShown) {
  ASSERT_TRUE(load(backgroundScene(-1.8f, false)));
  frames(5);
  eng::SceneObject* bg = object("Background");
  // Five frames have passed, yet an inactive background keeps its authored height until it is
  // shown.
  EXPECT_NEAR(bg->transform().localScale().y, 2, 1e-6f);
  bg->setActive(true);
  frames(2);
  EXPECT_NEAR(bg->transform().localScale().y, 3, 1e-4f);
  EXPECT_NEAR(bg->transform().localPosition().y, -0.5f, 1e-4f);
  // Hidden and shown again later, it keeps what it worked out and does not grow again.
  bg->setActive(false);
  bg->setActive(true);
  frames(2);
  EXPECT_NEAR(bg->transform().localScale().y, 3, 1e-4f);
  // One call for the whole test: none while hidden, one at the first showing and none at the
  // second.
  EXPECT_EQ(bg->getComponent<WidgetsCalculateProbe>()->calls, 1);
}

// ---- AdjustIconToText ----

TEST_F(ScreenWidgets, AnIconGoesBesideItsTextOnceShown) {
  // On the left the icon's position is the text's edge less the margin: -0.5 - 0.1 = -0.6, or -0.7
  // when interface scale 2 doubles the margin. On the right the icon's full width is added as
  // well: 2.5 + 0.5 + 0.1 = 3.1.
  struct Case {
    const char* name;
    bool toLeft, ownTextObject;
    float margin, uiScale;
    float x;  // the icon's world x
  };
  // The text quad is 3 wide at x = 1 (edges -0.5 and 2.5); the icon is 0.5 wide.
  const Case cases[] = {
      {"left of the text", true, true, 0.1f, 1, 1 - 1.5f - 0.1f},
      {"left, doubled scale", true, true, 0.1f, 2, 1 - 1.5f - 0.2f},
      {"right of the text", false, true, 0.1f, 1, 2.5f + 0.5f + 0.1f},
      {"right of the parent text", false, false, 0, 1, 2.5f + 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MUI_data::scale = c.uiScale;
    // Without the field the component falls back on its parent, which here is the same text
    // object, so the expected place is worked out the same way.
    const std::string field = c.ownTextObject ? R"("textObject":{"ref":1},)" : "";
    ASSERT_TRUE(load(scene({
        quad(1, "Text", R"(,"position":[1,2,3],"scale":[3,1,1])"),
        quad(2, "Icon", R"(,"parent":1,"active":false,"position":[0,0.25,-0.1],"scale":[0.1666667,0.5,1])",
             R"(,{"type":"AdjustIconToText",)" + field + R"("toLeft":)" + (c.toLeft ? "true" : "false") +
                 R"(,"margin":)" + std::to_string(c.margin) + "}"),
    })));
    eng::SceneObject* icon = object("Icon");
    // The icon starts at the text's x of 1. Its y and z are kept for the last two checks, since
    // only x may change.
    const Vec3 before = icon->transform().position();
    icon->setActive(true);
    EXPECT_EQ(icon->transform().position(), before) << "waits for the end of the frame";
    frames(1);
    const Vec3 p = icon->transform().position();
    EXPECT_NEAR(p.x, c.x, 1e-4f);
    EXPECT_FLOAT_EQ(p.y, before.y);
    EXPECT_FLOAT_EQ(p.z, before.z);
  }
}

TEST_F(ScreenWidgets, AnIconWithoutATextRendererStaysPut) {
  ASSERT_TRUE(load(scene({
      R"({"id":1,"name":"Text","position":[1,2,3]})",
      quad(2, "Icon", R"(,"parent":1,"position":[0.5,0,0])", R"(,{"type":"AdjustIconToText","margin":1})"),
  })));
  // Without a renderer there are no edges to measure from. The margin of 1 is large, so any move
  // made in spite of that would show against x = 1 + 0.5.
  frames(2);
  EXPECT_EQ(find("Icon")->transform().position(), Vec3(1.5f, 2, 3));
}

// ---- ButtonsAlpha, ShowObjectsDelayed, OnEnableDisableHandler ----

TEST_F(ScreenWidgets, TheButtonsTransparencyFollowsTheSettingEveryInterval) {
  // The setting and the shader value differ from the start, so the moment the first is copied to
  // the second can be seen. The shader value is global and has to be given a known start here.
  MUI_data::SetFloat(eSlider::UItransparency, 0.35f);
  eng::Shader::setGlobalFloat("_buttonAlpha", 1);
  ASSERT_TRUE(load(scene({R"({"id":1,"name":"Alpha","components":[{"type":"ButtonsAlpha"}]})"})));
  frames(35);  // 1.17 s after the start
  EXPECT_FLOAT_EQ(eng::Shader::getGlobalFloat("_buttonAlpha"), 1.0f) << "the first setting is 1.213 s in";
  // 38 frames in all are 1.27 s, just past the first setting at 1.213 s.
  frames(3);
  EXPECT_FLOAT_EQ(eng::Shader::getGlobalFloat("_buttonAlpha"), 0.35f);
  // Changed in the paused settings window: taken up while the game stands still.
  PauseManager::SetTimeScale(0);
  MUI_data::SetFloat(eSlider::UItransparency, 0.9f);
  // Another 1.27 s of real time, enough for one more setting although the time scale is 0.
  frames(38);
  EXPECT_FLOAT_EQ(eng::Shader::getGlobalFloat("_buttonAlpha"), 0.9f);
}

TEST_F(ScreenWidgets, DelayedObjectsShowAfterTheirSecondsOfGameTime) {
  ASSERT_TRUE(load(scene({
      R"({"id":1,"name":"Shower","components":[{"type":"ShowObjectsDelayed","delayInSeconds":2,
          "objectToShow":[{"ref":2},{"ref":3}]}]})",
      R"({"id":2,"name":"First","active":false})",
      R"({"id":3,"name":"Second","active":false})",
  })));
  eng::SceneObject* first = object("First");
  eng::SceneObject* second = object("Second");
  // The first second of the two. Together with the 25 frames after the pause it makes 55 frames or
  // 1.83 s, still too early; the last 8 bring it to 2.1 s.
  frames(30);
  // A pause holds the showing back.
  PauseManager::SetTimeScale(0);
  // Two seconds of real time. Were they counted, the objects would have had three seconds by now
  // and be showing.
  frames(60);
  EXPECT_FALSE(first->activeInHierarchy());
  PauseManager::SetTimeScale(1);
  frames(25);
  EXPECT_FALSE(first->activeInHierarchy());
  frames(8);
  EXPECT_TRUE(first->activeInHierarchy());
  EXPECT_TRUE(second->activeInHierarchy());
}

TEST_F(ScreenWidgets, TheTracerLogsEachShowingAndHiding) {
  ASSERT_TRUE(load(scene({
      R"({"id":1,"name":"Window"})",
      R"({"id":2,"name":"Panel","parent":1,"components":[{"type":"OnEnableDisableHandler"}]})",
  })));
  eng::SceneObject* window = find("Window");
  // It is the parent that is switched, so the panel has to notice changes made above it. No frame
  // is stepped: the lines are written during the switch itself.
  window->setActive(false);
  window->setActive(true);
  window->setActive(false);
  std::vector<std::string> lines;
  for (const eng::LogLine& l : e.log().lines())
    if (l.text.find("Window/Panel") != std::string::npos) lines.push_back(l.text);
  // The first line comes from the load, the other three from the switches above. Comparing whole
  // lists checks the order and that nothing is logged twice.
  const std::vector<std::string> want = {"OnEnable Window/Panel", "OnDisable Window/Panel", "OnEnable Window/Panel",
                                         "OnDisable Window/Panel"};
  EXPECT_EQ(lines, want);
}

}  // namespace
