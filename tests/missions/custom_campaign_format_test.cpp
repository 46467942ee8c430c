// User campaigns as text: the writer's exact shape, the reader's two older shapes, the enemy
// correction, the clamps, every refusal (with the campaign left as it was), translated names, the
// store, the editor's list and mission template, the end of a won user mission, and the
// executable's --check-campaign and --import-campaign.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/player.hpp"
#include "core/save_wrapper.hpp"
#include "editor/mission_editor.hpp"
#include "engine/app/engine.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/platform/crypto.hpp"
#include "engine/scene/scene_object.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/mission.hpp"
#include "missions/mission_template.hpp"
#include "online/window_community.hpp"

namespace {

namespace fs = std::filesystem;

// Serves twice: as a content root for the location templates and as the folder of the campaign
// text files.
const fs::path kFixtures = fs::path(AERODROME_FIXTURES_DIR) / "campaigns";

// The campaign of the format's description: uid 7, ger, published, Medium; one mission on
// location 3, hills, seed 812, europe, morning, destroy 3 fighters in 2 waves, protect a train,
// one Fokker, enemy rus.
constexpr std::string_view kSpringOffensive =
    "7|3|EN#EN#Spring offensive|1|2|1|EN#EN#Dawn patrol;3;4;812;1;0;2;1;1;3;2;2;51;1;1;1;Cf__Fokker_DVII;0;3;2";

// Binary mode keeps line breaks as they are, which the byte-for-byte comparisons need. A file that
// cannot be opened reads as an empty string.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text between the fields joined by `sep`, counted.
std::size_t fieldCount(std::string_view text, char sep) {
  // One more than the separators, so an empty text counts as one field.
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), sep)) + 1;
}

// Holds an engine for the catalogue of planes and the location templates, since reading a campaign
// checks its ids against both. The statics are reset after the engine has started and again before
// it goes down.
class CustomCampaignFormat : public ::testing::Test {
 protected:
  // options() is static because it runs while the members are still being built.
  CustomCampaignFormat() : e(options()) { reset(); }
  ~CustomCampaignFormat() override { reset(); }
  static eng::TestEngineOptions options() {
    eng::TestEngineOptions o;
    // The fixtures' folder holds location templates 1 and 3; planes come from the built-in content.
    o.contentRoots.push_back(kFixtures);
    // The built-in roots are added after the fixtures' folder. Without them the plane ids in the
    // test campaigns, such as Af__SPAD, would be refused as unknown.
    for (auto& root : eng::defaultContentRoots()) o.contentRoots.push_back(root);
    return o;
  }
  static void reset() {
    SaveWrapper::resetStatics();
    Player::resetStatics();
    MissionEditor::resetStatics();
    WindowCommunity::resetStatics();
    Mission::resetStatics();
  }

  // The same campaign as kSpringOffensive, built field by field, so that writer and reader can
  // each be checked against a side they did not produce.
  static CustomCampaignData springOffensive() {
    CustomCampaignData c;
    c.campaignUID = 7;
    c.nation = eNation::ger;
    c.campaignName = CustomMissionTranslatedText("Spring offensive");
    c.active = true;
    c.difficulty = CustomCampaignData::eDifficulty::Medium;
    auto m = std::make_shared<CustomMissionData>();
    m->missionName = CustomMissionTranslatedText("Dawn patrol");
    m->locationID = 3;
    m->terrainHeightType = eTerrainH::hills;
    m->terrainHeightRSeed = 812;
    m->terrainCondition = eCondition::europe;
    m->weatherType = eWeather::morning;
    // A task is type, unit kind, count and waves, which gives "1;1;3;2" and "2;51;1;1" in the
    // record, behind the task count 2.
    m->tasks = {{eTask::destroyEnemy, eqType::fighter, 3, 2}, {eTask::protectFriend, eqType::train, 1, 1}};
    // A plane is id, loadout and level, so the record's end "1;Cf__Fokker_DVII;0;3;2" is one plane
    // with loadout 0 and level 3, followed by the enemy, 2 for rus.
    m->planes = {{"Cf__Fokker_DVII", 0, 3}};
    m->enemyNation = eNation::rus;
    c.missions.push_back(m);
    return c;
  }

  // Reads `text` into a fresh campaign; fails the test with the reason when it is refused.
  static CustomCampaignData read(std::string_view text) {
    // A refusal is reported with EXPECT, because ASSERT cannot be used in a function that returns
    // a value. The test then goes on with an empty campaign, so a caller that indexes the missions
    // should check their number first.
    CustomCampaignData c;
    std::string reason;
    EXPECT_TRUE(c.LoadFromString(text, &reason)) << text << "\n" << reason;
    return c;
  }

  eng::TestEngine e;
};

TEST_F(CustomCampaignFormat, TheDescribedCampaignIsWrittenByteForByteAndReadsBackWhole) {
  EXPECT_EQ(springOffensive().StoreToString(), kSpringOffensive);
  // The file ends with a line break that the writer itself does not add.
  EXPECT_EQ(readFile(kFixtures / "spring_offensive.campaign.txt"), std::string(kSpringOffensive) + "\n");

  const CustomCampaignData c = read(kSpringOffensive);
  EXPECT_EQ(c.campaignUID, 7);
  EXPECT_EQ(c.nation, eNation::ger);
  EXPECT_EQ(c.campaignName, CustomMissionTranslatedText("Spring offensive"));
  EXPECT_TRUE(c.active);
  EXPECT_EQ(c.difficulty, CustomCampaignData::eDifficulty::Medium);
  // The flag tells that reading had to correct something; a text taken as it stands leaves it
  // false.
  EXPECT_FALSE(c.changed);
  ASSERT_EQ(c.missions.size(), 1u);
  const CustomMissionData& m = *c.missions[0];
  const CustomCampaignData written = springOffensive();
  const CustomMissionData& want = *written.missions[0];
  EXPECT_EQ(m.missionName, want.missionName);
  EXPECT_EQ(m.locationID, 3);
  EXPECT_EQ(m.terrainHeightType, eTerrainH::hills);
  EXPECT_EQ(m.terrainHeightRSeed, 812);
  EXPECT_EQ(m.terrainCondition, eCondition::europe);
  EXPECT_EQ(m.weatherType, eWeather::morning);
  EXPECT_EQ(m.tasks, want.tasks);
  EXPECT_EQ(m.planes, want.planes);
  EXPECT_EQ(m.enemyNation, eNation::rus);
  EXPECT_EQ(c.StoreToString(), kSpringOffensive);
}

