#include "online/cloud_save_controller.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/world.hpp"
#include "online/cloud_save_game_interface.hpp"
#include "online/cloud_save_user_session.hpp"

ENG_REFLECT(CloudSave_Controller) {}

void CloudSave_Controller::awake() { destroyingUnwantedThis = !eng::claimKeptInstance(instance, *this); }

void CloudSave_Controller::onDestroy() {
  if (instance.get() == this) instance = nullptr;
}

CloudSave_Controller& CloudSave_Controller::Instance() {
  if (!instance) eng::SceneObject::create("CloudSave_Controller")->addComponent<CloudSave_Controller>();
  return *instance;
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
