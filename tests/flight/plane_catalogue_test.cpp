// Every plane id the game hands out names a built-in plane: a new career's fighter and bomber,
// the token planes of every nation, the kamikaze plane, and the planes a user mission may give.
// Campaigns carry these ids between players, so an id that does not resolve to a template with
// a model and a usable data sheet leaves a plane that cannot be shown, bought or flown.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "core/career_fixture.hpp"
#include "core/premium.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/model.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/message.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/cannon.hpp"
#include "flight/flight_fixture.hpp"

namespace {

// Ids of the planes whose lists have no table in the code yet, spelled as the campaigns that
// use them spell them (blanks and odd spellings included): the user mission editor's planes of
// each campaign nation and the premium planes of the hangar.
const std::map<std::string, std::vector<std::string>> kListsNotInCodeYet = {
    {"mission editor, en",
     {"Af__Airco_DH2", "Af__SPAD", "Af__Nieuport_17", "Af__Bristol_M1", "Af__Bristol_F2", "Af__CAMEL", "Af__SE5",
      "Af__Triplane", "Af__Airco_DH4", "Ab__Breguet 14", "Ab__Airco_DH10", "Ab__HP400"}},
    {"mission editor, ger",
     {"Cf__Fokker_EI", "Cf__AGO_CI", "Cf__Albatros_DII", "Cf__Phalz_DIII", "Cf__Albatros_CIII", "Cf__Fokker_DVII",
      "Cf__Fokker_DVIII", "Cf__Fokker_DrI", "Cf__Junkers_DI", "Cb__Gotha_GV", "Cb__Fried_GIII", "Cb__Staaken"}},
    {"mission editor, rus",
     {"Af__Sikorsky_S16", "Af__SPAD", "Af__Nieuport_17", "Af__Bristol_M1", "Af__Bristol_F2", "Af__CAMEL",
      "Af__Sopwith_Snipe", "Af__Airco_DH5", "Af__Airco_DH9", "Ab__Breguet 14", "Ab__Airco_DH10", "Ab__Sikorsky"}},
    {"premium planes, en", {"Af__SE5", "Af__Triplane", "Af__Airco_DH4", "Ab__HP400"}},
    {"premium planes, rus", {"Af__Sopwith_Snipe", "Af__Airco_DH5", "Af__Airco_DH9", "Ab__Sikorsky"}},
    {"premium planes, ger", {"Cf__Junkers_DI", "Cf__Fokker_DrI", "Cf__Fokker_DVIII", "Cb__Staaken"}},
};

struct NamedPlane {
  std::string id;
  std::string source;  // the table that names it
};

class PlaneCatalogueTest : public FlightTest {
 protected:
  PlaneCatalogueTest() { careertest::resetCareerStatics(); }
  ~PlaneCatalogueTest() override { careertest::resetCareerStatics(); }

  // The planes a new career of each nation starts with, read from the career it makes.
  static std::vector<NamedPlane> startPlanes() {
    std::vector<NamedPlane> out;
    for (eNation n : {eNation::us, eNation::en, eNation::rus, eNation::ger, eNation::jap}) {
      Player::SetAdvancedMode(true);
      Player::SetNation(n);
      const std::string nation = Player::GetNationID(n);
      for (int i = 0; i < Player::GetPlanesCount(); ++i)
        out.push_back({Player::GetPlayerPlane(i)->templateID, "start planes, " + nation});
    }
    careertest::resetCareerStatics();
    return out;
  }

  // The token planes of every nation and the kamikaze plane, as the mission asks for them.
  static std::vector<NamedPlane> tokenPlanes() {
    std::vector<NamedPlane> out;
    out.reserve(Premium::planes.size() + 1);
    for (const std::string& id : Premium::planes) out.push_back({id, "token planes"});
    out.push_back({Premium::GetTokenPlane(static_cast<int>(eToken::useKamikaze)), "kamikaze plane"});
    return out;
  }

  static std::vector<NamedPlane> allNamedPlanes() {
    std::vector<NamedPlane> out = startPlanes();
    for (NamedPlane& p : tokenPlanes()) out.push_back(std::move(p));
    for (const auto& [source, ids] : kListsNotInCodeYet)
      for (const std::string& id : ids) out.push_back({id, source});
    return out;
  }
};

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Template files of the built-in planes, by their id in lower case (resources ignore case).
std::multimap<std::string, std::string> templateFilesByLowerId() {
  std::multimap<std::string, std::string> files;
  const std::string suffix = ".tpl.json";
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(AERODROME_CONTENT_DIR) / "Planes")) {
    const std::string file = entry.path().filename().string();
    if (file.size() > suffix.size() && file.ends_with(suffix))
      files.emplace(lower(file.substr(0, file.size() - suffix.size())), file);
  }
  return files;
}

