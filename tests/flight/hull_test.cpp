// The damage model: armour, truncation, immunity, smoke at low health, one destruction per hull
// with the kill credit fixed at launch, the "Destroyed" callback, wrecks and sinking ruins.
#include "flight/hull.hpp"

#include <limits>

#include "engine/scene/message.hpp"
#include "flight/flight_fixture.hpp"
#include "flight/missile.hpp"
#include "flight/plane_loss.hpp"

// Counts the messages a hull sends to its own object and to its callback object.
class HitProbe : public eng::Component {
  ENG_COMPONENT(HitProbe, eng::Component)
 public:
  int wasHit = 0;
  int destroyed = 0;
  void WasHit() { ++wasHit; }
  void Destroyed() { ++destroyed; }
};
// The hull reaches these methods by message name, so the strings must match the names it sends;
// otherwise the counters would stay at zero.
ENG_REFLECT(HitProbe) {
  t.message("WasHit", &HitProbe::WasHit);
  t.message("Destroyed", &HitProbe::Destroyed);
}

namespace {

// Collects each reported enemy loss in the order of destruction. The callback writes into this
// fixture, so tests need only look at the list.
class HullTest : public FlightTest {
 protected:
  struct Loss {
    // Kept for comparing addresses. The object may be gone after the next step, so it must not be
    // followed then.
    const Hull* hull;
    bool byPlayer;
  };
  HullTest() {
    Hull::enemyDestroyedListeners.push_back([this](Hull& h, bool byPlayer) { losses.push_back({&h, byPlayer}); });
  }
  std::vector<Loss> losses;
};

// A normal hit costs max(1, damage - armour) and sends "WasHit": 3 against armour 5 costs 1. A hit
// that ignores armour costs the plain damage, sends no message and does nothing below 1 point.
TEST_F(HullTest, ArmourTruncationAndImmunity) {
  struct Case {
    const char* what;
    int hp, armor;
    bool immune, noArmor;
    float dam;
    int hpAfter, wasHit;
  };
  // What is truncated is the remaining total, not the damage: 10 - 2.7 = 7.3 becomes 7, where
  // truncating the damage first would leave 8.
  const Case cases[] = {
      {"armour 5 leaves the minimum of 1", 100, 5, false, false, 3, 99, 1},
      {"the same hit ignoring armour", 100, 5, false, true, 3, 97, 0},
      {"armour-ignoring hit below 1 does nothing", 100, 0, false, true, 0.5f, 100, 0},
      {"the result is truncated", 10, 0, false, false, 2.7f, 7, 1},
      {"armour subtracts from bigger hits", 100, 2, false, false, 10, 92, 1},
      {"an immune hull takes nothing", 100, 0, true, false, 50, 100, 0},
  };
  for (const Case& c : cases) {
    Hull& h = addHull(eParty::enemy, eHull::vehicle, {}, c.hp, c.armor);
    auto* probe = h.object().addComponent<HitProbe>();
    // The step fills the hit points from the case's maximum; a hit before it would be overwritten.
    e.step();
    h.immune = c.immune;
    if (c.noArmor)
      h.HitNoArmor(c.dam);
    else
      h.Hit(c.dam);
    EXPECT_EQ(h.GetHP(), c.hpAfter) << c.what;
    EXPECT_EQ(probe->wasHit, c.wasHit) << c.what;
  }
  EXPECT_TRUE(losses.empty());
}

// One NaN in the hit points would make each later comparison false and the hull impossible to
// destroy, so such hits are dropped before any arithmetic: no damage, no "WasHit" and a single
// warning for all seven.
TEST_F(HullTest, DamageThatIsNotAFiniteNumberIsIgnoredWithOneWarning) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float dam;
    bool noArmor;
  };
  const Case cases[] = {{"NaN", kNaN, false},          {"NaN ignoring armour", kNaN, true},
                        {"+inf", kInf, false},         {"+inf ignoring armour", kInf, true},
                        {"-inf", -kInf, false},        {"-inf ignoring armour", -kInf, true},
                        {"negative NaN", -kNaN, false}};
  Hull& h = addHull(eParty::enemy, eHull::vehicle, {}, 100, 3);
  auto* probe = h.object().addComponent<HitProbe>();
  e.step();
  for (const Case& c : cases) {
    if (c.noArmor)
      h.HitNoArmor(c.dam);
    else
      h.Hit(c.dam);
    EXPECT_EQ(h.GetHP(), 100) << c.what;
    EXPECT_EQ(probe->wasHit, 0) << c.what;
  }
  EXPECT_TRUE(h.IsAlive());
  EXPECT_TRUE(losses.empty());
  EXPECT_EQ(e.log().countContaining("Hull: a hit of"), 1u) << "one warning, not one per hit";
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Warning), 1u);

  // Finite hits far beyond any hit points destroy the hull, whose HP stops at the smallest int.
  struct Huge {
    float dam;
    bool noArmor;
  };
  // 100 - 3e9 lies below the smallest int, and converting such a float is undefined in C++. The
  // result is therefore held at the lowest int, and the hull counts as destroyed.
  for (const Huge& c : {Huge{1e30f, false}, Huge{std::numeric_limits<float>::max(), true}, Huge{3e9f, true}}) {
    Hull& big = addHull(eParty::enemy, eHull::vehicle, {}, 100);
    e.step();
    if (c.noArmor)
      big.HitNoArmor(c.dam);
    else
      big.Hit(c.dam);
    EXPECT_FALSE(big.IsAlive()) << c.dam;
    EXPECT_EQ(big.GetHP(), std::numeric_limits<int>::min()) << c.dam;
  }
  EXPECT_EQ(losses.size(), 3u) << "each destroyed once";
  // A huge negative hit is still at least 1 point through the armour rule, and nothing without it.
  Hull& last = addHull(eParty::enemy, eHull::vehicle, {}, 100);
  e.step();
  // The armour rule raises any smaller finite value to 1, a negative one too, so 100 becomes 99.
  // Without armour a negative hit falls under the 1 point limit and cannot heal.
  last.Hit(-1e30f);
  EXPECT_EQ(last.GetHP(), 99);
  last.HitNoArmor(-1e30f);
  EXPECT_EQ(last.GetHP(), 99);
}

