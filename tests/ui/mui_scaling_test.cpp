// Screen scaling and anchoring: the interface scale table, the mobile formula and devices
// without a density, side anchors and the safe area, the zoom of one object, the orientation follower.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/world.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_scaling.hpp"
#include "ui/mui_screen.hpp"
#include "ui/ui_test_support.hpp"

using eng::Vec3;
using uitest::journal;

namespace {

// Selects the computer formula once passed to Platform::useProfile. The tests that expect the
// phone formula install no profile at all, so a test on desktop steps must call useProfile before
// it creates a scaler.
PlatformProfile desktopBuild() {
  PlatformProfile p;
  p.android = false;
  p.mobile = false;
  p.PC = true;
  p.linuxStandalone = true;
  return p;
}

class Scaling : public uitest::UiTest {
 protected:
  // An interface root with its own authored scale and a scaler.
  MUI_setup_Scaler* makeRoot(Vec3 ownScale = {2, 2, 1}) {
    // The authored scale has to be set before the scaler is added: on an active object the scaler
    // captures it and applies the interface scale during addComponent, which is why the tests can
    // read results without stepping a frame.
    eng::SceneObject* root = eng::SceneObject::create("UIRoot");
    root->transform().setLocalScale(ownScale);
    return root->addComponent<MUI_setup_Scaler>();
  }
};

// The expected values come from mm = height * 90 / 480 and scale = 90 / (mm * step), capped at 1.
// The step is 1 up to 950 pixels, 0.8 up to 1080, 0.7 up to 1500 and 0.5 above. So 950 gives 90 /
// 178.1 = 0.5053, while 951 gives 90 / (178.3 * 0.8) = 0.6309. Each limit itself still belongs to
// the lower step, which the neighbouring pairs of rows pin down.
TEST_F(Scaling, ComputerScreensFollowTheStepTable) {
  Platform::useProfile(desktopBuild());
  struct Case {
    int height;
    float scale;
  };
  // Below 90 "millimetres" (480 pixels) nothing shrinks; past 950, 1080 and 1500 pixels the
  // formula steps, so a taller screen can get a larger interface than a shorter one.
  for (const Case c : {Case{480, 1.0f},
                       {720, 0.6667f},
                       {950, 0.5053f},
                       {951, 0.6309f},
                       {1080, 0.5556f},
                       {1081, 0.6343f},
                       {1440, 0.4762f},
                       {1500, 0.4571f},
                       {1501, 0.6396f},
                       {2160, 0.4444f},
                       {300, 1.0f}}) {
    SCOPED_TRACE(c.height);
    // The density of 96 plays no part on a computer: other tests here pass 0 with the same profile
    // and get the same 0.6667 for 720 pixels.
    MUI_Screen::Simulate({c.height * 16 / 9, c.height, 96, {}});
    MUI_setup_Scaler* s = makeRoot();
    EXPECT_NEAR(MUI_data::scale, c.scale, 5e-5f);
    const Vec3 got = s->transform().localScale();
    EXPECT_NEAR(got.x, 2 * c.scale, 1e-4f) << "the root's own scale times the interface scale";
    // The authored z is 1, so z ends up as the bare interface scale. This shows that depth is
    // scaled together with x and y.
    EXPECT_NEAR(got.z, c.scale, 1e-4f);
    EXPECT_EQ(s->oldH, c.height);
    // MUI_data::scale is shared by all roots, so each row removes its own root before the next one
    // writes the value.
    eng::destroy(&s->object());
  }
}

// Here mm = height / dpi * 25.4, held between 40 and 150, and the scale is 90 / mm capped at 1.
// Upright screens then take 0.75 of that. The cap comes before the upright factor: 1920 pixels at
// 577 dpi are 84.5 mm, 90 / 84.5 = 1.065 is cut to 1, and the result is 0.75, not 0.799.
TEST_F(Scaling, PhonesAndTabletsFollowTheirPhysicalHeight) {
  struct Case {
    int width, height;
    float dpi;
    float scale;
  };
  for (const Case c : {Case{2560, 1440, 577, 1.0f},      // 63 mm: full size
                       Case{1920, 1200, 323, 0.9537f},   // 94 mm
                       Case{2732, 2048, 264, 0.6f},      // clamped to 150 mm
                       Case{2048, 2732, 264, 0.45f},     // the same tablet upright
                       Case{1080, 1920, 577, 0.75f},     // a small phone upright (85 mm)
                       Case{1000, 1000, 300, 0.75f}}) {  // square counts as upright
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    MUI_Screen::Simulate({c.width, c.height, c.dpi, {}});
    MUI_setup_Scaler* s = makeRoot({1, 1, 1});
    EXPECT_NEAR(MUI_data::scale, c.scale, 5e-5f);
    EXPECT_NEAR(s->transform().localScale().y, c.scale, 5e-5f);
    eng::destroy(&s->object());
  }
}

TEST_F(Scaling, ADeviceWithoutADensityCountsAsTheLargestScreen) {
  // No density makes the height in millimetres unbounded; the clamp turns it into 150 mm, so
  // the interface gets 90 / 150 = 0.6 of its size, and upright 0.75 of that. It never follows
  // the computer formula (that would be 0.6667 for 720 pixels).
  struct Case {
    int width, height;
    float dpi;
    float scale;
  };
  // NaN fails every ordered comparison, so a plain clamp would let it through and the root would
  // get a NaN scale. These rows require the same 150 mm result as a missing density.
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // The last two rows end at the other limit. At -1 dpi the height is -18288 mm and at infinite
  // dpi it is 0 mm; both are raised to 40 mm, and 90 / 40 = 2.25 is capped at 1.
  for (const Case c : {Case{1280, 720, 0, 0.6f}, Case{720, 1280, 0, 0.45f},
                       Case{1280, 0, 0, 0.6f},       // no height either: 0 / 0 is not a size
                       Case{0, 0, 0, 0.45f},         // nothing at all: square, so upright
                       Case{1280, 720, kNaN, 0.6f},  // a density that is not a number
                       Case{0, 0, 300, 0.75f},       // a density but no height: 0 mm, clamped to 40
                       Case{1280, 720, -1, 1.0f},    // a negative density: under 40 mm, clamped to 40
                       Case{1280, 720, kInf, 1.0f}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.dpi);
    MUI_Screen::Simulate({c.width, c.height, c.dpi, {}});
    MUI_setup_Scaler* s = makeRoot();
    EXPECT_NEAR(MUI_data::scale, c.scale, 5e-5f);
    const Vec3 got = s->transform().localScale();
    EXPECT_NEAR(got.x, 2 * c.scale, 1e-4f);
    EXPECT_NEAR(got.z, c.scale, 1e-4f);
    // A scale that is not finite would carry over into the placement of everything under the root,
    // so all three axes are checked, including y, which has no expected value of its own here.
    EXPECT_TRUE(std::isfinite(got.x) && std::isfinite(got.y) && std::isfinite(got.z));
    eng::destroy(&s->object());
  }
}

// Both roots see the same 2048 pixel high screen, so only the simulator flag can change the
// outcome: 480 / (2048 * 0.5) = 0.469 by the computer formula, 0.6 by the phone formula.
TEST_F(Scaling, TheEditorUsesThePhoneFormulaOnlyWhileSimulatingADevice) {
  PlatformProfile editor;
  editor.editor = true;
  Platform::useProfile(editor);
  MUI_Screen::Simulate({2732, 2048, 264, {}});
  makeRoot();
  EXPECT_NEAR(MUI_data::scale, 90.0f / (2048 * 90.0f / 480 * 0.5f), 5e-5f) << "the computer formula";
  // The flag is read when a scaler computes its scale, so it takes a new root to see the change;
  // no frame is stepped in between.
  Platform::isDeviceSimulator = true;
  makeRoot();
  EXPECT_NEAR(MUI_data::scale, 0.6f, 5e-5f);
}

TEST_F(Scaling, TheRootFollowsAScreenChangeWithoutCompounding) {
  Platform::useProfile(desktopBuild());
  MUI_Screen::Simulate({1280, 720, 0, {}});
  MUI_setup_Scaler* s = makeRoot();
  e.step();
  EXPECT_NEAR(s->transform().localScale().x, 2 * 0.6667f, 1e-4f);
  // At 480 pixels the interface scale is 1, so the root must return to exactly 2. Multiplying the
  // current 1.333 by the new scale would leave it at 1.333.
  MUI_Screen::Simulate({640, 480, 0, {}});
  e.step();
  EXPECT_NEAR(s->transform().localScale().x, 2.0f, 1e-5f);
  MUI_Screen::Simulate({1280, 720, 0, {}});
  e.step();
  // The second frame runs on an unchanged screen and must not apply the factor again, which would
  // take 1.333 down to 0.889.
  e.step();
  EXPECT_NEAR(s->transform().localScale().x, 2 * 0.6667f, 1e-4f) << "always from the authored scale";
  EXPECT_EQ(s->myScale, (Vec3{2, 2, 1}));
}

TEST_F(Scaling, AScalerOnTheStartStepScalesThenAndOpensClipWindows) {
  Platform::useProfile(desktopBuild());
  MUI_Screen::Simulate({1280, 720, 0, {}});
  eng::SceneObject* root = eng::SceneObject::create("UIRoot");
  eng::SceneObject* clipped = eng::SceneObject::create("Clipped");
  clipped->transform().setParent(&root->transform());
  // World position (3, 4, 5), while the root still has scale 1. The clip limits expected below are
  // measured from here.
  clipped->transform().setPosition({3, 4, 5});
  auto clipMaterial = std::make_shared<eng::Material>("UI/UnlitClip");
  clipMaterial->setFloat("_ClipMinX", 0);
  clipped->addComponent<eng::MeshFilter>();
  clipped->addComponent<eng::MeshRenderer>()->setSharedMaterial(clipMaterial);
  // Taken before the scaler exists, so the last check can tell whether the shared material was
  // written to.
  const float sharedBefore = clipMaterial->getFloat("_ClipMaxX");
  root->setActive(false);  // so the setting is in place before the scaler's creation
  auto* s = root->addComponent<MUI_setup_Scaler>();
  s->updateOnAwake = false;
  root->setActive(true);
  // Creation with updateOnAwake cleared does not scale; the first frame's start does.
  EXPECT_EQ(root->transform().localScale(), (Vec3{1, 1, 1}));
  e.step();
  EXPECT_NEAR(MUI_data::scale, 0.6667f, 5e-5f);
  // This is the renderer's own material for slot 0, separate from the shared one. The opened
  // limits have to be read here.
  auto* m = clipped->getComponent<eng::Renderer>()->materialFor(0);
  // The windows open before the root scales, around where the object stood then.
  EXPECT_NEAR(m->getFloat("_ClipMinX"), 3 - 100.0f, 1e-3f);
  // The order matters to the number: had the root scaled first, the object would stand at y = 4 *
  // 0.6667 = 2.667 and the limit would be 102.667 instead of 104.
  EXPECT_NEAR(m->getFloat("_ClipMaxY"), 4 + 100.0f, 1e-3f);
  EXPECT_EQ(clipMaterial->getFloat("_ClipMaxX"), sharedBefore) << "the shared material is left alone";
}

// ---- anchors ---------------------------------------------------------------------------------

class Anchors : public uitest::UiTest {
 protected:
  // The screen is set before any anchor exists because an anchor takes its stretch factor from it
  // on creation. 1280x720 against a 4:3 layout gives 1280 * 0.75 / 720 = 1.3333.
  void SetUp() override {
    MUI_Screen::Simulate({1280, 720, 0, {}});
    makeUiCamera();
  }
  // An anchored object under the camera at local x (the camera's orthographic size is 5, so
  // the 4:3 layout's side edges are at +-6.667).
  MUI_setup_Anchor* makeAnchor(const std::string& name, float x) {
    // The object is placed under the camera before the anchor is added, since the anchor records
    // the authored position and decides its side at that moment.
    eng::SceneObject* o = makeBox(name, {x, 1, 5});
    return o->addComponent<MUI_setup_Anchor>();
  }
  // Half the width of a 4:3 view: the orthographic size is half the height, so 5 * 4 / 3 = 6.667.
  static constexpr float kEdge = 5.0f / 0.75f;
};

TEST_F(Anchors, SideObjectsAreFoundAndEveryObjectIsStretched) {
  struct Case {
    float x;
    int side;
  };
  // An object counts as a side object if it sits close enough to the 4:3 edge: 0.2 units inside
  // still counts, 0.3 no longer does. The side only matters for the safe area; the stretch applies
  // to the others as well, so x = 2 moves to 2.667 and the edge to 8.889.
  for (const Case c :
       {Case{-kEdge, -1}, Case{kEdge, 1}, Case{kEdge - 0.2f, 1}, Case{kEdge - 0.3f, 0}, Case{2, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.x);
    MUI_setup_Anchor* a = makeAnchor("Side", c.x);
    EXPECT_EQ(a->anchorX, c.side);
    EXPECT_NEAR(a->currRatio, 1280 * 0.75f / 720, 1e-6f);
    EXPECT_NEAR(a->transform().localPosition().x, c.x * a->currRatio, 1e-4f);
    EXPECT_EQ(a->transform().localPosition().y, 1.0f);
    // Later screen changes are computed from localPos, so it must not take on the stretched value.
    EXPECT_EQ(a->localPos.x, c.x) << "the authored position is kept";
  }
}

TEST_F(Anchors, TheMarkerIsHiddenAndItsSphereRemoved) {
  eng::SceneObject* o = makeBox("Marker", {0, 0, 5});
  auto* sphere = o->addComponent<eng::SphereCollider>();
  o->addComponent<eng::MeshFilter>();
  auto* r = o->addComponent<eng::MeshRenderer>();
  o->addComponent<MUI_setup_Anchor>();
  EXPECT_FALSE(r->enabled());
  // The Ref turns false once its target is destroyed, so it can be tested after the step where a
  // raw pointer would dangle. The renderer is off at once, but the sphere is only gone after a
  // frame.
  eng::Ref<eng::SphereCollider> ref = sphere;
  e.step();
  EXPECT_FALSE(ref);
  EXPECT_NE(o->getComponent<eng::BoxCollider>(), nullptr) << "only the marker's sphere goes";
}

TEST_F(Anchors, ASafeAreaChangeMovesSideObjectsOnePollLater) {
  MUI_setup_Anchor* left = makeAnchor("Left", -kEdge);
  MUI_setup_Anchor* right = makeAnchor("Right", kEdge);
  MUI_setup_Anchor* middle = makeAnchor("Middle", 2);
  eng::SceneObject* child = makeBox("LeftChild", {0, 0, 0});
  // Passing false keeps the child's local position, so it sits on the left anchor and receives the
  // messages the anchor sends to its children.
  child->transform().setParent(&left->transform(), false);
  const float ratio = left->currRatio;
  // Some frames pass first, so the screen changes partway between two polls instead of right after
  // creation. Clearing the journal then drops whatever the setup reported.
  e.stepFrames(7);
  journal().clear();

  // A notch: 5 % of the width is cut on each side.
  MUI_Screen::Simulate({1280, 720, 0, eng::Rect{64, 0, 1152, 720}});
  int frames = 0;
  const float before = left->transform().localPosition().x;
  // The anchors look at the screen only now and then, so the test counts frames until the first
  // movement. The limit of 120 ends the wait if nothing moves.
  ASSERT_TRUE(e.stepUntil(
      [&] {
        ++frames;
        return left->transform().localPosition().x != before;
      },
      120));
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 60);
  // Losing 5 % on each side moves an edge from 50 % to 45 % of the width from the centre, a factor
  // of 0.9. The position becomes -6.667 * 0.9 * 1.3333 = -8. The ratio is unchanged because the
  // screen size is.
  EXPECT_NEAR(left->transform().localPosition().x, -kEdge * 0.9f * ratio, 1e-4f);
  EXPECT_NEAR(right->transform().localPosition().x, kEdge * 0.9f * ratio, 1e-4f);
  EXPECT_NEAR(middle->transform().localPosition().x, 2 * ratio, 1e-4f) << "not a side object";
  // One movement sends one ContentsChanged, to the anchored object and down to its children. A
  // second one would mean the anchor was placed twice for the same change.
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "Left:ContentsChanged"), 1);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "LeftChild:ContentsChanged"), 1);

  // Nothing more happens while the screen stays as it is.
  journal().clear();
  // A poll came within 60 frames above, so 120 quiet frames cover more than one and prove that
  // polling alone moves and reports nothing.
  e.stepFrames(120);
  EXPECT_TRUE(journal().empty());
}

