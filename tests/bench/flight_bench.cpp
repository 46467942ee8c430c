// Flight figures: one headless mission frame with 32 flying planes and 256 registered hulls,
// the computer pilots' registry queries included, and the splash-damage pass.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/player.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/math/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/hull.hpp"
#include "flight/hull_manager.hpp"
#include "flight/plane_body.hpp"

namespace {

// 32 planes from the built-in templates (half of them on the player's team, so their contact
// rays run) and ground targets up to 256 hulls in all, over a flat ground collider.
struct Battle {
  Battle() : e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}) {
    HullManager::resetStatics();
    PlaneManager::resetStatics();
    PlaneBody::resetStatics();
    PlaneBody::missionOn = true;
    Player::finishedMissions = 3;
    eng::SceneObject* ground = e.world().createObject("ground");
    ground->setLayer(eng::kLayerGround);
    ground->transform().setPosition({0, -50, 0});
    ground->addComponent<eng::BoxCollider>()->setSize({16000, 100, 16000});
    const char* ids[] = {"Af__Sopwith_Camel", "Cf__Fokker_DrI", "Af__SE5", "Cb__Gotha_GV"};
    eng::Random rnd(7);
    for (int i = 0; i < 32; ++i) {
      auto t = e.resources().load<eng::Template>(std::string("Planes/") + ids[i % 4]);
      const eng::Vec3 pos{rnd.uniform(-1500, 1500), rnd.uniform(200, 800), rnd.uniform(-1500, 1500)};
      eng::SceneObject* o = e.world().instantiate(*t, &pos);
      auto* p = o->getComponent<PlaneBody>();
      auto* h = o->getComponent<Hull>();
      h->party = i % 2 ? eParty::enemy : eParty::friend_;
      if (i % 2 == 0) {
        p->AllUpgrades();
        h->SetPlayerTeam();
      }
      p->SetHeading(rnd.uniform(0, 360));
      planes.push_back(p);
    }
    while (HullManager::num < HullManager::kMaxHulls) {
      eng::SceneObject* o = e.world().createObject("target");
      o->setLayer(eng::kLayerHull);
      o->transform().setPosition({rnd.uniform(-3000, 3000), 0, rnd.uniform(-3000, 3000)});
      o->addComponent<eng::BoxCollider>()->setSize({6, 4, 10});
      auto* h = o->addComponent<Hull>();
      h->party = HullManager::num % 3 ? eParty::enemy : eParty::friend_;
      h->maxHP = 1000000;
    }
    e.stepFrames(3);
  }
  // What 32 computer pilots ask of the registry in one frame, plus their stick.
  void pilots() {
    for (PlaneBody* p : planes) {
      const Hull* me = p->getComponent<Hull>();
      benchmark::DoNotOptimize(HullManager::GetEnemyHullForAI(me, true, true, true));
      benchmark::DoNotOptimize(HullManager::GetNearestEnemyAirHullDistSqr(me));
      benchmark::DoNotOptimize(HullManager::GetEnemyHullInFront(me, 600));
      p->SetJoystick(0.3f, p->pitch < 0 ? 0.2f : -0.2f);
      p->SetTrottle(1.2f);
    }
  }
  eng::TestEngine e;
  std::vector<PlaneBody*> planes;
};

void BM_MissionFrame32Planes256Hulls(benchmark::State& state) {
  Battle b;
  for (auto _ : state) {
    b.pilots();
    b.e.step();
    // Keep the planes in the air and in the area so every iteration measures the same work.
    for (PlaneBody* p : b.planes) {
      eng::Vec3 pos = p->transform().position();
      if (pos.y < 150 || pos.y > 900 || std::abs(pos.x) > 2000 || std::abs(pos.z) > 2000) {
        p->transform().setPosition({0, 500, 0});
        p->pitch = 0;
      }
    }
  }
  state.counters["hulls"] = HullManager::num;
}
BENCHMARK(BM_MissionFrame32Planes256Hulls)->Unit(benchmark::kMicrosecond);

void BM_SplashDamage256Hulls(benchmark::State& state) {
  Battle b;
  for (auto _ : state) HullManager::HitAllInRange(nullptr, {0, 0, 0}, 1, 2000, nullptr);
}
BENCHMARK(BM_SplashDamage256Hulls)->Unit(benchmark::kMicrosecond);

}  // namespace
