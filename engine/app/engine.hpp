// Engine: the context that owns the world, the resources and the services of one game run,
// and the frame loop that drives them.
//
// Services are attached through the world's frame hooks, so the test engine can swap any of
// them (renderer, input, audio, web, preferences) for a headless or fake one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/res/resources.hpp"
#include "engine/scene/world.hpp"

namespace eng {

struct EngineConfig {
  // Content folders, searched in order (an extra folder given on the command line comes first).
  std::vector<std::filesystem::path> contentRoots;
  // The scene loaded at start-up.
  std::string firstScene = "Startup";
  // > 0: every frame lasts exactly this long instead of the measured time.
  float fixedDelta = 0;
  // Seed of the engine's random generator; 0 picks one from the clock.
  std::uint32_t seed = 0;
  // No window, no GL, no audio device.
  bool headless = true;
  // Window client size (the reported screen size when headless).
  int windowWidth = 1280, windowHeight = 720;
  // Sleep to hold the target frame rate (off for tests and benchmarks).
  bool paceFrames = false;
  // With a fixed step: sleep so that each frame lasts at least the step in real time, and the
  // game's delays and time-outs mean real time (--paced). Nothing without a fixed step.
  bool paceFixedStep = false;
  // In-memory preferences and a fake web client instead of SQLite files and libcurl (tests).
  bool fakePlatform = false;
  // The 16-character key of the encrypting preference store (a setting: the environment
  // variable AERODROME_PREFS_KEY overrides the build's default).
  std::string prefsKey;
  // Extra certificate authorities for HTTPS (a PEM file), e.g. a local test server's.
  std::string caFile;
};

// The built-in content folders: the source tree's content/ and the generated content of the build.
std::vector<std::filesystem::path> defaultContentRoots();

class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* current();

  [[nodiscard]] World& world() { return world_; }
  [[nodiscard]] Resources& resources() { return resources_; }
  [[nodiscard]] const EngineConfig& config() const { return config_; }

  // Loads the first scene at once; its objects start in the first frame.
  bool start();
  // One frame with the measured (or fixed) frame time.
  void runFrame();
  // Runs frames until quit is requested or maxFrames frames ran (< 0: no limit).
  // Returns the number of frames run.
  std::int64_t run(std::int64_t maxFrames = -1);
  // Ends the run after the current frame. A non-zero `exitCode` marks the run as failed (a
  // script that timed out); the first one given is kept.
  void requestQuit(int exitCode = 0) {
    quit_ = true;
    if (exitCode_ == 0) exitCode_ = exitCode;
  }
  [[nodiscard]] bool quitRequested() const { return quit_; }
  // The code the process should end with: 0 unless a quit asked for another.
  [[nodiscard]] int exitCode() const { return exitCode_; }

  // Called when the engine shuts down, in reverse order of registration.
  void onShutdown(std::function<void()> fn) { shutdown_.push_back(std::move(fn)); }

 private:
  EngineConfig config_;
  Resources resources_;
  World world_;
  std::vector<std::function<void()>> shutdown_;
  double lastFrameSeconds_ = -1;
  bool quit_ = false;
  int exitCode_ = 0;
};

}  // namespace eng
