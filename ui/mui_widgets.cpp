/*
 * Runs the interface's check boxes, dialog windows, paged texts, pulse and blink effects, and
 * show/hide helpers. A check box turns its state into one of two materials and tells a clipped
 * scroll area above it; a click changes the state first, then the looks, and messages the target
 * object last. The flag-bound boxes share their state through MUI_data, so a click also refreshes
 * other boxes on the same flag. Paged text is wrapped once, split into lines and shown a slice at
 * a time, with one line position driving the pages and buttons. The effect starts from the scale
 * taken in start and puts it back when pulsing stops.
 */
#include "ui/mui_widgets.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/scene/world.hpp"
#include "ui/mui_message.hpp"
#include "ui/mui_util.hpp"

namespace mui {

void contentsChangedAbove(const eng::SceneObject& o) {
  // The search begins at the parent, so a MUI_ClippedScroll on the object itself is not told. Only
  // the nearest one above is called, and without one nothing happens.
  if (eng::Component* area = componentInAncestors(o, "MUI_ClippedScroll", false))
    callOperation(*area, "ContentsChanged");
}

}  // namespace mui

namespace {

// Puts the look of a check box on its renderer. A look the scene did not set leaves the
// renderer as it is (and says so once), rather than drawing the box with no material at all.
void showLook(eng::Component& box, eng::Renderer* r, const std::shared_ptr<eng::Material>& look, const char* which) {
  if (!r) return;
  if (!look) {
    // The key joins type, look and object name, so each missing look of a box is reported
    // separately.
    eng::log::warnOnce(box.type().name + ":" + which + ":" + box.name(), "{} on \"{}\": {} is not set", box.type().name,
                       box.name(), which);
    return;
  }
  r->setSharedMaterial(look);
}

// The on look is what the renderer shows when the box starts.
void takeOnLook(eng::Renderer* r, std::shared_ptr<eng::Material>& materialOn) {
  // A material found on the renderer replaces the configured materialOn. Without one the
  // configured look stays.
  if (r && r->sharedMaterial()) materialOn = r->sharedMaterial();
}

// After a click on one flag, every other shown check box bound to it shows the flag again, so
// the other half of an exclusive pair never keeps a stale look.
void refreshOtherBoxesOnFlag(eCheck flag, const eng::Component& clicked) {
  const eng::World& w = eng::World::current();
  // The clicked box is skipped because its Click has already updated it. Boxes that are hidden now
  // read the flag again in onEnable.
  for (MUI_Checkbox* b : w.findComponents<MUI_Checkbox>(false))
    if (b != &clicked && b->stateNum == flag) b->UpdateState();
  for (MUI_CheckboxOn* b : w.findComponents<MUI_CheckboxOn>(false))
    if (b != &clicked && b->stateNum == flag) b->UpdateState();
}

void setActiveIfSet(const eng::Ref<eng::SceneObject>& o, bool active) {
  if (eng::SceneObject* p = o.get()) p->setActive(active);
}

// Only spaces, carriage returns and line feeds.
bool isBlank(const std::string& s) {
  // An empty string counts as blank too, since all_of is true for an empty range.
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\r' || c == '\n'; });
}

// Empty lines are kept: "a\n\nb" gives "a", "" and "b". An empty text gives one empty line, so the
// result is never an empty vector.
std::vector<std::string> splitLines(const std::string& s) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = s.find('\n', from);
    if (at == std::string::npos) {
      out.push_back(s.substr(from));
      return out;
    }
    out.push_back(s.substr(from, at - from));
    from = at + 1;
  }
}

}  // namespace

// ---- MUI_Checkbox ------------------------------------------------------------------------------

void MUI_Checkbox::awake() { r = getComponent<eng::Renderer>(); }

void MUI_Checkbox::start() {
  // This must come before UpdateState. That call may put materialOff on the renderer, which would
  // then be taken for the on look.
  takeOnLook(r.get(), materialOn);
  started_ = true;
  UpdateState();
}

