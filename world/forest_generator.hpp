// The forest of a mission: billboard trees in 16 square chunks over the central 8000 m.
//
// ForestGenerator sits on the climate's forest template; the terrain creates it in the first
// frame of the world build. While the world builds, the terrain, the roads and the town's tree
// markers hand in tree candidates. A candidate goes to the chunk under it, which keeps it unless
// the chunk is full or another of its candidates lies within 17 m; every kept candidate stamps its
// shadow into the ground shadow texture (Lightmap) and its point into the tree collision grid
// (TreeCollision) at once. Nine frames after the forest starts, each chunk drops its candidates
// onto the ground by rays, builds four meshes of the same trees sorted for the four quadrants of
// the camera's heading, and the shadow texture is uploaded. A candidate that finds no ground
// there (over water, a road, a steep slope) is not drawn, but its shadow and collision point stay.
//
// A tree is four vertices: two coinciding base vertices and two coinciding top vertices. The tree
// shader (World/Tree) spreads each pair apart along the camera's right vector, so the mesh itself
// has no width; the chunk's bounds are grown by the tallest tree so culling never drops a tree
// that is on screen. Vertex colour alpha tells the right-side vertices (1) from the left-side
// ones (0), red carries the height as s / (5 * spriteNum).
//
// At run time a chunk only swaps between its four ready meshes when the camera's heading crosses
// 45, 135, 225 or 315 degrees, and raises its own material's render queue while a low-flying
// camera is near it. ForestLightEvaluation publishes the camera vectors and the colours of the
// lit and shaded tree sides every frame.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/curve.hpp"
#include "engine/math/vec.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

namespace eng {
class MeshRenderer;
class Transform;
}  // namespace eng

// One 2000 m square of the forest, on its own scene object "Forest Chunk".
class ForestChunk : public eng::Component {
  ENG_COMPONENT(ForestChunk, eng::Component)
 public:
  static constexpr float kMinSpacing = 17;           // candidates of one chunk keep this far apart
  static constexpr int kTownReserve = 100;           // the last places are kept for town trees
  static constexpr float kRayTop = 1010;             // the ground ray starts this high ...
  static constexpr float kRayLength = 1000;          // ... and reaches down to 10 m
  static constexpr float kMinGroundNormalY = 0.82f;  // steeper ground carries no drawn tree
  static constexpr float kNearCamera = 1500;         // render-queue rule: camera this close ...
  static constexpr float kLowFlight = 200;           // ... and the flown plane this low

  std::vector<eng::Vec3> posArr;  // candidates in world space, capacity maxTrees
  int posNum = 0;
  int maxTrees = 1600;
  float scaleMin = 16;  // tree height in metres
  float scaleMax = 19;
  int spriteNum = 3;
  eng::Vec3 center{};  // the middle candidate, taken when the chunk is built

  std::vector<eng::Vec3> palmPos;  // tree bases relative to the chunk object
  std::vector<eng::Vec2> palmSI;   // x = height in metres, y = atlas picture index
  int treesCount = 0;

  std::vector<int> palmSortedIdx;  // tree order of the mesh being built
  int sortDirection = 0;           // 0..3: the mesh shown
  std::array<std::shared_ptr<eng::Mesh>, 4> meshes;
  eng::Ref<eng::MeshRenderer> r;

  static inline eng::Color colRight{1, 1, 1, 1};
  static inline eng::Color colLeft{1, 1, 1, 0};
  static inline int newSortDirection = -1;  // -1 = not yet chosen this frame

  void Init(int sn);
  // An ordinary candidate: spacing test and the 1500 limit.
  void AddTreePos(eng::Vec3 pos);
  // A town tree: no spacing test, up to maxTrees.
  void AddTreeTown(eng::Vec3 pos);
  // Drops one candidate onto the ground; adds it to palmPos / palmSI when it stands.
  void CreateTree(eng::Vec3 pos);
  // Drops every candidate and builds the meshes; the number of trees kept.
  int Generate();
  void GenerateMesh();
  void Sort();
  void GenerateOneMesh();
  void UpdateMesh();

