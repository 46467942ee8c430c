// The mission generator: the campaign kind, the country choice and when it changes, the location
// choice against the objectives' needs and the country's terrain, the squadrons each kind of
// objective gets, the enemy nation, the night rule, the bounded retries (missing equipment, no
// location, a missing template) and the 32-squadron limit; and, over the built-in content, every
// nation, mode, campaign, mission and country giving a complete mission.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/army_manager.hpp"
#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/math/random.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/squadron.hpp"
#include "missions/base_location.hpp"
#include "missions/campaign_template.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/location.hpp"
#include "missions/mission_generator.hpp"
#include "missions/mission_template.hpp"
#include "missions/nation_campaign.hpp"
#include "missions/radio.hpp"
#include "missions/tutorial.hpp"

namespace {

// One objective as the tests spell it. The side and kind strings are pasted unchanged into the
// template text, so they must match the names the template reader knows. Leaving out the last two
// gives one unit in one wave: {"destroyEnemy", "bridge"} means num 1 and waves 1.
struct TaskSpec {
  const char* side;
  const char* kind;
  int num = 1;
  int waves = 1;
};

// A campaign template of the given missions as content writes it.
std::string campaignJson(const std::vector<std::vector<TaskSpec>>& missions) {
  std::string objects;
  std::string missionRefs;
  // Id 1 belongs to the campaign root, so missions and objectives share one counter from 2. Two
  // missions with two objectives and one objective get ids 2 (mission), 3, 4 (its objectives), 5
  // (mission) and 6 (its objective). References and parents rely on these ids being unique.
  int id = 2;
  for (const auto& m : missions) {
    const int mid = id++;
    std::string taskRefs;
    std::string tasks;
    for (const TaskSpec& t : m) {
      const int tid = id++;
      // The separator goes before an entry and is empty for the first one, so the reference list
      // never starts or ends with a comma and an empty mission gives a valid empty list.
      taskRefs += fmt::format("{}{{\"ref\": {}}}", taskRefs.empty() ? "" : ",", tid);
      // Each object text begins with a comma unconditionally, which is valid because the campaign
      // root always stands before it in the array.
      tasks += fmt::format(
          ",{{\"id\": {}, \"name\": \"t{}\", \"parent\": {}, \"components\": [{{\"type\": \"TaskTemplate\", "
          "\"side\": \"{}\", \"eType\": \"{}\", \"num\": {}, \"waves\": {}}}]}}",
          tid, tid, mid, t.side, t.kind, t.num, t.waves);
    }
    missionRefs += fmt::format("{}{{\"ref\": {}}}", missionRefs.empty() ? "" : ",", mid);
    objects += fmt::format(
        ",{{\"id\": {}, \"name\": \"m{}\", \"parent\": 1, \"components\": [{{\"type\": \"MissionTemplate\", \"tasks\": "
        "[{}]}}]}}",
        mid, mid, taskRefs);
    // The objectives are appended after the mission object, so a parent appears in the array
    // before its children.
    objects += tasks;
  }
  // Doubled braces are how fmt writes a literal brace; only the single pairs take arguments, and
  // their order must follow the argument list.
  return fmt::format(
      "{{\"objects\": [{{\"id\": 1, \"name\": \"Campaign\", \"components\": [{{\"type\": \"CampaignTemplate\", "
      "\"missions\": [{}]}}]}}{}]}}",
      missionRefs, objects);
}

// Builds a one-object location. The ships argument fills both the ships and the boats flag, and
// tanks is always true, so a test using this cannot tell ships from boats or find a location
// without tanks.
std::string locationJson(const char* kind, bool road, bool town, bool ships = false) {
  return fmt::format(
      "{{\"objects\": [{{\"id\": 1, \"name\": \"L\", \"components\": [{{\"type\": \"Location\", \"terrainType\": "
      "\"{}\", \"road\": {}, \"town\": {}, \"ships\": {}, \"boats\": {}, \"tanks\": true}}]}}]}}",
      kind, road, town, ships, ships);
}

// The generator and its neighbours keep their state in statics, which outlive a test in the same
// process. The fixture calls this both before it sets anything and when it ends, so no test sees
// the country, campaign or templates of another.
void resetAll() {
  MissionGenerator::resetStatics();
  Player::resetStatics();
  Trl::resetStatics();
  ArmyManager::resetStatics();
  BaseLocation::resetStatics();
  Location::resetStatics();
  Tutorial::resetStatics();
  MUI_data::lineBreakCH = false;
}

// A headless engine with a new basic career of `nation` after `finished` missions. With the
// built-in content the generator is placed from its template (as the base scene would) and its
// start-up has run without generating; without it the test registers what it needs.
struct Gen {
  // Members are destroyed in reverse order after the destructor body, so the statics are reset
  // while the engine still exists, and the kept template is released before the engine goes.
  eng::TestEngine e;
  // Not owned: the component belongs to the world's object. It stays null when the fixture is made
  // without content, so those tests may use only the static functions.
  MissionGenerator* g = nullptr;

  // The default of 9 finished missions matters to the tests: it is past the first three, it does
  // not force a new country (9 mod 7 is 2, not 1), and it is an odd count that allows night over a
  // town.
  explicit Gen(bool content = true, eNation nation = eNation::en, int finished = 9, bool advanced = false)
      : e(eng::TestEngineOptions{.contentRoots =
                                     content ? eng::defaultContentRoots() : std::vector<std::filesystem::path>{}}) {
    resetAll();
    // Seeding after the reset makes the random draws repeatable, so a failing draw fails again on
    // the next run.
    eng::Random::global().seed(1234);
    Player::SetAdvancedMode(advanced);
    // With content the nation goes through its setter; without content the field is written
    // directly, so that nothing beyond the value itself is touched.
    if (content)
      Player::SetNation(nation);
    else
      Player::nation = nation;
    Player::finishedMissions = finished;
    Tutorial::SetStep(eTutorial::endTutorialBase);
    // Must follow the reset, which would otherwise undo it, and comes before the generator is
    // placed in the world.
    MissionGenerator::Init();
    if (content) place();
  }
  ~Gen() { resetAll(); }
  Gen(const Gen&) = delete;
  Gen& operator=(const Gen&) = delete;

