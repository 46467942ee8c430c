// The token inventory: adding, removing and counting in the flat slot array, the dropped kinds,
// names, pictures and token planes by nation, arming for a mission, and the random token pick
// with its draws and redraws taken in order from the seeded generator.
#include <algorithm>

#include "economy_fixture.hpp"

using econtest::EconomyTest;

namespace {

// A seed whose first draw over a pool of `size` lands on `index`.
std::uint32_t seedForFirstDraw(int size, int index) {
  // The search starts at 1 so that 0 stays free to mean that no seed was found, which callers must
  // check. It probes with generators of its own, so the global one does not advance.
  for (std::uint32_t s = 1; s < 100000; ++s) {
    eng::Random r(s);
    if (r.rangeExclusive(0, size) == index) return s;
  }
  return 0;
}

// Adds `count` tokens of each listed kind on top of what is already held; it does not clear
// anything, so a test that needs exact counts calls InitTokens first.
void holdEach(const std::vector<eToken>& kinds, int count) {
  for (eToken k : kinds)
    for (int i = 0; i < count; ++i) Premium::AddToken(k);
}

}  // namespace

TEST_F(EconomyTest, TokensAreCountedBySlotAndAFreedSlotIsReused) {
  // Must come before the first AddToken, because it checks that removing works while the slot
  // array has not been set up.
  EXPECT_FALSE(Premium::RemoveToken(eToken::healAll)) << "no inventory yet";
  EXPECT_EQ(Premium::GetAllTokensCount(), 0);

  Premium::AddToken(eToken::healAll);
  Premium::AddToken(eToken::healAll);
  EXPECT_EQ(Premium::GetTokenCount(eToken::healAll), 2);
  EXPECT_EQ(Premium::GetAllTokensCount(), 2);
  // The array has its full length after the first tokens: 1024 slots for 2 tokens. Its size
  // therefore says nothing about how many tokens are held; the counts look at the occupied slots.
  ASSERT_EQ(Premium::tokens.size(), 1024u);

  EXPECT_TRUE(Premium::RemoveToken(eToken::healAll));
  EXPECT_EQ(Premium::tokens[0], 0) << "the first slot holding the kind is emptied";
  EXPECT_EQ(Premium::GetTokenCount(eToken::healAll), 1);
  // Slot 1 still holds the second healAll. The new token goes into slot 0, so adding takes the
  // first empty slot rather than appending behind the last used one.
  Premium::AddToken(eToken::fixAll);
  EXPECT_EQ(Premium::tokens[0], static_cast<int>(eToken::fixAll));
  EXPECT_TRUE(Premium::HasToken(eToken::fixAll));
  EXPECT_FALSE(Premium::RemoveToken(eToken::doubleGold));
}

TEST_F(EconomyTest, KindThirteenAndAFullInventoryDropTheToken) {
  // The cast reaches a kind by its bare number. The add is dropped without any report, so only the
  // count shows that nothing was stored.
  Premium::AddToken(static_cast<eToken>(13));
  EXPECT_EQ(Premium::GetAllTokensCount(), 0);

  // Fills every slot, so the learnSkill token added next finds no empty one. It is dropped and the
  // count stays at 1024; nothing is overwritten to make room.
  for (int i = 0; i < Premium::kTokenSlots; ++i) Premium::AddToken(eToken::upgrade);
  Premium::AddToken(eToken::learnSkill);
  EXPECT_EQ(Premium::GetAllTokensCount(), 1024);
  EXPECT_FALSE(Premium::HasToken(eToken::learnSkill));
}

TEST_F(EconomyTest, NewCareerEmptiesTheInventory) {
  newCareer(eNation::us, true);
  Premium::AddToken(eToken::callBombers);
  // The second career start has to discard the callBombers token of the first. It leaves the array
  // with no slots at all, not 1024 empty ones, so code that indexes it directly needs an AddToken
  // before.
  newCareer(eNation::us, true);
  EXPECT_EQ(Premium::GetAllTokensCount(), 0);
  EXPECT_TRUE(Premium::tokens.empty());
}

