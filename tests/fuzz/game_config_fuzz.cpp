// The configuration text (the built-in "Localization/GameConfig" and the downloaded copy cached
// in the encrypting store): every line is taken or logged, keys and values come out trimmed and
// in one line, and every query of the values, the language list and the version numbers
// answers without a fault. As the cached copy the input becomes active when its
// "ConfigVersion" is the higher one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/game_config.hpp"
#include "core/text_rules.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/platform/prefs.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

bool trimmed(const std::string& s) {
  return s.empty() || (!textrules::isBlank(s.front()) && !textrules::isBlank(s.back()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::engine();
  fuzz::resetStatics();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  const std::string text = fuzz::text(data, size);
  for (const ConfigEntry& e : GameConfig::ReadConfigValues(text)) {
    fuzz::check(e.key.find('=') == std::string::npos, "a configuration key holds \"=\"");
    fuzz::check(e.key.find('\n') == std::string::npos && e.value.find('\n') == std::string::npos,
                "a configuration entry spans lines");
    fuzz::check(trimmed(e.key) && trimmed(e.value), "a configuration entry is not trimmed");
  }

  GameConfig::resetStatics();
  fuzz::engine().plainPrefs().deleteAll();
  fuzz::engine().encryptedPrefs().deleteAll();
  eng::prefs::encrypted().setString(GameConfig::configFile, text);
  GameConfig::Initialize();
  fuzz::check(GameConfig::configValues.has_value(), "no configuration is active");
  for (const ConfigEntry& e : *GameConfig::configValues) {
    (void)GameConfig::GetConfigValueAsInt(e.key);
    (void)GameConfig::GetConfigValueAsFloat(e.key);
    (void)GameConfig::GetConfigValues(e.key);
    (void)GameConfig::GetConfigKeysAndValuesStartingWith(e.key.substr(0, 3));
    (void)GameConfig::GetVersionNumber(e.value);
    (void)GameConfig::GetVersionNumberShort(e.value);
  }
  for (const LocalizationInfo& info : GameConfig::GetLocalizationsInfo()) {
    fuzz::check(info.fileName.size() == 9 && info.languageCode == info.fileName.substr(3, 2),
                "a language entry has a malformed file name");
    (void)GameConfig::GetLanguageDataVersion(info.languageCode);
    (void)GameConfig::HaveLanguageData(info.languageCode);
  }
  return 0;
}
