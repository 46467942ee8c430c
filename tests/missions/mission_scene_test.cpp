// The mission scene flown by the game executable from a mission record: the balloon mission won
// (shot down, reward claimed with two clicks) and lost (the plane flies into the balloon). The
// runs are real headless processes; they are checked through the mission's log lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the balloon mission with a script for 2400 frames; true when the game exited with 0. Each
// run keeps its saves apart.
bool runMission(const std::string& script, std::string& log) {
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path out = bin / "artifacts" / ("mission_" + script + ".log");
  fs::create_directories(out.parent_path());
  const std::string fixtures = std::string(AERODROME_FIXTURES_DIR) + "/missions/";
  const std::string cmd =
      std::string(AERODROME_GL_RUN_ENV) + " AERODROME_DATA_DIR='" + (bin / ("test_data_mission_" + script)).string() +
      "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 180 '" + (bin / "aerodrome").string() +
      "' --headless --fixed-step --mission-record '" + fixtures + "balloon.mission.json' --script '" + fixtures +
      script + ".script' --frames 2400 > '" + out.string() + "' 2>&1";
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
  EXPECT_EQ(log.find("error: "), std::string::npos) << log;
  expectPollTimeline(log);
  EXPECT_GE(checkTimes(log).size(), 2u) << "the balloon is out of range at the first check\n" << log;
  EXPECT_EQ(occurrences(log, ": completed"), 1u) << log;
  EXPECT_EQ(occurrences(log, "Mission end: success"), 1u) << log;
  EXPECT_EQ(occurrences(log, "ClaimMissionReward"), 1u) << "two clicks, one claim\n" << log;
  EXPECT_EQ(log.find("Mission end: failure"), std::string::npos) << log;
  EXPECT_NE(log.find("Loading scene \"menu\""), std::string::npos) << log;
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
