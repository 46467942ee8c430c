/*
 * Refines two world-sized triangles into a ground mesh by cutting longest edges at their
 * midpoints, then colours it and hands it to the mesh filter and collider. The split test passes
 * its data through members: FindNewVertex sets `point` and `length`, SetupVertex sets `error`, and
 * CanBreakEdge reads the last two, so the three run in that order for one triangle at a time. Cuts
 * happen in place in tr, and indexTriangle keeps byCell_ in step so that findCut can locate both
 * sides of an edge by position. After refinement, the full SetupVertex fills the output arrays.
 */
#include "world/terrain_gen3.hpp"

#include <algorithm>
#include <any>
#include <cmath>
#include <cstddef>

#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "world/terrain_gen4.hpp"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The 1 m (x, z) cell of a point, as a key. Points of the world are far inside the int range;
// anything else is held at its edge.
int cellOf(float c) { return std::isnan(c) ? 0 : static_cast<int>(std::floor(std::clamp(c, -1e6f, 1e6f))); }
// Going through uint32 keeps the sign bits of a negative z out of x's half: cell (-1, 2) becomes
// 0xFFFFFFFF in the high half and 2 in the low.
std::uint64_t cellKey(int x, int z) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
}

}  // namespace

void TerrainGen3::Init() {
  terrain_old::checkWindow(scaleHM, "TerrainGen3");
  scale = TerrainHeight::InitHValues();
  GenNewMesh();
  UpdateMeshCollider();
}

void TerrainGen3::GenNewMesh() {
  using terrain_old::kWorkSize;
  offHM = (1 - scaleHM) / 2;
  if (!hmap) eng::log::warnOnce("TerrainGen3:hmap", "TerrainGen3: no heightmap; the ground is flat");
  vr.assign(at(kWorkSize), eng::Vec3{});
  tr.assign(at(kWorkSize), 0);
  used.assign(at(kWorkSize / 3), false);
  settled_.assign(at(kWorkSize / 3), false);
  byCell_.clear();
  byCell_.reserve(at(kWorkSize));
  vIndex = tIndex = flips = 0;
  error = length = 0;

  constexpr float h = terrain_old::kWorldSize / 2;
  const eng::Vec3 corners[4] = {{-h, 0, -h}, {h, 0, -h}, {-h, 0, h}, {h, 0, h}};
  for (const eng::Vec3& c : corners) {
    vr[at(vIndex)] = c;
    SetupVertex(vIndex++, false);
  }
  // The triangles (0, 3, 1) and (3, 0, 2) share the diagonal 0-3, which is edge AB in both, so a
  // cut at its midpoint splits the two together.
  for (const int c : {0, 3, 1, 3, 0, 2}) tr[at(tIndex++)] = c;
  // Indexing waits until here because the stored midpoints include the heights SetupVertex has
  // just set.
  indexTriangle(0, true);
  indexTriangle(3, true);

  // Passes over the triangles present at each pass's start. A walked triangle cuts at most two,
  // each adding one triangle; the guard keeps a pass inside the working arrays. A triangle whose
  // own split test failed fails it again until a cut rewrites it (the test depends on its corners
  // alone), so it is not sampled again: the same triangles are cut in the same order.
  bool cut = true;
  while (cut && tIndex <= kIndexBudget) {
    cut = false;
    const int end = tIndex;
    for (int t = 0; t < end; t += 3) {
      // `used` only keeps the walk from starting at a triangle already cut in this pass. findCut
      // ignores it, so a half can still be cut again from a neighbour's side.
      if (used[at(t / 3)] || (settled_[at(t / 3)] && !linearSearch)) continue;
      if (vIndex + 1 >= kWorkSize || tIndex + 6 > kWorkSize) break;
      vr[at(vIndex)] = FindNewVertex(t);
      SetupVertex(vIndex, false);
      if (!CanBreakEdge(t, Distance(vr[at(vIndex)]))) {
        settled_[at(t / 3)] = true;
        continue;
      }
      // `point` is passed rather than vr[vIndex] because it still has the averaged height. The
      // search measures distance in three dimensions, and the sampled height could lie beyond the
      // 0.5 m reach of the very edge it came from.
      if (!CutTriangles(point, vIndex)) continue;
      ++vIndex;
      cut = true;
    }
    std::fill(used.begin(), used.end(), false);
  }

  vertices.assign(at(vIndex), eng::Vec3{});
  uv.assign(at(vIndex), eng::Vec2{});
  colors.assign(at(vIndex), eng::Color{});
  for (int i = 0; i < vIndex; ++i) SetupVertex(i, true);
  if (flip) terrain_old::flipPass(tr, tIndex, vr, [this](int t, int t2) { FlipIfNeeded(t, t2); });
  triangles.assign(tr.begin(), tr.begin() + tIndex);
  UpdateMesh();
}

