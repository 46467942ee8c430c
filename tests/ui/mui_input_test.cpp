// Pointer dispatch: presses, releases and clicks on interface objects, drags and their
// thresholds, wheel and pinch zoom, press-type buttons and the back key.
#include <gtest/gtest.h>

#include "engine/input/raw_input.hpp"
#include "engine/physics/collider.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_screen.hpp"
#include "ui/ui_test_support.hpp"

using eng::Vec2;
using eng::Vec3;
using uitest::journal;
using uitest::MuiProbe;

namespace {

// Stands in for the slider widget: the dispatcher recognises a slider by this type name only.
class SliderStandIn : public eng::Component {
  // The journal of the slider test comes from the probe on the box, not from this class, which
  // adds a type to the object and no behaviour of its own.
  ENG_COMPONENT(SliderStandIn, eng::Component)
};
// The type information is a function-local static, so it is built on the first call and later
// calls return a reference to the same object.
const eng::TypeInfo& SliderStandIn::staticType() {
  static const eng::TypeInfo info = eng::buildType<SliderStandIn>("MUI_Slider");
  return info;
}
void SliderStandIn::reflect(eng::TypeBuilder<SliderStandIn>&) {}

// Two boxes stand side by side at the same depth: A spans x from -4 to -2 and B from 2 to 4. The
// gap between them and the screen corners are free of interface objects, which the tests use for
// presses and releases over nothing.
class PointerDispatch : public uitest::UiTest {
 protected:
  void SetUp() override {
    makeUiCamera();
    a = makeBox("A", {-3, 0, 5}, {2, 2});
    b = makeBox("B", {3, 0, 5}, {2, 2});
    // One frame runs before the journal is cleared, so whatever the boxes record while starting is
    // dropped and a test compares its own messages alone.
    e.step();
    journal().clear();
  }
  // Presses the mouse at `from`, moves it to `to` over `frames` frames, and releases there.
  void mouseClickDrag(Vec2 from, Vec2 to, int frames = 1) {
    input().mouseButton(0, true, from);
    e.step();
    for (int i = 1; i <= frames; ++i) {
      // Counting from 1 makes the last move land on `to`; with three frames the pointer visits
      // 1/3, 2/3 and 3/3 of the way. Without the cast the integer division would give 0 until the
      // last frame, and the drag would become a single jump.
      input().mouseMove(from + (to - from) * (static_cast<float>(i) / frames));
      e.step();
    }
    input().mouseButton(0, false, to);
    e.step();
  }
  eng::SceneObject* a = nullptr;
  eng::SceneObject* b = nullptr;
};

TEST_F(PointerDispatch, PressAndReleaseOnOneObjectGiveDownUpClick) {
  // The release lies about 11 pixels from the press, well inside the drag threshold, yet far
  // enough to tell the release point from the press point in the hit point checks below.
  const Vec2 release = pixelOf(*a) + Vec2{10, 5};
  mouseClickDrag(pixelOf(*a), release);
  EXPECT_EQ(journal(), (std::vector<std::string>{"A:Down", "A:Up", "A:Click"}));
  const Vec3 expected = MUI_Input::pCamera->screenToWorldPoint({release.x, release.y, 5});
  EXPECT_NEAR(MUI_Input::hitPointMUI.x, expected.x, 1e-3f) << "the hit point is where the release was";
  EXPECT_NEAR(MUI_Input::hitPointMUI.y, expected.y, 1e-3f);
  EXPECT_FALSE(MUI_Input::MUIObject);
  EXPECT_GT(MUI_Input::lastMUIClickTimeUnscaled, 0.0f);
}

TEST_F(PointerDispatch, TouchPressAndReleaseClickToo) {
  input().touchBegin(0, pixelOf(*b));
  e.step();
  EXPECT_TRUE(MUI_Input::WasNowClickDown());
  // Between press and release MUIObject holds the pressed object; after a click it is empty again,
  // as the mouse test above checks.
  EXPECT_EQ(MUI_Input::MUIObject.get(), b);
  input().touchEnd(0);
  e.step();
  EXPECT_EQ(journal(), (std::vector<std::string>{"B:Down", "B:Up", "B:Click"}));
}

TEST_F(PointerDispatch, ReleasingElsewhereGivesNoClick) {
  // Up goes to the object that took the press, not to the one under the pointer, so B records
  // nothing although the release happens over it.
  mouseClickDrag(pixelOf(*a), pixelOf(*b), 3);
  EXPECT_EQ(journal(), (std::vector<std::string>{"A:Down", "A:Up"}));
  journal().clear();
  // Released over nothing at all.
  mouseClickDrag(pixelOf(*a), {5, 5}, 3);
  EXPECT_EQ(journal(), (std::vector<std::string>{"A:Down", "A:Up"}));
}

TEST_F(PointerDispatch, ADestroyedPressedObjectIsTreatedAsAbsent) {
  input().mouseButton(0, true, pixelOf(*a));
  e.step();
  // The object goes away while MUIObject still refers to it. The release over B must then reach
  // nobody: A no longer exists, and B had no Down that an Up or a Click could complete.
  eng::destroy(a);
  e.step();
  input().mouseButton(0, false, pixelOf(*b));
  e.step();
  EXPECT_EQ(journal(), (std::vector<std::string>{"A:Down"}));
  EXPECT_FALSE(MUI_Input::MUIObject);
}

TEST_F(PointerDispatch, ASecondFingerReleasesThePressAndBlocksDrags) {
  input().touchBegin(0, pixelOf(*a));
  e.step();
  input().touchBegin(1, {100, 100});
  e.step();
  EXPECT_EQ(journal(), (std::vector<std::string>{"A:Down", "A:Up"}));
  EXPECT_FALSE(MUI_Input::MUIObject);
  // An x of -1 marks that no press is valid as the start of a drag. The moves below cover 200
  // pixels with each finger, so distance alone would be enough to begin one.
  EXPECT_EQ(MUI_Input::dragStart.x, -1.0f);
  // Moving both fingers far does not start a drag, and lifting them clicks nothing.
  input().touchMove(0, pixelOf(*a) + Vec2{200, 0});
  input().touchMove(1, {100, 300});
  e.step();
  EXPECT_FALSE(MUI_Input::drag);
  input().touchEnd(0);
  input().touchEnd(1);
  e.step();
  e.step();
  EXPECT_EQ(journal(), (std::vector<std::string>{"A:Down", "A:Up"}));
  EXPECT_EQ(MUI_Input::dragStart.x, -1.0f) << "no single press is valid until a new one";
}

TEST_F(PointerDispatch, DragResetsAControlInsideAMovableScrollPanel) {
  // The hook decides for each object whether it sits in a movable scroll panel. Here it answers
  // yes for A alone, which lets the test do without a real panel.
  MUI_Input::insideMovableScrollPanel = [this](const eng::SceneObject& o) { return &o == a; };
  const Vec2 start = pixelOf(*a);
  input().touchBegin(0, start);
  e.step();
  input().touchMove(0, start + Vec2{0, 40});  // beyond the 36-pixel threshold of a 720 screen
  e.step();
  EXPECT_TRUE(MUI_Input::drag);
  // The pressed control is given up once, when the drag begins. This is what keeps the release
  // from clicking, even if the finger is still over A.
  EXPECT_EQ(e.log().count("#input - drag reset MUIObject=A"), 1u);
  input().touchEnd(0);
  e.step();
  EXPECT_EQ(journal(), (std::vector<std::string>{"A:Down", "A:Up"})) << "the scroll drag never clicks";
}

TEST_F(PointerDispatch, ADragOverAnOrdinaryControlStillClicks) {
  const Vec2 start = pixelOf(*a);
  // The pointer moves 15 pixels a frame and passes the 36-pixel threshold on the third move, at
  // 45. The drag by itself does not take the click away; in the test above the scroll panel makes
  // the difference.
  mouseClickDrag(start, start + Vec2{0, 60}, 4);
  EXPECT_EQ(journal(), (std::vector<std::string>{"A:Down", "A:Up", "A:Click"}));
}

TEST_F(PointerDispatch, APressOutsideTheInterfacePicksInTheWorld) {
  eng::SceneObject* ground = eng::SceneObject::create("Ground");
  ground->setLayer(eng::kLayerGround);
  ground->transform().setPosition({0, -4, 20});
  // The scale leaves the ground 1 deep around z = 20, so its front face is at 19.5, the depth
  // expected of the hit point below. Its height of -4 keeps the press clear of A and B.
  ground->transform().setLocalScale({20, 1, 1});
  ground->addComponent<eng::BoxCollider>();
  e.step();
  input().mouseButton(0, true, pixelOf(Vec3{0, -4, 0}));
  e.step();
  EXPECT_FALSE(MUI_Input::hitObject) << "the layer mask starts empty";
  input().mouseButton(0, false);
  e.step();

  MUI_Input::AddLayer("Ground");
  // No position is given, so the press happens where the pointer was left, over the ground. The
  // layer mask is thus the one thing that differs from the first press.
  input().mouseButton(0, true);
  e.step();
  EXPECT_EQ(MUI_Input::hitObject.get(), ground);
  EXPECT_NEAR(MUI_Input::hitPoint.z, 19.5f, 1e-3f);
  input().mouseButton(0, false);
  e.step();
  EXPECT_FALSE(MUI_Input::hitObject) << "valid only in the frame it was set";

  MUI_Input::RemoveLayer("Ground");
  EXPECT_EQ(MUI_Input::layerMask.bits, 0u);
}

TEST_F(PointerDispatch, SetCameraWithoutACameraRestoresTheInterfaceCamera) {
  eng::SceneObject* other = eng::SceneObject::create("Other");
  auto* cam = other->addComponent<eng::Camera>();
  MUI_Input::SetCamera(cam);
  EXPECT_EQ(MUI_Input::pCamera2.get(), cam);
  MUI_Input::SetCamera(nullptr);
  EXPECT_EQ(MUI_Input::pCamera2.get(), MUI_Input::GetCamera());
  EXPECT_NE(MUI_Input::GetCamera(), nullptr);
}

TEST_F(PointerDispatch, ASliderMovesFromTheFirstPixelAndGetsMoveSlider) {
  a->addComponent<SliderStandIn>();
  const Vec2 start = pixelOf(*a);
  input().mouseButton(0, true, start);
  e.step();
  EXPECT_TRUE(MUI_Input::moveSlider);
  input().mouseMove(start + Vec2{1, 0});
  e.step();
  EXPECT_TRUE(MUI_Input::drag);
  input().mouseMove(start + Vec2{5, 0});
  e.step();
  input().mouseMove(start + Vec2{9, 0});
  e.step();
  // Off the interface: no MoveSlider while the pointer is over nothing.
  input().mouseMove({5, 5});
  e.step();
  input().mouseButton(0, false);
  e.step();
  // The three MoveSlider entries match the three moves that stay on A, and the move to {5, 5} adds
  // none. Up still reaches A after a release off the interface, and no Click follows.
  EXPECT_EQ(journal(), (std::vector<std::string>{"A:Down", "A:MoveSlider", "A:MoveSlider", "A:MoveSlider", "A:Up"}));
  EXPECT_FALSE(MUI_Input::moveSlider) << "cleared on release";
}

// ---- thresholds and zoom ---------------------------------------------------------------------

TEST(PointerThresholds, DragBeginsAtOneTwentiethOfTheScreenHeight) {
  struct Case {
    int height;
    int squared;
    float pixels;  // the distance at which the drag begins
  };
  // The threshold is a twentieth of the height in whole pixels, stored squared: 720 / 20 = 36 and
  // 36 * 36 = 1296. A height of 59 gives 2 rather than 2.95, the same as 40, so the division
  // rounds down.
  for (const Case c : {Case{720, 1296, 36}, Case{1080, 2916, 54}, Case{59, 4, 2}, Case{40, 4, 2}}) {
    SCOPED_TRACE(c.height);
    // The input state is static and outlives the engine of the previous case, so it is reset
    // before a new engine and camera are made. The call after the loop does the same for the tests
    // that follow.
    uitest::resetToolkitStatics();
    eng::TestEngine e;
    // The height has to be set before MUI_Input is added, since the threshold is expected to hold
    // its value as soon as the component exists.
    MUI_Screen::Simulate({1280, c.height, 0, {}});
    eng::SceneObject* cam = eng::SceneObject::create("MUI_Camera");
    cam->addComponent<eng::Camera>()->orthographic = true;
    auto* input = cam->addComponent<MUI_Input>();
    EXPECT_EQ(input->dragTreshold, c.squared);
    auto& s = eng::input::scripted();
    s.mouseButton(0, true, {100, 10});
    e.step();
    // One pixel short must not start the drag: at 720, 35 * 35 = 1225 is below 1296. The next move
    // covers exactly 36, which shows that reaching the threshold is enough.
    s.mouseMove({100 + c.pixels - 1, 10});
    e.step();
    EXPECT_FALSE(MUI_Input::drag);
    s.mouseMove({100 + c.pixels, 10});
    e.step();
    EXPECT_TRUE(MUI_Input::drag);
    EXPECT_EQ(MUI_Input::vDrag, Vec2{}) << "zero on the frame the drag begins";
    s.mouseMove({100 + c.pixels + 7, 10});
    e.step();
    EXPECT_EQ(MUI_Input::vDrag, (Vec2{7, 0})) << "then this frame's movement";
    s.mouseButton(0, false);
    e.step();
    e.step();
    EXPECT_FALSE(MUI_Input::drag);
  }
  uitest::resetToolkitStatics();
}

TEST_F(PointerDispatch, WheelZoomNeedsMoreThanATenth) {
  // Half a notch gives 0.5 * 0.1 * 2.5 = 0.125 and zooms, while 0.3 gives 0.075 and does not. The
  // negative case shows that the size of the value is compared, not its sign.
  struct Case {
    float notches;
    float zoomVal;
    bool zoom;
  };
  // The wheel reads 0.1 per notch and the zoom is 2.5 times that.
  for (const Case c : {Case{0.3f, 0.075f, false}, Case{0.5f, 0.125f, true}, Case{-1, -0.25f, true}}) {
    SCOPED_TRACE(c.notches);
    input().mouseMove({640, 360});
    input().wheel(c.notches);
    e.step();
    EXPECT_NEAR(MUI_Input::zoomVal, c.zoomVal, 1e-5f);
    EXPECT_EQ(MUI_Input::zoom, c.zoom);
    // The centre follows the pointer even when the value is too small to count as a zoom.
    EXPECT_EQ(MUI_Input::zoomCenter, (Vec2{640, 360}));
  }
}

TEST_F(PointerDispatch, AZoomFrameEvaluatesNoPress) {
  // One notch gives 0.25, above the limit, so zoom and press compete within one frame and the
  // press loses.
  input().wheel(1);
  input().mouseButton(0, true, pixelOf(*a));
  e.step();
  EXPECT_TRUE(MUI_Input::zoom);
  EXPECT_TRUE(journal().empty());
  EXPECT_FALSE(MUI_Input::WasNowClickDown());
}

TEST_F(PointerDispatch, WheelOverAClippedAreaWithoutZoomContentsIsIgnored) {
  // The hook reports a clipped scroll area without zoom contents on the left half of the screen.
  // The same two notches are then sent on either side of x = 640, so the position alone decides.
  MUI_Input::activeClippedScrollAt = [](Vec2 p) { return MUI_ActiveScroll{p.x < 640, false}; };
  input().mouseMove({100, 100});
  input().wheel(2);
  e.step();
  EXPECT_EQ(MUI_Input::zoomVal, 0.0f);
  EXPECT_FALSE(MUI_Input::zoom);
  input().mouseMove({1000, 100});
  input().wheel(2);
  e.step();
  EXPECT_TRUE(MUI_Input::zoom);
}

TEST_F(PointerDispatch, PinchZoomFollowsTheChangeOfFingerDistance) {
  input().touchBegin(0, {500, 300});
  input().touchBegin(1, {700, 300});
  // This frame records the starting distance of 200 pixels. A pinch needs two frames with both
  // fingers down, as the zoom is a change of distance and not the distance itself.
  e.step();
  input().touchMove(0, {480, 300});
  input().touchMove(1, {720, 300});
  e.step();
  EXPECT_TRUE(MUI_Input::zoom);
  EXPECT_EQ(MUI_Input::zoomCenter, (Vec2{600, 300}));
  // (240 - 200) * 50 / 720.
  EXPECT_NEAR(MUI_Input::zoomVal, 40.0f * 50.0f / 720.0f, 1e-4f);
}

// ---- press-type buttons ----------------------------------------------------------------------

TEST_F(PointerDispatch, AButtonClicksOnThePressAndBlocksTwoZoomSteps) {
  a->addComponent<MUI_Button>();
  input().mouseButton(0, true, pixelOf(*a));
  e.step();
  EXPECT_EQ(journal(), (std::vector<std::string>{"A:Click"})) << "no Down: a button fires on the press";
  EXPECT_FALSE(MUI_Input::MUIObject);
  input().mouseButton(0, false);
  e.step();  // first blocked zoom step
  EXPECT_EQ(journal(), (std::vector<std::string>{"A:Click"})) << "no Click on release";
  // Five notches give 1.25, far above the limit of 0.1, so a missing zoom here can come from the
  // block alone.
  input().wheel(5);
  e.step();  // second blocked zoom step
  EXPECT_FALSE(MUI_Input::zoom);
  input().wheel(5);
  e.step();
  EXPECT_TRUE(MUI_Input::zoom);
}

TEST_F(PointerDispatch, AButtonWithoutAnswerReportsAnError) {
  eng::SceneObject* lone = makeBox("Lone", {0, 3, 5});
  // Without the probe nothing on the object answers Click, and the button's message has to end up
  // in the log with the name of its target.
  eng::destroy(lone->getComponent<MuiProbe>());
  lone->addComponent<MUI_Button>();
  e.step();
  input().mouseButton(0, true, pixelOf(*lone));
  e.step();
  EXPECT_EQ(e.log().count("Message \"Click\" has no receiver on \"Lone\""), 1u);
}

TEST_F(PointerDispatch, AContinuousButtonClicksEveryFrameWhileHeld) {
  a->addComponent<MUI_Continous>();
  input().touchBegin(0, pixelOf(*a));
  e.stepFrames(4);
  input().touchEnd(0);
  e.stepFrames(3);
  // Four held frames and the frame the finger lifted (an ending touch is still over it).
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "A:Click"), 5);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "A:Down"), 0);
}

