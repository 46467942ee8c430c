// Keys: the engine's own key codes and their names.
//
// Codes below 128 follow ASCII where a key has an ASCII meaning (Backspace 8, Tab 9, Return 13,
// Escape 27 — the back key on phones —, Space 32, digits '0'-'9', letters 'a'-'z', Delete 127);
// the keys without one are numbered from 256. Backends translate their own codes into these
// once, at the edge; game code never sees a backend's key codes.
#pragma once

#include <optional>
#include <string_view>

namespace eng {

enum class Key : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Digit0 = '0',
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  A = 'a',
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Delete = 127,

  Up = 256,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Keypad0,
  Keypad1,
  Keypad2,
  Keypad3,
  Keypad4,
  Keypad5,
  Keypad6,
  Keypad7,
  Keypad8,
  Keypad9,
  KeypadPeriod,
  KeypadDivide,
  KeypadMultiply,
  KeypadMinus,
  KeypadPlus,
  KeypadEnter,
  KeypadEquals,
};

// One past the largest key code; key state tables are this long.
inline constexpr int kKeyCodeLimit = static_cast<int>(Key::KeypadEquals) + 1;

// The key's name as scripts and logs spell it ("Escape", "A", "Digit1", "F5", "KeypadEnter");
// empty for codes that are not keys.
[[nodiscard]] std::string_view keyName(Key key);
// The key of a name, without regard to case; a single digit or letter also names its key.
// Empty when no key has that name.
[[nodiscard]] std::optional<Key> keyFromName(std::string_view name);

}  // namespace eng
