// The game configuration: how a configuration text is read, how values convert, which of the
// built-in and cached copies is active, the language entries, and the scene object.
#include <gtest/gtest.h>

#include "core_fixture.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/scene/world.hpp"

using coretest::CoreTest;

namespace {

// Builds the expected result as a plain list, so order and repeated keys count in the comparison.
std::vector<ConfigEntry> entries(std::initializer_list<std::pair<const char*, const char*>> list) {
  std::vector<ConfigEntry> out;
  for (auto& [k, v] : list) out.push_back({k, v});
  return out;
}

struct ParseCase {
  const char* name;
  // May hold several lines; the entries of all of them are expected in `expected`, in text order.
  const char* text;
  std::vector<ConfigEntry> expected;
  const char* error;  // an expected error line, or nullptr for none
};

class GameConfigParse : public CoreTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(GameConfigParse, ReadsLinesAsWritten) {
  const ParseCase& c = GetParam();
  // The parse has to run before the log is checked. A case with an error still expects the entries
  // of its good lines, so a bad line must not stop the reading.
  EXPECT_EQ(GameConfig::ReadConfigValues(c.text), c.expected);
  if (c.error) {
    EXPECT_EQ(e->log().count(c.error), 1u) << "expected the error: " << c.error;
  } else {
    EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 0u);
  }
}

// A slash cuts the line, single or double: "a=b/c" gives "b". An address with a scheme and "://"
// is the exception and keeps everything behind it, even a note. A line that starts as a comment is
// skipped silently, but "/a=b" is cut down to nothing and then logged as a line without an equals
// sign, with empty text after the colon.
const ParseCase kParseCases[] = {
    {"SingleSlashCutsTheLine", "a=b/c", entries({{"a", "b"}}), nullptr},
    {"DoubleSlashNoteIsCut", "a = 1 // note", entries({{"a", "1"}}), nullptr},
    {"IndentedCommentIsSkipped", "   // a = 1", {}, nullptr},
    {"KeyAndValueAreTrimmed", "\t key  =  value  ", entries({{"key", "value"}}), nullptr},
    {"OnlyTheFirstEqualsSplits", "k = a = b", entries({{"k", "a = b"}}), nullptr},
    {"EmptyKeyAndValueAreKept", "k=\n=v", entries({{"k", ""}, {"", "v"}}), nullptr},
    {"HttpsAddressKeepsTheWholeLine", "url = https://x.org/a // note", entries({{"url", "https://x.org/a // note"}}),
     nullptr},
    {"SchemesIgnoreCase", "u=HTTP://X/y", entries({{"u", "HTTP://X/y"}}), nullptr},
    {"FtpAddressIsKept", "f=ftp://h/p", entries({{"f", "ftp://h/p"}}), nullptr},
    {"AnyOtherSchemeWithTwoSlashesIsKept", "store=market://details?id=x", entries({{"store", "market://details?id=x"}}),
     nullptr},
    {"ColonThenSingleSlashIsNoAddress", "x=b:/c", entries({{"x", "b:"}}), nullptr},
    {"TheFirstSlashCutsBeforeALaterDoubleOne", "p=a/b//c", entries({{"p", "a"}}), nullptr},
    {"LineWithoutEqualsIsLoggedAndSkipped", "first=1\nnoequals\nsecond=2", entries({{"first", "1"}, {"second", "2"}}),
     "GameConfig - incorrect line without = : noequals"},
    {"LeadingSingleSlashLeavesNothing", "/a=b", {}, "GameConfig - incorrect line without = : "},
    {"BlankLinesAreSkipped", "\n   \n\t\na=1\n", entries({{"a", "1"}}), nullptr},
};

// The case name becomes part of the test name, so it must be unique and contain only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(GameConfig, GameConfigParse, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

class GameConfigTest : public CoreTest {};

TEST_F(GameConfigTest, ByteOrderMarkAndCrLfReadLikePlainText) {
  const std::string plain = "GameID=KZ3\nConfigVersion=1.2\n// note\nloc=locEN.txt 1 English Q?\n";
  // The same text with a UTF-8 byte order mark in front and CR LF line ends. Equal results mean
  // that neither the mark nor a carriage return ends up in a key or value.
  std::string windows =
      "\xEF\xBB\xBF"
      "GameID=KZ3\r\nConfigVersion=1.2\r\n// note\r\nloc=locEN.txt 1 English Q?\r\n";
  EXPECT_EQ(GameConfig::ReadConfigValues(windows), GameConfig::ReadConfigValues(plain));
  EXPECT_EQ(GameConfig::ReadConfigValues(plain).front().key, "GameID") << "the mark must not stick to the first key";
}

