/*
 * Turns the JSON text of a mission record into a MissionRecordFile and then puts that record into
 * the static state of Player, Tutorial and MissionGenerator. Reading collects its faults in the
 * caller's list and yields a record only when none of them was fatal. Applying first loads the
 * location and builds a template for every squadron, the steps that can fail, and only then
 * changes the career, the generator's fields, the squadrons, the tasks and the mission template,
 * in that order. Tasks name their squadrons by index, so the squadron order of the record is kept
 * all the way through.
 */
#include "missions/mission_record_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "core/player.hpp"
#include "core/player_plane.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/json.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/scene/world.hpp"
#include "flight/squadron.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/mission_generator.hpp"
#include "missions/mission_template.hpp"
#include "missions/tutorial.hpp"

namespace {

using Json = nlohmann::json;

// One pass over the record's text: every fault found goes to the list; `fatal` tells whether
// the record can still load.
struct Reader {
  // Refers to the caller's list, so a Reader must not outlive it.
  std::vector<std::string>& problems;
  bool fatal = false;

  // Reading goes on after a refusal, so one pass can report several faults; readRecord looks at
  // `fatal` only at its end.
  void refuse(const std::string& what) {
    problems.push_back(what);
    fatal = true;
  }
  // Leaves `fatal` alone: a record that loads can still come back with entries in the problem
  // list.
  void warn(const std::string& what) {
    eng::log::warn("Mission record: {}", what);
    problems.push_back(what);
  }

  // A whole number, clamped into [lo, hi] with a warning; a wrong type refuses the record.
  std::optional<int> integer(const Json& v, std::string_view key, int lo, int hi) {
    long long n = 0;
    // Unsigned is asked first because the JSON library also counts unsigned numbers as integers,
    // and a value above the signed 64-bit maximum would turn negative if read as signed.
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      n = u > static_cast<std::uint64_t>(std::numeric_limits<long long>::max()) ? std::numeric_limits<long long>::max()
                                                                                : static_cast<long long>(u);
    } else if (v.is_number_integer()) {
      n = v.get<std::int64_t>();
    } else if (v.is_number_float() && std::isfinite(v.get<double>()) &&
               std::trunc(v.get<double>()) == v.get<double>()) {
      // A whole number too long for 64 bits arrives as a floating-point number: clamp it too.
      const double d = std::clamp(v.get<double>(), -9.0e18, 9.0e18);
      // The bound 9.0e18 lies just below the largest long long (about 9.22e18), so this cast is
      // defined. 1e30 becomes 9.0e18 here and then falls to `hi` below; 3.0 passes as 3, while 3.5
      // is refused.
      n = static_cast<long long>(d);
    } else {
      refuse(fmt::format("\"{}\" is not a whole number: {}", key, eng::json::dump(v).substr(0, 40)));
      return std::nullopt;
    }
    if (n < lo || n > hi) {
      // With the range -1 .. 12 of locationID, 15 becomes 12 and -7 becomes -1, each with a
      // warning, and the record still loads.
      const long long c = std::clamp<long long>(n, lo, hi);
      warn(fmt::format("\"{}\" = {} is outside {} .. {}; {} is used", key, n, lo, hi, c));
      n = c;
    }
    return static_cast<int>(n);
  }

  // A missing key or a refused value leaves `out` as it was, so the defaults of MissionRecordFile
  // stand for whatever the text omits.
  void setInt(const Json& obj, std::string_view key, int lo, int hi, int& out) {
    const auto it = obj.find(key);
    if (it == obj.end()) return;
    if (const auto v = integer(*it, key, lo, hi)) out = *v;
  }

  // Numbers are not converted: 0 or 1 in place of false or true refuses the record.
  void setBool(const Json& obj, std::string_view key, bool& out) {
    const auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_boolean()) {
      refuse(fmt::format("\"{}\" is not true or false", key));
      return;
    }
    out = it->get<bool>();
  }

  // Goes through an int so that a missing key keeps the enum's present value. Out-of-range numbers
  // are clamped, not refused, so `lo` and `hi` must enclose valid enumerators only.
  template <class E>
  void setEnum(const Json& obj, std::string_view key, int lo, int hi, E& out) {
    int v = static_cast<int>(out);
    setInt(obj, key, lo, hi, v);
    out = static_cast<E>(v);
  }
};

// Kinds are tested by value instead of being clamped, since a clamped number would silently become
// a different kind. `num` is turned down separately because it is an enumerator but not a kind.
bool validKind(int v) { return v != static_cast<int>(eqType::num) && eng::enumHasValue<eqType>(v); }

