// Plane presentation: control surfaces, the engine sound and its gating, the flight and hangar
// shadows, the display stand, the speed lines and the readouts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/time.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/math/mathf.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/message.hpp"
#include "flight/flight_fixture.hpp"
#include "flight/plane_camera.hpp"
#include "flight/plane_presentation.hpp"
#include "flight/plane_steering.hpp"
#include "screens/fade.hpp"
#include "screens/player_planes.hpp"

namespace {

// Angles compared the short way round (a transform reads -30 back as 330).
#define EXPECT_ANGLE(actual, expected) EXPECT_NEAR(eng::deltaAngle((expected), (actual)), 0.0f, 1e-3f)

// Builds small planes, ground and controls by hand, so that each test holds only the parts it asks
// about. The controls, camera, hangar and settings keep static state that outlives a test, hence
// the reset both before and after.
class PlanePresentationTest : public FlightTest {
 protected:
  PlanePresentationTest() { reset(); }
  ~PlanePresentationTest() override { reset(); }
  static void reset() {
    PlaneSteering::resetStatics();
    PlaneCamera::resetStatics();
    PlayerPlanes::resetStatics();
    MUI_data::resetStatics();
    Fade::resetStatics();
    eng::Shader::clearGlobals();
  }

  // A plane whose main bone holds the named moving parts (any of rudder_1, rudder_2,
  // l_elevator, r_elevator, l_flap, r_flap, l_aileron, r_aileron, rotor_1).
  PlaneBody& plane(const std::vector<std::string>& parts, eng::Vec3 pos = {0, 50, 0}, bool withSound = false) {
    eng::World& w = e.world();
    eng::SceneObject* o = w.createObject("plane");
    // The plane is assembled while inactive and switched on last, so that the body comes alive
    // with its bone, parts and sound already in place.
    o->setActive(false);
    o->transform().setPosition(pos);
    eng::SceneObject* bone = w.createObject("mainBone");
    bone->transform().setParent(&o->transform(), false);
    for (const std::string& n : parts) w.createObject(n)->transform().setParent(&bone->transform(), false);
    if (withSound) {
      auto* s = o->addComponent<eng::AudioSource>();
      // 22050 samples at 22050 Hz make one second of sound. It loops, so a sound found stopped
      // later was stopped by the plane and did not simply run out.
      s->clip = std::make_shared<eng::AudioClip>("engine", 1, 22050, std::vector<std::int16_t>(22050, 100));
      s->loop = true;
      // Without this the clip could start by itself, and the tests could not tell that the plane
      // started it.
      s->playOnAwake = false;
    }
    auto* body = o->addComponent<PlaneBody>();
    body->mainBone = eng::Ref<eng::SceneObject>(bone);
    o->setActive(true);
    return *body;
  }

  static eng::Transform& part(PlaneBody& p, const std::string& n) {
    // Looks only at the direct children of the main bone, which is where plane() puts the parts. A
    // wrong name throws, so the test fails there instead of reading through a null pointer.
    for (eng::Transform* c : p.mainBone->transform().children())
      if (c->object().name() == n) return *c;
    throw std::runtime_error("no part " + n);
  }

  // The player controls, reduced to the flown plane and the rear-gun view.
  PlaneSteering& steering(PlaneBody* flown) {
    auto* s = e.world().createObject("steering")->addComponent<PlaneSteering>();
    // Disabled, so that its own update does not fly the plane or change the modes. The shadow,
    // speed lines and meter still read the flown plane from it.
    s->setEnabled(false);
    s->plane = eng::Ref<PlaneBody>(flown);
    return *s;
  }

  // A flat "Ground" slab whose top is at height top.
  void ground(float top) {
    eng::SceneObject* g = e.world().createObject("ground");
    g->setLayer(eng::nameToLayer("Ground"));
    auto* box = g->addComponent<eng::BoxCollider>();
    box->setSize(eng::Vec3{2000, 10, 2000});
    // The box is 10 high and centred 5 below the wanted top, so ground(0) spans -10 to 0.
    g->transform().setPosition(eng::Vec3{0, top - 5, 0});
  }

