// The mission scene's controller: the start-up frames, where the player's planes and token planes
// appear, the objective poll's timeline and verdicts, the solo decision against a late bomber
// token, the ends (success, the question window, plane lost) and the reward claim in its order
// for campaign, community and editor test missions.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/player.hpp"
#include "core/player_plane.hpp"
#include "core/premium.hpp"
#include "core/trl.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "flight/squadron.hpp"
#include "flight/steering_fixture.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/mission.hpp"
#include "missions/mission_code.hpp"
#include "missions/mission_generator.hpp"
#include "missions/mission_record_file.hpp"
#include "missions/mission_template.hpp"
#include "missions/radio.hpp"
#include "missions/tutorial.hpp"
#include "world/bridge.hpp"

// Counts the "Click" messages an interface button receives.
class MissionClickProbe : public eng::Component {
  ENG_COMPONENT(MissionClickProbe, eng::Component)
 public:
  int clicks = 0;
  void Click() { ++clicks; }
};
// The controller presses a button by sending it a message by name. Without this entry the probe
// would not answer to "Click" and its count would stay at zero.
ENG_REFLECT(MissionClickProbe) { t.message("Click", &MissionClickProbe::Click); }

namespace {

// The default for own(). It has to be an id of the plane catalogue, because the spawning skips ids
// that it does not find there.
constexpr const char* kPlane = "Af__Sopwith_Camel";

// Run before and after each test, and between the cases of a table. The two radio entries are
// cleared by hand, so nothing set up by one mission is called during the next.
void resetMission() {
  MissionGenerator::resetStatics();
  Mission::resetStatics();
  Bridge::resetStatics();
  Tutorial::resetStatics();
  Radio::messageListener = nullptr;
  Radio::missionOn = nullptr;
}

}  // namespace

// Builds on the steering fixture's engine and adds what a mission needs around it. A test usually
// owns a plane, adds its tasks, makes the controller and only then places the location, which lets
// it choose the frame in which the mission starts.
class MissionRuntime : public SteeringTest {
 protected:
  MissionRuntime() {
    resetMission();
    // A small table with known wording replaces the translations, so the tests can compare whole
    // sentences. The {0} in the basic question is filled with the secondary gold.
    Trl::data =
        std::unordered_map<std::string, std::string>{{"tFailReason_PlaneDestroyed", "Plane destroyed"},
                                                     {"tFailReason", "They are lost"},
                                                     {"tMissionQuestion_basicMode", "Destroy all for {0} gold?"},
                                                     {"tMissionQuestion_customMode", "Destroy all?"}};
    Trl::initialized = true;
    Player::nation = eNation::en;
    Player::finishedMissions = 0;
    Tutorial::SetStep(eTutorial::endTutorialBase);
    // The location is a single named object held in memory. The engine adds "(Clone)" to the name
    // of an instance, and that is how the tests find it in the world.
    e.resources().registerMemory("MISSIONS/LOCATION_Test.tpl.json", R"({"objects":[{"id":1,"name":"LocationTest"}]})");
    makeSteering();
  }
  ~MissionRuntime() override { resetMission(); }

  // The controller with its three end buttons; it starts at the next frame.
  Mission& makeMission() {
    eng::SceneObject* o = e.world().createObject("Mission");
    auto* m = o->addComponent<Mission>();
    m->failButton = button("FailButton");
    m->completeButton = button("CompleteButton");
    m->questionButton = button("QuestionButton");
    eng::SceneObject* ft = e.world().createObject("FailText");
    m->failText = ft->addComponent<eng::TextMesh>();
    eng::SceneObject* qt = e.world().createObject("QuestionText");
    m->questionText = qt->addComponent<eng::TextMesh>();
    return *m;
  }

  eng::SceneObject* button(const std::string& name) {
    eng::SceneObject* b = e.world().createObject(name);
    b->addComponent<MissionClickProbe>();
    return b;
  }
  static int clicks(const eng::Ref<eng::SceneObject>& b) { return b.get()->getComponent<MissionClickProbe>()->clicks; }

  // The start-up waits until this template is set. The frame stepped next is the F of the comments
  // below, and four frames reach F + 3, where the poll begins.
  void placeLocation() {
    MissionGenerator::locationTemplate = e.resources().load<eng::Template>("MISSIONS/LOCATION_Test");
  }

  // An owned plane ready to fly with a full crew.
  PlayerPlane& own(const std::string& id = kPlane, ePlaneState state = ePlaneState::fly, bool crew = true) {
    auto pp = std::make_shared<PlayerPlane>(id);
    pp->state = state;
    if (crew) pp->FillAllPilots();
    Player::AddPlayerPlane(pp);
    return *pp;
  }

  // A destroy task counting through its own squadron, which is never started: numInWave units
  // a wave with the given waves still to come.
  Task& destroyTask(int left) {
    eng::SceneObject* o = e.world().createObject("TaskSquadron");
    auto* s = o->addComponent<Squadron>();
    s->numInWave = left;
    s->waves = left > 0 ? 1 : 0;
    Task t;
    t.type = eTask::destroyEnemy;
    t.eType = eqType::baloon;
    t.num = left;
    t.squadron = s;
    MissionGenerator::tasks.push_back(t);
    return MissionGenerator::tasks.back();
  }

