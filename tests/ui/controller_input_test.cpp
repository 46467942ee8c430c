// The game input layer against virtual game controllers: SDL's own virtual pads are attached
// and driven, their events pass through the SDL input source into a headless engine, and the
// keyboard and mouse are scripted.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "core/trl.hpp"
#include "engine/app/engine.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/core/time.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/input/sdl_input.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/platform/screen.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/world.hpp"
#include "tests/ui/ui_test_support.hpp"
#include "ui/controller_input.hpp"
#include "ui/controls_setup.hpp"
#include "ui/mui_input.hpp"

using eAction = ControllerInput::eAction;

namespace {

// A pad made by SDL's virtual joystick driver; its rumble callback records the last levels.
class VirtualPad {
 public:
  // Attaches a pad with the given ids and opens it at once. The vendor and product decide which
  // model the game takes it for.
  VirtualPad(Uint16 vendor, Uint16 product, bool rumble) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    // Button ids run from 0 to the last D-pad direction, hence the plus one; buttons that SDL
    // numbers after it are left out.
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    desc.vendor_id = vendor;
    desc.product_id = product;
    desc.name = "Virtual pad";
    // SDL keeps this pointer for the callback, so the object must not move while attached. The
    // fixture holds each pad by unique_ptr for that reason.
    desc.userdata = this;
    // Without a callback the pad is one that cannot rumble.
    if (rumble)
      desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
        // A lambda without captures is needed for a C function pointer, so the pad comes back
        // through userdata.
        auto* pad = static_cast<VirtualPad*>(self);
        pad->low = low;
        pad->high = high;
        ++pad->rumbleCalls;
        // Zero tells SDL that the rumble was carried out.
        return 0;
      };
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(index);
    EXPECT_NE(joystick_, nullptr) << SDL_GetError();
    // The instance id is remembered because the device index from attaching can shift when another
    // pad goes away.
    id_ = SDL_JoystickInstanceID(joystick_);
  }
  // Closes the handle first, then looks up the current index by instance id, since detaching takes
  // an index.
  ~VirtualPad() {
    SDL_JoystickClose(joystick_);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
  }
  void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
  // -1..1; SDL's y axes point down.
  void axis(SDL_GameControllerAxis a, float v) {
    // A value of 0.6 becomes 19660 of 32767. Reading it back gives slightly less than 0.6, which
    // is why the tests compare stick values with a tolerance of 0.01.
    SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(v * 32767));
  }
  // The last levels received, 0 to 65535; low belongs to motor 0 and high to motor 1 in the tests
  // below.
  Uint16 low = 0, high = 0;
  // Counts calls and not changes of level, so a test can prove that nothing at all was sent.
  int rumbleCalls = 0;

 private:
  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID id_ = -1;
};

// USB vendor and product ids. They matter where a test expects the glyphs of a certain model.
constexpr Uint16 kMicrosoft = 0x045e, kXboxOne = 0x02ea, kSony = 0x054c, kDualShock4 = 0x05c4;

// Only these kinds are passed on from SDL. Keyboard and mouse events are dropped there, because
// the tests script those themselves and real ones would disturb them.
eng::InputEventKind kinds[] = {eng::InputEventKind::ControllerAdded, eng::InputEventKind::ControllerRemoved,
                               eng::InputEventKind::ControllerButton, eng::InputEventKind::ControllerAxis};

// The profile most tests run under, with keyboard and mouse in use. Tests for phones replace it
// before they bind.
PlatformProfile desktop() {
  PlatformProfile p;
  p.android = false;
  p.linuxStandalone = true;
  p.mobile = false;
  p.PC = true;
  p.keyboardAvailable = true;
  return p;
}

}  // namespace

// Owns the engine, the SDL source and the virtual pads. A test usually attaches or stores what
// must exist at the start, calls bind, and then alternates between changing input and running
// frames, because input takes effect when a frame is run.
class ControllerInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No window has the focus in a test run, and SDL would otherwise hold back joystick input from
    // a program in the background.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // The toolkit and the input layer keep their state in statics, so what an earlier test left
    // has to go before the engine is made.
    resetAll();
    Platform::useProfile(desktop());
    start();
  }
  void TearDown() override {
    // Pads go first, and one frame lets their removal reach the engine while source and engine
    // still exist. The statics are cleared once nothing uses them, and SDL is shut down last.
    pads_.clear();
    frames(1);
    sdl_.reset();
    e_.reset();
    resetAll();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
  static void resetAll() {
    uitest::resetToolkitStatics();
    ControllerInput::resetStatics();
  }
  // A fresh engine and input source (a restart keeps only what `keep` says).
  void start() {
    e_ = std::make_unique<eng::TestEngine>(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
    // The source is told a fixed size because there is no real window. It has to agree with the
    // resolution set below, as the mouse steering figures are worked out from it.
    sdl_ = std::make_unique<eng::SdlInputSource>([] { return eng::ScreenSize{1920, 1080}; });
    eng::Screen::setResolution(1920, 1080, false);
  }
  // Runs frames; each first hands the SDL source's controller events to the engine.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      std::vector<eng::InputEvent> events;
      // Events are collected and pushed before the step, so a change made to a pad just before
      // this call is seen in its first frame.
      sdl_->poll(events);
      for (const eng::InputEvent& ev : events)
        if (std::find(std::begin(kinds), std::end(kinds), ev.kind) != std::end(kinds)) eng::input::scripted().push(ev);
      e_->step();
    }
  }
  // Creates the service and runs four frames, more than the two it waits before binding. Stored
  // remaps, profile and action map path have to be in place before this.
  void bind() {
    ControllerInput::ForceCreate();
    frames(4);
    // A failed ASSERT leaves only this helper; the calling test goes on with an unbound service.
    ASSERT_TRUE(ControllerInput::IsCreated());
  }
  // A new engine, as at the next start of the game (its plain store starts empty).
  void restart() {
    // Same order as in TearDown, but without a frame in between, as the old engine is thrown away
    // anyway. References to pads from before are no longer valid.
    pads_.clear();
    sdl_.reset();
    e_.reset();
    resetAll();
    Platform::useProfile(desktop());
    start();
  }
  // Holds `key` for one frame and tells whether `action` was held then.
  bool keyDrives(eng::Key key, eAction action) {
    // The key is let go again and a second frame run, so several calls can follow each other
    // without one key still being held in the next.
    eng::input::scripted().keyDown(key);
    frames(1);
    const bool held = ControllerInput::GetActionHold(action, false);
    eng::input::scripted().keyUp(key);
    frames(1);
    return held;
  }
  // The reference stays good when more pads are attached, because the vector holds pointers; it
  // ends with detach or restart.
  VirtualPad& attach(Uint16 vendor = kMicrosoft, Uint16 product = kXboxOne, bool rumble = true) {
    pads_.push_back(std::make_unique<VirtualPad>(vendor, product, rumble));
    return *pads_.back();
  }
  // Takes away the pad attached last and needs at least one to be there.
  void detach() { pads_.pop_back(); }
  // Unscaled time, narrowed to float as the click time it is stored into below.
  static float unscaledNow() { return static_cast<float>(eng::Time::unscaledTime()); }

  std::unique_ptr<eng::TestEngine> e_;
  std::unique_ptr<eng::SdlInputSource> sdl_;
  std::vector<std::unique_ptr<VirtualPad>> pads_;
};

