// A career as plain text, for people and tests: resources, structures, skills, prices, planes
// with their data-sheet figures, and pilots with names and seats.
//
// The executable prints a new career of any nation and mode with
// `aerodrome --print-career <nation> <mode>`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The outcome of the print command: the text to print, or why the arguments were refused (each
// ends with a line break).
struct CareerPrint {
  bool ok = false;
  std::string text;
};

// The command-line names of a career: a nation ("us", "en", "rus", "ger", "jap" or 0 to 4, any
// case) as its number, and a mode ("basic" or "advanced", any case) as whether it is advanced.
// None for anything else.
[[nodiscard]] std::optional<int> ParseNationArgument(std::string_view text);
[[nodiscard]] std::optional<bool> ParseModeArgument(std::string_view text);

// The current career (`Player`) as text, one fact per line. Needs a running engine (for the plane
// templates and translations).
[[nodiscard]] std::string DescribeCareer();

// Begins a new career of `nation` ("us", "en", "rus", "ger", "jap" or 0 to 4) in `mode`
// ("basic" or "advanced") in a headless engine of its own, with the built-in content, a fixed
// seed and in-memory preferences (no save is read or written), and describes it.
[[nodiscard]] CareerPrint PrintCareer(std::string_view nation, std::string_view mode);
