// Costs of the clipped scroll area over a list of 200 rows, each a sliced button with a collider
// and two texts, as a screen of saved games or a shop would hold: one frame of a content drag
// (moving the container, the thumb and the collider pass over every row), the drag step alone,
// and a contents change (the material pass, the range and the collider pass in the late step).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/app/engine.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "ui/mui_clipped_scroll.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_slice.hpp"

namespace {

eng::EngineConfig benchConfig() {
  eng::EngineConfig c;
  c.contentRoots = eng::defaultContentRoots();
  c.fixedDelta = 1.0f / 30.0f;
  c.seed = 1;
  return c;
}

eng::SceneObject* uiChild(eng::SceneObject& parent, const std::string& name, eng::Vec3 local) {
  eng::SceneObject* o = eng::SceneObject::create(name);
  o->setLayer(eng::kLayerMUI);
  o->transform().setParent(&parent.transform(), false);
  o->transform().setLocalPosition(local);
  return o;
}

// The interface camera and a 6 x 6 area with a vertical thumb over `rows` rows, laid out.
struct ClippedList {
  explicit ClippedList(int rows) : engine(benchConfig()) {
    eng::SceneObject* cam = eng::SceneObject::create("MUI_Camera");
    auto* c = cam->addComponent<eng::Camera>();
    c->orthographic = true;
    c->orthographicSize = 5;
    c->cullingMask = eng::layerMask({"MUI"});
    cam->addComponent<MUI_Input>();

    eng::SceneObject* list = uiChild(*cam, "List", {0, 3, 10});
    list->setActive(false);
    eng::SceneObject* container = uiChild(*list, "Container", {});
    eng::SceneObject* thumb = uiChild(*list, "Thumb", {3.3f, -3, -0.1f});
    thumb->transform().setLocalScale({0.3f, 6, 1});
    thumb->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
    thumb->addComponent<eng::MeshRenderer>();
    thumb->addComponent<MUI_ClippedScroll_Bar>();
    area = list->addComponent<MUI_ClippedScroll>();
    area->scrollSize = {6, 6};
    area->container = container;
    area->scrollbarVert = thumb;

    auto button = engine.resources().load<eng::Material>("Materials/UI_Button");
    auto font = engine.resources().load<eng::Font>("UI/Fonts/MUI_Font");
    for (int i = 0; i < rows; ++i) {
      eng::SceneObject* row = uiChild(*container, "Row", {0, -0.4f - 0.7f * static_cast<float>(i), 0});
      eng::SceneObject* b = uiChild(*row, "Button", {});
      b->transform().setLocalScale({5.6f, 0.6f, 1});
      b->addComponent<eng::MeshFilter>();
      b->addComponent<eng::MeshRenderer>()->setSharedMaterial(button);
      b->addComponent<eng::BoxCollider>()->setSize({1, 1, 0.1f});
      b->addComponent<MUI_setup_SliceSides>();
      for (const float x : {-2.5f, 2.5f}) {
        eng::SceneObject* t = uiChild(*row, x < 0 ? "Label" : "Value", {x, 0, -0.01f});
        auto* tm = t->addComponent<eng::TextMesh>();
        tm->setFont(font);
        tm->setCharacterSize(0.1f);
        tm->setFontSize(33);
        tm->setText(x < 0 ? "Row " + std::to_string(i + 1) : std::to_string((i + 1) * 125));
      }
    }
    list->setActive(true);
    for (int f = 0; f < 3; ++f) engine.runFrame();
  }
  eng::Engine engine;
  MUI_ClippedScroll* area = nullptr;
};

// A whole frame of a mouse drag over the list: dispatch, the area's drag step and everything
// else a frame does with 200 rows on screen (the headless renderer records nothing).
void BM_ClippedListDragFrame(benchmark::State& state) {
  ClippedList list(static_cast<int>(state.range(0)));
  auto& input = eng::input::scripted();
  eng::Vec2 p{640, 200};
  input.mouseButton(0, true, p);
  list.engine.runFrame();
  p.y += 40;  // past the drag threshold
  input.mouseMove(p);
  list.engine.runFrame();
  float step = 12;
  for (auto _ : state) {
    p.y += step;
    step = -step;  // up and down again, so the list never reaches an end
    input.mouseMove(p);
    list.engine.runFrame();
  }
  if (!list.area->IsDragging()) state.SkipWithError("the list was not being dragged");
}
BENCHMARK(BM_ClippedListDragFrame)->Arg(200)->Unit(benchmark::kMicrosecond);

// The area's own work in a drag frame: the container moves, then the thumb and every row's
// collider follow.
void BM_ClippedListDragStep(benchmark::State& state) {
  ClippedList list(static_cast<int>(state.range(0)));
  float d = 0.17f;
  for (auto _ : state) {
    list.area->ScrollOffset(0, d);
    d = -d;
  }
}
BENCHMARK(BM_ClippedListDragStep)->Arg(200)->Unit(benchmark::kMicrosecond);

// A contents change as the late step applies it: twins and rectangles for every renderer, the
// content box, the range and the thumb, then the collider pass.
void BM_ClippedListContentsChange(benchmark::State& state) {
  ClippedList list(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    list.area->ContentsChanged();
    list.area->lateUpdate();
  }
}
BENCHMARK(BM_ClippedListContentsChange)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
