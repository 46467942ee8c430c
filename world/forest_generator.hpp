// ForestGenerator: the component on a forest template, the one live forest of a mission.
//
// The terrain builder hands it tree candidates while it colours the ground: blocks around the
// centres of forest triangles and lines along forest edges. Planting them (chunks, the tree
// collision grid, the ground shadows) comes with the forest itself; until then the forest only
// registers itself as the live one and the entry points take the candidates without planting.
#pragma once

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

class ForestGenerator : public eng::Component {
  ENG_COMPONENT(ForestGenerator, eng::Component)
 public:
  // The live forest; none before a forest is created and after it is removed.
  static inline eng::Ref<ForestGenerator> instance;

  void awake() override { instance = this; }
  void onDestroy() override {
    if (instance.get() == this) instance = nullptr;
  }

  // A block of tree candidates around pos (dense or sparse spacing).
  static void AddTreesAroundPos(eng::Vec3 pos, bool dense);
  // A line of tree candidates from a to b.
  static void AddTreesOnLine(eng::Vec3 a, eng::Vec3 b);

  static void resetStatics() { instance = nullptr; }
};
