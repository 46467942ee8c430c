// TerrainGen4: the ground of a mission, built while the mission loads from the location
// template's heightmap and the current mission's height type.
//
// The terrain object of a location template carries this component, a MeshFilter, a MeshRenderer
// with three materials (ground, shore, water) and a MeshCollider, on the layer "Ground". The
// build makes an adaptive triangle mesh over the 16 km world: it starts from a coarse grid and
// splits the first edge of every triangle whose midpoint the heightmap puts too far off the
// straight edge, finest within 3 km of the origin, with conforming splits so no crack opens
// between neighbours. The town rectangle is flattened to 19 m; vertex colours mark rock, forest,
// shore and water for the terrain shader; forest triangles hand tree candidates to the forest.
// Nothing else keeps a height function: whatever needs the ground height later casts a ray down
// against the collider.
//
// Start sequence (a timed task from start(), frame 0 = the frame the template's components
// start): frame 0 creates the forest and, on a mission terrain, replaces the renderer's first
// three materials with the climate's set; Init() (the whole build) runs in frame 1, or in frame 0
// when `dontDelayInit` is set; the flag is cleared one frame after the build.
//
// Heights are whole metres from -4 to 700; the drawn surface never goes below 0. Sub-mesh 0
// holds the ground triangles (all corners above 10 m), 1 the shore (the rest), 2 the water (all
// corners below 0.1 m). Colours: red 1 on rock; green a grass shade, 1 on rock, forest and next
// to water, 0.3 on shore triangles; blue 1 where forest grows; alpha (h + 4) / 20 up to 1.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Mesh;
class Texture2D;
}  // namespace eng

// The three channel scales of the heightmap (x red, y green, z blue: metres per unit of the
// channel) for the current mission. Used through its static members only.
class TerrainHeight {
 public:
  TerrainHeight() = delete;

  // Bounds the mission editor offers for the three custom channel scales.
  static inline float customXmin = 10;
  static inline float customXmax = 600;
  static inline float customYmin = -600;
  static inline float customYmax = 600;
  static inline float customZmin = -600;
  static inline float customZmax = 600;

  // The scales of the mission's height type, drawn in the order red, green, blue. A user mission
  // with custom heights gets its stored scales; any other user mission draws them from its own
  // seed and leaves the game's random sequence where it was, so a seed always gives the same
  // ground. A height type outside the table gives (100, 1001, 100).
  [[nodiscard]] static eng::Vec3 InitHValues();
  // A uniform random float from a to b (the game's random generator).
  [[nodiscard]] static float R(float a, float b);
};

class TerrainGen4 : public eng::Component {
  ENG_COMPONENT(TerrainGen4, eng::Component)
 public:
  // Side of the world square, metres, centred on the origin.
  static constexpr float kWorldSize = 16000;
  // Entries of the working arrays of points and triangle indices.
  static constexpr int kWorkSize = 64000;
  // Refinement stops as soon as more triangle indices than this are in use.
  static constexpr int kTriangleBudget = 60000;
  // Forced splits nested deeper than this split one triangle alone.
  static constexpr int kMaxIterations = 20;
  // Heights of the classification: water below, ground above.
  static constexpr float kWaterHeight = 0.1f;
  static constexpr float kGroundHeight = 10;
  // Ground textures repeat this often across the world.
  static constexpr float kUvRepeat = 15.4f;

