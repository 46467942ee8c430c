// The current-mission record: the unit-kind table and kind rules, where each kind of objective
// takes its counts from, the sticky evaluation of destroy, protect and ignore tasks with their
// radio lines and panel texts, the verdict over all tasks, the queries over the task templates
// of the mission template, and the per-climate tables with their fall-back.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "flight/flight_fixture.hpp"
#include "flight/squadron.hpp"
#include "missions/convoy_setup.hpp"
#include "missions/current_mission.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/factory.hpp"
#include "missions/location.hpp"
#include "missions/mission_generator.hpp"
#include "missions/mission_template.hpp"
#include "missions/radio.hpp"
#include "missions/train_setup.hpp"
#include "world/bridge.hpp"

namespace {

// The mission, train, convoy, factory, bridge and location state is static and would outlive a
// test. The fixture calls this both before and after a test, so a test neither starts from values
// left by an earlier one nor leaves its own behind.
void resetRecord() {
  MissionGenerator::resetStatics();
  TrainSetup::resetStatics();
  ConvoySetup::resetStatics();
  Factory::resetStatics();
  Bridge::resetStatics();
  Location::resetStatics();
  // The listener set by the fixture captures its this pointer, so it has to be dropped before the
  // fixture goes away. A radio line spoken later would otherwise write into a dead vector.
  Radio::messageListener = nullptr;
}

}  // namespace

// Fixture for the record tests, built on the world that FlightTest supplies as e. It swaps in a
// small text table, records radio lines, and offers makeMission for the queries that read the
// current mission and makeTask for a bare task that needs no mission object.
class MissionRecord : public FlightTest {
 protected:
  MissionRecord() {
    resetRecord();
    // A small table of our own, so that a text shows which key it came from.
    Trl::data = std::unordered_map<std::string, std::string>{
        {"tDestroy", "Destroy"}, {"tProtect", "Protect"},         {"tFighters", "Fighters"},
        {"tTrain", "Train"},     {"tArtillery", "Artillery"},     {"tFailReason", "They are lost"},
        {"tBridge", "Bridge"},   {"tTanksConvoy", "Tanks convoy"}};
    // The table is filled by hand here, so the flag that goes with it is set by hand as well.
    Trl::initialized = true;
    Radio::messageListener = [this](eRadio r) { radio.push_back(r); };
  }
  // This body runs before the members and the FlightTest base are destroyed, so the statics are
  // reset and the listener is cleared while the world and the radio vector still exist.
  ~MissionRecord() override { resetRecord(); }

  // A mission template object with one child task template per (side, kind), made current.
  MissionTemplate& makeMission(const std::vector<std::pair<eTask, eqType>>& objectives) {
    eng::SceneObject* m = e.world().createObject("mission");
    auto* mt = m->addComponent<MissionTemplate>();
    // An empty list is allowed and gives a mission without tasks, which the first row of
    // QueriesOverTheTaskTemplates relies on.
    for (const auto& [side, kind] : objectives) {
      eng::SceneObject* c = e.world().createObject("task");
      // LoadTasks finds the task templates among the children of the mission object, so a template
      // that is not parented here would be left out.
      c->transform().setParent(&m->transform());
      auto* tt = c->addComponent<TaskTemplate>();
      tt->side = side;
      tt->eType = kind;
    }
    // This comes after the loop because loading also names the task objects from their side and
    // kind, which must be set by then.
    mt->LoadTasks();
    MissionGenerator::missionT = mt;
    return *mt;
  }

  // Builds a task without a squadron, so a kind that counts squadron units reads as none left. The
  // kind flags are set last because they depend on eType; num plays the part of the generated
  // number until the first evaluation replaces it.
  static Task makeTask(eTask side, eqType kind, int num) {
    Task t;
    t.type = side;
    t.eType = kind;
    t.num = num;
    t.SetKindFlags();
    return t;
  }

  // Radio lines in the order they were spoken. Tests compare the whole vector, so a line too many
  // fails as surely as a missing one.
  std::vector<eRadio> radio;
};

