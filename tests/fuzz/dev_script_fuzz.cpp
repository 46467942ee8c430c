// The "dev" lines of an input script (--dev-tools): any text is split without a fault, a text
// with a bad line gives no commands, the rest keeps every line (so the script reader's line
// numbers stay) and every command names a line of the text. Without --dev-tools no command is
// ever taken.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/testing_helper.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::engine();
  fuzz::resetStatics();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  const std::string text = fuzz::text(data, size);
  const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;

  const DevScript dev = TestingHelper::SplitDevScript(text, "fuzz", true);
  fuzz::check(dev.problems.empty() || dev.commands.empty(), "a script with a bad dev line still gave commands");
  fuzz::check(std::count(dev.rest.begin(), dev.rest.end(), '\n') == lines - 1,
              "the rest of the script lost or gained lines");
  for (const DevCommand& c : dev.commands) {
    fuzz::check(c.line >= 1 && c.line <= lines, "a command names no line of the script");
    fuzz::check(c.frame >= 0, "a command runs at a negative frame");
  }
  fuzz::check(std::is_sorted(dev.commands.begin(), dev.commands.end(),
                             [](const DevCommand& a, const DevCommand& b) { return a.frame < b.frame; }),
              "the commands are not in frame order");

  const DevScript refused = TestingHelper::SplitDevScript(text, "fuzz", false);
  fuzz::check(refused.commands.empty(), "dev lines were taken outside a development run");
  fuzz::check(refused.rest == dev.rest, "the rest of the script depends on the development run");
  return 0;
}
