// aerodrome-pilot-icons: draws the pictures of the pilots screens.
//
// "SeatTypes" is one picture of four rows, one emblem per crew seat type, the fighter pilot in
// the top row and the bombardier in the bottom one: a seat icon shows its row by moving the
// texture a quarter at a time. "Skill_<n>" are the badges of the eleven commander skills, in
// three groups by colour (costs, mission rewards, exchange prices) with an emblem from the
// number. "Hand" is the pointing hand that marks an empty seat and the tutorial's next step.
// The pictures depend only on their names, so every run writes the same files into
// <output>/UI/Pilots/Icons, where the materials under content/UI/Pilots find them.
//
// Usage: aerodrome-pilot-icons <output folder>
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

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

class Image {
 public:
  Image(int w, int h)
      : w_(w), h_(h), px_(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), Rgba{0, 0, 0, 0}) {}
  void set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)] = c;
  }
  void disc(float cx, float cy, float r, Rgba c) {
    box(
        cx - r, cy - r, cx + r, cy + r,
        [&](float px, float py) {
          const float dx = px - cx, dy = py - cy;
          return dx * dx + dy * dy <= r * r;
        },
        c);
  }
  void rect(float x0, float y0, float x1, float y1, Rgba c) {
    box(
        x0, y0, x1, y1, [](float, float) { return true; }, c);
  }
  // A filled polygon by the even-odd rule.
  void polygon(const std::vector<float>& xs, const std::vector<float>& ys, Rgba c) {
    const float x0 = *std::min_element(xs.begin(), xs.end()), x1 = *std::max_element(xs.begin(), xs.end());
    const float y0 = *std::min_element(ys.begin(), ys.end()), y1 = *std::max_element(ys.begin(), ys.end());
    const std::size_t n = xs.size();
    box(
        x0, y0, x1, y1,
        [&](float px, float py) {
          bool inside = false;
          for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const bool crosses = (ys[i] > py) != (ys[j] > py);
            if (crosses && px < (xs[j] - xs[i]) * (py - ys[i]) / (ys[j] - ys[i]) + xs[i]) inside = !inside;
          }
          return inside;
        },
        c);
  }
  // A regular polygon with `n` corners, or a star of n points.
  void regular(float cx, float cy, float r, int n, bool star, Rgba c) {
    const int corners = star ? 2 * n : n;
    std::vector<float> xs, ys;
    for (int i = 0; i < corners; ++i) {
      const float a = -1.5707963f + 6.2831853f * static_cast<float>(i) / static_cast<float>(corners);
      const float rr = (star && i % 2 == 1) ? r * 0.45f : r;
      xs.push_back(cx + rr * std::cos(a));
      ys.push_back(cy + rr * std::sin(a));
    }
    polygon(xs, ys, c);
  }
  [[nodiscard]] bool write(const std::filesystem::path& file) const {
    return stbi_write_png(file.string().c_str(), w_, h_, 4, px_.data(), w_ * 4) != 0;
  }

 private:
  template <class Inside>
  void box(float x0, float y0, float x1, float y1, Inside inside, Rgba c) {
    for (int y = std::max(0, static_cast<int>(y0)); y <= std::min(h_ - 1, static_cast<int>(y1)); ++y)
      for (int x = std::max(0, static_cast<int>(x0)); x <= std::min(w_ - 1, static_cast<int>(x1)); ++x)
        if (inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) set(x, y, c);
  }

  int w_, h_;
  std::vector<Rgba> px_;
};

constexpr int kCell = 96;
const Rgba kInk{250, 246, 232, 255};

Rgba shade(Rgba c, float f) {
  auto s = [f](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::clamp(static_cast<float>(v) * f, 0.0f, 255.0f));
  };
  return {s(c.r), s(c.g), s(c.b), c.a};
}

