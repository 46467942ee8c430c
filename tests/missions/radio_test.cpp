// The voice radio: its queue, repeat delays, voice folders, version draws, playing, subtitles,
// and the clips and subtitle tables the build makes.
#include "missions/radio.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/null_audio_backend.hpp"
#include "engine/audio/sound_files.hpp"
#include "engine/core/time.hpp"
#include "engine/math/random.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/res/resources.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

namespace {

// Runs before and after each test because the radio, the settings, the player and the translations
// live in statics that outlast one test's engine. Both random streams are reseeded, so the version
// draws repeat from run to run.
void resetAll() {
  ::Radio::resetStatics();
  ::Radio::missionOn = nullptr;
  MUI_data::resetStatics();
  Player::resetStatics();
  Trl::resetStatics();
  eng::Random::global().seed(99);
  eng::Random::audio().seed(99);
}

// A WAV of `seconds` of silence.
std::string silentWav(float seconds) {
  // The sample count is 22050 times the length, cut to a whole number: the default 0.2 s of
  // addClip gives 4410 zero samples.
  return audiotest::makeWav(audiotest::pcm16(std::vector<std::int16_t>(static_cast<std::size_t>(22050 * seconds), 0)));
}

// Clip files and subtitle keys carry at least two digits: 4 gives "04", 11 gives "11".
std::string versionText(int v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

// The kind folder a message id is spoken from: destruction ids (200s, 300s) through MessageD,
// the mission-start ids (700s) through MessageO, every other id through Message.
std::string kindFolderOf(eRadio t) {
  const int id = static_cast<int>(t);
  // Both ranges leave out their upper end, so 399 still maps to Destroyed/ while 400 falls through
  // to Misc/.
  if (id >= 200 && id < 400) return "Destroyed/";
  if (id >= 700 && id < 800) return "OrdersIntro/";
  return "Misc/";
}

std::vector<eRadio> spokenIds() {
  std::vector<eRadio> ids;
  // Walks the enum's own name table, so a newly named message joins the build test below without
  // an edit here, and fails it until its clips and subtitles exist.
  for (const auto& [name, value] : eng::EnumNames<eRadio>::names())
    if (value != static_cast<int>(eRadio::none)) ids.push_back(static_cast<eRadio>(value));
  return ids;
}

// The suite is named after the class it tests, so inside the tests the radio itself is ::Radio.
class Radio : public ::testing::Test {
 protected:
  Radio() : e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}) {
    // The engine member is already built when this body runs. The clock then starts at 10.0, the
    // base for the times in the tests: a message sent here and again at 12.9 is 2.9 s apart.
    resetAll();
    eng::Time::state().time = 10.0;
  }
  // The body runs before the member e is destroyed, so the statics are cleared while the engine
  // and its world still exist.
  ~Radio() override { resetAll(); }

  // The voice folder through the interface language alone.
  static void speakLanguage(const std::string& code) {
    // With national voices on, the career's nation could win over the language; switching them off
    // leaves the folder to Trl::current alone.
    MUI_data::Set(eCheck::useNationalVoices, false);
    Trl::current = code;
  }
  void addClip(const std::string& pathWithoutExtension, float seconds = 0.2f) {
    e.resources().registerMemory(pathWithoutExtension + ".wav", silentWav(seconds));
  }
  ::Radio& radio() {
    // Init starts with an empty queue, so it is called only when there is no radio yet; otherwise
    // fetching the radio after a message would throw that message away.
    if (!::Radio::instance) ::Radio::Init();
    ::Radio* r = ::Radio::instance.get();
    // Throws because ASSERT_ macros work only in functions returning void, and this one must
    // return a reference.
    if (!r) throw std::runtime_error("no radio was made");
    return *r;
  }
  // Index 0 is the subtitle and 1 its shadow; at() throws if the template brought fewer texts.
  eng::TextMesh& subtitle(int i) { return *radio().subtitles.at(static_cast<std::size_t>(i)).get(); }
  // Counts the entries still queued, not the clip being played. Before the first message there may
  // be no list at all, which counts as 0.
  [[nodiscard]] int waiting() const { return ::Radio::radioList ? ::Radio::radioList->Count() : 0; }
  // Moves the clock without stepping a frame, so the radio plays nothing in between and queued
  // entries stay countable.
  static void at(double t) { eng::Time::state().time = t; }

