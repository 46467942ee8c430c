// Sliced panels and layout grids: buttons, bars and windows whose texture borders keep their
// shape however the panel is stretched.
//
// Interface panels are unit quads stretched by their object's scale. `MUI_setup_SliceSides`
// rebuilds such a quad as three slices side by side (end caps keep the texture's proportions at
// the panel's height), `MUI_setup_SliceCorners` as nine slices (corners and borders keep a fixed
// size in the parent's units). Both build when they start and again on "Calculate", which every
// part that resizes a panel sends. The meshes span -0.5..0.5 in the object's local x-y plane.
//
// `MUI_button_creator` and `MUI_window_grid` are authoring aids for laying out screens: the
// grid removes itself when the game starts, and the game never calls the button creator.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/render/font.hpp"
#include "engine/render/material.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Mesh;
}

class MUI_setup_SliceSides : public eng::Component {
  ENG_COMPONENT(MUI_setup_SliceSides, eng::Component)
 public:
  float margin = 0.2f;  // fraction of the texture width taken by each end cap

  // Builds the three-slice mesh into the object's mesh filter.
  void Calculate();
  void start() override { Calculate(); }
};

class MUI_setup_SliceCorners : public eng::Component {
  ENG_COMPONENT(MUI_setup_SliceCorners, eng::Component)
 public:
  float marginU = 0.2f;      // texture fraction of the left and right borders
  float marginV = 0.2f;      // texture fraction of the top and bottom borders
  float borderScale = 1.0f;  // border size in the parent's units per unit of margin
  bool calculated = false;   // the mesh is built; a panel saved built is not rebuilt on start

  // Builds the nine-slice mesh into the object's mesh filter (always, also when calculated).
  void Calculate();
  void start() override;
};

namespace mui {
// A cap or border in local units of the unit quad, at most half of it: on a very narrow panel
// the inner vertices meet in the middle instead of crossing over (NaN from a zero scale too).
[[nodiscard]] float clampCap(float local);
// The sliced meshes as plain geometry; the components above put them into a mesh filter.
// Three slices: end caps `cap` local units wide, texture split at margin and 1 - margin.
[[nodiscard]] std::shared_ptr<eng::Mesh> buildSliceSidesMesh(float cap, float margin);
// Nine slices: border columns `a` and rows `b` local units thick; the second texture
// coordinates advance by 1 every 5 parent units of a panel of scale `ownScale`.
[[nodiscard]] std::shared_ptr<eng::Mesh> buildSliceCornersMesh(float a, float b, float marginU, float marginV,
                                                               eng::Vec2 ownScale);
}  // namespace mui

// Authoring aid: applies a button style to its parent button.
class MUI_button_creator : public eng::Component {
  ENG_COMPONENT(MUI_button_creator, eng::Component)
 public:
  // The engine's text meshes draw one face per font file, so the style is kept for the
  // record only; a bold or italic look comes from choosing that font file.
  enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

  std::shared_ptr<eng::Material> buttonMaterial;
  eng::Vec2 buttonSize{};            // zero components keep the button's current scale
  float buttonSliceSidesMargin = 0;  // 0: no three-slice mesh
  float textPosX = 0;
  float textPosY = 0;
  float textCharacterSize = 0.1f;  // 0 keeps the current size
  eng::TextAnchor textAnchor = eng::TextAnchor::MiddleCenter;
  eng::TextAlignment textAlignment = eng::TextAlignment::Center;
  int textFontSize = 33;  // 0 keeps the current size
  FontStyle textFontStyle = FontStyle::Normal;
  std::shared_ptr<eng::Font> textFont;  // none keeps the current font
  eng::Color textColor = eng::Color::white();
  float textAreaW = 0;  // 0 and 0: no text area
  float textAreaH = 0;
  bool textAddShadow = false;
  eng::Color textShadowColor{0.5f, 0.5f, 0.5f, 1};
  eng::Vec3 textShadowOffset{0.03f, -0.03f, 0.1f};

  // Applies the style to the parent button and its first child text.
  void UpdateInEditor();
  // The first child of `go` that has a text mesh, or nullptr.
  [[nodiscard]] static eng::TextMesh* GetChildTextMesh(const eng::SceneObject& go);
};

enum class eAlign { center_vertical = 0, center_horizontal = 1, left = 2, right = 3, top = 4, bottom = 5 };

// One guide line of a window grid.
struct MUI_window_grid_line {
  eAlign alignTo = eAlign::center_vertical;
  float margin = 0;
  eng::Color color = eng::Color::white();
  std::string pos;                         // the text shown for the line
  eng::Ref<eng::SceneObject> alignObject;  // snapped onto the line once

  [[nodiscard]] const std::string& GetPosInfo() const { return pos; }
  template <class B>
  static void reflectStruct(B& b) {
    b.field("alignTo", &MUI_window_grid_line::alignTo);
    b.field("margin", &MUI_window_grid_line::margin);
    b.field("color", &MUI_window_grid_line::color);
    b.field("pos", &MUI_window_grid_line::pos);
    b.field("alignObject", &MUI_window_grid_line::alignObject);
  }
};

// Authoring aid: guide lines over a window; removes itself when the game starts.
class MUI_window_grid : public eng::Component {
  ENG_COMPONENT(MUI_window_grid, eng::Component)
 public:
  std::string linesName;
  bool draw = true;
  std::vector<MUI_window_grid_line> lines;

  void awake() override;
};

ENG_ENUM_NAMES(eAlign, {"center_vertical", 0}, {"center_horizontal", 1}, {"left", 2}, {"right", 3}, {"top", 4},
               {"bottom", 5});
ENG_ENUM_NAMES(MUI_button_creator::FontStyle, {"Normal", 0}, {"Bold", 1}, {"Italic", 2}, {"BoldAndItalic", 3});
