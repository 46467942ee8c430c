// The scroll panel: its limits from the scene and from the content, dragging, the wheel, the
// screen boundary, bringing a point into view and the shared count of panels that can scroll.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_screen.hpp"
#include "ui/mui_scroll.hpp"
#include "ui/ui_test_support.hpp"

namespace {

using eng::Vec2;
using eng::Vec3;

// Each test hangs a panel under the interface camera, drives it with simulated input or direct
// calls, steps the engine and compares the panel's local position with limits worked out by hand.
// Dragging goes through beginDrag and then dragBy, which share dragPoint. The count of scrollable
// panels is static, so it is reset before and after each test; otherwise a panel left over from
// one test would change the counts expected in the next.
class ScrollPanel : public uitest::UiTest {
 protected:
  ScrollPanel() { MUI_Scroll::ResetStatics(); }
  ~ScrollPanel() override { MUI_Scroll::ResetStatics(); }
  // The camera exists only from here on, so makePanel, which parents to it, may be called from
  // test bodies but not from a constructor.
  void SetUp() override { cam = makeUiCamera(); }

  // A panel under the interface camera at local (0, 0, 10), set up by `configure` before its
  // creation (as the scene would), started by one frame.
  MUI_Scroll* makePanel(const std::function<void(MUI_Scroll&)>& configure = {}) {
    eng::SceneObject* o = eng::SceneObject::create("Panel");
    // The object stays inactive while the component is added and configured, so the panel
    // initialises from the configured values and not from its defaults.
    o->setActive(false);
    o->transform().setParent(&cam->transform(), false);
    o->transform().setLocalPosition({0, 0, 10});
    auto* p = o->addComponent<MUI_Scroll>();
    // An empty std::function throws when called, so the default argument needs this test.
    if (configure) configure(*p);
    o->setActive(true);
    e.step();
    return p;
  }
  // A flat quad renderer under `parent` spanning the world box lo..hi (x and y).
  eng::SceneObject* makeContent(eng::SceneObject& parent, Vec2 lo, Vec2 hi, const char* name = "Content") {
    eng::SceneObject* o = eng::SceneObject::create(name);
    o->transform().setParent(&parent.transform(), false);
    // This sets a world position, so it must come after the parenting; set earlier, the parent's
    // transform would shift the box.
    o->transform().setPosition({(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 10});
    const Vec3 ps = parent.transform().lossyScale();
    // Dividing by the parent's world scale makes the quad's world size hi - lo whatever the
    // parent's scale: 16 units under a parent scaled 2 gives a local scale of 8. The parent's x
    // and y scale must not be zero.
    o->transform().setLocalScale({(hi.x - lo.x) / ps.x, (hi.y - lo.y) / ps.y, 1});
    o->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
    o->addComponent<eng::MeshRenderer>();
    return o;
  }
  static float y(const MUI_Scroll* p) { return p->transform().localPosition().y; }
  static float x(const MUI_Scroll* p) { return p->transform().localPosition().x; }

  // A mouse press at `at` and a move just past the drag threshold (36 pixels on a 720-pixel
  // screen): the following moves drag.
  void beginDrag(Vec2 at) {
    // The press gets a frame of its own, so the move that follows is seen as a move of a button
    // already held.
    input().mouseButton(0, true, at);
    e.step();
    dragPoint = at + Vec2{0, 40};
    input().mouseMove(dragPoint);
    e.step();
    // A fatal assertion in a helper leaves only the helper: the calling test runs on, and its
    // later checks may then fail as well.
    ASSERT_TRUE(MUI_Input::drag);
  }
  // The offset is in pixels and adds to the last pointer position, so successive calls continue
  // one drag. It needs beginDrag first, which sets dragPoint.
  void dragBy(Vec2 d) {
    dragPoint += d;
    input().mouseMove(dragPoint);
    e.step();
  }

  eng::SceneObject* cam = nullptr;
  Vec2 dragPoint{};
};

// The default travel of 6 is held as 3 on either side of a centre that lies 3 above home, so home
// is the lowest position and the range is y 0 to 6.
TEST_F(ScrollPanel, TheDefaultBoxTravelsSixUnitsUpFromHomeAndNeverSideways) {
  MUI_Scroll* p = makePanel();
  EXPECT_EQ(p->transform().localPosition(), (Vec3{0, 0, 10})) << "starts at home";
  EXPECT_EQ(p->sizeMin, (Vec2{0, 3}));
  EXPECT_EQ(p->sizeMax, (Vec2{0, 3}));
  EXPECT_TRUE(MUI_Scroll::IsAnyScrollActive());

  beginDrag({640, 200});
  dragBy({300, 2000});  // far more than the travel, and sideways too
  EXPECT_FLOAT_EQ(y(p), 6.0f) << "no further than 6 units up";
  EXPECT_FLOAT_EQ(x(p), 0.0f) << "an axis of size 0 does not scroll";
  dragBy({0, -4000});
  EXPECT_FLOAT_EQ(y(p), 0.0f) << "not below home";
  EXPECT_FLOAT_EQ(p->transform().localPosition().z, 10.0f);
}

// A drag over all 720 pixels of height moves the panel by speed units. With scaleSpeed this is
// divided by the interface scale: 10 / 0.5 = 20 and 10 / 2 = 5. Without it a scale of 0.5 leaves
// the move at 10.
TEST_F(ScrollPanel, AFullScreenHeightDragMovesBySpeedDividedByTheScaleWhenAsked) {
  struct Case {
    bool scaleSpeed;
    float scale;
    float speed;
    float expected;
  };
  for (const Case c : {Case{false, 1, 10, 10}, Case{false, 0.5f, 10, 10}, Case{true, 0.5f, 10, 20},
                       Case{true, 2, 10, 5}, Case{false, 1, 4, 4}}) {
    SCOPED_TRACE(testing::Message() << "scaleSpeed " << c.scaleSpeed << " scale " << c.scale << " speed " << c.speed);
    MUI_data::scale = c.scale;
    MUI_Scroll* p = makePanel([&](MUI_Scroll& s) {
      // A travel of 100 with no start offset gives 50 units each way, so no case here reaches a
      // limit that would hide a wrong speed.
      s.size = {0, 100};
      s.startOffset = {0, 0};
      s.scaleSpeed = c.scaleSpeed;
      s.speed = c.speed;
    });
    beginDrag({640, 100});
    // Taken after beginDrag, so that only the 720 pixels that follow are measured.
    const float before = y(p);
    dragBy({0, 720});
    EXPECT_NEAR(y(p) - before, c.expected, 1e-4f);
    // The button is released before the panel goes, so the next case begins with a press of its
    // own and not in the middle of this drag.
    input().mouseButton(0, false);
    e.step();
    eng::destroy(&p->object());
    e.step();
  }
}

// The move is notches x 0.1 x speed, with the sign turned round on the vertical axis. Two notches
// at speed 10 give y -2, or x +2 on a panel that scrolls only sideways.
TEST_F(ScrollPanel, TheWheelStepsOnlyBeyondATenthAndMovesTheFirstScrollableAxis) {
  struct Case {
    float notches;  // 0.1 each
    Vec2 size;
    Vec2 expectedMove;
  };
  for (const Case c : {Case{0.5f, {0, 20}, {0, 0}},                          // 0.05: below the step
                       Case{1, {0, 20}, {0, -1}},                            // a single notch does step
                       Case{2, {0, 20}, {0, -2}},                            // 0.2 x speed 10, downwards
                       Case{-2, {0, 20}, {0, 2}}, Case{2, {20, 0}, {2, 0}},  // sideways panels move right
                       Case{2, {20, 20}, {0, -2}},                           // vertical wins
                       Case{2, {0, 0}, {0, 0}}}) {
    SCOPED_TRACE(testing::Message() << c.notches << " notches, size " << c.size.x << " x " << c.size.y);
    MUI_Scroll* p = makePanel([&](MUI_Scroll& s) {
      // With no start offset home is the middle of the travel, so a size of 20 leaves 10 units
      // either way and both wheel directions can be seen unclamped.
      s.size = c.size;
      s.startOffset = {0, 0};
    });
    input().wheel(c.notches);
    e.step();
    EXPECT_NEAR(x(p), c.expectedMove.x, 1e-5f);
    EXPECT_NEAR(y(p), c.expectedMove.y, 1e-5f);
    eng::destroy(&p->object());
    e.step();
  }
}

// The screen is 1280 pixels wide, so x 200 lies outside the boundary and x 900 inside it.
TEST_F(ScrollPanel, WithABoundaryOnlyPointersInsideScrollAndTheWheelStopsZooming) {
  MUI_Scroll* p = makePanel([](MUI_Scroll& s) {
    s.size = {0, 20};
    s.startOffset = {0, 0};
    s.useBoundary = true;
    s.boundary = {0.5f, 0, 1, 1};  // the right half of the screen
  });

  // Left half: a drag neither moves the panel nor lets the wheel move it in that frame.
  beginDrag({200, 200});
  // Five notches this way would lift the panel by 5 units, so a y that stays at 0 shows that the
  // wheel was ignored as well as the drag.
  input().wheel(-5);
  dragBy({0, 300});
  EXPECT_FLOAT_EQ(y(p), 0.0f);
  EXPECT_FALSE(MUI_Scroll::IsAnyScrollingInBoundary());
  EXPECT_FALSE(p->thisScrollingInBoundary);
  input().mouseButton(0, false);
  e.step();

  // Right half: it scrolls and says so until the drag ends.
  beginDrag({900, 200});
  // 72 pixels are a tenth of the screen height, and a tenth of speed 10 is 1 unit. The 40 pixels
  // that crossed the drag threshold add nothing.
  dragBy({0, 72});
  EXPECT_NEAR(y(p), 1.0f, 1e-4f);
  EXPECT_TRUE(MUI_Scroll::IsAnyScrollingInBoundary());
  input().mouseButton(0, false);
  // The flag is checked after two frames, so the test does not demand that it clears in the very
  // frame of the release.
  e.step();
  e.step();
  EXPECT_FALSE(MUI_Scroll::IsAnyScrollingInBoundary());

  // The wheel: outside it zooms as usual, inside it scrolls instead.
  input().mouseMove({200, 300});
  input().wheel(2);
  e.step();
  EXPECT_NEAR(y(p), 1.0f, 1e-4f);
  EXPECT_TRUE(MUI_Input::zoom);
  input().mouseMove({900, 300});
  // Two notches add 2 units to the 1 left by the drag. The panel takes the wheel for itself, so
  // both the zoom flag and the zoom value must be clear afterwards.
  input().wheel(-2);
  e.step();
  EXPECT_NEAR(y(p), 3.0f, 1e-4f);
  EXPECT_FALSE(MUI_Input::zoom);
  EXPECT_EQ(MUI_Input::zoomVal, 0.0f);
}

// An overflow of up to half an interface scale is used as it is; a larger one gets one whole scale
// more. At scale 0.8 an overflow of 0.6 scales is 0.48 units and the travel 1.6 x 0.8 = 1.28. The
// case of exactly 0.5 pins the comparison: it gets no extra.
TEST_F(ScrollPanel, AutomaticTravelIsTheOverflowPlusOneScaleBeyondHalfAScale) {
  // The view of the size-5 camera at 1280 x 720 reaches y 5 at the top.
  struct Case {
    float scale;
    float overflowInScales;
    float expectedInScales;
  };
  for (const Case c : {Case{1, 0.3f, 0.3f}, Case{1, 0.6f, 1.6f}, Case{0.8f, 0.3f, 0.3f}, Case{0.8f, 0.6f, 1.6f},
                       Case{1.25f, 0.5f, 0.5f}}) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", " << c.overflowInScales << " scales above");
    MUI_data::scale = c.scale;
    eng::SceneObject* holder = eng::SceneObject::create("Holder");
    // The holder is activated only once its content exists, so the first automatic calculation
    // already finds something to measure.
    holder->setActive(false);
    holder->transform().setParent(&cam->transform(), false);
    holder->transform().setLocalPosition({0, 0, 10});
    auto* p = holder->addComponent<MUI_Scroll>();
    p->autoCalcSize = true;
    makeContent(*holder, {-2, 1}, {2, 5 + c.overflowInScales * c.scale});
    holder->setActive(true);
    e.stepFrames(2);