  eng::TestEngine e;
};

TEST_F(Radio, QueueKeepsOrderAndComparesOnlyTheNewestEntry) {
  // New entries go in at head and Get takes from the other end, so head is the newest entry.
  // AddDifferent and Has look at that one alone.
  RadioList q;
  EXPECT_TRUE(q.Empty());
  EXPECT_EQ(q.Get(), "") << "an empty queue answers the empty text";
  q.AddDifferent("A");
  q.AddDifferent("B");
  q.AddDifferent("A");
  EXPECT_EQ(q.Count(), 3) << "A, B, A: only the newest entry is compared";
  EXPECT_TRUE(q.Has("A"));
  EXPECT_FALSE(q.Has("B")) << "B waits, but it is not the newest";
  q.AddDifferent("A");
  EXPECT_EQ(q.Count(), 3) << "A again right after A is dropped";
  q.Add("A");
  EXPECT_EQ(q.Count(), 4) << "Add never compares";
  EXPECT_EQ(q.Get(), "A");
  EXPECT_EQ(q.Get(), "B");
  EXPECT_EQ(q.Get(), "A");
  EXPECT_EQ(q.Get(), "A");
  EXPECT_TRUE(q.Empty());
  EXPECT_EQ(q.head, nullptr) << "taking the last entry empties the list";
  EXPECT_FALSE(q.Has("A"));
  q.AddDifferent("C");
  EXPECT_EQ(q.Get(), "C") << "the emptied list takes entries again";

  // If each entry's destructor released the next, 100000 entries would nest as many calls and
  // could exhaust the stack.
  for (int i = 0; i < 100000; ++i) q.Add("x");
  q.Clear();
  EXPECT_TRUE(q.Empty()) << "a long queue clears without recursing through its chain";
}

