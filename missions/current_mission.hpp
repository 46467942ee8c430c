// The vocabulary of the current-mission record and its runtime objectives.
//
// The record itself lives in static members of `MissionGenerator` (mission_generator.hpp), so it
// survives every scene load. This header holds what the record is made of: the enumerations whose
// numbers templates, user campaigns and saves store (so none of them may change), the table of
// unit kinds with their texts, icons and location needs, the per-climate tables, and `Task`, one
// objective of the mission being flown with its counting and evaluation rules.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "engine/math/color.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/reflect.hpp"
#include "flight/hull.hpp"
#include "missions/eq_type.hpp"

class Squadron;

// Campaign kind of `MissionGenerator::campaignID`; -1 stands for a user mission.
enum class eCampaign : int { Tutorial = 0, Base = 1, Defense = 2, Attack = 3, Naval = 4, Premium = 5, num = 6 };

// Climate of a mission or a country.
enum class eCondition : int { england = 0, europe = 1, tropical = 2, winter = 3, desert = 4, num = 5 };
ENG_ENUM_NAMES(eCondition, {"england", 0}, {"europe", 1}, {"tropical", 2}, {"winter", 3}, {"desert", 4});

// Side of an objective: which party its units belong to and whether they are to be destroyed,
// protected or merely present.
enum class eTask : int { ignoreEnemy = 0, destroyEnemy = 1, protectFriend = 2, ignoreFriend = 3 };
ENG_ENUM_NAMES(eTask, {"ignoreEnemy", 0}, {"destroyEnemy", 1}, {"protectFriend", 2}, {"ignoreFriend", 3});

enum class eTaskResult : int { none = 0, completed = 1, failed = 2 };
ENG_ENUM_NAMES(eTaskResult, {"none", 0}, {"completed", 1}, {"failed", 2});

// Terrain height type of a location.
enum class eTerrainH : int {
  lakes = 0,
  plain = 1,
  plainLake1 = 2,
  plainLake2 = 3,
  hills = 4,
  hillsLake1 = 5,
  hillsLake2 = 6,
  hillsLakes = 7,
  mountains = 8,
  mountainsLake1 = 9,
  mountainsLake2 = 10,
  num = 11,
};
ENG_ENUM_NAMES(eTerrainH, {"lakes", 0}, {"plain", 1}, {"plainLake1", 2}, {"plainLake2", 3}, {"hills", 4},
               {"hillsLake1", 5}, {"hillsLake2", 6}, {"hillsLakes", 7}, {"mountains", 8}, {"mountainsLake1", 9},
               {"mountainsLake2", 10}, {"num", 11});

// Time of day and cloud cover. A user mission stores num to ask for a night mission.
enum class eWeather : int {
  morning = 0,
  morningCloudy = 1,
  noon = 2,
  noonCloudy = 3,
  sunSet = 4,
  sunSetCloudy = 5,
  num = 6,
};
ENG_ENUM_NAMES(eWeather, {"morning", 0}, {"morningCloudy", 1}, {"noon", 2}, {"noonCloudy", 3}, {"sunSet", 4},
               {"sunSetCloudy", 5}, {"num", 6});

// Kind of location.
enum class eTerrainType : int {
  land = 0,
  river = 1,
  delta = 2,
  seashore = 3,
  strait = 4,
  island = 5,
  islands = 6,
  sea = 7,
  canal = 8,
  num = 9,
};
ENG_ENUM_NAMES(eTerrainType, {"land", 0}, {"river", 1}, {"delta", 2}, {"seashore", 3}, {"strait", 4}, {"island", 5},
               {"islands", 6}, {"sea", 7}, {"canal", 8}, {"num", 9});

// The location flag an objective of a kind needs. always and never stand for kinds that fit
// every location and for kinds no generated objective may have (markers, grounded planes, ...).
enum class eLocationNeed : int { never = 0, always, tanks, road, boats, ships, bridge, town };

// One row of the unit-kind table. Kinds that are not in the table (the gaps between the sparse
// numbers, values out of range) read as the row of a marker: no texts, icon 0, never valid.
struct EqTypeRow {
  std::string_view textKey;   // translation key of the kind's name; empty for none
  std::string_view briefing;  // suffix of the briefing sentence key; empty for none
  int symbol = 0;             // objective icon index, 0 to 3
  eLocationNeed needs = eLocationNeed::never;
  bool count = true;   // an objective of this kind has an editable object count
  bool waves = false;  // an objective of this kind has waves
};
[[nodiscard]] const EqTypeRow& eqTypeRow(eqType t);

