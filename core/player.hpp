// The career being played: one nation in one of the two game modes, with its resources,
// home-base structures, commander skills, owned planes and pilots and finished missions, and
// the economy rules that change them (additions, prices, exchanges, the nations' gold bank).
//
// The career is static state that survives scene loads; screens, missions and the economy
// extras change it only through these operations. None of them saves: whoever changes the
// career saves it afterwards. A `Player` scene object exists in the scenes that show the career;
// it publishes itself as `instance`, runs the base's fuel check and offers the exchange steps
// that scene controls call by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/pilot.hpp"
#include "core/player_plane.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Template;
}

enum class eNation : int { us = 0, en = 1, rus = 2, ger = 3, jap = 4, num = 5 };
enum class eCash : int { gold = 0, silver = 1, fuel = 2, exp = 3, num = 4 };
enum class eBuilding : int { hangar = 0, workshop = 1, barracks = 2, fuelTank = 3, baloon = 4, aa = 5, num = 6 };
enum class eSkills : int {
  baseCosts = 0,
  repairCosts = 1,
  raiseStructureCosts = 2,
  trainingCosts = 3,
  missionGold = 4,
  missionSilver = 5,
  missionExp = 6,
  missionFuel = 7,
  silverPrice = 8,
  fuelPrice = 9,
  goldPrice = 10,
  num = 11,
};

ENG_ENUM_NAMES(eNation, {"us", 0}, {"en", 1}, {"rus", 2}, {"ger", 3}, {"jap", 4}, {"num", 5});

class Player : public eng::Component {
  ENG_COMPONENT(Player, eng::Component)
 public:
  // ---- static state, in declaration order ----
  static inline int fuelInTank = 1000;            // fuel one fuel tank stores
  static inline int planesInHangar = 3;           // plane places of one hangar
  static inline int pilotsInBarrack = 5;          // pilot places of one barracks
  static inline int expForNotDamagedPlanes = 10;  // reputation for a mission without heavy damage
  static inline int saveVer = 2;                  // save format version
  static inline eNation nation = eNation::num;
  static inline bool communityMode = false;
  static inline bool advancedMode = false;
  static inline bool basicMode = true;               // always !advancedMode
  static inline bool initialized = false;            // a career is loaded or begun
  static inline std::vector<PlayerPlanePtr> planes;  // owned planes; a slot may be empty
  static inline std::vector<PilotPtr> pilots;        // owned pilots; never reordered
  static inline std::vector<int> cash;               // by eCash; empty before the first career
  static inline std::vector<int> structures;         // by eBuilding
  static inline std::vector<int> skills;             // by eSkills
  static inline int repairsDone = 0;                 // repairs started since the last mission
  static inline int finishedMissions = 0;
  // Values shared by all careers: the nations' gold bank, index 0 basic mode, 1 advanced mode.
  static inline int bankNationsExchangeGold[2] = {0, 0};
  // The scene object of the current scene, or none.
  static inline eng::Ref<Player> instance;

  // ---- career choice and lifecycle ----
  // Begins the career of the current nation and mode.
  static void Init();
  static void SetNation(int n);
  static void SetNation(eNation n) { SetNation(static_cast<int>(n)); }
  // Chooses the mode; loads nothing (the next SetNation does).
  static void SetAdvancedMode(bool advanced);
  // A community campaign is played (a basic "en" career without planes or pilots) or left.
  static void SetCommunityMode(bool on);
  // A user-campaign mission was selected: its nation, and the tutorial off.
  static void StartCustomMission(eNation n);
  // A user-mission selection was dropped: a new "en" career without planes or pilots.
  static void FinishCustomMission();
  // Begins a new career of the current nation and mode.
  static void ResetValues();
  [[nodiscard]] static bool IsInitialized() { return initialized; }
  // True while the base scene's controller exists.
  [[nodiscard]] static bool IsInBase();
  [[nodiscard]] static eNation GetNation() { return nation; }
  // "US", "EN", "RUS", "GER" or "JP"; "EN" for any other value.
  [[nodiscard]] static std::string GetNationID();
  [[nodiscard]] static std::string GetNationID(eNation n);
  [[nodiscard]] static int GetTotalFinishedMissions() { return finishedMissions; }

  // ---- resources ----
  [[nodiscard]] static int GetCash(eCash t);
  [[nodiscard]] static int GetGold() { return GetCash(eCash::gold); }
  [[nodiscard]] static int GetSilver() { return GetCash(eCash::silver); }
  [[nodiscard]] static int GetFuel() { return GetCash(eCash::fuel); }
  [[nodiscard]] static int GetExp() { return GetCash(eCash::exp); }
  // Every addition keeps the resource at 0 or above; in the basic mode only gold changes.
  static void AddGold(int i);
  static void AddSilver(int i);
  static void AddFuel(int i);
  static void AddExp(int i);
  // AddFuel, then fuel is cut to the storage capacity; nothing in the basic mode.
  static void AddFuelIfPossible(int i);
  // Raises gold to i when it is below; never lowers it.
  static void FillGold(int i);
  // Scene controls: 50 gold and 50 reputation.
  void AddGold();
  void AddExp();
  // Fuel the fuel tanks can hold: fuelInTank x number of fuel tanks.
  [[nodiscard]] static int GetFuelCapacity();

