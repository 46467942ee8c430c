// The career's save records: the nation save (one text per nation and mode) and the common save
// shared by all careers. Both are plain texts in the encrypting store behind SaveWrapper.
//
// Readers parse a whole text into local values first and only then replace the career, so a
// broken text never leaves a half-loaded career behind.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/achievements.hpp"
#include "core/game_config.hpp"
#include "core/player.hpp"
#include "core/premium.hpp"
#include "core/save_wrapper.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/random.hpp"
#include "missions/mission_generator.hpp"
#include "missions/tutorial.hpp"
#include "online/cloud_save_user_session.hpp"
#include "world/plane_color_setup.hpp"

namespace {

constexpr int kNationCount = static_cast<int>(eNation::num);

std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, at - start));
    start = at + 1;
  }
}

// A whole signed decimal integer, or none.
std::optional<int> toInt(std::string_view s) {
  int v = 0;
  if (s.empty()) return std::nullopt;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::uint32_t> toUInt(std::string_view s) {
  std::uint32_t v = 0;
  if (s.empty()) return std::nullopt;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::int64_t> toInt64(std::string_view s) {
  std::int64_t v = 0;
  if (s.empty()) return std::nullopt;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Thrown inside the readers when a text breaks the format; never leaves this file.
struct BrokenSave {
  std::string what;
};

// Walks the parts of one level of a record, turning every fault into BrokenSave.
class Cursor {
 public:
  explicit Cursor(std::vector<std::string> parts) : parts_(std::move(parts)) {}
  [[nodiscard]] bool has() const { return pos_ < parts_.size(); }
  [[nodiscard]] std::size_t left() const { return parts_.size() - pos_; }
  const std::string& text(const char* field) {
    if (!has()) throw BrokenSave{std::string("missing ") + field};
    return parts_[pos_++];
  }
  int num(const char* field) {
    const std::string& t = text(field);
    const auto v = toInt(t);
    if (!v) throw BrokenSave{std::string(field) + " is not a number: '" + t + "'"};
    return *v;
  }
  // A count that the rest of the text can hold (each entry needs at least `partsEach` parts).
  int count(const char* field, std::size_t partsEach) {
    const int n = num(field);
    if (n < 0 || static_cast<std::size_t>(n) * partsEach > left())
      throw BrokenSave{std::string(field) + " out of range: " + std::to_string(n)};
    return n;
  }

 private:
  std::vector<std::string> parts_;
  std::size_t pos_ = 0;
};

std::string joinInts(const std::vector<int>& v, std::string& out, char sep) {
  for (int x : v) {
    out += std::to_string(x);
    out += sep;
  }
  return out;
}

void add(std::string& out, int v, char sep) {
  out += std::to_string(v);
  out += sep;
}

std::string planeRecord(const PlayerPlane& p) {
  std::string s = p.templateID + "|";
  if (p.upgrades.empty()) {
    s += "0|";
  } else {
    s += "1|";
    for (int i = 0; i < static_cast<int>(eUpgrade::num); ++i)
      add(s, i < static_cast<int>(p.upgrades.size()) ? p.upgrades[static_cast<std::size_t>(i)] : 0, '|');
  }
  add(s, p.colorID, '|');
  s += p.colorSetup ? p.colorSetup->GetSaveString() : std::string("0");
  s += '|';
  add(s, static_cast<int>(p.state), '|');
  add(s, static_cast<int>(p.pilotsI.size()), '|');
  joinInts(p.pilotsI, s, '|');
  add(s, p.HP, '|');
  add(s, p.loadoutID, '|');
  add(s, p.isDefaultPlane ? 1 : 0, '|');
  return s;
}

std::string pilotRecord(const Pilot& p) {
  std::string s;
  add(s, p.textureID, '|');
  add(s, static_cast<int>(p.state), '|');
  for (int i = 0; i < Pilot::kSkillCount; ++i) add(s, p.GetSkill(i), '|');
  add(s, p.planeBeforeHurtIdx, '|');
  add(s, p.pilotBeforeHurtIdx, '|');
  return s;
}

std::string premiumRecord() {
  std::string s;
  add(s, Premium::lastPremiumMissionDay, '|');
  s += "B|";
  std::vector<const Booster*> live;
  for (const auto& b : Premium::boosters)
    if (b && !b->Expired()) live.push_back(b.get());
  add(s, static_cast<int>(live.size()), '|');
  for (const Booster* b : live) {
    add(s, b->type, '|');
    add(s, b->startMin, '|');
    add(s, b->startHour, '|');
    add(s, b->startDay, '|');
    add(s, b->time, '|');
  }
  s += "DC|";
  for (int v : {Premium::dailyChallengeType, Premium::dailyChallengeGoal, Premium::dailyChallengeProgress,
                Premium::dailyChallengeDay, Premium::finishedDailyChallenges, Premium::dailyChallengeReward})
    add(s, v, '|');
  s += "T|";
  std::vector<int> held;
  for (int t : Premium::tokens)
    if (t != 0) held.push_back(t);
  add(s, static_cast<int>(held.size()), '|');
  joinInts(held, s, '|');
  s += "BK|";
  add(s, Premium::bank, '|');
  return s;
}

std::string achievementRecord() {
  return "Ach" + std::to_string(Achievements::destroyedFighters) + "|" + std::to_string(Achievements::destroyedBombers) +
         "|" + std::to_string(Achievements::destroyedShips) + "|" + std::to_string(Achievements::destroyedVechicles) +
         "|" + std::to_string(Achievements::destroyedStructures) + "|" +
         std::to_string(Achievements::finishedMissionsSolo);
}

// ---- reading into local values ----

PlayerPlanePtr readPlane(const std::string& record) {
  Cursor c(split(record, '|'));
  auto p = std::make_shared<PlayerPlane>(c.text("plane template"));
  if (p->templateID.empty()) throw BrokenSave{"plane without template"};
  if (c.num("upgrade flag") > 0) {
    p->upgrades.resize(static_cast<std::size_t>(eUpgrade::num));
    for (int& u : p->upgrades) u = c.num("upgrade level");
  }
  p->colorID = c.num("livery preset");
  const std::string& livery = c.text("own livery");
  if (livery != "0") {
    auto setup = std::make_shared<PlaneColorSetup>();
    std::string error;
    if (!setup->LoadFromString(livery, &error)) throw BrokenSave{"own livery: " + error};
    p->colorSetup = std::move(setup);
  }
  const int state = c.num("plane state");
  if (state < 0 || state >= static_cast<int>(ePlaneState::num)) throw BrokenSave{"plane state out of range"};
  p->state = static_cast<ePlaneState>(state);
  const int seats = c.count("seat count", 1);
  for (int i = 0; i < seats; ++i) p->pilotsI.push_back(c.num("seat"));
  p->HP = c.num("hit points");
  p->loadoutID = c.num("loadout");
  p->isDefaultPlane = c.num("default plane") > 0;
  return p;
}

// The corrections that need the template; applied once the whole text has been read.
void correctPlane(PlayerPlane& p) {
  if (p.HP <= 0) p.HP = 1;
  const int maxHP = p.GetMaxHP();
  if (maxHP <= 0) return;  // missing template: logged by the lookup, hit points kept
  if (Player::basicMode) p.HP = maxHP;
  if (p.HP < maxHP) p.state = ePlaneState::damaged;
}

PilotPtr readPilot(const std::string& record) {
  auto parts = split(record, '|');
  Cursor c(parts);
  auto p = std::make_shared<Pilot>();
  p->textureID = c.num("pilot seed");
  const int state = c.num("pilot state");
  if (state < 0 || state >= static_cast<int>(ePilotState::num)) throw BrokenSave{"pilot state out of range"};
  p->state = static_cast<ePilotState>(state);
  p->skills.resize(Pilot::kSkillCount);
  for (int& s : p->skills) s = c.num("pilot skill");
  // Older records end here; the two indices before wounding then stay -1.
  if (parts.size() > 6)
    if (auto v = toInt(parts[6])) p->planeBeforeHurtIdx = *v;
  if (parts.size() > 7)
    if (auto v = toInt(parts[7])) p->pilotBeforeHurtIdx = *v;
  return p;
}

struct PremiumValues {
  int day = -1;
  std::vector<BoosterPtr> boosters;
  bool hasRest = false;  // the challenge, tokens and bank were read
  int dc[6] = {0, 0, 0, 0, 0, 0};
  std::vector<int> tokens;
  int bank = 0;
  bool brokenBoosters = false;
};

PremiumValues readPremium(const std::string& record) {
  PremiumValues v;
  const auto parts = split(record, '|');
  const auto numAt = [&](std::size_t i, const char* field) {
    if (i >= parts.size()) throw BrokenSave{std::string("missing ") + field};
    const auto n = toInt(parts[i]);
    if (!n) throw BrokenSave{std::string(field) + " is not a number"};
    return *n;
  };
  v.day = numAt(0, "premium day");
  if (parts.size() < 4) return v;
  const int n = numAt(2, "booster count");
  std::size_t at = 3;
  if (n >= 1) {
    const std::size_t need = static_cast<std::size_t>(n) * 5;
    std::size_t dcInside = 0;
    for (std::size_t i = 3; i < 3 + need && i < parts.size(); ++i)
      if (parts[i] == "DC") {
        dcInside = i;
        break;
      }
    if (dcInside > 0) {
      v.brokenBoosters = true;
      at = dcInside;
    } else if (3 + need > parts.size()) {
      // The text ends inside the boosters: nothing after them can be found.
      v.brokenBoosters = true;
      return v;
    } else {
      for (int b = 0; b < n; ++b) {
        auto booster = std::make_shared<Booster>();
        booster->type = numAt(at++, "booster type");
        booster->startMin = numAt(at++, "booster minute");
        booster->startHour = numAt(at++, "booster hour");
        booster->startDay = numAt(at++, "booster day");
        booster->time = numAt(at++, "booster time");
        v.boosters.push_back(std::move(booster));
      }
    }
  }
  if (at >= parts.size() || parts[at] != "DC") throw BrokenSave{"daily challenge marker missing"};
  ++at;
  for (int& x : v.dc) x = numAt(at++, "daily challenge");
  if (at >= parts.size() || parts[at] != "T") throw BrokenSave{"token marker missing"};
  ++at;
  const int t = numAt(at++, "token count");
  if (t < 0) throw BrokenSave{"negative token count"};
  // Token numbers never reach the part before the last one (the bank sits there).
  for (int i = 0; i < t && at + 1 < parts.size() && parts[at] != "BK"; ++i)
    v.tokens.push_back(numAt(at++, "token"));
  while (at < parts.size() && parts[at] != "BK") ++at;
  if (at < parts.size()) v.bank = numAt(at + 1, "bank");
  v.hasRest = true;
  return v;
}

struct NationValues {
  std::vector<PlayerPlanePtr> planes;
  std::vector<PilotPtr> pilots;
  std::vector<int> structures, skills, cash;
  int repairsDone = 0, finishedMissions = 0, tutorialStep = 0, countryID = 0;
  std::vector<int> campaigns;  // kinds 1..5
  PremiumValues premium;
  int ach[6] = {0, 0, 0, 0, 0, 0};
};

NationValues readNation(const std::vector<std::string>& parts) {
  Cursor c(parts);
  NationValues v;
  c.text("version");
  c.text("summary");
  const int planeCount = c.count("plane count", 1);
  for (int i = 0; i < planeCount; ++i) v.planes.push_back(readPlane(c.text("plane")));
  const int pilotCount = c.count("pilot count", 1);
  for (int i = 0; i < pilotCount; ++i) v.pilots.push_back(readPilot(c.text("pilot")));
  for (int i = 0; i < static_cast<int>(eBuilding::num); ++i) v.structures.push_back(c.num("structure"));
  for (int i = 0; i < static_cast<int>(eSkills::num); ++i) v.skills.push_back(c.num("skill"));
  for (int i = 0; i < static_cast<int>(eCash::num); ++i) v.cash.push_back(c.num("resource"));
  v.repairsDone = c.num("repairs");
  v.finishedMissions = c.num("finished missions");
  v.tutorialStep = c.num("tutorial step");
  for (int i = 1; i < MissionGenerator::kCampaignKinds; ++i) v.campaigns.push_back(c.num("campaign progress"));
  v.countryID = c.num("country");
  v.premium = readPremium(c.text("premium record"));
  const std::string& ach = c.text("achievement record");
  if (ach.rfind("Ach", 0) != 0) throw BrokenSave{"achievement marker missing"};
  Cursor a(split(std::string_view(ach).substr(3), '|'));
  for (int& x : v.ach) x = a.num("achievement counter");
  return v;
}

void applyPremium(const PremiumValues& v) {
  Premium::lastPremiumMissionDay = v.day;
  Premium::boosters.clear();
  if (v.brokenBoosters) eng::log::error("Broken boosters save");
  for (const auto& b : v.boosters) Premium::AddBooster(b);
  if (v.hasRest) {
    Premium::dailyChallengeType = v.dc[0];
    Premium::dailyChallengeGoal = v.dc[1];
    Premium::dailyChallengeProgress = v.dc[2];
    Premium::dailyChallengeDay = v.dc[3];
    Premium::finishedDailyChallenges = v.dc[4];
    Premium::dailyChallengeReward = v.dc[5];
    Premium::InitTokens();
    for (int t : v.tokens) Premium::AddToken(static_cast<eToken>(t));
    Premium::bank = v.bank;
  } else {
    // A short or cut premium record: a new career's challenge, tokens and bank rather than
    // whatever the previous career left in memory.
    Premium::dailyChallengeType = Premium::dailyChallengeGoal = Premium::dailyChallengeProgress = 0;
    Premium::dailyChallengeDay = Premium::finishedDailyChallenges = Premium::dailyChallengeReward = 0;
    Premium::InitTokens();
    Premium::bank = 0;
  }
  Premium::StartDCIfNeeded();
}

std::string sortableNow() {
  const eng::DateTime t = eng::LocalClock::get().now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

// Reads a count field and its entries; false stops the whole reader.
bool readSection(const std::vector<std::string>& parts, std::size_t& at, std::size_t partsEach,
                 const std::function<bool(std::size_t)>& entry) {
  if (at >= parts.size()) return false;
  const auto n = toInt(parts[at]);
  if (!n) return false;
  ++at;
  // Never more entries than the text can hold: a count beyond it reads what is there.
  for (int i = 0; i < *n && at + partsEach <= parts.size(); ++i) {
    if (!entry(at)) return false;
    at += partsEach;
  }
  return true;
}

void readCommon(const std::string& text, CommonValues& v) {
  v = CommonValues{};
  auto parts = split(text, ';');
  // Every field ends with ";", so what follows the last one is not a field.
  if (!parts.empty() && parts.back().empty()) parts.pop_back();
  if (parts.size() < 8 || toInt(parts[0]) != Player::saveVer) return;
  v.saveUID = toUInt(parts[1]).value_or(0);
  v.startGameCloudSaveUserID = toUInt(parts[2]).value_or(0);
  v.startGameAppVersion = parts[3];
  v.startGameDate = parts[4];
  v.writeAppVersion = parts[5];
  v.changesCounter = toInt(parts[6]).value_or(0);
  v.bankAdvanced = toInt(parts[7]).value_or(0);
  if (parts.size() < 10) return;
  v.bankBasic = toInt(parts[9]).value_or(0);
  if (parts.size() < 11) return;
  v.nextCustomCampaignUID = toInt(parts[10]).value_or(-1);
  std::size_t at = 11;
  const auto votes = [&](std::vector<std::pair<std::int64_t, int>>& out) {
    return readSection(parts, at, 2, [&](std::size_t i) {
      const auto guid = toInt64(parts[i]);
      const auto vote = toInt(parts[i + 1]);
      if (!guid || !vote) return false;
      out.emplace_back(*guid, *vote);
      return true;
    });
  };
  const auto guids = [&](std::vector<std::int64_t>& out) {
    return readSection(parts, at, 1, [&](std::size_t i) {
      out.push_back(toInt64(parts[i]).value_or(0));
      return true;
    });
  };
  if (!votes(v.ratedDifficulty)) return;
  if (!votes(v.ratedRating)) return;
  if (!guids(v.favorites)) return;
  if (!readSection(parts, at, 2, [&](std::size_t i) {
        v.progress.push_back({toInt64(parts[i]).value_or(0), toInt(parts[i + 1]).value_or(0)});
        return true;
      }))
    return;
  guids(v.finished);
}

void setVote(std::vector<std::pair<std::int64_t, int>>& votes, std::int64_t guid, int vote) {
  for (auto& e : votes)
    if (e.first == guid) {
      e.second = vote;
      return;
    }
  votes.emplace_back(guid, vote);
}

int getVote(const std::vector<std::pair<std::int64_t, int>>& votes, std::int64_t guid) {
  for (const auto& e : votes)
    if (e.first == guid) return e.second;
  return -1;
}

void raiseAndSave() {
  Player::RaiseChangesCounter();
  Player::Save();
}

void raiseAndSaveCommon() {
  Player::RaiseChangesCounter();
  Player::SaveCommon();
}

}  // namespace

// ---- nation save ----

std::string Player::GetSaveKey(eNation n, bool advanced) {
  std::string key = "Save_ZQ_" + std::to_string(static_cast<int>(n));
  if (!advanced) key += "_basic";
  return key;
}

std::string Player::GetSaveKey() { return GetSaveKey(nation, advancedMode); }

std::string Player::GetSaveString() {
  std::string s;
  add(s, saveVer, ';');
  int skillSum = 0;
  for (int x : skills) skillSum += x;
  s += std::to_string(planes.size()) + "|" + std::to_string(pilots.size()) + "|" + std::to_string(finishedMissions) +
       "|" + std::to_string(GetCash(eCash::gold)) + "|" + std::to_string(GetCash(eCash::silver)) + "|" +
       std::to_string(GetCash(eCash::fuel)) + "|" + std::to_string(GetCash(eCash::exp)) + "|" +
       std::to_string(skillSum) + ";";
  add(s, static_cast<int>(planes.size()), ';');
  for (const auto& p : planes) {
    // An empty slot keeps its place (pilots remember planes by index) as a plane record of
    // template "0"; the career fills empty slots before it saves in practice.
    s += p ? planeRecord(*p) : std::string("0|0|-1|0|0|0|1|0|0|");
    s += ';';
  }
  add(s, static_cast<int>(pilots.size()), ';');
  for (const auto& p : pilots) {
    s += p ? pilotRecord(*p) : pilotRecord(Pilot{});
    s += ';';
  }
  const auto at = [](const std::vector<int>& v, int i) {
    return i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : 0;
  };
  for (int i = 0; i < static_cast<int>(eBuilding::num); ++i) add(s, at(structures, i), ';');
  for (int i = 0; i < static_cast<int>(eSkills::num); ++i) add(s, at(skills, i), ';');
  for (int i = 0; i < static_cast<int>(eCash::num); ++i) add(s, at(cash, i), ';');
  add(s, repairsDone, ';');
  add(s, finishedMissions, ';');
  add(s, Tutorial::step, ';');
  for (int i = 1; i < MissionGenerator::kCampaignKinds; ++i) add(s, at(MissionGenerator::missionID, i), ';');
  add(s, MissionGenerator::countryID, ';');
  s += premiumRecord() + ";";
  s += achievementRecord() + ";";
  return s;
}

void Player::Save() {
  // Without a career of a real nation there is nothing to store, and a key for it would be an
  // eleventh one that no reader knows.
  const bool hasCareer = initialized && static_cast<int>(nation) >= 0 && nation < eNation::num;
  if (!communityMode && hasCareer) {
    const std::string key = GetSaveKey();
    const std::string stored = SaveWrapper::GetString(key);
    const std::string now = GetSaveString();
    if (stored != now) RaiseChangesCounter();
    SaveWrapper::SetString(key, now);
  }
  SaveCommon();
  SaveWrapper::Save();
}

bool Player::Load() {
  if (!commonDataInitialized) LoadCommon();
  return LoadNationSave(false);
}

bool Player::LoadNationSave(bool forceInCommunityMode) {
  if (communityMode && !forceInCommunityMode) return false;
  const std::string key = GetSaveKey();
  if (!SaveWrapper::HasKey(key)) return false;
  const auto parts = split(SaveWrapper::GetString(key), ';');
  if (toInt(parts[0]) != saveVer) return false;
  if (parts.size() < 3 || toInt(parts[2]).value_or(0) <= 0) return false;
  NationValues v;
  try {
    v = readNation(parts);
  } catch (const BrokenSave& b) {
    eng::log::error("Broken savegame {}: {}", key, b.what);
    return false;
  }
  planes = std::move(v.planes);
  pilots = std::move(v.pilots);
  structures = std::move(v.structures);
  skills = std::move(v.skills);
  cash = std::move(v.cash);
  repairsDone = v.repairsDone;
  finishedMissions = v.finishedMissions;
  for (auto& p : planes) correctPlane(*p);
  Tutorial::SetStep(v.tutorialStep);
  MissionGenerator::Init();
  MissionGenerator::missionID[0] = std::min(finishedMissions, 3);
  for (int i = 1; i < MissionGenerator::kCampaignKinds; ++i)
    MissionGenerator::missionID[static_cast<std::size_t>(i)] = v.campaigns[static_cast<std::size_t>(i - 1)];
  MissionGenerator::countryID = v.countryID;
  applyPremium(v.premium);
  Achievements::destroyedFighters = v.ach[0];
  Achievements::destroyedBombers = v.ach[1];
  Achievements::destroyedShips = v.ach[2];
  Achievements::destroyedVechicles = v.ach[3];
  Achievements::destroyedStructures = v.ach[4];
  Achievements::finishedMissionsSolo = v.ach[5];
  initialized = true;
  return true;
}

void Player::GetSaveInfo(const std::string& save, int& missions, int& planesCount, int& pilotsCount, int& gold) {
  missions = planesCount = pilotsCount = gold = 0;
  const auto parts = split(save, ';');
  if (toInt(parts[0]) != saveVer || parts.size() < 2) return;
  const auto summary = split(parts[1], '|');
  const auto at = [&](std::size_t i) { return i < summary.size() ? toInt(summary[i]).value_or(0) : 0; };
  planesCount = at(0);
  pilotsCount = at(1);
  missions = at(2);
  gold = at(3);
}

int Player::GetNationSavesCount(bool advanced) {
  int n = 0;
  for (int i = 0; i < kNationCount; ++i)
    if (SaveWrapper::HasKey(GetSaveKey(static_cast<eNation>(i), advanced))) ++n;
  return n;
}

int Player::GetFinishedMessionsInAllNations() {
  int sum = 0;
  for (bool advanced : {false, true})
    for (int i = 0; i < kNationCount; ++i) {
      const std::string key = GetSaveKey(static_cast<eNation>(i), advanced);
      if (!SaveWrapper::HasKey(key)) continue;
      int missions = 0, p = 0, l = 0, g = 0;
      GetSaveInfo(SaveWrapper::GetString(key), missions, p, l, g);
      sum += missions;
    }
  return sum;
}

void Player::DeleteSave() {
  if (communityMode) return;
  eng::log::info("Delete savegame");
  SaveWrapper::DeleteKey(GetSaveKey());
  SaveWrapper::Save();
  ResetValues();
}

int Player::CareerRunCheck() {
  SetAdvancedMode(true);
  SetNation(eNation::us);
  const int missions = finishedMissions;
  eng::log::info("Career run check: missions {}", missions);
  ++finishedMissions;
  Save();
  return missions;
}

void Player::ReleaseCareerResources() {
  planes.clear();
  pilots.clear();
  PlayerPlane::cachedTemplateID.clear();
  PlayerPlane::cachedTemplate.reset();
}

// ---- common save ----

bool Player::HasCommonSave() { return SaveWrapper::HasKey(GetCommonSaveKey()); }

std::string Player::GetCommonSaveString(bool emptySaveUID) {
  if (!emptySaveUID && saveUID == 0) {
    const eng::DateTime t = eng::LocalClock::get().now();
    const float r = eng::Random::global().value();
    const float v = ((r + static_cast<float>(t.second) / 60.f) + static_cast<float>(t.millisecond) / 1000.f) *
                        10000000.f +
                    1.f;
    saveUID = static_cast<std::uint32_t>(v);
  }
  if (startGameCloudSaveUserID == 0) startGameCloudSaveUserID = CloudSave_UserSession::logged_account_id;
  if (startGameAppVersion.empty()) startGameAppVersion = GameConfig::GetApplicationVersion();
  if (startGameDate.empty()) startGameDate = sortableNow();
  std::string s;
  s += std::to_string(saveVer) + ";";
  s += std::to_string(emptySaveUID ? 0u : saveUID) + ";";
  s += std::to_string(startGameCloudSaveUserID) + ";";
  s += startGameAppVersion + ";";
  s += startGameDate + ";";
  s += GameConfig::GetApplicationVersion() + ";";
  s += std::to_string(changesCounter) + ";";
  s += std::to_string(bankNationsExchangeGold[1]) + ";";
  s += "0;";
  s += std::to_string(bankNationsExchangeGold[0]) + ";";
  s += std::to_string(nextCustomCampaignUID) + ";";
  for (const auto* votes : {&customCampaignRatedDifficulty, &customCampaignRatedRating}) {
    s += std::to_string(votes->size()) + ";";
    for (const auto& [guid, vote] : *votes) s += std::to_string(guid) + ";" + std::to_string(vote) + ";";
  }
  s += std::to_string(customCampaignFavorites.size()) + ";";
  for (std::int64_t g : customCampaignFavorites) s += std::to_string(g) + ";";
  s += std::to_string(customCampaignProgress.size()) + ";";
  for (const auto& p : customCampaignProgress) s += std::to_string(p.guid) + ";" + std::to_string(p.mission) + ";";
  s += std::to_string(customCampaignFinished.size()) + ";";
  for (std::int64_t g : customCampaignFinished) s += std::to_string(g) + ";";
  return s;
}

void Player::SaveCommon() {
  if (!commonDataInitialized) LoadCommon();
  SaveWrapper::SetString(GetCommonSaveKey(), GetCommonSaveString(false));
  SaveWrapper::Save();
}

bool Player::LoadCommon() {
  if (!HasCommonSave()) {
    ResetCommonValues();
    commonDataInitialized = true;
    return false;
  }
  CommonValues v;
  readCommon(SaveWrapper::GetString(GetCommonSaveKey()), v);
  saveUID = v.saveUID;
  startGameCloudSaveUserID = v.startGameCloudSaveUserID;
  startGameAppVersion = v.startGameAppVersion;
  startGameDate = v.startGameDate;
  changesCounter = v.changesCounter;
  bankNationsExchangeGold[1] = v.bankAdvanced;
  bankNationsExchangeGold[0] = v.bankBasic;
  nextCustomCampaignUID = v.nextCustomCampaignUID;
  customCampaignRatedDifficulty = std::move(v.ratedDifficulty);
  customCampaignRatedRating = std::move(v.ratedRating);
  customCampaignFavorites = std::move(v.favorites);
  customCampaignProgress = std::move(v.progress);
  customCampaignFinished = std::move(v.finished);
  commonDataInitialized = true;
  return true;
}

void Player::ResetCommonValues() {
  commonDataInitialized = false;
  saveUID = 0;
  startGameCloudSaveUserID = 0;
  startGameAppVersion.clear();
  startGameDate.clear();
  changesCounter = 0;
  bankNationsExchangeGold[0] = bankNationsExchangeGold[1] = 0;
  nextCustomCampaignUID = 1;
  customCampaignRatedDifficulty.clear();
  customCampaignRatedRating.clear();
  customCampaignFavorites.clear();
  customCampaignProgress.clear();
  customCampaignFinished.clear();
}

void Player::LoadCommon(const std::string& commonSave, CommonValues& out) { readCommon(commonSave, out); }

void Player::LoadCommon(const std::string& commonSave, std::uint32_t& _saveUID,
                        std::uint32_t& _startGameCloudSaveUserID, int& _changesCounter) {
  CommonValues v;
  readCommon(commonSave, v);
  _saveUID = v.saveUID;
  _startGameCloudSaveUserID = v.startGameCloudSaveUserID;
  _changesCounter = v.changesCounter;
}

std::uint32_t Player::GetSaveCloudUserId(const std::string& commonSave) {
  std::uint32_t uid = 0, user = 0;
  int changes = 0;
  LoadCommon(commonSave, uid, user, changes);
  return user;
}

std::uint32_t Player::GetSaveCloudUserId() {
  return HasCommonSave() ? GetSaveCloudUserId(SaveWrapper::GetString(GetCommonSaveKey())) : 0;
}

// ---- community-campaign bookkeeping ----

int Player::GetIncreaseNextCustomCampaignUID() {
  const int uid = nextCustomCampaignUID++;
  raiseAndSave();
  return uid;
}

void Player::SetNextCustomCampaignUIDValue(int val) {
  nextCustomCampaignUID = val;
  raiseAndSave();
}

void Player::SetCustomCampaignRatedDifficulty(std::int64_t guid, int diff) {
  setVote(customCampaignRatedDifficulty, guid, diff);
  raiseAndSave();
}

void Player::SetCustomCampaignRatedRating(std::int64_t guid, int rating) {
  setVote(customCampaignRatedRating, guid, rating);
  raiseAndSave();
}

int Player::GetCustomCampaignRatedDifficulty(std::int64_t guid) { return getVote(customCampaignRatedDifficulty, guid); }

int Player::GetCustomCampaignRatedRating(std::int64_t guid) { return getVote(customCampaignRatedRating, guid); }

void Player::AddCustomCampaignFavorite(std::int64_t guid) {
  customCampaignFavorites.push_back(guid);
  raiseAndSaveCommon();
}

bool Player::HaveCustomCampaignFavorite(std::int64_t guid) {
  return std::find(customCampaignFavorites.begin(), customCampaignFavorites.end(), guid) != customCampaignFavorites.end();
}

void Player::RemoveCustomCampaignFavorite(std::int64_t guid) {
  const auto it = std::find(customCampaignFavorites.begin(), customCampaignFavorites.end(), guid);
  if (it == customCampaignFavorites.end()) return;
  customCampaignFavorites.erase(it);
  raiseAndSaveCommon();
}

void Player::SetCustomCampaignProgress(std::int64_t guid, int mission) {
  bool found = false;
  for (auto& p : customCampaignProgress)
    if (p.guid == guid) {
      p.mission = mission;
      found = true;
      break;
    }
  if (!found) customCampaignProgress.push_back({guid, mission});
  raiseAndSaveCommon();
}

bool Player::HaveCustomCampaignProgress(std::int64_t guid) {
  int mission = 0;
  return GetCustomCampaignProgress(guid, mission);
}

bool Player::GetCustomCampaignProgress(std::int64_t guid, int& mission) {
  for (const auto& p : customCampaignProgress)
    if (p.guid == guid) {
      mission = p.mission;
      return true;
    }
  mission = 0;
  return false;
}

std::vector<std::int64_t> Player::GetCustomCampaignProgressGuids() {
  std::vector<std::int64_t> out;
  for (const auto& p : customCampaignProgress) out.push_back(p.guid);
  return out;
}

void Player::RemoveCustomCampaignProgress(std::int64_t guid) {
  const auto it = std::find_if(customCampaignProgress.begin(), customCampaignProgress.end(),
                               [&](const CustomCampaignProgress& p) { return p.guid == guid; });
  if (it == customCampaignProgress.end()) return;
  customCampaignProgress.erase(it);
  raiseAndSaveCommon();
}

void Player::AddFinishedCustomCampaign(std::int64_t guid) {
  if (IsFinishedCustomCampaign(guid)) return;
  customCampaignFinished.push_back(guid);
  raiseAndSaveCommon();
}

bool Player::IsFinishedCustomCampaign(std::int64_t guid) {
  return std::find(customCampaignFinished.begin(), customCampaignFinished.end(), guid) != customCampaignFinished.end();
}