TEST_F(Radio, RepeatDelayPerTypeAndSharedByDestructionMessages) {
  ::Radio::Message(eRadio::targetAcquired);
  ASSERT_EQ(waiting(), 1);
  EXPECT_EQ(::Radio::radioList->head->data, "Misc/targetAcquired");

  at(12.9);
  ::Radio::Message(eRadio::targetAcquired);
  // A dropped message must not restart its delay. Had 12.9 been stored here, the repeat at 13.0
  // would be only 0.1 s late and would be dropped as well.
  EXPECT_EQ(::Radio::lastPlayTimes[eRadio::targetAcquired], 10.0) << "2.9 s later: dropped, the time is kept";
  ::Radio::Message(eRadio::roger);
  EXPECT_EQ(waiting(), 2) << "another type has its own delay";

  at(13.0);
  ::Radio::Message(eRadio::targetAcquired);
  // Exactly 3.0 s is enough, so the limit itself passes. The roger queued at 12.9 is now the
  // newest entry, which keeps the same-entry rule from dropping this one.
  EXPECT_EQ(waiting(), 3) << "3.0 s later it passes, and roger lies between the two";
  ::Radio::Message(eRadio::roger);
  EXPECT_EQ(waiting(), 3) << "still within roger's delay";

  at(16.5);
  ::Radio::Message(eRadio::targetAcquired);
  EXPECT_EQ(waiting(), 3) << "past the delay, but the same entry is still the newest";
  // The delay check comes first and stores the time; the comparison with the newest entry comes
  // after it. A message can therefore use up its delay without being queued.
  EXPECT_EQ(::Radio::lastPlayTimes[eRadio::targetAcquired], 16.5) << "accepted by the delay all the same";

  at(20.0);
  ::Radio::MessageD(eRadio::fighterDestroyed);
  at(21.0);
  ::Radio::MessageD(eRadio::bridgeDestroyed);
  EXPECT_EQ(::Radio::radioList->head->data, "Destroyed/fighterDestroyed")
      << "every destruction message shares the delay of targetDestroyed";
  ::Radio::ResetDelay(eRadio::targetDestroyed);
  ::Radio::MessageD(eRadio::bridgeDestroyed);
  EXPECT_EQ(::Radio::radioList->head->data, "Destroyed/bridgeDestroyed") << "accepted at once after ResetDelay";

  // Tutorial and introduction clips have no delay at all.
  ::Radio::MessageT("Tutorial_AAA");
  ::Radio::MessageI("Intro_1");
  ::Radio::MessageT("Tutorial_AAA");
  EXPECT_EQ(::Radio::radioList->head->data, "Tutorial/Tutorial_AAA");
  // The three entries from before, the two destruction messages, then tutorial, introduction and
  // tutorial again make eight.
  EXPECT_EQ(waiting(), 8) << "the second Tutorial_AAA has the introduction clip before it";

  // A longer delay of one type replaces the common one.
  ::Radio::playDelays[eRadio::roger] = 10.0f;
  // Roger was last accepted at 12.9, so 17.1 s have passed and even the new 10 s delay lets it
  // through.
  at(30.0);
  ::Radio::Message(eRadio::roger);
  at(37.0);
  ::Radio::MessageO(eRadio::pilotCopy);
  ::Radio::Message(eRadio::roger);
  // The common 3 s would have let roger in at 37.0. pilotCopy is queued just before it so that the
  // same-entry rule cannot be what keeps it out.
  EXPECT_EQ(::Radio::radioList->head->data, "OrdersIntro/pilotCopy") << "7 s is within roger's own 10 s";
}

TEST_F(Radio, MessagesWithoutAClipAndTheFreeQueue) {
  EXPECT_TRUE(::Radio::IsFree());
  ::Radio::Message(eRadio::none);
  ::Radio::Message(static_cast<eRadio>(100));  // a section marker
  ::Radio::MessageD(static_cast<eRadio>(5000));
  EXPECT_EQ(waiting(), 0) << "ids without a clip queue nothing";
  EXPECT_TRUE(e.log().contains("message id 100 has no clip"));

  ::Radio::MessageIfFree(eRadio::rocketDropped);
  EXPECT_EQ(waiting(), 1) << "free before the first message";
  ::Radio::MessageIfFree(eRadio::bombDropped);
  // The second message is of another type, so neither the repeat delay nor the same-entry rule
  // explains the refusal; only the waiting entry does.
  EXPECT_EQ(waiting(), 1) << "not free while one waits";
  EXPECT_FALSE(::Radio::IsFree());

  ::Radio::Stop();
  EXPECT_TRUE(::Radio::IsFree()) << "Stop empties the queue";
}

TEST_F(Radio, VoiceFolderFromNationalVoicesOrInterfaceLanguage) {
  struct Case {
    bool nationalVoices;
    eNation nation;
    const char* language;
    const char* folder;
  };
  // The order of choice is the nation's voice if the setting is on and that nation has one, then a
  // folder matching the language, then EN. In the second row the German career is ignored because
  // the setting is off.
  const Case cases[] = {
      {true, eNation::ger, "RU", "DE"},   // the career's nation wins over the language
      {false, eNation::ger, "RU", "RU"},  // national voices off: the language
      {false, eNation::ger, "ru", "ru"},  // matched without regard to case, spelt as the language is
      {false, eNation::rus, "PL", "EN"},  // a language without a voice folder
      {true, eNation::us, "DE", "DE"},    // no American voice: the language rule
      {true, eNation::jap, "FR", "EN"},   // ... and then the default
      {true, eNation::num, "DE", "UK"},   // no career yet
      {true, eNation::en, "RU", "EN"},
  };
  for (const Case& c : cases) {
    // No reset is needed between rows: the folder is worked out from the current settings at each
    // call.
    MUI_data::Set(eCheck::useNationalVoices, c.nationalVoices);
    Player::nation = c.nation;
    Trl::current = c.language;
    EXPECT_EQ(::Radio::GetRadioDir(), c.folder) << "national voices " << c.nationalVoices << ", nation "
                                                << static_cast<int>(c.nation) << ", language " << c.language;
  }
}

