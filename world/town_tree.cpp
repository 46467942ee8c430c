/*
 * Passes the marker's position to the forest first, then destroys the marker's object.
 */
#include "world/town_tree.hpp"

#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "world/forest_generator.hpp"

ENG_REFLECT(TownTree) {}

void TownTree::start() {
  ForestGenerator::AddTreeTown(transform().position());
  eng::World::current().destroy(&object());
}
