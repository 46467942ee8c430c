/*
 * Pins down the vector types' arithmetic, handedness, normalisation, angles and movement helpers
 * with small inputs whose results can be worked out by hand. Many operators are checked with
 * static_assert, so a wrong result stops the build before a test runs. Exact comparison is used
 * where the result should carry no rounding, and a tolerance where roots or trigonometry come in.
 * Several operations exist both as static members and as free functions, and the tests mix the two
 * forms.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math_test_util.hpp"

namespace eng {
namespace {

using test::vecNear;

TEST(MathVec, BasicsAndOperators) {
  constexpr Vec3 a{1, 2, 3};
  constexpr Vec3 b{4, 5, 6};
  static_assert(a + b == Vec3{5, 7, 9});
  static_assert(b - a == Vec3{3, 3, 3});
  static_assert(-a == Vec3{-1, -2, -3});
  static_assert(a * 2.0f == Vec3{2, 4, 6});
  static_assert(2.0f * a == Vec3{2, 4, 6});
  static_assert(Vec3{2, 4, 6} / 2.0f == a);
  static_assert(Vec3::scale(a, b) == Vec3{4, 10, 18});
  static_assert(dot(a, b) == 32.0f);
  static_assert(a != b);
  EXPECT_EQ(a[0], 1.0f);
  EXPECT_EQ(a[1], 2.0f);
  EXPECT_EQ(a[2], 3.0f);
  Vec3 c = a;
  c[1] = 7.0f;
  // The parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(c, (Vec3{1, 7, 3}));
  EXPECT_EQ(Vec3{}, Vec3::zero());
  EXPECT_EQ(Vec3::one(), (Vec3{1, 1, 1}));
  EXPECT_EQ(Vec3(Vec2{1, 2}), (Vec3{1, 2, 0}));
  EXPECT_EQ(a.xy(), (Vec2{1, 2}));
  EXPECT_EQ(Vec4(a, 5.0f), (Vec4{1, 2, 3, 5}));
  EXPECT_EQ(Vec4(a, 5.0f).xyz(), a);
  EXPECT_FLOAT_EQ(a.sqrLength(), 14.0f);
  EXPECT_FLOAT_EQ(a.length(), std::sqrt(14.0f));
  EXPECT_FLOAT_EQ(distance(a, b), std::sqrt(27.0f));
  EXPECT_EQ(Vec3::min(a, Vec3{0, 5, 2}), (Vec3{0, 2, 2}));
  EXPECT_EQ(max(a, Vec3{0, 5, 2}), (Vec3{1, 5, 3}));
}

TEST(MathVec, CrossInTheLeftHandedFrame) {
  // The plain formula; in our frame it gives up x forward = right, forward x right = up.
  EXPECT_EQ(cross(Vec3::up(), Vec3::forward()), Vec3::right());
  EXPECT_EQ(cross(Vec3::forward(), Vec3::right()), Vec3::up());
  EXPECT_EQ(cross(Vec3::right(), Vec3::up()), Vec3::forward());
  // Works out to (-3, 6, -3).
  EXPECT_EQ(Vec3::cross({1, 2, 3}, {4, 5, 6}), (Vec3{2 * 6 - 3 * 5, 3 * 4 - 1 * 6, 1 * 5 - 2 * 4}));
}

TEST(MathVec, Normalize) {
  EXPECT_EQ(Vec3::zero().normalized(), Vec3::zero());
  EXPECT_EQ(Vec2::zero().normalized(), Vec2::zero());
  EXPECT_TRUE(vecNear(Vec3{3, 0, 4}.normalized(), {0.6f, 0, 0.8f}, 1e-7f));
  // Tiny and huge vectors still normalise.
  EXPECT_NEAR(Vec3(1e-30f, 1e-30f, 0).normalized().length(), 1.0f, 1e-6f);
  // Squaring 1e30 overflows a float and squaring 1e-30 underflows to zero, so a plain sqrt of the
  // squared length would fail for both.
  EXPECT_NEAR(Vec3(1e30f, -1e30f, 1e30f).normalized().length(), 1.0f, 1e-6f);
  // A subnormal length: its reciprocal, about 1e44, is beyond the float range, so scaling by 1 /
  // length would give infinity.
  EXPECT_NEAR(Vec3(1e-44f, 0, 0).normalized().x, 1.0f, 1e-6f);
  Vec3 v{0, 5, 0};
  v.normalize();
  EXPECT_EQ(v, Vec3::up());
  EXPECT_NEAR(Vec4(1, 2, 3, 4).normalized().length(), 1.0f, 1e-6f);
}

// Angles are in degrees. The 0.001 degree case rules out taking acos of a float dot product: that
// cosine differs from 1 by about 1.5e-10, which a float rounds away, giving 0.
TEST(MathVec, Angles) {
  EXPECT_NEAR(angle(Vec3::forward(), Vec3::right()), 90.0f, 1e-5f);
  EXPECT_NEAR(angle(Vec3::forward(), Vec3::back()), 180.0f, 1e-5f);
  EXPECT_NEAR(angle(Vec3::forward(), Vec3{0, 0, 7}), 0.0f, 1e-5f);
  EXPECT_NEAR(angle(Vec3::forward(), Vec3{1, 0, 1}), 45.0f, 1e-4f);
  EXPECT_EQ(angle(Vec3::zero(), Vec3::forward()), 0.0f);
  // Small angles stay accurate.
  EXPECT_NEAR(angle(Vec3::forward(), Vec3{0.001f * kDeg2Rad, 0, 1}), 0.001f, 1e-6f);
  // Positive like a positive yaw: forward toward right about up.
  EXPECT_NEAR(signedAngle(Vec3::forward(), Vec3::right(), Vec3::up()), 90.0f, 1e-5f);
  EXPECT_NEAR(signedAngle(Vec3::forward(), Vec3::left(), Vec3::up()), -90.0f, 1e-5f);
  EXPECT_NEAR(Vec2::angle({1, 0}, {0, 1}), 90.0f, 1e-5f);
  EXPECT_NEAR(angle(Vec2{1, 0}, Vec2{-1, -1}), 135.0f, 1e-4f);
  // A quarter turn counter-clockwise, (x, y) to (-y, x).
  EXPECT_EQ(perpendicular(Vec2{1, 0}), (Vec2{0, 1}));
  EXPECT_EQ(Vec2::perpendicular({0, 1}), (Vec2{-1, 0}));
}

TEST(MathVec, ProjectReflectMove) {
  // The target axis need not have unit length: 8 / 4 = 2 times (0, 2, 0) is (0, 4, 0).
  EXPECT_TRUE(vecNear(project({3, 4, 5}, {0, 2, 0}), {0, 4, 0}, 1e-6f));
  EXPECT_EQ(project({3, 4, 5}, Vec3::zero()), Vec3::zero());
  EXPECT_TRUE(vecNear(projectOnPlane({3, 4, 5}, Vec3::up()), {3, 0, 5}, 1e-6f));
  EXPECT_TRUE(vecNear(reflect({1, -1, 0}, Vec3::up()), {1, 1, 0}, 1e-6f));
  EXPECT_TRUE(vecNear(moveTowards(Vec3::zero(), {10, 0, 0}, 3.0f), {3, 0, 0}, 1e-6f));
  // A step longer than the remaining distance lands exactly on the target instead of overshooting.
  EXPECT_EQ(moveTowards(Vec3::zero(), {1, 0, 0}, 3.0f), (Vec3{1, 0, 0}));
  EXPECT_TRUE(vecNear(clampMagnitude({0, 10, 0}, 2.0f), {0, 2, 0}, 1e-6f));
  EXPECT_EQ(clampMagnitude({0, 1, 0}, 2.0f), (Vec3{0, 1, 0}));
  EXPECT_TRUE(vecNear(lerp(Vec3{0, 0, 0}, Vec3{2, 4, 6}, 0.5f), {1, 2, 3}, 1e-6f));
  // lerp clamps t = 2 to 1 and stops at the end point, while lerpUnclamped carries on to twice the
  // distance.
  EXPECT_EQ(Vec3::lerp({0, 0, 0}, {2, 4, 6}, 2.0f), (Vec3{2, 4, 6}));
  EXPECT_EQ(Vec3::lerpUnclamped({0, 0, 0}, {2, 4, 6}, 2.0f), (Vec3{4, 8, 12}));
  EXPECT_TRUE(vecNear(Vec2::moveTowards({0, 0}, {0, 10}, 4.0f), {0, 4}, 1e-6f));
}

}  // namespace
}  // namespace eng
