/*
 * Keeps the running career in static data: nation and mode, resources, buildings, skills, planes,
 * pilots and the gold bank. The nation and mode must be set before Init, which loads a matching
 * career or lets ResetValues build a new one from a table per nation. Planes and pilots live in
 * lists whose positions serve as their identity, so removed entries leave empty slots that lookups
 * skip or return as null. The scene object only starts this: it resets the time scale, makes sure
 * a career exists and trims surplus fuel.
 */
#include "core/player.hpp"

#include <algorithm>
#include <array>

#include "core/economy.hpp"
#include "core/pause_manager.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/res/template.hpp"
#include "missions/mission_generator.hpp"
#include "missions/tutorial.hpp"
#include "screens/base_menu.hpp"
#include "screens/fade.hpp"
#include "screens/message_box.hpp"
#include "world/change_material.hpp"

namespace {

int idx(eCash c) { return static_cast<int>(c); }
int idx(eBuilding b) { return static_cast<int>(b); }
int idx(eSkills s) { return static_cast<int>(s); }

// What a new career of a nation starts with.
struct StartingCareer {
  const char* fighter;
  const char* bomber;
  // The position matters: the first pilot flies the fighter and the others fill the bomber's seats
  // in order.
  std::vector<ePilotSkill> pilotRoles;  // created in this order
  eCondition climate;
};

const StartingCareer& startingCareer(eNation n) {
  using S = ePilotSkill;
  // The tables are static because the function returns a reference to them, which must stay valid
  // for the caller.
  static const StartingCareer kAllied{
      "Af__Airco_DH2", "Ab__Breguet 14", {S::fighterPilot, S::bomberPilot, S::gunner}, eCondition::england};
  static const StartingCareer kUs{
      "Af__Airco_DH2", "Ab__Breguet 14", {S::fighterPilot, S::bomberPilot, S::gunner}, eCondition::tropical};
  static const StartingCareer kRus{
      "Af__Sikorsky_S16", "Ab__Breguet 14", {S::fighterPilot, S::bomberPilot, S::gunner}, eCondition::england};
  static const StartingCareer kGer{
      "Cf__Fokker_EI", "Cb__Gotha_GV", {S::fighterPilot, S::bomberPilot, S::gunner, S::gunner}, eCondition::europe};
  static const StartingCareer kJap{
      "Cf__Fokker_EI", "Cb__Gotha_GV", {S::fighterPilot, S::bomberPilot, S::gunner, S::gunner}, eCondition::tropical};
  switch (n) {
    case eNation::us: return kUs;
    case eNation::rus: return kRus;
    case eNation::ger: return kGer;
    case eNation::jap: return kJap;
    default: return kAllied;  // en, and a career begun before a nation was chosen
  }
}

// Radio calls of the base staff. The base radio has no clips of its own: its messages are
// named for the record and play nothing.
void baseRadio(std::string_view /*clipName*/) {}

}  // namespace

// ---- career choice and lifecycle ----

void Player::Init() {
  // A stored career of this nation and mode wins; without one (or with an unreadable one) a
  // new career begins.
  if (!Load()) ResetValues();
}

void Player::SetNation(int n) {
  // Set before Init, because both loading and a fresh start depend on the nation. The mode must
  // already be right when this is called.
  nation = static_cast<eNation>(n);
  Init();
}

void Player::SetAdvancedMode(bool advanced) {
  // Two flags hold one fact and are written together here, so they stay opposite.
  advancedMode = advanced;
  basicMode = !advanced;
}

void Player::SetCommunityMode(bool on) {
  // Nation and mode are fixed before either branch, since ResetValues and Init read them.
  // Switching off therefore ends in a new basic career of the default nation.
  communityMode = on;
  nation = eNation::en;
  SetAdvancedMode(false);
  if (!on) {
    ResetValues();
    return;
  }
  Init();
  // Init fills both lists and the mission count, so these values have to be replaced after it, not
  // before.
  planes.clear();
  pilots.clear();
  finishedMissions = 10;
}

void Player::StartCustomMission(eNation n) {
  nation = n;
  Tutorial::SetStep(eTutorial::num);
}

void Player::FinishCustomMission() {
  nation = eNation::en;
  // ResetValues creates the starting planes and pilots as well, which is why the lists are emptied
  // afterwards.
  ResetValues();
  planes.clear();
  pilots.clear();
}

