/*
 * Runs a drop-down by keeping parallel per-item vectors and building the visible rows from them
 * only when the list opens. Changes to the items set listChanged, and the next opening in Click
 * turns them into rows through buildRows. Selection changes take effect at once: they update the
 * shown text and then updateCheckMarks, which works on whatever rows exist. A row click comes back
 * as OnClickItem with the index given to the row when it was built, and leads to a selection
 * change, perhaps a close, and then the message to objectToCall. Opening, closing and hiding all
 * go through Click, so the look, the list and the surrounding layout change together.
 */
#include "ui/mui_combo_box.hpp"

#include <algorithm>
#include <cmath>

#include "core/mui_data.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/world.hpp"
#include "ui/mui_message.hpp"
#include "ui/mui_util.hpp"
#include "ui/mui_widgets.hpp"

namespace {

// Sets a bool field of a component known only by its registered type name (the gamepad
// navigation's per-control options), leaving objects without one alone.
void setFlagOf(eng::SceneObject& o, std::string_view typeName, std::string_view field, bool value) {
  // Works by registered names, so this file needs no header of the target component. A missing
  // component or field ends the call silently.
  eng::Component* c = mui::componentByName(o, typeName);
  if (!c) return;
  const eng::FieldInfo* f = c->type().field(field);
  if (!f) return;
  eng::LoadContext ctx;
  ctx.where = o.name();
  (void)f->read(*c, eng::Json(value), ctx);
}

void setActiveIfSet(eng::TextMesh* tm, bool active) {
  if (tm) tm->object().setActive(active);
}

// The object is activated before its text is set, and TextChanged goes out last, so receivers find
// the new text in place. A null text is accepted because a row template may leave one out.
void showRowText(eng::TextMesh* tm, const std::string& text) {
  if (!tm) return;
  tm->object().setActive(true);
  tm->setText(text);
  eng::sendMessage(tm->object(), mui_msg::TextChanged);
}

}  // namespace

// The template's references, set by the scene. buildRows checks each for null, so a row may lack
// any of them.
ENG_REFLECT(MUI_ComboBoxItem) {
  t.field("text", &MUI_ComboBoxItem::text);
  t.field("textLabel", &MUI_ComboBoxItem::textLabel);
  t.field("checkIcon", &MUI_ComboBoxItem::checkIcon);
}

// ---- life cycle --------------------------------------------------------------------------------

void MUI_ComboBox::awake() {
  r = getComponent<eng::Renderer>();
  if (eng::SceneObject* o = listItemTemplate.get())
    o->setActive(false);
  else
    eng::log::error("MUI_ComboBox on \"{}\": no listItemTemplate, the list stays empty", name());
  if (eng::SceneObject* o = listItemTemplateNext.get()) o->setActive(false);
  if (eng::SceneObject* o = itemsList.get()) o->setActive(false);
  // Taken before any build, because buildRows overwrites this scale and computes every later size
  // from the original.
  if (eng::SceneObject* o = listBkg.get()) bkgSizeOrg = o->transform().localScale().y;
  // Items go through the same calls that screens use, so the per-item vectors grow together and
  // the first selection is made as usual. With initialItems A, B, C and initialLabels {1}, B
  // becomes a label and A the selection.
  for (std::size_t i = 0; i < initialItems.size(); ++i) {
    const bool label =
        std::find(initialLabels.begin(), initialLabels.end(), static_cast<int>(i)) != initialLabels.end();
    if (label)
      AddNotSelectableLabel(initialItems[i]);
    else
      AddItem(initialItems[i]);
  }
  // The loop above never meets an index outside the items, so such entries are reported here. With
  // 3 items, 3 and -1 are both out of range.
  for (int idx : initialLabels)
    if (idx < 0 || idx >= static_cast<int>(initialItems.size()))
      eng::log::warn("MUI_ComboBox on \"{}\": initialLabels names {}, outside the {} initial items", name(), idx,
                     initialItems.size());
}

// The closed look must be known before onEnable can apply it, so start takes it, sets started_ and
// then calls onEnable itself.
void MUI_ComboBox::start() {
  if (eng::Renderer* rr = r.get(); rr && rr->sharedMaterial()) materialOn = rr->sharedMaterial();
  started_ = true;
  onEnable();
}

// Does nothing until start has run. Later it puts back the look that matches isOpen each time the
// box is shown again.
void MUI_ComboBox::onEnable() {
  if (!started_) return;
  eng::Renderer* rr = r.get();
  if (const auto& look = isOpen ? materialOff : materialOn; rr && look) rr->setSharedMaterial(look);
}

void MUI_ComboBox::onDisable() {
  if (isOpen) Click();
}

