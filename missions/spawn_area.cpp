#include "missions/spawn_area.hpp"

SpawnArea* SpawnArea::Get(eSpawnArea /*kind*/) { return nullptr; }

ENG_REFLECT(SpawnArea) { t.field("areaType", &SpawnArea::areaType); }
