// The economy rules of the career: resource additions and their floor, the basic mode's
// gold-only rule, exchange yields and steps with their refusals, the nations' gold bank with its
// half-to-even commission, structures, skills and the count of open plane upgrades.
#include "career_fixture.hpp"

using careertest::CareerTest;

namespace {

// The base's message box, as a scene object of the test world.
MessageBox* makeMessageBox() {
  auto* o = eng::SceneObject::create("MessageBox");
  return o->addComponent<MessageBox>();
}

// Replaces the whole list at once. The order has to match the eCash indices, because the tests
// also read and write single entries by index.
void setCash(int gold, int silver, int fuel, int exp) { Player::cash = {gold, silver, fuel, exp}; }

}  // namespace

TEST_F(CareerTest, AdditionsNeverGoBelowZeroAndBasicModeOnlyChangesGold) {
  struct Case {
    bool advanced;
    // The add functions are static, so plain function pointers let one loop drive all four
    // resources.
    void (*add)(int);
    eCash kind;
    int start, amount, expected;
  };
  // An overdraw ends at 0, not below: 20 - 50 and 30 - 31 both give 0. In the basic mode gold
  // follows the same sums (20 + 15 = 35), while silver, fuel and reputation stay at their start
  // value.
  const Case cases[] = {
      {true, Player::AddGold, eCash::gold, 20, -50, 0},     {false, Player::AddGold, eCash::gold, 20, -50, 0},
      {false, Player::AddGold, eCash::gold, 20, 15, 35},    {true, Player::AddSilver, eCash::silver, 0, 100, 100},
      {false, Player::AddSilver, eCash::silver, 0, 100, 0}, {true, Player::AddFuel, eCash::fuel, 30, -31, 0},
      {false, Player::AddFuel, eCash::fuel, 0, 500, 0},     {true, Player::AddExp, eCash::exp, 7, 3, 10},
      {false, Player::AddExp, eCash::exp, 0, 30, 0},
  };
  for (const Case& c : cases) {
    // A fresh career for each row sets the mode and refills the resource list, so the start value
    // must be written after it.
    newCareer(eNation::en, c.advanced);
    Player::cash[static_cast<std::size_t>(c.kind)] = c.start;
    c.add(c.amount);
    EXPECT_EQ(Player::GetCash(c.kind), c.expected) << (c.advanced ? "advanced" : "basic") << " kind "
                                                   << static_cast<int>(c.kind) << " " << c.start << " + " << c.amount;
  }
}

TEST_F(CareerTest, AdditionsBeforeAnyCareerDoNothing) {
  Player::AddGold(5);
  // The advanced mode is switched on without choosing a nation, so the basic mode's gold-only rule
  // cannot be what stops the fuel call below. The resource list itself is still empty.
  Player::SetAdvancedMode(true);
  Player::AddFuelIfPossible(5);
  Player::FillGold(100);
  EXPECT_EQ(Player::GetGold(), 0);
  EXPECT_TRUE(Player::cash.empty());
}

TEST_F(CareerTest, FuelIfPossibleIsCutToTheTanks) {
  newCareer(eNation::us, true);
  Player::AddFuelIfPossible(600);
  EXPECT_EQ(Player::GetFuel(), 1000) << "500 + 600 into one tank of 1000";
  // A second tank doubles the capacity to 2000, so the same 600 now fits whole: 1000 + 600 = 1600.
  Player::UpgradeStructure(eBuilding::fuelTank);
  Player::AddFuelIfPossible(600);
  EXPECT_EQ(Player::GetFuel(), 1600);

  newCareer(eNation::us, false);
  Player::AddFuelIfPossible(600);
  EXPECT_EQ(Player::GetFuel(), 0);
}

TEST_F(CareerTest, FillGoldOnlyRaises) {
  newCareer(eNation::jap, false);
  // The argument is a level to reach, not an amount to add. The later call with 25 therefore
  // leaves 40, neither adding to it nor lowering it.
  Player::FillGold(40);
  EXPECT_EQ(Player::GetGold(), 40);
  Player::FillGold(25);
  EXPECT_EQ(Player::GetGold(), 40);
}