// The top-level keys that raise no warning; keys inside tasks and the career are not checked
// against it. "comment" is accepted but never read, which leaves room for notes in a record. A key
// newly read in readRecord belongs here too.
const std::set<std::string_view>& knownKeys() {
  static const std::set<std::string_view> keys = {
      "campaignID", "locationID",   "countryID",   "locationTemplate", "hType",          "areaType",
      "weather",    "nightMission", "enemyNation", "bombersAssist",    "fightersAssist", "usePlane1",
      "usePlane2",  "usePlane3",    "usePlane4",   "useKamikaze",      "customMission",  "customMissionIsTest",
      "reward",     "tasks",        "squadrons",   "career",           "comment"};
  return keys;
}

void readTasks(Reader& r, const Json& list, MissionRecordFile& out) {
  if (!list.is_array()) {
    r.refuse("\"tasks\" is not a list");
    return;
  }
  // The first entry that is not an object ends the list; rows already added do no harm, as the
  // refusal discards the whole record.
  for (const Json& t : list) {
    if (!t.is_object()) {
      r.refuse("a task is not an object");
      return;
    }
    MissionRecordFile::TaskRow row;
    r.setEnum(t, "type", 0, 3, row.type);
    int kind = 0;
    if (const auto it = t.find("eType"); it != t.end()) {
      // The full int range is passed so that the number reaches validKind unchanged, unless it
      // does not fit an int at all.
      if (const auto v = r.integer(*it, "eType", std::numeric_limits<int>::min(), std::numeric_limits<int>::max())) {
        if (!validKind(*v))
          r.refuse(fmt::format("\"eType\" = {} names no unit kind", *v));
        else
          kind = *v;
      }
    }
    row.eType = static_cast<eqType>(kind);
    r.setInt(t, "num", 0, 100000, row.num);
    // -1 stands for a task without a squadron, and 31 is the last index of a full list of 32. A
    // value of 40 is clamped to 31, which readRecord then refuses unless the record really has 32
    // squadrons.
    r.setInt(t, "squadron", -1, 31, row.squadron);
    out.tasks.push_back(row);
  }
}

void readCareer(Reader& r, const Json& c, MissionRecordFile::Career& out) {
  if (!c.is_object()) {
    r.refuse("\"career\" is not an object");
    return;
  }
  r.setInt(c, "nation", 0, 4, out.nation);
  if (const auto it = c.find("mode"); it != c.end()) {
    if (!it->is_string() || (*it != "basic" && *it != "advanced"))
      r.refuse("\"career\".\"mode\" is neither \"basic\" nor \"advanced\"");
    else
      out.advanced = *it == "advanced";
  }
  r.setInt(c, "finishedMissions", 0, std::numeric_limits<int>::max(), out.finishedMissions);
  if (const auto it = c.find("planes"); it != c.end()) {
    if (!it->is_array()) {
      r.refuse("\"career\".\"planes\" is not a list");
      return;
    }
    // Tells an empty list from a missing one: an empty list leaves the player without planes, a
    // missing one leaves the planes as they are after Player::ResetValues.
    out.hasPlanes = true;
    for (const Json& p : *it) {
      if (!p.is_string()) {
        r.refuse("a plane of \"career\".\"planes\" is not a text");
        return;
      }
      out.planes.push_back(p.get<std::string>());
    }
  }
}

