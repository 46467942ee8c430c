// aerodrome-hangar-icons: draws the icons of the hangar's plane grid and upgrade panel.
//
// - UI/PlaneGrid/StateIcons.png: the 2 x 2 atlas of a plane's state on its grid tag. The tags
//   pick a quarter by texture offset, and pictures load with their rows flipped, so offset
//   (0, 0.5) is the top-left quarter: parked (a hangar) top left, flying (a climbing plane) top
//   right, damaged (a spanner) bottom left, empty seats (a pilot's head with a question bar)
//   bottom right.
// - UI/PlaneGrid/Upgrade_<k>.png: one emblem per upgrade kind 0..6 (engine power, engine
//   cooling, handling, armour, 20 mm rounds, gun cooling, crew skill), light on a transparent
//   ground.
//
// Shapes are filled by coverage (4 x 4 samples a pixel). The output depends on nothing but this
// program, so every run writes the same files; GENERATED.txt comes last.
//
// Usage: aerodrome-hangar-icons <output folder>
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

constexpr int kIcon = 64;    // one icon, and one quarter of the atlas
constexpr int kSamples = 4;  // per axis and pixel

// A point in units of the icon's width, (0, 0) top left, (1, 1) bottom right.
using Shape = std::function<bool(float x, float y)>;

struct Colour {
  float r, g, b;
};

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
// Within half of w of the segment from a to b.
bool onSegment(float x, float y, float ax, float ay, float bx, float by, float w) {
  const float dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  const float px = ax + t * dx - x, py = ay + t * dy - y;
  return px * px + py * py <= w * w * 0.25f;
}
bool inTriangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
  const auto side = [&](float px, float py, float qx, float qy) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
  const float d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
  const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
  const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// ---- state icons ----

bool hangar(float x, float y) {
  const bool hall = inRect(x, y, 0.16f, 0.46f, 0.84f, 0.84f) || inTriangle(x, y, 0.1f, 0.48f, 0.9f, 0.48f, 0.5f, 0.18f);
  return hall && !inRect(x, y, 0.36f, 0.58f, 0.64f, 0.84f);
}
bool climbing(float x, float y) {
  // A plane seen from above, nose to the upper right.
  const float c = 0.7071f;
  const float u = (x - 0.5f) * c - (y - 0.5f) * c;  // along the nose
  const float v = (x - 0.5f) * c + (y - 0.5f) * c;  // across
  return inRect(u, v, -0.34f, -0.06f, 0.34f, 0.06f) || inRect(u, v, 0.02f, -0.36f, 0.16f, 0.36f) ||
         inRect(u, v, -0.32f, -0.16f, -0.22f, 0.16f);
}
bool spanner(float x, float y) {
  const bool head = inDisc(x, y, 0.3f, 0.3f, 0.17f) && !inDisc(x, y, 0.22f, 0.22f, 0.09f) &&
                    !onSegment(x, y, 0.1f, 0.1f, 0.28f, 0.28f, 0.12f);
  return head || onSegment(x, y, 0.36f, 0.36f, 0.8f, 0.8f, 0.13f);
}
bool pilotMissing(float x, float y) {
  const bool head = inDisc(x, y, 0.42f, 0.34f, 0.15f);
  const bool shoulders = inDisc(x, y, 0.42f, 0.86f, 0.3f) && y < 0.84f;
  const bool mark = inRect(x, y, 0.76f, 0.2f, 0.86f, 0.54f) || inRect(x, y, 0.76f, 0.62f, 0.86f, 0.72f);
  return head || shoulders || mark;
}

// ---- upgrade emblems ----

