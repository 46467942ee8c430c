// A new career of every nation in both modes: starting resources, structures, planes, pilots,
// climate and campaign progress, the order of the generator's draws, and the community and
// user-mission careers.
#include <set>

#include "career_fixture.hpp"
#include "engine/math/random.hpp"
#include "engine/res/template.hpp"
#include "flight/hull.hpp"

using careertest::CareerTest;

namespace {

// Expected results for one nation in one mode. The vectors are compared whole with the player's
// own, so length and order count as much as the values.
struct NewCareerCase {
  eNation nation;
  bool advanced;
  std::vector<int> cash;
  std::vector<int> structures;
  const char* fighter;
  const char* bomber;
  // Entry i is the skill slot in which pilot i starts with 1. With {0, 1, 2, 2}, pilot 3 must have
  // the skills {0, 0, 1, 0}.
  std::vector<int> pilotRoles;
  // Indexes into the pilot list. Pilot 0 flies the fighter, so the bomber's seats start at 1.
  std::vector<int> bomberSeats;
  eCondition climate;
  std::set<int> liveries;  // the presets a new plane of the nation can get outside winter
};

// Identifies the case when a check inside the loop fails, for example "GER advanced".
std::string label(const NewCareerCase& c) {
  return std::string(Player::GetNationID(c.nation)) + (c.advanced ? " advanced" : " basic");
}

// The rows are filled by position, so a new field in NewCareerCase has to be added at the same
// place in each row. Both modes of a nation differ only in cash and structures.
const std::vector<NewCareerCase>& cases() {
  const std::vector<int> adv{10, 200, 500, 0}, basic{10, 0, 0, 0};
  const std::vector<int> advS{1, 1, 2, 1, 0, 0}, basicS{3, 2, 2, 3, 0, 3};
  const std::vector<int> three{0, 1, 2}, four{0, 1, 2, 2}, twoSeats{1, 2}, threeSeats{1, 2, 3};
  const char* dh2 = "Af__Airco_DH2";
  const char* breguet = "Ab__Breguet 14";
  const char* s16 = "Af__Sikorsky_S16";
  const char* fokker = "Cf__Fokker_EI";
  const char* gotha = "Cb__Gotha_GV";
  using C = eCondition;
  // clang-format off
  static const std::vector<NewCareerCase> kCases = {
      {eNation::us,  true,  adv,   advS,   dh2,    breguet, three, twoSeats,   C::tropical, {0}},
      {eNation::us,  false, basic, basicS, dh2,    breguet, three, twoSeats,   C::tropical, {0}},
      {eNation::en,  true,  adv,   advS,   dh2,    breguet, three, twoSeats,   C::england,  {30, 31, 32, 33}},
      {eNation::en,  false, basic, basicS, dh2,    breguet, three, twoSeats,   C::england,  {30, 31, 32, 33}},
      {eNation::rus, true,  adv,   advS,   s16,    breguet, three, twoSeats,   C::england,  {10, 11, 12, 13}},
      {eNation::rus, false, basic, basicS, s16,    breguet, three, twoSeats,   C::england,  {10, 11, 12, 13}},
      {eNation::ger, true,  adv,   advS,   fokker, gotha,   four,  threeSeats, C::europe,   {50, 51, 52, 53}},
      {eNation::ger, false, basic, basicS, fokker, gotha,   four,  threeSeats, C::europe,   {50, 51, 52, 53}},
      {eNation::jap, true,  adv,   advS,   fokker, gotha,   four,  threeSeats, C::tropical, {0}},
      {eNation::jap, false, basic, basicS, fokker, gotha,   four,  threeSeats, C::tropical, {0}},
  };
  // clang-format on
  return kCases;
}

// Answers -1 when the template can't be loaded or has no Hull, a value a healthy plane can't
// match, so missing data shows up as a failed comparison instead of a null dereference.
int templateMaxHP(const std::string& id) {
  auto t = eng::Resources::current().load<eng::Template>("Planes/" + id);
  return t && t->getComponent<Hull>() ? t->getComponent<Hull>()->maxHP : -1;
}

}  // namespace

