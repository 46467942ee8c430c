// CustomCampaignData: a campaign made in the mission editor, as far as the cloud save needs it.
//
// A campaign is kept as one text under "Custom_<campaignUID>" in the encrypting store. Its
// fields are separated by "|": uid, nation, name (a translated-text record), active ("1"/"0"),
// difficulty, mission count, then one record per mission.
#pragma once

#include <string>
#include <string_view>

#include "online/cloud_save_saves.hpp"

class CustomCampaignData {
 public:
  static constexpr std::string_view saveKeyPrefix = "Custom_";

  // The storage key of a campaign uid: "Custom_" followed by the uid in decimal.
  [[nodiscard]] static std::string SaveKey(int uid) { return std::string(saveKeyPrefix) + std::to_string(uid); }

  // The properties that travel with a campaign text in the cloud, in this order: "active"
  // ("1" when the fourth field is above 0, else "0"), "title" (Base64 of the third field),
  // "author_difficulty" (fifth field), "missions" (sixth field) and "nation" (second field).
  // Numbers are read and written again; a missing or unreadable number is logged and sent as 0.
  [[nodiscard]] static CloudSave_Properties GetSaveCloudProperties(const std::string& save);
};
