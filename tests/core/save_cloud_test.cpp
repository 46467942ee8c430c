// The saves as the cloud sees them: the gameplay JSON export and import, the comparison of two
// sets and their preview.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "core/premium.hpp"
#include "core/save_wrapper.hpp"
#include "engine/platform/http.hpp"
#include "online/cloud_save_controller.hpp"
#include "online/cloud_save_game.hpp"
#include "online/cloud_save_user_session.hpp"
#include "tests/core/career_fixture.hpp"
#include "tests/online/session_test_support.hpp"

namespace {

using careertest::CareerTest;
using sessiontest::logIn;

// Checks how local careers, the common record and editor campaigns travel as one set between the
// local store and the cloud. Exporting gathers the stored texts into a JSON gameplay text plus one
// entry per campaign; importing replaces the local saves with what the set carries and refuses an
// unreadable set before touching anything. Most tests fill the store through Player, export,
// disturb the local state and compare after an import or a deletion. The codes here state how the
// first text passed to the comparison stands against the second.
constexpr int kEqual = 0, kBetter = 1, kWorse = 2, kConflict = 3;

// A gameplay text whose common record has that identity and change counter.
std::string gameplay(unsigned uid, int changes, const std::string& extra = "") {
  nlohmann::ordered_json j;
  // Fields are separated by semicolons: index 1 is the identity, index 2 the account and index 6
  // the change counter. For example, gameplay(12345, 40) gives
  // "2;12345;0;1.0;2026-01-01T00:00:00;1.0;40;0;0;0;1;".
  j["common"] = "2;" + std::to_string(uid) + ";0;1.0;2026-01-01T00:00:00;1.0;" + std::to_string(changes) + ";0;0;0;1;";
  if (!extra.empty()) j["nation_0"] = extra;
  return j.dump();
}

// A nation save text with only the summary block filled (enough for the preview).
std::string summaryOnly(int planes, int pilots, int missions, int gold) {
  // The order is planes, pilots, missions, gold: summaryOnly(2, 3, 10, 55) gives
  // "2;2|3|10|55|0|0|0|0;".
  return "2;" + std::to_string(planes) + "|" + std::to_string(pilots) + "|" + std::to_string(missions) + "|" +
         std::to_string(gold) + "|0|0|0|0;";
}

// The saves, settings and session live in statics that outlast a test, so they are reset both
// before and after each one; otherwise a login or a stored career would leak into the next test.
class CloudSaveTest : public CareerTest {
 protected:
  CloudSaveTest() { reset(); }
  ~CloudSaveTest() override { reset(); }
  static void reset() {
    Premium::resetStatics();
    SaveWrapper::resetStatics();
    MUI_data::resetStatics();
    CloudSave_UserSession::resetStatics();
    CloudSave_Controller::resetStatics();
    CloudSave_GameInterface::resetStatics();
  }
  // Two stored careers (advanced en with extra gold, basic ger), the common save and two
  // editor campaigns.
  static void playTwoCareersAndCampaigns() {
    Player::LoadCommon();
    Player::SetAdvancedMode(true);
    Player::SetNation(eNation::en);
    Player::AddGold(40);
    Player::Save();
    Player::SetAdvancedMode(false);
    Player::SetNation(eNation::ger);
    Player::Save();
    // Campaigns are written straight into the store, with the uid both in the key and as the first
    // field of the text.
    SaveWrapper::SetString("Custom_3", "3|1|EN#EN#Three|1|2|0");
    SaveWrapper::SetString("Custom_4", "4|3|EN#EN#Four|0|1|0");
  }
  // Counts the nation saves of both modes, the common record and campaigns with uids 0 to 59; a
  // campaign with a higher uid would go unnoticed. After playTwoCareersAndCampaigns the sum is 2 +
  // 1 + 2 = 5.
  static int storedSaveKeys() {
    int n = Player::GetNationSavesCount(true) + Player::GetNationSavesCount(false);
    n += SaveWrapper::HasKey("Save_ZQ_Common") ? 1 : 0;
    for (int uid = 0; uid < 60; ++uid) n += SaveWrapper::HasKey("Custom_" + std::to_string(uid)) ? 1 : 0;
    return n;
  }
};

TEST_F(CloudSaveTest, ComparisonTable) {
  struct Case {
    const char* why;
    std::string a, b;
    int result;
  };
  const std::string g = gameplay(12345, 40);
  // Emptiness is decided first, then identity, and the counter matters only between equal
  // identities. That is why identity 0 with 90 changes still loses to identity 12345 with 40, and
  // why equal counters count as equal even when the texts differ.
  const Case cases[] = {
      {"white space only", "  " + g + "\n", g, kEqual},
      {"first empty", "", g, kWorse},
      {"second empty", g, " ", kBetter},
      {"identity 0 against an identity", gameplay(0, 90), g, kWorse},
      {"an identity against identity 0", g, gameplay(0, 90), kBetter},
      {"different identities", gameplay(1, 1), g, kConflict},
      {"same identity, fewer changes", g, gameplay(12345, 41), kWorse},
      {"same identity, more changes", gameplay(12345, 41), g, kBetter},
      {"same identity and counter, other texts", g, gameplay(12345, 40, "x"), kEqual},
  };
  for (const Case& c : cases) EXPECT_EQ(Player::CompareGameplayCloudSaves(c.a, c.b), c.result) << c.why;
}

TEST_F(CloudSaveTest, ExportWithoutCommonSaveMakesNoIdentity) {
  const auto j = nlohmann::json::parse(Player::ExportGameplayCloudSave());
  ASSERT_TRUE(j.contains("common"));
  // The first four characters are version 2 and identity 0. Exporting must not invent an identity,
  // or a device without saves would look like the owner of a career.
  EXPECT_EQ(j["common"].get<std::string>().substr(0, 4), "2;0;");
  EXPECT_EQ(Player::saveUID, 0u);
  EXPECT_EQ(j.size(), 1u);
}

TEST_F(CloudSaveTest, ExportCarriesTheStoredTextsInOrderAndImportRestoresThem) {
  Player::LoadCommon();
  Player::SetAdvancedMode(true);
  Player::SetNation(eNation::rus);
  Player::AddGold(5);
  Player::Save();
  Player::SetAdvancedMode(false);
  Player::SetNation(eNation::us);
  Player::Save();
  // Set after the careers were saved, so the stored common record does not hold it yet; the export
  // has to write it into the account field itself.
  CloudSave_UserSession::logged_account_id = 31;
  const std::string exported = Player::ExportGameplayCloudSave();
  // The ordered parser keeps the keys as they stand in the text, so the comparison below checks
  // the order of the export too. Basic careers carry the suffix "_basic", advanced ones none.
  const auto j = nlohmann::ordered_json::parse(exported);
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"common", "nation_0_basic", "nation_2"}));
  EXPECT_EQ(j["nation_2"].get<std::string>(), SaveWrapper::GetString("Save_ZQ_2"));
  EXPECT_EQ(Player::GetSaveCloudUserId(j["common"].get<std::string>()), 31u) << "the account is recorded first";

  // Everything gone, then the export brings the careers back, the loaded one included.
  SaveWrapper::DeleteKey("Save_ZQ_2");
  SaveWrapper::DeleteKey("Save_ZQ_0_basic");
  // Changes only the career in memory. If the import replaced the stored texts without reloading,
  // the gold would keep these 77.
  Player::AddGold(77);
  ASSERT_TRUE(Player::ImportGameplayCloudSave(exported));
  EXPECT_EQ(SaveWrapper::GetString("Save_ZQ_2"), j["nation_2"].get<std::string>());
  EXPECT_EQ(Player::GetGold(), 10) << "the loaded basic us career is read again from the import";
  // The same text again means the import neither raises the change counter nor replaces the
  // identity.
  EXPECT_EQ(Player::ExportGameplayCloudSave(), exported);
}

