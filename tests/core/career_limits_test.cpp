// Numbers at their limits. Every addition and every sum over stored values stops at the int
// limits instead of wrapping; every number the save readers take (the nation save with its
// premium and achievement records, the common save, the cloud import, the daily reward's keys)
// is brought into its field's range with one warning naming the field, and the rest of the
// record loads as if the value had been stored in range.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/daily_reward.hpp"
#include "core/save_wrapper.hpp"
#include "economy_fixture.hpp"
#include "engine/platform/prefs.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/mission_generator.hpp"

namespace {

constexpr int kMax = INT_MAX;
constexpr int kMin = INT_MIN;

// What every stored number is tried with: both int limits, -1, 0, a number beyond the int range
// and a text that is no number at all.
const std::vector<std::string> kStored = {"2147483647", "-2147483648", "-1", "0", "100000000000", "x"};

// A played advanced "us" career: upgrades, a livery preset, a default plane, an empty seat, a
// wounded pilot who remembers his seat, structures, skills, resources, campaign progress, a
// running booster (the fixture's clock stands at 10:00 on 15 June, day 166), an active daily
// challenge, tokens, a bank and achievement counters.
const std::string kPlayed =
    "2;2|3|7|133|245|500|30|4;2;"
    "Af__Airco_DH2|1|1|2|3|4|0|0|5|0|1|1|0|400|0|1|;"
    "Ab__Breguet 14|1|0|0|0|0|0|0|5|0|0|2|1|-1|900|1|0|;"
    "3;419350|0|1|0|0|0|-1|-1|;361894|0|0|1|0|0|-1|-1|;696815|2|0|0|1|0|1|1|;"
    "1;1;2;1;0;2;"
    "1;0;0;0;0;0;0;0;0;0;3;"
    "133;245;500;30;"
    "2;7;5;"
    "11;12;13;14;15;3;"
    "100|B|1|2|0|10|15|90|DC|4|80|3|166|4|30|T|3|1|1|41|BK|25|;"
    "Ach1|2|3|4|5|6;";

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + 1)
    out.push_back(s.substr(start, at - start));
  out.push_back(s.substr(start));
  return out;
}

std::string join(const std::vector<std::string>& parts, char sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(1, sep) : "") + parts[i];
  return out;
}

