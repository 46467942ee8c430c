// GameConfig: the game configuration, a list of key and value texts that tune the game without
// a new build (basic-mode prices, links, feature switches, the language list).
//
// The game carries a built-in copy (the text resource "Localization/GameConfig"); a newer copy
// downloaded from the configuration directory is cached in the encrypting store under
// "GameConfig". Exactly one copy is active: the one with the higher "ConfigVersion"; the two are
// never merged. All of it is static and read on the first query, so any part of the game may
// query the configuration at any time, also before the configuration's scene object exists.
// The scene object keeps itself across scene loads and is where the downloads run.
//
// Keys are compared without regard to case and may repeat; every occurrence is kept in text
// order and single-value queries answer the first one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

// One line of a configuration: key and value as written (trimmed).
struct ConfigEntry {
  std::string key;
  std::string value;
  bool operator==(const ConfigEntry&) const = default;
};
using ConfigValues = std::vector<ConfigEntry>;

// The result of a prefix query: keys (as written) and values, of equal length, in text order.
struct TwoStringArrays {
  std::vector<std::string> array1;
  std::vector<std::string> array2;
};

// One language the game offers, from a "loc" entry of the configuration.
struct LocalizationInfo {
  std::string fileName;                // e.g. "locDE.txt" (nine characters)
  std::string languageCode;            // the fourth and fifth characters of fileName
  std::string version;                 // the table's version text
  std::string name;                    // the language's own name ("_" made blanks)
  std::string changeLanguageQuestion;  // the question that offers a switch to it
};

// A listener for newer downloaded values: a function, or a member function bound to an
// object. Two listeners are equal when they call the same function on the same object.
class ConfigCallback {
 public:
  ConfigCallback() = default;
  ConfigCallback(void (*fn)()) : call_(fn ? std::function<void()>(fn) : nullptr) {  // NOLINT
    std::memcpy(method_.data(), &fn, sizeof fn);
  }
  template <class T>
  ConfigCallback(T* target, void (T::*fn)())
      : target_(target), call_(target && fn ? std::function<void()>([target, fn] { (target->*fn)(); }) : nullptr) {
    static_assert(sizeof fn <= sizeof(method_));
    std::memcpy(method_.data(), &fn, sizeof fn);
  }
  // False for an empty entry (skipped when listeners are called).
  explicit operator bool() const { return static_cast<bool>(call_); }
  void operator()() const {
    if (call_) call_();
  }
  bool operator==(const ConfigCallback& o) const { return target_ == o.target_ && method_ == o.method_; }

 private:
  const void* target_ = nullptr;
  std::array<unsigned char, 2 * sizeof(void*)> method_{};
  std::function<void()> call_;
};

class GameConfig : public eng::Component {
  ENG_COMPONENT(GameConfig, eng::Component)
 public:
  // ---- static state ----
  static inline std::string languageLocalizationDir = "Localization";  // folder of the built-in copy
  static inline std::string languageFilePrefix = "loc";                // translation tables, language entries
  static inline std::string languagePlayerProfileKey = "Language";     // plain key of the chosen language
  static inline std::string applicationVersion;                        // "ApplicationVersion" of the built-in copy
  static inline std::string newerApplicationVersionAvailable;          // announced by a download
  static inline std::vector<ConfigCallback> configUpdatedEvents;       // listeners for newer values
  static inline bool newConfigValuesDownloaded = false;                // a download replaced the active values
  static inline eng::Ref<GameConfig> instance;                         // the configuration's scene object
  static constexpr std::string_view configFile = "GameConfig";         // resource, cache key, server file
  static constexpr std::string_view keyGameID = "GameID";
  static constexpr std::string_view keyConfigVersion = "ConfigVersion";
  static constexpr std::string_view keyApplicationVersion = "ApplicationVersion";
  static inline bool isInitialized = false;                         // the copies have been read
  static inline bool isDownloadAttemptFinished = false;             // the download task has ended
  static inline bool isDownloadConnectionSucceeded = false;         // the download reached the server
  static inline bool configDownloadStarted = false;                 // the one download of the process began
  static inline std::optional<ConfigValues> resourcesConfigValues;  // the built-in copy
  static inline std::optional<ConfigValues> configValues;           // the active copy
  static inline std::string newLanguageInfoCode, newLanguageInfoVersion, newLanguageInfoMessage,
      applyNewLanguageInfoCode;  // the pending language offer