// The kinds are written as plain numbers so that gaps and values out of range can stand in the
// same table as real kinds. Unknown numbers must all give the same neutral answers: no text, a
// bare "BD_", symbol 0, a need of never, counted, and no waves.
TEST_F(MissionRecord, KindTableColumnsAndRules) {
  using L = eLocationNeed;
  struct Case {
    int kind;
    const char* text;      // GetEqTypeText with the fixture's table (keys it lacks read as the key)
    const char* briefing;  // GetTaskBriefing(destroyEnemy, kind)
    int symbol;
    L needs;
    bool count, waves;
  };
  // A text such as "tBombers" is a key that the fixture's table lacks and that comes back
  // unchanged, while "Fighters" was found. The briefing is "BD_" plus the kind's own key part, so
  // a kind without one leaves just the prefix.
  const Case cases[] = {
      {1, "Fighters", "BD_Fighters", 0, L::always, true, true},
      {4, "tBombers", "BD_Bombers", 1, L::always, true, true},
      {6, "tZeppelins", "BD_Zeppelins", 1, L::always, true, false},
      {8, "", "BD_", 0, L::never, true, false},  // grounded fighters: no objective
      {21, "tBaloons", "BD_Baloons", 2, L::tanks, true, false},
      {32, "tAAguns", "BD_AAguns", 3, L::tanks, true, false},
      {37, "Tanks convoy", "BD_TanksConvoy", 1, L::road, false, false},
      {38, "", "BD_", 0, L::never, true, false},  // the spotlight has neither name nor briefing
      {54, "tTanksTrain", "BD_TanksTrain", 2, L::road, true, false},
      {71, "tBoat", "BD_Boat", 0, L::boats, true, false},
      {72, "tCutter", "BD_Cutter", 0, L::ships, true, false},
      {101, "Bridge", "BD_Bridge", 1, L::bridge, false, false},
      {106, "tAirfield", "BD_Airfield", 1, L::town, false, false},
      {107, "tTownAA", "BD_TownAA", 3, L::town, true, false},
      {108, "Artillery", "BD_Artillery", 1, L::town, false, false},  // headquarters use artillery keys
      {110, "tOurBase", "BD_OurBase", 0, L::never, false, false},
      {111, "", "BD_", 0, L::never, true, false},
      {2, "", "BD_", 0, L::never, true, false},     // a gap between the sparse numbers
      {-7, "", "BD_", 0, L::never, true, false},    // out of range, as a damaged save could hold
      {5000, "", "BD_", 0, L::never, true, false},  // likewise
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto k = static_cast<eqType>(c.kind);
    EXPECT_EQ(TaskTemplate::GetEqTypeText(k), c.text);
    EXPECT_EQ(TaskTemplate::GetTaskBriefing(eTask::destroyEnemy, k), c.briefing);
    EXPECT_EQ(TaskTemplate::GetSymbol(k), c.symbol);
    EXPECT_EQ(MissionGenerator::IsTaskUsingObjectsCount(k), c.count);
    EXPECT_EQ(MissionGenerator::IsTaskUsingWavesCount(k), c.waves);
    EXPECT_EQ(eqTypeRow(k).needs, c.needs);
    // Town kinds form one closed range from 102 to 110. The bridge at 101 lies outside it, while
    // the home base at 110 lies inside although its location need is never.
    EXPECT_EQ(MissionGenerator::IsTownEqType(k), c.kind >= 102 && c.kind <= 110);
  }
  // The side picks the prefix: BD_ for destroying, BP_ for protecting. The ignore sides have no
  // briefing at all, not even a prefix.
  EXPECT_EQ(TaskTemplate::GetTaskBriefing(eTask::protectFriend, eqType::train), "BP_Train");
  EXPECT_EQ(TaskTemplate::GetTaskBriefing(eTask::ignoreEnemy, eqType::train), "");
  EXPECT_EQ(TaskTemplate::GetTaskBriefing(eTask::ignoreFriend, eqType::train), "");
}

