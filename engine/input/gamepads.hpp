// Gamepads: the game controllers attached now, their buttons and sticks this frame, their
// hardware type and their rumble motors.
//
// The state is folded from the raw input's controller events once per frame, right after the
// input poll, so reads hold for the rest of the frame. Element ids follow the platform's game
// controller layout: buttons 0-20 are its button numbers (0 south/A ... 14 pad right), axes are
// kAxisElementBase + its axis number (left x, left y, right x, right y, left and right trigger).
// Hardware types are the platform's controller type numbers (0 unknown, 1 Xbox 360, 2 Xbox One,
// 3 PS3, 4 PS4, 5 Switch Pro, 6 virtual, 7 PS5, 8 Amazon Luna, 9 Stadia, 10 NVIDIA Shield,
// 11 Joy-Con left, 12 Joy-Con right, 13 Joy-Con pair).
#pragma once

#include <array>
#include <span>
#include <string>

namespace eng {

class Engine;

inline constexpr int kPadButtonCount = 21;
inline constexpr int kPadAxisCount = 6;
// Element id of axis 0; axis a is kAxisElementBase + a.
inline constexpr int kAxisElementBase = 32;

struct GamepadState {
  int device = 0;  // instance id (see RawInput::controllers)
  std::string name;
  int hardwareType = 0;  // the platform's controller type number, 0 when unknown
  int motorCount = 0;    // rumble motors: 2 (low and high frequency) or 0
  std::array<bool, kPadButtonCount> held{};
  std::array<bool, kPadButtonCount> pressed{};  // went down this frame
  std::array<float, kPadAxisCount> axes{};      // sticks -1..1 (y up positive), triggers 0..1
  std::array<float, 2> motorLevel{};            // current rumble level per motor, 0..1
  std::array<double, 2> motorUntil{};           // unscaled time at which each motor stops
};

class Gamepads {
 public:
  // Attached pads, in the order they were attached.
  [[nodiscard]] static std::span<const GamepadState> pads();
  // The pad with this instance id, or nullptr.
  [[nodiscard]] static const GamepadState* find(int device);
  // Value of element `elementId` on `pad`: buttons 0 or 1, axes as in GamepadState::axes;
  // 0 for ids that name nothing.
  [[nodiscard]] static float elementValue(const GamepadState& pad, int elementId);
  // True when the element is a button that went down this frame.
  [[nodiscard]] static bool elementPressed(const GamepadState& pad, int elementId);
  // Runs `motor` (0 low, 1 high frequency) of the pad at `level` (0..1) for `seconds`, leaving
  // the other motor as it is. False when the pad is unknown or has no such motor.
  static bool rumble(int device, int motor, float level, float seconds);
  // The element's name in the standard layout ("A", "LeftStickX", "DpadUp"); empty if none.
  [[nodiscard]] static std::string elementName(int elementId);

  // Folds this frame's controller events in (the installer runs it each frame after the poll).
  static void update();
  // Forgets every pad (tests; a new engine starts empty).
  static void reset();
};

// Adds the per-frame gamepad step after the input poll. Call after installInputServices.
void installGamepadServices(Engine& engine);

}  // namespace eng
