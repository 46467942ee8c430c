// The base's token, booster, daily-challenge and bank windows: what a token use does to the
// career (and that it is saved at once), which buttons the token window offers for which list,
// the disarming of an armed mission token, the claim of the daily challenge and the bank text.
#include "screens/premium_windows.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core/premium.hpp"
#include "core/tokens.hpp"
#include "missions/mission_generator.hpp"
#include "tests/screens/economy_screen_fixture.hpp"

// Stands in for the use button: counts the clicks it receives.
class UseButtonProbe : public eng::Component {
  // The window presses its button by sending a message, so a component that counts the calls shows
  // whether that happened.
  ENG_COMPONENT(UseButtonProbe, eng::Component)
 public:
  int clicks = 0;
  void Click() { ++clicks; }
};
// Registers the method under the message name "Click"; the engine finds it by that name.
ENG_REFLECT(UseButtonProbe) { t.message("Click", &UseButtonProbe::Click); }

namespace {

using econscreen::EconomyScreenTest;

// The chosen token, the chosen booster and the list they come from are statics of Tokens, so they
// are reset before and after each test.
class PremiumWindowsTest : public EconomyScreenTest {
 protected:
  PremiumWindowsTest() { Tokens::resetStatics(); }
  ~PremiumWindowsTest() override { Tokens::resetStatics(); }

  // A token window with its texts, picture and four buttons; hidden, as the scene keeps it.
  TokenWindow& makeTokenWindow() {
    // The object is switched off before the component is added, because the window draws when it
    // becomes active and its texts, icon and buttons are not set yet. Tests that want the drawing
    // activate it themselves.
    auto* o = eng::SceneObject::create("TokenWindow");
    o->setActive(false);
    auto* w = o->addComponent<TokenWindow>();
    w->tm = makeText("Name");
    w->tmD = makeText("Description");
    w->icon = makeRenderer("Icon", "UI/Unlit");
    for (int i = 0; i < TokenWindow::kButtons; ++i) w->buttons.emplace_back(eng::SceneObject::create("Button"));
    return *w;
  }

  // Looks at the button's own switch, whatever the state of the objects around it.
  static bool button(const TokenWindow& w, int i) { return w.buttons[static_cast<std::size_t>(i)]->ownActive(); }
  static void setCash(eCash c, int v) { Player::cash[static_cast<std::size_t>(c)] = v; }

