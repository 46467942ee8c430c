// The hangar of the home base on a loaded career: the free tutorial plane and the merchant's
// price, purchases against the hangar places in both modes, what a bought plane shows, the fly
// switch against the fuel in store, repairs against the workshops, the default plane, the data
// sheet and the loadout buttons, the premium planes of a base load and paging a shop that has
// nothing left to sell.
#include "screens/player_planes.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/game_config.hpp"
#include "core/premium.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/world.hpp"
#include "flight/plane_body.hpp"
#include "missions/tutorial.hpp"
#include "screens/message_box.hpp"
#include "tests/core/economy_fixture.hpp"

namespace {

// A one-seat fighter of a price; `extra` adds components to its root (a bomb bay).
std::string shopPlane(const std::string& name, int price, int maxHP = 80, int armor = 0,
                      const std::string& extra = "") {
  // The JSON is pieced together from raw strings, so `extra` must bring its own leading comma: it
  // lands right behind the closing brace of the Hull component. The displayed name becomes "t"
  // plus the template name, which is why a test expects "tHg235". The data sheet test relies on
  // the fixed numbers here: speed 150, turn 3, climb 4.5, overdrive 4, one seat and a two-barrel
  // cannon.
  return R"({"objects":[{"id":1,"name":")" + name + R"(","components":[
      {"type":"PlaneBody","myName":"t)" +
         name + R"(","price":)" + std::to_string(price) +
         R"(,"pilotType":["fighterPilot"],"maxSpeed_kmh":150,"maxSpeed":48,"climbing_ms":4.5,
       "turnSpeed":3,"overdrive":4,"cannon":{"ref":2,"component":"Cannon"}},
      {"type":"Hull","hullType":"plane","maxHP":)" +
         std::to_string(maxHP) + R"(,"armor":)" + std::to_string(armor) + "}" + extra + R"(]},
      {"id":2,"name":"gun","parent":1,"components":[{"type":"Cannon","barrelsCount":2}]}]})";
}

// The hangar with its texts, check box, three loadout buttons and the marker, the message box and
// the floor spot; the us shop sells the planes priced 150, 160 and 235, the en shop holds only
// planes the test makes owned.
constexpr const char* kScene = R"({"objects":[
  {"id":1,"name":"Hangar","components":[{"type":"PlayerPlanes","hangarPos":{"ref":2},
     "planeUS":[{"res":"Planes/Hg150"},null,{"res":"Planes/Hg160"},{"res":"Planes/Hg235"}],
     "planeEN":[{"res":"Planes/HgOwnedA"},null,{"res":"Planes/HgOwnedB"}],
     "tm":{"ref":3,"component":"TextMesh"},"tmState":{"ref":4,"component":"TextMesh"},
     "tmP":{"ref":5,"component":"TextMesh"},"paramsTM":{"ref":6,"component":"TextMesh"},
     "paramsListTM":{"ref":7,"component":"TextMesh"},"buttonInfo":{"ref":8},
     "checkboxDefaultPlane":{"ref":9,"component":"MUI_Checkbox"},
     "bombButtons":[{"ref":20},{"ref":21},{"ref":22},{"ref":23}],
     "shopButtons":[{"ref":30}],"hangarButtons":[{"ref":31}]}]},
  {"id":2,"name":"Floor","position":[3,0,7]},
  {"id":3,"name":"Name","components":[{"type":"TextMesh"}]},
  {"id":4,"name":"State","components":[{"type":"TextMesh"}]},
  {"id":5,"name":"Price","components":[{"type":"TextMesh"}]},
  {"id":6,"name":"Params","components":[{"type":"TextMesh"}]},
  {"id":7,"name":"ParamsList","components":[{"type":"TextMesh"}]},
  {"id":8,"name":"Info"},
  {"id":9,"name":"Default","components":[{"type":"MUI_Checkbox","stateNum":14}]},
  {"id":20,"name":"Load0","position":[1,0,0]},{"id":24,"name":"T0","parent":20,"components":[{"type":"TextMesh"}]},
  {"id":21,"name":"Load1","position":[2,0,0]},{"id":25,"name":"T1","parent":21,"components":[{"type":"TextMesh"}]},
  {"id":22,"name":"Load2","position":[3,0,0]},{"id":26,"name":"T2","parent":22,"components":[{"type":"TextMesh"}]},
  {"id":23,"name":"Marker"},
  {"id":30,"name":"Buy"},
  {"id":31,"name":"StateButton"},
  {"id":40,"name":"Box","components":[{"type":"MessageBox"}]}]})";

