// The editor's campaign store with real campaign texts: the scan examples through InitCampaigns,
// saving back under the key a campaign came from, new uids that never land on a stored key, and
// the stored set of tests/fixtures/campaign_store with its unreadable texts (cut, non-numeric,
// a first field that is not the key's uid): nothing listed wrongly, overwritten or left out of
// the export.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/player.hpp"
#include "core/save_wrapper.hpp"
#include "editor/mission_editor.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/scene/scene_object.hpp"
#include "missions/custom_campaign_data.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kStore = fs::path(AERODROME_FIXTURES_DIR) / "campaign_store";

// A readable campaign text under `uid` (location 3 of the campaigns fixture, ger against rus).
std::string campaignText(int uid, const std::string& name = "Patrol") {
  return std::to_string(uid) + "|3|EN#EN#" + name +
         "|1|2|1|EN#EN#Dawn patrol;3;4;812;1;0;2;1;1;3;2;2;51;1;1;1;Cf__Fokker_DVII;0;3;2";
}

// The fixture's texts by key, as the store holds them.
std::map<std::string, std::string> fixtureTexts() {
  std::map<std::string, std::string> texts;
  for (const auto& entry : fs::directory_iterator(kStore)) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    texts[entry.path().stem().string()] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  return texts;
}

class CampaignStoreTexts : public ::testing::Test {
 protected:
  CampaignStoreTexts() : e(options()) {
    reset();
    // The counter lives in the common record: read first, as the game does at start-up.
    Player::LoadCommon();
    editor = e.world().createObject("editor")->addComponent<MissionEditor>();
  }
  ~CampaignStoreTexts() override { reset(); }
  static eng::TestEngineOptions options() {
    eng::TestEngineOptions o;
    o.contentRoots.push_back(fs::path(AERODROME_FIXTURES_DIR) / "campaigns");
    for (auto& root : eng::defaultContentRoots()) o.contentRoots.push_back(root);
    return o;
  }
  static void reset() {
    SaveWrapper::resetStatics();
    Player::resetStatics();
    MissionEditor::resetStatics();
  }
  std::vector<int> listedUids() const {
    std::vector<int> uids;
    for (const auto& c : editor->campaigns) uids.push_back(c->campaignUID);
    return uids;
  }
  const CustomCampaignData* listed(int uid) const {
    for (const auto& c : editor->campaigns)
      if (c->campaignUID == uid) return c.get();
    return nullptr;
  }

  eng::TestEngine e;
  MissionEditor* editor = nullptr;
};

TEST_F(CampaignStoreTexts, ScanExamplesThroughInitCampaigns) {
  struct Case {
    const char* why;
    int counter;
    std::vector<int> stored;
    std::vector<int> listed;
    int counterAfter;
  };
  std::vector<int> oneToHundred;
  for (int uid = 1; uid <= 100; ++uid) oneToHundred.push_back(uid);
  const Case cases[] = {
      {"after a career reset, 1..100: the window grows at 22 and 72", 1, oneToHundred, oneToHundred, 101},
      {"counter 5, uids 3 and 80: the window stays 55", 5, {3, 80}, {3}, 5},
      {"uid 0 is listed but never raises the counter", 0, {0}, {0}, 0},
      {"a counter already past every uid stays", 30, {2, 7}, {2, 7}, 30},
      {"the highest uid equal to the counter raises it by one", 7, {2, 7}, {2, 7}, 8},
  };
  for (const Case& c : cases) {
    for (int uid = 0; uid <= 200; ++uid) SaveWrapper::DeleteKey(CustomCampaignData::SaveKey(uid));
    for (int uid : c.stored) SaveWrapper::SetString(CustomCampaignData::SaveKey(uid), campaignText(uid));
    Player::nextCustomCampaignUID = c.counter;
    editor->InitCampaigns();
    EXPECT_EQ(listedUids(), c.listed) << c.why;
    EXPECT_EQ(Player::nextCustomCampaignUID, c.counterAfter) << c.why;
  }
}

