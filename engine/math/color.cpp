/*
 * Converts colours to and from hex text and to and from hue, saturation and value. Both hex
 * directions pass through 8-bit channels, so a colour written and read back returns clamped and
 * rounded to steps of 1/255. The two HSV functions share one layout, six hue sectors starting at
 * red, and must change together.
 */
#include "engine/math/color.hpp"

#include <cmath>

namespace eng {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Color> fromHex(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  // Six digits never write the fourth byte, so it has to start opaque.
  std::uint8_t bytes[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hexDigit(hex[i]);
    const int lo = hexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return Color(Color32(bytes[0], bytes[1], bytes[2], bytes[3]));
}

std::string toHex(const Color& c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const Color32 c32(c);
  const std::uint8_t bytes[4] = {c32.r, c32.g, c32.b, c32.a};
  const int n = c32.a == 255 ? 3 : 4;
  std::string out;
  out.reserve(8);
  for (int i = 0; i < n; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0xF]);
  }
  return out;
}

void rgbToHsv(const Color& c, float& h, float& s, float& v) {
  const float mx = std::fmax(c.r, std::fmax(c.g, c.b));
  const float mn = std::fmin(c.r, std::fmin(c.g, c.b));
  const float d = mx - mn;
  v = mx;
  s = mx > 0.0f ? d / mx : 0.0f;
  // Greys have no hue and would divide by zero below; the negated test also catches a NaN
  // difference.
  if (!(d > 0.0f)) {
    h = 0.0f;
    return;
  }
  // (0, 0.5, 1) has blue as maximum: (0 - 0.5) / 1 + 4 = 3.5, so h is about 0.583.
  float hue;  // in sixths of a turn
  if (mx == c.r) {
    hue = (c.g - c.b) / d;  // [-1, 1]
    if (hue < 0.0f) hue += 6.0f;
  } else if (mx == c.g) {
    hue = (c.b - c.r) / d + 2.0f;
  } else {
    hue = (c.r - c.g) / d + 4.0f;
  }
  h = repeat(hue / 6.0f, 1.0f);
}

Color hsvToRgb(float h, float s, float v) {
  s = clamp01(s);
  v = clamp01(v);
  const float hue = repeat(h, 1.0f) * 6.0f;  // [0, 6)
  int sector = static_cast<int>(hue);
  // The largest float below 1 times 6 rounds to exactly 6. Keeping sector 5 makes f 1 and q equal
  // to p, the same red as hue 0.
  if (sector > 5) sector = 5;
  const float f = hue - static_cast<float>(sector);
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * f);
  const float t = v * (1.0f - s * (1.0f - f));
  switch (sector) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}

}  // namespace eng
