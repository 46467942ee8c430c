// Destruction effects and small scenery components: the ship's wake (speed threshold, mirrors,
// no ship, the loss), the sinking and falling wrecks, damage on a material, the burning zeppelin,
// the windsock, the balloon's tilt, particle trails carried across a jump, particles restarted
// on show, the bone test switch, and the shipped unit templates that carry them.
#include "flight/destruction_fx.hpp"

#include <cmath>
#include <set>

#include "engine/render/material.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/message.hpp"
#include "flight/flight_fixture.hpp"
#include "flight/fx_manager.hpp"
#include "flight/test_plane_bones.hpp"
#include "missions/ship.hpp"
#include "world/l_o_d.hpp"

namespace {

// Used to take out the way a particle flies by itself in one step when the trail tests measure how
// far it was carried.
constexpr float kDt = 1.0f / 30.0f;

// The position is in the parent's own space, so the system follows the parent when it moves or
// turns. The world owns the object; the returned reference is good until the parent is destroyed.
eng::ParticleSystem& addSystem(eng::SceneObject& parent, const char* name, eng::Vec3 local) {
  eng::SceneObject* o = parent.world()->createObject(name);
  o->transform().setParent(&parent.transform(), false);
  o->transform().setLocalPosition(local);
  return *o->addComponent<eng::ParticleSystem>();
}

// ---------------------------------------------------------------- the wake

class KillwaterTest : public FlightTest {
 protected:
  // A boat (its own speed, no route) with a hull and a wake carrying all five systems.
  Killwater& addWake(float speed, bool withShip = true) {
    // Only the right-hand systems are wired. left and leftEnd stay empty, because the wake makes
    // those itself when it starts, and several tests check just that.
    Hull& h = addHull(eParty::enemy, eHull::ship, {100, 0, 200}, 400);
    shipObject = &h.object();
    if (withShip) {
      auto* s = shipObject->addComponent<Ship>();
      // As a boat the ship takes its speed from moveSpeed without needing a route, so a test can
      // choose the speed the wake sees.
      s->boat = true;
      s->moveSpeed = speed;
    }
    eng::SceneObject* w = e.world().createObject("Killwater");
    w->transform().setParent(&shipObject->transform(), false);
    w->transform().setLocalPosition({0, 0, -20});
    auto* k = w->addComponent<Killwater>();
    k->right = &addSystem(*w, "right", {3, 0, 0});
    k->rightEnd = &addSystem(*w, "rightEnd", {5, 0, -30});
    k->center = &addSystem(*w, "center", {0, 0, 0});
    k->bowRight = &addSystem(*w, "bowRight", {1, 0, 40});
    k->bowLeft = &addSystem(*w, "bowLeft", {-1, 0, 40});
    // A value other than 1, so a test can tell whether the mirrored system negates its original's
    // multiplier or is just given -1.
    k->rightEnd->startSpeedMultiplier = 0.5f;
    return *k;
  }
  // The ship made by the latest addWake call. It is a plain pointer and goes stale when the ship
  // is destroyed, so a test that outlives the ship takes a Ref first.
  eng::SceneObject* shipObject = nullptr;
};

TEST_F(KillwaterTest, EmitsInProportionAboveTheThresholdOnly) {
  // The side systems get speed times rate and the bow systems twice the speed: at 20 m/s that is 2
  // and 40 a second. 0.3999 and 0.4 enclose the threshold and show that 0.4 itself already counts.
  struct Case {
    float speed;
    float side, bow;
  };
  // Below 0.4 m/s nothing; at 0.4 the default rate 0.1 gives 0.04 a second on the side systems
  // and 0.8 on the bow; a speed that is not a number counts as none.
  const Case cases[] = {{0.3f, 0, 0}, {0.3999f, 0, 0}, {0.4f, 0.04f, 0.8f}, {20, 2, 40}, {std::nanf(""), 0, 0}};
  for (const Case& c : cases) {
    Killwater& k = addWake(c.speed);
    // The first frame starts the wake, and its search for the ship waits for the next one. Three
    // frames leave time for the ship to be found and the rates to be set.
    e.stepFrames(3);
    SCOPED_TRACE(c.speed);
    ASSERT_TRUE(k.left && k.leftEnd);
    for (eng::ParticleSystem* ps : {k.right.get(), k.left.get(), k.rightEnd.get(), k.leftEnd.get(), k.center.get()})
      EXPECT_FLOAT_EQ(ps->emissionRate, c.side) << ps->name();
    EXPECT_FLOAT_EQ(k.bowRight->emissionRate, c.bow);
    EXPECT_FLOAT_EQ(k.bowLeft->emissionRate, c.bow);
    // The wake hangs below the ship and goes with it, so each speed starts with a single ship and
    // fresh systems.
    e.world().destroy(shipObject);
    e.step();
  }
}

TEST_F(KillwaterTest, LeftSideMirrorsTheRightAndFacesTheOtherWay) {
  Killwater& k = addWake(10);
  // Changed before the first frame. With 10 m/s the sides then emit 10 * 0.5 = 5 a second, while
  // the bow stays at 10 * 2 = 20.
  k.rate = 0.5f;
  // A heading other than zero, so the particle rotation can be seen to follow the ship: 90 on the
  // right and 90 + 180 = 270 on the left.
  shipObject->transform().setEulerAngles({0, 90, 0});
  e.stepFrames(3);
  ASSERT_TRUE(k.left && k.leftEnd);
  EXPECT_EQ(k.left->transform().parent(), &k.transform());
  // The right systems sit at x = 3 and x = 5, so their mirrors belong at -3 and -5 in the wake's
  // own space, whatever way the ship is heading.
  EXPECT_NEAR(k.left->transform().localPosition().x, -3, 1e-4);
  EXPECT_NEAR(k.leftEnd->transform().localPosition().x, -5, 1e-4);
  EXPECT_NEAR(k.leftEnd->transform().localPosition().z, -30, 1e-4) << "only x is mirrored";
  EXPECT_FLOAT_EQ(k.left->startSpeedMultiplier, -1);
  EXPECT_FLOAT_EQ(k.leftEnd->startSpeedMultiplier, -0.5f);
  EXPECT_FLOAT_EQ(k.right->startSpeedMultiplier, 1) << "the original keeps its own";
  EXPECT_NEAR(k.right->startRotation, 90, 1e-3);
  EXPECT_NEAR(k.rightEnd->startRotation, 90, 1e-3);
  EXPECT_NEAR(k.left->startRotation, 270, 1e-3);
  EXPECT_FLOAT_EQ(k.left->emissionRate, 5);
  EXPECT_FLOAT_EQ(k.bowLeft->emissionRate, 20) << "the bow does not use the rate";
}

TEST_F(KillwaterTest, MissingRightSystemsSkipTheirPair) {
  Killwater& k = addWake(10);
  eng::ParticleSystem* keptEnd = k.rightEnd.get();
  // Cleared before the first frame, when the mirrors are made. The two pairs are independent: the
  // end pair is still made and both its sides emit 10 * 0.1 = 1 a second.
  k.right = nullptr;
  e.stepFrames(3);
  EXPECT_FALSE(k.left) << "no right, no mirror";
  ASSERT_TRUE(k.leftEnd);
  EXPECT_FLOAT_EQ(keptEnd->emissionRate, 1);
  EXPECT_FLOAT_EQ(k.leftEnd->emissionRate, 1);
}

TEST_F(KillwaterTest, WithoutShipTheWakeRemovesItselfAfterOneFrame) {
  Killwater& k = addWake(10, false);
  // A Ref, because the wake is removed within the test; it turns null then, while k would be left
  // referring to nothing.
  const eng::Ref<eng::SceneObject> wake(&k.object());
  e.step();  // start: mirrors made, the search waits a frame
  EXPECT_TRUE(wake);
  e.step();  // the search finds no ship
  EXPECT_FALSE(wake);
  EXPECT_TRUE(shipObject) << "only the wake goes";
  EXPECT_GE(e.log().countLevel(eng::LogLevel::Warning), 1u);
}

TEST_F(KillwaterTest, LossLeavesTheWakeWhereTheShipSankForTwentyFiveSeconds) {
  Killwater& k = addWake(10);
  const eng::Ref<eng::SceneObject> wake(&k.object());
  const eng::Ref<eng::SceneObject> ship(shipObject);
  e.stepFrames(3);
  Hull* h = shipObject->getComponent<Hull>();
  // This link is what lets the wake act before it would be destroyed together with its parent.
  ASSERT_EQ(h->destroyCallbackGO.get(), &k.object()) << "the wake hears the loss";
  // Noted while the wake is still a child of the ship. After the loss it has no parent, and its
  // world position has to be the same although its local one is now measured differently.
  const eng::Vec3 at = k.transform().position();
  h->Hit(10000);
  e.step();
  EXPECT_FALSE(ship) << "the ship itself is gone";
  ASSERT_TRUE(wake);
  EXPECT_EQ(k.transform().parent(), nullptr);
  EXPECT_NEAR((k.transform().position() - at).length(), 0, 1e-3);
  EXPECT_FALSE(k.ship);
  EXPECT_FALSE(k.hull);
  // All seven systems have to stop, bow and mirrored ones included; otherwise a wake would go on
  // forming where no ship is.
  for (eng::ParticleSystem* ps : {k.right.get(), k.left.get(), k.rightEnd.get(), k.leftEnd.get(), k.center.get(),
                                  k.bowRight.get(), k.bowLeft.get()})
    EXPECT_EQ(ps->emissionRate, 0) << ps->name();
  // Together with the second that follows, this encloses the 25 s: still there at about 24.5 s,
  // gone by about 25.5 s.
  e.stepSeconds(24.5);
  EXPECT_TRUE(wake) << "the particles out fade first";
  e.stepSeconds(1);
  EXPECT_FALSE(wake);
}

// ---------------------------------------------------------------- wrecks

class WreckTest : public FlightTest {};

TEST_F(WreckTest, SinkingShipAcceleratesAndGoesAtMinusFifty) {
  eng::SceneObject* o = e.world().createObject("wreck");
  o->transform().setPosition({10, 0, 10});
  auto* s = o->addComponent<SinkingShip>();
  const eng::Ref<eng::SceneObject> wreck(o);
  e.step();
  e.stepSeconds(10);
  // Speed grows by 0.1 m/s a second: after t seconds it is 0.1 t and the depth about 0.05 t^2.
  const auto t = static_cast<float>(e.world().time().time);
  EXPECT_NEAR(s->sinkSpeed, 0.1f * t, 0.01f);
  EXPECT_NEAR(o->transform().position().y, -0.05f * t * t, 0.1f);
  EXPECT_NEAR(o->transform().position().x, 10, 1e-3) << "it sinks straight down";
  // It also rolls: 1 degree a second about x and 5 about z.
  const eng::Vec3 up = o->transform().up();
  // After ten seconds the roll has reached some 10 and 50 degrees, so the bound is generous and
  // only rules out a wreck that stays upright.
  EXPECT_LT(up.y, 0.999f);
  // 50 m down takes about 31.6 s from the start.
  EXPECT_TRUE(e.stepUntil([&] { return !wreck; }, 40 * 30));
  EXPECT_NEAR(e.world().time().time, std::sqrt(50 / 0.05), 0.5);
}

TEST_F(WreckTest, SinkingShipBelowTheBottomGoesAtOnce) {
  eng::SceneObject* o = e.world().createObject("wreck");
  // Starts right at the limit, so the first step already carries it below. The limit is a plain
  // test of depth and doesn't need the wreck to have sunk there from the surface.
  o->transform().setPosition({0, -50, 0});
  o->addComponent<SinkingShip>();
  const eng::Ref<eng::SceneObject> wreck(o);
  e.step();
  EXPECT_FALSE(wreck);
}

TEST_F(WreckTest, BalloonWreckDriftsFallsTumblesAndGoesBelowMinusTen) {
  // Twenty wrecks with random speeds. The limits are checked on each of them, and the set gathers
  // the sideways speeds: a fixed or badly seeded draw would leave it with one entry.
  std::set<float> drifts;
  for (int n = 0; n < 20; ++n) {
    eng::SceneObject* o = e.world().createObject("baloon wreck");
    o->transform().setPosition({0, 200, 0});
    auto* b = o->addComponent<DestroyedBaloon>();
    e.step();
    EXPECT_LE(std::abs(b->fallingSpeed.x), 6);
    EXPECT_LE(std::abs(b->fallingSpeed.z), 6);
    EXPECT_LE(std::abs(b->rotateSpeed.x), 4);
    EXPECT_LE(std::abs(b->rotateSpeed.y), 12);
    EXPECT_LE(std::abs(b->rotateSpeed.z), 4);
    drifts.insert(b->fallingSpeed.x);
    e.world().destroy(o);
  }
  EXPECT_GT(drifts.size(), 10u) << "every wreck drifts its own way";

  eng::SceneObject* o = e.world().createObject("baloon wreck");
  o->transform().setPosition({0, 100, 0});
  auto* b = o->addComponent<DestroyedBaloon>();
  const eng::Ref<eng::SceneObject> wreck(o);
  // The loop above has already moved the clock on, so times are measured from here and not from
  // zero.
  const double t0 = e.world().time().time;
  e.step();
  const float vx = b->fallingSpeed.x;
  e.stepSeconds(2);
  const auto t = static_cast<float>(e.world().time().time - t0);
  // Falls at 6 m/s plus 4 m/s^2; sideways at its own constant speed.
  EXPECT_NEAR(b->fallingSpeed.y, -6 - 4 * t, 0.01f);
  EXPECT_NEAR(b->fallingSpeed.x, vx, 1e-5);
  // 100 m down to below -10 m: 6 t + 2 t^2 = 110 gives t = 6.1 s.
  EXPECT_TRUE(e.stepUntil([&] { return !wreck; }, 10 * 30));
  EXPECT_NEAR(e.world().time().time - t0, 6.1, 0.1);
}

// ---------------------------------------------------------------- damage on a material

class DamageMaterialTest : public FlightTest {
 protected:
  // Builds the usual layout of a unit, with the hull on the parent and the renderer and
  // DamageMaterial together on a child. The component therefore has to look upward for its hull.
  DamageMaterial& addDamageable(Hull& h) {
    eng::SceneObject* body = e.world().createObject("body");
    body->transform().setParent(&h.transform(), false);
    auto* r = body->addComponent<eng::MeshRenderer>();
    r->setSharedMaterial(std::make_shared<eng::Material>("World/Lit"));
    // Kept before anything asks the renderer for a material of its own, so it remains the one
    // shared between units, and a test can check that it stays undamaged.
    shared = r->sharedMaterial();
    rend = r;
    return *body->addComponent<DamageMaterial>();
  }
  // Reads the renderer's own material, the one that is drawn, and not the shared one.
  [[nodiscard]] float shown() const { return rend->material()->getFloat("_Damage"); }
  std::shared_ptr<eng::Material> shared;
  eng::Renderer* rend = nullptr;
};

TEST_F(DamageMaterialTest, ShowsOneAndAHalfTimesTheDamageUpToOneEveryPoll) {
  Hull& h = addHull(eParty::enemy, eHull::vehicle, {}, 100);
  DamageMaterial& d = addDamageable(h);
  e.stepFrames(3);
  EXPECT_EQ(d.hull.get(), &h) << "the hull of its unit, found on an ancestor";
  EXPECT_FLOAT_EQ(d.lastDamage, 0);
  EXPECT_FLOAT_EQ(shown(), 0);

  struct Case {
    int hp;
    float shown;
  };
  // At 34 of 100 the damage is 0.66 and 1.5 times that is 0.99, just under the cap; at 33 it would
  // be 1.005 and is held at 1. lastDamage keeps the plain share without the factor, so it reads
  // 0.67 there.
  const Case cases[] = {{80, 0.3f}, {50, 0.75f}, {34, 0.99f}, {33, 1}, {1, 1}};
  for (const Case& c : cases) {
    h.SetHP(c.hp);
    // A little longer than the interval, so that one read is certain to fall between setting the
    // hit points and checking them.
    e.stepSeconds(DamageMaterial::kInterval + 0.05);
    EXPECT_NEAR(shown(), c.shown, 1e-4) << c.hp;
    EXPECT_NEAR(d.lastDamage, 1 - c.hp / 100.0f, 1e-5);
  }
  EXPECT_FLOAT_EQ(shared->getFloat("_Damage"), 0) << "only the renderer's own copy changes";
}

TEST_F(DamageMaterialTest, ReadsOnlyEveryInterval) {
  Hull& h = addHull(eParty::enemy, eHull::vehicle, {}, 100);
  addDamageable(h);
  e.stepFrames(3);
  // Changed right after the first read. 0.5 s later the next one isn't due; 1.3 s later it has
  // passed, and 40 % damage shows as 0.4 * 1.5 = 0.6.
  h.SetHP(60);
  // The read after the first one comes 1.21 s later; a change in between waits for it.
  e.stepSeconds(0.5);
  EXPECT_FLOAT_EQ(shown(), 0);
  e.stepSeconds(0.8);
  EXPECT_NEAR(shown(), 0.6f, 1e-5);
}

TEST_F(DamageMaterialTest, WithoutHullOrRendererItWarnsAndDoesNothing) {
  eng::SceneObject* o = e.world().createObject("loose");
  auto* r = o->addComponent<eng::MeshRenderer>();
  r->setSharedMaterial(std::make_shared<eng::Material>("World/Lit"));
  o->addComponent<DamageMaterial>();
  // The opposite lack: a hull but no renderer, while the object above has a renderer but no hull.
  // Each is expected to warn once, and 3 s would hold further reads, so two warnings in all also
  // mean that neither repeats.
  Hull& h = addHull(eParty::enemy, eHull::vehicle, {}, 100, 0, "bare");
  h.object().addComponent<DamageMaterial>();
  e.stepSeconds(3);
  EXPECT_FLOAT_EQ(r->material()->getFloat("_Damage"), 0);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Warning), 2u);
}

