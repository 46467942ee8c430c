/*
 * Supplies a location's translated terrain name, sets the shaders' beach size when the location
 * starts, and registers its fields for reflection.
 */
#include "missions/location.hpp"

#include "core/trl.hpp"
#include "engine/render/material.hpp"

std::string Location::GetTerrainTypeName() const {
  // The key ends in the enum's number, so renumbering eTerrainType would pick other texts.
  return Trl::Get("tTerrainTypeLocation_" + std::to_string(static_cast<int>(terrainType)));
}

void Location::start() {
  const bool narrow =
      terrainType == eTerrainType::land || terrainType == eTerrainType::river || terrainType == eTerrainType::delta;
  // A global shader value outlives this object, so the wide case must write 1.0 too.
  eng::Shader::setGlobalFloat("_beachSize", narrow ? 0.1f : 1.0f);
}

ENG_REFLECT(Location) {
  t.field("terrainType", &Location::terrainType);
  t.field("road", &Location::road);
  t.field("bridge", &Location::bridge);
  t.field("boats", &Location::boats);
  t.field("ships", &Location::ships);
  t.field("tanks", &Location::tanks);
  t.field("town", &Location::town);
}
