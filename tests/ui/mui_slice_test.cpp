// Sliced panels: cap and border sizes of three- and nine-slice meshes, their texture
// coordinates and winding, rebuilding on "Calculate", the clamp for very narrow panels, the
// reports for a missing material or mesh filter, and the two authoring aids.
#include <gtest/gtest.h>

#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/render/texture.hpp"
#include "ui/mui_message.hpp"
#include "ui/mui_slice.hpp"
#include "ui/mui_text.hpp"
#include "ui/ui_test_support.hpp"

using eng::Vec2;
using eng::Vec3;

namespace {

// Each test gives a panel a known scale and texture, has its slice component rebuild the mesh and
// compares vertices with fractions of a quad running from -0.5 to 0.5. Building happens in the
// first frame, on a direct call of Calculate or on the "Calculate" message; a later change of
// scale alone does not trigger it.
class SlicedPanels : public uitest::UiTest {
 protected:
  // A panel with a mesh filter and a renderer whose material shows a tw x th texture.
  eng::SceneObject* makePanel(const std::string& name, Vec3 scale, int tw = 256, int th = 64) {
    eng::SceneObject* o = eng::SceneObject::create(name);
    o->transform().setLocalScale(scale);
    o->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
    // Each panel gets a material of its own, so a test can change the texture scale of one panel
    // without touching another.
    auto m = std::make_shared<eng::Material>("UI/Unlit");
    m->setMainTexture(std::make_shared<eng::Texture2D>(tw, th));
    o->addComponent<eng::MeshRenderer>()->setSharedMaterial(m);
    return o;
  }
  static std::vector<float> columnsOf(const eng::Mesh& m) {
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i) xs.push_back(m.vertices()[static_cast<std::size_t>(i)].x);
    return xs;
  }
  // The object must have a mesh filter with a mesh. Fetch the mesh again after Calculate, which
  // can put a new one in the filter and leave an earlier reference dangling.
  static const eng::Mesh& meshOf(const eng::SceneObject& o) { return *o.getComponent<eng::MeshFilter>()->mesh; }
};

// Vertices are stored row by row from the top left, so the first four hold the column positions.
// The index has already advanced when the failure message is built, hence the - 1.
void expectColumns(const eng::Mesh& m, std::initializer_list<float> xs) {
  int i = 0;
  for (float x : xs) EXPECT_NEAR(m.vertices()[static_cast<std::size_t>(i++)].x, x, 1e-5f) << "column " << i - 1;
}

// A cap's local width is margin x texture aspect x world height / world width. The vertices are
// two rows of four, top row first, and the margin is also where the texture is cut, at u 0.2 and
// 0.8.
TEST_F(SlicedPanels, EndCapsKeepTheTexturesProportionsAtThePanelsHeight) {
  // World 4 x 1, a 256 x 64 texture, margin 0.2: caps 0.2 * 4 * 1 / 4 = 0.2 local (0.8 world).
  eng::SceneObject* button = makePanel("Button", {4, 1, 1});
  auto* s = button->addComponent<MUI_setup_SliceSides>();
  e.step();
  const eng::Mesh& m = meshOf(*button);
  ASSERT_EQ(m.vertexCount(), 8);
  expectColumns(m, {-0.5f, -0.3f, 0.3f, 0.5f});
  EXPECT_EQ(m.vertices()[0].y, 0.5f);
  EXPECT_EQ(m.vertices()[4].y, -0.5f);
  EXPECT_EQ(m.uv()[1], (Vec2{0.2f, 1}));
  EXPECT_EQ(m.uv()[6], (Vec2{0.8f, 0}));
  EXPECT_EQ(m.indices(), (std::vector<std::uint32_t>{0, 1, 4, 1, 5, 4, 1, 2, 5, 2, 6, 5, 2, 3, 6, 3, 7, 6}));
  // Front faces toward the interface camera, which looks along +z.
  const Vec3 a = m.vertices()[0], b = m.vertices()[1], c = m.vertices()[4];
  // The edges run right and then down, so their cross product points along -z, back at the camera.
  // The opposite winding would make it positive.
  EXPECT_LT(eng::cross(b - a, c - a).z, 0.0f);
  EXPECT_EQ(m.normals().size(), 8u);

  // The world scale counts: the same button as a 2 x 1 child of a 2 x 1 parent.
  eng::SceneObject* bar = eng::SceneObject::create("Bar");
  // The inner panel's own scale is only 2 wide; using it alone would give caps of 0.4. With the
  // parent's factor the world width is 4 and the caps are 0.2 again.
  bar->transform().setLocalScale({2, 1, 1});
  eng::SceneObject* inner = makePanel("Inner", {2, 1, 1});
  inner->transform().setParent(&bar->transform(), false);
  inner->addComponent<MUI_setup_SliceSides>()->Calculate();
  expectColumns(meshOf(*inner), {-0.5f, -0.3f, 0.3f, 0.5f});

  // A texture tiled twice across is twice as wide for its height: the caps widen with it.
  button->getComponent<eng::Renderer>()->sharedMaterial()->setTextureScale("_MainTex", {2, 1});
  // The aspect is now 8, so a cap is 0.2 x 8 x 1 / 4 = 0.4 and the inner columns move to -0.1 and
  // 0.1.
  s->Calculate();
  expectColumns(meshOf(*button), {-0.5f, -0.1f, 0.1f, 0.5f});
}

