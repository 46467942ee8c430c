/*
 * Maps key codes to names and names back to codes. keyName() computes an index for keys in
 * numbered runs and searches a table for the rest. keyFromName() has no table of its own: beyond a
 * shortcut for single characters it tries keyName() on each code, so a name added there works in
 * both directions.
 */
#include "engine/input/keys.hpp"

#include <array>
#include <string>
#include <utility>

namespace eng {
namespace {

constexpr std::pair<Key, std::string_view> kNamed[] = {
    {Key::Backspace, "Backspace"},
    {Key::Tab, "Tab"},
    {Key::Return, "Return"},
    {Key::Escape, "Escape"},
    {Key::Space, "Space"},
    {Key::Delete, "Delete"},
    {Key::Up, "Up"},
    {Key::Down, "Down"},
    {Key::Left, "Left"},
    {Key::Right, "Right"},
    {Key::Home, "Home"},
    {Key::End, "End"},
    {Key::PageUp, "PageUp"},
    {Key::PageDown, "PageDown"},
    {Key::Insert, "Insert"},
    {Key::LeftShift, "LeftShift"},
    {Key::RightShift, "RightShift"},
    {Key::LeftControl, "LeftControl"},
    {Key::RightControl, "RightControl"},
    {Key::LeftAlt, "LeftAlt"},
    {Key::RightAlt, "RightAlt"},
    {Key::KeypadPeriod, "KeypadPeriod"},
    {Key::KeypadDivide, "KeypadDivide"},
    {Key::KeypadMultiply, "KeypadMultiply"},
    {Key::KeypadMinus, "KeypadMinus"},
    {Key::KeypadPlus, "KeypadPlus"},
    {Key::KeypadEnter, "KeypadEnter"},
    {Key::KeypadEquals, "KeypadEquals"},
};

// Names of the keys that come in numbered runs, built once.
struct RunNames {
  std::array<std::string, 10> digits, keypad;
  std::array<std::string, 26> letters;
  std::array<std::string, 12> functions;
  RunNames() {
    for (int i = 0; i < 10; ++i) {
      digits[i] = "Digit" + std::to_string(i);
      keypad[i] = "Keypad" + std::to_string(i);
    }
    for (int i = 0; i < 26; ++i) letters[i] = std::string(1, static_cast<char>('A' + i));
    for (int i = 0; i < 12; ++i) functions[i] = "F" + std::to_string(i + 1);
  }
};

const RunNames& runs() {
  // Built on the first call and kept until the program ends, so the views keyName() returns into
  // these strings stay valid.
  static const RunNames names;
  return names;
}

// Folds ASCII letters only, independent of the locale; other bytes must match exactly.
bool equalsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string_view keyName(Key key) {
  const int code = static_cast<int>(key);
  // The runs rely on consecutive enumerators. F5 is F1 + 4, so it picks functions[4], which holds
  // "F5".
  if (key >= Key::Digit0 && key <= Key::Digit9) return runs().digits[code - '0'];
  if (key >= Key::A && key <= Key::Z) return runs().letters[code - 'a'];
  if (key >= Key::F1 && key <= Key::F12) return runs().functions[code - static_cast<int>(Key::F1)];
  if (key >= Key::Keypad0 && key <= Key::Keypad9) return runs().keypad[code - static_cast<int>(Key::Keypad0)];
  for (auto& [k, n] : kNamed)
    if (k == key) return n;
  return {};
}

std::optional<Key> keyFromName(std::string_view name) {
  // Needed for digits, whose full names are longer: "7" gives Digit7 here, while the search below
  // matches only "Digit7". Letters map to the lower-case code, as Key::A is 'a'.
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= '0' && c <= '9') return static_cast<Key>(c);
    if (c >= 'a' && c <= 'z') return static_cast<Key>(c);
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(c - 'A' + 'a');
  }
  for (int code = 1; code < kKeyCodeLimit; ++code) {
    const std::string_view n = keyName(static_cast<Key>(code));
    // Codes without a key have an empty name; skipping them keeps an empty input from matching the
    // first gap.
    if (!n.empty() && equalsFolded(n, name)) return static_cast<Key>(code);
  }
  return std::nullopt;
}

}  // namespace eng
