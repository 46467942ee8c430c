#include "missions/custom_campaign_data.hpp"

#include <vector>

#include "core/player.hpp"
#include "core/text_rules.hpp"
#include "engine/core/log.hpp"
#include "engine/math/random.hpp"
#include "online/cloud_save_utils.hpp"

namespace {

// The field at a position (0-based) read as a whole number; 0 and a warning when it is
// missing or not a number.
int numberField(const std::vector<std::string_view>& fields, std::size_t idx, std::string_view what) {
  if (idx < fields.size())
    if (const auto v = textrules::parseInt(textrules::trim(fields[idx]))) return *v;
  eng::log::warn("Custom campaign: field '{}' missing or not a number, sent as 0", what);
  return 0;
}

}  // namespace

CustomMissionTranslatedText::CustomMissionTranslatedText(std::string text) : editorLang(defLang) {
  lang2text.emplace_back(std::string(defLang), std::move(text));
}

CustomMissionData::CustomMissionData()
    : missionName("New mission"),
      terrainHeightRSeed(eng::Random::global().rangeInclusive(0, 999999)),
      enemyNation(eNation::us) {}

CustomCampaignData::CustomCampaignData() : nation(eNation::en), campaignName("New campaign") {}

CloudSave_Properties CustomCampaignData::GetSaveCloudProperties(const std::string& save) {
  const auto fields = textrules::split(save, '|');
  CloudSave_Properties props;
  props.emplace_back("active", numberField(fields, 3, "active") > 0 ? "1" : "0");
  props.emplace_back("title", CloudSave_Utils::EncodeBase64(fields.size() > 2 ? fields[2] : std::string_view()));
  props.emplace_back("author_difficulty", std::to_string(numberField(fields, 4, "difficulty")));
  props.emplace_back("missions", std::to_string(numberField(fields, 5, "missions")));
  props.emplace_back("nation", std::to_string(numberField(fields, 1, "nation")));
  return props;
}
