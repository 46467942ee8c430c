// Timed boosters on the local clock: starting and extending, the remaining time across an
// hour, a day and a month change, the booster slots, the prices that ask for a running
// booster, the remaining-time texts and the random booster pick.
#include "economy_fixture.hpp"

using econtest::EconomyTest;

// Adding a kind that is still running returns the same record with the minutes added to its
// length. The start is kept, so 15 + 15 = 30 minutes from 10:20 end at 10:50, and at 10:25 there
// are 25 left.
TEST_F(EconomyTest, StartingTwiceExtendsTheRunningBooster) {
  setClock(2026, 6, 15, 10, 20);
  const BoosterPtr first = Premium::AddBooster(eBooster::coach, 15);
  setClock(2026, 6, 15, 10, 25);
  const BoosterPtr again = Premium::AddBooster(eBooster::coach, 15);
  EXPECT_EQ(first, again);
  EXPECT_EQ(first->time, 30);
  EXPECT_EQ(first->startMin, 20) << "the start stays";
  EXPECT_EQ(first->startHour, 10);
  EXPECT_EQ(first->startDay, 15);
  EXPECT_EQ(Premium::GetBoostersCount(), 1);
  // The extension writes no second log line.
  EXPECT_EQ(e.log().count("Addbooster coach"), 1u);
  EXPECT_EQ(first->TimeToEnd(), 25);
  // Progress is the elapsed share of the extended length, not the share remaining.
  EXPECT_FLOAT_EQ(first->Progress(), 5.0f / 30.0f);
}

TEST_F(EconomyTest, RemainingTimeAcrossHourDayAndMonth) {
  struct Case {
    const char* what;
    int startMonth, startDay, startHour, startMin, minutes;
    int month, day, hour, minute;
    int left;
  };
  // Left is the length minus the elapsed minutes, never below zero. Two days on, 4000 - 2880 =
  // 1120 remain; over midnight, 23:50 to 0:30 is 40 minutes, so 120 - 40 = 80. Over a month change
  // the days are counted with a month of 30: from the 29th to the 1st is 30 - 29 + 1 = 2 days, so
  // 3000 - 2880 = 120.
  const Case cases[] = {
      {"same hour", 6, 15, 10, 20, 30, 6, 15, 10, 40, 10},
      {"ends on the minute", 6, 15, 10, 20, 30, 6, 15, 10, 50, 0},
      {"over an hour change", 6, 15, 10, 50, 30, 6, 15, 11, 5, 15},
      {"over midnight", 6, 15, 23, 50, 120, 6, 16, 0, 30, 80},
      {"two days on", 6, 15, 12, 0, 4000, 6, 17, 12, 0, 1120},
      {"over a month change", 6, 28, 22, 0, 1440, 7, 1, 0, 0, 0},
      {"month change counts 30 days", 6, 28, 10, 0, 120, 7, 2, 9, 0, 0},
      {"month change, still running", 6, 29, 12, 0, 3000, 7, 1, 12, 0, 120},
  };
  for (const Case& c : cases) {
    // Without the reset, a booster still running from the case before would be extended and no new
    // one started.
    Premium::resetStatics();
    setClock(2026, c.startMonth, c.startDay, c.startHour, c.startMin);
    const BoosterPtr b = Premium::AddBooster(eBooster::builder, c.minutes);
    setClock(2026, c.month, c.day, c.hour, c.minute);
    EXPECT_EQ(b->TimeToEnd(), c.left) << c.what;
    // With exactly zero minutes left the booster is already over.
    EXPECT_EQ(b->Expired(), c.left == 0) << c.what;
    EXPECT_EQ(Premium::HasBooster(static_cast<int>(eBooster::builder)), c.left > 0) << c.what;
  }
}

TEST_F(EconomyTest, AnExpiredBoosterIsReplacedByANewOne) {
  setClock(2026, 6, 15, 10, 0);
  const BoosterPtr old = Premium::AddBooster(eBooster::officer, 10);
  setClock(2026, 6, 15, 10, 30);
  // The old booster ended at 10:10, and an expired record is answered like none at all, although
  // it still occupies its slot until another takes it.
  EXPECT_EQ(Premium::GetBooster(eBooster::officer), nullptr);
  const BoosterPtr fresh = Premium::AddBooster(eBooster::officer, 10);
  EXPECT_NE(fresh, old) << "an expired booster is not extended";
  EXPECT_EQ(fresh->startMin, 30);
  EXPECT_EQ(Premium::boosters[0], fresh) << "the expired record's slot is taken";
  EXPECT_EQ(Premium::GetBoostersCount(), 1);
}

