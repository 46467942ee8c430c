// The --print-mission command of the game executable: every nation, mode and campaign kind
// generates (after 3 and 9 finished missions), refused arguments say why, and a written record
// flies headless in the mission scene up to its first objective check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Files of this test process: a full test run may run the same test in another process at once.
std::string own(const std::string& tag) { return tag + "_" + std::to_string(getpid()); }

// Runs the game with these arguments; the exit code, and the output in `out`.
int runGame(const std::string& args, const std::string& tag, std::string& out) {
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path log = bin / "artifacts" / ("print_mission_" + own(tag) + ".log");
  const fs::path data = bin / ("test_data_print_mission_" + own(tag));
  fs::create_directories(log.parent_path());
  const std::string cmd = "AERODROME_DATA_DIR='" + data.string() +
                          "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 300 '" + (bin / "aerodrome").string() +
                          "' " + args + " > '" + log.string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  out = readText(log);
  // The output travels in the failure messages; the files would only pile up.
  std::error_code ec;
  fs::remove(log, ec);
  fs::remove_all(data, ec);
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace

TEST(PrintMission, EveryNationModeAndCampaignGenerates) {
  for (const char* nation : {"us", "en", "rus", "ger", "jap"})
    for (const char* mode : {"basic", "advanced"})
      for (const char* campaign : {"0", "1", "2", "3", "4", "5", "auto"})
        for (const char* finished : {"3", "9"}) {
          const std::string args =
              std::string("--print-mission ") + nation + " " + mode + " " + campaign + " " + finished;
          std::string out;
          ASSERT_EQ(runGame(args, "all", out), 0) << args << "\n" << out;
          EXPECT_NE(out.find("location: "), std::string::npos) << args << "\n" << out;
          EXPECT_NE(out.find("\nbriefing:\n"), std::string::npos) << args << "\n" << out;
          EXPECT_EQ(out.find("location: -1"), std::string::npos) << args << "\n" << out;
          EXPECT_EQ(out.find("error: "), std::string::npos) << args << "\n" << out;
        }
}

TEST(PrintMission, ArgumentsAndSeed) {
  std::string a, b, out;
  ASSERT_EQ(runGame("--print-mission ger advanced 3 9 --mission-index 4 --seed 11", "seed_a", a), 0) << a;
  ASSERT_EQ(runGame("--print-mission ger advanced 3 9 --mission-index 4 --seed 11", "seed_b", b), 0) << b;
  EXPECT_EQ(a, b) << "the same seed gives the same mission";
  EXPECT_NE(a.find("campaign: 3 Attack, mission 4\n"), std::string::npos) << a;
  EXPECT_EQ(runGame("--print-mission xx basic 2 9", "bad_nation", out), 2) << out;
  EXPECT_NE(out.find("unknown nation \"xx\""), std::string::npos) << out;
  EXPECT_EQ(runGame("--print-mission en basic 6 9", "bad_campaign", out), 2) << out;
  EXPECT_NE(out.find("unknown campaign \"6\""), std::string::npos) << out;
  EXPECT_EQ(runGame("--print-mission en basic 2 -1", "bad_finished", out), 2) << out;
}

TEST(PrintMission, WrittenRecordFliesToItsFirstObjectiveCheck) {
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path record = bin / "artifacts" / ("print_mission_record_" + own("fly") + ".json");
  fs::create_directories(record.parent_path());
  fs::remove(record);
  std::string out;
  ASSERT_EQ(
      runGame("--print-mission en advanced 3 9 --mission-index 0 --seed 3 --write-mission '" + record.string() + "'",
              "write", out),
      0)
      << out;
  ASSERT_TRUE(fs::exists(record)) << out;
  const std::string flown = "--headless --fixed-step --frames 420 --mission-record '" + record.string() + "'";
  ASSERT_EQ(runGame(flown, "fly", out), 0) << out;
  EXPECT_NE(out.find("Objective check at 7.1 s"), std::string::npos) << out;
  EXPECT_EQ(out.find("error: "), std::string::npos) << out;
  fs::remove(record);
}