TEST_F(Radio, VersionsAreCountedWithoutGapsAndDrawnAmongThoseOfTheVoice) {
  for (int v = 1; v <= 3; ++v) addClip("RADIO/RU/Tutorial/probe_" + versionText(v));
  for (int v = 1; v <= 5; ++v) addClip("RADIO/EN/Tutorial/probe_" + versionText(v));
  for (int v = 1; v <= 2; ++v) addClip("RADIO/EN/Tutorial/onlyEnglish_" + versionText(v));
  for (const int v : {1, 2, 4}) addClip("RADIO/RU/Tutorial/gap_" + versionText(v));
  for (int v = 1; v <= 11; ++v) addClip("RADIO/RU/Tutorial/many_" + versionText(v));
  // The language has to be set before any counting, because a count is kept under the message's
  // name without its voice. A later change of language would not bring a recount.
  speakLanguage("RU");
  ::Radio& r = radio();

  r.CalculateMaxVersion("Tutorial/probe");
  EXPECT_EQ(r.GetMaxVersion("Tutorial/probe"), 3) << "the voice's own count, not English's five";
  std::set<int> drawn;
  // With three versions, 300 draws leave practically no chance of missing one, and a 0 or a 4
  // would show up in the set too.
  for (int i = 0; i < 300; ++i) drawn.insert(r.GetRandomVersion("Tutorial/probe"));
  EXPECT_EQ(drawn, (std::set<int>{1, 2, 3}));

  r.CalculateMaxVersion("Tutorial/onlyEnglish");
  EXPECT_EQ(r.GetMaxVersion("Tutorial/onlyEnglish"), 2) << "none in the voice: counted under EN";
  r.CalculateMaxVersion("Tutorial/gap");
  EXPECT_EQ(r.GetMaxVersion("Tutorial/gap"), 2) << "the count stops at the first missing number";
  r.CalculateMaxVersion("Tutorial/many");
  EXPECT_EQ(r.GetMaxVersion("Tutorial/many"), 11) << "\"09\" is followed by \"10\"";
  r.CalculateMaxVersion("Tutorial/nothing");
  EXPECT_EQ(r.GetMaxVersion("Tutorial/nothing"), 0);
  EXPECT_TRUE(::Radio::data.contains("Tutorial/nothing")) << "a count of 0 is kept too";
  // With no clip counted the draw still answers 1, so a missing message gets the definite name
  // "nothing_01" for its log line and its subtitle key.
  EXPECT_EQ(r.GetRandomVersion("Tutorial/nothing"), 1);
  EXPECT_EQ(r.GetMaxVersion("Tutorial/neverCounted"), 0);

  // The count is kept for the run: a clip added later does not change it.
  addClip("RADIO/RU/Tutorial/probe_04");
  r.CalculateMaxVersion("Tutorial/probe");
  // The files 01 to 04 now exist without a gap, so a fresh count would give 4.
  EXPECT_EQ(r.GetMaxVersion("Tutorial/probe"), 3);
  EXPECT_FALSE(e.log().contains("probe")) << "probing the index logs nothing";
}

