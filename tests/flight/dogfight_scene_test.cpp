// The Dogfight scene flown by the game executable: four fighters a side under computer pilots,
// headless with a fixed step and a seed. Each run must end by itself with the free flight's over
// line well inside ten minutes of game time; the same seed must give the same FreeFlight lines
// and the same final scene again; a seed that is not a whole number of the generator's range is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "core/run_game.hpp"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct DogfightRun {
  int rc = -1;
  std::string log;
  std::string tree;  // the scene as the last frame left it (--dump-tree)
};

// One headless run of up to 36000 frames (20 minutes of game time); `tag` keeps its saves and
// log apart from the other runs (CTest runs the tests at once).
DogfightRun runDogfight(int seed, const std::string& tag) {
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path logFile = bin / "artifacts" / ("dogfight_" + tag + ".log");
  const fs::path treeFile = bin / "artifacts" / ("dogfight_" + tag + ".tree");
  fs::create_directories(logFile.parent_path());
  const std::string cmd = "AERODROME_DATA_DIR='" + (bin / ("test_data_dogfight_" + tag)).string() +
                          "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 600 '" + (bin / "aerodrome").string() +
                          "' --headless --fixed-step --seed " + std::to_string(seed) +
                          " --scene Dogfight --frames 36000 --dump-tree '" + treeFile.string() + "' > '" +
                          logFile.string() + "' 2>&1";
  DogfightRun r;
  r.rc = std::system(cmd.c_str());
  r.log = readText(logFile);
  r.tree = readText(treeFile);
  return r;
}

// Every line the free flight wrote, in order.
std::vector<std::string> freeFlightLines(const std::string& log) {
  static const std::regex line(R"(FreeFlight[^\n]*)");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    out.push_back(it->str());
  return out;
}

// The run ended by itself, one side winning with survivors, within ten minutes of game time.
void expectVictory(const DogfightRun& r) {
  ASSERT_EQ(r.rc, 0) << r.log;
  EXPECT_EQ(r.log.find("error: "), std::string::npos) << r.log;
  static const std::regex over(R"(FreeFlight over t=([0-9]+\.[0-9]) winner=(friend|enemy) left=([0-9]+)\n)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.log, m, over)) << r.log;
  const double t = std::stod(m[1].str());
  const int left = std::stoi(m[3].str());
  EXPECT_LE(t, 600.0) << "the fight lasted longer than ten minutes";
  EXPECT_GT(t, 2.0) << "over before the first wave could have come";
  EXPECT_GE(left, 1);
  EXPECT_LE(left, 4);
  // The run stopped at the over line, long before the frame limit: t seconds at 30 frames each.
  static const std::regex stopped(R"(Stopped after ([0-9]+) frames)");
  std::smatch s;
  ASSERT_TRUE(std::regex_search(r.log, s, stopped)) << r.log;
  EXPECT_LT(std::stol(s[1].str()), 36000);
  EXPECT_NEAR(static_cast<double>(std::stol(s[1].str())) / 30.0, t, 0.2);
  EXPECT_EQ(freeFlightLines(r.log).size(), 1u) << "no plane of its own: the over line only\n" << r.log;
}

TEST(DogfightScene, SeedOneEndsInAVictoryAndRepeatsExactly) {
  auto second = std::async(std::launch::async, [] { return runDogfight(1, "seed1b"); });
  const DogfightRun a = runDogfight(1, "seed1a");
  const DogfightRun b = second.get();
  expectVictory(a);
  expectVictory(b);
  EXPECT_EQ(freeFlightLines(a.log), freeFlightLines(b.log));
  // Down to every survivor's and wreck's last position.
  EXPECT_FALSE(a.tree.empty());
  EXPECT_EQ(a.tree, b.tree);
}

TEST(DogfightScene, SeedTwoEndsInAVictory) { expectVictory(runDogfight(2, "seed2")); }

TEST(DogfightScene, SeedsThatAreNoWholeNumberOfTheRangeAreRefused) {
  const fs::path data = fs::path(AERODROME_BINARY_DIR) / "test_data_dogfight_badseed";
  for (const char* bad : {"x", "-1", "1.5", "4294967296", "''", "' 7'"}) {
    int rc = 0;
    const std::string out =
        coretest::runGame(data, std::string("--headless --frames 1 --scene Dogfight --seed ") + bad, &rc);
    EXPECT_EQ(rc, 2) << bad << ": " << out;
    EXPECT_NE(out.find("--seed"), std::string::npos) << bad << ": the message names the option\n" << out;
    EXPECT_EQ(out.find("Loading scene"), std::string::npos) << bad << ": no run\n" << out;
  }
  int rc = -1;
  const std::string out = coretest::runGame(data, "--headless --frames 3 --scene Dogfight --seed 4294967295", &rc);
  EXPECT_EQ(rc, 0) << out;
}

}  // namespace
