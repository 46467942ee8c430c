/*
 * Answers questions about the regions of a nation's campaign: which countries it attacks or
 * defends, which one is home, and what places, nations and terrain a country has. The campaign's
 * lookups pass their region references through countriesOf, which turns them into Country
 * pointers, and then take the first, a random one, a match by id or the whole list. Random
 * countries and place names both draw from the one global generator, so each such draw advances
 * its sequence.
 */
#include "missions/nation_campaign.hpp"

#include <algorithm>
#include <cstddef>

#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/math/random.hpp"
#include "engine/scene/scene_object.hpp"

namespace {

constexpr std::string_view kIdeographicComma = "\xE3\x80\x81";  // U+3001

// Returns a view into the same characters, so the source text must outlive it. Text made only of
// blanks ends up empty.
std::string_view trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Yields at least one piece, even for empty text, and keeps empty pieces: "a,,b" gives "a", "" and
// "b". The separator must not be empty, or the search would match at 0 forever. The pieces are
// views into the caller's text.
std::vector<std::string_view> split(std::string_view text, std::string_view sep) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t at = text.find(sep);
    // On the last round at is npos, so substr takes all that is left.
    out.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return out;
    text.remove_prefix(at + sep.size());
  }
}

// Skips empty references and objects without a Country, so callers need no null checks on the
// entries. The pointers are borrowed from the scene objects, and the list is rebuilt on every
// call.
std::vector<Country*> countriesOf(const std::vector<eng::Ref<eng::SceneObject>>& regions) {
  std::vector<Country*> out;
  for (const eng::Ref<eng::SceneObject>& r : regions)
    if (eng::SceneObject* o = r.get())
      if (auto* c = o->getComponent<Country>()) out.push_back(c);
  return out;
}

Country* randomOf(const std::vector<Country*>& list) {
  // An empty list leaves before the draw, so n is at least 1 and the index stays within 0 to n -
  // 1.
  if (list.empty()) return nullptr;
  const int n = static_cast<int>(std::min<std::size_t>(list.size(), 1u << 30));
  return list[static_cast<std::size_t>(eng::Random::global().rangeExclusive(0, n))];
}

}  // namespace

std::string Country::GetAreaName(int i) const {
  if (i < 0 || i >= static_cast<int>(names.size())) return {};
  // For i = 1 and a countryName of "X" the key is "tRivers_X".
  const std::string key = std::string(names[static_cast<std::size_t>(i)]) + countryName;
  if (!Trl::Has(key)) return {};
  // Held in a local because the pieces are views into it; the chosen one is copied into the
  // returned string before it goes away.
  const std::string text = Trl::Get(key);
  if (text.empty()) return {};
  const bool ideographic = MUI_data::lineBreakCH && text.find(kIdeographicComma) != std::string::npos;
  const std::vector<std::string_view> pieces = split(text, ideographic ? kIdeographicComma : ",");
  const int n = static_cast<int>(std::min<std::size_t>(pieces.size(), 1u << 30));
  // From "A, B" the second piece is " B" and trimming gives "B". An empty piece between two commas
  // can be drawn too and gives an empty name.
  return std::string(trimmed(pieces[static_cast<std::size_t>(eng::Random::global().rangeExclusive(0, n))]));
}

bool Country::HasNation(eNation n) const { return std::find(nations.begin(), nations.end(), n) != nations.end(); }

bool Country::HasTerrain(eTerrainType t) const {
  switch (t) {
    case eTerrainType::land: return land;
    case eTerrainType::river: return river;
    case eTerrainType::delta: return delta;
    case eTerrainType::seashore: return seashore;
    case eTerrainType::strait: return strait;
    case eTerrainType::island: return island;
    case eTerrainType::islands: return islands;
    case eTerrainType::sea: return sea;
    case eTerrainType::canal: return canal;
    case eTerrainType::num: return false;
  }
  // Reached only by a value that matches no enumerator, such as a bad number cast to the type.
  return false;
}

Country* NationCampaign::GetOurCountry() const {
  const std::vector<Country*> defend = countriesOf(defendRegions);
  // Takes the first defend entry that resolves to a Country, so an unusable entry at the head of
  // the list is passed over.
  return defend.empty() ? nullptr : defend.front();
}

std::vector<Country*> NationCampaign::GetOurCounties() const {
  Country* c = GetOurCountry();
  return c ? std::vector<Country*>{c} : std::vector<Country*>{};
}

// Each call draws afresh, so a caller that needs the same country twice must keep the pointer.
Country* NationCampaign::GetAttackCountry() const { return randomOf(countriesOf(attackRegions)); }
Country* NationCampaign::GetProtectCountry() const { return randomOf(countriesOf(defendRegions)); }
std::vector<Country*> NationCampaign::GetAttackCountries() const { return countriesOf(attackRegions); }
std::vector<Country*> NationCampaign::GetProtectCountries() const { return countriesOf(defendRegions); }

// If an id occurs in both lists the defend country wins. An unknown id falls back to the home
// country, which is still null when no defend region resolves.
Country* NationCampaign::GetCountryByID(int id) const {
  for (Country* c : countriesOf(defendRegions))
    if (c->countryID == id) return c;
  for (Country* c : countriesOf(attackRegions))
    if (c->countryID == id) return c;
  return GetOurCountry();
}

ENG_REFLECT(Country) {
  t.field("countryName", &Country::countryName);
  t.field("countryID", &Country::countryID);
  t.field("condition", &Country::condition);
  t.field("land", &Country::land);
  t.field("river", &Country::river);
  t.field("delta", &Country::delta);
  t.field("seashore", &Country::seashore);
  t.field("strait", &Country::strait);
  t.field("island", &Country::island);
  t.field("islands", &Country::islands);
  t.field("sea", &Country::sea);
  t.field("canal", &Country::canal);
  t.field("nations", &Country::nations);
  t.field("requiredValidMissionType", &Country::requiredValidMissionType);
}

ENG_REFLECT(NationCampaign) {
  t.field("attackRegions", &NationCampaign::attackRegions);
  t.field("defendRegions", &NationCampaign::defendRegions);
}