// ---- opening and closing -----------------------------------------------------------------------

void MUI_ComboBox::Click() {
  // Flipped first, because everything below reads the new state, including the calls that close
  // other boxes.
  isOpen = !isOpen;
  if (eng::Renderer* rr = r.get()) {
    if (const auto& look = isOpen ? materialOff : materialOn) rr->setSharedMaterial(look);
  }
  if (eng::SceneObject* list = itemsList.get()) list->setActive(isOpen);
  // Item changes made while the list is open keep the flag set, so the old rows stay until the
  // next opening.
  if (isOpen && listChanged) {
    buildRows();
    listChanged = false;
  }
  // Runs on opening and on closing, since the list takes up different space in each state.
  if (eng::SceneObject* tpl = listItemTemplate.get())
    if (eng::Component* panel = mui::componentInAncestors(*tpl, "MUI_Scroll", false))
      mui::callOperation(*panel, "AutoCalculateSize");
  if (isOpen) {
    // A box closed from here has isOpen false by the time it reaches this test, so it skips the
    // loop and the recursion ends one level deep.
    for (MUI_ComboBox* other : eng::World::current().findComponents<MUI_ComboBox>(false))
      if (other != this && other->isOpen) other->Click();
  }
  mui::contentsChangedAbove(object());
}

void MUI_ComboBox::Close() {
  if (isOpen) Click();
}

void MUI_ComboBox::buildRows() {
  // Old rows go before the template is checked, so a box without a template ends up with no rows.
  // References whose object is already gone are skipped.
  for (const auto& row : itemsObjects)
    if (eng::SceneObject* o = row.get()) eng::destroy(o);
  itemsObjects.clear();

  eng::SceneObject* tpl = listItemTemplate.get();
  if (!tpl) return;
  const float a = itemsList ? itemsList->transform().localPosition().y : 0.0f;
  // Active while it is copied so that the rows come out visible; it is hidden again after the
  // loop.
  tpl->setActive(true);
  const eng::Vec3 at = tpl->transform().position();
  const eng::Quat rotation = tpl->transform().rotation();
  float y = at.y;
  // Usually negative, as the next row lies lower. Without a second template row the step is 0: all
  // rows share one place and the background keeps its original size.
  const float step = listItemTemplateNext ? listItemTemplateNext->transform().position().y - y : 0.0f;
  const int n = static_cast<int>(items.size());
  // Number of steps between the first and last row; the clamp keeps it at 0 for an empty list.
  // Opening upwards with step -0.5 and 3 rows, the first row starts 1.0 above the template and the
  // third lands on it.
  const float more = static_cast<float>(std::max(n - 1, 0));
  // Upwards the rows grow away from the box: the last row takes the template's place.
  if (a > 0) y -= step * more;

  eng::World& world = eng::World::current();
  for (int i = 0; i < n; ++i) {
    eng::SceneObject* row = world.instantiate(*tpl, tpl->transform().parent(), true);
    row->transform().setPositionAndRotation({at.x, y + static_cast<float>(i) * step, at.z}, rotation);
    itemsObjects.emplace_back(row);
    auto* item = row->getComponent<MUI_ComboBoxItem>();
    if (!item) {
      eng::log::warnOnce("MUI_ComboBox:noItem:" + name(),
                         "MUI_ComboBox on \"{}\": the row template has no MUI_ComboBoxItem", name());
      // The row keeps its place in itemsObjects, so positions there still match item indexes.
      continue;
    }
    // Both texts are switched for every row, so the result doesn't depend on which of them the
    // template shows.
    const bool label = notSelectableLabel[static_cast<std::size_t>(i)];
    if (label) {
      setActiveIfSet(item->text.get(), false);
      showRowText(item->textLabel.get(), items[static_cast<std::size_t>(i)]);
    } else {
      showRowText(item->text.get(), items[static_cast<std::size_t>(i)]);
      setActiveIfSet(item->textLabel.get(), false);
    }
    if (eng::SceneObject* check = item->checkIcon.get()) {
      // The index is fixed at build time; OnClickItem receives this number and has to check it
      // against the current items.
      eng::sendMessage(*check, mui_msg::MUI_SetParam, i, eng::Receiver::Required);
      // A label can never be chosen with the gamepad; an item can, also while its check mark
      // is hidden.
      if (label)
        setFlagOf(*check, "ControllerSelectable", "disableSelection", true);
      else
        setFlagOf(*check, "ControllerSelectable", "enabledIfRendererDisabled", true);
    }
  }
  tpl->setActive(false);

  if (eng::SceneObject* bkg = listBkg.get()) {
    // The step is in world units; the background's scale is in the units under the box.
    const float perUnit = MUI_data::scale * transform().localScale().y;
    // With step -0.5, perUnit 0.1 and 3 rows, each extra row adds 5, so the background grows by
    // 10. A zero perUnit gives no growth, and the next line drops an infinite or NaN result before
    // it reaches the transform.
    float grow = perUnit != 0 ? std::fabs(step / perUnit) * more : 0.0f;
    if (!std::isfinite(grow)) grow = 0;
    const float size = bkgSizeOrg + grow;
    eng::Transform& bt = bkg->transform();
    eng::Vec3 scale = bt.localScale();
    eng::Vec3 pos = bt.localPosition();
    // The edge next to the box stays where it is.
    pos.y += (a > 0 ? 0.5f : -0.5f) * (size - scale.y);
    // Written after pos.y, which needs the old scale. Growing from 6 to 16 downwards moves the
    // centre by -5. Rebuilding with the same number of rows gives a difference of 0, so the panel
    // doesn't drift.
    scale.y = size;
    bt.setLocalPosition(pos);
    bt.setLocalScale(scale);
    eng::sendMessage(*bkg, mui_msg::Calculate, eng::Receiver::Required);
  }
  // Fresh rows carry the template's check mark state, so the real selection is applied last.
  updateCheckMarks();
}

