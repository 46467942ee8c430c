// Localisation: the LanguageFile format, English first with the chosen language laid over it,
// the system language table, downloaded tables, composite formatting, and the built-in tables.
#include <gtest/gtest.h>

#include "core/translate.hpp"
#include "core_fixture.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/world.hpp"

using coretest::CoreTest;
using coretest::ScopedEnv;

namespace {

// These tests drive the static Trl lookups from a configuration and tables held in memory. The
// first lookup loads English, lays the chosen language over it and stores that choice, so a test
// sets its preferences and device language before it calls Get. Trl's table and current language
// are shared state, and switches, reloads and downloads change them in place. This configuration
// names four languages at version 1.0. IT has no line here, which makes it the language without a
// table in the tests below.
constexpr const char* kConfig =
    "ConfigVersion=1\n"
    "loc=locEN.txt 1.0 English Q?\n"
    "loc=locDE.txt 1.0 Deutsch Q?\n"
    "loc=locFR.txt 1.0 Francais Q?\n"
    "loc=locZH.txt 1.0 Chinese Q?\n";

class TrlTest : public CoreTest {
 protected:
  // The tables are uneven on purpose. tBoth is in all four, tOnlyEnglish in English alone, and tFr
  // and tName in English and German. Which text a lookup returns therefore tells which layer it
  // came from. Adding a key to one table can change what the layering tests prove.
  TrlTest() {
    config(kConfig);
    text("Localization/locEN", "tBoth=Both EN\ntOnlyEnglish=Only EN\ntFr=French EN\ntName=Pilot\n");
    text("Localization/locDE", "tBoth=Beide DE\ntFr=Franz DE\ntName=Pilot DE\n");
    text("Localization/locFR", "tBoth=Les deux FR\n");
    text("Localization/locZH", "tBoth=ZH\n");
  }
  using Table = std::unordered_map<std::string, std::string>;
  // Each call fills a table of its own, so nothing carries over from the shared Trl table. With
  // keys given, the parser also collects the names of the entries it met.
  static Table parse(const std::string& source, bool reportDuplicates = true,
                     std::unordered_set<std::string>* keys = nullptr) {
    Table t;
    Trl::ParseLanguageFile(source, t, reportDuplicates, keys);
    return t;
  }
};

TEST_F(TrlTest, EntryLinesContinuationLinesAndBreaks) {
  // The last value is split into two literals because a hex escape takes every hex digit that
  // follows: written as one, \xA0b would swallow the b.
  const Table t = parse(
      "\xEF\xBB\xBF"
      "// a comment\n"
      "tKey=Hello^World\n"
      " third\n"
      " \n"
      "tTrail   =  value with one blank dropped\n"
      "tCr=value  \r\n"
      "\r\n"
      "tCont=first\r\n"
      " a^b\r\n"
      "tNoEquals\n"
      "tNbsp=a\xC2\xA0"
      "b\n");
  // The trace is: "Hello^World" becomes two lines, " third" adds a break and "third", and the line
  // holding one blank adds a break and nothing after it.
  EXPECT_EQ(t.at("tKey"), "Hello\nWorld\nthird\n") << "a one-blank line appends an empty line";
  EXPECT_EQ(t.at("tTrail"), " value with one blank dropped") << "one leading blank of the value goes";
  EXPECT_EQ(t.at("tCr"), "value");
  // The first line loses its CR like any entry line, while the continuation is appended as it
  // stands after its leading blank.
  EXPECT_EQ(t.at("tCont"), "first\na^b\r") << "continuations keep ^ and their CR";
  EXPECT_EQ(t.at("tNbsp"), "a b");
  EXPECT_FALSE(t.contains("tNoEquals"));
  // The five are tKey, tTrail, tCr, tCont and tNbsp. The comment, the blank line and the line
  // without an equals sign add no entry.
  EXPECT_EQ(t.size(), 5u);
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 0u) << "none of this is an error";
}

