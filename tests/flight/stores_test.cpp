// A plane's stores: bomb models on their hard points and the order they go in, the empty stores
// of a career's first mission and of planes nobody owns, the rocket interval and the hard point
// a rocket leaves from, computer bomb runs that keep their count, a torpedo loadout on a plane
// without a torpedo bay, torpedoes shown again after a reload, and bombs that really fall onto
// the ground and onto a target.
#include "flight/bomb_bay.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/player.hpp"
#include "core/player_plane.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/message.hpp"
#include "flight/flight_fixture.hpp"
#include "flight/fx_manager.hpp"
#include "flight/missile.hpp"
#include "flight/plane_camera.hpp"

namespace {

// A plane that stands still (no mission runs) with six bomb hard points, four rocket hard points
// and two torpedo hard points, and three loadouts: one bomb, four bombs with six rockets, two
// torpedoes. Its template carries three bombs, the load a plane nobody owns flies with.
constexpr const char* kStoresPlane = R"({"objects":[
  {"id":1,"name":"StoresPlane","layer":"Hull","components":[
    {"type":"PlaneBody","maxSpeed_kmh":180,"climbing_ms":5,"turnSpeed":4,"mainBone":{"ref":2}},
    {"type":"Hull","hullType":"plane","party":"friend","maxHP":300},
    {"type":"BombBay","bombType":"bombMed","bombs":3,"slots":[{"ref":10},{"ref":11},{"ref":12},{"ref":13},{"ref":14},{"ref":15}],
     "loadout":[{"bombType":"bombMed","bombs":1,"hookObject":{"ref":30}},
                {"bombType":"bombSmall","bombs":4,"rockets":6,"hookObject":{"ref":31}},
                {"bombType":"torpedo","bombs":2,"hookObject":{"ref":32}}]},
    {"type":"RocketBay","rockets":4,"slots":[{"ref":20},{"ref":21},{"ref":22},{"ref":23}]},
    {"type":"TorpedoBay","torpedos":0,"slots":[{"ref":40},{"ref":41}]},
    {"type":"SphereCollider","radius":2}]},
  {"id":2,"name":"mainBone","parent":1},
  {"id":10,"name":"b0","parent":1,"position":[0,-1,0]},
  {"id":11,"name":"b1","parent":1,"position":[-0.5,-1,1]},
  {"id":12,"name":"b2","parent":1,"position":[0.5,-1,1]},
  {"id":13,"name":"b3","parent":1,"position":[-0.5,-1,-1]},
  {"id":14,"name":"b4","parent":1,"position":[0.5,-1,-1]},
  {"id":15,"name":"b5","parent":1,"position":[0,-1,-2]},
  {"id":20,"name":"r0","parent":1,"position":[-3,0,0.5]},
  {"id":21,"name":"r1","parent":1,"position":[3,0,0.5]},
  {"id":22,"name":"r2","parent":1,"position":[-3.4,0,0.5]},
  {"id":23,"name":"r3","parent":1,"position":[3.4,0,0.5]},
  {"id":30,"name":"rack0","parent":1},
  {"id":31,"name":"rack1","parent":1,"active":false},
  {"id":32,"name":"rack2","parent":1,"active":false},
  {"id":40,"name":"t0","parent":1,"position":[-0.8,-0.5,0]},
  {"id":41,"name":"t1","parent":1,"position":[0.8,-0.5,0]}]})";

// The same plane with bombs only: a torpedo loadout has nowhere to go.
constexpr const char* kBomberOnly = R"({"objects":[
  {"id":1,"name":"BomberOnly","layer":"Hull","components":[
    {"type":"PlaneBody","maxSpeed_kmh":180,"climbing_ms":5,"turnSpeed":4},
    {"type":"Hull","hullType":"plane","party":"friend","maxHP":300},
    {"type":"BombBay","bombs":2,"loadout":[{"bombType":"bombMed","bombs":2},{"bombType":"torpedo","bombs":1}]}]}]})";

constexpr eng::Vec3 kNoAim{0, -100, 0};

