// The clipped scroll area: its range and thumbs, dragging the contents and the thumbs, the
// wheel, the late step's deferred changes (scroll-to requests, refits, the proportional carry),
// the clip rectangle on the items' own materials, trimmed and switched-off colliders, and the
// fits to the screen.
//
// The standard list: an area at world (-1, 4) showing 5 x 5 units (x -3.5..1.5, y -1..4) of ten
// rows 4 x 0.8 units, one unit apart from y 3.5 down; laid out from the top, the contents
// (9.8 units and the 0.1 margin) scroll from container y 0 to 5.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_test_util.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "ui/mui_click.hpp"
#include "ui/mui_clipped_scroll.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_message.hpp"
#include "ui/mui_screen.hpp"
#include "ui/mui_scroll.hpp"
#include "ui/ui_test_support.hpp"

namespace {

using eng::Bounds;
using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;

// Content roots are set only on request. Without them the twin list is not found, which the
// fixture near the end of the tests relies on.
eng::TestEngineOptions options(bool withContent) {
  eng::TestEngineOptions o;
  if (withContent) o.contentRoots = eng::defaultContentRoots();
  return o;
}

// The toolkit keeps state in statics that outlive a test's objects, so they are put back around
// each test; otherwise one test's areas and input flags would leak into the next.
void resetStatics() {
  uitest::resetToolkitStatics();
  MUI_ClippedScroll::ResetStatics();
  MUI_Scroll::ResetStatics();
}

// The raw pointers are not owned here: the objects live in the engine's world. A thumb that was
// not asked for stays null.
struct Area {
  MUI_ClippedScroll* s = nullptr;
  SceneObject* obj = nullptr;
  SceneObject* container = nullptr;
  SceneObject* vert = nullptr;
  SceneObject* horz = nullptr;
  // The container's local position is the scroll position: y grows as the contents move up and
  // later rows come into view.
  [[nodiscard]] Vec3 at() const { return container->transform().localPosition(); }
};

class ClippedScrollBase : public ::testing::Test {
 protected:
  // The engine member is built before this body runs, and the destructor's body runs before the
  // engine goes, so both resets happen while the engine is alive.
  explicit ClippedScrollBase(bool withContent) : e(options(withContent)) { resetStatics(); }
  ~ClippedScrollBase() override { resetStatics(); }
  void SetUp() override {
    cam = eng::SceneObject::create("MUI_Camera");
    cam->setLayer(eng::kLayerMUI);
    auto* c = cam->addComponent<eng::Camera>();
    c->orthographic = true;
    // Half the view's height: 10 world units cover the screen from top to bottom, so on 720 pixels
    // one unit is 72 pixels. The drag distances in the tests count on this.
    c->orthographicSize = 5;
    c->nearClip = 0.3f;
    c->farClip = 100;
    c->cullingMask = eng::layerMask({"MUI"});
    // The input dispatcher sits on the camera itself, so it exists before any area is made and
    // sees the first press.
    cam->addComponent<MUI_Input>();
  }

  SceneObject* child(SceneObject& parent, const std::string& name, Vec3 local, Vec3 scale = {1, 1, 1}) {
    SceneObject* o = eng::SceneObject::create(name);
    // The layer has to be set on each object: the camera draws only this layer, and the pointer
    // rays of the tests are limited to the input's layer mask.
    o->setLayer(eng::kLayerMUI);
    o->transform().setParent(&parent.transform(), false);
    o->transform().setLocalPosition(local);
    o->transform().setLocalScale(scale);
    return o;
  }
  // A quad drawn with `material` (none: the engine's default) and, when asked, a unit box collider.
  SceneObject* quad(SceneObject& parent, const std::string& name, Vec3 local, Vec3 scale, const char* material,
                    bool collider = true) {
    SceneObject* o = child(parent, name, local, scale);
    o->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
    auto* r = o->addComponent<eng::MeshRenderer>();
    if (material) r->setSharedMaterial(e.resources().load<eng::Material>(material));
    // The size is in the object's own units, so on a row scaled 4 x 0.8 the box covers exactly the
    // quad. The collider tests compare with these numbers.
    if (collider) o->addComponent<eng::BoxCollider>()->setSize({1, 1, 0.1f});
    return o;
  }

  // An area at world (pos.x, pos.y, 10) under the camera; `configure` runs before its creation.
  Area makeArea(Vec2 pos, Vec2 size, bool vertThumb, bool horzThumb, const std::function<void(Area&)>& configure = {}) {
    Area a;
    // The area's origin is the middle of its top edge: at x -1 with a width of 5 it reaches from
    // -3.5 to 1.5, and from y 4 downwards.
    a.obj = child(*cam, "List", {pos.x, pos.y, 10});
    // Held inactive until the fields below are filled in, so that the component is created with
    // its size, container and thumbs already in place.
    a.obj->setActive(false);
    a.container = child(*a.obj, "Container", {});
    // The thumb starts out covering its whole track: for a 5 x 5 area it is 5 high and centred at
    // local (2.75, -2.5), from y 0 down to -5. The area takes this scale as the full one and
    // shrinks the thumb from it.
    if (vertThumb) a.vert = quad(*a.obj, "Vert", {size.x / 2 + 0.25f, -size.y / 2, -0.1f}, {0.3f, size.y, 1}, nullptr);
    if (horzThumb) a.horz = quad(*a.obj, "Horz", {0, -size.y - 0.25f, -0.1f}, {size.x, 0.3f, 1}, nullptr);
    for (SceneObject* t : {a.vert, a.horz})
      if (t) t->addComponent<MUI_ClippedScroll_Bar>();
    a.s = a.obj->addComponent<MUI_ClippedScroll>();
    a.s->scrollSize = size;
    a.s->container = a.container;
    a.s->scrollbarVert = a.vert;
    a.s->scrollbarHorz = a.horz;
    if (configure) configure(a);
    a.obj->setActive(true);
    return a;
  }
  // Rows 4 x 0.8 one unit apart, the first centred 0.5 below the top edge.
  std::vector<SceneObject*> addRows(Area& a, int n, int first = 0, const char* material = "Materials/UI_Button",
                                    float width = 4) {
    // The number i gives both the name and the place, so a later call with `first` set to the
    // present count continues the list without a gap.
    std::vector<SceneObject*> rows;
    for (int i = first; i < first + n; ++i)
      rows.push_back(quad(*a.container, "Row" + std::to_string(i), {0, -0.5f - static_cast<float>(i), 0},
                          {width, 0.8f, 1}, material));
    return rows;
  }
  Area standardList(const std::function<void(Area&)>& configure = {}) {
    Area a = makeArea({-1, 4}, {5, 5}, true, false, configure);
    // The rows come after the area's creation but before the first step, so that step's layout
    // already measures them. Rows added after a step need ContentsChanged to be counted.
    rows = addRows(a, 10);
    e.step();
    return a;
  }

