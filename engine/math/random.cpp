/*
 * Expands a 32-bit seed into four 32-bit words of state and derives integers, floats, points and
 * rotations from that state. Outside seeding and restoring, nextU32() is the one place where the
 * state moves on. Floats use the top 24 bits of a draw, bounded integers go through below(), and
 * the geometric samplers are built on the float functions. Some functions reject and redraw, so
 * the number of draws per call varies, and adding, removing or reordering a call shifts everything
 * drawn later from the same instance.
 */
#include "engine/math/random.hpp"

#include <cmath>
#include <utility>

namespace eng {
namespace {

constexpr std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// Advances x itself by a fixed odd step and returns a scrambled copy, so repeated calls on the
// same x give different words.
std::uint64_t splitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void Random::seed(std::uint32_t seed) {
  std::uint64_t x = seed;
  const std::uint64_t a = splitMix64(x);
  const std::uint64_t b = splitMix64(x);
  state_.s[0] = static_cast<std::uint32_t>(a);
  state_.s[1] = static_cast<std::uint32_t>(a >> 32);
  state_.s[2] = static_cast<std::uint32_t>(b);
  state_.s[3] = static_cast<std::uint32_t>(b >> 32);
  // The generator's step maps an all-zero state to itself, so at least one bit must be set.
  if ((state_.s[0] | state_.s[1] | state_.s[2] | state_.s[3]) == 0) state_.s[0] = 1;
}

void Random::setState(const State& s) {
  if ((s.s[0] | s.s[1] | s.s[2] | s.s[3]) == 0) {
    seed(0x9E3779B9u);
    return;
  }
  state_ = s;
}

std::uint32_t Random::nextU32() {
  std::uint32_t* s = state_.s;
  // The output is taken from s[1] before the update below changes it.
  const std::uint32_t result = rotl(s[1] * 5u, 7) * 9u;
  const std::uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 11);
  return result;
}

float Random::value() {
  // 24 random bits over 2^24 - 1: exact floats k / 16777215, so 0 and 1 both occur.
  return static_cast<float>(nextU32() >> 8) / 16777215.0f;
}

float Random::value01() { return static_cast<float>(nextU32() >> 8) * (1.0f / 16777216.0f); }

float Random::uniform(float a, float b) {
  if (a > b) std::swap(a, b);
  const float u = value();
  // This form returns exactly a at u = 0 and exactly b at u = 1, and cannot overflow.
  const float r = a * (1.0f - u) + b * u;
  // Rounding in the weighted sum could land just outside the interval.
  return clamp(r, a, b);
}

std::uint32_t Random::below(std::uint32_t bound) {
  // The high word of the 64-bit product is the result and the low word decides rejection. With
  // bound 6 the threshold is 2^32 mod 6 = 4, so low words 0 to 3 are redrawn. As the threshold is
  // less than bound, the outer test skips the modulo for most draws.
  std::uint64_t m = static_cast<std::uint64_t>(nextU32()) * bound;
  std::uint32_t low = static_cast<std::uint32_t>(m);
  if (low < bound) {
    const std::uint32_t threshold = (0u - bound) % bound;
    while (low < threshold) {
      m = static_cast<std::uint64_t>(nextU32()) * bound;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<std::uint32_t>(m >> 32);
}

int Random::rangeInclusive(int a, int b) {
  if (a > b) std::swap(a, b);
  // Widened to 64 bits because the full int range has 2^32 values, one more than 32 bits can hold.
  const std::uint64_t span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - static_cast<std::int64_t>(a)) + 1;
  const std::uint32_t offset = span > 0xFFFFFFFFull ? nextU32()  // the full int range
                                                    : below(static_cast<std::uint32_t>(span));
  return static_cast<int>(static_cast<std::int64_t>(a) + offset);
}

int Random::rangeExclusive(int a, int b) {
  if (a == b) return a;
  if (a < b) return rangeInclusive(a, b - 1);
  // For a = 5, b = 2 this draws from 3 to 5.
  return rangeInclusive(b + 1, a);
}

Vec3 Random::insideUnitSphere() {
  for (;;) {
    // Braced initialisers run left to right, so x, y and z take their draws in a fixed order.
    const Vec3 p{uniform(-1.0f, 1.0f), uniform(-1.0f, 1.0f), uniform(-1.0f, 1.0f)};
    if (p.sqrLength() <= 1.0f) return p;
  }
}

Vec2 Random::insideUnitCircle() {
  for (;;) {
    const Vec2 p{uniform(-1.0f, 1.0f), uniform(-1.0f, 1.0f)};
    if (p.sqrLength() <= 1.0f) return p;
  }
}

Vec3 Random::onUnitSphere() {
  // Archimedes: z uniform in [-1, 1] and a uniform longitude give a uniform point on the sphere.
  const float z = uniform(-1.0f, 1.0f);
  // value01() leaves out 1, so the angles 0 and 2 pi are not both drawn.
  const float phi = value01() * 2.0f * kPi;
  const float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
  return Vec3{r * std::cos(phi), r * std::sin(phi), z}.normalized();
}

Quat Random::rotationUniform() {
  // Shoemake, "Uniform random rotations" (Graphics Gems III).
  const float u1 = value();
  const float a = value01() * 2.0f * kPi;
  const float b = value01() * 2.0f * kPi;
  const float r1 = std::sqrt(1.0f - u1);
  const float r2 = std::sqrt(u1);
  return Quat{r1 * std::sin(a), r1 * std::cos(a), r2 * std::sin(b), r2 * std::cos(b)}.normalized();
}

Random& Random::global() {
  static Random instance;
  return instance;
}

Random& Random::audio() {
  static Random instance;
  return instance;
}

}  // namespace eng
