// Axis-aligned 2D rectangle: position (x, y) is the minimum corner, width and height extend
// toward +x and +y.
#pragma once

#include "engine/math/vec.hpp"

namespace eng {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
  constexpr Rect(const Vec2& position, const Vec2& size)
      : x(position.x), y(position.y), width(size.x), height(size.y) {}

  [[nodiscard]] static constexpr Rect fromMinMax(float xMin, float yMin, float xMax, float yMax) {
    return {xMin, yMin, xMax - xMin, yMax - yMin};
  }
  [[nodiscard]] static constexpr Rect fromMinMax(const Vec2& min, const Vec2& max) {
    return fromMinMax(min.x, min.y, max.x, max.y);
  }

  [[nodiscard]] constexpr float xMin() const { return x; }
  [[nodiscard]] constexpr float yMin() const { return y; }
  [[nodiscard]] constexpr float xMax() const { return x + width; }
  [[nodiscard]] constexpr float yMax() const { return y + height; }
  [[nodiscard]] constexpr Vec2 min() const { return {x, y}; }
  [[nodiscard]] constexpr Vec2 max() const { return {x + width, y + height}; }
  [[nodiscard]] constexpr Vec2 size() const { return {width, height}; }
  [[nodiscard]] constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

  // Min edges inclusive, max edges exclusive (so tiled rects never both contain a point).
  [[nodiscard]] constexpr bool contains(const Vec2& p) const {
    return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
  }
  // True when the interiors overlap (rects that only touch along an edge do not).
  [[nodiscard]] constexpr bool overlaps(const Rect& o) const {
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
  }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace eng
