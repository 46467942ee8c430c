// The small forces of towns and locations: structure counting (Factory), the spawn-area
// registry, town-vehicle placeholders, track loops and their followers, the siren and the
// scene helpers that move, activate and remove objects.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/army_manager.hpp"
#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "editor/mission_editor.hpp"
#include "engine/app/engine.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/sound_files.hpp"
#include "engine/math/random.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/hull.hpp"
#include "missions/factory.hpp"
#include "missions/mission_generator.hpp"
#include "missions/mission_template.hpp"
#include "missions/scene_helpers.hpp"
#include "missions/spawn_area.hpp"
#include "missions/town_siren.hpp"
#include "missions/town_vehicle.hpp"
#include "missions/track.hpp"
#include "world/terrain_gen4.hpp"

namespace {

// Records the configuration messages a spawned unit hears, in order.
class TownForcesProbe : public eng::Component {
  ENG_COMPONENT(TownForcesProbe, eng::Component)
 public:
  // The tests compare this whole list with an expected one, so a message that is missing, repeated
  // or out of order fails them, not just a wrong argument.
  std::vector<std::string> got;

  void SetParty(int p) { got.push_back("SetParty " + std::to_string(p)); }
  void SetObjective(bool b) { got.push_back(std::string("SetObjective ") + (b ? "true" : "false")); }
  void DestroyRoadVechicle() { got.emplace_back("DestroyRoadVechicle"); }
  void RestorePositionOnMission() { got.emplace_back("RestorePositionOnMission"); }
};

}  // namespace

// The names registered here are what lets a message sent by name reach the probe. They must match
// the sender's spelling letter for letter, DestroyRoadVechicle included, and the strings pushed
// into got repeat them.
ENG_REFLECT(TownForcesProbe) {
  t.message("SetParty", &TownForcesProbe::SetParty);
  t.message("SetObjective", &TownForcesProbe::SetObjective);
  t.message("DestroyRoadVechicle", &TownForcesProbe::DestroyRoadVechicle);
  t.message("RestorePositionOnMission", &TownForcesProbe::RestorePositionOnMission);
}

namespace {

// Base of the fixtures below. The classes under test keep counts, registries and mission settings
// in statics that outlive a test, so they are cleared both before and after. One step of the
// engine is one frame, and 30 frames make a second.
class TownForces : public ::testing::Test {
 protected:
  eng::TestEngine e;

  // The engine member is built before this body and torn down after the destructor body, so both
  // resets run while the engine exists.
  TownForces() { resetAll(); }
  ~TownForces() override { resetAll(); }
  TownForces(const TownForces&) = delete;
  TownForces& operator=(const TownForces&) = delete;

  // A new class with static state that these tests touch has to be added here, or results start to
  // depend on test order. The fixed seed makes random draws repeat from run to run.
  static void resetAll() {
    MissionGenerator::resetStatics();
    MissionEditor::resetStatics();
    ArmyManager::resetStatics();
    Factory::resetStatics();
    SpawnArea::resetStatics();
    Player::nation = eNation::num;
    eng::Random::global().seed(7);
  }

  // The mission's objectives: one task template per (side, kind).
  void mission(const std::vector<std::pair<eTask, eqType>>& tasks) {
    // The tasks are parented to the mission object and filled in before LoadTasks is called, and
    // the finished mission is then published through the static missionT. A second call in one
    // test replaces the published mission but leaves the earlier objects in the world.
    eng::SceneObject* m = e.world().createObject("mission");
    auto* mt = m->addComponent<MissionTemplate>();
    for (const auto& [side, kind] : tasks) {
      eng::SceneObject* c = e.world().createObject("task");
      c->transform().setParent(&m->transform());
      auto* tt = c->addComponent<TaskTemplate>();
      tt->side = side;
      tt->eType = kind;
    }
    mt->LoadTasks();
    MissionGenerator::missionT = mt;
  }