void MUI_Checkbox::onEnable() {
  // Enabling can come before start, when the on look is not known yet. Later enablings pick up
  // flag changes made while the box was hidden.
  if (started_) UpdateState();
}

void MUI_Checkbox::UpdateState() {
  if (!started_) return;
  const bool on = MUI_data::Get(stateNum);
  showLook(*this, r.get(), on ? materialOn : materialOff, on ? "materialOn" : "materialOff");
  mui::contentsChangedAbove(object());
}

void MUI_Checkbox::Click() {
  MUI_data::Switch(stateNum);
  UpdateState();
  refreshOtherBoxesOnFlag(stateNum, *this);
  if (eng::SceneObject* o = objectToCall.get())
    eng::sendMessage(*o, functionToCall, MUI_data::Get(stateNum), eng::Receiver::Required);
}

// The quoted names are the keys by which fields and operations are found at run time, so renaming
// one here breaks callers that use the old string.
ENG_REFLECT(MUI_Checkbox) {
  t.field("stateNum", &MUI_Checkbox::stateNum);
  t.field("objectToCall", &MUI_Checkbox::objectToCall);
  t.field("functionToCall", &MUI_Checkbox::functionToCall);
  t.field("materialOff", &MUI_Checkbox::materialOff);
  t.field("materialOn", &MUI_Checkbox::materialOn);
  t.message("Click", &MUI_Checkbox::Click);
  t.message("UpdateState", &MUI_Checkbox::UpdateState);
}

// ---- MUI_CheckboxOn ----------------------------------------------------------------------------

void MUI_CheckboxOn::awake() { r = getComponent<eng::Renderer>(); }

void MUI_CheckboxOn::start() {
  takeOnLook(r.get(), materialOn);
  started_ = true;
  UpdateState();
}

void MUI_CheckboxOn::onEnable() {
  if (started_) UpdateState();
}

void MUI_CheckboxOn::UpdateState() {
  if (!started_) return;
  // The box shows on when the flag equals its own target, so two boxes on one flag with opposite
  // targets show opposite looks.
  const bool on = MUI_data::Get(stateNum) == TargetState();
  showLook(*this, r.get(), on ? materialOn : materialOff, on ? "materialOn" : "materialOff");
  mui::contentsChangedAbove(object());
}

void MUI_CheckboxOn::Click() {
  // A click can only bring the flag to this box's target, never away from it. Clicking a box that
  // is already on leaves the flag alone, yet the message below is still sent.
  if (MUI_data::Get(stateNum) != TargetState()) MUI_data::Switch(stateNum);
  UpdateState();
  refreshOtherBoxesOnFlag(stateNum, *this);
  if (eng::SceneObject* o = objectToCall.get())
    eng::sendMessage(*o, functionToCall, MUI_data::Get(stateNum), eng::Receiver::Required);
}

ENG_REFLECT(MUI_CheckboxOn) {
  t.field("stateNum", &MUI_CheckboxOn::stateNum);
  t.field("invert", &MUI_CheckboxOn::invert);
  t.field("objectToCall", &MUI_CheckboxOn::objectToCall);
  t.field("functionToCall", &MUI_CheckboxOn::functionToCall);
  t.field("materialOff", &MUI_CheckboxOn::materialOff);
  t.field("materialOn", &MUI_CheckboxOn::materialOn);
  t.message("Click", &MUI_CheckboxOn::Click);
  t.message("UpdateState", &MUI_CheckboxOn::UpdateState);
}

// ---- CloudSave_Checkbox ------------------------------------------------------------------------

void CloudSave_Checkbox::awake() { r = getComponent<eng::Renderer>(); }

void CloudSave_Checkbox::start() {
  takeOnLook(r.get(), materialOn);
  started_ = true;
  UpdateState();
}

// The value is stored even before start; only the change of look waits.
void CloudSave_Checkbox::setIsChecked(bool on) {
  isCheckedVal = on;
  UpdateState();
}

