// MainMenu: the controller of the scene "menu".
//
// The menu starts a game (with the choice between the basic and the advanced mode, unless a
// stored mode skips it), switches the language, shows the version and the update notice, fills
// the credits, leads to the community and cloud scenes, quits, and deletes all saves through its
// own two-step yes/no box. The same box answers `MainMenu::ShowMessageBox` for the settings
// window. By itself it opens the advertising consent window, hands the promotion code its
// functions and keeps the cloud login indicator current.
//
// Every scene change sets `loading` in the same step; from then on start, cloud, community and
// exit presses do nothing, so a second press during a fade is lost. The same presses do nothing
// while the cloud controller's start-up login runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"
#include "ui/show_when_script_condition.hpp"

namespace eng {
class TextMesh;
}  // namespace eng

class MainMenu : public eng::Component {
  ENG_COMPONENT(MainMenu, eng::Component)
 public:
  // The menu of the loaded "menu" scene, or none.
  static inline eng::Ref<MainMenu> instance;

  // The menu's screens: each operation hides one of the first four and shows another; the box
  // is shown over them.
  eng::Ref<eng::SceneObject> mainScreen, selectModeScreen, settingsScreen, newLanguageChangeScreen, messageBoxWindow;
  // Number of nations with a save in each mode, on the mode screen (optional).
  eng::Ref<eng::TextMesh> selectModeAdvancedSavesCount, selectModeBasicSavesCount;
  // Version labels and the optional underline texts under them (same index).
  std::vector<eng::Ref<eng::TextMesh>> versionTexts, versionUnderscores;
  eng::Ref<eng::TextMesh> versionInfo;          // multi-line version information (optional)
  eng::Ref<eng::TextMesh> specialVersionInfo;   // test-build label (optional)
  eng::Ref<eng::TextMesh> updateAvailableInfo;  // newer-version notice with its address action (optional)
  eng::Ref<eng::SceneObject> testBuildText;     // hidden when the menu starts (optional)
  eng::Ref<eng::TextMesh> newLanguageChangeText;
  // The language button template and the markers one column right and one row down of it.
  eng::Ref<eng::SceneObject> langButtonTemplate, langButtonTemplateDx, langButtonTemplateDy;
  eng::Ref<eng::TextMesh> creditsText;  // optional
  eng::Ref<eng::TextMesh> messageBoxText;
  eng::Ref<eng::SceneObject> cloudLoggedOn, cloudLoggedOff;                // optional
  eng::Ref<eng::SceneObject> cloudConflictMessage;                         // optional: the conflict box
  eng::Ref<eng::SceneObject> buttonCommunityPromo, buttonCommunityNormal;  // optional

  // Run-time state.
  bool loading = false;                          // a scene change was accepted
  bool checkUpdateAvailableInfo = false;         // the newer-version notice is still to be checked
  int deleteSaveStep = 0;                        // the delete dialogue's step in the box: 1, 2, or 0 none
  std::function<void(bool)> messageBoxCallback;  // receiver of a box opened by ShowMessageBox
  bool lastCloudLogged = false;                  // login state the indicator shows

  // ---- button operations ----
  void OnStartGame();
  // The mode button: 1 advanced, 0 basic.
  void OnStartGameMode(int advanced);
  // Loads the nation scene with the mode already set.
  void OnStartGameModeConfirm();
  void OnStartCommunity();
  void OnCloud();
  // The cloud conflict box's "later": the box goes, the menu's panels come back.
  void OnCloudConflictLater();
  void OnExit();
  void SaveSettings();
  void SetLanguage(const std::string& lan);
  void OnApplyNewLanguageChange();
  void UpdateCreditsText();
  void OnDeleteSave();
  void OnMessageBoxYes();
  void OnMessageBoxNo();
  void Condition_IsQuarnel(ShowWhenScriptConditionResult& result);
  void Condition_IsNotQuarnel(ShowWhenScriptConditionResult& result);

  // Shows the menu's box with `msg` and hands the answer to `callback`. False, and nothing shown,
  // without a main menu.
  static bool ShowMessageBox(const std::string& msg, std::function<void(bool)> callback);

  // The delayed load of the nation scene; nothing once `loading` is set.
  void OnStartGameYielded();

  // The version line shown under the version texts: the translated "tVersionInfo<version>"
  // when the table has it, else "Ver. <version>", with the platform-tagged lines filtered.
  [[nodiscard]] static std::string VersionInformation(const std::string& version);

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  static void resetStatics() { instance = nullptr; }

 private:
  void BuildLanguageButtons();
  void FillVersionTexts();
  void OpenConsentWindow();
  void ShowCloudIndicator(bool logged);
  // The refusal shared by the start, mode, cloud and community buttons.
  [[nodiscard]] bool StartRefused() const;
  eng::Task LoadNationSceneTask();
  eng::Task LoadSceneAfterFadeTask(std::string scene, float delay);
  eng::Task QuitAfterFadeTask();
  eng::Task ShowDeleteMessage(int step);
};
