// aerodrome-terrain: the ground of the missions and the home bases, made from the location table
// (content/MISSIONS/locations.json) into the generated content folder:
//   MISSIONS/Heightmaps/Location_<id>.png, BaseLocation_<nation>.png  the heightmaps (512 x 512;
//       red, green and blue heights, forest in alpha; the top edge is the world's north edge);
//   MISSIONS/Textures/<Set>_<Surface>.png  the tiling ground, shore and water textures of the
//       material sets (their road and railway strips come from aerodrome-roads);
//   MISSIONS/LOCATION_<id>.tpl.json, BASE_LOCATION_<nation>.tpl.json  the location templates:
//       a root with the Location descriptor and its terrain object on the "Ground" layer.
// The table is checked before anything is written: a malformed row, a missing kind of terrain
// among the generated missions' locations, a town without a pad or a pad in the water, or a
// water flag that the drawing does not bear out stops the build with the reason. Everything
// depends only on the table, so every run writes the same files.
//
// Usage: aerodrome-terrain <location table> <output folder>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/terrain/terrain_content.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kHeightmapSize = 512;
constexpr int kTextureSize = 256;
constexpr int kLocations = 13;     // ids 0 to 12
constexpr int kPoolLocations = 8;  // 0 to 7 are the generated missions' pool
constexpr int kNations = 5;

const char* kindName(terrain::Kind k) {
  static constexpr const char* names[] = {"land",   "river",   "delta", "seashore", "strait",
                                          "island", "islands", "sea",   "canal"};
  return names[static_cast<int>(k)];
}

// "ENGLAND" -> "England": the spelling of the material and texture files.
std::string setFileName(const std::string& set) {
  std::string s = set;
  for (std::size_t i = 1; i < s.size(); ++i) s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
  return s;
}

// Reads one row; false with `why` on the first bad field. Unknown keys are faults too, so a
// misspelt flag cannot pass unnoticed.
bool readRow(const json& j, bool base, terrain::Row& row, std::string& why) {
  if (!j.is_object()) {
    why = "a row must be an object";
    return false;
  }
  row = {};
  row.base = base;
  bool haveId = false, haveKind = false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    const auto number = [&](float& out, float lo, float hi) {
      if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) {
        why = "\"" + k + "\" must be a number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
      }
      out = static_cast<float>(v.get<double>());
      return true;
    };
    const auto whole = [&](int& out, int lo, int hi) {
      if (!v.is_number_integer() || v.get<std::int64_t>() < lo || v.get<std::int64_t>() > hi) {
        why = "\"" + k + "\" must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
      }
      out = static_cast<int>(v.get<std::int64_t>());
      return true;
    };
    const auto flag = [&](bool& out) {
      if (!v.is_boolean()) {
        why = "\"" + k + "\" must be true or false";
        return false;
      }
      out = v.get<bool>();
      return true;
    };
    bool ok = true;
    if (k == (base ? "nation" : "id")) {
      ok = whole(row.id, 0, base ? kNations - 1 : kLocations - 1);
      haveId = true;
    } else if (k == "terrainType") {
      ok = false;
      if (v.is_string())
        for (int t = 0; t < static_cast<int>(terrain::Kind::count); ++t)
          if (v.get<std::string>() == kindName(static_cast<terrain::Kind>(t))) {
            row.kind = static_cast<terrain::Kind>(t);
            ok = haveKind = true;
          }
      if (!ok) why = "\"terrainType\" must name a kind of terrain";
    } else if (k == "road") {
      ok = flag(row.road);
    } else if (k == "bridge") {
      ok = flag(row.bridge);
    } else if (k == "boats") {
      ok = flag(row.boats);
    } else if (k == "ships") {
      ok = flag(row.ships);
    } else if (k == "tanks") {
      ok = flag(row.tanks);
    } else if (k == "town") {
      ok = flag(row.town);
    } else if (k == "townAt" && !base) {
      std::array<float, 2> at{};
      ok = v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number() &&
           std::fabs(v[0].get<double>()) <= 3000 && std::fabs(v[1].get<double>()) <= 3000;
      if (ok) {
        at = {v[0].get<float>(), v[1].get<float>()};
        row.townAt = at;
      } else {
        why = "\"townAt\" must be [x, z] within 3000 m of the origin";
      }
    } else if (k == "airfieldRadius" && base) {
      ok = number(row.airfieldRadius, 100, 1500);
    } else if (k == "scale" && base) {
      ok = v.is_array() && v.size() == 3;
      for (std::size_t c = 0; ok && c < 3; ++c) {
        ok = v[c].is_number() && std::fabs(v[c].get<double>()) <= 1000;
        if (ok) row.scale[c] = v[c].get<float>();
      }
      if (!ok) why = "\"scale\" must be three numbers within 1000";
    } else if (k == "materials" && base) {
      ok = false;
      if (v.is_string())
        for (const char* s : terrain::kClimateSets) ok = ok || v.get<std::string>() == s;
      if (ok)
        row.materials = v.get<std::string>();
      else
        why = "\"materials\" must name a material set";
    } else if (k == "seed") {
      ok = whole(row.seed, 0, 1000000);
    } else if (k == "relief") {
      ok = number(row.relief, 0, 1);
    } else if (k == "hills") {
      ok = number(row.hills, 0, 1);
    } else if (k == "forest") {
      ok = number(row.forest, 0, 1);
    } else if (k == "turn") {
      ok = number(row.turn, -360, 360);
    } else if (k == "shift") {
      ok = number(row.shift, -3000, 3000);
    } else if (k == "roadAngle" && !base) {
      float a = 0;
      ok = number(a, 0, 180);
      if (ok) row.roadAngle = a;
    } else if (k == "errorPercent") {
      ok = number(row.errorPercent, 0.5f, 20);
    } else {
      why = "unknown key \"" + k + "\"";
      ok = false;
    }
    if (!ok) return false;
  }
  if (!haveId || !haveKind) {
    why = std::string("a row needs \"") + (base ? "nation" : "id") + "\" and \"terrainType\"";
    return false;
  }
  if (row.town != row.townAt.has_value()) {
    why = "a town needs \"townAt\" and only a town has one";
    return false;
  }
  if (base && row.airfieldRadius <= 0) {
    why = "a home base needs \"airfieldRadius\"";
    return false;
  }
  return true;
}

