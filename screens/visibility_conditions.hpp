// The visibility conditions of interface objects: small components that show, hide or remove
// the object they sit on by the game state (mode, nation, tutorial step, a UI settings flag, the
// language, the tokens held, the state of the plane in the hangar), so that one scene serves every
// mode, nation and build. The condition asked by callback is ShowWhenScriptCondition
// (ui/show_when_script_condition.hpp).
//
// Three ways of hiding are used:
// - remove: the object is destroyed (or deactivated) once, when the scene is set up; a mode or
//   nation change shows with the next scene load;
// - switch: renderers and colliders are switched off and on, the object stays active and its
//   components keep running;
// - switch with memory: as switch, but only what the condition itself switched off comes back.
//
// The tutorial markers and the damaged-plane marker pulse in scale while shown and test again on
// a short timer; a tutorial marker destroys its object once the tutorial has moved past it. They
// and the dive-mode rule of the head-up display (VisibleInDiveMode) ask each other before they
// show an item, so whichever hides it has the last word.
#pragma once

#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"
#include "missions/tutorial.hpp"
#include "ui/show_when_script_condition.hpp"

namespace eng {
class Collider;
class Renderer;
class TextMesh;
}  // namespace eng

class ControllerSelectable;

// Shown only for the listed languages (or, reversed, for all others), by the loaded language
// code ignoring case. Switches with memory the box and mesh colliders and the renderers of the
// object and all its descendants; with destroyIfNotShow the object is destroyed instead. Tested
// when enabled and once more at the first late update after that, so that a language laid in the
// same frame is seen.
class ShowLanguageCondition : public eng::Component {
  ENG_COMPONENT(ShowLanguageCondition, eng::Component)
 public:
  std::vector<std::string> showForLanguage;
  bool reverseShowCondition = false;
  bool destroyIfNotShow = false;

  bool currEnabled = true;
  SwitchedOffItems switchedOff;
  int delayedUpdate = 0;  // late updates left before the second test

  [[nodiscard]] bool Answer() const;

  void awake() override;
  void onEnable() override;
  void lateUpdate() override;

 private:
  void test(bool fromEnable);
};

// Kept in advanced mode only (ShowWhenBasicMode: basic mode only); otherwise destroyed with
// destroyIfNotShow, else deactivated. Decided when created.
class ShowWhenAdvancedMode : public eng::Component {
  ENG_COMPONENT(ShowWhenAdvancedMode, eng::Component)
 public:
  bool destroyIfNotShow = false;
  void awake() override;
};

class ShowWhenBasicMode : public eng::Component {
  ENG_COMPONENT(ShowWhenBasicMode, eng::Component)
 public:
  bool destroyIfNotShow = false;
  void awake() override;
};

// The object's own renderer and collider are on only for the listed nations; each enabling.
class ShowWhenNation : public eng::Component {
  ENG_COMPONENT(ShowWhenNation, eng::Component)
 public:
  std::vector<eNation> nations;
  void onEnable() override;
};

// Destroys the object unless the career's nation is `nation`; the component removes itself
// either way. Decided when created (onCreated) or once first active (onStart).
class DeleteIfNotNation : public eng::Component {
  ENG_COMPONENT(DeleteIfNotNation, eng::Component)
 public:
  bool onCreated = true;
  bool onStart = false;
  eNation nation = eNation::us;
  void awake() override;
  void start() override;

 private:
  void decide();
};

// Destroys the object unless the career's nation is listed (then the component removes itself).
class DeleteIfNotNations : public eng::Component {
  ENG_COMPONENT(DeleteIfNotNations, eng::Component)
 public:
  std::vector<eNation> nations;
  void start() override;
};

// Destroys the object while the tutorial is still below `step`. Decided when created.
class HideWhentutorialBelow : public eng::Component {
  ENG_COMPONENT(HideWhentutorialBelow, eng::Component)
 public:
  int step = 0;  // an eTutorial step
  void awake() override;
};

// Destroys the object when the UI settings flag `check` is on; with notChecked, when it is off.
// Decided once first active.
class DeleteWhenCheck : public eng::Component {
  ENG_COMPONENT(DeleteWhenCheck, eng::Component)
 public:
  eCheck check = eCheck::switchInterfaceSides;
  bool notChecked = false;
  void start() override;
};

// The premium mission is offered every time, so the object always stays.
class ShowIfPremiunMission : public eng::Component {
  ENG_COMPONENT(ShowIfPremiunMission, eng::Component)
};

