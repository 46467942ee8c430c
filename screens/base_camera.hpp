// BaseCamera: the orbit camera of the home base, one per base scene.
//
// The rig has two transforms. The pivot (this component's own object) glides to a target
// position and rotation and turns and tilts under drag, pinch, wheel and gamepad input; the inner
// camera `cam`, a child of the pivot, sits `zoom` units behind it on the pivot's -z axis. The base
// controller points the rig at the overview or the hangar (LookAtPlane), every base window holds
// a lock while it is shown, and the hangar plane display narrows the hangar limits to the plane
// shown (UpdateViewParams).
//
// Each frame the pivot moves a little towards `newPos`, whatever else happens. While a zoom
// glide runs (`newZoom` > 0) the zoom follows it and nothing else runs; while a rotation glide
// runs (`blockView`) or a window holds a lock, input is ignored. Otherwise one-finger or mouse
// drags turn the pivot about the world vertical and tilt it, pinches and the wheel zoom, and with
// the gamepad interface shown the base-camera stick turns and tilts and the zoom button moves
// the camera in one direction while it is held.
//
// Limits: the overview zooms between `zoomMin` and `zoomMax` (the controller sets 70 and 200);
// the hangar (the interior `inside` shown) between `zoomHMin` and `zoomHMaxCurr`; a screenshot rig
// between 1 and 50. Drags tilt between `viewMin` and 45 degrees in the overview and 70 in the
// hangar; the gamepad tilts between 0 and 25 in the overview.
//
// The statics are shared by the scene and outlive it: the zoom, its limits, `viewMin` and
// `changeView` keep what the last visit left, while `newPos` and `viewV` are taken from the rig
// again when a camera is created.
#pragma once

#include "engine/math/quat.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Transform;
}

class BaseCamera : public eng::Component {
  ENG_COMPONENT(BaseCamera, eng::Component)
 public:
  // The pointer dispatcher publishes the frame's drag and zoom before this runs (it is at -100).
  static constexpr int executionOrder = 0;
  static constexpr float kRotationGlideSeconds = 1.5f;
  // A zoom glide ends this close to its target.
  static constexpr float kZoomGlideEnd = 0.3f;
  // Frames of re-clamping after UpdateViewParams.
  static constexpr int kChangeViewFrames = 30;

  // ---- shared by the scene (program-start values) ----
  static inline eng::Vec3 newPos{};  // target position of the pivot
  static inline eng::Quat newRot{};  // target rotation of the pivot (world)
  // Target of a zoom glide; <= 0: none runs (-1 after a glide).
  static inline float newZoom = 100;
  static inline float viewV = 12;  // pitch of the pivot, degrees (down is positive)
  static inline float zoom = 100;  // distance of the inner camera behind the pivot
  static inline int zoomMax = 200;
  static inline int zoomMin = 70;
  static inline int zoomHMax = 30;
  static inline int zoomHMin = 6;
  static inline int zoomHMaxCurr = 15;
  static inline float viewMin = 12;
  // Frames in which the limits are applied again without input (counted only while the camera
  // takes input).
  static inline int changeView = 0;
  static inline eng::Ref<BaseCamera> instance;

  // ---- set in the scene ----
  eng::Ref<eng::SceneObject> cam;  // the inner camera, a child of the pivot
  bool screenshots = false;        // zoom range 1..50 for screenshots
  float switchZoom = 17;           // with useHangarView: the interior shows at this zoom or closer
  bool useHangarView = false;
  eng::Ref<eng::SceneObject> inside;   // hangar interior
  eng::Ref<eng::SceneObject> outside;  // hangar exterior

  // ---- run time ----
  bool blockView = false;  // a rotation glide runs
  int lockCameraCounter = 0;
  int lastJoystickCameraZoomDir = 0;  // -1 away, +1 closer, 0 not chosen (button released)

  // Glides to `t` (position and rotation) and to zoom `z`. Nothing, with a warning, without a
  // transform or with a zoom that is not a positive finite number. Without a camera only the
  // targets are set, and a camera created later takes its position from its own rig, so the
  // base controller calls this once the camera exists.
  static void LookAtPlane(eng::Transform* t, float z);
  // Starts the rotation glide towards the current newRot; a running one starts over, so two
  // calls never turn the pivot twice as fast. Nothing while the rig is inactive.
  void LookDown();
  // The hangar limits for the displayed plane: the lowest pitch becomes 10, the largest zoom
  // zoomHMax, and the next 30 input frames clamp to them. Nothing with useHangarView while the
  // interior is hidden. Until the hangar shows a plane of its own, zoomHMin stays as it is.
  static void UpdateViewParams();
  // A window holds the camera while shown. Both do nothing without a camera; a decrease below
  // zero logs "Invalid counter" and the lock stays at 0.
  static void IncreaseCameraLock();
  static void DecreaseCameraLock();

  // Back to the program-start state (tests).
  static void resetStatics();

  void awake() override;
  void update() override;

 private:
  [[nodiscard]] bool insideShown() const;
  void setCamZ() const;
  void setPivotPitch() const;
  eng::Task rotationGlide();

  // Deactivating the rig ends its tasks; the block of a glide ended that way is lifted then.
  eng::TaskHandle glide_;
};
