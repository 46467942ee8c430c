// The settlement of a finished mission and the base rules it uses (fuel of the planes that
// fly, crew, upkeep, healing and repair), as members of the career.
#include <algorithm>
#include <cstddef>

#include "core/economy.hpp"
#include "core/player.hpp"
#include "core/premium.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "missions/mission_generator.hpp"

void Player::EndMission() {
  if (MissionGenerator::customMission && MissionGenerator::customMissionIsTest) {
    // Editor test flights must leave the career exactly as it was.
    MissionGenerator::MissionFinished();
    eng::log::info("Player.EndMission() - test mode");
    return;
  }
  if (!MissionGenerator::customMission) finishedMissions = eng::saturatingAdd(finishedMissions, 1);

  struct Spent {
    bool armed;
    eToken token;
  };
  const Spent spent[] = {
      {MissionGenerator::bombersAssist, eToken::callBombers}, {MissionGenerator::fightersAssist, eToken::callFighters},
      {MissionGenerator::usePlane1, eToken::usePlane1},       {MissionGenerator::usePlane2, eToken::usePlane2},
      {MissionGenerator::usePlane3, eToken::usePlane3},       {MissionGenerator::usePlane4, eToken::usePlane4},
      {MissionGenerator::useKamikaze, eToken::useKamikaze},
  };
  for (const Spent& s : spent)
    if (s.armed) (void)Premium::RemoveToken(s.token);
  MissionGenerator::ResetTokens();

  MissionGenerator::MissionFinished();
  if (communityMode) return;

  const int fuel = GetFuelAmountForPlanes();
  eng::log::info("Player.EndMission() - deduct fuel:{}", fuel);
  AddFuel(eng::saturatingSub(0, fuel));

  // From the last resource to the first; a reward of 0 or less is never subtracted.
  const auto& reward = MissionGenerator::reward;
  auto rewardOf = [&](eCash c) {
    const auto i = static_cast<std::size_t>(c);
    return i < reward.size() ? reward[i] : 0;
  };
  if (rewardOf(eCash::exp) >= 1) AddExp(rewardOf(eCash::exp));
  if (rewardOf(eCash::fuel) >= 1) AddFuel(rewardOf(eCash::fuel));
  if (rewardOf(eCash::silver) >= 1) AddSilver(rewardOf(eCash::silver));
  if (rewardOf(eCash::gold) >= 1) AddGold(rewardOf(eCash::gold));

  AddSilver(-BaseCost());
  (void)HealAll();
  repairsDone = 0;
}

int Player::GetFuelAmountForPlanes() {
  if (basicMode || planes.empty()) return 0;
  int sum = 0;
  for (const auto& p : planes)
    if (p && p->state == ePlaneState::fly && p->HasPilots()) sum = eng::saturatingAdd(sum, p->GetFuel());
  if (MissionGenerator::IsOurBaseMission()) sum /= 10;
  return sum;
}

// Structure counts have no upper limit in a save, so the sums stop at the int limit.
int Player::GetCrewCount() {
  using eng::saturatingAdd, eng::saturatingMul;
  int crew = saturatingMul(4, GetBuildingsCount(eBuilding::hangar));
  crew = saturatingAdd(crew, saturatingMul(6, GetBuildingsCount(eBuilding::workshop)));
  crew = saturatingAdd(crew, saturatingMul(3, GetBuildingsCount(eBuilding::aa)));
  return saturatingAdd(crew, GetBuildingsCount(eBuilding::baloon) >= 1 ? 18 : 10);
}

int Player::BaseCost() {
  const float share = (100.0f - 10.0f * static_cast<float>(GetSkill(eSkills::baseCosts))) / 100.0f;
  using eng::saturatingAdd, eng::saturatingMul;
  const int crewAndPlanes = saturatingAdd(saturatingMul(3, GetCrewCount()), saturatingMul(10, GetPlanesCount()));
  const int people = saturatingAdd(crewAndPlanes, saturatingMul(5, GetPilotsCount()));
  // Skill levels beyond the screens' limit would make the share negative: the upkeep never pays.
  return std::max(Economy::Truncate(share * static_cast<float>(people)), 0);
}

bool Player::HealAll() {
  bool healed = false;
  for (const auto& p : pilots) {
    if (p && p->IsWounded()) {
      p->Heal();
      healed = true;
    }
  }
  return healed;
}

bool Player::FixAll() {
  bool fixed = false;
  for (const auto& p : planes) {
    if (p && p->IsDamaged()) {
      p->FinishRepair();
      fixed = true;
    }
  }
  return fixed;
}
