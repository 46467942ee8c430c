#include "missions/mission_generator.hpp"

#include <cstddef>

#include "core/army_manager.hpp"
#include "core/player.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/world.hpp"
#include "flight/squadron.hpp"
#include "missions/location.hpp"
#include "missions/mission.hpp"
#include "missions/mission_template.hpp"

namespace {

// Calls f for every task template of the current mission, in order; nothing without a template.
template <class F>
void forEachTaskTemplate(F&& f) {
  const MissionTemplate* m = MissionGenerator::missionT.get();
  if (!m) return;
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

void MissionGenerator::SpawnObjects() {
  for (Task& t : tasks) t.Reset();
  for (const eng::Ref<Squadron>& ref : squadrons) {
    Squadron* s = ref.get();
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

void MissionGenerator::SpawnLateBomberAssist() {
  bombersAssist = true;
  if (Mission* m = Mission::instance.get()) m->OnSpawnLateBomberAssist();
  if (eng::SceneObject* o = createSquadron("PLANES/BombersSquadron" + Player::GetNationID(), {-2000, 700, -2000}))
    eng::sendMessage(*o, "StartSquadron");
}

void MissionGenerator::SpawnSecondaryFighters(int num) {
  eng::Random& rnd = eng::Random::global();
  const eng::Vec3 pos{static_cast<float>(rnd.rangeExclusive(-1000, 1000)),
                      static_cast<float>(rnd.rangeExclusive(400, 700)), 2000};
  eng::SceneObject* o = createSquadron("PLANES/SecondaryObjectiveSquadron", pos);
  Squadron* s = o ? o->getComponent<Squadron>() : nullptr;
  if (!s) return;
  s->numInWaveStart = s->numInWave = num;
  s->wavesStart = s->waves = 2;
  s->unitTemplate = ArmyManager::Get(enemyNation, eqType::fighter);
  s->party = eParty::enemy;
  s->StartSquadron();
}

void MissionGenerator::Init() {
  campaignID = 0;
  missionID.assign(kCampaignKinds, 0);
}

void MissionGenerator::MissionFinished() {
  if (customMission) return;  // user campaigns count their progress in the common save
  if (campaignID < 0 || campaignID >= static_cast<int>(missionID.size())) return;
  // A stored progress can hold any int: it stops at the limit rather than wrapping.
  int& done = missionID[static_cast<std::size_t>(campaignID)];
  done = eng::saturatingAdd(done, 1);
}

void MissionGenerator::ResetTokens() {
  bombersAssist = fightersAssist = false;
  usePlane1 = usePlane2 = usePlane3 = usePlane4 = false;
  useKamikaze = false;
}

bool MissionGenerator::IsOurBaseMission() {
  if (customMission) return false;
  if (!missionT) return ourBaseMission;
  return anyTaskKind([](eqType k) { return k == eqType::ourBase; });
}

bool MissionGenerator::IsTown() {
  return anyTaskKind([](eqType k) {
    const int i = static_cast<int>(k);
    return (i >= 102 && i <= 105) || k == eqType::townAA;
  });
}

eqType MissionGenerator::GetTownType() {
  eqType kind = eqType::_____PLANES__;
  forEachTaskTemplate([&](const TaskTemplate& t) {
    if (IsTownEqType(t.eType)) kind = t.eType;
  });
  return kind;
}

eParty MissionGenerator::GetTownParty() { return partyOf(&MissionGenerator::IsTownEqType); }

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
  return false;
}

bool MissionGenerator::IsTaskValidInNation(eqType t, eTask side, eNation n) {
  return t != eqType::zeppelin || IsZeppelinsValidInNation(side, n);
}

bool MissionGenerator::IsZeppelinsValidInNation(eTask side, eNation n) {
  const bool asEnemy = side == eTask::ignoreEnemy || side == eTask::destroyEnemy;
  const bool asFriend = side == eTask::protectFriend || side == eTask::ignoreFriend;
  return (asEnemy && (n == eNation::en || n == eNation::rus)) || (asFriend && n == eNation::ger);
}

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
}

ENG_REFLECT(MissionGenerator) {}
