// Frame-loop and instantiation costs of the engine layer.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/app/engine.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/reflect.hpp"

using namespace eng;

namespace {

class BenchSpinner : public Component {
  ENG_COMPONENT(BenchSpinner, Component)
  float angle = 0;
  float speed = 1;
  void update() override { angle += speed * Time::deltaTime(); }
};
ENG_REFLECT(BenchSpinner) {
  t.field("angle", &BenchSpinner::angle);
  t.field("speed", &BenchSpinner::speed);
}

class BenchIdle : public Component {
  ENG_COMPONENT(BenchIdle, Component)
  int counter = 0;
};
ENG_REFLECT(BenchIdle) { t.field("counter", &BenchIdle::counter); }

// Loops without end, so the task count holds steady through the benchmark. The pointer is used
// again after each suspension and must outlive the task.
Task tick(int* n) {
  for (;;) {
    co_await NextFrame{};
    ++*n;
  }
}

EngineConfig benchConfig() {
  EngineConfig c;
  c.fixedDelta = 1.0f / 30.0f;
  c.seed = 1;
  return c;
}

// One frame with 10,000 active objects, each with one per-frame component, and 2,000 tasks
// each waiting for the next frame in a loop.
void BM_FrameWithObjectsAndTasks(benchmark::State& state) {
  Engine engine(benchConfig());
  World& w = engine.world();
  // Static, so it outlives the engine and the tasks that hold its address; a plain local declared
  // here would be destroyed before the engine.
  static int ticks = 0;
  for (int i = 0; i < 10000; ++i) SceneObject::create("spinner")->addComponent<BenchSpinner>();
  SceneObject* host = SceneObject::create("tasks");
  auto* idle = host->addComponent<BenchIdle>();
  for (int i = 0; i < 2000; ++i) idle->startTask(tick(&ticks));
  // One untimed frame first keeps first-frame work out of the measurement.
  w.runFrame(0);
  for (auto _ : state) w.runFrame(0);
  benchmark::DoNotOptimize(ticks);
  state.counters["objects"] = static_cast<double>(w.objectCount());
  state.counters["tasks"] = static_cast<double>(w.scheduler().count());
}
BENCHMARK(BM_FrameWithObjectsAndTasks)->Unit(benchmark::kMillisecond)->MinTime(1.0);

std::string fiftyObjectTemplate() {
  std::string s = R"({"objects":[)";
  for (int i = 1; i <= 50; ++i) {
    if (i > 1) s += ",";
    s += R"({"id":)" + std::to_string(i) + R"(,"name":"part_)" + std::to_string(i) + "\"";
    // Object 1 is the root, 2 to 8 are its children, and later ones hang under (i % 7) + 1: object
    // 9 goes under 3, object 50 under 2. A parent's id is always lower than its child's, so
    // parents come first in the list.
    if (i > 1) s += R"(,"parent":)" + std::to_string(i <= 8 ? 1 : (i % 7) + 1);
    s += R"(,"position":[1,2,3],"rotation":[0,45,10],"components":[)";
    s += R"({"type":"BenchSpinner","speed":2.5})";
    // Every third object gets a second component, 16 of them, which makes 66 components per
    // instance.
    if (i % 3 == 0) s += R"(,{"type":"BenchIdle","counter":4})";
    s += "]}";
  }
  s += "]}";
  return s;
}

// Instantiating a 50-object template (objects, components, fields, awake and enable).
void BM_Instantiate50ObjectTemplate(benchmark::State& state) {
  Engine engine(benchConfig());
  World& w = engine.world();
  engine.resources().registerMemory("Bench/Fifty.tpl.json", fiftyObjectTemplate());
  auto tpl = engine.resources().load<Template>("Bench/Fifty");
  if (!tpl) {
    state.SkipWithError("template did not load");
    return;
  }
  int made = 0;
  for (auto _ : state) {
    SceneObject* o = w.instantiate(*tpl);
    benchmark::DoNotOptimize(o);
    destroy(o);
    // The destroy call is timed but the flush is not. Flushing every 200 rounds limits the backlog
    // to 200 x 50 = 10,000 objects.
    if (++made % 200 == 0) {
      state.PauseTiming();
      w.flushDestroys();
      state.ResumeTiming();
    }
  }
  // Clears what is left after the last multiple of 200; 450 rounds would leave 50 instances.
  w.flushDestroys();
}
BENCHMARK(BM_Instantiate50ObjectTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