// Campaign names in `eCampaign` order; they name the campaign templates.
inline constexpr std::array<std::string_view, 6> campName = {"Tutorial", "Base",  "Defense",
                                                             "Attack",   "Naval", "Premium"};

// Per-climate tables, indexed by `eCondition` 0 to 4. climateIndex() turns a climate into an
// index; one outside the tables logs an error and reads europe's entries, the temperate default.
inline constexpr std::array<std::string_view, 5> missionMat = {
    "MATERIALS_ENGLAND", "MATERIALS_EUROPE", "MATERIALS_PACIFIC", "MATERIALS_WINTER", "MATERIALS_AFRICA"};
inline constexpr std::array<std::string_view, 5> forestP = {"FOREST_SUMMER", "FOREST_SUMMER", "FOREST_PALMS",
                                                            "FOREST_WINTER", "FOREST_PALMS"};
inline constexpr std::array<eng::Color, 5> townHue = {eng::Color{1, 1, 1, 0}, eng::Color{1, 1, 1, 0},
                                                      eng::Color{1, 1, 1, 0}, eng::Color{0.95f, 0.98f, 1, 0.6509804f},
                                                      eng::Color{1, 0.8627451f, 0.6862745f, 0.9f}};
[[nodiscard]] std::size_t climateIndex(eCondition c);

// One objective of the mission being flown. The generator makes one per task template; the
// mission scene resets them at its start and polls them until the mission ends.
//
// Evaluation is pull-based and sticky: a task is evaluated only while its result is none, and
// once completed or failed it keeps that result until Reset(). The counts come from the first
// kind flag that is set (trains, convoys, the bridge, town structures), else from the squadron
// that deployed the task's units.
class Task {
 public:
  eTask type = eTask::ignoreEnemy;
  eqType eType = eqType::_____PLANES__;
  // Objects of the task: the template's count times its waves when generated, then the current
  // maximum from every evaluation on.
  int num = 0;
  eng::Ref<Squadron> squadron;
  bool convoy = false;
  bool train = false;
  bool bridge = false;
  bool factory = false;
  bool airfield = false;
  bool aa = false;
  eTaskResult result = eTaskResult::none;

  // Sets the kind flags that the generator derives from the kind: convoy for 35 to 37, train
  // for 51 to 54, bridge for 101, factory for 102 to 105, 108 to 110, airfield for 106 and aa
  // for 107. Every other kind counts through its squadron.
  void SetKindFlags();

  void Reset() { result = eTaskResult::none; }
  // The result; while it is none and `evaluate` is set, the task is evaluated first.
  eTaskResult GetResult(bool evaluate);
  // num = GetMax(), then: destroyEnemy completes when nothing is left; protectFriend fails when
  // nothing or less than half of the maximum (whole-number half) is left; the ignore sides
  // complete at once.
  void Evaluate();
  // Completes the task when count <= 0 and says so on the radio.
  void EvaluateDestroy(int count);
  // Fails the task when count <= 0 or count < num / 2, with the radio's base-destroyed message
  // on a home-base defence and the protect message otherwise.
  void EvaluateProtect(int count);
  // Objects left.
  [[nodiscard]] int GetCount() const;
  // Objects in all.
  [[nodiscard]] int GetMax() const;
  // The failure text: the translation of "tFailReason" for a protect task, else empty.
  [[nodiscard]] std::string GetReason() const;
  // The objectives-panel line "<side> <kind> <progress>/<max>", where progress is the objects
  // destroyed for a destroy task and the objects left otherwise; empty once the task has a
  // result and for the ignore sides.
  [[nodiscard]] std::string GetText() const;
};

// The verdict over all tasks, each still open task evaluated in order: the first failed task
// gives failed and its reason; otherwise any destroyEnemy task without a result gives none;
// otherwise completed, so a mission without destroy tasks is won at its first check.
[[nodiscard]] eTaskResult EvaluateTasks(std::span<Task> tasks, std::string* reason);
