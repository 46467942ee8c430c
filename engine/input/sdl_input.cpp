/*
 * Turns SDL2's event queue into the engine's own InputEvents. Construction starts the SDL
 * subsystems that are available. Each poll then drains the queue, and one translation step per
 * event either appends an InputEvent to the caller's list or acts at once on the engine, world or
 * screen (quit, pause, focus, resize). Positions leave here in pixels from the bottom-left, sticks
 * with y up and acceleration in g. Open controllers, the accelerometer, the wanted cursor state
 * and the last window seen are kept between polls in one private struct, and the destructor hands
 * the devices and subsystems back to SDL.
 */
#include "engine/input/sdl_input.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/platform/screen.hpp"
#include "engine/scene/world.hpp"

namespace eng {
namespace {

// Letters and digits pass through by value, so this holds only while Key keeps their lowercase
// ASCII codes: SDLK_a is 97 and becomes Key 97. Other keys need a line in the switch; a key
// without one gives Key::None, and translate then drops its event.
Key mapKey(SDL_Keycode k) {
  // SDL's codes for these keys are their ASCII characters, as ours are.
  if ((k >= SDLK_0 && k <= SDLK_9) || (k >= SDLK_a && k <= SDLK_z)) return static_cast<Key>(k);
  switch (k) {
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_RETURN: return Key::Return;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_AC_BACK: return Key::Escape;  // the phone's back key
    case SDLK_SPACE: return Key::Space;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    case SDLK_F1: return Key::F1;
    case SDLK_F2: return Key::F2;
    case SDLK_F3: return Key::F3;
    case SDLK_F4: return Key::F4;
    case SDLK_F5: return Key::F5;
    case SDLK_F6: return Key::F6;
    case SDLK_F7: return Key::F7;
    case SDLK_F8: return Key::F8;
    case SDLK_F9: return Key::F9;
    case SDLK_F10: return Key::F10;
    case SDLK_F11: return Key::F11;
    case SDLK_F12: return Key::F12;
    case SDLK_KP_0: return Key::Keypad0;
    case SDLK_KP_1: return Key::Keypad1;
    case SDLK_KP_2: return Key::Keypad2;
    case SDLK_KP_3: return Key::Keypad3;
    case SDLK_KP_4: return Key::Keypad4;
    case SDLK_KP_5: return Key::Keypad5;
    case SDLK_KP_6: return Key::Keypad6;
    case SDLK_KP_7: return Key::Keypad7;
    case SDLK_KP_8: return Key::Keypad8;
    case SDLK_KP_9: return Key::Keypad9;
    case SDLK_KP_PERIOD: return Key::KeypadPeriod;
    case SDLK_KP_DIVIDE: return Key::KeypadDivide;
    case SDLK_KP_MULTIPLY: return Key::KeypadMultiply;
    case SDLK_KP_MINUS: return Key::KeypadMinus;
    case SDLK_KP_PLUS: return Key::KeypadPlus;
    case SDLK_KP_ENTER: return Key::KeypadEnter;
    case SDLK_KP_EQUALS: return Key::KeypadEquals;
    default: return Key::None;
  }
}

// SDL numbers the buttons left 1, middle 2, right 3, while the engine has right before middle, so
// subtracting one would swap them: SDL's 3 must become 1. A button that is not listed gives -1,
// which translate takes as a reason to drop the event.
int mapMouseButton(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

// SDL names the face buttons by letter, the engine by place, so A maps to South and Y to North.
// Buttons outside this layout give -1 and produce no event.
int mapControllerButton(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return static_cast<int>(ControllerButton::South);
    case SDL_CONTROLLER_BUTTON_B: return static_cast<int>(ControllerButton::East);
    case SDL_CONTROLLER_BUTTON_X: return static_cast<int>(ControllerButton::West);
    case SDL_CONTROLLER_BUTTON_Y: return static_cast<int>(ControllerButton::North);
    case SDL_CONTROLLER_BUTTON_BACK: return static_cast<int>(ControllerButton::Back);
    case SDL_CONTROLLER_BUTTON_GUIDE: return static_cast<int>(ControllerButton::Guide);
    case SDL_CONTROLLER_BUTTON_START: return static_cast<int>(ControllerButton::Start);
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return static_cast<int>(ControllerButton::LeftStick);
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return static_cast<int>(ControllerButton::RightStick);
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return static_cast<int>(ControllerButton::LeftShoulder);
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return static_cast<int>(ControllerButton::RightShoulder);
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return static_cast<int>(ControllerButton::DpadUp);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return static_cast<int>(ControllerButton::DpadDown);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return static_cast<int>(ControllerButton::DpadLeft);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return static_cast<int>(ControllerButton::DpadRight);
    default: return -1;
  }
}

// The triggers are axes here, not buttons, so they arrive as ControllerAxis events beside the
// sticks. An unlisted axis gives -1 and is dropped by translate.
int mapControllerAxis(Uint8 a) {
  switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX: return static_cast<int>(ControllerAxis::LeftX);
    case SDL_CONTROLLER_AXIS_LEFTY: return static_cast<int>(ControllerAxis::LeftY);
    case SDL_CONTROLLER_AXIS_RIGHTX: return static_cast<int>(ControllerAxis::RightX);
    case SDL_CONTROLLER_AXIS_RIGHTY: return static_cast<int>(ControllerAxis::RightY);
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return static_cast<int>(ControllerAxis::LeftTrigger);
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return static_cast<int>(ControllerAxis::RightTrigger);
    default: return -1;
  }
}

}  // namespace