  eng::SceneObject* at(const std::string& name, eng::Vec3 p) {
    eng::SceneObject* o = e.world().createObject(name);
    o->transform().setPosition(p);
    return o;
  }
};

// ---------------------------------------------------------------- Factory

class FactoryTest : public TownForces {
 protected:
  // The Hull goes on beside the Factory because the factory marks the hull of its own object, and
  // the tests read isObjective and party back from there.
  Factory* factory(const std::string& name = "structure") {
    eng::SceneObject* o = at(name, {});
    o->addComponent<Hull>();
    return o->addComponent<Factory>();
  }
};

// Walks the start sequence frame by frame: step 1 starts the factories, step 2 zeroes the shared
// counts, step 3 changes nothing, and in step 4 the five add themselves. The gap between reset and
// counting keeps a reset from wiping out a factory that has already been counted.
TEST_F(FactoryTest, FiveStartTogetherThenTwoAreDestroyed) {
  mission({{eTask::destroyEnemy, eqType::factory}});
  Factory::count = Factory::max = 9;  // left over from an earlier scene
  std::vector<Factory*> f;
  for (int i = 0; i < 5; ++i) f.push_back(factory("structure " + std::to_string(i)));
  e.step();  // the factories start: their first step waits a frame
  EXPECT_EQ(Factory::max, 9);
  e.step();  // reset
  EXPECT_EQ(Factory::count, 0);
  EXPECT_EQ(Factory::max, 0);
  e.step();
  EXPECT_EQ(Factory::max, 0);
  e.step();  // three frames after the start: counted
  EXPECT_EQ(Factory::count, 5);
  EXPECT_EQ(Factory::max, 5);
  // Each marked its own structure as an objective of the town's side.
  for (const Factory* x : f) {
    const Hull* h = x->getComponent<Hull>();
    EXPECT_TRUE(h->isObjective);
    EXPECT_EQ(h->party, eParty::enemy);
  }
  // Destruction takes effect during the next step. Count follows the living, 5 - 2 = 3, while max
  // stays at 5 as the number there once were.
  eng::destroy(&f[0]->object());
  eng::destroy(&f[3]->object());
  e.step();
  EXPECT_EQ(Factory::count, 3);
  EXPECT_EQ(Factory::max, 5);
}

// A train objective gives the factory no side to take, so the hull stays unmarked. Counting does
// not depend on the mission, hence count is still 1.
TEST_F(FactoryTest, WithoutTownObjectiveCountsButMarksNothing) {
  mission({{eTask::destroyEnemy, eqType::train}});
  Factory* f = factory();
  e.stepFrames(4);
  EXPECT_EQ(Factory::count, 1);
  EXPECT_FALSE(f->getComponent<Hull>()->isObjective);
}

TEST_F(FactoryTest, LateFactoryAddsItselfWithoutReset) {
  mission({{eTask::protectFriend, eqType::storage}});
  for (int i = 0; i < 3; ++i) factory();
  e.stepFrames(4);
  ASSERT_EQ(Factory::max, 3);
  e.stepFrames(30);
  Factory* late = factory("town unit");
  // Two frames are exactly when a scene's first factory would have zeroed the counts. Seeing 3 and
  // 3 here shows that the latecomer skips the reset; two frames later it is counted and both rise
  // to 4.
  e.stepFrames(2);  // past its first step: the counts of the scene stay
  EXPECT_EQ(Factory::count, 3);
  EXPECT_EQ(Factory::max, 3);
  e.stepFrames(2);
  EXPECT_EQ(Factory::count, 4);
  EXPECT_EQ(Factory::max, 4);
  EXPECT_EQ(late->getComponent<Hull>()->party, eParty::friend_);
}

// A count of 0 must not be taken for a new scene. After both factories are gone max is still 2, so
// the newcomer brings it to 3 and count to 1; a reset would have left max at 1.
TEST_F(FactoryTest, LateFactoryAfterAllWereDestroyedStillDoesNotReset) {
  std::vector<Factory*> f{factory(), factory()};
  e.stepFrames(4);
  for (Factory* x : f) eng::destroy(&x->object());
  e.step();
  ASSERT_EQ(Factory::count, 0);
  ASSERT_EQ(Factory::max, 2);
  factory();
  e.stepFrames(4);
  EXPECT_EQ(Factory::count, 1);
  EXPECT_EQ(Factory::max, 3);
}

TEST_F(FactoryTest, RemovedBeforeCountingSubtractsNothing) {
  Factory* early = factory();
  factory();
  // After two frames the reset is done but neither factory has been counted. Destroying one now
  // must not lower count, otherwise the survivor would end at 0 instead of 1.
  e.stepFrames(2);  // reset, not counted yet
  EXPECT_FALSE(early->counted());
  eng::destroy(&early->object());
  e.stepFrames(3);
  EXPECT_EQ(Factory::count, 1);
  EXPECT_EQ(Factory::max, 1);
}

// Loading a scene clears the mark that the reset has been done. The two old structures left max at
// 2, so without a fresh reset the new one would bring it to 3 rather than 1.
TEST_F(FactoryTest, NextSceneResetsAgain) {
  e.resources().registerMemory("FactoryNext.scene.json", R"({"objects": [{"id": 1, "name": "empty"}]})");
  factory();
  factory();
  e.stepFrames(4);
  ASSERT_EQ(Factory::max, 2);
  ASSERT_TRUE(e.loadScene("FactoryNext"));
  e.step();  // the load removes the structures and the mark of the reset
  factory();
  e.stepFrames(4);
  EXPECT_EQ(Factory::count, 1);
  EXPECT_EQ(Factory::max, 1);
}

// ---------------------------------------------------------------- SpawnArea

class SpawnAreaTest : public TownForces {
 protected:
  SpawnArea* area(eSpawnArea kind, const std::string& name) {
    eng::SceneObject* o = e.world().createObject(name);
    // The area registers as the component is added, before areaType is written on the next line.
    // That works because Get compares the kind when it draws, not when the area registers.
    auto* a = o->addComponent<SpawnArea>();
    a->areaType = kind;
    return a;
  }
  // Which areas 600 draws of `kind` came up with.
  static std::set<const SpawnArea*> drawn(eSpawnArea kind) {
    std::set<const SpawnArea*> seen;
    // With eight areas equally likely, the chance that 600 draws miss a given one is (7/8)^600,
    // about 1 in 10^35. The set also keeps a null result as a member, so a size of 8 rules out
    // empty draws once the members are known.
    for (int i = 0; i < 600; ++i) seen.insert(SpawnArea::Get(kind));
    return seen;
  }
};

TEST_F(SpawnAreaTest, GetForAKindWithoutLiveAreaIsNone) {
  EXPECT_EQ(SpawnArea::Get(eSpawnArea::ground), nullptr);
  SpawnArea* road = area(eSpawnArea::road, "road");
  EXPECT_EQ(SpawnArea::Get(eSpawnArea::water), nullptr);
  EXPECT_EQ(SpawnArea::Get(eSpawnArea::road), road);
  // The area leaves the world in the step that follows, which is why Get is asked again only after
  // it.
  eng::destroy(&road->object());
  e.step();
  EXPECT_EQ(SpawnArea::Get(eSpawnArea::road), nullptr) << "a removed area counts as none";
}

TEST_F(SpawnAreaTest, SeventeenthIsNeverChosenAndAFreedSlotIsReused) {
  std::vector<SpawnArea*> a;
  // Even numbers are ground and odd ones water, so the 16 slots hold eight of either kind, and
  // a[4] is a ground area sitting in slot 4.
  for (int i = 0; i < 16; ++i) a.push_back(area(i % 2 ? eSpawnArea::water : eSpawnArea::ground, std::to_string(i)));
  // All slots are taken, so this area is refused with a log entry at creation, with no step in
  // between. It stays in the scene as an object but cannot be drawn.
  SpawnArea* extra = area(eSpawnArea::ground, "17th");
  EXPECT_EQ(e.log().countContaining("this one is never chosen"), 1u);
  const std::set<const SpawnArea*> ground = drawn(eSpawnArea::ground);
  EXPECT_EQ(ground.size(), 8u) << "every registered ground area comes up, and only those";
  EXPECT_EQ(ground.count(extra), 0u);
  EXPECT_EQ(ground.count(a[1]), 0u) << "a water area is not a ground area";

  eng::destroy(&a[4]->object());
  e.step();
  // Freeing slot 4 leaves seven ground areas and this one makes eight again. The refused area does
  // not move into the gap by itself: registration is tried at creation and not repeated.
  SpawnArea* next = area(eSpawnArea::ground, "next");
  EXPECT_EQ(SpawnArea::areas[4].get(), next) << "the first free slot";
  const std::set<const SpawnArea*> again = drawn(eSpawnArea::ground);
  EXPECT_EQ(again.size(), 8u);
  EXPECT_EQ(again.count(next), 1u);
  EXPECT_EQ(again.count(extra), 0u) << "the one refused earlier stays unregistered";
}

// ---------------------------------------------------------------- TownVehicle

class TownVehicleTest : public TownForces {
 protected:
  TownVehicleTest() {
    // The equipment list is keyed by nation and kind, with one truck for each nation. With ger as
    // the enemy and en as the player, the name of the spawned unit alone tells which side the town
    // was given.
    e.resources().registerMemory("_PARAMETERS/ArmyManager.tpl.json", R"({"objects":[
      {"id":1,"name":"ArmyManager","components":[{"type":"ArmyManager"}]},
      {"id":2,"name":"ger","parent":1,"components":[{"type":"EquipmentList","nation":"ger","eqKind":"truck",
        "units":["UNITS/test/gerTruck"]}]},
      {"id":3,"name":"en","parent":1,"components":[{"type":"EquipmentList","nation":"en","eqKind":"truck",
        "units":["UNITS/test/enTruck"]}]}]})");
    // The two unit templates differ in name only. The Hull is there for the factory to mark, and
    // the probe records what the placeholder tells the new unit.
    for (const char* u : {"gerTruck", "enTruck"})
      e.resources().registerMemory(std::string("UNITS/test/") + u + ".tpl.json",
                                   std::string(R"({"objects":[{"id":1,"name":")") + u +
                                       R"(","components":[{"type":"Hull"},{"type":"TownForcesProbe"}]}]})");
    MissionGenerator::enemyNation = eNation::ger;
    Player::nation = eNation::en;
  }

  TownVehicle* placeholder(eng::Vec3 p, bool nightOnly = false, bool addFactory = false) {
    // Returned inactive, so the caller can still set a track or a rotation. Nothing happens until
    // the test calls setActive(true), and the night check already runs at that moment.
    eng::SceneObject* o = at("placeholder", p);
    o->setActive(false);  // fields are set before creation, as on a template
    auto* v = o->addComponent<TownVehicle>();
    v->unitType = eqType::truck;
    v->spawnAtNightOnly = nightOnly;
    v->addFactory = addFactory;
    return v;
  }
  std::vector<eng::SceneObject*> units(const std::string& name) {
    std::vector<eng::SceneObject*> out;
    // Units are recognised by their probe and by the "(Clone)" that instantiating adds to the
    // template's name. An object without a probe would not be found here, whatever its name.
    for (TownForcesProbe* p : e.world().findComponents<TownForcesProbe>(true))
      if (p->object().name() == name + "(Clone)") out.push_back(&p->object());
    return out;
  }
};