  [[nodiscard]] Vec2 pixel(Vec3 world) const {
    const Vec3 p = cam->getComponent<eng::Camera>()->worldToScreenPoint(world);
    return {p.x, p.y};
  }
  void beginDrag(Vec2 at, float threshold = 40) {
    // Press and movement are given in separate steps, so that the dispatcher sees a press first
    // and then a pointer that has moved far enough to be a drag.
    input().mouseButton(0, true, at);
    e.step();
    // The movement that starts the drag does not scroll: after these 40 pixels a further 72 leave
    // the contents at 1.0, not at 1.56.
    dragPoint = at + Vec2{0, threshold};
    input().mouseMove(dragPoint);
    e.step();
    ASSERT_TRUE(MUI_Input::drag);
  }
  void dragBy(Vec2 d) {
    // The point is kept between calls, so distances add up from where the drag began. Upward
    // movement is positive and raises the container's y.
    dragPoint += d;
    input().mouseMove(dragPoint);
    e.step();
  }
  void endDrag() {
    // The release is only noticed in a step, so the drag flags may be checked after this helper
    // returns but not between its two lines.
    input().mouseButton(0, false);
    e.step();
  }
  // The object a pointer ray through a world point meets first in the interface layer.
  SceneObject* pressable(Vec3 world) {
    const eng::Ray ray = cam->getComponent<eng::Camera>()->screenPointToRay({pixel(world).x, pixel(world).y, 0});
    // The ray stops at the nearest collider, so a null result means that no enabled collider of
    // the layer lies under the point. This is how trimmed parts are told from pressable ones.
    eng::RaycastHit hit;
    return eng::Physics::raycast(ray, 100, MUI_Input::MUIlayerMask, &hit) ? hit.object() : nullptr;
  }
  eng::ScriptedInputSource& input() { return eng::input::scripted(); }

