/*
 * Turns font bytes into FreeType faces and fills glyph textures from them on demand. A lookup goes
 * from Font::atlas to FontAtlas::glyph, which renders a bitmap, has place() reserve a rectangle
 * (growing the texture if necessary), copies the pixels in and caches the metrics, failures
 * included. The atlases of a font share its one face, and FreeType renders at whichever size is
 * active on it, so an atlas activates its own size before loading a glyph or reading kerning.
 * Atlases point back at their font and must go before its face does.
 */
#include "engine/render/font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <cstring>

#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/model.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"

namespace eng {

// Each font has its own FreeType library, so releasing one font leaves the others alone. Either
// handle may still be null when loading stopped halfway.
struct Font::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string bytes;  // FreeType reads the face from this buffer for as long as it lives

  // The face belongs to the library, so it is released first. The byte buffer is a member and is
  // destroyed only after this body has run.
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {

// Gap kept around every glyph so bilinear sampling never reaches a neighbour.
constexpr int kPadding = 1;

// FreeType's 26.6 fixed point to pixels.
float fromFixed(FT_Pos v) { return static_cast<float>(v) / 64.0f; }

// The fallback default font when content has none. Released when the engine that installed
// the text services shuts down, so its texture does not outlive the graphics backend.
std::shared_ptr<Font>& fallbackFont() {
  static std::shared_ptr<Font> font;
  return font;
}

}  // namespace

// ---- FontAtlas ---------------------------------------------------------------------------

FontAtlas::FontAtlas(Font& font, int pixelSize, int startSize) : font_(&font), pixelSize_(pixelSize) {
  FT_Face face = font.face_->face;
  FT_Size size = nullptr;
  // When no size object can be made, size_ stays null; glyph() then reports characters as missing
  // and kerning() returns 0.
  if (FT_New_Size(face, &size) == 0) {
    size_ = size;
    // A new size is not active by itself. Without this call the pixel size would be set on the
    // size the face used before.
    FT_Activate_Size(size);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
      log::warn("Font \"{}\" cannot be scaled to {} px", font.name(), pixelSize);
    const FT_Size_Metrics& m = face->size->metrics;
    // The metrics are 26.6 values too: a height of 1216 becomes 19 pixels.
    lineHeight_ = fromFixed(m.height);
    ascender_ = fromFixed(m.ascender);
    descender_ = fromFixed(m.descender);
  }
  // Fonts with broken metrics still get usable lines.
  if (!(lineHeight_ > 0)) lineHeight_ = static_cast<float>(pixelSize) * 1.2f;
  // At 32 px the substitutes are a line height of 38.4 and an ascender of 25.6.
  if (!(ascender_ > 0)) ascender_ = static_cast<float>(pixelSize) * 0.8f;
  if (descender_ > 0) descender_ = -descender_;
  texture_ = std::make_shared<Texture2D>(startSize, startSize, TextureFormat::R8, false);
  texture_->name = font.name() + " " + std::to_string(pixelSize) + "px atlas";
  texture_->filter = FilterMode::Bilinear;
  texture_->wrap = WrapMode::Clamp;
}

FontAtlas::~FontAtlas() {
  // The face frees its sizes itself when it goes; only free ours while the face still lives.
  if (size_ && font_ && font_->face_) FT_Done_Size(static_cast<FT_Size>(size_));
}

// Doubles one side, or returns false and changes nothing when neither side can double within
// kMaxTextureSize. From 256 x 256 the steps are 256 x 512, 512 x 512, 512 x 1024.
bool FontAtlas::grow() {
  const int w = texture_->width(), h = texture_->height();
  // Grow the shorter side first so the texture stays close to square.
  int nw = w, nh = h;
  if (h <= w && h * 2 <= kMaxTextureSize)
    nh = h * 2;
  else if (w * 2 <= kMaxTextureSize)
    nw = w * 2;
  else if (h * 2 <= kMaxTextureSize)
    nh = h * 2;
  else
    return false;
  const std::vector<std::uint8_t> old(texture_->data().begin(), texture_->data().end());
  texture_->reinitialize(nw, nh, TextureFormat::R8);
  // The old image keeps its pixel coordinates (bottom-left corner), so only the uv
  // rectangles change.
  auto dst = texture_->data();
  // Rows are copied one at a time because the row length may change: when the width goes from 256
  // to 512, row 3 moves from offset 768 to 1536.
  for (int y = 0; y < h; ++y)
    std::memcpy(dst.data() + static_cast<std::size_t>(y) * nw, old.data() + static_cast<std::size_t>(y) * w,
                static_cast<std::size_t>(w));
  ++generation_;
  refreshUvs();
  return true;
}

// Works from the pixel slots, so characters without a bitmap are left out. The glyph being placed
// has no slot yet; glyph() computes its uv after place() returns.
void FontAtlas::refreshUvs() {
  const float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
  for (auto& [c, s] : slots_) {
    GlyphMetrics& g = glyphs_[c];
    g.uv = Rect{s.x / tw, s.y / th, s.w / tw, s.h / th};
  }
}

// Reserves a padded rectangle and returns its inner part. A 10 x 12 glyph takes 12 x 14 pixels; in
// an empty atlas it gets the slot at (1, 1) and the next one starts at x = 12. On failure `out` is
// untouched.
bool FontAtlas::place(int w, int h, Slot& out) {
  const int pw = w + 2 * kPadding, ph = h + 2 * kPadding;
  for (;;) {
    const int tw = texture_->width(), th = texture_->height();
    // A glyph that is too wide for good is rejected here; otherwise grow() would first double the
    // height up to its limit and then fail anyway.
    if (pw > tw && tw * 2 > kMaxTextureSize) return false;
    if (shelfX_ + pw > tw) {  // start a new shelf above the current one
      if (pw <= tw) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
      } else if (!grow()) {
        return false;
      } else {
        // grow() may have doubled the height rather than the width, so the test is repeated. A
        // padded width of 22 in a 16 x 16 atlas leads to 16 x 32, then 32 x 32.
        continue;
      }
    }
    if (shelfY_ + ph <= th) break;
    if (!grow()) return false;
  }
  out = Slot{shelfX_ + kPadding, shelfY_ + kPadding, w, h};
  shelfX_ += pw;
  shelfHeight_ = std::max(shelfHeight_, ph);
  return true;
}

