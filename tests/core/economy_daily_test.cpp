// The daily challenge by the day of the year: starting with a new career, the goal and reward
// draws, counting from battle, missions and the base, finishing, claiming, the next day; the
// premium mission's day and the gold bank.
#include <set>

#include "economy_fixture.hpp"

using econtest::EconomyTest;

// The fixture sets the clock to 15 June 2026, 10:00. In a year without a leap day that is
// 31+28+31+30+31+15 = day 166.
TEST_F(EconomyTest, NewCareerStartsTheDaysChallenge) {
  newCareer(eNation::us, true);
  EXPECT_TRUE(Premium::IsActiveDC());
  EXPECT_EQ(Premium::dailyChallengeDay, 166) << "15 June";
  EXPECT_EQ(Premium::dailyChallengeProgress, 0);
  EXPECT_EQ(Premium::GetDCReward(), 15) << "first challenge of a career";
  EXPECT_FALSE(Premium::CanStartNewDC());
}

// The reward is 15 plus 2 for each finished challenge, capped by a random draw: 3 finished give
// 15+6 = 21, while 20 would give 55, so the draw of 30 to 39 decides.
TEST_F(EconomyTest, RewardGrowsWithClaimedChallengesUpToTheDraw) {
  Premium::finishedDailyChallenges = 3;
  Premium::StartDC(static_cast<int>(eDailyChallenge::finishMissions));
  EXPECT_EQ(Premium::GetDCReward(), 21);
  // The cap is random, so the bounds are checked over 50 draws. Nothing here requires each value
  // between them to turn up.
  for (int i = 0; i < 50; ++i) {
    Premium::finishedDailyChallenges = 20;  // 55 is above every draw
    Premium::StartDC(static_cast<int>(eDailyChallenge::finishMissions));
    EXPECT_GE(Premium::GetDCReward(), 30);
    EXPECT_LE(Premium::GetDCReward(), 39);
  }
}

// Compares the set of goals seen in 200 draws with the allowed set. Equality fails both when a
// goal lies outside the range and when an allowed one never comes up, so changing a range means
// changing this table.
TEST_F(EconomyTest, GoalsAreDrawnFromEachKindsRange) {
  const std::pair<eDailyChallenge, std::set<int>> ranges[] = {
      {eDailyChallenge::finishMissions, {5, 10, 15}},
      {eDailyChallenge::finishSoloMissions, {5, 6, 7}},
      {eDailyChallenge::destroyEnemyShips, {15, 20, 25}},
      {eDailyChallenge::destroyFighters, {80, 90, 100, 110, 120, 130, 140}},
      {eDailyChallenge::destroyBombers, {40, 50, 60, 70}},
      {eDailyChallenge::makeUpgrades, {4, 5, 6, 7}},
      {eDailyChallenge::learnSkills, {3, 4, 5}},
      {eDailyChallenge::buildStructures, {4}},
  };
  for (const auto& [kind, allowed] : ranges) {
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
      Premium::StartDC(static_cast<int>(kind));
      seen.insert(Premium::dailyChallengeGoal);
    }
    EXPECT_EQ(seen, allowed) << static_cast<int>(kind);
  }
  // A known kind is started first so that there is a non-zero goal which the unknown kind 12 could
  // overwrite.
  Premium::StartDC(static_cast<int>(eDailyChallenge::learnSkills));
  const int goal = Premium::dailyChallengeGoal;
  Premium::StartDC(12);
  EXPECT_EQ(Premium::dailyChallengeGoal, goal) << "an unknown kind keeps the goal";
}

TEST_F(EconomyTest, ProgressCountsPastTheGoal) {
  Premium::StartDC(static_cast<int>(eDailyChallenge::finishMissions));
  // Set after StartDC, which draws a goal of 5, 10 or 15 itself and would overwrite an earlier
  // value.
  Premium::dailyChallengeGoal = 10;
  for (int i = 0; i < 12; ++i) Premium::EndMission(false);
  EXPECT_EQ(Premium::dailyChallengeProgress, 12);
  EXPECT_TRUE(Premium::IsFinishedDC());
  EXPECT_FLOAT_EQ(Premium::GetDCProgress(), 1.2f);
  // The deposit is 15 for each mission and does not stop at the goal: 12 missions give 180, not
  // the 150 of the first ten.
  EXPECT_EQ(Premium::GetBankValue(), 12 * 15);
}

