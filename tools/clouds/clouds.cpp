// aerodrome-clouds: draws the clouds of the weather presets' sky and builds the cirrus mesh.
//
//   WEATHER/Textures/Clouds_Close.png    4 x 4 cells of 128 x 128: one close cloud each, a round
//                                        heap of soft puffs
//   WEATHER/Textures/Clouds_Distant.png  2 columns x 4 rows of 256 x 128 cells: one wide bank of
//                                        cloud each, standing on the cell's bottom edge and fading
//                                        out at its ends and toward the horizon
//   WEATHER/Textures/Cirrus.png          thin streaks of high cloud, fading out toward the edge
//   Models/Sky/Cirrus.glb                a shallow cap 2500 m above the viewer, 5000 m across,
//                                        sloping down to 1200 m at its rim (node "Cirrus")
//
// Cell k of the close atlas lies at column k / 4, row k mod 4 counted from the bottom left in
// texture coordinates, as the cloud field picks them. Alpha is the cloud's coverage; uncovered
// texels carry the cloud's own colour so filtering pulls no dark fringe in. The pictures are
// neutral white and grey: the cloud shaders tint them with the weather's cloud colour. Everything
// depends only on fixed seeds, so every run writes the same files.
//
// Usage: aerodrome-clouds <output folder>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/common/glb_file.hpp"
#include "tools/common/value_noise.hpp"

namespace {

constexpr float kPi = 3.14159265f;

struct Rgba {
  float r = 1, g = 1, b = 1, a = 0;
};

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

float smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Fractal value noise in [0, 1].
float fbm(float x, float y, int seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < 4; ++o) {
    sum += toolnoise::valueNoise(x, y, seed + o * 31) * amp;
    norm += amp;
    x *= 2.03f;
    y *= 2.03f;
    amp *= 0.5f;
  }
  return sum / norm;
}

// A small deterministic generator (xorshift), so the shapes never depend on the library.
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

