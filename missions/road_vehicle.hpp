// RoadVehicle: a truck, tank or other ground vehicle that drives along the nearest road by
// itself (the shared following is missions/road_follower.hpp).
//
// It keeps to its own side of the road: its target point lies a fifth of the way from one lane
// edge toward the other, the right edge moving forward and the left one moving back. It stops
// for targets within 15 m ahead. At an end of the road it stops, or with `repeat` turns back onto
// the cross-section before the end and ignores obstacles for about 600 frames, so that it can
// pass the vehicles behind it.
//
// Start: the k-th road vehicle of the mission (counted by startTime) is placed 1 m along the world
// x axis from its target point and at once drives k seconds' worth of road straight toward the
// next one, which spreads a column out along the road.
#pragma once

#include "missions/road_follower.hpp"

class RoadVehicle : public RoadFollower {
  ENG_COMPONENT(RoadVehicle, RoadFollower)
 public:
  static constexpr float kObstacleRange = 15;  // m

  // Start stagger in seconds, one more for every road vehicle that starts.
  static inline float startTime = 0;

  // ---- set on the template ----
  bool repeat = false;  // turn back at the ends of the road instead of stopping

  // At the start of every mission and whenever the editor reloads its terrain.
  static void Reset() { startTime = 0; }
  static void resetStatics() { Reset(); }

 protected:
  // 0.8 x vertex i + 0.2 x vertex i + 1 moving forward, the other way round moving back.
  [[nodiscard]] eng::Vec3 TargetPoint(int index, eRVstate s) const override;
  [[nodiscard]] float ObstacleRange() const override { return kObstacleRange; }
  [[nodiscard]] bool TurnsBack() const override { return repeat; }
  eng::Task OnRoadFound() override;
  void Drive(float dt) override { FollowTheRoad(dt); }
};
