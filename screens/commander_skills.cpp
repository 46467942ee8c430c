/*
 * Lists the commander's skills as buttons and sells their levels in one shared window. A click on
 * a `SkillButton` passes its skill and icon material to `SkillBuyWindow::SetSkill`, which shows
 * the window and prints it. Both ways of buying, reputation and token, check the level limit and
 * take their payment first, then meet in `learn`, which applies the level and saves. Levels are
 * not kept here but read from `Player` whenever they are needed.
 */
#include "screens/commander_skills.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "core/economy.hpp"
#include "core/premium.hpp"
#include "core/trl.hpp"
#include "engine/math/mathf.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "missions/mission_generator.hpp"
#include "missions/radio.hpp"
#include "screens/menu_pilots.hpp"
#include "screens/message_box.hpp"

namespace {

constexpr int kMaxLevel = 5;

void textChanged(eng::TextMesh* t) {
  // Text on a hidden object is set without a message, and a null text is accepted so callers need
  // no test of their own.
  if (t && t->object().activeInHierarchy()) eng::sendMessage(t->object(), "TextChanged", {}, eng::Receiver::Optional);
}

std::string skillKey(eSkills s) { return "tSkillB_" + std::to_string(static_cast<int>(s)); }

}  // namespace

// ---- SkillButton ----

void SkillButton::onEnable() {
  Print();
  // Showing the buttons closes the buy window, so the list does not come up with an earlier skill
  // still open.
  if (SkillBuyWindow* w = skillBuyWindow.get()) w->object().setActive(false);
}

void SkillButton::Print() {
  SetPilotLevelBar(progress.get(), Player::GetSkill(skill));
  if (eng::TextMesh* t = tm.get()) {
    t->setText(Trl::Get(skillKey(skill)));
    textChanged(t);
  }
}

void SkillButton::Click() {
  SkillBuyWindow* w = skillBuyWindow.get();
  if (!w) return;
  const eng::Renderer* r = icon.get();
  // Without an icon a null material is passed, and the window then keeps the icon it had.
  w->SetSkill(skill, r ? r->sharedMaterial() : nullptr);
}

// ---- SkillBuyWindow ----

int SkillBuyWindow::level() const { return Player::GetSkill(skill); }

void SkillBuyWindow::SetSkill(eSkills s, const std::shared_ptr<eng::Material>& m) {
  // Set before the window is activated, because `onEnable` prints whatever skill is stored. The
  // explicit `Print` below serves a window that was already open.
  skill = s;
  if (eng::Renderer* r = icon.get(); r && m) r->setSharedMaterial(m);
  object().setActive(true);
  Print();
}

void SkillBuyWindow::onEnable() { Print(); }

int SkillBuyWindow::Price() const {
  const int l = level();
  if (l > kMaxLevel - 1) return 0;
  const float f = Premium::HasBooster(static_cast<int>(eBooster::officer)) ? 0.5f : 1.0f;
  // Level 0 costs 10 and level 3 costs 40, or 20 with the booster. A negative level is priced like
  // level 0.
  return eng::truncToInt(f * static_cast<float>(kPriceStep * std::max(l, 0) + kPriceStep));
}

void SkillBuyWindow::Print() {
  SetPilotLevelBar(progress.get(), level());
  if (eng::TextMesh* t = tm.get()) t->setText(Trl::Get(skillKey(skill)));
  if (eng::TextMesh* t = tmD.get()) {
    t->setText(Trl::Get(skillKey(skill) + "_D") + " ");
    textChanged(t);
  }
  const int price = Price();
  if (eng::TextMesh* p = tmP.get()) {
    p->setText(std::to_string(price));
    // The price is shown or hidden through its parent object, and this comes before `textChanged`,
    // which skips a text that is not active.
    if (eng::Transform* parent = p->object().transform().parent()) parent->object().setActive(price > 0);
    textChanged(p);
  }
  if (eng::SceneObject* b = tokenButton.get()) b->setActive(price > 0 && Premium::HasToken(eToken::learnSkill));
}

void SkillBuyWindow::Click() {
  // This test has to precede the price test: at the last level the price is 0, which any
  // reputation of 0 or more would cover.
  if (level() > kMaxLevel - 1) return;
  const int price = Price();
  if (Player::GetExp() < price) {
    Radio::MessageBase("NotEnoughReputation");
    MessageBox::Show(Trl::Get("t_NotEnoughReputation"));
    return;
  }
  Player::AddExp(-price);
  learn();
}

void SkillBuyWindow::LearnByToken() {
  // Checked before the token is removed, so that a token is not used up at the last level.
  if (level() >= kMaxLevel) return;
  // Without a token spent nothing is learnt.
  if (!Premium::RemoveToken(eToken::learnSkill)) return;
  learn();
}

void SkillBuyWindow::learn() {
  // The level must rise first, since the window and the recomputed reward both depend on it;
  // saving comes last so that it takes in all the changes.
  Player::AddSkill(skill);
  Print();
  MissionGenerator::ReGenerateReward();
  MissionGenerator::PrintS();
  Premium::LearnSkill();
  Player::Save();
}

ENG_REFLECT(SkillButton) {
  t.field("skill", &SkillButton::skill);
  t.field("tm", &SkillButton::tm);
  t.field("skillBuyWindow", &SkillButton::skillBuyWindow);
  t.field("icon", &SkillButton::icon);
  t.field("progress", &SkillButton::progress);
  t.message("Print", &SkillButton::Print);
  t.message("Click", &SkillButton::Click);
}

ENG_REFLECT(SkillBuyWindow) {
  t.field("skill", &SkillBuyWindow::skill);
  t.field("icon", &SkillBuyWindow::icon);
  t.field("progress", &SkillBuyWindow::progress);
  t.field("tm", &SkillBuyWindow::tm);
  t.field("tmD", &SkillBuyWindow::tmD);
  t.field("tmP", &SkillBuyWindow::tmP);
  t.field("tokenButton", &SkillBuyWindow::tokenButton);
  t.message("Print", &SkillBuyWindow::Print);
  t.message("Click", &SkillBuyWindow::Click);
  t.message("LearnByToken", &SkillBuyWindow::LearnByToken);
}
