// Projectiles and their pool: the 128 shared slots and the refusal line, the kill credit fixed at
// launch, own side passed through and splash on every side, time-out and hit in one frame,
// torpedoes over land, water and shores, the early-career damage of one fighter's guns, the
// launcher's own colliders skipped by ray and sphere casts, the kamikaze charge, and the 35
// shipped templates with the clamping of broken template values.
#include "flight/missile.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/player.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/message.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/flight_fixture.hpp"

namespace {

// Must equal the time one e.step() advances, as the expected distances and speeds below are
// computed from it.
constexpr float kDt = 1.0f / 30.0f;

// A plane that stands still (no mission runs), with a 2 m sphere volume on "Hull".
std::string planeJson(const std::string& name) {
  // The name is spliced in between two raw strings. The plane refers to its main bone by id, so
  // the number in "ref" must match the second object. Its 300 hit points are used as a starting
  // value in a test below.
  return R"({"objects":[
    {"id":1,"name":")" +
         name + R"(","layer":"Hull","components":[
      {"type":"PlaneBody","maxSpeed_kmh":180,"climbing_ms":5,"turnSpeed":4,"mainBone":{"ref":2}},
      {"type":"Hull","hullType":"plane","party":"friend","maxHP":300},
      {"type":"SphereCollider","radius":2}]},
    {"id":2,"name":"mainBone","parent":1}]})";
}

class MissileTest : public FlightTest {
 protected:
  // The pools and counters are static and would carry over between tests, so they are reset before
  // and after each one. The template is registered in memory, and spawn finds it under the same
  // path as a shipped one.
  MissileTest() {
    resetPools();
    e.resources().registerMemory("Planes/MissileTestPlane.tpl.json", planeJson("MissileTestPlane"));
  }
  ~MissileTest() override { resetPools(); }
  // Also forgets which messages have been logged, since several tests count a line that is limited
  // in how often it appears, and sets the career to zero because it changes the damage of some
  // guns.
  static void resetPools() {
    MissileManager::resetStatics();
    FX_Manager::resetStatics();
    eng::log::forgetOnce();
    Player::finishedMissions = 0;
  }

  // A box volume on "Hull" carrying a hull, through its first frame (full hit points).
  Hull& target(eParty party, eng::Vec3 pos, eng::Vec3 size = {4, 4, 4}, int maxHP = 1000, eHull kind = eHull::vehicle) {
    // The position is the middle of the box. With the default size the near face is 2 m closer to
    // the shooter, so a target at z = 60 is struck at 58.
    Hull& h = addHull(party, kind, pos, maxHP);
    h.object().setLayer(eng::kLayerHull);
    h.object().addComponent<eng::BoxCollider>()->setSize(size);
    return h;
  }
  // A box of ground (layer "Ground") whose top is at `top`.
  eng::SceneObject& ground(eng::Vec3 centre, eng::Vec3 size, const std::string& name = "ground") {
    // The surface is at centre.y + size.y / 2: a centre at 10 with a height of 20 gives ground at
    // 20 m.
    eng::SceneObject* o = e.world().createObject(name);
    o->setLayer(eng::kLayerGround);
    o->transform().setPosition(centre);
    o->addComponent<eng::BoxCollider>()->setSize(size);
    return *o;
  }
  // Throws instead of returning null so that tests can work with a reference. Tests that expect a
  // refusal call MissileManager::Get themselves.
  Missile& get(eMissile kind, const Hull* launcher = nullptr) {
    Missile* m = MissileManager::Get(kind, launcher);
    if (!m) throw std::runtime_error("no projectile of kind " + std::string(eng::enumName(kind)));
    return *m;
  }
  // Shown effects of a kind.
  static int showing(eFX kind) {
    // Effects lie in one array with a block of arraySize entries per kind, starting with kind 1 at
    // index 0. The kind must therefore be at least 1. Before the first effect there is no manager,
    // which counts as zero.
    const FX_Manager* m = FX_Manager::instance.get();
    if (!m || m->data.empty()) return 0;
    int n = 0;
    const std::size_t first = static_cast<std::size_t>(static_cast<int>(kind) - 1) * FX_Manager::arraySize;
    for (std::size_t i = first; i < first + FX_Manager::arraySize; ++i)
      if (m->data[i] && !m->data[i]->Hidden()) ++n;
    return n;
  }
  // Counts projectiles in flight. Idle ones keep their slot but are hidden.
  static int busy() {
    int n = 0;
    if (const MissileManager* m = MissileManager::instance.get())
      for (const auto& r : m->data)
        if (r && !r->Hidden()) ++n;
    return n;
  }
  // The shipped template's value of one kind, read without making anything.
  const Missile& templateOf(eMissile kind) {
    // Reads the template without touching the pool, so the value is free of career factors. The
    // loaded template is kept in keep_, because the returned reference points into it and has to
    // last for the whole test.
    auto t = e.resources().load<eng::Template>(MissileManager::TemplatePath(kind));
    if (!t || !t->getComponent<Missile>()) throw std::runtime_error("no template for a kind");
    keep_.push_back(t);
    return *t->getComponent<Missile>();
  }
  // Removes the pool (and every projectile) so the next request makes a fresh one.
  void dropPool() {
    // A projectile gets its damage when it is made and keeps it when reused. To see the effect of
    // another career stage, the old ones have to be gone first; the step carries out the removal.
    if (MissileManager* m = MissileManager::instance.get()) e.world().destroy(&m->object());
    e.step();
  }

 private:
  std::vector<std::shared_ptr<eng::Template>> keep_;
};

// ---------------------------------------------------------------- the pool

