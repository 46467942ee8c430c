// The upgrades of the hangar's plane: which buttons fit the plane, the prices by mode, level and
// mechanic booster, what the buy window shows, and what buying with silver, gold or a token
// changes (and what a refusal leaves alone).
#include "screens/upgrades.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/premium.hpp"
#include "core/save_wrapper.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/world.hpp"
#include "missions/tutorial.hpp"
#include "screens/menu_pilots.hpp"
#include "screens/message_box.hpp"
#include "screens/player_planes.hpp"
#include "tests/core/economy_fixture.hpp"

namespace {

// A two-seater fighter with a gunner behind, a second gunner, a main gun on its data sheet, a
// 20 mm cannon and armour 1. "UpgNoGuns" has neither gun; "UpgPartsGun" carries a gun among its
// parts that the data sheet does not name.
std::string plane(const std::string& name, bool guns, bool partsGun = false) {
  // Builds the template as text: the data sheet first, then the root object, then the guns as
  // children. The figures here are the base values that the description tests count from.
  std::string body = R"({"type":"PlaneBody","myName":"t)" + name +
                     R"(","price":300,"pilotType":["fighterPilot","gunner","gunner"],"climbing_ms":4.5,
       "turnSpeed":5,"overdrive":4)";
  // This reference is what makes the gun the data sheet's own. It points at object 2, which is why
  // the gun below has to carry that id.
  if (guns) body += R"(,"cannon":{"ref":2,"component":"Cannon"})";
  body += "}";
  std::string objects = R"({"objects":[{"id":1,"name":")" + name + R"(","components":[)" + body +
                        R"(,{"type":"Hull","hullType":"plane","maxHP":400,"armor":1}]})";
  // Either flag adds the gun object, but only guns also adds the reference above. With partsGun
  // alone the Cannon is there and the data sheet does not know of it.
  if (guns || partsGun)
    objects += R"(,{"id":2,"name":"gun","parent":1,"components":[{"type":"Cannon","shotsInSeries":20}]})";
  if (guns) objects += R"(,{"id":3,"name":"gun20","parent":1,"components":[{"type":"Cannon20mm","ammo":100}]})";
  return objects + "]}";
}

// The buy window with its texts, bars and buttons, the hangar window it hides, and the panel of
// seven upgrade buttons opening it.
constexpr const char* kScene = R"({"objects":[
  {"id":1,"name":"BuyWindow","active":false,"components":[{"type":"UpgradeBuyWindow",
     "icon":{"ref":2,"component":"MeshRenderer"},"progress":{"ref":3,"component":"MeshRenderer"},
     "tm":{"ref":4,"component":"TextMesh"},"tmD":{"ref":5,"component":"TextMesh"},
     "tmP":{"ref":6,"component":"TextMesh"},"tmPs":{"ref":7,"component":"TextMesh"},
     "hangarWindow":{"ref":8},"buyButton":{"ref":9},"buyForTokenButton":{"ref":10}}]},
  {"id":2,"name":"Icon","parent":1,"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer","materials":["UI/PlaneGrid/LevelBar"]}]},
  {"id":3,"name":"Bar","parent":1,"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer","materials":["UI/PlaneGrid/LevelBar"]}]},
  {"id":4,"name":"Title","parent":1,"components":[{"type":"TextMesh"}]},
  {"id":5,"name":"Description","parent":1,"components":[{"type":"TextMesh"}]},
  {"id":6,"name":"Gold","parent":1,"components":[{"type":"TextMesh"}]},
  {"id":7,"name":"Silver","parent":1,"components":[{"type":"TextMesh"}]},
  {"id":8,"name":"HangarWindow"},
  {"id":11,"name":"Box","components":[{"type":"MessageBox","tm":{"ref":12,"component":"TextMesh"}}]},
  {"id":12,"name":"BoxText","parent":11,"components":[{"type":"TextMesh"}]},
  {"id":9,"name":"Buy","parent":1},
  {"id":10,"name":"BuyForToken","parent":1},
  {"id":20,"name":"Panel","components":[{"type":"UpgradesList","button20mm":{"ref":25},"buttonCannon":{"ref":26}}]},
  {"id":21,"name":"Up0","parent":20,"components":[{"type":"UpgradeButton","upgrade":0,"buyWindow":{"ref":1,"component":"UpgradeBuyWindow"},"progress":{"ref":31,"component":"MeshRenderer"},"icon":{"ref":41,"component":"MeshRenderer"}}]},
  {"id":22,"name":"Up1","parent":20,"components":[{"type":"UpgradeButton","upgrade":1,"buyWindow":{"ref":1,"component":"UpgradeBuyWindow"}}]},
  {"id":23,"name":"Up2","parent":20,"components":[{"type":"UpgradeButton","upgrade":2,"buyWindow":{"ref":1,"component":"UpgradeBuyWindow"}}]},
  {"id":24,"name":"Up3","parent":20,"components":[{"type":"UpgradeButton","upgrade":3,"buyWindow":{"ref":1,"component":"UpgradeBuyWindow"}}]},
  {"id":25,"name":"Up4","parent":20,"components":[{"type":"UpgradeButton","upgrade":4,"buyWindow":{"ref":1,"component":"UpgradeBuyWindow"}}]},
  {"id":26,"name":"Up5","parent":20,"components":[{"type":"UpgradeButton","upgrade":5,"buyWindow":{"ref":1,"component":"UpgradeBuyWindow"}}]},
  {"id":27,"name":"Up6","parent":20,"components":[{"type":"UpgradeButton","upgrade":6,"buyWindow":{"ref":1,"component":"UpgradeBuyWindow"}}]},
  {"id":31,"name":"Up0Bar","parent":21,"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer","materials":["UI/PlaneGrid/LevelBar"]}]},
  {"id":41,"name":"Up0Icon","parent":21,"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer","materials":["Materials/UI_Button"]}]}]})";