std::optional<MissionRecordFile> readRecord(std::string_view text, std::vector<std::string>& problems) {
  const std::optional<Json> doc = eng::json::parse(text);
  if (!doc || !doc->is_object()) {
    problems.emplace_back("the text is not a JSON object");
    return std::nullopt;
  }
  Reader r{problems};
  MissionRecordFile out;
  for (const auto& [key, value] : doc->items())
    if (!knownKeys().contains(key)) r.warn(fmt::format("unknown key \"{}\" is ignored", key));
  const Json& d = *doc;
  r.setInt(d, "campaignID", -1, MissionGenerator::kCampaignKinds - 1, out.campaignID);
  r.setInt(d, "locationID", -1, MissionGenerator::maxLocationAll, out.locationID);
  r.setInt(d, "countryID", 0, std::numeric_limits<int>::max(), out.countryID);
  if (const auto it = d.find("locationTemplate"); it != d.end() && !it->is_string())
    r.refuse("\"locationTemplate\" is not a text");
  else if (it != d.end())
    out.locationTemplate = it->get<std::string>();
  // Also reached by an empty text: the record cannot be applied without a location template.
  if (out.locationTemplate.empty()) r.refuse("\"locationTemplate\" is missing");
  r.setEnum(d, "hType", 0, static_cast<int>(eTerrainH::num) - 1, out.hType);
  r.setEnum(d, "areaType", 0, static_cast<int>(eCondition::num) - 1, out.areaType);
  r.setEnum(d, "weather", 0, static_cast<int>(eWeather::num), out.weather);
  r.setBool(d, "nightMission", out.nightMission);
  r.setInt(d, "enemyNation", 0, 4, out.enemyNation);
  r.setBool(d, "customMission", out.customMission);
  r.setBool(d, "customMissionIsTest", out.customMissionIsTest);
  static constexpr std::array<std::string_view, 7> tokenKeys = {
      "bombersAssist", "fightersAssist", "usePlane1", "usePlane2", "usePlane3", "usePlane4", "useKamikaze"};
  // The order of tokenKeys must match the pointer array in ApplyMissionRecord, because the tokens
  // travel between the two by index alone.
  for (std::size_t i = 0; i < tokenKeys.size(); ++i) r.setBool(d, tokenKeys[i], out.tokens[i]);
  if (const auto it = d.find("reward"); it != d.end()) {
    if (!it->is_array() || it->size() > 4) {
      r.refuse("\"reward\" is not a list of at most four numbers");
    } else {
      for (const Json& v : *it)
        if (const auto n = r.integer(v, "reward", 0, std::numeric_limits<int>::max())) out.reward.push_back(*n);
    }
  }
  if (const auto it = d.find("squadrons"); it != d.end()) {
    if (!it->is_array() || it->size() > 32) {
      r.refuse("\"squadrons\" is not a list of at most 32 objects");
    } else {
      for (const Json& s : *it) {
        if (!s.is_object()) {
          r.refuse("a squadron is not an object");
          break;
        }
        // Kept as raw JSON; the fields are checked only when ApplyMissionRecord builds a template
        // from them.
        out.squadrons.push_back(s);
      }
    }
  }
  if (const auto it = d.find("tasks"); it != d.end()) readTasks(r, *it, out);
  // Has to follow the reading of both lists. With two squadrons, indices -1, 0 and 1 pass and 2 is
  // refused; ApplyMissionRecord indexes its squadron list relying on this.
  for (const MissionRecordFile::TaskRow& t : out.tasks)
    if (t.squadron >= static_cast<int>(out.squadrons.size()))
      r.refuse(fmt::format("a task names squadron {}, which the record does not have", t.squadron));
  if (const auto it = d.find("career"); it != d.end()) readCareer(r, *it, out.career);
  if (r.fatal) return std::nullopt;
  return out;
}

// The squadron's object as a template of one object: its position and rotation, the rest as the
// Squadron's fields.
Json squadronTemplate(const Json& s, std::size_t i) {
  // The object is made inactive, and its name and ID carry the index in the record's list.
  Json object = {{"id", 1}, {"name", fmt::format("Squadron_{}", i)}, {"active", false}};
  Json component = {{"type", "Squadron"}, {"ID", static_cast<int>(i)}};
  // "type" is dropped so that an entry cannot turn the component into something other than a
  // Squadron. An "ID" in the entry replaces the index set above, because it is written later.
  for (const auto& [key, value] : s.items()) {
    if (key == "position" || key == "rotation")
      object[key] = value;
    else if (key != "type")
      component[key] = value;
  }
  object["components"] = Json::array({component});
  return Json{{"objects", Json::array({object})}};
}

}  // namespace

// Being noexcept, it must let nothing escape: an exception that left it would end the program.
std::optional<MissionRecordFile> ReadMissionRecord(std::string_view text, std::vector<std::string>& problems) noexcept {
  try {
    return readRecord(text, problems);
  } catch (...) {
    // The reader checks every type before it reads a value; this is the last guard of its promise.
    problems.emplace_back("the record could not be read");
    return std::nullopt;
  }
}