// ---------------------------------------------------------------- the burning zeppelin

class ZeppelinDestroyedTest : public FlightTest {
 protected:
  ZeppelinDestroyed& addZeppelin(bool withHull) {
    eng::SceneObject* o = e.world().createObject("zeppelin");
    // Without a hull the component has nothing to watch, which is the state of a wreck. The member
    // hull then stays null and must not be used by the test.
    if (withHull) {
      hull = o->addComponent<Hull>();
      hull->maxHP = hull->HP = 100;
    }
    auto* r = o->addComponent<eng::MeshRenderer>();
    r->setSharedMaterial(std::make_shared<eng::Material>("World/Lit"));
    smoke = e.world().createObject("smoke");
    smoke->transform().setParent(&o->transform(), false);
    // Hidden at first, so seeing it active later shows that the burning switched it on.
    smoke->setActive(false);
    burning = std::make_shared<eng::Material>("World/Lit");
    burning->name = "Burning";
    // Three different colour values and an alpha of 0: the burn should raise the alpha alone, and
    // any mix-up of the channels would show.
    burning->setColor("_Color1", eng::Color{1, 0.5f, 0.2f, 0});
    auto* z = o->addComponent<ZeppelinDestroyed>();
    z->mat = burning;
    z->rend = r;
    z->smoke = smoke;
    return *z;
  }
  Hull* hull = nullptr;
  eng::SceneObject* smoke = nullptr;
  std::shared_ptr<eng::Material> burning;
};

