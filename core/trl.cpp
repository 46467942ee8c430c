// The translation table and its LanguageFile format.
//
// LanguageFile rules, as the tables are written:
// - an optional byte-order mark is dropped and every no-break space becomes a blank;
// - empty lines, lines beginning with "//" and lines of a single CR are skipped;
// - a line beginning with a lower-case "t" is an entry "key=value": the key loses trailing
//   blanks, the value one leading blank (and trailing blanks and CRs when it ends with a CR),
//   and every "^" in it becomes a line break; such a line without "=" is skipped silently;
// - any other line continues the last entry: a line break, then the line without its first
//   character (meant to be a blank; anything else is dropped all the same and logged).
#include "core/trl.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "core/game_config.hpp"
#include "core/mui_data.hpp"
#include "core/text_rules.hpp"
#include "core/translate.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/platform/system.hpp"
#include "engine/scene/world.hpp"
#include "ui/mui_text.hpp"

namespace {

eng::Prefs& plain() { return eng::prefs::plain(); }

// The 42 system languages: number -> game code, with the ISO 639 codes that report them.
struct SystemLanguage {
  const char* code;
  std::array<const char*, 4> iso;
};
constexpr std::array<SystemLanguage, 42> kSystemLanguages{{
    {"AF", {"af"}},                    // 0 Afrikaans
    {"AR", {"ar"}},                    // 1 Arabic
    {"BS", {"eu"}},                    // 2 Basque
    {"BL", {"be"}},                    // 3 Belarusian
    {"BG", {"bg"}},                    // 4 Bulgarian
    {"CL", {"ca"}},                    // 5 Catalan
    {"ZH", {"zh"}},                    // 6 Chinese
    {"CZ", {"cs"}},                    // 7 Czech
    {"DN", {"da"}},                    // 8 Danish
    {"NL", {"nl"}},                    // 9 Dutch
    {"EN", {"en"}},                    // 10 English
    {"ET", {"et"}},                    // 11 Estonian
    {"FA", {"fo"}},                    // 12 Faroese
    {"FI", {"fi"}},                    // 13 Finnish
    {"FR", {"fr"}},                    // 14 French
    {"DE", {"de"}},                    // 15 German
    {"GR", {"el"}},                    // 16 Greek
    {"IL", {"he", "iw"}},              // 17 Hebrew
    {"HU", {"hu"}},                    // 18 Hungarian
    {"IC", {"is"}},                    // 19 Icelandic
    {"ID", {"id", "in"}},              // 20 Indonesian
    {"IT", {"it"}},                    // 21 Italian
    {"JP", {"ja"}},                    // 22 Japanese
    {"KO", {"ko"}},                    // 23 Korean
    {"LV", {"lv"}},                    // 24 Latvian
    {"LT", {"lt"}},                    // 25 Lithuanian
    {"NO", {"no", "nb", "nn"}},        // 26 Norwegian
    {"PL", {"pl"}},                    // 27 Polish
    {"PT", {"pt"}},                    // 28 Portuguese
    {"RO", {"ro"}},                    // 29 Romanian
    {"RU", {"ru"}},                    // 30 Russian
    {"SC", {"sh", "sr", "hr", "bs"}},  // 31 Serbo-Croatian
    {"SK", {"sk"}},                    // 32 Slovak
    {"SL", {"sl"}},                    // 33 Slovenian
    {"ES", {"es"}},                    // 34 Spanish
    {"SE", {"sv"}},                    // 35 Swedish
    {"MS", {"th"}},                    // 36 Thai
    {"TR", {"tr"}},                    // 37 Turkish
    {"UK", {"uk"}},                    // 38 Ukrainian
    {"VT", {"vi"}},                    // 39 Vietnamese
    {"ZH", {}},                        // 40 Chinese (simplified)
    {"ZH", {}},                        // 41 Chinese (traditional)
}};

constexpr std::string_view kEntryError = "######################## Error in  entry: ";

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

void savePlain() {
  if (!plain().save()) eng::log::error("Trl: the plain preferences could not be written");
}

// An entry written back in the LanguageFile form: every line break starts a continuation line.
std::string asLanguageFileLine(const std::string& key, const std::string& value) {
  std::string out = key + "=" + value;
  replaceAll(out, "\n", "\n ");
  return out;
}

}  // namespace

