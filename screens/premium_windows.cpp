/*
 * Draws the detail windows for a token, a booster, the daily challenge and the bank from the
 * shared state in Tokens, Premium and Trl. The token and booster windows ask Tokens for the chosen
 * kind at each draw, so the choice has to be stored before the window is shown. Text is set first
 * and then announced with TextChanged. A token press changes Player or the armed flag in Premium
 * and saves at the end, while a claim pays, closes the challenge, saves and redraws.
 */
#include "screens/premium_windows.hpp"

#include <string>

#include "core/player.hpp"
#include "core/premium.hpp"
#include "core/tokens.hpp"
#include "core/trl.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "screens/message_box.hpp"
#include "ui/mui_message.hpp"

namespace {

// The string is stored before TextChanged goes out, so a receiver already finds the new text. A
// missing text is skipped.
void setText(const eng::Ref<eng::TextMesh>& ref, const std::string& s) {
  eng::TextMesh* t = ref.get();
  if (!t) return;
  t->setText(s);
  eng::sendMessage(t->object(), mui_msg::TextChanged);
}

void show(const eng::Ref<eng::SceneObject>& ref, bool on) {
  if (eng::SceneObject* o = ref.get()) o->setActive(on);
}

// Only the upper end is checked: a list shorter than four entries is fine, but `i` must not be
// negative.
void showButton(const std::vector<eng::Ref<eng::SceneObject>>& list, int i, bool on) {
  if (i < static_cast<int>(list.size())) show(list[static_cast<std::size_t>(i)], on);
}

int tokenValue(eToken t) { return static_cast<int>(t); }

}  // namespace

// ---- TokenWindow ----

void TokenWindow::onEnable() {
  const int t = tokenValue(Tokens::token);
  // With no buttons, or an empty first entry, an armed token falls through to the normal drawing.
  if (Premium::IsUsed(t) && !buttons.empty()) {
    // An armed mission token opened again is disarmed straight away: the use button's own click
    // actions toggle it and close the window, so there is nothing to draw.
    if (eng::SceneObject* b = buttons.front().get()) {
      // The click goes to the button object, not to this window's own Click(), so whatever is
      // wired to the button runs as for a real press.
      eng::sendMessage(*b, mui_msg::Click);
      return;
    }
  }
  Print();
}

void TokenWindow::start() {
  if (!Premium::IsUsed(tokenValue(Tokens::token))) Print();
}

void TokenWindow::Print() {
  const int t = tokenValue(Tokens::token);
  setText(tm, Premium::GetTokenName(t));
  setText(tmD, Premium::GetTokenDescription(t));
  if (eng::Renderer* r = icon.get()) r->setSharedMaterial(Premium::GetTokenMaterial(t));
  // Both ranges rest on the order of the eToken values and leave out their marker values. From the
  // mission list a token must lie above `_missionTokens`; from the base list it must lie strictly
  // between `none` and `_currencyTokens`.
  const bool usable = Tokens::mission ? t > tokenValue(eToken::_missionTokens)
                                      : t > tokenValue(eToken::none) && t < tokenValue(eToken::_currencyTokens);
  showButton(buttons, 0, usable);
  showButton(buttons, 1, Tokens::mission);
  showButton(buttons, 2, !Tokens::mission);
  showButton(buttons, 3, false);
}

void TokenWindow::Click() {
  const eToken token = Tokens::token;
  const int t = tokenValue(token);
  switch (token) {
    case eToken::healAll:
      // The result decides the payment: when nobody was healed the token stays and only the
      // nurse's message appears. The repair case works the same way.
      if (Player::HealAll()) {
        Premium::RemoveToken(token);
        MessageBox::ShowNurse(Trl::Get("t_NursePilotsHealed"));
      } else {
        MessageBox::ShowNurse(Trl::Get("t_NurseNoWoundedPilots"));
      }
      break;
    case eToken::fixAll:
      if (Player::FixAll()) {
        Premium::RemoveToken(token);
        MessageBox::ShowMechanic(Trl::Get("t_MechanicAllPlanesRepaired"));
      } else {
        MessageBox::ShowMechanic(Trl::Get("t_MechanicNoDamagedPlanesToRepair"));
      }
      break;
    // The doubling tokens are spent even when they add nothing (no gold yet, or the basic mode
    // that keeps no silver or fuel): the player chose to use them.
    case eToken::doubleSilver:
      // Doubling means adding the present amount once more: with 300 silver, another 300 is added.
      // Fuel and gold follow the same pattern.
      Player::AddSilver(Player::GetSilver());
      Premium::RemoveToken(token);
      break;
    case eToken::doubleFuel:
      Player::AddFuelIfPossible(Player::GetFuel());
      Premium::RemoveToken(token);
      break;
    case eToken::doubleGold:
      Player::AddGold(Player::GetGold());
      Premium::RemoveToken(token);
      break;
    // These kinds share one toggle: the first press arms the token, the next disarms it, and
    // neither removes it here.
    case eToken::callBombers:
    case eToken::callFighters:
    case eToken::usePlane1:
    case eToken::usePlane2:
    case eToken::usePlane3:
    case eToken::usePlane4:
    case eToken::useKamikaze:
      // Armed for the next mission only; the token is spent when that mission's reward is claimed.
      Premium::SetUsed(t, !Premium::IsUsed(t));
      break;
    default: break;
  }
  Player::Save();
}

