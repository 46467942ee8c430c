/*
 * Replaces the text of a TextMesh by its translation while keeping the original as the key. Both
 * components look the key up through Trl, set the result and then announce the change to their
 * object.
 */
#include "core/translate.hpp"

#include "core/trl.hpp"
#include "engine/render/text_mesh.hpp"

ENG_REFLECT(Translate) {
  t.field("oryginalText", &Translate::oryginalText);
  t.message("TranslateText", &Translate::TranslateText);
}

ENG_REFLECT(TranslateFormat) {
  t.field("param", &TranslateFormat::param);
  t.field("oryginalText", &TranslateFormat::oryginalText);
}

namespace {
const eng::MessageDef<void> kTextChanged{"TextChanged"};
}  // namespace

void Translate::TranslateText() {
  auto* text = getComponent<eng::TextMesh>();
  if (!text) return;
  // Keeping the first text lets a later call, as after a language change, look up the key and not
  // the translation already shown.
  if (oryginalText.empty()) oryginalText = text->text();
  text->setText(Trl::Get(oryginalText));
  eng::sendMessage(object(), kTextChanged);
}

void Translate::TranslateFromStart() {
  if (auto* text = getComponent<eng::TextMesh>()) oryginalText = text->text();
  TranslateText();
}

void TranslateFormat::Translate() {
  auto* text = getComponent<eng::TextMesh>();
  if (!text) return;
  if (oryginalText.empty()) oryginalText = text->text();
  text->setText(Trl::GetFormat(oryginalText, param));
  eng::sendMessage(object(), kTextChanged);
}

void TranslateFormat::TranslateFromStart() {
  if (auto* text = getComponent<eng::TextMesh>()) oryginalText = text->text();
  Translate();
}
