// The dive siren: silent in level flight, at the threshold and in slow motion; winding up to full
// volume within a second in a steep dive and running down after it; the battle volume; the
// generated clip; and the dive bomber template that carries it.
#include "flight/stuka_siren.hpp"

#include <cmath>
#include <cstdlib>

#include "core/mui_data.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/time.hpp"
#include "flight/flight_fixture.hpp"

namespace {

constexpr float kDt = 1.0f / 30.0f;

class StukaSirenTest : public FlightTest {
 protected:
  StukaSirenTest() { MUI_data::resetStatics(); }
  ~StukaSirenTest() override {
    MUI_data::resetStatics();
    eng::Time::setTimeScale(1);
  }
  StukaSiren& addSiren(bool withSource = true) {
    plane = e.world().createObject("diver");
    plane->transform().setPosition({0, 1500, 0});
    if (withSource) {
      source = plane->addComponent<eng::AudioSource>();
      source->clip = e.resources().load<eng::AudioClip>("Sounds/Battle/dive_siren_1");
      source->loop = true;
      source->playOnAwake = false;
    }
    return *plane->addComponent<StukaSiren>();
  }
  // Steps `seconds` of game time while the object sinks at `sink` m/s of game time.
  void fly(float sink, double seconds) {
    const double end = e.world().time().time + seconds - 1e-6;
    while (e.world().time().time < end) {
      const float dt = kDt * eng::Time::timeScale();
      eng::Vec3 p = plane->transform().position();
      p.y -= sink * dt;
      plane->transform().setPosition(p);
      e.step();
    }
  }
  eng::SceneObject* plane = nullptr;
  eng::AudioSource* source = nullptr;
};

TEST_F(StukaSirenTest, QuietUnlessSinkingFasterThanTheThreshold) {
  for (const float sink : {0.0f, -30.0f, 10.0f, 19.0f}) {
    StukaSiren& s = addSiren();
    e.step();
    fly(sink, 2);
    SCOPED_TRACE(sink);
    EXPECT_EQ(s.volume, 0);
    EXPECT_FLOAT_EQ(s.pitch, 0.9f);
    EXPECT_FALSE(source->isPlaying());
    e.world().destroy(plane);
    e.step();
  }
}

TEST_F(StukaSirenTest, DiveWindsUpWithinASecondAndLevellingOutRunsItDown) {
  MUI_data::SetFloat(eSlider::volumeBattle, 0.5f);
  StukaSiren& s = addSiren();
  e.step();
  fly(25, 0.5);
  EXPECT_NEAR(s.vy, 25, 0.05f);
  EXPECT_NEAR(s.volume, 0.5f, 0.04f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->volume, 0.5f * s.volume, 1e-5) << "scaled by the battle volume";
  EXPECT_FLOAT_EQ(s.pitch, 1.1f) << "the pitch tops out at its maximum";
  EXPECT_FLOAT_EQ(source->pitch, 1.1f);
  fly(25, 0.55);
  EXPECT_FLOAT_EQ(s.volume, 1) << "full within a second";
  EXPECT_FLOAT_EQ(source->volume, 0.5f);
  fly(25, 2);
  EXPECT_FLOAT_EQ(s.volume, 1) << "and no louder";

  fly(0, 0.5);
  EXPECT_NEAR(s.volume, 0.5f, 0.04f);
  EXPECT_FLOAT_EQ(s.pitch, 0.9f);
  EXPECT_TRUE(source->isPlaying());
  fly(0, 0.6);
  EXPECT_EQ(s.volume, 0);
  EXPECT_FALSE(source->isPlaying()) << "stopped once silent";
}

TEST_F(StukaSirenTest, OwnRatesAndPitchRange) {
  StukaSiren& s = addSiren();
  s.volumeMulIn = 4;
  s.volumeMulOut = 0.5f;
  s.pitchMulIn = 0.1f;
  s.pitchMin = 0.5f;
  s.pitchMax = 2;
  s.pitch = 0.5f;
  e.step();
  fly(40, 0.25);
  EXPECT_NEAR(s.volume, 1, 0.04f);
  EXPECT_NEAR(s.pitch, 0.525f, 0.005f);
  fly(0, 1);
  EXPECT_NEAR(s.volume, 0.5f, 0.04f);
}

TEST_F(StukaSirenTest, SlowMotionHoldsItAndDoesNotCountTheDescentLater) {
  StukaSiren& s = addSiren();
  e.step();
  eng::Time::setTimeScale(0.5f);
  fly(60, 2);
  EXPECT_EQ(s.volume, 0) << "silent in slow motion";
  EXPECT_FALSE(source->isPlaying());
  eng::Time::setTimeScale(1);
  fly(0, 0.2);
  EXPECT_EQ(s.volume, 0) << "the slow-motion descent is not one frame's sink rate";

  // A siren already wailing holds its state while slowed.
  fly(30, 1.1);
  ASSERT_FLOAT_EQ(s.volume, 1);
  eng::Time::setTimeScale(0.25f);
  fly(0, 1);
  EXPECT_FLOAT_EQ(s.volume, 1);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(StukaSirenTest, WithoutSourceItWarnsAndStillFollowsTheDive) {
  StukaSiren& s = addSiren(false);
  e.step();
  fly(30, 0.5);
  EXPECT_GT(s.volume, 0.4f);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Warning), 1u);
}

TEST_F(StukaSirenTest, GeneratedClipLoopsWithoutAClick) {
  const auto clip = e.resources().load<eng::AudioClip>("Sounds/Battle/dive_siren_1");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_NEAR(clip->length(), 2, 0.01f);
  const auto pcm = clip->pcm();
  ASSERT_GT(pcm.size(), 100u);
  int peak = 0;
  for (const std::int16_t v : pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_GT(peak, 10000) << "audible";
  // Played in a loop, the wave runs on across the joint as smoothly as anywhere inside: its bend
  // (second difference) there is no sharper than the sharpest inside the clip. A phase that
  // does not close, or noise that jumps, bends far more.
  const auto at = [&](std::size_t i) { return static_cast<int>(pcm[i % pcm.size()]); };
  const auto bend = [&](std::size_t i) { return std::abs(at(i + 1) - 2 * at(i) + at(i - 1)); };
  int sharpest = 0;
  for (std::size_t i = 1; i + 1 < pcm.size(); ++i) sharpest = std::max(sharpest, bend(i));
  EXPECT_LE(bend(pcm.size() - 1), sharpest);
  EXPECT_LE(bend(pcm.size()), sharpest);
}

TEST_F(StukaSirenTest, DiveBomberCarriesTheSirenOnItsOwnSource) {
  PlaneBody& p = spawn("Planes/Rb__PE2");
  auto* s = p.object().getComponentInChildren<StukaSiren>();
  ASSERT_TRUE(s);
  EXPECT_NE(&s->object(), &p.object()) << "apart from the plane's own sound";
  e.step();
  ASSERT_TRUE(s->audios);
  EXPECT_TRUE(s->audios->loop);
  ASSERT_TRUE(s->audios->clip);
  EXPECT_EQ(s->audios->clip->name(), "dive_siren_1");
}

}  // namespace