  // A separate void function because gtest's fatal assertions return from the function they stand
  // in, which a constructor does not allow. A failure here ends only the placing: the constructor
  // finishes and the test body still runs.
  void place() {
    eng::Resources& res = e.resources();
    if (auto base = res.load<eng::Template>("_PARAMETERS/BaseLocation")) e.world().instantiate(*base);
    auto tpl = res.load<eng::Template>(MissionGenerator::kGeneratorTemplate);
    ASSERT_TRUE(tpl) << "the generator template is content";
    g = e.world().instantiate(*tpl)->getComponent<MissionGenerator>();
    // Cleared between creating the component and its first frame; afterwards would be too late,
    // since the start-up would already have generated a mission and used up random draws.
    g->initOnStart = false;
    // The start-up is spread over two frames, clearing in the first and generating in the second
    // when asked to, so both must pass before a test begins.
    e.stepFrames(2);
    ASSERT_EQ(MissionGenerator::instance.get(), g);
  }

  // A live country (not part of any nation campaign) with the given terrain and nations.
  Country& country(std::vector<eNation> nations, bool allTerrain = true) {
    // The world owns the object, so the returned reference is good for as long as the fixture
    // lives, and several countries can exist side by side.
    eng::SceneObject* o = e.world().createObject("Country");
    auto* c = o->addComponent<Country>();
    c->nations = std::move(nations);
    // With all terrain the component's own defaults stay. Otherwise every terrain flag is cleared
    // and the caller switches on the few it wants, as the inland country does with land and river.
    if (!allTerrain) c->land = c->river = c->delta = c->seashore = c->strait = c->island = c->islands = c->sea = false;
    return *c;
  }

  // Generates campaign kind `kind` (after setting its mission index) with that test country.
  void generate(int kind, int index, Country* test = nullptr) {
    // The index has to be in place first because setting the campaign generates at once. The index
    // list has one entry per campaign kind. A null test country leaves the choice to the normal
    // draw.
    MissionGenerator::missionID[static_cast<std::size_t>(kind)] = index;
    MissionGenerator::testCountry = test;
    MissionGenerator::SetCampaign(kind);
  }

  // The mission of an in-memory template as the current mission, generated at once.
  void fly(const std::vector<TaskSpec>& tasks) {
    // The same path is registered again on every call, so each call replaces the previous test
    // mission and the load below must give the new content.
    e.resources().registerMemory("Test/Mission.tpl.json", campaignJson({tasks}));
    auto t = e.resources().load<eng::Template>("Test/Mission");
    ASSERT_TRUE(t);
    // Holds the template beyond this function. The current mission is a component inside it, and
    // the tests go on using what was generated after the local pointer is gone. The next call
    // releases the previous template.
    keep = t;
    MissionGenerator::missionT = t->roots().front()->getComponent<CampaignTemplate>()->GetMission(0);
    ASSERT_TRUE(MissionGenerator::missionT);
    // Only this step is run, without going through a campaign choice, so the tests that use it set
    // the enemy nation themselves first.
    MissionGenerator::GenerateSquadrons();
  }
  std::shared_ptr<eng::Template> keep;
};

}  // namespace

// Runs without an engine, as the kind depends on the finished count alone. The rows cover both
// sides of each change: 2 is still the tutorial and 3 is defence; 7 and 14 are home-base missions
// while their neighbours 6, 8 and 15 are defence.
TEST(MissionGenerator, CampaignKindFollowsTheFinishedMissions) {
  struct Case {
    int finished;
    eCampaign kind;
  };
  const Case cases[] = {{0, eCampaign::Tutorial}, {1, eCampaign::Tutorial}, {2, eCampaign::Tutorial},
                        {3, eCampaign::Defense},  {6, eCampaign::Defense},  {7, eCampaign::Base},
                        {8, eCampaign::Defense},  {14, eCampaign::Base},    {15, eCampaign::Defense}};
  for (const Case& c : cases) {
    Player::finishedMissions = c.finished;
    MissionGenerator::InitCampaignID();
    EXPECT_EQ(MissionGenerator::campaignID, static_cast<int>(c.kind)) << c.finished << " finished";
  }
  // There is no fixture here to clean up, so the changed statics are put back by hand for the next
  // test.
  Player::resetStatics();
  MissionGenerator::resetStatics();
}

// Puts a known country in place and asks the generator to decide again. Two separate rules can
// drop it: the finished count (8 mod 7 and 15 mod 7 are both 1, 9 mod 7 is 2) and whether the
// country suits the campaign kind at all.
TEST(MissionGenerator, CountryIsKeptOrDrawnAnew) {
  // The en campaign: Kent is the home country (defend list), Dardanelles an attack country that
  // may only be kept for attacks; Attack's first mission is offensive, Defense's is not.
  struct Case {
    const char* what;
    int finished;
    const char* start;
    int kind;
    bool kept;
  };
  const Case cases[] = {
      {"9 finished: the home country stays for an attack", 9, "Kent", 3, true},
      {"8 finished (8 mod 7 = 1): a new attack country even though Kent would do", 8, "Kent", 3, false},
      {"15 finished (15 mod 7 = 1): drawn anew", 15, "Kent", 3, false},
      {"an attack-only country stays for an attack", 9, "Dardanelles", 3, true},
      {"an attack-only country is dropped for a defence", 9, "Dardanelles", 2, false},
  };
  for (const Case& c : cases) {
    // A new fixture for each row, because the country is static and the result of one row would
    // otherwise be the starting point of the next.
    Gen w(true, eNation::en, c.finished);
    MissionGenerator::SetCampaign(c.kind);  // loads the nation campaign
    Country* start = nullptr;
    // Both lists are searched since a starting country may be in just one of them: Dardanelles has
    // to be found even for the defence row, whose own list does not offer it.
    for (Country* k : MissionGenerator::nationCampaign->GetAttackCountries())
      if (k->countryName == c.start) start = k;
    for (Country* k : MissionGenerator::nationCampaign->GetProtectCountries())
      if (k->countryName == c.start) start = k;
    ASSERT_TRUE(start) << c.start;
    MissionGenerator::country = start;
    MissionGenerator::InitCountry(false);
    ASSERT_TRUE(MissionGenerator::country) << c.what;
    EXPECT_EQ(MissionGenerator::country.get() == start, c.kept) << c.what;
    // A replacement must come from the list that fits the kind, 3 being attack and otherwise
    // defence here, and the stored id must move together with the pointer; one without the other
    // would leave the two describing different countries.
    if (!c.kept) {
      const auto list = c.kind == 3 ? MissionGenerator::nationCampaign->GetAttackCountries()
                                    : MissionGenerator::nationCampaign->GetProtectCountries();
      EXPECT_NE(std::find(list.begin(), list.end(), MissionGenerator::country.get()), list.end()) << c.what;
      EXPECT_EQ(MissionGenerator::countryID, MissionGenerator::country->countryID) << c.what;
    }
  }
}

