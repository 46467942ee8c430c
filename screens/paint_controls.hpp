// The hangar's paint controls: repainting the owned plane shown in the hangar.
//
// Two ways exist. A preset button (`ColorSchemeButton`) puts a random livery preset of the
// career's nation on the plane (the winter presets for type 3), drops the plane's own record and
// saves. The paint window offers fourteen slot buttons (`ColorTypePick`: six colours, the two
// shape masks, six decal slots); picking one makes `PaintDecalList` build a row of choices from
// its template (`ColorButton`): the palette of `ColorsList` for a colour slot, the ids of the
// slot's `decals` list as mask or decal pictures otherwise. Clicking a choice turns the plane's
// preset into an own record on the first change (a six-slot copy of the preset), changes that
// record in place, repaints the model with "SetColorSetup" and saves the career at once, so a
// killed app loses no paint. The model lets the replaced custom livery go with its texture.
//
// A choice button is a mask picture when its picture prefix is "PlaneMapA_" or "PlaneMapB_":
// mask id 0 arrives as -0, which a sign test alone would take for a decal. A refresh while no
// slot is picked leaves the window alone (help text shown, no choices).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

class ControllerSelectionWindow;
class PlaneColorSetup;

namespace eng {
class Renderer;
}  // namespace eng

// The livery slots the paint window edits.
enum class eColorSetup : int {
  colorA1 = 0,
  colorA2 = 1,
  colorA3_unused = 2,
  colorB1 = 3,
  colorB2 = 4,
  colorsB3 = 5,
  shapeA = 6,
  shapeB = 7,
  decal1 = 8,
  decal2_tail = 9,
  decal3_hull = 10,
  decal4_front = 11,
  decal5_left = 12,
  decal6_right = 13,
};
ENG_ENUM_NAMES(eColorSetup, {"colorA1", 0}, {"colorA2", 1}, {"colorA3_unused", 2}, {"colorB1", 3}, {"colorB2", 4},
               {"colorsB3", 5}, {"shapeA", 6}, {"shapeB", 7}, {"decal1", 8}, {"decal2_tail", 9}, {"decal3_hull", 10},
               {"decal4_front", 11}, {"decal5_left", 12}, {"decal6_right", 13});

// A preset button: a random preset of the nation for climate `type`, saved at once.
class ColorSchemeButton : public eng::Component {
  ENG_COMPONENT(ColorSchemeButton, eng::Component)
 public:
  // The climate of the presets (a component's "type" names its class): 3 (winter) gives the
  // winter presets, anything else the normal ones.
  int schemeType = 0;

  void Click();
};

// One slot button of the paint window, with the swatch of its colour.
class ColorTypePick : public eng::Component {
  ENG_COMPONENT(ColorTypePick, eng::Component)
 public:
  eColorSetup slotType = eColorSetup::colorA1;  // the slot
  eng::Ref<eng::Renderer> color;                // the slot's colour swatch (colour slots)

  // The slot button picked last.
  static inline eng::Ref<ColorTypePick> instance;

  // Shows the slot's colour from the plane's own record or its preset's; a record without that
  // colour (or no record) leaves the swatch as it is.
  void SetColor();
  // Colours the picked slot's swatch.
  static void SetColor(const eng::Color& c);
  // Decal slots have no swatch.
  static void SetDecal(int /*decal*/) {}
  void Click();

  void onEnable() override;
  static void resetStatics() { instance.reset(); }
};

// The row of choices for the picked slot and the receiver of the choices' clicks.
class PaintDecalList : public eng::Component {
  ENG_COMPONENT(PaintDecalList, eng::Component)
 public:
  static constexpr int kDecalList = 2;  // entry of `decals` for decal slot 0 (0 mask B, 1 mask A)

  // ---- set in the scene ----
  eng::Ref<eng::SceneObject> helpText;      // shown while no slot is picked
  eng::Ref<eng::SceneObject> buttonPrefab;  // the choice template (a ColorButton), hidden but while copied
  float distY = 1;                          // spacing of the choices
  // Choice lists, comma-separated decimal ids: 0 mask B, 1 mask A, 2 to 7 decal slots 0 to 5.
  std::vector<std::string> decals;

  // ---- run time ----
  int colorID = 0;                                  // colour slot edited; -1 while a mask or decal slot is picked
  int decalID = 0;                                  // with colorID -1: -1 mask A, -2 mask B, 0..5 a decal slot
  std::vector<eng::Color> colors;                   // the palette the colour choices were made from
  std::vector<eng::Ref<eng::SceneObject>> buttons;  // the choices made last
  int currentId = -1;                               // the slot shown (eColorSetup value); -1 none

