// The effect pool: kind none, the 128 effects of a kind and the 129th, reuse after the lifetime,
// drift and its threshold, following, the missing template reported once, the hook hulls and
// planes use, and the shipped templates of every kind.
#include "flight/fx_manager.hpp"

#include <limits>
#include <set>

#include "engine/render/particles.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "flight/flight_fixture.hpp"

namespace {

constexpr float kDt = 1.0f / 30.0f;

// Every member of the kind table with a name.
constexpr eFX kAllKinds[] = {eFX::planeExplosion,
                             eFX::planeGroundExplosion,
                             eFX::bulletExplosion,
                             eFX::flakExplosion,
                             eFX::rocketExpl,
                             eFX::bomberExplosion,
                             eFX::gunGroundExplosion7,
                             eFX::bulletExplosion_double,
                             eFX::rocketGroundExplosion,
                             eFX::fireTruckExplosion,
                             eFX::vechicleExplosion,
                             eFX::AAExplosion,
                             eFX::artilleryShoot,
                             eFX::smoke_White,
                             eFX::smoke_Black,
                             eFX::smoke_BlackFire,
                             eFX::smoke_BlackFireBomber1,
                             eFX::smoke_BlackFireBomber2,
                             eFX::buildingExplosionSmall,
                             eFX::buildingExplosionMed,
                             eFX::buildingExplosionBig,
                             eFX::waterSmallExplosion,
                             eFX::waterBigExplosion,
                             eFX::waterSmallExplosion_double};

class FxManagerTest : public FlightTest {
 protected:
  FxManagerTest() { FX_Manager::resetStatics(); }
  ~FxManagerTest() override { FX_Manager::resetStatics(); }
  std::size_t showing(eFX kind) const {
    const FX_Manager* m = FX_Manager::instance.get();
    if (!m || m->data.empty()) return 0;
    std::size_t n = 0;
    const std::size_t first = static_cast<std::size_t>(static_cast<int>(kind) - 1) * FX_Manager::arraySize;
    for (std::size_t i = first; i < first + FX_Manager::arraySize; ++i)
      if (m->data[i] && !m->data[i]->Hidden()) ++n;
    return n;
  }
};

TEST_F(FxManagerTest, KindNoneGivesNothingAndCreatesNothing) {
  const std::size_t objects = e.world().objectCount();
  for (const int kind : {0, -1, -1000}) {
    EXPECT_EQ(FX_Manager::Get(static_cast<eFX>(kind), {0, 10, 0}), nullptr) << kind;
    EXPECT_EQ(FX_Manager::Get(static_cast<eFX>(kind), {0, 10, 0}, {5, 0, 0}), nullptr) << kind;
  }
  EXPECT_FALSE(FX_Manager::instance) << "no manager made for nothing";
  EXPECT_EQ(e.world().objectCount(), objects);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
}

TEST_F(FxManagerTest, InitMakesOneManagerThatInstallsTheHook) {
  FX_Manager::Init();
  ASSERT_TRUE(FX_Manager::instance);
  EXPECT_EQ(FX_Manager::instance->object().name(), "FX Manager");
  EXPECT_TRUE(PlaneBody::playEffect) << "hulls and planes show their effects through the pool";
  const std::size_t objects = e.world().objectCount();
  FX_Manager::Init();
  EXPECT_EQ(e.world().objectCount(), objects) << "a second Init does nothing";
  for (const eFX k : kAllKinds)
    EXPECT_TRUE(FX_Manager::instance->templates[static_cast<std::size_t>(k)]) << eng::enumName(k);
  EXPECT_FALSE(FX_Manager::instance->templates[0]);
  EXPECT_FALSE(FX_Manager::instance->templates[13]) << "a number between the kinds has no template";
  EXPECT_TRUE(FX_Manager::instance->data.empty()) << "slots are made on first use";

  // A destroyed hull with an explosion kind shows it from the pool, where it stood.
  Hull& truck = addHull(eParty::enemy, eHull::vehicle, {30, 2, 40}, 10);
  truck.expl = eFX::vechicleExplosion;
  e.step();
  truck.Hit(100);
  ASSERT_EQ(showing(eFX::vechicleExplosion), 1u);
  const FX_Effect* fx = FX_Manager::instance->data[(11 - 1) * FX_Manager::arraySize].get();
  EXPECT_EQ(fx->transform().position(), (eng::Vec3{30, 2, 40}));

  // The pool goes with its scene object, and the hook with it.
  e.world().destroy(&FX_Manager::instance->object());
  e.step();
  EXPECT_FALSE(FX_Manager::instance);
  EXPECT_FALSE(PlaneBody::playEffect);
}

TEST_F(FxManagerTest, The129thEffectOfAKindIsNoneAndOtherKindsStillShow) {
  std::set<FX_Effect*> got;
  for (int i = 0; i < FX_Manager::arraySize; ++i) {
    FX_Effect* fx = FX_Manager::Get(eFX::bulletExplosion, {static_cast<float>(i), 50, 0});
    ASSERT_NE(fx, nullptr) << i;
    EXPECT_EQ(fx->transform().position(), (eng::Vec3{static_cast<float>(i), 50, 0}));
    got.insert(fx);
  }
  EXPECT_EQ(got.size(), 128u) << "128 different effects";
  ASSERT_TRUE(FX_Manager::instance) << "Get made the manager";
  EXPECT_EQ(FX_Manager::instance->data.size(), 128u * 42u);
  const std::size_t objects = e.world().objectCount();
  EXPECT_EQ(FX_Manager::Get(eFX::bulletExplosion, {0, 50, 0}), nullptr) << "the 129th";
  EXPECT_EQ(e.world().objectCount(), objects) << "a busy pool allocates nothing";
  FX_Effect* other = FX_Manager::Get(eFX::bulletExplosion_double, {0, 50, 0});
  ASSERT_NE(other, nullptr) << "another kind has its own 128";
  EXPECT_EQ(showing(eFX::bulletExplosion), 128u);

  // After its lifetime (1 s for this kind) every effect is back in the pool and is reused.
  e.stepSeconds(1.1);
  EXPECT_EQ(showing(eFX::bulletExplosion), 0u);
  EXPECT_TRUE(other->Hidden());
  const std::size_t pooled = e.world().objectCount();
  for (int i = 0; i < FX_Manager::arraySize; ++i)
    EXPECT_TRUE(got.count(FX_Manager::Get(eFX::bulletExplosion, {0, 60, 0})));
  EXPECT_EQ(e.world().objectCount(), pooled) << "reused, nothing new made";
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
}

TEST_F(FxManagerTest, ShowingRestartsTheParticlesAndTheLifetime) {
  FX_Effect* fx = FX_Manager::Get(eFX::flakExplosion, {0, 400, 0});
  ASSERT_NE(fx, nullptr);
  ASSERT_FALSE(fx->particle.empty());
  EXPECT_FALSE(fx->Hidden());
  e.stepSeconds(1);
  for (auto& p : fx->particle) {
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->object().activeInHierarchy());
  }
  const int smoke = fx->particle[1]->particleCount();
  EXPECT_GT(smoke, 0) << "the burst went off";

