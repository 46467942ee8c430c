#include "missions/mission_generator.hpp"

void MissionGenerator::Init() {
  campaignID = 0;
  missionID.assign(kCampaignKinds, 0);
}

void MissionGenerator::resetStatics() {
  campaignID = -1;
  missionID.clear();
  countryID = 0;
  areaType = eCondition::england;
  reward.clear();
}

ENG_REFLECT(MissionGenerator) {}
