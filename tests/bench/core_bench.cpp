// Game-core lookups as the interface makes them: configuration queries over the real built-in
// configuration, translation lookups and formatting over the real English table, and reading
// the two text formats.
#include <benchmark/benchmark.h>

#include <string>

#include "core/game_config.hpp"
#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"

namespace {

// The built-in content, loaded once for every benchmark of this file.
eng::TestEngine& contentEngine() {
  static eng::TestEngine engine({.contentRoots = eng::defaultContentRoots()});
  return engine;
}

void ConfigQuery(benchmark::State& state) {
  contentEngine();
  GameConfig::Initialize();
  for (auto _ : state) {
    benchmark::DoNotOptimize(GameConfig::GetConfigValueAsInt("RewardedVideoDelaySec"));
    benchmark::DoNotOptimize(GameConfig::HaveConfigValue("ShowCommunityPromoButton"));  // absent: a full scan
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(ConfigQuery);

void ConfigRead(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "Key" + std::to_string(i) + " = value " + std::to_string(i) + " // note\n";
  for (auto _ : state) benchmark::DoNotOptimize(GameConfig::ReadConfigValues(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ConfigRead);

void TranslationLookup(benchmark::State& state) {
  contentEngine();
  (void)Trl::Get("t_NoGold");
  for (auto _ : state) {
    benchmark::DoNotOptimize(Trl::Get("t_NoGold"));
    benchmark::DoNotOptimize(Trl::Get("tMissingKey"));
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(TranslationLookup);

void TranslationFormat(benchmark::State& state) {
  contentEngine();
  for (auto _ : state) benchmark::DoNotOptimize(Trl::GetFormat("t_TooMuchFuel", 1250));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TranslationFormat);

void LanguageFileParse(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "tKey" + std::to_string(i) + "=Some text of a usual length^with a break\n";
  for (auto _ : state) {
    std::unordered_map<std::string, std::string> table;
    Trl::ParseLanguageFile(text, table, false, nullptr);
    benchmark::DoNotOptimize(table);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(LanguageFileParse);

}  // namespace
