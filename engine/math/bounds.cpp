#include "engine/math/bounds.hpp"

#include <cmath>
#include <limits>
#include <utility>

namespace eng {

Bounds Bounds::fromPoints(std::span<const Vec3> points) {
  if (points.empty()) return {};
  Vec3 lo = points.front(), hi = points.front();
  for (const Vec3& p : points) {
    lo = Vec3::min(lo, p);
    hi = Vec3::max(hi, p);
  }
  return fromMinMax(lo, hi);
}

bool Bounds::intersectRay(const Ray& ray, float* distance) const {
  const Vec3 lo = min(), hi = max();
  float tNear = 0.0f;  // the ray starts at t = 0: entry points behind it do not count
  float tFar = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) {
    const float o = ray.origin[i];
    const float d = ray.direction[i];
    if (d == 0.0f) {
      if (o < lo[i] || o > hi[i]) return false;  // parallel to this slab and outside it
      continue;
    }
    float t0 = (lo[i] - o) / d;
    float t1 = (hi[i] - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > tNear) tNear = t0;
    if (t1 < tFar) tFar = t1;
    if (tNear > tFar) return false;
  }
  if (distance) *distance = tNear;
  return true;
}

Bounds Bounds::transformed(const Mat4& m) const {
  // New centre: the transformed centre. New extents: |M3x3| * extents (the abs-matrix method).
  Vec3 e;
  for (int row = 0; row < 3; ++row) {
    e[row] =
        std::fabs(m.at(row, 0)) * extents.x + std::fabs(m.at(row, 1)) * extents.y + std::fabs(m.at(row, 2)) * extents.z;
  }
  return {m.multiplyPoint3x4(center), e};
}

}  // namespace eng
