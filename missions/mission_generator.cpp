/*
 * Turns the player's career state, or a user-made mission, into a concrete mission: tasks,
 * country, enemy, squadrons, weather, location, reward and briefing. Results are held in statics,
 * so they outlast the scene component that made them. InitCurrentMission repeats generateOnce
 * until a pass is accepted; within a pass the mission template comes first, because the country,
 * squadrons and location needs follow from its tasks. Squadrons are created inactive under a
 * holder kept across scene loads, and SpawnObjects later activates and starts them.
 * MissionFinished advances the campaign index that the next career generation reads.
 */
#include "missions/mission_generator.hpp"

#include <algorithm>
#include <cstddef>

#include "core/army_manager.hpp"
#include "core/player.hpp"
#include "core/trl.hpp"
#include "editor/mission_editor.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/squadron.hpp"
#include "missions/base_location.hpp"
#include "missions/briefing_generator.hpp"
#include "missions/campaign_template.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/location.hpp"
#include "missions/mission.hpp"
#include "missions/mission_template.hpp"
#include "missions/nation_campaign.hpp"
#include "online/window_community.hpp"

namespace {

// Calls f for every task template of the current mission, in order; nothing without a template.
template <class F>
void forEachTaskTemplate(F&& f) {
  const MissionTemplate* m = MissionGenerator::missionT.get();
  if (!m) return;
  // Missing task entries are skipped and f gets no index, so a callback cannot tell a task's
  // position in the mission.
  for (int i = 0, n = m->GetTasksNum(); i < n; ++i)
    if (const TaskTemplate* t = m->GetTaskTemplate(i)) f(*t);
}

bool anyTaskKind(bool (*fits)(eqType)) {
  bool any = false;
  forEachTaskTemplate([&](const TaskTemplate& t) { any = any || fits(t.eType); });
  return any;
}

// The party the objectives of the fitting kinds give: protect is a friend, destroy an enemy,
// the last such objective wins.
eParty partyOf(bool (*fits)(eqType)) {
  // A fitting task with an ignore side changes nothing: destroyEnemy followed by ignoreFriend
  // still gives enemy, and ignore sides alone give none.
  eParty party = eParty::none;
  forEachTaskTemplate([&](const TaskTemplate& t) {
    if (!fits(t.eType)) return;
    if (t.side == eTask::protectFriend) party = eParty::friend_;
    if (t.side == eTask::destroyEnemy) party = eParty::enemy;
  });
  return party;
}

// A squadron template of the content at pos, unrotated; none (logged) when the content lacks it.
eng::SceneObject* createSquadron(const std::string& path, eng::Vec3 pos) {
  eng::Resources& res = eng::Resources::current();
  const auto tpl = res.exists<eng::Template>(path) ? res.load<eng::Template>(path) : nullptr;
  if (!tpl) {
    eng::log::error("MissionGenerator: no squadron template {}", path);
    return nullptr;
  }
  return eng::World::current().instantiate(*tpl, &pos);
}

}  // namespace

// Relies on GenerateSquadrons having filled the list. The assist squadrons made below are neither
// entered in that list nor put under the mission data holder, so Clear and ClearMissionData do not
// remove them.
void MissionGenerator::SpawnObjects() {
  for (Task& t : tasks) t.Reset();
  for (const eng::Ref<Squadron>& ref : squadrons) {
    Squadron* s = ref.get();
    // The list has a fixed number of slots; unused ones are null.
    if (!s) continue;
    s->object().setActive(true);
    eng::sendMessage(s->object(), "StartSquadron");
  }
  const std::string nation = Player::GetNationID();
  if (bombersAssist)
    if (eng::SceneObject* o = createSquadron("PLANES/BombersSquadron" + nation, {-1000, 700, -3000}))
      eng::sendMessage(*o, "StartSquadron");
  if (fightersAssist)
    if (eng::SceneObject* o = createSquadron("PLANES/FightersSquadron" + nation, {1000, 400, -2000}))
      eng::sendMessage(*o, "StartSquadron");
}

// The flag is set before the mission is told, so a handler that reads it already sees the bombers
// as called.
void MissionGenerator::SpawnLateBomberAssist() {
  bombersAssist = true;
  if (Mission* m = Mission::instance.get()) m->OnSpawnLateBomberAssist();
  if (eng::SceneObject* o = createSquadron("PLANES/BombersSquadron" + Player::GetNationID(), {-2000, 700, -2000}))
    eng::sendMessage(*o, "StartSquadron");
}

void MissionGenerator::SpawnSecondaryFighters(int num) {
  eng::Random& rnd = eng::Random::global();
  // The upper bound is excluded: x runs from -1000 to 999 and y from 400 to 699. Braces evaluate
  // left to right, so the order of the two draws is fixed.
  const eng::Vec3 pos{static_cast<float>(rnd.rangeExclusive(-1000, 1000)),
                      static_cast<float>(rnd.rangeExclusive(400, 700)), 2000};
  eng::SceneObject* o = createSquadron("PLANES/SecondaryObjectiveSquadron", pos);
  Squadron* s = o ? o->getComponent<Squadron>() : nullptr;
  if (!s) return;
  // The counts, unit and party have to be in place before StartSquadron below. num is the size of
  // one wave: 3 means two waves of three, six planes in all.
  s->numInWaveStart = s->numInWave = num;
  s->wavesStart = s->waves = 2;
  s->unitTemplate = ArmyManager::Get(enemyNation, eqType::fighter);
  s->party = eParty::enemy;
  s->StartSquadron();
}

// Selects kind 0 and replaces all stored progress with one zero per campaign kind. While the table
// is empty, as after resetStatics, campaignIndex finds no slot.
void MissionGenerator::Init() {
  campaignID = 0;
  missionID.assign(kCampaignKinds, 0);
}

void MissionGenerator::MissionFinished() {
  if (customMission) {
    // User campaigns count their progress in the common save; a test flight counts nothing.
    if (!customMissionIsTest) WindowCommunity::OnFinishedCustomMission(customCampaign, customMission);
    return;
  }
  if (campaignID < 0 || campaignID >= static_cast<int>(missionID.size())) return;
  // A stored progress can hold any int: it stops at the limit rather than wrapping.
  int& done = missionID[static_cast<std::size_t>(campaignID)];
  // The index may run past the last mission here; generateOnce brings it back. In a campaign of
  // five, finishing index 4 stores 5, and the next generation turns that into 0.
  done = eng::saturatingAdd(done, 1);
}

