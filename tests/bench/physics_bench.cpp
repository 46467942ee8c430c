// Collision query costs on the largest mesh the game uses: building the hierarchy of a
// 20,000-triangle terrain (budget 5 ms) and 1,000 straight-down rays against it (budget 1 ms
// for all of them, through the full query path: sync, world tree, mesh tree).
#include <benchmark/benchmark.h>

#include <limits>
#include <random>
#include <vector>

#include "../engine/physics/terrain_grid.hpp"
#include "engine/app/engine.hpp"
#include "engine/physics/physics.hpp"

using namespace eng;

namespace {

constexpr int kCells = 100;  // 100 x 100 quads, two triangles each
constexpr float kCell = 2.0f;

EngineConfig benchConfig() {
  EngineConfig c;
  c.fixedDelta = 1.0f / 30.0f;
  c.seed = 1;
  return c;
}

std::vector<Vec3> rayOrigins(int count) {
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> u(0.0f, kCells * kCell);
  std::vector<Vec3> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out.push_back({u(rng), 200.0f, u(rng)});
  return out;
}

void BM_BuildTerrainMesh(benchmark::State& state) {
  const physicstest::TerrainGrid grid = physicstest::makeTerrain(kCells, kCell);
  for (auto _ : state) {
    CollisionMesh mesh(grid.vertices, grid.indices);
    benchmark::DoNotOptimize(mesh.triangleCount());
  }
  state.counters["triangles"] = static_cast<double>(grid.indices.size()) / 3.0;
}
BENCHMARK(BM_BuildTerrainMesh)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_ThousandRaysDown(benchmark::State& state) {
  Engine engine(benchConfig());
  const physicstest::TerrainGrid grid = physicstest::makeTerrain(kCells, kCell);
  SceneObject* terrain = SceneObject::create("terrain");
  terrain->setLayer(kLayerGround);
  terrain->addComponent<MeshCollider>()->setMesh(grid.vertices, grid.indices);
  const std::vector<Vec3> origins = rayOrigins(1000);
  const LayerMask ground = layerMask({"Ground"});
  const float inf = std::numeric_limits<float>::infinity();
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const Vec3& o : origins) {
      RaycastHit hit;
      if (Physics::raycast(o, Vec3::down(), inf, ground, &hit)) ++hits;
      benchmark::DoNotOptimize(hit.distance);
    }
  }
  state.counters["hits"] = hits;
}
BENCHMARK(BM_ThousandRaysDown)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// For comparison: 1,000 straight-down sphere casts of 1.5 m radius against the same terrain.
void BM_ThousandSphereCastsDown(benchmark::State& state) {
  Engine engine(benchConfig());
  const physicstest::TerrainGrid grid = physicstest::makeTerrain(kCells, kCell);
  SceneObject::create("terrain")->addComponent<MeshCollider>()->setMesh(grid.vertices, grid.indices);
  const std::vector<Vec3> origins = rayOrigins(1000);
  const float inf = std::numeric_limits<float>::infinity();
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const Vec3& o : origins) {
      RaycastHit hit;
      if (Physics::sphereCast(o, 1.5f, Vec3::down(), inf, LayerMask::all(), &hit)) ++hits;
      benchmark::DoNotOptimize(hit.distance);
    }
  }
  state.counters["hits"] = hits;
}
BENCHMARK(BM_ThousandSphereCastsDown)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
