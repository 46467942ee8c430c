// The player's flight controls: how steering starts for each input kind, the centre box of
// the mouse start, keys, tilt with and without calibration, a pad stick overriding tilt, the
// bomb mode, the rear-gun turn-back at the area's edge, the ground assists, the dive sight, the
// throttle command and the torpedo readiness.
#include <gtest/gtest.h>

#include <cmath>

#include "core/pause_manager.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/message.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/steering_fixture.hpp"
#include "ui/mui_input.hpp"

namespace {

using steeringtest::desktop;

class FlightControlsTest : public SteeringTest {
 protected:
  // A flight under `profile`: ground, the controls, one plane given a frame after spawning, as
  // the mission does, and 1.2 s for the start-up to choose the steering input.
  PlaneBody& fly(const PlatformProfile& profile, bool mouse, eng::Vec3 at = {0, 300, 0}) {
    Platform::useProfile(profile);
    eng::input::scripted().setMousePresent(mouse);
    addGround();
    makeSteering();
    PlaneBody& p = addPlane("Flown", at);
    frames(1);
    steering().NextPlane(false);
    seconds(1.2);
    return p;
  }
  // The desktop without a mouse: steering is on at once and keys steer.
  PlaneBody& flyWithKeys(eng::Vec3 at = {0, 300, 0}) { return fly(desktop(), false, at); }
  void hold(eng::Key k) { eng::input::scripted().keyDown(k); }
  void release(eng::Key k) { eng::input::scripted().keyUp(k); }
  std::string notice() const { return Message::IsVisible() ? Message::inst->text->text() : std::string(); }
};

// ---------------------------------------------------------------- start-up

struct StartCase {
  const char* what;
  PlatformProfile profile;
  bool mouse;
  bool virtualStick;
  bool steeringAtOnce;
  const char* prompt;  // translation key, or empty
  bool mouseSteering;  // what the input layer was told, while waiting
};

PlatformProfile console() {
  PlatformProfile p = desktop();
  p.console = true;
  return p;
}
PlatformProfile editorOnAPhone() {
  PlatformProfile p;
  p.editor = true;
  return p;
}

// Test names and failure lines show the row's description.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.what; }

class SteeringStartTest : public FlightControlsTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(SteeringStartTest, TheFirstMatchingRowChoosesTheInput) {
  const StartCase& c = GetParam();
  MUI_data::Set(eCheck::useVirtualJoystick, c.virtualStick);
  Platform::useProfile(c.profile);
  eng::input::scripted().setMousePresent(c.mouse);
  addGround();
  makeSteering();
  addPlane("Flown");
  frames(1);
  steering().NextPlane(false);
  seconds(0.9);
  EXPECT_FALSE(PlaneSteering::steeringEnabled) << "nothing is chosen in the first second";
  EXPECT_EQ(notice(), "");
  seconds(0.3);
  EXPECT_EQ(PlaneSteering::steeringEnabled, c.steeringAtOnce);
  EXPECT_EQ(notice(), *c.prompt ? Trl::Get(c.prompt) : std::string());
  ASSERT_TRUE(ControllerInput::instance);
  // Once steering runs, the input layer decides about the mouse by itself.
  if (!c.steeringAtOnce) {
    EXPECT_EQ(ControllerInput::instance->useMouseInput, c.mouseSteering);
  }
  const bool waitsForMouse = !c.steeringAtOnce && c.mouseSteering;
  EXPECT_EQ(steering().waitForMouseInScreenCenterToActivateSteering, waitsForMouse);
  EXPECT_EQ(steering().waitForAccelerateToActivateSteering, !c.steeringAtOnce && !waitsForMouse);

