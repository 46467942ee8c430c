// Animation curve: keyframes joined by cubic Hermite segments.
//
// Between keys k0 and k1 the curve uses k0.outTangent and k1.inTangent (slopes, value per unit
// of time, scaled by the segment length). An infinite (or NaN) tangent on either side makes the
// segment a step that holds k0's value. Outside the keys the curve is clamped to the first /
// last value; an empty curve evaluates to 0 and a single key to its value everywhere.
#pragma once

#include <initializer_list>
#include <vector>

namespace eng {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
};

class Curve {
 public:
  // Kept sorted by time by the constructors and addKey(); if you edit it directly, keep it
  // sorted (or call sortKeys()). Keys with equal times are allowed (a jump).
  std::vector<Keyframe> keys;

  Curve() = default;
  Curve(std::initializer_list<Keyframe> k);
  explicit Curve(std::vector<Keyframe> k);

  // A straight line through (t0, v0) and (t1, v1) (tangents = slope; flat when t0 == t1).
  [[nodiscard]] static Curve linear(float t0, float v0, float t1, float v1);
  // The same value at every time (a single key at time 0).
  [[nodiscard]] static Curve constant(float v);

  [[nodiscard]] float evaluate(float t) const;

  // Inserts keeping the time order (after existing keys with the same time); returns its index.
  int addKey(const Keyframe& k);
  void sortKeys();
  [[nodiscard]] int size() const { return static_cast<int>(keys.size()); }
  [[nodiscard]] bool empty() const { return keys.empty(); }
};

}  // namespace eng