// PlayerPlanes and GameConfig keep static state that would outlive a test, so the fixture resets
// on both sides. Templates and the scene are served from memory under the paths that kScene and
// the tests name, with the file suffix added.
class PlayerPlanesTest : public econtest::EconomyTest {
 protected:
  PlayerPlanesTest() {
    PlayerPlanes::resetStatics();
    auto& r = e.resources();
    r.registerMemory("Planes/Hg150.tpl.json", shopPlane("Hg150", 150));
    r.registerMemory("Planes/Hg160.tpl.json", shopPlane("Hg160", 160));
    r.registerMemory("Planes/Hg235.tpl.json", shopPlane("Hg235", 235));
    r.registerMemory("Planes/HgOwnedA.tpl.json", shopPlane("HgOwnedA", 300));
    r.registerMemory("Planes/HgOwnedB.tpl.json", shopPlane("HgOwnedB", 300));
    r.registerMemory("Planes/HgArmored.tpl.json", shopPlane("HgArmored", 300, 80, 2));
    // The two loadouts fill two of the three loadout buttons, and the second mixes bombs with
    // rockets to get a two-line label.
    r.registerMemory("Planes/HgTorpedo.tpl.json",
                     shopPlane("HgTorpedo", 300, 80, 0,
                               R"(,{"type":"BombBay","bombs":1,"loadout":[{"bombType":"torpedo","bombs":1},
                                   {"bombType":"bombBig","bombs":4,"rockets":2}]})"));
    r.registerMemory("Scenes/Hangar.scene.json", kScene);
    // The number given to showKey matches what the tests expect to read. A key with 0 shows as its
    // name and a colon, "t_NoFreeWorkshops:"; a key with 1 has its value behind the colon,
    // "t_MechanicNoFuelForPlane:7".
    for (const char* key : {"t_NotEnoughHangars", "tPlaneState_noPilots", "t_NoFreeWorkshops", "tPlanePriceFree",
                            "t_NoPilots", "t_NoSilverForRepairs", "t_MechanicPlaneRepaired", "tTorpedo", "tRocket"})
      showKey(key, 0);
    for (const char* key : {"t_MechanicNoFuelForPlane", "t_PlanePurchased", "t_PlanePurchased_basicMode"})
      showKey(key, 1);
    showKey("t_NotEnoughGoldToBuyPlane", 2);
    for (int s = 0; s < 3; ++s) showKey("tPlaneState_" + std::to_string(s), 1);
  }
  ~PlayerPlanesTest() override {
    PlayerPlanes::resetStatics();
    GameConfig::resetStatics();
  }

  // Loads the hangar for a career and lets its start-up run (it shows the first owned plane).
  PlayerPlanes& open(eNation n, bool advanced) {
    // The career has to exist before the scene loads, because the start-up of the hangar shows a
    // plane from it. Tests that change cash, buildings or planes do so after this call, on the
    // career made here.
    newCareer(n, advanced);
    // A purchase saves: the next case of a table must not find the career the last one left.
    Player::DeleteSave();
    EXPECT_TRUE(e.loadSceneNow("Hangar"));
    e.stepFrames(5);
    EXPECT_TRUE(PlayerPlanes::instance);
    return *PlayerPlanes::instance;
  }

  // Gives the first object of that name met in the walk, or null if there is none. textOf and the
  // checks on buttons dereference the result directly, so they need a name that is present in
  // kScene.
  eng::SceneObject* find(const std::string& name) {
    eng::SceneObject* found = nullptr;
    e.world().forEachObject([&](eng::SceneObject& o) {
      if (!found && o.name() == name) found = &o;
    });
    return found;
  }
  eng::TextMesh& textOf(const std::string& name) { return *find(name)->getComponent<eng::TextMesh>(); }
  std::string text(const std::string& name) { return textOf(name).text(); }
  // Without a message box the result is an empty string, so a comparison with an expected message
  // fails with a readable difference.
  static std::string boxText() { return MessageBox::instance ? MessageBox::instance->text : std::string(); }

  // Shows an owned plane of a template with its seats filled.
  PlayerPlanePtr showOwned(PlayerPlanes& h, const std::string& id) {
    // LoadPlane takes a position in Player::planes, so the new plane's index is looked up after it
    // was added. The seats are filled first, since a plane without pilots shows a different state
    // text.
    auto pp = ownPlane(id);
    pp->FillAllPilots();
    PlayerPlanes::LoadPlane(Player::GetPlaneIndex(pp.get()));
    e.stepFrames(2);
    return pp;
  }
};