  // Positions of the roster's planes, in roster order.
  static std::vector<eng::Vec3> rosterPositions() {
    std::vector<eng::Vec3> out;
    if (auto* planes = PlaneSteering::GetPlanes())
      for (const auto& p : *planes)
        if (p.get()) out.push_back(p->transform().position());
    return out;
  }
};

TEST_F(MissionRuntime, StartUpWaitsForTheLocationThenSpawnsStartsSquadronsAndPollsInFrameOrder) {
  own();
  eng::SceneObject* so = e.world().createObject("Squadron");
  auto* sq = so->addComponent<Squadron>();
  // The squadron waits inactive, as the mission expects it. The start at F + 2 has to activate it,
  // which the checks below look for.
  so->setActive(false);
  MissionGenerator::squadrons.push_back(sq);
  Mission& m = makeMission();

  // Several frames pass on purpose, to show that the controller goes on waiting and does not give
  // up or start without a location.
  e.stepFrames(3);
  EXPECT_TRUE(Mission::on) << "on is set when the start-up task begins";
  EXPECT_EQ(Mission::instance.get(), &m);
  EXPECT_EQ(e.world().find("LocationTest(Clone)"), nullptr) << "nothing happens before a location exists";
  EXPECT_TRUE(rosterPositions().empty());

  placeLocation();
  e.step();  // frame F
  EXPECT_NE(e.world().find("LocationTest(Clone)"), nullptr);
  EXPECT_EQ(rosterPositions().size(), 1u) << "the planes are spawned at F";
  EXPECT_EQ(PlaneSteering::GetPlane(), nullptr);
  e.step();  // F + 1
  EXPECT_NE(PlaneSteering::GetPlane(), nullptr) << "the player takes the first plane at F + 1";
  EXPECT_FALSE(so->activeInHierarchy());
  e.step();  // F + 2
  EXPECT_TRUE(so->activeInHierarchy()) << "the squadrons start at F + 2";
  EXPECT_TRUE(sq->startSquadron.running());

  // F + 3: the poll begins; its first check is 7.1 s later, then every 2.1 s.
  destroyTask(1);
  e.step();
  // Stops 0.1 s short of the first check; the 0.2 s that follow carry the clock past 7.1 s.
  // Another 2.1 s bring it to 9.3 s, just past the second check at 9.2 s.
  e.stepSeconds(7.0);
  EXPECT_EQ(e.log().countContaining("Objective check at"), 0u);
  e.stepSeconds(0.2);
  EXPECT_EQ(e.log().count("Objective check at 7.1 s: none"), 1u);
  e.stepSeconds(2.1);
  EXPECT_EQ(e.log().count("Objective check at 9.2 s: none"), 1u);
}

// Unshifted, a ready plane in slot 0 stands at (0, 520, -1000) and the next at (100, 540, -1000),
// while token slot 1 lies on the other side at x = -100. A plane that flies only because none is
// ready starts at height 500.
TEST_F(MissionRuntime, PlayerPlanesTakeTheirSlots) {
  struct Case {
    const char* what;
    std::vector<ePlaneState> owned;  // planes owned, with a full crew
    bool protect = false;
    bool plane2 = false;
    int finished = 0;
    eWeather weather = eWeather::morning;
    // The sun's shift is not the same for all slots. In the morning slot 0 moves by 800 and token
    // slot 1 by 2500, from -100 to 2400; in the evening the signs turn and the token ends at
    // -2600.
    std::vector<eng::Vec3> expected;
  };
  const Case cases[] = {
      {"ready planes fill slots 0, 1; a plane left at the base stays",
       {ePlaneState::fly, ePlaneState::stayInBase, ePlaneState::fly},
       false,
       false,
       0,
       eWeather::morning,
       {{0, 520, -1000}, {100, 540, -1000}}},
      {"none ready: the first owned plane flies alone",
       {ePlaneState::damaged, ePlaneState::stayInBase},
       false,
       false,
       0,
       eWeather::morning,
       {{0, 500, -1000}}},
      {"... nearer with a protect task", {ePlaneState::damaged}, true, false, 0, eWeather::morning, {{0, 500, -300}}},
      {"usePlane2 alone takes token slot 1",
       {ePlaneState::fly},
       false,
       true,
       0,
       eWeather::morning,
       {{0, 520, -1000}, {-100, 540, -1000}}},
      {"from 3 missions on the morning sun shifts x",
       {ePlaneState::fly},
       false,
       true,
       3,
       eWeather::morningCloudy,
       {{800, 520, -1000}, {2400, 540, -1000}}},
      {"... noon a little", {ePlaneState::fly}, false, false, 3, eWeather::noon, {{100, 520, -1000}}},
      {"... evening the other way",
       {ePlaneState::fly},
       false,
       true,
       5,
       eWeather::sunSetCloudy,
       {{-800, 520, -1000}, {-2600, 540, -1000}}},
      {"no owned plane: nothing spawns", {}, false, false, 0, eWeather::morning, {}},
  };
  for (const Case& c : cases) {
    // The order matters: the resets clear the career, so nation, finished missions, weather and
    // tokens have to be set after them, and the steering has to be made anew.
    resetAll();
    resetSteering();
    resetMission();
    Player::nation = eNation::en;
    makeSteering();
    Player::finishedMissions = c.finished;
    MissionGenerator::weather = c.weather;
    MissionGenerator::usePlane2 = c.plane2;
    if (c.protect) MissionGenerator::tasks.push_back(Task{.type = eTask::protectFriend});
    for (ePlaneState s : c.owned) own(kPlane, s);
    Mission& m = makeMission();
    // The spawning task is started directly, without the location or the frames of the start-up.
    // It places the planes at once, so their positions can be read without a step.
    m.startTask(m.SpawnPlayerPlanes());
    const std::vector<eng::Vec3> got = rosterPositions();
    // Has to stop the test on a mismatch, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], c.expected[i]) << c.what << " #" << i;
    EXPECT_EQ(m.playerPlanesCount, static_cast<int>(c.expected.size())) << c.what;
  }
}

