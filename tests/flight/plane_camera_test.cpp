// The chase camera: the pose after SetTarget, the field of view, the chase speed limits in a bank,
// the shake table, the kamikaze pull-back, the bomb, rear and torpedo views, the minimum distance
// to the flown plane, and the statics without a camera.
#include "flight/plane_camera.hpp"

#include <cmath>
#include <limits>

#include "engine/math/mathf.hpp"
#include "engine/render/camera.hpp"
#include "flight/crosshair.hpp"
#include "flight/flight_fixture.hpp"
#include "flight/missile.hpp"
#include "flight/plane_steering.hpp"

namespace {

constexpr float kDt = 1.0f / 30.0f;

// Angle between two directions, degrees (from the sine and the cosine, so small angles keep
// their precision).
float angleDeg(eng::Vec3 a, eng::Vec3 b) {
  const eng::Vec3 na = a.normalized(), nb = b.normalized();
  return std::atan2(eng::Vec3::cross(na, nb).length(), eng::Vec3::dot(na, nb)) * eng::kRad2Deg;
}

void expectNear(eng::Vec3 got, eng::Vec3 want, float tol, const std::string& what) {
  EXPECT_NEAR((got - want).length(), 0.0f, tol) << what << ": got (" << got.x << ", " << got.y << ", " << got.z
                                                << "), want (" << want.x << ", " << want.y << ", " << want.z << ")";
}

class PlaneCameraTest : public FlightTest {
 protected:
  PlaneCameraTest() { resetCamera(); }
  ~PlaneCameraTest() override { resetCamera(); }
  static void resetCamera() {
    PlaneCamera::resetStatics();
    Crosshair::resetStatics();
    PlaneSteering::resetStatics();
  }

  // The camera object of a flight scene.
  PlaneCamera& makeCamera() {
    eng::SceneObject* o = e.world().createObject("Main Camera");
    cam = o->addComponent<eng::Camera>();
    return *o->addComponent<PlaneCamera>();
  }
  // A plane that stands still until a test moves it (no mission), through its first frame so its
  // roll node exists, at pos with heading and pitch.
  PlaneBody& makePlane(eng::Vec3 pos, float heading = 0, float pitch = 0) {
    eng::SceneObject* o = e.world().createObject("plane");
    o->transform().setPosition(pos);
    o->transform().setLocalEulerAngles({pitch, heading, 0});
    PlaneBody* p = o->addComponent<PlaneBody>();
    e.step();
    return *p;
  }
  // The camera chasing p with its sight in forward mode, through the sight's first frame (a new
  // sight sets itself up forward when it starts).
  PlaneCamera& chasing(PlaneBody& p) {
    PlaneCamera& c = makeCamera();
    PlaneBody::flownPlane = &p;
    Crosshair::Setup(&p, eCrosshairType::forward);
    e.step();
    PlaneCamera::SetTarget(&p.rollNode->transform(), p.zoom);
    return c;
  }
  // Moves the plane straight along its nose by `metres`.
  static void fly(PlaneBody& p, float metres) {
    p.transform().setPosition(p.transform().position() + p.transform().forward() * metres);
  }