TEST_F(EconomyTest, NamesPicturesAndPlanesFollowTheNation) {
  newCareer(eNation::ger, true);
  EXPECT_EQ(Premium::GetTokenPlane(1), "Gs__Me262");
  EXPECT_EQ(Premium::GetTokenPlane(3), "Gb__He111");
  EXPECT_EQ(Premium::GetTokenPlane(47), "Jf__Ki43_Kamikaze");

  // Tokens 1 and 5 use plain keys, while 44 and 47 carry a nation suffix. For 47 the name key ends
  // in JP and the description key in GER, so each expectation below passes only with the right
  // suffix.
  for (const char* key : {"tToken_1", "tToken_44_GER", "tToken_47_JP", "tToken_47_GER_D", "tToken_5_D", "tTokenActive"})
    showKey(key, 0);
  EXPECT_EQ(Premium::GetTokenName(1), "tToken_1:");
  EXPECT_EQ(Premium::GetTokenName(44), "tToken_44_GER:");
  EXPECT_EQ(Premium::GetTokenName(47), "tToken_47_JP:") << "the kamikaze name is always the Japanese one";
  EXPECT_EQ(Premium::GetTokenDescription(47), "tToken_47_GER_D:") << "its description follows the nation";
  EXPECT_EQ(Premium::GetTokenDescription(5), "tToken_5_D:");

  // Token 3 has one picture for all, so its path has no suffix. The path of 47 follows the German
  // career even though its name stays Japanese, so name and picture choose their nation
  // separately.
  EXPECT_EQ(Premium::GetTokenMaterialPath(3), "TOKENS/Token_3");
  EXPECT_EQ(Premium::GetTokenMaterialPath(41), "TOKENS/Token_41_GER");
  EXPECT_EQ(Premium::GetTokenMaterialPath(47), "TOKENS/Token_47_GER");
  EXPECT_EQ(Premium::GetBoosterMaterialPath(2), "TOKENS/Booster_2");

  // Arming goes through the number 44 and raises the usePlane2 flag. From then on the name gets
  // the active mark, unless the second argument of GetTokenName is false.
  Premium::SetUsed(44, true);
  EXPECT_TRUE(MissionGenerator::usePlane2);
  EXPECT_EQ(Premium::GetTokenName(44), "tToken_44_GER:  -  tTokenActive:");
  EXPECT_EQ(Premium::GetTokenName(44, false), "tToken_44_GER:");
}

TEST_F(EconomyTest, OnlyMissionTokensCanBeArmed) {
  // Each mission token is paired with the address of its own flag in MissionGenerator, so the loop
  // can check that SetUsed raises that flag and not merely that IsUsed agrees with it.
  const std::pair<eToken, bool*> pairs[] = {
      {eToken::callBombers, &MissionGenerator::bombersAssist},
      {eToken::callFighters, &MissionGenerator::fightersAssist},
      {eToken::usePlane1, &MissionGenerator::usePlane1},
      {eToken::usePlane2, &MissionGenerator::usePlane2},
      {eToken::usePlane3, &MissionGenerator::usePlane3},
      {eToken::usePlane4, &MissionGenerator::usePlane4},
      {eToken::useKamikaze, &MissionGenerator::useKamikaze},
  };
  for (auto [token, flag] : pairs) {
    // Clears the flags before each round; otherwise one raised by an earlier token could hide a
    // SetUsed that raises the wrong flag.
    MissionGenerator::ResetTokens();
    Premium::SetUsed(static_cast<int>(token), true);
    EXPECT_TRUE(*flag) << static_cast<int>(token);
    EXPECT_TRUE(Premium::IsUsed(static_cast<int>(token)));
  }
  MissionGenerator::ResetTokens();
  for (auto [token, flag] : pairs) EXPECT_FALSE(Premium::IsUsed(static_cast<int>(token)));
  // healAll has no mission flag, so SetUsed has nothing to raise and IsUsed still answers false.
  Premium::SetUsed(static_cast<int>(eToken::healAll), true);
  EXPECT_FALSE(Premium::IsUsed(static_cast<int>(eToken::healAll)));
}