TEST_F(Anchors, AnAspectChangeRestretchesFromTheAuthoredPosition) {
  MUI_setup_Anchor* a = makeAnchor("Side", -kEdge);
  MUI_Screen::Simulate({960, 720, 0, {}});  // 4:3: no stretch
  // One frame more than the longest wait for a poll. The ratio falls to 960 * 0.75 / 720 = 1 and x
  // returns to -6.667; stretching the current position would have left it at -8.889.
  e.stepFrames(61);
  EXPECT_NEAR(a->transform().localPosition().x, -kEdge, 1e-4f);
  MUI_Screen::Simulate({1280, 720, 0, {}});
  e.stepFrames(61);
  EXPECT_NEAR(a->transform().localPosition().x, -kEdge * 1280 * 0.75f / 720, 1e-4f);
}

TEST_F(Anchors, AnAnchorWithoutACameraIsNeverASideAnchor) {
  eng::SceneObject* loose = eng::SceneObject::create("Loose");
  // SetUp has made a camera, but this object is not under it. Its x equals the left edge, so only
  // the missing parent camera keeps it from being a side anchor.
  loose->transform().setPosition({-kEdge, 0, 5});
  EXPECT_EQ(loose->addComponent<MUI_setup_Anchor>()->anchorX, 0);
}

