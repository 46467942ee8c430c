// Small components of the menus, the base and the mission screen, each doing one job for the
// interface object that carries it: the buttons' transparency, an icon beside its text, a
// background stretched over its contents, objects shown a little later, and a log line on every
// showing and hiding for tracing interface flow. The hide-interface overlay lives in
// hidden_ui_window.hpp and the mirrored flight controls in switch_interface_sides.hpp.
#pragma once

#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

// Keeps the global shader value "_buttonAlpha" equal to the player's interface transparency
// setting, looking again every 1.213 s of real time for as long as its object lives (the first
// time 1.213 s after it starts), so a change made in the paused settings shows at once.
class ButtonsAlpha : public eng::Component {
  ENG_COMPONENT(ButtonsAlpha, eng::Component)
 public:
  static constexpr float kInterval = 1.213f;

  void start() override;

 private:
  eng::Task refresh();
};

// Places its icon beside the left or right edge of a text each time the icon is shown, at the
// end of that frame, once the text is laid out. Only x changes (world coordinates): on the left
// the icon centre goes half the text's width left of the text object's x, on the right a whole
// icon width right of the text's right edge; `margin` (interface units, times the interface
// scale) adds to the distance. Nothing happens while the icon or the text has no renderer.
class AdjustIconToText : public eng::Component {
  ENG_COMPONENT(AdjustIconToText, eng::Component)
 public:
  eng::Ref<eng::SceneObject> textObject;  // carries the text; none: the icon's parent
  bool toLeft = false;                    // place the icon left of the text, else right
  float margin = 0;                       // interface units before scaling

  // Places the icon now.
  void Adjust();

  void onEnable() override;

 private:
  eng::Task adjustAtEndOfFrame();
};

// Stretches its background downwards until it covers `includeObjects`, once, late in the frame
// of its first activation (later, if it was not shown then). The background goes back to its
// authored place and size, and when the lowest drawn point of the shown included objects (their
// own enabled renderers and those of their shown descendants) lies less than `margin` above its
// lower edge, its local y scale grows by the shortfall over the interface scale and it moves
// down by half that, keeping its top edge; it is then sent "Calculate" so a sliced panel lays
// itself out again. It does not follow later changes of the included objects.
class ExtendBackgroundSize : public eng::Component {
  ENG_COMPONENT(ExtendBackgroundSize, eng::Component)
 public:
  std::vector<eng::Ref<eng::SceneObject>> includeObjects;  // entries may be missing
  float margin = 0.2f;
  bool started = false;
  bool calculate = false;
  eng::Vec3 posOrg{};  // local position and scale when created
  eng::Vec3 scaleOrg{};

  // One attempt at the calculation; it stays pending while not started or not shown.
  void CalculateSize();

  void awake() override;
  void start() override;
  void lateUpdate() override;
};

// Shows every object of `objectToShow` `delayInSeconds` seconds of game time after it starts.
class ShowObjectsDelayed : public eng::Component {
  ENG_COMPONENT(ShowObjectsDelayed, eng::Component)
 public:
  int delayInSeconds = 3;
  std::vector<eng::Ref<eng::SceneObject>> objectToShow;  // entries may be missing

  void start() override;

 private:
  eng::Task showLater();
};

// Writes "OnEnable <path>" each time its object is shown and "OnDisable <path>" each time it is
// hidden (the path of object names from the root), and does nothing else.
class OnEnableDisableHandler : public eng::Component {
  ENG_COMPONENT(OnEnableDisableHandler, eng::Component)
 public:
  void onEnable() override;
  void onDisable() override;
};
