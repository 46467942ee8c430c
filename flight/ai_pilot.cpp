#include "flight/ai_pilot.hpp"

#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/scene/transform.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/cannon.hpp"
#include "flight/hull.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_steering.hpp"

void AIPilot::resetStatics() {
  groundLayerMask = {};
  hullLayerMask = {};
  hullGroundLayerMask = {};
}

void AIPilot::awake() {
  if (!plane) plane = getComponent<PlaneBody>();
  hull = Hull::Get(&transform());
  bombBay = getComponent<BombBay>();
  torpedoBay = getComponent<TorpedoBay>();
  rocketBay = getComponent<RocketBay>();
  c20mm = object().getComponentInChildren<Cannon20mm>(true);
  // A fighter hunts planes; every other role goes for ground targets, structures only with bombs.
  if (aiType == eAI::fighter) {
    attackPlanes = true;
  } else {
    attackVehicles = true;
    attackStructures = bombBay && bombBay->bombs > 0;
    if (Hull* h = hull.get()) h->flakAdd = eng::saturatingAdd(h->flakAdd, 1);
  }
}

bool AIPilot::CanBePlayedByPlayer(bool checkDist) const {
  if (flyReload || flyHome) return false;
  if (!checkDist) return true;
  return transform().position().length() <= kPlayableDistance;
}

bool AIPilot::CanReload() const {
  const TorpedoBay* tb = torpedoBay.get();
  const RocketBay* rb = rocketBay.get();
  const BombBay* bb = bombBay.get();
  const Cannon20mm* gun = c20mm.get();
  return (tb && tb->NeedReload()) || (rb && rb->NeedReload()) || (bb && bb->NeedReload()) || (gun && gun->NeedReload());
}

bool AIPilot::HasMaxBombs() const {
  const BombBay* bb = bombBay.get();
  return bb && bb->HasMaxBombs();
}

void AIPilot::FlyReload() {
  if (flyReload) return;
  if (PlaneSteering* s = PlaneSteering::instance.get()) s->OnFlyReload(this);
  flyReload = true;
  flyReloadTime = eng::saturatingTrunc<int>(eng::Time::time(), 0);
}

void AIPilot::FlyHome() {
  if (Hull* h = hull.get()) h->immune = true;
  flyReload = false;
  attackPlanes = attackVehicles = attackStructures = false;
  flyHome = true;
}

void InitiateLayerMasks::Fill() {
  AIPilot::groundLayerMask = eng::layerMask({"Ground"});
  AIPilot::hullLayerMask = eng::layerMask({"Hull"});
  AIPilot::hullGroundLayerMask = AIPilot::groundLayerMask | AIPilot::hullLayerMask;
}

ENG_REFLECT(AIPilot) {
  t.field("aiType", &AIPilot::aiType);
  t.field("plane", &AIPilot::plane);
  t.message("SetPlayerTeam", &AIPilot::SetPlayerTeam);
  t.message("SetAce", &AIPilot::SetAce);
}

ENG_REFLECT(InitiateLayerMasks) {}
