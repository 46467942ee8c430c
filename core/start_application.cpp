/*
 * Boots the process from the first scene: awake applies process-wide settings, then start queues a
 * task that loads the next scene some frames later. The save store is set up first in awake, so it
 * is in place before the task asks for the scene name.
 */
#include "core/start_application.hpp"

#include "core/platform.hpp"
#include "core/save_wrapper.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/world.hpp"
#include "online/cloud_save_config.hpp"
#include "online/cloud_save_game.hpp"

ENG_REFLECT(StartApplication) {}

int StartApplication::ProfileFrameRate() {
  if (Platform::webGL()) return 0;
  return Platform::PC() ? 60 : 30;
}

std::string StartApplication::FirstSceneName() {
  return CloudSave_Game::IsCloudEnabled() ? std::string(CloudSave_Config::cloudSaveSceneName) : "menu";
}

void StartApplication::awake() {
  SaveWrapper::SetupEncryptedStore();
  if (const int fps = ProfileFrameRate(); fps > 0) eng::Time::setTargetFrameRate(fps);
  eng::Time::setKeepScreenAwake(true);
}

void StartApplication::start() {
  // The lambda captures nothing: captures would live in the closure, which is gone once start
  // returns, while the coroutine runs on.
  startTask(
      [](StartApplication*) -> eng::Task {
        co_await eng::NextFrame{};
        for (int counter = 0; counter < kFramesToWait; ++counter) co_await eng::NextFrame{};
        (void)eng::World::current().requestSceneLoad(FirstSceneName());
      }(this),
      "StartApplication");
}
