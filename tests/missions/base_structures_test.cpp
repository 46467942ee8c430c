// The home base shows as many buildings of each kind as the career owns; over the home base in a
// mission the surplus placeholders are gone, so only owned buildings can be hit.
#include "missions/base_structures.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/army_manager.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/quat.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/hull.hpp"
#include "flight/plane_presentation.hpp"
#include "missions/base_location.hpp"
#include "missions/factory.hpp"
#include "missions/mission.hpp"
#include "missions/road_vehicle.hpp"
#include "missions/track.hpp"
#include "tests/core/career_fixture.hpp"

namespace {

using careertest::CareerTest;

// Fixture for the building tests. Each test begins in an English career that owns two hangars and
// no guns, with the static registry cleared and no mission running. Tests then change the owned
// numbers, make placeholders and step frames before reading back what is visible.
class BaseStructuresTest : public CareerTest {
 protected:
  // The owned numbers are set after newCareer, so they hold whatever numbers the new career starts
  // with. The other kinds keep the career's own numbers unless a test sets them.
  BaseStructuresTest() {
    reset();
    newCareer(eNation::en, true);
    own(eBuilding::hangar, 2);
    own(eBuilding::aa, 0);
  }
  // The registry and Mission::on are static and outlive the fixture, so they are cleared here as
  // well. Otherwise a test that turned the mission on would leave it on for the next suite in the
  // same process.
  ~BaseStructuresTest() override { reset(); }
  static void reset() {
    BaseStructures::resetStatics();
    BaseStructure::resetStatics();
    Mission::on = false;
  }
  // Writes the number straight into the career and does not touch the scene. Buildings already
  // switched follow only when BaseStructures::Apply runs, so tests that change a number late call
  // Apply themselves.
  static void own(eBuilding t, int n) { Player::structures.at(static_cast<std::size_t>(t)) = n; }
  // n placeholders of a kind, in creation (and so start) order.
  static std::vector<eng::Ref<eng::SceneObject>> placeholders(eBuilding t, int n) {
    std::vector<eng::Ref<eng::SceneObject>> out;
    for (int i = 0; i < n; ++i) {
      // The name joins the kind's number and the index, so the third placeholder of kind 0 would
      // be "B0_2".
      eng::SceneObject* o =
          eng::SceneObject::create("B" + std::to_string(static_cast<int>(t)) + "_" + std::to_string(i));
      // The kind is set before any frame is stepped. Placeholders register by kind when they
      // start, so it has to be in place by then.
      o->addComponent<BaseStructure>()->buildingType = t;
      // A Ref is kept instead of a plain pointer because a mission removes surplus placeholders.
      // The Ref then tests as null, and shown() depends on that.
      out.emplace_back(o);
    }
    return out;
  }
  static std::vector<int> shown(const std::vector<eng::Ref<eng::SceneObject>>& list) {
    std::vector<int> out;  // 1 shown, 0 hidden, -1 removed
    // The null test comes first, since a removed object cannot be asked whether it is active. Two
    // owned hangars out of four read as {1, 1, 0, 0} in the base and {1, 1, -1, -1} in a mission.
    for (const auto& o : list) out.push_back(!o ? -1 : o->ownActive() ? 1 : 0);
    return out;
  }
};

// Follows one registry through its life: registering, the delayed first switch, an upgrade, and a
// placeholder lost while the base is showing.
TEST_F(BaseStructuresTest, TheBaseShowsTheOwnedNumberOfEachKind) {
  eng::SceneObject::create("Base")->addComponent<BaseStructures>();
  const auto hangars = placeholders(eBuilding::hangar, 4);
  const auto guns = placeholders(eBuilding::aa, 2);
  // One frame is enough for all placeholders to register, though none is switched yet. The counts
  // below are therefore places, not owned buildings: four hangars are counted while the career
  // owns two.
  e.step();
  EXPECT_EQ(BaseStructures::GetTotalBuildingsCount(eBuilding::hangar), 4);
  EXPECT_EQ(BaseStructures::GetTotalBuildingsCount(eBuilding::aa), 2);
  EXPECT_EQ(BaseStructures::GetTotalBuildingsCount(eBuilding::barracks), 0);
  EXPECT_EQ(shown(hangars), (std::vector<int>{1, 1, 1, 1})) << "nothing switched before the fourth frame";
  // Five frames have now run in all, which is past the delay. With two hangars owned, indices 0
  // and 1 stay on and 2 and 3 go off; with no guns owned, both guns go off.
  e.stepFrames(4);
  EXPECT_EQ(shown(hangars), (std::vector<int>{1, 1, 0, 0}));
  EXPECT_EQ(shown(guns), (std::vector<int>{0, 0}));

  // The upgrade raises the owned hangars from two to three. No frame is stepped before the check,
  // so the third hangar has to appear within these calls, without the delay of the first switch.
  Player::UpgradeStructure(eBuilding::hangar);
  BaseStructures::Apply();
  EXPECT_EQ(shown(hangars), (std::vector<int>{1, 1, 1, 0}));
  // A removed placeholder is skipped, the others keep their places.
  eng::destroy(hangars[0].get());
  // The step completes the removal, so the registry's first hangar entry is empty when Apply next
  // walks the list.
  e.step();
  own(eBuilding::hangar, 4);
  BaseStructures::Apply();
  EXPECT_EQ(shown(hangars), (std::vector<int>{-1, 1, 1, 1}));
}

TEST_F(BaseStructuresTest, PlaceholdersOfABaseTemplateRegisterByKind) {
  // The text is registered under the path that loadSceneNow("Base") resolves to, so the scene goes
  // through the normal loader without a file on disk. Kinds are written by name, as in real
  // content.
  e.resources().registerMemory("Scenes/Base.scene.json", R"({"objects":[
    {"id":1,"name":"Registry","components":[{"type":"BaseStructures"}]},
    {"id":2,"name":"H0","components":[{"type":"BaseStructure","buildingType":"hangar"}]},
    {"id":3,"name":"F0","components":[{"type":"BaseStructure","buildingType":"fuelTank"}]},
    {"id":4,"name":"F1","components":[{"type":"BaseStructure","buildingType":"fuelTank"}]}]})");
  own(eBuilding::fuelTank, 1);
  ASSERT_TRUE(e.loadSceneNow("Base"));
  e.stepFrames(6);
  EXPECT_EQ(BaseStructures::GetTotalBuildingsCount(eBuilding::hangar), 1);
  EXPECT_EQ(BaseStructures::GetTotalBuildingsCount(eBuilding::fuelTank), 2);
  // The registry holds both fuel tanks; only the first registered one is shown.
  const BArray& tanks = (*BaseStructures::data)[static_cast<std::size_t>(eBuilding::fuelTank)];
  // Asserted, not just expected, because the next lines index entries 0 and 1.
  ASSERT_EQ(tanks.num, 2);
  EXPECT_EQ((*tanks.data)[0]->name(), "F0");
  EXPECT_TRUE((*tanks.data)[0]->ownActive());
  EXPECT_FALSE((*tanks.data)[1]->ownActive());
}

