/*
 * Animates wrecks, damage and scenery through small components that work independently of one
 * another. The ones tied to a unit read its `Hull` or `Ship` and write the result to particle
 * systems, materials or their own transform. Slow or delayed work, such as the damage poll and the
 * wake's removal, runs in tasks, and the rest advances by the frame time in `update` or
 * `lateUpdate`. References are checked at each use, because the objects behind them can disappear
 * at different moments.
 */
#include "flight/destruction_fx.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/render/material.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/hull.hpp"
#include "missions/ship.hpp"

// ---------------------------------------------------------------- Killwater

void Killwater::start() {
  // The mirrors come first, so the left side exists from the first frame (emitting nothing
  // until the ship is found).
  left = mirror(right.get());
  leftEnd = mirror(rightEnd.get());
  startTask(setupTask(), "setup");
}

// Builds the opposite-hand twin of a particle system as a child of this wake. It must be a direct
// child, since the reflection negates the local x: a system at x = 3 gets its twin at x = -3.
// Returns nullptr when there is nothing to copy or the copy fails, and the callers then simply
// have no left side.
eng::ParticleSystem* Killwater::mirror(eng::ParticleSystem* of) {
  if (!of) return nullptr;
  eng::World* world = object().world();
  if (!world) return nullptr;
  eng::SceneObject* copy = world->instantiate(of->object(), &transform(), true);
  if (!copy) return nullptr;
  // The copy starts where the original is; across the wake's centre line it is on the other
  // side and throws its particles the other way.
  copy->transform().setPosition(of->transform().position());
  copy->transform().setRotation(of->transform().rotation());
  eng::Vec3 p = copy->transform().localPosition();
  p.x = -p.x;
  copy->transform().setLocalPosition(p);
  auto* ps = copy->getComponent<eng::ParticleSystem>();
  if (ps) ps->startSpeedMultiplier = -ps->startSpeedMultiplier;
  return ps;
}

eng::Task Killwater::setupTask() {
  // The unit's hull and ship are in place only after the spawner has configured them.
  co_await eng::NextFrame{};
  hull = Hull::Get(&transform());
  if (Hull* h = hull.get()) h->SetDestroyCallback(&object());
  // The ship is looked for on the direct parent alone, so the wake has to hang immediately below
  // the ship's object in the template.
  eng::Transform* parent = transform().parent();
  ship = parent ? parent->object().getComponent<Ship>() : nullptr;
  if (!ship) {
    eng::log::warn("Killwater '{}': no ship on its parent; the wake is removed", object().name());
    eng::destroy(&object());
  }
}

void Killwater::update() {
  if (destroyed_) return;
  // Stays 0 until `setupTask` has found the ship, which keeps every system silent during the first
  // frames.
  float a = 0;
  if (const Ship* s = ship.get()) a = s->GetSpeed();
  // Written so that a speed that is not a number leaves no wake either.
  if (!(a >= kMinSpeed) || !std::isfinite(a)) a = 0;
  // The engine's particle rotation is in degrees; the left side faces the other way.
  const float yaw = transform().eulerAngles().y;
  // At 10 m/s and the default rate of 0.1 the side and centre systems emit 1 particle a second and
  // each bow system 20; at 0.3 m/s all of them emit nothing.
  const float side = a * rate;
  const auto set = [](eng::ParticleSystem* ps, float emission) {
    if (ps) ps->emissionRate = emission;
  };
  const auto turn = [](eng::ParticleSystem* ps, float degrees) {
    if (ps) ps->startRotation = degrees;
  };
  // A side whose right-hand system is not set has no mirror either: the pair is skipped.
  if (eng::ParticleSystem* r = right.get()) {
    turn(r, yaw);
    turn(left.get(), yaw + 180);
    set(r, side);
    set(left.get(), side);
  }
  if (eng::ParticleSystem* re = rightEnd.get()) {
    turn(re, yaw);
    turn(leftEnd.get(), yaw + 180);
    set(re, side);
    set(leftEnd.get(), side);
  }
  set(center.get(), side);
  set(bowRight.get(), 2 * a);
  set(bowLeft.get(), 2 * a);
}

void Killwater::Destroyed() {
  // A repeated message must not start a second fade or detach the wake again. The same flag stops
  // `update` from touching the emission rates.
  if (destroyed_) return;
  destroyed_ = true;
  // The ship object goes at the end of this frame; the wake stays where it sank.
  transform().setParent(nullptr, true);
  ship = nullptr;
  hull = nullptr;
  // Emission is set to zero rather than the systems being destroyed, so the particles already on
  // the water live out their time.
  for (eng::ParticleSystem* ps :
       {bowRight.get(), bowLeft.get(), center.get(), right.get(), left.get(), rightEnd.get(), leftEnd.get()})
    if (ps) ps->emissionRate = 0;
  startTask(fadeTask(), "fade");
}

