/*
 * Builds a plain-text account of one career from the shared state of Player, MissionGenerator and
 * Tutorial. PrintCareer checks its two arguments, starts a headless engine, selects mode and
 * nation and then hands over to DescribeCareer. DescribeCareer selects nothing itself, so the
 * career must be set before it is called, and it ends after the heading when none has begun.
 * Stored numbers become words through name tables, and a number outside its table prints as "?".
 */
#include "core/player_report.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/player.hpp"
#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "flight/plane_body.hpp"
#include "missions/mission_generator.hpp"
#include "missions/tutorial.hpp"

namespace {

// In this and the following tables an entry's position is the number it labels, so reordering one
// changes the meaning of the report without any error.
constexpr const char* kCashNames[] = {"gold", "silver", "fuel", "reputation"};
constexpr const char* kBuildingNames[] = {"hangar", "workshop", "barracks", "fuelTank", "baloon", "aa"};
constexpr const char* kSkillNames[] = {
    "baseCosts",  "repairCosts", "raiseStructureCosts", "trainingCosts", "missionGold", "missionSilver",
    "missionExp", "missionFuel", "silverPrice",         "fuelPrice",     "goldPrice"};
constexpr const char* kPlaneStates[] = {"stayInBase", "fly", "damaged"};
constexpr const char* kPilotStates[] = {"ready", "inPlane", "wounded"};
constexpr const char* kPilotSkills[] = {"fighterPilot", "bomberPilot", "gunner", "bombardier"};
constexpr const char* kClimates[] = {"england", "europe", "tropical", "winter", "desert"};
// The sixth entry gives value 5 a printable name; ParseNationArgument compares only the first
// five, so "num" is not accepted as a nation.
constexpr const char* kNations[] = {"us", "en", "rus", "ger", "jap", "num"};

template <std::size_t N>
const char* nameOf(const char* const (&names)[N], int i) {
  // N comes from the array itself, so the bound follows the table: plane state 3 is past the three
  // names and prints "?".
  return i >= 0 && i < static_cast<int>(N) ? names[i] : "?";
}

template <std::size_t N>
std::string list(const char* const (&names)[N], const std::vector<int>& values) {
  std::string out;
  // The values set the length, not the names: cash of 5 and 200 prints "gold 5, silver 200", and
  // surplus values appear under "?".
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ", ";
    out += fmt::format("{} {}", i < N ? names[i] : "?", values[i]);
  }
  return out;
}

std::string joined(const std::vector<int>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? " " : "") + std::to_string(values[i]);
  // The dash keeps an empty list visible, so a plane without an upgrade list differs from one with
  // six zeros.
  return out.empty() ? "-" : out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // Taking unsigned char matters, because std::tolower is undefined for the negative values a
  // plain char can hold.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

std::optional<int> ParseNationArgument(std::string_view text) {
  const std::string t = lower(text);
  for (int i = 0; i < 5; ++i)
    if (t == kNations[i]) return i;
  int n = -1;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  // The whole text has to be the number: "3" passes, "3x" fails because parsing stops early, and
  // "-1" and "5" fail the range.
  if (!t.empty() && ec == std::errc() && end == t.data() + t.size() && n >= 0 && n <= 4) return n;
  return std::nullopt;
}

std::optional<bool> ParseModeArgument(std::string_view text) {
  const std::string m = lower(text);
  if (m == "basic") return false;
  if (m == "advanced") return true;
  return std::nullopt;
}

