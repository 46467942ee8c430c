// SpotlightTurret: a searchlight that sweeps the night sky. Every few seconds it picks a new
// turning speed and a slow nodding speed; the beam nods between about 40 and 70 degrees above
// the horizon while the turret turns.
#pragma once

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

class SpotlightTurret : public eng::Component {
  ENG_COMPONENT(SpotlightTurret, eng::Component)
 public:
  // The beam's local x angle (0 to 360) turns back to rising below the first and to sinking
  // above the second: 290 is 70 degrees up, 320 is 40 degrees up.
  static constexpr float kHighest = 290, kLowest = 320;

  eng::Ref<eng::SceneObject> turret;  // turns about its vertical axis; none: the own object
  eng::Ref<eng::SceneObject> barrel;  // nods; none: the beam does not nod

  eng::Vec3 speedX{};  // barrel angular speed, degrees per second
  eng::Vec3 speedY{};  // turret angular speed, degrees per second
  float time = 0;      // game time of the next change of speeds
  float dir = 1;       // nodding direction, +1 down or -1 up

  void start() override;
  void update() override;
};
