// Costs of gamepad navigation in a window of 256 selectable buttons (a 16 x 16 grid, each a quad
// with a collider and a press effect), with the input service bound and a scripted pad attached:
// one direction move (the walk of the window, every candidate's bounds and score, then the new
// selection with its frame), and the window's per-frame work when the pad does nothing.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/app/engine.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/layers.hpp"
#include "ui/controller_input.hpp"
#include "ui/controller_selection_window.hpp"
#include "ui/controls_setup.hpp"
#include "ui/mui_click.hpp"
#include "ui/mui_input.hpp"

namespace {

eng::EngineConfig benchConfig() {
  eng::EngineConfig c;
  c.contentRoots = eng::defaultContentRoots();
  c.fixedDelta = 1.0f / 30.0f;
  c.seed = 1;
  return c;
}

struct PadWindow {
  explicit PadWindow(int side) : engine(benchConfig()) {
    ControllerInput::resetStatics();
    ControllerSelectionWindow::ResetStatics();
    eng::SceneObject* cam = eng::SceneObject::create("MUI_Camera");
    auto* c = cam->addComponent<eng::Camera>();
    c->orthographic = true;
    c->orthographicSize = 5;
    c->cullingMask = eng::layerMask({"MUI"});
    cam->addComponent<MUI_Input>();
    eng::SceneObject::create("ControlsSetup")->addComponent<ControlsSetup>();

    eng::SceneObject* root = eng::SceneObject::create("Window");
    root->transform().setParent(&cam->transform(), false);
    root->transform().setLocalPosition({0, 0, 10});
    window = root->addComponent<ControllerSelectionWindow>();
    for (int i = 0; i < side * side; ++i) {
      eng::SceneObject* b = eng::SceneObject::create("Button" + std::to_string(i));
      b->setLayer(eng::kLayerMUI);
      b->transform().setParent(&root->transform(), false);
      const int column = i % side, row = i / side;
      b->transform().setLocalPosition({-6 + 0.8f * static_cast<float>(column), 6 - 0.6f * static_cast<float>(row), 0});
      b->transform().setLocalScale({0.7f, 0.5f, 1});
      b->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
      b->addComponent<eng::MeshRenderer>();
      b->addComponent<eng::BoxCollider>()->setSize({1, 1, 0.1f});
      b->addComponent<MUI_click_Effect>();
    }
    ControllerInput::ForceCreate();
    for (int f = 0; f < 4; ++f) engine.runFrame();
    eng::input::scripted().padAdd(0, 2);
    for (int f = 0; f < 3; ++f) engine.runFrame();
  }
  eng::Engine engine;
  ControllerSelectionWindow* window = nullptr;
};

// One move of the selection, right and left again in turn, from a button in the middle.
void BM_PadDirectionMove(benchmark::State& state) {
  PadWindow w(16);
  if (!w.window->haveJoystickUI || !w.window->GetSelectedObject()) {
    state.SkipWithError("the window is not in pad mode");
    return;
  }
  w.window->SetSelection(w.window->GetSelectableControls()[8 * 16 + 8].get());
  float dir = 1;
  for (auto _ : state) {
    w.window->SelectNextObjectInDirection({dir, 0});
    dir = -dir;
  }
  state.counters["controls"] = static_cast<double>(w.window->selControls.size());
}
BENCHMARK(BM_PadDirectionMove)->Unit(benchmark::kMicrosecond);

// The window's frame with the pad attached and idle: the pad reads, the mode check, the
// selection's validity, the focus check and the click step.
void BM_PadWindowIdleFrame(benchmark::State& state) {
  PadWindow w(16);
  if (!w.window->GetSelectedObject()) {
    state.SkipWithError("nothing selected");
    return;
  }
  eng::SceneObject* before = w.window->GetSelectedObject();
  for (auto _ : state) {
    w.window->update();
    w.window->lateUpdate();
  }
  if (w.window->GetSelectedObject() != before) state.SkipWithError("the selection moved without input");
}
BENCHMARK(BM_PadWindowIdleFrame)->Unit(benchmark::kNanosecond);

}  // namespace
