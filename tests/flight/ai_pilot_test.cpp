// The computer pilot: the order of its manoeuvres, the stick filter, the ground check, the
// battle-area limit, break-away and evasion, the bomb run, strafing and pursuit, the lead
// point, the target search and the attacker counts on its targets.
//
// Most tests run with no mission on: the flight step then leaves the plane where it is and
// does not consume the stick, so each frame shows exactly what the pilot wrote.
#include <cmath>
#include <limits>
#include <set>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/message.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/flight_fixture.hpp"
#include "flight/plane_steering.hpp"
#include "missions/mission_generator.hpp"
#include "screens/base_menu.hpp"

namespace {

constexpr float kDt = 1.0f / 30.0f;
constexpr float kTol = 1e-5f;

float now() { return static_cast<float>(eng::Time::time()); }

class AIPilotTest : public FlightTest {
 protected:
  AIPilotTest() {
    AIPilot::resetStatics();
    MissionGenerator::ourBaseMission = false;
    eng::log::forgetOnce();
  }
  ~AIPilotTest() override {
    AIPilot::resetStatics();
    MissionGenerator::ourBaseMission = false;
    BaseMenu::resetStatics();
  }

  struct Plane {
    PlaneBody* body;
    AIPilot* pilot;
    Hull* hull;
  };

  // A plane with hull, flight model and computer pilot at pos, through its first two frames,
  // with the given attitude; `bombs` >= 0 gives it a bomb bay with that many bombs. Its ground
  // check is put off, so only the tests of that check see it run.
  Plane plane(eAI role, eng::Vec3 pos = {0, 300, 0}, float pitch = 0, float heading = 0, int bombs = -1,
              eParty party = eParty::enemy) {
    // Built inactive and then shown, as a template is instantiated: every component exists
    // with its fields set before the first one is created.
    eng::SceneObject* o = e.world().createObject("plane");
    o->setActive(false);
    o->transform().setPosition(pos);
    auto* h = o->addComponent<Hull>();
    h->party = party;
    h->hullType = eHull::plane;
    h->radarType = role == eAI::fighter ? eRadarType::triangle : eRadarType::diamond;
    auto* p = o->addComponent<PlaneBody>();
    if (bombs >= 0) o->addComponent<BombBay>()->bombs = bombs;
    auto* a = o->addComponent<AIPilot>();
    a->aiType = role;
    o->setActive(true);
    e.stepFrames(2);
    // Whatever the pilot did in those frames (the attitude was not set yet) is forgotten.
    attitude(*p, pitch, heading);
    a->lastCheckGroundTime = 1e6f;
    a->myJoystick = {};
    a->state = 0;
    p->joystick = {};
    p->newTrottle = 1;
    return {p, a, h};
  }

  static void attitude(PlaneBody& p, float pitch, float heading) {
    p.pitch = pitch;
    p.heading = heading;
    p.transform().setLocalEulerAngles(eng::Vec3{pitch, heading, 0});
  }

  Hull& target(eParty party, eHull kind, eng::Vec3 pos, eRadarType radar = eRadarType::none) {
    Hull& h = addHull(party, kind, pos);
    h.radarType = radar;
    return h;
  }

  // An enemy plane with a flight model (for the lead point), nose along `heading`.
  Plane targetPlane(eng::Vec3 pos, float heading, float speed) {
    Plane t = plane(eAI::fighter, pos, 0, heading, -1, eParty::friend_);
    t.body->speed = speed;
    t.pilot->setEnabled(false);  // it holds still: its pilot must not be the one under test
    return t;
  }

  // Flat ground whose top is at height `top`.
  void ground(float top) {
    eng::SceneObject* g = e.world().createObject("Ground");
    g->setLayer(eng::nameToLayer("Ground"));
    g->transform().setPosition({0, top, 0});
    auto* box = g->addComponent<eng::BoxCollider>();
    box->setCenter({0, -50, 0});
    box->setSize({16000, 100, 16000});
  }

