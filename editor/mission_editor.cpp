#include "editor/mission_editor.hpp"

#include "core/player.hpp"
#include "core/save_wrapper.hpp"
#include "core/text_rules.hpp"
#include "missions/custom_campaign_data.hpp"
#include "online/cloud_save_user_session.hpp"

ENG_REFLECT(MissionEditor) {}

void MissionEditor::awake() { instance = this; }

void MissionEditor::onDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void MissionEditor::ScanCampaigns(int startLimit, const std::function<void(int, const std::string&)>& found) {
  int limit = startLimit;
  int highest = 0;
  for (int uid = 0; uid < limit; ++uid) {
    const std::string key = CustomCampaignData::SaveKey(uid);
    if (!SaveWrapper::HasKey(key)) continue;
    found(uid, key);
    if (uid > highest) {
      highest = uid;
      if (limit - uid < 30) limit += 50;
    }
  }
}

std::vector<std::pair<std::string, CloudSave_Save>> MissionEditor::ExportCloudSave() {
  std::vector<std::pair<std::string, CloudSave_Save>> out;
  ScanCampaigns(Player::nextCustomCampaignUID + 50, [&](int, const std::string& key) {
    std::string text = SaveWrapper::GetString(key);
    CloudSave_Properties props = CustomCampaignData::GetSaveCloudProperties(text);
    out.emplace_back(key, CloudSave_Save(std::move(text), std::move(props)));
  });
  return out;
}

void MissionEditor::DeleteAllCampaigns() {
  ScanCampaigns(50, [](int, const std::string& key) { SaveWrapper::DeleteKey(key); });
  SaveWrapper::Save();
}

void MissionEditor::ImportCloudSave(const std::vector<std::pair<std::string, std::string>>& saves) {
  DeleteAllCampaigns();
  for (const auto& [name, text] : saves) SaveWrapper::SetString(name, text);
  SaveWrapper::Save();
}

bool MissionEditor::GetCampaignCloudProperty(int uid, const std::string& propName, std::string& propValue) {
  propValue.clear();
  const std::string name = CustomCampaignData::SaveKey(uid);
  if (!CloudSave_UserSession::cloudSaves.HaveSave(name)) return false;
  for (const auto& [key, value] : CloudSave_UserSession::cloudSaves.GetSaveProperties(name))
    if (textrules::equalsIgnoreCase(key, propName)) {
      propValue = value;
      return true;
    }
  return false;
}

namespace {

bool readInt(const std::string& text, int& val) {
  const auto v = textrules::parseInt(textrules::trim(text));
  if (v) val = *v;
  return v.has_value();
}

bool readFloat(const std::string& text, float& val) {
  const auto v = textrules::parseInvariantNumber(text);
  if (v) val = static_cast<float>(*v);
  return v.has_value();
}

template <typename T, typename Reader>
bool typedProperty(int uid, const char* prop, T& val, Reader read) {
  val = 0;
  std::string text;
  if (!MissionEditor::GetCampaignCloudProperty(uid, prop, text) || text.empty()) return false;
  return read(text, val);
}

}  // namespace

bool MissionEditor::GetCampaignCloudRateDifficultyAvrg(int uid, float& val) {
  return typedProperty(uid, "difficulty_avrg", val, readFloat);
}
bool MissionEditor::GetCampaignCloudRateDifficultyCount(int uid, int& val) {
  return typedProperty(uid, "difficulty_cnt", val, readInt);
}
bool MissionEditor::GetCampaignCloudRateRatingAvrg(int uid, float& val) {
  return typedProperty(uid, "rating_avrg", val, readFloat);
}
bool MissionEditor::GetCampaignCloudRateRatingCount(int uid, int& val) {
  return typedProperty(uid, "rating_cnt", val, readInt);
}
bool MissionEditor::GetCampaignCloudTotalCampaignsCount(int uid, int& val) {
  return typedProperty(uid, "totalgames2_cnt", val, readInt);
}
bool MissionEditor::GetCampaignCloudTotalMissionsCount(int uid, int& val) {
  return typedProperty(uid, "totalgames_cnt", val, readInt);
}
