// The 42 achievements: each tier's counter, base, goal and gold reward, the progress shares,
// the advanced-mode kinds, counting destroyed enemies and solo missions, the claim search and
// the claimed flags rebuilt when a nation is picked.
#include "economy_fixture.hpp"

using econtest::EconomyTest;

namespace {

using A = eAchievementType;

// Sets the counter an achievement kind reads to `value` in an advanced career.
void setCounter(A kind, int value) {
  // The plane tiers read fighters and bombers together, so the bombers are cleared to make the sum
  // exactly `value`. The other kinds write the one count they depend on. An advanced career is
  // needed because skills, balloons and AA show no progress in a basic one.
  switch (kind) {
    case A::destroyPlanes:
      Achievements::destroyedFighters = value;
      Achievements::destroyedBombers = 0;
      break;
    case A::destroyFighters: Achievements::destroyedFighters = value; break;
    case A::destroyBombers: Achievements::destroyedBombers = value; break;
    case A::destroyVechicles: Achievements::destroyedVechicles = value; break;
    case A::destroyShips: Achievements::destroyedShips = value; break;
    case A::destroyStructures: Achievements::destroyedStructures = value; break;
    case A::finishMissions: Player::finishedMissions = value; break;
    case A::finishSoloMissions: Achievements::finishedMissionsSolo = value; break;
    case A::skills:
      // Skill tiers count the points of all skills together. The old points are wiped first, so a
      // smaller value also takes effect, and the new ones go round the first eleven skills: 13
      // puts two points in skills 0 and 1 and one in each of the other nine.
      Player::skills.assign(static_cast<std::size_t>(eSkills::num), 0);
      for (int i = 0; i < value; ++i) Player::skills[static_cast<std::size_t>(i % 11)] += 1;
      break;
    // Only the number of planes matters here, so the list is resized without building real planes.
    case A::planes: Player::planes.resize(static_cast<std::size_t>(value)); break;
    case A::baloons: Player::structures[static_cast<std::size_t>(eBuilding::baloon)] = value; break;
    case A::AA: Player::structures[static_cast<std::size_t>(eBuilding::aa)] = value; break;
    default: break;
  }
}

}  // namespace

TEST_F(EconomyTest, EveryTierHasItsCounterBaseGoalAndReward) {
  struct Row {
    A kind;
    int base, goal, reward;
  };
  // The row index is the tier number used throughout these tests. For kills, missions, solo
  // missions and skills a tier starts where the one before it ends: 0 + 30 = 30, 30 + 90 = 120,
  // 120 + 250 = 370. The last two rows are the first mission tiers, so they lead up to the bases 8
  // and 5 of rows 24 and 27. Planes, balloons and AA have base 0 throughout, so their goals are
  // plain totals.
  const Row rows[Achievements::kCount] = {
      {A::destroyPlanes, 0, 30, 40},
      {A::destroyPlanes, 30, 90, 70},
      {A::destroyPlanes, 120, 250, 90},
      {A::destroyPlanes, 370, 500, 100},
      {A::destroyFighters, 0, 50, 40},
      {A::destroyFighters, 50, 100, 70},
      {A::destroyFighters, 150, 200, 90},
      {A::destroyFighters, 350, 500, 100},
      {A::destroyBombers, 0, 20, 40},
      {A::destroyBombers, 20, 75, 75},
      {A::destroyBombers, 95, 150, 100},
      {A::destroyBombers, 245, 300, 150},
      {A::destroyVechicles, 0, 30, 35},
      {A::destroyVechicles, 30, 60, 65},
      {A::destroyVechicles, 90, 110, 85},
      {A::destroyVechicles, 200, 200, 120},
      {A::destroyShips, 0, 15, 45},
      {A::destroyShips, 15, 40, 80},
      {A::destroyShips, 55, 80, 110},
      {A::destroyShips, 135, 150, 160},
      {A::destroyStructures, 0, 10, 30},
      {A::destroyStructures, 10, 25, 70},
      {A::destroyStructures, 35, 65, 110},
      {A::destroyStructures, 100, 100, 200},
      {A::finishMissions, 8, 20, 60},
      {A::finishMissions, 28, 50, 90},
      {A::finishMissions, 78, 100, 140},
      {A::finishSoloMissions, 5, 10, 60},
      {A::finishSoloMissions, 15, 30, 95},
      {A::finishSoloMissions, 45, 60, 120},
      {A::skills, 0, 5, 50},
      {A::skills, 5, 10, 80},
      {A::skills, 15, 25, 120},
      {A::planes, 0, 4, 50},
      {A::planes, 0, 6, 70},
      {A::planes, 0, 8, 100},
      {A::baloons, 0, 3, 30},
      {A::baloons, 0, 6, 80},
      {A::AA, 0, 3, 45},
      {A::AA, 0, 6, 60},
      {A::finishMissions, 0, 8, 40},
      {A::finishSoloMissions, 0, 5, 35},
  };
  newCareer(eNation::en, true);
  for (int t = 0; t < Achievements::Num(); ++t) {
    const Row& r = rows[t];
    EXPECT_EQ(Achievements::aType[static_cast<std::size_t>(t)], static_cast<int>(r.kind)) << t;
    EXPECT_EQ(Achievements::GetReward(t), r.reward) << t;

    // Progress is counted from the base: for tier 1 the counter is set to 30 + 90 - 1 = 119, which
    // shows as 89 of 90.
    setCounter(r.kind, r.base + r.goal - 1);
    EXPECT_EQ(Achievements::GetProgress(t), r.goal - 1) << t;
    EXPECT_FALSE(Achievements::IsReadyToClaim(t)) << t << " one short of the goal";
    setCounter(r.kind, r.base + r.goal);
    EXPECT_FLOAT_EQ(Achievements::GetProgressF(t), 1.0f) << t;
    EXPECT_TRUE(Achievements::IsReadyToClaim(t)) << t << " exactly at the goal";
    // Empties the counter so that one tier's count is not left standing for the next.
    setCounter(r.kind, 0);
  }
}