TEST_F(MissionRecord, LocationNeedsOneFlagEach) {
  struct Case {
    eqType kind;
    // A pointer to member lets one loop clear or set whichever flag a row names. Null marks a kind
    // that no location can satisfy.
    bool Location::*flag;  // the one flag the kind needs, or none
  };
  const Case cases[] = {
      {eqType::baloon, &Location::tanks},   {eqType::truck, &Location::tanks},   {eqType::convoyFuel, &Location::road},
      {eqType::trainAmmo, &Location::road}, {eqType::boat, &Location::boats},    {eqType::carrier, &Location::ships},
      {eqType::bridge, &Location::bridge},  {eqType::coalMine, &Location::town}, {eqType::ourBase, nullptr},
      {eqType::longRangeArtillery, nullptr}};
  // This list must hold every flag the rows use, since setAll reaches just these. A flag missing
  // here would keep its value from an earlier row and blur both checks.
  std::vector<bool Location::*> flags = {&Location::road,  &Location::bridge, &Location::boats,
                                         &Location::ships, &Location::tanks,  &Location::town};
  Location& l = *e.world().createObject("loc")->addComponent<Location>();
  auto setAll = [&](bool v) {
    for (auto f : flags) l.*f = v;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // Two opposite set-ups pin the rule down. With everything set but the needed flag the kind
    // must be refused, and with nothing set but that flag it must be accepted, so a rule that
    // reads a wrong or additional flag fails one of them.
    setAll(true);
    if (c.flag) l.*c.flag = false;
    EXPECT_FALSE(MissionGenerator::IsTaskValidInLocation(c.kind, l)) << "every flag but the needed one";
    // A kind without a flag has been refused with all flags set, and there is no single flag to
    // try alone.
    if (!c.flag) continue;
    setAll(false);
    l.*c.flag = true;
    EXPECT_TRUE(MissionGenerator::IsTaskValidInLocation(c.kind, l)) << "only the needed flag";
  }
  // Airborne kinds have a need of always, so they pass even in a location that offers nothing.
  setAll(false);
  EXPECT_TRUE(MissionGenerator::IsTaskValidInLocation(eqType::zeppelin, l));
  EXPECT_TRUE(MissionGenerator::IsTaskValidInLocation(eqType::hBomber, l));
}

// For en and rus a zeppelin is valid on the two enemy sides only, for ger on the two friend sides
// only, and for us and jap on neither. The ignore sides follow the same rule as destroy and
// protect.
TEST_F(MissionRecord, ZeppelinsBelongToSomeNationsOnly) {
  using T = eTask;
  struct Case {
    eNation nation;
    bool asEnemy, asFriend;
  };
  const Case cases[] = {{eNation::us, false, false},
                        {eNation::en, true, false},
                        {eNation::rus, true, false},
                        {eNation::ger, false, true},
                        {eNation::jap, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.nation));
    EXPECT_EQ(MissionGenerator::IsTaskValidInNation(eqType::zeppelin, T::destroyEnemy, c.nation), c.asEnemy);
    EXPECT_EQ(MissionGenerator::IsTaskValidInNation(eqType::zeppelin, T::ignoreEnemy, c.nation), c.asEnemy);
    EXPECT_EQ(MissionGenerator::IsTaskValidInNation(eqType::zeppelin, T::protectFriend, c.nation), c.asFriend);
    EXPECT_EQ(MissionGenerator::IsTaskValidInNation(eqType::zeppelin, T::ignoreFriend, c.nation), c.asFriend);
    // The fighter is accepted for each nation in the table, which shows that a refusal above comes
    // from the kind and not from the nation alone.
    EXPECT_TRUE(MissionGenerator::IsTaskValidInNation(eqType::fighter, T::protectFriend, c.nation));
  }
}

