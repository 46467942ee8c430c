// CloudSave_Controller: the one owner of the cloud-save flow, kept across scene loads.
//
// It lives in the cloud scene "CloudSave" with the cloud screens and has four jobs:
// - at the first start of the cloud scene in a process it decides between a background login
//   with the stored login (and straight on to the main menu), a cloud screen, or the main menu
//   at once; on later visits it shows the screen that fits the login state;
// - it switches the screens of the cloud scene, which report every button to it;
// - it keeps the main menu's cloud status line, and after a successful background login compares
//   the cloud copy with the local saves: the conflict box, an upload, or an import;
// - it uploads changed local saves in the background (after every scene load, at most once per
//   the account's minimum delay, at once when the game asks after an important change), and it
//   ends background requests that take too long (login 10 s, store 15 s of game time).
//
// One background store runs at a time: a store asked for meanwhile waits, and when the running
// one ends or times out a fresh export is stored if it still is newer than the cloud copy.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/scene/reflect.hpp"
#include "online/cloud_save_coroutine_callback.hpp"
#include "online/cloud_save_saves.hpp"

class CloudSave_Screen;
class CloudSave_Screen_CloudInfo;
class CloudSave_Screen_Login;
class CloudSave_Screen_Menu;
class CloudSave_Screen_Message;
class CloudSave_Screen_TermsOfUse;
class CloudSave_ServerCoroutine_Login;
class CloudSave_ServerCoroutine_StoreGameSave;

class CloudSave_Controller : public eng::Component, public CloudSave_CoroutineCallback {
  ENG_COMPONENT(CloudSave_Controller, eng::Component)
 public:
  // The first controller created; later copies hand over their screens and remove themselves.
  static inline eng::Ref<CloudSave_Controller> instance;

  // The controller; without one a new object "CloudSave_Controller" with a controller is
  // created (it has no screens and serves the background work and the status line only).
  static CloudSave_Controller& Instance();
  // When a controller exists: the next background store is not held back by the delay.
  static void ResetLastSendTime();
  // True when the stored login is incomplete and either the first-start stamp is from an earlier
  // day or an e-mail was stored: the cloud scene would show a screen.
  [[nodiscard]] static bool WillOpenCloudStorageScene();

  // True until the cloud scene has been started once in this process.
  static inline bool firstRun = true;
  // The stored login (encrypting store) and the stamp of the first cloud scene start.
  static constexpr std::string_view prefsKeyEmail = "CloudSave_email";
  static constexpr std::string_view prefsKeyPassword = "CloudSave_password";
  static constexpr std::string_view prefsKeyNoAutologinNextTime = "CloudSave_noAutoLoginNextTime";
  static constexpr std::string_view prefsKeyFirstTime = "CloudSave_FirstTime";
  static constexpr std::string_view prefsKeyInfoScreenCount = "CloudInfoScreenCount";

  // ---- the cloud scene's screens (scene content; a later copy hands its own over) ----
  eng::Ref<CloudSave_Screen_CloudInfo> cloudInfoScreen;
  eng::Ref<CloudSave_Screen_CloudInfo> cloudInfoScreenLogin;
  eng::Ref<CloudSave_Screen_Login> loginScreen;
  eng::Ref<CloudSave_Screen_Login> autoLoginScreen;
  eng::Ref<CloudSave_Screen_Menu> menuScreen;
  eng::Ref<CloudSave_Screen> changePasswordScreen;
  eng::Ref<CloudSave_Screen> resetPasswordScreen;
  eng::Ref<CloudSave_Screen_Message> messageScreen;
  eng::Ref<CloudSave_Screen> settingsScreen;
  eng::Ref<CloudSave_Screen> deleteAccountScreen;
  eng::Ref<CloudSave_Screen_TermsOfUse> termsOfUseScreen;

  // ---- background requests (game time; 0 when none) ----
  eng::Ref<CloudSave_ServerCoroutine_Login> backgroundLoginCoroutine;
  float backgroundLoginStartTime = 0;
  eng::Ref<CloudSave_ServerCoroutine_StoreGameSave> backgroundStoreCoroutine;
  float backgroundStoreStartTime = 0;
  // A store was asked for while one ran: tried again when the running one is over.
  bool backgroundStorePending = false;

  eng::DateTime lastStoreTime;  // start of the last background or menu store
  bool lastStoreTimeValid = false;
  bool destroyingUnwantedThis = false;
  bool startFirtScreen = false;  // run StartFirstScreen on the next frame
  // The login screen was reached in the first cloud scene of the process: a successful manual
  // login then goes straight back to the main menu.
  bool manualFirstLoginScreen = false;
  bool showConflictMessageAfterLoadLevel = false;  // show the conflict box on the next frame
  eng::Ref<CloudSave_Screen> currentScreen;
  eng::Ref<eng::SceneObject> statusLineObject;  // the main menu's cloud status line, or none

