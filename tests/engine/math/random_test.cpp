/*
 * Checks the random generator by replay, by forced outputs and by sampling. Replay tests compare
 * two sequences that start from the same seed or saved state. For the extreme draws, which
 * sampling would hardly meet, stateProducing works backwards from a wanted output to a state, and
 * setState installs it just before the call under test. The sampling tests start from fixed seeds,
 * so their loose statistical limits give the same verdict on each run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "math_test_util.hpp"

namespace eng {
namespace {

// Multiplicative inverse of an odd number modulo 2^32 (Newton's iteration).
std::uint32_t inverseOdd(std::uint32_t a) {
  // An odd a is its own inverse modulo 8, so the start value has 3 correct bits. An even a has no
  // inverse, and the result would be meaningless.
  std::uint32_t x = a;
  // Each round doubles the correct bits: 3, 6, 12, 24, 48, so four rounds already cover 32 bits.
  for (int i = 0; i < 5; ++i) x *= 2u - a * x;
  return x;
}

// A state whose next nextU32() is `out`: xoshiro128**'s output depends on s[1] only,
// out = rotl(s1 * 5, 7) * 9, so s1 = rotr(out * 9^-1, 7) * 5^-1.
Random::State stateProducing(std::uint32_t out) {
  const std::uint32_t v = out * inverseOdd(9u);
  const std::uint32_t rotr = (v >> 7) | (v << 25);
  // The 1 in s[0] keeps the state from being all zero when out is 0, since s[1] is then 0 too and
  // setState would not take such a state as is.
  return Random::State{{1u, rotr * inverseOdd(5u), 0u, 0u}};
}

TEST(MathRandom, SameSeedSameSequence) {
  Random a(123), b(123), c(124);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const std::uint32_t x = a.nextU32();
    EXPECT_EQ(x, b.nextU32());
    differs |= x != c.nextU32();
  }
  EXPECT_TRUE(differs);
  Random d(5);
  const std::uint32_t first = d.nextU32();
  d.seed(5);
  EXPECT_EQ(d.nextU32(), first);
}

TEST(MathRandom, StateRestoreReproduces) {
  Random r(99);
  // Moves past the seeded start, so the saved state is one that seeding alone does not give.
  for (int i = 0; i < 17; ++i) (void)r.nextU32();
  const Random::State saved = r.state();
  std::vector<float> first;
  for (int i = 0; i < 50; ++i) first.push_back(r.value());
  // Drawn after the 50 floats, so the replay must make its calls in the same order to meet the
  // same number.
  const int n1 = r.rangeInclusive(0, 1000);
  r.setState(saved);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(r.value(), first[i]);
  EXPECT_EQ(r.rangeInclusive(0, 1000), n1);
  // Restoring into a different generator works as well.
  Random other(1);
  other.setState(saved);
  EXPECT_EQ(other.value(), first[0]);
  // An all-zero state is not accepted as is (it would only ever produce 0).
  Random z;
  z.setState(Random::State{{0, 0, 0, 0}});
  EXPECT_NE(z.nextU32() | z.nextU32() | z.nextU32(), 0u);
}

TEST(MathRandom, ValueAndUniformReachBothEnds) {
  Random r;
  r.setState(stateProducing(0u));
  EXPECT_EQ(r.value(), 0.0f);
  r.setState(stateProducing(0xFFFFFFFFu));
  EXPECT_EQ(r.value(), 1.0f);
  r.setState(stateProducing(0u));
  EXPECT_EQ(r.uniform(0.1f, 0.3f), 0.1f);
  r.setState(stateProducing(0xFFFFFFFFu));
  EXPECT_EQ(r.uniform(0.1f, 0.3f), 0.3f);
  r.setState(stateProducing(0xFFFFFFFFu));
  // The ends differ so much in size that computing a + t * (b - a) may round; the test wants the
  // exact end.
  EXPECT_EQ(r.uniform(-7.3f, 1e6f), 1e6f);
  r.setState(stateProducing(0xFFFFFFFFu));
  EXPECT_EQ(r.uniform(5.0f, -2.0f), 5.0f);  // swapped
}

TEST(MathRandom, UniformCoversTheRange) {
  Random r(2024);
  const float a = -3.0f, b = 5.0f;
  float lo = b, hi = a;
  int buckets[8] = {};
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    const float v = r.uniform(a, b);
    ASSERT_GE(v, a);
    ASSERT_LE(v, b);
    lo = std::fmin(lo, v);
    hi = std::fmax(hi, v);
    // v - a runs from 0 to 8, and v == b would give bucket 8, hence the clamp to 7.
    ++buckets[std::min(7, static_cast<int>(v - a))];
  }
  EXPECT_LT(lo, a + 0.001f);
  EXPECT_GT(hi, b - 0.001f);
  // 12500 samples are expected per bucket, give or take 1250, about twelve standard deviations.
  for (int c : buckets) EXPECT_NEAR(c, n / 8.0, n / 80.0);  // roughly flat
  EXPECT_EQ(r.uniform(2.0f, 2.0f), 2.0f);
  for (int i = 0; i < 1000; ++i) {
    const float v = r.uniform(5.0f, -1.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 5.0f);
  }
}

TEST(MathRandom, RangeInclusiveHitsBothEnds) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 10000; ++i) {
    const int v = r.rangeInclusive(-3, 3);
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_TRUE(seen.count(-3) && seen.count(3));
  // Swapped ends.
  std::set<int> swapped;
  for (int i = 0; i < 1000; ++i) {
    const int v = r.rangeInclusive(10, 8);
    ASSERT_GE(v, 8);
    ASSERT_LE(v, 10);
    swapped.insert(v);
  }
  EXPECT_EQ(swapped.size(), 3u);
  EXPECT_EQ(r.rangeInclusive(4, 4), 4);
  // The whole int range and its extremes do not overflow.
  for (int i = 0; i < 1000; ++i) (void)r.rangeInclusive(INT_MIN, INT_MAX);
  // With two equally likely values, 200 draws miss one of them with a chance of only 2^-199.
  std::set<int> extremes;
  for (int i = 0; i < 200; ++i) extremes.insert(r.rangeInclusive(INT_MAX - 1, INT_MAX));
  EXPECT_EQ(extremes.size(), 2u);
  extremes.clear();
  for (int i = 0; i < 200; ++i) extremes.insert(r.rangeInclusive(INT_MIN, INT_MIN + 1));
  EXPECT_EQ(extremes.size(), 2u);
}

TEST(MathRandom, RangeExclusive) {
  Random r(11);
  std::set<int> seen;
  for (int i = 0; i < 5000; ++i) {
    const int v = r.rangeExclusive(0, 4);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 4);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 4u);
  // An empty range returns its first argument.
  EXPECT_EQ(r.rangeExclusive(5, 5), 5);
  EXPECT_EQ(r.rangeExclusive(5, 6), 5);
  for (int i = 0; i < 1000; ++i) {
    const int v = r.rangeExclusive(4, 0);  // b is still the excluded end
    ASSERT_GT(v, 0);
    ASSERT_LE(v, 4);
  }
  for (int i = 0; i < 100; ++i) ASSERT_LT(r.rangeExclusive(INT_MIN, INT_MAX), INT_MAX);
}

TEST(MathRandom, GeometricSamples) {
  Random r(5);
  Vec3 sum;
  for (int i = 0; i < 5000; ++i) {
    const Vec3 in = r.insideUnitSphere();
    ASSERT_LE(in.sqrLength(), 1.0f);
    const Vec3 on = r.onUnitSphere();
    ASSERT_NEAR(on.length(), 1.0f, 1e-5f);
    sum += on;
    const Vec2 c = r.insideUnitCircle();
    ASSERT_LE(c.sqrLength(), 1.0f);
    const Quat q = r.rotationUniform();
    ASSERT_NEAR(q.length(), 1.0f, 1e-5f);
  }
  // The mean of 5000 independent unit vectors has a typical length of 1 / sqrt(5000), about 0.014,
  // well under the limit.
  EXPECT_LT((sum / 5000.0f).length(), 0.05f);  // no preferred direction
}

TEST(MathRandom, Global) {
  Random& g = Random::global();
  EXPECT_EQ(&g, &Random::global());
  const float v = g.value();
  EXPECT_GE(v, 0.0f);
  EXPECT_LE(v, 1.0f);
}

}  // namespace
}  // namespace eng