  // Uses one token of a kind through the window, as its use button does.
  void use(eToken t) {
    // Click takes the kind of token from this static, so it is set first. The window stays hidden
    // here: using a token does not need it to be drawn.
    Tokens::token = t;
    makeTokenWindow().Click();
  }
};

// Doubling is limited by the tanks: 600 fuel would become 1200 but stops at 1000. A token is spent
// even if there was nothing to double, as with 0 gold or with silver and fuel in basic mode.
TEST_F(PremiumWindowsTest, CurrencyTokensDoubleWhatTheCareerKeepsAndAreAlwaysSpent) {
  struct Case {
    const char* what;
    bool advanced;
    eToken token;
    int gold, silver, fuel;
    int expectedGold, expectedSilver, expectedFuel;
  };
  // An advanced career starts with one fuel tank: 1000 fuel fit.
  const Case cases[] = {
      {"double gold", true, eToken::doubleGold, 7, 100, 100, 14, 100, 100},
      {"double gold without gold", true, eToken::doubleGold, 0, 100, 100, 0, 100, 100},
      {"double silver", true, eToken::doubleSilver, 7, 120, 100, 7, 240, 100},
      {"double fuel up to the tanks", true, eToken::doubleFuel, 7, 100, 600, 7, 100, 1000},
      {"double silver, basic mode", false, eToken::doubleSilver, 7, 0, 0, 7, 0, 0},
      {"double fuel, basic mode", false, eToken::doubleFuel, 7, 0, 0, 7, 0, 0},
      {"double gold, basic mode", false, eToken::doubleGold, 7, 0, 0, 14, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshCareer(eNation::en, c.advanced);
    ASSERT_TRUE(loadBase());
    setCash(eCash::gold, c.gold);
    // Basic cases keep the silver and fuel their career starts with, which the table expects to be
    // 0 afterwards.
    if (c.advanced) {
      setCash(eCash::silver, c.silver);
      setCash(eCash::fuel, c.fuel);
    }
    // Two tokens are added so that a remaining count of 1 tells one spent token from none or two.
    Premium::AddToken(c.token);
    Premium::AddToken(c.token);
    use(c.token);
    EXPECT_EQ(Player::GetGold(), c.expectedGold);
    EXPECT_EQ(Player::GetSilver(), c.expectedSilver);
    EXPECT_EQ(Player::GetFuel(), c.expectedFuel);
    EXPECT_EQ(Premium::GetTokenCount(c.token), 1) << "one token spent";
    EXPECT_TRUE(saved());
  }
}

// The same token is tried twice, first with nothing to heal or repair and then with work to do. A
// refusal shows its own message and keeps the token; success spends it and saves the career.
TEST_F(PremiumWindowsTest, HealAndRepairTokensAreKeptWhenThereIsNothingToDo) {
  freshCareer(eNation::en, true);
  ASSERT_TRUE(loadBase());
  showKey("t_NursePilotsHealed", 0);
  showKey("t_NurseNoWoundedPilots", 0);
  showKey("t_MechanicAllPlanesRepaired", 0);
  showKey("t_MechanicNoDamagedPlanesToRepair", 0);
  registerTestPlanes();
  // The starting crew and planes are removed so that the test alone decides who is wounded and
  // what is damaged.
  Player::pilots.clear();
  Player::planes.clear();
  Player::CreateAndAddPilot(ePilotSkill::fighterPilot);
  Player::CreateAndAddPilot(ePilotSkill::gunner);
  const PlayerPlanePtr plane = ownPlane("TestFighter");
  Premium::AddToken(eToken::healAll);
  Premium::AddToken(eToken::fixAll);

  use(eToken::healAll);
  EXPECT_TRUE(boxShows("t_NurseNoWoundedPilots:", ePortrait::nurse));
  EXPECT_EQ(Premium::GetTokenCount(eToken::healAll), 1);
  // Closed so that the next check reads the box of the next token and not this one.
  closeBox();

  use(eToken::fixAll);
  EXPECT_TRUE(boxShows("t_MechanicNoDamagedPlanesToRepair:", ePortrait::mechanic));
  EXPECT_EQ(Premium::GetTokenCount(eToken::fixAll), 1);
  closeBox();

  // With somebody wounded and a plane damaged the same tokens act and are spent.
  Player::pilots[1]->state = ePilotState::wounded;
  use(eToken::healAll);
  EXPECT_TRUE(boxShows("t_NursePilotsHealed:", ePortrait::nurse));
  EXPECT_FALSE(Player::pilots[1]->IsWounded());
  EXPECT_EQ(Premium::GetTokenCount(eToken::healAll), 0);
  EXPECT_TRUE(saved());
  closeBox();

  plane->HP = 10;
  // Confirms that lowering HP alone makes the plane count as damaged; otherwise the repair token
  // would be refused.
  ASSERT_TRUE(plane->IsDamaged());
  use(eToken::fixAll);
  EXPECT_TRUE(boxShows("t_MechanicAllPlanesRepaired:", ePortrait::mechanic));
  EXPECT_FALSE(plane->IsDamaged());
  EXPECT_EQ(Premium::GetTokenCount(eToken::fixAll), 0);
  EXPECT_TRUE(saved());
}

// Using such a token arms it, and using it again disarms it. The flag of MissionGenerator and the
// used mark are both set by the first use, while the number of tokens stays at 1.
TEST_F(PremiumWindowsTest, MissionTokensToggleTheirFlagForTheNextMission) {
  struct Case {
    eToken token;
    bool* flag;
  };
  const Case cases[] = {
      {eToken::callBombers, &MissionGenerator::bombersAssist},
      {eToken::callFighters, &MissionGenerator::fightersAssist},
      {eToken::usePlane1, &MissionGenerator::usePlane1},
      {eToken::usePlane2, &MissionGenerator::usePlane2},
      {eToken::usePlane3, &MissionGenerator::usePlane3},
      {eToken::usePlane4, &MissionGenerator::usePlane4},
      {eToken::useKamikaze, &MissionGenerator::useKamikaze},
  };
  freshCareer(eNation::jap, true);
  ASSERT_TRUE(loadBase());
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.token));
    Premium::AddToken(c.token);
    // Each flag has to start cleared, since a toggle would otherwise turn it off on the first use.
    ASSERT_FALSE(*c.flag);
    use(c.token);
    EXPECT_TRUE(*c.flag);
    EXPECT_TRUE(Premium::IsUsed(static_cast<int>(c.token)));
    EXPECT_EQ(Premium::GetTokenCount(c.token), 1) << "spent only when the mission's reward is claimed";
    use(c.token);
    EXPECT_FALSE(*c.flag);
  }
  // Tokens that act elsewhere change nothing here.
  Premium::AddToken(eToken::upgrade);
  const int gold = Player::GetGold();
  use(eToken::upgrade);
  EXPECT_EQ(Premium::GetTokenCount(eToken::upgrade), 1);
  EXPECT_EQ(Player::GetGold(), gold);
}

