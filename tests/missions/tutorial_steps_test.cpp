// The tutorial's step tables as plain passes: what each step waits for in flight and in the base,
// where entering a mission or the base puts the step, the heading wrap of the first turn, the
// notice of step 1, and the two whole courses a player who does what each step asks walks through.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "missions/tutorial.hpp"

namespace {

// The current step and `showInfo` are statics of `Tutorial`, so they outlive any one test object.
// Clearing them on both sides of each test keeps a test from starting on a step that an earlier
// one left behind.
class TutorialSteps : public ::testing::Test {
 protected:
  // `tut` is already built when this body runs, so the reset has the last word on the statics
  // whatever building a `Tutorial` does to them.
  TutorialSteps() { Tutorial::resetStatics(); }
  ~TutorialSteps() override { Tutorial::resetStatics(); }
  // Carries the per-object memory that the tables write directly: `heading`, `myPlane` and
  // `pilotsCount`. The step itself is not in here, which is why the tests go through
  // `Tutorial::SetStep`.
  Tutorial tut;
};

TEST_F(TutorialSteps, PilotsScreenAndPlaneShopOpenOutsideTheTwoMissionSteps) {
  struct Case {
    int step;
    bool pilots;
    bool shop;
  };
  // The rows sit on both sides of each edge: 55/56 for the shop, 56/57 for the pilots, then the
  // gap 62 to 63 where both shut again. Step 64 counts as open although the advanced course
  // reaches it before 62, so the check goes by number and not by course order.
  const Case cases[] = {{0, false, false}, {55, false, false}, {56, false, true},  {57, true, true},
                        {58, true, true},  {61, true, true},   {62, false, false}, {63, false, false},
                        {64, true, true},  {100, true, true},  {101, true, true},  {-5, false, false}};
  for (const Case& c : cases) {
    Tutorial::SetStep(c.step);
    EXPECT_EQ(Tutorial::ShowPilots(), c.pilots) << "step " << c.step;
    EXPECT_EQ(Tutorial::ShowPlanesShop(), c.shop) << "step " << c.step;
  }
}

TEST_F(TutorialSteps, TheTurnIsTheSmallerAngleBetweenTheHeadings) {
  struct Case {
    float a, b, angle;
  };
  // Raw differences above 180 have to fold back: 350 to 10 is 340 raw, and 360 - 340 = 20. Inputs
  // may lie outside 0 to 360: 720 is two full turns, so against 45 it gives 45, and -170 to 170
  // gives 20.
  const Case cases[] = {{350, 10, 20},   {10, 350, 20}, {0, 180, 180}, {0, 181, 179},
                        {-170, 170, 20}, {720, 45, 45}, {90, 90, 0},   {-10, 10, 20}};
  for (const Case& c : cases)
    EXPECT_NEAR(Tutorial::HeadingDifference(c.a, c.b), c.angle, 1e-3f) << c.a << " to " << c.b;
  // A heading that is not finite must count as no turn at all. The exact comparison also rejects a
  // NaN result, since NaN equals nothing, not even itself.
  EXPECT_EQ(Tutorial::HeadingDifference(std::numeric_limits<float>::quiet_NaN(), 10), 0.f);
  EXPECT_EQ(Tutorial::HeadingDifference(10, std::numeric_limits<float>::infinity()), 0.f);
}

TEST_F(TutorialSteps, MissionTable) {
  // Only the addresses matter: two distinct objects stand for two planes, and their equal values
  // play no part.
  static const int planeA = 0, planeB = 0;
  struct Case {
    const char* why;
    int step;
    // Fields a row leaves out keep their `FlightView` defaults. The rows rely on this: an empty
    // view at step 2 must read as no enemy near, and at step 0 as an untouched stick.
    FlightView v;
    int wantStep;
    // The usual pause after a pass; only the rows for steps 20, 42 and 43 expect a longer one,
    // given as the last number of the row.
    float wantWait = 0.1f;
    // Expected only at step 22 with bombs selected and 0 or 1 left in the bay. A count of -1 means
    // there is no bay, so it must not be taken for "fewer than two".
    bool addBomb = false;
  };
  // The remembered heading is 340 and the remembered plane planeA in every case.
  const Case cases[] = {
      {"waits for the stick", 0, {}, 0},
      {"steering starts", 0, {.steering = true, .heading = 340}, 1},
      {"340 to 10 is a turn of 30, not 330", 1, {.heading = 10}, 1},
      {"a turn of exactly 45 is not enough", 1, {.heading = 25}, 1},
      {"a turn of 50 across north", 1, {.heading = 30}, 2},
      {"a turn of 50 the other way", 1, {.heading = 290}, 2},
      {"enemy at 700 m is not close", 2, {.nearestEnemyAirDistSqr = 700 * 700}, 2},
      {"enemy just inside 700 m", 2, {.nearestEnemyAirDistSqr = 699 * 699}, 3},
      {"no enemy at all", 2, {}, 2},
      {"lock by aiming", 3, {.aiming = true}, 4},
      {"lock by a kill", 3, {.destroyedEnemyPlanes = 1}, 4},
      {"shooting while aiming", 4, {.aiming = true}, 4},
      {"aim lost before the kill: back", 4, {}, 3},
      {"first kill", 4, {.destroyedEnemyPlanes = 1}, 5},
      {"second lock by aiming", 5, {.aiming = true, .destroyedEnemyPlanes = 1}, 6},
      {"one kill does not lock the second", 5, {.destroyedEnemyPlanes = 1}, 5},
      {"second lock by two kills", 5, {.destroyedEnemyPlanes = 2}, 6},
      {"second aim lost: back", 6, {.destroyedEnemyPlanes = 1}, 5},
      {"second kill", 6, {.destroyedEnemyPlanes = 2}, 7},
      {"all fighters down keeps its notice", 7, {.steering = true, .destroyedEnemyPlanes = 9}, 7},
      {"bombing mission's stick", 19, {.steering = true}, 20},
      {"bomb lesson moves on and waits 6 s", 20, {}, 21, 6},
      {"bombs selected", 21, {.bombMode = true}, 22},
      {"target done before bombs were chosen", 21, {.primaryCompleted = true}, 23},
      {"bomb mode left: back", 22, {.bombsInBay = 3}, 21},
      {"one bomb left gets one more", 22, {.bombMode = true, .bombsInBay = 1}, 22, 0.1f, true},
      {"no bomb left gets one more", 22, {.bombMode = true, .bombsInBay = 0}, 22, 0.1f, true},
      {"two bombs are enough", 22, {.bombMode = true, .bombsInBay = 2}, 22},
      {"no bomb bay gets none", 22, {.bombMode = true, .bombsInBay = -1}, 22},
      {"bombing done", 22, {.primaryCompleted = true, .bombMode = true}, 23},
      {"third mission's stick", 39, {.steering = true, .plane = &planeA}, 40},
      {"same plane", 40, {.plane = &planeA}, 40},
      {"switched to the other plane skips 41", 40, {.plane = &planeB}, 42},
      {"orders info waits 10 s", 42, {}, 43, 10},
      {"targets lesson waits 15 s", 43, {}, 44, 15},
      {"44 has no member and keeps its notice", 44, {.steering = true}, 44},
      {"a base step does nothing in flight", 10, {.steering = true}, 10},
  };
  // Each row is a single pass from a freshly set step, so a step that moved two places in one call
  // would fail here. The limits are strict: 340 to 25 turns exactly 45 and stays, 340 to 30 turns
  // 50 and moves on; 700 * 700 stays, 699 * 699 moves on.
  for (const Case& c : cases) {
    Tutorial::SetStep(c.step);
    // Set again for every row because a pass may overwrite both memories: the start of steering
    // stores the heading, and step 40 stores the plane.
    tut.heading = 340;
    tut.myPlane = &planeA;
    const MissionTick t = tut.MissionStep(c.v);
    EXPECT_EQ(Tutorial::GetStep(), c.wantStep) << c.why;
    EXPECT_FLOAT_EQ(t.waitAfter, c.wantWait) << c.why;
    EXPECT_EQ(t.addBomb, c.addBomb) << c.why;
  }
  // What the passes remember: the heading when steering starts, the plane flown from then on.
  Tutorial::SetStep(0);
  (void)tut.MissionStep({.steering = true, .heading = 123});
  // The loop left 340 here, so 123 can only come from the pass in which steering began. Step 1
  // later measures the turn from this value.
  EXPECT_EQ(tut.heading, 123);
  Tutorial::SetStep(40);
  (void)tut.MissionStep({.plane = &planeB});
  // `planeA` was remembered before this pass, so the new address shows that the switch was noted
  // as well as acted on.
  EXPECT_EQ(tut.myPlane, &planeB);
}

TEST_F(TutorialSteps, BaseTable) {
  struct Case {
    const char* why;
    int step;
    BaseView v;
    // Value of the static before the pass; `wantShowInfo` is the value after it. For the
    // explaining steps, true means the text is still due: showing it while the step stays put
    // clears the flag, as with E at step 52, and moving on to a new lesson sets it again, as from
    // 60 to 53.
    bool showInfo;
    int wantStep;
    bool wantShowInfo;
    std::string message;
    // Left out, it means that no side effect is expected. The loop compares its six listed fields
    // one by one and takes the message text from `message` instead, so a key written in here would
    // go unchecked.
    BaseTick flags{};  // waitForMessageBox, raiseBalloon, setupPlanes, addFuel, focusHangar, handOver
  };
  // Three finished missions is the count at the third base. It also sits on the edge of step 55,
  // where the basic course may already upgrade while the advanced one waits for a fourth mission.
  const BaseView adv{.advancedMode = true, .finishedMissions = 3};
  const BaseView basic{.advancedMode = false, .finishedMissions = 3};
  // Takes the view by value, so a change touches only the copy and `adv` and `basic` stay the same
  // for the rows after it.
  const auto with = [](BaseView v, auto change) {
    change(v);
    return v;
  };
  const Case cases[] = {
      {"first base, basic: balloon, planes, fuel to 600",
       10,
       {.fuel = 100},
       true,
       11,
       true,
       "t_Tutorial_BA",
       {.raiseBalloon = true, .setupPlanes = true, .addFuel = 500}},
      {"first base, advanced, 600 fuel already",
       10,
       {.advancedMode = true, .fuel = 600},
       true,
       11,
       true,
       "t_Tutorial_BA",
       {.setupPlanes = true}},
      {"599 fuel gets one more",
       10,
       {.advancedMode = true, .fuel = 599},
       true,
       11,
       true,
       "t_Tutorial_BA",
       {.setupPlanes = true, .addFuel = 1}},
      {"BA still open", 11, {.messageBoxOpen = true}, true, 11, true, ""},
      {"BA closed opens BB", 11, {}, true, 12, true, "t_Tutorial_BB"},
      {"BB closed", 12, {}, true, 13, true, ""},
      {"start mission 2 waits for the flight", 13, {}, true, 13, true, ""},
      {"second base with a gamepad, fuel to 900",
       30,
       {.gamepad = true, .fuel = 899},
       true,
       31,
       true,
       "t_Tutorial_CA",
       {.setupPlanes = true, .addFuel = 1, .focusHangar = true}},
      {"second base with 900 fuel", 30, {.fuel = 900}, true, 31, true, "t_Tutorial_CA", {.setupPlanes = true}},
      {"hangar not yet open", 31, {}, true, 31, true, ""},
      {"hangar open", 31, {.hangarView = true}, true, 32, true, "t_Tutorial_CB"},
      {"CB closed opens CC", 32, {}, true, 33, true, "t_Tutorial_CC"},
      {"only one plane flies", 33, {.firstPlaneFlies = true}, true, 33, true, ""},
      {"both fly but a box is open",
       33,
       {.messageBoxOpen = true, .firstPlaneFlies = true, .secondPlaneFlies = true},
       true,
       33,
       true,
       "",
       {.waitForMessageBox = true}},
      {"both fly: CD, showInfo kept, hand over",
       33,
       {.firstPlaneFlies = true, .secondPlaneFlies = true},
       false,
       34,
       false,
       "t_Tutorial_CD",
       {.handOverToBriefing = true}},
      {"a plane set back to stay", 34, {.firstPlaneFlies = true}, true, 33, true, ""},
      {"both still fly", 34, {.firstPlaneFlies = true, .secondPlaneFlies = true}, true, 34, true, ""},
      {"third base, advanced", 50, adv, false, 51, false, ""},
      {"third base, basic goes to upgrades", 50, basic, false, 55, true, ""},
      {"resources explained, tab still closed", 51, adv, true, 51, false, "t_Tutorial_D"},
      {"resources explanation waits for a box",
       51,
       with(adv, [](BaseView& v) { v.messageBoxOpen = true; }),
       true,
       51,
       true,
       "",
       {.waitForMessageBox = true}},
      {"resources explained and open at once", 51, with(adv, [](BaseView& v) { v.resourcesOpen = true; }), true, 59,
       true, "t_Tutorial_D"},
      {"resources tab open", 51, with(adv, [](BaseView& v) { v.resourcesOpen = true; }), false, 59, true, ""},
      {"resources tab still open", 59, with(adv, [](BaseView& v) { v.resourcesOpen = true; }), false, 59, false, ""},
      {"resources tab closed", 59, adv, false, 52, true, ""},
      {"D2 explained first", 59, adv, true, 52, true, "t_Tutorial_D2"},
      {"structures tab open", 52, with(adv, [](BaseView& v) { v.structuresOpen = true; }), false, 60, false, ""},
      {"E explained", 52, adv, true, 52, false, "t_Tutorial_E"},
      {"structures tab still open", 60, with(adv, [](BaseView& v) { v.structuresOpen = true; }), false, 60, false, ""},
      {"structures tab closed", 60, adv, false, 53, true, ""},
      {"no skill yet", 53, adv, false, 53, false, ""},
      {"F explained", 53, adv, true, 53, false, "t_Tutorial_F"},
      {"a skill learnt", 53, with(adv, [](BaseView& v) { v.skillsLearnt = 1; }), false, 64, false, ""},
      {"skill window still open", 64,
       with(adv,
            [](BaseView& v) {
              // The skill is learnt but its window is still open, so step 64 has to hold; the next
              // row drops only the window flag and expects 62.
              v.skillsLearnt = 1;
              v.learnWindowActive = true;
            }),
       false, 64, false, ""},
      {"skill window closed", 64, with(adv, [](BaseView& v) { v.skillsLearnt = 1; }), false, 62, true, ""},
      {"SM4 explained once", 62, adv, true, 62, false, "t_Tutorial_SM4"},
      {"SM4 not again", 62, adv, false, 62, false, ""},
      {"G explained", 54, adv, true, 54, false, "t_Tutorial_G"},
      {"pilot levels 1 are not enough", 54, with(adv, [](BaseView& v) { v.maxPilotLevelsSum = 1; }), false, 54, false,
       ""},
      {"pilot levels 2", 54, with(adv, [](BaseView& v) { v.maxPilotLevelsSum = 2; }), false, 65, false, ""},
      {"train window still open", 65,
       with(adv,
            [](BaseView& v) {
              // Two levels are what step 54 asks for, as the row with 1 shows. Step 65 then waits
              // only for the training window to close.
              v.maxPilotLevelsSum = 2;
              v.trainWindowActive = true;
            }),
       false, 65, false, ""},
      {"train window closed", 65, with(adv, [](BaseView& v) { v.maxPilotLevelsSum = 2; }), false, 55, true, ""},
      {"basic, 2 missions: waits without a message", 55, {.finishedMissions = 2}, true, 55, true, ""},
      {"advanced, 3 missions: waits without a message", 55, adv, true, 55, true, ""},
      {"basic, 3 missions: H", 55, basic, true, 55, false, "t_Tutorial_H"},
      {"advanced, 4 missions, upgraded",
       55,
       {.advancedMode = true, .finishedMissions = 4, .anyPlaneUpgraded = true},
       false,
       66,
       false,
       ""},
      {"upgrade window still open", 66,
       with(adv,
            [](BaseView& v) {
              // Same pattern as for skills and training: the deed is done, yet step 66 holds until
              // the upgrade window is shut, and only then does 63 follow.
              v.anyPlaneUpgraded = true;
              v.upgradeWindowActive = true;
            }),
       false, 66, false, ""},
      {"upgrade window closed", 66, with(adv, [](BaseView& v) { v.anyPlaneUpgraded = true; }), false, 63, true, ""},
      {"SM5 and hand over", 63, adv, true, 63, false, "t_Tutorial_SM5", {.handOverToBriefing = true}},
      {"SM5 once", 63, adv, false, 63, false, ""},
      {"buy planes: I with the price cap", 56, with(adv, [](BaseView& v) { v.nonPremiumPlanes = 2; }), true, 56, false,
       "t_Tutorial_I"},
      {"third plane, advanced", 56, with(adv, [](BaseView& v) { v.nonPremiumPlanes = 3; }), false, 57, true, ""},
      {"third plane, basic", 56, with(basic, [](BaseView& v) { v.nonPremiumPlanes = 3; }), false, 58, true, ""},
      {"J explained, no recruit", 57, with(adv, [](BaseView& v) { v.pilots = 2; }), true, 57, false, "t_Tutorial_J"},
      {"a pilot recruited", 57, with(adv, [](BaseView& v) { v.pilots = 3; }), false, 58, true, ""},
      {"last base, advanced", 58, adv, true, 100, false, "t_Tutorial_K"},
      {"last base, basic", 58, basic, true, 100, false, "t_Tutorial_K_basicMode"},
      {"last base waits for a box",
       58,
       with(basic, [](BaseView& v) { v.messageBoxOpen = true; }),
       true,
       58,
       true,
       "",
       {.waitForMessageBox = true}},
      {"a flight step does nothing in the base", 3, adv, true, 3, true, ""},
  };
  // One pass per row, with every input set anew, so rows can be added or moved without affecting
  // others. Fuel is topped up, not added flat: at step 10 a stock of 100 gets 500 to reach 600,
  // and at step 30 a stock of 899 gets 1 to reach 900.
  for (const Case& c : cases) {
    Tutorial::SetStep(c.step);
    Tutorial::showInfo = c.showInfo;
    // The baseline for step 57: a view with 2 pilots is no recruit and stays, one with 3 is a
    // recruit and moves on to 58.
    tut.pilotsCount = 2;
    BaseView v = c.v;
    // Given to every row, not just the one that shows it, so the check of `messageArg` also proves
    // that other messages do not pick up the price.
    v.freePlaneMaxPrice = 150;
    const BaseTick t = tut.BaseStep(v);
    EXPECT_EQ(Tutorial::GetStep(), c.wantStep) << c.why;
    EXPECT_EQ(Tutorial::showInfo, c.wantShowInfo) << c.why;
    EXPECT_EQ(t.messageKey, c.message) << c.why;
    // -1 stands for "no number in this message"; only the plane-buying text carries one.
    EXPECT_EQ(t.messageArg, c.message == "t_Tutorial_I" ? 150 : -1) << c.why;
    EXPECT_EQ(t.waitForMessageBox, c.flags.waitForMessageBox) << c.why;
    EXPECT_EQ(t.raiseBalloon, c.flags.raiseBalloon) << c.why;
    EXPECT_EQ(t.setupPlanes, c.flags.setupPlanes) << c.why;
    EXPECT_EQ(t.addFuel, c.flags.addFuel) << c.why;
    EXPECT_EQ(t.focusHangar, c.flags.focusHangar) << c.why;
    EXPECT_EQ(t.handOverToBriefing, c.flags.handOverToBriefing) << c.why;
  }
}

TEST_F(TutorialSteps, EnteringTheBase) {
  struct Case {
    // With 1 or 2 missions finished the listed rows land on 10 or 30 whatever step they come from.
    // With 3 they land on 50, unless the step was already among 62 to 66, which keeps the progress
    // of a player who has done the skill or upgrade lesson.
    int finished;
    int step;
    bool advanced;
    // Decides a single pair of rows: after 4 missions, advanced, from step 62, a sum of 1 goes to
    // the training lesson at 54, while 2 counts as trained and goes to 55. The limit matches the
    // one `BaseStep` uses.
    int pilotSum;
    int want;
  };
  const Case cases[] = {
      {1, 7, true, 0, 10},    {1, 13, false, 0, 10},   {2, 23, true, 0, 30},   {2, 34, false, 0, 30},
      {3, 58, true, 0, 50},   {3, 44, false, 0, 50},   {3, 61, true, 0, 50},   {3, 62, true, 0, 62},
      {3, 62, false, 0, 62},  {3, 63, true, 0, 62},    {3, 63, false, 0, 63},  {3, 64, true, 0, 62},
      {3, 66, false, 0, 62},  {4, 64, true, 0, 63},    {4, 66, false, 0, 63},  {4, 63, false, 0, 56},
      {4, 63, true, 0, 63},   {4, 62, false, 5, 56},   {4, 62, true, 1, 54},   {4, 62, true, 2, 55},
      {4, 10, true, 0, 54},   {5, 62, true, 0, 54},    {5, 62, false, 0, 55},  {5, 63, true, 0, 56},
      {5, 63, false, 0, 56},  {5, 57, true, 0, 57},    {0, 0, true, 0, 0},     {9, 58, false, 0, 58},
      {1, 100, true, 0, 100}, {3, 101, false, 0, 101}, {4, 100, true, 0, 100},
  };
  for (const Case& c : cases) {
    Tutorial::SetStep(c.step);
    // Cleared first, so that a true afterwards can only come from entering the base.
    Tutorial::showInfo = false;
    Tutorial::ResetTutorialBase(c.finished, c.advanced, c.pilotSum);
    EXPECT_EQ(Tutorial::GetStep(), c.want) << c.finished << " missions, step " << c.step
                                           << (c.advanced ? " advanced" : " basic") << ", pilots " << c.pilotSum;
    // The flag is raised even when the step does not change, as for 0 missions at step 0. Steps
    // 100 and 101 mark a finished tutorial and leave it down.
    EXPECT_EQ(Tutorial::showInfo, c.step < 100) << "explained again unless finished, step " << c.step;
  }
}

TEST_F(TutorialSteps, EnteringAMission) {
  struct Case {
    int finished;
    int step;
    int want;
  };
  // The count of finished missions picks the start, not the old step: 0 gives 0, 1 gives 19, 2
  // gives 39. Entering the first mission again at step 5 starts its lesson over. From 3 missions
  // on, or at 100 and above, the step is kept.
  const Case cases[] = {{0, 0, 0},   {0, 5, 0},   {1, 13, 19},   {1, 0, 19},   {2, 34, 39},
                        {3, 62, 62}, {7, 44, 44}, {0, 100, 100}, {1, 101, 101}};
  for (const Case& c : cases) {
    Tutorial::SetStep(c.step);
    Tutorial::ResetTutorialMission(c.finished);
    EXPECT_EQ(Tutorial::GetStep(), c.want) << c.finished << " missions, step " << c.step;
  }
}

TEST_F(TutorialSteps, StepOneNoticeFollowsTheControls) {
  struct Case {
    bool gamepad, accelerometer, console, virtualStick;
    const char* key;
  };
  // Rows overlap on purpose to fix the order of precedence. A gamepad or a console wins over
  // everything else; after that the virtual stick gives the `vj` text together with an
  // accelerometer and the PC text without one.
  const Case cases[] = {
      {true, true, false, true, "tTutorial_Joystick_1"}, {false, false, true, false, "tTutorial_Joystick_1"},
      {false, false, false, true, "tTutorial_PC_1"},     {false, true, false, true, "tTutorial_vj_1"},
      {false, true, false, false, "tTutorial_1"},        {true, false, false, false, "tTutorial_Joystick_1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Tutorial::StepOneNoticeKey(c.gamepad, c.accelerometer, c.console, c.virtualStick), c.key)
        << c.gamepad << c.accelerometer << c.console << c.virtualStick;
}

TEST_F(TutorialSteps, StepFinishedMovesOnAndExplains) {
  // `learnSkills` has the value 53. `StepFinished` goes to the next number, 54, whereas the passes
  // of the course leave 53 by way of 64 and 62.
  Tutorial::SetStep(eTutorial::learnSkills);
  Tutorial::showInfo = false;
  Tutorial::StepFinished();
  EXPECT_EQ(Tutorial::GetStep(), 54);
  EXPECT_TRUE(Tutorial::showInfo);
  Tutorial::SetPrevStep();
  EXPECT_EQ(Tutorial::GetStep(), 53);
}

// A player who does at once what each step asks, through the five missions and the base visits
// between them. Records every value the step takes, in order.
class Course {
 public:
  // The body runs after the default initialiser of `base`, so only the mode changes and the
  // starting planes, pilots and fuel stay.
  explicit Course(bool advanced) { base.advancedMode = advanced; }

  // The count goes up between the flight and the visit, because each entry reads it differently:
  // the mission wants the missions finished before it, the base wants the one just flown included.
  // The static step must be at its start when this is called, which the fixture sees to.
  std::vector<int> Run() {
    record();
    for (int mission = 1; mission <= 5; ++mission) {
      fly();
      base.finishedMissions = mission;
      visitBase();
    }
    return steps;
  }

 private:
  void record() {
    // Passes that leave the step alone add nothing, but a return to an earlier step is recorded
    // again, so an unwanted step back shows up in the final comparison.
    if (steps.empty() || steps.back() != Tutorial::GetStep()) steps.push_back(Tutorial::GetStep());
  }

  void fly() {
    // Beyond the flight steps a mission teaches nothing, so the pass loop is skipped and the step
    // waits unchanged for the next base.
    if (Tutorial::GetStep() > static_cast<int>(eTutorial::endTutorialMission)) return;
    Tutorial::ResetTutorialMission(base.finishedMissions);
    record();
    // A new object for each flight drops the remembered heading and plane; the step lives on
    // because it is static.
    Tutorial tut;
    static const int first = 0, second = 0;
    // The turn starts just before north, so the lesson has to see through the wrap.
    FlightView v{.heading = 340, .nearestEnemyAirDistSqr = 2000 * 2000, .plane = &first};
    // A fixed bound, not an end condition: steps 7, 23 and 44 simply hold until the passes run
    // out. Waiting times are ignored, so a pass here stands for no length of time.
    for (int pass = 0; pass < 80; ++pass) {
      switch (Tutorial::GetStep()) {
        case 0:
        case 19:
        case 39: v.steering = true; break;
        // From the remembered 340 the plane goes through 350, 0, 10, 20 and 30, which are turns of
        // 10, 20, 30, 40 and 50. The fifth is the first above 45 and ends the lesson.
        case 1: v.heading = v.heading >= 350 ? v.heading - 350 : v.heading + 10; break;
        case 2: v.nearestEnemyAirDistSqr = 600 * 600; break;
        case 3:
        case 5: v.aiming = true; break;
        case 4:
        case 6:
          // The kill and the loss of aim arrive in the same pass. The kill has to win, or the step
          // would fall back from 4 to 3, or from 6 to 5, instead of going on.
          v.destroyedEnemyPlanes += 1;
          v.aiming = false;
          break;
        case 21: v.bombMode = true; break;
        case 22: v.primaryCompleted = true; break;
        // A different address is all that step 40 looks for; the step then goes straight to 42.
        case 40: v.plane = &second; break;
        default: break;
      }
      (void)tut.MissionStep(v);
      record();
    }
  }

  void visitBase() {
    Tutorial::ResetTutorialBase(base.finishedMissions, base.advancedMode, base.maxPilotLevelsSum);
    record();
    Tutorial tut;
    // Taken on arrival, so that a pilot recruited during this visit shows as a rise over it at
    // step 57.
    tut.pilotsCount = base.pilots;
    for (int pass = 0; pass < 80; ++pass) {
      const BaseTick t = tut.BaseStep(base);
      // A message leaves the box open for the next `BaseStep`, and a pass without one closes it.
      // Steps such as 11 and 12 thus see the box open once and then closed, which is what lets
      // them move on.
      if (!t.messageKey.empty())
        base.messageBoxOpen = true;
      else
        base.messageBoxOpen = false;  // the player reads and closes it before the next pass
      // Starts the second base with one plane staying, so step 33 cannot pass until `act` sends
      // the first one out too.
      if (t.setupPlanes) {
        base.firstPlaneFlies = false;
        base.secondPlaneFlies = true;
      }
      // Fuel carries over between visits: from 0 the first base fills it to 600, and the second
      // adds the 300 missing to 900.
      base.fuel += t.addFuel;
      record();
      // Comes after recording, so the player answers the step just shown and the answer counts
      // from the next pass on.
      act();
    }
    // Leaving the base closes what is open.
    base.hangarView = base.learnWindowActive = base.trainWindowActive = base.upgradeWindowActive = false;
  }

  // The player's answer to the step now shown.
  void act() {
    switch (Tutorial::GetStep()) {
      case 31: base.hangarView = true; break;
      case 33: base.firstPlaneFlies = true; break;
      case 51: base.resourcesOpen = true; break;
      case 59: base.resourcesOpen = false; break;
      case 52: base.structuresOpen = true; break;
      case 60: base.structuresOpen = false; break;
      case 53:
        // The skill and the open window are set together, which sends 53 to 64; closing the window
        // at 64 then leads to 62. Training and upgrading below work the same way.
        base.skillsLearnt = 1;
        base.learnWindowActive = true;
        break;
      case 64: base.learnWindowActive = false; break;
      case 54:
        base.maxPilotLevelsSum = 2;
        base.trainWindowActive = true;
        break;
      case 65: base.trainWindowActive = false; break;
      case 55:
        base.anyPlaneUpgraded = true;
        base.upgradeWindowActive = true;
        break;
      case 66: base.upgradeWindowActive = false; break;
      // The player starts with 2 planes, and the third one is what ends step 56.
      case 56: base.nonPremiumPlanes = 3; break;
      case 57: base.pilots += 1; break;
      default: break;
    }
  }

  // One view serves the whole course, so skills, pilot levels, planes and fuel gained in one base
  // are still there in the next.
  BaseView base{.nonPremiumPlanes = 2, .pilots = 2, .fuel = 0, .freePlaneMaxPrice = 150};
  std::vector<int> steps;
};

TEST_F(TutorialSteps, TheAdvancedCourse) {
  // The numbers are not in order, because 59, 60 and 64 to 66 are waits for something to close,
  // set between the lessons. Step 62 holds after mission 3 and 63 after mission 4; the next visit
  // moves on from them to 54 and 56.
  const std::vector<int> want = {0,  1,  2,  3,  4,  5,  6,  7,   // mission 1
                                 10, 11, 12, 13,                  // first base
                                 19, 20, 21, 22, 23,              // mission 2
                                 30, 31, 32, 33, 34,              // second base
                                 39, 40, 42, 43, 44,              // mission 3
                                 50, 51, 59, 52, 60, 53, 64, 62,  // third base, mission 4
                                 54, 65, 55, 66, 63,              // fourth base, mission 5
                                 56, 57, 58, 100};                // last base
  // Comparing whole vectors also catches extra, missing or repeated steps, not just a wrong end.
  EXPECT_EQ(Course(true).Run(), want);
}

TEST_F(TutorialSteps, TheBasicCourse) {
  // Goes from 50 straight to 55 and from 56 to 58, so resources, structures, skills, training and
  // recruiting are left out. It reaches 100 at the base after mission 4, and the fifth round must
  // add nothing.
  const std::vector<int> want = {0,  1,  2,  3,  4,  5,  6,  7,  10, 11, 12, 13, 19, 20, 21, 22, 23,
                                 30, 31, 32, 33, 34, 39, 40, 42, 43, 44, 50, 55, 66, 63, 56, 58, 100};
  EXPECT_EQ(Course(false).Run(), want);
}

}  // namespace
