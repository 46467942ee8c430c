// Builds the low-poly models of the ground, sea and lighter-than-air units, one binary glTF file
// per model, into <out>/Models/Units/<name>.glb, and writes <out>/Models/Units/GENERATED.txt last
// so the build knows the set is complete.
//
// Every model has two nodes at its origin: "body", the part a unit template paints in its
// nation's colour, and "detail" (tracks, wheels, guns, funnels, rigging), painted dark. The
// nations share the models and differ only by those materials, so the set stays small. A unit's
// origin is where it stands: on the ground, or at the waterline for a ship; lighter-than-air
// units are centred on their envelope. Parts are boxes; sizes are metres, z points forward.
//
// The output is deterministic: same program, same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tools/common/glb_file.hpp"

namespace {

using tools::V3;

using tools::Box;

struct ModelSpec {
  const char* name;
  std::vector<Box> body;
  std::vector<Box> detail;
};

// Four wheels (or bogies) of a road or rail vehicle, `track` apart, at the given axle positions.
std::vector<Box> wheels(float track, float diameter, float width, std::initializer_list<float> axles) {
  std::vector<Box> out;
  for (float z : axles)
    for (float side : {-0.5f, 0.5f}) out.push_back({{side * track, diameter / 2, z}, {width, diameter, diameter}});
  return out;
}

std::vector<Box> join(std::vector<Box> a, const std::vector<Box>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A barrel pointing forward and up, drawn as steps (boxes stay axis-aligned).
std::vector<Box> raisedBarrel(V3 from, int steps, float step, float thickness) {
  std::vector<Box> out;
  for (int i = 0; i < steps; ++i) {
    const auto f = static_cast<float>(i);
    out.push_back({{from.x, from.y + f * step, from.z + f * step}, {thickness, step * 1.2f, step * 1.2f}});
  }
  return out;
}

// The lorry chassis, cab and wheels every road vehicle but the tank is built on.
std::vector<Box> lorryChassis() {
  return join({{{0, 0.75f, 0}, {2.0f, 0.3f, 5.6f}}}, wheels(2.1f, 0.9f, 0.3f, {1.8f, -0.6f, -1.9f}));
}
const Box kCab{{0, 1.6f, 1.9f}, {2.0f, 1.4f, 1.5f}};

// A ship's gun turret with its barrels, on the deck at height y.
std::vector<Box> turret(float z, float y, float size, bool aft) {
  const float dir = aft ? -1.0f : 1.0f;
  return {{{0, y + size * 0.3f, z}, {size, size * 0.6f, size}},
          {{0, y + size * 0.35f, z + dir * size}, {size * 0.2f, size * 0.15f, size * 1.2f}}};
}

std::vector<ModelSpec> models() {
  std::vector<ModelSpec> m;
  // Land vehicles.
  m.push_back({"Tank",
               {{{0, 1.3f, 0}, {2.3f, 1.5f, 5.2f}}, {{0, 2.35f, 0.3f}, {1.3f, 0.6f, 1.6f}}},
               {{{-1.3f, 0.75f, 0}, {0.6f, 1.5f, 6.2f}},
                {{1.3f, 0.75f, 0}, {0.6f, 1.5f, 6.2f}},
                {{0, 2.35f, 1.8f}, {0.18f, 0.18f, 1.6f}}}});
  m.push_back({"AAGun",
               {{{0, 0.25f, 0}, {2.6f, 0.5f, 2.6f}}, {{0, 1.1f, 0.5f}, {1.6f, 1.1f, 0.12f}}},
               join({{{0, 0.9f, 0}, {0.6f, 0.8f, 0.6f}}}, raisedBarrel({0, 1.4f, 0.4f}, 6, 0.35f, 0.2f))});
  m.push_back({"AATruck",
               {kCab, {{0, 1.2f, -0.8f}, {2.2f, 0.5f, 3.4f}}},
               join(lorryChassis(), raisedBarrel({0, 1.9f, -0.8f}, 5, 0.35f, 0.18f))});
  m.push_back({"Truck", {kCab, {{0, 1.9f, -0.8f}, {2.2f, 1.8f, 3.6f}}}, lorryChassis()});
  m.push_back({"AmmoTruck",
               {kCab, {{0, 1.0f, -0.8f}, {2.2f, 0.2f, 3.6f}}},
               join(lorryChassis(), {{{-0.5f, 1.45f, -0.1f}, {0.9f, 0.7f, 1.2f}},
                                     {{0.5f, 1.45f, -0.1f}, {0.9f, 0.7f, 1.2f}},
                                     {{0, 1.45f, -1.6f}, {1.8f, 0.7f, 1.2f}}})});
  m.push_back({"FuelTruck", {kCab, {{0, 1.75f, -0.8f}, {1.9f, 1.5f, 3.6f}}}, lorryChassis()});
  // Rail vehicles: each is one car of a train; the train's cars are chained behind its locomotive
  // about 10 m apart (centre to centre), so every car stays under 10 m long.
  m.push_back({"Locomotive",
               {{{0, 2.1f, 1.0f}, {1.7f, 1.7f, 6.0f}}, {{0, 2.5f, -3.0f}, {2.8f, 2.6f, 2.2f}}},
               join({{{0, 1.0f, 0}, {2.6f, 0.4f, 9.4f}}, {{0, 3.4f, 3.2f}, {0.5f, 1.0f, 0.5f}}},
                    wheels(1.6f, 1.4f, 0.25f, {3.0f, 1.0f, -1.0f, -3.0f}))});
  const auto wagonChassis = join({{{0, 1.0f, 0}, {2.6f, 0.3f, 9.0f}}}, wheels(1.6f, 0.9f, 0.25f, {3.2f, -3.2f}));
  m.push_back(
      {"Tender", {{{0, 1.9f, 0}, {2.8f, 1.5f, 8.4f}}}, join(wagonChassis, {{{0, 2.75f, 0}, {2.4f, 0.4f, 7.6f}}})});
  m.push_back({"BoxWagon", {{{0, 2.4f, 0}, {2.9f, 2.5f, 8.8f}}}, wagonChassis});
  m.push_back(
      {"FuelWagon", {{{0, 2.3f, 0}, {2.4f, 2.2f, 8.2f}}}, join(wagonChassis, {{{0, 3.55f, 0}, {0.8f, 0.3f, 0.8f}}})});
  m.push_back({"FlatWagon", {{{0, 1.25f, 0}, {2.9f, 0.2f, 9.0f}}}, wagonChassis});
  // Boats and ships, from the waterline up (the hull reaches below it).
  m.push_back({"Boat",
               {{{0, 0.3f, 0}, {3.0f, 1.4f, 12.0f}}, {{0, 1.5f, -1.0f}, {2.0f, 1.0f, 3.5f}}},
               {{{0, 1.35f, 3.8f}, {0.3f, 0.3f, 1.6f}}, {{0, 2.6f, -1.0f}, {0.15f, 2.2f, 0.15f}}}});
  m.push_back({"Cutter",
               {{{0, 0.5f, 0}, {6.0f, 3.0f, 30.0f}}, {{0, 3.0f, -2.0f}, {4.0f, 2.0f, 8.0f}}},
               join({{{0, 4.5f, 0.5f}, {1.2f, 2.5f, 1.5f}}, {{0, 6.5f, 3.0f}, {0.25f, 7.0f, 0.25f}}},
                    turret(10.0f, 2.0f, 1.6f, false))});
  m.push_back({"Destroyer",
               {{{0, 1.0f, 0}, {9.0f, 5.0f, 95.0f}}, {{0, 5.0f, 20.0f}, {6.0f, 3.0f, 14.0f}}},
               join(join({{{0, 7.5f, 8.0f}, {2.0f, 4.0f, 2.5f}},
                          {{0, 7.5f, 0}, {2.0f, 4.0f, 2.5f}},
                          {{0, 7.5f, -8.0f}, {2.0f, 4.0f, 2.5f}}},
                         turret(36.0f, 3.5f, 3.0f, false)),
                    turret(-36.0f, 3.5f, 3.0f, true))});
  m.push_back({"Cruiser",
               {{{0, 1.5f, 0}, {16.0f, 8.0f, 150.0f}}, {{0, 8.0f, 22.0f}, {10.0f, 5.0f, 22.0f}}},
               join(join(join({{{0, 12.0f, 4.0f}, {3.5f, 6.0f, 4.0f}},
                               {{0, 12.0f, -8.0f}, {3.5f, 6.0f, 4.0f}},
                               {{0, 17.0f, 26.0f}, {0.5f, 14.0f, 0.5f}}},
                              turret(52.0f, 5.5f, 5.0f, false)),
                         turret(42.0f, 7.0f, 5.0f, false)),
                    turret(-52.0f, 5.5f, 5.0f, true))});
  m.push_back({"Carrier",
               {{{0, 2.0f, 0}, {22.0f, 10.0f, 180.0f}}, {{0, 7.5f, 0}, {28.0f, 1.0f, 190.0f}}},
               {{{11.0f, 12.0f, 10.0f}, {5.0f, 8.0f, 24.0f}}, {{11.0f, 18.0f, 12.0f}, {2.5f, 5.0f, 3.0f}}}});
  m.push_back({"CargoShip",
               {{{0, 1.5f, 0}, {15.0f, 8.0f, 110.0f}}, {{0, 8.0f, -30.0f}, {12.0f, 5.0f, 14.0f}}},
               {{{0, 13.0f, -34.0f}, {3.0f, 6.0f, 3.0f}},
                {{0, 12.0f, 25.0f}, {0.5f, 14.0f, 0.5f}},
                {{0, 12.0f, -5.0f}, {0.5f, 14.0f, 0.5f}},
                {{0, 6.5f, 10.0f}, {10.0f, 2.0f, 24.0f}}}});
  // Turret units. The fixed base, the part that turns and the part that pitches are separate
  // models, each with its origin at its pivot, so a unit template stacks them on the nodes its
  // turret turns: the anti-aircraft gun (base, mount turning on the base, barrel pitching on the
  // mount's trunnions, muzzle 3.3 m ahead of them), the machine-gun nest (a ring of sandbags
  // and a post, the gun pitching on the post, muzzle 1.4 m ahead), the field gun (carriage,
  // barrel with its cradle, muzzle 2.7 m ahead) and the searchlight (base, lamp in its yoke).
  m.push_back({"FlakBase", {{{0, 0.2f, 0}, {3.0f, 0.4f, 3.0f}}}, {{{0, 0.65f, 0}, {0.7f, 0.5f, 0.7f}}}});
  m.push_back({"FlakMount",
               {{{0, 0.35f, 0}, {1.6f, 0.7f, 1.4f}}, {{0, 0.95f, 0.8f}, {1.8f, 1.1f, 0.08f}}},
               {{{-0.5f, 0.75f, 0}, {0.15f, 0.6f, 0.6f}}, {{0.5f, 0.75f, 0}, {0.15f, 0.6f, 0.6f}}}});
  m.push_back({"FlakBarrel", {{{0, 0, -0.2f}, {0.5f, 0.5f, 1.4f}}}, {{{0, 0, 1.6f}, {0.18f, 0.18f, 3.4f}}}});
  m.push_back({"MgNest",
               {{{0, 0.4f, 1.6f}, {3.6f, 0.8f, 0.6f}},
                {{0, 0.4f, -1.6f}, {3.6f, 0.8f, 0.6f}},
                {{1.6f, 0.4f, 0}, {0.6f, 0.8f, 2.6f}},
                {{-1.6f, 0.4f, 0}, {0.6f, 0.8f, 2.6f}}},
               {{{0, 0.5f, 0}, {0.2f, 1.0f, 0.2f}}}});
  m.push_back({"MgGun",
               {{{0, 0, 0}, {0.3f, 0.3f, 0.9f}}, {{0.25f, -0.1f, 0}, {0.2f, 0.25f, 0.3f}}},
               {{{0, 0, 0.9f}, {0.08f, 0.08f, 1.0f}}}});
  m.push_back({"FieldGun",
               {{{0, 1.0f, 0.6f}, {1.8f, 1.2f, 0.08f}}, {{0, 0.6f, 0}, {1.8f, 0.2f, 0.3f}}},
               join({{{0, 0.35f, -1.5f}, {0.3f, 0.2f, 2.6f}}}, wheels(1.9f, 1.2f, 0.15f, {0}))});
  m.push_back({"FieldGunBarrel", {{{0, 0, 0.2f}, {0.4f, 0.35f, 1.2f}}}, {{{0, 0, 1.4f}, {0.16f, 0.16f, 2.6f}}}});
  m.push_back({"Searchlight", {{{0, 0.2f, 0}, {1.4f, 0.4f, 1.4f}}}, {{{0, 0.55f, 0}, {0.3f, 0.3f, 0.3f}}}});
  m.push_back({"SearchlightLamp",
               {{{0, 0, 0}, {1.0f, 1.0f, 0.9f}}},
               {{{0, 0, 0.47f}, {0.9f, 0.9f, 0.05f}},
                {{-0.6f, 0, 0}, {0.1f, 0.3f, 0.3f}},
                {{0.6f, 0, 0}, {0.1f, 0.3f, 0.3f}}}});
  // Lighter than air: the observation balloon with its basket below, and the airship.
  m.push_back({"Balloon",
               {{{0, 0, 0}, {5.0f, 5.0f, 12.0f}}, {{0, 0, 0}, {3.6f, 6.2f, 10.0f}}, {{0, 0, 0}, {6.2f, 3.6f, 10.0f}}},
               {{{0, -7.0f, 0.5f}, {1.4f, 1.2f, 1.4f}},
                {{0, -4.2f, 0.5f}, {0.06f, 5.0f, 0.06f}},
                {{0, 2.6f, -6.0f}, {0.2f, 2.4f, 2.4f}},
                {{-2.6f, -0.6f, -6.0f}, {2.4f, 0.2f, 2.4f}},
                {{2.6f, -0.6f, -6.0f}, {2.4f, 0.2f, 2.4f}}}});
  m.push_back(
      {"Zeppelin",
       {{{0, 0, 0}, {16.0f, 16.0f, 120.0f}}, {{0, 0, 0}, {12.0f, 19.0f, 104.0f}}, {{0, 0, 0}, {19.0f, 12.0f, 104.0f}}},
       {{{0, -10.5f, 30.0f}, {3.0f, 2.5f, 10.0f}},
        {{0, -10.5f, -25.0f}, {3.0f, 2.5f, 8.0f}},
        {{0, 10.0f, -54.0f}, {0.6f, 8.0f, 12.0f}},
        {{0, -10.0f, -54.0f}, {0.6f, 8.0f, 12.0f}},
        {{-11.0f, 0, -54.0f}, {8.0f, 0.6f, 12.0f}},
        {{11.0f, 0, -54.0f}, {8.0f, 0.6f, 12.0f}}}});
  // The home base's buildings, standing on the airfield with their doors toward +z, and its
  // windsock. The sock is a chain of bones: the mast carries the first sleeve segment at its
  // top, and every segment the next one 1.5 m behind it, each with its origin at its front
  // ring, so a template that nests them can swing the sleeve bone by bone in the wind.
  m.push_back({"BaseHangar",
               {{{0, 3.5f, 0}, {24.0f, 7.0f, 20.0f}},
                {{0, 7.6f, 0}, {20.0f, 1.2f, 20.4f}},
                {{0, 8.7f, 0}, {13.0f, 1.0f, 20.6f}},
                {{0, 9.5f, 0}, {6.0f, 0.6f, 20.8f}}},
               {{{0, 3.0f, 10.1f}, {18.0f, 6.0f, 0.3f}}, {{0, 0.1f, 13.0f}, {18.0f, 0.2f, 6.0f}}}});
  m.push_back({"BaseWorkshop",
               {{{0, 2.5f, 0}, {14.0f, 5.0f, 10.0f}}, {{0, 5.3f, 0}, {12.0f, 0.6f, 10.4f}}},
               {{{-3.0f, 1.6f, 5.1f}, {3.2f, 3.2f, 0.2f}},
                {{3.0f, 3.2f, 5.1f}, {5.0f, 1.0f, 0.2f}},
                {{5.0f, 7.5f, -3.0f}, {0.8f, 4.0f, 0.8f}}}});
  m.push_back({"BaseBarracks",
               {{{0, 1.8f, 0}, {24.0f, 3.6f, 7.0f}}, {{0, 3.9f, 0}, {24.4f, 0.6f, 5.0f}}},
               {{{0, 1.1f, 3.55f}, {1.4f, 2.2f, 0.2f}},
                {{-7.0f, 2.2f, 3.55f}, {6.0f, 0.8f, 0.2f}},
                {{7.0f, 2.2f, 3.55f}, {6.0f, 0.8f, 0.2f}}}});
  m.push_back(
      {"BaseFuelTank",
       {{{0, 3.5f, 0}, {6.0f, 5.0f, 4.2f}}, {{0, 3.5f, 0}, {4.2f, 5.0f, 6.0f}}, {{0, 3.5f, 0}, {5.2f, 5.4f, 5.2f}}},
       {{{0, 0.5f, 0}, {7.0f, 1.0f, 7.0f}},
        {{3.2f, 3.2f, 0}, {0.2f, 5.4f, 0.6f}},
        {{0, 0.9f, 4.2f}, {0.4f, 0.4f, 3.0f}}}});
  m.push_back({"BaseAAGun",
               join({{{0, 0.5f, 2.4f}, {5.4f, 1.0f, 0.8f}},
                     {{0, 0.5f, -2.4f}, {5.4f, 1.0f, 0.8f}},
                     {{2.4f, 0.5f, 0}, {0.8f, 1.0f, 4.0f}},
                     {{-2.4f, 0.5f, 0}, {0.8f, 1.0f, 4.0f}}},
                    {{{0, 0.9f, 0}, {1.4f, 0.6f, 1.2f}}}),
               join({{{0, 1.5f, 0}, {0.5f, 0.8f, 0.5f}}}, raisedBarrel({0, 1.9f, 0.3f}, 6, 0.4f, 0.2f))});
  m.push_back({"WindsockMast", {{{0, 0.15f, 0}, {1.2f, 0.3f, 1.2f}}}, {{{0, 4.0f, 0}, {0.15f, 8.0f, 0.15f}}}});
  m.push_back({"WindsockSegment", {{{0, 0, -0.75f}, {0.8f, 0.8f, 1.5f}}}, {{{0, 0, -0.02f}, {0.86f, 0.86f, 0.04f}}}});
  return m;
}

const float kColours[][4] = {
    {0.45f, 0.46f, 0.36f, 1},  // body: the unit templates paint it in the nation's colour
    {0.20f, 0.20f, 0.21f, 1},  // detail: dark metal
};

// ---- binary glTF writing ----

using tools::Bin;
using tools::num;

// glTF is right-handed: our z is negated on the way out (the importer negates it back).
std::vector<std::uint8_t> buildGlb(const ModelSpec& spec) {
  Bin bin;
  std::string meshesJson, accessorsJson, viewsJson, nodesJson;
  int accessor = 0, view = 0;
  const auto addView = [&](std::size_t offset, std::size_t length, int target) {
    if (!viewsJson.empty()) viewsJson += ",";
    viewsJson += "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                 ",\"byteLength\":" + std::to_string(length) + ",\"target\":" + std::to_string(target) + "}";
    return view++;
  };
  const auto addAccessor = [&](int v, int count, const char* type, int componentType, const std::string& extra) {
    if (!accessorsJson.empty()) accessorsJson += ",";
    accessorsJson += "{\"bufferView\":" + std::to_string(v) + ",\"componentType\":" + std::to_string(componentType) +
                     ",\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"" + extra + "}";
    return accessor++;
  };
  const struct {
    const char* name;
    const std::vector<Box>* boxes;
  } parts[] = {{"body", &spec.body}, {"detail", &spec.detail}};
  for (int pi = 0; pi < 2; ++pi) {
    const auto& boxes = *parts[pi].boxes;
    const tools::BoxMesh geometry(boxes);
    const std::vector<float>& pos = geometry.pos;
    const std::vector<float>& nor = geometry.nor;
    const std::vector<std::uint16_t>& idx = geometry.idx;
    const V3 lo = geometry.lo, hi = geometry.hi;
    const int count = static_cast<int>(pos.size() / 3);
    bin.align();
    std::size_t off = bin.bytes.size();
    for (float f : pos) bin.put(f);
    const int pa = addAccessor(addView(off, pos.size() * 4, 34962), count, "VEC3", 5126,
                               ",\"min\":[" + num(lo.x) + "," + num(lo.y) + "," + num(lo.z) + "],\"max\":[" +
                                   num(hi.x) + "," + num(hi.y) + "," + num(hi.z) + "]");
    off = bin.bytes.size();
    for (float f : nor) bin.put(f);
    const int na = addAccessor(addView(off, nor.size() * 4, 34962), count, "VEC3", 5126, "");
    off = bin.bytes.size();
    for (std::uint16_t i : idx) bin.put(i);
    const int ia = addAccessor(addView(off, idx.size() * 2, 34963), static_cast<int>(idx.size()), "SCALAR", 5123, "");
    meshesJson += (pi ? "," : "") + std::string("{\"name\":\"") + parts[pi].name +
                  "\",\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(pa) +
                  ",\"NORMAL\":" + std::to_string(na) + "},\"indices\":" + std::to_string(ia) +
                  ",\"material\":" + std::to_string(pi) + "}]}";
    nodesJson +=
        (pi ? "," : "") + std::string("{\"name\":\"") + parts[pi].name + "\",\"mesh\":" + std::to_string(pi) + "}";
  }
  bin.align();
  std::string materials;
  for (int i = 0; i < 2; ++i) {
    const float* c = kColours[i];
    materials += (i ? "," : "") + std::string("{\"pbrMetallicRoughness\":{\"baseColorFactor\":[") + num(c[0]) + "," +
                 num(c[1]) + "," + num(c[2]) + "," + num(c[3]) + "],\"metallicFactor\":0}}";
  }
  std::string json =
      "{\"asset\":{\"version\":\"2.0\",\"generator\":\"aerodrome unit_models\"},\"scene\":0,"
      "\"scenes\":[{\"nodes\":[0,1]}],\"nodes\":[" +
      nodesJson + "],\"meshes\":[" + meshesJson + "],\"materials\":[" + materials + "],\"accessors\":[" +
      accessorsJson + "],\"bufferViews\":[" + viewsJson +
      "],\"buffers\":[{\"byteLength\":" + std::to_string(bin.bytes.size()) + "}]}";
  return tools::glbContainer(std::move(json), bin);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <generated content folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "Models" / "Units";
  std::filesystem::create_directories(dir);
  for (const ModelSpec& m : models()) {
    const std::vector<std::uint8_t> glb = buildGlb(m);
    std::ofstream f(dir / (std::string(m.name) + ".glb"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
    if (!f) {
      std::fprintf(stderr, "cannot write %s\n", m.name);
      return 1;
    }
  }
  std::ofstream stamp(dir / "GENERATED.txt");
  stamp << "Unit models written by tools/units/unit_models.cpp; do not edit.\n";
  return stamp ? 0 : 1;
}
