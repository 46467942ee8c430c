#include "screens/base_camera.hpp"

#include <cmath>

#include "core/mui_data.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/scene/transform.hpp"
#include "ui/controller_input.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_scroll.hpp"

namespace {

// Drag pixels per degree of turn and tilt.
constexpr float kDragPixelsPerDegree = 3;
// Degrees per second of a full stick deflection.
constexpr float kStickDegreesPerSecond = 90;
// The inner camera tilts up against a steep pivot so the horizon stays in the picture.
constexpr float kCamPitchOffset = 35;
constexpr float kCamPitchMin = -30;
constexpr float kCamPitchMax = 0;
constexpr float kCamPitchWhenCreated = -10;
constexpr float kDragPitchMaxOverview = 45;
constexpr float kPitchMaxHangar = 70;
constexpr float kPadPitchMinOverview = 0;
constexpr float kPadPitchMaxOverview = 25;
constexpr float kViewMinHangar = 10;
constexpr float kScreenshotZoomMin = 1;
constexpr float kScreenshotZoomMax = 50;

// Euler pitch reads back in [0, 360); a rig tilted upwards is a small negative pitch, not one
// near 360 that the first clamp would turn into the steepest view.
float signedDegrees(float a) { return a > 180 ? a - 360 : a; }

void setLocalPitch(eng::Transform& t, float pitch) {
  eng::Vec3 e = t.localEulerAngles();
  e.x = pitch;
  t.setLocalEulerAngles(e);
}

}  // namespace

void BaseCamera::resetStatics() {
  newPos = {};
  newRot = {};
  newZoom = 100;
  viewV = 12;
  zoom = 100;
  zoomMax = 200;
  zoomMin = 70;
  zoomHMax = 30;
  zoomHMin = 6;
  zoomHMaxCurr = 15;
  viewMin = 12;
  changeView = 0;
  instance.reset();
}

void BaseCamera::awake() {
  instance = this;
  newPos = transform().position();
  viewV = signedDegrees(transform().localEulerAngles().x);
  if (eng::SceneObject* c = cam.get()) setLocalPitch(c->transform(), kCamPitchWhenCreated);
}

bool BaseCamera::insideShown() const {
  const eng::SceneObject* o = inside.get();
  return o && o->ownActive();
}

void BaseCamera::setCamZ() const {
  if (eng::SceneObject* c = cam.get()) {
    eng::Vec3 p = c->transform().localPosition();
    p.z = -zoom;
    c->transform().setLocalPosition(p);
  }
}

void BaseCamera::setPivotPitch() const { setLocalPitch(transform(), viewV); }

void BaseCamera::LookAtPlane(eng::Transform* t, float z) {
  if (!t) {
    eng::log::warn("BaseCamera.LookAtPlane: no target");
    return;
  }
  if (!std::isfinite(z) || z <= 0) {
    eng::log::warn("BaseCamera.LookAtPlane: zoom {} is not a positive number", z);
    return;
  }
  newPos = t->position();
  newRot = t->rotation();
  newZoom = z;
  if (BaseCamera* c = instance.get()) c->LookDown();
}

void BaseCamera::LookDown() {
  if (!object().activeInHierarchy()) return;
  stopTask(glide_);
  glide_ = startTask(rotationGlide(), "rotationGlide");
}

eng::Task BaseCamera::rotationGlide() {
  blockView = true;
  float time = kRotationGlideSeconds;
  while (time > 0) {
    const float dt = eng::Time::deltaTime();
    transform().setRotation(eng::Quat::lerp(transform().rotation(), newRot, 2 * dt));
    time -= dt;
    co_await eng::NextFrame{};
  }
  blockView = false;
}

void BaseCamera::UpdateViewParams() {
  if (const BaseCamera* c = instance.get(); c && c->useHangarView && !c->insideShown()) return;
  viewMin = kViewMinHangar;
  changeView = kChangeViewFrames;
  // zoomHMin comes from the plane the hangar shows; until the hangar shows planes it keeps the
  // value it has.
  zoomHMaxCurr = zoomHMax;
}

void BaseCamera::IncreaseCameraLock() {
  if (BaseCamera* c = instance.get()) c->lockCameraCounter = eng::saturatingAdd(c->lockCameraCounter, 1);
}

void BaseCamera::DecreaseCameraLock() {
  BaseCamera* c = instance.get();
  if (!c) return;
  if (c->lockCameraCounter <= 0) {
    eng::log::error("Invalid counter");
    return;
  }
  --c->lockCameraCounter;
}