TEST_F(EconomyTest, RandomTokenRedrawsAwayFromKindsHeldTwice) {
  newCareer(eNation::en, false);
  const auto& pool = Premium::randomTokens_basicMode;
  // Mirrors one draw of the code under test: the upper bound is exclusive, so the index runs from
  // 0 to 6 over the basic pool. Each call advances the generator it is given.
  auto kindAt = [&](eng::Random& r) { return pool[static_cast<std::size_t>(r.rangeExclusive(0, 7))]; };

  // Every kind held twice: both redraws are taken and the third draw stands (two held is
  // still within the basic mode's limit).
  holdEach(pool, 2);
  // The global generator and the local copy start from the same seed, so the test can replay the
  // expected draws on the copy and then compare both positions.
  eng::Random::global().seed(77);
  eng::Random expected(77);
  (void)kindAt(expected);
  (void)kindAt(expected);
  eToken third = kindAt(expected);
  // The career is English, and outside a Japanese one a drawn useKamikaze is handed out as
  // usePlane2. The replay has to apply the same exchange.
  if (third == eToken::useKamikaze) third = eToken::usePlane2;
  EXPECT_EQ(Premium::GetRandomTokenType(), third);
  EXPECT_EQ(peek(eng::Random::global()), peek(expected)) << "exactly three draws";

  // Held once: the first draw stands.
  Premium::InitTokens();
  // With one of each kind held no draw causes a redraw, so the copy is advanced once only.
  holdEach(pool, 1);
  eng::Random::global().seed(78);
  eng::Random once(78);
  eToken first = kindAt(once);
  if (first == eToken::useKamikaze) first = eToken::usePlane2;
  EXPECT_EQ(Premium::GetRandomTokenType(), first);
  EXPECT_EQ(peek(eng::Random::global()), peek(once)) << "a single draw";

  // Three of every kind: whatever is drawn is over the limit.
  Premium::InitTokens();
  // With three of each kind the two redraws cannot help, as the last pick is over the limit of two
  // whatever it is. The result eToken::num stands for no token.
  holdEach(pool, 3);
  EXPECT_EQ(Premium::GetRandomTokenType(), eToken::num);
}

TEST_F(EconomyTest, RandomTokenLimitInBasicModeIsTwoHeld) {
  newCareer(eNation::en, false);
  // A seed whose third draw over the basic pool lands on callBombers (index 0).
  std::uint32_t seed = 0;
  // The first two values are thrown away because holding two of every kind forces both redraws;
  // only the third draw decides. The loop ends at the first seed that fits, and 0 again means
  // none.
  for (std::uint32_t s = 1; s < 100000 && seed == 0; ++s) {
    eng::Random r(s);
    (void)r.rangeExclusive(0, 7);
    (void)r.rangeExclusive(0, 7);
    if (r.rangeExclusive(0, 7) == 0) seed = s;
  }
  ASSERT_NE(seed, 0u);

  holdEach(Premium::randomTokens_basicMode, 2);
  eng::Random::global().seed(seed);
  EXPECT_EQ(Premium::GetRandomTokenType(), eToken::callBombers) << "two held: the pick stands";

  // Raises callBombers alone to three. The other kinds are still held twice, so the same seed goes
  // through the same two redraws and ends on callBombers again; only the limit check now answers
  // differently.
  Premium::AddToken(eToken::callBombers);
  eng::Random::global().seed(seed);
  EXPECT_EQ(Premium::GetRandomTokenType(), eToken::num) << "three held: no token";
}

