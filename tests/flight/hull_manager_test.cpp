// The target registries: capacity, dense removal, removed objects reading as none, the target
// queries by side, kind, distance, attack score and view, splash damage and the plane list.
#include "flight/hull_manager.hpp"

#include <limits>

#include "engine/physics/collider.hpp"
#include "engine/scene/layers.hpp"
#include "flight/flight_fixture.hpp"

namespace {

using HullManagerTest = FlightTest;

// Fills the 256 places, then frees number 7. One hull too many logs a line and stays unlisted
// although the hull itself exists. When a place is freed, the last entry (255) moves into it and
// the count drops to 255, so the next hull added lands in place 255.
TEST_F(HullManagerTest, CapacityAndDenseRemoval) {
  std::vector<Hull*> hulls;
  for (int i = 0; i < HullManager::kMaxHulls; ++i) hulls.push_back(&addHull(eParty::enemy, eHull::vehicle));
  EXPECT_EQ(HullManager::num, 256);
  EXPECT_FALSE(e.log().contains("Too many hulls?"));
  Hull& extra = addHull(eParty::enemy, eHull::vehicle);
  EXPECT_TRUE(e.log().contains("Too many hulls?"));
  EXPECT_EQ(HullManager::num, 256);
  // The first frame sets the hit points to their maximum, so the hit below has to wait for it.
  e.step();
  extra.Hit(1000);  // an unlisted hull can still be damaged
  EXPECT_FALSE(extra.IsAlive());

  // The object goes during the step, so the count is read after it. The extra hull was destroyed
  // as well but never held a place, which is why the count falls by one and not two. From here on
  // hulls[7] must not be followed.
  e.world().destroy(&hulls[7]->object());
  e.step();
  EXPECT_EQ(HullManager::num, 255) << "a removed object leaves the registry";
  Hull& next = addHull(eParty::enemy, eHull::vehicle);
  EXPECT_EQ(HullManager::num, 256);
  EXPECT_EQ(HullManager::data[7].get(), hulls[255]) << "the last entry moved into the free place";
  EXPECT_EQ(HullManager::data[255].get(), &next);
}

// Index 0 is the edge case: it is a real place and must not be taken for "not found". From a, b, c
// the removal of a gives c, b and an empty third place.
TEST_F(HullManagerTest, RemovingEntryZeroMovesTheLastIntoIt) {
  Hull& a = addHull(eParty::enemy, eHull::vehicle);
  Hull& b = addHull(eParty::enemy, eHull::vehicle);
  Hull& c = addHull(eParty::enemy, eHull::vehicle);
  ASSERT_EQ(HullManager::data[0].get(), &a);
  HullManager::Remove(&a);
  EXPECT_EQ(HullManager::num, 2);
  EXPECT_EQ(HullManager::data[0].get(), &c);
  EXPECT_EQ(HullManager::data[1].get(), &b);
  // The place given up by the last entry has to be cleared, or c would be referred to twice.
  EXPECT_FALSE(HullManager::data[2]);
  HullManager::Remove(&a);  // not listed: nothing
  EXPECT_EQ(HullManager::num, 2);
}

TEST_F(HullManagerTest, QueriesBeforeAnyRegistrationAndWithoutAnAskingHull) {
  EXPECT_EQ(HullManager::GetEnemyHull(nullptr), nullptr);
  EXPECT_EQ(HullManager::CountEnemy(), 0);
  // 400000000 is 20000 squared, the answer when there is no enemy air hull. Callers get a very
  // large distance instead of an error value. The ship added below at 100 m would give 10000 if it
  // were counted.
  EXPECT_FLOAT_EQ(HullManager::GetNearestEnemyAirHullDistSqr(nullptr), 400000000.0f);
  Hull& me = addHull(eParty::friend_, eHull::plane);
  EXPECT_EQ(HullManager::GetEnemyHull(&me), nullptr);
  EXPECT_EQ(HullManager::GetNearestEnemyHull(&me), nullptr);
  EXPECT_FLOAT_EQ(HullManager::GetNearestEnemyAirHullDistSqr(&me), 400000000.0f);
  addHull(eParty::enemy, eHull::ship, {0, 0, 100});
  EXPECT_FLOAT_EQ(HullManager::GetNearestEnemyAirHullDistSqr(&me), 400000000.0f) << "a ship is not an air hull";
}

// One hull of each sort at its own distance, so each answer shows which filter was applied: a
// neutral truck at 50 m, an own truck at 60, an enemy bridge at 400, a balloon at 2000 and a plane
// at 3000.
TEST_F(HullManagerTest, SideAndKindFilters) {
  PlaneBody::missionOn = true;  // balloons stay where they are put
  Hull& me = addHull(eParty::friend_, eHull::plane);
  Hull& neutralTruck = addHull(eParty::none, eHull::vehicle, {0, 0, 50});
  Hull& ownTruck = addHull(eParty::friend_, eHull::vehicle, {0, 0, 60});
  Hull& enemyPlane = addHull(eParty::enemy, eHull::plane, {0, 0, 3000});
  Hull& enemyBalloon = addHull(eParty::enemy, eHull::baloon, {0, 0, 2000});
  Hull& enemyBridge = addHull(eParty::enemy, eHull::bridge, {0, 0, 400});
  // The objective mark is what separates the two counts below: plane, balloon and bridge make 3
  // enemies, 2 of them without the mark. The neutral truck is in neither count.
  enemyBridge.isObjective = true;
  e.step();

  EXPECT_EQ(HullManager::GetNearestEnemyHull(&me), &neutralTruck) << "neutral hulls oppose both sides";
  EXPECT_EQ(HullManager::GetNearestEnemyGroundHull(&me), &neutralTruck);
  EXPECT_EQ(HullManager::GetNearestEnemyAirHull(&me), &enemyBalloon);
  // The distance is squared: 2000 x 2000 for the balloon.
  EXPECT_FLOAT_EQ(HullManager::GetNearestEnemyAirHullDistSqr(&me), 4000000.0f);
  EXPECT_EQ(HullManager::GetEnemyBaloonsCount(&me), 1);
  EXPECT_EQ(HullManager::CountEnemy(), 3);
  EXPECT_EQ(HullManager::CountNonObjectiveEnemy(), 2);
  // Repeated because the answer must not depend on where a scan of the registry happens to start.
  for (int i = 0; i < 20; ++i) {
    // Unlike the nearest-hull queries above, this one leaves neutral hulls out, so the bridge wins
    // although the truck is nearer.
    EXPECT_EQ(HullManager::GetEnemyGroundHull(&me), &enemyBridge) << "non-neutral ground hulls only";
    Hull* any = HullManager::GetEnemyHull(&me);
    EXPECT_TRUE(any && any != &ownTruck && any != &me);
  }
  // The three flags choose the kinds that may be returned; with none set nothing qualifies. The
  // third admits the bridge. The second finds nothing here because the only vehicles are neutral
  // or on the asking side.
  EXPECT_EQ(HullManager::GetEnemyHullForAI(&me, false, false, false), nullptr);
  EXPECT_EQ(HullManager::GetEnemyHullForAI(&me, false, false, true), &enemyBridge);
  EXPECT_EQ(HullManager::GetEnemyHullForAI(&me, false, true, false), nullptr) << "the truck is neutral";
  EXPECT_EQ(HullManager::GetEnemyPlane(&me, eRadarType::none), &enemyBalloon) << "nearer balloon scores lower";
  // Asking for a particular radar type restricts the search to hulls that carry it, even when
  // another target is nearer. With no match the answer is null.
  enemyPlane.radarType = eRadarType::diamond;
  EXPECT_EQ(HullManager::GetEnemyPlane(&me, eRadarType::diamond), &enemyPlane);
  EXPECT_EQ(HullManager::GetEnemyPlane(&me, eRadarType::triangle), nullptr);

  // A removed object's entry reads as none and is skipped.
  e.world().destroy(&enemyBalloon.object());
  e.step();
  EXPECT_EQ(HullManager::GetNearestEnemyAirHull(&me), &enemyPlane);
  EXPECT_EQ(HullManager::GetEnemyBaloonsCount(&me), 0);
}

// The lowest score wins: two points per attacker plus one per full 600 m. A near target that is
// already engaged can therefore lose to a distant free one.
TEST_F(HullManagerTest, AttackScoreAvoidsEngagedTargets) {
  Hull& me = addHull(eParty::enemy, eHull::plane);
  Hull& engaged = addHull(eParty::friend_, eHull::plane, {0, 0, 100});
  Hull& free = addHull(eParty::friend_, eHull::plane, {0, 0, 2000});
  // An attacker is counted even when the pointer is null, so the test needs no real attacking
  // planes.
  engaged.AddAttacker(nullptr);
  engaged.AddAttacker(nullptr);
  // Scores: 2 x 2 + 0 = 4 against 0 + trunc(2000 / 600) = 3, whatever the scan's start.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(HullManager::GetEnemyHullForAI(&me, true, false, false), &free);
  engaged.RemoveAttacker(nullptr);
  EXPECT_EQ(engaged.GetAttackersCnt(), 1);
  // 2 against 3 now.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(HullManager::GetEnemyHullForAI(&me, true, false, false), &engaged);
}

// Alignment decides, not distance. The target at (2, 0, 300) has a cosine of nearly 1 and beats
// the nearer one at (30, 0, 100) with about 0.96. The neutral plane and the one at 900 m lie
// exactly on the axis, so either would win if its filter failed.
TEST_F(HullManagerTest, EnemyInFrontTakesTheBestAligned) {
  Hull& me = addHull(eParty::friend_, eHull::plane);  // nose along +z
  Hull& offAxis = addHull(eParty::enemy, eHull::plane, {30, 0, 100});
  Hull& onAxis = addHull(eParty::enemy, eHull::plane, {2, 0, 300});
  addHull(eParty::enemy, eHull::plane, {0, 0, -100});  // behind
  addHull(eParty::none, eHull::plane, {0, 0, 50});     // neutral: not "the other side"
  addHull(eParty::enemy, eHull::plane, {0, 0, 900});   // beyond range
  EXPECT_EQ(HullManager::GetEnemyHullInFront(&me, 500), &onAxis);
  onAxis.transform().setPosition({200, 0, 300});  // cosine 0.83: outside the cone
  EXPECT_EQ(HullManager::GetEnemyHullInFront(&me, 500), &offAxis);
  // This hull shares the default position with the first one, which is the only friendly hull. The
  // enemy planes ahead of it are on its own side, so nothing is left to find.
  Hull& enemyMe = addHull(eParty::enemy, eHull::plane);
  EXPECT_EQ(HullManager::GetEnemyHullInFront(&enemyMe, 500), nullptr) << "an enemy looks for friends only";
}

// The share of the damage is 1 - (d² / r²)³. At 50 of 100 m that is 1 - 0.25³ = 63/64, so 64
// points become 63; from the full range outwards nothing is dealt.
TEST_F(HullManagerTest, SplashDamageFallsOffAndReachesEveryHullOnce) {
  struct Case {
    float dist;
    int hpAfter;
  };
  // damage 64 over range 100: full at the centre, 63/64 at half range, nothing at the range.
  const Case cases[] = {{0, 1000 - 64}, {50, 1000 - 63}, {100, 1000}, {150, 1000}};
  std::vector<Hull*> hulls;
  for (const Case& c : cases) hulls.push_back(&addHull(eParty::friend_, eHull::vehicle, {c.dist, 0, 0}, 1000));
  e.step();
  HullManager::HitAllInRange(nullptr, {0, 0, 0}, 64, 100, nullptr);
  for (std::size_t i = 0; i < hulls.size(); ++i) EXPECT_EQ(hulls[i]->GetHP(), cases[i].hpAfter) << cases[i].dist;
  // The three others are hit a second time here, but only the excluded hull is checked: it keeps
  // the 936 points left by the first splash.
  HullManager::HitAllInRange(nullptr, {0, 0, 0}, 64, 100, hulls[0]);
  EXPECT_EQ(hulls[0]->GetHP(), 1000 - 64) << "the excluded hull is spared";
}

// An infinite range would make d² / r² zero and give full damage at any distance, and squaring
// would turn -infinity into +infinity. Such values have to be refused before the formula is used.
TEST_F(HullManagerTest, SplashWithARangeDamageOrCentreThatIsNotFiniteHitsNothing) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    eng::Vec3 pos;
    float damage, range;
  };
  const Case cases[] = {
      {"NaN range", {0, 0, 0}, 64, kNaN},          {"infinite range", {0, 0, 0}, 64, kInf},
      {"-infinite range", {0, 0, 0}, 64, -kInf},   {"NaN damage", {0, 0, 0}, kNaN, 100},
      {"infinite damage", {0, 0, 0}, kInf, 100},   {"NaN centre", {kNaN, 0, 0}, 64, 100},
      {"infinite centre", {0, -kInf, 0}, 64, 100},
  };
  std::vector<Hull*> hulls;
  // The hull at 5000 m is far outside the finite ranges, so it would show an infinite one being
  // let through.
  for (float d : {0.0f, 50.0f, 5000.0f}) hulls.push_back(&addHull(eParty::friend_, eHull::vehicle, {d, 0, 0}, 1000));
  e.step();
  for (const Case& c : cases) {
    HullManager::HitAllInRange(nullptr, c.pos, c.damage, c.range, nullptr);
    for (const Hull* h : hulls) EXPECT_EQ(h->GetHP(), 1000) << c.what;
  }
  // Seven refused splashes leave one line of each of the two messages, not one per call.
  EXPECT_EQ(e.log().countContaining("HullManager.HitAllInRange: the range"), 1u);
  EXPECT_EQ(e.log().countContaining("HullManager.HitAllInRange: splash damage"), 1u);
  HullManager::HitAllInRange(nullptr, {0, 0, 0}, 64, 100, nullptr);
  EXPECT_EQ(hulls[0]->GetHP(), 1000 - 64) << "a finite splash still works";
}

