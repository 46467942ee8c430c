// Generated terrain grids for the collision tests and benchmarks: a regular grid of quads in
// the x-z plane, two upward-facing triangles per quad, heights from a function.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/vec.hpp"

namespace physicstest {

// Rolling hills with a gentle overall rise along x; slopes stay below about 35 degrees.
inline float hillHeight(float x, float z) { return 4.0f * std::sin(x * 0.15f) * std::cos(z * 0.11f) + 0.05f * x; }

struct TerrainGrid {
  std::vector<eng::Vec3> vertices;
  std::vector<std::uint32_t> indices;
  int cells = 0;
  float cell = 1;
  // Height of the triangulated surface (not the function) at (x, z) inside the grid.
  [[nodiscard]] float surfaceHeight(float x, float z) const {
    const int i = std::min(static_cast<int>(std::floor(x / cell)), cells - 1);
    const int j = std::min(static_cast<int>(std::floor(z / cell)), cells - 1);
    const float fx = x / cell - i, fz = z / cell - j;
    const float h00 = at(i, j), h10 = at(i + 1, j), h01 = at(i, j + 1), h11 = at(i + 1, j + 1);
    if (fx + fz <= 1.0f) return h00 + fx * (h10 - h00) + fz * (h01 - h00);
    return h11 + (1.0f - fx) * (h01 - h11) + (1.0f - fz) * (h10 - h11);
  }
  [[nodiscard]] float at(int i, int j) const { return vertices[j * (cells + 1) + i].y; }
};

// cells x cells quads of `cell` metres from the origin toward +x and +z, 2 * cells^2 triangles.
// Each quad is split along the diagonal from (i, j + 1) to (i + 1, j); both triangles face up
// (their winding normal cross(b - a, c - a) has a positive y).
inline TerrainGrid makeTerrain(int cells, float cell, float (*height)(float, float) = hillHeight) {
  TerrainGrid g;
  g.cells = cells;
  g.cell = cell;
  g.vertices.reserve((cells + 1) * (cells + 1));
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      const float x = i * cell, z = j * cell;
      g.vertices.push_back({x, height(x, z), z});
    }
  auto v = [&](int i, int j) { return static_cast<std::uint32_t>(j * (cells + 1) + i); };
  g.indices.reserve(cells * cells * 6);
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      g.indices.insert(g.indices.end(), {v(i, j), v(i, j + 1), v(i + 1, j)});
      g.indices.insert(g.indices.end(), {v(i + 1, j), v(i, j + 1), v(i + 1, j + 1)});
    }
  return g;
}

inline float flatHeight(float, float) { return 0.0f; }

}  // namespace physicstest
