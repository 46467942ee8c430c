// The stored careers from the command line, for people and tests:
//
//   aerodrome --print-save <nation> <mode>
//   aerodrome --import-saves FILE
//   aerodrome --career <nation> <mode> ...
//
// --print-save reads the nation save from the data folder's encrypting preferences store (nothing
// is written back) and describes it as --print-career describes a new career, followed by the
// economy extras (tokens, boosters, gold bank, achievement counters). --import-saves writes the
// saves of a GameplayCloudSave file (the text the cloud keeps as its "gameplay" save) into that
// store, as a cloud restore does. --career picks a career before the first scene, as a nation
// button of the nation choice does.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct SavePrint {
  int exitCode = 0;  // 0, 1 when there is no readable save, 2 for refused arguments
  std::string text;  // what to print (stdout on success, stderr otherwise), ending in a line break
};

// `nation` is "us", "en", "rus", "ger", "jap" or 0 to 4; `mode` "basic" or "advanced" (any case).
// Runs a headless engine of its own over the built-in content and the real preferences of the
// data folder (AERODROME_DATA_DIR when set).
[[nodiscard]] SavePrint PrintSave(std::string_view nation, std::string_view mode);

// The economy extras of the career in memory, one line each: "Tokens: <held> (<kind> <count>,
// ...)", "Boosters: <kind> <minutes left> min, ..." (running ones only), "Gold bank: <gold>" and
// "Achievement counters: ...".
[[nodiscard]] std::string DescribeEconomyExtras();

// Why `text` is not a GameplayCloudSave this build can import (not a JSON object of texts, no
// known save in it, or a save of another save version); none when it is one.
[[nodiscard]] std::optional<std::string> GameplaySaveProblem(const std::string& text);

// Reads `file` whole and, when it is an importable GameplayCloudSave, replaces the stored careers
// by its saves through the cloud import, in a headless engine of its own over the data folder's
// preferences. Exit code 0 with a line naming the imported saves, else 1 with the reason; the
// store is left untouched unless everything checked.
[[nodiscard]] SavePrint ImportSaves(const std::filesystem::path& file);

// A career named on the command line.
struct CareerChoice {
  int nation = 0;
  bool advanced = false;
};
// The choice of `nation` and `mode` (as for PrintSave); none, with the reason in `why`, for
// anything else.
[[nodiscard]] std::optional<CareerChoice> ParseCareerChoice(std::string_view nation, std::string_view mode,
                                                            std::string& why);
// Sets the mode and the nation (that nation's stored career of the mode is loaded, or a new one
// begins) and rebuilds the claimed achievements, as a nation button does. Needs a running engine.
void ChooseCareer(const CareerChoice& choice);
