// The cloud binding hands save sets to the career's save records.
#include <gtest/gtest.h>

#include "core/premium.hpp"
#include "core/save_wrapper.hpp"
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
  game.ImportGameSave(incoming);
  EXPECT_TRUE(SaveWrapper::HasKey("Save_ZQ_1"));
  EXPECT_EQ(SaveWrapper::GetString("Custom_3"), "campaign text");
  const CloudSave_Saves again = game.ExportGameSaves();
  ASSERT_EQ(again.GetSavesCount(), 2);
  EXPECT_EQ(again.GetSaveName(1), "Custom_3");
}

}  // namespace
