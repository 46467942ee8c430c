// The FlightTest scene flown by the game executable with a strafing script: the Camel dives at
// the enemy truck with the trigger held, and its guns destroy it. The run is a real process of
// the desktop build; the scene as it stood when the run ended tells what is left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// True when the scene dump has a line for a root object of that name.
bool hasRoot(const std::string& tree, const std::string& name) {
  const std::string line = name + "\t";
  return tree.starts_with(line) || tree.find("\n" + line) != std::string::npos;
}

TEST(FlightTestStrafe, HoldingFireInADiveDestroysTheTruck) {
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path dir = bin / "artifacts";
  fs::create_directories(dir);
  const fs::path logFile = dir / "flight_strafe.log";
  const fs::path treeFile = dir / "flight_strafe_tree.txt";
  fs::remove(treeFile);
  const std::string cmd = std::string(AERODROME_GL_RUN_ENV) + " AERODROME_DATA_DIR='" +
                          (bin / "test_data_flight_strafe").string() +
                          "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 180 '" + (bin / "aerodrome").string() +
                          "' --headless --fixed-step --scene FlightTest --script '" + AERODROME_FIXTURES_DIR +
                          "/flight/strafe_truck.script' --frames 360 --dump-tree '" + treeFile.string() + "' > '" +
                          logFile.string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  const std::string log = readText(logFile);
  ASSERT_EQ(rc, 0) << log;
  EXPECT_NE(log.find("Stopped after 360 frames"), std::string::npos) << log;
  EXPECT_EQ(log.find("error: "), std::string::npos) << log;
  EXPECT_EQ(log.find("FreeFlight lost"), std::string::npos) << "the plane pulled out of the dive\n" << log;

  const std::string tree = readText(treeFile);
  ASSERT_TRUE(hasRoot(tree, "FriendTruck")) << "the dump lists the scene's targets:\n" << tree;
  EXPECT_TRUE(hasRoot(tree, "Gun")) << "the anti-aircraft gun off the line of fire is untouched";
  EXPECT_FALSE(hasRoot(tree, "Truck")) << "the truck under fire was destroyed\n" << log;
}

}  // namespace
