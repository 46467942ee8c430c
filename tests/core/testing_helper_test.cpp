// The testers' helper: who counts as a tester and for how long, one helper per run, and the
// colour style pass it can switch off.
#include "core/testing_helper.hpp"

#include <gtest/gtest.h>

#include "engine/scene/world.hpp"
#include "tests/core/core_fixture.hpp"
#include "tests/online/session_test_support.hpp"
#include "world/color_setup.hpp"

namespace {

using coretest::CoreTest;

class TestingHelperTest : public CoreTest {
 protected:
  TestingHelperTest() { reset(); }
  ~TestingHelperTest() override { reset(); }
  static void reset() {
    TestingHelper::resetStatics();
    ColorSetup::resetStatics();
  }
  TestingHelper& helper(std::vector<int> ids) {
    auto* h = eng::SceneObject::create("TestingHelper")->addComponent<TestingHelper>();
    h->testerAccountIds = std::move(ids);
    return *h;
  }
};

TEST_F(TestingHelperTest, ATesterStaysATesterAfterLoggingOut) {
  helper({0, -77, 12});
  sessiontest::logIn();  // account 77
  EXPECT_FALSE(TestingHelper::IsTesterAccountLoggedIn()) << "-77 is no account id";
  CloudSave_UserSession::logged_account_id = 12;
  EXPECT_TRUE(TestingHelper::IsTesterAccountLoggedIn());
  CloudSave_UserSession::resetStatics();
  EXPECT_TRUE(TestingHelper::IsTesterAccountLoggedIn()) << "kept for the rest of the run";
}

TEST_F(TestingHelperTest, NoHelperOrNoLoginMeansNoTester) {
  sessiontest::logIn();
  CloudSave_UserSession::logged_account_id = 12;
  EXPECT_FALSE(TestingHelper::IsTesterAccountLoggedIn()) << "without a helper there is no tester list";
  helper({12});
  CloudSave_UserSession::resetStatics();
  CloudSave_UserSession::logged_account_id = 12;  // an id left from a reply, but no login
  EXPECT_FALSE(TestingHelper::IsTesterAccountLoggedIn());
}

TEST_F(TestingHelperTest, ADevelopmentRunIsATesterWithoutHelper) {
  PlatformProfile p = Platform::profile();
  p.editor = true;
  Platform::useProfile(p);
  EXPECT_TRUE(TestingHelper::IsTesterAccountLoggedIn());
}

TEST_F(TestingHelperTest, OneHelperPerRunAndItCanSwitchTheColourPassOff) {
  TestingHelper& first = helper({});
  const eng::Ref<eng::SceneObject> second(&helper({}).object());
  e->step();
  EXPECT_EQ(TestingHelper::instance.get(), &first);
  EXPECT_FALSE(second) << "a second helper removes itself";
  EXPECT_TRUE(ColorSetup::IsEnabled());
  first.dontUseColorSetup = true;
  EXPECT_FALSE(ColorSetup::IsEnabled());
  eng::destroy(&first.object());
  e->step();
  EXPECT_TRUE(ColorSetup::IsEnabled()) << "the pass runs again without the helper";
}

TEST(ColorSetupStyle, KnownStylesAreKeptAndOthersRefused) {
  ColorSetup::resetStatics();
  EXPECT_EQ(ColorSetup::GetStyle(), ColorSetup::kHangar);
  ColorSetup::Set(ColorSetup::kNight);
  EXPECT_EQ(ColorSetup::GetStyle(), 9);
  for (int bad : {-1, 10, 1 << 30}) {
    ColorSetup::Set(bad);
    EXPECT_EQ(ColorSetup::GetStyle(), 9) << bad;
  }
  ColorSetup::Set(0);
  EXPECT_EQ(ColorSetup::GetStyle(), 0);
  ColorSetup::resetStatics();
}

}  // namespace
