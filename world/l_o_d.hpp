// L_O_D: level of detail of objects that have a detailed and a coarse model.
//
// A timed task checks the distance from the viewpoint about three times a second: the detailed
// model (`hiRes`) shows up to `distLOD`, the coarse one (`lowRes`) from there to `distHideAll`,
// and nothing beyond. An object exactly at `distLOD` shows neither until it moves. The viewpoint
// is the chase camera's (PlaneCamera::t); without one the distance is measured from the world
// origin and its square divided by `mul`, the quality factor, so a smaller factor drops objects
// to their coarse model sooner. The graphics-quality switch sets `mul` to 0.8 in low quality and
// to 1 otherwise.
//
// The checks compare squared distances, and each object waits a random 0 to 0.3 s before its
// first check so that objects created in the same frame do not all check in the same frame.
#pragma once

#include "engine/scene/reflect.hpp"

class L_O_D : public eng::Component {
  ENG_COMPONENT(L_O_D, eng::Component)
 public:
  static constexpr float kCheckInterval = 0.32f;  // seconds between two checks of one object
  static constexpr float kMaxFirstDelay = 0.3f;   // the first check comes at most this late

  // ---- set in the template ----
  float distLOD = 500;                // metres: the detailed model shows closer than this
  float distHideAll = 2000;           // metres: nothing shows beyond this
  eng::Ref<eng::SceneObject> hiRes;   // the detailed model, or none
  eng::Ref<eng::SceneObject> lowRes;  // the coarse model, or none
  bool warningOnMissingLOD = true;    // report a missing model on start

  // ---- statics ----
  // Objects that start while this is set keep whatever their models show (a test tool sets it).
  static inline bool off = false;
  static inline float mul = 1;  // quality factor, 1 at start

  // Back to the program-start state (tests).
  static void resetStatics() {
    off = false;
    mul = 1;
  }

  // Shows the detailed model and hides the coarse one at once ("SetCloseLOD", sent to the plane
  // the player takes over); the next check decides again.
  void SetCloseLOD();
  // One check: the models shown for the current viewpoint.
  void Check();
  // The squared distance the checks compare: from the chase camera's viewpoint, else from the
  // world origin divided by `mul`.
  [[nodiscard]] float SquaredDistance() const;

  void start() override;

 private:
  eng::Task Idle();
};
