// A downloaded configuration as the configuration object takes it, and the translation-table
// versions it names: a copy of another game or without a higher "ConfigVersion" changes neither
// the active values nor the cached copy; a copy that is taken is cached as received and becomes
// the active list; a table is asked for only when the version named is higher than the one in
// use, and a downloaded table stored with any version text answers every language query.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/game_config.hpp"
#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/platform/prefs.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::engine();
  fuzz::resetStatics();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  const std::string text = fuzz::text(data, size);
  GameConfig::resetStatics();
  Trl::resetStatics();
  fuzz::engine().plainPrefs().deleteAll();
  fuzz::engine().encryptedPrefs().deleteAll();
  GameConfig::Initialize();
  const ConfigValues before = *GameConfig::configValues;
  const bool replaced = GameConfig::TakeDownloadedConfig(text);
  eng::Prefs& secure = eng::prefs::encrypted();
  if (replaced) {
    fuzz::check(secure.getString(GameConfig::configFile) == text, "the cached copy is not the text received");
    fuzz::check(*GameConfig::configValues == GameConfig::ReadConfigValues(text), "the taken copy is not active");
    fuzz::check(GameConfig::newConfigValuesDownloaded, "a taken copy is not marked as downloaded");
  } else {
    fuzz::check(*GameConfig::configValues == before, "an ignored copy changed the active values");
    fuzz::check(!secure.has(GameConfig::configFile), "an ignored copy was cached");
  }

  for (const LocalizationInfo& info : GameConfig::GetLocalizationsInfo()) {
    const std::string code = info.languageCode;
    if (auto version = GameConfig::LanguageVersionToDownload(code)) {
      fuzz::check(GameConfig::GetVersionNumber(*version) >
                      GameConfig::GetVersionNumber(GameConfig::GetLanguageDataVersion(code)),
                  "a table is fetched that is not newer");
      // As the download stores it: the reply (here the input) under the name, with that version.
      eng::prefs::plain().setString(GameConfig::languageFilePrefix + code, text);
      eng::prefs::plain().setString(GameConfig::languageFilePrefix + code + "_ver", *version);
      fuzz::check(GameConfig::GetLanguageDataVersion(code) == *version, "the stored version is not the one in use");
      fuzz::check(!GameConfig::LanguageVersionToDownload(code), "a stored table is fetched again");
      (void)GameConfig::HaveLanguageData(code);
      Trl::SetDownloadedLanguage(code, false);
      (void)Trl::Get("tHello");
    }
  }
  return 0;
}