TEST_F(EconomyTest, AFullBoosterListDropsTheNewRecord) {
  // The overload that takes a finished record does not merge equal kinds, so the same kind can
  // fill all slots. The records must still be running by the fixture's clock, since an expired one
  // would give its slot to the extra booster.
  for (int i = 0; i < Premium::kBoosterSlots; ++i) {
    auto b = std::make_shared<Booster>();
    b->type = static_cast<int>(eBooster::merchant);
    b->startHour = 10;
    b->startDay = 15;
    b->time = 60;
    Premium::AddBooster(b);
  }
  EXPECT_EQ(Premium::GetBoostersCount(), 32);
  const BoosterPtr extra = Premium::AddBooster(eBooster::coach, 15);
  // A returned record is therefore no proof that the booster runs; HasBooster has to be asked.
  ASSERT_NE(extra, nullptr) << "the record is returned all the same";
  EXPECT_EQ(extra->time, 15);
  EXPECT_FALSE(Premium::HasBooster(static_cast<int>(eBooster::coach)));
  EXPECT_EQ(Premium::GetBoostersCount(), 32);
}

TEST_F(EconomyTest, RunningBoostersReachTheCareerPrices) {
  newCareer(eNation::en, true);
  const int plain = Player::SilverPrice();
  Premium::AddBooster(eBooster::econom, 15);
  // The econom booster multiplies the price by 1.5 and the result is cut to a whole number.
  EXPECT_EQ(Player::SilverPrice(), Economy::Truncate(1.5f * static_cast<float>(plain)));
  setClock(2026, 6, 15, 10, 15);
  EXPECT_EQ(Player::SilverPrice(), plain) << "expired";
}

TEST_F(EconomyTest, TimeLeftTextChoosesItsKeyAndParts) {
  struct Case {
    int minutes;
    bool longFormat;
    const char* expected;
  };
  // The arguments are days, hours and minutes: 2879 is 1 day, 23 hours and 59 minutes. The key
  // changes at an hour, a day and two days, and the long format adds the smaller units from one
  // day on. 3000 minutes are 2 days and 2 hours, which the long form passes as they are, while the
  // short form passes hour 3.
  const Case cases[] = {
      {59, false, "tTimeLeftFormat_minute:0,0,59"},        {61, false, "tTimeLeftFormat_hour_minute:0,1,1"},
      {1439, true, "tTimeLeftFormat_hour_minute:0,23,59"}, {1500, false, "tTimeLeftFormat_day_hour:1,1,0"},
      {1500, true, "tTimeLeftFormat_day_hour_min:1,1,0"},  {2879, false, "tTimeLeftFormat_day_hour:1,23,59"},
      {3000, false, "tTimeLeftFormat_days:2,3,0"},         {3000, true, "tTimeLeftFormat_days_hour_min:2,2,0"},
  };
  for (const char* key : {"tTimeLeftFormat_minute", "tTimeLeftFormat_hour_minute", "tTimeLeftFormat_day_hour",
                          "tTimeLeftFormat_day_hour_min", "tTimeLeftFormat_days", "tTimeLeftFormat_days_hour_min"})
    showKey(key, 3);
  for (const Case& c : cases)
    EXPECT_EQ(Premium::GetTimeLeftText(c.minutes, c.longFormat), c.expected) << c.minutes << " " << c.longFormat;
}

TEST_F(EconomyTest, BoosterTextsShowTheTimeOnlyWhileItRuns) {
  showKey("tBooster_4_D", 0);
  showKey("tRemainingTime", 0);
  showKey("tTimeLeftFormat_hour_minute", 3);
  showKey("tTimeLeftFormat_minute", 3);
  // Nothing runs yet, so the time is empty and the description leaves out its second line even
  // when asked for it.
  EXPECT_EQ(Premium::GetBoosterTimeText(eBooster::coach, false), "");
  EXPECT_EQ(Premium::GetBoosterDescription(4, true), "tBooster_4_D:");
  Premium::AddBooster(eBooster::coach, 90);
  EXPECT_EQ(Premium::GetBoosterTimeText(eBooster::coach, false), "tTimeLeftFormat_hour_minute:0,1,30");
  // One colon comes from the shown key and the next from the text that joins it to the time.
  EXPECT_EQ(Premium::GetBoosterDescription(4, true),
            "tBooster_4_D:\ntRemainingTime:: tTimeLeftFormat_hour_minute:0,1,30");
  EXPECT_EQ(Premium::GetBoosterDescription(4, false), "tBooster_4_D:");
}