  // Declared first, so it is built before the other members and destroyed after them; the pointers
  // below refer to objects in its world.
  eng::TestEngine e;
  SceneObject* cam = nullptr;
  std::vector<SceneObject*> rows;
  Vec2 dragPoint{};
};

class ClippedScroll : public ClippedScrollBase {
 protected:
  ClippedScroll() : ClippedScrollBase(true) {}
};

// ---- range and thumbs ------------------------------------------------------------------------

TEST_F(ClippedScroll, TallContentsScrollFromTheTopToATenthBeyondTheirLowerEdge) {
  // The last row's bottom is at 3.5 - 9 - 0.4 = -5.9. Raised by 5 it stands at -0.9, which is the
  // margin of 0.1 above the area's lower edge at -1; hence a range of 5.
  Area a = standardList();
  EXPECT_NEAR(a.s->clipArea.min().y, -1.0f, 1e-5f);
  EXPECT_NEAR(a.s->clipArea.max().x, 1.5f, 1e-5f);
  EXPECT_NEAR(a.s->scrollMargin.min().y, 0.0f, 1e-5f);
  EXPECT_NEAR(a.s->scrollMargin.max().y, 5.0f, 1e-4f);
  EXPECT_EQ(a.s->rangeWidth(), 0.0f) << "no horizontal thumb: no horizontal range";
  EXPECT_TRUE(a.s->HaveClippedContentsY());
  EXPECT_FALSE(a.s->HaveClippedContentsX());

  a.s->ScrollToBottom();
  EXPECT_TRUE(a.s->IsScrolledToBottom());
  const Bounds last = rows.back()->getComponent<eng::Renderer>()->bounds();
  EXPECT_NEAR(last.min().y, a.s->clipArea.min().y + 0.1f, 1e-4f);
  // The area already stands at the bottom, so the whole offset of 10 has to be cut off by the
  // clamp.
  a.s->ScrollOffset(0, 10);
  EXPECT_NEAR(a.at().y, 5.0f, 1e-4f) << "not beyond the range";
  a.s->ScrollToTop();
  EXPECT_EQ(a.at().y, 0.0f);
  EXPECT_TRUE(a.s->IsScrolledToY(0, 0.01f));
  EXPECT_FALSE(a.s->IsScrolledToBottom());
}

TEST_F(ClippedScroll, ContentsNoLargerThanTheAreaGiveNoRangeAHiddenThumbAndNoMovement) {
  // Both thumbs are given, because an axis without one has no range anyway; the zero ranges here
  // must come from the size of the contents. Three rows end at y 1.1, well above the lower edge.
  Area a = makeArea({-1, 4}, {5, 5}, true, true);
  rows = addRows(a, 3);
  e.step();
  EXPECT_EQ(a.s->rangeHeight(), 0.0f);
  EXPECT_EQ(a.s->rangeWidth(), 0.0f);
  EXPECT_FALSE(a.s->HaveClippedContents());
  EXPECT_FALSE(a.vert->ownActive());
  EXPECT_FALSE(a.horz->ownActive());

  // The helper still asserts that the dispatcher is dragging: the press counts as a drag for the
  // input, and it is the area that refuses it.
  beginDrag(pixel({-1, 2, 10}));
  dragBy({0, 200});
  EXPECT_EQ(a.at(), (Vec3{0, 0, 0}));
  EXPECT_FALSE(a.s->IsDragging()) << "an empty range takes no drag";
  endDrag();
  input().mouseMove(pixel({-1, 2, 10}));
  input().wheel(-5);
  e.step();
  EXPECT_EQ(a.at(), (Vec3{0, 0, 0}));
}

TEST_F(ClippedScroll, ARangeOfAThousandthCountsAsNoClippedContents) {
  Area a = standardList();
  struct Case {
    Vec3 max;
    bool x, y;
  };
  for (const Case c : {Case{{0, 0.001f, 0}, false, false}, Case{{0, 0.0011f, 0}, false, true},
                       Case{{0.001f, 0, 0}, false, false}, Case{{0.0011f, 0, 0}, true, false}}) {
    // The range is written straight into the field and no step follows, so no layout can replace
    // it before the checks. A range of exactly 0.001 still counts as none; 0.0011 is the first
    // tried value that counts.
    a.s->scrollMargin = Bounds::fromMinMax({0, 0, 0}, c.max);
    EXPECT_EQ(a.s->HaveClippedContentsX(), c.x) << c.max.x;
    EXPECT_EQ(a.s->HaveClippedContentsY(), c.y) << c.max.y;
    EXPECT_EQ(a.s->HaveClippedContents(), c.x || c.y);
  }
}

TEST_F(ClippedScroll, AnAxisWithoutAThumbNeverScrolls) {
  Area a = makeArea({-1, 4}, {5, 5}, false, false);
  // The rows are 12 wide and end at y -5.9, so both axes would have something to scroll if they
  // had thumbs. The missing thumbs alone keep the range empty.
  rows = addRows(a, 10, 0, "Materials/UI_Button", 12);  // taller and wider than the area
  e.step();
  EXPECT_FALSE(a.s->HaveClippedContents());
  beginDrag(pixel({-1, 2, 10}));
  dragBy({100, 200});
  endDrag();
  input().wheel(-3);
  e.step();
  EXPECT_EQ(a.at(), (Vec3{0, 0, 0}));
}

TEST_F(ClippedScroll, AThumbIsNeverShorterThanAFifthOfTheBar) {
  struct Case {
    int rows;
    float fraction;  // of the full bar: the area's height over the contents' (with the margin)
  };
  // The two middle cases stand on either side of the limit: 25 rows measure 24.8 plus 0.1, and 5 /
  // 24.9 is 0.2008, just over a fifth; 26 rows would give 5 / 25.9 = 0.193 and are held at 0.2.
  for (const Case c : {Case{10, 5 / 9.9f}, Case{25, 5 / 24.9f}, Case{26, 0.2f}, Case{100, 0.2f}}) {
    SCOPED_TRACE(c.rows);
    Area a = makeArea({-1, 4}, {5, 5}, true, false);
    addRows(a, c.rows);
    e.step();
    EXPECT_NEAR(a.vert->transform().localScale().y, 5 * c.fraction, 1e-4f);
    // The thumb's own scale changes with the contents, so the full one is kept apart. Taking the
    // fraction of an already shrunken thumb would make it smaller at each layout.
    EXPECT_EQ(a.s->scrollbarVert_scale.y, 5.0f) << "the full scale stays";
    // Thumbs run along the whole track: top edge at local y 0 at the top, bottom edge at -5
    // at the bottom.
    const float half = a.vert->transform().localScale().y / 2;
    EXPECT_NEAR(a.vert->transform().localPosition().y + half, 0.0f, 1e-4f);
    a.s->ScrollToBottom();
    EXPECT_NEAR(a.vert->transform().localPosition().y - half, -5.0f, 1e-4f);
    // The old area is removed before the next case puts one in the same place, so that each case
    // works with a single area.
    eng::destroy(a.obj);
    e.step();
  }
}

// ---- dragging and the wheel ------------------------------------------------------------------

TEST_F(ClippedScroll, AContentDragFollowsThePointerAndStopsWithIt) {
  Area a = standardList();
  beginDrag(pixel({5, 0, 10}));  // anywhere on the screen: the area has no boundary
  EXPECT_TRUE(a.s->IsDragging());
  dragBy({0, 72});  // one world unit
  EXPECT_NEAR(a.at().y, 1.0f, 1e-4f);
  EXPECT_TRUE(MUI_Input::IsDraggingItem()) << "the dispatcher sees a drag over an area with clipped contents";
  // A step with the button held and the pointer still: contents that kept any speed from the last
  // movement would drift here.
  dragBy({0, 0});
  EXPECT_NEAR(a.at().y, 1.0f, 1e-4f) << "no inertia";
  // 1000 pixels are almost 14 units, far more than the single unit scrolled, so the contents must
  // stop at the top.
  dragBy({0, -1000});
  EXPECT_EQ(a.at().y, 0.0f);
  endDrag();
  EXPECT_FALSE(a.s->IsDragging());
}

TEST_F(ClippedScroll, WithABoundaryOnlyPointersOverTheAreaDragAndWheel) {
  // The flag is set through the callback, before the area's creation. It limits dragging and the
  // wheel to pointers inside x -3.5..1.5 and y -1..4.
  Area a = standardList([](Area& x) { x.s->useBoundary = true; });
  beginDrag(pixel({5, 0, 10}));  // right of the area
  dragBy({0, 72});
  EXPECT_EQ(a.at().y, 0.0f);
  endDrag();
  beginDrag(pixel({-1, 0, 10}));
  dragBy({0, 72});
  EXPECT_NEAR(a.at().y, 1.0f, 1e-4f);
  // 800 pixels are about 11 units to the right. Even the step that carries the pointer out does
  // not scroll, although it also goes up by one unit.
  dragBy({800, 72});  // the recorded pointer leaves the area: nothing moves from then on
  dragBy({0, 72});
  EXPECT_NEAR(a.at().y, 1.0f, 1e-4f);
  endDrag();

  input().mouseMove(pixel({5, 0, 10}));
  input().wheel(-4);
  e.step();
  EXPECT_NEAR(a.at().y, 1.0f, 1e-4f);
  input().mouseMove(pixel({-1, 0, 10}));
  // Four notches backward move the contents by 4 x 0.5 = 2 units, from 1 to 3. The same turn with
  // the pointer outside has just left them at 1.
  input().wheel(-4);
  e.step();
  EXPECT_NEAR(a.at().y, 3.0f, 1e-4f);
  EXPECT_EQ(MUI_ClippedScroll::GetActiveScroll(pixel({-1, 0, 10})), a.s);
  EXPECT_EQ(MUI_ClippedScroll::GetActiveScroll(pixel({5, 0, 10})), nullptr);
  EXPECT_FALSE(a.s->IsScreenPointInBounds(pixel({5, 0, 10})));
}

TEST_F(ClippedScroll, TheWheelMovesFiveUnitsPerUnitForwardTowardsTheTop) {
  Area a = standardList();
  struct Case {
    float notches;
    float expectedY;  // from 3
  };
  // One notch is half a unit of the container, and 0.9 of a notch does nothing. The last two cases
  // would reach 3 + 10 = 13 and 3 - 10 = -7 and are clamped to the ends of the range, 5 and 0.
  for (const Case c : {Case{0.9f, 3}, Case{1, 2.5f}, Case{2, 2}, Case{-2, 4}, Case{-20, 5}, Case{20, 0}}) {
    // Each case starts again from 3, so that one turn's result does not become the next one's
    // start. No change is pending, so the call takes effect at once.
    a.s->ScrollTo(0, 3);
    input().wheel(c.notches);
    e.step();
    EXPECT_NEAR(a.at().y, c.expectedY, 1e-4f) << c.notches << " notches";
  }
}

TEST_F(ClippedScroll, WithBothAxesScrollableTheWheelMovesOnlyTheVerticalOne) {
  Area both = makeArea({-1, 4}, {5, 5}, true, true);
  addRows(both, 10, 0, "Materials/UI_Button", 8);
  e.step();
  ASSERT_TRUE(both.s->HaveClippedContentsX());
  ASSERT_TRUE(both.s->HaveClippedContentsY());
  // The resting x is read instead of assumed; the test only needs it to be the same after the
  // wheel.
  const float x = both.at().x;
  input().wheel(-2);
  e.step();
  EXPECT_NEAR(both.at().y, 1.0f, 1e-4f);
  EXPECT_EQ(both.at().x, x);
  // An area without a boundary takes the wheel from anywhere on the screen, so this one has to be
  // gone before the next is tried.
  eng::destroy(both.obj);
  e.step();

  Area sideways = makeArea({-1, 4}, {5, 5}, false, true);
  // Two rows fit the height, and there is no vertical thumb, so only the horizontal axis has a
  // range.
  addRows(sideways, 2, 0, "Materials/UI_Button", 8);
  e.step();
  // Contents 8 wide centred on the area: 1.5 beyond each side.
  EXPECT_NEAR(sideways.s->scrollMargin.min().x, -1.5f, 1e-4f);
  EXPECT_NEAR(sideways.s->scrollMargin.max().x, 1.5f, 1e-4f);
  // Forward raises x by 2 x 0.5 = 1, which brings the left part of the contents into view, while
  // on a vertical area forward lowers y and brings the upper part into view.
  input().wheel(2);
  e.step();
  EXPECT_NEAR(sideways.at().x, 1.0f, 1e-4f) << "a sideways area takes the wheel on x";
}

TEST_F(ClippedScroll, DraggingTheThumbMovesTheContentsAlongTheWholeRange) {
  Area a = standardList();
  // The thumb's place is read after the first layout: it has been shortened to 5 x 5 / 9.9 = 2.53
  // units and moved to the top of its track, so its centre is no longer the one it was made with.
  const Vec3 thumb = a.vert->transform().position();
  input().mouseButton(0, true, pixel(thumb));
  e.step();
  EXPECT_TRUE(a.s->scrollbarVertDown);
  EXPECT_TRUE(MUI_Input::moveScrollbar);
  // One pixel is enough here, where the drags of the contents in these tests are started with 40.
  // The press marks the thumb as down, and the first movement turns that mark into a thumb drag.
  dragPoint = pixel(thumb) + Vec2{0, -1};  // a thumb follows from the first pixel
  input().mouseMove(dragPoint);
  e.step();
  ASSERT_TRUE(MUI_Input::drag);
  EXPECT_TRUE(a.s->dragScrollbarVert);
  EXPECT_FALSE(a.s->scrollbarVertDown);
  // The thumb travels 5 x (1 - 5 / 9.9) units; half of it is half the range.
  const float travel = 5 * (1 - 5 / 9.9f);
  // The pointer goes down and the contents go up: the sign is opposite to that of dragging the
  // contents themselves.
  dragBy({0, -travel / 2 * 72});
  EXPECT_NEAR(a.at().y, 2.5f, 0.02f);
  dragBy({0, -1000});
  EXPECT_NEAR(a.at().y, 5.0f, 1e-3f);
  EXPECT_TRUE(a.s->IsScrolledToBottom());
  endDrag();
  EXPECT_FALSE(a.s->dragScrollbarVert);

  // A release without a drag lets go of the thumb.
  input().mouseButton(0, true, pixel(a.vert->transform().position()));
  e.step();
  EXPECT_TRUE(a.s->scrollbarVertDown);
  input().mouseButton(0, false);
  e.step();
  EXPECT_FALSE(a.s->scrollbarVertDown);
}

TEST_F(ClippedScroll, EnsureVisibleScrollsAPointToTheNearestEdge) {
  Area a = standardList();
  // Points are given in world space, not in the container's: y 2 lies between the area's edges -1
  // and 4, so nothing has to move.
  a.s->EnsureVisible({0, 2, 0});
  EXPECT_EQ(a.at().y, 0.0f) << "in view";
  // The point is 3.9 below the lower edge at -1, and the contents rise by exactly that much, with
  // no extra margin.
  a.s->EnsureVisible({0, -4.9f, 0});  // the seventh row's bottom
  EXPECT_NEAR(a.at().y, 3.9f, 1e-4f);
  // The point is 0.5 above the upper edge at 4, so the contents go back down by 0.5, from 3.9 to
  // 3.4.
  a.s->EnsureVisible({0, 4.5f, 0});
  EXPECT_NEAR(a.at().y, 3.4f, 1e-4f);
  a.s->EnsureVisible({9, 4.5f, 0});
  EXPECT_NEAR(a.at().x, 0.0f, 1e-6f) << "no horizontal range: x is left alone";
}

// ---- the late step ---------------------------------------------------------------------------

TEST_F(ClippedScroll, ScrollToDuringAPendingChangeWaitsForTheLateStep) {
  Area a = standardList();
  // This only marks the change; the new measuring is done in the late step. Until then the old
  // range may be wrong, which is why the next request is kept and not carried out.
  a.s->ContentsChanged();
  a.s->ScrollTo(0, 2);
  EXPECT_EQ(a.at().y, 0.0f) << "held";
  EXPECT_EQ(a.s->scrollToAfterContentsChanged, (Vec2{0, 2}));
  e.step();
  EXPECT_NEAR(a.at().y, 2.0f, 1e-5f);
  // The stored request is cleared once it is used; otherwise each later change of the contents
  // would scroll to it again.
  EXPECT_EQ(a.s->scrollToAfterContentsChanged, (Vec2{0, 0}));

  // With nothing pending the offset acts at once, on top of the 2 set by the late step, and gives
  // the 3 expected below.
  a.s->ScrollOffset(0, 1);
  a.s->ContentsChanged();
  // The stored field uses (0, 0) for "nothing asked", so while a change is pending this call
  // leaves the position alone.
  a.s->ScrollTo(0, 0);  // (0, 0) is no request
  e.step();
  EXPECT_NEAR(a.at().y, 3.0f, 1e-5f) << "where the late step put it";

  a.s->ScrollTo(0, 1);
  EXPECT_NEAR(a.at().y, 1.0f, 1e-5f) << "without a pending change it moves at once";
  EXPECT_NEAR(a.s->GetScrollPosY(), 1.0f, 1e-5f);
}

TEST_F(ClippedScroll, AContentsChangeKeepsThePositionClampedToTheNewRange) {
  Area a = standardList();
  // Between the coming range of 3 and the present one of 5, so that the shrinking has to move it.
  a.s->ScrollTo(0, 4.5f);
  for (int i = 8; i < 10; ++i) rows[static_cast<std::size_t>(i)]->setActive(false);
  a.s->ContentsChanged();
  e.step();
  // With eight rows left the lowest edge is at 3.5 - 7 - 0.4 = -3.9, and 3 units bring it to -0.9,
  // the margin above the area's lower edge.
  EXPECT_NEAR(a.s->scrollMargin.max().y, 3.0f, 1e-4f) << "hidden rows are not measured";
  EXPECT_NEAR(a.at().y, 3.0f, 1e-4f);
  for (int i = 8; i < 10; ++i) rows[static_cast<std::size_t>(i)]->setActive(true);
  eng::sendMessage(*a.obj, mui_msg::ContentsChanged);  // also reached as the message
  e.step();
  EXPECT_NEAR(a.s->scrollMargin.max().y, 5.0f, 1e-4f);
  // The range is 5 again but the position stays at the clamped 3: the earlier 4.5 is not
  // remembered.
  EXPECT_NEAR(a.at().y, 3.0f, 1e-4f);
}

TEST_F(ClippedScroll, TheProportionalCarryKeepsTheFractionOfTheRange) {
  Area a = standardList();
  a.s->ScrollTo(0, 4);  // 0.8 of the range 5
  // Twenty rows end at y -15.9, which gives a range of 15, and 0.8 of that is the 12 expected
  // below. Without the flag the position would stay at 4.
  addRows(a, 10, 10);
  a.s->keepProportionalContainerSizeAfterChanges = true;
  a.s->ContentsChanged();
  e.step();
  EXPECT_NEAR(a.s->scrollMargin.max().y, 15.0f, 1e-3f);
  EXPECT_NEAR(a.at().y, 12.0f, 1e-3f);
  EXPECT_FALSE(a.s->keepProportionalContainerSizeAfterChanges) << "used once";

  // From no range at all: the middle of the new one.
  Area b = makeArea({5, 4}, {3, 5}, true, false);
  addRows(b, 3);
  e.step();
  ASSERT_EQ(b.s->rangeHeight(), 0.0f);
  addRows(b, 7, 3);
  b.s->keepProportionalContainerSizeAfterChanges = true;
  b.s->ContentsChanged();
  e.step();
  EXPECT_NEAR(b.at().y, 2.5f, 1e-3f);
}

TEST_F(ClippedScroll, ZoomingScalesTheRootAndKeepsTheContainerAtTheSameFraction) {
  Area a = makeArea({-1, 4}, {5, 5}, true, false);
  // The rows hang under one object inside the container, because zooming scales that object while
  // the container has to keep its scale of 1.
  SceneObject* map = child(*a.container, "Map", {});
  for (int i = 0; i < 10; ++i)
    quad(*map, "Row", {0, -0.5f - static_cast<float>(i), 0}, {4, 0.8f, 1}, "Materials/UI_Button");
  a.s->SetZoomContents(map, 0.5f, 2, 1);
  e.step();
  ASSERT_TRUE(a.s->HaveZoomContents());
  a.s->ScrollTo(0, 2.5f);  // the middle
  input().mouseMove(pixel({-1, 2, 10}));
  input().wheel(2);  // zoomVal 0.5: an area with zoom contents keeps it
  e.step();
  // Two notches take the scale from 1 to 1.5. The container does not scroll by the 2 x 0.5 units
  // that the same turn would give an area without zoom contents.
  EXPECT_NEAR(map->transform().localScale().x, 1.5f, 1e-5f);
  // The rows at 1.5 times their size: from 3.85 down to -10.85, and the margin.
  const float range = a.s->rangeHeight();
  EXPECT_NEAR(range, 9.95f, 1e-3f);
  // The middle stays the middle: 2.5 of 5 before the zoom becomes 4.975 of 9.95 after it.
  EXPECT_NEAR(a.at().y, range / 2, 1e-3f) << "the wheel zooms instead of scrolling";
  // Far more turning than is needed to reach the limit, so that the exact comparison below tests
  // the clamp and not a sum of steps.
  for (int i = 0; i < 10; ++i) {
    input().wheel(10);
    e.step();
  }
  EXPECT_EQ(map->transform().localScale().x, 2.0f) << "zoomMax";
}

// ---- fitting to the contents and the screen ---------------------------------------------------

TEST_F(ClippedScroll, TheFitToTheContentsStopsAboveTheScreenBottom) {
  // The window reaches from y -1.5 to 4.5 and so stands half a unit beyond the area on every side;
  // the fit has to keep that border. It has no collider, so it cannot catch the pointer's rays.
  SceneObject* bkg = quad(*cam, "Bkg", {-1, 1.5f, 11}, {6, 6, 1}, "Materials/UI_Window", false);
  Area a = makeArea({-1, 4}, {5, 5}, true, false, [&](Area& x) {
    x.s->clipBkgToScreen = bkg;
    x.s->autoAdjustToContents = true;
  });
  rows = addRows(a, 10);
  e.step();
  // Fitted to 9.9 units, the window would reach y -6.4: it is cut at the screen's bottom plus
  // the margin (-4.8), and the area with it.
  const Bounds b = bkg->getComponent<eng::Renderer>()->bounds();
  EXPECT_NEAR(b.min().y, -4.8f, 1e-3f);
  EXPECT_NEAR(b.max().y, 4.5f, 1e-3f) << "the top stays";
  // The cut window ends at -4.8 and the border is 0.5, so the area ends at -4.3: 8.3 units below
  // its top at 4. The last row's bottom at -5.9 then needs 1.7 units to reach -4.2.
  EXPECT_NEAR(a.s->scrollSize.y, 8.3f, 1e-3f);
  EXPECT_NEAR(a.s->clipArea.min().y, -4.3f, 1e-3f);
  EXPECT_NEAR(a.s->rangeHeight(), 1.7f, 1e-3f);
  EXPECT_NEAR(a.s->scrollbarVert_scale.y, 8.3f, 1e-3f) << "the thumb's full scale follows the area";
  EXPECT_NEAR(a.vert->transform().localPosition().y + a.vert->transform().localScale().y / 2, 0.0f, 1e-3f);

  // More rows: the fit and the cut give the same height, so the position is kept.
  a.s->ScrollTo(0, 1.5f);
  std::vector<SceneObject*> more = addRows(a, 5, 10);
  a.s->ContentsChanged();
  e.step();
  EXPECT_NEAR(a.s->scrollSize.y, 8.3f, 1e-3f);
  EXPECT_NEAR(a.at().y, 1.5f, 1e-3f);

  // A refit that changes the height by 0.1 or more shows the contents from the top.
  a.s->clipScreenBottomMargin = 2;
  a.s->ContentsChanged();
  e.step();
  EXPECT_NEAR(a.s->scrollSize.y, 6.5f, 1e-3f);
  EXPECT_GT(a.s->rangeHeight(), 0.0f);
  EXPECT_EQ(a.at().y, 0.0f);

  // Few rows: the window shrinks with the area and never below one unit of height.
  for (SceneObject* r : rows) r->setActive(false);
  for (SceneObject* r : more) r->setActive(false);
  a.s->ContentsChanged();
  e.step();
  EXPECT_NEAR(a.s->scrollSize.y, 1.0f, 1e-4f);
  EXPECT_FALSE(a.vert->ownActive());
}

TEST_F(ClippedScroll, AScreenWideAreaFollowsTheScreensWidthAndKeepsItemsAtTheLeftEdge) {
  // The screen is set before the area is made, because the callback already asks for the width of
  // the screen during the set-up.
  MUI_Screen::Simulate({1280, 720, 0, {}});
  Area a = makeArea({0, 4}, {5, 5}, true, true, [](Area& x) { x.s->SetExtendHorzSizeToScreen(); });
  rows = addRows(a, 2, 0, "Materials/UI_Button", 16);
  e.step();
  // The distance from the area's left edge to the row's centre. In the 5-unit area the row stood
  // in the middle, 2.5 from that edge; when the area widens around its origin, the contents must
  // move left to keep it.
  auto leftGap = [&] {
    return rows[0]->transform().position().x - (a.obj->transform().position().x - a.s->scrollSize.x / 2);
  };
  // The view is 10 units high, so its width is 10 times the aspect ratio, 17.78 here; the area
  // takes 0.2 less. On the 1024 x 768 screen below the same sum gives 13.13.
  const float wide = 10 * 1280.0f / 720.0f - 0.2f;
  EXPECT_NEAR(a.s->scrollSize.x, wide, 1e-4f);
  EXPECT_NEAR(leftGap(), 2.5f, 1e-4f) << "where it stood from the left edge of the 5-unit area";
  // The horizontal thumb's full scale grows in the same proportion as the area, from 5 by the
  // factor wide / 5.
  EXPECT_NEAR(a.s->scrollbarHorz_scale.x, 5 * wide / 5, 1e-3f);
  EXPECT_NEAR(a.vert->transform().localPosition().x, wide / 2 + 0.25f, 1e-4f);
  EXPECT_FALSE(a.s->HaveClippedContentsX()) << "16 units fit 17.6";

  MUI_Screen::Simulate({1024, 768, 0, {}});
  // Nothing is called on the area: the step itself notices the new screen size. The rows of 16
  // units no longer fit 13.13, so the range and the thumb appear.
  e.step();
  const float narrow = 10 * 1024.0f / 768.0f - 0.2f;
  EXPECT_NEAR(a.s->scrollSize.x, narrow, 1e-4f);
  EXPECT_NEAR(leftGap(), 2.5f, 1e-4f);
  EXPECT_TRUE(a.s->HaveClippedContentsX()) << "the range was refitted";
  EXPECT_TRUE(a.horz->ownActive());

  // The contents are shifted by the change of width, so a second call on the same screen must find
  // no change; a shift counted from the first width would move the rows again.
  const Vec3 rowAt = rows[0]->transform().localPosition();
  a.s->AdjustHorzSizeToScreen();
  EXPECT_EQ(rows[0]->transform().localPosition(), rowAt) << "twice on one screen changes nothing";
  EXPECT_NEAR(a.s->scrollSize.x, narrow, 1e-4f);
}

// ---- materials -------------------------------------------------------------------------------

TEST_F(ClippedScroll, ItemsDrawWithTwinsCarryingTheirOwnAreasRectangle) {
  Area a = standardList();
  // A second area with another rectangle whose rows use the same material, so that a rectangle
  // written to the shared twin would show up as a wrong value in one of the two.
  Area b = makeArea({5, 3}, {3, 2}, true, false);
  std::vector<SceneObject*> other = addRows(b, 4);
  // The x scale of 0.25 undoes the row's scale of 4, so the text is not stretched; the small
  // negative z puts it in front of the row.
  SceneObject* label = child(*rows[0], "Label", {0, 0, -0.01f}, {0.25f, 1, 1});
  auto* tm = label->addComponent<eng::TextMesh>();
  tm->setFont(e.resources().load<eng::Font>("UI/Fonts/MUI_Font"));
  tm->setText("Row 0");
  // A text in the default font that has not drawn yet, so it has no material of its own so far.
  SceneObject* plain = child(*rows[1], "Plain", {0, 0, -0.01f}, {0.25f, 1, 1});
  plain->addComponent<eng::TextMesh>()->setText("Row 1");
  // Makes sure that the case is the intended one: a renderer with no material at all when the area
  // looks for twins.
  ASSERT_TRUE(plain->getComponent<eng::Renderer>()->sharedMaterials().empty());
  // The area was laid out before the texts were added, so it has to be told of them before the
  // next late step gives them their twins.
  a.s->ContentsChanged();
  e.step();

  // Returns the rectangle in the order least x, greatest x, least y, greatest y, read from the
  // material that the renderer holds at the moment.
  auto clip = [](SceneObject* o) {
    const auto m = o->getComponent<eng::Renderer>()->sharedMaterial();
    return std::vector<float>{m->getFloat("_ClipMinX"), m->getFloat("_ClipMaxX"), m->getFloat("_ClipMinY"),
                              m->getFloat("_ClipMaxY")};
  };
  const auto m = rows[3]->getComponent<eng::Renderer>()->sharedMaterial();
  EXPECT_EQ(m->name, "UI_Button_Clip (Instance)") << "the renderer's own copy of the twin";
  EXPECT_TRUE(MUI_ClippedScroll::IsClippingMaterial(m.get()));
  EXPECT_EQ(clip(rows[3]), (std::vector<float>{-3.5f, 1.5f, -1, 4}));
  // The second area's origin is (5, 3) with a size of 3 x 2, hence x 3.5..6.5 and y 1..3.
  EXPECT_EQ(clip(other[0]), (std::vector<float>{3.5f, 6.5f, 1, 3}));
  const auto shared = e.resources().load<eng::Material>("Materials/UI_Button_Clip");
  EXPECT_LT(shared->getFloat("_ClipMinX"), -1e20f) << "the shared twin is never given a rectangle";

  const auto tmat = label->getComponent<eng::Renderer>()->sharedMaterial();
  EXPECT_EQ(tmat->name, "UI_Text_Clip (Instance)");
  EXPECT_EQ(tmat->mainTexture(), tm->atlasTexture()) << "the text's atlas goes onto the twin";
  EXPECT_EQ(clip(label)[2], -1.0f);
  EXPECT_EQ(plain->getComponent<eng::Renderer>()->sharedMaterial()->name, "UI_Text_Clip (Instance)");
  EXPECT_EQ(clip(plain)[3], 4.0f);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);

