// A half-line: origin plus a unit direction (normalised on construction).
#pragma once

#include "engine/math/vec.hpp"

namespace eng {

struct Ray {
  Vec3 origin{};
  Vec3 direction{0.0f, 0.0f, 1.0f};

  constexpr Ray() = default;
  // direction is normalised (a zero direction stays zero).
  Ray(const Vec3& origin_, const Vec3& direction_) : origin(origin_), direction(direction_.normalized()) {}

  // origin + direction * t (t is a distance, since direction has unit length).
  [[nodiscard]] constexpr Vec3 point(float t) const { return origin + direction * t; }
};

}  // namespace eng
