// aerodrome-language-flags: draws the flag of every language the game configuration offers.
//
// The main menu gives each language button the material "LanguageFlags/UI_languages_flags_<code>".
// This tool reads the "loc" entries of the configuration (for example
// "loc = locDE.txt 1.0.0 Deutsch ..."), takes the language code from the file name, and writes
// a small PNG and its material for each code into <output>/LanguageFlags. Known codes get their
// country's plain stripes or crosses; an unknown code gets a neutral two-tone pennant, so a new
// language in the configuration still has a picture. The pictures depend only on the codes, so
// every run writes the same files.
//
// Usage: aerodrome-language-flags <GameConfig.txt> <output folder>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kW = 60;
constexpr int kH = 40;

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

constexpr Rgba kWhite{245, 245, 240, 255};
constexpr Rgba kRed{200, 30, 45, 255};
constexpr Rgba kBlue{20, 50, 130, 255};
constexpr Rgba kGreen{0, 130, 70, 255};
constexpr Rgba kYellow{250, 200, 20, 255};
constexpr Rgba kBlack{20, 20, 20, 255};

class Image {
 public:
  Image() : px_(static_cast<std::size_t>(kW) * kH, kWhite) {}
  void set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= kW || y >= kH) return;
    px_[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)] = c;
  }
  void rect(int x0, int y0, int x1, int y1, Rgba c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) set(x, y, c);
  }
  // Bands across the flag, top to bottom (horizontal) or left to right (vertical).
  void bands(const std::vector<Rgba>& colours, bool vertical) {
    const int n = static_cast<int>(colours.size());
    const int extent = vertical ? kW : kH;
    for (int i = 0; i < n; ++i) {
      const int a = extent * i / n, b = extent * (i + 1) / n;
      if (vertical)
        rect(a, 0, b, kH, colours[static_cast<std::size_t>(i)]);
      else
        rect(0, a, kW, b, colours[static_cast<std::size_t>(i)]);
    }
  }
  // Lines through the flag's diagonals, `half` pixels thick on either side.
  void diagonals(float half, Rgba c) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const float u = (x + 0.5f) / kW, v = (y + 0.5f) / kH;
        const float d1 = std::abs(u - v) * kH, d2 = std::abs(u + v - 1) * kH;
        if (d1 <= half || d2 <= half) set(x, y, c);
      }
  }
  void cross(int cx, int cy, int half, Rgba c) {
    rect(cx - half, 0, cx + half, kH, c);
    rect(0, cy - half, kW, cy + half, c);
  }
  void disc(float cx, float cy, float r, Rgba c) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
        if (dx * dx + dy * dy <= r * r) set(x, y, c);
      }
  }
  // A dark frame, so light flags stand out on the light buttons.
  void frame() {
    const Rgba edge{60, 45, 25, 255};
    rect(0, 0, kW, 1, edge);
    rect(0, kH - 1, kW, kH, edge);
    rect(0, 0, 1, kH, edge);
    rect(kW - 1, 0, kW, kH, edge);
  }
  [[nodiscard]] bool write(const std::filesystem::path& file) const {
    return stbi_write_png(file.string().c_str(), kW, kH, 4, px_.data(), kW * 4) != 0;
  }

 private:
  std::vector<Rgba> px_;
};

// A colour that depends only on the text, for codes without a known flag.
Rgba colourOf(const std::string& code, unsigned salt) {
  unsigned h = 2166136261u ^ salt;
  for (char ch : code) h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
  return {static_cast<std::uint8_t>(60 + h % 150), static_cast<std::uint8_t>(60 + (h >> 8) % 150),
          static_cast<std::uint8_t>(60 + (h >> 16) % 150), 255};
}

