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
  float radius;  // corner radius, pixels
  float border;  // outline thickness, pixels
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
      const std::size_t i =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(x)) * 4;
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

// ---- widget textures ----------------------------------------------------------------------------
// Check boxes, the slider's track and knob, the combo box and its rows' check mark. Each is
// drawn from distances to simple shapes, like the panels, so the files never change between
// runs.

// Distance from (px, py) to the segment a-b.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float vx = bx - ax, vy = by - ay;
  const float len2 = vx * vx + vy * vy;
  const float t = len2 > 0 ? std::clamp(((px - ax) * vx + (py - ay) * vy) / len2, 0.0f, 1.0f) : 0.0f;
  const float dx = px - (ax + vx * t), dy = py - (ay + vy * t);
  return std::sqrt(dx * dx + dy * dy);
}

// Lays colour c over pixel i with coverage a (straight alpha, "over").
void blendOver(std::vector<std::uint8_t>& px, std::size_t i, Rgb c, float a) {
  if (a <= 0) return;
  const float da = static_cast<float>(px[i + 3]) / 255.0f;
  const float oa = a + da * (1 - a);
  const auto ch = [&](int k, float v) {
    const float d = static_cast<float>(px[i + static_cast<std::size_t>(k)]) / 255.0f;
    px[i + static_cast<std::size_t>(k)] = byte(oa > 0 ? (v * a + d * da * (1 - a)) / oa : 0);
  };
  ch(0, c.r);
  ch(1, c.g);
  ch(2, c.b);
  px[i + 3] = byte(oa);
}

// A tick through three points given as fractions of a square image of side n, stroke w pixels.
void drawTick(std::vector<std::uint8_t>& px, int n, float w, Rgb c) {
  const float s = static_cast<float>(n);
  const float ax = 0.22f * s, ay = 0.52f * s, bx = 0.42f * s, by = 0.72f * s, cx = 0.80f * s, cy = 0.28f * s;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float qx = static_cast<float>(x) + 0.5f, qy = static_cast<float>(y) + 0.5f;
      const float d = std::min(segmentDistance(qx, qy, ax, ay, bx, by), segmentDistance(qx, qy, bx, by, cx, cy));
      blendOver(px, static_cast<std::size_t>(y * n + x) * 4, c, coverage(d - w * 0.5f));
    }
  }
}

const Rgb kInk{0.10f, 0.09f, 0.08f};
// A round dot of the waiting animations: an ink disc filling the image, soft at its rim.
std::vector<std::uint8_t> drawDot(int n) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(n * n) * 4, 0);
  const float r = static_cast<float>(n) * 0.5f - 1.0f;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - static_cast<float>(n) * 0.5f;
      const float dy = static_cast<float>(y) + 0.5f - static_cast<float>(n) * 0.5f;
      blendOver(px, static_cast<std::size_t>(y * n + x) * 4, {0.24f, 0.17f, 0.09f},
                coverage(std::sqrt(dx * dx + dy * dy) - r));
    }
  }
  return px;
}

// A warning sign: a red triangle, point up, with a white exclamation mark.
std::vector<std::uint8_t> drawWarning(int n) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(n * n) * 4, 0);
  const float s = static_cast<float>(n);
  const float ax = 0.5f * s, ay = 0.06f * s, bx = 0.04f * s, by = 0.90f * s, cx = 0.96f * s, cy = 0.90f * s;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float qx = static_cast<float>(x) + 0.5f, qy = static_cast<float>(y) + 0.5f;
      // Inside the triangle: on the inner side of all three edges (rows run top to bottom).
      const auto side = [&](float x0, float y0, float x1, float y1) {
        const float ex = x1 - x0, ey = y1 - y0;
        return ((qx - x0) * ey - (qy - y0) * ex) / std::sqrt(ex * ex + ey * ey);
      };
      const float d = std::max({-side(ax, ay, bx, by), -side(bx, by, cx, cy), -side(cx, cy, ax, ay)});
      const std::size_t i = static_cast<std::size_t>(y * n + x) * 4;
      blendOver(px, i, {0.78f, 0.08f, 0.05f}, coverage(d));
      const float bar = segmentDistance(qx, qy, 0.5f * s, 0.36f * s, 0.5f * s, 0.62f * s) - 0.05f * s;
      const float dot = std::hypot(qx - 0.5f * s, qy - 0.76f * s) - 0.055f * s;
      blendOver(px, i, {1, 1, 1}, coverage(std::min(bar, dot)));
    }
  }
  return px;
}

const PanelStyle kBoxStyle{64, 64, 12, 4, kInk, {0.97f, 0.94f, 0.84f}, {0.86f, 0.81f, 0.68f}, {1, 1, 0.95f}, 0.7f};