    EXPECT_NEAR(p->sizeMin.y, c.expectedInScales * c.scale, 1e-4f) << "downward travel";
    EXPECT_EQ(p->sizeMax.y, 0.0f) << "nothing below the view";
    EXPECT_EQ(p->sizeMin.x, 0.0f) << "orgSize.x is 0: no sideways travel";
    EXPECT_EQ(p->startOffset, (Vec2{0, 0}));
    // Both offsets go far beyond the travel, so the clamped positions show the limits. Content
    // above the view is reached by moving the panel down, hence the negative y; with nothing below
    // the view the panel cannot rise above home.
    p->ScrollOffset(0, -100);
    EXPECT_NEAR(y(p), -c.expectedInScales * c.scale, 1e-4f);
    p->ScrollOffset(0, 100);
    EXPECT_NEAR(y(p), 0.0f, 1e-5f);
    eng::destroy(holder);
    e.step();
  }
}

TEST_F(ScrollPanel, AutomaticTravelIsInThePanelsOwnUnitsAndFollowsTheScreen) {
  // Content 16 units wide under a panel scaled 2 in x: on a 16:9 screen (17.8 units wide) it
  // fits; on 4:3 (13.3 units) it reaches 1.33 units beyond each side, 0.67 panel units.
  MUI_Screen::Simulate({1280, 720, 0, {}});
  eng::SceneObject* holder = eng::SceneObject::create("Holder");
  holder->setActive(false);
  holder->transform().setParent(&cam->transform(), false);
  holder->transform().setLocalPosition({0, 0, 10});
  holder->transform().setLocalScale({2, 1, 1});
  auto* p = holder->addComponent<MUI_Scroll>();
  p->autoCalcSize = true;
  // The non-zero x lets the automatic calculation give sideways travel; with the default x of 0
  // this axis would stay fixed. The size itself is replaced by the calculated one.
  p->size = {10, 0};
  makeContent(*holder, {-8, -1}, {8, 1});
  holder->setActive(true);
  e.stepFrames(2);
  EXPECT_EQ(p->size, (Vec2{0, 0}));
  EXPECT_FALSE(MUI_Scroll::IsAnyScrollActive()) << "content inside the view: the only panel is uncounted";

  MUI_Screen::Simulate({1024, 768, 0, {}});
  e.step();
  // Half the view's width is 5 x 4/3 = 6.67, so the content sticks out by 1.33 on each side. That
  // is more than half a scale, which gives 2.33 world units or 1.17 panel units.
  const float over = 8 - 5 * 4.0f / 3.0f;
  EXPECT_NEAR(p->sizeMin.x, (over + 1) / 2, 1e-4f) << "more than half a scale: plus one, in panel units";
  EXPECT_NEAR(p->sizeMax.x, (over + 1) / 2, 1e-4f);
  // The panel was uncounted while its content fitted, so a change of screen alone must be able to
  // count it again.
  EXPECT_TRUE(MUI_Scroll::IsAnyScrollActive());
  // The limits scale with the panel's own x scale again: (over + 1) world units each way.
  p->ScrollOffset(-100, 0);
  EXPECT_NEAR(x(p), -(over + 1), 1e-4f);
}