TEST_F(MissileTest, The129thIsRefusedOncePerSecondAndFullSlotsRefuseOtherKinds) {
  // The refusal line names the kind by its number, so the expected text is built from the enum
  // value.
  const int bombSmall = static_cast<int>(eMissile::bombSmall);
  const std::string refusedBomb = "Missile not found: " + std::to_string(bombSmall);
  std::set<Missile*> got;
  // Bombs dropped very high stay in flight for the whole test.
  for (int i = 0; i < MissileManager::arraySize; ++i) {
    Missile& m = get(eMissile::bombSmall);
    // The 20 m spacing keeps the bombs apart. From 50000 m they fall little more than 100 m in the
    // second this test runs, so no slot becomes free by itself.
    m.SetupBomb({static_cast<float>(i) * 20, 50000, 0}, eng::Quat::identity(), {}, eParty::friend_, nullptr, false);
    // A set, so that 128 entries prove 128 different projectiles and none handed out twice.
    got.insert(&m);
  }
  EXPECT_EQ(got.size(), 128u);
  ASSERT_TRUE(MissileManager::instance);
  EXPECT_EQ(MissileManager::instance->object().name(), "Missile Manager");
  EXPECT_EQ(MissileManager::instance->missilesNum, 128);
  // Remembered to show that neither a refusal nor a reuse creates an object.
  const std::size_t objects = e.world().objectCount();

  EXPECT_EQ(MissileManager::Get(eMissile::bombSmall, nullptr), nullptr) << "the 129th";
  EXPECT_EQ(e.log().count(refusedBomb), 1u);
  EXPECT_EQ(MissileManager::Get(eMissile::bombSmall, nullptr), nullptr);
  EXPECT_EQ(e.log().count(refusedBomb), 1u) << "the same second logs it once";
  EXPECT_EQ(MissileManager::Get(eMissile::gun_single, nullptr), nullptr) << "no slot left for any kind";
  EXPECT_EQ(e.log().count("Missile not found: 1"), 1u) << "each kind has its own limit";
  EXPECT_EQ(e.world().objectCount(), objects) << "a refusal makes nothing";
  // Slightly more than the one second during which the same refusal is kept quiet.
  e.stepSeconds(1.05);
  ASSERT_EQ(busy(), 128) << "still falling";
  EXPECT_EQ(MissileManager::Get(eMissile::bombSmall, nullptr), nullptr);
  EXPECT_EQ(e.log().count(refusedBomb), 2u) << "a second later it is logged again";

  // Every slot holds a bomb: once they are idle, bombs are handed out again but a gun still is
  // refused although 128 projectiles lie idle.
  for (Missile* m : got) m->Hide();
  // A slot belongs to the kind of projectile made in it. Idle bombs can't serve as a gun shot, and
  // there is no empty slot to make one in.
  EXPECT_EQ(MissileManager::Get(eMissile::gun_single, nullptr), nullptr);
  Missile* again = MissileManager::Get(eMissile::bombSmall, nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(got.contains(again)) << "a reused projectile";
  EXPECT_EQ(e.world().objectCount(), objects);
}

// The same rule as for a direct hit, here with real shots in flight: the credit is decided in
// Setup and still holds when the shell lands, whichever plane is flown by then.
TEST_F(MissileTest, KillCreditIsFixedAtLaunch) {
  PlaneBody& a = spawn("Planes/MissileTestPlane", {-500, 300, 0});
  PlaneBody& b = spawn("Planes/MissileTestPlane", {500, 300, 0});
  eng::SceneObject* groundGun = e.world().createObject("flak");
  e.step();
  // Must be set before the launches below, as that is when it is compared with the launcher.
  PlaneBody::flownPlane = eng::Ref<PlaneBody>(&a);

  struct Case {
    const char* what;
    eng::SceneObject* launcher;
    bool byPlayer;
  };
  const Case cases[] = {{"the flown plane", &a.object(), true},
                        {"another plane", &b.object(), false},
                        {"a ground gun", groundGun, false},
                        {"no launcher", nullptr, false}};
  std::vector<Missile*> shots;
  std::vector<Hull*> targets;
  for (int i = 0; i < 4; ++i) {
    const auto x = static_cast<float>(i) * 100;
    // Each target has its own lane 100 m from the next, so a shell's splash can't reach a
    // neighbour. With 10 hit points a single shell is enough.
    targets.push_back(&target(eParty::enemy, {x, 100, 60}, {4, 4, 4}, 10));
    // Cannon shells, launched at once but let fly only after the plane change.
    Missile& m = get(eMissile::cannon20mm_single);
    m.Setup({x, 100, 0}, eng::Quat::identity(), {}, eParty::friend_, cases[i].launcher);
    EXPECT_EQ(m.IsShootByPlayer(), cases[i].byPlayer) << cases[i].what;
    shots.push_back(&m);
  }
  std::vector<std::pair<std::string, bool>> destroyed;
  Hull::enemyDestroyedListeners.emplace_back(
      [&](Hull& h, bool byPlayer) { destroyed.emplace_back(h.object().name(), byPlayer); });
  // The names let the listener's entries be matched to their cases, since the order in which the
  // targets fall is not part of the test.
  for (std::size_t i = 0; i < targets.size(); ++i) targets[i]->object().setName("t" + std::to_string(i));

  // The player takes the other plane before the shells land.
  PlaneBody::flownPlane = eng::Ref<PlaneBody>(&b);
  e.stepFrames(10);
  ASSERT_EQ(destroyed.size(), 4u);
  for (const auto& [name, byPlayer] : destroyed) {
    // Reads the digit after the "t", which works because there are fewer than ten targets.
    const std::size_t i = static_cast<std::size_t>(name[1] - '0');
    EXPECT_EQ(byPlayer, cases[i].byPlayer) << cases[i].what;
  }
  for (const Missile* m : shots) EXPECT_TRUE(m->Hidden());
}

// ---------------------------------------------------------------- impacts

TEST_F(MissileTest, OwnSideIsPassedAndSplashHurtsEverySideTheLaunchersToo) {
  // A burst meets a friendly truck and then an enemy one behind it.
  Hull& friendTruck = target(eParty::friend_, {0, 50, 40});
  Hull& enemyTruck = target(eParty::enemy, {0, 50, 80});
  e.step();
  // A burst is a single projectile that stands for four rounds, so its one impact costs four times
  // the damage.
  Missile& burst = get(eMissile::gun_quadruple);
  const float dmg = burst.damage;
  ASSERT_EQ(burst.bullets, 4);
  burst.Setup({0, 50, 0}, eng::Quat::identity(), {}, eParty::friend_, nullptr);
  e.stepFrames(10);
  EXPECT_EQ(friendTruck.GetHP(), 1000) << "its own side is flown through";
  EXPECT_EQ(enemyTruck.GetHP(), static_cast<int>(1000 - 4 * dmg)) << "every round of the burst";
  EXPECT_TRUE(burst.Hidden());
  // Only one effect in total: flying through the friendly truck must not show any.
  EXPECT_EQ(showing(burst.expl), 1) << "one burst effect on the enemy";

  // A bomb of the friendly side falls on a friendly building between hulls of both sides and
  // its own launcher's hull.
  Hull& struck = target(eParty::friend_, {200, 0, 0}, {10, 10, 10});
  Hull& friendNear = target(eParty::friend_, {205, 5, 0}, {1, 1, 1});
  Hull& enemyNear = target(eParty::enemy, {200, 5, 10}, {1, 1, 1});
  Hull& launcherHull = target(eParty::friend_, {200, 5, -15}, {1, 1, 1});
  Hull& far = target(eParty::enemy, {200, 5, 40}, {1, 1, 1});
  e.step();
  Missile& bomb = get(eMissile::bombSmall);
  // The test stands on these limits: the launcher's hull 15 m from the impact has to be inside the
  // splash and the far one at 40 m outside.
  ASSERT_GT(bomb.hitRange, 15.0f);
  ASSERT_LT(bomb.hitRange, 40.0f);
  // Unlike the gun burst above, a bomb does not pass its own side, so the friendly building stops
  // it.
  bomb.SetupBomb({200, 30, 0}, eng::Quat::identity(), {}, eParty::friend_, nullptr, false);
  // The launcher's tree is skipped by the casts but not by the splash.
  bomb.myPlane = eng::Ref<eng::SceneObject>(&launcherHull.object());
  ASSERT_TRUE(e.stepUntil([&] { return bomb.Hidden(); }, 60));
  const eng::Vec3 impact{200, 5, 0};  // the top of the struck building
  // Repeats the splash rule independently: nothing from the range outwards, at least 1 point
  // inside it, and the rest truncated. For a range of 30 m a hull at 15 m has q2 / r2 = 0.25 and
  // takes 63/64 of the damage.
  const auto expect = [&](const Hull& h) {
    const float q2 = (h.transform().position() - impact).sqrLength();
    const float r2 = bomb.hitRange * bomb.hitRange;
    if (q2 >= r2) return 1000;
    const float f = q2 / r2;
    return static_cast<int>(1000.0f - std::max(1.0f, bomb.damage * (1 - f * f * f)));
  };
  // The struck hull is left out of the splash. Otherwise it would be charged twice, as it also
  // lies within the range.
  EXPECT_EQ(struck.GetHP(), static_cast<int>(1000 - bomb.damage)) << "the struck hull takes it whole, friend or not";
  EXPECT_EQ(friendNear.GetHP(), expect(friendNear));
  EXPECT_EQ(enemyNear.GetHP(), expect(enemyNear));
  EXPECT_EQ(launcherHull.GetHP(), expect(launcherHull));
  EXPECT_LT(launcherHull.GetHP(), 1000) << "the launcher's own hull is in range";
  EXPECT_LT(friendNear.GetHP(), 1000);
  EXPECT_EQ(far.GetHP(), 1000) << "outside the splash";
}

// Expiry must not cancel the ray of the same frame. With a target in reach both effects appear and
// the damage is dealt; without one only the time-out effect does.
TEST_F(MissileTest, ATimeOutAndAHitInTheSameFrameShowBoth) {
  struct Case {
    bool targetAhead;
  };
  for (const Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.targetAhead ? "target ahead" : "open sky");
    Hull* h = c.targetAhead ? &target(eParty::enemy, {0, 300, 12}, {4, 4, 4}, 1000) : nullptr;
    e.step();
    Missile& m = get(eMissile::cannon20mm_single);
    // Two different effects, so that each can be counted separately.
    m.expl = eFX::bulletExplosion;
    m.explTimeOut = eFX::flakExplosion;
    m.Setup({0, 300, 0}, eng::Quat::identity(), {}, eParty::friend_, nullptr);
    // It expires in the coming frame, whose ray also reaches the target 10 m ahead.
    m.time = static_cast<float>(eng::Time::time());
    // Counted beforehand, because the effects of the first case may still be showing in the
    // second.
    const int flak = showing(eFX::flakExplosion), bullet = showing(eFX::bulletExplosion);
    e.step();
    EXPECT_TRUE(m.Hidden());
    EXPECT_EQ(showing(eFX::flakExplosion) - flak, 1) << "the time-out effect";
    EXPECT_EQ(showing(eFX::bulletExplosion) - bullet, c.targetAhead ? 1 : 0) << "the hit";
    if (h) {
      EXPECT_EQ(h->GetHP(), static_cast<int>(1000 - m.damage * static_cast<float>(m.bullets)));
      // Cleared away so that it can't be in the line of fire of the open-sky case.
      e.world().destroy(&h->object());
    }
    e.step();
  }
}