// ---- BoosterWindow ----

void BoosterWindow::Print() {
  const int b = static_cast<int>(Tokens::booster);
  setText(tm, Premium::GetBoosterName(b));
  setText(tmD, Premium::GetBoosterDescription(b, true));
  if (eng::Renderer* r = icon.get()) r->setSharedMaterial(Premium::GetBoosterMaterial(b));
}

// ---- DailyChallengeWindow ----

void DailyChallengeWindow::Print() {
  // Two separate states are drawn: a finished challenge shows the claim button, an active one
  // shows the reward line and the challenge text.
  show(claimRewardButton, Premium::IsFinishedDC());
  const bool active = Premium::IsActiveDC();
  if (eng::TextMesh* r = tReward.get()) r->object().setActive(active);
  if (active) {
    if (eng::TextMesh* r = tReward.get())
      r->setText(Trl::Get("tReward") + ": " + std::to_string(Premium::GetDCReward()));
    if (eng::TextMesh* t = tm.get()) t->setText(Premium::GetDCText());
  } else if (eng::TextMesh* t = tm.get()) {
    t->setText(Trl::Get("tDailyChallengeFinished"));
  }
  // Both branches write `tm` directly, so this single message announces whichever text was set.
  if (eng::TextMesh* t = tm.get()) eng::sendMessage(t->object(), mui_msg::TextChanged);
}

void DailyChallengeWindow::ClaimReward() {
  // The button shows only for a finished challenge; a second press before the redraw (or a
  // stray message) must not pay twice.
  if (!Premium::IsFinishedDC()) {
    Print();
    return;
  }
  // The reward is read and paid while the challenge is still open. Closing it comes before the
  // save, so that payment and closing are stored together.
  Player::AddGold(Premium::GetDCReward());
  Premium::FinishDC();
  Player::Save();
  Print();
}

// ---- BankWindow ----

void BankWindow::UpdateItems() {
  std::string text = Trl::Get("tBank_D");
  // With 250 in the bank a second line is formatted with 250; at 0 the description stands alone.
  if (Premium::bank > 0) text += "\n" + Trl::GetFormat("tBank_DepositsValue", Premium::bank);
  setText(premiumBankDescription, text);
}

ENG_REFLECT(TokenWindow) {
  t.field("tm", &TokenWindow::tm);
  t.field("tmD", &TokenWindow::tmD);
  t.field("icon", &TokenWindow::icon);
  t.field("buttons", &TokenWindow::buttons);
  t.field("videoRewardInfo", &TokenWindow::videoRewardInfo);
  t.message("Print", &TokenWindow::Print);
  t.message("Click", &TokenWindow::Click);
}

ENG_REFLECT(BoosterWindow) {
  t.field("tm", &BoosterWindow::tm);
  t.field("tmD", &BoosterWindow::tmD);
  t.field("icon", &BoosterWindow::icon);
  t.message("Print", &BoosterWindow::Print);
}

ENG_REFLECT(DailyChallengeWindow) {
  t.field("tm", &DailyChallengeWindow::tm);
  t.field("tReward", &DailyChallengeWindow::tReward);
  t.field("claimRewardButton", &DailyChallengeWindow::claimRewardButton);
  t.message("Print", &DailyChallengeWindow::Print);
  t.message("ClaimReward", &DailyChallengeWindow::ClaimReward);
}

ENG_REFLECT(BankWindow) {
  t.field("premiumBankDescription", &BankWindow::premiumBankDescription);
  t.message("UpdateItems", &BankWindow::UpdateItems);
}