TEST_F(GameConfigTest, RepeatedKeysIgnoreCaseAndKeepTheirOrder) {
  // Three spellings of one key with another key between them. The single query stops at the first,
  // while GetConfigValues collects all three in file order.
  config("Key=1\nOther=x\nkey=2\nKEY=3");
  EXPECT_TRUE(GameConfig::HaveConfigValue("kEy"));
  EXPECT_EQ(GameConfig::GetConfigValue("KEY"), "1") << "the first occurrence answers";
  EXPECT_EQ(GameConfig::GetConfigValues("key"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(GameConfig::GetConfigValue("missing"), "");
  EXPECT_TRUE(GameConfig::GetConfigValues("missing").empty());
}

TEST_F(GameConfigTest, PrefixQueryIgnoresCaseAndKeepsKeysAsWritten) {
  // The last key lacks the underscore, so it does not match the prefix. In the result, the same
  // index in both arrays belongs to one entry: "gamespromo_b" goes with "2".
  config("GamesPromo_A=1\nOther=3\ngamespromo_b=2\nGamesPromo=none");
  const TwoStringArrays found = GameConfig::GetConfigKeysAndValuesStartingWith("gamespromo_");
  EXPECT_EQ(found.array1, (std::vector<std::string>{"GamesPromo_A", "gamespromo_b"}));
  EXPECT_EQ(found.array2, (std::vector<std::string>{"1", "2"}));
}

// `logged` separates the two ways to get 0: a blank value is accepted quietly, a value that is not
// an integer is reported.
struct IntCase {
  const char* value;
  int expected;
  bool logged;
};

TEST_F(GameConfigTest, IntegerQueryReadsSignedDecimalsAndLogsTheRest) {
  // Nothing is rounded or cut short: "1.5" and "12a" give 0 with an error, not 1 or 12. The same
  // happens to 99999999999, which does not fit in 32 bits, while 2147483647 is the largest value
  // that does.
  const IntCase cases[] = {{"12", 12, false}, {"-7", -7, false},        {"+3", 3, false},
                           {"   ", 0, false}, {"1.5", 0, true},         {"true", 0, true},
                           {"12a", 0, true},  {"99999999999", 0, true}, {"2147483647", 2147483647, false}};
  std::string text;
  for (std::size_t i = 0; i < std::size(cases); ++i) text += "k" + std::to_string(i) + "=" + cases[i].value + "\n";
  config(text);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string key = "k" + std::to_string(i);
    // Cleared in each pass so that the counts below belong to this value alone.
    e->log().clear();
    EXPECT_EQ(GameConfig::GetConfigValueAsInt(key), cases[i].expected) << "value \"" << cases[i].value << "\"";
    const std::string message = "GetConfigValueAsInt(" + key + ") - value is not int: " + cases[i].value;
    EXPECT_EQ(e->log().count(message), cases[i].logged ? 1u : 0u) << message;
    EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), cases[i].logged ? 1u : 0u);
  }
}

TEST_F(GameConfigTest, BoolFollowsTheIntegerQuery) {
  // The bool is the integer query compared with zero, so 7 is true. The word "true" is no integer
  // and therefore reads as false, with the error logged under the name of the integer query.
  config("one=1\nseven=7\nzero=0\nword=true\nempty=");
  EXPECT_TRUE(GameConfig::GetConfigValueAsBool("one"));
  EXPECT_TRUE(GameConfig::GetConfigValueAsBool("seven"));
  EXPECT_FALSE(GameConfig::GetConfigValueAsBool("zero"));
  EXPECT_FALSE(GameConfig::GetConfigValueAsBool("empty"));
  EXPECT_FALSE(GameConfig::GetConfigValueAsBool("missing"));
  // Checked before "word" is read, to show that zero, empty and missing values give false without
  // an error.
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 0u);
  EXPECT_FALSE(GameConfig::GetConfigValueAsBool("word"));
  EXPECT_EQ(e->log().count("GetConfigValueAsInt(word) - value is not int: true"), 1u);
}

