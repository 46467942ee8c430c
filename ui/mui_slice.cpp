/*
 * Turns a panel's scale and texture margins into a grid of quads that replaces the mesh in its
 * mesh filter. Both slice components follow one path: Calculate reads the transform, converts a
 * border width into local units of the quad, limits it with clampCap and hands it to a builder
 * that knows nothing of components. The three-slice kind works from the world scale and the
 * texture's proportions, the nine-slice kind from the object's own local scale. The result holds
 * only for the scale read at that moment, so UpdateInEditor sets material and size before it calls
 * Calculate.
 */
#include "ui/mui_slice.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "ui/mui_text.hpp"

namespace {

// Two triangles per cell, four vertices per row: the cell whose top-left vertex is v is
// (v, v+1, v+4) and (v+1, v+5, v+4), clockwise as seen by the interface camera.
std::vector<std::uint32_t> cellTriangles(int rowsOfCells) {
  // Column 3 starts no cell, since it is the right edge and a cell there would reach across into
  // the next row. For row 1, column 2, v is 6 and the triangles are (6, 7, 10) and (7, 11, 10).
  std::vector<std::uint32_t> out;
  for (int row = 0; row < rowsOfCells; ++row) {
    for (int col = 0; col < 3; ++col) {
      const auto v = static_cast<std::uint32_t>(row * 4 + col);
      out.insert(out.end(), {v, v + 1, v + 4, v + 1, v + 5, v + 4});
    }
  }
  return out;
}

// Both results are derived from the vertices and triangles, so this comes after those are set.
void finish(eng::Mesh& m) {
  m.recalculateNormals();
  m.recalculateBounds();
}

// The mesh filter a sliced panel builds into; logs when there is none.
eng::MeshFilter* filterOf(eng::Component& c) {
  auto* f = c.getComponent<eng::MeshFilter>();
  if (!f) eng::log::error("MeshFilter not found!");
  return f;
}

}  // namespace

// The order of the comparison matters: any comparison with NaN is false and so ends at 0.5,
// whereas testing `local > 0.5f` first would let NaN through into the vertices.
float mui::clampCap(float local) { return local < 0.5f ? local : 0.5f; }

std::shared_ptr<eng::Mesh> mui::buildSliceSidesMesh(float k, float margin) {
  auto m = std::make_shared<eng::Mesh>("MUI_SliceSides");
  // With k 0.1 and margin 0.2 the columns lie at -0.5, -0.4, 0.4 and 0.5 and take texture u 0,
  // 0.2, 0.8 and 1: each cap squeezes a fifth of the texture into a tenth of the quad, and the
  // middle stretches to fill the rest.
  const float xs[4] = {-0.5f, k - 0.5f, 0.5f - k, 0.5f};
  const float us[4] = {0.0f, margin, 1.0f - margin, 1.0f};
  std::vector<eng::Vec3> v;
  std::vector<eng::Vec2> uv;
  for (int row = 0; row < 2; ++row) {
    // Row 0 has to be the top edge, because cellTriangles winds clockwise only when the rows run
    // downwards.
    const float y = row == 0 ? 0.5f : -0.5f;
    const float tv = row == 0 ? 1.0f : 0.0f;
    for (int col = 0; col < 4; ++col) {
      v.push_back({xs[col], y, 0});
      uv.push_back({us[col], tv});
    }
  }
  m->setVertices(std::move(v));
  m->setUv(std::move(uv));
  m->setIndices(cellTriangles(1));
  finish(*m);
  return m;
}

std::shared_ptr<eng::Mesh> mui::buildSliceCornersMesh(float a, float b, float marginU, float marginV,
                                                      eng::Vec2 ownScale) {
  auto m = std::make_shared<eng::Mesh>("MUI_SliceCorners");
  const float xs[4] = {-0.5f, a - 0.5f, 0.5f - a, 0.5f};
  // Runs from top to bottom, as vs does, so that row 0 pairs y 0.5 with texture v 1.
  const float ys[4] = {0.5f, 0.5f - b, b - 0.5f, -0.5f};
  const float us[4] = {0.0f, marginU, 1.0f - marginU, 1.0f};
  const float vs[4] = {1.0f, 1.0f - marginV, marginV, 0.0f};
  std::vector<eng::Vec3> v;
  // The second set depends on ownScale alone, not on the borders: a panel 10 parent units wide
  // runs from -1 to 1 across, with 0 at its centre.
  std::vector<eng::Vec2> uv, uv2;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      v.push_back({xs[col], ys[row], 0});
      uv.push_back({us[col], vs[row]});
      // A pattern coordinate that advances by 1 every 5 parent units, whatever the panel's size.
      uv2.push_back({ownScale.x * xs[col] / 5.0f, ownScale.y * ys[row] / 5.0f});
    }
  }
  m->setVertices(std::move(v));
  m->setUv(std::move(uv));
  m->setUv2(std::move(uv2));
  m->setIndices(cellTriangles(3));
  finish(*m);
  return m;
}