TEST_F(MissionRuntime, HeadingFollowsTheWeatherAndUnknownPlaneIdsAreSkipped) {
  Player::finishedMissions = 3;
  MissionGenerator::weather = eWeather::sunSet;
  // A crewed plane whose id (from a save) names nothing of the catalogue, e.g. "../x".
  own().templateID = "../Planes/Af__Sopwith_Camel";
  own();
  Mission& m = makeMission();
  m.startTask(m.SpawnPlayerPlanes());
  EXPECT_TRUE(e.log().contains("is not in the catalogue")) << "an id outside the catalogue is reported";
  const std::vector<eng::Vec3> got = rosterPositions();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (eng::Vec3{-800, 520, -1000})) << "the skipped plane leaves slot 0 to the next";
  // The evening sun turns the plane as well as moving it to x = -800, so position and heading have
  // to be changed together.
  EXPECT_NEAR((*PlaneSteering::GetPlanes())[0]->heading, 50, 1e-3);
  EXPECT_EQ(m.playerPlanesCount, 1);
}

// Each further token plane stands 100 to the left, 20 higher: the plane token at (-100, 540), then
// the two kamikaze planes at (-200, 560) and (-300, 580). The count of 4 is one owned plane, one
// token plane and two kamikaze planes.
TEST_F(MissionRuntime, KamikazeTokensFollowTheTokenPlanes) {
  own();
  MissionGenerator::usePlane1 = true;
  MissionGenerator::useKamikaze = true;
  Premium::kamikazePlanesCnt = 2;
  Mission& m = makeMission();
  m.startTask(m.SpawnPlayerPlanes());
  const std::vector<eng::Vec3> got = rosterPositions();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1], (eng::Vec3{-100, 540, -1000}));
  EXPECT_EQ(got[2], (eng::Vec3{-200, 560, -1000}));
  EXPECT_EQ(got[3], (eng::Vec3{-300, 580, -1000}));
  EXPECT_EQ(m.playerPlanesCount, 4);
}

TEST_F(MissionRuntime, BridgePartyFollowsTheLastBridgeTask) {
  struct Case {
    const char* what;
    std::vector<eTask> bridgeTasks;
    bool otherTask;
    eParty party;
    bool objective;
  };
  const Case cases[] = {
      {"no bridge task", {}, true, eParty::none, false},
      {"destroy", {eTask::destroyEnemy}, true, eParty::enemy, true},
      {"protect", {eTask::protectFriend}, false, eParty::friend_, true},
      {"an ignore task after a destroy one keeps the party but not the objective",
       {eTask::destroyEnemy, eTask::ignoreEnemy},
       false,
       eParty::enemy,
       false},
  };
  for (const Case& c : cases) {
    // Both values start out wrong for the cases that expect none or false, so a missing bridge
    // task has to clear them and cannot just leave them alone.
    Bridge::party = eParty::all;
    Bridge::isObjective = true;
    MissionGenerator::tasks.clear();
    if (c.otherTask) MissionGenerator::tasks.push_back(Task{.type = eTask::destroyEnemy, .eType = eqType::tank});
    for (eTask side : c.bridgeTasks) {
      Task t{.type = side, .eType = eqType::bridge};
      // Derives the flags from the unit kind, the bridge flag among them. A task built by hand
      // does not have them until this is called.
      t.SetKindFlags();
      MissionGenerator::tasks.push_back(t);
    }
    Mission::SetBridgeParty();
    // The tasks are read in order. Destroy and protect set both values, while ignore clears only
    // the objective, so destroy followed by ignore ends with the enemy party and no objective.
    EXPECT_EQ(Bridge::party, c.party) << c.what;
    EXPECT_EQ(Bridge::isObjective, c.objective) << c.what;
  }
}

