// The base's orbit camera driven by scripted mouse, touches, wheel and a virtual pad: drag turn
// and tilt with their limits, pinch and wheel zoom, the gamepad stick and zoom button, the glides
// that block input after a new target, the window locks and the re-clamping after the hangar
// limits change.
#include "screens/base_camera.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/core/time.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/res/resources.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/steering_fixture.hpp"
#include "tests/ui/ui_test_support.hpp"
#include "ui/controller_input.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_scroll.hpp"

using eng::Vec2;
using eng::Vec3;

namespace {

// The rig stands 10 above the ground, tilted 20 degrees down and turned 30; the target of a new
// view lies elsewhere and faces back.
constexpr const char* kRig = R"({"objects":[
  {"id":1,"name":"Rig","position":[0,10,0],"rotation":[20,30,0],
   "components":[{"type":"BaseCamera","cam":{"ref":2},"inside":{"ref":3},"outside":{"ref":4}}]},
  {"id":2,"name":"Cam","parent":1,"position":[0,0,-100],"components":[{"type":"Camera"}]},
  {"id":3,"name":"Inside","active":false},
  {"id":4,"name":"Outside"},
  {"id":5,"name":"Target","position":[50,2,-30],"rotation":[5,180,0]}]})";

// Right stick and left trigger of the standard pad layout (axes counted from 0).
constexpr int kRightX = 2;
constexpr int kRightY = 3;
constexpr int kLeftTrigger = 4;
constexpr float kFrame = 1.0f / 30.0f;

using steeringtest::desktop;

eng::TestEngineOptions withContent() {
  eng::TestEngineOptions o;
  o.contentRoots = eng::defaultContentRoots();
  return o;
}

void resetAll() {
  uitest::resetToolkitStatics();
  ControllerInput::resetStatics();
  MUI_Scroll::ResetStatics();
  BaseCamera::resetStatics();
}

float signedDegrees(float a) { return a > 180 ? a - 360 : a; }

class BaseCameraTest : public ::testing::Test {
 protected:
  BaseCameraTest() : e(withContent()) {
    resetAll();
    Platform::useProfile(desktop());
    e.resources().registerMemory("Scenes/CameraRig.scene.json", kRig);
    EXPECT_TRUE(e.loadSceneNow("CameraRig"));
    eng::SceneObject* ui = eng::SceneObject::create("MUI_Camera");
    ui->addComponent<eng::Camera>()->orthographic = true;
    ui->addComponent<MUI_Input>();
    e.step();  // the start-up zoom glide (100 to 100) ends in the first frame
  }
  ~BaseCameraTest() override { resetAll(); }

  BaseCamera& camera() { return *BaseCamera::instance; }
  // By name, shown or hidden (the hangar interior starts hidden).
  eng::SceneObject& object(const std::string& name) {
    eng::SceneObject* found = nullptr;
    e.world().forEachObject([&](eng::SceneObject& o) {
      if (!found && o.name() == name) found = &o;
    });
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
  eng::Transform& pivot() { return object("Rig").transform(); }
  eng::Transform& cam() { return object("Cam").transform(); }
  float yaw() { return pivot().localEulerAngles().y; }
  float camPitch() { return signedDegrees(cam().localEulerAngles().x); }
  eng::ScriptedInputSource& input() { return eng::input::scripted(); }

  // A mouse drag under way: pressed mid-screen and moved past the 36-pixel threshold (the frame
  // the drag begins moves nothing).
  void startDrag() {
    pointer_ = {640, 300};
    input().mouseButton(0, true, pointer_);
    e.step();
    dragBy({0, 40});
    ASSERT_TRUE(MUI_Input::drag);
  }
  void dragBy(Vec2 d) {
    pointer_ = pointer_ + d;
    input().mouseMove(pointer_);
    e.step();
  }
  void endDrag() {
    input().mouseButton(0, false, pointer_);
    e.step();
  }
  // The input service binds and a pad drives the interface.
  void padMode() {
    ControllerInput::ForceCreate();
    e.stepFrames(4);
    ASSERT_TRUE(ControllerInput::IsCreated());
    input().padAdd(0, 2);
    e.stepFrames(2);
    ASSERT_TRUE(ControllerInput::HaveUIInputFromJoystick());
  }
  void showHangar(bool shown) { object("Inside").setActive(shown); }

  eng::TestEngine e;
  Vec2 pointer_{};
};

}  // namespace