TEST_F(EconomyTest, KillsSpreadOverTheTiersOfTheirKinds) {
  newCareer(eNation::en, true);
  // Fighters and bombers add up to 55 planes. That fills tier 0 (goal 30) and leaves 55 - 30 = 25
  // for tier 1.
  Achievements::destroyedFighters = 45;
  Achievements::destroyedBombers = 10;
  EXPECT_TRUE(Achievements::IsReadyToClaim(0));
  EXPECT_EQ(Achievements::GetProgress(1), 25);
  EXPECT_NEAR(Achievements::GetProgressF(1), 25.0f / 90.0f, 1e-6);
  EXPECT_EQ(Achievements::GetProgress(4), 45);
  // Fighters alone stand at 45 of 50; the bombers do not help this tier.
  EXPECT_FALSE(Achievements::IsReadyToClaim(4));
  EXPECT_EQ(Achievements::GetProgress(8), 10);
  EXPECT_FLOAT_EQ(Achievements::GetProgressF(8), 0.5f);
  // 55 planes lie under the base of 120, and the share stops at zero and does not turn negative.
  EXPECT_FLOAT_EQ(Achievements::GetProgressF(2), 0.0f) << "below the base";
  EXPECT_EQ(Achievements::FindAchievementToClaim(), 0);

  Player::finishedMissions = 9;
  // Nine missions pass the goal of 8 in tier 40, and tier 24, which starts at 8, has the one left
  // over.
  EXPECT_TRUE(Achievements::IsReadyToClaim(40));
  EXPECT_EQ(Achievements::GetProgress(24), 1);
}

TEST_F(EconomyTest, DestroyedEnemiesCountByKind) {
  // The three planes differ only in their radar type, which is what separates bombers from
  // fighters.
  Achievements::HullDestroyed(hull(eHull::vehicle));
  Achievements::HullDestroyed(hull(eHull::plane, eRadarType::diamond));
  Achievements::HullDestroyed(hull(eHull::plane, eRadarType::triangle));
  Achievements::HullDestroyed(hull(eHull::plane, eRadarType::none));
  Achievements::HullDestroyed(hull(eHull::ship));
  Achievements::HullDestroyed(hull(eHull::building));
  Achievements::HullDestroyed(hull(eHull::baloon));
  Achievements::HullDestroyed(hull(eHull::bridge));
  EXPECT_EQ(Achievements::destroyedVechicles, 1);
  EXPECT_EQ(Achievements::destroyedBombers, 1);
  EXPECT_EQ(Achievements::destroyedFighters, 2) << "every plane that is not a bomber counts as a fighter";
  EXPECT_EQ(Achievements::destroyedShips, 1);
  EXPECT_EQ(Achievements::destroyedStructures, 1) << "balloons and bridges count nothing";

  Achievements::EndMission(false);
  Achievements::EndMission(true);
  // The flag decides whether a mission counts as solo, so the two calls add one between them.
  EXPECT_EQ(Achievements::finishedMissionsSolo, 1);
}

