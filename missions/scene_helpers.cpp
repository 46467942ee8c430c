/*
 * Moves, animates, activates or removes scene objects through small components that do not call
 * one another. The animated ones keep their progress in fields and advance it in update, while the
 * delayed ones launch a coroutine in start that waits and then acts once. References to other
 * objects are resolved when they are needed, so a missing one is skipped or replaced by a
 * fallback. RandomDelete also depends on MissionGenerator::townAADeleteMul, which it reads when
 * its object awakes.
 */
#include "missions/scene_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "missions/mission_generator.hpp"

// ---- ScrollUV ----

void ScrollUV::awake() {
  if (auto* r = getComponent<eng::Renderer>()) mat = r->material();
  // Scrolling continues from the offset the material already has, so the texture does not jump on
  // the first frame.
  if (mat) offset = mat->getTextureOffset("_MainTex");
}

void ScrollUV::update() {
  if (!mat) return;
  offset += speed * eng::Time::deltaTime();
  // A non-finite speed from content would poison the offset for good; start over instead.
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) offset = {};
  mat->setTextureOffset("_MainTex", offset);
}

// ---- OnEnableMoveAnim ----

void OnEnableMoveAnim::onEnable() {
  eng::Transform& t = transform();
  // Both ends are taken once, on the first enable; a later one could find the object halfway along
  // an interrupted glide.
  if (init) {
    init = false;
    endPos = t.localPosition();
    if (const eng::SceneObject* s = startPosition.get()) {
      // Setting the world position and reading the local one back converts the start place into
      // the parent's space; the object is then put back.
      t.setPosition(s->transform().position());
      startPos = t.localPosition();
      t.setLocalPosition(endPos);
    } else {
      // A zero moveTime turns the glide off for this and later enables.
      moveTime = 0;
      startPos = endPos;
    }
  }
  if (moveTime != 0) {
    t.setLocalPosition(startPos);
    startTime = eng::Time::time();
    moving = true;
  } else {
    moving = false;
  }
}

void OnEnableMoveAnim::update() {
  if (!moving) return;
  const double since = eng::Time::time() - startTime - static_cast<double>(startDelay);
  if (since <= 0) return;
  float t = std::min(static_cast<float>(since / static_cast<double>(moveTime)), 1.0f);
  // A negative or non-finite time from content would run the glide backwards or into NaN.
  if (!(t > 0)) t = 0;
  if (t >= 1) moving = false;
  // With speedPow 2, half the time gives 0.25, a quarter of the way. A power that yields infinity,
  // such as a negative one at t = 0, puts the object at the end place for that frame.
  const float eased = t >= 1 ? 1.0f : std::pow(t, speedPow);
  transform().setLocalPosition(startPos + (endPos - startPos) * (std::isfinite(eased) ? eased : 1.0f));
}

// ---- TransformAnimation ----

void TransformAnimation::update() {
  const float dt = eng::Time::deltaTime();
  deltaTimeSum += dt;
  eng::Transform& t = transform();
  if (positionSpeedX != 0 || positionSpeedY != 0 || positionSpeedZ != 0) {
    const eng::Vec3 o{std::sin(deltaTimeSum * positionSpeedX) * positionDeltaX,
                      std::sin(deltaTimeSum * positionSpeedY) * positionDeltaY,
                      std::sin(deltaTimeSum * positionSpeedZ) * positionDeltaZ};
    // Only the change since the last frame is added, so movement by other code is kept: with
    // amplitude 2, a sine going from 0.5 to 0.8 moves the object by 1.6 - 1.0 = 0.6.
    t.setLocalPosition(t.localPosition() + (o - prevOffset));
    prevOffset = o;
  }
  if (rotationSpeedX != 0 || rotationSpeedY != 0 || rotationSpeedZ != 0)
    t.rotate(eng::Vec3{rotationSpeedX, rotationSpeedY, rotationSpeedZ} * dt, eng::Space::Self);
}

// ---- DelayedActivateObject ----

void DelayedActivateObject::start() { startTask(activateTask(), "DelayedActivateObject"); }

eng::Task DelayedActivateObject::activateTask() {
  // The two waits add up, frames first. References are resolved after them, so an object that has
  // gone by then is skipped.
  if (delayLoops > 0) co_await eng::Frames{delayLoops};
  if (delaySec > 0) co_await eng::Seconds{delaySec};
  for (const eng::Ref<eng::SceneObject>& r : objects)
    if (eng::SceneObject* o = r.get()) o->setActive(true);
}

// ---- DeleteRandomChildren ----