// Rows can be older than the items, so vanished rows and missing icons are skipped, and in
// multiple selection a row past the end of the flags keeps its mark as it is.
void MUI_ComboBox::updateCheckMarks() {
  for (std::size_t i = 0; i < itemsObjects.size(); ++i) {
    eng::SceneObject* row = itemsObjects[i].get();
    auto* item = row ? row->getComponent<MUI_ComboBoxItem>() : nullptr;
    eng::SceneObject* check = item ? item->checkIcon.get() : nullptr;
    eng::Renderer* cr = check ? check->getComponent<eng::Renderer>() : nullptr;
    if (!cr) continue;
    if (!multiSelection)
      cr->setEnabled(static_cast<int>(i) == selectedIndex);
    else if (i < itemsMultiSelected.size())
      cr->setEnabled(itemsMultiSelected[i]);
  }
}

// ---- items -------------------------------------------------------------------------------------

int MUI_ComboBox::AddItem(std::string text) {
  // Both vectors grow before SetSelected runs, because it checks idx against items.
  items.push_back(std::move(text));
  notSelectableLabel.push_back(false);
  const int idx = static_cast<int>(items.size()) - 1;
  if (multiSelection)
    itemsMultiSelected.push_back(false);
  else if (selectedIndex == -1)
    SetSelected(idx);
  listChanged = true;
  return idx;
}

int MUI_ComboBox::AddNotSelectableLabel(std::string text) {
  const int idx = AddItem(std::move(text));
  notSelectableLabel[static_cast<std::size_t>(idx)] = true;
  return idx;
}

void MUI_ComboBox::ClearItems() {
  items.clear();
  notSelectableLabel.clear();
  itemsMultiSelected.clear();
  selectedIndex = -1;
  listChanged = true;
}

// ---- selection ---------------------------------------------------------------------------------

void MUI_ComboBox::showText(std::string text) {
  eng::TextMesh* tm = selectedText.get();
  if (!tm) return;
  tm->setText(std::move(text));
  eng::sendMessage(tm->object(), mui_msg::TextChanged);
}

// Sends nothing to objectToCall; only OnClickItem does. It also doesn't look at
// notSelectableLabel, as labels are filtered out in OnClickItem.
void MUI_ComboBox::SetSelected(int idx) {
  if (!validIndex(idx)) {
    eng::log::error("Invalid index {}", idx);
    return;
  }
  if (multiSelection) {
    eng::log::error("not supported for multiSelection");
    return;
  }
  selectedIndex = idx;
  const std::string& item = items[static_cast<std::size_t>(idx)];
  if (selectedTextFormat.empty()) {
    showText(item);
  } else {
    // With the format "Size: {0}" and the item "Large", the box shows "Size: Large". The argument
    // is a named local because the span only points to it.
    const TrlArg arg(item);
    showText(Trl::FormatPattern(selectedTextFormat, std::span<const TrlArg>(&arg, 1)));
  }
  updateCheckMarks();
}

void MUI_ComboBox::SetSelected(int idx, bool selected) {
  if (!validIndex(idx)) {
    eng::log::error("Invalid index {}", idx);
    return;
  }
  if (!multiSelection) {
    eng::log::error("not supported for single selection");
    return;
  }
  if (idx >= static_cast<int>(itemsMultiSelected.size())) {
    eng::log::error("Invalid index {} for itemsMultiSelected", idx);
    return;
  }
  itemsMultiSelected[static_cast<std::size_t>(idx)] = selected;
  updateCheckMarks();
}

