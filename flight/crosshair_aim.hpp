// CrosshairAim: the frame drawn around the aim-assist target (PlaneSteering::aimTarget).
//
// The frame is a quad 50 m in front of the viewpoint on the line to the target, so it covers
// the target on screen whatever the distance; it is placed in the late pass after the chase
// camera, so it never lags the picture by a frame. It is hidden while no target is locked and
// when the target is down. Locking a plane shows a short notice with its name.
#pragma once

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Renderer;
}

class CrosshairAim : public eng::Component {
  ENG_COMPONENT(CrosshairAim, eng::Component)
 public:
  // After the chase camera (order 100), which the frame is placed from.
  static constexpr int lateExecutionOrder = 200;
  // Distance of the frame from the viewpoint, m, and its size there (about 4 by 2.4 degrees).
  static constexpr float kDistance = 50;
  static constexpr eng::Vec3 kScale{3.5f, 2.1f, 2.1f};
  // Seconds the notice of a locked plane stays.
  static constexpr float kNoticeTime = 2;

  eng::Ref<eng::Renderer> r;  // the frame's renderer, taken on start

  void start() override;
  void lateUpdate() override;
};
