// aerodrome-planes-list-icons: draws the order icons of the in-flight planes list.
//
// Every icon is a 64 x 64 PNG: a white shape on a transparent ground, so one picture serves any
// colour the material gives it. Shapes are filled by coverage (4 x 4 samples a pixel) so their
// edges stay smooth at the small sizes the list draws them. The icons depend only on their
// names, so every run writes the same files into <output>/UI/PlanesList, where the materials
// under content/UI/PlanesList find them.
//
// Usage: aerodrome-planes-list-icons <output folder>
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

constexpr int kSize = 64;
constexpr int kSamples = 4;  // per axis and pixel

// A point of the icon in units of its width, (0, 0) top left, (1, 1) bottom right.
using Shape = std::function<bool(float x, float y)>;

bool inRect(float x, float y, float x0, float y0, float x1, float y1) {
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}
bool inDisc(float x, float y, float cx, float cy, float r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}
bool inRing(float x, float y, float cx, float cy, float r0, float r1) {
  const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
  return d >= r0 * r0 && d <= r1 * r1;
}
// Within half of `w` of the segment from a to b.
bool onSegment(float x, float y, float ax, float ay, float bx, float by, float w) {
  const float dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  const float px = ax + t * dx - x, py = ay + t * dy - y;
  return px * px + py * py <= w * w * 0.25f;
}
// Inside the triangle a, b, c (either winding).
bool inTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
  const auto side = [&](float px, float py, float qx, float qy) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
  const float d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
  const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// A biplane seen from above: two wings, the fuselage and the tail.
bool plane(float x, float y) {
  return inRect(x, y, 0.08f, 0.3f, 0.92f, 0.4f) || inRect(x, y, 0.16f, 0.44f, 0.84f, 0.52f) ||
         inRect(x, y, 0.45f, 0.14f, 0.55f, 0.86f) || inRect(x, y, 0.3f, 0.76f, 0.7f, 0.84f) ||
         inDisc(x, y, 0.5f, 0.16f, 0.07f);
}
// A lorry from the side: cab, box and wheels.
bool vehicle(float x, float y) {
  return inRect(x, y, 0.1f, 0.3f, 0.62f, 0.66f) || inRect(x, y, 0.64f, 0.42f, 0.9f, 0.66f) ||
         inTriangle(x, y, 0.64f, 0.42f, 0.8f, 0.42f, 0.64f, 0.3f) || inDisc(x, y, 0.26f, 0.72f, 0.1f) ||
         inDisc(x, y, 0.74f, 0.72f, 0.1f);
}
// A hangar: a gabled hall with a door and a chimney.
bool structure(float x, float y) {
  const bool hall =
      inRect(x, y, 0.14f, 0.46f, 0.86f, 0.86f) || inTriangle(x, y, 0.08f, 0.48f, 0.92f, 0.48f, 0.5f, 0.16f);
  const bool door = inRect(x, y, 0.4f, 0.62f, 0.6f, 0.86f);
  return (hall && !door) || inRect(x, y, 0.7f, 0.16f, 0.78f, 0.4f);
}
// Three rounds of ammunition standing side by side.
bool reload(float x, float y) {
  for (float cx : {0.28f, 0.5f, 0.72f}) {
    if (inRect(x, y, cx - 0.07f, 0.42f, cx + 0.07f, 0.84f) || inDisc(x, y, cx, 0.36f, 0.07f) ||
        inRect(x, y, cx - 0.07f, 0.36f, cx + 0.07f, 0.42f))
      return true;
  }
  return inRect(x, y, 0.14f, 0.86f, 0.86f, 0.92f);
}
// A control stick: grip, shaft and base.
bool takeControl(float x, float y) {
  return inDisc(x, y, 0.5f, 0.22f, 0.11f) || onSegment(x, y, 0.5f, 0.22f, 0.5f, 0.74f, 0.1f) ||
         inRect(x, y, 0.22f, 0.74f, 0.78f, 0.86f) || inRing(x, y, 0.5f, 0.22f, 0.15f, 0.2f);
}
// A cross.
bool closeX(float x, float y) {
  return onSegment(x, y, 0.2f, 0.2f, 0.8f, 0.8f, 0.14f) || onSegment(x, y, 0.8f, 0.2f, 0.2f, 0.8f, 0.14f);
}
// A house with its door: back to base.
bool flyHome(float x, float y) {
  const bool house =
      inRect(x, y, 0.22f, 0.5f, 0.78f, 0.88f) || inTriangle(x, y, 0.12f, 0.52f, 0.88f, 0.52f, 0.5f, 0.14f);
  const bool door = inRect(x, y, 0.42f, 0.64f, 0.58f, 0.88f);
  return house && !door;
}
// A rising sun: a disc with rays below a horizon line, the kamikaze mark.
bool kamikaze(float x, float y) {
  if (y > 0.8f) return inRect(x, y, 0.08f, 0.82f, 0.92f, 0.88f);
  if (inDisc(x, y, 0.5f, 0.8f, 0.2f)) return true;
  const float a = std::atan2(0.8f - y, x - 0.5f);
  const float r = std::sqrt((x - 0.5f) * (x - 0.5f) + (y - 0.8f) * (y - 0.8f));
  const float ray = std::fmod(a + 6.2831853f, 0.3926991f);  // 16 sectors over the half circle
  return r > 0.26f && r < 0.62f && ray < 0.17f;
}

// Coverage-filled white on transparent.
std::vector<std::uint8_t> draw(const Shape& shape) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kSize) * kSize * 4, 0);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const float u = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples) / kSize;
          const float v = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples) / kSize;
          if (shape(u, v)) ++hits;
        }
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(hits * 255 / (kSamples * kSamples));
    }
  return px;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-planes-list-icons <output folder>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "UI" / "PlanesList";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  struct Icon {
    const char* name;
    bool (*shape)(float, float);
  };
  const Icon icons[] = {{"AttackPlanes", plane}, {"AttackVehicles", vehicle},  {"AttackStructures", structure},
                        {"Reload", reload},      {"TakeControl", takeControl}, {"Close", closeX},
                        {"FlyHome", flyHome},    {"Kamikaze", kamikaze}};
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
  stamp << "Drawn by aerodrome-planes-list-icons; regenerated by the build.\n";
  return failures == 0 && stamp ? 0 : 1;
}
