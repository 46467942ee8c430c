// MissionEditor: the editor scene's controller and, through its class operations, the store of
// the campaigns made in the editor.
//
// There is no list of stored campaigns: each lives under "Custom_<uid>" in the encrypting store,
// and every operation that needs all of them scans the uids upward from 0. The scan limit starts
// at a start value and grows by 50 whenever a campaign is found above every earlier find and
// less than 30 below the limit, so gaps of up to 50 unused uids are crossed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/reflect.hpp"
#include "online/cloud_save_saves.hpp"

class CustomCampaignData;
class CustomMissionData;
class MissionTemplate;

class MissionEditor : public eng::Component {
  ENG_COMPONENT(MissionEditor, eng::Component)
 public:
  // The editor scene's controller while that scene runs; none elsewhere.
  static inline eng::Ref<MissionEditor> instance;

  // Limits of a user mission and a user campaign; every reader and editing operation uses these.
  static constexpr int maxTasks = 6;
  static constexpr int maxTaskObjectsCount = 10;  // a task's count is 1 to this
  static constexpr int maxTaskWavesCount = 10;    // a task's waves are 1 to this
  static constexpr int maxPlanes = 12;
  static constexpr int maxPlaneLevel = 5;  // a plane's level is 1 to this
  static constexpr int maxMissionsInCampaign = 20;
  // Least weight of the destroy tasks of a valid mission, and of destroy and ignore-enemy tasks
  // together; a town structure target weighs activeEnemiesCountInStructures.
  static constexpr int minMainTaskActiveEnemiesOnMissionCount = 10;
  static constexpr int minTotalActiveEnemiesOnMissionCount = 15;
  static constexpr int activeEnemiesCountInStructures = 5;

  // The campaigns stored on this device, in uid order after InitCampaigns().
  std::vector<std::shared_ptr<CustomCampaignData>> campaigns;
  // The campaign being edited (a placeholder with uid -1 while none is selected) and its mission
  // being edited (none while the campaign has none).
  std::shared_ptr<CustomCampaignData> campaign;
  std::shared_ptr<CustomMissionData> mission;

  // Fills `campaigns` with every stored campaign the scan finds (start limit
  // Player.nextCustomCampaignUID + 50), then raises the counter past the highest uid found so
  // that a new campaign never takes a stored one's key. A text that cannot be read is logged
  // and left out of the list, but its uid still counts.
  void InitCampaigns();
  // Marks the campaign being edited as changed.
  void SetChanged();
  // Stores a campaign: one read from the store (or saved before) goes back under its own key,
  // uid 0 included; one never stored takes the next free uid from the career's counter first.
  // A text that differs from the stored one raises the career's change counter, so that the
  // cloud sees the local saves as newer. False, with nothing written, when the counter yields no
  // free uid.
  static bool SaveCampaign(CustomCampaignData& campaign);
  // Deletes a stored campaign's key and flushes; a campaign never stored leaves the store alone.
  static void DeleteCampaign(CustomCampaignData& campaign);
  // A new scene object "customMission" with a MissionTemplate (no fixed briefing, no bombs)
  // whose children "0", "1", ... carry one TaskTemplate per task of the mission, in task order.
  static MissionTemplate* FillMissionTemplate(const CustomMissionData& mission);

  // Every stored campaign as (save name, cloud save): the key, its text and its cloud
  // properties, in scan order. The scan starts with the limit Player.nextCustomCampaignUID + 50.
  [[nodiscard]] static std::vector<std::pair<std::string, CloudSave_Save>> ExportCloudSave();
  // Deletes every stored campaign, then stores each text under its save name; one flush.
  static void ImportCloudSave(const std::vector<std::pair<std::string, std::string>>& saves);
  // Deletes every stored campaign found by a scan with the fixed start limit 50; one flush.
  static void DeleteAllCampaigns();

  // Community statistics of an own campaign from the session's cloud copy: the first property
  // of the cloud save "Custom_<uid>" whose name equals propName (case ignored).
  static bool GetCampaignCloudProperty(int uid, const std::string& propName, std::string& propValue);
  // Typed forms: the output is 0 unless the property exists, is not empty and reads as the type.
  static bool GetCampaignCloudRateDifficultyAvrg(int uid, float& val);
  static bool GetCampaignCloudRateDifficultyCount(int uid, int& val);
  static bool GetCampaignCloudRateRatingAvrg(int uid, float& val);
  static bool GetCampaignCloudRateRatingCount(int uid, int& val);
  static bool GetCampaignCloudTotalCampaignsCount(int uid, int& val);
  static bool GetCampaignCloudTotalMissionsCount(int uid, int& val);

  // The uid scan shared by the store operations: calls found(uid, key) for each stored key.
  static void ScanCampaigns(int startLimit, const std::function<void(int uid, const std::string& key)>& found);

  static void resetStatics() { instance = nullptr; }

  void awake() override;
  void onDestroy() override;
};
