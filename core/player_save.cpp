// The career's save records: the nation save (one text per nation and mode) and the common save
// shared by all careers. Both are plain texts in the encrypting store behind SaveWrapper.
//
// Readers parse a whole text into local values first and only then replace the career, so a
// broken text never leaves a half-loaded career behind. Every number they take is brought into
// its field's range as it is read (one warning per field that was outside), so a damaged or
// edited value cannot carry impossible levels, counts or debts into the career.
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/achievements.hpp"
#include "core/game_config.hpp"
#include "core/player.hpp"
#include "core/premium.hpp"
#include "core/save_wrapper.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "missions/mission_generator.hpp"
#include "missions/tutorial.hpp"
#include "online/cloud_save_controller.hpp"
#include "online/cloud_save_user_session.hpp"
#include "world/change_material.hpp"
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

// A whole signed decimal integer ("-" allowed, nothing else). A number beyond the range of I is
// still a number: it reads as the nearer limit with `beyond` set, so that a reader can bring it
// into its field's range instead of calling the whole text broken.
template <class I>
struct Whole {
  I value{};
  bool beyond = false;
};

template <class I>
std::optional<Whole<I>> parseWhole(std::string_view s) {
  const std::string_view digits = !s.empty() && s.front() == '-' ? s.substr(1) : s;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::int64_t v = 0;
  bool beyond = false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    v = s.front() == '-' ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    beyond = true;
  } else if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    return std::nullopt;
  }
  const I n = eng::saturatingCast<I>(v);
  return Whole<I>{n, beyond || std::cmp_not_equal(n, v)};
}

std::optional<int> toInt(std::string_view s) {
  const auto w = parseWhole<int>(s);
  return w ? std::optional<int>(w->value) : std::nullopt;
}

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

// The fields a reader had to bring into their range, one warning per field naming it. The
// warnings wait until the record is taken: a text that turns out broken changes nothing, and a
// warning that says "read as" would not be true for it.
class RangeNotes {
 public:
  explicit RangeNotes(std::string record) : record_(std::move(record)) {}
  // `n` (read from `text`) within lo..hi; noted when it was outside or beyond the type.
  template <class I>
  I fit(std::string_view field, const Whole<I>& n, std::string_view text, I lo, I hi) {
    const I v = std::clamp(n.value, lo, hi);
    if (n.beyond || v != n.value)
      lines_.push_back(fmt::format("{}: {} is {}, outside {}..{}; read as {}", record_, field, text, lo, hi, v));
    return v;
  }
  // A field that is not a number and reads as `readAs`.
  void notANumber(std::string_view field, std::string_view text, long long readAs) {
    lines_.push_back(fmt::format("{}: {} \"{}\" is not a number; read as {}", record_, field, text, readAs));
  }
  // A field that is not a number and ends the reading: what follows keeps its defaults.
  void stopsAt(std::string_view field, std::string_view text) {
    lines_.push_back(fmt::format("{}: {} \"{}\" is not a number; the rest is not read", record_, field, text));
  }
  void write() const {
    for (const std::string& line : lines_) eng::log::warn("{}", line);
  }

 private:
  std::string record_;
  std::vector<std::string> lines_;
};

// Thrown inside the readers when a text breaks the format; never leaves this file.
struct BrokenSave {
  std::string what;
};

// Walks the parts of one level of a record, turning every fault of the format into BrokenSave
// and bringing every number into its field's range (noted under `where` + the field's name).
class Cursor {
 public:
  Cursor(std::vector<std::string> parts, RangeNotes& notes, std::string where = {})
      : parts_(std::move(parts)), notes_(notes), where_(std::move(where)) {}
  [[nodiscard]] bool has() const { return pos_ < parts_.size(); }
  [[nodiscard]] std::size_t left() const { return parts_.size() - pos_; }
  const std::string& text(std::string_view field) {
    if (!has()) throw BrokenSave{fmt::format("missing {}{}", where_, field)};
    return parts_[pos_++];
  }
  // A number as stored, not yet brought into a range.
  Whole<int> raw(std::string_view field, std::string* textOut = nullptr) {
    const std::string& t = text(field);
    const auto v = parseWhole<int>(t);
    if (!v) throw BrokenSave{fmt::format("{}{} is not a number: '{}'", where_, field, t)};
    if (textOut) *textOut = t;
    return *v;
  }
  int num(std::string_view field, int lo = kIntMin, int hi = kIntMax) {
    std::string t;
    const Whole<int> v = raw(field, &t);
    return notes_.fit(name(field), v, t, lo, hi);
  }
  // A flag: "1" or "0"; any other number counts as set when it is above 0.
  bool flag(std::string_view field) { return num(field, 0, 1) > 0; }
  // A count that is not negative and that the rest of the text can hold (each entry needs at
  // least `partsEach` parts).
  int count(std::string_view field, std::size_t partsEach) {
    const int n = num(field, 0, kIntMax);
    if (static_cast<std::size_t>(n) * partsEach > left())
      throw BrokenSave{fmt::format("{}{} out of range: {}", where_, field, n)};
    return n;
  }
  [[nodiscard]] std::string name(std::string_view field) const { return where_ + std::string(field); }

