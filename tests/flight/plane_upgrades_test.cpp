// Upgrades of the player's plane applied once at spawn, the full set of token planes, the
// kamikaze set-up, and data sheets read from templates without creating a plane.
#include "core/player_plane.hpp"
#include "engine/scene/message.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/cannon.hpp"
#include "flight/flight_fixture.hpp"

// Spawns planes from an in-memory template, sends them SetPlayerPlane, AllUpgrades or SetKamikaze,
// and reads the resulting numbers off the body, hull, guns and bays. The fixture constructor
// registers that template, so it has to run before any spawn of it, and owned() builds the
// player's record handed to the plane. Other cases read a shipped template without spawning it,
// check template names, and count the gun sounds of one frame. Messages reach components by name,
// so this probe only needs a reflected SetColorID to catch the colour.
class ColorProbe : public eng::Component {
  ENG_COMPONENT(ColorProbe, eng::Component)
 public:
  int colorID = -1;
  void SetColorID(int id) { colorID = id; }
};
ENG_REFLECT(ColorProbe) { t.message("SetColorID", &ColorProbe::SetColorID); }

namespace {

class PlaneUpgradesTest : public FlightTest {
 protected:
  PlaneUpgradesTest() {
    Player::finishedMissions = 1;  // a first career carries no 20 mm rounds at all
    // These numbers are the base for every expectation below. The body finds its main gun through
    // object 2, while the 20 mm gun sits on a separate child. Loadout 0 holds 4 medium bombs,
    // loadout 1 holds 8 small bombs and 6 rockets.
    e.resources().registerMemory("Planes/UpgradeTest.tpl.json", R"({"objects":[
      {"id":1,"name":"UpgradeTest","layer":"Hull","components":[
        {"type":"PlaneBody","maxSpeed_kmh":180,"climbing_ms":5,"turnSpeed":4,"overdrive":4,
         "cannon":{"ref":2,"component":"Cannon"}},
        {"type":"Hull","hullType":"plane","maxHP":500,"armor":1},
        {"type":"BombBay","bombs":4,"loadout":[{"bombType":"bombMed","bombs":4},{"bombType":"bombSmall","bombs":8,"rockets":6}]},
        {"type":"RocketBay","rockets":0}]},
      {"id":2,"name":"gun","parent":1,"components":[{"type":"Cannon","shotsInSeries":10}]},
      {"id":3,"name":"gun20","parent":1,"components":[{"type":"Cannon20mm","ammo":100}]}]})");
  }
  // The loadout argument is an index into the template's loadout list, counted from 0.
  static PlayerPlane owned(std::vector<int> levels, int loadout = 0) {
    PlayerPlane p;
    p.templateID = "UpgradeTest";
    p.upgrades = std::move(levels);
    p.loadoutID = loadout;
    return p;
  }
};