  // The mesh for a camera heading of h degrees: 1 from 45, 2 from 135, 3 from 225, else 0.
  [[nodiscard]] static int SortDirectionFor(float h);

  void update() override;
  void lateUpdate() override;

  static void resetStatics() { newSortDirection = -1; }

 private:
  void append(eng::Vec3 pos);
  [[nodiscard]] bool tooClose(eng::Vec3 pos) const;
  void index(int i);

  // The spacing test's index: a grid of kMinSpacing cells around the chunk's square, each cell
  // heading a list of candidates through `next_`. Any candidate within 17 m of a point lies in
  // the point's cell or one of its eight neighbours (points outside the grid are held in the
  // border cells, which keeps that true), so the test finds exactly what a scan of the whole
  // list would.
  std::vector<int> head_;
  std::vector<int> next_;
  eng::Vec2 gridOrigin_{};
};

class ForestGenerator : public eng::Component {
  ENG_COMPONENT(ForestGenerator, eng::Component)
 public:
  static constexpr int kChunks = 16;
  static constexpr float kChunkSize = 2000;
  static constexpr float kForestHalfSize = 4000;  // blocks and lines start inside this square
  static constexpr int kBuildFrame = 9;

  // The live forest; none before a forest is created and after it is removed.
  static inline eng::Ref<ForestGenerator> instance;

  bool denseForest = true;  // dense blocks: 5 x 5 trees at 22 m instead of 3 x 3 at 33 m
  int spriteNum = 3;        // columns of the tree atlas (2 rows)
  bool generateOnStart = true;
  std::array<eng::Ref<ForestChunk>, kChunks> chunk;
  int treesCount = 0;  // trees drawn after the build

  void awake() override;
  void start() override;
  void onDestroy() override;

  // A block of tree candidates around pos (dense or sparse spacing).
  static void AddTreesAroundPos(eng::Vec3 pos, bool dense);
  // A line of tree candidates from a to b, one every 30 m with a random offset.
  static void AddTreesOnLine(eng::Vec3 a, eng::Vec3 b);
  // One ordinary candidate (road strips). Nothing without a live forest.
  static void AddTree(eng::Vec3 pos);
  // One town tree (no town margin or spacing test). Nothing without a live forest.
  static void AddTreeTown(eng::Vec3 pos);

  // Drops a candidate inside the town margin, else hands it to its chunk.
  void AddTreePos(eng::Vec3 pos);
  // Builds every chunk, summing their trees into treesCount.
  void Generate();
  // The chunk index of a world point; points outside the forest square go to border chunks.
  [[nodiscard]] static int FindChunk(eng::Vec3 pos);

  static void resetStatics();

 private:
  eng::Task timedStart();
};

// Publishes the camera vectors and the light of the two tree sides every frame.
class ForestLightEvaluation : public eng::Component {
  ENG_COMPONENT(ForestLightEvaluation, eng::Component)
 public:
  static constexpr int kSunFrame = 3;

  eng::Curve direct;                                   // front light by f . sunDir
  eng::Curve directS;                                  // side light by +-(sunDir . right)
  eng::Curve ambient;                                  // ambient factor by f . sunDir
  eng::Vec3 sunDir = eng::Vec3{1, 0, 1}.normalized();  // horizontal, the way the sunlight goes
  float dotF = 0, dotR = 0, dotL = 0;

  void start() override;
  void update() override;
  // The work of one frame for a camera transform (tests call it directly).
  void Evaluate(const eng::Transform& camera);
  // Reads the sun direction from the weather's sun.
  void TakeSunDir();

 private:
  eng::Task timedStart();
};

// For scenes without a light evaluator: publishes its object's right and up vectors once.
class TreeCameraUpdate : public eng::Component {
  ENG_COMPONENT(TreeCameraUpdate, eng::Component)
 public:
  void start() override;
};