void Player::ResetValues() {
  // Every resource starts at 0 and the vector gets its full size here. Until then it may be empty,
  // which the getters treat as no career.
  cash.assign(idx(eCash::num), 0);
  cash[idx(eCash::gold)] = 10;
  if (advancedMode) {
    cash[idx(eCash::silver)] = 200;
    cash[idx(eCash::fuel)] = 500;
  }
  repairsDone = 0;
  if (advancedMode)
    structures = {1, 1, 2, 1, 0, 0};
  else
    structures = {3, 2, 2, 3, 0, 3};
  // Sized to the full set of skills; AddSkill ignores an index beyond this size.
  skills.assign(idx(eSkills::num), 0);
  finishedMissions = 0;
  Tutorial::SetStep(0);
  MissionGenerator::Init();

  // Pilots first, then the planes: the generator's draws follow this order.
  const StartingCareer& start = startingCareer(nation);
  // Must be empty before the pilots are created: they then get positions 0, 1, 2 and so on, which
  // the SetPilot calls below rely on.
  pilots.clear();
  for (ePilotSkill role : start.pilotRoles) CreateAndAddPilot(role);
  MissionGenerator::areaType = start.climate;

  planes.clear();
  // One livery for both planes; it depends on the climate set just above.
  const int colorID = NewPlaneColorID(nation);

  auto fighter = std::make_shared<PlayerPlane>(start.fighter);
  fighter->colorID = colorID;
  AddPlayerPlane(fighter);
  fighter->SetPilot(0, 0);
  fighter->InitUpgrades();
  fighter->InitHP();
  fighter->state = ePlaneState::fly;

  auto bomber = std::make_shared<PlayerPlane>(start.bomber);
  bomber->colorID = colorID;
  AddPlayerPlane(bomber);
  // All pilots but the first. Three roles give two seats, with pilots 1 and 2 in seats 0 and 1;
  // four roles give three seats.
  const int bomberSeats = static_cast<int>(start.pilotRoles.size()) - 1;
  for (int j = 0; j < bomberSeats; ++j) bomber->SetPilot(j, j + 1);
  bomber->InitUpgrades();
  bomber->InitHP();
  bomber->state = ePlaneState::stayInBase;

  Economy::NotifyNewCareer();
  initialized = true;
}

bool Player::IsInBase() { return static_cast<bool>(BaseMenu::instance); }

std::string Player::GetNationID() { return GetNationID(nation); }

std::string Player::GetNationID(eNation n) {
  switch (n) {
    case eNation::us: return "US";
    case eNation::rus: return "RUS";
    case eNation::ger: return "GER";
    case eNation::jap: return "JP";
    default: return "EN";
  }
}

int Player::NewPlaneColorID(eNation n) {
  // One preset table for every caller: the livery component's, for the current climate.
  return ChangeMaterial::GetNationColor(n);
}

// ---- resources ----

int Player::GetCash(eCash t) {
  const int i = idx(t);
  // Returns 0 while no career has filled the list, so callers need no check of their own.
  if (i < 0 || i >= static_cast<int>(cash.size())) return 0;
  return cash[static_cast<std::size_t>(i)];
}

namespace {
// Shared by all resources; a negative amount spends. The result is held at 0 or above, so taking 5
// from 3 leaves 0 and reports nothing: a caller that must refuse has to compare first.
void addCash(eCash t, int amount) {
  auto& cash = Player::cash;
  const auto i = static_cast<std::size_t>(t);
  if (i >= cash.size()) return;  // no career yet
  // Stored amounts can be anywhere up to the int limit: the sum stops there instead of wrapping.
  cash[i] = std::max(eng::saturatingAdd(cash[i], amount), 0);
}
}  // namespace

// Gold is the one resource that changes in both modes; silver, fuel and exp ignore calls in basic
// mode.
void Player::AddGold(int i) { addCash(eCash::gold, i); }

void Player::AddSilver(int i) {
  if (basicMode) return;
  addCash(eCash::silver, i);
}

void Player::AddFuel(int i) {
  if (basicMode) return;
  addCash(eCash::fuel, i);
}

void Player::AddExp(int i) {
  if (basicMode) return;
  addCash(eCash::exp, i);
}

void Player::AddFuelIfPossible(int i) {
  if (basicMode) return;
  AddFuel(i);
  // Adds first and trims after: with room for 2000, adding 300 to 1900 leaves 2000. Fuel that was
  // already over the limit is cut down too, even when the amount is 0.
  const int capacity = GetFuelCapacity();
  if (GetFuel() > capacity) cash[idx(eCash::fuel)] = capacity;
}

void Player::FillGold(int i) {
  if (cash.empty()) return;
  // Raises to a minimum and never lowers: with i = 50, a stock of 30 becomes 50 and one of 80
  // stays.
  if (GetGold() < i) cash[idx(eCash::gold)] = i;
}

