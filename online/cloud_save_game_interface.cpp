/*
 * Keeps the one game binding reachable through `instance` and gives its operations fallback
 * bodies. A fallback logs an error and returns an empty or neutral value, so a forgotten override
 * shows up in the log while the caller carries on. The instance is claimed in awake and released
 * in onDestroy.
 */
#include "online/cloud_save_game_interface.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/world.hpp"

ENG_REFLECT(CloudSave_GameInterface) {}

namespace {
void mustBeImplemented() { eng::log::error("must be implemented"); }
}  // namespace

// A failed claim marks this copy as unwanted, while the reference stays with the earlier holder.
void CloudSave_GameInterface::awake() { destroyingUnwantedThis = !eng::claimKeptInstance(instance, *this); }

void CloudSave_GameInterface::onDestroy() {
  // Only the holder clears the reference; otherwise destroying a surplus copy would cut off the
  // binding still in use.
  if (instance.get() == this) instance = nullptr;
}

std::string CloudSave_GameInterface::GetTextsLanguageID() {
  mustBeImplemented();
  return {};
}
std::string CloudSave_GameInterface::TranslateText(const std::string&) {
  mustBeImplemented();
  return {};
}
std::string CloudSave_GameInterface::GetGameID() {
  mustBeImplemented();
  return {};
}
std::string CloudSave_GameInterface::GetGameVersion() {
  mustBeImplemented();
  return {};
}
void CloudSave_GameInterface::BackToMainMenuScene() { mustBeImplemented(); }
std::uint32_t CloudSave_GameInterface::GetSaveCloudUserId() {
  mustBeImplemented();
  return 0;
}
CloudSave_Saves CloudSave_GameInterface::ExportGameSaves() {
  mustBeImplemented();
  return {};
}
bool CloudSave_GameInterface::ImportGameSave(const CloudSave_Saves&) {
  mustBeImplemented();
  return false;
}
void CloudSave_GameInterface::DeleteLocalSaveOnRegister() { mustBeImplemented(); }
std::string CloudSave_GameInterface::GetSavePreviewLabels() {
  mustBeImplemented();
  return {};
}
std::string CloudSave_GameInterface::GetSavePreview(const CloudSave_Saves&) {
  mustBeImplemented();
  return {};
}
// Equal reports no difference, so the fallback names neither set as the newer one.
CloudSave_GameInterface::CompareSaveResult CloudSave_GameInterface::CompareSave(const CloudSave_Saves&,
                                                                                const CloudSave_Saves&) {
  mustBeImplemented();
  return CompareSaveResult::Equal;
}
// Unlike the other yes/no fallbacks, which answer false, this one answers true and so does not
// hold back an upload.
bool CloudSave_GameInterface::CanSendChangedLocalSaveInCurrentLevel() {
  mustBeImplemented();
  return true;
}
eng::SceneObject* CloudSave_GameInterface::GetCloudStatusLineObject() {
  mustBeImplemented();
  return nullptr;
}
bool CloudSave_GameInterface::ShowCloudSavesConflictMessageBox() {
  mustBeImplemented();
  return false;
}
void CloudSave_GameInterface::PlaySound(SoundType) { mustBeImplemented(); }
void CloudSave_GameInterface::OnShowCloudScreens() { mustBeImplemented(); }
