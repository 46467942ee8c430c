// Guns as a plane template describes them: the machine gun `Cannon` and the 20 mm `Cannon20mm`.
//
// These are the values a template sets and the data sheet reads (barrels, rates, ammunition,
// hearing distance of the firing sound). Firing, heat and the muzzle flash are filled in when
// the weapons arrive; until then a shot reports that nothing left.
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
  float temperature = 0;                             // heat 0..1 (run time)
};

class Cannon20mm : public eng::Component {
  ENG_COMPONENT(Cannon20mm, eng::Component)
 public:
  eMissile missileType = eMissile::cannon20mm_double;
  float shootDelay = 0.25f;  // seconds between two shots
  int ammo = 500;            // rounds
  int barrelsCount = 2;      // read by the data sheet and the sortie fuel
  int maxAmmo = 0;           // rounds a reload restores: the count on creation (run time)

  [[nodiscard]] bool HasAmmo() const { return ammo > 0; }
  // Empty and refillable.
  [[nodiscard]] bool NeedReload() const { return ammo == 0 && maxAmmo > 0; }
  // Fires at a world point (y of -10 or less: along the barrel); true when a shot left.
  bool Shoot(eng::Vec3 vTarget);

  void awake() override { maxAmmo = ammo; }
};