// The excluded object reaches y 9 and the hidden one y 30; either would give a far larger travel.
// The child's top at 5.2 is 0.2 above the view, below the half scale that would add one more.
TEST_F(ScrollPanel, TheExcludedObjectsOwnRendererDoesNotCount) {
  eng::SceneObject* holder = eng::SceneObject::create("Holder");
  holder->setActive(false);
  holder->transform().setParent(&cam->transform(), false);
  holder->transform().setLocalPosition({0, 0, 10});
  auto* p = holder->addComponent<MUI_Scroll>();
  eng::SceneObject* tall = makeContent(*holder, {-1, -1}, {1, 9});
  // The parent is itself scaled 2 x 10; makeContent divides that out, so the child still spans the
  // world box given here.
  makeContent(*tall, {-1, -1}, {1, 5.2f}, "Child");
  makeContent(*holder, {-1, -1}, {1, 30}, "Hidden")->setActive(false);
  p->excludeFromAutoCalcSize = tall;
  holder->setActive(true);
  e.step();
  // Called by hand because autoCalcSize is not set on this panel.
  p->AutoCalculateSize();
  EXPECT_NEAR(p->sizeMin.y, 0.2f, 1e-4f) << "only the excluded object's child and no hidden object";
}

TEST_F(ScrollPanel, EnsureVisibleBringsAPointIntoView) {
  struct Case {
    const char* what;
    Vec3 point;
    float startY;
    float expectedY;
  };
  // Travel: y from -5 (lowest) to 5; the view spans y -5..5 and x -8.9..8.9.
  for (const Case c :
       {Case{"already in view", {1, 4.9f, 0}, -3.5f, -3.5f},
        Case{"just above, 1.5 above the lowest", {0, 5.1f, 0}, -3.5f, -5.0f},
        Case{"above, far from the lowest", {0, 5.5f, 0}, 3.0f, 2.5f}, Case{"below the view", {0, -5.5f, 0}, 0.0f, 0.5f},
        Case{"below, beyond the highest", {0, -9, 0}, 3.0f, 5.0f}}) {
    SCOPED_TRACE(c.what);
    MUI_Scroll* p = makePanel([](MUI_Scroll& s) {
      s.size = {0, 10};
      s.startOffset = {0, 0};
    });
    // ScrollTo counts against the local y, so the wanted start position is passed with its sign
    // turned round.
    p->ScrollTo(0, -c.startY);
    ASSERT_NEAR(y(p), c.startY, 1e-5f);
    p->EnsureVisible(c.point);
    EXPECT_NEAR(y(p), c.expectedY, 1e-4f);
    eng::destroy(&p->object());
    e.step();
  }
}

