#include "missions/tutorial.hpp"

#include "core/player.hpp"
#include "missions/mission_generator.hpp"
#include "missions/radio.hpp"

bool Tutorial::RadioOnMissionStart() {
  if (MissionGenerator::customMission || Player::finishedMissions > 0) return false;
  Radio::MessageT("Tutorial_AAA");
  Radio::MessageT("Tutorial_BBB");
  return true;
}

ENG_REFLECT(Tutorial) {}
