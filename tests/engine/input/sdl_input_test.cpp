// The SDL source: SDL's events, pushed by hand without a window, come out in the engine's
// terms (bottom-left pixels, our keys, our buttons), and the non-input events reach the
// engine, the world and the screen.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/input/input_state.hpp"
#include "engine/input/sdl_input.hpp"
#include "engine/platform/screen.hpp"
#include "engine/scene/reflect.hpp"

using namespace eng;

namespace {

// Writes both kinds of callback into one list, so a single comparison checks which ones ran and in
// what order.
class SdlFocusWatcher : public Component {
  ENG_COMPONENT(SdlFocusWatcher, Component)
  std::vector<std::string> seen;
  void onApplicationFocus(bool focused) override { seen.push_back(focused ? "focus" : "blur"); }
  void onApplicationPause(bool paused) override { seen.push_back(paused ? "pause" : "resume"); }
};
ENG_REFLECT(SdlFocusWatcher) {}

// Gives each test SDL's event queue and a source that reads it: push() puts an event in the queue,
// and poll() returns what the source makes of it.
class SdlInput : public ::testing::Test {
 protected:
  // The flush comes last, so that events queued while SDL and the source start up can't upset the
  // exact event counts in the tests.
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // The source gets its screen size from this callback, so the expected positions below are
    // worked out for 800 by 600.
    source_ = std::make_unique<SdlInputSource>([] { return ScreenSize{800, 600}; });
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    // The source must go before the SDL subsystem quits, so that its destructor still runs with
    // SDL's events up.
    source_.reset();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
  // SDL copies the event into its queue, so the address of the parameter is enough. A failed
  // assertion here leaves only this helper, and the test goes on.
  static void push(SDL_Event ev) { ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError(); }
  std::vector<InputEvent> poll() {
    std::vector<InputEvent> out;
    source_->poll(out);
    return out;
  }
  // SDL_Event is a union whose type overlaps the start of every member, so it is zeroed first and
  // the type is set afterwards. Fields a test doesn't set, such as repeat or which, are then 0.
  static SDL_Event event(Uint32 type) {
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = type;
    return ev;
  }
  std::unique_ptr<SdlInputSource> source_;
};

// Mouse rows are whole pixels, so y becomes 599 - y: row 150 gives 449. Finger positions are
// fractions of the screen, so 0.25, 0.25 gives x = 0.25 * 800 = 200 and y = 0.75 * 600 = 450.
TEST_F(SdlInput, MouseAndTouchPositionsFlipToABottomLeftOrigin) {
  SDL_Event motion = event(SDL_MOUSEMOTION);
  motion.motion.x = 100;
  motion.motion.y = 0;  // the top row
  push(motion);
  motion.motion.y = 599;  // the bottom row
  push(motion);
  SDL_Event down = event(SDL_MOUSEBUTTONDOWN);
  down.button.button = SDL_BUTTON_RIGHT;
  down.button.x = 300;
  down.button.y = 150;
  push(down);
  SDL_Event finger = event(SDL_FINGERDOWN);
  finger.tfinger.touchId = 7;
  // Too large for 32 bits, so the check fails if the id is narrowed on its way through.
  finger.tfinger.fingerId = 123456789012345;
  finger.tfinger.x = 0.25f;
  finger.tfinger.y = 0.25f;
  push(finger);

  const auto events = poll();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, InputEventKind::MouseMove);
  EXPECT_EQ(events[0].position, (Vec2{100, 599}));
  EXPECT_EQ(events[1].position, (Vec2{100, 0}));
  EXPECT_EQ(events[2].kind, InputEventKind::MouseDown);
  EXPECT_EQ(events[2].button, 1) << "SDL's right button is our button 1";
  EXPECT_EQ(events[2].position, (Vec2{300, 449}));
  EXPECT_EQ(events[3].kind, InputEventKind::TouchBegin);
  EXPECT_EQ(events[3].position, (Vec2{200, 450}));
  EXPECT_EQ(events[3].finger, 123456789012345);
}

TEST_F(SdlInput, TouchAndMouseDoNotEchoEachOther) {
  // SDL returns null for a hint that nobody set, so these checks pass only if both were really set
  // to "0".
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), "0");
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_MOUSE_TOUCH_EVENTS), "0");
  // Should a platform make them up anyway, they are dropped.
  SDL_Event fakeMouse = event(SDL_MOUSEBUTTONDOWN);
  // SDL marks a mouse event made from a touch with this id in which, and a touch made from a mouse
  // with SDL_MOUSE_TOUCHID in touchId.
  fakeMouse.button.which = SDL_TOUCH_MOUSEID;
  fakeMouse.button.button = SDL_BUTTON_LEFT;
  push(fakeMouse);
  SDL_Event fakeTouch = event(SDL_FINGERDOWN);
  fakeTouch.tfinger.touchId = SDL_MOUSE_TOUCHID;
  push(fakeTouch);
  EXPECT_TRUE(poll().empty());
}

