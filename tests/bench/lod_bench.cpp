// Level of detail: 300 planes from the real plane templates, evenly from 100 m to 4000 m in
// front of a fixed camera, drawn by OpenGL at 1280 x 720 without a display, with the switch off
// (lod:0, L_O_D::off set before they start, so every plane draws its detailed tree) and on
// (lod:1). Targets: with level of detail at most a quarter of the draws and at most 60 % of the
// frame time. Counter `draws` is the sub-meshes the camera drew in a frame; `checks_ms` is what
// one frame's share of the distance checks costs on this core (each object checks every
// 0.32 s, so at 30 frames a second a frame carries 300 / (0.32 x 30) checks): target 0.02 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/hull.hpp"
#include "flight/hull_manager.hpp"
#include "flight/plane_body.hpp"
#include "world/l_o_d.hpp"

namespace {

constexpr int kPlanes = 300;
constexpr float kNearest = 100, kFarthest = 4000;
constexpr float kFrameTime = 1.0f / 30.0f;

// The plane templates of the built-in catalogue (every "Planes/<id>" whose root flies).
std::vector<std::shared_ptr<eng::Template>> planeTemplates() {
  std::vector<std::shared_ptr<eng::Template>> out;
  for (const auto& root : eng::defaultContentRoots()) {
    const std::filesystem::path dir = root / "Planes";
    if (!std::filesystem::is_directory(dir)) continue;
    std::vector<std::string> ids;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
      const std::string n = f.path().filename().string();
      const auto at = n.find(".tpl.json");
      if (at != std::string::npos && n.find("__") != std::string::npos) ids.push_back(n.substr(0, at));
    }
    std::sort(ids.begin(), ids.end());
    for (const std::string& id : ids)
      if (auto t = eng::Resources::current().load<eng::Template>("Planes/" + id)) out.push_back(std::move(t));
  }
  return out;
}

// The sub-meshes drawn in the most recent render step.
int drawsLastFrame() {
  int n = 0;
  for (const eng::Renderer* r : eng::RendererRegistry::all())
    if (r->isVisible())
      if (const eng::Mesh* m = r->drawMesh()) n += std::max(1, m->subMeshCount());
  return n;
}

void finishGpu() { static_cast<eng::GlRenderBackend&>(eng::Graphics::backend()).finish(); }

void BM_LevelOfDetail(benchmark::State& state) {
  const bool lod = state.range(0) != 0;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Player::resetStatics();
  Trl::resetStatics();
  Hull::resetStatics();
  HullManager::resetStatics();
  PlaneManager::resetStatics();
  PlaneBody::resetStatics();
  L_O_D::resetStatics();
  eng::EngineConfig config;
  config.contentRoots = eng::defaultContentRoots();
  config.fixedDelta = kFrameTime;
  config.seed = 1;
  config.headless = false;
  config.fakePlatform = true;
  config.windowWidth = 1280;
  config.windowHeight = 720;
  eng::Engine engine(config);
  if (eng::Graphics::backend().isNull()) {
    state.SkipWithError("no OpenGL context offscreen");
    return;
  }
  const std::vector<std::shared_ptr<eng::Template>> templates = planeTemplates();
  if (templates.empty()) {
    state.SkipWithError("no plane templates");
    return;
  }
  // 300 planes are more than the target registry holds; its complaints are not what is measured.
  eng::LogCapture quiet;
  eng::World& world = engine.world();
  eng::SceneObject* cam = world.createObject("cam");
  cam->transform().setPosition(eng::Vec3{0, 0, 0});
  auto* camera = cam->addComponent<eng::Camera>();
  camera->farClip = 5000;
  cam->setTag("MainCamera");
  world.createObject("sun")->addComponent<eng::Light>()->transform().setEulerAngles(eng::Vec3{40, 30, 0});

  L_O_D::off = !lod;
  std::vector<L_O_D*> lods;
  for (int i = 0; i < kPlanes; ++i) {
    // Evenly in distance, in a cone of view a little narrower than the camera's.
    const float d = kNearest + (kFarthest - kNearest) * static_cast<float>(i) / (kPlanes - 1);
    const float across = 0.35f * d * static_cast<float>((i * 37) % 21 - 10) / 10.0f;
    const float up = 0.15f * d * static_cast<float>((i * 13) % 11 - 5) / 5.0f;
    const eng::Vec3 at{across, up, std::sqrt(std::max(d * d - across * across - up * up, 1.0f))};
    eng::SceneObject* o = world.instantiate(*templates[static_cast<std::size_t>(i) % templates.size()], &at);
    if (auto* body = o->getComponent<PlaneBody>())
      for (auto& w : body->wheels)  // as in a mission
        if (w) w->setActive(false);
    if (auto* l = o->getComponent<L_O_D>()) lods.push_back(l);
  }
  // Past every object's first check, and some frames for the renderer's caches.
  for (int i = 0; i < 30; ++i) world.runFrame(0);
  for (auto _ : state) {
    world.runFrame(0);
    finishGpu();
  }
  state.counters["draws"] = static_cast<double>(drawsLastFrame());
  state.counters["planes"] = static_cast<double>(kPlanes);
  state.counters["templates"] = static_cast<double>(templates.size());
  if (lod && !lods.empty()) {
    // One frame's share of the checks, timed over many rounds of every object's check.
    constexpr int kRounds = 200;
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < kRounds; ++r)
      for (L_O_D* l : lods) l->Check();
    const double perCheckMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
                              (kRounds * static_cast<double>(lods.size()));
    const double checksPerFrame = static_cast<double>(lods.size()) * kFrameTime / L_O_D::kCheckInterval;
    state.counters["checks_ms"] = perCheckMs * checksPerFrame;
  }
  L_O_D::resetStatics();
  PlaneBody::resetStatics();
}
BENCHMARK(BM_LevelOfDetail)->Arg(0)->Arg(1)->ArgNames({"lod"})->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
