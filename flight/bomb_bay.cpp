#include "flight/bomb_bay.hpp"

void BombBay::LoadBombs(int id) {
  if (id < 0 || id >= static_cast<int>(loadout.size())) return;
  const Loadout& l = loadout[static_cast<std::size_t>(id)];
  loadoutID = id;
  bombType = l.bombType;
  bombs = l.bombs;
  if (auto* rockets = getComponent<RocketBay>()) rockets->rockets = l.rockets;
}

ENG_REFLECT(BombBay) {
  t.field("bombType", &BombBay::bombType);
  t.field("bombs", &BombBay::bombs);
  t.field("delay", &BombBay::delay);
  t.field("diveBomber", &BombBay::diveBomber);
  t.field("loadout", &BombBay::loadout);
  t.field("loadoutID", &BombBay::loadoutID);
}

ENG_REFLECT(RocketBay) {
  t.field("rocketType", &RocketBay::rocketType);
  t.field("rockets", &RocketBay::rockets);
}

ENG_REFLECT(TorpedoBay) {
  t.field("rocketType", &TorpedoBay::rocketType);
  t.field("torpedos", &TorpedoBay::torpedos);
  t.field("delay", &TorpedoBay::delay);
}
