/*
 * Runs the briefing window from opening to closing. Enabling it either starts BriefingTask, which
 * fills, wraps and cuts the text, or, when the planes cannot fly, shows a message and closes the
 * window again. UpdateDoubleRewardButton decides whether the video button is visible, and the text
 * layout reads that result, so it has to run first. A completed video passes through
 * OnDoubleRewardVideoFinished into a delayed task that doubles the reward and refreshes the same
 * button. Leaving by OnBack or by the fuel check shares closeWindow, which restores the choice
 * window for the next opening.
 */
#include "screens/menu_briefing.hpp"

#include <algorithm>

#include "ads/ads_manager.hpp"
#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/math/mathf.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/mission_generator.hpp"
#include "screens/base_menu.hpp"
#include "screens/briefing_choose_window.hpp"
#include "screens/message_box.hpp"
#include "ui/mui_text.hpp"

namespace {

bool userMission() { return static_cast<bool>(MissionGenerator::customMission); }

// An empty reference is skipped, so callers can pass scene objects that exist in only one of the
// scenes.
void show(const eng::Ref<eng::SceneObject>& o, bool on) {
  if (eng::SceneObject* x = o.get()) x->setActive(on);
}

}  // namespace

void MenuBriefing::onEnable() {
  show(windowShow, false);
  if (userMission() || Player::basicMode) {
    startTask(BriefingTask(), "briefing");
    return;
  }
  const int n = Player::GetFuelAmountForPlanes();
  std::string message;
  if (n <= 0) {
    message = Trl::Get("t_NoPlanesForFly");
  } else {
    // Needing 120 with 90 in stock gives 30, the amount named in the message; zero or less means
    // there is enough and the briefing opens.
    const int missing = eng::saturatingSub(n, Player::GetFuel());
    if (missing <= 0) {
      startTask(BriefingTask(), "briefing");
      return;
    }
    message = Trl::GetFormat("t_NoFuelForPlanes", missing);
  }
  MessageBox::Show(message);
  closeWindow();
  BaseMenu* base = baseMenu ? baseMenu.get() : BaseMenu::instance.get();
  if (base) base->OnMenuTabForceClosed();
}

eng::Task MenuBriefing::BriefingTask() {
  if (BriefingChooseWindow* choose = windowBriefingChoose.get()) choose->OnOpenedMissionBriefing();
  if (userMission()) {
    if (eng::TextMesh* t = textBriefing.get()) t->setText(MissionGenerator::GetBriefing());
    if (eng::TextMesh* g = textRewardCustomGold.get())
      g->setText(std::to_string(MissionGenerator::reward.empty() ? 0 : MissionGenerator::reward.front()));
    const CustomCampaignData* campaign = MissionGenerator::customCampaign.get();
    const int index = campaign ? campaign->GetMissionIndex(MissionGenerator::customMission.get()) : -1;
    // The first mission has index 0 and a missing campaign gives -1, so the button appears only
    // from the second mission on, when there is progress to reset.
    show(customCampaignResetProgressButton, index > 0);
  } else {
    show(customCampaignResetProgressButton, false);
  }
  show(windowShow, true);
  // This must come before the text is cut: the line limit below depends on whether the button was
  // just made active.
  UpdateDoubleRewardButton();
  if (eng::TextMesh* t = textBriefing.get()) {
    eng::SceneObject& o = t->object();
    if (o.activeInHierarchy()) eng::sendMessage(o, "TextChanged");
    // Wrapping inserts line breaks of its own, so it runs before CutToLines, which counts the
    // breaks in the wrapped text and not those of the raw briefing.
    if (auto* breaker = o.getComponent<MUI_setup_LineBreak>())
      breaker->BreakLinesFromLine(Player::advancedMode ? kNarrowFromLineAdvanced : kNarrowFromLineBasic, kNarrowWidth);
    const eng::SceneObject* video = doubleRewardByVideoButton.get();
    const int maxBreaks = video && video->ownActive() ? kMaxBreaksWithVideoButton : kMaxBreaks;
    t->setText(CutToLines(t->text(), maxBreaks, Trl::Get("tMoreObjectivesOnList")));
  }
  co_await eng::NextFrame{};
}

std::string MenuBriefing::CutToLines(const std::string& text, int maxBreaks, const std::string& notice) {
  if (maxBreaks < 1 || std::count(text.begin(), text.end(), '\n') < maxBreaks) return text;
  const int at = MUI_setup_LineBreak::IndexOfNth(text, '\n', maxBreaks - 1);
  // The added 1 keeps the line break itself, so the notice starts on a new line. The count above
  // guarantees enough breaks for the lookup to succeed.
  return text.substr(0, static_cast<std::size_t>(at) + 1) + notice;
}