// ---- the rig ---------------------------------------------------------------------------------

TEST_F(BaseCameraTest, CreatingTheRigTakesItsPoseAndTiltsTheInnerCameraUp) {
  EXPECT_EQ(BaseCamera::newPos, (Vec3{0, 10, 0}));
  EXPECT_NEAR(BaseCamera::viewV, 20, 1e-3f);
  EXPECT_NEAR(camPitch(), -10, 1e-3f);
  EXPECT_FLOAT_EQ(BaseCamera::newZoom, -1) << "the glide to the start zoom has ended";

  // A rig tilted upwards keeps its small negative pitch, not one near 360.
  eng::SceneObject* up = eng::SceneObject::create("UpRig");
  up->transform().setLocalEulerAngles({-15, 0, 0});
  up->addComponent<BaseCamera>();
  EXPECT_EQ(BaseCamera::instance.get(), up->getComponent<BaseCamera>());
  EXPECT_NEAR(BaseCamera::viewV, -15, 1e-3f);
}

TEST_F(BaseCameraTest, ThePivotEasesTowardsItsTargetEvenWhileLocked) {
  BaseCamera::IncreaseCameraLock();
  BaseCamera::newPos = {30, 10, 0};
  e.step();
  // A fifteenth of the way in a 1/30 s frame.
  EXPECT_NEAR(pivot().position().x, 2, 1e-3f);
  e.stepSeconds(5);
  EXPECT_NEAR(pivot().position().x, 30, 1e-2f);
}

// ---- drag ------------------------------------------------------------------------------------

