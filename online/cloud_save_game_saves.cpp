// The cloud's view of the local saves: the binding hands every request about save sets to the
// career's save records, which know the texts.
#include "core/player.hpp"
#include "online/cloud_save_game.hpp"

std::uint32_t CloudSave_Game::GetSaveCloudUserId() { return Player::GetSaveCloudUserId(); }

CloudSave_Saves CloudSave_Game::ExportGameSaves() { return Player::ExportCloudSave(); }

void CloudSave_Game::ImportGameSave(const CloudSave_Saves& cloudSaves) { (void)Player::ImportCloudSave(cloudSaves); }

void CloudSave_Game::DeleteLocalSaveOnRegister() { Player::DeleteSaveOnRegisterNewCloudAccount(); }

std::string CloudSave_Game::GetSavePreviewLabels() { return Player::GetSavePreviewLabels(); }

std::string CloudSave_Game::GetSavePreview(const CloudSave_Saves& save) { return Player::GetSavePreview(save); }

CloudSave_GameInterface::CompareSaveResult CloudSave_Game::CompareSave(const CloudSave_Saves& save1,
                                                                       const CloudSave_Saves& save2) {
  return Player::CompareSave(save1, save2);
}
