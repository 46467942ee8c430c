// Builds the low-poly plane models, one binary glTF file per plane template, into
// <out>/Models/Planes/<id>.glb, and writes <out>/Models/Planes/GENERATED.txt last so the build
// knows the set is complete.
//
// Every model has the node tree the flight model and the plane templates expect: "mainBone"
// holding "fuselage", "wings", "tail", "rudder_1", "l_elevator", "r_elevator", "l_aileron",
// "r_aileron" and one "rotor_<n>" per engine; beside it "wheels" and one "rotorFast_<n>"
// propeller disc per engine; "rack", the bomb rack under the body that a template with bomb
// loadouts hangs on its rack hooks; and the wreck's placement nodes, "wreck" and one
// "wreck_<part>" per piece that may break off it. Parts are coloured boxes. The layout rules below (pivots
// from length and span) are the same ones the templates under content/Planes place their
// nodes by.
//
// The output is deterministic: same program, same bytes.
//
// Beside the detailed tree every model holds "lowRes", the coarse model far planes show: the
// body, wings and tail as one mesh in the body colour, so it costs a single draw.
//
// With --pictures the tool draws each model's side view instead: the same parts, seen from the
// right with the nose to the right, rasterised on the CPU into a small RGBA PNG with a
// transparent ground, <out>/PLANE_PICTURES/<id>.png (the hangar's plane grid shows them), and
// <out>/PLANE_PICTURES/GENERATED.txt last; and the top view as a soft dark silhouette, the
// picture the plane's ground shadow shows, <out>/PLANE_SHADOWS/<id>.png (nose at the bottom),
// with <out>/PLANE_SHADOWS/GENERATED.txt last.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/common/glb_file.hpp"