  // ---- scene object fields: configuration directory per build family (downloads) ----
  // Paths after the configuration host; GetServerUrl puts the host in front.
  std::string serverUrl = "/KZ3/Android";
  std::string serverUrl_iOS = "/KZ3/iOS";
  std::string serverUrl_OSX = "/KZ3/OSX";
  std::string serverUrl_WindowsStore = "/KZ3/WindowsStore";
  std::string serverUrl_Steam = "/KZ3/Steam";
  std::string serverUrl_Facebook = "/KZ3/Facebook";

  // ---- downloads ----
  static constexpr std::string_view gameID = "KZ3";  // the only "GameID" a download may carry
  // Replies over these sizes fail like a network error and nothing of them is stored.
  static constexpr std::size_t maxConfigBytes = 256u * 1024;
  static constexpr std::size_t maxLanguageTableBytes = 2u * 1024 * 1024;
  // The host of the configuration directory ("https://host[:port]"): the environment variable
  // AERODROME_CONFIG_HOST when it is set (also when set empty), else the build setting of that
  // name. Empty: nothing is downloaded.
  [[nodiscard]] static std::string ConfigHost();
  // The configuration directory of this build: the host followed by the build family's path;
  // "" when no host is set.
  [[nodiscard]] std::string GetServerUrl() const;
  // Starts the configuration download task (once per process; on creation of the object).
  void DownloadConfigFromServer();
  // Downloads the table of `lan` when the active configuration names a higher version than the
  // one in use.
  void CheckDownloadNewerLanguage(const std::string& lan, bool setLanguageAfterDownload, bool setLanguageInPrefs);
  // The player chose a language in the menu: fetch a newer table of it, used and kept as the choice.
  void CheckUpdateChangedLanguage(const std::string& lan) { CheckDownloadNewerLanguage(lan, true, true); }
  // Starts a language download task; false when none could start (no host set).
  bool DownloadLanguageFromServer(const std::string& locCode, const std::string& locVer, bool setLanguageAfterDownload,
                                  bool setLanguageInPrefs);
  // Takes the text of a downloaded configuration (a reply without error): ignored unless its
  // "GameID" is exactly "KZ3" (a missing id silently, another one with an error line); a higher
  // "ConfigVersion" is cached in the encrypting store and becomes active at once; a higher
  // "ApplicationVersion" than the built-in copy's is announced. True when the active values
  // were replaced.
  static bool TakeDownloadedConfig(std::string_view text);

