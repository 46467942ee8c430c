// Screen scaling and anchoring: how an interface laid out once for a 4:3 screen adapts to the
// real one.
//
// - `MUI_setup_Scaler` on the root of an interface scales it by the physical screen height and
//   publishes the factor as the global interface scale `MUI_data::scale`.
// - `MUI_setup_Anchor` on side objects stretches their x to the real aspect ratio and keeps
//   them inside the screen's safe area; it polls the screen every 30 frames.
// - `MUI_zoom` lets the player zoom one object (a map, a board) with the wheel or a pinch.
// - `MUI_AutoRotation1` turns the screen with the device among the allowed orientations.
// Sizes come from MUI_Screen.
#pragma once

#include <string>
#include <vector>

#include "engine/math/rect.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

// One screen configuration of the developer screenshot tool.
struct TestResolutionConfig {
  int width = 0;    // pixels
  int height = 0;   // pixels
  int dpi = 0;      // pixel density of that device; 0 for computers
  bool PC = false;  // the flight screen uses the computer layout
  std::string screenshotName;
};

class MUI_setup_Scaler : public eng::Component {
  ENG_COMPONENT(MUI_setup_Scaler, eng::Component)
 public:
  // The nine configurations the screenshot tool steps through, in order.
  static const std::vector<TestResolutionConfig> testResolutions;
  // The configuration the screenshot tool has set; -1 = none.
  static inline int currTestResolutionsIndex = -1;
  // Millimetres of screen height above which the interface is scaled down.
  static constexpr float maxScreenHeightInMM = 90.0f;

  // Content: scale on creation (true) or on the start step (false).
  bool updateOnAwake = true;
  // The root's own scale before any interface scaling; zero until captured.
  eng::Vec3 myScale{};
  // Screen height and width (pixels) of the last scaling.
  int oldH = 0;
  int oldW = 0;

  // Recomputes the interface scale for the current screen and rescales the root.
  void UpdateScale();

  void awake() override;
  void start() override;
  void update() override;
};

class MUI_setup_Anchor : public eng::Component {
  ENG_COMPONENT(MUI_setup_Anchor, eng::Component)
 public:
  // Frames between two looks at the screen.
  static constexpr int kPollFrames = 30;

  bool hideOnStart = true;   // content: switch the marker mesh off
  eng::Vec3 localPos{};      // the authored local position, kept for ever
  float currRatio = 1;       // aspect factor in use: width * 0.75 / height
  int counter = 0;           // frames since the last poll
  int delayUpdatePos = 0;    // polls to wait before moving
  int anchorX = 0;           // -1 left side, 0 none, +1 right side
  eng::Rect currSafeArea{};  // pixels: the safe area in use

  // Places the object for the current aspect factor and safe area; with fromChanged, the
  // object and its descendants are then sent "ContentsChanged".
  void UpdatePos(bool fromChanged);
  // The names of `go` and its ancestors from the root down, joined by "/".
  [[nodiscard]] static std::string FullObjectPath(const eng::SceneObject& go);

  void awake() override;
  void update() override;
};

class MUI_zoom : public eng::Component {
  ENG_COMPONENT(MUI_zoom, eng::Component)
 public:
  bool hideOnStart = true;
  float min = 0.5f;  // smallest scale
  float max = 1.5f;  // largest scale
  float mid = 1.0f;  // starting scale
  float speed = 1.0f;
  // The scroll panel on the same object, if any (re-clamps its position after a zoom).
  eng::Ref<eng::Component> scroll;

  void awake() override;
  void start() override;
  void update() override;

 private:
  void ApplyScale(float s);
};

// How the device is held, as its accelerometer tells.
enum class MUI_DeviceOrientation {
  Unknown,
  Portrait,
  PortraitUpsideDown,
  LandscapeLeft,
  LandscapeRight,
  FaceUp,
  FaceDown
};

class MUI_AutoRotation1 : public eng::Component {
  ENG_COMPONENT(MUI_AutoRotation1, eng::Component)
 public:
  MUI_DeviceOrientation orientation = MUI_DeviceOrientation::Unknown;  // last seen
  bool landscapeRight = true;
  bool landscapeLeft = true;
  bool portrait = false;
  bool portraitUpsideDown = false;
  // The one follower kept across scene loads; a second copy removes itself.
  static inline eng::Ref<MUI_AutoRotation1> instance;

  // The device orientation now: Unknown without an accelerometer or while it reads no clear
  // direction.
  [[nodiscard]] static MUI_DeviceOrientation DeviceOrientation();
  // Follows the device orientation if that orientation is allowed.
  void AdjustOrientation();

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;
};
