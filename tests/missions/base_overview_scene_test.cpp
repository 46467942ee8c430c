// The home base's airfield as the game runs it: an advanced career (3 hangars, 2 workshops, 2
// barracks, 3 fuel tanks, no balloon, no gun) opens the base overview fixture, whose base
// controller brings in the nation's base location. The run leaves a picture and its object tree:
// each kind shows its first owned places and hides the rest, every vehicle place holds one unit
// of the nation standing on the airfield, the trucks have driven off along their loop, and the
// windsock carries its chain of bones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

struct Node {
  bool active = false;
  float x = 0, y = 0, z = 0;
};

// The tree dump by full path (the first of equal paths), active in the hierarchy and position.
std::map<std::string, Node> treeNodes(const std::string& tree) {
  std::map<std::string, Node> out;
  std::istringstream lines(tree);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string path, active, pos;
    if (!std::getline(fields, path, '\t') || !std::getline(fields, active, '\t') || !std::getline(fields, pos, '\t'))
      continue;
    Node n;
    n.active = active == "1";
    std::istringstream p(pos);
    if (p >> n.x >> n.y >> n.z) out.emplace(path, n);
  }
  return out;
}

// Children of `parent` (direct ones only) by name.
std::vector<std::string> childrenOf(const std::map<std::string, Node>& nodes, const std::string& parent) {
  std::vector<std::string> out;
  const std::string prefix = parent + "/";
  for (const auto& [path, n] : nodes)
    if (path.starts_with(prefix) && path.find('/', prefix.size()) == std::string::npos)
      out.push_back(path.substr(prefix.size()));
  return out;
}

TEST(BaseOverviewScene, TheAirfieldShowsTheOwnedBuildingsAndTheNationsVehicles) {
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path fixture = fs::path(AERODROME_FIXTURES_DIR) / "base_overview";
  const fs::path career = fs::path(AERODROME_FIXTURES_DIR) / "base_play" / "career.json";
  const fs::path data = bin / "test_data_base_overview";
  const fs::path out = bin / "artifacts";
  fs::create_directories(out);
  fs::remove_all(data);
  const fs::path log = out / "base_overview.log";
  const fs::path tree = out / "base_overview.tree";
  const std::string env = std::string(AERODROME_GL_RUN_ENV) + " AERODROME_DATA_DIR='" + data.string() +
                          "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 300 '" + (bin / "aerodrome").string() +
                          "'";
  const std::string import = env + " --import-saves '" + career.string() + "' > '" + log.string() + "' 2>&1";
  ASSERT_EQ(std::system(import.c_str()), 0) << readText(log);
  const std::string run =
      env + " --offscreen --fixed-step --content '" + fixture.string() +
      "' --career en advanced --scene base_overview --frames 91 --width 1280 --height 720 --script '" +
      (fixture / "base_overview.script").string() + "' --dump-tree '" + tree.string() + "' > '" + log.string() +
      "' 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0) << readText(log);
  const std::string text = readText(log);
  EXPECT_EQ(text.find("error: "), std::string::npos) << text;
  EXPECT_EQ(text.find("warning: "), std::string::npos) << text;

  const auto nodes = treeNodes(readText(tree));
  const std::string group = "BASE_LOCATION_1(Clone)/BaseStructures";
  ASSERT_TRUE(nodes.contains(group)) << "the base controller brought in the English base";

  // Each kind: its places in listing order, the owned number of them shown.
  const struct {
    const char* kind;
    int places, owned;
  } kinds[] = {{"hangar", 4, 3},   {"workshop", 3, 2}, {"barracks", 3, 2},
               {"fuelTank", 3, 3}, {"baloon", 3, 0},   {"aa", 3, 0}};
  for (const auto& k : kinds) {
    for (int i = 0; i < k.places; ++i) {
      const std::string path = group + "/Base_" + k.kind + "_" + std::to_string(i);
      ASSERT_TRUE(nodes.contains(path)) << path;
      EXPECT_EQ(nodes.at(path).active, i < k.owned) << path;
    }
    EXPECT_FALSE(nodes.contains(group + "/Base_" + k.kind + "_" + std::to_string(k.places))) << k.kind;
  }

  // Every vehicle place holds exactly one unit of its kind, on the airfield pad (20 m); a parked
  // plane's root stands on its display stand 0.3 m higher, its wheels on the pad.
  const struct {
    const char* place;
    const char* unit;
    bool drives;
    float height;
  } vehicles[] = {{"Truck_0", "truck_1(Clone)", true, 20},
                  {"Truck_1", "truck_1(Clone)", true, 20},
                  {"Parked_0", "fighter_Grounded_1(Clone)", false, 20.3f},
                  {"Parked_1", "fighter_Grounded_1(Clone)", false, 20.3f},
                  {"Parked_2", "fighter_Grounded_1(Clone)", false, 20.3f},
                  {"GuardAA", "vehicle_aa_1(Clone)", false, 20}};
  for (const auto& v : vehicles) {
    const std::string place = group + "/BaseVehicle_" + v.place;
    ASSERT_TRUE(nodes.contains(place)) << place;
    EXPECT_EQ(childrenOf(nodes, place), std::vector<std::string>{v.unit}) << place;
    const std::string unit = place + "/" + v.unit;
    if (!nodes.contains(unit)) continue;
    const Node& u = nodes.at(unit);
    const Node& p = nodes.at(place);
    EXPECT_TRUE(u.active) << unit;
    EXPECT_NEAR(u.y, v.height, 0.1) << unit << " does not stand on the airfield";
    const float moved = std::hypot(u.x - p.x, u.z - p.z);
    if (v.drives)
      EXPECT_GT(moved, 10) << unit << " did not drive its loop";
    else
      EXPECT_LT(moved, 0.01) << unit << " left its place";
  }

  // The windsock's sleeve: four bones, each inside the one before.
  std::string bone = group + "/Windsock";
  for (int k = 0; k < 4; ++k) {
    bone += "/Windsock_bone_" + std::to_string(k);
    EXPECT_TRUE(nodes.contains(bone)) << bone;
  }

  eng::Texture2D picture(1, 1);
  const std::string png = readText(data / "Screenshots" / "base_overview.png");
  ASSERT_TRUE(picture.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size())));
  EXPECT_EQ(picture.width(), 1280);
  EXPECT_EQ(picture.height(), 720);
}

}  // namespace
