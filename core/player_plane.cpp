/*
 * Turns the record of an owned plane into the values a career works with by combining its fields
 * with the data sheet of its template. Instance queries reach that sheet through GetTemplate,
 * which loads it on first use, while the static lookups by id share a separate one-entry cache.
 * Seats hold only indices into the pilots of Player, so crew level, training and wounds go through
 * Player::GetPilot. Upgrade levels in turn feed into sortie fuel and into the chance that mission
 * damage reaches the crew.
 */
#include "core/player_plane.hpp"

#include <algorithm>
#include <cstdint>

#include "core/economy.hpp"
#include "core/player.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/cannon.hpp"
#include "flight/hull.hpp"
#include "flight/plane_body.hpp"

namespace {

// Plane ids come from saves and user campaigns: only an id of the built-in catalogue becomes a
// resource path.
std::shared_ptr<eng::Template> loadPlaneTemplate(const std::string& id) {
  const auto path = PlaneBody::TemplatePath(id);
  return path ? eng::Resources::current().load<eng::Template>(*path) : nullptr;
}

const PlaneBody* planeBodyOf(const std::shared_ptr<eng::Template>& t) {
  return t ? t->getComponent<PlaneBody>() : nullptr;
}

const Hull* hullOf(const std::shared_ptr<eng::Template>& t) { return t ? t->getComponent<Hull>() : nullptr; }

// Accepts 0..5, the levels stored in the list. The crew index 6 falls outside, so callers handle
// it separately.
bool validUpgradeSlot(int i) { return i >= 0 && i < static_cast<int>(eUpgrade::num); }

}  // namespace

// ---- template and names ----

std::shared_ptr<eng::Template> PlayerPlane::GetTemplate() {
  // A loaded template is kept even if templateID changes later. A missing one is looked up again
  // on each call; only the log entry is limited to one.
  if (templateRef) return templateRef;
  templateRef = loadPlaneTemplate(templateID);
  if (!templateRef && !missingTemplateLogged_) {
    // Everything that needs the data sheet answers as for an empty one: no seats, no hit
    // points, no fuel, no repair cost.
    missingTemplateLogged_ = true;
    eng::log::error("PlayerPlane: plane template \"PLANES/{}\" not found", templateID);
  }
  return templateRef;
}

std::shared_ptr<eng::Template> PlayerPlane::GetCachedTemplate(const std::string& id) {
  // The second condition repeats a lookup that found nothing, so a failed load is not remembered.
  if (id != cachedTemplateID || !cachedTemplate) {
    cachedTemplateID = id;
    cachedTemplate = loadPlaneTemplate(id);
  }
  return cachedTemplate;
}

std::string PlayerPlane::GetName(const std::string& id) {
  const PlaneBody* body = planeBodyOf(GetCachedTemplate(id));
  return body ? body->GetPlaneName() : id;
}

std::string PlayerPlane::GetNameShort(const std::string& id) {
  const PlaneBody* body = planeBodyOf(GetCachedTemplate(id));
  return body ? body->GetPlaneNameShort() : id;
}

// The pointer belongs to the template, which the cache holds after the return. A lookup of another
// id replaces that entry, so use the pointer before the next lookup or hold the template yourself.
const BombBay* PlayerPlane::GetBombBay(const std::string& id) {
  auto t = GetCachedTemplate(id);
  return t ? t->getComponent<BombBay>() : nullptr;
}

std::string PlayerPlane::GetName() {
  // Empty means not looked up yet. The id used as a fallback is stored too, and later calls then
  // return it without asking the template again.
  if (name.empty()) {
    const PlaneBody* body = GetPlaneBody();
    name = body ? body->GetPlaneName() : templateID;
  }
  return name;
}

std::string PlayerPlane::GetNameShort() {
  if (nameShort.empty()) {
    const PlaneBody* body = GetPlaneBody();
    nameShort = body ? body->GetPlaneNameShort() : templateID;
  }
  return nameShort;
}

const PlaneBody* PlayerPlane::GetPlaneBody() { return planeBodyOf(GetTemplate()); }

std::vector<ePilotSkill> PlayerPlane::GetPilotTypes() {
  const PlaneBody* body = GetPlaneBody();
  return body ? body->pilotType : std::vector<ePilotSkill>{};
}

int PlayerPlane::GetMaxHP() {
  const Hull* hull = hullOf(GetTemplate());
  return hull ? hull->maxHP : 0;
}

// ---- seats ----

void PlayerPlane::InitPilots() {
  // A template with seven seats gets five here. Any earlier seating is discarded, as each entry
  // becomes -1.
  const int seats = std::min(static_cast<int>(GetPilotTypes().size()), kMaxInitialSeats);
  pilotsI.assign(static_cast<std::size_t>(seats), -1);
}