TEST_F(CustomCampaignFormat, ACampaignWithoutMissionsIsSixFieldsWithoutATrailingBar) {
  CustomCampaignData c;
  // A negative uid is a valid whole number and survives the round trip. The other five fields show
  // the defaults: nation 1, the name "New campaign", inactive, difficulty 1 and no missions.
  c.campaignUID = -3;
  const std::string text = c.StoreToString();
  EXPECT_EQ(text, "-3|1|EN#EN#New campaign|0|1|0");
  const CustomCampaignData back = read(text);
  EXPECT_EQ(back.campaignUID, -3);
  EXPECT_TRUE(back.missions.empty());
}

TEST_F(CustomCampaignFormat, CustomHeightsAddThreeFieldsWithOneDecimal) {
  struct Case {
    float x, y, z;
    const char* written;
  };
  // The values lie within the allowed ranges, so rounding alone changes them: 150.25 becomes 150.3
  // and -20.06 becomes -20.1, while -0.04 loses its sign together with its digits.
  const Case cases[] = {
      {100, 100, 100, "100.0;100.0;100.0"},
      {150.25f, -20.06f, 0.04f, "150.3;-20.1;0.0"},  // halves away from zero; no "-0.0"
      {10, -0.04f, -600, "10.0;0.0;-600.0"},
  };
  CustomCampaignData c = springOffensive();
  // Taken before the height type changes, as the measure for the three extra fields.
  const std::string generated = c.missions[0]->StoreToString();
  for (const Case& k : cases) {
    CustomMissionData& m = *c.missions[0];
    // The end marker of the height types stands for custom heights and is written as 11. The
    // heights follow the seed, which stays in the record although the relief is not generated.
    m.terrainHeightType = eTerrainH::num;
    m.customTerrainHeight = {k.x, k.y, k.z};
    const std::string text = m.StoreToString();
    EXPECT_EQ(fieldCount(text, ';'), fieldCount(generated, ';') + 3) << text;
    EXPECT_NE(text.find(";11;812;" + std::string(k.written) + ";1;0;"), std::string::npos) << text;

    // Rounding happens once: the values read back are already at one decimal, so writing them
    // again gives the same text.
    const CustomCampaignData back = read(c.StoreToString());
    EXPECT_EQ(back.missions[0]->StoreToString(), text);
  }
}

TEST_F(CustomCampaignFormat, HeightsReadInAnyInvariantNotation) {
  const struct {
    const char* heights;
    float x, y, z;
  } table[] = {
      {"1.5e2;-20;7", 150, -20, 7},
      {" 12.5 ;.5;-0.25", 12.5f, 0.5f, -0.25f},
      {"1E1;15-;5.", 10, -15, 5},            // a trailing sign is a sign
      {"1,5;2;3", 15, 2, 3},                 // "," separates thousands, never decimals
      {"1,000;-1,000;600", 600, -600, 600},  // and is clamped like any value
  };
  for (const auto& k : table) {
    // Type 11 and seed 5 come before the heights; behind them follow condition 1, weather 2, no
    // tasks, no planes and enemy 3.
    const std::string text = std::string("1|1|EN#EN#H|0|1|1|EN#EN#M;3;11;5;") + k.heights + ";1;2;0;0;3";
    const CustomCampaignData c = read(text);
    // Stops here when the text was refused, since the next line would index an empty list.
    ASSERT_EQ(c.missions.size(), 1u) << text;
    const eng::Vec3 h = c.missions[0]->customTerrainHeight;
    EXPECT_FLOAT_EQ(h.x, k.x) << text;
    EXPECT_FLOAT_EQ(h.y, k.y) << text;
    EXPECT_FLOAT_EQ(h.z, k.z) << text;
  }
}

// The three separators of the format, "|", ";" and "#", cannot be escaped. Each one inside a name
// is written as a blank, so the change is lasting: the name reads back as "A B C D".
TEST_F(CustomCampaignFormat, SeparatorsInsideTextsBecomeBlanks) {
  CustomCampaignData c = springOffensive();
  c.campaignName = CustomMissionTranslatedText("A;B|C#D");
  c.campaignName.SetText("DE", "E|F");
  c.missions[0]->missionName = CustomMissionTranslatedText("A;B|C#D");
  const std::string text = c.StoreToString();
  // Six campaign fields and one mission; a bar left in either name would add to the seven.
  EXPECT_EQ(fieldCount(text, '|'), 7u) << text;
  EXPECT_NE(text.find("|EN#EN#A B C D#DE#E F|"), std::string::npos) << text;
  const CustomCampaignData back = read(text);
  EXPECT_EQ(back.campaignName.GetText("EN", false), "A B C D");
  EXPECT_EQ(back.campaignName.GetText("DE", false), "E F");
  EXPECT_EQ(back.missions[0]->missionName.GetText("EN", false), "A B C D");
  // The planes stand behind the mission's name, so a semicolon left in that name would have
  // shifted them.
  EXPECT_EQ(back.missions[0]->planes, c.missions[0]->planes);
}