TEST_F(ZeppelinDestroyedTest, AliveItStaysAsItIs) {
  ZeppelinDestroyed& z = addZeppelin(true);
  e.stepSeconds(3);
  // Three seconds with full hit points. Every outward sign is checked, not only the flag: the
  // smoke, the material on the renderer and the progress of the fire.
  EXPECT_FALSE(z.work);
  EXPECT_FALSE(smoke->ownActive());
  EXPECT_NE(z.rend->sharedMaterial(), burning);
  EXPECT_EQ(z.fire, 0);
}

TEST_F(ZeppelinDestroyedTest, BurnReachesPointNineNearNineSecondsAndStays) {
  ZeppelinDestroyed& z = addZeppelin(true);
  e.step();
  // Sets the hit points directly instead of dealing a hit, so the test controls just the value the
  // component watches.
  hull->SetHP(0);
  e.step();
  ASSERT_TRUE(z.work);
  EXPECT_TRUE(smoke->ownActive());
  // Asks the renderer again at each call, so it reads the current material and not a copy from
  // before the swap.
  const auto alpha = [&] { return z.rend->material()->getColor("_Color1"); };
  EXPECT_EQ(z.rend->material()->name, "Burning (Instance)") << "the renderer wears the burning material";
  // The alpha rises by about 0.1 a second: 0.45 after 4.5 s and 0.88 after 8.8 s. At 9.2 s it
  // would be 0.92 but is held at 0.9, which is why exact equality is asked for from then on.
  e.stepSeconds(4.5);
  EXPECT_NEAR(alpha().a, 0.45f, 0.01f);
  e.stepSeconds(4.3);
  EXPECT_LT(alpha().a, 0.9f) << "not before about 9 s";
  e.stepSeconds(0.4);
  EXPECT_FLOAT_EQ(alpha().a, 0.9f);
  e.stepSeconds(5);
  EXPECT_FLOAT_EQ(alpha().a, 0.9f) << "and stays there";
  EXPECT_FLOAT_EQ(alpha().r, 1) << "colour kept, only the alpha burns";
  EXPECT_FLOAT_EQ(alpha().g, 0.5f);
  EXPECT_FLOAT_EQ(burning->getColor("_Color1").a, 0) << "the shared material is untouched";
}

