/*
 * Hands out and keeps count of the career's extras, and reports events to the running challenge.
 * Its state is static, so the functions work on the same few vectors and counters. At program
 * start a global object ties booster checks and the new-career reset into the economy. Expiry is
 * never scheduled: a booster or challenge lapses when a later query compares its stored start with
 * the clock. Game events reach the daily challenge through one helper, which counts a step only if
 * that kind is active today. The random pickers return the num value when nothing fits, so their
 * callers must test for it.
 */
#include "core/premium.hpp"

#include <algorithm>
#include <cstdint>

#include "core/achievements.hpp"
#include "core/mechanic.hpp"
#include "core/nurse.hpp"
#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/render/material.hpp"
#include "engine/res/resources.hpp"
#include "flight/hull.hpp"
#include "missions/mission_generator.hpp"
#include "missions/tutorial.hpp"

namespace {

int tokenValue(eToken t) { return static_cast<int>(t); }

// Reads the clock afresh on each call. Functions that need several parts of the time keep one
// result in a local, so that hour, minute and day belong to the same moment.
eng::DateTime now() { return eng::LocalClock::get().now(); }

int today() { return now().dayOfYear; }

// The armed flag of a mission token kind in the current-mission record, or none.
bool* armedFlag(int t) {
  // Returning a pointer lets IsUsed and SetUsed share this one table. A new mission token kind
  // must be added here, or it would read as unarmed and arming it would do nothing. Any int may be
  // cast, because the enum has int as its fixed underlying type.
  switch (static_cast<eToken>(t)) {
    case eToken::callBombers: return &MissionGenerator::bombersAssist;
    case eToken::callFighters: return &MissionGenerator::fightersAssist;
    case eToken::usePlane1: return &MissionGenerator::usePlane1;
    case eToken::usePlane2: return &MissionGenerator::usePlane2;
    case eToken::usePlane3: return &MissionGenerator::usePlane3;
    case eToken::usePlane4: return &MissionGenerator::usePlane4;
    case eToken::useKamikaze: return &MissionGenerator::useKamikaze;
    default: return nullptr;
  }
}

}  // namespace

// Each kind is listed once, so the draw itself favours none. The group markers 20 and 40 must stay
// out, since they are not tokens to be held.
const std::vector<eToken> Premium::randomTokens = {
    eToken::healAll,   eToken::fixAll,     eToken::doubleSilver, eToken::doubleFuel,   eToken::doubleGold,
    eToken::upgrade,   eToken::learnSkill, eToken::callBombers,  eToken::callFighters, eToken::usePlane1,
    eToken::usePlane2, eToken::usePlane3,  eToken::usePlane4,    eToken::useKamikaze,
};

// Holds only kinds armed for a mission. Kinds that act in the base are left out.
const std::vector<eToken> Premium::randomTokens_basicMode = {
    eToken::callBombers, eToken::callFighters, eToken::usePlane1,   eToken::usePlane2,
    eToken::usePlane3,   eToken::usePlane4,    eToken::useKamikaze,
};

// GetTokenPlane computes its index from the nation's number, so the rows must follow the order of
// eNation and hold exactly four entries each.
const std::vector<std::string> Premium::planes = {
    "As__F6F_Hellcat", "As__P51_Mustang", "As__F4U_Corsair", "Ab__B25_Mitchell",  // us
    "Ef__Spitfire_IX", "Es__Tempest",     "Eb__Wellington",  "Eb__Lancaster",     // en
    "Rs__Lagg3",       "Rs__La_5FN",      "Rs__IL2M",        "Rb__PE2",           // rus
    "Gs__BF110",       "Gs__Me262",       "Gs__Do335",       "Gb__He111",         // ger
    "Jf__Ki45",        "Js__Ki61",        "Jf__A6M",         "Jb__G4M",           // jap
};

void Premium::InstallHooks() {
  // The career clears both hooks together, so an empty booster query means neither is in place.
  if (Economy::boosterQuery) return;
  // The hook passes an eBooster while HasBooster takes an int, hence the wrapper. Each query
  // searches the slots anew, so an expired booster stops counting without any notice to the
  // economy.
  Economy::boosterQuery = [](eBooster b) { return HasBooster(static_cast<int>(b)); };
  // Listeners are appended, not replaced, so a second registration would run both resets twice per
  // new career.
  Economy::newCareerListeners.emplace_back([] {
    ResetValues();
    Achievements::ResetValues();
  });
}