// The same scene is first queried with 500 m and each query finds its target. The nulls afterwards
// can therefore come only from the bad range.
TEST_F(HullManagerTest, RangeQueriesWithARangeThatIsNotFiniteFindNothing) {
  Hull& me = addHull(eParty::friend_, eHull::plane);  // nose along +z
  Hull& ahead = addHull(eParty::enemy, eHull::plane, {0, 0, 100});
  eng::SceneObject* cam = e.world().createObject("camera");
  // These two planes stand behind the asking hull and the camera, so they don't disturb the two
  // hull queries.
  PlaneBody& mine = spawn("Planes/Af__Sopwith_Camel", {0, 0, -500});
  PlaneBody& other = spawn("Planes/Af__Sopwith_Pup", {0, 0, -400});
  e.step();
  ASSERT_EQ(HullManager::GetEnemyHullInFront(&me, 500), &ahead);
  ASSERT_EQ(HullManager::GetEnemyNearScreenCenter(500, cam->transform()), &ahead);
  ASSERT_EQ(PlaneManager::GetPlaneInFront(&mine, 500), &other);
  for (float range : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(HullManager::GetEnemyHullInFront(&me, range), nullptr) << range;
    EXPECT_EQ(HullManager::GetEnemyNearScreenCenter(range, cam->transform()), nullptr) << range;
    EXPECT_EQ(PlaneManager::GetPlaneInFront(&mine, range), nullptr) << range;
  }
  // Three queries are each called with NaN and with infinity: six calls, three lines.
  EXPECT_EQ(e.log().countContaining("the range"), 3u) << "one warning per query, not per call";
}

