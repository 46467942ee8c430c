// The base's automatic claim prompt: as soon as some achievement can be claimed, the checker
// presses the base's hide button and opens the achievement window on it.
//
// Every frame the checker looks at one achievement and moves on to the next, so it walks
// through all 42 in as many frames; whenever the career's gold, silver or reputation change
// (a claim, a purchase, a reward) it jumps straight to the first one ready to claim. Nothing
// opens while the screen fades in, while the message box is open or while the window is
// already shown: the checker then only keeps the resources it saw up to date and waits.
//
// Who calls what: the checker sits on an object of the base scene and runs by itself. It sends
// "Click" to `hideButton` (what that button does, usually closing the base menus, is scene
// content), sets `AchievementWindow::achievement` and activates `window`. The window reads
// that selection when it is shown, pays the reward, marks the achievement claimed, saves the
// career and closes itself or moves on. The base's achievement buttons set the same selection.
//
// The claimed flags the checker reads are rebuilt by Achievements::Init_FromInitNationOnClick,
// called by the nation buttons of the nation choice screen right after the nation is set; that
// screen comes with the menus, and until then only the tests call it.
#pragma once

#include "engine/scene/reflect.hpp"
#include "screens/achievement_window.hpp"

class AchievmentChecker : public eng::Component {
  ENG_COMPONENT(AchievmentChecker, eng::Component)
 public:
  // The achievement window's object; without one the checker never prompts.
  eng::Ref<eng::SceneObject> window;
  // Pressed ("Click") before the window opens; may be none.
  eng::Ref<eng::SceneObject> hideButton;

  // Run-time state.
  int ac = -1;       // the achievement to look at next; -1 until the first frame
  int prevCash = 0;  // gold + silver + reputation when last seen

  // Gold + silver + reputation of the career, stopping at the int limits instead of wrapping
  // (at the limit a change can go unseen; the walk still reaches every ready achievement).
  [[nodiscard]] static int CashSum();

  void start() override;
  void update() override;
};
