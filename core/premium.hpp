// The economy extras of the current career: the token inventory, the timed boosters, the daily
// challenge, the day of the last premium mission and the gold bank.
//
// Everything is static state of `Premium`, like the career it belongs to; the nation save
// stores it and a new career clears it. Days and minutes come from the engine's local clock:
// boosters count by their start minute, hour and day of the month (a month change counts as 30
// days), the daily challenge and the premium mission by the day of the year. Random picks draw
// from the engine's seeded generator, so a seeded run repeats them exactly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/economy.hpp"
#include "engine/math/mathf.hpp"
#include "engine/scene/reflect.hpp"

class Hull;
namespace eng {
class Material;
}

// Token kinds. 1..39 act in the base at once; 41..47 are armed for the next mission and
// consumed when its reward is claimed. 20 and 40 are group markers that are never held.
enum class eToken : int {
  none = 0,
  healAll = 1,
  fixAll = 2,
  doubleSilver = 3,
  doubleFuel = 4,
  doubleGold = 5,
  _currencyTokens = 20,
  upgrade = 21,
  learnSkill = 22,
  _missionTokens = 40,
  callBombers = 41,
  callFighters = 42,
  usePlane1 = 43,
  usePlane2 = 44,
  usePlane3 = 45,
  usePlane4 = 46,
  useKamikaze = 47,
  num = 48,
};

// Daily challenge kinds.
enum class eDailyChallenge : int {
  none = 0,
  finishMissions = 1,
  finishSoloMissions = 2,
  destroyEnemyShips = 3,
  destroyFighters = 4,
  destroyBombers = 5,
  makeUpgrades = 6,
  learnSkills = 7,
  buildStructures = 8,
  num = 9,
};

ENG_ENUM_NAMES(eToken, {"none", 0}, {"healAll", 1}, {"fixAll", 2}, {"doubleSilver", 3}, {"doubleFuel", 4},
               {"doubleGold", 5}, {"_currencyTokens", 20}, {"upgrade", 21}, {"learnSkill", 22}, {"_missionTokens", 40},
               {"callBombers", 41}, {"callFighters", 42}, {"usePlane1", 43}, {"usePlane2", 44}, {"usePlane3", 45},
               {"usePlane4", 46}, {"useKamikaze", 47}, {"num", 48});
ENG_ENUM_NAMES(eDailyChallenge, {"none", 0}, {"finishMissions", 1}, {"finishSoloMissions", 2}, {"destroyEnemyShips", 3},
               {"destroyFighters", 4}, {"destroyBombers", 5}, {"makeUpgrades", 6}, {"learnSkills", 7},
               {"buildStructures", 8}, {"num", 9});

ENG_ENUM_NAMES(eBooster, {"none", 0}, {"merchant", 1}, {"mechanic", 2}, {"surgeon", 3}, {"coach", 4}, {"builder", 5},
               {"officer", 6}, {"econom", 7}, {"num", 8});

// One timed booster: its kind, its local start (minute, hour, day of the month) and how many
// minutes it runs.
class Booster {
 public:
  int type = 0;       // eBooster value
  int startMin = 0;   // 0..59
  int startHour = 0;  // 0..23
  int startDay = 1;   // 1..31; month and year are not kept
  int time = 0;       // running time in minutes

  // Minutes left at the local clock's now, never below 0.
  [[nodiscard]] int TimeToEnd() const;
  [[nodiscard]] bool Expired() const { return TimeToEnd() <= 0; }
  // Share of the running time already spent, 0..1 (1 without running time).
  [[nodiscard]] float Progress() const;
};
using BoosterPtr = std::shared_ptr<Booster>;

// A token kind and how many of it.
struct TokenCount {
  eToken token = eToken::none;
  int count = 1;
  explicit TokenCount(eToken t, int c = 1) : token(t), count(c) {}
};

class Premium {
 public:
  static constexpr int kTokenSlots = 1024;
  static constexpr int kBoosterSlots = 32;
  // A token kind that a save may carry but the game never keeps.
  static constexpr int kDroppedToken = 13;

  // ---- static state, in declaration order ----
  static inline int bankRewardFromMission = 15;                // gold into the bank per won mission
  static inline int bankNationsExchangeCommisionPercent = 10;  // the nations' exchange bank
  static inline int kamikazePlanesCnt = 4;                     // kamikaze planes one token sends
  static const std::vector<eToken> randomTokens;               // random pick pool, advanced mode
  static const std::vector<eToken> randomTokens_basicMode;     // random pick pool, basic mode
  static inline int lastPremiumMissionDay = -1;                // day of the year, -1 none
  // Token inventory: one slot per token, 0 empty, else the eToken value; empty = no inventory.
  static inline std::vector<int> tokens;
  // Token plane template ids: entry 4 x nation + slot.
  static const std::vector<std::string> planes;
  // Booster slots (32 once created); a slot holds a running booster, an expired one or none.
  static inline std::vector<BoosterPtr> boosters;
  static inline int dailyChallengeType = 0;  // eDailyChallenge; 0 when none or claimed
  static inline int dailyChallengeGoal = 0;
  static inline int dailyChallengeProgress = 0;  // may exceed the goal
  static inline int dailyChallengeDay = 0;       // day of the year it started
  static inline int finishedDailyChallenges = 0;
  static inline int dailyChallengeReward = 0;  // gold paid on claiming
  static inline int bank = 0;                  // gold deposit, never below 0