TEST_F(CustomCampaignFormat, OlderShapesRead) {
  // Names stored before translations existed are the plain text.
  const CustomCampaignData plain = read(readFile(kFixtures / "plain_names.campaign.txt"));
  EXPECT_EQ(plain.campaignName.editorLang, "EN");
  EXPECT_EQ(plain.campaignName.lang2text, (std::vector<std::pair<std::string, std::string>>{{"EN", "Old name"}}));
  ASSERT_EQ(plain.missions.size(), 1u);
  EXPECT_EQ(plain.missions[0]->missionName.GetEditorText(), "Old mission");
  // Taking a plain name is no correction: the flag stays false, though the campaign is written
  // back below with the language in front of the name.
  EXPECT_FALSE(plain.changed);
  EXPECT_EQ(plain.StoreToString(), "12|1|EN#EN#Old name|0|1|1|EN#EN#Old mission;1;1;5;0;2;1;1;1;2;1;1;Af__SPAD;0;1;3");

  // A German campaign: the first mission has no enemy field, the second says 0 (none).
  const CustomCampaignData ger = read(readFile(kFixtures / "no_enemy.campaign.txt"));
  ASSERT_EQ(ger.missions.size(), 2u);
  // A missing enemy and an enemy of 0 end alike, in the first enemy a German campaign may have,
  // and both count as a change.
  EXPECT_EQ(ger.missions[0]->enemyNation, eNation::rus);
  EXPECT_EQ(ger.missions[1]->enemyNation, eNation::rus);
  EXPECT_TRUE(ger.changed);
}

// An enemy the nation may fight is kept; any other value, a missing one included, is replaced by
// the first possible enemy. For ger (3) these are rus, then en: 1 stays en, while 0, 4 and 77
// become rus. Such a value does not make the reader refuse the campaign.
TEST_F(CustomCampaignFormat, EnemiesTheNationCannotFightAreCorrected) {
  struct Case {
    int nation;
    const char* enemyField;  // what follows the last plane; "" for none
    eNation read;
    bool changed;
  };
  const Case cases[] = {
      {1, ";2", eNation::ger, true},  {1, ";3", eNation::ger, false}, {2, ";2", eNation::ger, true},
      {3, ";1", eNation::en, false},  {3, ";2", eNation::rus, false}, {3, ";0", eNation::rus, true},
      {3, "", eNation::rus, true},    {3, ";4", eNation::rus, true},  {3, ";77", eNation::rus, true},
      {1, ";-1", eNation::ger, true},
  };
  for (const Case& k : cases) {
    // The field brings its own semicolon, so the empty string leaves a record that ends with the
    // plane count.
    const std::string text = "1|" + std::to_string(k.nation) + "|EN#EN#C|0|1|1|EN#EN#M;1;1;5;1;2;0;0" + k.enemyField;
    const CustomCampaignData c = read(text);
    ASSERT_EQ(c.missions.size(), 1u) << text;
    EXPECT_EQ(c.missions[0]->enemyNation, k.read) << text;
    EXPECT_EQ(c.changed, k.changed) << text;
  }
  // A new campaign belongs to en, whose one enemy is ger.
  EXPECT_EQ(CustomCampaignData().GetPossibleEnemies(), std::vector<eNation>{eNation::ger});
  CustomCampaignData ger;
  ger.nation = eNation::ger;
  // The order matters here, since the first entry is what a correction puts in.
  EXPECT_EQ(ger.GetPossibleEnemies(), (std::vector<eNation>{eNation::rus, eNation::en}));
  // A nation outside the three playable ones has no enemies, so a caller has to be ready for an
  // empty list.
  ger.nation = eNation::jap;
  EXPECT_TRUE(ger.GetPossibleEnemies().empty());
}

// Numbers that are merely too large or too small are repaired, unlike the values of the next test,
// which make the reader refuse the text. The repaired value is what gets written back.
TEST_F(CustomCampaignFormat, OutOfRangeCountsWavesLevelsAndHeightsAreClampedWithAWarning) {
  struct Case {
    const char* mission;  // fields after the name and location, up to the enemy
    const char* written;  // the same fields as written back
    const char* warning;
  };
  // In the first case "4;5;1;2" is height type, seed, condition and weather, then one task
  // "1;1;0;1" with count 0, no planes and enemy 3. The count is raised to 1, and the other fields
  // stay as they were.
  const Case cases[] = {
      {"4;5;1;2;1;1;1;0;1;0;3", "4;5;1;2;1;1;1;1;1;0;3", "task 1 count 0 out of 1 to 10, set to 1"},
      {"4;5;1;2;1;1;1;11;-4;0;3", "4;5;1;2;1;1;1;10;1;0;3", "task 1 waves -4 out of 1 to 10, set to 1"},
      {"4;5;1;2;1;1;1;99;3;0;3", "4;5;1;2;1;1;1;10;3;0;3", "task 1 count 99 out of 1 to 10, set to 10"},
      {"4;5;1;2;0;1;Af__SPAD;0;0;3", "4;5;1;2;0;1;Af__SPAD;0;1;3", "plane 1 level 0 out of 1 to 5, set to 1"},
      {"4;5;1;2;0;1;Af__SPAD;0;6;3", "4;5;1;2;0;1;Af__SPAD;0;5;3", "plane 1 level 6 out of 1 to 5, set to 5"},
      {"11;5;5;0;0;1;2;0;0;3", "11;5;10.0;0.0;0.0;1;2;0;0;3", "customTerrainHeight x 5 out of 10 to 600, set to 10"},
      {"11;5;600.04;-601;1e9;1;2;0;0;3", "11;5;600.0;-600.0;600.0;1;2;0;0;3",
       "customTerrainHeight y -601 out of -600 to 600, set to -600"},
  };
  for (const Case& k : cases) {
    // Leaves just the warnings of this case in the log, so that one from an earlier case cannot
    // satisfy the checks.
    e.log().clear();
    const std::string text = std::string("1|1|EN#EN#C|0|1|1|EN#EN#M;1;") + k.mission;
    const CustomCampaignData c = read(text);
    EXPECT_EQ(c.StoreToString(), std::string("1|1|EN#EN#C|0|1|1|EN#EN#M;1;") + k.written);
    EXPECT_TRUE(e.log().contains(k.warning)) << text;
    EXPECT_TRUE(e.log().contains("mission 1: ")) << "the warning names the mission: " << text;
  }
}

