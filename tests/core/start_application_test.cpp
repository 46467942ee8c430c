// Start-up: the first scene of the content folder, the frame of the first real scene load, the
// frame rate of each build profile, and the build flags that decide them.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/platform_condition.hpp"
#include "core/start_application.hpp"
#include "core/steam_manager.hpp"
#include "core_fixture.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/world.hpp"
#include "online/cloud_save_game.hpp"

using coretest::CoreTest;

namespace {

// Runs the real "Startup" scene from the content folder and watches where start-up leads. The base
// class gets the default content roots, so the scene and what it loads come from the files on
// disk, not from scenes registered in memory. Two of the tests go through frameOfNextLoad, which
// loads the scene, steps the engine and gives back the frame and name of the scene that follows;
// the frame rate test loads the scene itself. A profile has to be in use before the scene loads,
// since start-up reads it then.
class StartupScene : public CoreTest {
 protected:
  StartupScene() : CoreTest(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}) {}

  // Runs the real first scene until another scene is loaded; returns the frame of the load.
  std::int64_t frameOfNextLoad(std::string* loaded) {
    // -1 means that no other scene has loaded yet. The same value guards the listener, so a later
    // load cannot overwrite the first one.
    std::int64_t at = -1;
    // Subscribing comes before the load so that no load is missed. Startup is filtered out by name
    // because its own load would otherwise count as the next scene.
    e->world().subscribeSceneLoaded([&](const std::string& name) {
      if (at < 0 && name != "Startup") {
        at = e->frame();
        *loaded = name;
      }
    });
    // An EXPECT is used because gtest's ASSERT macros return without a value and so do not compile
    // in a function that returns one.
    EXPECT_TRUE(e->loadSceneNow("Startup"));
    // The wait is bounded. If no other scene loads in time, -1 is returned and the caller's
    // comparison with 12 fails instead of the test hanging.
    e->stepUntil([&] { return at >= 0; }, 40);
    return at;
  }
};

TEST_F(StartupScene, CloudSaveIsLoadedElevenFramesAfterTheTaskBegins) {
  std::string loaded;
  const std::int64_t at = frameOfNextLoad(&loaded);
  // The task begins in frame 1, when StartApplication starts; one frame and ten more later the
  // load is requested and happens at the end of frame 12.
  EXPECT_EQ(loaded, "CloudSave");
  EXPECT_EQ(at, 12);
  EXPECT_EQ(e->log().countContaining("SaveWrapper: encrypted preferences set up"), 1u)
      << "StartApplication and GameConfig both ask; it runs once";
  EXPECT_EQ(eng::Time::targetFrameRate(), 30) << "the phone build runs at 30";
  EXPECT_TRUE(eng::Time::state().keepScreenAwake);
  EXPECT_TRUE(GameConfig::instance) << "the configuration object is kept across the load";
  EXPECT_EQ(GameConfig::GetConfigValue("GameID"), "KZ3");
  EXPECT_TRUE(CloudSave_GameInterface::instance) << "the cloud scene holds the game binding";
  EXPECT_EQ(GraphicQuality::maxShadersLOD, 300) << "the probe saw its white picture";
  EXPECT_EQ(e->world().find("TestShader"), nullptr) << "the probe removed itself";
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 0u);
}

TEST_F(StartupScene, WithoutACloudSaveTheMenuComesFirst) {
  // The unary plus turns both lambdas into plain function pointers. Without it they have two
  // different types and the braced list has no common element type to loop over.
  for (auto setUp : {+[](PlatformProfile& p) { p.testVersionWithoutSaves = true; },
                     +[](PlatformProfile& p) {
                       p.nintendoSwitch = true;
                       p.android = false;
                       p.console = true;
                       p.mobile = false;
                     }}) {
    // A fresh profile for each round keeps the first round's flag out of the second, so either
    // setting alone has to switch the cloud save off.
    PlatformProfile profile;
    setUp(profile);
    Platform::useProfile(profile);
    EXPECT_FALSE(CloudSave_Game::IsCloudEnabled());
    EXPECT_EQ(StartApplication::FirstSceneName(), "menu");
  }
  std::string loaded;
  // The profile of the last round, the console one, is still in use here, so the full run is made
  // with that one. The load falls in frame 12 as with the cloud save: the choice of scene does not
  // change the timing.
  EXPECT_EQ(frameOfNextLoad(&loaded), 12);
  EXPECT_EQ(loaded, "menu");
}