// The progress rule wins over the kind: with 2 finished even an attack campaign is offered the
// nation's own countries. From 3 on the kind decides between the attack, protect and own lists.
TEST(MissionGenerator, TargetCountriesByProgressAndFirstObjective) {
  Gen w(true, eNation::en, 2);
  MissionGenerator::SetCampaign(static_cast<int>(eCampaign::Attack));
  // Bound once and compared after every later campaign change, so the test relies on the nation's
  // campaign staying loaded when only the kind changes.
  const NationCampaign& nc = *MissionGenerator::nationCampaign;
  EXPECT_EQ(MissionGenerator::TestGetCurrentTargetCountries(), nc.GetOurCounties()) << "fewer than 3 finished";
  // The count is changed without generating again, which shows that the list is worked out from
  // the current progress at each call and not stored with the mission.
  Player::finishedMissions = 9;
  EXPECT_EQ(MissionGenerator::TestGetCurrentTargetCountries(), nc.GetAttackCountries());
  MissionGenerator::SetCampaign(static_cast<int>(eCampaign::Defense));
  EXPECT_EQ(MissionGenerator::TestGetCurrentTargetCountries(), nc.GetProtectCountries());
  MissionGenerator::SetCampaign(static_cast<int>(eCampaign::Base));
  EXPECT_EQ(MissionGenerator::TestGetCurrentTargetCountries(), nc.GetOurCounties()) << "a home-base mission";
  EXPECT_EQ(MissionGenerator::country.get(), nc.GetOurCountry());
}

TEST(MissionGenerator, LocationMustHaveEveryFlagTheObjectivesNeedAndTheCountrysTerrain) {
  // Without built-in content the pool consists of exactly the five locations registered below, so
  // the expected id sets can be complete.
  Gen w(false);
  eng::Resources& res = w.e.resources();
  res.registerMemory("MISSIONS/LOCATION_0.tpl.json", locationJson("land", true, true));
  res.registerMemory("MISSIONS/LOCATION_1.tpl.json", locationJson("land", false, true));  // a town, no road
  res.registerMemory("MISSIONS/LOCATION_2.tpl.json", locationJson("river", true, false));
  res.registerMemory("MISSIONS/LOCATION_3.tpl.json", locationJson("seashore", true, true, true));
  res.registerMemory("MISSIONS/LOCATION_4.tpl.json", locationJson("sea", false, false, true));
  eng::SceneObject* o = w.e.world().createObject("Generator");
  // The draw reads its needs from this static template. Placing one by hand lets each row set the
  // flags directly instead of deriving them from objectives.
  MissionGenerator::campaignTemplate = o->addComponent<CampaignTemplate>();
  CampaignTemplate& need = *MissionGenerator::campaignTemplate;
  Country& everywhere = w.country({eNation::ger});
  Country& inland = w.country({eNation::ger}, false);
  inland.land = inland.river = true;

  struct Case {
    const char* what;
    bool road, town, ships;
    Country* country;
    std::set<int> ids;
  };
  // A location qualifies only if it has every needed flag and its terrain is one of the country's.
  // For a town alone, 0, 1 and 3 fit, while 2 and 4 have no town. For ships inland, 3 and 4 have
  // ships but are seashore and sea, which the inland country lacks, so the set is empty.
  const Case cases[] = {
      {"road and town: a town without a road never qualifies", true, true, false, &everywhere, {0, 3}},
      {"town alone", false, true, false, &everywhere, {0, 1, 3}},
      {"road and town inland: the seashore is not the country's", true, true, false, &inland, {0}},
      {"ships", false, false, true, &everywhere, {3, 4}},
      {"nothing needed, inland", false, false, false, &inland, {0, 1, 2}},
      {"ships inland: nothing fits", false, false, true, &inland, {}},
  };
  for (const Case& c : cases) {
    need.Clear();
    need.road = c.road;
    need.town = c.town;
    need.ships = c.ships;
    MissionGenerator::country = c.country;
    std::set<int> seen;
    // Repeated so that every candidate turns up. With three candidates drawn evenly, the chance
    // that a given one is missed in 60 draws is (2/3)^60, about 3 in 100 billion.
    for (int i = 0; i < 60; ++i) {
      MissionGenerator::LoadRandomLocationTemplate();
      if (MissionGenerator::location) {
        EXPECT_TRUE(need.IsLocationOK(*MissionGenerator::location)) << c.what;
        EXPECT_TRUE(MissionGenerator::locationTemplate) << c.what;
      } else {
        // When nothing fits, the id, the location and its template must be emptied together; a
        // template left from the row before would look like a successful draw.
        EXPECT_EQ(MissionGenerator::locationID, -1) << c.what;
        EXPECT_FALSE(MissionGenerator::locationTemplate) << c.what;
      }
      if (MissionGenerator::locationID >= 0) seen.insert(MissionGenerator::locationID);
      // The height type must be a valid one even when no location was found, so this check stands
      // outside the branch.
      EXPECT_GE(static_cast<int>(MissionGenerator::hType), 0);
      EXPECT_LT(MissionGenerator::hType, eTerrainH::num);
    }
    // Comparing whole sets tests both directions: no unsuitable location was ever drawn, and no
    // suitable one is unreachable.
    EXPECT_EQ(seen, c.ids) << c.what;
  }

  // A test location that has no template is replaced once by a random candidate.
  need.Clear();
  MissionGenerator::country = &everywhere;
  // Only 0 to 4 are registered, so 6 fails to load. With no needs and a country of all terrains,
  // each of the five is then a candidate for the replacement.
  MissionGenerator::testLocationID = 6;
  w.e.log().clear();
  MissionGenerator::LoadRandomLocationTemplate();
  EXPECT_EQ(w.e.log().count("Not Found: MISSIONS/LOCATION_6"), 1u);
  ASSERT_TRUE(MissionGenerator::location);
  EXPECT_GE(MissionGenerator::locationID, 0);
  EXPECT_LE(MissionGenerator::locationID, 4);
}

