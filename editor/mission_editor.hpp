// MissionEditor: the editor scene's controller and, through its class operations, the store of
// the campaigns made in the editor.
//
// There is no list of stored campaigns: each lives under "Custom_<uid>" in the encrypting store,
// and every operation that needs all of them scans the uids upward from 0. The scan limit starts
// at a start value and grows by 50 whenever a campaign is found above every earlier find and
// less than 30 below the limit, so gaps of up to 50 unused uids are crossed.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/reflect.hpp"
#include "online/cloud_save_saves.hpp"

class MissionEditor : public eng::Component {
  ENG_COMPONENT(MissionEditor, eng::Component)
 public:
  // The editor scene's controller while that scene runs; none elsewhere.
  static inline eng::Ref<MissionEditor> instance;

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
