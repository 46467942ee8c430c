// 2, 3 and 4 component float vectors.
//
// World frame: metres, left-handed, x right, y up, z forward. cross() is the plain formula
// (a.y*b.z - a.z*b.y, ...), so in this frame cross(up, forward) == right and
// cross(forward, right) == up.
//
// Binary helpers exist both as static members (Vec3::dot(a, b)) and as free functions found by
// argument-dependent lookup (dot(a, b)); both spellings do the same thing.
// Angles are in degrees. Equality is exact (use approximately-style checks in your own code).
#pragma once

#include <cassert>
#include <cmath>

#include "engine/math/mathf.hpp"

namespace eng {

namespace detail {
// Largest |component| of up to four values.
[[nodiscard]] inline float maxAbs(float a, float b, float c = 0.0f, float d = 0.0f) {
  // The defaults for c and d are 0, which cannot exceed an absolute value, so callers with two or
  // three components still get the right maximum.
  return std::fmax(std::fmax(std::fabs(a), std::fabs(b)), std::fmax(std::fabs(c), std::fabs(d)));
}
// A squared length in the range where sqrt(sq) and v / len behave (no under/overflow).
[[nodiscard]] inline bool safeSqr(float sq) { return sq > 1e-30f && sq < 1e30f; }
}  // namespace detail

// A plain value type that starts as the zero vector. The binary operators are built on the
// compound ones, and the static helpers return new values without changing their arguments.
struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  [[nodiscard]] static constexpr Vec2 zero() { return {0.0f, 0.0f}; }
  [[nodiscard]] static constexpr Vec2 one() { return {1.0f, 1.0f}; }
  [[nodiscard]] static constexpr Vec2 up() { return {0.0f, 1.0f}; }
  [[nodiscard]] static constexpr Vec2 down() { return {0.0f, -1.0f}; }
  [[nodiscard]] static constexpr Vec2 right() { return {1.0f, 0.0f}; }
  [[nodiscard]] static constexpr Vec2 left() { return {-1.0f, 0.0f}; }

  // i must be 0 or 1. The check is an assert, so with NDEBUG defined any index other than 0
  // selects y.
  [[nodiscard]] constexpr float& operator[](int i) {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }
  [[nodiscard]] constexpr float operator[](int i) const {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }

  // Avoids the square root, which is enough for comparing lengths. The squares overflow to
  // infinity once a component passes about 1.8e19.
  [[nodiscard]] constexpr float sqrLength() const { return x * x + y * y; }
  // Works on the plain squares without rescaling, so a vector with components near 1e-25 reports 0
  // although normalized() can still find its direction.
  [[nodiscard]] float length() const { return std::sqrt(sqrLength()); }
  // Unit length, or zero for the zero vector (tiny and huge vectors are rescaled first).
  [[nodiscard]] Vec2 normalized() const {
    const float sq = sqrLength();
    if (detail::safeSqr(sq)) {
      const float len = std::sqrt(sq);
      return {x / len, y / len};
    }
    // Dividing by the largest component first brings the squares back into range. For {3e20, 4e20}
    // the squared length overflows, but m = 4e20 gives s = {0.75, 1}, len = 1.25 and the result
    // {0.6, 0.8}.
    const float m = detail::maxAbs(x, y);
    // A zero m would give 0/0 below and an infinite m would give inf/inf, so both return the zero
    // vector instead.
    if (m == 0.0f || !std::isfinite(m)) return zero();
    const Vec2 s{x / m, y / m};
    const float len = std::sqrt(s.sqrLength());
    return {s.x / len, s.y / len};
  }
  // A zero vector stays zero, so callers that need a direction have to check for that.
  void normalize() { *this = normalized(); }