TEST_F(CareerTest, NewCareerOfEveryNationAndMode) {
  for (const NewCareerCase& c : cases()) {
    SCOPED_TRACE(label(c));
    // Player, Tutorial and MissionGenerator keep their state in statics, and one test runs all ten
    // cases, so each pass needs its own reset.
    careertest::resetCareerStatics();
    int careersAnnounced = 0;
    // The listener refers to a counter that lives for one pass of the loop, so it must not be
    // called after that pass.
    Economy::newCareerListeners.push_back([&] { ++careersAnnounced; });
    Tutorial::step = 77;  // a previous career's values must not leak into the new one
    Player::finishedMissions = 12;
    Player::repairsDone = 2;

    newCareer(c.nation, c.advanced);

    EXPECT_TRUE(Player::IsInitialized());
    EXPECT_EQ(Player::basicMode, !c.advanced);
    EXPECT_EQ(Player::cash, c.cash);
    EXPECT_EQ(Player::structures, c.structures);
    EXPECT_EQ(Player::skills, std::vector<int>(11, 0));
    EXPECT_EQ(Player::finishedMissions, 0);
    EXPECT_EQ(Player::repairsDone, 0);
    EXPECT_EQ(Tutorial::step, 0);
    EXPECT_EQ(MissionGenerator::campaignID, 0);
    EXPECT_EQ(MissionGenerator::missionID, std::vector<int>(6, 0));
    EXPECT_EQ(MissionGenerator::areaType, c.climate);
    // Listeners must hear of a new career exactly once, however many steps build it.
    EXPECT_EQ(careersAnnounced, 1);

    // An assertion, because the loop below dereferences a pilot for each expected role.
    ASSERT_EQ(Player::GetPilotsCount(), static_cast<int>(c.pilotRoles.size()));
    for (std::size_t i = 0; i < c.pilotRoles.size(); ++i) {
      std::vector<int> skills(4, 0);
      skills[static_cast<std::size_t>(c.pilotRoles[i])] = 1;
      EXPECT_EQ(Player::GetPilot(static_cast<int>(i))->skills, skills) << "pilot " << i;
      EXPECT_EQ(Player::GetPilot(static_cast<int>(i))->state, ePilotState::ready);
    }

    ASSERT_EQ(Player::GetPlanesCount(), 2);
    const PlayerPlanePtr fighter = Player::GetPlayerPlane(0);
    const PlayerPlanePtr bomber = Player::GetPlayerPlane(1);
    EXPECT_EQ(fighter->templateID, c.fighter);
    EXPECT_EQ(bomber->templateID, c.bomber);
    // pilotsI holds pilot indexes. For Germany the fighter has {0} and the bomber {1, 2, 3}, which
    // seats all four pilots, none of them twice.
    EXPECT_EQ(fighter->pilotsI, std::vector<int>{0});
    EXPECT_EQ(bomber->pilotsI, c.bomberSeats);
    EXPECT_EQ(fighter->state, ePlaneState::fly);
    EXPECT_EQ(bomber->state, ePlaneState::stayInBase);
    EXPECT_EQ(fighter->upgrades, std::vector<int>(6, 0));
    EXPECT_EQ(bomber->upgrades, std::vector<int>(6, 0));
    // New planes start with a full hull, so the expected value is read from the template and stays
    // right when the plane's data changes.
    EXPECT_EQ(fighter->HP, templateMaxHP(c.fighter));
    EXPECT_EQ(bomber->HP, templateMaxHP(c.bomber));
    EXPECT_GT(fighter->HP, 0);
    EXPECT_EQ(fighter->colorID, bomber->colorID) << "both starting planes wear the same preset";
    EXPECT_TRUE(c.liveries.count(fighter->colorID)) << fighter->colorID;
    // GetState is more than the stored field: pilot 0 was found above with the stored state ready,
    // yet reports inPlane because he sits in the fighter. A pilot in no plane reports ready.
    EXPECT_EQ(Pilot().GetState(), ePilotState::ready);
    EXPECT_EQ(Player::GetPilot(0)->GetState(), ePilotState::inPlane);
  }
}

TEST_F(CareerTest, CareerWithoutANationStartsAsEnglandAndItsCodeIsEN) {
  // The case depends on no nation having been chosen yet. ResetValues is then called directly,
  // without SetNation, and must fall back to England.
  ASSERT_EQ(Player::nation, eNation::num);
  Player::SetAdvancedMode(true);
  Player::ResetValues();
  EXPECT_EQ(Player::GetNationID(), "EN");
  EXPECT_EQ(Player::GetPlayerPlane(0)->templateID, "Af__Airco_DH2");
  EXPECT_EQ(Player::GetPlayerPlane(1)->templateID, "Ab__Breguet 14");
  EXPECT_EQ(Player::GetPilotsCount(), 3);
  EXPECT_EQ(MissionGenerator::areaType, eCondition::england);
  EXPECT_TRUE((std::set<int>{30, 31, 32, 33}.count(Player::GetPlayerPlane(0)->colorID)));
}

TEST_F(CareerTest, NationCodes) {
  // Both num and a value outside the enum, here 9, must give the code EN.
  const std::pair<eNation, const char*> codes[] = {
      {eNation::us, "US"},  {eNation::en, "EN"},  {eNation::rus, "RUS"},          {eNation::ger, "GER"},
      {eNation::jap, "JP"}, {eNation::num, "EN"}, {static_cast<eNation>(9), "EN"}};
  for (auto [n, code] : codes) EXPECT_EQ(Player::GetNationID(n), code);
}