TEST_F(ZeppelinDestroyedTest, WithoutHullItBurnsFromTheStart) {
  // The wreck copy of a zeppelin has no hull: it burns at once.
  ZeppelinDestroyed& z = addZeppelin(false);
  e.step();
  EXPECT_TRUE(z.work);
  EXPECT_TRUE(smoke->ownActive());
}

// ---------------------------------------------------------------- scenery

class SceneryTest : public FlightTest {};

TEST_F(SceneryTest, WindsockBonesSwingInATravellingWave) {
  eng::SceneObject* root = e.world().createObject("windsock");
  auto* w = root->addComponent<Windsock>();
  w->strength = 3;
  // Each bone is hung below the one before, as in a real chain, so the rotations have to be
  // written and compared in local space.
  eng::Transform* parent = &root->transform();
  for (int k = 0; k < 3; ++k) {
    eng::SceneObject* b = e.world().createObject("bone");
    b->transform().setParent(parent, false);
    // A twist about z that the swing has to leave alone; it reappears as the 15 in the expected
    // rotation.
    b->transform().setLocalEulerAngles({0, 0, 15});
    w->bones.emplace_back(b);
    parent = &b->transform();
  }
  w->bones.emplace_back(nullptr);  // a missing bone is skipped
  e.stepFrames(20);
  const auto t = static_cast<float>(e.world().time().time);
  for (int k = 0; k < 3; ++k) {
    // The swing grows along the chain and lags by 0.3 radians a bone: with strength 3 the first
    // bone reaches 6 degrees and the third 12. The x angle gets half of the y angle.
    const float wv = 3.0f * static_cast<float>(k + 2) * std::sin(t * 0.3f + 0.3f * static_cast<float>(k));
    const eng::Quat expect = eng::Quat::euler({0.5f * wv, wv, 15});
    const eng::Quat got = w->bones[static_cast<std::size_t>(k)]->transform().localRotation();
    // The absolute value is taken because a quaternion and its negative describe the same
    // rotation, so a dot product near -1 is a match too.
    EXPECT_GT(std::abs(eng::Quat::dot(expect, got)), 0.99999f) << k;
  }
}

