#include "flight/plane_loss.hpp"

#include <cmath>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/plane_body.hpp"

namespace {

constexpr float kWaterHeight = 15.0f;  // below this a crash is a splash at sea level
constexpr float kPartFloor = 3.0f;     // pieces burst a little above the ground plane
constexpr float kPartFallSpeed = 50.0f;
constexpr float kLingerSeconds = 2.0f;

// A whole number 0..9 not above 4: the even chance the loss effects use throughout.
bool evenChance() { return eng::Random::global().rangeInclusive(0, 9) <= 4; }

// The pool belongs to the mission, which makes it when it starts. Without one (the hangar, or a
// test that watches effects through the plane hook) one-shot effects go through the hook and the
// smoke, which must stay attached to something, is left out.
void showEffect(eFX kind, eng::Vec3 at, eng::Vec3 velocity, const eng::Quat* turn = nullptr) {
  if (kind == eFX::none) return;
  if (FX_Manager::instance) {
    FX_Effect* fx = FX_Manager::Get(kind, at, velocity);
    if (fx && turn) fx->transform().setRotation(*turn);
  } else if (PlaneBody::playEffect) {
    PlaneBody::playEffect(kind, at, velocity);
  }
}

// Crash effect of a wreck or a piece: a burst over the water at sea level, else its own kind.
void crashEffect(eFX ground, eng::Vec3 at) {
  if (at.y < kWaterHeight)
    showEffect(eFX::waterBigExplosion, eng::Vec3{at.x, 0, at.z}, eng::Vec3{});
  else
    showEffect(ground, at, eng::Vec3{});
}

// The trigger sphere of a wreck or a piece: radius 1 / (local x scale), so a scaled-down model
// still touches at about a metre. A degenerate scale keeps the unit radius.
void addTrigger(eng::SceneObject& o) {
  const float sx = std::abs(o.transform().localScale().x);
  auto* sphere = o.addComponent<eng::SphereCollider>();
  sphere->isTrigger = true;
  sphere->setRadius(std::isfinite(sx) && sx > 1e-6f ? 1.0f / sx : 1.0f);
}

// True when the flying object's trigger sphere, moved from `from` to where it is now this frame,
// touches a collider that is not its own and not on the wreck layers. The sweep keeps a fast
// piece from passing through a thin surface between two frames; the overlap catches what it
// already sits in.
bool touchesSomething(eng::SceneObject& self, eng::Vec3 from) {
  const auto* sphere = self.getComponent<eng::SphereCollider>();
  if (!sphere) return false;
  const eng::Vec3 at = sphere->worldCenter();
  const float r = sphere->worldRadius();
  const eng::LayerMask mask = ~(eng::LayerMask::of(eng::kLayerHull) | eng::LayerMask::of(eng::kLayerNoContact));
  const auto foreign = [&](const eng::Collider* c) {
    return c && !c->object().transform().isChildOf(self.transform());
  };
  std::vector<eng::Ref<eng::Collider>> found;
  eng::Physics::overlapSphere(at, r, mask, found);
  for (const auto& c : found)
    if (foreign(c.get())) return true;
  const eng::Vec3 move = at - from;
  const float len = move.length();
  if (len > 1e-4f && std::isfinite(len))
    for (const eng::RaycastHit& hit : eng::Physics::sphereCastAll(from, r, move, len, mask))
      if (foreign(hit.collider.get())) return true;
  return false;
}

eng::Vec3 triggerCenter(const eng::SceneObject& o) {
  const auto* sphere = o.getComponent<eng::SphereCollider>();
  return sphere ? sphere->worldCenter() : o.transform().position();
}

}  // namespace

// ---------------------------------------------------------------- PlaneSmoke

void PlaneSmoke::awake() {
  eng::Transform* parent = transform().parent();
  if (!parent) {
    // A loose anchor belongs to nothing it could mark.
    if (eng::World* w = object().world()) w->destroy(&object());
    return;
  }
  if (auto* plane = parent->object().getComponent<PlaneBody>()) plane->smoke = eng::Ref<PlaneSmoke>(this);
}