struct SdlInputSource::Impl {
  std::function<ScreenSize()> screenSize;
  // Flags of the subsystems whose start succeeded; the destructor quits just these, and poll does
  // nothing without the events flag.
  Uint32 subsystems = 0;
  // Keyed by SDL's instance id, which stays with a controller while it is connected, unlike its
  // device index. The same id goes out as the event's device.
  std::unordered_map<SDL_JoystickID, SDL_GameController*> controllers;
  SDL_Sensor* accelerometer = nullptr;
  // What was last asked for, kept even when no window could take it, so that applyCursor can be
  // run again later.
  bool cursorVisible = true;
  bool cursorConfined = false;
  // Set by window events; 0 until the first one, and SDL finds no window for 0.
  Uint32 lastWindowId = 0;

  // The size in pixels that positions are scaled to: the callback given at construction wins over
  // Screen. With neither a reported size nor a known window the result can still be zero or less,
  // so callers that divide or scale must allow for that.
  ScreenSize size() const {
    ScreenSize s = screenSize ? screenSize() : ScreenSize{Screen::width(), Screen::height()};
    if (s.width <= 0 || s.height <= 0) {
      // Before anyone reported a size: the window's own, if there is one.
      if (SDL_Window* w = SDL_GetWindowFromID(lastWindowId)) SDL_GetWindowSizeInPixels(w, &s.width, &s.height);
    }
    return s;
  }

  // SDL's mouse coordinates are window units from the top-left; ours are pixels from the
  // bottom-left. Row 0 at the top is the last pixel row, height - 1, at the bottom.
  Vec2 mousePixels(Uint32 windowId, float x, float y) const {
    // On a high-density display the window units differ from pixels. In an 800x600 window drawn at
    // 1600x1200 both scales are 2, so the point (100, 50) becomes (200, 1200 - 1 - 100) = (200,
    // 1099). Without a window, or with an empty size, the scales stay 1.
    const ScreenSize s = size();
    float sx = 1, sy = 1;
    if (SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr) {
      int ww = 0, wh = 0;
      SDL_GetWindowSize(w, &ww, &wh);
      if (ww > 0 && wh > 0 && s.width > 0 && s.height > 0) {
        sx = static_cast<float>(s.width) / static_cast<float>(ww);
        sy = static_cast<float>(s.height) / static_cast<float>(wh);
      }
    }
    return {x * sx, static_cast<float>(s.height) - 1.0f - y * sy};
  }

