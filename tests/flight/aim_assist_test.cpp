// Aim assist and the target frame: the lead point on straight and turning targets, the camera
// narrowing with the distance, the stick toward the target, shots at the lead point against
// shots at the target itself, the cone rules for ground targets and planes (behind included),
// auto-fire and the aim area, the rear-gun rules, bomb and hardcore modes, the release, and the
// frame drawn around the target, in a headless flight and in a rendered mission run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/message.hpp"
#include "flight/cannon.hpp"
#include "flight/crosshair_aim.hpp"
#include "flight/missile.hpp"
#include "flight/steering_fixture.hpp"
#include "tests/ui/widgets_run.hpp"

namespace fs = std::filesystem;

namespace {

constexpr float kPi = 3.14159265f;

class AimAssistTest : public SteeringTest {
 protected:
  AimAssistTest() {
    resetAim();
    Platform::useProfile(steeringtest::desktop());
    eng::input::scripted().setMousePresent(false);
    addGround();
    makeSteering();
    cam = &makeCamera();
  }
  ~AimAssistTest() override { resetAim(); }
  static void resetAim() {
    MissileManager::resetStatics();
    MUI_data::resetStatics();
    Platform::resetStatics();
  }

  // The player's plane from the catalogue, flown from `at` heading north, with 4 frames for
  // the camera to settle behind it.
  PlaneBody& fly(const std::string& id = "Af__Sopwith_Camel", eng::Vec3 at = {0, 300, 0}) {
    PlaneBody& p = spawn("Planes/" + id, at);
    eng::sendMessage(p.object(), "SetParty", static_cast<int>(eParty::friend_));
    eng::sendMessage(p.object(), "SetPlayerTeam");
    PlaneSteering::AddPlane(&p);
    frames(1);
    PlaneSteering::SetPlane(&p);
    frames(3);
    return p;
  }

  // An enemy plane without a pilot: it flies straight on (or turns with the stick the test
  // gives it) at `speed`, level, and is hard to destroy so hits can be counted as lost HP.
  PlaneBody& enemyPlane(eng::Vec3 pos, float heading, float speed = 50) {
    eng::SceneObject* o = e.world().createObject("Enemy");
    o->setLayer(eng::nameToLayer("Hull"));
    o->transform().setPosition(pos);
    o->transform().setLocalEulerAngles({0, heading, 0});
    auto* h = o->addComponent<Hull>();
    h->party = eParty::enemy;
    h->hullType = eHull::plane;
    h->maxHP = h->HP = 1000000;
    o->addComponent<eng::BoxCollider>()->setSize({9, 2.5f, 7});
    auto* p = o->addComponent<PlaneBody>();
    p->maxSpeed_kmh = 1;
    targetSpeed_ = speed;
    return *p;
  }
  // The flight model's own speed settles where its throttle sends it; this holds it at the
  // wanted speed (the top speed equal to it keeps a level plane there).
  void holdSpeed(PlaneBody& p) const {
    p.maxSpeed = static_cast<int>(targetSpeed_);
    p.speed = targetSpeed_;
    p.trottle = p.newTrottle = 1;
  }

  // Where the lead rule puts the aim point for a plane target seen from gun position g.
  static eng::Vec3 leadPoint(const PlaneBody& t, eng::Vec3 g, float shotSpeed) {
    const eng::Vec3 tp = t.transform().position();
    const float dist = (tp - g).length();
    return tp + t.transform().forward() * (dist / shotSpeed * t.speed + 1.0f);
  }
  static eng::Vec3 gunPos(const PlaneBody& p) { return p.cannon->transform().position(); }
  // Degrees between the nose and the direction from the gun to a point.
  static float offNose(const PlaneBody& p, eng::Vec3 point) {
    const eng::Vec3 d = (point - gunPos(p)).normalized();
    return std::acos(std::clamp(eng::Vec3::dot(d, p.transform().forward()), -1.0f, 1.0f)) * 180.0f / kPi;
  }
  // A point `dist` m from the gun, `angle` degrees to the right of the nose (level).
  static eng::Vec3 around(const PlaneBody& p, float dist, float angle) {
    const float a = angle * kPi / 180.0f;
    const eng::Transform& t = p.transform();
    return gunPos(p) + (t.forward() * std::cos(a) + t.right() * std::sin(a)) * dist;
  }
  float wantedFOV() const { return cam->fov; }
  // Live projectiles fired by `p`.
  static std::vector<const Missile*> shotsOf(const PlaneBody& p) {
    std::vector<const Missile*> out;
    if (const MissileManager* m = MissileManager::instance.get())
      for (const auto& r : m->data)
        if (r && !r->Hidden() && r->myPlane.get() == &p.object()) out.push_back(r.get());
    return out;
  }

