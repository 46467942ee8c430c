// The arcade flight model: creation and the first two frames, speed and throttle rules, stick
// limits, the ceiling, banking, the first-mission turn rate, contacts of the player's team,
// the fall of a destroyed plane and the crash.
#include <array>
#include <cmath>
#include <limits>

#include "core/player_plane.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/message.hpp"
#include "flight/flight_fixture.hpp"

namespace {

// The expected values below that depend on a single frame are worked out with this step, a
// thirtieth of a second, so 30 frames are one second of flight.
constexpr float kDt = 1.0f / 30.0f;

// Builds a one-plane template; the two planes made from it differ just in name and turnSpeed. Both
// are spliced in as they stand, the name between quotes of the raw strings, so it must hold no
// quote or backslash. References go by id: mainBone is 2, the wheels 6, the bomb racks 7 and the
// fast disc 8. There is a rudder_1 but no second rudder, which the creation test relies on for its
// missing bone.
std::string planeJson(const std::string& name, int turnSpeed) {
  return R"({"objects":[
    {"id":1,"name":")" +
         name + R"(","layer":"Hull","components":[
      {"type":"PlaneBody","maxSpeed_kmh":180,"climbing_ms":5,"turnSpeed":)" +
         std::to_string(turnSpeed) + R"(,
       "explGround":"planeGroundExplosion","mainBone":{"ref":2},"wheels":[{"ref":6}],"flyWare":[{"ref":7}],
       "rotorFast":[{"ref":8}]},
      {"type":"Hull","hullType":"plane","party":"friend","maxHP":300},
      {"type":"SphereCollider","radius":2}]},
    {"id":2,"name":"mainBone","parent":1},
    {"id":3,"name":"rotor_1","parent":2,"position":[0,0,2]},
    {"id":4,"name":"rudder_1","parent":2},
    {"id":5,"name":"l_aileron","parent":2},
    {"id":6,"name":"wheels","parent":1},
    {"id":7,"name":"bombRacks","parent":1},
    {"id":8,"name":"disc_1","parent":1}]})";
}

// Adds a recorder for explosions and two templates to the shared set-up. With turnSpeed 4 the
// plane banks, with 1 it does not.
class FlightModelTest : public FlightTest {
 protected:
  // The base constructor has already run resetAll, so the statics set here stay in force for the
  // test. Setting them any earlier would lose them.
  FlightModelTest() {
    e.resources().registerMemory("Planes/FlightA.tpl.json", planeJson("FlightA", 4));
    e.resources().registerMemory("Planes/FlightStiff.tpl.json", planeJson("FlightStiff", 1));
    PlaneBody::missionOn = true;
    // Takes the place of real effects: the kind is kept as its enum name, so that tests can
    // compare it with plain text, and the third argument is dropped.
    PlaneBody::playEffect = [this](eFX kind, eng::Vec3 at, eng::Vec3) {
      effects.push_back({std::string(eng::enumName(kind)), at});
    };
  }
  // A plane through its first two frames, level at pos with heading 0 (nose along +z).
  PlaneBody& flying(eng::Vec3 pos = {0, 300, 0}, const std::string& path = "Planes/FlightA") {
    // The first frame caps the speed and builds the roll node and the second sets the roll rate,
    // so a test that reads these needs both. In a mission the plane may already have moved a
    // little from pos when it is returned.
    PlaneBody& p = spawn(path, pos);
    e.stepFrames(2);
    return p;
  }
  // Joins the player's team the way the mission runtime spawns a wingman.
  void joinTeam(PlaneBody& p) {
    // The message carries the address of the fixture's record, so the planes that join within one
    // test share the same record.
    eng::sendMessage(p.object(), "SetPlayerPlane", std::any(&record));
    eng::sendMessage(p.object(), "SetPlayerTeam");
  }
  // The position is the centre and size holds full edge lengths: a ground box centred at y = -50
  // and 100 high has its top at 0.
  eng::SceneObject& box(int layer, eng::Vec3 centre, eng::Vec3 size, const std::string& name = "box") {
    eng::SceneObject* o = e.world().createObject(name);
    o->setLayer(layer);
    o->transform().setPosition(centre);
    o->addComponent<eng::BoxCollider>()->setSize(size);
    return *o;
  }
  struct Effect {
    std::string kind;
    eng::Vec3 at;
  };
  // In the order in which the effects were played. A test that runs several cases clears it or
  // remembers its size first.
  std::vector<Effect> effects;
  PlayerPlane record;
};

