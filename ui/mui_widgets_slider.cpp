/*
 * Turns a slider's value into a knob position and a pointer hit back into a value, for a
 * horizontal and a vertical slider. Both classes share two mapping functions that are each other's
 * inverse within the knob's travel. A pointer step moves the knob to the hit point, reads its
 * local coordinate, converts that to a value, stores it in customVal or MUI_data, places the knob
 * again and then notifies listeners. The setters only store and place.
 */
#include "ui/mui_widgets_slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "ui/mui_input.hpp"

namespace mui {

// With margin 0.2 the values 0, 0.5 and 1 give -0.4, 0 and 0.4. The value is not clamped here, so
// a custom value of 2 lands at 1.2, beyond the track.
float sliderKnobPosition(float v, float margin) { return margin / 2 - 0.5f + v * (1 - margin); }

float sliderValueAt(float local, float margin) {
  const float travel = 1 - margin;
  // Written as a negated comparison so that a NaN margin also ends here instead of reaching the
  // division.
  if (!(travel > 0) || !std::isfinite(local)) return 0;
  const float lo = margin / 2 - 0.5f;
  // The travel is symmetric about 0 and lo is negative for a margin below 1, so -lo is its upper
  // end. With margin 0.2, local 0.2 gives (0.2 + 0.4) / 0.8 = 0.75.
  const float x = std::clamp(local, lo, -lo);
  return std::clamp((x - lo) / travel, 0.0f, 1.0f);
}

}  // namespace mui

namespace {

// A margin of 1 or more leaves the knob no travel, and a negative or non-finite one puts it
// off the track: content gets the nearest sensible margin and a warning.
void checkMargin(eng::Component& slider, float& margin) {
  if (std::isfinite(margin) && margin >= 0 && margin < 1) return;
  // A margin of 1.5 becomes 0.95 and -0.3 becomes 0; infinity and NaN have no nearest value and
  // get 0.2, the fields' default.
  const float fixed = std::isfinite(margin) ? std::clamp(margin, 0.0f, 0.95f) : 0.2f;
  eng::log::warn("{} on \"{}\": margin {} is outside 0 to 1, {} used", slider.type().name, slider.name(), margin,
                 fixed);
  margin = fixed;
}

// The knob belongs under its slider: its local position is what the value is read from.
eng::Transform* knobUnder(eng::Component& slider, const eng::Ref<eng::SceneObject>& square) {
  eng::SceneObject* knob = square.get();
  if (!knob) return nullptr;
  eng::Transform& t = knob->transform();
  if (t.parent() != &slider.transform()) t.setParent(&slider.transform(), true);
  return &t;
}

// True means refused, and the caller must return at once. The test has to come before any clamp,
// because std::clamp lets NaN through.
bool refuseNonFinite(const eng::Component& slider, const char* op, float v) {
  if (std::isfinite(v)) return false;
  eng::log::warn("{} on \"{}\": {} refused the value {}", slider.type().name, slider.name(), op, v);
  return true;
}

}  // namespace

// ---- MUI_Slider --------------------------------------------------------------------------------

void MUI_Slider::awake() {
  checkMargin(*this, margin);
  // Has to happen before the knob is first placed, since GetVal would otherwise ask MUI_data for
  // eSlider::num. A customVal set in the scene survives only when isCustom is set as well.
  if (val == eSlider::num && !isCustom) {
    isCustom = true;
    customVal = 0;
  }
}

void MUI_Slider::onEnable() {
  (void)knobUnder(*this, square);
  placeKnob();
}

float MUI_Slider::GetVal() const { return isCustom ? customVal : MUI_data::GetFloat(val); }

void MUI_Slider::SetVal(float v) {
  if (refuseNonFinite(*this, "SetVal", v)) return;
  if (isCustom)
    customVal = v;
  else
    MUI_data::SetFloat(val, std::clamp(v, 0.0f, 1.0f));
  placeKnob();
}

void MUI_Slider::SetCustomVal(float v) {
  if (refuseNonFinite(*this, "SetCustomVal", v)) return;
  isCustom = true;
  customVal = v;
  placeKnob();
}

// Overwrites all three local coordinates: the knob is centred across the track and set slightly
// off its plane in depth.
void MUI_Slider::placeKnob() {
  if (eng::SceneObject* knob = square.get())
    knob->transform().setLocalPosition({mui::sliderKnobPosition(GetVal(), margin), 0, -0.01f});
}