TEST_F(CampaignStoreTexts, ImportedCampaignsRaiseTheCounterAtTheNextScan) {
  Player::nextCustomCampaignUID = 3;
  SaveWrapper::SetString("Custom_2", campaignText(2));
  MissionEditor::ImportCloudSave({{"Custom_12", campaignText(12)}, {"Custom_40", campaignText(40)}});
  editor->InitCampaigns();
  EXPECT_EQ(listedUids(), (std::vector<int>{12, 40}));
  EXPECT_EQ(Player::nextCustomCampaignUID, 41);
  // A campaign made now cannot take an imported one's key.
  CustomCampaignData fresh;
  ASSERT_TRUE(MissionEditor::SaveCampaign(fresh));
  EXPECT_EQ(fresh.campaignUID, 41);
  EXPECT_EQ(SaveWrapper::GetString("Custom_40"), campaignText(40));
}

TEST_F(CampaignStoreTexts, SavingGoesBackUnderTheKeyAndNewCampaignsTakeFreeUids) {
  const int flushes = e.encryptedPrefs().saveCount();
  SaveWrapper::SetString("Custom_0", campaignText(0, "Zero"));
  SaveWrapper::SetString("Custom_3", campaignText(3, "Three"));
  Player::nextCustomCampaignUID = 1;
  editor->InitCampaigns();
  ASSERT_EQ(listedUids(), (std::vector<int>{0, 3}));
  EXPECT_EQ(Player::nextCustomCampaignUID, 4);

  // Uid 0 read from the store is saved back under Custom_0, not given a new uid.
  auto& zero = *editor->campaigns[0];
  zero.active = false;
  ASSERT_TRUE(MissionEditor::SaveCampaign(zero));
  EXPECT_EQ(zero.campaignUID, 0);
  EXPECT_EQ(SaveWrapper::GetString("Custom_0").substr(0, 2), "0|");
  EXPECT_NE(SaveWrapper::GetString("Custom_0"), campaignText(0, "Zero")) << "the change is stored";
  EXPECT_EQ(Player::nextCustomCampaignUID, 4) << "no uid taken";
  EXPECT_GT(e.encryptedPrefs().saveCount(), flushes) << "the save reaches the store";

  // A campaign never stored takes the counter's uid, skipping one whose key is taken (a counter
  // set back by hand), and is then saved under that key from then on.
  Player::nextCustomCampaignUID = 3;
  CustomCampaignData fresh;
  ASSERT_EQ(fresh.campaignUID, 0);
  ASSERT_TRUE(MissionEditor::SaveCampaign(fresh));
  EXPECT_EQ(fresh.campaignUID, 4);
  EXPECT_EQ(SaveWrapper::GetString("Custom_3"), campaignText(3, "Three")) << "a stored campaign is not overwritten";
  fresh.active = true;
  ASSERT_TRUE(MissionEditor::SaveCampaign(fresh));
  EXPECT_EQ(fresh.campaignUID, 4);
  EXPECT_EQ(Player::nextCustomCampaignUID, 5);

  // Read back through the store, the saved campaign is the one written.
  CustomCampaignData back;
  ASSERT_TRUE(back.Load(4));
  EXPECT_EQ(back.StoreToString(), fresh.StoreToString());
  EXPECT_TRUE(back.stored);

  // A campaign filled from text alone (a download) is not stored and takes a new uid, even when
  // its text names a stored one.
  CustomCampaignData download;
  ASSERT_TRUE(download.LoadFromString(campaignText(3, "Someone else's")));
  ASSERT_TRUE(MissionEditor::SaveCampaign(download));
  EXPECT_EQ(download.campaignUID, 5);
  EXPECT_EQ(SaveWrapper::GetString("Custom_3"), campaignText(3, "Three"));

  MissionEditor::DeleteCampaign(download);
  EXPECT_FALSE(SaveWrapper::HasKey("Custom_5"));
  EXPECT_FALSE(download.stored);
  MissionEditor::DeleteCampaign(download);  // no longer stored: touches nothing
  EXPECT_TRUE(SaveWrapper::HasKey("Custom_4"));
}