// GenerateSquadrons calls this first, so a token chosen before a generation is lost, and each
// retry pass clears them again.
void MissionGenerator::ResetTokens() {
  bombersAssist = fightersAssist = false;
  usePlane1 = usePlane2 = usePlane3 = usePlane4 = false;
  useKamikaze = false;
}

// With a template the tasks alone decide; the stored flag counts only while there is none. A user
// mission is not treated as a home base mission, whatever its tasks.
bool MissionGenerator::IsOurBaseMission() {
  if (customMission) return false;
  if (!missionT) return ourBaseMission;
  return anyTaskKind([](eqType k) { return k == eqType::ourBase; });
}

bool MissionGenerator::IsTown() {
  return anyTaskKind([](eqType k) {
    const int i = static_cast<int>(k);
    // Both ends are included. GenerateSquadrons asks for a town location on the wider range 102 to
    // 109.
    return (i >= 102 && i <= 105) || k == eqType::townAA;
  });
}

eqType MissionGenerator::GetTownType() {
  // This start value is what the caller gets when no task is a town kind, so it has to be read as
  // "no town". With several town tasks the last one wins.
  eqType kind = eqType::_____PLANES__;
  forEachTaskTemplate([&](const TaskTemplate& t) {
    if (IsTownEqType(t.eType)) kind = t.eType;
  });
  return kind;
}

eParty MissionGenerator::GetTownParty() { return partyOf(&MissionGenerator::IsTownEqType); }

// A side given by a town task comes first; supply lines and bridges are asked only when that
// yields none. With no town task and a destroyEnemy fuel convoy, the result is enemy.
eParty MissionGenerator::GetTownBridgeParty() {
  const eParty town = GetTownParty();
  if (town != eParty::none) return town;
  // Town vehicles take the side of what runs through the town; a tanks convoy is no supply line.
  return partyOf([](eqType k) {
    const int i = static_cast<int>(k);
    return k == eqType::convoyAmmo || k == eqType::convoyFuel || (i >= 51 && i <= 54) || k == eqType::bridge;
  });
}

int MissionGenerator::GetColorSetup() { return nightMission ? 9 : GetColorSetup(static_cast<int>(areaType)); }

std::shared_ptr<eng::Template> MissionGenerator::GetForestTemplate() {
  // Loaded on first use and kept. A failed load leaves the cache empty, so the next call tries
  // again. Changing areaType alone does not refresh it; InitCurrentMission and InitFirstMission
  // replace it.
  if (!forestTemplate) {
    const std::string path = "MISSIONS/" + std::string(forestP[climateIndex(areaType)]);
    auto t = eng::Resources::current().load<eng::Template>(path);
    // A scene file under that name is no object template: it cannot be placed as a forest.
    if (t && !t->isScene() && !t->roots().empty()) forestTemplate = std::move(t);
  }
  return forestTemplate;
}

std::shared_ptr<eng::Template> MissionGenerator::GetBridgeTemplate() {
  return eng::Resources::current().load<eng::Template>(BridgeTemplatePath());
}

bool MissionGenerator::IsTaskValidInLocation(eqType t, const Location& l) {
  switch (eqTypeRow(t).needs) {
    case eLocationNeed::always: return true;
    case eLocationNeed::tanks: return l.tanks;
    case eLocationNeed::road: return l.road;
    case eLocationNeed::boats: return l.boats;
    case eLocationNeed::ships: return l.ships;
    case eLocationNeed::bridge: return l.bridge;
    case eLocationNeed::town: return l.town;
    case eLocationNeed::never: return false;
  }
  // Reached only by a value outside the listed needs. Leaving out a default label lets compilers
  // warn when a new need is not handled.
  return false;
}

bool MissionGenerator::IsTaskValidInNation(eqType t, eTask side, eNation n) {
  return t != eqType::zeppelin || IsZeppelinsValidInNation(side, n);
}

bool MissionGenerator::IsZeppelinsValidInNation(eTask side, eNation n) {
  // The side limits which nation passes: destroyEnemy gives true for en and rus but false for us
  // and ger, while protectFriend gives true for ger alone.
  const bool asEnemy = side == eTask::ignoreEnemy || side == eTask::destroyEnemy;
  const bool asFriend = side == eTask::protectFriend || side == eTask::ignoreFriend;
  return (asEnemy && (n == eNation::en || n == eNation::rus)) || (asFriend && n == eNation::ger);
}

// Puts the statics back to their starting values, with campaignID -1 and an empty missionID
// standing for no career. It drops references without destroying the objects behind them, and
// leaves the excluded country list to InitCurrentMission.
void MissionGenerator::resetStatics() {
  customCampaign = nullptr;
  customMission = nullptr;
  customMissionIsTest = ourBaseMission = missingEquipment = false;
  missionT = nullptr;
  tasks.clear();
  squadrons.clear();
  enemyNation = static_cast<eNation>(0);
  locationTemplate.reset();
  locationID = 1;
  hType = eTerrainH::mountains;
  weather = eWeather::morning;
  nightMission = train = false;
  forestTemplate.reset();
  doubledRewardByVideo = true;
  townAADeleteMul = -1;
  ResetTokens();
  campaignID = -1;
  missionID.clear();
  countryID = 0;
  areaType = eCondition::england;
  reward.clear();
  country = nullptr;
  nationCampaign = nullptr;
  campaignT = nullptr;
  campaignTemplateRes.reset();
  regionsTemplate.reset();
  campaignTemplate = nullptr;
  missionData = nullptr;
  location = nullptr;
  testCountry = nullptr;
  testLocationID = -1;
  sNum = 0;
  instance = nullptr;
  customMissionObject = nullptr;
  taskT = nullptr;
  lastEquipmentRetries = lastLocationRetries = 0;
  lastLocationFallback = false;
}

// ---- generation ----

