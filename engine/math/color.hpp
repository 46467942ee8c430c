// Colours: float RGBA (Color, nominally 0..1 but unclamped) and 8-bit RGBA (Color32).
//
// Conversions Color -> Color32 clamp each channel to [0, 1] and round to the nearest step
// (NaN -> 0). Hex strings are "RRGGBB" or "RRGGBBAA" with an optional leading '#'.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/mathf.hpp"

namespace eng {

struct Color32;

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr explicit Color(const Color32& c);

  [[nodiscard]] static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  [[nodiscard]] static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  [[nodiscard]] static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  [[nodiscard]] static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  [[nodiscard]] static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  [[nodiscard]] static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
  [[nodiscard]] static constexpr Color yellow() { return {1.0f, 1.0f, 0.0f, 1.0f}; }
  [[nodiscard]] static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }

  // Perceived brightness (Rec. 601 luma): 0.299 r + 0.587 g + 0.114 b.
  [[nodiscard]] constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }

  // Arithmetic is on all four channels, alpha included.
  constexpr Color& operator+=(const Color& o) {
    r += o.r;
    g += o.g;
    b += o.b;
    a += o.a;
    return *this;
  }
  constexpr Color& operator-=(const Color& o) {
    r -= o.r;
    g -= o.g;
    b -= o.b;
    a -= o.a;
    return *this;
  }
  constexpr Color& operator*=(float s) {
    r *= s;
    g *= s;
    b *= s;
    a *= s;
    return *this;
  }
  constexpr Color& operator*=(const Color& o) {
    r *= o.r;
    g *= o.g;
    b *= o.b;
    a *= o.a;
    return *this;
  }
  constexpr Color& operator/=(float s) {
    r /= s;
    g /= s;
    b /= s;
    a /= s;
    return *this;
  }
  friend constexpr Color operator+(Color x, const Color& y) { return x += y; }
  friend constexpr Color operator-(Color x, const Color& y) { return x -= y; }
  friend constexpr Color operator*(Color x, float s) { return x *= s; }
  friend constexpr Color operator*(float s, Color x) { return x *= s; }
  friend constexpr Color operator*(Color x, const Color& y) { return x *= y; }
  friend constexpr Color operator/(Color x, float s) { return x /= s; }
  // Exact comparison.
  friend constexpr bool operator==(const Color&, const Color&) = default;

  [[nodiscard]] static constexpr Color lerpUnclamped(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  // t clamped to [0, 1].
  [[nodiscard]] static constexpr Color lerp(const Color& x, const Color& y, float t) {
    return lerpUnclamped(x, y, clamp01(t));
  }
};

struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
      : r(r_), g(g_), b(b_), a(a_) {}
  // Clamped to [0, 1] and rounded to the nearest of the 256 steps.
  constexpr explicit Color32(const Color& c) : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)), a(toByte(c.a)) {}

  friend constexpr bool operator==(const Color32&, const Color32&) = default;

  [[nodiscard]] static constexpr std::uint8_t toByte(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    // v is in (0, 1) here, where adding a half and truncating is the nearest byte.
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);  // NOLINT(bugprone-incorrect-roundings)
  }
};

constexpr Color::Color(const Color32& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

[[nodiscard]] constexpr Color32 toColor32(const Color& c) { return Color32(c); }
[[nodiscard]] constexpr Color toColor(const Color32& c) { return Color(c); }

[[nodiscard]] constexpr Color lerp(const Color& x, const Color& y, float t) { return Color::lerp(x, y, t); }
[[nodiscard]] constexpr Color lerpUnclamped(const Color& x, const Color& y, float t) {
  return Color::lerpUnclamped(x, y, t);
}

// "RRGGBB" (alpha 1) or "RRGGBBAA", either case, optional leading '#'. Anything else
// (other lengths, non-hex characters, signs, spaces) gives nullopt.
[[nodiscard]] std::optional<Color> fromHex(std::string_view hex);
// Upper-case "RRGGBB" when the colour is opaque after rounding to 8 bits, else "RRGGBBAA".
// No '#'. Channels are clamped and rounded like Color32.
[[nodiscard]] std::string toHex(const Color& c);

// Hue, saturation and value, each in [0, 1] (hue 1 == hue 0). Alpha is ignored / set to 1.
void rgbToHsv(const Color& c, float& h, float& s, float& v);
[[nodiscard]] Color hsvToRgb(float h, float s, float v);

}  // namespace eng
