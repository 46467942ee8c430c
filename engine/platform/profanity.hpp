// Checks player-written text (pilot names, squadron names, chat) before it is shown to others.
//
// Two independent checks:
//  - BadWords: a word from the list appears as a whole word, in any case, also when written
//    with look-alike digits and symbols (0 1 3 4 5 7 @ $), with its letters split by
//    punctuation ("f.o.o"), spaced out ("f o o") or stretched ("fooooo"). Words that merely
//    contain a listed word ("class" for "ass") are clean.
//  - Punctuation: text that is mostly symbols, has a run of four or more identical symbols,
//    or contains characters outside letters, digits, the space and ASCII punctuation (control
//    characters, invalid UTF-8, emoji, invisible and direction-changing characters).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

class ProfanityFilter {
 public:
  enum class Categories : unsigned { None = 0, BadWords = 1, Punctuation = 2, All = 3 };
  friend constexpr Categories operator|(Categories a, Categories b) {
    return static_cast<Categories>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
  }
  // True if the two sets share a category.
  friend constexpr bool operator&(Categories a, Categories b) {
    return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0;
  }

  // Builds the filter from a word list: one word per line, '#' starts a comment, blank lines
  // are ignored, case does not matter. Entries with inner spaces are skipped with a warning.
  explicit ProfanityFilter(std::string_view wordListText);

  // True if `text` (UTF-8) passes every check selected in `which`.
  [[nodiscard]] bool isClean(std::string_view text, Categories which = Categories::All) const;

  // Number of usable entries read from the list.
  [[nodiscard]] std::size_t wordCount() const { return wordCount_; }

 private:
  // A word as its letters with repeats collapsed ("hello" -> "helo") plus how often each
  // letter was repeated ({1,1,2,1}); a candidate matches if it repeats each letter at least
  // as often as the listed word does.
  struct Shape {
    std::string letters;
    std::vector<unsigned> repeats;
  };
  [[nodiscard]] static Shape shapeOf(std::string_view normalizedWord);
  [[nodiscard]] bool isListed(std::string_view normalizedWord) const;
  [[nodiscard]] bool hasBadWord(std::string_view text) const;
  [[nodiscard]] static bool hasBadPunctuation(std::string_view text);

  std::unordered_map<std::string, std::vector<std::vector<unsigned>>> words_;
  std::size_t wordCount_ = 0;
};

}  // namespace eng
