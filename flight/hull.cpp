#include "flight/hull.hpp"

#include <cmath>

#include "core/achievements.hpp"
#include "core/premium.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/hull_manager.hpp"
#include "flight/missile.hpp"
#include "flight/plane_body.hpp"
#include "flight/radar.hpp"
#include "missions/tutorial.hpp"
#include "ui/controller_input.hpp"

namespace {

// A damage that is not a number (or is infinite) comes from a fault elsewhere; it must not
// destroy the hull, and a fault that repeats every frame is reported only once.
bool finiteDamage(float dam) {
  if (std::isfinite(dam)) return true;
  eng::log::warnOnce("Hull.damage", "Hull: a hit of {} damage was ignored (not a finite number)", dam);
  return false;
}

}  // namespace

void Hull::resetStatics() {
  radioTime1 = 0;
  radioTime2 = 0;
  enemyDestroyedListeners.clear();
}

Hull* Hull::Get(const eng::Transform* t) {
  for (; t; t = t->parent())
    if (auto* h = t->object().getComponent<Hull>()) return h;
  return nullptr;
}

float Hull::GetDamage() const { return maxHP > 0 ? 1.0f - static_cast<float>(HP) / static_cast<float>(maxHP) : 1.0f; }

float Hull::GetHPPercent() const { return maxHP > 0 ? static_cast<float>(HP) / static_cast<float>(maxHP) : 0.0f; }

std::string Hull::GetName() {
  if (myName.empty()) myName = Trl::Get("t" + std::string(eng::enumName(hullType)));
  return myName;
}

std::string Hull::GetInfoText() const { return Trl::Get("tHull") + ":     " + std::to_string(HP); }

void Hull::awake() {
  if (!myName.empty()) myName = Trl::Get(myName);
  plane = eng::Ref<PlaneBody>(getComponent<PlaneBody>());
  HullManager::Add(this);
  if (hideWreck && destroyedObject) destroyedObject->setActive(false);
}

void Hull::start() {
  // Full hit points on the first frame: whoever restores saved damage does it after this.
  HP = maxHP;
  if (party == eParty::all) eng::log::error("Wrong party: {} on model{}", eng::enumName(party), object().name());
  // In a mission the icon comes five frames later, once the spawner has set party and objective.
  if (radarType != eRadarType::none && PlaneBody::missionOn) startTask(radarTask(), "AddToRadar");
  // Hangar scenery: balloons float at a random whole height.
  if (!PlaneBody::missionOn && hullType == eHull::baloon) {
    eng::Vec3 p = transform().position();
    p.y = static_cast<float>(eng::Random::global().rangeInclusive(55, 94));
    transform().setPosition(p);
  }
}

void Hull::onDestroy() { HullManager::Remove(this); }

void Hull::AddToRadar() { Radar::Add(&transform(), party, radarType, isObjective); }

eng::Task Hull::radarTask() {
  co_await eng::Frames{5};
  AddToRadar();
}

void Hull::Hit2(const Missile* missile, float dam) {
  if (!finiteDamage(dam)) return;
  const float d = std::max(1.0f, dam - static_cast<float>(armor));
  if (immune || HP <= 0) return;
  eng::sendMessage(object(), "WasHit");
  HitNoArmor2(missile, d);
}

void Hull::HitNoArmor2(const Missile* missile, float dam) {
  if (!finiteDamage(dam) || immune || dam < 1.0f || HP <= 0) return;
  // A hit far beyond the hit points stops at the smallest int instead of wrapping.
  HP = eng::saturatingTrunc<int>(static_cast<double>(HP) - static_cast<double>(dam));
  if (IsPlane() && plane && static_cast<float>(HP) < 0.4f * static_cast<float>(maxHP)) plane->Smoke();
  // The player feels every hit on the flown plane, the final one included.
  if (plane && PlaneBody::flownPlane.get() == plane.get()) ControllerInput::OnPlaneHit();
  if (HP > 0) return;
  if (party == eParty::enemy) {
    const bool byPlayer = missile && missile->shootByPlayer;
    // Every enemy loss counts for the career, whoever made it.
    Premium::HullDestroyed(*this);
    Achievements::HullDestroyed(*this);
    // A listener may add listeners; walk the list as it was.
    const auto listeners = enemyDestroyedListeners;
    for (const auto& fn : listeners)
      if (fn) fn(*this, byPlayer);
  }
  Bum();
}

void Hull::Bum() {
  // The flight tutorial's lessons wait for enemy planes going down.
  if (party == eParty::enemy && plane)
    Tutorial::destroyedEnemyPlanesCount = eng::saturatingAdd(Tutorial::destroyedEnemyPlanesCount, 1);
  HullManager::Remove(this);
  if (destroyCallbackGO) eng::sendMessage(*destroyCallbackGO, "Destroyed");
  eng::World* world = object().world();
  if (!world) return;
  if (expl != eFX::none && PlaneBody::playEffect) {
    // A plane's explosion keeps flying with it; everything else bursts where it stood.
    const eng::Vec3 velocity = plane ? transform().forward() * plane->speed : eng::Vec3{};
    PlaneBody::playEffect(expl, transform().position(), velocity);
  }
  if (destroyedObject) {
    eng::SceneObject* wreck = world->instantiate(*destroyedObject);
    if (wreck) {
      wreck->transform().setParent(nullptr);
      wreck->transform().setPositionAndRotation(transform().position(), transform().rotation());
      if (scaleDestroyed) wreck->transform().setLocalScale(transform().localScale());
      wreck->setActive(true);
    }
  }
  if (plane) {
    // The loss sequence hands the plane over to its wreck, or lets it fall until it crashes.
    plane->Dead();
  } else if (fallDownBuilding) {
    startTask(sinkTask(), "sink");
  } else {
    world->destroy(&object());
  }
}

eng::Task Hull::sinkTask() {
  float v = 8.0f;
  for (;;) {
    const float dt = eng::Time::deltaTime();
    transform().translate(eng::Vec3{0, -v * dt, 0}, eng::Space::World);
    v += 25.0f * dt;
    if (transform().position().y <= -50.0f) break;
    co_await eng::NextFrame{};
  }
  if (eng::World* w = object().world()) w->destroy(&object());
}

ENG_REFLECT(Hull) {
  t.field("party", &Hull::party);
  t.field("hullType", &Hull::hullType);
  t.field("myName", &Hull::myName);
  t.field("immune", &Hull::immune);
  t.field("radarType", &Hull::radarType);
  t.field("maxHP", &Hull::maxHP);
  t.field("armor", &Hull::armor);
  t.field("expl", &Hull::expl);
  t.field("destroyedObject", &Hull::destroyedObject);
  t.field("hideWreck", &Hull::hideWreck);
  t.field("fallDownBuilding", &Hull::fallDownBuilding);
  t.field("scaleDestroyed", &Hull::scaleDestroyed);
  t.message("RepairHull", &Hull::RepairHull);
  t.message("SetParty", &Hull::SetParty);
  t.message("SetObjective", &Hull::SetObjective);
  t.message("SetDestroyCallback", &Hull::SetDestroyCallback);
  t.message("SetPlayerTeam", &Hull::SetPlayerTeam);
  t.message("ResetPartyIfEnemy", &Hull::ResetPartyIfEnemy);
  t.message("AddToRadar", &Hull::AddToRadar);
  t.message("Hit", &Hull::messageHit);
  t.message("HitNoArmor", &Hull::messageHitNoArmor);
}
