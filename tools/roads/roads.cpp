// aerodrome-roads: the surfaces of the roads and railways and the models of the bridges that
// carry them over water, written into the generated content folder:
//
//   ROADS/Textures/<Set>_Road.png   512 x 256, one 20 m repeat of a road strip for each climate's
//                                   material set: the earth shoulders, a packed gravel lane with
//                                   two worn wheel tracks and a grassy crown between them
//   ROADS/Textures/<Set>_Rail.png   512 x 256, one 16 m repeat of a railway strip: the shoulders,
//                                   a ballast bed, 24 wooden ties and the two rails over them
//   Models/Bridges/Bridge_stone_road.glb   meshes "span" (a 60 m masonry arch between two half
//                                   piers, with deck and parapets) and "end" (the abutment)
//   Models/Bridges/Bridge_steel_train.glb  meshes "span" (a 60 m steel truss with its deck),
//                                   "pier" (the masonry half piers under its ends) and "end"
//
// A road strip's texture coordinates run u along the road (one repeat per strip width times two)
// and v across it, from the outer right edge (1) over the lane's edges (0.75, 0.25) to the outer
// left edge (0), so everything across the road is drawn along the picture's rows and every
// picture tiles along its columns. The sets' colours follow their ground: a winter road is
// trodden snow and slush between white shoulders, a desert road pale sand.
//
// A span's deck top is its origin's height and it reaches exactly from z = -30 to z = 30, so its
// renderer's bounds give the bridge its 60 m span length; piers stand half under each end, so
// two neighbouring spans meet over one whole pier. The end piece lies behind z = -30, under the
// last stretch of road before the bridge. Everything depends only on fixed numbers, so every run
// writes the same files.
//
// Usage: aerodrome-roads <output folder>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/common/glb_file.hpp"
#include "tools/common/rgba_image.hpp"
#include "tools/common/value_noise.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kLength = 512;  // texels along the road, one repeat
constexpr int kAcross = 256;  // texels across the strip

// ---- the strip textures ---------------------------------------------------------------------

struct Rgb {
  float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

float smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Value noise whose lattice wraps every `period` cells along x, so a picture tiles along u.
float wrapNoise(float x, float y, int seed, int period) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const auto at = [&](int i, int j) { return toolnoise::hash(((i % period) + period) % period, j, seed); };
  const float a = at(xi, yi), b = at(xi + 1, yi), c = at(xi, yi + 1), d = at(xi + 1, yi + 1);
  const float lo = a + (b - a) * sx, hi = c + (d - c) * sx;
  return lo + (hi - lo) * sy;
}

