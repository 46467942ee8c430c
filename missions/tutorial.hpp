// The tutorial step of the career: one number that screens, rewards and purchases read.
//
// A new career starts at step 0; steps 100 and above mean the tutorial is finished, and 101
// (`eTutorial::num`) switches it off for user missions. The component that walks the player
// through the steps in the base and in flight is added with the tutorial itself; the career
// only sets and reads the step.
#pragma once

#include "engine/scene/reflect.hpp"

enum class eTutorial : int {
  activateSteering = 0,
  turnThePlane = 1,
  approachEnemyFighters = 2,
  lockFighter = 3,
  shootFighter = 4,
  lockSecondFighter = 5,
  shootSecondFighter = 6,
  destroyAllFighters = 7,
  firstBase = 10,
  closeMsgBoxBA = 11,
  closeMsgBoxBB = 12,
  startMission2 = 13,
  activateSteering2 = 19,
  approachBombTarget = 20,
  switchToBombs = 21,
  dropBomb = 22,
  bombingDone = 23,
  secondBase = 30,
  openHangar = 31,
  closeText = 32,
  setupPlane = 33,
  startMission3 = 34,
  activateSteering3 = 39,
  switchToOtherPlane = 40,
  _unused_switchBackToFirstPlane = 41,
  ordersInfo = 42,
  destroyTargets = 43,
  thirdBase = 50,
  manageResources = 51,
  raiseStructures = 52,
  learnSkills = 53,
  trainPilots = 54,
  upgradePlanes = 55,
  buyPlanes = 56,
  recruitPilots = 57,
  lastBase = 58,
  tmpResourcesStep = 59,
  tmpRaiseStructures = 60,
  startMission4 = 62,
  startMission5 = 63,
  learnSkillsDone = 64,
  trainPilotsDone = 65,
  upgradePlanesDone = 66,
  endTutorialMission = 60,
  endTutorialBase = 100,
  num = 101,
};

class Tutorial : public eng::Component {
  ENG_COMPONENT(Tutorial, eng::Component)
 public:
  // The step of the current career; it may also hold values without a member.
  static inline int step = 0;

  [[nodiscard]] static int GetStep() { return step; }
  static void SetStep(int s) { step = s; }
  static void SetStep(eTutorial s) { step = static_cast<int>(s); }
  // Step 100 or more.
  [[nodiscard]] static bool IsFinished() { return step >= static_cast<int>(eTutorial::endTutorialBase); }
  // The pilots screen is open to the player: from the recruiting step on, except while the
  // tutorial sends the player out on its fourth and fifth missions.
  [[nodiscard]] static bool ShowPilots() {
    return step >= static_cast<int>(eTutorial::recruitPilots) && step != static_cast<int>(eTutorial::startMission4) &&
           step != static_cast<int>(eTutorial::startMission5);
  }
  // At a mission's start: in a career that has finished no mission yet, outside a user mission,
  // the tutorial's two opening radio clips are queued ("Tutorial_AAA", then "Tutorial_BBB") and
  // the answer is true; otherwise nothing happens and the answer is false.
  static bool RadioOnMissionStart();
  // A free plane was bought in the base: once the career holds three planes besides the
  // premium ones, the step moves on (advanced mode) or jumps to the last base step (basic mode),
  // and the next step explains itself.
  static void AfterPurchasedFreePlane();
  // The current step's explanation is still to be shown.
  static inline bool showInfo = false;
  // Back to the program-start values (tests).
  static void resetStatics() {
    step = 0;
    showInfo = false;
  }
};
