#include "world/town_generator.hpp"

bool TownGenerator::InsideTown(eng::Vec3 p, float margin) {
  return p.x + margin >= area.x && p.x - margin <= area.z && p.z + margin >= area.y && p.z - margin <= area.w;
}

ENG_REFLECT(TownGenerator) {}
