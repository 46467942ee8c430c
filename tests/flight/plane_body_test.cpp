// The plane data sheet read from templates: price in both modes, names, the sortie fuel from
// speed, climb, hit points and weapons, and the built-in plane templates themselves.
#include "flight/plane_body.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/res/template.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/cannon.hpp"
#include "flight/hull.hpp"

namespace {

// Fixture shared by the tests below. The play mode and the translation table are static, so they
// are reset on both sides of each test and a test can change them freely without undoing it.
class PlaneBodyTest : public ::testing::Test {
 protected:
  PlaneBodyTest() : e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}) {
    Player::resetStatics();
    Trl::resetStatics();
  }
  ~PlaneBodyTest() override {
    Player::resetStatics();
    Trl::resetStatics();
  }
  // Registers the JSON under the resource name with its suffix, then loads it by the bare path.
  // The returned reference points into the loaded template, so it stays valid only because the
  // template is put in kept.
  const PlaneBody& body(const std::string& path, const std::string& json) {
    e.resources().registerMemory(path + ".tpl.json", json);
    auto t = e.resources().load<eng::Template>(path);
    EXPECT_TRUE(t);
    kept.push_back(t);
    return *t->getComponent<PlaneBody>();
  }
  eng::TestEngine e;
  // Declared after the engine, so it is destroyed first and the templates are released while the
  // engine still exists.
  std::vector<std::shared_ptr<eng::Template>> kept;
};

// A plane of 500 HP, climb 5, top speed 40 m/s: the flight part is (25 + 80) x 1 = 105.
std::string fuelPlane(const std::string& stores, const std::string& objects = "", const std::string& gun = "") {
  // The arguments are spliced in as raw text. Each non-empty one must begin with a comma: gun adds
  // fields to the PlaneBody, stores adds components after the Hull, and objects adds entries after
  // the plane, which has id 1.
  return R"({"objects":[{"id":1,"name":"P","components":[
      {"type":"PlaneBody","climbing_ms":5,"maxSpeed":40)" +
         gun + R"(},
      {"type":"Hull","maxHP":500})" +
         stores + "]}" + objects + "]}";
}

}  // namespace

TEST_F(PlaneBodyTest, PriceIsRoundedDownToTensInTheBasicMode) {
  const PlaneBody& b = body("Planes/Priced", R"({"objects":[{"id":1,"name":"P","components":[
      {"type":"PlaneBody","price":1234}]}]})");
  Player::SetAdvancedMode(true);
  EXPECT_EQ(b.GetPrice(), 1234);
  Player::SetAdvancedMode(false);
  EXPECT_EQ(b.GetPrice(), 1230);
  // A bare component is enough here, since the price is set directly. The mode is still basic from
  // the lines above, so 990 stays as it is and 9 drops to 0.
  PlaneBody round;
  round.price = 990;
  EXPECT_EQ(round.GetPrice(), 990);
  round.price = 9;
  EXPECT_EQ(round.GetPrice(), 0);
}

TEST_F(PlaneBodyTest, ShortNameFallsBackToTheFullName) {
  // Only the Camel has a "_S" entry. The Pup must therefore fall back to its full name, and a key
  // with no entry at all comes back unchanged.
  Trl::data = std::unordered_map<std::string, std::string>{
      {"tCamel", "Sopwith Camel"}, {"tCamel_S", "Camel"}, {"tPup", "Sopwith Pup"}};
  Trl::initialized = true;
  PlaneBody camel, pup, unknown;
  camel.myName = "tCamel";
  pup.myName = "tPup";
  unknown.myName = "tNoSuchPlane";
  EXPECT_EQ(camel.GetPlaneName(), "Sopwith Camel");
  EXPECT_EQ(camel.GetPlaneNameShort(), "Camel");
  EXPECT_EQ(pup.GetPlaneNameShort(), "Sopwith Pup");
  EXPECT_EQ(unknown.GetPlaneNameShort(), "tNoSuchPlane");
}

TEST_F(PlaneBodyTest, SortieFuelFollowsTheStoresAndGunsAboard) {
  struct Case {
    const char* what;
    std::string json;
    int fuel;
  };
  // Each sum is the 105 of the bare plane plus its stores. Two torpedoes add 160 and six rockets
  // 12, but the same six rockets add nothing beside a bomb bay. Three 20 mm barrels add 18 and the
  // two barrels of the main gun 8. The main gun is the one the plane's cannon reference names
  // (object 3), so the last case, with no reference, stays at 105.
  const Case cases[] = {
      {"no stores", fuelPlane(""), 105},
      {"bomb bay: 15 per bomb aboard, rockets ignored",
       fuelPlane(R"(,{"type":"BombBay","bombs":4},{"type":"RocketBay","rockets":6})"), 105 + 60},
      {"torpedo bay and rockets", fuelPlane(R"(,{"type":"TorpedoBay","torpedos":2},{"type":"RocketBay","rockets":6})"),
       105 + 160 + 12},
      {"20 mm cannon on a child and the main gun",
       fuelPlane("", R"(,{"id":2,"name":"c20","parent":1,"components":[{"type":"Cannon20mm","barrelsCount":3}]},
                        {"id":3,"name":"gun","parent":1,"components":[{"type":"Cannon","barrelsCount":2}]})",
                 R"(,"cannon":{"ref":3,"component":"Cannon"})"),
       105 + 18 + 8},
      {"a gun that is not the main gun does not count",
       fuelPlane("", R"(,{"id":3,"name":"gun","parent":1,"components":[{"type":"Cannon","barrelsCount":2}]})"), 105},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The counter gives each case its own resource path, so no case can pick up the template of an
    // earlier one.
    const PlaneBody& b = body("Planes/Fuel" + std::to_string(n++), c.json);
    EXPECT_EQ(b.GetFuel(0), c.fuel) << c.what;
    EXPECT_EQ(b.GetFuel(5), c.fuel) << c.what << ": the loadout id does not enter it";
  }
}