  // Objects outside areas open their windows; the walk does not enter the areas.
  SceneObject* loose = quad(*cam, "Loose", {7, -4, 10}, {1, 1, 1}, "Materials/UI_Button_Clip");
  MUI_ClippedScroll::UpdateMaterialsForObjectsWithoutClippedScroll(*cam);
  // The window is opened to 100 units on each side of the object's own position: 7 - 100 = -93 and
  // 7 + 100 = 107, -4 - 100 = -104 and -4 + 100 = 96.
  EXPECT_EQ(clip(loose), (std::vector<float>{-93, 107, -104, 96}));
  EXPECT_EQ(clip(rows[3]), (std::vector<float>{-3.5f, 1.5f, -1, 4}));
  MUI_ClippedScroll::UpdateMaterialForObjectWithoutClippedScroll(*rows[3]);
  EXPECT_EQ(clip(rows[3])[0], -3.5f) << "nothing for an object inside an area";
}

TEST_F(ClippedScroll, AMaterialWithoutTwinIsReportedAtEveryPassAndStillGetsTheRectangle) {
  Area a = makeArea({-1, 4}, {5, 5}, true, false);
  // This material can be loaded but has no entry in the twin list, which is a different case from
  // the list itself being missing.
  SceneObject* odd = quad(*a.container, "Odd", {0, -1, 0}, {1, 1, 1}, "Materials/UI_Fade");
  e.step();
  const std::string message = "Odd - material UI_Fade is missing in the materials list of ClippedMaterials";
  EXPECT_EQ(e.log().count(message), 1u);
  // Starts a second pass over the same item. It already carries its own copy by then, and the
  // message still has to name the original material.
  a.s->ContentsChanged();
  e.step();
  EXPECT_EQ(e.log().count(message), 2u);
  const auto m = odd->getComponent<eng::Renderer>()->sharedMaterial();
  EXPECT_EQ(m->name, "UI_Fade (Instance)") << "keeps its look";
  EXPECT_EQ(m->getFloat("_ClipMaxY"), 4.0f);
}