void MenuBriefing::UpdateDoubleRewardButton() {
  eng::SceneObject* button = doubleRewardByVideoButton.get();
  if (!button) return;
  std::string caption;
  if (MissionGenerator::doubledRewardByVideo) {
    // The object is activated before SetDisabled is sent, because a hidden object receives no
    // messages.
    button->setActive(true);
    eng::sendMessage(*button, "SetDisabled", true);
    caption = Trl::Get("tVideoRewardDoubleDone");
  } else if (AdsManager::CanShowRewardedVideo(eVideoRewardType::doubleReward)) {
    button->setActive(true);
    eng::sendMessage(*button, "SetDisabled", false);
    caption = Trl::Get("tVideoRewardDoubleRewardLongButton");
  } else {
    button->setActive(false);
    return;
  }
  eng::TextMesh* text = doubleRewardByVideoButtonText.get();
  // An unchanged caption is left alone, so repeated calls do not trigger another TextChanged.
  if (!text || text->text() == caption) return;
  text->setText(caption);
  if (text->object().activeInHierarchy()) eng::sendMessage(text->object(), "TextChanged");
}

void MenuBriefing::OnDoubleRewardByVideoAd() {
  // Playing the video belongs to the advertising SDKs, which report back through
  // OnDoubleRewardVideoFinished. Until a video can be shown the button stays hidden
  // (UpdateDoubleRewardButton), and a press that still arrives grants nothing.
}

void MenuBriefing::OnDoubleRewardVideoFinished(bool completed) {
  if (!completed || isExecutingDoubleReward) return;
  // Set before the task starts, so a second callback during the delay is dropped and the reward is
  // doubled once.
  isExecutingDoubleReward = true;
  startTask(DoubleRewardTask(), "doubleReward");
}

eng::Task MenuBriefing::DoubleRewardTask() {
  co_await eng::Seconds{kDoubleRewardDelay};
  MissionGenerator::SetDoubledRewardByVideo();
  // Runs after the doubled flag is set, since that flag is what switches the button to its
  // disabled "done" caption.
  UpdateDoubleRewardButton();
  isExecutingDoubleReward = false;
}

void MenuBriefing::OnStart() {
  started = true;
  if (!userMission()) return;
  // The browser remembers the campaign and clears its progress when the first mission starts.
  if (eng::SceneObject* w = windowCommunity.get()) eng::sendMessage(*w, "OnStartCustomMission");
}

void MenuBriefing::OnBack() {
  // Read once before anything is cancelled, so the choice to show the community window at the end
  // does not depend on what cancelling does to customMission.
  const bool user = userMission();
  if (user && !started) MissionGenerator::OnCancelCustomMissionType();
  if (BriefingChooseWindow* choose = windowBriefingChoose.get()) choose->OnClosedMissionBriefing();
  closeWindow();
  if (user) show(windowCommunity, true);
}

void MenuBriefing::OnResetProgress() {
  if (eng::SceneObject* w = windowCommunity.get()) eng::sendMessage(*w, "OnResetCurrentCampaignProgress");
}

void MenuBriefing::closeWindow() {
  // The container goes first, so putting the choice window back does not show it now.
  show(windowRoot, false);
  // Without a container the choice window is left untouched, and closing only hides the briefing
  // itself.
  if (windowRoot)
    if (BriefingChooseWindow* choose = windowBriefingChoose.get()) choose->object().setActive(true);
  object().setActive(false);
}

ENG_REFLECT(MenuBriefing) {
  t.field("windowShow", &MenuBriefing::windowShow);
  t.field("textBriefing", &MenuBriefing::textBriefing);
  t.field("textRewardCustomGold", &MenuBriefing::textRewardCustomGold);
  t.field("baseMenu", &MenuBriefing::baseMenu);
  t.field("windowCommunity", &MenuBriefing::windowCommunity);
  t.field("windowBriefingChoose", &MenuBriefing::windowBriefingChoose);
  t.field("customCampaignResetProgressButton", &MenuBriefing::customCampaignResetProgressButton);
  t.field("doubleRewardByVideoButton", &MenuBriefing::doubleRewardByVideoButton);
  t.field("doubleRewardByVideoButtonText", &MenuBriefing::doubleRewardByVideoButtonText);
  t.field("windowRoot", &MenuBriefing::windowRoot);
  t.message("OnStart", &MenuBriefing::OnStart);
  t.message("OnBack", &MenuBriefing::OnBack);
  t.message("OnResetProgress", &MenuBriefing::OnResetProgress);
  t.message("OnDoubleRewardByVideoAd", &MenuBriefing::OnDoubleRewardByVideoAd);
  t.message("OnDoubleRewardVideoFinished", &MenuBriefing::OnDoubleRewardVideoFinished);
  t.message("UpdateDoubleRewardButton", &MenuBriefing::UpdateDoubleRewardButton);
}
