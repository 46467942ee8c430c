#include "flight/plane_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/crosshair.hpp"
#include "flight/missile.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_steering.hpp"

namespace {

// Distances and angles handed in by other code; a NaN here would stick in the camera's pose
// for good, so such a value is ignored (one warning per operation and run).
bool finiteArg(float v, const char* operation) {
  if (std::isfinite(v)) return true;
  eng::log::warnOnce(std::string("PlaneCamera.") + operation,
                     "PlaneCamera.{}: a value that is not a finite number was ignored", operation);
  return false;
}

}  // namespace

eng::Transform* PlaneCamera::t() {
  PlaneCamera* c = instance.get();
  return c ? &c->transform() : nullptr;
}

void PlaneCamera::resetStatics() {
  instance = nullptr;
  currentFOV = 60;
  missile = nullptr;
  shake = 0;
}

void PlaneCamera::awake() {
  myCamera = getComponent<eng::Camera>();
  instance = this;
  if (target) InitPivot();
}

void PlaneCamera::onDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void PlaneCamera::InitPivot() {
  eng::SceneObject* tgtObject = target.get();
  if (!tgtObject) return;
  eng::Transform& tgt = tgtObject->transform();
  eng::Transform& cam = transform();
  if (!pivotC) {
    eng::World* world = object().world();
    if (!world) return;
    pivotC = world->createObject("CameraPivot");
  }
  eng::Transform& pivot = pivotC->transform();
  const eng::Vec3 p = tgt.position();
  const eng::Vec3 f = tgt.forward();
  pivot.setParent(&tgt, true);
  pivot.setPositionAndRotation(p + f * 50.0f + tgt.up() * vOffset, tgt.rotation());
  lastPos = p;
  cam.setPosition(p - f * zoom + eng::Vec3::up() * 10.0f);
  cam.lookAt(p + f * 250.0f);
  speedMul = 1;
}

void PlaneCamera::SetTarget(eng::Transform* newTarget, float newZoom) {
  PlaneCamera* c = instance.get();
  if (!c) return;
  if (c->missileView) {
    // The interface's off button knows how to tidy up after itself; without it (or when its
    // binding leaves the view on) the camera switches the view off directly.
    PlaneSteering* s = PlaneSteering::instance.get();
    eng::SceneObject* off = s ? s->missileViewOffButton.get() : nullptr;
    if (off && off->activeInHierarchy()) eng::sendMessage(*off, "Click");
    if (c->missileView) c->MissileViewOnOff();
  }
  c->target = newTarget ? &newTarget->object() : nullptr;
  if (finiteArg(newZoom, "SetTarget")) c->zoom = newZoom;
  c->zoomoutBumKamikazeTime = 0;
  c->InitPivot();
}

void PlaneCamera::LookForward() {
  if (PlaneCamera* c = instance.get()) c->InitPivot();
}

void PlaneCamera::SetBomb(bool b) {
  if (b) return;
  if (PlaneCamera* c = instance.get()) c->InitPivot();
}

void PlaneCamera::SetFOV(float f) {
  PlaneCamera* c = instance.get();
  if (c && finiteArg(f, "SetFOV")) c->fov = f;
}

void PlaneCamera::SetFOVMin(float f) {
  PlaneCamera* c = instance.get();
  if (c && finiteArg(f, "SetFOVMin")) c->fov = std::min(f, c->fov);
}

void PlaneCamera::Shake(int i) {
  if (!instance) return;
  // The table has 13 entries; a longer shake would read past its end.
  i = std::min(i, kShakeFrames);
  if (shake + 1 < i) shake = i;
}

void PlaneCamera::OnBumKamikaze(float time) {
  PlaneCamera* c = instance.get();
  if (c && finiteArg(time, "OnBumKamikaze")) c->zoomoutBumKamikazeTime = time;
}

void PlaneCamera::SetMissile(Missile* m) {
  missile = m;
  if (PlaneCamera* c = instance.get()) c->setMissileButton(m != nullptr);
}

void PlaneCamera::MissileViewOnOff() {
  if (missileView) {
    missileView = false;
    missile = nullptr;
    setMissileButton(false);
    InitPivot();
  } else if (missile) {
    missileView = true;
  }
}

bool PlaneCamera::IsMissileView() {
  const PlaneCamera* c = instance.get();
  return c && c->missileView;
}

bool PlaneCamera::IsPlayer(const eng::Transform* tgt) {
  const PlaneCamera* c = instance.get();
  return c && tgt && c->target.get() == &tgt->object();
}

void PlaneCamera::setMissileButton(bool visible) const {
  PlaneSteering* s = PlaneSteering::instance.get();
  if (!s) return;
  if (eng::SceneObject* b = s->ofLayout(s->missileViewButtons)) b->setActive(visible);
}