namespace {

// The template at path when it exists and is an object template, else none.
std::shared_ptr<eng::Template> loadObjectTemplate(std::string_view path) {
  eng::Resources& res = eng::Resources::current();
  // A missing template is an ordinary result here, because the location scan probes every number
  // up to maxLocation. Nothing is logged; callers report the failures that matter to them.
  if (!res.exists<eng::Template>(path)) return nullptr;
  auto t = res.load<eng::Template>(path);
  if (!t || t->isScene() || t->roots().empty()) return nullptr;
  return t;
}

template <class T>
T* rootComponent(const std::shared_ptr<eng::Template>& t) {
  // Only the first root is searched. The component is part of the template's object tree, which is
  // why a stored component such as campaignT has its template stored beside it.
  return t && !t->roots().empty() ? t->roots().front()->getComponent<T>() : nullptr;
}

std::string locationPath(int id) { return "MISSIONS/LOCATION_" + std::to_string(id); }

const TaskTemplate* firstTask() {
  const MissionTemplate* m = MissionGenerator::missionT.get();
  return m ? m->GetTaskTemplate(0) : nullptr;
}

bool firstTaskOffensive() {
  // The first task alone decides whether the mission is offensive, and with it whether attack or
  // protect countries are used. Without a task the answer is false, so protect countries are used.
  const TaskTemplate* t = firstTask();
  return t && t->IsOffensive();
}

int finishedMissions() { return Player::GetTotalFinishedMissions(); }

// The index slot of the current campaign kind; none for a user mission or a kind outside the table.
int* campaignIndex() {
  const int c = MissionGenerator::campaignID;
  if (c < 0 || static_cast<std::size_t>(c) >= MissionGenerator::missionID.size()) return nullptr;
  // Points into missionID, so it must not be held across a resize or assign of that vector.
  return &MissionGenerator::missionID[static_cast<std::size_t>(c)];
}

// Countries already tried for this mission without a fitting location; the next draw skips them.
std::vector<const Country*>& excludedCountries() {
  // Shared between generateOnce, which fills it, and InitCountry, which has no parameter for it.
  // InitCurrentMission empties it before and after its loop, so one mission's exclusions do not
  // reach the next.
  static std::vector<const Country*> list;
  return list;
}

bool excluded(const Country* c) {
  const auto& list = excludedCountries();
  return std::find(list.begin(), list.end(), c) != list.end();
}

Country* drawUntried(const std::vector<Country*>& list) {
  std::vector<Country*> open;
  for (Country* c : list)
    if (!excluded(c)) open.push_back(c);
  // Null means the list was empty or every country in it was tried. Otherwise the remaining ones
  // have equal odds: with three countries and one excluded, n is 2 and the index is 0 or 1.
  if (open.empty()) return nullptr;
  const int n = static_cast<int>(std::min<std::size_t>(open.size(), 1u << 30));
  return open[static_cast<std::size_t>(eng::Random::global().rangeExclusive(0, n))];
}

// Whether the user mission belongs to the selected user campaign (else it is the editor's loose mission).
const CustomMissionData* userMission() { return MissionGenerator::customMission.get(); }

// The mission template built from the user mission, kept across scene loads; the previous one
// is destroyed first.
void buildUserMissionTemplate() {
  if (eng::SceneObject* old = MissionGenerator::customMissionObject.get()) eng::World::current().destroy(old);
  // Both references are cleared before the early returns, so a failed build leaves no mission
  // instead of one that points to the destroyed template.
  MissionGenerator::customMissionObject = nullptr;
  MissionGenerator::missionT = nullptr;
  const CustomMissionData* m = userMission();
  if (!m) return;
  MissionTemplate* t = MissionEditor::FillMissionTemplate(*m);
  if (!t) return;
  eng::SceneObject& o = t->object();
  if (!o.transform().parent()) eng::World::current().keepAcrossLoads(o);
  MissionGenerator::customMissionObject = &o;
  MissionGenerator::missionT = t;
}

}  // namespace

void MissionGenerator::start() { startTask(StartupTask(), "MissionGeneratorStartup"); }

eng::Task MissionGenerator::StartupTask() {
  instance = this;
  locationTemplate = nullptr;
  // This component is not the campaign being played, which is campaignT. It carries the location
  // needs: GenerateSquadrons writes the flags into it and LoadRandomLocationTemplate checks
  // locations against them.
  campaignTemplate = object().getComponent<CampaignTemplate>();
  if (!campaignTemplate) campaignTemplate = object().addComponent<CampaignTemplate>();
  // The holder is created once and survives scene loads. A generator started in a later scene
  // finds it through the static reference and only empties it.
  if (!missionData) {
    eng::SceneObject* holder = eng::World::current().createObject(std::string(kMissionDataName));
    eng::World::current().keepAcrossLoads(*holder);
    missionData = holder;
  }
  ClearMissionData();
  co_await eng::NextFrame{};
  if (initOnStart) {
    InitCampaignID();
    InitCurrentMission(false);
  }
  // A career start ends here. A user mission goes on by itself: it generates after a short wait
  // and then loads the mission scene. With initOnStart set it is generated twice, and the second
  // result replaces the first.
  if (!customMission) {
    doubledRewardByVideo = false;
    co_return;
  }
  co_await eng::TaskFrame{5};
  InitCurrentMission(false);
  doubledRewardByVideo = false;
  co_await eng::NextFrame{};
  eng::World::current().requestSceneLoad("mission");
}

// Chooses the campaign from the number of finished missions: 0 to 2 give Tutorial, 3 to 6 Defense,
// 7 Base, 8 to 13 Defense, 14 Base again.
void MissionGenerator::InitCampaignID() {
  const int done = finishedMissions();
  if (done < 3)
    campaignID = static_cast<int>(eCampaign::Tutorial);
  else if (done % 7 != 0)
    campaignID = static_cast<int>(eCampaign::Defense);
  else
    campaignID = static_cast<int>(eCampaign::Base);
}

void MissionGenerator::loadNationCampaign() {
  const int n = static_cast<int>(Player::nation);
  std::shared_ptr<eng::Template> t;
  if (n >= 0 && static_cast<std::size_t>(n) < regions.size()) t = regions[static_cast<std::size_t>(n)];
  auto* nc = rootComponent<NationCampaign>(t);
  if (!nc) eng::log::error("MissionGenerator: no NationCampaign for nation {}", n);
  // Both references change together, so a nation without data ends with neither and not with the
  // campaign of the nation before it.
  regionsTemplate = nc ? t : nullptr;
  nationCampaign = nc;
}

