// Cost of reading the game's action map once per frame (every binding of every enabled map).
#include <benchmark/benchmark.h>

#include "engine/app/engine.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/input/input_actions.hpp"
#include "engine/res/resources.hpp"

static void BM_InputPlayerFrame(benchmark::State& state) {
  eng::TestEngine e({.contentRoots = eng::defaultContentRoots()});
  eng::InputPlayer player(0);
  const auto map = e.resources().load<eng::TextAsset>("INPUT/ActionMap");
  if (!map || !player.loadActionMap(map->text)) {
    state.SkipWithError("the action map did not load");
    return;
  }
  for (auto _ : state) {
    e.step();
    player.refresh();
    benchmark::DoNotOptimize(player.axis(1));
  }
}
BENCHMARK(BM_InputPlayerFrame);
