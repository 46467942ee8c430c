/*
 * Turns career counters into tiered achievements that can be claimed. HullDestroyed and EndMission
 * raise the counters kept here, while missions, skills, planes and buildings are read from Player.
 * For an index t, aType picks the counter, aBaseGoal is subtracted from it and aGoal scales the
 * rest to a share; a full share with no claimed flag makes the tier ready. The tables, the claimed
 * flags and the title and picture names share that index, so moving a tier means moving its entry
 * in all of them.
 */
#include "core/achievements.hpp"

#include <algorithm>

#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/math/mathf.hpp"
#include "engine/render/material.hpp"
#include "engine/res/resources.hpp"
#include "flight/hull.hpp"

namespace {
using A = eAchievementType;
// The enum class does not convert to int by itself, and aType stores plain ints.
constexpr int k(A a) { return static_cast<int>(a); }
}  // namespace

// The first tiers of the two mission kinds stand last (40, 41), so screens and the claim
// search meet them after the others.
const std::array<int, Achievements::kCount> Achievements::aType = {
    k(A::destroyPlanes),
    k(A::destroyPlanes),
    k(A::destroyPlanes),
    k(A::destroyPlanes),
    k(A::destroyFighters),
    k(A::destroyFighters),
    k(A::destroyFighters),
    k(A::destroyFighters),
    k(A::destroyBombers),
    k(A::destroyBombers),
    k(A::destroyBombers),
    k(A::destroyBombers),
    k(A::destroyVechicles),
    k(A::destroyVechicles),
    k(A::destroyVechicles),
    k(A::destroyVechicles),
    k(A::destroyShips),
    k(A::destroyShips),
    k(A::destroyShips),
    k(A::destroyShips),
    k(A::destroyStructures),
    k(A::destroyStructures),
    k(A::destroyStructures),
    k(A::destroyStructures),
    k(A::finishMissions),
    k(A::finishMissions),
    k(A::finishMissions),
    k(A::finishSoloMissions),
    k(A::finishSoloMissions),
    k(A::finishSoloMissions),
    k(A::skills),
    k(A::skills),
    k(A::skills),
    k(A::planes),
    k(A::planes),
    k(A::planes),
    k(A::baloons),
    k(A::baloons),
    k(A::AA),
    k(A::AA),
    k(A::finishMissions),
    k(A::finishSoloMissions),
};
// For the kill, mission and skill kinds a tier begins at the sum of the goals before it: planes
// have goals 30, 90 and 250, so the bases run 0, 30, 120, 370. The first mission tiers at 40 and
// 41 have goals 8 and 5, which is why indices 24 and 27 begin at 8 and 5. Owned planes, balloons
// and guns keep base 0, so their goals are total counts. Changing a goal in a summed chain means
// changing the later bases too.
const std::array<int, Achievements::kCount> Achievements::aBaseGoal = {
    0,  30, 120, 370, 0,  50, 150, 350, 0,  20, 95, 245, 0, 30, 90, 200, 0, 15, 55, 135, 0,
    10, 35, 100, 8,   28, 78, 5,   15,  45, 0,  5,  15,  0, 0,  0,  0,   0, 0,  0,  0,   0,
};
const std::array<int, Achievements::kCount> Achievements::aGoal = {
    30, 90, 250, 500, 50, 100, 200, 500, 20, 75, 150, 300, 30, 60, 110, 200, 15, 40, 80, 150, 10,
    25, 65, 100, 20,  50, 100, 10,  30,  60, 5,  10,  25,  4,  6,  8,   3,   6,  3,  6,  8,   5,
};
const std::array<int, Achievements::kCount> Achievements::aReward = {
    40, 70,  90,  100, 40, 70,  90, 100, 40,  75, 100, 150, 35, 65, 85,  120, 45, 80, 110, 160, 30,
    70, 110, 200, 60,  90, 140, 60, 95,  120, 50, 80,  120, 50, 70, 100, 30,  80, 45, 60,  40,  35,
};
// Indexed by the enum's value, so the order must follow eAchievementType; slot 0 belongs to none,
// which no tier uses.
const std::array<const char*, 13> Achievements::aName = {
    "",
    "tAchievementDestroyPlanes",
    "tAchievementDestroyFighters",
    "tAchievementDestroyBombers",
    "tAchievementDestroyVechicles",
    "tAchievementDestroyShips",
    "tAchievementDestroyStructures",
    "tAchievementFinishMissions",
    "tAchievementFinishSoloMissions",
    "tAchievementSkills",
    "tAchievementPlanes",
    "tAchievementBaloons",
    "tAchievementAA",
};
const std::array<eAchievementType, 3> Achievements::advancedModeAchievements = {A::skills, A::baloons, A::AA};