// The prices lie on both sides of the advanced cap: 150 is still free, 160 is not. Starting with
// two planes makes the purchase the third, which is what moves step 56 to 57. The paid plane
// leaves 500 - 160 = 340 gold and the step untouched.
TEST_F(PlayerPlanesTest, TutorialFreePlaneStopsAtTheAdvancedCap) {
  struct Case {
    const char* plane;
    int price;
    bool free;
  };
  for (const Case& c : {Case{"Hg150", 150, true}, Case{"Hg160", 160, false}}) {
    SCOPED_TRACE(c.plane);
    PlayerPlanes& h = open(eNation::us, true);
    ASSERT_EQ(Player::GetNonPremiumPlanesCount(), 2);
    Tutorial::SetStep(56);
    Player::structures[static_cast<int>(eBuilding::hangar)] = 1;
    Player::cash[static_cast<int>(eCash::gold)] = 500;
    h.StartPlaneShop(e.resources().load<eng::Template>(std::string("Planes/") + c.plane).get());
    // Price() still reports 150 for the free plane; being free shows in the price text and in the
    // gold that stays at 500.
    EXPECT_EQ(h.Price(), c.price);
    EXPECT_EQ(text("Price"), c.free ? "tPlanePriceFree:" : std::to_string(c.price));
    h.TryPurchasePlane();
    EXPECT_EQ(Player::GetGold(), c.free ? 500 : 500 - c.price);
    ASSERT_EQ(Player::GetPlanesCount(), 3);
    EXPECT_EQ(Player::planes.back()->templateID, c.plane);
    // The free plane moves the tutorial on once it is the third plane.
    EXPECT_EQ(Tutorial::GetStep(), c.free ? 57 : 56);
  }
}

// In basic mode the price of 235 becomes 230 before the booster counts. The merchant then halves
// that figure, 230 / 2 = 115, whereas half of 235 would be 117.5.
TEST_F(PlayerPlanesTest, MerchantHalvesTheRoundedBasicPrice) {
  PlayerPlanes& h = open(eNation::us, false);
  h.StartPlaneShop(e.resources().load<eng::Template>("Planes/Hg235").get());
  EXPECT_EQ(h.Price(), 230);
  Premium::AddBooster(eBooster::merchant, 60);
  EXPECT_EQ(h.Price(), 115);
  // The booster arrived after the shop had drawn its plane, so the plane is loaded again before
  // the price text is read.
  h.LoadShopPlane();
  EXPECT_EQ(text("Price"), "115");
}

// Two starting planes and one more fill the three places of a single hangar. The advanced career
// is turned away with its gold intact, while the basic one gets its fourth plane and a second
// hangar and pays no more than the plane's price.
TEST_F(PlayerPlanesTest, HangarPlacesLimitAdvancedPurchasesAndBasicBuildsOne) {
  for (bool advanced : {true, false}) {
    SCOPED_TRACE(advanced ? "advanced" : "basic");
    PlayerPlanes& h = open(eNation::us, advanced);
    ownPlane("HgOwnedA");
    Player::structures[static_cast<int>(eBuilding::hangar)] = 1;
    Player::cash[static_cast<int>(eCash::gold)] = 1000;
    h.StartPlaneShop(e.resources().load<eng::Template>("Planes/Hg160").get());
    // Read from the hangar because basic mode changes the template's price of 160.
    const int price = h.Price();
    h.TryPurchasePlane();
    if (advanced) {
      EXPECT_EQ(boxText(), "t_NotEnoughHangars:\n\n");
      EXPECT_EQ(Player::GetPlanesCount(), 3);
      EXPECT_EQ(Player::GetGold(), 1000);
      EXPECT_EQ(Player::GetBuildingsCount(eBuilding::hangar), 1);
    } else {
      EXPECT_EQ(Player::GetPlanesCount(), 4);
      EXPECT_EQ(Player::GetGold(), 1000 - price);
      EXPECT_EQ(Player::GetBuildingsCount(eBuilding::hangar), 2);
      // Compares the beginning of the text alone, as this key carries a value behind its colon.
      EXPECT_EQ(boxText().rfind("t_PlanePurchased_basicMode:", 0), 0U) << boxText();
    }
    EXPECT_TRUE(h.inShop);
  }
}