// Follows one plane through three stages, since each sets up different things: creation finds the
// bones, the first frame applies the mission cap and regroups the children, the second sets the
// roll rate and switches wheels and disc.
TEST_F(FlightModelTest, CreationAndTheFirstTwoFrames) {
  PlaneBody& p = spawn("Planes/FlightA");
  EXPECT_EQ(p.maxSpeed, 58) << "trunc(180 x 1.16 / 3.6)";
  EXPECT_FLOAT_EQ(p.climbAngle, 40.0f);
  EXPECT_FLOAT_EQ(p.climbAngleAI, 35.0f);
  ASSERT_TRUE(p.rotor[0]);
  EXPECT_EQ(p.rotor[0]->name(), "rotor_1");
  EXPECT_EQ(p.steer[0]->name(), "rudder_1");
  EXPECT_FALSE(p.steer[1]) << "a missing bone is skipped";
  EXPECT_EQ(p.steerL->name(), "l_aileron");
  // The template puts this disc directly under the root, so finding it under the rotor shows that
  // creation moved it. The pointer is kept to see it switched on after the second frame.
  eng::SceneObject* disc = p.rotorFast[0].get();
  EXPECT_EQ(disc->transform().parent(), &p.rotor[0]->transform()) << "the fast disc sits on its rotor";
  EXPECT_FALSE(disc->activeInHierarchy());

  e.step();
  EXPECT_EQ(p.maxSpeed, 52) << "capped in a mission: trunc(58 x 0.9)";
  EXPECT_FLOAT_EQ(p.speed, 52.0f);
  ASSERT_TRUE(p.rollNode);
  EXPECT_EQ(p.rollNode->transform().parent(), &p.transform());
  // mainBone, wheels, bombRacks (the disc went under its rotor on creation).
  EXPECT_EQ(p.rollNode->transform().childCount(), 3) << "every earlier child moved under the roll node";
  // Children are taken from the end of the list: mainBone, wheels, bombRacks become bombRacks,
  // wheels, mainBone. Code that addresses these children by index after the first frame has to
  // allow for the reversal.
  EXPECT_EQ(p.rollNode->transform().child(0)->object().name(), "bombRacks") << "moved from the last child to the first";
  EXPECT_EQ(p.rollNode->transform().child(2)->object().name(), "mainBone");
  e.step();
  EXPECT_FLOAT_EQ(p.rollSpeed, 9.0f) << "clamp(4, 9, 12)";
  EXPECT_FALSE(p.wheels[0]->activeInHierarchy());
  EXPECT_TRUE(disc->activeInHierarchy());
}

TEST_F(FlightModelTest, OutsideAMissionThePlaneStandsInItsHangarPose) {
  // Must come before the plane is made, because its first frame already acts on it: with the
  // mission on, maxSpeed would drop from 58 to 52.
  PlaneBody::missionOn = false;
  PlaneBody& p = flying({5, 0, 5});
  e.stepFrames(10);
  EXPECT_EQ(p.transform().position(), (eng::Vec3{5, 0, 5}));
  EXPECT_EQ(p.maxSpeed, 58);
  EXPECT_FALSE(p.rotor[0]->activeInHierarchy());
  EXPECT_FALSE(p.flyWare[0]->activeInHierarchy());
  EXPECT_TRUE(p.wheels[0]->activeInHierarchy());
}