bool PlaneSmoke::owns(const eng::Ref<FX_Effect>& fx, int shown) const {
  const FX_Effect* e = fx.get();
  return e && !e->Hidden() && e->showCount == shown;
}

FX_Effect* PlaneSmoke::take(eFX kind) {
  if (!FX_Manager::instance) return nullptr;
  FX_Effect* fx = FX_Manager::Get(kind, transform().position());
  if (!fx) return nullptr;
  // The trail hangs on the same node as the anchor, so it banks and dives with the plane.
  fx->transform().setParent(transform().parent(), true);
  fx->transform().setLocalRotation(eng::Quat::identity());
  return fx;
}

void PlaneSmoke::Smoke1() {
  if (fx1) return;
  if (evenChance()) {
    eng::Vec3 p = transform().localPosition();
    p.x = -p.x;
    transform().setLocalPosition(p);
  }
  if (FX_Effect* fx = take(evenChance() ? eFX::smoke_White : eFX::smoke_Black)) {
    fx1 = eng::Ref<FX_Effect>(fx);
    fx1Shown_ = fx->showCount;
  }
}

void PlaneSmoke::Smoke2() {
  if (fx2) return;
  // The fire breaks out on the other engine (or side) than the damage smoke may show.
  eng::Vec3 p = transform().localPosition();
  p.x = -p.x;
  transform().setLocalPosition(p);
  eFX kind = eFX::smoke_BlackFire;
  if (bomber) kind = evenChance() ? eFX::smoke_BlackFireBomber1 : eFX::smoke_BlackFireBomber2;
  if (FX_Effect* fx = take(kind)) {
    fx2 = eng::Ref<FX_Effect>(fx);
    fx2Shown_ = fx->showCount;
  }
}

void PlaneSmoke::Attach(eng::Transform* t) {
  if (!t) return;
  transform().setParent(t, true);
  if (owns(fx1, fx1Shown_)) fx1->transform().setParent(t, true);
  if (owns(fx2, fx2Shown_)) fx2->transform().setParent(t, true);
}

void PlaneSmoke::Detatch() {
  if (!ready) return;
  ready = false;
  transform().setParent(nullptr, true);
  // The effects go back under the pool, where they stay in the world as they are and no longer
  // share the fate of the plane or wreck that carried them.
  eng::Transform* pool = FX_Manager::instance ? &FX_Manager::instance->transform() : nullptr;
  if (owns(fx1, fx1Shown_)) fx1->transform().setParent(pool, true);
  if (owns(fx2, fx2Shown_)) fx2->transform().setParent(pool, true);
  if (object().activeInHierarchy() && !object().isBeingDestroyed()) startTask(lingerTask(), "linger");
}

eng::Task PlaneSmoke::lingerTask() {
  co_await eng::Seconds{kLingerSeconds};
  if (owns(fx1, fx1Shown_)) fx1->Hide();
  if (owns(fx2, fx2Shown_)) fx2->Hide();
  if (eng::World* w = object().world()) w->destroy(&object());
}

ENG_REFLECT(PlaneSmoke) {
  t.field("bomber", &PlaneSmoke::bomber);
  t.field("ready", &PlaneSmoke::ready);
}

// ---------------------------------------------------------------- PlaneDestroyed

bool PlaneDestroyed::SetupWreck(PlaneBody& plane) {
  // The roll node made on the plane's first frame holds the visible parts, so the wreck is
  // usually a grandchild; a plane lost before that frame still has it as a child.
  PlaneDestroyed* found = nullptr;
  for (eng::Transform* child : plane.transform().children()) {
    found = child->object().getComponent<PlaneDestroyed>();
    if (found) break;
    for (eng::Transform* grandchild : child->children()) {
      found = grandchild->object().getComponent<PlaneDestroyed>();
      if (found) break;
    }
    if (found) break;
  }
  if (!found) return false;
  found->Setup(plane);
  return true;
}