namespace {

// How the wings are laid out. The first four are the First World War types; lowWing is a
// metal monoplane of the Second with its wing low on the body and a closed cockpit, jet the
// same with turbines under the wing.
enum class Shape { biplane, triplane, monoplane, bomber, lowWing, jet };

// Where the engines sit. Several engines of a tractor plane hang in a row along the wing.
enum class Mount { tractor, pusher, pushPull };

struct PlaneSpec {
  const char* id;
  Shape shape;
  int engines;
  // Nose to tail and tip to tip, metres. Zero draws the shape at its usual size: a scout
  // 6 m by 8.5 m (a triplane 7 m across), a bomber 12 m by 22 m.
  float length = 0;
  float span = 0;
  Mount mount = Mount::tractor;
};

// The built-in plane templates and the shape each one is drawn as. Some planes are listed
// under more than one id ("Af__CAMEL" and "Af__Sopwith_Camel"): campaigns written by players
// name them either way, and each id needs its own model file.
const PlaneSpec kPlanes[] = {
    {"Ab__Breguet 14", Shape::biplane, 1},
    {"Ab__Caproni_Ca3", Shape::bomber, 3},
    {"Ab__HP400", Shape::bomber, 2},
    {"Ab__Sikorsky", Shape::bomber, 4},
    {"Ab__Voisin_III", Shape::biplane, 1},
    {"Af__Airco_DH2", Shape::biplane, 1},
    {"Af__Airco_DH4", Shape::biplane, 1},
    {"Af__Airco_DH5", Shape::biplane, 1},
    {"Af__Airco_DH9", Shape::biplane, 1},
    {"Af__Nieuport_11", Shape::biplane, 1},
    {"Af__Nieuport_28", Shape::biplane, 1},
    {"Af__SE5", Shape::biplane, 1},
    {"Af__SPAD_VII", Shape::biplane, 1},
    {"Af__SPAD_XIII", Shape::biplane, 1},
    {"Af__Sikorsky_S16", Shape::biplane, 1},
    {"Af__Sopwith_Camel", Shape::biplane, 1},
    {"Af__Sopwith_Pup", Shape::biplane, 1},
    {"Af__Sopwith_Snipe", Shape::biplane, 1},
    {"Af__Triplane", Shape::triplane, 1},
    {"Cb__AEG_GIV", Shape::bomber, 2},
    {"Cb__Friedrichshafen_GIII", Shape::bomber, 2},
    {"Cb__Gotha_GV", Shape::bomber, 2},
    {"Cb__Staaken", Shape::bomber, 4},
    {"Cf__Albatros_DII", Shape::biplane, 1},
    {"Cf__Albatros_DIII", Shape::biplane, 1},
    {"Cf__Fokker_DVII", Shape::biplane, 1},
    {"Cf__Fokker_DVIII", Shape::monoplane, 1},
    {"Cf__Fokker_DrI", Shape::triplane, 1},
    {"Cf__Fokker_EI", Shape::monoplane, 1},
    {"Cf__Halberstadt_DII", Shape::biplane, 1},
    {"Cf__Junkers_DI", Shape::monoplane, 1},
    {"Cf__Pfalz_DIII", Shape::biplane, 1},
    // The user mission editor's planes.
    {"Af__SPAD", Shape::biplane, 1},
    {"Af__Nieuport_17", Shape::biplane, 1},
    {"Af__Bristol_M1", Shape::monoplane, 1},
    {"Af__Bristol_F2", Shape::biplane, 1, 7.9f, 12.0f},
    {"Af__CAMEL", Shape::biplane, 1},
    {"Ab__Airco_DH10", Shape::bomber, 2},
    {"Cf__AGO_CI", Shape::biplane, 1, 8.8f, 14.5f, Mount::pusher},
    {"Cf__Phalz_DIII", Shape::biplane, 1},
    {"Cf__Albatros_CIII", Shape::biplane, 1, 8.0f, 11.7f},
    {"Cb__Fried_GIII", Shape::bomber, 2},
    // The token planes of the five nations and the kamikaze plane.
    {"As__F6F_Hellcat", Shape::lowWing, 1, 10.2f, 13.1f},
    {"As__P51_Mustang", Shape::lowWing, 1, 9.8f, 11.3f},
    {"As__F4U_Corsair", Shape::lowWing, 1, 10.2f, 12.5f},
    {"Ab__B25_Mitchell", Shape::lowWing, 2, 16.1f, 20.6f},
    {"Ef__Spitfire_IX", Shape::lowWing, 1, 9.5f, 11.2f},
    {"Es__Tempest", Shape::lowWing, 1, 10.3f, 12.5f},
    {"Eb__Wellington", Shape::lowWing, 2, 19.7f, 26.3f},
    {"Eb__Lancaster", Shape::lowWing, 4, 21.1f, 31.1f},
    {"Rs__Lagg3", Shape::lowWing, 1, 8.8f, 9.8f},
    {"Rs__La_5FN", Shape::lowWing, 1, 8.7f, 9.8f},
    {"Rs__IL2M", Shape::lowWing, 1, 11.6f, 14.6f},
    {"Rb__PE2", Shape::lowWing, 2, 12.7f, 17.2f},
    {"Gs__BF110", Shape::lowWing, 2, 12.3f, 16.3f},
    {"Gs__Me262", Shape::jet, 2, 10.6f, 12.5f},
    {"Gs__Do335", Shape::lowWing, 2, 13.9f, 13.8f, Mount::pushPull},
    {"Gb__He111", Shape::lowWing, 2, 16.4f, 22.6f},
    {"Jf__Ki45", Shape::lowWing, 2, 11.0f, 15.0f},
    {"Js__Ki61", Shape::lowWing, 1, 8.9f, 12.0f},
    {"Jf__A6M", Shape::lowWing, 1, 9.1f, 11.0f},
    {"Jb__G4M", Shape::lowWing, 2, 20.0f, 25.0f},
    {"Jf__Ki43_Kamikaze", Shape::lowWing, 1, 8.9f, 10.8f},
};

using tools::V3;

using tools::Box;

struct Node {
  std::string name;
  V3 pos;  // local position in our frame
  std::vector<Box> boxes;
  int material = 0;  // index into kColours
  std::vector<int> children;
};

const float kColours[][4] = {
    {0.55f, 0.50f, 0.36f, 1},      // body canvas
    {0.70f, 0.66f, 0.50f, 1},      // wing canvas
    {0.25f, 0.25f, 0.27f, 1},      // metal
    {0.45f, 0.30f, 0.18f, 1},      // wooden propeller
    {0.80f, 0.80f, 0.80f, 0.35f},  // blurred disc
    {0.42f, 0.45f, 0.40f, 1},      // painted metal skin
};

bool metalSkin(Shape s) { return s == Shape::lowWing || s == Shape::jet; }

// Wing layer heights of a shape.
std::vector<float> wingLevels(Shape s) {
  switch (s) {
    case Shape::triplane: return {-0.5f, 0.4f, 1.3f};
    case Shape::monoplane: return {0.6f};
    case Shape::lowWing: return {-0.3f};
    case Shape::jet: return {-0.4f};
    default: return {-0.5f, 1.0f};
  }
}

// The measures every part is cut to.
struct Dims {
  float length, span;
  float chord, wingThickness;   // of every wing layer
  float bodyW, bodyH;           // fuselage cross-section
  float tailSpan, tailChord;    // tailplane
  float elevatorX, moverDepth;  // elevator pivots from the middle; depth of elevators and ailerons
  float rudderScale;            // fin and rudder, 1 for a scout
  float prop, bladeW;           // propeller length and blade width (a jet: its compressor face)
  V3 nacelle;                   // engine housing of a wing engine
  float wheelsW, wheelsH, wheelsY;
};

Dims dimsOf(const PlaneSpec& p) {
  Dims d{};
  if (p.length <= 0 || p.span <= 0) {
    // The usual sizes. The templates of the planes drawn at them place their parts by these
    // numbers, so a change here moves meshes away from where their templates put them.
    const bool big = p.shape == Shape::bomber;
    d.length = big ? 12.0f : 6.0f;
    d.span = big ? 22.0f : (p.shape == Shape::triplane ? 7.0f : 8.5f);
    d.chord = big ? 2.4f : 1.4f;
    d.wingThickness = 0.12f;
    d.bodyW = big ? 1.6f : 0.9f;
    d.bodyH = big ? 1.6f : 1.0f;
    d.tailSpan = big ? 6.0f : 2.6f;
    d.tailChord = 0.8f;
    d.elevatorX = big ? 1.6f : 0.7f;
    d.moverDepth = 0.4f;
    d.rudderScale = 1;
    d.prop = big ? 3.0f : 2.4f;
    d.bladeW = 0.18f;
    d.nacelle = {0.9f, 0.9f, 2.2f};
    d.wheelsW = big ? 3.0f : 1.6f;
    d.wheelsH = 0.7f;
    d.wheelsY = -1.2f;
    return d;
  }
  const bool big = p.length >= 12;
  d.length = p.length;
  d.span = p.span;
  d.chord = std::clamp(0.16f * p.span, 1.4f, 4.0f);
  d.wingThickness = 0.085f * d.chord;
  d.bodyW = std::clamp(0.11f * p.length, 0.9f, 2.4f);
  d.bodyH = 1.1f * d.bodyW;
  d.tailSpan = std::clamp(0.32f * p.span, 2.6f, 11.0f);
  d.tailChord = 0.55f * d.chord;
  d.elevatorX = d.tailSpan / 4;
  d.moverDepth = 0.28f * d.chord;
  d.rudderScale = d.bodyW / 0.9f;
  if (p.shape == Shape::jet) {
    d.prop = 0.7f;
    d.bladeW = 0.7f;
    d.nacelle = {1.0f, 1.0f, 3.4f};
  } else {
    d.prop = metalSkin(p.shape) ? (p.engines > 1 ? 3.4f : 3.3f) : (big ? 3.0f : 2.6f);
    d.bladeW = 0.22f;
    d.nacelle = {0.3f * d.prop, 0.3f * d.prop, 0.7f * d.prop};
  }
  d.wheelsW = std::clamp(0.25f * p.span, 1.6f, 8.0f);
  d.wheelsH = big ? 1.1f : 0.7f;
  d.wheelsY = -(0.5f * d.bodyH + 0.7f);
  return d;
}

// Propeller hubs, or a jet's compressor faces, one per engine.
std::vector<V3> rotorPositions(const PlaneSpec& p, const Dims& d, const std::vector<float>& levels) {
  const float wingZ = 0.15f * d.length;
  std::vector<V3> rotors;
  if (p.mount == Mount::pushPull) {
    rotors.push_back({0, 0, 0.5f * d.length + 0.1f});
    rotors.push_back({0, 0, -0.5f * d.length - 0.7f});
  } else if (p.mount == Mount::pusher) {
    rotors.push_back({0, 0, wingZ - d.chord / 2 - 0.3f});
  } else if (p.engines == 1) {
    rotors.push_back({0, 0, 0.5f * d.length + 0.1f});
  } else {
    const bool jet = p.shape == Shape::jet;
    for (int i = 0; i < p.engines; ++i) {
      const float x = (static_cast<float>(i) - static_cast<float>(p.engines - 1) / 2) *
                      (d.span * 0.8f / static_cast<float>(p.engines));
      rotors.push_back({x, jet ? levels.front() - 0.5f : levels.front() + 0.3f,
                        jet ? wingZ + d.chord / 2 + 0.2f : wingZ + d.chord / 2 + 0.8f});
    }
  }
  return rotors;
}

std::vector<Node> layout(const PlaneSpec& p) {
  const Dims d = dimsOf(p);
  const float length = d.length, span = d.span;
  const std::vector<float> levels = wingLevels(p.shape);
  const float topWing = levels.back();
  const int body = metalSkin(p.shape) ? 5 : 0;
  const int wing = metalSkin(p.shape) ? 5 : 1;
  const int propeller = metalSkin(p.shape) ? 2 : 3;
  std::vector<Node> n;
  n.push_back({"mainBone", {0, 0, 0}, {}, 0, {}});
  const auto add = [&](Node node) {
    n.push_back(std::move(node));
    n[0].children.push_back(static_cast<int>(n.size()) - 1);
  };
  Node fuselage{"fuselage", {0, 0, 0}, {{{0, 0, 0}, {d.bodyW, d.bodyH, length}}}, body, {}};
  if (metalSkin(p.shape))  // the closed cockpit: over the wing on a fighter, near the nose on a bomber
    fuselage.boxes.push_back(
        {{0, 0.5f * d.bodyH + 0.2f, (length >= 12 ? 0.3f : 0.0f) * length}, {0.55f * d.bodyW, 0.45f, 0.18f * length}});
  add(fuselage);
  Node wings{"wings", {0, 0, 0.15f * length}, {}, wing, {}};
  for (float y : levels) wings.boxes.push_back({{0, y, 0}, {span, d.wingThickness, d.chord}});
  if (levels.size() > 1) {  // struts
    const float h = levels.back() - levels.front();
    const float mid = (levels.back() + levels.front()) / 2;
    for (float x : {-0.35f * span, 0.35f * span}) wings.boxes.push_back({{x, mid, 0}, {0.08f, h, 0.08f}});
  }
  add(wings);
  add({"tail", {0, 0.1f, -0.45f * length}, {{{0, 0, 0}, {d.tailSpan, 0.08f, d.tailChord}}}, wing, {}});
  const float s = d.rudderScale;
  add({"rudder_1",
       {0, 0.4f, -0.5f * length},
       {{{0, 0.3f * s, -0.25f * s}, {0.08f * s, 0.8f * s, 0.5f * s}}},
       body,
       {}});
  const float elevatorX = d.elevatorX;
  const Box elevator{{0, 0, -d.moverDepth / 2}, {2 * elevatorX - 0.1f, 0.06f, d.moverDepth}};
  add({"l_elevator", {-elevatorX, 0.1f, -0.5f * length}, {elevator}, wing, {}});
  add({"r_elevator", {elevatorX, 0.1f, -0.5f * length}, {elevator}, wing, {}});
  const float wingBack = 0.15f * length - d.chord / 2;
  const Box aileron{{0, 0, -d.moverDepth / 2}, {0.2f * span, 0.06f, d.moverDepth}};
  add({"l_aileron", {-0.4f * span, topWing, wingBack}, {aileron}, wing, {}});
  add({"r_aileron", {0.4f * span, topWing, wingBack}, {aileron}, wing, {}});
  const std::vector<V3> rotors = rotorPositions(p, d, levels);
  const bool wingEngines = p.engines > 1 && p.mount == Mount::tractor;
  for (std::size_t i = 0; i < rotors.size(); ++i) {
    Node r{"rotor_" + std::to_string(i + 1), rotors[i], {{{0, 0, 0}, {d.bladeW, d.prop, 0.06f}}}, propeller, {}};
    if (wingEngines) r.boxes.push_back({{0, 0, -(d.nacelle.z / 2 + 0.1f)}, d.nacelle});
    add(r);
  }
  n.push_back({"wheels", {0, d.wheelsY, 0.2f * length}, {{{0, 0, 0}, {d.wheelsW, d.wheelsH, 0.7f}}}, 2, {}});
  for (std::size_t i = 0; i < rotors.size(); ++i)
    n.push_back({"rotorFast_" + std::to_string(i + 1), {0, 0, 0}, {{{0, 0, 0}, {d.prop, d.prop, 0.02f}}}, 4, {}});
  // The bomb rack: a keel beam under the body with a cross bar fore and aft and the hangers
  // down to it. The part sits at the plane's origin, where the templates put their rack hooks.
  {
    const float under = -0.5f * d.bodyH;
    const float beamLength = 0.4f * length;
    const float beamZ = 0.05f * length;
    Node rack{"rack", {0, 0, 0}, {{{0, under - 0.12f, beamZ}, {0.1f, 0.08f, beamLength}}}, 2, {}};
    for (float z : {beamZ - 0.4f * beamLength, beamZ + 0.4f * beamLength}) {
      rack.boxes.push_back({{0, under - 0.12f, z}, {0.8f * d.bodyW, 0.06f, 0.08f}});
      rack.boxes.push_back({{0, under - 0.04f, z}, {0.05f, 0.12f, 0.05f}});
    }
    n.push_back(rack);
  }
  // Where the template's hidden wreck (the body) and the pieces that may break off it sit. They
  // carry no mesh: the template draws them with the parts' own meshes.
  const V3 bodyAt = n[1].pos;
  n.push_back({"wreck", bodyAt, {}, 0, {}});
  const std::vector<Node> parts = n;
  for (const char* name : {"wings", "tail", "rudder_1", "l_aileron", "r_aileron"})
    for (const Node& part : parts)
      if (part.name == name)
        n.push_back({std::string("wreck_") + name,
                     {part.pos.x - bodyAt.x, part.pos.y - bodyAt.y, part.pos.z - bodyAt.z},
                     {},
                     0,
                     {}});
  return n;
}

// ---- binary glTF writing ----

using tools::Bin;
using tools::num;

std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// ---- texture coordinates of the livery layout ----
//
// The livery texture is laid out by parts, in 1/1024 of its edge with y from the top edge: the
// wings' upper side fills the top quarter (tip to tip across, leading edge up), the hull's left
// side the band round y 333 and its right side the band round y 560 (tail at x 256, nose at x
// 768), the tailplane and fin the square round (606, 712), the nose face the square round
// (910, 794), the wings' under side the band from y 860 to 992. The livery's decal places sit
// on these parts: wings at (155, 128), (868, 128) and (864, 926), tail at (606, 712), hull at
// (448, 333) and (448, 560), front at (910, 794), left (580, 333) and right (580, 560).
struct Region {
  float x0, y0, x1, y1;
};

const Region kWingTop{0, 0, 1024, 256};
const Region kWingUnder{0, 860, 1024, 992};
const Region kWingEdge{0, 250, 1024, 256};
const Region kAileronTop{0, 200, 1024, 250};
const Region kTail{500, 650, 712, 775};
const Region kFin{560, 660, 652, 764};
const Region kHullLeft{256, 256, 768, 410};
const Region kHullRight{256, 483, 768, 637};
const Region kHullTop{256, 410, 768, 483};
const Region kNose{850, 740, 970, 850};
const Region kHullBack{256, 300, 260, 600};

// (s, t) in 0..1 across a region to glTF texture coordinates (v = 0 at the top of the picture,
// as glTF counts; the importer turns it to the engine's bottom-up v).
std::pair<float, float> inRegion(const Region& r, float s, float t) {
  const float x = r.x0 + s * (r.x1 - r.x0), y = r.y0 + t * (r.y1 - r.y0);
  return {x / 1024.0f, y / 1024.0f};
}

// A sub-range [a, b] of a region's width (the ailerons and elevators take their share of the
// wing's and tailplane's span).
Region across(const Region& r, float a, float b) {
  const float w = r.x1 - r.x0;
  return {r.x0 + a * w, r.y0, r.x0 + b * w, r.y1};
}

// The texture coordinates of a vertex at glTF position p with face normal n on part `name`
// whose bounds are lo..hi (glTF space: the nose lies toward -z).
std::pair<float, float> liveryUv(const std::string& name, const V3& p, const V3& n, const V3& lo, const V3& hi) {
  const auto frac = [](float v, float a, float b) {
    return b - a > 1e-6f ? std::clamp((v - a) / (b - a), 0.0f, 1.0f) : 0.5f;
  };
  const float fx = frac(p.x, lo.x, hi.x);
  const float down = 1 - frac(p.y, lo.y, hi.y);  // 0 at the top
  const float toTail = frac(p.z, lo.z, hi.z);    // 0 at the nose
  const bool wing = name == "wings" || name == "l_aileron" || name == "r_aileron";
  if (wing) {
    const float a = name == "l_aileron" ? 0.0f : (name == "r_aileron" ? 0.8f : 0.0f);
    const float b = name == "l_aileron" ? 0.2f : (name == "r_aileron" ? 1.0f : 1.0f);
    const Region& r = n.y > 0.5f ? kWingTop : (n.y < -0.5f ? kWingUnder : kWingEdge);
    // The ailerons hinge on the trailing edge: they take the strip behind the wing decals, so a
    // roundel is never squeezed onto them.
    if (name != "wings" && n.y > 0.5f) return inRegion(across(kAileronTop, a, b), fx, toTail);
    return inRegion(across(r, a, b), fx, toTail);
  }
  if (name == "tail" || name == "l_elevator" || name == "r_elevator") {
    const float a = name == "r_elevator" ? 0.5f : 0.0f;
    const float b = name == "l_elevator" ? 0.5f : 1.0f;
    return inRegion(across(kTail, a, b), fx, toTail);
  }
  if (name == "rudder_1") return inRegion(kFin, n.x < 0 ? toTail : 1 - toTail, down);
  if (name == "fuselage") {
    if (n.x < -0.5f) return inRegion(kHullLeft, toTail, down);
    if (n.x > 0.5f) return inRegion(kHullRight, 1 - toTail, down);
    if (n.z < -0.5f) return inRegion(kNose, fx, down);
    if (n.z > 0.5f) return inRegion(kHullBack, fx, down);
    return inRegion(kHullTop, 1 - toTail, fx);
  }
  // Propellers, wheels, rack and discs are not painted: one spot of the hull's top colour.
  return inRegion(kHullTop, 0.5f, 0.5f);
}

// glTF is right-handed: our z is negated on the way out (the importer negates it back).
std::vector<std::uint8_t> buildGlb(const std::vector<Node>& nodes) {
  Bin bin;
  std::string meshesJson, accessorsJson, viewsJson, nodesJson;
  int accessor = 0, view = 0, mesh = 0;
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
  for (std::size_t ni = 0; ni < nodes.size(); ++ni) {
    const Node& n = nodes[ni];
    std::string node = "{\"name\":\"" + escape(n.name) + "\",\"translation\":[" + num(n.pos.x) + "," + num(n.pos.y) +
                       "," + num(-n.pos.z) + "]";
    if (!n.children.empty()) {
      node += ",\"children\":[";
      for (std::size_t c = 0; c < n.children.size(); ++c) node += (c ? "," : "") + std::to_string(n.children[c]);
      node += "]";
    }
    if (!n.boxes.empty()) {
      const tools::BoxMesh geometry(n.boxes);
      const std::vector<float>& pos = geometry.pos;
      const std::vector<float>& nor = geometry.nor;
      const std::vector<std::uint16_t>& idx = geometry.idx;
      const V3 lo = geometry.lo, hi = geometry.hi;
      const int count = static_cast<int>(pos.size() / 3);
      bin.align();
      std::size_t off = bin.bytes.size();
      for (float f : pos) bin.put(f);
      const int pv = addView(off, pos.size() * 4, 34962);
      const int pa = addAccessor(pv, count, "VEC3", 5126,
                                 ",\"min\":[" + num(lo.x) + "," + num(lo.y) + "," + num(lo.z) + "],\"max\":[" +
                                     num(hi.x) + "," + num(hi.y) + "," + num(hi.z) + "]");
      off = bin.bytes.size();
      for (float f : nor) bin.put(f);
      const int na = addAccessor(addView(off, nor.size() * 4, 34962), count, "VEC3", 5126, "");
      off = bin.bytes.size();
      for (int k = 0; k < count; ++k) {
        const auto at = static_cast<std::size_t>(k) * 3;
        const auto [u, v] =
            liveryUv(n.name, {pos[at], pos[at + 1], pos[at + 2]}, {nor[at], nor[at + 1], nor[at + 2]}, lo, hi);
        bin.put(u);
        bin.put(v);
      }
      const int ta = addAccessor(addView(off, static_cast<std::size_t>(count) * 8, 34962), count, "VEC2", 5126, "");
      off = bin.bytes.size();
      for (std::uint16_t i : idx) bin.put(i);
      const int ia = addAccessor(addView(off, idx.size() * 2, 34963), static_cast<int>(idx.size()), "SCALAR", 5123, "");
      if (!meshesJson.empty()) meshesJson += ",";
      meshesJson += "{\"name\":\"" + escape(n.name) +
                    "\",\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(pa) +
                    ",\"NORMAL\":" + std::to_string(na) + ",\"TEXCOORD_0\":" + std::to_string(ta) +
                    "},\"indices\":" + std::to_string(ia) + ",\"material\":" + std::to_string(n.material) + "}]}";
      node += ",\"mesh\":" + std::to_string(mesh++);
    }
    node += "}";
    nodesJson += (ni ? "," : "") + node;
  }
  bin.align();
  // The colours up to the last one a part uses, so a model lists no colour past its own.
  std::size_t colours = 0;
  for (const Node& n : nodes)
    if (!n.boxes.empty()) colours = std::max(colours, static_cast<std::size_t>(n.material) + 1);
  std::string materials;
  for (std::size_t i = 0; i < colours; ++i) {
    const float* c = kColours[i];
    materials += (i ? "," : "") + std::string("{\"pbrMetallicRoughness\":{\"baseColorFactor\":[") + num(c[0]) + "," +
                 num(c[1]) + "," + num(c[2]) + "," + num(c[3]) + "],\"metallicFactor\":0}" +
                 (c[3] < 1 ? ",\"alphaMode\":\"BLEND\"" : "") + "}";
  }
  // Scene roots: mainBone and every node that is nobody's child.
  std::vector<bool> isChild(nodes.size(), false);
  for (const Node& n : nodes)
    for (int c : n.children) isChild[static_cast<std::size_t>(c)] = true;
  std::string roots;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (!isChild[i]) roots += (roots.empty() ? "" : ",") + std::to_string(i);

  std::string json =
      "{\"asset\":{\"version\":\"2.0\",\"generator\":\"aerodrome plane_models\"},\"scene\":0,"
      "\"scenes\":[{\"nodes\":[" +
      roots + "]}],\"nodes\":[" + nodesJson + "],\"meshes\":[" + meshesJson + "],\"materials\":[" + materials +
      "],\"accessors\":[" + accessorsJson + "],\"bufferViews\":[" + viewsJson +
      "],\"buffers\":[{\"byteLength\":" + std::to_string(bin.bytes.size()) + "}]}";
  return tools::glbContainer(std::move(json), bin);
}

// The coarse model: the body, the wings and the tail of the detailed tree in one node, placed
// where they stand in the plane (every part's parent, mainBone, sits at the origin).
Node lowResNode(const std::vector<Node>& nodes) {
  Node low{"lowRes", {0, 0, 0}, {}, 0, {}};
  for (const Node& n : nodes) {
    if (n.name != "fuselage" && n.name != "wings" && n.name != "tail") continue;
    if (n.name == "fuselage") low.material = n.material;
    for (const Box& b : n.boxes)
      low.boxes.push_back({{n.pos.x + b.centre.x, n.pos.y + b.centre.y, n.pos.z + b.centre.z}, b.size});
  }
  return low;
}

// ---- side-view pictures ----

constexpr int kPictureW = 256;
constexpr int kPictureH = 128;
constexpr int kPictureSamples = 3;   // per axis and pixel, for smooth edges
constexpr float kPictureMargin = 6;  // pixels kept free round the plane

// One box of the model in plane coordinates with its colour, as the side view sees it.
struct SideBox {
  float z0, z1, y0, y1;  // extent along the body (nose at +z) and up
  float xFar;            // the box's far side from a viewer on the right: drawn far to near
  int material;
  bool shaded;  // the lower half a little darker, so stacked parts stay apart
};

std::vector<SideBox> sideBoxes(const std::vector<Node>& nodes) {
  // Node positions are relative to the parent; only mainBone has children, and it sits at the
  // origin, so a node's position is already where it stands in the plane.
  std::vector<SideBox> out;
  for (const Node& n : nodes) {
    // The bomb rack hangs empty under planes without bombs; it stays out of the picture.
    if (n.name == "rack") continue;
    for (const Box& b : n.boxes) {
      const V3 c{n.pos.x + b.centre.x, n.pos.y + b.centre.y, n.pos.z + b.centre.z};
      out.push_back({c.z - b.size.z / 2, c.z + b.size.z / 2, c.y - b.size.y / 2, c.y + b.size.y / 2, c.x - b.size.x / 2,
                     n.material, n.material != 4});
    }
  }
  // Painter's order: whatever lies farther from the viewer on the right (+x) first.
  std::stable_sort(out.begin(), out.end(), [](const SideBox& a, const SideBox& b) { return a.xFar < b.xFar; });
  return out;
}

std::vector<std::uint8_t> drawSideView(const std::vector<Node>& nodes) {
  const std::vector<SideBox> boxes = sideBoxes(nodes);
  float zLo = 1e9f, zHi = -1e9f, yLo = 1e9f, yHi = -1e9f;
  for (const SideBox& b : boxes) {
    zLo = std::min(zLo, b.z0);
    zHi = std::max(zHi, b.z1);
    yLo = std::min(yLo, b.y0);
    yHi = std::max(yHi, b.y1);
  }
  // One scale for both axes, the plane centred in the picture.
  const float scale = std::min((kPictureW - 2 * kPictureMargin) / std::max(zHi - zLo, 0.01f),
                               (kPictureH - 2 * kPictureMargin) / std::max(yHi - yLo, 0.01f));
  const float offX = (kPictureW - scale * (zHi - zLo)) / 2;
  const float offY = (kPictureH - scale * (yHi - yLo)) / 2;
  constexpr int n = kPictureSamples * kPictureSamples;
  std::vector<float> acc(static_cast<std::size_t>(kPictureW * kPictureH * 4), 0.0f);
  for (int py = 0; py < kPictureH; ++py)
    for (int px = 0; px < kPictureW; ++px) {
      float sum[4] = {0, 0, 0, 0};
      for (int s = 0; s < n; ++s) {
        const float sx = static_cast<float>(px) + (static_cast<float>(s % kPictureSamples) + 0.5f) / kPictureSamples;
        const float sy = static_cast<float>(py) +
                         (static_cast<float>(static_cast<int>(s / kPictureSamples)) + 0.5f) / kPictureSamples;
        const float z = zLo + (sx - offX) / scale;
        const float y = yHi - (sy - offY) / scale;  // image rows run down
        float c[4] = {0, 0, 0, 0};
        for (const SideBox& b : boxes) {
          if (z < b.z0 || z > b.z1 || y < b.y0 || y > b.y1) continue;
          const float* k = kColours[b.material];
          // A thin dark rim on every part draws its outline; the lower half is a shade darker.
          const float rim = 0.06f;
          const bool edge = z - b.z0 < rim || b.z1 - z < rim || y - b.y0 < rim || b.y1 - y < rim;
          float shade = b.shaded && y < (b.y0 + b.y1) / 2 ? 0.85f : 1.0f;
          if (edge && b.shaded) shade *= 0.55f;
          // Over what lies behind, by the part's own opacity.
          for (int i = 0; i < 3; ++i) c[i] = c[i] * (1 - k[3]) + k[i] * shade * k[3];
          c[3] = c[3] * (1 - k[3]) + k[3];
        }
        for (int i = 0; i < 4; ++i) sum[i] += i < 3 ? c[i] : c[3];
      }
      float* out = &acc[(static_cast<std::size_t>(py) * kPictureW + static_cast<std::size_t>(px)) * 4];
      // Colours are premultiplied in the sum; the picture stores them straight.
      const float a = sum[3] / n;
      for (int i = 0; i < 3; ++i) out[i] = a > 0 ? sum[i] / n / a : 0;
      out[3] = a;
    }
  std::vector<std::uint8_t> rgba(acc.size());
  for (std::size_t i = 0; i < acc.size(); ++i)
    rgba[i] = static_cast<std::uint8_t>(std::lround(std::clamp(acc[i], 0.0f, 1.0f) * 255.0f));
  return rgba;
}

// ---- top-view shadows ----

constexpr int kShadowSize = 128;
constexpr float kShadowAlpha = 0.55f;  // how dark the ground gets under the plane

// The plane seen from above as a black silhouette, its opacity kShadowAlpha, the nose at the
// bottom row; both axes on one scale so the picture keeps the plane's proportions in a square.
std::vector<std::uint8_t> drawTopView(const std::vector<Node>& nodes) {
  struct Rect {
    float x0, x1, z0, z1;
  };
  std::vector<Rect> rects;
  float lo = 0, hi = 0;
  for (const Node& n : nodes) {
    if (n.name == "rack" || n.name.rfind("rotorFast", 0) == 0 || n.name == "wheels") continue;
    for (const Box& b : n.boxes) {
      const float x = n.pos.x + b.centre.x, z = n.pos.z + b.centre.z;
      rects.push_back({x - b.size.x / 2, x + b.size.x / 2, z - b.size.z / 2, z + b.size.z / 2});
      lo = std::min({lo, x - b.size.x / 2, z - b.size.z / 2});
      hi = std::max({hi, x + b.size.x / 2, z + b.size.z / 2});
    }
  }
  const float half = std::max(std::max(-lo, hi), 0.01f) * 1.05f;  // centred on the plane's origin
  constexpr int n = kPictureSamples * kPictureSamples;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kShadowSize * kShadowSize * 4), 0);
  for (int py = 0; py < kShadowSize; ++py)
    for (int px = 0; px < kShadowSize; ++px) {
      int covered = 0;
      for (int s = 0; s < n; ++s) {
        const float sx = static_cast<float>(px) + (static_cast<float>(s % kPictureSamples) + 0.5f) / kPictureSamples;
        const float sy = static_cast<float>(py) +
                         (static_cast<float>(static_cast<int>(s / kPictureSamples)) + 0.5f) / kPictureSamples;
        const float x = (sx / kShadowSize * 2 - 1) * half;
        // The nose at the bottom row: the shadow quad is turned by the heading + 180 degrees.
        const float z = (sy / kShadowSize * 2 - 1) * half;
        for (const Rect& r : rects)
          if (x >= r.x0 && x <= r.x1 && z >= r.z0 && z <= r.z1) {
            ++covered;
            break;
          }
      }
      const float a = kShadowAlpha * static_cast<float>(covered) / n;
      rgba[(static_cast<std::size_t>(py) * kShadowSize + static_cast<std::size_t>(px)) * 4 + 3] =
          static_cast<std::uint8_t>(std::lround(a * 255.0f));
    }
  return rgba;
}

