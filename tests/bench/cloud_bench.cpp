// Costs of the clouds of a mission sky:
//  * Clouds_MissionFrame: one headless frame of a noon-cloudy sky (the preset with its close
//    clouds, distant panels and cirrus, over a ground box) with the chase camera circling, so
//    the refresh every 2.31 s sorts a field that keeps changing; Clouds_MissionFrameNoClouds is
//    the same frame with the close clouds hidden, so the difference is what the clouds cost.
//  * CloudSort_Frame/<n>: one frame of a sort that never rests (a refresh is due every frame) on
//    a field of n clouds with a moving viewpoint: the selection pass's frame budget of about 200
//    comparisons plus a row, the distance measuring and the triangle reorder spread over frames.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/app/test_engine.hpp"
#include "engine/core/time.hpp"
#include "engine/math/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/plane_camera.hpp"
#include "missions/mission_generator.hpp"
#include "world/clouds.hpp"
#include "world/sky.hpp"
#include "world/weather.hpp"

namespace {

void resetCloudStatics() {
  CloudArea::resetStatics();
  DistantClouds::resetStatics();
  Weather::resetStatics();
  SunFlare::resetStatics();
  PlaneCamera::resetStatics();
  MissionGenerator::nightMission = false;
  MissionGenerator::areaType = eCondition::england;
  MissionGenerator::weather = eWeather::noonCloudy;
  eng::Random::global().seed(11);
}

// The chase camera's next point on a 1500 m circle at 600 m, about 40 m per frame.
void circle(eng::Transform& cam, int frame) {
  const float a = static_cast<float>(frame) * 0.027f;
  cam.setPosition({1500 * std::cos(a), 600, 1500 * std::sin(a)});
}

void missionFrame(benchmark::State& state, bool clouds) {
  resetCloudStatics();
  eng::TestEngine e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
  eng::SceneObject* ground = e.world().createObject("Ground");
  ground->setLayer(eng::kLayerGround);
  ground->transform().setPosition({0, -5, 0});
  ground->addComponent<eng::BoxCollider>()->setSize({10000, 10, 10000});
  AIPilot::groundLayerMask = eng::LayerMask::of(eng::kLayerGround);
  eng::SceneObject* cam = e.world().createObject("Camera");
  cam->addComponent<PlaneCamera>();
  e.world().createObject("WeatherLoader")->addComponent<WeatherLoader>();
  e.stepFrames(Weather::kCloseCloudsFrame + 1);
  CloudArea* area = CloudArea::instance.get();
  if (!area || area->segmentsCount == 0) {
    state.SkipWithError("no close clouds");
    return;
  }
  if (!clouds) CloudArea::Hide();
  int frame = 0;
  for (auto _ : state) {
    circle(cam->transform(), frame++);
    e.step();
  }
  state.counters["clouds"] = clouds ? area->segmentsCount : 0;
  resetCloudStatics();
  AIPilot::groundLayerMask = {};
}

void BM_Clouds_MissionFrame(benchmark::State& state) { missionFrame(state, true); }
void BM_Clouds_MissionFrameNoClouds(benchmark::State& state) { missionFrame(state, false); }

void BM_CloudSort_Frame(benchmark::State& state) {
  resetCloudStatics();
  eng::TestEngine e;
  eng::SceneObject* o = e.world().createObject("CloudArea");
  o->addComponent<eng::MeshFilter>();
  o->addComponent<eng::MeshRenderer>();
  CloudArea* area = o->addComponent<CloudArea>();
  eng::SceneObject* cam = e.world().createObject("Camera");
  cam->addComponent<PlaneCamera>();
  CloudArea::Create(static_cast<int>(state.range(0)));
  int frame = 0;
  for (auto _ : state) {
    circle(cam->transform(), frame++);
    area->time = 0;  // a refresh is due whenever no sort runs
    e.step();
  }
  state.counters["worstFrameComparisons"] = area->sortFrameComparisons;
  resetCloudStatics();
}

}  // namespace

BENCHMARK(BM_Clouds_MissionFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Clouds_MissionFrameNoClouds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CloudSort_Frame)->Arg(45)->Arg(200)->Unit(benchmark::kMicrosecond);
