/*
 * Cuts, compares and reads short texts by fixed ASCII rules, so the results do not depend on the
 * locale. Functions that return string views, alone or in a vector, copy no characters, so the
 * text passed in must outlive the result. The prefix and suffix tests rest on equalsIgnoreCase,
 * and the two number readers answer unreadable input with std::nullopt.
 */
#include "core/text_rules.hpp"

#include <charconv>
#include <limits>

namespace textrules {

namespace {
// Bytes outside A-Z come back unchanged, so the bytes of a non-ASCII UTF-8 letter match only
// themselves.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool startsWithIgnoreCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equalsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

bool endsWithIgnoreCase(std::string_view s, std::string_view suffix) {
  // The size test must come first: with a suffix longer than `s` the unsigned subtraction would
  // wrap and substr would throw.
  return s.size() >= suffix.size() && equalsIgnoreCase(s.substr(s.size() - suffix.size()), suffix);
}

std::string toLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    // A separator at the very end leaves `start` equal to the size, for which substr gives an
    // empty piece: "a,b," yields "a", "b" and "", and an empty text yields one empty piece.
    const std::size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

std::optional<int> parseInt(std::string_view s) {
  if (s.empty()) return std::nullopt;
  bool negative = false;
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  for (char c : s)
    if (!isDigit(c)) return std::nullopt;
  std::int64_t v = 0;
  for (char c : s) {
    v = v * 10 + (c - '0');
    // Stopping here keeps a long digit run from overflowing the 64-bit value. The bound is one
    // above the int maximum so that "-2147483648" gets through; without its minus the same number
    // is refused by the range test below.
    if (v > std::int64_t(std::numeric_limits<int>::max()) + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(v);
}

std::optional<double> parseInvariantNumber(std::string_view s) {
  s = trim(s);
  if (s.empty()) return std::nullopt;
  bool negative = false;
  // One sign is taken, the leading one first: "1,234.5-" reads as -1234.5, while "+5-" keeps its
  // minus and fails the test that all of `s` was used.
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  } else if (s.back() == '+' || s.back() == '-') {
    negative = s.back() == '-';
    s.remove_suffix(1);
  }
  // Rebuild a plain "digits.digitsE±digits" text, dropping thousands separators, which may only
  // stand among the whole-number digits.
  std::string plain;
  std::size_t i = 0;
  bool digits = false;
  while (i < s.size() && (isDigit(s[i]) || s[i] == ',')) {
    if (s[i] != ',') {
      plain += s[i];
      digits = true;
    }
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    plain += '.';
    ++i;
    while (i < s.size() && isDigit(s[i])) {
      plain += s[i++];
      digits = true;
    }
  }
  if (!digits) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    bool expDigits = false;
    while (i < s.size() && isDigit(s[i])) {
      plain += s[i++];
      expDigits = true;
    }
    if (!expDigits) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  if (plain.front() == '.') plain.insert(plain.begin(), '0');
  double v = 0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
  // Digits that fit the notation can still fail here, such as "1e999", which is out of range for a
  // double.
  if (ec != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  return negative ? -v : v;
}

std::string_view dropByteOrderMark(std::string_view s) {
  if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  return s;
}

}  // namespace textrules
