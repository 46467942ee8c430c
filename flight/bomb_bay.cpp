#include "flight/bomb_bay.hpp"

#include <cmath>

#include "core/player.hpp"
#include "core/sound_manager.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "engine/tasks/task.hpp"
#include "flight/hull.hpp"
#include "flight/missile.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_camera.hpp"
#include "flight/plane_steering.hpp"
#include "missions/radio.hpp"

namespace {

float now() { return static_cast<float>(eng::Time::time()); }

// The first mission of a career is flown without stores.
bool firstCareerMission() { return PlaneBody::missionOn && Player::finishedMissions <= 0; }

// Stores go only to the player's own planes; a plane nobody owns keeps at most its bombs.
bool ownedInMission(const PlaneBody* plane) {
  return !PlaneBody::missionOn || (plane && plane->GetPlayerPlane() != nullptr);
}

bool flownByPlayer(const PlaneBody* plane) { return plane && PlaneSteering::GetPlane() == plane; }

eParty partyOf(const Hull* hull) { return hull ? hull->party : eParty::none; }

void destroyAll(std::vector<eng::Ref<eng::SceneObject>>& copies) {
  for (const eng::Ref<eng::SceneObject>& c : copies)
    if (eng::SceneObject* o = c.get())
      if (eng::World* w = o->world()) w->destroy(o);
  copies.clear();
}

// Removes the copy at `i` from the list and from the scene.
void destroyAt(std::vector<eng::Ref<eng::SceneObject>>& copies, std::size_t i) {
  if (i >= copies.size()) return;
  if (eng::SceneObject* o = copies[i].get())
    if (eng::World* w = o->world()) w->destroy(o);
  copies.erase(copies.begin() + static_cast<std::ptrdiff_t>(i));
}

// A shown copy of a store's model under a hard point, at the pose the model has inside its
// projectile (so a bomb hangs from the hard point the way it flies from it).
eng::SceneObject* copyOnto(const eng::SceneObject& model, eng::Transform& slot) {
  eng::World* w = slot.object().world();
  if (!w) return nullptr;
  eng::SceneObject* c = w->instantiate(model, &slot, false);
  if (!c) return nullptr;
  const eng::Transform& m = model.transform();
  c->transform().setLocalPosition(m.localPosition());
  c->transform().setLocalRotation(m.localRotation());
  c->transform().setLocalScale(m.localScale());
  c->setActive(true);
  return c;
}

eng::SceneObject* slotAt(const std::vector<eng::Ref<eng::SceneObject>>& slots, int i) {
  if (i < 0 || i >= static_cast<int>(slots.size())) return nullptr;
  return slots[static_cast<std::size_t>(i)].get();
}

// The hard point a store numbered `n` leaves from: that one when present, else the one it wraps
// to, else none (the bay's own transform then).
eng::SceneObject* launchSlot(const std::vector<eng::Ref<eng::SceneObject>>& slots, int n) {
  if (eng::SceneObject* s = slotAt(slots, n)) return s;
  if (slots.empty()) return nullptr;
  const int count = static_cast<int>(slots.size());
  return slotAt(slots, ((n % count) + count) % count);
}

template <class Bay>
bool findPlane(Bay& bay) {
  if (!bay.plane) bay.plane = bay.template getComponent<PlaneBody>();
  if (!bay.hull) bay.hull = Hull::Get(&bay.transform());
  return bay.plane.get() != nullptr;
}

}  // namespace

// ---------------------------------------------------------------- BombBay

void BombBay::LoadBombs(int id) {
  if (id < 0 || id >= static_cast<int>(loadout.size())) return;
  const Loadout& l = loadout[static_cast<std::size_t>(id)];
  loadoutID = id;
  for (const Loadout& other : loadout)
    if (eng::SceneObject* hook = other.hookObject.get()) hook->setActive(false);
  if (eng::SceneObject* hook = l.hookObject.get()) hook->setActive(true);

  bombType = l.bombType;
  if (auto* rockets = getComponent<RocketBay>()) rockets->rockets = l.rockets;
  bombs = l.bombs;
  if (firstCareerMission()) bombs = 0;

  TorpedoBay* torpedoes = getComponent<TorpedoBay>();
  if (bombType == eMissile::torpedo) {
    if (torpedoes) {
      torpedoes->torpedos = bombs;
      torpedoes->Fill();
    } else {
      eng::log::warn("Bomb loudout has torpedos but there is no torpedo bay on the plane");
    }
    bombs = 0;
  } else if (torpedoes) {
    torpedoes->torpedos = 0;
    torpedoes->Fill();
  }

  maxBombs = bombs;
  FillBombs();
}

