// Scalar maths: constants, clamping and interpolation, angle helpers, float-to-int rounding and
// saturating integer arithmetic.
//
// Everything is single precision. Angles are in degrees unless a name says otherwise.
// Rounding helpers never depend on the current floating-point rounding mode, and the *ToInt
// functions saturate (NaN -> 0) instead of invoking undefined behaviour on out-of-range input.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace eng {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
// A general small tolerance (lengths, dot products, approximately()).
inline constexpr float kEpsilon = 1e-5f;

// v limited to [a, b] (a is checked first, so with a > b the result is a or b).
// The bounds take the type of `v`, so clamp(x, 0, 1) works for a float x.
template <class T>
[[nodiscard]] constexpr T clamp(T v, std::type_identity_t<T> a, std::type_identity_t<T> b) {
  return v < a ? a : (v > b ? b : v);
}

[[nodiscard]] constexpr float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

[[nodiscard]] constexpr float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// t is clamped to [0, 1].
[[nodiscard]] constexpr float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

// Where v lies between a and b as a fraction in [0, 1]; 0 when a == b.
[[nodiscard]] constexpr float inverseLerp(float a, float b, float v) {
  return a != b ? clamp01((v - a) / (b - a)) : 0.0f;
}

// 1 for v >= 0 (including -0), else -1.
[[nodiscard]] constexpr float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// Moves cur toward target by at most maxDelta, never overshooting.
[[nodiscard]] inline float moveTowards(float cur, float target, float maxDelta) {
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + sign(target - cur) * maxDelta;
}

// True modulo: the result lies in [0, len) for len > 0 (0 for len <= 0 or non-finite input).
// A result that would round up to len is returned as 0 (the nearest point on the circle).
[[nodiscard]] inline float repeat(float t, float len) {
  if (!(len > 0.0f) || !std::isfinite(t)) return 0.0f;
  float r = std::fmod(t, len);  // exact
  if (r < 0.0f) r += len;
  if (r >= len) r = 0.0f;
  return r + 0.0f;  // turns -0 into +0
}

// Goes 0 -> len -> 0 as t increases by 2*len.
[[nodiscard]] inline float pingPong(float t, float len) {
  t = repeat(t, len * 2.0f);
  return len - std::fabs(t - len);
}

// Shortest signed difference from angle a to angle b, in (-180, 180].
[[nodiscard]] inline float deltaAngle(float a, float b) {
  float d = repeat(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// Like moveTowards, but for angles: takes the short way round.
[[nodiscard]] inline float moveTowardsAngle(float cur, float target, float maxDelta) {
  const float d = deltaAngle(cur, target);
  if (-maxDelta < d && d < maxDelta) return target;
  return moveTowards(cur, cur + d, maxDelta);
}

// Like lerp, but for angles: takes the short way round (t clamped). Not normalised to [0, 360).
[[nodiscard]] inline float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

// Interpolates from a to b with a smooth (3t^2 - 2t^3) ease in and out; t clamped to [0, 1].
// (The interpolating form: smoothStep(a, b, 0) == a, smoothStep(a, b, 1) == b.)
[[nodiscard]] constexpr float smoothStep(float a, float b, float t) {
  t = clamp01(t);
  t = t * t * (3.0f - 2.0f * t);
  return b * t + a * (1.0f - t);
}

// |a - b| <= kEpsilon, scaled by the magnitude for values larger than 1 (relative tolerance).
[[nodiscard]] inline bool approximately(float a, float b) {
  if (a == b) return true;
  const float m = std::fmax(std::fabs(a), std::fabs(b));
  return std::fabs(a - b) <= kEpsilon * (m > 1.0f ? m : 1.0f);
}

// Nearest integer, ties to even (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> -0). Keeps the sign of
// zero results; NaN and infinities are returned unchanged. Independent of the rounding mode.
[[nodiscard]] inline float roundHalfEven(float v) {
  if (!std::isfinite(v) || std::fabs(v) >= 8388608.0f) return v;  // 2^23: already integral
  const float f = std::floor(v);
  const float frac = v - f;  // exact
  float r;
  if (frac < 0.5f) {
    r = f;
  } else if (frac > 0.5f) {
    r = f + 1.0f;
  } else {
    r = (static_cast<std::int32_t>(f) % 2 == 0) ? f : f + 1.0f;
  }
  return r == 0.0f ? std::copysign(0.0f, v) : r;
}

namespace detail {
// float (already integral or to be truncated) -> int, saturating; NaN -> 0.
[[nodiscard]] inline int saturateToInt(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (v < -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}
}  // namespace detail

// Toward zero.
[[nodiscard]] inline int truncToInt(float v) { return detail::saturateToInt(v); }
[[nodiscard]] inline int floorToInt(float v) { return detail::saturateToInt(std::floor(v)); }
[[nodiscard]] inline int ceilToInt(float v) { return detail::saturateToInt(std::ceil(v)); }
// Nearest, ties to even.
[[nodiscard]] inline int roundToInt(float v) { return detail::saturateToInt(roundHalfEven(v)); }

// Integer sums, differences and products that stop at the type's limits instead of wrapping
// (signed overflow is undefined behaviour). Used wherever stored or downloaded numbers are added.
template <class T>
[[nodiscard]] constexpr T saturatingAdd(T a, T b) {
  static_assert(std::is_integral_v<T>);
  T r{};
  if (!__builtin_add_overflow(a, b, &r)) return r;
  if constexpr (std::is_signed_v<T>) {
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
  } else {
    return std::numeric_limits<T>::max();
  }
}
template <class T>
[[nodiscard]] constexpr T saturatingSub(T a, T b) {
  static_assert(std::is_integral_v<T>);
  T r{};
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  if constexpr (std::is_signed_v<T>) {
    return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
  } else {
    return T{0};
  }
}
template <class T>
[[nodiscard]] constexpr T saturatingMul(T a, T b) {
  static_assert(std::is_integral_v<T>);
  T r{};
  if (!__builtin_mul_overflow(a, b, &r)) return r;
  if constexpr (std::is_signed_v<T>) {
    return ((a < 0) != (b < 0)) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
  } else {
    return std::numeric_limits<T>::max();
  }
}
// A wider integer brought into the range of a narrower one (int64 -> int, say).
template <class To, class From>
[[nodiscard]] constexpr To saturatingCast(From v) {
  static_assert(std::is_integral_v<To> && std::is_integral_v<From>);
  if (std::cmp_less(v, std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
  if (std::cmp_greater(v, std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
  return static_cast<To>(v);
}

// A double (a JSON number, say) toward zero into the range of I; NaN gives `nanValue`.
template <class I = int>
[[nodiscard]] inline I saturatingTrunc(double v, I nanValue = I{0}) {
  static_assert(std::is_integral_v<I>);
  if (std::isnan(v)) return nanValue;
  // Both limits are exact in double for every integer type up to 64 bits (-2^63, 2^63).
  constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<I>::max()) + 1.0;
  if (v >= hi) return std::numeric_limits<I>::max();
  if (v <= lo) return std::numeric_limits<I>::min();
  return static_cast<I>(v);
}

// a mod n in [0, |n|); 0 when n == 0. Safe for every int input (no overflow).
[[nodiscard]] constexpr int positiveModulo(int a, int n) {
  if (n == 0) return 0;
  const long long nn = n < 0 ? -static_cast<long long>(n) : static_cast<long long>(n);
  long long r = static_cast<long long>(a) % nn;
  if (r < 0) r += nn;
  return static_cast<int>(r);
}

}  // namespace eng
