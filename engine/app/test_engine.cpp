/*
 * Wraps one headless engine with fake platform services, a fake clock and a log capture, and
 * offers ways to step it.
 */
#include "engine/app/test_engine.hpp"

#include "engine/platform/http.hpp"
#include "engine/platform/prefs.hpp"

namespace eng {

TestEngine::TestEngine(const TestEngineOptions& options)
    : log_(std::make_unique<LogCapture>(options.echoLog)), clock_(std::make_shared<FakeClock>(options.clockStart)) {
  // Installed before the engine is built, so its start-up already sees the fake time.
  LocalClock::install(clock_);
  // Warnings given once per run come again in every test.
  log::forgetOnce();
  EngineConfig config;
  config.contentRoots = options.contentRoots;
  config.fixedDelta = options.fixedDelta;
  config.seed = options.seed;
  config.headless = true;
  config.fakePlatform = true;
  engine_ = std::make_unique<Engine>(config);
}

TestEngine::~TestEngine() {
  // The engine goes first, so that its teardown still runs under the fake clock.
  engine_.reset();
  LocalClock::install(nullptr);
}

// The casts here and below rely on the constructor's fakePlatform setting.
FakeHttpClient& TestEngine::http() { return static_cast<FakeHttpClient&>(http::client()); }
MemoryPrefs& TestEngine::plainPrefs() { return static_cast<MemoryPrefs&>(prefs::plain()); }
MemoryPrefs& TestEngine::encryptedPrefs() { return static_cast<MemoryPrefs&>(prefs::encrypted()); }

void TestEngine::step() { engine_->runFrame(); }

void TestEngine::stepFrames(int n) {
  for (int i = 0; i < n; ++i) step();
}

void TestEngine::stepSeconds(double seconds) {
  // The small tolerance absorbs rounding: thirty steps of 1/30 s may add up to just under 1 and
  // would otherwise cost an extra frame.
  const double end = world().time().time + seconds - 1e-6;
  for (int i = 0; i < 100000 && world().time().time < end; ++i) step();
}

// Tests before each step and once after the last, so a condition that already holds costs no
// frame.
bool TestEngine::stepUntil(const std::function<bool()>& pred, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (pred()) return true;
    step();
  }
  return pred();
}

bool TestEngine::loadSceneNow(std::string_view name) {
  if (!world().requestSceneLoad(name)) return false;
  world().processSceneLoad();
  return true;
}

}  // namespace eng