class StoresTest : public FlightTest {
 protected:
  StoresTest() {
    resetPools();
    e.resources().registerMemory("Planes/StoresPlane.tpl.json", kStoresPlane);
    e.resources().registerMemory("Planes/BomberOnly.tpl.json", kBomberOnly);
  }
  ~StoresTest() override { resetPools(); }
  static void resetPools() {
    MissileManager::resetStatics();
    FX_Manager::resetStatics();
    PlaneCamera::resetStatics();
    eng::log::forgetOnce();
    Player::finishedMissions = 0;
  }

  // The plane of a record, or one nobody owns (no record), through the bays' start-up frames.
  PlaneBody& plane(PlayerPlane* record, eng::Vec3 pos = {0, 300, 0}, const std::string& path = "Planes/StoresPlane") {
    PlaneBody& p = spawn(path, pos);
    if (record) eng::sendMessage(p.object(), "SetPlayerPlane", std::any(record));
    e.stepFrames(4);
    return p;
  }
  eng::SceneObject& child(PlaneBody& p, const std::string& name) {
    for (eng::Transform* t : p.transform().children())
      if (t->object().name() == name) return t->object();
    // The roll node carries every part once the plane has had its first frame.
    if (eng::SceneObject* node = p.rollNode.get())
      for (eng::Transform* t : node->transform().children())
        if (t->object().name() == name) return t->object();
    throw std::runtime_error("no part " + name);
  }
  // The hard points whose model copy is still aboard, in list order.
  static std::vector<std::string> holders(const std::vector<eng::Ref<eng::SceneObject>>& copies) {
    std::vector<std::string> out;
    for (const eng::Ref<eng::SceneObject>& c : copies) {
      const eng::SceneObject* o = c.get();
      out.push_back(o && o->transform().parent() ? o->transform().parent()->object().name() : "?");
    }
    return out;
  }
  // How many model copies hang under a hard point (once removals have gone through).
  static std::size_t hanging(const eng::SceneObject& slot) { return slot.transform().children().size(); }
  // Shown projectiles of a kind.
  static std::vector<Missile*> flying(eMissile kind) {
    std::vector<Missile*> out;
    if (const MissileManager* m = MissileManager::instance.get())
      for (const auto& r : m->data)
        if (Missile* p = r.get(); p && !p->Hidden() && p->missileType == kind) out.push_back(p);
    return out;
  }
  PlayerPlane record(int loadout) {
    PlayerPlane r("StoresPlane");
    r.loadoutID = loadout;
    return r;
  }
};

TEST_F(StoresTest, OneBombHangsOnPointZeroAndARowFromPointOneGoingFromTheLowest) {
  Player::finishedMissions = 1;
  PlaneBody& p = plane(nullptr);
  auto* bay = p.getComponent<BombBay>();
  bay->LoadBombs(0);
  EXPECT_EQ(holders(bay->dummies), (std::vector<std::string>{"b0"}));
  EXPECT_TRUE(child(p, "rack0").activeInHierarchy());
  EXPECT_FALSE(child(p, "rack1").activeInHierarchy());
  // The copy sits at the pose the model has inside its projectile.
  const eng::SceneObject* model = MissileManager::GetDummy(eMissile::bombMed);
  ASSERT_NE(model, nullptr);
  const eng::Transform& copy = bay->dummies.front()->transform();
  EXPECT_NEAR(eng::Vec3::distance(copy.localPosition(), model->transform().localPosition()), 0, 1e-5f);
  EXPECT_NEAR(eng::Quat::angle(copy.localRotation(), model->transform().localRotation()), 0, 0.01f);
  EXPECT_TRUE(copy.object().activeInHierarchy()) << "shown although the pooled model is hidden";

  bay->LoadBombs(1);
  e.step();
  EXPECT_EQ(holders(bay->dummies), (std::vector<std::string>{"b1", "b2", "b3", "b4"}));
  EXPECT_EQ(hanging(child(p, "b0")), 0u) << "the single bomb's copy went with the old loadout";
  EXPECT_EQ(hanging(child(p, "b5")), 0u) << "no point past the count";
  EXPECT_FALSE(child(p, "rack0").activeInHierarchy());
  EXPECT_TRUE(child(p, "rack1").activeInHierarchy());
  EXPECT_EQ(bay->bombType, eMissile::bombSmall);
  EXPECT_EQ(bay->maxBombs, 4);

  const std::vector<std::vector<std::string>> left = {{"b2", "b3", "b4"}, {"b3", "b4"}, {"b4"}, {}};
  for (const std::vector<std::string>& expected : left) {
    ASSERT_TRUE(bay->DropBomb());
    EXPECT_FALSE(bay->DropBomb()) << "a second within the second";
    EXPECT_EQ(holders(bay->dummies), expected);
    e.stepSeconds(1.05);
  }
  EXPECT_EQ(bay->bombs, 0);
  EXPECT_FALSE(bay->DropBomb());
  EXPECT_TRUE(bay->NeedReload());
  for (const char* slot : {"b1", "b2", "b3", "b4"}) EXPECT_EQ(hanging(child(p, slot)), 0u) << slot;

  // A reload takes the chosen loadout again, models included.
  bay->Reload();
  EXPECT_EQ(bay->bombs, 4);
  EXPECT_EQ(holders(bay->dummies), (std::vector<std::string>{"b1", "b2", "b3", "b4"}));
}

