/*
 * Generates one mission without the game's screens and hands it back as text with an exit code.
 * The entry point checks the arguments, builds an engine, fills the career and generator statics,
 * places the generator's template and lets it generate. The result is then read back from those
 * same statics, once as lines for people and, on request, once as JSON for a record file. Both
 * readers follow references into loaded templates and the live world, so they run before the
 * statics are released and before the engine goes at return.
 */
#include "missions/print_mission.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/player.hpp"
#include "core/player_plane.hpp"
#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/math/random.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/squadron.hpp"
#include "missions/briefing_generator.hpp"
#include "missions/campaign_template.hpp"
#include "missions/location.hpp"
#include "missions/mission_generator.hpp"
#include "missions/mission_template.hpp"
#include "missions/nation_campaign.hpp"
#include "missions/tutorial.hpp"

namespace {

using Json = nlohmann::json;

// Two codes let a caller tell refused arguments from a generation or record file that failed.
// Refusals are returned before an engine is built.
constexpr int kRefused = 2;
constexpr int kFailed = 1;

std::string lower(std::string_view s) {
  std::string out(s);
  // The parameter is unsigned char because std::tolower is undefined for negative values other
  // than EOF, which a plain char can hold for non-ASCII text.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Reads the whole of t as a decimal integer from lo to hi, or gives none. from_chars skips no
// spaces and takes no plus sign, and the end check refuses trailing text. With the range 0 to 5,
// "3" gives 3, while "3x", " 3", "6" and "" give none. A number too large for int sets ec and is
// refused as well.
std::optional<int> wholeNumber(std::string_view t, int lo, int hi) {
  int n = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || n < lo || n > hi) return std::nullopt;
  return n;
}

// The position in the list is the number later given to Player::SetNation, so the order of the
// names matters: "GER" is lowered, matches at position 3 and gives 3. Text that matches no name
// may still be the number itself, so "3" gives 3 and "5" gives none.
std::optional<int> nationOf(std::string_view text) {
  static constexpr std::string_view kNations[] = {"us", "en", "rus", "ger", "jap"};
  const std::string t = lower(text);
  for (int i = 0; i < 5; ++i)
    if (t == kNations[i]) return i;
  return wholeNumber(t, 0, 4);
}

// A template's resource path as content names it: without the file's extension.
std::string resourcePath(const eng::Template& t) {
  // At most one extension is cut: "units/tank.tpl.json" becomes "units/tank". A path made of
  // nothing but the extension stays whole, so the result is empty only for an empty path.
  std::string p = t.path();
  for (std::string_view ext : {".tpl.json", ".scene.json"})
    if (p.size() > ext.size() && p.compare(p.size() - ext.size(), ext.size(), ext) == 0)
      return p.substr(0, p.size() - ext.size());
  return p;
}

// Two spaces open the text and follow each line break, so the briefing stands apart from the
// unindented labels. A text that ends in a break therefore ends in two spaces.
std::string indented(const std::string& text) {
  std::string out = "  ";
  for (char c : text) {
    out += c;
    if (c == '\n') out += "  ";
  }
  return out;
}

// The squadron as the mission record stores it: its object's pose and its set-up fields.
Json squadronRow(const Squadron& s) {
  const eng::Transform& t = s.object().transform();
  const eng::Vec3 p = t.position();
  const eng::Vec3 r = t.eulerAngles();
  // Enums are stored as plain numbers, so renumbering one changes the meaning of records already
  // written.
  Json row = {{"position", {p.x, p.y, p.z}},
              {"rotation", {r.x, r.y, r.z}},
              {"party", static_cast<int>(s.party)},
              {"numInWaveStart", s.numInWaveStart},
              {"wavesStart", s.wavesStart},
              {"formation", static_cast<int>(s.formation)},
              {"spread", {s.spread.x, s.spread.y, s.spread.z}},
              {"randomXY", s.randomXY},
              {"randomR", s.randomR},
              {"spawnInArea", static_cast<int>(s.spawnInArea)},
              {"onRoad", s.onRoad},
              {"isObjective", s.isObjective},
              {"radioMsg", static_cast<int>(s.radioMsg)},
              {"ace", s.ace}};
  // The key is absent, not empty, for a squadron without a template; a reader has to allow for
  // that.
  if (s.unitTemplate) row["unitTemplate"] = resourcePath(*s.unitTemplate);
  return row;
}

// Packs the generator's statics and the career behind them into one JSON object. Nation and
// finished missions are read from Player, while the mode comes in as an argument.
Json missionRecord(bool advanced) {
  using G = MissionGenerator;
  Json squadrons = Json::array();
  // Empty slots get no row, so slot and row numbers can differ, and index maps the first to the
  // second. Slots A, empty, B give rows A, B and index 0, -1, 1.
  std::vector<int> index(G::squadrons.size(), -1);
  for (std::size_t i = 0; i < G::squadrons.size(); ++i)
    if (const Squadron* s = G::squadrons[i].get()) {
      index[i] = static_cast<int>(squadrons.size());
      squadrons.push_back(squadronRow(*s));
    }
  Json tasks = Json::array();
  for (const Task& t : G::tasks) {
    // A task names its squadron by row, found by comparing object addresses. With the slots above,
    // a task on B stores 1; a task without a squadron, or with one that is in no slot, stores -1.
    int sq = -1;
    for (std::size_t i = 0; i < G::squadrons.size(); ++i)
      if (t.squadron && G::squadrons[i].get() == t.squadron.get()) sq = index[i];
    tasks.push_back(
        {{"type", static_cast<int>(t.type)}, {"eType", static_cast<int>(t.eType)}, {"num", t.num}, {"squadron", sq}});
  }
  // Planes in a state other than fly are left out, and the career gets a planes key only when at
  // least one is left.
  Json planes = Json::array();
  for (const PlayerPlanePtr& pp : Player::planes)
    if (pp && pp->state == ePlaneState::fly) planes.push_back(pp->templateID);
  Json record = {{"comment", "Written by aerodrome --print-mission"},
                 {"campaignID", G::campaignID},
                 {"locationID", G::locationID},
                 {"countryID", G::countryID},
                 {"locationTemplate", G::locationTemplate ? resourcePath(*G::locationTemplate) : std::string()},
                 {"hType", static_cast<int>(G::hType)},
                 {"areaType", static_cast<int>(G::areaType)},
                 {"weather", static_cast<int>(G::weather)},
                 {"nightMission", G::nightMission},
                 {"enemyNation", static_cast<int>(G::enemyNation)},
                 {"reward", G::reward},
                 {"tasks", tasks},
                 {"squadrons", squadrons}};
  Json career = {{"nation", static_cast<int>(Player::nation)},
                 {"mode", advanced ? "advanced" : "basic"},
                 {"finishedMissions", Player::finishedMissions}};
  if (!planes.empty()) career["planes"] = planes;
  record["career"] = career;
  return record;
}

// Builds the printed report from the generator's statics. A missing location, country, unit
// template or reward gets a placeholder word or dash, so its line is still there.
std::string describe() {
  using G = MissionGenerator;
  std::string s;
  const Location* l = G::location.get();
  s += fmt::format("location: {} {}\n", G::locationID, l ? eng::enumName(l->terrainType) : "none");
  // The mission index and the kind name are bounded separately: an ID outside missionID prints -1,
  // and an ID outside the built-in kinds prints "user".
  const int c = G::campaignID;
  const int index =
      c >= 0 && static_cast<std::size_t>(c) < G::missionID.size() ? G::missionID[static_cast<std::size_t>(c)] : -1;
  s += fmt::format("campaign: {} {}, mission {}\n", c,
                   c >= 0 && c < G::kCampaignKinds ? campName[static_cast<std::size_t>(c)] : "user", index);
  const Country* country = G::country.get();
  if (country)
    s += fmt::format("country: {} {}\n", country->countryID, country->countryName);
  else
    s += "country: none\n";
  s += fmt::format("enemy: {}\n", eng::enumName(G::enemyNation));
  s += fmt::format("climate: {}, terrain height: {}\n", eng::enumName(G::areaType), eng::enumName(G::hType));
  s += fmt::format("weather: {}\n", eng::enumName(G::weather));
  s += fmt::format("night: {}\n", G::nightMission ? "yes" : "no");
  s += fmt::format("tasks: {}\n", G::tasks.size());
  // Squadrons are named here by their ID, whereas the record refers to them by row position.
  for (const Task& t : G::tasks) {
    const Squadron* sq = t.squadron.get();
    s += fmt::format("  {} {} num {}{}\n", eng::enumName(t.type), eng::enumName(t.eType), t.num,
                     sq ? fmt::format(" squadron {}", sq->ID) : std::string());
  }
  s += fmt::format("squadrons: {}\n", G::sNum);
  for (const eng::Ref<Squadron>& ref : G::squadrons) {
    const Squadron* sq = ref.get();
    if (!sq) continue;
    const eng::Vec3 p = sq->object().transform().position();
    s += fmt::format("  [{}] {} {} {} x {} at ({}, {}, {})\n", sq->ID, eng::enumName(sq->party),
                     sq->unitTemplate ? resourcePath(*sq->unitTemplate) : "none", sq->numInWaveStart, sq->wavesStart,
                     p.x, p.y, p.z);
  }
  // The slots by cash kind; reputation is the exp slot. A slot beyond the four has no name.
  static constexpr std::string_view kSlots[] = {"gold", "silver", "fuel", "reputation"};
  // Joins amounts with their slot names, zeros included: 100, 0, 5 prints "gold 100, silver 0,
  // fuel 5". Stopping at the shorter of the two lists keeps both lookups in range.
  std::string reward;
  for (std::size_t i = 0; i < G::reward.size() && i < std::size(kSlots); ++i)
    reward += fmt::format("{}{} {}", reward.empty() ? "" : ", ", kSlots[i], G::reward[i]);
  s += fmt::format("reward: {}\n", reward.empty() ? "-" : reward);
  // A custom mission has just its own briefing; otherwise the generated briefing comes first, then
  // a blank line, then the mission's text.
  const std::string briefing =
      G::customMission ? G::GetBriefing() : BriefingGenerator::GetBriefing() + "\n\n" + G::GetBriefing();
  s += "briefing:\n" + indented(briefing) + "\n";
  return s;
}

}  // namespace