 private:
  std::vector<std::string> parts_;
  RangeNotes& notes_;
  std::string where_;
  std::size_t pos_ = 0;
};

// Names of the indexed fields, for the warnings.
constexpr const char* kUpgradeNames[] = {"enginePower", "engineCooling",  "handling",
                                         "armor",       "cannonAmmp20mm", "cannonCooling"};
constexpr const char* kBuildingNames[] = {"hangar", "workshop", "barracks", "fuelTank", "baloon", "aa"};
constexpr const char* kSkillNames[] = {
    "baseCosts",  "repairCosts", "raiseStructureCosts", "trainingCosts", "missionGold", "missionSilver",
    "missionExp", "missionFuel", "silverPrice",         "fuelPrice",     "goldPrice"};
constexpr const char* kCashNames[] = {"gold", "silver", "fuel", "reputation"};
constexpr const char* kPilotSkillNames[] = {"fighterPilot", "bomberPilot", "gunner", "bombardier"};
constexpr const char* kAchievementCounterNames[] = {"destroyed fighters",   "destroyed bombers",
                                                    "destroyed ships",      "destroyed vehicles",
                                                    "destroyed structures", "missions finished solo"};
constexpr const char* kChallengeNames[] = {"challenge type", "challenge goal",      "challenge progress",
                                           "challenge day",  "finished challenges", "challenge reward"};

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
  return "Ach" + std::to_string(Achievements::destroyedFighters) + "|" +
         std::to_string(Achievements::destroyedBombers) + "|" + std::to_string(Achievements::destroyedShips) + "|" +
         std::to_string(Achievements::destroyedVechicles) + "|" + std::to_string(Achievements::destroyedStructures) +
         "|" + std::to_string(Achievements::finishedMissionsSolo);
}

// ---- reading into local values ----

// A plane as read, with its stored hit points: their range needs the plane template, so they
// are brought into it once the whole text has been read.
struct ReadPlane {
  PlayerPlanePtr plane;
  Whole<int> hp;
  std::string hpText;
};

ReadPlane readPlane(const std::string& record, int index, RangeNotes& notes) {
  Cursor c(split(record, '|'), notes, "plane " + std::to_string(index) + " ");
  ReadPlane r;
  auto p = std::make_shared<PlayerPlane>(c.text("template"));
  if (p->templateID.empty()) throw BrokenSave{"plane without template"};
  if (c.flag("upgrade flag")) {
    p->upgrades.resize(static_cast<std::size_t>(eUpgrade::num));
    for (std::size_t u = 0; u < p->upgrades.size(); ++u)
      p->upgrades[u] = c.num(std::string("upgrade ") + kUpgradeNames[u], 0, PlayerPlane::kMaxUpgrade);
  }
  // -1 stands for the plane's own livery; presets count from 0.
  p->colorID = c.num("livery preset", -1);
  const std::string& livery = c.text("own livery");
  if (livery != "0") {
    auto setup = std::make_shared<PlaneColorSetup>();
    std::string error;
    if (setup->LoadFromString(livery, &error)) {
      p->colorSetup = std::move(setup);
    } else {
      // Refusing the save over its paint would start a new career on top of it: only the own
      // livery is lost, and a plane that wore it gets a preset of the career's nation.
      if (p->colorID < 0) p->colorID = ChangeMaterial::GetNationColor(Player::nation);
      eng::log::warn("plane {} \"{}\": own livery unreadable ({}); wearing preset {}", index, p->templateID, error,
                     p->colorID);
    }
  }
  p->state = static_cast<ePlaneState>(c.num("state", 0, static_cast<int>(ePlaneState::num) - 1));
  const int seats = c.count("seat count", 1);
  // A seat holds a pilot index or -1 for nobody; an index beyond the pilots wraps when looked up.
  for (int i = 0; i < seats; ++i) p->pilotsI.push_back(c.num("seat " + std::to_string(i), -1));
  r.hp = c.raw("hit points", &r.hpText);
  p->loadoutID = c.num("loadout", 0);
  p->isDefaultPlane = c.flag("default plane");
  r.plane = std::move(p);
  return r;
}