// Queries are allowed at any moment: before binding they answer no, and the first one that needs
// the service creates it.
TEST_F(ControllerInputTest, AnswersNothingUntilBoundTwoFramesAfterStart) {
  // These two never create the service.
  EXPECT_FALSE(ControllerInput::HaveAttachedJoystick());
  EXPECT_FALSE(ControllerInput::HaveUIInputFromJoystick());
  EXPECT_FALSE(ControllerInput::instance);

  // The key goes down before the service exists and stays down, so once bound it counts as held
  // but not as newly pressed.
  eng::input::scripted().keyDown(eng::Key::Space);
  frames(1);
  EXPECT_FALSE(ControllerInput::GetShootPrimary());  // creates, but not bound yet
  EXPECT_TRUE(ControllerInput::instance);
  EXPECT_FALSE(ControllerInput::IsCreated());
  frames(3);
  ASSERT_TRUE(ControllerInput::IsCreated());
  EXPECT_TRUE(ControllerInput::GetShootPrimary());
  EXPECT_FALSE(ControllerInput::GetActionDown(eAction::ShootPrimary, true));  // went down frames ago

  // Space is still down here, so the switch alone silences the action and gives a zero fly vector.
  ControllerInput::SetEnabled(false);
  EXPECT_FALSE(ControllerInput::GetShootPrimary());
  EXPECT_EQ(ControllerInput::GetFlyVector(), eng::Vec2(0, 0));
}

// No button or stick is touched: being attached before the service binds is enough to start in
// joystick mode.
TEST_F(ControllerInputTest, APadAttachedBeforeStartStartsInJoystickUi) {
  attach();
  frames(1);
  bind();
  EXPECT_TRUE(ControllerInput::HaveAttachedJoystick());
  EXPECT_TRUE(ControllerInput::HaveUIInputFromJoystick());
}

// Two moments compete, the last use of a pad and the last pointer click, and the later one
// decides. Frames are run between the steps so that the two never fall on the same time.
TEST_F(ControllerInputTest, JoystickUiFollowsTheLatestOfPadUseAndPointerClick) {
  bind();
  EXPECT_FALSE(ControllerInput::HaveUIInputFromJoystick());

  VirtualPad& pad = attach();
  frames(1);
  EXPECT_TRUE(ControllerInput::HaveUIInputFromJoystick()) << "a newly attached pad is pad activity";

  // A pointer click after the pad activity: pointer mode by the next frame.
  frames(2);
  // Stands in for a real click: the input layer compares this time with that of the last pad use.
  MUI_Input::lastMUIClickTimeUnscaled = unscaledNow();
  frames(1);
  EXPECT_FALSE(ControllerInput::HaveUIInputFromJoystick());

  // A keyboard press is not pad activity.
  eng::input::scripted().keyDown(eng::Key::Return);
  frames(1);
  // Return counts as OK in the UI, so the press did arrive; it just has to leave the mode alone.
  EXPECT_TRUE(ControllerInput::GetUIActionOK(true));
  eng::input::scripted().keyUp(eng::Key::Return);
  frames(1);
  EXPECT_FALSE(ControllerInput::HaveUIInputFromJoystick());

  // A stick push within the margin is not activity; beyond it, it is.
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0.15f);
  // 0.15 is within the margin and 0.6 further down is beyond it. Both pushes are read and followed
  // by one more frame before the mode is checked, so the size of the push is the only difference.
  frames(1);
  (void)ControllerInput::GetUISelectionVector(true);
  frames(1);
  EXPECT_FALSE(ControllerInput::HaveUIInputFromJoystick());
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0.6f);
  frames(1);
  // Beyond the margin the value is passed on as it is, not rescaled from the edge of the margin.
  EXPECT_NEAR(ControllerInput::GetUISelectionVector(true).x, 0.6f, 0.01f);
  frames(1);
  EXPECT_TRUE(ControllerInput::HaveUIInputFromJoystick());

  // Back to pointer mode, then a pad button press switches again.
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  // The stick is centred before the click, as a push still held would keep counting as pad
  // activity.
  frames(1);
  MUI_Input::lastMUIClickTimeUnscaled = unscaledNow();
  frames(1);
  EXPECT_FALSE(ControllerInput::HaveUIInputFromJoystick());
  pad.button(SDL_CONTROLLER_BUTTON_A, true);
  frames(1);
  EXPECT_TRUE(ControllerInput::GetUIActionOK(false));
  frames(1);
  EXPECT_TRUE(ControllerInput::HaveUIInputFromJoystick());

  // With the pad gone the mode falls back at once, although its button was the latest input. The
  // reference to the pad is dead from here on.
  detach();
  frames(1);
  EXPECT_FALSE(ControllerInput::HaveUIInputFromJoystick());
}

