#include "core/save_wrapper.hpp"

#include <cstdlib>

#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/platform/json.hpp"
#include "engine/platform/prefs.hpp"

ENG_REFLECT(SaveWrapper) {}

namespace {

eng::Prefs& store() { return eng::prefs::encrypted(); }

// Where the key of the encrypting store came from, for the set-up log line (never the key).
std::string keySource() {
  const eng::Engine* engine = eng::Engine::current();
  if (engine && engine->config().fakePlatform) return "in-memory store";
  if (engine && !engine->config().prefsKey.empty()) return "key from the engine setting";
  if (const char* env = std::getenv("AERODROME_PREFS_KEY"); env && *env) return "key from AERODROME_PREFS_KEY";
  return "build default key";
}

}  // namespace

bool SaveWrapper::IsUseWrapper() { return false; }

bool SaveWrapper::HasKey(std::string_view key) {
  if (IsUseWrapper()) return false;
  return store().has(key);
}

int SaveWrapper::GetInt(std::string_view key, int def) {
  if (IsUseWrapper()) return def;
  return store().getInt(key, def);
}

float SaveWrapper::GetFloat(std::string_view key, float def) {
  if (IsUseWrapper()) return def;
  return store().getFloat(key, def);
}

std::string SaveWrapper::GetString(std::string_view key, std::string_view def) {
  if (IsUseWrapper()) return std::string(def);
  return store().getString(key, def);
}

void SaveWrapper::SetInt(std::string_view key, int value) {
  if (IsUseWrapper()) return;
  store().setInt(key, value);
}

void SaveWrapper::SetFloat(std::string_view key, float value) {
  if (IsUseWrapper()) return;
  store().setFloat(key, value);
}

void SaveWrapper::SetString(std::string_view key, std::string_view value) {
  if (IsUseWrapper()) return;
  store().setString(key, value);
}

void SaveWrapper::DeleteKey(std::string_view key) {
  if (IsUseWrapper()) return;
  store().deleteKey(key);
}

void SaveWrapper::Save() {
  if (IsUseWrapper()) return;
  // A failed commit keeps the changes pending for the next Save; say so instead of losing it
  // silently.
  if (!store().save())
    eng::log::error("SaveWrapper: the encrypted preferences could not be written; retrying on the next save");
}

void SaveWrapper::LoadWrapper() {
  if (jsonSave) return;
  const std::string text = store().getString(wrapperSaveName);
  if (text.empty()) {
    jsonSave = nlohmann::json::object();
    return;
  }
  auto parsed = eng::json::parse(text);
  if (!parsed || !parsed->is_object()) {
    eng::log::error("SaveWrapper: the stored \"{}\" record is not a JSON object; starting an empty one",
                    wrapperSaveName);
    jsonSave = nlohmann::json::object();
    return;
  }
  jsonSave = std::move(*parsed);
}

void SaveWrapper::StoreWrapper() {
  if (!jsonSave) return;
  store().setString(wrapperSaveName, eng::json::dump(*jsonSave));
  if (!store().save())
    eng::log::error("SaveWrapper: the encrypted preferences could not be written; retrying on the next save");
}

void SaveWrapper::SetupEncryptedStore() {
  if (encryptedStoreSetUp_) return;
  encryptedStoreSetUp_ = true;
  // The engine opened the encrypting store with the key setting (its default is the build's
  // 16-character key). Our store never copies values over from the plain store and never
  // binds values to one device, which are the two options this build wants off.
  (void)store();
  eng::log::info("SaveWrapper: encrypted preferences set up ({}, plain copy off, device lock off)", keySource());
}

int SaveWrapper::RunCheck() {
  constexpr std::string_view kKey = "SaveWrapper_RunCheck";
  const int run = eng::saturatingAdd(GetInt(kKey), 1);
  SetInt(kKey, run);
  Save();
  eng::log::info("SaveWrapper run check: run {}", run);
  return run;
}

void SaveWrapper::resetStatics() {
  jsonSave.reset();
  saveChanged = false;
  saveChangedTime = 0;
  encryptedStoreSetUp_ = false;
}

void SaveWrapper::awake() {
  sceneLoadedSubscription_ =
      eng::World::current().subscribeSceneLoaded([this](const std::string& scene) { OnSceneLoaded(scene); });
}

void SaveWrapper::onDestroy() {
  if (sceneLoadedSubscription_ != 0 && eng::World::hasCurrent())
    eng::World::current().unsubscribeSceneLoaded(sceneLoadedSubscription_);
  sceneLoadedSubscription_ = 0;
}

void SaveWrapper::OnSceneLoaded(const std::string&) {
  // The JSON record would be written on scene loads; with the mode off there is nothing to do.
  if (!IsUseWrapper()) return;
  StoreWrapper();
}
