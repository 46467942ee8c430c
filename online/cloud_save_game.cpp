/*
 * Serves the cloud code's requests that concern the running game: texts, the way back to the menu,
 * menu objects and the click sound. Menu objects are looked up anew on each call and no pointer to
 * them is kept, so a scene change leaves nothing stale here. Callers must cope with nullptr or
 * false when the menu is not loaded.
 */
#include "online/cloud_save_game.hpp"

#include "core/mui_sound.hpp"
#include "core/platform.hpp"
#include "core/text_rules.hpp"
#include "core/trl.hpp"
#include "engine/scene/world.hpp"

ENG_REFLECT(CloudSave_Game) {}

bool CloudSave_Game::IsCloudEnabled() { return !Platform::testVersionWithoutSaves() && !Platform::nintendoSwitch(); }

std::string CloudSave_Game::GetTextsLanguageID() { return Trl::GetLanguage(); }

std::string CloudSave_Game::TranslateText(const std::string& trl) {
  // Server texts and e-mail addresses pass through; only text keys are looked up.
  if (!trl.empty() && trl.front() == 't') return Trl::Get(trl);
  return trl;
}

void CloudSave_Game::BackToMainMenuScene() { (void)eng::World::current().requestSceneLoad("menu"); }

eng::SceneObject* CloudSave_Game::GetCloudStatusLineObject() {
  eng::SceneObject* camera = eng::SceneObject::find("MUI_Camera");
  if (!camera) return nullptr;
  eng::Transform* line = camera->transform().find("MENU/Anchor lower left/Cloud_Status_Text");
  return line ? &line->object() : nullptr;
}

// False means nothing was changed: the scene, camera and box are checked before the menu is
// hidden, so a missing box cannot leave the player with an empty menu.
bool CloudSave_Game::ShowCloudSavesConflictMessageBox() {
  if (!textrules::equalsIgnoreCase(eng::World::current().sceneName(), "menu")) return false;
  eng::SceneObject* camera = eng::SceneObject::find("MUI_Camera");
  if (!camera) return false;
  eng::Transform* box = camera->transform().find("CloudConflictMessage");
  if (!box) return false;
  if (camera->getComponent("MUI_setup_ShowHide")) eng::sendMessage(*camera, "MUISetupHideAll", true);
  box->object().setActive(true);
  return true;
}

void CloudSave_Game::PlaySound(SoundType sndType) {
  if (sndType == SoundType::ClickButton) MUI_Sound::Play(0);
}