  eng::Camera* cam = nullptr;
};

TEST_F(PlaneCameraTest, SetTargetPlacesTheCameraBehindAndAboveLookingFarAhead) {
  PlaneCamera& c = makeCamera();
  EXPECT_EQ(PlaneCamera::t(), &c.transform());
  EXPECT_EQ(PlaneCamera::instance.get(), &c);
  EXPECT_EQ(c.myCamera.get(), cam);
  PlaneBody& p = makePlane({100, 400, -50}, 30, -10);
  p.zoom = 14;
  c.zoomoutBumKamikazeTime = 1.5f;
  c.speedMul = 0.8f;
  eng::Transform& node = p.rollNode->transform();
  PlaneCamera::SetTarget(&node, p.zoom);

  const eng::Vec3 at = node.position(), f = node.forward();
  EXPECT_FLOAT_EQ(c.zoom, 14.0f) << "the plane's own distance replaces the default";
  expectNear(c.transform().position(), at - f * 14.0f + eng::Vec3{0, 10, 0}, 1e-3f, "camera");
  EXPECT_LT(angleDeg(c.transform().forward(), at + f * 250.0f - c.transform().position()), 0.01f)
      << "looking 250 m ahead of the plane";
  ASSERT_TRUE(c.pivotC);
  EXPECT_EQ(c.pivotC->transform().parent(), &node) << "the pivot rides with the plane";
  expectNear(c.pivotC->transform().position(), at + f * 50.0f + node.up() * c.vOffset, 1e-3f, "pivot");
  EXPECT_LT(angleDeg(c.pivotC->transform().forward(), f), 0.01f);
  expectNear(c.lastPos, at, 1e-4f, "lastPos");
  EXPECT_EQ(c.zoomoutBumKamikazeTime, 0.0f) << "a new plane ends the pull-back";
  EXPECT_EQ(c.speedMul, 1.0f);
  EXPECT_TRUE(PlaneCamera::IsPlayer(&node));
  EXPECT_FALSE(PlaneCamera::IsPlayer(&p.transform())) << "it follows the roll node, not the plane's root";
  EXPECT_FALSE(PlaneCamera::IsPlayer(nullptr));

  // A second plane: the same pivot object moves over, re-centred.
  PlaneBody& q = makePlane({-300, 200, 0}, 200);
  const eng::SceneObject* pivot = c.pivotC.get();
  PlaneCamera::SetTarget(&q.rollNode->transform(), 9);
  EXPECT_EQ(c.pivotC.get(), pivot);
  EXPECT_EQ(c.pivotC->transform().parent(), &q.rollNode->transform());
  expectNear(c.transform().position(), q.transform().position() - q.transform().forward() * 9.0f + eng::Vec3{0, 10, 0},
             1e-3f, "camera behind the second plane");
  EXPECT_FALSE(PlaneCamera::IsPlayer(&node));
}

TEST_F(PlaneCameraTest, TheCameraSetInTheSceneRecentresOnCreation) {
  PlaneBody& p = makePlane({0, 300, 0}, 90);
  eng::SceneObject* o = e.world().createObject("Main Camera");
  o->setActive(false);
  PlaneCamera* c = o->addComponent<PlaneCamera>();
  c->target = p.rollNode.get();
  o->setActive(true);  // awake now, with the target already set
  expectNear(o->transform().position(), p.transform().position() + eng::Vec3{-15, 10, 0}, 1e-3f,
             "15 m behind a plane heading east");
  EXPECT_TRUE(c->pivotC);
}

TEST_F(PlaneCameraTest, FieldOfViewWidensNarrowsAndRelaxes) {
  PlaneBody& p = makePlane({0, 300, 0});
  PlaneCamera& c = chasing(p);
  cam->fieldOfView = 65;
  c.fov = 65;

  PlaneCamera::SetFOV(80);  // accelerating
  EXPECT_FLOAT_EQ(c.fov, 80.0f);
  e.step();
  // Both relax by 2 x frame time of their distance: the wish toward 65, the lens toward the wish.
  const float wish = 80.0f + (65.0f - 80.0f) * 2 * kDt;
  EXPECT_NEAR(c.fov, wish, 1e-4f);
  EXPECT_NEAR(cam->fieldOfView, 65.0f + (wish - 65.0f) * 2 * kDt, 1e-4f);
  EXPECT_EQ(PlaneCamera::currentFOV, cam->fieldOfView) << "the lens of the last frame";
  e.stepSeconds(3);
  EXPECT_GT(c.fov, 65.0f);
  EXPECT_LT(c.fov, 65.0f + 15.0f * std::exp(-2.0f * 3.0f) * 1.05f) << "an exponential return at rate 2 per second";

  PlaneCamera::SetFOVMin(15);  // aiming at a near plane
  EXPECT_FLOAT_EQ(c.fov, 15.0f);
  PlaneCamera::SetFOVMin(20);
  EXPECT_FLOAT_EQ(c.fov, 15.0f) << "SetFOVMin never widens";
  PlaneCamera::SetFOV(std::numeric_limits<float>::quiet_NaN());
  PlaneCamera::SetFOVMin(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(c.fov, 15.0f) << "NaN is ignored";
  EXPECT_TRUE(e.log().contains("PlaneCamera.SetFOV: a value that is not a finite number was ignored"));
  e.stepSeconds(10);
  EXPECT_NEAR(c.fov, 65.0f, 0.01f);
  EXPECT_NEAR(cam->fieldOfView, 65.0f, 0.05f);

  // Without a target nothing but the pull-back and the torpedo view runs: the lens stays.
  e.world().destroy(&p.object());
  e.step();
  PlaneCamera::SetFOV(80);
  e.stepFrames(2);
  EXPECT_FLOAT_EQ(c.fov, 80.0f);
}

TEST_F(PlaneCameraTest, ChaseSpeedFactorIsClampedByTheBank) {
  struct Case {
    float bank;  // degrees, as the roll node shows it
    float lo, hi;
  };
  // e = |bank| / 320: the factor stays within 1 - e .. 1.05 - e / 2.
  const Case cases[] = {{0, 1.0f, 1.05f},
                        {90, 0.71875f, 0.909375f},
                        {-90, 0.71875f, 0.909375f},
                        {45, 0.859375f, 0.9796875f},
                        {-30, 0.90625f, 1.003125f}};
  PlaneBody& p = makePlane({0, 300, 0});
  PlaneCamera& c = chasing(p);
  for (const Case& k : cases) {
    p.rollNode->transform().setLocalEulerAngles({0, 0, k.bank});
    for (const float start : {5.0f, -5.0f, 0.95f}) {
      c.speedMul = start;
      fly(p, 2);
      e.step();
      const float want = eng::clamp(start, k.lo, k.hi);
      EXPECT_NEAR(c.speedMul, want, 0.0025f) << "bank " << k.bank << " from " << start;
    }
  }
}

TEST_F(PlaneCameraTest, InASteepBankTheCameraFallsBehind) {
  // Each frame the camera travels toward the pivot exactly as far as the plane travelled, times
  // the factor; in a 90 degree bank that is at most 0.91 of it, so the plane draws away.
  float finalDistance[2] = {};
  const float banks[2] = {0, 90};
  for (int i = 0; i < 2; ++i) {
    PlaneCamera::resetStatics();
    PlaneBody& p = makePlane({0, 300, 0});
    PlaneCamera& c = chasing(p);
    p.rollNode->transform().setLocalEulerAngles({0, 0, banks[i]});
    for (int f = 0; f < 50; ++f) {
      const eng::Vec3 before = c.transform().position();
      fly(p, 2);
      e.step();
      EXPECT_NEAR((c.transform().position() - before).length(), 2 * c.speedMul, 1e-3f) << "bank " << banks[i];
      if (banks[i] == 0) {
        EXPECT_GE(c.speedMul, 1.0f);
        EXPECT_LE(c.speedMul, 1.05f);
      } else {
        EXPECT_GE(c.speedMul, 0.71875f);
        EXPECT_LE(c.speedMul, 0.909375f);
      }
    }
    finalDistance[i] = (c.transform().position() - p.transform().position()).length();
    e.world().destroy(&c.object());
    e.world().destroy(&p.object());
    e.step();
  }
  // 100 m flown: at least 9 m more lag in the bank.
  EXPECT_GT(finalDistance[1] - finalDistance[0], 6.0f)
      << finalDistance[0] << " level, " << finalDistance[1] << " banked";
}

TEST_F(PlaneCameraTest, ShakeTable) {
  PlaneBody& p = makePlane({0, 300, 0});
  PlaneCamera& c = chasing(p);
  e.step();
  // The shake turns the camera about its own x axis by fov x shakeT[k] x 0.08 / 65 degrees after
  // it has looked at the sight; the sign is seen on the camera's up axis.
  auto offset = [&] {
    const eng::Vec3 d = (Crosshair::t()->position() - c.transform().position()).normalized();
    return std::atan2(eng::Vec3::dot(d, c.transform().up()), eng::Vec3::dot(d, c.transform().forward())) *
           eng::kRad2Deg;
  };

  PlaneCamera::Shake(3);
  EXPECT_EQ(PlaneCamera::shake, 3);
  PlaneCamera::Shake(8);
  EXPECT_EQ(PlaneCamera::shake, 8) << "a longer shake restarts it";
  PlaneCamera::Shake(3);
  EXPECT_EQ(PlaneCamera::shake, 8) << "a shorter one changes nothing";
  PlaneCamera::Shake(9);
  EXPECT_EQ(PlaneCamera::shake, 8) << "one more frame is not longer (shake + 1 < i)";

  for (int k = 7; k >= 0; --k) {
    fly(p, 2);
    e.step();
    EXPECT_EQ(PlaneCamera::shake, k);
    const float want = c.fov * static_cast<float>(PlaneCamera::shakeT[static_cast<std::size_t>(k)]) * 0.08f / 65.0f;
    // A turn of +a about the own x axis lowers the view, which puts the sight above the centre.
    EXPECT_NEAR(offset(), want, 0.01f) << "entry " << k;
  }
  fly(p, 2);
  e.step();
  EXPECT_EQ(PlaneCamera::shake, 0);
  EXPECT_NEAR(offset(), 0.0f, 0.01f) << "still again";

  // Longer shakes are clamped to the 13 entries of the table; nothing at or below zero.
  PlaneCamera::Shake(40);
  EXPECT_EQ(PlaneCamera::shake, PlaneCamera::kShakeFrames);
  fly(p, 2);
  e.step();
  EXPECT_EQ(PlaneCamera::shake, 12);
  EXPECT_NEAR(offset(), c.fov * -9 * 0.08f / 65.0f, 0.01f) << "the last entry";
  PlaneCamera::shake = 0;
  PlaneCamera::Shake(0);
  PlaneCamera::Shake(-5);
  EXPECT_EQ(PlaneCamera::shake, 0);
}

TEST_F(PlaneCameraTest, WithoutACameraTheStaticsDoNothing) {
  EXPECT_EQ(PlaneCamera::t(), nullptr);
  PlaneCamera::Shake(8);
  EXPECT_EQ(PlaneCamera::shake, 0);
  PlaneBody& p = makePlane({0, 300, 0});
  PlaneCamera::SetTarget(&p.rollNode->transform(), 12);
  PlaneCamera::LookForward();
  PlaneCamera::SetBomb(false);
  PlaneCamera::SetFOV(80);
  PlaneCamera::SetFOVMin(20);
  PlaneCamera::OnBumKamikaze(2);
  EXPECT_FALSE(PlaneCamera::IsMissileView());
  EXPECT_FALSE(PlaneCamera::IsPlayer(&p.rollNode->transform()));
  EXPECT_EQ(PlaneCamera::currentFOV, 60.0f);

  // A removed camera leaves no instance behind.
  PlaneCamera& c = makeCamera();
  EXPECT_TRUE(PlaneCamera::instance);
  e.world().destroy(&c.object());
  e.step();
  EXPECT_EQ(PlaneCamera::t(), nullptr);
}

TEST_F(PlaneCameraTest, KamikazePullBackMovesBackAbout57Metres) {
  // No target: only the pull-back runs, so the whole move is the pull-back's.
  PlaneCamera& c = makeCamera();
  c.transform().setPosition({0, 500, 0});
  c.transform().setLocalEulerAngles({0, 45, 0});
  const eng::Vec3 start = c.transform().position(), f = c.transform().forward();
  PlaneCamera::OnBumKamikaze(2);
  e.step();
  // The first frame subtracts its time first: 20 x T x T x dt with T = 2 - dt.
  const float first = 20.0f * (2 - kDt) * (2 - kDt) * kDt;
  EXPECT_NEAR(eng::Vec3::dot(start - c.transform().position(), f), first, 1e-3f);
  e.stepSeconds(2.5);
  EXPECT_EQ(c.zoomoutBumKamikazeTime, 0.0f);
  const eng::Vec3 moved = c.transform().position() - start;
  // The integral of 20 T max(T, 1) over T from 2 down to 0 is 56.7 m; each frame uses the time left
  // after it, so the frames' sum (55.3 m at 30 frames a second) stays a little below.
  const float back = eng::Vec3::dot(moved, -f);
  EXPECT_GT(back, 54.5f);
  EXPECT_LT(back, 56.67f);
  EXPECT_NEAR((moved + f * eng::Vec3::dot(moved, -f)).length(), 0.0f, 1e-3f) << "straight back";
  const eng::Vec3 rest = c.transform().position();
  e.stepFrames(10);
  EXPECT_EQ(c.transform().position(), rest) << "then it stands";
}

TEST_F(PlaneCameraTest, BombViewHangsBehindLooksAtTheMarkAndDoesNotShake) {
  PlaneBody& p = makePlane({0, 300, 0}, 0);
  PlaneCamera& c = chasing(p);
  cam->fieldOfView = 32.5f;
  c.fov = 20;
  Crosshair::Setup(&p, eCrosshairType::bomb);
  ASSERT_TRUE(Crosshair::IsBomb());
  PlaneSteering::bombViewY = 0.4f;
  PlaneCamera::Shake(8);
  e.step();
  eng::Transform& node = p.rollNode->transform();
  expectNear(c.transform().position(), node.position() - node.forward() * 15.0f, 1e-3f, "15 m behind the plane");
  EXPECT_LT(angleDeg(c.transform().forward(), Crosshair::t()->position() - c.transform().position()), 0.05f);
  const float s = 10.0f * std::min(1.0f, PlaneCamera::currentFOV / 65.0f);
  EXPECT_LT(PlaneCamera::currentFOV, 65.0f);
  expectNear(Crosshair::t()->localScale(), {s, s, s}, 1e-4f, "the mark keeps its size on screen");
  EXPECT_EQ(PlaneCamera::shake, 8) << "the bomb view leaves the shake for later";

  // The vertical stick tilts the view along the mark's up axis.
  PlaneSteering::bombViewY = 1.4f;
  e.step();
  const eng::Transform* sight = Crosshair::t();
  const eng::Vec3 aim = sight->position() - sight->up() * 5.0f;
  EXPECT_LT(angleDeg(c.transform().forward(), aim - c.transform().position()), 0.05f);

  // Leaving the bomb view re-centres behind and above.
  PlaneCamera::SetBomb(false);
  expectNear(c.transform().position(), node.position() - node.forward() * c.zoom + eng::Vec3{0, 10, 0}, 1e-3f,
             "re-centred");
}

TEST_F(PlaneCameraTest, RearViewSitsInFrontOfThePlaneAndLooksBack) {
  PlaneBody& p = makePlane({50, 300, 50}, 120);
  PlaneCamera& c = chasing(p);
  Crosshair::Setup(&p, eCrosshairType::back);
  ASSERT_TRUE(Crosshair::IsBack());
  e.step();
  eng::Transform& node = p.rollNode->transform();
  const eng::Vec3 want = node.position() + node.forward() * c.zoom + node.up() * (c.zoom / 3);
  expectNear(c.transform().position(), want, 1e-2f, "zoom ahead and zoom / 3 above");
  EXPECT_LT(angleDeg(c.transform().forward(), Crosshair::t()->position() - c.transform().position()), 0.05f)
      << "looking at the rear mark";
  EXPECT_LT(eng::Vec3::dot(c.transform().forward(), node.forward()), 0.0f) << "looking back";

  // Back to forward flight: LookForward re-centres behind.
  Crosshair::Setup(&p, eCrosshairType::forward);
  PlaneCamera::LookForward();
  expectNear(c.transform().position(), node.position() - node.forward() * c.zoom + eng::Vec3{0, 10, 0}, 1e-3f,
             "re-centred behind");
}

TEST_F(PlaneCameraTest, TheCameraKeepsItsDistanceToTheFlownPlane) {
  PlaneBody& p = makePlane({0, 300, 0});
  PlaneCamera& c = chasing(p);
  const float r = 0.6f * p.zoom;
  // Too close behind: pushed back to the minimum distance along the same line.
  c.transform().setPosition(p.transform().position() + eng::Vec3{0, 1, -3});
  c.transform().lookAt(p.transform().position() + eng::Vec3{0, 0, 200});
  const eng::Vec3 dir = eng::Vec3{0, 1, -3}.normalized();
  c.lastPos = p.rollNode->transform().position();
  e.step();
  expectNear(c.transform().position(), p.transform().position() + dir * r, 0.05f, "minimum distance");

  // Overtaken (the plane is behind the camera): eased toward a spot behind and above the plane.
  c.transform().setPosition(p.transform().position() + eng::Vec3{0, 0, 2});
  c.transform().lookAt(p.transform().position() + eng::Vec3{0, 0, 200});
  c.lastPos = p.rollNode->transform().position();
  const eng::Vec3 before = c.transform().position();
  const eng::Vec3 spot = p.transform().position() - p.transform().forward() + eng::Vec3{0, 0.7f * p.zoom, 0};
  e.step();
  // The chase step moved it first, by nothing (the plane stood still).
  expectNear(c.transform().position(), eng::Vec3::lerp(before, spot, 4 * kDt), 0.05f, "eased by 4 x frame time");
}

TEST_F(PlaneCameraTest, TorpedoView) {
  PlaneBody& p = makePlane({0, 300, 0});
  PlaneCamera& c = chasing(p);
  eng::SceneObject* torpedoObject = e.world().createObject("torpedo");
  torpedoObject->transform().setPosition({0, 20, 300});
  torpedoObject->transform().setLocalEulerAngles({0, 90, 0});
  Missile* torpedo = torpedoObject->addComponent<Missile>();

  c.MissileViewOnOff();
  EXPECT_FALSE(PlaneCamera::IsMissileView()) << "nothing to follow yet";
  PlaneCamera::SetMissile(torpedo);
  c.MissileViewOnOff();
  EXPECT_TRUE(PlaneCamera::IsMissileView());
  e.step();
  expectNear(c.transform().position(), eng::Vec3{-60, 55, 300}, 1e-3f, "60 m behind and 35 m above the torpedo");
  EXPECT_LT(angleDeg(c.transform().forward(), eng::Vec3{0, 20, 300} - c.transform().position()), 0.01f);

  // It hits: the camera stays where it is and the torpedo is forgotten, the view stays on.
  torpedoObject->setActive(false);
  fly(p, 50);
  e.step();
  expectNear(c.transform().position(), eng::Vec3{-60, 55, 300}, 1e-3f, "the camera stays");
  EXPECT_FALSE(PlaneCamera::missile);
  EXPECT_TRUE(PlaneCamera::IsMissileView());
  e.step();
  expectNear(c.transform().position(), eng::Vec3{-60, 55, 300}, 1e-3f, "and keeps staying");

  // Switched off: back behind the plane.
  c.MissileViewOnOff();
  EXPECT_FALSE(PlaneCamera::IsMissileView());
  eng::Transform& node = p.rollNode->transform();
  expectNear(c.transform().position(), node.position() - node.forward() * c.zoom + eng::Vec3{0, 10, 0}, 1e-3f,
             "re-centred");

  // A new plane switches the view off.
  torpedoObject->setActive(true);
  PlaneCamera::SetMissile(torpedo);
  c.MissileViewOnOff();
  ASSERT_TRUE(PlaneCamera::IsMissileView());
  PlaneCamera::SetTarget(&node, p.zoom);
  EXPECT_FALSE(PlaneCamera::IsMissileView());
  EXPECT_FALSE(PlaneCamera::missile);

  // Outside the view, a torpedo that hits is forgotten.
  PlaneCamera::SetMissile(torpedo);
  torpedoObject->setActive(false);
  e.step();
  EXPECT_FALSE(PlaneCamera::missile);
}

}  // namespace
