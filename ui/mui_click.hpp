// Click actions: what an interface button does when it receives "Click".
//
// Each action is a small component placed next to the button's collider; its settings in the
// scene choose one fixed action: send a named message to another object (without argument, or
// with an integer, object, text, vector or its own object's name), load a scene at once or
// after a screen fade, open a web address, quit, save the interface settings, place a selection
// marker, or show and hide objects. Every message an action sends requires a receiver, so an
// unanswered one is reported in the log. `MUI_click_Effect` is the press feedback (shrink, shift,
// recolour, sounds, enable and disable) and `OpenUrl` opens addresses for the whole game.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/reflect.hpp"

class BoolRef;

// Opens web addresses in the player's browser.
class OpenUrl {
 public:
  // Opens `url`; an empty one is ignored. Only http:// and https:// addresses are opened (the
  // address may come from downloaded configuration), and never through a shell.
  static void Open(std::string_view url);
  // The store bundle id plays no part in this build.
  static void Open(std::string_view url, std::string_view steamBundleID);
  // True for an address the game agrees to open: http or https (any case) with something after.
  [[nodiscard]] static bool IsOpenable(std::string_view url);
};

// Sends `functionToCall` without argument to `objectToCall`.
class MUI_click_CallFunction : public eng::Component {
  ENG_COMPONENT(MUI_click_CallFunction, eng::Component)
 public:
  eng::Ref<eng::SceneObject> objectToCall;
  std::string functionToCall;
  void Click();
};

// The same, for buttons that open an address (it also answers "Down", doing nothing).
class MUI_click_CallFunction_OpenUrl : public eng::Component {
  ENG_COMPONENT(MUI_click_CallFunction_OpenUrl, eng::Component)
 public:
  eng::Ref<eng::SceneObject> objectToCall;
  std::string functionToCall;
  void Call();
  void Down() {}
};

// Sends `functionToCall` with the integer `param`; list builders aim each row with the setters.
class MUI_click_CallFunction_Int : public eng::Component {
  ENG_COMPONENT(MUI_click_CallFunction_Int, eng::Component)
 public:
  eng::Ref<eng::SceneObject> objectToCall;
  std::string functionToCall;
  int param = 0;
  void Click();
  void MUI_SetObject(eng::SceneObject* go) { objectToCall = go; }
  void MUI_SetFunction(std::string fun) { functionToCall = std::move(fun); }
  void MUI_SetParam(int p) { param = p; }
};

class MUI_click_CallFunction_Int_OpenUrl : public eng::Component {
  ENG_COMPONENT(MUI_click_CallFunction_Int_OpenUrl, eng::Component)
 public:
  eng::Ref<eng::SceneObject> objectToCall;
  std::string functionToCall;
  int param = 0;
  void Call();
  void Down() {}
  void MUI_SetObject(eng::SceneObject* go) { objectToCall = go; }
  void MUI_SetFunction(std::string fun) { functionToCall = std::move(fun); }
  void MUI_SetParam(int p) { param = p; }
};

// Sends `functionToCall` with a scene object (which may be empty).
class MUI_click_CallFunction_Object : public eng::Component {
  ENG_COMPONENT(MUI_click_CallFunction_Object, eng::Component)
 public:
  eng::Ref<eng::SceneObject> objectToCall;
  std::string functionToCall;
  eng::Ref<eng::SceneObject> param;
  void Click();
  void SetObjectToCall(eng::SceneObject* obj) { objectToCall = obj; }
  void SetFunctionToCall(std::string fun) { functionToCall = std::move(fun); }
  void SetParam(eng::SceneObject* val) { param = val; }
};

// Sends `functionToCall` with a text.
class MUI_click_CallFunction_String : public eng::Component {
  ENG_COMPONENT(MUI_click_CallFunction_String, eng::Component)
 public:
  eng::Ref<eng::SceneObject> objectToCall;
  std::string functionToCall;
  std::string param;
  void Click();
  void SetObjectToCall(eng::SceneObject* obj) { objectToCall = obj; }
  void SetFunctionToCall(std::string fun) { functionToCall = std::move(fun); }
  void SetParam(std::string val) { param = std::move(val); }
};

// Sends `functionToCall` with a 3D vector.
class MUI_click_CallFunction_V3 : public eng::Component {
  ENG_COMPONENT(MUI_click_CallFunction_V3, eng::Component)
 public:
  eng::Ref<eng::SceneObject> objectToCall;
  std::string functionToCall;
  eng::Vec3 param{};
  void Click();
  void MUI_SetObject(eng::SceneObject* go) { objectToCall = go; }
  void MUI_SetFunction(std::string fun) { functionToCall = std::move(fun); }
  void MUI_SetParam(eng::Vec3 p) { param = p; }
};

// Sends `functionToCall` with the name of its own object, so one receiver serves a row of
// buttons named after their choice.
class MUI_click_CallFunction_SelfName : public eng::Component {
  ENG_COMPONENT(MUI_click_CallFunction_SelfName, eng::Component)
 public:
  eng::Ref<eng::SceneObject> objectToCall;
  std::string functionToCall;
  void Click();
};

