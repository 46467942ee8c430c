// The tutorial step of the career: one number that screens, rewards and purchases read.
//
// A new career starts at step 0; steps 100 and above mean the tutorial is finished, and 101
// (`eTutorial::num`) switches it off for user missions. The career sets and reads the step; the
// `Tutorial` component, placed in the base scene and in the mission scene, advances it: in flight
// it watches the player's flying and shows one notice per step, in the base it opens message
// boxes and waits for the player to open the right windows.
//
// Each pass of the two step tables is a plain function of what the game shows at that moment
// (`FlightView`, `BaseView`) and says what to do (`MissionTick`, `BaseTick`); the component's
// timed tasks read the game into a view and carry the actions out. The tables can so be checked
// case by case without flying or clicking.
#pragma once

#include <string>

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

ENG_ENUM_NAMES(eTutorial, {"activateSteering", 0}, {"turnThePlane", 1}, {"approachEnemyFighters", 2},
               {"lockFighter", 3}, {"shootFighter", 4}, {"lockSecondFighter", 5}, {"shootSecondFighter", 6},
               {"destroyAllFighters", 7}, {"firstBase", 10}, {"closeMsgBoxBA", 11}, {"closeMsgBoxBB", 12},
               {"startMission2", 13}, {"activateSteering2", 19}, {"approachBombTarget", 20}, {"switchToBombs", 21},
               {"dropBomb", 22}, {"bombingDone", 23}, {"secondBase", 30}, {"openHangar", 31}, {"closeText", 32},
               {"setupPlane", 33}, {"startMission3", 34}, {"activateSteering3", 39}, {"switchToOtherPlane", 40},
               {"_unused_switchBackToFirstPlane", 41}, {"ordersInfo", 42}, {"destroyTargets", 43}, {"thirdBase", 50},
               {"manageResources", 51}, {"raiseStructures", 52}, {"learnSkills", 53}, {"trainPilots", 54},
               {"upgradePlanes", 55}, {"buyPlanes", 56}, {"recruitPilots", 57}, {"lastBase", 58},
               {"tmpResourcesStep", 59}, {"tmpRaiseStructures", 60}, {"startMission4", 62}, {"startMission5", 63},
               {"learnSkillsDone", 64}, {"trainPilotsDone", 65}, {"upgradePlanesDone", 66}, {"endTutorialMission", 60},
               {"endTutorialBase", 100}, {"num", 101});

// What the mission tutorial looks at in one pass.
struct FlightView {
  bool steering = false;                 // the player's steering is active
  float heading = 0;                     // the flown plane's heading, degrees
  float nearestEnemyAirDistSqr = 1e30f;  // squared distance to the nearest enemy air target
  bool aiming = false;                   // a target is locked
  int destroyedEnemyPlanes = 0;          // enemy planes down since the tutorial object started
  bool primaryCompleted = false;         // the mission's primary objectives are done
  bool bombMode = false;                 // bombs are selected
  int bombsInBay = 0;                    // bombs aboard the flown plane; -1 without a bomb bay
  const void* plane = nullptr;           // identity of the flown plane
};

// What one pass of the mission tutorial asks for: the wait before the next pass and one more
// bomb for the flown plane.
struct MissionTick {
  float waitAfter = 0.1f;
  bool addBomb = false;
};

// What the base tutorial looks at in one pass.
struct BaseView {
  bool messageBoxOpen = false;
  bool advancedMode = false;
  bool gamepad = false;  // the interface is driven by a gamepad
  int finishedMissions = 0;
  bool hangarView = false;
  bool firstPlaneFlies = false;  // the first and second owned planes are set to fly
  bool secondPlaneFlies = false;
  bool resourcesOpen = false;
  bool structuresOpen = false;
  int skillsLearnt = 0;  // commander skills
  bool learnWindowActive = false;
  int maxPilotLevelsSum = 0;
  bool trainWindowActive = false;
  bool anyPlaneUpgraded = false;
  bool upgradeWindowActive = false;
  int nonPremiumPlanes = 0;
  int pilots = 0;
  int fuel = 0;
  int freePlaneMaxPrice = 0;
};

// What one pass of the base tutorial asks for, in this order: wait for an open message box to
// close (the pass is then repeated a frame later and nothing else happened), open a message box,
// raise the balloon structure to 3, set the first owned plane to stay and the second to fly, add
// fuel, give the gamepad focus to the hangar tab and hand over to the briefing.
struct BaseTick {
  bool waitForMessageBox = false;
  std::string messageKey;  // translation key of the box to open, or empty
  int messageArg = -1;     // the box's one number argument, -1 for none
  bool raiseBalloon = false;
  bool setupPlanes = false;
  int addFuel = 0;
  bool focusHangar = false;
  bool handOverToBriefing = false;
};

class Tutorial : public eng::Component {
  ENG_COMPONENT(Tutorial, eng::Component)
 public:
  // ---- static state of the run ----
  // The step of the current career; it may also hold values without a member.
  static inline int step = 0;
  // Enemy planes destroyed since a Tutorial object started (the damage model counts them).
  static inline int destroyedEnemyPlanesCount = 0;
  // The current step's explanation is still to be shown.
  static inline bool showInfo = true;

