// The common save: identity, tolerant readers of older and broken records, and the
// community-campaign bookkeeping that writes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_config.hpp"
#include "core/premium.hpp"
#include "core/save_wrapper.hpp"
#include "online/cloud_save_user_session.hpp"
#include "tests/core/career_fixture.hpp"

namespace {

using careertest::CareerTest;

// Checks the common record, the semicolon-separated text that holds the identity, bank and
// campaign bookkeeping shared by all careers. Tests change it through the setters of Player, which
// store it themselves, then call ResetCommonValues to imitate a new run and load it again. Other
// tests hand damaged texts to the parser and check which values survive. A change made before the
// first load has to read the stored record first, or it would overwrite it with defaults.
std::vector<std::string> fields(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ';') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // Text after the last semicolon is dropped, so "2;9" gives one field. Complete records end every
  // field with a semicolon and lose nothing.
  return out;
}

class CommonSaveTest : public CareerTest {
 protected:
  CommonSaveTest() { reset(); }
  ~CommonSaveTest() override { reset(); }
  static void reset() {
    Premium::resetStatics();
    SaveWrapper::resetStatics();
    CloudSave_UserSession::logged_account_id = 0;
  }
  // Parses into a fresh object, so whatever a broken text does not supply shows up as its default.
  static CommonValues read(const std::string& text) {
    CommonValues v;
    Player::LoadCommon(text, v);
    return v;
  }
};

TEST_F(CommonSaveTest, FirstWriteMakesAnIdentityThatStays) {
  Player::SaveCommon();
  const auto first = fields(SaveWrapper::GetString("Save_ZQ_Common"));
  ASSERT_EQ(first.size(), 16u);
  EXPECT_EQ(first[0], "2");
  const long uid = std::stol(first[1]);
  // The identity must never be 0, because 0 stands for a record without one.
  EXPECT_GE(uid, 1);
  EXPECT_LE(uid, 29823336);
  EXPECT_EQ(first[4], "2026-06-15T12:00:00") << "the test engine's local clock";
  EXPECT_EQ(first[5], GameConfig::GetApplicationVersion());
  EXPECT_EQ(first[8], "0");

  // Moves the clock so that a start date written anew would differ from the first; both the date
  // and the identity have to stay.
  e.clock().advanceSeconds(90);
  Player::SaveCommon();
  const auto second = fields(SaveWrapper::GetString("Save_ZQ_Common"));
  EXPECT_EQ(second[1], first[1]);
  EXPECT_EQ(second[4], first[4]);
}

TEST_F(CommonSaveTest, ExportFormWritesNoIdentity) {
  CloudSave_UserSession::logged_account_id = 77;
  // The argument true selects the export form. It leaves the identity at 0 but still fills in the
  // account and the start version and date.
  const auto f = fields(Player::GetCommonSaveString(true));
  EXPECT_EQ(f[1], "0");
  EXPECT_EQ(Player::saveUID, 0u);
  EXPECT_EQ(f[2], "77");
  EXPECT_FALSE(Player::startGameAppVersion.empty());
  EXPECT_FALSE(Player::startGameDate.empty());
}

TEST_F(CommonSaveTest, RoundTripThroughTheStore) {
  // As at the first career load of a run; a common write before it would load over these values.
  Player::LoadCommon();
  Player::bankNationsExchangeGold[0] = 11;
  Player::bankNationsExchangeGold[1] = 22;
  // This id does not fit into 32 bits and the next one is negative, so a narrower or unsigned type
  // on the way through the text would lose them.
  Player::SetCustomCampaignRatedDifficulty(900000000001LL, 3);
  Player::SetCustomCampaignRatedRating(-5, 4);
  Player::AddCustomCampaignFavorite(42);
  Player::SetCustomCampaignProgress(42, 2);
  Player::AddFinishedCustomCampaign(7);
  Player::SetNextCustomCampaignUIDValue(9);
  const std::string written = SaveWrapper::GetString("Save_ZQ_Common");
  const int changes = Player::changesCounter;
  const auto uid = Player::saveUID;

  // Wipes the values in memory; without it the checks below would pass even if loading did
  // nothing.
  Player::ResetCommonValues();
  EXPECT_TRUE(Player::LoadCommon());
  EXPECT_EQ(Player::saveUID, uid);
  EXPECT_EQ(Player::changesCounter, changes);
  EXPECT_EQ(Player::bankNationsExchangeGold[0], 11);
  EXPECT_EQ(Player::bankNationsExchangeGold[1], 22);
  EXPECT_EQ(Player::GetNextCustomCampaignUIDValue(), 9);
  EXPECT_EQ(Player::GetCustomCampaignRatedDifficulty(900000000001LL), 3);
  EXPECT_EQ(Player::GetCustomCampaignRatedRating(-5), 4);
  EXPECT_TRUE(Player::HaveCustomCampaignFavorite(42));
  int mission = -1;
  EXPECT_TRUE(Player::GetCustomCampaignProgress(42, mission));
  EXPECT_EQ(mission, 2);
  EXPECT_TRUE(Player::IsFinishedCustomCampaign(7));
  EXPECT_EQ(Player::GetCommonSaveString(false).substr(0, 2), written.substr(0, 2));
  const auto again = fields(Player::GetCommonSaveString(false));
  const auto before = fields(written);
  // Compares from index 6, the change counter, to the end. Building the text therefore must not
  // raise the counter; only storing it does.
  EXPECT_EQ(std::vector<std::string>(again.begin() + 6, again.end()),
            std::vector<std::string>(before.begin() + 6, before.end()));
}