  constexpr Vec2& operator+=(const Vec2& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Vec2& operator-=(const Vec2& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  // s is passed by value, so v *= v.x scales both components by the old x: {2, 3} becomes {4, 6}.
  constexpr Vec2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  // s is not tested for zero. moveTowards(), which divides by a length, returns early when that
  // length is 0.
  constexpr Vec2& operator/=(float s) {
    x /= s;
    y /= s;
    return *this;
  }
  // The left operand is a copy, so the compound operator can work on it in place and the caller's
  // vector stays unchanged.
  friend constexpr Vec2 operator+(Vec2 a, const Vec2& b) { return a += b; }
  friend constexpr Vec2 operator-(Vec2 a, const Vec2& b) { return a -= b; }
  friend constexpr Vec2 operator-(const Vec2& a) { return {-a.x, -a.y}; }
  friend constexpr Vec2 operator*(Vec2 a, float s) { return a *= s; }
  friend constexpr Vec2 operator*(float s, Vec2 a) { return a *= s; }
  friend constexpr Vec2 operator/(Vec2 a, float s) { return a /= s; }
  // Compares member by member with float rules: 0 equals -0, and a vector holding a NaN is not
  // equal to itself.
  friend constexpr bool operator==(const Vec2&, const Vec2&) = default;

  [[nodiscard]] static constexpr float dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }
  // Multiplies component by component. The result is a vector, unlike dot().
  [[nodiscard]] static constexpr Vec2 scale(const Vec2& a, const Vec2& b) { return {a.x * b.x, a.y * b.y}; }
  [[nodiscard]] static float distance(const Vec2& a, const Vec2& b) { return (a - b).length(); }
  // A t outside [0, 1] extrapolates: from {0, 0} to {10, 20}, t = 1.5 gives {15, 30}. At t = 0
  // finite inputs return a exactly, while at t = 1 rounding may leave the result slightly off b.
  [[nodiscard]] static constexpr Vec2 lerpUnclamped(const Vec2& a, const Vec2& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  [[nodiscard]] static constexpr Vec2 lerp(const Vec2& a, const Vec2& b, float t) {
    return lerpUnclamped(a, b, clamp01(t));
  }
  // Chosen per component, so the result may be neither input: {1, 5} and {3, 2} give {1, 2}. When
  // a comparison with NaN fails, the component of b is taken.
  [[nodiscard]] static constexpr Vec2 min(const Vec2& a, const Vec2& b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
  }
  [[nodiscard]] static constexpr Vec2 max(const Vec2& a, const Vec2& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
  }
  // Unsigned angle in degrees, [0, 180]; 0 if either vector is zero.
  [[nodiscard]] static float angle(const Vec2& a, const Vec2& b) {
    const Vec2 na = a.normalized(), nb = b.normalized();
    // For unit vectors the cross term is the sine and the dot product the cosine. Taking the
    // absolute value of the sine drops the turning direction, and atan2(0, 0) supplies the 0 for
    // zero vectors.
    return std::atan2(std::fabs(na.x * nb.y - na.y * nb.x), dot(na, nb)) * kRad2Deg;
  }
  // v turned 90 degrees counter-clockwise (x right, y up): (-y, x).
  [[nodiscard]] static constexpr Vec2 perpendicular(const Vec2& v) { return {-v.y, v.x}; }
  // Reflects `dir` off the plane with unit normal `normal`.
  [[nodiscard]] static constexpr Vec2 reflect(const Vec2& dir, const Vec2& normal) {
    // Removing the normal part once would leave dir in the plane; removing it twice flips it. For
    // dir {1, -1} and normal {0, 1} the dot product is -1, giving {1, 1}.
    return dir - normal * (2.0f * dot(dir, normal));
  }
  // Steps from cur toward target by maxDistance and lands exactly on target once it is within
  // reach. A negative maxDistance moves away from target.
  [[nodiscard]] static Vec2 moveTowards(const Vec2& cur, const Vec2& target, float maxDistance) {
    const Vec2 d = target - cur;
    const float sq = d.sqrLength();
    // The sq == 0 case must return before the division below. The sign test is needed because
    // squaring maxDistance loses its sign, and a negative step would otherwise count as having
    // arrived.
    if (sq == 0.0f || (maxDistance >= 0.0f && sq <= maxDistance * maxDistance)) return target;
    // From {0, 0} toward {3, 4} with maxDistance 2, d / 5 is {0.6, 0.8} and the result is {1.2,
    // 1.6}.
    return cur + d / std::sqrt(sq) * maxDistance;
  }
  // Compares squares, so a vector within the limit is returned unchanged and without a square
  // root. maxLength is expected to be zero or more. {6, 8} limited to 5 becomes {3, 4}.
  [[nodiscard]] static Vec2 clampMagnitude(const Vec2& v, float maxLength) {
    if (v.sqrLength() > maxLength * maxLength) return v.normalized() * maxLength;
    return v;
  }
};

// Used for points, directions and axes alike; nothing in the type tells them apart, so methods
// that need a unit vector depend on the caller to pass one.
struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  // Explicit, so a Vec2 does not silently become a Vec3. It fills x and y, the upright plane in
  // this frame, not the ground plane, which is x and z.
  constexpr explicit Vec3(const Vec2& v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}

  [[nodiscard]] static constexpr Vec3 zero() { return {0.0f, 0.0f, 0.0f}; }
  [[nodiscard]] static constexpr Vec3 one() { return {1.0f, 1.0f, 1.0f}; }
  // The named directions are the unit axes of the world frame. Quat builds its Euler rotations
  // from up(), right() and forward(), so changing one here changes those rotations too.
  [[nodiscard]] static constexpr Vec3 up() { return {0.0f, 1.0f, 0.0f}; }
  [[nodiscard]] static constexpr Vec3 down() { return {0.0f, -1.0f, 0.0f}; }
  [[nodiscard]] static constexpr Vec3 forward() { return {0.0f, 0.0f, 1.0f}; }
  [[nodiscard]] static constexpr Vec3 back() { return {0.0f, 0.0f, -1.0f}; }
  [[nodiscard]] static constexpr Vec3 right() { return {1.0f, 0.0f, 0.0f}; }
  [[nodiscard]] static constexpr Vec3 left() { return {-1.0f, 0.0f, 0.0f}; }

  [[nodiscard]] constexpr Vec2 xy() const { return {x, y}; }

  // Indices 0, 1 and 2 select x, y and z. Past the assert, any other index falls through to z.
  [[nodiscard]] constexpr float& operator[](int i) {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
  }
  [[nodiscard]] constexpr float operator[](int i) const {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
  }

  [[nodiscard]] constexpr float sqrLength() const { return x * x + y * y + z * z; }
  [[nodiscard]] float length() const { return std::sqrt(sqrLength()); }
  // Unit length, or zero for the zero vector (tiny and huge vectors are rescaled first).
  [[nodiscard]] Vec3 normalized() const {
    const float sq = sqrLength();
    // Ordinary lengths take this short path. Only squares outside the range checked here, or NaN,
    // go on to the rescaling below.
    if (detail::safeSqr(sq)) {
      const float len = std::sqrt(sq);
      return {x / len, y / len, z / len};
    }
    // After this division the largest component has magnitude 1, so the squared length of s lies
    // between 1 and 3 for finite input.
    const float m = detail::maxAbs(x, y, z);
    if (m == 0.0f || !std::isfinite(m)) return zero();
    const Vec3 s{x / m, y / m, z / m};
    const float len = std::sqrt(s.sqrLength());
    return {s.x / len, s.y / len, s.z / len};
  }
  void normalize() { *this = normalized(); }

  constexpr Vec3& operator+=(const Vec3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr Vec3& operator-=(const Vec3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  // As s is a copy, passing one of this vector's own components is fine.
  constexpr Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr Vec3& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
  }
  // Passing a by value also lets chained expressions such as a + b - c reuse the compound
  // operators at each step.
  friend constexpr Vec3 operator+(Vec3 a, const Vec3& b) { return a += b; }
  friend constexpr Vec3 operator-(Vec3 a, const Vec3& b) { return a -= b; }
  friend constexpr Vec3 operator-(const Vec3& a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vec3 operator*(Vec3 a, float s) { return a *= s; }
  friend constexpr Vec3 operator*(float s, Vec3 a) { return a *= s; }
  friend constexpr Vec3 operator/(Vec3 a, float s) { return a /= s; }
  friend constexpr bool operator==(const Vec3&, const Vec3&) = default;

  [[nodiscard]] static constexpr float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Swapping the arguments negates the result. Parallel vectors or a zero input give zero, and
  // otherwise the length is |a| |b| times the sine of the angle between them.
  [[nodiscard]] static constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  [[nodiscard]] static constexpr Vec3 scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  [[nodiscard]] static float distance(const Vec3& a, const Vec3& b) { return (a - b).length(); }
  // Interpolates along the straight line, so blending two unit directions gives a vector shorter
  // than 1 in between: halfway from right to up is {0.5, 0.5, 0}.
  [[nodiscard]] static constexpr Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  [[nodiscard]] static constexpr Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return lerpUnclamped(a, b, clamp01(t));
  }
  // Applied over a set of points, min and max give the two corners of their axis-aligned box.
  [[nodiscard]] static constexpr Vec3 min(const Vec3& a, const Vec3& b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  }
  [[nodiscard]] static constexpr Vec3 max(const Vec3& a, const Vec3& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  }
  // Unsigned angle in degrees, [0, 180]; 0 if either vector is zero. Accurate for small angles.
  [[nodiscard]] static float angle(const Vec3& a, const Vec3& b) {
    const Vec3 na = a.normalized(), nb = b.normalized();
    // An acos of the dot product would lose small angles: the cosine of 0.01 degrees rounds to 1
    // in a float, while its sine, about 1.7e-4, is kept.
    return std::atan2(cross(na, nb).length(), dot(na, nb)) * kRad2Deg;
  }
  // angle(from, to), negative when cross(from, to) points against `axis`. With axis = up,
  // turning forward toward right is positive (the same sense as a positive yaw).
  [[nodiscard]] static float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    // The axis supplies only the sign, so its length does not matter, and from and to are not
    // projected onto the plane around it. Forward to right about up has cross product {0, 1, 0},
    // which gives +90.
    return angle(from, to) * sign(dot(axis, cross(from, to)));
  }
  // The part of v along onNormal (any length; zero if onNormal is zero).
  [[nodiscard]] static Vec3 project(const Vec3& v, const Vec3& onNormal) {
    const float sq = dot(onNormal, onNormal);
    // Written as a negated comparison so that a NaN also returns zero instead of reaching the
    // division.
    if (!(sq > 1e-30f)) return zero();
    // Dividing by the squared length makes up for onNormal not being unit length. For v = {3, 4,
    // 0} and onNormal = {2, 0, 0} the factor is 6 / 4 = 1.5 and the result {3, 0, 0}.
    return onNormal * (dot(v, onNormal) / sq);
  }
  // v minus its part along planeNormal.
  [[nodiscard]] static Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal) {
    // With a zero planeNormal the projection is zero, so v comes back unchanged.
    return v - project(v, planeNormal);
  }
  // Reflects `dir` off the plane with unit normal `normal`.
  [[nodiscard]] static constexpr Vec3 reflect(const Vec3& dir, const Vec3& normal) {
    // Keeps the length of dir only if normal has unit length, as the normal enters the product
    // twice.
    return dir - normal * (2.0f * dot(dir, normal));
  }
  // Moves cur toward target by at most maxDistance, never overshooting.
  [[nodiscard]] static Vec3 moveTowards(const Vec3& cur, const Vec3& target, float maxDistance) {
    const Vec3 d = target - cur;
    const float sq = d.sqrLength();
    // Returning target itself, not a computed point, lets callers detect arrival with an exact
    // comparison.
    if (sq == 0.0f || (maxDistance >= 0.0f && sq <= maxDistance * maxDistance)) return target;
    return cur + d / std::sqrt(sq) * maxDistance;
  }
  // v shortened to maxLength if it is longer.
  [[nodiscard]] static Vec3 clampMagnitude(const Vec3& v, float maxLength) {
    // The rescaling in normalized() also covers finite vectors whose squared length overflows to
    // infinity here.
    if (v.sqrLength() > maxLength * maxLength) return v.normalized() * maxLength;
    return v;
  }
};