// Each counter holds a value of its own, so a task reading the wrong one shows.
TEST_F(MissionRecord, CountsComeFromTheKindsSource) {
  TrainSetup::maxCars = 4;
  TrainSetup::currentCars = 3;
  ConvoySetup::maxCars = 7;
  ConvoySetup::currentCars = 5;
  // The bridge has no separate maximum to set here; its row expects 1 of 1.
  Bridge::count = 1;
  Factory::max = 9;
  Factory::count = 8;
  struct Case {
    eqType kind;
    int count, max;
  };
  const Case cases[] = {
      {eqType::convoyAmmo, 5, 7},
      {eqType::convoyTanks, 5, 7},
      {eqType::train, 3, 4},
      {eqType::trainTanks, 3, 4},
      {eqType::bridge, 1, 1},
      {eqType::refinery, 8, 9},
      {eqType::airfield, 8, 9},
      {eqType::townAA, 8, 9},
      {eqType::headquaters, 8, 9},
      {eqType::ourBase, 8, 9},
      // Units of a squadron, here without one: nothing left, the generated number as maximum.
      {eqType::fighter, 0, 12},
      {eqType::tank, 0, 12},
      {eqType::destroyer, 0, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // The generated number 12 matches none of the counters above, so it can appear as a maximum
    // only where the kind has no shared counter and falls back to it.
    const Task t = makeTask(eTask::destroyEnemy, c.kind, 12);
    EXPECT_EQ(t.GetCount(), c.count);
    EXPECT_EQ(t.GetMax(), c.max);
  }
  Bridge::count = 0;
  EXPECT_EQ(makeTask(eTask::destroyEnemy, eqType::bridge, 1).GetCount(), 0) << "a destroyed bridge";
}

TEST_F(MissionRecord, SquadronCountsUnitsPresentAndStillToCome) {
  auto* s = e.world().createObject("squadron")->addComponent<Squadron>();
  for (int i = 0; i < 2; ++i) s->planes.emplace_back(e.world().createObject("unit"));
  // The two waves are still to come and do not include the two units already present. The count is
  // therefore 2 + 3 * 2 = 8, which differs from the generated number 9 given to the task.
  s->numInWave = 3;
  s->waves = 2;
  Task t = makeTask(eTask::destroyEnemy, eqType::fighter, 9);
  t.squadron = s;
  EXPECT_EQ(t.GetCount(), 2 + 3 * 2);
  e.world().destroy(s->planes[0].get());
  // The world has to step after destroy before the count is read. One unit is then left, giving 1
  // + 6 = 7, although nothing here takes the entry out of planes.
  e.step();
  EXPECT_EQ(t.GetCount(), 1 + 3 * 2) << "a removed unit no longer counts";
  // The task still refers to the squadron after it is gone. Reading the count must then give 0,
  // even for the waves that never came.
  e.world().destroy(&s->object());
  e.step();
  EXPECT_EQ(t.GetCount(), 0) << "a removed squadron counts as none";
}

TEST_F(MissionRecord, GeneratedNumberHoldsUntilTheFirstEvaluation) {
  // trainTanks with 2 per wave and 3 waves: 6 until evaluated, then the train's cars.
  TrainSetup::maxCars = 4;
  TrainSetup::currentCars = 4;
  Task t = makeTask(eTask::destroyEnemy, eqType::trainTanks, 2 * 3);
  EXPECT_EQ(t.num, 6);
  // With false the call returns the stored result and leaves the counters unread; with true it
  // evaluates. The panel number therefore changes from 6 to 4 at the first evaluation and not
  // before.
  EXPECT_EQ(t.GetResult(false), eTaskResult::none);
  EXPECT_EQ(t.num, 6) << "reading without evaluating changes nothing";
  EXPECT_EQ(t.GetResult(true), eTaskResult::none);
  EXPECT_EQ(t.num, 4);
}

TEST_F(MissionRecord, ProtectFailsBelowTheWholeNumberHalf) {
  struct Case {
    int left;
    eTaskResult result;
  };
  // Maximum 5: half is 2 in whole numbers, so 2 left still stand.
  const Case cases[] = {{5, eTaskResult::none},   {3, eTaskResult::none},   {2, eTaskResult::none},
                        {1, eTaskResult::failed}, {0, eTaskResult::failed}, {-1, eTaskResult::failed}};
  Factory::max = 5;
  // Each row builds a new task, because a failed result sticks and would carry over to the next
  // row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    // The vector is shared by all rows, so a line from an earlier failure would otherwise count
    // against this one.
    radio.clear();
    Factory::count = c.left;
    Task t = makeTask(eTask::protectFriend, eqType::storage, 1);
    EXPECT_EQ(t.GetResult(true), c.result);
    // The evaluation replaces the generated number 1 with the maximum 5, also when the task fails.
    EXPECT_EQ(t.num, 5);
    const std::vector<eRadio> said =
        c.result == eTaskResult::failed ? std::vector{eRadio::missionFailedProtect} : std::vector<eRadio>{};
    EXPECT_EQ(radio, said);
  }
  // Maximum 1: the only object standing is enough (half of 1 is 0).
  Factory::max = 1;
  Factory::count = 1;
  EXPECT_EQ(makeTask(eTask::protectFriend, eqType::storage, 1).GetResult(true), eTaskResult::none);
}