// Over land a torpedo ends at the ground's height, to which it is set exactly; that is why the
// height is compared without a margin. The ground height is looked up at intervals, so the place
// along the path is only known within limits.
TEST_F(MissileTest, TorpedoOverLandExplodesWhereItMeetsTheGround) {
  ground({0, 10, 0}, {200, 20, 200});  // top at 20 m
  e.step();
  Missile& t = get(eMissile::torpedo);
  ASSERT_TRUE(t.torpedo);
  t.SetupTorpedo({0, 60, 0}, eng::Quat::identity(), {0, 0, 30}, eParty::friend_, nullptr);
  ASSERT_TRUE(t.smoke);
  EXPECT_FALSE(t.smoke->ownActive()) << "no wake while falling";
  ASSERT_TRUE(e.stepUntil([&] { return t.Hidden(); }, 120));
  const eng::Vec3 p = t.transform().position();
  EXPECT_FLOAT_EQ(p.y, 20.0f) << "at the ground's height";
  EXPECT_LT(std::abs(p.x), 1e-3f);
  // About 1 s of fall, plus at most the half second the ground height is kept.
  EXPECT_GT(p.z, 20.0f);
  EXPECT_LT(p.z, 60.0f);
  EXPECT_EQ(showing(t.explGround), 1);
}

