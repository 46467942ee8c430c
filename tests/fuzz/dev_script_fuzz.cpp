// An input script with its "dev" lines (--dev-tools): any text is split without a fault, a text
// with a bad line gives no commands, the rest keeps every line (so the script reader's line
// numbers stay) and every command names a line of the text, in script order. Without
// --dev-tools no command is ever taken. The script reader then takes the rest and the commands
// without a fault: a refused script schedules nothing, and a few frames of it run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/testing_helper.hpp"
#include "engine/input/scripted_input.hpp"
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
                             [](const DevCommand& a, const DevCommand& b) { return a.line < b.line; }),
              "the commands are not in script order");

  // A source of its own, so nothing of an earlier input is still scheduled.
  eng::ScriptedInputSource source;
  std::vector<eng::ScriptCall> calls;
  int called = 0;
  for (const DevCommand& c : dev.commands) calls.push_back({c.line, {c.frame, c.relative}, [&called] { ++called; }});
  std::vector<std::string> problems;
  const bool loaded = source.loadScriptText(dev.rest, "fuzz", &problems, std::move(calls));
  fuzz::check(loaded == problems.empty(), "the script reader's answer and its problems disagree");
  if (!loaded) fuzz::check(source.scheduledCount() == 0, "a refused script scheduled lines");
  std::vector<eng::InputEvent> events;
  for (int i = 0; i < 3; ++i) source.poll(events);
  fuzz::check(called <= static_cast<int>(dev.commands.size()), "a dev line ran twice");

  const DevScript refused = TestingHelper::SplitDevScript(text, "fuzz", false);
  fuzz::check(refused.commands.empty(), "dev lines were taken outside a development run");
  fuzz::check(refused.rest == dev.rest, "the rest of the script depends on the development run");
  return 0;
}