TEST(AnchorPath, FullObjectPathRunsFromTheRoot) {
  // The engine is declared first because the objects are created in it; this test needs no
  // interface fixture.
  eng::TestEngine e;
  eng::SceneObject* a = eng::SceneObject::create("Root");
  eng::SceneObject* b = eng::SceneObject::create("Window");
  eng::SceneObject* c = eng::SceneObject::create("Button");
  b->transform().setParent(&a->transform());
  c->transform().setParent(&b->transform());
  EXPECT_EQ(MUI_setup_Anchor::FullObjectPath(*c), "Root/Window/Button");
  EXPECT_EQ(MUI_setup_Anchor::FullObjectPath(*a), "Root");
}

// ---- zoom ------------------------------------------------------------------------------------

// Stands in for the scroll panel: counts the zoom's requests to re-clamp.
class ScrollStandIn : public eng::Component {
  ENG_COMPONENT(ScrollStandIn, eng::Component)
 public:
  int updates = 0;
  void UpdateZoom() { ++updates; }
};
// Registered under the name MUI_Scroll, not its C++ name, so a lookup by type name takes this
// class for the scroll panel. The static is built once, on the first call.
const eng::TypeInfo& ScrollStandIn::staticType() {
  static const eng::TypeInfo info = eng::buildType<ScrollStandIn>("MUI_Scroll");
  return info;
}
// Binds the message name to the method. Without it a message sent by name would not reach the
// counter.
void ScrollStandIn::reflect(eng::TypeBuilder<ScrollStandIn>& t) { t.message("UpdateZoom", &ScrollStandIn::UpdateZoom); }