TEST_F(StoresTest, FirstMissionAndUnownedPlanesCarryOnlyWhatTheRuleAllows) {
  struct Case {
    const char* what;
    int finished;
    int loadout;  // -1: a plane nobody owns
    int bombs, rockets, torpedoes;
  };
  const Case cases[] = {
      {"first mission, bombs and rockets", 0, 1, 0, 0, 0}, {"first mission, torpedoes", 0, 2, 0, 0, 0},
      {"later mission, bombs and rockets", 1, 1, 4, 6, 0}, {"later mission, torpedoes", 5, 2, 0, 0, 2},
      {"nobody's plane, first mission", 0, -1, 3, 0, 0},   {"nobody's plane, later mission", 5, -1, 3, 0, 0},
  };
  PlaneBody::missionOn = true;
  for (const Case& c : cases) {
    Player::finishedMissions = c.finished;
    PlayerPlane r = record(c.loadout);
    PlaneBody& p = plane(c.loadout >= 0 ? &r : nullptr);
    const auto* bombs = p.getComponent<BombBay>();
    const auto* rockets = p.getComponent<RocketBay>();
    const auto* torpedoes = p.getComponent<TorpedoBay>();
    EXPECT_EQ(bombs->bombs, c.bombs) << c.what;
    EXPECT_EQ(rockets->rockets, c.rockets) << c.what;
    EXPECT_EQ(torpedoes->torpedos, c.torpedoes) << c.what;
    // A full bay is not empty, and an empty one that never had anything has nothing to refill.
    EXPECT_FALSE(bombs->NeedReload()) << c.what;
    EXPECT_FALSE(rockets->NeedReload()) << c.what;
    EXPECT_FALSE(torpedoes->NeedReload()) << c.what;
    EXPECT_EQ(bombs->dummies.size(), static_cast<std::size_t>(c.bombs)) << c.what;
    EXPECT_EQ(rockets->dummies.size(), static_cast<std::size_t>(std::min(c.rockets, 4))) << c.what;
    EXPECT_EQ(torpedoes->dummies.size(), static_cast<std::size_t>(c.torpedoes)) << c.what;
    e.world().destroy(&p.object());
    e.step();
  }
}