namespace {
// The game has its extras from the start. Economy's hooks are defined (through the header
// above) before this object, so they are initialised first.
const struct HookInstaller {
  HookInstaller() { Premium::InstallHooks(); }
} kHookInstaller;
}  // namespace

// ---- token inventory ----

void Premium::InitTokens() { tokens.assign(kTokenSlots, 0); }

void Premium::AddToken(eToken type) {
  if (tokenValue(type) == kDroppedToken) return;
  if (tokens.empty()) InitTokens();
  // A slot freed by RemoveToken is reused first, so slot order says nothing about the order in
  // which tokens were gained.
  auto slot = std::find(tokens.begin(), tokens.end(), 0);
  if (slot != tokens.end()) *slot = tokenValue(type);
}

bool Premium::RemoveToken(eToken type) {
  // Clearing a slot to 0 instead of erasing it keeps the inventory at its fixed size, which
  // AddToken relies on to find room.
  auto slot = std::find(tokens.begin(), tokens.end(), tokenValue(type));
  if (slot == tokens.end()) return false;
  *slot = 0;
  return true;
}

int Premium::GetTokenCount(eToken type) {
  return static_cast<int>(std::count(tokens.begin(), tokens.end(), tokenValue(type)));
}

int Premium::GetAllTokensCount() {
  return static_cast<int>(std::count_if(tokens.begin(), tokens.end(), [](int t) { return t != 0; }));
}

bool Premium::IsUsed(int t) {
  const bool* flag = armedFlag(t);
  return flag && *flag;
}

void Premium::SetUsed(int t, bool armed) {
  if (bool* flag = armedFlag(t)) *flag = armed;
}

std::string Premium::GetTokenName(int t, bool addActive) {
  std::string suffix;
  // The kamikaze kind has one fixed suffix whatever the nation, and the other mission kinds take
  // the nation's: 47 gives "tToken_47_JP", 42 gives "tToken_42_" plus the nation id, and 5 gives
  // plain "tToken_5".
  if (t == tokenValue(eToken::useKamikaze))
    suffix = "_JP";
  else if (t >= tokenValue(eToken::callBombers) && t <= tokenValue(eToken::usePlane4))
    suffix = "_" + Player::GetNationID();
  std::string name = Trl::Get("tToken_" + std::to_string(t) + suffix);
  if (addActive && IsUsed(t)) name += "  -  " + Trl::Get("tTokenActive");
  return name;
}

std::string Premium::GetTokenDescription(int t) {
  const std::string suffix = t >= tokenValue(eToken::callBombers) ? "_" + Player::GetNationID() : "";
  return Trl::Get("tToken_" + std::to_string(t) + suffix + "_D");
}

std::string Premium::GetTokenMaterialPath(int t) {
  std::string path = "TOKENS/Token_" + std::to_string(t);
  if (t >= tokenValue(eToken::callBombers)) path += "_" + Player::GetNationID();
  return path;
}

std::shared_ptr<eng::Material> Premium::GetTokenMaterial(int t) {
  return eng::Resources::current().load<eng::Material>(GetTokenMaterialPath(t));
}

std::string Premium::GetTokenPlane(int t) {
  if (t == tokenValue(eToken::useKamikaze)) return "Jf__Ki43_Kamikaze";
  const int n = static_cast<int>(Player::GetNation());
  // Here t is a plane slot, not a token kind, apart from the kamikaze value handled above. The
  // bounds keep the index inside the list: nation 2 with slot 1 gives 4 * 2 + 1 = 9, "Rs__La_5FN".
  if (t < 0 || t > 3 || n < 0 || n >= static_cast<int>(eNation::num)) return {};
  return planes[4 * static_cast<std::size_t>(n) + static_cast<std::size_t>(t)];
}

