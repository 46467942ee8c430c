// The sea routes of the location templates: closed loops of node markers for the friendly and the
// enemy formation (rows with ships) and for boats (rows with boats), as `TrackBoat` objects with
// ids 200 to 299.
//
// A route is a stadium: two straight legs joined by half-circle ends, each leg cut into stretches
// of at most 500 m and each end into three, travelled clockwise seen from above (the inside of the
// loop is on the right), as the formations' offset rule expects. The search tries stadiums from the
// longest and widest down, centred ever farther from the origin (up to 2500 m) and turned every 10
// degrees, and keeps the first that lies on water with room to spare all round: 300 m for a
// formation (its ships sail up to 180 m off the route), 70 m for boats (50 m off). The friendly
// formation's loop keeps 800 m from the enemy's where the water allows (its centre up to 4500 m
// out), else 400 m, else it shares the enemy's loop. Distances come from
// the same field the heightmap is drawn from, so a route on water here is water in the game.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/terrain/terrain_content.hpp"

namespace terrain {
namespace {

using Point = std::array<float, 2>;  // (x, z), metres
using Loop = std::vector<Point>;

constexpr float kPi = 3.14159265f;
constexpr int kFirstId = 200, kLastId = 299;
// How far off its route a formation's ship (the slots' widest lateral offset) and a boat sail.
constexpr float kShipReach = 180, kBoatReach = 50;

// The distance field sampled on a 25 m grid over the inner 12000 m square, read back bilinearly:
// the search asks it millions of times.
class WaterField {
 public:
  static constexpr float kHalf = 6000, kCell = 25;
  explicit WaterField(const Row& row) : n_(static_cast<int>(2 * kHalf / kCell) + 1) {
    d_.resize(static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_));
    for (int j = 0; j < n_; ++j)
      for (int i = 0; i < n_; ++i)
        d_[index(i, j)] =
            landDistance(row, -kHalf + kCell * static_cast<float>(i), -kHalf + kCell * static_cast<float>(j));
  }
  // Signed distance to water (positive on land); outside the grid everything counts as land.
  [[nodiscard]] float at(float x, float z) const {
    const float fx = (x + kHalf) / kCell, fz = (z + kHalf) / kCell;
    if (!(fx >= 0 && fz >= 0 && fx < static_cast<float>(n_ - 1) && fz < static_cast<float>(n_ - 1)))
      return std::numeric_limits<float>::max();
    const int i = static_cast<int>(fx), j = static_cast<int>(fz);
    const float tx = fx - static_cast<float>(i), tz = fz - static_cast<float>(j);
    const float a = d_[index(i, j)], b = d_[index(i + 1, j)], c = d_[index(i, j + 1)], e = d_[index(i + 1, j + 1)];
    return (a + (b - a) * tx) * (1 - tz) + (c + (e - c) * tx) * tz;
  }

 private:
  [[nodiscard]] std::size_t index(int i, int j) const {
    return static_cast<std::size_t>(j) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(i);
  }
  int n_;
  std::vector<float> d_;
};

// The heightmap as the game reads it, for the final say: the field above is the drawing before
// its blur and texels, which round a narrow water's banks off by tens of metres.
class PaintedHeights {
 public:
  static constexpr int kSize = 512;  // the generated heightmaps' size
  explicit PaintedHeights(const Row& row) : img_(kSize) {
    std::string why;
    ok_ = paintHeightmap(row, kSize, img_, why);
  }
  // Ground height in metres where it lies below the 20 m plain (the lowlands' share of red, as
  // the terrain builder reads it); a failed painting is reported by the heightmap's own writer.
  [[nodiscard]] float at(float x, float z) const {
    if (!ok_) return -10;
    const float texel = kWorldSize / static_cast<float>(kSize);
    const float fx = std::clamp((x + kWorldSize / 2) / texel - 0.5f, 0.0f, static_cast<float>(kSize - 1));
    const float fy = std::clamp((kWorldSize / 2 - z) / texel - 0.5f, 0.0f, static_cast<float>(kSize - 1));
    const int i = std::min(static_cast<int>(fx), kSize - 2), j = std::min(static_cast<int>(fy), kSize - 2);
    const float tx = fx - static_cast<float>(i), ty = fy - static_cast<float>(j);
    const auto red = [&](int a, int b) { return static_cast<float>(img_.at(a, b).r) / 255.0f; };
    const float r = (red(i, j) + (red(i + 1, j) - red(i, j)) * tx) * (1 - ty) +
                    (red(i, j + 1) + (red(i + 1, j + 1) - red(i, j + 1)) * tx) * ty;
    return 20 + 150 * std::min(r - 0.2f, 0.0f);
  }

