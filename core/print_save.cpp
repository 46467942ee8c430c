/*
 * Carries out the save commands of the command line: describing a stored career, writing a save
 * file into the store and picking a career before play. PrintSave and ImportSaves check their
 * input first, then start a local headless engine for the store and the career state, and return
 * an exit code with the text to print. ParseCareerChoice starts nothing and ChooseCareer needs an
 * engine already running. The career itself passes through static state of Player, Premium and
 * Achievements, so describing it has to happen after a load and before the release.
 */
#include "core/print_save.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <optional>

#include "core/achievements.hpp"
#include "core/player.hpp"
#include "core/player_report.hpp"
#include "core/premium.hpp"
#include "core/save_wrapper.hpp"
#include "engine/app/engine.hpp"
#include "engine/platform/files.hpp"

namespace {

// Exit code 1 also covers a file that ImportSaves turns down; 2 is kept for a nation or mode that
// does not parse.
constexpr int kNoSave = 1;
constexpr int kRefused = 2;
// Indexed by the nation number in PrintSave, so the order must follow that numbering: 2 prints as
// "rus".
constexpr std::string_view kNations[] = {"us", "en", "rus", "ger", "jap"};
constexpr int kNationCount = 5;

// The field names of a GameplayCloudSave: the common record, then the nation saves by mode.
std::string nationField(int n, bool advanced) { return "nation_" + std::to_string(n) + (advanced ? "" : "_basic"); }

// Names must match exactly: "nation_4" and "nation_4_basic" are known, "nation_5" and "nation_04"
// are not.
bool isKnownField(const std::string& key) {
  if (key == "common") return true;
  for (bool advanced : {false, true})
    for (int n = 0; n < kNationCount; ++n)
      if (key == nationField(n, advanced)) return true;
  return false;
}

// A token or booster kind by its name, or its number when it has none.
template <class E>
std::string kindName(E kind) {
  const std::string_view name = eng::enumName(kind);
  return name.empty() ? std::to_string(static_cast<int>(kind)) : std::string(name);
}

}  // namespace

// Reads only what is in memory, so a career must have been loaded or begun first. An empty list
// prints as "none", which keeps the number of lines the same for every career.
std::string DescribeEconomyExtras() {
  std::string s;
  std::string kinds;
  for (int k = 1; k < static_cast<int>(eToken::num); ++k) {
    const int count = Premium::GetTokenCount(static_cast<eToken>(k));
    if (count <= 0) continue;
    kinds += fmt::format("{}{} {}", kinds.empty() ? "" : ", ", kindName(static_cast<eToken>(k)), count);
  }
  // The total is asked of Premium separately and not summed from the loop, so a kind skipped above
  // does not lower it.
  s += fmt::format("Tokens: {} ({})\n", Premium::GetAllTokensCount(), kinds.empty() ? "none" : kinds);
  std::string boosters;
  for (const BoosterPtr& b : Premium::boosters) {
    // Empty slots and boosters that have run out are left out of the list.
    if (!b || b->Expired()) continue;
    boosters += fmt::format("{}{} {} min", boosters.empty() ? "" : ", ", kindName(static_cast<eBooster>(b->type)),
                            b->TimeToEnd());
  }
  s += fmt::format("Boosters: {}\n", boosters.empty() ? "none" : boosters);
  s += fmt::format("Gold bank: {}\n", Premium::bank);
  s += fmt::format(
      "Achievement counters: fighters {}, bombers {}, ships {}, vehicles {}, structures {}, solo missions {}\n",
      Achievements::destroyedFighters, Achievements::destroyedBombers, Achievements::destroyedShips,
      Achievements::destroyedVechicles, Achievements::destroyedStructures, Achievements::finishedMissionsSolo);
  return s;
}

std::optional<std::string> GameplaySaveProblem(const std::string& text) {
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return std::string("it is not JSON");
  if (!j.is_object()) return std::string("it is not a JSON object");
  bool anyKnown = false;
  const std::string version = std::to_string(Player::saveVer);
  // Stops at the first problem found. The text check comes before the name check, so an unknown
  // field is ignored only if its value is a string; a number there turns the whole file down.
  for (const auto& [key, value] : j.items()) {
    if (!value.is_string()) return fmt::format("the save \"{}\" is not a text", key);
    if (!isKnownField(key)) continue;
    // Set before the empty check below, so a file with nothing but an empty common record still
    // passes.
    anyKnown = true;
    const auto& save = value.get_ref<const std::string&>();
    // Every record begins with its save version; an empty common record stands for none yet.
    if (save.empty() && key == "common") continue;
    // With a text like "7;120;3" this gives "7". Without a semicolon the whole text is compared,
    // and an empty nation save gives an empty version, which never matches.
    const std::string first = save.substr(0, save.find(';'));
    if (first != version)
      return fmt::format("the save \"{}\" has save version \"{}\", this build reads version {}", key, first, version);
  }
  if (!anyKnown) return std::string("it holds no common record and no nation save");
  return std::nullopt;
}