// The versions without a parameter give a fixed 50 and are the ones registered as messages at the
// end.
void Player::AddGold() { AddGold(50); }
void Player::AddExp() { AddExp(50); }

// With 1000 per tank, two tanks hold 2000; without tanks the capacity is 0.
int Player::GetFuelCapacity() { return eng::saturatingMul(fuelInTank, GetBuildingsCount(eBuilding::fuelTank)); }

// ---- prices and exchange ----

namespace {
// The prices below are amounts the player receives, so the factor 1.5 and higher skill levels both
// work in the player's favour.
float boosterFactor() { return Economy::HasBooster(eBooster::econom) ? 1.5f : 1.0f; }
}  // namespace

int Player::SilverPrice() {
  if (skills.empty()) return 15;
  // In floating point: the level may be anything in memory, and 3 x level must not overflow.
  return Economy::Truncate(boosterFactor() * (3.0f * static_cast<float>(GetSkill(eSkills::silverPrice)) + 15.0f));
}

// Fuel bought by 5 silver: level 2 gives 16, or 24 with the booster.
int Player::FuelPrice() {
  if (skills.empty()) return 10;
  return Economy::Truncate(boosterFactor() * (3.0f * static_cast<float>(GetSkill(eSkills::fuelPrice)) + 10.0f));
}

// Fuel bought by one gold: level 2 gives 80, or 120 with the booster.
int Player::GoldFuelPrice() {
  if (skills.empty()) return 60;
  return Economy::Truncate(boosterFactor() * (10.0f * static_cast<float>(GetSkill(eSkills::goldPrice)) + 60.0f));
}

// The number selects the trade: 0 gold to silver, 1 silver to fuel, 2 gold to fuel, 3 exp to
// silver; others do nothing. Every check comes before the first change of a resource, so a refused
// trade costs nothing.
void Player::Exchange(int i) {
  auto noGold = [] {
    baseRadio("NoGold");
    MessageBox::Show(Trl::Get("t_NoGold"));
  };
  auto noStorage = [] {
    baseRadio("NoStorageForFuel");
    MessageBox::Show(Trl::Get("t_NoStorageForFuel"));
  };
  switch (i) {
    case 0:
      if (GetGold() <= 0) return noGold();
      AddGold(-1);
      AddSilver(SilverPrice());
      return;
    case 1:
      if (GetSilver() < 5) {
        baseRadio("NoSilverl");
        MessageBox::Show(Trl::Get("t_NoSilver"));
        return;
      }
      // The whole amount has to fit. With 10 fuel per trade and room for 1000, a stock of 990
      // passes and 991 is refused.
      if (eng::saturatingAdd(GetFuel(), FuelPrice()) > GetFuelCapacity()) return noStorage();
      AddSilver(-5);
      AddFuel(FuelPrice());
      return;
    case 2:
      if (GetGold() <= 0) return noGold();
      if (eng::saturatingAdd(GetFuel(), GoldFuelPrice()) > GetFuelCapacity()) return noStorage();
      AddGold(-1);
      AddFuel(GoldFuelPrice());
      return;
    case 3:
      if (GetExp() < 5) {
        MessageBox::Show(Trl::Get("t_NotEnoughReputationForSilver"));
        return;
      }
      AddSilver(50);
      AddExp(-5);
      return;
    default: return;
  }
}

// ---- structures and skills ----

int Player::GetBuildingsCount(int t) {
  if (t < 0 || t >= static_cast<int>(structures.size())) return 0;
  return structures[static_cast<std::size_t>(t)];
}

void Player::UpgradeStructure(eBuilding type) {
  const int t = idx(type);
  if (t < 0 || t >= static_cast<int>(structures.size())) return;
  int& count = structures[static_cast<std::size_t>(t)];
  // Neither a price nor an upper limit is checked here; that is left to the caller.
  count = eng::saturatingAdd(count, 1);
}

int Player::GetAllStructuresCount() {
  int sum = 0;
  for (int s : structures) sum = eng::saturatingAdd(sum, s);
  return sum;
}

// Each repair uses up one workshop: with 2 workshops, repairsDone = 1 leaves one free and 2 leaves
// none. A new career sets the counter back to 0.
bool Player::HasFreeWorkshops() { return repairsDone < GetBuildingsCount(eBuilding::workshop); }

int Player::GetSkill(eSkills s) {
  const int i = idx(s);
  if (i < 0 || i >= static_cast<int>(skills.size())) return 0;
  return skills[static_cast<std::size_t>(i)];
}