TEST_F(TownVehicleTest, EnemyTownGetsTheEnemyUnitConfiguredInOrder) {
  mission({{eTask::destroyEnemy, eqType::refinery}});
  TownVehicle* v = placeholder({100, 20, -50});
  v->object().transform().setRotation(eng::Quat::angleAxis(90, eng::Vec3::up()));
  // The placeholder destroys itself, so v must not be used after the fourth frame. The reference
  // turns false when its object goes and can still be tested.
  const eng::Ref<eng::SceneObject> ph = &v->object();
  v->object().setActive(true);
  e.stepFrames(3);
  EXPECT_TRUE(units("gerTruck").empty()) << "it waits three frames";
  e.step();
  EXPECT_FALSE(ph) << "the placeholder removes itself";
  const std::vector<eng::SceneObject*> u = units("gerTruck");
  ASSERT_EQ(u.size(), 1u);
  EXPECT_TRUE(units("enTruck").empty());
  EXPECT_NEAR((u[0]->transform().position() - eng::Vec3{100, 20, -50}).length(), 0, 1e-4f);
  EXPECT_NEAR(u[0]->transform().eulerAngles().y, 90, 1e-3f);
  // Party 2 goes with an enemy town and party 1 with a friendly one, as the next test shows. The
  // list also fixes the order: side first, then objective state, then the two road and position
  // messages.
  const std::vector<std::string> want{"SetParty 2", "SetObjective false", "DestroyRoadVechicle",
                                      "RestorePositionOnMission"};
  EXPECT_EQ(u[0]->getComponent<TownForcesProbe>()->got, want);
  EXPECT_EQ(u[0]->getComponent<Factory>(), nullptr);
  EXPECT_EQ(u[0]->getComponent<TrackVehicle>(), nullptr);
}