// ---- MUI_setup_SliceSides --------------------------------------------------------------------

void MUI_setup_SliceSides::Calculate() {
  auto* r = getComponent<eng::Renderer>();
  const std::shared_ptr<eng::Material> mat = r ? r->sharedMaterial() : nullptr;
  if (!mat) {
    eng::log::info("Missing material on obj: {}", name());
    return;
  }
  const eng::Vec2 tiling = mat->getTextureScale("_MainTex");
  const std::shared_ptr<eng::Texture> tex = mat->mainTexture();
  // Without a texture the caps keep a square's proportions.
  const float texAspect = tex ? static_cast<float>(tex->width()) / static_cast<float>(tex->height()) : 1.0f;
  // The cap's world width is k * world.x. With margin 0.2, equal tiling, a 200 x 100 texture and a
  // panel 8 wide and 1 high, k is 0.2 * 2 * 1 / 8 = 0.05, so the cap is 0.4 wide and 1 high, the
  // shape of the 40 x 100 texels it shows.
  const eng::Vec3 world = transform().lossyScale();
  // The local width of an end cap whose world width keeps the texture's proportions at the
  // panel's world height.
  const float k = mui::clampCap(margin * (tiling.x / tiling.y) * texAspect * world.y / world.x);
  eng::MeshFilter* f = filterOf(*this);
  if (!f) return;
  f->mesh = mui::buildSliceSidesMesh(k, margin);
}

ENG_REFLECT(MUI_setup_SliceSides) {
  t.field("margin", &MUI_setup_SliceSides::margin);
  t.message("Calculate", &MUI_setup_SliceSides::Calculate);
}

// ---- MUI_setup_SliceCorners ------------------------------------------------------------------

void MUI_setup_SliceCorners::start() {
  // A "Calculate" that arrives before the start has already set the flag, so the mesh is not built
  // a second time here.
  if (!calculated) Calculate();
}

void MUI_setup_SliceCorners::Calculate() {
  calculated = true;
  // With borderScale 1, marginU 0.2 and own.x 4, a is 0.05, which is 0.2 parent units; at own.x 8
  // it is 0.025, again 0.2 units.
  const eng::Vec3 own = transform().localScale();
  // Borders borderScale * margin wide in the parent's units, whatever the panel's own scale.
  const float a = mui::clampCap(borderScale * marginU / own.x);
  const float b = mui::clampCap(borderScale * marginV / own.y);
  eng::MeshFilter* f = filterOf(*this);
  if (!f) return;
  f->mesh = mui::buildSliceCornersMesh(a, b, marginU, marginV, {own.x, own.y});
}

ENG_REFLECT(MUI_setup_SliceCorners) {
  t.field("marginU", &MUI_setup_SliceCorners::marginU);
  t.field("marginV", &MUI_setup_SliceCorners::marginV);
  t.field("borderScale", &MUI_setup_SliceCorners::borderScale);
  t.field("calculated", &MUI_setup_SliceCorners::calculated);
  t.message("Calculate", &MUI_setup_SliceCorners::Calculate);
}

// ---- MUI_button_creator ----------------------------------------------------------------------

eng::TextMesh* MUI_button_creator::GetChildTextMesh(const eng::SceneObject& go) {
  // Looks at direct children only, in their order; neither `go` itself nor deeper descendants
  // count.
  for (const eng::Transform* c : go.transform().children())
    if (auto* tm = c->object().getComponent<eng::TextMesh>()) return tm;
  return nullptr;
}

