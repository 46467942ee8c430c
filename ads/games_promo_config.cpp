/*
 * Stores four callbacks in static members and forwards the promotion page's questions and its
 * newsletter choice to them. Init fills the slots, and resetStatics empties them again. The
 * forwarding methods test their own slot first, because calling an empty std::function throws
 * std::bad_function_call, so they also work before Init with default answers.
 */
#include "ads/games_promo_config.hpp"

#include <utility>

void GamesPromoConfig::Init(LanguageFunc getCurrentLanguageCodeFunc, NewsletterFunc setNewsletterSetting,
                            ConfigValueFunc getConfigValue, ConfigPrefixFunc getConfigKeysAndValuesStartingWith) {
  Trl_GetCurrentLanguageCode = std::move(getCurrentLanguageCodeFunc);
  WWWRequest_SetNewsletterSetting = std::move(setNewsletterSetting);
  GameConfig_GetConfigValue = std::move(getConfigValue);
  GameConfig_GetConfigKeysAndValuesStartingWith = std::move(getConfigKeysAndValuesStartingWith);
  // Records only that Init ran: the flag turns true even when a handed function is empty, so the
  // check in each forwarding method is still needed.
  initialized_ = true;
}

std::string GamesPromoConfig::GetCurrentLanguageCode() {
  return Trl_GetCurrentLanguageCode ? Trl_GetCurrentLanguageCode() : std::string();
}

std::string GamesPromoConfig::GetConfigValue(std::string_view key) {
  return GameConfig_GetConfigValue ? GameConfig_GetConfigValue(key) : std::string();
}

TwoStringArrays GamesPromoConfig::GetConfigKeysAndValuesStartingWith(std::string_view prefix) {
  return GameConfig_GetConfigKeysAndValuesStartingWith ? GameConfig_GetConfigKeysAndValuesStartingWith(prefix)
                                                       : TwoStringArrays{};
}

void GamesPromoConfig::SetNewsletterSetting(bool on) {
  if (WWWRequest_SetNewsletterSetting) WWWRequest_SetNewsletterSetting(on);
}

void GamesPromoConfig::resetStatics() {
  Trl_GetCurrentLanguageCode = nullptr;
  WWWRequest_SetNewsletterSetting = nullptr;
  GameConfig_GetConfigValue = nullptr;
  GameConfig_GetConfigKeysAndValuesStartingWith = nullptr;
  initialized_ = false;
}
