#include "online/cloud_save_controller.hpp"

#include "core/daily_reward.hpp"
#include "core/platform.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/world.hpp"
#include "online/cloud_save_config.hpp"
#include "online/cloud_save_game_interface.hpp"
#include "online/cloud_save_store_login.hpp"
#include "online/cloud_save_user_session.hpp"
#include "ui/mui_message.hpp"

ENG_REFLECT(CloudSave_Controller) {}

void CloudSave_Controller::awake() {
  sceneLoadedSubscription_ =
      eng::World::current().subscribeSceneLoaded([this](const std::string&) { OnSceneLoaded(); });
  createdOutsideCloudScene = creatingOutsideCloudScene_;
  const bool first = !instance;
  destroyingUnwantedThis = !eng::claimKeptInstance(instance, *this);
  if (destroyingUnwantedThis) {
    // The cloud scene was opened again and brought its own copy: the kept controller takes over
    // the scene's part and shows the first screen of this visit on the next frame.
    instance->createdOutsideCloudScene = false;
    instance->startFirtScreen = true;
    return;
  }
  if (first) StartFirstScreen();
}

void CloudSave_Controller::onDestroy() {
  if (sceneLoadedSubscription_ != 0 && eng::World::hasCurrent())
    eng::World::current().unsubscribeSceneLoaded(sceneLoadedSubscription_);
  sceneLoadedSubscription_ = 0;
  if (instance.get() == this) instance = nullptr;
}

CloudSave_Controller& CloudSave_Controller::Instance() {
  if (!instance) {
    // Marked before it wakes (inside addComponent), so that it decides no first screen.
    creatingOutsideCloudScene_ = true;
    eng::SceneObject::create("CloudSave_Controller")->addComponent<CloudSave_Controller>();
    creatingOutsideCloudScene_ = false;
  }
  return *instance;
}

void CloudSave_Controller::BackToMainMenu() {
  if (CloudSave_GameInterface* game = CloudSave_GameInterface::instance.get()) {
    game->BackToMainMenuScene();
    return;
  }
  // Without the game binding the way back is still the main menu.
  eng::log::warn("CloudSave - no game interface, loading \"menu\" directly");
  (void)eng::World::current().requestSceneLoad("menu");
}

void CloudSave_Controller::StartFirstScreen() {
  if (createdOutsideCloudScene) return;
  const bool stored = !CloudSave_StoreLogin::GetString(std::string(prefsKeyEmail)).empty() &&
                      !CloudSave_StoreLogin::GetString(std::string(prefsKeyPassword)).empty();
  if (firstRun) {
    firstRun = false;
    const eng::DateTime now = eng::LocalClock::get().now();
    bool today = true;
    const std::string stamp = CloudSave_StoreLogin::GetString(std::string(prefsKeyFirstTime));
    if (stamp.empty()) {
      CloudSave_StoreLogin::SetString(std::string(prefsKeyFirstTime), DailyReward::ToSortable(now));
      if (!CloudSave_StoreLogin::Save()) eng::log::error("CloudSave - the first-start stamp could not be written");
    } else if (const std::optional<eng::DateTime> then = DailyReward::ParseSortable(stamp)) {
      const std::int64_t seconds = eng::secondsSinceEpoch(now) - eng::secondsSinceEpoch(*then);
      today = seconds < 24 * 60 * 60 && then->day == now.day;
    } else {
      // An unreadable stamp counts as an earlier day: the player is not new on this device.
      eng::log::warn("CloudSave - unreadable first-start stamp: {}", stamp);
      today = false;
    }
    if (today && !CloudSave_StoreLogin::HasKey(std::string(prefsKeyEmail))) {
      BackToMainMenu();
      return;
    }
    if (stored) {
      // The background login with the stored login belongs to the login request, which this
      // build does not have: the menu opens as it would while that login ran.
      eng::log::warn("CloudSave - stored login kept, no login request in this build");
      BackToMainMenu();
      return;
    }
    if (eng::prefs::plain().getInt("OpenSettingsOnStart", 0) >= 1) {
      BackToMainMenu();
      return;
    }
  }
  // Every remaining road shows a cloud screen (information, login or cloud menu), and this build
  // has none of them yet.
  const char* screen = CloudSave_UserSession::IsLoggedIn()                                    ? "menu"
                       : (stored || CloudSave_StoreLogin::HasKey(std::string(prefsKeyEmail))) ? "login"
                                                                                              : "information";
  eng::log::info("CloudSave - no {} screen in this build, back to the main menu", screen);
  BackToMainMenu();
}