class Image {
 public:
  Image(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
  // Pixel (x, y) with y = 0 at the bottom row, as texture coordinates run.
  Rgba& at(int x, int y) {
    return px_[static_cast<std::size_t>(h_ - 1 - y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)];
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

struct Puff {
  float x, y, r;
};

// Cloud density from a heap of puffs at (u, v) in cell units, roughened by noise.
float heap(const std::vector<Puff>& puffs, float u, float v, int seed) {
  float d = 0;
  for (const Puff& p : puffs) {
    const float q = std::hypot(u - p.x, v - p.y) / p.r;
    d = std::max(d, 1.0f - q);
  }
  return d + (fbm(u * 9, v * 9, seed) - 0.5f) * 0.35f;
}

// The shade of a cloud texel: bright on top, greyer toward the flat underside and in its depths.
Rgba cloudTexel(float density, float heightShare) {
  const float grey = 0.68f + 0.32f * smooth(0.0f, 0.8f, heightShare) + 0.08f * std::min(density, 1.0f);
  return {std::min(grey, 1.0f), std::min(grey, 1.0f), std::min(grey + 0.03f, 1.0f), 0};
}

// One close cloud in a 128 x 128 cell: five to eight puffs heaped round the middle. Every second
// cloud of the field shows its cell mirrored across the diagonal, so the picture has no up or
// down of its own: no flat base and no shading from top to bottom (the vertex corner codes shade
// the quad instead), only its depths a little greyer.
void drawCloseCloud(Image& img, int cellX, int cellY, int index) {
  constexpr int kCell = 128;
  Rng rng(1000u + static_cast<std::uint32_t>(index) * 7919u);
  std::vector<Puff> puffs{{0.5f, 0.5f, rng.range(0.22f, 0.3f)}};
  const int n = 4 + static_cast<int>(rng.next() * 3.99f);
  for (int i = 0; i < n; ++i) {
    const float a = rng.range(0, 2 * kPi), d = rng.range(0.08f, 0.2f);
    puffs.push_back({0.5f + std::cos(a) * d, 0.5f + std::sin(a) * d, rng.range(0.12f, 0.22f)});
  }
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kCell, v = (static_cast<float>(y) + 0.5f) / kCell;
      float d = heap(puffs, u, v, 77 + index);
      // Nothing within two texels of the cell's edge, so neighbours never bleed in.
      const float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
      d *= smooth(0.015f, 0.06f, edge);
      const float grey = 0.9f + 0.1f * smooth(0.1f, 0.6f, d);
      img.at(cellX * kCell + x, cellY * kCell + y) = {grey, grey, std::min(grey + 0.02f, 1.0f), smooth(0.02f, 0.3f, d)};
    }
}

// One bank of distant cloud in a 256 x 128 cell.
void drawDistantBank(Image& img, int cellX, int cellY, int index) {
  constexpr int kW = 256, kH = 128;
  Rng rng(5000u + static_cast<std::uint32_t>(index) * 104729u);
  std::vector<Puff> puffs;
  const int n = 7 + static_cast<int>(rng.next() * 5.99f);
  for (int i = 0; i < n; ++i) {
    const float x = rng.range(0.12f, 0.88f);
    puffs.push_back({x, rng.range(0.1f, 0.3f), rng.range(0.08f, 0.2f)});
  }
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kW, v = (static_cast<float>(y) + 0.5f) / kH;
      // Puffs are round in metres: the cell is twice as wide as high, the panel five times.
      float d = 0;
      for (const Puff& p : puffs) {
        const float q = std::hypot((u - p.x) * 5.0f, v - p.y) / (p.r * 2.5f);
        d = std::max(d, 1.0f - q);
      }
      d += (fbm(u * 24, v * 6, 300 + index) - 0.5f) * 0.4f;
      // Fading out at both ends, toward the horizon and before the cell's top edge.
      d *= smooth(0.0f, 0.12f, u) * smooth(0.0f, 0.12f, 1 - u) * smooth(0.0f, 0.08f, v) * smooth(0.0f, 0.1f, 1 - v);
      Rgba t = cloudTexel(d, v / 0.5f);
      t.a = smooth(0.02f, 0.35f, d) * 0.9f;
      img.at(cellX * kW + x, cellY * kH + y) = t;
    }
}

// Thin streaks of high cloud running mostly along u, faint and fading out toward the rim.
Rgba cirrusTexel(float u, float v) {
  const float r = std::hypot(u * 2 - 1, v * 2 - 1);
  const float warp = fbm(u * 3, v * 3, 911) * 2.0f;
  const float streak = fbm(u * 4 + warp, v * 22 + warp * 3, 933);
  const float d = smooth(0.5f, 0.8f, streak) * (1.0f - smooth(0.55f, 0.98f, r));
  return {1, 1, 1, d * 0.55f};
}

// The cirrus cap: rings from the centre to the rim, the height falling toward the rim.
std::vector<std::uint8_t> cirrusGlb() {
  constexpr int kRings = 12, kSegments = 32;
  constexpr float kRadius = 5000, kTop = 2500, kRim = 1200;
  std::vector<float> pos, uv;
  std::vector<std::uint16_t> idx;
  tools::V3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  const auto add = [&](float x, float y, float z, float u, float v) {
    // glTF is right-handed: z and the texture's v are flipped on the way out.
    pos.insert(pos.end(), {x, y, -z});
    uv.insert(uv.end(), {u, 1 - v});
    lo = {std::min(lo.x, x), std::min(lo.y, y), std::min(lo.z, -z)};
    hi = {std::max(hi.x, x), std::max(hi.y, y), std::max(hi.z, -z)};
  };
  add(0, kTop, 0, 0.5f, 0.5f);
  for (int r = 1; r <= kRings; ++r) {
    const float share = static_cast<float>(r) / kRings;
    const float y = kTop - (kTop - kRim) * share * share;
    for (int s = 0; s < kSegments; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / kSegments;
      const float x = std::cos(a) * kRadius * share, z = std::sin(a) * kRadius * share;
      add(x, y, z, 0.5f + 0.5f * share * std::cos(a), 0.5f + 0.5f * share * std::sin(a));
    }
  }
  const auto ring = [](int r, int s) { return static_cast<std::uint16_t>(1 + (r - 1) * kSegments + (s % kSegments)); };
  for (int s = 0; s < kSegments; ++s) idx.insert(idx.end(), {0, ring(1, s + 1), ring(1, s)});
  for (int r = 1; r < kRings; ++r)
    for (int s = 0; s < kSegments; ++s)
      idx.insert(idx.end(),
                 {ring(r, s), ring(r, s + 1), ring(r + 1, s + 1), ring(r, s), ring(r + 1, s + 1), ring(r + 1, s)});

  tools::Bin bin;
  for (float f : pos) bin.put(f);
  const std::size_t uvOff = bin.bytes.size();
  for (float f : uv) bin.put(f);
  const std::size_t idxOff = bin.bytes.size();
  for (std::uint16_t k : idx) bin.put(k);
  bin.align();
  const int count = static_cast<int>(pos.size() / 3);
  using tools::num;
  const std::string json =
      "{\"asset\":{\"version\":\"2.0\",\"generator\":\"aerodrome clouds\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
      "\"nodes\":[{\"name\":\"Cirrus\",\"mesh\":0}],\"meshes\":[{\"name\":\"Cirrus\",\"primitives\":[{\"attributes\":"
      "{\"POSITION\":0,\"TEXCOORD_0\":1},\"indices\":2}]}],\"accessors\":["
      "{\"bufferView\":0,\"componentType\":5126,\"count\":" +
      std::to_string(count) + ",\"type\":\"VEC3\",\"min\":[" + num(lo.x) + "," + num(lo.y) + "," + num(lo.z) +
      "],\"max\":[" + num(hi.x) + "," + num(hi.y) + "," + num(hi.z) +
      "]},"
      "{\"bufferView\":1,\"componentType\":5126,\"count\":" +
      std::to_string(count) +
      ",\"type\":\"VEC2\"},"
      "{\"bufferView\":2,\"componentType\":5123,\"count\":" +
      std::to_string(idx.size()) +
      ",\"type\":\"SCALAR\"}],\"bufferViews\":["
      "{\"buffer\":0,\"byteOffset\":0,\"byteLength\":" +
      std::to_string(uvOff) + ",\"target\":34962},{\"buffer\":0,\"byteOffset\":" + std::to_string(uvOff) +
      ",\"byteLength\":" + std::to_string(idxOff - uvOff) +
      ",\"target\":34962},{\"buffer\":0,\"byteOffset\":" + std::to_string(idxOff) +
      ",\"byteLength\":" + std::to_string(idx.size() * 2) +
      ",\"target\":34963}],\"buffers\":[{\"byteLength\":" + std::to_string(bin.bytes.size()) + "}]}";
  return tools::glbContainer(json, bin);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: aerodrome-clouds <output folder>\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const std::filesystem::path textures = out / "WEATHER" / "Textures";
  const std::filesystem::path models = out / "Models" / "Sky";
  std::error_code ec;
  std::filesystem::create_directories(textures, ec);
  std::filesystem::create_directories(models, ec);

  Image close(512, 512);
  for (int k = 0; k < 16; ++k) drawCloseCloud(close, k / 4, k % 4, k);
  Image distant(512, 512);
  for (int k = 0; k < 8; ++k) drawDistantBank(distant, k / 4, k % 4, k);
  Image cirrus(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      cirrus.at(x, y) = cirrusTexel((static_cast<float>(x) + 0.5f) / 256, (static_cast<float>(y) + 0.5f) / 256);

  bool ok = close.write(textures / "Clouds_Close.png") && distant.write(textures / "Clouds_Distant.png") &&
            cirrus.write(textures / "Cirrus.png");
  const std::vector<std::uint8_t> glb = cirrusGlb();
  std::ofstream file(models / "Cirrus.glb", std::ios::binary);
  file.write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
  ok = ok && static_cast<bool>(file);
  if (!ok) {
    std::fprintf(stderr, "aerodrome-clouds: could not write into %s\n", out.string().c_str());
    return 1;
  }
  return 0;
}