TEST_F(TrlTest, FaultsInATableAreLoggedAndTheRestIsRead) {
  std::unordered_set<std::string> keys;
  const Table t = parse(
      "tA=one\n"
      "xdropped first character\n"
      "tEmpty=\n"
      "tBreak=^starts with a break\n"
      "tA=two\n"
      "tLast=ok\n",
      true, &keys);
  // The table keeps one text per key and the last one wins, so the stray line that followed the
  // first tA leaves no trace in the result.
  EXPECT_EQ(t.at("tA"), "two") << "a duplicate replaces the old text";
  EXPECT_EQ(t.at("tEmpty"), "");
  EXPECT_EQ(t.at("tBreak"), "\nstarts with a break");
  EXPECT_EQ(t.at("tLast"), "ok");
  EXPECT_EQ(e->log().count("######################## Error in  entry: tA line: 1"), 1u);
  // An empty value and a value that starts with a break get the same message, yet both entries
  // stay in the table with their texts.
  EXPECT_EQ(e->log().count("######################## Error in  entry: tEmpty empty string"), 1u);
  EXPECT_EQ(e->log().count("######################## Error in  entry: tBreak empty string"), 1u);
  EXPECT_EQ(e->log().count("Trl ERROR: Duplicate Entry: tA"), 1u);
  // The set holds tA once although it came twice, and it includes the entries that were logged.
  EXPECT_EQ(keys, (std::unordered_set<std::string>{"tA", "tEmpty", "tBreak", "tLast"}));
  // Without this the message from the first parse would still be counted below.
  e->log().clear();
  (void)parse("tA=1\ntA=2\n", false);
  EXPECT_EQ(e->log().count("Trl ERROR: Duplicate Entry: tA"), 0u) << "duplicates are reported only when asked";
}

TEST_F(TrlTest, EnglishFirstThenTheChosenLanguage) {
  // The preference has to be set before the first lookup, because that lookup decides the language
  // and loads the tables.
  e->plainPrefs().setString("Language", "DE");
  EXPECT_EQ(Trl::Get("tBoth"), "Beide DE");
  EXPECT_EQ(Trl::Get("tOnlyEnglish"), "Only EN") << "keys German lacks show in English";
  EXPECT_EQ(Trl::Get("tMissing"), "tMissing") << "a missing key shows the key";
  // Has asks the merged table, HasTranslated asks whether the current language brought the key
  // itself. An English fallback passes the first and fails the second.
  EXPECT_TRUE(Trl::Has("tOnlyEnglish"));
  EXPECT_FALSE(Trl::HasTranslated("tOnlyEnglish"));
  EXPECT_TRUE(Trl::HasTranslated("tBoth"));
  EXPECT_EQ(Trl::GetLanguage(), "DE");
  EXPECT_EQ(e->plainPrefs().getString("Language"), "DE");
  EXPECT_GE(e->plainPrefs().saveCount(), 1);
}

TEST_F(TrlTest, ASwitchLaysTheNewLanguageOverThePreviousOne) {
  e->plainPrefs().setString("Language", "DE");
  ASSERT_EQ(Trl::Get("tFr"), "Franz DE");
  // The switch does not go back to English first. After it the layers are English, German, French,
  // so a key French lacks shows the last layer that had it.
  Trl::SetLanguage(std::string("FR"));
  EXPECT_EQ(e->plainPrefs().getString("Language"), "FR");
  EXPECT_EQ(Trl::Get("tBoth"), "Les deux FR");
  EXPECT_EQ(Trl::Get("tFr"), "Franz DE") << "French lacks it, so the German text stays";
  EXPECT_FALSE(Trl::HasTranslated("tFr"));
  // A reload rebuilds from English and the current language alone. The German layer is gone, and
  // tFr falls through French to the English text.
  Trl::Reload();
  EXPECT_EQ(e->log().count("Trl.Reload()"), 1u);
  EXPECT_EQ(Trl::Get("tFr"), "French EN") << "a reload starts from English again";
  EXPECT_EQ(Trl::GetLanguage(), "FR");
}

TEST_F(TrlTest, ALanguageWithoutATableIsRefused) {
  (void)Trl::Get("tBoth");
  // The lookup above has made English current, so the refusal has a language and a table to leave
  // untouched.
  Trl::SetLanguage("IT", false, false);
  EXPECT_EQ(e->log().count("Trl.SetLanguage IT no langauge data -> not changing"), 1u);
  EXPECT_EQ(Trl::GetLanguage(), "EN");
  EXPECT_EQ(Trl::Get("tBoth"), "Both EN");
}

