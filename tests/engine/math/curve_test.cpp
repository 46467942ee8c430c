#include <gtest/gtest.h>

#include <limits>

#include "engine/math/curve.hpp"

namespace eng {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(MathCurve, EmptyAndSingleKey) {
  EXPECT_EQ(Curve{}.evaluate(3.0f), 0.0f);
  const Curve one{{2.0f, 7.0f}};
  EXPECT_EQ(one.evaluate(-10.0f), 7.0f);
  EXPECT_EQ(one.evaluate(2.0f), 7.0f);
  EXPECT_EQ(one.evaluate(10.0f), 7.0f);
  const Curve c = Curve::constant(4.5f);
  EXPECT_EQ(c.evaluate(-1.0f), 4.5f);
  EXPECT_EQ(c.evaluate(100.0f), 4.5f);
}

TEST(MathCurve, EndpointsAndClamping) {
  const Curve c{{1.0f, 10.0f, 0.0f, 3.0f}, {2.0f, 20.0f, -1.0f, 0.0f}, {4.0f, 5.0f}};
  EXPECT_EQ(c.evaluate(1.0f), 10.0f);
  EXPECT_EQ(c.evaluate(2.0f), 20.0f);
  EXPECT_EQ(c.evaluate(4.0f), 5.0f);
  EXPECT_EQ(c.evaluate(0.0f), 10.0f);  // before the first key
  EXPECT_EQ(c.evaluate(-1e9f), 10.0f);
  EXPECT_EQ(c.evaluate(4.5f), 5.0f);  // after the last key
  EXPECT_EQ(c.evaluate(1e9f), 5.0f);
  EXPECT_EQ(c.evaluate(std::numeric_limits<float>::quiet_NaN()), 10.0f);
}

TEST(MathCurve, LinearCurveHermiteEqualsLine) {
  const Curve c = Curve::linear(2.0f, 10.0f, 6.0f, 30.0f);
  for (int step = 0; step <= 32; ++step) {
    const float t = 2.0f + 0.125f * static_cast<float>(step);
    EXPECT_NEAR(c.evaluate(t), 10.0f + (t - 2.0f) * 5.0f, 1e-4f) << t;
  }
  EXPECT_NEAR(c.evaluate(4.0f), 20.0f, 1e-5f);  // midpoint
  EXPECT_EQ(c.keys[0].outTangent, 5.0f);
  EXPECT_EQ(c.keys[1].inTangent, 5.0f);
  // Degenerate span: no NaN, holds the values.
  const Curve d = Curve::linear(1.0f, 3.0f, 1.0f, 8.0f);
  EXPECT_EQ(d.evaluate(0.0f), 3.0f);
  EXPECT_EQ(d.evaluate(2.0f), 8.0f);
}

TEST(MathCurve, HermiteUsesTangentsScaledByTheInterval) {
  // Flat tangents: the smoothstep shape.
  const Curve flat{{0.0f, 0.0f}, {1.0f, 1.0f}};
  EXPECT_NEAR(flat.evaluate(0.5f), 0.5f, 1e-6f);
  EXPECT_NEAR(flat.evaluate(0.25f), 0.15625f, 1e-6f);
  // Over an interval of 2 with slope-1 tangents the curve is the straight line value = t.
  const Curve line{{0.0f, 0.0f, 1.0f, 1.0f}, {2.0f, 2.0f, 1.0f, 1.0f}};
  EXPECT_NEAR(line.evaluate(0.5f), 0.5f, 1e-6f);
  EXPECT_NEAR(line.evaluate(1.5f), 1.5f, 1e-6f);
  // out of the left key and in of the right key: h10 * dt * out + h11 * dt * in.
  const Curve bump{{0.0f, 0.0f, 99.0f, 2.0f}, {2.0f, 0.0f, -2.0f, 99.0f}};
  // s = 0.5: h10 = 0.125, h11 = -0.125, dt = 2 -> 0.125*2*2 + (-0.125)*2*(-2) = 1.
  EXPECT_NEAR(bump.evaluate(1.0f), 1.0f, 1e-6f);
}

TEST(MathCurve, InfiniteTangentIsAStep) {
  const Curve out{{0.0f, 1.0f, 0.0f, kInf}, {1.0f, 5.0f}, {2.0f, 9.0f}};
  EXPECT_EQ(out.evaluate(0.0f), 1.0f);
  EXPECT_EQ(out.evaluate(0.5f), 1.0f);
  EXPECT_EQ(out.evaluate(0.999f), 1.0f);
  EXPECT_EQ(out.evaluate(1.0f), 5.0f);
  EXPECT_GT(out.evaluate(1.5f), 5.0f);  // the next segment is smooth again
  const Curve in{{0.0f, 1.0f}, {1.0f, 5.0f, -kInf, 0.0f}};
  EXPECT_EQ(in.evaluate(0.7f), 1.0f);
  EXPECT_EQ(in.evaluate(1.0f), 5.0f);
}

TEST(MathCurve, KeysAreSorted) {
  Curve c{{2.0f, 20.0f}, {0.0f, 0.0f}, {1.0f, 10.0f}};
  ASSERT_EQ(c.size(), 3);
  EXPECT_EQ(c.keys[0].time, 0.0f);
  EXPECT_EQ(c.keys[2].time, 2.0f);
  EXPECT_EQ(c.addKey({1.5f, 15.0f}), 2);
  EXPECT_EQ(c.addKey({-1.0f, -10.0f}), 0);
  EXPECT_EQ(c.size(), 5);
  EXPECT_EQ(c.evaluate(1.5f), 15.0f);
  EXPECT_EQ(c.evaluate(-5.0f), -10.0f);
  // Equal times: a jump.
  const Curve jump{{0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 3.0f}, {2.0f, 3.0f}};
  EXPECT_EQ(jump.evaluate(1.0f), 3.0f);
  EXPECT_LT(jump.evaluate(0.99f), 1.01f);
}

}  // namespace
}  // namespace eng
