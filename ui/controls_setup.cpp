/*
 * Lists an input player's bindings as a column of buttons and rebinds one by waiting for the next
 * fitting input. A click goes through OnButton to StartCapture, which marks a row; update then
 * polls the raw devices, hands the element found to the player, stores the remaps and redraws the
 * labels. Buttons, capture and bindings are tied together by the row number alone, and Rows works
 * the list out anew on each call. When the enabled maps or the show settings change, BuildButtons
 * has to run again so that the numbers match.
 */
#include "ui/controls_setup.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/world.hpp"
#include "ui/controller_input.hpp"

ENG_REFLECT(ControlsSetup) {
  t.field("showKeyboard", &ControlsSetup::showKeyboard);
  t.field("showMouse", &ControlsSetup::showMouse);
  t.field("buttonTemplate", &ControlsSetup::buttonTemplate);
  t.field("rowSpacing", &ControlsSetup::rowSpacing);
}

ENG_REFLECT(ControlsSetupButton) { t.message("Click", &ControlsSetupButton::Click); }

void ControlsSetupButton::Click() {
  if (screen) screen->OnButton(kind, row);
}

ControlsSetup::TextTable ControlsSetup::DefaultTexts() {
  return {{"title", "Controls"},
          {"pressKeyOrButton", "Press a key or button"},
          {"resetToDefaults", "Reset to defaults"},
          {"close", "Close"},
          {"keyboard", "Keyboard"},
          {"mouse", "Mouse"},
          {"joystick", "Gamepad"}};
}

// Texts that were set earlier are kept; the defaults fill only an empty table.
void ControlsSetup::awake() {
  if (langData_.empty()) langData_ = DefaultTexts();
}

std::string ControlsSetup::Text(std::string_view field) const {
  for (const auto& [name, text] : langData_)
    if (name == field) return text;
  return {};
}

void ControlsSetup::Open(std::shared_ptr<eng::InputPlayer> player) {
  player_ = std::move(player);
  open_ = player_ != nullptr;
  captureRow_ = -1;
  if (open_) BuildButtons();
}

void ControlsSetup::BuildButtons() {
  ClearButtons();
  auto& res = eng::Resources::current();
  if (!res.exists<eng::Template>(buttonTemplate)) {
    eng::log::error("ControlsSetup: button template {} not found", buttonTemplate);
    return;
  }
  const auto tpl = res.load<eng::Template>(buttonTemplate);
  if (!tpl) return;
  const std::size_t rows = Rows().size();
  auto add = [&](ButtonKind kind, int row, float y) {
    eng::SceneObject* b = eng::World::current().instantiate(*tpl, nullptr, nullptr, &object().transform());
    if (!b) return;
    b->transform().setLocalPosition({0, y, 0});
    auto* button = b->addComponent<ControlsSetupButton>();
    button->screen = this;
    button->kind = kind;
    button->row = row;
    buttons_.emplace_back(b);
  };
  for (std::size_t i = 0; i < rows; ++i) add(ButtonKind::Row, static_cast<int>(i), -rowSpacing * static_cast<float>(i));
  // Leaves one slot empty under the rows. With 3 rows and a spacing of 0.5 the rows stand at 0,
  // -0.5 and -1, Reset at -2 and Close at -2.5.
  const float below = -rowSpacing * static_cast<float>(rows + 1);
  add(ButtonKind::Reset, 0, below);
  add(ButtonKind::Close, 0, below - rowSpacing);
  RefreshLabels();
}

void ControlsSetup::ClearButtons() {
  for (auto& b : buttons_)
    if (b) eng::destroy(b.get());
  buttons_.clear();
}

