// A development run of the game as a tester starts it: the script's sweep pictures the menu at
// every test resolution with and without the interface, each picture at its resolution's size;
// without --dev-tools the same script is refused before anything runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>

#include "engine/render/texture.hpp"
#include "ui/mui_scaling.hpp"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The share of the picture's pixels that have its most common colour.
double commonestColourShare(const eng::Texture2D& picture) {
  std::map<std::uint32_t, std::size_t> counts;
  const auto pixels = picture.pixels32();
  for (const auto& p : pixels)
    ++counts[(std::uint32_t{p.r} << 24) | (std::uint32_t{p.g} << 16) | (std::uint32_t{p.b} << 8) | p.a];
  std::size_t most = 0;
  for (const auto& [colour, n] : counts) most = std::max(most, n);
  return pixels.empty() ? 0 : static_cast<double>(most) / static_cast<double>(pixels.size());
}

std::string gameCommand(const fs::path& data, const std::string& args, const fs::path& log) {
  const fs::path bin = AERODROME_BINARY_DIR;
  return std::string(AERODROME_GL_RUN_ENV) + " AERODROME_DATA_DIR='" + data.string() +
         "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 300 '" + (bin / "aerodrome").string() + "' " + args +
         " > '" + log.string() + "' 2>&1";
}

TEST(DevToolsRun, TheSweepPicturesEveryTestResolutionWithAndWithoutTheInterface) {
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path script = fs::path(AERODROME_FIXTURES_DIR) / "dev_tools" / "all_resolutions.script";
  // Named by the process: full test runs of the shared build may overlap, and the pictures and
  // the log of one run must not mix with another's.
  const std::string runId = std::to_string(getpid());
  const fs::path data = bin / ("test_data_dev_tools_" + runId);
  const fs::path out = bin / "artifacts";
  fs::create_directories(out);
  fs::remove_all(data);
  const fs::path log = out / ("dev_tools_" + runId + ".log");

  const std::string refused = gameCommand(data, "--offscreen --fixed-step --script '" + script.string() + "'", log);
  EXPECT_NE(std::system(refused.c_str()), 0);
  EXPECT_NE(readText(log).find("\"dev\" lines run only in a development run (--dev-tools)"), std::string::npos)
      << readText(log);
  EXPECT_FALSE(fs::exists(data / "Screenshots"));

  const std::string run =
      gameCommand(data, "--offscreen --fixed-step --dev-tools --script '" + script.string() + "'", log);
  ASSERT_EQ(std::system(run.c_str()), 0) << readText(log);
  const std::string text = readText(log);
  EXPECT_EQ(text.find("error: "), std::string::npos) << text;

  std::size_t files = 0;
  for ([[maybe_unused]] const auto& f : fs::directory_iterator(data / "Screenshots")) ++files;
  EXPECT_EQ(files, 2 * MUI_setup_Scaler::testResolutions.size()) << "no picture besides the sweep's";
  for (const TestResolutionConfig& r : MUI_setup_Scaler::testResolutions) {
    EXPECT_NE(text.find("Resolution changed to " + std::to_string(r.width) + "x" + std::to_string(r.height) + " " +
                        r.screenshotName),
              std::string::npos)
        << r.screenshotName;
    for (const bool ui : {true, false}) {
      const fs::path file =
          data / "Screenshots" / ("Screenshot_0001_" + r.screenshotName + (ui ? "_UI" : "_NoUI") + ".png");
      const std::string png = readText(file);
      ASSERT_FALSE(png.empty()) << file;
      eng::Texture2D picture(1, 1);
      ASSERT_TRUE(picture.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()))) << file;
      EXPECT_EQ(picture.width(), r.width) << file;
      EXPECT_EQ(picture.height(), r.height) << file;
      // The menu stands on a plain background: without the interface nothing else is left.
      const double plain = commonestColourShare(picture);
      if (ui) {
        EXPECT_LT(plain, 0.9) << file << ": the interface is missing";
      } else {
        EXPECT_GT(plain, 0.999) << file << ": the interface still shows";
      }
    }
  }
  // Eighteen large pictures: kept only when something above failed.
  if (!::testing::Test::HasFailure()) {
    fs::remove_all(data);
    fs::remove(log);
  }
}

}  // namespace