// One attempt at a whole mission. False asks for another pass, after the campaign index was
// advanced or the country was marked as tried; the reference parameters carry the counts between
// passes. True does not promise a location: if even the fallback is missing, location stays null
// and readers must check it.
bool MissionGenerator::generateOnce(bool& forceResetCountry, int& equipmentTries, int& locationTries,
                                    std::vector<const Country*>& triedCountries) {
  // 1. The mission template and the country.
  if (customMission) {
    // No country is chosen for a user mission and the old reference stays as it was. The enemy,
    // climate and location steps therefore ask the user mission before they look at the country.
    buildUserMissionTemplate();
    nationCampaign = nullptr;
  } else {
    const std::string path =
        "MISSIONS/CAMPAIGNS/Campaign_" + std::string(campaignID >= 0 && campaignID < kCampaignKinds
                                                         ? campName[static_cast<std::size_t>(campaignID)]
                                                         : campName[static_cast<std::size_t>(eCampaign::Defense)]);
    if (auto t = loadObjectTemplate(path); auto* c = rootComponent<CampaignTemplate>(t)) {
      campaignTemplateRes = t;
      campaignT = c;
    } else {
      eng::log::error("MissionGenerator: no campaign template {}", path);
    }
    const CampaignTemplate* camp = campaignT.get();
    int* index = campaignIndex();
    // Restarts a finished campaign and repairs an impossible stored index, in the progress table
    // itself. With five missions, 0 to 4 stay as they are, while 5 or -1 becomes 0.
    if (index && (!camp || *index < 0 || *index > camp->MissionsNum() - 1)) *index = 0;
    missionT = camp ? camp->GetMission(index ? *index : 0) : nullptr;
    loadNationCampaign();
    // The order matters: the country is looked up in the nation campaign just loaded, and
    // InitCountry then judges it by the tasks of missionT.
    RestoreCountry();
    InitCountry(forceResetCountry);
  }
  // 2, 3. The enemy and the squadrons.
  enemyNation = GetRandomEnemyNation(country.get());
  // Has to run before the location is chosen, because it sets the needs a location is checked
  // against. It also clears missingEquipment at its start, so the test below concerns this pass
  // only.
  GenerateSquadrons();
  // 4. An enemy without a unit of the mission: the campaign's next mission, each mission once.
  if (missingEquipment && !customMission) {
    const CampaignTemplate* camp = campaignT.get();
    const int missions = camp ? camp->MissionsNum() : 0;
    // The campaign size bounds the retries. With four missions, tries 0, 1 and 2 each permit
    // another pass, so all four get a turn and the last is kept even if units are missing. The
    // advance is written to the stored progress, so a skipped mission counts as passed.
    if (equipmentTries + 1 < missions) {
      ++equipmentTries;
      eng::log::warn("Missing equipment for mission! Generating other mission");
      if (int* index = campaignIndex()) *index = eng::saturatingAdd(*index, 1);
      forceResetCountry = false;
      return false;
    }
    eng::log::error("MissionGenerator: every mission of campaign {} lacks equipment; the missing units are left out",
                    campaignID);
  }
  // 5. Weather and climate.
  weather = static_cast<eWeather>(eng::Random::global().rangeExclusive(0, static_cast<int>(eWeather::num)));
  if (const CustomMissionData* m = userMission())
    areaType = m->terrainCondition;
  else if (const Country* c = country.get())
    areaType = c->condition;
  // 6. The location.
  if (IsOurBaseMission()) {
    locationTemplate = BaseLocation::GetBaseLocationTemplate();
    location = rootComponent<Location>(locationTemplate);
    if (!location)
      eng::log::error("MissionGenerator: the home base of nation {} has no location template",
                      static_cast<int>(Player::nation));
  } else {
    LoadRandomLocationTemplate();
  }
  // 7. A user mission's own weather; num asks for a night at noon.
  if (const CustomMissionData* m = userMission()) {
    areaType = m->terrainCondition;
    // Replaces the night flag that GenerateSquadrons worked out from career progress, so night in
    // a user mission depends on its weather setting alone.
    nightMission = m->weatherType == eWeather::num;
    weather = nightMission ? eWeather::noon : m->weatherType;
  }
  // 8. No location: another country, each one once; then the fallback location.
  if (!location) {
    ++locationTries;
    if (const Country* c = country.get()) triedCountries.push_back(c);
    excludedCountries() = triedCountries;
    bool untried = false;
    // Another country cannot help a user mission, a home base mission or a forced test country, so
    // those go straight to the fallback. Otherwise one untried target is enough for a new pass:
    // with three attack countries, the first two failures retry and the third falls back.
    if (!customMission && !IsOurBaseMission() && !testCountry)
      for (const Country* c : TestGetCurrentTargetCountries())
        untried = untried || std::find(triedCountries.begin(), triedCountries.end(), c) == triedCountries.end();
    if (untried) {
      eng::log::warn("Location for mission not found! Changing country");
      forceResetCountry = true;
      return false;
    }
    lastLocationFallback = true;
    eng::log::error("MissionGenerator: no fitting location was found; location 3 is used");
    // The same terrain height and location that InitFirstMission uses. They are taken without
    // checking the mission's needs.
    hType = eTerrainH::hillsLake1;
    locationID = 3;
    locationTemplate = loadObjectTemplate(locationPath(locationID));
    location = rootComponent<Location>(locationTemplate);
    if (!location) {
      eng::log::error("Not Found: {}", locationPath(locationID));
      locationID = -1;
      locationTemplate = nullptr;
    }
  }
  return true;
}

void MissionGenerator::InitCurrentMission(bool forceResetCountry) {
  int equipmentTries = 0;
  int locationTries = 0;
  std::vector<const Country*> tried;
  lastLocationFallback = false;
  excludedCountries().clear();
  // Each pass either ends the loop or uses up one try of a bounded kind: a mission of the
  // campaign (missing equipment) or a country (no location), so the loop always ends.
  while (!generateOnce(forceResetCountry, equipmentTries, locationTries, tried)) {
  }
  excludedCountries().clear();
  lastEquipmentRetries = equipmentTries;
  lastLocationRetries = locationTries;
  const Location* l = location.get();
  // Corrected only now because the terrain type is known once a location is chosen, and before the
  // forest is loaded because the forest file depends on areaType.
  if (areaType == eCondition::desert && l && l->terrainType == eTerrainType::sea) areaType = eCondition::tropical;
  forestTemplate = loadObjectTemplate("MISSIONS/" + std::string(forestP[climateIndex(areaType)]));
  // The reward has to exist before Print, which also writes the reward text.
  GenerateReward();
  Print();
}

// The user mission is dropped because generateOnce prefers it over any career campaign. With a
// live generator the new mission is generated at once; without one only the selection is stored.
void MissionGenerator::SetCampaign(int i) {
  campaignID = i;
  customCampaign = nullptr;
  customMission = nullptr;
  customMissionIsTest = false;
  if (MissionGenerator* g = instance.get()) g->InitCurrentMission(false);
}

