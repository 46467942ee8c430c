// aerodrome-town: builds the low-poly models of the town structures and the house atlas.
//
// Eight structure models, one .glb each, with their parts as named nodes: the refinery, the
// storage depot, the fuel tanks, the factory, the airfield, the town anti-aircraft post, the
// headquarters camp and the coal mine. Every model stands on its own origin on flat ground,
// front towards -z, and fits a 300 m block. Parts that can be destroyed are separate nodes, so
// the templates can give each its own hull and keep it out of the town merge.
//
// The house atlas (256 x 256) is addressed by fixed texture coordinates of the house rows
// (u across, v up from the bottom): twelve front-wall cells in v 0..0.59375 (cells 0 and 1 are
// 0.125 high, the others 0.09375, left edges at u 0 and 0.5, a window bay every 0.125 of u),
// the back wall strip at v 0.125..0.21875, four end-wall cells 0.25 wide at v 0.59375..0.6875,
// and five roof rows 0.0625 high from v 0.6875 to 1 (ridge at the top of each row). Every run
// writes the same files.
//
// Usage: aerodrome-town <output folder>   (writes <output>/Models/Town/*.glb and HouseAtlas.png)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "tools/common/glb_file.hpp"

namespace {

using tools::Box;

using Part = tools::BoxPart;

struct Model {
  std::string name;
  std::vector<Part> parts;
};

// A round tank or chimney as a stack of boxes turned in steps (axis-aligned boxes only: the
// steps overlap to close the outline).
void column(std::vector<Box>& b, float x, float z, float radius, float height, float y0 = 0) {
  b.push_back({{x, y0 + height / 2, z}, {2 * radius, height, 2 * radius * 0.55f}});
  b.push_back({{x, y0 + height / 2, z}, {2 * radius * 0.55f, height, 2 * radius}});
  b.push_back({{x, y0 + height / 2, z}, {2 * radius * 0.85f, height, 2 * radius * 0.85f}});
}

std::vector<Model> models() {
  std::vector<Model> m;
  {
    Model r{"Refinery", {}};
    Part tanks{"tanks", {}, {0.55f, 0.55f, 0.5f, 1}};
    for (int i = 0; i < 3; ++i) column(tanks.boxes, -60 + 60 * static_cast<float>(i), 40, 14, 16);
    Part tower{"tower", {}, {0.45f, 0.42f, 0.4f, 1}};
    column(tower.boxes, -40, -40, 5, 45);
    column(tower.boxes, 0, -40, 4, 38);
    tower.boxes.push_back({{-20, 2, -40}, {70, 4, 14}});
    Part pipes{"pipes",
               {{{0, 3, 0}, {140, 1.5f, 1.5f}}, {{-60, 3, 20}, {1.5f, 1.5f, 40}}, {{60, 3, 20}, {1.5f, 1.5f, 40}}},
               {0.35f, 0.3f, 0.28f, 1}};
    r.parts = {tanks, tower, pipes};
    m.push_back(r);
  }
  {
    Model s{"Storage", {}};
    Part sheds{"sheds", {}, {0.6f, 0.5f, 0.38f, 1}};
    for (int i = 0; i < 3; ++i) {
      const float z = -60 + 60 * static_cast<float>(i);
      sheds.boxes.push_back({{0, 6, z}, {90, 12, 30}});
      sheds.boxes.push_back({{0, 13.5f, z}, {92, 3, 20}});
    }
    Part crates{"crates", {}, {0.45f, 0.35f, 0.22f, 1}};
    for (int i = 0; i < 6; ++i) crates.boxes.push_back({{60, 1.5f, -50 + 20 * static_cast<float>(i)}, {6, 3, 6}});
    s.parts = {sheds, crates};
    m.push_back(s);
  }
  {
    Model f{"FuelTank", {}};
    Part tanks{"tanks", {}, {0.7f, 0.7f, 0.66f, 1}};
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j)
        column(tanks.boxes, -35 + 70 * static_cast<float>(i), -35 + 70 * static_cast<float>(j), 16, 14);
    Part bund{
        "bund",
        {{{0, 1, -80}, {180, 2, 2}}, {{0, 1, 80}, {180, 2, 2}}, {{-90, 1, 0}, {2, 2, 160}}, {{90, 1, 0}, {2, 2, 160}}},
        {0.45f, 0.42f, 0.35f, 1}};
    f.parts = {tanks, bund};
    m.push_back(f);
  }
  {
    Model f{"Factory", {}};
    Part halls{"halls", {}, {0.55f, 0.3f, 0.22f, 1}};
    for (int i = 0; i < 4; ++i) {
      const float x = -60 + 40 * static_cast<float>(i);
      halls.boxes.push_back({{x, 8, 0}, {36, 16, 100}});
      halls.boxes.push_back({{x - 6, 18, 0}, {22, 4, 100}});
    }
    Part chimneys{"chimneys", {}, {0.4f, 0.22f, 0.18f, 1}};
    column(chimneys.boxes, -70, 60, 3, 50);
    column(chimneys.boxes, 70, 60, 3, 45);
    f.parts = {halls, chimneys};
    m.push_back(f);
  }
  {
    Model a{"Airfield", {}};
    Part strip{"strip", {{{0, 0.1f, 0}, {40, 0.2f, 500}}}, {0.42f, 0.5f, 0.3f, 1}};
    Part hangars{"hangars", {}, {0.5f, 0.45f, 0.38f, 1}};
    for (int i = 0; i < 3; ++i) {
      hangars.boxes.push_back({{70, 6, -80 + 70 * static_cast<float>(i)}, {30, 12, 40}});
      hangars.boxes.push_back({{70, 13, -80 + 70 * static_cast<float>(i)}, {24, 2, 40}});
    }
    Part tower{"tower", {{{-50, 6, 0}, {8, 12, 8}}, {{-50, 13, 0}, {10, 2, 10}}}, {0.6f, 0.58f, 0.5f, 1}};
    a.parts = {strip, hangars, tower};
    m.push_back(a);
  }
  {
    Model t{"TownAA", {}};
    Part pits{"pits", {}, {0.45f, 0.42f, 0.32f, 1}};
    for (int i = 0; i < 4; ++i) {
      const float x = i % 2 ? 40.0f : -40.0f, z = i < 2 ? 40.0f : -40.0f;
      pits.boxes.push_back({{x, 1, z - 7}, {16, 2, 2}});
      pits.boxes.push_back({{x, 1, z + 7}, {16, 2, 2}});
      pits.boxes.push_back({{x - 7, 1, z}, {2, 2, 16}});
      pits.boxes.push_back({{x + 7, 1, z}, {2, 2, 16}});
    }
    Part bunker{"bunker", {{{0, 2.5f, 0}, {24, 5, 14}}}, {0.5f, 0.5f, 0.46f, 1}};
    t.parts = {pits, bunker};
    m.push_back(t);
  }
  {
    Model h{"HQ", {}};
    Part house{"house", {{{0, 7, 0}, {40, 14, 20}}, {{0, 16, 0}, {42, 4, 14}}}, {0.62f, 0.56f, 0.46f, 1}};
    Part tents{"tents", {}, {0.45f, 0.47f, 0.32f, 1}};
    for (int i = 0; i < 6; ++i) {
      const float x = -75 + 30 * static_cast<float>(i);
      tents.boxes.push_back({{x, 1.5f, 50}, {10, 3, 14}});
      tents.boxes.push_back({{x, 3.5f, 50}, {5, 1, 14}});
    }
    h.parts = {house, tents};
    m.push_back(h);
  }
  {
    Model c{"CoalMine", {}};
    Part headframe{"headframe", {}, {0.32f, 0.28f, 0.26f, 1}};
    headframe.boxes.push_back({{-5, 15, 0}, {1.5f, 30, 1.5f}});
    headframe.boxes.push_back({{5, 15, 0}, {1.5f, 30, 1.5f}});
    headframe.boxes.push_back({{0, 30, 0}, {12, 2, 4}});
    headframe.boxes.push_back({{0, 5, 20}, {24, 10, 20}});
    Part heaps{"heaps", {}, {0.12f, 0.12f, 0.13f, 1}};
    for (int i = 0; i < 3; ++i) {
      const float x = -60 + 50 * static_cast<float>(i);
      heaps.boxes.push_back({{x, 4, -60}, {30, 8, 30}});
      heaps.boxes.push_back({{x, 9, -60}, {16, 4, 16}});
    }
    c.parts = {headframe, heaps};
    m.push_back(c);
  }
  return m;
}