TEST_F(CampaignStoreTexts, TheFixtureStoreWithItsUnreadableTexts) {
  const auto texts = fixtureTexts();
  ASSERT_EQ(texts.size(), 7u) << kStore;
  for (const auto& [key, text] : texts) SaveWrapper::SetString(key, text);
  SaveWrapper::Save();
  Player::nextCustomCampaignUID = 1;

  editor->InitCampaigns();
  // Listed: the readable ones, each under its key's uid (Custom_5's text says 1).
  EXPECT_EQ(listedUids(), (std::vector<int>{0, 1, 5, 40}));
  ASSERT_NE(listed(5), nullptr);
  EXPECT_EQ(listed(5)->campaignName.GetText("EN", false), "Moved campaign");
  ASSERT_NE(listed(1), nullptr);
  EXPECT_EQ(listed(1)->campaignName.GetText("EN", false), "Channel patrol");
  EXPECT_TRUE(e.log().contains("Custom campaign Custom_5: the text says uid 1; the key's uid is kept"));
  // The unreadable ones are logged by key, and the highest of them (90) still raises the counter.
  for (const char* key : {"Custom_2", "Custom_3", "Custom_90"})
    EXPECT_TRUE(e.log().contains(std::string("Custom campaign ") + key + " cannot be read")) << key;
  EXPECT_EQ(Player::nextCustomCampaignUID, 91);

  // Saving every listed campaign and a new one overwrites nothing else.
  for (const auto& c : editor->campaigns) {
    c->active = !c->active;
    ASSERT_TRUE(MissionEditor::SaveCampaign(*c));
  }
  CustomCampaignData fresh;
  ASSERT_TRUE(MissionEditor::SaveCampaign(fresh));
  EXPECT_EQ(fresh.campaignUID, 91);
  EXPECT_EQ(SaveWrapper::GetString("Custom_1").rfind("1|1|EN#EN#Channel patrol|", 0), 0u)
      << "Custom_5's campaign did not land on Custom_1";
  EXPECT_EQ(SaveWrapper::GetString("Custom_5").substr(0, 2), "5|") << "saved back under its key, with its uid";
  for (const char* key : {"Custom_2", "Custom_3", "Custom_90"})
    EXPECT_EQ(SaveWrapper::GetString(key), texts.at(key)) << key << " is left as stored";

  // The export carries every stored text, the unreadable ones unchanged, in scan order.
  const auto exported = MissionEditor::ExportCloudSave();
  std::vector<std::string> names;
  for (const auto& [name, save] : exported) {
    names.push_back(name);
    EXPECT_EQ(save.save, SaveWrapper::GetString(name)) << name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Custom_0", "Custom_1", "Custom_2", "Custom_3", "Custom_5", "Custom_40",
                                             "Custom_90", "Custom_91"}));

  // A second scan (the editor opened again) lists the same campaigns plus the new one.
  editor->InitCampaigns();
  EXPECT_EQ(listedUids(), (std::vector<int>{0, 1, 5, 40, 91}));
  EXPECT_EQ(Player::nextCustomCampaignUID, 92);
}

TEST_F(CampaignStoreTexts, AnUnreadableTextLeavesTheCampaignAsConstructed) {
  const auto texts = fixtureTexts();
  const CustomCampaignData constructed;
  for (const char* key : {"Custom_2", "Custom_3", "Custom_90"}) {
    SaveWrapper::SetString(key, texts.at(key));
    CustomCampaignData c;
    EXPECT_FALSE(c.Load(std::stoi(std::string(key).substr(7)))) << key;
    EXPECT_EQ(c.StoreToString(), constructed.StoreToString()) << key;
    EXPECT_FALSE(c.stored) << key;
  }
}

}  // namespace
