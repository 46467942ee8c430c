/*
 * Turns a string and its style into a mesh with one quad per laid-out glyph, and hands the font
 * atlas and colour to the material that draws it. The mesh, layout and atlas pointer form a cache
 * held in mutable members, so const getters can refresh it. Shape setters, getters and
 * prepareFrame() go through ensureBuilt(), which calls build() only when the fields differ from
 * the built_ snapshot. TextRenderer keeps no text of its own: it finds the TextMesh on its object
 * and pulls mesh, bounds, atlas and colour from it.
 */
#include "engine/render/text_mesh.hpp"

#include <utility>
#include <vector>

#include "engine/render/material.hpp"
#include "engine/render/texture.hpp"

namespace eng {

// Values written through these member pointers bypass the setters, so nothing is rebuilt at that
// moment; the comparison in stale() notices them later. A new field that affects the shape
// therefore has to be part of that comparison too.
ENG_REFLECT(TextMesh) {
  t.field("text", &TextMesh::text_);
  t.field("font", &TextMesh::font_);
  t.field("fontSize", &TextMesh::fontSize_);
  t.field("characterSize", &TextMesh::characterSize_);
  t.field("anchor", &TextMesh::anchor_);
  t.field("alignment", &TextMesh::alignment_);
  t.field("lineSpacing", &TextMesh::lineSpacing_);
  t.field("tabSize", &TextMesh::tabSize_);
  t.field("color", &TextMesh::color_);
}

ENG_REFLECT(TextRenderer) {}

// ---- TextMesh ----------------------------------------------------------------------------

TextStyle TextMesh::style() const {
  // The values are positional, so their order must match TextStyle. Colour is left out because it
  // changes the material, not the mesh.
  return TextStyle{fontSize_, characterSize_, anchor_, alignment_, lineSpacing_, tabSize_};
}

void TextMesh::setText(std::string text) {
  text_ = std::move(text);
  ensureBuilt();
}

void TextMesh::setFont(std::shared_ptr<Font> font) {
  font_ = std::move(font);
  ensureBuilt();
  syncRenderer();  // the atlas texture changed with the font
}

void TextMesh::setFontSize(int pixels) {
  fontSize_ = pixels;
  ensureBuilt();
  syncRenderer();  // so did the atlas of that size
}

void TextMesh::setCharacterSize(float size) {
  characterSize_ = size;
  ensureBuilt();
}

void TextMesh::setAnchor(TextAnchor anchor) {
  anchor_ = anchor;
  ensureBuilt();
}

void TextMesh::setAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  ensureBuilt();
}

void TextMesh::setLineSpacing(float spacing) {
  lineSpacing_ = spacing;
  ensureBuilt();
}

void TextMesh::setTabSize(int spaces) {
  tabSize_ = spaces;
  ensureBuilt();
}

void TextMesh::setColor(const Color& color) {
  color_ = color;
  syncRenderer();
}

void TextMesh::awake() {
  if (!getComponent<TextRenderer>()) object().addComponent<TextRenderer>();
  ensureBuilt();
}

void TextMesh::syncRenderer() {
  if (auto* r = getComponent<TextRenderer>()) r->syncMaterial();
}

bool TextMesh::stale() const {
  // Fonts are compared by address. That is reliable because usedFont_ keeps the font of the last
  // build alive, so a new font cannot reuse its address.
  if (!built_.valid || built_.requested != font_.get() || built_.text != text_ || !(built_.style == style()))
    return true;
  // Another text may have grown the shared atlas, which moves every glyph's uvs.
  return atlas_ && atlas_->generation() != built_.atlasGeneration;
}

void TextMesh::ensureBuilt() const {
  if (stale()) build();
}

void TextMesh::rebuild() { build(); }