// ---- the house atlas ----

constexpr int kSize = 256;

struct Rgb {
  float r, g, b;
};

class Atlas {
 public:
  Atlas() : px_(static_cast<std::size_t>(kSize) * kSize * 3, 0) {}
  // Fills the rectangle u0..u1, v0..v1 (v up) with colour c.
  void fill(float u0, float v0, float u1, float v1, Rgb c) {
    const int x0 = toPx(u0), x1 = toPx(u1), y0 = toPx(v0), y1 = toPx(v1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) set(x, y, c);
  }
  [[nodiscard]] const std::vector<std::uint8_t>& pixels() const { return px_; }

 private:
  static int toPx(float t) { return std::clamp(static_cast<int>(std::lround(t * kSize)), 0, kSize); }
  void set(int x, int y, Rgb c) {
    // Rows in the file run from the top; v runs up.
    const std::size_t i = (static_cast<std::size_t>(kSize - 1 - y) * kSize + static_cast<std::size_t>(x)) * 3;
    px_[i] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255);
    px_[i + 1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255);
    px_[i + 2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255);
  }
  std::vector<std::uint8_t> px_;
};

// A wall cell: plaster with a window bay every 0.125 of u (one 5 m repeat), a door in cell 0.
void wallCell(Atlas& a, float u0, float v0, float w, float h, Rgb plaster, bool door) {
  a.fill(u0, v0, u0 + w, v0 + h, plaster);
  const Rgb glass{0.18f, 0.2f, 0.24f}, frame{0.9f, 0.88f, 0.82f};
  const int bays = static_cast<int>(std::lround(w / 0.125f));
  for (int k = 0; k < bays; ++k) {
    const float u = u0 + 0.125f * static_cast<float>(k);
    a.fill(u + 0.035f, v0 + h * 0.45f, u + 0.09f, v0 + h * 0.85f, frame);
    a.fill(u + 0.04f, v0 + h * 0.5f, u + 0.085f, v0 + h * 0.8f, glass);
    if (door && k == 0) a.fill(u + 0.045f, v0, u + 0.08f, v0 + h * 0.35f, {0.32f, 0.2f, 0.12f});
  }
}