// Generates one objective at a time and checks the squadron, its task count and the location need
// it raises. The table is the rule list: a new kind of objective needs a row with its area,
// height, counts and need.
TEST(MissionGenerator, EachKindOfObjectiveGetsItsSquadronAndNeeds) {
  Gen w(true, eNation::en, 9);
  MissionGenerator::enemyNation = eNation::ger;
  struct Case {
    TaskSpec task;
    // The value num stands for no spawn area, which is what the aircraft rows other than the
    // balloon expect.
    eSpawnArea area;
    float y;  // the squadron's height; -1 for a drawn one
    bool objective;
    // The task counts num times waves, but the squadron need not repeat those numbers. Three
    // bombers in two waves give 3, 2 and 6, while a convoy of 5 in 2 waves is a single unit in a
    // single wave that still counts 10.
    int perWave, waves, taskNum;
    // A pointer to the one need flag this kind must raise, or null if it raises none.
    bool CampaignTemplate::*need;
    eParty party;
  };
  const Case cases[] = {
      {{"destroyEnemy", "hBomber", 3, 2}, eSpawnArea::num, 700, true, 3, 2, 6, nullptr, eParty::enemy},
      {{"destroyEnemy", "fighter", 2, 1}, eSpawnArea::num, -1, true, 2, 1, 2, nullptr, eParty::enemy},
      {{"ignoreEnemy", "fighter", 2, 1}, eSpawnArea::num, -1, false, 2, 1, 2, nullptr, eParty::enemy},
      {{"destroyEnemy", "baloon", 3, 1},
       eSpawnArea::ground,
       400,
       true,
       3,
       1,
       3,
       &CampaignTemplate::tanks,
       eParty::enemy},
      {{"protectFriend", "tank", 4, 1},
       eSpawnArea::ground,
       0,
       true,
       4,
       1,
       4,
       &CampaignTemplate::tanks,
       eParty::friend_},
      {{"destroyEnemy", "convoyAmmo", 5, 2},
       eSpawnArea::road,
       0,
       true,
       1,
       1,
       10,
       &CampaignTemplate::road,
       eParty::enemy},
      {{"protectFriend", "trainAmmo", 3, 1},
       eSpawnArea::road,
       0,
       true,
       1,
       1,
       3,
       &CampaignTemplate::road,
       eParty::friend_},
      {{"destroyEnemy", "boat", 2, 1},
       eSpawnArea::waterEnemy,
       0,
       true,
       2,
       1,
       2,
       &CampaignTemplate::boats,
       eParty::enemy},
      {{"protectFriend", "cutter", 2, 1},
       eSpawnArea::water,
       0,
       true,
       2,
       1,
       2,
       &CampaignTemplate::ships,
       eParty::friend_},
  };
  for (const Case& c : cases) {
    const std::string what = fmt::format("{} {} {} x {}", c.task.side, c.task.kind, c.task.num, c.task.waves);
    w.fly({c.task});
    ASSERT_EQ(MissionGenerator::tasks.size(), 1u) << what;
    const Task& t = MissionGenerator::tasks[0];
    EXPECT_EQ(t.num, c.taskNum) << what;
    ASSERT_EQ(MissionGenerator::sNum, 1) << what;
    const Squadron* s = t.squadron.get();
    ASSERT_TRUE(s) << what;
    EXPECT_EQ(s, MissionGenerator::squadrons[0].get()) << what;
    EXPECT_EQ(s->object().name(), "Sqaudron_0") << what;
    EXPECT_FALSE(s->object().ownActive()) << what << ": squadrons wait for the mission scene";
    EXPECT_EQ(s->object().transform().parent(), &MissionGenerator::missionData->transform()) << what;
    EXPECT_EQ(s->party, c.party) << what;
    EXPECT_EQ(s->numInWaveStart, c.perWave) << what;
    EXPECT_EQ(s->wavesStart, c.waves) << what;
    EXPECT_EQ(s->isObjective, c.objective) << what;
    EXPECT_EQ(s->spawnInArea, c.area) << what;
    EXPECT_TRUE(s->unitTemplate) << what;
    const eng::Vec3 p = s->object().transform().position();
    // A height of -1 marks one that is drawn at random, which is not compared.
    if (c.y >= 0) {
      EXPECT_FLOAT_EQ(p.y, c.y) << what;
    }
    // Squadrons without a spawn area start at a fixed distance on their own side: enemies at z
    // 1500 and friends at -1500.
    if (c.area == eSpawnArea::num) {
      EXPECT_FLOAT_EQ(p.z, c.party == eParty::enemy ? 1500.0f : -1500.0f) << what;
    }
    const CampaignTemplate& need = *MissionGenerator::campaignTemplate;
    // Every flag is compared, not just the expected one. Since all rows share a fixture, this also
    // proves that the need of the previous objective was cleared; a null need equals no flag, so
    // all must be false.
    for (bool CampaignTemplate::*f : {&CampaignTemplate::road, &CampaignTemplate::bridge, &CampaignTemplate::boats,
                                      &CampaignTemplate::ships, &CampaignTemplate::tanks, &CampaignTemplate::town})
      EXPECT_EQ(need.*f, f == c.need) << what;
  }

  // Structures have no squadron, only their flag and need.
  w.fly({{"destroyEnemy", "bridge"},
         {"protectFriend", "refinery"},
         {"destroyEnemy", "airfield"},
         {"destroyEnemy", "townAA", 2},
         {"protectFriend", "ourBase"}});
  // The task list still has one entry per objective although no squadron was made, so the two
  // counts must not be taken for each other.
  EXPECT_EQ(MissionGenerator::sNum, 0);
  ASSERT_EQ(MissionGenerator::tasks.size(), 5u);
  EXPECT_TRUE(MissionGenerator::tasks[0].bridge);
  EXPECT_TRUE(MissionGenerator::tasks[1].factory);
  EXPECT_TRUE(MissionGenerator::tasks[2].airfield);
  EXPECT_TRUE(MissionGenerator::tasks[3].aa);
  EXPECT_TRUE(MissionGenerator::tasks[4].factory);
  const CampaignTemplate& need = *MissionGenerator::campaignTemplate;
  // The needs of all objectives are gathered in one template, so a location has to satisfy them
  // together.
  EXPECT_TRUE(need.bridge && need.town && need.ourBase);
  EXPECT_FALSE(need.road || need.tanks || need.boats || need.ships);

  // A new generation replaces the squadrons of the last one and drops the armed tokens.
  w.fly({{"destroyEnemy", "fighter", 2}});
  // Both tokens are armed by hand between two identical generations, so only the second generation
  // can have cleared them.
  MissionGenerator::usePlane2 = MissionGenerator::bombersAssist = true;
  w.fly({{"destroyEnemy", "fighter", 2}});
  // The old squadron leaves the holder only once a frame has passed; counting the children before
  // that would still find it.
  w.e.step();
  EXPECT_FALSE(MissionGenerator::usePlane2 || MissionGenerator::bombersAssist);
  EXPECT_NE(MissionGenerator::squadrons[0].get(), nullptr);
  EXPECT_EQ(MissionGenerator::missionData->transform().children().size(), 1u) << "the old squadron is gone";
}

