// MUI_ClippedScroll: the scroll area for lists and long texts inside windows. A fixed rectangle
// of the interface through which a container of items is seen; the container moves under it
// when the player drags it, drags a scroll-bar thumb or turns the mouse wheel, when gamepad
// navigation brings a control into view and when a screen asks for a position.
//
// Whatever lies outside the rectangle is hidden by the items' own materials: every renderer
// under the container draws with a clipping material (a shader with the float properties
// "_ClipMinX", "_ClipMaxX", "_ClipMinY", "_ClipMaxY") and gets the rectangle on its own material
// copy, so two areas and the unclipped interface never overwrite each other's rectangle.
// Ordinary materials are swapped for their clipping twins listed in the resource template
// "UI/ClippedMaterials" (`MUI_ClippedScroll_Materials`). The items' box colliders are trimmed to
// the rectangle or switched off, so hidden parts cannot be pressed either.
//
// Geometry, in the world of the orthographic interface camera (x right, y up):
// - the rectangle (`clipArea`) is scrollSize scaled by the area's accumulated scale; its top
//   edge is at the area's world y and it is centred on the area's world x;
// - the container is a child of the area at local x = y = 0 with scale 1; the range
//   (`scrollMargin`) holds its lowest and highest allowed local x and y. Lower x shows more of
//   the right part, lower y more of the top part; contents laid out from the top edge scroll
//   from y 0 (top) to their overflow below the area (bottom);
// - thumbs are centred on their position: the vertical track runs from local y 0 down to
//   -scrollSize.y, the horizontal one is centred on x 0. A thumb at its full scale is as long
//   as the area; it is never shorter than minScrollbarSize of that. An axis without a thumb
//   never scrolls.
//
// Drags, the wheel and zoom are handled in the per-frame step. Contents changes, refits and
// scroll-to requests made during a frame are collected in flags and applied once, in the late
// step: "ContentsChanged" (the message, or the call) is how texts, anchors and screens report
// that the items moved or changed size.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math/bounds.hpp"
#include "engine/math/vec.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/font.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/reflect.hpp"

// An ordinary material and its clipping twin.
struct ClippedMaterialPair {
  std::shared_ptr<eng::Material> materialOrg;
  std::shared_ptr<eng::Material> materialClipped;

  static void reflectStruct(eng::StructBuilder<ClippedMaterialPair>& b) {
    b.field("materialOrg", &ClippedMaterialPair::materialOrg);
    b.field("materialClipped", &ClippedMaterialPair::materialClipped);
  }
};

// A font and the clipping material its text meshes draw with inside an area.
struct ClippedFontMaterialPair {
  std::shared_ptr<eng::Font> font;
  std::shared_ptr<eng::Material> materialClipped;

  static void reflectStruct(eng::StructBuilder<ClippedFontMaterialPair>& b) {
    b.field("font", &ClippedFontMaterialPair::font);
    b.field("materialClipped", &ClippedFontMaterialPair::materialClipped);
  }
};

// The clipping twins of every interface material and font used inside areas: a component on the
// resource template "UI/ClippedMaterials".
class MUI_ClippedScroll_Materials : public eng::Component {
  ENG_COMPONENT(MUI_ClippedScroll_Materials, eng::Component)
 public:
  std::vector<ClippedMaterialPair> materials;
  std::vector<ClippedFontMaterialPair> fonts;
};

class MUI_ClippedScroll_Bar;

class MUI_ClippedScroll : public eng::Component {
  ENG_COMPONENT(MUI_ClippedScroll, eng::Component)
 public:
  // First-seen geometry of one box collider under the container.
  struct BoxColliderInfo {
    eng::Ref<eng::BoxCollider> box;
    eng::Vec3 center{};  // local centre and size when first seen
    eng::Vec3 size{};
    eng::Bounds bounds{};  // world box when first seen; its centre relative to the item's world position
  };

  // The resource template of the clipping twins.
  static constexpr const char* kMaterialsTemplate = "UI/ClippedMaterials";
  // Shortest thumb, as a fraction of the full bar.
  static constexpr float minScrollbarSize = 0.2f;
  // Local units the contents move per wheel unit (a notch of 0.1 moves them 0.5).
  static constexpr float mouseWheelSpeed = 5.0f;
  // World margins of the content box: the contents can be scrolled this far beyond their lower
  // edge. boundsMarginX is kept for the record: the horizontal range has no margin.
  static constexpr float boundsMarginX = 0.1f;
  static constexpr float boundsMarginY = 0.1f;

