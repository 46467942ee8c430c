/*
 * Turns the game state into what is seen of an interface object, by destroying or deactivating it
 * or by switching its renderers and colliders. The one-off conditions decide in awake or start,
 * the language and nation conditions at each enabling, and the token icons in a task that enabling
 * starts. For the pulsing markers, PulsingMarker::update calls the virtual test on a timer, test
 * calls Show or Hide, and these call the virtual setItems only when the state changes.
 * AnimateActionIconWhenTutorials instead blinks an icon that it receives through a callback from
 * the control.
 */
#include "screens/visibility_conditions.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/premium.hpp"
#include "core/trl.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "flight/visible_in_dive_mode.hpp"
#include "screens/message_box.hpp"
#include "screens/player_planes.hpp"
#include "ui/controller_selection_window.hpp"

// Only the set-up fields are registered; the run-time state currEnabled, switchedOff and
// delayedUpdate is left out.
ENG_REFLECT(ShowLanguageCondition) {
  t.field("showForLanguage", &ShowLanguageCondition::showForLanguage);
  t.field("reverseShowCondition", &ShowLanguageCondition::reverseShowCondition);
  t.field("destroyIfNotShow", &ShowLanguageCondition::destroyIfNotShow);
}
ENG_REFLECT(ShowWhenAdvancedMode) { t.field("destroyIfNotShow", &ShowWhenAdvancedMode::destroyIfNotShow); }
ENG_REFLECT(ShowWhenBasicMode) { t.field("destroyIfNotShow", &ShowWhenBasicMode::destroyIfNotShow); }
ENG_REFLECT(ShowWhenNation) { t.field("nations", &ShowWhenNation::nations); }
ENG_REFLECT(DeleteIfNotNation) {
  t.field("onCreated", &DeleteIfNotNation::onCreated);
  t.field("onStart", &DeleteIfNotNation::onStart);
  t.field("nation", &DeleteIfNotNation::nation);
}
ENG_REFLECT(DeleteIfNotNations) { t.field("nations", &DeleteIfNotNations::nations); }
ENG_REFLECT(HideWhentutorialBelow) { t.field("step", &HideWhentutorialBelow::step); }
ENG_REFLECT(DeleteWhenCheck) {
  t.field("check", &DeleteWhenCheck::check);
  t.field("notChecked", &DeleteWhenCheck::notChecked);
}
ENG_REFLECT(ShowIfPremiunMission) {}
ENG_REFLECT(ShowIfNoBaseTokens) {}
ENG_REFLECT(ShowIfNoMissionTokens) {}
ENG_REFLECT(PulsingMarker) {
  t.field("pulse", &PulsingMarker::pulse);
  t.message("Show", &PulsingMarker::Show);
  t.message("Hide", &PulsingMarker::Hide);
}
ENG_REFLECT(ShowWhenCurrentPlaneDamaged) {}
// The message is bound to UpdateVisibleItemOf because the name UpdateVisibleItem is overloaded and
// its address alone would be ambiguous.
ENG_REFLECT(TutorialMarker) { t.message("UpdateVisibleItem", &TutorialMarker::UpdateVisibleItemOf); }
ENG_REFLECT(ShowWhenTutorial) { t.field("step", &ShowWhenTutorial::step); }
ENG_REFLECT(ShowWhenTutorials) {
  t.field("deleteStep", &ShowWhenTutorials::deleteStep);
  t.field("steps", &ShowWhenTutorials::steps);
  t.field("useUnscaledTime", &ShowWhenTutorials::useUnscaledTime);
  t.field("hideIfObjectActive", &ShowWhenTutorials::hideIfObjectActive);
}
ENG_REFLECT(AnimateActionIconWhenTutorials) {
  t.field("steps", &AnimateActionIconWhenTutorials::steps);
  t.field("stopIfObjectActive", &AnimateActionIconWhenTutorials::stopIfObjectActive);
  t.field("controllerSelectable", &AnimateActionIconWhenTutorials::controllerSelectable);
  t.field("blinkColor", &AnimateActionIconWhenTutorials::blinkColor);
  t.field("blinkScale", &AnimateActionIconWhenTutorials::blinkScale);
  t.field("animationSpeed", &AnimateActionIconWhenTutorials::animationSpeed);
}

