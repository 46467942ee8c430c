/*
 * Finds places on a closed loop of nodes and drives a follower round it. On start the follower
 * searches for the nearest node and steps one further; update repeats that step whenever a node is
 * reached. The index and the node reference change together, and without a node or track update
 * does nothing.
 */
#include "missions/track.hpp"

#include <cstddef>

#include "engine/core/time.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

int Track::FindNearestIndex(const eng::Transform& t) const {
  const eng::Vec3 p = t.position();
  // Distances are compared squared, so the bound starts at 1,000,000; the strict comparison below
  // keeps the earlier of two equally near nodes.
  float best = kNearestRange * kNearestRange;
  int found = -1;
  for (std::size_t i = 0; i < point.size(); ++i) {
    const eng::SceneObject* n = point[i].get();
    if (!n) continue;
    const float d = (n->transform().position() - p).sqrLength();
    if (d < best) {
      best = d;
      found = static_cast<int>(i);
    }
  }
  return found;
}

eng::SceneObject* Track::FindNearestNode(const eng::Transform& t) const {
  const int i = FindNearestIndex(t);
  return i < 0 ? nullptr : point[static_cast<std::size_t>(i)].get();
}

int Track::NextIndex(int i) const {
  const int n = static_cast<int>(point.size());
  // A failed search's -1 comes back as -1, so start can chain the two calls. With four nodes, 3
  // gives 0.
  if (i < 0 || i >= n) return -1;
  return i + 1 < n ? i + 1 : 0;
}

eng::SceneObject* Track::GetNextNode(const eng::SceneObject* node) const {
  if (!node) return nullptr;
  for (std::size_t i = 0; i < point.size(); ++i)
    if (point[i].get() == node) return point[static_cast<std::size_t>(NextIndex(static_cast<int>(i)))].get();
  return nullptr;
}

void Track::awake() {
  for (const eng::Ref<eng::SceneObject>& r : point)
    if (eng::SceneObject* n = r.get()) n->setActive(false);
}

void TrackVehicle::start() {
  if (!track) {
    if (eng::World* w = object().world()) track = w->findComponent<Track>();
  }
  const Track* t = track.get();
  if (!t) {
    eng::destroy(this);
    return;
  }
  nodeIndex_ = t->NextIndex(t->FindNearestIndex(transform()));
  node = nodeIndex_ < 0 ? nullptr : t->point[static_cast<std::size_t>(nodeIndex_)].get();
}

void TrackVehicle::update() {
  const eng::SceneObject* n = node.get();
  const Track* t = track.get();
  if (!n || !t) return;
  eng::Transform& self = transform();
  const eng::Vec3 p = self.position();
  eng::Vec3 target = n->transform().position();
  eng::Vec3 d{target.x - p.x, 0, target.z - p.z};
  if (d.sqrLength() < kReachDistance * kReachDistance) {
    // Stepping by index keeps the place on a loop that lists a node twice, where GetNextNode would
    // stop at the first match.
    nodeIndex_ = t->NextIndex(nodeIndex_);
    node = nodeIndex_ < 0 ? nullptr : t->point[static_cast<std::size_t>(nodeIndex_)].get();
    n = node.get();
    if (!n) return;
    target = n->transform().position();
    d = {target.x - p.x, 0, target.z - p.z};
  }
  const float len = d.length();
  const float dt = eng::Time::deltaTime();
  if (len > 0) {
    // The sine of the angle to the node on level ground: 30 degrees to the right gives 0.5, so at
    // 90 degrees a second a 0.02 s frame turns 0.9 degrees.
    const float side = eng::Vec3::dot(d / len, self.right());
    self.rotate(eng::Vec3{0, 1, 0}, dt * turnSpeed * side, eng::Space::World);
  }
  self.setPosition(p + self.forward() * (speed * dt));
}

ENG_REFLECT(Track) { t.field("point", &Track::point); }

ENG_REFLECT(TrackVehicle) {
  t.field("track", &TrackVehicle::track);
  t.field("speed", &TrackVehicle::speed);
  t.field("turnSpeed", &TrackVehicle::turnSpeed);
}