  // ---- settings (content) ----
  eng::Vec2 scrollSize{5, 5};  // width and height of the visible rectangle, area-local units
  // Drags, the wheel and the active-area query only count pointer positions inside the
  // rectangle.
  bool useBoundary = false;
  eng::Ref<eng::SceneObject> container;      // holder of every item
  eng::Ref<eng::SceneObject> scrollbarVert;  // thumbs, each with a MUI_ClippedScroll_Bar
  eng::Ref<eng::SceneObject> scrollbarHorz;
  // The window background behind the area: when set, the area fits its height to the contents
  // and ends above the screen's bottom.
  eng::Ref<eng::SceneObject> clipBkgToScreen;
  bool resetScrollPositionOnEnable = false;
  bool autoAdjustToContents = false;  // fit on creation and after every contents change
  // World distance kept between the background's lower edge and the screen's; also taken off
  // the width of a screen-wide area.
  float clipScreenBottomMargin = 0.2f;
  // Objects whose colliders, and those of everything under them, are never trimmed or switched.
  std::vector<eng::Ref<eng::SceneObject>> ignoreCollidersOfSubobjects;

  // ---- run-time state ----
  bool changedContents = true;
  eng::Bounds clipArea{};           // the visible rectangle, world
  eng::Bounds scrollMargin{};       // the range: lowest and highest local x and y of the container
  eng::Vec3 scrollbarVert_scale{};  // each thumb's full scale
  eng::Vec3 scrollbarHorz_scale{};
  std::vector<BoxColliderInfo> boxCollidersOrgSize;
  std::vector<eng::Ref<eng::SceneObject>> clippedOutChilds;
  std::vector<eng::Ref<eng::SceneObject>> ignoredNotClippedChilds;
  bool scrollbarVertDown = false;
  bool scrollbarHorzDown = false;
  bool dragScrollbarVert = false;
  bool dragScrollbarHorz = false;
  bool dragging = false;
  bool keepMinOrgScrollSize = false;
  eng::Vec2 scrollSizeOrg{};
  float clipBkgOrgSizeY = 0;  // the background's full y scale; 0: the next clipping takes it
  bool doClipBkgToScreen = false;
  int lastScreenSizeChecksum = 0;
  bool autoAdjustToContentsAfterChanges = false;
  bool setAutoAdjustToContents = false;
  bool keepProportionalContainerSizeAfterChanges = false;
  bool resetScrollPos = false;
  bool freezeScroll = false;
  eng::Vec2 scrollToAfterContentsChanged{};  // (0, 0): none
  bool extendHorzSizeToScreen = false;
  eng::Ref<eng::SceneObject> zoomRootObject;
  float zoomMin = 1;
  float zoomMax = 1;
  float zoomSpeed = 0;

  // ---- shared state ----
  // Enabled areas in the order they were enabled.
  static inline std::vector<eng::Ref<MUI_ClippedScroll>> enabledScrolls;
  // The twins, loaded by the first area created (the template keeps the component alive).
  static inline std::shared_ptr<eng::Template> clippedMaterialsTemplate;
  static inline const MUI_ClippedScroll_Materials* clippedMaterials = nullptr;

  // ---- operations ----
  // The contents changed: relayout in the late step (and refit when fitting after changes).
  void ContentsChanged();
  void AutoAdjustToContents(bool adjustAfterChanges);
  void SetKeepMinOrgScrollSize(bool s) { keepMinOrgScrollSize = s; }
  void FreezeScroll(bool freeze) { freezeScroll = freeze; }
  // Keeps the width equal to the screen's from now on.
  void SetExtendHorzSizeToScreen() { extendHorzSizeToScreen = true; }
  void SetZoomContents(eng::SceneObject* rootObj, float min, float max, float speed);
  [[nodiscard]] bool HaveZoomContents() const { return static_cast<bool>(zoomRootObject); }
  // Container to the range's low x and low y.
  void ResetPosition();
  // Moves the container by (x, y) local units, each axis clamped to the range.
  void ScrollOffset(float x, float y) { Scroll(x, y); }
  // The container at (low x + x, low y + y), clamped; during a pending contents change the
  // request waits for the late step.
  void ScrollTo(float x, float y);
  [[nodiscard]] float GetScrollPosY() const;
  void ScrollToTop();
  void ScrollToBottom();
  [[nodiscard]] bool IsScrolledToBottom() const;
  [[nodiscard]] bool IsScrolledToY(float y, float margin) const;
  // Range width or height above 0.001; width only; height only.
  [[nodiscard]] bool HaveClippedContents() const { return HaveClippedContentsX() || HaveClippedContentsY(); }
  [[nodiscard]] bool HaveClippedContentsX() const;
  [[nodiscard]] bool HaveClippedContentsY() const;
  [[nodiscard]] bool IsDragging() const { return dragging; }
  // Scrolls so that a world point lies inside the rectangle (on scrollable axes).
  void EnsureVisible(eng::Vec3 pos);
  [[nodiscard]] bool IsClippedOutChild(const eng::SceneObject* go) const { return GetClippedOutChildIdx(go) >= 0; }
  // Leaves `go` and everything under it out of clipping, measuring and collider trimming.
  void AddIgnoredNotClippedChild(eng::SceneObject* go) { ignoredNotClippedChilds.emplace_back(go); }
  // True without useBoundary, else whether the screen point (pixels) lies in the rectangle.
  [[nodiscard]] bool IsScreenPointInBounds(eng::Vec2 point) const;
  void OnScrollBarDown(const MUI_ClippedScroll_Bar& bar, bool down);

