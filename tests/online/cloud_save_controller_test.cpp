// The cloud controller's upload policy: who may upload, when the local saves count as newer
// than the account's cloud copy, the minimum delay between stores and the two resets of it.
#include <gtest/gtest.h>

#include <string>

#include "core/premium.hpp"
#include "core/save_wrapper.hpp"
#include "engine/scene/world.hpp"
#include "online/cloud_save_controller.hpp"
#include "online/cloud_save_game.hpp"
#include "online/cloud_save_user_session.hpp"
#include "tests/core/career_fixture.hpp"
#include "tests/online/session_test_support.hpp"

namespace {

using careertest::CareerTest;
using sessiontest::logIn;

constexpr const char* kSent = "background store of";

class ControllerTest : public CareerTest {
 protected:
  ControllerTest() {
    reset();
    eng::SceneObject::create("game")->addComponent<CloudSave_Game>();
    Player::LoadCommon();
    newCareer(eNation::en, true);
    Player::Save();
  }
  ~ControllerTest() override { reset(); }
  static void reset() {
    SaveWrapper::resetStatics();
    Premium::resetStatics();
    CloudSave_UserSession::resetStatics();
    CloudSave_Controller::resetStatics();
    CloudSave_GameInterface::resetStatics();
  }
  std::size_t sends() { return e.log().countContaining(kSent); }
};

TEST_F(ControllerTest, InstanceIsCreatedOnceAndKept) {
  EXPECT_FALSE(CloudSave_Controller::instance);
  CloudSave_Controller& c = CloudSave_Controller::Instance();
  EXPECT_EQ(c.object().name(), "CloudSave_Controller");
  EXPECT_EQ(&CloudSave_Controller::Instance(), &c);
  // A second controller (the cloud scene opened again) removes itself.
  auto* copy = eng::SceneObject::create("copy")->addComponent<CloudSave_Controller>();
  EXPECT_TRUE(copy->destroyingUnwantedThis);
  e.step();
  EXPECT_EQ(CloudSave_Controller::instance.get(), &c);
}

TEST_F(ControllerTest, NobodyLoggedInUploadsNothing) {
  CloudSave_Controller& c = CloudSave_Controller::Instance();
  c.TrySendChangedLocalSave();
  c.TrySendDeletedSave();
  EXPECT_EQ(sends(), 0u);
  EXPECT_FALSE(c.lastStoreTimeValid);
}

TEST_F(ControllerTest, MinimumDelayHoldsBackUntilItPassesOrIsReset) {
  logIn();
  CloudSave_UserSession::minimumDelayBetweenSavesInMinutes = 2;
  CloudSave_Controller& c = CloudSave_Controller::Instance();
  c.TrySendChangedLocalSave();
  EXPECT_EQ(sends(), 1u);
  EXPECT_TRUE(c.lastStoreTimeValid);

  e.clock().advanceSeconds(119);
  c.TrySendChangedLocalSave();
  EXPECT_EQ(sends(), 1u) << "less than two minutes since the last store";

  e.clock().advanceSeconds(2);
  c.TrySendChangedLocalSave();
  EXPECT_EQ(sends(), 2u);

  // Right after a reset the delay does not hold: the important-change path uploads at once.
  e.clock().advanceSeconds(1);
  Player::AddGold(3);
  Player::SaveImmediatelyAfterImportantChange();
  EXPECT_EQ(sends(), 3u);
  c.TrySendChangedLocalSave();
  EXPECT_EQ(sends(), 3u) << "the important-change upload counts as the last store";
}

TEST_F(ControllerTest, KnownCloudCopyMustBeOlder) {
  logIn();
  CloudSave_Controller& c = CloudSave_Controller::Instance();
  // The cloud holds exactly the local saves: nothing to send.
  CloudSave_UserSession::cloudSaveReceived = true;
  CloudSave_UserSession::cloudSaves = Player::ExportCloudSave();
  c.TrySendChangedLocalSave();
  EXPECT_EQ(sends(), 0u);
  EXPECT_FALSE(c.lastStoreTimeValid) << "a refused upload is no attempt";

  // A save-relevant change makes the local set newer.
  Player::AddGold(1);
  Player::Save();
  c.TrySendChangedLocalSave();
  EXPECT_EQ(sends(), 1u);
}

TEST_F(ControllerTest, DeletedSaveGoesAtOnceAndIsNoStoreTime) {
  logIn();
  CloudSave_Controller& c = CloudSave_Controller::Instance();
  c.TrySendChangedLocalSave();
  const eng::DateTime first = c.lastStoreTime;
  e.clock().advanceSeconds(5);
  c.TrySendDeletedSave();
  EXPECT_EQ(sends(), 2u) << "no delay and no comparison";
  EXPECT_EQ(eng::secondsSinceEpoch(c.lastStoreTime), eng::secondsSinceEpoch(first));
}

}  // namespace