const GlyphMetrics& FontAtlas::glyph(char32_t c) {
  if (auto it = glyphs_.find(c); it != glyphs_.end()) return it->second;
  GlyphMetrics g;
  FT_Face face = font_->face_->face;
  const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
  // The empty metrics are cached as well, so an absent character costs one FreeType lookup and
  // later calls return from the map.
  if (index == 0 || !size_) {
    font_->noteMissing(c);
    return glyphs_.emplace(c, g).first->second;
  }
  FT_Activate_Size(static_cast<FT_Size>(size_));
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) {
    font_->noteMissing(c);
    return glyphs_.emplace(c, g).first->second;
  }
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  g.present = true;
  g.advance = fromFixed(slot->advance.x);
  g.bearing = Vec2{static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top)};
  const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  if (w > 0 && h > 0) {
    Slot s;
    if (!place(w, h, s)) {
      if (!full_)
        log::warn("Font atlas \"{}\" is full at {} x {}; further glyphs are not drawn", texture_->name,
                  texture_->width(), texture_->height());
      full_ = true;
      // The glyph keeps its advance with a size of 0 x 0, so the text after it stays in position.
      return glyphs_.emplace(c, g).first->second;
    }
    // FreeType rows run top-down; texture row 0 is the bottom, so the glyph is stored flipped.
    auto dst = texture_->data();
    // Read after place(), which may have widened the texture.
    const int tw = texture_->width();
    for (int row = 0; row < h; ++row) {
      const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
      // With h = 10 and s.y = 1, bitmap row 0 lands in texture row 10 and bitmap row 9 in texture
      // row 1.
      std::uint8_t* out = dst.data() + static_cast<std::size_t>(s.y + h - 1 - row) * tw + s.x;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        // One bit per pixel, highest bit first: pixel 10 is bit 0x20 of byte 1.
        for (int x = 0; x < w; ++x) out[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      } else {
        std::memcpy(out, src, static_cast<std::size_t>(w));
      }
    }
    texture_->apply();
    g.size = Vec2{static_cast<float>(w), static_cast<float>(h)};
    slots_[c] = s;
    const float ftw = static_cast<float>(tw), fth = static_cast<float>(texture_->height());
    g.uv = Rect{s.x / ftw, s.y / fth, w / ftw, h / fth};
  }
  return glyphs_.emplace(c, g).first->second;
}

