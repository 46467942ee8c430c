// The battle sound manager: volume, distance and pool rules, packs and clips, fades, the
// template it is made from, and the built-in packs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "core/sound_manager.hpp"
#include "core_fixture.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/null_audio_backend.hpp"
#include "engine/audio/sound_files.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/plane_camera.hpp"

namespace {

// A valid mono WAV of silence, `seconds` long at 8000 Hz.
std::string silentWav(double seconds) {
  const std::size_t bytes = static_cast<std::size_t>(seconds * 8000) * 2;
  return audiotest::makeWav(std::string(bytes, '\0'), {.frequency = 8000});
}

// A manager template: the source (id 2), a child without a pack (id 3), then packs for
// gun_hit (loudness 0.5, spread 20, two clips), bomb_spawn (no spread) and rocket_launch (no
// clips). artilleryShot has no pack.
constexpr const char* kTemplate = R"({"objects":[
  {"id":1,"name":"SoundManager","components":[{"type":"SoundManager","source":{"ref":2}}]},
  {"id":2,"name":"Source","parent":1,"components":[{"type":"AudioSource","playOnAwake":false,"spatialBlend":1}]},
  {"id":3,"name":"Notes","parent":1,"components":[]},
  {"id":4,"name":"Hits","parent":1,"components":[{"type":"SoundPack","soundType":"gun_hit","volumeMul":0.5,
     "maxDist":700,"pitchVariationInPercent":20,"clip":["Sounds/A","Sounds/B"]}]},
  {"id":5,"name":"Bombs","parent":1,"components":[{"type":"SoundPack","soundType":4,"clip":["Sounds/A"]}]},
  {"id":6,"name":"Rockets","parent":1,"components":[{"type":"SoundPack","soundType":"rocket_launch","clip":[]}]}
]})";

// The suite is named after the class it tests; inside it the class itself is Manager.
using Manager = ::SoundManager;

class SoundManager : public coretest::CoreTest {
 protected:
  SoundManager() {
    resetStatics();
    registerTemplate(kTemplate);
    e->resources().registerMemory("Sounds/A.wav", silentWav(1));
    e->resources().registerMemory("Sounds/B.wav", silentWav(1));
    e->resources().registerMemory("Scenes/Empty.scene.json", R"({"objects":[]})");
    eng::audio::nullBackend().clear();
  }
  ~SoundManager() override { resetStatics(); }

  static void resetStatics() {
    Manager::resetStatics();
    PlaneCamera::resetStatics();
  }
  void registerTemplate(const std::string& json) {
    e->resources().registerMemory(std::string(Manager::kTemplate) + ".tpl.json", json);
  }
  // An object at pos for an effect to sound at.
  eng::SceneObject* at(eng::Vec3 pos) {
    eng::SceneObject* o = e->world().createObject("Effect");
    o->transform().setPosition(pos);
    return o;
  }
  eng::SceneObject* camera(eng::Vec3 pos) {
    eng::SceneObject* o = e->world().createObject("Camera");
    o->transform().setPosition(pos);
    o->addComponent<PlaneCamera>();
    return o;
  }
  static const std::vector<eng::PlayRecord>& played() { return eng::audio::nullBackend().played(); }
};

TEST_F(SoundManager, BattleVolumeGatesAndScalesEveryEffect) {
  struct Case {
    float battle;
    bool plays;
    float volume;  // battle volume x the pack's 0.5
  };
  for (const Case c :
       {Case{0.05f, false, 0}, Case{0.0999f, false, 0}, Case{0.1f, true, 0.05f}, Case{1.0f, true, 0.5f}}) {
    SCOPED_TRACE(c.battle);
    MUI_data::SetFloat(eSlider::volumeBattle, c.battle);
    eng::audio::nullBackend().clear();
    eng::AudioSource* s = Manager::Play(eSoundFX::gun_hit, at({0, 0, 10}));
    e->step();
    EXPECT_EQ(s != nullptr, c.plays);
    ASSERT_EQ(played().size(), c.plays ? 1u : 0u);
    if (c.plays) {
      EXPECT_NEAR(played()[0].volume, c.volume, 1e-6f);
    }
  }
  EXPECT_EQ(Manager::Play(eSoundFX::none, at({})), nullptr) << "the kind none never plays";
  EXPECT_EQ(Manager::Play(eSoundFX::gun_hit, nullptr), nullptr);
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 0u);
}

