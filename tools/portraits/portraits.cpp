// aerodrome-portraits: draws the layer textures of the generated pilot portraits.
//
// A portrait is a stack of up to seven transparent layers (head, eyes, nose, mouth, beard,
// hair or helmet or bandage, jacket or pyjamas) chosen from a pilot's seed. This tool draws
// every variant as a small PNG of simple shapes into <output>/PILOTS/Generator, named as the
// pilots' portrait code asks for them ("Eyes_03", "Helmet_GER_01", ...). The pictures depend on
// nothing but the variant's name and number, so every run writes the same files.
//
// Usage: aerodrome-portraits <output folder>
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

constexpr int kSize = 128;

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

class Image {
 public:
  Image() : px_(kSize * kSize) {}
  void set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
    px_[static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)] = c;
  }
  void fill(Rgba c) { std::fill(px_.begin(), px_.end(), c); }
  // Axis-aligned ellipse; y grows downwards as the file stores rows.
  void ellipse(float cx, float cy, float rx, float ry, Rgba c) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
        if (dx * dx + dy * dy <= 1.0f) set(x, y, c);
      }
  }
  // The upper or lower half of an ellipse.
  void halfEllipse(float cx, float cy, float rx, float ry, bool upper, Rgba c) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const float py = y + 0.5f;
        if (upper ? py > cy : py < cy) continue;
        const float dx = (x + 0.5f - cx) / rx, dy = (py - cy) / ry;
        if (dx * dx + dy * dy <= 1.0f) set(x, y, c);
      }
  }
  void rect(int x0, int y0, int x1, int y1, Rgba c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) set(x, y, c);
  }
  void triangle(float ax, float ay, float bx, float by, float cx, float cy, Rgba c) {
    auto edge = [](float x0, float y0, float x1, float y1, float x, float y) {
      return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
    };
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const float px = x + 0.5f, py = y + 0.5f;
        const float e0 = edge(ax, ay, bx, by, px, py), e1 = edge(bx, by, cx, cy, px, py),
                    e2 = edge(cx, cy, ax, ay, px, py);
        if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) set(x, y, c);
      }
  }
  // A thick line between two points.
  void line(float x0, float y0, float x1, float y1, float width, Rgba c) {
    const float len = std::hypot(x1 - x0, y1 - y0);
    const int steps = std::max(1, static_cast<int>(len * 2));
    for (int i = 0; i <= steps; ++i) {
      const float t = static_cast<float>(i) / steps;
      ellipse(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, width / 2, c);
    }
  }
  bool write(const std::filesystem::path& file) const {
    return stbi_write_png(file.string().c_str(), kSize, kSize, 4, px_.data(), kSize * 4) != 0;
  }

 private:
  std::vector<Rgba> px_;
};

constexpr Rgba rgb(int r, int g, int b, int a = 255) {
  return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
          static_cast<std::uint8_t>(a)};
}

Rgba darker(Rgba c, float f) {
  return rgb(static_cast<int>(c.r * f), static_cast<int>(c.g * f), static_cast<int>(c.b * f), c.a);
}

// ---- the face sets: "" (default), "_BL" and "_JP" ----
struct FaceStyle {
  std::string suffix;
  Rgba skin;
  int eyes, noseAndMouth, beard, hair;
};

const std::vector<FaceStyle>& faceStyles() {
  static const std::vector<FaceStyle> kStyles = {
      {"", rgb(236, 200, 170), 10, 6, 7, 9},
      {"_BL", rgb(140, 96, 66), 3, 3, 2, 3},
      {"_JP", rgb(232, 196, 152), 4, 3, 1, 6},
  };
  return kStyles;
}

const Rgba kHairColours[] = {rgb(70, 45, 25), rgb(30, 25, 20), rgb(200, 165, 90), rgb(140, 70, 35), rgb(110, 80, 50),
                             rgb(90, 90, 90), rgb(55, 35, 20), rgb(170, 120, 60), rgb(20, 20, 25)};
const Rgba kIrisColours[] = {rgb(60, 110, 170), rgb(90, 60, 30), rgb(70, 120, 70), rgb(100, 110, 120), rgb(50, 40, 30)};

void drawHead(Image& img, const FaceStyle& f) {
  img.fill(rgb(120, 140, 160));
  img.rect(50, 92, 78, 128, darker(f.skin, 0.92f));  // neck
  img.ellipse(64, 62, 30, 38, f.skin);               // face
  img.ellipse(33, 64, 5, 9, darker(f.skin, 0.9f));   // ears
  img.ellipse(95, 64, 5, 9, darker(f.skin, 0.9f));
}

