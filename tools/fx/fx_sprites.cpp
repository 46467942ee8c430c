// aerodrome-fx-sprites: draws the particle sprites of the effect templates and the sight marks.
//
// Particle sprites are white shapes in the alpha channel (soft puffs, a fire blob, a spark, a
// flash, a splash and a dust clump); the particle systems tint them with their colours, so one
// sprite serves smoke of every shade and fire of every size. The guns' muzzle flash is one more
// such sprite, drawn on crossed quads instead of particles. The fire, spark and both flash
// sprites also carry their shape in the colour channels, so they fade the same way whether the
// material blends by alpha or adds. The sight marks are white line drawings: the forward and rear ring,
// the bomb cross, the dive brackets and the target frame's corners. Everything depends only on
// fixed seeds, so every run writes the same files into <output>/FX/Sprites and
// <output>/UI/Crosshair, where the materials under content/FX/Materials and content/UI/Crosshair
// find them. The target icons' four-symbol atlas goes to <output>/UI/Radar (content/UI/Radar).
//
// Usage: aerodrome-fx-sprites <output folder>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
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
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

class Image {
 public:
  explicit Image(int size) : size_(size), px_(static_cast<std::size_t>(size * size)) {}
  [[nodiscard]] int size() const { return size_; }
  // Fills every pixel from f(u, v) -> (grey, alpha), u and v in -1 .. 1 across the pixel centres.
  void shade(const std::function<std::pair<float, float>(float u, float v)>& f) {
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size_) * 2.0f - 1.0f;
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size_) * 2.0f - 1.0f;
        const auto [grey, alpha] = f(u, v);
        const std::uint8_t g = byte(grey);
        px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(size_) + static_cast<std::size_t>(x)] = {
            g, g, g, byte(alpha)};
      }
  }
  [[nodiscard]] bool write(const std::filesystem::path& file) const {
    return stbi_write_png(file.string().c_str(), size_, size_, 4, px_.data(), size_ * 4) != 0;
  }

 private:
  int size_;
  std::vector<Rgba> px_;
};

// Smooth value noise on a lattice (tools/common); fbm sums four octaves.
using toolnoise::valueNoise;

float fbm(float x, float y, int seed) {
  float sum = 0, amp = 0.5f, freq = 1;
  for (int o = 0; o < 4; ++o) {
    sum += amp * valueNoise(x * freq, y * freq, seed + o * 17);
    amp *= 0.5f;
    freq *= 2.0f;
  }
  return sum / 0.9375f;
}

float smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// A soft, lumpy disc: its edge wanders with the noise, so rotated copies do not look alike.
std::pair<float, float> puff(float u, float v, int seed, float lumpiness, float density) {
  const float r = std::sqrt(u * u + v * v);
  const float n = fbm(u * 2.5f + 7.0f, v * 2.5f + 3.0f, seed);
  const float edge = 0.62f + lumpiness * (n - 0.5f);
  const float body = 1.0f - smoothstep(edge - 0.35f, edge + 0.05f, r);
  const float grain = 0.65f + 0.35f * fbm(u * 6.0f, v * 6.0f, seed + 101);
  const float shade = 0.78f + 0.22f * fbm(u * 3.0f - 0.4f, v * 3.0f - 0.6f, seed + 7);
  return {shade, body * grain * density};
}

// Distance-based coverage of a line one `width` wide, anti-aliased over `aa`.
float stroke(float distance, float width, float aa) {
  return 1.0f - smoothstep(width * 0.5f - aa, width * 0.5f + aa, distance);
}

float segmentDistance(float u, float v, float ax, float ay, float bx, float by) {
  const float px = u - ax, py = v - ay, dx = bx - ax, dy = by - ay;
  const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  const float ex = px - dx * t, ey = py - dy * t;
  return std::sqrt(ex * ex + ey * ey);
}

