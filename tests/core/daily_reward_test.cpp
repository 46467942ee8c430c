// The daily gold reward: due once per calendar day, growing with won missions, claimed once.
#include <gtest/gtest.h>

#include "career_fixture.hpp"
#include "core/daily_reward.hpp"
#include "engine/platform/prefs.hpp"
#include "missions/tutorial.hpp"

namespace {

// Statics such as currRewardSum outlive the component and the test, so the fixture resets them on
// both sides: a sum left by one test would otherwise be waiting in the next.
class DailyRewardTest : public careertest::CareerTest {
 protected:
  DailyRewardTest() {
    DailyReward::resetStatics();
    newCareer(eNation::us, true);
    // The day starts in mid-afternoon, so the tests can tell a new calendar day from 24 elapsed
    // hours.
    e.clock().set({2026, 5, 3, 15, 0, 0, 0});
  }
  ~DailyRewardTest() override { DailyReward::resetStatics(); }

  // A base scene's reward component with its button and claim button.
  DailyReward* spawn() {
    // Both button objects have to be wired before the first UpdateReward, since the tests read its
    // result from their active flags.
    eng::SceneObject* root = eng::SceneObject::create("DailyReward");
    button = eng::SceneObject::create("button");
    claim = eng::SceneObject::create("claim");
    auto* d = root->addComponent<DailyReward>();
    d->buttonActive = button;
    d->buttonClaimReward = claim;
    return d;
  }
  std::string stored(const char* key) { return eng::prefs::encrypted().getString(key); }

