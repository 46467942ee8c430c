// Smooth value noise for the picture generators: a hashed lattice of values from a seed,
// blended with a smoothstep between the four cells around a point.
#pragma once

#include <cmath>
#include <cstdint>

namespace toolnoise {

// A value in [0, 1] for a lattice cell and a seed.
inline float hash(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

// The noise at (x, y) in lattice units, in [0, 1].
inline float valueNoise(float x, float y, int seed) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = hash(xi, yi, seed), b = hash(xi + 1, yi, seed);
  const float c = hash(xi, yi + 1, seed), d = hash(xi + 1, yi + 1, seed);
  const float top = a + (b - a) * sx, bottom = c + (d - c) * sx;
  return top + (bottom - top) * sy;
}

}  // namespace toolnoise