void Trl::ParseLanguageFile(std::string_view source, std::unordered_map<std::string, std::string>& table,
                            bool reportDuplicates, std::unordered_set<std::string>* keysOut) {
  std::string text(textrules::dropByteOrderMark(source));
  replaceAll(text, "\xC2\xA0", " ");
  const auto lines = textrules::split(text, '\n');
  std::string* last = nullptr;
  std::string lastKey;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.empty() || line.starts_with("//") || line == "\r") continue;
    if (line.front() == 't') {
      const std::size_t eq = line.find('=');
      if (eq == std::string_view::npos) continue;
      std::string_view key = line.substr(0, eq);
      while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
      std::string value(line.substr(eq + 1));
      if (!value.empty() && value.front() == ' ') value.erase(value.begin());
      if (!value.empty() && value.back() == '\r') {
        while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
      }
      std::replace(value.begin(), value.end(), '^', '\n');
      const std::string k(key);
      if (value.empty() || value.front() == '\n') eng::log::error("{}{} empty string", kEntryError, k);
      auto [it, inserted] = table.insert_or_assign(k, std::move(value));
      if (!inserted && reportDuplicates) eng::log::error("Trl ERROR: Duplicate Entry: {}", k);
      if (keysOut) keysOut->insert(k);
      last = &it->second;
      lastKey = k;
      continue;
    }
    // A continuation of the last entry.
    if (line.front() != ' ') eng::log::error("{}{} line: {}", kEntryError, lastKey, i);
    if (!last) continue;  // nothing to continue yet: the line is reported and dropped
    *last += '\n';
    if (line.size() > 1) *last += line.substr(1);
  }
}

std::string Trl::SystemLanguageCode(int number) {
  if (number < 0 || number >= static_cast<int>(kSystemLanguages.size())) return "EN";
  return kSystemLanguages[number].code;
}

int Trl::SystemLanguageNumber(std::string_view isoCode) {
  const std::string iso = textrules::toLower(isoCode);
  for (std::size_t n = 0; n < kSystemLanguages.size(); ++n)
    for (const char* c : kSystemLanguages[n].iso)
      if (c && iso == c) return static_cast<int>(n);
  return static_cast<int>(kSystemLanguages.size());
}

std::string Trl::GetSystemLanguageID() {
  return SystemLanguageCode(SystemLanguageNumber(eng::system::preferredLanguageCode()));
}

void Trl::UpdateChangedSystemLanguageID() {
  if (updatedCHangedSystemLanguageID) return;
  updatedCHangedSystemLanguageID = true;
  const std::string s = GetSystemLanguageID();
  constexpr std::string_view kLast = "LastSystemLanguageID";
  const std::string prefix = GameConfig::languageFilePrefix;
  if (plain().has(kLast)) {
    const std::string old = plain().getString(kLast);
    if (old != s) {
      // The device language changed: forget the player's choice so the game follows it, and
      // look at both languages again for the language offer.
      plain().deleteKey(GameConfig::languagePlayerProfileKey);
      plain().deleteKey(prefix + old + "_syschecked");
      plain().deleteKey(prefix + s + "_syschecked");
    }
  }
  plain().setString(kLast, s);
  savePlain();
}

std::string Trl::GetCurrentLanguageCode() {
  if (!current.empty()) return current;
  const std::string& key = GameConfig::languagePlayerProfileKey;
  const std::string lan = plain().has(key) ? plain().getString(key) : GetSystemLanguageID();
  return GameConfig::HaveLanguageData(lan) ? lan : "EN";
}

void Trl::Init() {
  UpdateChangedSystemLanguageID();
  const std::string lan = GetCurrentLanguageCode();
  SetLanguage(defaultLang, true, false);
  if (lan != defaultLang) SetLanguage(lan, false, false);
  plain().setString(GameConfig::languagePlayerProfileKey, lan);
  savePlain();
}

