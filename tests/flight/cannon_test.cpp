// Guns: the machine gun's series, overheat and cool-down, the aim-point rule, the range from the
// viewpoint, the 20 mm rounds and reloads, the muzzle flash and its shared roll table, the
// firing sound and its limit per plane and frame, and the check for guns without a flash.
#include "flight/cannon.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/null_audio_backend.hpp"
#include "engine/audio/sound_files.hpp"
#include "engine/render/camera.hpp"
#include "engine/res/resources.hpp"
#include "flight/flight_fixture.hpp"
#include "flight/missile.hpp"
#include "flight/plane_camera.hpp"
#include "flight/plane_steering.hpp"

namespace {

// Length of one e.step() in seconds. A gun is only asked to fire at frame boundaries, so a shot
// can come up to one frame late and the timing checks allow kDt plus a little rounding.
constexpr float kDt = 1.0f / 30.0f;

// Each test builds its guns from JSON templates held in memory, then drives them by stepping the
// world and calling Shoot itself. The classes reset in resetGuns keep state in statics that
// outlive a test, so they are cleared both before and after it, and no test depends on the one
// that ran before.
class CannonTest : public FlightTest {
 protected:
  CannonTest() {
    resetGuns();
    // The clip lives in memory, so no sound file is needed on disk. Templates name it without the
    // extension, as "Sounds/TestGun".
    e.resources().registerMemory("Sounds/TestGun.wav",
                                 audiotest::makeWav(audiotest::pcm16(std::vector<std::int16_t>(8000, 100))));
  }
  ~CannonTest() override { resetGuns(); }
  static void resetGuns() {
    BarrelFireRotator::resetStatics();
    PlaneCamera::resetStatics();
    PlaneSteering::resetStatics();
    MissileManager::resetStatics();
    MUI_data::resetStatics();
  }

