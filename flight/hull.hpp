// The damage record of everything that can be shot at, as a plane template describes it:
// side, kind, radar icon, full hit points and armour, with the current hit points.
//
// The career reads a plane's full hit points and armour straight from its template. Hits,
// destruction and the target registry are added with the damage model.
#pragma once

#include <string>

#include "engine/scene/reflect.hpp"

// Side of a target. `friend` is spelt with an underscore in code (a C++ keyword); content
// writes "friend".
enum class eParty : int { none = 0, friend_ = 1, enemy = 2, all = 3 };
enum class eHull : int { vehicle = 0, plane = 1, ship = 2, baloon = 3, bridge = 4, building = 5 };
// Radar icon; a plane with `diamond` counts as a bomber, any other plane as a fighter.
enum class eRadarType : int { none = 0, triangle = 1, diamond = 2, round = 3, II = 4 };

ENG_ENUM_NAMES(eParty, {"none", 0}, {"friend", 1}, {"enemy", 2}, {"all", 3});
ENG_ENUM_NAMES(eHull, {"vehicle", 0}, {"plane", 1}, {"ship", 2}, {"baloon", 3}, {"bridge", 4}, {"building", 5});
ENG_ENUM_NAMES(eRadarType, {"none", 0}, {"triangle", 1}, {"diamond", 2}, {"round", 3}, {"II", 4});

class Hull : public eng::Component {
  ENG_COMPONENT(Hull, eng::Component)
 public:
  eParty party = eParty::enemy;
  // The hull's kind. Named hullType here and in content: a component's type() and a file's
  // "type" key already name the component class.
  eHull hullType = eHull::vehicle;
  std::string myName;   // translation key of the display name, or empty
  bool immune = false;  // ignores all damage
  eRadarType radarType = eRadarType::none;
  int maxHP = 100;  // full hit points
  int armor = 0;    // armour points, each shown as 10 per cent

  // Run-time values (not set by content).
  int HP = 100;  // current hit points
  bool isObjective = false;

  [[nodiscard]] bool IsAlive() const { return HP > 0; }
  [[nodiscard]] int GetHP() const { return HP; }
  void SetHP(int hp) { HP = hp; }
  // Back to full hit points (also the message "RepairHull").
  void RepairHull() { HP = maxHP; }
};