TEST_F(CareerTest, ExchangeYieldsWithSkillsAndTheEconomBooster) {
  newCareer(eNation::en, true);
  bool econom = false;
  // The query captures the local flag by reference, so each row switches the booster by assigning
  // econom. It must not be called after this test returns.
  Economy::boosterQuery = [&](eBooster b) { return econom && b == eBooster::econom; };
  struct Case {
    int level;
    bool booster;
    int silver, fuel, goldFuel;
  };
  // Each skill level adds 3 silver, 3 fuel for silver, or 10 fuel for gold to the base yields of
  // 15, 10 and 60. The booster multiplies that sum, and the fraction is dropped last: level 2
  // gives 15 + 6 = 21 silver before the factor.
  const Case cases[] = {
      {0, false, 15, 10, 60},
      {2, true, 31, 24, 120},  // 1.5 x 21 = 31.5 -> 31; 1.5 x 16 = 24; 1.5 x 80 = 120
      {5, true, 45, 37, 165},  // 1.5 x 30 = 45; 1.5 x 25 = 37.5 -> 37; 1.5 x 110 = 165
      {3, false, 24, 19, 90},
  };
  for (const Case& c : cases) {
    Player::skills[static_cast<std::size_t>(eSkills::silverPrice)] = c.level;
    Player::skills[static_cast<std::size_t>(eSkills::fuelPrice)] = c.level;
    Player::skills[static_cast<std::size_t>(eSkills::goldPrice)] = c.level;
    econom = c.booster;
    EXPECT_EQ(Player::SilverPrice(), c.silver) << c.level << " " << c.booster;
    EXPECT_EQ(Player::FuelPrice(), c.fuel) << c.level << " " << c.booster;
    EXPECT_EQ(Player::GoldFuelPrice(), c.goldFuel) << c.level << " " << c.booster;
  }
  // An empty skill list must read as level 0 instead of being indexed.
  Player::skills.clear();
  EXPECT_EQ(Player::SilverPrice(), 15) << "without skills the base yields, booster or not";
  EXPECT_EQ(Player::FuelPrice(), 10);
  EXPECT_EQ(Player::GoldFuelPrice(), 60);
}

TEST_F(CareerTest, ExchangeStepsAndRefusals) {
  struct Case {
    const char* what;
    int kind;
    std::vector<int> before;  // gold, silver, fuel, reputation
    std::vector<int> after;
    const char* refusal;  // translation key shown, or none
  };
  // One step trades 1 gold for 15 silver (kind 0), 5 silver for 10 fuel (1), 1 gold for 60 fuel
  // (2) or 5 reputation for 50 silver (3). Fuel that does not fit whole is refused, not cut as in
  // AddFuelIfPossible: 995 + 10 exceeds 1000 and costs nothing, while 990 + 10 just fits. An
  // unknown kind changes nothing and shows no message.
  const Case cases[] = {
      {"gold to silver", 0, {3, 0, 0, 0}, {2, 15, 0, 0}, nullptr},
      {"gold to silver without gold", 0, {0, 7, 0, 0}, {0, 7, 0, 0}, "t_NoGold"},
      {"silver to fuel", 1, {0, 12, 100, 0}, {0, 7, 110, 0}, nullptr},
      {"silver to fuel with 4 silver", 1, {0, 4, 100, 0}, {0, 4, 100, 0}, "t_NoSilver"},
      {"silver to fuel over the tank", 1, {0, 50, 995, 0}, {0, 50, 995, 0}, "t_NoStorageForFuel"},
      {"silver to fuel up to the brim", 1, {0, 5, 990, 0}, {0, 0, 1000, 0}, nullptr},
      {"gold to fuel", 2, {1, 0, 900, 0}, {0, 0, 960, 0}, nullptr},
      {"gold to fuel without gold", 2, {0, 0, 0, 0}, {0, 0, 0, 0}, "t_NoGold"},
      {"gold to fuel over the tank", 2, {5, 0, 950, 0}, {5, 0, 950, 0}, "t_NoStorageForFuel"},
      {"reputation to silver", 3, {0, 0, 0, 5}, {0, 50, 0, 0}, nullptr},
      {"reputation to silver with 4", 3, {0, 0, 0, 4}, {0, 0, 0, 4}, "t_NotEnoughReputationForSilver"},
      {"unknown kind", 7, {9, 9, 9, 9}, {9, 9, 9, 9}, nullptr},
  };
  MessageBox* box = makeMessageBox();
  auto* playerObject = eng::SceneObject::create("Player");
  auto* player = playerObject->addComponent<Player>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The new career comes first because it sets its own starting resources, which setCash then
    // overwrites. It also brings back the single tank of 1000 that the fuel rows count on.
    newCareer(eNation::en, true);
    setCash(c.before[0], c.before[1], c.before[2], c.before[3]);
    // One box serves all rows, so it is closed and emptied here. Otherwise a refusal from an
    // earlier row would still look open in the next.
    box->object().setActive(false);
    box->text.clear();
    player->Exchange(c.kind);
    EXPECT_EQ(Player::cash, c.after);
    if (c.refusal) {
      EXPECT_TRUE(MessageBox::IsOpen());
      // The expected text goes through the same translation lookup, so the test holds the key and
      // the two trailing line breaks, not the wording.
      EXPECT_EQ(box->text, Trl::Get(c.refusal) + "\n\n");
    } else {
      EXPECT_FALSE(MessageBox::IsOpen()) << box->text;
    }
  }
}

