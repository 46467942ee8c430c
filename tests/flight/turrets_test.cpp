// Gun turrets: the 500 m reach, the flak bursts (height, range, hit distance by weather, one
// burst per 0.1 s for every gun of the scene), the fixed gun that waits for its gun, the rear
// turret the player mans, and the small ground-scenery components (field gun, searchlight).
#include "flight/cannon_ai.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/message.hpp"
#include "flight/artillery.hpp"
#include "flight/cannon.hpp"
#include "flight/missile.hpp"
#include "flight/spotlight_turret.hpp"
#include "flight/steering_fixture.hpp"
#include "world/weather.hpp"

namespace {

constexpr float kDt = 1.0f / 30.0f;

class Turrets : public SteeringTest {
 protected:
  Turrets() {
    resetTurrets();
    // The turrets' flight side is not needed; planes here are plain hulls that stand still.
    PlaneBody::missionOn = false;
  }
  ~Turrets() override { resetTurrets(); }
  static void resetTurrets() {
    CannonAI::resetStatics();
    MissileManager::resetStatics();
    BarrelFireRotator::resetStatics();
    Weather::resetStatics();
  }

  struct TurretSpec {
    eParty party = eParty::enemy;
    std::string flags;  // extra CannonAI fields, e.g. R"(,"flak":true)"
    eng::Vec3 pos{};
    float yaw = 0;
  };

  // A unit with a turret: a hull (ground vehicle) whose child "turret" turns, with a "barrel"
  // child that pitches and carries the gun's muzzle flash; the gun and its CannonAI sit on the
  // unit's "gun" object. Registered once per flag set as "Tests/Turret_<n>".
  CannonAI& turretUnit(const TurretSpec& s) {
    const std::string name = "Turret_" + std::to_string(templates_++);
    const std::string party = s.party == eParty::friend_ ? "friend" : "enemy";
    const std::string json = R"({"objects":[
      {"id":1,"name":")" + name +
                             R"(","components":[{"type":"Hull","party":")" + party + R"(","maxHP":100}]},
      {"id":2,"name":"turret","parent":1,"position":[0,1,0]},
      {"id":3,"name":"barrel","parent":2,"position":[0,0.5,0]},
      {"id":4,"name":"gun","parent":1,"components":[
        {"type":"Cannon","missileType":"gun_single","barrel":[{"ref":5}]},
        {"type":"CannonAI","turret":{"ref":2},"barrel":{"ref":3})" +
                             s.flags + R"(}]},
      {"id":5,"name":"flash","parent":4,"position":[0,1.5,1.5]},
      {"id":6,"name":"fire","parent":5,"scale":[0.5,0.5,2]}]})";
    e.resources().registerMemory("Tests/" + name + ".tpl.json", json);
    auto t = e.resources().load<eng::Template>("Tests/" + name);
    EXPECT_TRUE(t) << json;
    const eng::Quat rot = eng::Quat::euler({0, s.yaw, 0});
    eng::SceneObject* o = e.world().instantiate(*t, &s.pos, &rot);
    return *o->getComponentInChildren<CannonAI>(true);
  }

  static Cannon& gunOf(CannonAI& ai) { return *ai.cannon; }

  // The effects of one kind showing now.
  static std::vector<const FX_Effect*> showing(eFX kind) {
    std::vector<const FX_Effect*> out;
    const FX_Manager* m = FX_Manager::instance.get();
    if (!m || m->data.empty()) return out;
    const std::size_t first = static_cast<std::size_t>(static_cast<int>(kind) - 1) * FX_Manager::arraySize;
    for (std::size_t i = first; i < first + FX_Manager::arraySize; ++i)
      if (const FX_Effect* fx = m->data[i].get(); fx && !fx->Hidden()) out.push_back(fx);
    return out;
  }