TEST_F(MissileTest, TorpedoOverWaterRunsLevelPassesItsOwnSideAndStopsOnAShore) {
  // Sea everywhere (no ground collider below y = 0); a friendly ship, then an enemy one.
  Hull& friendShip = target(eParty::friend_, {0, 0, 300}, {10, 8, 30}, 1000, eHull::ship);
  Hull& enemyShip = target(eParty::enemy, {0, 0, 500}, {10, 8, 30}, 1000, eHull::ship);
  e.step();
  Missile& t = get(eMissile::torpedo);
  // Dropped with the nose 30 degrees down, so that the check after entering the water shows it
  // being levelled.
  t.SetupTorpedo({0, 20, 0}, eng::Quat::euler({30, 0, 0}), {0, 0, 40}, eParty::friend_, nullptr);
  ASSERT_TRUE(e.stepUntil([&] { return t.inWater; }, 120));
  EXPECT_TRUE(t.smoke->ownActive()) << "the wake shows in the water";
  EXPECT_NEAR(t.transform().localEulerAngles().x, 0, 1e-3f) << "levelled";
  // Up to 40 s, time enough to run past the friendly ship at 300 m and reach the enemy one at 500.
  ASSERT_TRUE(e.stepUntil([&] { return t.Hidden(); }, 30 * 40));
  EXPECT_EQ(friendShip.GetHP(), 1000);
  EXPECT_EQ(enemyShip.GetHP(), static_cast<int>(1000 - t.damage));
  EXPECT_EQ(showing(t.expl), 1);

  // Open water: 90 s at height 0, then the run ends; a sandbank 0.8 m high is run over.
  // Each run has its own lane, clear of the ships and of the others' ground.
  ground({1000, -9.2f, 400}, {40, 20, 40}, "sandbank");  // top at 0.8 m
  e.step();
  Missile& run = get(eMissile::torpedo);
  run.SetupTorpedo({1000, 10, 0}, eng::Quat::identity(), {0, 0, 10}, eParty::friend_, nullptr);
  ASSERT_TRUE(e.stepUntil([&] { return run.inWater; }, 120));
  const double entered = eng::Time::time();
  // Starting values on the wrong side of zero, so both are replaced in the first frame and then
  // hold the true extremes.
  float highest = -1, lowest = 1;
  // Stops half a second short of the full run. The second stepped afterwards takes it past 90 s.
  while (eng::Time::time() - entered < 89.5) {
    e.step();
    ASSERT_FALSE(run.Hidden()) << "after " << eng::Time::time() - entered << " s";
    highest = std::max(highest, run.transform().position().y);
    lowest = std::min(lowest, run.transform().position().y);
  }
  EXPECT_EQ(highest, 0.0f);
  EXPECT_EQ(lowest, 0.0f);
  EXPECT_GT(run.transform().position().z, 500.0f) << "past the sandbank";
  e.stepSeconds(1);
  EXPECT_TRUE(run.Hidden()) << "a 90 s run";

  // A shore 3 m high ahead.
  ground({-1000, -7, 700}, {100, 20, 200}, "shore");  // top at 3 m, from z = 600
  e.step();
  Missile& beach = get(eMissile::torpedo);
  beach.SetupTorpedo({-1000, 10, 400}, eng::Quat::identity(), {0, 0, 10}, eParty::friend_, nullptr);
  ASSERT_TRUE(e.stepUntil([&] { return beach.Hidden(); }, 30 * 30));
  const eng::Vec3 p = beach.transform().position();
  EXPECT_FLOAT_EQ(p.y, 3.0f) << "placed at the shore's height";
  EXPECT_GT(p.z, 600.0f);
  // The torpedo may go on for up to half a second over the shore before it looks at the height
  // again. The factor 0.6 adds a little room for the frame length.
  EXPECT_LT(p.z, 600.0f + beach.speed * 0.6f) << "within the half second the height is kept";
}

