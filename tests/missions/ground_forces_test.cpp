// Trains, road vehicles and convoys on a fixture ground with registered straight roads: where the
// followers start and which way they go, the obstacle checks, the chain of train cars, the radar
// and counts of a train whose locomotive is destroyed, the convoy columns on long and short
// roads, the turn-back of a repeating vehicle, two train objectives counted apart, and the
// placement of ground units on the ground and over a hole.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/collider.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/message.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/flight_fixture.hpp"
#include "flight/squadron.hpp"
#include "missions/convoy_setup.hpp"
#include "missions/current_mission.hpp"
#include "missions/mission_generator.hpp"
#include "missions/road_vehicle.hpp"
#include "missions/stick_to_ground.hpp"
#include "missions/train.hpp"
#include "missions/train_setup.hpp"
#include "world/road.hpp"

namespace {

// Sits on the test unit templates and writes down the set-up messages the unit receives.
class GroundProbe : public eng::Component {
  ENG_COMPONENT(GroundProbe, eng::Component)
 public:
  std::vector<std::string> got;
  void SetParty(int p) { got.push_back("SetParty " + std::to_string(p)); }
  void SetObjective(bool b) { got.push_back(std::string("SetObjective ") + (b ? "1" : "0")); }
  void SetDestroyCallback(eng::SceneObject* o) {
    got.push_back(std::string("SetDestroyCallback ") + (o ? o->name() : "-"));
  }
  void AddToRadar() { got.push_back("AddToRadar"); }
};

ENG_REFLECT(GroundProbe) {
  t.message("SetParty", &GroundProbe::SetParty);
  t.message("SetObjective", &GroundProbe::SetObjective);
  t.message("SetDestroyCallback", &GroundProbe::SetDestroyCallback);
  t.message("AddToRadar", &GroundProbe::AddToRadar);
}

// A stand-in for a trail renderer: only the duration is needed.
class TestTrail : public eng::Component {
  ENG_COMPONENT(TestTrail, eng::Component)
 public:
  float time = 2.5f;
};

ENG_REFLECT(TestTrail) { t.field("time", &TestTrail::time); }

// A unit with a hull box on the "Hull" layer and the given extra components.
std::string unitJson(const std::string& name, const std::string& extra, float boxLength = 6) {
  return R"({"objects": [{"id": 1, "name": ")" + name +
         R"(", "layer": "Hull", "components": [{"type": "Hull", "hullType": "vehicle", "radarType": "round",
         "maxHP": 100}, {"type": "BoxCollider", "center": [0, 1.5, 0], "size": [2.5, 3, )" +
         std::to_string(boxLength) + R"(]}, {"type": "GroundProbe"})" + extra + "]}]}";
}

constexpr const char* kLoco = "GroundTest/Loco";
constexpr const char* kWagon = "GroundTest/Wagon";
constexpr const char* kWagonShown = "GroundTest/WagonShown";
constexpr const char* kLongWagon = "GroundTest/LongWagon";
constexpr const char* kTruck = "GroundTest/Truck";
constexpr const char* kPlain = "GroundTest/Plain";

float flatDistance(eng::Vec3 a, eng::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class GroundForces : public FlightTest {
 protected:
  GroundForces() {
    resetGround();
    auto& r = e.resources();
    r.registerMemory(std::string(kLoco) + ".tpl.json",
                     unitJson("loco", R"(, {"type": "Train", "locomotive": true, "showOnRadar": true})", 12));
    r.registerMemory(std::string(kWagon) + ".tpl.json", unitJson("wagon", R"(, {"type": "Train"})", 12));
    r.registerMemory(std::string(kWagonShown) + ".tpl.json",
                     unitJson("shown", R"(, {"type": "Train", "showOnRadar": true})", 12));
    r.registerMemory(std::string(kLongWagon) + ".tpl.json",
                     unitJson("long", R"(, {"type": "Train", "length": 20})", 12));
    r.registerMemory(std::string(kTruck) + ".tpl.json", unitJson("truck", R"(, {"type": "RoadVehicle"})"));
    r.registerMemory(std::string(kPlain) + ".tpl.json", unitJson("plain", ""));
    InitiateLayerMasks::Fill();
  }
  ~GroundForces() override { resetGround(); }

  static void resetGround() {
    RoadManager::resetStatics();
    Road::resetStatics();
    TrainSetup::resetStatics();
    ConvoySetup::resetStatics();
    RoadVehicle::Reset();
    MissionGenerator::resetStatics();
    AIPilot::resetStatics();
  }

  // A flat "Ground" box with its top at y = 0 under x, z in -4000 .. 4000.
  void ground() {
    eng::SceneObject* o = e.world().createObject("Ground");
    o->setLayer(eng::kLayerGround);
    o->transform().setPosition({0, -5, 0});
    o->addComponent<eng::BoxCollider>()->setSize({8000, 10, 8000});
  }

  // A registered straight road of `sections` cross-sections `spacing` m apart, from `from` along
  // `dir` (horizontal, unit length); its vertices at y = 0, lanes 5 m either side of the middle.
  Road& road(eng::Vec3 from, int sections, float spacing = 20, eng::Vec3 dir = {0, 0, 1}) {
    eng::SceneObject* o = e.world().createObject("Road");
    auto* s = o->addComponent<SplineCurve>();
    auto* r = o->addComponent<Road>();
    e.step();  // registers
    const eng::Vec3 right{dir.z, 0, -dir.x};
    const eng::Vec3 to = from + dir * (spacing * static_cast<float>(sections - 1));
    s->CalculateSpline({from, to});
    r->spline = eng::Ref<SplineCurve>(s);
    r->vertices.clear();
    for (int c = 0; c < sections; ++c) {
      const eng::Vec3 m = from + dir * (spacing * static_cast<float>(c));
      for (const float side : {10.0f, 5.0f, -5.0f, -10.0f}) r->vertices.push_back(m + right * side);
    }
    return *r;
  }

  // A target box ("Hull" layer) standing on the ground at p.
  eng::SceneObject* obstacle(eng::Vec3 p) {
    eng::SceneObject* o = e.world().createObject("obstacle");
    o->setLayer(eng::kLayerHull);
    o->transform().setPosition(p);
    auto* b = o->addComponent<eng::BoxCollider>();
    b->setSize({4, 3, 4});
    b->setCenter({0, 1.5f, 0});
    return o;
  }

  eng::SceneObject* instantiate(const std::string& path, eng::Vec3 pos, float heading = 0) {
    auto t = e.resources().load<eng::Template>(path);
    const eng::Quat rot = eng::Quat::angleAxis(heading, eng::Vec3::up());
    return e.world().instantiate(*t, &pos, &rot);
  }

  // A train setup with the given car templates, told its side and objective flag as a squadron
  // would.
  TrainSetup& trainSetup(const std::vector<std::string>& cars, eng::Vec3 pos, eParty party = eParty::enemy) {
    eng::SceneObject* o = e.world().createObject("train");
    o->transform().setPosition(pos);
    auto* s = o->addComponent<TrainSetup>();
    for (const std::string& c : cars) s->wagons.push_back(e.resources().load<eng::Template>(c));
    eng::sendMessage(*o, "SetParty", static_cast<int>(party));
    eng::sendMessage(*o, "SetObjective", true);
    return *s;
  }

  ConvoySetup& convoySetup(int cars, eng::Vec3 pos, const std::string& car = kPlain) {
    eng::SceneObject* o = e.world().createObject("convoy");
    o->transform().setPosition(pos);
    auto* s = o->addComponent<ConvoySetup>();
    for (int i = 0; i < cars; ++i) s->cars.push_back(e.resources().load<eng::Template>(car));
    eng::sendMessage(*o, "SetParty", static_cast<int>(eParty::enemy));
    eng::sendMessage(*o, "SetObjective", true);
    return *s;
  }

  // The live test units made from the template of that name, in creation order.
  std::vector<eng::SceneObject*> units(const std::string& name) {
    std::vector<eng::SceneObject*> out;
    for (GroundProbe* p : e.world().findComponents<GroundProbe>(false))
      if (p->name().starts_with(name)) out.push_back(&p->object());
    return out;
  }
  // Steps until the setup has spawned and its locomotive is on the line, then two frames more
  // (the chain is laid out a frame after the locomotive).
  void startTrain(const TrainSetup& s) {
    ASSERT_TRUE(e.stepUntil(
        [&] {
          const eng::SceneObject* o = car(s, 0);
          const Train* t = o ? o->getComponent<Train>() : nullptr;
          return t && t->ready;
        },
        60));
    e.stepFrames(2);
  }

  static eng::SceneObject* car(const TrainSetup& s, std::size_t i) {
    return i < s.spawnedWagons.size() ? s.spawnedWagons[i].get() : nullptr;
  }
  static eng::Vec3 pos(const eng::SceneObject* o) { return o->transform().position(); }
  void destroy(eng::SceneObject* o) {
    o->getComponent<Hull>()->HitNoArmor(1000);
    e.step();
  }
};

class TrainTest : public GroundForces {};
class TrainSetupTest : public GroundForces {};
class RoadVehicleTest : public GroundForces {};
class ConvoySetupTest : public GroundForces {};
class StickToGroundTest : public GroundForces {};

TEST_F(TrainTest, WithoutARoadWithinReachTheCarsStayAtTheSpawnPoint) {
  struct Case {
    const char* what;
    bool road;
  };
  for (const Case c : {Case{"no road", false}, Case{"road 6500 m away", true}}) {
    SCOPED_TRACE(c.what);
    resetGround();
    ground();
    if (c.road) road({6500, 0, 0}, 20);
    TrainSetup& s = trainSetup({kLoco, kWagon}, {0, 0, 0});
    e.stepFrames(60);
    ASSERT_EQ(s.spawnedWagons.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(pos(car(s, i)).length(), 0, 1e-4f) << i;
      EXPECT_EQ(car(s, i)->getComponent<Train>(), nullptr) << i;  // removed: nothing drives it
    }
    for (std::size_t i = 0; i < 2; ++i) e.world().destroy(car(s, i));
    e.world().destroy(&s.object());
    e.step();
  }
}

TEST_F(TrainTest, StartsAtTheNearestCrossSectionAndHeadsForTheFarEnd) {
  struct Case {
    float z;        // spawn point along a road of 20 cross-sections 20 m apart (z 0 .. 380)
    int index;      // the nearest 4k + 1
    eRVstate want;  // beyond half the 80 vertices: back toward the start
    float dz;       // sign of the travel along z
  };
  const Case cases[] = {
      {65, 13, eRVstate::moveForward, 1},   // cross-section 3
      {195, 41, eRVstate::moveBack, -1},    // cross-section 10: 41 > 40
      {175, 37, eRVstate::moveForward, 1},  // cross-section 9: 37 <= 40
      {376, 77, eRVstate::moveBack, -1},    // last cross-section
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    resetGround();
    ground();
    road({0, 0, 0}, 20);
    TrainSetup& s = trainSetup({kLoco}, {3, 0, c.z});
    startTrain(s);
    Train* loco = car(s, 0)->getComponent<Train>();
    EXPECT_EQ(loco->state, c.want);
    // Placed on the middle of the track of its cross-section, then a few frames of driving on.
    const int section = (c.index - 1) / 4;
    const float startZ = static_cast<float>(section) * 20;
    const eng::Vec3 p0 = pos(car(s, 0));
    EXPECT_NEAR(p0.x, 0, 1e-3f);
    EXPECT_NEAR(p0.z, startZ + c.dz * 3 * 10.0f / 30.0f, 0.4f);
    e.stepFrames(30);
    const eng::Vec3 p1 = pos(car(s, 0));
    EXPECT_GT((p1.z - p0.z) * c.dz, 9.5f);  // 10 m/s
    EXPECT_NEAR(p1.x, 0, 1e-3f);
    e.world().destroy(car(s, 0));
    e.world().destroy(&s.object());
    e.step();
  }
}

TEST_F(TrainTest, HaltsAtTheEndOfTheLine) {
  ground();
  road({0, 0, 0}, 6);
  TrainSetup& s = trainSetup({kLoco}, {0, 0, 0});
  e.stepSeconds(12);  // 100 m of line, 10 m/s
  Train* loco = car(s, 0)->getComponent<Train>();
  EXPECT_EQ(loco->state, eRVstate::stop);
  const eng::Vec3 at = pos(car(s, 0));
  EXPECT_NEAR(at.z, 100, 0.5f);
  e.stepFrames(30);
  EXPECT_EQ(pos(car(s, 0)).z, at.z);
}

TEST_F(TrainTest, CarsAreLaidOutHalfTheirLengthsApartAndKeepTheirSpacing) {
  struct Case {
    const char* what;
    std::vector<std::string> cars;
    std::vector<float> gaps;
  };
  const Case cases[] = {
      {"three of 14 m", {kLoco, kWagon, kWagon}, {14, 14}},
      {"a 20 m wagon in the middle", {kLoco, kLongWagon, kWagon}, {17, 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetGround();
    ground();
    road({0, 0, 0}, 40);
    TrainSetup& s = trainSetup(c.cars, {0, 0, 100});
    startTrain(s);
    for (int frames : {0, 90}) {
      e.stepFrames(frames);
      for (std::size_t i = 0; i < c.gaps.size(); ++i) {
        const eng::Vec3 a = pos(car(s, i)), b = pos(car(s, i + 1));
        EXPECT_NEAR((a - b).length(), c.gaps[i], 1e-2f) << "after " << frames << " frames, car " << i;
        EXPECT_LT(b.z, a.z);  // behind, on the forward run
        EXPECT_NEAR(b.x, 0, 1e-3f);
      }
    }
    for (std::size_t i = 0; i < c.cars.size(); ++i) e.world().destroy(car(s, i));
    e.world().destroy(&s.object());
    e.step();
  }
}

TEST_F(TrainTest, ATargetWithin55MetresAheadStopsTheTrainUntilTheWayIsClear) {
  ground();
  road({0, 0, 0}, 40);
  eng::SceneObject* block = obstacle({0, 0, 150});  // 50 m ahead of the spawn point
  TrainSetup& s = trainSetup({kLoco, kWagon}, {0, 0, 100});
  startTrain(s);
  const eng::Vec3 held = pos(car(s, 0));
  const eng::Vec3 heldWagon = pos(car(s, 1));
  e.stepFrames(120);
  EXPECT_EQ(pos(car(s, 0)).z, held.z);
  EXPECT_EQ(pos(car(s, 1)).z, heldWagon.z);
  // Cleared: the next look comes within 60 frames, then it drives on.
  e.world().destroy(block);
  e.stepFrames(62);
  EXPECT_GT(pos(car(s, 0)).z, held.z);
  EXPECT_GT(pos(car(s, 1)).z, heldWagon.z);
}

TEST_F(TrainTest, ATargetBeyond55MetresIsNotAnObstacleYet) {
  ground();
  road({0, 0, 0}, 40);
  obstacle({0, 0, 175});  // 75 m ahead: clear at the first look
  TrainSetup& s = trainSetup({kLoco}, {0, 0, 100});
  startTrain(s);
  const float z0 = pos(car(s, 0)).z;
  e.stepFrames(20);
  EXPECT_GT(pos(car(s, 0)).z, z0 + 5);
}

TEST_F(TrainTest, CarsBehindADestroyedCarStandStill) {
  ground();
  road({0, 0, 0}, 40);
  TrainSetup& s = trainSetup({kLoco, kWagon, kWagon}, {0, 0, 100});
  startTrain(s);
  destroy(car(s, 1));
  ASSERT_EQ(car(s, 1), nullptr);
  const eng::Vec3 loco = pos(car(s, 0)), last = pos(car(s, 2));
  e.stepFrames(30);
  EXPECT_GT(pos(car(s, 0)).z, loco.z + 9);
  EXPECT_EQ(pos(car(s, 2)).z, last.z);
}

TEST_F(TrainTest, DestroyRoadVechicleLeavesTheCarWhereItIs) {
  ground();
  road({0, 0, 0}, 40);
  TrainSetup& s = trainSetup({kLoco}, {0, 0, 100});
  e.stepFrames(30);
  const eng::Vec3 at = pos(car(s, 0));
  eng::sendMessage(*car(s, 0), "DestroyRoadVechicle");
  e.stepFrames(30);
  EXPECT_EQ(car(s, 0)->getComponent<Train>(), nullptr);
  EXPECT_EQ(pos(car(s, 0)).z, at.z);
}

TEST_F(TrainTest, HaltsForGoodPast2900MetresFromTheOrigin) {
  ground();
  road({2880, 0, 0}, 10, 20, {1, 0, 0});
  TrainSetup& s = trainSetup({kLoco}, {2880, 0, 0});
  e.stepSeconds(4);
  Train* loco = car(s, 0)->getComponent<Train>();
  EXPECT_EQ(loco->state, eRVstate::stop);
  EXPECT_NEAR(pos(car(s, 0)).x, 2900, 0.5f);
}

TEST_F(TrainTest, TrailResetClearsTheTrailForOneFrame) {
  eng::SceneObject* o = e.world().createObject("trail");
  auto* trail = o->addComponent<TestTrail>();
  auto* host = o->addComponent<GroundProbe>();
  e.step();
  TrainRendererExtensions::Reset(eng::Ref<TestTrail>(trail), *host);
  EXPECT_EQ(trail->time, 0);
  e.step();
  EXPECT_EQ(trail->time, 2.5f);
  EXPECT_EQ(o->transform().position().length(), 0);
}

TEST_F(TrainSetupTest, TellsEachCarItsSideObjectiveAndCallbackAndLinksTheChain) {
  ground();
  road({0, 0, 0}, 40);
  TrainSetup& s = trainSetup({kLoco, kWagon, kWagonShown}, {0, 0, 100});
  ASSERT_TRUE(e.stepUntil([&] { return s.check; }, 10));
  ASSERT_EQ(s.spawnedWagons.size(), 3u);
  EXPECT_TRUE(s.check);
  EXPECT_EQ(TrainSetup::maxCars, 3);
  EXPECT_EQ(TrainSetup::currentCars, 3);
  const std::vector<std::string> shown{"SetDestroyCallback train", "SetObjective 1", "SetParty 2"};
  const std::vector<std::string> hidden{"SetDestroyCallback train", "SetObjective 1", "SetParty 0"};
  EXPECT_EQ(car(s, 0)->getComponent<GroundProbe>()->got, shown);
  EXPECT_EQ(car(s, 1)->getComponent<GroundProbe>()->got, hidden);
  EXPECT_EQ(car(s, 2)->getComponent<GroundProbe>()->got, shown);
  EXPECT_EQ(car(s, 0)->getComponent<Hull>()->party, eParty::enemy);
  EXPECT_EQ(car(s, 1)->getComponent<Hull>()->party, eParty::none);
  EXPECT_EQ(car(s, 0)->getComponent<Train>()->wagon.get(), car(s, 1)->getComponent<Train>());
  EXPECT_EQ(car(s, 1)->getComponent<Train>()->wagon.get(), car(s, 2)->getComponent<Train>());
  EXPECT_EQ(car(s, 2)->getComponent<Train>()->wagon.get(), nullptr);
}

TEST_F(TrainSetupTest, WithoutTheLocomotiveTheHiddenWagonsJoinTheRadarWithTheTrainsSide) {
  ground();
  road({0, 0, 0}, 40);
  TrainSetup& s = trainSetup({kLoco, kWagon, kWagonShown, kWagon}, {0, 0, 100});
  startTrain(s);
  destroy(car(s, 0));
  e.step();
  const eng::Vec3 wagonAt = pos(car(s, 1));
  EXPECT_FALSE(s.check);
  for (std::size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(car(s, i)->getComponent<Hull>()->party, eParty::enemy);
    const std::vector<std::string>& got = car(s, i)->getComponent<GroundProbe>()->got;
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[3], "SetParty 2");
    // The one shown from the start already has its icon.
    const bool added = got.back() == "AddToRadar";
    EXPECT_EQ(added, i != 2);
  }
  // Nothing drives the wagons any more.
  e.stepFrames(30);
  EXPECT_EQ(pos(car(s, 1)).z, wagonAt.z);
}

TEST_F(TrainSetupTest, CountsTheCarsLeftWhateverTheOrder) {
  ground();
  road({0, 0, 0}, 40);
  TrainSetup& s = trainSetup({kLoco, kWagon, kWagon, kWagon}, {0, 0, 100});
  ASSERT_TRUE(e.stepUntil([&] { return s.check; }, 10));
  EXPECT_EQ(TrainSetup::maxCars, 4);
  int left = 4;
  for (std::size_t i : {2u, 0u, 3u, 1u}) {
    destroy(car(s, i));
    --left;
    EXPECT_EQ(TrainSetup::currentCars, left);
    EXPECT_EQ(s.myCurrentCars, left);
    EXPECT_EQ(s.myMaxCars, 4);
  }
}

TEST_F(TrainSetupTest, TwoTrainObjectivesAreCountedApart) {
  ground();
  road({0, 0, 0}, 40);
  e.resources().registerMemory("GroundTest/TrainA.tpl.json", R"({"objects": [{"id": 1, "name": "trainA",
      "components": [{"type": "TrainSetup", "wagons": ["GroundTest/Loco", "GroundTest/Wagon"]}]}]})");
  e.resources().registerMemory("GroundTest/TrainB.tpl.json", R"({"objects": [{"id": 1, "name": "trainB",
      "components": [{"type": "TrainSetup", "wagons": ["GroundTest/Loco", "GroundTest/Wagon", "GroundTest/Wagon"]}]}]})");
  std::vector<Task> tasks(2);
  const char* paths[] = {"GroundTest/TrainA", "GroundTest/TrainB"};
  for (int i = 0; i < 2; ++i) {
    eng::SceneObject* o = e.world().createObject("squadron");
    o->transform().setPosition({0, 0, 100.0f + 100.0f * static_cast<float>(i)});
    auto* sq = o->addComponent<Squadron>();
    sq->unitTemplate = e.resources().load<eng::Template>(paths[i]);
    sq->numInWaveStart = 1;
    sq->isObjective = true;
    sq->onRoad = true;
    tasks[i].type = eTask::destroyEnemy;
    tasks[i].eType = eqType::train;
    tasks[i].SetKindFlags();
    tasks[i].squadron = eng::Ref<Squadron>(sq);
    // Before the squadron deploys anything, the counts of no train: 1 of 1.
    EXPECT_EQ(tasks[i].GetCount(), 1);
    EXPECT_EQ(tasks[i].GetMax(), 1);
    sq->StartSquadron();
  }
  e.stepSeconds(5);
  EXPECT_EQ(tasks[0].GetMax(), 2);
  EXPECT_EQ(tasks[1].GetMax(), 3);
  const TrainSetup* a = tasks[0].squadron->planes.at(0)->getComponent<TrainSetup>();
  ASSERT_NE(a, nullptr);
  destroy(a->spawnedWagons.at(1).get());
  EXPECT_EQ(tasks[0].GetCount(), 1);
  EXPECT_EQ(tasks[1].GetCount(), 3);
  destroy(a->spawnedWagons.at(0).get());
  EXPECT_EQ(tasks[0].GetResult(true), eTaskResult::completed);
  EXPECT_EQ(tasks[1].GetResult(true), eTaskResult::none);
  EXPECT_EQ(tasks[1].GetText().empty(), false);
}