// Reading is all or nothing: whatever is wrong, and however far into the text, the campaign keeps
// its former content, and the reason names the field, with the mission's number where the fault
// lies in one.
TEST_F(CustomCampaignFormat, RefusedTextsNameTheFaultAndChangeNothing) {
  struct Case {
    std::string text;
    const char* reason;  // a part of the reason
  };
  // Ends behind the mission's name, so each case continues with the location id.
  const std::string head = "1|1|EN#EN#C|0|1|1|EN#EN#M;";
  const std::string plane = ";1;Af__SPAD;0;1;3";  // one plane, then the enemy
  // One task more than the limit of 6, each with its four fields. The table adds the remaining
  // fields, so the record is complete and the number alone is at fault.
  std::string sevenTasks = head + "1;1;5;1;2;7";
  for (int i = 0; i < 7; ++i) sevenTasks += ";1;1;1;1";
  // The same for planes: 13 against a limit of 12, with three fields each.
  std::string thirteenPlanes = head + "1;1;5;1;2;0;13";
  for (int i = 0; i < 13; ++i) thirteenPlanes += ";Af__SPAD;0;1";
  // The same for missions, 21 against 20. Each one is valid by itself and has a plain name.
  std::string twentyOneMissions = "1|1|EN#EN#C|0|1|21";
  for (int i = 0; i < 21; ++i) twentyOneMissions += "|M;1;1;5;1;2;0;0;3";
  // The announced sizes come from the counts: 3 tasks of 4 fields make 12 while the text holds 8,
  // and 2 planes of 3 fields make 6 while it holds 3. A count is checked against the rest of the
  // record, and the message gives both numbers.
  const Case cases[] = {
      // short records
      {"", "campaignUID \"\": not a whole number"},
      {"1|1|EN#EN#C|0", "difficulty: the record ends before it"},
      {"1|1|EN#EN#C|0|1|2|M;1;1;5;1;2;0;0;3", "missions \"2\": announces 2 more fields, the record has 1"},
      {head + "1;1;5;1;2;3;1;1;3;2;2;51;1;1", "mission 1: tasks \"3\": announces 12 more fields, the record has 8"},
      {head + "1;1;5;1;2;0;2;Af__SPAD;0;1", "mission 1: planes \"2\": announces 6 more fields, the record has 3"},
      {head + "1;1;5;1", "mission 1: weatherType: the record ends before it"},
      {head + "1;11;5;100;100", "mission 1: customTerrainHeight z: the record ends before it"},
      // numbers that are not numbers
      {head + "1;1;abc;1;2;0;0;3", "mission 1: terrainHeightRSeed \"abc\": not a whole number"},
      {head + "1;1;5;1;2;0;0;3.0", "mission 1: enemyNation \"3.0\": not a whole number"},
      {head + "1;1;99999999999;1;2;0;0;3", "terrainHeightRSeed \"99999999999\": not a whole number"},
      {"x|1|EN#EN#C|0|1|0", "campaignUID \"x\": not a whole number"},
      {"1|1|EN#EN#C|yes|1|0", "active \"yes\": not a whole number"},
      {head + "1;11;5;NaN;100;100;1;2;0;0;3", "mission 1: customTerrainHeight x \"NaN\": not a finite number"},
      {head + "1;11;5;100;inf;100;1;2;0;0;3", "customTerrainHeight y \"inf\": not a finite number"},
      {head + "1;11;5;100;100;-Infinity;1;2;0;0;3", "customTerrainHeight z \"-Infinity\": not a finite number"},
      {head + "1;11;5;1e999;100;100;1;2;0;0;3", "customTerrainHeight x \"1e999\": not a finite number"},
      // values outside their tables
      {"1|0|EN#EN#C|0|1|0", "nation \"0\": not en (1), rus (2) or ger (3)"},
      {"1|4|EN#EN#C|0|1|0", "nation \"4\""},
      {"1|1|EN#EN#C|0|4|0", "difficulty \"4\""},
      {head + "1;12;5;1;2;0;0;3", "mission 1: terrainHeightType \"12\""},
      {head + "1;-1;5;1;2;0;0;3", "mission 1: terrainHeightType \"-1\""},
      {head + "1;1;5;5;2;0;0;3", "mission 1: terrainCondition \"5\""},
      {head + "1;1;5;1;7;0;0;3", "mission 1: weatherType \"7\""},
      {head + "1;1;5;1;2;1;4;1;1;1;0;3", "mission 1: task 1 type \"4\""},
      {head + "1;1;5;1;2;1;1;2;1;1;0;3", "mission 1: task 1 eqType \"2\": not a unit kind"},
      {head + "1;1;5;1;2;1;1;111;1;1;0;3", "mission 1: task 1 eqType \"111\": not a unit kind"},
      // a location without template
      {head + "99;1;5;1;2;0;0;3", "mission 1: locationID 99: no location template"},
      {head + "-1;1;5;1;2;0;0;3", "mission 1: locationID -1: no location template"},
      // over the limits
      {sevenTasks + ";0;3", "mission 1: tasks \"7\": more than 6"},
      {thirteenPlanes + ";3", "mission 1: planes \"13\": more than 12"},
      {twentyOneMissions, "missions \"21\": more than 20"},
      {head + "1;1;5;1;2;-1;0;3", "tasks \"-1\": a negative count"},
      // planes outside the catalogue and loadouts they lack
      {head + "1;1;5;1;2;0;1;Xf__Nonexistent;0;1;3", "mission 1: plane 1 id \"Xf__Nonexistent\": not a plane"},
      {head + "1;1;5;1;2;0;1;../Planes/Af__SPAD;0;1;3", "plane 1 id \"../Planes/Af__SPAD\": not a plane"},
      {head + "1;1;5;1;2;0;1;BombersSquadronEN;0;1;3", "plane 1 id \"BombersSquadronEN\": not a plane"},
      {head + "1;1;5;1;2;0;1;Af__SPAD;1;1;3", "mission 1: plane 1 loadoutID 1: \"Af__SPAD\" has no such loadout"},
      {head + "1;1;5;1;2;0;1;Ab__Breguet 14;2;1;3", "plane 1 loadoutID 2: \"Ab__Breguet 14\" has no such loadout"},
      {head + "1;1;5;1;2;0;1;Ab__Breguet 14;-1;1;3", "plane 1 loadoutID -1"},
      // names with a language twice, fields left over
      {"1|1|EN#EN#C#EN#D|0|1|0", "campaignName \"EN#EN#C#EN#D\": the language \"EN\" occurs twice"},
      {"1|1|EN#EN#C|0|1|1|EN#DE#M#DE#N;1;1;5;1;2;0;0;3", "mission 1: missionName"},
      {"1|1|EN#EN%C|0|1|0", "campaignName \"EN#EN%C\": no language with its text"},
      {"1|1|EN#EN#C|0|1|1|FR#;1;1;5;1;2;0;0;3", "mission 1: missionName \"FR#\": no language"},
      {head + "1;1;5;1;2;0;0;3;3", "mission 1: 1 more fields after enemyNation"},
      {"1|1|EN#EN#C|0|1|0|", "1 more fields after the last mission"},
      // the second mission is the faulty one
      {"1|1|EN#EN#C|0|1|2|M;1;1;5;1;2;0;0;3|M;3;1;5;1;9;0;0;3", "mission 2: weatherType \"9\""},
  };
  const std::string before = springOffensive().StoreToString();
  for (const Case& k : cases) {
    // Starts from a filled campaign, because in an empty one a half-finished read could go
    // unnoticed.
    CustomCampaignData c = read(before);
    // The guid is not part of the text, so comparing the written campaigns would not show its
    // loss; it gets a check of its own.
    c.guid = 55;
    std::string reason;
    EXPECT_FALSE(c.LoadFromString(k.text, &reason)) << k.text;
    EXPECT_NE(reason.find(k.reason), std::string::npos) << k.text << "\nreason: " << reason;
    EXPECT_EQ(c.StoreToString(), before) << k.text;
    EXPECT_FALSE(c.changed) << k.text;
    EXPECT_EQ(c.guid, 55) << k.text;
  }
}