SavePrint ImportSaves(const std::filesystem::path& file) {
  std::error_code ec;
  std::ifstream in(file, std::ios::binary);
  // Some platforms let a directory be opened as a stream, hence the second test. Passing the error
  // code keeps it from throwing when the path cannot be examined.
  if (!in || !std::filesystem::is_regular_file(file, ec))
    return {kNoSave, fmt::format("--import-saves: \"{}\" cannot be read\n", file.string())};
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return {kNoSave, fmt::format("--import-saves: \"{}\" cannot be read\n", file.string())};
  // Checked before the engine starts, so a file that fails here never reaches the store.
  if (const auto problem = GameplaySaveProblem(text))
    return {kNoSave,
            fmt::format("--import-saves: \"{}\" is not importable: {}; nothing changed\n", file.string(), *problem)};

  eng::EngineConfig config;
  config.contentRoots = eng::defaultContentRoots();
  config.seed = 1;
  config.headless = true;
  eng::Engine engine(config);
  if (!Player::ImportGameplayCloudSave(text))
    return {kNoSave, fmt::format("--import-saves: \"{}\" was refused by the import; nothing changed\n", file.string())};
  std::string names;
  // Parsed again because the check above hands back only a problem, not the parsed object. The
  // keys come out in alphabetical order, for example "common, nation_0, nation_0_basic".
  const auto j = nlohmann::json::parse(text, nullptr, false);
  for (const auto& [key, value] : j.items())
    if (isKnownField(key)) names += (names.empty() ? "" : ", ") + key;
  // The engine is a local and ends on return, so the career's resources have to be let go before
  // that.
  Player::ReleaseCareerResources();
  return {0, fmt::format("Imported {} from \"{}\" into {}\n", names, file.string(),
                         eng::files::persistentDataPath().string())};
}

// The nation is checked first, so when both words are wrong only the nation is reported. On
// success `why` is left as it was; its messages carry no line break, unlike those of PrintSave.
std::optional<CareerChoice> ParseCareerChoice(std::string_view nation, std::string_view mode, std::string& why) {
  const std::optional<int> n = ParseNationArgument(nation);
  if (!n) {
    why = fmt::format("unknown nation \"{}\": use us, en, rus, ger or jap", nation);
    return std::nullopt;
  }
  const std::optional<bool> advanced = ParseModeArgument(mode);
  if (!advanced) {
    why = fmt::format("unknown mode \"{}\": use basic or advanced", mode);
    return std::nullopt;
  }
  return CareerChoice{*n, *advanced};
}

// The order matters: setting the nation loads the career of the current mode, so the mode must be
// set before it, and the achievements are rebuilt from the career that results.
void ChooseCareer(const CareerChoice& choice) {
  Player::SetAdvancedMode(choice.advanced);
  Player::SetNation(choice.nation);
  Achievements::Init_FromInitNationOnClick();
}

SavePrint PrintSave(std::string_view nation, std::string_view mode) {
  const std::optional<int> n = ParseNationArgument(nation);
  if (!n) return {kRefused, fmt::format("unknown nation \"{}\": use us, en, rus, ger or jap\n", nation)};
  const std::optional<bool> isAdvanced = ParseModeArgument(mode);
  if (!isAdvanced) return {kRefused, fmt::format("unknown mode \"{}\": use basic or advanced\n", mode)};
  const bool advanced = *isAdvanced;
  const std::string_view m = advanced ? "advanced" : "basic";

  eng::EngineConfig config;
  config.contentRoots = eng::defaultContentRoots();
  config.seed = 1;  // a save that needs mending reads the same on every run
  config.headless = true;
  eng::Engine engine(config);

  const std::string_view name = kNations[static_cast<std::size_t>(*n)];
  const std::string key = Player::GetSaveKey(static_cast<eNation>(*n), advanced);
  // Tested apart from the load so that a career never stored and one that cannot be read give
  // different messages, both with exit code 1.
  if (!SaveWrapper::HasKey(key))
    return {kNoSave, fmt::format("No stored career of {} in {} mode in {}\n", name, m,
                                 eng::files::persistentDataPath().string())};
  // The nation is set directly: choosing it the usual way would begin a new career where the
  // stored one does not read, and that new career must not be printed as if it were stored.
  Player::SetAdvancedMode(advanced);
  Player::nation = static_cast<eNation>(*n);
  // Load takes the mode and nation set just above, so both must be in place by now.
  if (!Player::Load()) {
    Player::ReleaseCareerResources();
    return {kNoSave, fmt::format("The stored career of {} in {} mode cannot be read (another save version, no "
                                 "planes or a broken text)\n",
                                 name, m)};
  }
  // The text is complete before the release below, so nothing in it depends on the career staying
  // in memory.
  SavePrint out{0, DescribeCareer() + DescribeEconomyExtras()};
  // The career's planes hold templates of this engine's resources; they go first.
  Player::ReleaseCareerResources();
  return out;
}