Image draw(const std::string& code) {
  Image img;
  if (code == "EN") {
    img.bands({kBlue}, false);
    img.diagonals(3.5f, kWhite);
    img.diagonals(1.2f, kRed);
    img.cross(kW / 2, kH / 2, 6, kWhite);
    img.cross(kW / 2, kH / 2, 3, kRed);
  } else if (code == "DE") {
    img.bands({kBlack, kRed, kYellow}, false);
  } else if (code == "FR") {
    img.bands({kBlue, kWhite, kRed}, true);
  } else if (code == "IT") {
    img.bands({kGreen, kWhite, kRed}, true);
  } else if (code == "ES") {
    img.bands({kRed, kYellow, kYellow, kRed}, false);
  } else if (code == "PL") {
    img.bands({kWhite, kRed}, false);
  } else if (code == "RU") {
    img.bands({kWhite, kBlue, kRed}, false);
  } else if (code == "NL") {
    img.bands({kRed, kWhite, kBlue}, false);
  } else if (code == "PT") {
    img.bands({kGreen, kRed, kRed}, true);
  } else if (code == "JA" || code == "JP") {
    img.disc(kW / 2.0f, kH / 2.0f, kH * 0.3f, kRed);
  } else if (code == "SV" || code == "SE") {
    img.bands({kBlue}, false);
    img.rect(0, kH / 2 - 4, kW, kH / 2 + 4, kYellow);
    img.rect(kW / 3 - 4, 0, kW / 3 + 4, kH, kYellow);
  } else {
    img.bands({colourOf(code, 1), colourOf(code, 2)}, false);
  }
  img.frame();
  return img;
}

// The language codes of the configuration's "loc" entries, in order, each once. A code is the
// fourth and fifth character of a nine-character file name "locXX.txt".
std::vector<std::string> languageCodes(std::istream& in) {
  std::vector<std::string> codes;
  std::set<std::string> seen;
  for (std::string line; std::getline(in, line);) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    key.erase(std::remove_if(key.begin(), key.end(), [](unsigned char c) { return std::isspace(c) != 0; }), key.end());
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    if (key != "loc") continue;
    std::size_t at = line.find_first_not_of(" \t", eq + 1);
    if (at == std::string::npos) continue;
    const std::string file = line.substr(at, line.find_first_of(" \t\r", at) - at);
    if (file.size() != 9 || file.compare(0, 3, "loc") != 0) continue;
    std::string code = file.substr(3, 2);
    bool ok = true;
    for (char& c : code) {
      if (!std::isalpha(static_cast<unsigned char>(c))) ok = false;
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (ok && seen.insert(code).second) codes.push_back(code);
  }
  return codes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: aerodrome-language-flags <GameConfig.txt> <output folder>\n");
    return 2;
  }
  std::ifstream config(argv[1]);
  if (!config) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const std::vector<std::string> codes = languageCodes(config);
  const std::filesystem::path dir = std::filesystem::path(argv[2]) / "LanguageFlags";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  int failures = 0;
  for (const std::string& code : codes) {
    if (!draw(code).write(dir / ("Flag_" + code + ".png"))) {
      std::fprintf(stderr, "cannot write Flag_%s.png\n", code.c_str());
      ++failures;
      continue;
    }
    std::ofstream mat(dir / ("UI_languages_flags_" + code + ".mat.json"));
    mat << "{\"comment\": \"Flag of the language " << code
        << " on its main-menu button: drawn by tools/flags from the game configuration.\",\n"
        << " \"shader\": \"UI/Unlit\",\n"
        << " \"textures\": {\"_MainTex\": \"LanguageFlags/Flag_" << code << "\"}}\n";
    if (!mat) {
      std::fprintf(stderr, "cannot write the material of %s\n", code.c_str());
      ++failures;
    }
  }
  if (codes.empty()) std::fprintf(stderr, "no languages in %s\n", argv[1]);

  // The build's stamp: written last, so an interrupted run is redone.
  std::ofstream stamp(dir / "GENERATED.txt");
  stamp << "Drawn by aerodrome-language-flags; regenerated by the build.\n";
  return failures == 0 && stamp ? 0 : 1;
}
