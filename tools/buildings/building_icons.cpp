// aerodrome-building-icons: draws the pictures of the base's structures window.
//
// One small PNG per kind of structure (hangar, workshop, barracks, fuel tank, balloon,
// anti-aircraft gun): a flat silhouette on a round plate, plus a soft glow the achievement window
// lays behind its picture to show the progress. The pictures depend only on their names, so every
// run writes the same files into <output>/UI/Economy/Icons, where the materials under
// content/UI/Economy find them.
//
// Usage: aerodrome-building-icons <output folder>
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

namespace {

constexpr int kSize = 96;

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// y grows downwards, as in the written file.
class Image {
 public:
  Image() : px_(kSize * kSize, Rgba{0, 0, 0, 0}) {}
  void set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
    px_[static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)] = c;
  }
  // Rows from maxY on stay untouched, so an arch can stand on the ground line.
  void ellipse(float cx, float cy, float rx, float ry, Rgba c, int maxY = kSize) {
    for (int y = 0; y < std::min(maxY, kSize); ++y)
      for (int x = 0; x < kSize; ++x) {
        const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
        if (dx * dx + dy * dy <= 1.0f) set(x, y, c);
      }
  }
  void rect(int x0, int y0, int x1, int y1, Rgba c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) set(x, y, c);
  }
  // A triangle by its corners (any winding).
  void triangle(float ax, float ay, float bx, float by, float cx, float cy, Rgba c) {
    auto edge = [](float x0, float y0, float x1, float y1, float px, float py) {
      return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
    };
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        const float e0 = edge(ax, ay, bx, by, px, py), e1 = edge(bx, by, cx, cy, px, py),
                    e2 = edge(cx, cy, ax, ay, px, py);
        if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) set(x, y, c);
      }
  }
  // A thick line from (x0, y0) to (x1, y1).
  void line(float x0, float y0, float x1, float y1, float width, Rgba c) {
    const float dx = x1 - x0, dy = y1 - y0, len2 = std::max(dx * dx + dy * dy, 1e-4f);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const float px = x + 0.5f - x0, py = y + 0.5f - y0;
        const float t = std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f);
        const float ex = px - t * dx, ey = py - t * dy;
        if (ex * ex + ey * ey <= width * width / 4) set(x, y, c);
      }
  }
  [[nodiscard]] bool write(const std::filesystem::path& file) const {
    return stbi_write_png(file.string().c_str(), kSize, kSize, 4, px_.data(), kSize * 4) != 0;
  }
  std::vector<Rgba>& pixels() { return px_; }

 private:
  std::vector<Rgba> px_;
};

const Rgba kPlateRim{92, 70, 42, 255};
const Rgba kPlate{214, 196, 160, 255};
const Rgba kInk{58, 44, 28, 255};
const Rgba kLight{240, 230, 205, 255};

Image plate() {
  Image img;
  const float c = kSize / 2.0f;
  img.ellipse(c, c, c - 1, c - 1, kPlateRim);
  img.ellipse(c, c, c - 5, c - 5, kPlate);
  // The ground line every building stands on.
  img.rect(14, 72, 82, 75, kInk);
  return img;
}

Image hangar() {
  Image img = plate();
  img.ellipse(48, 72, 32, 30, kInk, 72);  // the arched roof, cut at the ground
  img.rect(34, 52, 62, 72, kLight);       // the open door
  img.line(48, 52, 48, 72, 2, kInk);
  return img;
}

Image workshop() {
  Image img = plate();
  img.rect(20, 46, 76, 72, kInk);
  img.triangle(16, 47, 48, 24, 80, 47, kInk);
  img.ellipse(48, 57, 9, 9, kLight);  // a gear wheel over the door
  for (int i = 0; i < 8; ++i) {
    const float a = 0.785398f * static_cast<float>(i);
    img.line(48, 57, 48 + 12 * std::cos(a), 57 + 12 * std::sin(a), 3.5f, kLight);
  }
  img.ellipse(48, 57, 3.5f, 3.5f, kInk);
  return img;
}

Image barracks() {
  Image img = plate();
  img.rect(14, 48, 82, 72, kInk);
  img.triangle(12, 49, 48, 34, 84, 49, kInk);
  for (int i = 0; i < 4; ++i) img.rect(20 + 16 * i, 54, 28 + 16 * i, 62, kLight);  // a row of windows
  return img;
}

Image fuelTank() {
  Image img = plate();
  img.rect(26, 34, 70, 70, kInk);
  img.ellipse(48, 34, 22, 7, kInk);
  img.ellipse(48, 34, 18, 4.5f, kLight);
  img.rect(30, 48, 66, 52, kLight);  // a band around the tank
  img.line(30, 70, 26, 74, 3, kInk);
  img.line(66, 70, 70, 74, 3, kInk);
  return img;
}

Image balloon() {
  Image img = plate();
  img.ellipse(48, 38, 20, 24, kInk);
  img.ellipse(48, 38, 6, 22, kLight);  // a seam down the envelope
  img.ellipse(48, 38, 3, 21, kInk);
  img.line(40, 58, 45, 68, 1.5f, kInk);  // the basket lines
  img.line(56, 58, 51, 68, 1.5f, kInk);
  img.rect(43, 66, 53, 72, kInk);
  return img;
}

Image aaGun() {
  Image img = plate();
  img.rect(28, 62, 68, 72, kInk);     // the mount
  img.ellipse(48, 60, 12, 8, kInk);   // the turret
  img.line(48, 58, 74, 26, 6, kInk);  // the barrel, raised
  img.line(70, 31, 76, 24, 8, kInk);  // its muzzle
  img.ellipse(34, 72, 5, 5, kLight);
  img.ellipse(62, 72, 5, 5, kLight);
  return img;
}

// White with a soft round falloff of its alpha; the material tints it.
Image glow() {
  Image img;
  const float c = kSize / 2.0f;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = x + 0.5f - c, dy = y + 0.5f - c;
      const float d = std::sqrt(dx * dx + dy * dy) / c;
      const float a = std::clamp(1.2f - d * d * 1.2f, 0.0f, 1.0f);
      img.set(x, y, Rgba{255, 255, 255, static_cast<std::uint8_t>(a * 255.0f)});
    }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-building-icons <output folder>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "UI" / "Economy" / "Icons";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  int failures = 0;
  auto save = [&](const Image& img, const std::string& name) {
    if (!img.write(dir / (name + ".png"))) {
      std::fprintf(stderr, "cannot write %s.png\n", name.c_str());
      ++failures;
    }
  };
  // In the order of the structure kinds.
  const Image pictures[] = {hangar(), workshop(), barracks(), fuelTank(), balloon(), aaGun()};
  for (int i = 0; i < 6; ++i) save(pictures[i], "Building_" + std::to_string(i));
  save(glow(), "Glow");

  // The build's stamp: written last, so an interrupted run is redone.
  std::ofstream stamp(dir / "GENERATED.txt");
  stamp << "Drawn by aerodrome-building-icons; regenerated by the build.\n";
  return failures == 0 && stamp ? 0 : 1;
}
