// The structures window's building tags: how full each kind's bar shows, the price of the next
// building, the places of balloons and guns, and a build with and without the money for it.
#include "screens/building_tag.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core/premium.hpp"
#include "missions/base_structures.hpp"
#include "tests/screens/economy_screen_fixture.hpp"

namespace {

using econscreen::EconomyScreenTest;

// Runs BuildingTag against the static career state in Player, Premium and BaseStructures. A price
// or build test begins a career, loads the base with its message box, writes counts and money
// straight into the Player arrays, then makes a tag and calls Print, Price or Build by hand.
// Results are read back from the tag's texts, bar and button, and from the same static state. That
// state outlives a table row, so the looping tests begin a fresh career for each case. The career
// comes before the base because the portraits follow the nation.
class BuildingTagTest : public EconomyScreenTest {
 protected:
  // A tag of a kind with its name and price texts, build button and fill bar.
  BuildingTag& makeTag(eBuilding kind, bool useGold = false) {
    // The fields are filled after the component is added, so a test calls Print itself before it
    // reads a text or the bar. The price stays at its default, from which the tests expect 50 for
    // a first building.
    auto* o = eng::SceneObject::create("Tag");
    auto* tag = o->addComponent<BuildingTag>();
    tag->buildingType = kind;
    tag->useGold = useGold;
    tag->tmN = makeText("Name");
    tag->tmP = makeText("Price");
    tag->btn = eng::SceneObject::create("Build");
    tag->progress = makeRenderer("Bar", "UI/Progress");
    return *tag;
  }

  // Reads the raw shader value, which is not capped at 1: an overfull hangar gives 4/3.
  static float bar(BuildingTag& tag) { return tag.progress->material()->getFloat("_progress"); }
  // Sets the count without payment, challenge progress or any change in the scene. A test that
  // looks at places calls BaseStructures::Apply afterwards to bring them in line.
  static void own(eBuilding kind, int n) { Player::structures[static_cast<std::size_t>(kind)] = n; }
  static void setCash(eCash c, int v) { Player::cash[static_cast<std::size_t>(c)] = v; }