  // A unit template "Tests/<name>": a hull at the origin carrying one gun object, which has the
  // given gun component (and `gunExtra` components) and, when `flash` is set, a flash object
  // with `fires` children.
  void registerUnit(const std::string& name, const std::string& gunComponent, bool flash = true, int fires = 1,
                    const std::string& gunExtra = "") {
    std::string objects = R"({"id":1,"name":")" + name + R"(","components":[{"type":"Hull","party":"friend"}]},)";
    // The flash reference is spliced in just before the last character, so gunComponent must end
    // with its closing brace and nothing after it. For example, {"type":"Cannon"} becomes
    // {"type":"Cannon","barrel":[{"ref":3}]}.
    std::string gun = gunComponent;
    if (flash) {
      // The two gun types take the field in different shapes: the 20 mm cannon a single reference,
      // the machine gun a list.
      const bool twenty = gunComponent.find("Cannon20mm") != std::string::npos;
      gun.insert(gun.size() - 1, twenty ? R"(,"barrel":{"ref":3})" : R"(,"barrel":[{"ref":3}])");
    }
    // gunExtra is appended as it stands, so it must start with a comma when it isn't empty.
    objects += R"({"id":2,"name":"gun","parent":1,"components":[)" + gun + gunExtra + "]}";
    if (flash) {
      objects += R"(,{"id":3,"name":"flash","parent":2,"position":[0,0,0.5]})";
      // Ids of the fire children start at 10 to keep clear of 1 to 3 used above; twenty children
      // take 10 to 29.
      for (int i = 0; i < fires; ++i)
        objects += R"(,{"id":)" + std::to_string(10 + i) + R"(,"name":"fire","parent":3,"scale":[0.5,0.5,2]})";
    }
    e.resources().registerMemory("Tests/" + name + ".tpl.json", R"({"objects":[)" + objects + "]}");
  }
  eng::SceneObject& unit(const std::string& name, eng::Vec3 pos = {}) {
    auto t = e.resources().load<eng::Template>("Tests/" + name);
    // Throwing here ends the test with the template's name instead of dereferencing an empty
    // result on the next line.
    if (!t) throw std::runtime_error("no unit template " + name);
    return *e.world().instantiate(*t, &pos);
  }
  template <class G>
  static G& gunOf(eng::SceneObject& u) {
    // The result is dereferenced unchecked, so the unit's template must really carry a component
    // of type G.
    return *u.getComponentInChildren<G>(true);
  }
  // A camera at pos that is the viewpoint of the guns.
  void camera(eng::Vec3 pos) {
    eng::SceneObject* o = e.world().createObject("Main Camera");
    o->transform().setPosition(pos);
    o->addComponent<eng::Camera>();
    o->addComponent<PlaneCamera>();
  }
  // Projectiles that are out of the pool now.
  int liveProjectiles() {
    // Stays 0 when no manager exists, which is the normal state until a gun has fired. Empty
    // entries and hidden projectiles in the pool are not counted.
    int n = 0;
    if (const MissileManager* m = MissileManager::instance.get())
      for (const auto& r : m->data)
        if (r && !r->Hidden()) ++n;
    return n;
  }
};

// ---------------------------------------------------------------- series and heat

TEST_F(CannonTest, ASeriesOfThreeOverheatsAfterTheFourthShotAndCoolsOneShotPerDelay) {
  registerUnit("Mg", R"({"type":"Cannon","shootDelay":0.8,"shotsInSeries":3})");
  Cannon& gun = gunOf<Cannon>(unit("Mg"));
  // Taken before any step, because the first delay is counted from the gun's creation.
  const double created = eng::Time::time();

  // The trigger held every frame until the fifth shot.
  std::vector<double> at;
  std::vector<float> heat;
  // The frame limit only stops the test from hanging if the gun goes silent. Five shots need 0.8 +
  // 3 x 0.8 + 6.4 = 9.6 s, and 600 frames give 20 s.
  for (int f = 0; f < 600 && at.size() < 5; ++f) {
    e.step();
    if (gun.Shoot()) {
      at.push_back(eng::Time::time());
      heat.push_back(gun.temperature);
    }
  }
  ASSERT_EQ(at.size(), 5u);
  EXPECT_NEAR(at[0] - created, 0.8, kDt + 1e-4) << "a new gun waits one delay";
  for (std::size_t i = 1; i < 4; ++i) EXPECT_NEAR(at[i] - at[i - 1], 0.8, kDt + 1e-4) << "shot " << i + 1;
  EXPECT_NEAR(at[4] - at[3], 6.4, kDt + 1e-4) << "overheated: silent for eight delays, then one shot";
  // After a shot the heat reflects the shots fired before it, divided by the series of 3 and
  // capped at 1: the first shot gives 0/3, the fourth 3/3, and the fifth would give 4/3 but stays
  // at 1.
  const float want[] = {0, 1.0f / 3, 2.0f / 3, 1, 1};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(heat[i], want[i], 1e-5) << "heat after shot " << i + 1;
  EXPECT_EQ(gun.shots, 5);

  // Let go. Cooling starts one delay after the next allowed shot (8 delays away) and takes one
  // shot per delay; the series counts five shots, two past its length, and the heat stays at 1
  // for them instead of reading 5/3 and 4/3.
  std::vector<float> heatAt(6, -1);
  float hottest = 0;
  // The count drops to 4 at 7.2 s after the last shot and then by one every 0.8 s, reaching 0 at
  // 10.4 s, so 16 s leaves room to spare.
  for (int f = 0; f < 16 * 30; ++f) {
    e.step();
    hottest = std::max(hottest, gun.temperature);
    // Overwritten every frame, so each entry ends up with the last heat seen at that count. While
    // cooling, the heat is the current count over 3, so 2 left reads 2/3. The clamp keeps the
    // index inside the six entries.
    heatAt[static_cast<std::size_t>(std::clamp(gun.shots, 0, 5))] = gun.temperature;
    // 7.2 s is nine delays of 0.8 s: eight of overheat and one more before the first shot is taken
    // off. One frame of slack is allowed.
    if (gun.shots == 4 && eng::Time::time() < at[4] + 7.2 - kDt) ADD_FAILURE() << "cooled too early";
  }
  EXPECT_LE(hottest, 1.0f) << "the heat never leaves 0 .. 1";
  EXPECT_EQ(gun.shots, 0);
  EXPECT_FLOAT_EQ(heatAt[4], 1);
  EXPECT_FLOAT_EQ(heatAt[3], 1);
  EXPECT_NEAR(heatAt[2], 2.0f / 3, 1e-5);
  EXPECT_NEAR(heatAt[1], 1.0f / 3, 1e-5);
  EXPECT_FLOAT_EQ(heatAt[0], 0);
  ASSERT_TRUE(gun.Shoot()) << "a cool gun fires again";
  EXPECT_FLOAT_EQ(gun.temperature, 0);
}

TEST_F(CannonTest, TheCoolDownKeepsHeatWithinOneWhenTheCountExceedsTheSeries) {
  registerUnit("Mg", R"({"type":"Cannon","shootDelay":0.5,"shotsInSeries":2})");
  Cannon& gun = gunOf<Cannon>(unit("Mg"));
  e.step();
  // The count is set directly instead of being fired up to. Without a cap, 7 shots over a series
  // of 2 would read a heat of 3.5.
  gun.shots = 7;  // an overheated gun held for a long time
  gun.time = static_cast<float>(eng::Time::time());
  float hottest = 0;
  for (int f = 0; f < 150; ++f) {
    e.step();
    hottest = std::max(hottest, gun.temperature);
  }
  // Guards the two checks below: if the cool-down never ran, the heat would stay in range without
  // proving anything.
  EXPECT_LT(gun.shots, 7) << "the cool-down ran";
  EXPECT_LE(hottest, 1.0f);
  EXPECT_GE(gun.temperature, 0.0f);
}

// ---------------------------------------------------------------- aim and projectile

TEST_F(CannonTest, AnAimPointAtYMinus10MeansNoneAndAtMinus9Point9IsAimedAt) {
  struct Case {
    float y;
    bool aimed;
  };
  registerUnit("Mg", R"({"type":"Cannon","shootDelay":0.2,"shotsInSeries":50})");
  // -10 itself already counts as no aim point and so does -100, so the rule is a limit at -10 and
  // not one special value.
  for (const Case c : {Case{-10.0f, false}, Case{-9.9f, true}, Case{-100.0f, false}}) {
    eng::SceneObject& u = unit("Mg");
    Cannon& gun = gunOf<Cannon>(u);
    // The homing target stands straight ahead on the z axis while the aim point is off to the
    // side, so an aimed shot that followed the target instead would show up in the direction
    // check.
    Hull& target = addHull(eParty::enemy, eHull::vehicle, {0, 0, 300});
    gun.SetTarget(&target.transform());
    e.stepSeconds(0.3);
    const eng::Vec3 aim{30, c.y, 100};
    ASSERT_TRUE(gun.Shoot(aim)) << c.y;
    EXPECT_FALSE(gun.target) << "the homing target goes with one shot only";
    ASSERT_TRUE(MissileManager::instance) << "the shot made the projectile pool";
    Missile* shot = nullptr;
    for (const auto& r : MissileManager::instance->data)
      if (r && !r->Hidden()) shot = r.get();
    ASSERT_NE(shot, nullptr) << c.y << ": a projectile left";
    const eng::Vec3 muzzle = gun.Muzzle().position();
    // The expected direction runs from the muzzle, not from the gun's origin. Without an aim point
    // the round leaves along the gun's forward axis, which is +z here because the unit isn't
    // turned.
    const eng::Vec3 want = c.aimed ? (aim - muzzle).normalized() : eng::Vec3{0, 0, 1};
    EXPECT_NEAR((shot->transform().forward() - want).length(), 0, 1e-3) << c.y;
    const eng::Vec3 ahead = shot->transform().position() - muzzle;
    EXPECT_NEAR((ahead.normalized() - want).length(), 0, 1e-3) << c.y << ": it starts along its own direction";
    // The start distance is checked as a range of 7 to 10 ahead of the muzzle, since no exact
    // value is promised.
    EXPECT_GE(ahead.length(), 7.0f - 1e-3f) << c.y;
    EXPECT_LE(ahead.length(), 10.0f + 1e-3f) << c.y;
    EXPECT_EQ(shot->party, eParty::friend_) << "the carrier's side";
    // Hiding the round puts it back among the unused ones, so the search above finds only the next
    // case's own shot.
    shot->Hide();
    e.world().destroy(&u);
    e.world().destroy(&target.object());
    e.step();
  }
}

// ---------------------------------------------------------------- range from the viewpoint

TEST_F(CannonTest, AGunBeyond1500MetresFromTheViewpointFiresNothingButItsTimerMovesOn) {
  struct Case {
    float distance;
    bool fires;
  };
  for (const Case c : {Case{1499, true}, Case{1501, false}}) {
    // Both cases run inside one test, so the fixture's constructor doesn't separate them. The
    // statics are cleared here so that the second camera and projectile pool start fresh.
    resetGuns();
    registerUnit("Mg", R"({"type":"Cannon","shootDelay":0.5,"shotsInSeries":10})");
    camera({0, 0, -c.distance});
    Cannon& gun = gunOf<Cannon>(unit("Mg"));
    e.stepSeconds(0.6);
    // Shows that the delay has passed, so a refusal from Shoot on the next line can only come from
    // the distance.
    ASSERT_TRUE(gun.CanShoot()) << c.distance;
    EXPECT_EQ(gun.Shoot(), c.fires) << c.distance;
    EXPECT_EQ(gun.shots, c.fires ? 1 : 0) << c.distance << ": only a real shot counts toward the heat";
    EXPECT_FALSE(gun.CanShoot()) << c.distance << ": the next allowed shot moved on either way";
    if (!c.fires) {
      EXPECT_EQ(liveProjectiles(), 0) << "no projectile for a gun nobody sees";
      EXPECT_FALSE(gun.barrel.front()->ownActive()) << "and no flash";
    }
  }
}

// ---------------------------------------------------------------- 20 mm

TEST_F(CannonTest, A20mmCannonFiresItsRoundsThenWantsAReload) {
  // Must be set before the unit is created: with 0 finished missions the cannon would get no
  // rounds at all. resetGuns doesn't cover this value, so each 20 mm test sets its own.
  Player::finishedMissions = 1;
  registerUnit("C20", R"({"type":"Cannon20mm","shootDelay":0.25,"ammo":1})");
  Cannon20mm& gun = gunOf<Cannon20mm>(unit("C20"));
  EXPECT_EQ(gun.maxAmmo, 1);
  EXPECT_FALSE(gun.NeedReload());
  EXPECT_FALSE(gun.Shoot()) << "a new cannon waits one delay";
  e.stepSeconds(0.3);
  EXPECT_TRUE(gun.Shoot());
  EXPECT_EQ(gun.ammo, 0);
  EXPECT_TRUE(gun.barrel->ownActive()) << "the flash shows";
  e.stepSeconds(0.1);
  EXPECT_FALSE(gun.barrel->ownActive()) << "for 0.08 s";
  // Waits well past the 0.25 s delay, so the refusal that follows is due to the empty magazine and
  // not to the timer.
  e.stepSeconds(0.5);
  EXPECT_FALSE(gun.Shoot()) << "no rounds left";
  EXPECT_TRUE(gun.NeedReload());
  gun.Reload();
  EXPECT_EQ(gun.ammo, 1);
  EXPECT_FALSE(gun.NeedReload());
  // Fires without another step, which shows two things: reloading adds no wait, and the refused
  // shot above didn't move the next allowed time on, unlike a shot refused for distance.
  EXPECT_TRUE(gun.Shoot());
}

// The template asks for 240 rounds, but with no finished missions both ammo and maxAmmo become 0.
// Being empty is therefore not enough for NeedReload: a cannon whose maximum is 0 must not ask for
// a reload that could give it nothing.
TEST_F(CannonTest, InAFirstCareerThe20mmCannonHasNoRoundsAndNeverNeedsAReload) {
  Player::finishedMissions = 0;
  registerUnit("C20", R"({"type":"Cannon20mm","ammo":240})");
  Cannon20mm& gun = gunOf<Cannon20mm>(unit("C20"));
  e.stepSeconds(0.5);
  EXPECT_EQ(gun.ammo, 0);
  EXPECT_EQ(gun.maxAmmo, 0);
  EXPECT_FALSE(gun.HasAmmo());
  EXPECT_FALSE(gun.Shoot());
  EXPECT_FALSE(gun.NeedReload());
  gun.Reload();
  EXPECT_EQ(gun.ammo, 0) << "a reload restores nothing";
}

TEST_F(CannonTest, A20mmCannonWithoutAFlashObjectIsReportedAndStillFires) {
  Player::finishedMissions = 1;
  registerUnit("C20bare", R"({"type":"Cannon20mm","ammo":3})", false);
  eng::SceneObject& u = unit("C20bare");
  // Checked before the first step, so the report is made while the unit is being created, and only
  // once.
  EXPECT_EQ(e.log().count("no barrelin 20mm cannon"), 1u);
  Cannon20mm& gun = gunOf<Cannon20mm>(u);
  e.stepSeconds(0.3);
  EXPECT_TRUE(gun.Shoot());
  // Long enough for a 20 mm flash to have been switched off. If the cannon treated its own object
  // as the flash, it would be inactive by now and the second shot would fail.
  e.stepSeconds(0.3);
  EXPECT_TRUE(gun.object().activeInHierarchy()) << "the cannon never hides itself";
  EXPECT_TRUE(gun.Shoot());
}

// ---------------------------------------------------------------- flash

TEST_F(CannonTest, AGunWithoutAFlashObjectFiresWithoutHidingItself) {
  registerUnit("MgBare", R"({"type":"Cannon","shootDelay":0.2,"shotsInSeries":2})", false);
  Cannon& gun = gunOf<Cannon>(unit("MgBare"));
  EXPECT_TRUE(gun.object().activeInHierarchy());
  EXPECT_EQ(&gun.Muzzle(), &gun.transform()) << "shots leave from the gun itself";
  int fired = 0;
  // Sixty frames are 2 s. With a series of 2 and a 0.2 s delay the shots fall at about 0.2, 0.4
  // and 0.6 s, and the overheat then blocks the gun for 1.6 s, so three shots are the least to
  // expect.
  for (int f = 0; f < 60; ++f) {
    if (gun.Shoot()) ++fired;
    e.step();
  }
  EXPECT_TRUE(gun.object().activeInHierarchy());
  EXPECT_GE(fired, 3) << "the series went on into the overheat";
  e.stepSeconds(5);
  EXPECT_EQ(gun.shots, 0) << "its cool-down still runs";
}

TEST_F(CannonTest, TheFlashShowsFor70msAndIsHiddenWheneverTheGunIsShown) {
  registerUnit("Mg", R"({"type":"Cannon","shootDelay":0.3,"shotsInSeries":10})");
  eng::SceneObject& u = unit("Mg");
  Cannon& gun = gunOf<Cannon>(u);
  eng::SceneObject& flash = *gun.barrel.front();
  EXPECT_FALSE(flash.ownActive()) << "hidden on creation";
  ASSERT_NE(flash.getComponent<BarrelFireRotator>(), nullptr);
  EXPECT_EQ(BarrelFireRotator::index, 0) << "creation takes no table entry";
  e.stepSeconds(0.4);
  ASSERT_TRUE(gun.Shoot());
  EXPECT_TRUE(flash.ownActive());
  e.step();
  EXPECT_TRUE(flash.ownActive()) << "still shown after one frame";
  // With frames of 1/30 s the flash has been up for 0.033 s after the first step and 0.1 s after
  // the third, on either side of the 0.07 s limit.
  e.stepFrames(2);
  EXPECT_FALSE(flash.ownActive()) << "hidden after 0.07 s";

  // Hidden in the middle of a shot (the unit is hidden and shown again): the flash stays off.
  e.stepSeconds(0.4);
  ASSERT_TRUE(gun.Shoot());
  u.setActive(false);
  u.setActive(true);
  // No step runs between the shot and this check, so the 0.07 s can't have run out: it is the
  // hiding and showing of the unit that switches the flash off.
  EXPECT_FALSE(flash.ownActive());
}

TEST_F(CannonTest, FlashesShareOneRollTableThatSingleChildFlashesLeaveAtSeventeen) {
  registerUnit("MgA", R"({"type":"Cannon"})");
  eng::SceneObject& flashA = *gunOf<Cannon>(unit("MgA")).barrel.front();
  eng::SceneObject& flashB = *gunOf<Cannon>(unit("MgA", {5, 0, 0})).barrel.front();
  eng::Transform& fireA = *flashA.transform().child(0);
  eng::Transform& fireB = *flashB.transform().child(0);

  // 19 showings alternating between the two flashes: entries 0 .. 16, then 0 and 1 again.
  const auto& table = BarrelFireRotator::angle;
  for (int k = 0; k < 19; ++k) {
    eng::SceneObject& f = k % 2 ? flashB : flashA;
    eng::Transform& fire = k % 2 ? fireB : fireA;
    // Showing the object is what takes a table entry and turns the child; no shot is needed.
    f.setActive(true);
    const float want = table[static_cast<std::size_t>(k < 17 ? k : k - 17)];
    EXPECT_NEAR(fire.localEulerAngles().z, want, 1e-2) << "showing " << k;
    // The index points at the next entry to use. It reaches 17 after showing 16; showing 17 then
    // starts over at entry 0 and leaves the index at 1. Single-child flashes therefore never use
    // entry 17.
    EXPECT_EQ(BarrelFireRotator::index, k < 17 ? k + 1 : k - 16) << "showing " << k;
    // The flash has to be hidden again, otherwise its next setActive(true) would not be a new
    // showing.
    f.setActive(false);
  }
  // 2 x 0.6 x 2 = 2.4 for z and 0.5 x 0.6 = 0.3 for x. This flash has been shown ten times by now,
  // so the scale is worked out from the child's original one each time and doesn't build up.
  EXPECT_NEAR(fireA.localScale().z, 2 * 1.2f, 1e-5) << "0.6 of the child's scale, z doubled";
  EXPECT_NEAR(fireA.localScale().x, 0.5f * 0.6f, 1e-5);
}

TEST_F(CannonTest, AFlashGrowsWhileShownAndAFlashOfManyChildrenStaysInsideTheTable) {
  registerUnit("MgWide", R"({"type":"Cannon"})", true, 20);
  eng::SceneObject& flash = *gunOf<Cannon>(unit("MgWide")).barrel.front();
  // A starting index in the middle of the table, with more children than there are entries left.
  // The expected angles still begin at entry 0, and child 18 wraps round to entry 0 again.
  BarrelFireRotator::index = 5;
  flash.setActive(true);
  const auto& kids = flash.transform().children();
  ASSERT_EQ(kids.size(), 20u);
  for (std::size_t i = 0; i < kids.size(); ++i)
    EXPECT_NEAR(kids[i]->localEulerAngles().z, BarrelFireRotator::angle[i % 18], 1e-2) << "child " << i;
  EXPECT_GE(BarrelFireRotator::index, 0);
  EXPECT_LT(BarrelFireRotator::index, BarrelFireRotator::kAngles);

  const eng::Vec3 before = kids[0]->localScale();
  e.step();
  const eng::Vec3 grown = kids[0]->localScale();
  // One frame adds 2.4 x 8 / 30 = 0.64 to z and 0.3 x 8 / 30 = 0.08 to x.
  EXPECT_NEAR(grown.z - before.z, 2 * 1.2f * kDt * 8, 1e-4) << "scale x frame time x 8 per frame";
  EXPECT_NEAR(grown.x - before.x, 0.5f * 0.6f * kDt * 8, 1e-4);
}

// ---------------------------------------------------------------- sound

TEST_F(CannonTest, AtMostTwoGunSoundsStartPerPlaneAndFrame) {
  // A plane with a main gun and two rear guns, each with its looped sound.
  e.resources().registerMemory("Tests/Trio.tpl.json", R"({"objects":[
    {"id":1,"name":"Trio","layer":"Hull","components":[
      {"type":"PlaneBody","cannon":{"ref":2,"component":"Cannon"},
       "backCannons":[{"ref":3,"component":"Cannon"},{"ref":4,"component":"Cannon"}]},
      {"type":"Hull","hullType":"plane","party":"friend"}]},
    {"id":2,"name":"front","parent":1,"components":[{"type":"Cannon","shotsInSeries":50},
      {"type":"AudioSource","clip":"Sounds/TestGun","playOnAwake":false}]},
    {"id":3,"name":"rear1","parent":1,"components":[{"type":"Cannon","shootDelay":0.15,"shotsInSeries":50},
      {"type":"AudioSource","clip":"Sounds/TestGun","playOnAwake":false}]},
    {"id":4,"name":"rear2","parent":1,"components":[{"type":"Cannon","shootDelay":0.15,"shotsInSeries":50},
      {"type":"AudioSource","clip":"Sounds/TestGun","playOnAwake":false}]}]})");
  auto t = e.resources().load<eng::Template>("Tests/Trio");
  ASSERT_TRUE(t);
  eng::SceneObject* o = e.world().instantiate(*t);
  PlaneBody& p = *o->getComponent<PlaneBody>();
  e.stepSeconds(0.5);
  // Drops whatever was played during setup, so the size checked below counts only the sounds of
  // this frame.
  eng::audio::nullBackend().clear();
  const std::vector<Cannon*> guns = o->getComponentsInChildren<Cannon>();
  ASSERT_EQ(guns.size(), 3u);

  // No step runs between this call and p.Shoot(), so all guns of the plane share one frame's
  // allowance of two sounds.
  EXPECT_TRUE(p.ShootBackCannons({0, -100, 0})) << "the rear guns fire";
  // The limit mutes a gun but doesn't stop it: Shoot still returns true for the gun that gets no
  // sound.
  EXPECT_TRUE(p.Shoot()) << "and the main gun too";
  EXPECT_EQ(eng::audio::nullBackend().played().size(), 2u) << "but only two sounds start";
  int playing = 0;
  for (const Cannon* g : guns) playing += g->audios->isPlaying() ? 1 : 0;
  EXPECT_EQ(playing, 2);
  for (const Cannon* g : guns) EXPECT_TRUE(g->audios->loop) << "the gun loops its source";

  // The next frame the count starts again: the silent gun's next shot is heard.
  Cannon* silent = nullptr;
  // The silent gun is searched for, so the test doesn't depend on which of the three missed out.
  for (Cannon* g : guns)
    if (!g->audios->isPlaying()) silent = g;
  ASSERT_NE(silent, nullptr);
  e.stepSeconds(0.2);
  ASSERT_TRUE(silent->Shoot());
  EXPECT_TRUE(silent->audios->isPlaying());

  // A firing sound ends 0.3 s after its gun's last shot.
  e.stepSeconds(0.35);
  for (const Cannon* g : guns) EXPECT_FALSE(g->audios->isPlaying()) << g->name();
}

