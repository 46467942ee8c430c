/*
 * Builds a grid of ground from a heightmap, and holds the sampling, colouring and edge-lookup
 * helpers shared with other builders. Init runs the build in a fixed order: settings are checked,
 * channel scales read, the grid filled, then the mesh and the collider made from the same member
 * arrays. The mesh step also flattens the shore in those arrays, so the collider has to come after
 * it. The scatter tools stand apart from the build and use only the source object, the anchor and
 * the ring curve.
 */
#include "world/terrain_gen.hpp"

#include <algorithm>
#include <any>
#include <bit>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "world/forest_generator.hpp"
#include "world/terrain_gen4.hpp"

namespace terrain_old {

namespace {

// Texture coordinates further out than this are no window into any heightmap.
constexpr float kMaxSampleCoord = 1e5f;

// A negative value would wrap to a huge index, so a result of -1 must be ruled out before it gets
// here.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Direction matters: (1, 2) and (2, 1) give different keys. The inner casts to 32 bits keep a sign
// from spreading into the upper half.
std::uint64_t edgeKey(int a, int b) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

// Fills the gap with the last entry, which avoids shifting but loses the order. That is why the
// queries look for the minimum rather than take the first entry.
void removeOne(std::vector<int>& list, int t) {
  const auto it = std::find(list.begin(), list.end(), t);
  if (it == list.end()) return;
  *it = list.back();
  list.pop_back();
}

}  // namespace

eng::Color sample(const eng::Texture2D* t, float u, float v) {
  if (!t) return eng::Color{0, 0, 0, 0};
  // NaN coordinates read as the window's corner.
  u = std::isnan(u) ? 0 : std::clamp(u, -kMaxSampleCoord, kMaxSampleCoord);
  // std::clamp hands NaN back unchanged, so NaN has to be caught before it.
  v = std::isnan(v) ? 0 : std::clamp(v, -kMaxSampleCoord, kMaxSampleCoord);
  return t->getPixelBilinear(u, v);
}

float forestMask(const eng::Texture2D* forestMap, float u, float v, eng::Vec3 w) {
  if (!forestMap) return 0;
  const eng::Color c = sample(forestMap, u, v);
  // Negative weights let one channel cancel another: weights (1, 0, -1) with r = 0.8 and b = 0.3
  // give 0.5.
  const float m = c.r * w.x + c.g * w.y + c.b * w.z;
  return std::isnan(m) ? 0.0f : std::clamp(m, 0.0f, 1.0f);
}

void checkWindow(float& scaleHM, const char* who) {
  // A value above 1 passes, and the window then reaches beyond the texture on both sides.
  if (std::isfinite(scaleHM) && scaleHM > 0) return;
  eng::log::warn("{}: scaleHM {} is no fraction of the heightmap; 1 is used", who, scaleHM);
  scaleHM = 1;
}

// Heights from -4 to 16 map to 0 to 1, so sea level gives 0.2.
float heightAlpha(float h) { return std::clamp((h + 4) / 20, 0.0f, 1.0f); }

float splitLimit(float sizeMax, eng::Vec3 candidate) {
  // The length includes the height. At 2600 m the limit grows by 400 * 0.25 = 100 m.
  return sizeMax + 0.25f * std::max(0.0f, candidate.length() - 2200);
}

std::vector<std::uint32_t> toIndices(const std::vector<int>& list) {
  std::vector<std::uint32_t> out(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) out[i] = static_cast<std::uint32_t>(list[i]);
  return out;
}

// On entry blue must hold the raw forest mask. It is overwritten with 0 or 1 below, so a second
// run over the same colours would take all forest for dense.
void colourVertices(const std::vector<eng::Vec3>& vertices, const std::vector<eng::Vec3>& normals,
                    std::vector<eng::Color>& colors, const eng::Transform& tf) {
  const std::size_t n = std::min({vertices.size(), normals.size(), colors.size()});
  for (std::size_t i = 0; i < n; ++i) {
    eng::Color& c = colors[i];
    c.g = TerrainHeight::R(0, 0.1f);
    // Rock is tested before forest, so steep land gets no trees whatever its mask. A normal y of
    // 0.82 is a slope of about 35 degrees.
    if (normals[i].y < kRockSlope && vertices[i].y > 0) {
      c.g = 0;
      c.r = 1;
    } else if (c.b > 0.3f) {
      // The density is read from blue, so this call must come before blue is set to 1.
      ForestGenerator::AddTreesAroundPos(tf.transformPoint(vertices[i]), c.b > 0.8f);
      c.g = 0;
      c.b = 1;
    } else {
      c.b = 0;
    }
  }
}

std::uint64_t midpointKey(eng::Vec3 a, eng::Vec3 b) {
  const eng::Vec3 m = (a + b) * 0.5f;
  // Adding +0 turns -0 into +0, whose bits differ. The key compares exact bits, so midpoints that
  // differ by the slightest rounding do not match.
  const auto x = std::bit_cast<std::uint32_t>(m.x + 0.0f);
  const auto z = std::bit_cast<std::uint32_t>(m.z + 0.0f);
  return (static_cast<std::uint64_t>(x) << 32) | z;
}

void EdgeIndex::clear() {
  byFirstEdge_.clear();
  byMidpoint_.clear();
}

// t must be the position of a triple's first entry. The triangle is filed three times: under its
// directed first edge and under both other midpoints.
void EdgeIndex::add(const std::vector<int>& tr, const std::vector<eng::Vec3>& vr, int t) {
  const int a = tr[at(t)], b = tr[at(t + 1)], c = tr[at(t + 2)];
  byFirstEdge_[edgeKey(a, b)].push_back(t);
  byMidpoint_[midpointKey(vr[at(b)], vr[at(c)])].push_back(t);
  byMidpoint_[midpointKey(vr[at(a)], vr[at(c)])].push_back(t);
}

// The keys are worked out again from the current lists, so this must run before the triangle's
// entries or its points change. Otherwise the old entries would stay behind under keys no longer
// reached.
void EdgeIndex::remove(const std::vector<int>& tr, const std::vector<eng::Vec3>& vr, int t) {
  const int a = tr[at(t)], b = tr[at(t + 1)], c = tr[at(t + 2)];
  if (const auto it = byFirstEdge_.find(edgeKey(a, b)); it != byFirstEdge_.end()) removeOne(it->second, t);
  for (const std::uint64_t key : {midpointKey(vr[at(b)], vr[at(c)]), midpointKey(vr[at(a)], vr[at(c)])})
    if (const auto it = byMidpoint_.find(key); it != byMidpoint_.end()) removeOne(it->second, t);
}

int EdgeIndex::reversedFirstEdge(int t, int a, int b, const std::vector<int>& tr) const {
  const auto it = byFirstEdge_.find(edgeKey(b, a));
  if (it == byFirstEdge_.end()) return -1;
  int best = -1;
  // The edge is checked against tr again, so a name whose triangle has since changed is passed
  // over.
  for (const int i : it->second)
    if (i != t && tr[at(i)] == b && tr[at(i + 1)] == a && (best < 0 || i < best)) best = i;
  return best;
}

int EdgeIndex::edgeWithMidpoint(int t, eng::Vec3 m) const {
  // The midpoint of m with itself is m, which gives the same key that add() stored.
  const auto it = byMidpoint_.find(midpointKey(m, m));
  if (it == byMidpoint_.end()) return -1;
  int best = -1;
  for (const int i : it->second)
    if (i != t && (best < 0 || i < best)) best = i;
  return best;
}

// tIndex counts the entries in use, not triangles, and must be a multiple of 3.
void flipPass(std::vector<int>& tr, int tIndex, const std::vector<eng::Vec3>& vr,
              const std::function<void(int t, int t2)>& flipIfNeeded) {
  EdgeIndex index;
  for (int t = 0; t < tIndex; t += 3) index.add(tr, vr, t);
  for (int t = 0; t < tIndex; t += 3) {
    const int t2 = index.reversedFirstEdge(t, tr[at(t)], tr[at(t + 1)], tr);
    if (t2 < 0) continue;
    // Both triangles leave the index while their old corners are still in tr, and return with the
    // corners the callback left. Later steps thus see the flipped edges. A pair that still shares
    // its first edge can come up again with the roles swapped.
    index.remove(tr, vr, t);
    index.remove(tr, vr, t2);
    flipIfNeeded(t, t2);
    index.add(tr, vr, t);
    index.add(tr, vr, t2);
  }
}

}  // namespace terrain_old

