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

void Tutorial::AfterPurchasedFreePlane() {
  // The tutorial's purchase step starts the career with two planes of its own.
  if (Player::GetNonPremiumPlanesCount() < 3) return;
  step = Player::advancedMode ? step + 1 : static_cast<int>(eTutorial::lastBase);
  showInfo = true;
}

ENG_REFLECT(Tutorial) {}
