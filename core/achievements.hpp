// The career's 42 achievements: tiers of a counter (kills, missions, skills, planes, balloons,
// anti-aircraft guns) that each pay a fixed gold reward once claimed.
//
// The kill and solo-mission counters belong to the career and go into the nation save; the
// claimed flags are kept for the whole run and rebuilt when the player picks a nation, so a
// tier already reached at that moment counts as claimed and pays nothing.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/scene/reflect.hpp"

class Hull;
namespace eng {
class Material;
}

// Which counter an achievement watches.
enum class eAchievementType : int {
  none = 0,
  destroyPlanes = 1,
  destroyFighters = 2,
  destroyBombers = 3,
  destroyVechicles = 4,
  destroyShips = 5,
  destroyStructures = 6,
  finishMissions = 7,
  finishSoloMissions = 8,
  skills = 9,
  planes = 10,
  baloons = 11,
  AA = 12,
  num = 13,
};

class Achievements {
 public:
  static constexpr int kCount = 42;

  // ---- static state, in declaration order ----
  static const std::array<int, kCount> aReward;     // gold per achievement
  static const std::array<int, kCount> aGoal;       // steps of the tier
  static const std::array<int, kCount> aBaseGoal;   // counter value where the tier begins
  static const std::array<int, kCount> aType;       // eAchievementType per achievement
  static inline std::array<int, kCount> aClosed{};  // 1 claimed, 0 not
  static const std::array<const char*, 13> aName;   // description key by kind
  static const std::array<eAchievementType, 3> advancedModeAchievements;
  // Career counters; the nation save keeps exactly these six, in this order.
  static inline int destroyedFighters = 0;
  static inline int destroyedBombers = 0;
  static inline int destroyedShips = 0;
  static inline int destroyedVechicles = 0;
  static inline int destroyedStructures = 0;
  static inline int finishedMissionsSolo = 0;

  // Every operation below takes an achievement index t in 0..41.
  [[nodiscard]] static int Num() { return kCount; }
  // Raw counter of t's kind; 0 for the advanced-mode kinds in basic mode.
  [[nodiscard]] static int GetProgress2(int t);
  [[nodiscard]] static bool IsAdvancedModeOnly(eAchievementType t);
  // Progress inside the tier, 0 or more.
  [[nodiscard]] static int GetProgress(int t);
  // Progress share of the tier, 0..1.
  [[nodiscard]] static float GetProgressF(int t);
  // Mean share over all 42.
  [[nodiscard]] static float GetTotalProgressF();
  [[nodiscard]] static bool IsClosed(int t) { return aClosed[static_cast<std::size_t>(t)] > 0; }
  static void CloseAchievement(int t) { aClosed[static_cast<std::size_t>(t)] = 1; }
  [[nodiscard]] static bool IsReadyToClaim(int t) { return !IsClosed(t) && GetProgressF(t) >= 1.0f; }
  // Lowest index ready to claim, or -1.
  [[nodiscard]] static int FindAchievementToClaim();
  [[nodiscard]] static int GetReward(int t) { return aReward[static_cast<std::size_t>(t)]; }
  // Translated title "tAchievement_<t>".
  [[nodiscard]] static std::string GetAName(int t);
  // "TOKENS/Achievement_<t>".
  [[nodiscard]] static std::string GetMaterialPath(int t);
  // The picture; none when it is missing.
  [[nodiscard]] static std::shared_ptr<eng::Material> GetMaterial(int t);
  // The goal line and either the fulfilled mark or the progress.
  [[nodiscard]] static std::string GetDescription(int t);
  // A destroyed enemy: one more of its kind (balloons and bridges count nothing).
  static void HullDestroyed(const Hull& h);
  // A won mission's reward was claimed.
  static void EndMission(bool solo);
  // The six counters to 0; the claimed flags stay.
  static void ResetValues();
  // The nation was picked: every tier reached so far counts as claimed, every other as open.
  // Called by the nation buttons of the nation choice screen right after Player::SetNation
  // (that screen comes with the menus).
  static void Init_FromInitNationOnClick();
  // Back to the program-start values (tests).
  static void resetStatics();
};
