// AdsManager: the single advertising controller, one object kept across scene loads.
//
// Every other part reaches it through class operations that check `instance` first, so a scene
// without the manager simply has no ads. All advertising in the game is opt-in (rewarded videos
// and the offer wall); while one of them covers the screen the game's music is silent.
#pragma once

#include "engine/scene/reflect.hpp"

// The two kinds of rewarded video; each has its own waiting time between videos.
enum class eVideoRewardType : int { normal = 0, doubleReward = 1 };

class AdsManager : public eng::Component {
  ENG_COMPONENT(AdsManager, eng::Component)
 public:
  // The manager, set when it is created and cleared when it is removed.
  static inline eng::Ref<AdsManager> instance;

  bool fullScreenAdVisible = false;  // a rewarded video or the offer wall covers the screen
  // The consent step: the player still has to answer the consent window, or (iOS) the system's
  // tracking-permission question. No advertising starts before both are settled.
  bool waitingForConsentEdit = false;
  bool waitingForiOSATTPermission = false;
  // The advertising SDKs have started, the build and device support rewarded videos, and a
  // video is loaded. This build starts no advertising SDK, so they stay false.
  bool initialized = false;
  bool isSupported = false;
  bool rewardedVideoLoaded = false;

  // True while the manager exists and a rewarded video or the offer wall covers the screen.
  [[nodiscard]] static bool IsFullScreenAdVisible() { return instance && instance->fullScreenAdVisible; }
  // The manager exists and waits for the consent window or the tracking-permission answer; the
  // main menu then opens the consent window.
  [[nodiscard]] static bool IsWaitingForConsentEdit() {
    return instance && (instance->waitingForConsentEdit || instance->waitingForiOSATTPermission);
  }
  // A rewarded video of the kind could be shown now: false without a manager, before the SDKs
  // started, on an unsupported device or while no video is loaded.
  [[nodiscard]] static bool CanShowRewardedVideo(eVideoRewardType id);
  // An ad began (true) or stopped (false) covering the screen.
  void OnShowFullScreen(bool covered);

  void awake() override;
  void onDestroy() override;

  static void resetStatics() { instance = nullptr; }
};
