// aerodrome-trees: draws the forest's tree atlases.
//
// Each atlas holds six tree pictures in 3 columns by 2 rows of 128 x 128 pixel cells, upright,
// every tree standing on the bottom edge of its cell and centred in it (the billboard mesh puts a
// cell's bottom edge on the ground). Alpha is the tree's coverage with a soft one-pixel rim;
// uncovered texels carry the tree's mean colour, so filtering never pulls a dark fringe in.
// The pictures are neutral in light: the tree shader lights their left and right halves.
//
//   MISSIONS/Textures/Trees_Broadleaf.png  round crowns of summer woods
//   MISSIONS/Textures/Trees_Palm.png       palms with drooping fronds
//   MISSIONS/Textures/Trees_Fir.png        snow-laden firs
//
// Shapes are drawn from fixed seeds, so every run writes the same files.
//
// Usage: aerodrome-trees <output folder>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kCell = 128;
constexpr int kColumns = 3;
constexpr int kRows = 2;
constexpr int kWidth = kCell * kColumns;
constexpr int kHeight = kCell * kRows;
constexpr float kPi = 3.14159265f;

struct Rgb {
  float r, g, b;
};

// A small deterministic generator (xorshift), so the pictures never depend on the library.
class Rng {
 public:
  explicit Rng(std::uint32_t seed) : s_(seed ? seed : 1u) {}
  float next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<float>(s_ & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
  }
  float range(float a, float b) { return a + (b - a) * next(); }

 private:
  std::uint32_t s_;
};