// Four plain components with no special role for w in the arithmetic. Unlike Quat, whose w starts
// at 1, a default Vec4 is all zero.
struct Vec4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vec4() = default;
  constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // Not explicit, so the pair {v, w} can be used wherever a Vec4 is expected.
  constexpr Vec4(const Vec3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

  [[nodiscard]] static constexpr Vec4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  [[nodiscard]] static constexpr Vec4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

  // Drops w without dividing by it.
  [[nodiscard]] constexpr Vec3 xyz() const { return {x, y, z}; }
  [[nodiscard]] constexpr Vec2 xy() const { return {x, y}; }

  // The chain ends in w, so with asserts disabled an index outside 0 to 3 selects w.
  [[nodiscard]] constexpr float& operator[](int i) {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }
  [[nodiscard]] constexpr float operator[](int i) const {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }

  [[nodiscard]] constexpr float sqrLength() const { return x * x + y * y + z * z + w * w; }
  [[nodiscard]] float length() const { return std::sqrt(sqrLength()); }
  [[nodiscard]] Vec4 normalized() const {
    const float sq = sqrLength();
    if (detail::safeSqr(sq)) {
      const float len = std::sqrt(sq);
      return {x / len, y / len, z / len, w / len};
    }
    const float m = detail::maxAbs(x, y, z, w);
    // m is the largest magnitude of the four, so a zero here means that no component has a
    // direction to give.
    if (m == 0.0f || !std::isfinite(m)) return zero();
    const Vec4 s{x / m, y / m, z / m, w / m};
    const float len = std::sqrt(s.sqrLength());
    return {s.x / len, s.y / len, s.z / len, s.w / len};
  }
  void normalize() { *this = normalized(); }

  constexpr Vec4& operator+=(const Vec4& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    w += o.w;
    return *this;
  }
  constexpr Vec4& operator-=(const Vec4& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    w -= o.w;
    return *this;
  }
  // Scales w together with the other three.
  constexpr Vec4& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    w *= s;
    return *this;
  }
  constexpr Vec4& operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    w /= s;
    return *this;
  }
  friend constexpr Vec4 operator+(Vec4 a, const Vec4& b) { return a += b; }
  friend constexpr Vec4 operator-(Vec4 a, const Vec4& b) { return a -= b; }
  friend constexpr Vec4 operator-(const Vec4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
  friend constexpr Vec4 operator*(Vec4 a, float s) { return a *= s; }
  friend constexpr Vec4 operator*(float s, Vec4 a) { return a *= s; }
  friend constexpr Vec4 operator/(Vec4 a, float s) { return a /= s; }
  friend constexpr bool operator==(const Vec4&, const Vec4&) = default;

  // Includes the product of the w components, so two vectors that agree in x, y and z can still
  // differ in their dot product.
  [[nodiscard]] static constexpr float dot(const Vec4& a, const Vec4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  [[nodiscard]] static constexpr Vec4 scale(const Vec4& a, const Vec4& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  [[nodiscard]] static float distance(const Vec4& a, const Vec4& b) { return (a - b).length(); }
  // Blends w linearly like the rest and does not renormalise, in contrast to Quat::lerpUnclamped.
  [[nodiscard]] static constexpr Vec4 lerpUnclamped(const Vec4& a, const Vec4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  }
  [[nodiscard]] static constexpr Vec4 lerp(const Vec4& a, const Vec4& b, float t) {
    return lerpUnclamped(a, b, clamp01(t));
  }
  [[nodiscard]] static constexpr Vec4 min(const Vec4& a, const Vec4& b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w};
  }
  [[nodiscard]] static constexpr Vec4 max(const Vec4& a, const Vec4& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w};
  }
};