TEST_F(BaseCameraTest, DragTurnsAboutTheVerticalAndTiltsWithinTheViewLimits) {
  struct Case {
    const char* name;
    bool hangar;
    float startPitch;
    float stepY;  // pixels per frame, up is positive and flattens the view
    float pitch;  // after eight frames
    float camPitch;
  };
  // Three pixels a degree. The inner camera tilts up by 35 degrees less than the pivot, within
  // -30..0.
  const Case cases[] = {
      {"overview, down to the steepest view", false, 12, -30, 45, 0},
      {"overview, up to the lowest pitch", false, 40, 30, 12, -23},
      {"overview, a little", false, 20, -3, 28, -7},
      {"hangar, down to the steepest view", true, 30, -30, 70, 0},
      {"hangar, up to the lowest pitch", true, 40, 30, 10, -25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    showHangar(c.hangar);
    BaseCamera::viewMin = c.hangar ? 10 : 12;
    BaseCamera::viewV = c.startPitch;
    startDrag();
    const float yaw0 = yaw();
    for (int i = 0; i < 8; ++i) dragBy({3, c.stepY});
    endDrag();
    EXPECT_NEAR(BaseCamera::viewV, c.pitch, 1e-3f);
    EXPECT_NEAR(signedDegrees(pivot().localEulerAngles().x), c.pitch, 1e-2f);
    EXPECT_NEAR(camPitch(), c.camPitch, 1e-2f);
    EXPECT_NEAR(eng::deltaAngle(yaw0, yaw()), 8, 1e-2f) << "one degree a frame to the right";
    EXPECT_NEAR(signedDegrees(pivot().localEulerAngles().z), 0, 1e-2f) << "the turn never rolls";
  }
}

TEST_F(BaseCameraTest, ADragThatScrollsAnAreaLeavesTheCameraAlone) {
  startDrag();
  MUI_Scroll::scrollingInBoundary = true;
  const float yaw0 = yaw();
  dragBy({60, -60});
  EXPECT_NEAR(yaw(), yaw0, 1e-4f);
  EXPECT_NEAR(BaseCamera::viewV, 20, 1e-4f);
  MUI_Scroll::scrollingInBoundary = false;
  dragBy({60, -60});
  EXPECT_NEAR(eng::deltaAngle(yaw0, yaw()), 20, 1e-2f);
  EXPECT_NEAR(BaseCamera::viewV, 40, 1e-3f);
}

// ---- pinch and wheel -------------------------------------------------------------------------

TEST_F(BaseCameraTest, APinchZoomsByAFifthOfTheDistancePerUnit) {
  // Fingers 200 pixels apart spread to 214.4: 14.4 pixels of a 720-pixel screen is a zoom of 1.
  input().touchBegin(0, {500, 300});
  input().touchBegin(1, {700, 300});
  e.step();
  input().touchMove(0, {492.8f, 300});
  input().touchMove(1, {707.2f, 300});
  e.step();
  EXPECT_NEAR(BaseCamera::zoom, 80, 1e-2f);
  EXPECT_NEAR(cam().localPosition().z, -80, 1e-2f);
  // Closing them again moves the camera out by a fifth of the new distance.
  input().touchMove(0, {500, 300});
  input().touchMove(1, {700, 300});
  e.step();
  EXPECT_NEAR(BaseCamera::zoom, 96, 2e-2f);
  const float yaw0 = yaw();
  input().touchEnd(0);
  input().touchEnd(1);
  e.step();
  EXPECT_NEAR(yaw(), yaw0, 1e-4f) << "two fingers never turn the camera";
}

TEST_F(BaseCameraTest, WheelZoomStaysWithinTheLimitsOfTheView) {
  struct Case {
    const char* name;
    bool hangar;
    bool screenshots;
    float start;
    float notches;  // four notches zoom in by 1
    float zoom;
  };
  const Case cases[] = {
      {"overview in", false, false, 100, 4, 80},
      {"overview held at its lower limit", false, false, 70, 4, 70},
      {"overview held at its upper limit", false, false, 190, -4, 200},
      {"overview out", false, false, 100, -2, 110},
      {"hangar out", true, false, 12, -4, 14.4f},
      {"hangar held at its current upper limit", true, false, 14, -4, 15},
      {"hangar held at the plane's limit", true, false, 7, 4, 6},
      {"screenshots held at 50", false, true, 100, 4, 50},
      {"screenshots held at 1", true, true, 1.1f, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    showHangar(c.hangar);
    camera().screenshots = c.screenshots;
    BaseCamera::zoom = c.start;
    input().wheel(c.notches);
    e.step();
    EXPECT_NEAR(BaseCamera::zoom, c.zoom, 1e-3f);
    EXPECT_NEAR(cam().localPosition().z, -c.zoom, 1e-3f);
    e.step();
    EXPECT_NEAR(BaseCamera::zoom, c.zoom, 1e-3f) << "a frame without zoom changes nothing";
  }
}

// ---- glides and locks ------------------------------------------------------------------------

TEST_F(BaseCameraTest, AfterANewTargetInputWaitsForBothGlides) {
  struct Case {
    const char* name;
    float zoom;
    int minFrames;  // the glide that takes longer
  };
  // 1.5 s of rotation glide is 45 frames; the zoom closes a fifteenth of its gap a frame, so 50
  // units take 75 frames to come within 0.3.
  for (const Case c : {Case{"rotation glide last", 100.5f, 45}, Case{"zoom glide last", 150, 75}}) {
    SCOPED_TRACE(c.name);
    BaseCamera::zoom = 100;
    BaseCamera::viewV = 20;
    pivot().setPositionAndRotation({0, 10, 0}, eng::Quat::euler(20, 30, 0));
    const eng::Quat goal = object("Target").transform().rotation();
    const float angle0 = eng::angle(pivot().rotation(), goal);
    const Vec3 spot{50, 2, -30};
    const float distance0 = (pivot().position() - spot).length();
    startDrag();
    BaseCamera::LookAtPlane(&object("Target").transform(), c.zoom);
    EXPECT_TRUE(camera().blockView);
    int firstInput = -1;
    for (int frame = 1; frame <= 120 && firstInput < 0; ++frame) {
      const bool blocked = BaseCamera::newZoom > 0 || camera().blockView;
      const float before = BaseCamera::viewV;
      if (!blocked) {
        // The glides are over: the pivot has turned and moved most of the way.
        EXPECT_LT(eng::angle(pivot().rotation(), goal), angle0 * 0.1f);
        EXPECT_LT((pivot().position() - spot).length(), distance0 * 0.1f);
        EXPECT_NEAR(BaseCamera::zoom, c.zoom, 0.3f);
      }
      dragBy({0, -3});  // one degree steeper a frame, when taken
      if (blocked) {
        ASSERT_FLOAT_EQ(BaseCamera::viewV, before) << "frame " << frame;
      } else {
        EXPECT_NEAR(BaseCamera::viewV, before + 1, 1e-3f);
        firstInput = frame;
      }
    }
    endDrag();
    EXPECT_GT(firstInput, c.minFrames);
    EXPECT_LT(firstInput, c.minFrames + 4);
  }
}

TEST_F(BaseCameraTest, DeactivatingTheRigMidGlideLeavesNoBlock) {
  BaseCamera::LookAtPlane(&object("Target").transform(), 100);
  e.stepFrames(5);
  ASSERT_TRUE(camera().blockView);
  object("Rig").setActive(false);
  object("Rig").setActive(true);
  startDrag();
  dragBy({0, -30});
  EXPECT_NEAR(BaseCamera::viewV, 30, 1e-3f) << "the drag is taken at once";
}

TEST_F(BaseCameraTest, WindowLocksHoldTheCameraUntilTheLastIsGone) {
  BaseCamera::IncreaseCameraLock();
  BaseCamera::IncreaseCameraLock();
  startDrag();
  dragBy({0, -30});
  input().wheel(4);
  e.step();
  EXPECT_NEAR(BaseCamera::viewV, 20, 1e-4f);
  EXPECT_NEAR(BaseCamera::zoom, 100, 1e-4f);
  BaseCamera::DecreaseCameraLock();
  dragBy({0, -30});
  EXPECT_NEAR(BaseCamera::viewV, 20, 1e-4f) << "one window still holds it";
  BaseCamera::DecreaseCameraLock();
  dragBy({0, -30});
  EXPECT_NEAR(BaseCamera::viewV, 30, 1e-3f);
  endDrag();

  EXPECT_EQ(e.log().count("Invalid counter"), 0u);
  BaseCamera::DecreaseCameraLock();
  EXPECT_EQ(e.log().count("Invalid counter"), 1u);
  EXPECT_EQ(camera().lockCameraCounter, 0);
  BaseCamera::IncreaseCameraLock();
  EXPECT_EQ(camera().lockCameraCounter, 1) << "one increase after the failed decrease locks again";

  // Without a camera both do nothing, silently.
  eng::destroy(&object("Rig"));
  e.step();
  ASSERT_FALSE(BaseCamera::instance);
  BaseCamera::DecreaseCameraLock();
  BaseCamera::IncreaseCameraLock();
  EXPECT_EQ(e.log().count("Invalid counter"), 1u);
}

TEST_F(BaseCameraTest, ATargetWithoutTransformOrUsableZoomIsRefused) {
  const float bad[] = {0, -5, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
  for (const float z : bad) BaseCamera::LookAtPlane(&object("Target").transform(), z);
  BaseCamera::LookAtPlane(nullptr, 150);
  EXPECT_EQ(e.log().countContaining("BaseCamera.LookAtPlane"), 5u);
  EXPECT_FLOAT_EQ(BaseCamera::newZoom, -1);
  EXPECT_EQ(BaseCamera::newPos, (Vec3{0, 10, 0}));
  EXPECT_FALSE(camera().blockView);
}

// ---- hangar limits ---------------------------------------------------------------------------

TEST_F(BaseCameraTest, NewHangarLimitsAreAppliedWithoutInputOnceTheCameraIsFree) {
  showHangar(true);
  // A drag that ends leaves its last movement in the dispatcher; it must not turn the camera.
  startDrag();
  dragBy({90, 90});
  endDrag();
  BaseCamera::zoom = 40;
  BaseCamera::viewV = 5;
  BaseCamera::IncreaseCameraLock();
  BaseCamera::UpdateViewParams();
  EXPECT_FLOAT_EQ(BaseCamera::viewMin, 10);
  EXPECT_EQ(BaseCamera::zoomHMaxCurr, 30);
  EXPECT_EQ(BaseCamera::zoomHMin, 6) << "no hangar plane yet: the plane's limit stays";
  e.stepFrames(10);
  EXPECT_EQ(BaseCamera::changeView, 30) << "locked frames do not count";
  EXPECT_FLOAT_EQ(BaseCamera::zoom, 40);

  BaseCamera::DecreaseCameraLock();
  const float yaw0 = yaw();
  e.step();
  EXPECT_EQ(BaseCamera::changeView, 29);
  EXPECT_FLOAT_EQ(BaseCamera::zoom, 30);
  EXPECT_FLOAT_EQ(BaseCamera::viewV, 10);
  EXPECT_NEAR(signedDegrees(pivot().localEulerAngles().x), 10, 1e-2f);
  EXPECT_NEAR(camPitch(), -25, 1e-2f);
  e.stepFrames(40);
  EXPECT_EQ(BaseCamera::changeView, 0);
  EXPECT_NEAR(yaw(), yaw0, 1e-4f);
}

TEST_F(BaseCameraTest, TheHangarViewSwitchesInteriorAndExteriorDuringTheZoomGlide) {
  camera().useHangarView = true;
  // With the interior hidden the hangar limits are not the camera's to change.
  BaseCamera::UpdateViewParams();
  EXPECT_FLOAT_EQ(BaseCamera::viewMin, 12);
  EXPECT_EQ(BaseCamera::changeView, 0);
  EXPECT_EQ(BaseCamera::zoomHMaxCurr, 15);

  BaseCamera::LookAtPlane(&object("Target").transform(), 10);
  bool sawInside = false;
  for (int frame = 0; frame < 200 && BaseCamera::newZoom > 0; ++frame) {
    e.step();
    const bool near = BaseCamera::zoom <= 17;
    ASSERT_EQ(object("Inside").ownActive(), near) << "zoom " << BaseCamera::zoom;
    ASSERT_EQ(object("Outside").ownActive(), !near);
    sawInside = sawInside || near;
  }
  EXPECT_TRUE(sawInside);
  EXPECT_FLOAT_EQ(BaseCamera::newZoom, -1);
  BaseCamera::UpdateViewParams();
  EXPECT_EQ(BaseCamera::changeView, 30) << "with the interior shown the limits change";
}

// ---- gamepad ---------------------------------------------------------------------------------

TEST_F(BaseCameraTest, ThePadZoomKeepsItsDirectionWhileHeld) {
  padMode();
  struct Case {
    const char* name;
    float start;
    float afterOneFrame;  // the zoom changes by 2 x 1/30 of itself a frame
  };
  const Case cases[] = {
      {"at the lower limit it moves out", 70, 70 * (1 + 2 * kFrame)},
      {"nearer the lower limit it moves out", 100, 100 * (1 + 2 * kFrame)},
      {"exactly half-way it moves out", 135, 135 * (1 + 2 * kFrame)},
      {"nearer the upper limit it moves in", 170, 170 * (1 - 2 * kFrame)},
      {"at the upper limit it moves in", 200, 200 * (1 - 2 * kFrame)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BaseCamera::zoom = c.start;
    input().padAxis(0, kLeftTrigger, 1);
    e.step();
    EXPECT_NEAR(BaseCamera::zoom, c.afterOneFrame, 1e-3f);
    EXPECT_NEAR(cam().localPosition().z, -BaseCamera::zoom, 1e-3f);
    input().padAxis(0, kLeftTrigger, 0);
    e.step();
    EXPECT_EQ(camera().lastJoystickCameraZoomDir, 0) << "released: the next press chooses anew";
  }

  // Held from the lower limit: out to the upper one, and it stays there while held.
  BaseCamera::zoom = 70;
  input().padAxis(0, kLeftTrigger, 1);
  e.stepFrames(30);
  EXPECT_FLOAT_EQ(BaseCamera::zoom, 200);
  EXPECT_EQ(camera().lastJoystickCameraZoomDir, -1);
  e.stepFrames(5);
  EXPECT_FLOAT_EQ(BaseCamera::zoom, 200);
  input().padAxis(0, kLeftTrigger, 0);
  e.step();
  input().padAxis(0, kLeftTrigger, 1);
  e.step();
  EXPECT_LT(BaseCamera::zoom, 200.0f) << "pressed again at the upper limit it moves in";

  // In the hangar the plane's limits hold.
  showHangar(true);
  BaseCamera::zoom = 14;
  input().padAxis(0, kLeftTrigger, 0);
  e.step();
  input().padAxis(0, kLeftTrigger, 1);
  e.stepFrames(60);
  EXPECT_FLOAT_EQ(BaseCamera::zoom, 6);
}

TEST_F(BaseCameraTest, ThePadStickTurnsAndTiltsWithinItsOwnLimits) {
  padMode();
  struct Case {
    const char* name;
    bool hangar;
    bool invert;
    float startPitch;
    float stickY;  // up is positive and flattens the view
    int frames;    // three degrees a frame at full deflection
    float pitch;
  };
  const Case cases[] = {
      {"overview, down to 25", false, false, 12, -1, 10, 25},
      {"overview, up below the drag limit to 0", false, false, 12, 1, 10, 0},
      {"overview, a little", false, false, 12, -1, 2, 18},
      {"overview, inverted", false, true, 12, 1, 2, 18},
      {"hangar, down to 70", true, false, 20, -1, 30, 70},
      {"hangar, up to the lowest pitch", true, false, 20, 1, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    showHangar(c.hangar);
    MUI_data::Set(eCheck::invertAxisY, c.invert);
    BaseCamera::viewMin = 10;
    BaseCamera::viewV = c.startPitch;
    const float camPitch0 = camPitch();
    const float yaw0 = yaw();
    input().padAxis(0, kRightX, 0.5f);
    input().padAxis(0, kRightY, c.stickY);
    e.stepFrames(c.frames);
    input().padAxis(0, kRightX, 0);
    input().padAxis(0, kRightY, 0);
    e.step();
    EXPECT_NEAR(BaseCamera::viewV, c.pitch, 1e-3f);
    EXPECT_NEAR(signedDegrees(pivot().localEulerAngles().x), c.pitch, 1e-2f);
    EXPECT_NEAR(eng::deltaAngle(yaw0, yaw()), 1.5f * static_cast<float>(c.frames), 1e-2f);
    EXPECT_NEAR(camPitch(), camPitch0, 1e-4f) << "the stick leaves the inner camera's tilt";
  }

  // A pointer click hands the interface back to the pointer; the stick is ignored then.
  MUI_Input::lastMUIClickTimeUnscaled = static_cast<float>(eng::Time::unscaledTime());
  e.stepFrames(2);
  ASSERT_FALSE(ControllerInput::HaveUIInputFromJoystick());
  const float pitch0 = BaseCamera::viewV;
  input().padAxis(0, kRightY, 0.1f);  // below the stick's activity threshold
  e.stepFrames(3);
  EXPECT_FLOAT_EQ(BaseCamera::viewV, pitch0);
}