// The mouse steers by its distance from the middle of the screen, each axis clamped to -1..1.
TEST_F(ControllerInputTest, FlyVectorFromTheMousePosition) {
  bind();
  struct Case {
    eng::Vec2 mouse;
    eng::Vec2 fly;
  };
  // The middle is (960, 540), and 540 pixels, half the height, are full deflection on both axes.
  // So x = 1230 gives 270 / 540 = 0.5, x = 1500 gives exactly 1, and x = 1700 would give 1.37 and
  // is clamped to 1.
  const Case cases[] = {
      {{960, 540}, {0, 0}},  {{1500, 540}, {1, 0}},    {{1700, 540}, {1, 0}},
      {{1920, 540}, {1, 0}}, {{1230, 540}, {0.5f, 0}}, {{420, 540}, {-1, 0}},
      {{960, 1080}, {0, 1}}, {{960, 0}, {0, -1}},      {{960, 810}, {0, 0.5f}},
  };
  for (const Case& c : cases) {
    eng::input::scripted().mouseMove(c.mouse);
    frames(1);
    const eng::Vec2 v = ControllerInput::GetFlyVector();
    EXPECT_NEAR(v.x, c.fly.x, 1e-4f) << "mouse " << c.mouse.x << "," << c.mouse.y;
    EXPECT_NEAR(v.y, c.fly.y, 1e-4f) << "mouse " << c.mouse.x << "," << c.mouse.y;
  }
  // The keyboard's fly keys win over the mouse on their axis.
  eng::input::scripted().keyDown(eng::Key::A);
  // The mouse is still at (960, 810) from the last case, where its own x would be 0.
  frames(1);
  EXPECT_NEAR(ControllerInput::GetFlyVector().x, -1, 1e-4f);
}

// Once a pad has steered, the mouse must not pull the plane aside the moment the stick is let go.
// It returns after a second without a pad, and not at all while a pad with bound fly axes is
// attached.
TEST_F(ControllerInputTest, MouseSteeringComesBackOnlyAfterASecondAndNeverWithABoundPad) {
  bind();
  // Left at full right for the whole test, so any return of mouse steering shows up as an x of 1.
  eng::input::scripted().mouseMove({1500, 540});
  // A pointer and not a reference, because a second pad takes its place later on.
  VirtualPad* pad = &attach();
  frames(1);
  EXPECT_NEAR(ControllerInput::GetFlyVector().x, 1, 1e-4f) << "the mouse steers until the pad does";

  // Pad steering switches the mouse off at once; the pad goes right after.
  pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 0.5f);
  frames(1);
  // Pad and mouse are not added up: 0.5 from the stick replaces the 1 from the mouse.
  EXPECT_NEAR(ControllerInput::GetFlyVector().x, 0.5f, 0.01f);
  EXPECT_FALSE(ControllerInput::instance->useMouseInput);
  // Taken after the switch, so the wait measured from here is slightly shorter than the real one.
  const float switchedOff = unscaledNow();
  detach();
  // Stops at 0.95 s and not at 1 s, because each pass runs a whole frame before it checks and the
  // mouse may return at the full second.
  while (unscaledNow() - switchedOff < 0.95f) {
    frames(1);
    ASSERT_EQ(ControllerInput::GetFlyVector(), eng::Vec2(0, 0)) << "at " << unscaledNow() - switchedOff << " s";
  }
  // Carries the time past the full second.
  frames(6);
  EXPECT_NEAR(ControllerInput::GetFlyVector().x, 1, 1e-4f) << "back after a second";

  // With a pad whose fly axes are bound still attached the mouse never steers again.
  pad = &attach();
  frames(1);
  pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 0.5f);
  frames(1);
  (void)ControllerInput::GetFlyVector();
  // The stick is centred but the pad stays attached. That is the difference from the first half,
  // where the mouse came back.
  pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  for (int i = 0; i < 90; ++i) {
    frames(1);
    ASSERT_EQ(ControllerInput::GetFlyVector(), eng::Vec2(0, 0)) << "frame " << i;
  }
}

// Checks levels, durations and the cases in which nothing may be sent. Rumble calls reach the pad
// immediately, so the levels are read without running a frame.
TEST_F(ControllerInputTest, RumbleReachesThePadWithTheTableValues) {
  bind();
  VirtualPad& pad = attach();
  frames(1);
  ASSERT_TRUE(ControllerInput::HaveAttachedJoystickSupportingVibration());

  ControllerInput::OnPlaneHit();  // 0.8 on motor 0 for 0.2 s
  // 0.8 of 65535 is 52428.
  EXPECT_EQ(pad.low, 52428);
  EXPECT_EQ(pad.high, 0);
  ControllerInput::OnPlaneShoot20mm();  // 0.5 on motor 1, motor 0 left running
  EXPECT_EQ(pad.low, 52428);
  // 0.5 of 65535 is 32767.5, which is rounded up.
  EXPECT_EQ(pad.high, 32768);
  // Both have stopped once their times are up (0.1 s and 0.2 s).
  frames(8);
  EXPECT_EQ(pad.low, 0);
  EXPECT_EQ(pad.high, 0);

  // Baseline for the checks that no call was made; it already includes the starts and stops above.
  const int calls = pad.rumbleCalls;
  ControllerInput::OnPlaneShoot();  // machine guns give no rumble
  // A strength of zero sends nothing, even with a duration of one second.
  ControllerInput::StartVibration(0, 0, 1);
  EXPECT_EQ(pad.rumbleCalls, calls);

  // A motor index beyond the pad's motors uses its last motor.
  ControllerInput::StartVibration(5, 1.0f, 0.5f);
  // The pad has two motors, so index 5 ends up at motor 1, the high one, at full strength.
  EXPECT_EQ(pad.high, 65535);

  MUI_data::Set(eCheck::useJoystickVibration, false);
  ControllerInput::OnPlaneDropBomb();
  // The one extra call is the full-strength start above; dropping the bomb added none while the
  // setting is off.
  EXPECT_EQ(pad.rumbleCalls, calls + 1);
}