TEST_F(ScrollPanel, EnsureVisibleTreatsTheTitleBarsLowerEdgeAsTheTop) {
  // The bar hangs under the camera and not under the panel, so its lower edge stays at y 4 while
  // the panel scrolls.
  eng::SceneObject* bar = makeContent(*cam, {-8, 4}, {8, 5}, "TitleBar");
  MUI_Scroll* p = makePanel([&](MUI_Scroll& s) {
    s.size = {0, 20};
    s.startOffset = {0, 0};
    s.titleBarOver = bar;
  });
  p->EnsureVisible({0, 4.5f, 0});  // in view, but under the bar
  EXPECT_NEAR(y(p), -0.5f, 1e-4f);
  // The scale changes after the panel has started, so EnsureVisible must use the current value:
  // 0.25 / 0.5 = 0.5 further down, from -0.5 to -1.
  MUI_data::scale = 0.5f;
  p->EnsureVisible({0, 4.25f, 0});  // world distance 0.25 is 0.5 interface units
  EXPECT_NEAR(y(p), -1.0f, 1e-4f);
}

// The bottom of the content is reached at the panel's highest position, y 6. The answer comes from
// the position the panel stored last and not from the transform, until UpdateZoom brings the two
// together.
TEST_F(ScrollPanel, ScrolledToBottomComparesTheLastComputedPosition) {
  MUI_Scroll* p = makePanel();
  EXPECT_FALSE(p->IsScrolledToBottom());
  p->ScrollToBottom();
  EXPECT_FLOAT_EQ(y(p), 6.0f);
  EXPECT_TRUE(p->IsScrolledToBottom());
  p->transform().setLocalPosition({0, 1, 10});  // moved by something else
  EXPECT_TRUE(p->IsScrolledToBottom()) << "still the panel's own last position";
  p->UpdateZoom();
  EXPECT_FALSE(p->IsScrolledToBottom());
  // This puts the panel 0.4 below its highest position, inside the tolerance of 0.5.
  p->ScrollTo(0, -5.6f);
  EXPECT_TRUE(p->IsScrolledToBottom()) << "within 0.5";
  EXPECT_FLOAT_EQ(p->GetScrollPosY(), -5.6f);
}