  // Touch coordinates are fractions of the window, from the top-left.
  Vec2 touchPixels(float x, float y) const {
    // No window lookup is needed because fractions scale straight to pixels: on a 1080x1920 screen
    // (0.25, 0.75) becomes (270, 480). Nothing is subtracted for the last row, as a fraction is a
    // distance and not a row number; y = 0 gives the full height.
    const ScreenSize s = size();
    return {x * static_cast<float>(s.width), (1.0f - y) * static_cast<float>(s.height)};
  }

  // The focused window comes first, then the one under the mouse, then the last that sent an
  // event; the result can be null when there is none.
  SDL_Window* cursorWindow() const {
    if (SDL_Window* w = SDL_GetKeyboardFocus()) return w;
    if (SDL_Window* w = SDL_GetMouseFocus()) return w;
    return SDL_GetWindowFromID(lastWindowId);
  }

  // Without SDL video this leaves the stored switches alone, and a later focus gain applies them.
  // Visibility is set for the whole application, but the grab belongs to one window.
  void applyCursor() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_ShowCursor(cursorVisible ? SDL_ENABLE : SDL_DISABLE);
    if (SDL_Window* w = cursorWindow()) SDL_SetWindowGrab(w, cursorConfined ? SDL_TRUE : SDL_FALSE);
  }

  // Takes a device index, which is only good for opening; everything after that goes by instance
  // id. A failed open is logged and yields no ControllerAdded event.
  void openController(int deviceIndex, std::vector<InputEvent>& out) {
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
      log::warn("Could not open game controller {}: {}", deviceIndex, SDL_GetError());
      return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    // SDL counts opens of the same controller, so this close only gives back the extra one and the
    // stored handle stays valid. Returning here also prevents a second ControllerAdded event for
    // one pad.
    if (auto it = controllers.find(id); it != controllers.end()) {
      // Already open (SDL reports present controllers at start-up): keep one handle.
      SDL_GameControllerClose(gc);
      return;
    }
    controllers[id] = gc;
    InputEvent e;
    e.kind = InputEventKind::ControllerAdded;
    e.device = id;
    const char* name = SDL_GameControllerName(gc);
    e.text = name ? name : "Controller";
    out.push_back(std::move(e));
  }

  // Takes an instance id. An id that was never opened, or was already removed, is ignored, so each
  // ControllerRemoved event pairs with an earlier ControllerAdded.
  void closeController(SDL_JoystickID id, std::vector<InputEvent>& out) {
    auto it = controllers.find(id);
    if (it == controllers.end()) return;
    SDL_GameControllerClose(it->second);
    controllers.erase(it);
    InputEvent e;
    e.kind = InputEventKind::ControllerRemoved;
    e.device = id;
    out.push_back(std::move(e));
  }

  void windowEvent(const SDL_WindowEvent& w, std::vector<InputEvent>& out) {
    lastWindowId = w.windowID;
    switch (w.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // The event carries window units; they serve only as a fallback when the window cannot be
        // found, since Screen is told pixels.
        int pw = w.data1, ph = w.data2;
        if (SDL_Window* win = SDL_GetWindowFromID(w.windowID)) SDL_GetWindowSizeInPixels(win, &pw, &ph);
        Screen::notifyResized(pw, ph);
        break;
      }
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        // A window made after the cursor switches were set gets them now.
        applyCursor();
        if (World::hasCurrent()) World::current().notifyFocus(true);
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST: {
        // The event waits in the list for whoever reads the input, whereas the world hears of the
        // lost focus right away, during the poll.
        InputEvent e;
        e.kind = InputEventKind::FocusLost;
        out.push_back(e);
        if (World::hasCurrent()) World::current().notifyFocus(false);
        break;
      }
      default: break;
    }
  }

  // Handles one SDL event. A case that returns before push_back leaves no trace in the list, which
  // is how unmapped keys, buttons and axes disappear. Events keep SDL's order, so a press stays
  // ahead of its release.
  void translate(const SDL_Event& ev, std::vector<InputEvent>& out) {
    InputEvent e;
    switch (ev.type) {
      case SDL_QUIT:
        if (Engine* engine = Engine::current()) engine->requestQuit();
        return;
      case SDL_APP_WILLENTERBACKGROUND:
        if (World::hasCurrent()) World::current().notifyPause(true);
        return;
      case SDL_APP_DIDENTERFOREGROUND:
        if (World::hasCurrent()) World::current().notifyPause(false);
        return;
      case SDL_WINDOWEVENT: windowEvent(ev.window, out); return;

      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        // The constructor's hints ask SDL not to make these up, but an environment variable can
        // outrank a hint. This check, and the matching ones on the mouse events, keep one physical
        // action from being counted twice.
        if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // a touch made up from the mouse
        e.kind = ev.type == SDL_FINGERDOWN ? InputEventKind::TouchBegin
                 : ev.type == SDL_FINGERUP ? InputEventKind::TouchEnd
                                           : InputEventKind::TouchMove;
        e.device = ev.tfinger.touchId;
        e.finger = ev.tfinger.fingerId;
        e.position = touchPixels(ev.tfinger.x, ev.tfinger.y);
        out.push_back(e);
        return;

      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) return;  // a mouse made up from a touch
        e.kind = InputEventKind::MouseMove;
        e.position = mousePixels(ev.motion.windowID, static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
        out.push_back(e);
        return;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID) return;
        e.button = mapMouseButton(ev.button.button);
        if (e.button < 0) return;
        e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? InputEventKind::MouseDown : InputEventKind::MouseUp;
        e.position = mousePixels(ev.button.windowID, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
        out.push_back(e);
        return;
      case SDL_MOUSEWHEEL: {
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) return;
        // Whole notches come as integers; smooth wheels and touch pads give fractions too.
        float x = ev.wheel.preciseX != 0 ? ev.wheel.preciseX : static_cast<float>(ev.wheel.x);
        float y = ev.wheel.preciseY != 0 ? ev.wheel.preciseY : static_cast<float>(ev.wheel.y);
        // A flipped wheel (natural scrolling) reports both directions negated; turning them back
        // keeps the sign tied to the wheel's physical movement.
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
          x = -x;
          y = -y;
        }
        e.kind = InputEventKind::Wheel;
        e.wheel = {x, y};
        out.push_back(e);
        return;
      }

      case SDL_KEYDOWN:
      case SDL_KEYUP:
        e.key = mapKey(ev.key.keysym.sym);
        if (e.key == Key::None) return;
        e.kind = ev.type == SDL_KEYDOWN ? InputEventKind::KeyDown : InputEventKind::KeyUp;
        // Set for the extra key-downs SDL sends while a key is held, so that readers can tell them
        // from the first press.
        e.repeat = ev.key.repeat != 0;
        out.push_back(e);
        return;
      case SDL_TEXTINPUT:
        e.kind = InputEventKind::Text;
        e.text = ev.text.text;
        out.push_back(std::move(e));
        return;

      case SDL_SENSORUPDATE:
        // Updates from sensors other than the one opened at construction are dropped.
        if (!accelerometer || ev.sensor.which != SDL_SensorGetInstanceID(accelerometer)) return;
        e.kind = InputEventKind::Acceleration;
        e.acceleration = accelerationFromSensor(ev.sensor.data[0], ev.sensor.data[1], ev.sensor.data[2]);
        out.push_back(e);
        return;

      // For an added controller `which` is a device index, for a removed one it is an instance id;
      // the two helpers expect exactly that.
      case SDL_CONTROLLERDEVICEADDED: openController(ev.cdevice.which, out); return;
      case SDL_CONTROLLERDEVICEREMOVED: closeController(ev.cdevice.which, out); return;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        e.control = mapControllerButton(ev.cbutton.button);
        if (e.control < 0) return;
        e.kind = InputEventKind::ControllerButton;
        e.device = ev.cbutton.which;
        e.value = ev.type == SDL_CONTROLLERBUTTONDOWN ? 1.0f : 0.0f;
        out.push_back(e);
        return;
      case SDL_CONTROLLERAXISMOTION: {
        e.control = mapControllerAxis(ev.caxis.axis);
        if (e.control < 0) return;
        e.kind = InputEventKind::ControllerAxis;
        e.device = ev.caxis.which;
        // SDL's range is -32768 to 32767, so full deflection one way would come out just past -1
        // without the clamp. A stick pushed fully up reads -32768, is clamped to -1 and then
        // negated to 1. Triggers run from 0 to 32767 and so give 0 to 1.
        float v = std::clamp(static_cast<float>(ev.caxis.value) / 32767.0f, -1.0f, 1.0f);
        // SDL's stick y grows downwards; ours grows up like the screen's.
        if (e.control == static_cast<int>(ControllerAxis::LeftY) ||
            e.control == static_cast<int>(ControllerAxis::RightY))
          v = -v;
        e.value = v;
        out.push_back(e);
        return;
      }
      default: return;
    }
  }
};