TEST_F(SdlInput, KeysTextAndWheel) {
  struct KeyCase {
    SDL_Keycode sdl;
    Key ours;
  };
  // Two SDL keys share Key::Escape: the Escape key itself and the back key found on Android.
  // Events are later matched to this table by index, so they must come out in the order they were
  // pushed.
  const std::vector<KeyCase> keys = {
      {SDLK_ESCAPE, Key::Escape}, {SDLK_AC_BACK, Key::Escape},     {SDLK_a, Key::A},
      {SDLK_9, Key::Digit9},      {SDLK_KP_0, Key::Keypad0},       {SDLK_KP_ENTER, Key::KeypadEnter},
      {SDLK_F12, Key::F12},       {SDLK_RCTRL, Key::RightControl}, {SDLK_BACKSPACE, Key::Backspace},
      {SDLK_HOME, Key::Home},
  };
  for (const KeyCase& k : keys) {
    SDL_Event ev = event(SDL_KEYDOWN);
    ev.key.keysym.sym = k.sdl;
    push(ev);
  }
  SDL_Event repeat = event(SDL_KEYDOWN);
  repeat.key.keysym.sym = SDLK_BACKSPACE;
  // A repeated key is passed on with its flag set, not dropped, so whoever reads the event can
  // decide.
  repeat.key.repeat = 1;
  push(repeat);
  SDL_Event text = event(SDL_TEXTINPUT);
  // Bytes outside ASCII, which must come through unchanged.
  std::strcpy(text.text.text, "\xC3\xA9");
  push(text);
  SDL_Event wheel = event(SDL_MOUSEWHEEL);
  wheel.wheel.y = 2;
  wheel.wheel.preciseY = 2;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  push(wheel);

  const auto events = poll();
  ASSERT_EQ(events.size(), keys.size() + 3);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(events[i].kind, InputEventKind::KeyDown);
    EXPECT_EQ(events[i].key, keys[i].ours) << SDL_GetKeyName(keys[i].sdl);
    EXPECT_FALSE(events[i].repeat);
  }
  EXPECT_TRUE(events[keys.size()].repeat);
  EXPECT_EQ(events[keys.size() + 1].text, "\xC3\xA9");
  EXPECT_EQ(events[keys.size() + 2].wheel, (Vec2{0, -2})) << "a flipped wheel is turned back";
}

// SDL reports metres per second squared. Dividing by standard gravity and turning the sign gives
// g, so 9.80665 on z becomes -1 and half of that on y becomes -0.5.
TEST_F(SdlInput, SensorReadingsBecomeGWithFlatFaceUpAtMinusOneZ) {
  const Vec3 flat = SdlInputSource::accelerationFromSensor(0, 0, SDL_STANDARD_GRAVITY);
  EXPECT_NEAR(flat.x, 0, 1e-6);
  EXPECT_NEAR(flat.y, 0, 1e-6);
  EXPECT_NEAR(flat.z, -1, 1e-6);
  const Vec3 upright = SdlInputSource::accelerationFromSensor(0, SDL_STANDARD_GRAVITY / 2, 0);
  EXPECT_NEAR(upright.y, -0.5f, 1e-6);
}

TEST_F(SdlInput, QuitFocusPauseAndResizeReachTheEngine) {
  TestEngine e;
  SceneObject* o = SceneObject::create("watcher");
  auto* w = o->addComponent<SdlFocusWatcher>();

  SDL_Event lost = event(SDL_WINDOWEVENT);
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  push(lost);
  SDL_Event gained = event(SDL_WINDOWEVENT);
  gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  push(gained);
  push(event(SDL_APP_WILLENTERBACKGROUND));
  push(event(SDL_APP_DIDENTERFOREGROUND));
  SDL_Event resized = event(SDL_WINDOWEVENT);
  resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resized.window.data1 = 1024;
  resized.window.data2 = 640;
  push(resized);
  push(event(SDL_QUIT));

  const auto events = poll();
  // Of the six events pushed, only the focus loss becomes an input event. The others take effect
  // inside poll() itself, as no engine step runs before the checks below.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, InputEventKind::FocusLost) << "held keys and touches end with the focus";
  EXPECT_EQ(w->seen, (std::vector<std::string>{"blur", "focus", "pause", "resume"}));
  EXPECT_EQ(Screen::width(), 1024);
  EXPECT_EQ(Screen::height(), 640);
  EXPECT_TRUE(e.engine().quitRequested());
}

TEST_F(SdlInput, ThroughTheInputStateATouchKeepsItsSmallId) {
  InputState state;
  SDL_Event down = event(SDL_FINGERDOWN);
  down.tfinger.touchId = 3;
  down.tfinger.fingerId = 99;
  down.tfinger.x = 0.5f;
  down.tfinger.y = 0.5f;
  push(down);
  // Each frame is beginFrame, then apply for its events, then endFrame; the two rounds here make
  // the touch begin in one frame and move in the next.
  state.beginFrame();
  for (const InputEvent& ev : poll()) state.apply(ev);
  state.endFrame();
  // Copying the first event keeps the touch and finger ids, which is how the move is matched to
  // the same touch.
  SDL_Event move = down;
  move.type = SDL_FINGERMOTION;
  move.tfinger.x = 0.75f;
  push(move);
  state.beginFrame();
  for (const InputEvent& ev : poll()) state.apply(ev);
  state.endFrame();
  ASSERT_EQ(state.touches().size(), 1u);
  // SDL's finger id 99 has become the small id 0. The delta is (0.75 - 0.5) * 800 = 200 pixels
  // across, with y unchanged.
  EXPECT_EQ(state.touches()[0].fingerId, 0);
  EXPECT_EQ(state.touches()[0].phase, FingerPhase::Moved);
  EXPECT_EQ(state.touches()[0].deltaPosition, (Vec2{200, 0}));
}

}  // namespace