  static eng::MeshRenderer& renderer(eng::SceneObject& o) {
    auto* r = o.addComponent<eng::MeshRenderer>();
    // Each renderer gets a material of its own, so a texture set by one shadow cannot show up on
    // another object.
    r->setSharedMaterial(std::make_shared<eng::Material>("World/Unlit"));
    return *r;
  }
};

// ---------------------------------------------------------------- control surfaces

TEST_F(PlanePresentationTest, ControlSurfacesFollowTheStickAndTheBank) {
  PlaneBody& p =
      plane({"rudder_1", "rudder_2", "l_elevator", "r_elevator", "l_flap", "r_flap", "l_aileron", "r_aileron"});
  e.step();
  // The share of the remaining way that the rudder and elevator angles cover in one easing step.
  const float t = 3.0f * eng::Time::deltaTime();
  p.joystick = {1, 0.5f};  // full left: 66 clamps to 43; nose down half: -32.5
  p.roll = 50;             // the flaps and ailerons clamp to 30
  p.MoveFlaps();
  // Each rudder eases the shared angle once more.
  const float first = eng::lerp(0.0f, 43.0f, t);
  // The second rudder starts from where the first left the shared angle. With t = 0.1 the first
  // shows 4.3 and the second 4.3 + 38.7 * 0.1 = 8.17, so two rudders differ slightly until the
  // angle settles.
  const float second = eng::lerp(first, 43.0f, t);
  EXPECT_FLOAT_EQ(p.shAngle, second);
  EXPECT_ANGLE(part(p, "rudder_1").localEulerAngles().y, first);
  EXPECT_ANGLE(part(p, "rudder_2").localEulerAngles().y, second);
  EXPECT_FLOAT_EQ(p.svAngle, eng::lerp(0.0f, -32.5f, t));
  // The elevators take the opposite sign of the stored angle: nose down makes svAngle negative and
  // turns the parts by a positive angle.
  EXPECT_ANGLE(part(p, "l_elevator").localEulerAngles().z, -p.svAngle);
  EXPECT_ANGLE(part(p, "r_elevator").localEulerAngles().z, -p.svAngle);
  // Flaps and ailerons are not eased. One call with a bank of 50 puts them straight at the limit
  // of 30, with the left and right sides opposed.
  EXPECT_ANGLE(part(p, "r_flap").localEulerAngles().z, 30);
  EXPECT_ANGLE(part(p, "l_flap").localEulerAngles().z, -30);
  EXPECT_ANGLE(part(p, "r_aileron").localEulerAngles().z, 30);
  EXPECT_ANGLE(part(p, "l_aileron").localEulerAngles().z, -30);

  // Held long enough, the rudder and elevator reach their limits; the other angles stay.
  part(p, "rudder_1").setLocalEulerAngles(eng::Vec3{5, 0, 7});
  // The rudder was given x = 5 and z = 7 first, to prove that only its y angle is rewritten. The
  // stick is held far past full travel, and 200 easing steps bring both angles within 0.01 of
  // their limits.
  for (int i = 0; i < 200; ++i) {
    p.joystick = {-3, -3};
    p.roll = -45;
    p.MoveFlaps();
  }
  EXPECT_NEAR(p.shAngle, -43, 0.01);
  EXPECT_NEAR(p.svAngle, 45, 0.01);
  const eng::Vec3 r1 = part(p, "rudder_1").localEulerAngles();
  EXPECT_ANGLE(r1.x, 5);
  EXPECT_ANGLE(r1.z, 7);
  EXPECT_ANGLE(part(p, "r_flap").localEulerAngles().z, -30);
  EXPECT_ANGLE(part(p, "l_flap").localEulerAngles().z, 30);
}

TEST_F(PlanePresentationTest, TheLeftFlapMovesOnlyWithARightOne) {
  PlaneBody& p = plane({"l_flap", "l_aileron"});
  e.step();
  p.roll = 20;
  p.MoveFlaps();
  // With its right-hand partner present, this flap would follow the bank of 20. The aileron pair
  // keeps the same rule.
  EXPECT_ANGLE(part(p, "l_flap").localEulerAngles().z, 0);
  EXPECT_ANGLE(part(p, "l_aileron").localEulerAngles().z, 0);
  EXPECT_FLOAT_EQ(p.shAngle, 0) << "no rudder: the rudder angle is not eased";
}

// In a mission only the flown plane moves its surfaces, from the stick the flight step consumes.
TEST_F(PlanePresentationTest, OnlyTheFlownPlaneMovesItsSurfacesInFlight) {
  PlaneBody::missionOn = true;
  PlaneBody& flown = plane({"rudder_1"});
  PlaneBody& other = plane({"rudder_1"}, eng::Vec3{100, 50, 0});
  PlaneBody::flownPlane = eng::Ref<PlaneBody>(&flown);
  // Both planes get a few frames to start before the stick is moved.
  e.stepFrames(3);
  for (int i = 0; i < 10; ++i) {
    // The stick is set again before each frame because the flight step uses it up. The other plane
    // gets the same deflection, so its still rudder comes from not being the flown one.
    flown.SetJoystickPlayer(1, 0);
    other.SetJoystick(1, 0);
    e.step();
  }
  EXPECT_GT(flown.shAngle, 10);
  EXPECT_GT(part(flown, "rudder_1").localEulerAngles().y, 10);
  EXPECT_FLOAT_EQ(other.shAngle, 0);
}

TEST_F(PlanePresentationTest, TheBoneTestSwingsEveryPart) {
  PlaneBody& p = plane({"rudder_1", "l_elevator", "l_flap", "r_flap", "l_aileron", "r_aileron", "rotor_1"});
  PlaneBody::testBones = true;
  e.stepFrames(5);
  // The expected swing is computed from the engine clock after the last frame, the same time at
  // which the parts were last posed.
  const float a = 33.0f * std::sin(2.0f * static_cast<float>(eng::Time::time()));
  // Near a zero crossing the checks below would also pass for parts that never moved.
  ASSERT_GT(std::fabs(a), 1.0f);
  EXPECT_ANGLE(part(p, "rudder_1").localEulerAngles().y, a);
  EXPECT_ANGLE(part(p, "l_elevator").localEulerAngles().z, a);
  // The flaps take the absolute value and so swing to one side only, while the ailerons swing both
  // ways against each other.
  EXPECT_ANGLE(part(p, "l_flap").localEulerAngles().z, std::fabs(a));
  EXPECT_ANGLE(part(p, "r_flap").localEulerAngles().z, std::fabs(a));
  EXPECT_ANGLE(part(p, "r_aileron").localEulerAngles().z, a);
  EXPECT_ANGLE(part(p, "l_aileron").localEulerAngles().z, -a);
  const float before = part(p, "rotor_1").localEulerAngles().z;
  e.step();
  // The rotor turns at 600 degrees per second. Its angle is measured as the change over one frame,
  // and the short-way comparison copes with a wrap past 360.
  EXPECT_ANGLE(part(p, "rotor_1").localEulerAngles().z, before + 600.0f * eng::Time::deltaTime());
}

// ---------------------------------------------------------------- engine sound

TEST_F(PlanePresentationTest, EngineSoundStopsWhenQuietOrSlowedDown) {
  PlaneBody& p = plane({}, eng::Vec3{0, 50, 0}, true);
  e.step();
  eng::AudioSource& s = *p.audios;
  struct Case {
    float volume, timeScale;
    bool dead, playing;
  };
  // The rows sit on both sides of each limit: volume 0.1 stops the sound and 0.11 does not, time
  // scale 0.5 stops it and 0.51 does not. The limit itself counts as quiet or slow.
  const std::vector<Case> cases =
      {
          {0.8f, 1.0f, false, true},  {0.1f, 1.0f, false, false}, {0.11f, 1.0f, false, true},
          {0.8f, 0.5f, false, false}, {0.8f, 0.51f, false, true}, {0.8f, 0.0f, false, false},
          {0.0f, 1.0f, true, true},  // a dead plane's sound is left as it is
      };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " time scale " << c.timeScale);
    // An earlier row may have stopped the sound. Starting it anew makes the state after AudioPitch
    // the result of this row alone.
    s.play();
    ASSERT_TRUE(s.isPlaying());
    MUI_data::SetFloat(eSlider::volumeBattle, c.volume);
    eng::Time::setTimeScale(c.timeScale);
    p.dead = c.dead;
    p.AudioPitch(0.5f);
    EXPECT_EQ(s.isPlaying(), c.playing);
    if (c.playing && !c.dead) {
      // The volume is the setting times 0.45 times the argument: 0.8 * 0.45 * 0.5 = 0.18.
      EXPECT_FLOAT_EQ(s.volume, c.volume * 0.45f * 0.5f);
    }
  }
  eng::Time::setTimeScale(1);
  p.dead = false;
  MUI_data::SetFloat(eSlider::volumeBattle, 1);
  struct Pitch {
    float speed, pitch;
  };
  // The pitch equals the speed as a share of the top speed, held between 0.9 and 1.3. So 0.5 gives
  // 0.9, 1.1 stays 1.1 and 2 gives 1.3.
  for (const Pitch c : std::vector<Pitch>{{0, 0.9f}, {0.5f, 0.9f}, {1.1f, 1.1f}, {2, 1.3f}}) {
    p.speed = c.speed * static_cast<float>(p.maxSpeed);
    p.AudioPitch(1);
    EXPECT_FLOAT_EQ(s.pitch, c.pitch) << "speed " << c.speed << " x top speed";
  }
}