TEST_F(RoadVehicleTest, TheKthVehicleStartsOnItsOwnSideKTimesItsSpeedAlongTheRoad) {
  ground();
  road({0, 0, 0}, 40);
  // Far apart, so that neither sees the other; the second stands in the far half.
  eng::SceneObject* first = instantiate(kTruck, {0, 0, 100});
  eng::SceneObject* second = instantiate(kTruck, {0, 0, 700});
  const auto* a = first->getComponent<RoadVehicle>();
  const auto* b = second->getComponent<RoadVehicle>();
  ASSERT_TRUE(e.stepUntil([&] { return a->ready && b->ready; }, 40));
  EXPECT_EQ(RoadVehicle::startTime, 2);
  EXPECT_EQ(a->state, eRVstate::moveForward);
  EXPECT_EQ(b->state, eRVstate::moveBack);
  // Placed on its own side (forward: 0.8 x 5 + 0.2 x -5 = 3 on the right, back: -3) and 1 m
  // along x, then straight toward the next target point: 10 m for the first, 20 m for the
  // second, and at most a frame of driving on.
  EXPECT_NEAR(pos(first).x, 4 - 10.0f / 20.025f, 0.03f);
  EXPECT_NEAR(pos(first).z, 100 + 9.99f + 0.17f, 0.2f);
  EXPECT_NEAR(pos(second).x, -3, 0.03f);
  EXPECT_NEAR(pos(second).z, 700 - 19.98f - 0.17f, 0.2f);
  RoadVehicle::Reset();
  EXPECT_EQ(RoadVehicle::startTime, 0);
}

