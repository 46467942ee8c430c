/*
 * Darkens and clears the screen around scene changes and shows a hint text meanwhile. `Out` and
 * `In` set up a ramp on the one registered `Fade`, and `UpdateScreen` advances it, first within
 * that call and then from `update()`. `black` counts fully dark frames, which take precedence over
 * the ramp. The hint is static: `Out` draws a new one, `In` shows it again, and `HintText` objects
 * read the same string.
 */
#include "screens/fade.hpp"

#include <algorithm>

#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/random.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"

namespace {
constexpr const char* kNoFade = "Add Fade Script to MUI_Camera object";
}

void Fade::Out(float time) {
  Fade* f = instance.get();
  if (!f) {
    eng::log::error("{}", kNoFade);
    return;
  }
  f->fade = true;
  f->fadeIn = false;
  f->StartTime = eng::Time::time();
  f->duration = time;
  // `black` stays: a fade-out begun during a fade-in's black frames first holds them.
  f->SetShown(true);
  // Applies the starting state at once instead of waiting for `update()`; with no black frames
  // pending, a duration of zero or less goes fully dark here.
  f->UpdateScreen();
  ChangeHint();
  f->ShowHint();
}

void Fade::In(float time) {
  Fade* f = instance.get();
  if (!f) {
    eng::log::error("{}", kNoFade);
    return;
  }
  f->fade = true;
  f->fadeIn = true;
  f->StartTime = eng::Time::time();
  f->black = kBlackFramesBeforeFadeIn;
  f->duration = time;
  f->SetShown(true);
  f->UpdateScreen();
  // The hint chosen when the last scene was left, so it stays on screen across the load.
  f->ShowHint();
}

bool Fade::IsFadingOut() {
  const Fade* f = instance.get();
  return f && f->fade && !f->fadeIn;
}

bool Fade::IsFadingIn() {
  const Fade* f = instance.get();
  return f && f->fade && f->fadeIn;
}

float Fade::GetVal() {
  const Fade* f = instance.get();
  // A hidden screen counts as clear, whatever alpha is left in `color`.
  return f && f->shown_ ? f->color.a : 0.0f;
}

void Fade::ChangeHint() {
  if (hintsNums.empty()) {
    // Numbers may have gaps; those found are kept until `resetStatics`, so the probing is not
    // repeated for each hint.
    for (int n = 0; n < 100; ++n)
      if (Trl::Has("tHint_" + std::to_string(n))) hintsNums.push_back(n);
  }
  const int count = static_cast<int>(hintsNums.size());
  if (count == 0) return;  // no hint: the text stays as it was
  // Hints open up with progress: with 40 hints, 0 finished missions allow only the first and 12
  // allow the first twelve.
  const int window = std::clamp(Player::finishedMissions, 1, count);
  int a = eng::Random::global().rangeInclusive(0, window - 1);
  if (Player::basicMode) {
    auto isAdvanced = [](int hint) {
      return std::find(std::begin(advancedMode_hints), std::end(advancedMode_hints), hint) !=
             std::end(advancedMode_hints);
    };
    // At most one pass over the list: when every hint is an advanced one, the old text stays.
    int tries = 0;
    while (isAdvanced(hintsNums[static_cast<std::size_t>(a)])) {
      if (++tries >= count) return;
      // The search wraps over the whole list, so in basic mode it may land on a hint beyond the
      // progress window.
      a = (a + 1) % count;
    }
  }
  text = Trl::Get("tHint_" + std::to_string(hintsNums[static_cast<std::size_t>(a)]));
}

void Fade::resetStatics() {
  instance.reset();
  text.clear();
  hintsNums.clear();
}

void Fade::awake() {
  // Must be set before `In` is called below, which finds its object through `instance`. The text
  // colours are also read before it, as the ramp builds on them and overwrites their alpha.
  instance = this;
  SetShown(false);
  if (const eng::TextMesh* t = textM.get()) textColor = t->color();
  if (const eng::TextMesh* t = textS.get()) textShadowColor = t->color();
  if (fadeInWhenCreated) In(2);
}

void Fade::update() { UpdateScreen(); }

void Fade::UpdateScreen() {
  const double now = eng::Time::time();
  // Remembered before the counter drops, so that the last black frame also skips the texts further
  // down.
  const bool holding = black > 0;
  if (holding) {
    --black;
    color.a = 1;
    // The start moves along during the hold, so the ramp begins at 0 after the black frames rather
    // than partway through.
    StartTime = now;
  } else if (!fade) {
    SetShown(false);
    return;
  } else {
    const double v = duration > 0 ? std::clamp((now - StartTime) / duration, 0.0, 1.0) : 1.0;
    color.a = static_cast<float>(v);
    if (v >= 1) {
      fade = false;
      // A finished fade-out stays dark for two more updates, and the third hides the screen. A
      // fade-in clears this hold again just below, so it is hidden at the next update.
      black = 2;
    }
    if (fadeIn) {
      color.a = 1.0f - static_cast<float>(v);
      black = 0;
    }
  }
  if (eng::Renderer* r = screen.get()) {
    if (auto m = r->material()) m->setColor("_Color", color);
  }
  // The black frames leave the texts as they are; a ramp fades them with the screen.
  if (holding) return;
  if (eng::TextMesh* t = textM.get()) t->setColor(eng::Color{textColor.r, textColor.g, textColor.b, color.a});
  if (eng::TextMesh* t = textS.get())
    t->setColor(eng::Color{textShadowColor.r, textShadowColor.g, textShadowColor.b, color.a});
}

void Fade::ShowHint() {
  for (const eng::Ref<eng::TextMesh>& ref : {textM, textS}) {
    if (eng::TextMesh* t = ref.get()) {
      t->setText(text);
      eng::sendMessage(t->object(), "TextChanged");
    }
  }
}

void Fade::SetShown(bool shown) {
  // Kept apart from the object's own state, so `GetVal` also works without a screen renderer.
  shown_ = shown;
  if (eng::Renderer* r = screen.get()) r->object().setActive(shown);
}

void HintText::awake() {
  if (eng::TextMesh* t = object().getComponent<eng::TextMesh>()) t->setText(Fade::text);
}

void HintText::onEnable() {
  // The first showing is the creation, which shows the current hint as it is.
  if (!created_) {
    created_ = true;
    return;
  }
  if (!changeWhenShown) return;
  // This replaces the shared hint, so a later `In` shows the same new text.
  Fade::ChangeHint();
  if (eng::TextMesh* t = object().getComponent<eng::TextMesh>()) t->setText(Fade::text);
  eng::sendMessage(object(), "TextChanged");
}

ENG_REFLECT(HintText) { t.field("changeWhenShown", &HintText::changeWhenShown); }

ENG_REFLECT(Fade) {
  t.field("screen", &Fade::screen);
  t.field("textM", &Fade::textM);
  t.field("textS", &Fade::textS);
  t.field("fadeInWhenCreated", &Fade::fadeInWhenCreated);
  t.field("color", &Fade::color);
}