// The water flags against the drawing: boats wherever there is water within 2500 m of the
// origin, ships only where a 400 m wide stretch of open water lies there.
bool checkWaters(const terrain::Row& row, std::string& why) {
  bool water = false, openWater = false;
  for (int i = -50; i <= 50; ++i)
    for (int k = -50; k <= 50; ++k) {
      const float x = 50.0f * static_cast<float>(i), z = 50.0f * static_cast<float>(k);
      if (x * x + z * z > 2500.0f * 2500.0f) continue;
      const float s = terrain::landDistance(row, x, z);
      water = water || s < -60;
      openWater = openWater || s < -400;
    }
  if (row.boats != water) {
    why = row.boats ? "\"boats\" but no water within 2500 m of the origin" : "water near the origin but no \"boats\"";
    return false;
  }
  if (row.ships && !openWater) {
    why = "\"ships\" but no open water within 2500 m of the origin";
    return false;
  }
  return true;
}

bool writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

bool writePng(const fs::path& file, const terrain::Image& img) {
  return stbi_write_png(file.string().c_str(), img.size, img.size, 4, img.px.data(), img.size * 4) != 0;
}

std::string materialPath(const std::string& set, const char* surface) {
  return "MISSIONS/Materials/" + setFileName(set) + "_" + surface;
}

// A road or railway across the location: a straight line through the origin in one of twelve
// directions, with a marker every 300 m on dry land. Water narrower than kMaxBridge is crossed
// by one segment from a marker kBankMargin inland on either bank (the road builds a bridge
// there); wider water ends the road. The direction kept is the row's own "roadAngle" or else the
// one with the longest road; either must have a crossing exactly when the row says there is a
// bridge.
struct RoadLine {
  std::vector<std::array<float, 2>> markers;
  int bridges = 0;
  float length = 0;
};

RoadLine roadAlong(const terrain::Row& row, float angleDeg) {
  constexpr float kReach = 2400, kStep = 10, kSpacing = 300, kMaxBridge = 400, kBankMargin = 40;
  const float a = angleDeg * 3.14159265f / 180.0f;
  const float dx = std::sin(a), dz = std::cos(a);
  const auto at = [&](float s) { return std::array<float, 2>{s * dx, s * dz}; };
  const auto dry = [&](float s) { return terrain::landDistance(row, s * dx, s * dz) > 0; };
  // The dry stretches along the line, in order.
  std::vector<std::array<float, 2>> runs;
  for (int step = 0; step <= static_cast<int>(2 * kReach / kStep); ++step) {
    const float s = -kReach + kStep * static_cast<float>(step);
    if (!dry(s)) continue;
    if (!runs.empty() && runs.back()[1] >= s - kStep) {
      runs.back()[1] = s;
    } else {
      runs.push_back({s, s});
    }
  }
  RoadLine best;
  std::size_t i = 0;
  while (i < runs.size()) {
    // A chain of dry stretches joined by narrow water.
    std::size_t j = i;
    while (j + 1 < runs.size() && runs[j + 1][0] - runs[j][1] <= kMaxBridge) ++j;
    RoadLine line;
    for (std::size_t k = i; k <= j; ++k) {
      const float from = runs[k][0] + (k > i ? kBankMargin : 0.0f);
      const float to = std::max(from, runs[k][1] - (k < j ? kBankMargin : 0.0f));
      // Each joint over water is one segment from the last marker of a stretch to the first of
      // the next.
      if (k > i) ++line.bridges;
      const int n = to - from < 1 ? 0 : std::max(1, static_cast<int>(std::lround((to - from) / kSpacing)));
      for (int m = 0; m <= n; ++m)
        line.markers.push_back(at(n == 0 ? from : from + (to - from) * static_cast<float>(m) / static_cast<float>(n)));
    }
    line.length = runs[j][1] - runs[i][0];
    if (line.markers.size() >= 2 && line.length > best.length) best = line;
    i = j + 1;
  }
  return best;
}