TEST_F(Radio, PlaysTheVoiceClipOrFallsBackToEnglishAtTheInterfaceVolume) {
  // No career and national voices on: the "UK" folder, which says only a few messages.
  MUI_data::Set(eCheck::useNationalVoices, true);
  MUI_data::SetFloat(eSlider::volumeInterface, 0.4f);
  ASSERT_EQ(::Radio::GetRadioDir(), "UK");
  eng::Resources& res = e.resources();
  // The fallback is exercised only while the UK folder lacks this message. If the build ever adds
  // it, the test stops here instead of failing later for an unclear reason.
  ASSERT_FALSE(res.exists<eng::AudioClip>("RADIO/UK/Misc/letsDoIt_01")) << "the built content changed";

  ::Radio::Message(eRadio::letsDoIt);
  ASSERT_TRUE(e.stepUntil([&] { return radio().getComponent<eng::AudioSource>()->isPlaying(); }, 10));
  eng::AudioSource& source = *radio().getComponent<eng::AudioSource>();
  const auto& played = eng::audio::nullBackend().played();
  ASSERT_EQ(played.size(), 1u);
  // A copy, because played is a live reference to the backend's list and that list grows when
  // roger starts.
  const std::string clip = played[0].clip;
  ASSERT_TRUE(clip == "letsDoIt_01" || clip == "letsDoIt_02") << clip;
  EXPECT_EQ(source.clip, res.load<eng::AudioClip>("RADIO/EN/Misc/" + clip)) << "the English recording";
  EXPECT_FLOAT_EQ(source.volume, 0.4f);
  EXPECT_EQ(::Radio::data["Misc/letsDoIt"], 2) << "counted under EN";

  // The UK folder has its own roger: that one is played.
  at(20.0);
  ::Radio::Message(eRadio::roger);
  // Up to 400 frames rather than 10, since the first clip has to run out before roger can start.
  ASSERT_TRUE(e.stepUntil([&] { return played.size() == 2; }, 400));
  EXPECT_TRUE(source.clip == res.load<eng::AudioClip>("RADIO/UK/Misc/" + played[1].clip)) << played[1].clip;
  EXPECT_TRUE(played[0].ended) << "one clip at a time: roger waited for the first to end";
}

TEST_F(Radio, SubtitlesShowTheClipsTextOnBothTextsUntilItEnds) {
  speakLanguage("EN");
  ::Radio::Message(eRadio::roger);
  ::Radio& r = radio();
  ASSERT_EQ(r.subtitles.size(), 2u) << "the base template carries the subtitle and its shadow";
  eng::AudioSource& source = *r.getComponent<eng::AudioSource>();
  ASSERT_TRUE(e.stepUntil([&] { return source.isPlaying(); }, 10));

  const std::string clip = eng::audio::nullBackend().played().at(0).clip;  // "roger_0N"
  ASSERT_TRUE(Trl::Has("t_" + clip)) << "the built subtitle table lacks t_" << clip;
  EXPECT_EQ(subtitle(0).text(), Trl::Get("t_" + clip));
  // Without this check, an empty translation would satisfy the comparison above with no subtitle
  // on screen.
  EXPECT_FALSE(subtitle(0).text().empty());
  EXPECT_EQ(subtitle(1).text(), subtitle(0).text()) << "the shadow mirrors the subtitle";

  ASSERT_TRUE(e.stepUntil([&] { return !source.isPlaying(); }, 200));
  // The source has stopped, but the texts are cleared by the radio's own update, so it gets one
  // more frame.
  e.step();
  EXPECT_EQ(subtitle(0).text(), "");
  EXPECT_EQ(subtitle(1).text(), "") << "both cleared once the clip is over";
}