void TextMesh::build() const {
  ++rebuilds_;
  // The default font is looked up once, not on every rebuild.
  const bool hadDefault = usedFont_ && built_.valid && built_.requested == nullptr;
  // If the default lookup yields nothing, usedFont_ stays null and the next rebuild tries again.
  if (font_)
    usedFont_ = font_;
  else if (!hadDefault)
    usedFont_ = Font::defaultFont();
  const TextStyle st = style();
  // A plain pointer obtained from usedFont_, so the font has to be chosen first and held for as
  // long as atlas_ is used.
  atlas_ = usedFont_ ? &usedFont_->atlas(effectiveFontSize(st.fontSize)) : nullptr;
  // Created once and refilled afterwards, so a mesh pointer handed out earlier shows the new text.
  if (!mesh_) mesh_ = std::make_shared<Mesh>("Text");

  if (atlas_) {
    layoutText(*atlas_, decodeUtf8(text_), st, layout_);
  } else {
    // Without a font the text counts as one line of zero width: lineCount() gives 1 and no quads
    // are made.
    layout_ = TextLayout{};
    layout_.lineWidths.push_back(0.0f);
    layout_.lineHeight = textLineHeight(st);
  }

  const std::size_t n = layout_.quads.size();
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<Vec2> uv;
  std::vector<std::uint32_t> indices;
  vertices.reserve(n * 4);
  normals.reserve(n * 4);
  uv.reserve(n * 4);
  indices.reserve(n * 6);
  for (const GlyphQuad& q : layout_.quads) {
    // Index of this quad's first vertex. For the second glyph it is 4, giving triangles 4, 5, 6
    // and 4, 6, 7.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // Bottom-left, top-left, top-right, bottom-right: with the triangles below, each face's
    // front is toward -z, where the default cameras look from.
    vertices.push_back({q.rect.xMin(), q.rect.yMin(), 0.0f});
    vertices.push_back({q.rect.xMin(), q.rect.yMax(), 0.0f});
    vertices.push_back({q.rect.xMax(), q.rect.yMax(), 0.0f});
    vertices.push_back({q.rect.xMax(), q.rect.yMin(), 0.0f});
    uv.push_back({q.uv.xMin(), q.uv.yMin()});
    uv.push_back({q.uv.xMin(), q.uv.yMax()});
    uv.push_back({q.uv.xMax(), q.uv.yMax()});
    uv.push_back({q.uv.xMax(), q.uv.yMin()});
    for (int i = 0; i < 4; ++i) normals.push_back({0.0f, 0.0f, -1.0f});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  mesh_->clear();
  mesh_->setVertices(std::move(vertices));
  mesh_->setNormals(std::move(normals));
  mesh_->setUv(std::move(uv));
  mesh_->setIndices(std::move(indices));
  // The text's box, not the ink: what is culled and measured is the laid-out text.
  mesh_->setBounds(localBounds());

  // The snapshot is taken last, and until then stale() may still report true. Nothing called from
  // build() may go through ensureBuilt(), or it would re-enter build() without end.
  built_.text = text_;
  built_.requested = font_.get();
  built_.font = usedFont_.get();
  built_.style = st;
  // Read after the layout, since laying out this text may itself grow the atlas; an earlier value
  // would make the fresh mesh look stale.
  built_.atlasGeneration = atlas_ ? atlas_->generation() : 0;
  built_.valid = true;
}

std::shared_ptr<Font> TextMesh::effectiveFont() const {
  ensureBuilt();
  return usedFont_;
}

const std::shared_ptr<Mesh>& TextMesh::mesh() const {
  ensureBuilt();
  return mesh_;
}

Rect TextMesh::localRect() const {
  ensureBuilt();
  return layout_.box;
}

Bounds TextMesh::localBounds() const {
  const Rect& r = layout_.box;
  // Built from the corners so that a negative character size (mirrored text) still gives a box.
  const Vec3 corners[] = {{r.xMin(), r.yMin(), 0.0f}, {r.xMax(), r.yMax(), 0.0f}};
  return Bounds::fromPoints(corners);
}

Bounds TextMesh::bounds() const {
  // localBounds() reads layout_ as it stands, so the build has to come first.
  ensureBuilt();
  return localBounds().transformed(transform().localToWorldMatrix());
}

int TextMesh::lineCount() const {
  ensureBuilt();
  return static_cast<int>(layout_.lineWidths.size());
}

const std::vector<float>& TextMesh::lineWidths() const {
  ensureBuilt();
  return layout_.lineWidths;
}

std::shared_ptr<Texture2D> TextMesh::atlasTexture() const {
  ensureBuilt();
  return atlas_ ? atlas_->texture() : nullptr;
}

float TextMesh::textWidthOf(std::string_view text) const { return textSizeOf(text).x; }

Vec2 TextMesh::textSizeOf(std::string_view text) const {
  ensureBuilt();
  // The qualification is needed: inside the class the plain name finds the member function, not
  // the free one.
  return ::eng::textSizeOf(usedFont_.get(), text, style());
}

float TextMesh::characterWidth(char32_t c) const {
  ensureBuilt();
  return ::eng::characterWidth(usedFont_.get(), c, style());
}

// ---- TextRenderer ------------------------------------------------------------------------

TextMesh* TextRenderer::textMesh() const { return getComponent<TextMesh>(); }

Bounds TextRenderer::bounds() const {
  if (const TextMesh* t = textMesh()) return t->bounds();
  return Bounds{transform().position(), Vec3{}};
}

const Mesh* TextRenderer::drawMesh() const {
  const TextMesh* t = textMesh();
  if (!t) return nullptr;
  const Mesh* m = t->mesh().get();
  // Empty text gives a mesh without vertices, which is reported as nothing to draw.
  return m && m->vertexCount() > 0 ? m : nullptr;
}

void TextRenderer::prepareFrame() {
  // Catches changes no setter saw, such as an atlas grown by another text.
  if (TextMesh* t = textMesh()) t->ensureBuilt();
  syncMaterial();
}

void TextRenderer::syncMaterial() {
  const TextMesh* t = textMesh();
  if (!t) return;
  Material* m = nullptr;
  // Once own_ fills the slot, the second test keeps later calls on this branch instead of having
  // material() make a copy of it.
  if (sharedMaterials().empty() || (own_ && sharedMaterial() == own_)) {
    if (!own_) {
      own_ = std::make_shared<Material>("Text");
      own_->name = "Text";
      setSharedMaterial(own_);
    }
    m = own_.get();
  } else {
    // A material from content is shared; the atlas and colour go to this renderer's copy.
    m = material().get();
  }
  if (!m) return;
  std::shared_ptr<Texture> atlas = t->atlasTexture();
  // Assigned only on a difference, so an unchanged frame leaves the material untouched. Without a
  // font the atlas is null and replaces the texture of an earlier font.
  if (m->mainTexture() != atlas) m->setMainTexture(std::move(atlas));
  if (m->color() != t->color()) m->setColor(t->color());
}

}  // namespace eng