namespace {

// Box and mesh colliders only: sphere colliders of the interface are not the conditions' business.
bool isBoxOrMesh(const eng::Collider* c) {
  return dynamic_cast<const eng::BoxCollider*>(c) != nullptr || dynamic_cast<const eng::MeshCollider*>(c) != nullptr;
}

// Folds only the ASCII letters A to Z, so "EN" equals "en" while other bytes must match exactly.
// Strings of different length are never equal.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

bool containsStep(const std::vector<int>& steps) { return std::ranges::find(steps, Tutorial::step) != steps.end(); }

bool containsNation(const std::vector<eNation>& nations) {
  return std::ranges::find(nations, Player::nation) != nations.end();
}

// Any of the listed objects exists and is itself active (its parents do not matter).
bool anyOwnActive(const std::vector<eng::Ref<eng::SceneObject>>& objects) {
  // An unset or destroyed reference counts as not active, and an empty list gives false, so it
  // holds nothing back.
  return std::ranges::any_of(objects, [](const eng::Ref<eng::SceneObject>& o) { return o && o->ownActive(); });
}

// No token of the kinds first..last is held.
bool noTokensIn(int first, int last) {
  for (int k = first; k <= last; ++k)
    if (Premium::GetTokenCount(static_cast<eToken>(k)) > 0) return false;
  return true;
}

// One frame after an enabling: the own renderer is on only when no token of the range is held.
eng::Task checkTokens(eng::Ref<eng::Renderer> renderer, int first, int last) {
  // The renderer is looked up only after the wait, since it may have been destroyed during that
  // frame.
  co_await eng::NextFrame{};
  eng::Renderer* r = renderer.get();
  if (!r) co_return;
  r->setEnabled(false);
  if (noTokensIn(first, last)) r->setEnabled(true);
}

// Accepts null, so callers can pass the result of getComponent straight in.
void switchItem(eng::Component* c, bool on) {
  if (c) c->setEnabled(on);
}

}  // namespace

// ---- ShowLanguageCondition ----

bool ShowLanguageCondition::Answer() const {
  const std::string language = Trl::GetLanguage();
  const bool listed =
      std::ranges::any_of(showForLanguage, [&](const std::string& l) { return equalsIgnoringCase(l, language); });
  // The inequality works as an exclusive or: with "de" listed and loaded, true != false shows the
  // object, and reversed, true != true hides it. An empty list hides the object unless reversed.
  return listed != reverseShowCondition;
}

void ShowLanguageCondition::awake() {
  if (destroyIfNotShow && !Answer()) eng::destroy(&object());
}

void ShowLanguageCondition::onEnable() {
  test(true);
  // The next lateUpdate brings this to 0 and tests once; later ones return at the first check
  // until the object is enabled again.
  delayedUpdate = 1;
}

void ShowLanguageCondition::lateUpdate() {
  if (delayedUpdate <= 0) return;
  if (--delayedUpdate == 0) test(false);
}

void ShowLanguageCondition::test(bool fromEnable) {
  const bool answer = Answer();
  if (!answer && destroyIfNotShow) {
    eng::destroy(&object());
    return;
  }
  // Enabling first gives back what was switched off before and skips the comparison with
  // currEnabled, so the descendants are gathered afresh. The late test does nothing when the
  // answer has not changed.
  if (fromEnable)
    switchedOff.restore(false);
  else if (answer == currEnabled)
    return;
  currEnabled = answer;
  if (answer) {
    switchedOff.restore(false);
    return;
  }
  // The list is emptied before it is filled, so a later restore covers just the items gathered in
  // this pass.
  switchedOff.clear();
  for (eng::Collider* c : object().getComponentsInChildren<eng::Collider>(true))
    if (isBoxOrMesh(c)) switchedOff.switchOff(c);
  for (eng::Renderer* r : object().getComponentsInChildren<eng::Renderer>(true)) switchedOff.switchOff(r);
}

// ---- removed once ----

void ShowWhenAdvancedMode::awake() {
  if (Player::advancedMode) return;
  if (destroyIfNotShow)
    eng::destroy(&object());
  else
    object().setActive(false);
}

void ShowWhenBasicMode::awake() {
  if (Player::basicMode) return;
  if (destroyIfNotShow)
    eng::destroy(&object());
  else
    object().setActive(false);
}

void ShowWhenNation::onEnable() {
  // An empty list matches no nation, so the renderer and collider go off.
  const bool shown = containsNation(nations);
  switchItem(getComponent<eng::Renderer>(), shown);
  switchItem(getComponent<eng::Collider>(), shown);
}

void DeleteIfNotNation::awake() {
  // With both onCreated and onStart off, decide is never called and both the object and this
  // component stay.
  if (onCreated) decide();
}