// No BaseStructures object is made here, so each placeholder has to decide for itself whether it
// is surplus. Two of the four hangars and both guns must be destroyed, not just hidden.
TEST_F(BaseStructuresTest, AMissionOverTheBaseKeepsOnlyTheOwnedBuildings) {
  // Set before the placeholders exist, so they already start in mission mode.
  Mission::on = true;
  const auto hangars = placeholders(eBuilding::hangar, 4);
  const auto guns = placeholders(eBuilding::aa, 2);
  e.stepFrames(2);
  EXPECT_EQ(shown(hangars), (std::vector<int>{1, 1, -1, -1}));
  EXPECT_EQ(shown(guns), (std::vector<int>{-1, -1}));
  EXPECT_EQ(BaseStructures::GetTotalBuildingsCount(eBuilding::hangar), 0) << "no registry in a mission";
}

TEST_F(BaseStructuresTest, AKindHoldsAtMostThirtyTwoAndDamagedKindsAreIgnored) {
  eng::SceneObject::create("Base")->addComponent<BaseStructures>();
  // The owned number is larger than both the 33 placeholders and the limit of 32, so showing the
  // owned buildings must stop at the end of the list.
  own(eBuilding::barracks, 40);
  const auto many = placeholders(eBuilding::barracks, 33);
  // A kind number outside the known range, as damaged content could hold. It must neither register
  // nor be switched.
  const auto odd = placeholders(static_cast<eBuilding>(9), 1);
  e.stepFrames(6);
  EXPECT_EQ(BaseStructures::GetTotalBuildingsCount(eBuilding::barracks), 32);
  EXPECT_TRUE(e.log().contains("more than 32 buildings"));
  EXPECT_EQ(BaseStructures::GetTotalBuildingsCount(static_cast<eBuilding>(9)), 0);
  // Kind -1 tests the lower bound, as 9 tests the upper one. The answer is false, so a placeholder
  // of an unknown kind is not removed.
  EXPECT_FALSE(BaseStructure::CanDestroy(static_cast<eBuilding>(-1)));
  EXPECT_EQ(shown(odd), (std::vector<int>{1})) << "left as it is";
}

