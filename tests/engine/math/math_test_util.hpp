// Shared checks for the math tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math.hpp"

namespace eng::test {

// The tolerance bounds each component, not the distance: with tol 1, a gap of 1 on all three axes
// passes although the points are about 1.73 apart. A NaN component makes its comparison false and
// so fails.
inline ::testing::AssertionResult vecNear(const Vec3& a, const Vec3& b, float tol) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << "), tol " << tol;
}

inline ::testing::AssertionResult vecNear(const Vec2& a, const Vec2& b, float tol) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << "), tol "
                                       << tol;
}

// Same rotation: q and -q are equal rotations. Compares the rotated basis vectors.
inline ::testing::AssertionResult sameRotation(const Quat& a, const Quat& b, float tol = 2e-5f) {
  // Agreement on all three axes fixes the whole rotation; a single axis would miss any extra turn
  // about itself. The tolerance applies to the rotated components, so 2e-5 is roughly 0.001
  // degrees.
  for (const Vec3& v : {Vec3::right(), Vec3::up(), Vec3::forward()}) {
    const Vec3 ra = a * v, rb = b * v;
    // The negated test makes a NaN component count as a difference.
    if (!(std::fabs(ra.x - rb.x) <= tol && std::fabs(ra.y - rb.y) <= tol && std::fabs(ra.z - rb.z) <= tol)) {
      return ::testing::AssertionFailure()
             << "quats (" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") and (" << b.x << ", " << b.y << ", "
             << b.z << ", " << b.w << ") differ on axis (" << v.x << ", " << v.y << ", " << v.z << "): (" << ra.x
             << ", " << ra.y << ", " << ra.z << ") vs (" << rb.x << ", " << rb.y << ", " << rb.z << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

inline bool finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Angles equal on the circle (359.9999 ~ 0).
inline ::testing::AssertionResult angleNear(float a, float b, float tol) {
  // deltaAngle wraps the difference into (-180, 180], so 359.9999 against 0 compares as about
  // 0.0001 rather than almost 360.
  if (std::fabs(deltaAngle(a, b)) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " vs " << b << " (mod 360), tol " << tol;
}

}  // namespace eng::test