TEST_F(MissionRecord, LosingTheHomeBaseSaysSo) {
  // Task and mission both name the home base. The storage task of the previous test, with no
  // mission set, gets missionFailedProtect instead.
  makeMission({{eTask::protectFriend, eqType::ourBase}});
  Factory::max = 3;
  Factory::count = 0;
  Task t = makeTask(eTask::protectFriend, eqType::ourBase, 1);
  EXPECT_EQ(t.GetResult(true), eTaskResult::failed);
  EXPECT_EQ(radio, std::vector{eRadio::missionFailedBaseDestroyed});
  EXPECT_EQ(t.GetReason(), "They are lost");
}

TEST_F(MissionRecord, DestroyCompletesOnceAndStaysCompleted) {
  ConvoySetup::maxCars = 3;
  ConvoySetup::currentCars = 1;
  Task t = makeTask(eTask::destroyEnemy, eqType::convoyFuel, 1);
  // One car of three is left. A destroy task has no half rule like protect: it stays open until
  // the count reaches 0.
  EXPECT_EQ(t.GetResult(true), eTaskResult::none);
  EXPECT_TRUE(radio.empty());
  ConvoySetup::currentCars = 0;
  EXPECT_EQ(t.GetResult(true), eTaskResult::completed);
  EXPECT_EQ(radio, std::vector{eRadio::objectiveFulfilled});
  // A later convoy resets the shared counters; the finished task does not look again.
  ConvoySetup::currentCars = ConvoySetup::maxCars = 2;
  EXPECT_EQ(t.GetResult(true), eTaskResult::completed);
  EXPECT_EQ(radio.size(), 1u) << "the radio speaks once";
  EXPECT_EQ(t.GetReason(), "") << "only protect tasks give a reason";
  // Reset clears the stored result, so the next evaluation looks at the counters again and finds
  // two cars of two still there.
  t.Reset();
  EXPECT_EQ(t.GetResult(true), eTaskResult::none);
}

TEST_F(MissionRecord, PanelLines) {
  TrainSetup::maxCars = 4;
  TrainSetup::currentCars = 3;
  Task destroy = makeTask(eTask::destroyEnemy, eqType::train, 1);
  // Destroyed is maximum minus left, 4 - 3 = 1, whereas the protect line below shows the 3 that
  // are left.
  EXPECT_EQ(destroy.GetText(), "Destroy Train 1/4") << "progress counts what is destroyed";
  Task protect = makeTask(eTask::protectFriend, eqType::train, 1);
  EXPECT_EQ(protect.GetText(), "Protect Train 3/4") << "progress counts what is left";
  Task ignore = makeTask(eTask::ignoreEnemy, eqType::train, 1);
  EXPECT_EQ(ignore.GetText(), "");
  EXPECT_EQ(ignore.GetResult(true), eTaskResult::completed) << "ignore sides complete at the first evaluation";
  EXPECT_EQ(ignore.GetText(), "");
  TrainSetup::currentCars = 0;
  EXPECT_EQ(destroy.GetResult(true), eTaskResult::completed);
  EXPECT_EQ(destroy.GetText(), "") << "a finished objective leaves the panel";
  // A bad count from a damaged record does not wrap the progress.
  TrainSetup::maxCars = std::numeric_limits<int>::min();
  TrainSetup::currentCars = std::numeric_limits<int>::max();
  // The lowest int minus the highest does not fit into an int. The progress must stop at the
  // lowest value, so the same number is expected on both sides of the slash.
  Task odd = makeTask(eTask::destroyEnemy, eqType::train, 1);
  EXPECT_EQ(odd.GetText(), "Destroy Train " + std::to_string(std::numeric_limits<int>::min()) + "/" +
                               std::to_string(std::numeric_limits<int>::min()));
}