TEST_F(CustomCampaignFormat, ReasonsShowLongOrBinaryValuesShort) {
  CustomCampaignData c;
  std::string reason;
  // The bad uid is 500 digits long with a line break and a control byte behind them; the reason
  // has to stay short and on one line.
  EXPECT_FALSE(c.LoadFromString(std::string(500, '9') + "\n\x01|1", &reason));
  EXPECT_LT(reason.size(), 100u) << reason;
  EXPECT_EQ(reason.find('\n'), std::string::npos);
  EXPECT_FALSE(c.LoadFromString("1|\x01\x02|EN#EN#C|0|1|0", &reason));
  // Each unprintable byte shows as one question mark.
  EXPECT_NE(reason.find("nation \"??\""), std::string::npos) << reason;
}

// Without its campaign a mission knows no nation, so a missing enemy is not corrected; the value
// held before stays. The same goes for custom heights when the record has a generated relief.
TEST_F(CustomCampaignFormat, AMissionReadAloneKeepsWhatItsRecordDoesNotHold) {
  CustomMissionData m;
  m.enemyNation = eNation::en;
  m.customTerrainHeight = {20, 30, 40};
  const std::string old = "Old;3;4;9;1;2;0;0";  // no enemy, generated relief
  ASSERT_TRUE(m.LoadFromString(old));
  EXPECT_EQ(m.enemyNation, eNation::en);
  EXPECT_FLOAT_EQ(m.customTerrainHeight.y, 30);
  EXPECT_EQ(m.missionName.GetText("EN", false), "Old");

  const std::string kept = m.StoreToString();
  std::string reason;
  // The fourth number from the end announces one task of four fields, but three follow. A mission
  // read alone is refused whole, too.
  EXPECT_FALSE(m.LoadFromString("Old;3;4;9;1;2;1;1;1;1", &reason));
  EXPECT_NE(reason.find("tasks \"1\""), std::string::npos) << reason;
  EXPECT_EQ(m.StoreToString(), kept);
}

TEST(CustomMissionTranslatedText, GetTextFallsBackInOrder) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    Pairs map;
    const char* lang;
    bool retDefault;
    const char* want;
  };
  const Case cases[] = {
      {{{"EN", "Dawn"}, {"DE", "Morgen"}}, "DE", true, "Morgen"},
      {{{"EN", "Dawn"}, {"DE", ""}}, "DE", true, "Dawn"},  // empty with default: the EN text
      {{{"EN", "Dawn"}, {"DE", ""}}, "DE", false, ""},
      {{{"EN", "Dawn"}}, "FR", false, ""},
      {{{"DE", "Morgen"}, {"EN", ""}}, "FR", true, ""},  // EN held, even empty
      {{{"DE", ""}, {"FR", "Aube"}, {"RU", "x"}}, "PL", true, "Aube"},
      {{{"FR", ""}}, "FR", true, "???"},
      {{}, "EN", true, "???"},
  };
  for (const Case& k : cases) {
    CustomMissionTranslatedText t;
    t.lang2text = k.map;
    EXPECT_EQ(t.GetText(k.lang, k.retDefault), k.want) << k.lang << " " << k.retDefault;
  }
}

