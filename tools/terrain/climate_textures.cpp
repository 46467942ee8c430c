// The climate textures of the five material sets: ground, shore and water. Each is a blend
// between a dark and a light colour of its climate driven by noise whose lattice wraps at the
// picture's edges, so the ground repeats without seams across the world.
#include <cmath>

#include "tools/terrain/terrain_content.hpp"

namespace terrain {
namespace {

struct Rgb {
  float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

struct Palette {
  Rgb dark, light;
};

// [set][surface]: ENGLAND, EUROPE, PACIFIC, WINTER, AFRICA x Ground, Shore, Water.
constexpr Palette kPalettes[5][3] = {
    {{{0.20f, 0.38f, 0.12f}, {0.33f, 0.52f, 0.20f}},
     {{0.58f, 0.54f, 0.44f}, {0.72f, 0.68f, 0.56f}},
     {{0.08f, 0.24f, 0.40f}, {0.15f, 0.35f, 0.54f}}},
    {{{0.24f, 0.38f, 0.13f}, {0.40f, 0.53f, 0.22f}},
     {{0.70f, 0.63f, 0.45f}, {0.84f, 0.77f, 0.58f}},
     {{0.05f, 0.25f, 0.50f}, {0.11f, 0.37f, 0.66f}}},
    {{{0.14f, 0.40f, 0.10f}, {0.28f, 0.58f, 0.18f}},
     {{0.85f, 0.81f, 0.66f}, {0.96f, 0.93f, 0.82f}},
     {{0.03f, 0.36f, 0.58f}, {0.08f, 0.50f, 0.74f}}},
    {{{0.80f, 0.84f, 0.90f}, {0.95f, 0.97f, 1.00f}},
     {{0.68f, 0.70f, 0.73f}, {0.85f, 0.87f, 0.90f}},
     {{0.10f, 0.21f, 0.34f}, {0.18f, 0.31f, 0.46f}}},
    {{{0.35f, 0.40f, 0.17f}, {0.54f, 0.57f, 0.29f}},
     {{0.80f, 0.66f, 0.42f}, {0.92f, 0.80f, 0.55f}},
     {{0.04f, 0.24f, 0.50f}, {0.10f, 0.36f, 0.66f}}},
};

}  // namespace

Image paintClimateTexture(int set, int surface, int size) {
  const Palette& p = kPalettes[set][surface];
  const int seed = 1000 + set * 100 + surface * 10;
  Image img(size);
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) {
      const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(size);
      const float v = (static_cast<float>(j) + 0.5f) / static_cast<float>(size);
      const float grain = hash01(i, j, seed + 5);
      float shade = 0;
      if (surface == 2) {
        // Water: long ripples across the picture over a slow swell.
        const float ripple =
            fbm(u * 4, v * 16, seed + 1, 4) * 0.5f +
            0.5f * (0.5f + 0.5f * std::sin(2 * 3.14159265f * (v * 12 + 0.5f * fbm(u * 4, v * 4, seed + 2, 4))));
        shade = 0.45f * fbm(u * 2, v * 2, seed, 2) + 0.45f * ripple + 0.1f * grain;
      } else {
        shade = 0.55f * fbm(u * 4, v * 4, seed, 4) + 0.3f * fbm(u * 16, v * 16, seed + 1, 16) + 0.15f * grain;
      }
      shade = std::clamp((shade - 0.5f) * 1.6f + 0.5f, 0.0f, 1.0f);
      const Rgb c = mix(p.dark, p.light, shade);
      img.at(i, j) = {byte(c.r), byte(c.g), byte(c.b), 255};
    }
  return img;
}

}  // namespace terrain
