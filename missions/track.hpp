// Track and TrackVehicle: closed loops of node objects and the simple follower that drives
// town vehicles round them.
//
// A Track hides its nodes when it is created; they only mark places. A TrackVehicle steers for
// its node: every frame it turns toward it at up to `turnSpeed` degrees per second (scaled by
// how far the node lies to its side) and rolls forward at `speed`; within 7 m of the node it
// takes the next one, after the last the first again. It starts with the node after the one
// nearest to it, and a vehicle farther than 1000 m from every node has none and stands still.
#pragma once

#include <vector>

#include "engine/scene/ref.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Transform;
}

class Track : public eng::Component {
  ENG_COMPONENT(Track, eng::Component)
 public:
  static constexpr float kNearestRange = 1000;  // metres

  std::vector<eng::Ref<eng::SceneObject>> point;  // the loop's nodes, in driving order

  // The index in `point` of the node nearest to t in three dimensions among those closer than
  // 1000 m, or -1.
  [[nodiscard]] int FindNearestIndex(const eng::Transform& t) const;
  // The node nearest to t (as above), or none.
  [[nodiscard]] eng::SceneObject* FindNearestNode(const eng::Transform& t) const;
  // The index after i round the loop (the first after the last); -1 for an index off the track.
  [[nodiscard]] int NextIndex(int i) const;
  // The node after `node`, the first after the last; none when `node` is not on the track.
  [[nodiscard]] eng::SceneObject* GetNextNode(const eng::SceneObject* node) const;

  void awake() override;
};

class TrackVehicle : public eng::Component {
  ENG_COMPONENT(TrackVehicle, eng::Component)
 public:
  static constexpr float kReachDistance = 7;  // metres

  eng::Ref<Track> track;
  eng::Ref<eng::SceneObject> node;  // the node being driven to
  float speed = 10;                 // metres per second
  float turnSpeed = 90;             // degrees per second at full deflection

  // Takes the first track of the scene when none was given, and the node after the nearest.
  // In start rather than on creation: a town vehicle adds this component and sets its track
  // right after.
  void start() override;
  void update() override;

 private:
  int nodeIndex_ = -1;  // index of `node` in the track's list
};
