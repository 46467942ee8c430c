// A --fixed-step run without --seed starts the generator from a fixed seed, so a scripted run and
// its scene dump repeat; an explicit --seed still chooses another run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/core/run_game.hpp"

namespace {

class FixedStepSeed : public ::testing::Test {
 protected:
  FixedStepSeed() : dir_(std::filesystem::temp_directory_path() / ("aerodrome-seed-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~FixedStepSeed() override { std::filesystem::remove_all(dir_); }

  // The scene dump after a short dogfight (computer pilots steer by the generator) with a
  // fresh data folder of its own.
  std::string dogfightDump(const std::string& extraArgs) {
    const std::string name = "run" + std::to_string(++runs_);
    const std::filesystem::path dump = dir_ / (name + ".txt");
    int code = -1;
    const std::string out = coretest::runGame(
        dir_ / name,
        "--headless --fixed-step --scene Dogfight --frames 150 --dump-tree '" + dump.string() + "' " + extraArgs,
        &code);
    EXPECT_EQ(code, 0) << out;
    std::ifstream in(dump);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir_;
  int runs_ = 0;
};

TEST_F(FixedStepSeed, RunsWithoutSeedRepeatAndASeedStillChoosesTheRun) {
  const std::filesystem::path binary = std::filesystem::path(AERODROME_BINARY_DIR) / "aerodrome";
  ASSERT_TRUE(std::filesystem::exists(binary)) << "build the aerodrome target first: " << binary;
  const std::string first = dogfightDump("");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(dogfightDump(""), first) << "two runs without --seed";
  EXPECT_EQ(dogfightDump("--seed 1"), first) << "the default is seed 1";
  EXPECT_NE(dogfightDump("--seed 2"), first) << "the dump depends on the generator at all";
}

}  // namespace