// `text` with one field replaced: part `top` at the ";" level and, unless `sub` is -1, part `sub`
// of that record at the "|" level (the achievement record keeps its "Ach" marker).
std::string withField(const std::string& text, int top, int sub, const std::string& value) {
  auto parts = split(text, ';');
  std::string& part = parts[static_cast<std::size_t>(top)];
  if (sub < 0) {
    part = value;
  } else {
    const bool ach = part.rfind("Ach", 0) == 0;
    auto inner = split(ach ? part.substr(3) : part, '|');
    inner[static_cast<std::size_t>(sub)] = value;
    part = (ach ? "Ach" : "") + join(inner, '|');
  }
  return join(parts, ';');
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const auto at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

bool isNumber(const std::string& s) { return s != "x"; }

// The value a field of range lo..hi holds when `stored` (a number) is read into it.
long long fitted(const std::string& stored, long long lo, long long hi) {
  return std::clamp(std::stoll(stored), lo, hi);
}

class CareerLimitsTest : public econtest::EconomyTest {
 protected:
  CareerLimitsTest() { newCareer(eNation::us, true); }

  // Stores `text` as the current career's save and reads it from a clean log. The generator is
  // seeded the same way for every read, so the draws of a daily challenge that starts afresh
  // agree between two reads.
  bool load(const std::string& text) {
    e.log().clear();
    eng::Random::global().seed(99);
    SaveWrapper::SetString(Player::GetSaveKey(), text);
    return Player::LoadNationSave(false);
  }

  std::vector<std::string> warnings() {
    std::vector<std::string> out;
    for (const auto& line : e.log().lines())
      if (line.level == eng::LogLevel::Warning) out.push_back(line.text);
    return out;
  }

  // The warnings of the last step: none, or exactly one that names `field` of `record`.
  void expectWarnings(bool one, const std::string& record, const std::string& field) {
    const auto w = warnings();
    if (!one) {
      EXPECT_TRUE(w.empty()) << (w.empty() ? "" : w.front());
      return;
    }
    ASSERT_EQ(w.size(), 1u) << (w.empty() ? "no warning" : w.front());
    EXPECT_NE(w.front().find(record + ": " + field + " "), std::string::npos) << w.front();
  }

  // What every career read from any text keeps: no resource or bank below 0, no sortie that
  // yields fuel, and a text written back from it reads whole, without a warning, and writes the
  // same text again.
  void expectSaneCareer() {
    for (int c : Player::cash) EXPECT_GE(c, 0);
    EXPECT_GE(Premium::bank, 0);
    EXPECT_GE(Player::GetBankNationsExchangeGold(), 0);
    for (const auto& p : Player::planes) EXPECT_GE(p->GetFuel(), 0) << p->templateID;
    const std::string written = Player::GetSaveString();
    ASSERT_TRUE(load(written));
    EXPECT_TRUE(warnings().empty()) << warnings().front();
    EXPECT_EQ(Player::GetSaveString(), written);
    const int fuel = Player::GetFuel();
    const int burn = Player::GetFuelAmountForPlanes();
    EXPECT_GE(burn, 0) << "a flight never adds fuel";
    MissionGenerator::reward = {0, 0, 0, 0};
    Player::EndMission();
    EXPECT_EQ(Player::GetFuel(), std::max(fuel - burn, 0));
  }
};

// ---- additions and sums ----

TEST_F(CareerLimitsTest, ResourceAdditionsStopAtTheIntLimitAndNeverGoBelowZero) {
  struct Op {
    const char* name;
    std::function<int&()> value;
    std::function<void(int)> add;
  };
  const auto cash = [](eCash c) { return [c]() -> int& { return Player::cash[static_cast<std::size_t>(c)]; }; };
  const std::vector<Op> ops = {
      {"AddGold", cash(eCash::gold), [](int i) { Player::AddGold(i); }},
      {"AddSilver", cash(eCash::silver), [](int i) { Player::AddSilver(i); }},
      {"AddFuel", cash(eCash::fuel), [](int i) { Player::AddFuel(i); }},
      {"AddExp", cash(eCash::exp), [](int i) { Player::AddExp(i); }},
      {"AddGoldToBank", []() -> int& { return Premium::bank; }, [](int i) { Premium::AddGoldToBank(i); }},
  };
  for (const Op& op : ops)
    for (int start : {0, 10, 2147483600, kMax - 1, kMax})
      for (int amount : {kMax, kMin, -1, 0, 1, 100}) {
        SCOPED_TRACE(std::string(op.name) + " " + std::to_string(amount) + " on " + std::to_string(start));
        op.value() = start;
        op.add(amount);
        EXPECT_EQ(op.value(), std::clamp<long long>(static_cast<long long>(start) + amount, 0, kMax));
      }
}

TEST_F(CareerLimitsTest, CountersThatRiseByOneStopAtTheIntLimit) {
  struct Counter {
    const char* name;
    std::function<void(int)> set;
    std::function<int()> get;
    std::function<void()> step;
  };
  auto& prefs = eng::prefs::encrypted();
  Premium::AddBooster(eBooster::coach, 15);
  const std::vector<Counter> counters = {
      {"structure", [](int v) { Player::structures[5] = v; }, [] { return Player::structures[5]; },
       [] { Player::UpgradeStructure(eBuilding::aa); }},
      {"commander skill", [](int v) { Player::skills[10] = v; }, [] { return Player::skills[10]; },
       [] { Player::AddSkill(eSkills::goldPrice); }},
      {"change counter", [](int v) { Player::changesCounter = v; }, [] { return Player::changesCounter; },
       [] { Player::RaiseChangesCounter(); }},
      {"next campaign uid", [](int v) { Player::nextCustomCampaignUID = v; },
       [] { return Player::nextCustomCampaignUID; }, [] { (void)Player::GetIncreaseNextCustomCampaignUID(); }},
      {"finished missions", [](int v) { Player::finishedMissions = v; }, [] { return Player::finishedMissions; },
       [] { Player::EndMission(); }},
      {"challenge progress", [](int v) { Premium::dailyChallengeProgress = v; },
       [] { return Premium::dailyChallengeProgress; }, [] { Premium::IncreaseProgress(); }},
      {"finished challenges", [](int v) { Premium::finishedDailyChallenges = v; },
       [] { return Premium::finishedDailyChallenges; }, [] { Premium::FinishDC(); }},
      {"destroyed ships", [](int v) { Achievements::destroyedShips = v; }, [] { return Achievements::destroyedShips; },
       [this] { Achievements::HullDestroyed(hull(eHull::ship)); }},
      {"solo missions", [](int v) { Achievements::finishedMissionsSolo = v; },
       [] { return Achievements::finishedMissionsSolo; }, [] { Achievements::EndMission(true); }},
      {"booster time", [](int v) { Premium::GetBooster(eBooster::coach)->time = v; },
       [] { return Premium::GetBooster(eBooster::coach)->time; }, [] { Premium::AddBooster(eBooster::coach, 15); }},
      {"daily reward", [](int v) { DailyReward::currRewardSum = v; }, [] { return DailyReward::currRewardSum; },
       [] { DailyReward::FinishedMission(); }},
      {"campaign progress",
       [](int v) {
         MissionGenerator::Init();
         MissionGenerator::customMission = nullptr;
         MissionGenerator::missionID[0] = v;
       },
       [] { return MissionGenerator::missionID[0]; }, [] { MissionGenerator::MissionFinished(); }},
      {"run check", [&prefs](int v) { prefs.setInt("SaveWrapper_RunCheck", v); },
       [&prefs] { return prefs.getInt("SaveWrapper_RunCheck"); }, [] { (void)SaveWrapper::RunCheck(); }},
  };
  for (const Counter& c : counters) {
    SCOPED_TRACE(c.name);
    c.set(kMax - 1);
    c.step();
    EXPECT_EQ(c.get(), kMax);
    c.step();
    EXPECT_EQ(c.get(), kMax);
  }
  DailyReward::resetStatics();
  MissionGenerator::resetStatics();
}

TEST_F(CareerLimitsTest, SumsOverStoredValuesStopAtTheIntLimit) {
  Player::structures.assign(6, kMax);
  EXPECT_EQ(Player::GetAllStructuresCount(), kMax);
  EXPECT_EQ(Player::GetCrewCount(), kMax);
  EXPECT_EQ(Player::GetFuelCapacity(), kMax);
  EXPECT_GT(Player::BaseCost(), 0);
  Player::cash[static_cast<std::size_t>(eCash::fuel)] = kMax;
  Player::AddFuelIfPossible(kMax);
  EXPECT_EQ(Player::GetFuel(), kMax);
  // 5 silver for fuel with one tank: refused for want of room, not let through by a wrapped sum.
  Player::structures = {1, 1, 2, 1, 0, 0};
  eng::SceneObject::create("Player")->addComponent<Player>()->Exchange(1);
  EXPECT_EQ(Player::GetSilver(), 200);
  EXPECT_EQ(Player::GetFuel(), kMax);
  Player::structures.assign(6, kMax);

  Player::skills.assign(11, kMax);
  EXPECT_EQ(Player::GetSkillsNum(), kMax);
  EXPECT_EQ(Player::GetAllSkillsCount(), kMax);
  EXPECT_EQ(split(split(Player::GetSaveString(), ';')[1], '|')[7], "2147483647") << "the summary's skill sum";

  for (const auto& p : Player::planes) p->upgrades.assign(6, kMin);
  EXPECT_EQ(Player::GetPossibleToDoPlanesUpgradesCount(), kMax);
  Player::GetPlayerPlane(0)->upgrades.assign(6, 99);
  EXPECT_GT(Player::GetPlayerPlane(0)->GetFuel(), 0) << "engine power counts at most 5 levels";

  Achievements::destroyedFighters = Achievements::destroyedBombers = kMax;
  EXPECT_EQ(Achievements::GetProgress2(0), kMax) << "planes = fighters + bombers";
  EXPECT_EQ(Achievements::GetProgressF(0), 1.0f);

  const PilotPtr pilot = Player::GetPilot(0);
  pilot->skills.assign(4, kMax);
  EXPECT_EQ(pilot->GetSkillsSum(), kMax);
  EXPECT_EQ(pilot->RecruitPrice(), kMax);
  EXPECT_EQ(Player::GetPlayerPlane(0)->GetUpgrade(kPilotsUpgrade), 5);

  const PlayerPlanePtr plane = Player::GetPlayerPlane(1);
  plane->HP = kMin;
  Player::skills.assign(11, 0);
  EXPECT_EQ(plane->RepairCost(), kMax) << "3 silver for each of the missing hit points";
  Player::skills.assign(11, kMax);
  EXPECT_EQ(plane->RepairCost(), 0) << "a repair never pays";
  EXPECT_EQ(Player::BaseCost(), 0) << "nor does the upkeep";
  EXPECT_EQ(Player::SilverPrice(), kMax);
  EXPECT_EQ(Player::GoldFuelPrice(), kMax);
  plane->SetMissionHP(kMax);
  EXPECT_EQ(plane->HP, kMax);

  // A booster that starts later today with the longest running time: minutes left, not a wrap.
  Booster b;
  b.time = kMax;
  b.startHour = 23;
  b.startDay = 15;
  EXPECT_EQ(b.TimeToEnd(), kMax);
  EXPECT_FALSE(b.Expired());
  EXPECT_TRUE(std::isfinite(b.Progress()));
  EXPECT_FALSE(Premium::GetTimeLeftText(kMax, false).empty());
  b.time = 0;
  EXPECT_EQ(b.Progress(), 1.0f) << "no running time: all of it spent";

  Premium::dailyChallengeGoal = 0;
  EXPECT_EQ(Premium::GetDCProgress(), 1.0f);
  Premium::finishedDailyChallenges = kMax;
  Premium::StartDC(static_cast<int>(eDailyChallenge::finishMissions));
  EXPECT_GE(Premium::dailyChallengeReward, 30);
  EXPECT_LE(Premium::dailyChallengeReward, 39);

  EXPECT_EQ(Economy::Truncate(3e9f), kMax);
  EXPECT_EQ(Economy::Truncate(-3e9f), kMin);
  EXPECT_EQ(Economy::Truncate(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(Economy::RoundHalfToEven(1e300), kMax);
  EXPECT_EQ(Economy::RoundHalfToEven(-1e300), kMin);
  EXPECT_EQ(Economy::RoundHalfToEven(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(Economy::BankCommission(kMax, kMax), kMax);
}

TEST_F(CareerLimitsTest, TheNationsBankStopsAtTheIntLimit) {
  Player::cash[0] = 1000;
  Player::bankNationsExchangeGold[1] = kMax - 5;
  Player::TransferGoldToBankNationsExchange(100);
  EXPECT_EQ(Player::GetGold(), 900);
  EXPECT_EQ(Player::GetBankNationsExchangeGold(), kMax);
  Player::cash[0] = kMax - 1;
  Player::TransferGoldFromBankNationsExchange(kMax);
  EXPECT_EQ(Player::GetGold(), kMax);
  EXPECT_EQ(Player::GetBankNationsExchangeGold(), 0);
}

TEST_F(CareerLimitsTest, SummariesOfStoredCareersAddUpWithoutWrapping) {
  const std::string big = replaced(kPlayed, "2;2|3|7|133|", "2;2|3|2147483647|2147483647|");
  for (eNation n : {eNation::us, eNation::ger}) SaveWrapper::SetString(Player::GetSaveKey(n, false), big);
  EXPECT_EQ(Player::GetFinishedMessionsInAllNations(), kMax);

  nlohmann::ordered_json j;
  j["common"] = "2;1;0;1.0;2026-01-01T00:00:00;1.0;0;0;0;2147483647;1;";
  j["nation_0_basic"] = big;
  j["nation_3_basic"] = big;
  const auto lines = split(Player::GetSavePreview(j.dump()), '\n');
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "2147483647") << "missions";
  EXPECT_EQ(lines[4], "2147483647") << "gold and bank";

  int m = 0, p = 0, l = 0, g = 0;
  e.log().clear();
  Player::GetSaveInfo(replaced(kPlayed, "2;2|3|7|133|", "2;-1|3|x|100000000000|"), m, p, l, g);
  EXPECT_EQ((std::vector<int>{p, l, m, g}), (std::vector<int>{0, 3, 0, kMax}));
  EXPECT_EQ(warnings().size(), 3u) << "plane count, finished missions, gold";
}

// ---- the nation save ----

// One number of the nation save: where it stands, the name its warning gives and its range.
struct NationField {
  std::string name;
  int top, sub;
  long long lo, hi;
  bool textReadsAsNone = false;  // a text here is an older layout's gap: the index stays -1
};

std::vector<NationField> nationFields() {
  const long long lo = kMin, hi = kMax;
  std::vector<NationField> f;
  f.reserve(80);
  const char* upgrades[] = {"enginePower", "engineCooling", "handling", "armor", "cannonAmmp20mm", "cannonCooling"};
  for (int u = 0; u < 6; ++u) f.push_back({std::string("plane 0 upgrade ") + upgrades[u], 3, 2 + u, 0, 5});
  f.push_back({"plane 0 livery preset", 3, 8, -1, hi});
  f.push_back({"plane 0 state", 3, 10, 0, 2});
  f.push_back({"plane 0 seat 0", 3, 12, -1, hi});
  f.push_back({"plane 0 hit points", 3, 13, 1, 400});
  f.push_back({"plane 0 loadout", 3, 14, 0, hi});
  f.push_back({"plane 0 default plane", 3, 15, 0, 1});
  f.push_back({"plane 1 seat 1", 4, 13, -1, hi});
  f.push_back({"plane 1 hit points", 4, 14, 1, 900});
  f.push_back({"pilot 2 seed", 8, 0, 0, 999999});
  f.push_back({"pilot 2 state", 8, 1, 0, 2});
  const char* pilotSkills[] = {"fighterPilot", "bomberPilot", "gunner", "bombardier"};
  for (int s = 0; s < 4; ++s) f.push_back({std::string("pilot 2 skill ") + pilotSkills[s], 8, 2 + s, 0, 5});
  f.push_back({"pilot 2 plane before wounding", 8, 6, -1, hi, true});
  f.push_back({"pilot 2 seat before wounding", 8, 7, -1, hi, true});
  const char* buildings[] = {"hangar", "workshop", "barracks", "fuelTank", "baloon", "aa"};
  for (int b = 0; b < 6; ++b) f.push_back({std::string("structures ") + buildings[b], 9 + b, -1, 0, hi});
  const char* skills[] = {"baseCosts",     "repairCosts", "raiseStructureCosts", "trainingCosts", "missionGold",
                          "missionSilver", "missionExp",  "missionFuel",         "silverPrice",   "fuelPrice",
                          "goldPrice"};
  for (int s = 0; s < 11; ++s) f.push_back({std::string("skill ") + skills[s], 15 + s, -1, 0, 5});
  const char* cash[] = {"gold", "silver", "fuel", "reputation"};
  for (int c = 0; c < 4; ++c) f.push_back({cash[c], 26 + c, -1, 0, hi});
  f.push_back({"repairs", 30, -1, 0, hi});
  f.push_back({"finished missions", 31, -1, 0, hi});
  f.push_back({"tutorial step", 32, -1, 0, 101});
  for (int k = 1; k <= 5; ++k) f.push_back({"campaign " + std::to_string(k) + " progress", 32 + k, -1, 0, hi});
  f.push_back({"country", 38, -1, lo, hi});
  // The premium record: day, B, 1 booster (type, minute, hour, day, time), DC and its six
  // numbers, T, 3 tokens, BK, bank.
  f.push_back({"premium mission day", 39, 0, -1, 366});
  f.push_back({"booster 0 type", 39, 3, 0, 8});
  f.push_back({"booster 0 minute", 39, 4, 0, 59});
  f.push_back({"booster 0 hour", 39, 5, 0, 23});
  f.push_back({"booster 0 day", 39, 6, 1, 31});
  f.push_back({"booster 0 time", 39, 7, 0, hi});
  f.push_back({"challenge type", 39, 9, 0, 9});
  f.push_back({"challenge goal", 39, 10, 0, hi});
  f.push_back({"challenge progress", 39, 11, 0, hi});
  f.push_back({"challenge day", 39, 12, 0, 366});
  f.push_back({"finished challenges", 39, 13, 0, hi});
  f.push_back({"challenge reward", 39, 14, 0, 39});
  for (int t = 0; t < 3; ++t) f.push_back({"token " + std::to_string(t), 39, 17 + t, 0, 48});
  f.push_back({"bank", 39, 21, 0, hi});
  const char* counters[] = {"destroyed fighters", "destroyed bombers",    "destroyed ships",
                            "destroyed vehicles", "destroyed structures", "missions finished solo"};
  for (int a = 0; a < 6; ++a) f.push_back({counters[a], 40, a, 0, hi});
  return f;
}

TEST_F(CareerLimitsTest, ThePlayedCareerReadsWholeAndWritesBackTheSameText) {
  ASSERT_TRUE(load(kPlayed));
  EXPECT_EQ(Player::GetSaveString(), kPlayed);
  EXPECT_TRUE(warnings().empty());
  EXPECT_TRUE(Premium::HasBooster(static_cast<int>(eBooster::mechanic)));
  EXPECT_TRUE(Premium::IsActiveDC());
}

TEST_F(CareerLimitsTest, EveryNumberOfTheNationSaveIsBroughtIntoItsRange) {
  for (const NationField& f : nationFields())
    for (const std::string& stored : kStored) {
      SCOPED_TRACE(f.name + " = " + stored);
      newCareer(eNation::us, true);
      const std::string before = Player::GetSaveString();
      const std::string text = withField(kPlayed, f.top, f.sub, stored);
      if (!isNumber(stored) && !f.textReadsAsNone) {
        EXPECT_FALSE(load(text)) << "a text where a number belongs breaks the record";
        EXPECT_EQ(Player::GetSaveString(), before) << "and changes nothing";
        continue;
      }
      // The same record with the value the field can hold reads without a word...
      const std::string inRange = isNumber(stored) ? std::to_string(fitted(stored, f.lo, f.hi)) : "-1";
      ASSERT_TRUE(load(withField(kPlayed, f.top, f.sub, inRange)));
      EXPECT_TRUE(warnings().empty()) << (warnings().empty() ? "" : warnings().front());
      const std::string expected = Player::GetSaveString();
      // ...and the stored value gives the same career, with one warning when it was outside.
      newCareer(eNation::us, true);
      ASSERT_TRUE(load(text));
      expectWarnings(isNumber(stored) && inRange != stored, "Save_ZQ_0", f.name);
      EXPECT_EQ(Player::GetSaveString(), expected);
      expectSaneCareer();
    }
}

TEST_F(CareerLimitsTest, AnEnginePowerOf99SavesAtMostAQuarterOfTheFuel) {
  ASSERT_TRUE(load(kPlayed));
  const PlayerPlanePtr fighter = Player::GetPlayerPlane(0);
  fighter->upgrades[0] = 0;
  const int baseFuel = fighter->GetFuel();
  ASSERT_GT(baseFuel, 0);

  ASSERT_TRUE(load(withField(kPlayed, 3, 2, "99")));
  EXPECT_EQ(Player::GetPlayerPlane(0)->GetUpgrade(eUpgrade::enginePower), 5);
  const int sortie = Player::GetPlayerPlane(0)->GetFuel();
  EXPECT_EQ(sortie, static_cast<int>(static_cast<float>(baseFuel) * 0.75f));
  EXPECT_EQ(Player::GetFuelAmountForPlanes(), sortie) << "only the fighter is set to fly";
  MissionGenerator::reward = {0, 0, 0, 0};
  Player::EndMission();
  EXPECT_EQ(Player::GetFuel(), 500 - sortie);
}

TEST_F(CareerLimitsTest, CountsAndTheVersionOfTheNationSave) {
  const std::string pilots = "3;419350|0|1|0|0|0|-1|-1|;361894|0|0|1|0|0|-1|-1|;696815|2|0|0|1|0|1|1|;";
  struct Case {
    std::string why;
    std::string text;
    bool loads;
    const char* warning;  // the field the one warning names, or none
    std::function<void()> check;
  };
  const auto noCheck = [] {};
  std::vector<Case> cases;
  cases.reserve(32);
  for (const std::string& v : kStored) {
    if (v != "2") cases.push_back({"version " + v, withField(kPlayed, 0, -1, v), false, nullptr, noCheck});
    // A career without planes is never loaded; more planes than the text holds break it.
    cases.push_back({"plane count " + v, withField(kPlayed, 2, -1, v), false, nullptr, noCheck});
  }
  cases.push_back({"pilot count -1, no pilots", replaced(kPlayed, pilots, "-1;"), true, "pilot count",
                   [] { EXPECT_EQ(Player::GetPilotsCount(), 0); }});
  cases.push_back({"pilot count INT_MIN, no pilots", replaced(kPlayed, pilots, "-2147483648;"), true, "pilot count",
                   [] { EXPECT_EQ(Player::GetPilotsCount(), 0); }});
  cases.push_back({"pilot count 0, no pilots", replaced(kPlayed, pilots, "0;"), true, nullptr,
                   [] { EXPECT_EQ(Player::GetPilotsCount(), 0); }});
  cases.push_back({"pilot count beyond the text", replaced(kPlayed, pilots, "100000000000;"), false, nullptr, noCheck});
  cases.push_back({"seat count -1, no seat", replaced(kPlayed, "|1|1|0|400|", "|1|-1|400|"), true, "plane 0 seat count",
                   [] { EXPECT_TRUE(Player::GetPlayerPlane(0)->pilotsI.empty()); }});
  cases.push_back({"seat count beyond the text", replaced(kPlayed, "|1|1|0|400|", "|1|2147483647|0|400|"), false,
                   nullptr, noCheck});
  cases.push_back({"booster count -1, no booster", replaced(kPlayed, "|B|1|2|0|10|15|90|DC|", "|B|-1|DC|"), true,
                   "booster count", [] { EXPECT_EQ(Premium::GetBoostersCount(), 0); }});
  // More boosters announced than written: the Part's broken-boosters rule, the rest still read.
  for (const char* n : {"2147483647", "100000000000"})
    cases.push_back({std::string("booster count ") + n, replaced(kPlayed, "|B|1|", std::string("|B|") + n + "|"), true,
                     std::string(n) == "2147483647" ? nullptr : "booster count", [] {
                       EXPECT_EQ(Premium::GetBoostersCount(), 0);
                       EXPECT_EQ(Premium::bank, 25);
                     }});
  for (const char* n : {"-1", "-2147483648"})
    cases.push_back({std::string("token count ") + n, replaced(kPlayed, "|T|3|", std::string("|T|") + n + "|"), true,
                     "token count", [] {
                       EXPECT_EQ(Premium::GetAllTokensCount(), 0);
                       EXPECT_EQ(Premium::bank, 25);
                     }});
  for (const char* n : {"2147483647", "100000000000"})
    cases.push_back({std::string("token count ") + n, replaced(kPlayed, "|T|3|", std::string("|T|") + n + "|"), true,
                     std::string(n) == "2147483647" ? nullptr : "token count",
                     [] { EXPECT_EQ(Premium::GetAllTokensCount(), 3) << "the tokens end at the bank"; }});
  cases.push_back({"upgrade flag 7", withField(kPlayed, 3, 1, "7"), true, "plane 0 upgrade flag", [] {
                     EXPECT_EQ(Player::GetPlayerPlane(0)->upgrades, (std::vector<int>{1, 2, 3, 4, 0, 0}));
                   }});
  cases.push_back({"summary not read", withField(kPlayed, 1, 3, "-2147483648"), true, nullptr,
                   [] { EXPECT_EQ(Player::GetGold(), 133); }});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    newCareer(eNation::us, true);
    const std::string before = Player::GetSaveString();
    EXPECT_EQ(load(c.text), c.loads);
    if (!c.loads) {
      EXPECT_EQ(Player::GetSaveString(), before);
      EXPECT_TRUE(warnings().empty()) << "a record that is not taken warns of nothing it did not do";
      continue;
    }
    expectWarnings(c.warning != nullptr, "Save_ZQ_0", c.warning ? c.warning : "");
    c.check();
    expectSaneCareer();
  }
}

// ---- the common save ----

// The common record of a played set: identity 123, start account 5, change counter 8, banks 20
// (advanced) and 30 (basic), next campaign uid 4, one vote of each kind, one favourite, one
// progress entry and one finished campaign.
const std::string kCommon = "2;123;5;1.0;2026-01-01T00:00:00;1.1;8;20;0;30;4;1;11;2;1;22;3;1;42;1;42;2;1;7;";

struct CommonField {
  std::string name;
  int index;
  long long lo, hi;    // the field's range (the type's limits included)
  long long fallback;  // what a text reads as
  int stopsFrom = -1;  // a text here ends the reading: the record as if cut at this part
};

TEST_F(CareerLimitsTest, EveryNumberOfTheCommonSaveIsBroughtIntoItsRange) {
  const long long i64lo = std::numeric_limits<std::int64_t>::min(), i64hi = std::numeric_limits<std::int64_t>::max();
  const long long u32hi = std::numeric_limits<std::uint32_t>::max();
  const std::vector<CommonField> fields = {
      {"save identity", 1, 0, u32hi, 0},
      {"start account", 2, 0, u32hi, 0},
      {"change counter", 6, 0, kMax, 0},
      {"advanced bank", 7, 0, kMax, 0},
      {"basic bank", 9, 0, kMax, 0},
      {"next campaign uid", 10, kMin, kMax, -1},
      {"difficulty votes 0 guid", 12, i64lo, i64hi, 0, 12},
      {"difficulty votes 0 vote", 13, kMin, kMax, 0, 12},
      {"rating votes 0 vote", 16, kMin, kMax, 0, 15},
      {"favourites 0", 18, i64lo, i64hi, 0},
      {"campaign progress 0 guid", 20, i64lo, i64hi, 0},
      {"campaign progress 0 mission", 21, kMin, kMax, 0},
      {"finished campaigns 0", 23, i64lo, i64hi, 0},
  };
  // The values as read, written back by the record's own writer (a new identity for identity 0
  // comes from the seeded generator and the fixed clock).
  const auto readBack = [this](const std::string& text) {
    e.log().clear();
    eng::Random::global().seed(5);
    SaveWrapper::SetString(Player::GetCommonSaveKey(), text);
    EXPECT_TRUE(Player::LoadCommon());
    return Player::GetCommonSaveString(false);
  };
  for (const CommonField& f : fields)
    for (const std::string& stored : kStored) {
      SCOPED_TRACE(f.name + " = " + stored);
      auto parts = split(kCommon, ';');
      std::string expectedText;
      bool warned = true;
      if (isNumber(stored)) {
        const long long v = fitted(stored, f.lo, f.hi);
        warned = std::to_string(v) != stored;
        parts[static_cast<std::size_t>(f.index)] = std::to_string(v);
        expectedText = join(parts, ';');
      } else if (f.stopsFrom >= 0) {
        expectedText = join(std::vector<std::string>(parts.begin(), parts.begin() + f.stopsFrom), ';') + ";";
      } else {
        parts[static_cast<std::size_t>(f.index)] = std::to_string(f.fallback);
        expectedText = join(parts, ';');
      }
      const std::string expected = readBack(expectedText);
      EXPECT_TRUE(warnings().empty()) << (warnings().empty() ? "" : warnings().front());
      auto storedParts = split(kCommon, ';');
      storedParts[static_cast<std::size_t>(f.index)] = stored;
      EXPECT_EQ(readBack(join(storedParts, ';')), expected);
      expectWarnings(warned, "Save_ZQ_Common", f.name);
    }

  // A negative count holds no entries; the sections after it still read.
  readBack("2;123;5;1.0;2026-01-01T00:00:00;1.1;8;20;0;30;4;-1;0;0;0;1;7;");
  expectWarnings(true, "Save_ZQ_Common", "difficulty votes count");
  EXPECT_TRUE(Player::customCampaignRatedDifficulty.empty());
  EXPECT_EQ(Player::customCampaignFinished, (std::vector<std::int64_t>{7}));
}

// ---- the cloud import ----

TEST_F(CareerLimitsTest, TheCloudImportBringsEveryNumberIntoItsRangeAsItLoads) {
  for (const std::string& stored : kStored) {
    SCOPED_TRACE(stored);
    newCareer(eNation::us, true);
    nlohmann::ordered_json j;
    j["common"] = withField(kCommon, 7, -1, stored);                              // the advanced bank
    j["nation_0"] = withField(withField(kPlayed, 26, -1, stored), 3, 2, stored);  // gold, engine power
    e.log().clear();
    ASSERT_TRUE(Player::ImportGameplayCloudSave(j.dump()));
    EXPECT_EQ(SaveWrapper::GetString("Save_ZQ_0"), j["nation_0"].get<std::string>()) << "stored as it came";
    const auto w = warnings();
    if (!isNumber(stored)) {
      EXPECT_EQ(Player::GetGold(), 10) << "the broken career is not loaded: a new one begins";
      EXPECT_EQ(Player::GetBankNationsExchangeGold(), 0);
      ASSERT_EQ(w.size(), 1u);
      EXPECT_NE(w[0].find("Save_ZQ_Common: advanced bank \"x\" is not a number"), std::string::npos) << w[0];
      continue;
    }
    const long long gold = fitted(stored, 0, kMax);
    EXPECT_EQ(Player::GetGold(), gold);
    EXPECT_EQ(Player::GetBankNationsExchangeGold(), gold);
    EXPECT_EQ(Player::GetPlayerPlane(0)->GetUpgrade(eUpgrade::enginePower), fitted(stored, 0, 5));
    EXPECT_EQ(Player::GetSilver(), 245) << "the rest loads";
    EXPECT_EQ(Premium::GetTokenCount(eToken::healAll), 2);
    // Gold and the bank share their range; engine power has its own.
    std::size_t outside = std::to_string(gold) != stored ? 2u : 0u;
    if (std::to_string(fitted(stored, 0, 5)) != stored) ++outside;
    EXPECT_EQ(w.size(), outside) << (w.empty() ? "" : w.front());
    expectSaneCareer();
  }
}

// ---- the daily reward's keys ----

class DailyRewardLimitsTest : public CareerLimitsTest {
 protected:
  DailyRewardLimitsTest() { DailyReward::resetStatics(); }
  ~DailyRewardLimitsTest() override { DailyReward::resetStatics(); }
  DailyReward* spawn() {
    auto* d = eng::SceneObject::create("DailyReward")->addComponent<DailyReward>();
    d->buttonActive = eng::SceneObject::create("button");
    return d;
  }
};

TEST_F(DailyRewardLimitsTest, AWaitingSumThatIsNoPositiveNumberStartsAfreshAndAClaimNeverTakesGold) {
  struct Case {
    const char* why;
    std::function<void(eng::Prefs&)> store;
    int due;
    bool warned;
  };
  constexpr const char* kSum = "DailyReward_CurrSum";
  const std::vector<Case> cases = {
      {"INT_MAX", [](eng::Prefs& p) { p.setInt(kSum, kMax); }, kMax, false},
      {"9", [](eng::Prefs& p) { p.setInt(kSum, 9); }, 9, false},
      {"INT_MIN", [](eng::Prefs& p) { p.setInt(kSum, kMin); }, 5, true},
      {"-1", [](eng::Prefs& p) { p.setInt(kSum, -1); }, 5, true},
      {"0", [](eng::Prefs& p) { p.setInt(kSum, 0); }, 5, true},
      {"a text of 10^11", [](eng::Prefs& p) { p.setString(kSum, "100000000000"); }, 5, true},
      {"a text", [](eng::Prefs& p) { p.setString(kSum, "x"); }, 5, true},
      {"a float", [](eng::Prefs& p) { p.setFloat(kSum, 9.5f); }, 5, true},
      {"missing", [](eng::Prefs& p) { p.deleteKey(kSum); }, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    DailyReward::resetStatics();
    auto& prefs = eng::prefs::encrypted();
    prefs.setString("DailyRewardDate", "2026-06-14T00:00:00");       // yesterday: a reward is due
    prefs.setString("DailyReward_CurrDate", "2026-06-15T08:00:00");  // and has been waiting today
    c.store(prefs);
    DailyReward* d = spawn();
    e.log().clear();
    d->UpdateReward();
    EXPECT_EQ(DailyReward::currRewardSum, c.due);
    expectWarnings(c.warned, "DailyReward", std::string("\"") + kSum + "\"");
    for (int gold : {0, 10, kMax}) {
      Player::cash[0] = gold;
      DailyReward::currRewardSum = c.due;
      d->OnClaimDailyReward();
      EXPECT_EQ(Player::GetGold(), std::min<long long>(static_cast<long long>(gold) + c.due, kMax));
    }
  }
}

}  // namespace
