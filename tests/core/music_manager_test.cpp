// The background music: the persistent player and hand-over between scenes, fades, song
// order and timing, the volume rules, and the built-in menu music.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ads/ads_manager.hpp"
#include "core/mui_data.hpp"
#include "core/music_manager.hpp"
#include "core_fixture.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/null_audio_backend.hpp"
#include "engine/audio/sound_files.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/world.hpp"
#include "screens/fade.hpp"

namespace {

// A valid mono WAV of silence, `seconds` long at 2000 Hz (small, yet long enough for songs).
std::string silentWav(double seconds) {
  const std::size_t bytes = static_cast<std::size_t>(seconds * 2000) * 2;
  return audiotest::makeWav(std::string(bytes, '\0'), {.frequency = 2000});
}

std::string musicScene(const std::string& kind, int playTime = 180) {
  return R"({"objects":[{"id":1,"name":"Music","components":[
      {"type":"AudioSource","playOnAwake":false},
      {"type":"MusicManager2","musicType":")" +
         kind + R"(","playTime":)" + std::to_string(playTime) + R"(,
       "songs":["Music/S0","Music/S1","Music/S2","Music/S3","Music/S4","Music/S5"]}]}]})";
}

// Steps of exactly 0.05 s, so one frame is one step of the music's idle task.
class MusicManager : public coretest::CoreTest {
 protected:
  MusicManager() : CoreTest(options()) {
    resetStatics();
    addContent();
  }
  static eng::TestEngineOptions options() { return {.fixedDelta = 0.05f}; }

  void addContent() {
    // S0 is short so the tests can reach its end; the others outlast every test.
    e->resources().registerMemory("Music/S0.wav", silentWav(6));
    for (int i = 1; i <= 5; ++i) e->resources().registerMemory("Music/S" + std::to_string(i) + ".wav", silentWav(60));
    e->resources().registerMemory("Scenes/Menu.scene.json", musicScene("menu"));
    e->resources().registerMemory("Scenes/Menu2.scene.json", musicScene("menu"));
    e->resources().registerMemory("Scenes/Base.scene.json", musicScene("inbase", 5));
    e->resources().registerMemory("Scenes/Battle.scene.json", musicScene("battle", 3));
    e->resources().registerMemory("Scenes/Editor.scene.json", musicScene("editor"));
    MUI_data::SetFloat(eSlider::volumeMusic, 0.8f);
    eng::audio::nullBackend().clear();
  }
  // A new run: a fresh engine with the same content.
  void restart() {
    e.reset();
    resetStatics();
    e = std::make_unique<eng::TestEngine>(options());
    addContent();
  }
  ~MusicManager() override { resetStatics(); }
  static void resetStatics() {
    MusicManager2::resetStatics();
    AdsManager::resetStatics();
    Fade::resetStatics();
  }

  static const std::vector<eng::PlayRecord>& played() { return eng::audio::nullBackend().played(); }
  static MusicManager2& music() { return *MusicManager2::instance; }
  static eng::AudioSource& source() { return *MusicManager2::instance->audios; }
  // Plays of a song, by clip name.
  static std::size_t plays(const std::string& clip) {
    std::size_t n = 0;
    for (const auto& r : played()) n += r.clip == clip ? 1 : 0;
    return n;
  }
};

TEST_F(MusicManager, TheFirstSongFadesInFromSilence) {
  ASSERT_TRUE(e->loadSceneNow("Menu"));
  ASSERT_TRUE(MusicManager2::instance);
  ASSERT_EQ(played().size(), 1u);
  EXPECT_EQ(played()[0].clip, "S0");
  EXPECT_EQ(played()[0].volume, 0.0f) << "no loud first frame before the fade begins";
  e->stepFrames(20);  // one step of the idle task a frame, from the first frame on
  EXPECT_NEAR(music().volMul, 0.5f, 1e-4f);
  EXPECT_NEAR(source().volume, 0.4f, 1e-4f);
  e->stepFrames(20);
  EXPECT_EQ(music().volMul, 1.0f);
  EXPECT_FALSE(music().fadeIn);
  EXPECT_NEAR(source().volume, 0.8f, 1e-6f);
}