// ---- vehicle placeholders: the nation's own units parked or driving on the base ----

class BaseVehicleTest : public BaseStructuresTest {
 protected:
  // The base constructor has already set up the career at this point. The army catalogue and the
  // factory counters are static too, so they are cleared to keep the unit and factory counts of
  // one test out of the next.
  BaseVehicleTest() {
    ArmyManager::resetStatics();
    Factory::resetStatics();
  }
  ~BaseVehicleTest() override {
    ArmyManager::resetStatics();
    Factory::resetStatics();
  }
  // A placeholder as a template has it: a marker mesh, scaled up so it shows in the editor,
  // with its fields set before it is enabled.
  BaseVehicle* placeholder(eqType kind, eng::Vec3 at, bool addFactory = false) {
    eng::SceneObject* o = e.world().createObject("placeholder");
    // Switched off before the component is added, and returned that way. The caller can still set
    // a track or a rotation and then calls setActive(true); until then no unit is fielded.
    o->setActive(false);
    o->transform().setPosition(at);
    // A scale other than 1 lets a test prove that it is put back before the unit is hung
    // underneath, where the unit would inherit it and stand four times too large.
    o->transform().setLocalScale({4, 4, 4});
    o->addComponent<eng::MeshRenderer>();
    auto* v = o->addComponent<BaseVehicle>();
    v->unitType = kind;
    v->addFactory = addFactory;
    return v;
  }
  // Every unit fielded so far: the hulls that are not the placeholders' own.
  std::vector<Hull*> units() { return e.world().findComponents<Hull>(true); }
};

TEST_F(BaseVehicleTest, InTheBaseTheUnitHangsUnderThePlaceholderAndIsMadeOnce) {
  eng::SceneObject* loop = e.world().createObject("loop");
  auto* track = loop->addComponent<Track>();
  // The nodes form three corners of a square with 60 m sides. emplace_back returns the new entry,
  // so each node is placed through the list itself.
  for (eng::Vec3 p : {eng::Vec3{0, 0, 60}, eng::Vec3{60, 0, 60}, eng::Vec3{60, 0, 0}})
    track->point.emplace_back(e.world().createObject("node"))->transform().setPosition(p);
  BaseVehicle* v = placeholder(eqType::truck, {10, 0, 20});
  v->track = track;
  v->object().setActive(true);
  // Three frames are one short of the wait, and the single step after the check is the fourth.
  // Together they pin the exact frame in which the unit appears.
  e.stepFrames(3);
  EXPECT_TRUE(units().empty()) << "it waits four frames";
  e.step();
  std::vector<Hull*> u = units();
  ASSERT_EQ(u.size(), 1u);
  eng::SceneObject& unit = u[0]->object();
  EXPECT_EQ(unit.transform().parent(), &v->transform()) << "kept under its place outside a mission";
  EXPECT_EQ(v->transform().localScale(), (eng::Vec3{1, 1, 1})) << "the unit is not blown up with the marker";
  EXPECT_FALSE(v->object().getComponent<eng::MeshRenderer>()->enabled()) << "the marker is hidden";
  EXPECT_TRUE(v->object().ownActive()) << "the placeholder itself stays";
  EXPECT_EQ(u[0]->party, eParty::friend_);
  EXPECT_FALSE(u[0]->isObjective);
  EXPECT_EQ(unit.getComponent<RoadVehicle>(), nullptr) << "a truck of the base does not look for a road";
  ASSERT_NE(unit.getComponent<TrackVehicle>(), nullptr);
  EXPECT_EQ(unit.getComponent<TrackVehicle>()->track.get(), track);
  EXPECT_EQ(unit.getComponent<Factory>(), nullptr);

  // Switched off and on again (the base hides and shows its world), it does not field another.
  v->object().setActive(false);
  e.step();
  v->object().setActive(true);
  // Six frames are more than the four-frame wait, so a wait that began again on enabling would
  // have run out and fielded a second truck by now.
  e.stepFrames(6);
  EXPECT_EQ(units().size(), 1u);
  EXPECT_TRUE(v->initialized);
}

