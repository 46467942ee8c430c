// Shared set-up of the game-core tests: every static of start-up, configuration, translation,
// settings, pause and quality back at its program-start state before and after each test, the
// device language pinned through AERODROME_LANGUAGE, and helpers for in-memory content.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/game_config.hpp"
#include "core/graphic_quality.hpp"
#include "core/mui_data.hpp"
#include "core/mui_sound.hpp"
#include "core/pause_manager.hpp"
#include "core/platform.hpp"
#include "core/save_wrapper.hpp"
#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/material.hpp"
#include "online/cloud_save_game_interface.hpp"
#include "online/cloud_save_user_session.hpp"
#include "world/l_o_d.hpp"
#include "world/weather.hpp"

namespace coretest {

inline void resetCoreStatics() {
  GameConfig::resetStatics();
  Trl::resetStatics();
  MUI_data::resetStatics();
  MUI_Sound::resetStatics();
  SaveWrapper::resetStatics();
  Platform::resetStatics();
  PauseManager::resetStatics();
  GraphicQuality::resetStatics();
  Weather::resetStatics();
  L_O_D::resetStatics();
  CloudSave_GameInterface::resetStatics();
  CloudSave_UserSession::resetStatics();
  eng::Physics::autoSyncTransforms = true;
  eng::Shader::setGlobalMaximumLevel(300);
}

// Sets an environment variable for the life of the object and restores the old value after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A test engine with clean statics and an English-speaking device. Content is in memory
// unless the test asks for the built-in folders.
class CoreTest : public ::testing::Test {
 protected:
  explicit CoreTest(const eng::TestEngineOptions& options = {}) : language_("AERODROME_LANGUAGE", "en") {
    resetCoreStatics();
    e = std::make_unique<eng::TestEngine>(options);
  }
  ~CoreTest() override {
    e.reset();
    resetCoreStatics();
  }

  eng::TestEngine& engine() { return *e; }
  // Adds an in-memory text resource, e.g. text("Localization/locEN", "tA=B").
  void text(const std::string& pathWithoutExtension, const std::string& contents) {
    e->resources().registerMemory(pathWithoutExtension + ".txt", contents);
  }
  // A built-in configuration listing the given language entries.
  void config(const std::string& contents) { text("Localization/GameConfig", contents); }

  ScopedEnv language_;
  std::unique_ptr<eng::TestEngine> e;
};

}  // namespace coretest
