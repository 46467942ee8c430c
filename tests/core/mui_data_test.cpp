// The interface settings record under "MUI_data8", MUI_Init on a first run, and the interface
// sound bank.
#include <gtest/gtest.h>

#include "core_fixture.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/res/template.hpp"

using coretest::CoreTest;

namespace {

// Sixteen flags, a "|", then seven values joined by "x". A flag's place is its eCheck number
// counted from 0, and a slider's place works the same way for eSlider.
constexpr const char* kDefaults = "0100000111001101|0.8x1x0.3x0.5x0.5x0.9x0.3";

class MUIDataTest : public CoreTest {};

TEST_F(MUIDataTest, DefaultsRoundTripThroughThePlainStore) {
  EXPECT_FALSE(MUI_data::CanLoad());
  EXPECT_TRUE(MUI_data::Get(eCheck::friendsOnRadar)) << "the first Get initialises with the defaults";
  EXPECT_EQ(MUI_data::ToRecord(), kDefaults);
  // fogOff is flag 3 and volumeMusic is value 2, so only those two places differ from kDefaults in
  // the record expected below: "0100..." becomes "0101..." and 0.3 becomes 0.25.
  MUI_data::Set(eCheck::fogOff, true);
  MUI_data::SetFloat(eSlider::volumeMusic, 0.25f);
  const int saves = e->plainPrefs().saveCount();
  MUI_data::Save();
  EXPECT_EQ(e->plainPrefs().saveCount(), saves + 1) << "Save flushes the store";
  EXPECT_EQ(e->plainPrefs().getString("MUI_data8"), "0101000111001101|0.8x1x0.25x0.5x0.5x0.9x0.3");
  EXPECT_FALSE(e->encryptedPrefs().has("MUI_data8")) << "settings live in the plain store";

  // Drops the values held in memory, so the checks that follow can pass only if Save really wrote
  // the record and Get reads it back.
  MUI_data::resetStatics();
  EXPECT_TRUE(MUI_data::Get(eCheck::fogOff)) << "read back after a restart of the statics";
  EXPECT_FLOAT_EQ(MUI_data::GetFloat(eSlider::volumeMusic), 0.25f);
  EXPECT_FLOAT_EQ(MUI_data::GetFloat(eSlider::volumeInterface), 0.8f);
}

// One stored record and what loading makes of it. A null warning means that loading must log no
// warning at all.
struct RecordCase {
  const char* name;
  const char* record;
  const char* expectedRecord;  // ToRecord() after loading it
  const char* warning;
};

class MUIDataRecords : public CoreTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(MUIDataRecords, LoadsWhatIsThereAndKeepsDefaultsForTheRest) {
  const RecordCase& c = GetParam();
  // The record goes straight into the store, past MUI_data, so malformed text that Save would not
  // write can be tested too.
  e->plainPrefs().setString("MUI_data8", c.record);
  EXPECT_EQ(MUI_data::ToRecord(), std::string(16, '0') + "|0x0x0x0x0x0x0") << "nothing loaded before an accessor";
  (void)MUI_data::GetFloat(eSlider::volumeInterface);
  EXPECT_TRUE(MUI_data::ready);
  EXPECT_EQ(MUI_data::ToRecord(), c.expectedRecord);
  // Counts the whole warning level, so an additional unexpected warning fails the case even when
  // the expected text is present.
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Warning), c.warning ? 1u : 0u);
  if (c.warning) {
    EXPECT_EQ(e->log().count(c.warning), 1u);
  }
}

