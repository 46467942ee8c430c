// The buildings and vehicles of a home base (ids 400 to 499): the places the career's structures
// take on the airfield, and the nation's units that stand or drive there.
//
//   structures  4 hangars and 3 each of workshops, barracks, fuel tanks, observation balloons
//               and anti-aircraft guns, every one a BaseStructure of its kind that can be hit;
//               the base shows as many of each kind as the career owns, the first ones listed
//               first, and a mission over the base removes the others;
//   vehicles    two trucks on a loop round the apron, three fighters parked before the hangars
//               and an anti-aircraft lorry that counts among the base's objective structures,
//               each a BaseVehicle the player's nation fills with its own unit;
//   windsock    a mast with a sleeve of four nested bones.
// All stand under one group on the airfield pad (20 m), clear of the hangar the base screen
// shows at the pad's centre; the layout is the same for every nation, only the paint differs.
#include <array>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/terrain/terrain_content.hpp"

namespace terrain {
namespace {

using json = nlohmann::ordered_json;

constexpr int kFirstId = 400, kLastId = 499;
constexpr float kPadHeight = 20;

// The nations' short names, indexed by the row's nation number, as the unit materials name them.
constexpr std::array<const char*, 5> kNationCodes = {"us", "en", "rus", "ger", "jap"};

struct Place {
  float x, z, yaw;
};

struct Structure {
  const char* kind;               // eBuilding name
  const char* model;              // Models/Units/<model>
  std::array<float, 3> collider;  // box size, standing on the ground
  float lift;                     // height of the model above the ground (balloons)
  std::vector<Place> places;      // in registration order: the first ones show first
};

std::vector<Structure> structures() {
  return {
      {"hangar", "BaseHangar", {24, 10, 20}, 0, {{45, 100, 180}, {75, 100, 180}, {105, 100, 180}, {135, 100, 180}}},
      {"workshop", "BaseWorkshop", {14, 6, 10}, 0, {{-45, 100, 180}, {-65, 100, 180}, {-85, 100, 180}}},
      {"barracks", "BaseBarracks", {24, 4.5f, 7}, 0, {{-120, 40, 90}, {-132, 40, 90}, {-144, 40, 90}}},
      {"fuelTank", "BaseFuelTank", {7, 6, 7}, 0, {{165, 20, 0}, {165, 32, 0}, {165, 44, 0}}},
      {"baloon", "Balloon", {6, 6, 12}, 30, {{-60, 220, 30}, {0, 230, 0}, {60, 220, -30}}},
      {"aa", "BaseAAGun", {5.4f, 3, 5.4f}, 0, {{-170, -30, 200}, {180, -30, 160}, {0, 180, 0}}},
  };
}

json vec(float x, float y, float z) { return json::array({x, y, z}); }

}  // namespace

std::string baseStructureObjects(const Row& row) {
  if (!row.base) return {};
  const std::string nation = row.id >= 0 && row.id < static_cast<int>(kNationCodes.size())
                                 ? kNationCodes[static_cast<std::size_t>(row.id)]
                                 : std::string("en");
  const json paint = {"UNITS/Materials/Land_" + nation};
  const json dark = {"UNITS/Materials/Dark"};
  std::vector<json> objects;
  int id = kFirstId;
  const int group = id++;
  objects.push_back({{"id", group}, {"name", "BaseStructures"}, {"parent", 1}, {"position", vec(0, kPadHeight, 0)}});
  const auto meshes = [&](int parent, const std::string& model, float lift) {
    for (const char* part : {"body", "detail"})
      objects.push_back({{"id", id++},
                         {"name", part},
                         {"parent", parent},
                         {"position", vec(0, lift, 0)},
                         {"components",
                          {{{"type", "MeshFilter"}, {"mesh", "Models/Units/" + model + "#" + part}},
                           {{"type", "MeshRenderer"}, {"materials", std::string(part) == "body" ? paint : dark}}}}});
  };

  for (const Structure& s : structures()) {
    int n = 0;
    for (const Place& p : s.places) {
      const int self = id++;
      objects.push_back(
          {{"id", self},
           {"name", std::string("Base_") + s.kind + "_" + std::to_string(n++)},
           {"parent", group},
           {"layer", "Hull"},
           {"position", vec(p.x, 0, p.z)},
           {"rotation", vec(0, p.yaw, 0)},
           {"components",
            {{{"type", "BaseStructure"}, {"buildingType", s.kind}},
             {{"type", "Hull"}, {"hullType", "building"}, {"party", "friend"}, {"radarType", "none"}, {"maxHP", 400}},
             {{"type", "BoxCollider"},
              {"center", vec(0, s.lift + s.collider[1] / 2, 0)},
              {"size", vec(s.collider[0], s.collider[1], s.collider[2])}}}}});
      meshes(self, s.model, s.lift);
    }
  }

  // The trucks' loop round the apron, in driving order.
  const int track = id++;
  const std::vector<std::array<float, 2>> loop = {{-120, -60}, {120, -60},  {140, -35},
                                                  {120, -15},  {-120, -15}, {-140, -35}};
  json nodes = json::array();
  std::vector<json> nodeObjects;
  for (std::size_t k = 0; k < loop.size(); ++k) {
    nodes.push_back({{"ref", id}});
    nodeObjects.push_back({{"id", id++},
                           {"name", "BaseTrack_" + std::to_string(k)},
                           {"parent", track},
                           {"position", vec(loop[k][0], 0, loop[k][1])}});
  }
  objects.push_back({{"id", track},
                     {"name", "BaseTrack"},
                     {"parent", group},
                     {"components", {{{"type", "Track"}, {"point", nodes}}}}});
  objects.insert(objects.end(), nodeObjects.begin(), nodeObjects.end());

  struct Vehicle {
    const char* name;
    const char* unit;  // eqType name
    Place at;
    bool onTrack, addFactory;
  };
  const Vehicle vehicles[] = {
      {"Truck_0", "truck", {-120, -60, 90}, true, false},
      {"Truck_1", "truck", {120, -15, 270}, true, false},
      {"Parked_0", "fighter_Grounded", {45, 70, 180}, false, false},
      {"Parked_1", "fighter_Grounded", {75, 70, 180}, false, false},
      {"Parked_2", "fighter_Grounded", {105, 70, 180}, false, false},
      {"GuardAA", "vehicle_aa", {-30, 150, 180}, false, true},
  };
  for (const Vehicle& v : vehicles) {
    json c = {{"type", "BaseVehicle"}, {"unitType", v.unit}, {"addFactory", v.addFactory}};
    if (v.onTrack) c["track"] = {{"ref", track}, {"component", "Track"}};
    objects.push_back({{"id", id++},
                       {"name", std::string("BaseVehicle_") + v.name},
                       {"parent", group},
                       {"position", vec(v.at.x, 0, v.at.z)},
                       {"rotation", vec(0, v.at.yaw, 0)},
                       {"components", {c}}});
  }

  // The windsock: the mast, then the sleeve's bones, each nested in the one before and a little
  // narrower, the first at the top of the mast.
  constexpr int kBones = 4;
  const int mast = id++;
  json bones = json::array();
  for (int k = 1; k <= kBones; ++k) bones.push_back({{"ref", mast + k}});
  objects.push_back({{"id", mast},
                     {"name", "Windsock"},
                     {"parent", group},
                     {"position", vec(200, 0, 60)},
                     {"components",
                      {{{"type", "MeshFilter"}, {"mesh", "Models/Units/WindsockMast#detail"}},
                       {{"type", "MeshRenderer"}, {"materials", dark}},
                       {{"type", "Windsock"}, {"bones", bones}}}}});
  // Each segment is 12 % narrower than the one before; the scale nests, so a bone carries the
  // ratio to its parent.
  constexpr float kTaper = 0.88f;
  int parent = mast;
  for (int k = 0; k < kBones; ++k) {
    const int bone = id++;
    const float ratio = k == 0 ? 1.0f : kTaper;
    objects.push_back({{"id", bone},
                       {"name", "Windsock_bone_" + std::to_string(k)},
                       {"parent", parent},
                       {"position", k == 0 ? vec(0, 7.6f, 0) : vec(0, 0, -1.5f)},
                       {"scale", vec(ratio, ratio, 1)},
                       {"components",
                        {{{"type", "MeshFilter"}, {"mesh", "Models/Units/WindsockSegment#body"}},
                         {{"type", "MeshRenderer"}, {"materials", {"UNITS/Materials/Windsock"}}}}}});
    parent = bone;
  }

  std::string out;
  for (const json& o : objects) {
    if (o["id"].get<int>() > kLastId) break;
    out += ",\n  " + o.dump();
  }
  return out;
}

}  // namespace terrain
