#include "missions/mission_generator.hpp"

#include <cstddef>

void MissionGenerator::Init() {
  campaignID = 0;
  missionID.assign(kCampaignKinds, 0);
}

void MissionGenerator::MissionFinished() {
  if (customMission) return;  // user campaigns count their progress in the common save
  if (campaignID < 0 || campaignID >= static_cast<int>(missionID.size())) return;
  ++missionID[static_cast<std::size_t>(campaignID)];
}

void MissionGenerator::ResetTokens() {
  bombersAssist = fightersAssist = false;
  usePlane1 = usePlane2 = usePlane3 = usePlane4 = false;
  useKamikaze = false;
}

void MissionGenerator::resetStatics() {
  customMission = customMissionIsTest = ourBaseMission = false;
  ResetTokens();
  campaignID = -1;
  missionID.clear();
  countryID = 0;
  areaType = eCondition::england;
  reward.clear();
}

ENG_REFLECT(MissionGenerator) {}