TEST_F(StoresTest, RocketsLeaveFromTheLastHardPointBackAtTheirInterval) {
  Player::finishedMissions = 1;
  PlaneBody& p = plane(nullptr);
  auto* bay = p.getComponent<RocketBay>();
  ASSERT_EQ(holders(bay->dummies), (std::vector<std::string>{"r0", "r1", "r2", "r3"}));
  EXPECT_EQ(bay->maxRockets, 4);

  // Each step: frames since the previous call, whether it launches, from where.
  struct Step {
    int frames;
    bool ai;
    bool launches;
    const char* from;
  };
  const Step steps[] = {
      {0, false, true, "r3"}, {1, false, false, ""}, {4, false, false, ""},  // 0.03 s, 0.17 s: too early
      {2, false, true, "r2"},                                                // 0.23 s
      {1, true, false, ""},   {6, true, true, "r1"},                         // the AI form: from now on 1 s
      {25, true, false, ""},  {6, true, true, "r0"},                         // 0.87 s, then 1.07 s
      {31, true, false, ""},                                                 // none left
  };
  int launched = 0;
  int passed = 0;  // frames already stepped since the previous call
  for (const Step& s : steps) {
    ASSERT_GE(s.frames, passed);
    e.stepFrames(s.frames - passed);
    passed = 0;
    const std::vector<Missile*> before = flying(eMissile::rocket);
    const bool ok = s.ai ? bay->LaunchRocketAI(kNoAim) : bay->LaunchRocket(kNoAim);
    ASSERT_EQ(ok, s.launches) << "after " << launched << " rockets, " << s.frames << " frames on";
    if (!ok) continue;
    ++launched;
    EXPECT_EQ(bay->rockets, 4 - launched);
    const eng::Vec3 point = child(p, s.from).transform().position();
    bool found = false;
    for (Missile* m : flying(eMissile::rocket))
      if (std::find(before.begin(), before.end(), m) == before.end()) {
        found = true;
        EXPECT_NEAR(eng::Vec3::distance(m->transform().position(), point), 0, 1e-3f) << s.from;
        EXPECT_NEAR(eng::Vec3::dot(m->transform().forward(), p.transform().forward()), 1, 1e-4f)
            << "without an aim point along the hard point";
      }
    EXPECT_TRUE(found) << s.from;
    EXPECT_EQ(hanging(child(p, s.from)), 1u) << "its copy goes at the end of the frame";
    e.step();
    passed = 1;
    EXPECT_EQ(hanging(child(p, s.from)), 0u);
  }
  EXPECT_TRUE(bay->NeedReload());
  bay->Reload();
  bay->FillRockets();
  EXPECT_EQ(bay->rockets, 4);
  EXPECT_EQ(holders(bay->dummies), (std::vector<std::string>{"r0", "r1", "r2", "r3"}));
}

TEST_F(StoresTest, ARocketTurnsTowardItsAimPoint) {
  Player::finishedMissions = 1;
  PlaneBody& p = plane(nullptr);
  auto* bay = p.getComponent<RocketBay>();
  const eng::Vec3 from = child(p, "r3").transform().position();
  const eng::Vec3 aim = from + eng::Vec3{-300, -80, 400};
  ASSERT_TRUE(bay->LaunchRocket(aim));
  const std::vector<Missile*> shot = flying(eMissile::rocket);
  ASSERT_EQ(shot.size(), 1u);
  EXPECT_NEAR(eng::Vec3::dot(shot[0]->transform().forward(), (aim - from).normalized()), 1, 1e-4f);
  EXPECT_NEAR(shot[0]->vSpeed.length(), shot[0]->speed, 1e-2f) << "no added velocity";
}

TEST_F(StoresTest, AComputerBombRunKeepsItsCount) {
  PlaneBody& p = plane(nullptr);
  auto* bay = p.getComponent<BombBay>();
  ASSERT_EQ(bay->bombs, 3);
  EXPECT_EQ(bay->maxBombs, 3);
  ASSERT_TRUE(bay->DropBombNoAmmo());
  EXPECT_EQ(bay->bombs, 3);
  EXPECT_EQ(flying(eMissile::bombMed).size(), 1u) << "a real bomb left";
  EXPECT_FALSE(bay->DropBombNoAmmo()) << "the interval holds for it too";
  EXPECT_EQ(bay->bombs, 3);
  e.stepSeconds(1.05);
  ASSERT_TRUE(bay->DropBombNoAmmo());
  EXPECT_EQ(bay->bombs, 3);
  EXPECT_FALSE(bay->NeedReload());
}

TEST_F(StoresTest, ATorpedoLoadoutWithoutATorpedoBayLeavesThePlaneEmpty) {
  Player::finishedMissions = 3;
  PlaneBody& p = plane(nullptr, {0, 300, 0}, "Planes/BomberOnly");
  auto* bay = p.getComponent<BombBay>();
  bay->LoadBombs(1);
  EXPECT_EQ(e.log().count("Bomb loudout has torpedos but there is no torpedo bay on the plane"), 1u);
  EXPECT_EQ(bay->bombs, 0);
  EXPECT_EQ(bay->maxBombs, 0);
  EXPECT_FALSE(bay->NeedReload());
  EXPECT_FALSE(bay->DropBomb());
  EXPECT_TRUE(flying(eMissile::torpedo).empty());
  // The bomb loadout still loads.
  bay->LoadBombs(0);
  EXPECT_EQ(bay->bombs, 2);
  EXPECT_EQ(bay->bombType, eMissile::bombMed);
}

