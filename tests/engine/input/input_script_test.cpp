// Input scripts: the per-frame schedule tests and --script runs use, and how bad lines are told.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../platform/temp_dir.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/input/scripted_input.hpp"

using namespace eng;

namespace {

constexpr const char* kFlight = R"(# a short sortie
1 mouse_move 10 20
2 mouse_down 0 400 300   # press on the throttle
3 mouse_up 0
3 key_down escape
4 text Hello # world\n\b\\
5 touch_begin 2 100 100
6 touch_end 2
7 wheel -2
8 accel 0 -1 0

9 quit
)";

TEST(InputScript, EventsArriveInTheFramesTheyAreScheduledFor) {
  TestEngine e;
  ASSERT_TRUE(input::scripted().loadScriptText(kFlight, "sortie.txt"));
  e.step();  // frame 1
  EXPECT_EQ(RawInput::mousePosition(), (Vec2{10, 20}));
  EXPECT_FALSE(RawInput::mouseHeld(0));
  e.step();
  EXPECT_TRUE(RawInput::mousePressed(0));
  EXPECT_EQ(RawInput::mousePosition(), (Vec2{400, 300}));
  e.step();
  EXPECT_TRUE(RawInput::mouseReleased(0));
  EXPECT_EQ(RawInput::mousePosition(), (Vec2{400, 300})) << "a button without a position acts where the mouse is";
  EXPECT_TRUE(RawInput::keyPressed(Key::Escape));
  e.step();
  EXPECT_EQ(RawInput::typedText(), "Hello # world\n\b\\") << "text runs to the end of the line";
  e.step();
  ASSERT_EQ(RawInput::touchCount(), 1);
  EXPECT_EQ(RawInput::touch(0).fingerId, 0) << "script finger numbers are not finger ids";
  e.step();
  ASSERT_EQ(RawInput::touchCount(), 1);
  EXPECT_EQ(RawInput::touch(0).phase, FingerPhase::Ended);
  EXPECT_EQ(RawInput::touch(0).position, (Vec2{100, 100}));
  e.step();
  EXPECT_FLOAT_EQ(RawInput::mouseScroll().y, -0.2f);
  e.step();
  EXPECT_EQ(RawInput::acceleration(), (Vec3{0, -1, 0}));
  EXPECT_FALSE(e.engine().quitRequested());
  e.step();
  EXPECT_TRUE(e.engine().quitRequested());
  EXPECT_EQ(input::scripted().scheduledCount(), 0u);
}

TEST(InputScript, PastFramesRunAtTheNextOneAndLinesKeepTheirOrderWithinAFrame) {
  TestEngine e;
  e.stepFrames(5);
  ASSERT_TRUE(input::scripted().loadScriptText("3 text b\n1 text a\n6 text c\n", "late.txt"));
  e.step();  // frame 6
  EXPECT_EQ(RawInput::typedText(), "abc");
}

TEST(InputScript, EachBadLineIsReportedWithItsNumberAndNothingRuns) {
  struct Case {
    std::string line;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"x mouse_move 1 2", "expected a frame number, found \"x\""},
      {"-1 mouse_move 1 2", "expected a frame number, found \"-1\""},
      {"4", "a command must follow the frame number"},
      {"4 jump 1", "unknown command \"jump\""},
      {"4 mouse_move 1", "mouse_move needs <x> <y>"},
      {"4 mouse_move 1 two", "bad number \"two\""},
      {"4 mouse_move nan 2", "bad number \"nan\""},
      {"4 accel 0 -inf 1", "bad number \"-inf\""},
      {"4 wheel 1e39", "bad number \"1e39\""},
      {"4 mouse_down 9 1 2", "bad button \"9\""},
      {"4 touch_begin -1 1 2", "bad finger \"-1\""},
      {"4 touch_end 0 5", "touch_end needs <finger> [<x> <y>]"},
      {"4 key_down Hyperdrive", "unknown key \"Hyperdrive\""},
      {"4 text bad \\q escape", "unknown escape \"\\q\" in text"},
      {"4 quit now", "quit needs no arguments"},
      {"+x text a", "bad frame offset \"+x\" (+N counts frames after the line before)"},
      {"+-1 text a", "bad frame offset \"+-1\" (+N counts frames after the line before)"},
      {"++1 text a", "bad frame offset \"++1\" (+N counts frames after the line before)"},
      {"+ text a", "bad frame offset \"+\" (+N counts frames after the line before)"},
      {"+99999999999999999999 quit",
       "bad frame offset \"+99999999999999999999\" (+N counts frames after the line before)"},
      {"+2", "a command must follow the frame number"},
      {"4 wait", "wait needs active, scene or log"},
      {"4 wait visible Menu", "unknown wait \"visible\" (active, scene or log)"},
      {"4 wait active", "wait active needs <path>"},
      {"4 wait active # the menu", "wait active needs <path>"},
      {"4 wait scene timeout=3", "wait scene needs <scene name>"},
      {"+0 wait log   ", "wait log needs <text>"},
      {"4 wait log ended timeout=0", "bad timeout \"timeout=0\" (timeout=<seconds above 0>)"},
      {"4 wait active Menu timeout=-1", "bad timeout \"timeout=-1\" (timeout=<seconds above 0>)"},
      {"4 wait scene menu timeout=nan", "bad timeout \"timeout=nan\" (timeout=<seconds above 0>)"},
      {"4 wait scene menu timeout=", "bad timeout \"timeout=\" (timeout=<seconds above 0>)"},
      {"4 wait scene menu timeout=5s", "bad timeout \"timeout=5s\" (timeout=<seconds above 0>)"},
      {"4 click", "click needs <path>"},
      {"4 click   # nothing", "click needs <path>"},
  };
  for (const Case& c : cases) {
    TestEngine e;
    std::vector<std::string> problems;
    const std::string script = "# header\n1 text fine\n" + c.line + "\n";
    EXPECT_FALSE(input::scripted().loadScriptText(script, "bad.txt", &problems)) << c.line;
    EXPECT_EQ(problems, std::vector<std::string>{"bad.txt:3: " + c.problem}) << c.line;
    EXPECT_EQ(e.log().count("bad.txt:3: " + c.problem), 1u) << "logged as well";
    EXPECT_EQ(input::scripted().scheduledCount(), 0u) << "the good line is not scheduled either";
  }
}

TEST(InputScript, AllBadLinesAreReportedNotJustTheFirst) {
  TestEngine e;
  std::vector<std::string> problems;
  EXPECT_FALSE(input::scripted().loadScriptText("1 nope\n2 text ok\n\n3 key_down\n", "two.txt", &problems));
  EXPECT_EQ(problems,
            (std::vector<std::string>{"two.txt:1: unknown command \"nope\"", "two.txt:4: key_down needs <key>"}));
}

TEST(InputScript, LoadedFromAFileForTheExecutable) {
  TestEngine e;
  platform_test::TempDir dir;
  std::ofstream(dir / "keys.txt") << "1 key_down F5\r\n2 key_up F5\r\n";
  ASSERT_TRUE(input::loadScript(dir / "keys.txt"));
  e.step();
  EXPECT_TRUE(RawInput::keyPressed(Key::F5));
  e.step();
  EXPECT_TRUE(RawInput::keyReleased(Key::F5));

  EXPECT_FALSE(input::loadScript(dir / "missing.txt"));
  EXPECT_TRUE(e.log().contains("Cannot read the input script"));
}

}  // namespace