RoadLine roadOf(const terrain::Row& row) {
  RoadLine best;
  // A row may fix the direction, so that a mission placed on it sees the road where it wants.
  const int directions = row.roadAngle ? 1 : 12;
  for (int d = 0; d < directions; ++d) {
    RoadLine line = roadAlong(row, row.roadAngle ? *row.roadAngle : 15.0f * static_cast<float>(d));
    if ((line.bridges > 0) != row.bridge) continue;
    if (line.length > best.length) best = std::move(line);
  }
  return best;
}

// The template of one row, one object a line as the hand-written templates are.
std::string locationTemplate(const terrain::Row& row, const std::string& name, const std::string& hmap) {
  // Ordered, so the keys read as a person would write them.
  using json = nlohmann::ordered_json;
  json location = {{"type", "Location"}, {"terrainType", kindName(row.kind)},
                   {"road", row.road},   {"bridge", row.bridge},
                   {"boats", row.boats}, {"ships", row.ships},
                   {"tanks", row.tanks}, {"town", row.town}};
  json gen = {{"type", "TerrainGen4"},
              {"isBase", row.base},
              {"hmap", hmap},
              {"scaleHM", 1},
              {"offsetHM", {0, 0}},
              {"initialGrid", 5},
              {"errorPercent", row.errorPercent},
              {"flip", true},
              {"createTangent", false},
              {"rockOnSlope", 0.96},
              {"scale", {row.scale[0], row.scale[1], row.scale[2]}}};
  const std::string set = row.base ? row.materials : std::string("EUROPE");
  json renderer = {
      {"type", "MeshRenderer"},
      {"materials", {materialPath(set, "Ground"), materialPath(set, "Shore"), materialPath(set, "Water")}}};
  const json root = {{"id", 1}, {"name", name}, {"components", {location}}};
  const json ground = {{"id", 2},
                       {"name", "Terrain"},
                       {"parent", 1},
                       {"layer", "Ground"},
                       {"components", {gen, {{"type", "MeshFilter"}}, renderer, {{"type", "MeshCollider"}}}}};
  std::string objects = root.dump() + ",\n  " + ground.dump();
  // A location with a town carries the town's loader on its pad; the loader places the town
  // only in missions with a town objective.
  if (row.townAt) {
    const json loader = {
        {"id", 3},
        {"name", "TownLoader"},
        {"parent", 1},
        {"position", {(*row.townAt)[0], 0, (*row.townAt)[1]}},
        {"components", {{{"type", "TownLoader"}, {"size", {3, 3}}, {"template", "MISSIONS/TOWNS/Town"}}}}};
    objects += ",\n  " + loader.dump();
  }
  // The road object stands at the origin unrotated, so its markers' positions are world ones.
  if (row.road && !row.base) {
    const RoadLine line = roadOf(row);
    if (line.markers.size() >= 2) {
      json refs = json::array();
      std::string markers;
      int id = 10;
      for (const auto& m : line.markers) {
        refs.push_back({{"ref", ++id}});
        const json marker = {
            {"id", id}, {"name", "Node_" + std::to_string(id - 11)}, {"parent", 10}, {"position", {m[0], 0, m[1]}}};
        markers += ",\n  " + marker.dump();
      }
      const json road = {{"id", 10},
                         {"name", "Road"},
                         {"parent", 1},
                         {"components",
                          {{{"type", "RoadPlaner"}, {"point", refs}},
                           {{"type", "SplineCurve"}},
                           {{"type", "Road"}, {"createTangent", false}, {"createPhysics", false}},
                           {{"type", "MeshFilter"}},
                           {{"type", "MeshRenderer"}, {"materials", {materialPath("EUROPE", "Road")}}}}}};
      objects += ",\n  " + road.dump() + markers;
    }
  }
  objects += terrain::seaRouteObjects(row);
  objects += terrain::baseStructureObjects(row);
  objects +=
      terrain::spawnAreaObjects(row, row.road && !row.base ? roadOf(row).markers : std::vector<std::array<float, 2>>{});
  return "{\"generator\": \"aerodrome-terrain from MISSIONS/locations.json\",\n \"objects\": [\n  " + objects +
         "\n]}\n";
}

