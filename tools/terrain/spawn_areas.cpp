// The spawn-area markers of the location templates (ids 300 to 399): places where squadrons of
// ground units, convoys and trains, and friendly or enemy boats appear.
//
//   ground      four patches of dry land 400 to 2200 m from the origin, 200 m from any water
//               and clear of the town pad and the home-base airfield;
//   road        three points on the location's road (at a quarter, the half and three quarters
//               of its markers), where a convoy finds the road it starts on;
//   water       three stretches of open water (150 m from the shore, or as far as narrow water
//               allows) within 2500 m, on the
//               player's side (south, negative z) where there is water there;
//   waterEnemy  three more on the enemy's side (north) where there is.
// Candidates lie on a 100 m grid, tried in an order hashed from the row's seed, and the chosen
// ones keep 600 m (land) or 500 m (water) apart, so every build writes the same template and
// the areas spread out. A row without water or road simply gets none of that kind; at most 13
// areas come out, within the 16 a scene registers.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/terrain/terrain_content.hpp"

namespace terrain {
namespace {

using Point = std::array<float, 2>;  // (x, z), metres

constexpr int kFirstId = 300, kLastId = 399;
constexpr float kGrid = 100;
constexpr float kTownClearance = 700, kAirfieldClearance = 200;

struct Candidate {
  Point p;
  float order;
};

// Every grid point from `inner` to `outer` metres from the origin that `fits`, in a seeded order.
template <class Fits>
std::vector<Candidate> candidates(const Row& row, float inner, float outer, int salt, Fits fits) {
  std::vector<Candidate> out;
  const int n = static_cast<int>(outer / kGrid);
  for (int j = -n; j <= n; ++j)
    for (int i = -n; i <= n; ++i) {
      const Point p{kGrid * static_cast<float>(i), kGrid * static_cast<float>(j)};
      const float r = std::hypot(p[0], p[1]);
      if (r < inner || r > outer || !fits(p)) continue;
      out.push_back({p, hash01(i, j, row.seed * 7 + salt)});
    }
  std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
    return a.order != b.order ? a.order < b.order : (a.p[0] != b.p[0] ? a.p[0] < b.p[0] : a.p[1] < b.p[1]);
  });
  return out;
}

// Up to `count` candidates, each at least `apart` from those taken before (and from `taken`).
std::vector<Point> pick(const std::vector<Candidate>& from, int count, float apart, std::vector<Point>& taken) {
  std::vector<Point> out;
  for (const Candidate& c : from) {
    if (static_cast<int>(out.size()) >= count) break;
    const bool clear = std::none_of(taken.begin(), taken.end(),
                                    [&](const Point& q) { return std::hypot(q[0] - c.p[0], q[1] - c.p[1]) < apart; });
    if (!clear) continue;
    out.push_back(c.p);
    taken.push_back(c.p);
  }
  return out;
}

}  // namespace

std::string spawnAreaObjects(const Row& row, const std::vector<std::array<float, 2>>& roadMarkers) {
  std::string out;
  int id = kFirstId;
  const auto add = [&](const Point& p, const char* kind, float size) {
    if (id > kLastId) return;
    const nlohmann::ordered_json o = {{"id", id},
                                      {"name", std::string("SpawnArea_") + kind + "_" + std::to_string(id - kFirstId)},
                                      {"parent", 1},
                                      {"position", {p[0], 0, p[1]}},
                                      {"scale", {size, 1, size}},
                                      {"components", {{{"type", "SpawnArea"}, {"areaType", kind}}}}};
    out += ",\n  " + o.dump();
    ++id;
  };

  const auto dryPatch = [&](const Point& p) {
    if (landDistance(row, p[0], p[1]) < 200) return false;
    if (row.townAt && std::hypot(p[0] - (*row.townAt)[0], p[1] - (*row.townAt)[1]) < kTownClearance) return false;
    return !(row.airfieldRadius > 0 && std::hypot(p[0], p[1]) < row.airfieldRadius + kAirfieldClearance);
  };
  std::vector<Point> land;
  for (const Point& p : pick(candidates(row, 400, 2200, 1, dryPatch), 4, 600, land)) add(p, "ground", 200);

  if (roadMarkers.size() >= 2) {
    const std::size_t n = roadMarkers.size() - 1;
    for (const std::size_t k : {n / 4, n / 2, (3 * n) / 4}) add(roadMarkers[k], "road", 120);
  }

  if (row.boats || row.ships) {
    // Narrow water (a canal, a river) has few points 150 m from its banks: then nearer ones will do.
    std::vector<Candidate> water;
    for (const float margin : {150.0f, 60.0f, 20.0f}) {
      if (water.size() >= 6) break;
      water = candidates(row, 0, 2500, 2, [&](const Point& p) { return landDistance(row, p[0], p[1]) <= -margin; });
    }
    std::vector<Candidate> south, north;
    for (const Candidate& c : water) (c.p[1] < 0 ? south : north).push_back(c);
    std::vector<Point> taken;
    // A side without water of its own borrows from the other, and a crowded stretch takes areas
    // closer together, so both kinds exist on any water.
    for (const auto& [side, kind] : {std::pair{&south, "water"}, std::pair{&north, "waterEnemy"}}) {
      const std::vector<Candidate>& from = side->empty() ? (side == &south ? north : south) : *side;
      std::vector<Point> got = pick(from, 3, 500, taken);
      if (got.empty()) got = pick(from, 1, 100, taken);
      for (const Point& p : got) add(p, kind, 150);
    }
  }
  return out;
}

}  // namespace terrain