// The argument is offset by two: 0 selects campaign kind 2. The test overrides are cleared first
// because SetCampaign generates immediately and would still obey them.
void MissionGenerator::SetMissionType(int i) {
  testCountry = nullptr;
  testLocationID = -1;
  SetCampaign(i + 2);
}

// The country is stored before SetCampaign, whose generation reads it in InitCountry. A test
// location set earlier remains in force.
void MissionGenerator::SetMissionTypeWithTestCountry(int i, Country* c) {
  testCountry = c;
  SetCampaign(i + 2);
}

// The given location skips the check against needs and terrain. It is used only if at least one
// regular candidate exists, and a regular candidate replaces it if it cannot be loaded.
void MissionGenerator::SetMissionTypeWithTestCountryAndLocation(int i, Country* c, int locationId) {
  testCountry = c;
  testLocationID = locationId;
  SetCampaign(i + 2);
}

std::vector<Country*> MissionGenerator::TestGetCurrentTargetCountries() {
  const NationCampaign* nc = nationCampaign.get();
  if (!nc) return {};
  if (IsOurBaseMission() || finishedMissions() < 3) return nc->GetOurCounties();
  // The same attack or protect choice as in InitCountry. generateOnce counts untried countries
  // with this list, so the two have to change together.
  return firstTaskOffensive() ? nc->GetAttackCountries() : nc->GetProtectCountries();
}

// Sets up the opening mission from fixed choices: Tutorial, mission 0, location 3, the nation's
// own country. Unlike InitCurrentMission it has no retry loop, so a missing part is logged and
// left null.
void MissionGenerator::InitFirstMission() {
  eng::log::info("InitFirstMission");
  campaignID = static_cast<int>(eCampaign::Tutorial);
  // The table only grows here, so progress in the other campaigns is kept while the first one goes
  // back to its start.
  if (missionID.size() < static_cast<std::size_t>(kCampaignKinds)) missionID.resize(kCampaignKinds, 0);
  missionID[0] = 0;
  const std::string path = "MISSIONS/CAMPAIGNS/Campaign_" + std::string(campName[0]);
  campaignTemplateRes = loadObjectTemplate(path);
  campaignT = rootComponent<CampaignTemplate>(campaignTemplateRes);
  if (!campaignT) eng::log::error("MissionGenerator: no campaign template {}", path);
  loadNationCampaign();
  const NationCampaign* nc = nationCampaign.get();
  country = nc ? nc->GetOurCountry() : nullptr;
  if (const Country* c = country.get()) {
    areaType = c->condition;
    countryID = c->countryID;
  }
  hType = eTerrainH::hillsLake1;
  locationID = 3;
  locationTemplate = loadObjectTemplate(locationPath(locationID));
  location = rootComponent<Location>(locationTemplate);
  if (!location) eng::log::error("Not Found: {}", locationPath(locationID));
  enemyNation = GetRandomEnemyNation(country.get());
  const CampaignTemplate* camp = campaignT.get();
  missionT = camp ? camp->GetMission(0) : nullptr;
  forestTemplate = loadObjectTemplate("MISSIONS/" + std::string(forestP[climateIndex(areaType)]));
  GenerateReward();
  Print();
  GenerateSquadrons();
}

// Only selects and builds the user mission; its squadrons and location come from a later
// InitCurrentMission. A campaignID of -1 keeps career progress out of reach. Without a user
// campaign, as for a loose mission, the player's nation is not switched.
void MissionGenerator::InitCustomMissionType(std::shared_ptr<CustomCampaignData> campaign,
                                             std::shared_ptr<CustomMissionData> mission, bool test) {
  testCountry = nullptr;
  testLocationID = -1;
  customCampaign = std::move(campaign);
  customMission = std::move(mission);
  customMissionIsTest = test;
  campaignID = -1;
  if (const CustomCampaignData* c = customCampaign.get()) Player::StartCustomMission(c->nation);
  ReGenerateReward();
  buildUserMissionTemplate();
}

void MissionGenerator::ResetCustomMissionType() {
  ClearMissionData();
  // Without a user campaign only the generated objects are removed. The player's state is put back
  // only after a campaign, because InitCustomMissionType switches it only for one.
  if (!customCampaign) return;
  customCampaign = nullptr;
  customMission = nullptr;
  if (eng::SceneObject* o = customMissionObject.get()) eng::World::current().destroy(o);
  customMissionObject = nullptr;
  missionT = nullptr;
  Player::FinishCustomMission();
}

// Unlike ResetCustomMissionType, this leaves the generated objects and the built mission template
// in place.
void MissionGenerator::OnCancelCustomMissionType() {
  customCampaign = nullptr;
  customMission = nullptr;
  customMissionIsTest = false;
  Player::FinishCustomMission();
}

void MissionGenerator::ClearMissionData() {
  eng::SceneObject* holder = missionData.get();
  if (!holder) return;
  // Destroying a child destroys its own subtree: the direct children are every descendant.
  const std::vector<eng::Transform*> children = holder->transform().children();
  // The loop runs over a copy of the child list, so a destroy that changes the holder's own list
  // does not disturb it. The holder itself stays for the next mission.
  for (eng::Transform* c : children) eng::World::current().destroy(&c->object());
}

void MissionGenerator::Clear() {
  for (const eng::Ref<Squadron>& ref : squadrons)
    if (Squadron* s = ref.get()) eng::World::current().destroy(&s->object());
}

eCondition MissionGenerator::GetBaseAreaType() const {
  const int n = static_cast<int>(Player::nation);
  if (n < 0 || static_cast<std::size_t>(n) >= regions.size()) return areaType;
  // Reads the region list directly because nationCampaign is null during a user mission. If the
  // nation or its home country is missing, the current areaType is the answer.
  const NationCampaign* nc = rootComponent<NationCampaign>(regions[static_cast<std::size_t>(n)]);
  const Country* home = nc ? nc->GetOurCountry() : nullptr;
  return home ? home->condition : areaType;
}

eNation MissionGenerator::GetRandomEnemyNation(const Country* c) {
  // The user mission names its enemy, so neither the player's nation nor the country is consulted.
  if (const CustomMissionData* m = userMission()) return m->enemyNation;
  eNation a = eNation::en;
  eNation b = eNation::en;
  switch (Player::nation) {
    case eNation::en:
    case eNation::rus: return eNation::ger;
    case eNation::us:
      a = eNation::ger;
      b = eNation::jap;
      break;
    case eNation::ger:
      a = eNation::en;
      b = eNation::rus;
      break;
    case eNation::jap:
      a = eNation::us;
      b = eNation::en;
      break;
    default: return eNation::en;
  }
  // Both candidates have even odds before the country is checked. For us, a draw of jap becomes
  // ger when the country has no jap forces.
  const eNation drawn = eng::Random::global().rangeExclusive(0, 2) == 0 ? a : b;
  // A country without the drawn nation's forces gets the other one, whoever is there.
  if (c && !c->HasNation(drawn)) return drawn == a ? b : a;
  return drawn;
}

