// Target icon figures: one late pass of 256 icons (the registry's limit of live targets) and the
// off-screen arrow, as a mission runs it after the chase camera: every icon faces the camera,
// sizes itself, reports to the arrow and refreshes its health fill, then the arrow turns toward
// the nearest report. The targets stand all around the camera, near and far, so each branch of
// the icon's step is taken.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/math/random.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/hull.hpp"
#include "flight/hull_manager.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_camera.hpp"
#include "flight/plane_steering.hpp"
#include "flight/radar.hpp"

namespace {

struct RadarField {
  static constexpr int kTargets = 256;

  RadarField() : e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}) {
    Hull::resetStatics();
    HullManager::resetStatics();
    PlaneBody::resetStatics();
    PlaneCamera::resetStatics();
    PlaneSteering::resetStatics();
    Radar::resetStatics();
    PlaneBody::missionOn = true;
    eng::SceneObject* cam = e.world().createObject("Main Camera");
    cam->transform().setPosition({0, 300, 0});
    cam->addComponent<eng::Camera>();
    cam->addComponent<PlaneCamera>();
    eng::SceneObject* hud = e.world().createObject("RadarArrows");
    eng::SceneObject* arrowObject = e.world().createObject("Arrow");
    arrowObject->transform().setParent(&hud->transform(), false);
    arrows = hud->addComponent<RadarArrows>();
    arrows->arrow = arrowObject;
    eng::Random rnd(23);
    for (int i = 0; i < kTargets; ++i) {
      eng::SceneObject* o = e.world().createObject("target");
      o->transform().setPosition({rnd.uniform(-3000, 3000), rnd.uniform(0, 600), rnd.uniform(-3000, 3000)});
      auto* h = o->addComponent<Hull>();
      h->party = i % 4 == 0 ? eParty::friend_ : eParty::enemy;
      h->hullType = i % 3 == 0 ? eHull::building : eHull::vehicle;
      h->radarType = static_cast<eRadarType>(1 + i % 4);
    }
    // Starts, the five frames the icons wait, and their first steps.
    e.stepFrames(10);
    icons = e.world().findComponents<RadarSymbol>(false);
  }
  ~RadarField() {
    Radar::resetStatics();
    PlaneCamera::resetStatics();
    PlaneBody::resetStatics();
    HullManager::resetStatics();
  }

  void latePass() {
    arrows->update();
    for (RadarSymbol* s : icons) s->lateUpdate();
    arrows->lateUpdate();
  }

  eng::TestEngine e;
  RadarArrows* arrows = nullptr;
  std::vector<RadarSymbol*> icons;
};

void BM_RadarIcons256(benchmark::State& state) {
  RadarField field;
  if (static_cast<int>(field.icons.size()) != RadarField::kTargets) {
    state.SkipWithError("not every target got its icon");
    return;
  }
  for (auto _ : state) {
    field.latePass();
    benchmark::DoNotOptimize(RadarArrows::nearest.get());
  }
  state.counters["icons"] = static_cast<double>(field.icons.size());
}
BENCHMARK(BM_RadarIcons256)->Unit(benchmark::kMicrosecond);

}  // namespace