TEST_F(MissionRuntime, WithoutDestroyTasksTheFirstCheckWinsAndTheRewardIsClaimedOnce) {
  own();
  MissionGenerator::campaignID = static_cast<int>(eCampaign::Base);
  MissionGenerator::Init();
  // Set again after Init, so the claim at the end is sure to run for the Base campaign, whose
  // mission number is missionID[1].
  MissionGenerator::campaignID = static_cast<int>(eCampaign::Base);
  MissionGenerator::tasks.push_back(Task{.type = eTask::protectFriend, .eType = eqType::tank, .num = 0});
  // A protect task that counts nothing fails; give it a squadron with units left.
  eng::SceneObject* so = e.world().createObject("Friends");
  auto* s = so->addComponent<Squadron>();
  // Two units in one wave are enough for the protect task to hold. As there is no destroy task,
  // nothing else stands in the way of success at the first check.
  s->numInWave = 2;
  s->waves = 1;
  MissionGenerator::tasks.back().squadron = s;
  Mission& m = makeMission();
  placeLocation();
  e.stepFrames(4);
  e.stepSeconds(7.2);
  EXPECT_EQ(e.log().count("Objective check at 7.1 s: completed"), 1u);
  // Success does not come with the verdict itself. After 3 s the enemies are counted, and since
  // there are none the secondary objective counts as done and the question is skipped.
  e.stepSeconds(3.1);  // the primary-completed task waits 3 s; no enemy is left
  EXPECT_TRUE(m.primaryCompleted);
  EXPECT_TRUE(Mission::secondaryCompleted);
  EXPECT_EQ(e.log().count("Mission end: success"), 1u);
  EXPECT_EQ(clicks(m.completeButton), 1);
  EXPECT_EQ(clicks(m.questionButton), 0);

  // Read after the success window and before the claim, so the difference checked below belongs to
  // the claim alone.
  const int finished = Player::finishedMissions;
  m.ClaimMissionReward();
  m.ClaimMissionReward();
  m.EndMission();
  EXPECT_EQ(e.log().count("ClaimMissionReward"), 1u);
  EXPECT_EQ(Player::finishedMissions, finished + 1) << "the career is paid once";
  EXPECT_EQ(MissionGenerator::missionID[1], 1);
  EXPECT_EQ(clicks(m.completeButton), 1) << "EndMission runs once";
  // Long enough for two more checks at 2.1 s each, had the poll gone on.
  e.stepSeconds(5);
  EXPECT_EQ(e.log().countContaining("Objective check at"), 1u) << "the poll stops at its verdict";
}

// In all three cases the mission ends in success first, because a claim pays only after that. The
// table then tells the kinds apart by what is logged, whether the mission counts and whether the
// cash changes.
TEST_F(MissionRuntime, ClaimOrderForCommunityAndEditorTestFlights) {
  struct Case {
    const char* what;
    bool community, custom, test;
    bool claimLogged;
    int finishedDelta;
  };
  const Case cases[] = {
      {"community: the mission counts, nothing is paid", true, false, false, true, 1},
      {"editor test flight: only the progress step", false, true, true, false, 0},
      {"user mission: the career part only", false, true, false, false, 0},
  };
  for (const Case& c : cases) {
    // The log and the career carry over from case to case, so the log is emptied and the cash set
    // here, and the finished missions are compared by their difference.
    e.log().clear();
    Player::communityMode = c.community;
    MissionGenerator::customMission = c.custom ? std::make_shared<CustomMissionData>() : nullptr;
    MissionGenerator::customMissionIsTest = c.test;
    MissionGenerator::reward = {7, 100, 50, 3};
    Player::cash = {10, 20, 30, 40};
    const std::vector<int> cash = Player::cash;
    const int finished = Player::finishedMissions;
    Mission& m = makeMission();
    m.EndMission();
    m.ClaimMissionReward();
    EXPECT_EQ(e.log().count("ClaimMissionReward"), c.claimLogged ? 1u : 0u) << c.what;
    EXPECT_EQ(Player::finishedMissions, finished + c.finishedDelta) << c.what;
    if (c.community || c.test) {
      EXPECT_EQ(Player::cash, cash) << c.what << ": nothing is paid";
    }
    // The old controller has to be gone before the next case makes its own. Destroying takes
    // effect with the following step, which also clears the shared instance.
    m.object().setActive(false);
    e.world().destroy(&m.object());
    e.step();
  }
}

TEST_F(MissionRuntime, FailedMissionShowsTheReasonAndClaimsNothing) {
  own();
  MissionGenerator::usePlane1 = true;
  Task t{.type = eTask::protectFriend, .eType = eqType::tank, .num = 2};
  MissionGenerator::tasks.push_back(t);  // nothing of it exists: it fails at the first check
  Mission& m = makeMission();
  placeLocation();
  e.stepFrames(4);
  // The verdict falls at 7.1 s, so only 0.1 s of the failure window's delay has passed at the
  // first look. The next 1.1 s carry it past the full second.
  e.stepSeconds(7.2);
  EXPECT_EQ(e.log().count("Objective check at 7.1 s: failed"), 1u);
  EXPECT_EQ(clicks(m.failButton), 0) << "the failure window waits 1 s";
  e.stepSeconds(1.1);
  EXPECT_EQ(clicks(m.failButton), 1);
  EXPECT_EQ(m.failText->text(), "They are lost");
  EXPECT_EQ(e.log().count("Mission end: failure: They are lost"), 1u);

  const int finished = Player::finishedMissions;
  // Neither call may do anything after a failure: no log entry, no finished mission, no tokens
  // used up and no success window.
  m.ClaimMissionReward();
  m.EndMission();
  EXPECT_EQ(e.log().count("ClaimMissionReward"), 0u);
  EXPECT_EQ(Player::finishedMissions, finished);
  EXPECT_TRUE(MissionGenerator::usePlane1) << "a failed mission keeps its tokens";
  EXPECT_EQ(clicks(m.completeButton), 0);
}

