// The FlightTest scene flown by the game executable with a script: boost, climb, level out and
// a long right turn. A headless run is checked through the FreeFlight log lines it writes once
// a second; an offscreen run's last frame is checked for sky above, ground below and the plane
// below the centre. The runs are real processes of the desktop build (keys and mouse; the
// script rests the pointer at the screen centre, which hands the stick over).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <span>
#include <string>

#include "engine/render/texture.hpp"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the game on FlightTest with the climb-and-turn script; true when it exited with 0. Each
// run keeps its saves apart (CTest runs both tests at once).
bool runFlight(const std::string& args, const fs::path& logFile, std::string& log) {
  const fs::path bin = AERODROME_BINARY_DIR;
  const std::string cmd = std::string(AERODROME_GL_RUN_ENV) + " AERODROME_DATA_DIR='" +
                          (bin / ("test_data_flight_" + logFile.stem().string())).string() +
                          "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 180 '" + (bin / "aerodrome").string() +
                          "' --fixed-step --scene FlightTest --script '" + AERODROME_FIXTURES_DIR +
                          "/flight/climb_turn.script' --frames 240 " + args + " > '" + logFile.string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  log = readText(logFile);
  return rc == 0;
}

struct Sample {
  float x = 0, y = 0, z = 0, pitch = 0, heading = 0, roll = 0, speed = 0;
  int steering = -1;
};

// The FreeFlight lines by whole second.
std::map<int, Sample> samples(const std::string& log) {
  static const std::regex line(
      R"(FreeFlight t=(-?[0-9.]+) pos=(-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) pitch=(-?[0-9.]+) heading=(-?[0-9.]+) )"
      R"(roll=(-?[0-9.]+) speed=(-?[0-9.]+) steering=([01]))");
  std::map<int, Sample> out;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const auto f = [&](int i) { return std::stof(m[i].str()); };
    out[static_cast<int>(std::lround(f(1)))] = {f(2), f(3), f(4), f(5), f(6), f(7), f(8), std::stoi(m[9].str())};
  }
  return out;
}

// Degrees turned from a to b, the short way round.
float turned(float a, float b) { return std::remainder(b - a, 360.0f); }

TEST(FlightTestScene, ScriptedClimbAndTurn) {
  const fs::path out = fs::path(AERODROME_BINARY_DIR) / "artifacts" / "flight_climb_turn.log";
  fs::create_directories(out.parent_path());
  std::string log;
  ASSERT_TRUE(runFlight("--headless", out, log)) << log;
  EXPECT_NE(log.find("Stopped after 240 frames"), std::string::npos) << log;
  EXPECT_EQ(log.find("error: "), std::string::npos) << log;
  EXPECT_EQ(log.find("FreeFlight lost"), std::string::npos) << log;
  const std::map<int, Sample> s = samples(log);
  ASSERT_EQ(s.size(), 8u) << "one line a second for 8 s:\n" << log;
  for (int t = 2; t <= 8; ++t) EXPECT_EQ(s.at(t).steering, 1) << "steering at t=" << t;
  EXPECT_LT(s.at(3).pitch, -10) << "the nose is up after W";
  EXPECT_GE(s.at(4).y - s.at(2).y, 10) << "and the plane climbed";
  EXPECT_GE(turned(s.at(4).heading, s.at(7).heading), 45) << "D turned it right";
  EXPECT_NEAR(s.at(8).pitch, 0, 2) << "S levelled it again";
}

TEST(FlightTestScene, TheLastFrameShowsSkyGroundAndThePlaneBelowTheCentre) {
  const fs::path out = fs::path(AERODROME_BINARY_DIR) / "artifacts" / "flight.png";
  fs::create_directories(out.parent_path());
  fs::remove(out);
  std::string log;
  ASSERT_TRUE(runFlight("--offscreen --screenshot '" + out.string() + "' --screenshot-frame 240",
                        fs::path(out.string() + ".log"), log))
      << log;
  const std::string png = readText(out);
  eng::Texture2D shot(1, 1);
  ASSERT_TRUE(shot.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size())));
  ASSERT_EQ(shot.width(), 1280);
  ASSERT_EQ(shot.height(), 720);

  // Average colour of a box of pixels (origin bottom-left).
  const auto mean = [&](int x0, int y0, int x1, int y1) {
    eng::Color sum{0, 0, 0, 0};
    int n = 0;
    for (int y = y0; y < y1; y += 4)
      for (int x = x0; x < x1; x += 4) {
        const eng::Color c = shot.getPixel(x, y);
        sum = eng::Color{sum.r + c.r, sum.g + c.g, sum.b + c.b, 0};
        ++n;
      }
    return eng::Color{sum.r / n, sum.g / n, sum.b / n, 1};
  };
  // The top band is the noon sky of the scene's weather, blue above all; the bottom band grass,
  // green above all.
  const eng::Color sky = mean(200, 560, 1080, 680);
  EXPECT_GT(sky.b, 0.8f);
  EXPECT_GT(sky.b, sky.g + 0.1f);
  EXPECT_GT(sky.g, sky.r + 0.1f);
  const eng::Color ground = mean(200, 80, 1080, 160);
  EXPECT_GT(ground.g, ground.r + 0.1f);
  EXPECT_GT(ground.g, ground.b + 0.15f);

  // The plane: pixels that are neither sky nor grass, and most of them below the centre line.
  int below = 0, above = 0;
  for (int y = 80; y < 680; y += 2)
    for (int x = 160; x < 1120; x += 2) {
      const eng::Color c = shot.getPixel(x, y);
      // The sky from zenith blue down to the paler haze at the horizon.
      const bool skyLike = c.b > 0.55f && c.b > c.r + 0.05f && c.b >= c.g;
      const bool grassLike = c.g > c.r + 0.08f && c.g > c.b + 0.12f;
      if (skyLike || grassLike) continue;
      (y < 360 ? below : above) += 1;
    }
  EXPECT_GT(below, 2000) << "a plane-sized patch below the centre";
  EXPECT_GT(below, 4 * above) << "and little of it above";
}

}  // namespace
