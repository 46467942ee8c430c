#include "core/fix_deadlock.hpp"

#include "core/player.hpp"
#include "engine/core/log.hpp"

ENG_REFLECT(FixDeadlock) {}

void FixDeadlock::Fix() {
  PlayerPlanePtr chosen;
  for (const PlayerPlanePtr& p : Player::planes)
    if (p && !p->IsDamaged()) {
      chosen = p;
      break;
    }
  bool repair = false;
  if (!chosen) {
    for (const PlayerPlanePtr& p : Player::planes)
      if (p && p->isDefaultPlane && p->IsDamaged()) {
        chosen = p;
        break;
      }
    if (!chosen) {
      for (const PlayerPlanePtr& p : Player::planes)
        if (p && p->IsDamaged()) {
          chosen = p;
          break;
        }
    }
    repair = chosen != nullptr;
  }
  if (!chosen) return;
  if (repair) {
    chosen->FinishRepair();
    eng::log::info("Plane fixed {}", chosen->GetName());
  }
  // One pilot per seat at most; a pilot healed for one seat is ready when the next is looked at.
  for (ePilotSkill seat : chosen->GetPilotTypes()) {
    for (const PilotPtr& pilot : Player::pilots) {
      if (pilot && pilot->IsWounded() && pilot->GetSkill(seat) >= 1) {
        pilot->Heal();
        break;
      }
    }
  }
}
