#include "flight/ai_pilot.hpp"

#include <algorithm>
#include <cmath>

#include "core/pilot.hpp"
#include "core/player.hpp"
#include "core/player_plane.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/cannon.hpp"
#include "flight/hull.hpp"
#include "flight/hull_manager.hpp"
#include "flight/missile.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_steering.hpp"
#include "missions/mission_generator.hpp"
#include "missions/radio.hpp"

namespace {

float now() { return static_cast<float>(eng::Time::time()); }

float signOf(float v) { return v >= 0 ? 1.0f : -1.0f; }

// Where a point lies seen from the plane: the distance and the cosines of its direction with
// the plane's nose, right and up axes. A point on the plane itself (or a position that is not
// a finite number) has no direction; the manoeuvres then write nothing.
struct Bearing {
  float dist = 0, ahead = 0, side = 0, vert = 0;
  bool valid = false;
};

Bearing bearing(const eng::Transform& t, eng::Vec3 d) {
  Bearing b;
  b.dist = d.length();
  if (!std::isfinite(b.dist) || b.dist < 1e-3f) return b;
  const eng::Vec3 u = d / b.dist;
  const eng::Quat r = t.rotation();
  b.ahead = eng::Vec3::dot(u, r * eng::Vec3::forward());
  b.side = eng::Vec3::dot(u, r * eng::Vec3::right());
  b.vert = eng::Vec3::dot(u, r * eng::Vec3::up());
  b.valid = true;
  return b;
}

// A crew member's level in one skill. Levels come from the career; one outside 0..5 (a damaged
// save) is held to that range, since the gunner's rhythm and the aim spread are built on it.
int skillLevel(const Pilot& pilot, ePilotSkill skill) {
  const int level = pilot.GetSkill(skill);
  if (level >= 0 && level <= Pilot::kMaxSkill) return level;
  eng::log::warnOnce("AIPilot.skill", "AIPilot: a pilot's {} level {} was held to 0..{}", eng::enumName(skill), level,
                     Pilot::kMaxSkill);
  return std::clamp(level, 0, Pilot::kMaxSkill);
}

// The refill steps of a store. Stores differ in what they refill (a count, the models that
// show the load), so each step is taken only where the store has the operation.
template <class Store>
void reloadStore(Store* store) {
  if (!store) return;
  if constexpr (requires { store->Reload(); }) store->Reload();
}
template <class Store>
void fillTorpedoModels(Store* store) {
  if (!store) return;
  if constexpr (requires { store->Fill(); }) store->Fill();
}
template <class Store>
void fillRocketModels(Store* store) {
  if (!store) return;
  if constexpr (requires { store->FillRockets(); }) store->FillRockets();
}

// Where a reload flight turns the plane when it is over: toward the middle of the battle area.
constexpr eng::Vec3 kReloadReturnPoint{0, 500, 0};

// Bombers carry the diamond radar icon, fighters the triangle; a plane hunter picks either.
eRadarType randomPlaneKind() {
  return eng::Random::global().rangeInclusive(0, 1) == 0 ? eRadarType::diamond : eRadarType::triangle;
}

}  // namespace

void AIPilot::resetStatics() {
  groundLayerMask = {};
  hullLayerMask = {};
  hullGroundLayerMask = {};
}

void AIPilot::awake() {
  // The masks are normally filled by the flight scene's InitiateLayerMasks; a scene without
  // one must not leave every ground ray blind.
  if (groundLayerMask.bits == 0) InitiateLayerMasks::Fill();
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
  lastCheckGroundTime = now() + eng::Random::global().uniform(0.5f, 2.0f);
  bombDist = -1;
  startTask(searchTargets(), "AIPilot.searchTargets");
}

// The home base shows planes on their stands; nobody flies them there.
void AIPilot::start() {
  if (Player::IsInBase()) setEnabled(false);
}

bool AIPilot::flownByPlayer() const {
  const PlaneBody* p = plane.get();
  return p && (p == PlaneSteering::GetPlane() || p == PlaneBody::flownPlane.get());
}

