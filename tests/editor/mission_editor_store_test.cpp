// The editor's campaign store: the uid scan that finds campaigns without an index, the cloud
// export, import and delete-all, the cloud properties of a campaign text and the community
// statistics read from the session's cloud copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/player.hpp"
#include "core/save_wrapper.hpp"
#include "editor/mission_editor.hpp"
#include "engine/app/test_engine.hpp"
#include "missions/custom_campaign_data.hpp"
#include "online/cloud_save_user_session.hpp"

namespace {

// Puts campaign texts straight into SaveWrapper, sets the uid counter in Player, then checks what
// MissionEditor's scan, export, import and delete find or leave behind. The scan walks uids upward
// from 0 to a limit, which moves out by 50 when a found uid is less than 30 below it. Export takes
// its first limit from the counter, so a test sets the counter before exporting. SaveWrapper,
// Player and the session's cloud copy are static state shared between tests, so the fixture clears
// them before and after each one.
class CampaignStoreTest : public ::testing::Test {
 protected:
  // Runs once `e` is built, and the destructor's reset runs before `e` is torn down, so both
  // happen with a live engine.
  CampaignStoreTest() { reset(); }
  ~CampaignStoreTest() override { reset(); }
  static void reset() {
    SaveWrapper::resetStatics();
    Player::resetStatics();
    CloudSave_UserSession::resetStatics();
  }
  // A text such as "c7" is no readable campaign; the scan goes by key alone, so nothing more is
  // needed here.
  static void store(int uid) { SaveWrapper::SetString(CustomCampaignData::SaveKey(uid), "c" + std::to_string(uid)); }
  // Gives what a scan from Player's counter finds, in scan order, since export uses that scan.
  static std::vector<std::string> exportedNames() {
    std::vector<std::string> names;
    for (const auto& [name, save] : MissionEditor::ExportCloudSave()) names.push_back(name);
    return names;
  }
  // Asks for each key directly, `upTo` included, so campaigns outside the scan's window are
  // counted too.
  static int storedCount(int upTo) {
    int n = 0;
    for (int uid = 0; uid <= upTo; ++uid) n += SaveWrapper::HasKey(CustomCampaignData::SaveKey(uid)) ? 1 : 0;
    return n;
  }
  eng::TestEngine e;
};

TEST_F(CampaignStoreTest, ScanWindowGrowsOnlyNearItsLimit) {
  // Counter 1, campaigns 1..100: the limit grows 51 -> 101 (at 22) -> 151 (at 72); all found.
  Player::nextCustomCampaignUID = 1;
  for (int uid = 1; uid <= 100; ++uid) store(uid);
  std::vector<int> visited;
  // 51 is the counter plus 50, passed by hand here. At uid 21 the gap is exactly 30 and the limit
  // stays; at 22 it is 29 and the limit grows.
  MissionEditor::ScanCampaigns(51, [&](int uid, const std::string&) { visited.push_back(uid); });
  ASSERT_EQ(visited.size(), 100u);
  EXPECT_EQ(visited.front(), 1);
  EXPECT_EQ(visited.back(), 100);
  EXPECT_EQ(exportedNames().size(), 100u);
}

TEST_F(CampaignStoreTest, FarCampaignBeyondTheWindowIsNotFound) {
  // Counter 5, campaigns 3 and 80: the limit stays 55 (55 - 3 is not below 30).
  Player::nextCustomCampaignUID = 5;
  store(3);
  store(80);
  EXPECT_EQ(exportedNames(), (std::vector<std::string>{"Custom_3"}));
}

TEST_F(CampaignStoreTest, UidZeroIsFoundLikeAnyOther) {
  Player::nextCustomCampaignUID = 1;
  store(0);
  // 51 - 49 = 2, so the limit becomes 101 and 60 is reached; 60 leaves a gap of 41 and grows
  // nothing.
  store(49);
  store(60);  // reachable only when 49 extends the limit past 51
  EXPECT_EQ(exportedNames(), (std::vector<std::string>{"Custom_0", "Custom_49", "Custom_60"}));
}

TEST_F(CampaignStoreTest, DeleteAllScansFromAFixedWindow) {
  struct Case {
    const char* why;
    std::vector<int> stored;
    int left;
  };
  const Case cases[] = {
      {"1..100 all deleted through the growing window",
       [] {
         std::vector<int> v;
         for (int i = 1; i <= 100; ++i) v.push_back(i);
         return v;
       }(),
       0},
      {"60..70 lie beyond the first window and stay", {60, 61, 65, 70}, 4},
      {"a counter far ahead does not widen the window", {10, 75}, 1},
  };
  for (const Case& c : cases) {
    // Cleared key by key, not with the function under test, because the second case leaves four
    // campaigns that would spoil the next count.
    for (int uid = 0; uid <= 200; ++uid) SaveWrapper::DeleteKey(CustomCampaignData::SaveKey(uid));
    // A window taken from this counter would reach 550 and delete 60..70 and 75 as well; that they
    // stay shows the start does not depend on it.
    Player::nextCustomCampaignUID = 500;
    for (int uid : c.stored) store(uid);
    MissionEditor::DeleteAllCampaigns();
    EXPECT_EQ(storedCount(200), c.left) << c.why;
  }
}

TEST_F(CampaignStoreTest, ImportReplacesEveryStoredCampaign) {
  store(1);
  store(2);
  SaveWrapper::SetString("Save_ZQ_Common", "common");
  // Custom_1 is not among the imported names and must go, while Custom_2 is in both sets and takes
  // the new text.
  MissionEditor::ImportCloudSave({{"Custom_2", "new two"}, {"Custom_9", "nine"}});
  EXPECT_FALSE(SaveWrapper::HasKey("Custom_1"));
  EXPECT_EQ(SaveWrapper::GetString("Custom_2"), "new two");
  EXPECT_EQ(SaveWrapper::GetString("Custom_9"), "nine");
  EXPECT_EQ(SaveWrapper::GetString("Save_ZQ_Common"), "common") << "only campaign keys are touched";
}

TEST_F(CampaignStoreTest, ExportCarriesTextAndCloudProperties) {
  SaveWrapper::SetString("Custom_7", "7|2|EN#EN#Dawn patrol|1|3|0");
  const auto exported = MissionEditor::ExportCloudSave();
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_EQ(exported[0].first, "Custom_7");
  EXPECT_EQ(exported[0].second.save, "7|2|EN#EN#Dawn patrol|1|3|0");
  // The mission count of 0 still gets its property, so the number of properties does not depend on
  // the values.
  EXPECT_EQ(exported[0].second.properties.size(), 5u);
}

TEST(CampaignCloudProperties, OrderValuesAndNormalisedNumbers) {
  eng::TestEngine e;
  const CloudSave_Properties expected = {{"active", "1"},
                                         {"title", "RU4jRU4jRGF3biBwYXRyb2w="},  // "EN#EN#Dawn patrol"
                                         {"author_difficulty", "3"},
                                         {"missions", "4"},
                                         {"nation", "2"}};
  // The expected order is not the text's: nation is the second field but comes last, and the
  // leading uid 7 gives no property.
  EXPECT_EQ(CustomCampaignData::GetSaveCloudProperties("7|2|EN#EN#Dawn patrol|1|3|4|m1|m2|m3|m4"), expected);
  // Numbers are read and written again; an unpublished campaign is "0".
  const CloudSave_Properties loose = CustomCampaignData::GetSaveCloudProperties("7| 02 |EN|0|+1|007");
  EXPECT_EQ(loose[0].second, "0");
  // "+1" loses its sign, "007" becomes "7" and " 02 " becomes "2".
  EXPECT_EQ(loose[2].second, "1");
  EXPECT_EQ(loose[3].second, "7");
  EXPECT_EQ(loose[4].second, "2");
  // A broken text still gives the five properties, its unreadable numbers as 0, and says so.
  const CloudSave_Properties broken = CustomCampaignData::GetSaveCloudProperties("garbage");
  ASSERT_EQ(broken.size(), 5u);
  // "garbage" has no separator, so there is no title field and the title comes out empty.
  EXPECT_EQ(broken[1].second, "");
  EXPECT_EQ(broken[4].second, "0");
  EXPECT_TRUE(e.log().contains("field 'nation' missing or not a number"));
}

TEST_F(CampaignStoreTest, CommunityStatisticsFromTheSessionCloudCopy) {
  // Names are found whatever their case: "custom_4" serves the campaign stored as "Custom_4", and
  // "Rating_Avrg" is mixed case beside "rating_cnt".
  CloudSave_UserSession::cloudSaves.AddSave("custom_4", "text",
                                            {{"Rating_Avrg", "4.25"},
                                             {"rating_cnt", "12"},
                                             {"difficulty_cnt", ""},
                                             {"totalgames_cnt", "many"},
                                             {"rating_cnt", "99"}});
  // Starting at -1 tells a getter that writes 0 on failure from one that leaves its output alone.
  float f = -1;
  int i = -1;
  EXPECT_TRUE(MissionEditor::GetCampaignCloudRateRatingAvrg(4, f));
  EXPECT_FLOAT_EQ(f, 4.25f);
  EXPECT_TRUE(MissionEditor::GetCampaignCloudRateRatingCount(4, i));
  EXPECT_EQ(i, 12) << "the first property of that name wins";
  i = -1;
  EXPECT_FALSE(MissionEditor::GetCampaignCloudRateDifficultyCount(4, i)) << "empty value";
  EXPECT_EQ(i, 0);
  i = -1;
  EXPECT_FALSE(MissionEditor::GetCampaignCloudTotalMissionsCount(4, i)) << "not a number";
  EXPECT_EQ(i, 0);
  f = -1;
  EXPECT_FALSE(MissionEditor::GetCampaignCloudRateDifficultyAvrg(4, f)) << "no such property";
  EXPECT_EQ(f, 0.f);
  i = -1;
  EXPECT_FALSE(MissionEditor::GetCampaignCloudTotalCampaignsCount(5, i)) << "a campaign never uploaded";
  EXPECT_EQ(i, 0);
}

}  // namespace
