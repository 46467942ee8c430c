/*
 * Reads "key = value" text into an ordered list, picks the built-in or the downloaded
 * configuration by version, and answers lookups from the winner. Lookups go through active(),
 * which runs Initialize on first use, so they work before the component awakes. Language tables
 * are separate texts: a downloaded one in the plain preferences takes precedence over the built-in
 * resource. An offered language moves through two static codes: GetNewLanguageInfoMessage hands
 * the offer over, and OnApplyNewLanguageChange then uses it once.
 */
#include "core/game_config.hpp"

#include <algorithm>
#include <limits>

#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "core/save_wrapper.hpp"
#include "core/text_rules.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/res/resources.hpp"
#include "engine/scene/world.hpp"

using textrules::equalsIgnoreCase;
using textrules::trim;

ENG_REFLECT(GameConfig) {
  t.field("serverUrl", &GameConfig::serverUrl);
  t.field("serverUrl_iOS", &GameConfig::serverUrl_iOS);
  t.field("serverUrl_OSX", &GameConfig::serverUrl_OSX);
  t.field("serverUrl_WindowsStore", &GameConfig::serverUrl_WindowsStore);
  t.field("serverUrl_Steam", &GameConfig::serverUrl_Steam);
  t.field("serverUrl_Facebook", &GameConfig::serverUrl_Facebook);
}