// Turning NaN or a float beyond the int range into an int is undefined in C++, so the score has to
// deal with both before converting.
TEST_F(HullManagerTest, AttackScoreOfAHullWithoutAFinitePositionIsWellDefined) {
  Hull& me = addHull(eParty::enemy, eHull::plane);
  Hull& lost = addHull(eParty::friend_, eHull::plane, {std::numeric_limits<float>::quiet_NaN(), 0, 0});
  Hull& far = addHull(eParty::friend_, eHull::plane, {0, 0, 1e30f});
  // The distance part is already the largest int. If these two points were simply added, the sum
  // could wrap to a negative number and this hull would win.
  far.AddAttacker(nullptr);
  Hull& engaged = addHull(eParty::friend_, eHull::plane, {0, 0, 1300});
  engaged.AddAttacker(nullptr);  // 2 + 2
  // Scores: NaN distance counts 0, a distance past the int range the largest int.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(HullManager::GetEnemyHullForAI(&me, true, false, false), &lost);
  lost.AddAttacker(nullptr);
  lost.AddAttacker(nullptr);
  lost.AddAttacker(nullptr);  // 6 against 4 and a saturated score
  for (int i = 0; i < 20; ++i) EXPECT_EQ(HullManager::GetEnemyHullForAI(&me, true, false, false), &engaged);
}