TEST_F(BaseVehicleTest, InAMissionTheUnitStandsAloneAndACountedOneIsAFactory) {
  Mission::on = true;
  BaseVehicle* v = placeholder(eqType::static_aa, {-30, 0, 5}, true);
  // The placeholder is destroyed during the frames below, so v must not be used after them. The
  // Ref can still be asked whether the object exists.
  const eng::Ref<eng::SceneObject> ph = &v->object();
  v->object().setActive(true);
  e.stepFrames(4);
  EXPECT_FALSE(ph) << "the placeholder is removed";
  std::vector<Hull*> u = units();
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0]->object().transform().parent(), nullptr);
  EXPECT_NEAR((u[0]->object().transform().position() - eng::Vec3{-30, 0, 5}).length(), 0, 1e-4f);
  ASSERT_NE(u[0]->object().getComponent<Factory>(), nullptr);
  EXPECT_EQ(u[0]->party, eParty::friend_);
  EXPECT_FALSE(u[0]->isObjective) << "\"SetObjective\" false comes last in every case";
  // The factory was added together with the unit and registers itself in later frames, so the
  // counters are read only after a few more.
  e.stepFrames(4);
  EXPECT_EQ(Factory::max, 1) << "it counts among the base's structures";
  EXPECT_EQ(Factory::count, 1);
}

// The base pass runs first and the mission pass second. In the base the empty place stays with its
// marker hidden and nothing under it; in a mission the placeholder goes away even though no unit
// replaces it.
TEST_F(BaseVehicleTest, AKindTheNationLacksLeavesThePlaceEmpty) {
  // The English catalogue has no long-range guns.
  for (const bool mission : {false, true}) {
    SCOPED_TRACE(mission ? "mission" : "base");
    Mission::on = mission;
    BaseVehicle* v = placeholder(eqType::longRangeArtillery, {});
    const eng::Ref<eng::SceneObject> ph = &v->object();
    v->object().setActive(true);
    e.stepFrames(5);
    EXPECT_TRUE(units().empty());
    if (mission) {
      EXPECT_FALSE(ph);
    } else {
      ASSERT_TRUE(ph);
      EXPECT_FALSE(ph->getComponent<eng::MeshRenderer>()->enabled());
      EXPECT_EQ(ph->transform().childCount(), 0);
      // Only the base pass leaves its placeholder behind, so it is removed by hand and the step
      // completes that before the mission pass begins.
      eng::destroy(ph.get());
      e.step();
    }
  }
}

