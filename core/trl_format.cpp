// Composite formatting for translated patterns: "{index[,alignment][:format]}" items, "{{" and
// "}}" for braces, numbers in the invariant notation. Translation tables are data written by
// hand, so a pattern that does not fit its arguments is filled as far as it goes and reported
// to the caller instead of stopping the game.
#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/trl.hpp"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Number of characters (UTF-8 code points) of a text, for alignment.
std::size_t codePoints(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Takes bare digits without a sign, so callers split the number first. A comma goes in front of a
// digit when the count of digits from it to the end is a multiple of three: "1234567" gets one
// before the 2 and one before the 5, giving "1,234,567".
std::string group(std::string digits) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Fixed notation with `decimals` places, rounding the exact value half away from zero, as the
// invariant notation does.
std::string fixed(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  double r = std::round(std::fabs(v) * scale) / scale;
  // Scaling a huge value can overflow to infinity; the unscaled magnitude is printed then.
  if (!std::isfinite(r)) r = std::fabs(v);
  std::string s = fmt::format("{:.{}f}", r, decimals);
  // The sign is added after rounding, so -0.004 with two decimals prints "0.00" and not "-0.00".
  return (v < 0 && r != 0) ? "-" + s : s;
}

// Splits "-1234.50" into sign, whole digits and fraction digits.
struct NumberText {
  bool negative = false;
  std::string whole;
  std::string fraction;
};
// Expects plain fixed notation as fixed() writes it. Without a dot the whole text lands in `whole`
// and `fraction` stays empty, which callers use to leave out the decimal point.
NumberText splitNumber(const std::string& s) {
  NumberText t;
  std::string_view v = s;
  if (!v.empty() && v.front() == '-') {
    t.negative = true;
    v.remove_prefix(1);
  }
  const std::size_t dot = v.find('.');
  t.whole = std::string(v.substr(0, dot));
  if (dot != std::string_view::npos) t.fraction = std::string(v.substr(dot + 1));
  return t;
}

// Works on fmt's text: 1234.5 with two decimals arrives as "1.23e+03" and leaves as "1.23E+003"
// when `e` is 'E'.
std::string exponentForm(double v, int decimals, char e) {
  std::string s = fmt::format("{:.{}e}", v, decimals);
  // fmt writes e+03; the invariant notation writes E+003 (at least three exponent digits).
  const std::size_t at = s.find('e');
  // Infinity and NaN have no exponent part and are returned as fmt wrote them.
  if (at == std::string::npos) return s;
  std::string mantissa = s.substr(0, at);
  const char sign = s[at + 1];
  std::string digits = s.substr(at + 2);
  while (digits.size() < 3) digits.insert(digits.begin(), '0');
  return mantissa + e + sign + digits;
}

std::string shortest(double v) {
  std::string s = fmt::format("{}", v);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}
// A separate overload because the shortest text depends on the type: 0.1f prints "0.1" here, but
// widened to double it would print "0.10000000149011612".
std::string shortest(float v) {
  std::string s = fmt::format("{}", v);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

// A custom numeric pattern such as "0.00", "#,##0" or "0%": text before the first digit
// placeholder, the number, text after the last one. One section per sign ("pos;neg;zero").
std::optional<std::string> customNumber(double v, std::string_view format) {
  std::vector<std::string_view> sections;
  {
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
      const char c = format[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == '\\') {
        // Skips the escaped character, so "\;" does not end a section. The backslash stays in the
        // slice for the second pass to interpret.
        ++i;
      } else if (c == ';') {
        sections.push_back(format.substr(start, i - start));
        start = i + 1;
      }
    }
    // The last section is pushed even when empty, so sections[0] exists for whatever format comes
    // in.
    sections.push_back(format.substr(start));
  }
  std::string_view pattern = sections[0];
  bool writeSign = v < 0;
  if (v < 0 && sections.size() >= 2 && !sections[1].empty()) {
    pattern = sections[1];
    // A negative section expresses the sign itself: -5 with "0;(0)" gives "(5)". If that section
    // is empty, the first one is used and the minus sign is written.
    writeSign = false;
  } else if (v == 0 && sections.size() >= 3 && !sections[2].empty()) {
    pattern = sections[2];
  }

  std::string prefix, suffix;
  int minWhole = 0, minFraction = 0, maxFraction = 0;
  bool grouping = false, seenDot = false, seenDigit = false, seenZero = false;
  int percent = 0;
  // Literal text waits here until its side of the number is known: at the first placeholder it
  // moves to the prefix, and what is left after the last one becomes the suffix.
  std::string pendingLiteral;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    std::string literal;
    if (c == '0' || c == '#') {
      if (!seenDigit) prefix += pendingLiteral;
      pendingLiteral.clear();
      seenDigit = true;
      if (seenDot) {
        ++maxFraction;
        // A '0' makes the places up to its own position mandatory, while '#' only allows one more:
        // "0.0#" gives a minimum of 1 and a maximum of 2.
        if (c == '0') minFraction = maxFraction;
      } else {
        if (c == '0') seenZero = true;
        // After the first '0', a '#' counts as a required digit too: "#,##0" needs one whole
        // digit, "0##" needs three.
        if (seenZero) ++minWhole;
      }
      continue;
    }
    if (c == '.' && !seenDot) {
      seenDot = true;
      if (!seenDigit) {
        prefix += pendingLiteral;
        pendingLiteral.clear();
        // A leading dot counts as the start of the number, so in a pattern like "x.00" the text
        // before it still becomes the prefix.
        seenDigit = true;
      }
      continue;
    }
    if (c == ',' && seenDigit && !seenDot) {
      grouping = true;
      continue;
    }
    if (c == '%') {
      ++percent;
      literal = "%";
    } else if (c == '\'' || c == '"') {
      const std::size_t end = pattern.find(c, i + 1);
      literal =
          std::string(pattern.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
      // An unclosed quote takes the rest of the pattern as text and ends the loop.
      i = end == std::string_view::npos ? pattern.size() : end;
    } else if (c == '\\' && i + 1 < pattern.size()) {
      literal = std::string(1, pattern[++i]);
    } else {
      literal = std::string(1, c);
    }
    pendingLiteral += literal;
  }
  if (!seenDigit) {
    // No digit placeholder at all: the pattern is only text.
    return pendingLiteral;
  }
  suffix = pendingLiteral;
  double x = std::fabs(v);
  // Scaling comes before rounding, so the decimals apply to the percentage: 0.256 with "0.0%"
  // gives "25.6%".
  for (int p = 0; p < percent; ++p) x *= 100;
  NumberText n = splitNumber(fixed(x, maxFraction));
  // fixed() wrote maxFraction places; optional trailing zeros are removed again, so 1.5 with
  // "0.0#" goes from "1.50" to "1.5".
  while (!n.fraction.empty() && static_cast<int>(n.fraction.size()) > minFraction && n.fraction.back() == '0')
    n.fraction.pop_back();
  // A lone zero is dropped and comes back only through the padding below: 0.5 prints ".5" with
  // "#.##" but "0.50" with "0.00".
  std::string whole = n.whole == "0" ? std::string() : n.whole;
  while (static_cast<int>(whole.size()) < minWhole) whole.insert(whole.begin(), '0');
  // Grouping must follow the padding so that added zeros are grouped too: 5 with "0,000" becomes
  // "0005", then "0,005".
  if (grouping) whole = group(whole);
  std::string out = prefix;
  // Judged on the digits as printed, not on v, so -0.001 with "0.00" shows no minus sign.
  const bool isZero =
      whole.find_first_not_of("0,") == std::string::npos && n.fraction.find_first_not_of('0') == std::string::npos;
  if (writeSign && !isZero) out += '-';
  out += whole;
  if (!n.fraction.empty()) out += "." + n.fraction;
  out += suffix;
  return out;
}

// One argument formatted with a format string; std::nullopt when the format does not fit it.
std::optional<std::string> formatValue(const TrlArg::Value& value, std::string_view format) {
  // Text arguments ignore the format string, so a format on a text item is not a fault.
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  const bool isInteger = std::holds_alternative<std::int64_t>(value);
  const std::int64_t i = isInteger ? std::get<std::int64_t>(value) : 0;
  const double d = isInteger                              ? static_cast<double>(i)
                   : std::holds_alternative<float>(value) ? static_cast<double>(std::get<float>(value))
                                                          : std::get<double>(value);
  if (format.empty()) {
    if (isInteger) return std::to_string(i);
    if (const auto* f = std::get_if<float>(&value)) return shortest(*f);
    return shortest(d);
  }
  // A standard format: one letter and an optional precision of up to two digits.
  const char letter = format[0];
  const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  std::optional<int> precision;
  // "D3" and "F" are standard; "0.00" or a letter followed by something other than digits goes to
  // customNumber. The length limit also keeps the std::stoi below within range.
  bool standard = isLetter && format.size() <= 3;
  for (std::size_t k = 1; standard && k < format.size(); ++k) standard = isDigit(format[k]);
  if (!standard) return customNumber(d, format);
  if (format.size() > 1) precision = std::stoi(std::string(format.substr(1)));
  switch (letter) {
    case 'D':
    case 'd': {
      if (!isInteger) return std::nullopt;
      // Negating the smallest 64-bit integer directly would overflow, so one is added before the
      // negation and again afterwards as unsigned: -5 becomes 4, then 5.
      std::string digits = std::to_string(i < 0 ? -(i + 1) + 1ull : static_cast<unsigned long long>(i));
      while (static_cast<int>(digits.size()) < precision.value_or(0)) digits.insert(digits.begin(), '0');
      // The precision counts digits without the sign: -5 with "D3" gives "-005".
      return (i < 0 ? "-" : "") + digits;
    }
    case 'X':
    case 'x': {
      if (!isInteger) return std::nullopt;
      // Negative values print as the two's complement of the 32-bit integer they fit in.
      const std::uint64_t bits = (i < 0 && i >= INT32_MIN) ? static_cast<std::uint32_t>(static_cast<std::int32_t>(i))
                                                           : static_cast<std::uint64_t>(i);
      // The letter's case selects the case of the digits, and the precision is a minimum width:
      // 255 with "X4" gives "00FF", while -1 with "X" gives "FFFFFFFF".
      std::string s = letter == 'X' ? fmt::format("{:X}", bits) : fmt::format("{:x}", bits);
      while (static_cast<int>(s.size()) < precision.value_or(0)) s.insert(s.begin(), '0');
      return s;
    }
    case 'F':
    case 'f': return fixed(d, precision.value_or(2));
    case 'N':
    case 'n': {
      NumberText n = splitNumber(fixed(d, precision.value_or(2)));
      std::string s = n.negative ? "-" : "";
      s += group(n.whole);
      if (!n.fraction.empty()) s += "." + n.fraction;
      return s;
    }
    case 'P':
    case 'p': {
      // 0.256 gives "25.60 %": two decimals by default and a blank before the sign, unlike a
      // custom "0%" pattern.
      NumberText n = splitNumber(fixed(d * 100, precision.value_or(2)));
      std::string s = n.negative ? "-" : "";
      s += group(n.whole);
      if (!n.fraction.empty()) s += "." + n.fraction;
      return s + " %";
    }
    case 'E':
    case 'e': return exponentForm(d, precision.value_or(6), letter);
    case 'G':
    case 'g': {
      if (!precision || *precision == 0) {
        if (isInteger) return std::to_string(i);
        if (const auto* f = std::get_if<float>(&value)) return shortest(*f);
        return shortest(d);
      }
      // Here the precision means significant digits, and fmt's short exponent is kept: 1234.5 with
      // "G2" gives "1.2E+03".
      std::string s = fmt::format("{:.{}g}", d, *precision);
      for (char& c : s)
        if (c == 'e') c = letter == 'G' ? 'E' : 'e';
      return s;
    }
    case 'C':
    case 'c': {
      NumberText n = splitNumber(fixed(d, precision.value_or(2)));
      std::string s = group(n.whole);
      if (!n.fraction.empty()) s += "." + n.fraction;
      // The bytes are the UTF-8 form of the generic currency sign U+00A4. The minus goes in front
      // of it, so the digits are grouped without a sign.
      std::string signed_ = n.negative ? "-\xC2\xA4" : "\xC2\xA4";
      return signed_ + s;
    }
    default: return std::nullopt;
  }
}

}  // namespace