TEST_F(MissionRecord, VerdictOverAllTasks) {
  Factory::max = 4;
  Factory::count = 4;
  TrainSetup::maxCars = 2;
  TrainSetup::currentCars = 2;
  // The reason is written only when the verdict is a failure, so this start value must survive the
  // other verdicts.
  std::string reason = "unchanged";
  {
    // No destroy task: won at the first check, the protected objects standing.
    std::vector<Task> tasks = {makeTask(eTask::protectFriend, eqType::storage, 1),
                               makeTask(eTask::ignoreEnemy, eqType::fighter, 3)};
    EXPECT_EQ(EvaluateTasks(tasks, &reason), eTaskResult::completed);
    EXPECT_EQ(tasks[0].result, eTaskResult::none) << "a protect task never completes";
    EXPECT_EQ(reason, "unchanged");
  }
  {
    // New tasks are needed here, since results stick to the task objects. The counters still read
    // 4 of 4 for the storage and 2 of 2 for the train.
    std::vector<Task> tasks = {makeTask(eTask::destroyEnemy, eqType::train, 1),
                               makeTask(eTask::protectFriend, eqType::storage, 1)};
    EXPECT_EQ(EvaluateTasks(tasks, &reason), eTaskResult::none) << "a train is still running";
    TrainSetup::currentCars = 0;
    EXPECT_EQ(EvaluateTasks(tasks, &reason), eTaskResult::completed);
    // One storage of four is below the half of 2. The destroy task stays completed, but an open
    // protect task is evaluated again on each call, so a verdict of completed can still turn into
    // failed.
    Factory::count = 1;
    EXPECT_EQ(EvaluateTasks(tasks, &reason), eTaskResult::failed) << "the protect task is still open";
    EXPECT_EQ(reason, "They are lost");
  }
}

TEST_F(MissionRecord, QueriesOverTheTaskTemplates) {
  using T = eTask;
  // One mission and the answers expected from the four town queries. The kind _____PLANES__ and
  // the party none stand for a mission without a town.
  struct Case {
    std::vector<std::pair<eTask, eqType>> tasks;
    bool town;
    eqType townType;
    eParty townParty, townBridgeParty;
  };
  // With several town kinds the type is the last one listed, storage, while the party comes from
  // the protected coal mine. Headquarters and airfield give a type and a party, yet IsTown is
  // false for them. Without a town kind, the bridge party can still come from a bridge or a supply
  // line.
  const Case cases[] = {
      {{}, false, eqType::_____PLANES__, eParty::none, eParty::none},
      {{{T::destroyEnemy, eqType::fighter}}, false, eqType::_____PLANES__, eParty::none, eParty::none},
      // A tanks convoy to protect is no supply line of the town.
      {{{T::protectFriend, eqType::convoyTanks}}, false, eqType::_____PLANES__, eParty::none, eParty::none},
      {{{T::protectFriend, eqType::convoyAmmo}}, false, eqType::_____PLANES__, eParty::none, eParty::friend_},
      {{{T::destroyEnemy, eqType::bridge}, {T::ignoreEnemy, eqType::trainFuel}},
       false,
       eqType::_____PLANES__,
       eParty::none,
       eParty::enemy},
      {{{T::destroyEnemy, eqType::refinery}, {T::protectFriend, eqType::coalMine}, {T::ignoreEnemy, eqType::storage}},
       true,
       eqType::storage,
       eParty::friend_,
       eParty::friend_},
      // The town's side wins over a bridge of the other side.
      {{{T::protectFriend, eqType::bridge}, {T::destroyEnemy, eqType::headquaters}},
       false,
       eqType::headquaters,
       eParty::enemy,
       eParty::enemy},
      {{{T::destroyEnemy, eqType::airfield}}, false, eqType::airfield, eParty::enemy, eParty::enemy},
      {{{T::destroyEnemy, eqType::townAA}}, true, eqType::townAA, eParty::enemy, eParty::enemy},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    // Each row makes another mission object and makes it current. The earlier ones stay in the
    // world but are no longer read.
    makeMission(c.tasks);
    EXPECT_EQ(MissionGenerator::IsTown(), c.town);
    EXPECT_EQ(MissionGenerator::GetTownType(), c.townType);
    EXPECT_EQ(MissionGenerator::GetTownParty(), c.townParty);
    EXPECT_EQ(MissionGenerator::GetTownBridgeParty(), c.townBridgeParty);
    EXPECT_FALSE(MissionGenerator::IsOurBaseMission());
  }
  // Without a current mission the queries must answer as for a mission without a town, not fail.
  MissionGenerator::missionT = nullptr;
  EXPECT_FALSE(MissionGenerator::IsTown());
  EXPECT_EQ(MissionGenerator::GetTownParty(), eParty::none);
}

TEST_F(MissionRecord, HomeBaseMission) {
  MissionTemplate& m = makeMission({{eTask::destroyEnemy, eqType::fighter}, {eTask::protectFriend, eqType::ourBase}});
  EXPECT_TRUE(MissionGenerator::IsOurBaseMission());
  // An empty custom mission is enough, as its presence alone decides. The template still holds the
  // home base task at this point.
  MissionGenerator::customMission = std::make_shared<CustomMissionData>();
  EXPECT_FALSE(MissionGenerator::IsOurBaseMission()) << "a user mission never defends the home base";
  MissionGenerator::customMission = nullptr;
  MissionGenerator::ourBaseMission = true;
  // This removes the home base task because it was listed last; the order in makeMission above
  // matters.
  m.tasks.pop_back();
  EXPECT_FALSE(MissionGenerator::IsOurBaseMission()) << "the template's answer wins over the flag";
}