// Both modes leave the bought plane in the state `fly`, but the advanced one comes without pilots,
// and the missing crew then decides the text and its colour. Three hangars keep the places from
// limiting the purchase.
TEST_F(PlayerPlanesTest, BoughtPlaneShowsItsCrewByMode) {
  struct Case {
    bool advanced;
    std::string state;
    eng::Color color;
  };
  const Case cases[] = {
      {true, "tPlaneState_noPilots:", {1, 0.9f, 0.5f, 1}},
      {false, "tPlaneState_1:0", {0.7f, 1, 0.7f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.advanced ? "advanced" : "basic");
    PlayerPlanes& h = open(eNation::us, c.advanced);
    Player::structures[static_cast<int>(eBuilding::hangar)] = 3;
    Player::cash[static_cast<int>(eCash::gold)] = 1000;
    h.StartPlaneShop(e.resources().load<eng::Template>("Planes/Hg160").get());
    h.TryPurchasePlane();
    ASSERT_EQ(Player::GetPlanesCount(), 3);
    const PlayerPlanePtr bought = Player::planes.back();
    EXPECT_EQ(bought->HasPilots(), !c.advanced);
    EXPECT_EQ(bought->state, ePlaneState::fly);
    // Leaving the shop has to bring up the plane just bought, so playerPlane is compared with the
    // last entry of the list.
    h.EndPlaneShop();
    e.stepFrames(1);
    EXPECT_FALSE(h.inShop);
    EXPECT_EQ(PlayerPlanes::playerPlane, bought);
    EXPECT_EQ(text("State"), c.state);
    const eng::Color got = textOf("State").color();
    EXPECT_FLOAT_EQ(got.r, c.color.r);
    EXPECT_FLOAT_EQ(got.g, c.color.g);
    EXPECT_FLOAT_EQ(got.b, c.color.b);
  }
}

// The message must name the gap, not the whole need: with need - 7 in store it says 7. The other
// planes are parked first, so that they do not fly while the need is measured.
TEST_F(PlayerPlanesTest, FlySwitchNamesTheMissingFuelAndStaysParked) {
  PlayerPlanes& h = open(eNation::us, true);
  for (const auto& p : Player::planes) p->state = ePlaneState::stayInBase;
  const PlayerPlanePtr pp = showOwned(h, "HgOwnedA");
  // Set to fly just long enough to ask for the fuel with this plane in the air, then parked again
  // so that the switch starts from the ground.
  pp->state = ePlaneState::fly;
  const int need = Player::GetFuelAmountForPlanes();
  pp->state = ePlaneState::stayInBase;
  ASSERT_GT(need, 7);
  Player::cash[static_cast<int>(eCash::fuel)] = need - 7;
  h.ChangePlaneState();
  EXPECT_EQ(boxText(), "t_MechanicNoFuelForPlane:7\n\n");
  EXPECT_EQ(pp->state, ePlaneState::stayInBase);
  // With the fuel there the same switch lets it fly.
  Player::cash[static_cast<int>(eCash::fuel)] = need;
  h.ChangePlaneState();
  EXPECT_EQ(pp->state, ePlaneState::fly);
}

// ChangePlaneState, the fly switch of the test above, tries a repair when the plane is damaged.
// Each refusal lacks one thing: two workshops with two repairs done leave none free despite the
// silver, and one free workshop does not help with 0 silver. A refusal changes neither the silver
// nor the repair count.
TEST_F(PlayerPlanesTest, RepairsNeedAFreeWorkshopAndSilver) {
  struct Case {
    int workshops, repairsDone, silver;
    std::string message;
    bool repaired;
  };
  const Case cases[] = {
      {2, 2, 100000, "t_NoFreeWorkshops:", false},
      {2, 1, 0, "t_NoSilverForRepairs:", false},
      {2, 1, 100000, "t_MechanicPlaneRepaired:", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    PlayerPlanes& h = open(eNation::us, true);
    const PlayerPlanePtr pp = showOwned(h, "HgOwnedA");
    pp->SetMissionHP(20);
    ASSERT_EQ(pp->state, ePlaneState::damaged);
    // Taken while the plane is still damaged, since the repair changes the state it is worked out
    // from.
    const int cost = pp->RepairCost();
    ASSERT_GT(cost, 0);
    Player::structures[static_cast<int>(eBuilding::workshop)] = c.workshops;
    Player::repairsDone = c.repairsDone;
    Player::cash[static_cast<int>(eCash::silver)] = c.silver;
    h.ChangePlaneState();
    EXPECT_EQ(boxText(), c.message + "\n\n");
    EXPECT_EQ(pp->state == ePlaneState::damaged, !c.repaired);
    EXPECT_EQ(Player::repairsDone, c.repairsDone + (c.repaired ? 1 : 0));
    EXPECT_EQ(Player::GetSilver(), c.repaired ? c.silver - cost : c.silver);
  }
}

// The switch acts on the plane on show. Marking the second plane takes the mark from the first,
// and pressing again on the second clears it, so having no default plane is a valid state.
TEST_F(PlayerPlanesTest, OnlyOnePlaneIsTheDefault) {
  PlayerPlanes& h = open(eNation::us, true);
  Tutorial::SetStep(100);
  const PlayerPlanePtr first = showOwned(h, "HgOwnedA");
  h.OnSwitchIsDefaultPlane();
  EXPECT_TRUE(first->isDefaultPlane);
  EXPECT_TRUE(find("Default")->ownActive());
  const PlayerPlanePtr second = showOwned(h, "HgOwnedB");
  h.OnSwitchIsDefaultPlane();
  EXPECT_TRUE(second->isDefaultPlane);
  EXPECT_FALSE(first->isDefaultPlane);
  h.OnSwitchIsDefaultPlane();
  for (const auto& p : Player::planes) EXPECT_FALSE(p->isDefaultPlane) << p->templateID;
}

// Values changed on the owned plane appear next to those of its template: 60 of 80 hit points,
// armour 2 as 20% with +10% for one upgrade, and +2 m/s of climb for two engine upgrades.
TEST_F(PlayerPlanesTest, DataSheetShowsDamageAndArmourUpgrade) {
  PlayerPlanes& h = open(eNation::us, false);
  const PlayerPlanePtr pp = showOwned(h, "HgArmored");
  pp->HP = 60;
  pp->upgrades[static_cast<std::size_t>(eUpgrade::armor)] = 1;
  pp->upgrades[static_cast<std::size_t>(eUpgrade::enginePower)] = 2;
  // The fields were changed after the plane had been drawn, so the sheet has to be printed again.
  h.PrintStats();
  // Basic mode: seats, blank, speed, turn, climb, overdrive, hit points, armour, blank, guns, bombs.
  EXPECT_EQ(text("Params"), "1\n\n150 km/h\n3\n4.5 m/s+2 m/s\n4s\n60/80\n20%+10%\n\n2x\n-");
  // A shop plane at full strength: hit points alone, the plain armour.
  EXPECT_EQ(h.GetPlaneParamText(PlayerPlanes::planeBody.get(), nullptr),
            "1\n\n150 km/h\n3\n4.5 m/s\n4s\n80\n20%\n\n2x\n-");
}

// The big bomb goes by its German name, SC 500, in this career. With two loadouts the third button
// is hidden, and the marker moves from x = 1 to x = 2, the positions of Load0 and Load1 in kScene.
TEST_F(PlayerPlanesTest, LoadoutButtonsNameTorpedoesBombsAndRockets) {
  PlayerPlanes& h = open(eNation::ger, true);
  const PlayerPlanePtr pp = showOwned(h, "HgTorpedo");
  EXPECT_EQ(text("T0"), "1x tTorpedo:");
  EXPECT_EQ(text("T1"), "4x SC 500\n2x tRocket:");
  EXPECT_TRUE(find("Load0")->ownActive());
  EXPECT_TRUE(find("Load1")->ownActive());
  EXPECT_FALSE(find("Load2")->ownActive());
  EXPECT_FLOAT_EQ(find("Marker")->transform().position().x, 1);
  h.Loadout(1);
  EXPECT_EQ(pp->loadoutID, 1);
  EXPECT_FLOAT_EQ(find("Marker")->transform().position().x, 2);
  EXPECT_FLOAT_EQ(find("Marker")->transform().position().z, -0.2f);
}

TEST_F(PlayerPlanesTest, PremiumPlanesJoinOnceAcrossBaseLoads) {
  open(eNation::en, true);
  const int afterFirst = Player::GetPlanesCount();
  EXPECT_EQ(afterFirst, 2 + 4);
  ASSERT_TRUE(Player::GetPlayerPlane(std::string_view("Ab__HP400")));
  const PlayerPlanePtr hp = Player::GetPlayerPlane(std::string_view("Ab__HP400"));
  EXPECT_EQ(hp->state, ePlaneState::stayInBase);
  EXPECT_FALSE(hp->HasPilots());
  EXPECT_EQ(hp->colorID, 30);
  // Six planes need two hangars.
  EXPECT_GE(Player::GetBuildingsCount(eBuilding::hangar) * Player::planesInHangar, afterFirst);
  // Loads the base again without a new career, so the four premium planes are already owned and
  // must not be added twice.
  ASSERT_TRUE(e.loadSceneNow("Hangar"));
  e.stepFrames(5);
  EXPECT_EQ(Player::GetPlanesCount(), afterFirst);
}

// The en list holds two planes and an empty entry, and owning both planes leaves no entry to stop
// at. Paging must still come to an end, keep index 0 and leave the same object on show.
TEST_F(PlayerPlanesTest, PagingAShopWithNothingToSellKeepsThePlane) {
  PlayerPlanes& h = open(eNation::en, true);
  ownPlane("HgOwnedA");
  ownPlane("HgOwnedB");
  h.StartPlaneShop(nullptr);
  eng::SceneObject* shown = PlayerPlanes::currentPlane.get();
  ASSERT_TRUE(shown);
  for (int i = 0; i < 3; ++i) {
    h.ShowNextShopPlane();
    h.ShowPrewShopPlane();
  }
  EXPECT_EQ(h.sIndex, 0);
  EXPECT_EQ(PlayerPlanes::currentPlane.get(), shown);
}

// The us list is Hg150, empty, Hg160, Hg235. With Hg160 owned, just the indices 0 and 3 can be
// shown, so paging goes 0, 3, 0 and backwards to 3 again.
TEST_F(PlayerPlanesTest, PagingSkipsOwnedAndEmptyEntriesBothWays) {
  PlayerPlanes& h = open(eNation::us, true);
  ownPlane("Hg160");
  h.StartPlaneShop(nullptr);
  EXPECT_EQ(h.sIndex, 0);
  h.ShowNextShopPlane();  // past the empty entry and the owned plane
  EXPECT_EQ(h.sIndex, 3);
  h.ShowNextShopPlane();  // wraps
  EXPECT_EQ(h.sIndex, 0);
  h.ShowPrewShopPlane();  // wraps backwards
  EXPECT_EQ(h.sIndex, 3);
  EXPECT_EQ(text("Name"), "tHg235");
  EXPECT_TRUE(find("Buy")->ownActive());
  EXPECT_FALSE(find("StateButton")->ownActive());
  h.EndPlaneShop();
  EXPECT_FALSE(find("Buy")->ownActive());
  EXPECT_TRUE(find("StateButton")->ownActive());
}

// A value counts only if the whole text can be read: "120 " with its trailing blank gives the
// default 230, not 120, and 1e99 is beyond the range of a float.
TEST_F(PlayerPlanesTest, ConfigurationReplacesOnlyReadableValues) {
  struct Case {
    const char* cap;
    const char* multiply1;
    int wantCap;
    float wantMultiply1;
  };
  const Case cases[] = {
      {"200", "1.75", 200, 1.75f},
      {"abc", "x", 230, 1.5f},      // unreadable: the defaults stay
      {"120 ", "1e99", 230, 1.5f},  // trailing junk, a number no float holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cap);
    // Without this reset the 200 of the first case would still be there in the second and pass for
    // a default.
    PlayerPlanes::resetStatics();
    GameConfig::resetStatics();
    GameConfig::isInitialized = true;
    // Filled in before open(), because the hangar takes the values over while it loads.
    GameConfig::configValues =
        ConfigValues{{"tutorialFreePlaneMaxPrice_basicMode", c.cap}, {"priceMultiply1_basicMode", c.multiply1}};
    open(eNation::us, false);
    EXPECT_EQ(PlayerPlanes::tutorialFreePlaneMaxPrice_basicMode, c.wantCap);
    EXPECT_EQ(PlayerPlanes::GetTutorialFreePlanePurchaseMaxPrice(), c.wantCap);
    EXPECT_FLOAT_EQ(PlayerPlanes::priceMultiply1_basicMode, c.wantMultiply1);
    // No case configures this second factor, so it must keep its default beside a replaced first
    // one.
    EXPECT_FLOAT_EQ(PlayerPlanes::priceMultiply2_basicMode, 1.35f);
  }
}

}  // namespace
