/*
 * Lines up a convoy along the nearest road and keeps count of its survivors. `start` calls
 * `spawn`, which picks an end of the road, asks `SlotIndex` for a vertex per vehicle and tells
 * each vehicle its side, its objective flag and whom to notify. Later "Destroyed" messages lower
 * both this setup's count and the static one that all setups share.
 */
#include "missions/convoy_setup.hpp"

#include <algorithm>
#include <cstddef>

#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "world/road.hpp"

// With 60 vertices and start 89, `Step` gives -4: k = 7 lands on 61, past the end, and falls back
// to 28, while k = 8 uses 57. `count` must be at least 1, or the result is -1.
int ConvoySetup::SlotIndex(int start, int step, int k, int count) {
  const int index = eng::saturatingAdd(start, eng::saturatingMul(k, step));
  if (index >= 0 && index < count) return index;
  return std::min(eng::saturatingMul(4, k), count - 1);
}

void ConvoySetup::Destroyed() {
  currentCars = std::max(0, eng::saturatingSub(currentCars, 1));
  myCurrentCars = std::max(0, eng::saturatingSub(myCurrentCars, 1));
}

void ConvoySetup::start() { spawn(); }

void ConvoySetup::spawn() {
  Road* found = RoadManager::FindRoad(transform().position());
  eng::World* world = object().world();
  if (!found || found->GetVertices().empty() || !world) {
    if (world) world->destroy(this);
    return;
  }
  road = eng::Ref<Road>(found);
  vertices = found->GetVertices();
  const int count = static_cast<int>(std::min<std::size_t>(vertices.size(), 1u << 30));
  const int startIndex = StartIndex(eng::Random::global().rangeInclusive(0, 1), count);
  const int step = Step(startIndex, count);
  // A vehicle that cannot be created is not counted: the objective could never be met otherwise.
  const int templates = static_cast<int>(std::count_if(cars.begin(), cars.end(), [](const auto& t) { return t; }));
  if (templates < static_cast<int>(cars.size()))
    eng::log::warn("ConvoySetup {}: {} of {} vehicle templates are missing", name(), cars.size() - templates,
                   cars.size());
  maxCars = currentCars = myMaxCars = myCurrentCars = 0;
  const eng::Quat rot = transform().rotation();
  int k = 0;
  for (const std::shared_ptr<eng::Template>& tpl : cars) {
    if (!tpl) continue;
    const eng::Vec3 at = vertices[static_cast<std::size_t>(SlotIndex(startIndex, step, k, count))];
    // Advanced before the vehicle is created, so a failed creation leaves a gap in the column,
    // while a missing template leaves none.
    ++k;
    eng::SceneObject* car = world->instantiate(*tpl, &at, &rot);
    if (!car) continue;
    // The statics are overwritten with this setup's own count, not added to.
    maxCars = currentCars = myMaxCars = myCurrentCars = eng::saturatingAdd(myCurrentCars, 1);
    eng::sendMessage(*car, "SetParty", static_cast<int>(party));
    eng::sendMessage(*car, "SetObjective", isObjective);
    eng::sendMessage(*car, "SetDestroyCallback", eng::Ref<eng::SceneObject>(&object()));
  }
}

ENG_REFLECT(ConvoySetup) {
  t.field("cars", &ConvoySetup::cars);
  t.message("SetParty", &ConvoySetup::SetParty);
  t.message("SetObjective", &ConvoySetup::SetObjective);
  t.message("Destroyed", &ConvoySetup::Destroyed);
}
