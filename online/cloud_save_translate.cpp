/*
 * Swaps the text mesh's wording for the game's translation of a remembered key, then sends
 * TextChanged to the object so that other components can react.
 */
#include "online/cloud_save_translate.hpp"

#include "engine/render/text_mesh.hpp"
#include "online/cloud_save_game_interface.hpp"

ENG_REFLECT(CloudSave_Translate) {
  t.field("oryginalText", &CloudSave_Translate::oryginalText);
  t.message("TranslateText", &CloudSave_Translate::TranslateText);
}

namespace {
const eng::MessageDef<void> kTextChanged{"TextChanged"};
}  // namespace

void CloudSave_Translate::TranslateText() {
  auto* text = getComponent<eng::TextMesh>();
  if (!text) return;
  // Kept before the game interface is looked up: repeated calls translate this key, not an earlier
  // translation.
  if (oryginalText.empty()) oryginalText = text->text();
  CloudSave_GameInterface* game = CloudSave_GameInterface::instance.get();
  if (!game) return;
  text->setText(game->TranslateText(oryginalText));
  eng::sendMessage(object(), kTextChanged);
  translated = true;
}

void CloudSave_Translate::TranslateFromStart() {
  if (auto* text = getComponent<eng::TextMesh>()) oryginalText = text->text();
  TranslateText();
}