// The engine, the new career and the owned planes come from the economy fixture. This class adds
// the three planes and the scene, and keeps pointers to the plane and the window of the latest
// show().
class UpgradesTest : public econtest::EconomyTest {
 protected:
  UpgradesTest() {
    PlayerPlanes::resetStatics();
    e.resources().registerMemory("Planes/UpgFull.tpl.json", plane("UpgFull", true));
    e.resources().registerMemory("Planes/UpgNoGuns.tpl.json", plane("UpgNoGuns", false));
    e.resources().registerMemory("Planes/UpgPartsGun.tpl.json", plane("UpgPartsGun", false, true));
    e.resources().registerMemory("Scenes/Upgrades.scene.json", kScene);
  }
  // The shown plane is held in statics, which would otherwise carry one test's plane into the
  // next.
  ~UpgradesTest() override { PlayerPlanes::resetStatics(); }

  // A career in the mode with the plane shown in the hangar, its seats filled.
  void show(bool advanced, const std::string& id = "UpgFull") {
    // Starts a new career on each call, so anything belonging to the career, such as money,
    // boosters and the tutorial step, has to be set after show().
    newCareer(eNation::en, advanced);
    Player::finishedMissions = 1;  // a first career carries no 20 mm rounds at all
    // The load replaces the objects of an earlier show(), which is why the window pointer is
    // looked up again at the end.
    EXPECT_TRUE(e.loadSceneNow("Upgrades"));
    e.stepFrames(1);
    pp = ownPlane(id);
    pp->FillAllPilots();
    auto tpl = e.resources().load<eng::Template>("Planes/" + id);
    // A failed ASSERT leaves only show(), not the test, and window would then not be set for this
    // scene.
    ASSERT_TRUE(tpl);
    // Two separate things are needed: the instance built from the template holds the body and
    // guns, and the owned plane holds the levels and pilots.
    PlayerPlanes::currentPlane = e.world().instantiate(*tpl);
    PlayerPlanes::playerPlane = pp;
    window = find("BuyWindow")->getComponent<UpgradeBuyWindow>();
  }

  // Writes the level straight into the plane, with no payment, limit or save, so a test can start
  // from any level.
  void setLevel(eUpgrade u, int level) { pp->upgrades[static_cast<std::size_t>(u)] = level; }

  void open(eUpgrade u) {
    // Goes to the window directly instead of through an UpgradeButton, so upgrades whose button is
    // hidden can be opened too.
    window->SetUpgrade(u, nullptr);
    e.stepFrames(1);
  }