void CloudSave_Checkbox::UpdateState() {
  // Before the box starts its on look is not known yet; start shows the state set until then.
  if (!started_) return;
  showLook(*this, r.get(), isCheckedVal ? materialOn : materialOff, isCheckedVal ? "materialOn" : "materialOff");
  mui::contentsChangedAbove(object());
}

void CloudSave_Checkbox::Click() {
  // The state changes before the message goes out, so the receiver sees the new value.
  setIsChecked(!isCheckedVal);
  eng::SceneObject* o = objectToCall.get();
  if (!o) return;
  // Passing the component lets one receiver serve several boxes, since it can read isCheckedVal
  // and customParamStr from the sender. Otherwise only the new state is sent.
  if (callbackWithObject)
    eng::sendMessage(*o, functionToCall, eng::Ref<eng::Component>(this));
  else
    eng::sendMessage(*o, functionToCall, isCheckedVal);
}

ENG_REFLECT(CloudSave_Checkbox) {
  t.field("isCheckedVal", &CloudSave_Checkbox::isCheckedVal);
  t.field("objectToCall", &CloudSave_Checkbox::objectToCall);
  t.field("functionToCall", &CloudSave_Checkbox::functionToCall);
  t.field("materialOff", &CloudSave_Checkbox::materialOff);
  t.field("materialOn", &CloudSave_Checkbox::materialOn);
  t.field("callbackWithObject", &CloudSave_Checkbox::callbackWithObject);
  t.field("customParamStr", &CloudSave_Checkbox::customParamStr);
  t.message("Click", &CloudSave_Checkbox::Click);
  t.message("SetChecked", &CloudSave_Checkbox::SetChecked);
  t.message("SetCallbackWithObject", &CloudSave_Checkbox::SetCallbackWithObject);
  t.message("SetCustomParam", &CloudSave_Checkbox::SetCustomParam);
}

// ---- MUI_DialogWindow --------------------------------------------------------------------------

void MUI_DialogWindow::SetText(int index, std::string text) {
  // An index outside the list or an unset slot is ignored, so a caller may set texts that a given
  // window does not have.
  if (index < 0 || index >= static_cast<int>(textMesh.size())) return;
  eng::TextMesh* tm = textMesh[static_cast<std::size_t>(index)].get();
  if (!tm) return;
  tm->setText(std::move(text));
  // The new text has no wrapping yet; this asks the text's object to wrap it at once.
  eng::sendMessage(tm->object(), mui_msg::BreakNow);
}

void MUI_DialogWindow::ShowButton(int index) {
  // Indexes outside the list are ignored, as in SetText.
  if (index >= 0 && index < static_cast<int>(button.size()))
    setActiveIfSet(button[static_cast<std::size_t>(index)], true);
}

void MUI_DialogWindow::HideButton(int index) {
  if (index >= 0 && index < static_cast<int>(button.size()))
    setActiveIfSet(button[static_cast<std::size_t>(index)], false);
}

void MUI_DialogWindow::SetPictureMaterial(std::shared_ptr<eng::Material> mat) {
  eng::SceneObject* p = picture.get();
  if (!p) return;
  if (auto* pr = p->getComponent<eng::Renderer>()) pr->setSharedMaterial(std::move(mat));
}

ENG_REFLECT(MUI_DialogWindow) {
  t.field("textMesh", &MUI_DialogWindow::textMesh);
  t.field("button", &MUI_DialogWindow::button);
  t.field("picture", &MUI_DialogWindow::picture);
  t.message("SetText0", &MUI_DialogWindow::SetText0);
  t.message("SetText1", &MUI_DialogWindow::SetText1);
  t.message("SetText2", &MUI_DialogWindow::SetText2);
  t.message("SetText3", &MUI_DialogWindow::SetText3);
  t.message("ShowButton", &MUI_DialogWindow::ShowButton);
  t.message("HideButton", &MUI_DialogWindow::HideButton);
  t.message("SetPictureMaterial", &MUI_DialogWindow::SetPictureMaterial);
}