float FontAtlas::kerning(char32_t left, char32_t right) {
  FT_Face face = font_->face_->face;
  if (!FT_HAS_KERNING(face) || !size_) return 0.0f;
  // The order of the pair matters, so left fills the high half: 0x41 and 0x56 give
  // 0x0000004100000056.
  const std::uint64_t key = (static_cast<std::uint64_t>(left) << 32) | right;
  if (auto it = kerning_.find(key); it != kerning_.end()) return it->second;
  float k = 0.0f;
  const FT_UInt l = FT_Get_Char_Index(face, left), r = FT_Get_Char_Index(face, right);
  if (l != 0 && r != 0) {
    FT_Activate_Size(static_cast<FT_Size>(size_));
    FT_Vector v{};
    if (FT_Get_Kerning(face, l, r, FT_KERNING_DEFAULT, &v) == 0) k = fromFixed(v.x);
  }
  // Zero results are cached too, including those for characters the font lacks.
  kerning_.emplace(key, k);
  return k;
}

// ---- Font --------------------------------------------------------------------------------

std::shared_ptr<Font> Font::fromMemory(std::string bytes, std::string name) {
  auto face = std::make_unique<Face>();
  // Stored in the heap-allocated Face before FreeType sees it, so the address stays the same when
  // the unique_ptr moves into the font.
  face->bytes = std::move(bytes);
  if (FT_Init_FreeType(&face->library) != 0) {
    log::error("Font \"{}\": FreeType could not start", name);
    return nullptr;
  }
  if (face->bytes.empty() || FT_New_Memory_Face(face->library, reinterpret_cast<const FT_Byte*>(face->bytes.data()),
                                                static_cast<FT_Long>(face->bytes.size()), 0, &face->face) != 0) {
    face->face = nullptr;
    log::error("Font \"{}\" is not a font file FreeType can read", name);
    return nullptr;
  }
  // Character lookups go through the active charmap, so it has to be the Unicode one for code
  // points to find their glyphs.
  FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
  auto font = std::shared_ptr<Font>(new Font());
  font->face_ = std::move(face);
  font->name_ = std::move(name);
  return font;
}

std::shared_ptr<Font> Font::fromFile(const std::filesystem::path& file) {
  ResourceSource src;
  src.file = file;
  auto bytes = src.readAll();
  if (!bytes) {
    log::error("Font file \"{}\" cannot be read", file.string());
    return nullptr;
  }
  return fromMemory(std::move(*bytes), file.filename().string());
}

// Content is tried on each call and wins over a fallback that was loaded earlier. A failed system
// font is remembered in `failed` and not tried again.
std::shared_ptr<Font> Font::defaultFont() {
  if (auto f = Resources::current().load<Font>(kDefaultFontPath)) return f;
  auto& fallback = fallbackFont();
  if (!fallback) {
    static bool failed = false;
    if (failed) return nullptr;
    fallback = fromFile(kSystemDefaultFile);
    if (!fallback) {
      failed = true;
      log::error("No default font: neither \"{}\" in content nor {}", kDefaultFontPath, kSystemDefaultFile);
    }
  }
  return fallback;
}

Font::~Font() {
  // Atlases free their FreeType sizes before the face goes.
  atlases_.clear();
}

std::string Font::familyName() const {
  const char* n = face_->face->family_name;
  return n ? std::string(n) : std::string();
}

bool Font::hasCharacter(char32_t c) const { return FT_Get_Char_Index(face_->face, static_cast<FT_ULong>(c)) != 0; }

bool Font::hasKerning() const { return FT_HAS_KERNING(face_->face); }

FontAtlas& Font::atlas(int pixelSize) {
  if (pixelSize <= 0) pixelSize = kDefaultSize;
  pixelSize = std::min(pixelSize, kMaxPixelSize);
  // The size is normalised before the lookup, so 0 and 32 share one atlas, as do 300 and 256.
  auto& slot = atlases_[pixelSize];
  if (!slot) slot.reset(new FontAtlas(*this, pixelSize, atlasStartSize_));
  return *slot;
}

void Font::setAtlasStartSize(int pixels) { atlasStartSize_ = std::clamp(pixels, 16, FontAtlas::kMaxTextureSize); }

void Font::noteMissing(char32_t c) {
  if (reportedMissing_.emplace(c, true).second)
    log::warn("Font \"{}\" has no glyph for U+{:04X}; it is not drawn", name_, static_cast<std::uint32_t>(c));
}

// ---- services ----------------------------------------------------------------------------

void installTextServices(Engine& engine) {
  engine.resources().registerLoader<Font>({".ttf", ".otf"},
                                          [](const ResourceSource& s, Resources&) -> std::shared_ptr<Font> {
                                            auto bytes = s.readAll();
                                            if (!bytes) {
                                              log::error("Font \"{}\" cannot be read", s.path);
                                              return nullptr;
                                            }
                                            return Font::fromMemory(std::move(*bytes), s.path);
                                          });
  registerModelLoader(engine.resources());
  engine.onShutdown([] { fallbackFont().reset(); });
}

}  // namespace eng