// A cap may take at most half the panel. The narrow button asks for 0.2 x 4 x 1 / 0.2 = 4 and gets
// 0.5, so both inner columns meet at 0. A width of zero must end at the same clamp and not in an
// infinite or undefined position. The nine-slice asks for 0.2 / 0.3 = 0.67 and is clamped as well.
TEST_F(SlicedPanels, NarrowPanelsClampTheirCapsSoVerticesNeverCross) {
  eng::SceneObject* narrow = makePanel("Narrow", {0.2f, 1, 1});
  narrow->addComponent<MUI_setup_SliceSides>()->Calculate();
  expectColumns(meshOf(*narrow), {-0.5f, 0.0f, 0.0f, 0.5f});

  eng::SceneObject* flat = makePanel("Flat", {0, 1, 1});
  flat->addComponent<MUI_setup_SliceSides>()->Calculate();
  expectColumns(meshOf(*flat), {-0.5f, 0.0f, 0.0f, 0.5f});

  eng::SceneObject* tall = makePanel("Tall", {0.3f, 5, 1});
  tall->addComponent<MUI_setup_SliceCorners>()->Calculate();
  expectColumns(meshOf(*tall), {-0.5f, 0.0f, 0.0f, 0.5f});
}

// The first object has a renderer but no material, the second a material but no mesh filter. Each
// failed build logs one line; the second object carries both slice components, hence two reports.
TEST_F(SlicedPanels, AMissingMaterialOrMeshFilterBuildsNothing) {
  eng::SceneObject* bare = eng::SceneObject::create("Bare");
  bare->addComponent<eng::MeshFilter>();
  bare->addComponent<eng::MeshRenderer>();
  bare->addComponent<MUI_setup_SliceSides>()->Calculate();
  EXPECT_EQ(e.log().count("Missing material on obj: Bare"), 1u);
  EXPECT_EQ(bare->getComponent<eng::MeshFilter>()->mesh, nullptr);

  eng::SceneObject* noFilter = eng::SceneObject::create("NoFilter");
  auto m = std::make_shared<eng::Material>("UI/Unlit");
  noFilter->addComponent<eng::MeshRenderer>()->setSharedMaterial(m);
  noFilter->addComponent<MUI_setup_SliceSides>()->Calculate();
  noFilter->addComponent<MUI_setup_SliceCorners>()->Calculate();
  EXPECT_EQ(e.log().count("MeshFilter not found!"), 2u);
}

// A border of 0.2 units becomes 0.2 / 10 = 0.02 across and 0.2 / 5 = 0.04 down, so it looks
// equally thick on both axes. The texture is cut by the margin instead, so texture and vertex
// positions differ.
TEST_F(SlicedPanels, NineSliceBordersKeepAFixedSizeInTheParentsUnits) {
  eng::SceneObject* window = makePanel("Window", {10, 5, 1});
  auto* corners = window->addComponent<MUI_setup_SliceCorners>();
  e.step();
  const eng::Mesh& m = meshOf(*window);
  ASSERT_EQ(m.vertexCount(), 16);
  expectColumns(m, {-0.5f, -0.48f, 0.48f, 0.5f});      // columns 0.02 thick: 0.2 parent units
  const float rows[4] = {0.5f, 0.46f, -0.46f, -0.5f};  // rows 0.04 thick: 0.2 parent units
  for (int r = 0; r < 4; ++r) EXPECT_NEAR(m.vertices()[static_cast<std::size_t>(r * 4)].y, rows[r], 1e-5f);
  EXPECT_EQ(m.uv()[5], (Vec2{0.2f, 0.8f}));
  EXPECT_EQ(m.uv()[15], (Vec2{1, 0}));
  // The pattern coordinates advance by one every five parent units.
  EXPECT_NEAR(m.uv2()[0].x, -1.0f, 1e-6f);
  EXPECT_NEAR(m.uv2()[0].y, 0.5f, 1e-6f);
  // Nine cells of two triangles each make 54 indices; the last six belong to the bottom right
  // cell.
  ASSERT_EQ(m.indices().size(), 54u);
  EXPECT_EQ(std::vector<std::uint32_t>(m.indices().end() - 6, m.indices().end()),
            (std::vector<std::uint32_t>{10, 11, 14, 11, 15, 14}));
  EXPECT_TRUE(corners->calculated);
}