TEST_F(CannonTest, GunSoundsFollowTheBattleVolumeAndTheHearingDistance) {
  struct Case {
    const char* what;
    float volume;
    eng::Vec3 at;
    bool heard;
  };
  // Without a flown plane the distance is measured from the origin.
  const Case cases[] = {
      {"near, full volume", 1.0f, {0, 0, 100}, true},
      {"near, battle volume 0.2", 0.2f, {0, 0, 100}, true},
      {"near, battle volume 0.1", 0.1f, {0, 0, 100}, false},
      {"beyond the hearing distance", 1.0f, {0, 0, 401}, false},
  };
  registerUnit("MgLoud", R"({"type":"Cannon","shootDelay":0.2,"shotsInSeries":10,"audioDist":400})", true, 1,
               R"(,{"type":"AudioSource","clip":"Sounds/TestGun","playOnAwake":false})");
  for (const Case& c : cases) {
    // Kept in a static of MUI_data, so every case sets its own value, and resetGuns clears it
    // after the test.
    MUI_data::SetFloat(eSlider::volumeBattle, c.volume);
    eng::SceneObject& u = unit("MgLoud", c.at);
    Cannon& gun = gunOf<Cannon>(u);
    e.stepSeconds(0.3);
    eng::audio::nullBackend().clear();
    ASSERT_TRUE(gun.Shoot()) << c.what << ": the shot leaves, heard or not";
    ASSERT_TRUE(gun.audios) << c.what;
    EXPECT_EQ(gun.audios->isPlaying(), c.heard) << c.what;
    if (c.heard) {
      ASSERT_EQ(eng::audio::nullBackend().played().size(), 1u) << c.what;
      // The voice starts at the battle volume itself; being 100 away doesn't lower the value
      // handed to the backend.
      EXPECT_FLOAT_EQ(eng::audio::nullBackend().played()[0].volume, c.volume) << c.what;
      // A second shot keeps the one looped voice going instead of starting another.
      e.stepSeconds(0.25);
      // 0.25 s is past the 0.2 s shoot delay but within the 0.3 s that a firing sound lasts after
      // a shot, so the first voice is still running and is reused.
      ASSERT_TRUE(gun.Shoot()) << c.what;
      EXPECT_EQ(eng::audio::nullBackend().played().size(), 1u) << c.what;
    }
    e.world().destroy(&u);
    e.step();
  }
}

