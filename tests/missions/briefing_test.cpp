// The briefing texts: the opening (a fixed text, the home-base alarm, or the numbered greeting
// with the first objective's and the bombs' sentences), the location line with its place phrase,
// the user campaign's labels and the objectives list; and the country's place names and lookups
// the lines are made of.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/math/random.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/world.hpp"
#include "missions/briefing_generator.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/location.hpp"
#include "missions/mission_generator.hpp"
#include "missions/mission_template.hpp"
#include "missions/nation_campaign.hpp"

namespace {

// A headless engine whose translations are only the keys a test gives, and a mission template
// built from live objects.
struct Brief {
  // Declared before the pointer and destroyed after the destructor's body, so reset() clears the
  // statics while the world and its objects still exist.
  eng::TestEngine e;
  MissionTemplate* mission = nullptr;

  // The order counts: the statics are reset first, then the texts go in, and the mission template
  // is made current before Init() runs.
  explicit Brief(std::unordered_map<std::string, std::string> texts) {
    reset();
    // A fixed seed makes the random choices repeat from run to run, so the tests that collect
    // variants over 40 or 60 draws do not fail by chance.
    eng::Random::global().seed(99);
    Trl::data = std::move(texts);
    Trl::initialized = true;
    eng::SceneObject* m = e.world().createObject("Mission");
    mission = m->addComponent<MissionTemplate>();
    MissionGenerator::missionT = mission;
    MissionGenerator::Init();
  }
  ~Brief() { reset(); }
  Brief(const Brief&) = delete;
  Brief& operator=(const Brief&) = delete;

  // Run at both ends of a test: nothing left by an earlier test gets in, and no static keeps
  // pointing at objects of a world that is gone.
  static void reset() {
    MissionGenerator::resetStatics();
    Trl::resetStatics();
    Location::resetStatics();
    MUI_data::lineBreakCH = false;
  }

  // The order of calls is the order of the objectives, so the first call makes the one the opening
  // speaks about. The mission's list holds the task's object, not its component.
  void task(eTask side, eqType kind) {
    eng::SceneObject* o = e.world().createObject("Task");
    o->transform().setParent(&mission->object().transform());
    auto* t = o->addComponent<TaskTemplate>();
    t->side = side;
    t->eType = kind;
    mission->tasks.emplace_back(o);
  }

  // The name is also the suffix of the country's text keys: "Vale" is looked up as tRegion_Vale,
  // tTowns_Vale, tRivers_Vale and so on. The world owns the object, so the reference is good for
  // the life of the Brief.
  Country& country(const std::string& name) {
    auto* c = e.world().createObject("Country_" + name)->addComponent<Country>();
    c->countryName = name;
    return *c;
  }

  Location& location(eTerrainType kind) {
    auto* l = e.world().createObject("Location")->addComponent<Location>();
    l->terrainType = kind;
    return *l;
  }

  // The opening of the campaign's mission at index i.
  std::string opening(eCampaign kind, int i) {
    // Each campaign kind has its own slot in missionID, so the kind and its index have to be set
    // together.
    MissionGenerator::campaignID = static_cast<int>(kind);
    MissionGenerator::missionID[static_cast<std::size_t>(kind)] = i;
    return BriefingGenerator::GetBriefing();
  }
};

std::unordered_map<std::string, std::string> openingTexts() {
  std::unordered_map<std::string, std::string> t;
  // The greeting and bomb keys count from 1 and the alarm keys from 0. Every text is different, so
  // a result shows which key was taken.
  for (int i = 1; i <= 10; ++i) t["t_BriefingStart_" + std::to_string(i)] = "Start" + std::to_string(i) + ".";
  for (int i = 1; i <= 4; ++i) t["t_BriefingBomber_" + std::to_string(i)] = "Bombs" + std::to_string(i) + ".";
  for (int i = 0; i <= 4; ++i) t["t_Briefing_BaseAttacked_" + std::to_string(i)] = "Alarm" + std::to_string(i) + "!";
  // The prefix follows the side, t_BD_ for destroying and t_BP_ for protecting, and the rest
  // follows the unit kind.
  t["t_BD_Fighters"] = "Shoot the scouts.";
  t["t_BP_Bridge"] = "Guard the bridge.";
  t["tFixed"] = "A fixed opening.";
  return t;
}

}  // namespace

