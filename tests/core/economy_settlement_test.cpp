// Settling a claimed mission: the count, spent tokens, campaign progress, fuel burn, reward,
// upkeep, healing and free workshops in their order, the worked examples of a new advanced
// career, and the user-mission, test-flight, community and basic-mode rules.
#include "economy_fixture.hpp"
#include "missions/custom_campaign_data.hpp"

using econtest::EconomyTest;

namespace {

// A one-seat plane whose sortie burns exactly 120 fuel: 2 x 60 km/h at 500 hit points.
constexpr const char* kFuel120 = R"({"objects":[{"id":1,"name":"Fuel120","components":[
    {"type":"PlaneBody","myName":"tFuel120","pilotType":["fighterPilot"],"maxSpeed":60,"climbing_ms":0},
    {"type":"Hull","hullType":"plane","maxHP":500}]}]})";

// Gives the settlement tests a career with round numbers: 10 gold, 200 silver, 500 fuel and no
// experience, a burn of 120 and an upkeep of 95. Each test changes one condition and calls
// Player::EndMission, so every expected amount can be worked out from these figures.
class SettlementTest : public EconomyTest {
 protected:
  // The new advanced career of the worked examples: its fighter, set to fly, burns 120 fuel;
  // its bomber stays in the base; three pilots; one hangar and one workshop.
  void advancedCareer() {
    // The resource is registered under the name that the plane created below is given, so this
    // comes first.
    e.resources().registerMemory("Planes/Fuel120.tpl.json", kFuel120);
    newCareer(eNation::en, true);
    auto fighter = std::make_shared<PlayerPlane>("Fuel120");
    fighter->InitUpgrades();
    fighter->InitHP();
    fighter->SetPilot(0, 0);
    // A plane burns fuel only when it is set to fly and every seat is taken, so both this and the
    // pilot above are needed for the 120.
    fighter->state = ePlaneState::fly;
    Player::planes[0] = fighter;
    // Keeps the bomber out of the fuel sum; otherwise its burn would be added to the 120.
    Player::planes[1]->state = ePlaneState::stayInBase;
    MissionGenerator::campaignID = static_cast<int>(eCampaign::Base);
    // In the order gold, silver, fuel, experience, the same as Player::cash.
    MissionGenerator::reward = {2, 150, 0, 30};
  }
};

}  // namespace

TEST_F(SettlementTest, NewAdvancedCareerPaysItsUpkeep) {
  advancedCareer();
  EXPECT_EQ(Player::GetCrewCount(), 20);
  EXPECT_EQ(Player::BaseCost(), 95);
  // At level 3 the skill takes 30% off: 95 x 0.7 = 66.5, and the fraction is dropped, not rounded.
  Player::skills[static_cast<std::size_t>(eSkills::baseCosts)] = 3;
  EXPECT_EQ(Player::BaseCost(), 66) << "66.5 truncated";

  const std::pair<std::vector<int>, int> crews[] = {
      {{1, 1, 2, 1, 0, 0}, 20}, {{2, 1, 2, 1, 1, 0}, 32}, {{1, 2, 0, 0, 3, 2}, 40}, {{0, 0, 0, 0, 0, 0}, 10}};
  // The crew follows the structures alone; with none built, 10 people remain.
  for (const auto& [structures, crew] : crews) {
    Player::structures = structures;
    EXPECT_EQ(Player::GetCrewCount(), crew);
  }
}

// Ends with 380 fuel, 255 silver, 12 gold and 30 experience. repairsDone starts at 1 so that its 0
// afterwards shows a reset.
TEST_F(SettlementTest, WorkedExampleOfANormalMission) {
  advancedCareer();
  Player::repairsDone = 1;
  Player::EndMission();
  EXPECT_EQ(Player::GetFuel(), 500 - 120);
  EXPECT_EQ(Player::GetExp(), 30);
  EXPECT_EQ(Player::GetSilver(), 200 + 150 - 95);
  EXPECT_EQ(Player::GetGold(), 10 + 2);
  EXPECT_EQ(Player::finishedMissions, 1);
  EXPECT_EQ(Player::repairsDone, 0);
  EXPECT_EQ(MissionGenerator::missionID[static_cast<std::size_t>(eCampaign::Base)], 1);
  EXPECT_EQ(e.log().count("Player.EndMission() - deduct fuel:120"), 1u);
}

