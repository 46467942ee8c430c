// TownTree: a marker in town block templates. When it starts it hands the forest one town tree
// at its own position (no town margin, no spacing test) and removes its own object, so a town
// block carries its trees without drawing anything itself.
#pragma once

#include "engine/scene/reflect.hpp"

class TownTree : public eng::Component {
  ENG_COMPONENT(TownTree, eng::Component)
 public:
  void start() override;
};