TEST(Briefing, OpeningGreetingGoesRoundTenTexts) {
  Brief b(openingTexts());
  b.task(eTask::destroyEnemy, eqType::fighter);
  struct Case {
    int index;
    const char* start;
  };
  // The number is index % 10 + 1: 9 gives 10, 10 starts again at 1, and 23 gives 3 + 1 = 4. Each
  // sentence ends with a blank, the last one too.
  const Case cases[] = {{0, "Start1."}, {9, "Start10."}, {10, "Start1."}, {19, "Start10."}, {23, "Start4."}};
  for (const Case& c : cases)
    EXPECT_EQ(b.opening(eCampaign::Defense, c.index), std::string(c.start) + " Shoot the scouts. ") << c.index;
}

TEST(Briefing, OpeningSentencesByTheFirstObjectiveAndTheBombs) {
  Brief b(openingTexts());
  // A protect objective takes the protect sentence; an ignored side has none.
  b.task(eTask::protectFriend, eqType::bridge);
  // A second objective that must leave no trace in the opening, neither here nor when the first
  // one turns into an ignored side below.
  b.task(eTask::destroyEnemy, eqType::fighter);
  EXPECT_EQ(b.opening(eCampaign::Attack, 1), "Start2. Guard the bridge. ");
  b.mission->tasks.front()->getComponent<TaskTemplate>()->side = eTask::ignoreFriend;
  EXPECT_EQ(b.opening(eCampaign::Attack, 1), "Start2. ");

  // The first objective is still an ignored one, so the bomb sentence directly follows the
  // greeting. One of its four texts is drawn on each call, hence the set.
  b.mission->bombs = true;
  std::set<std::string> seen;
  for (int i = 0; i < 40; ++i) seen.insert(b.opening(eCampaign::Attack, 1));
  EXPECT_EQ(seen,
            (std::set<std::string>{"Start2. Bombs1. ", "Start2. Bombs2. ", "Start2. Bombs3. ", "Start2. Bombs4. "}));

  // A fixed opening replaces everything, bombs included.
  b.mission->briefing = "tFixed";
  // The briefing field holds a text key, not the text. Unlike the composed opening, the fixed one
  // has no blank at the end.
  EXPECT_EQ(b.opening(eCampaign::Attack, 1), "A fixed opening.");
}

// With our own base as the first objective the alarm is the whole opening: index 3 would otherwise
// greet with Start4, and no sentence or closing blank follows.
TEST(Briefing, HomeBaseAttackSoundsOneOfFiveAlarms) {
  Brief b(openingTexts());
  b.task(eTask::protectFriend, eqType::ourBase);
  b.task(eTask::destroyEnemy, eqType::hBomber);
  std::set<std::string> seen;
  for (int i = 0; i < 60; ++i) seen.insert(b.opening(eCampaign::Base, 3));
  EXPECT_EQ(seen, (std::set<std::string>{"Alarm0!", "Alarm1!", "Alarm2!", "Alarm3!", "Alarm4!"}));
}