void TerrainGen3::SetupVertex(int i, bool full) {
  const eng::Vec3 p = vr[at(i)];
  const float u = offHM + offsetHM.x + scaleHM * (p.x / terrain_old::kWorldSize + 0.5f);
  const float v = offHM + offsetHM.y + scaleHM * (p.z / terrain_old::kWorldSize + 0.5f);
  const eng::Color c = terrain_old::sample(hmap.get(), u, v);
  // The weighted sum is cut off at 0 and then lowered by 4: a pixel with no colour gives -4, and
  // red 0.3 alone with scale.x 100 gives 26.
  const float raised = c.r * scale.x + c.g * scale.y + c.b * scale.z;
  // NaN (scales that cancel at infinity) is the lowest ground.
  float h = (raised > 0 ? raised : 0.0f) - 4;
  if (std::isinf(h)) h = 700;
  error = h - p.y;
  if (!full) {
    vr[at(i)].y = h;
    return;
  }
  const float blue = h < 5 ? 0.0f : terrain_old::forestMask(forestMap.get(), u, v, forest);
  colors[at(i)] = eng::Color{0, 1, blue, terrain_old::heightAlpha(h)};
  vertices[at(i)] = {p.x, std::max(h, 0.0f), p.z};
  uv[at(i)] = eng::Vec2{p.x, p.z} * terrain_old::kUvRepeat / terrain_old::kWorldSize;
}

eng::Vec3 TerrainGen3::FindNewVertex(int t) {
  const eng::Vec3 a = vr[at(tr[at(t)])], b = vr[at(tr[at(t + 1)])], c = vr[at(tr[at(t + 2)])];
  const float ab = (a - b).length(), bc = (b - c).length(), ca = (c - a).length();
  // If AC is not the longest, ab >= bc is enough to pick AB, because whichever edge beat AC is
  // then no longer than AB. Lengths include the height difference between the ends.
  if (ca >= ab && ca >= bc) {
    length = ca;
    point = (a + c) * 0.5f;
  } else if (ab >= bc) {
    length = ab;
    point = (a + b) * 0.5f;
  } else {
    length = bc;
    point = (b + c) * 0.5f;
  }
  return point;
}

float TerrainGen3::Distance(eng::Vec3 v) const { return terrain_old::splitLimit(sizeMax, v); }

// With a limit of 500, errorMul 50 and an error of -4 the threshold is 300, so a 350 m edge is
// cut. An edge under sizeMin is kept however large the error is.
bool TerrainGen3::CanBreakEdge(int /*t*/, float limit) const {
  return length >= sizeMin && length > limit - std::abs(error) * errorMul;
}

bool TerrainGen3::CutTriangles(eng::Vec3 pos, int n) {
  Edge line{};
  // The first hit may be the neighbour instead of the triangle being walked, if its index is
  // lower; the second search then reaches the other. A border edge gives a single cut and still
  // returns true.
  const int first = findCut(pos, 0, line);
  if (first < 0) return false;
  Cut(first, line, n);
  if (const int second = findCut(pos, first + 3, line); second >= 0) Cut(second, line, n);
  return true;
}