TEST(CustomMissionTranslatedText, RecordsReadPairByPair) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* text;
    const char* editorLang;
    Pairs map;
  };
  // A record is the editor's language followed by pairs of language and text; a text without "#"
  // is a plain EN name. This reader is lenient: it keeps the first of two texts in one language
  // and accepts "FR#" without pairs, both of which the campaign's reader refuses.
  const Case cases[] = {
      {"", "EN", {{"EN", ""}}},
      {"Old name", "EN", {{"EN", "Old name"}}},
      {"DE#EN#Dawn#DE#Morgen", "DE", {{"EN", "Dawn"}, {"DE", "Morgen"}}},
      {"DE#EN#Dawn#DE", "DE", {{"EN", "Dawn"}}},  // the unpaired last piece is lost
      {"FR#", "FR", {}},
      {"EN#EN#a#EN#b", "EN", {{"EN", "a"}}},  // a language never twice
  };
  for (const Case& k : cases) {
    // Starts with a text of its own, to show that loading replaces the old pairs and does not add
    // to them.
    CustomMissionTranslatedText t("left over");
    t.LoadFromString(k.text);
    EXPECT_EQ(t.editorLang, k.editorLang) << k.text;
    EXPECT_EQ(t.lang2text, k.map) << k.text;
  }
  CustomMissionTranslatedText t;
  t.LoadFromString("DE#EN#Dawn#DE#Morgen");
  EXPECT_EQ(t.StoreToString(), "DE#EN#Dawn#DE#Morgen");
  // The editor's text is the one in the record's leading language, here DE, though EN comes first
  // among the pairs.
  EXPECT_EQ(t.GetEditorText(), "Morgen");
}

TEST_F(CustomCampaignFormat, SetTextMarksTheEditedCampaignOnlyOnAChange) {
  eng::SceneObject* o = e.world().createObject("editor");
  // Adding the component is enough: it registers itself as the instance and comes with a new
  // campaign under uid -1, a uid no stored campaign has been given.
  auto* editor = o->addComponent<MissionEditor>();
  ASSERT_EQ(MissionEditor::instance.get(), editor);
  ASSERT_TRUE(editor->campaign);
  EXPECT_EQ(editor->campaign->campaignUID, -1);
  CustomMissionTranslatedText& name = editor->campaign->campaignName;

  // The name a new campaign already has.
  name.SetText("EN", "New campaign");
  EXPECT_FALSE(editor->campaign->changed) << "the same text";
  name.SetText("EN", "Spring offensive");
  EXPECT_TRUE(editor->campaign->changed) << "a new text";
  EXPECT_EQ(name.GetText("EN", false), "Spring offensive");

  // Cleared by hand, since the flag stays set once a text has changed and would hide the next
  // result.
  editor->campaign->changed = false;
  name.SetText("DE", "");
  EXPECT_TRUE(editor->campaign->changed) << "a new language, even with an empty text";
  EXPECT_EQ(name.lang2text.back(), (std::pair<std::string, std::string>{"DE", ""}));
}

TEST_F(CustomCampaignFormat, MissionIndexIsByIdentity) {
  const CustomCampaignData a = springOffensive();
  CustomCampaignData b = springOffensive();
  // A copy with the same content at a second place: a comparison by value would find index 0 for
  // it.
  b.missions.push_back(std::make_shared<CustomMissionData>(*a.missions[0]));
  EXPECT_EQ(b.GetMissionIndex(b.missions[1].get()), 1);
  EXPECT_EQ(b.GetMissionIndex(a.missions[0].get()), -1) << "an equal mission of another campaign";
  EXPECT_EQ(b.GetMissionIndex(nullptr), -1);
}

TEST_F(CustomCampaignFormat, SaveAndLoadGoThroughTheStore) {
  CustomCampaignData c = springOffensive();
  // The uid decides the key, so this campaign goes to Custom_4.
  c.campaignUID = 4;
  c.Save();
  EXPECT_EQ(SaveWrapper::GetString("Custom_4"), c.StoreToString());

  CustomCampaignData back;
  ASSERT_TRUE(back.Load(4));
  EXPECT_EQ(back.StoreToString(), c.StoreToString());

  CustomCampaignData untouched = springOffensive();
  // Both failures, a missing key and an unreadable text, return false and leave the campaign as it
  // was; for the unreadable one the log names the key and the reason.
  EXPECT_FALSE(untouched.Load(5)) << "no such key";
  SaveWrapper::SetString("Custom_6", "6|9|broken|0|1|0");
  EXPECT_FALSE(untouched.Load(6));
  EXPECT_EQ(untouched.StoreToString(), kSpringOffensive);
  EXPECT_TRUE(e.log().contains("Custom campaign Custom_6 cannot be read: nation \"9\""));
}

TEST_F(CustomCampaignFormat, TheEditorListsReadableCampaignsAndRaisesTheCounterPastAll) {
  // The counter lives in the common record: loaded first, as the game does at start-up.
  Player::LoadCommon();
  Player::nextCustomCampaignUID = 2;
  // The uids have gaps, which the search has to step over; the unreadable text under 4 is left out
  // of the list.
  for (int uid : {1, 3, 5}) {
    CustomCampaignData c = springOffensive();
    c.campaignUID = uid;
    c.Save();
  }
  SaveWrapper::SetString("Custom_4", "not a campaign");
  auto* editor = e.world().createObject("editor")->addComponent<MissionEditor>();
  editor->InitCampaigns();
  std::vector<int> uids;
  for (const auto& c : editor->campaigns) uids.push_back(c->campaignUID);
  EXPECT_EQ(uids, (std::vector<int>{1, 3, 5}));
  // One past the highest stored uid, 5, so a new campaign cannot overwrite a stored one.
  EXPECT_EQ(Player::nextCustomCampaignUID, 6);

  // Only an unreadable one at the top: its uid is still never handed out again.
  for (int uid = 1; uid <= 5; ++uid) SaveWrapper::DeleteKey(CustomCampaignData::SaveKey(uid));
  // Set back by hand, so that the 9 below can come from the key Custom_8 alone.
  Player::nextCustomCampaignUID = 2;
  SaveWrapper::SetString("Custom_8", "broken");
  editor->InitCampaigns();
  // The campaigns listed by the earlier call are gone: each call builds the list anew.
  EXPECT_TRUE(editor->campaigns.empty());
  EXPECT_EQ(Player::nextCustomCampaignUID, 9);

  // uid 0 is listed but never raises the counter.
  SaveWrapper::DeleteKey("Custom_8");
  Player::nextCustomCampaignUID = 0;
  CustomCampaignData zero = springOffensive();
  zero.campaignUID = 0;
  zero.Save();
  editor->InitCampaigns();
  ASSERT_EQ(editor->campaigns.size(), 1u);
  EXPECT_EQ(Player::nextCustomCampaignUID, 0);
}