// Loading overlays the record on the defaults, place by place. "2x1|" sets flags 0 to 2 to off,
// off, on, which also clears the default flag 1, and leaves the other thirteen alone. Text that is
// no number becomes 0 silently, while a number too large for a float becomes 0 with a warning.
const RecordCase kRecords[] = {
    {"OneFlagCharacter", "1|", "1100000111001101|0.8x1x0.3x0.5x0.5x0.9x0.3", nullptr},
    {"DecimalCommaReadsAsPoint", "0100000111001101|0,8x1x0,3x0,5x0,5x0,9x0,3", kDefaults, nullptr},
    {"TwoValuesOnly", "0100000111001101|0.5x0.5", "0100000111001101|0.5x0.5x0.3x0.5x0.5x0.9x0.3", nullptr},
    {"ValuesAboveOneAreKept", "0100000111001101|1.7", "0100000111001101|1.7x1x0.3x0.5x0.5x0.9x0.3", nullptr},
    {"UnreadableValueIsZero", "0100000111001101|abcx0.5", "0100000111001101|0x0.5x0.3x0.5x0.5x0.9x0.3", nullptr},
    {"ValueBeyondTheFloatRangeIsZero", "0100000111001101|0.5x-1e300", "0100000111001101|0.5x0x0.3x0.5x0.5x0.9x0.3",
     "MUI_data: value 1 \"-1e300\" is beyond the float range; read as 0"},
    {"ExtraCharactersAndPiecesAreIgnored", "11111111111111111111|1x1x1x1x1x1x1x1x1", "1111111111111111|1x1x1x1x1x1x1",
     nullptr},
    {"OtherCharactersMeanOff", "2x1|", "0010000111001101|0.8x1x0.3x0.5x0.5x0.9x0.3", nullptr},
    {"NoSeparatorFallsBackToTheDefaults", "1111111111111111", kDefaults,
     "MUI_data: the stored record has no \"|\"; using the default settings"},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(MUIData, MUIDataRecords, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MUIDataTest, IndicesOutsideTheRecordAreIgnoredAndValuesClamp) {
  // Without this first accessor, `before` would hold the all-zero record of the unloaded state.
  ASSERT_FALSE(MUI_data::Get(eCheck::fogOff));  // loads the defaults
  const std::string before = MUI_data::ToRecord();
  // num is one past the last flag and -1 is below the first, so both ends of the range check are
  // covered.
  MUI_data::Set(eCheck::num, true);
  MUI_data::Switch(static_cast<eCheck>(-1));
  EXPECT_FALSE(MUI_data::Get(eCheck::num));
  EXPECT_EQ(MUI_data::ToRecord(), before);
  // SetFloat limits to 0..1, unlike loading, which keeps a stored 1.7 as it is.
  MUI_data::SetFloat(eSlider::volumeBattle, 1.7f);
  EXPECT_EQ(MUI_data::GetFloat(eSlider::volumeBattle), 1.0f);
  MUI_data::SetFloat(eSlider::volumeBattle, -0.5f);
  EXPECT_EQ(MUI_data::GetFloat(eSlider::volumeBattle), 0.0f);
  MUI_data::Switch(eCheck::autoFire);
  EXPECT_TRUE(MUI_data::Get(eCheck::autoFire));
  MUI_data::SetNS(eCheckNotSaved::freeCamera, true);
  MUI_data::SetNS(eCheckNotSaved::num, true);
  EXPECT_TRUE(MUI_data::GetNS(eCheckNotSaved::freeCamera));
  EXPECT_FALSE(MUI_data::GetNS(eCheckNotSaved::num));
  MUI_data::SwitchNS(eCheckNotSaved::freeCamera);
  EXPECT_FALSE(MUI_data::GetNS(eCheckNotSaved::freeCamera));
}

TEST_F(MUIDataTest, TheNationalVoicesDefaultComesFromTheConfiguration) {
  // Must come before the first Get, because the defaults are built there and then stay in the
  // statics.
  config("DefUseNationalVoices=false");
  // The settings are asked for before anything read the configuration: the default still
  // comes from it.
  EXPECT_FALSE(MUI_data::Get(eCheck::useNationalVoices));
  EXPECT_EQ(e->log().count("GetConfigValueAsInt(DefUseNationalVoices) - value is not int: false"), 1u);
  // Only flag 12 differs from kDefaults: the last four characters go from 1101 to 0101.
  EXPECT_EQ(MUI_data::ToRecord().substr(0, 16), "0100000111000101");
}

// Records the first-run message MUI_Init sends.
class FirstRunListener : public eng::Component {
  ENG_COMPONENT(FirstRunListener, eng::Component)
 public:
  int calls = 0;
  void OnFirstRun() { ++calls; }
};
// Registers the method under the text name that the scene's functionToCall uses.
ENG_REFLECT(FirstRunListener) { t.message("OnFirstRun", &FirstRunListener::OnFirstRun); }

TEST_F(MUIDataTest, MUIInitTellsAboutAFirstRunOnly) {
  const char* scene = R"({"objects":[
      {"id":1,"name":"Listener","components":[{"type":"FirstRunListener"}]},
      {"id":2,"name":"Init","components":[{"type":"MUI_Init","objectToCall":{"ref":1},"functionToCall":"OnFirstRun"}]}]})";
  e->resources().registerMemory("Scenes/Settings.scene.json", scene);
  ASSERT_TRUE(e->loadSceneNow("Settings"));
  auto* listener = e->world().findComponent<FirstRunListener>();
  ASSERT_NE(listener, nullptr);
  EXPECT_EQ(listener->calls, 1);
  EXPECT_TRUE(MUI_data::ready);
  EXPECT_EQ(MUI_data::ToRecord(), kDefaults);

  MUI_data::Set(eCheck::invertAxisY, true);
  MUI_data::Save();
  // Stands for a new start of the game: the stored record stays, the loaded state goes.
  MUI_data::resetStatics();
  ASSERT_TRUE(e->loadSceneNow("Settings"));
  // The reload creates a new listener whose count starts at 0, so the pointer from the first load
  // must not be used again.
  listener = e->world().findComponent<FirstRunListener>();
  EXPECT_EQ(listener->calls, 0) << "a stored record means no first run";
  // Reads the array directly, since Get would load the record itself and hide whether MUI_Init had
  // done so.
  EXPECT_TRUE(MUI_data::statesB[static_cast<int>(eCheck::invertAxisY)]) << "loaded on creation";
}