TEST_F(TownVehicleTest, CountedUnitOfAFriendlyTownBecomesAFactory) {
  mission({{eTask::protectFriend, eqType::factory}});
  placeholder({}, false, true)->object().setActive(true);
  e.stepFrames(4);
  const std::vector<eng::SceneObject*> u = units("enTruck");
  ASSERT_EQ(u.size(), 1u) << "a friendly town fields the player's nation";
  // With addFactory the unit is first declared an objective and then has it withdrawn again. The
  // mark comes back only when the new Factory counts itself, which the checks after the next four
  // frames rely on.
  const std::vector<std::string> want{"SetParty 1", "SetObjective true", "SetObjective false", "DestroyRoadVechicle",
                                      "RestorePositionOnMission"};
  EXPECT_EQ(u[0]->getComponent<TownForcesProbe>()->got, want);
  ASSERT_NE(u[0]->getComponent<Factory>(), nullptr);
  // The Factory was added while the placeholder ran, so it needs its own start, reset, wait and
  // count before max becomes 1.
  e.stepFrames(4);
  EXPECT_EQ(Factory::max, 1);
  // The factory marks the unit as the objective again once it counts itself.
  EXPECT_EQ(u[0]->getComponent<TownForcesProbe>()->got.back(), "SetParty 1");
  EXPECT_TRUE(u[0]->getComponent<Hull>()->isObjective);
}

TEST_F(TownVehicleTest, WhenNothingIsCreated) {
  struct Case {
    const char* what;
    std::vector<std::pair<eTask, eqType>> tasks;
    bool night;
    bool nightOnly;
    bool editor;
  };
  const Case cases[] = {
      {"no town, bridge, convoy or train objective", {{eTask::destroyEnemy, eqType::fighter}}, false, false, false},
      {"a tanks convoy is no supply line", {{eTask::destroyEnemy, eqType::convoyTanks}}, false, false, false},
      {"night-only placeholder in a day mission", {{eTask::destroyEnemy, eqType::refinery}}, false, true, false},
      {"inside the mission editor", {{eTask::destroyEnemy, eqType::refinery}}, false, false, true},
  };
  // The cases share one world, so units left by an earlier case would make a later one fail. In
  // each of them the placeholder must still disappear; what is ruled out is a unit in its place.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mission(c.tasks);
    MissionGenerator::nightMission = c.night;
    eng::SceneObject* ed = nullptr;
    if (c.editor) {
      ed = e.world().createObject("editor");
      MissionEditor::instance = ed->addComponent<MissionEditor>();
    }
    TownVehicle* v = placeholder({}, c.nightOnly);
    const eng::Ref<eng::SceneObject> ph = &v->object();
    v->object().setActive(true);
    e.step();
    // A night-only placeholder is gone after a single step in a day mission, whereas the others
    // may take their three frames of waiting before they go.
    if (c.nightOnly) {
      EXPECT_FALSE(ph) << "gone at creation";
    }
    e.stepFrames(5);
    EXPECT_FALSE(ph);
    EXPECT_TRUE(units("gerTruck").empty());
    EXPECT_TRUE(units("enTruck").empty());
    // The editor object and the static that points to it are both cleared, so that no later
    // placeholder believes it is inside the editor.
    if (ed) eng::destroy(ed);
    MissionEditor::resetStatics();
    e.step();
  }
}

TEST_F(TownVehicleTest, NightOnlyPlaceholderInANightMissionAndOnATrack) {
  mission({{eTask::destroyEnemy, eqType::trainAmmo}});
  MissionGenerator::nightMission = true;
  eng::SceneObject* loop = at("loop", {});
  auto* track = loop->addComponent<Track>();
  // Seen from the origin, nodes 0 and 2 are both exactly 50 m away and node 1 about 71 m.
  // Expecting node 1 as the target therefore also fixes the tie: the lower index counts as
  // nearest, and the vehicle heads for the one after it.
  for (eng::Vec3 p : {eng::Vec3{0, 0, 50}, eng::Vec3{50, 0, 50}, eng::Vec3{50, 0, 0}})
    track->point.emplace_back(at("node", p));
  TownVehicle* v = placeholder({}, true);
  v->track = track;
  v->object().setActive(true);
  e.stepFrames(4);
  const std::vector<eng::SceneObject*> u = units("gerTruck");
  ASSERT_EQ(u.size(), 1u) << "a train objective gives the town its side";
  const auto* tv = u[0]->getComponent<TrackVehicle>();
  ASSERT_NE(tv, nullptr);
  EXPECT_EQ(tv->track.get(), track);
  e.step();
  EXPECT_EQ(tv->node.get(), track->point[1].get()) << "the node after the nearest";
}

// ---------------------------------------------------------------- Track, TrackVehicle

class TrackVehicleTest : public TownForces {
 protected:
  Track* loop(const std::vector<eng::Vec3>& nodes) {
    eng::SceneObject* o = e.world().createObject("track");
    // The track hides its nodes when it is created, which the first check of NearestAndNextNodes
    // sees without a step. The list has to be filled while the object is inactive, or there would
    // be nothing to hide yet.
    o->setActive(false);
    auto* t = o->addComponent<Track>();
    for (eng::Vec3 p : nodes) t->point.emplace_back(at("node", p));
    o->setActive(true);
    return t;
  }
  TrackVehicle* vehicle(eng::Vec3 p, Track* t) {
    eng::SceneObject* o = at("vehicle", p);
    auto* v = o->addComponent<TrackVehicle>();
    // Assigned after creation but before the first step, in which the vehicle looks up its node.
    // Left null, the vehicle searches the scene for a track instead.
    v->track = t;
    return v;
  }
};