TEST_F(MissionRuntime, LosingTheFlownPlaneStopsThePollAndShowsThePlaneDestroyedReason) {
  own();
  // An open target keeps the poll running, so it is the loss of the plane that stops it and not a
  // verdict.
  destroyTask(1);
  Mission& m = makeMission();
  placeLocation();
  e.stepFrames(4);
  e.stepSeconds(7.2);
  EXPECT_EQ(e.log().countContaining("Objective check at"), 1u);
  // The loss has two steps. This one sets gameOver, which ends the poll, and GameOver then writes
  // the reason and presses the button at once, without the second's delay of a failed objective.
  Mission::PrepareGameOver();
  EXPECT_TRUE(Mission::gameOver);
  Mission::GameOver();
  EXPECT_EQ(m.failText->text(), "Plane destroyed");
  EXPECT_EQ(clicks(m.failButton), 1);
  // With no waves left the next check would complete the mission. The 6 s that follow cover the
  // times of two checks, at 9.2 s and 11.3 s, and neither may happen.
  MissionGenerator::tasks.back().squadron->waves = 0;  // the target is gone, too late
  e.stepSeconds(6);
  EXPECT_EQ(e.log().countContaining("Objective check at"), 1u) << "gameOver stops the poll";
  m.EndMission();
  EXPECT_EQ(clicks(m.completeButton), 0) << "no success after a failure";
}

TEST_F(MissionRuntime, SoloDecisionAndTheLateBomberToken) {
  Player::finishedMissions = 1;  // past the first mission, whose opening radio would take the moment
  own();
  // The path is made from the kind of squadron and the player's nation, here EN. A bare squadron
  // is enough, since the test only looks for the new object and the flags.
  e.resources().registerMemory("PLANES/BombersSquadronEN.tpl.json",
                               R"({"objects":[{"id":1,"name":"Bombers","components":[{"type":"Squadron"}]}]})");
  Mission& m = makeMission();
  placeLocation();
  e.stepFrames(4);  // F + 3: the poll began
  // Still before the decision at 5.5 s. The next 3 s bring the clock to 6 s, so one token arrives
  // before the decision and one after it.
  e.stepSeconds(3);
  MissionGenerator::SpawnLateBomberAssist();
  // This false alone proves little, as solo is not decided yet. It matters together with the true
  // that follows, which shows the decision replacing it.
  EXPECT_FALSE(m.solo);
  EXPECT_TRUE(MissionGenerator::bombersAssist);
  EXPECT_NE(e.world().find("Bombers(Clone)"), nullptr);
  e.stepSeconds(3);
  EXPECT_TRUE(m.solo) << "the decision at 5.5 s overwrites an earlier token: one plane of the player";
  MissionGenerator::SpawnLateBomberAssist();
  e.stepSeconds(1);
  EXPECT_FALSE(m.solo) << "a token after the decision makes the mission not solo";
}

// In a first career the tutorial's opening radio takes the solo decision's moment: both clips
// are asked for and solo stays undecided, though one plane flies.
TEST_F(MissionRuntime, FirstCareerMissionOpensWithTheTutorialRadio) {
  own();
  Mission& m = makeMission();
  placeLocation();
  e.stepFrames(4);
  // Passes the moment at 5.5 s. One plane would make the mission solo there, so the false below
  // shows that the radio took the place of the decision.
  e.stepSeconds(6);
  EXPECT_EQ(m.playerPlanesCount, 1);
  EXPECT_FALSE(m.solo);
  ASSERT_TRUE(Radio::audios && Radio::audios->clip) << "the radio plays a clip";
  EXPECT_NE(Radio::audios->clip->name().find("Tutorial_AAA"), std::string::npos)
      << "the first clip plays: " << Radio::audios->clip->name();
  MissionGenerator::customMission = std::make_shared<CustomMissionData>();
  EXPECT_FALSE(Tutorial::RadioOnMissionStart()) << "a user mission has no tutorial radio";
  // Taken away again, so that the last check depends on the finished mission alone.
  MissionGenerator::customMission = nullptr;
  Player::finishedMissions = 1;
  EXPECT_FALSE(Tutorial::RadioOnMissionStart());
}