// ---- MUI_multipage_text ------------------------------------------------------------------------

void MUI_multipage_text::awake() {
  // A page of no lines would never move lineToShow forward, so Next could not reach the end.
  if (maxLines < 1) {
    eng::log::warn("MUI_multipage_text on \"{}\": maxLines {} is below 1, 1 used", name(), maxLines);
    maxLines = 1;
  }
}

void MUI_multipage_text::start() {
  if (!activateOnStart) return;
  if (eng::TextMesh* tm = textMeshToUse()) PrepareText(tm->text());
}

void MUI_multipage_text::onEnable() {
  // There are no lines until PrepareText has run, so an enabling before that shows nothing.
  if (!resetOnOpen || lines.empty()) return;
  lineToShow = 0;
  showPage();
}

eng::TextMesh* MUI_multipage_text::textMeshToUse() {
  // Looked up on the own object only when no text was assigned, then kept for later calls.
  if (!text) text = getComponent<eng::TextMesh>();
  return text.get();
}

void MUI_multipage_text::PrepareText(std::string t) {
  // Hiding all three first means a missing text mesh leaves no button shown. It is also the only
  // place here that hides the close button again.
  setActiveIfSet(buttonClose, false);
  setActiveIfSet(buttonNext, false);
  setActiveIfSet(buttonPrev, false);
  eng::TextMesh* tm = textMeshToUse();
  if (!tm) {
    eng::log::error("MUI_multipage_text on \"{}\": no 3D text to page", name());
    return;
  }
  // Translation has to precede wrapping, because the line breaks depend on the final words.
  if (translate) t = Trl::Get(t);
  tm->setText(std::move(t));
  // The line breaker measures widths along the text's own axes: it wraps the text unrotated.
  eng::Transform& tt = tm->transform();
  const eng::Quat rotation = tt.rotation();
  tt.setRotation(eng::Quat{});
  eng::sendMessage(tm->object(), mui_msg::BreakNow, eng::Receiver::Required);
  tt.setRotation(rotation);
  // Relies on BreakNow having been handled by now: the mesh text then holds the wrapped line
  // breaks, and splitting it gives the lines as displayed.
  lines = splitLines(tm->text());
  lineToShow = 0;
  showPage();
}

void MUI_multipage_text::showPage() {
  eng::TextMesh* tm = textMeshToUse();
  const auto count = static_cast<std::int64_t>(lines.size());
  // The 64-bit sums keep from + maxLines from overflowing when maxLines is very large.
  const std::int64_t from = std::clamp<std::int64_t>(lineToShow, 0, count);
  const std::int64_t end = std::min(count, from + maxLines);
  std::int64_t first = from;
  std::int64_t last = end - 1;
  // Drops at most one blank line at each end of the page, for display only; the position still
  // advances by full pages. The repeated range test covers a page whose single line was just
  // dropped.
  if (first <= last && isBlank(lines[static_cast<std::size_t>(first)])) ++first;
  if (first <= last && isBlank(lines[static_cast<std::size_t>(last)])) --last;
  std::string page;
  for (std::int64_t i = first; i <= last; ++i) {
    if (i > first) page += '\n';
    page += lines[static_cast<std::size_t>(i)];
  }
  // Saturates: a huge page size must not wrap the position around.
  lineToShow = static_cast<int>(std::min<std::int64_t>(from + maxLines, std::numeric_limits<int>::max()));
  if (tm) tm->setText(std::move(page));
  setActiveIfSet(buttonNext, false);
  if (lineToShow < count)
    setActiveIfSet(buttonNext, true);
  else
    setActiveIfSet(buttonClose, true);
  // After the first page lineToShow equals maxLines, so the previous button first appears on the
  // second page.
  setActiveIfSet(buttonPrev, lineToShow > maxLines);
}

void MUI_multipage_text::Next() {
  if (lines.empty()) return;
  // lineToShow already points past the page on screen, so showing from it gives the next page. On
  // the last page the call closes the window or, without closeOnEnd, does nothing.
  if (lineToShow < static_cast<std::int64_t>(lines.size()))
    showPage();
  else if (closeOnEnd)
    CloseNow();
}

