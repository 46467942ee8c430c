/*
 * Keeps live areas in one fixed table and uses a second as scratch space: awake fills the first
 * through Add, and Get gathers matches in the other before drawing one.
 */
#include "missions/spawn_area.hpp"

#include <cstddef>

#include "engine/core/log.hpp"
#include "engine/math/random.hpp"

bool SpawnArea::Add(SpawnArea* area) {
  if (!area) return false;
  for (eng::Ref<SpawnArea>& slot : areas) {
    if (slot.get() == area) return true;
    if (!slot) {
      slot = area;
      return true;
    }
  }
  return false;
}

SpawnArea* SpawnArea::Get(eSpawnArea kind) {
  int n = 0;
  // Cleared first because a call overwrites only as many entries as it finds matches.
  for (eng::Ref<SpawnArea>& t : tmpAreas) t = nullptr;
  for (const eng::Ref<SpawnArea>& slot : areas) {
    SpawnArea* a = slot.get();
    if (a && a->areaType == kind) tmpAreas[static_cast<std::size_t>(n++)] = a;
  }
  if (n == 0) return nullptr;
  // The upper bound is excluded: three candidates give index 0, 1 or 2.
  return tmpAreas[static_cast<std::size_t>(eng::Random::global().rangeExclusive(0, n))].get();
}

void SpawnArea::resetStatics() {
  for (eng::Ref<SpawnArea>& slot : areas) slot = nullptr;
  for (eng::Ref<SpawnArea>& slot : tmpAreas) slot = nullptr;
}

void SpawnArea::awake() {
  if (!Add(this))
    eng::log::warnOnce("SpawnArea.Full", "SpawnArea '{}': {} areas are registered already; this one is never chosen",
                       name(), kSlots);
}

ENG_REFLECT(SpawnArea) { t.field("areaType", &SpawnArea::areaType); }