  // ---- set on the template ----
  // Home-base terrain: keeps the channel scales below, takes the home base's forest and keeps
  // its materials unless a user mission is current.
  bool isBase = false;
  // Red, green and blue are height channels (0 to 1); alpha is the forest mask. Sampled bilinearly.
  std::shared_ptr<eng::Texture2D> hmap;
  // Fraction of the heightmap spread over the world (smaller zooms into its centre), and the
  // shift of the sampled window in texture units.
  float scaleHM = 1;
  eng::Vec2 offsetHM{0, 0};
  // Vertices per side of the starting grid (2 to 101).
  int initialGrid = 5;
  // Allowed height error of an edge, in percent of its length.
  float errorPercent = 3;
  // Run the diagonal flip pass after refinement.
  bool flip = false;
  // Send "CreateTangent" with the finished mesh.
  bool createTangent = false;
  // Slope threshold (normal y) for rock; every colouring sets it to 0.82 first.
  float rockOnSlope = 0.96f;
  // Metres per unit of the red, green and blue channel.
  eng::Vec3 scale{0, 0, 0};

  // Set by the mission editor before it places a template: the build runs in the first frame.
  static inline bool dontDelayInit = false;

  // Debug and test switch: the neighbour searches scan every triangle instead of using the edge
  // index. Both give the same triangle, so the same mesh; the scan is far slower.
  bool linearNeighbourSearch = false;

  // ---- working state of one build ----
  std::vector<eng::Vec3> vr;  // candidate and accepted vertices; y = whole-metre height
  std::vector<int> tr;        // triangles as vertex-index triples; a triangle is named by its first entry
  int vIndex = 0;             // vertices in use
  int tIndex = 0;             // triangle indices in use
  float offHM = 0;
  float error = 0;        // height error of the vertex sampled last
  float minDistance = 0;  // split length at the vertex sampled last
  int iterations = 0;     // nesting depth of forced splits

  // ---- results ----
  std::vector<eng::Vec3> vertices;
  std::vector<eng::Vec2> uv;
  std::vector<eng::Color> colors;
  std::vector<int> triangles;
  std::vector<int> trianglesG;
  std::vector<int> trianglesS;
  std::vector<int> trianglesW;
  std::shared_ptr<eng::Mesh> mesh;

  void start() override;

  // The whole build: the channel scales (unless a home base), the mesh, the collider.
  void Init();
  void GenNewMesh();
  // Height of vr[i] from the heightmap; the final pass (full) also writes the results.
  void SetupVertex(int i, bool full);
  // The midpoint of triangle t's first edge.
  [[nodiscard]] eng::Vec3 FindNewVertex(int t) const;
  // minDistance for a candidate at v.
  void CalculateData(eng::Vec3 v);
  [[nodiscard]] bool CanBreakEdge(int t);
  // Splits triangle t's first edge at the candidate in slot vIndex, with its neighbours.
  void BreakTriangles(int t);
  // Splits (A, B, C) at M = vi on AB: t becomes (B, C, M), (C, A, M) is appended.
  void BreakTriangle(int t, int vi);
  // The lowest other triangle whose first edge is t's first edge reversed, or -1.
  [[nodiscard]] int FindConnectedTriangle(int t) const;
  // The lowest other triangle whose second (else third) edge has its midpoint at the candidate
  // in slot vIndex - 1, or -1.
  [[nodiscard]] int FindAnyConnectedTriangle(int t) const;
  void FlipIfNeeded(int t, int t2);
  void UpdateMesh();
  void GenerateRockOnSlopes();
  void UpdateMeshCollider();
  // The forest takes its trees from the colouring; nothing is planted here.
  void PlantTrees() {}

 private:
  eng::Task startSequence();
  void createForest();
  // Writes corner k of triangle t, keeping the neighbour indexes current.
  void setCorner(int t, int k, int v);
  void indexTriangle(int t, bool add);
  void resetWorkingState();
  [[nodiscard]] int linearConnected(int t) const;
  [[nodiscard]] int linearAnyConnected(int t, eng::Vec3 m) const;

  // Triangles by the vertex their first edge starts at; by the midpoint (x, z) of their second
  // and third edges. Both lists hold triangle names in no order; the queries take the lowest.
  std::vector<std::vector<int>> byFirstCorner_;
  std::unordered_map<std::uint64_t, std::vector<int>> byEdgeMidpoint_;
};