  // ---- set in the scene (base) ----
  eng::Ref<eng::SceneObject> learnWindow;    // commander skills
  eng::Ref<eng::SceneObject> upgradeWindow;  // plane upgrades
  eng::Ref<eng::SceneObject> trainWindow;    // pilot training
  // The plane grid's close button, clicked with the hangar's when the gamepad is handed over to
  // the briefing.
  eng::Ref<eng::SceneObject> planesCloseButton;

  // ---- run time ----
  int lastShow = -1;              // the step whose notice was shown last
  float heading = 0;              // the plane's heading when steering began
  const void* myPlane = nullptr;  // the plane flown when the third mission's steering began
  int pilotsCount = 0;            // pilots when the base tutorial started

  [[nodiscard]] static int GetStep() { return step; }
  static void SetStep(int s) { step = s; }
  static void SetStep(eTutorial s) { step = static_cast<int>(s); }
  static void SetNextStep() { step += 1; }
  static void SetPrevStep() { step -= 1; }
  // The step is done: on to the next one, which explains itself.
  static void StepFinished() {
    SetNextStep();
    showInfo = true;
  }
  static void Log(const std::string&) {}
  // Step 100 or more.
  [[nodiscard]] static bool IsFinished() { return step >= static_cast<int>(eTutorial::endTutorialBase); }
  // The plane shop is open to the player after the upgrade step, except while the tutorial
  // sends the player out on its fourth and fifth missions.
  [[nodiscard]] static bool ShowPlanesShop() {
    return step > static_cast<int>(eTutorial::upgradePlanes) && step != static_cast<int>(eTutorial::startMission4) &&
           step != static_cast<int>(eTutorial::startMission5);
  }
  // The pilots screen is open to the player: from the recruiting step on, except while the
  // tutorial sends the player out on its fourth and fifth missions.
  [[nodiscard]] static bool ShowPilots() {
    return step >= static_cast<int>(eTutorial::recruitPilots) && step != static_cast<int>(eTutorial::startMission4) &&
           step != static_cast<int>(eTutorial::startMission5);
  }
  // The mission's skip button: a career with at most two planes besides the premium ones gets
  // 100 gold, fewer than three finished missions become three, basic mode raises the balloon
  // structure to level 3, and the tutorial is finished.
  static void SkipTutorial();
  // At a mission's start: in a career that has finished no mission yet, outside a user mission,
  // the tutorial's two opening radio clips are queued ("Tutorial_AAA", then "Tutorial_BBB") and
  // the answer is true; otherwise nothing happens and the answer is false.
  static bool RadioOnMissionStart();
  // A free plane was bought in the base: once the career holds three planes besides the
  // premium ones, the step moves on (advanced mode) or jumps to the last base step (basic mode),
  // and the next step explains itself.
  static void AfterPurchasedFreePlane();
  // Raises the balloon structure one level at a time, without payment, until it stands at 3.
  static void RaiseBalloonToThree();

  // The mission a career flies decides where its flight tutorial starts: the first three
  // missions start at steps 0, 19 and 39; later ones keep the step. Nothing once finished.
  static void ResetTutorialMission(int finishedMissions);
  // Entering the base puts the step where that visit's lesson begins, by the missions finished
  // (a player may leave the base half-way and fly); nothing once finished.
  static void ResetTutorialBase(int finishedMissions, bool advancedMode, int maxPilotLevelsSum);
  // The largest sum of the four skill levels of any owned pilot; 0 without pilots.
  [[nodiscard]] static int GetMaxPilotLevelsSum();
  // Any owned plane carries an upgrade.
  [[nodiscard]] static bool IsAnyPlaneUpgraded();
  // The angle between two headings, 0 to 180 degrees (350 and 10 are 20 apart); 0 when either
  // is not a finite number.
  [[nodiscard]] static float HeadingDifference(float a, float b);
  // The translation key of the first mission's steering notice for the controls in use.
  [[nodiscard]] static std::string StepOneNoticeKey(bool gamepad, bool accelerometer, bool console, bool virtualStick);

  // One pass of the mission tutorial at the current step (the notice is Show's). The task waits
  // kBombLessonDelay before the pass at step 20.
  [[nodiscard]] MissionTick MissionStep(const FlightView& v);
  static constexpr float kBombLessonDelay = 1;
  // One pass of the base tutorial at the current step.
  [[nodiscard]] BaseTick BaseStep(const BaseView& v);
  // The in-flight notice of the current step, once per step.
  void Show(bool steering);

  static void resetStatics() {
    step = 0;
    destroyedEnemyPlanesCount = 0;
    showInfo = true;
  }

  void start() override;

 private:
  eng::Task startUpTask();
  eng::Task missionTask();
  eng::Task baseTask();
  eng::Task handOverToBriefing();
  [[nodiscard]] FlightView readFlight() const;
  [[nodiscard]] BaseView readBase() const;
};

// Finishes its step when its object is shown: a window that ends a lesson carries one.
class TutorialFinishStep : public eng::Component {
  ENG_COMPONENT(TutorialFinishStep, eng::Component)
 public:
  eTutorial step = eTutorial::activateSteering;

  void onEnable() override;
};

// The tutorial's pointing hand wears the arrow material "UI/UI_hand_arrow" on the desktop macOS
// build outside the store edition; elsewhere it keeps its own.
class TutorialHandMaterial : public eng::Component {
  ENG_COMPONENT(TutorialHandMaterial, eng::Component)
 public:
  void awake() override;
};
