// CloudSave_Config: fixed settings of the cloud service that the rest of the game names.
#pragma once

#include <string_view>

class CloudSave_Config {
 public:
  // The scene of the cloud account screens; start-up loads it first when the cloud is on.
  static constexpr std::string_view cloudSaveSceneName = "CloudSave";
};
