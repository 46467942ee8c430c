// What the parts of aerodrome-terrain share: the rows of the location table, a small RGBA
// picture, seeded smooth noise and the heightmap and climate-texture painters.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace terrain {

// The world is a 16000 m square centred on the origin; a heightmap covers it once.
inline constexpr float kWorldSize = 16000.0f;

enum class Kind : int { land = 0, river, delta, seashore, strait, island, islands, sea, canal, count };

// Red, green and blue of a heightmap texel are three height channels; red 51 with green and
// blue 0 is exactly 20 m, the height of a town pad.
inline constexpr std::uint8_t kPadRed = 51;

// One row of the table: a mission location or a home base.
struct Row {
  int id = 0;  // location id, or the nation's number for a home base
  bool base = false;
  Kind kind = Kind::land;
  bool road = false, bridge = false, boats = false, ships = false, tanks = false, town = false;
  std::optional<std::array<float, 2>> townAt;  // metres (x, z)
  float airfieldRadius = 0;                    // home bases: the pad at the origin
  std::array<float, 3> scale{0, 0, 0};         // home bases: metres per unit of each channel
  std::string materials = "EUROPE";            // the climate's material set of the ground
  int seed = 1;
  float relief = 0.5f, hills = 0.5f, forest = 0.3f, turn = 0, shift = 0;
  std::optional<float> roadAngle;  // degrees from north of the road's line, when the table fixes it
  float errorPercent = 3;
};

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A square picture, top row first as the PNG stores it.
struct Image {
  int size = 0;
  std::vector<Rgba> px;
  explicit Image(int n) : size(n), px(static_cast<std::size_t>(n) * static_cast<std::size_t>(n)) {}
  Rgba& at(int x, int y) {
    return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)];
  }
};

inline std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

inline float smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Value noise on an integer lattice, hashed from the cell and a seed; `period` > 0 wraps the
// lattice so a picture tiles.
inline float hash01(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

inline float valueNoise(float x, float y, int seed, int period = 0) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const auto at = [&](int i, int j) {
    if (period > 0) {
      i = ((i % period) + period) % period;
      j = ((j % period) + period) % period;
    }
    return hash01(i, j, seed);
  };
  const float a = at(xi, yi), b = at(xi + 1, yi), c = at(xi, yi + 1), d = at(xi + 1, yi + 1);
  const float bottom = a + (b - a) * sx, top = c + (d - c) * sx;
  return bottom + (top - bottom) * sy;
}

// Four octaves, 0..1 around 0.5. With `period` the lowest octave wraps every `period` cells
// and each higher one at twice as many, so the sum tiles too.
inline float fbm(float x, float y, int seed, int period = 0) {
  float sum = 0, amp = 0.5f, norm = 0, freq = 1;
  for (int o = 0; o < 4; ++o) {
    sum += amp * valueNoise(x * freq, y * freq, seed + o * 131, period > 0 ? period << o : 0);
    norm += amp;
    amp *= 0.5f;
    freq *= 2;
  }
  return sum / norm;
}

// The heightmap of one row, `size` texels a side: red, green and blue heights, forest in alpha.
// Fails (false, with `why`) when a pad of the row would not stand on dry land.
bool paintHeightmap(const Row& row, int size, Image& out, std::string& why);

// Signed distance to the nearest water in metres (positive on land) at world point (x, z), as
// the row's heightmap draws it; shared with the pad check.
float landDistance(const Row& row, float x, float z);

// The climate textures: "Ground", "Shore" and "Water" of the material set `set` (ENGLAND,
// EUROPE, PACIFIC, WINTER, AFRICA); every one tiles. The road and railway strips of the same sets
// come from aerodrome-roads.
inline constexpr std::array<const char*, 5> kClimateSets = {"ENGLAND", "EUROPE", "PACIFIC", "WINTER", "AFRICA"};
inline constexpr std::array<const char*, 3> kSurfaces = {"Ground", "Shore", "Water"};
Image paintClimateTexture(int set, int surface, int size);

// The sea routes of a row with ships or boats (tools/terrain/sea_routes.cpp): the template objects
// (ids 200 to 299, under the root), each one after ",\n  "; empty for a row with neither. Throws
// std::runtime_error with the reason when the water leaves no room for a route.
std::string seaRouteObjects(const Row& row);

// The spawn-area markers of a row (tools/terrain/spawn_areas.cpp): the template objects (ids 300
// to 399, under the root), each one after ",\n  "; `roadMarkers` are the road's markers in world
// (x, z), empty for a row without a road.
std::string spawnAreaObjects(const Row& row, const std::vector<std::array<float, 2>>& roadMarkers);

// The buildings, vehicles and windsock of a home base (tools/terrain/base_structures.cpp): the
// template objects (ids 400 to 499, under the root), each one after ",\n  "; empty for a
// mission location.
std::string baseStructureObjects(const Row& row);

}  // namespace terrain
