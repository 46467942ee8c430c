// Squadrons: the formation offsets, where and how a wave's units are placed and told who they
// are, the wave task's timing (one wave, three waves with their radio announcements), and what
// GetFlyingCount and GetCount report for falling planes and during the pause before a wave.
#include "flight/squadron.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/math/quat.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/message.hpp"
#include "flight/flight_fixture.hpp"
#include "flight/plane_loss.hpp"
#include "missions/radio.hpp"

namespace {

// What happened, in order, across all units and the radio of one test.
std::vector<std::string>& events() {
  static std::vector<std::string> e;
  return e;
}

// Sits on the test unit template and writes down the set-up messages a unit receives.
class SquadronUnitProbe : public eng::Component {
  ENG_COMPONENT(SquadronUnitProbe, eng::Component)
 public:
  std::vector<std::string> got;
  void SetParty(int p) { note("SetParty " + std::to_string(p)); }
  void SetObjective(bool b) { note(std::string("SetObjective ") + (b ? "1" : "0")); }
  void SetAce() { note("SetAce"); }
  void DestroyRoadVechicle() { note("DestroyRoadVechicle"); }
  void awake() override { events().emplace_back("unit"); }

 private:
  void note(const std::string& m) { got.push_back(m); }
};

ENG_REFLECT(SquadronUnitProbe) {
  t.message("SetParty", &SquadronUnitProbe::SetParty);
  t.message("SetObjective", &SquadronUnitProbe::SetObjective);
  t.message("SetAce", &SquadronUnitProbe::SetAce);
  t.message("DestroyRoadVechicle", &SquadronUnitProbe::DestroyRoadVechicle);
}

constexpr const char* kUnit = "SquadronTest/Unit";

class SquadronTest : public FlightTest {
 protected:
  SquadronTest() {
    events().clear();
    Radio::messageListener = [](eRadio r) { events().push_back("radio " + std::to_string(static_cast<int>(r))); };
    e.resources().registerMemory(
        std::string(kUnit) + ".tpl.json",
        R"({"objects": [{"id": 1, "name": "Unit", "components": [{"type": "SquadronUnitProbe"}]}]})");
  }
  ~SquadronTest() override {
    Radio::messageListener = nullptr;
    events().clear();
  }

