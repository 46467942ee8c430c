// aerodrome-hangar: builds the low-poly model of the home base's hangar.
//
// The model has two parts that the base camera switches between: "outside", the shell seen from
// the airfield (walls, a stepped barrel roof, the open doors), and "inside", what the camera sees
// once it has moved in (floor, inner walls, roof trusses, a workbench and lamps). The hangar's
// floor centre is the origin; its open front faces -z, where the planes roll out. Every run
// writes the same file.
//
// Usage: aerodrome-hangar <output folder>   (writes <output>/Models/Hangar/Hangar.glb)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/common/glb_file.hpp"

namespace {

using tools::Box;
using tools::V3;

constexpr float kWidth = 24;    // x
constexpr float kDepth = 30;    // z
constexpr float kWallH = 6;     // eaves
constexpr float kRoofRise = 5;  // crown above the eaves
constexpr float kWall = 0.4f;   // wall thickness
constexpr int kRoofSteps = 8;   // boxes per roof half

using Part = tools::BoxPart;

// The barrel roof as flat boxes along a circle arc over the width; `inset` moves the arc inward.
void roof(std::vector<Box>& boxes, float inset, float thickness) {
  const float half = kWidth / 2 - inset;
  // The circle through both eaves and the crown.
  const float rise = kRoofRise - inset * 0.5f;
  const float r = (half * half + rise * rise) / (2 * rise);
  const float cy = kWallH + rise - r;
  const float a0 = std::asin(half / r);
  for (int i = 0; i < 2 * kRoofSteps; ++i) {
    const float a = -a0 + (static_cast<float>(i) + 0.5f) * (2 * a0 / (2 * kRoofSteps));
    const float x = r * std::sin(a), y = cy + r * std::cos(a);
    const float w = 2 * r * std::sin(a0 / (2 * kRoofSteps)) + 0.2f;
    // Boxes stay axis-aligned: each step is as tall as the arc rises over its width, so the steps
    // overlap and no sky shows between them.
    boxes.push_back({{x, y, 0}, {w, thickness + std::abs(std::tan(a)) * w, kDepth}});
  }
}

// The end wall under the roof, stepped to follow the arc, at depth z.
void gables(std::vector<Box>& boxes, float z, float thickness) {
  constexpr int kSteps = 6;
  const float half = kWidth / 2;
  const float r = (half * half + kRoofRise * kRoofRise) / (2 * kRoofRise);
  const float cy = kWallH + kRoofRise - r;
  for (int i = 0; i < kSteps; ++i) {
    const float y0 = kWallH + static_cast<float>(i) * kRoofRise / kSteps;
    const float h = kRoofRise / kSteps;
    // The arc's half width at the top of the step keeps the step inside the roof.
    const float top = y0 + h - cy;
    const float w = 2 * std::sqrt(std::max(0.0f, r * r - top * top));
    boxes.push_back({{0, y0 + h / 2, z}, {w, h, thickness}});
  }
}

std::vector<Part> parts() {
  Part outside{"outside", {}, {0.55f, 0.45f, 0.33f, 1}};
  auto& o = outside.boxes;
  // Side walls and the back wall.
  o.push_back({{-kWidth / 2, kWallH / 2, 0}, {kWall, kWallH, kDepth}});
  o.push_back({{kWidth / 2, kWallH / 2, 0}, {kWall, kWallH, kDepth}});
  o.push_back({{0, kWallH / 2, kDepth / 2}, {kWidth, kWallH, kWall}});
  gables(o, kDepth / 2, kWall);
  gables(o, -kDepth / 2, kWall);  // over the opening
  roof(o, 0, 0.3f);
  // The sliding doors, pushed open to both sides of the front.
  o.push_back({{-kWidth / 2 + 2.5f, kWallH / 2, -kDepth / 2 - 0.5f}, {5, kWallH, 0.3f}});
  o.push_back({{kWidth / 2 - 2.5f, kWallH / 2, -kDepth / 2 - 0.5f}, {5, kWallH, 0.3f}});
  // The beam over the opening.
  o.push_back({{0, kWallH - 0.4f, -kDepth / 2}, {kWidth, 0.8f, 0.5f}});

  Part inside{"inside", {}, {0.42f, 0.36f, 0.28f, 1}};
  auto& in = inside.boxes;
  in.push_back({{0, -0.05f, 0}, {kWidth, 0.1f, kDepth}});  // floor
  in.push_back({{-kWidth / 2 + kWall, kWallH / 2, 0}, {0.1f, kWallH, kDepth}});
  in.push_back({{kWidth / 2 - kWall, kWallH / 2, 0}, {0.1f, kWallH, kDepth}});
  in.push_back({{0, kWallH / 2, kDepth / 2 - kWall}, {kWidth, kWallH, 0.1f}});
  roof(in, 0.5f, 0.1f);
  gables(in, kDepth / 2 - kWall, 0.1f);
  gables(in, -kDepth / 2, 0.1f);
  // Trusses across the hall, every 6 m.
  for (int i = 0; i < 5; ++i) {
    const float z = -kDepth / 2 + 3 + 6 * static_cast<float>(i);
    in.push_back({{0, kWallH, z}, {kWidth - 2 * kWall, 0.3f, 0.3f}});
    in.push_back({{-kWidth / 4, kWallH + kRoofRise * 0.45f, z}, {0.25f, kRoofRise * 0.9f, 0.25f}});
    in.push_back({{kWidth / 4, kWallH + kRoofRise * 0.45f, z}, {0.25f, kRoofRise * 0.9f, 0.25f}});
  }
  // A workbench and a shelf at the back, lamps hanging from the trusses.
  in.push_back({{-6, 0.45f, kDepth / 2 - 1.5f}, {5, 0.9f, 1.2f}});
  in.push_back({{6, 1.2f, kDepth / 2 - 0.8f}, {4, 2.4f, 0.6f}});
  for (int i = 0; i < 3; ++i)
    in.push_back({{0, kWallH - 1.2f, -kDepth / 2 + 3 + 12 * static_cast<float>(i)}, {0.6f, 0.3f, 0.6f}});
  return {outside, inside};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-hangar <output folder>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "Models" / "Hangar";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "aerodrome-hangar: cannot create %s\n", dir.string().c_str());
    return 1;
  }
  const std::vector<std::uint8_t> glb = tools::boxPartsGlb(parts(), "aerodrome hangar");
  std::ofstream out(dir / "Hangar.glb", std::ios::binary);
  out.write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
  std::ofstream stamp(dir / "GENERATED.txt");
  stamp << "Built by aerodrome-hangar; do not edit.\n";
  if (!out || !stamp) {
    std::fprintf(stderr, "aerodrome-hangar: cannot write %s\n", dir.string().c_str());
    return 1;
  }
  return 0;
}