TEST_F(ScrollPanel, ScrollToBottomBeforeTheStartResetsFirst) {
  eng::SceneObject* o = eng::SceneObject::create("Panel");
  o->transform().setParent(&cam->transform(), false);
  o->transform().setLocalPosition({0, 2, 10});
  auto* p = o->addComponent<MUI_Scroll>();
  // No frame has run since the component was added, so the panel has not started; ScrollToBottom
  // must do that itself to know its home and travel.
  EXPECT_FALSE(p->started);
  p->ScrollToBottom();
  EXPECT_TRUE(p->started);
  EXPECT_FLOAT_EQ(y(p), 8.0f) << "home 2 plus the travel of 6";
}

// The count follows panels being shown and hidden. A second setActive(true) on a shown panel
// changes nothing, so it must not count twice.
TEST_F(ScrollPanel, HidingUncountsAndResetsWhenAskedAndAWrongCountIsOnlyReported) {
  MUI_Scroll* p = makePanel([](MUI_Scroll& s) { s.resetOnDisable = true; });
  MUI_Scroll* q = makePanel();
  EXPECT_EQ(MUI_Scroll::activeScrollsCnt, 2);
  p->ScrollOffset(0, 4);
  q->ScrollOffset(0, 4);
  p->object().setActive(false);
  q->object().setActive(false);
  EXPECT_EQ(MUI_Scroll::activeScrollsCnt, 0);
  EXPECT_FALSE(MUI_Scroll::IsAnyScrollActive());
  EXPECT_FLOAT_EQ(y(p), 0.0f) << "resetOnDisable";
  EXPECT_FLOAT_EQ(y(q), 4.0f) << "the position persists while hidden";
  q->object().setActive(true);
  q->object().setActive(true);
  EXPECT_EQ(MUI_Scroll::activeScrollsCnt, 1) << "counted once";

  // The panel is still shown while the count says zero, so hiding it finds nothing to uncount; the
  // test expects one log line for this.
  MUI_Scroll::activeScrollsCnt = 0;  // as if the count had been lost
  q->object().setActive(false);
  EXPECT_EQ(e.log().count("wrong count of MUI_Scroll"), 1u);
}