// Night needs three things at once: an odd finished count, enough progress and an objective in a
// town. Storage is flown at night after 9 missions but not after 10, and not after 5 although that
// is odd, while 7 is enough. A fighter objective after 9 stays in daylight.
TEST(MissionGenerator, NightOnlyForTownObjectivesAfterOddFinishedMissions) {
  struct Case {
    int finished;
    const char* kind;
    bool night;
    // Grows in steps with progress: the rows expect 0 at 11 finished, 1 at 21 and 2 at 41,
    // whatever the objective.
    float townAA;  // the town anti-aircraft removal scale
  };
  const Case cases[] = {{9, "storage", true, 0},  {10, "storage", false, 0}, {5, "storage", false, 0},
                        {7, "townAA", true, 0},   {9, "fighter", false, 0},  {9, "airfield", true, 0},
                        {11, "bridge", false, 0}, {21, "fighter", false, 1}, {41, "factory", true, 2},
                        {0, "refinery", false, 0}};
  // One fixture serves all rows, so the night flag of one row must be overwritten by the next: the
  // first row sets it and the second expects it cleared.
  Gen w(true, eNation::en, 9);
  MissionGenerator::enemyNation = eNation::ger;
  for (const Case& c : cases) {
    Player::finishedMissions = c.finished;
    w.fly({{"destroyEnemy", c.kind}});
    EXPECT_EQ(MissionGenerator::nightMission, c.night) << c.finished << " " << c.kind;
    EXPECT_EQ(MissionGenerator::townAADeleteMul, c.townAA) << c.finished;
  }
}

// Players of en and rus face ger whatever the country hosts, even one with only jap. The other
// real nations have a pair of enemies, narrowed to those the country hosts: us meets ger or jap in
// a country with both, and only jap where ger is absent.
TEST(MissionGenerator, EnemyNationByThePlayersNationAndTheCountry) {
  Gen w(false);
  Country& both = w.country({eNation::ger, eNation::jap, eNation::en, eNation::rus, eNation::us});
  Country& onlyJap = w.country({eNation::jap});
  Country& onlyRus = w.country({eNation::rus});
  Country& nobody = w.country({});
  struct Case {
    eNation player;
    // May be null, as in the rus row, where the answer does not depend on a country.
    Country* country;
    std::set<eNation> enemies;
  };
  const Case cases[] = {
      {eNation::en, &onlyJap, {eNation::ger}},
      {eNation::rus, nullptr, {eNation::ger}},
      {eNation::us, &both, {eNation::ger, eNation::jap}},
      {eNation::us, &onlyJap, {eNation::jap}},
      {eNation::ger, &onlyRus, {eNation::rus}},
      {eNation::ger, &both, {eNation::en, eNation::rus}},
      {eNation::jap, &both, {eNation::us, eNation::en}},
      {eNation::num, &both, {eNation::en}},
      // Neither of the pair is there: the other of the draw is taken without a second check.
      {eNation::us, &nobody, {eNation::ger, eNation::jap}},
  };
  for (const Case& c : cases) {
    Player::nation = c.player;
    std::set<eNation> seen;
    // Collects the answers of many draws. If two enemies are equally likely, missing one of them
    // in 64 draws has a chance of about 1 in 2^63, so the exact comparison of the sets is
    // dependable.
    for (int i = 0; i < 64; ++i) seen.insert(MissionGenerator::GetRandomEnemyNation(c.country));
    EXPECT_EQ(seen, c.enemies) << "player " << static_cast<int>(c.player);
  }
  // A user mission names its enemy, whoever the country hosts.
  auto user = std::make_shared<CustomMissionData>();
  user->enemyNation = eNation::jap;
  MissionGenerator::customMission = user;
  Player::nation = eNation::en;
  EXPECT_EQ(MissionGenerator::GetRandomEnemyNation(&onlyRus), eNation::jap);
}