TEST_F(TrlTest, ChineseAndKoreanTurnOnTheirLineBreaking) {
  e->plainPrefs().setString("Language", "ZH");
  (void)Trl::Get("tBoth");
  // The flag is static and outlives a language, so each switch has to set it both ways. DE must
  // clear what ZH turned on.
  EXPECT_TRUE(MUI_data::lineBreakCH);
  Trl::SetLanguage(std::string("DE"));
  EXPECT_FALSE(MUI_data::lineBreakCH);
}

TEST_F(TrlTest, SystemLanguageTable) {
  // The game's codes are not always the upper-case ISO code: cs gives CZ, ja gives JP, he gives
  // IL. Thai shares MS, and an unknown code such as xx falls back to EN.
  const std::pair<const char*, const char*> cases[] = {{"th", "MS"}, {"de", "DE"}, {"zh", "ZH"}, {"nb", "NO"},
                                                       {"he", "IL"}, {"sr", "SC"}, {"eu", "BS"}, {"cs", "CZ"},
                                                       {"ja", "JP"}, {"xx", "EN"}, {"en", "EN"}, {"sv", "SE"}};
  for (auto& [iso, code] : cases) {
    // The override is made anew in each pass and ends with it, so one case cannot leak its
    // language into the next.
    ScopedEnv device("AERODROME_LANGUAGE", iso);
    EXPECT_EQ(Trl::GetSystemLanguageID(), code) << iso;
  }
  // The same table can be asked by number. Two numbers may share a code, as 40 and 41 do, and
  // numbers outside the table, here -1 and 42, give EN instead of failing.
  EXPECT_EQ(Trl::SystemLanguageCode(36), "MS");
  EXPECT_EQ(Trl::SystemLanguageCode(40), "ZH");
  EXPECT_EQ(Trl::SystemLanguageCode(41), "ZH");
  EXPECT_EQ(Trl::SystemLanguageCode(42), "EN");
  EXPECT_EQ(Trl::SystemLanguageCode(-1), "EN");
}

TEST_F(TrlTest, WithoutAChoiceTheDeviceLanguageIsUsedWhenItHasATable) {
  {
    ScopedEnv device("AERODROME_LANGUAGE", "de");
    EXPECT_EQ(Trl::Get("tBoth"), "Beide DE");
    // The language found on the device is written down as if it had been chosen, so later starts
    // read it from the preference.
    EXPECT_EQ(e->plainPrefs().getString("Language"), "DE");
  }
}

TEST_F(TrlTest, ADeviceLanguageWithoutATableShowsEnglishAndStoresIt) {
  ScopedEnv device("AERODROME_LANGUAGE", "it");
  EXPECT_EQ(Trl::Get("tBoth"), "Both EN");
  EXPECT_EQ(e->plainPrefs().getString("Language"), "EN");
}

TEST_F(TrlTest, ANewDeviceLanguageForgetsTheChoiceAndTheOfferMarks) {
  // This is the state a German device left behind. The lookup compares the remembered DE with the
  // device's FR, and since they differ it drops the stored choice before picking a language.
  e->plainPrefs().setString("LastSystemLanguageID", "DE");
  e->plainPrefs().setString("Language", "DE");
  e->plainPrefs().setInt("locDE_syschecked", 1);
  e->plainPrefs().setInt("locFR_syschecked", 1);
  e->plainPrefs().setInt("locFR_available", 1);
  ScopedEnv device("AERODROME_LANGUAGE", "fr");
  EXPECT_EQ(Trl::Get("tBoth"), "Les deux FR");
  EXPECT_EQ(e->plainPrefs().getString("LastSystemLanguageID"), "FR");
  EXPECT_EQ(e->plainPrefs().getString("Language"), "FR");
  EXPECT_FALSE(e->plainPrefs().has("locDE_syschecked"));
  EXPECT_FALSE(e->plainPrefs().has("locFR_syschecked"));
  EXPECT_TRUE(e->plainPrefs().has("locFR_available")) << "only the _syschecked marks go";
}