// 80 - 30 - 10 leaves 40, which is half of the maximum both as hit points left and as damage
// taken. The messages pass ints to methods that also take fractions, so the argument has to be
// converted on the way.
TEST_F(HullTest, FirstFrameFillsHitPointsAndMessagesCarryWholeNumbers) {
  Hull& h = addHull(eParty::enemy, eHull::ship, {}, 80);
  h.HP = 5;  // a value set before the first frame is overwritten
  e.step();
  EXPECT_EQ(h.GetHP(), 80);
  eng::sendMessage(h.object(), "Hit", 30);
  eng::sendMessage(h.object(), "HitNoArmor", 10);
  EXPECT_EQ(h.GetHP(), 40);
  EXPECT_FLOAT_EQ(h.GetHPPercent(), 0.5f);
  EXPECT_FLOAT_EQ(h.GetDamage(), 0.5f);
  eng::sendMessage(h.object(), "RepairHull");
  EXPECT_EQ(h.GetHP(), 80);
}

// A destroyed hull lives on until the end of the frame and can still be hit. The callback, the
// loss report and the removal from the registry must nevertheless happen a single time.
TEST_F(HullTest, DestructionHappensOnceAndTellsTheCallback) {
  eng::SceneObject* spawner = e.world().createObject("spawner");
  auto* probe = spawner->addComponent<HitProbe>();
  Hull& h = addHull(eParty::enemy, eHull::vehicle, {}, 10);
  eng::sendMessage(h.object(), "SetDestroyCallback", eng::Ref<eng::SceneObject>(spawner));
  e.step();
  ASSERT_EQ(HullManager::num, 1);
  // The reference turns empty when the hull is removed, which makes the removal testable without
  // touching the dead object.
  const eng::Ref<Hull> ref(&h);

  h.Hit(25);
  EXPECT_EQ(probe->destroyed, 1);
  EXPECT_EQ(HullManager::num, 0) << "a destroyed hull leaves the registry at once";
  EXPECT_EQ(HullManager::CountEnemy(), 0);
  h.Hit(25);
  h.HitNoArmor(25);
  EXPECT_EQ(probe->destroyed, 1) << "further hits are ignored";
  ASSERT_EQ(losses.size(), 1u);
  EXPECT_FALSE(losses[0].byPlayer) << "no projectile: no kill credit";
  e.step();
  EXPECT_FALSE(ref) << "the object is removed at the end of the frame";
}

