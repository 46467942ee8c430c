// CloudSave_Game: the game's side of the cloud-save binding, and the switch that says whether
// this build has a cloud save at all.
//
// Start-up and the main menu ask IsCloudEnabled() whether the cloud scene exists for this
// build. The component forwards the cloud code's requests to the game: translations to Trl,
// the way back to the main menu, the main menu's status line and conflict box, and the click
// sound. The save work (export, import, preview, comparison, deletion) belongs to the career's
// save records (Player), to which these operations hand every request unchanged.
#pragma once

#include <string_view>

#include "online/cloud_save_game_interface.hpp"

class CloudSave_Game : public CloudSave_GameInterface {
  ENG_COMPONENT(CloudSave_Game, CloudSave_GameInterface)
 public:
  static constexpr std::string_view gameID = "KZ3";  // the game's id on the cloud server
  static constexpr std::string_view gameVersion = "1.0.0.0";
  static constexpr std::string_view gameplaySaveName = "gameplay";  // the main cloud save

  // True unless the build keeps no saves (Platform::testVersionWithoutSaves) or is the Nintendo
  // Switch build; true in this build.
  [[nodiscard]] static bool IsCloudEnabled();

  // Trl::GetLanguage().
  [[nodiscard]] std::string GetTextsLanguageID() override;
  // Trl::Get(trl) for a non-empty text beginning with "t"; anything else unchanged.
  [[nodiscard]] std::string TranslateText(const std::string& trl) override;
  [[nodiscard]] std::string GetGameID() override { return std::string(gameID); }
  [[nodiscard]] std::string GetGameVersion() override { return std::string(gameVersion); }
  // Loads the scene "menu".
  void BackToMainMenuScene() override;
  // Always true: a background store may start after any scene load.
  [[nodiscard]] bool CanSendChangedLocalSaveInCurrentLevel() override { return true; }
  // "MUI_Camera", then "MENU/Anchor lower left/Cloud_Status_Text" inside it; nullptr otherwise.
  [[nodiscard]] eng::SceneObject* GetCloudStatusLineObject() override;
  // In the scene "menu": hides the menu's panels and shows "MUI_Camera"'s "CloudConflictMessage".
  bool ShowCloudSavesConflictMessageBox() override;
  // ClickButton: interface sound 0.
  void PlaySound(SoundType sndType) override;
  void OnShowCloudScreens() override {}

  // ---- the save set (forwarded to the career's save records) ----
  // The start account of the local common save; 0 without one.
  [[nodiscard]] std::uint32_t GetSaveCloudUserId() override;
  // "gameplay" = the GameplayCloudSave text, then the editor's campaigns.
  [[nodiscard]] CloudSave_Saves ExportGameSaves() override;
  // Replaces the local saves by the set (Player::ImportCloudSave).
  [[nodiscard]] bool ImportGameSave(const CloudSave_Saves& cloudSaves) override;
  // Deletes every local save, leaving the cloud alone (a new account was registered).
  void DeleteLocalSaveOnRegister() override;
  [[nodiscard]] std::string GetSavePreviewLabels() override;
  [[nodiscard]] std::string GetSavePreview(const CloudSave_Saves& save) override;
  // An empty set against a full one, then the same saves with the same texts (Equal), and
  // otherwise by the two sets' "gameplay" texts: identities first, then change counters.
  [[nodiscard]] CompareSaveResult CompareSave(const CloudSave_Saves& save1, const CloudSave_Saves& save2) override;
};