// Such a pad still counts as attached for everything else; only the vibration query says no.
TEST_F(ControllerInputTest, APadWithoutMotorsGetsNoRumble) {
  bind();
  VirtualPad& pad = attach(kMicrosoft, kXboxOne, /*rumble=*/false);
  frames(1);
  EXPECT_TRUE(ControllerInput::HaveAttachedJoystick());
  EXPECT_FALSE(ControllerInput::HaveAttachedJoystickSupportingVibration());
  ControllerInput::OnPlaneHit();
  EXPECT_EQ(pad.rumbleCalls, 0);
}

// Escape is a substitute for a Menu key. It works while the action map gives Menu no keyboard key,
// and steps back as soon as it does.
TEST_F(ControllerInputTest, BackKeyOpensTheMenuOnlyOnDesktopsAndWhenMenuHasNoKey) {
  bind();
  eng::input::scripted().keyDown(eng::Key::Escape);
  frames(1);
  EXPECT_TRUE(ControllerInput::GetMenu());
  // Escape is still down, so a second true here would open and close the menu on alternate frames.
  frames(1);
  EXPECT_FALSE(ControllerInput::GetMenu()) << "pressed, not held";

  // With Menu on a key of its own, the back key alone does nothing.
  eng::input::scripted().keyUp(eng::Key::Escape);
  // Registered with its extension but named without it in actionMapPath. The map binds Menu to M,
  // which is what takes the job away from Escape.
  e_->resources().registerMemory("INPUT/MenuOnM.json", R"({
    "actions": [ {"name": "none"}, {"name": "Menu"} ],
    "maps": [ {"name": "k", "controller": "keyboard", "bindings": [ {"action": "Menu", "element": "M"} ]} ] })");
  ControllerInput::instance->actionMapPath = "INPUT/MenuOnM";
  // Loads the new map at once, without waiting for the frames a fresh service needs.
  ControllerInput::instance->BindNow();
  // The last log line is read only when the check fails, so an empty log does no harm.
  ASSERT_FALSE(e_->log().contains("action map")) << e_->log().lines().back().text;
  eng::input::scripted().keyDown(eng::Key::Escape);
  frames(1);
  EXPECT_FALSE(ControllerInput::GetMenu());
  // Escape is still held, so the menu opens because of M and not because of a new back press.
  eng::input::scripted().keyDown(eng::Key::M);
  frames(1);
  EXPECT_TRUE(ControllerInput::GetMenu());
}

// A device that can be tilted is steered by tilting, so keyboard and mouse are taken away from the
// player.
TEST_F(ControllerInputTest, TiltDevicesDetachKeyboardAndMouse) {
  Platform::useProfile(PlatformProfile::phoneStore());
  // Has to be set before binding: together with the phone profile it decides whether the keyboard
  // stays. The next test leaves it out and keeps its keys.
  eng::input::scripted().setAccelerometer({0, 0, -1});
  bind();
  EXPECT_FALSE(ControllerInput::instance->useMouseInput);
  EXPECT_FALSE(ControllerInput::HaveAttachedMouse());
  eng::input::scripted().keyDown(eng::Key::Space);
  eng::input::scripted().mouseMove({1500, 540});
  frames(1);
  EXPECT_FALSE(ControllerInput::GetShootPrimary());
  // The mouse is where it would steer fully right on a desktop.
  EXPECT_EQ(ControllerInput::GetFlyVector(), eng::Vec2(0, 0));
  eng::input::scripted().keyDown(eng::Key::Escape);
  frames(1);
  EXPECT_FALSE(ControllerInput::GetMenu()) << "the back key is a desktop shortcut";
}

// The phone build on a machine that cannot tilt keeps its keys: nothing else could steer it.
TEST_F(ControllerInputTest, APhoneBuildWithoutAnAccelerometerKeepsTheKeyboard) {
  // Same profile as in the test above, but no accelerometer reading is scripted.
  Platform::useProfile(PlatformProfile::phoneStore());
  bind();
  EXPECT_FALSE(ControllerInput::instance->useMouseInput) << "no mouse steering on the phone build";
  eng::input::scripted().keyDown(eng::Key::Space);
  frames(1);
  EXPECT_TRUE(ControllerInput::GetShootPrimary());
}

// Names of key combinations are translated part by part, and a part without a translation is kept.
TEST_F(ControllerInputTest, TranslateControlKeyName) {
  // The table is filled by hand and marked as initialized below, so the test depends on no
  // language file.
  Trl::data = std::unordered_map<std::string, std::string>{{"tKeyName_Ctrl", "Strg"},
                                                           {"tKeyName_+", "Plus"},
                                                           {"tKeyName_Space", "Leertaste"},
                                                           {"tKeyName_LeftShift", "Umschalt"}};
  Trl::initialized = true;
  // In "Ctrl++" the first plus separates and the second is the key itself, giving "Strg+Plus".
  // "Left Shift" is looked up without its blank as tKeyName_LeftShift, while blanks at either end
  // are kept as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"+", "Plus"},
      {"Ctrl++", "Strg+Plus"},
      {"Ctrl+Alt", "Strg+Alt"},
      {" Space", " Leertaste"},
      {"Space ", "Leertaste "},
      {"Left Shift", "Umschalt"},
      {"Alt", "Alt"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ControllerInput::TranslateControlKeyName(in), out) << '"' << in << '"';
}