void Trl::SetLanguage(const std::string& lan, bool reportDuplicates, bool setIfIsCurrent) {
  if (initialized && lan == current && !setIfIsCurrent) return;
  initialized = true;
  const std::string text = GameConfig::GetLanguageData(lan);
  if (text.empty()) {
    eng::log::warn("Trl.SetLanguage {} no langauge data -> not changing", lan);
    return;
  }
  current = lan;
  MUI_data::lineBreakCH = lan == "ZH" || lan == "KO";
  MUI_setup_LineBreak::dontRemoveLineBreaks = MUI_data::lineBreakCH;
  if (!data) data.emplace();
  translatedTexts.reset();
  if (!textrules::equalsIgnoreCase(lan, "EN")) translatedTexts.emplace();
  ParseLanguageFile(text, *data, reportDuplicates, translatedTexts ? &*translatedTexts : nullptr);
}

void Trl::SetLanguage(const std::string& lan) {
  plain().setString(GameConfig::languagePlayerProfileKey, lan);
  savePlain();
  SetLanguage(lan, false, false);
}

void Trl::SetDownloadedLanguage(const std::string& lan, bool setInPrefs) {
  if (!initialized) SetLanguage(defaultLang, true, false);
  if (setInPrefs) {
    plain().setString(GameConfig::languagePlayerProfileKey, lan);
    savePlain();
  }
  SetLanguage(lan, false, true);
  if (!eng::World::hasCurrent()) return;
  std::vector<eng::Ref<Translate>> all;
  eng::World::current().forEachObject([&](eng::SceneObject& o) {
    for (Translate* t : o.getComponents<Translate>()) all.emplace_back(t);
  });
  for (auto& t : all)
    if (t) t->TranslateText();
}

void Trl::Reload() {
  eng::log::info("Trl.Reload()");
  initialized = false;
  data.reset();
  translatedTexts.reset();
  SetLanguage(GetLanguage());
}

std::string Trl::Get(std::string_view key) {
  if (!initialized) Init();
  if (data) {
    auto it = data->find(std::string(key));
    if (it != data->end()) return it->second;
  }
  return std::string(key);
}

bool Trl::Has(std::string_view key) {
  if (!initialized) Init();
  return data && data->contains(std::string(key));
}

bool Trl::HasTranslated(std::string_view key) {
  if (!initialized) Init();
  if (!translatedTexts) return Has(key);
  return translatedTexts->contains(std::string(key));
}

std::string Trl::GetNoBreaks(std::string_view key) {
  std::string s = Get(key);
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

std::string Trl::GetLanguage() {
  if (!initialized) Init();
  return current;
}

std::string Trl::FormatTranslated(std::string_view key, std::span<const TrlArg> args) {
  const std::string pattern = Get(key);
  std::vector<TrlArg> translated(args.begin(), args.end());
  for (TrlArg& a : translated) {
    if (auto* s = std::get_if<std::string>(&a.value()); s && !s->empty() && s->front() == 't') *s = Get(*s);
  }
  std::string fault;
  std::string out = FormatPattern(pattern, translated, &fault);
  if (!fault.empty() && formatFaultsLogged_.insert(std::string(key)).second)
    eng::log::error("Trl.GetFormat {}: the pattern does not fit its {} argument(s): {}", key, args.size(), fault);
  return out;
}

void Trl::Test(const std::string& lan) {
  std::unordered_map<std::string, std::string> english, other;
  ParseLanguageFile(GameConfig::GetLanguageData(defaultLang), english, true, nullptr);
  ParseLanguageFile(GameConfig::GetLanguageData(lan), other, false, nullptr);
  std::vector<std::string> extra, missing;
  for (auto& [k, v] : other)
    if (!english.contains(k)) extra.push_back(k);
  for (auto& [k, v] : english)
    if (!other.contains(k)) missing.push_back(k);
  std::sort(extra.begin(), extra.end());
  std::sort(missing.begin(), missing.end());
  std::string report = fmt::format("----------- loc{} - {} extra keys:", lan, extra.size());
  for (auto& k : extra) (report += '\n') += k;
  eng::log::info("{}", report);
  report = fmt::format("----------- loc {} - {} missing keys:", lan, missing.size());
  for (auto& k : missing) (report += '\n') += k;
  report += "\n----------- Full";
  for (auto& k : missing) (report += '\n') += asLanguageFileLine(k, english[k]);
  eng::log::info("{}", report);
  initialized = false;
}

void Trl::resetStatics() {
  defaultLang = "EN";
  data.reset();
  translatedTexts.reset();
  initialized = false;
  current.clear();
  updatedCHangedSystemLanguageID = false;
  formatFaultsLogged_.clear();
}
