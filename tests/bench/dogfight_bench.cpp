// The dogfight figure: one headless frame of 32 computer pilots (16 a side, fighters only) over
// flat ground while the projectile pool is at its busiest, every one of its 128 slots in flight
// and refilled as shots expire. Hulls are immune so that no plane falls out of the measurement;
// hits are still searched for and resolved up to the damage.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/player.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/math/quat.hpp"
#include "engine/math/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/fx_manager.hpp"
#include "flight/hull.hpp"
#include "flight/hull_manager.hpp"
#include "flight/missile.hpp"
#include "flight/plane_body.hpp"

namespace {

struct Dogfight {
  Dogfight() : e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}) {
    HullManager::resetStatics();
    PlaneManager::resetStatics();
    PlaneBody::resetStatics();
    MissileManager::resetStatics();
    AIPilot::resetStatics();
    PlaneBody::missionOn = true;
    Player::finishedMissions = 3;
    FX_Manager::Init();
    eng::SceneObject* masks = e.world().createObject("InitiateLayerMasks");
    masks->addComponent<InitiateLayerMasks>();
    eng::SceneObject* ground = e.world().createObject("ground");
    ground->setLayer(eng::kLayerGround);
    ground->transform().setPosition({0, -50, 0});
    ground->addComponent<eng::BoxCollider>()->setSize({16000, 100, 16000});
    const char* ids[] = {"Af__SE5", "Cf__Fokker_DVII", "Af__Sopwith_Camel", "Cf__Fokker_DrI"};
    eng::Random rnd(11);
    for (int i = 0; i < 32; ++i) {
      auto t = e.resources().load<eng::Template>(std::string("Planes/") + ids[i % 4]);
      const bool friends = i % 2 == 0;
      // The sides start facing each other 600 m apart, so the fight is on from the first frame.
      const eng::Vec3 pos{rnd.uniform(-500, 500), rnd.uniform(300, 600), (friends ? -300.0f : 300.0f)};
      const eng::Quat rot = eng::Quat::euler(0, friends ? 0.0f : 180.0f, 0);
      eng::SceneObject* o = e.world().instantiate(*t, &pos, &rot);
      eng::sendMessage(*o, "SetParty", static_cast<int>(friends ? eParty::friend_ : eParty::enemy));
      eng::sendMessage(*o, "DestroyRoadVechicle");
      auto* p = o->getComponent<PlaneBody>();
      p->SetHeading(friends ? 0.0f : 180.0f);
      planes.push_back(p);
    }
    e.stepFrames(3);
    for (PlaneBody* p : planes)
      if (Hull* h = p->getComponent<Hull>()) h->immune = true;
    refill();
  }

  // Launches shots from the planes' noses until every pool slot flies (or the pool has none).
  void refill() {
    inFlight = 0;
    if (const MissileManager* m = MissileManager::instance.get())
      for (const auto& ref : m->data)
        if (const Missile* s = ref.get(); s && !s->Hidden()) ++inFlight;
    for (int tries = 0; inFlight < MissileManager::arraySize && tries < MissileManager::arraySize; ++tries) {
      PlaneBody* p = planes[next++ % planes.size()];
      const Hull* h = p->getComponent<Hull>();
      Missile* s = MissileManager::Get(eMissile::gun_double_wide, h);
      if (!s) break;
      const eng::Transform& t = p->transform();
      s->Setup(t.position() + t.forward() * 4.0f, t.rotation(), t.forward() * p->speed, h ? h->party : eParty::none,
               &p->object());
      ++inFlight;
    }
  }

  // Keeps every plane in the air and near the centre, so every frame measures the same work.
  void keepInArea() {
    for (PlaneBody* p : planes) {
      const eng::Vec3 pos = p->transform().position();
      if (pos.y < 150 || pos.y > 900 || std::abs(pos.x) > 1500 || std::abs(pos.z) > 1500) {
        p->transform().setPosition({pos.x * 0.3f, 500, pos.z * 0.3f});
        p->pitch = 0;
      }
    }
  }

  eng::TestEngine e;
  std::vector<PlaneBody*> planes;
  std::size_t next = 0;
  int inFlight = 0;
};

void BM_Dogfight32Pilots(benchmark::State& state) {
  Dogfight d;
  double shots = 0;
  for (auto _ : state) {
    d.e.world().runFrame(1.0 / 30.0);
    state.PauseTiming();
    d.keepInArea();
    d.refill();
    shots += d.inFlight;
    state.ResumeTiming();
  }
  state.counters["pilots"] = static_cast<double>(d.planes.size());
  // Shots in flight at the start of a frame, on average: 128 when the pool is at its busiest.
  state.counters["inFlight"] = state.iterations() ? shots / static_cast<double>(state.iterations()) : 0;
  state.counters["hulls"] = HullManager::num;
}
BENCHMARK(BM_Dogfight32Pilots)->Unit(benchmark::kMicrosecond);

}  // namespace