TEST_F(Scaling, ZoomStaysWithinItsLimitsAndScalesAboutTheParent) {
  makeUiCamera();
  eng::SceneObject* map = eng::SceneObject::create("Map");
  map->transform().setLocalPosition({2, 1, 5});
  auto* scroll = map->addComponent<ScrollStandIn>();
  auto* z = map->addComponent<MUI_zoom>();
  e.step();
  EXPECT_EQ(map->transform().localScale(), (Vec3{1, 1, 1})) << "mid 1 leaves the object alone";
  EXPECT_EQ(scroll->updates, 0);

  // The zoom starts at 1 and its upper limit is 1.5, so steps of 0.125 get there in about 4
  // frames. The remaining frames push against the limit and must not pass it.
  for (int i = 0; i < 40; ++i) {
    eng::input::scripted().wheel(5);  // +1.25 per frame, times 0.1
    e.step();
  }
  EXPECT_NEAR(map->transform().localScale().x, z->max, 1e-6f);
  EXPECT_NEAR(map->transform().localPosition().x, 2 * 1.5f, 1e-4f) << "the position scales with it";
  for (int i = 0; i < 40; ++i) {
    eng::input::scripted().wheel(-5);
    e.step();
  }
  // The lower limit is 0.5, so the authored y of 1 ends at 0.5. After the trip up and down again
  // the position still matches the scale, so no error has built up.
  EXPECT_NEAR(map->transform().localScale().x, z->min, 1e-6f);
  EXPECT_NEAR(map->transform().localPosition().y, 0.5f, 1e-4f);
  EXPECT_GT(scroll->updates, 0) << "the scroll panel re-clamps after every zoom";
}