void BombBay::FillBombs() {
  destroyAll(dummies);
  if (slots.empty() || bombs <= 0) return;
  const eng::SceneObject* model = MissileManager::GetDummy(bombType);
  if (!model) return;
  // One bomb hangs on the centre-line point 0; a row of them starts at point 1.
  const int first = bombs == 1 ? 0 : 1;
  for (int i = first; i < first + bombs && i < static_cast<int>(slots.size()); ++i)
    if (eng::SceneObject* slot = slotAt(slots, i))
      if (eng::SceneObject* c = copyOnto(*model, slot->transform())) dummies.emplace_back(c);
}

bool BombBay::DropBomb(bool diveMode) {
  if (!findPlane(*this) || bombs <= 0 || now() < time) return false;
  Missile* m = MissileManager::Get(bombType, hull.get());
  if (!m) return false;
  time = now() + delay;
  --bombs;
  // The lowest remaining model goes first.
  if (!dummies.empty() && bombs < static_cast<int>(dummies.size())) destroyAt(dummies, 0);
  const PlaneBody* p = plane.get();
  m->SetupBomb(transform().position(), transform().rotation(), transform().forward() * p->speed, partyOf(hull.get()),
               &object(), diveMode);
  SoundManager::Play(eSoundFX::bomb_spawn, &m->object());
  if (flownByPlayer(p)) Radio::Message(eRadio::bombDropped);
  return true;
}

bool BombBay::DropBombNoAmmo() {
  if (!DropBomb(false)) return false;
  ++bombs;
  return true;
}

void BombBay::Reload() {
  bombs = maxBombs;
  LoadBombs(loadoutID);
}

// The spawn messages choose the loadout right after the plane is created; the full count is
// taken once they have been applied.
void BombBay::start() { startTask(takeFullCount(), "BombBay.fullCount"); }

eng::Task BombBay::takeFullCount() {
  co_await eng::Frames{2};
  maxBombs = bombs;
  FillBombs();
}

// ---------------------------------------------------------------- RocketBay

bool RocketBay::LaunchRocketP(eng::Vec3 targetPos, float delayMul) {
  if (!findPlane(*this) || rockets <= 0 || now() < time) return false;
  Missile* m = MissileManager::Get(rocketType, hull.get());
  if (!m) return false;
  --rockets;
  time = now() + delay * delayMul;

  // The copies fill the hard points from the first, so the rocket leaves from the last one.
  if (rockets < static_cast<int>(dummies.size())) destroyAt(dummies, static_cast<std::size_t>(rockets));
  eng::SceneObject* slot = launchSlot(slots, rockets);
  eng::Transform* from = slot ? &slot->transform() : &transform();
  const eng::Vec3 pos = from->position();
  eng::Quat rot = from->rotation();
  const eng::Vec3 to = targetPos - pos;
  if (targetPos.y > -10 && std::isfinite(to.sqrLength()) && to.sqrLength() > 1e-6f)
    rot = eng::Quat::lookRotation(to.normalized(), from->up());

  m->Setup(pos, rot, eng::Vec3{}, partyOf(hull.get()), &object());
  // Hidden and shown again: the streak and flame of a reused rocket start over.
  m->object().setActive(false);
  m->object().setActive(true);
  SoundManager::Play(eSoundFX::rocket_launch, &m->object());
  if (flownByPlayer(plane.get())) Radio::MessageIfFree(eRadio::rocketDropped);
  return true;
}

void RocketBay::FillRockets() {
  if (firstCareerMission()) rockets = 0;
  maxRockets = rockets;
  destroyAll(dummies);
  if (rockets <= 0) return;
  const eng::SceneObject* model = MissileManager::GetDummy(rocketType);
  if (!model) return;
  for (const eng::Ref<eng::SceneObject>& ref : slots) {
    if (static_cast<int>(dummies.size()) >= rockets) break;
    if (eng::SceneObject* slot = ref.get())
      if (eng::SceneObject* c = copyOnto(*model, slot->transform())) dummies.emplace_back(c);
  }
}

