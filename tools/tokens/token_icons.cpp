// aerodrome-token-icons: draws the pictures of the tokens, boosters and achievements.
//
// Every picture is a small PNG: a round badge in the colour of its group (base tokens green,
// mission tokens blue, boosters amber, achievements bronze to gold by tier) with a simple
// emblem chosen from its number. The nation's mission tokens carry a stripe in the nation's
// colour. The pictures depend only on their names, so every run writes the same files into
// <output>/TOKENS/Icons, where the materials under content/TOKENS find them.
//
// Usage: aerodrome-token-icons <output folder>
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

class Image {
 public:
  Image() : px_(kSize * kSize, Rgba{0, 0, 0, 0}) {}
  void set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
    px_[static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)] = c;
  }
  void disc(float cx, float cy, float r, Rgba c) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
        if (dx * dx + dy * dy <= r * r) set(x, y, c);
      }
  }
  void rect(int x0, int y0, int x1, int y1, Rgba c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) set(x, y, c);
  }
  // A regular polygon with `n` corners (n >= 3), or a star when `star` is set.
  void polygon(float cx, float cy, float r, int n, bool star, Rgba c) {
    const int corners = star ? 2 * n : n;
    std::vector<float> xs, ys;
    for (int i = 0; i < corners; ++i) {
      const float a = -1.5707963f + 6.2831853f * static_cast<float>(i) / static_cast<float>(corners);
      const float rr = (star && i % 2 == 1) ? r * 0.45f : r;
      xs.push_back(cx + rr * std::cos(a));
      ys.push_back(cy + rr * std::sin(a));
    }
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Even-odd rule: the point is inside when a ray to the right crosses an odd count of edges.
        const float px = x + 0.5f, py = y + 0.5f;
        bool inside = false;
        for (int i = 0, j = corners - 1; i < corners; j = i++) {
          const bool crosses = (ys[i] > py) != (ys[j] > py);
          if (crosses && px < (xs[j] - xs[i]) * (py - ys[i]) / (ys[j] - ys[i]) + xs[i]) inside = !inside;
        }
        if (inside) set(x, y, c);
      }
  }
  [[nodiscard]] bool write(const std::filesystem::path& file) const {
    return stbi_write_png(file.string().c_str(), kSize, kSize, 4, px_.data(), kSize * 4) != 0;
  }

 private:
  std::vector<Rgba> px_;
};

Rgba shade(Rgba c, float f) {
  auto s = [f](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::clamp(static_cast<float>(v) * f, 0.0f, 255.0f));
  };
  return {s(c.r), s(c.g), s(c.b), c.a};
}

// A badge: rim, face and an emblem picked from `number`.
Image badge(Rgba face, int number) {
  Image img;
  const float c = kSize / 2.0f;
  img.disc(c, c, c - 1, shade(face, 0.55f));
  img.disc(c, c, c - 6, face);
  const Rgba emblem{250, 246, 232, 255};
  const int n = 3 + number % 5;  // 3 to 7 corners
  img.polygon(c, c, c * 0.52f, n, number % 2 == 1, emblem);
  // Small pips count the number's tens, so neighbouring numbers look different at a glance.
  const int pips = (number / 5) % 6;
  for (int i = 0; i < pips; ++i) img.disc(c - 20.0f + 8.0f * static_cast<float>(i), kSize - 16.0f, 3.0f, emblem);
  return img;
}

Rgba nationColour(const std::string& code) {
  if (code == "US") return {60, 90, 200, 255};
  if (code == "EN") return {200, 40, 50, 255};
  if (code == "RUS") return {220, 30, 30, 255};
  if (code == "GER") return {70, 70, 70, 255};
  return {250, 250, 250, 255};  // JP
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-token-icons <output folder>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "TOKENS" / "Icons";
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

  for (int t : {1, 2, 3, 4, 5, 21, 22}) save(badge({70, 150, 80, 255}, t), "Token_" + std::to_string(t));
  for (const char* nation : {"US", "EN", "RUS", "GER", "JP"})
    for (int t = 41; t <= 47; ++t) {
      Image img = badge({60, 110, 180, 255}, t);
      img.rect(kSize / 2 - 20, 8, kSize / 2 + 20, 16, nationColour(nation));
      save(img, "Token_" + std::to_string(t) + "_" + nation);
    }
  for (int b = 1; b <= 7; ++b) save(badge({215, 150, 40, 255}, b), "Booster_" + std::to_string(b));
  const Rgba tiers[] = {{170, 110, 60, 255}, {180, 180, 190, 255}, {225, 185, 50, 255}, {120, 200, 230, 255}};
  for (int a = 0; a < 42; ++a) save(badge(tiers[a % 4], a), "Achievement_" + std::to_string(a));

  // The build's stamp: written last, so an interrupted run is redone.
  std::ofstream stamp(dir / "GENERATED.txt");
  stamp << "Drawn by aerodrome-token-icons; regenerated by the build.\n";
  return failures == 0 && stamp ? 0 : 1;
}