void MUI_multipage_text::Prev() {
  if (lines.empty()) return;
  lineToShow = static_cast<int>(std::max<std::int64_t>(static_cast<std::int64_t>(lineToShow) - 2LL * maxLines, 0));
  showPage();
}

void MUI_multipage_text::CloseNow() { object().setActive(false); }

ENG_REFLECT(MUI_multipage_text) {
  t.field("maxLines", &MUI_multipage_text::maxLines);
  t.field("activateOnStart", &MUI_multipage_text::activateOnStart);
  t.field("resetOnOpen", &MUI_multipage_text::resetOnOpen);
  t.field("closeOnEnd", &MUI_multipage_text::closeOnEnd);
  t.field("translate", &MUI_multipage_text::translate);
  t.field("buttonClose", &MUI_multipage_text::buttonClose);
  t.field("buttonNext", &MUI_multipage_text::buttonNext);
  t.field("buttonPrev", &MUI_multipage_text::buttonPrev);
  t.field("text", &MUI_multipage_text::text);
  t.message("PrepareText", &MUI_multipage_text::PrepareText);
  t.message("Next", &MUI_multipage_text::Next);
  t.message("Prev", &MUI_multipage_text::Prev);
  t.message("CloseNow", &MUI_multipage_text::CloseNow);
}

// ---- MUI_effect_Pulse --------------------------------------------------------------------------

void MUI_effect_Pulse::awake() {
  r = getComponent<eng::Renderer>();
  // Both periods divide or count down time: zero, negative or non-finite ones would stall the
  // effect or fill the scale with NaN.
  if (!(time > 0) || !std::isfinite(time)) {
    eng::log::warn("MUI_effect_Pulse on \"{}\": time {} is not above 0, 3 used", name(), time);
    time = 3;
  }
  if (!(blinkFrequency > 0) || !std::isfinite(blinkFrequency)) {
    eng::log::warn("MUI_effect_Pulse on \"{}\": blinkFrequency {} is not above 0, 0.5 used", name(), blinkFrequency);
    blinkFrequency = 0.5f;
  }
  // An empty curve reads 0 everywhere and would shrink the object away.
  if (scale.empty()) {
    eng::log::warn("MUI_effect_Pulse on \"{}\": the scale curve has no keys, a constant 1 used", name());
    scale = eng::Curve::constant(1);
  }
}

void MUI_effect_Pulse::start() {
  // The pulse multiplies this base scale. The initialized mark keeps StopPulse from writing a base
  // that was not taken yet.
  localScale = transform().localScale();
  initialized = true;
  pulse = startPulsing;
}

void MUI_effect_Pulse::update() {
  const float timeScale = eng::Time::timeScale();
  if (pulse) {
    // The curve is read at a phase from 0 to 1: 1.5 s into a time of 3 reads it at 0.5. Using the
    // stored base instead of the current scale keeps the factors from piling up frame after frame.
    transform().setLocalScale(localScale * scale.evaluate(currentTime / time));
    if (timeScale > 0 || pulseWhenPaused) {
      // Unscaled time keeps the pulse at the same speed in slow motion.
      currentTime += eng::Time::unscaledDeltaTime();
      // Keeps the remainder, so the rhythm holds after a long frame: 7.5 with a time of 3 becomes
      // 1.5.
      if (currentTime > time) currentTime = std::fmod(currentTime, time);
    }
  }
  if (blink) {
    // Guards the division below and freezes the blinking while the game is paused.
    if (timeScale > 0) {
      // Real seconds: the scaled frame time undone.
      blinkCurrTime += eng::Time::deltaTime() / timeScale;
      if (blinkCurrTime >= blinkFrequency) {
        // Toggles once however many periods a frame spans: 1.3 s at a frequency value of 0.5
        // leaves 0.3 and flips the renderer once.
        blinkCurrTime = std::fmod(blinkCurrTime, blinkFrequency);
        if (eng::Renderer* rr = r.get()) rr->setEnabled(!rr->enabled());
      }
    }
    // A blinkTime of 0 means no time limit. The limit counts scaled time, unlike the blink
    // interval above.
    if (blinkTime > 0) {
      blinkTime -= eng::Time::deltaTime();
      if (blinkTime <= 0) StopBlink();
    }
  }
}

