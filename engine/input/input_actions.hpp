// Input actions: named game actions read from the keyboard, the mouse and gamepads through
// bindings kept in maps, one map per controller type and purpose.
//
// An action map (JSON text, usually a content file) lists the actions and the default maps:
//   { "actions": [ { "name": "Fly", "kind": "axis", "display": "Fly",
//                    "positive": "Right", "negative": "Left" } ],
//     "maps": [ { "name": "Keyboard", "controller": "keyboard", "enabled": true,
//                 "bindings": [ { "action": "Fly", "element": "D", "sign": 1 } ] } ] }
// Elements are named per controller: keyboard keys as keys.hpp spells them; mouse "Left",
// "Right", "Middle", "Button4", "Button5", "X", "Y"; gamepad elements as Gamepads::elementName.
// "sign" (default 1) is the direction a button gives an axis action, or -1 to invert an axis.
// A mouse axis binding marks the action as steerable by the mouse position; it adds nothing to
// the axis value, since the game decides how the position steers.
//
// An InputPlayer reads the actions once per frame (on the first query of the frame): held,
// pressed this frame, the axis value and the controller type that last drove each action.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/input/gamepads.hpp"

namespace eng {

enum class InputControllerType { Keyboard, Mouse, Joystick };

enum class InputActionKind { Axis, Button };

// Mouse element ids.
inline constexpr int kMouseAxisX = 10;
inline constexpr int kMouseAxisY = 11;

struct InputAction {
  std::string name;
  InputActionKind kind = InputActionKind::Button;
  std::string descriptiveName;  // shown in the remapping screen
  std::string positiveName;     // name of the axis's positive direction (may be empty)
  std::string negativeName;
};

struct InputBinding {
  int action = -1;  // index into InputPlayer::actions()
  InputControllerType controllerType = InputControllerType::Keyboard;
  int elementId = 0;  // Key code, mouse element id or gamepad element id
  int sign = 1;       // +1 or -1
  [[nodiscard]] bool isAxis() const;
  // The element's name as the action map spells it ("Escape", "Left", "LeftStickX").
  [[nodiscard]] std::string elementName() const;
};

struct InputMap {
  std::string name;
  InputControllerType controllerType = InputControllerType::Keyboard;
  bool enabled = true;
  std::vector<InputBinding> bindings;
};

class InputPlayer {
 public:
  explicit InputPlayer(int id) : id_(id) {}

  // Replaces actions and maps with those of the action map text. False, with the reason in
  // `error`, on bad JSON, a field of the wrong type, an unknown action, kind, controller or
  // element; nothing changes then. A "sign" other than 1 or -1 is taken by its sign, with a
  // warning. Never throws.
  [[nodiscard]] bool loadActionMap(std::string_view json, std::string* error = nullptr);

  [[nodiscard]] int id() const { return id_; }
  [[nodiscard]] std::span<const InputAction> actions() const { return actions_; }
  // Index of the action with exactly this name, or -1.
  [[nodiscard]] int actionIndex(std::string_view name) const;
  // The action to rename (display texts); nullptr for a bad index.
  [[nodiscard]] InputAction* action(int index);

  [[nodiscard]] bool held(int action);
  [[nodiscard]] bool pressed(int action);
  // -1..1 for axis actions; 0/1 for buttons.
  [[nodiscard]] float axis(int action);
  // The controller type that last gave the action a value (keyboard before any input).
  [[nodiscard]] InputControllerType lastSource(int action);

  // The has-keyboard and has-mouse switches: when off, that controller's bindings are ignored.
  bool hasKeyboard = true;
  bool hasMouse = true;
  // A mouse is attached and the player uses it.
  [[nodiscard]] bool mouseAttached() const;
  [[nodiscard]] std::span<const GamepadState> joysticks() const { return Gamepads::pads(); }

  [[nodiscard]] std::span<const InputMap> maps() const { return maps_; }
  // Every binding of the action in the enabled maps, in map order.
  [[nodiscard]] std::vector<InputBinding> bindingsOf(int action) const;

  // ---- remapping ----
  // Moves binding `binding` of map `map` to `elementId`. False for bad indexes.
  bool rebind(int map, int binding, int elementId);
  // Back to the maps of the action map.
  void resetToDefaults();
  // The maps that differ from the defaults, as JSON text (empty object when none).
  [[nodiscard]] std::string remapsText() const;
  // Applies remaps written by remapsText. Each map's entry loads whole or not at all: an entry
  // that is unreadable (a wrong type, an element or action that does not fit the action map)
  // leaves that map as it was (its defaults, when the player was just loaded), and an entry
  // naming a map the player lacks is dropped, each with one warning. A "sign" other than 1 or
  // -1 is taken by its sign, with a warning. `faults` counts the warnings. False, changing
  // nothing, when the text is not a JSON object. Never throws.
  bool applyRemaps(std::string_view text, int* faults = nullptr);

  // Reads this frame's actions; later calls in the same frame do nothing. Queries call it, and
  // the owner calls it every frame so that axis crossings are seen in the frame they happen.
  void refresh();

  // Rumble on the first joystick; false without one or without that motor.
  bool vibrate(int motor, float level, float seconds);

 private:
  struct ActionState {
    bool held = false;
    bool prevHeld = false;
    bool pressed = false;
    float value = 0;
    InputControllerType source = InputControllerType::Keyboard;
  };
  [[nodiscard]] float bindingValue(const InputBinding& b, bool& pressedNow) const;
  // The bindings a stored remap entry gives the map with these defaults; null, with the reason
  // in `why`, when the entry is unreadable. `clamped` counts the signs brought into range.
  [[nodiscard]] std::optional<std::vector<InputBinding>> readRemappedMap(const InputMap& defaults,
                                                                         const nlohmann::json& entry, std::string& why,
                                                                         int& clamped) const;

  int id_ = 0;
  std::vector<InputAction> actions_;
  std::vector<InputMap> maps_;
  std::vector<InputMap> defaults_;
  std::vector<ActionState> state_;
  std::int64_t refreshedFrame_ = -1;
};

// Element id of a named element of a controller type, if there is one.
[[nodiscard]] std::optional<int> inputElementFromName(InputControllerType type, std::string_view name);

}  // namespace eng