void DeleteIfNotNation::start() {
  if (onStart) decide();
}

void DeleteIfNotNation::decide() {
  if (Player::nation != nation) eng::destroy(&object());
  eng::destroy(this);
}

void DeleteIfNotNations::start() {
  if (containsNation(nations))
    eng::destroy(this);
  else
    eng::destroy(&object());
}

void HideWhentutorialBelow::awake() {
  if (Tutorial::step < step) eng::destroy(&object());
}

void DeleteWhenCheck::start() {
  // With notChecked off, a flag that is on differs from it and the object goes; with notChecked
  // on, the same flag matches and the object stays.
  if (MUI_data::Get(check) != notChecked) eng::destroy(&object());
}

// ---- token icons ----

void ShowIfNoBaseTokens::onEnable() {
  // Stopping the earlier task first keeps two checks from running when the object is enabled again
  // before the frame has passed.
  stopTask("Check");
  startTask(checkTokens(eng::Ref<eng::Renderer>(getComponent<eng::Renderer>()), kFirst, kLast), "Check");
}

void ShowIfNoMissionTokens::onEnable() {
  stopTask("Check");
  startTask(checkTokens(eng::Ref<eng::Renderer>(getComponent<eng::Renderer>()), kFirst, kLast), "Check");
}

// ---- pulsing markers ----

float PulsingMarker::clock() const { return static_cast<float>(eng::Time::time()); }

void PulsingMarker::start() {
  // Hide is not used here: it would write the default scale of 1, 1, 1 to the transform before the
  // object's own scale has been read below.
  hidden = true;
  setItems(false);
  // A test time one second in the past makes the first update test at once.
  time = clock() - 1.0f;
  scale = transform().localScale();
}

void PulsingMarker::update() {
  const float t = clock();
  // The factor runs between 0.8 and 1.2, one cycle in about 2.1 seconds. It multiplies the stored
  // scale, not the current one, so the size does not drift.
  if (pulse && !hidden) transform().setLocalScale(scale * (1.0f + 0.2f * std::sin(3.0f * t)));
  if (t < time) return;
  // The next test is counted from now, so a long frame leads to one test and not to a series of
  // overdue ones.
  time = t + interval();
  test();
}

void PulsingMarker::Show() {
  if (!hidden) return;
  // The flag changes before the items do, because UpdateVisibleItem reads it: a rule that asks
  // back during setItems must already find the marker shown.
  hidden = false;
  setItems(true);
}

void PulsingMarker::Hide() {
  if (hidden) return;
  hidden = true;
  // A hidden marker rests at its own size, so it shows again from there.
  transform().setLocalScale(scale);
  setItems(false);
}

void ShowWhenCurrentPlaneDamaged::test() {
  const PlayerPlane* plane = PlayerPlanes::playerPlane.get();
  // With no plane selected the marker hides.
  if (!MessageBox::IsOpen() && plane && plane->state == ePlaneState::damaged)
    Show();
  else
    Hide();
}

// No dive-mode rule is asked here, unlike in TutorialMarker::setItems.
void ShowWhenCurrentPlaneDamaged::setItems(bool on) {
  switchItem(getComponent<eng::Renderer>(), on);
  for (const eng::Transform* child : transform().children())
    switchItem(child->object().getComponent<eng::Renderer>(), on);
  for (eng::Collider* c : object().getComponentsInChildren<eng::Collider>(true))
    if (isBoxOrMesh(c)) c->setEnabled(on);
}

void TutorialMarker::setItems(bool on) {
  VisibleInDiveMode* dive = getComponent<VisibleInDiveMode>();
  // The object's own rule comes first and the direct parent's second; with neither, the items
  // simply follow the marker.
  if (!dive) {
    if (const eng::Transform* parent = transform().parent()) dive = parent->object().getComponent<VisibleInDiveMode>();
  }
  for (eng::Renderer* r : object().getComponentsInChildren<eng::Renderer>(true)) {
    r->setEnabled(on);
    // The rule is asked after the item is switched on, since the reverse order would override its
    // refusal. Switching off needs no question.
    if (on && dive) dive->UpdateVisibleItem(r);
  }
  for (eng::Collider* c : object().getComponentsInChildren<eng::Collider>(true)) {
    if (!isBoxOrMesh(c)) continue;
    c->setEnabled(on);
    if (on && dive) dive->UpdateVisibleItem(c);
  }
}

// Can only switch off: while the marker is shown, the item keeps the state the caller gave it.
void TutorialMarker::UpdateVisibleItem(eng::Renderer* r) const {
  if (hidden && r) r->setEnabled(false);
}

