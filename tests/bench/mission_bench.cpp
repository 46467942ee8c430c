// The first playable mission's frame: a generated Attack mission of an advanced "us" career with
// five missions finished, flown from its mission record as `--mission-record` flies it.
//  * MissionFrameNull: one whole frame (update, tasks, late pass, render step) under the null
//    renderer, once the world is built.
//  * MissionViewGL: the same frame drawn with OpenGL at 1280 x 720 without a display, reported as
//    frames per second (the GPU is waited for every frame, so the figure is what a player sees).
// Each repetition builds its own world from a fresh engine; the game's statics go back to their
// program-start state in between, as they would in a new process. Frames are fixed at 1/30 s and
// the run lasts a few game seconds, so every repetition measures the same stretch of the sortie.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/achievements.hpp"
#include "core/economy.hpp"
#include "core/game_config.hpp"
#include "core/music_manager.hpp"
#include "core/names.hpp"
#include "core/pause_manager.hpp"
#include "core/player.hpp"
#include "core/premium.hpp"
#include "core/sound_manager.hpp"
#include "core/tokens.hpp"
#include "core/trl.hpp"
#include "engine/app/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/math/random.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/scene/world.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/crosshair.hpp"
#include "flight/fx_manager.hpp"
#include "flight/hull.hpp"
#include "flight/hull_manager.hpp"
#include "flight/missile.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_camera.hpp"
#include "flight/plane_steering.hpp"
#include "flight/radar.hpp"
#include "missions/convoy_setup.hpp"
#include "missions/factory.hpp"
#include "missions/location.hpp"
#include "missions/mission.hpp"
#include "missions/mission_generator.hpp"
#include "missions/mission_record_file.hpp"
#include "missions/print_mission.hpp"
#include "missions/radio.hpp"
#include "missions/train_setup.hpp"
#include "missions/tutorial.hpp"
#include "world/bridge.hpp"
#include "world/clouds.hpp"
#include "world/forest_generator.hpp"
#include "world/terrain_gen4.hpp"
#include "world/town_generator.hpp"
#include "world/weather.hpp"

namespace {

namespace fs = std::filesystem;

// Frames run after start before measuring: the location is placed, the ground built, the planes
// spawned and the squadrons started within the first few; a second of flight settles the rest.
constexpr int kWarmUpFrames = 40;

// Everything a mission run leaves in static state, back to program start.
void resetGameStatics() {
  Player::resetStatics();
  PlayerPlane::cachedTemplateID.clear();
  PlayerPlane::cachedTemplate.reset();
  Premium::resetStatics();
  Achievements::resetStatics();
  Economy::resetStatics();
  GameConfig::resetStatics();
  MusicManager2::resetStatics();
  PilotNames::resetStatics();
  NameGenerator::resetStatics();
  PauseManager::resetStatics();
  SoundManager::resetStatics();
  Tokens::resetStatics();
  Trl::resetStatics();
  AIPilot::resetStatics();
  Crosshair::resetStatics();
  FX_Manager::resetStatics();
  Hull::resetStatics();
  HullManager::resetStatics();
  PlaneManager::resetStatics();
  MissileManager::resetStatics();
  PlaneBody::resetStatics();
  PlaneCamera::resetStatics();
  PlaneSteering::resetStatics();
  Radar::resetStatics();
  RadarArrows::resetStatics();
  ConvoySetup::resetStatics();
  Factory::resetStatics();
  Location::resetStatics();
  Mission::resetStatics();
  MissionGenerator::resetStatics();
  Radio::resetStatics();
  TrainSetup::resetStatics();
  Tutorial::resetStatics();
  Bridge::resetStatics();
  CloudArea::resetStatics();
  ForestGenerator::resetStatics();
  TownGenerator::resetStatics();
  Weather::resetStatics();
}

// The generated Attack mission's record, written once per process into a folder of its own that
// goes when the process ends.
struct AttackRecord {
  fs::path dir;
  fs::path file;       // empty when the generator refused
  std::string failed;  // what it said then

