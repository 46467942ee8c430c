// CloudSave_GameInterface: how the cloud-save code sees the game.
//
// The cloud code knows nothing of careers and records; for everything game-specific (identity,
// translation, the scene to return to, export, import, preview and comparison of save sets, the
// main menu's status line and conflict box, the click sound) it calls the virtual operations of
// the one instance of this component, which is kept across scene loads. The game's
// implementation is CloudSave_Game. The base versions log "must be implemented" and answer an
// empty value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/reflect.hpp"
#include "online/cloud_save_saves.hpp"

class CloudSave_GameInterface : public eng::Component {
  ENG_COMPONENT(CloudSave_GameInterface, eng::Component)
 public:
  // How a first save set stands against a second one.
  enum class CompareSaveResult : int { Equal = 0, Better = 1, Worse = 2, Conflict = 3 };
  enum class SoundType : int { ClickButton = 0 };

  // The first instance created; later copies remove themselves. None before one exists.
  static inline eng::Ref<CloudSave_GameInterface> instance;
  bool destroyingUnwantedThis = false;

  // Becomes the instance and stays across loads, or removes a later copy.
  void awake() override;
  // Clears the instance when it is this one.
  void onDestroy() override;

  // The code of the texts' language.
  [[nodiscard]] virtual std::string GetTextsLanguageID();
  // The translation of a text key; other texts unchanged.
  [[nodiscard]] virtual std::string TranslateText(const std::string& trl);
  // The game's id and version for the cloud server.
  [[nodiscard]] virtual std::string GetGameID();
  [[nodiscard]] virtual std::string GetGameVersion();
  // Leaves the cloud screens for the main menu scene.
  virtual void BackToMainMenuScene();
  // The cloud account id recorded in the local saves; 0 = none.
  [[nodiscard]] virtual std::uint32_t GetSaveCloudUserId();
  // The local saves as a set, made afresh on each call.
  [[nodiscard]] virtual CloudSave_Saves ExportGameSaves();
  // Replaces the local saves by the set's content; false when the game refused the set (the
  // local saves are then unchanged).
  [[nodiscard]] virtual bool ImportGameSave(const CloudSave_Saves& cloudSaves);
  // Deletes every local save without touching the cloud (a new account was registered).
  virtual void DeleteLocalSaveOnRegister();
  // The translated row labels of a save preview, one per line.
  [[nodiscard]] virtual std::string GetSavePreviewLabels();
  // The preview values of a set, one per line, matching the labels.
  [[nodiscard]] virtual std::string GetSavePreview(const CloudSave_Saves& save);
  // How save1 stands against save2.
  [[nodiscard]] virtual CompareSaveResult CompareSave(const CloudSave_Saves& save1, const CloudSave_Saves& save2);
  // Whether a background store may start after the current scene load.
  [[nodiscard]] virtual bool CanSendChangedLocalSaveInCurrentLevel();
  // The main menu's cloud status line, or nullptr.
  [[nodiscard]] virtual eng::SceneObject* GetCloudStatusLineObject();
  // Shows the main menu's conflict box; true when it was shown.
  virtual bool ShowCloudSavesConflictMessageBox();
  // Plays the interface sound of that kind.
  virtual void PlaySound(SoundType sndType);
  // Told when the cloud screens are about to show.
  virtual void OnShowCloudScreens();

  // Back to the program-start state (tests).
  static void resetStatics() { instance = nullptr; }
};