  // Hidden early and shown again: the particles start over from time 0 and the lifetime counts
  // from the new show (the old timer ended with the hide).
  fx->Hide();
  EXPECT_TRUE(fx->Hidden());
  FX_Effect* again = FX_Manager::Get(eFX::flakExplosion, {100, 400, 0});
  ASSERT_EQ(again, fx) << "the first free slot";
  for (auto& p : fx->particle) {
    EXPECT_EQ(p->time(), 0.0f);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_TRUE(p->isPlaying());
  }
  e.stepSeconds(fx->lifeTime - 0.5f);
  EXPECT_FALSE(fx->Hidden()) << "not yet: the lifetime runs from the second show";
  e.stepSeconds(0.6);
  EXPECT_TRUE(fx->Hidden());
}

TEST_F(FxManagerTest, DriftOnlyAboveOneMetrePerSecondAndItSlowsDown) {
  struct Case {
    eng::Vec3 speed;
    bool drifts;
  };
  // |speed|^2 must exceed 1: 0.75 and exactly 1 stand still.
  const Case cases[] = {{{0.5f, 0.5f, 0.5f}, false}, {{1, 0, 0}, false}, {{1, 1, 0}, true}, {{0, -40, 30}, true}};
  for (const Case& c : cases) {
    const eng::Vec3 start{10, 200, 10};
    FX_Effect* fx = FX_Manager::Get(eFX::smoke_White, start, c.speed);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->useSpeed, c.drifts);
    e.step();
    if (!c.drifts) {
      e.stepFrames(30);
      EXPECT_EQ(fx->transform().position(), start);
      fx->Hide();
      continue;
    }
    // Each frame moves by speed x dt, then the speed loses 2 x dt of itself.
    const eng::Vec3 firstStep = fx->transform().position() - start;
    EXPECT_NEAR((firstStep - c.speed * kDt).length(), 0.0f, 1e-4f);
    EXPECT_NEAR((fx->speed - c.speed * (1 - 2 * kDt)).length(), 0.0f, 1e-4f);
    e.stepSeconds(5);
    // The whole drift tends to speed / 2 (the integral of v e^(-2t)).
    const eng::Vec3 total = fx->transform().position() - start;
    EXPECT_NEAR((total - c.speed * 0.5f).length(), 0.0f, 0.02f * c.speed.length());
    EXPECT_LT(fx->speed.length(), 0.01f * c.speed.length()) << "slowed down to almost nothing";
    fx->Hide();
  }
}

