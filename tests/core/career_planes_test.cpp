// Owned planes: the plane list's slots and lookups, seats, upgrades with the basic mode's crew
// level, repair cost, sortie fuel, the mission damage report drawn from the seeded generator,
// and records whose template is missing.
#include "career_fixture.hpp"
#include "engine/math/random.hpp"
#include "engine/res/template.hpp"
#include "flight/plane_body.hpp"

using careertest::CareerTest;

namespace {

// All career skills start at zero, so repair prices carry no discount until a test sets one. The
// advanced mode is on because mission damage is ignored without it.
class PlaneTest : public CareerTest {
 protected:
  PlaneTest() {
    registerTestPlanes();
    Player::SetAdvancedMode(true);
    Player::cash = {0, 0, 0, 0};
    Player::skills.assign(11, 0);
  }

  // A pilot with these skills, added to the career; returns its index.
  static int addPilot(std::vector<int> skills) {
    auto p = std::make_shared<Pilot>();
    p->skills = std::move(skills);
    return Player::AddPilot(p);
  }
};

// The draws SetMissionHP takes, predicted from the generator's current state.
struct Draws {
  // r1 runs from 0 to 8 and is held against the armour level, r2 from 0 to 99 against the hit
  // points left in percent, and seat names the seat that is hit.
  int r1, r2, seat;
};
// Order and ranges must match SetMissionHP exactly, since each draw moves the generator on. The
// copy leaves the global state alone. SetMissionHP may stop early, and the later values then go
// unused. Seats must be at least 1, or the last range is empty.
Draws predictDraws(int seats) {
  eng::Random probe;
  probe.setState(eng::Random::global().state());
  Draws d{};
  d.r1 = probe.rangeInclusive(0, 8);
  d.r2 = probe.rangeInclusive(0, 99);
  d.seat = probe.rangeInclusive(0, seats - 1);
  return d;
}

// Seeds the generator until the predicted draws satisfy `want`.
template <class Pred>
Draws seedUntil(int seats, Pred want) {
  // On success the global generator stands right before the predicted draws. The caller must run
  // SetMissionHP before anything else draws from it, or the prediction no longer holds.
  for (std::uint32_t seed = 1; seed < 100000; ++seed) {
    eng::Random::global().seed(seed);
    const Draws d = predictDraws(seats);
    if (want(d)) return d;
  }
  // ADD_FAILURE marks the test as failed but does not leave the function, so a zeroed result still
  // has to be returned.
  ADD_FAILURE() << "no seed gives the wanted draws";
  return {};
}

}  // namespace

TEST_F(PlaneTest, PlaneListFillsEmptySlotsAndWrapsIndices) {
  auto a = ownPlane("TestFighter");
  auto b = ownPlane("TestCrew");
  auto c = ownPlane("TestFighter");
  EXPECT_EQ(Player::GetPlayerPlane(7), b) << "7 mod 3 = 1";
  EXPECT_EQ(Player::GetPlayerPlane(-1), c) << "a true modulo: -1 is the last plane";
  EXPECT_EQ(Player::GetPlayerPlane(std::string_view("TestCrew")), b);
  EXPECT_EQ(Player::GetPlayerPlane(std::string_view("testcrew")), nullptr) << "template ids compare exactly";
  EXPECT_EQ(Player::GetPlayerPlane(std::string_view("TestFighter")), a) << "the first one";
  EXPECT_EQ(Player::GetPlayerPlane(b->GetTemplate().get()), b);
  EXPECT_EQ(Player::GetPlaneIndex(c.get()), 2);
  PlayerPlane stranger;
  EXPECT_EQ(Player::GetPlaneIndex(&stranger), -1);
  EXPECT_EQ(Player::GetPlaneIndex(nullptr), -1);

  // An emptied slot stays in the list as a null pointer, so the planes behind it keep their
  // indices. Pilots remember their plane by index, which shifting would break.
  Player::planes[1].reset();
  EXPECT_EQ(Player::GetNonPremiumPlanesCount(), 2);
  auto d = std::make_shared<PlayerPlane>("TestSeven");
  Player::AddPlayerPlane(d);
  EXPECT_EQ(Player::GetPlaneIndex(d.get()), 1) << "the empty slot is filled first";
  EXPECT_EQ(Player::GetPlanesCount(), 3);
}