// A shot stores at launch whether its launcher is the flown plane. Asking at the moment of impact
// would get both planes wrong here, because the player has changed over by then: the first kill
// would lose its credit and the wingman's would gain it.
TEST_F(HullTest, KillCreditIsFixedAtLaunch) {
  PlaneBody& flown = spawn("Planes/Af__Sopwith_Camel");
  PlaneBody& wingman = spawn("Planes/Af__Sopwith_Pup");
  PlaneBody::flownPlane = eng::Ref<PlaneBody>(&flown);
  Hull& a = addHull(eParty::enemy, eHull::plane, {0, 0, 500}, 10);
  Hull& b = addHull(eParty::enemy, eHull::plane, {0, 0, 600}, 10);
  Hull& turretTarget = addHull(eParty::enemy, eHull::vehicle, {0, 0, 700}, 10);
  Hull& ownSide = addHull(eParty::friend_, eHull::vehicle, {0, 0, 800}, 10);
  e.step();

  // These shots are never flown. They only carry the credit, while the damage is given to Hit2
  // directly.
  auto* playerShot = e.world().createObject("shot1")->addComponent<Missile>();
  playerShot->SetLauncher(&flown.object(), eParty::friend_);
  auto* wingmanShot = e.world().createObject("shot2")->addComponent<Missile>();
  wingmanShot->SetLauncher(&wingman.object(), eParty::friend_);
  // The player changes planes while the first shot is in the air.
  PlaneBody::flownPlane = eng::Ref<PlaneBody>(&wingman);
  a.Hit2(playerShot, 50);
  b.Hit2(wingmanShot, 50);
  // Without a projectile nobody can be credited, but the loss is still reported and counted.
  turretTarget.Hit2(nullptr, 50);
  ownSide.Hit2(playerShot, 50);

  ASSERT_EQ(losses.size(), 3u) << "only enemy losses are reported";
  EXPECT_EQ(Achievements::destroyedFighters, 2) << "the career counts every enemy loss, whoever made it";
  EXPECT_EQ(Achievements::destroyedVechicles, 1) << "the own side's truck is not counted";
  EXPECT_EQ(losses[0].hull, &a);
  EXPECT_TRUE(losses[0].byPlayer);
  EXPECT_EQ(losses[1].hull, &b);
  EXPECT_FALSE(losses[1].byPlayer) << "the credit was the wingman's when it was launched";
  EXPECT_EQ(losses[2].hull, &turretTarget);
  EXPECT_FALSE(losses[2].byPlayer);
  EXPECT_FALSE(ownSide.IsAlive());
}

TEST_F(HullTest, PlanesSmokeBelowFortyPercentAndFallWhenDestroyed) {
  PlaneBody::missionOn = true;
  PlaneBody& p = spawn("Planes/Af__Sopwith_Camel", {0, 400, 0});
  e.step();
  Hull* h = p.getComponent<Hull>();
  ASSERT_NE(h, nullptr);
  const int full = h->maxHP;
  // One point above the limit, then one below it. With 300 hit points, 179 are taken and 121 left
  // (40.3 percent); two more leave 119 (39.7 percent), and the smoke starts.
  h->HitNoArmor(static_cast<float>(full) * 0.6f - 1);
  EXPECT_FALSE(p.smoking);
  h->HitNoArmor(2);
  EXPECT_TRUE(p.smoking);
  // Taken before the fatal hit, as the plane's object is gone a few frames later.
  const eng::Ref<eng::SceneObject> plane(&p.object());
  h->HitNoArmor(static_cast<float>(full));
  EXPECT_EQ(HullManager::num, 0);
  e.stepFrames(3);
  // The template's hidden wreck takes over: the plane object goes and the wreck falls on.
  EXPECT_FALSE(plane.get()) << "the plane is handed over to its wreck";
  const std::vector<PlaneDestroyed*> wrecks = e.world().findComponents<PlaneDestroyed>(false);
  ASSERT_EQ(wrecks.size(), 1u);
  const float y = wrecks[0]->transform().position().y;
  EXPECT_GT(y, 300.0f);
  // The first height is only a starting value; the wreck has to be lower after 30 more frames.
  e.stepFrames(30);
  EXPECT_LT(wrecks[0]->transform().position().y, y) << "and falls";
}