// ---- free-function spellings of the static helpers -------------------------------------------

[[nodiscard]] constexpr float dot(const Vec2& a, const Vec2& b) { return Vec2::dot(a, b); }
// The argument types pick the overload, so generic code can call dot(a, b) for any vector size.
// Each wrapper only forwards, so behaviour is changed in the static member.
[[nodiscard]] constexpr float dot(const Vec3& a, const Vec3& b) { return Vec3::dot(a, b); }
[[nodiscard]] constexpr float dot(const Vec4& a, const Vec4& b) { return Vec4::dot(a, b); }
// Exists for three components only.
[[nodiscard]] constexpr Vec3 cross(const Vec3& a, const Vec3& b) { return Vec3::cross(a, b); }
[[nodiscard]] constexpr Vec2 scale(const Vec2& a, const Vec2& b) { return Vec2::scale(a, b); }
[[nodiscard]] constexpr Vec3 scale(const Vec3& a, const Vec3& b) { return Vec3::scale(a, b); }
[[nodiscard]] constexpr Vec4 scale(const Vec4& a, const Vec4& b) { return Vec4::scale(a, b); }
// Inline and not constexpr, because the distance ends in std::sqrt.
[[nodiscard]] inline float distance(const Vec2& a, const Vec2& b) { return Vec2::distance(a, b); }
[[nodiscard]] inline float distance(const Vec3& a, const Vec3& b) { return Vec3::distance(a, b); }
[[nodiscard]] inline float distance(const Vec4& a, const Vec4& b) { return Vec4::distance(a, b); }
// Clamps t through the static member; the Unclamped versions below let it run past the ends.
[[nodiscard]] constexpr Vec2 lerp(const Vec2& a, const Vec2& b, float t) { return Vec2::lerp(a, b, t); }
[[nodiscard]] constexpr Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return Vec3::lerp(a, b, t); }
[[nodiscard]] constexpr Vec4 lerp(const Vec4& a, const Vec4& b, float t) { return Vec4::lerp(a, b, t); }
[[nodiscard]] constexpr Vec2 lerpUnclamped(const Vec2& a, const Vec2& b, float t) {
  return Vec2::lerpUnclamped(a, b, t);
}
[[nodiscard]] constexpr Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t) {
  return Vec3::lerpUnclamped(a, b, t);
}
[[nodiscard]] constexpr Vec4 lerpUnclamped(const Vec4& a, const Vec4& b, float t) {
  return Vec4::lerpUnclamped(a, b, t);
}
// Returns a new vector by value, unlike std::min, which returns a reference to one of its
// arguments.
[[nodiscard]] constexpr Vec2 min(const Vec2& a, const Vec2& b) { return Vec2::min(a, b); }
[[nodiscard]] constexpr Vec3 min(const Vec3& a, const Vec3& b) { return Vec3::min(a, b); }
[[nodiscard]] constexpr Vec4 min(const Vec4& a, const Vec4& b) { return Vec4::min(a, b); }
[[nodiscard]] constexpr Vec2 max(const Vec2& a, const Vec2& b) { return Vec2::max(a, b); }
[[nodiscard]] constexpr Vec3 max(const Vec3& a, const Vec3& b) { return Vec3::max(a, b); }
[[nodiscard]] constexpr Vec4 max(const Vec4& a, const Vec4& b) { return Vec4::max(a, b); }
[[nodiscard]] inline float angle(const Vec2& a, const Vec2& b) { return Vec2::angle(a, b); }
[[nodiscard]] inline float angle(const Vec3& a, const Vec3& b) { return Vec3::angle(a, b); }
// The order of from and to matters: swapping them reverses the sign.
[[nodiscard]] inline float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  return Vec3::signedAngle(from, to, axis);
}
[[nodiscard]] constexpr Vec2 perpendicular(const Vec2& v) { return Vec2::perpendicular(v); }
[[nodiscard]] inline Vec3 project(const Vec3& v, const Vec3& onNormal) { return Vec3::project(v, onNormal); }
[[nodiscard]] inline Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal) {
  return Vec3::projectOnPlane(v, planeNormal);
}
[[nodiscard]] constexpr Vec2 reflect(const Vec2& dir, const Vec2& normal) { return Vec2::reflect(dir, normal); }
[[nodiscard]] constexpr Vec3 reflect(const Vec3& dir, const Vec3& normal) { return Vec3::reflect(dir, normal); }
// Only Vec2 and Vec3 have this helper and clampMagnitude.
[[nodiscard]] inline Vec2 moveTowards(const Vec2& cur, const Vec2& target, float maxDistance) {
  return Vec2::moveTowards(cur, target, maxDistance);
}
[[nodiscard]] inline Vec3 moveTowards(const Vec3& cur, const Vec3& target, float maxDistance) {
  return Vec3::moveTowards(cur, target, maxDistance);
}
[[nodiscard]] inline Vec2 clampMagnitude(const Vec2& v, float maxLength) { return Vec2::clampMagnitude(v, maxLength); }
[[nodiscard]] inline Vec3 clampMagnitude(const Vec3& v, float maxLength) { return Vec3::clampMagnitude(v, maxLength); }

}  // namespace eng
