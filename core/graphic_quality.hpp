// GraphicQuality: switches the low graphics quality of a mission on and off.
//
// The switch is the settings flag eCheck::fogOff, which stands for low graphics quality as well
// as for switching the fog off. Low quality hides the forest, the cloud layer and the high
// cloud layer, lowers the shaders' maximum level to 200 and makes objects drop to their coarse
// models sooner (L_O_D::mul 0.8). The world builders register their objects in the statics
// below when they create them. The first application waits 16 frames after the component
// starts, so the mission's world objects can register first; from then on every change of the
// setting applies within one frame.
#pragma once

#include "engine/scene/reflect.hpp"

class GraphicQuality : public eng::Component {
  ENG_COMPONENT(GraphicQuality, eng::Component)
 public:
  static constexpr int kFramesBeforeFirstChange = 16;
  static constexpr int kLowShadersLOD = 200;

  static inline eng::Ref<eng::SceneObject> forest;  // the mission's forest, when built
  static inline eng::Ref<eng::SceneObject> clouds;  // the cloud layer, when built
  static inline eng::Ref<eng::SceneObject> cirrus;  // the high cloud layer, when created
  // The shaders' maximum level at normal quality; the start-up shader probe may lower it.
  static inline int maxShadersLOD = 300;

  bool lowRes = false;  // the quality last applied: true = low
  bool ready = false;   // the first application has happened

  // Applies the current setting now.
  void Change();

  void start() override;
  void update() override;

  // Back to the program-start state (tests).
  static void resetStatics();
};