TEST_F(PlaneUpgradesTest, OwnedUpgradesAreAppliedOnceAtSpawn) {
  struct Case {
    const char* what;
    std::vector<int> levels;  // enginePower, engineCooling, handling, armor, ammo, cooling
    float climbAngle;
    int overdrive, turnSpeed, armor, ammo, shotsInSeries;
  };
  // Creation derives climbAngle = 5 x 40 / 5 = 40.
  const Case cases[] = {
      {"no upgrades", {0, 0, 0, 0, 0, 0}, 40, 4, 4, 1, 100, 10},
      {"empty list reads as zero", {}, 40, 4, 4, 1, 100, 10},
      {"everything at level 5", {5, 5, 5, 5, 5, 5}, 55, 9, 9, 6, 250, 25},
      {"level 1 each", {1, 1, 1, 1, 1, 1}, 43, 5, 5, 2, 130, 13},
  };
  // In these rows a level adds 3 to the climb angle, 1 to overdrive, turn speed and armour, 30
  // rounds and 3 shots per series. Level 5 therefore gives 40 + 15 = 55 and 100 + 150 = 250.
  for (const Case& c : cases) {
    // A fresh plane for each row, because upgrades go onto a plane only once.
    PlaneBody& p = spawn("Planes/UpgradeTest");
    PlayerPlane record = owned(c.levels, 1);
    eng::sendMessage(p.object(), "SetPlayerPlane", std::any(&record));
    eng::sendMessage(p.object(), "SetPlayerPlane", std::any(&record));  // a repeat must not stack
    // Compared by address: the plane refers to the caller's record, not to a copy, so the record
    // must stay alive while it is read.
    EXPECT_EQ(p.GetPlayerPlane(), &record) << c.what;
    ASSERT_TRUE(p.hull) << c.what;
    EXPECT_FLOAT_EQ(p.climbAngle, c.climbAngle) << c.what;
    EXPECT_EQ(p.overdrive, c.overdrive) << c.what;
    EXPECT_EQ(p.turnSpeed, c.turnSpeed) << c.what;
    EXPECT_EQ(p.hull->armor, c.armor) << c.what;
    EXPECT_EQ(p.object().getComponentInChildren<Cannon20mm>(true)->ammo, c.ammo) << c.what;
    EXPECT_EQ(p.cannon->shotsInSeries, c.shotsInSeries) << c.what;
    EXPECT_EQ(p.climbing_ms, 5.0f) << "the data sheet's climb rate stays";
    // Loadout 1 replaces the 4 medium bombs and also fills the rocket bay, which the template
    // leaves at 0.
    const auto* bay = p.getComponent<BombBay>();
    EXPECT_EQ(bay->bombs, 8) << "the chosen loadout is aboard";
    EXPECT_EQ(bay->bombType, eMissile::bombSmall);
    EXPECT_EQ(p.getComponent<RocketBay>()->rockets, 6);
  }
}

TEST_F(PlaneUpgradesTest, UnknownLoadoutLoadsNothing) {
  PlaneBody& p = spawn("Planes/UpgradeTest");
  // Index 7 lies beyond the two loadouts, so the bay keeps its own 4 bombs and no loadout is
  // marked as chosen.
  PlayerPlane record = owned({}, 7);
  p.SetPlayerPlane(record);
  EXPECT_EQ(p.getComponent<BombBay>()->bombs, 4);
  EXPECT_EQ(p.getComponent<BombBay>()->loadoutID, -1);
}

TEST_F(PlaneUpgradesTest, UpgradedHandlingSetsTheBankRate) {
  PlaneBody::missionOn = true;
  PlaneBody& p = spawn("Planes/UpgradeTest");
  PlayerPlane record = owned({0, 0, 5, 0, 0, 0});
  p.SetPlayerPlane(record);
  // The bank rate is worked out per frame from the turn speed, 4 + 5 = 9 here, so frames must run
  // before it can be read.
  e.stepFrames(2);
  EXPECT_EQ(p.turnSpeed, 9);
  EXPECT_FLOAT_EQ(p.rollSpeed, 9.0f) << "the second frame reads the upgraded turn speed";
}

TEST_F(PlaneUpgradesTest, TokenPlanesGetTheFullSet) {
  PlaneBody& p = spawn("Planes/UpgradeTest");
  eng::sendMessage(p.object(), "AllUpgrades");
  // The second message must change nothing; if it stacked, the turn speed would be 14, not 9.
  eng::sendMessage(p.object(), "AllUpgrades");
  EXPECT_EQ(p.turnSpeed, 9);
  EXPECT_EQ(p.overdrive, 9);
  // The full set gives 60, not the 55 of five owned levels, while the other upgraded numbers match
  // level 5.
  EXPECT_FLOAT_EQ(p.climbAngle, 60.0f);
  EXPECT_EQ(p.hull->armor, 6);
  EXPECT_EQ(p.object().getComponentInChildren<Cannon20mm>(true)->ammo, 250);
  EXPECT_EQ(p.cannon->shotsInSeries, 25);
  EXPECT_EQ(p.getComponent<BombBay>()->bombs, 4) << "no bombs are loaded";
}

