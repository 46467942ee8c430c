// The cloud's view of the local saves: the binding hands every request about save sets to the
// career's save records, which know the texts.
#include "core/player.hpp"
#include "online/cloud_save_game.hpp"

std::uint32_t CloudSave_Game::GetSaveCloudUserId() { return Player::GetSaveCloudUserId(); }

CloudSave_Saves CloudSave_Game::ExportGameSaves() { return Player::ExportCloudSave(); }

bool CloudSave_Game::ImportGameSave(const CloudSave_Saves& cloudSaves) { return Player::ImportCloudSave(cloudSaves); }

void CloudSave_Game::DeleteLocalSaveOnRegister() { Player::DeleteSaveOnRegisterNewCloudAccount(); }

std::string CloudSave_Game::GetSavePreviewLabels() { return Player::GetSavePreviewLabels(); }

std::string CloudSave_Game::GetSavePreview(const CloudSave_Saves& save) { return Player::GetSavePreview(save); }

CloudSave_GameInterface::CompareSaveResult CloudSave_Game::CompareSave(const CloudSave_Saves& save1,
                                                                       const CloudSave_Saves& save2) {
  // An empty set loses to any other and equals another empty one.
  const int a = save1.GetSavesCount();
  const int b = save2.GetSavesCount();
  if (a == 0 || b == 0) {
    if (a == 0 && b == 0) return CompareSaveResult::Equal;
    return a > 0 ? CompareSaveResult::Better : CompareSaveResult::Worse;
  }
  // The same saves with the same texts, in any order, need no look into the career.
  if (a == b) {
    bool same = true;
    for (int i = 0; i < a && same; ++i) same = save2.GetSave(save1.GetSaveName(i)) == save1.GetSave(i);
    if (same) return CompareSaveResult::Equal;
  }
  return Player::CompareSave(save1, save2);
}
