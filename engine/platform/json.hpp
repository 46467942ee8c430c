// JSON helpers for server replies and small data files, built on nlohmann::json.
//
// Game code reads JSON from the network and from the player's disk, both of which can be
// broken or hostile, so nothing here throws: failures come back as std::nullopt.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng::json {

// Parses `text` as one JSON value; std::nullopt on any syntax error or trailing garbage.
[[nodiscard]] std::optional<nlohmann::json> parse(std::string_view text);

// Compact text for `value` (no spaces or newlines). Invalid UTF-8 inside strings is replaced
// by U+FFFD instead of throwing.
[[nodiscard]] std::string dump(const nlohmann::json& value);

// Parses an object whose every value is a string, e.g. {"name":"Pilot","rank":"3"}.
// Anything else (not an object, a number or nested value, invalid JSON) gives std::nullopt.
[[nodiscard]] std::optional<std::map<std::string, std::string>> parseStringObject(std::string_view text);

// Writes an object of string values with the keys in the order given (duplicates are written
// as given; readers keep the last one).
[[nodiscard]] std::string dumpStringObject(const std::vector<std::pair<std::string, std::string>>& fields);
// Same, for a map (keys in sorted order).
[[nodiscard]] std::string dumpStringObject(const std::map<std::string, std::string>& fields);

}  // namespace eng::json