namespace {
// The helper of the same name above lies inside terrain_old, where unqualified calls from the
// class don't find it.
std::size_t at(int i) { return static_cast<std::size_t>(i); }
}  // namespace

// ---- the build ----

void TerrainGen::Init() {
  terrain_old::checkWindow(scaleHM, "TerrainGen");
  // Must come before the size check, which multiplies by squares, and before the grid, which
  // divides by it.
  if (squares < 1 || squares > kMaxSquares) {
    const int s = std::clamp(squares, 1, kMaxSquares);
    eng::log::warn("TerrainGen: squares {} is out of 1..{}; {} is used", squares, kMaxSquares, s);
    squares = s;
  }
  if (!std::isfinite(size) || size <= 0 || size * static_cast<float>(squares) > kMaxSide) {
    eng::log::warn("TerrainGen: size {} is no square length for {} squares; 10 is used", size, squares);
    // Ten metres fits any permitted count: 500 squares make 5000 m, far below kMaxSide.
    size = 10;
  }
  scale = TerrainHeight::InitHValues();
  buildGrid();
  UpdateMesh();
  UpdateMeshCollider();
}

void TerrainGen::buildGrid() {
  realSize = size * static_cast<float>(squares);
  // Centres the window: scaleHM 0.5 gives 0.25, so without an offset the samples run from 0.25 to
  // 0.75.
  offHM = (1 - scaleHM) / 2;
  if (!hmap) eng::log::warnOnce("TerrainGen:hmap", "TerrainGen: no heightmap; the ground is flat");
  // One more line than squares: 10 squares need 11 lines and 121 vertices.
  const int v = squares + 1;
  // The grid lines' places along the side, the same for both axes.
  std::vector<float> line(at(v));
  for (int i = 0; i < v; ++i) line[at(i)] = spread.evaluate(static_cast<float>(i) / static_cast<float>(squares));
  const float base = isWater ? -4.0f : 0.0f;
  const eng::Vec3 mask{forestR, forestG, forestB};
  const std::size_t n = at(v) * at(v);
  vertices.assign(n, eng::Vec3{});
  uv.assign(n, eng::Vec2{});
  colors.assign(n, eng::Color{});
  heights.assign(n, 0);
  for (int j = 0; j < v; ++j)
    for (int i = 0; i < v; ++i) {
      const float a = line[at(i)], c = line[at(j)];
      const float su = offHM + a * scaleHM + offsetHM.x, sv = offHM + c * scaleHM + offsetHM.y;
      const eng::Color px = terrain_old::sample(hmap.get(), su, sv);
      float h = base + px.r * scale.x + px.g * scale.y + px.b * scale.z;
      if (!std::isfinite(h)) h = base;  // scales that cancel at infinity
      // Rows run along x, so k + 1 is the next vertex in x and k + v the next in z. The triangles
      // and the shore pass rely on this layout.
      const std::size_t k = at(i) + at(j) * at(v);
      vertices[k] = {a * realSize - realSize / 2, h, c * realSize - realSize / 2};
      // Clamping keeps depths below the sea from influencing the choice of diagonal.
      heights[k] = std::max(h, 0.0f);
      uv[k] = {(a - 0.5f) * terrain_old::kUvRepeat, (c - 0.5f) * terrain_old::kUvRepeat};
      // Ground below 5 m gets no forest, whatever the map says.
      const float blue = h < 5 ? 0.0f : terrain_old::forestMask(forestMap.get(), su, sv, mask);
      colors[k] = {0, 1, blue, terrain_old::heightAlpha(h)};
    }

  // Each square over the diagonal with the smaller height difference; a tie takes the one from
  // the square's first corner.
  triangles.clear();
  triangles.reserve(at(squares) * at(squares) * 6);
  for (int j = 0; j < squares; ++j)
    for (int i = 0; i < squares; ++i) {
      const int k = i + j * v;
      const auto y = [this](int q) { return heights[at(q)]; };
      // Corner heights 0 at k, 2 at k + 1 and k + v, and 6 at k + v + 1 compare 6 with 0, so the
      // cut runs from k + 1 to k + v. Both patterns wind the same way, which keeps all faces
      // pointing up.
      if (std::abs(y(k) - y(k + v + 1)) > std::abs(y(k + 1) - y(k + v)))
        triangles.insert(triangles.end(), {k, k + v, k + 1, k + v, k + v + 1, k + 1});
      else
        triangles.insert(triangles.end(), {k, k + v, k + v + 1, k, k + v + 1, k + 1});
    }
}

