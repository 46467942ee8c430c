// SpawnArea: a marked place in a location template where squadrons may appear (fields and
// pastures for ground units, roads, and stretches of water for friendly or enemy ships).
//
// Every area registers itself when it is created, in the first of 16 slots that is empty or
// whose area was removed; with 16 live areas a further one is not registered and is never
// chosen. Get picks one live area of a kind at random; a squadron set to appear in an area of
// that kind takes its position, and stays where it was placed when Get answers none.
#pragma once

#include <array>

#include "engine/scene/ref.hpp"
#include "engine/scene/reflect.hpp"

// The kind of place; `num` stands for "no area" where a kind is asked for.
enum class eSpawnArea : int { ground = 0, road = 1, water = 2, waterEnemy = 3, num = 4 };
ENG_ENUM_NAMES(eSpawnArea, {"ground", 0}, {"road", 1}, {"water", 2}, {"waterEnemy", 3}, {"num", 4});

class SpawnArea : public eng::Component {
  ENG_COMPONENT(SpawnArea, eng::Component)
 public:
  static constexpr int kSlots = 16;

  // The kind. Named areaType here and in content: a component's type() and a file's "type" key
  // already name the component class.
  eSpawnArea areaType = eSpawnArea::ground;

  // The registry: registered areas (a removed area's slot reads as none and is free again) and
  // the candidates of the last Get.
  static inline std::array<eng::Ref<SpawnArea>, kSlots> areas;
  static inline std::array<eng::Ref<SpawnArea>, kSlots> tmpAreas;

  // Registers `area` in the first free slot; false when all 16 hold live areas (or it is none).
  static bool Add(SpawnArea* area);
  // A live area of that kind chosen uniformly at random (one draw of the global generator when
  // there are candidates), or none.
  [[nodiscard]] static SpawnArea* Get(eSpawnArea kind);

  // Empties both tables (tests).
  static void resetStatics();

  void awake() override;
};
