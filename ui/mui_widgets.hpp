// The toolkit's ready-made controls: three check boxes, a dialog panel, a paged text, a pulse
// and blink effect and three show/hide components. The sliders are in mui_widgets_slider.hpp,
// the drop-down list in mui_combo_box.hpp.
//
// Each widget sits on an interface object whose collider lies on the layer "MUI" and reacts to
// the dispatcher's messages ("Click" for the check boxes). Check boxes are bound to the
// interface settings (MUI_data) or keep their own state, and call their screen back by sending
// a named message to an object chosen in the scene. Lists of objects may hold empty entries,
// which are skipped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "engine/math/curve.hpp"
#include "engine/math/vec.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/reflect.hpp"

namespace mui {
// Tells the clipped scroll area that encloses `o` (not `o` itself), if any, that what it
// holds changed, so it clips and trims its colliders again.
void contentsChangedAbove(const eng::SceneObject& o);
}  // namespace mui

// A check box bound to a stored settings flag: it always shows the flag, and a click flips it
// (in memory until MUI_data::Save).
//
// The on look is whatever the renderer shows when the box starts, so the scene draws the box
// switched on and sets only materialOff.
class MUI_Checkbox : public eng::Component {
  ENG_COMPONENT(MUI_Checkbox, eng::Component)
 public:
  eCheck stateNum = eCheck::switchInterfaceSides;
  eng::Ref<eng::SceneObject> objectToCall;  // told the new flag value (bool) after each click
  std::string functionToCall;
  std::shared_ptr<eng::Material> materialOff;
  std::shared_ptr<eng::Material> materialOn;  // taken from the renderer when the box starts
  eng::Ref<eng::Renderer> r;

  // Flips the flag, shows it, then sends functionToCall (a receiver is required).
  void Click();
  // Shows the flag's look (nothing before the box started) and tells an enclosing clipped
  // scroll area.
  void UpdateState();

  void awake() override;
  void start() override;
  // The flag may have been switched elsewhere while the box was hidden.
  void onEnable() override;

 private:
  bool started_ = false;
};

// A check box that can only switch a flag to one state: on, or off when `invert`. Two of them
// on one flag, one inverted, form a pair of exclusive options; a click refreshes every other
// shown check box on the same flag, so the partner shows the change at once.
class MUI_CheckboxOn : public eng::Component {
  ENG_COMPONENT(MUI_CheckboxOn, eng::Component)
 public:
  eCheck stateNum = eCheck::switchInterfaceSides;
  bool invert = false;
  eng::Ref<eng::SceneObject> objectToCall;
  std::string functionToCall;
  std::shared_ptr<eng::Material> materialOff;
  std::shared_ptr<eng::Material> materialOn;
  eng::Ref<eng::Renderer> r;

  // The state a click puts the flag into.
  [[nodiscard]] bool TargetState() const { return !invert; }
  // Puts the flag into the target state (when it is not there yet), shows it, and sends
  // functionToCall with the flag value also when nothing changed (a receiver is required).
  void Click();
  // materialOn while the flag is in the target state, else materialOff.
  void UpdateState();

  void awake() override;
  void start() override;
  void onEnable() override;

 private:
  bool started_ = false;
};

// A check box with its own state, for screens that keep the value themselves.
class CloudSave_Checkbox : public eng::Component {
  ENG_COMPONENT(CloudSave_Checkbox, eng::Component)
 public:
  bool isCheckedVal = false;
  eng::Ref<eng::SceneObject> objectToCall;
  std::string functionToCall;
  std::shared_ptr<eng::Material> materialOff;
  std::shared_ptr<eng::Material> materialOn;  // taken from the renderer when the box starts
  bool callbackWithObject = false;            // the message carries the check box instead of its state
  std::string customParamStr;                 // a free text for the receiver
  eng::Ref<eng::Renderer> r;

  [[nodiscard]] bool isChecked() const { return isCheckedVal; }
  // Sets the state and shows it. A state set before the box starts shows from its first frame.
  void setIsChecked(bool on);
  void SetChecked(bool on) { setIsChecked(on); }
  void SetCallbackWithObject(bool on) { callbackWithObject = on; }
  void SetCustomParam(std::string param) { customParamStr = std::move(param); }
  [[nodiscard]] const std::string& GetCustomParam() const { return customParamStr; }
  // Toggles, shows, then sends functionToCall with the box or the new state (receiver optional).
  void Click();
  void UpdateState();

  void awake() override;
  void start() override;

 private:
  bool started_ = false;
};

// A dialog panel: numbered texts, buttons and an optional picture that a screen fills.
// Indexes outside their list, and empty entries, are ignored.
class MUI_DialogWindow : public eng::Component {
  ENG_COMPONENT(MUI_DialogWindow, eng::Component)
 public:
  std::vector<eng::Ref<eng::TextMesh>> textMesh;
  std::vector<eng::Ref<eng::SceneObject>> button;
  eng::Ref<eng::SceneObject> picture;  // carries a renderer

