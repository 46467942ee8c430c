#include "flight/cannon.hpp"

#include <algorithm>
#include <cmath>

#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/quat.hpp"
#include "engine/math/random.hpp"
#include "engine/scene/transform.hpp"
#include "flight/hull.hpp"
#include "flight/missile.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_camera.hpp"
#include "flight/plane_steering.hpp"

namespace {

float now() { return static_cast<float>(eng::Time::time()); }

bool finite(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The viewpoint is farther than the gun range. Without a camera (a world nobody looks at) no
// gun is culled.
bool outOfView(const eng::Vec3& gun) {
  const eng::Transform* view = PlaneCamera::t();
  if (!view) return false;
  const float r = Cannon::kViewRange;
  return (view->position() - gun).sqrLength() > r * r;
}

// The direction a shot leaves in: toward the aim point when there is one, else along the
// muzzle. An aim point on the muzzle itself, or one that is not a finite number, gives no
// direction and counts as none.
eng::Quat shotRotation(const eng::Transform& muzzle, const eng::Vec3& vTarget) {
  if (vTarget.y > Cannon::kNoAimY && finite(vTarget)) {
    const eng::Vec3 d = vTarget - muzzle.position();
    if (d.sqrLength() > 1e-6f) return eng::Quat::lookRotation(d, muzzle.up());
  }
  return muzzle.rotation();
}

// Content values that would stall or race the timing: a delay that is not a finite number or
// is negative fires every frame forever; it is read as 0 with one warning.
float checkedDelay(float d, const char* gun) {
  if (std::isfinite(d) && d >= 0) return d;
  eng::log::warnOnce(std::string("Cannon.delay.") + gun, "{}: shootDelay {} is not usable; 0 is used", gun, d);
  return 0;
}

void setShown(eng::SceneObject* o, bool shown) {
  if (o && o->ownActive() != shown) o->setActive(shown);
}

// A flash object that holds the gun (its own object or an ancestor) must never be hidden: that
// would hide the gun and end its tasks.
bool holdsGun(const eng::SceneObject& flash, const eng::Component& gun) {
  return gun.transform().isChildOf(flash.transform());
}

}  // namespace

// ---------------------------------------------------------------- Cannon

eng::SceneObject* Cannon::flash(std::size_t i) const {
  if (i >= barrel.size()) return nullptr;
  eng::SceneObject* o = barrel[i].get();
  return o && !holdsGun(*o, *this) ? o : nullptr;
}

eng::Transform& Cannon::Muzzle() const {
  if (!barrel.empty())
    if (eng::SceneObject* o = barrel.front().get()) return o->transform();
  return transform();
}

void Cannon::findHull() {
  if (hull) return;
  hull = Hull::Get(&transform());
  plane = hull ? hull->object().getComponent<PlaneBody>() : nullptr;
}

void Cannon::hideFlashes() {
  for (std::size_t i = 0; i < barrel.size(); ++i) setShown(flash(i), false);
}

void Cannon::awake() {
  shootDelay = checkedDelay(shootDelay, "Cannon");
  findHull();
  hideFlashes();
  for (std::size_t i = 0; i < barrel.size(); ++i) {
    // Added while the flash is hidden, so the first showing (not the creation) takes the first
    // table entries.
    eng::SceneObject* o = flash(i);
    if (o && !o->getComponent<BarrelFireRotator>()) o->addComponent<BarrelFireRotator>();
  }
  time = now() + shootDelay;
  startTask(coolDown(), "coolDown");
}

void Cannon::start() {
  // A plane's parts may all be made before its hull: look again once everything exists.
  findHull();
  audios = getComponent<eng::AudioSource>();
  if (eng::AudioSource* a = audios.get()) a->loop = true;
}

void Cannon::onEnable() { hideFlashes(); }

bool Cannon::CanShoot() const { return now() >= time; }

bool Cannon::Shoot() { return Shoot(eng::Vec3{0, -100, 0}); }

bool Cannon::ShootBack(eng::Vec3 vTarget) {
  target.reset();
  return Shoot(vTarget);
}

Hull* Cannon::GetHull() const { return hull.get(); }

void Cannon::SetTarget(eng::Transform* t) { target = t ? &t->object() : nullptr; }

bool Cannon::Shoot(eng::Vec3 vTarget) {
  const float t = now();
  if (t < time) return false;
  if (shots < shotsInSeries) {
    time = t + shootDelay;
    temperature = eng::clamp01(static_cast<float>(shots) / static_cast<float>(shotsInSeries));
  } else {
    // Overheated: the shot still leaves, then the gun rests eight delays.
    temperature = 1;
    time = t + 8.0f * shootDelay;
  }
  if (outOfView(Muzzle().position())) return false;
  shots = eng::saturatingAdd(shots, 1);
  startTask(singleShot(vTarget, target), "shot");
  target.reset();
  playSound();
  return true;
}

void Cannon::playSound() {
  eng::AudioSource* a = audios.get();
  if (!a) return;
  if ((transform().position() - PlaneSteering::Pos()).sqrLength() >= audioDist * audioDist) return;
  const float volume = MUI_data::GetFloat(eSlider::volumeBattle);
  if (volume <= 0.1f) return;
  PlaneBody* p = plane.get();
  if (p) {
    if (!p->CanPlayCannonShoot()) return;
    p->OnPlayCannonShoot();
  }
  audioTime = now() + 0.3f;
  a->volume = volume;
  if (!a->isPlaying()) a->play();
}

eng::Task Cannon::singleShot(eng::Vec3 vTarget, eng::Ref<eng::SceneObject> shotTarget) {
  setShown(flash(0), true);
  const Hull* h = hull.get();
  if (Missile* m = MissileManager::Get(missileType, h)) {
    const eng::Transform& muzzle = Muzzle();
    const eng::Quat rot = shotRotation(muzzle, vTarget);
    const PlaneBody* p = plane.get();
    m->Setup(muzzle.position(), rot, eng::Vec3{}, h ? h->party : eParty::none, p ? &p->object() : nullptr);
    // The burst starts a little ahead of the muzzle, unevenly, so the tracers of a series
    // do not line up like beads.
    m->transform().setPosition(m->transform().position() +
                               m->transform().forward() * eng::Random::global().uniform(7.0f, 10.0f));
    if (eng::SceneObject* o = shotTarget.get()) m->SetTarget(&o->transform());
  }
  co_await eng::Seconds{0.07};
  setShown(flash(0), false);
}

eng::Task Cannon::coolDown() {
  co_await eng::Seconds{1};
  for (;;) {
    if (shots > 0 && now() > time + shootDelay) {
      --shots;
      // An overheated series counts one shot past its length; the heat stays at 1 for it.
      temperature = shotsInSeries > 0 ? eng::clamp01(static_cast<float>(shots) / static_cast<float>(shotsInSeries))
                                      : (shots > 0 ? 1.0f : 0.0f);
    }
    co_await eng::Seconds{shootDelay};
  }
}

void Cannon::update() {
  eng::AudioSource* a = audios.get();
  if (a && now() > audioTime && a->isPlaying()) a->stop();
}

void Cannon::ParentBarrel(eng::Transform* t) {
  if (!t) return;
  for (std::size_t i = 0; i < barrel.size(); ++i)
    if (eng::SceneObject* o = flash(i)) o->transform().setParent(t, true);
}

ENG_REFLECT(Cannon) {
  t.field("missileType", &Cannon::missileType);
  t.field("shootDelay", &Cannon::shootDelay);
  t.field("shotsInSeries", &Cannon::shotsInSeries);
  t.field("barrelsCount", &Cannon::barrelsCount);
  t.field("audioDist", &Cannon::audioDist);
  t.field("barrel", &Cannon::barrel);
}

// ---------------------------------------------------------------- Cannon20mm

eng::SceneObject* Cannon20mm::flash() const {
  eng::SceneObject* o = barrel.get();
  return o && !holdsGun(*o, *this) ? o : nullptr;
}

eng::Transform& Cannon20mm::Muzzle() const {
  eng::SceneObject* o = barrel.get();
  return o ? o->transform() : transform();
}

void Cannon20mm::awake() {
  shootDelay = checkedDelay(shootDelay, "Cannon20mm");
  maxAmmo = ammo;
  hull = Hull::Get(&transform());
  if (eng::SceneObject* f = flash())
    setShown(f, false);
  else
    eng::log::error("no barrelin 20mm cannon");
  time = now() + shootDelay;
  if (eng::SceneObject* f = flash(); f && !f->getComponent<BarrelFireRotator>()) f->addComponent<BarrelFireRotator>();
  // A first career has no 20 mm rounds at all, and nothing to reload either.
  if (Player::finishedMissions <= 0) {
    ammo = 0;
    maxAmmo = 0;
  } else {
    maxAmmo = ammo;
  }
}

void Cannon20mm::onEnable() { setShown(flash(), false); }

void Cannon20mm::SetTarget(eng::Transform* t) { target = t ? &t->object() : nullptr; }

bool Cannon20mm::Shoot() { return Shoot(eng::Vec3{0, -100, 0}); }

bool Cannon20mm::Shoot(eng::Vec3 vTarget) {
  const float t = now();
  if (t < time || ammo <= 0) return false;
  time = t + shootDelay;
  if (outOfView(Muzzle().position())) return false;
  if (const PlaneBody* p = PlaneSteering::GetPlane(); p && &transform().root() == &p->transform())
    PlaneCamera::Shake(4);
  --ammo;
  startTask(singleShot(vTarget, target), "shot");
  target.reset();
  return true;
}

eng::Task Cannon20mm::singleShot(eng::Vec3 vTarget, eng::Ref<eng::SceneObject> shotTarget) {
  setShown(flash(), true);
  if (!hull) hull = Hull::Get(&transform());
  const Hull* h = hull.get();
  if (Missile* m = MissileManager::Get(missileType, h)) {
    const eng::Transform& muzzle = Muzzle();
    const eng::Quat rot = shotRotation(muzzle, vTarget);
    m->Setup(muzzle.position() + muzzle.forward() * 5.0f, rot, eng::Vec3{}, h ? h->party : eParty::none,
             h ? &h->object() : nullptr);
    if (eng::SceneObject* o = shotTarget.get()) m->SetTarget(&o->transform());
  }
  co_await eng::Seconds{0.08};
  setShown(flash(), false);
}

void Cannon20mm::ParentBarrel(eng::Transform* t) {
  if (eng::SceneObject* o = flash(); o && t) o->transform().setParent(t, true);
}

ENG_REFLECT(Cannon20mm) {
  t.field("missileType", &Cannon20mm::missileType);
  t.field("shootDelay", &Cannon20mm::shootDelay);
  t.field("ammo", &Cannon20mm::ammo);
  t.field("barrelsCount", &Cannon20mm::barrelsCount);
  t.field("barrel", &Cannon20mm::barrel);
}

// ---------------------------------------------------------------- BarrelFireRotator

void BarrelFireRotator::awake() {
  fires.clear();
  for (eng::Transform* c : transform().children()) fires.emplace_back(&c->object());
  if (fires.empty()) return;
  const eng::Vec3 s = fires.front()->transform().localScale();
  scale = eng::Vec3{s.x * 0.6f, s.y * 0.6f, s.z * 1.2f};
}

void BarrelFireRotator::onEnable() {
  const int n = static_cast<int>(fires.size());
  if (n == 0) return;
  if (index >= kAngles - n || index < 0) index = 0;
  for (const auto& f : fires) {
    eng::SceneObject* o = f.get();
    // A flash with more children than the table has entries takes them round again.
    const float roll = angle[static_cast<std::size_t>(index)];
    index = (index + 1) % kAngles;
    if (!o) continue;
    eng::Transform& tr = o->transform();
    const eng::Vec3 e = tr.localEulerAngles();
    tr.setLocalEulerAngles(eng::Vec3{e.x, e.y, roll});
    tr.setLocalScale(scale);
  }
}

void BarrelFireRotator::update() {
  const float grow = eng::Time::deltaTime() * 8.0f;
  for (const auto& f : fires)
    if (eng::SceneObject* o = f.get()) o->transform().setLocalScale(o->transform().localScale() + scale * grow);
}

ENG_REFLECT(BarrelFireRotator) {}

// ---------------------------------------------------------------- content check

namespace {

std::string pathOf(const eng::SceneObject& o) {
  std::vector<const std::string*> names;
  for (const eng::Transform* t = &o.transform(); t; t = t->parent()) names.push_back(&t->object().name());
  std::string p;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!p.empty()) p += '/';
    p += **it;
  }
  return p;
}

}  // namespace

std::vector<std::string> GunsWithoutFlash(const eng::SceneObject& root) {
  std::vector<std::string> out;
  // A flash reference that is missing, points at the gun itself or at an object holding it
  // counts as none: the gun would fire without a flash.
  const auto usable = [](const eng::SceneObject* f, const eng::Component& gun) { return f && !holdsGun(*f, gun); };
  for (const Cannon* gun : root.getComponentsInChildren<Cannon>(true)) {
    const bool ok = !gun->barrel.empty() && usable(gun->barrel.front().get(), *gun);
    if (!ok) out.push_back(pathOf(gun->object()));
  }
  for (const Cannon20mm* gun : root.getComponentsInChildren<Cannon20mm>(true))
    if (!usable(gun->barrel.get(), *gun)) out.push_back(pathOf(gun->object()));
  return out;
}