eToken Premium::GetRandomTokenType() {
  const bool advanced = Player::advancedMode;
  // Urgent needs come before chance. With three or more wounded pilots or damaged planes the
  // matching token is returned without a draw, unless one is already held; healing is checked
  // first.
  if (advanced) {
    if (Nurse::GetWoundedPilotsCount() >= 3 && !HasToken(eToken::healAll)) return eToken::healAll;
    if (Mechanic::GetDamagedPlanesCount() >= 3 && !HasToken(eToken::fixAll)) return eToken::fixAll;
  }
  const auto& pool = advanced ? randomTokens : randomTokens_basicMode;
  auto& rng = eng::Random::global();
  auto draw = [&] { return pool[static_cast<std::size_t>(rng.rangeExclusive(0, static_cast<int>(pool.size())))]; };
  // Up to two redraws away from a kind the player already holds two of; the third draw stands.
  eToken t = draw();
  if (GetTokenCount(t) >= 2) {
    t = draw();
    if (GetTokenCount(t) >= 2) t = draw();
  }
  // Must come before the final count check, so that the limit applies to the substitute and not to
  // the kind first drawn.
  if (t == eToken::useKamikaze && Player::GetNation() != eNation::jap) t = eToken::usePlane2;
  if (advanced) {
    // Swaps a currency doubler for something else when the player is already rich in that currency
    // or still holds such a token. With 600 silver, doubleSilver becomes callBombers; with 300
    // silver and one doubleSilver held, it becomes upgrade.
    switch (t) {
      case eToken::doubleSilver:
        if (Player::GetSilver() > 500)
          t = eToken::callBombers;
        else if (HasToken(eToken::doubleSilver))
          t = eToken::upgrade;
        break;
      case eToken::doubleGold:
        if (Player::GetGold() > 50)
          t = eToken::fixAll;
        else if (HasToken(eToken::doubleGold))
          t = eToken::usePlane1;
        break;
      case eToken::doubleFuel:
        if (Player::GetFuel() > 1500)
          t = eToken::callFighters;
        else if (HasToken(eToken::doubleFuel))
          t = eToken::fixAll;
        break;
      default: break;
    }
  }
  // Basic mode has the smaller pool and allows more copies: a kind held twice can still be given
  // there, while advanced mode refuses it. The check also covers substitutes, which were not
  // counted before.
  const int limit = advanced ? 1 : 2;
  return GetTokenCount(t) > limit ? eToken::num : t;
}

// ---- boosters ----

int Booster::TimeToEnd() const {
  const eng::DateTime t = now();
  // In 64 bits: a record's start and running time may be anything up to the int limits, and
  // the minutes left are brought back into 0..INT_MAX at the end.
  using I = std::int64_t;
  I dayPart = 0;
  if (t.day > startDay)
    dayPart = (I{t.day} - startDay) * 1440;
  else if (t.day < startDay)
    dayPart = (I{t.day} + 30 - startDay) * 1440;  // a month change counts as a month of 30 days
  // Hour and minute differences may be negative, and the day part makes up for them. Start on day
  // 10 at 23:50, now day 11 at 00:20: -1380 - 30 + 1440 = 30 minutes elapsed. Across a month end,
  // day 28 to day 2 counts as 2 + 30 - 28 = 4 days.
  const I elapsed = (I{t.hour} - startHour) * 60 + (I{t.minute} - startMin) + dayPart;
  return eng::saturatingCast<int>(std::max<I>(0, I{time} - elapsed));
}

float Booster::Progress() const {
  // A booster without running time has spent all of it.
  if (time <= 0) return 1.0f;
  // With a running time of 60 and 45 minutes left, this gives 15 / 60 = 0.25.
  return static_cast<float>(time - TimeToEnd()) / static_cast<float>(time);
}

BoosterPtr Premium::GetBooster(eBooster type) {
  // Expired records stay in their slots until overwritten, so each search has to skip them as well
  // as the empty slots.
  for (const auto& b : boosters)
    if (b && b->type == static_cast<int>(type) && !b->Expired()) return b;
  return nullptr;
}

