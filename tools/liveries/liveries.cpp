// aerodrome-liveries: draws the pictures the plane liveries are painted from.
//
//   PLANE_TEXTURES/PlaneMapA_<id>.png   ids 0-7: shape mask A, 256 x 256; the green and blue
//                                        channels mark where colours 1 and 2 replace colour 0
//   PLANE_TEXTURES/PlaneMapB_<id>.png   ids 1-7: shape mask B, 256 x 256; where alpha is set, the
//                                        red, green and blue channels choose colours 3, 4 and 5
//   PLANE_TEXTURES/PlaneDecal_<id>.png  ids 0-24: decal pictures, 64 x 64 with transparent ground;
//                                        0 is the stand-in for a decal that has no picture
//   PLANE_TEXTURES/PlaneDecalNone.png   the paint window's picture of an empty decal slot
//
// The masks follow the airframe's texture layout (y from the top, in quarters of the edge):
// the wings' upper side fills the first quarter, the hull's two sides the bands around 0.33
// and 0.55, the tail and the front sit in the lower right, the wings' under side along the
// bottom. Everything is drawn from fixed rules, so every run writes the same bytes.
//
// Usage: aerodrome-liveries <output folder>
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

namespace {

constexpr int kMaskEdge = 256;
constexpr int kDecalEdge = 64;
constexpr float kPi = 3.14159265f;

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Draws `edge` x `edge` pixels from f(x, y) with x, y in 0..1 (y from the top), four samples a
// pixel so edges stay smooth, and writes the PNG.
bool writePicture(const std::filesystem::path& file, int edge, const std::function<Rgba(float, float)>& f) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(edge) * edge * 4);
  for (int y = 0; y < edge; ++y)
    for (int x = 0; x < edge; ++x) {
      Rgba sum{0, 0, 0, 0};
      for (int s = 0; s < 4; ++s) {
        const float u = (static_cast<float>(x) + 0.25f + (s % 2 != 0 ? 0.5f : 0.0f)) / static_cast<float>(edge);
        const float v = (static_cast<float>(y) + 0.25f + (s >= 2 ? 0.5f : 0.0f)) / static_cast<float>(edge);
        const Rgba c = f(u, v);
        sum.r += c.r * c.a;
        sum.g += c.g * c.a;
        sum.b += c.b * c.a;
        sum.a += c.a;
      }
      // Colour weighted by coverage, so a transparent ground pulls no dark fringe in.
      const float a = sum.a / 4;
      const float inv = sum.a > 0 ? 1.0f / sum.a : 0.0f;
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * edge + x) * 4];
      p[0] = byte(sum.r * inv);
      p[1] = byte(sum.g * inv);
      p[2] = byte(sum.b * inv);
      p[3] = byte(a);
    }
  std::filesystem::create_directories(file.parent_path());
  return stbi_write_png(file.string().c_str(), edge, edge, 4, px.data(), edge * 4) != 0;
}

// Mask A: green selects colour 1, blue colour 2, neither colour 0.
Rgba maskA(int id, float x, float y) {
  const auto green = Rgba{0, 1, 0, 1}, blue = Rgba{0, 0, 1, 1}, none = Rgba{0, 0, 0, 1};
  switch (id) {
    case 1:  // the under side (lower third) in colour 1
      return y > 0.82f ? green : none;
    case 2:  // the left half in colour 1
      return x < 0.5f ? green : none;
    case 3:  // large squares in colours 1 and 2
      return ((static_cast<int>(x * 4) + static_cast<int>(y * 4)) % 2) ? green : blue;
    case 4:  // diagonal bands
      return std::fmod(x + y, 0.25f) < 0.125f ? green : none;
    case 5: {  // a soft two-tone camouflage
      const float w = std::sin(x * 13.0f + std::sin(y * 7.0f) * 2.0f) + std::sin(y * 11.0f + x * 3.0f);
      return w > 0.6f ? green : (w < -0.8f ? blue : none);
    }
    case 6:  // the wings in colour 1, the hull in colour 2
      return y < 0.25f ? green : (y < 0.65f ? blue : none);
    case 7:  // narrow stripes across everything
      return std::fmod(x, 0.125f) < 0.03f ? blue : none;
    default:  // 0: all colour 0
      return none;
  }
}

// Mask B: transparent except where its pattern lies; red, green, blue pick colours 3, 4, 5.
Rgba maskB(int id, float x, float y) {
  const auto red = Rgba{1, 0, 0, 1}, green = Rgba{0, 1, 0, 1}, blue = Rgba{0, 0, 1, 1}, none = Rgba{0, 0, 0, 0};
  switch (id) {
    case 1:  // wing tips
      return (y < 0.25f && (x < 0.08f || x > 0.92f)) ? red : none;
    case 2:  // a band along both hull sides
      return (std::fabs(y - 0.333f) < 0.025f || std::fabs(y - 0.55f) < 0.025f) ? green : none;
    case 3:  // checks on the front
      return (x > 0.82f && y > 0.72f && ((static_cast<int>(x * 32) + static_cast<int>(y * 32)) % 2)) ? red : none;
    case 4:  // the tail in colour 5
      return (x > 0.5f && x < 0.7f && y > 0.63f && y < 0.78f) ? blue : none;
    case 5: {  // a zigzag along the wings
      const float z = 0.125f + 0.05f * std::fabs(std::fmod(x * 16.0f, 2.0f) - 1.0f);
      return std::fabs(y - z) < 0.015f ? red : none;
    }
    case 6:  // wide stripes across the wings' upper side
      return (y < 0.25f && std::fmod(x, 0.2f) < 0.05f) ? (x < 0.5f ? red : green) : none;
    case 7:  // the front in colour 5
      return (x > 0.82f && y > 0.72f && y < 0.85f) ? blue : none;
    default: return none;
  }
}

