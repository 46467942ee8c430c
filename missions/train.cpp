/*
 * Moves a linked line of cars as one. The driving car advances along its road, and the distance it
 * covered is passed down the `wagon` links, where each car counts it off its own `dist` and turns
 * when that runs out. `vIndex`, `state` and `dist` belong together, so placing a car sets all
 * three before it first moves.
 */
#include "missions/train.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/scene/transform.hpp"

namespace {

// A chain longer than this is a loop made by a faulty template; it is walked no further.
constexpr int kMaxChain = 256;

}  // namespace

void Train::awake() {
  // NaN fails every comparison, so `length < 0` alone would let it through. Zero is kept.
  if (!std::isfinite(length) || length < 0) {
    eng::log::warn("Train {}: length {} is not a length; 14 is used", name(), length);
    length = 14;
  }
}

eng::Vec3 Train::TargetPoint(int index, eRVstate /*s*/) const { return (Vertex(index) + Vertex(index + 1)) * 0.5f; }

void Train::SetWagon(eng::SceneObject* car) {
  // A null object, or one without a Train, clears the link; a car given itself would loop, so it
  // clears it too.
  Train* next = car ? car->getComponent<Train>() : nullptr;
  wagon = eng::Ref<Train>(next == this ? nullptr : next);
}

bool Train::MoveWagon(float d) {
  dist -= d;
  if (dist <= 0) {
    MoveIndex();
    // The stop is tested before the translate, so a car out of targets stays where it is.
    if (state == eRVstate::stop) return false;
    Rotate();
    dist = DistToNextPoint();
  }
  transform().translate(transform().forward() * d, eng::Space::World);
  return true;
}

void Train::SetPosition(eng::Vec3 position, int index, eng::Quat rotation) {
  transform().setPositionAndRotation(position, rotation);
  vIndex = index;
  state = StateFor(index);
  dist = DistToNextPoint();
}

eng::Task Train::OnRoadFound() {
  if (!locomotive) co_return;
  vIndex = FindNearestVertice(transform().position());
  state = StateFor(vIndex);
  transform().setPosition(FindPosition());
  dist = 0;
  ready = true;
  co_await eng::NextFrame{};
  layOutChain();
}

void Train::layOutChain() {
  const Train* prev = this;
  const eng::Quat rotation = transform().rotation();
  Train* car = wagon.get();
  for (int n = 0; car && n < kMaxChain; ++n) {
    const eng::Transform& pt = prev->transform();
    // Lengths 14 and 10 put the two positions 12 m apart.
    const eng::Vec3 at = pt.position() - pt.forward() * ((prev->length + car->length) * 0.5f);
    car->SetPosition(at, vIndex, rotation);
    prev = car;
    car = car->wagon.get();
  }
}

void Train::Drive(float dt) {
  if (!locomotive) return;
  const float d = FollowTheRoad(dt);
  if (d <= 0) return;
  Train* car = wagon.get();
  for (int n = 0; car && n < kMaxChain; ++n) {
    if (!car->MoveWagon(d)) break;
    car = car->wagon.get();
  }
}

ENG_REFLECT(Train) {
  t.field("showOnRadar", &Train::showOnRadar);
  t.field("locomotive", &Train::locomotive);
  t.field("length", &Train::length);
  // TrainSetup sends this name as text; renaming one side alone still compiles but leaves the cars
  // unlinked.
  t.message("SetWagon", &Train::SetWagon);
}