void PlaneDestroyed::Setup(PlaneBody& plane) {
  speed = std::isfinite(plane.speed) ? plane.speed : 0.0f;
  smoke = plane.smoke;
  eng::Transform& t = transform();
  t.setParent(nullptr, true);
  const eng::Vec3 e = t.localEulerAngles();
  pitch = e.x > 180.0f ? e.x - 360.0f : e.x;
  heading = e.y;
  roll = e.z;
  object().setActive(true);

  const eng::Vec3 at = t.position();
  const eng::Vec3 fling = t.forward() * (speed * 0.9f);
  // Breaking off changes the child list; walk it as it was.
  const std::vector<eng::Transform*> children = t.children();
  for (eng::Transform* c : children) {
    if (!evenChance()) continue;
    auto* part = c->object().addComponent<PlanePart>();
    part->Setup((c->position() - at) * 3.0f + fling);
  }
  if (PlaneSmoke* s = smoke.get()) s->Attach(&t);

  object().setLayer(eng::kLayerHull);
  addTrigger(object());
  last_ = triggerCenter(object());
  if (evenChance()) startTask(secondExplosionTask(eng::Random::global().uniform(0.6f, 1.0f)), "explosion");
}

eng::Task PlaneDestroyed::secondExplosionTask(float delay) {
  co_await eng::Seconds{delay};
  const eng::Quat turn = transform().rotation();
  showEffect(eFX::planeExplosion, transform().position(), transform().forward() * speed, &turn);
}

void PlaneDestroyed::update() {
  if (object().isBeingDestroyed()) return;
  const float dt = eng::Time::deltaTime();
  if (pitch < 70.0f) pitch += 15.0f * dt;
  roll += 300.0f * dt;
  // The roll grows without end; kept within a turn so the angle never loses its precision.
  roll = std::fmod(roll, 360.0f);
  eng::Transform& t = transform();
  t.setLocalEulerAngles(eng::Vec3{pitch, heading, roll});
  speed += 0.2f * dt;
  t.setPosition(t.position() + t.forward() * (speed * dt));
  const eng::Vec3 from = last_;
  last_ = triggerCenter(object());
  if (t.position().y < 0.0f || touchesSomething(object(), from)) Crash();
}

void PlaneDestroyed::Crash() {
  if (object().isBeingDestroyed()) return;
  crashEffect(explGround, transform().position());
  if (PlaneSmoke* s = smoke.get()) s->Detatch();
  if (eng::World* w = object().world()) w->destroy(&object());
}

ENG_REFLECT(PlaneDestroyed) { t.field("explGround", &PlaneDestroyed::explGround); }

// ---------------------------------------------------------------- PlanePart

void PlanePart::Setup(eng::Vec3 v) {
  const bool finite = std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  speedV = finite ? v : eng::Vec3{};
  eng::Random& r = eng::Random::global();
  rotateV = eng::Vec3{static_cast<float>(r.rangeInclusive(-3, 2)), static_cast<float>(r.rangeInclusive(-3, 2)),
                      static_cast<float>(r.rangeInclusive(-3, 2))} *
            200.0f;
  transform().setParent(nullptr, true);
  object().setActive(true);
  object().setLayer(eng::kLayerHull);
  addTrigger(object());
  last_ = triggerCenter(object());
}

void PlanePart::update() {
  if (object().isBeingDestroyed()) return;
  const float dt = eng::Time::deltaTime();
  eng::Transform& t = transform();
  t.rotate(rotateV * dt);
  // Gravity up to a terminal speed; the step never carries it past that speed.
  if (speedV.y > -kPartFallSpeed) speedV.y = std::max(speedV.y - kPartFallSpeed * dt, -kPartFallSpeed);
  speedV.x -= 0.3f * speedV.x * dt;
  speedV.z -= 0.3f * speedV.z * dt;
  t.setPosition(t.position() + speedV * dt);
  const eng::Vec3 from = last_;
  last_ = triggerCenter(object());
  if (t.position().y < kPartFloor || touchesSomething(object(), from)) Crash();
}

void PlanePart::Crash() {
  if (object().isBeingDestroyed()) return;
  crashEffect(explGround, transform().position());
  if (eng::World* w = object().world()) w->destroy(&object());
}

ENG_REFLECT(PlanePart) { t.field("explGround", &PlanePart::explGround); }