TEST(MissionGenerator, MissingEquipmentTriesEveryMissionOnceThenKeepsTheLast) {
  // The nation matters: us takes its enemy from what the country hosts, so a country with only jap
  // fixes the enemy and makes the missing unit certain.
  Gen w(true, eNation::us, 9);
  // The us campaign fights ger or jap; jap fields no zeppelin, ger does. A country hosting only
  // jap makes every zeppelin objective a missing unit.
  w.e.resources().registerMemory("MISSIONS/CAMPAIGNS/Campaign_Naval.tpl.json",
                                 campaignJson({{{"destroyEnemy", "zeppelin"}},
                                               {{"destroyEnemy", "zeppelin", 2}},
                                               {{"destroyEnemy", "zeppelin", 3}},
                                               {{"destroyEnemy", "zeppelin", 4}, {"destroyEnemy", "fighter", 2}}}));
  Country& japan = w.country({eNation::jap});
  w.e.log().clear();
  // Starting at 1 instead of 0 makes the search wrap around the end of the list. Entry 4 is the
  // kind that mission type 2 generates; in these tests the type number plus 2 gives the kind.
  MissionGenerator::missionID[4] = 1;
  MissionGenerator::SetMissionTypeWithTestCountry(2, &japan);
  EXPECT_EQ(MissionGenerator::enemyNation, eNation::jap);
  // Four missions allow three changes, one fewer than the missions, since the first attempt is not
  // a change. This bound is what ends the search when no mission can be equipped.
  EXPECT_EQ(w.e.log().count("Missing equipment for mission! Generating other mission"), 3u);
  EXPECT_EQ(MissionGenerator::lastEquipmentRetries, 3);
  EXPECT_TRUE(MissionGenerator::missingEquipment);
  // Missions 1, 2, 3 and then 0 (the index wrapped) were tried; the last one is flown.
  EXPECT_EQ(MissionGenerator::missionID[4], 0);
  // The mission kept at last has one objective. Its task remains in the list with an empty
  // squadron, so code that walks the tasks must accept a null squadron.
  ASSERT_EQ(MissionGenerator::tasks.size(), 1u);
  EXPECT_FALSE(MissionGenerator::tasks[0].squadron) << "the missing unit is skipped";
  EXPECT_TRUE(MissionGenerator::locationTemplate) << "the mission is still complete";

  // One mission with a missing unit among others: tried once, the next one flies.
  w.e.resources().registerMemory("MISSIONS/CAMPAIGNS/Campaign_Premium.tpl.json",
                                 campaignJson({{{"destroyEnemy", "zeppelin"}}, {{"destroyEnemy", "fighter", 2}}}));
  w.e.log().clear();
  MissionGenerator::missionID[5] = 0;
  MissionGenerator::SetMissionTypeWithTestCountry(3, &japan);
  EXPECT_EQ(w.e.log().count("Missing equipment for mission! Generating other mission"), 1u);
  // The flag was left true by the generation above, so this also shows that it describes only the
  // last attempt, not the whole search.
  EXPECT_FALSE(MissionGenerator::missingEquipment);
  EXPECT_EQ(MissionGenerator::missionID[5], 1);
  ASSERT_EQ(MissionGenerator::tasks.size(), 1u);
  EXPECT_EQ(MissionGenerator::tasks[0].eType, eqType::fighter);
}

TEST(MissionGenerator, NoLocationTriesEveryCountryOnceThenTakesLocationThree) {
  // 8 finished: the country is drawn from the attack list from the first pass on.
  Gen w(true, eNation::en, 8);
  // Ships in a town on a bridge: no location of the pool has all three.
  w.e.resources().registerMemory(
      "MISSIONS/CAMPAIGNS/Campaign_Attack.tpl.json",
      campaignJson({{{"destroyEnemy", "cutter"}, {"destroyEnemy", "bridge"}, {"destroyEnemy", "storage"}}}));
  // Cleared after the fixture is built, so that the counts below cover this one generation.
  w.e.log().clear();
  MissionGenerator::missionID[3] = 0;
  MissionGenerator::SetMissionType(1);
  // With N countries the message appears N - 1 times, because after the last failure there is
  // nothing to change to and the fallback is taken, while the retry counter reaches N. Three
  // countries would give two messages and a count of 3.
  const std::size_t countries = MissionGenerator::nationCampaign->GetAttackCountries().size();
  ASSERT_GE(countries, 2u);
  EXPECT_EQ(w.e.log().count("Location for mission not found! Changing country"), countries - 1);
  EXPECT_EQ(MissionGenerator::lastLocationRetries, static_cast<int>(countries));
  EXPECT_TRUE(MissionGenerator::lastLocationFallback);
  // The fallback gives up the needs and the terrain rule in exchange for a mission that can be
  // flown: a fixed location with a fixed height type, and a flag to tell it from a normal draw.
  EXPECT_EQ(MissionGenerator::locationID, 3);
  EXPECT_EQ(MissionGenerator::hType, eTerrainH::hillsLake1);
  ASSERT_TRUE(MissionGenerator::location);
  EXPECT_TRUE(MissionGenerator::locationTemplate);

  // With a test country there is one country to try.
  w.e.log().clear();
  // The same impossible objectives with a single candidate country: no change is possible, so
  // there is no message, and the one failed attempt leads straight to location three.
  Country& c = w.country({eNation::ger});
  MissionGenerator::SetMissionTypeWithTestCountry(1, &c);
  EXPECT_EQ(w.e.log().count("Location for mission not found! Changing country"), 0u);
  EXPECT_EQ(MissionGenerator::lastLocationRetries, 1);
  EXPECT_EQ(MissionGenerator::locationID, 3);
}

