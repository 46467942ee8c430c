// TownGenerator: the component on a town template. So far only its static town rectangle and
// the height rule the terrain builder reads; the town's layout comes with the town itself.
//
// `area` is the town rectangle in world metres: (x minimum, z minimum, x maximum, z maximum).
// When the program starts, and again whenever a town object is disabled or removed, it lies at
// (20000, 20000, 20000, 20000), far outside the 16 km world, so no point of the world is in a
// town. A town object just created holds (0, 0, 0, 0) until its size is set.
#pragma once

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

class TownGenerator : public eng::Component {
  ENG_COMPONENT(TownGenerator, eng::Component)
 public:
  // The rectangle of no town: a point far outside the world.
  static constexpr eng::Vec4 kNoTown{20000, 20000, 20000, 20000};
  // Height of the flattened ground inside the town rectangle; the town itself stands at 20.3 m.
  static constexpr float kGroundHeight = 19.5f;

  static inline eng::Vec4 area = kNoTown;

  // True when p (y ignored) is inside the town rectangle enlarged by margin on every side; the
  // bounds count as inside.
  [[nodiscard]] static bool InsideTown(eng::Vec3 p, float margin);
  // 19.5 for a point inside the town rectangle (no margin), else h. Every terrain vertex passes
  // through this, which flattens the ground the town stands on.
  [[nodiscard]] static float GetH(eng::Vec3 p, float h) { return InsideTown(p, 0) ? kGroundHeight : h; }

  void awake() override { area = {}; }
  void onDisable() override { area = kNoTown; }
  void onDestroy() override { area = kNoTown; }

  // Back to the program-start values (tests).
  static void resetStatics() { area = kNoTown; }
};
