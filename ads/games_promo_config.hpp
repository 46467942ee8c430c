// GamesPromoConfig: the page that promotes the maker's other games.
//
// The promotion code reaches the current language, the game configuration and the newsletter
// request only through four functions the main menu hands over each time it is created, so it
// calls no other part of the game directly. An empty function answers nothing: "" for the language
// and values, empty arrays for the prefix query, and the newsletter choice goes nowhere.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/game_config.hpp"

class GamesPromoConfig {
 public:
  using LanguageFunc = std::function<std::string()>;
  using NewsletterFunc = std::function<void(bool)>;
  using ConfigValueFunc = std::function<std::string(std::string_view)>;
  using ConfigPrefixFunc = std::function<TwoStringArrays(std::string_view)>;

  static inline LanguageFunc Trl_GetCurrentLanguageCode;
  static inline NewsletterFunc WWWRequest_SetNewsletterSetting;
  static inline ConfigValueFunc GameConfig_GetConfigValue;
  static inline ConfigPrefixFunc GameConfig_GetConfigKeysAndValuesStartingWith;

  // Stores the four functions (a later call replaces them all).
  static void Init(LanguageFunc getCurrentLanguageCodeFunc, NewsletterFunc setNewsletterSetting,
                   ConfigValueFunc getConfigValue, ConfigPrefixFunc getConfigKeysAndValuesStartingWith);
  // Init has been called since the program started.
  [[nodiscard]] static bool IsInitialized() { return initialized_; }

  // Calls through the stored functions, answering nothing for an empty one.
  [[nodiscard]] static std::string GetCurrentLanguageCode();
  [[nodiscard]] static std::string GetConfigValue(std::string_view key);
  [[nodiscard]] static TwoStringArrays GetConfigKeysAndValuesStartingWith(std::string_view prefix);
  static void SetNewsletterSetting(bool on);

  static void resetStatics();

 private:
  static inline bool initialized_ = false;
};