  eng::SceneObject* button = nullptr;
  eng::SceneObject* claim = nullptr;
};

TEST_F(DailyRewardTest, TheFirstCheckStartsTheCountAndTheNextDayAFiveGoldRewardIsDue) {
  DailyReward* d = spawn();
  d->UpdateReward();
  EXPECT_EQ(stored("DailyRewardDate"), "2026-05-03T00:00:00");
  EXPECT_FALSE(button->ownActive());
  EXPECT_EQ(DailyReward::currRewardSum, 0);

  // Only nine hours after the first check, but past midnight, so the reward is due.
  e.clock().set({2026, 5, 4, 0, 0, 30, 0});
  d->UpdateReward();
  EXPECT_TRUE(button->ownActive());
  EXPECT_TRUE(claim->ownActive());
  EXPECT_EQ(DailyReward::currRewardSum, 5);
  EXPECT_TRUE(DailyReward::IsButtonVisible());
}

TEST_F(DailyRewardTest, WonMissionsGrowTheRewardAndAClaimPaysItOnce) {
  DailyReward* d = spawn();
  d->UpdateReward();
  // The first check has only started the count, so no reward is waiting that this mission could
  // raise.
  DailyReward::FinishedMission();
  EXPECT_EQ(DailyReward::currRewardSum, 0) << "a won mission without a waiting reward changes nothing";
  EXPECT_FALSE(eng::prefs::encrypted().has("DailyReward_CurrSum"));

  e.clock().set({2026, 5, 4, 9, 0, 0, 0});
  d->UpdateReward();
  for (int i = 0; i < 3; ++i) DailyReward::FinishedMission();
  // The base reward of 5 grows by 2 for each won mission: 5 + 3 * 2 = 11.
  EXPECT_EQ(DailyReward::currRewardSum, 11);
  EXPECT_EQ(eng::prefs::encrypted().getInt("DailyReward_CurrSum"), 11);
  // The waiting sum is stored with the time of day, while DailyRewardDate holds midnight of its
  // day.
  EXPECT_EQ(stored("DailyReward_CurrDate"), "2026-05-04T09:00:00");

  const int gold = Player::GetGold();
  d->OnClaimDailyReward();
  EXPECT_EQ(Player::GetGold(), gold + 11);
  // Claiming moves the counted day to today, which is what keeps the reward from being due again
  // before midnight.
  EXPECT_EQ(stored("DailyRewardDate"), "2026-05-04T00:00:00");
  EXPECT_FALSE(eng::prefs::encrypted().has("DailyReward_CurrSum"));
  EXPECT_FALSE(claim->ownActive());
  d->OnCloseDailyRewardWindow();
  EXPECT_FALSE(button->ownActive()) << "nothing is due again until the next day";
  e.clock().set({2026, 5, 4, 23, 59, 59, 0});
  d->UpdateReward();
  EXPECT_FALSE(button->ownActive());
  e.clock().set({2026, 5, 5, 0, 0, 0, 0});
  d->UpdateReward();
  // The new reward starts from 5 again; the growth to 11 ended with the claim.
  EXPECT_EQ(DailyReward::currRewardSum, 5);
}

TEST_F(DailyRewardTest, AWaitingSumSurvivesARestartOnTheSameDayOnly) {
  DailyReward* d = spawn();
  d->UpdateReward();
  e.clock().set({2026, 5, 4, 10, 0, 0, 0});
  d->UpdateReward();
  DailyReward::FinishedMission();
  DailyReward::FinishedMission();
  ASSERT_EQ(DailyReward::currRewardSum, 9);

  // Dropping the statics loses the sum in memory, so the 9 (5 + 2 * 2) expected below can only
  // come from the stored prefs.
  DailyReward::resetStatics();  // the game restarts the same day
  e.clock().set({2026, 5, 4, 18, 0, 0, 0});
  DailyReward* again = spawn();
  again->UpdateReward();
  EXPECT_EQ(DailyReward::currRewardSum, 9);

  DailyReward::resetStatics();  // and again the next day
  e.clock().set({2026, 5, 5, 8, 0, 0, 0});
  DailyReward* later = spawn();
  later->UpdateReward();
  // The stored 9 belongs to 4 May and is not carried over. Two days since the counted day still
  // give one base reward of 5, not two.
  EXPECT_EQ(DailyReward::currRewardSum, 5);
}

TEST_F(DailyRewardTest, DuringTheTutorialTheButtonStaysHiddenAndTheSumDrops) {
  DailyReward* d = spawn();
  d->requiredTutorial = static_cast<eTutorial>(5);
  Tutorial::step = 2;
  // The sum and the active button are set by hand, so the checks show that UpdateReward clears
  // them and does not merely leave them untouched.
  DailyReward::currRewardSum = 7;
  button->setActive(true);
  d->UpdateReward();
  EXPECT_FALSE(button->ownActive());
  EXPECT_EQ(DailyReward::currRewardSum, 0);
  EXPECT_FALSE(eng::prefs::encrypted().has("DailyRewardDate")) << "nothing is stored before the tutorial step";
}

TEST_F(DailyRewardTest, AnUnreadableStoredDayDoesNotBlockTheRewardForEver) {
  eng::prefs::encrypted().setString("DailyRewardDate", "3 May, sometime");
  DailyReward* d = spawn();
  d->UpdateReward();
  EXPECT_EQ(stored("DailyRewardDate"), "2026-05-03T00:00:00") << "replaced by today";
  EXPECT_EQ(e.log().count("DailyReward: unreadable \"DailyRewardDate\" replaced"), 1u);
  // The replacement counts as a first check on 3 May, so the reward comes one day later as usual.
  e.clock().set({2026, 5, 4, 7, 0, 0, 0});
  d->UpdateReward();
  EXPECT_EQ(DailyReward::currRewardSum, 5);
}

TEST(DailyRewardDates, SortableFormRoundTripsAndRejectsBadTexts) {
  const eng::DateTime t = eng::normalizedDate({2026, 12, 31, 23, 5, 9, 0});
  EXPECT_EQ(DailyReward::ToSortable(t), "2026-12-31T23:05:09");
  auto back = DailyReward::ParseSortable("2026-12-31T23:05:09");
  ASSERT_TRUE(back);
  // The text carries no day of the year, so parsing has to work it out: 31 December is day 365 in
  // 2026, which is no leap year.
  EXPECT_EQ(back->dayOfYear, 365);
  // Several of these have the right length and fail for another reason: a month 13, a 31 April, an
  // hour 24, or a minus sign in place of a digit, which a plain number parser would accept.
  for (const char* bad : {"", "2026-12-31 23:05:09", "2026-13-01T00:00:00", "2026-04-31T00:00:00",
                          "2026-01-01T24:00:00", "abcd-01-01T00:00:00", "2026-1-01T00:00:00", "2026-01-01T-1:00:00",
                          "2026-01-01T00:-1:00", "2026-01-01T00:00:-1", "-001-01-01T00:00:00"})
    EXPECT_FALSE(DailyReward::ParseSortable(bad)) << bad;
}

}  // namespace