void CloudSave_Controller::update() {
  if (destroyingUnwantedThis) return;
  if (startFirtScreen) {
    startFirtScreen = false;
    StartFirstScreen();
  }
}

void CloudSave_Controller::OnSceneLoaded() {
  if (destroyingUnwantedThis || instance.get() != this) return;
  CloudSave_GameInterface* game = CloudSave_GameInterface::instance.get();
  if (!game) return;
  statusLineObject = game->GetCloudStatusLineObject();
  if (CloudSave_UserSession::IsLoggedIn())
    InfoMessage("tCloudLoggedAsInfo", CloudSave_UserSession::logged_email, false);
  else
    InfoMessage("tCloudNotLoggedInInfo", false);
  if (game->CanSendChangedLocalSaveInCurrentLevel()) TrySendChangedLocalSave();
}

namespace {

std::string translated(const std::string& text) {
  if (CloudSave_GameInterface* game = CloudSave_GameInterface::instance.get()) return game->TranslateText(text);
  return text;
}

}  // namespace

void CloudSave_Controller::InfoMessage(const std::string& strMsg, bool warning) {
  (void)warning;  // the status line looks the same for warnings
  std::string t = translated(strMsg);
  if (strMsg.find("Error") != std::string::npos) t = translated("tCloudMainMenuMessagePrefix") + " " + t;
  SetStatusLine(t);
}

void CloudSave_Controller::SetStatusLine(const std::string& t) {
  eng::SceneObject* line = statusLineObject.get();
  if (!line) return;
  auto* text = line->getComponent<eng::TextMesh>();
  if (!text) return;
  text->setText(t);
  if (line->activeInHierarchy()) eng::sendMessage(*line, mui_msg::TextChanged);
}

void CloudSave_Controller::InfoMessage(const std::string& strMsg1, const std::string& strMsg2, bool warning) {
  std::string t = translated(strMsg1) + " " + translated(strMsg2);
  (void)warning;
  if (strMsg1.find("Error") != std::string::npos) t = translated("tCloudMainMenuMessagePrefix") + " " + t;
  SetStatusLine(t);
}

void CloudSave_Controller::ResetLastSendTime() {
  if (instance) instance->lastStoreTimeValid = false;
}

void CloudSave_Controller::SetLastStoreTime() {
  lastStoreTime = eng::LocalClock::get().now();
  lastStoreTimeValid = true;
}

namespace {

// The game side that exports the local saves; logged when a scene runs without it.
CloudSave_GameInterface* gameForUpload() {
  CloudSave_GameInterface* game = CloudSave_GameInterface::instance.get();
  if (!game) eng::log::warn("CloudSave - no game interface, local saves not sent");
  return game;
}

}  // namespace

void CloudSave_Controller::TrySendChangedLocalSave() {
  if (!CloudSave_UserSession::IsLoggedIn()) return;
  CloudSave_GameInterface* game = gameForUpload();
  if (!game) return;
  const CloudSave_Saves local = game->ExportGameSaves();
  if (CloudSave_UserSession::cloudSaveReceived &&
      game->CompareSave(local, CloudSave_UserSession::cloudSaves) != CloudSave_GameInterface::CompareSaveResult::Better)
    return;
  if (lastStoreTimeValid) {
    const eng::DateTime now = eng::LocalClock::get().now();
    const double ms =
        static_cast<double>(eng::secondsSinceEpoch(now) - eng::secondsSinceEpoch(lastStoreTime)) * 1000.0 +
        (now.millisecond - lastStoreTime.millisecond);
    if (ms / 60000.0 < CloudSave_UserSession::minimumDelayBetweenSavesInMinutes) return;
  }
  Instance().SetLastStoreTime();
  StartBackgroundStore(local);
}

void CloudSave_Controller::TrySendDeletedSave() {
  if (!CloudSave_UserSession::IsLoggedIn()) return;
  if (CloudSave_GameInterface* game = gameForUpload()) StartBackgroundStore(game->ExportGameSaves());
}

void CloudSave_Controller::StartBackgroundStore(const CloudSave_Saves& local) {
  // The server's store request is not part of this build: the upload stops here, visibly.
  eng::log::warn("CloudSave - background store of {} saves not sent: no server connection in this build",
                 local.GetSavesCount());
}