TEST_F(CloudSaveTest, ExportSurvivesAStoredTextThatIsNotUtf8) {
  // The byte 0xff never occurs in UTF-8, and the JSON library throws by default when it dumps such
  // a string. The export puts the replacement character U+FFFD in its place, which is the three
  // bytes expected below. The space after the escape also ends it, since a hex escape takes in
  // every hex digit that follows.
  SaveWrapper::SetString("Save_ZQ_3", "2;bad \xff byte;");
  const auto j = nlohmann::json::parse(Player::ExportGameplayCloudSave());
  EXPECT_EQ(j["nation_3"].get<std::string>(), "2;bad \xef\xbf\xbd byte;");
}

TEST_F(CloudSaveTest, ImportDeletesNationsItDoesNotCarry) {
  // Fills all ten slots, five nations in two modes. The import carries only nation 2 in advanced
  // mode, so nine must go and the count drops to 1.
  for (int n = 0; n < 5; ++n) {
    SaveWrapper::SetString(Player::GetSaveKey(static_cast<eNation>(n), true), "x");
    SaveWrapper::SetString(Player::GetSaveKey(static_cast<eNation>(n), false), "x");
  }
  ASSERT_TRUE(Player::ImportGameplayCloudSave(R"({"common":"c","nation_2":"r","Custom_5":"z","evil":"q"})"));
  EXPECT_EQ(SaveWrapper::GetString("Save_ZQ_Common"), "c");
  EXPECT_EQ(SaveWrapper::GetString("Save_ZQ_2"), "r");
  EXPECT_EQ(Player::GetNationSavesCount(true) + Player::GetNationSavesCount(false), 1);
  EXPECT_FALSE(SaveWrapper::HasKey("evil"));
  EXPECT_TRUE(e.log().contains("unknown save 'evil' skipped"));
}