 private:
  mutable Image img_;
  bool ok_ = false;
};

// The loop and the strips `reach` metres either side of each leg are water on the heightmap, with
// half a metre to spare.
bool onWater(const PaintedHeights& h, const Loop& loop, float reach) {
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const Point p = loop[i], q = loop[(i + 1) % loop.size()];
    const float len = std::hypot(q[0] - p[0], q[1] - p[1]);
    if (len <= 0) continue;
    const Point side{(q[1] - p[1]) / len, -(q[0] - p[0]) / len};
    const int steps = std::max(1, static_cast<int>(std::ceil(len / 20)));
    for (int s = 0; s <= steps; ++s) {
      const float t = static_cast<float>(s) / static_cast<float>(steps);
      for (const float off : {-reach, 0.0f, reach}) {
        const float x = p[0] + (q[0] - p[0]) * t + side[0] * off, z = p[1] + (q[1] - p[1]) * t + side[1] * off;
        if (h.at(x, z) > -0.5f) return false;
      }
    }
  }
  return true;
}

// The stadium centred on (cx, cz) with its legs along the heading `deg` (0 is +z, 90 is +x).
Loop stadium(float cx, float cz, float deg, float length, float width) {
  const float a = deg * kPi / 180;
  const Point e1{std::sin(a), std::cos(a)};  // along the legs
  const Point e2{e1[1], -e1[0]};             // to their right
  const float r = width / 2, h = length / 2;
  const auto at = [&](float along, float side) {
    return Point{cx + e1[0] * along + e2[0] * side, cz + e1[1] * along + e2[1] * side};
  };
  Loop loop;
  const int legSteps = std::max(1, static_cast<int>(std::ceil(length / 500)));
  // Up the left leg, round the far end to the right, down the right leg, round the near end.
  for (int k = 0; k < legSteps; ++k)
    loop.push_back(at(-h + length * static_cast<float>(k) / static_cast<float>(legSteps), -r));
  for (int k = 0; k < 3; ++k) {
    const float t = kPi * static_cast<float>(k) / 3;
    loop.push_back(at(h + r * std::sin(t), -r * std::cos(t)));
  }
  for (int k = 0; k < legSteps; ++k)
    loop.push_back(at(h - length * static_cast<float>(k) / static_cast<float>(legSteps), r));
  for (int k = 0; k < 3; ++k) {
    const float t = kPi * static_cast<float>(k) / 3;
    loop.push_back(at(-h - r * std::sin(t), r * std::cos(t)));
  }
  return loop;
}

// Every point of the closed polyline, one every 20 m, with the given clearance from land and,
// when `avoid` is given, at least `apart` metres from each of its nodes.
bool fits(const WaterField& w, const Loop& loop, float clearance, const Loop* avoid, float apart) {
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const Point p = loop[i], q = loop[(i + 1) % loop.size()];
    const float len = std::hypot(q[0] - p[0], q[1] - p[1]);
    const int steps = std::max(1, static_cast<int>(std::ceil(len / 20)));
    for (int s = 0; s < steps; ++s) {
      const float t = static_cast<float>(s) / static_cast<float>(steps);
      const float x = p[0] + (q[0] - p[0]) * t, z = p[1] + (q[1] - p[1]) * t;
      if (w.at(x, z) > -clearance) return false;
      if (avoid)
        for (const Point& o : *avoid)
          if (std::hypot(o[0] - x, o[1] - z) < apart) return false;
    }
  }
  return true;
}

struct Shape {
  float length, width;
};