TEST_F(MissionRuntime, EnemiesLeftOpenTheQuestionAndTheSecondaryPhaseEndsInSuccess) {
  own();
  // The primary objective is done from the start, but the hull below is still an enemy. That
  // combination leads to the question and not straight to the success window.
  destroyTask(0);
  Hull& enemy = addHull(eParty::enemy, eHull::vehicle, {0, 0, 500});
  // Continuing creates this squadron by its path. It is inactive and has no units, so the hull
  // above remains the one enemy that decides the secondary phase.
  e.resources().registerMemory(
      "PLANES/SecondaryObjectiveSquadron.tpl.json",
      R"({"objects":[{"id":1,"name":"Secondary","active":false,"components":[{"type":"Squadron"}]}]})");
  Mission& m = makeMission();
  placeLocation();
  e.stepFrames(4);
  e.stepSeconds(7.2);
  EXPECT_EQ(e.log().count("Objective check at 7.1 s: completed"), 1u);
  e.stepSeconds(3.1);
  ASSERT_GT(HullManager::CountEnemy(), 0);
  EXPECT_TRUE(m.primaryCompleted);
  EXPECT_EQ(clicks(m.questionButton), 1);
  // The 5 is basic mode's secondary gold, put in place of {0}.
  EXPECT_EQ(m.questionText->text(), "Destroy all for 5 gold?");
  EXPECT_EQ(clicks(m.completeButton), 0);

  m.ContinueMission();
  EXPECT_FALSE(Mission::secondaryCompleted);
  // One poll interval of 2.1 s passes in each of these steps. The first check still finds the
  // enemy, the second finds none and ends the mission.
  e.stepSeconds(2.2);
  EXPECT_EQ(clicks(m.completeButton), 0) << "an enemy is still there";
  enemy.object().setActive(false);
  e.world().destroy(&enemy.object());
  e.stepSeconds(2.2);
  EXPECT_EQ(HullManager::CountEnemy(), 0);
  EXPECT_TRUE(Mission::secondaryCompleted);
  EXPECT_EQ(clicks(m.completeButton), 1);
}

TEST_F(MissionRuntime, KillsCreditedToThePlayerCountAndTheControllerGoesAwayCleanly) {
  Mission& m = makeMission();
  e.step();
  Hull& h = addHull(eParty::enemy, eHull::plane);
  // The second argument says whether the kill is the player's. The listeners are called directly,
  // so no hull has to be shot down.
  for (auto& f : Hull::enemyDestroyedListeners) f(h, true);
  for (auto& f : Hull::enemyDestroyedListeners) f(h, false);
  EXPECT_EQ(Mission::GetKillsCount(), 1);
  EXPECT_EQ(m.killsCount, 1);

  destroyTask(3);
  destroyTask(2);
  MissionGenerator::tasks.push_back(Task{.type = eTask::protectFriend, .eType = eqType::tank});
  // The sum of the open destroy tasks, 3 + 2. The protect task is not a target and adds nothing.
  EXPECT_EQ(Mission::GetTargetsCount(), 5);

  // From here on m refers to a destroyed component, so the checks go through the statics.
  e.world().destroy(&m.object());
  e.step();
  EXPECT_FALSE(Mission::on);
  EXPECT_EQ(Mission::instance.get(), nullptr);
  EXPECT_EQ(Mission::GetKillsCount(), 0);
  for (auto& f : Hull::enemyDestroyedListeners) f(h, true);  // a removed mission counts nothing
  // The listener stays registered after its mission is gone and looks up the current controller
  // when it is called. A second registration by the next mission would count each kill twice.
  EXPECT_EQ(Hull::enemyDestroyedListeners.size(), 1u);
  Mission& next = makeMission();  // the next mission shares the one listener and counts afresh
  e.step();
  EXPECT_EQ(Hull::enemyDestroyedListeners.size(), 1u);
  for (auto& f : Hull::enemyDestroyedListeners) f(h, true);
  EXPECT_EQ(next.killsCount, 1);
  e.world().destroy(&next.object());
  e.step();
  Mission::IncreaseKillCount();
  Mission::PrepareGameOver();
  Mission::GameOver();  // the plane controls call these with no mission: nothing happens
  EXPECT_EQ(Mission::GetKillsCount(), 0);
}

TEST_F(MissionRuntime, MissionCodeNamesCareerCampaignAndLocation) {
  Player::nation = eNation::ger;
  Player::finishedMissions = 12;
  MissionGenerator::Init();
  MissionGenerator::campaignID = static_cast<int>(eCampaign::Attack);
  MissionGenerator::missionID[3] = 4;
  MissionGenerator::locationID = 6;
  MissionGenerator::countryID = 2;
  eng::SceneObject* o = e.world().createObject("Code");
  // The object stays inactive until the text is there too, so the code component finds it when
  // both wake up. The text is then read without a step.
  o->setActive(false);
  auto* text = o->addComponent<eng::TextMesh>();
  o->addComponent<MissionCode>();
  o->setActive(true);
  // M takes the mission number of the current campaign: C3 is Attack, so it reads missionID[3],
  // which is 4. With the campaign index -1 there is no such entry, and M shows -1 as well.
  EXPECT_EQ(text->text(), "N3 FM12 C3 M4 L6 K2");
  MissionGenerator::customMission = std::make_shared<CustomMissionData>();
  MissionGenerator::campaignID = -1;
  EXPECT_EQ(MissionCode::Code(), "N3 FM12 C-1 M-1 L6 K2") << "a user mission has no campaign index";
}

// ---- the mission record read from a file --------------------------------------------------------

namespace {

// A complete small record, which the tests vary one piece at a time. A task's "squadron" is an
// index into the "squadrons" list. The text has to begin with the brace, as withKey inserts right
// behind it.
constexpr const char* kRecord = R"({
  "campaignID": 1, "locationID": 1, "locationTemplate": "MISSIONS/LOCATION_Test", "weather": 4, "hType": 1,
  "areaType": 3, "enemyNation": 3, "usePlane2": true, "reward": [1, 2, 3, 4],
  "tasks": [{"type": 1, "eType": 21, "num": 1, "squadron": 0}, {"type": 2, "eType": 101, "num": 1}],
  "squadrons": [{"position": [0, 500, 0], "party": 2, "numInWaveStart": 2, "wavesStart": 1}],
  "career": {"nation": 3, "mode": "advanced", "finishedMissions": 4, "planes": ["Af__Sopwith_Camel"]}
})";