// Rebuilds squadrons, tasks and location needs from missionT, for the enemyNation already chosen.
// It can be repeated, as retry passes do, because the earlier squadrons are destroyed first.
void MissionGenerator::GenerateSquadrons() {
  ResetTokens();
  missingEquipment = false;
  CampaignTemplate* req = campaignTemplate.get();
  if (req) req->ourBase = false;
  // Counts full steps of twenty missions after the first: 0 to 20 finished give 0, 21 gives 1 and
  // 41 gives 2. With none finished, -1 / 20 also truncates to 0.
  const int townAAScale = eng::saturatingSub(finishedMissions(), 1) / 20;  // whole numbers on purpose
  townAADeleteMul = static_cast<float>(townAAScale);
  Clear();
  // Clear must come before this line: it finds the old squadron objects through the list that is
  // overwritten here.
  squadrons.assign(kMaxSquadrons, nullptr);
  if (req) req->Clear();
  train = false;
  tasks.clear();
  sNum = 0;
  // What the objectives need of a location; written into the generator's own component.
  bool tanks = false, road = false, boats = false, ships = false, bridge = false, town = false, ourBase = false;
  const MissionTemplate* m = missionT.get();
  const int n = m ? m->GetTasksNum() : 0;
  for (int i = 0; i < n; ++i) {
    const TaskTemplate* t = m->GetTaskTemplate(i);
    // Works as a hidden argument to the Add functions: AddSquadron takes the counts, the waves and
    // the objective mark from it. It is set back to null after the loop so that later calls do not
    // pick up an old task.
    taskT = t;
    Task task;
    if (!t) {
      // An empty entry keeps positions in tasks equal to positions in the mission template.
      tasks.push_back(task);
      continue;
    }
    task.type = t->side;
    task.eType = t->eType;
    // The total over all waves, so 4 planes in 3 waves count as 12. An extreme product stops at
    // the limit of int. The squadron itself gets the two numbers separately.
    task.num = eng::saturatingMul(t->num, t->waves);
    task.SetKindFlags();
    // The two friendly sides take units of the player's own nation; the rest take the enemy's.
    const bool friendly = t->side == eTask::protectFriend || t->side == eTask::ignoreFriend;
    const eNation nation = friendly ? Player::nation : enemyNation;
    const eParty party = friendly ? eParty::friend_ : eParty::enemy;
    const int k = static_cast<int>(t->eType);
    // Called only in the branches that place units, so bridges, towns and the home base do not ask
    // the catalogue for a unit.
    const auto unit = [&] { return ArmyManager::Get(nation, t->eType); };
    Squadron* s = nullptr;
    switch (t->eType) {
      case eqType::fighter:
        s = AddPlanes(unit(), party);
        if (s) s->radioMsg = eRadio::enemyFightersApproaching;
        break;
      case eqType::hBomber:
      case eqType::zBomber:
        s = AddPlanes(unit(), party);
        if (s) {
          // AddPlanes has drawn a fighter height between 200 and 399. Bombers keep the x, z and
          // heading from there and are raised to 700.
          eng::Transform& tr = s->object().transform();
          eng::Vec3 p = tr.position();
          p.y = 700;
          tr.setPosition(p);
          s->radioMsg = eRadio::enemyBombersApproaching;
        }
        break;
      case eqType::zeppelin:
        s = AddZeppelins(unit(), party);
        if (s) s->radioMsg = eRadio::enemyBombersApproaching;
        break;
      case eqType::baloon:
        s = AddBaloons(unit(), party);
        // Balloons are placed in the ground area just as the ground units are, so they share the
        // same location need.
        tanks = true;
        break;
      case eqType::boat:
        s = AddBoats(unit(), party);
        boats = true;
        break;
      case eqType::bridge: bridge = true; break;
      case eqType::ourBase: ourBase = true; break;
      default:
        // Chosen by number range, both ends included, so renumbering eqType changes what is
        // spawned without a compile error. Trains ask for the road flag just as convoys do. Towns
        // set a need but get no squadron, and a kind outside the ranges gets neither.
        if (k >= 31 && k <= 34) {
          s = AddGroundObjects(unit(), party);
          tanks = true;
        } else if (k >= 35 && k <= 37) {
          s = AddConvoy(unit(), party);
          road = true;
        } else if (k >= 51 && k <= 54) {
          s = AddTrain(unit(), party);
          train = true;
          road = true;
        } else if (k >= 72 && k <= 76) {
          s = AddBoats(unit(), party);
          ships = true;
        } else if (k >= 102 && k <= 109) {
          town = true;
        }
        break;
    }
    task.squadron = s;
    tasks.push_back(task);
  }
  taskT = nullptr;
  // One task is enough to set a flag and the flags add up: a mission with boats and a train asks
  // for a location with both boats and road. Without this component the location scan does not
  // filter by need.
  if (req) {
    req->tanks = tanks;
    req->road = road;
    req->boats = boats;
    req->ships = ships;
    req->bridge = bridge;
    req->town = town;
    req->ourBase = ourBase;
  }
  const int done = finishedMissions();
  // Night needs a town objective and an odd count above 5: 7, 9 and 11 finished missions qualify,
  // 5 and 6 do not.
  nightMission = town && done > 5 && done % 2 == 1;
}

