/*
 * Builds an adaptive ground mesh from a heightmap: triangles split where the ground is uneven or
 * edges are long, then vertices, colours, three sub-meshes and a collider shape are handed to the
 * engine. Init's steps run in a fixed order, since each reads members filled by the one before.
 * SetupVertex leaves its result in `error` for CanBreakEdge, so sampling must come right before
 * the test. Heights in vr drive the splitting and the choice of ground, shore or water, while
 * those in vertices are clamped and flattened for drawing.
 */
#include "world/terrain_gen2.hpp"

#include <algorithm>
#include <any>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "world/forest_generator.hpp"
#include "world/terrain_gen4.hpp"

namespace {
// There is no range check: -1, the mark of a split triangle in tr, would become a huge index, so
// callers test for it first.
std::size_t at(int i) { return static_cast<std::size_t>(i); }
}  // namespace

void TerrainGen2::Init() {
  terrain_old::checkWindow(scaleHM, "TerrainGen2");
  scale = TerrainHeight::InitHValues();
  GenNewMesh();
  UpdateMeshCollider();
}

void TerrainGen2::GenNewMesh() {
  using terrain_old::kWorkSize;
  // Centres the sampled window on the map: scaleHM 0.5 gives 0.25, so u and v run from 0.25 to
  // 0.75 before offsetHM is added.
  offHM = (1 - scaleHM) / 2;
  if (!hmap) eng::log::warnOnce("TerrainGen2:hmap", "TerrainGen2: no heightmap; the ground is flat");
  vr.assign(at(kWorkSize), eng::Vec3{});
  tr.assign(at(kWorkSize), 0);
  trh.clear();
  vIndex = tIndex = tIndexH = foundBad = flips = 0;
  error = 0;

  constexpr int g = kGrid;
  constexpr float a = terrain_old::kWorldSize / (g - 1);
  for (int i = 0; i < g * g; ++i) {
    const int column = i % g, row = i / g;  // whole grid steps
    vr[at(i)] = {static_cast<float>(column) * a - terrain_old::kWorldSize / 2, 0,
                 static_cast<float>(row) * a - terrain_old::kWorldSize / 2};
    SetupVertex(i, false);
  }
  vIndex = g * g;
  for (int k = 0; k < g * g; ++k) {
    if (k % g == g - 1 || k / g == g - 1) continue;
    // Both halves of a cell have the diagonal as first edge, in opposite directions: cell 0 gives
    // (0, 6, 1) and (6, 0, 5), which FindConnectedTriangle can pair at once.
    for (const int c : {k, k + g + 1, k + 1, k + g + 1, k, k + g}) tr[at(tIndex++)] = c;
  }
  // A pass writes only the slots it splits, so tr2 must start equal to tr; the copy after a
  // splitting pass makes them equal again.
  tr2 = tr;

  // Passes: each reads tr as it was when the pass began and writes into tr2. A pass at most
  // doubles the triangles, so one that starts within the budget stays inside the working arrays;
  // the guards below only keep a changed budget safe.
  //
  // A triangle's own split test depends on its corners alone, which never move, so its answer is
  // kept until the slot is rewritten; the neighbour index follows the slots a pass rewrites. Both
  // only spare work: every triangle still meets the same tests in the same order.
  index_.clear();
  for (int t = 0; t < tIndex; t += 3) index_.add(tr, vr, t);
  breakable_.assign(at(kWorkSize / 3), kUnknown);
  std::vector<int> written;
  bool split = true;
  while (split && tIndex <= kIndexBudget) {
    split = false;
    tIndex2 = tIndex;
    written.clear();
    for (int t = 0; t < tIndex; t += 3) {
      if (tr[at(t)] == -1) continue;  // split in this pass
      // A kYes answer outlives a pass when neither a partner nor a hole edge was found, as on the
      // world border; the next pass then only repeats the neighbour search.
      std::uint8_t& known = breakable_[at(t / 3)];
      if (linearSearch) known = kUnknown;
      if (known == kNo) continue;
      if (vIndex + 1 >= kWorkSize || tIndex2 + 6 > kWorkSize) break;
      bool sampled = false;
      if (known == kUnknown) {
        // The slot at vIndex is scratch until vIndex is advanced: a rejected candidate is simply
        // overwritten by the next one.
        vr[at(vIndex)] = FindNewVertex(t);
        SetupVertex(vIndex, false);
        sampled = true;
        known = CanBreakEdge(t, Distance(vr[at(vIndex)])) ? kYes : kNo;
        if (known == kNo) continue;
      }
      const int n = vIndex;
      // The partner is split whatever its own test says, since leaving it whole would put the new
      // vertex in the middle of its edge.
      if (const int t2 = FindConnectedTriangle(t); t2 >= 0) {
        // A remembered kYes skipped the sampling above, so slot n may hold another triangle's
        // candidate and has to be filled now.
        if (!sampled) {
          vr[at(n)] = FindNewVertex(t);
          SetupVertex(n, false);
        }
        BreakTriangle(t2, n);
        written.insert(written.end(), {t2, tIndex2 - 3});
      } else if (!FillTheHole(t, n)) {  // places the vertex itself when it succeeds
        continue;
      }
      BreakTriangle(t, n);
      written.insert(written.end(), {t, tIndex2 - 3});
      ++vIndex;
      split = true;
    }
    if (split) {
      // New halves enter the index only after they are copied into tr, so no search within a pass
      // can find one.
      std::copy_n(tr2.begin(), tIndex2, tr.begin());
      tIndex = tIndex2;
      for (const int t : written) {
        index_.add(tr, vr, t);
        breakable_[at(t / 3)] = kUnknown;
      }
    }
  }

  // Assembly.
  vertices.assign(at(vIndex), eng::Vec3{});
  uv.assign(at(vIndex), eng::Vec2{});
  colors.assign(at(vIndex), eng::Color{});
  // Full setup leaves vr alone, so UpdateMesh can still classify by the heights kept there. It
  // must precede the flip pass, as FlipIfNeeded compares heights in vertices.
  for (int i = 0; i < vIndex; ++i) SetupVertex(i, true);
  if (flip) terrain_old::flipPass(tr, tIndex, vr, [this](int t, int t2) { FlipIfNeeded(t, t2); });
  tIndexH = static_cast<int>(trh.size());
  triangles.assign(tr.begin(), tr.begin() + tIndex);
  triangles.insert(triangles.end(), trh.begin(), trh.end());
  UpdateMesh();
}