TEST_F(PlaneUpgradesTest, KamikazeWearsItsLivery) {
  PlaneBody& p = spawn("Planes/UpgradeTest");
  auto* probe = p.object().addComponent<ColorProbe>();
  eng::sendMessage(p.object(), "SetKamikaze");
  EXPECT_TRUE(p.IsKamikaze());
  EXPECT_TRUE(p.hull);
  // The probe starts at -1, so a message that never arrived would show here.
  EXPECT_EQ(probe->colorID, 450);
}

TEST_F(PlaneUpgradesTest, DataSheetsComeStraightFromTemplates) {
  auto t = e.resources().load<eng::Template>("Planes/Ab__Breguet 14");
  ASSERT_TRUE(t);
  const PlaneBody* sheet = t->getComponent<PlaneBody>();
  Player::SetAdvancedMode(true);
  EXPECT_EQ(sheet->GetPrice(), 180);
  EXPECT_GT(sheet->GetFuel(0), 0);
  EXPECT_TRUE(sheet->HaveBackCannons());
  // With no target the call still has to return a gun.
  EXPECT_NE(sheet->GetBackCannonAimingAtTarget(nullptr), nullptr);
  EXPECT_NE(sheet->GetPicture(), nullptr) << "every plane has its generated side view";
  EXPECT_EQ(HullManager::num, 0) << "reading a template creates no live plane";
  EXPECT_FALSE(PlaneManager::planes[0]);
}

TEST_F(PlaneUpgradesTest, PictureIsFoundByTheObjectNameWithoutClone) {
  // A 1x1 PNG.
  const unsigned char png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                               0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                               0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
                               0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
                               0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  // The length is passed because the data contains zero bytes; a string built from the pointer
  // alone would end at the first one.
  e.resources().registerMemory("PLANE_PICTURES/UpgradeTest.png",
                               std::string(reinterpret_cast<const char*>(png), sizeof png));
  PlaneBody& p = spawn("Planes/UpgradeTest");
  // The spawned object carries the suffix, the picture was registered without it, so the lookup
  // has to drop it.
  EXPECT_EQ(p.object().name(), "UpgradeTest(Clone)");
  EXPECT_NE(p.GetPicture(), nullptr);
}

TEST_F(PlaneUpgradesTest, TemplateIdsFromOutsideAreChecked) {
  EXPECT_EQ(PlaneBody::TemplatePath("Af__Sopwith_Camel"), std::optional<std::string>("Planes/Af__Sopwith_Camel"));
  EXPECT_EQ(PlaneBody::TemplatePath("Ab__Breguet 14"), std::optional<std::string>("Planes/Ab__Breguet 14"));
  // Each of these must give an empty optional: an empty name, an unknown plane, steps to a parent
  // directory, a backslash and a node suffix.
  for (const char* bad : {"", "NoSuchPlane", "../Scenes/menu", "Af__SE5/../../x", "Planes\\x", "Af__SE5#Node"})
    EXPECT_FALSE(PlaneBody::TemplatePath(bad)) << bad;
}

TEST_F(PlaneUpgradesTest, OnlyTwoGunSoundsStartPerFrame) {
  PlaneBody& p = spawn("Planes/UpgradeTest");
  e.step();
  int started = 0;
  // Asking and counting are separate calls: a gun that starts its sound must report it, or the
  // limit would not see it. The third gun is refused after two reports.
  for (int gun = 0; gun < 3; ++gun)
    if (p.CanPlayCannonShoot()) {
      p.OnPlayCannonShoot();
      ++started;
    }
  EXPECT_EQ(started, 2);
  e.step();
  EXPECT_TRUE(p.CanPlayCannonShoot()) << "the count returns to 0 in the late pass";
}

}  // namespace