TEST_F(BaseVehicleTest, BalloonsFaceWithinFifteenDegreesOfTheirPlace) {
  std::vector<BaseVehicle*> places;
  for (int i = 0; i < 12; ++i) {
    places.push_back(placeholder(eqType::baloon, {static_cast<float>(100 * i), 0, 0}));
    // The places are turned by 40 degrees so that the spread is measured from the place and not
    // from the world axes. A balloon turned by -10 faces 30 degrees in the world.
    places.back()->transform().setRotation(eng::Quat::angleAxis(40, eng::Vec3::up()));
    places.back()->object().setActive(true);
  }
  e.stepFrames(5);
  std::set<int> turns;
  for (BaseVehicle* p : places) {
    ASSERT_EQ(p->transform().childCount(), 1);
    const float local = p->transform().child(0)->localEulerAngles().y;
    // Euler angles are read as 0 to 360, so a small turn to the left comes back as a large number.
    // 350 becomes -10 here, while 12 stays 12.
    const float turn = local > 180 ? local - 360 : local;
    EXPECT_GE(turn, -15.001f);
    EXPECT_LE(turn, 15.001f);
    EXPECT_NEAR(turn, std::round(turn), 1e-3f) << "whole degrees";
    turns.insert(static_cast<int>(std::lround(turn)));
  }
  // The set keeps each whole-degree turn once, so a size of 1 would mean that all twelve balloons
  // face the same way.
  EXPECT_GT(turns.size(), 1u) << "not all the same way";
}

// ---- the home bases as the content builds them ----

TEST_F(BaseVehicleTest, EveryHomeBaseHasItsBuildingPlacesAndVehiclePlaces) {
  // Walks the nations by number, which also forms the template path, so a nation added to the enum
  // needs a base location of its own to pass. The templates are only read here, not placed in the
  // world.
  for (int nation = 0; nation < static_cast<int>(eNation::num); ++nation) {
    const std::string path = "MISSIONS/BASE_LOCATION_" + std::to_string(nation);
    SCOPED_TRACE(path);
    const auto t = eng::Resources::current().load<eng::Template>(path);
    ASSERT_TRUE(t);
    const eng::SceneObject* root = t->roots().front();
    std::array<int, BaseStructures::kKinds> places{};
    for (const BaseStructure* s : root->getComponentsInChildren<BaseStructure>(true)) {
      const int kind = static_cast<int>(s->buildingType);
      // The kind comes from content and is used as an index below, so both bounds stop the test
      // before an entry outside the array could be counted.
      ASSERT_GE(kind, 0);
      ASSERT_LT(kind, BaseStructures::kKinds);
      ++places[static_cast<std::size_t>(kind)];
      EXPECT_NE(s->object().getComponent<Hull>(), nullptr) << s->name() << " cannot be hit";
    }
    // The entries follow the numeric order of the kinds: four places for kind 0 and three for each
    // of kinds 1 to 5. Reordering the enum would break this line even with unchanged content.
    EXPECT_EQ(places, (std::array<int, BaseStructures::kKinds>{4, 3, 3, 3, 3, 3}));
    int onTrack = 0, counted = 0, parked = 0;
    for (const BaseVehicle* v : root->getComponentsInChildren<BaseVehicle>(true)) {
      onTrack += v->track ? 1 : 0;
      counted += v->addFactory ? 1 : 0;
      parked += v->unitType == eqType::fighter_Grounded ? 1 : 0;
      // Every kind a base asks for is in every nation's catalogue, so no place stays empty.
      EXPECT_TRUE(ArmyManager::Has(static_cast<eNation>(nation), v->unitType)) << v->name();
    }
    // Two vehicles drive the loop, one counts as a factory in a mission and three are grounded
    // fighters. The mission test below relies on the same numbers for the English base.
    EXPECT_EQ(onTrack, 2);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(parked, 3);
  }
}

