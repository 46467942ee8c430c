// CloudSave_Controller: the one owner of the cloud-save flow, kept across scene loads.
//
// The game reaches it for two things: after an important change it forgets when it last stored
// and asks for an upload of the changed local saves, and after every save was deleted it asks
// for an immediate upload of the now empty set. The controller decides whether an upload really
// starts: only for a logged-in account, only when the local set is newer than the account's
// known cloud copy, and at most once per the account's minimum delay between stores.
//
// At the first start of the cloud scene in a process it also decides where start-up goes on.
// This build has no cloud screens and no login request yet, so no login can have been stored
// from this build: on the day of the first start the stamp "CloudSave_FirstTime" is written and
// the main menu loads at once, and wherever a cloud screen would be shown the main menu loads
// as well, with a log line that says which screen was skipped.
#pragma once

#include <string_view>

#include "engine/core/time.hpp"
#include "engine/scene/reflect.hpp"
#include "online/cloud_save_saves.hpp"

class CloudSave_Controller : public eng::Component {
  ENG_COMPONENT(CloudSave_Controller, eng::Component)
 public:
  // The first controller created; later copies remove themselves.
  static inline eng::Ref<CloudSave_Controller> instance;

  // The controller; without one a new object "CloudSave_Controller" with a controller is
  // created (it has no screens and serves the background work only).
  static CloudSave_Controller& Instance();
  // When a controller exists: the next background store is not held back by the delay.
  static void ResetLastSendTime();

  // True until the cloud scene has been started once in this process.
  static inline bool firstRun = true;
  // The stored login (encrypting store) and the stamp of the first cloud scene start.
  static constexpr std::string_view prefsKeyEmail = "CloudSave_email";
  static constexpr std::string_view prefsKeyPassword = "CloudSave_password";
  static constexpr std::string_view prefsKeyNoAutologinNextTime = "CloudSave_noAutoLoginNextTime";
  static constexpr std::string_view prefsKeyFirstTime = "CloudSave_FirstTime";

  // True while the start-up background login runs. This build starts no login request, so the
  // menu's buttons are never held back by it.
  [[nodiscard]] bool IsLoggingIn() const { return backgroundLoginRunning; }
  // True when a controller exists and its background login runs (the menu asks this way, so
  // that asking never creates a controller).
  [[nodiscard]] static bool IsAnyLoggingIn() { return instance && instance->IsLoggingIn(); }
  // Decides what the cloud scene shows first (see the class comment).
  void StartFirstScreen();

  // The background upload of the exported local saves (see the class comment for the rules).
  void TrySendChangedLocalSave();
  // When logged in, an upload of the exported local saves at once, without comparison or
  // delay, and without counting as the last store.
  void TrySendDeletedSave();
  // The last store attempt is now.
  void SetLastStoreTime();

  eng::DateTime lastStoreTime;      // start of the last background or menu store
  bool lastStoreTimeValid = false;  // lastStoreTime holds a store
  bool destroyingUnwantedThis = false;
  bool startFirtScreen = false;         // run StartFirstScreen on the next frame
  bool backgroundLoginRunning = false;  // the start-up background login exists
  float backgroundLoginStartTime = 0;   // game time it started; 0 when none
  // Made by Instance() outside the cloud scene: such a controller decides no first screen.
  bool createdOutsideCloudScene = false;
  eng::Ref<eng::SceneObject> statusLineObject;  // the main menu's cloud status line, or none

  void awake() override;
  void update() override;
  void onDestroy() override;

  // Sets the status line of the current scene: the translation of a text key ("t..."), with the
  // menu's error prefix for texts that report an error. Dropped without a status line.
  void InfoMessage(const std::string& strMsg, bool warning);
  void InfoMessage(const std::string& strMsg1, const std::string& strMsg2, bool warning);

  static void resetStatics() {
    instance = nullptr;
    firstRun = true;
  }

 private:
  // Hands a set to the server's store request.
  void StartBackgroundStore(const CloudSave_Saves& local);
  // The status line and the background upload after every scene load.
  void OnSceneLoaded();
  // Leaves the cloud scene for the main menu.
  static void BackToMainMenu();
  void SetStatusLine(const std::string& t);
  int sceneLoadedSubscription_ = 0;
  static inline bool creatingOutsideCloudScene_ = false;
};
