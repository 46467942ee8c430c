// The reward of a generated mission. The figures themselves come with the reward rules; until
// then a mission carries the four empty slots, and the briefing shows no reward texts.
#include "missions/mission_generator.hpp"

void MissionGenerator::GenerateReward() { ReGenerateReward(); }

void MissionGenerator::ReGenerateReward() {
  if (reward.size() < 4) reward.resize(4, 0);
}

void MissionGenerator::PrintReward() {}
