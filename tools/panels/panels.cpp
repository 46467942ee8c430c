// aerodrome-panels: draws the interface's panel textures: bordered, rounded buttons and windows
// for the sliced panels, and a plain white image for flat fills such as the screen fade.
//
// Buttons are stretched sideways as three slices whose end caps take a fifth of the texture's
// width each, so a button's rounded ends lie wholly inside those fifths. Windows are stretched
// as nine slices with borders of a fifth of the texture each way, so their corner arcs and
// border lines lie inside the corner cells. Every pixel is worked out from its distance to the
// rounded outline (with a one-pixel soft edge), so every run writes the same files.
//
// Usage: aerodrome-panels <output folder>   (writes <output>/UI/Textures/*.png)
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

struct Rgb {
  float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// The look of one panel: outline, fill from top to bottom, and a thin light line inside the
// top edge.
struct PanelStyle {
  int width, height;
  float radius;      // corner radius, pixels
  float border;      // outline thickness, pixels
  Rgb outline;
  Rgb fillTop, fillBottom;
  Rgb highlight;
  float highlightAlpha;
};

// Signed distance from a pixel centre to a rounded rectangle inset by half a pixel from the
// image edge (negative inside).
float roundedBoxDistance(float px, float py, float w, float h, float radius) {
  const float hx = w * 0.5f - 0.5f, hy = h * 0.5f - 0.5f;
  const float qx = std::fabs(px - w * 0.5f) - (hx - radius);
  const float qy = std::fabs(py - h * 0.5f) - (hy - radius);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Rows are written top first, as PNG files store them; the engine turns them so row 0 is the
// bottom when it loads the image.
std::vector<std::uint8_t> drawPanel(const PanelStyle& s) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(s.width * s.height * 4));
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
      const float d = roundedBoxDistance(cx, cy, static_cast<float>(s.width), static_cast<float>(s.height), s.radius);
      const float outer = coverage(d);
      const float inner = coverage(d + s.border);  // inside the outline
      const float t = cy / static_cast<float>(s.height);
      Rgb c = mix(s.fillTop, s.fillBottom, t);
      // A light line just inside the outline along the upper half gives the panel some depth.
      const float lip = coverage(std::fabs(d + s.border + 1.5f) - 1.0f) * (t < 0.5f ? 1.0f - 2.0f * t : 0.0f);
      c = mix(c, s.highlight, lip * s.highlightAlpha);
      c = mix(s.outline, c, inner);
      const std::size_t i = static_cast<std::size_t>((y * s.width + x) * 4);
      px[i + 0] = byte(c.r);
      px[i + 1] = byte(c.g);
      px[i + 2] = byte(c.b);
      px[i + 3] = byte(outer);
    }
  }
  return px;
}

bool write(const std::filesystem::path& file, int w, int h, const std::vector<std::uint8_t>& px) {
  if (!stbi_write_png(file.string().c_str(), w, h, 4, px.data(), w * 4)) {
    std::fprintf(stderr, "aerodrome-panels: cannot write %s\n", file.string().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-panels <output folder>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "UI" / "Textures";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "aerodrome-panels: cannot create %s\n", dir.string().c_str());
    return 1;
  }

  const Rgb ink{0.10f, 0.09f, 0.08f};
  // Brass buttons, a darker pressed look, a grey disabled look; a parchment window.
  const PanelStyle button{256, 64, 26, 4, ink, {0.96f, 0.82f, 0.46f}, {0.78f, 0.56f, 0.22f}, {1, 0.97f, 0.85f}, 0.8f};
  PanelStyle pressed = button;
  pressed.fillTop = {0.70f, 0.50f, 0.20f};
  pressed.fillBottom = {0.86f, 0.66f, 0.32f};
  pressed.highlightAlpha = 0.2f;
  PanelStyle disabled = button;
  disabled.outline = {0.30f, 0.30f, 0.30f};
  disabled.fillTop = {0.72f, 0.72f, 0.70f};
  disabled.fillBottom = {0.56f, 0.56f, 0.55f};
  disabled.highlightAlpha = 0.3f;
  const PanelStyle window{256, 256, 40, 6, {0.24f, 0.17f, 0.09f}, {0.95f, 0.91f, 0.79f}, {0.84f, 0.78f, 0.63f},
                          {1, 1, 0.95f}, 0.6f};

  struct Out {
    const char* name;
    const PanelStyle* style;
  };
  bool ok = true;
  for (const Out o : {Out{"MUI_Button", &button}, Out{"MUI_ButtonPressed", &pressed}, Out{"MUI_ButtonDisabled", &disabled},
                      Out{"MUI_Window", &window}}) {
    ok = write(dir / (std::string(o.name) + ".png"), o.style->width, o.style->height, drawPanel(*o.style)) && ok;
  }
  ok = write(dir / "MUI_White.png", 8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 255)) && ok;

  std::ofstream marker(dir / "GENERATED.txt");
  marker << "Made by tools/panels (aerodrome-panels); rebuilt by the build, not edited by hand.\n";
  return ok && marker ? 0 : 1;
}