TEST_F(MusicManager, TheBaseSceneHandsOverAndTheMenuSongFadesOverToSongOne) {
  ASSERT_TRUE(e->loadSceneNow("Menu"));
  e->stepSeconds(3);
  ASSERT_FALSE(music().fadeIn);
  const eng::Ref<MusicManager2> kept = MusicManager2::instance;
  ASSERT_TRUE(e->loadScene("Base"));
  e->step();  // the load happens at the end of this frame; the base's object removes itself
  e->step();
  EXPECT_EQ(MusicManager2::instance.get(), kept.get());
  EXPECT_EQ(e->world().findComponents<MusicManager2>(true).size(), 1u);
  EXPECT_EQ(music().musicType, eMusic::inbase);
  EXPECT_TRUE(music().fadeOut);
  e->stepFrames(19);  // 20 steps of the fade-out
  EXPECT_NEAR(music().volMul, 0.5f, 1e-4f);
  EXPECT_EQ(plays("S1"), 0u);
  e->stepFrames(20);  // 40 steps: 2 s
  ASSERT_EQ(plays("S1"), 1u) << "song 1 follows once the menu song has faded out";
  EXPECT_TRUE(played()[0].stopped) << "the menu song is cut at silence";
  EXPECT_EQ(music().songNum, 1);
  EXPECT_TRUE(music().fadeIn);
  e->stepFrames(40);
  EXPECT_EQ(music().volMul, 1.0f);
  EXPECT_NEAR(source().volume, 0.8f, 1e-6f);
}

TEST_F(MusicManager, TheHandOverWaitsWhileTheSceneFadeStillHidesTheScreen) {
  // The base scene fades in when it is created: 15 black frames (0.75 s), then clear over 2 s,
  // so the fade is below half its opacity from 1.75 s on.
  e->resources().registerMemory("Scenes/FadedBase.scene.json", R"({"objects":[
      {"id":1,"name":"Music","components":[{"type":"AudioSource","playOnAwake":false},
        {"type":"MusicManager2","musicType":"inbase","songs":[]}]},
      {"id":2,"name":"MUI_Camera","components":[{"type":"Fade"}]}]})");
  ASSERT_TRUE(e->loadSceneNow("Menu"));
  e->stepSeconds(3);
  ASSERT_TRUE(e->loadScene("FadedBase"));
  e->step();
  ASSERT_TRUE(Fade::IsFadingIn());
  e->stepSeconds(1.5);
  EXPECT_EQ(music().musicType, eMusic::menu);
  EXPECT_EQ(music().nextTypeAfterLoad, static_cast<int>(eMusic::inbase));
  EXPECT_FALSE(music().fadeOut);
  e->stepSeconds(0.5);
  EXPECT_TRUE(Fade::IsFadingIn());
  EXPECT_LT(Fade::GetVal(), 0.5f);
  EXPECT_EQ(music().musicType, eMusic::inbase);
  EXPECT_EQ(music().nextTypeAfterLoad, -1);
  EXPECT_TRUE(music().fadeOut);
}

TEST_F(MusicManager, ALaterSceneWithTheSameKindChangesNothing) {
  ASSERT_TRUE(e->loadSceneNow("Menu"));
  e->stepSeconds(3);
  const eng::Ref<MusicManager2> kept = MusicManager2::instance;
  ASSERT_TRUE(e->loadScene("Menu2"));
  e->stepFrames(10);
  EXPECT_EQ(MusicManager2::instance.get(), kept.get());
  EXPECT_EQ(e->world().findComponents<MusicManager2>(true).size(), 1u);
  EXPECT_EQ(music().nextTypeAfterLoad, -1);
  EXPECT_FALSE(music().fadeOut);
  ASSERT_EQ(played().size(), 1u) << "the removed object's source never plays";
  EXPECT_FALSE(played()[0].stopped);
  EXPECT_EQ(music().volMul, 1.0f);
}

TEST_F(MusicManager, AtATenthOfTheVolumeTheMusicNeitherAdvancesNorStops) {
  struct Case {
    float volume;
    bool stopped;   // the playing song is stopped by the volume
    bool advances;  // a song starts again after the menu song ended
  };
  for (const Case c : {Case{0.09f, true, false}, Case{0.1f, false, false}, Case{0.11f, false, true}}) {
    SCOPED_TRACE(c.volume);
    restart();
    ASSERT_TRUE(e->loadSceneNow("Menu"));
    ASSERT_EQ(played().size(), 1u);
    e->stepSeconds(1);
    MUI_data::SetFloat(eSlider::volumeMusic, c.volume);
    e->stepSeconds(0.2);
    EXPECT_EQ(played()[0].stopped, c.stopped);
    e->stepSeconds(6);  // past the end of the six-second menu song
    EXPECT_EQ(played().size() > 1, c.advances);
    if (c.advances) {
      EXPECT_EQ(played()[1].clip, "S0") << "the menu's next song is the menu song";
    }
  }
}

TEST_F(MusicManager, MusicStoppedByAFullScreenAdComesBackFadedIn) {
  ASSERT_TRUE(e->loadSceneNow("Menu"));
  eng::SceneObject* ads = e->world().createObject("Ads");
  auto* a = ads->addComponent<AdsManager>();
  e->stepSeconds(3);
  a->fullScreenAdVisible = true;
  EXPECT_EQ(music().GetVolume(), 0.0f);
  e->stepFrames(2);
  EXPECT_TRUE(played()[0].stopped);
  a->fullScreenAdVisible = false;
  e->stepFrames(2);
  ASSERT_EQ(played().size(), 2u);
  EXPECT_TRUE(music().fadeIn);
  EXPECT_LT(music().volMul, 0.1f);
  EXPECT_LT(source().volume, 0.1f);
}