// Checks that speed settles at throttle x maxSpeed x sqrt(1 - forward.y). Positive pitch is nose
// down: at 30, forward.y is -0.5 and 52 becomes about 63.7; at -30 it is 0.5 and gives about 36.8.
// The slowest case, -20 at 0.6, settles near 25, still above the floor of 20 that would hide the
// formula. No ground is placed, so the vertical dive has nothing to hit.
TEST_F(FlightModelTest, SteadyStateSpeedFollowsThrottleAndSlope) {
  struct Case {
    float pitch, trottle;
  };
  const Case cases[] = {{0, 1}, {30, 1}, {-30, 1}, {90, 1}, {0, 1.5f}, {-20, 0.6f}};
  for (const Case& c : cases) {
    PlaneBody& p = flying();
    p.pitch = c.pitch;
    for (int i = 0; i < 600; ++i) {
      // Asked for again in each frame, because a single request drifts back toward 1 and the
      // steady state would never be reached.
      p.SetTrottle(c.trottle);
      e.step();
    }
    const float fy = p.transform().forward().y;
    // Uses the throttle and slope the plane really has, not the ones asked for, so that small
    // differences in those do not count as errors of speed.
    const float expected = p.GetTrottle() * static_cast<float>(p.maxSpeed) * std::sqrt(1.0f - fy);
    EXPECT_NEAR(p.speed, expected, expected * 0.01f) << "pitch " << c.pitch << " throttle " << c.trottle;
    EXPECT_NEAR(p.GetTrottle(), c.trottle, 0.01f);
    e.world().destroy(&p.object());
  }
}

TEST_F(FlightModelTest, BoostRequestDecaysBackTowardCruise) {
  PlaneBody& p = flying();
  p.SetTrottle(1.8f);
  e.step();
  // One frame closes a thirtieth of the gap between the throttle and the request: from 1 toward
  // 1.8 that is 0.8 / 30, giving about 1.0267.
  EXPECT_NEAR(p.GetTrottle(), 1.0f + kDt * 0.8f, 1e-5f) << "the throttle follows with a one-second lag";
  float peak = 0;
  // The request falls while the throttle still climbs after it, so the peak stays well short of
  // 1.8. It has to be caught frame by frame, as after 150 frames it is gone.
  for (int i = 0; i < 150; ++i) {
    e.step();
    peak = std::max(peak, p.GetTrottle());
  }
  EXPECT_GT(peak, 1.15f);
  EXPECT_LT(p.GetTrottle(), 1.01f) << "five seconds later it is back near cruise";
  EXPECT_NEAR(p.newTrottle, 1.0f, 0.001f);
  // Requests are held between 0.4 and 2: 5 is cut to 2, and 0.1 is raised to 0.4. The last call
  // asks for more than the present request and so leaves it alone.
  p.SetTrottle(5);
  EXPECT_FLOAT_EQ(p.newTrottle, 2.0f);
  p.SetMinTrottle(0.1f);
  EXPECT_FLOAT_EQ(p.newTrottle, 0.4f);
  p.SetMinTrottle(1.5f);
  EXPECT_FLOAT_EQ(p.newTrottle, 0.4f) << "SetMinTrottle only lowers the request";
}

// A single NaN taken into throttle, stick or heading would spread to speed and position and stay
// there, so the setters must drop such input and keep the earlier value.
TEST_F(FlightModelTest, ThrottleStickAndHeadingThatAreNotFiniteAreIgnoredAndThePlaneFliesOn) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  PlaneBody& p = flying();
  p.SetTrottle(1.5f);
  for (float bad : {kNaN, kInf, -kInf}) {
    p.SetTrottle(bad);
    EXPECT_FLOAT_EQ(p.newTrottle, 1.5f) << bad;
    p.SetMinTrottle(bad);
    EXPECT_FLOAT_EQ(p.newTrottle, 1.5f) << bad;
    // The two stick setters get the bad number on different axes, so both axes are covered.
    p.SetJoystickPlayer(bad, 0);
    p.SetJoystick(0, bad);
    eng::sendMessage(p.object(), "SetHeading", bad);
    EXPECT_FLOAT_EQ(p.heading, 0) << bad;
  }
  const eng::Vec3 before = p.transform().position();
  // Feeds NaN for a whole second of flight. At about 52 m/s the plane should cover far more than
  // the 20 m asked for.
  for (int i = 0; i < 30; ++i) {
    p.SetTrottle(kNaN);
    p.SetJoystickPlayer(kNaN, kNaN);
    e.step();
  }
  const eng::Vec3 after = p.transform().position();
  EXPECT_TRUE(std::isfinite(p.speed) && std::isfinite(p.GetTrottle()) && std::isfinite(p.pitch));
  EXPECT_GT(after.z - before.z, 20.0f) << "the plane still flies";
  // Each setter was called with a bad number at least three times, two of them 30 times more, yet
  // one line each is expected: the warning is given once and does not flood the log in every
  // frame.
  for (const char* op : {"SetTrottle", "SetMinTrottle", "SetJoystickPlayer", "SetJoystick", "SetHeading"})
    EXPECT_EQ(e.log().countContaining(std::string("PlaneBody.") + op + ": an input"), 1u) << op;
}

