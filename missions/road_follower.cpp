/*
 * Drives a component along the vertices of the nearest road, from one target point to the next.
 * start launches a coroutine that waits, finds the road, copies its vertices and hands over to the
 * derived OnRoadFound; once ready is set, update calls the derived Drive, which can use
 * FollowTheRoad for the step. These methods share vIndex, state, dist and obstacle, and while
 * state is stop update does nothing.
 */
#include "missions/road_follower.hpp"

#include <cmath>
#include <cstddef>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/ai_pilot.hpp"
#include "world/road.hpp"

int RoadFollower::FindNearestVertice(eng::Vec3 position) const {
  // With no vertex in range the result stays 1; at equal distances the lower index wins, because
  // the test is strict.
  int best = 1;
  float bestSq = kNearestVertexRange * kNearestVertexRange;
  for (std::size_t i = 1; i < vertices.size(); i += 4) {
    const float dx = vertices[i].x - position.x, dz = vertices[i].z - position.z;
    const float sq = dx * dx + dz * dz;
    if (sq < bestSq) {
      bestSq = sq;
      best = static_cast<int>(i);
    }
  }
  return best;
}

eng::Vec3 RoadFollower::Vertex(int i) const {
  return i >= 0 && i < static_cast<int>(vertices.size()) ? vertices[static_cast<std::size_t>(i)] : eng::Vec3{};
}

float RoadFollower::DistToNextPoint() const { return (FindPosition() - transform().position()).length(); }

eRVstate RoadFollower::StateFor(int index) const {
  // With 40 vertices the half is 20, so index 17 gives moveForward and 21 gives moveBack.
  return index > static_cast<int>(vertices.size()) / 2 ? eRVstate::moveBack : eRVstate::moveForward;
}

void RoadFollower::MoveIndex() {
  if (state == eRVstate::stop) return;
  vIndex += state == eRVstate::moveBack ? -4 : 4;
  if (Valid(vIndex)) return;
  if (TurnsBack()) {
    // Back onto the cross-section before the end, in the other direction; the vehicles met on
    // the way back are not obstacles for a while.
    if (vIndex < 0) {
      // Moving back from index 1, vIndex is -3 here and becomes 5.
      vIndex += 8;
      state = eRVstate::moveForward;
    } else {
      // With 40 vertices the last target is 37; the step to 41 ends up at 33.
      vIndex -= 8;
      state = eRVstate::moveBack;
    }
    obstacle = -600;
    // A road of fewer than two cross-sections has nowhere to turn to.
    if (Valid(vIndex)) return;
  }
  state = eRVstate::stop;
}

void RoadFollower::Rotate() { transform().lookAt(FindPosition()); }

int RoadFollower::GetObstacle() const {
  if (AIPilot::hullLayerMask.bits == 0) InitiateLayerMasks::Fill();
  const eng::Transform& t = transform();
  const bool hit =
      eng::Physics::raycast(t.position() + eng::Vec3{0, 1, 0}, t.forward(), ObstacleRange(), AIPilot::hullLayerMask);
  return hit ? kObstacleBlocked : kObstacleClear;
}

float RoadFollower::FollowTheRoad(float dt) {
  obstacle += obstacle < 0 ? 1 : -1;
  // From -30 the count reaches -1 after 29 calls, from 60 it reaches 1 after 59; a starting 0
  // becomes -1 and casts at once.
  if (obstacle >= -1 && obstacle <= 1) obstacle = GetObstacle();
  if (obstacle > 0) return 0;
  const float d = speed * dt;
  dist -= d;
  if (dist <= 0) {
    MoveIndex();
    // Past the end vIndex can be out of range, and Vertex would then give the origin as the
    // target, so this leaves before Rotate.
    if (state == eRVstate::stop) return 0;
    Rotate();
    dist = DistToNextPoint();
  }
  transform().translate(transform().forward() * d, eng::Space::World);
  return d;
}

void RoadFollower::DestroyRoadVechicle() {
  state = eRVstate::stop;
  Remove();
}

void RoadFollower::Remove() {
  // Clearing ready keeps update from driving even when there is no world to take the destroy
  // request.
  ready = false;
  if (eng::World* w = object().world()) w->destroy(this);
}

void RoadFollower::start() {
  if (!std::isfinite(speed) || speed < 0) {
    eng::log::warn("{} {}: speed {} is not a distance per second; 0 is used", type().name, name(), speed);
    speed = 0;
  }
  startTask(startSequence(), "RoadFollowerStart");
}

eng::Task RoadFollower::startSequence() {
  if (state == eRVstate::stop) {
    Remove();
    co_return;
  }
  co_await eng::Frames{kStartFrames};
  Road* found = RoadManager::FindRoad(transform().position());
  // A road without a cross-section has no target point to drive to.
  if (!found || found->GetVertices().size() < 2) {
    Remove();
    co_return;
  }
  road = eng::Ref<Road>(found);
  vertices = found->GetVertices();
  co_await OnRoadFound();
}

void RoadFollower::update() {
  if (!ready || state == eRVstate::stop) return;
  Drive(eng::Time::deltaTime());
  const eng::Vec3 p = transform().position();
  if (p.x * p.x + p.z * p.z > kHaltRadius * kHaltRadius) state = eRVstate::stop;
}

ENG_REFLECT(RoadFollower) {
  t.field("state", &RoadFollower::state);
  t.field("speed", &RoadFollower::speed);
  t.message("DestroyRoadVechicle", &RoadFollower::DestroyRoadVechicle);
}
