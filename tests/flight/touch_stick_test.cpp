// The on-screen stick of touch devices (where a first touch may start it, its deflection and
// reach, which finger holds it, when it hides, how the flight controls read it) and the
// dive-mode visibility rule of the flight interface (changes only, the other rules' veto, the
// collected items).
#include <gtest/gtest.h>

#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "flight/steering_fixture.hpp"
#include "flight/virtual_joystick.hpp"
#include "flight/visible_in_dive_mode.hpp"
#include "ui/controller_shortcut.hpp"
#include "ui/mui_util.hpp"

namespace {

using eng::Vec2;
using eng::Vec3;

void expectNear(Vec3 got, Vec3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

}  // namespace

// ---------------------------------------------------------------- screen geometry

TEST(TouchStickGeometry, FirstTouchesInTheEdgeBandsAreRejected) {
  struct Case {
    const char* what;
    Vec2 p;
    int w, h;
    bool good;
  };
  // 1280 x 720: the bands are 144 px wide. 1280 x 721: still 144 (whole pixels), not 144.2.
  const Case cases[] = {
      {"middle", {640, 360}, 1280, 720, true},
      {"bottom band", {640, 143}, 1280, 720, false},
      {"bottom band's edge", {640, 144}, 1280, 720, true},
      {"left band", {143, 360}, 1280, 720, false},
      {"left band's edge", {144, 360}, 1280, 720, true},
      {"right band", {1137, 360}, 1280, 720, false},
      {"right band's edge", {1136, 360}, 1280, 720, true},
      {"top edge is free", {640, 719}, 1280, 720, true},
      {"bottom-left corner", {10, 10}, 1280, 720, false},
      {"band measured in whole pixels", {640, 144.1f}, 1280, 721, true},
      {"a screen without height", {640, 360}, 1280, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualJoystick::IsGoodPosition(c.p, c.w, c.h), c.good) << c.what;
}

TEST(TouchStickGeometry, DeflectionReachesOneAtScaleTenthsOfTheHeightAndIsShortenedBeyond) {
  struct Case {
    const char* what;
    Vec2 moved;
    float scale;
    Vec3 want;
  };
  // A 1000-px-high screen.
  const Case cases[] = {
      {"150 px right at scale 1.5", {150, 0}, 1.5f, {1, 0, 0.1f}},
      {"300 px right at scale 1.5 is shortened", {300, 0}, 1.5f, {1, 0, 0.1f}},
      {"a diagonal beyond the reach keeps its direction", {300, 400}, 1.5f, {0.6f, 0.8f, 0.1f}},
      {"inside the reach it is proportional", {-30, 45}, 1.5f, {-0.2f, 0.3f, 0.1f}},
      {"scale 1 reaches one at 100 px", {0, -100}, 1, {0, -1, 0.1f}},
      {"not moved", {0, 0}, 2, {0, 0, 0.1f}},
  };
  const Vec2 start{500, 400};
  for (const Case& c : cases)
    expectNear(VirtualJoystick::Deflection(start + c.moved, start, 1000, c.scale), c.want, c.what);
  expectNear(VirtualJoystick::Deflection({900, 400}, start, 0, 1.5f), {0, 0, 0.1f}, "a screen without height");
}

TEST(TouchStickGeometry, TheInterfacePlaneIsTenUnitsHighAtDepthFive) {
  // 1600 x 1000: the plane is 16 units wide.
  expectNear(VirtualJoystick::InterfacePosition({800, 500}, 1600, 1000), {0, 0, 5}, "centre");
  expectNear(VirtualJoystick::InterfacePosition({0, 0}, 1600, 1000), {-8, -5, 5}, "bottom-left");
  expectNear(VirtualJoystick::InterfacePosition({1600, 1000}, 1600, 1000), {8, 5, 5}, "top-right");
  expectNear(VirtualJoystick::InterfacePosition({1200, 250}, 1600, 1000), {4, -2.5f, 5}, "a quarter in");
}

// ---------------------------------------------------------------- the stick in a running scene

class TouchStickTest : public SteeringTest {
 protected:
  TouchStickTest() {
    Platform::useProfile(PlatformProfile::phoneStore());
    eng::Screen::setResolution(1600, 1000, false);
    MUI_data::Set(eCheck::useVirtualJoystick, true);
    MUI_data::SetFloat(eSlider::virtualJoystickSize, 0.5f);  // scale 1.5
  }

  // The stick as the flight screen holds it: the component on an object of its own, the root
  // (hidden until a finger lands) with the ring and the knob below it.
  VirtualJoystick& makeStick() {
    eng::SceneObject* o = e.world().createObject("VirtualJoystick");
    pivot = e.world().createObject("Pivot");
    pivot->transform().setParent(&o->transform(), false);
    ring = e.world().createObject("Ring");
    ring->transform().setParent(&pivot->transform(), false);
    knob = e.world().createObject("Knob");
    knob->transform().setParent(&pivot->transform(), false);
    auto* vj = o->addComponent<VirtualJoystick>();
    vj->pivot = pivot;
    vj->bkg = ring;
    vj->stick = knob;
    return *vj;
  }
  static eng::ScriptedInputSource& input() { return eng::input::scripted(); }
  bool shown() const { return pivot->ownActive(); }

  eng::SceneObject* pivot = nullptr;
  eng::SceneObject* ring = nullptr;
  eng::SceneObject* knob = nullptr;
};

TEST_F(TouchStickTest, OnlyAFirstTouchAwayFromTheEdgesStartsTheStick) {
  VirtualJoystick& vj = makeStick();
  frames(1);
  EXPECT_FALSE(shown()) << "hidden from the start";

  // 1000 px high: the bands are 200 px wide.
  const Vec2 rejected[] = {{800, 150}, {150, 500}, {1450, 500}};
  for (const Vec2& p : rejected) {
    input().touchBegin(0, p);
    frames(1);
    EXPECT_FALSE(shown()) << p.x << ", " << p.y;
    EXPECT_EQ(vj.fingerID, -1);
    // A finger that began in a band and slides inward does not take the stick either.
    input().touchMove(0, {800, 500});
    frames(1);
    EXPECT_FALSE(shown());
    input().touchEnd(0);
    frames(2);
  }

  input().touchBegin(0, {1200, 250});
  frames(1);
  ASSERT_TRUE(shown());
  EXPECT_TRUE(vj.used);
  EXPECT_EQ(vj.startPos, (Vec2{1200, 250}));
  expectNear(pivot->transform().localPosition(), {4, -2.5f, 5}, "the root sits under the finger");
}

TEST_F(TouchStickTest, TheKnobFollowsTheFingerWithinTheRingsReach) {
  VirtualJoystick& vj = makeStick();
  input().touchBegin(0, {800, 500});
  frames(1);
  ASSERT_TRUE(shown());
  expectNear(VirtualJoystick::axis, {0, 0, 0}, "no deflection in the frame the finger lands");

  input().touchMove(0, {950, 500});
  frames(1);
  EXPECT_FLOAT_EQ(vj.scale, 1.5f);
  expectNear(VirtualJoystick::axis, {1, 0, 0.1f}, "150 px at scale 1.5");
  expectNear(knob->transform().localPosition(), {1.5f, 0, 0.15f}, "the knob at the rim");
  expectNear(ring->transform().localScale(), {3, 3, 3}, "the ring spans the knob's reach");

  input().touchMove(0, {1100, 500});
  frames(1);
  expectNear(VirtualJoystick::axis, {1, 0, 0.1f}, "300 px is shortened to one");

  input().touchMove(0, {770, 545});
  frames(1);
  expectNear(VirtualJoystick::axis, {-0.2f, 0.3f, 0.1f}, "inside the reach");

  // The size setting is read every frame.
  MUI_data::SetFloat(eSlider::virtualJoystickSize, 0);
  input().touchMove(0, {850, 500});
  frames(1);
  expectNear(VirtualJoystick::axis, {0.5f, 0, 0.1f}, "scale 1: 50 px is half way");
  expectNear(ring->transform().localScale(), {2, 2, 2}, "the ring follows the setting");
}

TEST_F(TouchStickTest, AnotherFingerLiftingKeepsTheStickAndItsOwnFingerLiftingHidesIt) {
  VirtualJoystick& vj = makeStick();
  // A thumb on a fire button in the right band first (finger id 0), then the stick's finger (1).
  input().touchBegin(0, {1550, 300});
  frames(1);
  EXPECT_FALSE(shown());
  input().touchBegin(1, {800, 500});
  frames(1);
  ASSERT_TRUE(shown());
  ASSERT_EQ(vj.fingerID, 1);

  // The thumb lifts: one touch is left, and the stick's finger id is not below that count.
  input().touchEnd(0);
  frames(2);
  ASSERT_EQ(eng::RawInput::touchCount(), 1);
  input().touchMove(1, {800, 650});
  frames(1);
  EXPECT_TRUE(shown());
  expectNear(VirtualJoystick::axis, {0, 1, 0.1f}, "still steering");

  // A new touch elsewhere does not take the stick over.
  input().touchBegin(0, {400, 800});
  frames(1);
  EXPECT_EQ(vj.fingerID, 1);
  expectNear(VirtualJoystick::axis, {0, 1, 0.1f}, "the held finger still counts");

  // The stick's own finger lifts: gone in that same frame, and the deflection with it.
  input().touchEnd(1);
  frames(1);
  EXPECT_FALSE(shown());
  EXPECT_EQ(vj.fingerID, -1);
  expectNear(VirtualJoystick::axis, {0, 0, 0}, "released");

  // The finger still down elsewhere has not just begun, so it does not bring the stick back.
  input().touchMove(0, {420, 800});
  frames(1);
  EXPECT_FALSE(shown());
}

TEST_F(TouchStickTest, NothingShowsWhereTheStickDoesNotWork) {
  struct Case {
    const char* what;
    PlatformProfile profile;
    bool setting;
    bool controller;
  };
  PlatformProfile editor;
  editor.editor = true;
  const Case cases[] = {
      {"the setting off", PlatformProfile::phoneStore(), false, false},
      {"a desktop without touch", steeringtest::desktop(), true, false},
      {"the editor", editor, true, false},
      {"steering with a controller", PlatformProfile::phoneStore(), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Platform::useProfile(c.profile);
    MUI_data::Set(eCheck::useVirtualJoystick, c.setting);
    PlaneSteering& s = makeSteering();
    s.inputFromController = c.controller;
    VirtualJoystick& vj = makeStick();
    input().touchBegin(0, {800, 500});
    frames(1);
    input().touchMove(0, {950, 500});
    frames(1);
    EXPECT_FALSE(shown());
    EXPECT_EQ(vj.fingerID, -1);
    expectNear(VirtualJoystick::axis, {0, 0, 0}, "no deflection");
    input().touchEnd(0);
    frames(2);
    e.world().destroy(&vj.object());
    e.world().destroy(&s.object());
    frames(1);
  }
}

TEST_F(TouchStickTest, AControllerTakingOverHidesAHeldStickAtOnce) {
  PlaneSteering& s = makeSteering();
  VirtualJoystick& vj = makeStick();
  input().touchBegin(0, {800, 500});
  frames(1);
  input().touchMove(0, {950, 500});
  frames(1);
  ASSERT_TRUE(shown());
  s.inputFromController = true;
  frames(1);
  EXPECT_FALSE(shown());
  EXPECT_EQ(vj.fingerID, -1);
  expectNear(VirtualJoystick::axis, {0, 0, 0}, "the deflection goes with it");
  // Back to touch: the finger still down has not just begun, so it needs a new touch.
  s.inputFromController = false;
  frames(1);
  EXPECT_FALSE(shown());
}

TEST_F(TouchStickTest, TheFlownPlaneSteersAgainstTheDeflection) {
  makeStick();
  addGround();
  makeSteering();
  PlaneBody& p = addPlane("Flown");
  frames(1);
  steering().NextPlane(false);
  seconds(1.2);
  ASSERT_TRUE(PlaneSteering::steeringEnabled) << "the on-screen stick steers at once";
  ASSERT_EQ(steering().plane.get(), &p);

  input().touchBegin(0, {800, 500});
  frames(1);
  // Right and up: the plane's stick is the deflection with both components negated.
  input().touchMove(0, {875, 500 + 75});
  frames(1);
  const Vec3 a = VirtualJoystick::axis;
  ASSERT_GT(a.x, 0.4f);
  EXPECT_FLOAT_EQ(steering().joystick.x, -a.x);
  EXPECT_FLOAT_EQ(steering().joystick.y, -a.y);
}

// ---------------------------------------------------------------- dive-mode widgets

class DiveWidgetsTest : public SteeringTest {
 protected:
  DiveWidgetsTest() { Platform::useProfile(PlatformProfile::phoneStore()); }

  // A holder with the rule and one child carrying a renderer and a collider.
  VisibleInDiveMode& makeHolder(bool show) {
    eng::SceneObject* holder = e.world().createObject("Holder");
    item = e.world().createObject("Item");
    item->transform().setParent(&holder->transform(), false);
    renderer = item->addComponent<eng::MeshRenderer>();
    collider = item->addComponent<eng::BoxCollider>();
    auto* rule = holder->addComponent<VisibleInDiveMode>();
    rule->show = show;
    return *rule;
  }
  void dive(bool on) { steering().diveMode = on; }

  eng::SceneObject* item = nullptr;
  eng::Renderer* renderer = nullptr;
  eng::Collider* collider = nullptr;
};

TEST_F(DiveWidgetsTest, ItemsFollowDiveModeOnChangesOnly) {
  makeSteering();
  makeHolder(false);
  frames(1);
  EXPECT_TRUE(renderer->enabled());
  EXPECT_TRUE(collider->enabled());

  // Another rule hides the item while dive mode stays off: the dive rule does not overrule it.
  renderer->setEnabled(false);
  frames(3);
  EXPECT_FALSE(renderer->enabled());

  dive(true);
  renderer->setEnabled(true);
  frames(1);
  EXPECT_FALSE(renderer->enabled());
  EXPECT_FALSE(collider->enabled());

  // Shown by someone else during the dive: left alone until the next change.
  renderer->setEnabled(true);
  frames(2);
  EXPECT_TRUE(renderer->enabled());

  dive(false);
  frames(1);
  EXPECT_TRUE(renderer->enabled());
  EXPECT_TRUE(collider->enabled());
}

TEST_F(DiveWidgetsTest, ADiveOnlyItemStartsHiddenAndShowsInTheDive) {
  makeSteering();
  makeHolder(true);
  frames(1);
  EXPECT_FALSE(renderer->enabled());
  EXPECT_FALSE(collider->enabled());
  dive(true);
  frames(1);
  EXPECT_TRUE(renderer->enabled());
  EXPECT_TRUE(collider->enabled());
}

TEST_F(DiveWidgetsTest, CollidersStayWhileTheButtonCollidersAreOff) {
  PlaneSteering& s = makeSteering();
  makeHolder(false);
  frames(1);
  s.inGameButtonsCollidersEnabled = false;
  dive(true);
  frames(1);
  EXPECT_FALSE(renderer->enabled());
  EXPECT_TRUE(collider->enabled()) << "the buttons' colliders are someone else's to switch now";
}

TEST_F(DiveWidgetsTest, AHiddenControllerPromptVetoesShowingItsText) {
  makeSteering();
  VisibleInDiveMode& rule = makeHolder(true);
  // A prompt under the holder: hidden, as helpers do not show while steering by touch.
  eng::SceneObject* promptObject = e.world().createObject("Prompt");
  promptObject->transform().setParent(&rule.transform(), false);
  promptObject->addComponent<eng::TextMesh>();
  auto* prompt = promptObject->addComponent<ControllerShortcut>();
  prompt->action = ControllerInput::eAction::SwitchGunBomb;
  frames(3);
  auto* promptRenderer = promptObject->getComponent<eng::Renderer>();
  ASSERT_NE(promptRenderer, nullptr);
  ASSERT_FALSE(prompt->rendererEnabled);

  dive(true);
  frames(1);
  EXPECT_TRUE(renderer->enabled()) << "a plain item shows in the dive";
  EXPECT_FALSE(promptRenderer->enabled()) << "the hidden prompt keeps its text hidden";

  // The prompt's veto is also asked on the item's parent: a plain child of the prompt object.
  dive(false);
  frames(1);
  eng::SceneObject* child = e.world().createObject("PromptChild");
  child->transform().setParent(&promptObject->transform(), false);
  auto* childRenderer = child->addComponent<eng::MeshRenderer>();
  eng::sendMessage(rule.object(), "ChangedContents");
  dive(true);
  frames(1);
  EXPECT_FALSE(childRenderer->enabled()) << "vetoed through its parent's prompt";
}

TEST_F(DiveWidgetsTest, ItemsAddedLaterJoinOnChangedContents) {
  makeSteering();
  VisibleInDiveMode& rule = makeHolder(false);
  frames(1);
  eng::SceneObject* late = e.world().createObject("Late");
  late->transform().setParent(&rule.transform(), false);
  auto* lateRenderer = late->addComponent<eng::MeshRenderer>();
  dive(true);
  frames(1);
  EXPECT_TRUE(lateRenderer->enabled()) << "not collected yet";
  dive(false);
  frames(1);
  EXPECT_EQ(eng::sendMessage(rule.object(), "ChangedContents"), 1);
  dive(true);
  frames(1);
  EXPECT_FALSE(lateRenderer->enabled());
}

TEST_F(DiveWidgetsTest, AskedBeforeAnotherRuleShowsAnItemItHidesWhatDisagreesWithDiveMode) {
  makeSteering();
  VisibleInDiveMode& rule = makeHolder(true);
  frames(1);
  struct Case {
    bool show, diving, stays;
  };
  const Case cases[] = {{true, false, false}, {true, true, true}, {false, true, false}, {false, false, true}};
  for (const Case& c : cases) {
    rule.show = c.show;
    dive(c.diving);
    renderer->setEnabled(true);
    collider->setEnabled(true);
    // Reached by name, as the controller prompts reach it.
    ASSERT_TRUE(mui::callOperation(rule, "UpdateVisibleItem", eng::Ref<eng::Component>(renderer)));
    ASSERT_TRUE(mui::callOperation(rule, "UpdateVisibleItem", eng::Ref<eng::Component>(collider)));
    EXPECT_EQ(renderer->enabled(), c.stays) << "show " << c.show << ", diving " << c.diving;
    EXPECT_EQ(collider->enabled(), c.stays) << "show " << c.show << ", diving " << c.diving;
  }
}