// The record with one part of its text replaced.
std::string replaced(const std::string& what, const std::string& with) {
  std::string r = kRecord;
  return r.replace(r.find(what), what.size(), with);
}

// The record with one more key (the record itself must not have it).
std::string withKey(const std::string& key, const std::string& value) {
  std::string r = kRecord;
  return r.insert(1, "\"" + key + "\": " + value + ", ");
}

}  // namespace

// The reader treats two kinds of trouble differently. A wrong type, an unknown kind or a reference
// to nothing refuses the record, while a number out of range is pulled back to the nearest limit
// and an unknown key is just reported.
TEST_F(MissionRuntime, RecordFileRefusesWrongTypesAndUnknownKindsAndClampsRanges) {
  struct Case {
    const char* what;
    std::string text;
    bool loads;
    const char* problem;  // part of a reported problem; empty for none
  };
  const Case cases[] = {
      {"not JSON", "{", false, "not a JSON object"},
      {"a list", "[1]", false, "not a JSON object"},
      {"a text for a number", withKey("countryID", "\"7\""), false, "\"countryID\" is not a whole number"},
      {"a fraction for a number", withKey("countryID", "1.5"), false, "\"countryID\""},
      {"a number for a flag", withKey("useKamikaze", "1"), false, "\"useKamikaze\" is not true or false"},
      {"no location", R"({"tasks": []})", false, "\"locationTemplate\" is missing"},
      {"a kind between the numbers", R"({"locationTemplate": "x", "tasks": [{"type": 1, "eType": 2}]})", false,
       "names no unit kind"},
      {"a task of a squadron that is not there",
       R"({"locationTemplate": "x", "tasks": [{"type": 1, "eType": 1, "squadron": 3}]})", false, "squadron 3"},
      {"an unknown mode", R"({"locationTemplate": "x", "career": {"mode": "hard"}})", false, "\"mode\""},
      {"a huge number is clamped", withKey("countryID", "99999999999999999999"), true, ""},
      {"a number past its range is clamped", withKey("countryID", "-3"), true, "\"countryID\" = -3"},
      {"an enumeration past its range is clamped", replaced("\"weather\": 4", "\"weather\": 99"), true,
       "\"weather\" = 99"},
      {"an unknown key is only reported", withKey("colour", "1"), true, "unknown key \"colour\""},
      {"the record as written", kRecord, true, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    const std::optional<MissionRecordFile> r = ReadMissionRecord(c.text, problems);
    EXPECT_EQ(r.has_value(), c.loads) << c.what;
    if (std::string(c.problem).empty()) continue;
    // One record can cause several reports, so it is enough that one of them contains the expected
    // part.
    const bool found = std::any_of(problems.begin(), problems.end(),
                                   [&](const std::string& p) { return p.find(c.problem) != std::string::npos; });
    EXPECT_TRUE(found) << c.what << ": " << (problems.empty() ? "no problem" : problems.front());
  }
  std::vector<std::string> problems;
  const auto clamped = ReadMissionRecord(replaced("\"weather\": 4", "\"weather\": 99"), problems);
  ASSERT_TRUE(clamped);
  EXPECT_EQ(clamped->weather, eWeather::num) << "num itself is a user mission's night request";
  const auto huge = ReadMissionRecord(withKey("countryID", "99999999999999999999"), problems);
  ASSERT_TRUE(huge);
  // Twenty digits do not fit into 64 bits either, so the limit has to be applied before the number
  // is narrowed to an int.
  EXPECT_EQ(huge->countryID, std::numeric_limits<int>::max());
}

TEST_F(MissionRuntime, RecordFileFillsTheRecordAndStartsItsCareer) {
  std::vector<std::string> problems;
  const auto r = ReadMissionRecord(kRecord, problems);
  ASSERT_TRUE(r) << (problems.empty() ? "" : problems.front());
  // Reading only fills a structure. The career, the generator's statics and the squadrons in the
  // world change with this second step.
  ASSERT_TRUE(ApplyMissionRecord(*r, problems)) << (problems.empty() ? "" : problems.front());
  EXPECT_EQ(Player::nation, eNation::ger);
  EXPECT_TRUE(Player::advancedMode);
  EXPECT_EQ(Player::finishedMissions, 4);
  ASSERT_EQ(Player::planes.size(), 1u);
  EXPECT_TRUE(Player::planes[0]->HasPilots()) << "a record's plane flies with a full crew";
  EXPECT_EQ(MissionGenerator::weather, eWeather::sunSet);
  EXPECT_EQ(MissionGenerator::areaType, eCondition::winter);
  EXPECT_TRUE(MissionGenerator::usePlane2);
  EXPECT_FALSE(MissionGenerator::usePlane1);
  EXPECT_EQ(MissionGenerator::reward, (std::vector<int>{1, 2, 3, 4}));
  ASSERT_NE(MissionGenerator::locationTemplate, nullptr);
  ASSERT_EQ(MissionGenerator::squadrons.size(), 1u);
  // The generator holds the squadron that was created in the world, and the first task has to
  // point to that same object, not to a copy of it.
  Squadron* s = MissionGenerator::squadrons[0].get();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->object().activeInHierarchy()) << "squadrons wait for the mission to start them";
  EXPECT_EQ(s->numInWaveStart, 2);
  EXPECT_EQ(s->party, eParty::enemy);
  EXPECT_EQ(s->transform().position(), (eng::Vec3{0, 500, 0}));
  ASSERT_EQ(MissionGenerator::tasks.size(), 2u);
  EXPECT_EQ(MissionGenerator::tasks[0].squadron.get(), s);
  EXPECT_TRUE(MissionGenerator::tasks[1].bridge) << "the kind flags are derived as the generator does";
  EXPECT_EQ(MissionGenerator::tasks[1].squadron.get(), nullptr);
  EXPECT_EQ(MissionGenerator::customMission, nullptr);
  // The world reads the objectives from a mission template made of the same rows.
  ASSERT_NE(MissionGenerator::missionT, nullptr);
  // One child for each of the two task rows.
  EXPECT_EQ(MissionGenerator::missionT->object().transform().childCount(), 2);
  EXPECT_FALSE(MissionGenerator::IsTown()) << "a bridge and planes make no town";
  // Only the second task's kind changes, from a bridge to a factory, which is enough to turn the
  // same mission into one with a town.
  const auto factory = ReadMissionRecord(replaced("\"eType\": 101", "\"eType\": 105"), problems);
  ASSERT_TRUE(factory && ApplyMissionRecord(*factory, problems));
  EXPECT_TRUE(MissionGenerator::IsTown());
  EXPECT_EQ(MissionGenerator::GetTownType(), eqType::factory) << "a destroy-factory row builds a factory town";

  // The campaign record becomes a user mission through one key. Its plane list is then built from
  // the career that the record has just started.
  const auto user = ReadMissionRecord(withKey("customMission", "true"), problems);
  ASSERT_TRUE(user && ApplyMissionRecord(*user, problems));
  ASSERT_NE(MissionGenerator::customMission, nullptr);
  ASSERT_EQ(MissionGenerator::customMission->planes.size(), 1u) << "a user mission flies the career's planes";
  EXPECT_EQ(MissionGenerator::customMission->planes[0], CustomMissionPlane(Player::planes[0]->templateID, 0, 1));
}