TEST_F(PlanePresentationTest, EngineSoundFadesInOnlyDuringAMission) {
  MUI_data::SetFloat(eSlider::volumeBattle, 1);
  PlaneBody& hangar = plane({}, eng::Vec3{0, 50, 0}, true);
  // Started by hand, so that the silence afterwards shows the plane stopping it. Two seconds would
  // be enough for the one-second fade to finish if it ran.
  hangar.audios->play();
  e.stepSeconds(2);
  EXPECT_FALSE(hangar.audios->isPlaying()) << "stopped on the first frame, never started";
  EXPECT_FALSE(hangar.audioIdleStarted);

  PlaneBody::missionOn = true;
  PlaneBody& flying = plane({}, eng::Vec3{0, 300, 0}, true);
  e.stepSeconds(0.5);
  ASSERT_TRUE(flying.audios->isPlaying());
  EXPECT_FALSE(flying.audioIdleStarted);
  // An even fade would stand near 0.225 after half a second. The bounds of 0.09 and 0.36 leave
  // room for the frames before it begins.
  EXPECT_GT(flying.audios->volume, 0.45f * 0.2f);
  EXPECT_LT(flying.audios->volume, 0.45f * 0.8f) << "half way through the one-second fade";
  // 1.1 s in total, just past the end of the fade, when the idle flag is set and the volume
  // reaches its full 0.45.
  e.stepSeconds(0.6);
  EXPECT_TRUE(flying.audioIdleStarted);
  EXPECT_FLOAT_EQ(flying.audios->volume, 0.45f);

  // Turned down in the settings: the flown plane stops at once, another plane at its next 2 s check.
  PlaneBody& other = plane({}, eng::Vec3{0, 300, 100}, true);
  PlaneBody::flownPlane = eng::Ref<PlaneBody>(&flying);
  // The second plane must finish its own fade first, because its periodic check is what the
  // following lines look at.
  e.stepSeconds(1.2);
  ASSERT_TRUE(other.audioIdleStarted);
  // Below the 0.1 limit at which the engine sound stops.
  MUI_data::SetFloat(eSlider::volumeBattle, 0.05f);
  e.step();
  EXPECT_FALSE(flying.audios->isPlaying());
  // Slightly more than the 2 s interval, so at least one check falls inside it wherever the
  // interval began.
  e.stepSeconds(2.1);
  EXPECT_FALSE(other.audios->isPlaying());
}

