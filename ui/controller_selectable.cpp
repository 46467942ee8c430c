// ControllerSelectable: a control's gamepad options and its shortcut (see
// controller_selection_window.hpp).
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "ui/controller_selection_window.hpp"
#include "ui/mui_message.hpp"

using eAction = ControllerInput::eAction;

namespace {

// Unscaled time, so the comparison of click times in StepClick() still works while game time is
// slowed or paused.
float now() { return static_cast<float>(eng::Time::unscaledTime()); }

// Accepts 0 up to kActionCount - 1. The cast to int lets a negative or too large stored value be
// caught before it is used as an action.
bool validAction(eAction a) {
  const int i = static_cast<int>(a);
  return i >= 0 && i < ControllerInput::kActionCount;
}

}  // namespace

void ControllerSelectable::awake() {
  if (!validAction(action)) {
    eng::log::warn("ControllerSelectable on \"{}\": action {} is not an action; the control has no shortcut", name(),
                   static_cast<int>(action));
    action = eAction::none;
  }
  // The custom selection mark starts hidden; ControllerSelectionWindow::SetSelection() shows it
  // while this control is selected.
  if (eng::SceneObject* custom = customSelection.get()) custom->setActive(false);
}

void ControllerSelectable::start() { UpdateParentWindow(); }

void ControllerSelectable::onEnable() {
  if (ControllerInput::IsCreated()) {
    // The icon is not built here but by the countdown in update(): 1 means the next update, 5 the
    // fifth one from now.
    delayedUpdateIcon = 1;
  } else {
    // The input service binds a few frames after it is made; the icon waits for it.
    ControllerInput::ForceCreate();
    delayedUpdateIcon = 5;
  }
}

void ControllerSelectable::UpdateParentWindow() {
  parentWindow = object().getComponentInParent<ControllerSelectionWindow>(true);
  if (!parentWindow) eng::log::warn("no parent window");
}

void ControllerSelectable::update() {
  // While the countdown runs, a change of input mode is not looked at. Nothing is lost, because
  // UpdateActionIcon() reads the mode itself when the count reaches 0.
  if (delayedUpdateIcon > 0) {
    if (--delayedUpdateIcon == 0) UpdateActionIcon();
  } else if (parentWindow && ControllerInput::HaveUIInputFromJoystick() != haveJoystickUI) {
    UpdateActionIcon();
  }
  // The focus test keeps a shortcut shared by controls of several open windows from firing in more
  // than the front one.
  if (ControllerSelectionWindow* w = parentWindow.get(); w && w->IsFocusWindow()) StepClick();
}

void ControllerSelectable::StepClick() {
  if (action == eAction::none || IsDisabledIfColliderVisible()) return;
  const float t = now();
  // lastActionClickTime is shared with ControllerSelectionWindow::StepClick(). Within one frame
  // the time does not advance, so once one control has clicked, the others and the window's own
  // click are refused.
  if (!(t > lastActionClickTime) || !ControllerInput::GetUIActionDown(action, true)) return;
  lastActionClickTime = t;
  eng::sendMessage(object(), mui_msg::Click, eng::Receiver::Required);
}

// One listed object that is active and has an enabled collider is enough. Dead references are
// skipped, and an empty list blocks nothing.
bool ControllerSelectable::IsDisabledIfColliderVisible() const {
  for (const auto& ref : disableSelectionIfColliderVisible) {
    const eng::SceneObject* o = ref.get();
    if (!o || !o->activeInHierarchy()) continue;
    if (const auto* c = o->getComponent<eng::Collider>(); c && c->enabled()) return true;
  }
  return false;
}

void ControllerSelectable::UpdateActionIcon() {
  if (!parentWindow) return;
  // Recorded even when no icon results, so update() comes back here on the next switch of mode and
  // not in each frame.
  haveJoystickUI = ControllerInput::HaveUIInputFromJoystick();
  if (showActionIcon && action != eAction::none && haveJoystickUI) {
    eng::SceneObject* current = iconSubobject.get();
    // An icon already on its way out is not handed over for reuse, or the control would lose its
    // glyph when the destruction completes.
    if (current && current->isBeingDestroyed()) current = nullptr;
    if (eng::SceneObject* icon = CreateActionIcon(object(), action, iconLocation, current, true, 0)) {
      iconSubobject = icon;
      // A copy, so a subscriber may unsubscribe while it is told.
      const auto subscribers = iconCreated_;
      // A subscriber removed by an earlier callback is still called in this round. The round also
      // runs when an existing icon was refreshed, so a callback must bear being told more than
      // once.
      for (const auto& [id, fn] : subscribers)
        if (fn) fn(*icon);
      return;
    }
  }
  // No mode, no shortcut, or an action without a glyph: no icon.
  DestroyActionIcon();
}

void ControllerSelectable::DestroyActionIcon() {
  if (eng::SceneObject* icon = iconSubobject.get()) eng::destroy(icon);
  iconSubobject = nullptr;
}

// Returns the id that UnsubscribeActionIconCreated() needs. An icon that exists already is not
// reported; the callback waits for the next UpdateActionIcon() that yields one.
int ControllerSelectable::SubscribeActionIconCreated(IconCreated callback) {
  const int id = ++nextSubscription_;
  iconCreated_.emplace_back(id, std::move(callback));
  return id;
}

// An unknown or already removed id changes nothing.
void ControllerSelectable::UnsubscribeActionIconCreated(int id) {
  std::erase_if(iconCreated_, [&](const auto& s) { return s.first == id; });
}

ENG_REFLECT(ControllerSelectable) {
  t.field("disableSelection", &ControllerSelectable::disableSelection);
  t.field("action", &ControllerSelectable::action);
  t.field("showActionIcon", &ControllerSelectable::showActionIcon);
  t.field("iconLocation", &ControllerSelectable::iconLocation);
  t.field("customSelection", &ControllerSelectable::customSelection);
  t.field("excludeSubobjectsFromBounds", &ControllerSelectable::excludeSubobjectsFromBounds);
  t.field("includeObjectsInVisibilityBounds", &ControllerSelectable::includeObjectsInVisibilityBounds);
  t.field("disableSelectionIfColliderVisible", &ControllerSelectable::disableSelectionIfColliderVisible);
  t.field("enabledIfRendererDisabled", &ControllerSelectable::enabledIfRendererDisabled);
}
