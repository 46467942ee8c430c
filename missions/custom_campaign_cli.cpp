#include "missions/custom_campaign_cli.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "core/player.hpp"
#include "core/save_wrapper.hpp"
#include "engine/app/engine.hpp"
#include "missions/custom_campaign_data.hpp"

namespace {

// A uid whose key is taken would overwrite a stored campaign; this many are skipped at most
// before the import gives up (the counter is then far behind the store).
constexpr int kUidTries = 1000;

eng::EngineConfig commandConfig(const std::string& file, const std::vector<std::string>& extraContent, bool realStore) {
  eng::EngineConfig config;
  config.contentRoots.push_back(std::filesystem::absolute(file).parent_path());
  for (const std::string& c : extraContent) config.contentRoots.emplace_back(c);
  for (auto& c : eng::defaultContentRoots()) config.contentRoots.push_back(c);
  config.headless = true;
  config.fakePlatform = !realStore;
  return config;
}

// The campaign of the file, or none after printing why it was refused.
std::optional<CustomCampaignData> readCampaign(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) {
    fmt::print(stderr, "Campaign rejected: the file {} cannot be read\n", file);
    return std::nullopt;
  }
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A campaign is one line; the file's own line break is not part of it.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  CustomCampaignData campaign;
  std::string reason;
  if (!campaign.LoadFromString(text, &reason)) {
    fmt::print(stderr, "Campaign rejected: {}\n", reason);
    return std::nullopt;
  }
  return campaign;
}

}  // namespace

int CheckCampaignCommand(const std::string& file, const std::vector<std::string>& extraContent) {
  eng::Engine engine(commandConfig(file, extraContent, false));
  const auto campaign = readCampaign(file);
  if (!campaign) return EXIT_FAILURE;
  fmt::print("{}\n", campaign->StoreToString());
  return EXIT_SUCCESS;
}

int ImportCampaignCommand(const std::string& file, const std::vector<std::string>& extraContent) {
  eng::Engine engine(commandConfig(file, extraContent, true));
  auto campaign = readCampaign(file);
  if (!campaign) return EXIT_FAILURE;
  // The counter lives in the common save; it must be read before a uid is taken from it.
  if (!Player::commonDataInitialized) Player::LoadCommon();
  for (int tries = 0; tries < kUidTries; ++tries) {
    const int uid = Player::GetIncreaseNextCustomCampaignUID();
    if (uid <= 0 || SaveWrapper::HasKey(CustomCampaignData::SaveKey(uid))) continue;
    campaign->campaignUID = uid;
    campaign->Save();
    fmt::print("Campaign stored under {}\n", CustomCampaignData::SaveKey(uid));
    return EXIT_SUCCESS;
  }
  fmt::print(stderr, "Campaign rejected: no free campaign uid after {} tries\n", kUidTries);
  return EXIT_FAILURE;
}