Image smoke() {
  Image img(64);
  img.shade([](float u, float v) { return puff(u, v, 11, 0.35f, 0.95f); });
  return img;
}

Image dust() {
  Image img(64);
  // Coarser and more broken than smoke: thrown-up earth.
  img.shade([](float u, float v) {
    auto [g, a] = puff(u, v, 23, 0.6f, 1.0f);
    const float holes = smoothstep(0.25f, 0.55f, fbm(u * 4.0f + 1.5f, v * 4.0f + 2.5f, 29));
    return std::pair{g * 0.9f, a * holes};
  });
  return img;
}

Image fire() {
  Image img(64);
  img.shade([](float u, float v) {
    const float r = std::sqrt(u * u + v * v);
    const float n = fbm(u * 3.0f + 5.0f, v * 3.0f + 9.0f, 41);
    const float core = 1.0f - smoothstep(0.0f, 0.75f + 0.3f * (n - 0.5f), r);
    const float a = std::pow(core, 1.3f) * (0.7f + 0.3f * n);
    return std::pair{a, a};
  });
  return img;
}

Image spark() {
  Image img(32);
  img.shade([](float u, float v) {
    const float r = std::sqrt(u * u + v * v);
    const float a = std::exp(-r * r * 18.0f) + 0.35f * std::exp(-r * r * 4.0f);
    const float c = std::min(1.0f, a);
    return std::pair{c, c};
  });
  return img;
}

Image flash() {
  Image img(64);
  img.shade([](float u, float v) {
    const float r = std::sqrt(u * u + v * v);
    const float angle = std::atan2(v, u);
    // Eight uneven rays around a hot core.
    const float rays = std::pow(std::fabs(std::cos(angle * 4.0f + 0.3f * std::sin(angle * 3.0f))), 8.0f);
    const float a = std::min(1.0f, std::exp(-r * r * 10.0f) + rays * std::max(0.0f, 1.0f - r) * 0.8f);
    return std::pair{a, a};
  });
  return img;
}

Image muzzleFlash() {
  Image img(64);
  // A gun's flame seen from the side: a hot core drawn out along the barrel (u) into ragged
  // tongues, narrow across it (v). The ends fade to black, so the crossed quads that carry it
  // show no edge from any side.
  img.shade([](float u, float v) {
    const float along = std::fabs(u);
    const float n = fbm(u * 4.0f + 3.0f, v * 2.0f + 1.0f, 67);
    const float half = 0.42f * std::pow(std::max(0.0f, 1.0f - along), 1.4f) * (0.75f + 0.5f * n);
    const float body = 1.0f - smoothstep(half * 0.4f, half + 0.02f, std::fabs(v));
    const float core = std::exp(-(u * u * 6.0f + v * v * 40.0f));
    const float a = std::min(1.0f, body * (0.55f + 0.45f * n) * (1.0f - smoothstep(0.7f, 1.0f, along)) + core);
    return std::pair{a, a};
  });
  return img;
}

Image splash() {
  Image img(64);
  // Spray: a white cloud broken into droplets, denser toward the bottom where the column stands.
  img.shade([](float u, float v) {
    auto [g, a] = puff(u, v, 53, 0.5f, 1.0f);
    const float drops = smoothstep(0.35f, 0.6f, fbm(u * 7.0f, v * 7.0f, 59));
    const float base = 0.55f + 0.45f * smoothstep(0.8f, -0.6f, v);
    return std::pair{0.92f + 0.08f * g, a * (0.35f + 0.65f * drops) * base};
  });
  return img;
}

// ---- sight marks (128 px, white lines) ----

constexpr float kAa = 1.5f / 64.0f;  // one and a half pixels of a 128 px mark in -1 .. 1 units