TEST_F(RoadVehicleTest, AVehicleWithin15MetresAheadStopsTheOneBehind) {
  struct Case {
    float gap;
    bool blocked;
  };
  for (const Case c : {Case{12, true}, Case{40, false}}) {
    SCOPED_TRACE(c.gap);
    resetGround();
    ground();
    road({0, 0, 0}, 40);
    eng::SceneObject* ahead = instantiate(kTruck, {3, 0, 200 + c.gap});
    eng::sendMessage(*ahead, "DestroyRoadVechicle");  // parked in the lane
    eng::SceneObject* behind = instantiate(kTruck, {0, 0, 200});
    e.stepFrames(RoadFollower::kStartFrames + 1);
    // The first road vehicle moves 10 m at its start: put it back to check the gap itself.
    auto* v = behind->getComponent<RoadVehicle>();
    ASSERT_TRUE(v->ready);
    behind->transform().setPosition({4, 0, 200});
    behind->transform().lookAt({4, 0, 300});
    v->obstacle = 0;
    v->dist = 100;
    e.step();
    const float z0 = pos(behind).z;
    e.stepFrames(45);
    if (c.blocked) {
      EXPECT_EQ(pos(behind).z, z0);
      EXPECT_GT(v->obstacle, 0);
      // Gone: the next look, at most 60 frames after the last, finds the way clear.
      e.world().destroy(ahead);
      e.stepFrames(20);
      EXPECT_GT(pos(behind).z, z0);
    } else {
      EXPECT_GT(pos(behind).z, z0 + 10);
      e.world().destroy(ahead);
    }
    e.world().destroy(behind);
    e.step();
  }
}

