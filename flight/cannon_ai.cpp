#include "flight/cannon_ai.hpp"

#include <algorithm>
#include <cmath>

#include "core/player.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "flight/cannon.hpp"
#include "flight/fx_manager.hpp"
#include "flight/hull.hpp"
#include "flight/hull_manager.hpp"
#include "flight/plane_camera.hpp"
#include "flight/plane_steering.hpp"
#include "world/weather.hpp"

namespace {

double now() { return eng::Time::time(); }

bool finite(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Close clouds above this count spoil the flak gunners' aim.
constexpr int kCloudyAbove = 30;
constexpr int kFlakHitDistCloudy = 130;
constexpr int kFlakHitDistClear = 170;
// Seconds after a turret starts before it reads the weather: the preset sets its close clouds
// some frames after the world starts building.
constexpr double kWeatherReadDelay = 5;

}  // namespace

void CannonAI::resetStatics() {
  flakHitDist = 150;
  lastFlakTime = 0;
}

float CannonAI::ClampAngle(float a) { return a > 180 ? a - 360 : a; }

eng::Transform& CannonAI::turretT() const {
  if (eng::SceneObject* o = turret.get()) return o->transform();
  return transform();
}

eng::Transform& CannonAI::barrelT() const {
  if (eng::SceneObject* o = barrel.get()) return o->transform();
  return turretT();
}

void CannonAI::findParts() {
  if (!hull) hull = Hull::Get(&transform());
  if (!cannon) cannon = getComponent<Cannon>();
}

void CannonAI::awake() {
  findParts();
  if (!turret) turret = &object();
  // Content rates that are not numbers would turn the turret to NaN on the first frame.
  if (!std::isfinite(rSpeed)) {
    eng::log::warnOnce("CannonAI.rSpeed", "CannonAI: rSpeed {} is not a number; 180 is used", rSpeed);
    rSpeed = 180;
  }
  if (!std::isfinite(maxElevation)) {
    eng::log::warnOnce("CannonAI.maxElevation", "CannonAI: maxElevation {} is not a number; 45 is used", maxElevation);
    maxElevation = 45;
  }
  if (maxElevation < 0) {
    eng::log::warnOnce("CannonAI.maxElevation", "CannonAI: maxElevation {} is below 0; 0 is used", maxElevation);
    maxElevation = 0;
  }
  elevation = ClampAngle(barrelT().localEulerAngles().x);
  if (Cannon* c = cannon.get()) {
    // The flashes ride on the moving barrel, so the shots leave where the barrel points.
    if (barrel) c->ParentBarrel(&barrelT());
    c->shootDelay = moveBarrel ? 0.2f : 0.3f;
  }
  startTask(startUp(), "CannonAI.startUp");
  startTask(searchTargets(), "CannonAI.search");
  if (flak) startTask(flakBursts(), "CannonAI.flak");
}

void CannonAI::start() {
  // A plane's parts may all be made before its hull: look again once everything exists.
  findParts();
}

eng::Task CannonAI::startUp() {
  if (Player::IsInBase()) off_ = true;
  co_await eng::Seconds{kWeatherReadDelay};
  flakHitDist = Weather::clouds > kCloudyAbove ? kFlakHitDistCloudy : kFlakHitDistClear;
}

bool CannonAI::ControlledByPlayer() const { return PlaneSteering::IsAICannonControlledByPlayer(cannon.get()); }

void CannonAI::searchOnce() {
  const Hull* t = target.get();
  if ((t && t->IsAlive()) || ControlledByPlayer()) return;
  const Hull* my = hull.get();
  if (!my) return;
  if (airTargets && groundTargets) {
    target = HullManager::GetNearestEnemyHull(my);
  } else if (airTargets) {
    target = HullManager::GetNearestEnemyAirHull(my);
    targetFlak = target;
  } else if (groundTargets) {
    target = HullManager::GetNearestEnemyGroundHull(my);
  } else {
    target = nullptr;
  }
}

eng::Task CannonAI::searchTargets() {
  // Spread over three seconds, so the turrets of one unit or battery do not all search in the
  // same frame.
  co_await eng::Seconds{eng::Random::global().uniform(0.0f, 3.0f)};
  for (;;) {
    searchOnce();
    co_await eng::Seconds{kSearchPeriod};
  }
}

void CannonAI::update() {
  if (off_) return;
  const Hull* h = hull.get();
  if (!h || !h->IsAlive()) return;
  if (ControlledByPlayer()) {
    AimToPlayerTarget();
    return;
  }
  if (target) AttackTarget();
}

void CannonAI::fireAt(const Hull& t) {
  if (Cannon* c = cannon.get())
    c->Shoot(t.transform().position() + eng::Random::global().insideUnitSphere() * kAimSpread);
}

void CannonAI::turn(eng::Vec3 aim, float factor, float minElevation, float maxElevationNow) {
  eng::Transform& tt = turretT();
  const eng::Vec3 offset = aim - tt.position();
  if (!finite(offset) || offset.sqrLength() < 1e-6f) return;
  const eng::Vec3 d = offset.normalized();
  const float step = rSpeed * eng::Time::deltaTime() * factor;
  tt.rotate(eng::Vec3{0, step * eng::Vec3::dot(d, tt.right()), 0});
  eng::Transform& bt = barrelT();
  elevation = std::clamp(elevation - step * eng::Vec3::dot(d, bt.up()), minElevation, maxElevationNow);
  const eng::Vec3 e = bt.localEulerAngles();
  bt.setLocalEulerAngles(eng::Vec3{elevation, e.y, e.z});
}

void CannonAI::AttackTarget() {
  Cannon* gun = cannon.get();
  // A fixed gun waiting for its next shot keeps everything as it is, its target included.
  if (!moveBarrel && gun && !gun->CanShoot()) return;
  const Hull* t = target.get();
  if (!t) return;
  const eng::Transform& tt = turretT();
  const eng::Vec3 offset = t->transform().position() - tt.position();
  const bool below = eng::Vec3::dot(offset, tt.up()) < 0;
  const bool behind = frontOnly && eng::Vec3::dot(offset, transform().forward()) < 0;
  if (ControlledByPlayer() || below || behind || !finite(offset) || offset.sqrLength() > kRange * kRange ||
      offset.sqrLength() < 1e-6f) {
    target = nullptr;
    return;
  }
  const eng::Vec3 d = offset.normalized();
  const float c = eng::Vec3::dot(d, barrelT().forward());
  if (moveBarrel) {
    if (c > 0.92f && !flak) fireAt(*t);
    turn(t->transform().position(), 1, -maxElevation, 1);
  } else if (c > 0.8f) {
    fireAt(*t);
  }
}

void CannonAI::AimToPlayerTarget() {
  if (!moveBarrel) return;
  const eng::Transform* view = PlaneCamera::t();
  if (!view) return;
  turn(barrelT().position() + view->forward() * kPlayerAimDistance, kPlayerTurnFactor, -maxElevation, maxElevation);
}

eng::Task CannonAI::flakBursts() {
  for (;;) {
    const Hull* my = hull.get();
    eng::Ref<Hull> aimed = targetFlak;
    const Hull* t = aimed.get();
    // A destroyed gun or one in the home base throws nothing.
    const bool armed = !off_ && my && my->IsAlive();
    if (armed && t && now() > static_cast<double>(lastFlakTime)) {
      const eng::Transform& tt = t->transform();
      const eng::Vec3 gun = turretT().position();
      const eng::Vec3 p = tt.position();
      if (p.y > kFlakMinHeight && (p - gun).sqrLength() < kFlakRange * kFlakRange) {
        lastFlakTime = static_cast<float>(now()) + kFlakSpacing;
        const eng::Vec3 at = p + tt.forward() * kFlakLead + eng::Random::global().insideUnitSphere() * kFlakSpread;
        if (FX_Effect* fx = FX_Manager::Get(eFX::flakExplosion, at)) {
          fx->transform().lookAt(gun);
          const eng::Ref<FX_Effect> burst = fx;
          const int showing = fx->showCount;
          co_await eng::Seconds{kFlakFuse};
          // Only the same showing counts: a burst that has hidden, or was handed out again to
          // another gun meanwhile, is not this one any more.
          const FX_Effect* b = burst.get();
          Hull* still = aimed.get();
          if (b && still && !b->Hidden() && b->showCount == showing) {
            const float dist = static_cast<float>(flakHitDist);
            if ((b->transform().position() - still->transform().position()).sqrLength() < dist * dist)
              eng::sendMessage(still->object(), "HitNoArmor", eng::saturatingAdd(still->flakAdd, 1));
          }
        }
      }
    }
    co_await eng::Seconds{eng::Random::global().uniform(1.0f, 3.0f)};
  }
}

ENG_REFLECT(CannonAI) {
  t.field("turret", &CannonAI::turret);
  t.field("barrel", &CannonAI::barrel);
  t.field("cannon", &CannonAI::cannon);
  t.field("rSpeed", &CannonAI::rSpeed);
  t.field("maxElevation", &CannonAI::maxElevation);
  t.field("flak", &CannonAI::flak);
  t.field("airTargets", &CannonAI::airTargets);
  t.field("groundTargets", &CannonAI::groundTargets);
  t.field("moveBarrel", &CannonAI::moveBarrel);
  t.field("frontOnly", &CannonAI::frontOnly);
}