// ---------------------------------------------------------------- target search

void AIPilot::SetTarget(Hull* h) {
  if (Hull* old = target.get()) old->RemoveAttacker(this);
  target = eng::Ref<Hull>(h);
  targetPlane = eng::Ref<PlaneBody>(h ? h->plane.get() : nullptr);
  if (h) {
    h->AddAttacker(this);
    setTargetTime = now();
  }
}

eng::Task AIPilot::searchTargets() {
  // A random start spreads the searches of a squadron over time, and each search of the
  // registry starts at a random entry, so pilots spread over equally good targets.
  co_await eng::Seconds{eng::Random::global().uniform(2.0f, 7.0f)};
  for (;;) {
    Hull* own = hull.get();
    if (!own || !own->IsAlive() || flyHome) {
      SetTarget(nullptr);
      co_return;
    }
    // While the player flies this plane (or the pilot is switched off) it holds no target.
    if (flownByPlayer() || !enabled()) {
      SetTarget(nullptr);
      co_await eng::Seconds{3};
      continue;
    }
    if (!target) {
      chooseTarget(*own);
    } else if (now() - setTargetTime > 45.0f && attackPlanes && !attackVehicles) {
      if (Hull* p = HullManager::GetEnemyPlane(own, randomPlaneKind())) SetTarget(p);
    }
    for (int i = 0; i < 3; ++i) {
      co_await eng::Seconds{1};
      if (const Hull* t = target.get(); t && !t->IsAlive()) SetTarget(nullptr);
    }
  }
}

void AIPilot::chooseTarget(Hull& own) {
  const bool bombs = bombBay && bombBay->HasBombs();
  Hull* t = nullptr;
  if (aiType == eAI::zeppelin) {
    if (bombs) t = HullManager::GetEnemyHullForAI(&own, false, false, true);
  } else {
    if ((attackStructures || attackVehicles) && bombs)
      t = HullManager::GetEnemyHullForAI(&own, false, attackVehicles, attackStructures);
    if (!t && attackPlanes && !attackVehicles) t = HullManager::GetEnemyPlane(&own, randomPlaneKind());
    if (!t && attackVehicles) {
      if (aiType == eAI::fighter || !MissionGenerator::IsOurBaseMission()) {
        t = HullManager::GetEnemyHullForAI(&own, attackPlanes, true, false);
      } else {
        // Defending the home base, the balloons over it come first.
        const bool vehicles = HullManager::GetEnemyBaloonsCount(&own) == 0;
        if (attackPlanes || vehicles) t = HullManager::GetEnemyHullForAI(&own, attackPlanes, vehicles, false);
      }
    }
    if (!t && !attackVehicles && attackPlanes) t = HullManager::GetEnemyHullForAI(&own, true, false, false);
  }
  if (t) SetTarget(t);
}

// ---------------------------------------------------------------- messages

void AIPilot::WasHit() {
  if (aiType == eAI::zeppelin) return;
  checkAutoFlyHome();
  const float t = now();
  if (evasiveTime - t > 1.0f) return;
  evasiveTime = t + eng::Random::global().uniform(1.8f, 2.7f);
  evasiveDir = myJoystick.x > 0 ? -1 : 1;
  if (aiType == eAI::bomber) {
    // A bomber keeps its course: a steady platform for its gunners and its bombs.
    evasiveTime += static_cast<float>(eng::Random::global().rangeInclusive(3, 4));
    evasiveDir = 0;
  } else {
    myJoystick.x *= -0.8f;
  }
}

void AIPilot::AvoidThisPlane(eng::SceneObject* go) {
  if (aiType == eAI::zeppelin) return;
  planeToAvoid = eng::Ref<eng::SceneObject>(go);
  avoidTime = now() + 2.5f;
}

bool AIPilot::Shoot(eng::Vec3 aimPos) {
  PlaneBody* p = plane.get();
  return p && p->Shoot(aimPos);
}

// ---------------------------------------------------------------- per-frame step

