#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math_test_util.hpp"

namespace eng {
namespace {

using test::angleNear;
using test::sameRotation;
using test::vecNear;

// ---- the world convention ------------------------------------------------------------------

TEST(MathQuat, ConventionAxes) {
  // Positive yaw turns forward toward +x (clockwise seen from above).
  EXPECT_TRUE(vecNear(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right(), 1e-6f));
  EXPECT_TRUE(vecNear(Quat::euler(0, 90, 0) * Vec3::right(), Vec3::back(), 1e-6f));
  // Positive pitch is nose down.
  const Vec3 pitched = Quat::euler(10, 0, 0) * Vec3::forward();
  EXPECT_LT(pitched.y, 0.0f);
  EXPECT_NEAR(pitched.y, -std::sin(10.0f * kDeg2Rad), 1e-6f);
  EXPECT_TRUE(vecNear(Quat::euler(90, 0, 0) * Vec3::forward(), Vec3::down(), 1e-6f));
  // Positive roll turns the right wing up.
  EXPECT_TRUE(vecNear(Quat::euler(0, 0, 90) * Vec3::right(), Vec3::up(), 1e-6f));
  // The rotation-matrix formulas of the brief, about each axis.
  const float a = 33.0f, c = std::cos(a * kDeg2Rad), s = std::sin(a * kDeg2Rad);
  const Vec3 p{0.3f, -1.2f, 2.5f};
  EXPECT_TRUE(vecNear(Quat::angleAxis(a, Vec3::up()) * p, {p.x * c + p.z * s, p.y, -p.x * s + p.z * c}, 1e-5f));
  EXPECT_TRUE(vecNear(Quat::angleAxis(a, Vec3::right()) * p, {p.x, p.y * c - p.z * s, p.y * s + p.z * c}, 1e-5f));
  EXPECT_TRUE(vecNear(Quat::angleAxis(a, Vec3::forward()) * p, {p.x * c - p.y * s, p.x * s + p.y * c, p.z}, 1e-5f));
  // Exact at multiples of 90.
  const Quat q360 = Quat::angleAxis(360.0f, Vec3::up());
  EXPECT_EQ(q360.x, 0.0f);
  EXPECT_EQ(q360.y, 0.0f);
  EXPECT_EQ(std::fabs(q360.w), 1.0f);
}

TEST(MathQuat, CompositionOrderYawThenOwnPitchThenOwnRoll) {
  struct E {
    float x, y, z;
  };
  for (const E e : {E{10, 20, 30}, E{-45, 135, 60}, E{80, -170, -100}, E{30, 300, 10}}) {
    const Quat yaw = Quat::angleAxis(e.y, Vec3::up());
    const Quat pitch = Quat::angleAxis(e.x, Vec3::right());
    const Quat roll = Quat::angleAxis(e.z, Vec3::forward());
    const Quat q = Quat::euler(e.x, e.y, e.z);
    EXPECT_TRUE(sameRotation(q, yaw * pitch * roll));
    EXPECT_TRUE(sameRotation(Quat::euler(Vec3{e.x, e.y, e.z}), q));
    // The same built from the object's own axes: pitch about the yawed right axis, then roll
    // about the resulting forward axis (all rotations applied in world space).
    const Quat afterYaw = yaw;
    const Quat afterPitch = Quat::angleAxis(e.x, afterYaw * Vec3::right()) * afterYaw;
    const Quat afterRoll = Quat::angleAxis(e.z, afterPitch * Vec3::forward()) * afterPitch;
    EXPECT_TRUE(sameRotation(q, afterRoll));
    // Forward depends on yaw and pitch only: (sin y cos p, -sin p, cos y cos p).
    const float cy = std::cos(e.y * kDeg2Rad), sy = std::sin(e.y * kDeg2Rad);
    const float cp = std::cos(e.x * kDeg2Rad), sp = std::sin(e.x * kDeg2Rad);
    EXPECT_TRUE(vecNear(q * Vec3::forward(), {sy * cp, -sp, cy * cp}, 1e-5f));
  }
}

// ---- Euler read back -----------------------------------------------------------------------

struct EulerRow {
  Vec3 in;
  // Angles come back equal (mod 360), not just as the same rotation. Not for pitch beyond
  // +-90 (read back as another triple), at the gimbal lock with roll (folded into yaw), or
  // within ~0.1 degree of it, where yaw and roll on their own are ill-conditioned in floats
  // (errors ~1e-7 / cos(pitch) radians) even though the rotation itself is reproduced.
  bool exact;
};

const std::vector<EulerRow>& eulerTable() {
  static const std::vector<EulerRow> rows = {
      {{0, 0, 0}, true},
      {{10, 20, 30}, true},
      {{-10, -20, -30}, true},
      {{45, 0, 0}, true},
      {{0, 90, 0}, true},
      {{0, 0, 90}, true},
      {{0, 180, 0}, true},
      {{0, 270, 0}, true},
      {{30, 200, 300}, true},
      {{-60, 359, 1}, true},
      {{89, 10, 20}, true},
      {{-89, 10, 20}, true},
      {{89.9f, 45, 10}, false},
      {{-89.9f, 45, 10}, false},
      {{89.99f, 123, 45}, false},
      {{89.999f, 100, 50}, false},
      {{-89.999f, 100, 50}, false},
      {{89.9999f, 10, 170}, false},
      {{90, 30, 0}, true},
      {{90, 30, 40}, false},
      {{-90, 10, 20}, false},
      {{90, 0, 0}, true},
      {{-90, 0, 0}, true},
      {{270, 45, 0}, true},
      {{360, 0, 0}, true},
      {{0, 360, 0}, true},
      {{0, 0, 360}, true},
      {{360, 720, -360}, true},
      {{-360, -720, 1080}, true},
      {{370, -350, 725}, true},
      {{0, -0.0001f, 0}, true},
      {{-0.0001f, 0, -0.0001f}, true},
      {{120, 0, 0}, false},
      {{180, 0, 0}, false},
      {{-135, 45, 45}, false},
      {{200, 300, 100}, false},
      {{1e-6f, 1e-6f, 1e-6f}, true},
      {{5, 5000, -5000}, true},
  };
  return rows;
}

TEST(MathQuat, EulerRoundTripTable) {
  for (const EulerRow& row : eulerTable()) {
    SCOPED_TRACE(::testing::Message() << "euler(" << row.in.x << ", " << row.in.y << ", " << row.in.z << ")");
    const Quat q = Quat::euler(row.in);
    const Vec3 e = q.eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
      EXPECT_FALSE(std::signbit(e[i]));
    }
    // Pitch comes back in [-90, 90].
    EXPECT_TRUE(e.x <= 90.0f || e.x >= 270.0f) << e.x;
    EXPECT_TRUE(sameRotation(Quat::euler(e), q, 2e-5f)) << "read back (" << e.x << ", " << e.y << ", " << e.z << ")";
    if (row.exact) {
      EXPECT_TRUE(angleNear(e.x, row.in.x, 2e-3f));
      EXPECT_TRUE(angleNear(e.y, row.in.y, 2e-3f));
      EXPECT_TRUE(angleNear(e.z, row.in.z, 2e-3f));
    }
  }
}

TEST(MathQuat, EulerReadBackRandomSweep) {
  Random rng(1234);
  for (int i = 0; i < 5000; ++i) {
    const Vec3 in{rng.uniform(-400, 400), rng.uniform(-400, 400), rng.uniform(-400, 400)};
    const Quat q = Quat::euler(in);
    const Vec3 e = q.eulerAngles();
    ASSERT_TRUE(sameRotation(Quat::euler(e), q, 3e-5f))
        << "in (" << in.x << ", " << in.y << ", " << in.z << ") out (" << e.x << ", " << e.y << ", " << e.z << ")";
    // And from arbitrary rotations.
    const Quat r = rng.rotationUniform();
    ASSERT_TRUE(sameRotation(Quat::euler(r.eulerAngles()), r, 3e-5f));
  }
}

TEST(MathQuat, EulerReadBackNearGimbalLock) {
  // Within a hair of +-90 pitch the read back must still reproduce the rotation, whichever
  // side of the gimbal-lock fold it lands on.
  Random rng(99);
  for (int i = 0; i < 5000; ++i) {
    const float offset = std::pow(10.0f, rng.uniform(-7, -1)) * (rng.value() < 0.5f ? -1 : 1);
    const float pitch = (rng.value() < 0.5f ? 90.0f : -90.0f) + offset;
    const Vec3 in{pitch, rng.uniform(-360, 360), rng.uniform(-360, 360)};
    const Quat q = Quat::euler(in);
    const Vec3 e = q.eulerAngles();
    ASSERT_TRUE(sameRotation(Quat::euler(e), q, 3e-5f))
        << "in (" << in.x << ", " << in.y << ", " << in.z << ") out (" << e.x << ", " << e.y << ", " << e.z << ")";
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(e[k] >= 0.0f && e[k] < 360.0f) << e[k];
  }
}

TEST(MathQuat, EulerGimbalLockFoldsRollIntoYaw) {
  // Pitch +90: yaw and roll act about the same world axis in opposite senses.
  Vec3 e = Quat::euler(90, 30, 40).eulerAngles();
  EXPECT_NEAR(e.x, 90.0f, 1e-3f);
  EXPECT_TRUE(angleNear(e.y, -10.0f, 1e-3f));
  EXPECT_EQ(e.z, 0.0f);
  // Pitch -90: in the same sense.
  e = Quat::euler(-90, 10, 20).eulerAngles();
  EXPECT_NEAR(e.x, 270.0f, 1e-3f);
  EXPECT_TRUE(angleNear(e.y, 30.0f, 1e-3f));
  EXPECT_EQ(e.z, 0.0f);
  // Plain pitch-up stays clean.
  e = Quat::euler(90, 30, 0).eulerAngles();
  EXPECT_NEAR(e.x, 90.0f, 1e-3f);
  EXPECT_NEAR(e.y, 30.0f, 1e-3f);
  EXPECT_EQ(e.z, 0.0f);
}

TEST(MathQuat, EulerNormalisationNear360) {
  const Vec3 e = Quat::euler(0, -0.0001f, 0).eulerAngles();
  EXPECT_NEAR(e.y, 359.9999f, 1e-4f);
  EXPECT_LT(e.y, 360.0f);
  const Vec3 z = Quat::euler(360, 360, 360).eulerAngles();
  EXPECT_EQ(z, Vec3::zero());
  const Vec3 w = Quat::euler(-1e-7f, -1e-7f, -1e-7f).eulerAngles();
  for (int i = 0; i < 3; ++i) {
    EXPECT_LT(w[i], 360.0f);
    EXPECT_TRUE(angleNear(w[i], 0.0f, 1e-5f));
  }
  EXPECT_EQ(Quat::identity().eulerAngles(), Vec3::zero());
}

// ---- lookRotation / fromToRotation ---------------------------------------------------------

TEST(MathQuat, LookRotationTable) {
  const Vec3 forwards[] = {
      {0, 0, 1}, {1, 0, 0},  {-1, 0, 0}, {0, 0, -1},    {1, 1, 1},      {0.3f, -0.8f, 0.2f}, {0, 0, 5},
      {0, 1, 0}, {0, -1, 0}, {0, 3, 0},  {1e-7f, 1, 0}, {0, -1, 1e-6f}, {-2, 0.5f, -3},      {0.01f, -1, 0},
  };
  for (const Vec3& f : forwards) {
    SCOPED_TRACE(::testing::Message() << "forward (" << f.x << ", " << f.y << ", " << f.z << ")");
    const Quat q = Quat::lookRotation(f);
    ASSERT_TRUE(test::finite(q));
    EXPECT_NEAR(q.length(), 1.0f, 1e-5f);
    EXPECT_TRUE(vecNear(q * Vec3::forward(), f.normalized(), 1e-5f));
    const Vec3 r = q * Vec3::right(), u = q * Vec3::up();
    const bool vertical = std::fabs(f.normalized().y) > 0.99999f;
    if (!vertical) {
      // No roll: right stays level and up leans toward world up.
      EXPECT_NEAR(r.y, 0.0f, 1e-5f);
      EXPECT_GT(u.y, 0.0f);
    } else {
      // Straight up or down: a pure pitch, right stays +x.
      EXPECT_TRUE(vecNear(r, Vec3::right(), 1e-4f));
    }
  }
  // Straight up is pitch -90 (nose up), straight down pitch +90.
  EXPECT_TRUE(sameRotation(Quat::lookRotation(Vec3::up()), Quat::euler(-90, 0, 0)));
  EXPECT_TRUE(sameRotation(Quat::lookRotation(Vec3::down()), Quat::euler(90, 0, 0)));
  EXPECT_TRUE(vecNear(Quat::lookRotation(Vec3::up()) * Vec3::up(), Vec3::back(), 1e-6f));
  // Plain yaws.
  EXPECT_TRUE(sameRotation(Quat::lookRotation(Vec3::right()), Quat::euler(0, 90, 0)));
  EXPECT_TRUE(sameRotation(Quat::lookRotation(Vec3::back()), Quat::euler(0, 180, 0)));
  // A custom up rolls the result.
  const Quat rolled = Quat::lookRotation(Vec3::forward(), Vec3::right());
  EXPECT_TRUE(vecNear(rolled * Vec3::up(), Vec3::right(), 1e-6f));
  EXPECT_TRUE(sameRotation(rolled, Quat::euler(0, 0, -90)));
  // Degenerate inputs: zero forward gives identity; zero or parallel up falls back to world up.
  EXPECT_TRUE(sameRotation(Quat::lookRotation(Vec3::zero()), Quat::identity()));
  EXPECT_TRUE(sameRotation(Quat::lookRotation(Vec3::right(), Vec3::zero()), Quat::euler(0, 90, 0)));
  EXPECT_TRUE(sameRotation(Quat::lookRotation(Vec3::right(), Vec3::right()), Quat::euler(0, 90, 0)));
  EXPECT_TRUE(test::finite(Quat::lookRotation(Vec3::up(), Vec3::up())));
}

TEST(MathQuat, LookRotationMatchesEuler) {
  Random rng(77);
  for (int i = 0; i < 500; ++i) {
    const float pitch = rng.uniform(-89, 89), yaw = rng.uniform(0, 360);
    const Quat e = Quat::euler(pitch, yaw, 0);
    EXPECT_TRUE(sameRotation(Quat::lookRotation(e * Vec3::forward()), e, 5e-5f));
  }
}

TEST(MathQuat, LookRotationRandomInputs) {
  Random rng(5);
  for (int i = 0; i < 2000; ++i) {
    const Vec3 f = rng.insideUnitSphere() * rng.uniform(0.01f, 100);
    const Vec3 up = rng.onUnitSphere();
    const Quat q = Quat::lookRotation(f, up);
    ASSERT_TRUE(test::finite(q));
    ASSERT_NEAR(q.length(), 1.0f, 1e-5f);
    if (f.sqrLength() == 0.0f) continue;
    ASSERT_TRUE(vecNear(q * Vec3::forward(), f.normalized(), 2e-5f));
    // Up lies in the plane of forward and the requested up, on the requested side.
    const Vec3 u = q * Vec3::up();
    ASSERT_NEAR(dot(u, cross(f.normalized(), up).normalized()), 0.0f, 1e-4f);
    ASSERT_GE(dot(u, up), -1e-5f);
  }
}

TEST(MathQuat, FromToRotation) {
  const Vec3 pairs[][2] = {
      {{0, 0, 1}, {1, 0, 0}},      {{1, 2, 3}, {-3, 1, 0.5f}},
      {{0, 1, 0}, {0, 1, 0}},      {{0, 0, 1}, {0, 0, -1}},
      {{1, 0, 0}, {-1, 0, 0}},     {{0, 2, 0}, {0, -5, 0}},
      {{1, 1, 0}, {-1, -1, 0}},    {{0, 0, 1}, {0, 1e-4f, 1}},
      {{0, 0, 1}, {0, 1e-4f, -1}}, {{0, 0, 1}, {1e-7f, 0, -1}},
      {{3, 0, 0}, {3, 1e-6f, 0}},  {{1, 2, 3}, {-1, -2.0002f, -3}},
      {{1, 2, 3}, {-1, -2, -3}},   {{0.3f, -0.4f, 0.5f}, {-0.3f, 0.4f, -0.5f}},
  };
  for (const auto& p : pairs) {
    const Quat q = Quat::fromToRotation(p[0], p[1]);
    ASSERT_TRUE(test::finite(q));
    EXPECT_TRUE(vecNear(q * p[0].normalized(), p[1].normalized(), 1e-5f));
    EXPECT_NEAR(Quat::angle(Quat::identity(), q), angle(p[0], p[1]), 1e-3f);
  }
  // forward to right is a positive yaw.
  EXPECT_TRUE(sameRotation(Quat::fromToRotation(Vec3::forward(), Vec3::right()), Quat::euler(0, 90, 0)));
  EXPECT_TRUE(sameRotation(Quat::fromToRotation(Vec3::zero(), Vec3::right()), Quat::identity()));
}

// ---- algebra -------------------------------------------------------------------------------

TEST(MathQuat, ProductInverseAngle) {
  const Quat a = Quat::euler(10, 20, 30), b = Quat::euler(-40, 50, 5);
  const Vec3 v{1, 2, 3};
  // a * b applies b first.
  EXPECT_TRUE(vecNear((a * b) * v, a * (b * v), 1e-5f));
  EXPECT_TRUE(sameRotation(a * a.inverse(), Quat::identity()));
  EXPECT_TRUE(vecNear(a.inverse() * (a * v), v, 1e-5f));
  const Quat scaled{a.x * 3, a.y * 3, a.z * 3, a.w * 3};
  EXPECT_TRUE(sameRotation(scaled * scaled.inverse(), Quat::identity()));
  EXPECT_NEAR(scaled.normalized().length(), 1.0f, 1e-6f);
  EXPECT_EQ(Quat(0, 0, 0, 0).normalized(), Quat::identity());
  EXPECT_NEAR(Quat::angle(Quat::identity(), Quat::euler(0, 90, 0)), 90.0f, 1e-4f);
  EXPECT_NEAR(angle(Quat::euler(0, 10, 0), Quat::euler(0, 350, 0)), 20.0f, 1e-3f);
  EXPECT_NEAR(Quat::angle(a, a), 0.0f, 1e-3f);
  EXPECT_NEAR(Quat::angle(Quat::identity(), Quat::angleAxis(0.01f, {1, 1, 0})), 0.01f, 1e-4f);
  EXPECT_NEAR(Quat::dot(a, a), 1.0f, 1e-6f);
  EXPECT_EQ(Quat{}, Quat::identity());
  EXPECT_EQ(Quat::angleAxis(45, Vec3::zero()), Quat::identity());
}

TEST(MathQuat, ToAngleAxis) {
  float deg;
  Vec3 axis;
  Quat::angleAxis(70, {0, 2, 0}).toAngleAxis(deg, axis);
  EXPECT_NEAR(deg, 70.0f, 1e-4f);
  EXPECT_TRUE(vecNear(axis, Vec3::up(), 1e-6f));
  Quat::angleAxis(-30, Vec3::right()).toAngleAxis(deg, axis);
  EXPECT_TRUE(sameRotation(Quat::angleAxis(deg, axis), Quat::angleAxis(-30, Vec3::right())));
  Quat::identity().toAngleAxis(deg, axis);
  EXPECT_EQ(deg, 0.0f);
  EXPECT_NEAR(axis.length(), 1.0f, 1e-6f);
}

TEST(MathQuat, SlerpLerpRotateTowards) {
  const Quat a = Quat::identity(), b = Quat::euler(0, 90, 0);
  EXPECT_TRUE(sameRotation(Quat::slerp(a, b, 0.5f), Quat::euler(0, 45, 0)));
  EXPECT_TRUE(sameRotation(slerp(a, b, 0.0f), a));
  EXPECT_TRUE(sameRotation(slerp(a, b, 1.0f), b));
  EXPECT_TRUE(sameRotation(slerp(a, b, 2.0f), b));  // clamped
  EXPECT_TRUE(sameRotation(Quat::slerpUnclamped(a, b, 2.0f), Quat::euler(0, 180, 0)));
  EXPECT_TRUE(sameRotation(Quat::lerp(a, b, 0.5f), Quat::euler(0, 45, 0)));
  EXPECT_NEAR(Quat::lerp(a, b, 0.3f).length(), 1.0f, 1e-6f);
  // Shorter arc even when the inputs are in opposite hemispheres.
  const Quat negB{-b.x, -b.y, -b.z, -b.w};
  EXPECT_TRUE(sameRotation(Quat::slerp(a, negB, 0.5f), Quat::euler(0, 45, 0)));
  EXPECT_TRUE(sameRotation(Quat::lerp(a, negB, 0.5f), Quat::euler(0, 45, 0)));
  // Nearly equal inputs stay finite.
  EXPECT_TRUE(test::finite(Quat::slerp(a, Quat::euler(0, 1e-4f, 0), 0.5f)));
  EXPECT_TRUE(sameRotation(Quat::rotateTowards(a, b, 30), Quat::euler(0, 30, 0)));
  EXPECT_EQ(Quat::rotateTowards(a, b, 100), b);
  EXPECT_EQ(rotateTowards(b, b, 5), b);
}

}  // namespace
}  // namespace eng