  // The tilt wait ends with the first accelerate command, the mouse wait does not.
  steering().Accelerate();
  EXPECT_EQ(PlaneSteering::steeringEnabled, c.steeringAtOnce || !waitsForMouse);
  if (!waitsForMouse) {
    EXPECT_FALSE(Message::IsVisible());
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SteeringStartTest,
                         ::testing::Values(StartCase{"desktop without a mouse", desktop(), false, false, true, "",
                                                     true},
                                           StartCase{"console, mouse or not", console(), true, false, true, "", false},
                                           StartCase{"desktop with a mouse", desktop(), true, false, false,
                                                     "tMoveMouseToCenterToEnableSteering", true},
                                           StartCase{"the editor counts as a desktop", editorOnAPhone(), true, false,
                                                     false, "tMoveMouseToCenterToEnableSteering", true},
                                           StartCase{"phone with the on-screen stick", PlatformProfile::phoneStore(),
                                                     true, true, true, "", false},
                                           StartCase{"phone with tilt", PlatformProfile::phoneStore(), true, false,
                                                     false, "tPressAccelerateToEnableSteering", false}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                           std::string n = info.param.what;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST_F(FlightControlsTest, APadDrivingTheInterfaceStartsSteeringAtOnce) {
  usePads();
  attachPad();
  frames(1);
  fly(PlatformProfile::phoneStore(), true);
  EXPECT_TRUE(PlaneSteering::steeringEnabled);
  EXPECT_EQ(notice(), "");
  EXPECT_FALSE(ControllerInput::instance->useMouseInput);
}

TEST_F(FlightControlsTest, TheMouseStartWaitsForThePointerInTheCentreBox) {
  fly(desktop(), true);
  ASSERT_TRUE(steering().waitForMouseInScreenCenterToActivateSteering);
  // 1280 x 720: the box is 640 +- 128 by 360 +- 72, edges outside.
  const eng::Vec2 outside[] = {{768, 360}, {512, 360}, {640, 432}, {640, 288}, {0, 0}};
  for (const eng::Vec2 m : outside) {
    eng::input::scripted().mouseMove(m);
    frames(2);
    EXPECT_FALSE(PlaneSteering::steeringEnabled) << m.x << " " << m.y;
    EXPECT_EQ(notice(), Trl::Get("tMoveMouseToCenterToEnableSteering"));
  }
  eng::input::scripted().mouseMove({767, 431});
  frames(1);
  EXPECT_TRUE(PlaneSteering::steeringEnabled);
  EXPECT_FALSE(steering().waitForMouseInScreenCenterToActivateSteering);
  EXPECT_FALSE(Message::IsVisible());
}

// ---------------------------------------------------------------- keys, tilt, pads

TEST_F(FlightControlsTest, KeysSteerTheStickAndTheInvertSettingFlipsIt) {
  PlaneBody& p = flyWithKeys();
  ASSERT_TRUE(PlaneSteering::steeringEnabled);
  frames(1);
  EXPECT_EQ(steering().joystick, (eng::Vec2{0, 0}));
  struct Case {
    eng::Key key;
    bool inverted;
    eng::Vec2 stick;
  };
  const Case cases[] = {{eng::Key::W, false, {0, -1}},
                        {eng::Key::S, false, {0, 1}},
                        {eng::Key::D, false, {-1, 0}},
                        {eng::Key::A, false, {1, 0}},
                        {eng::Key::W, true, {0, 1}}};
  for (const Case& c : cases) {
    MUI_data::Set(eCheck::invertAxisY, c.inverted);
    hold(c.key);
    frames(1);
    EXPECT_EQ(steering().joystick, c.stick) << static_cast<int>(c.key) << " inverted " << c.inverted;
    release(c.key);
    frames(1);
  }
  EXPECT_TRUE(PlaneSteering::IsInputFromController());
  // The stick of one frame moves the plane in the next: W lifts the nose.
  MUI_data::Set(eCheck::invertAxisY, false);
  const float before = p.pitch;
  hold(eng::Key::W);
  seconds(0.6);
  EXPECT_LT(p.pitch, before - 5);
}

TEST_F(FlightControlsTest, TiltWithAndWithoutCalibration) {
  MUI_data::SetFloat(eSlider::accelerometerSensitivity, 0.5f);  // m = 3
  fly(PlatformProfile::phoneStore(), true);
  ASSERT_TRUE(steering().waitForAccelerateToActivateSteering);
  steering().Accelerate();
  ASSERT_TRUE(PlaneSteering::steeringEnabled);

  // The input layer has no accelerometer: no tilt at all, even in the phone build.
  frames(2);
  EXPECT_EQ(steering().joystick, (eng::Vec2{0, 0}));

  struct Case {
    eng::Vec3 a;
    eng::Vec2 stick;
  };
  const Case raw[] = {
      {{0, -0.7f, -0.7f}, {0, 0}},     // held at the resting angle
      {{0, -0.4f, -0.9f}, {0, 0.9f}},  // tipped forward
      {{0, -1.0f, 0}, {0, -0.9f}},    {{0.2f, -0.7f, -0.7f}, {-0.6f, 0}}, {{-0.5f, -0.7f, -0.7f}, {1, 0}},  // clamped
  };
  for (const Case& c : raw) {
    eng::input::scripted().setAccelerometer(c.a);
    frames(1);
    EXPECT_NEAR(steering().joystick.x, c.stick.x, 1e-4f) << c.a.x << " " << c.a.y << " " << c.a.z;
    EXPECT_NEAR(steering().joystick.y, c.stick.y, 1e-4f) << c.a.x << " " << c.a.y << " " << c.a.z;
  }

  // Calibrated at z = -0.6: the filtered reading relative to it steers. The filter runs in every
  // tilt frame, so it has settled on the device at rest before the calibration.
  eng::input::scripted().setAccelerometer({0, -0.7f, -0.6f});
  seconds(2);
  steering().CallibrateAccelerometer();
  EXPECT_FLOAT_EQ(PlaneSteering::accZero, -0.6f);
  eng::input::scripted().setAccelerometer({0.1f, -0.7f, -0.4f});
  frames(1);
  const float first = steering().joystick.y;
  EXPECT_LT(first, -0.05f);
  EXPECT_GT(first, -0.2f) << "one frame moves the filter a sixth of the way";
  seconds(2);
  EXPECT_NEAR(steering().joystick.x, -0.3f, 0.01f);
  EXPECT_NEAR(steering().joystick.y, -0.6f, 0.01f);
}

TEST_F(FlightControlsTest, APadStickOverridesTiltUntilANewerTouchOrThePadIsGone) {
  usePads();
  steeringtest::VirtualPad& pad = attachPad();
  frames(1);
  MUI_data::SetFloat(eSlider::accelerometerSensitivity, 0.5f);
  fly(PlatformProfile::phoneStore(), true);
  ASSERT_TRUE(PlaneSteering::steeringEnabled);
  eng::input::scripted().setAccelerometer({0, -0.4f, -0.9f});  // tilt asks for y = 0.9
  frames(2);
  EXPECT_NEAR(steering().joystick.y, 0.9f, 1e-4f) << "an idle pad leaves the tilt";

  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0.5f);
  frames(2);
  EXPECT_GT(std::fabs(steering().joystick.y), 0.3f);
  EXPECT_LT(steering().joystick.y, 0.8f) << "the stick, not the tilt";
  EXPECT_TRUE(PlaneSteering::IsInputFromController());
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  frames(10);
  EXPECT_EQ(steering().joystick, (eng::Vec2{0, 0})) << "a released stick still keeps the tilt out";
  EXPECT_TRUE(PlaneSteering::CanShowControlsHelpers());

  MUI_Input::lastMUIClickTimeUnscaled = static_cast<float>(eng::Time::unscaledTime());
  frames(1);
  EXPECT_NEAR(steering().joystick.y, 0.9f, 1e-4f) << "a newer touch brings the tilt back";
  EXPECT_FALSE(PlaneSteering::IsInputFromController());

  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0.5f);
  frames(2);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  frames(2);
  ASSERT_EQ(steering().joystick, (eng::Vec2{0, 0}));
  // Losing the pad pauses the flight and shows the message; after resuming, the tilt steers.
  detachPad();
  frames(2);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0);
  EXPECT_FALSE(ingameUI->activeInHierarchy());
  EXPECT_TRUE(paused->activeInHierarchy());
  PauseManager::SetTimeScale(1);
  frames(1);
  EXPECT_NEAR(steering().joystick.y, 0.9f, 1e-4f);
}

// ---------------------------------------------------------------- modes

TEST_F(FlightControlsTest, BombModeNeverPitchesAndClimbsBelow150m) {
  PlaneBody& p = flyWithKeys({0, 100, 0});
  auto* bay = p.object().addComponent<BombBay>();
  PlaneSteering::SetPlane(&p);
  frames(3);
  steering().SwitchGunBomb();
  ASSERT_TRUE(PlaneSteering::IsBombMode());
  EXPECT_TRUE(Crosshair::IsBomb());

  hold(eng::Key::W);
  const float y0 = p.transform().position().y;
  seconds(1);
  EXPECT_NEAR(p.pitch, 0, 0.01f) << "the vertical input only tilts the bomb view";
  EXPECT_LT(PlaneSteering::bombViewY, -0.95f);
  EXPECT_NEAR(p.transform().position().y - y0, 25, 1.5f) << "25 m/s below 150 m";

  p.transform().setPosition({0, 300, 500});
  frames(1);
  const float y1 = p.transform().position().y;
  seconds(1);
  EXPECT_NEAR(p.transform().position().y, y1, 0.1f) << "no climb above 150 m";
  EXPECT_NEAR(p.pitch, 0, 0.01f);

  // Leaving the mode, W pitches again; with the last bomb gone the switch only leaves it.
  steering().SwitchGunBomb();
  EXPECT_FALSE(PlaneSteering::IsBombMode());
  seconds(0.6);
  EXPECT_LT(p.pitch, -5);
  release(eng::Key::W);
  bay->bombs = 0;
  steering().SwitchGunBomb();
  EXPECT_FALSE(PlaneSteering::IsBombMode()) << "no bombs, no bomb mode";
}

TEST_F(FlightControlsTest, RearGunsTurnBackAtTheAreaEdge) {
  PlaneBody& p = flyWithKeys();
  steering().SetBackCannonsMode(true);
  ASSERT_TRUE(PlaneSteering::IsInBackCannonsMode());
  EXPECT_TRUE(Crosshair::IsBack());
  struct Case {
    const char* what;
    bool turning;   // before
    float z;        // at height 300: |p| = sqrt(z^2 + 300^2)
    float heading;  // 90: along the edge; 180: straight back to the centre
    bool turningAfter;
    float x;  // the stick's x when turning
  };
  const Case cases[] = {
      {"inside 2300 m", false, 2200, 90, false, 0},
      {"beyond 2300 m along the edge", false, 2350, 90, true, -0.75f},
      {"the other way round turns the other way", false, 2350, 270, true, 0.75f},
      {"beyond 2300 m but heading back (d = -0.75)", false, 2350, 139, false, 0},
      {"turning goes on between 2000 and 2300 m (d = -0.8)", true, 2080, 144, true, -0.75f},
      {"turning stops inside 2000 m", true, 1950, 90, false, 0},
      {"turning stops heading back (d = -0.9)", true, 2100, 155, false, 0},
  };
  for (const Case& c : cases) {
    steering().backCannonsTurningBack = c.turning;
    steering().backCannonsTurningDir = -0.75f;
    steering().backCannonJoystick = {};
    p.transform().setPosition({0, 300, c.z});
    p.heading = c.heading;
    p.pitch = 0;
    frames(1);
    EXPECT_EQ(steering().backCannonsTurningBack, c.turningAfter) << c.what;
    EXPECT_NEAR(steering().joystick.x, c.turningAfter ? c.x : 0.0f, 1e-6f) << c.what;
  }
  steering().SwitchBackCannons();
  EXPECT_FALSE(PlaneSteering::IsInBackCannonsMode());
  EXPECT_EQ(Crosshair::instance->crosshairType, eCrosshairType::forward);
}

TEST_F(FlightControlsTest, NeverBelow10mExceptHardcoreOrKamikaze) {
  struct Case {
    const char* what;
    bool hardcore;
    bool kamikaze;
    float heightAfter;
  };
  const Case cases[] = {{"assisted", false, false, 10}, {"hardcore", true, false, 5}, {"kamikaze", false, true, 5}};
  for (const Case& c : cases) {
    resetSteering();
    InitiateLayerMasks::Fill();
    MUI_data::Set(eCheck::hardcoreMode, c.hardcore);
    PlaneBody& p = flyWithKeys({0, 300, 0});
    p.kamikaze = c.kamikaze;
    PlaneSteering::SetPlane(&p);
    p.transform().setPosition({0, 5, 0});
    p.ResetGetH();
    frames(1);
    EXPECT_NEAR(p.transform().position().y, c.heightAfter, 0.05f) << c.what;
    e.world().destroy(&steering().object());
    e.world().destroy(&p.object());
    e.step();
  }
}

TEST_F(FlightControlsTest, Below45mTheNoseIsNotPushedDown) {
  PlaneBody& p = flyWithKeys({0, 30, 0});
  p.pitch = 20;  // nose down
  frames(1);
  EXPECT_NEAR(steering().joystick.y, -0.2f, 0.01f) << "min(y, -0.01 x pitch) without an aim point";
  p.transform().setPosition({0, 300, 0});
  p.ResetGetH();
  p.pitch = 20;
  frames(1);
  EXPECT_FLOAT_EQ(steering().joystick.y, 0) << "high up the stick is the player's";
}

TEST_F(FlightControlsTest, DiveSightFollowsThePitchOfADiveBomber) {
  PlaneBody& p = flyWithKeys({0, 600, 0});
  auto* bay = p.object().addComponent<BombBay>();
  bay->diveBomber = true;
  PlaneSteering::SetPlane(&p);
  struct Step {
    const char* what;
    float pitch;
    bool diveBomber;
    int bombs;
    bool dive;
  };
  const Step steps[] = {
      {"level", 0, true, 5, false},
      {"steeper than 40", 45, true, 5, true},
      {"still above 35", 37, true, 5, true},
      {"below 35", 30, true, 5, false},
      {"not a dive bomber", 45, false, 5, false},
      {"dive, then the last bomb goes", 45, true, 5, true},
      {"no bombs", 45, true, 0, false},
  };
  for (const Step& s : steps) {
    bay->diveBomber = s.diveBomber;
    bay->bombs = s.bombs;
    p.pitch = s.pitch;
    frames(1);
    EXPECT_EQ(PlaneSteering::IsDiveMode(), s.dive) << s.what;
    EXPECT_EQ(Crosshair::IsDive(), s.dive) << s.what;
  }
}

// ---------------------------------------------------------------- throttle and torpedo

TEST_F(FlightControlsTest, AccelerateCountsOnceAFrame) {
  PlaneBody& p = flyWithKeys();
  const float step = (1.0f / 30.0f) / static_cast<float>(p.overdrive);
  steering().Accelerate();
  steering().Accelerate();
  eng::sendMessage(steering().object(), "Accelerate");  // a touch button in the same frame
  EXPECT_NEAR(steering().accTime, step, 1e-6f);
  EXPECT_FLOAT_EQ(p.newTrottle, 1.8f);
  frames(1);
  steering().Accelerate();
  EXPECT_NEAR(steering().accTime, 2 * step - 0.3f * step, 1e-5f) << "one more heat step after one frame of cooling";
}

TEST_F(FlightControlsTest, TorpedoTooHighShowsTheNoticeAndDropsNothing) {
  PlaneBody& p = flyWithKeys();
  auto* bay = p.object().addComponent<TorpedoBay>();
  eng::SceneObject* text = e.world().createObject("Torpedoes");
  auto* tm = text->addComponent<eng::TextMesh>();
  steering().torpedoTexts = {text, text};
  PlaneSteering::SetPlane(&p);
  frames(3);
  // A plane nobody owns starts a mission without torpedoes: this one is given one to hold.
  bay->torpedos = 1;

  steering().DropTorpedo();
  EXPECT_EQ(notice(), Trl::Get("tTooHighToDropTorpedo"));
  EXPECT_EQ(bay->torpedos, 1);
  seconds(2.2);
  EXPECT_FALSE(Message::IsVisible()) << "for 2 s";

  // Below 50 m over land: silently not ready; over water (the ground at sea level): ready.
  eng::SceneObject* land = &addGround(5);
  p.transform().setPosition({0, 40, 0});
  frames(2);
  EXPECT_EQ(steering().torpedoReady, 0);
  EXPECT_FALSE(steering().tooHigh);
  EXPECT_EQ(tm->color(), (eng::Color{1, 0.6f, 0.5f, 0.6f}));
  steering().DropTorpedo();
  EXPECT_FALSE(Message::IsVisible());
  e.world().destroy(land);
  frames(8);  // the ground test runs at most every 0.2 s
  EXPECT_EQ(steering().torpedoReady, 1);
  EXPECT_EQ(tm->color(), (eng::Color{1, 1, 1, 0.6f}));
}

}  // namespace
