/*
 * Turns JSON action maps into indexed actions and bindings, and once per frame folds key, mouse
 * and pad state through them into one state per action. loadActionMap resolves names up front and
 * keeps the maps twice: the live copy, which rebind and applyRemaps change, and the defaults. The
 * state queries check the index, call refresh and read the shared result, so their order within a
 * frame does not matter. remapsText writes changed maps by name, and applyRemaps resolves those
 * names against the action map loaded at that time.
 */
#include "engine/input/input_actions.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/input/keys.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/platform/json.hpp"

namespace eng {
namespace {

// The position is the mouse button's element id. inputElementFromName and elementName both count
// to 5 by hand, so a new name needs those changed too.
constexpr std::string_view kMouseNames[] = {"Left", "Right", "Middle", "Button4", "Button5"};

// Exact, case-sensitive match. It must stay the inverse of controllerName, since remapsText writes
// those names and readRemappedMap compares against them.
std::optional<InputControllerType> controllerFromName(std::string_view s) {
  if (s == "keyboard") return InputControllerType::Keyboard;
  if (s == "mouse") return InputControllerType::Mouse;
  if (s == "joystick") return InputControllerType::Joystick;
  return std::nullopt;
}

std::string_view controllerName(InputControllerType t) {
  switch (t) {
    case InputControllerType::Keyboard: return "keyboard";
    case InputControllerType::Mouse: return "mouse";
    case InputControllerType::Joystick: return "joystick";
  }
  return "keyboard";
}

// Beyond this a stick or trigger counts as pushed when it drives a button action.
constexpr float kButtonThreshold = 0.5f;

// Reads an optional text field into `out` (left alone when the field is missing). False when
// the field is there but holds something other than a text.
bool textField(const nlohmann::json& o, const char* key, std::string& out) {
  // Callers preset `out` with the default, so a missing field keeps it: an action without "kind"
  // stays a button.
  const auto it = o.find(key);
  if (it == o.end()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// An optional list field: the list, an empty list when the field is missing, null when the
// field holds something else.
const nlohmann::json* listField(const nlohmann::json& o, const char* key) {
  // Static so that the pointer returned for a missing field stays valid after the call. Otherwise
  // the result points into `o` and lives no longer than it.
  static const nlohmann::json empty = nlohmann::json::array();
  const auto it = o.find(key);
  if (it == o.end()) return &empty;
  return it->is_array() ? &*it : nullptr;
}

// The direction a binding gives its action, 1 or -1 (1 when not given). Another number still
// says a direction: it is brought to 1 or -1 by its sign (0 to 1), with a warning added to
// `warnings`. Null when "sign" is not a number.
std::optional<int> readSign(const nlohmann::json& b, const std::string& where, std::vector<std::string>& warnings) {
  const auto it = b.find("sign");
  if (it == b.end()) return 1;
  if (!it->is_number()) return std::nullopt;
  // Compared as a double: every JSON number converts without undefined behaviour.
  const double v = it->get<double>();
  // NaN has no sign to go by, so it is refused like a non-number.
  if (std::isnan(v)) return std::nullopt;
  if (v == 1.0 || v == -1.0) return v < 0 ? -1 : 1;
  // 2.5 is taken as 1 and -3 as -1. The caller decides whether the warning is logged, because a
  // later fault may reject the whole text.
  const int taken = v < 0 ? -1 : 1;
  warnings.push_back(fmt::format("{}: \"sign\" {} is not 1 or -1; {} is used", where, json::dump(*it), taken));
  return taken;
}

}  // namespace

// The inverse of InputBinding::elementName: a name written by remapsText must give the same id
// here. Ids have meaning only together with the controller type, as mouse button 0 and pad button
// 0 are both 0.
std::optional<int> inputElementFromName(InputControllerType type, std::string_view name) {
  switch (type) {
    case InputControllerType::Keyboard:
      if (auto k = keyFromName(name)) return static_cast<int>(*k);
      return std::nullopt;
    case InputControllerType::Mouse:
      for (int i = 0; i < 5; ++i)
        if (kMouseNames[i] == name) return i;
      if (name == "X") return kMouseAxisX;
      if (name == "Y") return kMouseAxisY;
      return std::nullopt;
    case InputControllerType::Joystick:
      for (int i = 0; i < kPadButtonCount; ++i)
        if (Gamepads::elementName(i) == name) return i;
      // The base is added back because bindings store element ids, not axis numbers: "RightStickX"
      // is axis 2 and gives 34.
      for (int a = 0; a < kPadAxisCount; ++a)
        if (Gamepads::elementName(kAxisElementBase + a) == name) return kAxisElementBase + a;
      return std::nullopt;
  }
  return std::nullopt;
}

// Decides how refresh reads a binding: against the push threshold for button actions, and by
// crossing instead of by a press event.
bool InputBinding::isAxis() const {
  switch (controllerType) {
    case InputControllerType::Keyboard: return false;
    case InputControllerType::Mouse: return elementId == kMouseAxisX || elementId == kMouseAxisY;
    case InputControllerType::Joystick: return elementId >= kAxisElementBase;
  }
  return false;
}

std::string InputBinding::elementName() const {
  switch (controllerType) {
    case InputControllerType::Keyboard: return std::string(keyName(static_cast<Key>(elementId)));
    case InputControllerType::Mouse:
      if (elementId >= 0 && elementId < 5) return std::string(kMouseNames[elementId]);
      if (elementId == kMouseAxisX) return "X";
      if (elementId == kMouseAxisY) return "Y";
      return {};
    case InputControllerType::Joystick: return Gamepads::elementName(elementId);
  }
  return {};
}

// Everything is built in locals and moved into the player at the end, so a failure at any point
// leaves the old actions, maps and state as they were.
bool InputPlayer::loadActionMap(std::string_view text, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  const auto parsed = json::parse(text);
  if (!parsed || !parsed->is_object()) return fail("the action map is not a JSON object");
  const nlohmann::json& j = *parsed;
  const nlohmann::json* actionList = listField(j, "actions");
  if (!actionList) return fail("\"actions\" is not a list");
  std::vector<InputAction> actions;
  for (const auto& a : *actionList) {
    // Each entry is either appended or ends the load, so the size so far is the index of the entry
    // being read. Maps and bindings are numbered the same way.
    const std::string where = "action " + std::to_string(actions.size());
    if (!a.is_object()) return fail(where + " is not an object");
    InputAction act;
    std::string kind = "button";
    if (!textField(a, "name", act.name)) return fail(where + ": \"name\" is not a text");
    if (act.name.empty()) return fail("an action without a name");
    if (!textField(a, "kind", kind)) return fail("action " + act.name + ": \"kind\" is not a text");
    if (kind != "axis" && kind != "button") return fail("action " + act.name + ": unknown kind " + kind);
    act.kind = kind == "axis" ? InputActionKind::Axis : InputActionKind::Button;
    // Set before the optional fields are read, so that "display" can replace it and a missing one
    // falls back to the name.
    act.descriptiveName = act.name;
    for (const auto& [key, field] : {std::pair<const char*, std::string*>{"display", &act.descriptiveName},
                                     {"positive", &act.positiveName},
                                     {"negative", &act.negativeName}})
      if (!textField(a, key, *field)) return fail("action " + act.name + ": \"" + key + "\" is not a text");
    actions.push_back(std::move(act));
  }
  // Bindings store indexes, so the actions must be complete before the maps are read. With
  // duplicate names the first one wins, as in actionIndex.
  auto indexIn = [&](std::string_view name) {
    for (std::size_t i = 0; i < actions.size(); ++i)
      if (actions[i].name == name) return static_cast<int>(i);
    return -1;
  };
  const nlohmann::json* mapList = listField(j, "maps");
  if (!mapList) return fail("\"maps\" is not a list");
  std::vector<InputMap> maps;
  // Numbers brought into range are reported once the whole map has loaded.
  std::vector<std::string> warnings;
  for (const auto& m : *mapList) {
    const std::string where = "map " + std::to_string(maps.size());
    if (!m.is_object()) return fail(where + " is not an object");
    InputMap map;
    std::string controller;
    if (!textField(m, "name", map.name)) return fail(where + ": \"name\" is not a text");
    if (!textField(m, "controller", controller)) return fail("map " + map.name + ": \"controller\" is not a text");
    // A missing "controller" leaves the text empty and fails here: unlike "enabled" or "sign", it
    // has no default.
    const auto type = controllerFromName(controller);
    if (!type) return fail("map " + map.name + ": unknown controller");
    map.controllerType = *type;
    if (const auto it = m.find("enabled"); it != m.end()) {
      if (!it->is_boolean()) return fail("map " + map.name + ": \"enabled\" is not true or false");
      map.enabled = it->get<bool>();
    }
    const nlohmann::json* bindingList = listField(m, "bindings");
    if (!bindingList) return fail("map " + map.name + ": \"bindings\" is not a list");
    for (const auto& b : *bindingList) {
      const std::string at = "map " + map.name + ", binding " + std::to_string(map.bindings.size());
      if (!b.is_object()) return fail(at + " is not an object");
      InputBinding bind;
      std::string actionName, element;
      if (!textField(b, "action", actionName)) return fail(at + ": \"action\" is not a text");
      bind.action = indexIn(actionName);
      if (bind.action < 0) return fail("map " + map.name + ": unknown action " + actionName);
      // A binding takes its map's type, and that type also selects which element names are valid
      // below.
      bind.controllerType = *type;
      if (!textField(b, "element", element)) return fail(at + ": \"element\" is not a text");
      const auto id = inputElementFromName(*type, element);
      if (!id) return fail("map " + map.name + ": unknown element " + element);
      bind.elementId = *id;
      const auto sign = readSign(b, at, warnings);
      if (!sign) return fail(at + ": \"sign\" is not a number");
      bind.sign = *sign;
      map.bindings.push_back(bind);
    }
    maps.push_back(std::move(map));
  }
  // Past this point nothing can reject the map, so a failed load reports its error without these
  // warnings.
  for (const std::string& w : warnings) log::warn("InputPlayer: action map, {}", w);
  actions_ = std::move(actions);
  // Copied first and moved second; the other way round would leave the live maps empty. Both lists
  // therefore start equal and keep the same order, which remapsText and applyRemaps rely on when
  // they pair them by index.
  maps_ = maps;
  defaults_ = std::move(maps);
  // One state per action, so the action index of a loaded binding is valid in state_ too. The
  // fresh states also forget what was held under the old map.
  state_.assign(actions_.size(), ActionState{});
  // Makes the next query read input again even if this frame was already read with the old map.
  refreshedFrame_ = -1;
  return true;
}

int InputPlayer::actionIndex(std::string_view name) const {
  for (std::size_t i = 0; i < actions_.size(); ++i)
    if (actions_[i].name == name) return static_cast<int>(i);
  return -1;
}

// The pointer leads into the live list and goes stale when another action map is loaded. Changing
// `name` through it would also change what actionIndex and stored remaps find.
InputAction* InputPlayer::action(int index) {
  if (index < 0 || index >= static_cast<int>(actions_.size())) return nullptr;
  return &actions_[static_cast<std::size_t>(index)];
}

bool InputPlayer::mouseAttached() const { return hasMouse && RawInput::mousePresent(); }

// Gives the signed value of one binding and, through `pressedNow`, whether its key or button went
// down this frame. A key with sign -1 gives -1 while held. Axes leave `pressedNow` false, as
// refresh judges those from the previous state.
float InputPlayer::bindingValue(const InputBinding& b, bool& pressedNow) const {
  pressedNow = false;
  switch (b.controllerType) {
    case InputControllerType::Keyboard: {
      if (!hasKeyboard) return 0;
      const Key k = static_cast<Key>(b.elementId);
      pressedNow = RawInput::keyPressed(k);
      return RawInput::keyHeld(k) ? static_cast<float>(b.sign) : 0.f;
    }
    case InputControllerType::Mouse:
      // A mouse axis ends here with 0, so it never makes an action active; its binding is still
      // listed by bindingsOf.
      if (!mouseAttached() || b.isAxis()) return 0;
      pressedNow = RawInput::mousePressed(b.elementId);
      return RawInput::mouseHeld(b.elementId) ? static_cast<float>(b.sign) : 0.f;
    case InputControllerType::Joystick: {
      // The strongest push over every attached pad.
      float best = 0;
      for (const GamepadState& pad : Gamepads::pads()) {
        const float v = Gamepads::elementValue(pad, b.elementId) * static_cast<float>(b.sign);
        // Compared by size, not sign: pads at 0.3 and -0.8 give -0.8. On a tie the earlier pad
        // stays.
        if (std::fabs(v) > std::fabs(best)) best = v;
        // Gathered over the pads separately from the value, so a press counts even when another
        // pad already holds the same button.
        pressedNow = pressedNow || Gamepads::elementPressed(pad, b.elementId);
      }
      return best;
    }
  }
  return 0;
}

void InputPlayer::refresh() {
  const std::int64_t frame = Time::frameCount();
  // A second pass in the same frame would copy the new held into prevHeld, and axis presses found
  // by the first pass would be lost.
  if (frame == refreshedFrame_) return;
  refreshedFrame_ = frame;
  for (ActionState& s : state_) {
    // Saved before held is cleared, since the crossing test below needs it. `source` is left
    // alone, so lastSource still answers after the input is released.
    s.prevHeld = s.held;
    s.held = false;
    s.pressed = false;
    s.value = 0;
  }
  for (const InputMap& map : maps_) {
    if (!map.enabled) continue;
    for (const InputBinding& b : map.bindings) {
      ActionState& s = state_[static_cast<std::size_t>(b.action)];
      bool pressedNow = false;
      const float v = bindingValue(b, pressedNow);
      const bool isButtonAction = actions_[static_cast<std::size_t>(b.action)].kind == InputActionKind::Button;
      // For a button action an axis must pass the threshold in the binding's direction: with sign
      // -1, a stick at -0.8 gives 0.8 and counts, while one at 0.8 gives -0.8 and does not. Axis
      // actions take any value other than 0.
      const bool active = isButtonAction && b.isAxis() ? v > kButtonThreshold : v != 0;
      if (!active) continue;
      if (isButtonAction) s.held = true;
      // Keys and buttons tell their own press; a stick or trigger presses when it crosses in.
      if (b.isAxis() ? !s.prevHeld : pressedNow) s.pressed = true;
      // The strongest binding sets value and source, and on a tie the first in map order stays.
      // With keys of sign 1 and -1 both held, the one bound first therefore decides the direction.
      // A button action's value becomes 1 at once, so a later binding of equal strength does not
      // take over its source.
      if (std::fabs(v) > std::fabs(s.value)) {
        s.value = isButtonAction ? 1.f : std::clamp(v, -1.f, 1.f);
        s.source = b.controllerType;
      }
    }
  }
  // Axis actions get their held flag here, from the final value; button actions already have it
  // from the loop. The next frame's prevHeld depends on both.
  for (ActionState& s : state_)
    if (s.value != 0) s.held = true;
}

// The index is checked before any input is read, so the -1 that actionIndex gives for an unknown
// name simply reads as not held. The other queries treat it the same way, each with its own
// neutral result.
bool InputPlayer::held(int action) {
  if (action < 0 || action >= static_cast<int>(state_.size())) return false;
  refresh();
  return state_[static_cast<std::size_t>(action)].held;
}

bool InputPlayer::pressed(int action) {
  if (action < 0 || action >= static_cast<int>(state_.size())) return false;
  refresh();
  return state_[static_cast<std::size_t>(action)].pressed;
}

float InputPlayer::axis(int action) {
  if (action < 0 || action >= static_cast<int>(state_.size())) return 0;
  refresh();
  return state_[static_cast<std::size_t>(action)].value;
}

InputControllerType InputPlayer::lastSource(int action) {
  if (action < 0 || action >= static_cast<int>(state_.size())) return InputControllerType::Keyboard;
  refresh();
  return state_[static_cast<std::size_t>(action)].source;
}

// Returns copies, so a list taken before a rebind keeps showing the old elements.
std::vector<InputBinding> InputPlayer::bindingsOf(int action) const {
  std::vector<InputBinding> out;
  for (const InputMap& map : maps_)
    if (map.enabled)
      for (const InputBinding& b : map.bindings)
        if (b.action == action) out.push_back(b);
  return out;
}

// The id is stored unchecked, so the caller must pass one that belongs to the map's controller
// type. A frame already read keeps its results; the new element counts from the next refresh that
// does work.
bool InputPlayer::rebind(int map, int binding, int elementId) {
  if (map < 0 || map >= static_cast<int>(maps_.size())) return false;
  auto& bindings = maps_[static_cast<std::size_t>(map)].bindings;
  if (binding < 0 || binding >= static_cast<int>(bindings.size())) return false;
  bindings[static_cast<std::size_t>(binding)].elementId = elementId;
  return true;
}

// Copied, not moved, so that the defaults remain for later resets and comparisons. Enabled flags
// return to their defaults along with the bindings.
void InputPlayer::resetToDefaults() { maps_ = defaults_; }

std::string InputPlayer::remapsText() const {
  nlohmann::json out = nlohmann::json::object();
  for (std::size_t m = 0; m < maps_.size() && m < defaults_.size(); ++m) {
    const InputMap& map = maps_[m];
    // Sizes are compared first, which keeps the loop's index inside both lists.
    bool same = map.bindings.size() == defaults_[m].bindings.size();
    for (std::size_t i = 0; same && i < map.bindings.size(); ++i)
      same = map.bindings[i].elementId == defaults_[m].bindings[i].elementId &&
             map.bindings[i].action == defaults_[m].bindings[i].action;
    if (same) continue;
    nlohmann::json list = nlohmann::json::array();
    // Once one binding differs the whole list is written, because applyRemaps replaces a map's
    // bindings as a whole. Actions and elements go out by name, so the text still fits after the
    // action map reorders its actions.
    for (const InputBinding& b : map.bindings)
      list.push_back({{"action", actions_[static_cast<std::size_t>(b.action)].name},
                      {"element", b.elementName()},
                      {"sign", b.sign}});
    out[map.name] = {{"controller", controllerName(map.controllerType)}, {"bindings", list}};
  }
  // Names come from the action map, which may hold bytes that are not UTF-8.
  return json::dump(out);
}

// Builds the new list apart from the live map, so a fault in the last binding discards the earlier
// ones too. The defaults supply just the map's name and controller type; their bindings are not
// merged in.
std::optional<std::vector<InputBinding>> InputPlayer::readRemappedMap(const InputMap& defaults,
                                                                      const nlohmann::json& entry, std::string& why,
                                                                      int& clamped) const {
  clamped = 0;
  if (!entry.is_object()) {
    why = "it is not an object";
    return std::nullopt;
  }
  // Preset with the map's own type, so an entry without "controller" is accepted as being for it.
  std::string controller(controllerName(defaults.controllerType));
  if (!textField(entry, "controller", controller)) {
    why = "\"controller\" is not a text";
    return std::nullopt;
  }
  if (controller != controllerName(defaults.controllerType)) {
    why = "it is for another controller";
    return std::nullopt;
  }
  const auto it = entry.find("bindings");
  // Stricter than loadActionMap: a missing list makes the entry unreadable instead of clearing the
  // map. An empty list is accepted and leaves the map without bindings.
  if (it == entry.end() || !it->is_array()) {
    why = "\"bindings\" is not a list";
    return std::nullopt;
  }
  std::vector<InputBinding> bindings;
  std::vector<std::string> warnings;
  for (const auto& b : *it) {
    const std::size_t i = bindings.size();
    const std::string at = "binding " + std::to_string(i);
    if (!b.is_object()) {
      why = at + " is not an object";
      return std::nullopt;
    }
    std::string actionName, element;
    if (!textField(b, "action", actionName)) {
      why = at + ": \"action\" is not a text";
      return std::nullopt;
    }
    if (!textField(b, "element", element)) {
      why = at + ": \"element\" is not a text";
      return std::nullopt;
    }
    InputBinding bind;
    bind.action = actionIndex(actionName);
    const auto id = inputElementFromName(defaults.controllerType, element);
    // Happens when the action map has since dropped or renamed an action. One such binding rejects
    // the whole entry.
    if (bind.action < 0 || !id) {
      why = at + " no longer fits the action map";
      return std::nullopt;
    }
    const auto sign = readSign(b, at, warnings);
    if (!sign) {
      why = at + ": \"sign\" is not a number";
      return std::nullopt;
    }
    bind.controllerType = defaults.controllerType;
    bind.elementId = *id;
    bind.sign = *sign;
    bindings.push_back(bind);
  }
  // Held back until the entry has passed, so a rejected entry yields the caller's single warning
  // and no sign warnings, and `clamped` stays 0.
  for (const std::string& w : warnings) log::warn("InputPlayer: stored remaps of map \"{}\", {}", defaults.name, w);
  clamped = static_cast<int>(warnings.size());
  return bindings;
}

bool InputPlayer::applyRemaps(std::string_view text, int* faults) {
  // Reset before parsing, so the count is 0 when the text is refused outright.
  if (faults) *faults = 0;
  const auto parsed = json::parse(text);
  if (!parsed || !parsed->is_object()) return false;
  const nlohmann::json& j = *parsed;
  int bad = 0;
  // First pass: entries that match no map are counted here, because the loop over the maps below
  // would never come across them. One unknown map plus one sign of 3 in a readable entry gives 2
  // faults.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& name = it.key();
    const auto isMap = [&name](const InputMap& m) { return m.name == name; };
    if (std::none_of(maps_.begin(), maps_.end(), isMap)) {
      log::warn("InputPlayer: stored remaps name the map \"{}\", which the action map does not have; dropped", name);
      ++bad;
    }
  }
  for (std::size_t m = 0; m < maps_.size() && m < defaults_.size(); ++m) {
    InputMap& map = maps_[m];
    const auto it = j.find(map.name);
    // A map the text does not mention keeps its current bindings, which are not necessarily the
    // defaults; call resetToDefaults first when the text should be the whole difference.
    if (it == j.end()) continue;
    std::string why;
    int clamped = 0;
    if (auto bindings = readRemappedMap(defaults_[m], *it, why, clamped)) {
      // Just the bindings are replaced; the map's name, type and enabled flag stay.
      map.bindings = std::move(*bindings);
      bad += clamped;
    } else {
      // A map whose stored remaps are unreadable stays as it is (at binding: its defaults).
      log::warn("InputPlayer: stored remaps of map \"{}\" are not readable ({}); the map keeps its bindings", map.name,
                why);
      ++bad;
    }
  }
  if (faults) *faults = bad;
  return true;
}

bool InputPlayer::vibrate(int motor, float level, float seconds) {
  const auto pads = Gamepads::pads();
  if (pads.empty()) return false;
  // Pads are kept in the order they were attached, so this is the one attached longest. If it
  // lacks the motor the result is false, and the other pads are not tried.
  return Gamepads::rumble(pads.front().device, motor, level, seconds);
}

}  // namespace eng
