#include "core/achievment_checker.hpp"

#include <algorithm>

#include "core/achievements.hpp"
#include "core/player.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "screens/fade.hpp"
#include "screens/message_box.hpp"
#include "ui/mui_message.hpp"

ENG_REFLECT(AchievmentChecker) {
  t.field("window", &AchievmentChecker::window);
  t.field("hideButton", &AchievmentChecker::hideButton);
}

int AchievmentChecker::CashSum() {
  return eng::saturatingAdd(eng::saturatingAdd(Player::GetGold(), Player::GetSilver()), Player::GetExp());
}

void AchievmentChecker::start() {
  if (!window)
    eng::log::warn("AchievmentChecker on \"{}\": no achievement window, no achievement will be offered",
                   object().name());
}

void AchievmentChecker::update() {
  // A change of the resources is the moment something may have become claimable (or was just
  // claimed): look at the first ready one at once instead of waiting for the walk.
  const int cash = CashSum();
  if (ac < 0 || ac >= Achievements::Num() || cash != prevCash) {
    prevCash = cash;
    ac = std::max(Achievements::FindAchievementToClaim(), 0);
  }

  // The walk stands still while something else has the player's attention.
  const eng::SceneObject* w = window.get();
  if (!w || w->ownActive() || Fade::IsFadingIn() || MessageBox::IsOpen()) return;

  if (Achievements::IsReadyToClaim(ac)) {
    // The button goes first: it may close what is open, and the window must not be among it.
    if (eng::SceneObject* b = hideButton.get()) eng::sendMessage(*b, mui_msg::Click);
    AchievementWindow::achievement = ac;
    if (eng::SceneObject* shown = window.get()) shown->setActive(true);
    return;
  }
  ac = (ac + 1) % Achievements::Num();
}