// An empty, square check box.
std::vector<std::uint8_t> drawCheckboxOff() { return drawPanel(kBoxStyle); }

// The same box with a dark tick in it.
std::vector<std::uint8_t> drawCheckboxOn() {
  std::vector<std::uint8_t> px = drawPanel(kBoxStyle);
  drawTick(px, kBoxStyle.width, 8, {0.16f, 0.30f, 0.10f});
  return px;
}

// A row's check mark alone, on a clear background.
std::vector<std::uint8_t> drawCheckMark() {
  std::vector<std::uint8_t> px(64 * 64 * 4, 0);
  drawTick(px, 64, 9, {0.16f, 0.30f, 0.10f});
  return px;
}

// A slider's groove: a dark, rounded bar with rounded ends inside the end fifths, so it can be
// stretched as three slices.
std::vector<std::uint8_t> drawSliderTrack() {
  return drawPanel({256, 32, 14, 3, kInk, {0.30f, 0.24f, 0.17f}, {0.46f, 0.38f, 0.27f}, {0.65f, 0.58f, 0.45f}, 0.4f});
}

// The groove of a vertical slider, drawn upright: stretched plainly to a tall, narrow track it
// keeps its rounded ends.
std::vector<std::uint8_t> drawSliderTrackVertical() {
  return drawPanel({32, 256, 14, 3, kInk, {0.30f, 0.24f, 0.17f}, {0.46f, 0.38f, 0.27f}, {0.65f, 0.58f, 0.45f}, 0.4f});
}

// A round brass knob.
std::vector<std::uint8_t> drawSliderKnob() {
  return drawPanel({64, 64, 31, 4, kInk, {0.98f, 0.86f, 0.52f}, {0.74f, 0.52f, 0.20f}, {1, 0.97f, 0.85f}, 0.8f});
}

// A parchment box with a triangle in its right end fifth (where three slices keep its shape)
// pointing down while closed and up while open.
std::vector<std::uint8_t> drawComboBox(bool open) {
  const PanelStyle style{256,
                         64,
                         14,
                         4,
                         kInk,
                         open ? Rgb{0.86f, 0.81f, 0.68f} : Rgb{0.97f, 0.94f, 0.84f},
                         open ? Rgb{0.97f, 0.94f, 0.84f} : Rgb{0.86f, 0.81f, 0.68f},
                         {1, 1, 0.95f},
                         open ? 0.2f : 0.7f};
  std::vector<std::uint8_t> px = drawPanel(style);
  // The triangle: 18 pixels wide, 10 high, centred 26 pixels in from the right edge.
  const float cx = 256 - 26.0f, cy = 32, hw = 9, hh = 5;
  for (int y = 0; y < style.height; ++y) {
    for (int x = 200; x < style.width; ++x) {
      const float qx = static_cast<float>(x) + 0.5f, qy = static_cast<float>(y) + 0.5f;
      // Rows run top to bottom: "down" puts the tip at the larger y.
      // t runs from 0 at the base to 1 at the tip.
      const float t = open ? (cy + hh - qy) / (2 * hh) : (qy - (cy - hh)) / (2 * hh);
      const float half = hw * (1 - t);
      const float inside = std::min({qx - (cx - half), (cx + half) - qx, t * 2 * hh, (1 - t) * 2 * hh});
      const auto i = static_cast<std::size_t>(y * style.width + x) * 4;
      blendOver(px, i, {0.24f, 0.17f, 0.09f}, coverage(-inside));
    }
  }
  return px;
}

// ---- scroll-bar thumb ---------------------------------------------------------------------------
// A dark, rounded thumb for the clipped scroll areas' bars, stretched as nine slices: its
// corner arcs lie inside the outer 0.4 of the texture each way, so a thumb keeps round ends
// along a vertical bar as well as a horizontal one.
std::vector<std::uint8_t> drawScrollThumb() {
  const PanelStyle thumb{
      64, 64, 24, 3, {0.16f, 0.11f, 0.06f}, {0.55f, 0.40f, 0.22f}, {0.40f, 0.27f, 0.13f}, {0.92f, 0.80f, 0.58f}, 0.5f};
  return drawPanel(thumb);
}

// ---- text field and keyboard key ---------------------------------------------------------------
// A text field: a pale, sunken box whose upper inside edge is shaded instead of lit, stretched
// sideways as three slices (its rounded ends lie inside the end fifths).
std::vector<std::uint8_t> drawTextField() {
  const PanelStyle field{
      256, 64, 12, 3, {0.20f, 0.15f, 0.09f}, {0.88f, 0.85f, 0.76f}, {1.0f, 0.99f, 0.94f}, {0.45f, 0.38f, 0.28f}, 0.55f};
  return drawPanel(field);
}

