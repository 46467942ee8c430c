/*
 * Keeps the campaigns made in the editor in the key-value store and moves them to and from cloud
 * saves. Listing, export and wholesale deletion all go through ScanCampaigns, which hands each
 * stored key to a callback. InitCampaigns belongs before the first save of a new campaign, since
 * it lifts the player's uid counter that SaveCampaign draws from. The statistics getters read the
 * session's cloud copy instead of the store and share one typed lookup.
 */
#include "editor/mission_editor.hpp"

#include <algorithm>

#include "core/player.hpp"
#include "core/save_wrapper.hpp"
#include "core/text_rules.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/mission_template.hpp"
#include "online/cloud_save_user_session.hpp"

ENG_REFLECT(MissionEditor) {}

void MissionEditor::awake() {
  instance = this;
  // A campaign assigned before awake is kept; otherwise a placeholder stands in, so the editor has
  // an object to work on.
  if (!campaign) {
    campaign = std::make_shared<CustomCampaignData>();
    campaign->campaignUID = -1;
  }
}

// Rebuilds the list with new objects, so `campaign` and other holders keep the old ones. With the
// counter at 5 and a highest uid of 7 the counter becomes 8; a highest uid of 4 leaves it at 5.
// The addition saturates, so the largest int does not wrap to a negative uid.
void MissionEditor::InitCampaigns() {
  campaigns.clear();
  int highest = 0;
  ScanCampaigns(Player::nextCustomCampaignUID + 50, [&](int uid, const std::string&) {
    highest = std::max(highest, uid);
    // A text that cannot be read is logged by Load and left in the store untouched; it is not
    // listed, so no editor save can replace it, and its uid still raises the counter below.
    auto c = std::make_shared<CustomCampaignData>();
    if (c->Load(uid)) campaigns.push_back(std::move(c));
  });
  // uid 0 never raises the counter.
  if (highest > 0 && highest >= Player::nextCustomCampaignUID)
    Player::SetNextCustomCampaignUIDValue(eng::saturatingAdd(highest, 1));
}

void MissionEditor::SetChanged() {
  if (campaign) campaign->changed = true;
}

bool MissionEditor::SaveCampaign(CustomCampaignData& campaign) {
  if (!campaign.stored) {
    // The counter normally points past every stored key (InitCampaigns raises it), but a key
    // the scan could not reach, or a counter reset by hand, must not be overwritten: skip taken
    // uids, a bounded number of times.
    constexpr int kUidTries = 1000;
    // -1 means that no free uid has been found yet. Each try asks the counter for another value
    // and passes over one that is 0 or less or whose key exists, so a new campaign never gets uid
    // 0.
    int uid = -1;
    for (int tries = 0; tries < kUidTries && uid < 0; ++tries) {
      const int next = Player::GetIncreaseNextCustomCampaignUID();
      if (next > 0 && !SaveWrapper::HasKey(CustomCampaignData::SaveKey(next))) uid = next;
    }
    if (uid < 0) {
      eng::log::error("Custom campaign not saved: no free campaign uid after {} tries", kUidTries);
      return false;
    }
    // Set before the comparison and the save below, because the key of both comes from this uid.
    campaign.campaignUID = uid;
  }
  // An edit the store did not hold yet makes the local saves newer than the cloud copy; the
  // common record goes into the same flush as the campaign.
  if (SaveWrapper::GetString(CustomCampaignData::SaveKey(campaign.campaignUID)) != campaign.StoreToString()) {
    // The comparison has to come before Save(): afterwards the stored text would be the new one
    // and the edit would not be counted.
    Player::RaiseChangesCounter();
    Player::SaveCommon();
  }
  campaign.Save();
  campaign.stored = true;
  campaign.changed = false;
  return true;
}

// Leaves `campaigns` as it is; taking the entry out of the list is up to the caller.
void MissionEditor::DeleteCampaign(CustomCampaignData& campaign) {
  if (!campaign.stored) return;
  SaveWrapper::DeleteKey(CustomCampaignData::SaveKey(campaign.campaignUID));
  SaveWrapper::Save();
  // A later SaveCampaign of this same object therefore draws a fresh uid instead of returning to
  // the deleted key.
  campaign.stored = false;
}

// Each call adds another object to the current world, and nothing here removes an earlier one. The
// template's task list and the children are built in the same loop, so entry i of the list is the
// child named i.
MissionTemplate* MissionEditor::FillMissionTemplate(const CustomMissionData& mission) {
  eng::World& world = eng::World::current();
  eng::SceneObject* root = world.createObject("customMission");
  auto* templ = root->addComponent<MissionTemplate>();
  templ->briefing.clear();
  templ->bombs = false;
  for (std::size_t i = 0; i < mission.tasks.size(); ++i) {
    const CustomMissionTask& task = mission.tasks[i];
    eng::SceneObject* child = world.createObject(std::to_string(i));
    child->transform().setParent(&root->transform(), false);
    auto* t = child->addComponent<TaskTemplate>();
    t->side = task.type;
    t->eType = task.eqKind;
    t->num = task.count;
    t->waves = task.waves;
    templ->tasks.emplace_back(child);
  }
  return templ;
}

void MissionEditor::onDestroy() {
  // Only the registered controller clears the pointer; if another one has already run awake(), its
  // registration stays.
  if (instance.get() == this) instance = nullptr;
}

// Uids come in rising order, so each find above 0 is a new highest. With a limit of 50, a find at
// uid 20 leaves it alone (50 - 20 = 30), while one at 21 moves it to 100. Uid 0 is reported but
// never moves the limit. The scan does not look at a key again after the callback, so the callback
// may delete it.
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
    // The properties are derived from the text, so this has to come before the text is moved into
    // the save.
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
  // Without this, local campaigns that are absent from `saves` would survive the import beside the
  // new ones.
  DeleteAllCampaigns();
  for (const auto& [name, text] : saves) SaveWrapper::SetString(name, text);
  SaveWrapper::Save();
}

// Returns true for a property that exists with an empty value; typedProperty turns that case into
// false. On false, propValue is empty.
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

// Leaves `val` untouched when the text is not an integer, so the 0 set by typedProperty remains.
// Surrounding blanks are accepted: " 12 " gives 12.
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

// Shared by the getters below, which supply only a property name and a reader. The output is
// cleared first, so a missing save, a missing property and unreadable text all leave 0; only the
// return value tells these from a real 0.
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
// This name differs from the missions property below only by the 2; swapping them would still
// compile and return plausible numbers.
bool MissionEditor::GetCampaignCloudTotalCampaignsCount(int uid, int& val) {
  return typedProperty(uid, "totalgames2_cnt", val, readInt);
}
bool MissionEditor::GetCampaignCloudTotalMissionsCount(int uid, int& val) {
  return typedProperty(uid, "totalgames_cnt", val, readInt);
}
