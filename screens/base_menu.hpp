// BaseMenu: the controller of the base scene, one per scene. It builds the base when the scene is
// created (the nation's base location, the colour style of the home country), switches the
// orbit camera between the airfield overview and the hangar interior, lets a gamepad step
// through the menu tabs, counts the open base windows (pop-ups wait for them) and hides the
// booster and utility buttons while one is open, and runs the deletion of the nation's save.
//
// `BaseWindow` marks a window of the base: while it is shown it locks the camera, hides the
// booster and utility buttons and counts as open. `BaseButton` is a menu button that shows a
// live value under its caption (achievements, the daily challenge or the gold bank).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

class MissionGenerator;
class MUI_click_ShowHideObjects;
class ControllerSelectionWindow;
class ControllerSelectable;
struct ShowWhenScriptConditionResult;
enum class eTutorial : int;

namespace eng {
class MeshRenderer;
class TextMesh;
}  // namespace eng

class BaseMenu : public eng::Component {
  ENG_COMPONENT(BaseMenu, eng::Component)
 public:
  // Zoom and limits of the two views.
  static constexpr float kOverviewZoom = 150;
  static constexpr int kOverviewZoomMax = 200;
  static constexpr int kOverviewZoomMin = 70;
  static constexpr float kHangarZoom = 10;
  static constexpr float kOverviewNearClip = 5;
  static constexpr float kHangarNearClip = 0.3f;
  // Frames after the first active frame at which a career counts as having reached the base.
  static constexpr int kFinishedMissionFrame = 4;

  // ---- set in the scene ----
  // Camera targets: 0 the overview, 1 the hangar.
  std::vector<eng::Ref<eng::SceneObject>> basePos;
  eng::Ref<eng::SceneObject> menuBase;  // root of the base menu (the settings hide it while remapping)
  eng::Ref<MissionGenerator> missionGenerator;
  // Buttons hidden while any window that asks for it is open.
  std::vector<eng::Ref<eng::SceneObject>> hideBoostersButtons;
  std::vector<eng::Ref<eng::SceneObject>> hideUtilsButtons;
  eng::Ref<eng::SceneObject> hangarCloseButton;
  // The tabs the tutorial selects for the gamepad ("Click" on the planes tab opens the plane grid).
  eng::Ref<eng::SceneObject> menuButtonPlanes;
  eng::Ref<eng::SceneObject> menuButtonHangar;
  eng::Ref<eng::SceneObject> menuButtonBriefing;
  // Tab selection markers; each may be absent.
  eng::Ref<eng::SceneObject> menuButtonsSelector1;
  eng::Ref<eng::SceneObject> menuButtonsSelector2;
  eng::Ref<eng::SceneObject> menuButtonsSelector3;
  // The click action whose hide list names every window of the base.
  eng::Ref<MUI_click_ShowHideObjects> allWIndowsHide;
  eng::Ref<ControllerSelectionWindow> controllerWindowMenuButtons;  // gamepad selection over the tabs
  eng::Ref<ControllerSelectable> controllerButtonPrevWnd;
  eng::Ref<ControllerSelectable> controllerButtonNextWnd;
  eng::Ref<ControllerSelectable> controllerButtonSettings;
  // Parallel lists: for a tutorial step, the tab the gamepad selects first.
  std::vector<eTutorial> preferredButtonsInTutorialKeys;
  std::vector<eng::Ref<eng::SceneObject>> preferredButtonsInTutorialValues;

  // ---- run time ----
  std::map<int, eng::Ref<eng::SceneObject>> preferredButtonsInTutorial;  // by tutorial step
  eng::Ref<eng::SceneObject> location;                                   // the instance of the nation's base location
  int areaType = 0;                                                      // climate of the home country, 0 to 4
  int hideBoostersButtonsCounter = 0;
  int hideUtilsButtonsCounter = 0;
  int openedBaseWindowsCounter = 0;
  bool haveJoystickUI = false;
  int lastButtonSelectionDirection = 1;

  // The controller of the loaded base scene, or none.
  static inline eng::Ref<BaseMenu> instance;
  // The hangar interior is the view shown.
  static inline bool hangarView = false;
  // The colour of selection frames while the interface is driven by a gamepad.
  static constexpr eng::Color selectorColorWithController{0, 0.78125f, 0, 1};

  // The two views: colour style, near clip plane of the base camera and its target and zoom.
  void Overview();
  void Hangar();
  // Asks twice, then fades out, deletes the nation's career and goes back to the menu.
  void OnDeleteSave();
  void OnMenuButtonSelectionPrev() { OnMenuButtonSelection(-1); }
  void OnMenuButtonSelectionNext() { OnMenuButtonSelection(1); }
  // Steps the tab selection of the gamepad one tab in `dir` (wrapping) and opens that tab.
  void OnMenuButtonSelection(int dir);
  // A tab's window closed itself right after opening: the gamepad selection opens a tab again
  // once no message box is in the way.
  void OnMenuTabForceClosed();
  void Condition_IsTutorialFinished(ShowWhenScriptConditionResult& result);

  // Each does nothing without a base scene. Hiding starts with the first request and ends with
  // the last; a decrease below zero logs "wrong counter".
  static void IncreaseHideBoostersButtons();
  static void DecreaseHideBoostersButtons();
  static void IncreaseHideUtilsButtons();
  static void DecreaseHideUtilsButtons();
  static void IncreaseOpenedBaseWindows();
  // Never below 0.
  static void DecreaseOpenedBaseWindows();
  // A base scene exists and at least one of its windows is open.
  [[nodiscard]] static bool IsOpenedAnyBaseWindow();
  // The colour style of the current view again (the message box hands the screen back).
  static void RestoreColorSet();
  // The editor's scene calls this when it is created; the editor has no base to build.
  static void InitInEditor() {}

  static void resetStatics() {
    instance.reset();
    hangarView = false;
  }

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void UpdateControlsForAttachedJoystick();
  [[nodiscard]] bool AnyWindowShown() const;
  void HideSelectors();
  eng::Task StartUp();
  eng::Task DeleteSaveTask();
  eng::Task ForceClosedTask();
  eng::TaskHandle deleting_;
};

class BaseWindow : public eng::Component {
  ENG_COMPONENT(BaseWindow, eng::Component)
 public:
  bool lockCamera = true;
  bool hideBoostersButtons = true;
  bool hideUtilsButtons = true;

  void onEnable() override;
  void onDisable() override;
};

class BaseButton : public eng::Component {
  ENG_COMPONENT(BaseButton, eng::Component)
 public:
  enum class eButtonType : int { achievements = 0, dailyChallange = 1, bank = 2 };

  eTutorial requiredTutorial{};  // shown from this tutorial step on
  eButtonType buttonType = eButtonType::achievements;
  eng::Ref<eng::TextMesh> label;
  eng::Ref<eng::MeshRenderer> progressBar;  // may be absent
  bool updated = false;                     // filled at least once

  // The caption and value line; the percentages show their integer part, so a challenge is at
  // 100% only once it is complete.
  [[nodiscard]] static std::string ValueText(eButtonType type, float progress);
  void UpdateButton();

  void start() override;
  void onEnable() override;

 private:
  eng::Task WaitForCareer();
  bool started_ = false;
};

ENG_ENUM_NAMES(BaseButton::eButtonType, {"achievements", 0}, {"dailyChallange", 1}, {"bank", 2});