TEST_F(GameConfigTest, FloatQueryReadsTheInvariantNotation) {
  // Commas are skipped as group separators wherever they stand, so "1,5" is 15 and not 1.5. A
  // minus sign may also follow the number, as in "3-".
  const std::pair<const char*, float> good[] = {{"1.5", 1.5f},  {"-2e3", -2000.f}, {"1,234.5", 1234.5f}, {"3-", -3.f},
                                                {".25", 0.25f}, {"7", 7.f},        {"1,5", 15.f}};
  std::string text;
  for (std::size_t i = 0; i < std::size(good); ++i) text += "f" + std::to_string(i) + "=" + good[i].first + "\n";
  text += "bad=abc\nbad2=1.2.3\nempty=\n";
  config(text);
  for (std::size_t i = 0; i < std::size(good); ++i)
    EXPECT_FLOAT_EQ(GameConfig::GetConfigValueAsFloat("f" + std::to_string(i)), good[i].second) << good[i].first;
  EXPECT_EQ(GameConfig::GetConfigValueAsFloat("empty"), 0.f);
  // Has to stand before the two bad values are read: an empty value gives 0 quietly, whereas those
  // give 0 with an error.
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 0u);
  EXPECT_EQ(GameConfig::GetConfigValueAsFloat("bad"), 0.f);
  EXPECT_EQ(GameConfig::GetConfigValueAsFloat("bad2"), 0.f);
  EXPECT_EQ(e->log().count("GetConfigValueAsFloat(bad) - value is not float: abc"), 1u);
  EXPECT_EQ(e->log().count("GetConfigValueAsFloat(bad2) - value is not float: 1.2.3"), 1u);
}

TEST_F(GameConfigTest, VersionNumbers) {
  const std::pair<const char*, int> cases[] = {
      {"1.2.3", 1020300}, {"2", 2000000}, {"", 0}, {" 1 . 0 . 0 . 99 ", 1000099}, {"1.0.1", 1000100}, {"0.1.0", 10000}};
  for (auto& [text, number] : cases) EXPECT_EQ(GameConfig::GetVersionNumber(text), number) << text;
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 0u);
  // A fifth part is refused as a whole, not dropped, so the result is 0 and not the number of the
  // first four.
  EXPECT_EQ(GameConfig::GetVersionNumber("1.2.3.4.5"), 0);
  EXPECT_EQ(e->log().count("GetVersionNumber - too many parts in version (max 4): 1.2.3.4.5"), 1u);
  EXPECT_EQ(GameConfig::GetVersionNumber("1.x"), 0) << "a part that is no number makes no version";
  EXPECT_EQ(GameConfig::GetVersionNumberShort("1.2.3.4"), 1234);
  EXPECT_EQ(GameConfig::GetVersionNumberShort("32.7.6.7"), 32767);
  EXPECT_EQ(GameConfig::GetVersionNumberShort("40.0"), 32767);
  EXPECT_EQ(e->log().count("GetVersionNumberShort - version number too big"), 1u);
  EXPECT_EQ(GameConfig::GetVersionNumberShort("1.2.3.4.5"), 0);
  EXPECT_EQ(e->log().count("GetVersionNumberShort - too many parts in version (max 4): 1.2.3.4.5"), 1u);
}

TEST_F(GameConfigTest, AHigherCachedCopyWinsAndIsNeverMergedWithTheBuiltInOne) {
  // The built-in version counts as 1000099 and the cached one as 1000100, so the cache wins by the
  // smallest possible step.
  config("ConfigVersion=1.0.0.99\nApplicationVersion=2.0\nOnlyBuiltIn=1\nShared=builtin");
  // Both copies must be in place before the first query, as that query reads them and picks the
  // active one.
  e->encryptedPrefs().setString("GameConfig", "ConfigVersion=1.0.1\nShared=cached\nApplicationVersion=9.0");
  EXPECT_EQ(GameConfig::GetConfigValue("Shared"), "cached");
  EXPECT_FALSE(GameConfig::HaveConfigValue("OnlyBuiltIn")) << "the copies are never merged";
  EXPECT_EQ(GameConfig::GetApplicationVersion(), "2.0") << "the application version is the built-in copy's";
  EXPECT_TRUE(e->encryptedPrefs().has("GameConfig")) << "the winning cache stays";
  // The built-in copy is kept beside the active one with its own four entries; the application
  // version is read from it, which is why the cached 9.0 has no effect.
  ASSERT_TRUE(GameConfig::resourcesConfigValues);
  EXPECT_EQ(GameConfig::resourcesConfigValues->size(), 4u);
}

