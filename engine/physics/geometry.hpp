// Exact shape tests the colliders are made of: a watertight ray-triangle test, rays against
// spheres and cylinders, a sphere swept against a triangle and closest points on triangles.
//
// Everything here is plain geometry in one coordinate frame; the colliders decide which frame
// (object space for mesh rays, world space for everything with a radius).
#pragma once

#include <cmath>
#include <utility>

#include "engine/math/vec.hpp"

namespace eng {

// A ray prepared once for many triangle tests. The test is watertight: a ray through an edge
// or vertex shared by two triangles hits at least one of them, never slipping between, because
// both triangles evaluate the shared edge with exactly the same arithmetic (and in double
// precision when the single-precision answer is exactly on the edge).
class WatertightRay {
 public:
  // `direction` may have any non-zero length; distances are measured in units of it.
  WatertightRay(const Vec3& origin, const Vec3& direction);

  // True when the ray meets triangle abc (either winding, edges and vertices included) at
  // t in [0, tMax]; t receives the distance.
  [[nodiscard]] bool intersect(const Vec3& a, const Vec3& b, const Vec3& c, float tMax, float& t) const;

 private:
  static float at(const Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
  Vec3 origin_;
  int kx_ = 0, ky_ = 1, kz_ = 2;
  float sx_ = 0, sy_ = 0, sz_ = 1;
};

// What a sphere sweep reports: the centre's travel, the touched point and the normal pointing
// from that point to the sphere's centre.
struct SweepContact {
  float t = 0;
  Vec3 point;
  Vec3 normal;
};

// First t in [0, tMax] at which a ray o + t d (d of unit length) enters the sphere (c, r).
// A ray starting strictly inside gives no hit; one starting on the surface and heading inward
// hits at 0.
[[nodiscard]] bool raySphere(const Vec3& o, const Vec3& d, const Vec3& c, float r, float tMax, float& t);

// The point of triangle abc nearest to p (degenerate triangles included).
[[nodiscard]] Vec3 closestPointOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c);

// First contact of a sphere of radius r whose centre moves along o + t d (d of unit length)
// with triangle abc (both sides), for t in [0, tMax]. A sphere already touching the triangle
// at t = 0 gives no contact: casts report what they run into, not what they start in.
[[nodiscard]] bool sweepSphereTriangle(const Vec3& o, const Vec3& d, float r, const Vec3& a, const Vec3& b,
                                       const Vec3& c, float tMax, SweepContact& hit);

// ---- inline ------------------------------------------------------------------------------

inline WatertightRay::WatertightRay(const Vec3& origin, const Vec3& d) : origin_(origin) {
  // Work in a frame whose z is the ray's dominant axis, sheared so the ray becomes +z.
  const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
  kz_ = ax > ay ? (ax > az ? 0 : 2) : (ay > az ? 1 : 2);
  kx_ = (kz_ + 1) % 3;
  ky_ = (kx_ + 1) % 3;
  const float dz = at(d, kz_);
  if (dz < 0.0f) std::swap(kx_, ky_);  // keeps the winding of the projected triangle
  sx_ = at(d, kx_) / dz;
  sy_ = at(d, ky_) / dz;
  sz_ = 1.0f / dz;
}

inline bool WatertightRay::intersect(const Vec3& a, const Vec3& b, const Vec3& c, float tMax, float& t) const {
  const Vec3 A = a - origin_, B = b - origin_, C = c - origin_;
  const float az = at(A, kz_), bz = at(B, kz_), cz = at(C, kz_);
  const float ax = at(A, kx_) - sx_ * az, ay = at(A, ky_) - sy_ * az;
  const float bx = at(B, kx_) - sx_ * bz, by = at(B, ky_) - sy_ * bz;
  const float cx = at(C, kx_) - sx_ * cz, cy = at(C, ky_) - sy_ * cz;
  float u = cx * by - cy * bx;
  float v = ax * cy - ay * cx;
  float w = bx * ay - by * ax;
  if (u == 0.0f || v == 0.0f || w == 0.0f) {
    // Exactly on an edge in single precision: decide it exactly enough that the neighbour
    // sharing the edge gets the mirrored answer.
    u = static_cast<float>(static_cast<double>(cx) * by - static_cast<double>(cy) * bx);
    v = static_cast<float>(static_cast<double>(ax) * cy - static_cast<double>(ay) * cx);
    w = static_cast<float>(static_cast<double>(bx) * ay - static_cast<double>(by) * ax);
  }
  if ((u < 0.0f || v < 0.0f || w < 0.0f) && (u > 0.0f || v > 0.0f || w > 0.0f)) return false;
  const float det = u + v + w;
  if (det == 0.0f) return false;  // the ray lies in the triangle's plane
  const float tScaled = u * (sz_ * az) + v * (sz_ * bz) + w * (sz_ * cz);
  if (det > 0.0f ? (tScaled < 0.0f || tScaled > tMax * det) : (tScaled > 0.0f || tScaled < tMax * det)) return false;
  t = tScaled / det;
  return t <= tMax;
}

}  // namespace eng
