#include "engine/platform/profanity.hpp"

#include <cstdint>
#include <optional>

#include "engine/core/log.hpp"

namespace eng {
namespace {

// How one byte of text counts for the word check.
enum class ByteClass { Word, Separator, Boundary };

struct Mapped {
  ByteClass cls;
  char c;
};

// Letters are lower-cased and look-alikes turned into the letter they imitate. Bytes of
// multi-byte UTF-8 characters are kept as word characters so non-English words stay whole.
Mapped mapByte(unsigned char b) {
  if (b >= 'A' && b <= 'Z') return {ByteClass::Word, static_cast<char>(b - 'A' + 'a')};
  if ((b >= 'a' && b <= 'z') || b >= 0x80) return {ByteClass::Word, static_cast<char>(b)};
  switch (b) {
    case '0': return {ByteClass::Word, 'o'};
    case '1': return {ByteClass::Word, 'i'};
    case '3': return {ByteClass::Word, 'e'};
    case '4': return {ByteClass::Word, 'a'};
    case '5': return {ByteClass::Word, 's'};
    case '7': return {ByteClass::Word, 't'};
    case '@': return {ByteClass::Word, 'a'};
    case '$': return {ByteClass::Word, 's'};
    default: break;
  }
  if (b >= '0' && b <= '9') return {ByteClass::Word, static_cast<char>(b)};
  if (b <= 0x20 || b == 0x7F) return {ByteClass::Boundary, ' '};
  return {ByteClass::Separator, '\0'};
}

// The next code point of `s` from `i` (advanced past it), or std::nullopt for invalid UTF-8
// (bad lead or continuation bytes, overlong forms, surrogates, values past U+10FFFF).
std::optional<std::uint32_t> nextCodePoint(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra;
  std::uint32_t cp;
  std::uint32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return std::nullopt;
    const auto b = static_cast<unsigned char>(s[i++]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

enum class CharClass { Space, Letter, Mark, Symbol, Forbidden };

bool in(std::uint32_t cp, std::uint32_t lo, std::uint32_t hi) { return cp >= lo && cp <= hi; }

// A coarse classification that needs no Unicode tables: the ranges below cover controls,
// invisible and direction characters, symbols, emoji and private use; what is left above
// U+00BF is taken to be a letter of some script.
CharClass classify(std::uint32_t cp) {
  if (cp == ' ') return CharClass::Space;
  if (cp < 0x20 || cp == 0x7F) return CharClass::Forbidden;
  if (cp < 0x80) {
    const bool alnum = (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    return alnum ? CharClass::Letter : CharClass::Symbol;
  }
  if (in(cp, 0x80, 0xBF) || cp == 0xD7 || cp == 0xF7) return CharClass::Forbidden;
  if (in(cp, 0x300, 0x36F) || in(cp, 0x1AB0, 0x1AFF) || in(cp, 0x1DC0, 0x1DFF) || in(cp, 0xFE20, 0xFE2F)) {
    return CharClass::Mark;
  }
  if (in(cp, 0x2000, 0x2BFF) || in(cp, 0x2E00, 0x2E7F) || in(cp, 0xE000, 0xF8FF) || in(cp, 0xFE00, 0xFE0F) ||
      cp == 0xFEFF || in(cp, 0xFFF0, 0xFFFF) || in(cp, 0x1F000, 0x1FAFF) || in(cp, 0xE0000, 0xE007F) || cp >= 0xF0000 ||
      (cp & 0xFFFE) == 0xFFFE) {
    return CharClass::Forbidden;
  }
  // CJK and full-width punctuation count as punctuation like their ASCII counterparts.
  if (in(cp, 0x3000, 0x303F) || in(cp, 0xFF01, 0xFF0F) || in(cp, 0xFF1A, 0xFF20) || in(cp, 0xFF3B, 0xFF40) ||
      in(cp, 0xFF5B, 0xFF65)) {
    return CharClass::Symbol;
  }
  return CharClass::Letter;
}

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

}  // namespace

ProfanityFilter::ProfanityFilter(std::string_view wordListText) {
  std::size_t start = 0;
  while (start <= wordListText.size()) {
    std::size_t end = wordListText.find('\n', start);
    if (end == std::string_view::npos) end = wordListText.size();
    std::string_view line = wordListText.substr(start, end - start);
    start = end + 1;
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    if (line.find_first_of(" \t") != std::string_view::npos) {
      log::warn("profanity: skipped list entry with spaces: {}", line);
      continue;
    }
    std::string word;
    for (unsigned char b : line) {
      const Mapped m = mapByte(b);
      if (m.cls == ByteClass::Word) word.push_back(m.c);
    }
    if (word.empty()) continue;
    Shape shape = shapeOf(word);
    words_[shape.letters].push_back(std::move(shape.repeats));
    ++wordCount_;
  }
}

ProfanityFilter::Shape ProfanityFilter::shapeOf(std::string_view word) {
  Shape shape;
  for (char c : word) {
    if (!shape.letters.empty() && shape.letters.back() == c) {
      ++shape.repeats.back();
    } else {
      shape.letters.push_back(c);
      shape.repeats.push_back(1);
    }
  }
  return shape;
}

bool ProfanityFilter::isListed(std::string_view word) const {
  if (word.empty()) return false;
  const Shape shape = shapeOf(word);
  auto it = words_.find(shape.letters);
  if (it == words_.end()) return false;
  for (const auto& listed : it->second) {
    bool covers = true;
    for (std::size_t i = 0; i < listed.size() && covers; ++i) covers = shape.repeats[i] >= listed[i];
    if (covers) return true;
  }
  return false;
}

bool ProfanityFilter::hasBadWord(std::string_view text) const {
  // Each whitespace-separated chunk is checked as a whole with its punctuation dropped
  // ("f.o.o" -> "foo") and piece by piece between punctuation ("bad-foo" -> "bad", "foo").
  // Runs of one-letter chunks are also joined, which catches "f o o".
  std::string spacedOut;
  std::size_t spacedCount = 0;
  auto endSpacedRun = [&]() {
    const bool bad = spacedCount >= 2 && isListed(spacedOut);
    spacedOut.clear();
    spacedCount = 0;
    return bad;
  };

  std::size_t i = 0;
  while (i < text.size()) {
    std::string joined;
    std::string piece;
    bool pieceListed = false;
    for (; i < text.size(); ++i) {
      const Mapped m = mapByte(static_cast<unsigned char>(text[i]));
      if (m.cls == ByteClass::Boundary) break;
      if (m.cls == ByteClass::Word) {
        joined.push_back(m.c);
        piece.push_back(m.c);
      } else {
        pieceListed = pieceListed || isListed(piece);
        piece.clear();
      }
    }
    ++i;  // past the boundary byte
    pieceListed = pieceListed || isListed(piece);
    if (joined.empty()) continue;  // whitespace or pure punctuation between words
    if (pieceListed || isListed(joined)) return true;
    // Only one-byte letters join a spaced-out run; the word list is plain English.
    if (joined.size() == 1) {
      spacedOut += joined;
      ++spacedCount;
    } else if (endSpacedRun()) {
      return true;
    }
  }
  return endSpacedRun();
}

bool ProfanityFilter::hasBadPunctuation(std::string_view text) {
  std::size_t symbols = 0;
  std::size_t visible = 0;
  std::uint32_t lastSymbol = 0;
  int symbolRun = 0;
  int markRun = 0;
  CharClass previous = CharClass::Space;
  for (std::size_t i = 0; i < text.size();) {
    const auto cp = nextCodePoint(text, i);
    if (!cp) return true;
    const CharClass cls = classify(*cp);
    switch (cls) {
      case CharClass::Forbidden: return true;
      case CharClass::Space: break;
      case CharClass::Letter: ++visible; break;
      case CharClass::Mark:
        // Accents on a letter are fine; piles of them ("zalgo" text) or marks on nothing are not.
        if (previous != CharClass::Letter && previous != CharClass::Mark) return true;
        if (++markRun > 2) return true;
        break;
      case CharClass::Symbol:
        ++visible;
        ++symbols;
        symbolRun = (previous == CharClass::Symbol && *cp == lastSymbol) ? symbolRun + 1 : 1;
        if (symbolRun >= 4) return true;
        lastSymbol = *cp;
        break;
    }
    if (cls != CharClass::Mark) markRun = 0;
    previous = cls;
  }
  return symbols * 2 > visible;
}

bool ProfanityFilter::isClean(std::string_view text, Categories which) const {
  if ((which & Categories::Punctuation) && hasBadPunctuation(text)) return false;
  if ((which & Categories::BadWords) && hasBadWord(text)) return false;
  return true;
}

}  // namespace eng