void DeleteRandomChildren::awake() {
  const std::vector<eng::Transform*>& children = transform().children();
  // Of 101 children the first 100 go and the last one stays.
  const std::size_t n = std::min(children.size(), static_cast<std::size_t>(kMaxChildren));
  if (n < 2) return;
  // Copied first: removal is deferred, but the list must not be walked while anything edits it.
  std::vector<eng::SceneObject*> doomed;
  doomed.reserve(n);
  for (std::size_t i = 0; i < n; ++i) doomed.push_back(&children[i]->object());
  for (eng::SceneObject* o : doomed) eng::destroy(o);
}

// ---- DeleteTimed, DetachOnStart ----

void DeleteTimed::start() { startTask(deleteTask(), "DeleteTimed"); }

eng::Task DeleteTimed::deleteTask() {
  if (time > 0) co_await eng::Seconds{time};
  eng::destroy(&object());
}

void DetachOnStart::start() {
  transform().setParent(nullptr, true);
  if (destroyTime > 0) startTask(deleteTask(), "DetachOnStart");
}

eng::Task DetachOnStart::deleteTask() {
  co_await eng::Seconds{destroyTime};
  eng::destroy(&object());
}

// ---- RandomDelete ----

bool RandomDelete::Survives(int r, float deleteMul, int deleteChancePercent) {
  // The scale is cut to a whole number first: 1.9 with a chance of 50 gives 1 x 50, so draws 0 to
  // 49 survive, while 0.9 gives 0 and none does.
  const int threshold = eng::saturatingMul(eng::truncToInt(deleteMul), eng::saturatingSub(100, deleteChancePercent));
  return r < threshold;
}

void RandomDelete::awake() {
  const int r = eng::Random::global().rangeExclusive(0, 100);
  if (!Survives(r, MissionGenerator::townAADeleteMul, deleteChancePercent)) eng::destroy(&object());
}

// ---- ChangeParentPosition ----

void ChangeParentPosition::start() { startTask(moveTask(), "ChangeParentPosition"); }

eng::Task ChangeParentPosition::moveTask() {
  if (delay > 0) co_await eng::Seconds{delay};
  eng::SceneObject* target = parentObject.get();
  if (!target && transform().parent()) target = &transform().parent()->object();
  // The world position is read before the target moves, which matters when the target is the
  // parent, because moving it carries this object along.
  if (target) target->transform().setPosition(transform().position());
  eng::destroy(&object());
}

ENG_REFLECT(ScrollUV) { t.field("speed", &ScrollUV::speed); }

// The remaining fields are run-time state that onEnable works out, so they are not read from the
// template.
ENG_REFLECT(OnEnableMoveAnim) {
  t.field("startPosition", &OnEnableMoveAnim::startPosition);
  t.field("startDelay", &OnEnableMoveAnim::startDelay);
  t.field("moveTime", &OnEnableMoveAnim::moveTime);
  t.field("speedPow", &OnEnableMoveAnim::speedPow);
}

ENG_REFLECT(TransformAnimation) {
  t.field("positionSpeedX", &TransformAnimation::positionSpeedX);
  t.field("positionSpeedY", &TransformAnimation::positionSpeedY);
  t.field("positionSpeedZ", &TransformAnimation::positionSpeedZ);
  t.field("positionDeltaX", &TransformAnimation::positionDeltaX);
  t.field("positionDeltaY", &TransformAnimation::positionDeltaY);
  t.field("positionDeltaZ", &TransformAnimation::positionDeltaZ);
  t.field("rotationSpeedX", &TransformAnimation::rotationSpeedX);
  t.field("rotationSpeedY", &TransformAnimation::rotationSpeedY);
  t.field("rotationSpeedZ", &TransformAnimation::rotationSpeedZ);
}

ENG_REFLECT(DelayedActivateObject) {
  t.field("objects", &DelayedActivateObject::objects);
  t.field("delayLoops", &DelayedActivateObject::delayLoops);
  t.field("delaySec", &DelayedActivateObject::delaySec);
}

ENG_REFLECT(DeleteRandomChildren) {}
ENG_REFLECT(DeleteTimed) { t.field("time", &DeleteTimed::time); }
ENG_REFLECT(DetachOnStart) { t.field("destroyTime", &DetachOnStart::destroyTime); }
ENG_REFLECT(RandomDelete) { t.field("deleteChancePercent", &RandomDelete::deleteChancePercent); }

ENG_REFLECT(ChangeParentPosition) {
  t.field("parentObject", &ChangeParentPosition::parentObject);
  t.field("delay", &ChangeParentPosition::delay);
}
