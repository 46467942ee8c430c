// The built-in content of the economy extras: every token, booster and achievement picture
// loads with its generated texture, and every text the extras ask for has an English and a
// German translation.
#include "economy_fixture.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "engine/render/material.hpp"

using econtest::EconomyTest;

namespace {

// Suffixes of the per-nation text keys, as in tToken_41_US. Each is only pasted into a key, so
// their order carries no meaning here.
const char* const kNations[] = {"US", "EN", "RUS", "GER", "JP"};
// Spelled out because the kind numbers have gaps. Kinds below 41 have one text for every nation;
// those from 41 up have texts per nation.
const int kTokenKinds[] = {1, 2, 3, 4, 5, 21, 22, 41, 42, 43, 44, 45, 46, 47};

}  // namespace

// GetTokenMaterial takes only the kind, so the nation has to come from the running career. That is
// why a career is started for each of the five nation values before the 14 kinds are asked for.
TEST_F(EconomyTest, EveryPictureLoadsWithItsTexture) {
  for (int n = 0; n < 5; ++n) {
    newCareer(static_cast<eNation>(n), true);
    for (int t : kTokenKinds) {
      const auto m = Premium::GetTokenMaterial(t);
      // This has to be an ASSERT: the next line dereferences the material, and a null one would
      // crash the run instead of reporting the path.
      ASSERT_NE(m, nullptr) << Premium::GetTokenMaterialPath(t);
      EXPECT_NE(m->getTexture("_MainTex"), nullptr) << Premium::GetTokenMaterialPath(t);
    }
  }
  for (int b = 1; b <= 7; ++b) {
    const auto m = Premium::GetBoosterMaterial(b);
    ASSERT_NE(m, nullptr) << b;
    EXPECT_NE(m->getTexture("_MainTex"), nullptr) << b;
  }
  for (int a = 0; a < Achievements::Num(); ++a) {
    const auto m = Achievements::GetMaterial(a);
    ASSERT_NE(m, nullptr) << a;
    EXPECT_NE(m->getTexture("_MainTex"), nullptr) << a;
  }
  EXPECT_EQ(Premium::GetTokenMaterial(13), nullptr) << "a kind without a picture";
}

TEST_F(EconomyTest, EveryTextHasATranslation) {
  std::vector<std::string> keys = {"tTokenActive",
                                   "tRemainingTime",
                                   "tDailyChallengeProgress",
                                   "tDailyChallengeTime_hour_minute",
                                   "tDailyChallengeTime_minute",
                                   "tAchievementFullFilled",
                                   "tAchievementProgress",
                                   "tAchievements",
                                   "tClaimReward",
                                   "tReward",
                                   "tToken_47_JP"};
  for (const char* k : {"minute", "hour_minute", "day_hour", "day_hour_min", "days", "days_hour_min"})
    keys.push_back(std::string("tTimeLeftFormat_") + k);
  for (int t : kTokenKinds) {
    // Kind 5 gives tToken_5 and its description tToken_5_D; kind 41 gives tToken_41_US,
    // tToken_41_US_D and so on for each nation.
    if (t < 41) {
      keys.push_back("tToken_" + std::to_string(t));
      keys.push_back("tToken_" + std::to_string(t) + "_D");
      continue;
    }
    for (const char* n : kNations) {
      // Kind 47 has a description for every nation but a name only for JP, which the fixed list
      // above already holds.
      if (t < 47) keys.push_back("tToken_" + std::to_string(t) + "_" + n);
      keys.push_back("tToken_" + std::to_string(t) + "_" + n + "_D");
    }
  }
  for (int b = 1; b <= 7; ++b) {
    keys.push_back("tBooster_" + std::to_string(b));
    keys.push_back("tBooster_" + std::to_string(b) + "_D");
  }
  for (int d = 1; d <= 8; ++d) keys.push_back("tDC_" + std::to_string(d));
  for (int a = 0; a < Achievements::Num(); ++a) keys.push_back("tAchievement_" + std::to_string(a));
  for (int kind = 1; kind < 13; ++kind) keys.push_back(Achievements::aName[static_cast<std::size_t>(kind)]);

  for (const char* lang : {"EN", "DE"}) {
    Trl::SetLanguage(lang, false, true);
    // The language is compared as a std::string because two plain char pointers would compare
    // addresses, not text. EXPECT lets one run list every missing key.
    for (const auto& k : keys)
      EXPECT_TRUE(lang == std::string("EN") ? Trl::Has(k) : Trl::HasTranslated(k)) << lang << " " << k;
  }
}

TEST_F(EconomyTest, NoTableDefinesAKeyTwice) {
  for (const char* file : {"locEN.txt", "locDE.txt"}) {
    std::ifstream in(std::filesystem::path(eng::defaultContentRoots().front()) / "Localization" / file);
    ASSERT_TRUE(in) << file;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unordered_map<std::string, std::string> table;
    Trl::ParseLanguageFile(text, table, true, nullptr);
    // Proves that the file was really parsed; a table left empty would otherwise pass the
    // duplicate check below.
    EXPECT_TRUE(table.count("tAchievement_41")) << file;
  }
  // Duplicates show up only in the log, so one count after the loop covers both files. Each file
  // fills its own table, so a key shared by English and German is no duplicate.
  EXPECT_EQ(e.log().countContaining("Trl ERROR: Duplicate Entry"), 0u);
}