TEST_F(PlanePresentationTest, EngineSoundWaitsForTheFadeIn) {
  MUI_data::SetFloat(eSlider::volumeBattle, 1);
  PlaneBody::missionOn = true;
  auto* fade = e.world().createObject("fade")->addComponent<Fade>();
  fade->setEnabled(false);  // held in its fade-in until the test ends it
  fade->fade = true;
  fade->fadeIn = true;
  PlaneBody& p = plane({}, eng::Vec3{0, 300, 0}, true);
  // Longer than the one-second sound fade, so the silence comes from the screen fade being held.
  e.stepSeconds(1.5);
  EXPECT_FALSE(p.audios->isPlaying());
  // Only this flag is cleared and fadeIn stays set, so the end of the fade alone is enough to let
  // the engine start.
  fade->fade = false;
  e.stepSeconds(1.5);
  EXPECT_TRUE(p.audioIdleStarted);
  EXPECT_TRUE(p.audios->isPlaying());
}

// ---------------------------------------------------------------- shadows and stand

TEST_F(PlanePresentationTest, FlightShadowLiesOnTheGroundAheadOfTheNose) {
  ground(0);
  eng::SceneObject* so = e.world().createObject("shadow");
  // The width of 8 is what the shadow keeps as scaleX on start and later multiplies by the bank
  // factor. It must be set before the first frame.
  so->transform().setLocalScale(eng::Vec3{8, 1, 6});
  eng::MeshRenderer& r = renderer(*so);
  auto* shadow = so->addComponent<PlaneShadow>();
  e.step();
  EXPECT_FALSE(r.enabled()) << "no flown plane";
  EXPECT_FLOAT_EQ(shadow->scaleX, 8);

  PlaneBody& p = plane({}, eng::Vec3{0, 60, 0});
  p.shadow = std::make_shared<eng::Texture2D>(4, 4);
  steering(&p);
  e.stepFrames(2);
  ASSERT_TRUE(r.enabled());
  // The shadow belongs 10 m along the nose from the plane and 1 m above the ground, whose top is
  // at 0.
  const eng::Vec3 ahead = p.transform().position() + p.transform().forward() * 10.0f;
  EXPECT_NEAR(so->transform().position().x, ahead.x, 1e-3);
  EXPECT_NEAR(so->transform().position().y, 1, 1e-3);
  EXPECT_NEAR(so->transform().position().z, ahead.z, 1e-3);
  EXPECT_ANGLE(so->transform().localEulerAngles().y, p.heading + 180);
  EXPECT_EQ(r.material()->getTexture("_MainTex"), p.shadow);
  EXPECT_EQ(shadow->lastPlane.get(), &p);

  // The bank narrows the shadow; a plane upside down mirrors it.
  struct Bank {
    float degrees, scale;
  };
  // The width falls evenly with the bank, 8 * (1 - degrees / 90), and not with its cosine: 45
  // gives 4, 90 gives 0 and 180 gives -8. 315 counts as -45 and gives 4 again.
  for (const Bank b : std::vector<Bank>{{0, 8}, {45, 4}, {-45, 4}, {90, 0}, {180, -8}, {315, 4}}) {
    // The bank is set on the roll node, because that is where the shadow reads it.
    p.rollNode->transform().setLocalEulerAngles(eng::Vec3{0, 0, b.degrees});
    e.step();
    EXPECT_NEAR(so->transform().localScale().x, b.scale, 1e-3) << "bank " << b.degrees;
  }

  // No ground within 100 m below the point ahead of the nose: hidden; back in reach: shown.
  p.transform().setPosition(eng::Vec3{0, 100.5f, 0});
  e.step();
  EXPECT_FALSE(r.enabled());
  p.transform().setPosition(eng::Vec3{0, 99.5f, 0});
  e.step();
  EXPECT_TRUE(r.enabled());
  // The shadow is showing at this point, so it has to notice the loss of the flown plane and hide
  // again.
  PlaneSteering::instance->plane = eng::Ref<PlaneBody>();
  e.step();
  EXPECT_FALSE(r.enabled());
}