// Covers both sides of each limit: factor 0.6 below 20 finished missions, 0.75 from 20 to 29 and
// full damage from 30. It applies to this one kind of gun, and only when the launching hull is
// friendly.
TEST_F(MissileTest, EarlyCareerSpecialFighterDamage) {
  const float full = templateOf(eMissile::gun_6_special_F4F).damage;
  ASSERT_GT(full, 0);
  // These hulls never fire; they are passed in so that their side can be read.
  Hull& friendPlane = addHull(eParty::friend_, eHull::plane);
  Hull& enemyPlane = addHull(eParty::enemy, eHull::plane);
  struct Case {
    int finished;
    float factor;
  };
  for (const Case c : {Case{0, 0.6f}, Case{19, 0.6f}, Case{20, 0.75f}, Case{29, 0.75f}, Case{30, 1.0f}}) {
    SCOPED_TRACE(c.finished);
    // Needed before each request, or the pool would hand back the projectile made under the
    // previous conditions.
    dropPool();
    Player::finishedMissions = c.finished;
    EXPECT_FLOAT_EQ(get(eMissile::gun_6_special_F4F, &friendPlane).damage, full * c.factor);
    dropPool();
    EXPECT_FLOAT_EQ(get(eMissile::gun_6_special_F4F, &enemyPlane).damage, full) << "an enemy's guns";
    dropPool();
    EXPECT_FLOAT_EQ(get(eMissile::gun_6_special_F4F, nullptr).damage, full) << "no launching unit";
    EXPECT_FLOAT_EQ(get(eMissile::gun_6, &friendPlane).damage, templateOf(eMissile::gun_6).damage);
  }
  // Made early, reused later: the damage it was made with stays.
  dropPool();
  Player::finishedMissions = 5;
  Missile& early = get(eMissile::gun_6_special_F4F, &friendPlane);
  Player::finishedMissions = 40;
  // The first projectile was never launched and so lies idle, which makes the pool return it
  // rather than build another. Its damage is still 0.6 of the full value although the factor would
  // now be 1.
  EXPECT_EQ(&get(eMissile::gun_6_special_F4F, &friendPlane), &early);
  EXPECT_FLOAT_EQ(early.damage, full * 0.6f);
}

// A shot ignores colliders on its launcher and on objects below it at any depth, but must go on
// looking behind them. Giving up after the first ignored hit would let the shot fly through the
// enemy.
TEST_F(MissileTest, ShotsSkipTheLaunchersOwnTreeAndHitWhatLiesBehind) {
  // A ground gun whose own volumes (on "Hull", without a hull) lie in the line of fire: one on
  // the gun's object, one on a grandchild.
  eng::SceneObject* gun = e.world().createObject("gun");
  gun->setLayer(eng::kLayerHull);
  gun->addComponent<eng::BoxCollider>()->setSize({2, 2, 2});
  gun->transform().setPosition({0, 50, 0});
  eng::SceneObject* mount = e.world().createObject("mount");
  mount->transform().setParent(&gun->transform());
  eng::SceneObject* shield = e.world().createObject("shield");
  shield->transform().setParent(&mount->transform());
  shield->setLayer(eng::kLayerHull);
  shield->transform().setPosition({0, 50, 8});
  shield->addComponent<eng::BoxCollider>()->setSize({3, 3, 1});
  Hull& enemy = target(eParty::enemy, {0, 50, 60});
  e.step();

  for (const eMissile kind : {eMissile::gun_single, eMissile::rocket}) {
    SCOPED_TRACE(eng::enumName(kind));
    const int before = enemy.GetHP();
    Missile& m = get(kind);
    // The radius decides the kind of cast: a ray below 1, a sphere from 1 on. The loop needs one
    // of each, so this guards against a template change that would leave one untested.
    ASSERT_EQ(m.radius >= 1, kind == eMissile::rocket) << "a ray and a sphere cast";
    // Starts 2 m behind the gun's middle, so the path leads through its own box and then through
    // the shield.
    m.Setup({0, 50, -2}, eng::Quat::identity(), {}, eParty::friend_, gun);
    e.step();
    ASSERT_FALSE(m.Hidden()) << "flies on";
    // Had the shot been stopped, or set to the point of contact with one of these boxes, it would
    // be short of this distance.
    EXPECT_NEAR(m.transform().position().z, -2 + m.speed * kDt, 1e-3f) << "a whole frame's travel: not moved "
                                                                          "onto its own volumes";
    ASSERT_TRUE(e.stepUntil([&] { return m.Hidden(); }, 30));
    EXPECT_LT(enemy.GetHP(), before) << "the enemy behind is hit";
  }

  // Fired by something else, the same shot stops on the gun's shield.
  Missile& other = get(eMissile::gun_single);
  const int before = enemy.GetHP();
  // Starts past the gun's own box, which ends at z = 1, and meets the shield at 7.5. The shield
  // has no hull, so the shot ends there without doing damage, and the enemy behind is covered.
  other.Setup({0, 50, 2}, eng::Quat::identity(), {}, eParty::friend_, nullptr);
  e.step();
  EXPECT_TRUE(other.Hidden());
  EXPECT_EQ(enemy.GetHP(), before);
}

// The charge goes off inside the call, with no step in between. It takes a pool projectile, deals
// the whole damage to the struck hull and splash to the others, and hands the projectile back.
TEST_F(MissileTest, KamikazeChargeDamagesWhatItStrikes) {
  PlaneBody& p = spawn("Planes/MissileTestPlane", {0, 100, 0});
  Hull& ship = target(eParty::enemy, {0, 100, 8}, {6, 6, 6}, 2000, eHull::ship);
  Hull& escort = target(eParty::enemy, {0, 100, 25}, {2, 2, 2}, 2000, eHull::ship);
  e.step();
  eng::sendMessage(p.object(), "SetKamikaze");
  p.speed = 50;
  ASSERT_TRUE(p.hull);
  // Read from the template, so that the expected numbers don't depend on the projectile under
  // test.
  const Missile& charge = templateOf(eMissile::bomb_kamikaze);
  ASSERT_GT(charge.hitRange, 20.0f);

  p.ExplodeKamikaze(ship.getComponent<eng::BoxCollider>());
  EXPECT_EQ(p.hull->GetHP(), 0) << "the plane is spent";
  EXPECT_EQ(ship.GetHP(), static_cast<int>(2000 - charge.damage)) << "the struck ship takes the whole charge";
  // The splash is centred on the plane at z = 0, so the escort's distance is 25 m and not its
  // distance from the ship. The value is the squared ratio q², which the next line cubes.
  const float f = 25.0f * 25.0f / (charge.hitRange * charge.hitRange);
  EXPECT_EQ(escort.GetHP(), static_cast<int>(2000 - charge.damage * (1 - f * f * f))) << "splash from the plane";
  EXPECT_EQ(busy(), 0) << "the charge is back in the pool";
  // The charge was the first projectile requested in this test, so it occupies slot 0.
  const Missile* used = MissileManager::instance->data[0].get();
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(used->missileType, eMissile::bomb_kamikaze);
  EXPECT_EQ(used->myPlane.get(), &p.object());
  EXPECT_EQ(used->party, eParty::friend_);
  EXPECT_FALSE(used->flyForward);
}

