#include "core/print_save.hpp"

#include <fmt/format.h>

#include <optional>

#include "core/player.hpp"
#include "core/player_report.hpp"
#include "core/save_wrapper.hpp"
#include "engine/app/engine.hpp"
#include "engine/platform/files.hpp"

namespace {

constexpr int kNoSave = 1;
constexpr int kRefused = 2;
constexpr std::string_view kNations[] = {"us", "en", "rus", "ger", "jap"};

}  // namespace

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
  if (!SaveWrapper::HasKey(key))
    return {kNoSave, fmt::format("No stored career of {} in {} mode in {}\n", name, m,
                                 eng::files::persistentDataPath().string())};
  // The nation is set directly: choosing it the usual way would begin a new career where the
  // stored one does not read, and that new career must not be printed as if it were stored.
  Player::SetAdvancedMode(advanced);
  Player::nation = static_cast<eNation>(*n);
  if (!Player::Load()) {
    Player::ReleaseCareerResources();
    return {kNoSave, fmt::format("The stored career of {} in {} mode cannot be read (another save version, no "
                                 "planes or a broken text)\n",
                                 name, m)};
  }
  SavePrint out{0, DescribeCareer()};
  // The career's planes hold templates of this engine's resources; they go first.
  Player::ReleaseCareerResources();
  return out;
}
