// Sources and the listener on the recording null backend: what was played with which settings,
// in which frame, and how playback ends, pauses and follows the object.
#include <gtest/gtest.h>

#include "engine/app/test_engine.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/res/template.hpp"
#include "sound_files.hpp"

using namespace eng;

namespace {

// Half a second of mono sound at 8 kHz.
std::string halfSecondTone() {
  // 4000 samples at 8000 per second last 0.5 s, and the frame counts in the tests below rest on
  // that length. The frequency must be given: at the default of 22050 the clip would last about
  // 0.18 s. The samples share one value because the tests read play records and times, not the
  // sound.
  return audiotest::makeWav(audiotest::pcm16(std::vector<std::int16_t>(4000, 100)), {.frequency = 8000});
}

// Each test builds its own Rig, so its play records start at index 0. The engine is declared
// before the clip and is therefore destroyed after it. The file is registered with its extension
// and loaded without it.
struct Rig {
  TestEngine e;
  std::shared_ptr<AudioClip> tone;
  Rig() {
    e.resources().registerMemory("Sounds/Tone.wav", halfSecondTone());
    tone = e.resources().load<AudioClip>("Sounds/Tone");
  }
  // A source that did not play on creation (it had no clip yet), ready to be set up.
  AudioSource* source(const char* name = "speaker") {
    auto* s = SceneObject::create(name)->addComponent<AudioSource>();
    // Assigning the clip does not start playback, so the records hold just the plays that a test
    // asks for.
    s->clip = tone;
    return s;
  }
  NullAudioBackend& mixer() { return audio::nullBackend(); }
};

TEST(AudioSource, APlayIsRecordedWithItsSettingsAndFrame) {
  Rig r;
  // Two frames run first, so that the recorded frame is 2 and can't be mistaken for a counter that
  // still stands at zero.
  r.e.stepFrames(2);
  AudioSource* s = r.source();
  s->volume = 0.4f;
  s->pitch = 1.5f;
  s->loop = true;
  s->setTime(0.25f);
  EXPECT_FLOAT_EQ(s->time(), 0.25f) << "the start time is kept until play";
  s->play();
  ASSERT_EQ(r.mixer().played().size(), 1u);
  // This reference is read before the second play adds to the list, and that play is then looked
  // up by its index.
  const PlayRecord& p = r.mixer().played()[0];
  EXPECT_EQ(p.clip, "Tone");
  EXPECT_FLOAT_EQ(p.volume, 0.4f);
  EXPECT_FLOAT_EQ(p.pitch, 1.5f);
  EXPECT_TRUE(p.loop);
  EXPECT_FLOAT_EQ(p.startOffset, 0.25f);
  EXPECT_FALSE(p.spatial);
  EXPECT_EQ(p.frame, 2);
  EXPECT_TRUE(s->isPlaying());

  // The second play gets no new setTime, so an offset of 0.25 in its record would mean that the
  // first start time had been kept.
  s->stop();
  s->play();
  ASSERT_EQ(r.mixer().played().size(), 2u);
  EXPECT_FLOAT_EQ(r.mixer().played()[1].startOffset, 0) << "a start time applies to one play";
}

TEST(AudioSource, ContentSourcesPlayOnAwakeUnlessToldNot) {
  Rig r;
  // The two sources name their clip in the two accepted forms, a plain path and an object with
  // "res". The camel leaves playOnAwake out to test the default, while the horn turns it off.
  r.e.resources().registerMemory("Planes/Camel.tpl.json", R"({"objects":[
    {"id":1,"name":"Camel","position":[3,4,5],"components":[
      {"type":"AudioSource","clip":"Sounds/Tone","volume":0.5,"pitch":0.8,"loop":true,
       "spatialBlend":1,"minDistance":2,"maxDistance":80}]},
    {"id":2,"name":"Horn","parent":1,"components":[
      {"type":"AudioSource","clip":{"res":"Sounds/Tone"},"playOnAwake":false,"mute":true}]}]})");
  auto t = r.e.resources().load<Template>("Planes/Camel");
  ASSERT_TRUE(t);
  EXPECT_TRUE(r.mixer().played().empty()) << "a template never plays";
  SceneObject* camel = r.e.world().instantiate(*t);
  // No frame is stepped in between, so the play must happen inside instantiate. Two sources were
  // created and one record exists, because the horn stays silent.
  ASSERT_EQ(r.mixer().played().size(), 1u);
  const PlayRecord& p = r.mixer().played()[0];
  EXPECT_FLOAT_EQ(p.volume, 0.5f);
  EXPECT_FLOAT_EQ(p.pitch, 0.8f);
  EXPECT_TRUE(p.loop);
  EXPECT_TRUE(p.spatial);
  // The record already has the object's own position, so the transform must be filled in before
  // the source starts to play.
  EXPECT_EQ(p.position, (Vec3{3, 4, 5}));
  auto* horn = camel->transform().find("Horn")->object().getComponent<AudioSource>();
  ASSERT_NE(horn, nullptr);
  EXPECT_TRUE(horn->mute);
  EXPECT_FALSE(horn->isPlaying());
  EXPECT_FLOAT_EQ(camel->getComponent<AudioSource>()->maxDistance, 80);
}