int Player::GetSkillsNum() {
  int sum = 0;
  for (int s : skills) sum = eng::saturatingAdd(sum, s);
  return sum;
}

int Player::GetAllSkillsCount() { return skills.empty() ? 0 : GetSkillsNum(); }

void Player::AddSkill(eSkills skillNum) {
  const int i = idx(skillNum);
  if (i < 0 || i >= static_cast<int>(skills.size())) return;
  int& level = skills[static_cast<std::size_t>(i)];
  level = eng::saturatingAdd(level, 1);
}

// ---- owned planes ----

namespace {
// Puts an item into the first empty slot, or appends it; returns where it went.
template <class T>
int addToFirstFreeSlot(std::vector<std::shared_ptr<T>>& list, std::shared_ptr<T> item) {
  // Reusing a hole, and never shifting the entries, keeps the position of everything else. Planes
  // name their pilots by position, so a shift would put the wrong people in the seats.
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i]) {
      list[i] = std::move(item);
      return static_cast<int>(i);
    }
  }
  list.push_back(std::move(item));
  return static_cast<int>(list.size()) - 1;
}

// i modulo n, always in 0..n-1 for n > 0.
int wrapIndex(int i, int n) { return ((i % n) + n) % n; }
}  // namespace

void Player::AddPlayerPlane(PlayerPlanePtr pp) { addToFirstFreeSlot(planes, std::move(pp)); }

PlayerPlanePtr Player::GetPlayerPlane(int i) {
  if (planes.empty()) return nullptr;
  // Wraps in both directions, so stepping past an end works: with 3 slots, -1 gives slot 2 and 3
  // gives slot 0. The slot itself may be empty, so the result can be null even when planes exist.
  return planes[static_cast<std::size_t>(wrapIndex(i, GetPlanesCount()))];
}

PlayerPlanePtr Player::GetPlayerPlane(std::string_view templateID) {
  for (const auto& p : planes)
    if (p && p->templateID == templateID) return p;
  return nullptr;
}

PlayerPlanePtr Player::GetPlayerPlane(const eng::Template* t) {
  if (!t) return nullptr;
  for (const auto& p : planes)
    if (p && p->GetTemplate().get() == t) return p;
  return nullptr;
}

int Player::GetPlaneIndex(const PlayerPlane* pp) {
  // Refused explicitly, because a null pointer would otherwise match the first empty slot.
  if (!pp) return -1;
  for (std::size_t i = 0; i < planes.size(); ++i)
    if (planes[i].get() == pp) return static_cast<int>(i);
  return -1;
}

// Counts the filled slots, which can be fewer than the list is long.
int Player::GetNonPremiumPlanesCount() {
  int n = 0;
  for (const auto& p : planes)
    if (p) ++n;
  return n;
}

int Player::GetPossibleToDoPlanesUpgradesCount() {
  int open = 0;
  // The last upgrade that counts differs by mode: basic mode stops at kPilotsUpgrade.
  const int lastIndex = basicMode ? kPilotsUpgrade : static_cast<int>(eUpgrade::cannonCooling);
  for (const auto& p : planes) {
    if (!p) continue;
    bool cannon20mm = false, cannonCooling = false;
    p->HaveUpgrades(cannon20mm, cannonCooling);
    for (int j = 0; j <= lastIndex; ++j) {
      // The two cannon upgrades count only for planes that report having them.
      if (j == static_cast<int>(eUpgrade::cannonAmmp20mm) && !cannon20mm) continue;
      if (j == static_cast<int>(eUpgrade::cannonCooling) && !cannonCooling) continue;
      // Adds the steps still missing: an upgrade two below the maximum adds 2, and one at or above
      // it adds 0.
      open = eng::saturatingAdd(open, std::max(eng::saturatingSub(PlayerPlane::kMaxUpgrade, p->GetUpgrade(j)), 0));
    }
  }
  return open;
}

// ---- owned pilots ----

int Player::AddPilot(PilotPtr pp) { return addToFirstFreeSlot(pilots, std::move(pp)); }

int Player::CreateAndAddPilot(int skill) {
  auto p = std::make_shared<Pilot>();
  p->Init(static_cast<ePilotSkill>(skill));
  return AddPilot(std::move(p));
}

PilotPtr Player::GetPilot(int i) {
  // Unlike the plane lookup, a negative number means no pilot and is not wrapped. Large ones are:
  // with 5 slots, 7 gives slot 2.
  if (i < 0 || pilots.empty()) return nullptr;
  return pilots[static_cast<std::size_t>(wrapIndex(i, GetPilotsCount()))];
}

