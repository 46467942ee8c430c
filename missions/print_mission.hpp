// A generated mission as plain text, for people and tests:
//
//   aerodrome --print-mission <nation> <mode> <campaign 0-5|auto> <finished missions>
//             [--mission-index N] [--seed N] [--write-mission FILE]
//
// Begins a new career of the nation ("us", "en", "rus", "ger", "jap" or 0 to 4) and mode ("basic"
// or "advanced") with that many finished missions in a headless engine of its own (built-in
// content, in-memory preferences), places the generator template "_PARAMETERS/MissionGenerator"
// (and the home-base template "_PARAMETERS/BaseLocation", as the base scene would) and lets it
// generate: the campaign kind from the finished missions with "auto", else the given kind. The
// output names the location, campaign and mission index, country, enemy, weather, night, the
// tasks, the squadrons, the reward and the briefing. --write-mission writes the mission as a
// mission record (missions/mission_record_file.hpp) that --mission-record flies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct MissionPrintRequest {
  std::vector<std::string> args;  // nation, mode, campaign, finished missions
  std::optional<int> missionIndex;
  std::uint32_t seed = 1;
  std::string writeMission;  // empty: no record file
};

struct MissionPrint {
  int exitCode = 0;  // 0, 1 when the mission could not be generated, 2 for refused arguments
  std::string text;  // what to print (stdout on success, stderr otherwise), ending in a line break
};

[[nodiscard]] MissionPrint PrintMission(const MissionPrintRequest& request);