void TerrainGen::UpdateMesh() {
  auto* filter = getComponent<eng::MeshFilter>();
  // Leaving here on the first build keeps mesh null, which UpdateMeshCollider checks for.
  if (!filter) {
    eng::log::error("MeshFilter not found!");
    return;
  }
  mesh = std::make_shared<eng::Mesh>("Terrain");
  filter->mesh = mesh;
  mesh->clear();
  mesh->setVertices(vertices);
  mesh->setUv(uv);
  mesh->setColors(colors);
  mesh->setIndices(terrain_old::toIndices(triangles));
  // GenerateRockOnSlopes reads these normals to find steep ground, so they must exist before it
  // runs.
  mesh->recalculateNormals();
  mesh->recalculateBounds();
  GenerateRockOnSlopes();
  // Sent last because tangents depend on the final positions and normals, which the shore pass has
  // just changed.
  if (createTangent) eng::sendMessage(object(), "CreateTangent", std::any(mesh));
}

void TerrainGen::GenerateRockOnSlopes() {
  if (!mesh) return;
  rockOnSlope = terrain_old::kRockSlope;
  std::vector<eng::Vec3> normals = mesh->normals();
  // Any missing normals count as level ground, so every vertex has one to read and write.
  normals.resize(vertices.size(), eng::Vec3{0, 1, 0});
  terrain_old::colourVertices(vertices, normals, colors, transform());

  // The shore: inner vertices at or below the sea lie flat on it; those next to land are the
  // waterline (full green, nearly transparent), and land next to water is full green too.
  const int v = squares + 1;
  // Covers the border too: the loop below doesn't change border vertices but reads them as
  // neighbours.
  std::vector<bool> wet(vertices.size());
  for (std::size_t k = 0; k < vertices.size(); ++k) wet[k] = vertices[k].y <= 0;
  // Starting at 1 and stopping before squares guarantees four neighbours. With a single square
  // there is no inner vertex and nothing happens.
  for (int j = 1; j < squares; ++j)
    for (int i = 1; i < squares; ++i) {
      const std::size_t k = at(i + j * v);
      const std::size_t around[4] = {k - 1, k + 1, k - at(v), k + at(v)};
      bool wetNext = false, dryNext = false;
      // The conditional picks which flag to set, so after four neighbours both may be true.
      for (const std::size_t q : around) (wet[q] ? wetNext : dryNext) = true;
      if (wet[k]) {
        vertices[k].y = 0;
        normals[k] = {0, 1, 0};
        if (dryNext) {
          colors[k].g = 1;
          colors[k].a = 0.1f;
        } else {
          colors[k].g = 0.1f;
        }
      } else if (wetNext) {
        colors[k].g = 1;
      }
    }
  mesh->setColors(colors);
  mesh->setVertices(vertices);
  mesh->setNormals(normals);
}