// A hull that dies leaves the registry at once, in the middle of the splash, and the last hull
// takes entry 0. A plain loop would go on with entry 1 and never reach it. Over a range of 1000 m
// the fall-off at 1 and 2 m is too small to show, so both lose the full 20.
TEST_F(HullManagerTest, SplashStillHitsTheHullMovedIntoADeadOnesSlot) {
  Hull& weak = addHull(eParty::enemy, eHull::vehicle, {0, 0, 0}, 5);  // entry 0, dies
  Hull& mid = addHull(eParty::enemy, eHull::vehicle, {1, 0, 0}, 100);
  Hull& last = addHull(eParty::enemy, eHull::vehicle, {2, 0, 0}, 100);  // moves into entry 0
  e.step();
  HullManager::HitAllInRange(nullptr, {0, 0, 0}, 20, 1000, nullptr);
  EXPECT_FALSE(weak.IsAlive());
  EXPECT_EQ(mid.GetHP(), 80);
  EXPECT_EQ(last.GetHP(), 80) << "every hull in range is hit exactly once";
  EXPECT_EQ(HullManager::num, 2);
}

// With no missions finished, the range of 500 counts as 1000 and a cosine of 0.8 is still
// accepted. After five missions neither holds: the target at 1100 m is too far and the one at 250
// m too far off the axis.
TEST_F(HullManagerTest, ScreenCentreWidensInTheFirstMissions) {
  eng::SceneObject* cam = e.world().createObject("camera");  // at the origin, looking along +z
  Hull& far = addHull(eParty::enemy, eHull::plane, {0, 0, 900});
  Hull& wide = addHull(eParty::enemy, eHull::plane, {150, 0, 200});  // cosine 0.8
  addHull(eParty::enemy, eHull::building, {0, 0, 100});              // buildings are never picked
  addHull(eParty::friend_, eHull::plane, {0, 0, 50});
  (void)wide;
  Player::finishedMissions = 0;
  EXPECT_EQ(HullManager::GetEnemyNearScreenCenter(500, cam->transform()), &far) << "twice the range";
  far.transform().setPosition({0, 0, 1100});
  EXPECT_EQ(HullManager::GetEnemyNearScreenCenter(500, cam->transform()), &wide) << "the wider cone";
  Player::finishedMissions = 5;
  EXPECT_EQ(HullManager::GetEnemyNearScreenCenter(500, cam->transform()), nullptr);
  far.transform().setPosition({0, 0, 400});
  EXPECT_EQ(HullManager::GetEnemyNearScreenCenter(500, cam->transform()), &far);
}