void AIPilot::update() {
  if (aiType != eAI::zeppelin) StepCheckGround();
  PlaneBody* p = plane.get();
  const Hull* h = hull.get();
  if (!p || !h || !h->IsAlive()) return;
  if (flownByPlayer()) return;
  if (flyUp) {
    FlyUp();
    return;
  }
  StepFlyReload();
  if (flyHome || flyReload) {
    SetJoystick(0, -p->pitch / 25.0f);
    return;
  }
  if (CheckBack()) return;
  const float t = now();
  if (t < avoidTime) {
    AvoidPlane();
    return;
  }
  if (t < evasiveTime) {
    Evasive();
    return;
  }
  if (const Hull* tg = target.get()) {
    if (tg->IsOnGround() && bombBay) {
      if (bombBay->HasBombs()) {
        BombTarget();
        return;
      }
      SetTarget(nullptr);
    } else if (tg->IsOnGround()) {
      AttackGroundTarget();
      return;
    } else {
      AttackAirTarget();
      return;
    }
  }
  SetJoystick(0, -p->pitch / 15.0f * 0.3f);
}

void AIPilot::SetJoystick(float x, float y) {
  PlaneBody* p = plane.get();
  if (!p) return;
  // A NaN from a broken flight state would stay in the filter for good; the frame is skipped.
  if (!std::isfinite(x) || !std::isfinite(y)) {
    eng::log::warnOnce("AIPilot.stick", "AIPilot: a stick that is not a finite number was ignored");
    return;
  }
  if (!std::isfinite(myJoystick.x) || !std::isfinite(myJoystick.y)) myJoystick = {};
  const float dt = eng::Time::deltaTime();
  const eng::Vec2 delta{eng::clamp(x - myJoystick.x, -1.0f, 1.0f), eng::clamp(y - myJoystick.y, -1.0f, 1.0f)};
  if (flyUp) {
    myJoystick += delta * (dt * 5.0f);
    p->SetJoystickPlayer(myJoystick.x, myJoystick.y);
    return;
  }
  const float t = now();
  const float rate = t < evasiveTime || t < avoidTime ? 2.0f : 1.0f;
  myJoystick += delta * (dt * rate);
  p->SetJoystick(myJoystick.x, myJoystick.y);
}

// ---------------------------------------------------------------- ground avoidance

void AIPilot::StepCheckGround() {
  if (aiType == eAI::zeppelin) return;
  PlaneBody* p = plane.get();
  if (!p) return;
  float interval = 1;
  if (!flyUp) {
    const float r2 = p->changeDir.sqrLength();
    if (r2 > 900)
      interval = 0.3f;
    else if (r2 > 400)
      interval = 0.5f;
    else if (r2 > 100)
      interval = 0.7f;
  }
  const float t = now();
  if (t - lastCheckGroundTime < interval) return;
  lastCheckGroundTime = t;
  if (IsGroundAhead() || p->GetH() < 40.0f) {
    flyUp = true;
    state = 1;
  } else {
    flyUp = false;
  }
}

bool AIPilot::IsGroundAhead() const {
  const PlaneBody* p = plane.get();
  if (!p || !std::isfinite(p->speed) || p->speed <= 0) return false;
  const eng::Transform& t = transform();
  eng::Vec3 dir = t.forward();
  // Turning, look where the nose will point a third of a second from now.
  if (const eng::Vec2 c = p->changeDir; c.sqrLength() > 5 && std::isfinite(c.x) && std::isfinite(c.y))
    dir = t.rotation() * (eng::Quat::euler(c.x / 3.0f, c.y / 3.0f, 0) * eng::Vec3::forward());
  return eng::Physics::raycast(t.position(), dir, p->speed, groundLayerMask);
}

void AIPilot::FlyUp() {
  SetJoystick(0, -1);
  if (PlaneBody* p = plane.get()) p->SetTrottle(0.4f);
}

// ---------------------------------------------------------------- area, break-away, evasion