TEST(AudioSource, StopEndsItAtOnceAndIsRecorded) {
  Rig r;
  AudioSource* s = r.source();
  s->play();
  r.e.stepFrames(3);
  EXPECT_TRUE(s->isPlaying());
  // Three frames of 1/30 s are about 0.1 s of playback. The bound of 0.05 leaves room for how the
  // first frame is counted.
  EXPECT_GT(s->time(), 0.05f);
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), 0) << "stop rewinds";
  const PlayRecord& p = r.mixer().played().back();
  EXPECT_TRUE(p.stopped);
  // The frame counter stands at 3 after three steps, and stop records it at once without waiting
  // for the next step.
  EXPECT_EQ(p.stopFrame, 3);
  EXPECT_FALSE(p.ended);
  // A stopped voice is given back inside stop, whereas the next test allows a voice that ran out
  // one more step.
  EXPECT_EQ(r.mixer().liveVoices(), 0u);
}

TEST(AudioSource, AClipThatDoesNotLoopEndsWhenItsTimeIsUp) {
  // The limits are inclusive. The loop case leaves the loop body before they are read, so its
  // 1000s have no effect.
  struct Case {
    float pitch;
    bool loop;
    int minFrames, maxFrames;  // frames until it is silent (1/30 s each)
  };
  // 0.5 s: 15 frames at pitch 1, 7.5 at pitch 2; a loop never ends.
  for (const Case c : {Case{1, false, 15, 16}, Case{2, false, 8, 8}, Case{1, true, 1000, 1000}}) {
    Rig r;
    AudioSource* s = r.source();
    s->pitch = c.pitch;
    s->loop = c.loop;
    s->play();
    const std::int64_t start = r.e.frame();
    // Sixty frames are 2 s, four times the clip's length at pitch 1, so a source still playing
    // after them has really looped.
    const bool ended = r.e.stepUntil([&] { return !s->isPlaying(); }, 60);
    if (c.loop) {
      EXPECT_FALSE(ended);
      EXPECT_FALSE(r.mixer().played()[0].ended);
      continue;
    }
    ASSERT_TRUE(ended) << "pitch " << c.pitch;
    const std::int64_t frames = r.e.frame() - start;
    // At pitch 2 the clip lasts 0.25 s, or 7.5 frames, so the first silent frame is the 8th. At
    // pitch 1 the end falls right on frame 15, where float rounding may push it to 16.
    EXPECT_GE(frames, c.minFrames) << "pitch " << c.pitch;
    EXPECT_LE(frames, c.maxFrames) << "pitch " << c.pitch;
    EXPECT_TRUE(r.mixer().played()[0].ended);
    EXPECT_FALSE(r.mixer().played()[0].stopped) << "it ran out; nobody stopped it";
    r.e.step();
    EXPECT_EQ(r.mixer().liveVoices(), 0u) << "the ended voice is given back";
    EXPECT_FLOAT_EQ(s->time(), 0);
  }
}

TEST(AudioSource, PauseHoldsThePlaceAndUnpauseGoesOn) {
  Rig r;
  AudioSource* s = r.source();
  s->play();
  r.e.stepFrames(3);
  s->pause();
  const float at = s->time();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  // Thirty frames are 1 s, twice the clip's length, so a clock that ran on during the pause would
  // have passed the end.
  r.e.stepFrames(30);
  EXPECT_FLOAT_EQ(s->time(), at);
  s->unpause();
  EXPECT_TRUE(s->isPlaying());
  // Time moves with the frames, so one step is needed after unpause before the place can grow.
  r.e.step();
  EXPECT_GT(s->time(), at);
}