TEST_F(SceneryTest, BalloonPitchIsAWholeDegreeFromMinusThirtyToNine) {
  std::set<int> seen;
  // The range has 40 whole degrees. With even draws the chance that a given end is missing after
  // 300 tries is (39/40)^300, about 0.05 %, so the check for both ends at the bottom hardly fails
  // by luck.
  for (int n = 0; n < 300; ++n) {
    eng::SceneObject* o = e.world().createObject("baloon");
    o->transform().setLocalEulerAngles({0, 40, 0});
    o->addComponent<BaloonPitch>();
    e.step();
    const eng::Vec3 a = o->transform().localEulerAngles();
    // Angles may come back as 0 to 360, so 330 is turned into -30 before the range is checked.
    const float pitch = a.x > 180 ? a.x - 360 : a.x;
    const int whole = static_cast<int>(std::lround(pitch));
    EXPECT_NEAR(pitch, static_cast<float>(whole), 1e-3);
    EXPECT_GE(whole, -30);
    EXPECT_LE(whole, 9);
    EXPECT_NEAR(a.y, 40, 1e-3) << "heading kept";
    seen.insert(whole);
    e.world().destroy(o);
  }
  EXPECT_TRUE(seen.count(-30) && seen.count(9)) << "both ends come up";
}

// ---------------------------------------------------------------- particles