// The service lives on when a scene is replaced, but the controls screen belongs to the scene, so
// the reference to it has to be renewed after each load.
TEST_F(ControllerInputTest, TheControlsScreenOfEachLoadedSceneIsFoundAgain) {
  // Present before binding, so the service starts with a screen that the scene change then
  // removes.
  e_->world().createObject("ControlsSetup")->addComponent<ControlsSetup>();
  bind();
  e_->resources().registerMemory("Scenes/Next.scene.json",
                                 R"({"objects":[{"id":1,"name":"Setup","components":[{"type":"ControlsSetup"}]}]})");
  ASSERT_TRUE(e_->loadSceneNow("Next"));
  const ControlsSetup* next = e_->world().findComponent<ControlsSetup>();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(ControllerInput::instance->controlsSetup.get(), next) << "the input layer outlives the scene";
  std::shared_ptr<eng::Font> font;
  std::string text;
  // Texts for controls come by way of the screen, so a reference left at the old one would show
  // here.
  EXPECT_TRUE(ControllerInput::GetActionControlText(eAction::Accelerate, font, text));
  EXPECT_FALSE(text.empty()) << "key prompts of the new scene have their texts";
}

// The order of preference is pad, then mouse, then keyboard, limited to devices that are attached.
TEST_F(ControllerInputTest, ControlTextPrefersThePadAndNeverAMissingDevice) {
  ControlsSetup* screen = e_->world().createObject("ControlsSetup")->addComponent<ControlsSetup>();
  bind();
  ASSERT_EQ(ControllerInput::instance->controlsSetup.get(), screen);
  Trl::data = std::unordered_map<std::string, std::string>{{"tKeyName_LeftShift", "Umschalt"}};
  Trl::initialized = true;

  std::shared_ptr<eng::Font> font;
  std::string text;
  ASSERT_TRUE(ControllerInput::GetActionControlText(eAction::Accelerate, font, text));
  EXPECT_EQ(text, "Umschalt") << "no pad attached: the translated key";
  // A null font means the text is an ordinary key name; with a glyph the text is a letter that
  // makes sense only in the glyph font.
  EXPECT_EQ(font, nullptr);
  ASSERT_TRUE(ControllerInput::GetActionControlText(eAction::ShootPrimary, font, text));
  EXPECT_EQ(text, "Left") << "a mouse button wins over a key";

  // The ids of a DualShock 4, so that the letters below come from that model's row and not from
  // the Xbox one.
  attach(kSony, kDualShock4);
  frames(1);
  ASSERT_TRUE(ControllerInput::GetActionControlText(eAction::Accelerate, font, text));
  EXPECT_EQ(text, "w") << "the DualShock 4 glyph of its right trigger";
  ASSERT_TRUE(ControllerInput::GetActionControlText(eAction::ShootPrimary, font, text));
  EXPECT_EQ(text, "y") << "the DualShock 4 glyph of its cross button";

  EXPECT_FALSE(ControllerInput::GetActionControlText(eAction::none, font, text));
  // The text held "y" from the call before and has to be cleared on failure.
  EXPECT_TRUE(text.empty());
}

// No ControlsSetup is created here. Both calls then report false instead of opening or naming
// anything.
TEST_F(ControllerInputTest, ControlTextAndSetupNeedARemappingScreen) {
  bind();
  std::shared_ptr<eng::Font> font;
  std::string text;
  EXPECT_FALSE(ControllerInput::GetActionControlText(eAction::ShootPrimary, font, text));
  EXPECT_FALSE(ControllerInput::OpenControlsSetup({}));
}

// Follows one remap from the key press in the screen through the stored text to the next start of
// the game.
TEST_F(ControllerInputTest, RemapsAreCapturedStoredAndSurviveARestart) {
  ControlsSetup* screen = e_->world().createObject("ControlsSetup")->addComponent<ControlsSetup>();
  bind();
  int closed = 0;
  ASSERT_TRUE(ControllerInput::OpenControlsSetup([&] { ++closed; }));
  ASSERT_TRUE(screen->IsOpen());

  // While the screen is open the game does not see the keys used in it.
  eng::input::scripted().keyDown(eng::Key::Space);
  frames(1);
  EXPECT_FALSE(ControllerInput::GetShootPrimary());
  // The raw action query still sees the key while the game's own query does not: the open screen
  // blocks the second and leaves the first alone.
  EXPECT_TRUE(ControllerInput::GetActionHold(eAction::ShootPrimary, false));
  eng::input::scripted().keyUp(eng::Key::Space);

  // A copy taken before the change; the row number found in it is used on the fresh list
  // afterwards.
  const auto rows = screen->Rows();
  int row = -1;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].element == "Space") row = static_cast<int>(i);
  ASSERT_GE(row, 0);
  ASSERT_TRUE(screen->StartCapture(row));
  eng::input::scripted().keyDown(eng::Key::K);
  // The capture needs frames to notice the new key, and takes it without any confirmation.
  frames(2);
  EXPECT_FALSE(screen->IsCapturing());
  EXPECT_EQ(screen->Rows()[static_cast<std::size_t>(row)].element, "K");

  screen->Close();
  // A second close must not call the callback again.
  screen->Close();
  EXPECT_EQ(closed, 1);
  // Copied out before the engine goes, because the next engine starts with an empty store.
  const std::string stored = eng::prefs::plain().getString(ControllerInput::kRemapsKey);
  ASSERT_FALSE(stored.empty());

  // Restart: a new engine whose plain store holds what the last one wrote.
  sdl_.reset();
  e_.reset();
  resetAll();
  Platform::useProfile(desktop());
  start();
  // Written before bind, since stored remaps are read while binding.
  eng::prefs::plain().setString(ControllerInput::kRemapsKey, stored);
  bind();
  eng::input::scripted().keyDown(eng::Key::Space);
  frames(1);
  // The remap replaced Space and did not merely add K beside it.
  EXPECT_FALSE(ControllerInput::GetShootPrimary());
  eng::input::scripted().keyDown(eng::Key::K);
  frames(1);
  EXPECT_TRUE(ControllerInput::GetShootPrimary());
}