TEST_F(PlanePresentationTest, FlightShadowWithoutGroundStaysHidden) {
  eng::SceneObject* so = e.world().createObject("shadow");
  eng::MeshRenderer& r = renderer(*so);
  so->addComponent<PlaneShadow>();
  PlaneBody& p = plane({}, eng::Vec3{0, 5, 0});
  steering(&p);
  // A hull below the plane is not ground.
  Hull& h = addHull(eParty::enemy, eHull::vehicle, eng::Vec3{0, 0, 10});
  // The box reaches from z = -15 to 35 with its top at 1, right below the point 10 m ahead of the
  // plane at height 5. Only its layer keeps the shadow from landing on it.
  h.object().setLayer(eng::nameToLayer("Hull"));
  h.object().addComponent<eng::BoxCollider>()->setSize(eng::Vec3{50, 2, 50});
  e.stepFrames(3);
  EXPECT_FALSE(r.enabled());
}

TEST_F(PlanePresentationTest, HangarShadowMovesUnderTheShownPlaneTwoFramesLater) {
  eng::SceneObject* so = e.world().createObject("hangarShadow");
  eng::MeshRenderer& r = renderer(*so);
  r.setEnabled(false);
  so->addComponent<PlaneShadowHangar>();
  e.step();
  PlaneBody& p = plane({}, eng::Vec3{3, 22, -4});
  p.shadow = std::make_shared<eng::Texture2D>(4, 4);
  PlayerPlanes::currentPlane = eng::Ref<eng::SceneObject>(&p.object());
  // The frame that meets the new plane and the one after it leave the shadow off. The third one
  // moves it and shows it.
  e.step();
  EXPECT_FALSE(r.enabled());
  e.step();
  EXPECT_FALSE(r.enabled());
  e.step();
  ASSERT_TRUE(r.enabled());
  // The shadow takes x and z from the parent of the main bone, while its height is fixed at 20.1
  // whatever the height of the plane.
  const eng::Vec3 boneParent = p.mainBone->transform().parent()->position();
  EXPECT_NEAR(so->transform().position().x, boneParent.x, 1e-4);
  EXPECT_NEAR(so->transform().position().y, 20.1, 1e-4);
  EXPECT_NEAR(so->transform().position().z, boneParent.z, 1e-4);
  EXPECT_EQ(r.material()->getTexture("_MainTex"), p.shadow);

  // An object without a sheet changes nothing.
  r.setEnabled(false);
  // The crate has no PlaneBody. The renderer was switched off by hand, so that a shadow shown for
  // the crate would be noticed.
  eng::SceneObject* crate = e.world().createObject("crate");
  crate->transform().setPosition(eng::Vec3{50, 0, 50});
  PlayerPlanes::currentPlane = eng::Ref<eng::SceneObject>(crate);
  // One frame more than the three a real plane needed above, so a late reaction would be seen too.
  e.stepFrames(4);
  EXPECT_FALSE(r.enabled());
  EXPECT_NEAR(so->transform().position().x, boneParent.x, 1e-4);
}

