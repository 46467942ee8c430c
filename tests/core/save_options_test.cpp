// The career options of the game executable, called as main() calls them: which gameplay files
// --import-saves takes, an import followed by --print-save with its economy lines, a refused
// file that leaves the stored careers alone, and --career choosing a stored career as a nation
// button does.
#include "core/print_save.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "core/achievements.hpp"
#include "core/premium.hpp"
#include "tests/core/economy_fixture.hpp"
#include "tests/engine/platform/temp_dir.hpp"

namespace {

using econtest::EconomyTest;

// Points the data folder of the real preference stores at a scratch folder for one test.
class DataDirectory {
 public:
  DataDirectory() {
    const char* old = std::getenv("AERODROME_DATA_DIR");
    if (old) old_ = old;
    setenv("AERODROME_DATA_DIR", dir.path().c_str(), 1);
  }
  ~DataDirectory() {
    if (old_)
      setenv("AERODROME_DATA_DIR", old_->c_str(), 1);
    else
      unsetenv("AERODROME_DATA_DIR");
  }
  DataDirectory(const DataDirectory&) = delete;
  DataDirectory& operator=(const DataDirectory&) = delete;

  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name, std::ios::binary) << text;
  }

  eng::platform_test::TempDir dir;

 private:
  std::optional<std::string> old_;
};

void resetEverything() {
  careertest::resetCareerStatics();
  econtest::resetEconomyStatics();
}

// The gameplay save of a German advanced career with two finished missions, three tokens, a gold
// bank and kill counters, exported from an engine of its own that is gone when this returns
// (the import and the print start real engines, one at a time).
std::string exportedGermanCareer() {
  std::string text;
  {
    eng::TestEngine e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
    resetEverything();
    Premium::InstallHooks();
    Player::SetAdvancedMode(true);
    Player::SetNation(eNation::ger);
    Player::finishedMissions = 2;
    Premium::AddToken(eToken::upgrade);
    Premium::AddToken(eToken::upgrade);
    Premium::AddToken(eToken::callFighters);
    Premium::bank = 45;
    Achievements::destroyedFighters = 7;
    Achievements::finishedMissionsSolo = 1;
    Player::Save();
    text = Player::ExportGameplayCloudSave();
    Player::ReleaseCareerResources();
  }
  resetEverything();
  return text;
}

}  // namespace

