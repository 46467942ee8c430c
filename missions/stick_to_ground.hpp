// Placement of ground units on the built world.
//
// StickToGround: three frames after it starts (the terrain's collider exists by then) the object
// is put on the ground: a boat at the water level (height 0); anything else on the first "Ground"
// collider straight below height 990 over its x and z, or at -100 (out of sight) when there is no
// ground within 1000 m of that height.
//
// StayVertical: a part of a unit that must stand upright (a mast, a flak mount) on a parent that
// is pitched: on creation it cancels the parent's local pitch, keeping its own yaw and roll.
#pragma once

#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

class StickToGround : public eng::Component {
  ENG_COMPONENT(StickToGround, eng::Component)
 public:
  static constexpr int kWaitFrames = 3;
  static constexpr float kNoGround = -100;
  static constexpr float kRayTop = 990;
  static constexpr float kRayLength = 1000;

  bool boat = false;

  // Puts the object on the ground now.
  void Stick();

  void start() override;

 private:
  eng::Task stickTask();
};

class StayVertical : public eng::Component {
  ENG_COMPONENT(StayVertical, eng::Component)
 public:
  void awake() override;
};