void TerrainGen3::Cut(int t, Edge line, int n) {
  used[at(t / 3)] = true;
  // The slot gets new corners, so an earlier failed test no longer holds for it.
  settled_[at(t / 3)] = false;
  const int a = tr[at(t)], b = tr[at(t + 1)], c = tr[at(t + 2)];
  int added[3] = {};
  int kept[3] = {};
  // Each half is the old triangle with one end of the cut edge replaced by n, which keeps the
  // winding. For AB, replacing b gives (c, a, n) and replacing a gives (b, c, n).
  switch (line) {
    case Edge::AB:
      added[0] = c, added[1] = a, added[2] = n;
      kept[0] = b, kept[1] = c, kept[2] = n;
      break;
    case Edge::BC:
      added[0] = a, added[1] = b, added[2] = n;
      kept[0] = a, kept[1] = n, kept[2] = c;
      break;
    case Edge::CA:
      added[0] = n, added[1] = b, added[2] = c;
      kept[0] = a, kept[1] = b, kept[2] = n;
      break;
  }
  // Old entries are located from the corners in tr, so they go before the slot is overwritten, and
  // the new ones are added after.
  indexTriangle(t, false);
  const int s = tIndex;
  for (int k = 0; k < 3; ++k) {
    tr[at(s + k)] = added[k];
    tr[at(t + k)] = kept[k];
  }
  tIndex += 3;
  settled_[at(s / 3)] = false;
  indexTriangle(t, true);
  indexTriangle(s, true);
}

int TerrainGen3::findCut(eng::Vec3 pos, int from, Edge& line) const {
  constexpr float reach2 = kCutReach * kCutReach;
  const auto near = [&](int t, Edge& found) {
    const eng::Vec3 a = vr[at(tr[at(t)])], b = vr[at(tr[at(t + 1)])], c = vr[at(tr[at(t + 2)])];
    const eng::Vec3 mids[3] = {(a + b) * 0.5f, (b + c) * 0.5f, (c + a) * 0.5f};
    for (int k = 0; k < 3; ++k)
      if ((mids[k] - pos).sqrLength() <= reach2) {
        found = static_cast<Edge>(k);
        return true;
      }
    return false;
  };
  if (linearSearch) {
    for (int t = from; t < tIndex; t += 3)
      if (near(t, line)) return t;
    return -1;
  }
  int best = -1, bestEdge = 0;
  // The reach touches at most two cells per axis: x = 10.3 spans 9.8 to 10.8, so cells 9 and 10
  // are searched.
  const int x0 = cellOf(pos.x - kCutReach), x1 = cellOf(pos.x + kCutReach);
  const int z0 = cellOf(pos.z - kCutReach), z1 = cellOf(pos.z + kCutReach);
  for (int x = x0; x <= x1; ++x)
    for (int z = z0; z <= z1; ++z) {
      const auto it = byCell_.find(cellKey(x, z));
      if (it == byCell_.end()) continue;
      // Each cell's edges are sorted by triangle and edge: its first match at or after `from` is
      // the cell's answer, and the lowest of the cells' answers is the scan's.
      const std::vector<CellEdge>& list = it->second;
      // Edge 0 makes this the first entry at or after `from`. The loop below stops as soon as its
      // entries can no longer beat the best one found in earlier cells.
      const auto first = std::lower_bound(list.begin(), list.end(), CellEdge{from, 0, {}});
      for (auto i = first; i != list.end() && (best < 0 || i->t < best || (i->t == best && i->edge < bestEdge)); ++i)
        if ((i->mid - pos).sqrLength() <= reach2) {
          best = i->t;
          bestEdge = i->edge;
          break;
        }
    }
  if (best >= 0) line = static_cast<Edge>(bestEdge);
  return best;
}