bool AIPilot::CheckBack() {
  if (flyHome) return false;
  if (disableCheckBack) {
    disableCheckBack = false;
    return false;
  }
  PlaneBody* p = plane.get();
  if (!p) return false;
  const eng::Vec3 pos = transform().position();
  const eng::Vec3 flat{pos.x, 0, pos.z};
  const float h = flat.length();
  if (!(h > kBattleRadius)) return false;
  SetTarget(nullptr);
  const eng::Vec3 o = flat / h;
  if (-eng::Vec3::dot(o, transform().forward()) >= 0.8f) return false;
  SetJoystick(eng::Vec3::dot(o, transform().right()) > 0 ? 0.7f : -0.7f, -p->pitch / 25.0f);
  p->SetTrottle(0.7f);
  return true;
}

void AIPilot::AvoidPlane() {
  if (aiType == eAI::zeppelin) return;
  const eng::SceneObject* other = planeToAvoid.get();
  const PlaneBody* p = plane.get();
  if (!other) {
    avoidTime = 0;
    return;
  }
  if (!p) return;
  const Bearing b = bearing(transform(), other->transform().position() - transform().position());
  if (b.valid) SetJoystick(5.0f * b.side, -p->pitch / 25.0f);
}

void AIPilot::Evasive() {
  if (const PlaneBody* p = plane.get()) SetJoystick(static_cast<float>(evasiveDir), -p->pitch / 25.0f);
}

// ---------------------------------------------------------------- attacks

void AIPilot::BombTarget() {
  PlaneBody* p = plane.get();
  const Hull* tg = target.get();
  if (!p || !tg) return;
  disableCheckBack = true;
  const eng::Vec3 own = transform().position();
  const eng::Vec3 tp = tg->transform().position();
  const Bearing b = bearing(transform(), eng::Vec3{tp.x - own.x, 0, tp.z - own.z});
  if (!b.valid) return;
  if (b.ahead < 0.7f) p->SetTrottle(0.6f);
  if (b.ahead < -0.7f && state == 0) {
    SetJoystick(-signOf(b.side), -p->pitch / 45.0f);
    return;
  }
  const float y = -p->pitch / 15.0f;
  float x = 0;
  if (state != 0) {
    p->SetTrottle(1.5f);
    x = b.side;
    if (b.dist > 1000) state = 0;
  } else {
    x = -b.side;
    if (b.dist < 300) {
      // Time to fall the height difference, times the speed: how far ahead of the target the
      // bomb leaves. Below (or level with) the target there is no such point.
      const float fall = own.y - tp.y;
      bombDist = fall > 0 ? p->speed * std::sqrt(2.0f * fall / 98.0f) : -1.0f;
      if (!std::isfinite(bombDist)) bombDist = -1;
      if (bombDist > 0 && b.dist > bombDist - 120 && b.dist < bombDist + 20) {
        if (BombBay* bay = bombBay.get()) bay->DropBombNoAmmo();
        p->SetTrottle(0.7f);
        if (bombardierLevel >= 1) StartBombardierHelp();
      }
      if (bombDist > 0 && b.dist < bombDist / 2) {
        state = 1;
        return;
      }
    }
  }
  SetJoystick(x, y);
}

void AIPilot::AttackGroundTarget() {
  PlaneBody* p = plane.get();
  const Hull* tg = target.get();
  if (!p || !tg) return;
  const eng::Vec3 tp = tg->transform().position();
  const Bearing b = bearing(transform(), tp - transform().position());
  if (!b.valid) return;
  if (b.ahead < 0 && state == 0) {
    SetJoystick(-signOf(b.side), -p->pitch / 45.0f);
    return;
  }
  if (b.dist < 450 && b.ahead > 0.96f) Shoot(pilotLevel >= 2 ? tp + eng::Vec3{0, 2, 0} : kNoAimPos);
  float x = 0, y = 0;
  if (state != 0) {
    p->SetTrottle(1.3f);
    x = b.side;
    y = -std::fabs(b.vert);  // climb away
    if (b.dist > 700) state = 0;
  } else {
    p->SetTrottle(0.7f);
    x = -b.side;
    y = -b.vert;
    if (b.dist < 100) state = 1;
  }
  SetJoystick(x, y);
}

