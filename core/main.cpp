// The game executable: loads the first scene from content and runs the frame loop.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>

#include "core/app_info.hpp"
#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"

int main(int argc, char** argv) {
  CLI::App app{std::string(game::kGameName)};
  bool headless = false;
  std::int64_t frames = -1;
  std::string scene = "Startup";
  std::vector<std::string> extraContent;
  double fixedStep = 0;
  bool fixed = false;
  app.add_flag("--headless", headless, "Run without a window, renderer or audio device");
  app.add_option("--frames", frames, "Stop after this many frames");
  app.add_option("--scene", scene, "The scene to start with");
  app.add_option("--content", extraContent, "An extra content folder, searched before the built-in one");
  app.add_flag("--fixed-step", fixed, "Every frame lasts exactly 1/30 s");
  CLI11_PARSE(app, argc, argv);
  if (fixed) fixedStep = 1.0 / 30.0;

  eng::EngineConfig config;
  for (auto& c : extraContent) config.contentRoots.emplace_back(c);
  for (auto& c : eng::defaultContentRoots()) config.contentRoots.push_back(c);
  config.firstScene = scene;
  config.fixedDelta = static_cast<float>(fixedStep);
  config.headless = true;  // the only mode until the renderer is attached
  config.paceFrames = !fixed;
  if (!headless) eng::log::warn("No renderer is available yet: running headless");

  eng::Engine engine(config);
  eng::log::info("{} {}", game::kGameName, game::applicationVersion());
  if (!engine.start()) return EXIT_FAILURE;
  const auto ran = engine.run(frames);
  eng::log::info("Stopped after {} frames", ran);
  return EXIT_SUCCESS;
}