  // ---- for the game ----
  // True while the start-up background login runs; the main menu refuses its start buttons.
  [[nodiscard]] bool IsLoggingIn() const;
  // True when a controller exists and its background login runs (asking never creates one).
  [[nodiscard]] static bool IsAnyLoggingIn() { return instance && instance->IsLoggingIn(); }
  // The background upload of the exported local saves: only logged in, outside the cloud scene,
  // when the local set is newer than the known cloud copy, and after the minimum delay.
  void TrySendChangedLocalSave();
  // When logged in, an upload of the exported local saves at once, without comparison or
  // delay, and without counting as the last store.
  void TrySendDeletedSave();
  // The last store attempt is now (local clock).
  void SetLastStoreTime();

  // ---- for the screens ----
  // Decides what the cloud scene shows first.
  void StartFirstScreen();
  // Deactivates the current screen and activates `screen` (none: no screen).
  void ShowScreen(CloudSave_Screen* screen);
  void ShowLoginScreen(bool autoLogin, bool manualFirstLogin);
  // The message screen as an OK/Cancel question.
  void ShowMessageScreen(const std::string& text, bool warning, CloudSave_Screen* backToScreen,
                         std::function<void(bool)> resultCallback);
  void ShowTermsOfUseScreen(const std::string& email, const std::string& password, bool newsletter);
  // The main menu's conflict box (shown only in the main menu scene).
  void ShowConflictMessage();
  // Records a received set as the session's cloud copy; with compareAndImport (and not from the
  // cloud menu) it is compared with the local saves: conflict box, upload or import.
  void OnReceivedCloudSave(CloudSave_Screen* onScreen, const CloudSave_Saves& cloudSaves, bool compareAndImport);
  // Records a stored set as the session's cloud copy, keeping the server's properties of saves
  // that were stored again.
  void OnSendSaveToCloud(CloudSave_Screen* onScreen, const CloudSave_Saves& localSaves);

  void On_CloudInfo_Yes();
  void On_CloudInfo_CloseToLogin();
  void On_CloudInfo_No();
  void On_CloudInfo_Back();
  void On_LoginScreen_Back();
  void On_LoginScreen_ShowInfo();
  void On_LoginScreen_LoggedIn();
  void On_LoginScreen_FailedAutoLogin();
  void On_LoginScreen_ResetPassword();
  void OnSelectScreen_ShowLogin(bool showRegister);
  void On_MenuScreen_Back();
  void On_MenuScreen_Settings();
  void On_ChangePasswordScreen_Back();
  void On_DeleteAccountScreen_Back();
  void On_MenuScreen_SetPassword();
  void On_SettingsScreen_ChangePassword();
  void On_MenuScreen_Logout();
  void On_SettingsScreen_Back();
  void On_SettingsScreen_ResetPassword();
  void On_ResetPasswordScreen_Back(bool backToSettings);
  void On_SettingsScreen_DeleteAccount();
  void On_DeleteAccountScreen_Deleted();
  void On_MessageScreen_Closed(CloudSave_Screen* backToScreen, const std::function<void(bool)>& resultCallback,
                               bool result);
  void On_TermsOfUseScreen_No();
  void On_TermsOfUseScreen_Completed();

  // ---- CloudSave_CoroutineCallback (the background requests report here) ----
  void OnStartCoroutine(CloudSave_ServerCoroutine& coroutine) override;
  void OnEndCoroutine(CloudSave_ServerCoroutine& coroutine) override;
  // Sets the status line of the current scene; texts that report an error get the menu's
  // prefix. Dropped without a status line.
  void InfoMessage(const std::string& strMsg, bool warning) override;
  void InfoMessage(const std::string& strMsg1, const std::string& strMsg2, bool warning) override;

  void awake() override;
  void update() override;
  void onDestroy() override;

  static void resetStatics() {
    instance = nullptr;
    firstRun = true;
  }

 private:
  // Starts a background store of `local`, or marks one pending while another runs.
  void StartBackgroundStore(const CloudSave_Saves& local);
  // Ends a background request (removed, forgotten); a pending store is tried afterwards.
  void EndBackgroundLogin();
  void EndBackgroundStore();
  // The status line and the background upload after every scene load.
  void OnSceneLoaded();
  // Leaves the cloud scene for the main menu.
  void BackToMainMenu();
  void SetStatusLine(const std::string& t);
  // Every screen reference, for the hand-over and for hiding them all.
  [[nodiscard]] std::vector<CloudSave_Screen*> Screens() const;
  [[nodiscard]] float GameTime() const;
  int sceneLoadedSubscription_ = 0;
  static inline bool creatingOutsideCloudScene_ = false;
  bool createdOutsideCloudScene_ = false;
  bool forcedStorePending_ = false;  // the waiting store is of deleted saves: sent without comparison
};