TEST(MissionGenerator, UserMissionLocationThatDoesNotExistFallsBackToLocationThree) {
  Gen w(true, eNation::en, 9);
  auto campaign = std::make_shared<CustomCampaignData>();
  // Differs from the fixture's en on purpose, so that the switch to the campaign's nation and the
  // return from it can both be seen.
  campaign->nation = eNation::ger;
  auto mission = std::make_shared<CustomMissionData>();
  mission->locationID = 99;
  mission->enemyNation = eNation::en;
  // The value num is no weather of its own; a user mission carrying it is flown at night.
  mission->weatherType = eWeather::num;
  mission->terrainCondition = eCondition::winter;
  mission->tasks = {CustomMissionTask(eTask::destroyEnemy, eqType::fighter, 2, 1)};
  campaign->missions = {mission};
  // Selects the mission without generating it. The player's nation changes at once, and the
  // campaign id becomes -1 because none of the built-in kinds applies; it must not be used as an
  // index in this state.
  MissionGenerator::InitCustomMissionType(campaign, mission, false);
  EXPECT_EQ(Player::nation, eNation::ger);
  EXPECT_EQ(MissionGenerator::campaignID, -1);
  w.e.log().clear();
  MissionGenerator::instance->InitCurrentMission(false);
  EXPECT_EQ(w.e.log().count("Not Found: MISSIONS/LOCATION_99"), 2u) << "drawn and redrawn";
  EXPECT_EQ(MissionGenerator::locationID, 3);
  EXPECT_TRUE(MissionGenerator::location);
  EXPECT_EQ(MissionGenerator::enemyNation, eNation::en);
  EXPECT_TRUE(MissionGenerator::nightMission);
  EXPECT_EQ(MissionGenerator::weather, eWeather::noon) << "a night mission is flown in the noon light";
  EXPECT_EQ(MissionGenerator::areaType, eCondition::winter);
  ASSERT_EQ(MissionGenerator::tasks.size(), 1u);
  EXPECT_TRUE(MissionGenerator::tasks[0].squadron);
  // A user mission is complete without a nation campaign, so code that runs for every mission has
  // to allow for this being null.
  EXPECT_FALSE(MissionGenerator::nationCampaign);

  // Dropping the selection removes the built template and the squadrons.
  MissionGenerator::ResetCustomMissionType();
  // The squadrons are removed with the next frame, so the holder is empty only after this step.
  w.e.step();
  EXPECT_FALSE(MissionGenerator::customMission);
  EXPECT_FALSE(MissionGenerator::missionT);
  EXPECT_TRUE(MissionGenerator::missionData->transform().children().empty());
  // The player's own nation comes back, so trying a user mission leaves the career's nation as it
  // was.
  EXPECT_EQ(Player::nation, eNation::en);
}

TEST(MissionGenerator, SquadronsBeyondThirtyTwoAreSkippedWithAnError) {
  Gen w(true, eNation::en, 9);
  MissionGenerator::enemyNation = eNation::ger;
  // Two more than the limit, so that one squadron too many and the one after it are both covered.
  std::vector<TaskSpec> many(34, TaskSpec{"destroyEnemy", "fighter", 1, 1});
  w.e.log().clear();
  w.fly(many);
  // Tasks 0 to 31 take the 32 places. Tasks 32 and 33 stay in the list without a squadron and log
  // one error each, which makes 34 tasks, 32 squadrons and 2 errors.
  EXPECT_EQ(MissionGenerator::sNum, 32);
  ASSERT_EQ(MissionGenerator::tasks.size(), 34u);
  EXPECT_TRUE(MissionGenerator::tasks[31].squadron);
  EXPECT_FALSE(MissionGenerator::tasks[32].squadron);
  EXPECT_FALSE(MissionGenerator::tasks[33].squadron);
  EXPECT_EQ(MissionGenerator::squadrons.size(), 32u);
  EXPECT_EQ(w.e.log().countContaining("more than 32 squadrons"), 2u);
}

TEST(MissionGenerator, StartUpClearsTheHolderAndGeneratesOnce) {
  Gen w(true, eNation::en, 9);
  // Fills the holder first, so that there is something for the second start to clear.
  MissionGenerator::SetCampaign(static_cast<int>(eCampaign::Defense));
  ASSERT_GT(MissionGenerator::sNum, 0);
  eng::SceneObject* holder = MissionGenerator::missionData.get();
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->name(), "Mission Data");
  // A second generator start (the base scene visited again) empties the holder first, keeps it,
  // and generates from the finished missions.
  auto tpl = w.e.resources().load<eng::Template>(MissionGenerator::kGeneratorTemplate);
  // Unlike the fixture's generator, this one keeps the start-up setting of its template, so it
  // generates by itself.
  MissionGenerator* again = w.e.world().instantiate(*tpl)->getComponent<MissionGenerator>();
  MissionGenerator::doubledRewardByVideo = true;
  // Clearing and generating fall in separate frames. After this first step the new generator is
  // the current one and the old location is gone, but nothing has been built yet; only the next
  // step generates.
  w.e.step();
  EXPECT_EQ(MissionGenerator::instance.get(), again);
  EXPECT_FALSE(MissionGenerator::locationTemplate) << "cleared at the start";
  w.e.step();
  EXPECT_EQ(MissionGenerator::missionData.get(), holder);
  EXPECT_EQ(MissionGenerator::campaignID, static_cast<int>(eCampaign::Defense));
  EXPECT_TRUE(MissionGenerator::locationTemplate);
  EXPECT_FALSE(MissionGenerator::doubledRewardByVideo);
  // One more frame lets the removed squadrons disappear; after it the holder has exactly one child
  // per squadron, so none is left over from the earlier mission.
  w.e.step();
  EXPECT_EQ(holder->transform().children().size(), static_cast<std::size_t>(MissionGenerator::sNum));
  EXPECT_EQ(MissionGenerator::reward.size(), 4u);
}