  // A spawner at pos turned to `heading` with units from `path`, n a wave in `waves` waves.
  Squadron& makeSquadron(int n, int waves, const std::string& path = kUnit, eng::Vec3 pos = {0, 300, 0},
                         float heading = 0) {
    eng::SceneObject* o = e.world().createObject("squadron");
    o->transform().setPosition(pos);
    o->transform().setLocalEulerAngles({0, heading, 0});
    auto* s = o->addComponent<Squadron>();
    if (!path.empty()) s->unitTemplate = e.resources().load<eng::Template>(path);
    s->numInWaveStart = n;
    s->wavesStart = waves;
    return *s;
  }
  // Steps until every slot of the current wave holds a unit and the wave is complete (the pause
  // after the last unit is at most 0.1 s); false after 30 s.
  bool stepUntilWave(const Squadron& s) {
    const bool full = e.stepUntil(
        [&] {
          if (s.planes.empty()) return false;
          for (const auto& p : s.planes)
            if (!p) return false;
          return true;
        },
        900);
    if (full) e.stepSeconds(0.12);
    return full;
  }
  void destroyUnits(Squadron& s) {
    for (auto& p : s.planes)
      if (p) e.world().destroy(p.get());
    e.step();
  }
  static int count(const std::string& what) {
    int n = 0;
    for (const std::string& ev : events()) n += ev == what ? 1 : 0;
    return n;
  }
};

TEST_F(SquadronTest, FormationOffsetsFollowTheTablesAndGrowPastTheirEnd) {
  struct Case {
    eFormation f;
    int i;
    eng::Vec2 want;
  };
  const Case cases[] = {
      {eFormation::lineRight, 0, {0, 0}},    {eFormation::lineRight, 2, {-1, 0}},
      {eFormation::lineRight, 12, {-6, 0}},  {eFormation::lineRight, 13, {-4, 2}},
      {eFormation::lineRight, 14, {-2, 4}},  {eFormation::lineFollow, 10, {0, -10}},
      {eFormation::lineFollow, 11, {2, -8}}, {eFormation::v, 4, {-2, -2}},
      {eFormation::v, 11, {-3, -3}},         {eFormation::square, 5, {-1, 1}},
      {eFormation::square, 11, {-1, 3}},     {eFormation::square, 12, {1, 5}},
  };
  for (const Case& c : cases) {
    const eng::Vec2 got = Squadron::FormationOffset(c.f, c.i);
    EXPECT_EQ(got.x, c.want.x) << "formation " << static_cast<int>(c.f) << " unit " << c.i;
    EXPECT_EQ(got.y, c.want.y) << "formation " << static_cast<int>(c.f) << " unit " << c.i;
  }
  EXPECT_EQ(Squadron::aFormation[0].size(), 13u);
  EXPECT_EQ(Squadron::aFormation[1].size(), 11u);
  EXPECT_EQ(Squadron::aFormation[2].size(), 11u);
  EXPECT_EQ(Squadron::aFormation[3].size(), 12u);
}

TEST_F(SquadronTest, AWaveStandsOnTheSpawnersAxesWithItsRotation) {
  // Turned to heading 90 the spawner's forward axis is +x and its right axis -z, so a swapped
  // or mirrored axis shows in every unit but the leader.
  Squadron& s = makeSquadron(5, 1, kUnit, {100, 300, 50}, 90);
  s.formation = eFormation::v;
  s.spread = {40, 0, 60};
  s.StartSquadron();
  ASSERT_TRUE(stepUntilWave(s));
  const eng::Vec3 base{100, 300, 50}, fwd{1, 0, 0}, right{0, 0, -1};
  const eng::Quat rot = s.transform().rotation();
  for (int i = 0; i < 5; ++i) {
    const eng::Vec2 off = Squadron::FormationOffset(eFormation::v, i);
    const eng::Vec3 want = base + right * (40 * off.x) + fwd * (60 * off.y);
    const eng::Vec3 got = s.planes[static_cast<std::size_t>(i)]->transform().position();
    EXPECT_NEAR((got - want).length(), 0, 1e-3f) << "unit " << i << " at " << got.x << " " << got.y << " " << got.z;
    EXPECT_NEAR(eng::Quat::angle(s.planes[static_cast<std::size_t>(i)]->transform().rotation(), rot), 0, 0.01f);
  }
}

TEST_F(SquadronTest, ScatterAndRandomHeadingsStayWithinTheirBounds) {
  Squadron& s = makeSquadron(12, 1);
  s.spread = {40, 10, 60};
  s.randomXY = true;
  s.randomR = true;
  s.StartSquadron();
  ASSERT_TRUE(stepUntilWave(s));
  bool turned = false, moved = false;
  for (int i = 0; i < 12; ++i) {
    const eng::Transform& t = s.planes[static_cast<std::size_t>(i)]->transform();
    const eng::Vec2 off = Squadron::FormationOffset(eFormation::lineRight, i);
    const eng::Vec3 d = t.position() - eng::Vec3{40 * off.x, 300, 60 * off.y};
    EXPECT_LE(std::abs(d.x), 20.0f) << "unit " << i;
    EXPECT_LE(std::abs(d.y), 10.0f) << "unit " << i;
    EXPECT_LE(std::abs(d.z), 30.0f) << "unit " << i;
    moved = moved || std::abs(d.x) > 0.01f;
    const float yaw = t.eulerAngles().y;
    // A whole number of tens of degrees, level.
    EXPECT_NEAR(std::remainder(yaw, 10.0f), 0, 0.01f) << "unit " << i << " yaw " << yaw;
    EXPECT_NEAR(std::remainder(t.eulerAngles().x, 360.0f), 0, 0.01f);
    turned = turned || std::abs(std::remainder(yaw, 360.0f)) > 1;
  }
  EXPECT_TRUE(moved) << "twelve units, none moved aside";
  EXPECT_TRUE(turned) << "twelve units, none turned";
}

TEST_F(SquadronTest, EachUnitIsToldItsSideObjectiveAceAndRoadInThatOrder) {
  struct Case {
    bool ace, onRoad, objective;
    eParty party;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {true, false, true, eParty::friend_, {"SetParty 1", "SetObjective 1", "SetAce", "DestroyRoadVechicle"}},
      {false, true, false, eParty::enemy, {"SetParty 2", "SetObjective 0"}},
      {false, false, false, eParty::enemy, {"SetParty 2", "SetObjective 0", "DestroyRoadVechicle"}},
  };
  for (const Case& c : cases) {
    Squadron& s = makeSquadron(2, 1);
    s.ace = c.ace;
    s.onRoad = c.onRoad;
    s.isObjective = c.objective;
    s.party = c.party;
    s.StartSquadron();
    ASSERT_TRUE(stepUntilWave(s));
    for (const auto& unit : s.planes) EXPECT_EQ(unit->getComponent<SquadronUnitProbe>()->got, c.want);
  }
}

TEST_F(SquadronTest, OneWaveDeploysOnceAndItsTaskEndsAtTheFirstTest) {
  Squadron& s = makeSquadron(3, 1);
  s.StartSquadron();
  const double t0 = eng::Time::time();
  EXPECT_EQ(s.GetCount(), 3) << "before the wave: all of it still to come";
  ASSERT_TRUE(stepUntilWave(s));
  const double deployed = eng::Time::time() - t0;
  EXPECT_GE(deployed, 2.0);
  EXPECT_LE(deployed, 4.5);
  EXPECT_EQ(s.waves, 0);
  EXPECT_EQ(s.GetFlyingCount(), 3);
  EXPECT_EQ(s.GetCount(), 3);
  EXPECT_TRUE(s.startSquadron.running());
  // The first test comes 3 s after the wave; with no wave left the task ends there, although
  // the whole wave still flies.
  e.stepSeconds(3.2);
  EXPECT_FALSE(s.startSquadron.running());
  EXPECT_EQ(s.GetFlyingCount(), 3);
  destroyUnits(s);
  e.stepSeconds(20);
  EXPECT_EQ(count("unit"), 3) << "deployed once";
  EXPECT_EQ(s.GetCount(), 0) << "wiped out";
}

TEST_F(SquadronTest, ThreeWavesAreAnnouncedBeforeTheSecondAndTheThird) {
  for (const eRadio msg : {eRadio::enemyFightersApproaching, eRadio::none}) {
    events().clear();
    Squadron& s = makeSquadron(2, 3);
    s.radioMsg = msg;
    s.StartSquadron();
    for (int wave = 1; wave <= 3; ++wave) {
      ASSERT_TRUE(stepUntilWave(s)) << "wave " << wave;
      EXPECT_EQ(s.waves, 3 - wave);
      // Between waves: what is left to come, none present.
      destroyUnits(s);
      EXPECT_EQ(s.GetFlyingCount(), 0);
      EXPECT_EQ(s.GetCount(), 2 * (3 - wave)) << "after wave " << wave;
      // The pause before the next wave (a test every 3 s, then 3 s more): the count holds.
      e.stepSeconds(2.5);
      EXPECT_EQ(s.GetCount(), 2 * (3 - wave)) << "in the pause after wave " << wave;
    }
    e.stepSeconds(30);
    EXPECT_FALSE(s.startSquadron.running());
    const std::string radio = "radio " + std::to_string(static_cast<int>(eRadio::enemyFightersApproaching));
    if (msg == eRadio::none) {
      EXPECT_EQ(events(), (std::vector<std::string>{"unit", "unit", "unit", "unit", "unit", "unit"}));
    } else {
      EXPECT_EQ(events(), (std::vector<std::string>{"unit", "unit", radio, "unit", "unit", radio, "unit", "unit"}));
    }
    e.world().destroy(&s.object());
    e.step();
  }
}

TEST_F(SquadronTest, AFallingPlaneNoLongerCountsAndTheNextWaveComesWhileItFalls) {
  PlaneBody::missionOn = true;
  Squadron& s = makeSquadron(2, 2, "Planes/Af__SE5", {0, 900, 0});
  s.StartSquadron();
  ASSERT_TRUE(stepUntilWave(s));
  e.step();
  const eng::Ref<eng::SceneObject> first = s.planes[0], second = s.planes[1];
  // These planes fall as themselves: without their hidden wrecks nothing takes over.
  for (const eng::Ref<eng::SceneObject>& p : {first, second})
    for (PlaneDestroyed* w : p->getComponentsInChildren<PlaneDestroyed>(true)) e.world().destroy(&w->object());
  e.step();
  EXPECT_EQ(s.GetFlyingCount(), 2);
  first->getComponent<Hull>()->HitNoArmor(1e6f);
  EXPECT_EQ(s.GetFlyingCount(), 1);
  second->getComponent<Hull>()->HitNoArmor(1e6f);
  ASSERT_TRUE(first && second) << "both wrecks still fall";
  EXPECT_TRUE(first->getComponent<PlaneBody>()->dead);
  EXPECT_EQ(s.GetFlyingCount(), 0);
  EXPECT_EQ(s.GetCount(), 2) << "the second wave to come";
  // From 900 m a wreck takes longer than the 3 + 3 s until the next wave.
  ASSERT_TRUE(e.stepUntil([&] { return s.planes[0].get() != first.get() && s.planes[0]; }, 400));
  ASSERT_TRUE(first) << "the next wave came while the first wreck was still falling";
  EXPECT_GT(first->transform().position().y, 1);
}

TEST_F(SquadronTest, StartingAgainResetsTheCountsAndHidesTheMarker) {
  Squadron& s = makeSquadron(2, 2);
  s.radioMsg = eRadio::enemyBombersApproaching;
  s.object().addComponent<eng::MeshFilter>();
  auto* marker = s.object().addComponent<eng::MeshRenderer>();
  s.StartSquadron();
  EXPECT_FALSE(marker->enabled());
  ASSERT_TRUE(stepUntilWave(s));
  EXPECT_EQ(s.waves, 1);
  eng::sendMessage(s.object(), "StartSquadron", {}, eng::Receiver::Required);
  EXPECT_EQ(s.waves, 2);
  EXPECT_TRUE(s.planes.empty());
  EXPECT_EQ(s.GetCount(), 4) << "the old wave is no longer listed";
  ASSERT_TRUE(stepUntilWave(s));
  EXPECT_EQ(events(), (std::vector<std::string>{"unit", "unit", "unit", "unit"}))
      << "one wave before the restart and a first wave after it, neither announced";
}

TEST_F(SquadronTest, CountsOutOfRangeAreClampedWithAWarningAndNoTemplateSpawnsNothing) {
  Squadron& s = makeSquadron(-5, 1 << 30, "");
  s.radioMsg = static_cast<eRadio>(5000);
  s.StartSquadron();
  EXPECT_EQ(s.numInWave, 0);
  EXPECT_EQ(s.waves, Squadron::kMaxWaves);
  EXPECT_EQ(s.radioMsg, eRadio::none);
  EXPECT_TRUE(e.log().contains("numInWaveStart -5 is out of range"));
  EXPECT_TRUE(e.log().contains("wavesStart"));
  EXPECT_EQ(s.GetCount(), 0);

  Squadron& big = makeSquadron(3, 2, "");
  big.StartSquadron();
  // Working copies set by code past the clamp must not wrap the count.
  big.numInWave = 1 << 30;
  big.waves = 1 << 30;
  EXPECT_EQ(big.GetCount(), std::numeric_limits<int>::max());
  big.numInWave = 3;
  big.waves = 2;
  e.stepSeconds(5);
  EXPECT_EQ(big.GetFlyingCount(), 0) << "a wave without a template is empty";
  EXPECT_EQ(big.waves, 1);
  EXPECT_TRUE(e.log().contains("no unit template"));
}

}  // namespace
