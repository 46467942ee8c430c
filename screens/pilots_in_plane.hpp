// The seat icons of the plane in the hangar: one icon per crew seat, showing the seat's type or
// the portrait of the pilot sitting there. A click on an icon (`PilotButton`) remembers the seat
// in the statics below, and the pilots window seats the chosen pilot there.
//
// The icons are rebuilt whenever the hangar shows another plane object, a frame later so that
// the hangar has finished seating the plane. Columns of five, further columns to the right.
// The basic mode crews its planes by itself and shows no icons.
#pragma once

#include <vector>

#include "core/pilot.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

class PilotsInPlane : public eng::Component {
  ENG_COMPONENT(PilotsInPlane, eng::Component)
 public:
  static constexpr int kIconsPerColumn = 5;
  static constexpr float kColumnStep = 2.25f;
  static constexpr float kRowStep = 1.5f;

  // ---- set in the scene ----
  eng::Ref<eng::SceneObject> icon;  // the seat-icon template, kept hidden

  // ---- run time ----
  eng::Ref<eng::SceneObject> plane;  // the hangar's plane object last seen
  std::vector<eng::Ref<eng::SceneObject>> buttons;

  // The seat a seat icon chose, the skill it needs, and the icon to focus after the next
  // rebuild (-1 none). They outlive the scene.
  static inline int seat = 0;
  static inline int selectSeatAfterFill = -1;
  static inline ePilotSkill pilotType = ePilotSkill::fighterPilot;

  // The rebuild itself, without its frame of delay.
  void FillNow();

  void awake() override;
  void onEnable() override;
  void update() override;

  static void resetStatics() {
    seat = 0;
    selectSeatAfterFill = -1;
    pilotType = ePilotSkill::fighterPilot;
  }

 private:
  eng::Task fillTask();
};
