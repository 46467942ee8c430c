#include "missions/mission_generator.hpp"

#include <cstddef>

#include "engine/math/mathf.hpp"

void MissionGenerator::Init() {
  campaignID = 0;
  missionID.assign(kCampaignKinds, 0);
}

void MissionGenerator::MissionFinished() {
  if (customMission) return;  // user campaigns count their progress in the common save
  if (campaignID < 0 || campaignID >= static_cast<int>(missionID.size())) return;
  // A stored progress can hold any int: it stops at the limit rather than wrapping.
  int& done = missionID[static_cast<std::size_t>(campaignID)];
  done = eng::saturatingAdd(done, 1);
}

void MissionGenerator::ResetTokens() {
  bombersAssist = fightersAssist = false;
  usePlane1 = usePlane2 = usePlane3 = usePlane4 = false;
  useKamikaze = false;
}

void MissionGenerator::resetStatics() {
  customMission = customMissionIsTest = ourBaseMission = missingEquipment = false;
  ResetTokens();
  campaignID = -1;
  missionID.clear();
  countryID = 0;
  areaType = eCondition::england;
  reward.clear();
}

ENG_REFLECT(MissionGenerator) {}
