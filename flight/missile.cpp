#include "flight/missile.hpp"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "core/player.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/hull_manager.hpp"
#include "flight/plane_body.hpp"

namespace {

// Bombs fall, and dive-released bombs speed up along their path, by this much per second.
constexpr float kBombAccel = 200;
// A torpedo falls more gently until it meets the water.
constexpr float kTorpedoFall = 98;
constexpr float kTorpedoRun = 90;  // s in the water
constexpr float kBombLife = 1000;  // s; bombs end by hitting something
constexpr float kGroundCache = 0.5f;
// Sane bounds for template values: beyond them a flight would never end or never move.
constexpr float kMinSpeed = 1, kMaxSpeed = 5000, kMaxRange = 20000, kMaxHitRange = 1000;
constexpr int kMaxBullets = 64, kMaxRadius = 100;

float now() { return static_cast<float>(eng::Time::time()); }

bool finite(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const eng::Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

eng::LayerMask hullGroundMask() {
  if (AIPilot::hullGroundLayerMask.bits == 0) InitiateLayerMasks::Fill();
  return AIPilot::hullGroundLayerMask;
}
eng::LayerMask groundMask() {
  if (AIPilot::groundLayerMask.bits == 0) InitiateLayerMasks::Fill();
  return AIPilot::groundLayerMask;
}

void setShown(eng::SceneObject* o, bool shown) {
  if (o) o->setActive(shown);
}

}  // namespace

// ---------------------------------------------------------------- Missile

void Missile::SetLauncher(eng::SceneObject* launcherObject, eParty launcherParty) {
  myPlane = eng::Ref<eng::SceneObject>(launcherObject);
  party = launcherParty;
  // Only a plane the player flies right now earns the player the kill, and it stays so for the
  // whole flight.
  const PlaneBody* flown = PlaneBody::flownPlane.get();
  shootByPlayer = launcherObject && flown && &flown->object() == launcherObject;
}

void Missile::show(bool bombFlight, eng::Vec3 pos, eng::Quat rot, eng::Vec3 velocity, eParty p, eng::SceneObject* mp,
                   float life) {
  if (!finite(pos) || !finite(rot) || !finite(velocity)) {
    // A launch from a broken state would carry NaN through every later frame; it stays in the
    // pool instead.
    eng::log::warnOnce("Missile.setup",
                       "Missile: a launch at a point, rotation or speed that is not finite was "
                       "skipped");
    return;
  }
  SetLauncher(mp, p);
  // The pose comes before the object shows, so a tracer placed on show sees the launch pose.
  transform().setPositionAndRotation(pos, rot);
  vSpeed = bombFlight ? velocity : transform().forward() * speed + velocity;
  target = nullptr;
  flyForward = false;
  inWater = false;
  // A reused torpedo must not read the ground height cached at its previous flight's place.
  lastGetHTime = -1;
  lastGetH = 0;
  time = now() + life;
  launched_ = true;
  object().setActive(true);
  setShown(dummy.get(), true);
}

void Missile::Setup(eng::Vec3 pos, eng::Quat rot, eng::Vec3 vel, eParty p, eng::SceneObject* mp) {
  show(false, pos, rot, vel, p, mp, range / speed);
}

void Missile::SetupBomb(eng::Vec3 pos, eng::Quat rot, eng::Vec3 vel, eParty p, eng::SceneObject* mp, bool iFlyForward) {
  show(true, pos, rot, vel, p, mp, kBombLife);
  flyForward = iFlyForward;
}

void Missile::SetupTorpedo(eng::Vec3 pos, eng::Quat rot, eng::Vec3 vel, eParty p, eng::SceneObject* mp) {
  show(true, pos, rot, vel, p, mp, kBombLife);
  setShown(smoke.get(), false);
}

void Missile::SetTarget(eng::Transform* t) { target = t ? eng::Ref<eng::SceneObject>(&t->object()) : nullptr; }

void Missile::Hide() { object().setActive(false); }

bool Missile::Hidden() const { return !object().ownActive(); }

bool Missile::onLauncher(const eng::RaycastHit& hit) const {
  const eng::SceneObject* launcher = myPlane.get();
  const eng::SceneObject* o = hit.object();
  return launcher && o && o->transform().isChildOf(launcher->transform());
}

void Missile::update() {
  const float dt = eng::Time::deltaTime();
  if (dt <= 0 || !launched_) return;
  if (now() > time) {
    if (explTimeOut != eFX::none) FX_Manager::Get(explTimeOut, transform().position());
    // Back in the pool, but this last step still runs: a hit in it still counts.
    Hide();
  }

  if (bomb) {
    if (flyForward) {
      if (vSpeed.sqrLength() > 0) vSpeed += vSpeed.normalized() * (kBombAccel * dt);
    } else {
      vSpeed.y -= kBombAccel * dt;
    }
  } else if (torpedo) {
    if (MoveTorpedo(dt)) return;
  } else if (eng::SceneObject* t = target.get()) {
    const eng::Vec3 to = t->transform().position() - transform().position();
    if (to.sqrLength() > 1e-6f) {
      const eng::Vec3 dir = to.normalized();
      vSpeed = dir * speed;
      transform().setForward(dir);
    }
  }

  // Casts skip the launcher's own object tree: a shot never stops on, or hits, its own plane.
  const eng::LayerMask mask = hullGroundMask();
  const eng::RaycastHit* hit = nullptr;
  std::vector<eng::RaycastHit> hits;
  if (radius < 1) {
    if (torpedo && inWater) vSpeed.y = 0;
    hits = eng::Physics::raycastAll(transform().position(), vSpeed, 2.0f * vSpeed.length() * dt, mask);
  } else {
    const auto r = static_cast<float>(radius);
    const eng::Vec3 fwd = transform().forward();
    hits = eng::Physics::sphereCastAll(transform().position() + fwd * r, r, fwd, speed * dt, mask);
  }
  for (const eng::RaycastHit& h : hits)
    if (!onLauncher(h)) {
      hit = &h;
      break;
    }
  if (hit) {
    transform().setPosition(hit->point);
    Hit(hit->collider.get());
  } else if (radius < 1 && transform().position().y < -3) {
    Hit(nullptr);
  }

  transform().setPosition(transform().position() + vSpeed * dt);
}

float Missile::GetGroundH() {
  const float t = now();
  if (lastGetHTime >= 0 && t - lastGetHTime < kGroundCache) return lastGetH;
  lastGetHTime = t;
  const eng::Vec3 p = transform().position();
  eng::RaycastHit hit;
  lastGetH = eng::Physics::raycast(eng::Vec3{p.x, 2000, p.z}, eng::Vec3::down(), 2000, groundMask(), &hit) ? hit.point.y
                                                                                                           : 0.0f;
  return lastGetH;
}

bool Missile::MoveTorpedo(float dt) {
  const float h = GetGroundH();
  bool explode = false;
  if (!inWater) {
    vSpeed.y -= kTorpedoFall * dt;
    eng::Vec3 p = transform().position();
    if (h > p.y) {
      setShown(smoke.get(), true);
      p.y = 0;
      transform().setPosition(p);
      const eng::Vec3 e = transform().localEulerAngles();
      transform().setLocalEulerAngles(eng::Vec3{0, e.y, e.z});
      vSpeed = transform().forward() * speed;
      inWater = true;
      time = now() + kTorpedoRun;
      // It came down on land.
      explode = h > 1;
    }
  } else {
    // It ran onto a shore.
    explode = h > 1;
  }
  if (!explode) return false;
  eng::Vec3 p = transform().position();
  p.y = h;
  transform().setPosition(p);
  Bum(nullptr, nullptr);
  Hide();
  return true;
}

void Missile::Hit(eng::Collider* other) {
  Hull* hull = other ? Hull::Get(&other->transform()) : nullptr;
  if (torpedo) {
    // A torpedo only counts against a hull of another side; anything else it runs through.
    if (!hull || hull->party == party) return;
    hull->Hit2(this, damage);
    Bum(nullptr, hull);
    Hide();
    return;
  }
  if (hitRange > 0) {
    // Splash knows no sides: the struck hull and everything around, the launcher's own included.
    if (hull) hull->Hit2(this, damage);
    HullManager::HitAllInRange(this, transform().position(), damage, hitRange, hull);
    Bum(nullptr, nullptr);
    Hide();
    return;
  }
  if (hull) {
    if (hull->party == party) return;  // flies on through its own side
    Bum(hull->IsPlane() ? &hull->transform() : nullptr, hull);
    for (int i = 0; i < bullets; ++i) hull->Hit2(this, damage);
    Hide();
    return;
  }
  Bum(nullptr, nullptr);
  Hide();
}

void Missile::Bum(eng::Transform* t, Hull* hull) {
  const eng::Vec3 pos = transform().position();
  if (hull && expl != eFX::none) {
    FX_Effect* fx = FX_Manager::Get(expl, pos);
    const PlaneBody* plane = hull->getComponent<PlaneBody>();
    if (fx && plane) {
      // On a plane the burst sits on its skin a little behind the strike, spread over the body,
      // and keeps its place on the plane as it flies on.
      eng::Random& rnd = eng::Random::global();
      const eng::Transform& me = transform();
      const eng::Vec3 at = plane->transform().position() - me.forward() * 2.5f + me.right() * rnd.uniform(-2.0f, 2.0f) +
                           me.up() * rnd.uniform(-2.0f, 2.0f);
      fx->transform().setPositionAndRotation(at, plane->transform().rotation());
      if (t) fx->Follow(t);
    }
    return;
  }
  if (object().layer() == eng::kLayerHull) {
    if (expl != eFX::none) FX_Manager::Get(expl, pos);
  } else if (pos.y < 5 && explWater != eFX::none) {
    FX_Manager::Get(explWater, pos);
  } else if (explGround != eFX::none) {
    FX_Manager::Get(explGround, pos);
  }
}

std::vector<std::string> Missile::ContentProblems() const {
  std::vector<std::string> out;
  if (!std::isfinite(speed) || speed < kMinSpeed || speed > kMaxSpeed)
    out.push_back("speed " + fmt::format("{}", speed) + " is outside 1 .. 5000 m/s");
  if (!std::isfinite(range) || range < 0 || range > kMaxRange)
    out.push_back("range " + fmt::format("{}", range) + " is outside 0 .. 20000 m");
  if (!std::isfinite(damage) || damage < 0) out.push_back("damage " + fmt::format("{}", damage) + " is not 0 or more");
  if (!std::isfinite(hitRange) || hitRange < 0 || hitRange > kMaxHitRange)
    out.push_back("hitRange " + fmt::format("{}", hitRange) + " is outside 0 .. 1000 m");
  if (bullets < 0 || bullets > kMaxBullets) out.push_back("bullets " + std::to_string(bullets) + " is outside 0 .. 64");
  if (radius > kMaxRadius) out.push_back("radius " + std::to_string(radius) + " is above 100 m");
  return out;
}

void Missile::ClampContent() {
  const std::string kind(eng::enumName(missileType));
  const std::vector<std::string> problems = ContentProblems();
  for (const std::string& p : problems)
    eng::log::warnOnce("Missile.content." + kind + "." + p.substr(0, p.find(' ')), "Missile {}: {}; clamped", kind, p);
  if (problems.empty()) return;
  // Not a number falls back to the default; anything else to the nearest sane value.
  speed = std::isnan(speed) ? 200.0f : eng::clamp(speed, kMinSpeed, kMaxSpeed);
  range = std::isnan(range) ? 600.0f : eng::clamp(range, 0.0f, kMaxRange);
  damage = std::isfinite(damage) ? std::max(damage, 0.0f) : 0.0f;
  hitRange = std::isnan(hitRange) ? 0.0f : eng::clamp(hitRange, 0.0f, kMaxHitRange);
  bullets = eng::clamp(bullets, 0, kMaxBullets);
  radius = std::min(radius, kMaxRadius);
}

// ---------------------------------------------------------------- MissileManager

void MissileManager::resetStatics() { instance = nullptr; }

std::string MissileManager::TemplatePath(eMissile type) {
  return "MISSILES/Missile_" + std::to_string(static_cast<int>(type) + 1);
}

MissileManager* MissileManager::Init() {
  if (!instance && eng::World::hasCurrent())
    eng::World::current().createObject(kObjectName)->addComponent<MissileManager>();
  return instance.get();
}

void MissileManager::awake() {
  if (instance && instance.get() != this) {
    eng::log::warn("MissileManager: a second projectile pool on \"{}\" was removed", object().name());
    if (eng::World* w = object().world()) w->destroy(this);
    return;
  }
  instance = this;
  loadTemplates();
}

void MissileManager::onDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void MissileManager::loadTemplates() {
  if (loaded_) return;
  loaded_ = true;
  data.resize(static_cast<std::size_t>(arraySize));
  eng::Resources& res = eng::Resources::current();
  for (int k = 0; k < kKinds; ++k) {
    const std::string path = TemplatePath(static_cast<eMissile>(k));
    if (res.exists<eng::Template>(path)) templates[static_cast<std::size_t>(k)] = res.load<eng::Template>(path);
  }
}

Missile* MissileManager::Get(eMissile type, const Hull* hull) {
  MissileManager* m = Init();
  return m ? m->GetPrivate(type, hull) : nullptr;
}

Missile* MissileManager::GetPrivate(eMissile type, const Hull* hull) {
  const int kind = static_cast<int>(type);
  if (kind < 0 || kind >= kKinds) {
    eng::log::warnOnce("MissileManager.kind", "MissileManager: projectile kind {} is out of range", kind);
    return nullptr;
  }
  loadTemplates();
  for (int i = 0; i < arraySize && i <= missilesNum; ++i) {
    Missile* m = data[static_cast<std::size_t>(i)].get();
    // A slot whose object was removed reads as empty and is filled again.
    if (!m) return make(i, type, hull);
    if (m->missileType == type && m->Hidden()) return m;
  }
  notFound(kind);
  return nullptr;
}

Missile* MissileManager::make(int i, eMissile type, const Hull* hull) {
  const int kind = static_cast<int>(type);
  const auto k = static_cast<std::size_t>(kind);
  const std::shared_ptr<eng::Template>& tpl = templates[k];
  eng::World* world = object().world();
  if (!tpl || !world) {
    if (!reported_[k]) {
      reported_[k] = true;
      eng::log::error("MissileManager: no projectile template \"{}\"", TemplatePath(type));
    }
    return nullptr;
  }
  eng::SceneObject* o = world->instantiate(*tpl, nullptr, nullptr, &transform());
  Missile* m = o ? o->getComponent<Missile>() : nullptr;
  if (!m) {
    if (!reported_[k]) {
      reported_[k] = true;
      eng::log::error("MissileManager: the projectile template \"{}\" has no Missile", TemplatePath(type));
    }
    if (o) world->destroy(o);
    // Not tried again: every later request of this kind is refused at once.
    templates[k] = nullptr;
    return nullptr;
  }
  m->Hide();
  m->missileType = type;
  m->ClampContent();
  // Early in a career the special fighter's six guns hit softer; the projectile keeps the
  // damage it was made with for the rest of the scene.
  if (type == eMissile::gun_6_special_F4F && hull && hull->party == eParty::friend_) {
    if (Player::finishedMissions < 20)
      m->damage *= 0.6f;
    else if (Player::finishedMissions < 30)
      m->damage *= 0.75f;
  }
  data[static_cast<std::size_t>(i)] = m;
  if (i >= missilesNum) missilesNum = i + 1;
  return m;
}

void MissileManager::notFound(int kind) {
  // Real time, so the limit holds the same while the game is slowed down.
  const double t = eng::Time::unscaledTime();
  const auto k = static_cast<std::size_t>(kind);
  if (notFoundLogged_[k] && t - lastNotFound_[k] < 1.0) return;
  notFoundLogged_[k] = true;
  lastNotFound_[k] = t;
  eng::log::warn("Missile not found: {}", kind);
}

eng::SceneObject* MissileManager::GetDummy(eMissile type) {
  MissileManager* m = Init();
  if (!m) return nullptr;
  const int kind = static_cast<int>(type);
  if (kind < 0 || kind >= kKinds) return nullptr;
  m->loadTemplates();
  for (const eng::Ref<Missile>& r : m->data)
    if (const Missile* p = r.get(); p && p->missileType == type) return p->dummy.get();
  // None of the kind is pooled yet: pool one (hidden) so there is a model to copy.
  for (int i = 0; i < arraySize && i <= m->missilesNum; ++i)
    if (!m->data[static_cast<std::size_t>(i)]) {
      const Missile* p = m->make(i, type, nullptr);
      return p ? p->dummy.get() : nullptr;
    }
  return nullptr;
}

float MissileManager::GetSpeed(eMissile type) {
  MissileManager* m = Init();
  const int kind = static_cast<int>(type);
  if (!m || kind < 0 || kind >= kKinds) return 0;
  m->loadTemplates();
  const std::shared_ptr<eng::Template>& tpl = m->templates[static_cast<std::size_t>(kind)];
  const Missile* proto = tpl ? tpl->getComponent<Missile>() : nullptr;
  if (!proto) return 0;
  const float s = proto->speed;
  return std::isnan(s) ? 200.0f : eng::clamp(s, kMinSpeed, kMaxSpeed);
}

// ---------------------------------------------------------------- FakeMissile

void FakeMissile::onEnable() {
  if (!r) r = getComponent<eng::Renderer>();
  const eng::Transform* parent = transform().parent();
  if (!parent) return;
  if (!std::isfinite(speed) || !std::isfinite(delay)) {
    eng::log::warnOnce("FakeMissile.values",
                       "FakeMissile: a speed or delay that is not finite is taken as 700 m/s, "
                       "0.2 s");
    speed = 700;
    delay = 0.2f;
  }
  transform().setPosition(parent->position() + parent->forward() * (speed * delay));
  if (eng::Renderer* rr = r.get()) rr->setEnabled(true);
}

void FakeMissile::update() {
  const eng::Transform* parent = transform().parent();
  eng::Renderer* rr = r.get();
  if (!parent || !rr || !rr->enabled()) return;
  const eng::Vec3 back = parent->position() - transform().position();
  const float dist = back.length();
  const float step = speed * eng::Time::deltaTime();
  if (dist > 0) transform().setPosition(transform().position() + back * (std::min(step, dist) / dist));
  if ((parent->position() - transform().position()).length() < 38.0f) rr->setEnabled(false);
}

ENG_REFLECT(Missile) {
  t.field("missileType", &Missile::missileType);
  t.field("expl", &Missile::expl);
  t.field("explTimeOut", &Missile::explTimeOut);
  t.field("explGround", &Missile::explGround);
  t.field("explWater", &Missile::explWater);
  t.field("speed", &Missile::speed);
  t.field("range", &Missile::range);
  t.field("damage", &Missile::damage);
  t.field("bullets", &Missile::bullets);
  t.field("hitRange", &Missile::hitRange);
  t.field("radius", &Missile::radius);
  t.field("bomb", &Missile::bomb);
  t.field("torpedo", &Missile::torpedo);
  t.field("dummy", &Missile::dummy);
  t.field("smoke", &Missile::smoke);
}
ENG_REFLECT(MissileManager) {}
ENG_REFLECT(FakeMissile) {
  t.field("speed", &FakeMissile::speed);
  t.field("delay", &FakeMissile::delay);
  t.field("r", &FakeMissile::r);
}