void TerrainGen2::SetupVertex(int i, bool full) {
  const eng::Vec3 p = vr[at(i)];
  const float u = offHM + offsetHM.x + scaleHM * (p.x / terrain_old::kWorldSize + 0.5f);
  const float v = offHM + offsetHM.y + scaleHM * (p.z / terrain_old::kWorldSize + 0.5f);
  const eng::Color c = terrain_old::sample(hmap.get(), u, v);
  const float d = c.r - 0.2f;
  // Red 0.2 stands for 20 m. Below it the ground falls 150 m per unit of red, above it rises by
  // scale.x: red 0.1 alone gives 20 - 15 = 5, and red 0.6 with scale.x 100 gives 60.
  float h = 20 + 150 * std::min(d, 0.0f) + scale.x * std::max(d, 0.0f) + scale.y * c.g + scale.z * c.b;
  // Not rounded and not bounded above; NaN (scales that cancel at infinity) is the lowest ground.
  h = h >= -4 ? h : -4.0f;
  if (std::isinf(h)) h = 700;
  // For a candidate, p.y is still the average of the edge's two ends, so this is how far the
  // sampled ground lies from the straight edge.
  error = h - p.y;
  if (!full) {
    vr[at(i)].y = h;
    return;
  }
  const float blue = h < 5 ? 0.0f : terrain_old::forestMask(forestMap.get(), u, v, forest);
  colors[at(i)] = eng::Color{0, 0, blue, terrain_old::heightAlpha(h)};
  vertices[at(i)] = {p.x, std::max(h, 0.0f), p.z};
  uv[at(i)] = eng::Vec2{p.x, p.z} * terrain_old::kUvRepeat / terrain_old::kWorldSize;
}

eng::Vec3 TerrainGen2::FindNewVertex(int t) const { return (vr[at(tr[at(t)])] + vr[at(tr[at(t + 1)])]) * 0.5f; }

float TerrainGen2::Distance(eng::Vec3 v) const { return terrain_old::splitLimit(sizeMax, v); }