TEST_F(TrackVehicleTest, NearestAndNextNodes) {
  Track* t = loop({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}});
  for (const eng::Ref<eng::SceneObject>& n : t->point) EXPECT_FALSE(n->ownActive()) << "nodes are hidden";
  struct Case {
    eng::Vec3 from;
    int nearest;
  };
  // Three dimensions count; only nodes closer than 1000 m do.
  const Case cases[] = {{{10, 0, 10}, 0},   {{90, 0, 80}, 2},   {{0, 60, 100}, 3},
                        {{100, 999, 0}, 1}, {{0, 1000, 0}, -1}, {{5000, 0, 5000}, -1}};
  // The last three cases mark the limit: 999 m above node 1 still finds it, exactly 1000 m above
  // node 0 finds nothing, and no node at all gives index -1 and a null node. Height counts fully,
  // so a probe straight above a node can be out of reach.
  for (const Case& c : cases) {
    eng::SceneObject* probe = at("probe", c.from);
    EXPECT_EQ(t->FindNearestIndex(probe->transform()), c.nearest) << c.from.x << " " << c.from.y << " " << c.from.z;
    EXPECT_EQ(t->FindNearestNode(probe->transform()),
              c.nearest < 0 ? nullptr : t->point[static_cast<std::size_t>(c.nearest)].get());
  }
  EXPECT_EQ(t->GetNextNode(t->point[1].get()), t->point[2].get());
  EXPECT_EQ(t->GetNextNode(t->point[3].get()), t->point[0].get()) << "the first after the last";
  // A node that does not belong to this track has no successor, and neither has null. Both give
  // null rather than falling back to the first node.
  EXPECT_EQ(t->GetNextNode(at("stranger", {})), nullptr);
  EXPECT_EQ(t->GetNextNode(nullptr), nullptr);
}

TEST_F(TrackVehicleTest, FartherThan1000MetresStandsStill) {
  Track* t = loop({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}});
  TrackVehicle* v = vehicle({1500, 0, 0}, t);
  // The nearest node is 1400 m away, so no target is chosen. Two seconds pass without movement,
  // which shows that a vehicle with no node stays put instead of driving straight ahead.
  e.stepFrames(60);
  EXPECT_EQ(v->node.get(), nullptr);
  EXPECT_NEAR((v->transform().position() - eng::Vec3{1500, 0, 0}).length(), 0, 1e-5f);
}

TEST_F(TrackVehicleTest, FollowsTheLoopRoundAndRound) {
  // A 200 m square driven clockwise seen from above; the vehicle starts beside the first node
  // facing along +z, toward the second.
  Track* t = loop({{0, 0, 0}, {0, 0, 200}, {200, 0, 200}, {200, 0, 0}});
  TrackVehicle* v = vehicle({-3, 0, -10}, t);
  e.step();
  ASSERT_EQ(v->node.get(), t->point[1].get());
  // Records the index of each new target. Node 1 was already the target after the first step, so
  // the list begins with 2.
  std::vector<int> visited;
  float worst = 0;
  // Nine changes of target take at most about 210 m to the first corner plus eight sides of 200 m,
  // some 1810 m or 181 s at 10 m/s. The limit of 6000 frames is 200 s, so a stuck vehicle ends the
  // loop instead of hanging the test.
  for (int frame = 0; frame < 30 * 200 && visited.size() < 9; ++frame) {
    const eng::SceneObject* before = v->node.get();
    e.step();
    if (v->node.get() != before)
      for (int i = 0; i < 4; ++i)
        if (t->point[static_cast<std::size_t>(i)].get() == v->node.get()) visited.push_back(i);
    // Distance from the square's outline.
    const eng::Vec3 p = v->transform().position();
    // On the outline the larger of the two distances from the centre (100, 100) is exactly 100. At
    // the start, (-3, -10), they are 103 and 110, so the vehicle is 10 m off; a cut corner counts
    // the same way from the inside.
    const float inX = std::fabs(p.x - 100), inZ = std::fabs(p.z - 100);
    worst = std::max(worst, std::fabs(std::max(inX, inZ) - 100));
  }
  const std::vector<int> want{2, 3, 0, 1, 2, 3, 0, 1, 2};
  EXPECT_EQ(visited, want);
  // At 10 m/s and 90 degrees per second the corners are cut, but not by much.
  EXPECT_LT(worst, 30);
  EXPECT_NEAR(v->transform().position().y, 0, 1e-3f) << "it turns about the vertical only";
}

TEST_F(TrackVehicleTest, WithoutTrackTakesTheScenesOrGoes) {
  Track* t = loop({{0, 0, 0}, {0, 0, 100}});
  TrackVehicle* found = vehicle({0, 0, -5}, nullptr);
  e.step();
  EXPECT_EQ(found->track.get(), t);
  eng::destroy(&t->object());
  // The destroyed track has to be out of the world before the next vehicle searches, or it could
  // still be found.
  e.step();
  eng::SceneObject* lone = at("lone", {});
  lone->addComponent<TrackVehicle>();
  e.step();
  // The object itself survives and is asked for its component afterwards; only the TrackVehicle is
  // taken off it.
  e.step();
  EXPECT_EQ(lone->getComponent<TrackVehicle>(), nullptr) << "no track in the scene: the component goes";
}

// ---------------------------------------------------------------- TownSiren

class TownSirenTest : public TownForces {
 protected:
  TownSirenTest() {
    // The clip loops in the template below, so the source cannot fall silent by running out. A
    // change of isPlaying then comes from the siren's own control.
    e.resources().registerMemory("Sounds/TestSiren.wav",
                                 audiotest::makeWav(audiotest::pcm16(std::vector<std::int16_t>(22050, 1000))));
    e.resources().registerMemory("Test/Siren.tpl.json", R"({"objects":[{"id":1,"name":"Siren","components":[
      {"type":"TownSiren"},
      {"type":"AudioSource","clip":"Sounds/TestSiren","loop":true,"playOnAwake":true}]}]})");
  }
  TownSiren* siren() {
    const auto tpl = e.resources().load<eng::Template>("Test/Siren");
    return e.world().instantiate(*tpl)->getComponent<TownSiren>();
  }
};

