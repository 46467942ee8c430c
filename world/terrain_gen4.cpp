/*
 * Builds the ground in place from a heightmap: a starting grid, then recursive edge splits that
 * take neighbours along, then a mesh in three parts with tree positions sent to the forest.
 * startSequence creates the forest and then calls Init, which settles the height scales, builds,
 * and sets the collider. During refinement SetupVertex, CalculateData and CanBreakEdge run in that
 * order, because `error` and `minDistance` pass between them as members. Two neighbour indexes
 * must follow changes to tr, so rewriting a triangle is paired with indexTriangle.
 */
#include "world/terrain_gen4.hpp"

#include <algorithm>
#include <any>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "missions/base_location.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/mission_generator.hpp"
#include "world/forest_generator.hpp"
#include "world/town_generator.hpp"

namespace {

// Channel scale ranges of one height type: red, green, blue.
struct HeightRanges {
  float xMin, xMax, yMin, yMax, zMin, zMax;
};
// Rows are picked by the number of MissionGenerator::hType, so their order carries meaning. A
// negative range makes that channel lower the ground: in the first row full green takes off 70 to
// 200 m.
constexpr std::array<HeightRanges, 11> kHeightRanges = {{
    {50, 99, -200, -70, -200, -70},    // lakes
    {50, 100, 50, 100, 50, 100},       // plain
    {50, 100, -300, -100, 50, 100},    // plainLake1
    {50, 100, 50, 100, -300, -100},    // plainLake2
    {100, 200, 100, 200, 100, 200},    // hills
    {100, 200, -200, -80, 100, 200},   // hillsLake1
    {100, 200, 100, 200, -200, -80},   // hillsLake2
    {100, 200, -200, -80, -200, -80},  // hillsLakes
    {200, 300, 200, 300, 200, 300},    // mountains
    {200, 300, -500, -100, 200, 300},  // mountainsLake1
    {200, 300, 200, 300, -500, -100},  // mountainsLake2
}};

// Texture coordinates further out than this are no window into any heightmap; holding them here
// keeps the sampler's texel arithmetic (coordinate times up to 8192 texels) inside the int range.
constexpr float kMaxSampleCoord = 1e5f;

// The (x, z) midpoint of a and b as a key; -0 and +0 are the same place.
std::uint64_t midpointKey(eng::Vec3 a, eng::Vec3 b) {
  const eng::Vec3 m = (a + b) * 0.5f;
  // -0 and +0 have different bits, and adding 0.0f turns the first into the second; otherwise one
  // place could have two keys. Height stays out of the key.
  const auto x = std::bit_cast<std::uint32_t>(m.x + 0.0f);
  const auto z = std::bit_cast<std::uint32_t>(m.z + 0.0f);
  return (static_cast<std::uint64_t>(x) << 32) | z;
}

bool sameXZ(eng::Vec3 a, eng::Vec3 b) { return a.x == b.x && a.z == b.z; }

void removeOne(std::vector<int>& list, int t) {
  // The last entry fills the gap, so a list loses its order. The searches make up for that by
  // taking the lowest index they find.
  const auto it = std::find(list.begin(), list.end(), t);
  if (it == list.end()) return;
  *it = list.back();
  list.pop_back();
}

std::vector<std::uint32_t> toIndices(const std::vector<int>& list) {
  std::vector<std::uint32_t> out(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) out[i] = static_cast<std::uint32_t>(list[i]);
  return out;
}

std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

// ---- TerrainHeight ----

eng::Vec3 TerrainHeight::InitHValues() {
  const CustomMissionData* user = MissionGenerator::customMission.get();
  if (user && user->terrainHeightType == eTerrainH::num) return user->customTerrainHeight;
  eng::Random& rnd = eng::Random::global();
  // A user mission's seed goes into the shared generator, so the state is saved here and put back
  // below, and later draws continue undisturbed. Without a user mission the three draws advance
  // the shared sequence.
  const eng::Random::State saved = rnd.state();
  if (user) rnd.seed(static_cast<std::uint32_t>(user->terrainHeightRSeed));
  // These values remain when hType lies outside the table.
  eng::Vec3 s{100, 1001, 100};
  const int type = static_cast<int>(MissionGenerator::hType);
  if (type >= 0 && type < static_cast<int>(kHeightRanges.size())) {
    const HeightRanges& r = kHeightRanges[at(type)];
    // The order x, y, z is part of a seeded mission's result: drawing in another order would give
    // different ground from the same seed.
    s.x = R(r.xMin, r.xMax);
    s.y = R(r.yMin, r.yMax);
    s.z = R(r.zMin, r.zMax);
  }
  if (user) rnd.setState(saved);
  return s;
}

float TerrainHeight::R(float a, float b) { return eng::Random::global().uniform(a, b); }

// ---- start sequence ----

void TerrainGen4::start() { startTask(startSequence(), "TerrainStart"); }

eng::Task TerrainGen4::startSequence() {
  // The forest goes first, since building the mesh already hands tree positions to
  // ForestGenerator.
  createForest();
  // With dontDelayInit the ground is built before this task first waits; otherwise one frame
  // passes first. Either way the flag is cleared a frame after the build.
  if (dontDelayInit) {
    Init();
    co_await eng::NextFrame{};
    dontDelayInit = false;
    co_return;
  }
  co_await eng::NextFrame{};
  Init();
  co_await eng::NextFrame{};
  dontDelayInit = false;
}

void TerrainGen4::createForest() {
  const bool userMission = MissionGenerator::customMission != nullptr;
  // Outside user missions the home base takes its own forest and returns early, so the renderer
  // keeps the materials it has.
  if (isBase && !userMission) {
    if (const auto forest = BaseLocation::GetForestTemplate())
      eng::World::current().instantiate(*forest);
    else
      eng::log::warnOnce("TerrainGen4:baseForest", "TerrainGen4: the home base has no forest for this nation");
    return;
  }
  if (const auto forest = MissionGenerator::GetForestTemplate())
    eng::World::current().instantiate(*forest);
  else
    eng::log::warnOnce("TerrainGen4:forest", "TerrainGen4: the climate has no forest template");

  auto* renderer = getComponent<eng::Renderer>();
  if (!renderer) {
    eng::log::warnOnce("TerrainGen4:renderer", "TerrainGen4: no renderer to take the climate's materials");
    return;
  }
  const auto set = MissionGenerator::GetMissionMaterials();
  if (set.size() < 3)
    eng::log::warnOnce("TerrainGen4:materials", "TerrainGen4: the climate's material set has {} of 3 ground materials",
                       set.size());
  std::vector<std::shared_ptr<eng::Material>> materials = renderer->sharedMaterials();
  const std::size_t n = std::min<std::size_t>(3, set.size());
  // The list grows only when it is shorter than n, and the loop then fills the added slots.
  // Materials after the first n stay as they were.
  if (materials.size() < n) materials.resize(n);
  for (std::size_t i = 0; i < n; ++i) materials[i] = set[i];
  renderer->setSharedMaterials(std::move(materials));
}

// ---- the build ----

void TerrainGen4::Init() {
  // NaN and infinity are caught as well as zero and negatives, before scaleHM reaches the division
  // below and offHM.
  if (!std::isfinite(scaleHM) || scaleHM <= 0) {
    eng::log::warn("TerrainGen4: scaleHM {} is no fraction of the heightmap; 1 is used", scaleHM);
    scaleHM = 1;
  }
  // A smaller window raises the scales a little: scaleHM 0.5 divides by 0.925, about 8 percent
  // more, and 1 changes nothing. The home base keeps the scale it was given.
  if (!isBase) scale = TerrainHeight::InitHValues() / (0.15f * scaleHM + 0.85f);
  GenNewMesh();
  UpdateMeshCollider();
}

void TerrainGen4::resetWorkingState() {
  vr.assign(at(kWorkSize), eng::Vec3{});
  tr.assign(at(kWorkSize), 0);
  for (std::size_t i = 0; i < tr.size(); i += 3) tr[i] = -1;
  vIndex = tIndex = 0;
  iterations = 0;
  error = minDistance = 0;
  offHM = (1 - scaleHM) / 2;
  byFirstCorner_.resize(at(kWorkSize));
  for (auto& list : byFirstCorner_) list.clear();
  byEdgeMidpoint_.clear();
  byEdgeMidpoint_.reserve(at(kWorkSize));
}

void TerrainGen4::GenNewMesh() {
  resetWorkingState();
  if (!hmap) eng::log::warnOnce("TerrainGen4:hmap", "TerrainGen4: no heightmap; the ground is flat water");
  int g = initialGrid;
  // The grid must fit the working arrays: 101 x 101 vertices make 60000 triangle indices.
  if (g < 2 || g > 101) {
    g = std::clamp(g, 2, 101);
    eng::log::warn("TerrainGen4: initialGrid {} is out of 2..101; {} is used", initialGrid, g);
  }
  // The step is in whole metres, and the clamp above keeps g - 1 from being 0.
  const int a = static_cast<int>(kWorldSize) / (g - 1);
  const float half = kWorldSize / 2;
  for (int i = 0; i < g * g; ++i) {
    const int column = i % g, row = i / g;  // whole grid steps
    vr[at(i)] = {static_cast<float>(column * a) - half, 0, static_cast<float>(row * a) - half};
    SetupVertex(i, false);
  }
  vIndex = g * g;
  for (int k = 0; k < g * g; ++k) {
    if (k % g == g - 1 || k / g == g - 1) continue;
    // Both triangles of a cell start with its diagonal, in opposite directions, so they are
    // first-edge neighbours from the start.
    const int cell[6] = {k, k + g + 1, k + 1, k + g + 1, k, k + g};
    for (int j = 0; j < 6; ++j) tr[at(tIndex + j)] = cell[j];
    indexTriangle(tIndex, true);
    indexTriangle(tIndex + 3, true);
    tIndex += 6;
  }

  // Refinement: passes over the triangles that existed when each pass began, until one splits
  // nothing. The vertex guard never binds for a mesh within the triangle budget (a split claims
  // at most one vertex per nesting level); it only keeps the working arrays safe.
  bool stop = false;
  for (bool split = true; split && !stop;) {
    split = false;
    // Triangles appended during the pass wait for the next one. Slots ahead of t may still be
    // rewritten by a neighbour's split and are then tested with their new corners.
    const int end = tIndex;
    for (int t = 0; t < end; t += 3) {
      if (vIndex + kMaxIterations + 2 >= kWorkSize) {
        stop = true;
        break;
      }
      // The candidate sits in the first free slot and counts only once BreakTriangles claims it; a
      // rejected one is overwritten.
      vr[at(vIndex)] = FindNewVertex(t);
      SetupVertex(vIndex, false);
      CalculateData(vr[at(vIndex)]);
      if (!CanBreakEdge(t)) continue;
      iterations = 0;
      BreakTriangles(t);
      split = true;
      if (tIndex > kTriangleBudget) {
        stop = true;
        break;
      }
    }
  }

  // Assembly.
  vertices.assign(at(vIndex), eng::Vec3{});
  uv.assign(at(vIndex), eng::Vec2{});
  colors.assign(at(vIndex), eng::Color{});
  triangles.assign(at(tIndex), 0);
  for (int i = 0; i < vIndex; ++i) SetupVertex(i, true);
  // Flipping compares the heights in vertices and searches through the index, so it comes after
  // the full setup, and before tr is copied out.
  if (flip)
    for (int t = 0; t < tIndex; t += 3)
      if (const int t2 = FindConnectedTriangle(t); t2 >= 0) FlipIfNeeded(t, t2);
  std::copy_n(tr.begin(), tIndex, triangles.begin());
  UpdateMesh();
}

void TerrainGen4::SetupVertex(int i, bool full) {
  const eng::Vec3 p = vr[at(i)];
  float u = offHM + offsetHM.x + scaleHM * (p.x / kWorldSize + 0.5f);
  float v = offHM + offsetHM.y + scaleHM * (p.z / kWorldSize + 0.5f);
  u = std::clamp(u, -kMaxSampleCoord, kMaxSampleCoord);
  v = std::clamp(v, -kMaxSampleCoord, kMaxSampleCoord);
  const eng::Color c = hmap ? hmap->getPixelBilinear(u, v) : eng::Color{0, 0, 0, 0};

  float h = 20;
  // A pure red of 51 is the authored sea-level plain: exactly 20 m whatever the scales.
  if (!(c.g + c.b < 0.01f && eng::truncToInt(c.r * 255) == 51)) {
    // Red 0.1 alone gives 20 - 15 = 5 m, and red 0.5 with scale.x 100 gives 50 m. Without a
    // heightmap all channels are 0, which gives -10 and is then held at -4.
    const float d = c.r - 0.2f;
    h = 20 + 150 * std::min(d, 0.0f) + scale.x * std::max(d, 0.0f) + scale.y * c.g + scale.z * c.b;
    // Scales that cancel at infinity give NaN, which counts as the lowest ground.
    h = std::trunc(h >= -4 ? std::min(h, 700.0f) : -4.0f);
  }
  // The town generator has the last say on the height, so the error below is measured against
  // ground that already includes its answer.
  h = std::trunc(TownGenerator::GetH(p, h));
  error = std::abs(h - p.y);
  if (!full) {
    vr[at(i)].y = h;
    return;
  }
  // Alpha grows with height: 6 m gives 0.5, and 16 m or more gives 1. The heightmap's own alpha
  // becomes the forest mask, but only above 4 m.
  colors[at(i)] = eng::Color{0, 0, h > 4 ? c.a : 0.0f, std::min((h + 4) / 20, 1.0f)};
  vertices[at(i)] = {p.x, std::max(h, 0.0f), p.z};
  uv[at(i)] = eng::Vec2{p.x, p.z} * kUvRepeat / kWorldSize;
}

eng::Vec3 TerrainGen4::FindNewVertex(int t) const { return (vr[at(tr[at(t)])] + vr[at(tr[at(t + 1)])]) * 0.5f; }

void TerrainGen4::CalculateData(eng::Vec3 v) {
  // A point 3200 m from the origin has d = 700 and gets 200. Nearer than 3000 m the result is 100,
  // and from 3500 m on it is 400.
  const float d = std::max(0.0f, v.length() - 2500);
  minDistance = d < 500 ? 100.0f : (d < 1000 ? 200.0f : 400.0f);
}

// Call it once per sample, because it multiplies `error` in place near water. On high ground with
// minDistance 100, edges under 200 m stay and those over 800 m split; a 400 m edge with an error
// of 12 scores 3 percent. Near water the same edge scores 15.
bool TerrainGen4::CanBreakEdge(int t) {
  const eng::Vec3 a = vr[at(tr[at(t)])], b = vr[at(tr[at(t + 1)])], c = vr[at(tr[at(t + 2)])];
  const float len = (a - b).length();
  float factor = 2;
  // Near the water line the mesh is finer and the shore outline counts five times.
  if (a.y < 15 || b.y < 15 || c.y < 15) {
    factor = 1;
    error *= 5;
  }
  const float m = factor * minDistance;
  if (len < m) return false;
  if (len > 4 * m) return true;
  return error * 100 / len > errorPercent;
}

void TerrainGen4::BreakTriangles(int t) {
  ++iterations;
  // The caller must already have put the edge's midpoint in slot vIndex. Its number is kept here
  // because nested splits move vIndex on.
  const int vi = vIndex;
  // This ends a long chain: t is split alone, without looking for its neighbour.
  if (iterations > kMaxIterations) {
    eng::log::info("Iterations>20 at {} / {}", t, tIndex);
    BreakTriangle(t, vIndex);
    ++vIndex;
    return;
  }
  if (const int t2 = FindConnectedTriangle(t); t2 >= 0) {
    BreakTriangle(t2, vi);
    BreakTriangle(t, vi);
    ++vIndex;
    return;
  }
  // The slot is claimed before the recursion, so the nested candidate takes the next one and does
  // not overwrite vi.
  ++vIndex;
  if (const int t3 = FindAnyConnectedTriangle(t); t3 >= 0) {
    // The edge is the second or third edge of t3: split t3 first (its first edge, recursively),
    // which turns this edge into the first edge of one of its halves.
    vr[at(vIndex)] = FindNewVertex(t3);
    SetupVertex(vIndex, false);
    BreakTriangles(t3);
    // The search is repeated because splitting t3 has created the matching half. An edge with no
    // neighbour at all skips this block, and t is split alone.
    if (const int t2 = FindConnectedTriangle(t); t2 >= 0) BreakTriangle(t2, vi);
  }
  BreakTriangle(t, vi);
}

void TerrainGen4::BreakTriangle(int t, int vi) {
  // The halves (c, a, vi) and (b, c, vi) keep the winding and turn the old third and second edges
  // into first edges, which BreakTriangles relies on when it splits t3.
  const int a = tr[at(t)], b = tr[at(t + 1)], c = tr[at(t + 2)];
  const int n = tIndex;
  tr[at(n)] = c;
  tr[at(n + 1)] = a;
  tr[at(n + 2)] = vi;
  indexTriangle(n, true);
  tIndex += 3;
  // The index entries are derived from tr, so the old ones are removed while the old corners are
  // still there.
  indexTriangle(t, false);
  tr[at(t)] = b;
  tr[at(t + 1)] = c;
  tr[at(t + 2)] = vi;
  indexTriangle(t, true);
}

void TerrainGen4::indexTriangle(int t, bool add) {
  const int a = tr[at(t)], b = tr[at(t + 1)], c = tr[at(t + 2)];
  const std::uint64_t second = midpointKey(vr[at(b)], vr[at(c)]);
  const std::uint64_t third = midpointKey(vr[at(a)], vr[at(c)]);
  if (add) {
    // The first edge is left out of the midpoint map, so a hit there means a second or third edge,
    // the case that needs the recursive split.
    byFirstCorner_[at(a)].push_back(t);
    byEdgeMidpoint_[second].push_back(t);
    byEdgeMidpoint_[third].push_back(t);
    return;
  }
  removeOne(byFirstCorner_[at(a)], t);
  for (const std::uint64_t key : {second, third})
    if (const auto it = byEdgeMidpoint_.find(key); it != byEdgeMidpoint_.end()) removeOne(it->second, t);
}

int TerrainGen4::FindConnectedTriangle(int t) const {
  if (linearNeighbourSearch) return linearConnected(t);
  const int a = tr[at(t)], b = tr[at(t + 1)];
  int best = -1;
  // The partner runs along the edge backwards, so it starts at b. Taking the lowest index gives
  // the same answer as linearConnected.
  for (const int i : byFirstCorner_[at(b)])
    if (i != t && tr[at(i + 1)] == a && (best < 0 || i < best)) best = i;
  return best;
}

int TerrainGen4::FindAnyConnectedTriangle(int t) const {
  const eng::Vec3 m = FindNewVertex(t);
  if (linearNeighbourSearch) return linearAnyConnected(t, m);
  const auto it = byEdgeMidpoint_.find(midpointKey(vr[at(tr[at(t)])], vr[at(tr[at(t + 1)])]));
  if (it == byEdgeMidpoint_.end()) return -1;
  int best = -1;
  for (const int i : it->second)
    if (i != t && (best < 0 || i < best)) best = i;
  return best;
}

int TerrainGen4::linearConnected(int t) const {
  const int a = tr[at(t)], b = tr[at(t + 1)];
  for (int i = 0; i < tIndex; i += 3)
    if (i != t && tr[at(i)] == b && tr[at(i + 1)] == a) return i;
  return -1;
}

int TerrainGen4::linearAnyConnected(int t, eng::Vec3 m) const {
  for (int i = 0; i < tIndex; i += 3) {
    if (i == t) continue;
    const eng::Vec3 p1 = vr[at(tr[at(i)])], p2 = vr[at(tr[at(i + 1)])], p3 = vr[at(tr[at(i + 2)])];
    if (sameXZ((p2 + p3) * 0.5f, m) || sameXZ((p1 + p3) * 0.5f, m)) return i;
  }
  return -1;
}

void TerrainGen4::FlipIfNeeded(int t, int t2) {
  const int a = tr[at(t)], b = tr[at(t + 1)], c = tr[at(t + 2)], d = tr[at(t2 + 2)];
  const auto y = [this](int i) { return vertices[at(i)].y; };
  // The pair is cut along c-d unless a and b are closer in height: 10 and 40 against 20 and 25
  // turns it, since 30 is not less than 5. A tie turns it too.
  if (std::abs(y(a) - y(b)) < std::abs(y(c) - y(d))) return;
  // The flip loop goes on searching through the index, so both triangles are taken out and put
  // back around the change.
  indexTriangle(t, false);
  indexTriangle(t2, false);
  tr[at(t)] = c;
  tr[at(t + 1)] = d;
  tr[at(t + 2)] = b;
  tr[at(t2)] = d;
  tr[at(t2 + 1)] = c;
  tr[at(t2 + 2)] = a;
  indexTriangle(t, true);
  indexTriangle(t2, true);
}

// ---- the mesh ----

void TerrainGen4::UpdateMesh() {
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
  mesh->setIndices(toIndices(triangles));
  // These normals describe the surface before the heights at the water are halved below.
  mesh->recalculateNormals();

  trianglesG.clear();
  trianglesS.clear();
  trianglesW.clear();
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const std::array<int, 3> c{triangles[t], triangles[t + 1], triangles[t + 2]};
    int below = 0, above = 0;
    // The class comes from vr, since the heights in vertices change inside this loop.
    for (const int i : c) {
      below += vr[at(i)].y < kWaterHeight ? 1 : 0;
      above += vr[at(i)].y > kGroundHeight ? 1 : 0;
    }
    if (below > 0)
      for (const int i : c) {
        // A corner is halved once for each triangle touching water that uses it: 8 m shared by
        // three such triangles ends at 1 m.
        vertices[at(i)].y *= 0.5f;
        colors[at(i)].g = 1;
      }
    std::vector<int>& list = below == 3 ? trianglesW : (above == 3 ? trianglesG : trianglesS);
    list.insert(list.end(), c.begin(), c.end());
  }
  mesh->setColors(colors);
  mesh->setSubMeshCount(3);
  mesh->setIndices(toIndices(trianglesG), 0);
  mesh->setIndices(toIndices(trianglesS), 1);
  mesh->setIndices(toIndices(trianglesW), 2);
  GenerateRockOnSlopes();
  if (createTangent) eng::sendMessage(object(), "CreateTangent", std::any(mesh));
}