// ---------------------------------------------------------------- motion and effects

TEST_F(MissileTest, BombsFallDiveBombsSpeedUpAndHomingShotsTurn) {
  Missile& bomb = get(eMissile::bombMed);
  bomb.SetupBomb({0, 5000, 0}, eng::Quat::identity(), {0, 0, 50}, eParty::friend_, nullptr, false);
  Missile& dive = get(eMissile::bombMed);
  dive.SetupBomb({100, 5000, 0}, eng::Quat::identity(), {0, -30, 40}, eParty::friend_, nullptr, true);
  e.stepFrames(3);
  EXPECT_NEAR(bomb.vSpeed.y, -200 * 3 * kDt, 1e-3f) << "200 m/s per second down";
  EXPECT_FLOAT_EQ(bomb.vSpeed.z, 50) << "keeps the plane's forward motion";
  EXPECT_NEAR(dive.vSpeed.length(), 50 + 200 * 3 * kDt, 1e-3f) << "speeds up along its path";
  EXPECT_NEAR((dive.vSpeed.normalized() - eng::Vec3{0, -0.6f, 0.8f}).length(), 0, 1e-5f) << "without turning";
  EXPECT_FLOAT_EQ(bomb.time, dive.time) << "both live 1000 s";

  // A gun shot with a target off its line turns onto it and strikes it.
  Hull& aside = target(eParty::enemy, {60, 40, 120});
  e.step();
  Missile& shot = get(eMissile::gun_single);
  shot.Setup({0, 40, 0}, eng::Quat::identity(), {}, eParty::friend_, nullptr);
  shot.SetTarget(&aside.transform());
  e.step();
  // Measured from the shot's new position, since it has moved during the step.
  const eng::Vec3 toTarget = (aside.transform().position() - shot.transform().position()).normalized();
  EXPECT_NEAR((shot.transform().forward() - toTarget).length(), 0, 0.02f) << "faces the target";
  // Homing changes the direction and not the speed.
  EXPECT_NEAR(shot.vSpeed.length(), shot.speed, 1e-2f);
  ASSERT_TRUE(e.stepUntil([&] { return shot.Hidden(); }, 30));
  EXPECT_LT(aside.GetHP(), 1000);
}

TEST_F(MissileTest, ExplosionsFollowAStruckPlaneAndDependOnGroundWaterAndLayer) {
  PlaneBody& p = spawn("Planes/MissileTestPlane", {0, 200, 100});
  Hull& ph = *p.getComponent<Hull>();
  // The template makes the plane friendly, and the friendly burst would fly through it.
  ph.party = eParty::enemy;
  e.step();
  Missile& burst = get(eMissile::gun_double_wide);
  burst.Setup({0, 200, 60}, eng::Quat::identity(), {}, eParty::friend_, nullptr);
  ASSERT_TRUE(e.stepUntil([&] { return burst.Hidden(); }, 10));
  // Two rounds in one burst. The plane survives, which the rest of the test needs: the effect is
  // to follow a living plane.
  EXPECT_EQ(ph.GetHP(), static_cast<int>(300 - 2 * burst.damage));
  ASSERT_EQ(showing(burst.expl), 1);
  const FX_Effect* fx = nullptr;
  // The same block layout as in showing(): kind 1 starts at index 0.
  const std::size_t first = static_cast<std::size_t>(static_cast<int>(burst.expl) - 1) * FX_Manager::arraySize;
  for (std::size_t i = first; i < first + FX_Manager::arraySize; ++i)
    if (const FX_Effect* f = FX_Manager::instance->data[i].get(); f && !f->Hidden()) fx = f;
  ASSERT_NE(fx, nullptr);
  // The shot flies along +z, so -2.5 in z means back towards the shooter, in front of the plane's
  // body. The sideways part varies by up to 2 m each way and is only checked against its limits.
  const eng::Vec3 d = fx->transform().position() - p.transform().position();
  EXPECT_NEAR(d.z, -2.5f, 1e-3f) << "2.5 m back along the shot";
  EXPECT_LE(std::abs(d.x), 2.0f + 1e-4f);
  EXPECT_LE(std::abs(d.y), 2.0f + 1e-4f);
  EXPECT_GT(std::abs(d.x) + std::abs(d.y), 0.0f) << "spread over the body";
  EXPECT_NEAR(eng::Quat::angle(fx->transform().rotation(), p.transform().rotation()), 0, 1e-2f);
  // Moves the plane by hand. The offset can stay the same only if the effect travels along.
  p.transform().setPosition(p.transform().position() + eng::Vec3{30, 0, 0});
  e.step();
  EXPECT_NEAR(((fx->transform().position() - p.transform().position()) - d).length(), 0, 1e-3f)
      << "the effect keeps its place on the plane";

  // Shots straight down onto the ground: on high ground, near sea level, and from the "Hull"
  // layer, which shows the target explosion wherever it strikes.
  struct Case {
    float top;
    int layer;
    // A pointer to member names which of the projectile's three effects is expected; the other two
    // must not change.
    eFX Missile::*shows;
  };
  const Case cases[] = {{20, eng::kLayerDefault, &Missile::explGround},
                        {2, eng::kLayerDefault, &Missile::explWater},
                        {20, eng::kLayerHull, &Missile::expl}};
  float x = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "top " << c.top << ", layer " << c.layer);
    // The middle is 10 m below the wanted top, which is half the box's height.
    ground({x, c.top - 10, 0}, {20, 20, 20});
    e.step();
    Missile& m = get(eMissile::gun_single);
    m.object().setLayer(c.layer);
    // The projectile and the effects are reused from case to case, so differences are compared and
    // not totals.
    const int before[] = {showing(m.expl), showing(m.explGround), showing(m.explWater)};
    m.Setup({x, c.top + 30, 0}, eng::Quat::euler({90, 0, 0}), {}, eParty::friend_, nullptr);
    ASSERT_TRUE(e.stepUntil([&] { return m.Hidden(); }, 10));
    // One frame's travel below the surface: 20 m at 600 m/s. The shot is set to the point it
    // struck and still makes the move of that frame.
    EXPECT_NEAR(m.transform().position().y, c.top - m.speed * kDt, 1e-2f) << "struck the ground's top";
    EXPECT_EQ(showing(m.expl) - before[0], c.shows == &Missile::expl ? 1 : 0);
    EXPECT_EQ(showing(m.explGround) - before[1], c.shows == &Missile::explGround ? 1 : 0);
    EXPECT_EQ(showing(m.explWater) - before[2], c.shows == &Missile::explWater ? 1 : 0);
    m.object().setLayer(eng::kLayerIgnoreRaycast);
    // Each case has its own 20 m box, well clear of the last one.
    x += 100;
  }
}