// Runs the real English base in a mission, so removal of surplus buildings and fielding of units
// happen side by side in one instance. The fixture's two hangars and no guns decide what remains.
TEST_F(BaseVehicleTest, AMissionOverTheEnglishBaseKeepsTwoOfFourHangarsAndFieldsItsUnits) {
  Mission::on = true;
  const auto t = eng::Resources::current().load<eng::Template>("MISSIONS/BASE_LOCATION_1");
  ASSERT_TRUE(t);
  e.world().instantiate(*t);
  e.stepFrames(6);
  const std::string group = "BASE_LOCATION_1(Clone)/BaseStructures/";
  // Hangars 0 and 1 must still be found and 2 and 3 must be gone, since removal takes the places
  // beyond the owned number.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(e.world().find(group + "Base_hangar_" + std::to_string(i)) != nullptr, i < 2) << i;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(e.world().find(group + "Base_aa_" + std::to_string(i)), nullptr) << i;
  EXPECT_TRUE(e.world().findComponents<BaseVehicle>(true).empty()) << "the vehicle places are gone";
  int trucks = 0, parked = 0, factories = 0;
  // The loop is part of the base and must outlive the vehicle placeholders, because the trucks
  // keep following it after those are removed.
  const Track* loop =
      e.world().find(group + "BaseTrack") ? e.world().find(group + "BaseTrack")->getComponent<Track>() : nullptr;
  ASSERT_NE(loop, nullptr);
  for (Hull* h : e.world().findComponents<Hull>(true)) {
    const std::string& name = h->object().name();
    if (name == "truck_1(Clone)") {
      ++trucks;
      ASSERT_NE(h->object().getComponent<TrackVehicle>(), nullptr);
      EXPECT_EQ(h->object().getComponent<TrackVehicle>()->track.get(), loop);
    }
    parked += name == "fighter_Grounded_1(Clone)" ? 1 : 0;
    factories += h->object().getComponent<Factory>() ? 1 : 0;
    // The suffix marks objects instantiated from a template, which here separates fielded units
    // from the base's own buildings. Those carry hulls too, but keep plain names and stay under
    // the base.
    if (name.ends_with("(Clone)")) {
      EXPECT_EQ(h->party, eParty::friend_) << name;
      EXPECT_EQ(h->object().transform().parent(), nullptr) << name << " stands on its own in a mission";
    }
  }
  EXPECT_EQ(trucks, 2);
  EXPECT_EQ(parked, 3);
  EXPECT_EQ(factories, 1);
}

// A parked plane stands on its stand pose: the root at the stand's height over the 20 m pad, nose
// up by the stand's angle, so its wheels rest on the pad and the tail sits lower than the wings.
// The pose is the same whether the unit joins the base screen or a mission over the base.
TEST_F(BaseVehicleTest, ParkedPlanesStandNoseUpOnTheirWheelsInTheBaseAndInAMission) {
  for (const bool mission : {false, true}) {
    for (int nation = 0; nation < static_cast<int>(eNation::num); ++nation) {
      SCOPED_TRACE(std::string(mission ? "mission, " : "base, ") + "nation " + std::to_string(nation));
      // The nation is changed on the running career, so the parked planes come from the same
      // nation as the base template loaded below.
      Player::nation = static_cast<eNation>(nation);
      Mission::on = mission;
      const auto t = eng::Resources::current().load<eng::Template>("MISSIONS/BASE_LOCATION_" + std::to_string(nation));
      ASSERT_TRUE(t);
      eng::SceneObject* base = e.world().instantiate(*t);
      e.stepFrames(6);
      int parked = 0;
      for (PlaneStand* s : e.world().findComponents<PlaneStand>(true)) {
        ++parked;
        const eng::Transform& root = s->transform();
        // The stand's own y is added to 20.3, so a stand with y of 0 puts the root 0.3 m above the
        // pad.
        EXPECT_NEAR(root.position().y, s->y + 20.3f, 1e-3f) << s->name();
        // Compared through deltaAngle because a nose-up pitch is negative while the Euler angle
        // may read from the other side of zero: -10 and 350 are the same pose.
        EXPECT_NEAR(eng::deltaAngle(s->angle, root.localEulerAngles().x), 0.0f, 1e-3f) << s->name();
        EXPECT_LT(s->angle, 0) << "nose up";
        const eng::Transform* wheels = root.find("plane/wheels");
        const eng::Transform* wings = root.find("plane/wings");
        const eng::Transform* tail = root.find("plane/tail");
        ASSERT_TRUE(wheels && wings && tail) << s->name();
        // The wheel hub stands a wheel's radius (a little over 0.3 m) above the pad.
        EXPECT_NEAR(wheels->position().y, 20.35f, 0.15f) << s->name() << " floats or sinks";
        EXPECT_LT(tail->position().y, wings->position().y) << s->name();
      }
      EXPECT_EQ(parked, 3);
      eng::destroy(base);
      // In a mission the planes have no parent, so destroying the base does not take them along.
      // Left standing, they would be counted again for the next nation and break the check for
      // three.
      for (PlaneStand* s : e.world().findComponents<PlaneStand>(true)) eng::destroy(&s->object());
      e.step();
      // The static state of the building places outlives the destroyed base, so it is cleared
      // before the next nation's places start.
      BaseStructure::resetStatics();
    }
  }
}