void AIPilot::AttackAirTarget() {
  PlaneBody* p = plane.get();
  const Hull* tg = target.get();
  if (!p || !tg) return;
  const eng::Vec3 aim = state == 0 && pilotLevel >= 2 ? GetAimPos() : tg->transform().position();
  const Bearing b = bearing(transform(), aim - transform().position());
  if (!b.valid) return;
  if (b.ahead < 0 && state == 0) {
    SetJoystick(-signOf(b.side), -p->pitch / 45.0f);
    return;
  }
  const float y = -b.vert;
  float x = -b.side;
  if (state == 1) {
    p->SetTrottle(1.3f);
    x = b.side;
    if (b.dist > 150) state = 0;
  } else if (state == 0) {
    if (b.dist < 300 && b.ahead > 0.96f) {
      Shoot(pilotLevel >= 2 ? aim : kNoAimPos);
      p->SetTrottle(0.8f);
    }
    // Close in, break off, unless the target flies the same way: then follow it closely.
    const float sameWay = eng::Vec3::dot(transform().forward(), tg->transform().forward());
    if (b.dist < 40 && (tg->hullType != eHull::plane || sameWay < 0.8f)) {
      state = 1;
      return;
    }
  }
  SetJoystick(x, y);
}

eng::Vec3 AIPilot::GetAimPos() const {
  const Hull* tg = target.get();
  if (!tg) return transform().position();
  const eng::Transform& tt = tg->transform();
  const eng::Vec3 tp = tt.position();
  const PlaneBody* tpl = targetPlane.get();
  if (!tpl) return tp;
  const float t = (tp - transform().position()).length() / 1300.0f;
  eng::Vec3 aim = tp + tt.forward() * (t * tpl->speed);
  const int m = 50 - 10 * pilotLevel;
  if (m > 0) aim += tt.right() * static_cast<float>(eng::Random::global().rangeExclusive(-m, m));
  return aim;
}

// ---------------------------------------------------------------- crew

void AIPilot::ApplyPilots(PlayerPlane* pp) {
  if (pp && crewApplied_) {
    eng::log::warnOnce("AIPilot.crew", "AIPilot: a second crew for {} was ignored", object().name());
    return;
  }
  pilotLevel = 0;
  bombardierLevel = 0;
  if (!pp) return;
  crewApplied_ = true;
  // The best crew member in each skill counts, whatever the seat.
  const ePilotSkill flying = aiType == eAI::fighter ? ePilotSkill::fighterPilot : ePilotSkill::bomberPilot;
  for (const int index : pp->pilotsI) {
    const PilotPtr pilot = Player::GetPilot(index);
    if (!pilot) continue;
    pilotLevel = std::max(pilotLevel, skillLevel(*pilot, flying));
    bombardierLevel = std::max(bombardierLevel, skillLevel(*pilot, ePilotSkill::bombardier));
    gunnerLevel = std::max(gunnerLevel, skillLevel(*pilot, ePilotSkill::gunner));
  }
  if (aiType != eAI::fighter) {
    // A steadier bomber pilot keeps out of the worst of the flak bursts.
    if (Hull* h = hull.get()) h->flakAdd = eng::saturatingAdd(h->flakAdd, -(pilotLevel / 2));
    if (gunnerLevel > 0) startTask(gunnerTask(), "AIPilot.gunner");
  }
  // Wingmen start with ground attack off; the player orders it.
  attackVehicles = false;
  attackStructures = false;
  if (pilotLevel > 0) startTask(pilotTask(), "AIPilot.pilot");
}

