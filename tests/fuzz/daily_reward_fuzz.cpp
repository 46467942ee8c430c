// The daily reward's keys in the encrypting store ("DailyRewardDate", "DailyReward_CurrDate",
// "DailyReward_CurrSum"). An input is up to three lines, one per key in that order (a missing
// line leaves its key out); a sum line that is a whole number is stored as a number, anything
// else as a text, as a damaged store may hold it. Whatever they hold, the waiting reward is
// never negative, won missions never shrink it and a claim never takes gold.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/daily_reward.hpp"
#include "core/player.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/scene/scene_object.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

DailyReward* reward = nullptr;
int startGold = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::engine();
  fuzz::resetStatics();
  fuzz::playCareer();
  startGold = Player::GetGold();
  eng::SceneObject* root = eng::SceneObject::create("DailyReward");
  reward = root->addComponent<DailyReward>();
  reward->buttonActive = eng::SceneObject::create("button");
  reward->buttonClaimReward = eng::SceneObject::create("claim");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  auto& store = fuzz::engine().encryptedPrefs();
  store.deleteAll();
  const auto lines = fuzz::split(fuzz::text(data, size), '\n');
  if (lines.size() > 0) store.setString("DailyRewardDate", lines[0]);
  if (lines.size() > 1) store.setString("DailyReward_CurrDate", lines[1]);
  if (lines.size() > 2) {
    const std::string& s = lines[2];
    int n = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
    if (!s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size())
      store.setInt("DailyReward_CurrSum", n);
    else
      store.setString("DailyReward_CurrSum", s);
  }
  DailyReward::currRewardSum = 0;
  DailyReward::currRewardDate = DailyReward::MinDate();
  Player::cash[static_cast<int>(eCash::gold)] = startGold;

  reward->UpdateReward();
  fuzz::check(DailyReward::currRewardSum >= 0, "the waiting reward is negative");
  for (int i = 0; i < 2; ++i) {
    const int before = DailyReward::currRewardSum;
    DailyReward::FinishedMission();
    fuzz::check(DailyReward::currRewardSum >= before, "a won mission shrank the waiting reward");
  }
  const int gold = Player::GetGold();
  reward->OnClaimDailyReward();
  fuzz::check(Player::GetGold() >= gold, "a claim took gold");
  reward->OnCloseDailyRewardWindow();
  fuzz::check(DailyReward::currRewardSum >= 0, "the waiting reward is negative after a claim");
  return 0;
}