// The corrections that need the template, once the whole text has been read: hit points within
// 1..full (0 or less become 1, as a plane is never stored destroyed), full in the basic mode,
// and a plane below full waits for repair.
void correctPlane(ReadPlane& r, int index, RangeNotes& notes) {
  PlayerPlane& p = *r.plane;
  const int maxHP = p.GetMaxHP();  // 0 for a missing template: logged by the lookup
  p.HP = notes.fit("plane " + std::to_string(index) + " hit points", r.hp, r.hpText, 1, maxHP > 0 ? maxHP : kIntMax);
  if (maxHP <= 0) return;
  if (Player::basicMode) p.HP = maxHP;
  if (p.HP < maxHP) p.state = ePlaneState::damaged;
}

PilotPtr readPilot(const std::string& record, int index, RangeNotes& notes) {
  auto parts = split(record, '|');
  Cursor c(parts, notes, "pilot " + std::to_string(index) + " ");
  auto p = std::make_shared<Pilot>();
  p->textureID = c.num("seed", 0, Pilot::kMaxTextureID);
  p->state = static_cast<ePilotState>(c.num("state", 0, static_cast<int>(ePilotState::num) - 1));
  p->skills.resize(Pilot::kSkillCount);
  for (std::size_t i = 0; i < p->skills.size(); ++i)
    p->skills[i] = c.num(std::string("skill ") + kPilotSkillNames[i], 0, Pilot::kMaxSkill);
  // Older records end here; the two indices before wounding then stay -1. A part that is no
  // number leaves its index at -1 too.
  const auto beforeHurt = [&](std::size_t at, const char* field, int& out) {
    if (parts.size() <= at) return;
    if (const auto v = parseWhole<int>(parts[at])) out = notes.fit(c.name(field), *v, parts[at], -1, kIntMax);
  };
  beforeHurt(6, "plane before wounding", p->planeBeforeHurtIdx);
  beforeHurt(7, "seat before wounding", p->pilotBeforeHurtIdx);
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

// The most a daily challenge pays: its reward is the smaller of 15 + 2 per finished challenge
// and a draw from 30 to 39.
constexpr int kMaxChallengeReward = 39;
constexpr int kLastDayOfYear = 366;

PremiumValues readPremium(const std::string& record, RangeNotes& notes) {
  PremiumValues v;
  const auto parts = split(record, '|');
  const auto numAt = [&](std::size_t i, const std::string& field, int lo = kIntMin, int hi = kIntMax) {
    if (i >= parts.size()) throw BrokenSave{"missing " + field};
    const auto n = parseWhole<int>(parts[i]);
    if (!n) throw BrokenSave{field + " is not a number"};
    return notes.fit(field, *n, parts[i], lo, hi);
  };
  // Days are days of the year; -1 stands for none.
  v.day = numAt(0, "premium mission day", -1, kLastDayOfYear);
  if (parts.size() < 4) return v;
  const int n = numAt(2, "booster count", 0);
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
        const std::string name = "booster " + std::to_string(b) + " ";
        auto booster = std::make_shared<Booster>();
        booster->type = numAt(at++, name + "type", 0, static_cast<int>(eBooster::num));
        booster->startMin = numAt(at++, name + "minute", 0, 59);
        booster->startHour = numAt(at++, name + "hour", 0, 23);
        booster->startDay = numAt(at++, name + "day", 1, 31);
        booster->time = numAt(at++, name + "time", 0);
        v.boosters.push_back(std::move(booster));
      }
    }
  }
  if (at >= parts.size() || parts[at] != "DC") throw BrokenSave{"daily challenge marker missing"};
  ++at;
  // Type, goal, progress, day, finished challenges and reward; none of them below 0.
  const int hi[6] = {
      static_cast<int>(eDailyChallenge::num), kIntMax, kIntMax, kLastDayOfYear, kIntMax, kMaxChallengeReward};
  for (int i = 0; i < 6; ++i) v.dc[i] = numAt(at++, kChallengeNames[i], 0, hi[i]);
  if (at >= parts.size() || parts[at] != "T") throw BrokenSave{"token marker missing"};
  ++at;
  const int t = numAt(at++, "token count", 0);
  // Token numbers never reach the part before the last one (the bank sits there).
  for (int i = 0; i < t && at + 1 < parts.size() && parts[at] != "BK"; ++i) {
    v.tokens.push_back(numAt(at, "token " + std::to_string(i), 0, static_cast<int>(eToken::num)));
    ++at;
  }
  while (at < parts.size() && parts[at] != "BK") ++at;
  if (at < parts.size()) v.bank = numAt(at + 1, "bank", 0);
  v.hasRest = true;
  return v;
}