// An empty stock makes the order visible. If the reward came before the burn, 200-120 = 80 fuel
// would be left; if the upkeep came before the reward, it would be floored at 0 and all 150 silver
// kept. Only burn, reward, upkeep gives 200 and 55.
TEST_F(SettlementTest, FuelIsBurntBeforeTheRewardAndUpkeepChargedAfterIt) {
  advancedCareer();
  Player::cash = {0, 0, 0, 0};
  MissionGenerator::reward = {0, 150, 200, 0};
  Player::EndMission();
  EXPECT_EQ(Player::GetFuel(), 200) << "the burn is floored at 0 before the reward's fuel arrives";
  EXPECT_EQ(Player::GetSilver(), 150 - 95) << "the upkeep is charged after the reward's silver";
}

// 40 silver cannot cover 95 and 50 fuel cannot cover 120. The mission is settled all the same,
// with each amount stopping at 0 and no debt carried over.
TEST_F(SettlementTest, UpkeepAndBurnNeverGoBelowZero) {
  advancedCareer();
  Player::cash = {0, 40, 50, 0};
  MissionGenerator::reward = {0, 0, 0, 0};
  Player::EndMission();
  EXPECT_EQ(Player::GetSilver(), 0);
  EXPECT_EQ(Player::GetFuel(), 0);
}

// Negative entries are ignored, not subtracted: gold stays at 10 instead of 5, and fuel loses only
// the burn, 500-120 = 380, not another 20.
TEST_F(SettlementTest, NegativeRewardsAreSkipped) {
  advancedCareer();
  MissionGenerator::reward = {-5, -10, -20, -30};
  Player::EndMission();
  EXPECT_EQ(Player::GetGold(), 10);
  EXPECT_EQ(Player::GetExp(), 0);
  EXPECT_EQ(Player::GetFuel(), 380);
}

// The cut is made in GetFuelAmountForPlanes, so the amount it reports and the amount charged
// agree: 120 / 10 = 12, leaving 488.
TEST_F(SettlementTest, DefendingTheHomeBaseBurnsATenth) {
  advancedCareer();
  MissionGenerator::ourBaseMission = true;
  EXPECT_EQ(Player::GetFuelAmountForPlanes(), 12);
  Player::EndMission();
  EXPECT_EQ(Player::GetFuel(), 488);
}

TEST_F(SettlementTest, OnlyFullyCrewedPlanesSetToFlyBurnFuel) {
  advancedCareer();
  EXPECT_EQ(Player::GetFuelAmountForPlanes(), 120);
  Player::planes[0]->RemovePilot(0);
  EXPECT_EQ(Player::GetFuelAmountForPlanes(), 0) << "an empty seat";
  // Fills the seat again before the state is changed, so the next 0 is caused by the damage alone.
  Player::planes[0]->SetPilot(0, 0);
  Player::planes[0]->state = ePlaneState::damaged;
  EXPECT_EQ(Player::GetFuelAmountForPlanes(), 0);
  Player::planes.clear();
  EXPECT_EQ(Player::GetFuelAmountForPlanes(), 0);
}

// All four rewards are set, but only the gold arrives; silver, fuel and experience stay at 0. The
// mission still counts as finished.
TEST_F(SettlementTest, BasicModeOnlyAddsTheGold) {
  newCareer(eNation::en, false);
  MissionGenerator::reward = {2, 150, 40, 30};
  Player::EndMission();
  EXPECT_EQ(Player::GetGold(), 12);
  EXPECT_EQ(Player::GetSilver(), 0);
  EXPECT_EQ(Player::GetFuel(), 0);
  EXPECT_EQ(Player::GetExp(), 0);
  EXPECT_EQ(Player::finishedMissions, 1);
}

// Consumption follows the armed flags, not the tokens held: two callBombers tokens with one flag
// leave one. A flag without a token, as for usePlane4, is cleared without taking the count below
// zero.
TEST_F(SettlementTest, ArmedTokensAreConsumedAndEveryFlagCleared) {
  advancedCareer();
  for (eToken t : {eToken::callBombers, eToken::callBombers, eToken::callFighters, eToken::usePlane3,
                   eToken::useKamikaze, eToken::healAll})
    Premium::AddToken(t);
  MissionGenerator::bombersAssist = true;
  MissionGenerator::usePlane3 = true;
  MissionGenerator::useKamikaze = true;
  MissionGenerator::usePlane4 = true;  // armed without a token: nothing to remove
  Player::EndMission();
  EXPECT_EQ(Premium::GetTokenCount(eToken::callBombers), 1) << "one token per armed kind";
  EXPECT_EQ(Premium::GetTokenCount(eToken::callFighters), 1) << "not armed";
  EXPECT_EQ(Premium::GetTokenCount(eToken::usePlane3), 0);
  EXPECT_EQ(Premium::GetTokenCount(eToken::useKamikaze), 0);
  EXPECT_EQ(Premium::GetTokenCount(eToken::healAll), 1);
  // Covers all the kinds from 41 to 47, so a flag that EndMission forgets would stay armed for the
  // next mission and fail here.
  for (int t = 41; t <= 47; ++t) EXPECT_FALSE(Premium::IsUsed(t)) << t;
}

