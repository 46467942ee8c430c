// A plane's stores as its template describes them: the bomb bay with its loadout list, the
// rocket bay and the torpedo bay, each optional on the plane's root object.
//
// The hangar and the data sheet read these values straight from the template; releasing
// stores, reloading and the store models are added with the flight code.
#pragma once

#include <vector>

#include "engine/scene/reflect.hpp"
#include "flight/missile_kinds.hpp"

// One loadout of a bomb bay, chosen by `PlayerPlane::loadoutID`.
struct Loadout {
  eMissile bombType = eMissile::bombMed;  // `torpedo` means torpedoes
  int bombs = 5;                          // bombs, or torpedoes for a torpedo loadout
  int rockets = 0;                        // rockets handed to the rocket bay
  eng::Ref<eng::SceneObject> hookObject;  // the racks shown while this loadout is chosen

  static void reflectStruct(eng::StructBuilder<Loadout>& b) {
    b.field("bombType", &Loadout::bombType);
    b.field("bombs", &Loadout::bombs);
    b.field("rockets", &Loadout::rockets);
    b.field("hookObject", &Loadout::hookObject);
  }
};

class BombBay : public eng::Component {
  ENG_COMPONENT(BombBay, eng::Component)
 public:
  eMissile bombType = eMissile::bombMed;
  int bombs = 5;            // bombs aboard; on a template, those of its first loadout
  float delay = 1;          // seconds between two drops
  bool diveBomber = false;  // may use the dive-bombing sight
  std::vector<Loadout> loadout;
  int loadoutID = -1;  // the chosen entry, -1 for none

  // Takes entry `id` of the loadout list aboard (bomb kind, count, and the rockets handed to a
  // rocket bay on the same object); an id the list does not have loads nothing.
  void LoadBombs(int id);
};

class RocketBay : public eng::Component {
  ENG_COMPONENT(RocketBay, eng::Component)
 public:
  eMissile rocketType = eMissile::rocket;
  int rockets = 5;
};

class TorpedoBay : public eng::Component {
  ENG_COMPONENT(TorpedoBay, eng::Component)
 public:
  eMissile rocketType = eMissile::torpedo;
  int torpedos = 1;
  float delay = 1;  // seconds between two drops
};