TEST_F(ClippedScroll, IgnoredChildrenAreNeitherClippedMeasuredNorTrimmed) {
  Area a = makeArea({-1, 4}, {5, 5}, true, false);
  rows = addRows(a, 3);
  // The quad spans world y 0 down to -12: it would give a range if it were measured and lose part
  // of its box if it were trimmed. Standing across the edge makes all three checks meaningful.
  SceneObject* tall = quad(*a.container, "Tall", {0, -10, 0}, {1, 12, 1}, "Materials/UI_Button");
  // Has to come before the first step, since that step already measures, clips and trims the
  // children.
  a.s->AddIgnoredNotClippedChild(tall);
  e.step();
  EXPECT_EQ(a.s->rangeHeight(), 0.0f) << "not measured";
  EXPECT_EQ(tall->getComponent<eng::Renderer>()->sharedMaterial()->name, "UI_Button");
  EXPECT_TRUE(tall->getComponent<eng::BoxCollider>()->enabled());
  EXPECT_EQ(tall->getComponent<eng::BoxCollider>()->size(), (Vec3{1, 1, 0.1f}));
}

// ---- colliders -------------------------------------------------------------------------------

TEST_F(ClippedScroll, CollidersAreTrimmedToTheAreaOrSwitchedOff) {
  Area a = standardList();
  // The colliders are fitted inside this call, so the checks below need no step in between.
  a.s->ScrollTo(0, 0.5f);
  // Row 0 now spans y 3.6..4.4 and row 5 -1.4..-0.6: half of each is inside; row 6 is below.
  auto* top = rows[0]->getComponent<eng::BoxCollider>();
  auto* half = rows[5]->getComponent<eng::BoxCollider>();
  EXPECT_TRUE(half->enabled());
  EXPECT_NEAR(half->size().y, 0.5f, 1e-4f);
  // The box is in the row's own units, from -0.5 to 0.5. Keeping the upper half leaves 0 to 0.5,
  // so the height is 0.5 and the centre 0.25; the top row keeps its lower half and gets -0.25.
  EXPECT_NEAR(half->center().y, 0.25f, 1e-4f);
  EXPECT_NEAR(half->size().x, 1.0f, 1e-5f);
  EXPECT_NEAR(half->size().z, 0.1f, 1e-6f) << "depth untouched";
  EXPECT_NEAR(top->size().y, 0.5f, 1e-4f);
  EXPECT_NEAR(top->center().y, -0.25f, 1e-4f);
  EXPECT_EQ(pressable({-1, -0.8f, 10}), rows[5]) << "the visible half can be pressed";
  EXPECT_EQ(pressable({-1, -1.2f, 10}), nullptr) << "the hidden half cannot";
  EXPECT_FALSE(rows[6]->getComponent<eng::BoxCollider>()->enabled());
  EXPECT_TRUE(a.s->IsClippedOutChild(rows[6]));
  EXPECT_FALSE(a.s->IsClippedOutChild(rows[5]));

  a.s->ScrollTo(0, 0);
  EXPECT_EQ(half->enabled(), false) << "row 5 is wholly below now";
  // The first box seen is kept, and each fit starts from it. Trimming the trimmed box again would
  // make it shrink with each scroll and not grow back.
  EXPECT_EQ(top->size(), (Vec3{1, 1, 0.1f})) << "inside again: the first-seen box";
  EXPECT_EQ(top->center(), (Vec3{0, 0, 0}));
  // Row 5 is centred at -1.5 + 1.6 = 0.1 and lies wholly inside, after having been half inside and
  // then wholly outside.
  a.s->ScrollTo(0, 1.6f);
  EXPECT_TRUE(half->enabled());
  EXPECT_FALSE(a.s->IsClippedOutChild(rows[5]));
  EXPECT_EQ(half->size(), (Vec3{1, 1, 0.1f}));
}