TEST_F(EconomyTest, RandomBoosterAnswersBaseNeedsThenDraws) {
  newCareer(eNation::en, true);
  for (int i = 0; i < 3; ++i) Player::CreateAndAddPilot(ePilotSkill::gunner);
  // With all three pilots wounded the answer is fixed and no luck is involved. Once the surgeon
  // runs, the pilots no longer decide it, and the nearly destroyed planes ask for the mechanic.
  for (const auto& p : Player::pilots) p->state = ePilotState::wounded;
  EXPECT_EQ(Premium::GetRandomBoosterType(), eBooster::surgeon);
  Premium::AddBooster(eBooster::surgeon, 15);
  registerTestPlanes();
  for (int i = 0; i < 3; ++i) ownPlane("TestFighter")->HP = 1;
  EXPECT_EQ(Premium::GetRandomBoosterType(), eBooster::mechanic);
}

TEST_F(EconomyTest, RandomBoosterRedrawsAtMostFiveTimes) {
  newCareer(eNation::en, true);
  // All seven kinds are running, so whichever kind is drawn is refused.
  for (int k = 1; k <= 7; ++k) Premium::AddBooster(static_cast<eBooster>(k), 15);
  eng::Random::global().seed(5);
  eng::Random expected(5);
  // A second generator with the same seed makes five draws. If both then agree on what comes next,
  // the code under test drew exactly as often.
  for (int i = 0; i < 5; ++i) (void)expected.rangeInclusive(1, 7);
  EXPECT_EQ(Premium::GetRandomBoosterType(), eBooster::num) << "every kind runs";
  EXPECT_EQ(peek(eng::Random::global()), peek(expected)) << "five draws in all";

  // One kind free: the draws stop on it, or the fifth one stands.
  Premium::resetStatics();
  for (int k = 2; k <= 7; ++k) Premium::AddBooster(static_cast<eBooster>(k), 15);
  Tutorial::SetStep(eTutorial::endTutorialBase);
  eng::Random::global().seed(9);
  eng::Random replay(9);
  // Follows the same rule by hand: one draw, then up to four more until the free kind 1 comes up.
  // The expected answer therefore holds whichever way the seed falls.
  int k = replay.rangeInclusive(1, 7);
  for (int draws = 1; draws < 5 && k != 1; ++draws) k = replay.rangeInclusive(1, 7);
  EXPECT_EQ(Premium::GetRandomBoosterType(), k == 1 ? eBooster::merchant : eBooster::num);
  EXPECT_EQ(peek(eng::Random::global()), peek(replay));
}

TEST_F(EconomyTest, MerchantWaitsForTheEndOfTheTutorial) {
  newCareer(eNation::en, true);
  std::uint32_t seed = 0;
  // Looks for a seed whose first draw is kind 1, the merchant, so that the test does not depend on
  // one fixed seed.
  for (std::uint32_t s = 1; s < 100000 && seed == 0; ++s) {
    eng::Random r(s);
    if (r.rangeInclusive(1, 7) == 1) seed = s;
  }
  ASSERT_NE(seed, 0u);
  Tutorial::SetStep(eTutorial::thirdBase);
  // Both halves use the same seed and so the same first draw; the tutorial step is the only
  // difference. Before the end the answer is no booster, and not some other kind.
  eng::Random::global().seed(seed);
  EXPECT_EQ(Premium::GetRandomBoosterType(), eBooster::num);
  Tutorial::SetStep(eTutorial::endTutorialBase);
  eng::Random::global().seed(seed);
  EXPECT_EQ(Premium::GetRandomBoosterType(), eBooster::merchant);
}

TEST_F(EconomyTest, HooksAreInstalledOnceAndComeBackAfterAReset) {
  const std::size_t listeners = Economy::newCareerListeners.size();
  Premium::InstallHooks();
  EXPECT_EQ(Economy::newCareerListeners.size(), listeners) << "already in place";

  // This drops the hooks on the career's side while the booster list stays with Premium. The
  // booster added next is thus running but unseen by Economy until the hooks return, and it need
  // not be added again.
  Economy::resetStatics();
  Premium::AddBooster(eBooster::econom, 15);
  EXPECT_FALSE(Economy::HasBooster(eBooster::econom)) << "the career asks nobody";
  Premium::InstallHooks();
  EXPECT_TRUE(Economy::HasBooster(eBooster::econom));
  EXPECT_FALSE(Economy::HasBooster(eBooster::merchant));
  // After the reset the one listener is the one InstallHooks put back.
  EXPECT_EQ(Economy::newCareerListeners.size(), 1u);
}
