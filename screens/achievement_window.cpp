/*
 * Draws the achievement buttons and the detail window from the state kept by Achievements, and
 * pays out rewards. A button and the window are linked only by the static index
 * AchievementWindow::achievement: a click stores it through SetAchievement, which redraws nothing,
 * so the choice appears at the window's next Print. ClaimReward pays for that index, moves it to
 * the next claimable achievement and prints again.
 */
#include "screens/achievement_window.hpp"

#include <memory>
#include <string>

#include "core/achievements.hpp"
#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "ui/mui_message.hpp"

namespace {

// The upper bound is exclusive: with 42 achievements, 41 passes and 42 fails.
bool validIndex(int a) { return a >= 0 && a < Achievements::Num(); }

// The alpha of a renderer's own "_Color" shows a share; red, green and blue stay.
void setAlpha(const eng::Ref<eng::Renderer>& ref, float alpha) {
  eng::Renderer* r = ref.get();
  if (!r) return;
  const auto m = r->material();
  if (!m) return;
  eng::Color c = m->color();
  c.a = alpha;
  m->setColor(c);
}

// Puts an achievement's picture on an icon. An icon inside a clipped list already draws with a
// clipping material whose own copy holds the list's rectangle: it keeps that material and only
// takes the picture's texture, so the picture stays clipped to the list.
void showPicture(eng::Renderer* r, const std::shared_ptr<eng::Material>& picture) {
  if (!r) return;
  const auto shared = r->sharedMaterial();
  // The clip property is looked for on the shared material, so an ordinary icon goes straight to
  // the full replacement below.
  if (shared && shared->hasProperty("_ClipMinX")) {
    // Without a picture the texture is cleared, so the icon does not keep the one of an earlier
    // achievement.
    if (const auto own = r->material()) own->setMainTexture(picture ? picture->mainTexture() : nullptr);
    return;
  }
  r->setSharedMaterial(picture);
}

void show(const eng::Ref<eng::SceneObject>& ref, bool on) {
  if (eng::SceneObject* o = ref.get()) o->setActive(on);
}

}  // namespace

// ---- AchievementButton ----

void AchievementButton::Print() {
  // A bad index leaves the button as it was; unlike the window, it does not fall back to
  // achievement 0.
  if (!validIndex(achievment)) {
    eng::log::warnOnce("AchievementButton.index", "AchievementButton on \"{}\": achievement {} is outside 0..{}",
                       object().name(), achievment, Achievements::Num() - 1);
    return;
  }
  if (eng::Renderer* own = object().getComponent<eng::Renderer>()) {
    const auto m = own->material();
    if (m) {
      eng::Color c = m->color();
      // Progress is used directly as alpha: 0.25 gives a quarter-opaque backdrop.
      c.a = Achievements::GetProgressF(achievment);
      m->setColor(c);
    }
  }
  showPicture(icon.get(), Achievements::GetMaterial(achievment));
  if (eng::TextMesh* t = tm.get()) {
    t->setText(Achievements::IsReadyToClaim(achievment) ? Trl::Get("tClaimReward")
                                                        : Achievements::GetAName(achievment));
    // Sent after setText, so that receivers find the new text in place.
    eng::sendMessage(t->object(), mui_msg::TextChanged);
  }
}

void AchievementButton::Click() { AchievementWindow::SetAchievement(achievment); }

// ---- AchievementWindow ----

void AchievementWindow::SetAchievement(int a) {
  if (!validIndex(a)) {
    eng::log::warn("AchievementWindow - achievement {} is outside 0..{}; the choice stays {}", a,
                   Achievements::Num() - 1, achievement);
    return;
  }
  achievement = a;
}

void AchievementWindow::Print() {
  // The static is public and can be set without SetAchievement's check, so it is corrected here
  // and written back for later calls.
  if (!validIndex(achievement)) achievement = 0;
  const int a = achievement;
  if (eng::TextMesh* t = tName.get()) t->setText(Achievements::GetAName(a));
  setAlpha(progress, Achievements::GetProgressF(a));
  showPicture(icon.get(), Achievements::GetMaterial(a));
  const bool ready = Achievements::IsReadyToClaim(a);
  // Exactly one of the two buttons is switched on, so a waiting reward shows the claim in place of
  // the close button.
  show(claimRewardButton, ready);
  show(closeButton, !ready);
  if (eng::TextMesh* r = tReward.get()) {
    r->object().setActive(!Achievements::IsClosed(a));
    r->setText(Trl::Get("tReward") + ": " + std::to_string(Achievements::GetReward(a)));
  }
  if (eng::TextMesh* t = tm.get()) {
    t->setText(Achievements::GetDescription(a));
    eng::sendMessage(t->object(), mui_msg::TextChanged);
  }
}

void AchievementWindow::ClaimReward() {
  if (!validIndex(achievement)) achievement = 0;
  const int a = achievement;
  // Only a reached and unclaimed goal pays: a second press before the redraw pays nothing.
  if (Achievements::IsReadyToClaim(a)) {
    // Save comes last so that it runs with both the gold and the claimed mark set.
    Player::AddGold(Achievements::GetReward(a));
    Achievements::CloseAchievement(a);
    Player::Save();
  }
  // This search also runs when nothing was paid, so such a press still moves the window on or
  // closes it.
  const int next = Achievements::FindAchievementToClaim();
  if (next < 0) {
    // Print must precede the click: it switches on the close button, which stays hidden while a
    // reward is ready.
    Print();
    if (eng::SceneObject* c = closeButton.get()) eng::sendMessage(*c, mui_msg::Click);
    return;
  }
  achievement = next;
  Print();
}

// The strings are the registered names, so the spelling "achievment" is part of the binding.
ENG_REFLECT(AchievementButton) {
  t.field("achievment", &AchievementButton::achievment);
  t.field("tm", &AchievementButton::tm);
  t.field("icon", &AchievementButton::icon);
  t.message("Print", &AchievementButton::Print);
  t.message("Click", &AchievementButton::Click);
}

ENG_REFLECT(AchievementWindow) {
  t.field("tName", &AchievementWindow::tName);
  t.field("tm", &AchievementWindow::tm);
  t.field("tReward", &AchievementWindow::tReward);
  t.field("icon", &AchievementWindow::icon);
  t.field("progress", &AchievementWindow::progress);
  t.field("claimRewardButton", &AchievementWindow::claimRewardButton);
  t.field("closeButton", &AchievementWindow::closeButton);
  t.message("Print", &AchievementWindow::Print);
  t.message("ClaimReward", &AchievementWindow::ClaimReward);
}