TEST_F(Scaling, ZoomStartsAtItsMiddleValueClamped) {
  eng::SceneObject* map = eng::SceneObject::create("Map");
  map->transform().setLocalPosition({2, 0, 0});
  auto* z = map->addComponent<MUI_zoom>();
  // Set between creation and the first frame, because the zoom reads it at its start. 3 is above
  // the limit and becomes 1.5, which also takes x from 2 to 3.
  z->mid = 3;
  e.step();
  EXPECT_EQ(map->transform().localScale(), (Vec3{1.5f, 1.5f, 1.5f}));
  EXPECT_NEAR(map->transform().localPosition().x, 3.0f, 1e-5f);
}

// ---- orientation -----------------------------------------------------------------------------

class Rotation : public uitest::UiTest {
 protected:
  MUI_AutoRotation1* makeFollower() {
    eng::SceneObject* o = eng::SceneObject::create("AutoRotation");
    return o->addComponent<MUI_AutoRotation1>();
  }
};

TEST_F(Rotation, OneFollowerIsKeptAcrossLoadsAndASecondRemovesItself) {
  e.resources().registerMemory("Scenes/Next.scene.json", R"({"objects":[{"id":1,"name":"Plain"}]})");
  MUI_AutoRotation1* first = makeFollower();
  e.step();
  EXPECT_EQ(e.log().count("autoRotation on object AutoRotation"), 1u);
  // The second object is held by a Ref because it destroys itself during the next step; only a Ref
  // can be asked about it afterwards.
  eng::Ref<eng::SceneObject> second = makeFollower()->object();
  e.step();
  EXPECT_FALSE(second);
  EXPECT_EQ(MUI_AutoRotation1::instance.get(), first);
  // The new scene has no follower of its own, so an instance that is still the first one can only
  // have outlived the load.
  ASSERT_TRUE(e.loadScene("Next"));
  e.step();
  e.step();
  EXPECT_EQ(MUI_AutoRotation1::instance.get(), first) << "kept across the scene load";
}

