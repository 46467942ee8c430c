// Small text rules shared by the configuration, translation and settings readers: trimming,
// case-free comparison of ASCII keys, and strict number reading that never throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textrules {

// True for the blanks the readers trim: space, tab, CR, LF, vertical tab, form feed.
[[nodiscard]] constexpr bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
// `s` without blanks at both ends (a view into `s`).
[[nodiscard]] std::string_view trim(std::string_view s);
// ASCII case-free equality ("GameID" == "gameid").
[[nodiscard]] bool equalsIgnoreCase(std::string_view a, std::string_view b);
// ASCII case-free prefix test.
[[nodiscard]] bool startsWithIgnoreCase(std::string_view s, std::string_view prefix);
// ASCII case-free suffix test.
[[nodiscard]] bool endsWithIgnoreCase(std::string_view s, std::string_view suffix);
[[nodiscard]] std::string toLower(std::string_view s);
// Pieces of `s` between every `sep` (empty pieces kept).
[[nodiscard]] std::vector<std::string_view> split(std::string_view s, char sep);
// A 32-bit integer: optional sign, decimal digits, nothing else; std::nullopt otherwise
// (also on overflow).
[[nodiscard]] std::optional<int> parseInt(std::string_view s);
// A number in the invariant notation: surrounding blanks, a leading or trailing sign, digits
// with "," thousands separators, "." decimal point and an exponent are accepted.
[[nodiscard]] std::optional<double> parseInvariantNumber(std::string_view s);
// Drops a leading UTF-8 byte-order mark (U+FEFF).
[[nodiscard]] std::string_view dropByteOrderMark(std::string_view s);

}  // namespace textrules