class ParticleTrailTest : public FlightTest {};

TEST_F(ParticleTrailTest, JumpsOverAHundredMetresCarryTheTrail) {
  struct Case {
    float jump;
    bool carried;
  };
  // The jump must be more than 100 m: exactly 100 is still treated as ordinary movement and leaves
  // the trail behind.
  const Case cases[] = {{99, false}, {100, false}, {101, true}};
  for (const Case& c : cases) {
    eng::SceneObject* owner = e.world().createObject("plane");
    owner->transform().setPosition({0, 300, 0});
    eng::ParticleSystem& ps = addSystem(*owner, "trail", {});
    ps.emissionRate = 30;
    eng::ParticleSystem& local = addSystem(*owner, "local", {});
    // The counterpart to the first system. Its particles are stored relative to the plane, so
    // moving them as well would carry them twice.
    local.simulateInWorldSpace = false;
    local.emissionRate = 30;
    auto* m = owner->addComponent<ParticleMover>();
    // The null entry is deliberate: the list may have gaps, and the systems beside them still have
    // to be handled.
    m->particle = {&ps, &local, nullptr};
    e.stepFrames(10);
    ASSERT_GT(ps.particleCount(), 0);
    ASSERT_GT(local.particleCount(), 0);
    // The oldest values of one particle, noted before the jump. Its velocity is needed too,
    // because the step that carries it also moves it along its own path.
    const eng::Vec3 before = ps.particles().front().position;
    const eng::Vec3 localBefore = local.particles().front().position;
    const eng::Vec3 vel = ps.particles().front().velocity;
    const eng::Vec3 localVel = local.particles().front().velocity;
    owner->transform().setPosition({c.jump, 300, 0});
    e.step();
    SCOPED_TRACE(c.jump);
    // What is left after the start position and the particle's own flight are taken away is the
    // carrying alone: 101 m in the last case, nothing in the others.
    const eng::Vec3 moved = ps.particles().front().position - before - vel * kDt;
    EXPECT_NEAR(moved.x, c.carried ? c.jump : 0, 0.05f);
    const eng::Vec3 localMoved = local.particles().front().position - localBefore - localVel * kDt;
    EXPECT_NEAR(localMoved.x, 0, 0.05f) << "a local-space trail rides along by itself";
    // The stored position is updated after small moves as well as jumps. If it weren't, several
    // short moves would add up to a false jump.
    EXPECT_NEAR(m->lastPos.x, c.jump, 1e-4);
    e.world().destroy(owner);
    e.step();
  }
}