// Sends the same set of reports to a challenge of each kind, so a report that leaks into another
// kind raises its count above the expected one. The vehicle is in the set because no kind counts
// it.
TEST_F(EconomyTest, EachReportCountsOnlyForItsKind) {
  struct Case {
    eDailyChallenge kind;
    int expected;
  };
  // One of every report: a ship, a fighter, a bomber, a vehicle, a won mission not solo and
  // one solo, an upgrade, a skill and a structure.
  const Case cases[] = {
      {eDailyChallenge::finishMissions, 2},    {eDailyChallenge::finishSoloMissions, 1},
      {eDailyChallenge::destroyEnemyShips, 1}, {eDailyChallenge::destroyFighters, 1},
      {eDailyChallenge::destroyBombers, 1},    {eDailyChallenge::makeUpgrades, 1},
      {eDailyChallenge::learnSkills, 1},       {eDailyChallenge::buildStructures, 1},
  };
  for (const Case& c : cases) {
    // Also sets the progress back to 0; otherwise each case would start from the count of the one
    // before.
    Premium::StartDC(static_cast<int>(c.kind));
    Premium::HullDestroyed(hull(eHull::ship));
    // Both reports are planes and only the radar icon differs: the triangle counts as a fighter,
    // the diamond as a bomber.
    Premium::HullDestroyed(hull(eHull::plane, eRadarType::triangle));
    Premium::HullDestroyed(hull(eHull::plane, eRadarType::diamond));
    Premium::HullDestroyed(hull(eHull::vehicle));
    // The argument says whether the mission was solo. finishMissions counts both calls and reaches
    // 2; finishSoloMissions counts only the second.
    Premium::EndMission(false);
    Premium::EndMission(true);
    Premium::MakeUpgrade();
    Premium::LearnSkill();
    Premium::BuildStructure();
    EXPECT_EQ(Premium::dailyChallengeProgress, c.expected) << static_cast<int>(c.kind);
  }
}

TEST_F(EconomyTest, ANewDayEndsTheChallengeAndTheNextLoadStartsOne) {
  Premium::StartDC(static_cast<int>(eDailyChallenge::destroyFighters));
  // One minute past midnight, about 14 hours after the start: the calendar day ends a challenge,
  // not a span of 24 hours.
  setClock(2026, 6, 16, 0, 1);
  EXPECT_FALSE(Premium::IsActiveDC());
  EXPECT_TRUE(Premium::CanStartNewDC());
  // A fighter is the very kind this challenge counts, so the 0 below comes from the changed day
  // and not from a mismatch of kinds.
  Premium::HullDestroyed(hull(eHull::plane, eRadarType::triangle));
  EXPECT_EQ(Premium::dailyChallengeProgress, 0) << "yesterday's challenge counts nothing";

  Premium::StartDCIfNeeded();
  EXPECT_TRUE(Premium::IsActiveDC());
  EXPECT_EQ(Premium::dailyChallengeDay, 167);
}

// Claiming takes two steps by the caller: pay out GetDCReward, then call FinishDC. Gold rising by
// exactly 15 shows that FinishDC pays nothing itself, so a caller that skips the first step loses
// the reward.
TEST_F(EconomyTest, AClaimedChallengeWaitsForTheNextDay) {
  newCareer(eNation::en, true);  // a career so the claim can be paid
  Premium::StartDC(static_cast<int>(eDailyChallenge::buildStructures));
  // Four is enough because buildStructures has 4 as its only goal.
  for (int i = 0; i < 4; ++i) Premium::BuildStructure();
  ASSERT_TRUE(Premium::IsFinishedDC());
  const int gold = Player::GetGold();
  Player::AddGold(Premium::GetDCReward());
  Premium::FinishDC();
  EXPECT_EQ(Player::GetGold(), gold + 15);
  EXPECT_EQ(Premium::finishedDailyChallenges, 1);
  EXPECT_FALSE(Premium::IsActiveDC());

  Premium::StartDCIfNeeded();
  EXPECT_EQ(Premium::dailyChallengeType, 0) << "no second challenge on the same day";
  // The 16th is skipped: any other day will do, not just the following one. One finished challenge
  // makes the reward 15+2 = 17.
  setClock(2026, 6, 17, 9, 0);
  Premium::StartDCIfNeeded();
  EXPECT_TRUE(Premium::IsActiveDC());
  EXPECT_EQ(Premium::GetDCReward(), 17);

  Premium::CloseDC();
  EXPECT_EQ(Premium::finishedDailyChallenges, 1) << "closing counts nothing";
}

// Only the day number is stored. 15 June is day 166 in both 2026 and 2027, so the challenge looks
// current again a year later.
TEST_F(EconomyTest, TheYearIsNotKept) {
  Premium::StartDC(static_cast<int>(eDailyChallenge::finishMissions));
  setClock(2027, 6, 15, 10, 0);
  EXPECT_TRUE(Premium::IsActiveDC()) << "same day of the next year";
}

TEST_F(EconomyTest, BasicModeNeverDrawsSkillsOrStructures) {
  newCareer(eNation::en, false);
  std::set<int> seen;
  for (int i = 0; i < 300; ++i) {
    Premium::StartRandomDC();
    seen.insert(Premium::dailyChallengeType);
  }
  EXPECT_EQ(seen.count(static_cast<int>(eDailyChallenge::learnSkills)), 0u);
  EXPECT_EQ(seen.count(static_cast<int>(eDailyChallenge::buildStructures)), 0u);
  // A control: it shows that the 300 draws really started challenges, so the two zeros above mean
  // something.
  EXPECT_EQ(seen.count(static_cast<int>(eDailyChallenge::finishMissions)), 1u);
}

