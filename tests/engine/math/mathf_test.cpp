/*
 * Pins down the scalar math helpers with tables and single cases, concentrating on boundaries:
 * range ends, ties, signed zero, NaN, integer limits and degenerate arguments. EXPECT_FLOAT_EQ
 * allows a few units of rounding error, whereas EXPECT_EQ is used where the result must be exact.
 * Since -0 equals 0 in both, the sign of zero is checked separately with std::signbit. The angle
 * helpers work in degrees and build on the same wrap-around rules that the repeat and deltaAngle
 * tables fix.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/math/mathf.hpp"

namespace eng {
namespace {

TEST(MathMathf, Constants) {
  EXPECT_FLOAT_EQ(kPi, 3.14159265f);
  EXPECT_FLOAT_EQ(90.0f * kDeg2Rad, kPi / 2.0f);
  EXPECT_FLOAT_EQ(kPi * kRad2Deg, 180.0f);
  EXPECT_GT(kEpsilon, 0.0f);
}

TEST(MathMathf, RepeatTable) {
  struct Row {
    float t, len, expected;
  };
  // Negative input wraps upward, so -1 with length 3 gives 2. The value 1e6 + 0.5 is exactly
  // representable as a float, so its fraction must survive.
  const Row rows[] = {
      {5.0f, 3.0f, 2.0f},      {-1.0f, 3.0f, 2.0f},  {3.0f, 3.0f, 0.0f},     {-3.0f, 3.0f, 0.0f},
      {0.0f, 3.0f, 0.0f},      {7.5f, 2.5f, 0.0f},   {720.0f, 360.0f, 0.0f}, {-90.0f, 360.0f, 270.0f},
      {370.0f, 360.0f, 10.0f}, {0.25f, 1.0f, 0.25f}, {-0.25f, 1.0f, 0.75f},  {1e6f + 0.5f, 1.0f, 0.5f},
  };
  for (const Row& r : rows) {
    EXPECT_FLOAT_EQ(repeat(r.t, r.len), r.expected) << "repeat(" << r.t << ", " << r.len << ")";
  }
  // Never the length itself, never -0, always in [0, len).
  for (float t : {-1e-7f, -1e-6f, -1e-5f, -0.0001f, -0.0f, 360.0f, -360.0f, 1e-30f, -1e-30f}) {
    // Tiny negative inputs are the hard case: floats near 360 are about 3e-5 apart, so -1e-7 + 360
    // rounds to 360 itself, which lies outside the range.
    const float r = repeat(t, 360.0f);
    EXPECT_GE(r, 0.0f) << t;
    EXPECT_LT(r, 360.0f) << t;
    EXPECT_FALSE(std::signbit(r)) << t;
  }
  EXPECT_NEAR(repeat(-0.0001f, 360.0f), 359.9999f, 1e-4f);
  // Degenerate lengths.
  EXPECT_EQ(repeat(5.0f, 0.0f), 0.0f);
  // A zero or negative length yields 0 instead of NaN or a negative result.
  EXPECT_EQ(repeat(5.0f, -2.0f), 0.0f);
}

TEST(MathMathf, PingPong) {
  EXPECT_FLOAT_EQ(pingPong(0.0f, 2.0f), 0.0f);
  EXPECT_FLOAT_EQ(pingPong(1.0f, 2.0f), 1.0f);
  EXPECT_FLOAT_EQ(pingPong(2.0f, 2.0f), 2.0f);
  // The wave has period 2 * length: 3 is past the peak at 2 and comes back to 4 - 3 = 1.
  EXPECT_FLOAT_EQ(pingPong(3.0f, 2.0f), 1.0f);
  EXPECT_FLOAT_EQ(pingPong(4.0f, 2.0f), 0.0f);
  EXPECT_FLOAT_EQ(pingPong(5.0f, 2.0f), 1.0f);
  // -1 wraps to 3 within the period of 4, which again folds to 1.
  EXPECT_FLOAT_EQ(pingPong(-1.0f, 2.0f), 1.0f);
}

TEST(MathMathf, DeltaAngleTable) {
  struct Row {
    float a, b, expected;
  };
  // The result is the signed shortest turn from a to b. A half turn is reported as +180 in either
  // direction, and 0 to 181 becomes 181 - 360 = -179.
  const Row rows[] = {
      {0, 90, 90},   {90, 0, -90},   {0, 180, 180}, {180, 0, 180}, {0, -180, 180},
      {350, 10, 20}, {10, 350, -20}, {0, 540, 180}, {1080, 0, 0},  {0, 181, -179},
      {0, 179, 179}, {-720, 45, 45}, {45, 45, 0},   {0, -90, -90}, {359, 1, 2},
  };
  for (const Row& r : rows) {
    const float d = deltaAngle(r.a, r.b);
    EXPECT_FLOAT_EQ(d, r.expected) << "deltaAngle(" << r.a << ", " << r.b << ")";
    EXPECT_GT(d, -180.0f);
    EXPECT_LE(d, 180.0f);
  }
}

TEST(MathMathf, RoundHalfEvenTable) {
  struct Row {
    float v, expected;
  };
  // Ties go to the even neighbour. 0.49999997 is the float just below 0.5, where adding 0.5 and
  // flooring would wrongly give 1. From 8388608 (2^23) upward floats have no fraction, so
  // 8388607.5 is the last positive tie.
  const Row rows[] = {
      {0.5f, 0.0f},
      {1.5f, 2.0f},
      {2.5f, 2.0f},
      {3.5f, 4.0f},
      {-1.5f, -2.0f},
      {-2.5f, -2.0f},
      {0.49999997f, 0.0f},
      {0.50000006f, 1.0f},
      {3.7f, 4.0f},
      {-3.7f, -4.0f},
      {1.2f, 1.0f},
      {-1.2f, -1.0f},
      {0.0f, 0.0f},
      {1e9f, 1e9f},
      {8388607.5f, 8388608.0f},
      {8388606.5f, 8388606.0f},
      {-8388607.5f, -8388608.0f},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(roundHalfEven(r.v), r.expected) << "roundHalfEven(" << r.v << ")";
  }
  // -0.5 rounds to -0 (sign kept), like rint.
  EXPECT_EQ(roundHalfEven(-0.5f), 0.0f);
  EXPECT_TRUE(std::signbit(roundHalfEven(-0.5f)));
  EXPECT_TRUE(std::signbit(roundHalfEven(-0.3f)));
  EXPECT_FALSE(std::signbit(roundHalfEven(0.5f)));
  // NaN never equals itself, so it needs isnan rather than EXPECT_EQ.
  EXPECT_TRUE(std::isnan(roundHalfEven(std::numeric_limits<float>::quiet_NaN())));
  EXPECT_EQ(roundHalfEven(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
  // Agrees with rint (default rounding mode) over a sweep.
  for (int i = -4000; i <= 4000; ++i) {
    // Quarters are exact in float, so the sweep from -1000 to 1000 hits true ties at every .5.
    const float v = static_cast<float>(i) * 0.25f;
    EXPECT_EQ(roundHalfEven(v), std::rint(v)) << v;
  }
}

TEST(MathMathf, ToInt) {
  EXPECT_EQ(truncToInt(2.7f), 2);
  EXPECT_EQ(truncToInt(-2.7f), -2);
  // Negative inputs tell the conversions apart: floor goes down to -3, while truncation would stop
  // at -2.
  EXPECT_EQ(floorToInt(-2.1f), -3);
  EXPECT_EQ(floorToInt(2.9f), 2);
  EXPECT_EQ(ceilToInt(-2.9f), -2);
  EXPECT_EQ(ceilToInt(2.1f), 3);
  EXPECT_EQ(roundToInt(0.5f), 0);
  EXPECT_EQ(roundToInt(1.5f), 2);
  EXPECT_EQ(roundToInt(2.5f), 2);
  EXPECT_EQ(roundToInt(-2.5f), -2);
  EXPECT_EQ(roundToInt(-2.6f), -3);
  // Saturating instead of undefined behaviour.
  EXPECT_EQ(truncToInt(1e10f), INT_MAX);
  EXPECT_EQ(truncToInt(-1e10f), INT_MIN);
  EXPECT_EQ(floorToInt(std::numeric_limits<float>::quiet_NaN()), 0);
  // -2^31 is exactly INT_MIN, so this is an in-range value at the very edge, not a saturated one.
  EXPECT_EQ(roundToInt(-2147483648.0f), INT_MIN);
}

TEST(MathMathf, PositiveModulo) {
  EXPECT_EQ(positiveModulo(7, 5), 2);
  EXPECT_EQ(positiveModulo(-1, 5), 4);
  EXPECT_EQ(positiveModulo(-5, 5), 0);
  EXPECT_EQ(positiveModulo(5, 5), 0);
  // The sign of the divisor is ignored, so results lie in [0, |divisor|): -7 with -3 leaves -1,
  // and adding 3 gives 2.
  EXPECT_EQ(positiveModulo(7, -3), 1);
  EXPECT_EQ(positiveModulo(-7, -3), 2);
  EXPECT_EQ(positiveModulo(3, 0), 0);
  // INT_MIN % -1 overflows in plain C++, so this case must not reach the built-in operator.
  EXPECT_EQ(positiveModulo(INT_MIN, -1), 0);
  EXPECT_EQ(positiveModulo(INT_MIN, INT_MIN), 0);
  EXPECT_EQ(positiveModulo(INT_MIN, INT_MAX), INT_MAX - 1);
  // |INT_MIN| is 2^31, which does not fit in an int, yet the result 2^31 - 1 does.
  EXPECT_EQ(positiveModulo(-1, INT_MIN), INT_MAX);
}

TEST(MathMathf, ClampLerp) {
  EXPECT_EQ(clamp(5.0f, 0, 1), 1.0f);
  EXPECT_EQ(clamp(-5.0f, 0.0f, 1.0f), 0.0f);
  EXPECT_EQ(clamp(0.3f, 0.0f, 1.0f), 0.3f);
  EXPECT_EQ(clamp(7, 0, 5), 5);
  EXPECT_EQ(clamp01(1.5f), 1.0f);
  EXPECT_EQ(clamp01(-0.5f), 0.0f);
  EXPECT_FLOAT_EQ(lerp(2.0f, 4.0f, 0.5f), 3.0f);
  EXPECT_FLOAT_EQ(lerp(2.0f, 4.0f, 2.0f), 4.0f);
  EXPECT_FLOAT_EQ(lerp(2.0f, 4.0f, -1.0f), 2.0f);
  // Without clamping, t = 2 extrapolates to 2 + 2 * 2 = 6, where lerp stops at 4.
  EXPECT_FLOAT_EQ(lerpUnclamped(2.0f, 4.0f, 2.0f), 6.0f);
  EXPECT_FLOAT_EQ(inverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
  EXPECT_FLOAT_EQ(inverseLerp(2.0f, 4.0f, 5.0f), 1.0f);
  // A descending range works too: (3.5 - 4) / (2 - 4) = 0.25.
  EXPECT_FLOAT_EQ(inverseLerp(4.0f, 2.0f, 3.5f), 0.25f);
  // Equal ends would divide by zero; the result is defined as 0.
  EXPECT_EQ(inverseLerp(2.0f, 2.0f, 3.0f), 0.0f);
  EXPECT_FLOAT_EQ(smoothStep(0.0f, 10.0f, 0.5f), 5.0f);
  // The curve is t * t * (3 - 2t): 0.0625 * 2.5 = 0.15625, times 10.
  EXPECT_FLOAT_EQ(smoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
  EXPECT_FLOAT_EQ(smoothStep(0.0f, 10.0f, 2.0f), 10.0f);
  EXPECT_FLOAT_EQ(smoothStep(0.0f, 10.0f, -1.0f), 0.0f);
}

TEST(MathMathf, MoveTowardsAndAngles) {
  EXPECT_FLOAT_EQ(moveTowards(0.0f, 10.0f, 3.0f), 3.0f);
  EXPECT_FLOAT_EQ(moveTowards(0.0f, -10.0f, 3.0f), -3.0f);
  EXPECT_FLOAT_EQ(moveTowards(9.0f, 10.0f, 3.0f), 10.0f);
  EXPECT_FLOAT_EQ(moveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
  // Only 20 degrees remain, so a step of 30 lands on the target as given, 10 and not 370.
  EXPECT_FLOAT_EQ(moveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f);
  EXPECT_FLOAT_EQ(moveTowardsAngle(10.0f, 350.0f, 5.0f), 5.0f);
  // The result is not wrapped: 350 + 20 * 0.5 stays 360 rather than becoming 0.
  EXPECT_FLOAT_EQ(lerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
  EXPECT_FLOAT_EQ(lerpAngle(10.0f, 350.0f, 0.25f), 5.0f);
  EXPECT_FLOAT_EQ(lerpAngle(0.0f, 90.0f, 2.0f), 90.0f);
}

TEST(MathMathf, SignAndApproximately) {
  EXPECT_EQ(sign(3.0f), 1.0f);
  // Zero counts as positive, whichever sign bit it carries.
  EXPECT_EQ(sign(0.0f), 1.0f);
  EXPECT_EQ(sign(-0.0f), 1.0f);
  EXPECT_EQ(sign(-2.0f), -1.0f);
  EXPECT_TRUE(approximately(1.0f, 1.0f + 1e-6f));
  EXPECT_TRUE(approximately(0.0f, 1e-6f));
  EXPECT_FALSE(approximately(0.0f, 1e-3f));
  // The tolerance grows with magnitude: a gap of about 0.05 passes at 10000, while 0.001 fails
  // next to zero.
  EXPECT_TRUE(approximately(10000.0f, 10000.05f));
  EXPECT_FALSE(approximately(10000.0f, 10001.0f));
}

}  // namespace
}  // namespace eng