  // Shows `text` in textMesh[index] and has its line breaker wrap it at once ("BreakNow").
  void SetText(int index, std::string text);
  void SetText0(std::string text) { SetText(0, std::move(text)); }
  void SetText1(std::string text) { SetText(1, std::move(text)); }
  void SetText2(std::string text) { SetText(2, std::move(text)); }
  void SetText3(std::string text) { SetText(3, std::move(text)); }
  void ShowButton(int index);
  void HideButton(int index);
  void SetPictureMaterial(std::shared_ptr<eng::Material> mat);
};

// A long text shown a page of `maxLines` lines at a time, with next, previous and close
// buttons that appear when they can be used.
class MUI_multipage_text : public eng::Component {
  ENG_COMPONENT(MUI_multipage_text, eng::Component)
 public:
  int maxLines = 12;                       // lines per page; at least 1
  bool activateOnStart = false;            // page the text the 3D text holds when the component starts
  bool resetOnOpen = false;                // show the first page again each time the object is shown
  bool closeOnEnd = false;                 // Next on the last page hides the object
  bool translate = false;                  // a text given is a translation key
  eng::Ref<eng::SceneObject> buttonClose;  // optional
  eng::Ref<eng::SceneObject> buttonNext;
  eng::Ref<eng::SceneObject> buttonPrev;  // optional
  eng::Ref<eng::TextMesh> text;           // none: the 3D text on the same object

  // Run-time: the wrapped text split at its line breaks, and the first line of the next page.
  std::vector<std::string> lines;
  int lineToShow = 0;

  // Wraps `t` to the 3D text's width, splits it into lines and shows the first page.
  void PrepareText(std::string t);
  // The next page; on the last page, hides the object when closeOnEnd.
  void Next();
  // The page before the one shown.
  void Prev();
  // Hides the paged text's own object.
  void CloseNow();

  void awake() override;
  void start() override;
  void onEnable() override;

 private:
  void showPage();
  eng::TextMesh* textMeshToUse();
};

// A pulse of the object's scale along a curve, and a blink of its renderer. The pulse runs on
// unscaled time (it can go on while the game is paused); the blink switches on real time while
// the game runs and a timed blink counts down in game time.
class MUI_effect_Pulse : public eng::Component {
  ENG_COMPONENT(MUI_effect_Pulse, eng::Component)
 public:
  float time = 3;  // seconds of one pulse; above 0
  // Scale factor over the pulse (0 to 1); by default a gentle swell to 1.1 and back.
  eng::Curve scale{eng::Keyframe{0, 1}, eng::Keyframe{0.5f, 1.1f}, eng::Keyframe{1, 1}};
  bool startPulsing = true;
  bool pulseWhenPaused = false;
  float blinkFrequency = 0.5f;  // seconds between two switches of visibility; above 0

  // Run-time.
  float currentTime = 0;
  bool pulse = false;
  eng::Vec3 localScale{1, 1, 1};  // the object's scale when the effect started
  bool initialized = false;
  bool blink = false;
  float blinkTime = 0;  // seconds left of a timed blink; 0: endless
  float blinkCurrTime = 0;
  eng::Ref<eng::Renderer> r;

  void StartPulse() { pulse = true; }
  // Back to the scale the object started with (when the effect has started).
  void StopPulse();
  void StartBlink();
  void StartBlinkTime(float t);
  // Ends the blink with the renderer visible.
  void StopBlink();

  void awake() override;
  void start() override;
  void update() override;
};

// Hides the listed objects while its own object is shown, and shows them when it is hidden.
class MUI_HideObjectsWhenVisible : public eng::Component {
  ENG_COMPONENT(MUI_HideObjectsWhenVisible, eng::Component)
 public:
  std::vector<eng::Ref<eng::SceneObject>> objects;

  void onEnable() override;
  void onDisable() override;
};

// Hides its object when it starts if the plain preferences store holds `keyID`, whatever the
// value (an offer the player has already taken, say).
class MUI_HideWhenKeyPresent : public eng::Component {
  ENG_COMPONENT(MUI_HideWhenKeyPresent, eng::Component)
 public:
  std::string keyID = "Offer3";

  void start() override;
};

// Shows and hides groups of objects when it starts, and again on "MUISetupHideAll" (the
// cloud-save conflict box hides the main menu's interface with it).
class MUI_setup_ShowHide : public eng::Component {
  ENG_COMPONENT(MUI_setup_ShowHide, eng::Component)
 public:
  std::vector<eng::Ref<eng::SceneObject>> objectToShow;
  std::vector<eng::Ref<eng::SceneObject>> objectToHide;
  bool hideAllCall = false;  // objectToShow is hidden too

  // objectToShow hidden when `hide`, else shown; objectToHide always hidden.
  void MUISetupHideAll(bool hide);

  void start() override { MUISetupHideAll(hideAllCall); }
};