TEST_F(FxManagerTest, AFollowingEffectKeepsItsOffsetToTheMovingObject) {
  eng::SceneObject* plane = e.world().createObject("plane");
  plane->transform().setPosition({0, 300, 0});
  FX_Effect* fx = FX_Manager::Get(eFX::smoke_BlackFire, {1.5f, 300.5f, -2});
  ASSERT_NE(fx, nullptr);
  fx->Follow(&plane->transform());
  EXPECT_EQ(fx->offset, (eng::Vec3{1.5f, 0.5f, -2}));
  for (int i = 1; i <= 40; ++i) {
    plane->transform().setPosition(eng::Vec3{0, 300, 0} + eng::Vec3{3, -1, 50} * static_cast<float>(i) * kDt);
    e.step();
    EXPECT_NEAR((fx->transform().position() - plane->transform().position() - fx->offset).length(), 0.0f, 1e-3f) << i;
  }
  // The followed object goes: the effect stays where it was.
  const eng::Vec3 last = fx->transform().position();
  e.world().destroy(plane);
  e.stepFrames(3);
  EXPECT_EQ(fx->transform().position(), last);

  // Hide stops following: shown again it stands where it is put.
  eng::SceneObject* other = e.world().createObject("other");
  fx->Follow(&other->transform());
  fx->Hide();
  EXPECT_FALSE(fx->follow);
  FX_Effect* again = FX_Manager::Get(eFX::smoke_BlackFire, {7, 8, 9});
  ASSERT_EQ(again, fx);
  other->transform().setPosition({100, 0, 0});
  e.stepFrames(2);
  EXPECT_EQ(fx->transform().position(), (eng::Vec3{7, 8, 9}));
}

