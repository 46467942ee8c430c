// Cost of rebuilding text meshes: 300 labels of about 20 characters, each given new text,
// the way a busy HUD or a score table changes every frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/app/engine.hpp"
#include "engine/render/text_mesh.hpp"

using namespace eng;

namespace {

EngineConfig textBenchConfig() {
  EngineConfig c;
  c.fixedDelta = 1.0f / 30.0f;
  c.seed = 1;
  c.headless = true;
  c.fakePlatform = true;
  return c;
}

void BM_RebuildTextMeshes(benchmark::State& state) {
  Engine engine(textBenchConfig());
  const int count = static_cast<int>(state.range(0));
  std::vector<TextMesh*> texts;
  for (int i = 0; i < count; ++i) {
    auto* t = SceneObject::create("Label " + std::to_string(i))->addComponent<TextMesh>();
    t->setText("Altitude 0000 m  N" + std::to_string(i % 10));
    texts.push_back(t);
  }
  // Two texts that differ, so every assignment is a real rebuild; glyphs are already cached
  // after the first round, as they are in a running game.
  const std::string a = "Altitude 1250 m  NE";
  const std::string b = "Altitude 1275 m  SW";
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    for (TextMesh* t : texts) t->setText(flip ? a : b);
    benchmark::DoNotOptimize(texts.back()->bounds());
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["chars"] = static_cast<double>(a.size());
}
BENCHMARK(BM_RebuildTextMeshes)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
