// Preference reads as the game does them every frame: many getInt calls against a store that
// holds a realistic number of keys, for the plain and the encrypted SQLite store.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/crypto.hpp"
#include "engine/platform/prefs.hpp"

namespace {

constexpr int kKeys = 1000;
constexpr int kReads = 10000;

std::vector<std::string> keyNames() {
  std::vector<std::string> names;
  names.reserve(kKeys);
  for (int i = 0; i < kKeys; ++i) names.push_back("Settings.Key" + std::to_string(i));
  return names;
}

template <class Open>
void readInts(benchmark::State& state, Open open) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("aerodrome-bench-" + eng::crypto::toHex(eng::crypto::randomBytes(8)));
  std::filesystem::create_directories(dir);
  const auto names = keyNames();
  {
    auto writer = open(dir / "prefs.db");
    for (int i = 0; i < kKeys; ++i) writer->setInt(names[i], i);
    if (!writer->save()) state.SkipWithError("could not save the store");
  }
  auto store = open(dir / "prefs.db");  // reads come from what was loaded at open
  for (auto _ : state) {
    long long sum = 0;
    for (int i = 0; i < kReads; ++i) sum += store->getInt(names[i % kKeys]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kReads);
  std::filesystem::remove_all(dir);
}

void BM_PrefsPlainGetInt10k(benchmark::State& state) {
  readInts(state, [](const std::filesystem::path& p) { return std::make_unique<eng::SqlitePrefs>(p); });
}
BENCHMARK(BM_PrefsPlainGetInt10k)->Unit(benchmark::kMicrosecond);

void BM_PrefsEncryptedGetInt10k(benchmark::State& state) {
  readInts(state, [](const std::filesystem::path& p) {
    return std::make_unique<eng::SqlitePrefs>(p, eng::EncryptionKey::defaultKey());
  });
}
BENCHMARK(BM_PrefsEncryptedGetInt10k)->Unit(benchmark::kMicrosecond);

// Opening the encrypted store decrypts every row once; this is the start-up cost it buys.
void BM_PrefsEncryptedOpen1k(benchmark::State& state) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("aerodrome-bench-" + eng::crypto::toHex(eng::crypto::randomBytes(8)));
  std::filesystem::create_directories(dir);
  const auto names = keyNames();
  {
    eng::SqlitePrefs writer(dir / "prefs.db", eng::EncryptionKey::defaultKey());
    for (int i = 0; i < kKeys; ++i) writer.setInt(names[i], i);
    if (!writer.save()) state.SkipWithError("could not save the store");
  }
  for (auto _ : state) {
    eng::SqlitePrefs store(dir / "prefs.db", eng::EncryptionKey::defaultKey());
    benchmark::DoNotOptimize(store.getInt(names[0]));
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefsEncryptedOpen1k)->Unit(benchmark::kMillisecond);

}  // namespace
