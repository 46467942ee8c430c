// Raw input: the touches, mouse, keys, typed text and accelerometer of the current frame.
//
// The input service collects every source's events once per frame, first thing in the frame
// (the world's input-poll step), and game code reads the result through RawInput's static
// queries for the rest of that frame. "Pressed" and "released" hold for exactly the frame in
// which the change was seen; "held" is the state at the end of input collection.
//
// Touches and the mouse are separate: the platform is told not to fake one from the other. On a
// desktop the game's own toolkit treats the mouse as its pointer. Positions are screen pixels
// with the origin at the bottom-left.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/input/keys.hpp"
#include "engine/math/vec.hpp"

namespace eng {

class Engine;

enum class FingerPhase {
  Began,       // the finger touched down this frame
  Moved,       // it moved since the last frame
  Stationary,  // it is down and did not move
  Ended,       // it was lifted this frame (the touch is gone next frame)
  Canceled,    // the system took it away this frame (focus lost, gesture taken by the system)
};

struct TouchPoint {
  // Small and stable for the touch's life: the lowest id not in use when the finger touched
  // down. An id is free again in the frame after its touch ended.
  int fingerId = 0;
  Vec2 position{};       // pixels, origin bottom-left
  Vec2 deltaPosition{};  // pixels moved since the last frame (zero in the Began frame)
  FingerPhase phase = FingerPhase::Began;
};

// Buttons and axes of a game controller in the standard layout.
enum class ControllerButton {
  South,
  East,
  West,
  North,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
};
enum class ControllerAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };

struct ControllerInfo {
  int device = 0;  // the instance id, unique while the program runs
  std::string name;
};

// A controller event of this frame, kept for the action layer built on top of raw input.
struct ControllerEvent {
  enum class Kind { Added, Removed, Button, Axis };
  Kind kind = Kind::Added;
  int device = 0;
  int control = 0;  // ControllerButton or ControllerAxis
  float value = 0;  // buttons 1 pressed / 0 released; sticks -1..1 (y down is negative); triggers 0..1
};

// How the platform's on-screen keyboard should look.
enum class KeyboardLayout { Default, Ascii, Numbers, Url, Email, Phone };

// The platform's on-screen text keyboard. Not supported on desktops: there it opens straight
// into Canceled and game code falls back to its own text entry.
class SystemKeyboard {
 public:
  enum class Status { Visible, Done, Canceled };

  // True where the platform has an on-screen keyboard.
  [[nodiscard]] static bool supported();
  // Opens the keyboard with `text` as its content (never null). Opening another one cancels the
  // one before. While visible, the frame's typed text edits it: Backspace removes the last
  // character, Return finishes it (Done), Escape cancels it.
  [[nodiscard]] static std::shared_ptr<SystemKeyboard> open(std::string text,
                                                            KeyboardLayout layout = KeyboardLayout::Default,
                                                            bool secure = false, std::string placeholder = {},
                                                            bool hideInput = false);
  // The keyboard opened last (none before the first open).
  [[nodiscard]] static std::shared_ptr<SystemKeyboard> current();

  [[nodiscard]] bool active() const { return status_ == Status::Visible; }
  [[nodiscard]] Status status() const { return status_; }
  [[nodiscard]] const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  [[nodiscard]] KeyboardLayout layout() const { return layout_; }
  [[nodiscard]] bool secure() const { return secure_; }
  [[nodiscard]] const std::string& placeholder() const { return placeholder_; }
  [[nodiscard]] bool hideInput() const { return hideInput_; }
  // Hides the keyboard; a visible one becomes Canceled.
  void close();

  // Applies one frame of typed text (with '\b' and '\n') and the Escape key; the input
  // service calls this once per frame while the keyboard is visible.
  void feed(std::string_view typed, bool escapePressed);

 private:
  Status status_ = Status::Canceled;
  std::string text_;
  KeyboardLayout layout_ = KeyboardLayout::Default;
  bool secure_ = false;
  std::string placeholder_;
  bool hideInput_ = false;
};

// Static queries on the current frame's input.
class RawInput {
 public:
  // ---- touches (in the order they began) ----
  [[nodiscard]] static int touchCount();
  // 0 <= index < touchCount().
  [[nodiscard]] static const TouchPoint& touch(int index);
  [[nodiscard]] static std::span<const TouchPoint> touches();

  // ---- mouse ----
  [[nodiscard]] static bool mousePresent();
  // Pixels, origin bottom-left; where the mouse was last seen.
  [[nodiscard]] static Vec2 mousePosition();
  // Pixels moved since the last frame.
  [[nodiscard]] static Vec2 mouseDelta();
  // Buttons: 0 left, 1 right, 2 middle, 3 and 4 the side buttons; others read false.
  [[nodiscard]] static bool mouseHeld(int button);
  [[nodiscard]] static bool mousePressed(int button);
  [[nodiscard]] static bool mouseReleased(int button);
  // This frame's wheel movement: notches × 0.1; y > 0 away from the user, x > 0 to the right.
  [[nodiscard]] static Vec2 mouseScroll();

  // ---- keyboard ----
  [[nodiscard]] static bool keyHeld(Key key);
  [[nodiscard]] static bool keyPressed(Key key);
  [[nodiscard]] static bool keyReleased(Key key);
  [[nodiscard]] static bool anyKeyHeld();
  [[nodiscard]] static bool anyKeyPressed();
  // This frame's typed text in UTF-8, in the order typed, with '\b' for each Backspace and '\n'
  // for each Return or keypad Enter (key repeats included).
  [[nodiscard]] static const std::string& typedText();

  // ---- accelerometer ----
  // In g, device frame; a device lying flat face up reads (0, 0, -1). Constant where there is
  // no accelerometer.
  [[nodiscard]] static Vec3 acceleration();
  [[nodiscard]] static bool accelerometerAvailable();

  // ---- cursor ----
  static void setCursorVisible(bool visible);
  [[nodiscard]] static bool cursorVisible();
  // Keeps the pointer inside the window while true.
  static void setCursorConfined(bool confined);
  [[nodiscard]] static bool cursorConfined();

  // ---- game controllers ----
  [[nodiscard]] static std::span<const ControllerInfo> controllers();
  // Controller events seen this frame, in order.
  [[nodiscard]] static std::span<const ControllerEvent> controllerEvents();
};

// Installs the input service: a scripted source always (tests and --script), the SDL source
// unless the engine is headless. Its poll runs first in every frame.
void installInputServices(Engine& engine);

}  // namespace eng