TEST_F(Radio, SubtitlesSwitchedOffShowOnlyForAMissingClip) {
  speakLanguage("EN");
  MUI_data::Set(eCheck::showSubtitles, false);
  (void)Trl::Has("t_roger_01");  // loads the tables
  (*Trl::data)["t_nothing_01"] = "Nobody recorded this.";

  ::Radio::Message(eRadio::roger);
  eng::AudioSource& source = *radio().getComponent<eng::AudioSource>();
  ASSERT_TRUE(e.stepUntil([&] { return source.isPlaying(); }, 10));
  EXPECT_EQ(subtitle(0).text(), "") << "subtitles off: a clip that plays shows none";
  ASSERT_TRUE(e.stepUntil([&] { return !source.isPlaying(); }, 200));

  // Drops the lines logged so far, so the counts below concern the missing clip alone.
  e.log().clear();
  ::Radio::MessageT("nothing");
  // "Tutorial/nothing" has no versions, so version 1 is drawn, the clip nothing_01 is not found,
  // and the key t_nothing_01 added above supplies the text.
  ASSERT_TRUE(e.stepUntil([&] { return !subtitle(0).text().empty(); }, 5));
  EXPECT_EQ(subtitle(0).text(), "Nobody recorded this.") << "a missing clip shows its subtitle all the same";
  EXPECT_EQ(subtitle(1).text(), "Nobody recorded this.");
  EXPECT_EQ(e.log().count("ClipNotFound  RADIO/EN/Tutorial/nothing_01"), 1u);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u) << "in the home base a missing clip is an ordinary line";
  e.step();
  EXPECT_EQ(subtitle(0).text(), "") << "... until the next frame clears it";

  // During a mission the same miss is an error; a key without translation clears the text.
  ::Radio::missionOn = [] { return true; };
  ::Radio::MessageT("neverRecorded");
  e.stepFrames(2);
  // The count was 0 after the miss in the home base, so this one error comes from the miss during
  // the mission.
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 1u);
  EXPECT_TRUE(e.log().contains("ClipNotFound  RADIO/EN/Tutorial/neverRecorded_01"));
  EXPECT_EQ(subtitle(0).text(), "");
}

TEST_F(Radio, TheFirstDestructionMessageEndsTheSubtitlesOfThatRadio) {
  speakLanguage("EN");
  ::Radio::MessageD(eRadio::fighterDestroyed);
  ::Radio& r = radio();
  eng::AudioSource& source = *r.getComponent<eng::AudioSource>();
  ASSERT_TRUE(e.stepUntil([&] { return source.isPlaying(); }, 10));
  // The flag belongs to this radio object and is separate from the player's subtitle setting,
  // which this test leaves alone.
  EXPECT_FALSE(r.showSubtitles);
  EXPECT_EQ(subtitle(0).text(), "");
  ASSERT_TRUE(e.stepUntil([&] { return !source.isPlaying(); }, 200));

  ::Radio::Message(eRadio::roger);
  ASSERT_TRUE(e.stepUntil([&] { return source.isPlaying(); }, 10));
  EXPECT_EQ(subtitle(0).text(), "") << "no later message shows one";
  EXPECT_EQ(subtitle(1).text(), "");
}

TEST_F(Radio, MadeOnDemandFromTheTemplateThatFitsAndReplacedByANewOne) {
  ::Radio::Message(eRadio::roger);
  ::Radio* base = ::Radio::instance.get();
  ASSERT_NE(base, nullptr) << "the first message makes the radio";
  EXPECT_EQ(base->object().name(), ::Radio::kObjectName);
  EXPECT_EQ(waiting(), 1) << "made before the entry is queued, so its StopNow keeps it";
  EXPECT_EQ(::Radio::audios.get(), base->getComponent<eng::AudioSource>());

  ::Radio::missionOn = [] { return true; };
  ::Radio::Init();
  ::Radio* mission = ::Radio::instance.get();
  ASSERT_NE(mission, nullptr);
  EXPECT_NE(mission, base);
  EXPECT_LT(mission->transform().position().y, -1000.0f) << "the mission template sits by the in-flight camera";
  EXPECT_EQ(waiting(), 0) << "a new radio starts with an empty queue";
  // The replaced radio's object is gone from the world only after a frame, so the count below has
  // to wait for it.
  e.step();
  int radios = 0;
  e.world().forEachObject([&](eng::SceneObject& o) { radios += o.getComponent<::Radio>() ? 1 : 0; });
  EXPECT_EQ(radios, 1) << "the older radio's object was removed";
  EXPECT_TRUE(::Radio::instance);

  // A playing clip stops with Stop; the queue empties.
  ::Radio::Message(eRadio::bombsAway);
  ::Radio::Message(eRadio::targetAcquired);
  eng::AudioSource& source = *mission->getComponent<eng::AudioSource>();
  ASSERT_TRUE(e.stepUntil([&] { return source.isPlaying(); }, 10));
  // bombsAway has left the queue and is playing while targetAcquired waits, so Stop has both a
  // clip and an entry to deal with.
  ASSERT_EQ(waiting(), 1);
  ::Radio::Stop();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(waiting(), 0);
  EXPECT_TRUE(eng::audio::nullBackend().played().back().stopped);

  // The radio goes with its object; the repeat times stay, and the next message makes a new one.
  e.world().destroy(&mission->object());
  e.step();
  // Both handles turn empty by themselves when the object is destroyed; no code here clears them.
  EXPECT_FALSE(::Radio::instance);
  EXPECT_FALSE(::Radio::audios);
  EXPECT_TRUE(::Radio::lastPlayTimes.contains(eRadio::bombsAway));
  ::Radio::Message(eRadio::bombsAway);
  EXPECT_EQ(waiting(), 0) << "still within the delay of the first bombsAway";
  ::Radio::Message(eRadio::letsDoIt);
  ASSERT_TRUE(::Radio::instance);
  EXPECT_EQ(waiting(), 1);
}

