// The heightmaps: each kind of terrain is a signed distance to water (metres, positive on
// land) in a frame turned by the row's `turn`, from which the channels follow:
//   red    the ground: 0 in open water (the bottom, -4 m), rising across a bank some 400 m wide
//          to the land's own level of 0.25 to 0.6 (20 m plus the red scale's share);
//   green, blue  sparse hills (or, with the lake height types' negative scales, lakes), kept
//          off the banks so that water stays water whatever the scales;
//   alpha  the forest mask, off the banks and the pads.
// Town pads and home-base airfields are red 51 with green and blue 0: exactly 20 m.
// Everything is made of smooth functions and blurred once more, so the texels change gently and
// bilinear sampling between them gives no steps; only the pads' inner texels are set exactly.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tools/terrain/terrain_content.hpp"

namespace terrain {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// How far around a pad the ground blends into it, and how much dry land a pad needs around it.
constexpr float kPadBlend = 350.0f;
constexpr float kPadDryMargin = 250.0f;
constexpr float kTownPadRadius = 450.0f;

struct Pad {
  float x = 0, z = 0, radius = 0;
};

std::vector<Pad> padsOf(const Row& row) {
  std::vector<Pad> pads;
  if (row.townAt) pads.push_back({(*row.townAt)[0], (*row.townAt)[1], kTownPadRadius});
  if (row.airfieldRadius > 0) pads.push_back({0, 0, row.airfieldRadius});
  return pads;
}

float phase(int seed, int k) { return hash01(seed, k, 977) * 2 * kPi; }

// The distance field of the kind before the small wobble, in the turned frame (px, pz).
float kindDistance(const Row& row, float px, float pz) {
  const int s = row.seed;
  switch (row.kind) {
    case Kind::land: return 1e4f;
    case Kind::river: {
      const float xc = row.shift + 380 * std::sin(pz / 1700 + phase(s, 1)) + 150 * std::sin(pz / 610 + phase(s, 2));
      return std::fabs(px - xc) - 170;
    }
    case Kind::canal: return std::fabs(px - row.shift) - 120;
    case Kind::delta: {
      // One river from the south splits at the origin into three arms that reach the sea in the
      // north; the land between the arms is low.
      const float coast = 1800 + 200 * std::sin(px / 1300 + phase(s, 1));
      float d = coast - pz;
      if (pz < 0) {
        const float xc = row.shift + 220 * std::sin(pz / 1100 + phase(s, 2));
        d = std::min(d, std::fabs(px - xc) - 190);
      } else {
        for (int k = -1; k <= 1; ++k) {
          const float kf = static_cast<float>(k);
          const float xc =
              row.shift + kf * 0.5f * pz + 80 * std::sin(pz / 500 + phase(s, 3 + k)) * smoothstep(0, 600, pz);
          // An arm that leans by 0.5 is narrower across than along x.
          d = std::min(d, std::fabs(px - xc) * (k == 0 ? 1.0f : 0.894f) - (k == 0 ? 190.0f : 150.0f));
        }
      }
      return d;
    }
    case Kind::seashore: {
      const float coast =
          row.shift + 400 + 250 * std::sin(pz / 1300 + phase(s, 1)) + 100 * std::sin(pz / 530 + phase(s, 2));
      return coast - px;  // land to the west of the coast
    }
    case Kind::strait: {
      const float zc = 200 * std::sin(px / 1700 + phase(s, 1));
      return std::fabs(pz - zc) - 650;
    }
    case Kind::island: {
      const float r = std::hypot(px, pz), a = std::atan2(pz, px);
      const float shore = 1800 + row.shift + 250 * std::sin(3 * a + phase(s, 1)) + 120 * std::sin(5 * a + phase(s, 2));
      return shore - r;
    }
    case Kind::islands:
    case Kind::sea: {
      struct Isle {
        float x, z, r;
      };
      // The islands leave open water around the origin; the sea's two islets lie far out, only
      // as something to see on the horizon.
      static constexpr Isle kIslands[] = {{1500, 900, 650}, {-1400, 1300, 800}, {-700, -1500, 600}, {1700, -1600, 700},
                                          {200, 2900, 500}, {2900, 1700, 550},  {-2900, -300, 700}};
      static constexpr Isle kIslets[] = {{5200, 3600, 700}, {-4800, -5200, 900}};
      float d = -1e4f;
      int k = 0;
      const auto add = [&](const Isle& i) {
        const float a = std::atan2(pz - i.z, px - i.x);
        const float shore =
            i.r * (1 + 0.15f * std::sin(3 * a + phase(s, 10 + k)) + 0.08f * std::sin(5 * a + phase(s, 20 + k)));
        d = std::max(d, shore - std::hypot(px - i.x, pz - i.z));
        ++k;
      };
      if (row.kind == Kind::islands)
        for (const Isle& i : kIslands) add(i);
      else
        for (const Isle& i : kIslets) add(i);
      return d;
    }
    case Kind::count: break;
  }
  return 1e4f;
}

}  // namespace