TEST_F(PlaneBodyTest, HitPointsScaleTheFlightPart) {
  // (3 x 5 + 2 x 45) x 430 / 500 = 105 x 0.86 = 90.3 -> 90: a fraction of the hull, not whole 500s.
  const PlaneBody& b = body("Planes/Light", R"({"objects":[{"id":1,"name":"P","components":[
      {"type":"PlaneBody","climbing_ms":3,"maxSpeed":45},{"type":"Hull","maxHP":430}]}]})");
  EXPECT_EQ(b.GetFuel(0), 90);
  // Without a Hull there are no hit points to scale by, so the result is 0 and not the unscaled
  // 105.
  const PlaneBody& noHull = body("Planes/NoHull", R"({"objects":[{"id":1,"name":"P","components":[
      {"type":"PlaneBody","climbing_ms":3,"maxSpeed":45}]}]})");
  EXPECT_EQ(noHull.GetFuel(0), 0);
}

// Every plane a career starts with, owns as a premium plane or can buy: a loadable template
// with a consistent data sheet and translated names.
TEST_F(PlaneBodyTest, BuiltInPlaneTemplates) {
  namespace fs = std::filesystem;
  // The minimum set. Other planes found in the folder go through the same checks.
  const std::vector<std::string> required = {
      "Af__Airco_DH2", "Ab__Breguet 14", "Af__Sikorsky_S16", "Cf__Fokker_EI",     "Cb__Gotha_GV",  "Af__SE5",
      "Af__Triplane",  "Af__Airco_DH4",  "Ab__HP400",        "Af__Sopwith_Snipe", "Af__Airco_DH5", "Af__Airco_DH9",
      "Ab__Sikorsky",  "Cf__Junkers_DI", "Cf__Fokker_DrI",   "Cf__Fokker_DVIII",  "Cb__Staaken"};
  std::vector<std::string> ids;
  for (const auto& entry : fs::directory_iterator(fs::path(AERODROME_CONTENT_DIR) / "Planes")) {
    const std::string file = entry.path().filename().string();
    const std::string suffix = ".tpl.json";
    // The token squadrons' spawners share the folder (their paths are "PLANES/...Squadron...").
    if (file.find("Squadron") != std::string::npos) continue;
    // The size test comes first because the subtraction would wrap around for a name shorter than
    // the suffix. "Af__SE5.tpl.json" has 16 characters, less 9 for the suffix, which leaves the 7
    // of "Af__SE5".
    if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
      ids.push_back(file.substr(0, file.size() - suffix.size()));
  }
  for (const auto& r : required) EXPECT_NE(std::find(ids.begin(), ids.end(), r), ids.end()) << r;

  std::vector<std::string> problems;
  // Gathers what the resources report over all the loads, so a template that loads but raises a
  // problem still fails the test at the end.
  e.resources().setProblemSink(&problems);
  for (const std::string& id : ids) {
    SCOPED_TRACE(id);
    // The folder on disk is "Planes", so this load also relies on resource paths ignoring letter
    // case.
    auto t = e.resources().load<eng::Template>("PLANES/" + id);
    ASSERT_TRUE(t);
    const auto* b = t->getComponent<PlaneBody>();
    const auto* hull = t->getComponent<Hull>();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(t->root().name(), id);
    EXPECT_EQ(hull->hullType, eHull::plane);
    EXPECT_GT(hull->maxHP, 0);
    EXPECT_GT(b->price, 0);
    EXPECT_GE(b->pilotType.size(), 1u);
    EXPECT_LE(b->pilotType.size(), 5u);
    // The stored top speed is what a live plane derives from the data sheet's km/h.
    EXPECT_EQ(b->maxSpeed, static_cast<int>(static_cast<float>(b->maxSpeed_kmh) * 1.16f / 3.6f));
    // The first seat decides the kind of plane, and with it the radar mark.
    const bool bomber = b->pilotType.front() == ePilotSkill::bomberPilot;
    EXPECT_EQ(hull->radarType, bomber ? eRadarType::diamond : eRadarType::triangle);
    if (const auto* bay = t->getComponent<BombBay>()) {
      ASSERT_FALSE(bay->loadout.empty());
      EXPECT_EQ(bay->bombs, bay->loadout.front().bombs) << "the sheet shows the first loadout";
    }
    for (const auto& gun : b->backCannons) EXPECT_TRUE(gun) << "every rear gun reference resolves";
    for (const auto* gun : t->root().getComponentsInChildren<Cannon>(true))
      EXPECT_FLOAT_EQ(gun->audioDist, 400.0f) << "all guns are heard from the same distance";
    // Checked key by key because a missing "_S" entry would otherwise be hidden by the fallback to
    // the full name.
    for (const char* suffix : {"", "_S", "_D"}) EXPECT_TRUE(Trl::Has(b->myName + suffix)) << b->myName << suffix;
    EXPECT_GT(b->GetFuel(0), 0);
  }
  e.resources().setProblemSink(nullptr);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
}