// Three octaves in [0, 1]; the lowest wraps `period` times along a repeat.
float fbm(float u, float v, int seed, int period) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < 3; ++o) {
    const int p = period << o;
    sum += amp * wrapNoise(u * static_cast<float>(p), v * static_cast<float>(p), seed + o * 53, p);
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

// The colours of one climate's strips.
struct Climate {
  const char* name;  // the file-name spelling of the material set
  Rgb verge;         // the shoulders: earth and grass of the embankment
  Rgb lane;          // the road's surface
  Rgb track;         // the worn wheel tracks
  Rgb ballast;       // the railway's stone bed
  Rgb tie;           // the wooden ties
};

constexpr std::array<Climate, 5> kClimates = {{
    {"England",
     {0.30f, 0.36f, 0.18f},
     {0.50f, 0.44f, 0.34f},
     {0.36f, 0.31f, 0.24f},
     {0.46f, 0.44f, 0.41f},
     {0.27f, 0.19f, 0.13f}},
    {"Europe",
     {0.36f, 0.38f, 0.20f},
     {0.58f, 0.50f, 0.38f},
     {0.42f, 0.35f, 0.26f},
     {0.50f, 0.47f, 0.43f},
     {0.28f, 0.20f, 0.13f}},
    {"Pacific",
     {0.30f, 0.40f, 0.16f},
     {0.66f, 0.46f, 0.32f},
     {0.50f, 0.33f, 0.23f},
     {0.52f, 0.48f, 0.43f},
     {0.30f, 0.21f, 0.14f}},
    {"Winter",
     {0.80f, 0.82f, 0.86f},
     {0.66f, 0.64f, 0.62f},
     {0.48f, 0.45f, 0.42f},
     {0.62f, 0.62f, 0.64f},
     {0.26f, 0.19f, 0.14f}},
    {"Africa",
     {0.60f, 0.52f, 0.34f},
     {0.76f, 0.65f, 0.46f},
     {0.62f, 0.51f, 0.35f},
     {0.62f, 0.56f, 0.47f},
     {0.30f, 0.22f, 0.15f}},
}};

constexpr Rgb kSteel{0.58f, 0.58f, 0.60f};
constexpr Rgb kRust{0.30f, 0.22f, 0.17f};

// The lane's half width in v: the lane runs from 0.25 to 0.75.
constexpr float kLaneHalf = 0.25f;

// A road: v measured from the centre line, d in 0..0.5.
Rgb roadTexel(const Climate& c, float u, float v, int seed) {
  const float d = std::fabs(v - 0.5f);
  const float patch = fbm(u, v, seed, 4);
  const float grain = toolnoise::hash(static_cast<int>(u * kLength), static_cast<int>(v * kAcross), seed + 9);
  if (d > kLaneHalf) {
    // The shoulders: grass and earth, barer near the lane.
    const float bare = 1 - smooth(kLaneHalf, 0.45f, d);
    Rgb g = mix(scale(c.verge, 0.85f), scale(c.verge, 1.15f), patch);
    g = mix(g, mix(c.lane, c.track, 0.5f), 0.45f * bare * fbm(u, v, seed + 3, 8));
    return mix(g, scale(g, 0.8f), 0.3f * grain);
  }
  // Gravel and packed earth, a little darker toward the edges.
  Rgb s = mix(scale(c.lane, 0.9f), scale(c.lane, 1.08f), patch);
  s = mix(s, scale(s, 0.88f), smooth(0.15f, kLaneHalf, d));
  // Two pairs of wheel tracks, one for each direction, with a wandering line.
  const float wander = 0.012f * (fbm(u, 0.3f, seed + 5, 2) - 0.5f);
  const float t = std::min({std::fabs(d - 0.05f + wander), std::fabs(d - 0.16f + wander)});
  const float rut = 1 - smooth(0.006f, 0.022f, t);
  s = mix(s, c.track, 0.65f * rut * (0.7f + 0.3f * fbm(u, v, seed + 7, 16)));
  // A grassy crown down the middle where no wheel goes.
  const float crown = (1 - smooth(0.0f, 0.02f, d)) * smooth(0.45f, 0.7f, fbm(u, v, seed + 11, 8));
  s = mix(s, c.verge, 0.5f * crown);
  return mix(s, scale(s, 0.82f), 0.35f * grain);
}

// A railway: the ballast bed across the lane, ties every 1/24 of the repeat, two rails.
Rgb railTexel(const Climate& c, float u, float v, int seed) {
  const float d = std::fabs(v - 0.5f);
  const float patch = fbm(u, v, seed, 4);
  const float grain = toolnoise::hash(static_cast<int>(u * kLength), static_cast<int>(v * kAcross), seed + 9);
  if (d > kLaneHalf) {
    const Rgb g = mix(scale(c.verge, 0.85f), scale(c.verge, 1.12f), patch);
    return mix(g, scale(g, 0.8f), 0.3f * grain);
  }
  // Ballast stones: coarse speckle over the bed, darker toward its foot.
  const float stones = toolnoise::hash(static_cast<int>(u * kLength / 2), static_cast<int>(v * kAcross / 2), seed + 4);
  Rgb s = mix(scale(c.ballast, 0.78f), scale(c.ballast, 1.15f), 0.6f * stones + 0.4f * patch);
  s = mix(s, mix(s, c.verge, 0.4f), smooth(0.17f, kLaneHalf, d));
  // 24 ties a repeat, 2.6 m long on a 16 m strip (v within 0.081 of the centre line).
  const float along = std::fmod(u * 24, 1.0f);
  const bool onTie = along > 0.2f && along < 0.6f && d < 0.081f;
  if (onTie) {
    const float wood = fbm(u * 4, v, seed + 13, 16);
    s = mix(scale(c.tie, 0.85f), scale(c.tie, 1.2f), 0.5f * wood + 0.5f * grain);
  }
  // The rails, 1.435 m apart: a bright running surface on a rusty foot.
  const float rail = std::fabs(d - 0.0448f);
  if (rail < 0.0045f) s = rail < 0.002f ? mix(kSteel, scale(kSteel, 0.8f), grain) : kRust;
  return s;
}

tools::RgbaImage paintStrip(const Climate& c, bool railway, int seed) {
  tools::RgbaImage img(kLength, kAcross);
  for (int y = 0; y < kAcross; ++y)
    for (int x = 0; x < kLength; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kLength;
      const float v = (static_cast<float>(y) + 0.5f) / kAcross;
      const Rgb t = railway ? railTexel(c, u, v, seed) : roadTexel(c, u, v, seed);
      img.at(x, y) = {tools::toByte(t.r), tools::toByte(t.g), tools::toByte(t.b), 255};
    }
  return img;
}

// ---- the bridge models ----------------------------------------------------------------------

struct P3 {
  float x, y, z;
};
P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 operator*(P3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P3 cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
P3 unit(P3 a) {
  const float l = std::sqrt(dot(a, a));
  return l > 0 ? a * (1 / l) : P3{0, 1, 0};
}

// A flat-shaded mesh in our left-handed frame (z forward). Faces are given with a direction
// pointing out of the solid; the writer turns them into glTF's right-handed frame (z negated)
// and orders each triangle so that it runs counter-clockwise seen from outside, glTF's front.
struct Shape {
  std::vector<float> pos, nor;
  std::vector<std::uint16_t> idx;
  P3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};

  void quad(P3 a, P3 b, P3 c, P3 d, P3 outward) {
    // Into glTF's frame.
    const auto g = [](P3 p) { return P3{p.x, p.y, -p.z}; };
    a = g(a), b = g(b), c = g(c), d = g(d), outward = g(outward);
    P3 n = cross(b - a, c - a);
    if (dot(n, n) < 1e-12f) n = cross(c - a, d - a);
    if (dot(n, outward) < 0) {
      std::swap(b, d);
      n = n * -1;
    }
    n = unit(n);
    const auto base = static_cast<std::uint16_t>(pos.size() / 3);
    for (const P3& p : {a, b, c, d}) {
      pos.insert(pos.end(), {p.x, p.y, p.z});
      nor.insert(nor.end(), {n.x, n.y, n.z});
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    idx.insert(idx.end(), {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2), base,
                           static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)});
  }

  // A box between two corners, axis-aligned.
  void box(P3 from, P3 to) {
    const P3 l{std::min(from.x, to.x), std::min(from.y, to.y), std::min(from.z, to.z)};
    const P3 h{std::max(from.x, to.x), std::max(from.y, to.y), std::max(from.z, to.z)};
    quad({h.x, l.y, l.z}, {h.x, h.y, l.z}, {h.x, h.y, h.z}, {h.x, l.y, h.z}, {1, 0, 0});
    quad({l.x, l.y, l.z}, {l.x, h.y, l.z}, {l.x, h.y, h.z}, {l.x, l.y, h.z}, {-1, 0, 0});
    quad({l.x, h.y, l.z}, {h.x, h.y, l.z}, {h.x, h.y, h.z}, {l.x, h.y, h.z}, {0, 1, 0});
    quad({l.x, l.y, l.z}, {h.x, l.y, l.z}, {h.x, l.y, h.z}, {l.x, l.y, h.z}, {0, -1, 0});
    quad({l.x, l.y, h.z}, {h.x, l.y, h.z}, {h.x, h.y, h.z}, {l.x, h.y, h.z}, {0, 0, 1});
    quad({l.x, l.y, l.z}, {h.x, l.y, l.z}, {h.x, h.y, l.z}, {l.x, h.y, l.z}, {0, 0, -1});
  }

  // A beam of square section `w` from p to q, for the truss's slanted members.
  void beam(P3 p, P3 q, float w) {
    const P3 d = unit(q - p);
    const P3 side = std::fabs(d.y) > 0.99f ? P3{1, 0, 0} : unit(cross({0, 1, 0}, d));
    const P3 up = cross(d, side);
    const float r = w / 2;
    const P3 o[4] = {side * r + up * r, side * -r + up * r, side * -r + up * -r, side * r + up * -r};
    for (int k = 0; k < 4; ++k) {
      const P3 a = o[k], b = o[(k + 1) % 4];
      quad(p + a, q + a, q + b, p + b, a + b);
    }
    quad(p + o[0], p + o[1], p + o[2], p + o[3], d * -1);
    quad(q + o[0], q + o[1], q + o[2], q + o[3], d);
  }
};