TEST_F(FxManagerTest, MissingTemplatesAndBadInputAreReportedOnce) {
  // 13 lies between the kinds: it has no template. The error names the resource, once however
  // often it is asked for.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(FX_Manager::Get(static_cast<eFX>(13), {0, 0, 0}), nullptr);
  EXPECT_EQ(e.log().countContaining("\"FX/FX_13\""), 1u);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 1u);
  // Out of the table: none, one warning.
  EXPECT_EQ(FX_Manager::Get(eFX::num, {0, 0, 0}), nullptr);
  EXPECT_EQ(FX_Manager::Get(static_cast<eFX>(5000), {0, 0, 0}), nullptr);
  EXPECT_EQ(e.log().countContaining("is out of range"), 1u);

  // A point that is not finite shows nothing; a drift that is not finite stands still.
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(FX_Manager::Get(eFX::planeExplosion, {kNaN, 0, 0}), nullptr);
  EXPECT_EQ(FX_Manager::Get(eFX::planeExplosion, {0, kInf, 0}), nullptr);
  EXPECT_EQ(e.log().countContaining("not finite was skipped"), 1u);
  FX_Effect* fx = FX_Manager::Get(eFX::planeExplosion, {1, 2, 3}, {kInf, 0, 0});
  ASSERT_NE(fx, nullptr);
  EXPECT_FALSE(fx->useSpeed);
  e.stepFrames(5);
  EXPECT_EQ(fx->transform().position(), (eng::Vec3{1, 2, 3}));

  // The next mission's pool reports again.
  e.world().destroy(&FX_Manager::instance->object());
  e.step();
  EXPECT_EQ(FX_Manager::Get(static_cast<eFX>(13), {0, 0, 0}), nullptr);
  EXPECT_EQ(e.log().countContaining("\"FX/FX_13\""), 2u);
}

TEST_F(FxManagerTest, ATemplateWithoutItsEffectComponentStillShowsAndEnds) {
  // Kind 14 has no member; a template for it without FX_Effect is a content fault that is
  // reported once, and the effect works with the defaults (2 s) and the particles it has.
  e.resources().registerMemory("FX/FX_14.tpl.json", R"({"objects": [
    {"id": 1, "name": "Bare", "components": []},
    {"id": 2, "name": "Puff", "parent": 1, "components": [{"type": "ParticleSystem", "playOnAwake": false,
      "looping": false, "duration": 0.1, "burstCount": 3, "emissionRate": 0, "startLifetime": 1}]}]})");
  FX_Effect* fx = FX_Manager::Get(static_cast<eFX>(14), {0, 50, 0});
  ASSERT_NE(fx, nullptr);
  ASSERT_EQ(fx->particle.size(), 1u);
  EXPECT_FLOAT_EQ(fx->lifeTime, 2.0f);
  e.step();
  EXPECT_EQ(fx->particle[0]->particleCount(), 3);
  EXPECT_NE(FX_Manager::Get(static_cast<eFX>(14), {0, 50, 0}), nullptr) << "a second one, reported no more";
  EXPECT_EQ(e.log().countContaining("\"FX/FX_14\" has no FX_Effect"), 1u);
  e.stepSeconds(2.1);
  EXPECT_TRUE(fx->Hidden());
}

TEST_F(FxManagerTest, EveryKindHasATemplateThatShowsAndEnds) {
  eng::Resources& res = e.resources();
  for (const eFX k : kAllKinds) {
    const std::string path = "FX/FX_" + std::to_string(static_cast<int>(k));
    auto tpl = res.load<eng::Template>(path);
    ASSERT_TRUE(tpl) << path;
    const FX_Effect* proto = tpl->getComponent<FX_Effect>();
    ASSERT_NE(proto, nullptr) << path;
    ASSERT_FALSE(proto->particle.empty()) << path;
    // Trails (smoke behind a damaged plane) are hidden by their owner; everything else must be
    // over, particles included, when the effect hides itself.
    const bool trail = proto->lifeTime >= 100;
    for (const auto& p : proto->particle) {
      ASSERT_TRUE(p) << path << ": a particle reference that does not resolve";
      if (trail) {
        EXPECT_TRUE(p->looping) << path;
      } else {
        EXPECT_FALSE(p->looping) << path;
        EXPECT_LE(p->startDelay + p->duration + p->startLifetime, proto->lifeTime + 1e-3f) << path << " " << p->name();
      }
      EXPECT_FALSE(p->playOnAwake) << path << ": the pool starts the particles";
    }

    FX_Effect* fx = FX_Manager::Get(k, {0, 100, 0});
    ASSERT_NE(fx, nullptr) << path;
    e.stepFrames(6);
    int live = 0;
    for (const auto& p : fx->particle) live += p->particleCount();
    EXPECT_GT(live, 0) << path << " shows particles";
    fx->Hide();
  }
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Warning), 0u);
}

}  // namespace