TEST_F(MissionRecord, TemplateNamesAndTaskAccess) {
  // The mission is put together by hand because makeMission sets neither num nor waves, and both
  // appear in the names.
  eng::SceneObject* m = e.world().createObject("mission");
  auto* mt = m->addComponent<MissionTemplate>();
  struct Child {
    eTask side;
    eqType kind;
    int num, waves;
    const char* name;  // after LoadTasks
  };
  // A name is the side word, the kind's text, the number, and " x waves" if there is more than one
  // wave. The bridge shows its 1 although IsTaskUsingObjectsCount is false for it, so the name
  // does not simply follow that rule.
  const Child children[] = {
      {eTask::destroyEnemy, eqType::fighter, 3, 2, "Destroy Fighters 3 x 2"},
      {eTask::ignoreFriend, eqType::fighter, 1, 1, "Friend Fighters 1"},
      {eTask::ignoreEnemy, eqType::train, 4, 2, "Enemy Train"},  // trains have no count in the name
      {eTask::protectFriend, eqType::bridge, 1, 1, "Protect Bridge 1"},
      {eTask::destroyEnemy, eqType::storage, 2, 1, "Destroy tStorage"},
  };
  for (const Child& ch : children) {
    // The placeholder name "x" shows that the names checked below were given by LoadTasks.
    eng::SceneObject* c = e.world().createObject("x");
    c->transform().setParent(&m->transform());
    auto* tt = c->addComponent<TaskTemplate>();
    tt->side = ch.side;
    tt->eType = ch.kind;
    tt->num = ch.num;
    tt->waves = ch.waves;
  }
  e.world().createObject("not a task")->transform().setParent(&m->transform());
  mt->LoadTasks();
  ASSERT_EQ(mt->GetTasksNum(), 5) << "children without a task template are left out";
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(mt->GetTaskTemplate(i), nullptr);
    EXPECT_EQ(mt->GetTaskTemplate(i)->object().name(), children[i].name);
  }
  // The mission takes its name from its first task alone; the other four do not appear in it.
  EXPECT_EQ(m->name(), "Mission_Destroy Fighters 3 x 2");
  // Indexes outside the list give null at both ends: -1 lies before the first and 5 is one past
  // the last of five.
  EXPECT_EQ(mt->GetTaskTemplate(-1), nullptr);
  EXPECT_EQ(mt->GetTaskTemplate(5), nullptr);
  EXPECT_TRUE(mt->GetTaskTemplate(0)->IsOffensive());
  EXPECT_FALSE(mt->GetTaskTemplate(3)->IsOffensive());
  EXPECT_EQ(mt->GetTaskTemplate(1)->GetText(), "") << "ignore sides have no objective text";
  e.world().destroy(&mt->GetTaskTemplate(0)->object());
  e.step();
  // The slot stays in place and reads as null. The tasks behind it do not move up, or index 0
  // would give the second task here.
  EXPECT_EQ(mt->GetTaskTemplate(0), nullptr) << "a removed task object reads as none";
}

