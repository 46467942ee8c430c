// Translate and TranslateFormat: interface texts translated in place.
//
// Translate takes the text its object's TextMesh shows as the translation key (once; the key is
// kept in `oryginalText`) and shows Trl::Get of it; TranslateFormat shows Trl::GetFormat of the
// key with its one parameter. Both translate when they start and send "TextChanged" to their
// object so the text is laid out again. Objects without a TextMesh are left alone.
#pragma once

#include <string>

#include "engine/scene/reflect.hpp"

class Translate : public eng::Component {
  ENG_COMPONENT(Translate, eng::Component)
 public:
  std::string oryginalText;  // the key; empty until first use

  // Shows the translation of the key (the current text becomes the key when none is kept).
  void TranslateText();
  // Takes the current text as the key even if one was kept, then translates.
  void TranslateFromStart();
  void start() override { TranslateText(); }
};

class TranslateFormat : public eng::Component {
  ENG_COMPONENT(TranslateFormat, eng::Component)
 public:
  std::string param;         // the one format parameter (a "t" key is translated too)
  std::string oryginalText;  // the key; empty until first use

  // Shows Trl::GetFormat(key, param).
  void Translate();
  // Takes the current text as the key even if one was kept, then formats.
  void TranslateFromStart();
  void start() override { Translate(); }
};
