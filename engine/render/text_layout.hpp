// Text layout: turns a UTF-8 string into positioned glyph quads in an object's local x-y plane.
//
// Units: one line of text is characterSize * fontSize / 10 local units tall (fontSize 0 means
// Font::kDefaultSize), whatever the font; glyphs are scaled from the atlas's pixels by the same
// factor. Lines are broken at "\n" only ("\r" is ignored), measured with the glyphs' exact
// advances plus kerning, and laid out top to bottom with lineSpacing times the line height
// between baselines. The text's box is its widest line wide and, for n lines,
// (n - 1) * lineHeight * lineSpacing + lineHeight tall; the anchor says which point of that
// box sits at the local origin, the alignment where shorter lines sit inside it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/rect.hpp"
#include "engine/math/vec.hpp"

namespace eng {

class Font;
class FontAtlas;

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class TextAlignment { Left, Center, Right };

// How a text is sized and placed.
struct TextStyle {
  int fontSize = 0;            // pixels of the glyph atlas; 0: Font::kDefaultSize
  float characterSize = 1.0f;  // scale of the whole text
  TextAnchor anchor = TextAnchor::UpperLeft;
  TextAlignment alignment = TextAlignment::Left;
  float lineSpacing = 1.0f;  // baseline distance in line heights
  int tabSize = 4;           // a tab moves the pen to the next multiple of this many spaces

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// One drawn glyph.
struct GlyphQuad {
  Rect rect;  // local units, x right, y up
  Rect uv;    // in the atlas texture
};

struct TextLayout {
  std::vector<GlyphQuad> quads;   // only glyphs with a bitmap (no spaces, no missing ones)
  std::vector<float> lineWidths;  // local units, one per line (at least one)
  Rect box;                       // the text's box in local units, placed by the anchor
  float lineHeight = 0;           // local units
  float unitsPerPixel = 0;        // local units per atlas pixel
};

// The font size a text actually uses: 0 or less means Font::kDefaultSize.
[[nodiscard]] int effectiveFontSize(int fontSize);
// Local units of one line: characterSize * effectiveFontSize / 10.
[[nodiscard]] float textLineHeight(const TextStyle& style);

// Decodes UTF-8; malformed bytes become U+FFFD, one per byte.
[[nodiscard]] std::u32string decodeUtf8(std::string_view text);

// Lays out `text` with glyphs from `atlas` (which rasterises any it has not seen). `out` is
// overwritten; its buffers are reused.
void layoutText(FontAtlas& atlas, std::u32string_view text, const TextStyle& style, TextLayout& out);

// ---- measuring, for code that places text (local units of a text with that style) ----
// Width of the widest line of `text` with `font` (nullptr: the default font).
[[nodiscard]] float textWidthOf(Font* font, std::string_view text, const TextStyle& style = {});
// Width and height of the text's box.
[[nodiscard]] Vec2 textSizeOf(Font* font, std::string_view text, const TextStyle& style = {});
// The advance of one character (0 when the font lacks it).
[[nodiscard]] float characterWidth(Font* font, char32_t c, const TextStyle& style = {});

}  // namespace eng