// The siren reads the battle volume every frame, not just at creation. At 0.05 it stops the source
// yet still writes the volume, and at 0.3 it starts it again, so stopping is not final.
TEST_F(TownSirenTest, FollowsTheBattleVolume) {
  mission({{eTask::destroyEnemy, eqType::factory}});
  MUI_data::SetFloat(eSlider::volumeBattle, 0.6f);
  TownSiren* s = siren();
  e.step();
  ASSERT_TRUE(s->audios);
  EXPECT_TRUE(s->audios->isPlaying());
  EXPECT_FLOAT_EQ(s->audios->volume, 0.6f);
  MUI_data::SetFloat(eSlider::volumeBattle, 0.05f);
  e.step();
  EXPECT_FALSE(s->audios->isPlaying());
  EXPECT_FLOAT_EQ(s->audios->volume, 0.05f);
  MUI_data::SetFloat(eSlider::volumeBattle, 0.3f);
  e.step();
  EXPECT_TRUE(s->audios->isPlaying());
}

TEST_F(TownSirenTest, HeadquartersRaidHasNoSiren) {
  mission({{eTask::destroyEnemy, eqType::headquaters}});
  // Full volume, so the silence below can only come from the headquarters objective and not from
  // the slider.
  MUI_data::SetFloat(eSlider::volumeBattle, 1);
  TownSiren* s = siren();
  // Taken before the first step because the siren removes its own component, after which s is no
  // longer valid. The audio source stays on its object and is merely silent.
  const eng::Ref<eng::AudioSource> a = s->audios;
  e.step();
  e.step();
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_EQ(a->object().getComponent<TownSiren>(), nullptr);
}

// ---------------------------------------------------------------- scene helpers

class SceneHelpersTest : public TownForces {};

TEST_F(SceneHelpersTest, OnEnableMoveAnimWaitsThenEases) {
  eng::SceneObject* parent = at("parent", {0, 100, 0});
  eng::SceneObject* mark = at("from", {10, 100, 40});
  eng::SceneObject* o = e.world().createObject("moving");
  o->setActive(false);
  o->transform().setParent(&parent->transform(), false);
  o->transform().setLocalPosition({2, 0, 0});
  auto* m = o->addComponent<OnEnableMoveAnim>();
  // The mark is a world position, (10, 100, 40), while the animation works in the parent's space.
  // With the parent at (0, 100, 0) the start becomes (10, 0, 40).
  m->startPosition = mark;
  m->moveTime = 2;
  m->startDelay = 0.5f;
  m->speedPow = 2;
  // The second run checks that the resting place survives a full cycle: the object must jump back
  // to the start and finish at (2, 0, 0) again. The jump happens inside setActive, before a frame
  // is stepped.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first enable" : "enabled again");
    o->setActive(true);
    const eng::Vec3 start{10, 0, 40}, end{2, 0, 0};
    EXPECT_NEAR((o->transform().localPosition() - start).length(), 0, 1e-4f);
    e.stepFrames(15);  // 0.5 s
    EXPECT_NEAR((o->transform().localPosition() - start).length(), 0, 1e-4f) << "still for startDelay";
    e.stepFrames(30);  // 1.5 s: t = 0.5, eased 0.25
    // One second after the delay is half of moveTime, and 0.5 to the power of speedPow is 0.25.
    // From (10, 0, 40) towards (2, 0, 0) that gives (8, 0, 30).
    EXPECT_NEAR((o->transform().localPosition() - (start + (end - start) * 0.25f)).length(), 0, 1e-3f);
    e.stepFrames(30);  // 2.5 s: arrived
    EXPECT_NEAR((o->transform().localPosition() - end).length(), 0, 1e-4f);
    EXPECT_FALSE(m->moving);
    o->setActive(false);
  }
  // Without a start object it never moves.
  eng::SceneObject* still = at("still", {5, 5, 5});
  still->setActive(false);
  auto* s = still->addComponent<OnEnableMoveAnim>();
  s->moveTime = 2;
  still->setActive(true);
  e.stepFrames(30);
  EXPECT_FALSE(s->moving);
  // Enabled without a start object, the animation sets its own moveTime to 0 and leaves the
  // position alone.
  EXPECT_EQ(s->moveTime, 0);
  EXPECT_NEAR((still->transform().position() - eng::Vec3{5, 5, 5}).length(), 0, 1e-5f);
}

TEST_F(SceneHelpersTest, TransformAnimationRocksAboutItsPlace) {
  eng::SceneObject* o = at("buoy", {3, 0, 7});
  auto* a = o->addComponent<TransformAnimation>();
  // Periods of 1 s and 2 s along y and z, a quarter turn per second about y.
  a->positionSpeedY = 2 * 3.14159265f;
  a->positionDeltaY = 0.5f;
  a->positionSpeedZ = 3.14159265f;
  a->positionDeltaZ = 2;
  a->rotationSpeedY = 90;
  e.stepFrames(8);  // about a quarter second of movement
  const eng::Vec3 q = o->transform().position();
  EXPECT_GT(q.y, 0.3f);
  EXPECT_GT(q.z, 7.5f);
  e.stepFrames(60);
  // A whole number of both periods after the animation began: back at its place.
  const float since = a->deltaTimeSum;
  EXPECT_NEAR(o->transform().position().y, 0.5f * std::sin(since * 2 * 3.14159265f), 1e-3f);
  EXPECT_NEAR(o->transform().position().z, 7 + 2 * std::sin(since * 3.14159265f), 1e-3f);
  EXPECT_NEAR(o->transform().position().x, 3, 1e-5f);
  EXPECT_NEAR(std::fmod(o->transform().eulerAngles().y, 360.0f), std::fmod(90 * since, 360.0f), 0.05f);
}

