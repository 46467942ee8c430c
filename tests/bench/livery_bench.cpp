// Painting one custom livery (the hangar repaints one per click): the base pass through both
// shape masks and six decal slots into a new 512 x 512 texture, under an offscreen OpenGL
// context, waited for until the GPU has finished.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/app/engine.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/res/resources.hpp"
#include "engine/scene/world.hpp"
#include "world/airplane_material_manager.hpp"
#include "world/plane_color_setup.hpp"

namespace {

void BM_LiveryCustomCompose(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  AirplaneMaterialManager::resetStatics();
  eng::EngineConfig config;
  config.headless = false;
  config.fakePlatform = true;
  config.windowWidth = 640;
  config.windowHeight = 360;
  config.contentRoots = eng::defaultContentRoots();
  auto engine = std::make_unique<eng::Engine>(config);
  if (eng::Graphics::backend().isNull()) {
    state.SkipWithError("no OpenGL context offscreen");
    return;
  }
  eng::SceneObject* o = engine->world().createObject("AirplaneMaterialManager");
  o->setActive(false);
  auto* m = o->addComponent<AirplaneMaterialManager>();
  m->baseMaterial = engine->resources().load<eng::Material>("COLOR_PLANE/Materials/LiveryBase");
  m->masksMaterial = engine->resources().load<eng::Material>("COLOR_PLANE/Materials/LiveryMasks");
  m->decalMaterial = engine->resources().load<eng::Material>("COLOR_PLANE/Materials/LiveryDecal");
  o->setActive(true);

  PlaneColorSetup s;
  s.texAid = 5;
  s.texBid = 6;
  // Arg 1: all six decal slots filled; arg 0: the base pass alone, for comparison.
  if (state.range(0) != 0) s.decals = std::vector<Decal>{{1}, {2}, {3}, {4}, {5}, {6}};
  s.colors = std::vector<eng::Color>{{0.4f, 0.4f, 0.2f, 1}, {0.8f, 0.7f, 0.5f, 1}, {0.3f, 0.3f, 0.2f, 1},
                                     {0.7f, 0.1f, 0.1f, 1}, {0.9f, 0.9f, 0.9f, 1}, {0.1f, 0.2f, 0.5f, 1}};
  auto& gl = static_cast<eng::GlRenderBackend&>(eng::Graphics::backend());
  // The first one loads the masks and decal pictures and uploads them; the clicks after it
  // find them cached.
  auto kept = AirplaneMaterialManager::GenerateS(s);
  gl.finish();
  for (auto _ : state) {
    kept = AirplaneMaterialManager::GenerateS(s);
    gl.finish();
  }
  benchmark::DoNotOptimize(kept);
  kept.reset();
  AirplaneMaterialManager::resetStatics();
}
BENCHMARK(BM_LiveryCustomCompose)->Arg(0)->Arg(1)->ArgNames({"decals"})->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
