// Pointer dispatch: how touches, the primary mouse button and the mouse wheel reach the 3D
// interface objects.
//
// Every interface object is a scene object with a collider on the layer "MUI", seen by the
// orthographic camera of the object named "MUI_Camera". `MUI_Input` sits on that object, casts
// the pointer's ray into the layer and sends the object under it the messages "Down", "Up",
// "MoveSlider" and "Click" (mui_message.hpp). It also publishes the drag, zoom and click state
// of the frame in static fields that cameras, scroll areas, sliders and text fields read in
// their own per-frame step. Three small components complete it: `MUI_Button` fires "Click" on
// the press itself, `MUI_Continous` fires it every frame while held, and `MUI_backButton`
// clicks the front-most back button when the back key goes down.
//
// The static state outlives scene loads; each new dispatcher sets the cameras, the layer mask
// and the drag threshold again.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/keys.hpp"
#include "engine/math/vec.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/reflect.hpp"

// The scene layer that holds every interface collider.
inline constexpr std::string_view MUI_Layer = "MUI";

// What a clipped scroll area reports about a screen point (see MUI_Input::activeClippedScrollAt).
struct MUI_ActiveScroll {
  bool found = false;             // an area with clipped contents is active there
  bool haveZoomContents = false;  // that area zooms its contents itself
};

class MUI_Input : public eng::Component {
  ENG_COMPONENT(MUI_Input, eng::Component)
 public:
  // The dispatcher publishes the frame's pointer state before any other interface code reads it.
  static constexpr int executionOrder = -100;

  // ---- static pointer state (one copy for the whole game) ----
  // The back key; Escape from start-up, Key::None disables it.
  static inline eng::Key backKeyCode = eng::Key::Escape;
  // A drag is in progress: the pointer moved beyond the threshold since the press.
  static inline bool drag = false;
  // Pixels: the press position, then the previous frame's pointer while dragging; x = -1 marks
  // that no single press is valid after a multi-touch.
  static inline eng::Vec2 dragStart{};
  // Pixels: the offset from the press while not dragging; this frame's movement while dragging.
  static inline eng::Vec2 vDrag{};
  // A zoom gesture happened this frame, at zoomCenter (pixels), by zoomVal (> 0 zooms in).
  static inline bool zoom = false;
  static inline eng::Vec2 zoomCenter{};
  static inline float zoomVal = 0;
  // World point where the pointer ray hit the interface object ("Down", "MoveSlider", "Click").
  static inline eng::Vec3 hitPointMUI{};
  // Unscaled seconds of the last pointer interaction with an interface control.
  static inline float lastMUIClickTimeUnscaled = 0;
  // The world pick of this frame (a press that missed the interface): point and object; the
  // object is cleared at the start of every frame.
  static inline eng::Vec3 hitPoint{};
  static inline eng::Ref<eng::SceneObject> hitObject;
  // Layers the world pick tests; empty at start-up (no world pick).
  static inline eng::LayerMask layerMask{};
  // The interface camera, and the camera of the world pick (pCamera unless set otherwise).
  static inline eng::Ref<eng::Camera> pCamera;
  static inline eng::Ref<eng::Camera> pCamera2;
  // A press began this frame.
  static inline bool lastUpdateClickDown = false;
  // The pressed object is a slider / a clipped scroll area's bar; cleared on every release.
  static inline bool moveSlider = false;
  static inline bool moveScrollbar = false;
  // The mask of the layer "MUI".
  static inline eng::LayerMask MUIlayerMask{};
  // The object that received "Down" and has not been released yet (at most one).
  static inline eng::Ref<eng::SceneObject> MUIObject;
  // Coming frames in which the zoom is not evaluated (buttons set it when they fire).
  static inline int blockZoom = 0;

  // ---- what the scroll areas built on the dispatch tell it (unset: there are none) ----
  // The clipped scroll area active at a screen point.
  static inline std::function<MUI_ActiveScroll(eng::Vec2 screenPixel)> activeClippedScrollAt;
  // True when the object lies inside a scroll panel that can move (a drag starting there
  // scrolls the panel instead of pressing the object).
  static inline std::function<bool(const eng::SceneObject&)> insideMovableScrollPanel;

  // ---- the dispatcher's own fields ----
  // Pixels: the position of the current press, release or slider move.
  eng::Vec2 tapPos{};
  // Squared drag threshold in pixels²; max((screen height div 20)², 4) once set up.
  int dragTreshold = 4;
  // Content: layer names added to layerMask on creation, and the world pick's camera.
  std::vector<std::string> initLayers;
  eng::Ref<eng::Camera> cam;

  // ---- static operations ----
  // Adds / removes a named layer of the world pick; unknown names change nothing.
  static void AddLayer(std::string_view layer);
  static void RemoveLayer(std::string_view layer);
  static void ClearLayerMask();
  // The world pick's camera; nullptr restores pCamera.
  static void SetCamera(eng::Camera* c);
  [[nodiscard]] static eng::Camera* GetCamera() { return pCamera.get(); }
  [[nodiscard]] static eng::LayerMask GetMUIlayerMask() { return MUIlayerMask; }
  [[nodiscard]] static bool WasNowClickDown() { return lastUpdateClickDown; }
  // True while a slider or scroll bar is held, or a drag runs over a clipped scroll area.
  [[nodiscard]] static bool IsDraggingItem();
  // The program-start state of every static above (tests; a new game session).
  static void ResetStatics();

  void awake() override;
  void update() override;

 private:
  enum class RayMode { Down, Move, Up };
  void zoomStep(int touches);
  void dragStep(int touches);
  void dragMove(eng::Vec2 position, bool logReset);
  [[nodiscard]] bool pressTest(int touches);
  [[nodiscard]] bool releaseTest(int touches);
  void rayStep(RayMode mode);
};

// A button that clicks on the press itself (not on release): "Click" (receiver required) goes
// to its own object when a touch begins or the primary mouse button goes down over it.
class MUI_Button : public eng::Component {
  ENG_COMPONENT(MUI_Button, eng::Component)
 public:
  void update() override;
};

// A button that clicks every frame while a touch or the held primary mouse button is over it.
class MUI_Continous : public eng::Component {
  ENG_COMPONENT(MUI_Continous, eng::Component)
 public:
  void update() override;
};

// The back key: when it goes down, "Click" goes to the active back button nearest the camera
// (smallest world z), once per frame however many back buttons exist.
class MUI_backButton : public eng::Component {
  ENG_COMPONENT(MUI_backButton, eng::Component)
 public:
  // Interface sound played by the component that handles the key; negative: silent.
  int soundNum = -1;
  // Unscaled seconds at which the back key was last handled.
  static inline float handledBackTime = -1;

  void update() override;
};
