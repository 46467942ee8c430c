// Components that only show the plane: the shadow under the flown plane and under the plane on
// show in the hangar, the hangar display stand, the speed lines while boosting, the speed and
// height readout, a sensor readout used for testing and the crew markers. None of them changes
// the flight.
#pragma once

#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Renderer;
class TextMesh;
}  // namespace eng
class PlaneBody;

// The shadow of the flown plane on the ground: a picture of the plane seen from above, placed
// where the ground lies below the point 10 m ahead of the nose, turned with the heading and made
// narrower as the plane banks. Hidden without a flown plane or without ground within 100 m.
class PlaneShadow : public eng::Component {
  ENG_COMPONENT(PlaneShadow, eng::Component)
 public:
  static constexpr float kAhead = 10;   // metres ahead of the nose the ground is probed
  static constexpr float kReach = 100;  // the longest probe, metres
  static constexpr float kLift = 1;     // metres above the ground the shadow floats

  float scaleX = 1;               // width at level flight (the object's x scale on start)
  eng::Ref<eng::Renderer> r;      // its renderer (found on start when not set)
  eng::Ref<PlaneBody> lastPlane;  // the plane whose picture is shown

  void start() override;
  void lateUpdate() override;

 private:
  void show(bool on);
};

// The shadow of the plane on show in the hangar: when the hangar shows another plane, two frames
// later it takes that plane's picture and moves under its main bone at the hangar floor.
class PlaneShadowHangar : public eng::Component {
  ENG_COMPONENT(PlaneShadowHangar, eng::Component)
 public:
  float height = 20.1f;  // the hangar floor's height, where the shadow lies (set by the scene)

  eng::Ref<eng::SceneObject> plane;  // the plane object last shown
  eng::Ref<eng::Renderer> r;         // its renderer (found on start when not set)

  void start() override;
  void update() override;

 private:
  eng::Task follow(eng::Ref<eng::SceneObject> shown);
};

// A plane on a display stand: raised by `y` and turned nose up by `angle`.
class PlaneStand : public eng::Component {
  ENG_COMPONENT(PlaneStand, eng::Component)
 public:
  float y = 1.84f;        // height offset, m
  float angle = -15.68f;  // local x angle (nose up)

  // "RestorePositionOnMission": the parked pose on the home-base ground (height y + 20.3).
  void RestorePositionOnMission();
  // Editor aids: the pose on the hangar floor (y + 21), and reading the pose back.
  void RestorePosition();
  void UpdateData();

  void start() override;
};

// Speed lines: thin streaks around the viewpoint while the flown plane boosts. The material
// streams them by the global "_SpeedY" (negated in the rear-gun view, so they run the other way)
// and fades them by "_SpeedA" (the throttle above cruise).
class Speed : public eng::Component {
  ENG_COMPONENT(Speed, eng::Component)
 public:
  static constexpr float kBoostFrom = 1.01f;  // throttle from which the lines show

  int dropsCount = 50;
  float offset = 0;
  eng::Ref<eng::Renderer> r;
  std::vector<eng::Vec3> vertices;
  std::vector<int> triangles;
  std::vector<eng::Vec2> uv;

  // Builds the mesh of `dropsCount` streaks into the object's mesh holder.
  void Init();
  // Hands the arrays to the mesh holder as a new mesh.
  void UpdateMesh();

  void start() override;
  void lateUpdate() override;

 private:
  void show(bool on);
};

// The speed and height of the flown plane on a text mesh.
class SpeedMeter : public eng::Component {
  ENG_COMPONENT(SpeedMeter, eng::Component)
 public:
  eng::Ref<eng::TextMesh> text;  // found on the object when not set

  void update() override;
};

// The device's acceleration on a text mesh, x, y and z one per line (a testing aid).
class DisplayAcceleration : public eng::Component {
  ENG_COMPONENT(DisplayAcceleration, eng::Component)
 public:
  eng::Ref<eng::TextMesh> text;  // found on the object when not set

  void update() override;
};

// Marks a crew seat in a plane model; `gunner` for a rear gunner. It has no behaviour.
class PlanePilot : public eng::Component {
  ENG_COMPONENT(PlanePilot, eng::Component)
 public:
  bool gunner = false;
};
