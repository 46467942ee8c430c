// A game binding for the cloud tests: its saves are one "gameplay" text "<line>:<n>" (the same
// line compares by n, different lines are a conflict, an empty set loses to any other), and it
// records what the cloud code asked of the game.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "online/cloud_save_game_interface.hpp"

namespace cloudtest {

// A set with that gameplay text, or an empty set for "".
CloudSave_Saves saves(const std::string& gameplay);

class GameDouble : public CloudSave_GameInterface {
  ENG_COMPONENT(GameDouble, CloudSave_GameInterface)
 public:
  using R = CompareSaveResult;

  CloudSave_Saves local;                     // the device's saves
  std::uint32_t saveCloudUserId = 0;         // the account they belong to; 0 = none
  bool refuseImport = false;                 // the game refuses every set
  std::optional<R> fixedCompare;             // every comparison answers this when set
  std::map<std::string, std::string> texts;  // translations; other keys come back as "[key]"
  bool bracketUnknownKeys = true;            // false: unknown keys come back unchanged
  std::string labels = "Rank\nGold";
  eng::Ref<eng::SceneObject> statusLine;  // the main menu's line, when a test gives one
  std::vector<std::string> events;        // "import", "wipe", "main menu", "conflict box"

  [[nodiscard]] int count(const std::string& what) const {
    return static_cast<int>(std::count(events.begin(), events.end(), what));
  }

  std::string TranslateText(const std::string& trl) override;
  std::string GetGameID() override { return "KZ3"; }
  std::string GetGameVersion() override { return "1.0.0.0"; }
  void BackToMainMenuScene() override { events.emplace_back("main menu"); }
  std::uint32_t GetSaveCloudUserId() override { return saveCloudUserId; }
  CloudSave_Saves ExportGameSaves() override { return local; }
  bool ImportGameSave(const CloudSave_Saves& cloudSaves) override;
  void DeleteLocalSaveOnRegister() override;
  std::string GetSavePreviewLabels() override { return labels; }
  std::string GetSavePreview(const CloudSave_Saves& save) override;
  R CompareSave(const CloudSave_Saves& save1, const CloudSave_Saves& save2) override;
  bool CanSendChangedLocalSaveInCurrentLevel() override { return true; }
  eng::SceneObject* GetCloudStatusLineObject() override { return statusLine.get(); }
  bool ShowCloudSavesConflictMessageBox() override {
    events.emplace_back("conflict box");
    return true;
  }
  void PlaySound(SoundType) override {}
  void OnShowCloudScreens() override {}
};

}  // namespace cloudtest