void TerrainGen::UpdateMeshCollider() {
  auto* collider = getComponent<eng::MeshCollider>();
  if (!collider) {
    eng::log::error("MeshCollider not found!");
    return;
  }
  if (!mesh) return;  // nothing was built (no mesh filter)
  // The vertices already hold the flattened shore, so collision matches the visible ground.
  collider->setMesh(vertices, terrain_old::toIndices(triangles));
}

// ---- scatter tools ----

eng::SceneObject* TerrainGen::makeAnchor() {
  eng::SceneObject* src = source.get();
  if (!src) {
    eng::log::warn("TerrainGen: no source object to scatter");
    return nullptr;
  }
  // The anchor is itself a copy of the source and isn't in the logged count. Its scale is reset so
  // that it doesn't resize the copies under it. Each run makes a new anchor, and the earlier one
  // is not removed here.
  eng::SceneObject* a = eng::World::current().instantiate(*src);
  a->transform().setLocalScale({1, 1, 1});
  anchor = a;
  return a;
}

namespace {
// Where a copy goes: `degrees` around the vertical through `centre`, `radius` out.
eng::Vec3 around(eng::Vec3 centre, float degrees, float radius) {
  // 0 degrees lies along +x and 90 along +z, and the height stays that of the centre.
  const float r = degrees * std::numbers::pi_v<float> / 180;
  return centre + eng::Vec3{std::cos(r) * radius, 0, std::sin(r) * radius};
}
constexpr eng::Vec3 kCentre{0, 100, 0};
}  // namespace

