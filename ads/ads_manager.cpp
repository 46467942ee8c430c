#include "ads/ads_manager.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/world.hpp"

ENG_REFLECT(AdsManager) {}

void AdsManager::awake() {
  eng::World::current().keepAcrossLoads(object());
  instance = this;
}

void AdsManager::onDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void AdsManager::OnShowFullScreen(bool covered) {
  if (covered == fullScreenAdVisible) return;
  fullScreenAdVisible = covered;
  eng::log::info("AdsManager - full screen ad {}", covered ? "shown" : "hidden");
}

bool AdsManager::CanShowRewardedVideo(eVideoRewardType /*id*/) {
  // Both kinds share the loaded video; their waiting times between videos come with the SDKs.
  return instance && instance->initialized && instance->isSupported && instance->rewardedVideoLoaded;
}