TEST_F(ParticleTrailTest, ResetOnEnableRestartsFromTheSecondShow) {
  eng::SceneObject* o = e.world().createObject("flash");
  auto* ps = o->addComponent<eng::ParticleSystem>();
  ps->emissionRate = 30;
  auto* r = o->addComponent<ResetParticleOnEnable>();
  e.step();
  EXPECT_EQ(r->particle.get(), ps) << "the first show only finds the system";
  // About a second of running, so the time and the particle count are clearly above zero and a
  // rewind can be seen.
  e.stepFrames(30);
  const float running = ps->time();
  EXPECT_GT(running, 0.5f);
  EXPECT_GT(ps->particleCount(), 0);
  o->setActive(false);
  // Stopped while hidden, so that playing again can only come from the restart on show. No step
  // follows the show, which means the checks see what enabling did by itself.
  ps->stop();
  o->setActive(true);
  EXPECT_LT(ps->time(), 0.01f) << "rewound";
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ParticleTrailTest, BoneTestSceneSwitchesLevelOfDetailOffAndBonesOn) {
  // The switch is static, so it is put back before the test, to prove that the component sets it,
  // and again after, so later tests run with level of detail on.
  L_O_D::resetStatics();
  e.world().createObject("test")->addComponent<TestPlaneBones>();
  EXPECT_TRUE(L_O_D::off);
  EXPECT_TRUE(PlaneBody::testBones);
  L_O_D::resetStatics();
}

// ---------------------------------------------------------------- shipped templates

class DestructionContentTest : public FlightTest {
 protected:
  // The effects manager is static and could still refer to objects of an earlier test's world, so
  // it is cleared on both sides of each test.
  DestructionContentTest() { FX_Manager::resetStatics(); }
  ~DestructionContentTest() override { FX_Manager::resetStatics(); }
  // Returns null when the template can't be loaded, which callers check before they use the
  // object.
  eng::SceneObject* place(const std::string& path, eng::Vec3 pos) {
    auto t = e.resources().load<eng::Template>(path);
    if (!t) return nullptr;
    return e.world().instantiate(*t, &pos);
  }
};

TEST_F(DestructionContentTest, ShipsWakeAndLeaveASinkingWreck) {
  for (const char* nation : {"en", "ger", "rus", "us", "jap"}) {
    for (const char* kind : {"ship_1", "boat_1", "cutter_1", "destroyer_1", "cruiser_1", "carrier_1"}) {
      const std::string path = std::string("UNITS/") + nation + "/" + kind;
      // Not every nation has every kind of ship. A missing template is passed over; one that
      // exists has to meet all the checks.
      if (!e.resources().exists<eng::Template>(path)) continue;
      SCOPED_TRACE(path);
      eng::SceneObject* o = place(path, {0, 0, 0});
      ASSERT_TRUE(o);
      auto* k = o->getComponentInChildren<Killwater>();
      ASSERT_TRUE(k);
      EXPECT_TRUE(k->right && k->rightEnd && k->center && k->bowRight && k->bowLeft);
      Hull* h = o->getComponent<Hull>();
      ASSERT_TRUE(h && h->destroyedObject);
      EXPECT_TRUE(h->destroyedObject->getComponent<SinkingShip>());
      EXPECT_FALSE(h->destroyedObject->ownActive()) << "the wreck waits hidden";
      // The wake links itself to the hull only once it has found the ship, a frame after its
      // start, so the link can't be checked right after placing.
      e.stepFrames(3);
      EXPECT_EQ(h->destroyCallbackGO.get(), &k->object());
      // The hidden wreck is part of the placed unit, yet this search doesn't return it. A wreck
      // found after the hit is therefore one that was made active by the loss.
      EXPECT_TRUE(e.world().findComponents<SinkingShip>(false).empty());
      h->Hit(1e6f);
      e.step();
      const auto sinking = e.world().findComponents<SinkingShip>(false);
      ASSERT_EQ(sinking.size(), 1u) << "a wreck sinks";
      EXPECT_LT(sinking[0]->transform().position().y, 0);
      EXPECT_EQ(k->transform().parent(), nullptr) << "the wake stays behind";
      // The wreck would sink for half a minute and the wake stay for 25 s. Both are removed now,
      // since the next ship expects exactly one wreck in the world.
      for (SinkingShip* s : e.world().findComponents<SinkingShip>(false)) e.world().destroy(&s->object());
      for (Killwater* w : e.world().findComponents<Killwater>(true)) e.world().destroy(&w->object());
      e.step();
    }
  }
}

