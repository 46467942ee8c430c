/*
 * Builds pilot and ship names from text resources that are loaded on first use. A pilot name is
 * computed from its number and Player::nation, so the same pair gives the same name while the
 * tables stand. A ship name is random: one combination is drawn, and each list number in it
 * contributes one random part. Both loaders set their initialized flag before reading, so a failed
 * load is not retried until resetStatics.
 */
#include "core/names.hpp"

#include <charconv>

#include "core/player.hpp"
#include "core/text_rules.hpp"
#include "engine/core/log.hpp"
#include "engine/math/random.hpp"
#include "engine/platform/json.hpp"
#include "engine/res/resources.hpp"

namespace {

// Splitting a CRLF text at line feeds leaves a carriage return on each line, which would otherwise
// end up in the names. The result still views the caller's text.
std::string_view trimEnd(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

using textrules::split;

// An entry of a table chosen by a true modulo; empty for an empty table.
const std::string& pick(const std::vector<std::string>& table, int value) {
  // Static, so the reference returned for an empty table outlives the call.
  static const std::string kNone;
  if (table.empty()) return kNone;
  const int n = static_cast<int>(table.size());
  // The % operator keeps the sign of its left operand, so a negative value needs the second step:
  // -1 with 5 entries gives -1, then 4, the last entry.
  return table[static_cast<std::size_t>(((value % n) + n) % n)];
}

// The text of a names file; nullptr (with the error logged) when it cannot be loaded.
std::shared_ptr<eng::TextAsset> loadNamesFile(std::string_view path) {
  auto text = eng::Resources::current().load<eng::TextAsset>(path);
  if (!text) eng::log::error("Error cant load file :{}", path);
  return text;
}

}  // namespace

// ---- pilot names ----

std::string PilotNames::GetName(int nameID) {
  Init();
  const std::vector<std::string>* first = &nameEN;
  const std::vector<std::string>* family = &familyEN;
  switch (Player::nation) {
    case eNation::us: first = &nameUS, family = &familyUS; break;
    case eNation::rus: first = &nameRUS, family = &familyRUS; break;
    case eNation::ger: first = &nameGER, family = &familyGER; break;
    case eNation::jap: first = &nameJAP, family = &familyJAP; break;
    default: break;
  }
  // Number 12034 takes first name 12 and family name 34, each wrapped to the size of its table. An
  // empty table contributes nothing, but the blank between the two remains.
  return pick(*first, nameID / 1000) + " " + pick(*family, nameID % 1000);
}

void PilotNames::Init() {
  if (initialized) return;
  initialized = true;
  const auto text = loadNamesFile(kResourcePath);
  if (!text) return;
  if (!SetNamesFromText(text->text)) eng::log::error("{}: not a JSON object of name lists", kResourcePath);
}

bool PilotNames::SetNamesFromText(std::string_view text) {
  struct Table {
    const char* key;
    std::vector<std::string>* list;
  };
  const Table tables[] = {{"nameEN", &nameEN},       {"familyEN", &familyEN}, {"nameGER", &nameGER},
                          {"familyGER", &familyGER}, {"nameRUS", &nameRUS},   {"familyRUS", &familyRUS},
                          {"nameUS", &nameUS},       {"familyUS", &familyUS}, {"nameJAP", &nameJAP},
                          {"familyJAP", &familyJAP}};
  // Cleared before parsing, so a repeated call does not append to old names and unreadable text
  // leaves all the tables empty.
  for (const Table& t : tables) t.list->clear();
  auto doc = eng::json::parse(text);
  if (!doc || !doc->is_object()) return false;
  for (const Table& t : tables) {
    auto it = doc->find(t.key);
    if (it == doc->end() || !it->is_array()) {
      eng::log::error("{}: the table \"{}\" is missing", kResourcePath, t.key);
      // One missing table does not fail the load: the others are still filled and the result is
      // true.
      continue;
    }
    for (const auto& entry : *it)
      if (entry.is_string()) t.list->push_back(entry.get<std::string>());
  }
  return true;
}

void PilotNames::resetStatics() {
  for (auto* t :
       {&nameEN, &familyEN, &nameGER, &familyGER, &nameRUS, &familyRUS, &nameUS, &familyUS, &nameJAP, &familyJAP})
    t->clear();
  initialized = false;
}

// ---- ship names ----

void NamesList::Init(std::string_view sectionText) {
  names.clear();
  // Five pieces "A 0+1", "Red", "Blue", "", "" yield Red and Blue. Adding 2 to the index, not
  // subtracting it from the unsigned size, avoids wrapping when there are fewer than two pieces.
  const auto lines = split(sectionText, '\n');
  // Lines 2 to n - 2 of n: after the header, before the closing empty line and the empty piece
  // behind the last line feed.
  for (std::size_t i = 1; i + 2 < lines.size(); ++i) names.emplace_back(trimEnd(lines[i]));
}

std::string NamesList::Get() const {
  if (names.empty()) return {};
  return names[static_cast<std::size_t>(eng::Random::global().rangeExclusive(0, static_cast<int>(names.size())))];
}

// "0+2" becomes {0, 2}. One bad piece, as in "0+x" or "-1", rejects the whole combination and
// leaves the index empty. Whether the lists exist is checked only when a name is built.
bool NameStructure::Init(std::string_view text) {
  index.clear();
  for (std::string_view piece : split(text, '+')) {
    int value = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // from_chars stops at the first character that is no digit, so the end must be compared to
    // refuse "2x".
    if (ec != std::errc() || end != piece.data() + piece.size() || piece.empty() || value < 0) {
      index.clear();
      return false;
    }
    index.push_back(value);
  }
  return !index.empty();
}

std::string NameGenerator::Get() {
  if (!initialized) Init();
  if (data.empty()) return {};
  auto& random = eng::Random::global();
  // Each entry is equally likely, so a combination written twice in the file is drawn twice as
  // often.
  const NameStructure& s = data[static_cast<std::size_t>(random.rangeExclusive(0, static_cast<int>(data.size())))];
  std::string result;
  for (int list : s.index) {
    if (list >= static_cast<int>(names.size()) || names[static_cast<std::size_t>(list)].names.empty()) {
      eng::log::error("{}: a combination names list {}, which has no parts", kResourcePath, list);
      // The name is still built from the remaining lists; the blank is added only between parts
      // that were found.
      continue;
    }
    if (!result.empty()) result += ' ';
    result += names[static_cast<std::size_t>(list)].Get();
  }
  return result;
}

void NameGenerator::Init() {
  if (initialized) return;
  initialized = true;
  if (const auto text = loadNamesFile(kResourcePath)) SetNamesFromText(text->text);
}

void NameGenerator::SetNamesFromText(std::string_view text) {
  names.clear();
  data.clear();
  auto sections = split(text, '@');
  if (sections.size() < 2) return;
  // Once the limit is reached, later headers add no combinations, but the section loop goes on
  // because combinations already stored may refer to lists further down.
  bool full = false;
  sections.erase(sections.begin());  // the piece before the first "@" is not used
  for (std::size_t s = 0; s < sections.size(); ++s) {
    NamesList list;
    list.Init(sections[s]);
    // Added even when it has no parts, so that a list's number stays equal to its section's
    // position, counted from 0.
    names.push_back(std::move(list));
    if (s + 1 == sections.size()) break;  // the last header carries no combinations
    const std::string_view header = trimEnd(split(sections[s], '\n').front());
    const auto words = split(header, ' ');
    // Starts at 1 because the header's first word is not a combination: "A 0+1 0+2" gives two.
    for (std::size_t w = 1; w < words.size(); ++w) {
      if (words[w].empty()) continue;  // runs of blanks
      if (full) break;
      if (static_cast<int>(data.size()) >= kMaxStructures) {
        eng::log::warn("{}: more than {} combinations, the rest is ignored", kResourcePath, kMaxStructures);
        full = true;
        break;
      }
      NameStructure structure;
      if (structure.Init(words[w]))
        data.push_back(std::move(structure));
      else
        eng::log::error("{}: bad combination \"{}\"", kResourcePath, words[w]);
    }
  }
}

void NameGenerator::resetStatics() {
  names.clear();
  data.clear();
  initialized = false;
}
