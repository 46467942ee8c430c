/*
 * Chooses the preference stores and web client from the engine's config, then hooks the client
 * into the frame loop and shutdown. The frame hook looks up http::client() on each run, so it
 * follows a later http::install().
 */
#include "engine/platform/platform_services.hpp"

#include <cstdlib>

#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/http.hpp"
#include "engine/platform/prefs.hpp"

namespace eng {

void installPlatformServices(Engine& engine) {
  const EngineConfig& config = engine.config();
  if (config.fakePlatform) {
    prefs::install(std::make_unique<MemoryPrefs>(), std::make_unique<MemoryPrefs>());
    http::install(std::make_unique<FakeHttpClient>());
  } else {
    std::string keyText = config.prefsKey;
    // The environment variable counts only when the config gives no key; the built-in default
    // comes last.
    if (const char* env = std::getenv("AERODROME_PREFS_KEY"); keyText.empty() && env) keyText = env;
    if (keyText.empty()) keyText = std::string(kDefaultPrefsKey);
    auto key = EncryptionKey::fromText(keyText);
    if (!key) {
      log::error("The preferences key must be 16 characters; using the build's default");
      key = EncryptionKey::defaultKey();
    }
    const auto dir = files::persistentDataPath();
    prefs::install(std::make_unique<SqlitePrefs>(dir / "prefs.db"),
                   std::make_unique<SqlitePrefs>(dir / "secure_prefs.db", *key));
    HttpSettings settings;
    settings.caFile = config.caFile;
    http::install(std::make_unique<CurlHttpClient>(settings));
  }
  // Web transfers advance once per frame, just before timed tasks look at them.
  engine.world().hooks().taskPhase.push_back([] { http::client().poll(); });
  // Replacing the client destroys the real one, which aborts its running transfers. Later requests
  // then fail with the fake's "no reply" error instead of reaching the network.
  engine.onShutdown([] { http::install(std::make_unique<FakeHttpClient>()); });
}

}  // namespace eng