TEST(SaveOptions, OnlyAGameplaySaveOfThisVersionIsImportable) {
  struct Case {
    const char* what;
    std::string text;
    const char* problem;  // nullptr: importable
  };
  const Case cases[] = {
      {"broken JSON", R"({"common": "2;1;)", "not JSON"},
      {"empty file", "", "not JSON"},
      {"an array", R"(["2;1;"])", "not a JSON object"},
      {"a number for a save", R"({"common": "2;1;", "nation_3": 7})", "\"nation_3\" is not a text"},
      {"no known save", R"({"gameplay": "2;1;"})", "no common record and no nation save"},
      {"another version", R"({"common": "2;1;", "nation_3": "3;4;5;"})", "\"nation_3\" has save version \"3\""},
      {"another common version", R"({"common": "1;1;"})", "\"common\" has save version \"1\""},
      {"a nation save without a version", R"({"nation_0_basic": ""})", "has save version \"\""},
      {"common and a nation", R"({"common": "2;1;", "nation_3": "2;4;5;"})", nullptr},
      {"an empty common record", R"({"common": ""})", nullptr},
      {"an unknown field beside", R"({"common": "2;1;", "extra": "x"})", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> problem = GameplaySaveProblem(c.text);
    if (!c.problem) {
      EXPECT_FALSE(problem) << c.what << ": " << problem.value_or("");
      continue;
    }
    ASSERT_TRUE(problem) << c.what;
    EXPECT_NE(problem->find(c.problem), std::string::npos) << c.what << ": " << *problem;
  }
}

TEST(SaveOptions, ImportedSavesPrintWithTheirEconomy) {
  const std::string gameplay = exportedGermanCareer();
  DataDirectory data;
  data.write("gameplay.json", gameplay);

  const SavePrint imported = ImportSaves(data.dir / "gameplay.json");
  ASSERT_EQ(imported.exitCode, 0) << imported.text;
  EXPECT_NE(imported.text.find("common, nation_3"), std::string::npos) << imported.text;

  const SavePrint out = PrintSave("ger", "advanced");
  resetEverything();
  ASSERT_EQ(out.exitCode, 0) << out.text;
  const std::string counters =
      "Achievement counters: fighters 7, bombers 0, ships 0, vehicles 0, structures 0, solo missions 1\n";
  for (const std::string& line :
       {std::string("Career: ger (GER), advanced mode\n"), std::string("Finished missions: 2\n"),
        std::string("Tokens: 3 (upgrade 2, callFighters 1)\n"), std::string("Gold bank: 45\n"), counters})
    EXPECT_NE(out.text.find(line), std::string::npos) << line << "\n--- in ---\n" << out.text;
  EXPECT_NE(out.text.find("\nBoosters: "), std::string::npos) << out.text;
  // The new lines follow the career's description, which keeps its own lines.
  EXPECT_LT(out.text.find("Pilots: "), out.text.find("Tokens: ")) << out.text;
}

TEST(SaveOptions, ARefusedFileLeavesTheStoredCareersAlone) {
  const std::string gameplay = exportedGermanCareer();
  DataDirectory data;
  data.write("gameplay.json", gameplay);
  ASSERT_EQ(ImportSaves(data.dir / "gameplay.json").exitCode, 0);

  // Another save version of the same file, a broken file, a missing one and a folder.
  std::string otherVersion = gameplay;
  for (std::size_t at = otherVersion.find("\"2;"); at != std::string::npos; at = otherVersion.find("\"2;", at))
    otherVersion[at + 1] = '9';
  data.write("other_version.json", otherVersion);
  data.write("broken.json", gameplay.substr(0, gameplay.size() / 2));
  for (const char* name : {"other_version.json", "broken.json", "missing.json", ""}) {
    const SavePrint refused = ImportSaves(data.dir / name);
    EXPECT_EQ(refused.exitCode, 1) << name << ": " << refused.text;
    EXPECT_NE(refused.text.find("--import-saves: "), std::string::npos) << refused.text;
    const SavePrint out = PrintSave("ger", "advanced");
    resetEverything();
    EXPECT_EQ(out.exitCode, 0) << name << ": " << out.text;
    EXPECT_NE(out.text.find("Finished missions: 2\n"), std::string::npos) << name << ": " << out.text;
  }
}

TEST_F(EconomyTest, EconomyLinesNameEveryHeldKindAndRunningBooster) {
  newCareer(eNation::en, true);
  EXPECT_EQ(DescribeEconomyExtras(),
            "Tokens: 0 (none)\nBoosters: none\nGold bank: 0\n"
            "Achievement counters: fighters 0, bombers 0, ships 0, vehicles 0, structures 0, solo missions 0\n");
  Premium::AddToken(eToken::healAll);
  Premium::AddToken(eToken::useKamikaze);
  Premium::AddToken(eToken::healAll);
  (void)Premium::AddBooster(eBooster::merchant, 90);
  (void)Premium::AddBooster(eBooster::coach, 5);
  setClock(2026, 6, 15, 10, 30);  // the coach has run out, the merchant has an hour left
  Premium::bank = 12;
  Achievements::destroyedShips = 3;
  Achievements::destroyedStructures = 2;
  EXPECT_EQ(DescribeEconomyExtras(),
            "Tokens: 3 (healAll 2, useKamikaze 1)\nBoosters: merchant 60 min\nGold bank: 12\n"
            "Achievement counters: fighters 0, bombers 0, ships 3, vehicles 0, structures 2, solo missions 0\n");
}

TEST_F(EconomyTest, CareerOptionLoadsTheStoredCareerAsANationButtonDoes) {
  // A stored German basic career whose kills have reached the first fighter tier.
  newCareer(eNation::ger, false);
  Player::finishedMissions = 5;
  Achievements::destroyedFighters = 1000;
  Player::Save();
  econtest::resetEconomyStatics();
  careertest::resetCareerStatics();
  Premium::InstallHooks();

  std::string why;
  const std::optional<CareerChoice> choice = ParseCareerChoice("GER", "basic", why);
  ASSERT_TRUE(choice) << why;
  ChooseCareer(*choice);
  EXPECT_EQ(Player::nation, eNation::ger);
  EXPECT_TRUE(Player::basicMode);
  EXPECT_TRUE(Player::initialized);
  EXPECT_EQ(Player::finishedMissions, 5);
  EXPECT_EQ(Achievements::destroyedFighters, 1000);
  int claimed = 0;
  for (int t = 0; t < Achievements::kCount; ++t) claimed += Achievements::IsClosed(t) ? 1 : 0;
  EXPECT_GT(claimed, 0) << "tiers reached before the choice count as claimed";

  // Without a stored career of the other mode, the same nation begins a new one.
  ChooseCareer(CareerChoice{3, true});
  EXPECT_TRUE(Player::advancedMode);
  EXPECT_EQ(Player::finishedMissions, 0);

  for (auto [nation, mode] : {std::pair{"fr", "basic"}, {"5", "advanced"}, {"us", "hard"}, {"", ""}}) {
    std::string reason;
    EXPECT_FALSE(ParseCareerChoice(nation, mode, reason)) << nation << " " << mode;
    EXPECT_NE(reason.find("unknown "), std::string::npos) << reason;
  }
}