TEST_F(MusicManager, TheEditorFollowsItsOwnVolume) {
  MUI_data::SetFloat(eSlider::volumeEditorMusic, 0.3f);
  ASSERT_TRUE(e->loadSceneNow("Editor"));
  EXPECT_NEAR(music().GetVolume(), 0.3f, 1e-6f);
  EXPECT_EQ(played()[0].clip, "S1");
  e->stepSeconds(3);
  EXPECT_NEAR(source().volume, 0.3f, 1e-6f);
  music().musicType = eMusic::menu;
  EXPECT_NEAR(music().GetVolume(), 0.8f, 1e-6f);
}

TEST_F(MusicManager, SongsOfEachKindAndWhenTheyFadeOver) {
  ASSERT_TRUE(e->loadSceneNow("Menu"));
  MusicManager2& m = music();
  struct Case {
    eMusic kind;
    int first, next;
  };
  for (const Case c :
       {Case{eMusic::menu, 0, 0}, Case{eMusic::inbase, 1, 1}, Case{eMusic::intro, 2, 2}, Case{eMusic::editor, 1, 1}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    m.Play(c.kind);
    EXPECT_EQ(m.songNum, c.first);
    m.PlayNext();
    EXPECT_EQ(m.songNum, c.next);
  }
  std::set<int> battle;
  for (int i = 0; i < 200; ++i) {
    m.musicType = eMusic::battle;
    m.PlayNext();
    battle.insert(m.songNum);
  }
  EXPECT_EQ(battle, (std::set<int>{3, 4, 5})) << "every battle song, and only those";
  m.Play(eMusic::battle);
  EXPECT_EQ(m.songNum, 3);

  // The menu and intro songs fade over two seconds before their end, the others after playTime.
  const double now = eng::Time::unscaledTime();
  m.songNum = 0;
  m.Play();
  EXPECT_NEAR(m.time, now + 6 - 2, 1e-3);
  m.songNum = 2;
  m.Play();
  EXPECT_NEAR(m.time, now + 60 - 2, 1e-3);
  m.songNum = 4;
  m.Play();
  EXPECT_NEAR(m.time, now + 180, 1e-3);
}

TEST_F(MusicManager, AfterItsPlayTimeABattleSongFadesOverToAnother) {
  ASSERT_TRUE(e->loadSceneNow("Battle"));
  ASSERT_EQ(played().size(), 1u);
  EXPECT_EQ(played()[0].clip, "S3");
  e->stepSeconds(2.9);
  EXPECT_EQ(played().size(), 1u);
  EXPECT_FALSE(music().fadeOut);
  e->stepSeconds(0.3);
  EXPECT_TRUE(music().fadeOut) << "three seconds of play time are over";
  e->stepSeconds(2.05);
  ASSERT_EQ(played().size(), 2u);
  EXPECT_TRUE(played()[0].stopped);
  EXPECT_GE(music().songNum, 3);
}

TEST_F(MusicManager, AnEmptySongListIsReportedOnce) {
  e->resources().registerMemory("Scenes/Silent.scene.json", R"({"objects":[{"id":1,"name":"Music",
      "components":[{"type":"MusicManager2","musicType":"battle","songs":[]}]}]})");
  ASSERT_TRUE(e->loadSceneNow("Silent"));
  e->stepSeconds(1);
  EXPECT_TRUE(played().empty());
  EXPECT_EQ(e->log().countContaining("MusicManager2 \"Music\": no song"), 1u);
}

// The built-in menu scene: a music object with the generated songs.
TEST_F(MusicManager, TheBuiltInMenuPlaysTheGeneratedMenuSong) {
  e.reset();
  resetStatics();
  e = std::make_unique<eng::TestEngine>(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
  eng::audio::nullBackend().clear();
  ASSERT_TRUE(e->loadSceneNow("menu"));
  ASSERT_TRUE(MusicManager2::instance);
  const MusicManager2& m = music();
  EXPECT_EQ(m.musicType, eMusic::menu);
  ASSERT_GE(m.songs.size(), 5u);
  for (const auto& s : m.songs) {
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->channels(), 1);
    EXPECT_GE(s->length(), 30.0f);
    EXPECT_LE(s->length(), 90.0f);
  }
  e->stepFrames(5);
  ASSERT_FALSE(played().empty());
  EXPECT_EQ(played()[0].clip, "Song_0");
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 0u);
}

}  // namespace
