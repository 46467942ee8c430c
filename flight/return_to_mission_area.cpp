/*
 * Runs a timed check that turns the plane's ground distance and heading into one of three results:
 * a full count, a count set from the distance, or one step down with a warning. The counter is
 * kept between checks, so the steps add up. Arrows are cleared on each check that finds a plane
 * and lit again only by the warning.
 */
#include "flight/return_to_mission_area.hpp"

#include <cmath>

#include <fmt/format.h>

#include "core/trl.hpp"
#include "engine/math/mathf.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_steering.hpp"
#include "screens/message.hpp"

int ReturnToMissionArea::CounterFromDistance(float d) {
  if (!std::isfinite(d)) return 0;
  // At 4250 m this gives 1750 / 3500 = 0.5, so 5 seconds; the clamp holds the result at 10 inside
  // the circle and at 0 beyond 6000 m.
  const float t = eng::clamp01((MAX_ALERT_DISTANCE - d) / (MAX_ALERT_DISTANCE - MIN_ALERT_DISTANCE));
  return eng::roundToInt(10.0f * t);
}

void ReturnToMissionArea::start() {
  hideArrows();
  text = Trl::Get("tReturntoMissionArea");
  startTask(checks(), "ReturnToMissionArea");
}

eng::Task ReturnToMissionArea::checks() {
  co_await eng::Seconds{kFirstCheck};
  for (;;) {
    Check();
    co_await eng::Seconds{kCheckEvery};
  }
}

void ReturnToMissionArea::hideArrows() {
  if (eng::SceneObject* a = arrowRight.get()) a->setActive(false);
  if (eng::SceneObject* a = arrowLeft.get()) a->setActive(false);
}

void ReturnToMissionArea::Check() {
  PlaneBody* plane = PlaneSteering::GetPlane();
  if (!plane || plane->object().isBeingDestroyed()) return;
  const eng::Transform& tr = plane->transform();
  const eng::Vec3 pos = tr.position();
  const float d = std::hypot(pos.x, pos.z);
  hideArrows();
  // A position that is not a number says nothing about where the plane is; the count waits.
  if (!std::isfinite(d)) return;
  if (d <= MIN_ALERT_DISTANCE) {
    counter = 10;
    return;
  }
  // The return above leaves d over 2500, so this cannot divide by zero and out has length 1.
  const eng::Vec3 out{pos.x / d, 0, pos.z / d};
  if (-eng::dot(out, tr.forward()) >= kHeadingBack) {
    counter = CounterFromDistance(d);
    return;
  }
  // From 10 the first outward check shows 9. A count of 0 is still shown, and the next step to -1
  // sends the hit.
  --counter;
  if (counter < 0) {
    eng::sendMessage(plane->object(), "Hit", kFatalHit);
    return;
  }
  Message::Show(fmt::format("{} {}s", text, counter), kNoticeTime);
  // The outward direction on the plane's right side puts the centre on its left.
  eng::SceneObject* arrow = eng::dot(out, tr.right()) > 0 ? arrowLeft.get() : arrowRight.get();
  if (arrow) arrow->setActive(true);
}

ENG_REFLECT(ReturnToMissionArea) {
  t.field("arrowRight", &ReturnToMissionArea::arrowRight);
  t.field("arrowLeft", &ReturnToMissionArea::arrowLeft);
}