TEST_F(Rotation, FollowsOnlyAllowedOrientations) {
  eng::Screen::setResolution(1280, 720, false);
  MUI_AutoRotation1* r = makeFollower();
  e.step();
  EXPECT_EQ(r->orientation, MUI_DeviceOrientation::Unknown) << "no accelerometer, no orientation";

  // Held upright: portrait is not allowed by default, so the screen stays landscape.
  eng::input::scripted().setAccelerometer({0, -1, 0});
  e.stepFrames(2);
  EXPECT_EQ(r->orientation, MUI_DeviceOrientation::Portrait);
  EXPECT_EQ(eng::Screen::width(), 1280);

  // Allowed only after the upright reading was handled, and the reading changes before the next
  // frame. The flat position names no screen orientation, so the width stays 1280 although
  // portrait is now permitted.
  r->portrait = true;
  eng::input::scripted().setAccelerometer({0, 0, -1});  // flat on the table: nothing changes
  e.stepFrames(2);
  EXPECT_EQ(r->orientation, MUI_DeviceOrientation::FaceUp);
  EXPECT_EQ(eng::Screen::width(), 1280);
  // A slight tilt: -y is by far the largest part, so this still reads as portrait, and the screen
  // swaps 1280x720 for 720 wide.
  eng::input::scripted().setAccelerometer({0.1f, -0.98f, 0.1f});
  e.stepFrames(2);
  EXPECT_EQ(eng::Screen::width(), 720) << "turned upright";
  // The test never enables landscape, so turning back to 1280 shows that it is allowed by default,
  // unlike portrait.
  eng::input::scripted().setAccelerometer({-1, 0, 0});
  e.stepFrames(2);
  EXPECT_EQ(r->orientation, MUI_DeviceOrientation::LandscapeLeft);
  EXPECT_EQ(eng::Screen::width(), 1280);
}

}  // namespace
