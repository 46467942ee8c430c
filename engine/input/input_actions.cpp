#include "engine/input/input_actions.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"
#include "engine/input/keys.hpp"
#include "engine/input/raw_input.hpp"

namespace eng {
namespace {

constexpr std::string_view kMouseNames[] = {"Left", "Right", "Middle", "Button4", "Button5"};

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

}  // namespace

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
      for (int a = 0; a < kPadAxisCount; ++a)
        if (Gamepads::elementName(kAxisElementBase + a) == name) return kAxisElementBase + a;
      return std::nullopt;
  }
  return std::nullopt;
}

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

bool InputPlayer::loadActionMap(std::string_view text, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("the action map is not a JSON object");
  std::vector<InputAction> actions;
  for (const auto& a : j.value("actions", nlohmann::json::array())) {
    InputAction act;
    act.name = a.value("name", "");
    if (act.name.empty()) return fail("an action without a name");
    const std::string kind = a.value("kind", "button");
    if (kind != "axis" && kind != "button") return fail("action " + act.name + ": unknown kind " + kind);
    act.kind = kind == "axis" ? InputActionKind::Axis : InputActionKind::Button;
    act.descriptiveName = a.value("display", act.name);
    act.positiveName = a.value("positive", "");
    act.negativeName = a.value("negative", "");
    actions.push_back(std::move(act));
  }
  auto indexIn = [&](std::string_view name) {
    for (std::size_t i = 0; i < actions.size(); ++i)
      if (actions[i].name == name) return static_cast<int>(i);
    return -1;
  };
  std::vector<InputMap> maps;
  for (const auto& m : j.value("maps", nlohmann::json::array())) {
    InputMap map;
    map.name = m.value("name", "");
    const auto type = controllerFromName(m.value("controller", ""));
    if (!type) return fail("map " + map.name + ": unknown controller");
    map.controllerType = *type;
    map.enabled = m.value("enabled", true);
    for (const auto& b : m.value("bindings", nlohmann::json::array())) {
      InputBinding bind;
      const std::string actionName = b.value("action", "");
      bind.action = indexIn(actionName);
      if (bind.action < 0) return fail("map " + map.name + ": unknown action " + actionName);
      bind.controllerType = *type;
      const std::string element = b.value("element", "");
      const auto id = inputElementFromName(*type, element);
      if (!id) return fail("map " + map.name + ": unknown element " + element);
      bind.elementId = *id;
      bind.sign = b.value("sign", 1) < 0 ? -1 : 1;
      map.bindings.push_back(bind);
    }
    maps.push_back(std::move(map));
  }
  actions_ = std::move(actions);
  maps_ = maps;
  defaults_ = std::move(maps);
  state_.assign(actions_.size(), ActionState{});
  refreshedFrame_ = -1;
  return true;
}

int InputPlayer::actionIndex(std::string_view name) const {
  for (std::size_t i = 0; i < actions_.size(); ++i)
    if (actions_[i].name == name) return static_cast<int>(i);
  return -1;
}

InputAction* InputPlayer::action(int index) {
  if (index < 0 || index >= static_cast<int>(actions_.size())) return nullptr;
  return &actions_[static_cast<std::size_t>(index)];
}

bool InputPlayer::mouseAttached() const { return hasMouse && RawInput::mousePresent(); }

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
      if (!mouseAttached() || b.isAxis()) return 0;
      pressedNow = RawInput::mousePressed(b.elementId);
      return RawInput::mouseHeld(b.elementId) ? static_cast<float>(b.sign) : 0.f;
    case InputControllerType::Joystick: {
      // The strongest push over every attached pad.
      float best = 0;
      for (const GamepadState& pad : Gamepads::pads()) {
        const float v = Gamepads::elementValue(pad, b.elementId) * static_cast<float>(b.sign);
        if (std::fabs(v) > std::fabs(best)) best = v;
        pressedNow = pressedNow || Gamepads::elementPressed(pad, b.elementId);
      }
      return best;
    }
  }
  return 0;
}

