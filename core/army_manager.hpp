// The equipment catalogue: which unit template a nation fields for a kind of mission unit.
//
// The catalogue is content, the template "_PARAMETERS/ArmyManager": a root object with an
// `ArmyManager` and one child per list, each child carrying an `EquipmentList` of one nation and
// one kind with its unit templates ordered from the earliest to the latest. The first use of any
// static operation creates one copy of that template, keeps it across scene loads and takes its
// lists in child order. A pick draws among the first entries of the first fitting list, more of
// them the further the career has come: entry i opens after 7 × i finished missions.
//
// The mission generator and the ground forces ask for units and create copies of the answer at
// their own positions; a kind the nation lacks answers none, logs "ArmyManager.NotFound" and
// marks the mission as missing equipment, and the caller skips that object.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/player.hpp"
#include "engine/scene/reflect.hpp"
#include "missions/eq_type.hpp"

namespace eng {
class Resources;
class Template;
}  // namespace eng

// One nation's unit templates of one kind.
class EquipmentList : public eng::Component {
  ENG_COMPONENT(EquipmentList, eng::Component)
 public:
  // Finished missions that open the next entry of a list.
  static constexpr int kMissionsPerEntry = 7;

  eNation nation = eNation::us;
  // The kind of unit. Named eqKind here and in content: a component's type() and a file's
  // "type" key already name the component class.
  eqType eqKind = eqType::fighter;
  // Resource paths of unit templates ("Planes/Cf__Fokker_EI", "UNITS/ger/tank_1"), earliest
  // first.
  std::vector<std::string> units;

  // The list's nation is n and its kind is t.
  [[nodiscard]] bool Fit(eNation n, eqType t) const { return nation == n && eqKind == t; }
  // How many leading entries the career's progress opens: finishedMissions / 7 + 1, at most the
  // number of entries (0 for an empty list). A negative mission count opens the first entry only.
  [[nodiscard]] int AvailableCount() const;
  // The path of a random open entry, drawn uniformly; empty for a list without entries.
  [[nodiscard]] std::string GetPath() const;
  // The template of a random open entry; none for an empty list or a path that does not load
  // (logged).
  [[nodiscard]] std::shared_ptr<eng::Template> Get() const;
  // Editor aid: names the object "<nation>__<kind>" by member names, "ger__fighter".
  void UpdateName();
};

class ArmyManager : public eng::Component {
  ENG_COMPONENT(ArmyManager, eng::Component)
 public:
  static constexpr std::string_view kCatalogueTemplate = "_PARAMETERS/ArmyManager";

  // The lists found among the root's direct children at creation, in child order.
  std::vector<eng::Ref<EquipmentList>> data;
  // The live catalogue, none until the first use.
  static inline eng::Ref<ArmyManager> instance;

  // Creates the catalogue once: a copy of kCatalogueTemplate kept across scene loads. Without
  // the template (or without a world) the catalogue is empty and every pick answers none.
  static void Init();
  // A random template of the first list with that nation and kind. None when no list fits or
  // the fitting list has no entries: then "ArmyManager.NotFound <nation> <kind>" is logged and
  // MissionGenerator::MissingObjectForMission() told.
  [[nodiscard]] static std::shared_ptr<eng::Template> Get(eNation nation, eqType kind);
  // Some list fits and Get has something to draw from (the first fitting list has entries).
  [[nodiscard]] static bool Has(eNation nation, eqType kind);
  // Some list belongs to the nation.
  [[nodiscard]] static bool HasNation(eNation nation);

  // Faults of a catalogue template as the content check reports them: no ArmyManager on the
  // root, no list, a list without entries, an entry that is no loadable template. Empty when
  // the catalogue is sound (or when `res` has no catalogue template at all).
  [[nodiscard]] static std::vector<std::string> CheckCatalogue(eng::Resources& res);

  // Back to the program-start state (tests).
  static void resetStatics() { instance = nullptr; }

 private:
  // The first list that fits, or none.
  [[nodiscard]] const EquipmentList* find(eNation nation, eqType kind) const;
  // Fills data from the direct children of this object.
  void collectLists();
};