// The whole run; main() only keeps an unexpected exception (out of memory, a failing stream)
// from escaping.
int run(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: aerodrome-terrain <location table> <output folder>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const json doc = json::parse(text, nullptr, false);
  const auto fail = [&](const std::string& why) {
    std::fprintf(stderr, "aerodrome-terrain: %s: %s\n", argv[1], why.c_str());
    return 1;
  };
  const auto failFor = [&](const std::string& label, const std::string& why) {
    std::string m = label;
    m += ": ";
    m += why;
    return fail(m);
  };

  if (!in.good() && !in.eof()) return fail("cannot read the file");
  if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "locations" && it.key() != "bases" && !it.key().starts_with("comment"))
      return fail("unknown key \"" + it.key() + "\"");

  std::vector<terrain::Row> rows;
  std::set<int> seenLocations, seenBases, poolKinds;
  for (const char* list : {"locations", "bases"}) {
    const bool base = std::string(list) == "bases";
    if (!doc.contains(list) || !doc[list].is_array()) return fail(std::string("\"") + list + "\" must be a list");
    for (const json& j : doc[list]) {
      terrain::Row row;
      std::string why;
      if (!readRow(j, base, row, why)) return fail(std::string(list) + " row " + j.dump().substr(0, 40) + ": " + why);
      std::string label = base ? "home base " : "location ";
      label += std::to_string(row.id);
      if (!(base ? seenBases : seenLocations).insert(row.id).second) return fail(label + " comes twice");
      if (!checkWaters(row, why)) return failFor(label, why);
      if (row.road && !base && roadOf(row).markers.size() < 2)
        return failFor(label, row.bridge ? "no road line crosses the water once" : "no road line stays on dry land");
      if (!base && row.id < kPoolLocations) poolKinds.insert(static_cast<int>(row.kind));
      rows.push_back(row);
    }
  }
  if (static_cast<int>(seenLocations.size()) != kLocations) return fail("every location id 0 to 12 needs a row");
  if (static_cast<int>(seenBases.size()) != kNations) return fail("every nation 0 to 4 needs a home base");
  for (int k = 0; k < kPoolLocations; ++k)
    if (!poolKinds.contains(k))
      return fail(std::string("no location among 0 to 7 is of the kind ") + kindName(static_cast<terrain::Kind>(k)));

  const fs::path out = fs::path(argv[2]) / "MISSIONS";
  std::error_code ec;
  fs::create_directories(out / "Heightmaps", ec);
  fs::create_directories(out / "Textures", ec);
  if (ec) return fail("cannot create " + out.string() + ": " + ec.message());

  std::ostringstream made;
  for (const terrain::Row& row : rows) {
    terrain::Image hm(kHeightmapSize);
    std::string why;
    std::string label = row.base ? "home base " : "location ";
    label += std::to_string(row.id);
    if (!terrain::paintHeightmap(row, kHeightmapSize, hm, why)) return failFor(label, why);
    std::string hmName = row.base ? "BaseLocation_" : "Location_";
    hmName += std::to_string(row.id);
    if (!writePng(out / "Heightmaps" / (hmName + ".png"), hm)) return fail("cannot write the heightmap of " + label);
    std::string tplName = row.base ? "BASE_LOCATION_" : "LOCATION_";
    tplName += std::to_string(row.id);
    if (!writeText(out / (tplName + ".tpl.json"), locationTemplate(row, tplName, "MISSIONS/Heightmaps/" + hmName)))
      return fail("cannot write the template of " + label);
    made << "MISSIONS/" << tplName << "\nMISSIONS/Heightmaps/" << hmName << "\n";
  }
  for (int set = 0; set < static_cast<int>(terrain::kClimateSets.size()); ++set)
    for (int surface = 0; surface < static_cast<int>(terrain::kSurfaces.size()); ++surface) {
      const std::string name = setFileName(terrain::kClimateSets[static_cast<std::size_t>(set)]) + "_" +
                               terrain::kSurfaces[static_cast<std::size_t>(surface)];
      if (!writePng(out / "Textures" / (name + ".png"), terrain::paintClimateTexture(set, surface, kTextureSize)))
        return fail("cannot write the texture " + name);
      made << "MISSIONS/Textures/" << name << "\n";
    }
  if (!writeText(out / "GENERATED.txt", made.str())) return fail("cannot write the list of generated files");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "aerodrome-terrain: %s\n", e.what());
    return 1;
  }
}
