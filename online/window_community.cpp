#include "online/window_community.hpp"

#include "core/player.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/mission.hpp"

ENG_REFLECT(WindowCommunity) {}

void WindowCommunity::OnFinishedCustomMission(const std::shared_ptr<CustomCampaignData>& campaign,
                                              const std::shared_ptr<CustomMissionData>& mission) {
  finishedCustomMission = true;
  finishedCustomMissionKillsCount = Mission::GetKillsCount();
  if (!campaign) return;
  const int n = campaign->GetMissionIndex(mission.get()) + 1;
  if (n > 0) {
    const std::int64_t id = campaign->guid;
    const bool last = n == static_cast<int>(campaign->missions.size());
    if (last) Player::AddFinishedCustomCampaign(id);
    // A rated campaign has nothing left to show in its row: no progress, no rate button.
    if (last && Player::GetCustomCampaignRatedRating(id) >= 0)
      Player::RemoveCustomCampaignProgress(id);
    else
      Player::SetCustomCampaignProgress(id, n);
  }
  // The server is told of the played mission (and, after the last one, of a complete run) by
  // the community client's level-parameters request, which is sent from here once that client
  // exists.
}