// One row of the seat-type picture: a round badge with the seat's emblem, top row first.
void seatRow(Image& img, int row) {
  const float cx = kCell / 2.0f, cy = static_cast<float>(row * kCell) + kCell / 2.0f;
  const Rgba faces[] = {{70, 120, 170, 255}, {150, 90, 60, 255}, {90, 130, 70, 255}, {150, 120, 50, 255}};
  img.disc(cx, cy, kCell / 2.0f - 2, shade(faces[row], 0.55f));
  img.disc(cx, cy, kCell / 2.0f - 8, faces[row]);
  switch (row) {
    case 0:  // fighter pilot: a small plane seen from above
      img.rect(cx - 30, cy - 5, cx + 30, cy + 5, kInk);
      img.rect(cx - 4, cy - 24, cx + 4, cy + 24, kInk);
      img.rect(cx - 12, cy + 16, cx + 12, cy + 22, kInk);
      break;
    case 1:  // bomber pilot: a wide plane with two engines
      img.rect(cx - 34, cy - 6, cx + 34, cy + 4, kInk);
      img.rect(cx - 5, cy - 22, cx + 5, cy + 26, kInk);
      img.disc(cx - 16, cy - 4, 6, kInk);
      img.disc(cx + 16, cy - 4, 6, kInk);
      break;
    case 2:  // gunner: cross hairs
      img.disc(cx, cy, 26, kInk);
      img.disc(cx, cy, 20, faces[row]);
      img.rect(cx - 32, cy - 2, cx + 32, cy + 2, kInk);
      img.rect(cx - 2, cy - 32, cx + 2, cy + 32, kInk);
      break;
    default:  // bombardier: a falling bomb
      img.disc(cx, cy + 4, 14, kInk);
      img.polygon({cx - 14, cx + 14, cx}, {cy + 4, cy + 4, cy + 30}, kInk);
      img.rect(cx - 10, cy - 28, cx + 10, cy - 12, kInk);
      break;
  }
}

Image skillBadge(int n) {
  Image img(kCell, kCell);
  const float c = kCell / 2.0f;
  // Costs 0-3, mission rewards 4-7, exchange prices 8-10.
  const Rgba face = n < 4 ? Rgba{110, 80, 150, 255} : n < 8 ? Rgba{60, 130, 110, 255} : Rgba{170, 120, 40, 255};
  img.disc(c, c, c - 1, shade(face, 0.55f));
  img.disc(c, c, c - 6, face);
  img.regular(c, c - 4, c * 0.46f, 3 + n % 4, n % 2 == 1, kInk);
  // Pips tell the skills of one group apart at a glance.
  const int pips = n < 4 ? n + 1 : n < 8 ? n - 3 : n - 7;
  for (int i = 0; i < pips; ++i)
    img.disc(c - 6.0f * static_cast<float>(pips - 1) + 12.0f * static_cast<float>(i), kCell - 15.0f, 3.5f, kInk);
  return img;
}

// A hand pointing down: a finger over a fist, outlined dark so it shows on any background.
Image hand() {
  Image img(kCell, kCell);
  const Rgba dark{60, 40, 20, 255};
  const Rgba skin{250, 215, 170, 255};
  auto draw = [&](float grow, Rgba c) {
    img.rect(40 - grow, 46 - grow, 56 + grow, 90 + grow, c);  // finger
    img.disc(48, 90, 8 + grow, c);                            // finger tip
    img.rect(26 - grow, 10 - grow, 72 + grow, 52 + grow, c);  // fist
    img.rect(24 - grow, 4 - grow, 74 + grow, 12 + grow, c);   // cuff
  };
  draw(3, dark);
  draw(0, skin);
  img.rect(24, 4, 74, 12, Rgba{200, 60, 50, 255});
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-pilot-icons <output folder>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "UI" / "Pilots" / "Icons";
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

  Image seats(kCell, 4 * kCell);
  for (int row = 0; row < 4; ++row) seatRow(seats, row);
  save(seats, "SeatTypes");
  for (int n = 0; n < 11; ++n) save(skillBadge(n), "Skill_" + std::to_string(n));
  save(hand(), "Hand");

  // The build's stamp: written last, so an interrupted run is redone.
  std::ofstream stamp(dir / "GENERATED.txt");
  stamp << "Drawn by aerodrome-pilot-icons; regenerated by the build.\n";
  return failures == 0 && stamp ? 0 : 1;
}
