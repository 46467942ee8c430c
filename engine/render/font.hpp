// Fonts: TrueType/OpenType faces and the glyph atlases text is drawn from.
//
// A Font is a resource (".ttf" / ".otf" files in content, e.g. "Fonts/DejaVuSans"). For every
// pixel size that text asks for, the font keeps one FontAtlas: a single-channel (R8) texture
// into which glyphs are rasterised the first time they are used, plus the metrics of each
// glyph. When the texture is full it grows (the earlier glyphs are kept and only their uv
// rectangles change; generation() tells users to refresh them). Characters the font lacks
// have no bitmap and advance 0; they are reported once per font, never per frame.
//
// Pixel metrics follow the font's own convention: y up from the baseline, x right from the pen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/rect.hpp"
#include "engine/math/vec.hpp"

namespace eng {

class Engine;
class Texture2D;

// What one character looks like at one pixel size.
struct GlyphMetrics {
  // False when the font has no glyph for the character: nothing is drawn and advance is 0.
  bool present = false;
  // Pixels from this character's pen position to the next one's.
  float advance = 0.0f;
  // Pixels from the pen position to the bitmap's left edge (x) and from the baseline up to
  // its top edge (y).
  Vec2 bearing{};
  // Bitmap size in pixels (0 x 0 for blank glyphs such as the space).
  Vec2 size{};
  // The bitmap inside the atlas texture, 0..1, v = 0 at the bottom. Valid until the atlas
  // grows (see FontAtlas::generation()).
  Rect uv{};
};

class Font;

// The glyphs of one font at one pixel size, rasterised on demand into one R8 texture.
// Owned by its Font; references stay valid while the Font lives.
class FontAtlas {
 public:
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;
  ~FontAtlas();

  // The pixel size glyphs are rasterised at (the em size, as in "12 px text").
  [[nodiscard]] int pixelSize() const { return pixelSize_; }
  // The metrics of a character, rasterising it into the texture on first use. The reference
  // stays valid while the atlas lives (later calls never move earlier entries).
  [[nodiscard]] const GlyphMetrics& glyph(char32_t c);
  // Extra pixels to add between two neighbouring characters (usually <= 0); 0 when the font
  // has no kerning or either character is missing.
  [[nodiscard]] float kerning(char32_t left, char32_t right);
  // Baseline-to-baseline distance of single-spaced lines, in pixels (> 0).
  [[nodiscard]] float lineHeight() const { return lineHeight_; }
  // Pixels from the baseline up to the top of the tallest glyphs (> 0).
  [[nodiscard]] float ascender() const { return ascender_; }
  // Pixels from the baseline to the bottom of the lowest glyphs (<= 0).
  [[nodiscard]] float descender() const { return descender_; }

  // The R8 texture holding every rasterised glyph. The same object for the atlas's whole
  // life: growing resizes it in place.
  [[nodiscard]] const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  // Rises whenever the texture grows, i.e. whenever the uv rectangles of earlier glyphs
  // changed. Meshes built with an older generation must be rebuilt.
  [[nodiscard]] std::uint64_t generation() const { return generation_; }
  // Characters looked up so far (present or not).
  [[nodiscard]] std::size_t glyphCount() const { return glyphs_.size(); }
  // Whether a character was rasterised already (no rasterising happens here).
  [[nodiscard]] bool isCached(char32_t c) const { return glyphs_.count(c) > 0; }
  // Largest side the texture may grow to, in pixels; beyond it new glyphs get no bitmap.
  static constexpr int kMaxTextureSize = 4096;

 private:
  friend class Font;
  struct Slot {
    int x = 0, y = 0, w = 0, h = 0;  // pixel rectangle in the texture, y from the bottom
  };
  FontAtlas(Font& font, int pixelSize, int startSize);
  bool place(int w, int h, Slot& out);
  bool grow();
  void refreshUvs();

  Font* font_;
  void* size_ = nullptr;  // the FreeType size object of this pixel size
  int pixelSize_;
  float lineHeight_ = 0, ascender_ = 0, descender_ = 0;
  std::shared_ptr<Texture2D> texture_;
  std::uint64_t generation_ = 1;
  // Shelf packing: rows of glyphs from the bottom of the texture up.
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  bool full_ = false;
  std::unordered_map<char32_t, GlyphMetrics> glyphs_;
  std::unordered_map<char32_t, Slot> slots_;
  std::unordered_map<std::uint64_t, float> kerning_;
};

class Font {
 public:
  // The pixel size text uses when it asks for size 0.
  static constexpr int kDefaultSize = 32;
  // Rasterising sizes are clamped to 1..kMaxPixelSize (text can still be drawn larger).
  static constexpr int kMaxPixelSize = 256;
  // Where the default font comes from when content has none.
  static constexpr const char* kSystemDefaultFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // The content path of the default font.
  static constexpr const char* kDefaultFontPath = "Fonts/DejaVuSans";

  // Reads a face from file bytes (the font keeps them). nullptr (with an error naming
  // `name`) when FreeType cannot read them.
  [[nodiscard]] static std::shared_ptr<Font> fromMemory(std::string bytes, std::string name);
  // Reads a face from a file; nullptr (with an error) when the file is missing or unreadable.
  [[nodiscard]] static std::shared_ptr<Font> fromFile(const std::filesystem::path& file);
  // The font text uses when it names none: "Fonts/DejaVuSans" from the current resources, else
  // the system's DejaVu Sans (kept until the engine shuts down). nullptr only when neither can
  // be read (logged once).
  [[nodiscard]] static std::shared_ptr<Font> defaultFont();

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The resource path or file name it was loaded as.
  [[nodiscard]] const std::string& name() const { return name_; }
  // The family name stored in the font ("DejaVu Sans").
  [[nodiscard]] std::string familyName() const;
  // Whether the font has a glyph for the character.
  [[nodiscard]] bool hasCharacter(char32_t c) const;
  // Whether the font carries a kerning table.
  [[nodiscard]] bool hasKerning() const;
  // The atlas of a pixel size (0 or less: kDefaultSize; clamped to kMaxPixelSize), made on
  // first use. The reference stays valid while the font lives.
  [[nodiscard]] FontAtlas& atlas(int pixelSize);
  // Side in pixels of a new atlas texture (a power of two is best). Applies to atlases made
  // after the change; at least 16.
  void setAtlasStartSize(int pixels);
  [[nodiscard]] int atlasStartSize() const { return atlasStartSize_; }

 private:
  friend class FontAtlas;
  Font() = default;
  // Logs the first time a character is found missing in this font.
  void noteMissing(char32_t c);

  struct Face;
  std::unique_ptr<Face> face_;
  std::string name_;
  int atlasStartSize_ = 256;
  std::unordered_map<int, std::unique_ptr<FontAtlas>> atlases_;
  std::unordered_map<char32_t, bool> reportedMissing_;
};

// Installs text and model loading for one engine: the font loader (".ttf", ".otf"), the model
// loader (".glb", ".gltf") and the release of the fallback default font at shutdown.
void installTextServices(Engine& engine);

}  // namespace eng