TEST_F(TrlTest, DownloadedTablesAndTheirVersions) {
  // Neither part ends in a line break. The joined text checked below shows that GetLanguageData
  // puts one between the parts, without which an entry would run into the next key.
  text("Localization/locDE2", "tPartTwo=zwei");
  text("Localization/locDE3", "tPartThree=drei");
  EXPECT_EQ(GameConfig::GetLanguageDataVersion("DE"), "1.0") << "built-in: the configuration's version";
  // The downloaded text is in the preferences from here on, but without locDE_ver its version
  // reads "0" and it does not count as data. Once the version 1.1 is stored it does, so both
  // preferences belong together.
  e->plainPrefs().setString("locDE", "tBoth=heruntergeladen");
  EXPECT_EQ(GameConfig::GetLanguageDataVersion("DE"), "0") << "a download without its version";
  EXPECT_FALSE(GameConfig::HaveLanguageData("DE"));
  e->plainPrefs().setString("locDE_ver", "1.1");
  EXPECT_TRUE(GameConfig::HaveLanguageData("DE"));
  EXPECT_EQ(GameConfig::GetLanguageData("DE"), "tBoth=heruntergeladen\ntPartTwo=zwei\ntPartThree=drei")
      << "parts 2 and 3 always come from the built-in resources";
  EXPECT_FALSE(GameConfig::HaveLanguageData("IT"));
  EXPECT_EQ(GameConfig::GetLanguageData("IT"), "");
}

TEST_F(TrlTest, ADownloadedLanguageReplacesEntriesAndRetranslatesTheInterface) {
  eng::SceneObject* label = eng::SceneObject::create("Label");
  label->addComponent<eng::TextMesh>()->setText("tName");
  label->addComponent<Translate>();
  eng::SceneObject* hidden = eng::SceneObject::create("Hidden");
  hidden->addComponent<eng::TextMesh>()->setText("tName");
  hidden->addComponent<Translate>();
  // Translate reads its key from the text mesh during the frame, so the mesh must hold "tName"
  // before this step. The hidden object is switched off only afterwards, when it has already been
  // translated once.
  e->step();
  EXPECT_EQ(label->getComponent<eng::TextMesh>()->text(), "Pilot");
  hidden->setActive(false);

  e->plainPrefs().setString("locDE", "tName=Flieger");
  e->plainPrefs().setString("locDE_ver", "1.1");
  // With false the language becomes current for this run while the stored choice remains EN, which
  // the first lookup had written.
  Trl::SetDownloadedLanguage("DE", false);
  EXPECT_EQ(Trl::GetLanguage(), "DE");
  EXPECT_EQ(e->plainPrefs().getString("Language"), "EN") << "not stored as the choice";
  EXPECT_EQ(label->getComponent<eng::TextMesh>()->text(), "Flieger");
  EXPECT_EQ(hidden->getComponent<eng::TextMesh>()->text(), "Flieger") << "inactive ones too";

  e->plainPrefs().setString("locDE", "tName=Pilotin");
  // With true the language is stored too. DE is already current here, so a shortcut for an
  // unchanged language would leave the old "Flieger" in place.
  Trl::SetDownloadedLanguage("DE", true);
  EXPECT_EQ(Trl::Get("tName"), "Pilotin") << "laid over again although it is current";
  EXPECT_EQ(e->plainPrefs().getString("Language"), "DE");
}

// Counts the relayout requests a translated text sends to its object.
class RelayoutCounter : public eng::Component {
  ENG_COMPONENT(RelayoutCounter, eng::Component)
 public:
  int calls = 0;
  void TextChanged() { ++calls; }
};
// Registers the method under its message name, so that a message sent by name to the object
// reaches it. Without this line the counter would stay at zero.
ENG_REFLECT(RelayoutCounter) { t.message("TextChanged", &RelayoutCounter::TextChanged); }