TEST_F(HullManagerTest, ScreenCentreDropsATargetHiddenBehindABuilding) {
  // Enough missions that the widened search of the early career does not apply.
  Player::finishedMissions = 10;
  PlaneBody& flown = spawn("Planes/Af__Sopwith_Camel", {0, 0, 0});
  PlaneBody::flownPlane = eng::Ref<PlaneBody>(&flown);
  // The plane is 10 m straight ahead of the camera, so as an enemy it would be a candidate itself.
  flown.getComponent<Hull>()->party = eParty::friend_;
  eng::SceneObject* cam = e.world().createObject("camera");
  cam->transform().setPosition({0, 0, -10});
  Hull& tank = addHull(eParty::enemy, eHull::vehicle, {0, 0, 300});
  // cosine just above the threshold: less than 0.2 above it, so the sight line is tested.
  tank.transform().setPosition({100, 0, 300});
  eng::SceneObject* wall = e.world().createObject("wall");
  wall->setLayer(eng::nameToLayer("Ground"));
  // Halfway between the plane and the tank. The line from the camera to the tank also crosses this
  // 30 m box, passing x = 51.6 at its middle.
  wall->transform().setPosition({50, 0, 150});
  wall->addComponent<eng::BoxCollider>()->setSize({30, 30, 30});
  e.step();
  EXPECT_EQ(HullManager::GetEnemyNearScreenCenter(500, cam->transform()), nullptr);
  wall->setActive(false);
  // No step lies between: an inactive wall stops blocking the view immediately.
  EXPECT_EQ(HullManager::GetEnemyNearScreenCenter(500, cam->transform()), &tank);
}

