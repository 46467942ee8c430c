// Shared set-up of the fuzz targets (tests/fuzz/<reader>_fuzz.cpp, one libFuzzer target each).
//
// A target runs millions of inputs in one process, so the engine is made once: a TestEngine over
// the built-in content (headless, fake clock, in-memory preference stores, log captured, so
// nothing is printed per input). Before each input a target calls beginInput(), which empties
// the log capture and forgets the once-only warnings, so every input is read as in a fresh run
// and the capture does not grow. A broken promise ends the run through fail(), which prints
// what broke and the log lines of the input, then aborts: libFuzzer keeps that input as the
// reproducer.
//
// The played career is the state the save readers are fuzzed against: every part of the
// nation save holds a value a new career does not have.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class TestEngine;
}

namespace fuzz {

// The process's engine, made on the first call.
eng::TestEngine& engine();
// Before every input: the log capture emptied and the once-only warnings forgotten.
void beginInput();
// Prints `what` and the current input's log lines, then aborts.
[[noreturn]] void fail(std::string_view what);
inline void check(bool ok, std::string_view what) {
  if (!ok) fail(what);
}
inline std::string text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Every static of the career, its extras, the saves, the configuration and the translations
// back to program start (the lists the unit tests keep, so a new static is reset here too).
void resetStatics();

// A new advanced "us" career (generator seeded with 7), then played a little: resources,
// structures, skills, upgrades, a wounded pilot, a booster, a daily challenge, tokens, the gold
// bank, achievement counters, campaign progress and community-campaign bookkeeping.
void playCareer();

// The texts of the encrypting store under the career keys (common and the ten nation keys);
// absent keys are left out.
std::map<std::string, std::string> storedSaves();
void restoreSaves(const std::map<std::string, std::string>& saves);

// The range promises of a career in memory, checked after any reader took a text: resources,
// structures and counts never below 0, commander and pilot skills and upgrade levels within
// 0..5, sortie fuel never negative.
void checkCareerRanges(std::string_view reader);

// The nation save promise for `text` stored under the current key, on the career `before`
// (the current career's text): a text that loads writes back a text that loads to itself; one
// that does not load leaves the career as it was.
void checkNationText(const std::string& text, const std::string& before);

// Splits `s` at every `sep` (an empty piece after a trailing separator included).
std::vector<std::string> split(std::string_view s, char sep);

}  // namespace fuzz