TEST_F(PlanePresentationTest, DisplayStandPoses) {
  // Places an object at the given point and runs one frame, so the returned stand has already been
  // through its start.
  const auto stand = [&](eng::Vec3 at) {
    eng::SceneObject* o = e.world().createObject("parked");
    o->transform().setPosition(at);
    auto* s = o->addComponent<PlaneStand>();
    e.step();
    return s;
  };
  PlaneStand* hangar = stand(eng::Vec3{1, 21, 2});
  // On start outside a mission the stand lifts the plane by 1.84 from where it was placed and
  // pitches it by -15.68 degrees.
  EXPECT_NEAR(hangar->transform().position().y, 21 + 1.84, 1e-4);
  EXPECT_ANGLE(hangar->transform().localEulerAngles().x, -15.68f);
  eng::sendMessage(hangar->object(), "RestorePositionOnMission");
  // This height is absolute, 20.3 + 1.84 = 22.14, and does not build on the 22.84 the plane had
  // before.
  EXPECT_NEAR(hangar->transform().position().y, 1.84 + 20.3, 1e-4);
  hangar->transform().setPosition(eng::Vec3{1, 23, 2});
  hangar->transform().setLocalEulerAngles(eng::Vec3{-10, 0, 0});
  // Stores the current pose as the new offset and pitch. The offset is counted from 21, so a
  // height of 23 gives 2, and RestorePosition later returns to 21 + 2 = 23.
  hangar->UpdateData();
  EXPECT_NEAR(hangar->y, 2, 1e-4);
  EXPECT_ANGLE(hangar->angle, -10);
  hangar->transform().setPosition(eng::Vec3{1, 0, 2});
  hangar->RestorePosition();
  EXPECT_NEAR(hangar->transform().position().y, 23, 1e-4);

  PlaneBody::missionOn = true;
  PlaneStand* inMission = stand(eng::Vec3{0, 5, 0});
  EXPECT_NEAR(inMission->transform().position().y, 5, 1e-4) << "start leaves planes in a mission alone";
  EXPECT_ANGLE(inMission->transform().localEulerAngles().x, 0);
}