// A named mesh of the model, drawn in one flat colour (the templates give the real material).
struct Part {
  std::string name;
  Shape shape;
  std::array<float, 4> colour;
};

std::vector<std::uint8_t> partsGlb(const std::vector<Part>& parts) {
  std::vector<tools::MeshPart> out;
  out.reserve(parts.size());
  for (const Part& p : parts) {
    const Shape& s = p.shape;
    out.push_back({p.name,
                   s.pos,
                   s.nor,
                   s.idx,
                   {s.lo.x, s.lo.y, s.lo.z},
                   {s.hi.x, s.hi.y, s.hi.z},
                   {p.colour[0], p.colour[1], p.colour[2], p.colour[3]}});
  }
  return tools::meshPartsGlb(out, "aerodrome-roads");
}

constexpr float kHalfSpan = 30;  // a span reaches from -30 to 30 along z
constexpr float kFooting = -24;  // piers and abutments reach below the water (deck at 20 m)
constexpr std::array<float, 4> kStoneColour{0.58f, 0.54f, 0.48f, 1};
constexpr std::array<float, 4> kSteelColour{0.24f, 0.25f, 0.27f, 1};

// The stone road bridge: one segmental arch between two half piers, spandrel walls up to the
// deck, parapets along both sides.
Part stoneSpan() {
  constexpr float kHalfWidth = 7, kPierHalf = 7.6f, kPierThick = 3;
  constexpr float kSpring = -17, kCrown = -4.5f, kSlices = 24;
  const float chord = kHalfSpan - kPierThick;
  const float rise = kCrown - kSpring;
  const float radius = (chord * chord + rise * rise) / (2 * rise);
  const auto arch = [&](float z) { return kCrown - radius + std::sqrt(radius * radius - z * z); };
  Shape s;
  // Deck surface over the whole span, at the origin's height.
  s.quad({-kHalfWidth, 0, -kHalfSpan}, {kHalfWidth, 0, -kHalfSpan}, {kHalfWidth, 0, kHalfSpan},
         {-kHalfWidth, 0, kHalfSpan}, {0, 1, 0});
  for (int i = 0; i < static_cast<int>(kSlices); ++i) {
    const float z0 = -chord + 2 * chord * static_cast<float>(i) / kSlices;
    const float z1 = -chord + 2 * chord * static_cast<float>(i + 1) / kSlices;
    const float y0 = arch(z0), y1 = arch(z1);
    for (const float side : {-1.0f, 1.0f}) {
      const float x = side * kHalfWidth;
      s.quad({x, y0, z0}, {x, y1, z1}, {x, 0, z1}, {x, 0, z0}, {side, 0, 0});
    }
    // The underside of the arch faces down toward the river.
    s.quad({-kHalfWidth, y0, z0}, {kHalfWidth, y0, z0}, {kHalfWidth, y1, z1}, {-kHalfWidth, y1, z1},
           {0, -1, -(z0 + z1) / (2 * radius)});
  }
  // The half piers under both ends, a little proud of the walls, and a string course.
  s.box({-kPierHalf, kFooting, -kHalfSpan}, {kPierHalf, 0, -kHalfSpan + kPierThick});
  s.box({-kPierHalf, kFooting, kHalfSpan - kPierThick}, {kPierHalf, 0, kHalfSpan});
  for (const float side : {-1.0f, 1.0f}) {
    s.box({side * 6.2f, 0, -kHalfSpan}, {side * 7.2f, 1.2f, kHalfSpan});
    s.box({side * 7.0f, -1.1f, -kHalfSpan}, {side * 7.3f, -0.6f, kHalfSpan});
  }
  return {"span", std::move(s), kStoneColour};
}

