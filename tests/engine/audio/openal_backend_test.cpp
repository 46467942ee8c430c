// The OpenAL backend on OpenAL Soft's null output (ALSOFT_DRIVERS=null, set by the test runner):
// the state it leaves in OpenAL, read back, gives the distance fade, the flipped z axis, start
// offsets and stops.
#include <gtest/gtest.h>

#include "engine/app/test_engine.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/openal_backend.hpp"

using namespace eng;

namespace {

// Plays generated clips on a real OpenAL device and compares the gain, position and state read
// back with values worked out by hand. Each test opens its own backend and skips itself when none
// opens. Most work on the backend directly: play returns a voice id, which effectiveGain, probe,
// state and time take until stop ends the voice. The last test hands the backend over to the audio
// layer instead and reaches it through a source component and engine steps.
std::shared_ptr<AudioClip> monoClip(float seconds = 2.0f) {
  const int rate = 8000;
  return std::make_shared<AudioClip>("Hum", 1, rate,
                                     std::vector<std::int16_t>(static_cast<std::size_t>(seconds * rate), 1000));
}

// The fade runs over 100 m, from 2 to 102, so each metre past the minimum takes off 1% of the
// volume. The voice loops because the device plays in real time, and a clip that ran out would
// spoil the readings.
VoiceSettings placedAt(Vec3 p) {
  VoiceSettings s;
  s.volume = 0.8f;
  s.spatial = true;
  s.position = p;
  s.minDistance = 2;
  s.maxDistance = 102;
  s.loop = true;
  return s;
}

TEST(OpenAl, AVoiceFadesLinearlyWithDistanceToSilenceAtTheMaximum) {
  auto al = OpenAlBackend::open();
  if (!al) GTEST_SKIP() << "no OpenAL device, not even the null one";
  auto clip = monoClip();
  al->setListener({0, 0, 0}, Quat::identity());
  struct Case {
    float distance, gain;
  };
  // Full volume (0.8) to 2 m, then linear to 0 at 102 m.
  const std::vector<Case> cases = {{1, 0.8f}, {2, 0.8f}, {27, 0.6f}, {52, 0.4f}, {102, 0}, {500, 0}};
  // Starts above the largest expected gain, 0.8, so the first comparison passes. From then on no
  // gain may exceed the one measured nearer by.
  float previous = 1;
  for (const Case& c : cases) {
    const VoiceId v = al->play(clip, placedAt({0, 0, c.distance}), 0);
    ASSERT_NE(v, 0u);
    // At 27 m the voice is 25 m into the fade, so the gain is 0.8 * (1 - 25 / 100) = 0.6. Past 102
    // m it must stay at 0 and not turn negative.
    const float g = al->effectiveGain(v);
    EXPECT_NEAR(g, c.gain, 1e-4) << c.distance << " m";
    EXPECT_LE(g, previous) << c.distance << " m";
    previous = g;
    al->stop(v);
  }
}

TEST(OpenAl, PositionsAreHandedOverWithZFlipped) {
  auto al = OpenAlBackend::open();
  if (!al) GTEST_SKIP() << "no OpenAL device";
  auto clip = monoClip();
  al->setListener({0, 0, 40}, Quat::identity());
  // The offset (3, 4, 0) puts the voice 5 m from the listener. Both sit at z = 40, so flipping one
  // of them alone would put them more than 80 m apart and the gain below would be wrong.
  const VoiceId v = al->play(clip, placedAt({3, 4, 40}), 0);
  const auto probe = al->probe(v);
  ASSERT_TRUE(probe.valid);
  EXPECT_EQ(probe.position, (Vec3{3, 4, -40}));
  EXPECT_EQ(al->listenerPosition(), (Vec3{0, 0, -40}));
  EXPECT_FALSE(probe.relative);
  EXPECT_FLOAT_EQ(probe.referenceDistance, 2);
  EXPECT_FLOAT_EQ(probe.maxDistance, 102);
  EXPECT_FLOAT_EQ(probe.rolloff, 1);
  // 5 m away: (1 - (5 - 2) / (102 - 2)) of the volume.
  EXPECT_NEAR(al->effectiveGain(v), 0.8f * 0.97f, 1e-4) << "measured from the listener, not the origin";
}

TEST(OpenAl, A2DVoiceIgnoresDistance) {
  auto al = OpenAlBackend::open();
  if (!al) GTEST_SKIP() << "no OpenAL device";
  // 5000 m is far past the maximum of 102, so a voice that still heeded distance would be silent.
  VoiceSettings s = placedAt({0, 0, 5000});
  s.spatial = false;
  const VoiceId v = al->play(monoClip(), s, 0);
  EXPECT_TRUE(al->probe(v).relative);
  EXPECT_NEAR(al->effectiveGain(v), 0.8f, 1e-4);
}

TEST(OpenAl, StartOffsetStopAndState) {
  auto al = OpenAlBackend::open();
  if (!al) GTEST_SKIP() << "no OpenAL device";
  VoiceSettings s;
  s.pitch = 1.25f;
  // At pitch 1.25 the 0.5 s left after the offset last 0.4 s of real time. The checks up to stop
  // have to run within that, because this voice does not loop.
  const VoiceId v = al->play(monoClip(2), s, 1.5f);
  ASSERT_NE(v, 0u);
  EXPECT_EQ(al->state(v), VoiceState::Playing);
  // The null device mixes in real time, so a little may have played already.
  EXPECT_GE(al->time(v), 1.5f);
  EXPECT_LT(al->time(v), 1.9f);
  EXPECT_FLOAT_EQ(al->probe(v).pitch, 1.25f);
  al->setPaused(v, true);
  EXPECT_EQ(al->state(v), VoiceState::Paused);
  al->setPaused(v, false);
  EXPECT_EQ(al->state(v), VoiceState::Playing);
  al->stop(v);
  EXPECT_EQ(al->state(v), VoiceState::Stopped);
  EXPECT_FALSE(al->probe(v).valid);
}

TEST(OpenAl, AClipsBufferIsFreedOnceNobodyHoldsTheClip) {
  auto al = OpenAlBackend::open();
  if (!al) GTEST_SKIP() << "no OpenAL device";
  auto clip = monoClip();
  const VoiceId v = al->play(clip, {}, 0);
  EXPECT_EQ(al->bufferCount(), 1u);
  // The test lets go first, which leaves the voice as the holder. Stop ends that hold, and the
  // buffer is gone after the endFrame that follows.
  clip.reset();
  al->endFrame(0);
  EXPECT_EQ(al->bufferCount(), 1u) << "the playing voice still holds it";
  al->stop(v);
  al->endFrame(0);
  EXPECT_EQ(al->bufferCount(), 0u);
}

TEST(OpenAl, ThroughASourceComponentTheGainFallsAsThePlaneFliesOff) {
  TestEngine e;
  auto owned = OpenAlBackend::open();
  if (!owned) GTEST_SKIP() << "no OpenAL device";
  // The pointer is taken before the move empties owned. It stays usable for as long as the audio
  // layer keeps the backend.
  OpenAlBackend* al = owned.get();
  audio::useBackend(std::move(owned));

  SceneObject* listener = SceneObject::create("camera");
  listener->addComponent<AudioListener>();
  // Listener and plane share x = 0 and y = 10, so the plane's z is the distance.
  listener->transform().setPosition({0, 10, 0});
  SceneObject* plane = SceneObject::create("plane");
  auto* s = plane->addComponent<AudioSource>();
  s->clip = monoClip();
  s->loop = true;
  s->spatialBlend = 1;
  s->minDistance = 1;
  s->maxDistance = 201;
  s->play();

  std::vector<float> gains;
  for (float z : {0.0f, 50.0f, 100.0f, 150.0f, 250.0f}) {
    plane->transform().setPosition({0, 10, z});
    e.step();
    ASSERT_TRUE(s->isPlaying());
    // Voice 1 is the first voice of this fresh backend, the one that play started above. The step
    // before it carries the plane's new position to the voice.
    gains.push_back(al->effectiveGain(1));
  }
  EXPECT_NEAR(gains[0], 1.0f, 1e-4);
  // The fade spans 200 m, from 1 to 201. At 50 m the gain is 1 - 49 / 200 = 0.755, at 100 m it is
  // 1 - 99 / 200 = 0.505, and 250 m is past the end.
  EXPECT_NEAR(gains[1], 0.755f, 1e-3);
  EXPECT_NEAR(gains[2], 0.505f, 1e-3);
  EXPECT_NEAR(gains[3], 0.255f, 1e-3);
  EXPECT_NEAR(gains[4], 0.0f, 1e-4);
  s->stop();
  EXPECT_FALSE(s->isPlaying());
}

}  // namespace