TEST(Briefing, LocationLineAndPlacePhrase) {
  // A place phrase puts the name into {0}; seas and straits have no phrase key and show the bare
  // name. Each list holds at most one name, so the draw cannot change the line.
  Brief b({{"tLocation", "Location:"},   {"tRegion_Vale", "the Vale"},
           {"tTown", "near {0}"},        {"tRiver", "on the {0}"},
           {"tIsland", "over {0}"},      {"tArchipelago", "among the {0}"},
           {"tCanal", "by the {0}"},     {"tMissionObjectives", "Objectives:"},
           {"tDestroy", "Destroy"},      {"tProtect", "Protect"},
           {"tFighters", "fighters"},    {"tStorage", "stores"},
           {"tTowns_Vale", "Oakby"},     {"tRivers_Vale", "Wend"},
           {"tIslands_Vale", "Holm"},    {"tArchipelagos_Vale", "Skerries"},
           {"tCanal_Vale", "Cut"},       {"tSeas_Vale", "Grey Sea"},
           {"tStraits_Vale", "Narrows"}, {"tRegion_Dry", "the Dry"},
           {"tRivers_Dry", ""}});
  Country& vale = b.country("Vale");
  Country& dry = b.country("Dry");  // no place names at all, an empty river list
  b.task(eTask::destroyEnemy, eqType::fighter);
  // An ignored side gets no line in the objectives list, which is why the expected text below
  // never mentions it.
  b.task(eTask::ignoreEnemy, eqType::fighter);
  struct Case {
    Country* country;
    eTerrainType kind;
    // Adds a storage to protect, which turns the place into a town even where the terrain is a
    // river.
    bool town;
    const char* line;
  };
  // A delta borrows the river's phrase, while land and seashore have none. When the country has no
  // name for the place, as with Dry's empty river list or missing towns, the comma goes together
  // with the phrase.
  const Case cases[] = {
      {&vale, eTerrainType::river, true, "Location: the Vale, near Oakby."},
      {&vale, eTerrainType::river, false, "Location: the Vale, on the Wend."},
      {&vale, eTerrainType::delta, false, "Location: the Vale, on the Wend."},
      {&vale, eTerrainType::island, false, "Location: the Vale, over Holm."},
      {&vale, eTerrainType::islands, false, "Location: the Vale, among the Skerries."},
      {&vale, eTerrainType::canal, false, "Location: the Vale, by the Cut."},
      {&vale, eTerrainType::sea, false, "Location: the Vale, Grey Sea."},
      {&vale, eTerrainType::strait, false, "Location: the Vale, Narrows."},
      {&vale, eTerrainType::land, false, "Location: the Vale"},
      {&vale, eTerrainType::seashore, false, "Location: the Vale"},
      {&dry, eTerrainType::river, false, "Location: the Dry"},
      {&dry, eTerrainType::island, true, "Location: the Dry"},
  };
  for (const Case& c : cases) {
    // Drops the storage task an earlier town case added, leaving the two tasks made before the
    // loop.
    b.mission->tasks.resize(2);
    if (c.town) b.task(eTask::protectFriend, eqType::storage);
    MissionGenerator::country = c.country;
    MissionGenerator::location = &b.location(c.kind);
    const std::string tasks = c.town ? "\n- Destroy fighters\n- Protect stores" : "\n- Destroy fighters";
    EXPECT_EQ(MissionGenerator::GetBriefing(), std::string(c.line) + "\nObjectives:" + tasks) << c.line;
  }
  // The country and the tasks are still set here, so the missing location alone empties the
  // briefing.
  MissionGenerator::location = nullptr;
  EXPECT_EQ(MissionGenerator::GetBriefing(), "") << "no location, no briefing";
}

TEST(Briefing, UserCampaignLabels) {
  Brief b({{"tCommunityBriefingCampaignLabel", "Campaign"},
           {"tCommunityBriefingMissionLabel", "Mission"},
           {"tMissionObjectives", "Objectives:"},
           {"tDestroy", "Destroy"},
           {"tFighters", "fighters"}});
  // This test sets no location, yet the user mission gets its briefing: the label stands where the
  // location line would be.
  b.task(eTask::destroyEnemy, eqType::fighter);
  auto campaign = std::make_shared<CustomCampaignData>();
  campaign->campaignName = CustomMissionTranslatedText("Red Skies");
  auto first = std::make_shared<CustomMissionData>();
  first->missionName = CustomMissionTranslatedText("Dawn");
  campaign->missions = {first};
  MissionGenerator::customCampaign = campaign;
  MissionGenerator::customMission = first;
  // A campaign of one mission shows its own name behind the mission label; the mission's name,
  // "Dawn", is not shown.
  EXPECT_EQ(MissionGenerator::GetBriefing(), "Mission: Red Skies\nObjectives:\n- Destroy fighters");

  auto second = std::make_shared<CustomMissionData>();
  second->missionName = CustomMissionTranslatedText("Dusk");
  // The generator shares this campaign object, so the second mission counts at once and the label
  // changes to the longer form with "2/2".
  campaign->missions.push_back(second);
  MissionGenerator::customMission = second;
  EXPECT_EQ(MissionGenerator::GetBriefing(), "Campaign: Red Skies\nMission 2/2: Dusk\nObjectives:\n- Destroy fighters");

  // The editor's loose test mission belongs to no campaign: no label.
  MissionGenerator::customCampaign = nullptr;
  // The empty label keeps its line break, so the text starts with a blank line.
  EXPECT_EQ(MissionGenerator::GetBriefing(), "\nObjectives:\n- Destroy fighters");
}