// Returns false only before the first change to the game state, so a failed call leaves the career
// and the current mission as they were. Any new step that can fail belongs ahead of the career
// block.
bool ApplyMissionRecord(const MissionRecordFile& record, std::vector<std::string>& problems) {
  eng::Resources& res = eng::Resources::current();
  const auto location =
      res.exists<eng::Template>(record.locationTemplate) ? res.load<eng::Template>(record.locationTemplate) : nullptr;
  if (!location) {
    problems.push_back(fmt::format("no location template \"{}\"", record.locationTemplate));
    return false;
  }
  std::vector<std::shared_ptr<eng::Template>> squadrons;
  for (std::size_t i = 0; i < record.squadrons.size(); ++i) {
    std::vector<std::string> found;
    eng::LoadContext ctx;
    ctx.resources = &res;
    ctx.path = fmt::format("squadrons[{}]", i);
    ctx.problems = &found;
    auto tpl = eng::Template::fromJson(squadronTemplate(record.squadrons[i], i), ctx, false);
    // A single reported problem rejects the squadron even when a template came out, so no squadron
    // starts with a field that was misread.
    if (!tpl || !found.empty()) {
      for (std::string& f : found) problems.push_back(std::move(f));
      if (!tpl) problems.push_back(fmt::format("squadrons[{}] is not a squadron", i));
      return false;
    }
    squadrons.push_back(std::move(tpl));
  }

  // The career first: a new career resets the campaign progress and the tokens.
  const MissionRecordFile::Career& c = record.career;
  Player::SetAdvancedMode(c.advanced);
  Player::nation = static_cast<eNation>(c.nation);
  Player::ResetValues();
  // Set after ResetValues, so that the reset cannot undo the record's number.
  Player::finishedMissions = c.finishedMissions;
  Tutorial::SetStep(eTutorial::endTutorialBase);
  if (c.hasPlanes) {
    Player::planes.clear();
    for (const std::string& id : c.planes) {
      auto pp = std::make_shared<PlayerPlane>(id);
      pp->FillAllPilots();
      pp->InitHP();
      Player::AddPlayerPlane(std::move(pp));
    }
  }

  // Init sets the campaign to 0 and the mission indices to zero, so it must run before the
  // record's campaignID is stored.
  MissionGenerator::Init();
  MissionGenerator::campaignID = record.campaignID;
  MissionGenerator::locationID = record.locationID;
  MissionGenerator::countryID = record.countryID;
  MissionGenerator::locationTemplate = location;
  MissionGenerator::hType = record.hType;
  MissionGenerator::areaType = record.areaType;
  MissionGenerator::weather = record.weather;
  MissionGenerator::nightMission = record.nightMission;
  MissionGenerator::enemyNation = static_cast<eNation>(record.enemyNation);
  MissionGenerator::customMission = nullptr;
  if (record.customMission) {
    // A user mission flies its own planes: the career's planes, in order, at their first
    // loadout and level 1.
    auto mission = std::make_shared<CustomMissionData>();
    // Depends on the career block above having put the planes in place already.
    for (const auto& pp : Player::GetPlanesArray())
      if (pp) mission->planes.emplace_back(pp->templateID, 0, 1);
    MissionGenerator::customMission = std::move(mission);
  }
  MissionGenerator::customMissionIsTest = record.customMissionIsTest;
  bool* const tokens[] = {&MissionGenerator::bombersAssist, &MissionGenerator::fightersAssist,
                          &MissionGenerator::usePlane1,     &MissionGenerator::usePlane2,
                          &MissionGenerator::usePlane3,     &MissionGenerator::usePlane4,
                          &MissionGenerator::useKamikaze};
  for (std::size_t i = 0; i < record.tokens.size(); ++i) *tokens[i] = record.tokens[i];
  MissionGenerator::reward = record.reward;
  // Fills the missing amounts with zero, so that all four `eCash` slots exist: {50, 20} becomes
  // {50, 20, 0, 0}, that is 50 gold and 20 silver.
  MissionGenerator::reward.resize(4, 0);

  eng::World& world = eng::World::current();
  MissionGenerator::squadrons.clear();
  for (const auto& tpl : squadrons) {
    eng::SceneObject* o = world.instantiate(*tpl);
    Squadron* s = o ? o->getComponent<Squadron>() : nullptr;
    if (o) world.keepAcrossLoads(*o);
    // Added even when no Squadron was found: an empty slot keeps the later indices in step with
    // the record, which the tasks below rely on.
    MissionGenerator::squadrons.emplace_back(s);
  }
  MissionGenerator::tasks.clear();
  for (const MissionRecordFile::TaskRow& row : record.tasks) {
    Task t;
    t.type = row.type;
    t.eType = row.eType;
    t.num = row.num;
    t.SetKindFlags();
    // The upper bound was checked by readRecord; a record put together in any other way must keep
    // to it as well.
    if (row.squadron >= 0) t.squadron = MissionGenerator::squadrons[static_cast<std::size_t>(row.squadron)];
    MissionGenerator::tasks.push_back(t);
  }

  // What the world reads of the mission's objectives (whether a town stands and on whose side,
  // which structure it is built around) comes from the mission template, so the record makes
  // one from its task rows. It lives across the load of the mission scene, as a user mission's
  // does, and replaces the previous one.
  if (eng::SceneObject* old = MissionGenerator::customMissionObject.get()) world.destroy(old);
  eng::SceneObject* m = world.createObject("RecordMission");
  auto* mt = m->addComponent<MissionTemplate>();
  // Task templates are created in the order of the rows, the same order as `tasks`, so that both
  // lists describe the same objective at the same index.
  for (const MissionRecordFile::TaskRow& row : record.tasks) {
    eng::SceneObject* c = world.createObject("Task");
    c->transform().setParent(&m->transform());
    auto* tt = c->addComponent<TaskTemplate>();
    tt->side = row.type;
    tt->eType = row.eType;
    tt->num = row.num;
  }
  // Called once all the task children are in place under the mission object.
  mt->LoadTasks();
  world.keepAcrossLoads(*m);
  // Remembered here so that the next record applied finds this object and destroys it.
  MissionGenerator::customMissionObject = m;
  MissionGenerator::missionT = mt;
  return true;
}
