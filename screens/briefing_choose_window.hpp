// BriefingChooseWindow: the choice of the next mission's kind in the base's briefing tab.
//
// Each time the window is shown it either skips itself or offers the kinds. On the first three
// missions of a career the tutorial campaign decides, and on every seventh the home base is
// attacked: then the mission of that kind is generated at once and the briefing opens instead.
// Otherwise the window offers defence, attack, naval and the premium mission, each labelled with
// its extra reward; a kind button generates that mission and opens the briefing. While the
// briefing opened from here has not been closed by its back button, showing the choice again
// goes straight back to the briefing, so switching tabs does not throw the prepared mission away.
#pragma once

#include <vector>

#include "engine/scene/reflect.hpp"

namespace eng {
class TextMesh;
}

class BriefingChooseWindow : public eng::Component {
  ENG_COMPONENT(BriefingChooseWindow, eng::Component)
 public:
  // ---- set in the scene ----
  eng::Ref<eng::SceneObject> nextWindow;      // opened after the choice (the briefing)
  eng::Ref<eng::SceneObject> windowBriefing;  // the briefing, tested for being shown
  eng::Ref<eng::SceneObject> premiumButton;
  eng::Ref<eng::SceneObject> premiumInfo;  // kept hidden
  // The extra-reward label of each campaign kind, indexed by the kind; entries may be empty.
  std::vector<eng::Ref<eng::TextMesh>> missionTypeRewards;

  // ---- run time ----
  // The briefing was opened from this window and has not been closed since.
  bool missionBriefingOpened = false;

  // The player may choose: more than two missions finished and not a multiple of seven.
  [[nodiscard]] static bool CanBeOpen();
  // A kind button: t is the campaign kind - 2 (0 Defense, 1 Attack, 2 Naval, 3 Premium).
  void SetMissionType(int type);
  void OnOpenedMissionBriefing() { missionBriefingOpened = true; }
  void OnClosedMissionBriefing() { missionBriefingOpened = false; }

  void onEnable() override;

 private:
  // Hides this window and shows `nextWindow`.
  void openNext();
};
