#include "engine/math/quat.hpp"

#include <cmath>

namespace eng {
namespace {

// Angle in degrees to [0, 360); a value that would round to 360 becomes 0, -0 becomes 0.
float wrap360(float degrees) { return repeat(degrees, 360.0f); }

// Below this horizontal length of the forward axis the pitch is treated as exactly +-90.
// It sits just above float noise in a unit quaternion's derived axes, so folding roll into
// yaw changes the rotation by no more than ~1e-6.
constexpr float kGimbalHorizontal = 1e-6f;

// sin and cos of an angle in degrees, reduced in degrees first (exactly), so multiples of 90
// give exact 0 / +-1 and large angles keep their precision.
void sinCosDegrees(float degrees, float& s, float& c) {
  const float r = std::remainder(degrees, 360.0f);  // [-180, 180], exact
  const float k = std::round(r / 90.0f);            // quadrant in [-2, 2]
  const float rem = r - 90.0f * k;                  // [-45, 45], exact (Sterbenz)
  const float rad = rem * kDeg2Rad;
  const float s0 = std::sin(rad), c0 = std::cos(rad);
  switch (positiveModulo(static_cast<int>(k), 4)) {
    case 0:
      s = s0;
      c = c0;
      break;
    case 1:
      s = c0;
      c = -s0;
      break;
    case 2:
      s = -s0;
      c = -c0;
      break;
    default:
      s = -c0;
      c = s0;
      break;
  }
}

}  // namespace

Quat Quat::angleAxis(float degrees, const Vec3& axis) {
  const Vec3 n = axis.normalized();
  if (n == Vec3::zero() || !std::isfinite(degrees)) return identity();
  // Reduce modulo 720 (exact; keeps the quaternion's sign), then halve (exact).
  const float half = std::fmod(degrees, 720.0f) * 0.5f;
  float s, c;
  sinCosDegrees(half, s, c);
  return {n.x * s, n.y * s, n.z * s, c};
}

Quat Quat::euler(float x, float y, float z) {
  return angleAxis(y, Vec3::up()) * angleAxis(x, Vec3::right()) * angleAxis(z, Vec3::forward());
}

namespace detail {
Quat quatFromBasis(const Vec3& r, const Vec3& u, const Vec3& f) {
  // Matrix element m<row><col> with columns r, u, f.
  const float m00 = r.x, m10 = r.y, m20 = r.z;
  const float m01 = u.x, m11 = u.y, m21 = u.z;
  const float m02 = f.x, m12 = f.y, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}
}  // namespace detail

Quat Quat::lookRotation(const Vec3& forward, const Vec3& up) {
  const Vec3 f = forward.normalized();
  if (f == Vec3::zero()) return identity();
  // right = up x forward (left-handed: cross(up, forward) == right).
  constexpr float kMinSin2 = 1e-10f;  // |sin| of the up/forward angle below 1e-5: degenerate
  Vec3 r = Vec3::cross(up.normalized(), f);
  if (r.sqrLength() < kMinSin2) r = Vec3::cross(Vec3::up(), f);
  if (r.sqrLength() < kMinSin2) r = Vec3::right();  // f is straight up or down: pure pitch
  r = r.normalized();
  const Vec3 u = Vec3::cross(f, r);
  return detail::quatFromBasis(r, u, f);
}

Quat Quat::fromToRotation(const Vec3& from, const Vec3& to) {
  const Vec3 a = from.normalized();
  const Vec3 b = to.normalized();
  if (a == Vec3::zero() || b == Vec3::zero()) return identity();
  const float d = Vec3::dot(a, b);
  const Vec3 c = Vec3::cross(a, b);
  // (a x b, 1 + a.b) normalised is the half-angle quaternion; accurate for small angles.
  if (d >= 0.0f) return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
  // Beyond 90 degrees: 1 + d cancels, so use the equal |c|^2 / (1 - d); and make the axis
  // exactly perpendicular to a (the rounding in a tiny cross product could tilt it, and a
  // tilted axis misses badly for a near half turn).
  const float s2 = c.sqrLength();
  Vec3 axis = c - a * Vec3::dot(a, c);
  if (!(axis.sqrLength() > 1e-30f)) {
    // Exactly opposite: a half turn about any axis perpendicular to a.
    axis = Vec3::cross(a, Vec3::right());
    if (axis.sqrLength() < 1e-6f) axis = Vec3::cross(a, Vec3::up());
    axis = axis.normalized();
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  axis = axis.normalized() * std::sqrt(s2);
  return Quat{axis.x, axis.y, axis.z, s2 / (1.0f - d)}.normalized();
}

float Quat::length() const { return std::sqrt(dot(*this, *this)); }

Quat Quat::normalized() const {
  const float sq = dot(*this, *this);
  if (detail::safeSqr(sq)) {
    const float len = std::sqrt(sq);
    return {x / len, y / len, z / len, w / len};
  }
  const float m = detail::maxAbs(x, y, z, w);
  if (m == 0.0f || !std::isfinite(m)) return identity();
  const Quat s{x / m, y / m, z / m, w / m};
  const float len = std::sqrt(dot(s, s));
  return {s.x / len, s.y / len, s.z / len, s.w / len};
}

Quat Quat::inverse() const {
  const float sq = dot(*this, *this);
  if (!(sq > 0.0f) || !std::isfinite(sq)) {
    // Too small or too large to square: normalise (identity when zero) and conjugate.
    const Quat n = normalized();
    return {-n.x, -n.y, -n.z, n.w};
  }
  return {-x / sq, -y / sq, -z / sq, w / sq};
}

Vec3 Quat::eulerAngles() const {
  const Quat q = normalized();
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  // The rotated forward and right axes (columns 2 and 0 of the rotation matrix).
  const Vec3 f{2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy)};
  const Vec3 r{1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy)};