void MUI_Slider::pointerStep() {
  const eng::Vec3 hit = MUI_Input::hitPointMUI;
  float local = 0;
  if (eng::Transform* knob = knobUnder(*this, square)) {
    eng::Vec3 p = knob->position();
    // Only world x follows the pointer; reading the local position afterwards lets the transforms
    // do the conversion into slider units.
    p.x = hit.x;
    knob->setPosition(p);
    local = knob->localPosition().x;
  } else {
    local = transform().inverseTransformPoint(hit).x;
  }
  const float v = mui::sliderValueAt(local, margin);
  if (isCustom)
    customVal = v;
  else
    MUI_data::SetFloat(val, v);
  // Brings the knob back into its travel: with margin 0.2, a hit at local 0.7 reads as value 1 and
  // the knob returns to 0.4.
  placeKnob();
  if (valChangedCallback) valChangedCallback(*this, v);
}

ENG_REFLECT(MUI_Slider) {
  t.field("square", &MUI_Slider::square);
  t.field("val", &MUI_Slider::val);
  t.field("margin", &MUI_Slider::margin);
  t.field("isCustom", &MUI_Slider::isCustom);
  t.field("customVal", &MUI_Slider::customVal);
  t.message("Down", &MUI_Slider::Down);
  t.message("Click", &MUI_Slider::Click);
  t.message("MoveSlider", &MUI_Slider::MoveSlider);
  t.message("SetVal", &MUI_Slider::SetVal);
  t.message("SetCustomVal", &MUI_Slider::SetCustomVal);
}

// ---- MUI_SliderVertical ------------------------------------------------------------------------

void MUI_SliderVertical::onEnable() {
  // Runs at every enabling, but a margin corrected once passes the next check without a warning.
  checkMargin(*this, margin);
  (void)knobUnder(*this, square);
  placeKnob();
}

float MUI_SliderVertical::currentValue() const { return isCustom ? customVal : MUI_data::GetFloat(val); }

void MUI_SliderVertical::SetCustomVal(float v) {
  if (refuseNonFinite(*this, "SetCustomVal", v)) return;
  isCustom = true;
  customVal = v;
  placeKnob();
}

void MUI_SliderVertical::placeKnob() {
  eng::SceneObject* knob = square.get();
  if (!knob) return;
  eng::Vec3 p = knob->transform().localPosition();
  p.y = mui::sliderKnobPosition(currentValue(), margin);
  knob->transform().setLocalPosition(p);
}

void MUI_SliderVertical::pointerStep() {
  // Must be read before the new value is stored, because the callback receives both.
  const float previous = currentValue();
  const eng::Vec3 hit = MUI_Input::hitPointMUI;
  float local = 0;
  if (eng::Transform* knob = knobUnder(*this, square)) {
    eng::Vec3 p = knob->position();
    p.y = hit.y;
    knob->setPosition(p);
    local = knob->localPosition().y;
  } else {
    local = transform().inverseTransformPoint(hit).y;
  }
  const float v = mui::sliderValueAt(local, margin);
  newVal = v;
  if (isCustom)
    customVal = v;
  else
    MUI_data::SetFloat(val, v);
  placeKnob();
  // Listeners come last, so they find the value stored and the knob in place; the callback runs
  // before the message.
  if (valChangedCallback) valChangedCallback(*this, previous, v);
  if (eng::SceneObject* o = objectToCall.get()) eng::sendMessage(*o, functionToCall, v, eng::Receiver::Required);
}

void MUI_SliderVertical::update() {
  // The flag is tested first, so a slider without it does not read the stored value every frame.
  if (update_ && MUI_data::GetFloat(val) != newVal) pointerStep();
}

ENG_REFLECT(MUI_SliderVertical) {
  t.field("square", &MUI_SliderVertical::square);
  t.field("val", &MUI_SliderVertical::val);
  t.field("margin", &MUI_SliderVertical::margin);
  t.field("objectToCall", &MUI_SliderVertical::objectToCall);
  t.field("functionToCall", &MUI_SliderVertical::functionToCall);
  t.field("update", &MUI_SliderVertical::update_);
  t.field("isCustom", &MUI_SliderVertical::isCustom);
  t.field("customVal", &MUI_SliderVertical::customVal);
  t.message("Down", &MUI_SliderVertical::Down);
  t.message("Click", &MUI_SliderVertical::Click);
  t.message("SetCustomVal", &MUI_SliderVertical::SetCustomVal);
}