// The tracer starts well ahead of its shot and falls back towards it until it is close, where it
// is switched off. Setup must bring it back, since the projectile will be used again.
TEST_F(MissileTest, TracerShowsAheadAndRunsBackToItsShot) {
  Missile& m = get(eMissile::gun_double_wide);
  FakeMissile* tracer = m.object().getComponentInChildren<FakeMissile>(true);
  ASSERT_NE(tracer, nullptr);
  eng::Renderer* r = tracer->r.get();
  ASSERT_NE(r, nullptr);
  m.Setup({0, 300, 0}, eng::Quat::euler({0, 90, 0}), {}, eParty::friend_, nullptr);
  // The lead along the shot's heading. Both move, so the gap is measured from the shot's present
  // position.
  const auto ahead = [&] {
    return eng::Vec3::dot(tracer->transform().position() - m.transform().position(), m.transform().forward());
  };
  EXPECT_TRUE(r->enabled());
  EXPECT_NEAR(ahead(), tracer->speed * tracer->delay, 1e-2f) << "shown speed x delay ahead of the shot";
  EXPECT_NEAR(tracer->transform().position().x, tracer->speed * tracer->delay, 1e-2f) << "along the shot's heading";
  int frames = 0;
  // The limit of 30 keeps the loop from running on if the tracer is never switched off.
  while (r->enabled() && frames < 30) {
    e.step();
    ++frames;
    if (r->enabled()) {
      EXPECT_GE(ahead(), 38.0f) << frames;
    }
  }
  EXPECT_FALSE(r->enabled()) << "switched off near its shot";
  // The lead shrinks by speed x kDt in each frame, and the tracer goes out once it is under 38 m.
  // With 300 m/s and a delay of 0.5 s, for instance, it would start at 150 m and last (150 - 38) /
  // 10 = 11.2, so 12 frames.
  EXPECT_EQ(frames, static_cast<int>(std::ceil((tracer->speed * tracer->delay - 38) / (tracer->speed * kDt))));
  // A reused shot shows its tracer again.
  m.Hide();
  m.Setup({0, 300, 0}, eng::Quat::identity(), {}, eParty::friend_, nullptr);
  EXPECT_TRUE(r->enabled());
}

// ---------------------------------------------------------------- content