// Speed is shown as m/s x 3.6, so 50 gives 180, and the height loses its fraction, 120.5 giving
// 120. Values that are not finite show as 0, while finite ones beyond the range of int stop at its
// limits, since converting them directly would be undefined behaviour.
TEST_F(FlightModelTest, SpeedHeightTextShowsZeroForNumbersThatAreNotFinite) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float speed, height;
    const char* text;
  };
  const Case cases[] = {
      {50, 120.5f, "180 km/h\n120 m"},
      {kNaN, 120, "0 km/h\n120 m"},
      {kInf, 120, "0 km/h\n120 m"},
      {-kInf, 120, "0 km/h\n120 m"},
      {50, kNaN, "180 km/h\n0 m"},
      {50, -kInf, "180 km/h\n0 m"},
      {1e12f, 3e10f, "2147483647 km/h\n2147483647 m"},  // finite but too big: the largest int
      {-1e12f, -3e10f, "-2147483648 km/h\n-2147483648 m"},
  };
  PlaneBody& p = flying();
  for (const Case& c : cases) {
    p.speed = c.speed;
    // A fresh probe result, as the height cache holds it.
    p.lastGetHTime = static_cast<float>(eng::Time::time());
    // The time stamp just set makes this height count as fresh, so the text uses it and no new
    // probe replaces it. No frame runs in this loop, which also keeps the speed as set.
    p.lastGetH = c.height;
    EXPECT_EQ(p.GetSpeedHeightText(), c.text) << c.speed << " " << c.height;
  }
  // Three of the cases have a bad speed and two a bad height, but each kind is reported once.
  EXPECT_EQ(e.log().countContaining("GetSpeedHeightText: the speed"), 1u);
  EXPECT_EQ(e.log().countContaining("GetSpeedHeightText: the height"), 1u);
}

// Straight up, forward.y is 1 and the speed formula gives 0 at any throttle, so the floor alone
// keeps the plane at 20. The lowest value over all frames is checked too, as a short dip below the
// floor would not show at the end.
TEST_F(FlightModelTest, SpeedNeverDropsBelowTwenty) {
  PlaneBody& p = flying();
  p.pitch = -90;  // straight up
  float lowest = 1000;
  for (int i = 0; i < 300; ++i) {
    p.SetTrottle(0.4f);
    e.step();
    lowest = std::min(lowest, p.speed);
  }
  EXPECT_FLOAT_EQ(lowest, 20.0f);
  EXPECT_FLOAT_EQ(p.speed, 20.0f);
}

// A pitch of -30 lies inside the player's climb angle of 40, so it is the ceiling, not the stick
// limit, that refuses the climb here.
TEST_F(FlightModelTest, AboveTheCeilingTheNoseLevelsAndNoClimbIsTaken) {
  PlaneBody& high = flying({0, 1100, 0});
  high.pitch = -30;
  float last = high.pitch;
  for (int i = 0; i < 60; ++i) {
    high.SetJoystickPlayer(0, -1);  // full nose-up
    e.step();
    // The pitch may stand still for a frame but must not fall, since a lower pitch is a steeper
    // climb.
    EXPECT_GE(high.pitch, last) << "frame " << i;
    last = high.pitch;
  }
  EXPECT_GT(high.pitch, -25.0f);
  EXPECT_LT(high.pitch, 0.0f);
  PlaneBody& low = flying({0, 500, 0});
  low.pitch = -10;
  low.SetJoystickPlayer(0, -1);
  e.step();
  EXPECT_LT(low.pitch, -10.0f) << "below the ceiling the same stick climbs";
}