TEST_F(RoadVehicleTest, EndsOfTheRoadStopOrTurnBack) {
  struct Case {
    const char* what;
    bool repeat;
    float z;  // spawn point on a road of 6 cross-sections (z 0 .. 100)
  };
  // Of the 24 vertices, index 9 (z 40) heads for the end, index 13 (z 60) back to the start.
  const Case cases[] = {
      {"stops at the end", false, 40}, {"turns back at the end", true, 40}, {"turns back at the start", true, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetGround();
    ground();
    road({0, 0, 0}, 6);
    eng::SceneObject* o = instantiate(kTruck, {0, 0, c.z});
    auto* v = o->getComponent<RoadVehicle>();
    v->repeat = c.repeat;
    ASSERT_TRUE(e.stepUntil([&] { return v->ready; }, 40));
    const eRVstate first = v->state;
    const int lastIndex = 4 * 5 + 1;
    // Step until the index leaves the run it started on.
    const bool turned = e.stepUntil([&] { return v->state != first; }, 600);
    ASSERT_TRUE(turned);
    if (!c.repeat) {
      EXPECT_EQ(v->state, eRVstate::stop);
      const eng::Vec3 at = pos(o);
      e.stepFrames(30);
      EXPECT_EQ(pos(o).z, at.z);
      e.world().destroy(o);
      e.step();
      continue;
    }
    // Onto the cross-section before the end it passed (index + 4 - 8), the other way, and no
    // obstacle check for about 600 frames.
    EXPECT_EQ(v->vIndex, first == eRVstate::moveForward ? lastIndex - 4 : 5);
    EXPECT_EQ(v->state, first == eRVstate::moveForward ? eRVstate::moveBack : eRVstate::moveForward);
    EXPECT_LE(v->obstacle, -590);
    // A target right in front does not stop it now.
    const eng::Vec3 at = pos(o);
    obstacle(at + o->transform().forward() * 6.0f);
    e.stepFrames(10);
    EXPECT_GT((pos(o) - at).length(), 2.5f);
    e.world().destroy(o);
    e.step();
  }
}

TEST_F(RoadVehicleTest, OffRoadUnitsAndVehiclesWithoutARoadStayPut) {
  ground();
  eng::SceneObject* noRoad = instantiate(kTruck, {0, 0, 100});
  e.stepFrames(RoadFollower::kStartFrames + 2);
  EXPECT_EQ(noRoad->getComponent<RoadVehicle>(), nullptr);
  EXPECT_EQ(pos(noRoad).z, 100);
  EXPECT_EQ(RoadVehicle::startTime, 0);

  road({0, 0, 0}, 40);
  eng::SceneObject* parked = instantiate(kTruck, {0, 0, 300});
  eng::sendMessage(*parked, "DestroyRoadVechicle");
  e.stepFrames(RoadFollower::kStartFrames + 30);
  EXPECT_EQ(parked->getComponent<RoadVehicle>(), nullptr);
  EXPECT_EQ(pos(parked).z, 300);
}

TEST_F(ConvoySetupTest, ColumnsStartAtEitherEndTowardTheMiddleOrAtTheStartOfAShortRoad) {
  struct Case {
    int sections;
    std::vector<int> a, b;  // the vertex indices for either end
  };
  const Case cases[] = {
      {100, {89, 93, 97}, {313, 309, 305}}, {15, {0, 4, 8}, {0, 4, 8}},  // 60 vertices: 89 and -27 both lie outside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sections);
    // On the short road both ends give the same column.
    bool seen[2] = {false, c.a == c.b};
    for (int seed = 0; seed < 12 && !(seen[0] && seen[1]); ++seed) {
      resetGround();
      eng::Random::global().seed(static_cast<std::uint32_t>(seed));
      ground();
      const Road& r = road({0, 0, 0}, c.sections, 10);
      ConvoySetup& s = convoySetup(3, {0, 0, 50});
      e.step();
      e.step();
      ASSERT_EQ(s.vertices.size(), static_cast<std::size_t>(4 * c.sections));
      EXPECT_EQ(ConvoySetup::maxCars, 3);
      EXPECT_EQ(ConvoySetup::currentCars, 3);
      std::vector<eng::SceneObject*> cars;
      for (eng::SceneObject* o : units("plain")) cars.push_back(o);
      ASSERT_EQ(cars.size(), 3u);
      const eng::Vec3 first = cars[0]->transform().position();
      const bool fromStart = first == r.vertices[static_cast<std::size_t>(c.a[0])];
      const std::vector<int>& want = fromStart ? c.a : c.b;
      seen[fromStart ? 0 : 1] = true;
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(cars[k]->transform().position(), r.vertices[static_cast<std::size_t>(want[k])]) << k;
        const std::vector<std::string> got{"SetParty 2", "SetObjective 1", "SetDestroyCallback convoy"};
        EXPECT_EQ(cars[k]->getComponent<GroundProbe>()->got, got);
      }
      for (eng::SceneObject* o : cars) e.world().destroy(o);
      e.world().destroy(&s.object());
      e.step();
    }
    EXPECT_TRUE(seen[0] && seen[1]);
  }
}