  // Every effect of the flak kind that was shown in the frame just stepped: the showing counts
  // seen so far are kept per effect, so a reused effect counts again.
  struct Burst {
    double time = 0;
    eng::Vec3 pos{};
    const FX_Effect* fx = nullptr;
  };
  std::vector<Burst> newBursts() {
    std::vector<Burst> out;
    const FX_Manager* m = FX_Manager::instance.get();
    if (!m || m->data.empty()) return out;
    const std::size_t first =
        static_cast<std::size_t>(static_cast<int>(eFX::flakExplosion) - 1) * FX_Manager::arraySize;
    for (std::size_t i = first; i < first + FX_Manager::arraySize; ++i) {
      const FX_Effect* fx = m->data[i].get();
      if (!fx) continue;
      int& seen = shows_[fx];
      if (fx->showCount != seen) {
        seen = fx->showCount;
        out.push_back({eng::Time::time(), fx->transform().position(), fx});
      }
    }
    return out;
  }

  int templates_ = 0;
  std::map<const FX_Effect*, int> shows_;
};

// ---------------------------------------------------------------- reach

TEST_F(Turrets, ATargetAt500MetresIsFoughtAndOneJustBeyondIsDroppedAndSearchedAgain) {
  struct Case {
    float scale;  // distance = 500 x scale along a 3-4-5 diagonal
    bool kept;
  };
  for (const Case c : {Case{1.0f, true}, Case{500.1f / 500.0f, false}}) {
    SCOPED_TRACE(c.scale);
    // The turret stands at the origin with its centre at height 1; the target level with it.
    CannonAI& ai = turretUnit({.party = eParty::friend_, .flags = R"(,"airTargets":false)"});
    Hull& enemy = addHull(eParty::enemy, eHull::vehicle, eng::Vec3{300 * c.scale, 1, 400 * c.scale}, 1000000);
    // The first search comes within 3 s.
    for (int f = 0; f < 100 && !ai.target; ++f) e.step();
    ASSERT_EQ(ai.target.get(), &enemy);

    // Over the next 4 s: a kept target stays and draws fire; a dropped one is let go in the
    // frame after every search and found again by the next search, 1.1 s later.
    int framesWithTarget = 0, drops = 0, finds = 0;
    double lastFind = eng::Time::time(), longestGap = 0;
    bool had = true;
    for (int f = 0; f < 120; ++f) {
      e.step();
      const bool has = static_cast<bool>(ai.target);
      framesWithTarget += has ? 1 : 0;
      if (had && !has) ++drops;
      if (!had && has) {
        ++finds;
        longestGap = std::max(longestGap, eng::Time::time() - lastFind);
        lastFind = eng::Time::time();
      }
      had = has;
    }
    if (c.kept) {
      EXPECT_EQ(framesWithTarget, 120);
      EXPECT_EQ(drops, 0);
      EXPECT_GT(gunOf(ai).shots, 0) << "the barrel came round and the gun fired";
    } else {
      EXPECT_GE(drops, 3);
      EXPECT_GE(finds, 3);
      EXPECT_LE(longestGap, 1.1 + kDt + 1e-3) << "searched again within 1.1 s";
      EXPECT_LE(framesWithTarget, finds + 1) << "held for one frame per search at most";
      EXPECT_EQ(gunOf(ai).shots, 0);
    }
    e.world().destroy(&enemy.object());
    e.world().destroy(&ai.hull->object());
    e.step();
  }
}