// Adding and removing must compute the same midpoints, so a vertex must not move while an indexed
// triangle uses it. Removal matches triangle and edge number, since other edges may share the
// cell.
void TerrainGen3::indexTriangle(int t, bool add) {
  const eng::Vec3 a = vr[at(tr[at(t)])], b = vr[at(tr[at(t + 1)])], c = vr[at(tr[at(t + 2)])];
  const eng::Vec3 mids[3] = {(a + b) * 0.5f, (b + c) * 0.5f, (c + a) * 0.5f};
  for (int k = 0; k < 3; ++k) {
    const CellEdge e{t, k, mids[k]};
    const std::uint64_t key = cellKey(cellOf(e.mid.x), cellOf(e.mid.z));
    if (add) {
      std::vector<CellEdge>& list = byCell_[key];
      list.insert(std::upper_bound(list.begin(), list.end(), e), e);
    } else if (const auto it = byCell_.find(key); it != byCell_.end()) {
      std::vector<CellEdge>& list = it->second;
      if (const auto i = std::lower_bound(list.begin(), list.end(), e); i != list.end() && i->t == t && i->edge == k)
        list.erase(i);
    }
  }
}

void TerrainGen3::FlipIfNeeded(int t, int t2) {
  // byCell_ is not updated here, which works because refinement is over by then and no search
  // follows.
  const int a = tr[at(t)], b = tr[at(t + 1)], c = tr[at(t + 2)], d = tr[at(t2 + 2)];
  const auto y = [this](int i) { return vertices[at(i)].y; };
  if (std::abs(y(a) - y(b)) < std::abs(y(c) - y(d))) return;
  tr[at(t)] = c;
  tr[at(t + 1)] = d;
  tr[at(t + 2)] = b;
  tr[at(t2)] = d;
  tr[at(t2 + 1)] = c;
  tr[at(t2 + 2)] = a;
  ++flips;
}

void TerrainGen3::UpdateMesh() {
  auto* filter = getComponent<eng::MeshFilter>();
  if (!filter) {
    eng::log::error("MeshFilter not found!");
    return;
  }
  mesh = std::make_shared<eng::Mesh>("Terrain");
  filter->mesh = mesh;
  mesh->clear();
  mesh->setVertices(vertices);
  mesh->setUv(uv);
  mesh->setIndices(terrain_old::toIndices(triangles));
  // GenerateRockOnSlopes colours by these normals, so they must exist before it runs.
  mesh->recalculateNormals();
  GenerateRockOnSlopes();
  if (createTangent) eng::sendMessage(object(), "CreateTangent", std::any(mesh));
}

void TerrainGen3::GenerateRockOnSlopes() {
  if (!mesh) return;
  rockOnSlope = terrain_old::kRockSlope;
  terrain_old::colourVertices(vertices, mesh->normals(), colors, transform());
  mesh->setColors(colors);
}

void TerrainGen3::UpdateMeshCollider() {
  auto* collider = getComponent<eng::MeshCollider>();
  if (!collider) {
    eng::log::error("MeshCollider not found!");
    return;
  }
  // Without a mesh filter a first build leaves mesh null, and the collider keeps what it had.
  if (!mesh) return;
  collider->setMesh(vertices, terrain_old::toIndices(triangles));
}

ENG_REFLECT(TerrainGen3) {
  t.field("sizeMin", &TerrainGen3::sizeMin);
  t.field("sizeMax", &TerrainGen3::sizeMax);
  t.field("errorMul", &TerrainGen3::errorMul);
  t.field("hmap", &TerrainGen3::hmap);
  t.field("forestMap", &TerrainGen3::forestMap);
  t.field("forest", &TerrainGen3::forest);
  t.field("flip", &TerrainGen3::flip);
  t.field("scaleHM", &TerrainGen3::scaleHM);
  t.field("offsetHM", &TerrainGen3::offsetHM);
  t.field("createTangent", &TerrainGen3::createTangent);
  t.field("rockOnSlope", &TerrainGen3::rockOnSlope);
}