// Positive stick and positive pitch both mean nose down. A stick that would take the plane past
// its limit becomes 0, but a computer pilot climbing above 800 m has its stick replaced by a full
// push of 1. The angles sit one degree past or inside the limits: -36 against the computer's 35,
// -41 and -39 against the player's 40.
TEST_F(FlightModelTest, StickLimits) {
  struct Case {
    const char* what;
    bool player;
    float y, pitch, stick, result;
  };
  const Case cases[] = {
      {"computer pilot nose-up above 800 m is pushed down", false, 900, -10, -1, 1},
      {"... even without stick", false, 900, -1, 0, 1},
      {"below 800 m the stick passes", false, 700, -10, -1, -1},
      {"level above 800 m is left alone", false, 900, 0, 0, 0},
      {"no push beyond 40 degrees down", false, 300, 45, 1, 0},
      {"no climb beyond the computer climb angle", false, 300, -36, -1, 0},
      {"player: no push beyond 60 down", true, 300, 61, 1, 0},
      {"player: no climb beyond the climb angle", true, 300, -41, -1, 0},
      {"player: inside the limits", true, 300, -39, -1, -1},
  };
  // One plane serves all cases because no frame runs between them. A frame would use up the stick
  // before it could be read.
  PlaneBody& p = flying();
  for (const Case& c : cases) {
    p.transform().setPosition({0, c.y, 0});
    p.pitch = c.pitch;
    if (c.player)
      p.SetJoystickPlayer(0.5f, c.stick);
    else
      p.SetJoystick(0.5f, c.stick);
    EXPECT_FLOAT_EQ(p.joystick.y, c.result) << c.what;
    EXPECT_FLOAT_EQ(p.joystick.x, 0.5f) << c.what;
  }
}

// A turnSpeed of 1 gives a roll rate of 0, although the clamp seen in the creation test would give
// 9. The plane still changes heading, just without leaning into the turn.
TEST_F(FlightModelTest, TurnSpeedOneNeverBanks) {
  PlaneBody& stiff = flying({0, 300, 0}, "Planes/FlightStiff");
  PlaneBody& agile = flying({100, 300, 0});
  EXPECT_FLOAT_EQ(stiff.rollSpeed, 0.0f);
  for (int i = 0; i < 30; ++i) {
    // Set before each step because a step resets the stick to zero. A single call would turn the
    // planes for one frame.
    stiff.SetJoystick(1, 0);
    agile.SetJoystick(1, 0);
    e.step();
  }
  EXPECT_LT(stiff.heading, -1.0f) << "it still turns (left)";
  EXPECT_NEAR(eng::Quat::angle(stiff.rollNode->transform().localRotation(), eng::Quat::identity()), 0.0f, 1e-3f);
  EXPECT_GT(eng::Quat::angle(agile.rollNode->transform().localRotation(), eng::Quat::identity()), 10.0f);
  EXPECT_LT(agile.heading, stiff.heading);
  EXPECT_FLOAT_EQ(stiff.joystick.x, 0.0f) << "the step consumes the stick";
}

// The halved rate needs both conditions: no mission finished and a plane outside the player's
// team. After three frames such a plane is expected at 2.5 plus 2.5 times one frame, about 2.583,
// and the others at the full 5.
TEST_F(FlightModelTest, FirstMissionEnemiesTurnAtHalfRate) {
  e.resources().registerMemory("Planes/Enemy.tpl.json", R"({"objects":[{"id":1,"name":"Enemy","components":[
      {"type":"PlaneBody","maxSpeed_kmh":180,"turnSpeed":4},{"type":"Hull","hullType":"plane"}]}]})");
  struct Case {
    int finished;
    bool team;
    float turnMul;
  };
  const Case cases[] = {{0, false, 2.5f + 2.5f * kDt}, {0, true, 5}, {1, false, 5}};
  for (const Case& c : cases) {
    // Set before the plane is made, so that its first frame already sees the right number of
    // missions.
    Player::finishedMissions = c.finished;
    PlaneBody& p = spawn(c.team ? "Planes/FlightA" : "Planes/Enemy");
    if (c.team) joinTeam(p);
    e.stepFrames(3);
    EXPECT_NEAR(p.turnMul, c.turnMul, 1e-4f) << c.finished << " " << c.team;
    e.world().destroy(&p.object());
  }
}

