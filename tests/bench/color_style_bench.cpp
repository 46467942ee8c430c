// The full-screen colour style's costs.
//  * CPU: the set-up's per-frame work (the screen check and the sun gain) under the null
//    backend, with a chase camera and a sun so the gain is worked out every frame.
//  * GL: a whole frame at 1280 x 720 without a display, a 200,000-triangle world and an
//    interface camera, drawn straight to the screen (style 0) and through the style texture and
//    its quad (style 1). The difference is the pass's price on the GPU.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/engine.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/resources.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/plane_camera.hpp"
#include "world/color_setup.hpp"
#include "world/weather.hpp"

namespace {

// The world camera, and under an interface camera the ColorSetup object with its quad, as the
// mission scene has them. Returns the set-up, or nullptr when `withStyle` is false.
ColorSetup* buildSetUp(eng::World& world, bool withStyle) {
  eng::SceneObject* w = world.createObject("Main Camera");
  w->setTag("MainCamera");
  w->transform().setPosition({0, 0, -30});
  auto* cam = w->addComponent<eng::Camera>();
  cam->cullingMask = ~eng::LayerMask::of(eng::kLayerMUI);

  eng::SceneObject* ui = world.createObject("MUI_Camera");
  ui->setLayer(eng::kLayerMUI);
  ui->transform().setPosition({0, -2000, 0});
  auto* uiCam = ui->addComponent<eng::Camera>();
  uiCam->orthographic = true;
  uiCam->orthographicSize = 5;
  uiCam->farClip = 100;
  uiCam->depth = 10;
  uiCam->clearFlags = eng::CameraClearFlags::Depth;
  uiCam->cullingMask = eng::LayerMask::of(eng::kLayerMUI);
  if (!withStyle) return nullptr;

  eng::SceneObject* holder = world.createObject("ColorSetup");
  holder->setLayer(eng::kLayerMUI);
  holder->transform().setParent(&ui->transform());
  holder->transform().setLocalPosition({});
  eng::SceneObject* q = world.createObject("ColorStyleQuad");
  q->setLayer(eng::kLayerMUI);
  q->transform().setParent(&holder->transform());
  q->transform().setLocalPosition({0, 0, 95});
  q->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
  q->addComponent<eng::MeshRenderer>();
  holder->setActive(false);
  auto* c = holder->addComponent<ColorSetup>();
  c->quad = q;
  c->cam = cam;
  holder->setActive(true);
  return c;
}

void BM_ColorStyleCpuPerFrame(benchmark::State& state) {
  eng::TestEngine e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
  ColorSetup::resetStatics();
  ColorSetup::Set(2);
  ColorSetup* c = buildSetUp(e.world(), true);
  eng::SceneObject* sun = e.world().createObject("Sun");
  sun->transform().setEulerAngles({30, 40, 0});
  Weather::sun = sun;
  eng::SceneObject* view = e.world().createObject("ChaseCamera");
  view->addComponent<PlaneCamera>();
  float yaw = 0;
  for (auto _ : state) {
    yaw += 1;
    view->transform().setEulerAngles({0, yaw, 0});
    c->update();
  }
  Weather::sun = nullptr;
  ColorSetup::resetStatics();
}
BENCHMARK(BM_ColorStyleCpuPerFrame)->Unit(benchmark::kMicrosecond);

constexpr int kSpheres = 100;
constexpr int kSegments = 46;  // 2,024 triangles each

void BM_ColorStyleGlFrame(benchmark::State& state) {
  const bool withStyle = state.range(0) != 0;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  eng::EngineConfig config;
  config.fixedDelta = 1.0f / 30.0f;
  config.seed = 1;
  config.headless = false;
  config.fakePlatform = true;
  config.windowWidth = 1280;
  config.windowHeight = 720;
  config.contentRoots = eng::defaultContentRoots();
  auto engine = std::make_unique<eng::Engine>(config);
  if (eng::Graphics::backend().isNull()) {
    state.SkipWithError("no OpenGL context offscreen");
    return;
  }
  ColorSetup::resetStatics();
  ColorSetup::Set(2);
  buildSetUp(engine->world(), withStyle);
  eng::SceneObject* light = engine->world().createObject("sun");
  light->transform().setEulerAngles({40, 30, 0});
  light->addComponent<eng::Light>();
  const auto sphere = eng::Mesh::sphere(kSegments);
  auto material = std::make_shared<eng::Material>("World/Lit");
  material->setColor("_Color", {0.8f, 0.5f, 0.3f, 1});
  for (int i = 0; i < kSpheres; ++i) {
    eng::SceneObject* o = engine->world().createObject("sphere" + std::to_string(i));
    const int column = i % 10, row = i / 10;
    o->transform().setPosition({(static_cast<float>(column) - 4.5f) * 3.2f, (static_cast<float>(row) - 4.5f) * 1.8f,
                                static_cast<float>(i % 7)});
    o->transform().setLocalScale({4, 4, 4});
    o->addComponent<eng::MeshFilter>()->mesh = sphere;
    o->addComponent<eng::MeshRenderer>()->setSharedMaterial(material);
  }
  auto& gl = static_cast<eng::GlRenderBackend&>(eng::Graphics::backend());
  engine->world().runFrame(0);
  gl.finish();
  for (auto _ : state) {
    engine->world().runFrame(0);
    gl.finish();
  }
  state.counters["styled"] = withStyle ? 1 : 0;
  ColorSetup::resetStatics();
}
BENCHMARK(BM_ColorStyleGlFrame)->Arg(0)->Arg(1)->ArgNames({"style"})->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