  PlaneCamera* cam = nullptr;

 private:
  float targetSpeed_ = 50;
};

// ---------------------------------------------------------------- lead, camera, stick

struct PathCase {
  const char* what;
  float stickX;  // the target's stick every frame: 0 flies straight, 0.5 turns left
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.what; }

class AimAssistPathTest : public AimAssistTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(AimAssistPathTest, EachFrameTheLeadPointCameraAndStickFollowTheTarget) {
  const PathCase& c = GetParam();
  PlaneBody& me = fly();
  // Crossing from left to right 400 m ahead, 20 m above, at 50 m/s: the lead point starts some
  // 11 degrees left of the nose.
  PlaneBody& target = enemyPlane(around(me, 400, -15) + eng::Vec3{0, 20, 0}, 90);
  frames(2);
  holdSpeed(target);
  const float shotSpeed = MissileManager::GetSpeed(me.cannon->missileType);
  ASSERT_GT(shotSpeed, 100.0f);

  float firstOff = -1, lastOff = -1;
  int handedOver = 0;
  for (int f = 0; f < 90; ++f) {
    if (c.stickX != 0) target.SetJoystick(c.stickX, 0);
    steering().Aim();
    ASSERT_EQ(PlaneSteering::aimTarget.get(), target.getComponent<Hull>()) << "frame " << f;
    const eng::Vec3 g = gunPos(me);
    const eng::Vec3 want = leadPoint(target, g, shotSpeed);
    const eng::Vec3 got = steering().aimPos;
    EXPECT_NEAR(got.x, want.x, 1e-3f) << "frame " << f;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << "frame " << f;
    const eng::Vec3 u = (want - g).normalized();
    const float cosNose = eng::Vec3::dot(u, me.transform().forward());
    if (cosNose >= steering().aimArea) {
      EXPECT_NEAR(got.y, want.y, 1e-3f) << "frame " << f << ": within the area the guns get the lead point";
      ++handedOver;
    } else {
      EXPECT_EQ(got.y, PlaneSteering::aimPosYnull) << "frame " << f << ": outside the area the guns fire straight";
    }
    const float dist = (target.transform().position() - g).length();
    EXPECT_NEAR(wantedFOV(), std::max(15.0f, 25.0f - dist / 50.0f), 1e-3f) << "frame " << f << " at " << dist << " m";
    // The stick leans toward the side the lead point is on, and pulls up toward a point above.
    const float side = eng::Vec3::dot(u, me.transform().right());
    if (std::fabs(side) > 0.01f) {
      EXPECT_LT(steering().aimJoystick.x * side, 0) << "frame " << f;
    }
    const float up = eng::Vec3::dot(u, me.transform().up());
    if (std::fabs(up) > 0.01f) {
      EXPECT_LT(steering().aimJoystick.y * up, 0) << "frame " << f;
    }
    const float off = offNose(me, want);
    if (firstOff < 0) firstOff = off;
    lastOff = off;
    frames(1);
    EXPECT_NEAR(target.speed, 50.0f, 0.5f) << "the target keeps its known speed";
  }
  EXPECT_GT(firstOff, 8.0f);
  EXPECT_LT(lastOff, 3.0f) << "the plane turned onto the lead point";
  EXPECT_GT(handedOver, 20) << "the guns had the lead point once the nose was on it";
  if (c.stickX != 0) {
    EXPECT_LT(target.heading, 80.0f) << "the target did turn";
  }
}

INSTANTIATE_TEST_SUITE_P(AimAssist, AimAssistPathTest,
                         ::testing::Values(PathCase{"straight", 0}, PathCase{"turning", 0.5f}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(AimAssistTest, APlane1000mAwayAt50MsWithShotsAt1000MsGetsA51mLeadAndTheCameraNarrowsTo15) {
  // The forward gun's kind flies at 1000 m/s here.
  PlaneBody& me = fly();
  const int kind = static_cast<int>(me.cannon->missileType) + 1;
  e.resources().registerMemory(
      "MISSILES/Missile_" + std::to_string(kind) + ".tpl.json",
      R"({"objects":[{"id":1,"name":"Fast","components":[{"type":"Missile","speed":1000}]}]})");
  ASSERT_FLOAT_EQ(MissileManager::GetSpeed(me.cannon->missileType), 1000.0f);
  PlaneBody& target = enemyPlane(around(me, 1000, 0), 45);
  frames(2);
  holdSpeed(target);
  target.transform().setPosition(around(me, 1000, 0));
  cam->fov = 65;
  steering().Aim();
  ASSERT_NE(PlaneSteering::aimTarget.get(), nullptr);
  const float dist = (target.transform().position() - gunPos(me)).length();
  ASSERT_NEAR(dist, 1000.0f, 0.01f) << "the test's geometry";
  const eng::Vec3 lead = steering().aimPos - target.transform().position();
  EXPECT_NEAR(lead.length(), dist / 1000.0f * 50.0f + 1.0f, 1e-3f);
  EXPECT_NEAR(eng::Vec3::dot(lead.normalized(), target.transform().forward()), 1.0f, 1e-5f) << "along its forward";
  EXPECT_FLOAT_EQ(wantedFOV(), 15.0f) << "25 - 20 = 5, raised to 15";
}

// ---------------------------------------------------------------- shots

TEST_F(AimAssistTest, ShotsAtTheLeadPointHitACrossingTargetWhereShotsAtItMiss) {
  int lost[2] = {0, 0};
  for (const bool atLead : {true, false}) {
    SCOPED_TRACE(atLead ? "at the lead point" : "at the target");
    PlaneBody& me = fly("Af__Sopwith_Camel", {atLead ? 0.0f : 3000.0f, 300, 0});
    PlaneBody& target = enemyPlane(around(me, 300, -10), 90);
    Hull& th = *target.getComponent<Hull>();
    frames(2);
    holdSpeed(target);
    // Both runs fly alike (aim assist steers), only the point the gun is fired at differs.
    for (int f = 0; f < 75; ++f) {
      steering().Aim();
      if (f >= 20) {
        if (atLead) {
          steering().ShootGun();
        } else {
          me.Shoot(target.transform().position());
        }
      }
      frames(1);
    }
    frames(30);  // the last rounds arrive
    lost[atLead ? 0 : 1] = th.maxHP - th.HP;
    eng::World::current().destroy(&me.object());
    eng::World::current().destroy(&target.object());
    frames(1);
  }
  EXPECT_GT(lost[0], 0) << "shots at the lead point hit";
  EXPECT_EQ(lost[1], 0) << "shots at where the target is arrive behind it";
}

// ---------------------------------------------------------------- cone, behind, area

struct ConeCase {
  const char* what;
  eHull kind;
  float angle;  // degrees right of the nose after the lock
  bool locked;
  float stickX;  // expected aimJoystick.x (NaN: not checked)
};
void PrintTo(const ConeCase& c, std::ostream* os) { *os << c.what; }

class AimAssistConeTest : public AimAssistTest, public ::testing::WithParamInterface<ConeCase> {};

TEST_P(AimAssistConeTest, GroundTargetsLeaveTheConePlanesAreChasedEvenBehind) {
  const ConeCase& c = GetParam();
  PlaneBody& me = fly();
  Hull* target = nullptr;
  PlaneBody* targetPlane = nullptr;
  if (c.kind == eHull::plane) {
    targetPlane = &enemyPlane(around(me, 300, 2), 0, 20);
    target = targetPlane->getComponent<Hull>();
  } else {
    target = &addHull(eParty::enemy, c.kind, around(me, 300, 2));
  }
  frames(1);
  steering().Aim();
  ASSERT_EQ(PlaneSteering::aimTarget.get(), target) << "locked near the nose";

  // The target shows up elsewhere while the command stays held.
  target->transform().setPosition(around(me, 300, c.angle));
  const float throttleBefore = me.newTrottle;
  steering().Aim();
  EXPECT_EQ(PlaneSteering::aimTarget.get() == target, c.locked);
  if (!c.locked) {
    EXPECT_EQ(steering().aimPos.y, PlaneSteering::aimPosYnull);
    return;
  }
  if (!std::isnan(c.stickX)) {
    EXPECT_FLOAT_EQ(steering().aimJoystick.x, c.stickX);
  }
  // A hard turn brakes.
  if (std::fabs(std::sin(c.angle * kPi / 180.0f)) > 0.7f || std::cos(c.angle * kPi / 180.0f) < 0) {
    EXPECT_FLOAT_EQ(me.newTrottle, 0.55f);
  } else {
    EXPECT_EQ(me.newTrottle, throttleBefore);
  }
}

const float kAny = std::nanf("");
INSTANTIATE_TEST_SUITE_P(AimAssist, AimAssistConeTest,
                         ::testing::Values(ConeCase{"ground_at_20_degrees_stays", eHull::vehicle, 20, true, -1},
                                           ConeCase{"ground_at_35_degrees_is_dropped", eHull::vehicle, 35, false, kAny},
                                           ConeCase{"balloon_at_35_degrees_is_dropped", eHull::baloon, 35, false, kAny},
                                           ConeCase{"plane_at_35_degrees_stays", eHull::plane, 35, true, -1},
                                           ConeCase{"plane_behind_right_full_right", eHull::plane, 170, true, -1},
                                           ConeCase{"plane_behind_left_full_left", eHull::plane, -170, true, 1},
                                           ConeCase{"ground_at_3_degrees_left_gentle", eHull::vehicle, -3, true,
                                                    5 * std::sin(3 * kPi / 180)}),
                         [](const auto& info) { return std::string(info.param.what); });

struct AreaCase {
  const char* what;
  float angle;
  bool autoFire;
  bool fires;  // Aim() itself fires
  bool aimed;  // the round flies to the aim point (else along the barrel)
};
void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.what; }

class AimAssistAreaTest : public AimAssistTest, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(AimAssistAreaTest, AutoFireAndTheAimAreaDecideWhereTheGunsFire) {
  const AreaCase& c = GetParam();
  PlaneBody& me = fly();
  PlaneBody& target = enemyPlane(around(me, 300, 1), 0, 20);
  frames(1);
  steering().Aim();
  ASSERT_NE(PlaneSteering::aimTarget.get(), nullptr);
  ASSERT_TRUE(shotsOf(me).empty());
  MUI_data::Set(eCheck::autoFire, c.autoFire);
  target.transform().setPosition(around(me, 300, c.angle));
  me.cannon->time = 0;  // the gun is ready
  steering().Aim();
  if (!c.autoFire) {
    EXPECT_TRUE(shotsOf(me).empty()) << "without auto-fire aiming never shoots";
    steering().ShootGun();
  }
  const std::vector<const Missile*> shots = shotsOf(me);
  if (!c.fires && c.autoFire) {
    EXPECT_TRUE(shots.empty());
    return;
  }
  ASSERT_FALSE(shots.empty());
  const eng::Vec3 dir = shots.front()->vSpeed.normalized();
  const eng::Vec3 barrel = me.cannon->Muzzle().forward();
  const eng::Vec3 toAim = (steering().aimPos - me.cannon->Muzzle().position()).normalized();
  if (c.aimed) {
    EXPECT_EQ(steering().aimPos.y > PlaneSteering::aimPosYmin, true);
    EXPECT_NEAR(eng::Vec3::dot(dir, toAim), 1.0f, 1e-5f) << "to the lead point";
  } else {
    EXPECT_EQ(steering().aimPos.y, PlaneSteering::aimPosYnull);
    EXPECT_NEAR(eng::Vec3::dot(dir, barrel), 1.0f, 1e-5f) << "straight along the barrel";
  }
}

INSTANTIATE_TEST_SUITE_P(AimAssist, AimAssistAreaTest,
                         ::testing::Values(AreaCase{"inside_area_auto_fire", 5, true, true, true},
                                           AreaCase{"inside_cone_outside_area_auto_fire", 20, true, true, false},
                                           AreaCase{"outside_cone_auto_fire_holds", 40, true, false, false},
                                           AreaCase{"outside_area_trigger_fires_straight", 20, false, true, false},
                                           AreaCase{"inside_area_trigger_fires_at_lead", 5, false, true, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// ---------------------------------------------------------------- rear guns

TEST_F(AimAssistTest, RearGunsKeepOnlyATargetBehindWithin500mAndTheStickStaysFree) {
  struct Case {
    const char* what;
    float dist, angle;  // from the tail, degrees to the right
    bool kept;
  };
  PlaneBody& me = fly("Af__Bristol_F2");
  ASSERT_FALSE(me.backCannons.empty());
  steering().SetBackCannonsMode(true);
  frames(15);  // the camera turns to look back
  PlaneBody& target = enemyPlane(me.transform().position() - me.transform().forward() * 300.0f, 0, 20);
  frames(1);
  for (const Case c : {Case{"400 m at 30 degrees", 400, 30, true}, Case{"600 m behind", 600, 0, false},
                       Case{"300 m beside", 300, 80, false}}) {
    SCOPED_TRACE(c.what);
    steering().aimMode = 0;
    target.transform().setPosition(me.transform().position() - me.transform().forward() * 300.0f);
    steering().aimMul = 1;
    steering().Aim();
    ASSERT_EQ(PlaneSteering::aimTarget.get(), target.getComponent<Hull>()) << "locked straight behind";
    EXPECT_EQ(steering().aimJoystick.x, 0.0f);
    EXPECT_EQ(steering().aimJoystick.y, 0.0f);
    EXPECT_EQ(steering().aimMul, 0.0f) << "the plane does not turn";

    const float a = (180.0f + c.angle) * kPi / 180.0f;
    const eng::Transform& t = me.transform();
    target.transform().setPosition(me.backCannons.front()->transform().position() +
                                   (t.forward() * std::cos(a) + t.right() * std::sin(a)) * c.dist);
    steering().Aim();
    EXPECT_EQ(PlaneSteering::aimTarget.get() != nullptr, c.kept);
    EXPECT_EQ(steering().aimMode > 0, c.kept);
  }
}

// ---------------------------------------------------------------- modes and release

TEST_F(AimAssistTest, BombModeOnlyNarrowsTheCameraAndHardcoreModeDoesNothing) {
  struct Case {
    const char* what;
    bool bomb, hardcore;
    float fov;
  };
  PlaneBody& me = fly();
  enemyPlane(around(me, 300, 0), 0, 20);
  frames(1);
  for (const Case c : {Case{"bomb mode", true, false, 20}, Case{"hardcore", false, true, 65},
                       Case{"hardcore in bomb mode", true, true, 65}}) {
    SCOPED_TRACE(c.what);
    MUI_data::Set(eCheck::hardcoreMode, c.hardcore);
    steering().SetBombMode(c.bomb);
    steering().aimMode = 0;
    PlaneSteering::aimTarget = nullptr;
    cam->fov = 65;
    steering().Aim();
    EXPECT_EQ(PlaneSteering::aimTarget.get(), nullptr);
    EXPECT_EQ(steering().aimMode, 0);
    EXPECT_EQ(steering().aimPos.y, PlaneSteering::aimPosYnull);
    EXPECT_FLOAT_EQ(wantedFOV(), c.fov);
  }
}

TEST_F(AimAssistTest, TheTargetHoldsWhileTheCommandIsHeldAndGoesTwoFramesAfterRelease) {
  PlaneBody& me = fly();
  frames(25);  // past the interface's grace, in which commands are ignored
  // The aim button of the desktop layout is shown, so the controller action reaches Aim().
  eng::SceneObject* button = e.world().createObject("Aim");
  steering().aimButtons = {nullptr, button};
  steering().uiMode = PlaneSteering::eUI::PC;
  PlaneBody& first = enemyPlane(around(me, 300, 3), 0, 20);
  PlaneBody& nearer = enemyPlane(around(me, 300, 12), 0, 20);
  frames(1);
  eng::input::scripted().keyDown(eng::Key::LeftControl);
  frames(1);
  ASSERT_EQ(PlaneSteering::aimTarget.get(), first.getComponent<Hull>());
  EXPECT_TRUE(PlaneSteering::IsAiming());
  // Another plane comes to the centre of the view: the lock stays while the command is held.
  nearer.transform().setPosition(around(me, 300, 0));
  first.transform().setPosition(around(me, 300, 15));
  frames(3);
  EXPECT_EQ(PlaneSteering::aimTarget.get(), first.getComponent<Hull>());

  eng::input::scripted().keyUp(eng::Key::LeftControl);
  frames(1);
  EXPECT_EQ(PlaneSteering::aimTarget.get(), first.getComponent<Hull>()) << "one frame after the release";
  frames(1);
  EXPECT_EQ(PlaneSteering::aimTarget.get(), nullptr) << "two frames after the release";
  EXPECT_EQ(steering().aimPos.y, PlaneSteering::aimPosYnull);
  EXPECT_FALSE(PlaneSteering::IsAiming());

  // Pressed again, the command chooses anew.
  eng::input::scripted().keyDown(eng::Key::LeftControl);
  frames(1);
  EXPECT_EQ(PlaneSteering::aimTarget.get(), nearer.getComponent<Hull>());
  eng::input::scripted().keyUp(eng::Key::LeftControl);
}

TEST_F(AimAssistTest, ADeadTargetEndsTheAssistInTheNextCall) {
  PlaneBody& me = fly();
  PlaneBody& target = enemyPlane(around(me, 300, 10), 0, 20);
  frames(1);
  steering().Aim();
  ASSERT_NE(steering().aimJoystick.x, 0.0f);
  target.getComponent<Hull>()->HP = 0;
  steering().Aim();
  EXPECT_EQ(steering().aimJoystick.x, 0.0f);
  EXPECT_EQ(steering().aimJoystick.y, 0.0f);
  EXPECT_EQ(steering().aimPos.y, PlaneSteering::aimPosYnull);
}

// ---------------------------------------------------------------- the target frame

TEST_F(AimAssistTest, TheFrameCoversTheTargetOnScreenAndNamesALockedPlane) {
  eng::SceneObject* o = e.world().createObject("CrosshairAim");
  o->addComponent<eng::MeshFilter>();
  auto* r = o->addComponent<eng::MeshRenderer>();
  o->addComponent<CrosshairAim>();
  PlaneBody& me = fly();
  const eng::Vec3 scale = o->transform().localScale();
  EXPECT_FLOAT_EQ(scale.x, 3.5f);
  EXPECT_FLOAT_EQ(scale.y, 2.1f);
  EXPECT_FLOAT_EQ(scale.z, 2.1f);
  EXPECT_FALSE(r->enabled()) << "hidden without a target";

  PlaneBody& plane = enemyPlane(around(me, 300, 4), 0, 20);
  plane.myName = "tCf__Fokker_DrI";
  Hull& balloon = addHull(eParty::enemy, eHull::baloon, around(me, 250, -4));
  frames(1);
  struct Case {
    const char* what;
    Hull* target;
    bool notice;
  };
  for (const Case c : {Case{"plane", plane.getComponent<Hull>(), true}, Case{"balloon", &balloon, false}}) {
    SCOPED_TRACE(c.what);
    Message::Hide();
    PlaneSteering::aimTarget = c.target;
    steering().aimMode = 2;
    frames(1);
    ASSERT_TRUE(r->enabled());
    const eng::Vec3 view = PlaneCamera::t()->position();
    const eng::Vec3 toTarget = c.target->transform().position() - view;
    const eng::Vec3 at = o->transform().position();
    EXPECT_NEAR((at - view).length(), CrosshairAim::kDistance, 1e-3f);
    EXPECT_NEAR(eng::Vec3::dot((at - view).normalized(), toTarget.normalized()), 1.0f, 1e-6f) << "on the line of sight";
    EXPECT_NEAR(eng::Vec3::dot(o->transform().forward(), toTarget.normalized()), 1.0f, 1e-5f) << "facing the target";
    EXPECT_EQ(Message::IsVisible(), c.notice);
    if (c.notice) {
      EXPECT_EQ(Message::inst->text->text(), Trl::Get("tAimed") + "\n" + plane.GetPlaneNameShort());
      EXPECT_NE(Trl::Get("tAimed"), "tAimed") << "the text exists";
    }
    // Down or let go: the frame goes.
    c.target->HP = 0;
    frames(1);
    EXPECT_FALSE(r->enabled()) << "a target that is down";
    c.target->HP = 100;
    PlaneSteering::aimTarget = nullptr;
    frames(1);
    EXPECT_FALSE(r->enabled());
  }
}

// ---------------------------------------------------------------- the mission run

// The balloon mission flown with the aim command held (tests/fixtures/missions/aim.script): the
// frame object stands 50 m out on the line from the camera to the balloon while the command is
// held, its warm corners show in the picture around the balloon, and two frames after the
// release it is gone from the picture.
TEST(AimAssist, TheFrameStandsAroundTheBalloonInTheRenderedMission) {
  struct Case {
    int frame;
    bool held;
  };
  for (const Case c : {Case{225, true}, Case{295, false}}) {
    SCOPED_TRACE(c.frame);
    const fs::path bin = AERODROME_BINARY_DIR;
    const std::string tag = "aim_" + std::to_string(c.frame);
    const fs::path png = bin / "artifacts" / (tag + ".png");
    const fs::path dump = bin / "artifacts" / (tag + ".tree");
    const fs::path logFile = bin / "artifacts" / (tag + ".log");
    fs::create_directories(png.parent_path());
    fs::remove(png);
    fs::remove(dump);
    const std::string fixtures = std::string(AERODROME_FIXTURES_DIR) + "/missions/";
    std::string cmd = std::string(AERODROME_GL_RUN_ENV);
    cmd += " AERODROME_DATA_DIR='" + (bin / ("test_data_" + tag)).string() + "'";
    cmd += " ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 180 '" + (bin / "aerodrome").string() + "'";
    cmd += " --offscreen --fixed-step --mission-record '" + fixtures + "balloon.mission.json'";
    cmd += " --script '" + fixtures + "aim.script' --screenshot '" + png.string() + "'";
    cmd += " --screenshot-frame " + std::to_string(c.frame) + " --frames " + std::to_string(c.frame + 1);
    cmd += " --dump-tree '" + dump.string() + "' > '" + logFile.string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    const std::string log = widgetsrun::readText(logFile);
    ASSERT_EQ(rc, 0) << log;
    EXPECT_EQ(log.find("error: "), std::string::npos) << log;

    const auto tree = widgetsrun::parseDump(widgetsrun::readText(dump));
    const auto* frame = widgetsrun::findPath(tree, "CrosshairAim");
    const auto* camera = widgetsrun::findPath(tree, "Main Camera");
    const auto* balloon = widgetsrun::findPath(tree, "Balloon(Clone)");
    ASSERT_TRUE(frame && camera && balloon);
    if (c.held) {
      const eng::Vec3 toFrame = frame->position - camera->position;
      const eng::Vec3 toBalloon = balloon->position - camera->position;
      EXPECT_NEAR(toFrame.length(), 50.0f, 0.01f);
      EXPECT_GT(eng::Vec3::dot(toFrame.normalized(), toBalloon.normalized()), 0.99999f) << "in front of the balloon";
    }

    // Warm pixels of the frame's corners in the middle of the picture, where the chase camera
    // keeps the balloon while the plane is steered at it; sky, balloon and sight are not warm.
    const std::string bytes = widgetsrun::readText(png);
    eng::Texture2D shot(1, 1);
    ASSERT_TRUE(shot.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    int warm = 0;
    for (int y = 260; y < 460; ++y)
      for (int x = 540; x < 740; ++x) {
        const eng::Color px = shot.getPixel(x, y);
        if (px.r > px.b + 0.3f && px.r > px.g + 0.2f) ++warm;
      }
    if (c.held) {
      EXPECT_GT(warm, 200) << "the frame's corners around the balloon";
    } else {
      EXPECT_EQ(warm, 0) << "the frame is hidden after the release";
    }
  }
}

}  // namespace