// Both crew tasks stop with the own plane: a falling wreck's crew fights no more.
eng::Task AIPilot::gunnerTask() {
  for (;;) {
    co_await eng::Seconds{static_cast<double>(10 - std::clamp(gunnerLevel, 0, Pilot::kMaxSkill))};
    Hull* own = hull.get();
    if (!own || !own->IsAlive()) co_return;
    // The player's own aim-assist target is left to the player.
    Hull* enemy = HullManager::GetEnemyHullForAI(own, true, false, false);
    if (enemy && enemy != PlaneSteering::aimTarget.get()) enemy->Hit(5);
  }
}

eng::Task AIPilot::pilotTask() {
  for (;;) {
    co_await eng::Seconds{5};
    const Hull* own = hull.get();
    if (!own || !own->IsAlive()) co_return;
    Hull* t = target.get();
    if (!t || t->hullType != eHull::plane) continue;
    if ((t->transform().position() - transform().position()).sqrLength() <= 600.0f * 600.0f)
      eng::sendMessage(t->object(), "AvoidThisPlane", eng::Ref<eng::SceneObject>(&object()));
  }
}

void AIPilot::StartBombardierHelp() {
  const float t = now();
  if (bombardierTime > t) return;
  bombardierTime = t + 30.0f - 5.0f * static_cast<float>(std::clamp(bombardierLevel, 0, Pilot::kMaxSkill));
  startTask(bombardierHelp(), "AIPilot.bombardier");
}

eng::Task AIPilot::bombardierHelp() {
  co_await eng::Seconds{0.6};
  const Hull* tg = target.get();
  const Hull* own = hull.get();
  if (!tg || !own) co_return;
  // The bombardier's bomb starts at the target itself with no speed, so it bursts right there
  // whatever the plane's height and speed.
  if (Missile* m = MissileManager::Get(eMissile::invisibleBomb, own)) {
    const PlaneBody* p = plane.get();
    const eng::Quat rot = p ? p->transform().rotation() : transform().rotation();
    m->SetupBomb(tg->transform().position(), rot, eng::Vec3{}, own->party, p ? &p->object() : &object(), false);
  }
}

void AIPilot::StepFlyReload() {
  if (!flyReload) return;
  if (!(eng::Time::time() - static_cast<double>(flyReloadTime) > static_cast<double>(maxFlyReloadTime))) return;
  flyReload = false;
  if (PlaneBody* p = plane.get()) {
    // The flight model steers by pitch and heading, so the turn is made there; the object
    // turns with them at once.
    const eng::Vec3 d = kReloadReturnPoint - p->transform().position();
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    if (std::isfinite(flat) && std::isfinite(d.y) && (flat > 1e-3f || std::fabs(d.y) > 1e-3f)) {
      if (flat > 1e-3f) p->heading = std::atan2(d.x, d.z) * eng::kRad2Deg;
      p->pitch = -std::atan2(d.y, flat) * eng::kRad2Deg;
      p->transform().setLocalEulerAngles(eng::Vec3{p->pitch, p->heading, 0});
    }
  }
  refill();
}

void AIPilot::refill() {
  reloadStore(torpedoBay.get());
  reloadStore(rocketBay.get());
  reloadStore(bombBay.get());
  fillTorpedoModels(torpedoBay.get());
  fillRocketModels(rocketBay.get());
  reloadStore(c20mm.get());
}

// Only the player's wingmen turn for home: a friendly squadron's plane that did so would stay
// alive and immune for good, and its squadron could never be beaten.
void AIPilot::checkAutoFlyHome() {
  const Hull* h = hull.get();
  const PlaneBody* p = plane.get();
  if (flyHome || !isPlayerTeam || !h || h->party != eParty::friend_ || flownByPlayer() || (p && p->IsKamikaze()))
    return;
  if (!(h->GetDamage() > 0.7f)) return;
  Radio::Message(eRadio::autoFlyingHome);
  FlyHome();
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
  t.message("ApplyPilots", &AIPilot::ApplyPilots);
  t.message("WasHit", &AIPilot::WasHit);
  t.message("AvoidThisPlane", &AIPilot::AvoidThisPlane);
}

ENG_REFLECT(InitiateLayerMasks) {}
