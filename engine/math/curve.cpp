/*
 * Keeps keyframes in time order and evaluates the curve by a binary search for the segment around
 * t, then a cubic blend of its two end keys. The search and the insertion both rely on that order.
 */
#include "engine/math/curve.hpp"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
bool earlier(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }
}  // namespace

Curve::Curve(std::initializer_list<Keyframe> k) : keys(k) { sortKeys(); }

Curve::Curve(std::vector<Keyframe> k) : keys(std::move(k)) { sortKeys(); }

Curve Curve::linear(float t0, float v0, float t1, float v1) {
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return Curve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

Curve Curve::constant(float v) { return Curve{{0.0f, v, 0.0f, 0.0f}}; }

// Stable, because the given order of keys with equal times decides which value lies on each side
// of the jump.
void Curve::sortKeys() { std::stable_sort(keys.begin(), keys.end(), earlier); }

int Curve::addKey(const Keyframe& k) {
  const auto it = std::upper_bound(keys.begin(), keys.end(), k, earlier);
  const auto pos = keys.insert(it, k);
  return static_cast<int>(pos - keys.begin());
}

float Curve::evaluate(float t) const {
  if (keys.empty()) return 0.0f;
  const Keyframe& first = keys.front();
  const Keyframe& last = keys.back();
  // These two exits leave t strictly between the first and last times, so the search below always
  // finds a key that has one before it.
  if (!(t > first.time)) return first.value;  // also NaN
  if (t >= last.time) return last.value;
  // First key strictly after t; the one before it is at or before t.
  const auto it =
      std::upper_bound(keys.begin(), keys.end(), t, [](float tt, const Keyframe& k) { return tt < k.time; });
  const Keyframe& k1 = *it;
  const Keyframe& k0 = *(it - 1);
  const float dt = k1.time - k0.time;  // > 0 here
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
  const float s = (t - k0.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Halfway (s = 0.5) the weights are 0.5, 0.125, 0.5 and -0.125. Values 0 and 10 over dt = 2,
  // with outTangent 4 and inTangent 0, give 5 + 0.125 * 2 * 4 = 6.
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace eng
