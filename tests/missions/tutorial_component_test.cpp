// The tutorial's career operations (skip, free plane, opening radio), the component's two timed
// tasks driving the real career values, TutorialFinishStep, and the damage model's count of
// enemy planes down.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "flight/flight_fixture.hpp"
#include "flight/plane_steering.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/mission.hpp"
#include "missions/mission_generator.hpp"
#include "missions/radio.hpp"
#include "missions/tutorial.hpp"
#include "screens/base_menu.hpp"
#include "screens/message_box.hpp"

namespace {

// Checks the tutorial's step machine against career values held in static fields, with no scene or
// player input. Each test sets planes, finished missions, mode and structures directly, places the
// step, then either calls a Tutorial operation or steps the engine so that a component moves the
// step itself. Since that state is static and outlives a test, the fixture resets it on both sides
// of each one. Inside a test nothing is reset, so the loops over cases set again whatever a row
// depends on.
class TutorialComponent : public FlightTest {
 protected:
  TutorialComponent() {
    reset();
    // A career's bookkeeping: every kind of structure and resource at 0.
    Player::structures.assign(static_cast<std::size_t>(eBuilding::num), 0);
    Player::cash.assign(static_cast<std::size_t>(eCash::num), 0);
  }
  ~TutorialComponent() override { reset(); }
  // Run by the constructor so that a test does not inherit a step or a queued radio message, and
  // by the destructor so that tests of other fixtures in the same process do not either.
  static void reset() {
    Tutorial::resetStatics();
    Mission::resetStatics();
    Radio::resetStatics();
    PlaneSteering::resetStatics();
    MessageBox::resetStatics();
    BaseMenu::resetStatics();
    MissionGenerator::customMission = nullptr;
  }
  // Replaces the list instead of adding to it, so a row of a table gets exactly n planes whatever
  // the row before left, and their states start fresh.
  static void ownPlanes(int n) {
    Player::planes.clear();
    for (int i = 0; i < n; ++i) Player::planes.push_back(std::make_shared<PlayerPlane>("Af__Sopwith_Camel"));
  }
  static int balloons() { return Player::GetBuildingsCount(eBuilding::baloon); }
};

TEST_F(TutorialComponent, SkipTutorial) {
  struct Case {
    const char* why;
    int planes;
    int finished;
    bool advanced;
    int balloonsBefore;
    int goldAdded;
    int finishedAfter;
    int balloonsAfter;
  };
  // The rows pin three rules. Gold is given for one or two planes but not for three or four.
  // Finished missions are raised to at least 3 and never lowered: 1 becomes 3, 5 stays 5. The
  // balloon is lifted to at least 3 in basic mode only: 2 becomes 3, 4 stays 4, and advanced mode
  // leaves 0.
  const Case cases[] = {
      {"two planes get 100 gold; 1 mission becomes 3", 2, 1, true, 0, 100, 3, 0},
      {"four planes get no gold", 4, 0, true, 0, 0, 3, 0},
      {"three planes get no gold, 5 missions stay", 3, 5, true, 0, 0, 5, 0},
      {"basic mode raises the balloon to 3", 1, 2, false, 0, 100, 3, 3},
      {"basic mode with the balloon at 2 raises one", 3, 3, false, 2, 0, 3, 3},
      {"basic mode with the balloon at 4 keeps it", 3, 3, false, 4, 0, 3, 4},
  };
  for (const Case& c : cases) {
    ownPlanes(c.planes);
    Player::finishedMissions = c.finished;
    Player::advancedMode = c.advanced;
    Player::structures[static_cast<int>(eBuilding::baloon)] = c.balloonsBefore;
    Tutorial::SetStep(eTutorial::dropBomb);
    // Gold is compared as a difference because it carries over from row to row: after the first
    // row's 100, the second row starts 100 higher and must still add 0.
    const int gold = Player::GetGold();
    Tutorial::SkipTutorial();
    EXPECT_EQ(Player::GetGold() - gold, c.goldAdded) << c.why;
    EXPECT_EQ(Player::finishedMissions, c.finishedAfter) << c.why;
    EXPECT_EQ(balloons(), c.balloonsAfter) << c.why;
    EXPECT_EQ(Tutorial::GetStep(), 100) << c.why;
  }
}

TEST_F(TutorialComponent, AfterPurchasedFreePlane) {
  struct Case {
    int planes;
    bool advanced;
    int want;
    bool explain;
  };
  // With two planes the step becomes 56 and nothing is explained. From three planes on the
  // explanation is shown, and the mode picks the step: 57 in advanced, 58 in basic.
  const Case cases[] = {{2, true, 56, false}, {3, true, 57, true}, {3, false, 58, true}, {5, false, 58, true}};
  for (const Case& c : cases) {
    ownPlanes(c.planes);
    Player::advancedMode = c.advanced;
    Tutorial::SetStep(eTutorial::buyPlanes);
    // Cleared for each row, otherwise a true left by the row before would pass for a new
    // explanation.
    Tutorial::showInfo = false;
    Tutorial::AfterPurchasedFreePlane();
    EXPECT_EQ(Tutorial::GetStep(), c.want) << c.planes << " planes";
    EXPECT_EQ(Tutorial::showInfo, c.explain) << c.planes << " planes";
  }
}

TEST_F(TutorialComponent, OpeningRadioOnlyInTheFirstCareerMission) {
  ASSERT_TRUE(Tutorial::RadioOnMissionStart());
  ASSERT_NE(Radio::radioList, nullptr);
  EXPECT_EQ(Radio::radioList->Get(), "Tutorial/Tutorial_AAA");
  EXPECT_EQ(Radio::radioList->Get(), "Tutorial/Tutorial_BBB");
  // Get takes the message off the list, so two calls empty it. The last check of this test relies
  // on that: a list still empty there means the refused calls queued nothing.
  EXPECT_TRUE(Radio::radioList->Empty());

  Player::finishedMissions = 1;
  EXPECT_FALSE(Tutorial::RadioOnMissionStart());
  // Back to 0, so that the custom mission is the only reason left for the refusal.
  Player::finishedMissions = 0;
  MissionGenerator::customMission = std::make_shared<CustomMissionData>();
  EXPECT_FALSE(Tutorial::RadioOnMissionStart());
  EXPECT_TRUE(Radio::radioList->Empty()) << "nothing queued for a later or a user mission";
}

TEST_F(TutorialComponent, FinishStepWhenItsWindowIsShown) {
  eng::SceneObject* window = e.world().createObject("skills");
  // Hidden before the component is added, so that its step and the tutorial's are both set by the
  // time the window is first shown.
  window->setActive(false);
  auto* finish = window->addComponent<TutorialFinishStep>();
  finish->step = eTutorial::learnSkills;
  Tutorial::SetStep(eTutorial::raiseStructures);
  Tutorial::showInfo = false;
  window->setActive(true);
  EXPECT_EQ(Tutorial::GetStep(), 52) << "another step is left alone";
  EXPECT_TRUE(e.log().contains("TutorialFinishStep learnSkills  actualStep: 52"));
  // Hidden again because the component reacts to the window being shown; activating a window that
  // is already active would not count as a new showing.
  window->setActive(false);
  Tutorial::SetStep(eTutorial::learnSkills);
  window->setActive(true);
  EXPECT_EQ(Tutorial::GetStep(), 54);
  EXPECT_TRUE(Tutorial::showInfo);
}

TEST_F(TutorialComponent, BaseTaskWalksTheFirstVisitOnTheCareer) {
  struct Case {
    bool advanced;
    int fuel;
    int balloons;
  };
  // Fuel counts only in advanced mode; basic mode gets its balloon structure instead.
  for (const Case& c : {Case{true, 600, 0}, Case{false, 100, 3}}) {
    SCOPED_TRACE(c.advanced ? "advanced" : "basic");
    ownPlanes(2);
    // Starts grounded, so that finding it flying later proves the task changed it.
    Player::planes[1]->state = ePlaneState::stayInBase;
    Player::finishedMissions = 1;
    Player::advancedMode = c.advanced;
    Player::basicMode = !c.advanced;
    // Both modes start at 100: the advanced row expects 500 more, the basic row expects it
    // untouched.
    Player::cash[static_cast<int>(eCash::fuel)] = 100;
    Player::structures[static_cast<int>(eBuilding::baloon)] = 0;
    Tutorial::SetStep(eTutorial::destroyAllFighters);
    eng::SceneObject* o = e.world().createObject("tutorial");
    o->addComponent<Tutorial>();
    // Fifteen frames, one second, then a pass every 0.1 s; no message box stands in the way here.
    e.stepFrames(40);
    EXPECT_EQ(Tutorial::GetStep(), 10) << "entering the base after one mission";
    ASSERT_TRUE(e.stepUntil([] { return Tutorial::GetStep() == 13; }, 200));
    EXPECT_EQ(Player::planes[0]->state, ePlaneState::stayInBase);
    EXPECT_EQ(Player::planes[1]->state, ePlaneState::fly);
    EXPECT_EQ(Player::GetFuel(), c.fuel);
    EXPECT_EQ(balloons(), c.balloons);
    e.stepSeconds(2);
    EXPECT_EQ(Tutorial::GetStep(), 13) << "waits for the second mission";
    // Removed before the next row, or two components would drive the same static step.
    e.world().destroy(o);
    e.step();
  }
}

TEST_F(TutorialComponent, MissionTaskFollowsTheStickAndEndsPastTheFlightSteps) {
  Mission::on = true;
  PlaneBody& p = spawn("Planes/Af__Sopwith_Camel");
  PlaneBody::flownPlane = eng::Ref<PlaneBody>(&p);
  Tutorial::SetStep(eTutorial::startMission2);
  Player::finishedMissions = 1;
  e.world().createObject("tutorial")->addComponent<Tutorial>();
  e.stepFrames(20);
  EXPECT_EQ(Tutorial::GetStep(), 19) << "the second mission starts its lesson";
  PlaneSteering::steeringEnabled = true;
  ASSERT_TRUE(e.stepUntil([] { return Tutorial::GetStep() == 21; }, 200)) << "19, then the 1 s of step 20";
  e.stepSeconds(3);
  EXPECT_EQ(Tutorial::GetStep(), 21) << "waits for bombs";

  // Past the flight steps the mission leaves the step alone.
  Tutorial::SetStep(eTutorial::startMission4);
  // The first tutorial object is still in the world, so 62 has to hold against both components.
  Player::finishedMissions = 0;
  e.world().createObject("tutorial2")->addComponent<Tutorial>();
  e.stepFrames(30);
  EXPECT_EQ(Tutorial::GetStep(), 62);
}

TEST_F(TutorialComponent, EnemyPlanesDownAreCounted) {
  PlaneBody::missionOn = true;
  PlaneBody& enemy = spawn("Planes/Af__Sopwith_Camel", {0, 300, 0});
  PlaneBody& friendPlane = spawn("Planes/Af__Sopwith_Camel", {100, 300, 0});
  Hull& tank = addHull(eParty::enemy, eHull::vehicle, {0, 0, 0}, 10);
  e.step();
  enemy.getComponent<Hull>()->party = eParty::enemy;
  friendPlane.getComponent<Hull>()->party = eParty::friend_;
  // The two hits that must not count come first, while the total is still 0; the enemy plane then
  // has to bring it to exactly 1.
  tank.Hit(100);
  EXPECT_EQ(Tutorial::destroyedEnemyPlanesCount, 0) << "a vehicle is no plane";
  friendPlane.getComponent<Hull>()->Hit(100000);
  EXPECT_EQ(Tutorial::destroyedEnemyPlanesCount, 0) << "a friendly plane does not count";
  enemy.getComponent<Hull>()->Hit(100000);
  EXPECT_EQ(Tutorial::destroyedEnemyPlanesCount, 1);
  // The fixture's reset does not touch this flag, so the test puts it back itself.
  PlaneBody::missionOn = false;
}

}  // namespace