TEST_F(CareerTest, ExchangeInBasicModeOnlySpendsGold) {
  newCareer(eNation::en, false);
  auto* player = eng::SceneObject::create("Player")->addComponent<Player>();
  player->Exchange(0);
  // One of the 10 starting gold is spent, but the 15 silver are dropped because the basic mode
  // ignores silver additions.
  EXPECT_EQ(Player::cash, (std::vector<int>{9, 0, 0, 0}));
}

TEST_F(CareerTest, SceneControlsAddFiftyGoldAndReputation) {
  newCareer(eNation::ger, true);
  auto* o = eng::SceneObject::create("Player");
  o->addComponent<Player>();
  // Handlers are found by name at run time, so a renamed one would still compile; the sums and the
  // error count below reveal it.
  eng::sendMessage(*o, "AddGold", {}, eng::Receiver::Required);
  eng::sendMessage(*o, "AddExp", {}, eng::Receiver::Required);
  eng::sendMessage(*o, "Exchange", 0, eng::Receiver::Required);
  // Gold is 10 + 50 - 1 for the exchange, silver 200 + 15, and reputation 0 + 50.
  EXPECT_EQ(Player::cash, (std::vector<int>{59, 215, 500, 50}));
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
}

TEST_F(CareerTest, HalfToEvenRounding) {
  // Only exact halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while 2.4999 and
  // 2.51 go to the nearest number. Negative halves mirror this: -1.5 and -2.5 both give -2.
  const std::pair<double, int> cases[] = {{0.5, 0},  {1.5, 2},  {2.5, 2},   {3.5, 4},   {2.4999, 2},
                                          {2.51, 3}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {7.0, 7}};
  for (auto [v, expected] : cases) EXPECT_EQ(Economy::RoundHalfToEven(v), expected) << v;
}

TEST_F(CareerTest, NationsBankKeepsOneCounterPerModeAndTakesItsCommission) {
  newCareer(eNation::us, true);
  struct Deposit {
    int gold, amount, expectedGold, expectedBank;
  };
  // Commission 10 %: 1.5 -> 2, 2.5 -> 2, 3.5 -> 4.
  const Deposit deposits[] = {{100, 15, 85, 13}, {100, 25, 75, 23}, {100, 35, 65, 31},
                              {10, 11, 10, 0},   {10, 0, 10, 0},    {10, -5, 10, 0}};
  for (const Deposit& d : deposits) {
    // Index 1 is the advanced counter. Emptying it makes each row's expected bank independent of
    // the rows before.
    Player::bankNationsExchangeGold[1] = 0;
    Player::cash[0] = d.gold;
    Player::TransferGoldToBankNationsExchange(d.amount);
    EXPECT_EQ(Player::GetGold(), d.expectedGold) << d.amount;
    EXPECT_EQ(Player::GetBankNationsExchangeGold(), d.expectedBank) << d.amount;
  }

  Player::bankNationsExchangeGold[1] = 40;
  Player::cash[0] = 0;
  // A withdrawal takes its commission from what the player gets, not from the bank: the bank loses
  // all 25, and the player receives 25 - 2 = 23.
  Player::TransferGoldFromBankNationsExchange(25);
  EXPECT_EQ(Player::GetBankNationsExchangeGold(), 15);
  EXPECT_EQ(Player::GetGold(), 23);
  Player::TransferGoldFromBankNationsExchange(16);
  EXPECT_EQ(Player::GetBankNationsExchangeGold(), 15) << "more than the bank holds is refused";

  // The basic careers share the other counter.
  Player::SetAdvancedMode(false);
  // The getter follows the current mode, so it now reads index 0, and the 15 advanced gold stay
  // untouched.
  EXPECT_EQ(Player::GetBankNationsExchangeGold(), 0);
  Player::TransferGoldToBankNationsExchange(10);
  EXPECT_EQ(Player::bankNationsExchangeGold[0], 9);
  EXPECT_EQ(Player::bankNationsExchangeGold[1], 15);

  Economy::bankNationsExchangeCommisionPercent = 0;
  Player::cash[0] = 10;
  Player::TransferGoldToBankNationsExchange(10);
  EXPECT_EQ(Player::bankNationsExchangeGold[0], 19) << "no commission at 0 %";
}