void PlaneCamera::lateUpdate() {
  const float dt = eng::Time::deltaTime();
  eng::Transform& cam = transform();

  // The kamikaze pull-back overlays every mode: 20 T max(T, 1) m/s backward, T the time left
  // (80 m/s at 2 s, falling to 0), about 57 m for the 2 s of the hand-over.
  if (zoomoutBumKamikazeTime > 0) {
    zoomoutBumKamikazeTime = std::max(0.0f, zoomoutBumKamikazeTime - dt);
    const float left = zoomoutBumKamikazeTime;
    cam.translate(cam.forward() * (-dt * left * std::max(left, 1.0f) * 20.0f), eng::Space::World);
  }

  if (missileView) {
    Missile* m = missile.get();
    if (!m) return;
    if (!m->object().activeInHierarchy()) {
      // It hit or sank: the camera stays where it is until the view is switched off.
      missile = nullptr;
      return;
    }
    const eng::Transform& mt = m->transform();
    cam.setPosition(mt.position() - mt.forward() * 60.0f + eng::Vec3::up() * 35.0f);
    cam.lookAt(mt.position());
    return;
  }
  if (Missile* m = missile.get(); m && !m->object().activeInHierarchy()) {
    missile = nullptr;
    setMissileButton(false);
  }
  eng::SceneObject* tgtObject = target.get();
  if (!tgtObject || !pivotC) return;
  eng::Transform& tgt = tgtObject->transform();

  fov = eng::lerp(fov, kRestFOV, 2.0f * dt);
  if (eng::Camera* c = myCamera.get()) {
    c->fieldOfView = eng::lerp(c->fieldOfView, fov, 2.0f * dt);
    currentFOV = c->fieldOfView;
  }
  eng::Transform* sight = Crosshair::t();
  if (!sight) return;

  if (Crosshair::IsBomb()) {
    // Behind the plane, looking down at the bomb mark; the vertical stick tilts the view. The
    // mark keeps its size on screen while the view narrows. No shake in the bomb view.
    cam.setPosition(tgt.position() - tgt.forward() * 15.0f);
    cam.lookAt(sight->position() - sight->up() * ((PlaneSteering::bombViewY - 0.4f) * 5.0f));
    const float s = 10.0f * std::min(1.0f, currentFOV / kRestFOV);
    sight->setLocalScale(eng::Vec3{s, s, s});
    return;
  }
  if (Crosshair::IsBack()) {
    // In front of the plane, sliding sideways with the rear guns.
    const eng::Vec2 b = PlaneSteering::GetBackCannonJoystick();
    cam.setPosition(tgt.position() + tgt.forward() * zoom + tgt.up() * (zoom / 3.0f) - tgt.right() * (zoom * b.x));
  } else {
    chase(cam, tgt, dt);
  }

  cam.lookAt(sight->position());
  if (shake > 0) {
    --shake;
    cam.rotate(eng::Vec3::right(), fov * static_cast<float>(shakeT[static_cast<std::size_t>(shake)]) * 0.08f / kRestFOV,
               eng::Space::Self);
  }
}

void PlaneCamera::chase(eng::Transform& cam, eng::Transform& tgt, float dt) {
  const eng::Vec3 tp = tgt.position();
  const float moved = (tp - lastPos).length();
  lastPos = tp;

  const eng::Vec3 toPivot = pivotC->transform().position() - cam.position();
  const float d = toPivot.length();
  const eng::Vec3 u = d > 0 ? toPivot / d : eng::Vec3{};
  if (d > zoom + 65.0f) speedMul += 0.07f * dt;
  if (d < zoom + 50.0f) speedMul -= 0.07f * dt;
  // Level flight allows 1 .. 1.05; a steep bank lets the camera lag (0.72 .. 0.91 at 90 deg).
  float roll = tgt.localEulerAngles().z;
  if (roll > 180.0f) roll -= 360.0f;
  const float e = std::fabs(roll) / 320.0f;
  speedMul = std::clamp(speedMul, 1.0f - e, 1.05f - 0.5f * e);
  // The camera travels toward the pivot as far as the plane travelled, scaled.
  cam.setPosition(cam.position() + u * (moved * speedMul));

  const PlaneBody* plane = PlaneBody::flownPlane.get();
  if (!plane) return;
  const eng::Transform& pt = plane->transform();
  const eng::Vec3 v = cam.position() - pt.position();
  const float r = 0.6f * plane->zoom;
  if (v.length() >= r) return;
  if (eng::Vec3::dot(v, cam.forward()) < 0) {
    // Too close behind the plane: back off to the minimum distance along the same line.
    cam.setPosition(pt.position() + v.normalized() * r);
  } else {
    // The camera has overtaken the plane: ease back to a spot just behind and above it.
    const eng::Vec3 spot = pt.position() - pt.forward() + pt.up() * (0.7f * plane->zoom);
    cam.setPosition(eng::Vec3::lerp(cam.position(), spot, eng::clamp01(4.0f * dt)));
  }
}

ENG_REFLECT(PlaneCamera) {
  t.field("target", &PlaneCamera::target);
  t.field("zoom", &PlaneCamera::zoom);
  t.field("vOffset", &PlaneCamera::vOffset);
  t.field("fov", &PlaneCamera::fov);
  t.message("MissileViewOnOff", &PlaneCamera::MissileViewOnOff);
}