TEST_F(StartupScene, ADesktopBuildRunsAtSixtyAndABrowserBuildKeepsTheEngineRate) {
  PlatformProfile desktop;
  // The default profile is the Android phone build, so its two flags have to be cleared before
  // another platform is set.
  desktop.android = false;
  desktop.mobile = false;
  desktop.PC = true;
  desktop.linuxStandalone = true;
  Platform::useProfile(desktop);
  ASSERT_TRUE(e->loadSceneNow("Startup"));
  EXPECT_EQ(eng::Time::targetFrameRate(), 60);

  PlatformProfile browser;
  browser.android = false;
  browser.mobile = false;
  browser.webGL = true;
  Platform::useProfile(browser);
  // 42 is neither the phone's 30 nor the desktop's 60, so finding it again after the load proves
  // that start-up did not set a rate. The profile's rate of 0 stands for this case.
  eng::Time::setTargetFrameRate(42);
  ASSERT_TRUE(e->loadSceneNow("Startup"));
  EXPECT_EQ(eng::Time::targetFrameRate(), 42);
  EXPECT_EQ(StartApplication::ProfileFrameRate(), 0);
}

class PlatformTest : public CoreTest {};

TEST_F(PlatformTest, ThePhoneStoreBuild) {
  EXPECT_TRUE(Platform::android());
  EXPECT_TRUE(Platform::google());
  EXPECT_TRUE(Platform::mobile());
  EXPECT_TRUE(Platform::haveTouch());
  EXPECT_TRUE(Platform::haveAccelerometer());
  EXPECT_FALSE(Platform::PC());
  EXPECT_FALSE(Platform::standalone());
  EXPECT_FALSE(Platform::noAds());
  EXPECT_EQ(Platform::GetPlatformID(), "GOOGLE");
  // The two bytes are the UTF-8 form of U+00A0, the no-break space.
  EXPECT_EQ(Platform::str0xA0(), "\xC2\xA0");
  EXPECT_TRUE(Platform::inappsForGold);
  EXPECT_FALSE(SteamManager::Initialized());
}

TEST_F(PlatformTest, AnAmazonEditionIsAndroidButNotGoogle) {
  PlatformProfile p;
  p.amazonUnderground = true;
  Platform::useProfile(p);
  EXPECT_TRUE(Platform::amazon());
  EXPECT_TRUE(Platform::android());
  EXPECT_FALSE(Platform::google());
  // Starting again from the defaults drops the Amazon flag before the Mac profile is built.
  p = {};
  p.android = false;
  p.mobile = false;
  p.macOsStandalone = true;
  Platform::useProfile(p);
  EXPECT_TRUE(Platform::standalone());
  EXPECT_FALSE(Platform::haveTouch()) << "touch follows mobile";
}

TEST_F(PlatformTest, TheAndroidVersionIsReadOnceAndAFailureIsRetried) {
  EXPECT_THROW((void)Platform::GetAndroidVersion(), std::runtime_error) << "no Android runtime here";
  // -1 marks a version that has not been read. A failed read has to leave it in place, or the next
  // call would take the failure for a cached answer.
  EXPECT_EQ(Platform::androidVersionCached, -1);
  int reads = 0;
  // The first read throws, the second gives 33, and the third request is answered from the cache,
  // so the count stays at 2.
  Platform::androidSdkReader = [&] {
    if (++reads == 1) throw std::runtime_error("bridge failed");
    return 33;
  };
  EXPECT_THROW((void)Platform::GetAndroidVersion(), std::runtime_error);
  EXPECT_EQ(Platform::androidVersionCached, -1);
  EXPECT_EQ(Platform::GetAndroidVersion(), 33);
  EXPECT_EQ(Platform::GetAndroidVersion(), 33);
  EXPECT_EQ(reads, 2) << "cached after the first success";
}