eng::Task Killwater::fadeTask() {
  // The wait has to cover the longest particle lifetime set in the template, or the last foam
  // vanishes abruptly.
  co_await eng::Seconds{kFadeSeconds};
  eng::destroy(&object());
}

ENG_REFLECT(Killwater) {
  t.field("bowRight", &Killwater::bowRight);
  t.field("bowLeft", &Killwater::bowLeft);
  t.field("center", &Killwater::center);
  t.field("right", &Killwater::right);
  t.field("rightEnd", &Killwater::rightEnd);
  t.field("rate", &Killwater::rate);
  // `Destroyed` is reached by this name and is called nowhere else in the class, so the string
  // must match the message sent on the loss.
  t.message("Destroyed", &Killwater::Destroyed);
}

// ---------------------------------------------------------------- SinkingShip

void SinkingShip::update() {
  if (object().isBeingDestroyed()) return;
  if (transform().position().y <= kBottom) {
    eng::destroy(&object());
    return;
  }
  const float dt = eng::Time::deltaTime();
  // The speed is raised before the move. From sea level the wreck sinks about 5 m in the first 10
  // s and reaches the removal depth after roughly 32 s.
  sinkSpeed += kAcceleration * dt;
  transform().translate(eng::Vec3{0, -sinkSpeed * dt, 0}, eng::Space::World);
  // One degree a second about its own x axis and five about its own z axis.
  transform().rotate(eng::Vec3{1, 0, 0}, dt, eng::Space::Self);
  transform().rotate(eng::Vec3{0, 0, 1}, 5 * dt, eng::Space::Self);
}

ENG_REFLECT(SinkingShip) {}

// ---------------------------------------------------------------- DamageMaterial

void DamageMaterial::start() {
  hull = Hull::Get(&transform());
  // A renderer set in the template wins, then one on the same object, then the first one found
  // below it.
  if (!r) r = getComponent<eng::Renderer>();
  if (!r) r = object().getComponentInChildren<eng::Renderer>();
  if (!hull) eng::log::warn("DamageMaterial '{}': no hull on its object or above; nothing to show", name());
  if (!r) eng::log::warn("DamageMaterial '{}': no renderer to show the damage on", name());
  if (hull && r) startTask(pollTask(), "poll");
}

eng::Task DamageMaterial::pollTask() {
  co_await eng::NextFrame{};
  for (;;) {
    const Hull* h = hull.get();
    eng::Renderer* rend = r.get();
    // Ends the polling for good once the hull or the renderer is gone.
    if (!h || !rend) co_return;
    const float damage = h->GetDamage();
    // A value that is not a number would compare as different on every poll, hence the finite
    // test. The starting value of -1 makes the first real reading count as a change, even when it
    // is 0.
    if (std::isfinite(damage) && damage != lastDamage) {
      lastDamage = damage;
      // Half the hit points lost shows as 0.75; 0.8 would give 1.2 and is capped at 1.
      if (const std::shared_ptr<eng::Material> m = rend->material()) m->setFloat(kParam, std::min(1.0f, 1.5f * damage));
    }
    co_await eng::Seconds{kInterval};
  }
}

ENG_REFLECT(DamageMaterial) { t.field("r", &DamageMaterial::r); }

// ---------------------------------------------------------------- DestroyedBaloon

void DestroyedBaloon::start() {
  eng::Random& rnd = eng::Random::global();
  const float u1 = rnd.uniform(-1, 1);
  const float u2 = rnd.uniform(-1, 1);
  const float u3 = rnd.uniform(-1, 1);
  const float u4 = rnd.uniform(-3, 3);
  const float u5 = rnd.uniform(-1, 1);
  // The wreck starts out falling at 6 m/s, with up to 6 m/s of drift along each horizontal axis.
  // After 2 s of gravity the fall has grown to 14 m/s.
  fallingSpeed = eng::Vec3{6 * u1, -6, 6 * u2};
  // `u4` has three times the range of the others, so the spin about the y axis reaches 12 degrees
  // a second against 4 about x and z.
  rotateSpeed = eng::Vec3{4 * u3, 4 * u4, 4 * u5};
}

void DestroyedBaloon::update() {
  if (object().isBeingDestroyed()) return;
  const float dt = eng::Time::deltaTime();
  fallingSpeed.y -= kGravity * dt;
  transform().translate(fallingSpeed * dt, eng::Space::World);
  transform().rotate(rotateSpeed * dt, eng::Space::Self);
  if (transform().position().y < kBottom) eng::destroy(&object());
}

ENG_REFLECT(DestroyedBaloon) {}