TEST_F(MissionRecord, ColourStyleAndClimateTables) {
  // The loop runs past both ends of the known climates 0 to 4. A known climate gives its number
  // plus one, so 0 is left free to mean an unknown one.
  for (int climate = -1; climate <= 6; ++climate) {
    SCOPED_TRACE(climate);
    MissionGenerator::areaType = static_cast<eCondition>(climate);
    MissionGenerator::nightMission = false;
    EXPECT_EQ(MissionGenerator::GetColorSetup(), climate >= 0 && climate <= 4 ? climate + 1 : 0);
    EXPECT_EQ(MissionGenerator::GetColorSetup(climate), climate >= 0 && climate <= 4 ? climate + 1 : 0);
    MissionGenerator::nightMission = true;
    // Night wins over the climate, even over an unknown one.
    EXPECT_EQ(MissionGenerator::GetColorSetup(), 9);
  }
  MissionGenerator::areaType = eCondition::winter;
  const eng::Color w = MissionGenerator::GetTownHue();
  EXPECT_FLOAT_EQ(w.r, 0.95f);
  // Expected values are float fractions of 255: 0.6509804 is 166/255, and the desert green below,
  // 0.8627451, is 220/255.
  EXPECT_FLOAT_EQ(w.a, 0.6509804f);
  MissionGenerator::areaType = eCondition::desert;
  EXPECT_FLOAT_EQ(MissionGenerator::GetTownHue().g, 0.8627451f);
  // The unknown climates passed to GetColorSetup above logged no error, so the single error
  // counted further down belongs to GetTownHue.
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);

  // An unknown climate is an error and reads europe's entries.
  MissionGenerator::areaType = static_cast<eCondition>(9);
  const eng::Color h = MissionGenerator::GetTownHue();
  EXPECT_FLOAT_EQ(h.r, 1.0f);
  EXPECT_FLOAT_EQ(h.a, 0.0f);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 1u);
  EXPECT_EQ(climateIndex(static_cast<eCondition>(-3)), static_cast<std::size_t>(eCondition::europe));
}

TEST_F(MissionRecord, ForestTemplateOfTheClimate) {
  // Two forests are registered in memory with different root names, so the name of the loaded root
  // tells which one a climate chose.
  e.resources().registerMemory("MISSIONS/FOREST_PALMS.tpl.json",
                               R"({"objects": [{"id": 1, "name": "Palms", "components": []}]})");
  e.resources().registerMemory("MISSIONS/FOREST_SUMMER.tpl.json",
                               R"({"objects": [{"id": 1, "name": "Summer", "components": []}]})");
  MissionGenerator::areaType = eCondition::desert;
  auto palms = MissionGenerator::GetForestTemplate();
  ASSERT_NE(palms, nullptr);
  EXPECT_EQ(palms->root().name(), "Palms");
  // The climate changes but the forest already loaded is kept, so the very same template must come
  // back.
  MissionGenerator::areaType = eCondition::england;
  EXPECT_EQ(MissionGenerator::GetForestTemplate(), palms) << "a set forest stays until the next mission";

  // The kept forest has to be dropped before each further climate. Without this the call would
  // return the palms again and the fall-back would go untested.
  MissionGenerator::forestTemplate.reset();
  MissionGenerator::areaType = static_cast<eCondition>(17);
  auto summer = MissionGenerator::GetForestTemplate();
  ASSERT_NE(summer, nullptr) << "an unknown climate falls back to europe's forest";
  EXPECT_EQ(summer->root().name(), "Summer");

  MissionGenerator::forestTemplate.reset();
  MissionGenerator::areaType = eCondition::winter;
  auto winter = MissionGenerator::GetForestTemplate();
  ASSERT_NE(winter, nullptr) << "the built-in content has the winter forest";
  EXPECT_EQ(winter->root().name(), "Winter forest");
}

TEST_F(MissionRecord, BridgeTemplateFollowsTheRailway) {
  e.resources().registerMemory("BRIDGES/Bridge_stone_road.tpl.json",
                               R"({"objects": [{"id": 1, "name": "Stone", "components": []}]})");
  e.resources().registerMemory("BRIDGES/Bridge_steel_train.tpl.json",
                               R"({"objects": [{"id": 1, "name": "Steel", "components": []}]})");
  // The ASSERT ends the test on a null template, so the next line does not dereference it.
  ASSERT_NE(MissionGenerator::GetBridgeTemplate(), nullptr);
  EXPECT_EQ(MissionGenerator::GetBridgeTemplate()->root().name(), "Stone");
  // Unlike the forest, the bridge is not held from the first call: the flag alone switches stone
  // to steel, with no reset in between.
  MissionGenerator::train = true;
  ASSERT_NE(MissionGenerator::GetBridgeTemplate(), nullptr);
  EXPECT_EQ(MissionGenerator::GetBridgeTemplate()->root().name(), "Steel");
  // Whether a mission is premium follows from the campaign number, and -1 is not premium.
  MissionGenerator::campaignID = static_cast<int>(eCampaign::Premium);
  EXPECT_TRUE(MissionGenerator::IsPremiumMission());
  MissionGenerator::campaignID = -1;
  EXPECT_FALSE(MissionGenerator::IsPremiumMission());
}