TEST_F(EconomyTest, AdvancedKindsStayClosedInBasicMode) {
  newCareer(eNation::en, false);
  Player::skills.assign(static_cast<std::size_t>(eSkills::num), 5);
  Player::structures[static_cast<std::size_t>(eBuilding::baloon)] = 9;
  Player::structures[static_cast<std::size_t>(eBuilding::aa)] = 9;
  // These are the skill, balloon and AA tiers. The values set above would reach their goals in an
  // advanced career, for instance 9 balloons against 6, so only the mode holds them at zero.
  for (int t : {30, 31, 32, 36, 37, 38, 39}) {
    EXPECT_EQ(Achievements::GetProgress2(t), 0) << t;
    EXPECT_FALSE(Achievements::IsReadyToClaim(t)) << t;
  }
  EXPECT_TRUE(Achievements::IsAdvancedModeOnly(A::AA));
  EXPECT_FALSE(Achievements::IsAdvancedModeOnly(A::planes));
}

TEST_F(EconomyTest, PickingANationClaimsWhatWasReached) {
  newCareer(eNation::en, true);
  // 15 ships are exactly the goal of tier 16, while tier 17 needs 15 + 40 = 55.
  Achievements::destroyedShips = 15;
  Achievements::Init_FromInitNationOnClick();
  EXPECT_TRUE(Achievements::IsClosed(16)) << "reached but unclaimed counts as claimed";
  EXPECT_FALSE(Achievements::IsReadyToClaim(16));
  EXPECT_FALSE(Achievements::IsClosed(17));

  Achievements::destroyedShips = 55;
  // Tier 16 is also reached, but the search passes over it because it is closed.
  EXPECT_EQ(Achievements::FindAchievementToClaim(), 17);
  Achievements::CloseAchievement(17);
  Achievements::destroyedShips = 0;
  EXPECT_TRUE(Achievements::IsClosed(17)) << "a claimed tier stays claimed when its counter falls";
  // Rebuilding starts from the counters and not from the old flags: with no ships left, tier 17
  // opens again although it had been claimed.
  Achievements::Init_FromInitNationOnClick();
  EXPECT_FALSE(Achievements::IsClosed(17));
}

TEST_F(EconomyTest, ANewCareerResetsTheCountersButNotTheFlags) {
  newCareer(eNation::en, true);
  Achievements::destroyedFighters = 60;
  Achievements::finishedMissionsSolo = 3;
  // Closing needs no check here that the goal was reached; the flag is simply set. It then
  // outlives the new career below, because only picking a nation rebuilds the flags.
  Achievements::CloseAchievement(4);
  newCareer(eNation::en, true);
  EXPECT_EQ(Achievements::destroyedFighters, 0);
  EXPECT_EQ(Achievements::finishedMissionsSolo, 0);
  EXPECT_TRUE(Achievements::IsClosed(4));
}

TEST_F(EconomyTest, TotalProgressIsTheMeanShare) {
  newCareer(eNation::en, true);
  // Planes and buildings count towards their tiers by being owned, so they are removed to begin
  // from a share of zero.
  Player::planes.clear();
  Player::structures = {0, 0, 0, 0, 0, 0};
  EXPECT_FLOAT_EQ(Achievements::GetTotalProgressF(), 0.0f);
  // The last ship tier is full at 135 + 150 = 285. The rest up to 1000 adds nothing, since a
  // tier's share stops at 1, so the mean is 4 / 42.
  Achievements::destroyedShips = 1000;  // four ship tiers full
  EXPECT_NEAR(Achievements::GetTotalProgressF(), 4.0f / 42.0f, 1e-6);
}

TEST_F(EconomyTest, DescriptionShowsGoalAndProgressOrTheFulfilledMark) {
  // The number is how many arguments the key's text shows after its colon, so the expected strings
  // below reveal both the chosen key and the values passed to it.
  showKey("tAchievementDestroyShips", 1);
  showKey("tAchievementProgress", 2);
  showKey("tAchievementFullFilled", 0);
  showKey("tAchievement_17", 0);
  // Tier 17 has 20 - 15 = 5 of its 40 ships, while tier 16 is full and shows the mark in place of
  // numbers.
  Achievements::destroyedShips = 20;
  EXPECT_EQ(Achievements::GetDescription(17), "tAchievementDestroyShips:40\ntAchievementProgress:5,40");
  EXPECT_EQ(Achievements::GetDescription(16), "tAchievementDestroyShips:15\ntAchievementFullFilled:");
  EXPECT_EQ(Achievements::GetAName(17), "tAchievement_17:");
  EXPECT_EQ(Achievements::GetMaterialPath(17), "TOKENS/Achievement_17");
}
