/*
 * Checks colour arithmetic and the conversions between float colours, 8-bit colours, hex text and
 * HSV. Float colours may leave the range 0 to 1, and clamping happens on the way to bytes or hex.
 * Known values pin the rounding and the edge cases, and round trips then check that each pair of
 * conversions undoes the other, exactly for bytes and within a small tolerance for HSV.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/color.hpp"

namespace eng {
namespace {

TEST(MathColor, Arithmetic) {
  constexpr Color a{0.2f, 0.4f, 0.6f, 0.8f};
  EXPECT_EQ(Color{}, (Color{0, 0, 0, 1}));
  EXPECT_EQ((Color{1, 2, 3}).a, 1.0f);
  // Sums aren't clamped, and alpha is added like the other channels.
  EXPECT_EQ(a + a, (Color{0.4f, 0.8f, 1.2f, 1.6f}));
  EXPECT_EQ(a * 2.0f, a + a);
  EXPECT_EQ(2.0f * a, a + a);
  EXPECT_EQ(a - a, (Color{0, 0, 0, 0}));
  EXPECT_EQ(Color::white() * a, a);
  // lerp limits the factor to 0..1, so 2 acts as 1; lerpUnclamped below really goes on to 2.
  EXPECT_EQ(lerp(Color::black(), Color::white(), 2.0f), Color::white());
  EXPECT_EQ(Color::lerp(Color::black(), Color::white(), -1.0f), Color::black());
  EXPECT_EQ(lerpUnclamped(Color::clear(), Color{1, 1, 1, 1}, 2.0f), (Color{2, 2, 2, 2}));
  EXPECT_FLOAT_EQ(Color::white().grayscale(), 1.0f);
  EXPECT_FLOAT_EQ(Color::red().grayscale(), 0.299f);
  EXPECT_EQ(Color::clear().a, 0.0f);
  EXPECT_EQ(Color::yellow(), (Color{1, 1, 0, 1}));
  EXPECT_EQ(Color::gray(), (Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST(MathColor, Color32Conversions) {
  // 0.5 * 255 = 127.5 rounds up to 128; cutting off the fraction would give 127.
  EXPECT_EQ(Color32(Color{1, 0, 0.5f, 1}), (Color32{255, 0, 128, 255}));
  EXPECT_EQ(Color32(Color{2, -1, 0.25f, 0}), (Color32{255, 0, 64, 0}));  // clamped, rounded
  // Converting NaN to an integer is undefined in C++, so the conversion has to turn it into 0
  // itself.
  EXPECT_EQ(Color32(Color{std::nanf(""), 0, 0, 1}).r, 0);
  EXPECT_EQ(toColor(Color32{255, 0, 51, 255}), (Color{1, 0, 0.2f, 1}));
  // Every byte survives the round trip.
  for (int v = 0; v < 256; ++v) {
    // The loop counts in int because a byte would wrap from 255 to 0 and never end the loop.
    const auto b = static_cast<std::uint8_t>(v);
    const Color32 c{b, b, b, b};
    EXPECT_EQ(toColor32(Color(c)), c) << v;
  }
}

TEST(MathColor, HexRoundTrip) {
  const auto orange = fromHex("#FF8000");
  ASSERT_TRUE(orange.has_value());
  EXPECT_EQ(Color32(*orange), (Color32{255, 128, 0, 255}));
  EXPECT_EQ(toHex(*orange), "FF8000");
  const auto rgba = fromHex("11223344");
  ASSERT_TRUE(rgba.has_value());
  EXPECT_EQ(Color32(*rgba), (Color32{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(toHex(*rgba), "11223344");
  // Lower case is accepted, output is upper case.
  EXPECT_EQ(toHex(*fromHex("#abcdef")), "ABCDEF");
  EXPECT_EQ(toHex(*fromHex("abcdef80")), "ABCDEF80");
  // Opaque 8-digit input comes back as 6 digits.
  EXPECT_EQ(toHex(*fromHex("102030FF")), "102030");
  // Alpha 0.5 becomes byte 128, which is 80 in hex; only a full alpha is left out of the text.
  EXPECT_EQ(toHex(Color{1, 0, 0, 0.5f}), "FF000080");
  EXPECT_EQ(toHex(Color{2, -1, 0}), "FF0000");
  for (const char* s : {"000000", "FFFFFF", "7F7F7F", "01020304", "FEDCBA98"}) {
    EXPECT_EQ(toHex(*fromHex(s)), s);
  }
}

TEST(MathColor, HexRejectsBadInput) {
  // After one optional # there must be exactly 6 or 8 hex digits. "+12345", "-FFFFF" and "0x1234"
  // have the right length but would slip past a general number parser.
  for (const char* bad : {"", "#", "12345", "1234567", "123456789", "GG0000", "#12 456", "+12345", "0x1234",
                          "#FF8000FF00", "##FF8000", "FF800", "ff80 0", "-FFFFF", "#FF800G"}) {
    EXPECT_FALSE(fromHex(bad).has_value()) << '"' << bad << '"';
  }
}

TEST(MathColor, Hsv) {
  float h, s, v;
  rgbToHsv(Color::red(), h, s, v);
  EXPECT_FLOAT_EQ(h, 0.0f);
  EXPECT_FLOAT_EQ(s, 1.0f);
  EXPECT_FLOAT_EQ(v, 1.0f);
  rgbToHsv(Color::green(), h, s, v);
  // Hue runs from 0 to 1 instead of in degrees: green at 120 of 360 is 1/3, and magenta at 300 is
  // 5/6.
  EXPECT_NEAR(h, 1.0f / 3.0f, 1e-6f);
  rgbToHsv(Color::blue(), h, s, v);
  EXPECT_NEAR(h, 2.0f / 3.0f, 1e-6f);
  rgbToHsv(Color{1, 0, 1}, h, s, v);  // magenta
  EXPECT_NEAR(h, 5.0f / 6.0f, 1e-6f);
  rgbToHsv(Color::gray(), h, s, v);
  // A grey has no hue, so 0 is reported. For black, saturation must also be 0, though its usual
  // formula divides by a maximum of 0.
  EXPECT_EQ(h, 0.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_FLOAT_EQ(v, 0.5f);
  rgbToHsv(Color::black(), h, s, v);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(hsvToRgb(0.0f, 1.0f, 1.0f), Color::red());
  EXPECT_EQ(hsvToRgb(1.0f, 1.0f, 1.0f), Color::red());  // hue wraps
  const Color g = hsvToRgb(1.0f / 3.0f, 1.0f, 1.0f);
  EXPECT_NEAR(g.g, 1.0f, 1e-6f);
  EXPECT_NEAR(g.r, 0.0f, 1e-5f);
  EXPECT_NEAR(g.b, 0.0f, 1e-5f);
  // Round trip over a grid.
  for (int r = 0; r <= 10; ++r)
    for (int gg = 0; gg <= 10; ++gg)
      for (int b = 0; b <= 10; ++b) {
        const Color c{r / 10.0f, gg / 10.0f, b / 10.0f};
        rgbToHsv(c, h, s, v);
        ASSERT_GE(h, 0.0f);
        // Hue 1 is the same red as hue 0, so it must come back as 0.
        ASSERT_LT(h, 1.0f);
        const Color back = hsvToRgb(h, s, v);
        ASSERT_NEAR(back.r, c.r, 1e-5f);
        ASSERT_NEAR(back.g, c.g, 1e-5f);
        ASSERT_NEAR(back.b, c.b, 1e-5f);
      }
}

}  // namespace
}  // namespace eng