TEST_F(SceneHelpersTest, DelayedActivateObjectWaitsFramesThenSeconds) {
  eng::SceneObject* a = at("a", {});
  eng::SceneObject* b = at("b", {});
  a->setActive(false);
  b->setActive(false);
  eng::SceneObject* host = at("host", {});
  auto* d = host->addComponent<DelayedActivateObject>();
  // The null in the middle must be skipped without ending the loop, which is why b, behind it, is
  // checked as well.
  d->objects = {a, nullptr, b};
  d->delayLoops = 3;
  d->delaySec = 1;
  e.step();  // starts
  const std::int64_t started = e.frame();
  ASSERT_TRUE(e.stepUntil([&] { return a->ownActive(); }, 200));
  // The frames and the seconds are waited one after the other: 3 frames, then 1 s or 30 frames, 33
  // in total from the step that started the component.
  EXPECT_EQ(e.frame() - started, 3 + 30);
  EXPECT_TRUE(b->ownActive());
}

TEST_F(SceneHelpersTest, DeleteRandomChildrenNeedsTwo) {
  for (int n : {0, 1, 2, 3}) {
    SCOPED_TRACE(n);
    eng::SceneObject* o = at("parent", {});
    // Inactive while the children are attached, so the component sees the full number of them when
    // it is enabled.
    o->setActive(false);
    std::vector<eng::Ref<eng::SceneObject>> kids;
    for (int i = 0; i < n; ++i) {
      eng::SceneObject* c = e.world().createObject("child");
      c->transform().setParent(&o->transform());
      kids.emplace_back(c);
    }
    o->addComponent<DeleteRandomChildren>();
    o->setActive(true);
    e.step();
    // With none or one child nothing is removed. With two or three children every one of them is
    // gone after the step, not just a random part.
    for (const auto& k : kids) EXPECT_EQ(static_cast<bool>(k), n < 2);
    EXPECT_TRUE(o->ownActive()) << "the object itself stays";
  }
}

TEST_F(SceneHelpersTest, RandomDeleteThresholds) {
  // The cases agree with one rule: a position survives when r is below the whole part of the scale
  // times (100 - chance). For scale 1.9 and chance 50 that is 1 × 50, so 49 stays and 50 goes. A
  // negative chance lifts the limit above 100, and a huge scale must not overflow into a deletion.
  struct Case {
    int r;
    float mul;
    int chance;
    bool survives;
  };
  const Case cases[] = {
      {0, 1, 30, true},      {69, 1, 30, true},    {70, 1, 30, false},   {99, 1, 30, false},  // 70 % survive
      {0, 0, 30, false},     {0, -1, 0, false},                         // scale 0 or unset: all go
      {99, 2, 50, true},     {99, 2, 10, true},    {99, 2, 60, false},  // 2 × 40 = 80
      {50, 1.9f, 50, false}, {49, 1.9f, 50, true},                      // the whole part of the scale
      {99, 1, -20, true},    {0, 1, 100, false},   {0, 1e30f, 30, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RandomDelete::Survives(c.r, c.mul, c.chance), c.survives)
        << "r " << c.r << " scale " << c.mul << " chance " << c.chance;

  // On creation: with the scale 0 every position goes, with 3 and 50 % every one stays.
  for (float mul : {0.0f, 3.0f}) {
    // Scale 3 with 50 % gives a limit of 150, above the highest draw used in the table, 99, so no
    // gun may go. Scale 0 gives a limit of 0, which no draw from 0 up can be below. The outcome is
    // therefore certain for either scale, whatever is drawn.
    MissionGenerator::townAADeleteMul = mul;
    std::vector<eng::Ref<eng::SceneObject>> guns;
    for (int i = 0; i < 20; ++i) {
      eng::SceneObject* g = at("gun", {});
      g->setActive(false);
      // The chance is set while the gun is inactive, because the decision falls when it is
      // created.
      g->addComponent<RandomDelete>()->deleteChancePercent = 50;
      g->setActive(true);
      guns.emplace_back(g);
    }
    e.step();
    for (const auto& g : guns) EXPECT_EQ(static_cast<bool>(g), mul > 0) << mul;
  }
}

TEST_F(SceneHelpersTest, TimedRemovalDetachAndParentMove) {
  eng::SceneObject* root = at("root", {100, 0, 0});
  eng::SceneObject* timed = at("timed", {});
  timed->addComponent<DeleteTimed>()->time = 1;
  eng::SceneObject* spark = e.world().createObject("spark");
  spark->transform().setParent(&root->transform(), false);
  spark->transform().setLocalPosition({0, 5, 0});
  spark->setActive(false);
  spark->addComponent<DetachOnStart>()->destroyTime = 2;
  spark->setActive(true);
  eng::SceneObject* keeper = e.world().createObject("keeper");
  keeper->transform().setParent(&root->transform(), false);
  keeper->addComponent<DetachOnStart>();
  eng::SceneObject* mover = e.world().createObject("mover");
  mover->transform().setParent(&root->transform(), false);
  mover->transform().setLocalPosition({0, 0, 50});
  mover->addComponent<ChangeParentPosition>()->delay = 0.5f;
  // The raw pointers are dead once their objects have been removed, so the later checks go through
  // these references.
  const eng::Ref<eng::SceneObject> timedRef = timed, sparkRef = spark, keeperRef = keeper, moverRef = mover;

  e.step();
  EXPECT_EQ(spark->transform().parent(), nullptr) << "detached at start";
  EXPECT_NEAR((spark->transform().position() - eng::Vec3{100, 5, 0}).length(), 0, 1e-4f) << "in place";
  EXPECT_EQ(keeper->transform().parent(), nullptr);
  // About 0.63 s in, past the mover's delay of 0.5 s. The mover hands its local offset (0, 0, 50)
  // to the parent and removes itself, which takes the root from (100, 0, 0) to (100, 0, 50).
  e.stepSeconds(0.6);
  EXPECT_FALSE(moverRef);
  EXPECT_NEAR((root->transform().position() - eng::Vec3{100, 0, 50}).length(), 0, 1e-4f) << "the parent moved";
  // Now about 1.13 s: the timed object's 1 s is over, but the spark's 2 s are not. The next second
  // takes the total to 2.13 s and ends the spark too.
  e.stepSeconds(0.5);
  EXPECT_FALSE(timedRef);
  EXPECT_TRUE(sparkRef);
  e.stepSeconds(1);
  EXPECT_FALSE(sparkRef);
  EXPECT_TRUE(keeperRef) << "destroyTime 0 keeps it";
}

TEST_F(SceneHelpersTest, ScrollUVMovesTheOwnMaterialOnly) {
  e.resources().registerMemory("Test/Water.mat.json", R"({"shader": "World/Unlit"})");
  e.resources().registerMemory("Test/Water.tpl.json", R"({"objects":[{"id":1,"name":"water","components":[
    {"type":"MeshFilter","mesh":"builtin:box"},{"type":"MeshRenderer","materials":["Test/Water"]},
    {"type":"ScrollUV","speed":[0.25,-0.5]}]}]})");
  const auto tpl = e.resources().load<eng::Template>("Test/Water");
  eng::SceneObject* o = e.world().instantiate(*tpl);
  auto* s = o->getComponent<ScrollUV>();
  ASSERT_TRUE(s->mat);
  e.stepFrames(30);  // one second
  EXPECT_NEAR(s->offset.x, 0.25f, 1e-3f);
  EXPECT_NEAR(s->offset.y, -0.5f, 1e-3f);
  EXPECT_NEAR(s->mat->getTextureOffset("_MainTex").x, s->offset.x, 1e-6f);
  // Loads the same material by name once more. Had the component scrolled the shared one, every
  // surface using Test/Water would move along with this one.
  const auto shared = e.resources().load<eng::Material>("Test/Water");
  EXPECT_EQ(shared->getTextureOffset("_MainTex").x, 0) << "the shared material is untouched";
}

}  // namespace

