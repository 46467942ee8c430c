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

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/pilot.hpp"
#include "core/player_plane.hpp"
#include "engine/math/mathf.hpp"
#include "engine/scene/reflect.hpp"
#include "online/cloud_save_game_interface.hpp"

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
ENG_ENUM_NAMES(eBuilding, {"hangar", 0}, {"workshop", 1}, {"barracks", 2}, {"fuelTank", 3}, {"baloon", 4}, {"aa", 5},
               {"num", 6});

// The next mission to fly of one community campaign.
struct CustomCampaignProgress {
  std::int64_t guid = 0;
  int mission = 0;
  bool operator==(const CustomCampaignProgress&) const = default;
};

// Every value of the common record, as its full reader hands them back.
struct CommonValues {
  std::uint32_t saveUID = 0;
  std::uint32_t startGameCloudSaveUserID = 0;
  std::string startGameAppVersion;
  std::string startGameDate;
  std::string writeAppVersion;  // application version of the write
  int changesCounter = 0;
  int bankAdvanced = 0;
  int bankBasic = 0;
  int nextCustomCampaignUID = 1;
  std::vector<std::pair<std::int64_t, int>> ratedDifficulty;
  std::vector<std::pair<std::int64_t, int>> ratedRating;
  std::vector<std::int64_t> favorites;
  std::vector<CustomCampaignProgress> progress;
  std::vector<std::int64_t> finished;
};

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

  // ---- nation save (one text per nation and mode in the encrypting store) ----
  // "Save_ZQ_<nation 0..4>", with "_basic" appended in the basic mode.
  [[nodiscard]] static std::string GetSaveKey(eNation n, bool advanced);
  // The key of the current nation and mode.
  [[nodiscard]] static std::string GetSaveKey();
  // The nation save text of the career in memory.
  [[nodiscard]] static std::string GetSaveString();
  // Stores the career (not in community mode; the change counter rises only when the stored
  // text changes), then the common save, then flushes the store.
  static void Save();
  // Loads the common values once per run, then the current career; false when none was read.
  static bool Load();
  // Reads the current key into the career. The whole text is checked before anything changes:
  // false, and the career untouched, for a missing key, another version, no planes or a
  // broken text. In community mode nothing is read unless forced.
  static bool LoadNationSave(bool forceInCommunityMode);
  // The summary block of a nation save text; all four 0 unless the version matches.
  static void GetSaveInfo(const std::string& save, int& missions, int& planes, int& pilots, int& gold);
  // How many of the five nation keys of that mode exist (0..5).
  [[nodiscard]] static int GetNationSavesCount(bool advanced);
  // Finished missions of every stored nation save, both modes, summed.
  [[nodiscard]] static int GetFinishedMessionsInAllNations();
  // Deletes the current career's text and begins a new career (nothing in community mode). The
  // common record is stored with a raised change counter and an upload of the changed saves is
  // asked for at once, so the cloud copy loses the career too.
  static void DeleteSave();

  // Developer check that a career survives a restart: loads the advanced "us" career, logs
  // "Career run check: missions <n>", counts one finished mission and saves. Returns n.
  static int CareerRunCheck();
  // Drops the career's planes and the cached plane template (before the engine shuts down).
  static void ReleaseCareerResources();

  // ---- common save (values shared by all careers, "Save_ZQ_Common") ----
  static inline bool commonDataInitialized = false;          // loaded or reset in this run
  static inline std::uint32_t saveUID = 0;                   // identity of this save set; 0 none yet
  static inline std::uint32_t startGameCloudSaveUserID = 0;  // cloud account at the first write
  static inline std::string startGameAppVersion;             // app version at the first write
  static inline std::string startGameDate;                   // "yyyy-MM-ddTHH:mm:ss" of the first write
  static inline int changesCounter = 0;                      // save-relevant changes, only grows
  static inline int nextCustomCampaignUID = 1;               // next uid of an editor campaign
  // The player's community-campaign votes (kept in the order their guids were first stored),
  // favourites, progress and finished campaigns.
  static inline std::vector<std::pair<std::int64_t, int>> customCampaignRatedDifficulty;
  static inline std::vector<std::pair<std::int64_t, int>> customCampaignRatedRating;
  static inline std::vector<std::int64_t> customCampaignFavorites;
  static inline std::vector<CustomCampaignProgress> customCampaignProgress;
  static inline std::vector<std::int64_t> customCampaignFinished;
  [[nodiscard]] static std::string GetCommonSaveKey() { return "Save_ZQ_Common"; }
  [[nodiscard]] static bool HasCommonSave();
  // The common record; with emptySaveUID the identity is written as 0 and none is made.
  [[nodiscard]] static std::string GetCommonSaveString(bool emptySaveUID);
  // Stores the common record (loading the stored values first when not loaded in this run).
  static void SaveCommon();
  // One more change; the counter stops at the int limit (a stored one can start anywhere).
  static void RaiseChangesCounter() { changesCounter = eng::saturatingAdd(changesCounter, 1); }
  // Reads the stored common record into the values; false (defaults) when there is none.
  static bool LoadCommon();
  // Every common value to its reset value; commonDataInitialized false.
  static void ResetCommonValues();
  // Full reader of a common record text into `out` (every value at its reset value first;
  // reading stops at the first missing or unreadable section, keeping what came before).
  static void LoadCommon(const std::string& commonSave, CommonValues& out);
  // The start account of a record text; of the stored record (0 when there is none).
  [[nodiscard]] static std::uint32_t GetSaveCloudUserId(const std::string& commonSave);
  [[nodiscard]] static std::uint32_t GetSaveCloudUserId();

  // ---- community-campaign bookkeeping (64-bit campaign guids) ----
  [[nodiscard]] static int GetNextCustomCampaignUIDValue() { return nextCustomCampaignUID; }
  // Returns the current uid and raises it by one, then saves.
  static int GetIncreaseNextCustomCampaignUID();
  static void SetNextCustomCampaignUIDValue(int val);
  // Insert or replace the vote, then save.
  static void SetCustomCampaignRatedDifficulty(std::int64_t guid, int diff);
  static void SetCustomCampaignRatedRating(std::int64_t guid, int rating);
  // The vote, -1 when none.
  [[nodiscard]] static int GetCustomCampaignRatedDifficulty(std::int64_t guid);
  [[nodiscard]] static int GetCustomCampaignRatedRating(std::int64_t guid);
  // Appends (the caller checks for duplicates), then saves the common record.
  static void AddCustomCampaignFavorite(std::int64_t guid);
  [[nodiscard]] static bool HaveCustomCampaignFavorite(std::int64_t guid);
  [[nodiscard]] static const std::vector<std::int64_t>& GetCustomCampaignFavorites() { return customCampaignFavorites; }
  // Removes the first occurrence; saves only when one was removed.
  static void RemoveCustomCampaignFavorite(std::int64_t guid);
  // Replaces the entry's mission or appends one, then saves the common record.
  static void SetCustomCampaignProgress(std::int64_t guid, int mission);
  [[nodiscard]] static bool HaveCustomCampaignProgress(std::int64_t guid);
  // True and the mission when an entry exists, else false and 0.
  static bool GetCustomCampaignProgress(std::int64_t guid, int& mission);
  [[nodiscard]] static const std::vector<CustomCampaignProgress>& GetCustomCampaignProgress() {
    return customCampaignProgress;
  }
  [[nodiscard]] static std::vector<std::int64_t> GetCustomCampaignProgressGuids();
  // Removes the first entry; saves only when one was removed.
  static void RemoveCustomCampaignProgress(std::int64_t guid);
  // Appends and saves when not yet finished.
  static void AddFinishedCustomCampaign(std::int64_t guid);
  [[nodiscard]] static bool IsFinishedCustomCampaign(std::int64_t guid);

  // ---- cloud export and comparison of save sets ----
  // The GameplayCloudSave JSON text: "common", then the stored basic and advanced nation saves.
  [[nodiscard]] static std::string ExportGameplayCloudSave();
  // Writes the texts of a GameplayCloudSave into the store and reloads a loaded career. A text
  // that is not such a JSON object of strings changes nothing and answers false; fields other
  // than the known save names are logged and skipped.
  static bool ImportGameplayCloudSave(const std::string& cloudSave);
  // How gameplay text 1 stands against gameplay text 2: 0 equal, 1 better, 2 worse, 3 conflict.
  [[nodiscard]] static int CompareGameplayCloudSaves(const std::string& gameplay1, const std::string& gameplay2);
  // The five translated preview labels, one per line.
  [[nodiscard]] static std::string GetSavePreviewLabels();
  // The preview values of a gameplay text: one column, or "basic - advanced" per line.
  [[nodiscard]] static std::string GetSavePreview(const std::string& gameplay);

  // The local save set: "gameplay" with ExportGameplayCloudSave(), then every editor campaign
  // ("Custom_<uid>") with its text and properties, in the store's scan order.
  [[nodiscard]] static CloudSave_Saves ExportCloudSave();
  // Replaces the local saves by a set: its "gameplay" text, then exactly its editor campaigns
  // (every stored campaign is deleted first). When the gameplay text is unreadable nothing
  // changes and the answer is false; names other than "gameplay" and "Custom_<digits>" are
  // logged and skipped.
  static bool ImportCloudSave(const CloudSave_Saves& saves);
  // How set 1 stands against set 2, from their "gameplay" texts only.
  [[nodiscard]] static CloudSave_GameInterface::CompareSaveResult CompareSave(const CloudSave_Saves& saves1,
                                                                              const CloudSave_Saves& saves2);
  // The preview values of a set's "gameplay" text.
  [[nodiscard]] static std::string GetSavePreview(const CloudSave_Saves& saves);
  // Save(), then an upload of the changed saves at once, not held back by the store delay.
  static void SaveImmediatelyAfterImportantChange();
  // Deletes every nation save, the common save and every editor campaign; begins a new career,
  // resets the common values, switches the mode choice on for the next start and saves the
  // settings; when deleteOnCloud, the now empty local set replaces the cloud copy.
  static void DeleteAllSaves(bool deleteOnCloud);
  // DeleteAllSaves(false): the cloud code calls it when a new account is registered.
  static void DeleteSaveOnRegisterNewCloudAccount() { DeleteAllSaves(false); }
  // Developer check: imports a gameplay text and loads each nation's career of the current
  // mode from it (logging each); nation 4's career stays loaded. Answers how many loaded.
  static int TestCloudSave(const std::string& save);

  // Partial reader of a common record text: identity, start account and change counter
  // (defaults 0 when the text is not a readable record).
  static void LoadCommon(const std::string& commonSave, std::uint32_t& _saveUID,
                         std::uint32_t& _startGameCloudSaveUserID, int& _changesCounter);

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