// An abutment behind z = -30: a masonry block into the bank with the parapets' ends.
Part abutment(float halfWidth) {
  Shape s;
  s.box({-halfWidth, kFooting, -kHalfSpan - 8}, {halfWidth, 0, -kHalfSpan});
  for (const float side : {-1.0f, 1.0f})
    s.box({side * (halfWidth - 1.6f), 0, -kHalfSpan - 8}, {side * (halfWidth - 0.4f), 1.4f, -kHalfSpan});
  return {"end", std::move(s), kStoneColour};
}

// The steel railway bridge: a deck between two trusses of eight panels (end posts slanting up to
// the top chord, verticals, alternating diagonals), braced across at the top.
Part steelSpan() {
  constexpr float kTruss = 4.6f, kTop = 6.5f, kPanels = 8, kMember = 0.45f;
  const float panel = 2 * kHalfSpan / kPanels;
  Shape s;
  s.box({-4.4f, -1.2f, -kHalfSpan}, {4.4f, 0, kHalfSpan});
  const auto zAt = [&](int k) { return -kHalfSpan + panel * static_cast<float>(k); };
  for (const float side : {-1.0f, 1.0f}) {
    const float x = side * kTruss;
    s.box({x - 0.3f, -0.6f, -kHalfSpan}, {x + 0.3f, 0.5f, kHalfSpan});        // bottom chord
    s.box({x - 0.3f, kTop - 0.3f, zAt(1)}, {x + 0.3f, kTop + 0.3f, zAt(7)});  // top chord
    // End posts from the deck's ends up to the first and last panel points.
    s.beam({x, 0.2f, -kHalfSpan + 0.4f}, {x, kTop, zAt(1)}, 0.6f);
    s.beam({x, 0.2f, kHalfSpan - 0.4f}, {x, kTop, zAt(7)}, 0.6f);
    for (int k = 1; k < static_cast<int>(kPanels); ++k) {
      s.beam({x, 0.3f, zAt(k)}, {x, kTop, zAt(k)}, kMember);
      if (k < static_cast<int>(kPanels) - 1) {
        // Diagonals falling toward the middle, as in a truss whose members pull.
        const bool firstHalf = k < static_cast<int>(kPanels) / 2;
        const P3 a{x, kTop, zAt(firstHalf ? k : k + 1)}, b{x, 0.3f, zAt(firstHalf ? k + 1 : k)};
        s.beam(a, b, kMember * 0.8f);
      }
    }
  }
  for (int k = 1; k < static_cast<int>(kPanels); ++k)
    s.box({-kTruss, kTop - 0.15f, zAt(k) - 0.15f}, {kTruss, kTop + 0.15f, zAt(k) + 0.15f});
  return {"span", std::move(s), kSteelColour};
}