  // The first object of that name, shown or not.
  eng::SceneObject* find(const std::string& name) {
    // The walk does not stop at a match, so the test on found is what keeps the first one. Null
    // comes back for an unknown name, and text() and shown() use the result unchecked.
    eng::SceneObject* found = nullptr;
    e.world().forEachObject([&](eng::SceneObject& o) {
      if (!found && o.name() == name) found = &o;
    });
    return found;
  }
  std::string text(const std::string& name) { return find(name)->getComponent<eng::TextMesh>()->text(); }
  // Looks at the object's own flag only, so a button inside a closed window still counts as shown
  // unless it was switched off itself.
  bool shown(const std::string& name) { return find(name)->ownActive(); }
  // The bar carries its level in the alpha of its material's colour, at 0.2 a level: 0.6 is level
  // 3.
  static float barAlpha(eng::SceneObject* bar) { return bar->getComponent<eng::Renderer>()->material()->color().a; }

  PlayerPlanePtr pp;
  UpgradeBuyWindow* window = nullptr;
};

TEST_F(UpgradesTest, PricesFollowModeLevelAndMechanicBooster) {
  // The gold flag says which currency is paid, and both prices are checked whichever it is. In
  // basic mode the early levels are paid in gold although a silver price is still worked out.
  struct Case {
    bool advanced;
    int level;
    bool mechanic;
    bool gold;
    int silver, goldPrice;
  };
  // Silver rises by 20 a level: 50, 70, 90. From level 3 there is no silver price and gold is 15,
  // then 20. In basic mode the early gold price is a tenth of the silver: 5, 7, 9. The mechanic
  // halves and drops the fraction, so 15 becomes 7 and 5 becomes 2.
  const Case cases[] = {
      {true, 0, false, false, 50, 0}, {true, 1, false, false, 70, 0}, {true, 2, false, false, 90, 0},
      {true, 3, false, true, 0, 15},  {true, 4, false, true, 0, 20},  {true, 0, true, false, 25, 0},
      {true, 2, true, false, 45, 0},  {true, 3, true, true, 0, 7},    {true, 4, true, true, 0, 10},
      {false, 0, false, true, 50, 5}, {false, 1, false, true, 70, 7}, {false, 2, false, true, 90, 9},
      {false, 3, false, true, 0, 15}, {false, 0, true, true, 25, 2},  {false, 2, true, true, 45, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.advanced ? "advanced" : "basic") << " level " << c.level
                                    << (c.mechanic ? " with mechanic" : ""));
    // Comes before show(), so the booster of an earlier case does not halve the prices of the next
    // one.
    econtest::resetEconomyStatics();
    show(c.advanced);
    if (c.mechanic) Premium::AddBooster(eBooster::mechanic, 60);
    // The level is written before the window opens, since opening is what fills in the prices and
    // the bar.
    setLevel(eUpgrade::engineCooling, c.level);
    open(eUpgrade::engineCooling);
    EXPECT_EQ(window->UseGold(), c.gold);
    EXPECT_EQ(window->PriceSilver(), c.silver);
    EXPECT_EQ(window->PriceGold(), c.goldPrice);
    // The shown price is the one that will be paid, in the text of its currency only.
    const std::string paid = std::to_string(c.gold ? c.goldPrice : c.silver);
    EXPECT_EQ(shown("Gold"), c.gold);
    EXPECT_EQ(shown("Silver"), !c.gold);
    EXPECT_EQ(text(c.gold ? "Gold" : "Silver"), paid);
    EXPECT_FLOAT_EQ(barAlpha(find("Bar")), 0.2f * static_cast<float>(c.level));
  }
}

TEST_F(UpgradesTest, BuyButtonsByLevelAndToken) {
  // One career serves all the cases here; only the level and the tokens change between them.
  show(true);
  struct Case {
    int level;
    bool token;
    bool buy, buyForToken;
  };
  const Case cases[] = {
      {4, false, true, false}, {4, true, true, true}, {5, true, false, false}, {5, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << (c.token ? " with token" : ""));
    // Each call takes one token and returns false once none is left, so the loop empties the stock
    // whatever earlier cases added.
    while (Premium::RemoveToken(eToken::upgrade)) {
    }
    if (c.token) Premium::AddToken(eToken::upgrade);
    setLevel(eUpgrade::armor, c.level);
    open(eUpgrade::armor);
    // Level 5 is the last, so both buttons go away there, even with a token in hand.
    EXPECT_EQ(shown("Buy"), c.buy);
    EXPECT_EQ(shown("BuyForToken"), c.buyForToken);
  }
  // Opening the window put the hangar's own window away.
  EXPECT_FALSE(shown("HangarWindow"));
}