void MUI_button_creator::UpdateInEditor() {
  eng::Transform* parent = transform().parent();
  if (!parent) return;
  eng::SceneObject& button = parent->object();
  if (auto* r = button.getComponent<eng::Renderer>(); r && buttonMaterial) r->setSharedMaterial(buttonMaterial);
  if (buttonSize.x != 0 || buttonSize.y != 0) {
    // Starting from the current scale keeps z and whichever of x and y has a zero in buttonSize.
    eng::Vec3 s = parent->localScale();
    if (buttonSize.x != 0) s.x = buttonSize.x;
    if (buttonSize.y != 0) s.y = buttonSize.y;
    parent->setLocalScale(s);
  }
  if (buttonSliceSidesMargin != 0) {
    // An existing component is reused, so applying the style repeatedly does not pile up slices.
    auto* slice = button.getComponent<MUI_setup_SliceSides>();
    if (!slice) slice = button.addComponent<MUI_setup_SliceSides>();
    slice->margin = buttonSliceSidesMargin;
    slice->Calculate();
  }

  eng::TextMesh* tm = GetChildTextMesh(button);
  if (!tm) return;
  eng::SceneObject& text = tm->object();
  const eng::Vec3 p = text.transform().localPosition();
  text.transform().setLocalPosition({textPosX, textPosY, p.z});
  if (textCharacterSize != 0) tm->setCharacterSize(textCharacterSize);
  tm->setAnchor(textAnchor);
  tm->setAlignment(textAlignment);
  if (textFontSize != 0) tm->setFontSize(textFontSize);
  if (textFont) tm->setFont(textFont);
  tm->setColor(textColor);
  // One zero is enough to leave that side of the area as it is: W 0 and H 2 change only H.
  if (textAreaW != 0 || textAreaH != 0) {
    auto* area = text.getComponent<MUI_setup_TextArea>();
    if (!area) area = text.addComponent<MUI_setup_TextArea>();
    if (textAreaW != 0) area->W = textAreaW;
    if (textAreaH != 0) area->H = textAreaH;
  }
  // The button's scale may have changed above, so the text's own x scale has to be worked out anew
  // against it.
  if (auto* ts = text.getComponent<MUI_setup_TextScale>()) ts->Calculate();
  auto* shadow = text.getComponent<MUI_CreateTextShadow>();
  if (textAddShadow && !shadow) shadow = text.addComponent<MUI_CreateTextShadow>();
  if (!textAddShadow && shadow) {
    eng::destroy(shadow);
    // Cleared so that the block below does not write to the component just destroyed.
    shadow = nullptr;
  }
  if (shadow) {
    shadow->shadowColor = textShadowColor;
    shadow->shadowOffset = textShadowOffset;
  }
}

ENG_REFLECT(MUI_button_creator) {
  t.field("buttonMaterial", &MUI_button_creator::buttonMaterial);
  t.field("buttonSize", &MUI_button_creator::buttonSize);
  t.field("buttonSliceSidesMargin", &MUI_button_creator::buttonSliceSidesMargin);
  t.field("textPosX", &MUI_button_creator::textPosX);
  t.field("textPosY", &MUI_button_creator::textPosY);
  t.field("textCharacterSize", &MUI_button_creator::textCharacterSize);
  t.field("textAnchor", &MUI_button_creator::textAnchor);
  t.field("textAlignment", &MUI_button_creator::textAlignment);
  t.field("textFontSize", &MUI_button_creator::textFontSize);
  t.field("textFontStyle", &MUI_button_creator::textFontStyle);
  t.field("textFont", &MUI_button_creator::textFont);
  t.field("textColor", &MUI_button_creator::textColor);
  t.field("textAreaW", &MUI_button_creator::textAreaW);
  t.field("textAreaH", &MUI_button_creator::textAreaH);
  t.field("textAddShadow", &MUI_button_creator::textAddShadow);
  t.field("textShadowColor", &MUI_button_creator::textShadowColor);
  t.field("textShadowOffset", &MUI_button_creator::textShadowOffset);
}

// ---- MUI_window_grid -------------------------------------------------------------------------

void MUI_window_grid::awake() {
  // Guide lines serve the layout work only; in the running game the grid takes itself away.
  eng::destroy(this);
}

ENG_REFLECT(MUI_window_grid) {
  t.field("linesName", &MUI_window_grid::linesName);
  t.field("draw", &MUI_window_grid::draw);
  t.field("lines", &MUI_window_grid::lines);
}