int Achievements::GetProgress2(int t) {
  const auto kind = static_cast<A>(aType[static_cast<std::size_t>(t)]);
  // Reading 0 here keeps these tiers from becoming ready in basic mode, whatever Player holds;
  // flags already claimed are not touched.
  if (Player::basicMode && IsAdvancedModeOnly(kind)) return 0;
  switch (kind) {
    // Planes have no counter of their own: each fighter or bomber kill also advances this kind
    // through the sum.
    case A::destroyPlanes: return eng::saturatingAdd(destroyedFighters, destroyedBombers);
    case A::destroyFighters: return destroyedFighters;
    case A::destroyBombers: return destroyedBombers;
    case A::destroyVechicles: return destroyedVechicles;
    case A::destroyShips: return destroyedShips;
    case A::destroyStructures: return destroyedStructures;
    case A::finishMissions: return Player::finishedMissions;
    case A::finishSoloMissions: return finishedMissionsSolo;
    case A::skills: return Player::GetAllSkillsCount();
    case A::planes: return Player::GetPlanesCount();
    case A::baloons: return Player::GetBuildingsCount(eBuilding::baloon);
    case A::AA: return Player::GetBuildingsCount(eBuilding::aa);
    default: return 0;
  }
}

bool Achievements::IsAdvancedModeOnly(eAchievementType t) {
  return std::find(advancedModeAchievements.begin(), advancedModeAchievements.end(), t) !=
         advancedModeAchievements.end();
}

int Achievements::GetProgress(int t) {
  // Below the tier's base the difference is negative and becomes 0. With 200 planes destroyed,
  // tier 2 (base 120) gives 80 and tier 3 (base 370) gives 0. There is no upper cap here.
  return std::max(0, eng::saturatingSub(GetProgress2(t), aBaseGoal[static_cast<std::size_t>(t)]));
}

float Achievements::GetProgressF(int t) {
  const int p = GetProgress(t);
  const int goal = aGoal[static_cast<std::size_t>(t)];
  if (p <= 0) return 0.0f;
  if (p > goal) return 1.0f;
  // At p equal to goal the division gives exactly 1.0, which the >= 1.0f tests for a finished tier
  // rely on. With p = 80 and goal 250 the share is 0.32.
  return static_cast<float>(p) / static_cast<float>(goal);
}

float Achievements::GetTotalProgressF() {
  float sum = 0.0f;
  // Each tier weighs the same whatever its goal, and claimed flags play no part: 21 full tiers and
  // 21 untouched ones give 0.5.
  for (int t = 0; t < kCount; ++t) sum += GetProgressF(t);
  return sum / static_cast<float>(kCount);
}

int Achievements::FindAchievementToClaim() {
  for (int t = 0; t < kCount; ++t)
    if (IsReadyToClaim(t)) return t;
  return -1;
}

std::string Achievements::GetAName(int t) { return Trl::Get("tAchievement_" + std::to_string(t)); }

std::string Achievements::GetMaterialPath(int t) { return "TOKENS/Achievement_" + std::to_string(t); }

std::shared_ptr<eng::Material> Achievements::GetMaterial(int t) {
  return eng::Resources::current().load<eng::Material>(GetMaterialPath(t));
}

std::string Achievements::GetDescription(int t) {
  const auto i = static_cast<std::size_t>(t);
  std::string text = Trl::GetFormat(aName[static_cast<std::size_t>(aType[i])], aGoal[i]);
  text += "\n";
  // A claimed tier stays fulfilled even if its counter has since dropped, for example through
  // ResetValues. The progress line is therefore reached only while the progress is below the goal.
  if (IsClosed(t) || IsReadyToClaim(t))
    text += Trl::Get("tAchievementFullFilled");
  else
    text += Trl::GetFormat("tAchievementProgress", GetProgress(t), aGoal[i]);
  return text;
}

void Achievements::HullDestroyed(const Hull& h) {
  // Counters of a long career stop at the int limit rather than wrap.
  const auto countOne = [](int& counter) { counter = eng::saturatingAdd(counter, 1); };
  switch (h.hullType) {
    case eHull::vehicle: countOne(destroyedVechicles); break;
    // The radar mark alone separates the two plane counters: diamond is a bomber, any other mark a
    // fighter.
    case eHull::plane: countOne(h.radarType == eRadarType::diamond ? destroyedBombers : destroyedFighters); break;
    case eHull::ship: countOne(destroyedShips); break;
    case eHull::building: countOne(destroyedStructures); break;
    default: break;  // balloons and bridges count nothing
  }
}

void Achievements::EndMission(bool solo) {
  // Only the solo count is kept here; finishMissions reads Player::finishedMissions, which this
  // call leaves alone.
  if (solo) finishedMissionsSolo = eng::saturatingAdd(finishedMissionsSolo, 1);
}

void Achievements::ResetValues() {
  destroyedFighters = destroyedBombers = destroyedShips = 0;
  destroyedVechicles = destroyedStructures = finishedMissionsSolo = 0;
}

void Achievements::Init_FromInitNationOnClick() {
  // Overwrites every flag, so the counters and Player must already hold the chosen nation's
  // values; otherwise the flags would reflect the previous career.
  for (int t = 0; t < kCount; ++t) aClosed[static_cast<std::size_t>(t)] = GetProgressF(t) >= 1.0f ? 1 : 0;
}

void Achievements::resetStatics() {
  aClosed.fill(0);
  ResetValues();
}