TEST_F(UpgradesTest, DescriptionShowsValueAndNextStep) {
  show(true);
  // Each value is the base plus the level times the step. Engine power: 4.5 + 1 = 5.5; engine
  // cooling: 4 + 2 = 6; armour: (1 + 1) times 10 % = 20 %; 20 mm rounds: 100 + 2 × 30 = 160; main
  // gun: 20 × 0.15 s = 3 s, and 1 more makes 4.
  struct Case {
    eUpgrade kind;
    int level;
    std::string tail;       // what the description ends with
    std::string titleTail;  // what the title ends with
  };
  // climbing 4.5, overdrive 4, turnSpeed 5 (step 2), armour 1, 100 rounds (step 30), and 20 shots of the
  // main gun, which the flight model fires every 0.15 s.
  const Case cases[] = {
      {eUpgrade::enginePower, 1, "5.5m/s + 1m/s", ""}, {eUpgrade::engineCooling, 2, "6s + 1s", ""},
      {eUpgrade::handling, 1, "27°/s + 2°/s", ""},     {eUpgrade::armor, 1, Trl::Get("tNextUpgrade") + " +10%", " 20%"},
      {eUpgrade::cannonAmmp20mm, 2, "160 + 30", ""},   {eUpgrade::cannonCooling, 1, "4s + 1s", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    setLevel(c.kind, c.level);
    open(c.kind);
    // The text keys end in the number of the upgrade kind, so the order of the enum ties the code
    // to the translations.
    const std::string k = std::to_string(static_cast<int>(c.kind));
    EXPECT_EQ(text("Description"), Trl::Get("tUpgradeD_" + k) + "\n" + c.tail);
    // Only armour puts its present value into the title; for the other kinds titleTail is empty
    // and the title has to match exactly.
    EXPECT_EQ(text("Title"), Trl::Get("tUpgrade_" + k) + c.titleTail);
    // At the last level only the description stays: there is no next step.
    setLevel(c.kind, 5);
    open(c.kind);
    // The line feed stays although nothing follows it, so the comparison has to include it.
    EXPECT_EQ(text("Description"), Trl::Get("tUpgradeD_" + k) + "\n");
  }
}

TEST_F(UpgradesTest, BasicModeTakesItsOwnDescriptionWhenThereIsOne) {
  // A new plane has no upgrades yet, so the values below are the bare ones: climbing 4.5 and
  // overdrive 4.
  show(false);
  (void)Trl::Get("tUpgrade_0");
  (*Trl::data)["tUpgradeD_0_basicMode"] = "simple words";
  // The basic text is looked up for each kind by adding a suffix to the usual key. Only kind 0 was
  // given one, so the next upgrade opened falls back to the ordinary text. The values behind it
  // are added either way.
  open(eUpgrade::enginePower);
  EXPECT_EQ(text("Description"), "simple words\n4.5m/s + 1m/s");
  open(eUpgrade::engineCooling);  // no basic text of its own
  EXPECT_EQ(text("Description"), Trl::Get("tUpgradeD_1") + "\n4s + 1s");
}

TEST_F(UpgradesTest, CrewSkillListsTheFirstGunnerSeatOnly) {
  show(false);
  // Seat 0 is the fighter pilot and seat 1 the first of two gunners. The third seat is not read,
  // since it must not appear in the list.
  const PilotPtr fighter = Player::GetPilot(pp->GetPilotID(0));
  const PilotPtr gunner = Player::GetPilot(pp->GetPilotID(1));
  ASSERT_TRUE(fighter && gunner);
  const int fs = fighter->GetSkill(ePilotSkill::fighterPilot);
  const int gs = gunner->GetSkill(ePilotSkill::gunner);
  // The value after the last real upgrade opens the crew's page, whose text keys carry the number
  // 6.
  open(eUpgrade::num);
  // Each skill is shown one lower than stored and not below zero: 3 shows as 2, and both 1 and 0
  // show as 0. The last digit of a key is not the seat number: the gunner in seat 1 uses 2.
  const std::string crew =
      Trl::Get("tUpgradeD_6_0") + " " + TrainButton::GetSkillValueText(ePilotSkill::fighterPilot, std::max(fs - 1, 0)) +
      "\n" + Trl::Get("tUpgradeD_6_2") + " " + TrainButton::GetSkillValueText(ePilotSkill::gunner, std::max(gs - 1, 0));
  const std::string d = text("Description");
  // Guards the subtraction in the next line, which would wrap around to a huge start position if
  // the description were shorter than the crew text.
  ASSERT_GE(d.size(), crew.size());
  EXPECT_EQ(d.substr(d.size() - crew.size()), crew);
  // Two crew lines after the kind's own description line.
  const std::string base = Trl::Get("tUpgradeD_6") + "\n";
  // One line feed means two crew lines. A line for the second gunner would add another.
  EXPECT_EQ(std::count(d.begin() + static_cast<std::ptrdiff_t>(base.size()), d.end(), '\n'), 1);

  // An empty first seat is left out; the gunner's line still opens with its line feed.
  const int pilot0 = pp->GetPilotID(0);
  // A pilot id of -1 empties the seat. The old id is kept above so the crew can be restored at the
  // end.
  pp->SetPilot(0, -1);
  open(eUpgrade::num);
  EXPECT_EQ(text("Description"), Trl::Get("tUpgradeD_6") + "\n\n" + Trl::Get("tUpgradeD_6_2") + " " +
                                     TrainButton::GetSkillValueText(ePilotSkill::gunner, std::max(gs - 1, 0)));
  pp->SetPilot(0, pilot0);
}

TEST_F(UpgradesTest, BuyingWithCurrencyPaysRaisesAndSaves) {
  show(true);
  // Adding the difference sets the balance to exactly 100, whatever the career began with; the
  // amount may be negative.
  Player::AddGold(100 - Player::GetGold());
  Player::AddSilver(100 - Player::GetSilver());
  // Level 2 is the last one paid in silver in advanced mode, so the two clicks below cross over to
  // gold: 100 - 90 leaves 10 silver, then 100 - 15 leaves 85 gold.
  setLevel(eUpgrade::handling, 2);
  open(eUpgrade::handling);
  // Taken before the purchase, so the later comparison shows that the new level and balance are
  // part of what is saved.
  const std::string before = Player::GetSaveString();
  window->Click();
  EXPECT_EQ(pp->GetUpgrade(eUpgrade::handling), 3);
  EXPECT_EQ(Player::GetSilver(), 10);
  EXPECT_EQ(Player::GetGold(), 100);
  // The window shows the new level and the next price at once, and the change is stored.
  EXPECT_FLOAT_EQ(barAlpha(find("Bar")), 0.6f);
  EXPECT_EQ(text("Gold"), "15");
  EXPECT_NE(Player::GetSaveString(), before);
  EXPECT_TRUE(SaveWrapper::HasKey(Player::GetSaveKey()));

  // The window stays open after a purchase and sells the next level without being opened again.
  window->Click();
  EXPECT_EQ(pp->GetUpgrade(eUpgrade::handling), 4);
  EXPECT_EQ(Player::GetGold(), 85);
}

TEST_F(UpgradesTest, ShortOfMoneyChangesNothing) {
  struct Case {
    int level;
    int gold, silver;
    const char* message;
  };
  // Each case is one short of its price: 14 gold against 15, and 69 silver against 70. There is
  // plenty of the other currency, so a purchase falling back on it would be noticed.
  const Case cases[] = {{3, 14, 1000, "t_NotEnoughGold"}, {1, 1000, 69, "t_NoSilver"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A new career for each case, so the level and money of the first do not reach the second.
    show(true);
    Player::AddGold(c.gold - Player::GetGold());
    Player::AddSilver(c.silver - Player::GetSilver());
    setLevel(eUpgrade::enginePower, c.level);
    open(eUpgrade::enginePower);
    window->Click();
    EXPECT_EQ(pp->GetUpgrade(eUpgrade::enginePower), c.level);
    EXPECT_EQ(Player::GetGold(), c.gold);
    EXPECT_EQ(Player::GetSilver(), c.silver);
    EXPECT_TRUE(MessageBox::IsOpen());
    // The box adds two line feeds after the message, so the whole text is compared with them.
    EXPECT_EQ(text("BoxText"), Trl::Get(c.message) + "\n\n");
  }
}

TEST_F(UpgradesTest, TutorialUpgradeStepGivesTheSilver) {
  struct Case {
    int step;
    int level;
  };
  // The two steps lie next to each other, so the gift is tied to step 55 alone and not to all
  // steps from there on.
  const Case cases[] = {{55, 1}, {56, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    show(true);
    // Takes away all the silver, so without the gift the upgrade at 50 silver has to be refused.
    Player::AddSilver(-Player::GetSilver());
    Tutorial::SetStep(c.step);
    open(eUpgrade::engineCooling);
    window->Click();
    EXPECT_EQ(pp->GetUpgrade(eUpgrade::engineCooling), c.level);
    // Zero in both cases: at step 55 the gift is used up by the purchase, and at step 56 nothing
    // was given.
    EXPECT_EQ(Player::GetSilver(), 0);
  }
}

TEST_F(UpgradesTest, TokenUpgradeNeedsAToken) {
  show(true);
  // Kept to show at the end that the token paid for the upgrade and no gold went with it; at level
  // 4 the ordinary price would be 20.
  const int gold = Player::GetGold();
  setLevel(eUpgrade::armor, 4);
  open(eUpgrade::armor);
  // No token has been added yet, so the call has to leave the level at 4.
  window->UpgradeByToken();
  EXPECT_EQ(pp->GetUpgrade(eUpgrade::armor), 4);
  Premium::AddToken(eToken::upgrade);
  window->UpgradeByToken();
  EXPECT_EQ(pp->GetUpgrade(eUpgrade::armor), 5);
  EXPECT_FALSE(Premium::HasToken(eToken::upgrade));
  EXPECT_EQ(Player::GetGold(), gold);
  // At the last level a token is not spent.
  Premium::AddToken(eToken::upgrade);
  // The limit has to be tested before the token is taken; in the other order the token would be
  // lost for nothing.
  window->UpgradeByToken();
  EXPECT_TRUE(Premium::HasToken(eToken::upgrade));
}

TEST_F(UpgradesTest, WeaponUpgradesNeedTheWeapon) {
  struct Case {
    const char* plane;
    bool shows20mm, showsCooling;
  };
  // A gun only among the parts is not the data sheet's gun: neither shown nor bought.
  const Case cases[] = {{"UpgFull", true, true}, {"UpgNoGuns", false, false}, {"UpgPartsGun", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plane);
    show(true, c.plane);
    // Enough for the purchases below, so a refusal can come only from the missing weapon and not
    // from the price.
    Player::AddSilver(1000);
    // Gives the panel a frame with the new plane, so its two weapon buttons are set before they
    // are looked at.
    e.stepFrames(1);
    EXPECT_EQ(shown("Up4"), c.shows20mm);
    EXPECT_EQ(shown("Up5"), c.showsCooling);
    // The window is opened even where the button is hidden, so the purchase itself has to check
    // for the weapon.
    for (eUpgrade u : {eUpgrade::cannonAmmp20mm, eUpgrade::cannonCooling}) {
      open(u);
      window->Click();
      Premium::AddToken(eToken::upgrade);
      window->UpgradeByToken();
      const bool fits = u == eUpgrade::cannonAmmp20mm ? c.shows20mm : c.showsCooling;
      // A plane with the weapon gains one level from the silver and one from the token, which
      // makes 2. Without it both ways are refused and the level stays at 0.
      EXPECT_EQ(pp->GetUpgrade(u), fits ? 2 : 0) << static_cast<int>(u);
    }
  }
}

TEST_F(UpgradesTest, ButtonShowsLevelAndOpensWindowWithItsIcon) {
  show(true);
  setLevel(eUpgrade::enginePower, 3);
  // The button reads the plane's level during the frame, so the bar is right only after a step.
  e.stepFrames(1);
  eng::SceneObject* button = find("Up0");
  EXPECT_FLOAT_EQ(barAlpha(find("Up0Bar")), 0.6f);
  button->getComponent<UpgradeButton>()->Click();
  EXPECT_TRUE(find("BuyWindow")->ownActive());
  EXPECT_EQ(window->upgrade, eUpgrade::enginePower);
  // Compares the shared materials themselves, not their looks: the window has to use the very
  // material of the button that opened it.
  const auto iconMat = find("Icon")->getComponent<eng::Renderer>()->sharedMaterial();
  ASSERT_TRUE(iconMat);
  EXPECT_EQ(iconMat, find("Up0Icon")->getComponent<eng::Renderer>()->sharedMaterial());

  // Another plane in the hangar: the buttons take it in the next frame.
  auto other = ownPlane("UpgFull");
  PlayerPlanes::playerPlane = other;
  e.stepFrames(1);
  EXPECT_FLOAT_EQ(barAlpha(find("Up0Bar")), 0.0f);
}

}  // namespace