// A stored map replaces the default map of the same name as a whole, and a reset brings all of its
// bindings back.
TEST_F(ControllerInputTest, ResetToDefaultsUndoesRemaps) {
  ControlsSetup* screen = e_->world().createObject("ControlsSetup")->addComponent<ControlsSetup>();
  // Holds a single binding, so every other key of the default keyboard map is missing after
  // binding.
  eng::prefs::plain().setString(
      ControllerInput::kRemapsKey,
      R"({"Keyboard Default":{"controller":"keyboard","bindings":[{"action":"ShootPrimary","element":"K"}]}})");
  bind();
  ASSERT_TRUE(ControllerInput::OpenControlsSetup({}));
  eng::input::scripted().keyDown(eng::Key::K);
  frames(1);
  EXPECT_TRUE(ControllerInput::GetActionHold(eAction::ShootPrimary, false));
  EXPECT_FALSE(ControllerInput::GetActionHold(eAction::Accelerate, false)) << "the remapped map holds only K";
  screen->ResetToDefaults();
  // The store is left with an empty object, so the next start uses the defaults too.
  EXPECT_EQ(eng::prefs::plain().getString(ControllerInput::kRemapsKey), "{}");
  eng::input::scripted().keyDown(eng::Key::LeftShift);
  frames(1);
  // Accelerate had no key a moment ago; the reset takes effect at once, without a restart.
  EXPECT_TRUE(ControllerInput::GetActionHold(eAction::Accelerate, false));
}

// The enum value is used as an index into the action map, so the names have to match in number and
// in order. Adding an action means changing both in the same place.
TEST_F(ControllerInputTest, TheContentActionMapHasEveryActionByName) {
  bind();
  const auto actions = ControllerInput::instance->rplayer->actions();
  ASSERT_EQ(actions.size(), static_cast<std::size_t>(ControllerInput::kActionCount));
  for (int i = 0; i < ControllerInput::kActionCount; ++i)
    EXPECT_EQ(actions[static_cast<std::size_t>(i)].name, ControllerInput::ActionName(static_cast<eAction>(i)));
  // Messages of the input layer carry this word, so none of them may appear for the map shipped
  // with the game.
  EXPECT_FALSE(e_->log().contains("ControllerInput")) << "the content action map loads cleanly";
}

// The buttons are children of the screen's object and exist only while it is open: one per binding
// in row order, then reset, then close.
TEST_F(ControllerInputTest, TheScreenListsRowsAsButtonsAndItsButtonsWork) {
  ControlsSetup* screen = e_->world().createObject("ControlsSetup")->addComponent<ControlsSetup>();
  bind();
  EXPECT_EQ(screen->ButtonCount(), 0u);
  ASSERT_TRUE(ControllerInput::OpenControlsSetup({}));
  const auto rows = screen->Rows();
  ASSERT_EQ(screen->ButtonCount(), rows.size() + 2) << "a row each, then reset and close";
  EXPECT_EQ(screen->ButtonLabel(0), rows[0].action + ": " + rows[0].element);
  EXPECT_EQ(screen->ButtonLabel(rows.size()), "Reset to defaults");

  // The child index equals the button index, which holds as long as the screen has no other
  // children. A failed ASSERT leaves only the lambda, not the test.
  auto click = [&](int index) {
    eng::Transform* child = screen->object().transform().child(index);
    ASSERT_NE(child, nullptr);
    // The result is the number of receivers. At least one is asked for, since more than the button
    // may answer.
    EXPECT_GE(eng::sendMessage(child->object(), "Click"), 1);  // the press effect answers too
  };
  // Clicking a row asks for the new control; Escape gives up and keeps the binding.
  click(0);
  EXPECT_EQ(screen->ButtonLabel(0), rows[0].action + ": Press a key or button");
  eng::input::scripted().keyDown(eng::Key::Escape);
  // Escape cancels a capture, so it is not taken as the new key; the label returns to the old
  // element.
  frames(2);
  EXPECT_FALSE(screen->IsCapturing());
  EXPECT_EQ(screen->ButtonLabel(0), rows[0].action + ": " + rows[0].element);

  // The close button closes the screen and takes its buttons away.
  click(static_cast<int>(rows.size()) + 1);
  EXPECT_FALSE(screen->IsOpen());
  // The children are gone only after another frame has run, so the count is read after it.
  frames(1);
  EXPECT_EQ(screen->object().transform().childCount(), 0);
}

