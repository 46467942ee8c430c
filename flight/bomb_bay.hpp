// A plane's stores as its template describes them: the bomb bay with its loadout list, the
// rocket bay and the torpedo bay, each optional on the plane's root object.
//
// The hangar and the data sheet read these values straight from the template. A bay takes its
// full count (the count a reload restores) a few frames after creation, once the loadout has
// been chosen. Releasing stores, the reload itself and the store models are filled in when the
// weapons arrive; until then every release reports that nothing left.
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
  int maxBombs = 0;    // bombs a reload restores (run time)

  // Takes entry `id` of the loadout list aboard (bomb kind, count, and the rockets handed to a
  // rocket bay on the same object); an id the list does not have loads nothing.
  void LoadBombs(int id);
  [[nodiscard]] bool HasBombs() const { return bombs > 0; }
  [[nodiscard]] bool HasMaxBombs() const { return maxBombs > 0; }
  // Empty and refillable.
  [[nodiscard]] bool NeedReload() const { return bombs == 0 && maxBombs > 0; }
  // Releases one bomb (in a dive it keeps flying along its path); true when one left.
  bool DropBomb(bool diveMode = false);
  // Releases one bomb without using up the count (computer pilots' bomb runs); true when one
  // left. Nothing leaves until the bombs themselves arrive.
  bool DropBombNoAmmo();

  void start() override;

 private:
  eng::Task takeFullCount();
};

class RocketBay : public eng::Component {
  ENG_COMPONENT(RocketBay, eng::Component)
 public:
  eMissile rocketType = eMissile::rocket;
  int rockets = 5;
  int maxRockets = 0;  // rockets a reload restores (run time)

  [[nodiscard]] bool HasRocket() const { return rockets > 0; }
  [[nodiscard]] bool NeedReload() const { return rockets == 0 && maxRockets > 0; }
  // Launches one rocket at a world point (y of -10 or less: along the hard point); true when one left.
  bool LaunchRocket(eng::Vec3 targetPos);

  void start() override;

 private:
  eng::Task takeFullCount();
};

class TorpedoBay : public eng::Component {
  ENG_COMPONENT(TorpedoBay, eng::Component)
 public:
  eMissile rocketType = eMissile::torpedo;
  int torpedos = 1;
  float delay = 1;  // seconds between two drops
  int maxTorp = 0;  // torpedoes a reload restores (run time)

  [[nodiscard]] bool HasTorpedo() const { return torpedos > 0; }
  [[nodiscard]] bool NeedReload() const { return torpedos == 0 && maxTorp > 0; }
  // Drops one torpedo; true when one left.
  bool DropTorpedo();

  void start() override;

 private:
  eng::Task takeFullCount();
};