int writeShadows(const std::filesystem::path& out) {
  const std::filesystem::path dir = out / "PLANE_SHADOWS";
  std::filesystem::create_directories(dir);
  for (const PlaneSpec& p : kPlanes) {
    const std::vector<std::uint8_t> rgba = drawTopView(layout(p));
    const std::string file = (dir / (std::string(p.id) + ".png")).string();
    if (!stbi_write_png(file.c_str(), kShadowSize, kShadowSize, 4, rgba.data(), kShadowSize * 4)) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
  }
  std::ofstream stamp(dir / "GENERATED.txt");
  stamp << "Plane shadows drawn by tools/planes/plane_models.cpp --pictures; do not edit.\n";
  return stamp ? 0 : 1;
}

int writePictures(const std::filesystem::path& out) {
  if (const int failed = writeShadows(out)) return failed;
  const std::filesystem::path dir = out / "PLANE_PICTURES";
  std::filesystem::create_directories(dir);
  for (const PlaneSpec& p : kPlanes) {
    const std::vector<std::uint8_t> rgba = drawSideView(layout(p));
    const std::string file = (dir / (std::string(p.id) + ".png")).string();
    if (!stbi_write_png(file.c_str(), kPictureW, kPictureH, 4, rgba.data(), kPictureW * 4)) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
  }
  std::ofstream stamp(dir / "GENERATED.txt");
  stamp << "Plane pictures drawn by tools/planes/plane_models.cpp --pictures; do not edit.\n";
  return stamp ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--pictures") == 0) return writePictures(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s [--pictures] <generated content folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "Models" / "Planes";
  std::filesystem::create_directories(dir);
  for (const PlaneSpec& p : kPlanes) {
    std::vector<Node> nodes = layout(p);
    nodes.push_back(lowResNode(nodes));
    const std::vector<std::uint8_t> glb = buildGlb(nodes);
    std::ofstream f(dir / (std::string(p.id) + ".glb"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
    if (!f) {
      std::fprintf(stderr, "cannot write %s\n", p.id);
      return 1;
    }
  }
  std::ofstream stamp(dir / "GENERATED.txt");
  stamp << "Plane models written by tools/planes/plane_models.cpp; do not edit.\n";
  return stamp ? 0 : 1;
}