// The object's own renderer is on only while the player holds no token of a range: the base
// tokens 1 to 39 or the mission tokens 41 to 47. Decided one frame after each enabling.
class ShowIfNoBaseTokens : public eng::Component {
  ENG_COMPONENT(ShowIfNoBaseTokens, eng::Component)
 public:
  static constexpr int kFirst = 1;
  static constexpr int kLast = 39;
  void onEnable() override;
};

class ShowIfNoMissionTokens : public eng::Component {
  ENG_COMPONENT(ShowIfNoMissionTokens, eng::Component)
 public:
  static constexpr int kFirst = 41;
  static constexpr int kLast = 47;
  void onEnable() override;
};

// The common part of the markers that pulse while shown and test again on a timer. Hidden once
// first active; then tested at once and every `interval` seconds. Show and Hide switch only when
// the state changes.
class PulsingMarker : public eng::Component {
  ENG_COMPONENT(PulsingMarker, eng::Component)
 public:
  bool pulse = true;

  float time = 0;  // next test
  bool hidden = false;
  eng::Vec3 scale{1, 1, 1};  // the local scale when first active

  void Show();
  void Hide();

  void start() override;
  void update() override;

 protected:
  [[nodiscard]] virtual float interval() const { return 0.1f; }
  [[nodiscard]] virtual float clock() const;
  virtual void test() = 0;
  virtual void setItems(bool on) = 0;
};

// Shown while no message box is open and the plane shown in the hangar is damaged. Switches its
// own renderer, its direct children's renderers and the box and mesh colliders of all its
// descendants.
class ShowWhenCurrentPlaneDamaged : public PulsingMarker {
  ENG_COMPONENT(ShowWhenCurrentPlaneDamaged, PulsingMarker)
 protected:
  void test() override;
  void setItems(bool on) override;
};

// The tutorial markers: switch every renderer and box and mesh collider of the object and its
// descendants (inactive ones included); items switched on are handed to the dive-mode rule of
// the object (or of its parent), which may switch them off again.
class TutorialMarker : public PulsingMarker {
  ENG_COMPONENT(TutorialMarker, PulsingMarker)
 public:
  // The veto other visibility rules ask before they show an item: a hidden marker keeps it off.
  void UpdateVisibleItem(eng::Renderer* r) const;
  void UpdateVisibleItem(eng::Collider* c) const;
  // The reflected form of both.
  void UpdateVisibleItemOf(eng::Component* item);

 protected:
  void setItems(bool on) override;
};

// Shown at tutorial step `step` while no message box is open; destroyed once the tutorial is
// more than five steps past it.
class ShowWhenTutorial : public TutorialMarker {
  ENG_COMPONENT(ShowWhenTutorial, TutorialMarker)
 public:
  int step = 0;  // an eTutorial step

 protected:
  void test() override;
};

// Shown at any of the tutorial `steps` while none of `hideIfObjectActive` is itself active;
// destroyed once the tutorial is past `deleteStep`. Does not look at the message box.
class ShowWhenTutorials : public TutorialMarker {
  ENG_COMPONENT(ShowWhenTutorials, TutorialMarker)
 public:
  int deleteStep = 0;      // an eTutorial step
  std::vector<int> steps;  // eTutorial steps
  bool useUnscaledTime = false;
  std::vector<eng::Ref<eng::SceneObject>> hideIfObjectActive;

  ShowWhenTutorials() { pulse = false; }

 protected:
  [[nodiscard]] float interval() const override { return 0.2f; }
  [[nodiscard]] float clock() const override;
  void test() override;
};

// Blinks the gamepad button icon of a control (colour and scale) while the tutorial is at one of
// `steps` and none of `stopIfObjectActive` is itself active; stops for good once the tutorial is
// finished.
class AnimateActionIconWhenTutorials : public eng::Component {
  ENG_COMPONENT(AnimateActionIconWhenTutorials, eng::Component)
 public:
  std::vector<int> steps;  // eTutorial steps
  std::vector<eng::Ref<eng::SceneObject>> stopIfObjectActive;
  eng::Ref<ControllerSelectable> controllerSelectable;
  eng::Color blinkColor = eng::Color::white();
  eng::Vec3 blinkScale{1, 1, 1};
  float animationSpeed = 3;

  eng::Ref<eng::TextMesh> icon;  // the icon's text, once the control made one
  eng::Color originalColor = eng::Color::white();
  eng::Vec3 originalScale{1, 1, 1};
  bool animating = false;

  // The control made (or refreshed) its icon.
  void OnIconCreated(eng::SceneObject& iconObject);

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  void restoreIcon();
  int subscription_ = -1;
};