// Uneven ground overrides sizeMin: heights 12, 25 and 20 differ by 13 on the first edge, so the
// triangle splits however short it is. Otherwise length decides: a limit of 500, errorMul 50 and
// an error of 3 give a threshold of 350, so a 400 m edge splits.
bool TerrainGen2::CanBreakEdge(int t, float limit) const {
  const eng::Vec3 a = vr[at(tr[at(t)])], b = vr[at(tr[at(t + 1)])], c = vr[at(tr[at(t + 2)])];
  if (a.y < 15 || b.y < 15 || c.y < 15) {
    if (std::abs(a.y - b.y) > 10 || std::abs(b.y - c.y) > 10 || std::abs(c.y - a.y) > 10) return true;
  } else if (std::abs(a.y - b.y) > 40) {
    return true;
  }
  const float len = (a - b).length();
  if (len < sizeMin) return false;
  return len > limit - std::abs(error) * errorMul;
}

int TerrainGen2::FindConnectedTriangle(int t) const {
  const int a = tr[at(t)], b = tr[at(t + 1)];
  if (!linearSearch) return index_.reversedFirstEdge(t, a, b, tr);
  for (int i = 0; i < tIndex; i += 3)
    if (i != t && tr[at(i)] == b && tr[at(i + 1)] == a) return i;
  return -1;
}

// Exact comparison works because both triangles take the midpoint from the same two corners, and
// adding them in either order gives the same float.
int TerrainGen2::findHoleEdge(int t1, eng::Vec3 m) const {
  if (!linearSearch) return index_.edgeWithMidpoint(t1, m);
  const auto same = [m](eng::Vec3 p, eng::Vec3 q) {
    const eng::Vec3 c = (p + q) * 0.5f;
    return c.x == m.x && c.z == m.z;
  };
  for (int i = 0; i < tIndex; i += 3) {
    if (i == t1 || tr[at(i)] == -1) continue;
    const eng::Vec3 p1 = vr[at(tr[at(i)])], p2 = vr[at(tr[at(i + 1)])], p3 = vr[at(tr[at(i + 2)])];
    if (same(p2, p3) || same(p1, p3)) return i;
  }
  return -1;
}

void TerrainGen2::markSplit(int t) {
  // The removal is given tr while it still holds the triangle's corners, so it comes before the
  // mark.
  index_.remove(tr, vr, t);
  tr[at(t)] = -1;
}

// Both halves keep the winding, and n becomes their third corner. Their first edges are thus the
// old third and second edges, which are the ones split next.
void TerrainGen2::BreakTriangle(int t, int n) {
  const int a = tr[at(t)], b = tr[at(t + 1)], c = tr[at(t + 2)];
  tr2[at(tIndex2)] = c;
  tr2[at(tIndex2 + 1)] = a;
  tr2[at(tIndex2 + 2)] = n;
  tIndex2 += 3;
  tr2[at(t)] = b;
  tr2[at(t + 1)] = c;
  tr2[at(t + 2)] = n;
  markSplit(t);
}

bool TerrainGen2::FillTheHole(int t1, int n) {
  const eng::Vec3 pa = vr[at(tr[at(t1)])], pb = vr[at(tr[at(t1 + 1)])], pc = vr[at(tr[at(t1 + 2)])];
  const eng::Vec3 m = (pa + pb) * 0.5f;
  const int i = findHoleEdge(t1, m);
  if (i < 0) return false;
  const int c1 = tr[at(i)], c2 = tr[at(i + 1)], c3 = tr[at(i + 2)];
  const bool second = terrain_old::midpointKey(vr[at(c2)], vr[at(c3)]) == terrain_old::midpointKey(m, m);
  eng::Vec3& p = vr[at(n)];
  // A vertex on the edge itself would leave the filling triangle without area, so it moves 1/2.3
  // of the way to the third corner: from x 0 towards 230 it lands at 100.
  p.x = m.x + (pc.x - m.x) / 2.3f;
  p.z = m.z + (pc.z - m.z) / 2.3f;
  p.y = ((pa.y + pb.y) / 2 + pc.y) / 2;
  ++foundBad;
  if (second)
    trh.insert(trh.end(), {n, c3, c2});
  else
    trh.insert(trh.end(), {n, c1, c3});
  tIndexH = static_cast<int>(trh.size());
  return true;
}