TEST_F(CommonSaveTest, TolerantReaders) {
  // Seven fields, indexes 0 to 6, so what a case appends starts at index 7: advanced bank, an
  // unchecked field, basic bank, next campaign uid, then the lists.
  const std::string head = "2;123;5;1.0;2026-01-01T00:00:00;1.1;8;";
  struct Case {
    const char* why;
    std::string text;
    int bankAdvanced, bankBasic, nextUID;
    std::size_t difficultyVotes;
  };
  // A wrong version or too few fields leaves all defaults, including 1 as the next uid. An
  // unreadable bank becomes 0 and an unreadable uid -1. In the last case the count says two votes:
  // 11 with 1 is kept, "zz" stops the reading, and the lists behind it stay empty.
  const std::vector<Case> cases = {
      {"other version", "1;123;5;1.0;x;1.1;8;20;0;30;4;", 0, 0, 1, 0},
      {"shorter than eight fields", "2;123;5;1.0;x;1.1;8;", 0, 0, 1, 0},
      {"ends after the tenth field", head + "20;0;30;", 20, 30, 1, 0},
      {"uid not a number", head + "20;0;30;x;", 20, 30, -1, 0},
      {"bank not a number", head + "y;0;z;4;", 0, 0, 4, 0},
      {"second vote guid broken", head + "20;0;30;4;2;11;1;zz;2;1;5;3;1;9;1;1;6;", 20, 30, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const CommonValues v = read(c.text);
    EXPECT_EQ(v.bankAdvanced, c.bankAdvanced);
    EXPECT_EQ(v.bankBasic, c.bankBasic);
    EXPECT_EQ(v.nextCustomCampaignUID, c.nextUID);
    EXPECT_EQ(v.ratedDifficulty.size(), c.difficultyVotes);
    EXPECT_TRUE(v.ratedRating.empty());
    EXPECT_TRUE(v.favorites.empty());
    EXPECT_TRUE(v.progress.empty());
    EXPECT_TRUE(v.finished.empty());
  }
  // Preset to 9, a value absent from the record, so each output is shown to be written.
  std::uint32_t uid = 9, user = 9;
  int changes = 9;
  Player::LoadCommon(head + "20;", uid, user, changes);
  EXPECT_EQ(uid, 123u);
  EXPECT_EQ(user, 5u);
  EXPECT_EQ(changes, 8);
  EXPECT_EQ(Player::GetSaveCloudUserId(head + "20;"), 5u);
  EXPECT_EQ(Player::GetSaveCloudUserId(), 0u) << "no stored record";
}

TEST_F(CommonSaveTest, AChangeBeforeTheFirstLoadKeepsTheStoredRecordAndItself) {
  Player::LoadCommon();
  Player::SetNextCustomCampaignUIDValue(40);
  Player::SetCustomCampaignProgress(8, 1);
  Player::ResetCommonValues();  // a new run: nothing read yet

  EXPECT_EQ(Player::GetIncreaseNextCustomCampaignUID(), 40) << "the stored counter, not the reset one";
  // Another reset before each change, so every one of them has to load the stored record by itself
  // before it writes.
  Player::ResetCommonValues();
  Player::SetCustomCampaignProgress(9, 2);
  Player::ResetCommonValues();
  Player::AddFinishedCustomCampaign(9);

  Player::ResetCommonValues();
  Player::LoadCommon();
  // The counter was stored as 40, and taking a uid returned 40 and stored 41.
  EXPECT_EQ(Player::GetNextCustomCampaignUIDValue(), 41);
  EXPECT_EQ(Player::GetCustomCampaignProgress(), (std::vector<CustomCampaignProgress>{{8, 1}, {9, 2}}));
  EXPECT_TRUE(Player::IsFinishedCustomCampaign(9));
}

TEST_F(CommonSaveTest, BookkeepingSavesOnlyWhenSomethingChanged) {
  EXPECT_EQ(Player::GetCustomCampaignRatedRating(1), -1);
  // Removing what is not there must not store anything: the counter stays at 0 and no record
  // appears.
  Player::RemoveCustomCampaignFavorite(5);
  Player::RemoveCustomCampaignProgress(5);
  EXPECT_EQ(Player::changesCounter, 0);
  EXPECT_FALSE(Player::HasCommonSave());

  Player::SetCustomCampaignProgress(5, 1);
  // A second value for the same campaign replaces the first, so one entry remains.
  Player::SetCustomCampaignProgress(5, 3);
  EXPECT_EQ(Player::GetCustomCampaignProgress(), (std::vector<CustomCampaignProgress>{{5, 3}}));
  Player::AddFinishedCustomCampaign(5);
  const int changes = Player::changesCounter;
  // Finishing the same campaign twice changes nothing, so the counter must not rise; it decides
  // which of two saves is newer.
  Player::AddFinishedCustomCampaign(5);
  EXPECT_EQ(Player::changesCounter, changes);
  // Hands out the current uid and then advances it: it returns 1 and leaves 2.
  EXPECT_EQ(Player::GetIncreaseNextCustomCampaignUID(), 1);
  EXPECT_EQ(Player::GetNextCustomCampaignUIDValue(), 2);
  EXPECT_TRUE(Player::HasCommonSave());
  EXPECT_FALSE(SaveWrapper::HasKey("Save_ZQ_5_basic")) << "no career was chosen: no nation text";
}

}  // namespace