BoosterPtr Premium::AddBooster(eBooster type, int timeMin) {
  if (BoosterPtr running = GetBooster(type)) {
    // The start stays as it was and only the running time grows, so unused minutes are kept: 60
    // minutes begun 40 minutes ago plus 30 makes 90 in total and 50 left.
    running->time = eng::saturatingAdd(running->time, timeMin);
    return running;
  }
  const eng::DateTime t = now();
  auto b = std::make_shared<Booster>();
  b->type = static_cast<int>(type);
  b->time = timeMin;
  b->startMin = t.minute;
  b->startHour = t.hour;
  b->startDay = t.day;
  AddBooster(b);
  return b;
}

void Premium::AddBooster(BoosterPtr newB) {
  // Must precede the log line, which reads the record's type.
  if (!newB) return;
  eng::log::info("Addbooster {}", eng::enumName(static_cast<eBooster>(newB->type)));
  if (boosters.empty()) boosters.resize(kBoosterSlots);
  for (auto& slot : boosters) {
    if (!slot || slot->Expired()) {
      // The move leaves newB empty, so the loop has to end here; going on would write an empty
      // pointer over the next free slot.
      slot = std::move(newB);
      return;
    }
  }
}

int Premium::GetBoostersCount() {
  return static_cast<int>(
      std::count_if(boosters.begin(), boosters.end(), [](const BoosterPtr& b) { return b && !b->Expired(); }));
}

std::string Premium::GetBoosterMaterialPath(int t) { return "TOKENS/Booster_" + std::to_string(t); }

std::shared_ptr<eng::Material> Premium::GetBoosterMaterial(int t) {
  return eng::Resources::current().load<eng::Material>(GetBoosterMaterialPath(t));
}

std::string Premium::GetBoosterName(int i) { return Trl::Get("tBooster_" + std::to_string(i)); }

std::string Premium::GetBoosterDescription(int i, bool addTime) {
  std::string text = Trl::Get("tBooster_" + std::to_string(i) + "_D");
  if (addTime && HasBooster(i))
    text += "\n" + Trl::Get("tRemainingTime") + ": " + GetBoosterTimeText(static_cast<eBooster>(i), true);
  return text;
}

std::string Premium::GetBoosterTimeText(eBooster i, bool longFormat) {
  const BoosterPtr b = GetBooster(i);
  // The null check matters even after a HasBooster test, as in GetBoosterDescription: the clock is
  // read again here and the booster may have just run out.
  return b ? GetTimeLeftText(b->TimeToEnd(), longFormat) : std::string();
}

std::string Premium::GetTimeLeftText(int totalMinutes, bool longFormat) {
  int m = totalMinutes;
  // The short form rounds a long time up by an hour, so "2 days" never shows while less is left.
  if (totalMinutes >= 2880 && !longFormat) m = eng::saturatingAdd(m, 60);
  // All three numbers go to the format, whichever key is chosen. 1500 minutes are 1 day, 1 hour, 0
  // minutes. In short form 4300 becomes 4360 and so counts as 3 days, where the long form gives 2
  // days, 23 hours, 40 minutes.
  const int days = m / 1440;
  const int hours = (m / 60) % 24;
  const int minutes = m % 60;
  const char* key = nullptr;
  if (m >= 2880)
    key = longFormat ? "tTimeLeftFormat_days_hour_min" : "tTimeLeftFormat_days";
  else if (m >= 1440)
    key = longFormat ? "tTimeLeftFormat_day_hour_min" : "tTimeLeftFormat_day_hour";
  else
    key = hours == 0 ? "tTimeLeftFormat_minute" : "tTimeLeftFormat_hour_minute";
  return Trl::GetFormat(key, days, hours, minutes);
}

eBooster Premium::GetRandomBoosterType() {
  // The same urgent needs as for tokens, but checked in both game modes and against running
  // boosters instead of held tokens.
  if (Nurse::GetWoundedPilotsCount() >= 3 && !HasBooster(static_cast<int>(eBooster::surgeon))) return eBooster::surgeon;
  if (Mechanic::GetDamagedPlanesCount() >= 3 && !HasBooster(static_cast<int>(eBooster::mechanic)))
    return eBooster::mechanic;
  auto& rng = eng::Random::global();
  int k = rng.rangeInclusive(1, 7);
  // At most five draws in all, counting the one above. If the last one is running too, the check
  // below returns num, so the loop cannot go on forever when all seven kinds run.
  for (int draws = 1; draws < 5 && HasBooster(k); ++draws) k = rng.rangeInclusive(1, 7);
  if (k == static_cast<int>(eBooster::merchant) && !Tutorial::IsFinished()) return eBooster::num;
  if (HasBooster(k)) return eBooster::num;
  return static_cast<eBooster>(k);
}

