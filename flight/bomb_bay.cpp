#include "flight/bomb_bay.hpp"

#include "engine/tasks/task.hpp"

void BombBay::LoadBombs(int id) {
  if (id < 0 || id >= static_cast<int>(loadout.size())) return;
  const Loadout& l = loadout[static_cast<std::size_t>(id)];
  loadoutID = id;
  bombType = l.bombType;
  bombs = l.bombs;
  if (auto* rockets = getComponent<RocketBay>()) rockets->rockets = l.rockets;
}

// The spawn messages choose the loadout right after the plane is created; the full count is
// taken once they have been applied.
void BombBay::start() { startTask(takeFullCount(), "BombBay.fullCount"); }

eng::Task BombBay::takeFullCount() {
  co_await eng::Frames{2};
  maxBombs = bombs;
}

bool BombBay::DropBomb(bool /*diveMode*/) { return false; }

bool BombBay::DropBombNoAmmo() { return false; }

void RocketBay::start() { startTask(takeFullCount(), "RocketBay.fullCount"); }

eng::Task RocketBay::takeFullCount() {
  co_await eng::Frames{3};
  maxRockets = rockets;
}

bool RocketBay::LaunchRocket(eng::Vec3 /*targetPos*/) { return false; }

void TorpedoBay::start() { startTask(takeFullCount(), "TorpedoBay.fullCount"); }

eng::Task TorpedoBay::takeFullCount() {
  co_await eng::Frames{2};
  maxTorp = torpedos;
}

bool TorpedoBay::DropTorpedo() { return false; }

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