// Creates one configured but inactive squadron and enters it in the next slot. The result is null
// for a missing unit or when all slots are taken, so the Add functions test it before they set
// anything more.
Squadron* MissionGenerator::AddSquadron(eng::Vec3 pos, std::shared_ptr<eng::Template> unit, eParty party,
                                        eng::Vec3 spread, bool random) {
  if (!unit) return nullptr;  // the catalogue has logged the missing unit; the objective flies without it
  if (sNum >= kMaxSquadrons) {
    eng::log::error("MissionGenerator: more than {} squadrons; the objective {} gets none", kMaxSquadrons,
                    taskT ? static_cast<int>(taskT->eType) : -1);
    return nullptr;
  }
  eng::World& world = eng::World::current();
  eng::SceneObject* o = world.createObject("Sqaudron_" + std::to_string(sNum));
  // Switched off before the component is added; SpawnObjects switches it on once all settings are
  // in place.
  o->setActive(false);
  auto* s = o->addComponent<Squadron>();
  s->ID = sNum;
  if (squadrons.size() < static_cast<std::size_t>(kMaxSquadrons)) squadrons.resize(kMaxSquadrons);
  squadrons[static_cast<std::size_t>(sNum)] = s;
  ++sNum;
  o->transform().setPosition(pos);
  // Turns the squadron towards the centre at its own height, so it stays level. At x and z of 0
  // the target would be its own position and give no direction, so the turn is skipped.
  if (pos.x != 0 || pos.z != 0) o->transform().lookAt({0, pos.y, 0});
  // Under the holder the squadron survives the load of the mission scene, and ClearMissionData can
  // find it.
  if (eng::SceneObject* holder = missionData.get()) world.setParent(*o, holder, true);
  s->unitTemplate = std::move(unit);
  s->party = party;
  s->spread = spread;
  s->randomXY = random;
  if (taskT) {
    s->numInWaveStart = s->numInWave = taskT->num;
    s->wavesStart = s->waves = taskT->waves;
    // Units with an ignore side are present in the mission without counting as an objective.
    s->isObjective = taskT->side == eTask::destroyEnemy || taskT->side == eTask::protectFriend;
  }
  return s;
}

namespace {

// The parties start on opposite sides of the centre, and since AddSquadron turns them towards it,
// they head for each other.
float enemyZ(eParty party) { return party == eParty::enemy ? 1500.0f : -1500.0f; }
float randomX() { return static_cast<float>(eng::Random::global().rangeExclusive(-1500, 1500)); }

}  // namespace

Squadron* MissionGenerator::AddPlanes(std::shared_ptr<eng::Template> unit, eParty party) {
  const float x = randomX();
  const float y = static_cast<float>(eng::Random::global().rangeExclusive(200, 400));
  // The position is drawn before the unit is tested, so a missing unit uses up the same random
  // numbers as a present one.
  Squadron* s = AddSquadron({x, y, enemyZ(party)}, std::move(unit), party, {80, 10, 80}, false);
  if (s) s->formation = eFormation::v;
  return s;
}

Squadron* MissionGenerator::AddZeppelins(std::shared_ptr<eng::Template> unit, eParty party) {
  Squadron* s = AddSquadron({randomX(), 450, enemyZ(party)}, std::move(unit), party, {450, 40, 450}, false);
  if (s) s->formation = eFormation::v;
  return s;
}

Squadron* MissionGenerator::AddBaloons(std::shared_ptr<eng::Template> unit, eParty party) {
  Squadron* s = AddSquadron({0, 400, 0}, std::move(unit), party, {333, 100, 333}, true);
  if (!s) return s;
  s->formation = eFormation::square;
  s->randomR = true;
  s->spawnInArea = eSpawnArea::ground;
  return s;
}

Squadron* MissionGenerator::AddGroundObjects(std::shared_ptr<eng::Template> unit, eParty party) {
  Squadron* s = AddSquadron({0, 0, 0}, std::move(unit), party, {80, 0, 60}, true);
  if (!s) return s;
  s->formation = eFormation::square;
  s->randomR = false;
  s->spawnInArea = eSpawnArea::ground;
  // Placed at the centre, the group gets no heading from AddSquadron. The two parties are
  // therefore turned in opposite directions here.
  s->object().transform().setEulerAngles({0, party == eParty::enemy ? 0.0f : 180.0f, 0});
  return s;
}

Squadron* MissionGenerator::AddConvoy(std::shared_ptr<eng::Template> unit, eParty party) {
  Squadron* s = AddSquadron({0, 0, 0}, std::move(unit), party, {120, 0, 120}, false);
  if (!s) return s;
  s->randomR = false;
  s->spawnInArea = eSpawnArea::road;
  // Replaces the counts AddSquadron copied from the task: a convoy is one unit in one wave,
  // whatever the task asks for. These lines must stay after that call.
  s->numInWaveStart = s->numInWave = 1;
  s->wavesStart = s->waves = 1;
  s->onRoad = true;
  return s;
}

Squadron* MissionGenerator::AddTrain(std::shared_ptr<eng::Template> unit, eParty party) {
  // A train is placed exactly like a convoy; the static train flag set in GenerateSquadrons tells
  // the two apart.
  return AddConvoy(std::move(unit), party);
}

Squadron* MissionGenerator::AddBoats(std::shared_ptr<eng::Template> unit, eParty party) {
  Squadron* s = AddSquadron({0, 0, 0}, std::move(unit), party, {90, 0, 90}, false);
  if (!s) return s;
  s->formation = eFormation::square;
  s->randomR = false;
  // Each party has its own water area. This holds for the ship kinds too, since they are also
  // added here.
  s->spawnInArea = party == eParty::enemy ? eSpawnArea::waterEnemy : eSpawnArea::water;
  return s;
}

// Career missions first collect every fitting location and then draw one, which gives each the
// same chance. A user mission has a single candidate, its own location, and is not checked against
// needs.
void MissionGenerator::LoadRandomLocationTemplate() {
  eng::Random& rnd = eng::Random::global();
  hType = static_cast<eTerrainH>(rnd.rangeExclusive(0, static_cast<int>(eTerrainH::num)));
  const CustomMissionData* user = userMission();
  if (user) hType = user->terrainHeightType;
  location = nullptr;
  locationTemplate = nullptr;
  std::vector<int> candidates;
  if (user) {
    candidates.push_back(user->locationID);
  } else {
    const CampaignTemplate* req = campaignTemplate.get();
    const Country* c = country.get();
    for (int id = 0; id <= maxLocation; ++id) {
      const Location* l = rootComponent<Location>(loadObjectTemplate(locationPath(id)));
      // Numbers without a template are passed over, so gaps in the numbering do no harm. A missing
      // requirement component or country only switches off its own part of the filter.
      if (!l || (req && !req->IsLocationOK(*l)) || (c && !c->HasTerrain(l->terrainType))) continue;
      candidates.push_back(id);
    }
  }
  if (candidates.empty()) {
    locationID = -1;
    return;
  }
  const auto draw = [&] {
    return candidates[static_cast<std::size_t>(
        rnd.rangeExclusive(0, static_cast<int>(std::min<std::size_t>(candidates.size(), 1u << 30))))];
  };
  locationID = !user && testLocationID >= 0 ? testLocationID : draw();
  // A location that cannot be loaded gets one replacement draw from the same list, which may
  // return the same number; for a user mission it is bound to.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0) locationID = draw();
    locationTemplate = loadObjectTemplate(locationPath(locationID));
    location = rootComponent<Location>(locationTemplate);
    if (location) return;
    eng::log::error("Not Found: {}", locationPath(locationID));
  }
  // Missing twice: no location, so the caller tries another country.
  locationTemplate = nullptr;
  locationID = -1;
}

