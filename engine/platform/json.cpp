/*
 * Wraps nlohmann::json so that bad input gives an empty optional and bad UTF-8 is replaced on
 * output. Both dumpStringObject() overloads share dumpFields(), and parseStringObject() builds on
 * parse().
 */
#include "engine/platform/json.hpp"

namespace eng::json {
namespace {

std::string quoted(const std::string& s) {
  return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The object is written by hand because nlohmann::json sorts keys and keeps one of each, which
// would lose the caller's order and duplicates.
template <class Fields>
std::string dumpFields(const Fields& fields) {
  std::string out = "{";
  bool first = true;
  for (const auto& [key, value] : fields) {
    if (!first) out.push_back(',');
    first = false;
    out += quoted(key);
    out.push_back(':');
    out += quoted(value);
  }
  out.push_back('}');
  return out;
}

}  // namespace

std::optional<nlohmann::json> parse(std::string_view text) {
  try {
    nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    // With exceptions off, a syntax error yields a discarded value. The valid text "null" is not
    // discarded and returns a JSON null.
    if (value.is_discarded()) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    // Parsing with exceptions off still allocates; running out of memory is the only way here.
    return std::nullopt;
  }
}

std::string dump(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::map<std::string, std::string>> parseStringObject(std::string_view text) {
  auto value = parse(text);
  if (!value || !value->is_object()) return std::nullopt;
  std::map<std::string, std::string> out;
  for (auto& [key, item] : value->items()) {
    // One non-string value rejects the whole object, while "{}" gives an empty map.
    if (!item.is_string()) return std::nullopt;
    out.emplace(key, item.get<std::string>());
  }
  return out;
}

std::string dumpStringObject(const std::vector<std::pair<std::string, std::string>>& fields) {
  return dumpFields(fields);
}

std::string dumpStringObject(const std::map<std::string, std::string>& fields) { return dumpFields(fields); }

}  // namespace eng::json