TEST_F(CloudSaveTest, UnreadableImportChangesNothing) {
  SaveWrapper::SetString("Save_ZQ_1", "kept");
  SaveWrapper::SetString("Save_ZQ_Common", "common kept");
  // In turn: no text, no JSON, an array instead of an object, a value that is not a string, and an
  // object that breaks off. Each has to be rejected before the first write or deletion.
  for (const char* bad : {"", "not json", "[1,2]", R"({"common":5})", R"({"nation_1":"a")"}) {
    EXPECT_FALSE(Player::ImportGameplayCloudSave(bad)) << bad;
    EXPECT_EQ(SaveWrapper::GetString("Save_ZQ_1"), "kept") << bad;
    EXPECT_EQ(SaveWrapper::GetString("Save_ZQ_Common"), "common kept") << bad;
  }
}

TEST_F(CloudSaveTest, PreviewColumns) {
  nlohmann::ordered_json basicOnly;
  // Index 9 is the basic bank, 7 gold here, and the preview adds it to the gold of the basic
  // careers.
  basicOnly["common"] = "2;1;0;v;d;v;0;0;0;7;1;";
  basicOnly["nation_0_basic"] = summaryOnly(2, 3, 10, 55);
  basicOnly["nation_3_basic"] = summaryOnly(3, 4, 4, 20);
  // The rows are careers, missions, planes, pilots and gold: 2 careers, 10 + 4 = 14, 2 + 3 = 5, 3
  // + 4 = 7, and 55 + 20 + 7 = 82.
  EXPECT_EQ(Player::GetSavePreview(basicOnly.dump()), "2\n14\n5\n7\n82");

  nlohmann::ordered_json both = basicOnly;
  both["nation_1"] = summaryOnly(1, 2, 3, 4);
  // Once an advanced career exists, each row shows basic first and advanced second. The advanced
  // bank is 0, so its gold stays at 4.
  EXPECT_EQ(Player::GetSavePreview(both.dump()), "2 - 1\n14 - 3\n5 - 1\n7 - 2\n82 - 4");
  EXPECT_EQ(Player::GetSavePreview(""), "0\n0\n0\n0\n0");
  const std::string labels = Player::GetSavePreviewLabels();
  // Four line breaks make five labels, one for each row of the preview.
  EXPECT_EQ(std::count(labels.begin(), labels.end(), '\n'), 4);
}