TEST_F(TrlTest, FormattedTextsTranslateOnStartButNotOnADownload) {
  eng::SceneObject* label = eng::SceneObject::create("Label");
  label->addComponent<eng::TextMesh>()->setText("tName");
  auto* format = label->addComponent<TranslateFormat>();
  // The parameter is set, but "Pilot" has no {0} to put it in, so it does not show in the result.
  format->param = "tBoth";
  auto* counter = label->addComponent<RelayoutCounter>();
  eng::SceneObject* bare = eng::SceneObject::create("NoText");
  bare->addComponent<Translate>();
  e->step();
  EXPECT_EQ(label->getComponent<eng::TextMesh>()->text(), "Pilot") << "a pattern without items stays as it is";
  EXPECT_EQ(format->oryginalText, "tName");
  EXPECT_EQ(counter->calls, 1) << "the text is laid out again";
  EXPECT_EQ(bare->getComponent<Translate>()->oryginalText, "") << "no text mesh: nothing to do";

  e->plainPrefs().setString("locDE", "tName=Flieger");
  e->plainPrefs().setString("locDE_ver", "1.1");
  Trl::SetDownloadedLanguage("DE", false);
  EXPECT_EQ(label->getComponent<eng::TextMesh>()->text(), "Pilot") << "formatted texts are not refreshed";
  // The mesh now holds "Pilot", which is no key. The call can still find the German text because
  // the component kept "tName" in oryginalText at its start.
  format->Translate();
  EXPECT_EQ(label->getComponent<eng::TextMesh>()->text(), "Flieger");
  EXPECT_EQ(counter->calls, 2);
}

// Patterns of an English table of their own.
class TrlPatterns : public CoreTest {
 protected:
  // The first line of the table holds well-formed patterns of different kinds, the last one the
  // damaged ones: an index without an argument, an item left open, a single closing brace, a
  // format that does not fit and an item without a number.
  TrlPatterns() {
    config(kConfig);
    text("Localization/locEN",
         "tPattern={0}|{1,5}|{2,-4}|{3:F2}|{{x}}|{4:D3}|{5:N0}\n"
         "tArgs={0} {1} {2}\n"
         "tNine={8}{7}{6}{5}{4}{3}{2}{1}{0}\n"
         "tWing=wingman\n"
         "tTooFew={0} and {3}\ntUnclosed={0} {1\ntLone=a } b {0}\ntBadFormat={0:D2}\ntBadItem={x} {0}\n");
  }
};

TEST_F(TrlPatterns, FormatFillsItemsAndTranslatesTextArguments) {
  // Item by item: {1,5} pads 42 on the left to five places, {2,-4} pads b on the right to four, F2
  // rounds to 3.14, doubled braces print one brace each, D3 fills up to 007 and N0 groups by
  // thousands.
  EXPECT_EQ(Trl::GetFormat("tPattern", "a", 42, "b", 3.14159, 7, 1234567), "a|   42|b   |3.14|{x}|007|1,234,567");
  EXPECT_EQ(Trl::GetFormat("tArgs", "tWing", "Twing", "tUnknown"), "wingman Twing tUnknown")
      << "only arguments beginning with a lower-case t are translated";
  EXPECT_EQ(Trl::GetFormat("tNine", 1, 2, 3, 4, 5, 6, 7, 8, 9), "987654321");
  EXPECT_EQ(Trl::GetFormat("tNoSuchKey {0}", "x"), "tNoSuchKey x") << "a missing key formats the key";
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 0u);
}

TEST_F(TrlPatterns, ABadPatternIsFilledAsFarAsItGoesAndLoggedOnce) {
  // An item that cannot be filled is copied as written, and the rest of the pattern is still
  // worked through. The caller gets a readable text and no exception.
  EXPECT_EQ(Trl::GetFormat("tTooFew", "A"), "A and {3}");
  EXPECT_EQ(Trl::GetFormat("tTooFew", "B"), "B and {3}");
  EXPECT_EQ(e->log().countContaining("Trl.GetFormat tTooFew"), 1u) << "logged once per key";
  EXPECT_EQ(Trl::GetFormat("tUnclosed", "A", "B"), "A {1");
  EXPECT_EQ(Trl::GetFormat("tLone", "A"), "a } b A");
  EXPECT_EQ(Trl::GetFormat("tBadFormat", 1.5), "{0:D2}") << "D does not fit a fraction";
  EXPECT_EQ(Trl::GetFormat("tBadItem", "A"), "{x} A");
  // Five keys were faulty, so there are five messages. The second tTooFew call adds none, while
  // tLone counts although its text came out complete.
  EXPECT_EQ(e->log().countContaining("Trl.GetFormat "), 5u);
}

