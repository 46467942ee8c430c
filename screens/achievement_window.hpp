// The base's achievements: one AchievementButton per achievement in the list and the
// AchievementWindow with the detail and the claim of the chosen one.
//
// A button shows its progress as the alpha of its own backdrop and offers the claim by its text
// once the goal is reached; clicking it chooses the achievement the window then shows. The
// window is also opened by the base's claim prompt (AchievmentChecker), which sets the same
// choice. A claim pays the gold, marks the achievement claimed and saves at once; the window
// then moves on to the next achievement ready to claim or closes when there is none.
#pragma once

#include "engine/scene/reflect.hpp"

namespace eng {
class Renderer;
class TextMesh;
}  // namespace eng

class AchievementButton : public eng::Component {
  ENG_COMPONENT(AchievementButton, eng::Component)
 public:
  int achievment = 0;  // index of the achievement, 0..41
  eng::Ref<eng::TextMesh> tm;
  eng::Ref<eng::Renderer> icon;

  void Print();
  // This achievement becomes the window's choice.
  void Click();
  void onEnable() override { Print(); }
};

class AchievementWindow : public eng::Component {
  ENG_COMPONENT(AchievementWindow, eng::Component)
 public:
  // The index (0..41) of the achievement the window shows when it is activated.
  static inline int achievement = 0;

  eng::Ref<eng::TextMesh> tName;
  eng::Ref<eng::TextMesh> tm;       // description
  eng::Ref<eng::TextMesh> tReward;  // the gold it pays
  eng::Ref<eng::Renderer> icon;
  eng::Ref<eng::Renderer> progress;  // the alpha of its colour shows the progress
  eng::Ref<eng::SceneObject> claimRewardButton;
  eng::Ref<eng::SceneObject> closeButton;  // its click closes the window

  // Chooses the achievement shown; an index outside the list is refused.
  static void SetAchievement(int a);
  void Print();
  // Pays the shown achievement, then offers the lowest one still ready or closes the window.
  void ClaimReward();
  void onEnable() override { Print(); }
  // The first showing draws again: onEnable runs before the texts' own set-up, and a wrapped
  // text would otherwise keep its first text hidden.
  void start() override { Print(); }

  static void resetStatics() { achievement = 0; }
};
