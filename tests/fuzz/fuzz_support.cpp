/*
 * Gives the fuzz targets one engine for the whole process, a repeatable career and the checks to
 * run after a save text was read. The career lives in the statics of the game classes, while its
 * saved texts lie in the engine's encrypting store, so the two have to be put back separately.
 * playCareer fills the statics and ends by saving, after which storedSaves can copy the texts and
 * restoreSaves can bring them back. checkNationText moves a text from the store into the statics,
 * and a broken promise in it or in checkCareerRanges ends in fail.
 */
#include "tests/fuzz/fuzz_support.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/achievements.hpp"
#include "core/daily_reward.hpp"
#include "core/player.hpp"
#include "core/premium.hpp"
#include "core/save_wrapper.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/core/log.hpp"
#include "engine/math/random.hpp"
#include "missions/mission_generator.hpp"
#include "missions/tutorial.hpp"
#include "tests/core/career_fixture.hpp"
#include "tests/core/core_fixture.hpp"
#include "world/plane_color_setup.hpp"

namespace fuzz {

eng::TestEngine& engine() {
  // Never deleted: the career statics hold templates of this engine's resources until exit,
  // and static destruction order would otherwise decide which goes first.
  static eng::TestEngine* e = new eng::TestEngine(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
  return *e;
}

void beginInput() {
  engine().log().clear();
  eng::log::forgetOnce();
}

void fail(std::string_view what) {
  // A string_view need not end in a null character, so its length is passed as the precision,
  // which printf expects as an int.
  std::fprintf(stderr, "\n==== fuzz: promise broken: %.*s\n", static_cast<int>(what.size()), what.data());
  for (const eng::LogLine& line : engine().log().lines()) {
    const char* level = line.level == eng::LogLevel::Error     ? "error"
                        : line.level == eng::LogLevel::Warning ? "warn"
                                                               : "info";
    std::fprintf(stderr, "  [%s] %s\n", level, line.text.c_str());
  }
  // abort does not promise to flush open streams, so the report is pushed out first.
  std::fflush(stderr);
  std::abort();
}

void resetStatics() {
  coretest::resetCoreStatics();
  careertest::resetCareerStatics();
  Premium::resetStatics();
  Achievements::resetStatics();
  DailyReward::resetStatics();
}

void playCareer() {
  // Seeded before the career is made, so whatever it draws from the global generator is the same
  // in every run and a kept input can be replayed.
  eng::Random::global().seed(7);
  Premium::InstallHooks();  // a new career resets the extras too, as in the game
  Player::SetAdvancedMode(true);
  Player::SetNation(eNation::us);
  Player::AddGold(123);
  Player::AddSilver(45);
  Player::AddFuel(300);
  Player::AddExp(17);
  Player::structures[static_cast<int>(eBuilding::aa)] = 2;
  Player::skills[static_cast<int>(eSkills::goldPrice)] = 3;
  Player::skills[static_cast<int>(eSkills::baseCosts)] = 1;
  Player::repairsDone = 2;
  Player::finishedMissions = 7;
  Tutorial::SetStep(5);
  // Entry 0 is left alone; the others get 11, 12 and so on, all different, so entries swapped by a
  // reader would show.
  for (int i = 1; i < MissionGenerator::kCampaignKinds; ++i) MissionGenerator::missionID[i] = 10 + i;
  MissionGenerator::countryID = 3;
  auto plane = Player::GetPlayerPlane(0);
  plane->upgrades[static_cast<int>(eUpgrade::armor)] = 4;
  plane->loadoutID = 2;
  plane->isDefaultPlane = true;
  plane->colorID = -1;
  plane->colorSetup = std::make_shared<PlaneColorSetup>();
  // Plane 1 has no upgrade entries while plane 0 has a level 4, so the career covers an empty list
  // as well as a filled one.
  Player::GetPlayerPlane(1)->upgrades.clear();
  auto pilot = Player::GetPilot(2);
  pilot->planeBeforeHurtIdx = 1;
  pilot->pilotBeforeHurtIdx = 0;
  pilot->skills = {1, 2, 3, 4};
  Premium::lastPremiumMissionDay = 100;
  Premium::AddBooster(eBooster::mechanic, 90);
  Premium::dailyChallengeType = static_cast<int>(eDailyChallenge::destroyFighters);
  Premium::dailyChallengeGoal = 8;
  Premium::dailyChallengeProgress = 3;
  // Taken from the engine's clock and not fixed, so the challenge belongs to the current day.
  Premium::dailyChallengeDay = eng::LocalClock::get().now().dayOfYear;
  Premium::finishedDailyChallenges = 4;
  Premium::dailyChallengeReward = 30;
  Premium::AddToken(eToken::healAll);
  Premium::AddToken(eToken::healAll);
  Premium::AddToken(eToken::callBombers);
  Premium::bank = 25;
  Achievements::destroyedFighters = 1;
  Achievements::destroyedBombers = 2;
  Achievements::destroyedShips = 3;
  Achievements::destroyedVechicles = 4;
  Achievements::destroyedStructures = 5;
  Achievements::finishedMissionsSolo = 6;
  Player::bankNationsExchangeGold[0] = 40;
  Player::bankNationsExchangeGold[1] = 60;
  // This id is above 4294967295, the largest 32-bit value, so an id narrowed on the way through a
  // save would come back changed. The difficulty and the rating share it, giving one record with
  // both.
  Player::SetCustomCampaignRatedDifficulty(5000000001, 2);
  Player::SetCustomCampaignRatedRating(5000000001, 4);
  Player::AddCustomCampaignFavorite(77);
  Player::SetCustomCampaignProgress(77, 3);
  Player::AddFinishedCustomCampaign(12);
  // Has to stay last: values set after it would be in memory but not in the stored text.
  Player::Save();
}

std::map<std::string, std::string> storedSaves() {
  std::map<std::string, std::string> out;
  std::vector<std::string> keys = {Player::GetCommonSaveKey()};
  for (bool advanced : {false, true})
    for (int n = 0; n < static_cast<int>(eNation::num); ++n)
      keys.push_back(Player::GetSaveKey(static_cast<eNation>(n), advanced));
  for (const std::string& key : keys)
    if (SaveWrapper::HasKey(key)) out[key] = SaveWrapper::GetString(key);
  return out;
}

// Emptying the store first removes keys that are absent from the map, and every other encrypted
// value with them. The career in memory is not touched.
void restoreSaves(const std::map<std::string, std::string>& saves) {
  engine().encryptedPrefs().deleteAll();
  for (const auto& [key, text] : saves) SaveWrapper::SetString(key, text);
}

void checkCareerRanges(std::string_view reader) {
  const std::string who(reader);
  for (int c = 0; c < static_cast<int>(eCash::num); ++c)
    check(Player::GetCash(static_cast<eCash>(c)) >= 0, who + ": a resource is negative");
  for (int s : Player::structures) check(s >= 0, who + ": a structure count is negative");
  for (int s : Player::skills) check(s >= 0 && s <= Pilot::kMaxSkill, who + ": a commander skill is outside 0..5");
  for (const auto& p : Player::planes) {
    // Plane and pilot slots can be null and are skipped.
    if (!p) continue;
    for (int u : p->upgrades)
      check(u >= 0 && u <= PlayerPlane::kMaxUpgrade, who + ": an upgrade level is outside 0..5");
    check(p->HP >= 0, who + ": a plane has negative hit points");
  }
  for (const auto& p : Player::pilots) {
    if (!p) continue;
    for (int s : p->skills) check(s >= 0 && s <= Pilot::kMaxSkill, who + ": a pilot skill is outside 0..5");
  }
  check(Player::repairsDone >= 0 && Player::finishedMissions >= 0, who + ": a career count is negative");
  check(Player::GetFuelAmountForPlanes() >= 0, who + ": the sortie fuel is negative");
  check(Premium::bank >= 0, who + ": the gold bank is negative");
}

// Overwrites the current career's key and does not put it back; after a successful load the career
// in memory is the text's too. A caller that needs the earlier state for its next input has to
// restore both.
void checkNationText(const std::string& text, const std::string& before) {
  const std::string key = Player::GetSaveKey();
  SaveWrapper::SetString(key, text);
  if (Player::LoadNationSave(false)) {
    checkCareerRanges("nation save");
    // The second round is compared with this written text and not with the input, which may load
    // without being in the form the writer produces.
    const std::string read = Player::GetSaveString();
    SaveWrapper::SetString(key, read);
    check(Player::LoadNationSave(false), "a text written from a loaded career does not load");
    check(Player::GetSaveString() == read, "a loaded career does not write back as it was read");
  } else {
    // Compared through the save text, so a change to a value that is not saved goes unnoticed
    // here.
    check(Player::GetSaveString() == before, "a refused nation save changed the career");
  }
}

// The result has at least one piece: "" gives one empty piece, and "a,,b" split at a comma gives
// "a", "" and "b".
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
    // May equal the length of the text after a trailing separator. For "a," it becomes 2, the
    // search finds nothing and substr(2) is a valid empty piece.
    start = at + 1;
  }
}

}  // namespace fuzz