std::string DescribeCareer() {
  std::string s;
  const int nation = static_cast<int>(Player::nation);
  s += fmt::format("Career: {} ({}), {} mode\n", nameOf(kNations, nation), Player::GetNationID(),
                   Player::advancedMode ? "advanced" : "basic");
  // Everything below reads values of a running career, so the report ends here without one.
  if (!Player::initialized) return s + "No career has begun.\n";
  s += "Resources: " + list(kCashNames, Player::cash) + "\n";
  s += fmt::format("Fuel capacity: {}\n", Player::GetFuelCapacity());
  s += "Structures: " + list(kBuildingNames, Player::structures) + "\n";
  s += "Commander skills: " + list(kSkillNames, Player::skills) + "\n";
  s += fmt::format("Finished missions: {}\n", Player::finishedMissions);
  s += fmt::format("Tutorial step: {}\n", Tutorial::step);
  const int climate = static_cast<int>(MissionGenerator::areaType);
  s += fmt::format("Climate: {} ({})\n", nameOf(kClimates, climate), climate);
  s += fmt::format("Campaign: {}, next missions {}\n", MissionGenerator::campaignID,
                   joined(MissionGenerator::missionID));
  // Only the three prices are read from Player. The amounts 1, 5 and 50 are fixed text and must be
  // edited by hand if the exchange rules change.
  s += fmt::format("Exchange: 1 gold -> {} silver, 5 silver -> {} fuel, 1 gold -> {} fuel, 5 reputation -> 50 silver\n",
                   Player::SilverPrice(), Player::FuelPrice(), Player::GoldFuelPrice());
  s += fmt::format("Nations' bank: {}\n", Player::GetBankNationsExchangeGold());
  s += fmt::format("Open plane upgrades: {}\n", Player::GetPossibleToDoPlanesUpgradesCount());

  s += fmt::format("Planes: {}\n", Player::GetPlanesCount());
  // Empty slots are listed too, so the number in brackets stays the plane's index, the one the
  // pilot list refers to.
  for (int i = 0; i < Player::GetPlanesCount(); ++i) {
    const PlayerPlanePtr& p = Player::planes[static_cast<std::size_t>(i)];
    if (!p) {
      s += fmt::format("  [{}] empty slot\n", i);
      continue;
    }
    const PlaneBody* body = p->GetPlaneBody();
    s += fmt::format("  [{}] {} \"{}\": {}, HP {}/{}, livery {}, upgrades {}, seats {}", i, p->templateID, p->GetName(),
                     nameOf(kPlaneStates, static_cast<int>(p->state)), p->HP, p->GetMaxHP(), p->colorID,
                     joined(p->upgrades), joined(p->pilotsI));
    // Price, flight figures, fuel and repair need the data sheet; without it the line still shows
    // what the record itself holds.
    if (body) {
      s += fmt::format(", price {} gold, {} km/h, climb {} m/s, turn {}, sortie fuel {}, repair {} silver",
                       body->GetPrice(), body->maxSpeed_kmh, body->climbing_ms, body->turnSpeed, p->GetFuel(),
                       p->RepairCost());
    } else {
      s += ", no plane template";
    }
    s += "\n";
  }

  s += fmt::format("Pilots: {}\n", Player::GetPilotsCount());
  for (int i = 0; i < Player::GetPilotsCount(); ++i) {
    const PilotPtr& p = Player::pilots[static_cast<std::size_t>(i)];
    if (!p) {
      s += fmt::format("  [{}] empty slot\n", i);
      continue;
    }
    std::string skills;
    for (int k = 0; k < Pilot::kSkillCount; ++k)
      skills += fmt::format("{}{} {}", k ? ", " : "", kPilotSkills[k], p->GetSkill(k));
    std::string seat;
    // The plane is found by the pilot's address but the seat by index i, which works because seats
    // store positions in Player::pilots. A pilot in no plane gets no seat text.
    if (PlayerPlanePtr plane = Player::GetPlayerPlaneWithPilot(p.get()))
      seat = fmt::format(" (plane {} seat {})", Player::GetPlaneIndex(plane.get()), plane->GetPilotIndex(i));
    s += fmt::format("  [{}] {}: seed {}, {}, {}{}, recruit price {} gold\n", i, p->GetName(), p->textureID, skills,
                     nameOf(kPilotStates, static_cast<int>(p->GetState())), seat, p->RecruitPrice());
  }
  return s;
}

CareerPrint PrintCareer(std::string_view nation, std::string_view mode) {
  const std::optional<int> n = ParseNationArgument(nation);
  if (!n) return {false, fmt::format("unknown nation \"{}\": use us, en, rus, ger or jap\n", nation)};
  const std::optional<bool> advanced = ParseModeArgument(mode);
  // This tests whether a mode was recognised, not which one: "basic" gives a present value of
  // false and passes.
  if (!advanced) return {false, fmt::format("unknown mode \"{}\": use basic or advanced\n", mode)};

  eng::EngineConfig config;
  config.contentRoots = eng::defaultContentRoots();
  config.seed = 1;  // the same text on every run
  config.headless = true;
  config.fakePlatform = true;
  // Stays in scope until the text is complete, since DescribeCareer still loads plane templates
  // while it writes.
  eng::Engine engine(config);

  // Nation and mode together pick the career, so both must be set before DescribeCareer reads
  // anything.
  Player::SetAdvancedMode(*advanced);
  Player::SetNation(*n);
  return {true, DescribeCareer()};
}