TEST_F(SoundManager, EffectsBeyondThePackDistanceFromTheCameraAreDropped) {
  // The camera stands away from the origin, so a distance taken from anywhere else fails.
  camera({1000, 50, 0});
  eng::AudioSource* near = Manager::Play(eSoundFX::gun_hit, at({1699, 50, 0}));
  eng::AudioSource* far = Manager::Play(eSoundFX::gun_hit, at({1000, 50, -701}));
  e->step();
  ASSERT_NE(near, nullptr);
  EXPECT_EQ(far, nullptr);
  ASSERT_EQ(played().size(), 1u);
  EXPECT_TRUE(played()[0].spatial);
  EXPECT_NEAR(played()[0].position.x, 1699, 1e-3f) << "the source is moved to the effect";
  EXPECT_FLOAT_EQ(near->maxDistance, 700);
  EXPECT_FALSE(played()[0].loop);
  EXPECT_EQ(played()[0].startOffset, 0);
}

TEST_F(SoundManager, WhenThePoolIsBusyTheQuietestSourceIsCutOff) {
  struct Case {
    std::vector<float> battle;  // the battle volume of the first three effects
    int taken;                  // which of them the fourth replaces
  };
  for (const Case& c : {Case{{1.0f, 0.3f, 0.6f}, 1}, Case{{0.4f, 0.8f, 0.4f}, 0}}) {
    SCOPED_TRACE(c.taken);
    // The previous case's sources are still playing; let them end.
    e->stepSeconds(1.2);
    eng::audio::nullBackend().clear();
    std::vector<eng::AudioSource*> used;
    for (float b : c.battle) {
      MUI_data::SetFloat(eSlider::volumeBattle, b);
      used.push_back(Manager::Play(eSoundFX::gun_hit, at({0, 0, 5})));
    }
    e->step();
    ASSERT_EQ(std::count(used.begin(), used.end(), nullptr), 0);
    EXPECT_NE(used[0], used[1]);
    EXPECT_NE(used[1], used[2]);
    EXPECT_NE(used[0], used[2]);
    MUI_data::SetFloat(eSlider::volumeBattle, 1);
    eng::AudioSource* fourth = Manager::Play(eSoundFX::gun_hit, at({0, 0, 5}));
    e->step();
    EXPECT_EQ(fourth, used[static_cast<std::size_t>(c.taken)]);
    ASSERT_EQ(played().size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(played()[static_cast<std::size_t>(i)].stopped, i == c.taken) << i;
    EXPECT_NEAR(fourth->volume, 0.5f, 1e-6f);
  }
}

TEST_F(SoundManager, PitchSpreadIsHalfTheSpreadEachWayInWholePercent) {
  struct Case {
    int spread;
    float lo, hi;
  };
  eng::SceneObject* o = e->world().createObject("Pack");
  auto* pack = o->addComponent<SoundPack>();
  for (const Case c : {Case{20, 0.9f, 1.1f}, Case{15, 0.93f, 1.07f}, Case{1, 1, 1}, Case{0, 1, 1}, Case{-5, 1, 1}}) {
    SCOPED_TRACE(c.spread);
    pack->pitchVariationInPercent = c.spread;
    float lo = 10, hi = 0;
    for (int i = 0; i < 2000; ++i) {
      const float p = pack->DrawPitch();
      lo = std::min(lo, p);
      hi = std::max(hi, p);
    }
    EXPECT_GE(lo, c.lo - 1e-6f);
    EXPECT_LE(hi, c.hi + 1e-6f);
    // The draws fill the range, so a spread applied only one way or not at all is caught.
    EXPECT_LE(lo, c.lo + (c.hi - c.lo) * 0.05f);
    EXPECT_GE(hi, c.hi - (c.hi - c.lo) * 0.05f);
  }
  // Played: gun_hit has a spread of 20, bomb_spawn none.
  for (int i = 0; i < 3; ++i) (void)Manager::Play(eSoundFX::gun_hit, at({}));
  e->stepSeconds(1.2);
  (void)Manager::Play(eSoundFX::bomb_spawn, at({}));
  e->step();
  ASSERT_EQ(played().size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(played()[static_cast<std::size_t>(i)].pitch, 0.9f - 1e-6f);
    EXPECT_LE(played()[static_cast<std::size_t>(i)].pitch, 1.1f + 1e-6f);
  }
  EXPECT_EQ(played()[3].pitch, 1.0f);
}

TEST_F(SoundManager, LoopedEffectsStartWithinTheirFirstSecondAlsoOnACutOffSource) {
  for (int i = 0; i < 3; ++i) ASSERT_NE(Manager::PlayLooped(eSoundFX::gun_hit, at({})), nullptr);
  e->stepFrames(3);
  // The pool is busy: the fourth takes a playing source, whose old voice must not get the start.
  ASSERT_NE(Manager::PlayLooped(eSoundFX::gun_hit, at({})), nullptr);
  e->step();
  ASSERT_EQ(played().size(), 4u);
  for (const eng::PlayRecord& r : played()) {
    EXPECT_TRUE(r.loop);
    EXPECT_GT(r.startOffset, 0);
    EXPECT_LE(r.startOffset, 1);
  }
  EXPECT_NE(played()[0].startOffset, played()[1].startOffset) << "a random start for each";
}

TEST_F(SoundManager, MissingPacksAndClipsAreReportedByKindName) {
  EXPECT_EQ(Manager::Play(eSoundFX::artilleryShot, at({})), nullptr);
  EXPECT_EQ(Manager::Play(eSoundFX::rocket_launch, at({})), nullptr);
  e->step();
  EXPECT_EQ(e->log().count("soundpack  not found: artilleryShot"), 1u);
  EXPECT_EQ(e->log().count("sound clip  not found: rocket_launch"), 1u);
  EXPECT_TRUE(played().empty());
  // The rocket pack took no source for its missing clip: the pool still plays three effects.
  for (int i = 0; i < 3; ++i) EXPECT_NE(Manager::Play(eSoundFX::gun_hit, at({})), nullptr);
  e->step();
  EXPECT_EQ(played().size(), 3u);
  for (const eng::PlayRecord& r : played()) EXPECT_FALSE(r.stopped);
}

TEST_F(SoundManager, TheManagerIsMadeOnceWithItsPacksInChildOrderAndAPoolOfThree) {
  Manager::Init();
  Manager::Init();
  (void)Manager::Play(eSoundFX::gun_hit, at({}));
  ASSERT_EQ(e->world().findComponents<Manager>(true).size(), 1u);
  Manager* m = Manager::instance.get();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->soundPack.size(), 3u);
  EXPECT_EQ(m->soundPack[0]->soundType, eSoundFX::gun_hit);
  EXPECT_EQ(m->soundPack[1]->soundType, eSoundFX::bomb_spawn);
  EXPECT_EQ(m->soundPack[2]->soundType, eSoundFX::rocket_launch);
  ASSERT_EQ(m->sources.size(), 3u);
  for (const auto& s : m->sources) {
    ASSERT_TRUE(s);
    EXPECT_NE(s.get(), m->source->getComponent<eng::AudioSource>()) << "the template source does not play";
    EXPECT_EQ(s->transform().parent(), &m->transform());
  }
  ASSERT_TRUE(e->loadScene("Empty"));
  e->stepFrames(2);
  EXPECT_EQ(Manager::instance.get(), m) << "kept across scene loads";
  m->soundPack[0]->UpdateName();
  EXPECT_EQ(m->soundPack[0]->name(), "SP_gun_hit");
}

