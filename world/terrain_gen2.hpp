// TerrainGen2: an earlier adaptive ground builder (see terrain_gen.hpp for what the three
// earlier builders share).
//
// It starts from a 5 by 5 grid 4000 m apart and refines in double-buffered passes: a pass reads
// the triangles as they were when it began (`tr`) and writes the split halves into `tr2`, so a
// triangle splits at most once a pass. A triangle's first edge splits when the ground beside it
// is uneven (near the water line any edge more than 10 m up or down, else the first edge more
// than 40 m) or when the edge is longer than the split length less the height error times
// `errorMul`. The neighbour across the edge splits with it when it shares the edge as its first
// edge; when it holds the edge as its second or third, the new vertex is pulled into the triangle
// and a filling triangle (`trh`) closes the gap instead. Edges on the world border never split.
// Passes stop when one splits nothing or more than 20000 indices are in use.
//
// Sub-meshes as TerrainGen4's: 0 ground, 1 shore, 2 water.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "world/terrain_gen.hpp"

class TerrainGen2 : public eng::Component {
  ENG_COMPONENT(TerrainGen2, eng::Component)
 public:
  // Refinement stops after a pass that leaves more triangle indices than this in use.
  static constexpr int kIndexBudget = 20000;
  static constexpr int kGrid = 5;  // vertices per side of the starting grid
  static constexpr float kWaterHeight = 0.1f;
  static constexpr float kGroundHeight = 10;

  // ---- set on the template ----
  float sizeMin = 100;  // edges shorter than this split only for uneven ground
  float sizeMax = 500;  // the split length near the origin
  float errorMul = 50;  // metres of split length taken off per metre of height error
  std::shared_ptr<eng::Texture2D> hmap;
  std::shared_ptr<eng::Texture2D> forestMap;
  eng::Vec3 forest{1, 0, -1};  // forest-map weights of red, green, blue
  bool flip = false;
  float scaleHM = 1;
  eng::Vec2 offsetHM{0, 0};
  bool createTangent = false;
  float rockOnSlope = 0.96f;

  // Debug and test switch: every triangle is tested again in every pass and the neighbour
  // searches scan every triangle, instead of keeping answers and an edge index. Both give the same
  // mesh; the scans are far slower.
  bool linearSearch = false;

  // ---- working state of one build ----
  eng::Vec3 scale{0, 0, 0};  // channel scales of the current mission
  float offHM = 0;
  std::vector<eng::Vec3> vr;  // candidate and accepted vertices; y = height
  std::vector<int> tr;        // triangles at the start of the pass; -1 first marks a split one
  std::vector<int> tr2;       // the triangles being written
  std::vector<int> trh;       // filling triangles
  int vIndex = 0;
  int tIndex = 0;
  int tIndex2 = 0;
  int tIndexH = 0;
  int foundBad = 0;  // vertices pulled in by a filling triangle
  int flips = 0;     // diagonals turned by the flip pass
  float error = 0;   // signed height error of the vertex sampled last

  // ---- results ----
  std::vector<eng::Vec3> vertices;
  std::vector<eng::Vec2> uv;
  std::vector<eng::Color> colors;
  std::vector<int> triangles;
  std::vector<int> trianglesG;
  std::vector<int> trianglesS;
  std::vector<int> trianglesW;
  std::shared_ptr<eng::Mesh> mesh;

  void start() override { Init(); }

  void Init();
  void GenNewMesh();
  void SetupVertex(int i, bool full);
  [[nodiscard]] eng::Vec3 FindNewVertex(int t) const;
  [[nodiscard]] float Distance(eng::Vec3 v) const;
  [[nodiscard]] bool CanBreakEdge(int t, float limit) const;
  // The lowest other live triangle whose first edge is t's first edge reversed, or -1.
  [[nodiscard]] int FindConnectedTriangle(int t) const;
  // Writes (C, A, n) at tIndex2 and (B, C, n) at t into tr2 and marks t as split in tr.
  void BreakTriangle(int t, int n);
  // Closes the gap a split of t1's first edge would open against a neighbour that holds the edge
  // as its second or third; false when there is none.
  bool FillTheHole(int t1, int n);
  void FlipIfNeeded(int t, int t2);
  void UpdateMesh();
  void UpdateMeshCollider();
  void GenerateRockOnSlopes();
  void PlantTrees() {}

 private:
  void markSplit(int t);
  // The first other live triangle whose second or third edge has its midpoint at m, or -1.
  [[nodiscard]] int findHoleEdge(int t1, eng::Vec3 m) const;
  terrain_old::EdgeIndex index_;  // the live triangles of tr
  // Per triangle slot: the answer of its own split test, until the slot is rewritten.
  static constexpr std::uint8_t kUnknown = 0, kNo = 1, kYes = 2;
  std::vector<std::uint8_t> breakable_;
};
