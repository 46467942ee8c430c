// aerodrome-grass: draws the grass texture of the flight scenes' ground.
//
// One 256 x 256 PNG of meadow greens: two octaves of value noise on a lattice that wraps at the
// edges, so the picture tiles without seams when a large ground quad repeats it, plus a fine
// per-texel grain. The noise is seeded by fixed numbers, so every run writes the same file into
// <output>/Terrain/Textures/Grass.png.
//
// Usage: aerodrome-grass <output folder>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int kSize = 256;

// A whole-number hash to 0..1: the same lattice point always gets the same value.
float hash01(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// Value noise with `cells` lattice cells across the picture; the lattice wraps, so the left and
// right (and top and bottom) edges meet.
float noise(float u, float v, int cells, std::uint32_t seed) {
  const float x = u * static_cast<float>(cells);
  const float y = v * static_cast<float>(cells);
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0);
  const float fy = y - static_cast<float>(y0);
  const auto at = [&](int i, int j) {
    const auto wrap = [&](int k) { return static_cast<std::uint32_t>(((k % cells) + cells) % cells); };
    return hash01(wrap(i), wrap(j), seed);
  };
  const float sx = fx * fx * (3 - 2 * fx);
  const float sy = fy * fy * (3 - 2 * fy);
  const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
  const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-grass <output folder>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "Terrain" / "Textures";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "aerodrome-grass: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }

  std::vector<std::uint8_t> px(static_cast<std::size_t>(kSize) * kSize * 3);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kSize;
      const float v = (static_cast<float>(y) + 0.5f) / kSize;
      // Broad patches of lighter and darker meadow, smaller tufts over them, and a fine grain.
      const float patches = noise(u, v, 4, 11);
      const float tufts = noise(u, v, 16, 23);
      const float grain = hash01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 37);
      const float shade = 0.55f * patches + 0.3f * tufts + 0.15f * grain;
      // From a deep green to a dry yellow-green.
      const float r = 0.16f + 0.16f * shade;
      const float g = 0.36f + 0.22f * shade;
      const float b = 0.10f + 0.06f * shade;
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 3];
      p[0] = channel(r);
      p[1] = channel(g);
      p[2] = channel(b);
    }
  }
  const std::filesystem::path file = dir / "Grass.png";
  if (!stbi_write_png(file.string().c_str(), kSize, kSize, 3, px.data(), kSize * 3)) {
    std::fprintf(stderr, "aerodrome-grass: cannot write %s\n", file.string().c_str());
    return 1;
  }
  return 0;
}