  // ---- queries (each reads the copies first when that has not happened yet) ----
  // The active configuration has an entry with this key (case ignored).
  [[nodiscard]] static bool HaveConfigValue(std::string_view key);
  // The value of the first entry with this key; "" when there is none.
  [[nodiscard]] static std::string GetConfigValue(std::string_view key);
  // The value as a 32-bit integer; "" gives 0 silently, anything else unreadable gives 0 with
  // the error "GetConfigValueAsInt(<key>) - value is not int: <value>".
  [[nodiscard]] static int GetConfigValueAsInt(std::string_view key);
  // GetConfigValueAsInt(key) != 0 (so "true" is false, with the integer query's message).
  [[nodiscard]] static bool GetConfigValueAsBool(std::string_view key);
  // The value as a number in the invariant notation; unreadable gives 0 with
  // "GetConfigValueAsFloat(<key>) - value is not float: <value>".
  [[nodiscard]] static float GetConfigValueAsFloat(std::string_view key);
  // The values of every entry with this key, in text order.
  [[nodiscard]] static std::vector<std::string> GetConfigValues(std::string_view key);
  // Every entry whose key starts with `prefix` (case ignored), in text order.
  [[nodiscard]] static TwoStringArrays GetConfigKeysAndValuesStartingWith(std::string_view prefix);
  // "ApplicationVersion" of the built-in copy.
  [[nodiscard]] static std::string GetApplicationVersion();
  // "a.b.c.d" (one to four parts) as a*1000000 + b*10000 + c*100 + d; "" gives 0; more than
  // four parts or a part that is not a decimal integer give 0 with an error.
  [[nodiscard]] static int GetVersionNumber(std::string_view version);
  // The compact form a*1000 + b*100 + c*10 + d, at most 32767 (larger is logged and capped).
  [[nodiscard]] static std::int16_t GetVersionNumberShort(std::string_view version);
  static void RegisterConfigValuesDownloadedCallback(ConfigCallback callback);
  // Removes every registered listener equal to `callback`.
  static void UnregisterConfigValuesDownloadedCallback(const ConfigCallback& callback);
  [[nodiscard]] static bool IsConfigDownloadAttemptFinished() { return isDownloadAttemptFinished; }
  [[nodiscard]] static bool IsCurrentConfigDownloadConnectionSucceeded() { return isDownloadConnectionSucceeded; }
  [[nodiscard]] static std::string GetNewerApplicationVersionAvailable() { return newerApplicationVersionAvailable; }

  // ---- languages (the translation tables of Trl) ----
  // The languages of the active configuration's "loc" entries, in text order; malformed entries
  // are logged and skipped.
  [[nodiscard]] static std::vector<LocalizationInfo> GetLocalizationsInfo();
  // The translation table text of a language: the downloaded "loc<code>" from the plain store,
  // else the built-in one, followed by the built-in parts 2 and 3; "" when there is none.
  [[nodiscard]] static std::string GetLanguageData(std::string_view code);
  // The version of the table GetLanguageData would use; "0" when unknown.
  [[nodiscard]] static std::string GetLanguageDataVersion(std::string_view code);
  // A table exists for the code (and its version is known).
  [[nodiscard]] static bool HaveLanguageData(std::string_view code);

  // ---- the offer of a language the configuration lists (shown once by the main menu) ----
  // An offer is pending: none -> pending -> shown -> applied, or dropped when declined.
  [[nodiscard]] static bool HaveNewLanguageInfo() { return !newLanguageInfoCode.empty(); }
  // Takes a pending offer: marks its language as offered on this device ("loc<code>_available"
  // = 1 in the plain store), keeps the code for OnApplyNewLanguageChange and returns the
  // question. Without a pending offer it only returns the last question (empty when none).
  [[nodiscard]] static std::string GetNewLanguageInfoMessage();
  // The player accepted the shown offer: a language whose table is held becomes the current
  // language and the stored choice at once; one without a table is downloaded first and then used
  // and kept as the choice (when no download can start it is logged and the language stays). The
  // shown offer is dropped either way; nothing happens when none was shown.
  void OnApplyNewLanguageChange();

  // ---- reading ----
  // Parses a configuration text into entries (comments, trimming, lines without "=" logged).
  [[nodiscard]] static ConfigValues ReadConfigValues(std::string_view text);
  // Reads the built-in and the cached copy once per process and makes the newer one active.
  static void Initialize();
  // Back to the program-start state (tests).
  static void resetStatics();

  // ---- as a component ----
  // Sets up the encrypting store, removes a duplicate, keeps itself across loads, initialises
  // and (except on the Switch build) starts the configuration download.
  void awake() override;

 private:
  eng::Task configDownloadTask();
  eng::Task languageDownloadTask(std::string code, std::string version, bool setLanguageAfterDownload,
                                 bool setLanguageInPrefs);
  // The device language offer after the configuration download; false when it started a
  // download that replaces the check for a newer table of the current language.
  bool CheckSystemLanguageOffer();

 public:
  // The version of `lan`'s table to download: the active configuration's version of it when that
  // is higher than the version in use; none otherwise. Logs the comparison.
  [[nodiscard]] static std::optional<std::string> LanguageVersionToDownload(const std::string& lan);
};
