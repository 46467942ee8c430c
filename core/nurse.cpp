/*
 * Counts the career's wounded pilots and turns the count into a timed message. The report and the
 * public getter share one loop that heals while it counts, so reading the number can change
 * pilots; the report saves afterwards, the getter does not.
 */
#include "core/nurse.hpp"

#include "core/economy.hpp"
#include "core/player.hpp"
#include "core/premium.hpp"
#include "core/trl.hpp"
#include "missions/radio.hpp"
#include "missions/tutorial.hpp"
#include "screens/base_menu.hpp"
#include "screens/fade.hpp"
#include "screens/message_box.hpp"

ENG_REFLECT(Nurse) {}

int Nurse::CountAndHealExcess(int& healed) {
  healed = 0;
  // With 5 pilots keep is 2, so the third wounded pilot met in the list is healed; with 1 pilot
  // keep is 0 and nobody stays wounded.
  const int keep = Player::GetPilotsCount() / 2;
  int wounded = 0;
  for (const auto& p : Player::GetPilotsArray()) {
    if (!p || !p->IsWounded()) continue;
    if (wounded + 1 > keep) {
      p->Heal();
      ++healed;
    } else {
      ++wounded;
    }
  }
  return wounded;
}

int Nurse::GetWoundedPilotsCount() {
  int healed = 0;
  return CountAndHealExcess(healed);
}

void Nurse::start() { startTask(Report(), "NurseReport"); }

eng::Task Nurse::Report() {
  if (Player::basicMode || !Tutorial::IsFinished()) co_return;
  co_await eng::While{[] { return Fade::IsFadingIn(); }};
  co_await eng::Seconds{kDelay};
  co_await eng::While{[] { return MessageBox::IsOpen() || BaseMenu::IsOpenedAnyBaseWindow(); }};

  int healed = 0;
  const int n = CountAndHealExcess(healed);
  if (healed > 0) Player::Save();
  // With nobody left wounded there is no message, even if the loop above has just healed someone.
  if (n == 0) co_return;
  if (Premium::HasBooster(static_cast<int>(eBooster::surgeon))) {
    (void)Player::HealAll();
    Player::Save();
    // Good news: the radio may go on.
    MessageBox::ShowNurse(Trl::Get("t_NurseSurgeon"));
    co_return;
  }
  Radio::Stop();
  MessageBox::ShowNurse(Trl::Get(n == 1 ? "t_NursePilotWounded" : "t_NursePilotsWounded"));
}
