// SpawnArea: a marked place in a location template where squadrons may appear (fields and
// pastures for ground units, roads, and stretches of water for friendly or enemy ships).
//
// The registry of placed areas arrives with the factories and the other scene helpers of the
// location templates; until then no area registers and Get answers none for every kind, so a
// squadron asked to appear in an area stays where it was placed.
#pragma once

#include "engine/scene/reflect.hpp"

// The kind of place; `num` stands for "no area" where a kind is asked for.
enum class eSpawnArea : int { ground = 0, road = 1, water = 2, waterEnemy = 3, num = 4 };
ENG_ENUM_NAMES(eSpawnArea, {"ground", 0}, {"road", 1}, {"water", 2}, {"waterEnemy", 3}, {"num", 4});

class SpawnArea : public eng::Component {
  ENG_COMPONENT(SpawnArea, eng::Component)
 public:
  // The kind. Named areaType here and in content: a component's type() and a file's "type" key
  // already name the component class.
  eSpawnArea areaType = eSpawnArea::ground;

  // A live area of that kind chosen at random, or none (always none for now, see above).
  [[nodiscard]] static SpawnArea* Get(eSpawnArea kind);
};