TEST_F(DestructionContentTest, BalloonsTiltAndFallZeppelinsBurn) {
  for (const char* nation : {"en", "ger", "rus", "us", "jap"}) {
    const std::string path = std::string("UNITS/") + nation + "/baloon_1";
    SCOPED_TRACE(path);
    eng::SceneObject* o = place(path, {0, 200, 0});
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->getComponentInChildren<BaloonPitch>());
    Hull* h = o->getComponent<Hull>();
    ASSERT_TRUE(h && h->destroyedObject);
    EXPECT_TRUE(h->destroyedObject->getComponent<DestroyedBaloon>());
    // One step before the hit lets the unit's components start, so the loss runs as it would in
    // play.
    e.step();
    h->Hit(1e6f);
    e.step();
    const auto falling = e.world().findComponents<DestroyedBaloon>(false);
    ASSERT_EQ(falling.size(), 1u);
    EXPECT_LT(falling[0]->transform().position().y, 200);
    // The next nation's balloon expects to be the only one falling, and this wreck would need
    // several seconds to reach the ground.
    e.world().destroy(&falling[0]->object());
    e.step();
  }
  eng::SceneObject* z = place("UNITS/ger/zeppelin_1", {0, 300, 0});
  ASSERT_TRUE(z);
  Hull* h = z->getComponent<Hull>();
  ASSERT_TRUE(h && h->destroyedObject);
  e.step();
  h->Hit(1e6f);
  e.step();
  const auto burning = e.world().findComponents<ZeppelinDestroyed>(false);
  ASSERT_EQ(burning.size(), 1u);
  ZeppelinDestroyed& b = *burning[0];
  EXPECT_TRUE(b.work);
  // The references are checked before use, because here they come from the shipped template and
  // not from the test.
  ASSERT_TRUE(b.smoke && b.rend && b.mat);
  EXPECT_TRUE(b.smoke->activeInHierarchy());
  EXPECT_TRUE(b.rend->material()->hasProperty("_Color1"));
  // Past the 9 s at which the alpha reaches its limit, counted from the step after the hit, as the
  // wreck has no hull to wait for.
  e.stepSeconds(9.2);
  EXPECT_FLOAT_EQ(b.rend->material()->getColor("_Color1").a, 0.9f);
  EXPECT_TRUE(b.object().getComponent<DestroyedBaloon>()) << "the burning wreck falls";
}

TEST_F(DestructionContentTest, DamageableUnitsShowDamageThroughTheirShader) {
  eng::SceneObject* o = place("UNITS/ger/tank_1", {0, 0, 0});
  ASSERT_TRUE(o);
  auto* d = o->getComponentInChildren<DamageMaterial>();
  ASSERT_TRUE(d);
  e.stepFrames(2);
  ASSERT_TRUE(d->r);
  EXPECT_TRUE(d->r->material()->shader()->name() == "World/Damaged");
  // Half the hit points give a damage of 0.5, shown as 0.5 * 1.5 = 0.75. The halving is a whole
  // division, so the exact figure holds for an even maximum.
  o->getComponent<Hull>()->SetHP(o->getComponent<Hull>()->maxHP / 2);
  // Longer than the 1.21 s between two reads, so the new hit points have been seen by then.
  e.stepSeconds(1.3);
  EXPECT_NEAR(d->r->material()->getFloat("_Damage"), 0.75f, 1e-4);
}

}  // namespace
