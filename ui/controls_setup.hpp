// ControlsSetup: the remapping screen. It lists the actions with their bindings, captures the
// next key, mouse button or pad element for the binding chosen ("press a key or button"),
// resets to the action map's defaults and keeps the player's remaps in the plain preferences.
//
// The screen is a scene object of the menu scenes; ControllerInput finds the first one at
// binding, translates its text table and opens it. While it is open the game's action reads
// that ask for it answer false, so buttons pressed inside the screen do not act in the game.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/input_actions.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/scene/scene_object.hpp"

class ControlsSetup : public eng::Component {
  ENG_COMPONENT(ControlsSetup, eng::Component)
 public:
  using TextTable = std::vector<std::pair<std::string, std::string>>;

  // The screen's own texts by field name; ControllerInput replaces them with "tRI<field>"
  // translations where those exist.
  [[nodiscard]] static TextTable DefaultTexts();

  // ---- state ----
  bool showKeyboard = true;                      // the keyboard section is listed
  bool showMouse = true;                         // the mouse section is listed
  std::string buttonTemplate = "UI/MUI_Button";  // one button per row, and reset and close
  float rowSpacing = 0.7f;                       // world units between two rows, downwards from the object

  // What a button of the screen does when clicked.
  enum class ButtonKind { Row, Reset, Close };
  // A button of the list was clicked (sent by ControlsSetupButton).
  void OnButton(ButtonKind kind, int row);
  // The row buttons shown now (empty while closed).
  [[nodiscard]] std::size_t ButtonCount() const { return buttons_.size(); }
  // The label of button `index` (rows first, then reset and close); empty for a bad index.
  [[nodiscard]] std::string ButtonLabel(std::size_t index) const;

  [[nodiscard]] const TextTable& GetTextTable() const { return langData_; }
  void SetTextTable(TextTable table) { langData_ = std::move(table); }
  // The text of a field ("" when the table lacks it).
  [[nodiscard]] std::string Text(std::string_view field) const;

  [[nodiscard]] bool IsOpen() const { return open_; }
  // Opens the screen for `player` (kept, not owned; it must outlive the open screen).
  void Open(std::shared_ptr<eng::InputPlayer> player);
  // Closes the screen, stores the remaps and tells every subscriber.
  void Close();
  // Runs `fn` on every close until unsubscribed; returns the subscription id.
  int SubscribeClosed(std::function<void()> fn);
  void UnsubscribeClosed(int id);

  // One line of the list: the map and binding it edits and what it shows.
  struct Row {
    int map = 0;
    int binding = 0;
    std::string action;   // the action's display name (with its direction for axis halves)
    std::string element;  // the bound element's name
  };
  // The rows of the sections shown now, in map order.
  [[nodiscard]] std::vector<Row> Rows() const;
  // Waits for the next element of the row's controller type; Escape cancels. False for a bad
  // row or when the screen is closed.
  bool StartCapture(int row);
  [[nodiscard]] bool IsCapturing() const { return captureRow_ >= 0; }
  // Back to the action map's bindings, stored at once.
  void ResetToDefaults();
  // Writes the remaps to the plain preferences (under ControllerInput::kRemapsKey).
  void StoreRemaps() const;

  void awake() override;
  void update() override;

 private:
  // The element pressed this frame on a controller type, if any.
  [[nodiscard]] std::optional<int> pressedElement(eng::InputControllerType type) const;

  void BuildButtons();
  void ClearButtons();
  void RefreshLabels();

  std::vector<eng::Ref<eng::SceneObject>> buttons_;
  TextTable langData_;
  bool open_ = false;
  std::shared_ptr<eng::InputPlayer> player_;
  int captureRow_ = -1;
  std::int64_t captureFrame_ = -1;
  int nextSubscription_ = 0;
  std::vector<std::pair<int, std::function<void()>>> closed_;
};

// One button of the remapping screen; its "Click" goes to the screen.
class ControlsSetupButton : public eng::Component {
  ENG_COMPONENT(ControlsSetupButton, eng::Component)
 public:
  eng::Ref<ControlsSetup> screen;
  ControlsSetup::ButtonKind kind = ControlsSetup::ButtonKind::Row;
  int row = 0;
  void Click();
};