TEST_F(CloudSaveTest, SaveSetCarriesTheEditorCampaignsAndImportReplacesThem) {
  playTwoCareersAndCampaigns();
  const CloudSave_Saves exported = Player::ExportCloudSave();
  ASSERT_EQ(exported.GetSavesCount(), 3);
  EXPECT_EQ(exported.GetSaveName(0), "gameplay");
  EXPECT_EQ(exported.GetSave(0), Player::ExportGameplayCloudSave());
  EXPECT_EQ(exported.GetSaveName(1), "Custom_3");
  EXPECT_EQ(exported.GetSaveName(2), "Custom_4");
  CloudSave_Saves copy = exported;
  EXPECT_EQ(copy.GetSaveProperties("Custom_4").front(), (std::pair<std::string, std::string>{"active", "0"}));

  // Locally a campaign appeared and one vanished; the import brings back exactly the set's own.
  SaveWrapper::DeleteKey("Custom_4");
  SaveWrapper::SetString("Custom_8", "8|1|EN#EN#Eight|0|1|0");
  CloudSave_Saves incoming = exported;
  // The uid is read from the name regardless of case and leading zeros, so this becomes uid 5 and
  // is stored as Custom_5.
  incoming.AddSave("custom_005", "5|1|EN#EN#Five|0|1|0");
  incoming.AddSave("Custom_x", "not a campaign name");
  incoming.AddSave("Save_ZQ_1", "would overwrite a career");
  const std::string usBefore = SaveWrapper::GetString("Save_ZQ_0");
  ASSERT_TRUE(Player::ImportCloudSave(incoming));
  EXPECT_FALSE(SaveWrapper::HasKey("Custom_8"));
  EXPECT_EQ(SaveWrapper::GetString("Custom_4"), "4|3|EN#EN#Four|0|1|0");
  EXPECT_EQ(SaveWrapper::GetString("Custom_5"), "5|1|EN#EN#Five|0|1|0") << "name written again as Custom_<uid>";
  EXPECT_FALSE(SaveWrapper::HasKey("Custom_x"));
  EXPECT_EQ(SaveWrapper::GetString("Save_ZQ_0"), usBefore);
  EXPECT_TRUE(e.log().contains("save 'Save_ZQ_1' skipped"));
  EXPECT_TRUE(e.log().contains("save 'Custom_x' skipped"));
}

TEST_F(CloudSaveTest, SetWithUnreadableGameplayChangesNoSaveAtAll) {
  playTwoCareersAndCampaigns();
  const std::string before = Player::ExportGameplayCloudSave();
  for (const char* gameplay : {"junk", ""}) {
    CloudSave_Saves incoming;
    // The empty case adds no gameplay entry at all, so a set that lacks one is refused just like
    // one with a broken one.
    if (*gameplay) incoming.AddSave("gameplay", gameplay);
    incoming.AddSave("Custom_9", "9|1|EN#EN#Nine|0|1|0");
    EXPECT_FALSE(Player::ImportCloudSave(incoming)) << gameplay;
    // The local campaigns must survive as well, so the gameplay text has to be accepted before any
    // campaign is replaced.
    EXPECT_TRUE(SaveWrapper::HasKey("Custom_3")) << gameplay;
    EXPECT_FALSE(SaveWrapper::HasKey("Custom_9")) << gameplay;
    EXPECT_EQ(Player::ExportGameplayCloudSave(), before) << gameplay;
  }
}

