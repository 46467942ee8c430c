#include "flight/cannon.hpp"

ENG_REFLECT(Cannon) {
  t.field("missileType", &Cannon::missileType);
  t.field("shootDelay", &Cannon::shootDelay);
  t.field("shotsInSeries", &Cannon::shotsInSeries);
  t.field("barrelsCount", &Cannon::barrelsCount);
  t.field("audioDist", &Cannon::audioDist);
}

bool Cannon20mm::Shoot(eng::Vec3 /*vTarget*/) { return false; }

ENG_REFLECT(Cannon20mm) {
  t.field("missileType", &Cannon20mm::missileType);
  t.field("shootDelay", &Cannon20mm::shootDelay);
  t.field("ammo", &Cannon20mm::ammo);
  t.field("barrelsCount", &Cannon20mm::barrelsCount);
}