TEST_F(MissileTest, AllShippedTemplatesLoadWithSaneValues) {
  // Loads the effects first, so that the effect kinds named by the projectiles can be looked up
  // below.
  FX_Manager::Init();
  const FX_Manager& fx = *FX_Manager::instance;
  for (int k = 0; k < static_cast<int>(eMissile::num); ++k) {
    const auto kind = static_cast<eMissile>(k);
    const std::string name(eng::enumName(kind));
    SCOPED_TRACE(name);
    Missile& m = get(kind);
    EXPECT_EQ(m.missileType, kind);
    EXPECT_TRUE(m.Hidden());
    EXPECT_TRUE(m.ContentProblems().empty());
    // A projectile on "Hull" would show its target explosion wherever it strikes, so no shipped
    // one may use that layer.
    EXPECT_NE(m.object().layer(), eng::kLayerHull);
    EXPECT_NE(m.object().layer(), eng::kLayerGround);
    EXPECT_FLOAT_EQ(MissileManager::GetSpeed(kind), m.speed);
    for (const eFX x : {m.expl, m.explTimeOut, m.explGround, m.explWater})
      if (x != eFX::none) {
        // The effect templates are indexed by the kind itself, without the shift by one that the
        // array of effects has.
        EXPECT_TRUE(fx.templates[static_cast<std::size_t>(x)]) << eng::enumName(x);
      }
    EXPECT_NE(m.expl, eFX::none);
    // The groups come from the names. Rockets and torpedoes belong to none of the three and are
    // checked after the loop.
    const bool gun = name.starts_with("gun_");
    const bool cannon = name.starts_with("cannon");
    const bool bombLike = name.starts_with("bomb") || kind == eMissile::invisibleBomb;
    if (gun || cannon) {
      EXPECT_GE(m.speed, 600.0f);
      EXPECT_LE(m.speed, 800.0f);
      EXPECT_GE(m.range, 500.0f);
      EXPECT_LE(m.range, 700.0f);
      EXPECT_EQ(m.radius, 0);
      EXPECT_FALSE(m.bomb || m.torpedo);
      ASSERT_TRUE(m.dummy);
      const FakeMissile* tracer = m.object().getComponentInChildren<FakeMissile>(true);
      ASSERT_NE(tracer, nullptr) << "a tracer";
      EXPECT_TRUE(tracer->r);
    }
    if (gun) {
      // A fighter of about 550 hit points goes down after some ten bursts of a pair of guns.
      EXPECT_GE(m.damage, 25.0f);
      EXPECT_LE(m.damage, 65.0f);
      EXPECT_EQ(m.hitRange, 0.0f);
      // Two rounds unless the name says otherwise, so a new kind of gun with another number needs
      // its own line here.
      int want = 2;
      if (kind == eMissile::gun_single) want = 1;
      if (name.find("quadruple") != std::string::npos || name.starts_with("gun_4")) want = 4;
      if (name.starts_with("gun_6")) want = 6;
      if (name.starts_with("gun_8")) want = 8;
      EXPECT_EQ(m.bullets, want);
    }
    if (cannon) {
      EXPECT_GT(m.damage, 65.0f) << "heavier strikes than any gun";
      EXPECT_LE(m.bullets, 4);
      EXPECT_LE(m.hitRange, 6.0f);
    }
    if (bombLike) {
      EXPECT_TRUE(m.bomb);
      EXPECT_GE(m.hitRange, 20.0f);
      EXPECT_LE(m.hitRange, 60.0f);
      // The invisible bomb and the kamikaze charge are the two kinds without a dummy to show.
      EXPECT_EQ(static_cast<bool>(m.dummy), kind != eMissile::invisibleBomb && kind != eMissile::bomb_kamikaze);
    }
  }
  const Missile& rocket = get(eMissile::rocket);
  EXPECT_GE(rocket.hitRange, 20.0f);
  EXPECT_FALSE(rocket.bomb);
  const Missile& torpedo = get(eMissile::torpedo);
  EXPECT_TRUE(torpedo.torpedo);
  EXPECT_FALSE(torpedo.bomb);
  ASSERT_TRUE(torpedo.smoke) << "a wake";
  EXPECT_FALSE(torpedo.smoke->ownActive());
  ASSERT_NE(MissileManager::GetDummy(eMissile::bombBig), nullptr);
  EXPECT_EQ(MissileManager::GetDummy(eMissile::bombBig), get(eMissile::bombBig).dummy.get());
  // The requests after the loop reuse idle projectiles, so the number stays at one per kind.
  EXPECT_EQ(MissileManager::instance->missilesNum, 35) << "one of each kind";
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
  // Clamping a value logs a warning. An empty count therefore also shows that each shipped value
  // was within its limits.
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Warning), 0u);
}

// Replaces the template of the single gun by one with six values out of range. They are put right
// while the projectile is made, before a caller can see them.
TEST_F(MissileTest, BrokenTemplateValuesAreClampedWithAWarning) {
  e.resources().registerMemory("MISSILES/Missile_2.tpl.json", R"({"objects":[{"id":1,"name":"Broken","components":[
    {"type":"Missile","speed":-50,"range":1e9,"damage":-5,"bullets":100000,"hitRange":-3,"radius":5000}]}]})");
  Missile& m = get(eMissile::gun_single);
  EXPECT_TRUE(m.ContentProblems().empty()) << "clamped as it was made";
  EXPECT_GE(m.speed, 1.0f);
  EXPECT_LE(m.range, 20000.0f);
  EXPECT_GE(m.damage, 0.0f);
  EXPECT_LE(m.bullets, 64);
  EXPECT_EQ(m.hitRange, 0.0f);
  EXPECT_LE(m.radius, 100);
  // The speed can also be asked for without a projectile in hand, and has to be the corrected one
  // there too.
  EXPECT_GT(MissileManager::GetSpeed(eMissile::gun_single), 0.0f);
  EXPECT_GE(e.log().countContaining("clamped"), 5u);
  m.Setup({0, 100, 0}, eng::Quat::identity(), {}, eParty::friend_, nullptr);
  // A range of 20 km at 1 m/s would be a long life, but a finite one; the position stays finite.
  e.stepFrames(30);
  // The corrected values still have to work together in flight, so the results are checked and not
  // just the single limits.
  const eng::Vec3 p = m.transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_TRUE(std::isfinite(m.time));

  // Values that are not numbers (set by code, as content cannot write them).
  Missile& n = get(eMissile::bombMed);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Written straight into the fields, past the correction made at creation, so ClampContent has to
  // be called by hand.
  n.speed = nan;
  n.range = std::numeric_limits<float>::infinity();
  n.damage = nan;
  n.hitRange = nan;
  ASSERT_EQ(n.ContentProblems().size(), 4u);
  n.ClampContent();
  EXPECT_TRUE(n.ContentProblems().empty());
  // NaN has no nearest limit and gets a fixed value: 200 for the speed, 0 for the damage and the
  // splash range. An infinite range goes to its upper limit of 20000.
  EXPECT_FLOAT_EQ(n.speed, 200.0f);
  EXPECT_FLOAT_EQ(n.range, 20000.0f);
  EXPECT_EQ(n.damage, 0.0f);
  EXPECT_EQ(n.hitRange, 0.0f);

  // A launch from a point that is not finite is skipped and the projectile stays in the pool.
  Missile& g = get(eMissile::gun_double_wide);
  // Flying from a NaN position would spread NaN to each later position, so the launch does not
  // take place and the projectile stays idle.
  g.Setup({nan, 0, 0}, eng::Quat::identity(), {}, eParty::friend_, nullptr);
  EXPECT_TRUE(g.Hidden());
}

}  // namespace
