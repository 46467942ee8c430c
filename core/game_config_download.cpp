// The downloads of the configuration object: the server's copy of the configuration, once per
// process, then the device language offer and newer translation tables of the current language.
#include <cstdlib>

#include "core/game_config.hpp"
#include "core/platform.hpp"
#include "core/text_rules.hpp"
#include "core/trl.hpp"
#include "core/www_wrapper.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/prefs.hpp"
#include "online/cloud_save_utils.hpp"

#ifndef AERODROME_CONFIG_HOST
#define AERODROME_CONFIG_HOST ""
#endif

namespace {

// Scans a given list instead of the active one, because a download has to be judged before it
// replaces configValues. The earliest of repeated keys wins; a missing key and an empty value both
// give "".
std::string firstValue(const ConfigValues& list, std::string_view key) {
  for (const ConfigEntry& e : list)
    if (textrules::equalsIgnoreCase(e.key, key)) return e.value;
  return {};
}

// For "DE" this gives "locDE", which serves as the server file's stem, the table's key in the
// plain store and the stem of its "_ver", "_available" and "_syschecked" keys.
std::string tableName(std::string_view code) { return GameConfig::languageFilePrefix + std::string(code); }

// Every request goes out over the secure protocol, through the browser build's proxy hook.
std::string requestAddress(const std::string& url) {
  return CloudSave_Utils::GetWebGLUrlProxy(CloudSave_Utils::GetUrlWithSecureProtocol(url));
}

std::string tooLarge(std::size_t limit) { return "reply larger than " + std::to_string(limit) + " bytes"; }

void savePlain() {
  if (!eng::prefs::plain().save()) eng::log::error("GameConfig: the plain preferences could not be written");
}

}  // namespace