  // Accumulated x and y scale of `go` (its parents' product), times its own when asked.
  [[nodiscard]] static eng::Vec2 Scale(const eng::SceneObject& go, bool inclSelfScale);
  // The area a screen point (pixels) belongs to: the last enabled one with clipped contents
  // whose rectangle holds the point or that has no boundary; nullptr when none.
  [[nodiscard]] static MUI_ClippedScroll* GetActiveScroll(eng::Vec2 atPoint);
  // Opens the clip window (+-100 around the object) of every clipping material under `go` that
  // lies outside an area, so it draws unclipped; the walk does not enter areas.
  static void UpdateMaterialsForObjectsWithoutClippedScroll(eng::SceneObject& go);
  // The same for `go` alone; nothing when `go` or one of its parents carries an area.
  static void UpdateMaterialForObjectWithoutClippedScroll(eng::SceneObject& go);
  // True when the material draws with a shader that clips (declares "_ClipMinX"). Clip values
  // set on an ordinary material do not make it clip, so the material pass keeps reporting such
  // a material until it gets a twin.
  [[nodiscard]] static bool IsClippingMaterial(const eng::Material* m);
  // The program-start state of the statics (tests; a new game session).
  static void ResetStatics();

  // ---- internal steps (public for tests and benchmarks) ----
  [[nodiscard]] eng::Vec2 Scale() const { return Scale(object(), false); }
  void Scroll(float x, float y);
  void UpdateAfterChanged();
  // Material pass: twins and clip values for every renderer under `go`; `contents` (empty:
  // zero width and height) grows to hold what they draw.
  void UpdateMaterials(eng::SceneObject& go, eng::Bounds& contents);
  void UpdateScroll();
  // Collider pass: trims or switches off the box colliders under `go`.
  void UpdateColliders(eng::SceneObject& go, bool collidersIgnored = false);
  BoxColliderInfo& GetBoxColliderOrgSize(eng::BoxCollider& box, eng::Vec2 accumulatedScale);
  void StepDrag();
  void StepScrollMouseWheel();
  void StepZoom();
  void AdjustScrollSizeToContents();
  void ClipBkgToScreen();
  void AdjustHorzSizeToScreen();
  [[nodiscard]] static eng::Vec2 ScreenPointToWorldPos(eng::Vec2 p);
  [[nodiscard]] bool IsScreenPointInClipArea(eng::Vec2 p) const;
  [[nodiscard]] int GetClippedOutChildIdx(const eng::SceneObject* go) const;
  [[nodiscard]] bool IsIgnoredNotClippedChild(const eng::SceneObject* go) const;
  [[nodiscard]] float rangeWidth() const { return scrollMargin.size().x; }
  [[nodiscard]] float rangeHeight() const { return scrollMargin.size().y; }

  void awake() override;
  void onEnable() override;
  void start() override;
  void update() override;
  void lateUpdate() override;
  void onDisable() override;

 private:
  void recomputeClipArea();
  void giveTwin(eng::SceneObject& go, eng::Renderer& r);
  [[nodiscard]] bool inIgnoredColliders(const eng::SceneObject& go) const;
  // Records by the collider's instance id (ids are never reused, so a new collider at a freed
  // address cannot pick up an old record).
  std::unordered_map<std::uint64_t, std::size_t> boxIndex_;
};

// A scroll-bar thumb: pressing it makes the next drag move the thumb instead of the contents.
class MUI_ClippedScroll_Bar : public eng::Component {
  ENG_COMPONENT(MUI_ClippedScroll_Bar, eng::Component)
 public:
  // The area on the thumb itself or the nearest of its parents, looked up on creation.
  eng::Ref<MUI_ClippedScroll> scroller;

  void Down();
  void Up();
  void Click() { Up(); }

  void awake() override;
};