void TutorialMarker::UpdateVisibleItem(eng::Collider* c) const {
  if (hidden && c) c->setEnabled(false);
}

// Null, or a component that is neither a renderer nor a collider, fails both casts and is ignored.
void TutorialMarker::UpdateVisibleItemOf(eng::Component* item) {
  if (auto* r = dynamic_cast<eng::Renderer*>(item))
    UpdateVisibleItem(r);
  else if (auto* c = dynamic_cast<eng::Collider*>(item))
    UpdateVisibleItem(c);
}

void ShowWhenTutorial::test() {
  // This comes before the step check, so an open message box also puts off the destruction until
  // it closes.
  if (MessageBox::IsOpen()) {
    Hide();
    return;
  }
  // With step 10 the marker shows at 10, stays hidden from 11 to 15, and its object is destroyed
  // at 16. Below 10 it waits hidden.
  if (Tutorial::step > step + 5) {
    eng::destroy(&object());
    return;
  }
  if (Tutorial::step == step)
    Show();
  else
    Hide();
}

// The retest timer and the pulse both read this clock, so with useUnscaledTime neither follows a
// change of the time scale.
float ShowWhenTutorials::clock() const {
  return static_cast<float>(useUnscaledTime ? eng::Time::unscaledTime() : eng::Time::time());
}

void ShowWhenTutorials::test() {
  // The comparison is strict, so the marker can still show at deleteStep itself.
  if (Tutorial::step > deleteStep) {
    eng::destroy(&object());
    return;
  }
  if (!anyOwnActive(hideIfObjectActive) && containsStep(steps))
    Show();
  else
    Hide();
}

// ---- gamepad icon blinking ----

void AnimateActionIconWhenTutorials::awake() {
  ControllerSelectable* selectable = controllerSelectable.get();
  if (!selectable) return;
  // The callback keeps a reference and looks it up at each call, so one arriving after this
  // component is gone does nothing.
  eng::Ref<AnimateActionIconWhenTutorials> self(this);
  subscription_ = selectable->SubscribeActionIconCreated([self](eng::SceneObject& iconObject) {
    if (AnimateActionIconWhenTutorials* me = self.get()) me->OnIconCreated(iconObject);
  });
}

void AnimateActionIconWhenTutorials::onDestroy() {
  // A subscription of -1 means none was made, and the control may be destroyed before this
  // component; in both cases there is nothing to cancel.
  if (ControllerSelectable* selectable = controllerSelectable.get(); selectable && subscription_ >= 0)
    selectable->UnsubscribeActionIconCreated(subscription_);
  subscription_ = -1;
}

void AnimateActionIconWhenTutorials::OnIconCreated(eng::SceneObject& iconObject) {
  eng::TextMesh* text = iconObject.getComponentInChildren<eng::TextMesh>(true);
  // An icon without text clears the reference, so update stops touching the previous one.
  // Otherwise the new text's colour and scale become the originals to blink from and return to.
  icon = text;
  if (!text) return;
  originalColor = text->color();
  originalScale = text->transform().localScale();
}

void AnimateActionIconWhenTutorials::restoreIcon() {
  eng::TextMesh* text = icon.get();
  if (!text) return;
  text->setColor(originalColor);
  text->transform().setLocalScale(originalScale);
}

void AnimateActionIconWhenTutorials::update() {
  if (Tutorial::IsFinished()) {
    // The originals are written back only if the icon was blinking. The component then disables
    // itself, which ends the updates.
    if (animating) restoreIcon();
    animating = false;
    setEnabled(false);
    return;
  }
  const bool wish = containsStep(steps) && !anyOwnActive(stopIfObjectActive);
  // The icon is restored once, on the change from blinking to resting, and is then left alone.
  // Blinking can be on before an icon exists; it becomes visible once one arrives.
  if (wish != animating) {
    animating = wish;
    if (!animating) {
      restoreIcon();
      return;
    }
  }
  eng::TextMesh* text = icon.get();
  if (!animating || !text) return;
  // The absolute value keeps the blend between 0, the original look, and 1, the full blink look.
  // At the default speed of 3 it peaks about every 1.05 seconds.
  const float a = std::fabs(std::sin(static_cast<float>(eng::Time::time()) * animationSpeed));
  text->setColor(eng::Color::lerp(originalColor, blinkColor, a));
  text->transform().setLocalScale(eng::Vec3::lerp(originalScale, blinkScale, a));
}
