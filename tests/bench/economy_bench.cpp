// Economy-extras figures: counting one kind in a full token inventory (a token list layout
// does this up to 47 times), the random token pick, a booster query as the prices ask it, and
// settling a mission.
#include <benchmark/benchmark.h>

#include "core/achievements.hpp"
#include "core/player.hpp"
#include "core/premium.hpp"
#include "engine/app/test_engine.hpp"
#include "missions/mission_generator.hpp"

namespace {

// Built on the first call and kept until the program exits, so every benchmark here shares one
// engine and its loading stays outside the timed loops.
eng::TestEngine& engine() {
  static eng::TestEngine e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
  return e;
}

// Alternates two kinds, healAll at even i and usePlane1 at odd i, so a count of usePlane1 meets
// non-matching tokens too.
void fullInventory() {
  Premium::InitTokens();
  for (int i = 0; i < Premium::kTokenSlots; ++i) Premium::AddToken(i % 2 ? eToken::usePlane1 : eToken::healAll);
}

void BM_TokenCountFullInventory(benchmark::State& state) {
  engine();
  fullInventory();
  for (auto _ : state) benchmark::DoNotOptimize(Premium::GetTokenCount(eToken::usePlane1));
}
BENCHMARK(BM_TokenCountFullInventory);

void BM_TokenListLayoutScan(benchmark::State& state) {
  engine();
  fullInventory();
  for (auto _ : state) {
    int listed = 0;
    // Asks for kinds 1 to 47 although fullInventory adds just two, so nearly all queries are for a
    // kind it did not add.
    for (int k = 1; k <= 47; ++k) listed += Premium::HasToken(static_cast<eToken>(k)) ? 1 : 0;
    benchmark::DoNotOptimize(listed);
  }
}
BENCHMARK(BM_TokenListLayoutScan);

void BM_RandomTokenPick(benchmark::State& state) {
  engine();
  Player::SetAdvancedMode(true);
  Player::SetNation(eNation::us);
  fullInventory();
  for (auto _ : state) benchmark::DoNotOptimize(Premium::GetRandomTokenType());
}
BENCHMARK(BM_RandomTokenPick);

void BM_BoosterQuery(benchmark::State& state) {
  engine();
  // The library may call this function several times while it settles the iteration count;
  // clearing first keeps boosters from an earlier call out of the figure.
  Premium::boosters.clear();
  for (int k = 1; k <= 7; ++k) (void)Premium::AddBooster(static_cast<eBooster>(k), 60);
  for (auto _ : state) benchmark::DoNotOptimize(Player::SilverPrice());
}
BENCHMARK(BM_BoosterQuery);

void BM_EndMission(benchmark::State& state) {
  engine();
  Player::SetAdvancedMode(true);
  Player::SetNation(eNation::en);
  MissionGenerator::reward = {2, 150, 0, 30};
  // Nothing is reset between iterations, so each settlement starts from the career state the
  // previous one left.
  for (auto _ : state) {
    Player::EndMission();
    benchmark::DoNotOptimize(Player::cash.data());
  }
}
BENCHMARK(BM_EndMission);

}  // namespace