  // Ties the career to the extras: booster questions of the prices and the new-career reset of
  // this record and of the achievement counters.
  // Does nothing when the hooks are in place already.
  static void InstallHooks();

  // ---- token inventory ----
  // Replaces the inventory by 1024 empty slots.
  static void InitTokens();
  // Into the first empty slot (the inventory is created when missing); kind 13 and a full
  // inventory drop the token.
  static void AddToken(eToken type);
  // Empties the first slot of that kind; false when none holds it.
  static bool RemoveToken(eToken type);
  [[nodiscard]] static bool HasToken(eToken type) { return GetTokenCount(type) > 0; }
  [[nodiscard]] static int GetTokenCount(eToken type);
  [[nodiscard]] static int GetAllTokensCount();
  // Mission token kind t is armed for the next mission; false for every other kind.
  [[nodiscard]] static bool IsUsed(int t);
  // Arms or disarms mission token kind t (nothing for other kinds).
  static void SetUsed(int t, bool armed);
  [[nodiscard]] static std::string GetTokenName(int t) { return GetTokenName(t, true); }
  // Translated name; with addActive an armed kind gets "  -  " and the armed marker.
  [[nodiscard]] static std::string GetTokenName(int t, bool addActive);
  [[nodiscard]] static std::string GetTokenDescription(int t);
  // "TOKENS/Token_<t>", with "_<nation code>" from kind 41 on.
  [[nodiscard]] static std::string GetTokenMaterialPath(int t);
  // The picture at GetTokenMaterialPath(t); none when it is missing.
  [[nodiscard]] static std::shared_ptr<eng::Material> GetTokenMaterial(int t);
  // Plane template id of token slot t (0..3) of the current nation; the kamikaze plane for 47;
  // empty for any other value.
  [[nodiscard]] static std::string GetTokenPlane(int t);
  // A token kind suited to the career for a reward, or num when none suits.
  [[nodiscard]] static eToken GetRandomTokenType();

  // ---- boosters ----
  // The first stored booster of that kind that has not expired, or none.
  [[nodiscard]] static BoosterPtr GetBooster(eBooster type);
  [[nodiscard]] static bool HasBooster(int t) { return static_cast<bool>(GetBooster(static_cast<eBooster>(t))); }
  // Extends a running booster of the kind by timeMin minutes, else starts a new one now.
  // The record is returned even when every slot was taken and it could not be stored.
  static BoosterPtr AddBooster(eBooster type, int timeMin);
  // Stores a record as given into the first empty or expired slot (save loading).
  static void AddBooster(BoosterPtr newB);
  [[nodiscard]] static int GetBoostersCount();
  // "TOKENS/Booster_<t>".
  [[nodiscard]] static std::string GetBoosterMaterialPath(int t);
  // The picture at GetBoosterMaterialPath(t); none when it is missing.
  [[nodiscard]] static std::shared_ptr<eng::Material> GetBoosterMaterial(int t);
  [[nodiscard]] static std::string GetBoosterName(int i);
  // Translated description; with addTime a running booster adds its long remaining time.
  [[nodiscard]] static std::string GetBoosterDescription(int i, bool addTime);
  // Remaining time text of a running booster; empty when it does not run.
  [[nodiscard]] static std::string GetBoosterTimeText(eBooster i, bool longFormat);
  [[nodiscard]] static std::string GetTimeLeftText(int totalMinutes, bool longFormat);
  // A booster kind for a reward, or num when none suits.
  [[nodiscard]] static eBooster GetRandomBoosterType();

  // ---- daily challenge ----
  [[nodiscard]] static bool IsActiveDC();
  [[nodiscard]] static bool IsFinishedDC() { return IsActiveDC() && dailyChallengeProgress >= dailyChallengeGoal; }
  [[nodiscard]] static bool CanStartNewDC();
  static void StartRandomDC();
  static void StartDC(int dcType);
  // Progress + 1 without a goal limit (it stops at the int limit).
  static void IncreaseProgress() { dailyChallengeProgress = eng::saturatingAdd(dailyChallengeProgress, 1); }
  // progress / goal; asked only while a challenge is active.
  [[nodiscard]] static float GetDCProgress();
  [[nodiscard]] static int GetDCReward() { return dailyChallengeReward; }
  // Task, progress and time to midnight, three lines.
  [[nodiscard]] static std::string GetDCText();
  // The reward was claimed: no challenge and one more finished.
  static void FinishDC();
  static void CloseDC() { dailyChallengeType = 0; }
  static void DevTestResetDailyChallange();
  // No challenge is active and none was started today: start one.
  static void StartDCIfNeeded();
  // Progress reports of the battle and the base.
  static void HullDestroyed(const Hull& h);
  // A won mission's reward was claimed: the bank deposit and the mission challenges.
  static void EndMission(bool solo);
  static void MakeUpgrade();
  static void LearnSkill();
  static void BuildStructure();

  // ---- premium mission ----
  [[nodiscard]] static bool IsPremiumMissionAvailable();
  static void FinishedPremiumMission();

  // ---- gold bank ----
  static void AddGoldToBank(int addVal);
  [[nodiscard]] static int GetBankValue() { return bank; }

  // ---- career ----
  // A new career: nothing kept, then a daily challenge is started when due.
  static void ResetValues();
  // Back to the program-start values (tests).
  static void resetStatics();

 private:
  static void countStep(eDailyChallenge kind);
};
