// Screenshot lines of input scripts: which names a script may use, what a run that draws nothing
// does with them, and an offscreen run of the executable that writes its pictures into the data
// folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "../platform/temp_dir.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/render/texture.hpp"

using namespace eng;

namespace {

// Screenshot lines are checked at three levels: loadScriptText() accepting or refusing names, a
// stepped TestEngine that draws nothing, and the real executable started through the shell and
// judged by its exit code, log and picture files. The in-process tests share input::scripted(), so
// each builds a TestEngine before loading a script. The helper counts matches that do not overlap
// by resuming after the last one, which lets the final test demand exactly one log line per
// picture; the text sought must not be empty, or the search would never advance.
std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(ScriptScreenshot, NamesThatCouldLeaveTheFolderOrTheFileSystemAreRefused) {
  struct Case {
    std::string line;
    std::string problem;
  };
  // One character over the limit; the next test accepts 200, so both sides of the boundary are
  // held.
  const std::string tooLong(201, 'a');
  // The rows also fix which complaint wins. A slash is outside the allowed characters too, yet it
  // is reported as a path, and "a..b" is refused although each of its characters is allowed.
  const std::vector<Case> cases = {
      {"4 screenshot", "screenshot needs <name>"},
      {"4 screenshot a b", "screenshot needs <name>"},
      {"4 screenshot shots/a", "a screenshot name is a plain file name, not the path \"shots/a\""},
      {"4 screenshot /tmp/a", "a screenshot name is a plain file name, not the path \"/tmp/a\""},
      {"4 screenshot a\\b", "a screenshot name is a plain file name, not the path \"a\\b\""},
      {"4 screenshot ..", "a screenshot name may not hold \"..\": \"..\""},
      {"4 screenshot a..b", "a screenshot name may not hold \"..\": \"a..b\""},
      {"4 screenshot a*b", "bad screenshot name \"a*b\": use only letters, digits, '_', '-' and '.'"},
      {"4 screenshot $HOME", "bad screenshot name \"$HOME\": use only letters, digits, '_', '-' and '.'"},
      {"4 screenshot sch\xc3\xb6n", "bad screenshot name \"sch\xc3\xb6n\": use only letters, digits, '_', '-' and '.'"},
      {"4 screenshot " + tooLong, "a screenshot name has at most 200 characters, not 201"},
  };
  for (const Case& c : cases) {
    TestEngine e;
    std::vector<std::string> problems;
    EXPECT_FALSE(input::scripted().loadScriptText("1 text fine\n" + c.line + "\n", "shots.txt", &problems)) << c.line;
    EXPECT_EQ(problems, std::vector<std::string>{"shots.txt:2: " + c.problem}) << c.line;
    EXPECT_EQ(input::scripted().scheduledCount(), 0u) << "nothing of a refused script is scheduled";
  }
}

TEST(ScriptScreenshot, PlainNamesAreScheduledInFrameOrder) {
  TestEngine e;
  const std::string longest(200, 'z');
  ASSERT_TRUE(input::scripted().loadScriptText(
      "9 screenshot Late_one\n2 screenshot a.b-c_D9   # comment\n5 screenshot " + longest + "\n", "ok.txt"));
  // The lines were written for frames 9, 2 and 5 and come back as 2, 5, 9, with the trailing
  // comment cut from the name.
  EXPECT_EQ(input::scripted().scheduledScreenshots(), (std::vector<std::string>{"a.b-c_D9", longest, "Late_one"}));
  // The ending is appended to the whole name. Replacing what follows the first dot would turn this
  // into "a.png" and let different names collide.
  EXPECT_EQ(ScriptedInputSource::screenshotPath("a.b-c_D9").filename(), "a.b-c_D9.png");
  EXPECT_EQ(ScriptedInputSource::screenshotPath("x").parent_path().filename(), "Screenshots");
}

TEST(ScriptScreenshot, ARunThatDrawsNothingSaysSoAndTakesNone) {
  TestEngine e;
  ASSERT_TRUE(input::scripted().loadScriptText("1 screenshot first\n1 screenshot second\n2 text after\n", "h.txt"));
  e.step();
  EXPECT_EQ(e.log().count("Script screenshot \"first\" skipped: this run draws nothing"), 1u);
  EXPECT_EQ(e.log().count("Script screenshot \"second\" skipped: this run draws nothing"), 1u);
  EXPECT_TRUE(input::scripted().screenshotsTaken().empty());
  // Both pictures were dropped in frame 1, leaving only the text line of frame 2.
  EXPECT_EQ(input::scripted().scheduledCount(), 1u) << "skipped pictures do not wait for later frames";
}

// The executable offscreen over the widgets fixture: two lines of one frame (only one picture can
// wait for a frame's drawing, so the second is taken a frame later) and one of a later frame, with
// a stale file under one of the names that must not pass for this run's picture.
TEST(ScriptScreenshot, AnOffscreenRunWritesEachNamedPictureIntoTheDataFolder) {
  const std::filesystem::path bin = AERODROME_BINARY_DIR;
  platform_test::TempDir dir;
  const std::filesystem::path shots = dir / "data" / "Screenshots";
  std::filesystem::create_directories(shots);
  std::ofstream(shots / "second.png") << "left from an earlier run";
  // The pictures fall in frames 2, 3 and 4, because the second waits for the first, so quitting at
  // 6 leaves room for all of them.
  std::ofstream(dir / "shots.script") << "2 screenshot first\n2 screenshot second\n4 screenshot third-v.1\n6 quit\n";
  const std::filesystem::path logFile = dir / "run.log";
  // The data folder points into the temporary directory to keep pictures out of the user's own,
  // the audio drivers are silent ones, and the timeout turns a hang into a failure.
  const std::string cmd = std::string(AERODROME_GL_RUN_ENV) + " AERODROME_DATA_DIR='" + (dir / "data").string() +
                          "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 120 '" + (bin / "aerodrome").string() +
                          "' --offscreen --fixed-step --width 320 --height 200 --content '" + AERODROME_FIXTURES_DIR +
                          "/ui_demo' --scene UIWidgets --frames 30 --script '" + (dir / "shots.script").string() +
                          "' > '" + logFile.string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  const std::string log = platform_test::rawFile(logFile);
  // This comes before the exit code check so that a machine without GL skips the test instead of
  // failing it.
  if (log.find("No OpenGL renderer could be started") != std::string::npos) GTEST_SKIP() << "no offscreen GL here";
  ASSERT_EQ(rc, 0) << log;
  // Six, not the 30 given by --frames, shows that the script's quit line ended the run.
  EXPECT_NE(log.find("Stopped after 6 frames"), std::string::npos) << log;
  for (const char* name : {"first", "second", "third-v.1"}) {
    const std::filesystem::path file = shots / (std::string(name) + ".png");
    EXPECT_EQ(occurrences(log, "Screenshot written to \"" + file.string() + "\""), 1u) << name << "\n" << log;
    EXPECT_NE(log.find("Screenshot written to \"" + file.string() + "\" (320x200)"), std::string::npos) << log;
    const std::string bytes = platform_test::rawFile(file);
    // The 1x1 size is only a start: loading must replace it with the 320x200 checked below. The
    // stale text file would fail to load here.
    Texture2D shot(1, 1);
    ASSERT_TRUE(shot.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())))
        << name << " is a picture";
    EXPECT_EQ(shot.width(), 320) << name;
    EXPECT_EQ(shot.height(), 200) << name;
  }
  // This matches the lowercase word anywhere in the log, so a harmless message or a path
  // containing it fails the test as well.
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

}  // namespace
