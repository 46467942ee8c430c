/*
 * Turns a camera's fields and its object's position and rotation into pixel rectangles, matrices
 * and point conversions, and keeps a list of enabled cameras. Screen conversions go through
 * pixelRect() to the viewport ones, which work from halfExtent() and the transform instead of
 * inverting the projection matrix. Nothing is cached, so results follow changes to the fields, the
 * target or the screen size at once. Cameras join the list in onEnable and leave it in onDisable
 * or the destructor; main() and allCameras() filter it again on each call. Drawing is handed to
 * RenderPipeline.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/render_pipeline.hpp"

namespace eng {

ENG_REFLECT(Camera) {
  t.field("orthographic", &Camera::orthographic);
  t.field("fieldOfView", &Camera::fieldOfView);
  t.field("orthographicSize", &Camera::orthographicSize);
  t.field("nearClip", &Camera::nearClip);
  t.field("farClip", &Camera::farClip);
  t.field("depth", &Camera::depth);
  t.field("clearFlags", &Camera::clearFlags);
  t.field("backgroundColor", &Camera::backgroundColor);
  t.field("cullingMask", &Camera::cullingMask);
  t.field("targetTexture", &Camera::targetTexture);
  t.field("rect", &Camera::rect);
}

namespace {
// Holds raw, non-owning pointers, so a camera must be removed before its memory goes away.
std::vector<Camera*>& cameraList() {
  static std::vector<Camera*> list;
  return list;
}
}  // namespace

// Covers a camera destroyed while still listed; if onDisable already removed it, this does
// nothing.
Camera::~Camera() { std::erase(cameraList(), this); }

void Camera::onEnable() {
  // The flag keeps a repeated onEnable from listing the camera twice, which would make
  // allCameras() return it twice.
  if (!registered_) cameraList().push_back(this);
  registered_ = true;
}

void Camera::onDisable() {
  std::erase(cameraList(), this);
  registered_ = false;
}

Camera* Camera::main() {
  Camera* best = nullptr;
  // The creation sequence decides, not the list position, because a camera that is disabled and
  // enabled again moves to the end of the list.
  for (Camera* c : cameraList())
    if (c->isActiveAndEnabled() && c->object().compareTag("MainCamera") &&
        (!best || c->creationSequence() < best->creationSequence()))
      best = c;
  return best;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : cameraList())
    if (c->isActiveAndEnabled()) out.push_back(c);
  std::sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    // Equal depths fall through to creation order, which keeps the draw order stable when cameras
    // are toggled.
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->creationSequence() < b->creationSequence();
  });
  return out;
}

int Camera::targetWidth() const { return targetTexture ? targetTexture->width() : Screen::width(); }
int Camera::targetHeight() const { return targetTexture ? targetTexture->height() : Screen::height(); }

Rect Camera::pixelRect() const {
  const float w = static_cast<float>(targetWidth()), h = static_cast<float>(targetHeight());
  // The viewport is clipped to the target, as the GPU would.
  const float x0 = std::clamp(rect.x, 0.0f, 1.0f) * w, y0 = std::clamp(rect.y, 0.0f, 1.0f) * h;
  // The right edge is clamped, not the width: on an 800 pixel target, x 0.75 with width 0.5 runs
  // from 600 to 800, so 200 pixels remain.
  const float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f) * w;
  const float y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f) * h;
  // A negative width or height gives an empty rectangle rather than an inverted one.
  return Rect::fromMinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

// Half-way sizes round away from zero, as they always have (roundToInt would round to even).
int Camera::pixelWidth() const { return truncToInt(std::round(pixelRect().width)); }
int Camera::pixelHeight() const { return truncToInt(std::round(pixelRect().height)); }

float Camera::aspect() const {
  const Rect r = pixelRect();
  // An empty rectangle would otherwise divide by zero and spoil the projection and every
  // conversion built on it.
  return r.width > 0 && r.height > 0 ? r.width / r.height : 1.0f;
}

Mat4 Camera::projectionMatrix() const {
  const float a = aspect();
  if (orthographic)
    return Mat4::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, nearClip,
                       farClip);
  return Mat4::perspective(fieldOfView, a, nearClip, farClip);
}

Mat4 Camera::cameraToWorldMatrix() const {
  // Unit scale, so that a scaled object does not stretch the view and this stays the inverse of
  // worldToCameraMatrix().
  return Mat4::trs(transform().position(), transform().rotation(), Vec3::one());
}

Mat4 Camera::worldToCameraMatrix() const {
  // The inverse of translate * rotate, without a general inverse: rotate back, then move.
  const Quat inv = transform().rotation().inverse();
  // The rightmost factor applies first: the point is moved relative to the camera, then turned by
  // the inverse rotation.
  return Mat4::rotate(inv) * Mat4::translate(-transform().position());
}

namespace {
// Half the view's extent at one unit of depth (perspective) or in world units (orthographic).
Vec2 halfExtent(const Camera& c) {
  const float a = c.aspect();
  if (c.orthographic) return {c.orthographicSize * a, c.orthographicSize};
  // The field of view is vertical, so the aspect widens x only: 90 degrees at aspect 2 gives t = 1
  // and half extents {2, 1}.
  const float t = std::tan(c.fieldOfView * 0.5f * kDeg2Rad);
  return {t * a, t};
}
}  // namespace

Ray Camera::viewportPointToRay(const Vec3& vp) const {
  // Maps 0..1 to -1..1, so the viewport centre 0.5 becomes 0.
  const Vec2 ndc{vp.x * 2.0f - 1.0f, vp.y * 2.0f - 1.0f};
  const Vec2 h = halfExtent(*this);
  const Quat rot = transform().rotation();
  const Vec3 pos = transform().position();
  if (orthographic) {
    // Orthographic rays are parallel: the viewport point shifts the origin across the near plane,
    // and the direction is the same for all.
    const Vec3 local{ndc.x * h.x, ndc.y * h.y, nearClip};
    return Ray(pos + rot * local, rot * Vec3::forward());
  }
  // With z = 1, scaling by nearClip lands exactly on the near plane: at nearClip 0.3 the ray
  // starts at depth 0.3.
  const Vec3 dir{ndc.x * h.x, ndc.y * h.y, 1.0f};
  return Ray(pos + rot * (dir * nearClip), rot * dir);
}

Ray Camera::screenPointToRay(const Vec3& s) const {
  const Rect r = pixelRect();
  // A divisor of 1 replaces an empty side, so a degenerate rectangle does not divide by zero.
  const float w = r.width > 0 ? r.width : 1.0f, hgt = r.height > 0 ? r.height : 1.0f;
  return viewportPointToRay({(s.x - r.x) / w, (s.y - r.y) / hgt, s.z});
}

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
  const Vec3 v = worldToCameraMatrix().multiplyPoint3x4(world);
  const Vec2 h = halfExtent(*this);
  Vec2 ndc;
  if (orthographic) {
    ndc = {v.x / h.x, v.y / h.y};
  } else {
    // Points behind the camera mirror through it, as a projection would put them.
    const float z = v.z != 0.0f ? v.z : 1e-6f;
    // With a 90 degree view at aspect 1, a view-space point (1, 0, 2) gives ndc x = 1 / (2 * 1) =
    // 0.5, which becomes viewport x 0.75 below. A depth of exactly 0 was replaced by 1e-6 to avoid
    // dividing by zero.
    ndc = {v.x / (z * h.x), v.y / (z * h.y)};
  }
  // z is the signed depth along the forward axis, negative behind the camera, so callers can tell
  // mirrored points from visible ones.
  return {(ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, v.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
  const Vec3 vp = worldToViewportPoint(world);
  const Rect r = pixelRect();
  return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

Vec3 Camera::viewportToWorldPoint(const Vec3& vp) const {
  const Vec2 ndc{vp.x * 2.0f - 1.0f, vp.y * 2.0f - 1.0f};
  const Vec2 h = halfExtent(*this);
  // Undoes worldToViewportPoint: in perspective the offset grows with depth, so viewport x 0.75 at
  // depth 2 (90 degrees, aspect 1) returns to 0.5 * 1 * 2 = 1. At depth 0 every perspective point
  // collapses onto the camera's position.
  const Vec3 local =
      orthographic ? Vec3{ndc.x * h.x, ndc.y * h.y, vp.z} : Vec3{ndc.x * h.x * vp.z, ndc.y * h.y * vp.z, vp.z};
  return transform().position() + transform().rotation() * local;
}

Vec3 Camera::screenToWorldPoint(const Vec3& s) const {
  const Rect r = pixelRect();
  const float w = r.width > 0 ? r.width : 1.0f, hgt = r.height > 0 ? r.height : 1.0f;
  // z passes through unchanged, since it is a distance in world units and not a pixel value.
  return viewportToWorldPoint({(s.x - r.x) / w, (s.y - r.y) / hgt, s.z});
}

// There is no check for enabled or active here, so a disabled camera can be drawn on demand.
void Camera::render() { RenderPipeline::renderCamera(*this); }

bool Camera::renderToCubemap(Cubemap& cubemap, int faceMask) {
  return RenderPipeline::renderCameraToCubemap(*this, cubemap, faceMask);
}

}  // namespace eng
