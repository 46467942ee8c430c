#include "missions/location.hpp"

ENG_REFLECT(Location) {
  t.field("terrainType", &Location::terrainType);
  t.field("road", &Location::road);
  t.field("bridge", &Location::bridge);
  t.field("boats", &Location::boats);
  t.field("ships", &Location::ships);
  t.field("tanks", &Location::tanks);
  t.field("town", &Location::town);
}