void ControlsSetup::RefreshLabels() {
  const auto rows = Rows();
  for (auto& b : buttons_) {
    if (!b) continue;
    auto* button = b->getComponent<ControlsSetupButton>();
    auto* label = b->getComponentInChildren<eng::TextMesh>();
    if (!button || !label) continue;
    std::string text;
    switch (button->kind) {
      case ButtonKind::Row:
        if (button->row < static_cast<int>(rows.size())) {
          const Row& r = rows[static_cast<std::size_t>(button->row)];
          // The row being captured shows the request in place of its element: "Fire: Space" turns
          // into "Fire: Press a key or button". A row number past the end leaves the label empty.
          text = r.action + ": " + (button->row == captureRow_ ? Text("pressKeyOrButton") : r.element);
        }
        break;
      case ButtonKind::Reset: text = Text("resetToDefaults"); break;
      case ButtonKind::Close: text = Text("close"); break;
    }
    label->setText(text);
    (void)eng::sendMessage(label->object(), "TextChanged");
  }
}

std::string ControlsSetup::ButtonLabel(std::size_t index) const {
  if (index >= buttons_.size() || !buttons_[index]) return {};
  const auto* label = buttons_[index]->getComponentInChildren<eng::TextMesh>();
  return label ? label->text() : std::string{};
}

void ControlsSetup::OnButton(ButtonKind kind, int row) {
  if (!open_) return;
  switch (kind) {
    case ButtonKind::Row: (void)StartCapture(row); break;
    case ButtonKind::Reset: ResetToDefaults(); break;
    // Close has already removed the buttons, so there are no labels left to refresh.
    case ButtonKind::Close: Close(); return;
  }
  RefreshLabels();
}

void ControlsSetup::Close() {
  if (!open_) return;
  // Cleared first, so a subscriber that calls Close again returns at once. The remaps are stored
  // before subscribers are told, so they find them up to date in the preferences.
  open_ = false;
  captureRow_ = -1;
  ClearButtons();
  StoreRemaps();
  // Subscribers may unsubscribe while being told; tell a copy.
  auto subscribers = closed_;
  for (auto& [id, fn] : subscribers)
    if (fn) fn();
}

// Ids count upwards and are not handed out again after unsubscribing, so an old id cannot remove a
// newer subscriber.
int ControlsSetup::SubscribeClosed(std::function<void()> fn) {
  closed_.emplace_back(nextSubscription_, std::move(fn));
  return nextSubscription_++;
}

void ControlsSetup::UnsubscribeClosed(int id) {
  std::erase_if(closed_, [&](const auto& s) { return s.first == id; });
}

// Rows follow map order, then binding order, and carry the indices of the unfiltered lists. With
// map 0 a hidden keyboard and map 1 a gamepad, row 0 is map 1, binding 0, which is what rebind
// needs.
std::vector<ControlsSetup::Row> ControlsSetup::Rows() const {
  std::vector<Row> rows;
  if (!player_) return rows;
  const auto maps = player_->maps();
  const auto actions = player_->actions();
  for (std::size_t m = 0; m < maps.size(); ++m) {
    const eng::InputMap& map = maps[m];
    if (!map.enabled) continue;
    if (map.controllerType == eng::InputControllerType::Keyboard && !showKeyboard) continue;
    if (map.controllerType == eng::InputControllerType::Mouse && !showMouse) continue;
    for (std::size_t b = 0; b < map.bindings.size(); ++b) {
      const eng::InputBinding& bind = map.bindings[b];
      const eng::InputAction& act = actions[static_cast<std::size_t>(bind.action)];
      std::string label = act.descriptiveName;
      // A button driving one direction of an axis names that direction.
      if (act.kind == eng::InputActionKind::Axis && !bind.isAxis()) {
        // For an axis action "Roll" with the negative name "Left", a button with sign -1 reads
        // "Roll Left"; a binding to a whole axis stays "Roll".
        const std::string& dir = bind.sign > 0 ? act.positiveName : act.negativeName;
        if (!dir.empty()) label += " " + dir;
      }
      rows.push_back(Row{static_cast<int>(m), static_cast<int>(b), label, bind.elementName()});
    }
  }
  return rows;
}