// Runs in three stages: refuse bad arguments, generate inside a local engine, then report and
// release. The returned value holds its own strings, so it outlives that engine.
MissionPrint PrintMission(const MissionPrintRequest& request) {
  const std::vector<std::string>& a = request.args;
  if (a.size() != 4) return {kRefused, "--print-mission takes <nation> <mode> <campaign 0-5|auto> <finished>\n"};
  const std::optional<int> nation = nationOf(a[0]);
  if (!nation) return {kRefused, fmt::format("unknown nation \"{}\": use us, en, rus, ger or jap\n", a[0])};
  const std::string mode = lower(a[1]);
  if (mode != "basic" && mode != "advanced")
    return {kRefused, fmt::format("unknown mode \"{}\": use basic or advanced\n", a[1])};
  const bool autoCampaign = lower(a[2]) == "auto";
  // Auto is wrapped as -1 so that an empty optional means nothing but bad text. A typed "-1" is
  // refused, because the range starts at 0.
  const std::optional<int> campaign = autoCampaign ? std::optional<int>(-1) : wholeNumber(a[2], 0, 5);
  if (!campaign) return {kRefused, fmt::format("unknown campaign \"{}\": use 0 to 5 or auto\n", a[2])};
  const std::optional<int> finished = wholeNumber(a[3], 0, std::numeric_limits<int>::max());
  if (!finished) return {kRefused, fmt::format("\"{}\" is not a number of finished missions\n", a[3])};
  if (request.missionIndex && *request.missionIndex < 0)
    return {kRefused, fmt::format("--mission-index {} is negative\n", *request.missionIndex)};

  eng::EngineConfig config;
  config.contentRoots = eng::defaultContentRoots();
  config.seed = request.seed == 0 ? 1 : request.seed;
  config.headless = true;
  config.fakePlatform = true;
  config.fixedDelta = 1.0f / 30.0f;
  // The engine is a local object: the world, the resources and the generator component below live
  // no longer than this call.
  eng::Engine engine(config);
  eng::Random::global().seed(request.seed);

  const bool advanced = mode == "advanced";
  Player::SetAdvancedMode(advanced);
  Player::SetNation(*nation);
  Player::finishedMissions = *finished;
  Tutorial::SetStep(eTutorial::endTutorialBase);
  // Writes to missionID follow Init, and the requested index comes last so that it wins for kind
  // 0. With 7 finished missions, campaign 0 and index 5, the entry is first 3, then 5.
  MissionGenerator::Init();
  // A career load keeps the Tutorial's index at the finished missions, at most 3.
  MissionGenerator::missionID[0] = std::min(*finished, 3);
  const int kind = autoCampaign ? -1 : *campaign;
  if (request.missionIndex && kind >= 0)
    MissionGenerator::missionID[static_cast<std::size_t>(kind)] = *request.missionIndex;

  eng::World& world = engine.world();
  eng::Resources& res = engine.resources();
  // The home base is optional and skipped when its template does not exist, while a missing
  // generator template ends the call with kFailed.
  if (res.exists<eng::Template>("_PARAMETERS/BaseLocation"))
    if (auto base = res.load<eng::Template>("_PARAMETERS/BaseLocation")) world.instantiate(*base);
  const auto tpl = res.exists<eng::Template>(MissionGenerator::kGeneratorTemplate)
                       ? res.load<eng::Template>(MissionGenerator::kGeneratorTemplate)
                       : nullptr;
  eng::SceneObject* o = tpl ? world.instantiate(*tpl) : nullptr;
  MissionGenerator* g = o ? o->getComponent<MissionGenerator>() : nullptr;
  if (!g)
    return {kFailed,
            fmt::format("Mission generation failed: no generator template {}\n", MissionGenerator::kGeneratorTemplate)};
  // With a given kind the start-up only sets the generator up; the choice then generates, as
  // the mission-choice window does.
  g->initOnStart = autoCampaign;
  // With auto the kind is not known from the arguments, so InitCampaignID has to set campaignID
  // before it can select the entry to override. This comes before the frames in which the
  // generator starts.
  if (autoCampaign && request.missionIndex) {
    MissionGenerator::InitCampaignID();
    MissionGenerator::missionID[static_cast<std::size_t>(MissionGenerator::campaignID)] = *request.missionIndex;
  }
  // The frames come before SetCampaign because the generator must be set up before a given kind is
  // chosen.
  engine.runFrame();
  engine.runFrame();
  if (!autoCampaign) MissionGenerator::SetCampaign(kind);

  MissionPrint out;
  // The location is tested first, so a run that lacks both a location and a mission reports the
  // missing location.
  if (!MissionGenerator::locationTemplate || !MissionGenerator::location) {
    out = {kFailed, "Mission generation failed: no location template could be loaded\n"};
  } else if (!MissionGenerator::missionT) {
    out = {kFailed,
           fmt::format("Mission generation failed: campaign {} has no mission\n", MissionGenerator::campaignID)};
  } else {
    out.text = describe();
    if (!request.writeMission.empty()) {
      // Binary mode keeps each line break a single byte on every platform, and trunc replaces an
      // older record of the same name.
      std::ofstream f(request.writeMission, std::ios::binary | std::ios::trunc);
      f << missionRecord(advanced).dump(1) << '\n';
      if (!f) out = {kFailed, fmt::format("Mission generation failed: cannot write {}\n", request.writeMission)};
    }
  }
  // The record holds loaded templates; they must go before the engine's resources do.
  MissionGenerator::resetStatics();
  Player::ReleaseCareerResources();
  return out;
}