TEST(AudioSource, HidingTheObjectStopsTheSound) {
  Rig r;
  AudioSource* s = r.source();
  s->play();
  r.e.step();
  // The record is checked without a step, so the voice has to stop inside setActive and not at the
  // next update.
  s->object().setActive(false);
  EXPECT_TRUE(r.mixer().played()[0].stopped);
  EXPECT_FALSE(s->isPlaying());
  s->play();
  // The count stays at the one play from before, so the refused call leaves no record and shows up
  // in the log alone.
  EXPECT_EQ(r.mixer().played().size(), 1u) << "an inactive source does not play";
  EXPECT_TRUE(r.e.log().contains("cannot play while it is inactive"));
}

TEST(AudioSource, A3DSourceFollowsItsObjectsWorldPositionEachFrame) {
  Rig r;
  SceneObject* plane = SceneObject::create("plane");
  AudioSource* engine = r.source("engine");
  engine->transform().setParent(&plane->transform(), false);
  engine->transform().setLocalPosition({0, 0, 2});
  engine->spatialBlend = 1;
  engine->loop = true;
  AudioSource* radio = r.source("radio");  // 2D: heard the same wherever it is
  radio->loop = true;
  // The order of these two plays matters: record(1) below is the engine and record(2) the radio.
  engine->play();
  radio->play();
  // The plane moves after play, so the start position and the last position differ. The start is
  // the local offset (0, 0, 2), and one step later the world position is (100, 50, 0) plus that
  // offset, (100, 50, 2).
  plane->transform().setPosition({100, 50, 0});
  r.e.step();
  const PlayRecord* e3d = r.mixer().record(1);
  ASSERT_NE(e3d, nullptr);
  EXPECT_TRUE(e3d->spatial);
  EXPECT_EQ(e3d->position, (Vec3{0, 0, 2}));
  EXPECT_EQ(e3d->lastPosition, (Vec3{100, 50, 2}));
  plane->transform().setPosition({120, 50, 0});
  r.e.step();
  EXPECT_EQ(r.mixer().record(1)->lastPosition, (Vec3{120, 50, 2}));
  EXPECT_FALSE(r.mixer().record(2)->spatial);
}

TEST(AudioSource, MuteKeepsPlayingSilently) {
  Rig r;
  AudioSource* s = r.source();
  s->volume = 0.7f;
  s->loop = true;
  s->play();
  s->mute = true;
  // Mute reaches the voice at the next step, as a volume of 0. The source's own volume stays at
  // 0.7, which is how unmuting can bring it back.
  r.e.step();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(r.mixer().played()[0].lastVolume, 0);
  s->mute = false;
  r.e.step();
  EXPECT_FLOAT_EQ(r.mixer().played()[0].lastVolume, 0.7f);
}

TEST(AudioSource, PlayingWithoutAClipOnlyWarns) {
  Rig r;
  AudioSource* s = r.source();
  // The rig has already set a clip, so it must be taken away again to reach the warning.
  s->clip.reset();
  s->play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(r.mixer().played().empty());
  EXPECT_EQ(r.e.log().count("AudioSource on \"speaker\" has no clip to play"), 1u);
}

TEST(AudioListener, TheEarsAreAtTheFirstListenerElseAtTheOrigin) {
  Rig r;
  SceneObject* cockpit = SceneObject::create("cockpit");
  cockpit->transform().setPosition({1, 2, 3});
  cockpit->transform().setRotation(Quat::euler(0, 90, 0));
  cockpit->addComponent<AudioListener>();
  // The listener's pose is handed to the backend during a step, so setting the transform is not
  // enough.
  r.e.step();
  EXPECT_EQ(r.mixer().listenerPosition(), (Vec3{1, 2, 3}));
  EXPECT_LT(angle(r.mixer().listenerRotation(), Quat::euler(0, 90, 0)), 0.01f);
  destroy(cockpit);
  // Two steps leave a frame for the object to go and another for the listener to be placed anew.
  r.e.step();
  r.e.step();
  EXPECT_EQ(r.mixer().listenerPosition(), (Vec3{0, 0, 0}));
}

}  // namespace