// Scans once from left to right, copying plain text and replacing items. Inserted argument text is
// not scanned again, so braces inside an argument stay as they are.
std::string Trl::FormatPattern(std::string_view pattern, std::span<const TrlArg> args, std::string* faultOut) {
  std::string out;
  out.reserve(pattern.size() + 16);
  std::string fault;
  // Keeps the first fault; later ones in the same pattern are dropped.
  auto note = [&](std::string what) {
    if (fault.empty()) fault = std::move(what);
  };
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '}') {
      if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
        out += '}';
        i += 2;
      } else {
        note(fmt::format("a lone '}}' at {}", i));
        out += '}';
        ++i;
      }
      continue;
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    // An item: {index[,alignment][:format]}.
    const std::size_t close = pattern.find('}', i);
    if (close == std::string_view::npos) {
      note(fmt::format("an item opened at {} is never closed", i));
      out += pattern.substr(i);
      break;
    }
    const std::string_view item = pattern.substr(i + 1, close - i - 1);
    const std::string_view asWritten = pattern.substr(i, close - i + 1);
    // Moves past the item before it is checked, so the `continue` of a rejected item cannot meet
    // the same brace again.
    i = close + 1;
    std::size_t k = 0;
    while (k < item.size() && item[k] == ' ') ++k;
    std::size_t indexStart = k;
    while (k < item.size() && isDigit(item[k])) ++k;
    // Items like "{}" or "{name}" are kept as written. The limit of six digits keeps std::stoi
    // from throwing.
    if (k == indexStart || k - indexStart > 6) {
      note(fmt::format("\"{}\" has no argument number", asWritten));
      out += asWritten;
      continue;
    }
    const int index = std::stoi(std::string(item.substr(indexStart, k - indexStart)));
    while (k < item.size() && item[k] == ' ') ++k;
    int alignment = 0;
    bool bad = false;
    if (k < item.size() && item[k] == ',') {
      ++k;
      while (k < item.size() && item[k] == ' ') ++k;
      bool negative = false;
      if (k < item.size() && item[k] == '-') {
        negative = true;
        ++k;
      }
      const std::size_t alignStart = k;
      while (k < item.size() && isDigit(item[k])) ++k;
      if (k == alignStart || k - alignStart > 4) {
        bad = true;
      } else {
        alignment = std::stoi(std::string(item.substr(alignStart, k - alignStart)));
        if (negative) alignment = -alignment;
      }
      while (k < item.size() && item[k] == ' ') ++k;
    }
    std::string_view format;
    // After index and alignment only a ':' may follow. The format after it is taken with its
    // blanks, and an empty one acts like none.
    if (!bad && k < item.size()) {
      if (item[k] == ':')
        format = item.substr(k + 1);
      else
        bad = true;
    }
    if (bad) {
      note(fmt::format("\"{}\" is not a valid item", asWritten));
      out += asWritten;
      continue;
    }
    if (index < 0 || index >= static_cast<int>(args.size())) {
      note(fmt::format("\"{}\" asks for argument {} of {}", asWritten, index, args.size()));
      out += asWritten;
      continue;
    }
    auto text = formatValue(args[index].value(), format);
    if (!text) {
      note(fmt::format("\"{}\" does not fit its argument", asWritten));
      out += asWritten;
      continue;
    }
    // The width is a minimum and longer text is not cut. "42" becomes "   42" with {0,5} and "42
    // " with {0,-5}.
    const std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
    const std::size_t length = codePoints(*text);
    if (length < width) {
      const std::string pad(width - length, ' ');
      *text = alignment < 0 ? *text + pad : pad + *text;
    }
    out += *text;
  }
  // Written on success too, so an empty string tells the caller that the pattern fitted.
  if (faultOut) *faultOut = fault;
  return out;
}