// The list has 32 fixed places, so its last element is the 32nd plane. Unlike the hull registry it
// is not closed up after a removal: place 3 stays empty and the others keep their index.
TEST_F(HullManagerTest, PlaneListKeepsThirtyTwoAndForgetsRemovedPlanes) {
  PlaneBody::missionOn = false;
  std::vector<PlaneBody*> planes;
  for (int i = 0; i < 33; ++i) planes.push_back(&spawn("Planes/Af__Sopwith_Pup", {static_cast<float>(i) * 10, 0, 0}));
  e.step();
  EXPECT_EQ(PlaneManager::planes.back().get(), planes[31]);
  EXPECT_EQ(std::count_if(PlaneManager::planes.begin(), PlaneManager::planes.end(),
                          [&](const auto& r) { return r.get() == planes[32]; }),
            0)
      << "the 33rd plane is not listed";
  e.world().destroy(&planes[3]->object());
  e.step();
  EXPECT_FALSE(PlaneManager::planes[3]) << "a removed plane's entry reads as empty";
}

// The planes are listed in the order they are spawned. The one at 150 m comes first and wins while
// it is within range; with 100 m it drops out and the next match, at 50 m, is returned.
TEST_F(HullManagerTest, PlaneInFrontIsTheFirstListedInTheCone) {
  PlaneBody& me = spawn("Planes/Af__Sopwith_Camel", {0, 0, 0});
  PlaneBody& far = spawn("Planes/Af__Sopwith_Pup", {0, 0, 150});
  PlaneBody& near = spawn("Planes/Af__Sopwith_Pup", {0, 0, 50});
  PlaneBody& aside = spawn("Planes/Af__Sopwith_Pup", {40, 0, 40});
  (void)near;
  (void)aside;
  e.step();
  EXPECT_EQ(PlaneManager::GetPlaneInFront(&me, 200), &far) << "entry order, not the nearest";
  EXPECT_EQ(PlaneManager::GetPlaneInFront(&me, 100), &near);
  EXPECT_EQ(PlaneManager::GetPlaneInFront(&me, 30), nullptr);
}

}  // namespace