TEST_F(ClippedScroll, AHiddenOrDisabledItemKeepsItsColliderAsItsOwnerLeftIt) {
  Area a = standardList();
  // Rows 7 and 8 start below the area with their colliders off.
  ASSERT_FALSE(rows[7]->getComponent<eng::BoxCollider>()->enabled());
  // Scrolled to the bottom, rows 7 and 8 stand wholly inside at y 1.5 and 0.5, where the area
  // would switch their colliders on. A renderer that is off and a disabled button must each
  // prevent that; row 9 is the ordinary one to compare with.
  rows[7]->getComponent<eng::Renderer>()->setEnabled(false);
  auto* effect = rows[8]->addComponent<MUI_click_Effect>();
  effect->Disable();
  a.s->ScrollToBottom();
  EXPECT_FALSE(rows[7]->getComponent<eng::BoxCollider>()->enabled()) << "renderer off";
  EXPECT_FALSE(rows[8]->getComponent<eng::BoxCollider>()->enabled()) << "disabled button";
  EXPECT_TRUE(rows[9]->getComponent<eng::BoxCollider>()->enabled());
  // A row whose renderer is off keeps an on collider as well, wherever it goes.
  rows[9]->getComponent<eng::Renderer>()->setEnabled(false);
  a.s->ScrollToTop();
  EXPECT_FALSE(rows[9]->getComponent<eng::BoxCollider>()->enabled()) << "wholly outside: off all the same";
}

