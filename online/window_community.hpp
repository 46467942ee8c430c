// WindowCommunity: the community campaign browser of the scene "communityMenu", and the
// bookkeeping of a won mission of a user campaign.
//
// The end of a won user mission is a class operation because it runs in the mission scene,
// where no browser exists: it records the kills for the daily challenge (reported when the
// community scene opens next) and the player's progress in the campaign.
#pragma once

#include <memory>

#include "engine/scene/reflect.hpp"

class CustomCampaignData;
class CustomMissionData;

class WindowCommunity : public eng::Component {
  ENG_COMPONENT(WindowCommunity, eng::Component)
 public:
  // A mission of a user campaign was won since the browser was last open, and its kills.
  static inline bool finishedCustomMission = false;
  static inline int finishedCustomMissionKillsCount = 0;

  // After a won mission of a user campaign that is not an editor test flight: notes the win and
  // the mission's kills, then stores the progress under the campaign's server id (guid): the
  // mission's position counting from 1, or for the last mission the campaign is marked finished
  // and the progress is dropped instead when the player has already rated it. A mission that is
  // not one of the campaign's stores no progress.
  static void OnFinishedCustomMission(const std::shared_ptr<CustomCampaignData>& campaign,
                                      const std::shared_ptr<CustomMissionData>& mission);

  static void resetStatics() {
    finishedCustomMission = false;
    finishedCustomMissionKillsCount = 0;
  }
};