// Button 0 needs a token that fits the list: base tokens such as healAll from the base list,
// mission tokens such as callBombers from the mission list. Buttons 1 and 2 depend on the list
// alone, one for each, and button 3 stays hidden in these cases.
TEST_F(PremiumWindowsTest, TokenWindowOffersTheUseButtonByList) {
  struct Case {
    bool missionList;
    eToken token;
    bool use;
  };
  const Case cases[] = {
      {false, eToken::healAll, true},      {false, eToken::doubleGold, true}, {false, eToken::upgrade, false},
      {false, eToken::callBombers, false}, {true, eToken::callBombers, true}, {true, eToken::useKamikaze, true},
      {true, eToken::healAll, false},      {true, eToken::learnSkill, false},
  };
  freshCareer(eNation::en, true);
  ASSERT_TRUE(loadBase());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.missionList ? "mission list, token " : "base list, token ")
                                    << static_cast<int>(c.token));
    // List and token are chosen before the window is activated, because activation is the moment
    // it draws and sets its buttons.
    Tokens::mission = c.missionList;
    Tokens::token = c.token;
    TokenWindow& w = makeTokenWindow();
    w.object().setActive(true);
    EXPECT_EQ(button(w, 0), c.use);
    EXPECT_EQ(button(w, 1), c.missionList);
    EXPECT_EQ(button(w, 2), !c.missionList);
    EXPECT_FALSE(button(w, 3));
    EXPECT_EQ(w.tm->text(), Premium::GetTokenName(static_cast<int>(c.token)));
    // Guards the comparison above, which two empty names would also satisfy.
    EXPECT_FALSE(w.tm->text().empty());
  }
}

// Opening the window on an armed token counts as a press of the use button, so the player disarms
// it without another click. The probe on button 0 records that press in place of the real button.
TEST_F(PremiumWindowsTest, ArmedMissionTokenIsDisarmedWhenItsWindowOpens) {
  freshCareer(eNation::en, true);
  ASSERT_TRUE(loadBase());
  Tokens::mission = true;
  Tokens::token = eToken::callFighters;
  TokenWindow& w = makeTokenWindow();
  auto* probe = w.buttons[0]->addComponent<UseButtonProbe>();
  w.buttons[0]->setActive(true);

  w.object().setActive(true);
  EXPECT_EQ(probe->clicks, 0) << "not armed: the detail is drawn";
  EXPECT_FALSE(w.tm->text().empty());

  w.object().setActive(false);
  // Emptied while the window is closed, so text found after the next opening could only come from
  // a new drawing.
  w.tm->setText("");
  Premium::SetUsed(static_cast<int>(eToken::callFighters), true);
  w.object().setActive(true);
  EXPECT_EQ(probe->clicks, 1) << "armed: the use button is pressed at once";
  EXPECT_TRUE(w.tm->text().empty()) << "and nothing is drawn";
}