void drawEyes(Image& img, const FaceStyle& f, int k) {
  const float spacing = 12 + (k % 3) * 1.5f;
  const float size = 4.5f + (k % 2);
  const Rgba iris = f.suffix == "_BL" || f.suffix == "_JP" ? rgb(45, 30, 20) : kIrisColours[k % 5];
  for (int side : {-1, 1}) {
    const float cx = 64 + side * spacing;
    img.ellipse(cx, 58, size + 2, size - 0.5f, rgb(250, 250, 245));
    img.ellipse(cx, 58, size - 1.5f, size - 1.5f, iris);
    img.ellipse(cx, 58, 1.5f, 1.5f, rgb(10, 10, 10));
    const float browY = 48 - (k % 4) * 0.8f;
    img.line(cx - size - 2, browY + (k % 2) * side, cx + size + 2, browY - (k % 2) * side, 2.0f + (k % 3) * 0.7f,
             darker(kHairColours[k % 9], 0.8f));
  }
}

void drawNose(Image& img, const FaceStyle& f, int k) {
  const float w = 4 + k * 1.2f, len = 10 + (k % 3) * 2;
  img.triangle(64, 58, 64 - w, 58 + len, 64 + w, 58 + len, darker(f.skin, 0.85f));
  img.ellipse(64 - w * 0.6f, 58 + len, 2, 1.5f, darker(f.skin, 0.6f));
  img.ellipse(64 + w * 0.6f, 58 + len, 2, 1.5f, darker(f.skin, 0.6f));
}

void drawMouth(Image& img, const FaceStyle& f, int k) {
  const float w = 9 + k * 1.5f;
  const Rgba lip = rgb(170, 80, 70);
  if (k % 2 == 0) {
    img.halfEllipse(64, 82, w, 3 + (k % 3), false, lip);  // a smile
  } else {
    img.line(64 - w, 83, 64 + w, 83, 3, darker(lip, 0.9f));  // a straight mouth
  }
}

void drawBeard(Image& img, const FaceStyle& f, int k) {
  // Variant 0 is clean-shaven; the picture stays empty.
  if (k == 0) return;
  const Rgba c = darker(kHairColours[(k * 2) % 9], 0.95f);
  switch (k % 3) {
    case 1:  // moustache
      img.ellipse(57, 77, 7, 2.5f + k * 0.3f, c);
      img.ellipse(71, 77, 7, 2.5f + k * 0.3f, c);
      break;
    case 2:  // full beard
      img.halfEllipse(64, 78, 27, 22, false, c);
      img.ellipse(64, 83, 9, 3, rgb(0, 0, 0, 0));
      break;
    default:  // chin beard
      img.ellipse(64, 96, 10 + k, 6, c);
      break;
  }
}

void drawHair(Image& img, const FaceStyle& f, int k) {
  const Rgba c = kHairColours[(k + (f.suffix == "_JP" ? 1 : 0)) % 9];
  img.halfEllipse(64, 44, 32, 20 + (k % 3) * 3, true, c);
  img.rect(33, 40, 37 + (k % 2) * 3, 58, c);
  img.rect(91 - (k % 2) * 3, 40, 95, 58, c);
  if (k % 4 == 1) img.triangle(40, 40, 70, 40, 48, 56, c);  // a fringe
}

// ---- nations: helmets and jackets ----
struct NationStyle {
  std::string id;
  Rgba uniform;
  Rgba badge;
  int helmets;  // fighter variants (bomber helmet "_00" comes on top)
  int jackets;
};

const std::vector<NationStyle>& nationStyles() {
  static const std::vector<NationStyle> kNations = {
      {"US", rgb(110, 105, 60), rgb(240, 240, 240), 2, 7}, {"EN", rgb(150, 125, 80), rgb(200, 30, 40), 3, 3},
      {"RUS", rgb(105, 115, 85), rgb(220, 40, 40), 3, 3},  {"GER", rgb(115, 118, 112), rgb(20, 20, 20), 3, 3},
      {"JP", rgb(160, 140, 80), rgb(210, 20, 30), 2, 7},
  };
  return kNations;
}

void drawHelmet(Image& img, const NationStyle& n, int k) {
  // Variant 0 is the bomber crews' helmet with goggles up; the others are fighter helmets.
  const Rgba leather = k == 0 ? rgb(95, 60, 35) : darker(rgb(120, 80, 45), 1.0f - 0.12f * (k % 3));
  img.halfEllipse(64, 48, 34, 26, true, leather);
  img.rect(30, 46, 40, 80, leather);  // ear flaps
  img.rect(88, 46, 98, 80, leather);
  const float goggleY = k == 0 ? 34 : 44;
  const Rgba glass = k == 2 ? rgb(60, 90, 60) : rgb(140, 170, 190);
  img.line(34, goggleY, 94, goggleY, 4, rgb(60, 50, 40));
  img.ellipse(52, goggleY, 9, 7, rgb(80, 70, 60));
  img.ellipse(76, goggleY, 9, 7, rgb(80, 70, 60));
  img.ellipse(52, goggleY, 6, 5, glass);
  img.ellipse(76, goggleY, 6, 5, glass);
  img.ellipse(64, 26, 4, 4, n.badge);
}