// Three planes fly the same line toward one enemy volume and differ only in role: a wingman passes
// through, the flown plane is destroyed, a kamikaze detonates. Each is removed before the next
// starts.
TEST_F(FlightModelTest, ContactsOfThePlayersTeam) {
  // An enemy plane's volume 60 m ahead on the "Hull" layer, and a pass-through volume before it.
  eng::SceneObject& enemy = box(eng::kLayerHull, {0, 300, 60}, {10, 10, 4}, "enemyPlane");
  Hull* enemyHull = enemy.addComponent<Hull>();
  enemyHull->hullType = eHull::plane;
  box(9, {0, 300, 30}, {10, 10, 4}, "noContact");
  std::vector<Hull*> reported;
  // Listens through all three flights, so the comparison at the end also shows that the wingman
  // and the flown plane reported nothing.
  Hull::enemyDestroyedListeners.push_back([&](Hull& h, bool) { reported.push_back(&h); });

  PlaneBody& wingman = flying({0, 300, 0});
  joinTeam(wingman);
  e.stepSeconds(3);
  EXPECT_GT(wingman.transform().position().z, 100.0f) << "a wingman passes through";
  EXPECT_TRUE(wingman.IsAlive());
  EXPECT_EQ(wingman.hull->GetHP(), 300);
  e.world().destroy(&wingman.object());

  PlaneBody& flown = flying({0, 300, 0});
  joinTeam(flown);
  // This static is what sets the flown plane apart; without it the plane would pass through like
  // the wingman before it.
  PlaneBody::flownPlane = eng::Ref<PlaneBody>(&flown);
  // Half a second at about 52 m/s brings the plane to the pass-through box, whose near face is at
  // z = 28, and still well short of the enemy's at 58. The following second carries it there.
  e.stepFrames(15);
  EXPECT_TRUE(flown.IsAlive()) << "its own volume and the pass-through layer do not count";
  e.stepSeconds(1);
  EXPECT_FALSE(flown.IsAlive()) << "the flown plane is destroyed";
  EXPECT_LE(flown.hull->GetHP(), 0);
  e.world().destroy(&flown.object());

  PlaneBody& kamikaze = flying({0, 300, 0});
  eng::sendMessage(kamikaze.object(), "SetKamikaze");
  eng::sendMessage(kamikaze.object(), "SetPlayerTeam");
  // The reference turns false once the plane is removed, so it can be tested afterwards, when the
  // plain C++ reference may no longer be used.
  const eng::Ref<PlaneBody> ref(&kamikaze);
  // The flown plane's loss may have left effects in the list, so the count is compared with this
  // one and not with zero.
  const std::size_t effectsBefore = effects.size();
  // The detonation and the removal fall in one frame, so the removal is what can be watched.
  EXPECT_TRUE(e.stepUntil([&] { return !ref; }, 60)) << "a kamikaze detonates on the enemy volume and is removed";
  EXPECT_EQ(effects.size(), effectsBefore) << "spent, not crashed: no crash explosion";
  // The charge destroys the enemy it struck; the kamikaze itself, spent, reports nothing.
  EXPECT_EQ(reported, (std::vector<Hull*>{enemyHull})) << "no loss reports for own planes";
}

// The height of the impact selects the effect: at sea level the water explosion, placed at exactly
// y = 0, on higher ground the one named by explGround in the template.
TEST_F(FlightModelTest, CrashShowsTheRightExplosion) {
  struct Case {
    float groundTop;
    const char* kind;
    bool seaLevel;
  };
  const Case cases[] = {{0, "waterBigExplosion", true}, {50, "planeGroundExplosion", false}};
  for (const Case& c : cases) {
    effects.clear();
    eng::SceneObject& ground = box(eng::kLayerGround, {0, c.groundTop - 50, 0}, {4000, 100, 4000}, "ground");
    PlaneBody& p = flying({0, c.groundTop + 3, 0});
    joinTeam(p);
    // Nose down by 40 degrees from 3 m up, the plane sinks at over 30 m/s and hits within a few
    // frames.
    p.pitch = 40;
    const eng::Ref<PlaneBody> ref(&p);
    EXPECT_TRUE(e.stepUntil([&] { return !ref; }, 60));
    ASSERT_EQ(effects.size(), 1u) << c.kind;
    EXPECT_EQ(effects[0].kind, c.kind);
    if (c.seaLevel)
      EXPECT_FLOAT_EQ(effects[0].at.y, 0.0f);
    else
      EXPECT_GE(effects[0].at.y, c.groundTop - 0.01f);
    EXPECT_GT(effects[0].at.z, 0.0f) << "where the plane was";
    // Each case brings its own ground, so the old one is taken away before the next is placed.
    e.world().destroy(&ground);
    e.step();
  }
}