  static inline eng::Ref<PaintDecalList> instance;

  // Shows the choices of slot `id` unless they are shown already.
  void SetID(int id);
  // Builds the choices of the picked slot again; nothing while no slot is picked or without a list.
  static void Refresh();
  // The slot shown, -1 without a list.
  [[nodiscard]] static int GetCurrentID();
  // Builds the choices of slot `id`.
  void Setup(int id);
  // No slot picked: the choices go, the help text shows.
  void Reset();
  void ClearButtons();
  // Gives the shown plane its own record (a copy of its preset) when it has none.
  static void InitializePlaneColorSetup();

  // The choices' clicks: a colour for the colour slot, an id for the mask or decal slot.
  void PaintColor(const eng::Color& c);
  void SetDecal(int d);

  // Offset of choice i of n from the template: two rows, columns distY apart, centred by a
  // quarter of n spacings.
  [[nodiscard]] static eng::Vec3 ButtonOffset(int i, int n, float distY);
  // The ids of a choice list in order; in the partner edition the restricted decals are left
  // out. Pieces that are not decimal ids are skipped and, with `bad`, listed there quoted.
  [[nodiscard]] static std::vector<int> ParseIds(const std::string& list, bool partnerEdition,
                                                 std::string* bad = nullptr);

  void start() override;
  void onEnable() override;
  void onDisable() override;
  static void resetStatics() { instance.reset(); }

 private:
  // Repaints the shown model with its own record and saves the career.
  static void applyRecord();
};

// One choice: a palette colour, a mask picture or a decal picture.
class ColorButton : public eng::Component {
  ENG_COMPONENT(ColorButton, eng::Component)
 public:
  static constexpr int kColorChoice = -10;

  // ---- set on the template ----
  eng::Ref<eng::Renderer> colorR;       // swatch of a colour choice
  eng::Ref<eng::Renderer> decalR;       // picture of a decal choice
  eng::Ref<eng::Renderer> planeR;       // picture of a mask choice
  eng::Ref<eng::SceneObject> planeBkg;  // shown behind a mask picture
  eng::Ref<eng::SceneObject> padlock;   // optional; while shown the choice is locked

  // ---- run time ----
  eng::Ref<eng::Renderer> color;  // the renderer in use
  eng::Color currColor{0, 0, 0, 0};
  int decal = kColorChoice;  // mask or decal id; kColorChoice for a colour
  std::string textureName;   // "PlaneMapA_", "PlaneMapB_" or "PlaneDecal_"

  void SetPaintColor(const eng::Color& c);
  void SetTextureName(std::string name) { textureName = std::move(name); }
  void SetDecal(int d);
  void Locked(bool b);
  [[nodiscard]] bool IsLocked() const;
  // The picture name prefix marks a shape mask.
  [[nodiscard]] bool IsMask() const;
  void Click();

  void awake() override;
};

// The paint window's palette and its gamepad handling.
class ColorsList : public eng::Component {
  ENG_COMPONENT(ColorsList, eng::Component)
 public:
  // ---- set in the scene ----
  std::vector<eng::Color> colors;   // first half of the palette
  std::vector<eng::Color> colorsB;  // second half
  eng::Ref<eng::SceneObject> buttonsSelector1;
  eng::Ref<eng::SceneObject> buttonsSelector2;
  eng::Ref<ControllerSelectionWindow> controllerWindowTypePicks;
  eng::Ref<ControllerSelectionWindow> controllerWindowColorsList;
  eng::Ref<eng::SceneObject> openSelectSchemesButton;

  // ---- run time ----
  std::vector<eng::Color> fullList;  // colors then colorsB with the alpha and brightness chosen
  bool haveJoystickUI = false;

  static inline eng::Ref<ColorsList> instance;
  // The edge of every livery texture in pixels.
  static inline int res = 512;

  // The palette the colour choices are made from (empty without a window).
  [[nodiscard]] static std::vector<eng::Color> GetList();
  // Every palette colour gets alpha / 255.
  void SetColorsAlpha(float alpha);
  // The palette rebuilt, every channel times 1 + 0.4 x change, the alpha kept.
  void SetColorsBrightness(float change);
  void OnPickButtonSelection(const eng::Ref<eng::SceneObject>& selected);
  void OnOpenSchemesSelection();
  void OnCloseColorsList();

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;
  static void resetStatics() {
    instance.reset();
    res = 512;
  }

 private:
  void colorFrames();
  void showFrames(bool on);
};