void PlayerPlane::FillAllPilots() {
  InitPilots();
  const std::vector<ePilotSkill> types = GetPilotTypes();
  // For seven pilot types, InitPilots has made seats 0 to 4 and SetPilot adds 5 and 6 as it
  // reaches them.
  for (std::size_t i = 0; i < types.size(); ++i) SetPilot(static_cast<int>(i), Player::CreateAndAddPilot(types[i]));
}

void PlayerPlane::SetPilot(int seat, int pilot) {
  // Creating the template's seats first keeps the unfilled ones visible: in a three-seat plane,
  // seating pilot 8 in seat 0 gives 8, -1, -1, and HasPilots stays false.
  if (pilotsI.empty()) InitPilots();
  if (seat < 0) return;
  if (seat >= static_cast<int>(pilotsI.size())) pilotsI.resize(static_cast<std::size_t>(seat) + 1, -1);
  pilotsI[static_cast<std::size_t>(seat)] = pilot;
}

int PlayerPlane::GetPilotID(int seat) const {
  if (seat < 0 || seat >= static_cast<int>(pilotsI.size())) return -1;
  return pilotsI[static_cast<std::size_t>(seat)];
}

int PlayerPlane::GetPilotIndex(int pilot) const {
  // Asking for -1 finds the first empty seat, so callers should pass a real pilot index.
  for (std::size_t i = 0; i < pilotsI.size(); ++i)
    if (pilotsI[i] == pilot) return static_cast<int>(i);
  return -1;
}

bool PlayerPlane::HasPilots() const {
  // none_of is true for an empty list, which would report a plane without seats as fully crewed.
  if (pilotsI.empty()) return false;
  return std::none_of(pilotsI.begin(), pilotsI.end(), [](int p) { return p < 0; });
}

// Changes only this plane's seat; the pilot's own record in Player is left alone.
void PlayerPlane::RemovePilot(int pilot) {
  const int seat = GetPilotIndex(pilot);
  if (seat >= 0) pilotsI[static_cast<std::size_t>(seat)] = -1;
}

// ---- upgrades ----

void PlayerPlane::InitUpgrades() { upgrades.assign(static_cast<std::size_t>(eUpgrade::num), 0); }

int PlayerPlane::GetUpgrade(int i) const {
  // This comes before the crew branch, so the crew level also reads 0 until the list exists.
  if (upgrades.empty()) return 0;
  if (validUpgradeSlot(i)) return i < static_cast<int>(upgrades.size()) ? upgrades[static_cast<std::size_t>(i)] : 0;
  if (i != kPilotsUpgrade) return 0;
  const int seat0 = GetPilotID(0);
  PilotPtr pilot = seat0 >= 0 ? Player::GetPilot(seat0) : nullptr;
  if (!pilot) return 0;
  // A skill sum of 4 gives level 3, a sum of 0 gives 0 and a sum of 9 is capped at 5.
  return std::clamp(eng::saturatingSub(pilot->GetSkillsSum(), 1), 0, kMaxUpgrade);
}

bool PlayerPlane::CanUpgrade(int i) const { return upgrades.empty() || GetUpgrade(i) < kMaxUpgrade; }

void PlayerPlane::AddUpgrade(int i) {
  // Must precede the limit check: with an empty list GetUpgrade answers 0 even for the crew, and a
  // fully trained crew would pass as upgradable.
  if (upgrades.empty()) InitUpgrades();
  if (GetUpgrade(i) >= kMaxUpgrade) return;
  if (validUpgradeSlot(i)) {
    ++upgrades[static_cast<std::size_t>(i)];
    return;
  }
  if (i != kPilotsUpgrade) return;
  // The limit above is judged by the pilot in seat 0 alone, but the training goes to each seated
  // pilot.
  for (int id : pilotsI) {
    if (id < 0) continue;
    if (PilotPtr pilot = Player::GetPilot(id)) pilot->BasicMode_UpgradeOneSkill();
  }
}

bool PlayerPlane::HasAnyUpgrade() const {
  if (upgrades.empty()) return false;
  for (int i = 0; i < static_cast<int>(eUpgrade::num); ++i)
    if (GetUpgrade(i) > 0) return true;
  // The crew level counts as an upgrade only in basic mode.
  return Player::basicMode && GetUpgrade(kPilotsUpgrade) > 0;
}

void PlayerPlane::HaveUpgrades(bool& cannon20mm, bool& cannonCooling) {
  cannon20mm = false;
  cannonCooling = false;
  auto t = GetTemplate();
  if (!t) return;
  cannon20mm = t->root().getComponentInChildren<Cannon20mm>(true) != nullptr;
  const PlaneBody* body = t->getComponent<PlaneBody>();
  cannonCooling = body && body->HasCannon();
}