// Follows one challenge from 3 of 4 to its claim. Claiming pays only at the goal, and it ends the
// active challenge, so a further press finds nothing left to pay.
TEST_F(PremiumWindowsTest, DailyChallengeShowsItsStateAndPaysOnce) {
  freshCareer(eNation::en, true);
  ASSERT_TRUE(loadBase());
  showKey("tReward", 0);
  showKey("tDailyChallengeFinished", 0);
  auto* o = eng::SceneObject::create("DailyChallenge");
  o->setActive(false);
  auto* w = o->addComponent<DailyChallengeWindow>();
  w->tm = makeText("Text");
  w->tReward = makeText("Reward");
  w->claimRewardButton = eng::SceneObject::create("Claim");

  Premium::StartDC(static_cast<int>(eDailyChallenge::buildStructures));
  // Set after the start so that reward and progress are the test's own numbers, 33 gold and one
  // step short of the goal.
  Premium::dailyChallengeReward = 33;
  Premium::dailyChallengeProgress = 3;  // of 4
  o->setActive(true);
  EXPECT_FALSE(w->claimRewardButton->ownActive());
  EXPECT_TRUE(w->tReward->object().ownActive());
  // One colon belongs to the shown key, the other is put in by the window ahead of the amount.
  EXPECT_EQ(w->tReward->text(), "tReward:: 33");
  EXPECT_EQ(w->tm->text(), Premium::GetDCText());

  // A claim before the goal pays nothing.
  const int gold = Player::GetGold();
  w->ClaimReward();
  EXPECT_EQ(Player::GetGold(), gold);
  EXPECT_TRUE(Premium::IsActiveDC());

  Premium::IncreaseProgress();
  // Progress made while the window is open appears after a new Print, which brings up the claim
  // button.
  w->Print();
  EXPECT_TRUE(w->claimRewardButton->ownActive());
  const int finished = Premium::finishedDailyChallenges;
  w->ClaimReward();
  EXPECT_EQ(Player::GetGold(), gold + 33);
  EXPECT_EQ(Premium::finishedDailyChallenges, finished + 1);
  EXPECT_FALSE(Premium::IsActiveDC());
  EXPECT_TRUE(saved());
  // No Print is called here: the claim itself hides the button and the reward and changes the
  // text.
  EXPECT_FALSE(w->claimRewardButton->ownActive());
  EXPECT_FALSE(w->tReward->object().ownActive());
  EXPECT_EQ(w->tm->text(), "tDailyChallengeFinished:");

  w->ClaimReward();
  EXPECT_EQ(Player::GetGold(), gold + 33) << "a second press pays nothing";
}

// An empty bank shows the description alone; a deposit of 45 adds a second line with the amount.
TEST_F(PremiumWindowsTest, BankShowsTheDepositOnlyWhenThereIsOne) {
  freshCareer(eNation::en, true);
  ASSERT_TRUE(loadBase());
  showKey("tBank_D", 0);
  showKey("tBank_DepositsValue", 1);
  auto* o = eng::SceneObject::create("Bank");
  o->setActive(false);
  auto* w = o->addComponent<BankWindow>();
  w->premiumBankDescription = makeText("Description");

  Premium::bank = 0;
  o->setActive(true);
  EXPECT_EQ(w->premiumBankDescription->text(), "tBank_D:");

  Premium::AddGoldToBank(45);
  // Noted after the deposit, so that the comparison below covers UpdateItems alone.
  const int gold = Player::GetGold();
  w->UpdateItems();
  EXPECT_EQ(w->premiumBankDescription->text(), "tBank_D:\ntBank_DepositsValue:45");
  EXPECT_EQ(Player::GetGold(), gold) << "the bank pays nothing out";
  EXPECT_EQ(Premium::bank, 45);
}

TEST_F(PremiumWindowsTest, BoosterWindowShowsTheChosenBoosterWithItsTime) {
  freshCareer(eNation::en, true);
  ASSERT_TRUE(loadBase());
  (void)Premium::AddBooster(eBooster::merchant, 90);
  // The window shows the booster named by this static, so it must be set before the activation
  // below.
  Tokens::booster = eBooster::merchant;
  auto* o = eng::SceneObject::create("Booster");
  o->setActive(false);
  auto* w = o->addComponent<BoosterWindow>();
  w->tm = makeText("Name");
  w->tmD = makeText("Description");
  o->setActive(true);
  EXPECT_EQ(w->tm->text(), Premium::GetBoosterName(static_cast<int>(eBooster::merchant)));
  const std::string timeText = Premium::GetBoosterTimeText(eBooster::merchant, true);
  // An empty text would be found in any description, so the search below proves something only if
  // this holds.
  ASSERT_FALSE(timeText.empty());
  EXPECT_NE(w->tmD->text().find(timeText), std::string::npos);
}

}  // namespace