// ---- daily challenge ----

bool Premium::IsActiveDC() { return dailyChallengeType != 0 && dailyChallengeDay == today(); }

// Looks at the day alone. FinishDC and CloseDC clear the type but leave the day, so a challenge
// claimed or closed today is not followed by another one until the date changes.
bool Premium::CanStartNewDC() { return dailyChallengeDay != today(); }

void Premium::StartRandomDC() {
  // The checks below replace a kind the career may have too little room for. An upgrade challenge
  // can ask for up to 7, so fewer than 8 possible upgrades rule it out. The replacements are
  // battle kinds that no later check matches, so at most one swap happens.
  int k = eng::Random::global().rangeInclusive(1, 8);
  if (k == static_cast<int>(eDailyChallenge::makeUpgrades) && Player::GetPossibleToDoPlanesUpgradesCount() < 8)
    k = static_cast<int>(eDailyChallenge::destroyFighters);
  if (k == static_cast<int>(eDailyChallenge::learnSkills) && (Player::basicMode || Player::GetAllSkillsCount() >= 16))
    k = static_cast<int>(eDailyChallenge::destroyBombers);
  if (k == static_cast<int>(eDailyChallenge::buildStructures) &&
      (Player::basicMode || Player::GetAllStructuresCount() >= 11))
    k = static_cast<int>(eDailyChallenge::destroyFighters);
  StartDC(k);
}

void Premium::StartDC(int dcType) {
  auto& rng = eng::Random::global();
  dailyChallengeDay = today();
  dailyChallengeProgress = 0;
  dailyChallengeType = dcType;
  // The reward grows by 2 per finished challenge from 15, up to a random cap of 30 to 39. After 7
  // finished it is 29 whatever the roll; after 10 it is 35, or 32 if the cap rolls 32. The cap is
  // rolled before the goal, and swapping the two would change what a seeded run yields.
  dailyChallengeReward =
      std::min(eng::saturatingAdd(eng::saturatingMul(2, finishedDailyChallenges), 15), rng.rangeInclusive(30, 39));
  // The factors make round goals: fighters range from 80 to 140 in tens, ships from 15 to 25 in
  // fives.
  switch (static_cast<eDailyChallenge>(dcType)) {
    case eDailyChallenge::finishMissions: dailyChallengeGoal = rng.rangeInclusive(1, 3) * 5; break;
    case eDailyChallenge::finishSoloMissions: dailyChallengeGoal = rng.rangeInclusive(5, 7); break;
    case eDailyChallenge::destroyEnemyShips: dailyChallengeGoal = rng.rangeInclusive(3, 5) * 5; break;
    case eDailyChallenge::destroyFighters: dailyChallengeGoal = rng.rangeInclusive(8, 14) * 10; break;
    case eDailyChallenge::destroyBombers: dailyChallengeGoal = rng.rangeInclusive(4, 7) * 10; break;
    case eDailyChallenge::makeUpgrades: dailyChallengeGoal = rng.rangeInclusive(4, 7); break;
    case eDailyChallenge::learnSkills: dailyChallengeGoal = rng.rangeInclusive(3, 5); break;
    case eDailyChallenge::buildStructures: dailyChallengeGoal = 4; break;
    default: break;  // an unknown kind keeps the previous goal
  }
}

float Premium::GetDCProgress() {
  // A goal of 0 (a challenge that was never given one) is reached at once, not divided by.
  if (dailyChallengeGoal <= 0) return 1.0f;
  // Not capped, since progress keeps counting past the goal: 7 of 5 gives 1.4.
  return static_cast<float>(dailyChallengeProgress) / static_cast<float>(dailyChallengeGoal);
}

