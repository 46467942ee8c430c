// The nation save: keys, the text of a new and a played career, round trips of every nation and
// mode, older layouts and broken texts.
#include <gtest/gtest.h>

#include "run_game.hpp"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/achievements.hpp"
#include "core/premium.hpp"
#include "core/save_wrapper.hpp"
#include "engine/math/random.hpp"
#include "tests/core/career_fixture.hpp"
#include "world/plane_color_setup.hpp"

namespace {

using careertest::CareerTest;

// The text of a new advanced "us" career with the generator seeded with 7.
const std::string kNewUsAdvanced =
    "2;2|3|0|10|200|500|0|0;2;"
    "Af__Airco_DH2|1|0|0|0|0|0|0|0|0|1|1|0|400|0|0|;"
    "Ab__Breguet 14|1|0|0|0|0|0|0|0|0|0|2|1|2|900|0|0|;"
    "3;419350|0|1|0|0|0|-1|-1|;361894|0|0|1|0|0|-1|-1|;696815|0|0|0|1|0|-1|-1|;"
    "1;1;2;1;0;0;"
    "0;0;0;0;0;0;0;0;0;0;0;"
    "10;200;500;0;"
    "0;0;0;"
    "0;0;0;0;0;0;"
    "-1|B|0|DC|0|0|0|0|0|0|T|0|BK|0|;Ach0|0|0|0|0|0;";

// Swaps the first occurrence alone, so a test's `from` has to be long enough to hit the field it
// means. A `from` that is not found fails the test without stopping it, and the text comes back
// unchanged.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const auto at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// Premium, Achievements and SaveWrapper keep their state in statics that outlive a test, so they
// are reset on both sides of each one. The stored texts are not touched by these resets.
class NationSaveTest : public CareerTest {
 protected:
  NationSaveTest() { resetSaves(); }
  ~NationSaveTest() override { resetSaves(); }
  static void resetSaves() {
    Premium::resetStatics();
    Achievements::resetStatics();
    SaveWrapper::resetStatics();
  }
  // The career statics back to program start, the stores kept: as a new run of the game.
  static void restart() {
    // Clearing memory while keeping the stores is what makes the round trip meaningful: whatever a
    // test sees after this and a new SetNation has come out of the stored text.
    careertest::resetCareerStatics();
    resetSaves();
  }
  static void newSeededUsAdvanced() {
    // The seed has to be set before the career is created, because creation draws from the
    // generator. Otherwise the text would not match kNewUsAdvanced.
    eng::Random::global().seed(7);
    newCareer(eNation::us, true);
  }
  // Stores `text` under the current key and reads it.
  static bool loadText(const std::string& text) {
    // The key follows the current nation and mode, so a test that switches mode first writes to
    // another key. The text stays stored after the call, whether or not it was accepted.
    SaveWrapper::SetString(Player::GetSaveKey(), text);
    return Player::LoadNationSave(false);
  }
  // Plays a career a little: every part of the record gets a value other than a new career's.
  static void playCareer() {
    // These add to what a new career owns: 10 gold + 123 = 133 and 200 silver + 45 = 245, the sums
    // that the expected text and the round trip look for.
    Player::AddGold(123);
    Player::AddSilver(45);
    Player::structures[static_cast<int>(eBuilding::aa)] = 2;
    Player::skills[static_cast<int>(eSkills::goldPrice)] = 3;
    Player::skills[static_cast<int>(eSkills::baseCosts)] = 1;
    Player::repairsDone = 2;
    Player::finishedMissions = 7;
    Tutorial::SetStep(5);
    // Starts at 1 because entry 0 is not part of the text; it is worked out on load. Entries 1 to
    // 5 become 11 to 15 and are written just before countryID.
    for (int i = 1; i < MissionGenerator::kCampaignKinds; ++i) MissionGenerator::missionID[i] = 10 + i;
    MissionGenerator::countryID = 3;
    auto plane = Player::GetPlayerPlane(0);
    plane->upgrades[static_cast<int>(eUpgrade::armor)] = 4;
    plane->loadoutID = 2;
    plane->isDefaultPlane = true;
    // With colour -1 and a setup present, the text of the setup is written right after the -1. A
    // plane without a setup has a plain 0 in that place.
    plane->colorID = -1;
    plane->colorSetup = std::make_shared<PlaneColorSetup>();
    // An empty array is written as the single flag 0, while a filled one is the flag 1 followed by
    // its six values. The two planes together cover both forms.
    Player::GetPlayerPlane(1)->upgrades.clear();
    auto pilot = Player::GetPilot(2);
    pilot->planeBeforeHurtIdx = 1;
    pilot->pilotBeforeHurtIdx = 0;
    pilot->skills = {1, 2, 3, 4};
    Premium::lastPremiumMissionDay = 100;
    Premium::AddBooster(eBooster::mechanic, 90);
    Premium::dailyChallengeType = static_cast<int>(eDailyChallenge::destroyFighters);
    Premium::dailyChallengeGoal = 8;
    Premium::dailyChallengeProgress = 3;
    Premium::dailyChallengeDay = eng::LocalClock::get().now().dayOfYear;
    Premium::finishedDailyChallenges = 4;
    Premium::dailyChallengeReward = 30;
    // The same kind is added twice because tokens are written one by one and not grouped: the
    // three tokens here become "T|3|1|1|41|".
    Premium::AddToken(eToken::healAll);
    Premium::AddToken(eToken::healAll);
    Premium::AddToken(eToken::callBombers);
    Premium::bank = 25;
    Achievements::destroyedFighters = 1;
    Achievements::destroyedBombers = 2;
    Achievements::destroyedShips = 3;
    Achievements::destroyedVechicles = 4;
    Achievements::destroyedStructures = 5;
    Achievements::finishedMissionsSolo = 6;
  }
};

TEST_F(NationSaveTest, KeysNameNationAndMode) {
  struct Case {
    eNation n;
    bool advanced;
    const char* key;
  };
  // The number in the key is the value of the nation, and only the basic mode adds a suffix. The
  // same nation therefore has two separate careers, as the two "us" cases show.
  for (const Case& c : {Case{eNation::jap, false, "Save_ZQ_4_basic"}, Case{eNation::us, true, "Save_ZQ_0"},
                        Case{eNation::ger, true, "Save_ZQ_3"}, Case{eNation::us, false, "Save_ZQ_0_basic"}})
    EXPECT_EQ(Player::GetSaveKey(c.n, c.advanced), c.key);
  Player::SetAdvancedMode(false);
  Player::nation = eNation::rus;
  // Without arguments the key is built from the current nation and mode, here 2 for rus plus the
  // basic suffix.
  EXPECT_EQ(Player::GetSaveKey(), "Save_ZQ_2_basic");
}

TEST_F(NationSaveTest, NewCareerWritesTheGoldenText) {
  newSeededUsAdvanced();
  // Compares the whole text, so a field that is added, dropped or moved in the layout shows up
  // here and kNewUsAdvanced has to change with it.
  EXPECT_EQ(Player::GetSaveString(), kNewUsAdvanced);
}

TEST_F(NationSaveTest, PlayedCareerWritesEveryField) {
  newSeededUsAdvanced();
  playCareer();
  const std::string s = Player::GetSaveString();
  const std::string livery = PlaneColorSetup().GetSaveString();
  // The booster is written with the minute, hour and day at which it began, followed by its 90
  // minutes. The clock must still read the same minute here as it did in playCareer.
  const eng::DateTime now = eng::LocalClock::get().now();
  const std::string booster =
      "2|" + std::to_string(now.minute) + "|" + std::to_string(now.hour) + "|" + std::to_string(now.day) + "|90|";
  const std::string expected =
      "2;2|3|7|133|245|500|0|4;2;"
      "Af__Airco_DH2|1|0|0|0|4|0|0|-1|" +
      livery +
      "|1|1|0|400|2|1|;"
      "Ab__Breguet 14|0|0|0|0|2|1|2|900|0|0|;"
      "3;419350|0|1|0|0|0|-1|-1|;361894|0|0|1|0|0|-1|-1|;696815|0|1|2|3|4|1|0|;"
      "1;1;2;1;0;2;"
      "1;0;0;0;0;0;0;0;0;0;3;"
      "133;245;500;0;"
      "2;7;5;"
      "11;12;13;14;15;3;"
      "100|B|1|" +
      booster + "DC|4|8|3|" + std::to_string(now.dayOfYear) +
      "|4|30|T|3|1|1|41|BK|25|;"
      "Ach1|2|3|4|5|6;";
  EXPECT_EQ(s, expected);
}

TEST_F(NationSaveTest, EveryNationAndModeRoundTripsFieldForField) {
  for (bool advanced : {false, true})
    for (int n = 0; n < static_cast<int>(eNation::num); ++n) {
      SCOPED_TRACE(Player::GetSaveKey(static_cast<eNation>(n), advanced));
      restart();
      // The mode comes before the nation because SetNation already looks up the stored career, and
      // the key it uses depends on the mode.
      Player::SetAdvancedMode(advanced);
      Player::SetNation(n);
      playCareer();
      // Taken before the restart as the reference. Comparing complete texts covers all written
      // fields, and the single checks below make sure that the values are not merely written back
      // but usable.
      const std::string written = Player::GetSaveString();
      Player::Save();

      restart();
      Player::SetAdvancedMode(advanced);
      Player::SetNation(n);  // Init loads the stored career
      EXPECT_EQ(Player::GetSaveString(), written);
      // 10 + 123 holds for each nation in both modes, so they all begin with 10 gold.
      EXPECT_EQ(Player::GetGold(), 133);
      EXPECT_TRUE(Player::GetPlayerPlane(0)->colorSetup);
      EXPECT_TRUE(Player::GetPlayerPlane(1)->upgrades.empty());
      EXPECT_EQ(Player::GetPilot(2)->planeBeforeHurtIdx, 1);
      EXPECT_EQ(Premium::GetTokenCount(eToken::healAll), 2);
      EXPECT_TRUE(Premium::HasBooster(static_cast<int>(eBooster::mechanic)));
      EXPECT_EQ(Premium::bank, 25);
      EXPECT_EQ(Achievements::finishedMissionsSolo, 6);
      // playCareer does not set entry 0 and the text does not carry it, so the 3 can only come
      // from the load itself.
      EXPECT_EQ(MissionGenerator::missionID[0], 3) << "tutorial progress follows the finished missions";
      EXPECT_EQ(MissionGenerator::missionID[5], 15);
      EXPECT_EQ(Tutorial::step, 5);
    }
}

TEST_F(NationSaveTest, ChangeCounterRisesOnlyWhenTheTextChanges) {
  newSeededUsAdvanced();
  // Counted from the current value, since creating the career may already have moved the counter.
  const int before = Player::changesCounter;
  Player::Save();
  EXPECT_EQ(Player::changesCounter, before + 1) << "the first save of a new key is a change";
  Player::Save();
  EXPECT_EQ(Player::changesCounter, before + 1);
  // One more gold turns the 10 in the text into 11, which is enough for the next save to count as
  // a change. The second save above wrote an identical text and did not count.
  Player::AddGold(1);
  Player::Save();
  EXPECT_EQ(Player::changesCounter, before + 2);
}

TEST_F(NationSaveTest, RejectedTextsLeaveTheCareerUntouched) {
  newSeededUsAdvanced();
  playCareer();
  // The career is a played one on purpose. Most cases derive from the new career's text, so a load
  // that stored some fields before failing would show, for example as 10 gold in place of 133.
  const std::string career = Player::GetSaveString();
  struct Case {
    const char* why;
    std::string text;
  };
  // Each case spoils one thing in a text that otherwise loads. The cut one keeps everything up to
  // and including the structures: the offset 12 is the length of "1;1;2;1;0;0;".
  const std::vector<Case> cases = {
      {"version 1", "1" + kNewUsAdvanced.substr(1)},
      {"no planes",
       "2;0|3|0|10|200|500|0|0;0;3;1|0|1|0|0|0|;1;1;2;1;0;0;0;0;0;0;0;0;0;0;0;0;0;10;200;500;0;0;0;0;"
       "0;0;0;0;0;0;-1|B|0|DC|0|0|0|0|0|0|T|0|BK|0|;Ach0|0|0|0|0|0;"},
      {"gold not a number", replaced(kNewUsAdvanced, ";10;200;500;0;", ";x;200;500;0;")},
      {"more pilots announced than written", replaced(kNewUsAdvanced, ";3;419350", ";9999;419350")},
      {"cut after the structures", kNewUsAdvanced.substr(0, kNewUsAdvanced.find("1;1;2;1;0;0;") + 12)},
      // A state out of range is brought into range instead (career_limits_test.cpp).
      {"plane state not a number", replaced(kNewUsAdvanced, "0|0|1|1|0|400", "0|0|x|1|0|400")},
      {"achievement marker missing", replaced(kNewUsAdvanced, "Ach0|", "0|")},
      {"empty text", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_FALSE(loadText(c.text));
    // The career is not rebuilt between the cases, so each comparison also covers the texts
    // rejected before it.
    EXPECT_EQ(Player::GetSaveString(), career);
  }
  // Relies on the empty text being the last case, since loadText left it under the key. A case
  // added after it would be read here instead.
  EXPECT_FALSE(Player::LoadNationSave(false)) << "an empty text under the key";
  SaveWrapper::DeleteKey(Player::GetSaveKey());
  EXPECT_FALSE(Player::LoadNationSave(false)) << "a missing key";
}

TEST_F(NationSaveTest, EveryCutOrDamagedTextLoadsWholeOrNotAtAll) {
  Premium::InstallHooks();  // a new career resets the extras too, as in the game
  newSeededUsAdvanced();
  playCareer();
  const std::string played = Player::GetSaveString();
  newSeededUsAdvanced();
  // The fixed seed makes each new career identical, so this one text serves as the reference for
  // all the checks below.
  const std::string fresh = Player::GetSaveString();
  // A text that loads must be read whole (written back the same way it reads); one that does
  // not must leave the career in memory as it was.
  auto check = [&](const std::string& text, const std::string& what) {
    // The previous damaged text has to go first, or starting the career could read it instead of
    // beginning a new one.
    SaveWrapper::DeleteKey(Player::GetSaveKey());
    newSeededUsAdvanced();
    if (loadText(text)) {
      // The reread text is not compared with the input, because a load may correct values, such as
      // hit points. What has to hold is that the corrected text loads again and is then written
      // back unchanged.
      const std::string reread = Player::GetSaveString();
      // A failed assertion leaves the lambda but not the test, so the remaining texts are still
      // tried.
      ASSERT_TRUE(loadText(reread)) << what;
      EXPECT_EQ(Player::GetSaveString(), reread) << what;
    } else {
      EXPECT_EQ(Player::GetSaveString(), fresh) << what;
    }
  };
  // Runs from the empty text up to one character short of the full one.
  for (std::size_t cut = 0; cut < played.size(); ++cut) check(played.substr(0, cut), "cut at " + std::to_string(cut));
  // The separators shift or split fields, 'x' breaks numbers, and '9' often leaves a valid number
  // with another value. Where the character is already the same, the text stays whole and has to
  // pass as well.
  for (std::size_t at = 0; at < played.size(); ++at)
    for (const char c : {';', '|', 'x', '9'}) {
      std::string damaged = played;
      damaged[at] = c;
      check(damaged, std::string("'") + c + "' at " + std::to_string(at));
    }
}

TEST_F(NationSaveTest, CommunityModeReadsOnlyWhenForced) {
  newSeededUsAdvanced();
  Player::Save();
  // Set after the save, so that a text is certainly stored and the refusal below comes from the
  // mode and not from a missing key.
  Player::communityMode = true;
  EXPECT_FALSE(Player::LoadNationSave(false));
  EXPECT_TRUE(Player::LoadNationSave(true));
}

TEST_F(NationSaveTest, PlaneHitPointsAreCorrectedOnLoad) {
  newSeededUsAdvanced();
  // Sets the first plane's hit points from 400 to 0. The load raises them to 1 and marks the plane
  // damaged, although the text gives it the same state as before.
  ASSERT_TRUE(loadText(replaced(kNewUsAdvanced, "0|1|1|0|400|0|0|", "0|1|1|0|0|0|0|")));
  EXPECT_EQ(Player::GetPlayerPlane(0)->HP, 1);
  EXPECT_EQ(Player::GetPlayerPlane(0)->state, ePlaneState::damaged);
  EXPECT_EQ(Player::GetPlayerPlane(1)->state, ePlaneState::stayInBase) << "the other plane is at full hit points";

  // Changes the key too, so the next text is stored and read as the basic career. There 50 hit
  // points go back to the full 400.
  Player::SetAdvancedMode(false);
  ASSERT_TRUE(loadText(replaced(kNewUsAdvanced, "0|1|1|0|400|0|0|", "0|1|1|0|50|0|0|")));
  EXPECT_EQ(Player::GetPlayerPlane(0)->HP, 400) << "the basic mode has no damage between missions";
  EXPECT_EQ(Player::GetPlayerPlane(0)->state, ePlaneState::fly);
}

TEST_F(NationSaveTest, UpgradeFlagDecidesWhetherAnArrayExists) {
  newSeededUsAdvanced();
  // Replaces the flag 1 and its six values with the flag 0 alone. The fields after it must still
  // be read from the right place, although the record is now six values shorter.
  ASSERT_TRUE(loadText(replaced(kNewUsAdvanced, "Ab__Breguet 14|1|0|0|0|0|0|0|", "Ab__Breguet 14|0|")));
  EXPECT_EQ(Player::GetPlayerPlane(0)->upgrades, std::vector<int>(6, 0));
  EXPECT_TRUE(Player::GetPlayerPlane(1)->upgrades.empty());
  // An upgrade asked of an empty array reads as 0, so callers need not check whether the array
  // exists.
  EXPECT_EQ(Player::GetPlayerPlane(1)->GetUpgrade(eUpgrade::armor), 0);
}

TEST_F(NationSaveTest, OlderPilotRecordsLoadWithoutWoundedSeat) {
  newSeededUsAdvanced();
  // The older record ends after the four skills, without the two indices. Both then take -1, the
  // value for no former seat. The 2 after the number is the state that makes the pilot wounded.
  ASSERT_TRUE(loadText(replaced(kNewUsAdvanced, "696815|0|0|0|1|0|-1|-1|", "696815|2|0|0|1|0|")));
  EXPECT_EQ(Player::GetPilot(2)->planeBeforeHurtIdx, -1);
  EXPECT_EQ(Player::GetPilot(2)->pilotBeforeHurtIdx, -1);
  EXPECT_TRUE(Player::GetPilot(2)->IsWounded());
  EXPECT_EQ(Player::GetPilot(2)->skills, (std::vector<int>{0, 0, 1, 0}));
}

TEST_F(NationSaveTest, PremiumRecordReading) {
  newSeededUsAdvanced();
  // The premium record of a new career, with the achievements still following it. Each part below
  // swaps this piece for another, so the rest of the text stays valid.
  const std::string tail = "-1|B|0|DC|0|0|0|0|0|0|T|0|BK|0|;";
  const int today = eng::LocalClock::get().now().dayOfYear;
  // Type 4, goal 8, progress 3, today's day of the year, 4 finished and a reward of 30, in the
  // order in which the record is written.
  const std::string dc = "DC|4|8|3|" + std::to_string(today) + "|4|30|";

  // Two boosters announced, the marker after one: no booster, the rest still read.
  Premium::AddToken(eToken::fixAll);
  ASSERT_TRUE(loadText(replaced(kNewUsAdvanced, tail, "5|B|2|2|0|12|15|90|" + dc + "T|1|2|BK|25|;")));
  EXPECT_TRUE(e.log().contains("Broken boosters save"));
  EXPECT_EQ(Premium::GetBoostersCount(), 0);
  EXPECT_EQ(Premium::lastPremiumMissionDay, 5);
  EXPECT_EQ(Premium::dailyChallengeGoal, 8);
  // One fixAll was held before the load and one is in the text. A count of 1 and not 2 shows that
  // loading replaces the tokens instead of adding to them.
  EXPECT_EQ(Premium::GetTokenCount(eToken::fixAll), 1);
  EXPECT_EQ(Premium::bank, 25);

  // No tokens in the record: whatever the previous career held is gone.
  Premium::AddToken(eToken::doubleGold);
  ASSERT_TRUE(loadText(kNewUsAdvanced));
  EXPECT_EQ(Premium::GetAllTokensCount(), 0);

  // A short record (older layout) resets the challenge, tokens and bank to a new career's.
  Premium::AddToken(eToken::doubleGold);
  Premium::bank = 99;
  Premium::dailyChallengeGoal = 8;
  ASSERT_TRUE(loadText(replaced(kNewUsAdvanced, tail, "7|B|;")));
  EXPECT_EQ(Premium::lastPremiumMissionDay, 7);
  EXPECT_EQ(Premium::GetAllTokensCount(), 0);
  EXPECT_EQ(Premium::bank, 0);

  // A token count beyond what follows stops at the bank.
  ASSERT_TRUE(loadText(replaced(kNewUsAdvanced, tail, "-1|B|0|" + dc + "T|50|1|2|BK|3|;")));
  EXPECT_EQ(Premium::GetAllTokensCount(), 2);
  EXPECT_EQ(Premium::bank, 3);
}

TEST_F(NationSaveTest, SummaryCountsAndDeletion) {
  // Started at -1 so that the zeros expected for an unsupported version are seen to be written by
  // the call and not left over.
  int m = -1, p = -1, l = -1, g = -1;
  Player::GetSaveInfo("1" + kNewUsAdvanced.substr(1), m, p, l, g);
  EXPECT_EQ((std::vector<int>{m, p, l, g}), (std::vector<int>{0, 0, 0, 0}));
  // The head of the text holds planes, pilots, missions and gold in that order, while the call
  // returns missions first: "2|3|6|10|" gives 6, 2, 3, 10.
  Player::GetSaveInfo(replaced(kNewUsAdvanced, "2|3|0|10|", "2|3|6|10|"), m, p, l, g);
  EXPECT_EQ((std::vector<int>{m, p, l, g}), (std::vector<int>{6, 2, 3, 10}));

  for (eNation n : {eNation::us, eNation::ger}) {
    newCareer(n, true);
    Player::finishedMissions = 4;
    Player::Save();
  }
  // Created last, so it is the current career and the one DeleteSave removes further down. The
  // missions of all three careers add up to 4 + 4 + 5 = 13 across both modes.
  newCareer(eNation::jap, false);
  Player::finishedMissions = 5;
  Player::Save();
  EXPECT_EQ(Player::GetNationSavesCount(true), 2);
  EXPECT_EQ(Player::GetNationSavesCount(false), 1);
  EXPECT_EQ(Player::GetFinishedMessionsInAllNations(), 13);

  Player::DeleteSave();
  EXPECT_TRUE(e.log().contains("Delete savegame"));
  EXPECT_FALSE(SaveWrapper::HasKey("Save_ZQ_4_basic"));
  // Deleting also clears the career in memory, not just its text.
  EXPECT_EQ(Player::finishedMissions, 0);
  EXPECT_EQ(Player::GetNationSavesCount(false), 0);
}

}  // namespace

namespace {

using coretest::runGame;

TEST(NationSaveRestart, ACareerPlayedInOneRunIsThereInTheNext) {
  const std::filesystem::path binary = std::filesystem::path(AERODROME_BINARY_DIR) / "aerodrome";
  ASSERT_TRUE(std::filesystem::exists(binary)) << "build the aerodrome target first: " << binary;
  // The process number keeps test processes that run at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("aerodrome-career-" + std::to_string(::getpid()));
  // A folder left by an earlier process with the same number would already hold a career, and the
  // first run has to report 0 missions.
  std::filesystem::remove_all(dir);
  int code = -1;
  const std::string first = runGame(dir, "--headless --fixed-step --frames 2 --career-check", &code);
  EXPECT_EQ(code, 0) << first;
  EXPECT_NE(first.find("Career run check: missions 0"), std::string::npos) << first;
  // A second process on the same folder shares nothing with the first but its files, so the one
  // mission it reports was saved and loaded through them.
  const std::string second = runGame(dir, "--headless --fixed-step --frames 2 --career-check", &code);
  EXPECT_EQ(code, 0) << second;
  EXPECT_NE(second.find("Career run check: missions 1"), std::string::npos) << second;
  std::filesystem::remove_all(dir);
}

}  // namespace
