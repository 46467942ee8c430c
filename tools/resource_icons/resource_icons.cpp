// aerodrome-resource-icons: draws the small icons of the base's resource counters.
//
// Four 64 x 64 PNGs in their own colours on a transparent ground: a gold coin, a silver coin, a
// fuel drop and a reputation star, each with the interface's dark ink outline so they read on
// the light buttons and on the airfield behind. Shapes are filled by coverage (4 x 4 samples a
// pixel) so the edges stay smooth at the strip's size. The icons depend only on their names,
// so every run writes the same files into <output>/UI/BaseServices, where the materials under
// content/UI/BaseServices find them.
//
// Usage: aerodrome-resource-icons <output folder>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64;
constexpr int kSamples = 4;  // per axis and pixel

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};
constexpr Rgba kInk{0.12f, 0.08f, 0.03f, 1};
constexpr Rgba kNone{};

float dist(float x, float y, float cx, float cy) { return std::hypot(x - cx, y - cy); }

// A coin: ink rim, the metal, a darker inner ring and a light glint; x, y in 0..1, y down.
Rgba coin(float x, float y, Rgba metal, Rgba shade, Rgba glint) {
  const float d = dist(x, y, 0.5f, 0.5f);
  if (d > 0.46f) return kNone;
  if (d > 0.40f) return kInk;
  if (d > 0.30f && d < 0.34f) return shade;
  if (dist(x, y, 0.38f, 0.36f) < 0.07f) return glint;
  return metal;
}
Rgba gold(float x, float y) {
  return coin(x, y, {0.96f, 0.76f, 0.22f, 1}, {0.72f, 0.50f, 0.10f, 1}, {1, 0.95f, 0.70f, 1});
}
Rgba silver(float x, float y) {
  return coin(x, y, {0.80f, 0.82f, 0.86f, 1}, {0.55f, 0.58f, 0.63f, 1}, {0.98f, 0.98f, 1, 1});
}

// A drop: a disc below and a point above, joined by the two tangents.
bool inDrop(float x, float y, float grow) {
  const float cx = 0.5f, cy = 0.62f, r = 0.26f + grow, tipY = 0.08f - grow * 1.6f;
  if (dist(x, y, cx, cy) <= r) return true;
  if (y < tipY || y > cy) return false;
  // Half width of the cone at height y, reaching r at the disc's tangent height.
  const float t = (y - tipY) / (cy - tipY);
  return std::fabs(x - cx) <= r * std::pow(t, 1.4f);
}
Rgba fuel(float x, float y) {
  if (!inDrop(x, y, 0.05f)) return kNone;
  if (!inDrop(x, y, 0)) return kInk;
  if (dist(x, y, 0.42f, 0.62f) < 0.07f) return {0.85f, 0.55f, 0.45f, 1};
  return {0.62f, 0.16f, 0.10f, 1};
}

// A five-pointed star, by the angle and radius around its centre.
bool inStar(float x, float y, float outer, float inner) {
  const float dx = x - 0.5f, dy = y - 0.53f;
  const float r = std::hypot(dx, dy);
  constexpr float kPi = 3.14159265f;
  // Angle from straight up, folded into one of the ten half-points.
  float a = std::atan2(dx, -dy);
  const float sector = 2 * kPi / 10;
  a = std::fmod(std::fabs(a), 2 * sector);
  if (a > sector) a = 2 * sector - a;
  // Along the edge from the point (a = 0, outer) to the notch (a = sector, inner).
  const float px = 0, py = outer, qx = inner * std::sin(sector), qy = inner * std::cos(sector);
  const float sx = r * std::sin(a), sy = r * std::cos(a);
  const float cross = (qx - px) * (sy - py) - (qy - py) * (sx - px);
  return cross <= 0;
}
Rgba reputation(float x, float y) {
  if (!inStar(x, y, 0.48f, 0.22f)) return kNone;
  if (!inStar(x, y, 0.38f, 0.16f)) return kInk;
  return {0.25f, 0.45f, 0.85f, 1};
}

std::vector<std::uint8_t> draw(Rgba (*shape)(float, float)) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kSize) * kSize * 4, 0);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Premultiplied sums, so a half-covered edge keeps its colour and halves its alpha.
      std::array<float, 4> sum{};
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const float u = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples) / kSize;
          const float v = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples) / kSize;
          const Rgba c = shape(u, v);
          sum[0] += c.r * c.a;
          sum[1] += c.g * c.a;
          sum[2] += c.b * c.a;
          sum[3] += c.a;
        }
      }
      const float n = kSamples * kSamples;
      const float a = sum[3] / n;
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4];
      for (int i = 0; i < 3; ++i)
        p[i] = static_cast<std::uint8_t>(
            std::lround(255.0f * (sum[3] > 0 ? sum[static_cast<std::size_t>(i)] / sum[3] : 0)));
      p[3] = static_cast<std::uint8_t>(std::lround(255.0f * a));
    }
  }
  return px;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-resource-icons <output folder>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "UI" / "BaseServices";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  struct Icon {
    const char* name;
    Rgba (*shape)(float, float);
  };
  const Icon icons[] = {{"Gold", gold}, {"Silver", silver}, {"Fuel", fuel}, {"Reputation", reputation}};
  int failures = 0;
  for (const Icon& i : icons) {
    const std::vector<std::uint8_t> px = draw(i.shape);
    const std::filesystem::path file = dir / (std::string("Icon_") + i.name + ".png");
    if (stbi_write_png(file.string().c_str(), kSize, kSize, 4, px.data(), kSize * 4) == 0) {
      std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
      ++failures;
    }
  }
  // The build's stamp: written last, so an interrupted run is redone.
  std::ofstream stamp(dir / "GENERATED.txt");
  stamp << "Drawn by aerodrome-resource-icons; regenerated by the build.\n";
  return failures == 0 && stamp ? 0 : 1;
}
