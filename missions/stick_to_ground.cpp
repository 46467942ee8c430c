/*
 * Sets a unit's height by a downward ray after a short wait, or to zero for a boat, and levels a
 * part against its parent's pitch.
 */
#include "missions/stick_to_ground.hpp"

#include "engine/physics/physics.hpp"
#include "engine/scene/transform.hpp"
#include "flight/ai_pilot.hpp"

void StickToGround::start() { startTask(stickTask(), "StickToGround"); }

eng::Task StickToGround::stickTask() {
  co_await eng::Frames{kWaitFrames};
  Stick();
}

void StickToGround::Stick() {
  eng::Transform& t = transform();
  eng::Vec3 p = t.position();
  if (boat) {
    p.y = 0;
    t.setPosition(p);
    return;
  }
  // Moved out of the way first, so that nothing of the unit itself stands between the ray and
  // the ground.
  p.y = kNoGround;
  t.setPosition(p);
  // An empty mask is taken as not yet filled, so the first unit placed fills it for the later
  // ones.
  if (AIPilot::groundLayerMask.bits == 0) InitiateLayerMasks::Fill();
  eng::RaycastHit hit;
  // The ray ends at height -10; on a miss the unit keeps the -100 set above.
  if (!eng::Physics::raycast({p.x, kRayTop, p.z}, {0, -1, 0}, kRayLength, AIPilot::groundLayerMask, &hit)) return;
  p.y = hit.point.y;
  t.setPosition(p);
}

void StayVertical::awake() {
  const eng::Transform* parent = transform().parent();
  if (!parent) return;
  eng::Vec3 e = transform().localEulerAngles();
  e.x = -parent->localEulerAngles().x;
  transform().setLocalEulerAngles(e);
}

ENG_REFLECT(StickToGround) {
  t.field("boat", &StickToGround::boat);
  t.message("Stick", &StickToGround::Stick);
}

ENG_REFLECT(StayVertical) {}