Image forwardMark() {
  Image img(128);
  // A ring broken at the four quarters, with a dot at its centre.
  img.shade([](float u, float v) {
    const float r = std::sqrt(u * u + v * v);
    const float angle = std::atan2(v, u);
    const float gap = std::fabs(std::sin(2.0f * angle));  // 0 on the axes
    float a = stroke(std::fabs(r - 0.7f), 0.09f, kAa) * smoothstep(0.25f, 0.35f, gap);
    a = std::max(a, 1.0f - smoothstep(0.07f - kAa, 0.07f + kAa, r));
    return std::pair{1.0f, a};
  });
  return img;
}

Image bombMark() {
  Image img(128);
  // A thin circle crossed by two lines that stop short of the centre, with ticks on the circle.
  img.shade([](float u, float v) {
    const float r = std::sqrt(u * u + v * v);
    float a = stroke(std::fabs(r - 0.55f), 0.06f, kAa);
    for (const float s : {-1.0f, 1.0f}) {
      a = std::max(a, stroke(segmentDistance(u, v, s * 0.15f, 0, s * 0.9f, 0), 0.07f, kAa));
      a = std::max(a, stroke(segmentDistance(u, v, 0, s * 0.15f, 0, s * 0.9f), 0.07f, kAa));
    }
    for (int k = 0; k < 4; ++k) {
      const float t = kPi * 0.25f + static_cast<float>(k) * kPi * 0.5f;
      const float cx = std::cos(t), cy = std::sin(t);
      a = std::max(a, stroke(segmentDistance(u, v, cx * 0.48f, cy * 0.48f, cx * 0.62f, cy * 0.62f), 0.06f, kAa));
    }
    return std::pair{1.0f, a};
  });
  return img;
}

Image diveMark() {
  Image img(128);
  // Four corner brackets around a small diamond.
  img.shade([](float u, float v) {
    float a = 0;
    for (const float sx : {-1.0f, 1.0f})
      for (const float sy : {-1.0f, 1.0f}) {
        a = std::max(a, stroke(segmentDistance(u, v, sx * 0.75f, sy * 0.75f, sx * 0.4f, sy * 0.75f), 0.08f, kAa));
        a = std::max(a, stroke(segmentDistance(u, v, sx * 0.75f, sy * 0.75f, sx * 0.75f, sy * 0.4f), 0.08f, kAa));
      }
    const float diamond = std::fabs(u) + std::fabs(v);
    a = std::max(a, stroke(std::fabs(diamond - 0.14f), 0.06f, kAa));
    return std::pair{1.0f, a};
  });
  return img;
}

// The target frame: four corner brackets with a dark rim, so they read on bright sky and dark
// ground alike. The frame's quad is stretched to 3.5 by 2.1, so the brackets are drawn in units
// of that shape (u widened by the ratio) and keep one line width on screen.
constexpr float kAimAspect = 3.5f / 2.1f;

Image aimMark() {
  Image img(128);
  img.shade([](float u, float v) {
    const float x = u * kAimAspect;
    const float cx = kAimAspect - 0.14f, cy = 0.86f, arm = 0.42f;
    const float aa = kAa * kAimAspect;
    float d = 10;
    for (const float sx : {-1.0f, 1.0f})
      for (const float sy : {-1.0f, 1.0f}) {
        d = std::min(d, segmentDistance(x, v, sx * cx, sy * cy, sx * (cx - arm), sy * cy));
        d = std::min(d, segmentDistance(x, v, sx * cx, sy * cy, sx * cx, sy * (cy - arm)));
      }
    const float line = stroke(d, 0.09f, aa);
    const float rim = stroke(d, 0.2f, aa);
    return std::pair{line, std::max(line, 0.5f * rim)};
  });
  return img;
}

// ---- target icon atlas (four 64 px cells side by side) ----