TEST(Briefing, PlaceNamesAreSplitAndTrimmed) {
  Brief b(
      {{"tTowns_A", "Oakby, Elmford"},
       {"tTowns_B", "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x80\x81 \xE5\xA4\xA7\xE9\x98\xAA"},  // two names, ideographic comma
       {"tRivers_A", "  Wend  "}});
  Country& a = b.country("A");
  Country& cjk = b.country("B");
  // The plain comma separates names in both modes, and blanks around a name are cut off in both.
  for (const bool lineBreakCH : {false, true}) {
    MUI_data::lineBreakCH = lineBreakCH;
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i) seen.insert(a.GetTownName());
    EXPECT_EQ(seen, (std::set<std::string>{"Oakby", "Elmford"})) << "Chinese line breaks " << lineBreakCH;
    EXPECT_EQ(a.GetRiverName(), "Wend");
  }
  MUI_data::lineBreakCH = true;
  std::set<std::string> seen;
  for (int i = 0; i < 40; ++i) seen.insert(cjk.GetTownName());
  EXPECT_EQ(seen, (std::set<std::string>{"\xE6\x9D\xB1\xE4\xBA\xAC", "\xE5\xA4\xA7\xE9\x98\xAA"}));
  MUI_data::lineBreakCH = false;
  EXPECT_EQ(cjk.GetTownName(), "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x80\x81 \xE5\xA4\xA7\xE9\x98\xAA")
      << "without the mode the text is one name";
  // A has no tSeas_A key; a missing list gives an empty name, as does an area index outside the
  // list, below zero included.
  EXPECT_EQ(a.GetSeaName(), "") << "a missing list";
  EXPECT_EQ(a.GetAreaName(7), "");
  EXPECT_EQ(a.GetAreaName(-1), "");
}

TEST(Briefing, CountryLookupsAndTerrain) {
  Brief b({});
  eng::SceneObject* root = b.e.world().createObject("Regions");
  auto* nc = root->addComponent<NationCampaign>();
  Country& home = b.country("Home");
  Country& front = b.country("Front");
  Country& away = b.country("Away");
  Country& twin = b.country("Twin");
  home.countryID = 1;
  front.countryID = 2;
  away.countryID = 3;
  twin.countryID = 2;  // an attack country sharing a defend country's id
  // Regions are kept as scene objects while the lookups return their Country components. The first
  // defend region is the home country.
  nc->defendRegions = {&home.object(), &front.object()};
  nc->attackRegions = {&twin.object(), &away.object()};
  EXPECT_EQ(nc->GetOurCountry(), &home);
  EXPECT_EQ(nc->GetCountryByID(3), &away);
  EXPECT_EQ(nc->GetCountryByID(2), &front) << "defend regions first";
  EXPECT_EQ(nc->GetCountryByID(77), &home) << "an unknown id gives the home country";
  EXPECT_EQ(nc->GetAttackCountries(), (std::vector<Country*>{&twin, &away}));
  std::set<Country*> drawn;
  for (int i = 0; i < 40; ++i) drawn.insert(nc->GetProtectCountry());
  EXPECT_EQ(drawn, (std::set<Country*>{&home, &front}));

  // No terrain was set on home, so the answer depends on the kind alone: a real kind other than
  // canal is taken as present, the end marker num and values past it are not.
  EXPECT_TRUE(home.HasTerrain(eTerrainType::sea));
  EXPECT_FALSE(home.HasTerrain(eTerrainType::canal)) << "canals are the exception";
  EXPECT_FALSE(home.HasTerrain(eTerrainType::num));
  EXPECT_FALSE(home.HasTerrain(static_cast<eTerrainType>(42)));
  home.nations = {eNation::ger};
  EXPECT_TRUE(home.HasNation(eNation::ger));
  EXPECT_FALSE(home.HasNation(eNation::en));

  // The attack regions are still filled: without a defend region there is no home country to fall
  // back on, and an unknown id gives null, not an attack country.
  nc->defendRegions.clear();
  EXPECT_EQ(nc->GetOurCountry(), nullptr);
  EXPECT_EQ(nc->GetCountryByID(77), nullptr);
  EXPECT_EQ(nc->GetProtectCountry(), nullptr);
}