// ---------------------------------------------------------------- the location templates' areas

namespace {

nlohmann::json locationTable() {
  // A missing file yields an empty string, and parsing without exceptions turns that or broken
  // JSON into a discarded value. The caller's is_object check then fails cleanly instead of the
  // test throwing.
  std::ifstream in(std::string(AERODROME_CONTENT_DIR) + "/MISSIONS/locations.json", std::ios::binary);
  return nlohmann::json::parse(std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()},
                               nullptr, false);
}

// The red channel of the heightmap at world (x, z): below about 0.067 the ground lies under
// sea level whatever the other channels add, from about 0.13 it is dry land.
float groundRed(const eng::Texture2D& hm, float x, float z) {
  // Maps world metres to texture coordinates: the map is 16000 m wide with the origin at its
  // centre, so x = 0 gives 0.5 and x = 2500 gives 0.65625.
  return hm.getPixelBilinear(x / 16000 + 0.5f, z / 16000 + 0.5f).r;
}

}  // namespace

TEST(SpawnAreaContent, EveryLocationMarksTheKindsItsFlagsCallFor) {
  // Runs on the game's real content, not on registered test data. The templates are inspected as
  // loaded and not instantiated, so areas of different locations do not compete for the same
  // slots.
  eng::TestEngine engine{eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}};
  const nlohmann::json rows = locationTable();
  ASSERT_TRUE(rows.is_object());
  for (const char* list : {"locations", "bases"}) {
    const bool base = std::string(list) == "bases";
    for (const auto& row : rows[list]) {
      // The two lists name their rows differently: a base is identified by its nation and a
      // location by its id, and the number completes the template's path.
      const int id = row[base ? "nation" : "id"].get<int>();
      const std::string path = (base ? "MISSIONS/BASE_LOCATION_" : "MISSIONS/LOCATION_") + std::to_string(id);
      SCOPED_TRACE(path);
      const auto t = eng::Resources::current().load<eng::Template>(path);
      ASSERT_TRUE(t);
      const eng::SceneObject* root = t->roots().front();
      const TerrainGen4* gen = root->getComponentInChildren<TerrainGen4>(true);
      ASSERT_TRUE(gen && gen->hmap);
      // Reading a kind that was never counted gives 0, so the comparisons below also work for
      // kinds the location lacks.
      std::map<eSpawnArea, int> kinds;
      int all = 0;
      for (const SpawnArea* a : root->getComponentsInChildren<SpawnArea>(true)) {
        ++all;
        ++kinds[a->areaType];
        const eng::Vec3 p = a->transform().position();
        EXPECT_LE(std::hypot(p.x, p.z), 2500) << a->name();
        // Values between the two limits are the doubtful shore, where neither a water nor a ground
        // area may lie. Road areas are not checked for height.
        const float red = groundRed(*gen->hmap, p.x, p.z);
        if (a->areaType == eSpawnArea::water || a->areaType == eSpawnArea::waterEnemy) {
          EXPECT_LT(red, 0.067f) << a->name() << " lies on water";
        } else if (a->areaType == eSpawnArea::ground) {
          EXPECT_GT(red, 0.13f) << a->name() << " lies on dry land";
        }
      }
      // An area beyond the slot count would be refused at creation, as in the test with the
      // seventeenth area, and which one loses would depend on creation order.
      EXPECT_LE(all, SpawnArea::kSlots) << "every area of the location can register";
      const bool water = row["boats"].get<bool>() || row["ships"].get<bool>();
      // These comparisons work in both directions: a flag that is set needs at least one area of
      // its kind, and a flag that is not set forbids them. Boats or ships call for both water
      // kinds, and a base has no road area even if its row says road.
      EXPECT_EQ(kinds[eSpawnArea::water] > 0, water);
      EXPECT_EQ(kinds[eSpawnArea::waterEnemy] > 0, water);
      EXPECT_EQ(kinds[eSpawnArea::road] > 0, row["road"].get<bool>() && !base);
      EXPECT_EQ(kinds[eSpawnArea::ground] > 0, row["terrainType"].get<std::string>() != "sea");
    }
  }
}