// Screen texts are looked up as "tRI" plus their name and actions as "tAI_" plus theirs, with
// "_Pos" added for the positive direction of an axis.
TEST_F(ControllerInputTest, TranslationsOfTheScreenAndTheActionNames) {
  ControlsSetup* screen = e_->world().createObject("ControlsSetup")->addComponent<ControlsSetup>();
  Trl::data = std::unordered_map<std::string, std::string>{
      {"tRItitle", "Steuerung"}, {"tAI_Accelerate", "Gas geben"}, {"tAI_FlyHorizontal_Pos", "rechts"}};
  Trl::initialized = true;
  bind();
  EXPECT_EQ(screen->Text("title"), "Steuerung");
  EXPECT_EQ(screen->Text("close"), "Close") << "texts without a key stay";
  ASSERT_TRUE(ControllerInput::OpenControlsSetup({}));
  std::vector<std::string> labels;
  for (const auto& row : screen->Rows()) labels.push_back(row.action);
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Gas geben"), labels.end());
  // Only the direction has a translation here, so the label joins the action's own name "Fly left
  // / right" with "rechts".
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Fly left / right rechts"), labels.end());

  // A language without these keys: the screen's table goes back to its own texts, while the
  // action names keep the last translation (they are not reset between languages).
  Trl::data = std::unordered_map<std::string, std::string>{};
  // Replacing the table alone changes nothing on the screen; this call makes it read its texts
  // again.
  ControllerInput::OnChangedLanguage();
  EXPECT_EQ(screen->Text("title"), "Controls");
  labels.clear();
  for (const auto& row : screen->Rows()) labels.push_back(row.action);
  EXPECT_NE(std::find(labels.begin(), labels.end(), "Gas geben"), labels.end());
}

// Keyboard rows are hidden on a phone even though, without an accelerometer, its keys still work.
// Pad rows are listed although no pad is attached.
TEST_F(ControllerInputTest, PhonesHideTheKeyboardAndMouseSections) {
  ControlsSetup* screen = e_->world().createObject("ControlsSetup")->addComponent<ControlsSetup>();
  Platform::useProfile(PlatformProfile::phoneStore());
  bind();
  ASSERT_TRUE(ControllerInput::OpenControlsSetup({}));
  const auto maps = ControllerInput::instance->rplayer->maps();
  // Without this the loop below would pass on an empty list.
  ASSERT_FALSE(screen->Rows().empty());
  for (const auto& row : screen->Rows())
    EXPECT_EQ(maps[static_cast<std::size_t>(row.map)].controllerType, eng::InputControllerType::Joystick)
        << row.action << " " << row.element;
  EXPECT_FALSE(screen->showKeyboard);
  EXPECT_FALSE(screen->showMouse);
}

// Stored remaps may be damaged or come from another action map. Whatever is wrong with them, the
// game gives one warning, falls back to the defaults and clears the stored text, so the player can
// still steer.
TEST_F(ControllerInputTest, DamagedStoredRemapsAreReportedDroppedAndTheInputStillBinds) {
  struct Case {
    const char* stored;
    const char* warning;  // part of the one warning
  };
  // The damage goes from a single field, through the shape of a map and a map name nobody knows,
  // to text that is not a JSON object at all. The warnings name the binding by its index, counted
  // from 0.
  const Case cases[] = {
      {R"({"Keyboard Default":{"controller":"keyboard","bindings":[{"action":5,"element":"K"}]}})",
       "(binding 0: \"action\" is not a text)"},
      {R"({"Keyboard Default":{"controller":"keyboard","bindings":[{"action":"ShootPrimary","element":"K","sign":"x"}]}})",
       "(binding 0: \"sign\" is not a number)"},
      {R"({"Keyboard Default":{"controller":"keyboard","bindings":[{"action":"ShootPrimary","element":true}]}})",
       "(binding 0: \"element\" is not a text)"},
      {R"({"Keyboard Default":{"controller":"keyboard","bindings":[{"action":"ShootPrimary","element":"NoSuchKey"}]}})",
       "(binding 0 no longer fits the action map)"},
      {R"({"Keyboard Default":[1,2]})", "(it is not an object)"},
      {R"({"Keyboard Default":{"controller":"keyboard","bindings":"K"}})", "(\"bindings\" is not a list)"},
      {R"({"Keyboard Default":{"controller":["keyboard"],"bindings":[]}})", "(\"controller\" is not a text)"},
      {R"({"Old Map":{"controller":"keyboard","bindings":[]}})", "name the map \"Old Map\""},
      {"not json", "stored remaps are not readable; using the defaults"},
      {"[]", "stored remaps are not readable; using the defaults"},
      // A number beyond a double cannot be written in JSON: the whole text is unreadable.
      {R"({"Keyboard Default":{"controller":"keyboard","bindings":[{"action":"ShootPrimary","element":"K","sign":-1e999}]}})",
       "stored remaps are not readable; using the defaults"},
  };
  for (const Case& c : cases) {
    // Each case needs an empty store and an empty log, because the number of warnings is compared
    // exactly.
    restart();
    eng::prefs::plain().setString(ControllerInput::kRemapsKey, c.stored);
    bind();
    EXPECT_EQ(e_->log().countLevel(eng::LogLevel::Warning), 1u) << c.stored;
    EXPECT_TRUE(e_->log().contains(c.warning)) << c.stored;
    EXPECT_EQ(e_->log().countLevel(eng::LogLevel::Error), 0u) << c.stored;
    // The defaults drive the game: keyboard, and the mouse map beside it.
    EXPECT_TRUE(keyDrives(eng::Key::Space, eAction::ShootPrimary)) << c.stored;
    EXPECT_TRUE(keyDrives(eng::Key::LeftShift, eAction::Accelerate)) << c.stored;
    // Several cases name K correctly and are wrong elsewhere, so this shows that a damaged remap
    // is not taken in part.
    EXPECT_FALSE(keyDrives(eng::Key::K, eAction::ShootPrimary)) << c.stored;
    const auto maps = ControllerInput::instance->rplayer->maps();
    // Guards the index 1 used for the mouse map.
    ASSERT_GE(maps.size(), 2u);
    EXPECT_EQ(maps[1].name, "Mouse Default");
    // Damage in the keyboard remap must not cost the mouse map any of its bindings.
    EXPECT_EQ(maps[1].bindings.size(), 4u) << c.stored;
    // The damaged value is gone from the store, so the next start is clean.
    EXPECT_EQ(eng::prefs::plain().getString(ControllerInput::kRemapsKey), "{}") << c.stored;
    // The log is emptied and the service bound again, which stands for the next start: a value
    // still in the store would warn a second time.
    e_->log().clear();
    ControllerInput::instance->BindNow();
    EXPECT_EQ(e_->log().countLevel(eng::LogLevel::Warning), 0u) << "reported once: " << c.stored;
  }
}