TEST_F(EconomyTest, RandomTokenAnswersTheBaseNeedsFirstInAdvancedMode) {
  newCareer(eNation::en, true);
  for (int i = 0; i < 3; ++i) Player::CreateAndAddPilot(ePilotSkill::gunner);
  // Wounds every pilot of the career, not just the three new ones, so that the need for healing is
  // beyond doubt.
  for (const auto& p : Player::pilots) p->state = ePilotState::wounded;
  const std::uint32_t before = peek(eng::Random::global());
  EXPECT_EQ(Premium::GetRandomTokenType(), eToken::healAll);
  EXPECT_EQ(peek(eng::Random::global()), before) << "no draw for a base need";

  // One healAll in the inventory is enough to meet the healing need although the pilots are still
  // wounded. The check then moves on to the damaged planes and answers fixAll.
  Premium::AddToken(eToken::healAll);
  registerTestPlanes();
  for (int i = 0; i < 3; ++i) ownPlane("TestFighter")->HP = 10;
  EXPECT_EQ(Premium::GetRandomTokenType(), eToken::fixAll);

  // Neither in the basic mode.
  newCareer(eNation::en, false);
  for (int i = 0; i < 3; ++i) Player::CreateAndAddPilot(ePilotSkill::gunner);
  for (const auto& p : Player::pilots) p->state = ePilotState::wounded;
  const std::uint32_t basicBefore = peek(eng::Random::global());
  (void)Premium::GetRandomTokenType();
  // The same wounded pilots no longer decide the result. The test compares only the generator
  // position, since the drawn kind itself may be anything in the pool.
  EXPECT_NE(peek(eng::Random::global()), basicBefore) << "the basic mode always draws";
}

TEST_F(EconomyTest, RandomCurrencyTokensTurnIntoOthersByTheCareer) {
  // Pool index of the advanced pool: 2 doubleSilver, 3 doubleFuel, 4 doubleGold, 13 useKamikaze.
  struct Case {
    int index;
    eNation nation;
    int gold, silver, fuel;
    eToken alreadyHeld;
    eToken expected;
  };
  // The limits are strict: 501 silver turns doubleSilver into callBombers, 500 does not; 51 gold
  // turns doubleGold into fixAll, and 1501 fuel turns doubleFuel into callFighters. Below the
  // limit the drawn kind stands, unless one is already held: then silver gives upgrade, gold
  // usePlane1 and fuel fixAll.
  const Case cases[] = {
      {2, eNation::en, 10, 501, 0, eToken::none, eToken::callBombers},
      {2, eNation::en, 10, 500, 0, eToken::none, eToken::doubleSilver},
      {2, eNation::en, 10, 100, 0, eToken::doubleSilver, eToken::upgrade},
      {4, eNation::en, 51, 0, 0, eToken::none, eToken::fixAll},
      {4, eNation::en, 50, 0, 0, eToken::doubleGold, eToken::usePlane1},
      {3, eNation::en, 0, 0, 1501, eToken::none, eToken::callFighters},
      {3, eNation::en, 0, 0, 100, eToken::doubleFuel, eToken::fixAll},
      {3, eNation::en, 0, 0, 100, eToken::none, eToken::doubleFuel},
      {13, eNation::en, 0, 0, 0, eToken::none, eToken::usePlane2},
      {13, eNation::jap, 0, 0, 0, eToken::none, eToken::useKamikaze},
  };
  for (const Case& c : cases) {
    // Starting a career for each row empties the inventory, so a token held in one row cannot
    // change the next.
    newCareer(c.nation, true);
    Player::cash = {c.gold, c.silver, c.fuel, 0};
    if (c.alreadyHeld != eToken::none) Premium::AddToken(c.alreadyHeld);
    // The advanced pool has 14 kinds, indexes 0 to 13. The seed makes the first draw land on the
    // row's index, so the row tests the exchange and not chance.
    const std::uint32_t seed = seedForFirstDraw(14, c.index);
    ASSERT_NE(seed, 0u);
    eng::Random::global().seed(seed);
    EXPECT_EQ(Premium::GetRandomTokenType(), c.expected)
        << "pool index " << c.index << " gold " << c.gold << " silver " << c.silver << " fuel " << c.fuel;
  }
}