// Loads `sceneName` (at the end of the frame, as every scene load).
class MUI_click_LoadScene : public eng::Component {
  ENG_COMPONENT(MUI_click_LoadScene, eng::Component)
 public:
  std::string sceneName;
  void Click();
};

// A scene load behind a fade to black. The click only starts the load: a separate loader
// object ("Loading scene <name>") fades the screen out and loads the scene once more than
// fadeTime seconds of game time have passed.
class MUI_click_LoadScene_Fade : public eng::Component {
  ENG_COMPONENT(MUI_click_LoadScene_Fade, eng::Component)
 public:
  std::string sceneName;
  float fadeTime = 1;  // seconds of game time
  // Run-time: this component is the active loader; game time when its fade began.
  bool load = false;
  float startTime = 0;
  // The active loader, or none.
  static inline eng::Ref<MUI_click_LoadScene_Fade> fadeLoad;

  // Starts a fading load; false, with nothing done, while another one is under way.
  [[nodiscard]] static bool LoadScane(std::string sceneName, float fadeTime);
  // A fading load is under way (from LoadScane until the scene load is requested).
  [[nodiscard]] static bool IsLoading() { return static_cast<bool>(fadeLoad); }
  // Back to the program-start state (tests).
  static void ResetStatics() { fadeLoad.reset(); }

  void Click();
  void update() override;
  void onDestroy() override;

 private:
  bool begun_ = false;
};

// The same fading load (it shows no progress of its own).
class MUI_click_LoadScene_Progress_Fade : public eng::Component {
  ENG_COMPONENT(MUI_click_LoadScene_Progress_Fade, eng::Component)
 public:
  std::string sceneName;
  float fadeTime = 1;
  void Click();
};

// Opens `url`. A url "#Key" is a configuration key, looked up when the button is created.
class MUI_click_OpenUrl : public eng::Component {
  ENG_COMPONENT(MUI_click_OpenUrl, eng::Component)
 public:
  // The store page with the maker's other games, from the configuration.
  static constexpr std::string_view kDefaultUrl = "#MoreGamesURL";
  std::string url{kDefaultUrl};
  void Click();
  // Replaces the address as given (no configuration lookup).
  void SetUrl(std::string val) { url = std::move(val); }
  void awake() override;
};

// Quits the game.
class MUI_click_ApplicationQuit : public eng::Component {
  ENG_COMPONENT(MUI_click_ApplicationQuit, eng::Component)
 public:
  void Click();
};

// Writes the interface settings record.
class MUI_click_SaveData : public eng::Component {
  ENG_COMPONENT(MUI_click_SaveData, eng::Component)
 public:
  void Click();
};

// Moves a selection marker onto this button (half a unit in front), shows it and hides up to
// two other objects.
class MUI_click_Select : public eng::Component {
  ENG_COMPONENT(MUI_click_Select, eng::Component)
 public:
  eng::Ref<eng::SceneObject> target;
  eng::Ref<eng::SceneObject> hideTarget;
  eng::Ref<eng::SceneObject> hideTarget2;
  void Click();
};

// Hides every object of objectToHide, then shows every object of objectToShow.
class MUI_click_ShowHideObjects : public eng::Component {
  ENG_COMPONENT(MUI_click_ShowHideObjects, eng::Component)
 public:
  std::vector<eng::Ref<eng::SceneObject>> objectToShow;
  std::vector<eng::Ref<eng::SceneObject>> objectToHide;
  void Click();
  // Replaces the first entry of objectToShow, when the list has a set first entry.
  void SetObjectToShow(eng::SceneObject* obj);
};

// Press feedback: the button shrinks, shifts and changes its look while held, plays interface
// sounds, and can be disabled (colliders off, disabled look).
class MUI_click_Effect : public eng::Component {
  ENG_COMPONENT(MUI_click_Effect, eng::Component)
 public:
  eng::Vec3 offset2{};                              // local displacement while pressed
  eng::Vec3 scaleMul{0.95f, 0.95f, 1};              // per-axis factor of the local scale while pressed
  std::shared_ptr<eng::Material> material;          // look while pressed (optional)
  std::shared_ptr<eng::Material> materialDisabled;  // look while disabled (optional)
  int SoundNumDown = 0;                             // interface sounds; negative plays nothing
  int SoundNumUp = -1;
  int SoundNumClick = -1;

  // Run-time state.
  eng::Vec3 orgPos{};
  eng::Vec3 orgScale{1, 1, 1};
  std::shared_ptr<eng::Material> orgMaterial;
  bool down = false;
  bool disabled = false;
  eng::Ref<eng::Renderer> r;

  void Down();
  void Up();
  void Click();
  // Writes the pressed state into isDown.val.
  void IsDown(BoolRef& isDown);
  [[nodiscard]] bool IsEnabled() const { return !disabled; }
  [[nodiscard]] bool IsDisabled() const { return disabled; }
  void Disable();
  void Enable();
  void SetEnabled(bool enabled);
  void SetDisabled(bool isDisabled);

  void awake() override;

 private:
  void setColliders(bool on);
};
