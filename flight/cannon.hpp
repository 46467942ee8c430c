// Guns as a plane template describes them: the machine gun `Cannon` and the 20 mm `Cannon20mm`.
//
// These are the values a template sets and the data sheet reads (barrels, rates, ammunition,
// hearing distance of the firing sound). Firing, heat and the muzzle flash are added with the
// flight code.
#pragma once

#include "engine/scene/reflect.hpp"
#include "flight/missile_kinds.hpp"

class Cannon : public eng::Component {
  ENG_COMPONENT(Cannon, eng::Component)
 public:
  eMissile missileType = eMissile::gun_double_wide;  // the projectile kind it fires
  float shootDelay = 0.8f;                           // seconds between two shots
  int shotsInSeries = 3;                             // shots before the gun overheats
  int barrelsCount = 2;                              // read by the data sheet and the sortie fuel
  float audioDist = 400;                             // metres within which its firing is heard
};

class Cannon20mm : public eng::Component {
  ENG_COMPONENT(Cannon20mm, eng::Component)
 public:
  eMissile missileType = eMissile::cannon20mm_double;
  float shootDelay = 0.25f;  // seconds between two shots
  int ammo = 500;            // rounds
  int barrelsCount = 2;      // read by the data sheet and the sortie fuel
};
