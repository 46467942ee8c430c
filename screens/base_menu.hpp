// The controller of the base scene as the rest of the game sees it: its presence (the career
// is in the base while it exists) and the count of open base windows, which pop-ups wait for.
//
// `BaseWindow` marks a window of the base: while it is shown it counts as open and hides the
// booster and utility buttons. The views, the camera, the menu tabs and the save deletion come
// with the base screens.
#pragma once

#include <vector>

#include "engine/scene/reflect.hpp"

class BaseMenu : public eng::Component {
  ENG_COMPONENT(BaseMenu, eng::Component)
 public:
  // The base's planes-menu button ("Click" opens the hangar's plane grid).
  eng::Ref<eng::SceneObject> menuButtonPlanes;
  // Buttons hidden while any window that asks for it is open.
  std::vector<eng::Ref<eng::SceneObject>> hideBoostersButtons;
  std::vector<eng::Ref<eng::SceneObject>> hideUtilsButtons;

  int hideBoostersButtonsCounter = 0;
  int hideUtilsButtonsCounter = 0;
  int openedBaseWindowsCounter = 0;

  // The controller of the loaded base scene, or none.
  static inline eng::Ref<BaseMenu> instance;

  // Each does nothing without a base scene. Hiding starts with the first request and ends with
  // the last; a decrease below zero logs "wrong counter".
  static void IncreaseHideBoostersButtons();
  static void DecreaseHideBoostersButtons();
  static void IncreaseHideUtilsButtons();
  static void DecreaseHideUtilsButtons();
  static void IncreaseOpenedBaseWindows();
  // Never below 0.
  static void DecreaseOpenedBaseWindows();
  // A base scene exists and at least one of its windows is open.
  [[nodiscard]] static bool IsOpenedAnyBaseWindow();

  static void resetStatics() { instance.reset(); }

  void awake() override { instance = this; }
};

class BaseWindow : public eng::Component {
  ENG_COMPONENT(BaseWindow, eng::Component)
 public:
  bool lockCamera = true;  // read by the base camera when it exists
  bool hideBoostersButtons = true;
  bool hideUtilsButtons = true;

  void onEnable() override;
  void onDisable() override;
};
