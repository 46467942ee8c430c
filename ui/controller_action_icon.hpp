// Action icons: the small glyph placed beside an interface control while the interface is worked
// with a gamepad, showing the button that triggers it (a control's shortcut, or the click action
// beside a window's selection).
//
// An icon is a copy of the template "INPUT/GlyphText_UI" whose text mesh draws one character of
// the controller's glyph font. Key texts are never shown as icons: an action bound only to keys
// (or a glyph whose font failed to load) gives no icon at all.
//
// The icon goes at one of eight places around the control's bounds. When asked, it is kept on
// screen: the first screen edge it crosses (left, right, bottom, top, in that order) moves it to
// the opposite side of the control, once; a corner icon that crosses two edges is handled for
// the first of them only.
#pragma once

#include <string_view>

#include "engine/math/bounds.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "ui/controller_input.hpp"

namespace eng {
class SceneObject;
}

// Where an icon sits around its control; scenes store it by number.
enum class eIconLocation : int {
  Default = 0,  // ControllerActionIcon::defIconLocation
  Top = 1,
  Right = 2,
  Left = 3,
  Bottom = 4,
  TopLeft = 5,
  TopRight = 6,
  BottomRight = 7,
  BottomLeft = 8,
};

class ControllerActionIcon {
 public:
  static constexpr std::string_view kTemplate = "INPUT/GlyphText_UI";
  // The place `Default` stands for.
  static inline eIconLocation defIconLocation = eIconLocation::TopLeft;

  // Shows the glyph of `action` beside `onObject` in `currIcon`, or in a new copy of the icon
  // template when currIcon is null, and returns the icon. Null (nothing created or changed)
  // when the action has no glyph with a font, or when the template has no text mesh (logged
  // "error - no TextMesh"). The icon becomes a child of onObject, 0.2 in front of it; with
  // checkIsOnScreen it is moved to the other side of the control when it would cross the edge
  // of the interface camera's view. addCornerOffset is how far (in icon sizes) a corner icon
  // stands off the control's corner; controls with a text get at least 0.5.
  static eng::SceneObject* CreateActionIcon(eng::SceneObject& onObject, ControllerInput::eAction action,
                                            eIconLocation iconLocation, eng::SceneObject* currIcon,
                                            bool checkIsOnScreen, float addCornerOffset);

  // ---- the placement, for callers and tests ----
  // The centre of an icon of iconSize at `location` around the box b (x and y only). sideMul
  // is the standoff of the four side places and cornerMul that of the corners, both in icon
  // sizes. Default reads as defIconLocation.
  [[nodiscard]] static eng::Vec2 IconPosition(const eng::Bounds& b, eng::Vec2 iconSize, eIconLocation location,
                                              float sideMul, float cornerMul);
  // The location an icon centred at `pos` moves to because it crosses an edge of `visible`:
  // the first edge crossed, in the order left, right, bottom, top, decides; when that edge
  // keeps the location, or nothing is crossed, `location` itself.
  [[nodiscard]] static eIconLocation OnScreenLocation(eng::Vec2 pos, eng::Vec2 iconSize, eIconLocation location,
                                                      const eng::Rect& visible);
  // What the interface camera (MUI_Input::pCamera) shows in world x and y: an area 2 × its
  // orthographic size high, as wide as the screen's shape makes it, centred on the camera.
  // False without a camera or a screen size.
  [[nodiscard]] static bool VisibleArea(eng::Rect& area);

  // Back to the program-start state (tests).
  static void resetStatics();
};

ENG_ENUM_NAMES(eIconLocation, {"Default", 0}, {"Top", 1}, {"Right", 2}, {"Left", 3}, {"Bottom", 4}, {"TopLeft", 5},
               {"TopRight", 6}, {"BottomRight", 7}, {"BottomLeft", 8});
