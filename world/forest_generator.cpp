#include "world/forest_generator.hpp"

// The candidates are planted by the forest's chunks, which do not exist yet: until they do, a
// candidate has nowhere to go and is dropped here, as it would be without a live forest.
void ForestGenerator::AddTreesAroundPos(eng::Vec3 /*pos*/, bool /*dense*/) {}

void ForestGenerator::AddTreesOnLine(eng::Vec3 /*a*/, eng::Vec3 /*b*/) {}

ENG_REFLECT(ForestGenerator) {}