Part steelPiers() {
  Shape s;
  s.box({-5.2f, kFooting, -kHalfSpan}, {5.2f, -1.2f, -kHalfSpan + 2.5f});
  s.box({-5.2f, kFooting, kHalfSpan - 2.5f}, {5.2f, -1.2f, kHalfSpan});
  return {"pier", std::move(s), kStoneColour};
}

bool writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int run(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-roads <output folder>\n");
    return 2;
  }
  const fs::path root = argv[1];
  std::error_code ec;
  fs::create_directories(root / "ROADS" / "Textures", ec);
  fs::create_directories(root / "Models" / "Bridges", ec);
  if (ec) {
    std::fprintf(stderr, "aerodrome-roads: cannot create the folders under %s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }
  for (std::size_t k = 0; k < kClimates.size(); ++k) {
    const Climate& c = kClimates[k];
    for (const bool railway : {false, true}) {
      const std::string name = std::string(c.name) + (railway ? "_Rail" : "_Road");
      const int seed = 4000 + static_cast<int>(k) * 100 + (railway ? 50 : 0);
      if (!paintStrip(c, railway, seed).writePng(root / "ROADS" / "Textures" / (name + ".png"))) {
        std::fprintf(stderr, "aerodrome-roads: cannot write the texture %s\n", name.c_str());
        return 1;
      }
    }
  }
  const fs::path models = root / "Models" / "Bridges";
  if (!writeBytes(models / "Bridge_stone_road.glb", partsGlb({stoneSpan(), abutment(8.2f)})) ||
      !writeBytes(models / "Bridge_steel_train.glb", partsGlb({steelSpan(), steelPiers(), abutment(6.2f)}))) {
    std::fprintf(stderr, "aerodrome-roads: cannot write the bridge models\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "aerodrome-roads: %s\n", e.what());
    return 1;
  }
}