TEST_F(PlaneCatalogueTest, TheGameTablesAreReadFromTheCode) {
  // A broken table read (an empty career, a missing nation) would leave the tests below
  // checking nothing.
  const auto start = startPlanes();
  EXPECT_EQ(start.size(), 10u) << "a fighter and a bomber for each of five nations";
  const auto tokens = tokenPlanes();
  ASSERT_EQ(tokens.size(), 21u) << "four per nation and the kamikaze plane";
  EXPECT_EQ(tokens.back().id, "Jf__Ki43_Kamikaze");
  for (const auto& p : tokens) EXPECT_FALSE(p.id.empty()) << p.source;
}

// Checks one named plane; a fault ends the checks of that plane only.
void checkNamedPlane(eng::Resources& resources, const std::multimap<std::string, std::string>& files,
                     const NamedPlane& named) {
  const std::string& id = named.id;
  SCOPED_TRACE(id + " (" + named.source + ")");

  // One template answers to the id: exactly its own file, and no other file that differs
  // only in letter case and could be found instead.
  ASSERT_EQ(files.count(lower(id)), 1u);
  EXPECT_EQ(files.find(lower(id))->second, id + ".tpl.json") << "the file is spelled as the id";
  ASSERT_EQ(PlaneBody::TemplatePath(id), std::optional<std::string>("Planes/" + id));
  // The career loads "PLANES/<id>", the hangar and the mission "Planes/<id>".
  auto t = resources.load<eng::Template>("PLANES/" + id);
  ASSERT_TRUE(t);
  EXPECT_EQ(resources.load<eng::Template>("Planes/" + id), t);
  EXPECT_EQ(t->root().name(), id) << "the object name is what the plane picture is looked up by";

  // The data sheet.
  const auto* b = t->getComponent<PlaneBody>();
  const auto* hull = t->getComponent<Hull>();
  ASSERT_NE(b, nullptr);
  ASSERT_NE(hull, nullptr);
  EXPECT_EQ(hull->hullType, eHull::plane);
  EXPECT_GT(hull->maxHP, 0);
  EXPECT_GE(hull->armor, 0);
  EXPECT_LE(hull->armor, 10);
  EXPECT_NE(b->myName, PlaneBody().myName) << "a name key of its own, not the component's default";
  EXPECT_GT(b->price, 0);
  EXPECT_GE(b->overdrive, 1);
  EXPECT_LE(b->overdrive, 10);
  ASSERT_GE(b->pilotType.size(), 1u);
  EXPECT_LE(b->pilotType.size(), 5u);
  EXPECT_GE(b->maxSpeed_kmh, 100);
  EXPECT_LE(b->maxSpeed_kmh, 1000);
  EXPECT_EQ(b->maxSpeed, static_cast<int>(static_cast<float>(b->maxSpeed_kmh) * 1.16f / 3.6f));
  EXPECT_GT(b->climbing_ms, 0.0f);
  EXPECT_LE(b->climbing_ms, 30.0f);
  EXPECT_GE(b->turnSpeed, 2) << "1 would be a plane that never banks";
  EXPECT_LE(b->turnSpeed, 15);
  EXPECT_GE(b->zoom, 8.0f);
  EXPECT_LE(b->zoom, 40.0f);
  EXPECT_GT(b->GetFuel(0), 0);

  // The guns and stores the seats need.
  for (const auto& gun : b->backCannons) EXPECT_TRUE(gun) << "every rear gun reference resolves";
  const ePilotSkill first = b->pilotType.front();
  const bool hasGunnerSeat =
      std::find(b->pilotType.begin(), b->pilotType.end(), ePilotSkill::gunner) != b->pilotType.end();
  if (first == ePilotSkill::fighterPilot) {
    EXPECT_TRUE(b->HasCannon()) << "a fighter pilot has a gun to fire";
  }
  if (hasGunnerSeat) {
    EXPECT_TRUE(b->HaveBackCannons()) << "a gunner has a gun to man";
  }
  if (first == ePilotSkill::bomberPilot) {
    const auto* bay = t->getComponent<BombBay>();
    ASSERT_NE(bay, nullptr) << "a bomber carries bombs";
    ASSERT_FALSE(bay->loadout.empty());
    EXPECT_GT(bay->bombs, 0);
    EXPECT_EQ(hull->radarType, eRadarType::diamond);
  } else {
    EXPECT_EQ(hull->radarType, eRadarType::triangle);
  }
  const auto* box = t->getComponent<eng::BoxCollider>();
  ASSERT_NE(box, nullptr) << "the volume shots and contacts hit";

  // The model, and every part of the template drawn from it where the model puts it.
  auto model = resources.load<eng::Model>("Models/Planes/" + id);
  ASSERT_TRUE(model) << "the generator wrote the model";
  const auto filters = t->root().getComponentsInChildren<eng::MeshFilter>(true);
  EXPECT_GE(filters.size(), 11u);
  int rotors = 0, discs = 0;
  for (const auto* mf : filters) {
    // Every rack hook ("rack_0", "rack_1", ...) draws the model's one bomb rack.
    const std::string part = mf->name().starts_with("rack_") ? std::string("rack") : mf->name();
    // The guns' muzzle flashes are quads of the template, not parts of the model.
    if (mf->object().getComponentInParent<Cannon>(true) || mf->object().getComponentInParent<Cannon20mm>(true))
      continue;
    SCOPED_TRACE(part);
    ASSERT_TRUE(mf->mesh);
    EXPECT_GT(mf->mesh->vertexCount(), 0);
    EXPECT_GT(mf->mesh->triangleCount(), 0u);
    if (part.starts_with("rotor_")) ++rotors;
    if (part.starts_with("rotorFast_")) ++discs;
    const eng::Transform* node = model->root().transform().find("mainBone/" + part);
    if (!node) node = model->root().transform().find(part);
    ASSERT_NE(node, nullptr) << "the model has the part";
    const eng::Vec3 want = node->localPosition(), got = mf->transform().localPosition();
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.z, want.z, 1e-3f);
  }
  EXPECT_GE(rotors, 1);
  EXPECT_LE(rotors, 4) << "the flight model turns at most four propellers";
  EXPECT_EQ(discs, rotors) << "one blurred disc per propeller";
  EXPECT_EQ(b->rotorFast.size(), static_cast<std::size_t>(discs));
}