// Settles the same user mission twice, first as a test flight and then for real. Because the first
// call changes nothing, the second starts from the original 10 gold and the token that is still
// armed.
TEST_F(SettlementTest, UserMissionsRaiseNoCountAndTestFlightsChangeNothing) {
  advancedCareer();
  Premium::AddToken(eToken::callFighters);
  MissionGenerator::fightersAssist = true;
  MissionGenerator::customMission = std::make_shared<CustomMissionData>();
  MissionGenerator::customMissionIsTest = true;
  // A copy, not a reference, so it keeps the amounts from before the settlement.
  const std::vector<int> cash = Player::cash;
  Player::EndMission();
  EXPECT_EQ(Player::cash, cash);
  EXPECT_EQ(Player::finishedMissions, 0);
  EXPECT_EQ(Premium::GetTokenCount(eToken::callFighters), 1) << "a test flight removes no token";
  EXPECT_TRUE(MissionGenerator::fightersAssist);
  EXPECT_EQ(MissionGenerator::missionID[static_cast<std::size_t>(eCampaign::Base)], 0);
  EXPECT_EQ(e.log().count("Player.EndMission() - test mode"), 1u);

  MissionGenerator::customMissionIsTest = false;
  Player::EndMission();
  EXPECT_EQ(Player::finishedMissions, 0) << "a user-campaign mission raises no count";
  EXPECT_EQ(Premium::GetTokenCount(eToken::callFighters), 0);
  EXPECT_EQ(Player::GetGold(), 12) << "but it is paid";
}

// Checks both sides of the point where community mode stops: the token, its flag and the campaign
// progress are settled, while the reward, the healing and the repair count are left alone.
TEST_F(SettlementTest, CommunityModeStopsAfterTheCampaignProgress) {
  Player::SetCommunityMode(true);
  MissionGenerator::campaignID = static_cast<int>(eCampaign::Attack);
  MissionGenerator::reward = {5, 0, 0, 0};
  Premium::AddToken(eToken::callBombers);
  MissionGenerator::bombersAssist = true;
  auto pilot = std::make_shared<Pilot>();
  pilot->Init(ePilotSkill::gunner);
  pilot->state = ePilotState::wounded;
  Player::AddPilot(pilot);
  const int gold = Player::GetGold();
  // A mark for the later steps: a full settlement sets this back to 0, so the 1 that remains shows
  // they were not reached.
  Player::repairsDone = 1;
  Player::EndMission();
  EXPECT_EQ(Premium::GetTokenCount(eToken::callBombers), 0);
  EXPECT_FALSE(MissionGenerator::bombersAssist);
  EXPECT_EQ(MissionGenerator::missionID[static_cast<std::size_t>(eCampaign::Attack)], 1);
  EXPECT_EQ(Player::GetGold(), gold) << "no reward";
  EXPECT_TRUE(pilot->IsWounded()) << "no healing";
  EXPECT_EQ(Player::repairsDone, 1);
  EXPECT_EQ(Player::finishedMissions, 11);
}

TEST_F(SettlementTest, HealAllAndFixAllReportWhetherTheyDidAnything) {
  advancedCareer();
  EXPECT_FALSE(Player::HealAll());
  EXPECT_FALSE(Player::FixAll());

  // The fighter's pilot is wounded out of his seat; healing seats him again.
  Player::pilots[0]->planeBeforeHurtIdx = 0;
  // Together with the plane index above, this is the seat the pilot returns to when healed: plane
  // 0, seat 0.
  Player::pilots[0]->pilotBeforeHurtIdx = 0;
  Player::pilots[0]->state = ePilotState::wounded;
  Player::planes[0]->RemovePilot(0);
  Player::planes[0]->HP = 100;
  Player::planes[0]->state = ePlaneState::damaged;
  EXPECT_TRUE(Player::HealAll());
  EXPECT_FALSE(Player::pilots[0]->IsWounded());
  EXPECT_EQ(Player::planes[0]->GetPilotID(0), 0);
  EXPECT_TRUE(Player::FixAll());
  EXPECT_EQ(Player::planes[0]->HP, 500);
  // A repaired plane goes to the base, not back to flying, so it burns no fuel until it is set to
  // fly again.
  EXPECT_EQ(Player::planes[0]->state, ePlaneState::stayInBase);

  // Only EndMission is called from here on, so the healing has to come from the settlement itself.
  Player::pilots[1]->state = ePilotState::wounded;
  Player::EndMission();
  EXPECT_FALSE(Player::pilots[1]->IsWounded()) << "the settlement heals";
}
