/*
 * Sets up one game run and drives its frames. The constructor makes the resources and the world
 * current, seeds both random generators and then installs the services; start loads the first
 * scene, and run repeats runFrame until a quit or the frame limit. Times come from a steady clock,
 * so changes to the system time do not disturb frame lengths.
 */
#include "engine/app/engine.hpp"

#include "engine/app/services.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/math/random.hpp"

namespace eng {
namespace {
Engine* gEngine = nullptr;

double nowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

std::vector<std::filesystem::path> defaultContentRoots() {
  return {std::filesystem::path(AERODROME_CONTENT_DIR), std::filesystem::path(AERODROME_GENERATED_DIR)};
}

// resources_ is built from config_, which works because config_ is declared first in the class.
Engine::Engine(EngineConfig config) : config_(std::move(config)), resources_(config_.contentRoots) {
  gEngine = this;
  resources_.makeCurrent();
  world_.makeCurrent();
  world_.setResources(&resources_);
  world_.time().fixedDelta = config_.fixedDelta;
  std::uint32_t seed = config_.seed;
  if (seed == 0) seed = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  Random::global().seed(seed);
  Random::audio().seed(seed);
  world_.hooks().taskPhase.push_back([this] { resources_.pollAsync(); });
  installEngineServices(*this);
}

Engine::~Engine() {
  // Objects go first, while the services they may still call exist; the shutdown callbacks follow.
  world_.clear();
  for (auto it = shutdown_.rbegin(); it != shutdown_.rend(); ++it) (*it)();
  if (gEngine == this) gEngine = nullptr;
}

Engine* Engine::current() { return gEngine; }

bool Engine::start() {
  if (!world_.requestSceneLoad(config_.firstScene)) return false;
  world_.processSceneLoad();
  return true;
}

void Engine::runFrame() {
  const double now = nowSeconds();
  // The first frame has no predecessor to measure from, so it takes the target length, 1/60 s at a
  // rate of 60. The max avoids a division by zero.
  const double dt = lastFrameSeconds_ < 0 ? 1.0 / std::max(1, world_.time().targetFrameRate) : now - lastFrameSeconds_;
  lastFrameSeconds_ = now;
  world_.runFrame(dt);
}

std::int64_t Engine::run(std::int64_t maxFrames) {
  std::int64_t frames = 0;
  while (!quit_ && (maxFrames < 0 || frames < maxFrames)) {
    const double begin = nowSeconds();
    runFrame();
    ++frames;
    double least = 0;  // the real seconds this frame must last
    if (config_.paceFrames && world_.time().targetFrameRate > 0) least = 1.0 / world_.time().targetFrameRate;
    if (config_.paceFixedStep && world_.time().fixedDelta > 0)
      least = std::max(least, static_cast<double>(world_.time().fixedDelta));
    // With a target rate of 60 and a step of 1/30 s, both paced, `least` is about 0.033 s; a frame
    // that took 0.010 s sleeps about 0.023 s. A frame that ran over does not sleep, and later
    // frames do not make up for it.
    if (least > 0) {
      const double left = least - (nowSeconds() - begin);
      if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
  }
  return frames;
}

}  // namespace eng