TEST_F(CustomCampaignFormat, AUserMissionBecomesAMissionTemplate) {
  CustomMissionData m;
  m.tasks = {{eTask::destroyEnemy, eqType::fighter, 3, 2},
             {eTask::protectFriend, eqType::train, 1, 1},
             {eTask::ignoreEnemy, eqType::tank, 10, 1}};
  MissionTemplate* t = MissionEditor::FillMissionTemplate(m);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->object().name(), "customMission");
  // With no fixed text and no bombs, the opening of such a mission comes from its objectives.
  EXPECT_TRUE(t->briefing.empty());
  EXPECT_FALSE(t->bombs);
  // The ignored side becomes a task as well, so the templates match the mission's tasks one to
  // one, by index and in order.
  ASSERT_EQ(t->GetTasksNum(), 3);
  for (int i = 0; i < 3; ++i) {
    const TaskTemplate* task = t->GetTaskTemplate(i);
    ASSERT_NE(task, nullptr);
    // The task objects are named by their index, counted from 0.
    EXPECT_EQ(task->object().name(), std::to_string(i));
    EXPECT_EQ(task->object().transform().parent(), &t->object().transform());
    const CustomMissionTask& want = m.tasks[static_cast<std::size_t>(i)];
    EXPECT_EQ(task->side, want.type);
    EXPECT_EQ(task->eType, want.eqKind);
    EXPECT_EQ(task->num, want.count);
    EXPECT_EQ(task->waves, want.waves);
  }
  EXPECT_EQ(MissionEditor::FillMissionTemplate(CustomMissionData())->GetTasksNum(), 0);
}

TEST_F(CustomCampaignFormat, AWonUserMissionRecordsProgressUnderTheServerId) {
  struct Case {
    const char* why;
    int mission;  // 1-based; 0 for a mission of another campaign
    bool rated;
    bool finished;
    int progress;  // -1: no progress record
  };
  // Progress is the 1-based number of the mission just won. Winning the last one finishes the
  // campaign, rated or not, and the rating decides whether the progress record is then dropped. A
  // mission that is not in the campaign changes neither.
  const Case cases[] = {
      {"first of three", 1, false, false, 1},
      {"second of three", 2, false, false, 2},
      {"the last, not rated", 3, false, true, 3},
      {"the last, rated: progress dropped", 3, true, true, -1},
      {"a middle one, rated: progress kept", 2, true, false, 2},
      {"not one of the campaign's", 0, false, false, -1},
  };
  for (const Case& k : cases) {
    reset();
    Player::LoadCommon();
    auto campaign = std::make_shared<CustomCampaignData>();
    // Each case its own campaign: the career keeps what the cases before it recorded.
    campaign->guid = 9000000001 + (&k - cases);
    for (int i = 0; i < 3; ++i) campaign->missions.push_back(std::make_shared<CustomMissionData>());
    if (k.rated) Player::SetCustomCampaignRatedRating(campaign->guid, 4);
    // Higher than any mission number here: the win has to overwrite it even with a lower one.
    Player::SetCustomCampaignProgress(campaign->guid, 7);  // an earlier run's record
    // Without an earlier record, the expected -1 shows that a foreign mission writes none.
    if (k.mission == 0) Player::RemoveCustomCampaignProgress(campaign->guid);
    const auto mission = k.mission > 0 ? campaign->missions[static_cast<std::size_t>(k.mission - 1)]
                                       : std::make_shared<CustomMissionData>();
    // The kill count is taken from the running Mission, so one has to exist before the call.
    auto* run = e.world().createObject("mission")->addComponent<Mission>();
    run->killsCount = 4;

    WindowCommunity::OnFinishedCustomMission(campaign, mission);
    EXPECT_TRUE(WindowCommunity::finishedCustomMission) << k.why;
    EXPECT_EQ(WindowCommunity::finishedCustomMissionKillsCount, 4) << k.why;
    EXPECT_EQ(Player::IsFinishedCustomCampaign(campaign->guid), k.finished) << k.why;
    int progress = -1;
    // Without a record, whatever the call left in the variable is set aside, so -1 stands for
    // "none".
    if (!Player::GetCustomCampaignProgress(campaign->guid, progress)) progress = -1;
    EXPECT_EQ(progress, k.progress) << k.why;
    // Removes this case's Mission before the next case adds its own.
    e.world().destroy(&run->object());
    e.step();
  }
}

// ---------------------------------------------------------------- the executable

struct GameRun {
  // Stays -1 when the program could not be started or did not end by a normal exit.
  int code = -1;
  std::string out, err;
};

// Runs the built executable with a scratch data folder; standard output and error apart.
GameRun runGame(const fs::path& dataDir, const std::string& args) {
  const fs::path binary = fs::path(AERODROME_BINARY_DIR) / "aerodrome";
  const fs::path errFile = dataDir / "stderr.txt";
  // The folder has to exist before the command runs, because the shell opens the error file in it.
  fs::create_directories(dataDir);
  // The variables are set for the child alone. The sound drivers are dummies, so a machine without
  // a sound device will do. The pipe carries standard output, which is why errors go to a file.
  const std::string command = "AERODROME_DATA_DIR='" + dataDir.string() +
                              "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy '" + binary.string() + "' " + args + " 2>'" +
                              errFile.string() + "'";
  GameRun r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  // Read to the end before closing, so the program cannot be left waiting on a full pipe.
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) r.out.append(buffer.data(), n);
  // Waits for the program to end; the error file is complete after this and is read below.
  const int status = pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = readFile(errFile);
  return r;
}

// Six random bytes give twelve hex digits, which keeps test runs side by side apart. This makes
// the name only; runGame() creates the folder.
fs::path scratchDir() {
  return fs::temp_directory_path() / ("aerodrome-campaigns-" + eng::crypto::toHex(eng::crypto::randomBytes(6)));
}

