// Costs of the interface toolkit: wrapping a paragraph (measured widths cached, and with the
// cache dropped as after a change of scale), a frame of pointer dispatch over many interface
// colliders, and rebuilding a nine-slice panel.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/app/engine.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_slice.hpp"
#include "ui/mui_text.hpp"

namespace {

// A fixed time step and a fixed seed give repeated runs the same starting conditions, so their
// timings can be compared.
eng::EngineConfig benchConfig() {
  eng::EngineConfig c;
  c.contentRoots = eng::defaultContentRoots();
  c.fixedDelta = 1.0f / 30.0f;
  c.seed = 1;
  return c;
}

const std::string kParagraph =
    "The squadron leaves the home airfield at first light and climbs over the river towards the front, where "
    "the enemy balloons watch the roads. Keep the formation tight, mind the guns on the hills and come back "
    "with enough fuel for the mechanic to look the engine over before the next sortie. ";

// The engine is declared first because the objects are created in its world, and it is therefore
// destroyed last. The TextSize is built once outside the loop, so with resetCache false the widths
// measured in one pass can serve the next.
void wrapParagraph(benchmark::State& state, bool resetCache) {
  eng::Engine engine(benchConfig());
  eng::SceneObject* o = eng::SceneObject::create("Text");
  auto* tm = o->addComponent<eng::TextMesh>();
  tm->setCharacterSize(0.1f);
  TextSize ts(*tm);
  for (auto _ : state) {
    // Puts the unwrapped paragraph back, or later passes would be given text that was already
    // fitted. This assignment is part of the measured time.
    tm->setText(kParagraph);
    ts.FitToWidth(6.0f, false, false, 0, true, resetCache);
    benchmark::DoNotOptimize(tm->text().size());
  }
}

void BM_WrapParagraphCachedWidths(benchmark::State& state) { wrapParagraph(state, false); }
BENCHMARK(BM_WrapParagraphCachedWidths);

void BM_WrapParagraphFreshWidths(benchmark::State& state) { wrapParagraph(state, true); }
BENCHMARK(BM_WrapParagraphFreshWidths);

// One frame in which a press and a release are dispatched over a screen of `n` buttons.
void BM_PointerDispatchFrame(benchmark::State& state) {
  eng::Engine engine(benchConfig());
  eng::SceneObject* cam = eng::SceneObject::create("MUI_Camera");
  auto* c = cam->addComponent<eng::Camera>();
  c->orthographic = true;
  cam->addComponent<MUI_Input>();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    eng::SceneObject* b = eng::SceneObject::create("Button");
    b->setLayer(eng::kLayerMUI);
    // Parent first: the position and scale set below are then relative to the camera.
    b->transform().setParent(&cam->transform());
    // Fills rows of 20, with x from -8 in steps of 0.8 and y from -4 in steps of 0.4. Button 45 is
    // column 5, row 2, at (-4, -3.2). Past 400 buttons the positions repeat.
    b->transform().setLocalPosition({-8.0f + 16.0f * static_cast<float>(i % 20) / 20, -4.0f + 0.4f * (i / 20 % 20), 5});
    b->transform().setLocalScale({0.7f, 0.3f, 0.1f});
    b->addComponent<eng::BoxCollider>();
  }
  // An untimed frame, so first-frame work on the new objects stays out of the figure.
  engine.runFrame();
  auto& input = eng::input::scripted();
  bool down = false;
  for (auto _ : state) {
    // Each iteration sends one change: a press in the first, a release in the second. The reported
    // time is thus an average over both kinds of frame.
    input.mouseButton(0, down = !down, {640, 360});
    engine.runFrame();
  }
}
BENCHMARK(BM_PointerDispatchFrame)->Arg(20)->Arg(400);

void BM_NineSliceRebuild(benchmark::State& state) {
  eng::Engine engine(benchConfig());
  eng::SceneObject* w = eng::SceneObject::create("Window");
  w->transform().setLocalScale({8, 6, 1});
  w->addComponent<eng::MeshFilter>();
  w->addComponent<eng::MeshRenderer>();
  auto* corners = w->addComponent<MUI_setup_SliceCorners>();
  for (auto _ : state) {
    // Called directly with no engine frame run, so the figure is this rebuild plus the small
    // component lookup below.
    corners->Calculate();
    benchmark::DoNotOptimize(w->getComponent<eng::MeshFilter>()->mesh.get());
  }
}
BENCHMARK(BM_NineSliceRebuild);

}  // namespace