// The object stays inactive and no frame runs, so the setters must initialise the panel
// themselves. SetSize takes the full travel and stores half of it. The centre is home plus the
// offset: 1 + 3 = 4 by default and 1 + 4 = 5 after the reset, which gives y 1 to 9 and x -1 to 3.
TEST_F(ScrollPanel, SetSizeAndSetOffsetInitialiseFirstAndMoveTheCentreAtTheNextReset) {
  eng::SceneObject* o = eng::SceneObject::create("Panel");
  o->setActive(false);
  o->transform().setLocalPosition({1, 1, 0});
  auto* p = o->addComponent<MUI_Scroll>();
  p->SetSize({4, 8});
  EXPECT_TRUE(p->initialized);
  EXPECT_EQ(p->size, (Vec2{2, 4}));
  EXPECT_EQ(p->orgPos, (Vec3{1, 1, 0}));
  p->SetOffset({0, 4});
  EXPECT_EQ(p->center, (Vec3{1, 4, 0})) << "the centre waits for the next reset";
  p->ResetScroll();
  EXPECT_EQ(p->center, (Vec3{1, 5, 0}));
  EXPECT_EQ(o->transform().localPosition(), (Vec3{1, 1, 0})) << "home lies at the lowest y";
  p->ScrollOffset(-10, 20);
  EXPECT_EQ(o->transform().localPosition(), (Vec3{-1, 9, 0}));
}