// borderScale 2 doubles the border to 0.4 units: 0.04 of a width of 10, then 0.02 of a width of 20
// once it is recalculated.
TEST_F(SlicedPanels, AResizedWindowKeepsItsCornersOnlyAfterCalculate) {
  eng::SceneObject* window = makePanel("Window", {10, 5, 1});
  window->addComponent<MUI_setup_SliceCorners>()->borderScale = 2;
  e.step();
  expectColumns(meshOf(*window), {-0.5f, -0.46f, 0.46f, 0.5f});
  // Holding the shared pointer keeps the old mesh alive, so the later comparison cannot be fooled
  // by a new mesh at the same address.
  const auto built = window->getComponent<eng::MeshFilter>()->mesh;

  window->transform().setLocalScale({20, 5, 1});
  e.stepFrames(3);
  EXPECT_EQ(window->getComponent<eng::MeshFilter>()->mesh, built) << "without the message the slices stretch";
  eng::sendMessage(*window, mui_msg::Calculate);
  expectColumns(meshOf(*window), {-0.5f, -0.48f, 0.48f, 0.5f});  // still 0.4 parent units
}

TEST_F(SlicedPanels, APanelSavedAsBuiltKeepsItsMeshUntilCalculate) {
  eng::SceneObject* window = makePanel("Saved", {10, 5, 1});
  const auto saved = window->getComponent<eng::MeshFilter>()->mesh;
  window->setActive(false);
  // The flag is set while the object is inactive, so it is already there when the panel starts and
  // the first build is skipped. An explicit "Calculate" rebuilds in spite of it.
  window->addComponent<MUI_setup_SliceCorners>()->calculated = true;
  window->setActive(true);
  e.stepFrames(2);
  EXPECT_EQ(window->getComponent<eng::MeshFilter>()->mesh, saved);
  eng::sendMessage(*window, mui_msg::Calculate);
  EXPECT_NE(window->getComponent<eng::MeshFilter>()->mesh, saved);
}

TEST_F(SlicedPanels, TheGridRemovesItselfAndTheButtonCreatorOnlyActsWhenCalled) {
  eng::SceneObject* window = makePanel("Window", {4, 3, 1});
  // The Ref tests false once its component is destroyed, so it can be checked after the grid has
  // removed itself; a plain pointer would dangle.
  eng::Ref<MUI_window_grid> grid = window->addComponent<MUI_window_grid>();
  eng::SceneObject* button = makePanel("Button", {1, 1, 1});
  button->transform().setParent(&window->transform(), false);
  eng::SceneObject* label = eng::SceneObject::create("Label");
  label->transform().setParent(&button->transform(), false);
  auto* tm = label->addComponent<eng::TextMesh>();
  eng::SceneObject* styler = eng::SceneObject::create("Style");
  // The creator sits on a child of the button and works on its parent: it resizes the button, adds
  // the slices there and styles the text it finds among the button's children.
  styler->transform().setParent(&button->transform(), false);
  auto* creator = styler->addComponent<MUI_button_creator>();
  // The zero leaves the button's height as it is, so only the width changes, from 1 to 3.
  creator->buttonSize = {3, 0};
  creator->buttonSliceSidesMargin = 0.25f;
  creator->textAreaW = 2;
  creator->textAddShadow = true;
  e.stepFrames(3);
  EXPECT_FALSE(grid);
  EXPECT_EQ(button->transform().localScale(), (Vec3{1, 1, 1})) << "the game never runs the creator";

  creator->UpdateInEditor();
  EXPECT_EQ(button->transform().localScale(), (Vec3{3, 1, 1})) << "a zero size component keeps its value";
  ASSERT_NE(button->getComponent<MUI_setup_SliceSides>(), nullptr);
  EXPECT_EQ(button->getComponent<MUI_setup_SliceSides>()->margin, 0.25f);
  EXPECT_EQ(MUI_button_creator::GetChildTextMesh(*button), tm);
  EXPECT_EQ(tm->anchor(), eng::TextAnchor::MiddleCenter);
  EXPECT_EQ(tm->fontSize(), 33);
  ASSERT_NE(label->getComponent<MUI_setup_TextArea>(), nullptr);
  EXPECT_EQ(label->getComponent<MUI_setup_TextArea>()->W, 2.0f);
  ASSERT_NE(label->getComponent<MUI_CreateTextShadow>(), nullptr);
  EXPECT_EQ(label->getComponent<MUI_CreateTextShadow>()->shadowColor, (eng::Color{0.5f, 0.5f, 0.5f, 1}));
}

}  // namespace