// Both errors lie in parts that are resolved only while the record is applied. Everything that can
// fail has to be settled before the first static is written, or a refused record would leave a
// half-changed career.
TEST_F(MissionRuntime, RecordFileWithABadSquadronOrLocationChangesNothing) {
  const std::string bad[] = {
      replaced("\"party\": 2", "\"party\": \"sideways\""),
      replaced("MISSIONS/LOCATION_Test", "MISSIONS/LOCATION_None"),
  };
  for (const std::string& text : bad) {
    // These values differ from the record's 4 finished missions and sunset, so even a partly
    // applied record would show.
    Player::finishedMissions = 9;
    MissionGenerator::weather = eWeather::noon;
    std::vector<std::string> problems;
    const auto r = ReadMissionRecord(text, problems);
    ASSERT_TRUE(r) << "the text itself reads";
    EXPECT_FALSE(ApplyMissionRecord(*r, problems));
    EXPECT_FALSE(problems.empty());
    EXPECT_EQ(Player::finishedMissions, 9);
    EXPECT_EQ(MissionGenerator::weather, eWeather::noon);
    EXPECT_TRUE(MissionGenerator::squadrons.empty());
    EXPECT_EQ(MissionGenerator::locationTemplate, nullptr);
  }
}

// The token squadrons the mission creates by path exist for every nation: friendly, with a plane
// template of that nation that loads; the secondary objective's squadron is the enemy's.
TEST_F(MissionRuntime, ShippedTokenSquadronsExistForEveryNation) {
  for (const std::string nation : {"US", "EN", "RUS", "GER", "JP"}) {
    for (const std::string kind : {"BombersSquadron", "FightersSquadron"}) {
      std::string path = "PLANES/";
      path += kind;
      path += nation;
      SCOPED_TRACE(path);
      const auto tpl = e.resources().load<eng::Template>(path);
      ASSERT_NE(tpl, nullptr);
      eng::SceneObject* o = e.world().instantiate(*tpl);
      const Squadron* s = o->getComponent<Squadron>();
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->party, eParty::friend_);
      // A squadron can load although its plane template does not, so the reference is checked on
      // its own.
      ASSERT_NE(s->unitTemplate, nullptr);
      EXPECT_GT(s->numInWaveStart, 0);
      e.world().destroy(o);
    }
  }
  const auto secondary = e.resources().load<eng::Template>("PLANES/SecondaryObjectiveSquadron");
  ASSERT_NE(secondary, nullptr);
  eng::SceneObject* o = e.world().instantiate(*secondary);
  ASSERT_NE(o->getComponent<Squadron>(), nullptr);
  EXPECT_EQ(o->getComponent<Squadron>()->party, eParty::enemy);
}