struct NationValues {
  std::vector<ReadPlane> planes;
  std::vector<PilotPtr> pilots;
  std::vector<int> structures, skills, cash;
  int repairsDone = 0, finishedMissions = 0, tutorialStep = 0, countryID = 0;
  std::vector<int> campaigns;  // kinds 1..5
  PremiumValues premium;
  int ach[6] = {0, 0, 0, 0, 0, 0};
};

NationValues readNation(const std::vector<std::string>& parts, RangeNotes& notes) {
  Cursor c(parts, notes);
  NationValues v;
  c.text("version");
  c.text("summary");
  const int planeCount = c.count("plane count", 1);
  for (int i = 0; i < planeCount; ++i) v.planes.push_back(readPlane(c.text("plane"), i, notes));
  const int pilotCount = c.count("pilot count", 1);
  for (int i = 0; i < pilotCount; ++i) v.pilots.push_back(readPilot(c.text("pilot"), i, notes));
  // Counts and resources never go below 0; commander skills go up to 5 like a pilot's.
  for (const char* name : kBuildingNames) v.structures.push_back(c.num(std::string("structures ") + name, 0));
  for (const char* name : kSkillNames) v.skills.push_back(c.num(std::string("skill ") + name, 0, Pilot::kMaxSkill));
  for (const char* name : kCashNames) v.cash.push_back(c.num(name, 0));
  v.repairsDone = c.num("repairs", 0);
  v.finishedMissions = c.num("finished missions", 0);
  v.tutorialStep = c.num("tutorial step", 0, static_cast<int>(eTutorial::num));
  for (int i = 1; i < MissionGenerator::kCampaignKinds; ++i)
    v.campaigns.push_back(c.num("campaign " + std::to_string(i) + " progress", 0));
  v.countryID = c.num("country");
  v.premium = readPremium(c.text("premium record"), notes);
  const std::string& ach = c.text("achievement record");
  if (ach.rfind("Ach", 0) != 0) throw BrokenSave{"achievement marker missing"};
  Cursor a(split(std::string_view(ach).substr(3), '|'), notes);
  for (int i = 0; i < 6; ++i) v.ach[i] = a.num(kAchievementCounterNames[i], 0);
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

// Reads one number of the common record. A part that is no number gives `fallback` (as the
// record's reader has always done), one beyond I's range the nearer limit; both are noted, as
// is a value below `lo`.
template <class I>
I commonNumber(RangeNotes& notes, std::string_view field, const std::string& text, I fallback,
               I lo = std::numeric_limits<I>::min()) {
  const auto v = parseWhole<I>(text);
  if (!v) {
    notes.notANumber(field, text, static_cast<long long>(fallback));
    return fallback;
  }
  return notes.fit(field, *v, text, lo, std::numeric_limits<I>::max());
}

// Reads a count field and its entries; false stops the whole reader.
bool readSection(const std::vector<std::string>& parts, std::size_t& at, std::size_t partsEach, RangeNotes& notes,
                 std::string_view section, const std::function<bool(std::size_t)>& entry) {
  if (at >= parts.size()) return false;
  const auto n = parseWhole<int>(parts[at]);
  if (!n) {
    notes.stopsAt(std::string(section) + " count", parts[at]);
    return false;
  }
  // A negative count holds no entries.
  const int count = notes.fit(std::string(section) + " count", *n, parts[at], 0, kIntMax);
  ++at;
  // Never more entries than the text can hold: a count beyond it reads what is there.
  for (int i = 0; i < count && at + partsEach <= parts.size(); ++i) {
    if (!entry(at)) return false;
    at += partsEach;
  }
  return true;
}

void readCommonInto(const std::vector<std::string>& parts, CommonValues& v, RangeNotes& notes) {
  using U = std::uint32_t;
  v.saveUID = commonNumber<U>(notes, "save identity", parts[1], 0);
  v.startGameCloudSaveUserID = commonNumber<U>(notes, "start account", parts[2], 0);
  v.startGameAppVersion = parts[3];
  v.startGameDate = parts[4];
  v.writeAppVersion = parts[5];
  // Counters and banks never go below 0.
  v.changesCounter = commonNumber(notes, "change counter", parts[6], 0, 0);
  v.bankAdvanced = commonNumber(notes, "advanced bank", parts[7], 0, 0);
  if (parts.size() < 10) return;
  v.bankBasic = commonNumber(notes, "basic bank", parts[9], 0, 0);
  if (parts.size() < 11) return;
  // Not a number: -1, which the editor's campaign store repairs from the stored campaigns.
  v.nextCustomCampaignUID = commonNumber(notes, "next campaign uid", parts[10], -1);
  std::size_t at = 11;
  const auto votes = [&](std::vector<std::pair<std::int64_t, int>>& out, std::string_view section) {
    return readSection(parts, at, 2, notes, section, [&](std::size_t i) {
      const auto guid = parseWhole<std::int64_t>(parts[i]);
      const auto vote = parseWhole<int>(parts[i + 1]);
      const std::string entry = fmt::format("{} {}", section, out.size());
      if (!guid || !vote) {
        notes.stopsAt(entry + (guid ? " vote" : " guid"), guid ? parts[i + 1] : parts[i]);
        return false;
      }
      out.emplace_back(notes.fit(entry + " guid", *guid, parts[i], std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::max()),
                       notes.fit(entry + " vote", *vote, parts[i + 1], kIntMin, kIntMax));
      return true;
    });
  };
  const auto guids = [&](std::vector<std::int64_t>& out, std::string_view section) {
    return readSection(parts, at, 1, notes, section, [&](std::size_t i) {
      out.push_back(commonNumber<std::int64_t>(notes, fmt::format("{} {}", section, out.size()), parts[i], 0));
      return true;
    });
  };
  if (!votes(v.ratedDifficulty, "difficulty votes")) return;
  if (!votes(v.ratedRating, "rating votes")) return;
  if (!guids(v.favorites, "favourites")) return;
  if (!readSection(parts, at, 2, notes, "campaign progress", [&](std::size_t i) {
        const std::string entry = fmt::format("campaign progress {}", v.progress.size());
        v.progress.push_back({commonNumber<std::int64_t>(notes, entry + " guid", parts[i], 0),
                              commonNumber(notes, entry + " mission", parts[i + 1], 0)});
        return true;
      }))
    return;
  guids(v.finished, "finished campaigns");
}

void readCommon(const std::string& text, CommonValues& v) {
  v = CommonValues{};
  auto parts = split(text, ';');
  // Every field ends with ";", so what follows the last one is not a field.
  if (!parts.empty() && parts.back().empty()) parts.pop_back();
  if (parts.size() < 8 || toInt(parts[0]) != Player::saveVer) return;
  // The reader never rejects a record it has begun: what it noted holds for what it read.
  RangeNotes notes(Player::GetCommonSaveKey());
  readCommonInto(parts, v, notes);
  notes.write();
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
  for (int x : skills) skillSum = eng::saturatingAdd(skillSum, x);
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
  RangeNotes notes(key);
  try {
    v = readNation(parts, notes);
    for (std::size_t i = 0; i < v.planes.size(); ++i) correctPlane(v.planes[i], static_cast<int>(i), notes);
  } catch (const BrokenSave& b) {
    eng::log::error("Broken savegame {}: {}", key, b.what);
    return false;
  }
  notes.write();
  planes.clear();
  for (ReadPlane& r : v.planes) planes.push_back(std::move(r.plane));
  pilots = std::move(v.pilots);
  structures = std::move(v.structures);
  skills = std::move(v.skills);
  cash = std::move(v.cash);
  repairsDone = v.repairsDone;
  finishedMissions = v.finishedMissions;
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
  // Counts and gold never go below 0; a part that is no number counts as 0.
  RangeNotes notes("nation save summary");
  const auto at = [&](std::size_t i, std::string_view field) {
    if (i >= summary.size()) return 0;
    const auto v = parseWhole<int>(summary[i]);
    if (v) return notes.fit(field, *v, summary[i], 0, kIntMax);
    notes.notANumber(field, summary[i], 0);
    return 0;
  };
  planesCount = at(0, "plane count");
  pilotsCount = at(1, "pilot count");
  missions = at(2, "finished missions");
  gold = at(3, "gold");
  notes.write();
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
      sum = eng::saturatingAdd(sum, missions);
    }
  return sum;
}

