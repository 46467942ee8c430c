// The stored career of one nation and mode as text, for people and tests:
//
//   aerodrome --print-save <nation> <mode>
//
// Reads the nation save from the data folder's encrypting preferences store (nothing is written
// back) and describes it as --print-career describes a new career.
#pragma once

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
