// RoadFollower: the road and rail following shared by train cars (missions/train.hpp) and road
// vehicles (missions/road_vehicle.hpp).
//
// A follower drives from target point to target point along the vertex list of the nearest
// registered road (world/road.hpp: four vertices per cross-section, so the target index is
// always 4k + 1, the right lane edge of cross-section k). What differs between the kinds is
// given by the derived class: where in the cross-section the target point lies, how far ahead
// the obstacle ray looks, what happens at the ends of the road and what the follower does each
// frame and once it has found its road.
//
// Start (a timed task begun at the first frame): a follower already stopped removes itself; else
// it waits 16 frames (the world registers its roads in its first frames), takes the nearest road
// and a copy of its vertices, and removes itself when there is none. The derived class places
// it. Every frame a ready follower that is not stopped drives; once it is farther than 2900 m
// from the world origin (horizontally) it stops for good.
#pragma once

#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

class Road;

// State of a road or rail follower.
enum class eRVstate : int { stop = 0, moveForward = 1, moveBack = 2 };
ENG_ENUM_NAMES(eRVstate, {"stop", 0}, {"moveForward", 1}, {"moveBack", 2});

class RoadFollower : public eng::Component {
  ENG_COMPONENT(RoadFollower, eng::Component)
 public:
  static constexpr int kStartFrames = 16;
  static constexpr float kNearestVertexRange = 9000;  // m, FindNearestVertice
  static constexpr float kHaltRadius = 2900;          // m from the world origin
  static constexpr int kObstacleBlocked = 60;         // GetObstacle on a hit: frames until the next look
  static constexpr int kObstacleClear = -30;          // GetObstacle on a miss

  // ---- set on the template ----
  eRVstate state = eRVstate::moveForward;
  float speed = 10;  // m/s

  // ---- run time ----
  eng::Ref<Road> road;
  std::vector<eng::Vec3> vertices;  // the road's vertex list when it was found
  int vIndex = 1;                   // current target index, 4k + 1
  float dist = 0;                   // distance left to the target point
  bool ready = false;               // road found and placed
  // Obstacle check counter: positive while blocked (no movement), stepped toward 0 each frame;
  // the ray is cast again when its magnitude reaches 1.
  int obstacle = 0;

  // Of the indices 1, 5, 9, ... the one nearest to `position` horizontally, counting only
  // vertices closer than 9000 m; 1 when none is.
  [[nodiscard]] int FindNearestVertice(eng::Vec3 position) const;
  // The target point of vIndex (the derived kind decides where in the cross-section).
  [[nodiscard]] eng::Vec3 FindPosition() const { return TargetPoint(vIndex, state); }
  [[nodiscard]] float DistToNextPoint() const;
  // One cross-section on in the direction of travel; off the end the kind decides (stop, or
  // turn back).
  void MoveIndex();
  // Looks at the target point.
  void Rotate();
  // One frame of driving: the obstacle counter, the target points passed, then the move along
  // the facing direction. Returns the distance moved (0 while blocked or stopped).
  float FollowTheRoad(float dt);
  // kObstacleBlocked when a target ("Hull" layer) lies within ObstacleRange() ahead, measured
  // from 1 m above the follower; kObstacleClear otherwise.
  [[nodiscard]] int GetObstacle() const;
  // moveBack when `index` lies beyond half the vertex count (whole-number half), else moveForward.
  [[nodiscard]] eRVstate StateFor(int index) const;
  // The follower stays where it is: stopped and removed (also the message "DestroyRoadVechicle").
  void DestroyRoadVechicle();

  void start() override;
  void update() override;

 protected:
  [[nodiscard]] virtual eng::Vec3 TargetPoint(int index, eRVstate s) const = 0;
  [[nodiscard]] virtual float ObstacleRange() const = 0;
  // Repeating followers turn back at the ends of the road instead of stopping.
  [[nodiscard]] virtual bool TurnsBack() const { return false; }
  // Runs once the road is found and `vertices` holds it; may wait.
  virtual eng::Task OnRoadFound() = 0;
  // One frame of a ready follower that is not stopped.
  virtual void Drive(float dt) = 0;

  // Index i of the list, or the origin when out of range.
  [[nodiscard]] eng::Vec3 Vertex(int i) const;
  [[nodiscard]] bool Valid(int i) const { return i >= 0 && i + 1 < static_cast<int>(vertices.size()); }
  void Remove();

 private:
  eng::Task startSequence();
};
