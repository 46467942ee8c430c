// Effect pool figures: one headless frame with 512 effects showing, 128 each of four kinds from
// the shipped templates: plane explosions drifting with the wreck's speed, smoke trails following
// 128 moving planes, bullet hits and flak bursts, every particle system simulating and its
// quads rebuilt for the (null) renderer, with a chase camera looking at the scene.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/math/random.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/fx_manager.hpp"
#include "flight/plane_body.hpp"

namespace {

struct EffectStorm {
  EffectStorm() : e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}) {
    FX_Manager::resetStatics();
    PlaneBody::resetStatics();
    FX_Manager::Init();
    eng::SceneObject* cam = e.world().createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 350, -900});
    cam->addComponent<eng::Camera>()->farClip = 5000;
    eng::Random rnd(11);
    for (int i = 0; i < FX_Manager::arraySize; ++i) {
      eng::SceneObject* o = e.world().createObject("plane");
      o->transform().setPosition({rnd.uniform(-600, 600), rnd.uniform(200, 500), rnd.uniform(-600, 600)});
      o->transform().setLocalEulerAngles({0, rnd.uniform(0, 360), 0});
      planes.push_back(o);
      spots.push_back({rnd.uniform(-600, 600), rnd.uniform(100, 600), rnd.uniform(-600, 600)});
    }
    refill();
    // Spread the effects over their lifetimes, so a frame sees young and old ones alike.
    for (int i = 0; i < 120; ++i) step();
  }

  // Every effect that has hidden itself is shown again, so 128 of each kind are always showing.
  void refill() {
    FX_Manager& m = *FX_Manager::instance;
    for (std::size_t i = 0; i < spots.size(); ++i) {
      auto shownAt = [&](eFX kind) {
        const std::size_t slot = static_cast<std::size_t>(static_cast<int>(kind) - 1) * FX_Manager::arraySize + i;
        return m.data.empty() || !m.data[slot] || m.data[slot]->Hidden();
      };
      if (shownAt(eFX::planeExplosion)) FX_Manager::Get(eFX::planeExplosion, spots[i], {25, -5, 40});
      if (shownAt(eFX::bulletExplosion)) FX_Manager::Get(eFX::bulletExplosion, spots[i] + eng::Vec3{5, 0, 0});
      if (shownAt(eFX::flakExplosion)) FX_Manager::Get(eFX::flakExplosion, spots[i] + eng::Vec3{0, 30, 0});
      if (shownAt(eFX::smoke_Black)) {
        if (FX_Effect* fx = FX_Manager::Get(eFX::smoke_Black, planes[i]->transform().position() + eng::Vec3{0, 0, -3}))
          fx->Follow(&planes[i]->transform());
      }
    }
  }

  void step() {
    refill();
    for (eng::SceneObject* p : planes) {
      eng::Transform& t = p->transform();
      t.setPosition(t.position() + t.forward() * (50.0f / 30.0f));
      t.rotate(eng::Vec3{0, 1.5f, 0});
    }
    e.step();
  }

  [[nodiscard]] int particles() {
    int n = 0;
    for (auto* ps : e.world().findComponents<eng::ParticleSystem>(false)) n += ps->particleCount();
    return n;
  }
  [[nodiscard]] int showing() const {
    int n = 0;
    for (const auto& fx : FX_Manager::instance->data)
      if (fx && !fx->Hidden()) ++n;
    return n;
  }

  eng::TestEngine e;
  std::vector<eng::SceneObject*> planes;
  std::vector<eng::Vec3> spots;
};

void BM_FxFrame512Effects(benchmark::State& state) {
  EffectStorm s;
  // Without the render hooks: the pool, the effects and the particle simulation alone. The hooks
  // come back before the engine shuts down (the audio service's shutdown relies on its own).
  auto& render = s.e.world().hooks().render;
  const auto hooks = render;
  if (state.range(0) == 0) render.clear();
  for (auto _ : state) s.step();
  render = hooks;
  state.counters["effects"] = s.showing();
  state.counters["particles"] = s.particles();
  int drawn = 0;
  for (const eng::Renderer* r : eng::RendererRegistry::all()) drawn += r->isVisible() ? 1 : 0;
  state.counters["drawn"] = drawn;
}
BENCHMARK(BM_FxFrame512Effects)->Arg(1)->Arg(0)->ArgNames({"render"})->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