// The height is twice the orthographic size and the width follows the screen's aspect: 10 x 1280 /
// 720 = 17.8. A perspective camera is measured the same way but logged, and a null camera gives
// zero.
TEST_F(ScrollPanel, FrustrumSizeOfTheCameraAndOfAPerspectiveOne) {
  const eng::Camera* c = cam->getComponent<eng::Camera>();
  Vec2 s = MUI_Scroll::GetFrustrumSizeAt(c);
  EXPECT_NEAR(s.x, 10 * 1280.0f / 720.0f, 1e-4f);
  EXPECT_FLOAT_EQ(s.y, 10.0f);
  EXPECT_EQ(e.log().count("Cam not orthographic"), 0u);

  eng::SceneObject* other = eng::SceneObject::create("Perspective");
  auto* p = other->addComponent<eng::Camera>();
  p->orthographicSize = 2;
  s = MUI_Scroll::GetFrustrumSizeAt(p);
  EXPECT_FLOAT_EQ(s.y, 4.0f) << "measured from its orthographic size all the same";
  EXPECT_EQ(e.log().count("Cam not orthographic"), 1u);
  EXPECT_EQ(MUI_Scroll::GetFrustrumSizeAt(nullptr), (Vec2{0, 0}));
}

// Crossing the drag threshold on a movable panel takes the touch from the button, which then gets
// its Up but no Click. A panel of size 0 cannot scroll, so the button keeps the touch and clicks.
TEST_F(ScrollPanel, ADragStartingOnAControlInAMovablePanelScrollsInsteadOfClicking) {
  struct Case {
    Vec2 size;
    bool reset;
    std::vector<std::string> journal;
  };
  // The finger goes up and back down onto the control before it lifts: only a control outside a
  // movable panel still clicks.
  for (const Case& c : {Case{{0, 6}, true, {"Button:Down", "Button:Up"}},
                        Case{{0, 0}, false, {"Button:Down", "Button:Up", "Button:Click"}}}) {
    SCOPED_TRACE(c.reset ? "movable panel" : "panel of size 0");
    uitest::journal().clear();
    MUI_Scroll* p = makePanel([&](MUI_Scroll& s) {
      s.size = c.size;
      s.startOffset = {0, 0};
    });
    eng::SceneObject* button = makeBox("Button", {0, 0, 0});
    button->transform().setParent(&p->transform(), false);
    e.step();
    const Vec2 at = pixelOf(*button);
    // The log carries over from case to case, so only the increase since this point is compared.
    const std::size_t resetsBefore = e.log().count("#input - drag reset MUIObject=Button");
    input().touchBegin(0, at);
    e.step();
    input().touchMove(0, at + Vec2{0, 40});
    e.step();
    // Back on the starting pixel the finger lifts over the button, so a missing click can come
    // only from the drag and not from releasing elsewhere.
    input().touchMove(0, at);
    e.step();
    input().touchEnd(0, at);
    e.step();
    EXPECT_EQ(e.log().count("#input - drag reset MUIObject=Button") - resetsBefore, c.reset ? 1u : 0u);
    EXPECT_EQ(uitest::journal(), c.journal);
    eng::destroy(&p->object());
    e.step();
  }
}

}  // namespace
