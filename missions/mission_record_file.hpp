// A mission record written as a JSON file, for flying one prepared mission straight from the
// command line (aerodrome --mission-record FILE) without the base screens.
//
// The top-level keys are the record's member names: "campaignID", "locationID", "countryID",
// "locationTemplate" (a template path), "hType", "areaType", "weather", "nightMission",
// "enemyNation", the token flags "bombersAssist", "fightersAssist", "usePlane1" to "usePlane4",
// "useKamikaze", "customMission", "customMissionIsTest", "reward" (whole numbers by cash kind),
// "tasks" (objects with "type", "eType", "num" and "squadron", an index into "squadrons") and
// "squadrons" (objects with the fields of a Squadron as content writes them, plus "position" and
// "rotation"); enumerations are numbers. "career" holds "nation", "mode" ("basic" or
// "advanced"), "finishedMissions" and "planes" (plane template ids, each flown with a full crew).
// With "customMission" set the record stands for a user mission, which flies the career's planes
// as its own (first loadout, level 1).
//
// The text comes from outside: reading never throws, a value of the wrong type or an unknown
// kind refuses the whole file, a number out of its range is clamped with a warning, and a
// refused file changes nothing.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "missions/current_mission.hpp"

enum class eNation : int;

struct MissionRecordFile {
  struct TaskRow {
    eTask type = eTask::ignoreEnemy;
    eqType eType = eqType::_____PLANES__;
    int num = 0;
    int squadron = -1;  // index into squadrons, -1 for none
  };
  struct Career {
    int nation = 1;
    bool advanced = false;
    int finishedMissions = 0;
    bool hasPlanes = false;  // without "planes" the new career keeps its starting planes
    std::vector<std::string> planes;
  };

  int campaignID = -1;
  int locationID = 1;
  int countryID = 0;
  std::string locationTemplate;
  eTerrainH hType = eTerrainH::plain;
  eCondition areaType = eCondition::europe;
  eWeather weather = eWeather::noon;
  bool nightMission = false;
  int enemyNation = 3;
  bool customMission = false;
  bool customMissionIsTest = false;
  // bombersAssist, fightersAssist, usePlane1 .. usePlane4, useKamikaze.
  std::array<bool, 7> tokens{};
  std::vector<int> reward;
  std::vector<TaskRow> tasks;
  std::vector<nlohmann::json> squadrons;  // each an object; its fields are read when applied
  Career career;
};

// Reads the text. None when the file cannot load; `problems` then says why. Warnings (clamped
// numbers, unknown keys) go to the log and to `problems` too, with a loaded record.
[[nodiscard]] std::optional<MissionRecordFile> ReadMissionRecord(std::string_view text,
                                                                 std::vector<std::string>& problems) noexcept;

// Starts the record's career and fills the current-mission record as the generator would,
// creating the squadrons (kept across the load of the mission scene). The squadrons are built
// first, so a squadron with a bad field refuses the record and changes nothing. False then.
bool ApplyMissionRecord(const MissionRecordFile& record, std::vector<std::string>& problems);