void TerrainGen4::GenerateRockOnSlopes() {
  if (!mesh) return;
  rockOnSlope = 0.82f;
  const std::vector<eng::Vec3> normals = mesh->normals();
  const std::size_t n = std::min({vertices.size(), colors.size(), normals.size()});
  for (std::size_t i = 0; i < n; ++i) {
    if (vertices[i].y <= kGroundHeight) continue;
    eng::Color& c = colors[i];
    // One number is drawn per vertex above kGroundHeight, before the branch, so the chosen colour
    // does not shift the shared random sequence.
    const float grass = TerrainHeight::R(0.4f, 1);
    if (normals[i].y < rockOnSlope)
      c = {1, 1, 0, c.a};
    else if (c.b > 0.3f)
      c = {0, 1, 1, c.a};
    else
      c = {0, grass, 0, c.a};
  }
  // This follows the vertex loop in order to override it. Blue 0 also keeps the forest away from
  // shore corners that ground triangles share.
  for (const int i : trianglesS) colors[at(i)] = {0, 0.3f, 0, colors[at(i)].a};

  // Tree candidates go to the forest in world space, from the drawn (halved) surface.
  const eng::Transform& tf = transform();
  const auto forest = [this](int i) { return colors[at(i)].b > 0.2f; };
  for (std::size_t t = 0; t + 2 < trianglesG.size(); t += 3) {
    const int a = trianglesG[t], b = trianglesG[t + 1], c = trianglesG[t + 2];
    const eng::Vec3 pa = tf.transformPoint(vertices[at(a)]);
    const eng::Vec3 pb = tf.transformPoint(vertices[at(b)]);
    const eng::Vec3 pc = tf.transformPoint(vertices[at(c)]);
    if (forest(a) && forest(b) && forest(c)) {
      const bool dense = colors[at(a)].b > 0.8f && colors[at(b)].b > 0.8f && colors[at(c)].b > 0.8f;
      ForestGenerator::AddTreesAroundPos((pa + pb + pc) / 3.0f, dense);
    }
    // Two forest corners are enough for trees along the edge between them, even when the third has
    // none.
    if (forest(a) && forest(b)) ForestGenerator::AddTreesOnLine(pa, pb);
    if (forest(a) && forest(c)) ForestGenerator::AddTreesOnLine(pa, pc);
    if (forest(c) && forest(b)) ForestGenerator::AddTreesOnLine(pc, pb);
  }
  // The first upload held the heights before halving, so the vertices are sent again, together
  // with the normals saved above.
  mesh->setColors(colors);
  mesh->setVertices(vertices);
  mesh->setNormals(normals);
}

void TerrainGen4::UpdateMeshCollider() {
  auto* collider = getComponent<eng::MeshCollider>();
  if (!collider) {
    eng::log::error("MeshCollider not found!");
    return;
  }
  if (!mesh) return;  // nothing was built (no mesh filter)
  collider->setMesh(vertices, toIndices(triangles));
}

// scale is listed because the home base uses it as given; dontDelayInit and linearNeighbourSearch
// are not exposed here.
ENG_REFLECT(TerrainGen4) {
  t.field("isBase", &TerrainGen4::isBase);
  t.field("hmap", &TerrainGen4::hmap);
  t.field("scaleHM", &TerrainGen4::scaleHM);
  t.field("offsetHM", &TerrainGen4::offsetHM);
  t.field("initialGrid", &TerrainGen4::initialGrid);
  t.field("errorPercent", &TerrainGen4::errorPercent);
  t.field("flip", &TerrainGen4::flip);
  t.field("createTangent", &TerrainGen4::createTangent);
  t.field("rockOnSlope", &TerrainGen4::rockOnSlope);
  t.field("scale", &TerrainGen4::scale);
}