void BaseCamera::update() {
  const float dt = eng::Time::deltaTime();
  eng::Transform& pivot = transform();

  // The position glide never stops: the pivot eases towards its target under every lock.
  pivot.setPosition(eng::Vec3::lerp(pivot.position(), newPos, 2 * dt));

  if (newZoom > 0) {
    // The loop never hands out a frame time above 1/3 s, so the factor stays below 1 and the
    // glide cannot overshoot; the clamp only guards that.
    const float f = eng::clamp01(2 * dt);
    zoom = (1 - f) * zoom + f * newZoom;
    setCamZ();
    if (std::fabs(newZoom - zoom) < kZoomGlideEnd) newZoom = -1;
    if (useHangarView) {
      if (eng::SceneObject* o = inside.get()) o->setActive(zoom <= switchZoom);
      if (eng::SceneObject* o = outside.get()) o->setActive(zoom > switchZoom);
    }
    return;
  }

  // A glide ended by deactivating the rig leaves no block behind.
  if (blockView && !glide_.running()) blockView = false;
  if (lockCameraCounter > 0 || blockView) return;

  const bool hangar = insideShown();
  eng::SceneObject* inner = cam.get();

  // The re-clamping frames after UpdateViewParams take no movement of their own: the drag and
  // zoom amounts count only in the frames that really drag or zoom (the dispatcher keeps the
  // last drag movement after the release).
  const bool dragging = MUI_Input::drag && !MUI_Scroll::scrollingInBoundary;
  if (dragging || changeView > 0) {
    const eng::Vec2 move = dragging ? MUI_Input::vDrag : eng::Vec2{};
    pivot.rotate(eng::Vec3::up(), move.x / kDragPixelsPerDegree, eng::Space::World);
    viewV =
        eng::clamp(viewV - move.y / kDragPixelsPerDegree, viewMin, hangar ? kPitchMaxHangar : kDragPitchMaxOverview);
    setPivotPitch();
    if (inner) setLocalPitch(inner->transform(), eng::clamp(viewV - kCamPitchOffset, kCamPitchMin, kCamPitchMax));
  }

  if (MUI_Input::zoom || changeView > 0) {
    const float amount = MUI_Input::zoom ? MUI_Input::zoomVal : 0.0f;
    float low = static_cast<float>(zoomMin);
    float high = static_cast<float>(zoomMax);
    if (screenshots) {
      low = kScreenshotZoomMin;
      high = kScreenshotZoomMax;
    } else if (hangar) {
      low = static_cast<float>(zoomHMin);
      high = static_cast<float>(zoomHMaxCurr);
    }
    zoom = eng::clamp(zoom - 0.2f * amount * zoom, low, high);
    setCamZ();
    if (changeView > 0) --changeView;
  }

  if (!ControllerInput::HaveUIInputFromJoystick()) return;
  const float u = eng::Time::unscaledDeltaTime();
  const eng::Vec2 v = ControllerInput::GetUIBaseCameraVector();
  if (v.sqrLength() >= 1e-10f) {
    pivot.rotate(eng::Vec3::up(), v.x * u * kStickDegreesPerSecond, eng::Space::World);
    const float s = MUI_data::Get(eCheck::invertAxisY) ? -1.0f : 1.0f;
    const float pitch = viewV - v.y * u * kStickDegreesPerSecond * s;
    viewV = hangar ? eng::clamp(pitch, viewMin, kPitchMaxHangar)
                   : eng::clamp(pitch, kPadPitchMinOverview, kPadPitchMaxOverview);
    setPivotPitch();
  }
  if (!ControllerInput::GetUIBaseCameraZoom()) {
    lastJoystickCameraZoomDir = 0;
    return;
  }
  const float low = static_cast<float>(hangar ? zoomHMin : zoomMin);
  const float high = static_cast<float>(hangar ? zoomHMaxCurr : zoomMax);
  // The direction is chosen when the button goes down and kept while it is held: away from the
  // nearer limit, outwards when both are as near.
  if (lastJoystickCameraZoomDir == 0)
    lastJoystickCameraZoomDir = std::fabs(zoom - low) <= std::fabs(high - zoom) ? -1 : 1;
  zoom = eng::clamp(zoom - 2 * u * static_cast<float>(lastJoystickCameraZoomDir) * zoom, low, high);
  setCamZ();
}

ENG_REFLECT(BaseCamera) {
  t.field("cam", &BaseCamera::cam);
  t.field("screenshots", &BaseCamera::screenshots);
  t.field("switchZoom", &BaseCamera::switchZoom);
  t.field("useHangarView", &BaseCamera::useHangarView);
  t.field("inside", &BaseCamera::inside);
  t.field("outside", &BaseCamera::outside);
}
