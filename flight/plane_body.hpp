// The data sheet of a plane type: the `PlaneBody` values a plane template sets and the figures
// derived from them that the hangar, the shop and the career ask for (name, price, sortie fuel,
// crew seats).
//
// Every query here works on a template object as well as on a live plane, so screens read a
// plane's sheet without creating it. The flight model, the upgrades applied at spawn and the
// gun entry points are added with the flight code.
#pragma once

#include <string>
#include <vector>

#include "core/pilot.hpp"
#include "engine/scene/reflect.hpp"

class Cannon;

class PlaneBody : public eng::Component {
  ENG_COMPONENT(PlaneBody, eng::Component)
 public:
  // ---- data sheet, set on the template ----
  std::string myName = "tSpitfire";    // translation key of the name; + "_D" the description, + "_S" the short name
  int price = 1000;                    // shop price in gold
  int overdrive = 4;                   // boost endurance in seconds
  bool blockFrontDecal = false;        // the livery screen offers no front decal
  bool blockSideDecal = false;         // ... no side decal
  std::vector<ePilotSkill> pilotType;  // one entry per crew seat: the skill that seat needs
  eng::Ref<Cannon> cannon;             // the main forward gun group, or none
  std::vector<eng::Ref<Cannon>> backCannons;  // rear guns, possibly none
  int maxSpeed_kmh = 170;                     // top speed for the data sheet, km/h
  float climbing_ms = 5;                      // climb rate for the data sheet, m/s
  int turnSpeed = 2;                          // turn rate factor
  // Top speed in m/s. A live plane derives it from maxSpeed_kmh when it is created; a template
  // keeps the value it stores, which is what the sortie fuel of an unbuilt plane uses.
  int maxSpeed = 100;

  // The translation of myName (the key itself when it has none).
  [[nodiscard]] std::string GetPlaneName() const;
  // The translation of myName + "_S" when the table has that key, else GetPlaneName().
  [[nodiscard]] std::string GetPlaneNameShort() const;
  // Price in gold: `price` in the advanced mode, rounded down to a multiple of 10 in the basic.
  [[nodiscard]] int GetPrice() const;
  // Fuel one sortie takes, from climb, top speed, full hit points and the stores and guns the
  // plane holds now (on a template: its stored values). The loadout id does not enter it.
  [[nodiscard]] int GetFuel(int loadoutID) const;
  // A main forward gun exists.
  [[nodiscard]] bool HasCannon() const;
  // The rear-gun list has an entry.
  [[nodiscard]] bool HaveBackCannons() const { return !backCannons.empty(); }
};