void Player::DeleteSave() {
  if (communityMode) return;
  eng::log::info("Delete savegame");
  SaveWrapper::DeleteKey(GetSaveKey());
  // The loss of a career is a change the cloud copy must learn of: the common record carries
  // the raised counter, and the now smaller set goes up at once.
  if (!commonDataInitialized) LoadCommon();
  RaiseChangesCounter();
  SaveCommon();  // also flushes the deletion
  ResetValues();
  CloudSave_Controller::ResetLastSendTime();
  CloudSave_Controller::Instance().TrySendChangedLocalSave();
}

int Player::CareerRunCheck() {
  SetAdvancedMode(true);
  SetNation(eNation::us);
  const int missions = finishedMissions;
  eng::log::info("Career run check: missions {}", missions);
  finishedMissions = eng::saturatingAdd(finishedMissions, 1);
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
    const float v =
        ((r + static_cast<float>(t.second) / 60.f) + static_cast<float>(t.millisecond) / 1000.f) * 10000000.f + 1.f;
    saveUID = eng::saturatingTrunc<std::uint32_t>(static_cast<double>(v));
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
// Each change reads the stored common record first when it has not been read yet: the save
// would read it on its own and overwrite the change with the stored values.

int Player::GetIncreaseNextCustomCampaignUID() {
  if (!commonDataInitialized) LoadCommon();
  const int uid = nextCustomCampaignUID;
  nextCustomCampaignUID = eng::saturatingAdd(uid, 1);
  raiseAndSave();
  return uid;
}

void Player::SetNextCustomCampaignUIDValue(int val) {
  if (!commonDataInitialized) LoadCommon();
  nextCustomCampaignUID = val;
  raiseAndSave();
}

void Player::SetCustomCampaignRatedDifficulty(std::int64_t guid, int diff) {
  if (!commonDataInitialized) LoadCommon();
  setVote(customCampaignRatedDifficulty, guid, diff);
  raiseAndSave();
}

void Player::SetCustomCampaignRatedRating(std::int64_t guid, int rating) {
  if (!commonDataInitialized) LoadCommon();
  setVote(customCampaignRatedRating, guid, rating);
  raiseAndSave();
}

int Player::GetCustomCampaignRatedDifficulty(std::int64_t guid) { return getVote(customCampaignRatedDifficulty, guid); }

int Player::GetCustomCampaignRatedRating(std::int64_t guid) { return getVote(customCampaignRatedRating, guid); }

void Player::AddCustomCampaignFavorite(std::int64_t guid) {
  if (!commonDataInitialized) LoadCommon();
  customCampaignFavorites.push_back(guid);
  raiseAndSaveCommon();
}

bool Player::HaveCustomCampaignFavorite(std::int64_t guid) {
  return std::find(customCampaignFavorites.begin(), customCampaignFavorites.end(), guid) !=
         customCampaignFavorites.end();
}

void Player::RemoveCustomCampaignFavorite(std::int64_t guid) {
  if (!commonDataInitialized) LoadCommon();
  const auto it = std::find(customCampaignFavorites.begin(), customCampaignFavorites.end(), guid);
  if (it == customCampaignFavorites.end()) return;
  customCampaignFavorites.erase(it);
  raiseAndSaveCommon();
}

void Player::SetCustomCampaignProgress(std::int64_t guid, int mission) {
  if (!commonDataInitialized) LoadCommon();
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
  out.reserve(customCampaignProgress.size());
  for (const auto& p : customCampaignProgress) out.push_back(p.guid);
  return out;
}

void Player::RemoveCustomCampaignProgress(std::int64_t guid) {
  if (!commonDataInitialized) LoadCommon();
  const auto it = std::find_if(customCampaignProgress.begin(), customCampaignProgress.end(),
                               [&](const CustomCampaignProgress& p) { return p.guid == guid; });
  if (it == customCampaignProgress.end()) return;
  customCampaignProgress.erase(it);
  raiseAndSaveCommon();
}

void Player::AddFinishedCustomCampaign(std::int64_t guid) {
  if (!commonDataInitialized) LoadCommon();
  if (IsFinishedCustomCampaign(guid)) return;
  customCampaignFinished.push_back(guid);
  raiseAndSaveCommon();
}

bool Player::IsFinishedCustomCampaign(std::int64_t guid) {
  return std::find(customCampaignFinished.begin(), customCampaignFinished.end(), guid) != customCampaignFinished.end();
}
