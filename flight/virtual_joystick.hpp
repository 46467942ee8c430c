// VirtualJoystick: the on-screen stick of touch devices (the setting "use virtual joystick").
//
// The stick appears where a finger lands, away from the screen's bottom, left and right bands
// (a fifth of the screen height each, where the thumb buttons sit), follows that finger and
// publishes its deflection in `axis`, which the flight controls read every frame while the
// setting is on. It shows nothing (and `axis` rests at zero) without touch, with the setting
// off, in the editor, or while the player steers with a controller.
//
// The finger is found by its id among the frame's touches, however many there are, so lifting
// another finger (a thumb leaving a fire button) never takes the stick away; the stick goes in
// the frame its own finger lifts.
//
// The component sits on an object of its own: it shows and hides `pivot` (the stick's root,
// with the ring `bkg` and the knob `stick` as children), so it keeps running while the stick is
// hidden.
#pragma once

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

class VirtualJoystick : public eng::Component {
  ENG_COMPONENT(VirtualJoystick, eng::Component)
 public:
  // The deflection: x and y in -1..1 (full deflection `scale` tenths of the screen height away
  // from where the finger landed), z 0.1 while a finger holds the stick; zero otherwise.
  static inline eng::Vec3 axis{};
  // The bands along the bottom, left and right edges where a first touch does not start the
  // stick are screen height / kEdgeBandDivisor pixels wide.
  static constexpr int kEdgeBandDivisor = 5;
  // The z of `axis` while a finger holds the stick.
  static constexpr float kHeldZ = 0.1f;

  // ---- set in the scene ----
  eng::Ref<eng::SceneObject> pivot;  // the stick's root, placed where the finger lands
  eng::Ref<eng::SceneObject> bkg;    // the ring, sized to the knob's reach
  eng::Ref<eng::SceneObject> stick;  // the knob, moved by the deflection

  // ---- run time ----
  int fingerID = -1;          // the holding finger's id; -1: none
  float scale = 1;            // 1 + the size setting (0..1)
  eng::Vec2 startPos{-1, 0};  // screen pixels (origin bottom-left) where the finger landed
  bool used = false;          // the stick has been shown at least once since start

  // Shows the stick's root when it is hidden.
  void Show();
  // Hides the stick's root and forgets the finger.
  void Hide();

  // The deflection of screen point p (pixels) from startPos for a screen `height` pixels high:
  // (p - startPos) × 10 / height / scale, shortened to length 1 when longer, with z 0.1.
  // A screen without height gives no deflection.
  [[nodiscard]] static eng::Vec3 Deflection(eng::Vec2 p, eng::Vec2 startPos, int height, float scale);
  // Whether a first touch at p may start the stick on a w × h screen: not in the bottom band
  // (y < h / 5), the left band (x < h / 5) or the right band (x > w - h / 5).
  [[nodiscard]] static bool IsGoodPosition(eng::Vec2 p, int w, int h);
  // Where screen point p lies on the interface plane (10 units high, centred on 0) at depth 5.
  [[nodiscard]] static eng::Vec3 InterfacePosition(eng::Vec2 p, int w, int h);

  static void resetStatics() { axis = {}; }

  void start() override;
  void update() override;
  void onDisable() override;

 private:
  // Whether the stick may work this frame (touch, the setting, not the editor, no controller).
  [[nodiscard]] static bool canWork();
};