TEST_F(SoundManager, ATemplateWithoutPacksOrSourcesReportsIt) {
  registerTemplate(R"({"objects":[
    {"id":1,"name":"SoundManager","components":[{"type":"SoundManager"}]},
    {"id":2,"name":"Child","parent":1,"components":[]}]})");
  EXPECT_EQ(Manager::Play(eSoundFX::gun_hit, at({})), nullptr);
  EXPECT_EQ(e->log().count("Missing SoundPack  children in SoundManager object"), 1u);
  EXPECT_EQ(e->log().count("soundpack  not found: gun_hit"), 1u);
  ASSERT_NE(Manager::instance.get(), nullptr);
  EXPECT_TRUE(Manager::instance->soundPack.empty());

  // Packs but no source to copy: every play reports the empty pool.
  Manager::resetStatics();
  registerTemplate(R"({"objects":[
    {"id":1,"name":"SoundManager2","components":[{"type":"SoundManager"}]},
    {"id":2,"name":"Hits","parent":1,"components":[{"type":"SoundPack","soundType":"gun_hit","clip":["Sounds/A"]}]}]})");
  e->resources().clearCache();
  EXPECT_EQ(Manager::Play(eSoundFX::gun_hit, at({})), nullptr);
  EXPECT_EQ(e->log().count("Free Audio Source not found!"), 1u);
}

TEST_F(SoundManager, InitAfterTheManagerIsGoneMakesNoneUntilTheNextRun) {
  Manager::Init();
  ASSERT_TRUE(Manager::instance);
  e->world().destroy(&Manager::instance->object());
  e->step();
  ASSERT_FALSE(Manager::instance);
  Manager::Init();
  EXPECT_EQ(e->log().count("SoundManager.Init called after destroyed"), 1u);
  EXPECT_EQ(Manager::Play(eSoundFX::gun_hit, at({})), nullptr);
  EXPECT_EQ(Manager::Play(eSoundFX::gun_hit, at({})), nullptr);
  EXPECT_TRUE(e->world().findComponents<Manager>(true).empty());
  EXPECT_EQ(e->log().count("SoundManager.Init called after destroyed"), 1u) << "effects do not repeat it";

  // A new engine is a new run: its first effect makes a manager again.
  e.reset();
  e = std::make_unique<eng::TestEngine>();
  registerTemplate(kTemplate);
  e->resources().registerMemory("Sounds/A.wav", silentWav(1));
  e->resources().registerMemory("Sounds/B.wav", silentWav(1));
  EXPECT_NE(Manager::Play(eSoundFX::gun_hit, at({})), nullptr);
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 0u);
}

