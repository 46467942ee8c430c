// Sliders: a knob that the pointer moves along a track, bound to a stored settings value
// (MUI_data) or holding a custom value of its own.
//
// The slider object spans -0.5 to +0.5 in its own coordinates along its axis and the knob is
// its child. A margin m keeps the knob's centre m/2 away from either end: value v puts it at
// m/2 - 0.5 + v (1 - m). The pointer dispatch sends "MoveSlider" while the pointer drags a
// horizontal slider (it recognises one by its type name); a vertical slider follows the press
// ("Down") and the release ("Click") only.
#pragma once

#include <functional>
#include <string>

#include "core/mui_data.hpp"
#include "engine/scene/reflect.hpp"

namespace mui {
// The knob's centre, in the slider's local units, for value v and margin m.
[[nodiscard]] float sliderKnobPosition(float v, float margin);
// The value, 0 to 1, of a knob at local position `local` (clamped to the travel first). A
// margin of 1 or more leaves no travel: every position reads 0.
[[nodiscard]] float sliderValueAt(float local, float margin);
}  // namespace mui

class MUI_Slider : public eng::Component {
  ENG_COMPONENT(MUI_Slider, eng::Component)
 public:
  using ValChanged = std::function<void(MUI_Slider& slider, float value)>;

  eng::Ref<eng::SceneObject> square;       // the knob
  eSlider val = eSlider::volumeInterface;  // eSlider::num marks a custom slider
  float margin = 0.2f;
  bool isCustom = false;
  float customVal = 0;
  ValChanged valChangedCallback;  // set by code

  // The pointer moves the knob: press, release and drag all run the same step.
  void Down() { pointerStep(); }
  void Click() { pointerStep(); }
  void MoveSlider() { pointerStep(); }

  // The custom value, or the stored one.
  [[nodiscard]] float GetVal() const;
  // Sets the custom value as given, or the stored value clamped to 0..1, and places the knob;
  // no callback. A value that is not a finite number is refused with a warning.
  void SetVal(float v);
  // Makes the slider custom with value v (not clamped) and places the knob.
  void SetCustomVal(float v);
  [[nodiscard]] float GetCustomVal() const { return customVal; }
  void SetValChangedCallback(ValChanged callback) { valChangedCallback = std::move(callback); }

  // A slider bound to eSlider::num becomes custom with value 0.
  void awake() override;
  // The knob is made a child of the slider again and placed by the current value.
  void onEnable() override;

 private:
  void pointerStep();
  void placeKnob();
};

class MUI_SliderVertical : public eng::Component {
  ENG_COMPONENT(MUI_SliderVertical, eng::Component)
 public:
  using ValChanged = std::function<void(MUI_SliderVertical& slider, float previous, float value)>;

  eng::Ref<eng::SceneObject> square;  // the knob; keeps its local x and depth
  // Must be one of the seven stored values, or the slider made custom before it is first
  // shown: eSlider::num has no stored value and does not make this slider custom.
  eSlider val = eSlider::volumeInterface;
  float margin = 0.2f;
  eng::Ref<eng::SceneObject> objectToCall;  // told the new value (float) after each pointer step
  std::string functionToCall;
  // Content name "update": every frame the stored value differs from newVal, the pointer step
  // runs again from the last interface hit point. (The underscore keeps it apart from the
  // per-frame callback.)
  bool update_ = false;
  bool isCustom = false;
  float customVal = 0;
  ValChanged valChangedCallback;  // set by code
  float newVal = 0;               // the last value the pointer step produced

  void Down() { pointerStep(); }
  void Click() { pointerStep(); }

  // Makes the slider custom with value v (not clamped) and places the knob; a value that is
  // not a finite number is refused with a warning.
  void SetCustomVal(float v);
  [[nodiscard]] float GetCustomVal() const { return customVal; }
  void SetValChangedCallback(ValChanged callback) { valChangedCallback = std::move(callback); }

  void onEnable() override;
  void update() override;

 private:
  [[nodiscard]] float currentValue() const;
  void pointerStep();
  void placeKnob();
};