TEST_F(GameConfigTest, AnEqualCachedCopyLosesAndIsDeletedWithTheDownloadedTables) {
  // Both copies have version 1.0.0.5. A cached copy must be strictly higher to win, so a tie goes
  // to the built-in one. The two language entries name the tables that are deleted along with the
  // cache.
  config("ConfigVersion=1.0.0.5\nShared=builtin\nloc=locDE.txt 1.0 Deutsch Frage?\nloc=locFR.txt 1.0 Francais Q?");
  e->encryptedPrefs().setString("GameConfig", "ConfigVersion=1.0.0.5\nShared=cached");
  e->plainPrefs().setString("locDE", "tA=downloaded");
  e->plainPrefs().setString("locDE_ver", "2.0");
  e->plainPrefs().setString("locFR_ver", "2.0");  // only the version was stored
  e->plainPrefs().setString("locIT", "tA=kept");  // not a built-in language
  // Taken before the first query, because choosing the copy is what deletes the cache and saves
  // the preferences.
  const int savesBefore = e->encryptedPrefs().saveCount();

  EXPECT_EQ(GameConfig::GetConfigValue("Shared"), "builtin");
  EXPECT_FALSE(e->encryptedPrefs().has("GameConfig"));
  EXPECT_GT(e->encryptedPrefs().saveCount(), savesBefore) << "the deletion is written to disk";
  EXPECT_EQ(e->log().count("GameConfig: GameConfig: Deleted old downloaded GameConfig"), 1u);
  EXPECT_FALSE(e->plainPrefs().has("locDE"));
  EXPECT_FALSE(e->plainPrefs().has("locDE_ver"));
  // The version record alone is enough for a language to be cleaned up and logged, even though no
  // table was stored for it.
  EXPECT_FALSE(e->plainPrefs().has("locFR_ver"));
  EXPECT_EQ(e->log().count("GameConfig: Deleted old downloaded localization locDE"), 1u);
  EXPECT_EQ(e->log().count("GameConfig: Deleted old downloaded localization locFR"), 1u);
  EXPECT_TRUE(e->plainPrefs().has("locIT"));
}

TEST_F(GameConfigTest, WithoutAnyCopyEverythingIsEmptyAndNothingIsAnError) {
  // No copy is set up here. This first query runs the initialization, which is why the flag
  // checked below is already true.
  EXPECT_FALSE(GameConfig::HaveConfigValue("ConfigVersion"));
  EXPECT_EQ(GameConfig::GetApplicationVersion(), "");
  EXPECT_TRUE(GameConfig::isInitialized);
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 0u);
}

TEST_F(GameConfigTest, NationalVoicesDefaultComesFromTheConfigurationWhenPresent) {
  config("DefUseNationalVoices=0");
  // Supplying the text changes nothing by itself; the built-in default stays true until Initialize
  // reads the configuration.
  EXPECT_TRUE(MUI_data::defUseNationalVoices);
  GameConfig::Initialize();
  EXPECT_FALSE(MUI_data::defUseNationalVoices);
  EXPECT_FALSE(MUI_data::Get(eCheck::useNationalVoices)) << "a player without a record gets the new default";
}

TEST_F(GameConfigTest, LanguageEntries) {
  // An entry is split at white space into file name, version, name and question. The question
  // takes all remaining words joined by single spaces, and an underscore in the name becomes a
  // space. The second entry has no question and the third no language letters between "loc" and
  // ".txt", so both are logged and left out. The key may be in capitals.
  config(
      "loc = locDE.txt 1.2 Deutsch_Sprache Soll   das Spiel\tumgestellt werden?\n"
      "loc = locEN.txt 1.0 English\n"
      "loc = loc.txt 1 Short Q?\n"
      "LOC = locPL.txt 3 Polski Czy?\n");
  const auto info = GameConfig::GetLocalizationsInfo();
  ASSERT_EQ(info.size(), 2u);
  EXPECT_EQ(info[0].fileName, "locDE.txt");
  EXPECT_EQ(info[0].languageCode, "DE");
  EXPECT_EQ(info[0].version, "1.2");
  EXPECT_EQ(info[0].name, "Deutsch Sprache");
  EXPECT_EQ(info[0].changeLanguageQuestion, "Soll das Spiel umgestellt werden?");
  EXPECT_EQ(info[1].languageCode, "PL");
  EXPECT_EQ(e->log().count("GetLocalizationsInfo - not enough params in GameConfig loc=locEN.txt 1.0 English"), 1u);
  EXPECT_EQ(e->log().count("GetLocalizationsInfo - invalid file name length in GameConfig loc=loc.txt 1 Short Q?"), 1u);
}