// The first stadium of `shapes` (in order) that fits, centred within `reach` of the origin and as
// near it as it can be, whose `corridor` either side is water on the heightmap; empty when none does.
Loop search(const WaterField& w, const PaintedHeights& h, const std::vector<Shape>& shapes, float clearance,
            float corridor, float reach, const Loop* avoid, float apart) {
  // Centres within `reach` of the origin, 125 m apart, nearest first.
  std::vector<Point> centres;
  const int n = static_cast<int>(reach / 125);
  for (int i = -n; i <= n; ++i)
    for (int k = -n; k <= n; ++k) {
      const float x = 125.0f * static_cast<float>(i), z = 125.0f * static_cast<float>(k);
      if (x * x + z * z <= reach * reach) centres.push_back({x, z});
    }
  std::stable_sort(centres.begin(), centres.end(), [](const Point& a, const Point& b) {
    return a[0] * a[0] + a[1] * a[1] < b[0] * b[0] + b[1] * b[1];
  });
  for (const Shape& s : shapes)
    for (const Point& c : centres) {
      // The middle of the loop must itself be water with room for half its width.
      if (w.at(c[0], c[1]) > -std::min(clearance, s.width / 2)) continue;
      for (int d = 0; d < 18; ++d) {
        Loop loop = stadium(c[0], c[1], 10.0f * static_cast<float>(d), s.length, s.width);
        if (fits(w, loop, clearance, avoid, apart) && onWater(h, loop, corridor)) return loop;
      }
    }
  return {};
}

nlohmann::ordered_json routeObjects(const Loop& loop, const std::string& name, bool ourShip, bool enemyShip, int& id) {
  using json = nlohmann::ordered_json;
  json objects = json::array();
  const int routeId = id++;
  json refs = json::array();
  json nodes = json::array();
  for (std::size_t k = 0; k < loop.size(); ++k) {
    const int nodeId = id++;
    refs.push_back({{"ref", nodeId}});
    // Whole decimetres keep the generated text short and the same on every machine.
    const auto round1 = [](float v) { return std::round(v * 10) / 10; };
    nodes.push_back({{"id", nodeId},
                     {"name", name + "_" + std::to_string(k)},
                     {"parent", routeId},
                     {"position", {round1(loop[k][0]), 0, round1(loop[k][1])}}});
  }
  objects.push_back(
      {{"id", routeId},
       {"name", name},
       {"parent", 1},
       {"components", {{{"type", "TrackBoat"}, {"point", refs}, {"ourShip", ourShip}, {"enemyShip", enemyShip}}}}});
  for (auto& n : nodes) objects.push_back(n);
  return objects;
}

}  // namespace

std::string seaRouteObjects(const Row& row) {
  if (!row.ships && !row.boats) return {};
  const WaterField w(row);
  const PaintedHeights h(row);
  const std::string label = (row.base ? "home base " : "location ") + std::to_string(row.id);
  const std::vector<Shape> shipShapes = {{2400, 1000}, {2000, 900}, {1600, 800}, {1200, 700},
                                         {1000, 600},  {800, 500},  {600, 450}};
  const std::vector<Shape> boatShapes = {{1600, 300}, {1200, 240}, {900, 200}, {600, 160}, {400, 140},
                                         {300, 120},  {250, 100},  {200, 80},  {160, 60}};
  std::string out;
  int id = kFirstId;
  const auto add = [&](const Loop& loop, const std::string& name, bool ourShip, bool enemyShip) {
    for (const auto& o : routeObjects(loop, name, ourShip, enemyShip, id)) out += ",\n  " + o.dump();
  };
  if (row.ships) {
    const Loop enemy = search(w, h, shipShapes, 300, kShipReach, 2500, nullptr, 0);
    if (enemy.empty()) throw std::runtime_error(label + ": no water for a formation's sea route");
    // The friendly loop may lie farther out to keep apart; sharing the enemy's is the last resort.
    Loop ours;
    for (const float apart : {800.0f, 400.0f})
      for (const float reach : {2500.0f, 4500.0f})
        if (ours.empty()) ours = search(w, h, shipShapes, 300, kShipReach, reach, &enemy, apart);
    if (ours.empty()) ours = enemy;
    add(enemy, "SeaRoute_Enemy", false, true);
    add(ours, "SeaRoute_Our", true, false);
  }
  if (row.boats) {
    const Loop boats = search(w, h, boatShapes, 70, kBoatReach, 2500, nullptr, 0);
    if (boats.empty()) throw std::runtime_error(label + ": no water for a boat route");
    add(boats, "BoatRoute", false, false);
  }
  if (id - 1 > kLastId) throw std::runtime_error(label + ": the sea routes need more ids than 200 to 299");
  return out;
}

}  // namespace terrain