  // forward = (sin(yaw) cos(pitch), -sin(pitch), cos(yaw) cos(pitch)).
  const float horizontal = std::sqrt(f.x * f.x + f.z * f.z);
  float pitch, yaw, roll;
  if (horizontal < kGimbalHorizontal) {
    // Gimbal lock: forward is straight down (pitch +90) or up (-90). With roll 0 the rotated
    // right axis is (cos(yaw), 0, -sin(yaw)), and any roll is equivalent to a change of yaw.
    pitch = f.y < 0.0f ? 90.0f : -90.0f;
    yaw = std::atan2(-r.z, r.x) * kRad2Deg;
    roll = 0.0f;
  } else {
    pitch = std::atan2(-f.y, horizontal) * kRad2Deg;
    yaw = std::atan2(f.x, f.z) * kRad2Deg;
    // Roll measured in the frame that yaw and pitch alone produce: right0 = (cy, 0, -sy),
    // up0 = (sp sy, cp, sp cy); the rolled right axis is cos(roll) right0 + sin(roll) up0.
    // Measuring against that frame (instead of reading roll off single matrix elements) keeps
    // the result consistent near +-90 pitch, where yaw itself is poorly determined.
    const float flen = f.length();
    const float sy = f.x / horizontal, cy = f.z / horizontal;
    const float sp = -f.y / flen, cp = horizontal / flen;
    const Vec3 right0{cy, 0.0f, -sy};
    const Vec3 up0{sp * sy, cp, sp * cy};
    roll = std::atan2(Vec3::dot(r, up0), Vec3::dot(r, right0)) * kRad2Deg;
  }
  return {wrap360(pitch), wrap360(yaw), wrap360(roll)};
}

void Quat::toAngleAxis(float& degrees, Vec3& axis) const {
  const Quat q = normalized();
  const Vec3 v{q.x, q.y, q.z};
  const float s = v.length();
  if (s < 1e-12f) {
    degrees = 0.0f;
    axis = Vec3::right();
    return;
  }
  degrees = 2.0f * std::atan2(s, q.w) * kRad2Deg;
  axis = v / s;
}

float Quat::angle(const Quat& a, const Quat& b) {
  const Quat na = a.normalized(), nb = b.normalized();
  // conj(a) * b: its vector part has length sin(angle / 2), its w is cos(angle / 2).
  const Quat rel = Quat{-na.x, -na.y, -na.z, na.w} * nb;
  const float s = Vec3{rel.x, rel.y, rel.z}.length();
  return 2.0f * std::atan2(s, std::fabs(rel.w)) * kRad2Deg;
}

Quat Quat::slerpUnclamped(const Quat& a, const Quat& b0, float t) {
  Quat b = b0;
  float d = dot(a, b);
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f) return lerpUnclamped(a, b, t);
  const float theta = std::acos(d > 1.0f ? 1.0f : d);
  const float s = std::sin(theta);
  const float wa = std::sin((1.0f - t) * theta) / s;
  const float wb = std::sin(t * theta) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quat Quat::slerp(const Quat& a, const Quat& b, float t) { return slerpUnclamped(a, b, clamp01(t)); }

Quat Quat::lerpUnclamped(const Quat& a, const Quat& b0, float t) {
  Quat b = b0;
  if (dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
  return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}.normalized();
}

Quat Quat::lerp(const Quat& a, const Quat& b, float t) { return lerpUnclamped(a, b, clamp01(t)); }

Quat Quat::rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float a = angle(from, to);
  if (a == 0.0f) return to;
  const float t = maxDegrees / a;
  if (t >= 1.0f) return to;
  return slerpUnclamped(from, to, t);
}

}  // namespace eng