TEST_F(PointerDispatch, TheBackKeyClicksTheFrontMostBackButtonOnce) {
  // A smaller z is nearer to the camera. Near and Tie share z = 2, so the first one found must
  // win, and Hidden at z = 1 would beat both if it were active.
  eng::SceneObject* far = makeBox("Far", {0, 3, 5});
  eng::SceneObject* near = makeBox("Near", {0, -3, 2});
  eng::SceneObject* tie = makeBox("Tie", {3, 3, 2});  // as near as Near, but found after it
  eng::SceneObject* hidden = makeBox("Hidden", {0, -3, 1});
  for (auto* o : {far, near, tie, hidden}) o->addComponent<MUI_backButton>();
  hidden->setActive(false);
  e.step();
  input().keyDown(eng::Key::Escape);
  e.step();
  EXPECT_EQ(journal(), (std::vector<std::string>{"Near:Click"}));
  input().keyUp(eng::Key::Escape);
  e.step();

  // The key is pressed anew after its release, so the unchanged journal shows the effect of the
  // setting and not of a key that was still held.
  MUI_Input::backKeyCode = eng::Key::None;
  input().keyDown(eng::Key::Escape);
  e.step();
  EXPECT_EQ(journal().size(), 1u) << "key code 0 disables the back key";
}

}  // namespace
