#include "flight/hull.hpp"

ENG_REFLECT(Hull) {
  t.field("party", &Hull::party);
  t.field("hullType", &Hull::hullType);
  t.field("myName", &Hull::myName);
  t.field("immune", &Hull::immune);
  t.field("radarType", &Hull::radarType);
  t.field("maxHP", &Hull::maxHP);
  t.field("armor", &Hull::armor);
  t.message("RepairHull", &Hull::RepairHull);
}