// The engine's generator is drawn in the order the career is built: one seed per pilot in
// creation order, then one livery draw for both planes.
TEST_F(CareerTest, RandomDrawsFollowTheBuildOrder) {
  eng::Random::global().seed(2024);
  eng::Random probe;
  // The probe starts from a copy of the global state, so it foretells the draws without using them
  // up. The copy has to be taken before the career is built.
  probe.setState(eng::Random::global().state());
  std::vector<int> seeds;
  // Four draws, since a German career has four pilots. They come before the livery draw, as
  // swapping them would assign the numbers differently.
  for (int i = 0; i < 4; ++i) seeds.push_back(probe.rangeInclusive(0, Pilot::kMaxTextureID));
  const int liveryDraw = probe.rangeInclusive(0, 3);

  newCareer(eNation::ger, true);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Player::GetPilot(i)->textureID, seeds[static_cast<std::size_t>(i)]);
  // The draw is an offset from the nation's first preset: for Germany a draw of 2 gives 52.
  EXPECT_EQ(Player::GetPlayerPlane(0)->colorID, 50 + liveryDraw);
  // Both generators give the same next number only if they have advanced equally far, so an extra
  // draw while building the career fails here.
  EXPECT_EQ(eng::Random::global().nextU32(), probe.nextU32()) << "no other draw was taken";
}

TEST_F(CareerTest, SameSeedSameCareer) {
  // Collects the values that depend on the generator. The second plane is left out because it
  // shares the first one's livery draw.
  auto snapshot = [] {
    std::vector<int> v;
    for (const auto& p : Player::pilots) v.push_back(p->textureID);
    v.push_back(Player::GetPlayerPlane(0)->colorID);
    return v;
  };
  eng::Random::global().seed(99);
  newCareer(eNation::rus, false);
  const auto first = snapshot();
  // The first career used up draws, so the same seed has to be set again before the second.
  eng::Random::global().seed(99);
  newCareer(eNation::rus, false);
  EXPECT_EQ(snapshot(), first);
}

TEST_F(CareerTest, ModeSwitchLoadsNothingUntilTheNextNationChoice) {
  newCareer(eNation::us, true);
  Player::SetAdvancedMode(false);
  EXPECT_TRUE(Player::basicMode);
  EXPECT_EQ(Player::GetSilver(), 200) << "the advanced career stays until a nation is chosen again";
  // Choosing a nation rebuilds the career even when it is the one already set, and only then does
  // silver drop from 200 to the basic mode's 0.
  Player::SetNation(eNation::us);
  EXPECT_EQ(Player::GetSilver(), 0);
}

TEST_F(CareerTest, CommunityCareerHasNoPlanesOrPilots) {
  // Starting from an advanced German career shows that community mode replaces the nation, the
  // mode, the planes and the pilots.
  newCareer(eNation::ger, true);
  Player::SetCommunityMode(true);
  EXPECT_TRUE(Player::communityMode);
  EXPECT_EQ(Player::nation, eNation::en);
  EXPECT_TRUE(Player::basicMode);
  EXPECT_FALSE(Player::advancedMode);
  EXPECT_EQ(Player::finishedMissions, 10);
  EXPECT_EQ(Player::GetPlanesCount(), 0);
  EXPECT_EQ(Player::GetPilotsCount(), 0);
  EXPECT_EQ(Player::GetGold(), 10);
  // Lookups on the empty lists answer none instead of dividing by zero.
  EXPECT_EQ(Player::GetPlayerPlane(3), nullptr);
  EXPECT_EQ(Player::GetPilot(0), nullptr);
  EXPECT_EQ(Player::GetPossibleToDoPlanesUpgradesCount(), 0);
  EXPECT_EQ(Player::AddPilot(std::make_shared<Pilot>()), 0);

  // Leaving community mode doesn't bring the German career back: it starts a new one for England,
  // with two planes and no finished missions.
  Player::SetCommunityMode(false);
  EXPECT_FALSE(Player::communityMode);
  EXPECT_EQ(Player::nation, eNation::en);
  EXPECT_EQ(Player::GetPlanesCount(), 2);
  EXPECT_EQ(Player::finishedMissions, 0);
}

TEST_F(CareerTest, UserMissionCareer) {
  newCareer(eNation::us, true);
  Player::StartCustomMission(eNation::ger);
  EXPECT_EQ(Player::nation, eNation::ger);
  // Step 101 counts as a finished tutorial, so it doesn't run during a user mission.
  EXPECT_EQ(Tutorial::step, 101);
  EXPECT_TRUE(Tutorial::IsFinished());
  EXPECT_EQ(Player::GetPlanesCount(), 2) << "the planes of the mission are added by the mission";

  // Finishing leaves an empty English career that still counts as initialized, so IsInitialized
  // doesn't promise that there are planes or pilots.
  Player::FinishCustomMission();
  EXPECT_EQ(Player::nation, eNation::en);
  EXPECT_EQ(Player::GetPlanesCount(), 0);
  EXPECT_EQ(Player::GetPilotsCount(), 0);
  EXPECT_EQ(Tutorial::step, 0);
  EXPECT_TRUE(Player::IsInitialized());
}
