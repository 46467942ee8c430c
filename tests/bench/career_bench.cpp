// Career figures: beginning a new career (pilots, planes, template reads), the open-upgrade
// count the daily challenge asks for, portrait layer paths and ship names.
#include <benchmark/benchmark.h>

#include "core/names.hpp"
#include "core/player.hpp"
#include "engine/app/test_engine.hpp"

namespace {

eng::TestEngine& engine() {
  static eng::TestEngine e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
  return e;
}

void BM_NewCareer(benchmark::State& state) {
  engine();
  Player::SetAdvancedMode(true);
  for (auto _ : state) {
    Player::SetNation(eNation::ger);
    benchmark::DoNotOptimize(Player::planes.data());
  }
}
BENCHMARK(BM_NewCareer);

void BM_OpenPlaneUpgrades(benchmark::State& state) {
  engine();
  Player::SetAdvancedMode(false);
  Player::SetNation(eNation::en);
  for (auto _ : state) benchmark::DoNotOptimize(Player::GetPossibleToDoPlanesUpgradesCount());
}
BENCHMARK(BM_OpenPlaneUpgrades);

void BM_PortraitLayers(benchmark::State& state) {
  engine();
  Player::nation = eNation::us;
  Pilot p;
  p.skills = {1, 0, 0, 0};
  int seed = 0;
  for (auto _ : state) {
    p.textureID = seed++ % 1000000;
    benchmark::DoNotOptimize(p.GetPortraitLayers());
  }
}
BENCHMARK(BM_PortraitLayers);

void BM_ShipName(benchmark::State& state) {
  engine();
  for (auto _ : state) benchmark::DoNotOptimize(NameGenerator::Get());
}
BENCHMARK(BM_ShipName);

}  // namespace
