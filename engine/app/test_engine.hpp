// TestEngine: the engine as unit and scene tests drive it.
//
// Headless services, a fixed frame time, a fake local clock, a seeded random generator and a
// log capture. Tests step frames and assert on state and log lines:
//   eng::TestEngine e;
//   e.resources().registerMemory("Planes/Test.tpl.json", json);
//   e.loadScene("mission");   // happens at the end of the next step, like a real load
//   e.step();  e.stepFrames(16);  e.stepSeconds(7.1);  e.stepUntil(pred, 300);
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace eng {

class FakeHttpClient;
class MemoryPrefs;

struct TestEngineOptions {
  float fixedDelta = 1.0f / 30.0f;
  std::uint32_t seed = 7;
  // Content folders; none by default (tests register in-memory files).
  std::vector<std::filesystem::path> contentRoots;
  DateTime clockStart{2026, 6, 15, 12, 0, 0, 0};
  bool echoLog = false;
};

class TestEngine {
 public:
  explicit TestEngine(const TestEngineOptions& options = {});
  ~TestEngine();

  [[nodiscard]] Engine& engine() { return *engine_; }
  [[nodiscard]] World& world() { return engine_->world(); }
  [[nodiscard]] Resources& resources() { return engine_->resources(); }
  [[nodiscard]] LogCapture& log() { return *log_; }
  [[nodiscard]] FakeClock& clock() { return *clock_; }
  [[nodiscard]] std::int64_t frame() { return world().time().frameCount; }
  // The fake web client and the in-memory preference stores of this engine.
  [[nodiscard]] FakeHttpClient& http();
  [[nodiscard]] MemoryPrefs& plainPrefs();
  [[nodiscard]] MemoryPrefs& encryptedPrefs();

  void step();
  void stepFrames(int n);
  // Steps until at least `seconds` of game time passed (bounded by 100,000 frames).
  void stepSeconds(double seconds);
  // Steps until pred() holds; false if it did not within maxFrames.
  bool stepUntil(const std::function<bool()>& pred, int maxFrames);
  // Requests a scene load; it happens at the end of the next step.
  bool loadScene(std::string_view name) { return world().requestSceneLoad(name); }
  // Loads a scene before the first frame, as the engine does at start-up.
  bool loadSceneNow(std::string_view name);

 private:
  std::unique_ptr<LogCapture> log_;
  std::shared_ptr<FakeClock> clock_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace eng
