// TerrainGen3: an earlier ground builder by longest-edge refinement (see terrain_gen.hpp for what
// the three earlier builders share).
//
// It starts from the world square cut into two triangles. A pass walks the triangles present at
// its start; each one not cut yet in this pass takes the midpoint of its longest edge (ties go
// to AC, then AB, then BC) and is cut there, together with the triangle on the other side of
// that edge, when the edge is at least `sizeMin` long and longer than the split length less the
// height error times `errorMul`. Cutting both sides of the edge at once keeps the mesh free of
// cracks. Passes stop when one cuts nothing or more than 30000 indices are in use. One sub-mesh.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "world/terrain_gen.hpp"

class TerrainGen3 : public eng::Component {
  ENG_COMPONENT(TerrainGen3, eng::Component)
 public:
  // Refinement stops after a pass that leaves more triangle indices than this in use.
  static constexpr int kIndexBudget = 30000;
  // An edge is the one to cut when its midpoint lies this close to the candidate.
  static constexpr float kCutReach = 0.5f;

  // Which edge of a triangle (A, B, C) a cut runs through.
  enum class Edge { AB, BC, CA };

  // ---- set on the template ----
  float sizeMin = 100;
  float sizeMax = 500;
  float errorMul = 50;
  std::shared_ptr<eng::Texture2D> hmap;
  std::shared_ptr<eng::Texture2D> forestMap;
  eng::Vec3 forest{1, 0, -1};
  bool flip = false;
  float scaleHM = 1;
  eng::Vec2 offsetHM{0, 0};
  bool createTangent = false;
  float rockOnSlope = 0.96f;

  // Debug and test switch: every triangle is tested again in every pass and the cut search scans
  // every triangle, instead of keeping answers and a grid of edge midpoints. Both give the same
  // mesh; the scans are far slower.
  bool linearSearch = false;

  // ---- working state of one build ----
  eng::Vec3 scale{0, 0, 0};
  float offHM = 0;
  std::vector<eng::Vec3> vr;
  std::vector<int> tr;
  std::vector<bool> used;  // per triangle: cut in this pass
  eng::Vec3 point{};       // the candidate: midpoint of the longest edge, before its height is taken
  float length = 0;        // that edge's length
  int vIndex = 0;
  int tIndex = 0;
  int flips = 0;
  float error = 0;

  // ---- results ----
  std::vector<eng::Vec3> vertices;
  std::vector<eng::Vec2> uv;
  std::vector<eng::Color> colors;
  std::vector<int> triangles;
  std::shared_ptr<eng::Mesh> mesh;

  void start() override { Init(); }

  void Init();
  void GenNewMesh();
  void SetupVertex(int i, bool full);
  // Sets `point` and `length` from t's longest edge and returns `point`.
  eng::Vec3 FindNewVertex(int t);
  [[nodiscard]] float Distance(eng::Vec3 v) const;
  [[nodiscard]] bool CanBreakEdge(int t, float limit) const;
  // Cuts the first triangle (in index order) with an edge whose midpoint lies within 0.5 m of
  // pos, then the next such one after it; false when there is none.
  bool CutTriangles(eng::Vec3 pos, int n);
  void Cut(int t, Edge line, int n);
  void FlipIfNeeded(int t, int t2);
  void UpdateMesh();
  void UpdateMeshCollider();
  void GenerateRockOnSlopes();

 private:
  // The lowest triangle at or after `from` with an edge whose midpoint is within reach of pos,
  // and that edge; -1 when there is none.
  [[nodiscard]] int findCut(eng::Vec3 pos, int from, Edge& line) const;
  void indexTriangle(int t, bool add);

  // Edge midpoints by the 1 m (x, z) cell they fall in, sorted by triangle and edge.
  struct CellEdge {
    int t;
    int edge;  // 0 AB, 1 BC, 2 CA
    eng::Vec3 mid;
    bool operator<(const CellEdge& o) const { return t != o.t ? t < o.t : edge < o.edge; }
  };
  std::unordered_map<std::uint64_t, std::vector<CellEdge>> byCell_;
  // Per triangle slot: its own split test failed and it has not been rewritten since.
  std::vector<bool> settled_;
};
