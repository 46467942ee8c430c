// Input sources: where raw input events come from before the frame's input state is built.
//
// A source turns its platform's events into InputEvents already in the engine's terms: screen
// pixels with the origin at the bottom-left, our key codes, wheel notches, accelerations in g.
// The input service asks every installed source for its events once per frame, in the frame's
// input-poll step, and folds them into the state game code reads (see raw_input.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/keys.hpp"
#include "engine/math/vec.hpp"

namespace eng {

enum class InputEventKind {
  TouchBegin,         // device, finger, position
  TouchMove,          // device, finger, position
  TouchEnd,           // device, finger, position (where the finger left)
  TouchCancel,        // device, finger (the system took the touch away)
  MouseMove,          // position
  MouseDown,          // button, position
  MouseUp,            // button, position
  Wheel,              // wheel (notches)
  KeyDown,            // key, repeat
  KeyUp,              // key
  Text,               // text (UTF-8)
  Acceleration,       // acceleration (g)
  FocusLost,          // the window lost the keyboard and mouse: held keys and touches end
  ControllerAdded,    // device, text (the controller's name)
  ControllerRemoved,  // device
  ControllerButton,   // device, control (ControllerButton), value 1 pressed / 0 released
  ControllerAxis,     // device, control (ControllerAxis), value -1..1 (triggers 0..1)
};

struct InputEvent {
  InputEventKind kind = InputEventKind::MouseMove;
  // Touch: the source's identifiers of the touch surface and the finger on it (any values; the
  // input state maps them to small finger ids). Controllers: the device's instance id.
  std::int64_t device = 0;
  std::int64_t finger = 0;
  Vec2 position{};  // pixels, origin bottom-left
  int button = 0;   // mouse button: 0 left, 1 right, 2 middle, 3 and 4 the side buttons
  Key key = Key::None;
  bool repeat = false;  // a key-down the keyboard repeats while the key is held
  Vec2 wheel{};         // notches: y > 0 away from the user, x > 0 to the right
  std::string text;
  Vec3 acceleration{};  // g, device frame (lying flat face up: 0, 0, -1)
  int control = 0;
  float value = 0;
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends, in order, what happened since the last call.
  virtual void poll(std::vector<InputEvent>& out) = 0;
  // True when a mouse is attached (desktop: always).
  [[nodiscard]] virtual bool mousePresent() const { return false; }
  // True when the device has an accelerometer this source reads.
  [[nodiscard]] virtual bool accelerometerAvailable() const { return false; }
  // True when the platform has its own on-screen keyboard.
  [[nodiscard]] virtual bool screenKeyboardSupported() const { return false; }
  // Shows or hides the platform's on-screen keyboard (only called where supported).
  virtual void showScreenKeyboard(bool /*shown*/) {}
  // Applies the cursor switches to the window, if this source has one.
  virtual void applyCursor(bool /*visible*/, bool /*confined*/) {}
};

}  // namespace eng