int Player::GetPilotIndex(const Pilot* p) {
  if (!p) return -1;
  for (std::size_t i = 0; i < pilots.size(); ++i)
    if (pilots[i].get() == p) return static_cast<int>(i);
  return -1;
}

PlayerPlanePtr Player::GetPlayerPlaneWithPilot(const Pilot* p) {
  // Planes store positions, not pointers, so the pilot is first turned into its index. A pilot
  // outside the list has none and thus no plane.
  const int index = GetPilotIndex(p);
  if (index < 0) return nullptr;
  for (const auto& plane : planes)
    if (plane && plane->HasPilot(index)) return plane;
  return nullptr;
}

// ---- nations' gold bank ----

int& Player::bankCounter() { return bankNationsExchangeGold[advancedMode ? 1 : 0]; }

// Each mode has its own balance, entry 0 for basic and 1 for advanced, so changing the mode
// changes which one the transfers use.
int Player::GetBankNationsExchangeGold() { return bankCounter(); }

void Player::TransferGoldToBankNationsExchange(int val) {
  if (val <= 0 || GetGold() < val) return;
  // The player pays the full amount and the bank books it less the commission: if that is 10 on
  // 100, gold drops by 100 and the balance rises by 90.
  AddGold(-val);
  bankCounter() = eng::saturatingAdd(bankCounter(),
                                     val - Economy::BankCommission(val, Economy::bankNationsExchangeCommisionPercent));
}

void Player::TransferGoldFromBankNationsExchange(int val) {
  if (val <= 0 || bankCounter() < val) return;
  // The commission is taken on the way out as well: the balance loses the full amount and the
  // player receives the rest.
  bankCounter() -= val;
  AddGold(val - Economy::BankCommission(val, Economy::bankNationsExchangeCommisionPercent));
}

void Player::resetStatics() {
  fuelInTank = 1000;
  planesInHangar = 3;
  pilotsInBarrack = 5;
  expForNotDamagedPlanes = 10;
  saveVer = 2;
  // The value num stands for no nation chosen; the nation switches above send it to their default
  // branch.
  nation = eNation::num;
  communityMode = false;
  advancedMode = false;
  basicMode = true;
  // Makes the next StartupTask load or create a career again.
  initialized = false;
  planes.clear();
  pilots.clear();
  cash.clear();
  structures.clear();
  skills.clear();
  repairsDone = 0;
  finishedMissions = 0;
  bankNationsExchangeGold[0] = bankNationsExchangeGold[1] = 0;
  ResetCommonValues();
  instance.reset();
}

// ---- scene object ----

void Player::awake() {
  instance = this;
  // The scale is global and may still be 0 from a pause, so a new scene sets it back to running.
  PauseManager::SetTimeScale(1);
}

void Player::start() { startTask(StartupTask(), "PlayerStartup"); }

eng::Task Player::StartupTask() {
  // The career is static and outlives the scene object, so later scenes find it ready and skip
  // this.
  if (!initialized) Init();
  co_await eng::Frames{3};

  int excess = 0;
  if (advancedMode) {
    // With fuel 1200 and room for 1000 the excess is 200, and just that much is removed. The
    // number is kept because the message at the end shows it.
    excess = eng::saturatingSub(GetFuel(), GetFuelCapacity());
    if (excess > 0) {
      AddFuel(-excess);
      // A career with a single tank could not have avoided the overflow: it gets something back.
      if (GetBuildingsCount(eBuilding::fuelTank) <= 1) AddGold(30);
    }
  }
  // The fuel has been trimmed by now in any case; these conditions decide only whether the player
  // is told.
  if (excess <= 0 || !Tutorial::IsFinished() || !IsInBase()) co_return;

  co_await eng::While{[] { return Fade::IsFadingIn(); }};
  co_await eng::Seconds{1.1};
  co_await eng::While{[] { return MessageBox::IsOpen() || BaseMenu::IsOpenedAnyBaseWindow(); }};
  baseRadio("TooMuchFuel");
  MessageBox::Show(Trl::GetFormat("t_TooMuchFuel", std::to_string(excess)));
}

ENG_REFLECT(Player) {
  // The casts pick the overload without a parameter, since the name alone would be ambiguous.
  t.message("AddGold", static_cast<void (Player::*)()>(&Player::AddGold));
  t.message("AddExp", static_cast<void (Player::*)()>(&Player::AddExp));
  t.message("Exchange", &Player::Exchange);
}
