#include "flight/plane_body.hpp"

#include "core/player.hpp"
#include "core/trl.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/cannon.hpp"
#include "flight/hull.hpp"

std::string PlaneBody::GetPlaneName() const { return Trl::Get(myName); }

std::string PlaneBody::GetPlaneNameShort() const {
  const std::string shortKey = myName + "_S";
  if (Trl::Has(shortKey)) return Trl::Get(shortKey);
  return GetPlaneName();
}

int PlaneBody::GetPrice() const {
  if (Player::advancedMode) return price;
  // Rounded down, also for a (faulty) negative price.
  const int rest = ((price % 10) + 10) % 10;
  return price - rest;
}

int PlaneBody::GetFuel(int /*loadoutID*/) const {
  const eng::SceneObject& o = object();
  int weapons = 0;
  if (const auto* bombBay = o.getComponent<BombBay>()) {
    weapons = 15 * bombBay->bombs;
  } else {
    const auto* torpedoBay = o.getComponent<TorpedoBay>();
    weapons = 80 * (torpedoBay ? torpedoBay->torpedos : 0);
    if (const auto* rocketBay = o.getComponent<RocketBay>()) weapons += 2 * rocketBay->rockets;
  }
  if (const auto* gun20 = o.getComponentInChildren<Cannon20mm>(true)) weapons += 6 * gun20->barrelsCount;
  if (const Cannon* gun = cannon.get()) weapons += 4 * gun->barrelsCount;

  const auto* hull = o.getComponent<Hull>();
  const int maxHP = hull ? hull->maxHP : 0;
  // Single precision as the flight model computes it; the hit-point factor is fractional, so a
  // light plane burns less than a heavy one of the same speed.
  const float fuel = (climbing_ms * 5.0f + 2.0f * static_cast<float>(maxSpeed)) * (static_cast<float>(maxHP) / 500.0f) +
                     static_cast<float>(weapons);
  return static_cast<int>(fuel);
}

bool PlaneBody::HasCannon() const { return static_cast<bool>(cannon); }

ENG_REFLECT(PlaneBody) {
  t.field("myName", &PlaneBody::myName);
  t.field("price", &PlaneBody::price);
  t.field("overdrive", &PlaneBody::overdrive);
  t.field("blockFrontDecal", &PlaneBody::blockFrontDecal);
  t.field("blockSideDecal", &PlaneBody::blockSideDecal);
  t.field("pilotType", &PlaneBody::pilotType);
  t.field("cannon", &PlaneBody::cannon);
  t.field("backCannons", &PlaneBody::backCannons);
  t.field("maxSpeed_kmh", &PlaneBody::maxSpeed_kmh);
  t.field("climbing_ms", &PlaneBody::climbing_ms);
  t.field("turnSpeed", &PlaneBody::turnSpeed);
  t.field("maxSpeed", &PlaneBody::maxSpeed);
}