bool enginePower(float x, float y) {
  // Three propeller blades round a hub, and an arrow up beside them.
  bool blade = false;
  for (int i = 0; i < 3; ++i) {
    const float a = static_cast<float>(i) * 2.0944f - 1.5708f;
    blade = blade || onSegment(x, y, 0.4f, 0.55f, 0.4f + 0.3f * std::cos(a), 0.55f + 0.3f * std::sin(a), 0.11f);
  }
  const bool arrow = inTriangle(x, y, 0.7f, 0.3f, 0.94f, 0.3f, 0.82f, 0.1f) || inRect(x, y, 0.78f, 0.3f, 0.86f, 0.6f);
  return blade || inDisc(x, y, 0.4f, 0.55f, 0.08f) || arrow;
}
bool engineCooling(float x, float y) {
  // A snowflake: three crossed bars with short branches.
  bool flake = false;
  for (int i = 0; i < 3; ++i) {
    const float a = static_cast<float>(i) * 1.0472f;
    const float dx = 0.38f * std::cos(a), dy = 0.38f * std::sin(a);
    flake = flake || onSegment(x, y, 0.5f - dx, 0.5f - dy, 0.5f + dx, 0.5f + dy, 0.07f);
    for (float s : {-1.0f, 1.0f}) {
      const float bx = 0.5f + s * 0.25f * std::cos(a), by = 0.5f + s * 0.25f * std::sin(a);
      for (float t : {-0.6f, 0.6f})
        flake =
            flake || onSegment(x, y, bx, by, bx + s * 0.1f * std::cos(a + t), by + s * 0.1f * std::sin(a + t), 0.06f);
    }
  }
  return flake;
}
bool handling(float x, float y) {
  // A half circle of an arrow turning right.
  const bool arc = inRing(x, y, 0.5f, 0.55f, 0.22f, 0.32f) && y < 0.6f;
  return arc || inTriangle(x, y, 0.68f, 0.58f, 0.9f, 0.58f, 0.79f, 0.8f);
}
bool armor(float x, float y) {
  const bool top = inRect(x, y, 0.2f, 0.14f, 0.8f, 0.5f);
  const bool point = inTriangle(x, y, 0.2f, 0.5f, 0.8f, 0.5f, 0.5f, 0.9f);
  const bool rivet = inDisc(x, y, 0.5f, 0.42f, 0.08f);
  return (top || point) && !rivet;
}
bool rounds(float x, float y) {
  for (float cx : {0.3f, 0.5f, 0.7f})
    if (inRect(x, y, cx - 0.07f, 0.42f, cx + 0.07f, 0.84f) || inDisc(x, y, cx, 0.36f, 0.07f) ||
        inTriangle(x, y, cx - 0.07f, 0.36f, cx + 0.07f, 0.36f, cx, 0.18f))
      return true;
  return false;
}
bool gunCooling(float x, float y) {
  // A gun barrel with cooling fins, and wavy heat lines above.
  const bool barrel = inRect(x, y, 0.12f, 0.62f, 0.88f, 0.72f);
  bool fins = false;
  for (float fx : {0.3f, 0.42f, 0.54f, 0.66f}) fins = fins || inRect(x, y, fx, 0.54f, fx + 0.05f, 0.8f);
  bool waves = false;
  for (float wx : {0.3f, 0.5f, 0.7f}) {
    const float cx = wx + 0.04f * std::sin((y - 0.15f) * 20.0f);
    waves = waves || (inRect(x, y, cx - 0.025f, 0.15f, cx + 0.025f, 0.46f));
  }
  return barrel || fins || waves;
}
bool crew(float x, float y) {
  // A pilot's head with goggles.
  const bool head = inDisc(x, y, 0.5f, 0.38f, 0.2f);
  const bool goggles = inDisc(x, y, 0.42f, 0.36f, 0.07f) || inDisc(x, y, 0.58f, 0.36f, 0.07f);
  const bool shoulders = inDisc(x, y, 0.5f, 0.98f, 0.36f) && y < 0.92f;
  return (head && !goggles) || inRing(x, y, 0.42f, 0.36f, 0.07f, 0.09f) || inRing(x, y, 0.58f, 0.36f, 0.07f, 0.09f) ||
         shoulders;
}

// Draws shape in colour into the w x h straight-alpha picture at (ox, oy), kIcon wide.
void draw(std::vector<std::uint8_t>& img, int w, int ox, int oy, const Shape& shape, Colour c) {
  for (int py = 0; py < kIcon; ++py)
    for (int px = 0; px < kIcon; ++px) {
      int hits = 0;
      for (int s = 0; s < kSamples * kSamples; ++s) {
        const float x = (static_cast<float>(px) + (static_cast<float>(s % kSamples) + 0.5f) / kSamples) / kIcon;
        const float y =
            (static_cast<float>(py) + (static_cast<float>(static_cast<int>(s / kSamples)) + 0.5f) / kSamples) / kIcon;
        if (shape(x, y)) ++hits;
      }
      if (hits == 0) continue;
      std::uint8_t* p =
          &img[(static_cast<std::size_t>(oy + py) * static_cast<std::size_t>(w) + static_cast<std::size_t>(ox + px)) *
               4];
      p[0] = static_cast<std::uint8_t>(std::lround(c.r * 255.0f));
      p[1] = static_cast<std::uint8_t>(std::lround(c.g * 255.0f));
      p[2] = static_cast<std::uint8_t>(std::lround(c.b * 255.0f));
      p[3] = static_cast<std::uint8_t>(255 * hits / (kSamples * kSamples));
    }
}

bool write(const std::filesystem::path& file, int w, int h, const std::vector<std::uint8_t>& img) {
  if (stbi_write_png(file.string().c_str(), w, h, 4, img.data(), w * 4)) return true;
  std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "UI" / "PlaneGrid";
  std::filesystem::create_directories(dir);

  std::vector<std::uint8_t> atlas(static_cast<std::size_t>(4 * kIcon * kIcon * 4), 0);
  draw(atlas, 2 * kIcon, 0, 0, hangar, {0.92f, 0.9f, 0.85f});
  draw(atlas, 2 * kIcon, kIcon, 0, climbing, {0.7f, 1.0f, 0.7f});
  draw(atlas, 2 * kIcon, 0, kIcon, spanner, {1.0f, 0.6f, 0.55f});
  draw(atlas, 2 * kIcon, kIcon, kIcon, pilotMissing, {1.0f, 0.9f, 0.5f});
  if (!write(dir / "StateIcons.png", 2 * kIcon, 2 * kIcon, atlas)) return 1;

  const Shape emblems[] = {enginePower, engineCooling, handling, armor, rounds, gunCooling, crew};
  int k = 0;
  for (const Shape& s : emblems) {
    std::vector<std::uint8_t> img(static_cast<std::size_t>(kIcon * kIcon * 4), 0);
    draw(img, kIcon, 0, 0, s, {0.95f, 0.9f, 0.78f});
    if (!write(dir / ("Upgrade_" + std::to_string(k++) + ".png"), kIcon, kIcon, img)) return 1;
  }
  std::ofstream stamp(dir / "GENERATED.txt");
  stamp << "Hangar icons drawn by tools/planes/hangar_icons.cpp; do not edit.\n";
  return stamp ? 0 : 1;
}