TEST_F(ConvoySetupTest, SlotIndexTable) {
  struct Case {
    int start, step, k, count, want;
  };
  const Case cases[] = {
      {89, 4, 2, 400, 97}, {313, -4, 2, 400, 305}, {89, -4, 0, 60, 0}, {-27, 4, 2, 60, 8},
      {89, 4, 0, 90, 89},  {89, 4, 1, 90, 4},      {-27, 4, 30, 5, 4}, {89, 4, 0, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConvoySetup::SlotIndex(c.start, c.step, c.k, c.count), c.want)
        << c.start << " " << c.step << " " << c.k << " " << c.count;
  EXPECT_EQ(ConvoySetup::Step(ConvoySetup::StartIndex(1, 400), 400), -4);
  EXPECT_EQ(ConvoySetup::Step(ConvoySetup::StartIndex(0, 400), 400), 4);
  EXPECT_EQ(ConvoySetup::Step(ConvoySetup::StartIndex(1, 60), 60), 4);
}

TEST_F(ConvoySetupTest, WithoutARoadNothingSpawnsAndTheCountsStay) {
  ground();
  ConvoySetup::maxCars = 5;
  ConvoySetup::currentCars = 2;
  ConvoySetup& s = convoySetup(3, {0, 0, 0});
  eng::SceneObject* o = &s.object();
  e.step();
  e.step();
  EXPECT_EQ(o->getComponent<ConvoySetup>(), nullptr);
  EXPECT_TRUE(units("plain").empty());
  EXPECT_EQ(ConvoySetup::maxCars, 5);
  EXPECT_EQ(ConvoySetup::currentCars, 2);
}

TEST_F(ConvoySetupTest, VehiclesFindTheRoadAndDestroyedOnesAreCounted) {
  ground();
  road({0, 0, 0}, 100, 10);
  ConvoySetup& s = convoySetup(4, {0, 0, 50}, kTruck);
  e.step();
  e.step();
  std::vector<eng::SceneObject*> cars = units("truck");
  ASSERT_EQ(cars.size(), 4u);
  std::vector<eng::Vec3> start;
  for (eng::SceneObject* o : cars) start.push_back(pos(o));
  // The column is 10 m apart: the vehicles behind wait for the way ahead to clear.
  e.stepSeconds(10);
  for (std::size_t k = 0; k < cars.size(); ++k) {
    ASSERT_TRUE(cars[k]->getComponent<RoadVehicle>()->ready) << k;
    EXPECT_GT(flatDistance(pos(cars[k]), start[k]), 5) << k;
  }
  destroy(cars[1]);
  destroy(cars[3]);
  EXPECT_EQ(ConvoySetup::currentCars, 2);
  EXPECT_EQ(s.myCurrentCars, 2);
  EXPECT_EQ(s.myMaxCars, 4);
}

TEST_F(StickToGroundTest, GroundUnitsTakeTheGroundHeightBoatsTheWaterAndHolesMinus100) {
  // Ground at height 12 under x < 0 only.
  eng::SceneObject* g = e.world().createObject("Ground");
  g->setLayer(eng::kLayerGround);
  g->transform().setPosition({-500, 7, 0});
  g->addComponent<eng::BoxCollider>()->setSize({1000, 10, 1000});
  struct Case {
    const char* what;
    eng::Vec3 at;
    bool boat;
    float want;
  };
  const Case cases[] = {
      {"on the ground", {-50, 300, 0}, false, 12},
      {"below the ground", {-50, -40, 0}, false, 12},
      {"over a hole", {50, 30, 0}, false, -100},
      {"boat over the ground", {-50, 30, 0}, true, 0},
  };
  std::vector<eng::SceneObject*> units;
  for (const Case& c : cases) {
    eng::SceneObject* o = e.world().createObject(c.what);
    o->transform().setPosition(c.at);
    o->addComponent<StickToGround>()->boat = c.boat;
    units.push_back(o);
  }
  e.stepFrames(3);
  EXPECT_EQ(units[0]->transform().position().y, 300);  // still waiting
  e.stepFrames(2);
  for (std::size_t i = 0; i < units.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const eng::Vec3 p = units[i]->transform().position();
    EXPECT_NEAR(p.y, cases[i].want, 1e-3f);
    EXPECT_EQ(p.x, cases[i].at.x);
    EXPECT_EQ(p.z, cases[i].at.z);
  }
}

TEST_F(StickToGroundTest, StayVerticalCancelsThePitchOfItsParent) {
  eng::SceneObject* parent = e.world().createObject("hull");
  parent->transform().setLocalEulerAngles({15, 30, 0});
  eng::SceneObject* mast = e.world().createObject("mast");
  mast->transform().setParent(&parent->transform(), false);
  mast->transform().setLocalEulerAngles({0, 20, 0});
  mast->addComponent<StayVertical>();
  e.step();
  const eng::Vec3 local = mast->transform().localEulerAngles();
  // Angles come back in 0 .. 360.
  EXPECT_NEAR(std::remainder(local.x + 15, 360.0f), 0, 1e-3f);
  EXPECT_NEAR(std::remainder(local.y - 20, 360.0f), 0, 1e-3f);
  EXPECT_NEAR(std::remainder(local.z, 360.0f), 0, 1e-3f);
}

}  // namespace
