// One plane the current career owns: its plane template, upgrade levels, bomb loadout,
// livery, state, seated pilots and hit points, with the rules for seats, upgrades, repair cost,
// sortie fuel and the damage a mission leaves.
//
// A record names its template by id ("Af__Airco_DH2", loaded as "PLANES/<id>") and its pilots
// by their index in `Player::pilots`. The career keeps the records in `Player::planes`.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/pilot.hpp"

namespace eng {
class Template;
}
class BombBay;
class PlaneBody;
class PlaneColorSetup;

enum class eUpgrade : int {
  enginePower = 0,
  engineCooling = 1,
  handling = 2,
  armor = 3,
  cannonAmmp20mm = 4,
  cannonCooling = 5,
  num = 6,
};
// Upgrade index that stands for the plane's crew (the basic mode trains pilots through it).
inline constexpr int kPilotsUpgrade = 6;

enum class ePlaneState : int { stayInBase = 0, fly = 1, damaged = 2, num = 3 };

class PlayerPlane {
 public:
  static constexpr int kMaxUpgrade = 5;
  // InitPilots makes at most this many seats.
  static constexpr int kMaxInitialSeats = 5;

  std::string templateID;                      // plane template id
  std::shared_ptr<eng::Template> templateRef;  // the loaded template, cached, never saved
  std::string name;                            // display name, cached on first request
  std::string nameShort;                       // short display name, cached the same way
  std::vector<int> upgrades;                   // six levels 0..5 by eUpgrade; empty reads as all 0
  int loadoutID = 0;                           // entry of the bomb bay's loadout list
  int colorID = -1;                            // livery preset id; -1 while a custom livery is worn
  ePlaneState state = ePlaneState::fly;
  std::vector<int> pilotsI;                     // per seat the pilot index, -1 for an empty seat
  int HP = 0;                                   // hit points; full is the template hull's maxHP
  bool isDefaultPlane = false;                  // handed to the player first; never loses a pilot
  std::shared_ptr<PlaneColorSetup> colorSetup;  // own livery, or none (then colorID is a preset)

  // One-entry cache of the last template looked up by id.
  static inline std::string cachedTemplateID;
  static inline std::shared_ptr<eng::Template> cachedTemplate;

  PlayerPlane() = default;
  explicit PlayerPlane(std::string id) : templateID(std::move(id)) {}

  // ---- template and names ----
  // "PLANES/<templateID>", loaded on first call; none (logged once) when it does not exist.
  [[nodiscard]] std::shared_ptr<eng::Template> GetTemplate();
  [[nodiscard]] static std::shared_ptr<eng::Template> GetCachedTemplate(const std::string& id);
  // The template's plane name and short name; the id itself when the template is missing.
  [[nodiscard]] static std::string GetName(const std::string& id);
  [[nodiscard]] static std::string GetNameShort(const std::string& id);
  // The template's bomb bay, or none.
  [[nodiscard]] static const BombBay* GetBombBay(const std::string& id);
  [[nodiscard]] std::string GetName();
  [[nodiscard]] std::string GetNameShort();
  // The data sheet of the template, or none.
  [[nodiscard]] const PlaneBody* GetPlaneBody();
  // The skill each seat of the template needs; empty without a template.
  [[nodiscard]] std::vector<ePilotSkill> GetPilotTypes();
  // The template hull's full hit points; 0 without a template.
  [[nodiscard]] int GetMaxHP();

  // ---- seats ----
  // min(seat count of the template, 5) empty seats.
  void InitPilots();
  // A new pilot of the right skill in every seat of the template (more than five seats too).
  void FillAllPilots();
  // Seats a pilot index; grows the seat list when needed; a negative seat is ignored.
  void SetPilot(int seat, int pilot);
  // The pilot index in a seat; -1 for an empty, negative or missing seat.
  [[nodiscard]] int GetPilotID(int seat) const;
  [[nodiscard]] int GetPilotAtIndex(int seat) const { return GetPilotID(seat); }
  // The first seat holding that pilot index, or -1.
  [[nodiscard]] int GetPilotIndex(int pilot) const;
  [[nodiscard]] bool HasPilot(int pilot) const { return GetPilotIndex(pilot) >= 0; }
  // Every seat holds a pilot. A plane without seats has nobody aboard and answers false.
  [[nodiscard]] bool HasPilots() const;
  // The first seat holding that pilot becomes empty.
  void RemovePilot(int pilot);

  // ---- upgrades ----
  void InitUpgrades();
  // Level 0..5 of upgrade i; for index 6 the crew level (summed skills of the pilot in seat 0,
  // minus one, kept within 0..5); 0 without an upgrade list or for any other index.
  [[nodiscard]] int GetUpgrade(int i) const;
  [[nodiscard]] int GetUpgrade(eUpgrade u) const { return GetUpgrade(static_cast<int>(u)); }
  // True without an upgrade list, else while the level is below 5.
  [[nodiscard]] bool CanUpgrade(int i) const;
  // Raises upgrade i by one (index 6: one skill of every seated pilot) unless it is at 5.
  void AddUpgrade(int i);
  [[nodiscard]] bool HasAnyUpgrade() const;
  // Which of the two weapon upgrades apply: the 20 mm one when the template carries a 20 mm
  // cannon, the cooling one when it has a main gun.
  void HaveUpgrades(bool& cannon20mm, bool& cannonCooling);
  // Upgrades and every skill of every seated pilot at one level (planes of user missions).
  void InitCustomMissionUpgradesAndPilots(int level);

  // ---- hit points, damage and repair ----
  void InitHP();
  [[nodiscard]] bool IsDamaged();
  void FinishRepair();
  // Silver a repair costs: 3 per missing hit point, 5 % less per repairCosts skill level,
  // a fifth while the mechanic booster runs.
  [[nodiscard]] int RepairCost();
  // The damage report of one mission with the hit points the plane came back with.
  void SetMissionHP(int hp);

  // ---- fuel ----
  // Fuel one sortie takes; each engine-power level saves 5 %.
  [[nodiscard]] int GetFuel();
  [[nodiscard]] int GetFuel(const PlaneBody& planeBody) const;

 private:
  bool missingTemplateLogged_ = false;
};

using PlayerPlanePtr = std::shared_ptr<PlayerPlane>;