void MUI_effect_Pulse::StopPulse() {
  pulse = false;
  // A later pulse begins at the start of the curve again.
  currentTime = 0;
  if (initialized) transform().setLocalScale(localScale);
}

void MUI_effect_Pulse::StartBlink() {
  blink = true;
  // Clears the limit of an earlier StartBlinkTime, so this blink lasts until StopBlink.
  blinkTime = 0;
  blinkCurrTime = 0;
}

void MUI_effect_Pulse::StartBlinkTime(float t) {
  // With t at 0 or below the countdown in update never runs, and the blinking goes on until
  // StopBlink.
  blinkTime = t;
  blink = true;
  blinkCurrTime = 0;
}

void MUI_effect_Pulse::StopBlink() {
  blink = false;
  blinkTime = 0;
  blinkCurrTime = 0;
  // The blink may stop in its hidden half, so the renderer is switched back on.
  if (eng::Renderer* rr = r.get()) rr->setEnabled(true);
}

ENG_REFLECT(MUI_effect_Pulse) {
  t.field("time", &MUI_effect_Pulse::time);
  t.field("scale", &MUI_effect_Pulse::scale);
  t.field("startPulsing", &MUI_effect_Pulse::startPulsing);
  t.field("pulseWhenPaused", &MUI_effect_Pulse::pulseWhenPaused);
  t.field("blinkFrequency", &MUI_effect_Pulse::blinkFrequency);
  t.message("StartPulse", &MUI_effect_Pulse::StartPulse);
  t.message("StopPulse", &MUI_effect_Pulse::StopPulse);
  t.message("StartBlink", &MUI_effect_Pulse::StartBlink);
  t.message("StartBlinkTime", &MUI_effect_Pulse::StartBlinkTime);
  t.message("StopBlink", &MUI_effect_Pulse::StopBlink);
}

// ---- show and hide -----------------------------------------------------------------------------

void MUI_HideObjectsWhenVisible::onEnable() {
  for (const auto& o : objects) setActiveIfSet(o, false);
}

void MUI_HideObjectsWhenVisible::onDisable() {
  // Shows every listed object, including ones that were already inactive before this one was
  // enabled.
  for (const auto& o : objects) setActiveIfSet(o, true);
}

ENG_REFLECT(MUI_HideObjectsWhenVisible) { t.field("objects", &MUI_HideObjectsWhenVisible::objects); }

void MUI_HideWhenKeyPresent::start() {
  // Checked once, in start: a key stored later does not hide an object that is already showing.
  if (eng::prefs::plain().has(keyID)) object().setActive(false);
}

ENG_REFLECT(MUI_HideWhenKeyPresent) { t.field("keyID", &MUI_HideWhenKeyPresent::keyID); }

// Only objectToShow follows the argument. The objects in objectToHide are hidden for both values,
// so a call with false never brings them back.
void MUI_setup_ShowHide::MUISetupHideAll(bool hide) {
  hideAllCall = hide;
  for (const auto& o : objectToShow) setActiveIfSet(o, !hide);
  for (const auto& o : objectToHide) setActiveIfSet(o, false);
}

ENG_REFLECT(MUI_setup_ShowHide) {
  t.field("objectToShow", &MUI_setup_ShowHide::objectToShow);
  t.field("objectToHide", &MUI_setup_ShowHide::objectToHide);
  t.field("hideAllCall", &MUI_setup_ShowHide::hideAllCall);
  t.message("MUISetupHideAll", &MUI_setup_ShowHide::MUISetupHideAll);
}
