// The ads manager as other parts see it: whether a full-screen ad covers the screen.
#include <gtest/gtest.h>

#include "ads/ads_manager.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/scene/world.hpp"

namespace {

TEST(AdsManagerTest, FullScreenAdVisibleOnlyWhileTheManagerShowsOne) {
  eng::TestEngine e;
  AdsManager::resetStatics();
  EXPECT_FALSE(AdsManager::IsFullScreenAdVisible()) << "no manager";

  auto* ads = eng::SceneObject::create("AdsManager")->addComponent<AdsManager>();
  EXPECT_EQ(AdsManager::instance.get(), ads);
  EXPECT_FALSE(AdsManager::IsFullScreenAdVisible());
  ads->OnShowFullScreen(true);
  ads->OnShowFullScreen(true);
  EXPECT_TRUE(AdsManager::IsFullScreenAdVisible());
  ads->OnShowFullScreen(false);
  EXPECT_FALSE(AdsManager::IsFullScreenAdVisible());

  // Kept across scene loads; removing it ends the covered state with it.
  ads->OnShowFullScreen(true);
  e.resources().registerMemory("Scenes/Next.scene.json", R"({"objects":[]})");
  ASSERT_TRUE(e.loadScene("Next"));
  e.stepFrames(2);
  EXPECT_TRUE(AdsManager::IsFullScreenAdVisible());
  eng::destroy(&ads->object());
  e.step();
  EXPECT_FALSE(AdsManager::instance);
  EXPECT_FALSE(AdsManager::IsFullScreenAdVisible());
}

}  // namespace
