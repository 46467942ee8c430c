// Trl: the game's translation table.
//
// Every text shown to the player is looked up by a key that begins with a lower-case "t"; a
// missing key shows the key itself. The table is filled from `LanguageFile` texts: English
// first, then the chosen language laid over it, so keys the chosen language lacks show in
// English. The tables come from the built-in resources "Localization/loc<XX>" or, when a newer
// one was downloaded, from the plain preferences store (GameConfig::GetLanguageData). The
// chosen language is remembered under the plain key "Language"; without a choice the game
// follows the device's language. Everything here is static and main-thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <variant>

// One argument of Trl::GetFormat: a text or a number.
class TrlArg {
 public:
  TrlArg(std::string_view s) : v_(std::string(s)) {}      // NOLINT: implicit, like a format argument
  TrlArg(const std::string& s) : v_(s) {}                 // NOLINT
  TrlArg(const char* s) : v_(std::string(s ? s : "")) {}  // NOLINT
  template <class N>
  requires(std::is_integral_v<N> && !std::is_same_v<N, bool> && !std::is_same_v<N, char>) TrlArg(N n)
      : v_(static_cast<std::int64_t>(n)) {}                  // NOLINT
  TrlArg(float n) : v_(n) {}                                 // NOLINT: kept as float so it prints as the float it is
  TrlArg(double n) : v_(n) {}                                // NOLINT
  TrlArg(bool b) : v_(std::string(b ? "True" : "False")) {}  // NOLINT: the text a bool prints as

  using Value = std::variant<std::string, std::int64_t, double, float>;
  [[nodiscard]] const Value& value() const { return v_; }
  [[nodiscard]] Value& value() { return v_; }

 private:
  Value v_;
};

class Trl {
 public:
  // ---- static state ----
  static inline std::string defaultLang = "EN";  // the base language, loaded first
  // The translation table; absent until the first load, never emptied by a language switch.
  static inline std::optional<std::unordered_map<std::string, std::string>> data;
  // Keys defined by the last table loaded when it is not English; absent after English.
  static inline std::optional<std::unordered_set<std::string>> translatedTexts;
  static inline bool initialized = false;                     // the table has been loaded
  static inline std::string current;                          // code of the language laid last over the table
  static inline bool updatedCHangedSystemLanguageID = false;  // bookkeeping ran this process

  // ---- lookups (load the table on first use) ----
  // The translation of `key`, else the key itself.
  [[nodiscard]] static std::string Get(std::string_view key);
  [[nodiscard]] static bool Has(std::string_view key);
  // The last language laid over the table defines the key (for English: same as Has).
  [[nodiscard]] static bool HasTranslated(std::string_view key);
  // Get(key) with every line break made a blank.
  [[nodiscard]] static std::string GetNoBreaks(std::string_view key);
  // Get(key) as a composite format pattern: {0}..{8} with optional ",alignment" and
  // ":format" parts, "{{" and "}}" for braces. A text argument that is not empty and begins
  // with a lower-case "t" is replaced by its own translation first. A pattern that does not fit
  // its arguments never throws: what can be filled is filled, the rest is kept as written, and
  // the fault is logged once per key. One to nine arguments.
  template <class... A>
  requires(sizeof...(A) >= 1 && sizeof...(A) <= 9) [[nodiscard]] static std::string
      GetFormat(std::string_view key, const A&... args) {
    const TrlArg list[] = {TrlArg(args)...};
    return FormatTranslated(key, list);
  }
  // The composite formatting of GetFormat applied to a pattern as given (no lookup, no
  // argument translation). `faultOut`, when given, receives why the pattern did not fit.
  [[nodiscard]] static std::string FormatPattern(std::string_view pattern, std::span<const TrlArg> args,
                                                 std::string* faultOut = nullptr);

  // ---- languages ----
  // The current language code (loads the table first).
  [[nodiscard]] static std::string GetLanguage();
  // The language the game should use: the one laid last, else the stored choice, else the
  // system language; "EN" when that has no table. Does not load the table.
  [[nodiscard]] static std::string GetCurrentLanguageCode();
  // The device language as a game code from the table of 42 system languages ("EN" outside).
  [[nodiscard]] static std::string GetSystemLanguageID();
  // The game code of system language number `number` (0-41); "EN" for any other number.
  [[nodiscard]] static std::string SystemLanguageCode(int number);
  // The system language number of an ISO 639 code ("de" -> 15, "th" -> 36); 42 when unknown.
  [[nodiscard]] static int SystemLanguageNumber(std::string_view isoCode);
  // The player chose a language: store "Language", save the plain store, lay it over the
  // table (nothing when it is current already).
  static void SetLanguage(const std::string& lan);
  // Lays a language over the table (see the class comment); refused with a log line when the
  // language has no table.
  static void SetLanguage(const std::string& lan, bool reportDuplicates, bool setIfIsCurrent);
  // Uses a freshly downloaded language: lays it over the table even if current, optionally
  // stores it as the choice, and re-translates every Translate component.
  static void SetDownloadedLanguage(const std::string& lan, bool setInPrefs);
  // Drops the table and loads English and the current language afresh.
  static void Reload();
  // Once per process: notices a change of the device language since the last start (the
  // stored choice and the offer marks are then forgotten).
  static void UpdateChangedSystemLanguageID();
  // Developer check: logs the keys a language has beyond English and those it lacks.
  static void Test(const std::string& lan);

  // Parses a LanguageFile text into `table` (see the format rules in trl.cpp). Keys stored are
  // added to `keysOut` when given. Duplicates are logged as "Trl ERROR: Duplicate Entry: <key>"
  // when reportDuplicates.
  static void ParseLanguageFile(std::string_view text, std::unordered_map<std::string, std::string>& table,
                                bool reportDuplicates, std::unordered_set<std::string>* keysOut);

  // Back to the program-start state (tests).
  static void resetStatics();

 private:
  static void Init();
  static std::string FormatTranslated(std::string_view key, std::span<const TrlArg> args);
  static inline std::unordered_set<std::string> formatFaultsLogged_;
};
