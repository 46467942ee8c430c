// aerodrome-objective-icons: draws the icon strip of the in-flight objectives panel.
//
// Four 64 px cells side by side, one per objective symbol of the kinds' table: 0 a gun sight
// (planes and light targets, and the panel's "destroy every enemy" line), 1 a falling bomb (heavy
// targets: bombers, airships, large ships, bridges and town structures), 2 a bull's eye (ground
// targets: balloons, tanks, convoys, trains) and 3 a flak burst (anti-aircraft guns). Each
// symbol is white with a dark rim, and the rim is part of its alpha: the panel tints the white
// by the objective's colour and the rim keeps the icon readable over a bright sky as over dark
// ground. Symbols keep a few pixels of margin, so a cell never bleeds into its neighbour under
// filtering. Everything is fixed, so every run writes the same file into <output>/UI/Objectives,
// where content/UI/Objectives/ObjectiveIcon.mat.json finds it.
//
// Usage: aerodrome-objective-icons <output folder>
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
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kCell = 64;
constexpr int kCells = 4;
// Cell units run from -1 to 1 across a cell, v pointing up; the rim is this wide.
constexpr float kRim = 0.13f;
constexpr float kAa = 1.5f / 32.0f;
// The rim is a dark brown rather than black, which sits better with the warm interface.
constexpr std::array<float, 3> kRimColor = {0.1f, 0.08f, 0.05f};

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

float smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Signed distances (negative inside) of the building blocks.
float circle(float u, float v, float r) { return std::hypot(u, v) - r; }
float ring(float u, float v, float r, float half) { return std::fabs(std::hypot(u, v) - r) - half; }
float box(float u, float v, float cu, float cv, float hu, float hv) {
  const float du = std::fabs(u - cu) - hu;
  const float dv = std::fabs(v - cv) - hv;
  return std::hypot(std::max(du, 0.0f), std::max(dv, 0.0f)) + std::min(std::max(du, dv), 0.0f);
}
// A vertical capsule from (0, v0) to (0, v1) of radius r.
float capsule(float u, float v, float v0, float v1, float r) {
  const float cv = std::clamp(v, v0, v1);
  return std::hypot(u, v - cv) - r;
}

// Gun sight: a ring, four ticks pointing in from outside it and a centre dot.
float sight(float u, float v) {
  float d = ring(u, v, 0.52f, 0.08f);
  d = std::min(d, box(u, v, 0, 0.62f, 0.07f, 0.24f));
  d = std::min(d, box(u, v, 0, -0.62f, 0.07f, 0.24f));
  d = std::min(d, box(u, v, 0.62f, 0, 0.24f, 0.07f));
  d = std::min(d, box(u, v, -0.62f, 0, 0.24f, 0.07f));
  return std::min(d, circle(u, v, 0.11f));
}

// Bomb falling nose down: a round body, a stem and a tail fin across it.
float bomb(float u, float v) {
  float d = capsule(u, v, -0.42f, 0.12f, 0.3f);
  d = std::min(d, box(u, v, 0, 0.48f, 0.07f, 0.3f));
  d = std::min(d, box(u, v, 0, 0.7f, 0.3f, 0.08f));
  return d;
}

// Bull's eye: an outer ring and a solid centre.
float bullsEye(float u, float v) { return std::min(ring(u, v, 0.6f, 0.11f), circle(u, v, 0.26f)); }

// Flak burst: an eight-pointed star, the points reaching out to 0.82.
float burst(float u, float v) {
  constexpr int kPoints = 8;
  constexpr float kInner = 0.34f;
  constexpr float kOuter = 0.82f;
  const float a = std::atan2(v, u) + kPi / static_cast<float>(kPoints);
  const float sector = 2.0f * kPi / static_cast<float>(kPoints);
  // 0 at a point, 1 half-way between two points.
  const float f = std::fabs(std::remainder(a, sector) / (0.5f * sector));
  const float r = kOuter + (kInner - kOuter) * f;
  // A star's radius changes fast with the angle, so the distance is scaled back to about
  // the true one across its flanks.
  return (std::hypot(u, v) - r) * 0.6f;
}

bool writeStrip(const std::filesystem::path& file) {
  const std::array<std::function<float(float, float)>, kCells> shapes = {sight, bomb, bullsEye, burst};
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kCell * kCells * kCell) * 4);
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell * kCells; ++x) {
      const int cell = x / kCell;
      const float u = (static_cast<float>(x % kCell) + 0.5f) / static_cast<float>(kCell) * 2.0f - 1.0f;
      // Image rows run from the top; the texture's v from the bottom.
      const float v = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(kCell) * 2.0f;
      const float d = shapes[static_cast<std::size_t>(cell)](u, v);
      const float inside = 1.0f - smoothstep(-kAa, kAa, d);
      const float outline = 1.0f - smoothstep(-kAa, kAa, d - kRim);
      const std::size_t at = (static_cast<std::size_t>(y) * kCell * kCells + static_cast<std::size_t>(x)) * 4;
      for (std::size_t ch = 0; ch < 3; ++ch) px[at + ch] = byte(kRimColor[ch] + (1.0f - kRimColor[ch]) * inside);
      px[at + 3] = byte(outline);
    }
  return stbi_write_png(file.string().c_str(), kCell * kCells, kCell, 4, px.data(), kCell * kCells * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-objective-icons <output folder>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "UI" / "Objectives";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  if (!writeStrip(dir / "ObjectiveIcons.png")) {
    std::fprintf(stderr, "cannot write ObjectiveIcons.png\n");
    return 1;
  }
  // The build's stamp: written last, so an interrupted run is redone.
  std::ofstream stamp(dir / "GENERATED.txt");
  stamp << "Drawn by aerodrome-objective-icons; regenerated by the build.\n";
  return stamp ? 0 : 1;
}