TEST_F(ClippedScroll, OnlyBoxCollidersAreSwitchedAndIgnoredSubtreesAreLeftAlone) {
  Area a = makeArea({-1, 4}, {5, 5}, true, false);
  rows = addRows(a, 10);
  // Row 9 has both a sphere and the box made with the quad, so the test shows that the two are
  // handled separately on one object.
  auto* sphere = rows[9]->addComponent<eng::SphereCollider>();
  SceneObject* group = child(*a.container, "Group", {0, -20, 0});
  SceneObject* deep = quad(*group, "Deep", {0, 0, 0}, {1, 1, 1}, "Materials/UI_Button");
  // The null entry shows that the list may have gaps. The group lies at world y -16, so without
  // its entry the collider below it would be switched off as wholly outside.
  a.s->ignoreCollidersOfSubobjects = {nullptr, group};
  e.step();
  const std::string message = "Error - Row9 - collider inside ClippedScroll must be BoxCollider";
  // One step may fit the colliders more than once, so the count is only compared with a later one
  // and not with a fixed number.
  const std::size_t once = e.log().count(message);
  EXPECT_GE(once, 1u);
  EXPECT_TRUE(sphere->enabled()) << "never switched";
  EXPECT_FALSE(rows[9]->getComponent<eng::BoxCollider>()->enabled()) << "its box collider is";
  a.s->ScrollOffset(0, 0.5f);
  EXPECT_GT(e.log().count(message), once) << "at every collider pass";
  EXPECT_TRUE(deep->getComponent<eng::BoxCollider>()->enabled()) << "under an ignored object";
  EXPECT_FALSE(a.s->IsClippedOutChild(deep));
}

// ---- creation faults -------------------------------------------------------------------------

TEST_F(ClippedScroll, ContainerAndScaleFaultsAreReportedAndTheAreaGoesOn) {
  struct Case {
    const char* what;
    bool container;
    Vec3 containerPos;
    Vec3 containerScale;
    Vec3 areaScale;
    const char* message;
  };
  for (const Case c :
       {Case{"no container", false, {}, {1, 1, 1}, {1, 1, 1}, "container is null"},
        Case{
            "moved container", true, {0, 0.5f, 0}, {1, 1, 1}, {1, 1, 1}, "container x,y must be 0 and scale must be 1"},
        Case{"scaled container", true, {}, {2, 1, 1}, {1, 1, 1}, "container x,y must be 0 and scale must be 1"},
        Case{"scaled area", true, {}, {1, 1, 1}, {1, 0.5f, 1}, "scroll main object scale must be 1"}}) {
    SCOPED_TRACE(c.what);
    // The log goes on through the whole loop and two of the cases share one message, so each case
    // counts from where the log stood before it.
    const std::size_t before = e.log().count(c.message);
    Area a = makeArea({-1, 4}, {5, 5}, true, false, [&](Area& x) {
      x.container->transform().setLocalPosition(c.containerPos);
      x.container->transform().setLocalScale(c.containerScale);
      x.obj->transform().setLocalScale(c.areaScale);
      // Only the component loses its container; the object still exists, so the rows below can be
      // added in this case too.
      if (!c.container) x.s->container = nullptr;
    });
    addRows(a, 10);
    e.step();
    EXPECT_EQ(e.log().count(c.message), before + 1);
    // The creation has already reported its fault; the drag takes the area through its input
    // handling in that state, to show that it goes on running.
    beginDrag(pixel({-1, 2, 10}));
    dragBy({0, 50});
    endDrag();
    eng::destroy(a.obj);
    e.step();
  }
}

class ClippedScrollWithoutContent : public ClippedScrollBase {
 protected:
  ClippedScrollWithoutContent() : ClippedScrollBase(false) {}
};

TEST_F(ClippedScrollWithoutContent, AMissingTwinListCostsOnlyTheTwins) {
  // The fit is asked for so that the checks can show that the creation goes on past the missing
  // list to its later parts: the thumb's scale and the arming of the fit.
  Area a = makeArea({-1, 4}, {5, 5}, true, false, [](Area& x) { x.s->autoAdjustToContents = true; });
  EXPECT_EQ(e.log().count("Resources/UI/ClippedMaterials not found"), 1u);
  EXPECT_EQ(a.s->scrollbarVert_scale, (Vec3{0.3f, 5, 1})) << "the thumb's full scale is taken";
  EXPECT_TRUE(a.s->setAutoAdjustToContents) << "the fit is armed";
  EXPECT_TRUE(a.s->autoAdjustToContentsAfterChanges);
  rows = addRows(a, 10, 0, nullptr);
  // Without content roots the project's materials cannot be loaded, so the rows share one material
  // made here in memory.
  auto plain = std::make_shared<eng::Material>("UI/Unlit");
  plain->name = "Plain";
  for (SceneObject* r : rows) r->getComponent<eng::Renderer>()->setSharedMaterial(plain);
  e.step();
  // No window to cut is given, and the range of 5 for ten rows shows that the area kept its height
  // of 5.
  EXPECT_NEAR(a.s->rangeHeight(), 5.0f, 1e-4f) << "lays out and scrolls";
  EXPECT_NEAR(a.vert->transform().localScale().y, 5 * 5 / 9.9f, 1e-4f);
  EXPECT_TRUE(std::isfinite(a.vert->transform().localPosition().y));
  // Without a list no item got a twin, but each has the rectangle on its own copy.
  EXPECT_EQ(rows[0]->getComponent<eng::Renderer>()->sharedMaterial()->getFloat("_ClipMinY"), -1.0f);

  // The failure is not remembered: the list is looked for at the creation of each area while there
  // is none, so a second area gives a second message.
  makeArea({5, 4}, {2, 2}, false, false);
  EXPECT_EQ(e.log().count("Resources/UI/ClippedMaterials not found"), 2u) << "the next area tries again";
}