TEST_F(SoundManager, FadeOutLowersTheVolumeAndStopsTheSource) {
  eng::AudioSource* s = Manager::PlayLooped(eSoundFX::gun_hit, at({}));
  ASSERT_NE(s, nullptr);
  Manager::FadeOut(s, 1.0f);
  e->stepSeconds(0.5);
  EXPECT_NEAR(s->volume, 0.25f, 0.03f);
  EXPECT_TRUE(s->isPlaying());
  e->stepSeconds(0.6);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(played()[0].stopped);

  // Delayed: nothing changes during the delay; below 0.05 s it stops at once.
  eng::AudioSource* d = Manager::PlayLooped(eSoundFX::gun_hit, at({}));
  Manager::FadeOutDelayed(d, 0.01f, 0.5f);
  e->stepSeconds(0.4);
  EXPECT_TRUE(d->isPlaying());
  EXPECT_FLOAT_EQ(d->volume, 0.5f);
  e->stepSeconds(0.2);
  EXPECT_FALSE(d->isPlaying());
}

TEST_F(SoundManager, ANewEffectOnAFadingSourceIsNotTurnedDown) {
  eng::AudioSource* a = Manager::PlayLooped(eSoundFX::gun_hit, at({}));
  Manager::FadeOut(a, 1.0f);
  e->stepSeconds(0.2);
  ASSERT_LT(a->volume, 0.5f);
  (void)Manager::Play(eSoundFX::gun_hit, at({}));
  (void)Manager::Play(eSoundFX::gun_hit, at({}));
  // The fading source is the quietest: it takes the new effect.
  ASSERT_EQ(Manager::Play(eSoundFX::gun_hit, at({})), a);
  e->stepSeconds(0.5);
  EXPECT_FLOAT_EQ(a->volume, 0.5f);
  EXPECT_TRUE(a->isPlaying());
}

TEST_F(SoundManager, OutOfRangePackValuesAreTakenAsTheirLimitsWithAWarning) {
  registerTemplate(R"({"objects":[
    {"id":1,"name":"SoundManager","components":[{"type":"SoundManager","source":{"ref":2}}]},
    {"id":2,"name":"Source","parent":1,"components":[{"type":"AudioSource","playOnAwake":false}]},
    {"id":3,"name":"Hits","parent":1,"components":[{"type":"SoundPack","soundType":"gun_hit","volumeMul":-2,
       "maxDist":-1,"pitchVariationInPercent":500,"clip":["Sounds/A"]}]}]})");
  Manager::Init();
  ASSERT_TRUE(Manager::instance);
  ASSERT_EQ(Manager::instance->soundPack.size(), 1u);
  const SoundPack& p = *Manager::instance->soundPack[0];
  EXPECT_EQ(p.volumeMul, 0);
  EXPECT_EQ(p.maxDist, 0);
  EXPECT_EQ(p.pitchVariationInPercent, SoundPack::kMaxPitchVariation);
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Warning), 3u);
}

// The built-in template: a pack with loaded clips for every kind, made without a complaint.
TEST_F(SoundManager, TheBuiltInTemplateHasAPackWithGeneratedClipsForEveryKind) {
  e.reset();
  resetStatics();
  e = std::make_unique<eng::TestEngine>(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
  eng::audio::nullBackend().clear();
  eng::SceneObject* o = e->world().createObject("Effect");
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    const auto kind = static_cast<eSoundFX>(k);
    ASSERT_NE(Manager::Play(kind, o), nullptr);
    e->stepSeconds(4);  // the longest clips end, so the next kind finds a free source
    const SoundPack* pack = nullptr;
    for (const auto& p : Manager::instance->soundPack)
      if (p->soundType == kind) pack = p.get();
    ASSERT_NE(pack, nullptr);
    EXPECT_GE(pack->clip.size(), 2u);
    for (const auto& c : pack->clip) {
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->channels(), 1);
      EXPECT_GT(c->length(), 0.1f);
    }
  }
  EXPECT_EQ(played().size(), 8u);
  EXPECT_EQ(Manager::instance->soundPack.size(), 8u);
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 0u);
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Warning), 0u);
}

}  // namespace