TEST(TrlFormat, NumberFormats) {
  struct Case {
    const char* pattern;
    TrlArg arg;
    const char* expected;
  };
  // Halves round away from zero, so 2.5 gives 3 and 2.25 gives 2.3, and a negative that rounds to
  // zero loses its sign. D5 counts digits without the minus, X shows -1 as 32 bits, P multiplies
  // by 100, and a second section after the semicolon replaces the minus for negative values. A
  // float prints in its own short form, 0.1, not widened to double.
  const Case cases[] = {
      {"{0}", 0.1f, "0.1"},
      {"{0}", 2.5, "2.5"},
      {"{0}", -12, "-12"},
      {"{0:F0}", 2.5, "3"},
      {"{0:F1}", -0.04, "0.0"},
      {"{0:N2}", -1234.5, "-1,234.50"},
      {"{0:X}", 255, "FF"},
      {"{0:x4}", 255, "00ff"},
      {"{0:X}", -1, "FFFFFFFF"},
      {"{0:P1}", 0.125, "12.5 %"},
      {"{0:E2}", 1234.5, "1.23E+003"},
      {"{0:D5}", -42, "-00042"},
      {"{0:0.00}", 3.14159, "3.14"},
      {"{0:#,##0}", 1234567, "1,234,567"},
      {"{0:00}", 7, "07"},
      {"{0:0%}", 0.25, "25%"},
      {"{0:#.#}", 0.5, ".5"},
      {"{0:0.0;(0.0)}", -2.5, "(2.5)"},
      {"{0,6:F1}", 2.25, "   2.3"},
      {"{0,-6}|", "ab", "ab    |"},
      {"{0:G}", 1e20, "1E+20"},
      {"{0:abc}", "text", "text"},
  };
  for (const Case& c : cases) {
    // The fault text is new for each case and must stay empty. A right result with a fault set
    // would still mean the pattern was taken as damaged.
    std::string fault;
    const TrlArg args[] = {c.arg};
    EXPECT_EQ(Trl::FormatPattern(c.pattern, args, &fault), c.expected) << c.pattern;
    EXPECT_EQ(fault, "") << c.pattern;
  }
}

TEST_F(TrlTest, TheDeveloperCheckListsExtraAndMissingKeys) {
  Trl::Test("DE");
  EXPECT_EQ(e->log().count("----------- locDE - 0 extra keys:"), 1u);
  // The whole report is one log entry with line breaks inside. It lists the missing keys alone and
  // then again with their English text, ready to be translated.
  EXPECT_EQ(
      e->log().count("----------- loc DE - 1 missing keys:\ntOnlyEnglish\n----------- Full\ntOnlyEnglish=Only EN"), 1u);
  EXPECT_FALSE(Trl::initialized) << "the next lookup loads the table normally";
}

// The built-in tables of the content folder.
class TrlContent : public CoreTest {
 protected:
  // Reads from the real content roots instead of tables in memory, so a change to the shipped
  // texts can make these tests fail.
  TrlContent() : CoreTest(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}) {}
};

TEST_F(TrlContent, TheBuiltInTablesLayerAndFallBack) {
  {
    ScopedEnv device("AERODROME_LANGUAGE", "de");
    EXPECT_EQ(Trl::Get("t_NoGold"), "Nicht genug Gold.");
    EXPECT_EQ(Trl::Get("t_NoStorageForFuel"), "Für mehr Treibstoff ist kein Platz.\nBaue zuerst einen weiteren Tank.");
    EXPECT_EQ(Trl::GetFormat("t_TooMuchFuel", 120),
              "Deine Tanks konnten nicht alles fassen:\n120 Treibstoff ging verloren.");
  }
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 0u) << "the built-in tables read without faults";
  // Every German key exists in English, so nothing shows a text English does not know.
  const std::string de = GameConfig::GetLanguageData("DE");
  const std::string en = GameConfig::GetLanguageData("EN");
  ASSERT_FALSE(de.empty());
  ASSERT_FALSE(en.empty());
  std::unordered_map<std::string, std::string> enTable, deTable;
  // Duplicates are reported here, so a key that stands twice in a shipped table fails the error
  // count below. That count also covers the lookups above, as the log is not cleared between.
  Trl::ParseLanguageFile(en, enTable, true, nullptr);
  Trl::ParseLanguageFile(de, deTable, true, nullptr);
  for (auto& [k, v] : deTable) EXPECT_TRUE(enTable.contains(k)) << k;
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 0u);
  EXPECT_TRUE(GameConfig::HaveLanguageData("EN"));
  EXPECT_TRUE(GameConfig::HaveLanguageData("DE"));
}

}  // namespace