TEST_F(GameConfigTest, ListenersAreRemovedByEquality) {
  // Static so that the lambda below can count without a capture; only such a lambda converts to a
  // plain function pointer. It is set back to 0 because it outlives a single run of the test.
  static int freeCalls = 0;
  freeCalls = 0;
  struct Listener {
    int calls = 0;
    void OnConfig() { ++calls; }
  } a, b;
  void (*freeFn)() = [] { ++freeCalls; };
  GameConfig::RegisterConfigValuesDownloadedCallback(freeFn);
  // Objects a and b register the same method, so equality has to compare the object as well;
  // otherwise removing a's entry would take b's with it.
  GameConfig::RegisterConfigValuesDownloadedCallback(ConfigCallback(&a, &Listener::OnConfig));
  GameConfig::RegisterConfigValuesDownloadedCallback(freeFn);
  GameConfig::RegisterConfigValuesDownloadedCallback(ConfigCallback(&b, &Listener::OnConfig));
  GameConfig::UnregisterConfigValuesDownloadedCallback(freeFn);
  GameConfig::UnregisterConfigValuesDownloadedCallback(ConfigCallback(&a, &Listener::OnConfig));
  ASSERT_EQ(GameConfig::configUpdatedEvents.size(), 1u) << "both copies of the function and a's entry go";
  // Calls what is left, which proves that the surviving entry is b's and not merely that one entry
  // remains.
  for (auto& cb : GameConfig::configUpdatedEvents) cb();
  EXPECT_EQ(b.calls, 1);
  EXPECT_EQ(a.calls, 0);
  EXPECT_EQ(freeCalls, 0);
}

TEST_F(GameConfigTest, TheSceneObjectIsKeptAndADuplicateRemovesItself) {
  config("ConfigVersion=1\nA=1");
  // Both scenes bring a GameConfig object of their own, so loading the second one creates a rival
  // to the instance kept from the first.
  e->resources().registerMemory("Scenes/One.scene.json",
                                R"({"objects":[{"id":1,"name":"GameConfig","components":[{"type":"GameConfig"}]}]})");
  e->resources().registerMemory("Scenes/Two.scene.json",
                                R"({"objects":[{"id":1,"name":"GameConfig","components":[{"type":"GameConfig"}]}]})");
  ASSERT_TRUE(e->loadSceneNow("One"));
  ASSERT_TRUE(GameConfig::instance);
  // Kept to compare identity after the scene change: the surviving instance must be this very
  // object, not a new one with the same content.
  const eng::Ref<GameConfig> first = GameConfig::instance;
  EXPECT_TRUE(GameConfig::isInitialized) << "creation reads the copies";
  EXPECT_EQ(e->log().countContaining("SaveWrapper: encrypted preferences set up"), 1u);

  ASSERT_TRUE(e->loadScene("Two"));
  // Unlike loadSceneNow above, loadScene leaves the change to the following frames, so the world
  // must be stepped before anything is checked.
  e->stepFrames(2);
  EXPECT_EQ(e->world().sceneName(), "Two");
  EXPECT_EQ(GameConfig::instance.get(), first.get());
  EXPECT_EQ(e->log().count("GameConfig - duplicated object"), 1u);
  int copies = 0;
  // Counts the objects that really exist in the world, since the static instance alone would not
  // reveal a duplicate that had stayed alive.
  e->world().forEachObject([&](eng::SceneObject& o) { copies += o.getComponent<GameConfig>() != nullptr; });
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(e->log().countContaining("SaveWrapper: encrypted preferences set up"), 1u) << "the set-up runs once";
}

}  // namespace
