// Train: one car of a train (missions/train_setup.hpp), following the rail line it was spawned
// next to.
//
// Only the locomotive drives: it keeps to the middle of the track (the midpoint of the two lane
// vertices of a cross-section), stops for targets within 55 m ahead and halts at either end of
// the line. Each frame it drags its chain of wagons by the distance it moved; a wagon follows the
// same target points as the locomotive, and a gap in the chain (a car destroyed or taken off
// the rails) leaves the cars behind it standing.
//
// At the start every car finds its line; the locomotive then takes the nearest cross-section and
// drives toward the line's end, or back toward its start when it stands in the far half, and a
// frame later lays its wagons out behind it, each half the sum of both cars' lengths behind the
// car in front.
#pragma once

#include "engine/math/quat.hpp"
#include "missions/road_follower.hpp"

class Train : public RoadFollower {
  ENG_COMPONENT(Train, RoadFollower)
 public:
  static constexpr float kObstacleRange = 55;  // m

  // ---- set on the template ----
  bool showOnRadar = false;  // shown as a target from the start
  bool locomotive = false;   // this car drives the chain
  float length = 14;         // m

  // ---- run time ----
  eng::Ref<Train> wagon;  // the next car behind, or none

  // The given object's Train becomes the wagon (also the message "SetWagon").
  void SetWagon(eng::SceneObject* car);
  // One wagon step: the target points passed, then the move by d. False when the car stopped
  // (it and the cars behind it do not move this frame).
  bool MoveWagon(float d);
  // Puts the car at `position` heading for target `index` with `rotation`.
  void SetPosition(eng::Vec3 position, int index, eng::Quat rotation);

  void awake() override;

 protected:
  // The middle of the track: the midpoint of vertices i and i + 1.
  [[nodiscard]] eng::Vec3 TargetPoint(int index, eRVstate s) const override;
  [[nodiscard]] float ObstacleRange() const override { return kObstacleRange; }
  eng::Task OnRoadFound() override;
  void Drive(float dt) override;

 private:
  void layOutChain();
};

// Clears a trail without moving anything: the trail's duration (`time`, seconds) is remembered,
// set to 0 for one frame and restored by a timed task on `host`. Works on any component with a
// `time` field; nothing is done when either is gone.
class TrainRendererExtensions {
 public:
  template <class Trail>
  static void Reset(eng::Ref<Trail> trail, eng::Component& host) {
    if (!trail || !host.object().activeInHierarchy()) return;
    host.startTask(resetTask(std::move(trail)), "TrailReset");
  }

 private:
  template <class Trail>
  static eng::Task resetTask(eng::Ref<Trail> trail) {
    const float time = trail->time;
    trail->time = 0;
    co_await eng::NextFrame{};
    if (Trail* t = trail.get()) t->time = time;
  }
};