void RocketBay::start() { startTask(takeFullCount(), "RocketBay.fullCount"); }

eng::Task RocketBay::takeFullCount() {
  co_await eng::Frames{3};
  findPlane(*this);
  if (!ownedInMission(plane.get()))
    rockets = 0;
  else
    FillRockets();
}

// ---------------------------------------------------------------- TorpedoBay

void TorpedoBay::Fill() {
  maxTorp = torpedos;
  destroyAll(dummies);
  // The hangar shows the torpedoes on its own hard points when the plane has a full set of them.
  const bool base = !PlaneBody::missionOn && !slotsBase.empty() && slotsBase.size() == slots.size();
  const std::vector<eng::Ref<eng::SceneObject>>& points = base ? slotsBase : slots;
  if (torpedos <= 0) return;
  const eng::SceneObject* model = MissileManager::GetDummy(rocketType);
  if (!model) return;
  for (const eng::Ref<eng::SceneObject>& ref : points) {
    if (static_cast<int>(dummies.size()) >= torpedos) break;
    eng::SceneObject* slot = ref.get();
    if (!slot) continue;
    eng::SceneObject* c = copyOnto(*model, slot->transform());
    if (!c) continue;
    // Half a metre under the hard point (a scaled hangar point scales the drop with it, but the
    // torpedo keeps its own size there).
    c->transform().setLocalPosition(eng::Vec3{0, -0.5f, 0});
    if (base) {
      const eng::Vec3 s = slot->transform().lossyScale();
      const eng::Vec3 own = model->transform().localScale();
      if (s.x != 0 && s.y != 0 && s.z != 0)
        c->transform().setLocalScale(eng::Vec3{own.x / s.x, own.y / s.y, own.z / s.z});
    }
    // A hard point hidden by an earlier drop shows its torpedo again.
    slot->setActive(true);
    dummies.emplace_back(c);
  }
}

bool TorpedoBay::DropTorpedo() {
  if (!findPlane(*this) || torpedos <= 0 || now() < time) return false;
  Missile* m = MissileManager::Get(rocketType, hull.get());
  if (!m) return false;
  time = now() + delay;
  --torpedos;

  eng::Transform* from = &transform();
  if (eng::SceneObject* s = slotAt(slots, torpedos)) {
    from = &s->transform();
    // Hiding the hard point hides the torpedo hanging on it.
    s->setActive(false);
  } else if (eng::SceneObject* wrapped = launchSlot(slots, torpedos)) {
    from = &wrapped->transform();
  }
  const PlaneBody* p = plane.get();
  m->SetupTorpedo(from->position(), from->rotation(), from->forward() * p->speed, partyOf(hull.get()), &object());
  SoundManager::Play(eSoundFX::bomb_spawn, &m->object());
  if (flownByPlayer(p)) {
    PlaneCamera::SetMissile(m);
    Radio::Message(eRadio::torpedoDropped);
  }
  return true;
}

void TorpedoBay::start() { startTask(takeFullCount(), "TorpedoBay.fullCount"); }

eng::Task TorpedoBay::takeFullCount() {
  co_await eng::Frames{2};
  findPlane(*this);
  if (!ownedInMission(plane.get()))
    torpedos = 0;
  else
    Fill();
}

ENG_REFLECT(BombBay) {
  t.field("bombType", &BombBay::bombType);
  t.field("bombs", &BombBay::bombs);
  t.field("delay", &BombBay::delay);
  t.field("diveBomber", &BombBay::diveBomber);
  t.field("loadout", &BombBay::loadout);
  t.field("loadoutID", &BombBay::loadoutID);
  t.field("slots", &BombBay::slots);
  t.message("LoadBombs", &BombBay::LoadBombs);
}

ENG_REFLECT(RocketBay) {
  t.field("rocketType", &RocketBay::rocketType);
  t.field("rockets", &RocketBay::rockets);
  t.field("slots", &RocketBay::slots);
  t.message("FillRockets", &RocketBay::FillRockets);
}

ENG_REFLECT(TorpedoBay) {
  t.field("rocketType", &TorpedoBay::rocketType);
  t.field("torpedos", &TorpedoBay::torpedos);
  t.field("delay", &TorpedoBay::delay);
  t.field("slots", &TorpedoBay::slots);
  t.field("slotsBase", &TorpedoBay::slotsBase);
}