TEST_F(CloudSaveTest, DeleteAllSavesLeavesNothingAndOffersTheModeChoice) {
  playTwoCareersAndCampaigns();
  const std::uint32_t oldIdentity = Player::saveUID;
  // Stored as false first, so the true expected later can only come from the deletion.
  MUI_data::Set(eCheck::showSelectMode, false);
  MUI_data::Save();
  logIn();
  CloudSave_Controller& controller = CloudSave_Controller::Instance();
  // With a login and a store time in place, the checks below show that a local deletion drops that
  // time yet sends nothing.
  controller.SetLastStoreTime();
  ASSERT_GT(storedSaveKeys(), 0);

  Player::DeleteAllSaves(false);
  EXPECT_EQ(storedSaveKeys(), 0);
  EXPECT_EQ(Player::finishedMissions, 0);
  EXPECT_FALSE(SaveWrapper::HasKey(Player::GetSaveKey())) << "the new career is not saved";
  // Drops the values in memory, so the next read shows what was really stored.
  MUI_data::resetStatics();
  EXPECT_TRUE(MUI_data::Get(eCheck::showSelectMode)) << "stored for the next start";
  EXPECT_FALSE(controller.lastStoreTimeValid);
  EXPECT_EQ(sessiontest::storesSent(e), 0u) << "the cloud is left alone";

  Player::Save();
  EXPECT_NE(Player::saveUID, 0u);
  EXPECT_NE(Player::saveUID, oldIdentity) << "the next common write makes a new identity";
}

TEST_F(CloudSaveTest, DeleteAllSavesOnTheCloudUploadsTheEmptySet) {
  playTwoCareersAndCampaigns();
  Player::DeleteAllSaves(true);
  EXPECT_EQ(sessiontest::storesSent(e), 0u) << "nobody logged in";

  eng::SceneObject::create("game")->addComponent<CloudSave_Game>();
  logIn();
  // The deletion above already emptied the store even without a login, so there have to be saves
  // again before the upload is tried.
  playTwoCareersAndCampaigns();
  Player::DeleteAllSaves(true);
  EXPECT_EQ(sessiontest::storesSent(e), 1u);
  std::size_t digests = 0;
  // Counts the field names that start with DataMD5_ in the last request; rfind with position 0
  // matches only at the start.
  for (const auto& [k, v] : e.http().requests().back().fields) digests += k.rfind("DataMD5_", 0) == 0 ? 1 : 0;
  EXPECT_EQ(digests, 1u) << "the emptied set: the common record alone";

  // A new account's registration wipes the local saves but never the cloud.
  playTwoCareersAndCampaigns();
  // The user is still logged in, so the unchanged count of 1 shows that this path does not upload
  // the emptied set.
  CloudSave_Game::instance->DeleteLocalSaveOnRegister();
  EXPECT_EQ(storedSaveKeys(), 0);
  EXPECT_EQ(sessiontest::storesSent(e), 1u);
}

TEST_F(CloudSaveTest, TestCloudSaveLoadsEveryNationOfTheMode) {
  playTwoCareersAndCampaigns();
  Player::SetAdvancedMode(true);
  Player::SetNation(eNation::rus);
  Player::AddGold(1);
  Player::Save();
  const std::string gameplay = Player::ExportGameplayCloudSave();
  Player::DeleteAllSaves(false);
  // The mode chosen here decides which careers are tried: the export also holds a basic ger
  // career, which is imported but not counted in the 2.
  Player::SetAdvancedMode(true);

  EXPECT_EQ(Player::TestCloudSave(gameplay), 2) << "advanced en and rus";
  // The nations are loaded one after another, and the last one tried stays selected even though it
  // has no career.
  EXPECT_EQ(Player::GetNation(), eNation::jap);
  EXPECT_TRUE(e.log().contains("TestCloudSave: nation 1 advanced: loaded"));
  EXPECT_TRUE(e.log().contains("TestCloudSave: nation 4 advanced: no career"));
  EXPECT_TRUE(SaveWrapper::HasKey("Save_ZQ_3_basic")) << "the whole set was imported";
  EXPECT_FALSE(SaveWrapper::HasKey("Custom_3")) << "the import holds no campaigns";
}

}  // namespace
