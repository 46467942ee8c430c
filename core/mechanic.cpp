#include "core/mechanic.hpp"

#include "core/player.hpp"
#include "core/trl.hpp"
#include "missions/radio.hpp"
#include "missions/tutorial.hpp"
#include "screens/base_menu.hpp"
#include "screens/fade.hpp"
#include "screens/message_box.hpp"

ENG_REFLECT(Mechanic) {}

int Mechanic::GetDamagedPlanesCount() {
  int n = 0;
  for (const auto& p : Player::GetPlanesArray())
    if (p && p->IsDamaged()) ++n;
  return n;
}

void Mechanic::start() { startTask(Report(), "MechanicReport"); }

eng::Task Mechanic::Report() {
  if (Player::basicMode || !Tutorial::IsFinished()) co_return;
  co_await eng::NextFrame{};

  int count = GetDamagedPlanesCount();
  // A base without a single plane ready would leave the player stuck: the first one is mended.
  if (count > 0 && count == Player::GetPlanesCount()) {
    if (PlayerPlanePtr first = Player::GetPlayerPlane(0)) {
      first->FinishRepair();
      Player::Save();
    }
    --count;
  }

  co_await eng::While{[] { return Fade::IsFadingIn(); }};
  co_await eng::Seconds{kDelay};
  co_await eng::While{[] { return MessageBox::IsOpen() || BaseMenu::IsOpenedAnyBaseWindow(); }};

  // A repair made meanwhile (or a plane bought) outdates what he was going to say.
  if (GetDamagedPlanesCount() != count) co_return;
  const char* key = nullptr;
  if (count == 0)
    key = missionFinished ? "t_MechanicAllPlanesOK" : nullptr;
  else
    key = count == 1 ? "t_MechanicPlaneDamaged" : "t_MechanicPlanesDamaged";
  if (!key) co_return;
  Radio::Stop();
  MessageBox::ShowMechanic(Trl::Get(key));
  missionFinished = false;
}
