// SelectNationMenu: the controller of the scene "ChooseNation"; InitNationOnClick: the action of
// one nation button.
//
// A nation button chooses the nation (its career of the current mode is loaded), the start
// button fades out into the introduction of a new career or the home base of a running one. On
// a first game on a tilt device without a gamepad the control-choice screen (`joysticScreen`)
// comes first; its buttons set the steering and then call OnStartGameYielded.
//
// On PC builds the nation buttons move into one row on their markers when the row fits the
// interface camera's view; otherwise they keep the two-row layout of the scene.
#pragma once

#include <string>
#include <vector>

#include "core/player.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"
#include "ui/show_when_script_condition.hpp"

class SelectNationMenu : public eng::Component {
  ENG_COMPONENT(SelectNationMenu, eng::Component)
 public:
  eng::Ref<eng::SceneObject> mainScreen;  // carries the screen's ControllerSelectionWindow
  // Nation buttons by nation number, and one marker per button for the one-row layout.
  std::vector<eng::Ref<eng::SceneObject>> nationButtons;
  std::vector<eng::Ref<eng::SceneObject>> buttonsPos1Row;
  eng::Ref<eng::SceneObject> joysticScreen;  // control choice of a first game on a tilt device

  bool loading = false;  // the scene change was accepted
  bool repos = false;    // the one-row layout has been considered

  // The start button.
  void OnStartGame();
  // The delayed load: fade out, then "Intro" without a finished mission, else "base".
  void OnStartGameYielded();
  // A steering button of the control-choice screen reports its flag; the choice is stored with
  // the interface settings and the delayed load starts.
  void OnControlChosen(bool useVirtualJoystick);
  void Condition_IsQuarnel(ShowWhenScriptConditionResult& result);
  void Condition_IsNotQuarnel(ShowWhenScriptConditionResult& result);

  void awake() override;
  void start() override;

 private:
  // Moves the buttons onto their markers when the row fits the view; hides the markers.
  void LayoutOneRow();
  eng::Task LoadTask(std::string scene);
};

class InitNationOnClick : public eng::Component {
  ENG_COMPONENT(InitNationOnClick, eng::Component)
 public:
  eNation nation = eNation::us;

  // Chooses the nation and tells the achievements.
  void Click();
};
