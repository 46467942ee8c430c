/*
 * Switches one object between two models by its distance from the viewpoint. start launches Idle,
 * an endless task that waits a random moment and then runs Check at a fixed interval. Check
 * compares SquaredDistance with the squared limits, and setActive touches a model only when its
 * state differs. SetCloseLOD forces the detailed model between two checks.
 */
#include "world/l_o_d.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/math/random.hpp"
#include "engine/scene/transform.hpp"
#include "flight/plane_camera.hpp"

ENG_REFLECT(L_O_D) {
  t.field("distLOD", &L_O_D::distLOD);
  t.field("distHideAll", &L_O_D::distHideAll);
  t.field("hiRes", &L_O_D::hiRes);
  t.field("lowRes", &L_O_D::lowRes);
  t.field("warningOnMissingLOD", &L_O_D::warningOnMissingLOD);
  t.message("SetCloseLOD", &L_O_D::SetCloseLOD);
}

namespace {

void setActive(const eng::Ref<eng::SceneObject>& ref, bool on) {
  eng::SceneObject* o = ref.get();
  if (o && o->ownActive() != on) o->setActive(on);
}

}  // namespace

void L_O_D::start() {
  // The switch is read only here, so setting it later does not stop a task that already runs.
  if (off) return;
  if (warningOnMissingLOD) {
    if (!hiRes) eng::log::error("Missiong hi res lod in object {}", object().name());
    if (!lowRes) eng::log::error("Missiong low res lod in object {}", object().name());
  }
  startTask(Idle(), "Idle");
}

void L_O_D::SetCloseLOD() {
  setActive(hiRes, true);
  setActive(lowRes, false);
}

float L_O_D::SquaredDistance() const {
  const eng::Vec3 p = transform().position();
  if (const eng::Transform* view = PlaneCamera::t()) {
    const eng::Vec3 d = p - view->position();
    return d.x * d.x + d.y * d.y + d.z * d.z;
  }
  // A quality factor of 0 or below (or not a number) would make every distance endless or
  // negative; such a factor counts as 1.
  const float m = std::isfinite(mul) && mul > 0 ? mul : 1.0f;
  return (p.x * p.x + p.y * p.y + p.z * p.z) / m;
}

void L_O_D::Check() {
  const float d2 = SquaredDistance();
  const float near2 = distLOD * distLOD;
  const float far2 = distHideAll * distHideAll;
  // With limits 500 and 2000, a distance of 600 gives 360000, between 250000 and 4000000, so only
  // the coarse model shows.
  setActive(hiRes, d2 < near2);
  setActive(lowRes, near2 < d2 && d2 < far2);
}

eng::Task L_O_D::Idle() {
  co_await eng::Seconds{eng::Random::global().uniform(0.0f, kMaxFirstDelay)};
  for (;;) {
    Check();
    co_await eng::Seconds{kCheckInterval};
  }
}