// A refused row leaves a capture that is already running as it was; an accepted one replaces it.
bool ControlsSetup::StartCapture(int row) {
  if (!open_ || !player_) return false;
  const auto rows = Rows();
  if (row < 0 || row >= static_cast<int>(rows.size())) return false;
  captureRow_ = row;
  // The click or button that started the capture must not become the new binding.
  captureFrame_ = eng::Time::frameCount();
  return true;
}

// Stores at once, so the defaults outlast the session. The labels are left to the caller; OnButton
// refreshes them afterwards.
void ControlsSetup::ResetToDefaults() {
  if (!player_) return;
  player_->resetToDefaults();
  captureRow_ = -1;
  StoreRemaps();
}

void ControlsSetup::StoreRemaps() const {
  if (!player_) return;
  auto& prefs = eng::prefs::plain();
  prefs.setString(ControllerInput::kRemapsKey, player_->remapsText());
  (void)prefs.save();
}

// Returns the first match in scan order, so of two keys pressed together the lower code wins.
// Gamepad buttons count from 0 and axes from kAxisElementBase, which lets update tell them apart.
// The push direction is dropped: -0.9 and 0.9 on one axis give the same element.
std::optional<int> ControlsSetup::pressedElement(eng::InputControllerType type) const {
  using eng::InputControllerType;
  switch (type) {
    case InputControllerType::Keyboard:
      for (int k = 1; k < eng::kKeyCodeLimit; ++k)
        if (!eng::keyName(static_cast<eng::Key>(k)).empty() && eng::RawInput::keyPressed(static_cast<eng::Key>(k)))
          return k;
      return std::nullopt;
    case InputControllerType::Mouse:
      for (int b = 0; b < 5; ++b)
        if (eng::RawInput::mousePressed(b)) return b;
      return std::nullopt;
    case InputControllerType::Joystick:
      for (const eng::GamepadState& pad : eng::Gamepads::pads()) {
        for (int b = 0; b < eng::kPadButtonCount; ++b)
          if (pad.pressed[static_cast<std::size_t>(b)]) return b;
        // A stick or trigger pushed well out binds its axis.
        for (int a = 0; a < eng::kPadAxisCount; ++a)
          if (std::abs(pad.axes[static_cast<std::size_t>(a)]) > 0.7f) return eng::kAxisElementBase + a;
      }
      return std::nullopt;
  }
  return std::nullopt;
}

void ControlsSetup::update() {
  if (!open_ || captureRow_ < 0 || !player_) return;
  if (eng::Time::frameCount() == captureFrame_) return;
  const auto rows = Rows();
  // The list may have become shorter since the capture began; the capture is dropped rather than
  // indexing past the end.
  if (captureRow_ >= static_cast<int>(rows.size())) {
    captureRow_ = -1;
    return;
  }
  const Row& row = rows[static_cast<std::size_t>(captureRow_)];
  const eng::InputMap& map = player_->maps()[static_cast<std::size_t>(row.map)];
  // Escape gives up the capture (so Escape itself is never bound from this screen).
  if (eng::RawInput::keyPressed(eng::Key::Escape)) {
    captureRow_ = -1;
    RefreshLabels();
    return;
  }
  // Only the row's own device type is asked, so a mouse row ignores keys other than Escape. An
  // element of the wrong sort leaves the capture waiting: a stick pushed to 0.9 does nothing for a
  // gamepad button row.
  if (auto element = pressedElement(map.controllerType)) {
    const bool isAxis = map.bindings[static_cast<std::size_t>(row.binding)].isAxis();
    const bool newIsAxis =
        map.controllerType == eng::InputControllerType::Joystick ? *element >= eng::kAxisElementBase : false;
    // An axis binding keeps needing an axis and a button binding a button.
    if (map.controllerType != eng::InputControllerType::Joystick || isAxis == newIsAxis) {
      (void)player_->rebind(row.map, row.binding, *element);
      // Must be cleared before RefreshLabels, or the row would go on showing the request instead
      // of its element.
      captureRow_ = -1;
      StoreRemaps();
      RefreshLabels();
    }
  }
}