std::string Premium::GetDCText() {
  const eng::DateTime t = now();
  // Counts down to 23:59. At 22:15 this gives 1 hour and 44 minutes; from 23:00 on the hour is 0
  // and the text with minutes alone is used.
  const int h = 23 - t.hour;
  const int m = 59 - t.minute;
  std::string text = Trl::GetFormat("tDC_" + std::to_string(dailyChallengeType), dailyChallengeGoal);
  text += "\n" + Trl::GetFormat("tDailyChallengeProgress", dailyChallengeProgress, dailyChallengeGoal);
  text += "\n" + Trl::GetFormat(h > 0 ? "tDailyChallengeTime_hour_minute" : "tDailyChallengeTime_minute", h, m);
  return text;
}

void Premium::FinishDC() {
  dailyChallengeType = 0;
  finishedDailyChallenges = eng::saturatingAdd(finishedDailyChallenges, 1);
}

void Premium::DevTestResetDailyChallange() {
  dailyChallengeType = dailyChallengeGoal = dailyChallengeProgress = dailyChallengeDay = dailyChallengeReward = 0;
}

void Premium::StartDCIfNeeded() {
  // A challenge left over from an earlier day is no longer active, so it is replaced here whether
  // or not its goal was met.
  if (!IsActiveDC() && CanStartNewDC()) StartRandomDC();
}

void Premium::countStep(eDailyChallenge kind) {
  if (IsActiveDC() && dailyChallengeType == static_cast<int>(kind)) IncreaseProgress();
}

void Premium::HullDestroyed(const Hull& h) {
  // Hulls that are neither ship nor plane count for nothing, nor do planes with another radar
  // mark.
  if (h.hullType == eHull::ship) {
    countStep(eDailyChallenge::destroyEnemyShips);
  } else if (h.hullType == eHull::plane) {
    if (h.radarType == eRadarType::triangle) countStep(eDailyChallenge::destroyFighters);
    if (h.radarType == eRadarType::diamond) countStep(eDailyChallenge::destroyBombers);
  }
}

void Premium::EndMission(bool solo) {
  // The deposit is made whether or not a challenge is running. Only one challenge kind can be
  // active, so the two reports below add at most one step between them, even for a solo mission.
  AddGoldToBank(bankRewardFromMission);
  countStep(eDailyChallenge::finishMissions);
  if (solo) countStep(eDailyChallenge::finishSoloMissions);
}

void Premium::MakeUpgrade() { countStep(eDailyChallenge::makeUpgrades); }
void Premium::LearnSkill() { countStep(eDailyChallenge::learnSkills); }
void Premium::BuildStructure() { countStep(eDailyChallenge::buildStructures); }

// ---- premium mission and bank ----

bool Premium::IsPremiumMissionAvailable() { return today() != lastPremiumMissionDay; }

// Only the day is stored, so availability returns by itself when the date changes.
void Premium::FinishedPremiumMission() { lastPremiumMissionDay = today(); }

// A negative value withdraws, and an overdraft stops at zero: 10 in the bank and -15 added leaves
// 0.
void Premium::AddGoldToBank(int addVal) { bank = std::max(eng::saturatingAdd(bank, addVal), 0); }

// ---- career ----

void Premium::ResetValues() {
  // Unlike resetStatics, this leaves the bank reward, exchange commission and kamikaze count as
  // they are.
  lastPremiumMissionDay = -1;
  boosters.clear();
  tokens.clear();
  dailyChallengeType = dailyChallengeGoal = dailyChallengeProgress = dailyChallengeDay = 0;
  finishedDailyChallenges = dailyChallengeReward = 0;
  bank = 0;
  // Has to come last, because the clearing above would wipe the new challenge. With the finished
  // count already at 0, a challenge started here pays 15.
  StartDCIfNeeded();
}

// Starts no challenge, so no random number is drawn and the clock is not read.
void Premium::resetStatics() {
  bankRewardFromMission = 15;
  bankNationsExchangeCommisionPercent = 10;
  kamikazePlanesCnt = 4;
  lastPremiumMissionDay = -1;
  tokens.clear();
  boosters.clear();
  dailyChallengeType = dailyChallengeGoal = dailyChallengeProgress = dailyChallengeDay = 0;
  finishedDailyChallenges = dailyChallengeReward = 0;
  bank = 0;
}