// The sound bank, with in-memory clips so the test does not depend on the generated sounds.
class MUISoundTest : public CoreTest {
 protected:
  MUISoundTest() {
    // playOnAwake is off so that the backend records only what MUI_Sound plays. The position in
    // soundParam is the number given to Play.
    e->resources().registerMemory("Scenes/Bank.scene.json", R"({"objects":[
        {"id":1,"name":"Bank","components":[{"type":"AudioSource","playOnAwake":false},
          {"type":"MUI_Sound","soundParam":[{"clip":"Sounds/A","volume":0.5,"pitch":1.2},
                                            {"clip":"Sounds/B","volume":1,"pitch":1}]}]}]})");
    e->resources().registerMemory("Sounds/A.wav", wav());
    e->resources().registerMemory("Sounds/B.wav", wav());
  }
  // A valid mono WAV of silence.
  static std::string wav() {
    std::string d(16000, '\0');  // one second, longer than the frames of a test
    // WAV numbers are little-endian, so the lowest byte goes first: 8000 (0x1F40) is written as 40
    // 1F 00 00.
    auto put32 = [](std::string& s, std::uint32_t v) {
      for (int k = 0; k < 4; ++k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    std::string out = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus 16000 of samples.
    put32(out, 36 + static_cast<std::uint32_t>(d.size()));
    out += "WAVEfmt ";
    put32(out, 16);
    // PCM format, one channel. The explicit length is needed because the literal contains zero
    // bytes, at which a plain C string would end.
    out += std::string("\x01\x00\x01\x00", 4);
    put32(out, 8000);
    // Bytes per second: 8000 samples of 2 bytes each.
    put32(out, 16000);
    out += std::string("\x02\x00\x10\x00", 4);
    out += "data";
    put32(out, static_cast<std::uint32_t>(d.size()));
    return out + d;
  }
  const std::vector<eng::PlayRecord>& played() { return eng::audio::nullBackend().played(); }
};

TEST_F(MUISoundTest, PlaysAtTheInterfaceVolumeAndCutsThePreviousSound) {
  ASSERT_TRUE(e->loadSceneNow("Bank"));
  // Exactly a tenth still plays. The clip's own volume of 0.5 times 0.1 gives the 0.05 expected
  // below.
  MUI_data::SetFloat(eSlider::volumeInterface, 0.1f);
  MUI_Sound::Play(0);
  e->step();
  ASSERT_EQ(played().size(), 1u);
  EXPECT_EQ(played()[0].clip, "A");
  EXPECT_NEAR(played()[0].volume, 0.05f, 1e-6f);
  EXPECT_NEAR(played()[0].pitch, 1.2f, 1e-6f);
  MUI_Sound::Play(1);
  e->step();
  ASSERT_EQ(played().size(), 2u);
  EXPECT_TRUE(played()[0].stopped) << "one source: a new sound cuts the previous one";
  // The bank has entries 0 and 1, so 2 is the first number past its end.
  MUI_Sound::Play(2);
  MUI_Sound::Play(-1);
  e->step();
  EXPECT_EQ(played().size(), 2u) << "numbers outside the bank play nothing";
  EXPECT_EQ(MUI_Sound::instance->clipToPlay, -1);
}

TEST_F(MUISoundTest, BelowATenthOfTheInterfaceVolumeNothingPlays) {
  ASSERT_TRUE(e->loadSceneNow("Bank"));
  // Half the setting of the test above, where the same clip was still heard.
  MUI_data::SetFloat(eSlider::volumeInterface, 0.05f);
  MUI_Sound::Play(0);
  e->step();
  EXPECT_TRUE(played().empty());
}

TEST_F(MUISoundTest, TheFirstBankIsKeptAndLaterOnesRemoveThemselves) {
  ASSERT_TRUE(e->loadSceneNow("Bank"));
  const eng::Ref<MUI_Sound> first = MUI_Sound::instance;
  ASSERT_TRUE(first);
  // loadScene only requests the load, which happens at the end of a frame, so two frames are
  // stepped to let the second bank appear and remove itself.
  ASSERT_TRUE(e->loadScene("Bank"));
  e->stepFrames(2);
  EXPECT_EQ(MUI_Sound::instance.get(), first.get());
  EXPECT_EQ(e->world().findComponents<MUI_Sound>(true).size(), 1u);
}

// Uses no fixture, so it has to set the language and clear the shared statics itself, before the
// engine exists and again after the inner block has destroyed it.
TEST(MUISoundContent, TheBuiltInBankIsMadeWhenASceneHasNone) {
  coretest::ScopedEnv language("AERODROME_LANGUAGE", "en");
  coretest::resetCoreStatics();
  {
    eng::TestEngine e({.contentRoots = eng::defaultContentRoots()});
    // No scene is loaded, so this call has to create the bank. Both calls come before the single
    // step, yet each gets its own play record.
    MUI_Sound::Play(0);
    MUI_Sound::Play(2);
    e.step();
    const auto& played = eng::audio::nullBackend().played();
    ASSERT_EQ(played.size(), 2u) << "entries 0 and 2 of the bank have generated sounds";
    EXPECT_EQ(played[0].clip, "Click");
    EXPECT_EQ(played[1].clip, "MissionEnd");
    EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
  }
  coretest::resetCoreStatics();
}

}  // namespace
