// Unit quaternions for rotations in the world frame (left-handed: x right, y up, z forward).
//
// The formulas are the standard ones (Hamilton product, v' = q v q^-1). In this frame they give:
//   angleAxis(+a, up)      turns forward (+z) toward +x   (positive yaw: clockwise from above)
//   angleAxis(+a, right)   turns forward (+z) toward -y   (positive pitch: nose down)
//   angleAxis(+a, forward) turns right (+x) toward +y     (positive roll: right wing up)
// Euler angles are degrees (x = pitch, y = yaw, z = roll) applied yaw first, then pitch about
// the object's own x, then roll about its own z:
//   euler(x, y, z) == angleAxis(y, up) * angleAxis(x, right) * angleAxis(z, forward).
// a * b applies b first, then a.
#pragma once

#include "engine/math/vec.hpp"

namespace eng {

struct Quat {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  [[nodiscard]] static constexpr Quat identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  // Rotation by `degrees` about `axis` (any length; a zero axis gives identity).
  [[nodiscard]] static Quat angleAxis(float degrees, const Vec3& axis);
  // Euler angles in degrees, see the top of this file.
  [[nodiscard]] static Quat euler(float x, float y, float z);
  [[nodiscard]] static Quat euler(const Vec3& e) { return euler(e.x, e.y, e.z); }
  // The rotation that maps +z to `forward` and +y as close to `up` as possible. A zero forward
  // gives identity; when forward is parallel to `up` (or up is zero) the world up is tried, and
  // for a forward straight up or down the result is a pure pitch (right stays +x). Never NaN for
  // finite input.
  [[nodiscard]] static Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3::up());
  // The shortest rotation turning direction `from` to direction `to` (any lengths; identity if
  // either is zero; for opposite directions a half turn about some perpendicular axis).
  [[nodiscard]] static Quat fromToRotation(const Vec3& from, const Vec3& to);

  // ---- products ----
  friend constexpr Quat operator*(const Quat& a, const Quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  Quat& operator*=(const Quat& b) { return *this = *this * b; }
  // Rotates v (q is assumed to be of unit length).
  friend constexpr Vec3 operator*(const Quat& q, const Vec3& v) {
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = Vec3::cross(u, v) * 2.0f;
    return v + t * q.w + Vec3::cross(u, t);
  }
  // Exact component comparison (q and -q are the same rotation but compare unequal).
  friend constexpr bool operator==(const Quat&, const Quat&) = default;

  // ---- single quaternion ----
  // Conjugate over squared length; identity for a zero quaternion.
  [[nodiscard]] Quat inverse() const;
  // Unit length; identity for a zero (or non-finite) quaternion.
  [[nodiscard]] Quat normalized() const;
  void normalize() { *this = normalized(); }
  [[nodiscard]] float length() const;
  // Degrees, each in [0, 360), such that euler(eulerAngles()) is this rotation. Pitch (x) is
  // read in [-90, 90] (stored as [0, 90] or [270, 360)). At pitch +-90 (gimbal lock) roll is 0
  // and the whole turn about the vertical is in yaw.
  [[nodiscard]] Vec3 eulerAngles() const;
  // Angle in degrees in [0, 360] and unit axis; identity gives 0 and +x.
  void toAngleAxis(float& degrees, Vec3& axis) const;

  // ---- pairs ----
  [[nodiscard]] static constexpr float dot(const Quat& a, const Quat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // The angle in degrees, [0, 180], of the rotation taking a to b.
  [[nodiscard]] static float angle(const Quat& a, const Quat& b);
  // Spherical interpolation along the shorter arc, t clamped to [0, 1]; result normalised.
  [[nodiscard]] static Quat slerp(const Quat& a, const Quat& b, float t);
  [[nodiscard]] static Quat slerpUnclamped(const Quat& a, const Quat& b, float t);
  // Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
  [[nodiscard]] static Quat lerp(const Quat& a, const Quat& b, float t);
  [[nodiscard]] static Quat lerpUnclamped(const Quat& a, const Quat& b, float t);
  // Turns `from` toward `to` by at most maxDegrees (never past `to`).
  [[nodiscard]] static Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
};

[[nodiscard]] constexpr float dot(const Quat& a, const Quat& b) { return Quat::dot(a, b); }
[[nodiscard]] inline float angle(const Quat& a, const Quat& b) { return Quat::angle(a, b); }
[[nodiscard]] inline Quat slerp(const Quat& a, const Quat& b, float t) { return Quat::slerp(a, b, t); }
[[nodiscard]] inline Quat slerpUnclamped(const Quat& a, const Quat& b, float t) {
  return Quat::slerpUnclamped(a, b, t);
}
[[nodiscard]] inline Quat lerp(const Quat& a, const Quat& b, float t) { return Quat::lerp(a, b, t); }
[[nodiscard]] inline Quat lerpUnclamped(const Quat& a, const Quat& b, float t) { return Quat::lerpUnclamped(a, b, t); }
[[nodiscard]] inline Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  return Quat::rotateTowards(from, to, maxDegrees);
}

namespace detail {
// Rotation matrix (orthonormal columns right, up, forward) to a unit quaternion.
[[nodiscard]] Quat quatFromBasis(const Vec3& right, const Vec3& up, const Vec3& forward);
}  // namespace detail

}  // namespace eng