  // A registry with `places` placeholders of a kind; returns them in registration order.
  std::vector<eng::SceneObject*> placesFor(eBuilding kind, int places) {
    // The registry is created just once and shared by later calls, so a loop that needs an empty
    // one calls resetScreenStatics first.
    if (!BaseStructures::data) eng::SceneObject::create("Registry")->addComponent<BaseStructures>();
    std::vector<eng::SceneObject*> out;
    for (int i = 0; i < places; ++i) {
      out.push_back(eng::SceneObject::create("Place"));
      BaseStructures::Add(kind, out.back());
    }
    return out;
  }
};

// The bar is use divided by room: 3 planes in 2 hangars give 3 / (2 x 3) = 0.5, and 1500 fuel in 3
// tanks gives 1500 / 3000 = 0.5. Workshops move in whole steps instead: 1 repair for 2 workshops
// shows 0, while 2 or 3 show 1. A kind with no building shows 0, so the division by a count of
// zero must be kept out.
TEST_F(BuildingTagTest, FillBarShowsHowMuchOfTheKindsRoomIsUsed) {
  struct Case {
    const char* what;
    eBuilding kind;
    int owned;
    int planes, pilots, fuel, repairs;
    float expected;
  };
  // Capacities of the career: 3 planes per hangar, 5 pilots per barracks, 1000 fuel per tank.
  const Case cases[] = {
      {"2 hangars, 3 planes", eBuilding::hangar, 2, 3, 0, 0, 0, 0.5f},
      {"no hangar at all", eBuilding::hangar, 0, 3, 0, 0, 0, 0.0f},
      {"hangars overfull", eBuilding::hangar, 1, 4, 0, 0, 0, 4.0f / 3.0f},
      {"2 workshops, 1 repair", eBuilding::workshop, 2, 0, 0, 0, 1, 0.0f},
      {"2 workshops, 2 repairs", eBuilding::workshop, 2, 0, 0, 0, 2, 1.0f},
      {"2 workshops, 3 repairs", eBuilding::workshop, 2, 0, 0, 0, 3, 1.0f},
      {"no workshop, repairs done", eBuilding::workshop, 0, 0, 0, 0, 3, 0.0f},
      {"2 barracks, 5 pilots", eBuilding::barracks, 2, 0, 5, 0, 0, 0.5f},
      {"3 tanks, 1500 fuel", eBuilding::fuelTank, 3, 0, 0, 1500, 0, 0.5f},
      {"balloons never fill", eBuilding::baloon, 2, 9, 9, 9, 9, 0.0f},
      {"guns never fill", eBuilding::aa, 2, 9, 9, 9, 9, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the registry of the row before, so its places do not count towards this row's limit.
    resetScreenStatics();
    freshCareer(eNation::en, true);
    ASSERT_TRUE(loadBase());
    // Null entries are enough, because the bar depends on the number of planes and not on what
    // they are.
    Player::planes.assign(static_cast<std::size_t>(c.planes), nullptr);
    // Whatever pilots the new career begins with are removed, so the count is exactly the row's.
    Player::pilots.clear();
    for (int i = 0; i < c.pilots; ++i) Player::CreateAndAddPilot(ePilotSkill::fighterPilot);
    setCash(eCash::fuel, c.fuel);
    Player::repairsDone = c.repairs;
    own(c.kind, c.owned);
    // Balloons and guns need places, or the tag cuts them down to none.
    if (c.kind == eBuilding::baloon || c.kind == eBuilding::aa) (void)placesFor(c.kind, 4);
    BuildingTag& tag = makeTag(c.kind);
    tag.Print();
    EXPECT_FLOAT_EQ(bar(tag), c.expected);
  }
}

// The price is the base plus a fifth of it per owned building, less 5% per skill level, halved by
// the booster, and cut to a whole number at the end. For 50 with 5 owned and skill 2: 50 + 5 x 10
// = 100, x 0.9 = 90, x 0.5 = 45. At skill 25 the factor would be -0.25, so the result has to be
// held at 0.
TEST_F(BuildingTagTest, PriceGrowsPerBuildingAndFallsWithSkillAndBooster) {
  struct Case {
    int price, owned, skill;
    bool builder;
    int expected;
  };
  const Case cases[] = {
      {50, 5, 2, true, 45},    // 0.5 x 50 x 2 x 0.9
      {50, 0, 0, false, 50},   // the base price for the first one
      {50, 5, 0, false, 100},  // a fifth of the base price more per owned building
      {50, 3, 3, false, 68},   // 80 x 0.85
      {50, 2, 0, true, 35},    // the booster alone halves
      {35, 1, 1, false, 39},   // 42 x 0.95 = 39.9: the whole part, not rounded
      {50, 0, 20, false, 0},   // a skill of 20 levels takes the whole price off
      {50, 4, 25, false, 0},   // and a higher one (a damaged save) never pays out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "price " << c.price << ", owned " << c.owned << ", skill " << c.skill
                                    << (c.builder ? ", builder" : ""));
    // The second row expects the full 50 right after a row with the booster, so the new career has
    // to drop boosters as well.
    freshCareer(eNation::en, true);
    ASSERT_TRUE(loadBase());
    own(eBuilding::workshop, c.owned);
    // Written for rows with skill 0 too, so no level is carried over.
    Player::skills[static_cast<std::size_t>(eSkills::raiseStructureCosts)] = c.skill;
    if (c.builder) (void)Premium::AddBooster(eBooster::builder, 60);
    BuildingTag& tag = makeTag(eBuilding::workshop);
    tag.price = c.price;
    EXPECT_EQ(tag.Price(), c.expected);
    tag.Print();
    EXPECT_EQ(tag.tmP->text(), std::to_string(c.expected));
  }
}

// The same tag is asked twice with no Print between, so Price has to check the booster against the
// clock at each call; a price kept from the first call would still be 25.
TEST_F(BuildingTagTest, BoosterThatRanOutNoLongerHalvesThePrice) {
  freshCareer(eNation::en, true);
  ASSERT_TRUE(loadBase());
  own(eBuilding::barracks, 0);
  (void)Premium::AddBooster(eBooster::builder, 30);
  BuildingTag& tag = makeTag(eBuilding::barracks);
  EXPECT_EQ(tag.Price(), 25);
  setClock(2026, 6, 15, 10, 31);
  EXPECT_EQ(tag.Price(), 50);
}

// Print does more than draw: for kinds with places it writes the reduced count back to the career.
// With 5 balloons and 2 places the career holds 2 afterwards, and the name shows count and limit.
TEST_F(BuildingTagTest, BalloonsAndGunsAreCutToThePlacesOfTheBase) {
  (void)Trl::Get("tBuilding_4");  // loads the table
  (*Trl::data)["tBuilding_4"] = "Balloon";
  (*Trl::data)["tBuilding_0"] = "Hangar";
  freshCareer(eNation::en, true);
  ASSERT_TRUE(loadBase());
  (void)placesFor(eBuilding::baloon, 2);

  own(eBuilding::baloon, 5);
  BuildingTag& balloons = makeTag(eBuilding::baloon);
  balloons.Print();
  EXPECT_EQ(balloons.tmN->text(), "2/2x Balloon");
  EXPECT_EQ(Player::GetBuildingsCount(eBuilding::baloon), 2) << "the count is cut down to the places";
  EXPECT_FALSE(balloons.btn->ownActive()) << "no build button at the limit";

  // The same tag is drawn again one below its limit, so Print must also switch the button back on,
  // not just off.
  own(eBuilding::baloon, 1);
  balloons.Print();
  EXPECT_EQ(balloons.tmN->text(), "1/2x Balloon");
  EXPECT_TRUE(balloons.btn->ownActive());

  // Without a single place (a base template without guns) nothing can be built or kept.
  own(eBuilding::aa, 3);
  BuildingTag& guns = makeTag(eBuilding::aa);
  guns.Print();
  EXPECT_EQ(Player::GetBuildingsCount(eBuilding::aa), 0);
  EXPECT_FALSE(guns.btn->ownActive());

  // The other kinds have no limit and show no total.
  own(eBuilding::hangar, 7);
  // No hangar place is registered here, yet all 7 stay: a missing place limits balloons and guns,
  // not hangars.
  BuildingTag& hangars = makeTag(eBuilding::hangar);
  hangars.Print();
  EXPECT_EQ(hangars.tmN->text(), "7x Hangar");
  EXPECT_TRUE(hangars.btn->ownActive());
}

TEST_F(BuildingTagTest, BuildPaysRaisesCountsAndShowsTheBuilding) {
  struct Case {
    const char* what;
    bool useGold;
    eCash currency;
  };
  const Case cases[] = {{"silver", false, eCash::silver}, {"gold", true, eCash::gold}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each currency starts with an empty registry, so places[1] is really the second workshop
    // place of the base.
    resetScreenStatics();
    freshCareer(eNation::en, true);
    ASSERT_TRUE(loadBase());
    // Progress counts towards the running challenge, so the matching one is started first and its
    // value read before the build.
    Premium::StartDC(static_cast<int>(eDailyChallenge::buildStructures));
    const int progressBefore = Premium::dailyChallengeProgress;
    const std::vector<eng::SceneObject*> places = placesFor(eBuilding::workshop, 3);
    own(eBuilding::workshop, 1);
    BaseStructures::Apply();
    // The second place has to be hidden beforehand, or the later check would pass even if Build
    // never updated the base.
    ASSERT_FALSE(places[1]->ownActive());

    BuildingTag& tag = makeTag(eBuilding::workshop, c.useGold);
    setCash(c.currency, 100);
    // Kept before the build, since building raises the count and with it the price: 50 + 10 = 60
    // now, 50 + 20 = 70 afterwards. The 100 in hand fall to 40.
    const int price = tag.Price();
    ASSERT_EQ(price, 60);
    tag.Build();
    EXPECT_EQ(Player::GetCash(c.currency), 40);
    EXPECT_EQ(Player::GetBuildingsCount(eBuilding::workshop), 2);
    EXPECT_EQ(Premium::dailyChallengeProgress, progressBefore + 1);
    EXPECT_TRUE(places[1]->ownActive()) << "the base shows the new building";
    EXPECT_FALSE(places[2]->ownActive());
    EXPECT_EQ(tag.tmP->text(), "70") << "redrawn with the next price";
    EXPECT_FALSE(MessageBox::IsOpen());
  }
}

// With 2 barracks the price is 50 + 2 x 10 = 70, so 69 is the closest amount that must be refused.
// A refusal leaves count and money as they were and names the currency that is short.
TEST_F(BuildingTagTest, BuildWithoutTheMoneyOnlySaysSo) {
  struct Case {
    const char* what;
    bool useGold;
    eCash currency;
    const char* message;
  };
  const Case cases[] = {{"silver", false, eCash::silver, "t_NoSilver"}, {"gold", true, eCash::gold, "t_NotEnoughGold"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshCareer(eNation::en, true);
    ASSERT_TRUE(loadBase());
    showKey(c.message, 0);
    own(eBuilding::barracks, 2);
    BuildingTag& tag = makeTag(eBuilding::barracks, c.useGold);
    ASSERT_EQ(tag.Price(), 70);
    setCash(c.currency, 69);  // one short
    // Both currencies are noted, so a charge to the wrong one would show too.
    const int gold = Player::GetGold(), silver = Player::GetSilver();
    tag.Build();
    EXPECT_TRUE(boxShows(std::string(c.message) + ":", ePortrait::officer));
    EXPECT_EQ(Player::GetGold(), gold);
    EXPECT_EQ(Player::GetSilver(), silver);
    EXPECT_EQ(Player::GetBuildingsCount(eBuilding::barracks), 2);
    // Closed so that the next row's box has to be opened by its own refusal.
    closeBox();
  }
}

// The static build needs no tag and no price, but otherwise has the effects of a paid one: count,
// challenge progress and the places shown. The count goes from 3 to 4, so places[3], the fourth,
// appears and the fifth stays hidden.
TEST_F(BuildingTagTest, FreeBuildRaisesAndShowsWithoutPayment) {
  freshCareer(eNation::en, false);
  ASSERT_TRUE(loadBase());
  Premium::StartDC(static_cast<int>(eDailyChallenge::buildStructures));
  const std::vector<eng::SceneObject*> places = placesFor(eBuilding::hangar, 5);
  own(eBuilding::hangar, 3);
  BaseStructures::Apply();
  const int gold = Player::GetGold();
  const int progress = Premium::dailyChallengeProgress;
  BuildingTag::BasicMode_Build(eBuilding::hangar);
  EXPECT_EQ(Player::GetBuildingsCount(eBuilding::hangar), 4);
  EXPECT_EQ(Player::GetGold(), gold);
  EXPECT_EQ(Premium::dailyChallengeProgress, progress + 1);
  EXPECT_TRUE(places[3]->ownActive());
  EXPECT_FALSE(places[4]->ownActive());
}

// Each window keeps its own flag, raised as soon as the component is added and lowered when its
// object is switched off. Closing them one after the other shows that neither flag touches the
// other.
TEST_F(BuildingTagTest, WindowMarkersFollowTheirWindows) {
  ASSERT_TRUE(loadBase());
  auto* structures = eng::SceneObject::create("Structures");
  structures->addComponent<StructuresMenu>();
  auto* resources = eng::SceneObject::create("Resources");
  resources->addComponent<ResourcesMenu>();
  EXPECT_TRUE(StructuresMenu::isOpen);
  EXPECT_TRUE(ResourcesMenu::isOpen);
  structures->setActive(false);
  EXPECT_FALSE(StructuresMenu::isOpen);
  EXPECT_TRUE(ResourcesMenu::isOpen);
  resources->setActive(false);
  EXPECT_FALSE(ResourcesMenu::isOpen);
}

}  // namespace