struct ConditionCase {
  const char* name;
  // Spliced into the component's JSON right after the type and its comma, so the text must not
  // begin or end with a comma.
  std::string fields;  // JSON fields of the PlatformCondition
  PlatformProfile profile;
  // Not looked at when removed is true, as there is no object left to ask.
  bool shown;
  bool removed;
};

PlatformProfile windows(bool steam) {
  PlatformProfile p;
  p.android = false;
  p.mobile = false;
  p.PC = true;
  p.winStandalone = true;
  p.steam = steam;
  return p;
}

constexpr const char* kAllOff =
    R"("showIfGoogle":false,"showIfAmazonUnderground":false,"showIfAmazonAppstore":false,)"
    R"("showIfAndroidOtherNoCommerce":false,"showIfAndroidOtherWithCommerce":false,"showIfWindowsPhone":false,)"
    R"("showIfWindowsStore":false,"showIfWindowsSteam":false,"showIfWindowsOther":false,"showIfIOS":false,)"
    R"("showIfMacOsAppStore":false,"showIfMacOsSteam":false,"showIfLinuxSteam":false,"showIfNintendoSwitch":false)";

class PlatformConditions : public CoreTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(PlatformConditions, ShowHideOrRemoveOnCreation) {
  const ConditionCase& c = GetParam();
  Platform::useProfile(c.profile);
  e->resources().registerMemory("Scenes/Cond.scene.json",
                                std::string(R"({"objects":[{"id":1,"name":"Button","components":[)") +
                                    R"({"type":"PlatformCondition",)" + c.fields + "}]}]}");
  ASSERT_TRUE(e->loadSceneNow("Cond"));
  e->step();
  eng::SceneObject* button = nullptr;
  // The walk reaches inactive objects too, which the hidden cases need: a hidden button must still
  // be found, and only a removed one may be missing.
  e->world().forEachObject([&](eng::SceneObject& o) {
    if (o.name() == "Button") button = &o;
  });
  if (c.removed) {
    EXPECT_EQ(button, nullptr);
    return;
  }
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->ownActive(), c.shown);
}

// Both Windows cases leave showIfWindowsOther at its default and switch showIfWindowsSteam off.
// They differ only in the steam flag of the profile, so that flag alone decides between hidden and
// shown.
const ConditionCase kConditions[] = {
    {"DefaultsShowInThisBuild", R"("destroyIfNotShow":false)", PlatformProfile{}, true, false},
    {"AllOffHides", kAllOff, PlatformProfile{}, false, false},
    {"AllOffWithDestroyRemoves", std::string(kAllOff) + R"(,"destroyIfNotShow":true)", PlatformProfile{}, false, true},
    {"WindowsOtherIsHiddenOnSteam",
     R"("showIfGoogle":false,"showIfAmazonUnderground":false,"showIfAmazonAppstore":false,"showIfWindowsPhone":false,"showIfWindowsStore":false,"showIfWindowsSteam":false,"showIfIOS":false,"showIfMacOsAppStore":false,"showIfMacOsSteam":false,"showIfLinuxSteam":false,"showIfNintendoSwitch":false)",
     windows(true), false, false},
    {"WindowsOtherShowsOnPlainWindows",
     R"("showIfGoogle":false,"showIfAmazonUnderground":false,"showIfAmazonAppstore":false,"showIfWindowsPhone":false,"showIfWindowsStore":false,"showIfWindowsSteam":false,"showIfIOS":false,"showIfMacOsAppStore":false,"showIfMacOsSteam":false,"showIfLinuxSteam":false,"showIfNintendoSwitch":false)",
     windows(false), true, false},
};

// The case name becomes the last part of the test name, as in
// ShowHideOrRemoveOnCreation/AllOffHides. gtest wants these names unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Platform, PlatformConditions, ::testing::ValuesIn(kConditions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