void drawJacket(Image& img, const NationStyle& n, int k) {
  const Rgba cloth = darker(n.uniform, 1.0f - 0.07f * (k % 3));
  img.halfEllipse(64, 128, 60, 26 + (k % 2) * 4, true, cloth);
  img.triangle(50, 102, 64, 124, 44, 124, darker(cloth, 0.75f));  // collar
  img.triangle(78, 102, 64, 124, 84, 124, darker(cloth, 0.75f));
  if (k % 3 == 1) img.rect(20, 118, 108, 121, darker(cloth, 0.6f));  // a belt strap
  if (k >= 3) img.ellipse(32 + k * 3, 116, 3, 3, n.badge);           // a medal
  img.ellipse(92, 112, 4, 4, n.badge);                               // the nation's badge
}

void drawBandage(Image& img, int k) {
  const Rgba white = rgb(245, 245, 240);
  img.halfEllipse(64, 46, 33, 22, true, white);
  img.line(32, 40 + k * 6, 96, 48 + k * 4, 8, white);
  img.ellipse(50 + k * 10, 38 + k * 3, 4, 3, rgb(190, 40, 40));
}

void drawPyjamas(Image& img, bool japanese) {
  const Rgba cloth = japanese ? rgb(240, 240, 235) : rgb(235, 235, 245);
  img.halfEllipse(64, 128, 60, 28, true, cloth);
  if (japanese) {
    img.line(50, 102, 72, 128, 5, rgb(60, 70, 120));  // the wrap's edge
    return;
  }
  // Blue stripes, only inside the shoulders' outline.
  for (int y = 100; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const float ex = (x + 0.5f - 64) / 60.0f, ey = (y + 0.5f - 128) / 28.0f;
      if (ex * ex + ey * ey <= 1.0f && x % 12 < 5) img.set(x, y, rgb(90, 110, 170));
    }
}

class Writer {
 public:
  explicit Writer(std::filesystem::path dir) : dir_(std::move(dir)) {}
  bool put(const std::string& name, const Image& img) {
    ++count_;
    if (img.write(dir_ / (name + ".png"))) return true;
    std::fprintf(stderr, "aerodrome-portraits: cannot write %s\n", (dir_ / (name + ".png")).string().c_str());
    ok_ = false;
    return false;
  }
  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] int count() const { return count_; }

 private:
  std::filesystem::path dir_;
  bool ok_ = true;
  int count_ = 0;
};

std::string variant(const std::string& stem, int k) { return stem + "_0" + std::to_string(k); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-portraits <output folder>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "PILOTS" / "Generator";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "aerodrome-portraits: cannot create %s\n", dir.string().c_str());
    return 1;
  }
  Writer out(dir);

  for (const FaceStyle& f : faceStyles()) {
    Image head;
    drawHead(head, f);
    // The default head is the base material's own picture; the other sets replace it.
    out.put("Head_background" + f.suffix, head);
    for (int k = 0; k < f.eyes; ++k) {
      Image img;
      drawEyes(img, f, k);
      out.put(variant("Eyes" + f.suffix, k), img);
    }
    for (int k = 0; k < f.noseAndMouth; ++k) {
      Image nose, mouth;
      drawNose(nose, f, k);
      drawMouth(mouth, f, k);
      out.put(variant("Nose" + f.suffix, k), nose);
      out.put(variant("Mouth" + f.suffix, k), mouth);
    }
    for (int k = 0; k < f.beard; ++k) {
      Image img;
      drawBeard(img, f, k);
      out.put(variant("Beard" + f.suffix, k), img);
    }
    for (int k = 0; k < f.hair; ++k) {
      Image img;
      drawHair(img, f, k);
      out.put(variant("Hair" + f.suffix, k), img);
    }
  }
  for (const NationStyle& n : nationStyles()) {
    for (int k = 0; k <= n.helmets; ++k) {
      Image img;
      drawHelmet(img, n, k);
      out.put(variant("Helmet_" + n.id, k), img);
    }
    for (int k = 0; k < n.jackets; ++k) {
      Image img;
      drawJacket(img, n, k);
      out.put(variant("Jacket_" + n.id, k), img);
    }
  }
  for (int k = 0; k < 3; ++k) {
    Image img;
    drawBandage(img, k);
    out.put(variant("Bandage", k), img);
  }
  {
    Image western, japanese;
    drawPyjamas(western, false);
    drawPyjamas(japanese, true);
    out.put("Hospital_pyjamas_00", western);
    out.put("Hospital_pyjamas_JP_00", japanese);
  }

  std::ofstream marker(dir / "GENERATED.txt");
  marker << "Pilot portrait layers drawn by aerodrome-portraits (tools/portraits). Do not edit.\n";
  std::printf("aerodrome-portraits: %d layers in %s\n", out.count(), dir.string().c_str());
  return out.ok() && marker ? 0 : 1;
}
