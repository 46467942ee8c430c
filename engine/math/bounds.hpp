// Axis-aligned bounding box stored as centre and half-size (extents); size = 2 * extents.
// Bounds{center, extents} is plain aggregate initialisation; use fromMinMax / fromCenterSize
// for the other forms. There is no "empty" flag: build boxes from points with fromPoints() or
// by encapsulating into a box that starts at the first point.
#pragma once

#include <span>

#include "engine/math/mat4.hpp"
#include "engine/math/ray.hpp"
#include "engine/math/vec.hpp"

namespace eng {

struct Bounds {
  Vec3 center{};
  Vec3 extents{};

  [[nodiscard]] static constexpr Bounds fromMinMax(const Vec3& min, const Vec3& max) {
    const Vec3 e = (max - min) * 0.5f;
    return {min + e, e};
  }
  [[nodiscard]] static constexpr Bounds fromCenterSize(const Vec3& center, const Vec3& size) {
    return {center, size * 0.5f};
  }
  // The smallest box holding every point; a zero box at the origin for no points.
  [[nodiscard]] static Bounds fromPoints(std::span<const Vec3> points);

  [[nodiscard]] constexpr Vec3 min() const { return center - extents; }
  [[nodiscard]] constexpr Vec3 max() const { return center + extents; }
  [[nodiscard]] constexpr Vec3 size() const { return extents * 2.0f; }

  constexpr void setMinMax(const Vec3& min, const Vec3& max) { *this = fromMinMax(min, max); }
  // Grows the box to include p / the other box.
  constexpr void encapsulate(const Vec3& p) { setMinMax(Vec3::min(min(), p), Vec3::max(max(), p)); }
  constexpr void encapsulate(const Bounds& b) { setMinMax(Vec3::min(min(), b.min()), Vec3::max(max(), b.max())); }
  // Grows the size by `amount` on every axis (each face moves out by amount / 2).
  constexpr void expand(float amount) { extents += Vec3{amount, amount, amount} * 0.5f; }
  constexpr void expand(const Vec3& amount) { extents += amount * 0.5f; }

  // Faces inclusive.
  [[nodiscard]] constexpr bool contains(const Vec3& p) const {
    const Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  // True when the boxes overlap or touch.
  [[nodiscard]] constexpr bool intersects(const Bounds& b) const {
    const Vec3 lo = min(), hi = max(), blo = b.min(), bhi = b.max();
    return lo.x <= bhi.x && hi.x >= blo.x && lo.y <= bhi.y && hi.y >= blo.y && lo.z <= bhi.z && hi.z >= blo.z;
  }
  // Slab test. On a hit, *distance (if given) is the distance along the ray to the entry point,
  // 0 when the ray starts inside (or on) the box. A ray parallel to a pair of faces misses
  // unless its origin lies between them. Boxes behind the ray are missed.
  [[nodiscard]] bool intersectRay(const Ray& ray, float* distance = nullptr) const;
  // The point of the box nearest to p (p itself when inside).
  [[nodiscard]] constexpr Vec3 closestPoint(const Vec3& p) const {
    const Vec3 lo = min(), hi = max();
    return {clamp(p.x, lo.x, hi.x), clamp(p.y, lo.y, hi.y), clamp(p.z, lo.z, hi.z)};
  }
  // Squared distance from p to the box (0 inside).
  [[nodiscard]] constexpr float sqrDistance(const Vec3& p) const { return (p - closestPoint(p)).sqrLength(); }
  // The axis-aligned box around this box transformed by the affine part of m (exact for
  // affine m: the box of the eight transformed corners).
  [[nodiscard]] Bounds transformed(const Mat4& m) const;

  friend constexpr bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace eng