// The base screen as the game opens it: the base controller brings in the home base of the
// career's nation, whose building places are the only ones the registry counts, each kind
// showing its owned number; the hangar the screen looks into stands on the airfield pad.
TEST_F(BaseVehicleTest, TheBaseScreenBringsInTheNationsHomeBaseAndCountsEachPlaceOnce) {
  // The fixture does not reset this class, so the test clears its static state before the scene
  // opens.
  BaseLocation::resetStatics();
  const struct {
    eBuilding kind;
    const char* name;
    int places, owned;
  } kinds[] = {{eBuilding::hangar, "hangar", 4, 3},     {eBuilding::workshop, "workshop", 3, 1},
               {eBuilding::barracks, "barracks", 3, 2}, {eBuilding::fuelTank, "fuelTank", 3, 3},
               {eBuilding::baloon, "baloon", 3, 0},     {eBuilding::aa, "aa", 3, 1}};
  // Replaces the fixture's numbers before the scene loads, so the first switch already uses them.
  // The table mixes none, some and all owned, which covers both ends of the range.
  for (const auto& k : kinds) own(k.kind, k.owned);
  ASSERT_TRUE(e.loadSceneNow("base"));
  e.stepFrames(6);
  eng::SceneObject* group = e.world().find("BASE_LOCATION_1(Clone)/BaseStructures");
  ASSERT_NE(group, nullptr) << "the English home base was not brought in";
  ASSERT_TRUE(BaseStructures::data);
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(BaseStructures::GetTotalBuildingsCount(k.kind), k.places);
    const BArray& list = (*BaseStructures::data)[static_cast<std::size_t>(k.kind)];
    // Stops here on a wrong count, since the loop below uses the list's own length and would
    // otherwise check too few places or too many.
    ASSERT_EQ(list.num, k.places);
    for (int i = 0; i < list.num; ++i) {
      const eng::SceneObject* o = (*list.data)[static_cast<std::size_t>(i)].get();
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->name(), std::string("Base_") + k.name + "_" + std::to_string(i)) << "in the location's order";
      EXPECT_EQ(o->transform().parent(), &group->transform());
      // With one workshop owned out of three, only index 0 is on. With all three fuel tanks owned
      // none is off, and with no balloon owned none is on.
      EXPECT_EQ(o->ownActive(), i < k.owned) << o->name();
    }
  }
  // Catches a building place left in the scene itself, which would register beside those of the
  // brought-in base and make the counts too high.
  for (const BaseStructure* s : e.world().findComponents<BaseStructure>(true))
    EXPECT_TRUE(s->transform().isChildOf(group->transform())) << s->name() << " is a second building place";

  // Nothing of the hangar, the plane shown in it or the view's targets is buried in the pad.
  const eng::LayerMask ground = eng::LayerMask::of(eng::nameToLayer("Ground"));
  for (const char* name : {"HangarOutside", "HangarPlanePos", "HangarTarget", "OverviewTarget"}) {
    const eng::SceneObject* o = e.world().find(name);
    ASSERT_NE(o, nullptr) << name;
    const eng::Vec3 at = o->transform().position();
    eng::RaycastHit hit;
    // The ray starts at height 200 and reaches 400 down, to -200, so it finds the pad even when
    // the object itself lies below it. A ray started at the object would miss that case.
    ASSERT_TRUE(eng::Physics::raycast(eng::Vec3{at.x, 200, at.z}, eng::Vec3{0, -1, 0}, 400, ground, &hit)) << name;
    EXPECT_NEAR(hit.point.y, 20, 0.05f) << name << ": the pad";
    EXPECT_GE(at.y, hit.point.y) << name << " is under the ground";
  }
}

}  // namespace