TEST_F(PlaneCatalogueTest, EveryNamedPlaneHasATemplateAModelAndADataSheet) {
  std::vector<std::string> problems;
  e.resources().setProblemSink(&problems);
  const auto files = templateFilesByLowerId();
  for (const NamedPlane& named : allNamedPlanes()) checkNamedPlane(e.resources(), files, named);
  e.resources().setProblemSink(nullptr);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// The mission spawns token planes with every upgrade and the kamikaze plane as a kamikaze;
// each of them must then fly at its mission speed.
TEST_F(PlaneCatalogueTest, TokenPlanesFlyAsTheMissionSpawnsThem) {
  PlaneBody::missionOn = true;
  std::vector<std::string> problems;
  e.resources().setProblemSink(&problems);
  for (const NamedPlane& named : tokenPlanes()) {
    SCOPED_TRACE(named.id);
    const std::optional<std::string> path = PlaneBody::TemplatePath(named.id);
    ASSERT_TRUE(path);
    PlaneBody& p = spawn(*path, {0, 500, 0});
    const bool kamikaze = named.source == "kamikaze plane";
    eng::sendMessage(p.object(), kamikaze ? "SetKamikaze" : "AllUpgrades");
    eng::sendMessage(p.object(), "SetPlayerTeam");
    e.stepFrames(2);
    EXPECT_EQ(p.IsKamikaze(), kamikaze);
    ASSERT_TRUE(p.hull);
    const int derived = static_cast<int>(static_cast<float>(p.maxSpeed_kmh) * 1.16f / 3.6f);
    EXPECT_EQ(p.maxSpeed, static_cast<int>(static_cast<float>(std::min(150, derived)) * 0.9f));
    // One second of level flight at full speed covers maxSpeed metres along the nose (+z).
    const float z0 = p.transform().position().z;
    e.stepSeconds(1);
    EXPECT_TRUE(p.IsAlive());
    EXPECT_NEAR(p.transform().position().z - z0, static_cast<float>(p.maxSpeed), 0.1f * static_cast<float>(p.maxSpeed))
        << "it flies forward at its mission speed";
    e.world().destroy(&p.object());
    e.step();
  }
  e.resources().setProblemSink(nullptr);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