// ---------------------------------------------------------------- speed lines

TEST_F(PlanePresentationTest, SpeedLinesMeshIsBuiltOnStart) {
  // The mesh is 50 separate triangles with three vertices each, hence 150 entries in each array.
  // Vertex 3 * j is the far tip, and the next one lies in the plane z = 0.
  eng::SceneObject* o = e.world().createObject("speed");
  auto* filter = o->addComponent<eng::MeshFilter>();
  renderer(*o);
  auto* sp = o->addComponent<Speed>();
  e.step();
  ASSERT_TRUE(filter->mesh);
  ASSERT_EQ(sp->vertices.size(), 150u);
  ASSERT_EQ(sp->triangles.size(), 150u);
  ASSERT_EQ(sp->uv.size(), 150u);
  EXPECT_EQ(filter->mesh->vertices().size(), 150u);
  for (std::size_t j = 0; j < 50; ++j) {
    const eng::Vec3 tip = sp->vertices[3 * j];
    const eng::Vec3 l = sp->vertices[3 * j + 1];
    EXPECT_TRUE(tip.x >= -50 && tip.x <= 50 && tip.y >= -25 && tip.y <= 25 && tip.z >= 200 && tip.z <= 300) << j;
    EXPECT_FLOAT_EQ(l.z, 0);
    // The near corner is shifted by a fiftieth of the tip's other coordinate, which makes a thin
    // sliver: a tip at (10, 25) gives x = 9.5.
    EXPECT_NEAR(l.x, tip.x - 0.02f * tip.y, 1e-4);
    const eng::Vec2 uv0 = sp->uv[3 * j + 1];
    EXPECT_NEAR(uv0.x, static_cast<float>(j % 3) * 0.333f, 1e-5);
    EXPECT_NEAR(uv0.y, static_cast<float>(j % 5) * 0.7f, 1e-5);
  }

  eng::SceneObject* bare = e.world().createObject("bare");
  bare->addComponent<Speed>();
  e.step();
  EXPECT_EQ(e.log().count("MeshFilter not found!"), 1u);
}

TEST_F(PlanePresentationTest, SpeedLinesOnlyWhileBoostingAndReversedInTheRearView) {
  eng::SceneObject* o = e.world().createObject("speed");
  o->addComponent<eng::MeshFilter>();
  eng::MeshRenderer& r = renderer(*o);
  auto* sp = o->addComponent<Speed>();
  eng::SceneObject* cam = e.world().createObject("camera");
  // Disabled, so the camera object stays where the next lines put it and serves only as the
  // viewpoint.
  cam->addComponent<PlaneCamera>()->setEnabled(false);
  cam->transform().setPosition(eng::Vec3{7, 80, -20});
  cam->transform().setRotation(eng::Quat::euler(10, 30, 0));
  e.step();
  EXPECT_FALSE(r.enabled()) << "no flown plane";

  PlaneBody& p = plane({});
  PlaneSteering& s = steering(&p);
  struct Case {
    float trottle;
    bool shown;
  };
  // The lines appear from a throttle of 1.01 on: 1.009 still hides them. The rows switch back and
  // forth, so hiding again is covered as well.
  for (const Case c : std::vector<Case>{{1.0f, false}, {1.01f, true}, {1.009f, false}, {0.55f, false}, {1.8f, true}}) {
    p.trottle = c.trottle;
    e.step();
    EXPECT_EQ(r.enabled(), c.shown) << "throttle " << c.trottle;
  }
  // Boosting: the lines sit at the viewpoint, stream with the throttle and fade with its excess.
  p.trottle = 1.8f;
  const float before = sp->offset;
  e.step();
  const float dt = eng::Time::deltaTime();
  // The offset grows by the frame time multiplied by the throttle, so a stronger boost streams
  // faster.
  EXPECT_NEAR(sp->offset, before + dt * 1.8f, 1e-5);
  EXPECT_FLOAT_EQ(eng::Shader::getGlobalFloat("_SpeedY"), sp->offset);
  // The opacity value is the throttle above 1, here 1.8 - 1 = 0.8.
  EXPECT_NEAR(eng::Shader::getGlobalFloat("_SpeedA"), 0.8f, 1e-6);
  EXPECT_NEAR(o->transform().position().x, 7, 1e-4);
  EXPECT_NEAR(o->transform().position().z, -20, 1e-4);
  EXPECT_NEAR(eng::Quat::angle(o->transform().rotation(), cam->transform().rotation()), 0, 1e-2);

  // The rear view reverses only the sign handed to the shader. The stored offset goes on growing,
  // so switching views does not disturb it.
  s.backCannonsMode = true;
  e.step();
  EXPECT_FLOAT_EQ(eng::Shader::getGlobalFloat("_SpeedY"), -sp->offset);
  EXPECT_LT(eng::Shader::getGlobalFloat("_SpeedY"), 0);

  // The offset wraps below 2.
  for (int i = 0; i < 100; ++i) {
    e.step();
    EXPECT_LE(sp->offset, 2.0f);
    EXPECT_GE(sp->offset, 0.0f);
  }

  // Paused: shown but standing still.
  eng::Time::setTimeScale(0);
  const float held = sp->offset;
  e.stepFrames(3);
  EXPECT_TRUE(r.enabled());
  EXPECT_FLOAT_EQ(sp->offset, held);
  eng::Time::setTimeScale(1);
}