std::string fixtureArg(const char* name) { return "'" + (kFixtures / name).string() + "'"; }

// Needs no engine here: the reading and writing happen in the child process, and its exit code and
// two output streams are what is checked.
TEST(CustomCampaignCommands, CheckPrintsTheCampaignWrittenBackOrWhyItWasRejected) {
  ASSERT_TRUE(fs::exists(fs::path(AERODROME_BINARY_DIR) / "aerodrome")) << "build the aerodrome target first";
  const fs::path dir = scratchDir();
  struct Case {
    const char* file;
    const char* out;  // the whole standard output when taken
    const char* rejected;
  };
  // A taken campaign is printed as the game would store it, with corrections: no_enemy comes out
  // with enemy 2 in both missions, and plain names gain their language. The last case has no file
  // at all and is reported the same way.
  const Case cases[] = {
      {"spring_offensive.campaign.txt",
       "7|3|EN#EN#Spring offensive|1|2|1|EN#EN#Dawn patrol;3;4;812;1;0;2;1;1;3;2;2;51;"
       "1;1;1;Cf__Fokker_DVII;0;3;2\n",
       nullptr},
      {"plain_names.campaign.txt", "12|1|EN#EN#Old name|0|1|1|EN#EN#Old mission;1;1;5;0;2;1;1;1;2;1;1;Af__SPAD;0;1;3\n",
       nullptr},
      {"no_enemy.campaign.txt",
       "9|3|EN#EN#Eastern front|0|3|2|EN#EN#First;1;1;77;3;2;1;1;4;2;1;1;Cb__Gotha_GV;1;2;2|"
       "EN#EN#Second;3;11;0;150.3;-20.0;100.0;4;6;0;1;Cf__Fokker_EI;0;5;2\n",
       nullptr},
      {"bad_short_record.campaign.txt", nullptr, "mission 1: tasks \"3\": announces 12 more fields"},
      {"bad_nan_height.campaign.txt", nullptr, "mission 1: customTerrainHeight x \"NaN\": not a finite number"},
      {"bad_nation.campaign.txt", nullptr, "nation \"4\": not en (1), rus (2) or ger (3)"},
      {"bad_plane.campaign.txt", nullptr, "mission 1: plane 1 id \"Xf__Nonexistent\": not a plane of the catalogue"},
      {"bad_location.campaign.txt", nullptr, "mission 1: locationID 99: no location template"},
      {"missing.campaign.txt", nullptr, "the file "},
  };
  for (const Case& k : cases) {
    const GameRun r = runGame(dir, "--check-campaign " + fixtureArg(k.file));
    if (k.out) {
      EXPECT_EQ(r.code, 0) << k.file << "\n" << r.err;
      EXPECT_EQ(r.out, k.out) << k.file;
    } else {
      EXPECT_NE(r.code, 0) << k.file;
      // A script that reads standard output gets nothing from a rejected campaign; the reason goes
      // to standard error.
      EXPECT_EQ(r.out, "") << k.file;
      EXPECT_NE(r.err.find(std::string("Campaign rejected: ") + k.rejected), std::string::npos) << k.file << "\n"
                                                                                                << r.err;
    }
  }
  // With an error code the clean-up does not throw, so a leftover folder cannot fail the test.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST(CustomCampaignCommands, ImportStoresUnderFreshUidsAndARejectedFileTakesNone) {
  ASSERT_TRUE(fs::exists(fs::path(AERODROME_BINARY_DIR) / "aerodrome")) << "build the aerodrome target first";
  const fs::path dir = scratchDir();
  const std::string good = "--import-campaign " + fixtureArg("spring_offensive.campaign.txt");
  // The runs share one data folder, so each finds the uid counter the one before it left. The uid
  // in the file, 7, is not used: the first import into an empty folder gets 1.
  GameRun r = runGame(dir, good);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Campaign stored under Custom_1\n");
  r = runGame(dir, "--import-campaign " + fixtureArg("bad_plane.campaign.txt"));
  EXPECT_NE(r.code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Campaign rejected: mission 1: plane 1 id"), std::string::npos) << r.err;
  r = runGame(dir, good);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Campaign stored under Custom_2\n") << "the rejected file took no uid";

  // What the runs left in the data folder, read by the game's own store.
  {
    // Drops whatever store and player data earlier tests left in this process, so the values below
    // come from the folder.
    SaveWrapper::resetStatics();
    Player::resetStatics();
    const char* old = std::getenv("AERODROME_DATA_DIR");
    // Copied now, because setting the variable can invalidate the string behind the pointer. From
    // then on the pointer only tells whether the variable was set.
    const std::string kept = old ? old : "";
    setenv("AERODROME_DATA_DIR", dir.c_str(), 1);
    {
      // The engine starts after the variable is set, so that it works on the scratch folder, and
      // the block ends its life before the variable is put back.
      eng::EngineConfig config;
      config.headless = true;
      eng::Engine engine(config);
      std::string stored = std::string(kSpringOffensive);
      for (int uid : {1, 2}) {
        // Replaces everything before the first bar, so "7|3|" becomes "1|3|" and then "2|3|"; the
        // rest has to be stored unchanged.
        stored.replace(0, stored.find('|'), std::to_string(uid));
        EXPECT_EQ(SaveWrapper::GetString(CustomCampaignData::SaveKey(uid)), stored) << uid;
      }
      EXPECT_FALSE(SaveWrapper::HasKey("Custom_3"));
      Player::LoadCommon();
      // Two imports took 1 and 2, so the stored counter stands at 3, untouched by the rejected
      // file.
      EXPECT_EQ(Player::nextCustomCampaignUID, 3);
    }
    // A variable that was not set is removed again, as an empty value is not the same as none.
    if (old)
      setenv("AERODROME_DATA_DIR", kept.c_str(), 1);
    else
      unsetenv("AERODROME_DATA_DIR");
    SaveWrapper::resetStatics();
    Player::resetStatics();
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