void TerrainGen::GenCircle() {
  eng::SceneObject* a = makeAnchor();
  if (!a) return;
  eng::SceneObject& src = *source.get();
  // This moves the source object itself, not just the copies.
  src.transform().setPosition(kCentre);
  float angle = 90;
  int placed = 0;
  for (int k = 0; k < kCircleCopies; ++k) {
    // The step shrinks as the radius grows: 90 degrees at first, then about 81.8. Far out,
    // neighbours end up roughly 79 m apart along the arc. No step exceeds 90, so one subtraction
    // is enough to wrap.
    angle += 900.0f / static_cast<float>(k + 10);
    if (angle > 360) angle -= 360;
    eng::SceneObject* copy = eng::World::current().instantiate(src, &a->transform());
    copy->transform().setPosition(around(kCentre, angle, 55 + 5 * static_cast<float>(k)));
    ++placed;
  }
  eng::log::info("{}", placed);
}

void TerrainGen::GenCircleOld() {
  eng::SceneObject* a = makeAnchor();
  if (!a) return;
  eng::SceneObject& src = *source.get();
  int placed = 0;
  for (int i = 0; i < kRings; ++i) {
    // Ring 0 would have no copies, so it is raised to 1. All 30 rings together place 1741.
    const int count = std::max(4 * i, 1);
    // Radii are cut to whole metres. The last ring reads the curve at 29 / 30, so a linear curve
    // ends at 8216 m, not 8500.
    const float radius = std::trunc(spreadCircle.evaluate(static_cast<float>(i) / static_cast<float>(kRings)) * 8500);
    for (int c = 0; c < count; ++c) {
      eng::SceneObject* copy = eng::World::current().instantiate(src, &a->transform());
      copy->transform().setPosition(
          around(kCentre, 360.0f * static_cast<float>(c) / static_cast<float>(count), radius));
      ++placed;
    }
  }
  eng::log::info("{}", placed);
}

// The arrays and other results of the build are not listed, as Init fills them again at start.
ENG_REFLECT(TerrainGen) {
  t.field("squares", &TerrainGen::squares);
  t.field("size", &TerrainGen::size);
  t.field("isWater", &TerrainGen::isWater);
  t.field("spread", &TerrainGen::spread);
  t.field("hmap", &TerrainGen::hmap);
  t.field("forestMap", &TerrainGen::forestMap);
  t.field("forestR", &TerrainGen::forestR);
  t.field("forestG", &TerrainGen::forestG);
  t.field("forestB", &TerrainGen::forestB);
  t.field("source", &TerrainGen::source);
  t.field("spreadCircle", &TerrainGen::spreadCircle);
  t.field("scaleHM", &TerrainGen::scaleHM);
  t.field("offsetHM", &TerrainGen::offsetHM);
  t.field("createTangent", &TerrainGen::createTangent);
  t.field("rockOnSlope", &TerrainGen::rockOnSlope);
  t.message("GenCircle", &TerrainGen::GenCircle);
  t.message("GenCircleOld", &TerrainGen::GenCircleOld);
}