float hash01(int x, int y, std::uint32_t seed) {
  std::uint32_t h =
      static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// One cell being drawn: coverage and colour per pixel, in cell coordinates with (0, 0) at the
// bottom-left and y up (u and v from 0 to 1).
struct Cell {
  std::array<float, kCell * kCell> alpha{};
  std::array<Rgb, kCell * kCell> color{};

  // Paints every pixel whose centre has a signed distance d(u, v) below 0 (in cell units); the
  // rim of one pixel is blended.
  void paint(const std::function<float(float, float)>& d, const std::function<Rgb(float, float, int, int)>& shade) {
    for (int y = 0; y < kCell; ++y) {
      for (int x = 0; x < kCell; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / kCell;
        const float v = (static_cast<float>(y) + 0.5f) / kCell;
        const float cover = std::clamp(0.5f - d(u, v) * kCell, 0.0f, 1.0f);
        if (cover <= 0) continue;
        const std::size_t i = static_cast<std::size_t>(y) * kCell + static_cast<std::size_t>(x);
        const Rgb c = shade(u, v, x, y);
        const float a = alpha[i];
        const float na = a + cover * (1 - a);
        color[i] = {color[i].r + (c.r - color[i].r) * cover, color[i].g + (c.g - color[i].g) * cover,
                    color[i].b + (c.b - color[i].b) * cover};
        alpha[i] = na;
      }
    }
  }
};

float circle(float u, float v, float cu, float cv, float r) { return std::hypot(u - cu, v - cv) - r; }

// Distance to the segment a-b minus a half width.
float segment(float u, float v, float au, float av, float bu, float bv, float halfWidth) {
  const float du = bu - au, dv = bv - av;
  const float len2 = du * du + dv * dv;
  const float t = len2 > 0 ? std::clamp(((u - au) * du + (v - av) * dv) / len2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(u - (au + t * du), v - (av + t * dv)) - halfWidth;
}

Rgb bark(int x, int y, std::uint32_t seed) {
  const float g = 0.8f + 0.4f * hash01(x / 2, y, seed);
  return {0.30f * g, 0.21f * g, 0.13f * g};
}

void broadleaf(Cell& c, int variant) {
  Rng rnd(101u + static_cast<std::uint32_t>(variant) * 7919u);
  const float trunkTop = rnd.range(0.28f, 0.38f);
  const float trunkW = rnd.range(0.025f, 0.04f);
  c.paint([&](float u, float v) { return segment(u, v, 0.5f, 0.0f, 0.5f, trunkTop + 0.1f, trunkW); },
          [&](float, float, int x, int y) { return bark(x, y, 5); });
  // The crown: overlapping round clusters, darker towards the bottom and the inside.
  const int blobs = 9;
  std::vector<std::array<float, 3>> b;
  for (int i = 0; i < blobs; ++i) {
    const float ang = rnd.range(0, 2 * kPi);
    const float rad = rnd.range(0.0f, 0.2f);
    b.push_back({0.5f + rad * std::cos(ang) * 1.1f, rnd.range(trunkTop + 0.22f, 0.74f) + 0.12f * std::sin(ang),
                 rnd.range(0.13f, 0.2f)});
  }
  const Rgb leaf{rnd.range(0.18f, 0.24f), rnd.range(0.36f, 0.44f), rnd.range(0.10f, 0.15f)};
  c.paint(
      [&](float u, float v) {
        float d = 1e9f;
        for (const auto& k : b) d = std::min(d, circle(u, v, k[0], k[1], k[2]));
        // Ragged leaf edge.
        return d + 0.012f * hash01(static_cast<int>(u * 40), static_cast<int>(v * 40), 17);
      },
      [&](float u, float v, int x, int y) {
        const float grain = 0.75f + 0.5f * hash01(x / 2, y / 2, 29);
        const float up = 0.75f + 0.35f * std::clamp((v - 0.35f) / 0.5f, 0.0f, 1.0f);
        const float edge = 1.0f - 0.15f * std::abs(u - 0.5f);
        const float s = grain * up * edge;
        return Rgb{leaf.r * s, leaf.g * s, leaf.b * s};
      });
}

void palm(Cell& c, int variant) {
  Rng rnd(211u + static_cast<std::uint32_t>(variant) * 104729u);
  const float lean = rnd.range(-0.12f, 0.12f);
  const float topV = rnd.range(0.68f, 0.8f);
  const float topU = 0.5f + lean;
  // A slightly bent trunk in a few segments, thinner at the top.
  constexpr int kParts = 6;
  for (int i = 0; i < kParts; ++i) {
    const float t0 = static_cast<float>(i) / kParts, t1 = static_cast<float>(i + 1) / kParts;
    const auto at = [&](float t) { return 0.5f + lean * t * t; };
    const float w = 0.03f - 0.012f * t0;
    c.paint([&](float u, float v) { return segment(u, v, at(t0), t0 * topV, at(t1), t1 * topV, w); },
            [&](float, float v, int x, int y) {
              const Rgb k = bark(x, y, 9);
              const float ring = 0.85f + 0.15f * std::sin(v * 160);
              return Rgb{k.r * ring * 1.2f, k.g * ring * 1.15f, k.b * ring};
            });
  }
  // Fronds: drooping arcs from the crown, a little wider in the middle.
  const int fronds = 8;
  const Rgb leaf{rnd.range(0.20f, 0.26f), rnd.range(0.40f, 0.48f), rnd.range(0.10f, 0.14f)};
  for (int f = 0; f < fronds; ++f) {
    const float ang = (static_cast<float>(f) + rnd.range(-0.3f, 0.3f)) * 2 * kPi / fronds;
    const float len = rnd.range(0.3f, 0.42f);
    const float dirU = std::cos(ang);
    const float rise = std::sin(ang) * 0.5f + 0.15f;
    constexpr int kSteps = 8;
    for (int s = 0; s < kSteps; ++s) {
      const float t0 = static_cast<float>(s) / kSteps, t1 = static_cast<float>(s + 1) / kSteps;
      const auto pu = [&](float t) { return topU + dirU * len * t; };
      const auto pv = [&](float t) { return topV + (rise * t - 0.9f * t * t) * len; };
      const float w = 0.022f * std::sin(kPi * (0.15f + 0.85f * t0)) + 0.004f;
      c.paint([&](float u, float v) { return segment(u, v, pu(t0), pv(t0), pu(t1), pv(t1), w); },
              [&](float, float, int x, int y) {
                const float g = 0.8f + 0.35f * hash01(x, y, 41);
                return Rgb{leaf.r * g, leaf.g * g, leaf.b * g};
              });
    }
  }
}

void fir(Cell& c, int variant) {
  Rng rnd(307u + static_cast<std::uint32_t>(variant) * 15485863u);
  c.paint([&](float u, float v) { return segment(u, v, 0.5f, 0.0f, 0.5f, 0.2f, 0.025f); },
          [&](float, float, int x, int y) { return bark(x, y, 13); });
  const int tiers = 4 + variant % 2;
  const float baseW = rnd.range(0.3f, 0.38f);
  const float top = rnd.range(0.9f, 0.97f);
  const float bottom = 0.1f;
  for (int i = 0; i < tiers; ++i) {
    // Each tier a triangle, narrower and higher than the one below it.
    const float t = static_cast<float>(i) / static_cast<float>(tiers);
    const float v0 = bottom + (top - bottom) * t * 0.85f;
    const float v1 = std::min(top, v0 + (top - bottom) * 0.42f);
    const float w = baseW * (1.0f - 0.7f * t);
    const auto inside = [=](float u, float v) {
      // Signed distance-like value of the triangle (v0 .. v1, half width w at the bottom).
      const float h = (v - v0) / (v1 - v0);
      const float half = w * (1 - h);
      return std::max({v0 - v, v - v1, std::abs(u - 0.5f) - half}) * 0.7f;
    };
    c.paint(inside, [&, v0, v1, w](float u, float v, int x, int y) {
      const float h = std::clamp((v - v0) / (v1 - v0), 0.0f, 1.0f);
      const float half = w * (1 - h);
      // Snow lies on the upper face of every tier, thickest near its middle.
      const float edge = half > 0 ? std::abs(u - 0.5f) / half : 1.0f;
      const float snow = std::clamp((h - 0.25f - 0.5f * edge) * 3.0f + 0.25f * hash01(x, y, 53) +
                                        0.35f * (1.0f - static_cast<float>(std::abs(y % 9 - 4)) / 4.0f) * (h > 0.2f),
                                    0.0f, 1.0f);
      const float g = 0.8f + 0.3f * hash01(x / 2, y / 2, 59);
      const Rgb needle{0.08f * g, 0.20f * g, 0.13f * g};
      const Rgb white{0.86f, 0.9f, 0.95f};
      return Rgb{needle.r + (white.r - needle.r) * snow, needle.g + (white.g - needle.g) * snow,
                 needle.b + (white.b - needle.b) * snow};
    });
  }
}

std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

bool writeAtlas(const std::filesystem::path& file, const std::function<void(Cell&, int)>& draw) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
  for (int k = 0; k < kColumns * kRows; ++k) {
    Cell cell;
    draw(cell, k);
    // The mean colour of the covered texels fills the uncovered ones.
    Rgb mean{0, 0, 0};
    float weight = 0;
    for (std::size_t i = 0; i < cell.alpha.size(); ++i) {
      mean = {mean.r + cell.color[i].r * cell.alpha[i], mean.g + cell.color[i].g * cell.alpha[i],
              mean.b + cell.color[i].b * cell.alpha[i]};
      weight += cell.alpha[i];
    }
    if (weight > 0) mean = {mean.r / weight, mean.g / weight, mean.b / weight};
    // Picture k sits in column k mod 3 and row k div 3 counted from the bottom of the texture;
    // the file is written top row first.
    const int col = k % kColumns;
    const int row = k / kColumns;
    for (int y = 0; y < kCell; ++y) {
      for (int x = 0; x < kCell; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * kCell + static_cast<std::size_t>(x);
        const float a = cell.alpha[i];
        const Rgb c = a > 0 ? cell.color[i] : mean;
        const int fileY = kHeight - 1 - (row * kCell + y);
        const int fileX = col * kCell + x;
        std::uint8_t* p = &px[(static_cast<std::size_t>(fileY) * kWidth + static_cast<std::size_t>(fileX)) * 4];
        p[0] = channel(c.r);
        p[1] = channel(c.g);
        p[2] = channel(c.b);
        p[3] = channel(a);
      }
    }
  }
  return stbi_write_png(file.string().c_str(), kWidth, kHeight, 4, px.data(), kWidth * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-trees <output folder>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "MISSIONS" / "Textures";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "aerodrome-trees: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  const struct {
    const char* name;
    std::function<void(Cell&, int)> draw;
  } atlases[] = {{"Trees_Broadleaf.png", broadleaf}, {"Trees_Palm.png", palm}, {"Trees_Fir.png", fir}};
  for (const auto& a : atlases) {
    const std::filesystem::path file = dir / a.name;
    if (!writeAtlas(file, a.draw)) {
      std::fprintf(stderr, "aerodrome-trees: cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  return 0;
}