// A subsystem that fails to start does not stop the others; the source then just lacks that kind
// of input. Without SDL events, poll delivers nothing at all.
SdlInputSource::SdlInputSource(std::function<ScreenSize()> screenSize) : impl_(std::make_unique<Impl>()) {
  impl_->screenSize = std::move(screenSize);
  // Touches and the mouse stay apart: the game decides itself how a mouse stands in for a finger.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0)
    impl_->subsystems |= SDL_INIT_EVENTS;
  else
    log::error("Input: SDL events unavailable: {}", SDL_GetError());
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
    impl_->subsystems |= SDL_INIT_GAMECONTROLLER;
  else
    log::warn("Input: game controllers unavailable: {}", SDL_GetError());
  if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
    impl_->subsystems |= SDL_INIT_SENSOR;
    // The first accelerometer that opens is used; one that fails to open is passed over for the
    // next. If none opens, the pointer stays null and accelerometerAvailable reports false.
    for (int i = 0; i < SDL_NumSensors(); ++i) {
      if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
      impl_->accelerometer = SDL_SensorOpen(i);
      if (impl_->accelerometer) break;
    }
  }
}

// Devices are closed before their subsystems quit, because quitting a subsystem can invalidate the
// handles.
SdlInputSource::~SdlInputSource() {
  for (auto& [id, gc] : impl_->controllers) SDL_GameControllerClose(gc);
  impl_->controllers.clear();
  if (impl_->accelerometer) SDL_SensorClose(impl_->accelerometer);
  if (impl_->subsystems) SDL_QuitSubSystem(impl_->subsystems);
}

