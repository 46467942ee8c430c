// Location: the descriptor on every location template ("MISSIONS/LOCATION_<id>"): what kind of
// place it is and which kinds of objectives it can hold.
//
// The generator only picks a location whose flags cover the objectives of the mission: roads
// for convoys and trains, a bridge, waters for boats and for ships, open ground for tanks and
// balloons, a town for structures.
#pragma once

#include <string>

#include "engine/scene/reflect.hpp"
#include "missions/current_mission.hpp"

class Location : public eng::Component {
  ENG_COMPONENT(Location, eng::Component)
 public:
  eTerrainType terrainType = eTerrainType::land;
  bool road = false;
  bool bridge = false;
  bool boats = false;
  bool ships = false;
  bool tanks = false;
  bool town = false;

  // The location placed in the current scene; none elsewhere.
  static inline eng::Ref<Location> instance;

  static void resetStatics() { instance = nullptr; }

  // The translated name of the location's kind ("tTerrainTypeLocation_" + its number).
  [[nodiscard]] std::string GetTerrainTypeName() const;

  void awake() override { instance = this; }
  // Beaches are narrow along rivers and on land and wide at the sea: "_beachSize" is 0.1 for
  // land, river and delta locations and 1 for the others.
  void start() override;
  void onDestroy() override {
    if (instance.get() == this) instance = nullptr;
  }
};