// ---------------------------------------------------------------- ZeppelinDestroyed

void ZeppelinDestroyed::awake() {
  work = false;
  hull = getComponent<Hull>();
}

void ZeppelinDestroyed::update() {
  if (!work) {
    const Hull* h = hull.get();
    // A missing hull counts as a lost one, so a model without a `Hull` starts to burn on its first
    // update.
    if (h && h->IsAlive()) return;
    // Latches the burning state, so the material and smoke are switched once and the hull is not
    // asked again.
    work = true;
    if (eng::Renderer* rd = rend.get(); rd && mat) rd->setSharedMaterial(mat);
    if (eng::SceneObject* s = smoke.get()) s->setActive(true);
  }
  if (fire >= kFull) return;
  // Stops at the full value rather than a step past it, so the burn stays exactly there.
  fire = std::min(kFull, fire + kSpreadRate * eng::Time::deltaTime());
  if (eng::Renderer* rd = rend.get()) {
    // Fetched after the swap above, so the alpha goes to the burning material. The colour is read
    // back first to keep its red, green and blue.
    if (const std::shared_ptr<eng::Material> m = rd->material()) {
      eng::Color c = m->getColor(kParam);
      c.a = fire;
      m->setColor(kParam, c);
    }
  }
}

ENG_REFLECT(ZeppelinDestroyed) {
  t.field("mat", &ZeppelinDestroyed::mat);
  t.field("rend", &ZeppelinDestroyed::rend);
  t.field("smoke", &ZeppelinDestroyed::smoke);
}

// ---------------------------------------------------------------- Windsock

void Windsock::update() {
  const auto time = static_cast<float>(eng::Time::time());
  for (std::size_t k = 0; k < bones.size(); ++k) {
    eng::SceneObject* bone = bones[k].get();
    // An empty slot is skipped but still uses up its index, so the bones after it keep their place
    // in the wave.
    if (!bone) continue;
    const auto kf = static_cast<float>(k);
    // The swing grows toward the tip: with strength 1, bone 0 reaches 2 degrees and bone 3 reaches
    // 5. At time 0 and the default phase, bone 1 stands at 3 * sin(0.3), about 0.89 degrees.
    const float w = strength * (kf + 2) * std::sin(time * speed + phase * kf);
    eng::Transform& t = bone->transform();
    const eng::Vec3 e = t.localEulerAngles();
    // Angles are set outright, not added to the previous ones, so no error builds up over time;
    // the z angle stays as modelled.
    t.setLocalEulerAngles(eng::Vec3{0.5f * w, w, e.z});
  }
}

ENG_REFLECT(Windsock) {
  t.field("strength", &Windsock::strength);
  t.field("phase", &Windsock::phase);
  t.field("speed", &Windsock::speed);
  t.field("bones", &Windsock::bones);
}

// ---------------------------------------------------------------- BaloonPitch

void BaloonPitch::start() {
  eng::Transform& t = transform();
  const eng::Vec3 e = t.localEulerAngles();
  // Both ends are included, which gives 40 possible tilts; the other two angles are kept.
  t.setLocalEulerAngles(eng::Vec3{static_cast<float>(eng::Random::global().rangeInclusive(kMin, kMax)), e.y, e.z});
}

ENG_REFLECT(BaloonPitch) {}

// ---------------------------------------------------------------- ParticleMover

void ParticleMover::start() { lastPos = transform().position(); }

void ParticleMover::lateUpdate() {
  const eng::Vec3 p = transform().position();
  const eng::Vec3 d = p - lastPos;
  // The squared distance avoids a root. A move of (60, 0, 90) gives 11700 and shifts the
  // particles; exactly 100 m does not.
  if (d.sqrLength() > kJumpSqr) {
    for (auto& ref : particle) {
      eng::ParticleSystem* ps = ref.get();
      // Particles of a local-space system ride with their object already.
      if (!ps || !ps->simulateInWorldSpace) continue;
      for (eng::Particle& q : ps->particles()) q.position += d;
    }
  }
  // Updated every frame, jump or not; otherwise ordinary flight would add up until it passed for a
  // jump.
  lastPos = p;
}

ENG_REFLECT(ParticleMover) { t.field("particle", &ParticleMover::particle); }

// ---------------------------------------------------------------- ResetParticleOnEnable

void ResetParticleOnEnable::onEnable() {
  if (!found_) {
    // Set even when no system is found, so the search happens once and later shows do nothing
    // without one.
    found_ = true;
    if (!particle) particle = getComponent<eng::ParticleSystem>();
    return;
  }
  if (eng::ParticleSystem* ps = particle.get()) ps->restart();
}

ENG_REFLECT(ResetParticleOnEnable) { t.field("particle", &ResetParticleOnEnable::particle); }