// In contrast to the damage above, a number with the wrong size still tells a direction, so the
// remap is kept and only the number is corrected.
TEST_F(ControllerInputTest, AStoredSignOutOfRangeIsTakenByItsDirectionAndStoredAsTaken) {
  eng::prefs::plain().setString(
      ControllerInput::kRemapsKey,
      R"({"Keyboard Default":{"controller":"keyboard","bindings":[{"action":"ShootPrimary","element":"K","sign":1e20},)"
      R"({"action":"FlyHorizontal","element":"J","sign":-7}]}})");
  bind();
  // One warning each for 1e20 and -7. The first is far too large for an int, so its direction has
  // to be taken before any conversion.
  EXPECT_EQ(e_->log().countContaining("is not 1 or -1"), 2u);
  EXPECT_TRUE(keyDrives(eng::Key::K, eAction::ShootPrimary));
  EXPECT_FALSE(keyDrives(eng::Key::Space, eAction::ShootPrimary)) << "the remap itself was taken";
  eng::input::scripted().keyDown(eng::Key::J);
  frames(1);
  // -7 counts as -1, which is full left and not seven times that.
  EXPECT_FLOAT_EQ(ControllerInput::GetFlyVector().x, -1.0f);
  // The corrected signs are written back while binding, so the next start finds 1 and -1 and has
  // nothing to report.
  const std::string stored = eng::prefs::plain().getString(ControllerInput::kRemapsKey);
  EXPECT_NE(stored.find(R"("element":"K","sign":1)"), std::string::npos) << stored;
  EXPECT_NE(stored.find(R"("element":"J","sign":-1)"), std::string::npos) << stored;
}

// The action map can be named by the template. If that map is missing or damaged, the whole
// default map is used, not the readable part of the other.
TEST_F(ControllerInputTest, ADamagedOrMissingActionMapOfTheTemplateFallsBackToTheGamesOwn) {
  struct Case {
    const char* path;
    const char* text;   // registered under the path; null: no such resource
    const char* error;  // part of the one error
  };
  // The errors are a wrong type in an action, a wrong type in a binding, text that breaks off, and
  // a path with nothing behind it. Each message names the place, so a content author can find it.
  const Case cases[] = {
      {"Test/Map", R"({"actions":[{"name":"ShootPrimary","kind":7}]})",
       "action map Test/Map: action ShootPrimary: \"kind\""},
      {"Test/Map",
       R"({"actions":[{"name":"ShootPrimary"}],"maps":[{"name":"k","controller":"keyboard","bindings":[{"action":"ShootPrimary","element":"Space","sign":{}}]}]})",
       "binding 0: \"sign\" is not a number"},
      {"Test/Map", "{\"actions\": [", "action map Test/Map: the action map is not a JSON object"},
      {"Test/Missing", nullptr, "action map Test/Missing not found"},
  };
  for (const Case& c : cases) {
    restart();
    if (c.text) e_->resources().registerMemory(std::string(c.path) + ".json", c.text);
    // Creates the service without binding it, which leaves time to set the path before the frames
    // in bind load the map.
    ControllerInput::ForceCreate();
    ASSERT_TRUE(ControllerInput::instance);
    ControllerInput::instance->actionMapPath = c.path;
    bind();
    // Exactly one error: the fallback itself must load without adding another.
    EXPECT_EQ(e_->log().countLevel(eng::LogLevel::Error), 1u) << c.path;
    EXPECT_TRUE(e_->log().contains(c.error)) << c.path;
    EXPECT_EQ(e_->log().count("ControllerInput: using the default action map INPUT/ActionMap"), 1u) << c.path;
    EXPECT_EQ(ControllerInput::instance->rplayer->actions().size(),
              static_cast<std::size_t>(ControllerInput::kActionCount));
    EXPECT_TRUE(keyDrives(eng::Key::Space, eAction::ShootPrimary)) << c.path;
    // The broken maps hold ShootPrimary at most, so a working UI key proves that the default map
    // is in use.
    EXPECT_TRUE(keyDrives(eng::Key::Return, eAction::UI_Action_OK)) << c.path;
  }

  // A map that loads with a sign brought into range is the template's own, not the default.
  restart();
  // Uses G, which separates this map from the default one with its Space.
  e_->resources().registerMemory(
      "Test/Map.json",
      R"({"actions":[{"name":"ShootPrimary"}],"maps":[{"name":"k","controller":"keyboard","bindings":[{"action":"ShootPrimary","element":"G","sign":3}]}]})");
  ControllerInput::ForceCreate();
  ControllerInput::instance->actionMapPath = "Test/Map";
  bind();
  EXPECT_EQ(e_->log().countLevel(eng::LogLevel::Error), 0u);
  // A sign of 3 is only corrected and noted. It is no reason to give up the map, so no error is
  // logged.
  EXPECT_EQ(e_->log().countContaining("binding 0: \"sign\" 3 is not 1 or -1; 1 is used"), 1u);
  EXPECT_TRUE(keyDrives(eng::Key::G, eAction::ShootPrimary));
  EXPECT_FALSE(keyDrives(eng::Key::Return, eAction::UI_Action_OK)) << "the template's map has no such action";
}
