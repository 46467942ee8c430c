// CloudSave_Translate: a fixed text of a cloud screen, translated through the game's binding.
//
// The cloud screens know nothing of the game's translations: the text their object shows when
// it first starts is the key, and the game interface (CloudSave_GameInterface::instance) turns
// it into the player's language. Without a game interface the text stays as it is, untranslated.
#pragma once

#include <string>

#include "engine/scene/reflect.hpp"

class CloudSave_Translate : public eng::Component {
  ENG_COMPONENT(CloudSave_Translate, eng::Component)
 public:
  std::string oryginalText;  // the key; empty until first found
  bool translated = false;

  void start() override { TranslateText(); }
  // Shows the translation of the key; the current text becomes the key when none is kept.
  void TranslateText();
  // Takes the current text as the key even when one was kept, then translates.
  void TranslateFromStart();
  [[nodiscard]] bool IsTranslated() const { return translated; }
};