TEST_F(ClippedScrollWithoutContent, ATwinListTemplateWithoutTheComponentIsReported) {
  // Registered before the area is made, because the list is loaded during the area's creation. The
  // template is found this time but its only object has no components.
  e.resources().registerMemory("UI/ClippedMaterials.tpl.json", R"({"objects":[{"id":1,"name":"Empty"}]})");
  Area a = makeArea({-1, 4}, {5, 5}, true, false);
  EXPECT_EQ(e.log().count("not found MUI_ClippedScroll_Materials in Resources/UI/ClippedMaterials"), 1u);
  EXPECT_EQ(MUI_ClippedScroll::clippedMaterials, nullptr);
  addRows(a, 10, 0, nullptr);
  e.step();
  EXPECT_TRUE(a.s->HaveClippedContentsY());
}

}  // namespace

// The twin list holds the engine's materials; it must not outlive the engine into the program's
// exit, where the handles and the GPU it refers to are gone.
TEST(ClippedScrollTwins, TheListGoesWithItsEngine) {
  // Written without the fixture, because the engine has to end in the middle of the test: the
  // statics are checked after the inner block has destroyed it.
  resetStatics();
  {
    eng::TestEngine e(options(true));
    SceneObject* area = eng::SceneObject::create("Area");
    area->addComponent<MUI_ClippedScroll>();
    ASSERT_NE(MUI_ClippedScroll::clippedMaterials, nullptr);
    EXPECT_EQ(MUI_ClippedScroll::clippedMaterials->materials.front().materialClipped->name, "UI_Button_Clip");
  }
  // No reset was called since the block ended, so it is the end of the engine itself that must
  // have cleared the two statics.
  EXPECT_EQ(MUI_ClippedScroll::clippedMaterials, nullptr);
  EXPECT_EQ(MUI_ClippedScroll::clippedMaterialsTemplate, nullptr);
  resetStatics();
}

// ---- the picture -----------------------------------------------------------------------------

namespace {

// Read in binary mode so that the picture's bytes arrive unchanged. A file that cannot be opened
// gives an empty string, which the decoding of the picture then reports as a failure.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture scene UIScrollTest drawn with OpenGL offscreen by the game: the list's rows are cut
// exactly at its lower edge. The scene is also loaded here, headless, for the geometry: the
// rectangle, the row that stands across the edge and the one wholly below it. Window pixels at
// the same height to the right of the list (where the window's fill does not vary along x) are
// what a cut-away part must look like. A machine that cannot draw offscreen fails this test.
TEST(ClippedScrollPicture, RowsAreCutExactlyAtTheListsEdge) {
  namespace fs = std::filesystem;
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path exe = bin / "aerodrome";
  ASSERT_TRUE(fs::exists(exe)) << exe << " is not built";
  const fs::path out = bin / "artifacts" / "UIScrollTest.png";
  const fs::path logFile = bin / "artifacts" / "UIScrollTest.log";
  fs::create_directories(out.parent_path());
  // A picture left over from an earlier run must not be taken for the result of this one.
  fs::remove(out);
  const std::string fixture = std::string(AERODROME_FIXTURES_DIR) + "/ui_demo";
  // The time limit turns a hanging run into a failure, and the program's output goes to a file so
  // that it can be shown when the run fails.
  const std::string cmd = std::string(AERODROME_GL_RUN_ENV) + " timeout 120 '" + exe.string() +
                          "' --offscreen --fixed-step --content '" + fixture +
                          "' --scene UIScrollTest --frames 8 --screenshot '" + out.string() +
                          "' --screenshot-frame 6 > '" + logFile.string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "offscreen run failed:\n" << readFile(logFile);
  const std::string png = readFile(out);
  eng::Texture2D shot(1, 1);
  ASSERT_TRUE(shot.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size())));
  ASSERT_EQ(shot.width(), 1280);

  resetStatics();
  eng::TestEngineOptions o;
  o.contentRoots.emplace_back(fixture);
  // The fixture's folder comes first and the usual roots follow, since the scene needs both its
  // own files and the toolkit's materials.
  for (auto& r : eng::defaultContentRoots()) o.contentRoots.push_back(r);
  eng::TestEngine e(o);
  ASSERT_TRUE(e.loadSceneNow("UIScrollTest"));
  // The area needs its late step before the rectangle and the rows' places can be read.
  e.stepFrames(3);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
  const auto* list = e.world().find("MUI_Camera/List")->getComponent<MUI_ClippedScroll>();
  const eng::Camera* cam = MUI_Input::pCamera.get();
  ASSERT_NE(cam, nullptr);
  const float edge = list->clipArea.min().y;
  auto button = [&](int row) {
    return e.world()
        .find(("MUI_Camera/List/Container/Row" + std::to_string(row) + "/Button").c_str())
        ->getComponent<eng::Renderer>()
        ->bounds();
  };
  const Bounds across = button(9), below = button(10);
  // These conditions make the later samples meaningful: row 9's button must reach more than 0.1 to
  // both sides of the edge, as the colours are read 0.04 above and below it, and row 10's must lie
  // wholly below.
  ASSERT_LT(across.min().y, edge - 0.1f);
  ASSERT_GT(across.max().y, edge + 0.1f);
  ASSERT_LT(below.max().y, edge);

  auto at = [&](float x, float y) {
    const Vec3 p = cam->worldToScreenPoint({x, y, 0});
    return shot.getPixel(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  // The window's fill is the same along x, so a pixel at this x and the same height shows what the
  // list's place looks like with no row on it.
  const float windowX = 3.45f;  // between the thumb and the window's border
  const float x = across.center.x;
  const eng::Color inside = at(x, edge + 0.04f), window = at(windowX, edge + 0.04f);
  EXPECT_GT(window.b - inside.b, 0.15f) << "the row shows just above the edge";
  EXPECT_TRUE(eng::render_test::near(at(x, edge - 0.04f), at(windowX, edge - 0.04f), 0.03f)) << "and not just below it";

  // Nothing of the rows below the edge (button or texts) reaches the screen.
  const Vec3 lo = cam->worldToScreenPoint({below.min().x, below.min().y, 0});
  // The compared block ends 0.04 below the edge, so that the pixels at the cut itself do not
  // count.
  const Vec3 hi = cam->worldToScreenPoint({below.max().x, edge - 0.04f, 0});
  const int refX = static_cast<int>(cam->worldToScreenPoint({windowX, 0, 0}).x);
  int differing = 0, pixels = 0;
  for (int py = static_cast<int>(lo.y); py <= static_cast<int>(hi.y); ++py)
    for (int px = static_cast<int>(lo.x); px <= static_cast<int>(hi.x); ++px, ++pixels)
      if (!eng::render_test::near(shot.getPixel(px, py), shot.getPixel(refX, py), 0.05f)) ++differing;
  // Guards the check below: an empty or tiny block would also give no differing pixels.
  EXPECT_GT(pixels, 10000);
  EXPECT_EQ(differing, 0);
  resetStatics();
}

}  // namespace
