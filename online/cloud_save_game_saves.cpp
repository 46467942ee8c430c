// The cloud's view of the local saves: the binding hands every request about save sets to the
// career's save records, which know the texts.
#include <string>

#include "core/player.hpp"
#include "engine/core/log.hpp"
#include "online/cloud_save_game.hpp"

namespace {

std::string gameplayOf(const CloudSave_Saves& saves) {
  const std::string name(CloudSave_Game::gameplaySaveName);
  return saves.HaveSave(name) ? saves.GetSave(name) : std::string();
}

}  // namespace

std::uint32_t CloudSave_Game::GetSaveCloudUserId() { return Player::GetSaveCloudUserId(); }

CloudSave_Saves CloudSave_Game::ExportGameSaves() {
  CloudSave_Saves saves;
  saves.AddSave(gameplaySaveName, Player::ExportGameplayCloudSave());
  return saves;
}

void CloudSave_Game::ImportGameSave(const CloudSave_Saves& cloudSaves) {
  for (int i = 0; i < cloudSaves.GetSavesCount(); ++i) {
    const std::string name = cloudSaves.GetSaveName(i);
    // Editor campaigns have no local store in this build yet; nothing else is ours to import.
    if (name != gameplaySaveName) eng::log::warn("Cloud save import: save '{}' skipped", name);
  }
  (void)Player::ImportGameplayCloudSave(gameplayOf(cloudSaves));
}

std::string CloudSave_Game::GetSavePreviewLabels() { return Player::GetSavePreviewLabels(); }

std::string CloudSave_Game::GetSavePreview(const CloudSave_Saves& save) { return Player::GetSavePreview(gameplayOf(save)); }

CloudSave_GameInterface::CompareSaveResult CloudSave_Game::CompareSave(const CloudSave_Saves& save1,
                                                                       const CloudSave_Saves& save2) {
  return static_cast<CompareSaveResult>(Player::CompareGameplayCloudSaves(gameplayOf(save1), gameplayOf(save2)));
}
