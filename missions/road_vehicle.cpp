/*
 * Aims a vehicle at its own side of the road and, once the road is known, places it and drives it
 * a staggered first stretch.
 */
#include "missions/road_vehicle.hpp"

#include "engine/scene/transform.hpp"

eng::Vec3 RoadVehicle::TargetPoint(int index, eRVstate s) const {
  const eng::Vec3 a = Vertex(index), b = Vertex(index + 1);
  return s == eRVstate::moveBack ? b * 0.8f + a * 0.2f : a * 0.8f + b * 0.2f;
}

eng::Task RoadVehicle::OnRoadFound() {
  vIndex = FindNearestVertice(transform().position());
  state = StateFor(vIndex);
  startTime += 1;
  transform().setPosition(FindPosition() + eng::Vec3{1, 0, 0});
  // With dist at 0, the FollowTheRoad call below moves on to the next cross-section unless an
  // obstacle blocks it.
  dist = 0;
  if (state != eRVstate::stop) FollowTheRoad(startTime);
  ready = true;
  co_return;
}

ENG_REFLECT(RoadVehicle) { t.field("repeat", &RoadVehicle::repeat); }