TEST_F(FlightModelTest, ADestroyedPlaneFallsAndCrashes) {
  box(eng::kLayerGround, {0, -50, 0}, {4000, 100, 4000}, "ground");
  PlaneBody& p = flying({0, 200, 0});  // not on the player's team: no contact ray
  // Marks the plane as lost without any damage, so the fall is tested apart from the hit points.
  p.dead = true;
  const eng::Ref<PlaneBody> ref(&p);
  e.stepSeconds(1);
  // From 200 m the plane must still be in the air after one second. If it were gone, reading its
  // pitch next would touch a removed object.
  ASSERT_TRUE(ref);
  EXPECT_GT(p.pitch, 3.0f) << "the nose drops";
  EXPECT_TRUE(e.stepUntil([&] { return !ref; }, 3000)) << "it meets the ground";
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].kind, "waterBigExplosion") << "the ground here is at sea level";
}

// The height comes from a downward probe whose result is kept for 0.1 s. With the ground's top at
// 0 it equals the plane's y.
TEST_F(FlightModelTest, HeightProbeAndReadouts) {
  box(eng::kLayerGround, {0, -50, 0}, {4000, 100, 4000}, "ground");
  PlaneBody& p = flying({0, 120, 0});
  p.speed = 50;
  p.ResetGetH();
  EXPECT_EQ(p.GetSpeedHeightText().substr(0, 8), "180 km/h");
  EXPECT_NEAR(p.GetH(), p.transform().position().y, 1e-3f);
  // No time passes after this jump, so the next read still gives about 120 from the cache. Once
  // that is cleared, the ground is 3000 m down, out of the probe's reach, and the range itself,
  // 2000, is returned.
  p.transform().setPosition({0, 3000, 0});
  EXPECT_NEAR(p.GetH(), 120.0f, 5.0f) << "cached for 0.1 s";
  p.ResetGetH();
  EXPECT_FLOAT_EQ(p.GetH(), 2000.0f) << "nothing within 2000 m below";
  p.zoom = 10;
  p.trottle = 2.0f;
  EXPECT_FLOAT_EQ(p.GetZoome(), 10.0f) << "within the throttle range the zoom is the plane's own";
}

}  // namespace

namespace {

// Same seed, same fixed step, same stick: the same flight to the last bit.
TEST(FlightDeterminism, SameInputsGiveTheSameFlight) {
  // Runs one complete flight in an engine of its own, which is gone before the next flight starts.
  // The reset at the start reseeds the generator, so both runs draw the same stick values;
  // missionOn has to be set after it.
  const auto fly = [] {
    FlightTest::resetAll();
    eng::TestEngine e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
    PlaneBody::missionOn = true;
    auto t = e.resources().load<eng::Template>("Planes/Cf__Fokker_DrI");
    const eng::Vec3 pos{0, 400, 0};
    auto* p = e.world().instantiate(*t, &pos)->getComponent<PlaneBody>();
    for (int i = 0; i < 300; ++i) {
      p->SetJoystick(eng::Random::global().uniform(-1, 1), eng::Random::global().uniform(-1, 1));
      p->SetTrottle(i % 90 < 30 ? 1.8f : 1.0f);
      e.step();
    }
    const eng::Vec3 at = p->transform().position();
    // Copied out as plain numbers, because the plane ends with the engine when the lambda returns.
    std::array<float, 7> state{at.x, at.y, at.z, p->pitch, p->heading, p->roll, p->speed};
    FlightTest::resetAll();
    return state;
  };
  const auto a = fly();
  const auto b = fly();
  // Exact equality with no tolerance: even a rounding difference fails, and so would a NaN, which
  // equals nothing.
  EXPECT_EQ(a, b);
  // Two planes that never moved would compare equal as well, so this makes sure there was a flight
  // to compare.
  EXPECT_NE(a[2], 0.0f) << "the plane flew";
}

}  // namespace
