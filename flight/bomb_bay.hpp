// A plane's stores: the bomb bay with its loadout list, the rocket bay and the torpedo bay, each
// optional on the plane's root object. Each bay counts its stores, keeps its own release
// interval, shows copies of the store's model on the plane's hard points, takes a projectile from
// the pool when a store leaves, and restores its stores on a reload.
//
// The hangar and the data sheet read the values straight from the template. In a running
// mission the owned planes of a career that has not finished a mission yet carry nothing, and
// planes the player does not own (computer-flown ones) keep their template's bombs but carry no
// rockets or torpedoes. A bay takes its full count (the count a reload restores) a few frames
// after creation, once the spawn messages have chosen the loadout.
//
// The bomb and rocket models sit on their hard points at the offset the model has inside its
// projectile. A single bomb hangs on hard point 0, two or more on hard points 1, 2, ... (0 stays
// empty, it is the centre-line point of a one-bomb rack); they go from the lowest hard point up.
// Rockets leave from the last hard point backward. A dropped torpedo hides its hard point (and
// the copy on it); a refill shows the hard points again.
#pragma once

#include <vector>

#include "engine/math/quat.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "flight/missile_kinds.hpp"

class Hull;
class PlaneBody;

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
  int loadoutID = -1;                             // the chosen entry, -1 for none
  std::vector<eng::Ref<eng::SceneObject>> slots;  // bomb hard points

  // ---- run time ----
  int maxBombs = 0;                                 // bombs a reload restores
  float time = 0;                                   // game time of the earliest next drop
  std::vector<eng::Ref<eng::SceneObject>> dummies;  // the bomb models on the hard points, lowest first
  eng::Ref<PlaneBody> plane;
  eng::Ref<Hull> hull;

  // Chooses entry `id` of the loadout list and fills all three bays from it: the bomb kind and
  // count, the rockets handed to a rocket bay and the torpedoes to a torpedo bay on the same
  // object, the racks and the bomb models. An id the list does not have changes nothing.
  void LoadBombs(int id);
  [[nodiscard]] bool HasBombs() const { return bombs > 0; }
  [[nodiscard]] bool HasMaxBombs() const { return maxBombs > 0; }
  // Empty and refillable.
  [[nodiscard]] bool NeedReload() const { return bombs == 0 && maxBombs > 0; }
  // Releases one bomb (in a dive it keeps flying along its path); true when one left. Nothing
  // leaves before the interval has passed or when the pool has no bomb of the kind.
  bool DropBomb(bool diveMode = false);
  // Releases one bomb without using up the count (computer pilots' bomb runs); true when one
  // left.
  bool DropBombNoAmmo();
  // Back to the full count, then the chosen loadout again (which refills every bay's count and
  // the bomb models when one is chosen).
  void Reload();
  // The bomb models on the hard points, made again for the count aboard.
  void FillBombs();

  void start() override;

 private:
  eng::Task takeFullCount();
};

class RocketBay : public eng::Component {
  ENG_COMPONENT(RocketBay, eng::Component)
 public:
  static constexpr float delay = 0.2f;  // seconds between two launches, every rocket bay

  eMissile rocketType = eMissile::rocket;
  int rockets = 5;
  std::vector<eng::Ref<eng::SceneObject>> slots;  // rocket hard points

  // ---- run time ----
  int maxRockets = 0;  // rockets a reload restores
  float time = 0;      // game time of the earliest next launch
  std::vector<eng::Ref<eng::SceneObject>> dummies;
  eng::Ref<PlaneBody> plane;
  eng::Ref<Hull> hull;

  [[nodiscard]] bool HasRocket() const { return rockets > 0; }
  [[nodiscard]] bool NeedReload() const { return rockets == 0 && maxRockets > 0; }
  // Launches one rocket at a world point (y of -10 or less: along the hard point); true when one
  // left.
  bool LaunchRocket(eng::Vec3 targetPos) { return LaunchRocketP(targetPos, 1); }
  // The same with five times the interval: computer pilots fire their rockets a second apart.
  bool LaunchRocketAI(eng::Vec3 targetPos) { return LaunchRocketP(targetPos, 5); }
  // The common form: the next launch may follow `delayMul` intervals later.
  bool LaunchRocketP(eng::Vec3 targetPos, float delayMul);
  // Only the count; the caller makes the models again with FillRockets.
  void Reload() { rockets = maxRockets; }
  // Takes the count aboard as the full count and puts the rocket models on the hard points.
  void FillRockets();

  void start() override;

 private:
  eng::Task takeFullCount();
};

class TorpedoBay : public eng::Component {
  ENG_COMPONENT(TorpedoBay, eng::Component)
 public:
  eMissile rocketType = eMissile::torpedo;
  int torpedos = 1;
  float delay = 1;                                    // seconds between two drops
  std::vector<eng::Ref<eng::SceneObject>> slots;      // hard points in a mission
  std::vector<eng::Ref<eng::SceneObject>> slotsBase;  // hard points of the hangar display

  // ---- run time ----
  int maxTorp = 0;  // torpedoes a reload restores
  float time = 0;   // game time of the earliest next drop
  std::vector<eng::Ref<eng::SceneObject>> dummies;
  eng::Ref<PlaneBody> plane;
  eng::Ref<Hull> hull;

  [[nodiscard]] bool HasTorpedo() const { return torpedos > 0; }
  [[nodiscard]] bool NeedReload() const { return torpedos == 0 && maxTorp > 0; }
  // Drops one torpedo; true when one left. The player's torpedo offers the camera to follow it.
  bool DropTorpedo();
  // Only the count; the caller makes the models again with Fill.
  void Reload() { torpedos = maxTorp; }
  // Takes the count aboard as the full count and puts the torpedo models on the hard points,
  // showing each hard point it uses.
  void Fill();

  void start() override;

 private:
  eng::Task takeFullCount();
};