// A key of the on-screen keyboard: a small square brass cap, stretched as nine slices for the
// wide keys (its corner arcs lie inside the corner fifths).
std::vector<std::uint8_t> drawKeyboardKey() {
  const PanelStyle key{
      96, 96, 16, 4, {0.10f, 0.09f, 0.08f}, {0.93f, 0.84f, 0.60f}, {0.72f, 0.58f, 0.30f}, {1, 0.97f, 0.86f}, 0.8f};
  return drawPanel(key);
}

// ---- gamepad selection frame --------------------------------------------------------------------
// The frame drawn around the control the gamepad has selected: a bright blue rounded ring with a
// light line along its middle, on a clear ground so the control shows through. It is stretched
// as nine slices around controls of any shape, so the ring's corner arcs lie inside the corner
// fifths and its straight runs are the same thickness all round.
std::vector<std::uint8_t> drawSelectionFrame() {
  constexpr int n = 128;
  constexpr float radius = 24, ring = 12;
  const Rgb blue{0.16f, 0.56f, 1.0f}, light{0.86f, 0.95f, 1.0f};
  std::vector<std::uint8_t> px(static_cast<std::size_t>(n * n * 4));
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
      const float d = roundedBoxDistance(cx, cy, static_cast<float>(n), static_cast<float>(n), radius);
      const float alpha = coverage(d) * (1.0f - coverage(d + ring));
      const float line = coverage(std::fabs(d + ring * 0.5f) - 1.5f);
      const Rgb c = mix(blue, light, line * 0.8f);
      const std::size_t i = (static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)) * 4;
      px[i + 0] = byte(c.r);
      px[i + 1] = byte(c.g);
      px[i + 2] = byte(c.b);
      px[i + 3] = byte(alpha);
    }
  }
  return px;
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
  const PanelStyle window{
      256, 256, 40, 6, {0.24f, 0.17f, 0.09f}, {0.95f, 0.91f, 0.79f}, {0.84f, 0.78f, 0.63f}, {1, 1, 0.95f}, 0.6f};

  struct Out {
    const char* name;
    const PanelStyle* style;
  };
  bool ok = true;
  for (const Out o : {Out{"MUI_Button", &button}, Out{"MUI_ButtonPressed", &pressed},
                      Out{"MUI_ButtonDisabled", &disabled}, Out{"MUI_Window", &window}}) {
    ok = write(dir / (std::string(o.name) + ".png"), o.style->width, o.style->height, drawPanel(*o.style)) && ok;
  }
  ok = write(dir / "MUI_White.png", 8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 255)) && ok;

  // Widgets.
  ok = write(dir / "MUI_CheckboxOff.png", 64, 64, drawCheckboxOff()) && ok;
  ok = write(dir / "MUI_CheckboxOn.png", 64, 64, drawCheckboxOn()) && ok;
  ok = write(dir / "MUI_CheckMark.png", 64, 64, drawCheckMark()) && ok;
  ok = write(dir / "MUI_Dot.png", 32, 32, drawDot(32)) && ok;
  ok = write(dir / "MUI_Warning.png", 64, 64, drawWarning(64)) && ok;
  ok = write(dir / "MUI_SliderTrack.png", 256, 32, drawSliderTrack()) && ok;
  ok = write(dir / "MUI_SliderTrackVertical.png", 32, 256, drawSliderTrackVertical()) && ok;
  ok = write(dir / "MUI_SliderKnob.png", 64, 64, drawSliderKnob()) && ok;
  ok = write(dir / "MUI_ComboBox.png", 256, 64, drawComboBox(false)) && ok;
  ok = write(dir / "MUI_ComboBoxOpen.png", 256, 64, drawComboBox(true)) && ok;

  // The clipped scroll areas' thumb.
  ok = write(dir / "MUI_Thumb.png", 64, 64, drawScrollThumb()) && ok;

  // Text fields and the on-screen keyboard's keys.
  ok = write(dir / "MUI_TextField.png", 256, 64, drawTextField()) && ok;
  ok = write(dir / "MUI_Key.png", 96, 96, drawKeyboardKey()) && ok;

  // The gamepad's selection frame.
  ok = write(dir / "MUI_Selection.png", 128, 128, drawSelectionFrame()) && ok;

  std::ofstream marker(dir / "GENERATED.txt");
  marker << "Made by tools/panels (aerodrome-panels); rebuilt by the build, not edited by hand.\n";
  return ok && marker ? 0 : 1;
}