// Draws twice in the same career, first with room to learn and build, then with none, so a
// difference comes from the state of the base and not from the mode.
TEST_F(EconomyTest, AdvancedModeDrawsFollowTheBase) {
  newCareer(eNation::en, true);
  std::set<int> seen;
  for (int i = 0; i < 300; ++i) {
    Premium::StartRandomDC();
    seen.insert(Premium::dailyChallengeType);
  }
  EXPECT_EQ(seen.count(static_cast<int>(eDailyChallenge::learnSkills)), 1u);
  EXPECT_EQ(seen.count(static_cast<int>(eDailyChallenge::buildStructures)), 1u);

  // Every skill near the top and eleven structures: neither can be asked for.
  Player::skills.assign(static_cast<std::size_t>(eSkills::num), 2);
  // The entries add up to 3+2+2+2+1+1 = 11 structures.
  Player::structures = {3, 2, 2, 2, 1, 1};
  // Without this the kinds seen in the first 300 draws would still be in the set and the zeros
  // below would fail.
  seen.clear();
  for (int i = 0; i < 300; ++i) {
    Premium::StartRandomDC();
    seen.insert(Premium::dailyChallengeType);
  }
  EXPECT_EQ(seen.count(static_cast<int>(eDailyChallenge::learnSkills)), 0u);
  EXPECT_EQ(seen.count(static_cast<int>(eDailyChallenge::buildStructures)), 0u);
  // Whether upgrades can be asked for depends on the career's planes, so the expectation is worked
  // out from them: 8 possible upgrades allow the kind, 7 do not.
  EXPECT_EQ(seen.count(static_cast<int>(eDailyChallenge::makeUpgrades)),
            Player::GetPossibleToDoPlanesUpgradesCount() >= 8 ? 1u : 0u);
}

TEST_F(EconomyTest, ChallengeTextCountsDownToMidnight) {
  showKey("tDC_1", 1);
  showKey("tDailyChallengeProgress", 2);
  showKey("tDailyChallengeTime_hour_minute", 2);
  showKey("tDailyChallengeTime_minute", 2);
  Premium::StartDC(static_cast<int>(eDailyChallenge::finishMissions));
  Premium::dailyChallengeGoal = 10;
  Premium::dailyChallengeProgress = 3;
  // The countdown runs to 23:59, not 24:00: from 22:30 that is 1 hour 29 minutes, and from 23:05
  // it is 54 minutes. With less than an hour left the text changes to the minute key but still
  // passes the hour, here 0.
  setClock(2026, 6, 15, 22, 30);
  EXPECT_EQ(Premium::GetDCText(), "tDC_1:10\ntDailyChallengeProgress:3,10\ntDailyChallengeTime_hour_minute:1,29");
  setClock(2026, 6, 15, 23, 5);
  EXPECT_EQ(Premium::GetDCText(), "tDC_1:10\ntDailyChallengeProgress:3,10\ntDailyChallengeTime_minute:0,54");
}

// Clears the running challenge only. The finished count stays, and with it the base from which
// later rewards grow.
TEST_F(EconomyTest, DeveloperResetKeepsTheFinishedCount) {
  Premium::finishedDailyChallenges = 4;
  Premium::StartDC(static_cast<int>(eDailyChallenge::learnSkills));
  Premium::DevTestResetDailyChallange();
  EXPECT_EQ(Premium::dailyChallengeType, 0);
  EXPECT_EQ(Premium::dailyChallengeGoal, 0);
  EXPECT_EQ(Premium::dailyChallengeDay, 0);
  EXPECT_EQ(Premium::dailyChallengeReward, 0);
  EXPECT_EQ(Premium::finishedDailyChallenges, 4);
}

TEST_F(EconomyTest, PremiumMissionIsBookedByTheDay) {
  EXPECT_TRUE(Premium::IsPremiumMissionAvailable());
  Premium::FinishedPremiumMission();
  EXPECT_EQ(Premium::lastPremiumMissionDay, 166);
  EXPECT_FALSE(Premium::IsPremiumMissionAvailable());
  // Midnight itself already belongs to the new day, so the mission is available from 00:00.
  setClock(2026, 6, 16, 0, 0);
  EXPECT_TRUE(Premium::IsPremiumMissionAvailable());
}

TEST_F(EconomyTest, BankGrowsPerWonMissionAndNeverGoesNegative) {
  Premium::EndMission(true);
  EXPECT_EQ(Premium::GetBankValue(), 15) << "deposited whatever the challenge";
  // Taking 20 from the 15 just deposited would leave -5; the bank stops at 0.
  Premium::AddGoldToBank(-20);
  EXPECT_EQ(Premium::GetBankValue(), 0);

  newCareer(eNation::en, true);
  // Puts gold in the bank first, so the 0 below is the work of the second newCareer.
  Premium::EndMission(false);
  newCareer(eNation::en, true);
  EXPECT_EQ(Premium::GetBankValue(), 0) << "a new career starts with an empty bank";
  // -1 matches no day of the year, so the premium mission is open on whatever day a career starts.
  EXPECT_EQ(Premium::lastPremiumMissionDay, -1);
}
