// TextMesh and TextRenderer: text drawn as a mesh of glyph quads in the world.
//
// TextMesh holds the text and its style and owns the generated mesh; TextRenderer (added on
// awake when missing) draws that mesh with the "Text" shader, the font's glyph atlas as
// "_MainTex" and the text colour as "_Color". The glyphs lie in the object's local x-y plane
// (x right, y up) facing -z, so a default camera looking along +z reads them. Every setter that
// changes the shape (text, font, sizes, anchor, alignment, spacing, tabs) rebuilds the mesh
// and its bounds before it returns; fields loaded from content are picked up on first use.
// Sizes: see text_layout.hpp (one line is characterSize * fontSize / 10 units tall).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/bounds.hpp"
#include "engine/math/color.hpp"
#include "engine/math/rect.hpp"
#include "engine/render/font.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_layout.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {

class Texture2D;

class TextMesh : public Component {
  ENG_COMPONENT(TextMesh, Component)
 public:
  // ---- content fields (all settable from content) ----
  // UTF-8; "\n" breaks lines.
  [[nodiscard]] const std::string& text() const { return text_; }
  void setText(std::string text);
  // The font resource; none draws with Font::defaultFont().
  [[nodiscard]] const std::shared_ptr<Font>& font() const { return font_; }
  void setFont(std::shared_ptr<Font> font);
  // Atlas pixel size; 0 means Font::kDefaultSize.
  [[nodiscard]] int fontSize() const { return fontSize_; }
  void setFontSize(int pixels);
  [[nodiscard]] float characterSize() const { return characterSize_; }
  void setCharacterSize(float size);
  [[nodiscard]] TextAnchor anchor() const { return anchor_; }
  void setAnchor(TextAnchor anchor);
  [[nodiscard]] TextAlignment alignment() const { return alignment_; }
  void setAlignment(TextAlignment alignment);
  [[nodiscard]] float lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(float spacing);
  [[nodiscard]] int tabSize() const { return tabSize_; }
  void setTabSize(int spaces);
  // Multiplies the glyphs' coverage; takes effect on the renderer's material at once.
  [[nodiscard]] const Color& color() const { return color_; }
  void setColor(const Color& color);
  // The sizing and placement fields together.
  [[nodiscard]] TextStyle style() const;

  // ---- results (always current: rebuilt first if anything changed) ----
  // The font drawn with: font(), else the default font (none when no font can be read).
  [[nodiscard]] std::shared_ptr<Font> effectiveFont() const;
  // The generated mesh in local units (one sub-mesh; empty for empty text).
  [[nodiscard]] const std::shared_ptr<Mesh>& mesh() const;
  // The laid-out box in local units (see text_layout.hpp); zero width for empty text.
  [[nodiscard]] Rect localRect() const;
  // localRect() as a flat local box (z extent 0).
  [[nodiscard]] Bounds localBounds() const;
  // The world-space box of localRect() under the object's transform. Valid on any object:
  // disabled, inactive or inside a template.
  [[nodiscard]] Bounds bounds() const;
  // Local units of one line: characterSize * fontSize / 10.
  [[nodiscard]] float lineHeight() const { return textLineHeight(style()); }
  [[nodiscard]] int lineCount() const;
  // Width in local units of each line of the current text.
  [[nodiscard]] const std::vector<float>& lineWidths() const;
  // The atlas texture the mesh's uvs refer to (none without a font).
  [[nodiscard]] std::shared_ptr<Texture2D> atlasTexture() const;

  // ---- measuring with this text's font and style, in local units ----
  // Widest line of `text`.
  [[nodiscard]] float textWidthOf(std::string_view text) const;
  // Width and height of the box `text` would have.
  [[nodiscard]] Vec2 textSizeOf(std::string_view text) const;
  // Advance of one character; 0 when the font lacks it.
  [[nodiscard]] float characterWidth(char32_t c) const;

  // Rebuilds now, even when nothing seems to have changed.
  void rebuild();
  // How many times the mesh was rebuilt (for tests of when rebuilding happens).
  [[nodiscard]] std::uint64_t rebuildCount() const { return rebuilds_; }

  // Adds a TextRenderer when the object has none, and builds the mesh.
  void awake() override;

 private:
  friend class TextRenderer;
  // What the current mesh was built from; a difference means it is stale.
  struct BuiltFrom {
    std::string text;
    const Font* font = nullptr;  // the effective font
    const Font* requested = nullptr;
    TextStyle style;
    std::uint64_t atlasGeneration = 0;
    bool valid = false;
  };
  [[nodiscard]] bool stale() const;
  void ensureBuilt() const;
  void build() const;
  void syncRenderer();

  std::string text_;
  std::shared_ptr<Font> font_;
  int fontSize_ = 0;
  float characterSize_ = 1.0f;
  TextAnchor anchor_ = TextAnchor::UpperLeft;
  TextAlignment alignment_ = TextAlignment::Left;
  float lineSpacing_ = 1.0f;
  int tabSize_ = 4;
  Color color_ = Color::white();

  mutable std::shared_ptr<Font> usedFont_;
  mutable FontAtlas* atlas_ = nullptr;
  mutable std::shared_ptr<Mesh> mesh_;
  mutable TextLayout layout_;
  mutable BuiltFrom built_;
  mutable std::uint64_t rebuilds_ = 0;
};

// Draws the TextMesh on the same object. Without its own material it uses "Text"; a material
// set in content (e.g. a "TextClip" one) is used instead, with its own copy given the atlas and
// colour.
class TextRenderer : public Renderer {
  ENG_COMPONENT(TextRenderer, Renderer)
 public:
  // The TextMesh's world box; the object's position as a point box without one.
  [[nodiscard]] Bounds bounds() const override;
  [[nodiscard]] const Mesh* drawMesh() const override;
  // Brings the mesh and the material up to date before the frame culls and draws.
  void prepareFrame() override;
  // The TextMesh on this object, or nullptr.
  [[nodiscard]] TextMesh* textMesh() const;
  // Points the drawn material at the current atlas and colour (making the default material
  // when there is none).
  void syncMaterial();

 private:
  std::shared_ptr<Material> own_;  // the default material, when this renderer made it
};

}  // namespace eng

ENG_ENUM_NAMES(eng::TextAnchor, {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
               {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8});
ENG_ENUM_NAMES(eng::TextAlignment, {"Left", 0}, {"Center", 1}, {"Right", 2});