TEST_F(Turrets, TargetsBelowTheTurretOrBehindAFrontOnlyGunAreDropped) {
  struct Case {
    const char* what;
    std::string flags;
    eng::Vec3 at;
    bool kept;
  };
  const Case cases[] = {
      {"level ahead", "", {0, 1, 200}, true},
      {"a little below", "", {0, 0.5f, 200}, false},
      {"behind", "", {0, 1, -200}, true},
      {"behind a front-only gun", R"(,"frontOnly":true)", {0, 1, -200}, false},
      {"beside a front-only gun", R"(,"frontOnly":true)", {200, 1, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CannonAI& ai = turretUnit({.party = eParty::friend_, .flags = c.flags});
    Hull& enemy = addHull(eParty::enemy, eHull::vehicle, c.at, 1000000);
    ai.target = &enemy;
    ai.AttackTarget();
    EXPECT_EQ(ai.target.get() == &enemy, c.kept);
    e.world().destroy(&enemy.object());
    e.world().destroy(&ai.hull->object());
    e.step();
  }
}

TEST_F(Turrets, ATurningGunBringsItsBarrelRoundAndUpAndFiresOnlyWhenItPointsAtTheTarget) {
  CannonAI& ai = turretUnit({.party = eParty::friend_});
  EXPECT_FLOAT_EQ(gunOf(ai).shootDelay, 0.2f) << "a turning gun's delay";
  // A plane to the right and above: 30 degrees up, 90 degrees round.
  const eng::Vec3 turret = ai.turret->transform().position();
  const eng::Vec3 at = turret + eng::Vec3{300 * std::cos(0.5236f), 300 * std::sin(0.5236f), 0};
  Hull& enemy = addHull(eParty::enemy, eHull::plane, at, 1000000);
  ai.target = &enemy;
  const auto aim = [&] {
    return eng::Vec3::dot(ai.barrel->transform().forward(), (at - ai.barrel->transform().position()).normalized());
  };
  int firstShotFrame = -1;
  float aimAtFirstShot = 0;
  for (int f = 0; f < 90; ++f) {
    const float before = aim();
    e.step();
    if (firstShotFrame < 0 && gunOf(ai).shots > 0) {
      firstShotFrame = f;
      aimAtFirstShot = before;
    }
  }
  EXPECT_GT(aim(), 0.99f) << "after 3 s the barrel points at the plane";
  EXPECT_LT(ai.elevation, -25.0f) << "negative elevation is up";
  EXPECT_GE(ai.elevation, -ai.maxElevation);
  ASSERT_GE(firstShotFrame, 1) << "no shot while the barrel pointed away";
  EXPECT_GT(aimAtFirstShot, 0.92f - 0.02f) << "the first shot came once the barrel had come round";
}

TEST_F(Turrets, AFixedGunWhoseGunIsNotReadyNeitherTurnsNorDropsItsTarget) {
  CannonAI& ai = turretUnit({.party = eParty::friend_, .flags = R"(,"moveBarrel":false)"});
  Cannon& gun = gunOf(ai);
  EXPECT_FLOAT_EQ(gun.shootDelay, 0.3f) << "a fixed gun's delay";
  // Far beyond reach, and off to the side, so a ready gun would drop it.
  Hull& enemy = addHull(eParty::enemy, eHull::vehicle, {900, 1, 300}, 1000000);
  ai.target = &enemy;
  const eng::Quat turretRot = ai.turret->transform().rotation();
  const eng::Quat barrelRot = ai.barrel->transform().rotation();

  gun.time = static_cast<float>(eng::Time::time()) + 1;
  for (int f = 0; f < 20; ++f) {
    e.step();
    ASSERT_EQ(ai.target.get(), &enemy) << "frame " << f;
  }
  EXPECT_EQ(ai.turret->transform().rotation(), turretRot);
  EXPECT_EQ(ai.barrel->transform().rotation(), barrelRot);

  // Once the gun is ready the same target is out of reach and let go.
  for (int f = 0; f < 20 && ai.target; ++f) e.step();
  EXPECT_FALSE(ai.target);
  EXPECT_EQ(ai.turret->transform().rotation(), turretRot) << "a fixed gun never turns";
}

TEST_F(Turrets, AFixedGunFiresOnlyAtATargetInFrontOfItsBarrel) {
  struct Case {
    eng::Vec3 at;
    bool fires;
  };
  // cos 30 degrees = 0.87 is inside the fixed gun's cone of 0.8, cos 40 degrees = 0.77 outside.
  const float r = 200;
  const Case cases[] = {{{r * std::sin(0.5236f), 1, r * std::cos(0.5236f)}, true},
                        {{r * std::sin(0.6981f), 1, r * std::cos(0.6981f)}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x);
    CannonAI& ai = turretUnit({.party = eParty::friend_, .flags = R"(,"moveBarrel":false)"});
    Hull& enemy = addHull(eParty::enemy, eHull::vehicle, ai.barrel->transform().position() + c.at, 1000000);
    ai.target = &enemy;
    for (int f = 0; f < 30; ++f) e.step();
    EXPECT_EQ(gunOf(ai).shots > 0, c.fires);
    EXPECT_EQ(ai.target.get(), &enemy);
    e.world().destroy(&enemy.object());
    e.world().destroy(&ai.hull->object());
    e.step();
  }
}

// ---------------------------------------------------------------- flak

TEST_F(Turrets, FlakBurstsOnlyAtPlanesAbove250MetresWithin1250MetresAndTheGunNeverFires) {
  struct Case {
    const char* what;
    eng::Vec3 at;  // the plane, relative to the turret
    bool bursts;
  };
  const Case cases[] = {
      {"300 m up, 400 m off: within the gun's own reach", {0, 300, 400}, true},
      {"251 m up", {0, 251, 600}, true},
      {"249 m up", {0, 249, 600}, false},
      {"1249 m away", {0, 300, std::sqrt(1249.0f * 1249.0f - 300.0f * 300.0f)}, true},
      {"1251 m away", {0, 300, std::sqrt(1251.0f * 1251.0f - 300.0f * 300.0f)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CannonAI& ai = turretUnit({.flags = R"(,"flak":true,"groundTargets":false)"});
    const eng::Vec3 turret = ai.turret->transform().position();
    // The plane's height counts from sea level: the turret stands at height 1 here.
    const eng::Vec3 at = turret + c.at - eng::Vec3{0, turret.y, 0};
    Hull& plane = addHull(eParty::friend_, eHull::plane, at, 100000);
    int bursts = 0;
    for (int f = 0; f < 12 * 30; ++f) {
      e.step();
      bursts += static_cast<int>(newBursts().size());
    }
    EXPECT_EQ(ai.targetFlak.get(), &plane);
    if (c.bursts) {
      EXPECT_GE(bursts, 3) << "one every 1 to 3 s";
    } else {
      EXPECT_EQ(bursts, 0);
    }
    EXPECT_EQ(gunOf(ai).shots, 0) << "a turning flak gun never fires its gun";
    e.world().destroy(&plane.object());
    e.world().destroy(&ai.hull->object());
    e.step();
  }
}

TEST_F(Turrets, ABurstHitsOnlyWithinTheWeathersHitDistanceAndDealsFlakAddPlusOne) {
  struct Case {
    int clouds;
    int hitDist;
  };
  for (const Case c : {Case{31, 130}, Case{30, 170}}) {
    SCOPED_TRACE(c.clouds);
    Weather::clouds = c.clouds;
    CannonAI& ai = turretUnit({.flags = R"(,"flak":true,"groundTargets":false)"});
    Hull& plane = addHull(eParty::friend_, eHull::plane, {0, 600, 500}, 100000);
    plane.flakAdd = 2;
    // Bursts land up to 180 m from the plane (90 m ahead of it, then up to 90 m off). Sort
    // them by their distance when they appeared; the plane stands still, so that is their
    // distance at the hit test too.
    int nearBursts = 0, farBursts = 0, between = 0;
    for (int f = 0; f < 120 * 30; ++f) {
      e.step();
      for (const Burst& b : newBursts()) {
        const float d = (b.pos - plane.transform().position()).length();
        // A burst within a millimetre of the line cannot be told apart here; none is expected.
        ASSERT_GT(std::fabs(d - static_cast<float>(c.hitDist)), 1e-3f);
        (d < static_cast<float>(c.hitDist) ? nearBursts : farBursts) += 1;
        if (d > 130 && d < 170) ++between;
      }
    }
    // No new bursts; the last fuses burn down.
    CannonAI::lastFlakTime = 1e9f;
    for (int f = 0; f < 30; ++f) e.step();
    EXPECT_EQ(CannonAI::flakHitDist, c.hitDist);
    EXPECT_GT(nearBursts, 5);
    EXPECT_GT(between, 0) << "some bursts between 130 and 170 m tell the two distances apart";
    if (c.hitDist == 130) {
      EXPECT_GT(farBursts, 0);
    }
    EXPECT_EQ(plane.maxHP - plane.HP, 3 * nearBursts) << "flakAdd + 1 for each close burst, nothing for the rest";
    e.world().destroy(&plane.object());
    e.world().destroy(&ai.hull->object());
    e.step();
    CannonAI::resetStatics();
  }
}

TEST_F(Turrets, ABurstThatWasHiddenOrHandedOutAgainBeforeItsFuseDoesNotHit) {
  CannonAI& ai = turretUnit({.flags = R"(,"flak":true,"groundTargets":false)"});
  // Too low for flak until the weather has been read (5 s after the start).
  Hull& plane = addHull(eParty::friend_, eHull::plane, {0, 200, 500}, 100000);
  for (int f = 0; f < 6 * 30; ++f) e.step();
  ASSERT_EQ(ai.targetFlak.get(), &plane);
  ASSERT_EQ(plane.HP, plane.maxHP);
  // Every burst close enough to hit, so only the fault under test can keep a hit away.
  CannonAI::flakHitDist = 100000;
  plane.transform().setPosition({0, 600, 500});
  int bursts = 0;
  bool showAgain = false;
  for (int f = 0; f < 60 * 30 && bursts < 4; ++f) {
    e.step();
    for (const Burst& b : newBursts()) {
      ++bursts;
      auto* fx = const_cast<FX_Effect*>(b.fx);
      fx->Hide();
      // Every other burst is shown again at once: the same effect, a later showing.
      if (showAgain) {
        fx->Show(b.pos, {});
        newBursts();  // that showing is not a burst
      }
      showAgain = !showAgain;
    }
  }
  ASSERT_EQ(bursts, 4);
  for (int f = 0; f < 30; ++f) e.step();
  EXPECT_EQ(plane.HP, plane.maxHP);

  // The next burst is left alone and hits.
  for (int f = 0; f < 60 * 30 && newBursts().empty(); ++f) e.step();
  for (int f = 0; f < 15; ++f) e.step();
  EXPECT_EQ(plane.HP, plane.maxHP - 1);
}

TEST_F(Turrets, AllFlakGunsTogetherStartAtMostOneBurstPerTenthOfASecond) {
  std::vector<CannonAI*> guns;
  for (int i = 0; i < 10; ++i)
    guns.push_back(
        &turretUnit({.flags = R"(,"flak":true,"groundTargets":false)", .pos = {static_cast<float>(i) * 20.0f, 0, 0}}));
  addHull(eParty::friend_, eHull::plane, {100, 700, 600}, 1000000);
  std::vector<double> at;
  for (int f = 0; f < 60 * 30; ++f) {
    e.step();
    for (const Burst& b : newBursts()) at.push_back(b.time);
  }
  // Ten guns each trying every 1 to 3 s: some 300 tries, many of them within 0.1 s of another.
  ASSERT_GT(at.size(), 100u);
  double smallest = 1e9;
  for (std::size_t i = 1; i < at.size(); ++i) smallest = std::min(smallest, at[i] - at[i - 1]);
  EXPECT_GE(smallest, 0.1 - 1e-4);
}

// ---------------------------------------------------------------- manned rear turret

TEST_F(Turrets, ARearTurretFightsOnItsOwnUntilThePlayerMansItThenFollowsTheCamera) {
  makeSteering();
  // The camera is placed by hand: its own late pass is off.
  PlaneCamera& cam = makeCamera();
  cam.setEnabled(false);
  PlaneBody& p = addPlane("Bomber", {0, 400, 0});
  // The rear turret on the plane's tail, looking back.
  eng::SceneObject* tur = e.world().createObject("rear_turret");
  tur->transform().setParent(&p.transform(), false);
  tur->transform().setLocalPosition({0, 1, -3});
  tur->transform().setLocalEulerAngles({0, 180, 0});
  eng::SceneObject* bar = e.world().createObject("rear_barrel");
  bar->transform().setParent(&tur->transform(), false);
  eng::SceneObject* gunObj = e.world().createObject("gun_rear");
  gunObj->transform().setParent(&p.transform(), false);
  gunObj->transform().setLocalPosition({0, 1, -3});
  eng::SceneObject* flash = e.world().createObject("flash");
  flash->transform().setParent(&gunObj->transform(), false);
  flash->transform().setLocalEulerAngles({0, 180, 0});
  e.world().createObject("fire")->transform().setParent(&flash->transform(), false);
  gunObj->setActive(false);
  auto* gun = gunObj->addComponent<Cannon>();
  gun->missileType = eMissile::gun_single;
  gun->barrel = {flash};
  auto* ai = gunObj->addComponent<CannonAI>();
  ai->turret = tur;
  ai->barrel = bar;
  ai->groundTargets = false;
  gunObj->setActive(true);
  p.backCannons = {gun};
  PlaneSteering::SetPlane(&p);

  // An enemy fighter behind, a little to the left and above.
  Hull& enemy = addHull(eParty::enemy, eHull::plane, {-40, 450, -250}, 1000000);
  for (int f = 0; f < 5 * 30; ++f) e.step();
  EXPECT_EQ(ai->target.get(), &enemy);
  EXPECT_GT(gun->shots, 0) << "the gunner fires on its own";

  // The player mans the guns and looks back to the right, 20 degrees up.
  steering().SetBackCannonsMode(true);
  ASSERT_TRUE(ai->ControlledByPlayer());
  cam.transform().setPosition(p.transform().position() + eng::Vec3{0, 5, 15});
  cam.transform().setRotation(eng::Quat::euler({-20, 150, 0}));
  const eng::Vec3 look = cam.transform().forward();
  // The gun's next allowed shot moves on only when it fires.
  const float nextShot = gun->time;
  for (int f = 0; f < 2 * 30; ++f) e.step();
  EXPECT_GT(eng::Vec3::dot(bar->transform().forward(), look), 0.995f) << "the barrel follows the view";
  EXPECT_NEAR(ai->elevation, -20, 1.5f);
  EXPECT_EQ(gun->time, nextShot) << "only the player's trigger fires a manned gun";
  EXPECT_EQ(ai->target.get(), &enemy) << "its target waits for the gunner's return";

  // A manned barrel dips as far as its limit; an unmanned one no lower than 1 degree.
  cam.transform().setRotation(eng::Quat::euler({80, 180, 0}));
  for (int f = 0; f < 30; ++f) e.step();
  EXPECT_FLOAT_EQ(ai->elevation, ai->maxElevation);

  // Back to the forward guns: the gunner takes over again.
  steering().SetBackCannonsMode(false);
  for (int f = 0; f < 3 * 30; ++f) e.step();
  EXPECT_GT(gun->time, nextShot);
  EXPECT_LE(ai->elevation, 1.0f);
}

// ---------------------------------------------------------------- scenery

TEST_F(Turrets, ClampAngleFoldsAnglesAbove180) {
  const struct { float in, out; } cases[] = {{0, 0}, {180, 180}, {180.5f, -179.5f}, {270, -90}, {359, -1}, {-30, -30}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(CannonAI::ClampAngle(c.in), c.out) << c.in;
}

TEST_F(Turrets, AFieldGunPlaysItsRecoilAndBlastFirstAfter15To25SecondsThenEvery8To20) {
  e.resources().registerMemory("Tests/FieldGun.tpl.json", R"({"objects":[
    {"id":1,"name":"FieldGun","components":[{"type":"Artillery","shootPos":{"ref":3},"anim":{"ref":1,"component":"KeyedAnimation"}},
      {"type":"KeyedAnimation","clips":[{"name":"shoot","target":{"ref":2},"keys":[
        {"time":0,"position":[0,1,0]},{"time":0.1,"position":[0,1,-0.6],"angles":[-4,0,0]},
        {"time":0.6,"position":[0,1,0]}]}]}]},
    {"id":2,"name":"barrel","parent":1,"position":[0,1,0]},
    {"id":3,"name":"muzzle","parent":2,"position":[0,0,3],"rotation":[-10,0,0]}]})");
  auto t = e.resources().load<eng::Template>("Tests/FieldGun");
  ASSERT_TRUE(t);
  const eng::Vec3 pos{50, 0, 50};
  eng::SceneObject* o = e.world().instantiate(*t, &pos);
  auto* anim = o->getComponent<KeyedAnimation>();
  const eng::Transform& barrel = *o->transform().children().front();
  const eng::Transform& muzzle = *barrel.children().front();
  const double created = eng::Time::time();
  std::vector<double> shots;
  float deepest = 0;
  for (int f = 0; f < 120 * 30; ++f) {
    e.step();
    deepest = std::min(deepest, barrel.localPosition().z);
    if (anim->Playing() == "shoot" && (shots.empty() || eng::Time::time() - shots.back() > 1)) {
      shots.push_back(eng::Time::time());
      const std::vector<const FX_Effect*> blast = showing(eFX::artilleryShoot);
      ASSERT_EQ(blast.size(), 1u) << "the blast shows with the recoil";
      EXPECT_GT(eng::Vec3::dot(blast[0]->transform().forward(), muzzle.forward()), 0.9999f) << "along the muzzle";
      EXPECT_LT((blast[0]->transform().position() - muzzle.position()).length(), 1e-3f);
    }
  }
  ASSERT_GE(shots.size(), 5u);
  EXPECT_GE(shots[0] - created, 15.0 - kDt);
  EXPECT_LE(shots[0] - created, 25.0 + 2 * kDt);
  for (std::size_t i = 1; i < shots.size(); ++i) {
    EXPECT_GE(shots[i] - shots[i - 1], 8.0 - kDt);
    EXPECT_LE(shots[i] - shots[i - 1], 20.0 + 2 * kDt);
  }
  EXPECT_NEAR(deepest, -0.6f, 0.1f) << "the barrel ran back";
  EXPECT_NEAR(barrel.localPosition().z, 0, 1e-4) << "and out again";
  EXPECT_EQ(MissileManager::instance.get(), nullptr) << "a field gun fires no projectile";
}

TEST_F(Turrets, AKeyedClipMixesNeighbouringKeysAndHoldsTheLast) {
  eng::SceneObject* o = e.world().createObject("animated");
  o->setActive(false);
  auto* a = o->addComponent<KeyedAnimation>();
  // Keys typed out of order are sorted on creation; one that is not a number is left out.
  a->clips = {{"move", nullptr, {{1.0f, {0, 0, 10}, {0, 90, 0}}, {0.0f, {0, 0, 0}, {}}}},
              {"bad", nullptr, {{0.0f, {std::nanf(""), 0, 0}, {}}}}};
  o->setActive(true);
  EXPECT_FALSE(a->Play("none"));
  EXPECT_FALSE(a->Play("bad"));
  ASSERT_TRUE(a->Play("move"));
  for (int f = 0; f < 15; ++f) e.step();
  EXPECT_NEAR(o->transform().localPosition().z, 5, 0.4f);
  EXPECT_NEAR(o->transform().localEulerAngles().y, 45, 4);
  for (int f = 0; f < 30; ++f) e.step();
  EXPECT_FLOAT_EQ(o->transform().localPosition().z, 10);
  EXPECT_EQ(a->Playing(), "");
}

TEST_F(Turrets, ASearchlightSweepsBetween40And70DegreesUpWhileItTurns) {
  eng::SceneObject* base = e.world().createObject("searchlight");
  eng::SceneObject* beam = e.world().createObject("beam");
  beam->transform().setParent(&base->transform(), false);
  auto* s = base->addComponent<SpotlightTurret>();
  s->barrel = beam;
  e.step();
  const float x0 = beam->transform().localEulerAngles().x;
  EXPECT_GE(x0, 280 - 0.5f) << "it starts 41 to 80 degrees up";
  EXPECT_LE(x0, 319 + 0.5f);
  float lo = 360, hi = 0;
  int yawChanges = 0;
  float lastYaw = base->transform().localEulerAngles().y;
  for (int f = 0; f < 300 * 30; ++f) {
    e.step();
    const float x = beam->transform().localEulerAngles().x;
    // The first minute may still run in from a start outside the sweep.
    if (f >= 60 * 30) {
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    const float yaw = base->transform().localEulerAngles().y;
    if (std::fabs(yaw - lastYaw) > 1e-3f) ++yawChanges;
    lastYaw = yaw;
  }
  // The beam turns back a few degrees a second past each end.
  EXPECT_GT(lo, 290 - 1);
  EXPECT_LT(hi, 320 + 1);
  EXPECT_LT(lo, 292);
  EXPECT_GT(hi, 318);
  EXPECT_GT(yawChanges, 100) << "the turret turns";
}

}  // namespace