// Needs no engine, since finishing only moves the mission index of the current campaign kind.
// Attack is entry 3, so two finishes give 2 there and leave the other entries at 0.
TEST(MissionGenerator, CampaignProgressAndUserMissionsOnFinish) {
  MissionGenerator::resetStatics();
  MissionGenerator::Init();
  MissionGenerator::campaignID = static_cast<int>(eCampaign::Attack);
  MissionGenerator::MissionFinished();
  MissionGenerator::MissionFinished();
  EXPECT_EQ(MissionGenerator::missionID, (std::vector<int>{0, 0, 0, 2, 0, 0}));
  // Another increment at the largest int would be signed overflow, which is undefined in C++, so
  // the index has to stop there.
  MissionGenerator::missionID[3] = std::numeric_limits<int>::max();
  MissionGenerator::MissionFinished();
  EXPECT_EQ(MissionGenerator::missionID[3], std::numeric_limits<int>::max()) << "saturates";
  // A test flight of a user mission changes nothing.
  MissionGenerator::customMission = std::make_shared<CustomMissionData>();
  MissionGenerator::customMissionIsTest = true;
  const std::vector<int> before = MissionGenerator::missionID;
  MissionGenerator::MissionFinished();
  EXPECT_EQ(MissionGenerator::missionID, before);
  MissionGenerator::resetStatics();
}

// Every nation, mode, campaign kind and mission, flown over every country its draw can give:
// a location of the pool that has what the objectives need and the country's terrain (the home
// base for home-base missions), no missing unit, the enemy hosted by the country, at most 32
// squadrons and a forest for the climate.
TEST(MissionGenerator, EveryCampaignMissionOfEveryNationFindsItsWorld) {
  int generated = 0;
  for (const eNation nation : {eNation::us, eNation::en, eNation::rus, eNation::ger, eNation::jap}) {
    for (const bool advanced : {false, true}) {
      for (int kind = 0; kind < MissionGenerator::kCampaignKinds; ++kind) {
        // A new engine and career for each nation, mode and kind. Kind 0 is played with 2 finished
        // missions, below the 3 from which the countries follow the objective; the other kinds use
        // 9.
        Gen w(true, nation, kind == 0 ? 2 : 9, advanced);
        MissionGenerator::SetCampaign(kind);
        ASSERT_TRUE(MissionGenerator::campaignT) << kind;
        const int missions = MissionGenerator::campaignT->MissionsNum();
        EXPECT_GE(missions, kind == 0 ? 3 : 8) << campName[static_cast<std::size_t>(kind)];
        for (int index = 0; index < missions; ++index) {
          MissionGenerator::missionID[static_cast<std::size_t>(kind)] = index;
          // Clears the test country left by the previous mission, so that this first generation is
          // a normal one. The target countries depend on the current mission's first objective, so
          // they are asked for only after it has been generated.
          MissionGenerator::testCountry = nullptr;
          MissionGenerator::SetCampaign(kind);
          const std::vector<Country*> countries = MissionGenerator::TestGetCurrentTargetCountries();
          ASSERT_FALSE(countries.empty());
          for (Country* c : countries) {
            const std::string what = fmt::format("nation {} {} {} mission {} country {}", static_cast<int>(nation),
                                                 advanced ? "advanced" : "basic",
                                                 campName[static_cast<std::size_t>(kind)], index, c->countryName);
            // Cleared for each combination so that the log check at the end of the loop blames the
            // right one.
            w.e.log().clear();
            w.generate(kind, index, c);
            ++generated;
            EXPECT_EQ(MissionGenerator::country.get(), c) << what;
            // An unchanged index shows that the mission itself was flown: a missing unit would
            // have moved it on to the next one.
            EXPECT_EQ(MissionGenerator::missionID[static_cast<std::size_t>(kind)], index) << what;
            EXPECT_FALSE(MissionGenerator::missingEquipment) << what;
            EXPECT_EQ(MissionGenerator::lastEquipmentRetries, 0) << what;
            EXPECT_FALSE(MissionGenerator::lastLocationFallback) << what;
            ASSERT_TRUE(MissionGenerator::location) << what;
            EXPECT_TRUE(MissionGenerator::locationTemplate) << what;
            // Home-base missions use the base's own template and skip the pool, so the id range
            // and the need and terrain rules apply only to the others.
            if (MissionGenerator::IsOurBaseMission()) {
              EXPECT_EQ(MissionGenerator::locationTemplate, BaseLocation::GetBaseLocationTemplate()) << what;
            } else {
              EXPECT_GE(MissionGenerator::locationID, 0) << what;
              EXPECT_LE(MissionGenerator::locationID, MissionGenerator::maxLocation) << what;
              // The kind rules say independently of the generator's flags what each objective needs.
              const MissionTemplate& m = *MissionGenerator::missionT;
              for (int t = 0; t < m.GetTasksNum(); ++t)
                EXPECT_TRUE(
                    MissionGenerator::IsTaskValidInLocation(m.GetTaskTemplate(t)->eType, *MissionGenerator::location))
                    << what << ": objective " << t;
              EXPECT_TRUE(c->HasTerrain(MissionGenerator::location->terrainType)) << what;
            }
            const eNation enemy = MissionGenerator::enemyNation;
            // For en and rus the enemy is ger without regard to the country, so asking whether the
            // country hosts it would be the wrong test for them.
            if (nation == eNation::en || nation == eNation::rus)
              EXPECT_EQ(enemy, eNation::ger) << what;
            else
              EXPECT_TRUE(c->HasNation(enemy)) << what << ": enemy " << static_cast<int>(enemy);
            EXPECT_LE(MissionGenerator::sNum, MissionGenerator::kMaxSquadrons) << what;
            // One task per objective of the template, in step with it, whether or not the
            // objective has a squadron.
            EXPECT_EQ(MissionGenerator::tasks.size(),
                      static_cast<std::size_t>(MissionGenerator::missionT->GetTasksNum()))
                << what;
            EXPECT_TRUE(MissionGenerator::forestTemplate) << what;
            EXPECT_EQ(w.e.log().countContaining("ArmyManager.NotFound"), 0u) << what;
          }
        }
      }
    }
  }
  // Guards the loops themselves: if lists of missions or countries shrank, the checks inside would
  // pass by running too seldom.
  EXPECT_GT(generated, 300);
}
