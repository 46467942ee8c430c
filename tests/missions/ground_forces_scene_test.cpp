// The ground-forces fixture as the game runs it: a train on its railway, a convoy let in once the
// roads have registered, three enemy ships on their formation's route and a boat on a neutral one,
// seen from a fixed camera. One offscreen run takes a picture soon after the start and one once the
// units have moved, and leaves its object tree: the units must have driven or sailed, keeping to
// their roads, and the two pictures must differ where they went and nowhere else.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/texture.hpp"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Pos {
  float x = 0, y = 0, z = 0;
};

// The tree dump's top-level objects by name (clones repeat a name), in dump order.
std::map<std::string, std::vector<Pos>> topLevelObjects(const std::string& tree) {
  std::map<std::string, std::vector<Pos>> out;
  std::istringstream lines(tree);
  std::string line;
  while (std::getline(lines, line)) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string path = line.substr(0, tab);
    if (path.find('/') != std::string::npos) continue;
    const auto tab2 = line.find('\t', tab + 1);
    if (tab2 == std::string::npos) continue;
    std::istringstream p(line.substr(tab2 + 1));
    Pos pos;
    if (p >> pos.x >> pos.y >> pos.z) out[path].push_back(pos);
  }
  return out;
}

bool loadPng(const fs::path& file, eng::Texture2D& into) {
  const std::string bytes = readText(file);
  return into.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

float distance2D(const Pos& a, const Pos& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(GroundForcesScene, UnitsMoveAlongTheirRoadsAndRoutesAndThePicturesShowIt) {
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path fixture = fs::path(AERODROME_FIXTURES_DIR) / "ground_forces";
  const fs::path data = bin / "test_data_ground_forces";
  const fs::path out = bin / "artifacts";
  fs::create_directories(out);
  fs::remove_all(data);
  const fs::path log = out / "ground_forces.log";
  const fs::path tree = out / "ground_forces.tree";
  const std::string cmd = std::string(AERODROME_GL_RUN_ENV) + " AERODROME_DATA_DIR='" + data.string() +
                          "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 300 '" + (bin / "aerodrome").string() +
                          "' --offscreen --fixed-step --content '" + fixture.string() +
                          "' --scene ground_forces --frames 601 --script '" +
                          (fixture / "ground_forces.script").string() + "' --dump-tree '" + tree.string() + "' > '" +
                          log.string() + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << readText(log);
  const std::string text = readText(log);
  EXPECT_EQ(text.find("error: "), std::string::npos) << text;
  EXPECT_EQ(text.find("warning: "), std::string::npos) << text;

  // ---- the object tree after 600 frames ----
  const auto objects = topLevelObjects(readText(tree));
  const auto one = [&](const std::string& name) -> Pos {
    const auto it = objects.find(name);
    if (it == objects.end() || it->second.empty()) {
      ADD_FAILURE() << "no object " << name;
      return {};
    }
    return it->second.front();
  };
  const auto count = [&](const std::string& name) {
    const auto it = objects.find(name);
    return it == objects.end() ? 0 : static_cast<int>(it->second.size());
  };

  // The train: five cars on the railway (x 0 to 20 m over this stretch), the locomotive well north
  // of the setup's place (z -450), each car south of the one it follows at about a car's length.
  const Pos loco = one("trainLocomotive_1(Clone)");
  EXPECT_GT(loco.z, -450 + 100) << "the locomotive drove north along the railway";
  EXPECT_EQ(count("trainTender_1(Clone)"), 1);
  EXPECT_EQ(count("trainBoxWagon_1(Clone)"), 2);
  EXPECT_EQ(count("trainFlatWagon_1(Clone)"), 1);
  std::vector<Pos> cars = {loco, one("trainTender_1(Clone)")};
  for (const Pos& p :
       objects.count("trainBoxWagon_1(Clone)") ? objects.at("trainBoxWagon_1(Clone)") : std::vector<Pos>{})
    cars.push_back(p);
  for (const Pos& car : cars) {
    EXPECT_GT(car.x, -15);
    EXPECT_LT(car.x, 35) << "a car left the railway";
  }
  const Pos tender = one("trainTender_1(Clone)");
  EXPECT_LT(tender.z, loco.z);
  EXPECT_GT(distance2D(tender, loco), 8);
  EXPECT_LT(distance2D(tender, loco), 16) << "the tender keeps to the locomotive";

  // The convoy: four vehicles, all on the road (x -260 to -200 over its southern half).
  EXPECT_EQ(count("convoyAmmoTruck_1(Clone)") + count("truck_1(Clone)"), 4) << "the convoy spawned";
  for (const char* name : {"convoyAmmoTruck_1(Clone)", "truck_1(Clone)"}) {
    if (!objects.count(name)) continue;
    for (const Pos& v : objects.at(name)) {
      EXPECT_GT(v.x, -275) << name << " left the road";
      EXPECT_LT(v.x, -190) << name << " left the road";
    }
  }

  // The ships sailed from where the scene put them, at sea level; the boat too.
  const struct {
    const char* name;
    Pos start;
  } sailors[] = {{"destroyer_0", {620, 0, -600}},
                 {"destroyer_1", {700, 0, -650}},
                 {"destroyer_2", {660, 0, -550}},
                 {"boat", {380, 0, -400}}};
  for (const auto& s : sailors) {
    const Pos now = one(s.name);
    EXPECT_GT(distance2D(now, s.start), 50) << s.name << " did not move";
    EXPECT_NEAR(now.y, 0, 0.01) << s.name;
    EXPECT_GT(now.x, 300) << s.name << " ran aground";
  }

  // ---- the two pictures ----
  eng::Texture2D early(1, 1), late(1, 1);
  ASSERT_TRUE(loadPng(data / "Screenshots" / "ground_forces_60.png", early)) << text;
  ASSERT_TRUE(loadPng(data / "Screenshots" / "ground_forces_600.png", late)) << text;
  ASSERT_EQ(early.width(), 1280);
  ASSERT_EQ(late.height(), 720);
  // The camera looks straight down from 900 m over (120, -450) with a 40 degree field of view:
  // 1.099 pixels a metre, north up, east to the right.
  const float ppm = 360.0f / (900.0f * std::tan(20.0f * 3.14159265f / 180.0f));
  // Pixels that changed between the pictures inside a world rectangle.
  const auto changed = [&](float x0, float x1, float z0, float z1) {
    int n = 0;
    const int px0 = static_cast<int>(640 + (x0 - 120) * ppm), px1 = static_cast<int>(640 + (x1 - 120) * ppm);
    const int py0 = static_cast<int>(360 + (z0 + 450) * ppm), py1 = static_cast<int>(360 + (z1 + 450) * ppm);
    for (int py = std::max(py0, 0); py < std::min(py1, 720); ++py)
      for (int px = std::max(px0, 0); px < std::min(px1, 1280); ++px) {
        // py counts up from the bottom edge, as z grows northward.
        const eng::Color a = early.getPixel(px, py), b = late.getPixel(px, py);
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.1f) ++n;
      }
    return n;
  };
  const int train = changed(-20, 50, -770, -130), convoy = changed(-280, -180, -770, -130),
            ships = changed(320, 700, -770, -130), field = changed(-160, -60, -770, -130),
            east = changed(120, 260, -770, -130);
  std::printf("changed pixels: railway %d, road %d, sea %d, empty field %d and %d\n", train, convoy, ships, field,
              east);
  EXPECT_GT(train, 50) << "the train's move does not show";
  EXPECT_GT(convoy, 15) << "the convoy's move does not show";
  EXPECT_GT(ships, 1000) << "the ships' move does not show";
  EXPECT_LE(field, 3) << "the empty field between the roads changed";
  EXPECT_LE(east, 3) << "the empty field east of the railway changed";
}

}  // namespace