void InputPlayer::refresh() {
  const std::int64_t frame = Time::frameCount();
  if (frame == refreshedFrame_) return;
  refreshedFrame_ = frame;
  for (ActionState& s : state_) {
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
      const bool active = isButtonAction && b.isAxis() ? v > kButtonThreshold : v != 0;
      if (!active) continue;
      if (isButtonAction) s.held = true;
      // Keys and buttons tell their own press; a stick or trigger presses when it crosses in.
      if (b.isAxis() ? !s.prevHeld : pressedNow) s.pressed = true;
      if (std::fabs(v) > std::fabs(s.value)) {
        s.value = isButtonAction ? 1.f : std::clamp(v, -1.f, 1.f);
        s.source = b.controllerType;
      }
    }
  }
  for (ActionState& s : state_)
    if (s.value != 0) s.held = true;
}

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

std::vector<InputBinding> InputPlayer::bindingsOf(int action) const {
  std::vector<InputBinding> out;
  for (const InputMap& map : maps_)
    if (map.enabled)
      for (const InputBinding& b : map.bindings)
        if (b.action == action) out.push_back(b);
  return out;
}

bool InputPlayer::rebind(int map, int binding, int elementId) {
  if (map < 0 || map >= static_cast<int>(maps_.size())) return false;
  auto& bindings = maps_[static_cast<std::size_t>(map)].bindings;
  if (binding < 0 || binding >= static_cast<int>(bindings.size())) return false;
  bindings[static_cast<std::size_t>(binding)].elementId = elementId;
  return true;
}

void InputPlayer::resetToDefaults() {
  maps_ = defaults_;
}

std::string InputPlayer::remapsText() const {
  nlohmann::json out = nlohmann::json::object();
  for (std::size_t m = 0; m < maps_.size() && m < defaults_.size(); ++m) {
    const InputMap& map = maps_[m];
    bool same = map.bindings.size() == defaults_[m].bindings.size();
    for (std::size_t i = 0; same && i < map.bindings.size(); ++i)
      same = map.bindings[i].elementId == defaults_[m].bindings[i].elementId &&
             map.bindings[i].action == defaults_[m].bindings[i].action;
    if (same) continue;
    nlohmann::json list = nlohmann::json::array();
    for (const InputBinding& b : map.bindings)
      list.push_back({{"action", actions_[static_cast<std::size_t>(b.action)].name},
                      {"element", b.elementName()},
                      {"sign", b.sign}});
    out[map.name] = {{"controller", controllerName(map.controllerType)}, {"bindings", list}};
  }
  return out.dump();
}

bool InputPlayer::applyRemaps(std::string_view text) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  for (InputMap& map : maps_) {
    auto it = j.find(map.name);
    if (it == j.end() || !it->is_object()) continue;
    std::vector<InputBinding> bindings;
    bool ok = true;
    for (const auto& b : it->value("bindings", nlohmann::json::array())) {
      if (!b.is_object()) { ok = false; break; }
      InputBinding bind;
      bind.action = actionIndex(b.value("action", ""));
      const auto id = inputElementFromName(map.controllerType, b.value("element", ""));
      if (bind.action < 0 || !id) { ok = false; break; }
      bind.controllerType = map.controllerType;
      bind.elementId = *id;
      bind.sign = b.value("sign", 1) < 0 ? -1 : 1;
      bindings.push_back(bind);
    }
    // A map whose stored remaps no longer fit the action map keeps its defaults.
    if (ok) map.bindings = std::move(bindings);
  }
  return true;
}

bool InputPlayer::vibrate(int motor, float level, float seconds) {
  const auto pads = Gamepads::pads();
  if (pads.empty()) return false;
  return Gamepads::rumble(pads.front().device, motor, level, seconds);
}

}  // namespace eng