TEST_F(HullTest, WreckIsShownAndRuinsSink) {
  // Set up as a scene file would: the fields are in place before the hull wakes.
  eng::SceneObject* o = e.world().createObject("house");
  // Inactive while it is set up, so that the hull wakes at setActive(true) and finds its fields
  // filled in. Otherwise it could not hide the wreck on waking.
  o->setActive(false);
  o->transform().setPosition({10, 0, 20});
  eng::SceneObject* ruin = e.world().createObject("ruin");
  // With false the ruin keeps its local position of zero and so sits exactly on the house, which
  // is where the copy is expected below.
  ruin->transform().setParent(&o->transform(), false);
  Hull& house = *o->addComponent<Hull>();
  house.hullType = eHull::building;
  house.maxHP = 5;
  house.destroyedObject = eng::Ref<eng::SceneObject>(ruin);
  house.hideWreck = true;
  house.fallDownBuilding = true;
  o->setActive(true);
  e.step();
  EXPECT_FALSE(ruin->activeInHierarchy()) << "the placed wreck is hidden on creation";

  house.Hit(10);
  // The placed ruin serves as a pattern: it stays hidden and a copy is shown in its stead. The
  // copy has to be independent of the house, since it is still there after the house has sunk and
  // been removed.
  eng::SceneObject* copy = e.world().find("ruin(Clone)");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_NEAR((copy->transform().position() - eng::Vec3{10, 0, 20}).length(), 0.0f, 1e-4f);

  const eng::Ref<Hull> ref(&house);
  float lastY = house.transform().position().y;
  e.step();
  ASSERT_TRUE(ref);
  EXPECT_LT(house.transform().position().y, lastY) << "the ruin sinks";
  // 8 m/s growing by 25 m/s^2 reaches -50 m in about 1.7 s.
  EXPECT_TRUE(e.stepUntil([&] { return !ref; }, 90));
  EXPECT_TRUE(e.world().find("ruin(Clone)")) << "the wreck copy stays";
}

TEST_F(HullTest, ExplosionFliesWithAPlaneAndBalloonsFloatInTheHangar) {
  std::vector<std::pair<std::string, eng::Vec3>> shown;
  // Replaces the effect player by a recorder, so the kind and the velocity can be checked without
  // showing anything.
  PlaneBody::playEffect = [&](eFX kind, eng::Vec3, eng::Vec3 v) { shown.emplace_back(eng::enumName(kind), v); };
  Hull& tank = addHull(eParty::enemy, eHull::vehicle, {0, 0, 0}, 10);
  tank.expl = eFX::vechicleExplosion;
  PlaneBody::missionOn = true;
  PlaneBody& p = spawn("Planes/Af__Sopwith_Camel", {0, 300, 0});
  e.step();
  Hull* planeHull = p.getComponent<Hull>();
  planeHull->expl = eFX::planeExplosion;
  tank.Hit(100);
  planeHull->Hit(100000);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].first, "vechicleExplosion");
  EXPECT_EQ(shown[0].second, (eng::Vec3{}));
  EXPECT_EQ(shown[1].first, "planeExplosion");
  EXPECT_NEAR(shown[1].second.z, p.speed, 1e-3f) << "moving with the nose at the plane's speed";

  PlaneBody::missionOn = false;
  // With no mission running, a balloon is lifted from the ground to a whole height from 55 to 94.
  // Ten are made because the height may differ from one to the next.
  for (int i = 0; i < 10; ++i) {
    Hull& b = addHull(eParty::friend_, eHull::baloon, {5, 0, 5});
    e.step();
    const float y = b.transform().position().y;
    EXPECT_GE(y, 55.0f);
    EXPECT_LE(y, 94.0f);
    EXPECT_EQ(y, std::floor(y));
  }
}

// Covers the messages that change sides. The reset turns an enemy into a neutral but leaves a
// friendly hull as it is, and SetParty takes the party as a plain int.
TEST_F(HullTest, NamesPartiesAndWrongParty) {
  Hull& h = addHull(eParty::all, eHull::ship, {}, 10, 0, "Boat");
  e.step();
  EXPECT_TRUE(e.log().contains("Wrong party: all on modelBoat"));
  EXPECT_EQ(h.GetName(), "tship");
  EXPECT_EQ(h.GetInfoText(), "tHull:     10");
  h.party = eParty::enemy;
  eng::sendMessage(h.object(), "ResetPartyIfEnemy");
  EXPECT_EQ(h.party, eParty::none);
  eng::sendMessage(h.object(), "SetParty", static_cast<int>(eParty::friend_));
  eng::sendMessage(h.object(), "ResetPartyIfEnemy");
  EXPECT_EQ(h.party, eParty::friend_);
  eng::sendMessage(h.object(), "SetObjective", true);
  eng::sendMessage(h.object(), "SetPlayerTeam");
  EXPECT_TRUE(h.isObjective);
  EXPECT_TRUE(h.IsPlayerTeam());
  const eng::Transform* child = &e.world().createObject("mast")->transform();
  const_cast<eng::Transform*>(child)->setParent(&h.transform());
  // The mast has no hull of its own, so the search climbs to its parent.
  EXPECT_EQ(Hull::Get(child), &h) << "a collider's hull is found on its nearest ancestor";
  EXPECT_EQ(Hull::Get(nullptr), nullptr);
}

}  // namespace
