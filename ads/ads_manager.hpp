// AdsManager: the single advertising controller, one object kept across scene loads.
//
// Every other part reaches it through class operations that check `instance` first, so a scene
// without the manager simply has no ads. All advertising in the game is opt-in (rewarded videos
// and the offer wall); while one of them covers the screen the game's music is silent.
#pragma once

#include "engine/scene/reflect.hpp"

class AdsManager : public eng::Component {
  ENG_COMPONENT(AdsManager, eng::Component)
 public:
  // The manager, set when it is created and cleared when it is removed.
  static inline eng::Ref<AdsManager> instance;

  bool fullScreenAdVisible = false;  // a rewarded video or the offer wall covers the screen

  // True while the manager exists and a rewarded video or the offer wall covers the screen.
  [[nodiscard]] static bool IsFullScreenAdVisible() { return instance && instance->fullScreenAdVisible; }
  // An ad began (true) or stopped (false) covering the screen.
  void OnShowFullScreen(bool covered);

  void awake() override;
  void onDestroy() override;

  static void resetStatics() { instance = nullptr; }
};
