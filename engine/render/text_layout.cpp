/*
 * Converts UTF-8 text into glyph rectangles and measures it. layoutText works in two passes: the
 * first walks the characters in atlas pixels and records pen positions and line widths, the second
 * places the glyphs in local units. The second pass has to wait because anchor and alignment
 * depend on the widest line and the line count. The measuring functions use the same scale, and
 * textSizeOf runs the full layout.
 */
#include "engine/render/text_layout.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/render/font.hpp"

namespace eng {

int effectiveFontSize(int fontSize) { return fontSize > 0 ? fontSize : Font::kDefaultSize; }

float textLineHeight(const TextStyle& style) {
  return style.characterSize * static_cast<float>(effectiveFontSize(style.fontSize)) / 10.0f;
}

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  constexpr char32_t kBad = 0xFFFD;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = 0;
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1;
      c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2;
      c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3;
      c = b0 & 0x07;
    } else {
      out.push_back(kBad);
      ++i;
      continue;
    }
    // Keeps the loop below from reading past the end. Only the lead byte is consumed, so a
    // trailing E2 82 yields two U+FFFD.
    if (i + static_cast<std::size_t>(extra) >= s.size()) {  // cut off at the end
      out.push_back(kBad);
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the two-byte minimum 0x80, and is refused. Stepping one byte on
    // failure keeps valid text that follows: E2 82 41 gives two U+FFFD and then "A".
    if (!ok || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(kBad);
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

namespace {

// A glyph with a bitmap, placed on its line in atlas pixels (pen position from the line start).
struct Placed {
  const GlyphMetrics* glyph;
  float pen;
  int line;
};

}  // namespace

void layoutText(FontAtlas& atlas, std::u32string_view text, const TextStyle& style, TextLayout& out) {
  out.quads.clear();
  out.lineWidths.clear();
  const float lineHeight = textLineHeight(style);
  const float s = lineHeight / atlas.lineHeight();
  out.lineHeight = lineHeight;
  out.unitsPerPixel = s;

  // Keeps its storage between calls on a thread. The entries point at glyph metrics, so these must
  // stay in place while later glyph() calls add more.
  static thread_local std::vector<Placed> placed;
  placed.clear();
  float pen = 0;
  char32_t previous = 0;  // the last drawn character on this line, for kerning
  int line = 0;
  for (char32_t c : text) {
    if (c == U'\n') {
      out.lineWidths.push_back(pen * s);
      pen = 0;
      previous = 0;
      ++line;
      continue;
    }
    if (c == U'\r') continue;
    if (c == U'\t') {
      const float stop = static_cast<float>(std::max(style.tabSize, 0)) * atlas.glyph(U' ').advance;
      // With a stop of 20 pixels, a pen at 13 moves to 20 and one at 20 moves to 40. The small
      // addition makes a pen that rounding left just short of a stop count as on it. A tab size of
      // 0 or less leaves the pen where it is.
      if (stop > 0) pen = (std::floor(pen / stop + 1e-4f) + 1.0f) * stop;
      previous = 0;
      continue;
    }
    const GlyphMetrics& g = atlas.glyph(c);
    if (!g.present) continue;  // missing characters take no room
    if (previous) pen += atlas.kerning(previous, c);
    if (g.size.x > 0 && g.size.y > 0) placed.push_back(Placed{&g, pen, line});
    pen += g.advance;
    previous = c;
  }
  // Closes the last line even when it is empty, so the maximum below always has an element to
  // read.
  out.lineWidths.push_back(pen * s);

  const int lines = static_cast<int>(out.lineWidths.size());
  const float width = *std::max_element(out.lineWidths.begin(), out.lineWidths.end());
  const float step = lineHeight * style.lineSpacing;
  const float height = static_cast<float>(lines - 1) * step + lineHeight;

  // Relies on TextAnchor's order, three columns per row: MiddleRight is 5, giving column 2 and row
  // 1.
  const int a = static_cast<int>(style.anchor);
  const int column = a % 3, row = a / 3;  // column: left, centre, right; row: upper, middle, lower
  const float left = column == 0 ? 0.0f : column == 1 ? -width * 0.5f : -width;
  const float top = row == 0 ? 0.0f : row == 1 ? height * 0.5f : height;
  out.box = Rect{left, top - height, width, height};

  const float ascender = atlas.ascender() * s;
  out.quads.reserve(placed.size());
  for (const Placed& p : placed) {
    const float lineWidth = out.lineWidths[static_cast<std::size_t>(p.line)];
    float x = left;
    if (style.alignment == TextAlignment::Center)
      x += (width - lineWidth) * 0.5f;
    else if (style.alignment == TextAlignment::Right)
      x += width - lineWidth;
    const float baseline = top - ascender - static_cast<float>(p.line) * step;
    const GlyphMetrics& g = *p.glyph;
    const float x0 = x + (p.pen + g.bearing.x) * s;
    // This is the glyph's top edge; since y points up, its height is subtracted to get the
    // rectangle's origin.
    const float y1 = baseline + g.bearing.y * s;
    out.quads.push_back(GlyphQuad{Rect{x0, y1 - g.size.y * s, g.size.x * s, g.size.y * s}, g.uv});
  }
}

namespace {

// `holder` keeps the default font alive, so the caller must hold it for as long as it uses the
// returned atlas.
FontAtlas* atlasFor(Font* font, const TextStyle& style, std::shared_ptr<Font>& holder) {
  if (!font) {
    holder = Font::defaultFont();
    font = holder.get();
  }
  return font ? &font->atlas(effectiveFontSize(style.fontSize)) : nullptr;
}

}  // namespace

Vec2 textSizeOf(Font* font, std::string_view text, const TextStyle& style) {
  std::shared_ptr<Font> holder;
  FontAtlas* atlas = atlasFor(font, style, holder);
  if (!atlas) return Vec2{};
  TextLayout layout;
  layoutText(*atlas, decodeUtf8(text), style, layout);
  return layout.box.size();
}

float textWidthOf(Font* font, std::string_view text, const TextStyle& style) { return textSizeOf(font, text, style).x; }

// Leaves kerning out, so summed character widths can differ from textWidthOf.
float characterWidth(Font* font, char32_t c, const TextStyle& style) {
  std::shared_ptr<Font> holder;
  FontAtlas* atlas = atlasFor(font, style, holder);
  if (!atlas) return 0.0f;
  const GlyphMetrics& g = atlas->glyph(c);
  return g.present ? g.advance * textLineHeight(style) / atlas->lineHeight() : 0.0f;
}

}  // namespace eng