TEST_F(CareerTest, StructuresSkillsAndWorkshops) {
  newCareer(eNation::rus, true);
  EXPECT_EQ(Player::GetAllStructuresCount(), 5);
  EXPECT_TRUE(Player::HasFreeWorkshops());
  // A workshop is free while fewer repairs are done than there are workshops: 1 of 1 leaves none,
  // and 1 of 2 leaves one.
  Player::repairsDone = 1;
  EXPECT_FALSE(Player::HasFreeWorkshops());
  Player::UpgradeStructure(eBuilding::workshop);
  EXPECT_TRUE(Player::HasFreeWorkshops());
  EXPECT_EQ(Player::GetBuildingsCount(eBuilding::workshop), 2);
  // The six buildings have indices 0 to 5, so both neighbours of that range must read as 0.
  EXPECT_EQ(Player::GetBuildingsCount(-1), 0);
  EXPECT_EQ(Player::GetBuildingsCount(6), 0);
  EXPECT_EQ(Player::GetFuelCapacity(), 1000);

  Player::AddSkill(eSkills::goldPrice);
  Player::AddSkill(eSkills::goldPrice);
  Player::AddSkill(eSkills::baseCosts);
  EXPECT_EQ(Player::GetSkillsNum(), 3);
  EXPECT_EQ(Player::GetAllSkillsCount(), 3);
  Player::skills.clear();
  EXPECT_EQ(Player::GetAllSkillsCount(), 0);
}

TEST_F(CareerTest, OpenUpgradesCountOnlyTheUpgradesAPlaneCanTake) {
  // The starting planes have a main gun (cooling applies) and no 20 mm cannon: five upgrades
  // of five levels each.
  newCareer(eNation::en, true);
  EXPECT_EQ(Player::GetPossibleToDoPlanesUpgradesCount(), 2 * 25);
  Player::GetPlayerPlane(0)->upgrades = {5, 2, 0, 0, 3, 4};
  // Each upgrade adds 5 minus its level. Index 4, the 20 mm level 3, is left out because this
  // plane has no such cannon, which makes 0 + 3 + 5 + 5 + 1 = 14 beside the untouched plane's 25.
  EXPECT_EQ(Player::GetPossibleToDoPlanesUpgradesCount(), 25 + (0 + 3 + 5 + 5 + 1)) << "the 20 mm level is skipped";

  // The giant bomber carries a 20 mm cannon and no main gun.
  auto staaken = ownPlane("Cb__Staaken");
  // Here the main gun's cooling is left out and the 20 mm upgrade counts, so this plane also has
  // five upgrades of five levels.
  EXPECT_EQ(Player::GetPossibleToDoPlanesUpgradesCount(), 25 + 14 + 25);
  staaken->upgrades.clear();
  EXPECT_EQ(Player::GetPossibleToDoPlanesUpgradesCount(), 25 + 14 + 25) << "no upgrade list reads as level 0";

  // The basic mode also counts the crew level (index 6): a new pilot shows level 0.
  newCareer(eNation::en, false);
  // The new career holds just its two starting planes again, each with six upgrades of five
  // levels.
  EXPECT_EQ(Player::GetPossibleToDoPlanesUpgradesCount(), 2 * 30);
}