bool MUI_ComboBox::IsSelectedItem(int idx) {
  if (!validIndex(idx)) {
    eng::log::error("Invalid index {}", idx);
    return false;
  }
  if (!multiSelection) return idx == selectedIndex;
  if (idx >= static_cast<int>(itemsMultiSelected.size())) {
    eng::log::error("Invalid index {} for itemsMultiSelected", idx);
    return false;
  }
  return itemsMultiSelected[static_cast<std::size_t>(idx)];
}

void MUI_ComboBox::SetMultiSelection(bool multi, bool closeAfterSelect, std::string label) {
  multiSelection = multi;
  closeMultiSelectionAfterSelect = closeAfterSelect;
  // Every call drops the earlier flags: 3 items give three false flags when switching on and an
  // empty vector when switching off. selectedIndex is left alone.
  itemsMultiSelected.assign(multi ? items.size() : 0, false);
  if (multi && !label.empty()) showText(std::move(label));
  updateCheckMarks();
}

void MUI_ComboBox::SetSelectedTextFormat(std::string text) {
  selectedTextFormat = std::move(text);
  // Selecting the same index again redraws the text in the new format. Without a single selection
  // the format is only stored for later.
  if (!multiSelection && validIndex(selectedIndex)) SetSelected(selectedIndex);
}

void MUI_ComboBox::SetNotSelectedText(std::string text) {
  // With -1 here, the next AddItem in single selection selects its item and replaces this text.
  selectedIndex = -1;
  showText(std::move(text));
  updateCheckMarks();
}

void MUI_ComboBox::SetSelectedText(std::string text) { showText(std::move(text)); }

int MUI_ComboBox::GetSelectedIndex() {
  if (multiSelection) {
    eng::log::error("not supported for multiSelection");
    return -1;
  }
  return selectedIndex;
}

void MUI_ComboBox::OnClickItem(int idx) {
  // A row built before the items were cleared can name an index that no longer exists.
  if (!validIndex(idx)) {
    eng::log::error("Invalid index {}", idx);
    return;
  }
  // A click on a label ends here: the list stays open and no message is sent.
  if (notSelectableLabel[static_cast<std::size_t>(idx)]) return;
  if (!multiSelection) {
    SetSelected(idx);
    Close();
  } else {
    SetSelected(idx, !IsSelectedItem(idx));
    if (closeMultiSelectionAfterSelect) Close();
  }
  // Sent last, so the receiver already finds the new selection and, where it applies, the closed
  // list. Choosing the current item again is reported too. In multiple selection only the index is
  // passed, and IsSelectedItem tells whether it is now on or off.
  if (eng::SceneObject* o = objectToCall.get(); o && !functionToCall.empty())
    eng::sendMessage(*o, functionToCall, idx, eng::Receiver::Required);
}

// Run-time state such as items and selectedIndex is not registered. The message names are matched
// as strings, so renaming "OnClickItem" would cut off the rows' click actions.
ENG_REFLECT(MUI_ComboBox) {
  t.field("objectToCall", &MUI_ComboBox::objectToCall);
  t.field("functionToCall", &MUI_ComboBox::functionToCall);
  t.field("materialOff", &MUI_ComboBox::materialOff);
  t.field("selectedText", &MUI_ComboBox::selectedText);
  t.field("itemsList", &MUI_ComboBox::itemsList);
  t.field("listBkg", &MUI_ComboBox::listBkg);
  t.field("listItemTemplate", &MUI_ComboBox::listItemTemplate);
  t.field("listItemTemplateNext", &MUI_ComboBox::listItemTemplateNext);
  t.field("initialItems", &MUI_ComboBox::initialItems);
  t.field("initialLabels", &MUI_ComboBox::initialLabels);
  t.field("multiSelection", &MUI_ComboBox::multiSelection);
  t.field("closeMultiSelectionAfterSelect", &MUI_ComboBox::closeMultiSelectionAfterSelect);
  t.field("selectedTextFormat", &MUI_ComboBox::selectedTextFormat);
  t.message("Click", &MUI_ComboBox::Click);
  t.message("OnClickItem", &MUI_ComboBox::OnClickItem);
  t.message("Close", &MUI_ComboBox::Close);
  t.message("ClearItems", &MUI_ComboBox::ClearItems);
  t.message("SetSelectedText", &MUI_ComboBox::SetSelectedText);
  t.message("SetNotSelectedText", &MUI_ComboBox::SetNotSelectedText);
}
