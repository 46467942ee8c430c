// The damage record of everything that can be shot at: side, kind, radar icon, full hit points
// and armour, the current hit points, and what a hit does (armour, "WasHit", smoke at low
// health, and at zero hit points the kill credit, the loss reports, the "Destroyed" callback,
// the wreck and the removal of the object).
//
// The career reads a plane's full hit points and armour straight from its template. Every live
// hull lists itself in the target registry (flight/hull_manager.hpp).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/reflect.hpp"
#include "flight/fx_manager.hpp"

class Missile;
class PlaneBody;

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
  std::string myName;   // translation key of the display name, or empty; translated on creation
  bool immune = false;  // ignores all damage
  eRadarType radarType = eRadarType::none;
  int maxHP = 100;                             // full hit points
  int armor = 0;                               // subtracted from every armour-respecting hit
  eFX expl = eFX::none;                        // effect shown on destruction
  eng::Ref<eng::SceneObject> destroyedObject;  // wreck or ruin shown on destruction, or none
  bool hideWreck = false;                      // destroyedObject is a placed child: hide it on creation
  bool fallDownBuilding = false;               // on destruction the object sinks instead of vanishing
  bool scaleDestroyed = false;                 // the wreck copy takes the hull's local scale

  // Run-time values (not set by content).
  int HP = 100;  // current hit points
  bool isObjective = false;
  int flakAdd = 0;       // every close flak burst deals flakAdd + 1
  int attackersCnt = 0;  // computer pilots that have this hull as their target
  bool isPlayerTeam = false;
  eng::Ref<eng::SceneObject> destroyCallbackGO;  // told "Destroyed" when the hull is destroyed
  eng::Ref<PlaneBody> plane;                     // the PlaneBody on the same object, or none

  // Earliest game times of the next attack radio call, shared by every hull of a mission.
  static inline float radioTime1 = 0;
  static inline float radioTime2 = 0;
  // Told once per destroyed enemy hull, right after the career's daily-challenge and
  // achievement counters and before the destruction: `byPlayer` is the kill credit fixed when
  // the destroying projectile was launched (false for damage without a projectile). The
  // mission's kill count subscribes here; tests reset the list with resetStatics().
  using EnemyDestroyedFn = std::function<void(Hull& hull, bool byPlayer)>;
  static inline std::vector<EnemyDestroyedFn> enemyDestroyedListeners;
  // Clears the shared statics (radio times, listeners) so tests do not depend on their order.
  static void resetStatics();

  // The hull on t's object or on its nearest ancestor that has one, or none.
  [[nodiscard]] static Hull* Get(const eng::Transform* t);

  [[nodiscard]] bool IsAlive() const { return HP > 0; }
  [[nodiscard]] int GetHP() const { return HP; }
  void SetHP(int hp) { HP = hp; }
  // 1 - HP / maxHP: 0 undamaged, 1 destroyed.
  [[nodiscard]] float GetDamage() const;
  // HP / maxHP.
  [[nodiscard]] float GetHPPercent() const;
  // Back to full hit points (also the message "RepairHull").
  void RepairHull() { HP = maxHP; }
  void SetParty(eParty p) { party = p; }
  void SetObjective(bool b) { isObjective = b; }
  // The object told "Destroyed" when this hull is destroyed (none clears it).
  void SetDestroyCallback(eng::SceneObject* go) { destroyCallbackGO = eng::Ref<eng::SceneObject>(go); }
  void SetPlayerTeam() { isPlayerTeam = true; }
  // An enemy becomes neutral; other sides stay.
  void ResetPartyIfEnemy() {
    if (party == eParty::enemy) party = eParty::none;
  }
  // Gives the target its radar icon (Radar::Add with its party, radar type and objective flag);
  // also the message "AddToRadar". A mission gives it five frames after the hull starts.
  void AddToRadar();
  [[nodiscard]] bool IsPlayerTeam() const { return isPlayerTeam; }
  [[nodiscard]] int GetAttackersCnt() const { return attackersCnt; }
  // Count a computer pilot that takes (or drops) this hull as its target; the pilot is not kept.
  void AddAttacker(const eng::Component* /*pilot*/) { ++attackersCnt; }
  void RemoveAttacker(const eng::Component* /*pilot*/) { --attackersCnt; }
  // myName when set, else the translation of "t" + the kind's member name (then kept in myName).
  [[nodiscard]] std::string GetName();
  // "tHull" translated, ":     " and the hit points.
  [[nodiscard]] std::string GetInfoText() const;

  [[nodiscard]] bool IsPlane() const { return hullType == eHull::plane || hullType == eHull::baloon; }
  [[nodiscard]] bool IsOnGround() const { return !IsPlane(); }
  [[nodiscard]] bool IsVehicle() const { return hullType == eHull::vehicle || hullType == eHull::ship; }
  [[nodiscard]] bool IsShip() const { return hullType == eHull::ship; }
  [[nodiscard]] bool IsBuilding() const { return hullType == eHull::bridge || hullType == eHull::building; }
  [[nodiscard]] bool IsBuildingOrShip() const { return IsShip() || IsBuilding(); }

  // Armour-respecting hit without a projectile (also the message "Hit" with a whole number).
  void Hit(float dam) { Hit2(nullptr, dam); }
  // Hit that ignores armour (also the message "HitNoArmor").
  void HitNoArmor(float dam) { HitNoArmor2(nullptr, dam); }
  // Armour-respecting hit by `missile` (or none): at least 1 point, nothing on an immune or
  // destroyed hull; sends "WasHit" to the own object. Damage that is not a finite number is
  // ignored (one warning per run), in both hits.
  void Hit2(const Missile* missile, float dam);
  // Hit that ignores armour: nothing below 1 point or on an immune or destroyed hull; at zero
  // hit points the hull is destroyed once.
  void HitNoArmor2(const Missile* missile, float dam);

  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  void Bum();
  eng::Task sinkTask();
  eng::Task radarTask();
  void messageHit(int dam) { Hit(static_cast<float>(dam)); }
  void messageHitNoArmor(int dam) { HitNoArmor(static_cast<float>(dam)); }
};