  // A stick value no manoeuvre writes: it stays when a frame writes no stick.
  static constexpr eng::Vec2 kUntouched{9, 9};
};

// ---------------------------------------------------------------- order of the manoeuvres

TEST_F(AIPilotTest, TheFirstMatchingManoeuvreDecidesTheFrame) {
  // Each case switches on its own manoeuvre and every one below it; the expected stick and
  // throttle request are those of the case's own manoeuvre. Pitch 10 (nose down) makes every
  // levelling term visible.
  enum Winner { ground_, area, avoid, evade, attack, cruise, player };
  struct Case {
    const char* name;
    Winner winner;
    eng::Vec2 myStick;  // the filtered stick after one frame
    float trottle;      // the throttle request after the frame
  };
  const float p10 = 10.0f;
  const Case cases[] = {
      {"ground climb", ground_, {0, -1 * kDt * 5}, 0.4f},
      // Evasion and break-away are pending too, so the filter runs at twice the rate.
      {"area check", area, {0.7f * kDt * 2, -p10 / 25 * kDt * 2}, 0.7f},
      {"break-away", avoid, {1 * kDt * 2, -p10 / 25 * kDt * 2}, 1},
      {"evasion", evade, {-1 * kDt * 2, -p10 / 25 * kDt * 2}, 1},
      {"pursuit", attack, {0, 0}, 0.8f},
      {"cruise", cruise, {0, -p10 / 15 * 0.3f * kDt}, 1},
      {"flown by the player", player, {0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaneBody::flownPlane = nullptr;
    // Outside the battle area only where the area check should be reached at all.
    const bool outside = c.winner <= area || c.winner == player;
    const eng::Vec3 at = outside ? eng::Vec3{2000, 30, 0} : eng::Vec3{0, 30, 0};
    Plane p = plane(eAI::fighter, at, p10, 0);
    if (c.winner <= ground_ || c.winner == player) {
      ground(0);  // 30 m above it: too low
      p.pilot->lastCheckGroundTime = -100;
    } else {
      p.body->lastGetH = 500;  // well above the ground, and no ground to probe
      p.body->lastGetHTime = now() + 100;
    }
    eng::SceneObject* other = e.world().createObject("attacker");
    other->transform().setPosition(at + eng::Vec3{50, 0, 0});  // on the right
    if (c.winner <= avoid || c.winner == player) {
      p.pilot->planeToAvoid = eng::Ref<eng::SceneObject>(other);
      p.pilot->avoidTime = now() + 2;
    }
    if (c.winner <= evade || c.winner == player) {
      p.pilot->evasiveTime = now() + 2;
      p.pilot->evasiveDir = -1;
    }
    Hull* tg = nullptr;
    if (c.winner <= attack || c.winner == player) {
      // Straight ahead along the nose, 200 m: in the gun cone and range.
      tg = &target(eParty::friend_, eHull::plane, at + p.body->transform().forward() * 200, eRadarType::triangle);
      p.pilot->SetTarget(tg);
    }
    if (c.winner == player) PlaneBody::flownPlane = eng::Ref<PlaneBody>(p.body);
    p.body->joystick = kUntouched;

    e.step();

    EXPECT_NEAR(p.pilot->myJoystick.x, c.myStick.x, kTol);
    EXPECT_NEAR(p.pilot->myJoystick.y, c.myStick.y, kTol);
    EXPECT_NEAR(p.body->newTrottle, c.trottle, kTol);
    if (c.winner == player) {
      EXPECT_EQ(p.body->joystick, kUntouched) << "the player steers";
      EXPECT_TRUE(p.pilot->flyUp) << "the ground check itself still runs";
    } else {
      EXPECT_EQ(p.body->joystick, p.pilot->myJoystick) << "the filtered stick reaches the plane";
    }
    EXPECT_EQ(p.pilot->flyUp, c.winner <= ground_ || c.winner == player);
    if (c.winner == area) {
      EXPECT_FALSE(p.pilot->target) << "turning back drops the target";
    }
    if (c.winner == attack) {
      EXPECT_EQ(p.pilot->target.get(), tg);
    }
  }
}

TEST_F(AIPilotTest, StickFilterRates) {
  // One frame from a zero stick toward the requested one; the request's step is clamped to 1.
  // Levelling from 37 degrees nose up asks for y = 37 / 25 = 1.48 while evading or breaking
  // away (a step clamped to 1) and 37 / 15 x 0.3 = 0.74 while cruising.
  struct Case {
    const char* name;
    bool flyUp, evading, avoiding;
    eng::Vec2 expected;
  };
  const Case cases[] = {
      {"climbing away from the ground: five times, player limits", true, false, false, {0, -5 * kDt}},
      {"evading: twice", false, true, false, {2 * kDt, 2 * kDt}},
      {"breaking away: twice, the hard turn clamped to one", false, false, true, {-2 * kDt, 2 * kDt}},
      {"cruising: once", false, false, false, {0, 0.74f * kDt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nose up 37 degrees: steeper than a computer pilot may climb (35) but not the player (40),
    // so a climb stick survives only the player's limits.
    Plane p = plane(eAI::fighter, {0, 300, 0}, -37, 0);
    p.pilot->flyUp = c.flyUp;
    if (c.evading) {
      p.pilot->evasiveTime = now() + 2;
      p.pilot->evasiveDir = 1;
    }
    eng::SceneObject* other = e.world().createObject("attacker");
    other->transform().setPosition({-60, 300, 0});  // on the left: turn right, hard
    if (c.avoiding) {
      p.pilot->planeToAvoid = eng::Ref<eng::SceneObject>(other);
      p.pilot->avoidTime = now() + 2;
      p.pilot->evasiveTime = 0;
    }
    e.step();
    EXPECT_NEAR(p.pilot->myJoystick.x, c.expected.x, kTol);
    EXPECT_NEAR(p.pilot->myJoystick.y, c.expected.y, kTol);
    EXPECT_EQ(p.body->joystick, p.pilot->myJoystick) << "no limit applies to these sticks";
  }
}

TEST_F(AIPilotTest, AComputerPilotsClimbIsCutAtItsOwnLimitButNotWhilePullingUp) {
  Plane cruising = plane(eAI::fighter, {0, 300, 0}, -37, 0);
  cruising.pilot->myJoystick = {0, -0.5f};
  cruising.pilot->evasiveTime = now() + 5;
  cruising.pilot->evasiveDir = 0;
  e.step();
  EXPECT_LT(cruising.pilot->myJoystick.y, 0) << "still asking to climb";
  EXPECT_EQ(cruising.body->joystick.y, 0) << "beyond the computer pilots' climb angle";

  Plane pulling = plane(eAI::fighter, {0, 300, 0}, -37, 0);
  pulling.pilot->flyUp = true;
  e.step();
  EXPECT_LT(pulling.body->joystick.y, 0) << "the pull-up uses the player's limits";
}

TEST_F(AIPilotTest, NonFiniteFlightStateWritesNoStick) {
  Plane p = plane(eAI::fighter);
  p.body->pitch = std::numeric_limits<float>::quiet_NaN();
  p.body->joystick = kUntouched;
  e.stepFrames(3);
  EXPECT_EQ(p.body->joystick, kUntouched);
  EXPECT_TRUE(std::isfinite(p.pilot->myJoystick.x) && std::isfinite(p.pilot->myJoystick.y));

  // A broken speed must not reach the ground ray; a sound frame afterwards steers again.
  p.body->speed = std::numeric_limits<float>::infinity();
  p.pilot->lastCheckGroundTime = -100;
  p.body->lastGetH = 500;
  p.body->lastGetHTime = now() + 100;
  EXPECT_FALSE(p.pilot->IsGroundAhead());
  p.body->pitch = 10;
  e.step();
  EXPECT_NEAR(p.pilot->myJoystick.y, -10.0f / 15 * 0.3f * kDt, kTol);
}

// ---------------------------------------------------------------- ground avoidance

TEST_F(AIPilotTest, GroundCheckIntervalFollowsTheTurnRate) {
  struct Case {
    eng::Vec2 changeDir;
    bool flyUp;
    float interval;
  };
  const Case cases[] = {
      {{0, 0}, false, 1},      {{10, 0}, false, 1},    {{0, 11}, false, 0.7f},
      {{15, 15}, false, 0.5f}, {{0, 31}, false, 0.3f}, {{0, 31}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "changeDir " << c.changeDir.x << "," << c.changeDir.y);
    Plane p = plane(eAI::fighter, {0, 300, 0});
    p.body->changeDir = c.changeDir;
    p.pilot->flyUp = c.flyUp;
    const float last = now();
    p.pilot->lastCheckGroundTime = last;
    // No ground anywhere: a check that runs records its time and ends any climb.
    e.stepSeconds(c.interval - 2 * kDt);
    EXPECT_EQ(p.pilot->lastCheckGroundTime, last) << "not yet";
    e.stepSeconds(3 * kDt);
    EXPECT_GT(p.pilot->lastCheckGroundTime, last) << "checked once the interval passed";
    EXPECT_FALSE(p.pilot->flyUp);
  }
}

TEST_F(AIPilotTest, GroundAheadOrBelowStartsTheClimb) {
  struct Case {
    const char* name;
    float groundTop;
    eng::Vec3 pos;
    float pitch;
    eng::Vec2 changeDir;
    bool climb;
  };
  // Speed 50: the ray looks 50 m ahead.
  const Case cases[] = {
      {"high and level", 0, {0, 300, 0}, 0, {}, false},
      {"low: 35 m", 0, {0, 35, 0}, 0, {}, true},
      {"45 m, level", 0, {0, 45, 0}, 0, {}, false},
      {"45 m, diving 70 degrees: ground within one second", 0, {0, 45, 0}, 70, {}, true},
      {"45 m, level but about to dive hard", 0, {0, 45, 0}, 0, {240, 0}, true},
      {"45 m, diving but pulling out hard", 0, {0, 45, 0}, 70, {-240, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ground(c.groundTop);
    Plane p = plane(eAI::fighter, c.pos, c.pitch, 0);
    p.body->speed = 50;
    p.body->changeDir = c.changeDir;
    p.pilot->state = 0;
    p.pilot->lastCheckGroundTime = -100;
    e.step();
    EXPECT_EQ(p.pilot->flyUp, c.climb);
    EXPECT_EQ(p.pilot->state, c.climb ? 1 : 0) << "a climb breaks off the attack";
    if (c.climb) {
      EXPECT_NEAR(p.body->newTrottle, 0.4f, kTol);
    }
  }
}

TEST_F(AIPilotTest, AZeppelinNeverEvadesAvoidsOrChecksTheGround) {
  ground(0);
  Plane z = plane(eAI::zeppelin, {0, 20, 0});
  z.pilot->lastCheckGroundTime = -100;
  eng::SceneObject* other = e.world().createObject("attacker");
  other->transform().setPosition({40, 20, 0});
  eng::sendMessage(z.hull->object(), "AvoidThisPlane", eng::Ref<eng::SceneObject>(other));
  z.hull->Hit(5);  // "WasHit" from its own hull
  EXPECT_EQ(z.hull->HP, 95);
  e.stepFrames(5);
  EXPECT_FALSE(z.pilot->flyUp) << "20 m above the ground and still no climb";
  EXPECT_EQ(z.pilot->avoidTime, 0);
  EXPECT_EQ(z.pilot->evasiveTime, 0);

  // Even forced into a break-away, it does not turn.
  z.pilot->planeToAvoid = eng::Ref<eng::SceneObject>(other);
  z.pilot->avoidTime = now() + 2;
  z.body->joystick = kUntouched;
  e.step();
  EXPECT_EQ(z.body->joystick, kUntouched);

  // The same hit and message make a fighter react.
  Plane f = plane(eAI::fighter, {0, 300, 0});
  eng::sendMessage(f.hull->object(), "AvoidThisPlane", eng::Ref<eng::SceneObject>(other));
  f.hull->Hit(5);
  EXPECT_NEAR(f.pilot->avoidTime, now() + 2.5f, kTol);
  EXPECT_GT(f.pilot->evasiveTime, now());
}

// ---------------------------------------------------------------- battle area

TEST_F(AIPilotTest, AreaCheck) {
  // At (2000, 300, 0) the centre lies along -x, which is heading -90.
  struct Case {
    const char* name;
    eng::Vec3 pos;
    float heading;
    bool turned;  // the area check steered this frame
    bool keepsTarget;
  };
  const Case cases[] = {
      {"inside", {1400, 300, 0}, 90, false, true},
      {"outside, flying away", {2000, 300, 0}, 90, true, false},
      {"outside, flying along the edge", {2000, 300, 0}, 0, true, false},
      {"outside, heading back 30 degrees off", {2000, 300, 0}, -60, false, false},
      {"outside, heading back 40 degrees off", {2000, 300, 0}, -50, true, false},
      {"outside, straight back", {2000, 300, 0}, -90, false, false},
      {"high above the centre", {0, 1800, 0}, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plane p = plane(eAI::fighter, c.pos, 0, c.heading);
    Hull& tg = target(eParty::friend_, eHull::plane, c.pos + eng::Vec3{0, 0, -3000}, eRadarType::triangle);
    for (int frame = 0; frame < 3; ++frame) {
      p.pilot->SetTarget(&tg);
      e.step();
      EXPECT_EQ(p.pilot->target.get() == &tg, c.keepsTarget) << "frame " << frame;
      EXPECT_EQ(tg.attackersCnt, c.keepsTarget ? 1 : 0);
      EXPECT_EQ(std::fabs(p.body->newTrottle - 0.7f) < kTol, c.turned) << "frame " << frame;
    }
  }
}

TEST_F(AIPilotTest, TheTurnBackPicksTheSideOfTheCentre) {
  // Flying north (+z) east of the centre the centre is on the left; west of it, on the right.
  Plane east = plane(eAI::fighter, {2000, 300, 0}, 0, 0);
  Plane west = plane(eAI::fighter, {-2000, 300, 0}, 0, 0);
  east.pilot->myJoystick = {};  // it has been turning while the second plane was made
  e.step();
  EXPECT_NEAR(east.pilot->myJoystick.x, 0.7f * kDt, kTol);
  EXPECT_NEAR(west.pilot->myJoystick.x, -0.7f * kDt, kTol);
}

TEST_F(AIPilotTest, ABombRunIsNeverTurnedBackAndTheSkipLastsOneCheck) {
  // A bomber outside the area flying away from the centre, on its run-in toward a ground
  // target ahead: the run keeps it going.
  Plane b = plane(eAI::bomber, {2000, 500, 0}, 0, 90, 5);
  Hull& tg = target(eParty::friend_, eHull::vehicle, {2600, 0, 0});
  b.pilot->SetTarget(&tg);
  b.pilot->disableCheckBack = true;  // on this run since before it crossed the edge
  for (int frame = 0; frame < 10; ++frame) {
    e.step();
    ASSERT_EQ(b.pilot->target.get(), &tg) << "frame " << frame;
    EXPECT_TRUE(b.pilot->disableCheckBack);
  }
  // Without a run the flag is used up by one check, and the next one turns the plane.
  b.pilot->SetTarget(nullptr);
  e.step();
  EXPECT_FALSE(b.pilot->disableCheckBack);
  EXPECT_NEAR(b.body->newTrottle, 1, kTol) << "this check was skipped: cruise";
  e.step();
  EXPECT_NEAR(b.body->newTrottle, 0.7f, kTol) << "turned back";
}

TEST_F(AIPilotTest, APilotFlyingHomeIgnoresTheAreaAndOnlyLevels) {
  Plane p = plane(eAI::fighter, {3000, 300, 0}, 12, 90);
  p.pilot->FlyHome();
  e.step();
  EXPECT_NEAR(p.body->newTrottle, 1, kTol);
  EXPECT_NEAR(p.pilot->myJoystick.x, 0, kTol);
  EXPECT_NEAR(p.pilot->myJoystick.y, -12.0f / 25 * kDt, kTol);
}

// ---------------------------------------------------------------- evasion

TEST_F(AIPilotTest, AHitRenewsTheEvasionOnlyWhenLittleOfItIsLeft) {
  Plane p = plane(eAI::fighter);
  p.pilot->myJoystick = {0.5f, 0};
  p.hull->Hit(1);
  const float t0 = now();
  const float first = p.pilot->evasiveTime;
  EXPECT_GE(first, t0 + 1.8f - kTol);
  EXPECT_LE(first, t0 + 2.7f + kTol);
  EXPECT_EQ(p.pilot->evasiveDir, -1) << "the stick was to the left: evade to the right";
  EXPECT_NEAR(p.pilot->myJoystick.x, -0.4f, kTol) << "the stick is mirrored";

  // Still more than 1 s to go: nothing changes, the stick keeps its value.
  e.stepSeconds(first - t0 - 1.3);
  ASSERT_GT(first - now(), 1.0f);
  const eng::Vec2 before = p.pilot->myJoystick;
  p.hull->Hit(1);
  EXPECT_EQ(p.pilot->evasiveTime, first);
  EXPECT_EQ(p.pilot->myJoystick, before);

  // Less than 1 s to go: a new evasion.
  e.stepSeconds(0.5);
  ASSERT_LT(first - now(), 1.0f);
  p.hull->Hit(1);
  EXPECT_GT(p.pilot->evasiveTime, first);
  EXPECT_GE(p.pilot->evasiveTime, now() + 1.8f - kTol);
}

TEST_F(AIPilotTest, ABomberFliesStraightThreeOrFourSecondsMore) {
  std::set<int> wholeSeconds;
  for (int i = 0; i < 12; ++i) {
    Plane b = plane(eAI::bomber, {0, 300, 0}, 0, 0, 0);
    b.pilot->myJoystick = {0.5f, 0};
    b.hull->Hit(1);
    const float left = b.pilot->evasiveTime - now();
    EXPECT_GE(left, 1.8f + 3 - kTol);
    EXPECT_LE(left, 2.7f + 4 + kTol);
    if (left < 1.8f + 4 - kTol) wholeSeconds.insert(3);
    if (left > 2.7f + 3 + kTol) wholeSeconds.insert(4);
    EXPECT_EQ(b.pilot->evasiveDir, 0);
    EXPECT_EQ(b.pilot->myJoystick.x, 0.5f) << "a bomber does not mirror its stick";
    // Evading, its stick runs back to straight at twice the rate.
    e.step();
    EXPECT_NEAR(b.pilot->myJoystick.x, 0.5f - 0.5f * 2 * kDt, kTol);
  }
  EXPECT_EQ(wholeSeconds.size(), 2u) << "both 3 and 4 extra seconds occur";
}

// ---------------------------------------------------------------- bomb run

TEST_F(AIPilotTest, BombRunReleaseWindow) {
  // 500 m above a ground target straight ahead, at 80 m/s: the bomb falls for
  // sqrt(2 x 500 / 98) s, which makes the release distance about 255.5 m.
  const float speed = 80, height = 500;
  const float release = speed * std::sqrt(2 * height / 98);
  struct Case {
    float dist;
    bool releases;
    bool breaksOff;  // state 1 and no stick this frame
  };
  const Case cases[] = {
      {release + 40, false, false}, {release + 25, false, false},  {release + 15, true, false},
      {release - 110, true, false}, {release - 125, false, false}, {release / 2 - 5, false, true},
      {310, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "distance " << c.dist);
    Plane b = plane(eAI::bomber, {0, height, 0}, 0, 0, 5);
    b.body->speed = speed;
    Hull& tg = target(eParty::friend_, eHull::vehicle, {0, 0, c.dist});
    b.pilot->SetTarget(&tg);
    b.body->joystick = kUntouched;
    e.step();
    if (c.dist < 300) {
      EXPECT_NEAR(b.pilot->bombDist, release, 1e-3f);
    }
    EXPECT_NEAR(b.body->newTrottle, c.releases ? 0.7f : 1.0f, kTol);
    EXPECT_EQ(b.pilot->state, c.breaksOff ? 1 : 0);
    EXPECT_EQ(b.body->joystick, c.breaksOff ? kUntouched : b.pilot->myJoystick);
    EXPECT_EQ(b.pilot->target.get(), &tg);
    EXPECT_EQ(b.pilot->bombBay->bombs, 5) << "the release uses up no bomb";
  }
}

TEST_F(AIPilotTest, APlaneNotAboveItsTargetGetsNoReleaseDistance) {
  for (const float dist : {5.0f, 60.0f, 150.0f, 250.0f}) {
    SCOPED_TRACE(::testing::Message() << "distance " << dist);
    Plane b = plane(eAI::bomber, {0, 300, 0}, 0, 0, 5);
    Hull& tg = target(eParty::friend_, eHull::building, {0, 320, dist});  // a hill top above it
    b.pilot->SetTarget(&tg);
    e.step();
    EXPECT_LT(b.pilot->bombDist, 0);
    EXPECT_NEAR(b.body->newTrottle, 1, kTol) << "no release";
    EXPECT_EQ(b.pilot->state, 0) << "no break-off either";
  }
}

TEST_F(AIPilotTest, BombRunTurnsBackAndPullsAway) {
  // Target behind: turn toward it (here it lies behind-left, so the turn is to the left).
  Plane b = plane(eAI::bomber, {0, 400, 0}, 9, 0, 5);
  Hull& behind = target(eParty::friend_, eHull::vehicle, {-100, 0, -600});
  b.pilot->SetTarget(&behind);
  e.step();
  EXPECT_NEAR(b.body->newTrottle, 0.6f, kTol);
  EXPECT_NEAR(b.pilot->myJoystick.x, 1 * kDt, kTol);
  EXPECT_NEAR(b.pilot->myJoystick.y, -9.0f / 45 * kDt, kTol);

  // Pulling away after the release: full throttle, away from the target, until 1000 m.
  Plane a = plane(eAI::bomber, {0, 400, 0}, 0, 0, 5);
  Hull& passed = target(eParty::friend_, eHull::vehicle, {100, 0, -900});
  a.pilot->SetTarget(&passed);
  a.pilot->state = 1;
  e.step();
  EXPECT_NEAR(a.body->newTrottle, 1.5f, kTol);
  EXPECT_GT(a.pilot->myJoystick.x, 0) << "target on the right: x = side turns left, away";
  EXPECT_EQ(a.pilot->state, 1);
  passed.transform().setPosition({100, 0, -1100});
  e.step();
  EXPECT_EQ(a.pilot->state, 0) << "far enough for the next run";
}

TEST_F(AIPilotTest, ABomberWithAnEmptyBayDropsItsGroundTargetAndCruises) {
  Plane b = plane(eAI::bomber, {0, 400, 0}, 6, 0, 0);
  Hull& tg = target(eParty::friend_, eHull::vehicle, {0, 0, 200});
  b.pilot->SetTarget(&tg);
  e.step();
  EXPECT_FALSE(b.pilot->target);
  EXPECT_EQ(tg.attackersCnt, 0);
  EXPECT_NEAR(b.pilot->myJoystick.y, -6.0f / 15 * 0.3f * kDt, kTol) << "cruise in the same frame";
}

// ---------------------------------------------------------------- strafing and pursuit

TEST_F(AIPilotTest, GroundStrafingDivesInAndClimbsAway) {
  // A fighter ordered onto a ground target (no bomb bay): dive at it, break off below 100 m,
  // climb away until 700 m.
  Plane f = plane(eAI::fighter, {0, 200, 0}, 0, 0);
  Hull& tg = target(eParty::friend_, eHull::vehicle, {0, 0, 300});
  f.pilot->SetTarget(&tg);
  e.step();
  EXPECT_NEAR(f.body->newTrottle, 0.7f, kTol);
  EXPECT_GT(f.pilot->myJoystick.y, 0) << "below the nose: push down";
  EXPECT_EQ(f.pilot->state, 0);
  tg.transform().setPosition({0, 150, 60});
  e.step();
  EXPECT_EQ(f.pilot->state, 1) << "within 100 m";
  const float y = f.pilot->myJoystick.y;
  tg.transform().setPosition({0, 150, 300});  // below the nose, yet breaking off climbs: -|vert|
  e.step();
  EXPECT_NEAR(f.body->newTrottle, 1.3f, kTol);
  EXPECT_LT(f.pilot->myJoystick.y, y);
  tg.transform().setPosition({0, 0, 710});
  e.step();
  EXPECT_EQ(f.pilot->state, 0);
}

TEST_F(AIPilotTest, PursuitFiresOnlyCloseAndAhead) {
  struct Case {
    const char* name;
    eng::Vec3 offset;  // from the pursuer, whose nose points along +z
    bool fires;        // fires, with throttle 0.8
  };
  const Case cases[] = {
      {"250 m dead ahead", {0, 0, 250}, true},
      {"310 m dead ahead", {0, 0, 310}, false},
      {"250 m, 20 degrees off", {250 * std::sin(0.349f), 0, 250 * std::cos(0.349f)}, false},
      {"250 m, 15 degrees off", {250 * std::sin(0.262f), 0, 250 * std::cos(0.262f)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plane f = plane(eAI::fighter, {0, 300, 0});
    Hull& tg = target(eParty::friend_, eHull::plane, eng::Vec3{0, 300, 0} + c.offset, eRadarType::triangle);
    f.pilot->SetTarget(&tg);
    e.step();
    EXPECT_NEAR(f.body->newTrottle, c.fires ? 0.8f : 1.0f, kTol);
    EXPECT_EQ(f.pilot->state, 0);
  }
}

TEST_F(AIPilotTest, CloseInBreakOffUnlessTheTargetFliesTheSameWay) {
  struct Case {
    const char* name;
    float targetHeading;
    bool breaksOff;
  };
  const Case cases[] = {{"head-on", 180, true}, {"crossing", 90, true}, {"same way", 10, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plane f = plane(eAI::fighter, {0, 300, 0});
    Plane t = targetPlane({0, 300, 30}, c.targetHeading, 50);
    f.pilot->SetTarget(t.hull);
    f.body->joystick = kUntouched;
    e.step();
    EXPECT_EQ(f.pilot->state, c.breaksOff ? 1 : 0);
    if (c.breaksOff) {
      EXPECT_EQ(f.body->joystick, kUntouched) << "no stick in the frame of the break-off";
    }
  }
  // A balloon is no plane: it is always broken off from.
  Hull& balloon = target(eParty::friend_, eHull::baloon, {0, 300, 30});
  Plane f = plane(eAI::fighter, {0, 300, 0});
  balloon.transform().setPosition({0, 300, 30});  // its first frame put it at a hangar height
  f.pilot->SetTarget(&balloon);
  e.step();
  EXPECT_EQ(f.pilot->state, 1);
  // Breaking off, it turns away until 150 m.
  e.step();
  EXPECT_NEAR(f.body->newTrottle, 1.3f, kTol);
  balloon.transform().setPosition({0, 300, -160});
  e.step();
  EXPECT_EQ(f.pilot->state, 0);
}

TEST_F(AIPilotTest, TargetBehindTurnsTowardIt) {
  struct Case {
    float x;  // the target 200 m behind, offset to the side
    float stickX;
  };
  for (const Case c : {Case{30, -1}, Case{-30, 1}}) {
    Plane f = plane(eAI::fighter, {0, 300, 0}, 8, 0);
    Hull& tg = target(eParty::friend_, eHull::plane, {c.x, 300, -200}, eRadarType::triangle);
    f.pilot->SetTarget(&tg);
    e.step();
    EXPECT_NEAR(f.pilot->myJoystick.x, c.stickX * kDt, kTol);
    EXPECT_NEAR(f.pilot->myJoystick.y, -8.0f / 45 * kDt, kTol);
  }
}

// ---------------------------------------------------------------- lead point

TEST_F(AIPilotTest, LeadPointAndItsSpreadByLevel) {
  Plane f = plane(eAI::fighter, {0, 300, 0});
  Plane t = targetPlane({0, 300, 650}, 90, 60);  // crossing along +x, 650 m away
  f.pilot->SetTarget(t.hull);
  // Half a second of its flight ahead of it: 650 / 1300 x 60 m along its nose.
  const eng::Vec3 lead = t.body->transform().position() + t.body->transform().forward() * 30.0f;
  const eng::Vec3 right = t.body->transform().right();

  f.pilot->pilotLevel = 5;
  for (int i = 0; i < 5; ++i) {
    const eng::Vec3 a = f.pilot->GetAimPos();
    EXPECT_NEAR(a.x, lead.x, kTol);
    EXPECT_NEAR(a.y, lead.y, kTol);
    EXPECT_NEAR(a.z, lead.z, kTol);
  }
  for (const int level : {0, 2, 4}) {
    SCOPED_TRACE(::testing::Message() << "level " << level);
    f.pilot->pilotLevel = level;
    const int m = 50 - 10 * level;
    std::set<int> offsets;
    for (int i = 0; i < 1000; ++i) {
      const eng::Vec3 d = f.pilot->GetAimPos() - lead;
      const float along = eng::Vec3::dot(d, right);
      EXPECT_NEAR((d - right * along).length(), 0, 1e-3f) << "only sideways";
      const int whole = static_cast<int>(std::lround(along));
      EXPECT_NEAR(along, static_cast<float>(whole), 1e-3f) << "whole metres";
      EXPECT_GE(whole, -m);
      EXPECT_LT(whole, m);
      offsets.insert(whole);
    }
    EXPECT_TRUE(offsets.count(-m)) << "the low end is reached";
    EXPECT_GT(offsets.size(), static_cast<std::size_t>(m)) << "spread over the range";
  }
  // A target without a flight model is aimed at where it is.
  Hull& balloon = target(eParty::friend_, eHull::baloon, {10, 320, 400});
  f.pilot->SetTarget(&balloon);
  f.pilot->pilotLevel = 1;
  EXPECT_EQ(f.pilot->GetAimPos(), balloon.transform().position());
}

// ---------------------------------------------------------------- targets

TEST_F(AIPilotTest, AttackerCountsFollowTheTarget) {
  Plane f = plane(eAI::fighter);
  Hull& a = target(eParty::friend_, eHull::plane, {0, 300, 500}, eRadarType::triangle);
  Hull& b = target(eParty::friend_, eHull::plane, {0, 300, 600}, eRadarType::diamond);
  e.stepSeconds(1);
  f.pilot->SetTarget(&a);
  EXPECT_EQ(a.attackersCnt, 1);
  EXPECT_NEAR(f.pilot->setTargetTime, now(), kTol);
  f.pilot->SetTarget(&b);
  EXPECT_EQ(a.attackersCnt, 0);
  EXPECT_EQ(b.attackersCnt, 1);
  f.pilot->setEnabled(false);
  EXPECT_EQ(b.attackersCnt, 0) << "switched off";
  EXPECT_FALSE(f.pilot->target);
  f.pilot->setEnabled(true);
  f.pilot->SetTarget(&a);
  e.world().destroy(&f.body->object());
  e.step();
  EXPECT_EQ(a.attackersCnt, 0) << "removed with its plane";
}

TEST_F(AIPilotTest, TargetSearchTimingLivenessAndThePlayer) {
  Plane f = plane(eAI::fighter);
  Hull& tg = target(eParty::friend_, eHull::plane, {0, 300, 800}, eRadarType::triangle);
  e.stepSeconds(1.8);
  EXPECT_FALSE(f.pilot->target) << "the search waits at least 2 s";
  ASSERT_TRUE(e.stepUntil([&] { return static_cast<bool>(f.pilot->target); }, 6 * 30));
  EXPECT_EQ(f.pilot->target.get(), &tg);
  EXPECT_EQ(tg.attackersCnt, 1);

  // A dead target is dropped within a second (out of the registry, so it is not picked again).
  tg.HP = 0;
  HullManager::Remove(&tg);
  e.stepSeconds(1.05);
  EXPECT_FALSE(f.pilot->target);
  EXPECT_EQ(tg.attackersCnt, 0);

  // While the player flies the plane the search holds no target.
  tg.HP = 100;
  HullManager::Add(&tg);
  PlaneBody::flownPlane = eng::Ref<PlaneBody>(f.body);
  f.pilot->SetTarget(&tg);
  e.stepSeconds(3.1);
  EXPECT_FALSE(f.pilot->target);
  e.stepSeconds(6);
  EXPECT_FALSE(f.pilot->target);
  PlaneBody::flownPlane = nullptr;
  e.stepSeconds(3.1);
  EXPECT_EQ(f.pilot->target.get(), &tg) << "flown by the computer again";

  // Destroyed, the pilot ends its search and drops the target.
  f.hull->HP = 0;
  e.stepSeconds(3.1);
  EXPECT_FALSE(f.pilot->target);
  f.hull->HP = 100;
  e.stepSeconds(6.1);
  EXPECT_FALSE(f.pilot->target) << "the search ended for good";
}

TEST_F(AIPilotTest, AFighterRePicksAPlaneAfterFortyFiveSeconds) {
  Plane f = plane(eAI::fighter);
  Hull& far = target(eParty::friend_, eHull::plane, {0, 300, 3000}, eRadarType::triangle);
  ASSERT_TRUE(e.stepUntil([&] { return static_cast<bool>(f.pilot->target); }, 8 * 30));
  ASSERT_EQ(f.pilot->target.get(), &far);
  const float setAt = f.pilot->setTargetTime;
  // A nearer bomber and a nearer fighter appear: the re-pick takes one of them, and only once
  // the target is older than 45 s.
  Hull& nearBomber = target(eParty::friend_, eHull::plane, {0, 300, 300}, eRadarType::diamond);
  Hull& nearFighter = target(eParty::friend_, eHull::plane, {0, 300, 400}, eRadarType::triangle);
  e.stepSeconds(40);
  EXPECT_EQ(f.pilot->target.get(), &far);
  e.stepSeconds(10);
  EXPECT_TRUE(f.pilot->target.get() == &nearBomber || f.pilot->target.get() == &nearFighter);
  EXPECT_GT(f.pilot->setTargetTime, setAt + 45);
  EXPECT_EQ(far.attackersCnt, 0);
}

TEST_F(AIPilotTest, TargetChoiceByRoleAndStores) {
  struct Case {
    const char* name;
    eAI role;
    int bombs;  // -1: no bomb bay
    bool ourBase;
    eHull candidate;
    bool balloonToo;   // an enemy balloon far away as well
    bool picks;        // picks the candidate (false: no target at all)
    bool groundOrder;  // the player's order to attack ground targets too
  };
  const Case cases[] = {
      {"fighter: a bomber", eAI::fighter, -1, false, eHull::plane, false, true, false},
      {"fighter: no ground targets", eAI::fighter, -1, false, eHull::vehicle, false, false, false},
      {"bomber with bombs: a building", eAI::bomber, 5, false, eHull::building, false, true, false},
      {"bomber with bombs: a vehicle", eAI::bomber, 5, false, eHull::vehicle, false, true, false},
      {"bomber: no planes", eAI::bomber, 5, false, eHull::plane, false, false, false},
      // Without bombs (and without a bomb bay, which would drop a ground target at once).
      {"rocket plane: a vehicle", eAI::rocketBomber, -1, false, eHull::vehicle, false, true, false},
      {"rocket plane: no building", eAI::rocketBomber, -1, false, eHull::building, false, false, false},
      {"home-base raid, no balloons: a vehicle", eAI::rocketBomber, -1, true, eHull::vehicle, false, true, false},
      {"home-base raid, balloons up: no vehicle", eAI::rocketBomber, -1, true, eHull::vehicle, true, false, false},
      {"fighter in a home-base raid: a vehicle it was ordered onto", eAI::fighter, -1, true, eHull::vehicle, true, true,
       true},
      {"zeppelin with bombs: a building", eAI::zeppelin, 5, false, eHull::building, false, true, false},
      {"zeppelin with bombs: no vehicle", eAI::zeppelin, 5, false, eHull::vehicle, false, false, false},
      {"zeppelin without bombs: nothing", eAI::zeppelin, 0, false, eHull::building, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MissionGenerator::ourBaseMission = c.ourBase;
    Plane p = plane(c.role, {0, 300, 0}, 0, 0, c.bombs);
    if (c.groundOrder) p.pilot->attackVehicles = true;
    Hull& cand = target(eParty::friend_, c.candidate, {0, c.candidate == eHull::plane ? 300.0f : 0.0f, 700},
                        c.candidate == eHull::plane ? eRadarType::diamond : eRadarType::none);
    if (c.balloonToo) target(eParty::friend_, eHull::baloon, {0, 300, 1400});
    e.stepSeconds(7.2);
    EXPECT_EQ(p.pilot->target.get(), c.picks ? &cand : nullptr);
    for (const auto& r : HullManager::data)
      if (Hull* h = r.get()) e.world().destroy(&h->object());
    e.step();
  }
}

TEST_F(AIPilotTest, CreationFlagsAndTheHomeBase) {
  Plane f = plane(eAI::fighter);
  EXPECT_TRUE(f.pilot->attackPlanes);
  EXPECT_FALSE(f.pilot->attackVehicles);
  Plane b = plane(eAI::bomber, {0, 300, 0}, 0, 0, 4);
  EXPECT_FALSE(b.pilot->attackPlanes);
  EXPECT_TRUE(b.pilot->attackVehicles);
  EXPECT_TRUE(b.pilot->attackStructures);
  Plane empty = plane(eAI::bomber, {0, 300, 0}, 0, 0, 0);
  EXPECT_FALSE(empty.pilot->attackStructures);
  EXPECT_EQ(f.hull->flakAdd, 0);
  EXPECT_EQ(b.hull->flakAdd, 1) << "close flak hurts the slow planes more";
  EXPECT_TRUE(f.pilot->enabled());

  // In the home base the pilots switch themselves off on their first frame.
  e.world().createObject("BaseMenu")->addComponent<BaseMenu>();
  Plane shown = plane(eAI::fighter, {0, 0, 0}, 15, 0);
  EXPECT_FALSE(shown.pilot->enabled());
  shown.body->joystick = kUntouched;
  e.stepFrames(3);
  EXPECT_EQ(shown.body->joystick, kUntouched);
}

}  // namespace