void PlayerPlane::InitCustomMissionUpgradesAndPilots(int level) {
  // The levels stay within what an upgrade or a skill can reach.
  const int l = std::clamp(level, 0, kMaxUpgrade);
  upgrades.assign(static_cast<std::size_t>(eUpgrade::num), l);
  for (int id : pilotsI) {
    if (id < 0) continue;
    if (PilotPtr pilot = Player::GetPilot(id)) pilot->skills.assign(Pilot::kSkillCount, l);
  }
}

// ---- hit points, damage and repair ----

void PlayerPlane::InitHP() {
  // Without a template the recorded hit points stay, rather than dropping to the 0 that GetMaxHP
  // would give.
  if (GetTemplate()) HP = GetMaxHP();
}

bool PlayerPlane::IsDamaged() { return HP < GetMaxHP(); }

void PlayerPlane::FinishRepair() {
  state = ePlaneState::stayInBase;
  if (GetTemplate()) HP = GetMaxHP();
}

int PlayerPlane::RepairCost() {
  const int deficit = std::max(eng::saturatingSub(GetMaxHP(), HP), 0);
  const float s = static_cast<float>(Player::GetSkill(eSkills::repairCosts));
  // With 160 of 200 hit points the base is 3 x 40 = 120; repairCosts level 5 leaves 75 %, so 90,
  // and the mechanic booster brings that to 18.
  int cost = Economy::Truncate((100.0f - 5.0f * s) / 100.0f * static_cast<float>(eng::saturatingMul(3, deficit)));
  if (Economy::HasBooster(eBooster::mechanic)) cost = Economy::Truncate(static_cast<float>(cost) * 0.2f);
  // Skill levels beyond the screens' limit would make the share negative: a repair never pays.
  return std::max(cost, 0);
}

void PlayerPlane::SetMissionHP(int hp) {
  // In basic mode a mission report changes neither hit points nor state nor crew.
  if (Player::basicMode) return;
  const int maxHP = GetMaxHP();
  if (maxHP <= 0) {
    // Without a data sheet there is no share of hit points to judge the damage by.
    eng::log::error("PlayerPlane: mission damage of \"{}\" ignored, its plane template has no hull", templateID);
    return;
  }
  // A plane that comes back with 0 or less keeps one hit point.
  HP = std::max(hp, 1);
  // In 64 bits: HP x 100 leaves the int range for hulls of more than 21 million hit points.
  const int pct = eng::saturatingCast<int>(static_cast<std::int64_t>(HP) * 100 / maxHP);
  if (pct < 90) state = ePlaneState::damaged;

  auto& random = eng::Random::global();
  // Nine equally likely values: armor level 3 shields the crew on 0, 1 and 2, a third of the time,
  // and level 5 in five cases of nine.
  const int r1 = random.rangeInclusive(0, 8);
  if (r1 < GetUpgrade(eUpgrade::armor)) return;
  const int r2 = random.rangeInclusive(0, 99);
  // At 75 % the values 0 to 75 end here, leaving 24 chances in 100 for a wound; from 99 % up there
  // are none.
  if (r2 <= pct) return;
  if (isDefaultPlane) return;
  const int seats = static_cast<int>(pilotsI.size());
  if (seats <= 0) return;  // nobody aboard to wound
  // Empty seats are drawn too, and then nobody is hurt. An occupied one is vacated below, so the
  // wounded pilot leaves the plane.
  const int seat = random.rangeInclusive(0, seats - 1);
  const int id = pilotsI[static_cast<std::size_t>(seat)];
  if (id >= 0) {
    if (PilotPtr pilot = Player::GetPilot(id)) pilot->Hurt();
  }
  pilotsI[static_cast<std::size_t>(seat)] = -1;
}

// ---- fuel ----

int PlayerPlane::GetFuel() {
  const PlaneBody* body = GetPlaneBody();
  return body ? GetFuel(*body) : 0;
}

int PlayerPlane::GetFuel(const PlaneBody& planeBody) const {
  // The level is kept within 0..5 whatever the record holds: a sortie never yields fuel.
  const int level = std::clamp(GetUpgrade(eUpgrade::enginePower), 0, kMaxUpgrade);
  // Engine power 5 leaves a factor of 0.75, so a loadout that needs 40 fuel takes 30.
  const float saving = 1.0f - 0.05f * static_cast<float>(level);
  return std::max(Economy::Truncate(static_cast<float>(planeBody.GetFuel(loadoutID)) * saving), 0);
}
