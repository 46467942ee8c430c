// aerodrome-sky-pictures: draws the pictures of the weather presets' sky: the sun disc, the moon
// disc and the 2 x 2 lens-flare atlas.
//
// The sun is a white-hot core with a warm glow fading to nothing at the edge; the presets tint it
// through their material. The moon is a pale grey disc with darker seas and a few craters, and a
// faint halo. The flare atlas holds, by cell index (column + 2 x row, counted from the bottom
// left in texture coordinates): 0 a soft round glow, 1 a thin ring, 2 a four-pointed streak and
// 3 a hexagonal ghost; the flare mesh tints each element. Everything depends only on fixed
// seeds, so every run writes the same files into <output>/WEATHER/Textures, where the materials
// under content/WEATHER/Materials find them.
//
// Usage: aerodrome-sky-pictures <output folder>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tools/common/value_noise.hpp"

namespace {

constexpr float kPi = 3.14159265f;

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

float smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

class Image {
 public:
  Image(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
  // Fills every pixel from f(u, v), u and v in 0 .. 1 across the pixel centres with v = 0 at the
  // bottom row, as the texture coordinates of the meshes run.
  void shade(const std::function<Rgba(float u, float v)>& f) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w_);
        const float v = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(h_);
        px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)] = f(u, v);
      }
  }
  [[nodiscard]] bool write(const std::filesystem::path& file) const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(px_.size() * 4);
    for (const Rgba& p : px_)
      for (float c : {p.r, p.g, p.b, p.a}) bytes.push_back(byte(c));
    return stbi_write_png(file.string().c_str(), w_, h_, 4, bytes.data(), w_ * 4) != 0;
  }

 private:
  int w_, h_;
  std::vector<Rgba> px_;
};

using toolnoise::valueNoise;

// The sun: radius 0.22 of the picture's half size for the disc, a glow out to the edge.
Rgba sun(float u, float v) {
  const float r = std::hypot(u * 2 - 1, v * 2 - 1);
  const float disc = 1.0f - smooth(0.2f, 0.24f, r);
  const float glow = std::pow(std::max(0.0f, 1.0f - r), 3.0f) * 0.7f;
  const float a = std::clamp(disc + glow, 0.0f, 1.0f);
  // The glow is warmer than the core.
  return {1.0f, 0.93f + 0.07f * disc, 0.75f + 0.25f * disc, a};
}

// The moon: a disc of radius 0.6 with noise seas and three craters, and a faint halo around it.
Rgba moon(float u, float v) {
  const float x = u * 2 - 1, y = v * 2 - 1;
  const float r = std::hypot(x, y);
  const float disc = 1.0f - smooth(0.58f, 0.62f, r);
  float grey = 0.82f - 0.25f * smooth(0.45f, 0.7f, valueNoise(x * 3 + 5, y * 3 + 2, 11));
  struct Crater {
    float x, y, r;
  };
  for (const Crater c :
       std::array<Crater, 3>{{{-0.2f, 0.25f, 0.12f}, {0.25f, -0.15f, 0.08f}, {0.05f, -0.38f, 0.06f}}}) {
    const float d = std::hypot(x - c.x, y - c.y) / c.r;
    if (d < 1.0f) grey -= 0.12f * (1.0f - d * d);
    if (d > 0.8f && d < 1.1f) grey += 0.05f;  // the lit rim
  }
  const float halo = std::pow(std::max(0.0f, 1.0f - r), 2.0f) * 0.25f;
  return {grey, grey, grey * 1.05f, std::clamp(disc + halo * (1 - disc), 0.0f, 1.0f)};
}

// One flare cell, p in -1 .. 1 across the cell.
Rgba flareCell(int cell, float x, float y) {
  const float r = std::hypot(x, y);
  float a = 0;
  switch (cell) {
    case 0:  // soft glow
      a = std::pow(std::max(0.0f, 1.0f - r), 2.0f);
      break;
    case 1:  // thin ring
      a = std::exp(-std::pow((r - 0.75f) / 0.06f, 2.0f)) * 0.9f;
      break;
    case 2: {  // four-pointed streak
      const float arms = std::exp(-std::abs(x) * 18.0f) + std::exp(-std::abs(y) * 18.0f);
      a = std::clamp(arms * std::max(0.0f, 1.0f - r) + std::pow(std::max(0.0f, 1.0f - r), 6.0f), 0.0f, 1.0f);
      break;
    }
    default: {  // hexagonal ghost with a brighter edge
      const float angle = std::atan2(y, x);
      const float sector = kPi / 3.0f;
      const float local = std::fmod(angle + 2 * kPi, sector) - sector / 2;
      const float hex = r * std::cos(local) / std::cos(sector / 2);
      a = (1.0f - smooth(0.78f, 0.84f, hex)) * (0.35f + 0.4f * smooth(0.5f, 0.8f, hex));
      break;
    }
  }
  return {1, 1, 1, a};
}

Rgba flareAtlas(float u, float v) {
  const int col = u < 0.5f ? 0 : 1, row = v < 0.5f ? 0 : 1;
  const float x = (u - 0.5f * static_cast<float>(col)) * 4 - 1, y = (v - 0.5f * static_cast<float>(row)) * 4 - 1;
  return flareCell(col + 2 * row, x, y);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-sky-pictures <output folder>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "WEATHER" / "Textures";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  struct Picture {
    const char* name;
    int w, h;
    Rgba (*shade)(float, float);
  };
  for (const Picture p :
       {Picture{"Sun", 128, 128, sun}, Picture{"Moon", 128, 128, moon}, Picture{"Flare", 256, 256, flareAtlas}}) {
    Image img(p.w, p.h);
    img.shade(p.shade);
    if (!img.write(dir / (std::string(p.name) + ".png"))) {
      std::fprintf(stderr, "cannot write %s.png\n", p.name);
      return 1;
    }
  }
  std::ofstream(dir / "GENERATED.txt") << "Drawn by aerodrome-sky-pictures; do not edit.\n";
  return 0;
}