// The symbols of the target icons, left to right: a triangle pointing down at the target, a
// diamond, a disc and two upright bars. Each cell holds a white rim in the colour channels and
// the whole symbol in alpha, so the icon shader can tint the rim and fill the dark inside up to
// the target's health; the flight interface's arrow shows the triangle as it is. Symbols keep
// a margin of a few pixels, so a cell never bleeds into its neighbour under filtering. Distances
// are signed (negative inside), in cell units from -1 to 1 with v pointing up.
bool writeRadarAtlas(const std::filesystem::path& file) {
  constexpr int kCell = 64;
  constexpr int kCells = 4;
  constexpr float kRim = 0.2f;
  constexpr float aa = 1.5f / 32.0f;
  const std::function<float(float, float)> shapes[kCells] = {
      // Triangle, apex down at (0, -0.8), base at v = 0.75.
      [](float u, float v) {
        const float s = std::sqrt(1.55f * 1.55f + 0.85f * 0.85f);
        const float side = (1.55f * std::fabs(u) - 0.85f * (v + 0.8f)) / s;
        return std::max(v - 0.75f, side);
      },
      // Diamond.
      [](float u, float v) { return (std::fabs(u) * 0.85f + std::fabs(v) * 0.75f - 0.67f) / 1.13f; },
      // Disc.
      [](float u, float v) { return std::sqrt(u * u + v * v) - 0.75f; },
      // Two upright bars.
      [](float u, float v) {
        const float bar = std::fabs(std::fabs(u) - 0.4f) - 0.22f;
        return std::max(bar, std::fabs(v) - 0.78f);
      },
  };
  std::vector<Rgba> px(static_cast<std::size_t>(kCell * kCells * kCell));
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell * kCells; ++x) {
      const int cell = x / kCell;
      const float u = (static_cast<float>(x % kCell) + 0.5f) / static_cast<float>(kCell) * 2.0f - 1.0f;
      // Image rows run from the top; the texture's v from the bottom.
      const float v = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(kCell) * 2.0f;
      const float d = shapes[cell](u, v);
      const float shape = 1.0f - smoothstep(-aa, aa, d);
      const float rim = shape * smoothstep(-kRim - aa, -kRim + aa, d);
      const std::uint8_t white = byte(rim);
      px[static_cast<std::size_t>(y) * static_cast<std::size_t>(kCell * kCells) + static_cast<std::size_t>(x)] = {
          white, white, white, byte(shape)};
    }
  return stbi_write_png(file.string().c_str(), kCell * kCells, kCell, 4, px.data(), kCell * kCells * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-fx-sprites <output folder>\n");
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  const std::filesystem::path sprites = root / "FX" / "Sprites";
  const std::filesystem::path marks = root / "UI" / "Crosshair";
  const std::filesystem::path radar = root / "UI" / "Radar";
  for (const auto& dir : {sprites, marks, radar}) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      std::fprintf(stderr, "cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
      return 1;
    }
  }
  int failures = 0;
  auto save = [&](const Image& img, const std::filesystem::path& dir, const std::string& name) {
    if (!img.write(dir / (name + ".png"))) {
      std::fprintf(stderr, "cannot write %s.png\n", name.c_str());
      ++failures;
    }
  };
  save(smoke(), sprites, "Smoke");
  save(dust(), sprites, "Dust");
  save(fire(), sprites, "Fire");
  save(spark(), sprites, "Spark");
  save(flash(), sprites, "Flash");
  save(splash(), sprites, "Splash");
  save(muzzleFlash(), sprites, "MuzzleFlash");
  save(forwardMark(), marks, "Forward");
  save(bombMark(), marks, "Bomb");
  save(diveMark(), marks, "Dive");
  save(aimMark(), marks, "Aim");
  if (!writeRadarAtlas(radar / "RadarIcons.png")) {
    std::fprintf(stderr, "cannot write RadarIcons.png\n");
    ++failures;
  }

  // The build's stamp: written last, so an interrupted run is redone.
  std::ofstream stamp(sprites / "GENERATED.txt");
  stamp << "Drawn by aerodrome-fx-sprites; regenerated by the build.\n";
  return failures == 0 && stamp ? 0 : 1;
}
