// MenuBriefing: the briefing window of the next mission, in the base and in the community scene.
//
// The mission was generated before the window opens (by the kind choice, or by the community
// browser for a user mission); the briefing only shows it and starts it. In advanced mode the
// window refuses to open when no plane is ready or the ready planes lack fuel: the message box
// says why (with the missing amount) and the player stays in the base. Otherwise the briefing
// text is laid out to the window, its lower lines narrower beside the reward panel, and cut with
// a notice when it is longer than the window; the double-reward video is offered while a video
// can be shown. The start button's own scene-load click leaves the scene; `OnStart` only tells
// the community browser.
#pragma once

#include <string>

#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

namespace eng {
class TextMesh;
}
class BaseMenu;
class BriefingChooseWindow;

class MenuBriefing : public eng::Component {
  ENG_COMPONENT(MenuBriefing, eng::Component)
 public:
  // The lines from this one on wrap at kNarrowWidth (advanced mode has the taller reward panel).
  static constexpr int kNarrowFromLineAdvanced = 4;
  static constexpr int kNarrowFromLineBasic = 7;
  static constexpr float kNarrowWidth = 8.5f;
  // A text with this many line breaks or more is cut after the one before (12 with the video
  // button, which takes the room of two lines).
  static constexpr int kMaxBreaks = 14;
  static constexpr int kMaxBreaksWithVideoButton = 12;
  // Seconds between a completed video and the doubled reward.
  static constexpr float kDoubleRewardDelay = 0.5f;

  // ---- set in the scene ----
  eng::Ref<eng::SceneObject> windowShow;  // shown once the briefing is ready; may be absent
  eng::Ref<eng::TextMesh> textBriefing;
  eng::Ref<eng::TextMesh> textRewardCustomGold;  // the gold of a user mission
  eng::Ref<BaseMenu> baseMenu;
  eng::Ref<eng::SceneObject> windowCommunity;  // carries the community browser; set in that scene
  eng::Ref<BriefingChooseWindow> windowBriefingChoose;
  eng::Ref<eng::SceneObject> customCampaignResetProgressButton;
  eng::Ref<eng::SceneObject> doubleRewardByVideoButton;
  eng::Ref<eng::TextMesh> doubleRewardByVideoButtonText;
  // The container of both windows that the base's tab shows; may be absent. When the briefing
  // closes itself (back, or the fuel check) the container closes with it and the choice window
  // is put back, so the tab opens at the choice again.
  eng::Ref<eng::SceneObject> windowRoot;

  // ---- run time ----
  bool started = false;                  // the start button was pressed
  bool isExecutingDoubleReward = false;  // a doubled reward is being granted

  void OnStart();
  void OnBack();
  void OnResetProgress();
  void OnDoubleRewardByVideoAd();
  // The finished callback of the double-reward video: a completed video doubles the reward
  // after kDoubleRewardDelay; anything else changes nothing.
  void OnDoubleRewardVideoFinished(bool completed);
  void UpdateDoubleRewardButton();

  // The text cut after its (maxBreaks - 1)-th line break with `notice` appended, when it holds
  // at least maxBreaks line breaks; otherwise unchanged.
  [[nodiscard]] static std::string CutToLines(const std::string& text, int maxBreaks, const std::string& notice);

  void onEnable() override;

 private:
  eng::Task BriefingTask();
  eng::Task DoubleRewardTask();
  // Closes the briefing as the back button and the fuel check do.
  void closeWindow();
};