// Empties the whole SDL queue, so another SDL_PollEvent loop in the program would take events away
// from this one. World, Screen and Engine may be called from inside this loop.
void SdlInputSource::poll(std::vector<InputEvent>& out) {
  if (!(impl_->subsystems & SDL_INIT_EVENTS)) return;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) impl_->translate(ev, out);
}

// Decided by the platform at build time, not by whether a mouse is plugged in. translate does not
// consult it.
bool SdlInputSource::mousePresent() const {
#if defined(__ANDROID__) || defined(__IPHONEOS__)
  return false;
#else
  return true;
#endif
}

bool SdlInputSource::accelerometerAvailable() const { return impl_->accelerometer != nullptr; }

// SDL's answer comes from its video driver, hence the check that video is running first.
bool SdlInputSource::screenKeyboardSupported() const {
  return SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasScreenKeyboardSupport();
}

// Starting and stopping text input also switches SDL_TEXTINPUT events on and off, so after hiding
// the keyboard no Text events arrive until it is shown again, even from a physical keyboard.
void SdlInputSource::showScreenKeyboard(bool shown) {
  if (shown)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

// Stores the wishes before applying them, so a call made before any window exists still takes
// effect when a window gains focus.
void SdlInputSource::applyCursor(bool visible, bool confined) {
  impl_->cursorVisible = visible;
  impl_->cursorConfined = confined;
  impl_->applyCursor();
}

// Divides by standard gravity (9.80665) and flips the sign of all three axes: (0, 0, 9.80665)
// becomes (0, 0, -1).
Vec3 SdlInputSource::accelerationFromSensor(float x, float y, float z) {
  // A device lying face up reads +9.81 on z from SDL; we report g the other way round.
  return Vec3{x, y, z} * (-1.0f / SDL_STANDARD_GRAVITY);
}

int SdlInputSource::openControllerCount() const { return static_cast<int>(impl_->controllers.size()); }

}  // namespace eng