// ---------------------------------------------------------------- readouts

TEST_F(PlanePresentationTest, SpeedMeterShowsTheFlownPlane) {
  eng::SceneObject* o = e.world().createObject("meter");
  auto* text = o->addComponent<eng::TextMesh>();
  // A recognisable text, so that a meter without a flown plane is seen to leave it alone.
  text->setText("idle");
  o->addComponent<SpeedMeter>();
  e.step();
  EXPECT_EQ(text->text(), "idle") << "no flown plane";
  ground(0);
  PlaneBody& p = plane({}, eng::Vec3{0, 120, 0});
  steering(&p);
  e.step();
  // 50 m/s times 3.6 is 180 km/h. The plane is 120 m up over ground whose top is at 0, which gives
  // the second line.
  p.speed = 50;
  p.ResetGetH();
  e.step();
  EXPECT_EQ(text->text(), "180 km/h\n120 m");
}

TEST_F(PlanePresentationTest, SensorReadoutShowsTheDeviceAccelerationOneAxisALine) {
  eng::SceneObject* o = e.world().createObject("sensor");
  auto* text = o->addComponent<eng::TextMesh>();
  o->addComponent<DisplayAcceleration>();
  // Reads the text back as one number per line. Comparing numbers with a tolerance leaves the
  // count of decimals free, and a line that is not a number throws.
  const auto shown = [&] {
    std::vector<float> values;
    std::istringstream lines(text->text());
    std::string line;
    while (std::getline(lines, line)) values.push_back(std::stof(line));
    return values;
  };
  const auto expectShows = [&](eng::Vec3 a) {
    const std::vector<float> v = shown();
    // Inside a lambda this leaves only the lambda, which is enough to keep the three reads below
    // from running past the end.
    ASSERT_EQ(v.size(), 3u) << text->text();
    EXPECT_NEAR(v[0], a.x, 1e-5f) << text->text();
    EXPECT_NEAR(v[1], a.y, 1e-5f) << text->text();
    EXPECT_NEAR(v[2], a.z, 1e-5f) << text->text();
  };
  e.step();
  // No accelerometer: the device reads as lying flat, face up.
  expectShows({0, 0, -1});
  // Every frame shows the reading of that frame, axes in order x, y, z.
  for (const eng::Vec3 a : {eng::Vec3{0.25f, -0.5f, -0.75f}, eng::Vec3{-1.5f, 0, 2}, eng::Vec3{0, 0.125f, 0}}) {
    SCOPED_TRACE(text->text());
    // Set before the frame and expected right after it, so a readout one frame behind would fail.
    eng::input::scripted().setAccelerometer(a);
    e.step();
    expectShows(a);
  }
}

}  // namespace