TEST_F(PlaneTest, PilotListLookups) {
  const int p0 = addPilot({1, 0, 0, 0});
  const int p1 = addPilot({0, 1, 0, 0});
  EXPECT_EQ(p0, 0);
  EXPECT_EQ(p1, 1);
  // Unlike the plane list, the pilot list does not wrap negative indices: -1 means an empty seat
  // and must not turn into the last pilot.
  EXPECT_EQ(Player::GetPilot(-1), nullptr) << "an empty seat names no pilot";
  EXPECT_EQ(Player::GetPilot(5), Player::GetPilot(1)) << "indices beyond the list wrap";
  auto plane = ownPlane("TestCrew");
  plane->SetPilot(2, p1);
  EXPECT_EQ(Player::GetPlayerPlaneWithPilot(Player::GetPilot(1).get()), plane);
  EXPECT_EQ(Player::GetPlayerPlaneWithPilot(Player::GetPilot(0).get()), nullptr);
  Pilot stranger;
  EXPECT_EQ(Player::GetPilotIndex(&stranger), -1);
  // The unknown pilot has index -1, and the free seats 0 and 1 of the plane hold -1 as well. The
  // search must not take that for a match.
  EXPECT_EQ(Player::GetPlayerPlaneWithPilot(&stranger), nullptr);
}

TEST_F(PlaneTest, SeatsGrowAndIgnoreNegativeIndices) {
  PlayerPlane p("TestCrew");
  EXPECT_EQ(p.GetPilotID(0), -1) << "no seat list yet";
  EXPECT_FALSE(p.HasPilots());
  // Even a refused seat index creates the list, one entry of -1 for each of the template's three
  // seats.
  p.SetPilot(-1, 4);
  EXPECT_EQ(p.pilotsI, (std::vector<int>{-1, -1, -1})) << "the seat list is made, the negative seat ignored";
  // A seat past the end grows the list to eight entries, the new ones empty. The pilot index is
  // stored unchecked: the career has no pilot 9.
  p.SetPilot(7, 9);
  EXPECT_EQ(p.pilotsI, (std::vector<int>{-1, -1, -1, -1, -1, -1, -1, 9}));
  EXPECT_EQ(p.GetPilotAtIndex(7), 9);
  EXPECT_EQ(p.GetPilotID(8), -1);
  EXPECT_EQ(p.GetPilotIndex(9), 7);
  // HasPilots asks whether all seats are filled. One pilot in eight seats is not enough, and it
  // turns true only after the loop below fills the other seven.
  EXPECT_FALSE(p.HasPilots());
  for (int s = 0; s < 7; ++s) p.SetPilot(s, s);
  EXPECT_TRUE(p.HasPilots());
  p.RemovePilot(3);
  EXPECT_EQ(p.GetPilotID(3), -1);
  EXPECT_FALSE(p.HasPilot(3));
}

TEST_F(PlaneTest, PlaneWithoutSeatsHasNobodyAboard) {
  PlayerPlane p("TestNoSeats");
  p.InitPilots();
  EXPECT_TRUE(p.pilotsI.empty());
  // With no seats there is no empty one to find, yet the answer must be false, so an empty list
  // needs its own case.
  EXPECT_FALSE(p.HasPilots());
  p.FillAllPilots();
  EXPECT_EQ(Player::GetPilotsCount(), 0);
}