Atlas houseAtlas() {
  Atlas a;
  const Rgb plasters[12] = {{0.86f, 0.8f, 0.68f}, {0.78f, 0.66f, 0.52f}, {0.9f, 0.87f, 0.8f},   {0.7f, 0.45f, 0.35f},
                            {0.82f, 0.76f, 0.6f}, {0.66f, 0.6f, 0.52f},  {0.88f, 0.84f, 0.72f}, {0.6f, 0.38f, 0.3f},
                            {0.8f, 0.8f, 0.76f},  {0.74f, 0.7f, 0.58f},  {0.92f, 0.9f, 0.84f},  {0.68f, 0.52f, 0.4f}};
  // Front walls: cells 0 and 1 at the bottom, 0.125 high; cells 2 to 11 above, 0.09375 high.
  for (int w = 0; w < 12; ++w) {
    const float u = static_cast<float>(w % 2) * 0.5f;
    const int band = (w - 2) / 2;  // whole pairs of cells above the first two
    const float v = w < 2 ? 0 : 0.125f + static_cast<float>(band) * 0.09375f;
    const float h = w < 2 ? 0.125f : 0.09375f;
    wallCell(a, u, v, 0.5f, h, plasters[w], w < 2);
  }
  // The back wall strip shares the rows of cells 2 and 3: the same plaster with small windows.
  // End walls: four cells 0.25 wide, plain or with one small window under the gable.
  const Rgb ends[4] = {{0.84f, 0.78f, 0.66f}, {0.72f, 0.6f, 0.48f}, {0.88f, 0.86f, 0.8f}, {0.66f, 0.44f, 0.34f}};
  for (int s = 0; s < 4; ++s) {
    const float u = 0.25f * static_cast<float>(s);
    a.fill(u, 0.59375f, u + 0.25f, 0.6875f, ends[s]);
    if (s % 2) a.fill(u + 0.11f, 0.64f, u + 0.14f, 0.67f, {0.18f, 0.2f, 0.24f});
  }
  // Roofs: five rows of tiles in light greys, which the vertex colour tints; the ridge line at
  // the top of each row.
  for (int r = 0; r < 5; ++r) {
    const float v = 0.6875f + 0.0625f * static_cast<float>(r);
    const float base = 0.95f - 0.07f * static_cast<float>(r);
    a.fill(0, v, 1, v + 0.0625f, {base, base, base});
    for (int k = 1; k < 4; ++k) {
      const float line = v + 0.0625f * static_cast<float>(k) / 4;
      a.fill(0, line, 1, line + 1.0f / kSize, {base * 0.8f, base * 0.8f, base * 0.8f});
    }
    a.fill(0, v + 0.0625f - 2.0f / kSize, 1, v + 0.0625f, {base * 0.7f, base * 0.7f, base * 0.7f});
  }
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-town <output folder>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "Models" / "Town";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "aerodrome-town: cannot create %s\n", dir.string().c_str());
    return 1;
  }
  bool ok = true;
  for (const Model& m : models()) {
    const std::vector<std::uint8_t> glb = tools::boxPartsGlb(m.parts, "aerodrome town");
    std::ofstream out(dir / (m.name + ".glb"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
    ok = ok && static_cast<bool>(out);
  }
  const Atlas atlas = houseAtlas();
  ok = ok && stbi_write_png((dir / "HouseAtlas.png").string().c_str(), kSize, kSize, 3, atlas.pixels().data(),
                            kSize * 3) != 0;
  std::ofstream stamp(dir / "GENERATED.txt");
  stamp << "Built by aerodrome-town; do not edit.\n";
  if (!ok || !stamp) {
    std::fprintf(stderr, "aerodrome-town: cannot write %s\n", dir.string().c_str());
    return 1;
  }
  return 0;
}
