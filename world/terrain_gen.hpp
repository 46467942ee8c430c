// TerrainGen: the regular-grid ground builder, the oldest of three earlier terrain components
// that location templates may still carry instead of TerrainGen4 (TerrainGen2 and TerrainGen3
// are the adaptive ones, see terrain_gen2.hpp and terrain_gen3.hpp).
//
// Nothing in code refers to these components. Each builds its ground in the frame its component
// starts: no forest object is created, no town pad is flattened and TerrainGen4::dontDelayInit
// means nothing to them. They share with TerrainGen4 the channel scales of the current mission
// (TerrainHeight::InitHValues()), the heightmap window (`scaleHM`, `offsetHM`), the texture
// coordinates (15.4 repeats across the world), the collider, "CreateTangent" and the error lines
// "MeshFilter not found!" and "MeshCollider not found!". Unlike TerrainGen4 their forest mask is
// a second texture, `forestMap`: mask = clamp(r * wR + g * wG + b * wB, 0, 1). A live forest, when
// there is one, gets its tree candidates from the colouring.
//
// TerrainGen lays (squares + 1)^2 vertices over a square of `size` * `squares` metres, spaced by
// the `spread` curve, and cuts every square over its flatter diagonal. It also carries two
// scatter tools that place copies of a source object in a spiral or in rings (for authoring
// decoration; they run only when asked, by the messages "GenCircle" and "GenCircleOld").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/curve.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Mesh;
class Texture2D;
class Transform;
}  // namespace eng

// Helpers the three earlier builders share.
namespace terrain_old {

// Side of the world square, metres, centred on the origin.
inline constexpr float kWorldSize = 16000;
// Ground textures repeat this often across the world.
inline constexpr float kUvRepeat = 15.4f;
// Entries of the adaptive builders' working arrays of points and triangle indices.
inline constexpr int kWorkSize = 64000;
// Slope threshold (normal y) every colouring uses.
inline constexpr float kRockSlope = 0.82f;

// A heightmap or forest-map sample at texture coordinates (u, v); black without a texture.
// Coordinates far outside any window are held, so the sampler's texel arithmetic stays in range.
[[nodiscard]] eng::Color sample(const eng::Texture2D* t, float u, float v);
// The forest mask at (u, v): clamp(r * w.x + g * w.y + b * w.z, 0, 1); 0 without a forest map.
[[nodiscard]] float forestMask(const eng::Texture2D* forestMap, float u, float v, eng::Vec3 w);
// A usable heightmap fraction: a non-finite or non-positive `scaleHM` is reported and becomes 1.
void checkWindow(float& scaleHM, const char* who);
// Alpha of a vertex of height h: min((h + 4) / 20, 1), never below 0.
[[nodiscard]] float heightAlpha(float h);
// The split length of the adaptive builders at a candidate: sizeMax + 0.25 m for every metre
// beyond 2200 m from the origin.
[[nodiscard]] float splitLimit(float sizeMax, eng::Vec3 candidate);
[[nodiscard]] std::vector<std::uint32_t> toIndices(const std::vector<int>& list);

// The vertex colouring of TerrainGen and TerrainGen3: a dark grass shade everywhere, rock on
// steep land above the sea, forest (and tree blocks for the live forest) where the mask is above
// 0.3, dense above 0.8. `tf` takes the vertices to world space for the forest.
void colourVertices(const std::vector<eng::Vec3>& vertices, const std::vector<eng::Vec3>& normals,
                    std::vector<eng::Color>& colors, const eng::Transform& tf);

// Triangles (named by their first entry in a list of index triples) by the directed first edge
// and by the (x, z) midpoints of their second and third edges. Queries return the lowest name,
// which is what a scan of the list in order would find first.
class EdgeIndex {
 public:
  void clear();
  void add(const std::vector<int>& tr, const std::vector<eng::Vec3>& vr, int t);
  void remove(const std::vector<int>& tr, const std::vector<eng::Vec3>& vr, int t);
  // The lowest triangle other than t whose first edge runs from b to a, or -1.
  [[nodiscard]] int reversedFirstEdge(int t, int a, int b, const std::vector<int>& tr) const;
  // The lowest triangle other than t with a second or third edge whose midpoint has the (x, z) of m.
  [[nodiscard]] int edgeWithMidpoint(int t, eng::Vec3 m) const;

 private:
  std::unordered_map<std::uint64_t, std::vector<int>> byFirstEdge_;
  std::unordered_map<std::uint64_t, std::vector<int>> byMidpoint_;
};

// The (x, z) midpoint of a and b as a key; -0 and +0 are the same place.
[[nodiscard]] std::uint64_t midpointKey(eng::Vec3 a, eng::Vec3 b);

// The flip pass of the adaptive builders: for each triangle t in order that has a reversed-edge
// neighbour t2 (the lowest, as it is after the flips before it), flipIfNeeded(t, t2).
void flipPass(std::vector<int>& tr, int tIndex, const std::vector<eng::Vec3>& vr,
              const std::function<void(int t, int t2)>& flipIfNeeded);

}  // namespace terrain_old

class TerrainGen : public eng::Component {
  ENG_COMPONENT(TerrainGen, eng::Component)
 public:
  // The grid is held to this many squares a side (a quarter of a million vertices) and to this
  // many metres a side.
  static constexpr int kMaxSquares = 500;
  static constexpr float kMaxSide = 1e6f;
  // Copies GenCircle places.
  static constexpr int kCircleCopies = 2000;
  // Rings of GenCircleOld.
  static constexpr int kRings = 30;

  // ---- set on the template ----
  int squares = 10;      // squares per side
  float size = 10;       // metres per square
  bool isWater = false;  // every height 4 m lower
  // Spacing of the grid lines: grid line i / squares lies at spread(i / squares) of the side.
  eng::Curve spread = eng::Curve::linear(0, 0, 1, 1);
  std::shared_ptr<eng::Texture2D> hmap;
  std::shared_ptr<eng::Texture2D> forestMap;
  float forestR = 1;
  float forestG = 0;
  float forestB = -1;
  // The object the scatter tools copy, and the ring radii of GenCircleOld (fraction of 8500 m).
  eng::Ref<eng::SceneObject> source;
  eng::Curve spreadCircle = eng::Curve::linear(0, 0, 1, 1);
  float scaleHM = 1;
  eng::Vec2 offsetHM{0, 0};
  bool createTangent = false;
  float rockOnSlope = 0.96f;

  // ---- the build ----
  float realSize = 0;  // size * squares
  float offHM = 0;
  eng::Vec3 scale{0, 0, 0};  // channel scales of the current mission
  std::vector<eng::Vec3> vertices;
  std::vector<eng::Vec2> uv;
  std::vector<eng::Color> colors;
  std::vector<int> triangles;
  std::vector<float> heights;  // the heights clamped to 0 and above, for the diagonal choice
  std::shared_ptr<eng::Mesh> mesh;
  // The parent of the scatter tools' copies.
  eng::Ref<eng::SceneObject> anchor;

  void start() override { Init(); }

  // The whole build: channel scales, grid, mesh, collider.
  void Init();
  void UpdateMesh();
  void UpdateMeshCollider();
  void GenerateRockOnSlopes();
  // A spiral of 2000 copies of `source` around (0, 100, 0); logs the count.
  void GenCircle();
  // 30 rings of copies of `source` (1, 4, 8, ... copies) at radii from `spreadCircle`; logs the count.
  void GenCircleOld();

 private:
  void buildGrid();
  eng::SceneObject* makeAnchor();
};