TEST_F(PlaneTest, FillAllPilotsSeatsEverySeatEvenBeyondFive) {
  PlayerPlane p("TestSeven");
  p.InitPilots();
  // InitPilots makes five entries although the template has seven seats. FillAllPilots goes by the
  // template, and the list grows to seven as the last two are seated.
  EXPECT_EQ(p.pilotsI.size(), 5u);
  p.FillAllPilots();
  EXPECT_EQ(p.pilotsI, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(Player::GetPilotsCount(), 7);
  EXPECT_EQ(Player::GetPilot(6)->skills, (std::vector<int>{0, 0, 1, 0}));

  PlayerPlane crew("TestCrew");
  crew.FillAllPilots();
  // This crew follows the seven pilots made above in the career list, so its members are looked up
  // through the seats and not by fixed numbers.
  EXPECT_EQ(Player::GetPilot(crew.GetPilotID(0))->skills, (std::vector<int>{0, 1, 0, 0}));
  EXPECT_EQ(Player::GetPilot(crew.GetPilotID(2))->skills, (std::vector<int>{0, 0, 1, 0}));
}

TEST_F(PlaneTest, UpgradeListIsMadeOnFirstUpgradeAndStopsAtFive) {
  PlayerPlane p("TestFighter");
  // A new record has no upgrade list. Reading must give 0 and allow an upgrade without creating
  // one; index 6 lies past the six entries the list has later.
  for (int i = 0; i <= 6; ++i) {
    EXPECT_EQ(p.GetUpgrade(i), 0);
    EXPECT_TRUE(p.CanUpgrade(i));
  }
  EXPECT_FALSE(p.HasAnyUpgrade());
  p.AddUpgrade(static_cast<int>(eUpgrade::handling));
  EXPECT_EQ(p.upgrades, (std::vector<int>{0, 0, 1, 0, 0, 0}));
  EXPECT_TRUE(p.HasAnyUpgrade());
  // Ten calls for five levels: those past 5 are ignored.
  for (int k = 0; k < 10; ++k) p.AddUpgrade(static_cast<int>(eUpgrade::armor));
  EXPECT_EQ(p.GetUpgrade(eUpgrade::armor), 5);
  EXPECT_FALSE(p.CanUpgrade(static_cast<int>(eUpgrade::armor)));
  p.AddUpgrade(9);
  p.AddUpgrade(-1);
  EXPECT_EQ(p.upgrades, (std::vector<int>{0, 0, 1, 5, 0, 0})) << "unknown indices change nothing";
  EXPECT_EQ(p.GetUpgrade(9), 0);
}

TEST_F(PlaneTest, CrewLevelIsTheFirstSeatsSkillsLessOne) {
  struct Case {
    std::vector<int> skills;
    int level;
  };
  // The level is the skill sum less one, held between 0 and 5. {3, 2, 1, 1} sums to 7, gives 6 and
  // is cut to 5; {0, 0, 0, 0} would give -1 and is raised to 0.
  const Case cases[] = {{{1, 0, 0, 0}, 0}, {{3, 2, 1, 1}, 5}, {{5, 4, 0, 0}, 5}, {{0, 0, 0, 0}, 0}, {{2, 1, 0, 0}, 2}};
  for (const Case& c : cases) {
    // Every case starts with an empty career, so the pilot added below is the only one. The test
    // planes are registered again after the reset.
    careertest::resetCareerStatics();
    registerTestPlanes();
    PlayerPlane p("TestCrew");
    p.InitUpgrades();
    p.SetPilot(0, addPilot(c.skills));
    EXPECT_EQ(p.GetUpgrade(kPilotsUpgrade), c.level);
  }
  PlayerPlane empty("TestCrew");
  empty.InitUpgrades();
  empty.InitPilots();
  EXPECT_EQ(empty.GetUpgrade(kPilotsUpgrade), 0) << "empty first seat";
}

TEST_F(PlaneTest, CrewUpgradeTrainsEverySeatedPilot) {
  Player::SetAdvancedMode(false);
  PlayerPlane p("TestCrew");
  p.SetPilot(0, addPilot({0, 1, 0, 0}));
  p.SetPilot(2, addPilot({0, 0, 1, 0}));
  EXPECT_FALSE(p.HasAnyUpgrade());
  // Seat 1 is empty and has to be skipped. Each seated pilot gains one level in its own strongest
  // skill, so the bomber pilot and the gunner improve in different ones.
  p.AddUpgrade(kPilotsUpgrade);
  EXPECT_EQ(Player::GetPilot(0)->skills, (std::vector<int>{0, 2, 0, 0}));
  EXPECT_EQ(Player::GetPilot(1)->skills, (std::vector<int>{0, 0, 2, 0}));
  EXPECT_EQ(p.upgrades, std::vector<int>(6, 0)) << "the crew level is the pilots' own";
  // Seat 0 now has a skill sum of 2, and 2 - 1 = 1.
  EXPECT_EQ(p.GetUpgrade(kPilotsUpgrade), 1);
  EXPECT_TRUE(p.HasAnyUpgrade()) << "the basic mode counts the crew level";
  Player::SetAdvancedMode(true);
  EXPECT_FALSE(p.HasAnyUpgrade());
}

TEST_F(PlaneTest, WeaponUpgradesFollowTheTemplatesGuns) {
  // Both flags start as the opposite of what the fighter should give, and its results are again
  // the opposite of what the second plane should give. A flag that HaveUpgrades fails to write is
  // therefore noticed.
  bool c20 = true, cooling = false;
  PlayerPlane fighter("Af__Airco_DH2");
  fighter.HaveUpgrades(c20, cooling);
  EXPECT_FALSE(c20);
  EXPECT_TRUE(cooling);
  PlayerPlane giant("Cb__Staaken");
  giant.HaveUpgrades(c20, cooling);
  EXPECT_TRUE(c20);
  EXPECT_FALSE(cooling);
}

TEST_F(PlaneTest, UserMissionPlanesTakeOneLevelEverywhere) {
  PlayerPlane p("TestCrew");
  p.SetPilot(0, addPilot({1, 0, 0, 0}));
  p.SetPilot(1, addPilot({0, 0, 1, 0}));
  // The level is set and not added: all six upgrades and all four skills become 3, even skills the
  // pilot had at 0. Seat 2 is empty and is passed over.
  p.InitCustomMissionUpgradesAndPilots(3);
  EXPECT_EQ(p.upgrades, std::vector<int>(6, 3));
  EXPECT_EQ(Player::GetPilot(0)->skills, std::vector<int>(4, 3));
  EXPECT_EQ(Player::GetPilot(1)->skills, std::vector<int>(4, 3));
}

TEST_F(PlaneTest, RepairCostTruncatesTwiceUnderTheMechanicBooster) {
  auto p = ownPlane("TestFighter");  // 400 HP
  EXPECT_EQ(p->RepairCost(), 0);
  EXPECT_FALSE(p->IsDamaged());
  bool mechanic = false;
  // The query captures mechanic by reference, so the loop switches the booster by assigning the
  // variable.
  Economy::boosterQuery = [&](eBooster b) { return mechanic && b == eBooster::mechanic; };
  struct Case {
    int missing, skill;
    bool booster;
    int cost;
  };
  // A missing hit point costs 3, less 5 % per skill level, and the booster leaves a fifth. 40 x 3
  // x 0.9 = 108, then 108 x 0.2 = 21.6 becomes 21. One point at skill 1 is 2.85 and becomes 2; 399
  // points at skill 5 are 897.75 and become 897.
  const Case cases[] = {{40, 2, false, 108}, {40, 2, true, 21}, {40, 0, false, 120},
                        {1, 1, false, 2},    {1, 0, true, 0},   {399, 5, false, 897}};
  for (const Case& c : cases) {
    p->HP = 400 - c.missing;
    Player::skills[static_cast<std::size_t>(eSkills::repairCosts)] = c.skill;
    mechanic = c.booster;
    EXPECT_EQ(p->RepairCost(), c.cost) << c.missing << " missing, skill " << c.skill << ", booster " << c.booster;
    // A plane can be damaged and still cost nothing: one point under the booster is 0.6, cut to 0.
    // A cost of 0 must not be read as undamaged.
    EXPECT_TRUE(p->IsDamaged());
  }
  p->state = ePlaneState::damaged;
  p->FinishRepair();
  EXPECT_EQ(p->HP, 400);
  EXPECT_EQ(p->state, ePlaneState::stayInBase);
}

TEST_F(PlaneTest, SortieFuelSavesFivePercentPerEngineLevel) {
  // (4 x 5 + 2 x 48) x 400 / 500 + 4 x 2 barrels = 92.8 + 8 -> 100
  PlayerPlane p("TestFighter");
  EXPECT_EQ(p.GetFuel(), 100);
  const std::pair<int, int> levels[] = {{1, 95}, {2, 90}, {3, 85}, {5, 75}};
  for (auto [level, fuel] : levels) {
    // The engine level is the first entry of the list. Each level takes 5 off the 100, so level 3
    // gives 85.
    p.upgrades = {level, 0, 0, 0, 0, 0};
    EXPECT_EQ(p.GetFuel(), fuel) << level;
  }
  p.loadoutID = 3;
  EXPECT_EQ(p.GetFuel(), 75) << "the loadout does not enter the sortie fuel";
}

TEST_F(PlaneTest, MissionDamageWoundsOnlyWhenAllThreeDrawsSaySo) {
  auto plane = ownPlane("TestCrew");  // 1000 HP, three seats
  plane->SetPilot(0, addPilot({0, 1, 0, 0}));
  plane->SetPilot(1, addPilot({0, 0, 1, 0}));
  plane->SetPilot(2, addPilot({0, 0, 1, 0}));
  plane->upgrades[static_cast<std::size_t>(eUpgrade::armor)] = 2;

  // 500 HP left: 50 %. Wounded when r1 >= 2 (armour) and r2 > 50.
  const Draws d = seedUntil(3, [](const Draws& x) { return x.r1 >= 2 && x.r2 > 50; });
  // Armour 2 spares the crew on 2 of the 9 values of r1, and 50 % on 51 of the 100 values of r2.
  // Only when both fail does the third draw choose a seat.
  plane->SetMissionHP(500);
  EXPECT_EQ(plane->HP, 500);
  EXPECT_EQ(plane->state, ePlaneState::damaged);
  const int woundedIndex = d.seat;  // pilots 0, 1, 2 sit in seats 0, 1, 2
  EXPECT_EQ(plane->GetPilotID(d.seat), -1);
  // The wounded pilot stays in the career list under its old index. Only the seat is emptied, so
  // the other pilots' indices hold.
  const PilotPtr wounded = Player::GetPilot(woundedIndex);
  EXPECT_TRUE(wounded->IsWounded());
  EXPECT_EQ(wounded->planeBeforeHurtIdx, 0);
  EXPECT_EQ(wounded->pilotBeforeHurtIdx, d.seat);
  EXPECT_EQ(wounded->GetState(), ePilotState::wounded);
  int seated = 0;
  for (int s = 0; s < 3; ++s) seated += plane->GetPilotID(s) >= 0;
  EXPECT_EQ(seated, 2);
}

TEST_F(PlaneTest, MissionDamageStopsAtTheFirstDrawThatSparesTheCrew) {
  auto plane = ownPlane("TestCrew");
  for (int s = 0; s < 3; ++s) plane->SetPilot(s, addPilot({0, 0, 1, 0}));
  const auto crew = plane->pilotsI;

  // The armour draw spares the crew: only one draw is taken.
  plane->upgrades[static_cast<std::size_t>(eUpgrade::armor)] = 5;
  seedUntil(3, [](const Draws& x) { return x.r1 < 5; });
  // This copy takes the one draw expected of SetMissionHP. If the next raw numbers of both
  // generators agree, exactly that many were used. An extra or missing draw would change
  // everything drawn later from the same seed.
  eng::Random afterOne;
  afterOne.setState(eng::Random::global().state());
  (void)afterOne.rangeInclusive(0, 8);
  plane->SetMissionHP(100);
  EXPECT_EQ(plane->pilotsI, crew);
  EXPECT_EQ(eng::Random::global().nextU32(), afterOne.nextU32());

  // The hit-point draw spares the crew: two draws are taken.
  plane->upgrades[static_cast<std::size_t>(eUpgrade::armor)] = 0;
  // With armour 0 the first draw cannot spare anyone, as r1 is never below 0. The outcome rests on
  // r2 alone: 100 of 1000 hit points are 10 %, and r2 must exceed that to wound.
  seedUntil(3, [](const Draws& x) { return x.r2 <= 10; });
  eng::Random afterTwo;
  afterTwo.setState(eng::Random::global().state());
  (void)afterTwo.rangeInclusive(0, 8);
  (void)afterTwo.rangeInclusive(0, 99);
  plane->SetMissionHP(100);  // 10 %
  EXPECT_EQ(plane->pilotsI, crew);
  EXPECT_EQ(eng::Random::global().nextU32(), afterTwo.nextU32());

  // The default plane never loses a pilot, whatever the draws.
  plane->isDefaultPlane = true;
  // These draws would wound a pilot of an ordinary plane at 10 % and armour 0, so only the flag
  // can keep the crew whole.
  seedUntil(3, [](const Draws& x) { return x.r2 > 10; });
  plane->SetMissionHP(100);
  EXPECT_EQ(plane->pilotsI, crew);
}

TEST_F(PlaneTest, MissionDamageKeepsAtLeastOneHitPointAndNinetyPercentKeepsTheState) {
  auto plane = ownPlane("TestFighter");  // 400 HP
  plane->state = ePlaneState::fly;
  plane->isDefaultPlane = true;
  // A plane that comes home never drops to 0 hit points; the report raises the value to 1.
  plane->SetMissionHP(0);
  EXPECT_EQ(plane->HP, 1);
  EXPECT_EQ(plane->state, ePlaneState::damaged);

  plane->state = ePlaneState::fly;
  plane->SetMissionHP(360);  // 90 %
  EXPECT_EQ(plane->state, ePlaneState::fly);
  // 359 of 400 is 89.75 %, and the percentage is cut to a whole number before it is compared with
  // 90.
  plane->SetMissionHP(359);  // 89 %
  EXPECT_EQ(plane->state, ePlaneState::damaged);
}

TEST_F(PlaneTest, NinetyFivePercentCanStillWoundAPilot) {
  auto plane = ownPlane("TestFighter");
  plane->SetPilot(0, addPilot({1, 0, 0, 0}));
  plane->state = ePlaneState::fly;
  // Only r2 from 96 to 99 exceeds 95. The limit of 90 % governs the plane's state and not the
  // crew, so a plane can stay ready to fly and still lose its pilot.
  seedUntil(1, [](const Draws& x) { return x.r2 >= 96; });
  plane->SetMissionHP(380);  // 95 %
  EXPECT_EQ(plane->state, ePlaneState::fly);
  EXPECT_EQ(plane->GetPilotID(0), -1);
  EXPECT_TRUE(Player::GetPilot(0)->IsWounded());
}

TEST_F(PlaneTest, MissionDamageOfAPlaneWithoutSeatsDrawsNoSeat) {
  auto plane = ownPlane("TestNoSeats");
  // The 1 only keeps the prediction's own seat range valid. The plane has no seats, and a draw
  // from 0 to -1 must not happen, so two draws are expected.
  seedUntil(1, [](const Draws& x) { return x.r2 > 50; });
  eng::Random afterTwo;
  afterTwo.setState(eng::Random::global().state());
  (void)afterTwo.rangeInclusive(0, 8);
  (void)afterTwo.rangeInclusive(0, 99);
  plane->SetMissionHP(10);
  EXPECT_EQ(plane->HP, 10);
  EXPECT_EQ(eng::Random::global().nextU32(), afterTwo.nextU32()) << "no empty seat range is drawn from";
}

TEST_F(PlaneTest, BasicModeMissionsLeaveThePlaneAlone) {
  Player::SetAdvancedMode(false);
  auto plane = ownPlane("TestFighter");
  plane->SetPilot(0, addPilot({1, 0, 0, 0}));
  // Taken after the plane and pilot are set up, so only draws made by SetMissionHP could change
  // it.
  const auto before = eng::Random::global().state();
  plane->SetMissionHP(0);
  EXPECT_EQ(plane->HP, 400);
  EXPECT_EQ(plane->state, ePlaneState::fly);
  EXPECT_EQ(plane->GetPilotID(0), 0);
  EXPECT_EQ(eng::Random::global().state().s[0], before.s[0]) << "nothing is drawn";
}

TEST_F(PlaneTest, MissingTemplateIsReportedOnceAndLeavesAnEmptyDataSheet) {
  PlayerPlane p("Xx__NoSuchPlane");
  // A value other than 0 shows below whether InitHP or SetMissionHP overwrites it when the maximum
  // is unknown.
  p.HP = 50;
  EXPECT_EQ(p.GetTemplate(), nullptr);
  // The second call must remember the failed lookup and not log it again.
  EXPECT_EQ(p.GetTemplate(), nullptr);
  EXPECT_EQ(e.log().count("PlayerPlane: plane template \"PLANES/Xx__NoSuchPlane\" not found"), 1u);
  EXPECT_EQ(p.GetName(), "Xx__NoSuchPlane");
  EXPECT_TRUE(p.GetPilotTypes().empty());
  EXPECT_EQ(p.GetMaxHP(), 0);
  EXPECT_EQ(p.GetFuel(), 0);
  EXPECT_EQ(p.RepairCost(), 0);
  p.InitHP();
  EXPECT_EQ(p.HP, 50) << "nothing to fill the hit points from";
  p.SetMissionHP(10);
  EXPECT_EQ(p.HP, 50);
  EXPECT_EQ(e.log().countContaining("mission damage of \"Xx__NoSuchPlane\" ignored"), 1u);
}

TEST_F(PlaneTest, NamesAreCachedFromTheTemplate) {
  Trl::data = std::unordered_map<std::string, std::string>{{"tTestCrew", "Test Crew"}, {"tTestCrew_S", "TC"}};
  Trl::initialized = true;
  PlayerPlane p("TestCrew");
  EXPECT_EQ(p.GetName(), "Test Crew");
  EXPECT_EQ(p.GetNameShort(), "TC");
  (*Trl::data)["tTestCrew"] = "Renamed";
  // The record keeps the text from its first call, so a later change of the translations does not
  // reach it.
  EXPECT_EQ(p.GetName(), "Test Crew") << "cached in the record";
  EXPECT_EQ(PlayerPlane::GetName("TestFighter"), "tTestFighter") << "an untranslated key shows itself";
  // Without a translated short name the long key is shown, and not the one ending in _S.
  EXPECT_EQ(PlayerPlane::GetNameShort("TestFighter"), "tTestFighter");
  EXPECT_EQ(PlayerPlane::GetBombBay("TestFighter"), nullptr);
  ASSERT_NE(PlayerPlane::GetBombBay("Cb__Gotha_GV"), nullptr);
  // The static lookups share one template slot, which now holds the plane asked for last.
  EXPECT_EQ(PlayerPlane::GetCachedTemplate("Cb__Gotha_GV"), PlayerPlane::cachedTemplate);
}