namespace {

void ensureInitialized() {
  if (!GameConfig::isInitialized) GameConfig::Initialize();
}

// The reference points into the static configuration, so it must not be kept across resetStatics
// or a replacement of configValues. Without a configuration it refers to an empty list, and
// lookups simply find nothing.
const ConfigValues& active() {
  ensureInitialized();
  static const ConfigValues kEmpty;
  return GameConfig::configValues ? *GameConfig::configValues : kEmpty;
}

// The first of several equal keys wins; the later ones can be reached through GetConfigValues.
const ConfigEntry* findFirst(const ConfigValues& list, std::string_view key) {
  for (const ConfigEntry& e : list)
    if (equalsIgnoreCase(e.key, key)) return &e;
  return nullptr;
}

// An absent key and an empty value both give an empty string; HaveConfigValue tells them apart.
std::string valueOf(const ConfigValues& list, std::string_view key) {
  const ConfigEntry* e = findFirst(list, key);
  return e ? e->value : std::string();
}

// True when the "/" at `p` belongs to an address ("http:", "https:", "ftp:", or any
// "<scheme>://"), so the line is no comment there.
bool slashIsPartOfAddress(std::string_view line, std::size_t p) {
  const std::string_view before = line.substr(0, p);
  if ((p >= 5 && textrules::endsWithIgnoreCase(before, "http:")) ||
      (p >= 6 && textrules::endsWithIgnoreCase(before, "https:")) ||
      (p >= 4 && textrules::endsWithIgnoreCase(before, "ftp:")))
    return true;
  if (p + 1 >= line.size() || line[p + 1] != '/' || before.empty() || before.back() != ':') return false;
  // A scheme is a letter followed by letters, digits, "+", "-" or ".".
  std::size_t start = before.size() - 1;
  auto schemeChar = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
  };
  while (start > 0 && schemeChar(before[start - 1])) --start;
  // Nothing stands before the colon, as in "k=://x", so there is no scheme.
  if (start == before.size() - 1) return false;
  const char first = before[start];
  return (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
}

// The language entries of a list; malformed ones are skipped, and logged when `report`.
std::vector<LocalizationInfo> localizationsOf(const ConfigValues& list, bool report = true) {
  std::vector<LocalizationInfo> out;
  for (const ConfigEntry& e : list) {
    if (!equalsIgnoreCase(e.key, GameConfig::languageFilePrefix)) continue;
    std::vector<std::string_view> parts;
    // Splitting at spaces and then at tabs, with empty pieces dropped, makes a run of mixed blanks
    // count as one separator.
    for (std::string_view piece : textrules::split(e.value, ' ')) {
      for (std::string_view sub : textrules::split(piece, '\t'))
        if (!sub.empty()) parts.push_back(sub);
    }
    if (parts.size() < 4) {
      if (report) eng::log::error("GetLocalizationsInfo - not enough params in GameConfig loc={}", e.value);
      continue;
    }
    // The language code is cut from a fixed place, so the length must be exact: "locEN.txt" has
    // nine characters and yields "EN".
    if (parts[0].size() != 9) {
      if (report) eng::log::error("GetLocalizationsInfo - invalid file name length in GameConfig loc={}", e.value);
      continue;
    }
    LocalizationInfo info;
    info.fileName = std::string(parts[0]);
    info.languageCode = info.fileName.substr(3, 2);
    info.version = std::string(parts[1]);
    info.name = std::string(parts[2]);
    // Blanks separate the parts, so a name of several words is written with underscores. The
    // question comes last and needs none: "locEN.txt 1.2 My_Name Use it now" gives the name "My
    // Name" and the question "Use it now".
    std::replace(info.name.begin(), info.name.end(), '_', ' ');
    info.changeLanguageQuestion = std::string(parts[3]);
    for (std::size_t i = 4; i < parts.size(); ++i) {
      info.changeLanguageQuestion += ' ';
      info.changeLanguageQuestion += parts[i];
    }
    out.push_back(std::move(info));
  }
  return out;
}

std::string resourcePath(std::string_view name) {
  return GameConfig::languageLocalizationDir + "/" + std::string(name);
}

// Looks in the localization directory for the configuration text as well as for language tables. A
// missing resource and a failed load both give no value.
std::optional<std::string> builtInText(std::string_view name) {
  auto& res = eng::Resources::current();
  const std::string path = resourcePath(name);
  if (!res.exists<eng::TextAsset>(path)) return std::nullopt;
  auto asset = res.load<eng::TextAsset>(path);
  if (!asset) return std::nullopt;
  return asset->text;
}

std::string tableName(std::string_view code) { return GameConfig::languageFilePrefix + std::string(code); }

// Adds up to four dotted parts, each times its weight; absent trailing parts count as 0. The sum
// is kept in 64 bits and clamped at the end, so a huge part stops at the int limit instead of
// overflowing. An empty version is 0 without a log entry.
int versionNumber(std::string_view version, const std::array<int, 4>& weights, std::string_view tooManyMessage,
                  std::string_view function) {
  const std::string_view text = trim(version);
  if (text.empty()) return 0;
  const auto parts = textrules::split(text, '.');
  if (parts.size() > 4) {
    eng::log::error("{}{}", tooManyMessage, version);
    return 0;
  }
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto n = textrules::parseInt(trim(parts[i]));
    if (!n) {
      // A part that is not a number gives no usable version: count it as 0, like an absent one.
      eng::log::error("{} - version part is not a number: {}", function, version);
      return 0;
    }
    sum += std::int64_t(*n) * weights[i];
  }
  return static_cast<int>(
      std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

ConfigValues GameConfig::ReadConfigValues(std::string_view text) {
  const std::string_view body = textrules::dropByteOrderMark(text);
  std::string normalized;
  normalized.reserve(body.size());
  // Drops a carriage return only when a line feed follows, so both line ending styles split alike.
  for (std::size_t i = 0; i < body.size(); ++i)
    if (!(body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n')) normalized += body[i];
  ConfigValues out;
  for (std::string_view raw : textrules::split(normalized, '\n')) {
    std::string_view line = trim(raw);
    if (line.empty() || line.starts_with("//")) continue;
    // Only the first slash is judged, and a single one is enough to start a comment: "a=1/2" is
    // read as "a=1". When that slash belongs to an address, the rest of the line is kept whole,
    // later slashes included.
    const std::size_t slash = line.find('/');
    if (slash != std::string_view::npos && !slashIsPartOfAddress(line, slash)) line = trim(line.substr(0, slash));
    // The first "=" splits the line, so a value may contain more of them: "a=b=c" gives the key
    // "a" and the value "b=c".
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      eng::log::error("GameConfig - incorrect line without = : {}", line);
      continue;
    }
    out.push_back(ConfigEntry{std::string(trim(line.substr(0, eq))), std::string(trim(line.substr(eq + 1)))});
  }
  return out;
}

void GameConfig::Initialize() {
  if (isInitialized) return;
  // Set before the work starts because the lookups at the end of this method come back through
  // ensureInitialized; with the flag still false they would call Initialize without end.
  isInitialized = true;
  Trl::UpdateChangedSystemLanguageID();

  ConfigValues builtIn;
  if (auto text = builtInText(configFile)) {
    builtIn = ReadConfigValues(*text);
    // Read from the built-in text alone, so a downloaded configuration chosen below does not
    // change the version reported for the application.
    applicationVersion = valueOf(builtIn, keyApplicationVersion);
  }
  eng::Prefs& secure = eng::prefs::encrypted();
  ConfigValues cached;
  if (secure.has(configFile)) cached = ReadConfigValues(secure.getString(configFile));
  // The built-in list is kept even when the downloaded one becomes active, because
  // GetLanguageDataVersion needs the versions of the built-in tables.
  resourcesConfigValues = builtIn;

  // The downloaded list must be strictly newer. On equal versions the built-in one is used, and a
  // list without a version counts as 0, so an absent download loses as well.
  if (GetVersionNumber(valueOf(cached, keyConfigVersion)) > GetVersionNumber(valueOf(builtIn, keyConfigVersion))) {
    configValues = std::move(cached);
  } else {
    configValues = builtIn;
    if (secure.has(configFile)) {
      secure.deleteKey(configFile);
      if (!secure.save()) eng::log::error("GameConfig: the encrypted preferences could not be written");
      eng::log::info("GameConfig: GameConfig: Deleted old downloaded GameConfig");
    }
    // Downloaded tables of the built-in languages belong to the old downloaded configuration.
    eng::Prefs& plain = eng::prefs::plain();
    bool deleted = false;
    // Malformed entries are reported when the language list is asked for, not here as well.
    for (const LocalizationInfo& info : localizationsOf(builtIn, false)) {
      const std::string name = tableName(info.languageCode);
      if (plain.has(name) || plain.has(name + "_ver")) {
        plain.deleteKey(name);
        plain.deleteKey(name + "_ver");
        deleted = true;
        eng::log::info("GameConfig: Deleted old downloaded localization {}", name);
      }
    }
    if (deleted && !plain.save()) eng::log::error("GameConfig: the plain preferences could not be written");
  }
  // Asked first because a missing key would read as false and overwrite the default.
  if (HaveConfigValue("DefUseNationalVoices"))
    MUI_data::defUseNationalVoices = GetConfigValueAsBool("DefUseNationalVoices");
}

bool GameConfig::HaveConfigValue(std::string_view key) { return findFirst(active(), key) != nullptr; }

std::string GameConfig::GetConfigValue(std::string_view key) { return valueOf(active(), key); }

// An absent or empty value is 0 without a log entry; text that is not a number is 0 too, but
// logged.
int GameConfig::GetConfigValueAsInt(std::string_view key) {
  const std::string value = GetConfigValue(key);
  if (value.empty()) return 0;
  if (auto n = textrules::parseInt(value)) return *n;
  eng::log::error("GetConfigValueAsInt({}) - value is not int: {}", key, value);
  return 0;
}

// The value has to be a number: "1" is true, while the word "true" fails to parse, is logged and
// counts as false.
bool GameConfig::GetConfigValueAsBool(std::string_view key) { return GetConfigValueAsInt(key) != 0; }

float GameConfig::GetConfigValueAsFloat(std::string_view key) {
  const std::string value = GetConfigValue(key);
  if (value.empty()) return 0;
  if (auto n = textrules::parseInvariantNumber(value)) return static_cast<float>(*n);
  eng::log::error("GetConfigValueAsFloat({}) - value is not float: {}", key, value);
  return 0;
}

std::vector<std::string> GameConfig::GetConfigValues(std::string_view key) {
  std::vector<std::string> out;
  for (const ConfigEntry& e : active())
    if (equalsIgnoreCase(e.key, key)) out.push_back(e.value);
  return out;
}

// The two arrays run in parallel: the key at an index of array1 belongs to the value at the same
// index of array2.
TwoStringArrays GameConfig::GetConfigKeysAndValuesStartingWith(std::string_view prefix) {
  TwoStringArrays out;
  for (const ConfigEntry& e : active()) {
    if (!textrules::startsWithIgnoreCase(e.key, prefix)) continue;
    out.array1.push_back(e.key);
    out.array2.push_back(e.value);
  }
  return out;
}

std::string GameConfig::GetApplicationVersion() {
  ensureInitialized();
  return applicationVersion;
}

int GameConfig::GetVersionNumber(std::string_view version) {
  return versionNumber(version, {1000000, 10000, 100, 1},
                       "GetVersionNumber - too many parts in version (max 4): ", "GetVersionNumber");
}

std::int16_t GameConfig::GetVersionNumberShort(std::string_view version) {
  const int n = versionNumber(version, {1000, 100, 10, 1},
                              "GetVersionNumberShort - too many parts in version (max 4): ", "GetVersionNumberShort");
  if (n >= 32768) {
    eng::log::error("GetVersionNumberShort - version number too big");
    return 32767;
  }
  return static_cast<std::int16_t>(std::max(n, -32768));
}

void GameConfig::RegisterConfigValuesDownloadedCallback(ConfigCallback callback) {
  configUpdatedEvents.push_back(std::move(callback));
}

void GameConfig::UnregisterConfigValuesDownloadedCallback(const ConfigCallback& callback) {
  // Removes every equal entry, so a callback registered twice is gone after one call.
  std::erase(configUpdatedEvents, callback);
}

std::vector<LocalizationInfo> GameConfig::GetLocalizationsInfo() { return localizationsOf(active()); }

std::string GameConfig::GetLanguageData(std::string_view code) {
  const std::string name = tableName(code);
  std::string text;
  eng::Prefs& plain = eng::prefs::plain();
  // A downloaded table replaces only the first part of the built-in text. If neither source has a
  // first part, the result is empty and the other parts are not looked for.
  if (plain.has(name)) {
    text = plain.getString(name);
  } else if (auto builtIn = builtInText(name)) {
    text = std::move(*builtIn);
  } else {
    return {};
  }
  // The second and third parts always come from the built-in resources.
  for (const char* part : {"2", "3"}) {
    if (auto more = builtInText(name + part)) {
      // The line feed keeps the last line of one part from running into the first line of the
      // next.
      text += '\n';
      text += *more;
    }
  }
  return text;
}

std::string GameConfig::GetLanguageDataVersion(std::string_view code) {
  const std::string name = tableName(code);
  eng::Prefs& plain = eng::prefs::plain();
  // A downloaded table hides the built-in one, so its own stored version is reported, or "0" if
  // none was stored with it.
  if (plain.has(name)) return plain.getString(name + "_ver", "0");
  ensureInitialized();
  if (resourcesConfigValues) {
    for (const LocalizationInfo& info : localizationsOf(*resourcesConfigValues, false))
      if (equalsIgnoreCase(info.languageCode, code)) return info.version;
  }
  return "0";
}

// Needs both a version other than "0" and a text to load; a language that the configuration lists
// without a table does not count.
bool GameConfig::HaveLanguageData(std::string_view code) {
  if (GetLanguageDataVersion(code) == "0") return false;
  const std::string name = tableName(code);
  return eng::prefs::plain().has(name) || eng::Resources::current().exists<eng::TextAsset>(resourcePath(name));
}

std::string GameConfig::GetNewLanguageInfoMessage() {
  if (!newLanguageInfoCode.empty()) {
    eng::Prefs& plain = eng::prefs::plain();
    plain.setInt(tableName(newLanguageInfoCode) + "_available", 1);
    plain.save();
    // Fetching the message passes the offer on: OnApplyNewLanguageChange has nothing to do until
    // this has happened. Later calls skip this block and return the same text. The clear that
    // follows is needed because a moved-from string has no guaranteed content.
    applyNewLanguageInfoCode = std::move(newLanguageInfoCode);
    newLanguageInfoCode.clear();
  }
  return newLanguageInfoMessage;
}

void GameConfig::OnApplyNewLanguageChange() {
  if (applyNewLanguageInfoCode.empty()) return;
  // The code is taken out before it is used, so one offer is applied at most once, even when the
  // switch fails.
  const std::string code = std::move(applyNewLanguageInfoCode);
  applyNewLanguageInfoCode.clear();
  if (HaveLanguageData(code)) {
    eng::log::info("GameConfig: switching to the offered language {}", code);
    Trl::SetDownloadedLanguage(code, true);
  } else if (!DownloadLanguageFromServer(code, newLanguageInfoVersion, true, true)) {
    eng::log::warn("GameConfig: the offered language {} (version {}) has no table here; the language stays {}", code,
                   newLanguageInfoVersion, Trl::GetCurrentLanguageCode());
  }
}

// Resets the statics alone; what was written to the preferences stays. The next lookup runs
// Initialize again.
void GameConfig::resetStatics() {
  languageLocalizationDir = "Localization";
  languageFilePrefix = "loc";
  languagePlayerProfileKey = "Language";
  applicationVersion.clear();
  newerApplicationVersionAvailable.clear();
  configUpdatedEvents.clear();
  newConfigValuesDownloaded = false;
  instance = nullptr;
  isInitialized = false;
  isDownloadAttemptFinished = false;
  isDownloadConnectionSucceeded = false;
  configDownloadStarted = false;
  resourcesConfigValues.reset();
  configValues.reset();
  newLanguageInfoCode.clear();
  newLanguageInfoVersion.clear();
  newLanguageInfoMessage.clear();
  applyNewLanguageInfoCode.clear();
}

void GameConfig::awake() {
  // Has to come before Initialize, which reads the downloaded configuration from the encrypted
  // store.
  SaveWrapper::SetupEncryptedStore();
  if (!eng::claimKeptInstance(instance, *this)) {
    eng::log::error("GameConfig - duplicated object");
    return;
  }
  Initialize();
  // Started after Initialize, so the built-in or previously downloaded values are already in place
  // when the download begins.
  if (!Platform::nintendoSwitch()) DownloadConfigFromServer();
}
