// The world of the generated campaigns: for each nation the regions it attacks and defends
// (`NationCampaign`), and for each region its climate, kinds of terrain, the nations whose forces
// are there and its translated place names (`Country`).
//
// Both are content: one template per nation ("MISSIONS/REGIONS/Regions_<nation id>") whose root
// carries the NationCampaign and whose children carry the countries. Countries are read in place
// (a template's objects are inert), so the record points into the loaded template.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/reflect.hpp"
#include "missions/current_mission.hpp"

enum class eNation : int;

class Country : public eng::Component {
  ENG_COMPONENT(Country, eng::Component)
 public:
  // Key prefixes of the place-name lists, by kind: towns, rivers, seas, straits, islands,
  // archipelagos, canals. Each key is the prefix followed by countryName.
  static constexpr std::array<std::string_view, 7> names = {"tTowns_",   "tRivers_",       "tSeas_", "tStraits_",
                                                            "tIslands_", "tArchipelagos_", "tCanal_"};

  // Suffix of every translation key of the country ("tRegion_" + countryName is its name).
  std::string countryName;
  // Saved in the career: the country the campaign is flown over.
  int countryID = 0;
  eCondition condition = eCondition::europe;
  // The kinds of location the country has.
  bool land = true;
  bool river = true;
  bool delta = true;
  bool seashore = true;
  bool strait = true;
  bool island = true;
  bool islands = true;
  bool sea = true;
  bool canal = false;
  // Nations whose forces are present.
  std::vector<eNation> nations;
  // The country stays only for missions of its own list (attack or defend) when it is kept from
  // one mission to the next.
  bool requiredValidMissionType = false;

  // One place name of kind i (0 to 6, see names), drawn at random on every call: the list's
  // text is split at the ideographic comma under the Chinese and Korean line breaking when it
  // holds one, else at ",", and the piece is trimmed. Empty when the list is missing or empty
  // or i names no kind.
  [[nodiscard]] std::string GetAreaName(int i) const;
  [[nodiscard]] std::string GetTownName() const { return GetAreaName(0); }
  [[nodiscard]] std::string GetRiverName() const { return GetAreaName(1); }
  [[nodiscard]] std::string GetSeaName() const { return GetAreaName(2); }
  [[nodiscard]] std::string GetStraitName() const { return GetAreaName(3); }
  [[nodiscard]] std::string GetIslandName() const { return GetAreaName(4); }
  [[nodiscard]] std::string GetArchipelagoName() const { return GetAreaName(5); }
  [[nodiscard]] std::string GetCanalName() const { return GetAreaName(6); }

  [[nodiscard]] bool HasNation(eNation n) const;
  // The flag of that kind of terrain; false for num and values outside the kinds.
  [[nodiscard]] bool HasTerrain(eTerrainType t) const;
};

class NationCampaign : public eng::Component {
  ENG_COMPONENT(NationCampaign, eng::Component)
 public:
  // Objects carrying a Country. The first defend region is the nation's home country.
  std::vector<eng::Ref<eng::SceneObject>> attackRegions;
  std::vector<eng::Ref<eng::SceneObject>> defendRegions;

  // The home country; none when the content has no defend region.
  [[nodiscard]] Country* GetOurCountry() const;
  [[nodiscard]] std::vector<Country*> GetOurCounties() const;
  // A uniformly random attack / defend country; none for an empty list.
  [[nodiscard]] Country* GetAttackCountry() const;
  [[nodiscard]] Country* GetProtectCountry() const;
  // Every attack / defend country in list order (objects without a Country are left out).
  [[nodiscard]] std::vector<Country*> GetAttackCountries() const;
  [[nodiscard]] std::vector<Country*> GetProtectCountries() const;
  // The first country with that id, defend regions first, then attack regions; else the home
  // country.
  [[nodiscard]] Country* GetCountryByID(int id) const;
};