TEST_F(StoresTest, ReloadedTorpedoesShowAgain) {
  Player::finishedMissions = 3;
  PlayerPlane r = record(2);
  PlaneBody& p = plane(&r);
  auto* bay = p.getComponent<TorpedoBay>();
  ASSERT_EQ(bay->torpedos, 2);
  EXPECT_EQ(p.getComponent<BombBay>()->bombs, 0) << "the torpedoes went to the torpedo bay";
  EXPECT_EQ(holders(bay->dummies), (std::vector<std::string>{"t0", "t1"}));
  for (const char* slot : {"t0", "t1"}) {
    const eng::Transform& copy = child(p, slot).transform().children().at(0)->object().transform();
    EXPECT_NEAR(eng::Vec3::distance(copy.localPosition(), eng::Vec3{0, -0.5f, 0}), 0, 1e-5f) << "half a metre under";
  }

  // The last hard point goes first; dropping hides it with its torpedo.
  ASSERT_TRUE(bay->DropTorpedo());
  EXPECT_FALSE(child(p, "t1").activeInHierarchy());
  EXPECT_TRUE(child(p, "t0").activeInHierarchy());
  EXPECT_FALSE(bay->DropTorpedo()) << "a second within the second";
  e.stepSeconds(1.05);
  ASSERT_TRUE(bay->DropTorpedo());
  EXPECT_FALSE(child(p, "t0").activeInHierarchy());
  EXPECT_EQ(flying(eMissile::torpedo).size(), 2u);
  EXPECT_TRUE(bay->NeedReload());

  bay->Reload();
  bay->Fill();
  e.step();
  EXPECT_EQ(bay->torpedos, 2);
  EXPECT_FALSE(bay->NeedReload());
  for (const char* slot : {"t0", "t1"}) {
    EXPECT_TRUE(child(p, slot).activeInHierarchy()) << slot << " is shown again";
    EXPECT_EQ(hanging(child(p, slot)), 1u) << slot << " holds one torpedo";
  }
}

TEST_F(StoresTest, BombsFallOntoTheGroundAndOntoATarget) {
  // The ground at 0 m; a target 60 m ahead of a plane still in the air at 100 m.
  eng::SceneObject* g = e.world().createObject("ground");
  g->setLayer(eng::kLayerGround);
  g->transform().setPosition({0, -50, 0});
  g->addComponent<eng::BoxCollider>()->setSize({4000, 100, 4000});
  Hull& target = addHull(eParty::enemy, eHull::vehicle, {0, 2, 0}, 1000);
  target.object().setLayer(eng::kLayerHull);
  target.object().addComponent<eng::BoxCollider>()->setSize({8, 4, 8});

  struct Case {
    const char* what;
    eng::Vec3 from;
    bool onTarget;
  };
  const Case cases[] = {
      {"over open ground", {300, 100, 0}, false},
      {"over the target", {0, 100, 0}, true},
  };
  for (const Case& c : cases) {
    PlaneBody& p = plane(nullptr, c.from);
    p.speed = 0;  // straight down
    const int hp = target.HP;
    auto* bay = p.getComponent<BombBay>();
    ASSERT_TRUE(bay->DropBomb()) << c.what;
    const std::vector<Missile*> bombs = flying(eMissile::bombMed);
    ASSERT_EQ(bombs.size(), 1u) << c.what;
    Missile* bomb = bombs[0];
    // 100 m at 200 m/s² takes a second.
    e.stepSeconds(0.9);
    EXPECT_FALSE(bomb->Hidden()) << c.what << ": still falling";
    EXPECT_GT(bomb->transform().position().y, 5) << c.what;
    e.stepSeconds(0.3);
    EXPECT_TRUE(bomb->Hidden()) << c.what << ": back in the pool after the impact";
    EXPECT_NEAR(bomb->transform().position().x, c.from.x, 0.5f) << c.what;
    EXPECT_LT(bomb->transform().position().y, c.onTarget ? 4.5f : 0.5f) << c.what;
    if (c.onTarget)
      EXPECT_EQ(target.HP, hp - 260) << "one strike of a medium bomb";
    else
      EXPECT_EQ(target.HP, hp) << "300 m away is outside the splash";
    e.world().destroy(&p.object());
    e.step();
  }
}

}  // namespace
