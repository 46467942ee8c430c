// Scripted runs of the executable against the real game: "dev" lines in their place after waits,
// a timed-out wait ending the run with exit code 2, --paced holding frames to real time, and
// --clock-days moving the local clock by whole days.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <tuple>

#include "engine/core/time.hpp"
#include "tests/core/run_game.hpp"

namespace fs = std::filesystem;

namespace {

class ScriptRun : public ::testing::Test {
 protected:
  ScriptRun() : dir_(fs::temp_directory_path() / ("aerodrome-script-run-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~ScriptRun() override { fs::remove_all(dir_); }

  // Runs the game headless on the menu with `script`; returns what it printed.
  std::string run(const std::string& script, const std::string& args, int* code) {
    const fs::path file = dir_ / ("run" + std::to_string(++runs_) + ".script");
    std::ofstream(file) << script;
    return coretest::runGame(dir_ / "data", "--headless --scene menu " + args + " --script '" + file.string() + "'",
                             code);
  }

  // The frame count of the run's "Stopped after N frames" line, or -1.
  static std::int64_t framesRun(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("Stopped after ([0-9]+) frames")) ? std::stoll(m[1]) : -1;
  }

  fs::path dir_;
  int runs_ = 0;
};

TEST_F(ScriptRun, DevLinesTakeTheirPlaceAfterWaits) {
  int code = -1;
  const std::string out =
      run("+1 wait scene MENU\n"
          "+0 dev screenshot _AfterWait\n"
          "+0 wait log _AfterWait.png\" skipped timeout=10\n"
          "+1 quit\n",
          "--fixed-step --dev-tools", &code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("_AfterWait.png\" skipped: this run draws nothing"), std::string::npos) << out;
  // Frame 1 finds the menu and shoots in its task phase, the log wait sees it and lets go at 2.
  EXPECT_EQ(framesRun(out), 3) << out;
}

TEST_F(ScriptRun, ATimedOutWaitEndsThePacedRunWithExitCodeTwo) {
  int code = -1;
  const auto begin = std::chrono::steady_clock::now();
  const std::string out =
      run("+1 wait active MUI_Camera/NoSuchScreen timeout=0.5\n+0 quit\n", "--fixed-step --paced --frames 2000", &code);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_EQ(code, 2) << out;
  EXPECT_NE(out.find("error: Script wait timed out: +1 wait active MUI_Camera/NoSuchScreen timeout=0.5\n"),
            std::string::npos)
      << out;
  EXPECT_GE(seconds, 0.5);
  // Paced frames last at least 1/30 s: about 15 fit into the half second, however fast they run.
  const std::int64_t frames = framesRun(out);
  EXPECT_GE(frames, 2) << out;
  EXPECT_LE(frames, 20) << out;
}

TEST_F(ScriptRun, PacedFramesLastAtLeastAThirtiethOfASecond) {
  int code = -1;
  const auto begin = std::chrono::steady_clock::now();
  const std::string out = run("30 quit\n", "--fixed-step --paced", &code);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_EQ(code, 0) << out;
  EXPECT_EQ(framesRun(out), 30) << out;
  EXPECT_GE(seconds, 29.0 / 30.0) << "30 paced frames";
}

TEST_F(ScriptRun, ClockDaysTakesWholeDaysWithinItsRange) {
  int code = -1;
  std::string out = run("2 quit\n", "--fixed-step --clock-days -3", &code);
  EXPECT_EQ(code, 0) << out;
  out = run("2 quit\n", "--fixed-step --clock-days 1000001", &code);
  EXPECT_EQ(code, 2) << out;
  EXPECT_NE(out.find("--clock-days"), std::string::npos) << out;
  out = run("2 quit\n", "--fixed-step --clock-days 1.5", &code);
  EXPECT_EQ(code, 2) << out;
}

// The clock a --clock-days run installs: the same time of day, whole calendar days away.
TEST(ClockDays, TheSystemClockReadsWholeDaysAway) {
  for (const std::int64_t days : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-40}, std::int64_t{400}}) {
    const eng::SystemClock real, moved(days);
    const eng::DateTime before = real.now();
    const eng::DateTime shifted = moved.now();
    const eng::DateTime after = real.now();
    const std::int64_t diff = eng::secondsSinceEpoch(shifted) - eng::secondsSinceEpoch(before);
    const std::int64_t slack = eng::secondsSinceEpoch(after) - eng::secondsSinceEpoch(before);
    EXPECT_GE(diff, days * 86400) << days;
    EXPECT_LE(diff, days * 86400 + slack) << days;
  }
  EXPECT_EQ(eng::SystemClock(5'000'000).dayOffset(), eng::SystemClock::kMaxDayOffset);
  EXPECT_EQ(eng::SystemClock(-5'000'000).dayOffset(), -eng::SystemClock::kMaxDayOffset);
  // Across a leap day and a year's end; the day of the week follows.
  const eng::DateTime leap = eng::addDays(eng::normalizedDate({2028, 2, 28, 23, 59, 58, 7}), 1);
  EXPECT_EQ(std::tuple(leap.year, leap.month, leap.day, leap.hour, leap.minute, leap.second, leap.millisecond),
            std::tuple(2028, 2, 29, 23, 59, 58, 7));
  EXPECT_EQ(leap.dayOfWeek, 2) << "a Tuesday";
  const eng::DateTime back = eng::addDays(eng::normalizedDate({2027, 1, 1, 8}), -1);
  EXPECT_EQ(std::tuple(back.year, back.month, back.day, back.dayOfYear), std::tuple(2026, 12, 31, 365));
}

}  // namespace