void MissionGenerator::RestoreCountry() {
  const NationCampaign* nc = nationCampaign.get();
  // The number is what outlasts a change of nation data. The reference is looked up again because
  // loadNationCampaign may just have brought in another set of countries.
  country = nc ? nc->GetCountryByID(countryID) : nullptr;
}

void MissionGenerator::InitCountry(bool forceResetCountry) {
  const NationCampaign* nc = nationCampaign.get();
  const bool offensive = firstTaskOffensive();
  // A country is kept for a run of missions and redrawn when 1, 8, 15 and so on are finished. A
  // forced reset, a test country or an earlier failed location also ends the stay. A kept country
  // marked requiredValidMissionType must still be on the list for this kind of mission.
  if (!testCountry && !forceResetCountry && country && finishedMissions() % 7 != 1 && !excluded(country.get())) {
    const Country* kept = country.get();
    if (!kept->requiredValidMissionType || !nc) return;
    const std::vector<Country*> own = offensive ? nc->GetAttackCountries() : nc->GetProtectCountries();
    if (std::find(own.begin(), own.end(), kept) != own.end()) return;
  }
  // A test country wins, then the home country for base missions and the first three missions,
  // then a random untried target.
  Country* c = testCountry.get();
  if (!c && nc) {
    if (IsOurBaseMission() || finishedMissions() < 3)
      c = nc->GetOurCountry();
    else
      c = drawUntried(offensive ? nc->GetAttackCountries() : nc->GetProtectCountries());
  }
  country = c;
  // When nothing is found the old number stays, so a later RestoreCountry can return to the last
  // known country.
  if (!c) return;
  countryID = c->countryID;
  eng::log::info("Country = {} {}", c->countryID, c->object().name());
}

// ---- briefing ----

void MissionGenerator::Print() {
  eng::TextMesh* t = text.get();
  if (!t) return;
  // A user mission shows only its own heading and objectives, without the generated introduction.
  // Without a text mesh this method has already returned, and the reward is not printed either.
  t->setText(customMission ? GetBriefing() : BriefingGenerator::GetBriefing() + "\n\n" + GetBriefing());
  if (t->object().activeInHierarchy()) eng::sendMessage(t->object(), "TextChanged");
  PrintReward();
}

void MissionGenerator::PrintS() {
  if (MissionGenerator* g = instance.get()) g->Print();
}

std::string MissionGenerator::GetBriefing() {
  std::string line;
  if (customMission || IsOurBaseMission()) {
    const CustomCampaignData* camp = customCampaign.get();
    const int pos = camp ? camp->GetMissionIndex(customMission.get()) : -1;
    // A loose user mission and a career home base mission have no campaign here, so the heading
    // stays empty and the text starts with a line break before the objectives.
    if (camp && pos >= 0) {
      const std::size_t count = camp->missions.size();
      // Positions count from 0 and are shown from 1: index 1 of five missions reads "2/5". A
      // campaign of one mission shows the campaign name without a number.
      if (count > 1)
        line = Trl::Get("tCommunityBriefingCampaignLabel") + ": " + camp->campaignName.GetLocalizedText() + "\n" +
               Trl::Get("tCommunityBriefingMissionLabel") + " " + std::to_string(pos + 1) + "/" +
               std::to_string(count) + ": " + customMission->missionName.GetLocalizedText();
      else
        line = Trl::Get("tCommunityBriefingMissionLabel") + ": " + camp->campaignName.GetLocalizedText();
    }
  } else {
    const Country* c = country.get();
    const Location* l = location.get();
    // Without a country or location the whole briefing is empty, objectives included.
    if (!c || !l) return {};
    line = Trl::Get("tLocation") + " " + Trl::Get("tRegion_" + c->countryName);
    std::string phrase;
    const eTerrainType kind = l->terrainType;
    // At most one phrase is added, and a town objective goes before the terrain. Each branch also
    // needs a name from the country, so a river without one adds nothing. Sea and strait names are
    // themselves translation keys, while the others are filled into a translated sentence.
    if (IsTown() && !c->GetTownName().empty())
      phrase = Trl::GetFormat("tTown", c->GetTownName());
    else if ((kind == eTerrainType::river || kind == eTerrainType::delta) && !c->GetRiverName().empty())
      phrase = Trl::GetFormat("tRiver", c->GetRiverName());
    else if (kind == eTerrainType::island && !c->GetIslandName().empty())
      phrase = Trl::GetFormat("tIsland", c->GetIslandName());
    else if (kind == eTerrainType::islands && !c->GetArchipelagoName().empty())
      phrase = Trl::GetFormat("tArchipelago", c->GetArchipelagoName());
    else if (kind == eTerrainType::canal && !c->GetCanalName().empty())
      phrase = Trl::GetFormat("tCanal", c->GetCanalName());
    else if (kind == eTerrainType::sea && !c->GetSeaName().empty())
      phrase = Trl::Get(c->GetSeaName());
    else if (kind == eTerrainType::strait && !c->GetStraitName().empty())
      phrase = Trl::Get(c->GetStraitName());
    if (!phrase.empty()) line += ", " + phrase + ".";
  }
  return line + "\n" + GetTasksText();
}

std::string MissionGenerator::GetTasksText() {
  std::string out = Trl::Get("tMissionObjectives");
  forEachTaskTemplate([&](const TaskTemplate& t) {
    const std::string line = t.GetText();
    // Tasks without text get no bullet. The heading is returned even when no task follows it.
    if (!line.empty()) out += "\n- " + line;
  });
  return out;
}

// The strings are the names by which these members are found at run time, so renaming one breaks
// whatever refers to the old name although the code still compiles.
ENG_REFLECT(MissionGenerator) {
  t.field("initOnStart", &MissionGenerator::initOnStart);
  t.field("regions", &MissionGenerator::regions);
  t.field("text", &MissionGenerator::text);
  t.field("textReward", &MissionGenerator::textReward);
  t.message("InitFirstMission", &MissionGenerator::InitFirstMission);
}
