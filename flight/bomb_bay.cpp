#include "flight/bomb_bay.hpp"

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
