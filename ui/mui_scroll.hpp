// MUI_Scroll: the simple scroll panel. A component on an interface object that moves its own
// local position within limits while the player drags anywhere on the screen or turns the
// mouse wheel.
//
// The panel does not clip: what leaves the view is simply outside the interface camera (the
// clipped scroll area, mui_clipped_scroll.hpp, clips). Its limits are a box set in the scene
// (`size` around the home position plus `startOffset`) or are computed from the content that
// reaches beyond the camera's view (`autoCalcSize`, `AutoCalculateSize`).
//
// Limits: with (sx, sy) the panel's own local scale, the local position stays within
//   x in [center.x - sizeMin.x * sx, center.x + sizeMax.x * sx],
//   y in [center.y - sizeMin.y * sy, center.y + sizeMax.y * sy].
// Moving the panel down (lower y) shows content above the view; moving it up shows content
// below. The panel has no inertia: it moves only in frames with a drag or a wheel step.
//
// Two static facts are shared: whether any shown panel can scroll (`IsAnyScrollActive`, read by
// the pointer dispatch when a drag begins) and whether a panel with a screen boundary is being
// dragged inside it (`IsAnyScrollingInBoundary`, read by the home base's camera).
#pragma once

#include "engine/math/vec.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/reflect.hpp"

class MUI_Scroll : public eng::Component {
  ENG_COMPONENT(MUI_Scroll, eng::Component)
 public:
  // ---- settings (content) ----
  // In the scene: width and height of the scroll box. After initialisation the half size; after
  // an automatic size the total travel (sizeMin + sizeMax). An axis with size 0 does not scroll.
  eng::Vec2 size{0, 6};
  // Offset of the scroll box's centre from the home position.
  eng::Vec2 startOffset{0, 3};
  // Compute the limits from the content on start and whenever the screen size changes.
  bool autoCalcSize = false;
  // Drag and wheel speed: a drag of the full screen height moves the panel `speed` units, a
  // wheel notch (0.1) moves it speed x 0.1 units.
  float speed = 10;
  // Return to the home position when hidden.
  bool resetOnDisable = false;
  // Divide the drag movement by the global interface scale (MUI_data::scale).
  bool scaleSpeed = false;
  // Scroll only while the pointer lies inside `boundary`: a screen rectangle in fractions of the
  // screen size, (left, bottom, right, top).
  bool useBoundary = false;
  eng::Vec4 boundary{0, 0, 1, 1};
  // A bar drawn over the top of the view: EnsureVisible treats its lower edge as the view's top.
  eng::Ref<eng::SceneObject> titleBarOver;
  // An object whose own renderer is left out of the automatic size.
  eng::Ref<eng::SceneObject> excludeFromAutoCalcSize;

  // ---- run-time state ----
  eng::Vec3 orgPos{};   // the local position at initialisation (home)
  eng::Vec3 orgSize{};  // the scene's size, depth 0
  eng::Vec3 center{};   // centre of the travel
  eng::Vec3 pos{};      // the position computed last (the last position the panel set)
  eng::Vec2 sizeMin{};  // travel below center on each axis, in the panel's own units
  eng::Vec2 sizeMax{};  // travel above center
  bool initialized = false;
  bool started = false;
  bool thisScrollingInBoundary = false;
  bool doAutoCalcSize = false;
  int lastAutoCalcChecksum = 0;  // screen signature of the last automatic size
  bool activeScrollSet = false;  // this panel is counted in activeScrollsCnt

  // ---- shared state ----
  static inline int activeScrollsCnt = 0;  // shown panels with a non-zero size
  static inline bool scrollingInBoundary = false;

  [[nodiscard]] static bool IsAnyScrollActive() { return activeScrollsCnt > 0; }
  [[nodiscard]] static bool IsAnyScrollingInBoundary() { return scrollingInBoundary; }
  // Visible width and height of an orthographic camera in world units: height = 2 x its
  // orthographic size, width = height x screen width / screen height. A camera that is not
  // orthographic is measured the same way after the error "Cam not orthographic"; no camera
  // gives (0, 0).
  [[nodiscard]] static eng::Vec2 GetFrustrumSizeAt(const eng::Camera* cam);
  // The program-start state of the statics (tests; a new game session).
  static void ResetStatics();

  // Back to the home position within the limits.
  void ResetScroll();
  // Recomputes the limits from the content that reaches beyond the interface camera's view.
  void AutoCalculateSize();
  // size = sizeMin = sizeMax = half of _size.
  void SetSize(eng::Vec2 _size);
  // startOffset = _offset; sizeMin = sizeMax = size. The centre moves at the next ResetScroll.
  void SetOffset(eng::Vec2 _offset);
  void SetSizeMinY(float y) { sizeMin.y = y; }
  // A new home position, without moving the panel.
  void ResetOrgPos(eng::Vec3 org) { orgPos = org; }
  // Minus the local y position.
  [[nodiscard]] float GetScrollPosY() const;
  // Local position (-x, -y, current depth), within the limits.
  void ScrollTo(float x, float y);
  // Local position moved by (x, y), within the limits.
  void ScrollOffset(float x, float y);
  // The highest position: shows the bottom of the content.
  void ScrollToBottom();
  // The position computed last lies within 0.5 of the highest position (also after the panel
  // was moved by other means).
  [[nodiscard]] bool IsScrolledToBottom() const;
  // sizeMax.y, center.y and pos.y are all exactly 0.
  [[nodiscard]] bool IsAllOnScreen() const;
  // Keeps `pos` within the limits (does not move the panel by itself).
  void Clamp();
  // Re-applies the limits to the current local position (after the scale changed).
  void UpdateZoom();
  // Moves the panel so that a world point lies within the interface camera's view.
  void EnsureVisible(eng::Vec3 point);

  void awake() override;
  void onEnable() override;
  void start() override;
  void update() override;
  void onDisable() override;

 private:
  void init();
  void count(bool on);
  void setLocal(const eng::Vec3& p);
  // The pointer in fractions of the screen lies inside `boundary`.
  [[nodiscard]] bool pointerInBoundary() const;
};
