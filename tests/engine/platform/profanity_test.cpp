/*
 * Tests the text filter in its two independent categories, listed words and suspicious punctuation
 * or characters. The shared filter is built once from the list in the content folder, so many
 * cases check the matching rules and the data together, while small filters made from inline text
 * isolate the matching of repeated letters and the list format. isClean() returns true for
 * acceptable text, so the tables of dirty samples expect false.
 */
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/profanity.hpp"

namespace eng {
namespace {

using Cat = ProfanityFilter::Categories;

// The list the game ships, so the cases below also check that the data says what it should.
const ProfanityFilter& shipped() {
  // Loaded on the first call and then reused. The lambda returns a value, so it cannot use ASSERT;
  // an unreadable list is recorded as a failure and becomes an empty filter, which the word count
  // test also rejects.
  static const ProfanityFilter filter = [] {
    auto text = files::readText(std::filesystem::path(AERODROME_CONTENT_DIR) / "Profanity" / "BadWords.txt");
    EXPECT_TRUE(text.has_value());
    return ProfanityFilter(text.value_or(""));
  }();
  return filter;
}

// A lower bound, so words can be added to the list without touching the test.
TEST(PlatformProfanity, ShippedListLoads) { EXPECT_GE(shipped().wordCount(), 12u); }

TEST(PlatformProfanity, CatchesListedWordsInDisguise) {
  // Covers letter case, look-alike characters (in "5h17" 5 stands for s, 1 for i and 7 for t),
  // separators between single letters, stretched letters and punctuation around a word. "s h 1 t"
  // combines two of these.
  const char* dirty[] = {
      "shit",          "SHIT",         "ShIt happens", "what a crap landing",
      "sh1t",          "$h1t",         "5h17",         "@ss",
      "a55",           "s.h.i.t",      "s-h-i-t",      "s_h_i_t",
      "shiiiiit",      "ssshhhiiittt", "f u c k off",  "what the f.u.c.k",
      "bad-ass pilot", "fuck's sake",  "(damn)",       "oh,crap,no",
      "Ass.",          "\"bitch\"",    "wanker!",      "s h 1 t",
  };
  for (const char* text : dirty) {
    EXPECT_FALSE(shipped().isClean(text, Cat::BadWords)) << text;
  }
}

TEST(PlatformProfanity, LeavesInnocentWordsAlone) {
  // Matching works on whole words: "class" and "passion" contain a listed word but are not one.
  // Stretching and separators have limits too, so "shiitake" and "s.h.i.p" must pass.
  const char* clean[] = {
      "class",
      "assault",
      "Assassin",
      "passion",
      "scrap metal",
      "grass field",
      "as far as I know",
      "pass the ammo",
      "Bassett",
      "damnation",
      "cockpit",
      "Scunthorpe",
      "shiitake",
      "Hello, world!",
      "Red Baron 1917",
      "s.h.i.p",
      "I am a pilot",
      "Piston engine",
      "crappie fishing",
      "a s",
      "",
      "   ",
  };
  for (const char* text : clean) {
    EXPECT_TRUE(shipped().isClean(text, Cat::BadWords)) << text;
  }
}

TEST(PlatformProfanity, DoubledLettersOfAListedWordMustAllBeThere) {
  // A run of a letter in the text must be at least as long as in the listed word. For "ass" that
  // means one a and two s: "aaass" has three and two and matches, while "aas" has only one s and
  // passes.
  const ProfanityFilter f("ass\n");
  EXPECT_FALSE(f.isClean("ass"));
  EXPECT_FALSE(f.isClean("asssss"));
  EXPECT_FALSE(f.isClean("aaass"));
  EXPECT_TRUE(f.isClean("as"));
  EXPECT_TRUE(f.isClean("aas"));
}

TEST(PlatformProfanity, ListFormatCommentsBlanksCaseAndLineEndings) {
  LogCapture cap;
  // Three words remain: blimey, crikey and zounds. Entries are trimmed, lowercase and uppercase
  // count as equal, # starts a comment anywhere on a line, and both line endings work.
  const ProfanityFilter f(
      "# header comment\r\n"
      "\r\n"
      "  Blimey  \r\n"
      "CRIKEY # trailing comment\n"
      "two words\n"
      "#gadzooks\n"
      "   \t\n"
      "zounds");  // last line without a newline
  EXPECT_EQ(f.wordCount(), 3u);
  EXPECT_EQ(cap.count("profanity: skipped list entry with spaces: two words"), 1u);
  for (const char* text : {"blimey", "Crikey!", "ZOUNDS"}) EXPECT_FALSE(f.isClean(text)) << text;
  // An entry with a space is dropped whole, so neither the phrase nor its halves become listed
  // words.
  for (const char* text : {"gadzooks", "header", "comment", "two words", "two", "words"}) {
    EXPECT_TRUE(f.isClean(text)) << text;
  }
}

TEST(PlatformProfanity, EmptyListPassesEveryWord) {
  const ProfanityFilter f("# nothing here\n\n");
  EXPECT_EQ(f.wordCount(), 0u);
  EXPECT_TRUE(f.isClean("anything at all"));
}

TEST(PlatformProfanity, PunctuationCheck) {
  // Three equal marks in a row pass if there is enough text, and four fail at any length. Marks
  // must also not outweigh letters: "a!!" has two to one and fails. The first member is
  // std::string so that the case with a NUL byte keeps its length of 8. The split literal stops
  // the b of "breaking" from being read as part of the hex escape.
  const std::pair<std::string, bool> cases[] = {
      {"Red Baron", true},
      {"Hello, world!", true},
      {"Wait... what?", true},
      {"!!! ok then", true},
      {"M\xC3\xBCller", true},                             // Latin letters with accents
      {"\xD0\x9F\xD0\xB8\xD0\xBB\xD0\xBE\xD1\x82", true},  // Cyrillic
      {"\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x80\x82", true},      // CJK with its full stop
      {"Jose\xCC\x81", true},                              // one combining accent
      {"", true},
      {"!!!!", false},  // run of four
      {"wow!!!!", false},
      {"~~~~~ hi there friend", false},
      {"?!", false},  // mostly symbols
      {"...", false},
      {":)", false},
      {"a!!", false},
      {"tab\there", false},  // control characters
      {"line\nbreak", false},
      {std::string("nul\0byte", 8), false},
      {"bell\x07", false},
      {"bad \xFF byte", false},            // invalid UTF-8
      {"\xC0\xAF", false},                 // overlong encoding
      {"\xED\xA0\x80", false},             // surrogate
      {"cut \xE2\x82", false},             // truncated sequence
      {"thumbs \xF0\x9F\x91\x8D", false},  // emoji
      {"zero\xE2\x80\x8Bwidth", false},    // zero-width space
      {"evil \xE2\x80\xAE txet", false},   // right-to-left override
      {"non\xC2\xA0"
       "breaking",
       false},                               // no-break space
      {"Z\xCC\x81\xCC\x82\xCC\x83", false},  // stacked combining marks
      {"\xCC\x81 alone", false},             // combining mark on nothing
      {"\xEE\x80\x80 private", false},       // private use
  };
  for (const auto& [text, clean] : cases) {
    EXPECT_EQ(shipped().isClean(text, Cat::Punctuation), clean) << text;
  }
}

TEST(PlatformProfanity, CategoriesAreCheckedOnlyWhenAsked) {
  const auto& f = shipped();
  EXPECT_TRUE(f.isClean("shit", Cat::Punctuation));
  EXPECT_FALSE(f.isClean("shit", Cat::BadWords));
  EXPECT_TRUE(f.isClean("!!!!", Cat::BadWords));
  EXPECT_FALSE(f.isClean("!!!!", Cat::Punctuation));
  // Without a category argument both checks apply, so either kind of problem is enough to reject
  // the text.
  EXPECT_FALSE(f.isClean("shit"));
  EXPECT_FALSE(f.isClean("!!!!"));
  EXPECT_FALSE(f.isClean("!!!!", Cat::BadWords | Cat::Punctuation));
  // With no category selected nothing is checked, so even text that fails both checks passes.
  EXPECT_TRUE(f.isClean("shit !!!!", Cat::None));
}

}  // namespace
}  // namespace eng
