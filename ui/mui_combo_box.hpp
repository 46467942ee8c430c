// The drop-down list: a box that shows the current selection and, when clicked, opens a list
// of rows made from a row template, with single or multiple selection and rows that are only
// labels.
//
// Screens fill a box by code (AddItem, AddNotSelectableLabel, ClearItems) and learn the chosen
// row by the message `functionToCall` with its index; a scene can give a box its first items in
// `initialItems` (and mark some of them as labels in `initialLabels`). Each row's check mark
// carries the row's collider and an integer click action (MUI_click_CallFunction_Int) that
// the template aims at the box with "OnClickItem"; building a row tells it its index through
// "MUI_SetParam".
//
// The rows are built on the first opening and again only on an opening after the items
// changed, so rows built before a ClearItems stay on screen until then; a click on such a stale
// row whose index is past the current items is refused with "Invalid index <idx>". At most one list of the scene is
// open: opening a box closes the others, and hiding a box closes its list. Misuse is logged and changes nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/reflect.hpp"

// On the row template: what a row shows and where it is clicked.
class MUI_ComboBoxItem : public eng::Component {
  ENG_COMPONENT(MUI_ComboBoxItem, eng::Component)
 public:
  eng::Ref<eng::TextMesh> text;          // the text of an item row
  eng::Ref<eng::TextMesh> textLabel;     // the text of a label row (optional)
  eng::Ref<eng::SceneObject> checkIcon;  // check mark with the row's collider and click action
};

class MUI_ComboBox : public eng::Component {
  ENG_COMPONENT(MUI_ComboBox, eng::Component)
 public:
  // ---- settings ----
  eng::Ref<eng::SceneObject> objectToCall;  // told the chosen row's index (int)
  std::string functionToCall;
  std::shared_ptr<eng::Material> materialOff;  // the box's look while its list is open
  eng::Ref<eng::TextMesh> selectedText;
  // Holds the opened list; hidden while closed. Above 0 its local height makes the list open
  // upwards, else downwards.
  eng::Ref<eng::SceneObject> itemsList;
  eng::Ref<eng::SceneObject> listBkg;  // a sliced panel sized for one row in the scene
  eng::Ref<eng::SceneObject> listItemTemplate;
  // A hidden row where the next row goes: the difference of the two rows' world heights is the
  // row step.
  eng::Ref<eng::SceneObject> listItemTemplateNext;
  // Items added by AddItem when the box is created; the indexes in initialLabels are added as
  // labels instead. Scenes cannot call code, so this is how a scene fills a box.
  std::vector<std::string> initialItems;
  std::vector<int> initialLabels;
  // Multiple selection from the start (screens switch it with SetMultiSelection).
  bool multiSelection = false;
  bool closeMultiSelectionAfterSelect = false;

  // ---- run-time ----
  std::shared_ptr<eng::Material> materialOn;  // the look while closed, taken when the box starts
  eng::Ref<eng::Renderer> r;
  bool isOpen = false;
  std::vector<std::string> items;
  std::vector<bool> notSelectableLabel;                  // one per item: the row is a label
  int selectedIndex = -1;                                // single selection only
  std::vector<bool> itemsMultiSelected;                  // one per item while multiple selection is on
  bool listChanged = true;                               // the items changed since the rows were built
  std::vector<eng::Ref<eng::SceneObject>> itemsObjects;  // the rows
  float bkgSizeOrg = 1;                                  // the background's vertical scale on creation
  std::string selectedTextFormat;                        // "{0}" receives the item text; empty: the text as is

  // ---- filling ----
  // Appends a selectable item and returns its index. In single selection the first item of an
  // empty selection becomes the selection.
  int AddItem(std::string text);
  // AddItem, then marks the row as a label that cannot be chosen.
  int AddNotSelectableLabel(std::string text);
  // Removes every item; nothing is selected afterwards, but the shown text stays.
  void ClearItems();

  // ---- selection ----
  // Single selection: selects idx and shows its text.
  void SetSelected(int idx);
  // Multiple selection: sets the flag of row idx.
  void SetSelected(int idx, bool selected);
  [[nodiscard]] bool IsSelectedItem(int idx);
  void SetMultiSelection(bool multi, bool closeAfterSelect, std::string label);
  void SetSelectedTextFormat(std::string text);
  // Selects nothing and shows `text`.
  void SetNotSelectedText(std::string text);
  // Shows `text` only.
  void SetSelectedText(std::string text);
  // The selected index; -1 (logged) in multiple selection.
  [[nodiscard]] int GetSelectedIndex();
  [[nodiscard]] int GetItemsCount() const { return static_cast<int>(items.size()); }
  [[nodiscard]] bool IsOpen() const { return isOpen; }
  // Closes an open list as a click would.
  void Close();

  // ---- messages ----
  // Opens or closes the list.
  void Click();
  // A row was clicked: chooses it (labels are ignored), then tells objectToCall.
  void OnClickItem(int idx);

  void awake() override;
  void start() override;
  void onEnable() override;
  // Hidden while open: the list closes as a click would.
  void onDisable() override;

 private:
  void buildRows();
  void updateCheckMarks();
  void showText(std::string text);
  [[nodiscard]] bool validIndex(int idx) const { return idx >= 0 && idx < static_cast<int>(items.size()); }
  bool started_ = false;
};
