// The cloud binding hands save sets to the career's save records.
#include <gtest/gtest.h>

#include "core/premium.hpp"
#include "core/save_wrapper.hpp"
#include "editor/mission_editor.hpp"
#include "missions/custom_campaign_data.hpp"
#include "online/cloud_save_game.hpp"
#include "tests/core/career_fixture.hpp"

namespace {

using careertest::CareerTest;

class CloudBindingTest : public CareerTest {
 protected:
  CloudBindingTest() {
    SaveWrapper::resetStatics();
    Premium::resetStatics();
  }
  ~CloudBindingTest() override {
    SaveWrapper::resetStatics();
    Premium::resetStatics();
  }
  CloudSave_Game game;
};

TEST_F(CloudBindingTest, ExportImportAndCompareGoThroughTheGameplaySave) {
  Player::LoadCommon();
  newCareer(eNation::en, true);
  Player::Save();
  const CloudSave_Saves local = game.ExportGameSaves();
  ASSERT_EQ(local.GetSavesCount(), 1);
  EXPECT_EQ(local.GetSaveName(0), "gameplay");
  EXPECT_EQ(game.CompareSave(local, local), CloudSave_GameInterface::CompareSaveResult::Equal);
  EXPECT_EQ(game.CompareSave(local, CloudSave_Saves{}), CloudSave_GameInterface::CompareSaveResult::Better);
  EXPECT_EQ(game.GetSavePreview(local), "1\n0\n2\n3\n10");

  SaveWrapper::DeleteKey("Save_ZQ_1");
  CloudSave_Saves incoming = local;
  incoming.AddSave("Custom_3", "campaign text");
  EXPECT_TRUE(game.ImportGameSave(incoming));
  EXPECT_TRUE(SaveWrapper::HasKey("Save_ZQ_1"));
  EXPECT_EQ(SaveWrapper::GetString("Custom_3"), "campaign text");
  const CloudSave_Saves again = game.ExportGameSaves();
  ASSERT_EQ(again.GetSavesCount(), 2);
  EXPECT_EQ(again.GetSaveName(1), "Custom_3");
}

TEST_F(CloudBindingTest, CompareSaveCountsAndTextsBeforeTheCareer) {
  using R = CloudSave_GameInterface::CompareSaveResult;
  CloudSave_Saves campaignOnly;
  campaignOnly.AddSave("Custom_1", "campaign");
  const CloudSave_Saves none;
  // Without "gameplay" the career would see two empty careers; the count decides first.
  EXPECT_EQ(game.CompareSave(campaignOnly, none), R::Better);
  EXPECT_EQ(game.CompareSave(none, campaignOnly), R::Worse);
  EXPECT_EQ(game.CompareSave(none, none), R::Equal);

  Player::LoadCommon();
  newCareer(eNation::en, true);
  Player::Save();
  CloudSave_Saves a = game.ExportGameSaves();
  a.AddSave("Custom_1", "one");
  a.AddSave("Custom_2", "two");
  CloudSave_Saves b;
  b.AddSave("custom_2", "two");
  b.AddSave("GAMEPLAY", a.GetSave("gameplay"));
  b.AddSave("Custom_1", "one");
  EXPECT_EQ(game.CompareSave(a, b), R::Equal) << "the same saves in another order";
  // Different campaigns with the same career: the career code answers, by "gameplay" alone.
  b.AddSave("Custom_1", "changed");
  EXPECT_EQ(game.CompareSave(a, b), R::Equal);
}

TEST_F(CloudBindingTest, AnEditorStoreOfAChangedCampaignMakesTheLocalSavesNewer) {
  using R = CloudSave_GameInterface::CompareSaveResult;
  Player::LoadCommon();
  newCareer(eNation::en, true);
  Player::Save();
  CustomCampaignData campaign;
  ASSERT_TRUE(MissionEditor::SaveCampaign(campaign));
  const CloudSave_Saves cloud = game.ExportGameSaves();
  const int counter = Player::changesCounter;

  // Storing the same text again is no change.
  ASSERT_TRUE(MissionEditor::SaveCampaign(campaign));
  EXPECT_EQ(Player::changesCounter, counter);
  EXPECT_EQ(game.CompareSave(game.ExportGameSaves(), cloud), R::Equal);

  campaign.active = !campaign.active;
  ASSERT_TRUE(MissionEditor::SaveCampaign(campaign));
  EXPECT_EQ(Player::changesCounter, counter + 1);
  // The raised counter is stored with the campaign, so the cloud sees it after a restart too.
  Player::ResetCommonValues();
  Player::LoadCommon();
  EXPECT_EQ(Player::changesCounter, counter + 1);
  EXPECT_EQ(game.CompareSave(game.ExportGameSaves(), cloud), R::Better);

  // An import replaces the campaigns without counting as an edit.
  MissionEditor::ImportCloudSave({{"Custom_9", campaign.StoreToString()}});
  EXPECT_EQ(Player::changesCounter, counter + 1);
}

}  // namespace