std::string GameConfig::ConfigHost() {
  std::string host = AERODROME_CONFIG_HOST;
  if (const char* env = std::getenv("AERODROME_CONFIG_HOST")) host = env;
  // Blanks go first, since one after a final slash would hide that slash from the loop. The paths
  // begin with "/", so a slash left on the host would be doubled.
  host = std::string(textrules::trim(host));
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

std::string GameConfig::GetServerUrl() const {
  const std::string host = ConfigHost();
  if (host.empty()) return {};
  // The default stays for a build that no test below matches. The tests run in order and the first
  // match wins.
  const std::string* path = &serverUrl;
  if (Platform::iOS())
    path = &serverUrl_iOS;
  else if (Platform::steam())
    path = &serverUrl_Steam;
  else if (Platform::macOsStandalone())
    path = &serverUrl_OSX;
  else if (Platform::winStore())
    path = &serverUrl_WindowsStore;
  else if (Platform::facebook())
    path = &serverUrl_Facebook;
  return host + *path;
}

bool GameConfig::TakeDownloadedConfig(std::string_view text) {
  Initialize();
  ConfigValues downloaded = ReadConfigValues(text);
  const std::string id = firstValue(downloaded, keyGameID);
  // The id is compared exactly, so "kz3" is refused although keys ignore case. Returning here
  // leaves the cache, the active values and the announced version untouched.
  if (id != gameID) {
    // A configuration without an id is not ours to judge; another game's is a server fault.
    if (!id.empty()) eng::log::error("GameConfig: !!! invalid gameID={} on server !!!!", id);
    return false;
  }
  const std::string appVersion = firstValue(downloaded, keyApplicationVersion);
  bool replaced = false;
  const std::string version = firstValue(downloaded, keyConfigVersion);
  if (GetVersionNumber(version) > GetVersionNumber(GetConfigValue(keyConfigVersion))) {
    eng::log::info("GameConfig: Downloaded newer GameConfig with version={}", version);
    eng::Prefs& secure = eng::prefs::encrypted();
    // The text is cached as received, not as parsed entries, so a later start can read it like the
    // built-in copy. A failed write is only logged and the new values still apply to this run.
    secure.setString(configFile, std::string(text));
    if (!secure.save()) eng::log::error("GameConfig: the encrypted preferences could not be written");
    configValues = std::move(downloaded);
    newConfigValuesDownloaded = true;
    replaced = true;
  }
  // Stands outside the version test above, so a configuration that is not newer can still announce
  // an application version.
  if (GetVersionNumber(appVersion) > GetVersionNumber(GetApplicationVersion()))
    newerApplicationVersionAvailable = appVersion;
  return replaced;
}

void GameConfig::DownloadConfigFromServer() {
  if (configDownloadStarted) return;
  // Set before the task starts and not cleared when it fails, so a failed download is not tried
  // again in this process.
  configDownloadStarted = true;
  startTask(configDownloadTask(), "configDownload");
}

// Every outcome, including no host and a failed request, reaches the flags and the language check
// at the end, so code waiting for the attempt to finish is released.
eng::Task GameConfig::configDownloadTask() {
  bool succeeded = false;
  const std::string base = GetServerUrl();
  if (base.empty()) {
    eng::log::info("GameConfig: no configuration host set");
  } else {
    const std::string url = requestAddress(base + "/" + std::string(configFile) + ".txt");
    eng::log::info("GameConfig: Downloading GameConfig from: {}", url);
    auto request = WWWwrapper::Get(url);
    co_await request;
    if (const auto error = request->error()) {
      // Only the reply status says the file is missing; an error text that happens to hold
      // "404" (an address, a port) is a failure like any other.
      if (request->statusCode() == 404) {
        eng::log::info("GameConfig: Download GameConfig connection succeeded but there is no file on server.");
        // The server answered, so the connection counts as good even though the active copy stays
        // as it is.
        succeeded = true;
      } else {
        eng::log::warn("GameConfig: Download GameConfig failed with error: {}", *error);
      }
    } else if (request->text().size() > maxConfigBytes) {
      eng::log::warn("GameConfig: Download GameConfig failed with error: {}", tooLarge(maxConfigBytes));
    } else {
      eng::log::info("GameConfig: Download GameConfig succeeded.");
      TakeDownloadedConfig(request->text());
      // Set whatever TakeDownloadedConfig answers: a refused or older configuration still shows
      // that the server was reached.
      succeeded = true;
    }
    request->Dispose();
  }
  // Both flags are set before the listeners run, so a listener that asks about the attempt sees
  // its final result.
  isDownloadConnectionSucceeded = succeeded;
  isDownloadAttemptFinished = true;
  if (newConfigValuesDownloaded) {
    // A copy, so that a listener may unregister itself or others while being called.
    const std::vector<ConfigCallback> listeners = configUpdatedEvents;
    for (const ConfigCallback& listener : listeners)
      if (listener) listener();
  }
  // Works on whichever copy is active now, so it must follow the download. A newer table is put to
  // use but not stored as the player's choice.
  if (CheckSystemLanguageOffer()) CheckDownloadNewerLanguage(Trl::GetCurrentLanguageCode(), true, false);
}

// "_syschecked" records that this device language was looked at before, "_available" that it was
// already used or offered. A listed language without "_available" is downloaded on the first look,
// offered on a later one, or just marked when it is already current.
bool GameConfig::CheckSystemLanguageOffer() {
  const std::string s = Trl::GetSystemLanguageID();
  const std::string availableKey = tableName(s) + "_available";
  const std::string checkedKey = tableName(s) + "_syschecked";
  std::optional<LocalizationInfo> listed;
  for (LocalizationInfo& info : GetLocalizationsInfo()) {
    if (textrules::equalsIgnoreCase(info.languageCode, s)) {
      listed = std::move(info);
      break;
    }
  }
  eng::Prefs& plain = eng::prefs::plain();
  // Must be read before the next line sets the key; otherwise the first look would never be
  // recognised.
  const bool checkedBefore = plain.has(checkedKey);
  plain.setInt(checkedKey, 1);
  bool carryOn = true;
  if (listed && !plain.has(availableKey)) {
    if (Trl::GetCurrentLanguageCode() != s) {
      if (!checkedBefore) {
        // First look at this device's language: use it at once, without asking and without
        // making it the player's choice.
        plain.setInt(availableKey, 1);
        savePlain();
        DownloadLanguageFromServer(s, listed->version, true, false);
        // The started download may change the current language, so the caller skips its check for
        // a newer table of the present one.
        carryOn = false;
      } else {
        // Looked at on an earlier start, so the configuration added it since: ask once.
        newLanguageInfoCode = s;
        newLanguageInfoVersion = listed->version;
        newLanguageInfoMessage = listed->changeLanguageQuestion;
      }
    } else {
      // Already in use, so it needs no offer, not even after the player switches to another
      // language.
      plain.setInt(availableKey, 1);
    }
  }
  if (carryOn) savePlain();
  return carryOn;
}

std::optional<std::string> GameConfig::LanguageVersionToDownload(const std::string& lan) {
  const std::string verCurr = GetLanguageDataVersion(lan);
  const int verCurrNum = GetVersionNumber(verCurr);
  // A language the configuration does not list keeps "0", which cannot exceed a held version, so
  // nothing is downloaded for it.
  std::string verNew = "0";
  for (const LocalizationInfo& info : GetLocalizationsInfo()) {
    if (textrules::equalsIgnoreCase(info.languageCode, lan)) {
      verNew = info.version;
      break;
    }
  }
  const int verNewNum = GetVersionNumber(verNew);
  eng::log::info("GameConfig: CheckDownloadNewerLanguage curr={} verCurr={} verCurrNum={} verNew={} verNewNum={}", lan,
                 verCurr, verCurrNum, verNew, verNewNum);
  if (verCurrNum < verNewNum) return verNew;
  return std::nullopt;
}

void GameConfig::CheckDownloadNewerLanguage(const std::string& lan, bool setLanguageAfterDownload,
                                            bool setLanguageInPrefs) {
  if (auto version = LanguageVersionToDownload(lan))
    DownloadLanguageFromServer(lan, *version, setLanguageAfterDownload, setLanguageInPrefs);
}

bool GameConfig::DownloadLanguageFromServer(const std::string& locCode, const std::string& locVer,
                                            bool setLanguageAfterDownload, bool setLanguageInPrefs) {
  // Tested here because the task cannot report back to the caller. True therefore means only that
  // the download started, not that it succeeded.
  if (GetServerUrl().empty()) {
    eng::log::info("GameConfig: no configuration host set");
    return false;
  }
  startTask(languageDownloadTask(locCode, locVer, setLanguageAfterDownload, setLanguageInPrefs), "languageDownload");
  return true;
}

// The texts are taken by value because the task outlives the call that started it; references
// could dangle once it resumes after the wait.
eng::Task GameConfig::languageDownloadTask(std::string code, std::string version, bool setLanguageAfterDownload,
                                           bool setLanguageInPrefs) {
  const std::string name = tableName(code);
  const std::string url = requestAddress(GetServerUrl() + "/" + name + ".txt");
  eng::log::info("GameConfig: Downloading localization file from: {}", url);
  auto request = WWWwrapper::Get(url);
  co_await request;
  if (const auto error = request->error()) {
    eng::log::warn("GameConfig: Download localization file failed with error: {}", *error);
    co_return;
  }
  if (request->text().size() > maxLanguageTableBytes) {
    eng::log::warn("GameConfig: Download localization file failed with error: {}", tooLarge(maxLanguageTableBytes));
    co_return;
  }
  eng::log::info("GameConfig: Download localization file {} with version {} succeeded.", name, version);
  eng::Prefs& plain = eng::prefs::plain();
  plain.setString(name, request->text());
  // This version comes from the configuration, not from the table's text. It is stored along with
  // the table so that later comparisons match what is held; the failure exits above leave both
  // entries unchanged.
  plain.setString(name + "_ver", version);
  savePlain();
  request->Dispose();
  // Comes last, so the new table is already in the plain store when the language is switched.
  if (setLanguageAfterDownload) Trl::SetDownloadedLanguage(code, setLanguageInPrefs);
}
