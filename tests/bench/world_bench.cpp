// The staged world build: a location template placed at the origin, as the mission scene places
// it, and frames 0 to 12 stepped so that every builder (terrain, forest, town, roads) has done
// its work. The terrain builds inside one frame; the worst frame is the figure to watch.
// Locations 0 to 12 and the five home bases (by nation); a template the content lacks is
// reported and skipped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "core/player.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/world.hpp"
#include "missions/base_location.hpp"
#include "missions/location.hpp"
#include "missions/mission_generator.hpp"
#include "world/forest_generator.hpp"
#include "world/terrain_gen4.hpp"
#include "world/town_generator.hpp"

namespace {

constexpr int kFrames = 13;  // frames 0 to 12

void resetWorldStatics() {
  MissionGenerator::resetStatics();
  TownGenerator::resetStatics();
  ForestGenerator::resetStatics();
  BaseLocation::resetStatics();
  Location::resetStatics();
  TerrainGen4::dontDelayInit = false;
}

void runStagedBuild(benchmark::State& state, const std::string& path, int nation) {
  eng::TestEngine e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
  resetWorldStatics();
  if (!e.resources().exists<eng::Template>(path)) {
    state.SkipWithError(("no template " + path + " in the content").c_str());
    return;
  }
  const auto tpl = e.resources().load<eng::Template>(path);
  MissionGenerator::hType = eTerrainH::hills;
  if (nation >= 0) {
    Player::nation = static_cast<eNation>(nation);
    // The home base's forest is the climate's one here: the base scene that names the real ones
    // is not part of this figure.
    auto* base = e.world().createObject("BaseLocation")->addComponent<BaseLocation>();
    base->forestTemplate.assign(static_cast<std::size_t>(eNation::num), MissionGenerator::GetForestTemplate());
  }
  double worst = 0, total = 0, triangles = 0;
  for (auto _ : state) {
    const eng::Vec3 origin{};
    eng::SceneObject* location = e.world().instantiate(*tpl, &origin);
    double sum = 0;
    for (int f = 0; f < kFrames; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      e.step();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      worst = std::max(worst, ms);
      sum += ms;
    }
    total += sum;
    state.PauseTiming();
    if (const auto* t = location->getComponentInChildren<TerrainGen4>()) triangles = t->tIndex / 3.0;
    eng::destroy(location);
    if (ForestGenerator* f = ForestGenerator::instance.get()) eng::destroy(&f->object());
    e.step();
    TownGenerator::resetStatics();
    state.ResumeTiming();
  }
  state.counters["terrain_triangles"] = triangles;
  state.counters["worst_frame_ms"] = worst;
  state.counters["total_ms"] = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
}

const char* const kBaseNames[] = {"base_us", "base_en", "base_rus", "base_ger", "base_jap"};

[[maybe_unused]] const bool kRegistered = [] {
  for (int id = 0; id <= MissionGenerator::maxLocationAll; ++id)
    benchmark::RegisterBenchmark(("StagedWorldBuild/" + std::to_string(id)).c_str(), [id](benchmark::State& s) {
      runStagedBuild(s, "MISSIONS/LOCATION_" + std::to_string(id), -1);
    })->Unit(benchmark::kMillisecond);
  for (int n = 0; n < static_cast<int>(eNation::num); ++n)
    benchmark::RegisterBenchmark((std::string("StagedWorldBuild/") + kBaseNames[n]).c_str(), [n](benchmark::State& s) {
      runStagedBuild(s, "MISSIONS/BASE_LOCATION_" + std::to_string(n), n);
    })->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