  AttackRecord() : dir(fs::temp_directory_path() / ("aerodrome-bench-mission-" + std::to_string(::getpid()))) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    MissionPrintRequest request;
    request.args = {"us", "advanced", "3", "5"};
    request.seed = 1;
    request.writeMission = (dir / "attack.mission.json").string();
    const MissionPrint out = PrintMission(request);
    // The generator ran in an engine of its own; nothing it left behind may reach the flown world.
    resetGameStatics();
    if (out.exitCode == 0)
      file = request.writeMission;
    else
      failed = out.text;
  }
  ~AttackRecord() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  AttackRecord(const AttackRecord&) = delete;
  AttackRecord& operator=(const AttackRecord&) = delete;

  static const AttackRecord& get() {
    static const AttackRecord record;
    return record;
  }
};

struct MissionWorld {
  std::unique_ptr<eng::Engine> engine;
  std::string error;

  explicit MissionWorld(bool gl) {
    const AttackRecord& generated = AttackRecord::get();
    const fs::path& file = generated.file;
    if (file.empty()) {
      error = "the mission could not be generated: " + generated.failed;
      return;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> problems;
    const std::optional<MissionRecordFile> record = ReadMissionRecord(text, problems);
    if (!record) {
      error = "the mission record does not read: " + (problems.empty() ? std::string() : problems.front());
      return;
    }
    if (gl) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    resetGameStatics();
    eng::EngineConfig config;
    config.contentRoots.push_back(file.parent_path());
    for (auto& c : eng::defaultContentRoots()) config.contentRoots.push_back(c);
    config.firstScene = "mission";
    config.fixedDelta = 1.0f / 30.0f;
    config.seed = 1;
    config.headless = !gl;
    config.fakePlatform = true;
    config.windowWidth = 1280;
    config.windowHeight = 720;
    engine = std::make_unique<eng::Engine>(config);
    eng::Random::global().seed(1);
    if (gl && eng::Graphics::backend().isNull()) {
      error = "no OpenGL context offscreen";
      return;
    }
    if (!ApplyMissionRecord(*record, problems)) {
      error = "the mission record was refused: " + (problems.empty() ? std::string() : problems.front());
      return;
    }
    if (!engine->start()) {
      error = "the mission scene does not load";
      return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i) engine->runFrame();
    // Built means the ground has its mesh and the player flies; anything less measures a loading screen.
    const TerrainGen4* ground = engine->world().findComponent<TerrainGen4>();
    const bool flying = std::any_of(PlaneManager::planes.begin(), PlaneManager::planes.end(),
                                    [](const eng::Ref<PlaneBody>& p) { return p.get() != nullptr; });
    if (!Mission::on || !ground || !ground->mesh || !flying)
      error = "the mission world was not built after the warm-up";
  }
  ~MissionWorld() {
    // The career's planes hold templates of this engine's resources; they go before it does.
    Player::ReleaseCareerResources();
    engine.reset();
    resetGameStatics();
  }
  MissionWorld(const MissionWorld&) = delete;
  MissionWorld& operator=(const MissionWorld&) = delete;

  // What the measured frames held: live objects and planes in the air.
  void count(benchmark::State& state) const {
    state.counters["objects"] = static_cast<double>(engine->world().objectCount());
    state.counters["planes"] =
        static_cast<double>(std::count_if(PlaneManager::planes.begin(), PlaneManager::planes.end(),
                                          [](const eng::Ref<PlaneBody>& p) { return p.get() != nullptr; }));
    // Game seconds flown by the end: a paused mission would measure frames where nothing moves.
    state.counters["sortie_s"] = eng::Time::time();
  }
};

void BM_MissionFrameNull(benchmark::State& state) {
  MissionWorld w(false);
  if (!w.error.empty()) {
    state.SkipWithError(w.error.c_str());
    return;
  }
  for (auto _ : state) w.engine->runFrame();
  w.count(state);
  const auto& nb = static_cast<const eng::NullRenderBackend&>(eng::Graphics::backend());
  state.counters["draws"] = static_cast<double>(nb.records().size());
}
// 300 frames are ten seconds of the sortie.
BENCHMARK(BM_MissionFrameNull)->Name("MissionFrameNull")->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_MissionViewGL(benchmark::State& state) {
  MissionWorld w(true);
  if (!w.error.empty()) {
    state.SkipWithError(w.error.c_str());
    return;
  }
  auto& gl = static_cast<eng::GlRenderBackend&>(eng::Graphics::backend());
  gl.finish();
  for (auto _ : state) {
    w.engine->runFrame();
    gl.finish();
  }
  w.count(state);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MissionViewGL)->Name("MissionViewGL")->Iterations(90)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
