/*
 * Decides on enable whether the player gets to choose the next mission's kind. When the count of
 * finished missions fixes the campaign, the window sets it and hands over to `nextWindow`; when a
 * prepared briefing is waiting, it returns to that; otherwise it fills in the reward labels and
 * stays open. The flag set and cleared by the two briefing messages carries the state between
 * showings.
 */
#include "screens/briefing_choose_window.hpp"

#include <cstddef>
#include <string>

#include "core/player.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "missions/current_mission.hpp"
#include "missions/mission_generator.hpp"

namespace {

// The campaign kinds the window offers, in the order of their reward labels.
constexpr eCampaign kOffered[] = {eCampaign::Defense, eCampaign::Attack, eCampaign::Naval, eCampaign::Premium};

}  // namespace

// Must stay the exact opposite of the skip test in `onEnable`. With 3 to 6 finished missions the
// choice is open, at 7 it is closed, at 8 open again.
bool BriefingChooseWindow::CanBeOpen() {
  const int f = Player::finishedMissions;
  return f > 2 && f % 7 != 0;
}

void BriefingChooseWindow::onEnable() {
  const int f = Player::finishedMissions;
  if (f < 3 || f % 7 == 0) {
    // The campaign decides: the tutorial, or the attack on the home base.
    MissionGenerator::SetCampaign(static_cast<int>(f < 3 ? eCampaign::Tutorial : eCampaign::Base));
    openNext();
    return;
  }
  const eng::SceneObject* briefing = windowBriefing.get();
  // A missing briefing object counts as not shown; this window then hides itself and nothing opens
  // in its place.
  if (missionBriefingOpened && !(briefing && briefing->activeInHierarchy())) {
    // The briefing of the mission already chosen was left by another tab: back to it.
    object().setActive(false);
    if (eng::SceneObject* b = windowBriefing.get()) b->setActive(true);
    return;
  }
  // Reached with the flag set only if the briefing is already on screen; the choice then starts
  // afresh.
  missionBriefingOpened = false;
  for (eCampaign kind : kOffered) {
    const auto k = static_cast<std::size_t>(kind);
    // The kind's numeric value is the index, so a shorter list or an empty entry merely leaves
    // that kind without a label.
    if (k >= missionTypeRewards.size()) continue;
    eng::TextMesh* label = missionTypeRewards[k].get();
    if (!label) continue;
    label->setText("+" + std::to_string(MissionGenerator::GetCampaignTypeExtraReward(static_cast<int>(kind), false)));
    if (label->object().activeInHierarchy()) eng::sendMessage(label->object(), "TextChanged");
  }
  if (eng::SceneObject* b = premiumButton.get()) b->setActive(true);
  if (eng::SceneObject* i = premiumInfo.get()) i->setActive(false);
}

void BriefingChooseWindow::SetMissionType(int type) {
  MissionGenerator::SetMissionType(type);
  openNext();
}

void BriefingChooseWindow::openNext() {
  object().setActive(false);
  if (eng::SceneObject* n = nextWindow.get()) n->setActive(true);
}

ENG_REFLECT(BriefingChooseWindow) {
  t.field("nextWindow", &BriefingChooseWindow::nextWindow);
  t.field("windowBriefing", &BriefingChooseWindow::windowBriefing);
  t.field("premiumButton", &BriefingChooseWindow::premiumButton);
  t.field("premiumInfo", &BriefingChooseWindow::premiumInfo);
  t.field("missionTypeRewards", &BriefingChooseWindow::missionTypeRewards);
  t.message("SetMissionType", &BriefingChooseWindow::SetMissionType);
  t.message("OnOpenedMissionBriefing", &BriefingChooseWindow::OnOpenedMissionBriefing);
  t.message("OnClosedMissionBriefing", &BriefingChooseWindow::OnClosedMissionBriefing);
}
