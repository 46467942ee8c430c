// The mission scene flown by the game executable from a mission record: the balloon mission won
// (shot down, reward claimed with two clicks) and lost (the plane flies into the balloon). The
// runs are real processes: headless ones are checked through the mission's log lines, offscreen
// ones through the end window in their picture and scene dump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "engine/render/texture.hpp"
#include "ui/widgets_run.hpp"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the balloon mission with a script for `frames` frames ("--headless" or offscreen extras in
// `args`); true when the game exited with 0. Each run keeps its saves apart.
bool runMission(const std::string& script, std::string& log, const std::string& args = "--headless", int frames = 2400,
                const std::string& tag = "") {
  const fs::path bin = AERODROME_BINARY_DIR;
  const std::string name = script + tag;
  const fs::path out = bin / "artifacts" / ("mission_" + name + ".log");
  fs::create_directories(out.parent_path());
  const std::string fixtures = std::string(AERODROME_FIXTURES_DIR) + "/missions/";
  const std::string cmd =
      std::string(AERODROME_GL_RUN_ENV) + " AERODROME_DATA_DIR='" + (bin / ("test_data_mission_" + name)).string() +
      "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 180 '" + (bin / "aerodrome").string() + "' " + args +
      " --fixed-step --mission-record '" + fixtures + "balloon.mission.json' --script '" + fixtures + script +
      ".script' --frames " + std::to_string(frames) + " > '" + out.string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  log = readText(out);
  return rc == 0;
}

// The times of the objective checks, in log order.
std::vector<double> checkTimes(const std::string& log) {
  static const std::regex line(R"(Objective check at ([0-9]+\.[0-9]) s: (none|completed|failed))");
  std::vector<double> out;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    out.push_back(std::stod((*it)[1].str()));
  return out;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

void expectPollTimeline(const std::string& log) {
  const std::vector<double> t = checkTimes(log);
  ASSERT_FALSE(t.empty()) << log;
  EXPECT_NEAR(t[0], 7.1, 0.05) << log;
  for (std::size_t i = 1; i < t.size(); ++i) EXPECT_NEAR(t[i] - t[i - 1], 2.1, 0.05) << "check " << i << "\n" << log;
}

}  // namespace

TEST(MissionScene, BalloonShotDownAndRewardClaimedOnce) {
  std::string log;
  ASSERT_TRUE(runMission("win", log)) << log;
  EXPECT_NE(log.find("Stopped after 2400 frames"), std::string::npos) << log;
  // The claim leads through the after-mission router to the home base, which this content may
  // not hold yet: its missing-scene report is the one error allowed.
  std::string errors = log;
  if (const auto at = errors.find("error: Scene \"base\" could not be loaded"); at != std::string::npos)
    errors.erase(at, 5);
  EXPECT_EQ(errors.find("error: "), std::string::npos) << log;
  expectPollTimeline(log);
  EXPECT_GE(checkTimes(log).size(), 2u) << "the balloon is out of range at the first check\n" << log;
  EXPECT_EQ(occurrences(log, ": completed"), 1u) << log;
  EXPECT_EQ(occurrences(log, "Mission end: success"), 1u) << log;
  EXPECT_EQ(occurrences(log, "ClaimMissionReward"), 1u) << "two clicks, one claim\n" << log;
  EXPECT_EQ(log.find("Mission end: failure"), std::string::npos) << log;
  EXPECT_NE(log.find("Loading scene \"BaseLoader\""), std::string::npos) << log;
}

TEST(MissionScene, PlaneLostEndsInFailureWithoutClaim) {
  std::string log;
  ASSERT_TRUE(runMission("lose", log)) << log;
  EXPECT_NE(log.find("Stopped after 2400 frames"), std::string::npos) << log;
  EXPECT_EQ(log.find("error: "), std::string::npos) << log;
  expectPollTimeline(log);
  EXPECT_EQ(occurrences(log, "Mission end: failure: "), 1u) << log;
  EXPECT_EQ(log.find("Mission end: success"), std::string::npos) << log;
  EXPECT_EQ(log.find("ClaimMissionReward"), std::string::npos) << log;
  EXPECT_EQ(log.find(": completed"), std::string::npos) << log;
}

// The end windows as the player sees them: an offscreen run's last frames show the success
// window (before the claim) or the failure window with its reason, over the flight, and the
// other window stays shut.
TEST(MissionScene, TheEndWindowsShowInTheRenderedRuns) {
  struct Case {
    const char* script;
    int frames;
    const char* shown;
    const char* shut;
    const char* title;
  };
  for (const Case c : {Case{"win", 597, "MUI_Camera/SuccessWindow", "MUI_Camera/FailWindow", "Mission complete"},
                       Case{"lose", 900, "MUI_Camera/FailWindow", "MUI_Camera/SuccessWindow", "Mission failed"}}) {
    SCOPED_TRACE(c.script);
    const fs::path bin = AERODROME_BINARY_DIR;
    const fs::path png = bin / "artifacts" / (std::string("mission_") + c.script + "_window.png");
    const fs::path dump = bin / "artifacts" / (std::string("mission_") + c.script + "_window.tree");
    fs::remove(png);
    fs::remove(dump);
    std::string log;
    ASSERT_TRUE(runMission(c.script, log,
                           "--offscreen --screenshot '" + png.string() + "' --screenshot-frame " +
                               std::to_string(c.frames - 2) + " --dump-tree '" + dump.string() + "'",
                           c.frames, "_window"))
        << log;
    const auto tree = widgetsrun::parseDump(readText(dump));
    const auto* shown = widgetsrun::findPath(tree, c.shown);
    const auto* shut = widgetsrun::findPath(tree, c.shut);
    ASSERT_TRUE(shown && shut);
    EXPECT_TRUE(shown->active);
    EXPECT_FALSE(shut->active);
    const auto* title = widgetsrun::findPath(tree, std::string(c.shown) + "/Title");
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->active);
    EXPECT_EQ(title->text, c.title);
    if (std::string(c.script) == "win") {
      EXPECT_FALSE(widgetsrun::activeWithText(tree, "Claim reward").empty());
    } else {
      const auto* reason = widgetsrun::findPath(tree, "MUI_Camera/FailWindow/FailText");
      ASSERT_TRUE(reason);
      EXPECT_FALSE(reason->text.empty()) << "the failure window names its reason";
    }

    // The window's panel covers the middle of the picture: its warm paper colour, not the sky
    // or the grass around it.
    const std::string bytes = readText(png);
    eng::Texture2D shot(1, 1);
    ASSERT_TRUE(shot.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    const eng::Color panel = shot.getPixel(380, 380);  // left of the texts (origin bottom-left)
    EXPECT_GT(panel.r, panel.b + 0.1f) << panel.r << " " << panel.g << " " << panel.b;
    EXPECT_GT(panel.g, 0.6f);
  }
}
