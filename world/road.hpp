// Roads and railways: the node markers of a location template turned into a smooth flat curve
// and one mesh strip draped over the terrain.
//
// One road object carries a RoadPlaner (the markers and the build's timing), a SplineCurve (one
// cubic Bezier segment between each two nodes, all in the plane y = 0) and a Road (the strip,
// the registry entry and the queries), with a MeshFilter, a MeshRenderer and optionally a
// MeshCollider. Two frames after it starts the planer drops its markers to the ground, lays the
// curve and sends "BuildRoadMesh"; the road then walks the curve and drops a cross-section of
// four vertices at each step.
//
// The vertex list is what trains and convoys drive on: four vertices per cross-section,
// cross-sections in road order, so vertex 4c + e is edge e of cross-section c. Seen along the
// road, e = 0 is the outer right edge of the right shoulder, 1 the right lane edge, 2 the left
// lane edge and 3 the outer left edge. The road object stands at the origin unrotated, so the
// positions are world coordinates.
//
// A segment whose ground dips to water level becomes a bridge: it is straightened, keeps a
// single cross-section at its start (lane height 20, the deck height), and the strip leaves a
// gap over it. A segment too short for a cross-section of its own still gets the one at its
// start, so no road loses its tail.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

namespace eng {
class Material;
class Mesh;
class Renderer;
class Template;
class Transform;
}  // namespace eng

class SplineCurve : public eng::Component {
  ENG_COMPONENT(SplineCurve, eng::Component)
 public:
  std::vector<eng::Vec3> pos;  // the nodes, y = 0
  std::vector<eng::Vec3> dir;  // unit direction of the curve at each node
  std::vector<eng::Vec2> par;  // per node: x = cross-sections of its segment, y = handle length

  // Lays the curve through the given world points (their heights are dropped).
  void CalculateSpline(const std::vector<eng::Vec3>& markers);
  [[nodiscard]] int SegmentsNum() const;
  // Whole cross-sections of segment i (0 for a segment shorter than about 59.6 m).
  [[nodiscard]] int Sectors(int i) const;
  [[nodiscard]] int SectorsNum() const;
  // t is clamped to 0..1; i outside the segments gives the origin.
  [[nodiscard]] eng::Vec3 GetPoint(int i, float t) const;
  [[nodiscard]] eng::Vec3 GetVelocity(int i, float t) const;
  // Unit length always: where the curve stands still it falls back to the segment's chord,
  // then to +z.
  [[nodiscard]] eng::Vec3 GetDirection(int i, float t) const;
  [[nodiscard]] eng::Vec3 GetRight(int i, float t) const { return Rotate90R(GetDirection(i, t)); }
  [[nodiscard]] eng::Vec3 GetForwardControlPointDir(int k) const;
  // Straightens segment i (both end directions along its chord).
  void MakeBridge(int i);

  [[nodiscard]] static constexpr eng::Vec3 Rotate90L(eng::Vec3 v) { return {-v.z, v.y, v.x}; }
  [[nodiscard]] static constexpr eng::Vec3 Rotate90R(eng::Vec3 v) { return {v.z, v.y, -v.x}; }

  // par.x for a segment of length ls: below 23 however long, 0 under about 59.6 m.
  [[nodiscard]] static float SectorsFor(float ls) { return ls / (ls / 23 + 57); }

 private:
  [[nodiscard]] bool valid(int i) const;
  // The unit chord of segment i, or +z when its nodes coincide.
  [[nodiscard]] eng::Vec3 chord(int i) const;
};

class Road;

class RoadPlaner : public eng::Component {
  ENG_COMPONENT(RoadPlaner, eng::Component)
 public:
  std::vector<eng::Ref<eng::SceneObject>> point;  // node markers in road order; emptied once built
  eng::Ref<SplineCurve> spline;

  void start() override;
  // Ground height under (x, z), or 0 over no ground.
  [[nodiscard]] static float GetH(eng::Vec3 p);

 private:
  eng::Task startSequence();
};

class Road : public eng::Component {
  ENG_COMPONENT(Road, eng::Component)
 public:
  static constexpr float kDeckHeight = 20;

  float width = 10;     // the paved lane, metres
  float sideWidth = 5;  // each shoulder, metres
  bool createTangent = false;
  bool createPhysics = false;
  std::shared_ptr<eng::Template> bridgeTemplate;
  std::shared_ptr<eng::Material> mapMaterial;
  std::shared_ptr<eng::Material> myMaterial;
  eng::Ref<eng::Renderer> r;
  std::shared_ptr<eng::Mesh> mesh;

  int vert = 0;
  std::vector<eng::Vec3> vertices;
  std::vector<eng::Vec3> norm;
  std::vector<eng::Vec2> uv;
  std::vector<eng::Color> colors;
  std::vector<int> triangles;
  int trianglesCount = 0;
  std::vector<bool> bridge;         // per vertex: its cross-section lies on a bridge segment
  std::vector<bool> bridgeSegment;  // per segment
  eng::Ref<SplineCurve> spline;

  // The ground normal of the most recent successful height query of any road.
  static inline eng::Vec3 lastNormal{0, 1, 0};

  void awake() override;
  void start() override;

  void BuildRoadMesh();
  [[nodiscard]] float DistanceToRoad(eng::Vec3 p) const;
  [[nodiscard]] const std::vector<eng::Vec3>& GetVertices() const { return vertices; }
  [[nodiscard]] const std::vector<bool>& GetBridges() const { return bridge; }
  // Ground height under (x, z) (and its normal into lastNormal), or 0 over no ground.
  [[nodiscard]] static float GetH(eng::Vec3 p);
  [[nodiscard]] bool IsBridge(int segment) const;
  void BuildBridge(int segment);
  // Where PlantTrees puts its trees: one per cross-section but the last, on a random outer edge
  // towards the next cross-section.
  [[nodiscard]] std::vector<eng::Vec3> TreePositions() const;
  void PlantTrees();
  void SwitchMaterial();
  void UpdateMesh();
  void UpdateMeshCollider();

  static void resetStatics() { lastNormal = {0, 1, 0}; }
};

// The roads of the scene, for the vehicles that look for one to drive on.
class RoadManager {
 public:
  static constexpr std::size_t kSlots = 4;
  static inline std::vector<eng::Ref<Road>> roads;

  // Into the first free slot (empty or holding a removed road); a fifth road is not registered.
  static void Add(Road* road);
  // The registered road nearest to p horizontally, closer than 6000 m, or none. The best
  // distance so far is kept in whole metres, so a later road wins only below that.
  [[nodiscard]] static Road* FindRoad(eng::Vec3 p);
  static void MapOnOff();
  static void resetStatics() { roads.clear(); }
};