// Expects t as (a, b, c) and t2 as (b, a, d). The pair is cut along c-d instead, into (c, d, b)
// and (d, c, a), unless a and b are closer in height than c and d.
void TerrainGen2::FlipIfNeeded(int t, int t2) {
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

// ---- the mesh ----

void TerrainGen2::UpdateMesh() {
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
  // Normals are taken before the shore is flattened below, and GenerateRockOnSlopes reads them
  // back.
  mesh->recalculateNormals();

  trianglesG.clear();
  trianglesS.clear();
  trianglesW.clear();
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const std::array<int, 3> c{triangles[t], triangles[t + 1], triangles[t + 2]};
    int below = 0, above = 0;
    // Counting in vr rather than vertices keeps the flattening of one triangle from changing the
    // class of the next. Heights 12, 15 and 0 give below 1 and above 2: shore, with all three
    // corners drawn at 0.
    for (const int i : c) {
      below += vr[at(i)].y < kWaterHeight ? 1 : 0;
      above += vr[at(i)].y > kGroundHeight ? 1 : 0;
    }
    if (below > 0)
      for (const int i : c) {
        vertices[at(i)].y = 0;
        colors[at(i)].g = 1;
      }
    std::vector<int>& list = below == 3 ? trianglesW : (above == 3 ? trianglesG : trianglesS);
    list.insert(list.end(), c.begin(), c.end());
    if (&list == &trianglesS)
      for (const int i : c) colors[at(i)] = {0, 1, 0, colors[at(i)].a};
  }
  mesh->setColors(colors);
  mesh->setSubMeshCount(3);
  mesh->setIndices(terrain_old::toIndices(trianglesG), 0);
  mesh->setIndices(terrain_old::toIndices(trianglesS), 1);
  mesh->setIndices(terrain_old::toIndices(trianglesW), 2);
  GenerateRockOnSlopes();
  if (createTangent) eng::sendMessage(object(), "CreateTangent", std::any(mesh));
}

void TerrainGen2::GenerateRockOnSlopes() {
  if (!mesh) return;
  rockOnSlope = terrain_old::kRockSlope;
  const std::vector<eng::Vec3> normals = mesh->normals();
  const std::size_t n = std::min({vertices.size(), colors.size(), normals.size()});
  for (std::size_t i = 0; i < n; ++i) {
    if (vertices[i].y <= kGroundHeight) continue;
    eng::Color& c = colors[i];
    // Drawn before the branch, so a vertex above kGroundHeight uses up one random number whatever
    // colour it gets.
    const float grass = TerrainHeight::R(0, 1);
    if (normals[i].y < rockOnSlope)
      c = {1, 1, 0, c.a};
    else if (c.b > 0.3f)
      c = {0, 1, 1, c.a};
    else
      c = {0, grass, 0, c.a};
  }
  // Shore corners keep their forest mask: only red and green are set.
  for (const int i : trianglesS) {
    colors[at(i)].r = 0;
    colors[at(i)].g = 0.3f;
  }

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
    if (forest(a) && forest(b)) ForestGenerator::AddTreesOnLine(pa, pb);
    if (forest(a) && forest(c)) ForestGenerator::AddTreesOnLine(pa, pc);
    if (forest(c) && forest(b)) ForestGenerator::AddTreesOnLine(pc, pb);
  }
  // UpdateMesh uploaded the vertices before flattening them, so they are sent again. Writing back
  // the saved normals keeps the shading of the unflattened slopes.
  mesh->setColors(colors);
  mesh->setVertices(vertices);
  mesh->setNormals(normals);
}

void TerrainGen2::UpdateMeshCollider() {
  auto* collider = getComponent<eng::MeshCollider>();
  if (!collider) {
    eng::log::error("MeshCollider not found!");
    return;
  }
  // When no mesh filter was found on a first build, mesh is still null and the collider is left
  // alone.
  if (!mesh) return;
  collider->setMesh(vertices, terrain_old::toIndices(triangles));
}

ENG_REFLECT(TerrainGen2) {
  t.field("sizeMin", &TerrainGen2::sizeMin);
  t.field("sizeMax", &TerrainGen2::sizeMax);
  t.field("errorMul", &TerrainGen2::errorMul);
  t.field("hmap", &TerrainGen2::hmap);
  t.field("forestMap", &TerrainGen2::forestMap);
  t.field("forest", &TerrainGen2::forest);
  t.field("flip", &TerrainGen2::flip);
  t.field("scaleHM", &TerrainGen2::scaleHM);
  t.field("offsetHM", &TerrainGen2::offsetHM);
  t.field("createTangent", &TerrainGen2::createTangent);
  t.field("rockOnSlope", &TerrainGen2::rockOnSlope);
}