float landDistance(const Row& row, float x, float z) {
  const float t = row.turn * kPi / 180;
  const float px = x * std::cos(t) + z * std::sin(t);
  const float pz = -x * std::sin(t) + z * std::cos(t);
  float d = kindDistance(row, px, pz);
  if (row.kind != Kind::land) d += 120 * (fbm(x / 600, z / 600, row.seed + 7) - 0.5f);
  return d;
}

bool paintHeightmap(const Row& row, int size, Image& out, std::string& why) {
  const std::vector<Pad> pads = padsOf(row);
  // Every pad stands on dry land with its blend ring and a margin around it.
  for (const Pad& p : pads)
    for (int ring = 0; ring <= 8; ++ring) {
      const float r = (p.radius + kPadBlend) * static_cast<float>(ring) / 8;
      for (int k = 0; k < 48; ++k) {
        const float a = 2 * kPi * static_cast<float>(k) / 48;
        const float x = p.x + r * std::cos(a), z = p.z + r * std::sin(a);
        if (landDistance(row, x, z) < kPadDryMargin) {
          why = "the pad at (" + std::to_string(p.x) + ", " + std::to_string(p.z) + ") reaches the water near (" +
                std::to_string(x) + ", " + std::to_string(z) + ")";
          return false;
        }
      }
    }

  const auto n = static_cast<std::size_t>(size);
  std::vector<std::array<float, 4>> f(n * n);
  const float metresPerTexel = kWorldSize / static_cast<float>(size);
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) {
      // Top row first: the picture's top edge is the north (+z) edge of the world.
      const float x = (static_cast<float>(i) + 0.5f) * metresPerTexel - kWorldSize / 2;
      const float z = kWorldSize / 2 - (static_cast<float>(j) + 0.5f) * metresPerTexel;
      const float s = landDistance(row, x, z);
      const float bank = smoothstep(-150, 250, s);
      const float inland = 0.4f + 0.6f * smoothstep(300, 3000, s);
      const float rise = smoothstep(0.3f, 0.8f, fbm(x / 3000, z / 3000, row.seed));
      float red = (0.25f + 0.35f * row.relief * rise * inland) * bank;
      const float hillMask = smoothstep(150, 700, s);
      float green = row.hills * 0.6f * std::max(0.0f, fbm(x / 1500, z / 1500, row.seed + 1) - 0.5f) * 2.5f * hillMask;
      float blue = row.hills * 0.5f * std::max(0.0f, fbm(x / 900, z / 900, row.seed + 2) - 0.55f) * 3.0f * hillMask;
      // Forest patches: a spread-out noise compared against the row's share of wooded land.
      const float q = std::clamp((fbm(x / 1300, z / 1300, row.seed + 3) - 0.5f) * 2.0f + 0.5f, 0.0f, 1.0f);
      float forest = smoothstep(1 - row.forest - 0.06f, 1 - row.forest + 0.06f, q) * smoothstep(150, 450, s);
      for (const Pad& p : pads) {
        const float d = std::hypot(x - p.x, z - p.z);
        const float w = 1 - smoothstep(p.radius, p.radius + kPadBlend, d);
        red += (0.2f - red) * w;
        green *= 1 - w;
        blue *= 1 - w;
        forest *= smoothstep(p.radius + 100, p.radius + kPadBlend + 150, d);
      }
      f[static_cast<std::size_t>(j) * n + static_cast<std::size_t>(i)] = {red, green, blue, forest};
    }

  // Two [1 2 1] blurs each way (edges held) take off what the creases of the noise leave.
  const auto blur = [&](bool across) {
    std::vector<std::array<float, 4>> g(f.size());
    for (int j = 0; j < size; ++j)
      for (int i = 0; i < size; ++i) {
        const auto at = [&](int di) {
          const int ii = across ? std::clamp(i + di, 0, size - 1) : i;
          const int jj = across ? j : std::clamp(j + di, 0, size - 1);
          return f[static_cast<std::size_t>(jj) * n + static_cast<std::size_t>(ii)];
        };
        const auto a = at(-1), b = at(0), c = at(1);
        auto& o = g[static_cast<std::size_t>(j) * n + static_cast<std::size_t>(i)];
        for (int k = 0; k < 4; ++k)
          o[static_cast<std::size_t>(k)] = 0.25f * a[static_cast<std::size_t>(k)] +
                                           0.5f * b[static_cast<std::size_t>(k)] +
                                           0.25f * c[static_cast<std::size_t>(k)];
      }
    f.swap(g);
  };
  for (int pass = 0; pass < 2; ++pass) {
    blur(true);
    blur(false);
  }

  out = Image(size);
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) {
      const auto& v = f[static_cast<std::size_t>(j) * n + static_cast<std::size_t>(i)];
      out.at(i, j) = {byte(v[0]), byte(v[1]), byte(v[2]), byte(v[3])};
      const float x = (static_cast<float>(i) + 0.5f) * metresPerTexel - kWorldSize / 2;
      const float z = kWorldSize / 2 - (static_cast<float>(j) + 0.5f) * metresPerTexel;
      for (const Pad& p : pads)
        if (std::hypot(x - p.x, z - p.z) <= p.radius) out.at(i, j) = {kPadRed, 0, 0, 0};
    }
  return true;
}

}  // namespace terrain