// ---------------------------------------------------------------- content check

TEST_F(CannonTest, TheContentCheckNamesEveryGunWithoutAUsableFlashObject) {
  // "self" names its own object as the flash, and "inside" names its parent. Switching either
  // flash off would switch off the gun too, so both must be reported. The good guns use a child
  // object.
  e.resources().registerMemory("Tests/Guns.tpl.json", R"({"objects":[
    {"id":1,"name":"Unit","components":[{"type":"Hull"}]},
    {"id":2,"name":"good","parent":1,"components":[{"type":"Cannon","barrel":[{"ref":3}]}]},
    {"id":3,"name":"flash","parent":2},
    {"id":4,"name":"bare","parent":1,"components":[{"type":"Cannon"}]},
    {"id":5,"name":"self","parent":1,"components":[{"type":"Cannon","barrel":[{"ref":5}]}]},
    {"id":6,"name":"good20","parent":1,"components":[{"type":"Cannon20mm","barrel":{"ref":7}}]},
    {"id":7,"name":"flash20","parent":6},
    {"id":8,"name":"bare20","parent":1,"components":[{"type":"Cannon20mm"}]},
    {"id":9,"name":"holder","parent":1},
    {"id":10,"name":"inside","parent":9,"components":[{"type":"Cannon20mm","barrel":{"ref":9}}]}]})");
  auto t = e.resources().load<eng::Template>("Tests/Guns");
  ASSERT_TRUE(t);
  const std::vector<std::string> want = {"Unit/bare", "Unit/self", "Unit/bare20", "Unit/holder/inside"};
  // The check reads the loaded template without creating a unit. It gives each gun's path from the
  // root, with both gun types in one list, and the comparison also fixes their order.
  EXPECT_EQ(GunsWithoutFlash(t->root()), want)
      << "a missing flash, the gun itself and an object holding the gun all count as none";
}

}  // namespace