  // ---- prices and exchange ----
  // What one exchange step yields; the econom booster multiplies by 1.5.
  [[nodiscard]] static int SilverPrice();
  [[nodiscard]] static int FuelPrice();
  [[nodiscard]] static int GoldFuelPrice();
  // Scene control: one exchange step of kind i (0 gold to silver, 1 silver to fuel, 2 gold to
  // fuel, 3 reputation to silver); a refusal shows the reason in the base's message box.
  void Exchange(int i);

  // ---- structures and skills ----
  [[nodiscard]] static int GetBuildingsCount(int t);
  [[nodiscard]] static int GetBuildingsCount(eBuilding t) { return GetBuildingsCount(static_cast<int>(t)); }
  static void UpgradeStructure(eBuilding type);
  [[nodiscard]] static int GetAllStructuresCount();
  [[nodiscard]] static bool HasFreeWorkshops();
  [[nodiscard]] static int GetSkill(eSkills s);
  [[nodiscard]] static int GetSkillsNum();
  [[nodiscard]] static int GetAllSkillsCount();
  static void AddSkill(eSkills skillNum);

  // ---- owned planes ----
  // Into the first empty slot, else appended.
  static void AddPlayerPlane(PlayerPlanePtr pp);
  // The plane at i modulo the plane count; none without planes.
  [[nodiscard]] static PlayerPlanePtr GetPlayerPlane(int i);
  // The first plane with that template id (exact), or none.
  [[nodiscard]] static PlayerPlanePtr GetPlayerPlane(std::string_view templateID);
  // The first plane whose loaded template is that object, or none.
  [[nodiscard]] static PlayerPlanePtr GetPlayerPlane(const eng::Template* t);
  // Index by identity; -1 when none or not owned.
  [[nodiscard]] static int GetPlaneIndex(const PlayerPlane* pp);
  [[nodiscard]] static const std::vector<PlayerPlanePtr>& GetPlanesArray() { return planes; }
  [[nodiscard]] static int GetPlanesCount() { return static_cast<int>(planes.size()); }
  [[nodiscard]] static int GetNonPremiumPlanesCount();
  // Upgrade levels still open on all owned planes.
  [[nodiscard]] static int GetPossibleToDoPlanesUpgradesCount();

  // ---- owned pilots ----
  // Into the first empty slot, else appended; returns the index.
  static int AddPilot(PilotPtr pp);
  // Creates a pilot trained in `skill`, adds it and returns its index.
  static int CreateAndAddPilot(int skill);
  static int CreateAndAddPilot(ePilotSkill skill) { return CreateAndAddPilot(static_cast<int>(skill)); }
  // None for i < 0 or without pilots; otherwise the pilot at i modulo the pilot count.
  [[nodiscard]] static PilotPtr GetPilot(int i);
  [[nodiscard]] static const std::vector<PilotPtr>& GetPilotsArray() { return pilots; }
  static void SetPilotsArray(std::vector<PilotPtr> pa) { pilots = std::move(pa); }
  [[nodiscard]] static int GetPilotsCount() { return static_cast<int>(pilots.size()); }
  [[nodiscard]] static int GetPilotIndex(const Pilot* p);
  // The first plane with a seat holding p's index, or none.
  [[nodiscard]] static PlayerPlanePtr GetPlayerPlaneWithPilot(const Pilot* p);

  // ---- mission settlement ----
  // Settles the mission whose reward the player claims: mission count, spent tokens, campaign
  // progress, fuel burnt, reward, upkeep, healing and free workshops, in that order. An editor
  // test flight changes nothing; community mode stops after the campaign progress.
  static void EndMission();
  // Fuel the planes set to fly with every seat filled will burn; a tenth when defending the
  // home base; 0 in the basic mode.
  [[nodiscard]] static int GetFuelAmountForPlanes();
  // People on the home base.
  [[nodiscard]] static int GetCrewCount();
  // Upkeep in silver of one settled mission.
  [[nodiscard]] static int BaseCost();
  // Heals every wounded pilot; true when at least one was healed.
  static bool HealAll();
  // Finishes the repair of every damaged plane; true when at least one was repaired.
  static bool FixAll();

  // ---- nations' gold bank ----
  [[nodiscard]] static int GetBankNationsExchangeGold();
  // Deposit: gold - val, bank + val less the commission; nothing unless 0 < val <= gold.
  static void TransferGoldToBankNationsExchange(int val);
  // Withdrawal: bank - val, gold + val less the commission; nothing unless 0 < val <= bank.
  static void TransferGoldFromBankNationsExchange(int val);

  // Back to the program-start values (tests).
  static void resetStatics();

  // ---- scene object ----
  void awake() override;
  void start() override;

 private:
  static int& bankCounter();
  // The livery preset a new plane of the nation gets in the current climate.
  static int NewPlaneColorID(eNation n);
  eng::Task StartupTask();
};
