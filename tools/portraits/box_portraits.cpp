// aerodrome-box-portraits: draws the faces of the message box, with a material for each.
//
// The box shows the nurse, the mechanic or the officer of the player's nation: fifteen
// portraits numbered kind + nation (nurse 0, mechanic 5, officer 10; nations us, en, rus, ger,
// jap in this order). Each is a bust of simple shapes on a round panel, the clothes in the
// nation's colours, written as <output>/UI/Portraits/Portrait_<n>.png with the interface material
// Portrait_<n>.mat.json beside it. The pictures depend only on their number, so every run writes
// the same files.
//
// Usage: aerodrome-box-portraits <output folder>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 128;

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

class Image {
 public:
  Image() : px_(static_cast<std::size_t>(kSize) * kSize, Rgba{0, 0, 0, 0}) {}
  void set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
    px_[static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)] = c;
  }
  // Ellipse; y grows downwards as the file stores rows. Nothing is drawn outside the round panel.
  void ellipse(float cx, float cy, float rx, float ry, Rgba c) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
        if (dx * dx + dy * dy <= 1.0f && insidePanel(x, y)) set(x, y, c);
      }
  }
  void rect(int x0, int y0, int x1, int y1, Rgba c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (insidePanel(x, y)) set(x, y, c);
  }
  [[nodiscard]] static bool insidePanel(int x, int y) {
    const float dx = x + 0.5f - kSize / 2.0f, dy = y + 0.5f - kSize / 2.0f;
    return dx * dx + dy * dy <= 62.0f * 62.0f;
  }
  [[nodiscard]] const std::vector<Rgba>& pixels() const { return px_; }

 private:
  std::vector<Rgba> px_;  // transparent outside the panel
};

// Uniform cloth of each nation (us, en, rus, ger, jap).
constexpr std::array<Rgba, 5> kUniform = {Rgba{98, 92, 58}, Rgba{124, 100, 64}, Rgba{86, 98, 70}, Rgba{104, 110, 104},
                                          Rgba{132, 120, 72}};
constexpr std::array<Rgba, 5> kSkin = {Rgba{232, 190, 160}, Rgba{240, 200, 175}, Rgba{236, 196, 168},
                                       Rgba{238, 198, 170}, Rgba{226, 188, 150}};
constexpr std::array<Rgba, 5> kHair = {Rgba{96, 64, 36}, Rgba{150, 110, 60}, Rgba{70, 50, 30}, Rgba{190, 160, 100},
                                       Rgba{30, 26, 24}};
constexpr Rgba kPanel{226, 212, 178};
constexpr Rgba kRim{92, 70, 44};
constexpr Rgba kDark{40, 32, 26};
constexpr Rgba kWhite{244, 242, 236};
constexpr Rgba kRed{190, 40, 36};

void face(Image& im, int nation) {
  const Rgba skin = kSkin[static_cast<std::size_t>(nation)];
  im.rect(56, 70, 72, 86, skin);      // neck
  im.ellipse(64, 58, 19, 23, skin);   // head
  im.ellipse(45, 58, 3.5f, 6, skin);  // ears
  im.ellipse(83, 58, 3.5f, 6, skin);
  im.ellipse(57, 57, 2.2f, 2.2f, kDark);  // eyes
  im.ellipse(71, 57, 2.2f, 2.2f, kDark);
  im.rect(63, 58, 66, 66, Rgba{200, 150, 125});  // nose
  im.rect(58, 71, 70, 73, Rgba{150, 80, 70});    // mouth
}

void draw(Image& im, int kind, int nation) {
  const auto n = static_cast<std::size_t>(nation);
  im.ellipse(64, 64, 64, 64, kRim);
  im.ellipse(64, 64, 58, 58, kPanel);
  const Rgba hair = kHair[n];
  if (kind == 0) {
    // The nurse: dark dress with a white collar, hair at the sides, white cap with a red cross.
    im.ellipse(64, 124, 44, 36, Rgba{52, 62, 96});
    im.ellipse(64, 92, 16, 8, kWhite);
    im.ellipse(64, 62, 23, 28, hair);
    face(im, nation);
    im.rect(44, 30, 84, 44, kWhite);
    im.rect(61, 32, 67, 42, kRed);
    im.rect(58, 35, 70, 39, kRed);
  } else if (kind == 1) {
    // The mechanic: blue overalls over a shirt, a flat cap, a smudge on the cheek.
    im.ellipse(64, 124, 46, 36, Rgba{62, 78, 104});
    im.rect(50, 90, 78, 128, Rgba{72, 90, 118});
    im.rect(54, 90, 58, 110, kDark);  // braces
    im.rect(70, 90, 74, 110, kDark);
    face(im, nation);
    im.ellipse(64, 38, 22, 9, Rgba{84, 76, 64});
    im.rect(40, 40, 74, 45, Rgba{70, 62, 52});  // peak
    im.ellipse(75, 66, 3, 2, Rgba{110, 100, 90});
  } else {
    // The officer: tunic in the nation's colour with collar tabs, peaked cap, moustache.
    const Rgba cloth = kUniform[n];
    im.ellipse(64, 124, 48, 38, cloth);
    im.rect(52, 88, 60, 96, kRed);
    im.rect(68, 88, 76, 96, kRed);
    im.rect(62, 96, 66, 128, Rgba{200, 170, 80});  // buttons line
    face(im, nation);
    im.rect(56, 66, 72, 69, hair);  // moustache
    im.ellipse(64, 36, 25, 10, cloth);
    im.rect(41, 38, 87, 44, kDark);                // band
    im.ellipse(64, 46, 16, 4, kDark);              // peak
    im.ellipse(64, 40, 3, 3, Rgba{220, 190, 90});  // badge
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-box-portraits <output folder>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "UI" / "Portraits";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "aerodrome-box-portraits: cannot create %s\n", dir.string().c_str());
    return 1;
  }
  for (int i = 0; i < 15; ++i) {
    Image im;
    draw(im, i / 5, i % 5);
    const std::string name = "Portrait_" + std::to_string(i);
    const std::filesystem::path png = dir / (name + ".png");
    if (stbi_write_png(png.string().c_str(), kSize, kSize, 4, im.pixels().data(), kSize * 4) == 0) {
      std::fprintf(stderr, "aerodrome-box-portraits: cannot write %s\n", png.string().c_str());
      return 1;
    }
    std::ofstream mat(dir / (name + ".mat.json"));
    mat << "{\n \"comment\": \"A face of the message box (built by aerodrome-box-portraits).\",\n"
        << " \"shader\": \"UI/Unlit\",\n \"colors\": {\"_Color\": [1, 1, 1, 1]},\n"
        << " \"textures\": {\"_MainTex\": \"UI/Portraits/" << name << "\"}\n}\n";
    if (!mat) {
      std::fprintf(stderr, "aerodrome-box-portraits: cannot write %s.mat.json\n", name.c_str());
      return 1;
    }
  }
  std::ofstream stamp(dir / "GENERATED.txt");
  stamp << "Built by aerodrome-box-portraits; do not edit.\n";
  return stamp ? 0 : 1;
}