// Decal colours: red, white, blue, black, yellow, green, light blue, orange.
const Rgba kDecalColors[] = {{0.8f, 0.1f, 0.1f, 1},    {0.95f, 0.95f, 0.95f, 1}, {0.1f, 0.2f, 0.6f, 1},
                             {0.05f, 0.05f, 0.05f, 1}, {0.95f, 0.8f, 0.1f, 1},   {0.1f, 0.5f, 0.2f, 1},
                             {0.4f, 0.7f, 0.95f, 1},   {0.95f, 0.5f, 0.1f, 1}};

Rgba decalColor(int k) { return kDecalColors[static_cast<std::size_t>(k) % std::size(kDecalColors)]; }

// Five-pointed star of outer radius 1 round (0, 0), point up.
bool inStar(float px, float py) {
  const float r = std::hypot(px, py);
  if (r > 1) return false;
  const float ang = std::atan2(px, -py);  // 0 at the top point
  const float sector = std::fmod(ang + 2 * kPi + kPi / 5, 2 * kPi / 5) - kPi / 5;
  // The edge between a point (radius 1) and the notch (radius 0.38) as a straight line.
  const float inner = 0.38f, outer = 1.0f;
  const float t = std::fabs(sector) / (kPi / 5);
  const float edge = 1.0f / ((1 - t) / outer + t / inner);
  return r < edge * 0.9f + 0.05f;
}

Rgba decal(int id, float x, float y) {
  const float px = x * 2 - 1, py = y * 2 - 1;
  const float r = std::hypot(px, py);
  const Rgba clear{0, 0, 0, 0};
  if (id == 0) {  // the stand-in: a grey square with a dark cross
    if (std::max(std::fabs(px), std::fabs(py)) > 0.9f) return clear;
    return (std::fabs(px - py) < 0.15f || std::fabs(px + py) < 0.15f) ? Rgba{0.2f, 0.2f, 0.2f, 1}
                                                                      : Rgba{0.6f, 0.6f, 0.6f, 1};
  }
  const int kind = (id - 1) % 4;
  const int c = (id - 1) / 4;
  switch (kind) {
    case 0:  // roundel: three rings
      if (r > 0.95f) return clear;
      return r > 0.64f ? decalColor(2 + c) : (r > 0.32f ? decalColor(1 + c * 3) : decalColor(c));
    case 1: {  // cross with a border
      const float a = std::fabs(px), b = std::fabs(py);
      if (a > 0.9f || b > 0.9f) return clear;
      if ((a < 0.22f) || (b < 0.22f)) return decalColor(3 + c);
      if ((a < 0.34f) || (b < 0.34f)) return decalColor(1);
      return clear;
    }
    case 2:  // star in a disc
      if (r > 0.95f) return clear;
      return inStar(px, py) ? decalColor(1) : decalColor(2 + c * 2);
    default: {  // chevron
      const float band = py + 0.9f * std::fabs(px);
      if (std::fabs(px) > 0.9f || band < -0.4f || band > 0.6f) return clear;
      return band < 0.1f ? decalColor(4 + c) : decalColor(c);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-liveries <output folder>\n");
    return 2;
  }
  const std::filesystem::path out = std::filesystem::path(argv[1]) / "PLANE_TEXTURES";
  bool ok = true;
  for (int id = 0; id <= 7; ++id)
    ok = ok && writePicture(out / ("PlaneMapA_" + std::to_string(id) + ".png"), kMaskEdge,
                            [id](float x, float y) { return maskA(id, x, y); });
  for (int id = 1; id <= 7; ++id)
    ok = ok && writePicture(out / ("PlaneMapB_" + std::to_string(id) + ".png"), kMaskEdge,
                            [id](float x, float y) { return maskB(id, x, y); });
  for (int id = 0; id <= 24; ++id)
    ok = ok && writePicture(out / ("PlaneDecal_" + std::to_string(id) + ".png"), kDecalEdge,
                            [id](float x, float y) { return decal(id, x, y); });
  // The paint window's "no decal" choice: a grey ring with a bar across, on a clear ground.
  ok = ok && writePicture(out / "PlaneDecalNone.png", kDecalEdge, [](float x, float y) {
         const float px = x * 2 - 1, py = y * 2 - 1;
         const float r = std::hypot(px, py);
         const bool ring = r > 0.68f && r < 0.9f;
         const bool bar = r < 0.9f && std::fabs(px + py) < 0.2f;
         return (ring || bar) ? Rgba{0.45f, 0.45f, 0.45f, 1} : Rgba{0, 0, 0, 0};
       });
  if (!ok) {
    std::fprintf(stderr, "aerodrome-liveries: cannot write into %s\n", out.string().c_str());
    return 1;
  }
  std::ofstream(out / "GENERATED.txt") << "plane livery masks and decals\n";
  return 0;
}
