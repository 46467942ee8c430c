// The staged world build: a location template placed at the origin, as the mission scene places
// it, and frames 0 to 12 stepped so that every builder (terrain, forest, town, roads) has done
// its work. The terrain builds inside one frame; the worst frame is the figure to watch.
// Locations 0 to 12 and the five home bases (by nation); a template the content lacks is
// reported and skipped. Last, the road fixture's mission drawn by OpenGL at 1280 x 720 without a
// display, with and without the full-screen colour style pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/player.hpp"
#include "core/testing_helper.hpp"
#include "engine/app/engine.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/math/random.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "missions/base_location.hpp"
#include "missions/current_mission.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/location.hpp"
#include "missions/mission.hpp"
#include "missions/mission_generator.hpp"
#include "missions/mission_record_file.hpp"
#include "missions/mission_template.hpp"
#include "world/bridge.hpp"
#include "world/color_setup.hpp"
#include "world/forest_generator.hpp"
#include "world/lightmap.hpp"
#include "world/road.hpp"
#include "world/terrain_gen4.hpp"
#include "world/town_generator.hpp"

namespace {

constexpr int kFrames = 13;  // frames 0 to 12

void resetWorldStatics() {
  MissionGenerator::resetStatics();
  TownGenerator::resetStatics();
  ForestGenerator::resetStatics();
  RoadManager::resetStatics();
  Road::resetStatics();
  Bridge::resetStatics();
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

// ---- the town and road fixtures ----

// The fixtures' records and their locations, beside this file's tests.
const std::filesystem::path kFixtureDir =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "missions";
const std::filesystem::path kTownRecord = kFixtureDir / "world_town.mission.json";
const std::filesystem::path kRoadsRecord = kFixtureDir / "world_roads.mission.json";

// The world of a fixture, set up as the mission scene would see it: the record's terrain
// settings as a user mission (fixed channel scales), a mission template holding the record's
// objectives, which the town builder reads, and the bridge side the mission start sets.
struct TownWorld {
  std::unique_ptr<eng::TestEngine> e;
  std::shared_ptr<eng::Template> location;
  std::string error;

  explicit TownWorld(const std::filesystem::path& recordPath = kTownRecord) {
    std::ifstream in(recordPath, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> problems;
    const std::optional<MissionRecordFile> record = ReadMissionRecord(text, problems);
    if (!record) {
      error = "the record " + recordPath.filename().string() + " does not read";
      return;
    }
    eng::TestEngineOptions o;
    o.contentRoots.push_back(recordPath.parent_path());
    for (auto& c : eng::defaultContentRoots()) o.contentRoots.push_back(c);
    e = std::make_unique<eng::TestEngine>(o);
    resetWorldStatics();
    Lightmap::resetStatics();
    MissionGenerator::hType = record->hType;
    MissionGenerator::areaType = record->areaType;
    MissionGenerator::customMission = std::make_shared<CustomMissionData>();
    eng::SceneObject* m = e->world().createObject("mission");
    auto* mt = m->addComponent<MissionTemplate>();
    for (const MissionRecordFile::TaskRow& row : record->tasks) {
      eng::SceneObject* c = e->world().createObject("task");
      c->transform().setParent(&m->transform());
      auto* tt = c->addComponent<TaskTemplate>();
      tt->side = row.type;
      tt->eType = row.eType;
      Task t{.type = row.type, .eType = row.eType};
      t.SetKindFlags();
      MissionGenerator::tasks.push_back(t);
    }
    mt->LoadTasks();
    MissionGenerator::missionT = mt;
    Mission::SetBridgeParty();
    Mission::on = true;
    if (!e->resources().exists<eng::Template>(record->locationTemplate)) {
      error = "no template " + record->locationTemplate;
      return;
    }
    location = e->resources().load<eng::Template>(record->locationTemplate);
  }
  ~TownWorld() {
    Mission::on = false;
    resetWorldStatics();
    Lightmap::resetStatics();
  }
  TownWorld(const TownWorld&) = delete;
  TownWorld& operator=(const TownWorld&) = delete;
};

constexpr int kTownFrames = 12;  // frames 0 to 11: the merge is at 10

// The whole build of the town fixture's world, frame by frame: the terrain frame (with the
// forest's seeding) and the forest's drop frame are the ones to watch.
void worldBuild(benchmark::State& state, const std::filesystem::path& record) {
  double worst = 0, total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      TownWorld w(record);
      if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
      }
      const eng::Vec3 origin{};
      w.e->world().instantiate(*w.location, &origin);
      state.ResumeTiming();
      double sum = 0;
      for (int f = 0; f < kTownFrames; ++f) {
        const auto t0 = std::chrono::steady_clock::now();
        w.e->step();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        worst = std::max(worst, ms);
        sum += ms;
      }
      total += sum;
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["total_ms"] = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
}
void BM_WorldBuild_Town(benchmark::State& state) { worldBuild(state, kTownRecord); }
BENCHMARK(BM_WorldBuild_Town)->Unit(benchmark::kMillisecond)->Iterations(3);
// The road fixture's build: the roads and the bridge are laid in frame 2, the terrain's frame
// after; every road height query is a ray against the terrain collider.
void BM_WorldBuild_Roads(benchmark::State& state) { worldBuild(state, kRoadsRecord); }
BENCHMARK(BM_WorldBuild_Roads)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame of a built fixture world seen from the chase view (behind and above the
// player's start, looking north over the town or the bridge): the draws and triangles of that view, and the
// CPU time of a whole headless frame (update passes, tasks and the null renderer's culling).
void worldFrame(benchmark::State& state, const std::filesystem::path& record) {
  TownWorld w(record);
  if (!w.error.empty()) {
    state.SkipWithError(w.error.c_str());
    return;
  }
  const eng::Vec3 origin{};
  w.e->world().instantiate(*w.location, &origin);
  eng::SceneObject* cam = w.e->world().createObject("ChaseView");
  cam->transform().setPosition({0, 526, -1012});
  cam->transform().setEulerAngles({8, 0, 0});
  auto* camera = cam->addComponent<eng::Camera>();
  // As the mission scene's main camera.
  camera->fieldOfView = 65;
  camera->nearClip = 0.5f;
  camera->farClip = 12000;
  w.e->stepFrames(kTownFrames);
  double cpu = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    w.e->step();
    cpu += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  const auto* nb = dynamic_cast<const eng::NullRenderBackend*>(&eng::Graphics::backend());
  double triangles = 0;
  for (const eng::Renderer* r : eng::RendererRegistry::all())
    if (r->isVisible())
      if (const eng::Mesh* m = r->drawMesh()) triangles += static_cast<double>(m->triangleCount());
  state.counters["draw_calls"] = nb ? static_cast<double>(nb->records().size()) : 0;
  state.counters["triangles"] = triangles;
  state.counters["frame_cpu_ms"] = state.iterations() ? cpu / static_cast<double>(state.iterations()) : 0;
}
void BM_WorldFrame_Town(benchmark::State& state) { worldFrame(state, kTownRecord); }
BENCHMARK(BM_WorldFrame_Town)->Unit(benchmark::kMillisecond)->Iterations(300);
// The road fixture's view from the same chase position: the road strip and the bridge spans
// ahead over the river.
void BM_WorldFrame_Roads(benchmark::State& state) { worldFrame(state, kRoadsRecord); }
BENCHMARK(BM_WorldFrame_Roads)->Unit(benchmark::kMillisecond)->Iterations(300);

// ---- the road fixture's frame on the GPU ----

constexpr int kGlWarmFrames = 45;  // the fixture's screenshot frame: the world is built, the plane flies

// The road fixture's mission as `aerodrome --offscreen --fixed-step --mission-record` flies it,
// drawn by OpenGL at 1280 x 720 into an offscreen window: terrain, forest, road, bridge, clouds,
// the plane and the interface. style:1 draws the world into the colour style's texture and shows
// it through the style quad, as the game does; style:0 switches the pass off through the testing
// helper, so the world camera draws straight to the screen. The difference is the pass's price;
// every iteration is one whole frame, finished on the GPU.
void BM_WorldGlFrame_Roads(benchmark::State& state) {
  const bool withStyle = state.range(0) != 0;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::ifstream in(kRoadsRecord, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> problems;
  const std::optional<MissionRecordFile> record = ReadMissionRecord(text, problems);
  if (!record) {
    state.SkipWithError("the road fixture's record does not read");
    return;
  }
  eng::EngineConfig config;
  config.contentRoots.push_back(kFixtureDir);
  for (auto& c : eng::defaultContentRoots()) config.contentRoots.push_back(c);
  config.firstScene = "mission";
  config.fixedDelta = 1.0f / 30.0f;
  config.seed = 1;
  config.headless = false;
  config.fakePlatform = true;
  config.paceFrames = false;
  config.windowWidth = 1280;
  config.windowHeight = 720;
  resetWorldStatics();
  ColorSetup::resetStatics();
  TestingHelper::resetStatics();
  auto engine = std::make_unique<eng::Engine>(config);
  if (eng::Graphics::backend().isNull()) {
    state.SkipWithError("no OpenGL context offscreen");
    return;
  }
  if (!ApplyMissionRecord(*record, problems) || !engine->start()) {
    state.SkipWithError("the road fixture's mission does not start");
    return;
  }
  if (!withStyle) {
    // Kept across the mission scene's load like the game's own helper.
    eng::SceneObject* helper = engine->world().createObject("TestingHelper");
    helper->addComponent<TestingHelper>()->dontUseColorSetup = true;
  }
  engine->run(kGlWarmFrames);
  auto& gl = static_cast<eng::GlRenderBackend&>(eng::Graphics::backend());
  gl.finish();
  for (auto _ : state) {
    engine->runFrame();
    gl.finish();
  }
  const auto& rt = ColorSetup::StyleTexture();
  const eng::Camera* main = eng::Camera::main();
  // Which path was measured, read back from the scene rather than from the argument.
  state.counters["styled"] = main && rt && main->targetTexture == rt ? 1 : 0;
  state.counters["width"] = 1280;
  state.counters["height"] = 720;
  Player::ReleaseCareerResources();
  engine.reset();
  ColorSetup::resetStatics();
  TestingHelper::resetStatics();
  resetWorldStatics();
}
BENCHMARK(BM_WorldGlFrame_Roads)->Arg(0)->Arg(1)->ArgNames({"style"})->Unit(benchmark::kMillisecond)->Iterations(150);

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

// ---- PAINT ----
#include "core/achievements.hpp"
#include "engine/scene/message.hpp"
#include "missions/tutorial.hpp"
#include "screens/base_menu.hpp"
#include "screens/message_box.hpp"
#include "screens/paint_controls.hpp"
#include "screens/player_planes.hpp"

namespace {

// One applied choice of the hangar's paint window on the base scene (advanced en career): the
// click on a palette colour writes the plane's own record, repaints the hangar model (a new
// 512 x 512 livery texture through the null backend) and saves the career. The draws of one
// frame of the hangar with the window open and a row of twenty choices shown are `draw_calls`.
void BM_PaintClick(benchmark::State& state) {
  eng::TestEngine e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
  const auto reset = [] {
    PlayerPlanes::resetStatics();
    Player::resetStatics();
    BaseMenu::resetStatics();
    MessageBox::resetStatics();
    PaintDecalList::resetStatics();
    ColorTypePick::resetStatics();
    ColorsList::resetStatics();
  };
  reset();
  Player::SetAdvancedMode(true);
  Player::SetNation(eNation::en);
  Tutorial::SetStep(eTutorial::endTutorialBase);
  Achievements::aClosed.fill(1);  // no claim prompt closes the hangar
  if (!e.loadSceneNow("base")) {
    state.SkipWithError("the base did not load");
    return;
  }
  e.stepFrames(60);
  eng::SceneObject* tab = e.world().find("TabHangar");
  if (!tab) {
    state.SkipWithError("no hangar tab");
    return;
  }
  eng::sendMessage(*tab, "Click");
  e.stepFrames(120);
  eng::SceneObject* paint = e.world().find("PaintButton");
  if (!PlayerPlanes::currentPlane || !paint || !paint->activeInHierarchy()) {
    state.SkipWithError("the hangar is not shown with a plane and its paint button");
    return;
  }
  eng::sendMessage(*paint, "Click");
  e.stepFrames(2);
  eng::SceneObject* slot = e.world().find("Slot_0");
  PaintDecalList* list = PaintDecalList::instance.get();
  if (!slot || !list) {
    state.SkipWithError("the paint window did not open");
    return;
  }
  eng::sendMessage(*slot, "Click");
  e.stepFrames(1);
  if (list->buttons.empty()) {
    state.SkipWithError("no palette choices");
    return;
  }
  const auto* nb = dynamic_cast<const eng::NullRenderBackend*>(&eng::Graphics::backend());
  const double draws = nb ? static_cast<double>(nb->records().size()) : 0;
  std::size_t i = 0;
  for (auto _ : state) {
    eng::SceneObject* b = list->buttons[i++ % list->buttons.size()].get();
    if (b) eng::sendMessage(*b, "Click");
  }
  if (!PlayerPlanes::playerPlane || !PlayerPlanes::playerPlane->colorSetup)
    state.SkipWithError("the clicks painted nothing");
  state.counters["draw_calls"] = draws;
  state.counters["choices"] = static_cast<double>(list->buttons.size());
  reset();
  Tutorial::resetStatics();
  Achievements::resetStatics();
}
BENCHMARK(BM_PaintClick)->Unit(benchmark::kMicrosecond);

}  // namespace
// ---- end PAINT ----

// ---- TERR ----
// The older terrain builders on the fixture heightmap: each location template of
// tests/fixtures/terrain_old placed at the origin and the frame in which its terrain component
// starts (the whole build: refinement, colouring, collider). Arg: 1 the regular grid, 2 the
// adaptive builder, 3 the longest-edge builder. Counters: the draws and triangles of that frame
// seen from the fixture scene's camera (9.8 km south, 2.6 km up, looking north).
namespace {

const std::filesystem::path kOldTerrainDir =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "terrain_old";

void BM_OlderTerrain(benchmark::State& state) {
  static const char* const kPaths[] = {"OldTerrain/GridLocation", "OldTerrain/AdaptiveLocation",
                                       "OldTerrain/LongestEdgeLocation"};
  const auto kind = static_cast<std::size_t>(state.range(0));
  std::vector<std::filesystem::path> roots{kOldTerrainDir};
  for (const auto& r : eng::defaultContentRoots()) roots.push_back(r);
  eng::TestEngine e(eng::TestEngineOptions{.contentRoots = roots});
  resetWorldStatics();
  MissionGenerator::hType = eTerrainH::mountains;
  if (kind < 1 || kind > 3 || !e.resources().exists<eng::Template>(kPaths[kind - 1])) {
    state.SkipWithError("no such fixture template");
    return;
  }
  const auto tpl = e.resources().load<eng::Template>(kPaths[kind - 1]);
  eng::SceneObject* cam = e.world().createObject("FixtureCamera");
  cam->transform().setPosition({0, 2600, -9800});
  cam->transform().setEulerAngles({17, 0, 0});
  auto* camera = cam->addComponent<eng::Camera>();
  camera->fieldOfView = 55;
  camera->nearClip = 5;
  camera->farClip = 20000;
  e.step();
  double worst = 0, draws = 0, triangles = 0;
  for (auto _ : state) {
    const eng::Vec3 origin{};
    state.PauseTiming();
    // The same channel scales every time: the same ground is built in every iteration.
    eng::Random::global().seed(31);
    eng::SceneObject* location = e.world().instantiate(*tpl, &origin);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    e.step();
    worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    state.PauseTiming();
    const auto* nb = dynamic_cast<const eng::NullRenderBackend*>(&eng::Graphics::backend());
    draws = nb ? static_cast<double>(nb->records().size()) : 0;
    triangles = 0;
    for (const eng::Renderer* r : eng::RendererRegistry::all())
      if (r->isVisible())
        if (const eng::Mesh* m = r->drawMesh()) triangles += static_cast<double>(m->triangleCount());
    eng::destroy(location);
    e.step();
    state.ResumeTiming();
  }
  state.counters["draw_calls"] = draws;
  state.counters["triangles"] = triangles;
  state.counters["worst_frame_ms"] = worst;
}
BENCHMARK(BM_OlderTerrain)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->ArgNames({"generator"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
// ---- end TERR ----

// ---- CUBE ----
#include "world/render_cubemap.hpp"

namespace {

// The frame in which the environment cubemap is taken, on OpenGL offscreen: the cubemap check
// fixture (six sky boxes and the mirror sphere), RenderCM (six 16 x 16 face renders read back,
// blurred and uploaded as "_SkyCube") and the frame's own drawing at 1280 x 720, finished on the
// GPU. The scene is warmed past its own render first, so every iteration is one re-render.
void BM_Cubemap_Render(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  RenderCubemap::resetStatics();
  eng::EngineConfig config;
  config.contentRoots.push_back(std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "cubemap");
  for (auto& c : eng::defaultContentRoots()) config.contentRoots.push_back(c);
  config.firstScene = "cubemap_check";
  config.fixedDelta = 1.0f / 30.0f;
  config.headless = false;
  config.fakePlatform = true;
  config.windowWidth = 1280;
  config.windowHeight = 720;
  auto engine = std::make_unique<eng::Engine>(config);
  if (eng::Graphics::backend().isNull()) {
    state.SkipWithError("no OpenGL context offscreen");
    return;
  }
  if (!engine->start()) {
    state.SkipWithError("the cubemap fixture does not load");
    return;
  }
  engine->run(8);
  eng::SceneObject* o = engine->world().find("RenderCubemap");
  auto* rc = o ? o->getComponent<RenderCubemap>() : nullptr;
  if (!rc || !RenderCubemap::cubemap) {
    state.SkipWithError("the fixture's cubemap was not rendered");
    return;
  }
  auto& gl = static_cast<eng::GlRenderBackend&>(eng::Graphics::backend());
  gl.finish();
  for (auto _ : state) {
    rc->RenderCM();
    engine->runFrame();
    gl.finish();
  }
  state.counters["faces"] = eng::kCubeFaceCount;
  state.counters["edge"] = RenderCubemap::cubemap->size();
  engine.reset();
  RenderCubemap::resetStatics();
}
BENCHMARK(BM_Cubemap_Render)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
// ---- end CUBE ----
