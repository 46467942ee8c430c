#include "missions/base_structures.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/world.hpp"
#include "missions/mission.hpp"

ENG_REFLECT(BaseStructures) {}

ENG_REFLECT(BaseStructure) { t.field("buildingType", &BaseStructure::buildingType); }

namespace {

// The list index of a kind; -1 for a value outside the six kinds (a damaged template).
int kindIndex(eBuilding t) {
  const int i = static_cast<int>(t);
  return i >= 0 && i < BaseStructures::kKinds ? i : -1;
}

}  // namespace

void BaseStructures::Add(eBuilding t, eng::SceneObject* p) {
  const int i = kindIndex(t);
  if (!data || i < 0) return;
  if (!(*data)[static_cast<std::size_t>(i)].Add(p))
    eng::log::warnOnce("BaseStructures.full", "BaseStructures - more than {} buildings of kind {}; \"{}\" is not shown",
                       BArray::kCapacity, i, p ? p->name() : std::string("?"));
}

void BaseStructures::Apply() {
  if (!data) return;
  for (const BArray& list : *data) list.Apply();
}

int BaseStructures::GetTotalBuildingsCount(eBuilding t) {
  const int i = kindIndex(t);
  return data && i >= 0 ? (*data)[static_cast<std::size_t>(i)].num : 0;
}

void BaseStructures::awake() {
  data.emplace();
  for (int i = 0; i < kKinds; ++i) (*data)[static_cast<std::size_t>(i)].type = static_cast<eBuilding>(i);
}

void BaseStructures::start() { startTask(StartUp(), "BaseStructures"); }

eng::Task BaseStructures::StartUp() {
  // Every placeholder of the base has started (and registered) by then.
  co_await eng::Frames{4};
  Apply();
}

bool BaseStructure::CanDestroy(eBuilding t) {
  const int i = kindIndex(t);
  if (i < 0) return false;
  int& seen = counters[static_cast<std::size_t>(i)];
  seen = eng::saturatingAdd(seen, 1);
  return Player::GetBuildingsCount(t) < seen;
}

void BaseStructure::awake() { counters.fill(0); }

void BaseStructure::start() {
  if (Mission::on && CanDestroy(buildingType)) {
    eng::destroy(&object());
    return;
  }
  BaseStructures::Add(buildingType, &object());
}