// The clips and subtitle tables made at build time (tools/radio).
TEST_F(Radio, TheBuildSpeaksEveryMessageInEveryFullVoiceWithSubtitles) {
  eng::Resources& res = e.resources();
  // Counts straight from the resource index, without the radio, so the fallback to EN cannot hide
  // a voice that lacks a message.
  const auto countIn = [&](const std::string& voice, const std::string& entry) {
    const std::string prefix = "RADIO/" + voice + "/" + entry + "_";
    int n = 0;
    while (res.exists<eng::AudioClip>(prefix + versionText(n + 1))) ++n;
    return n;
  };
  speakLanguage("DE");
  (void)Trl::Has("t_roger_01");  // loads the tables
  ASSERT_EQ(Trl::current, "DE");
  int ukMessages = 0;
  const std::vector<eRadio> ids = spokenIds();
  // Guards the loop below, which would pass without checking anything if the name table came back
  // empty.
  ASSERT_GT(ids.size(), 60u);
  for (const eRadio t : ids) {
    const std::string name(eng::enumName(t));
    const std::string entry = kindFolderOf(t) + name;
    const int en = countIn("EN", entry);
    EXPECT_GE(en, 2) << entry;
    EXPECT_LE(en, 3) << entry;
    EXPECT_EQ(countIn("DE", entry), en) << entry;
    EXPECT_EQ(countIn("RU", entry), en) << entry;
    ukMessages += countIn("UK", entry) > 0 ? 1 : 0;
    for (int v = 1; v <= en; ++v) {
      const std::string key = "t_" + name + "_" + versionText(v);
      EXPECT_TRUE(Trl::HasTranslated(key)) << "no German subtitle " << key;
      // One recording per message is loaded to check its length; the other versions are checked
      // for their subtitles only.
      if (v == 1) {
        const auto clip = res.load<eng::AudioClip>("RADIO/EN/" + entry + "_01");
        ASSERT_TRUE(clip) << entry;
        EXPECT_GT(clip->length(), 0.3f) << entry;
        EXPECT_LT(clip->length(), 8.0f) << entry;
      }
    }
  }
  EXPECT_GT(ukMessages, 0);
  // Whole-number division: with 61 messages, for example, the limit is 30 and UK may have at most
  // 29.
  EXPECT_LT(ukMessages, static_cast<int>(ids.size()) / 2) << "UK says only a few, the rest falls back to EN";

  // English subtitles come from the English table.
  Trl::resetStatics();
  speakLanguage("EN");
  EXPECT_EQ(Trl::Get("t_roger_01"), "Roger.");
}

}  // namespace
