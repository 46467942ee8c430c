// Deleting one nation's career: the common record alone is written, with one more change, and
// the emptier local set goes up to the cloud at once, so a later login cannot bring it back.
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

class CareerDeleteTest : public CareerTest {
 protected:
  CareerDeleteTest() {
    reset();
    eng::SceneObject::create("game")->addComponent<CloudSave_Game>();
    Player::LoadCommon();
    newCareer(eNation::ger, true);
    Player::Save();
    newCareer(eNation::en, true);
    freshGold = Player::GetGold();
    Player::AddGold(25);
    Player::Save();
  }
  ~CareerDeleteTest() override { reset(); }
  static void reset() {
    SaveWrapper::resetStatics();
    Premium::resetStatics();
    CloudSave_UserSession::resetStatics();
    CloudSave_Controller::resetStatics();
    CloudSave_GameInterface::resetStatics();
  }
  int freshGold = 0;
  std::size_t sends() { return sessiontest::storesSent(e); }
  static int storedCounter() {
    CommonValues v;
    Player::LoadCommon(SaveWrapper::GetString(Player::GetCommonSaveKey()), v);
    return v.changesCounter;
  }
  // A logged-in account whose cloud copy is exactly the local set, stored a moment ago, with a
  // two-minute delay that would hold back an ordinary upload.
  CloudSave_Controller& syncedAccount() {
    sessiontest::logIn();
    CloudSave_UserSession::minimumDelayBetweenSavesInMinutes = 2;
    CloudSave_UserSession::cloudSaveReceived = true;
    CloudSave_UserSession::cloudSaves = Player::ExportCloudSave();
    CloudSave_Controller& c = CloudSave_Controller::Instance();
    c.SetLastStoreTime();
    e.clock().advanceSeconds(10);
    return c;
  }
};

TEST_F(CareerDeleteTest, OnlyTheCommonRecordIsWrittenAndTheSetGoesUpAtOnce) {
  syncedAccount();
  const std::string keptCareer = SaveWrapper::GetString(Player::GetSaveKey(eNation::ger, true));
  const int before = storedCounter();

  Player::DeleteSave();
  EXPECT_TRUE(e.log().contains("Delete savegame"));
  EXPECT_FALSE(SaveWrapper::HasKey(Player::GetSaveKey(eNation::en, true)));
  EXPECT_EQ(SaveWrapper::GetString(Player::GetSaveKey(eNation::ger, true)), keptCareer)
      << "the other nation's record is not rewritten";
  EXPECT_EQ(storedCounter(), before + 1);
  EXPECT_EQ(Player::GetGold(), freshGold) << "a fresh career is in memory";
  EXPECT_EQ(Player::finishedMissions, 0);

  EXPECT_EQ(sends(), 1u) << "neither the store delay nor an unchanged comparison holds the upload back";
  EXPECT_EQ(Player::CompareSave(Player::ExportCloudSave(), CloudSave_UserSession::cloudSaves),
            CloudSave_GameInterface::CompareSaveResult::Better)
      << "the local set without the career wins over the cloud copy";
}

TEST_F(CareerDeleteTest, ACounterStoredInAnEarlierRunRisesFromItsStoredValue) {
  // A new run: the common record is on disk with a long history, nothing of it read yet.
  Player::changesCounter = 41;
  SaveWrapper::SetString(Player::GetCommonSaveKey(), Player::GetCommonSaveString(false));
  SaveWrapper::Save();
  Player::commonDataInitialized = false;
  Player::changesCounter = 0;

  Player::DeleteSave();
  EXPECT_EQ(storedCounter(), 42) << "the stored record is read before the counter is raised";
}

TEST_F(CareerDeleteTest, CommunityModeDeletesAndSendsNothing) {
  syncedAccount();
  const int before = storedCounter();
  Player::SetCommunityMode(true);
  Player::DeleteSave();
  EXPECT_FALSE(e.log().contains("Delete savegame"));
  EXPECT_TRUE(SaveWrapper::HasKey(Player::GetSaveKey(eNation::en, true)));
  EXPECT_EQ(storedCounter(), before);
  EXPECT_EQ(sends(), 0u);
}

}  // namespace
