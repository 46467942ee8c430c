/*
 * Turns a stored claim day and the local clock into a reward that waits, grows and is paid once.
 * UpdateReward makes the decision: it compares the two days, sets the static sum, or restores it
 * from the store after a restart, and then fills the button and window. FinishedMission adds to a
 * sum above 0 and stores it, so it has no effect until UpdateReward has found a reward due.
 * OnClaimDailyReward stores the claim day, pays and zeroes the sum, and closing the window
 * afterwards runs UpdateReward again.
 */
#include "core/daily_reward.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/text_mesh.hpp"
#include "ui/mui_message.hpp"

namespace {

constexpr const char* kDateKey = "DailyRewardDate";
constexpr const char* kCurrDateKey = "DailyReward_CurrDate";
constexpr const char* kCurrSumKey = "DailyReward_CurrSum";

eng::Prefs& store() { return eng::prefs::encrypted(); }

// Succeeds only when the whole piece is a number, so "5x" fails. A minus sign is still accepted,
// which is why ParseSortable checks the lower bounds too.
bool readNumber(std::string_view s, int& out) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

ENG_REFLECT(DailyReward) {
  t.field("requiredTutorial", &DailyReward::requiredTutorial);
  t.field("buttonActive", &DailyReward::buttonActive);
  t.field("currentDayTexts", &DailyReward::currentDayTexts);
  t.field("textRewardTitle", &DailyReward::textRewardTitle);
  t.field("textRewardValue", &DailyReward::textRewardValue);
  t.field("textRewardDescription", &DailyReward::textRewardDescription);
  t.field("buttonClaimReward", &DailyReward::buttonClaimReward);
  t.message("UpdateReward", &DailyReward::UpdateReward);
  t.message("OnClaimDailyReward", &DailyReward::OnClaimDailyReward);
  t.message("OnCloseDailyRewardWindow", &DailyReward::OnCloseDailyRewardWindow);
}

void DailyReward::awake() { instance = this; }

void DailyReward::start() { UpdateReward(); }

void DailyReward::onDestroy() {
  // The reference is dropped only while it still points here, so destroying an older object does
  // not unregister a newer one.
  if (instance.get() == this) instance.reset();
}

void DailyReward::resetStatics() {
  initialReward = 5;
  rewardPerMission = 2;
  currRewardSum = 0;
  currRewardDate = MinDate();
  instance.reset();
}

eng::DateTime DailyReward::DateNow() { return eng::LocalClock::get().now(); }

std::string DailyReward::ToSortable(const eng::DateTime& t) {
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::optional<eng::DateTime> DailyReward::ParseSortable(std::string_view s) {
  // yyyy-MM-ddTHH:mm:ss
  if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') return std::nullopt;
  eng::DateTime t;
  if (!readNumber(s.substr(0, 4), t.year) || !readNumber(s.substr(5, 2), t.month) ||
      !readNumber(s.substr(8, 2), t.day) || !readNumber(s.substr(11, 2), t.hour) ||
      !readNumber(s.substr(14, 2), t.minute) || !readNumber(s.substr(17, 2), t.second))
    return std::nullopt;
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
      t.minute > 59 || t.second < 0 || t.second > 59)
    return std::nullopt;
  // The upper limit of the day is checked through normalization: 31 April becomes 1 May, and 1
  // differs from 31, so the text is refused.
  const eng::DateTime n = eng::normalizedDate(t);
  if (n.day != t.day) return std::nullopt;  // 31 April and the like
  return n;
}

void DailyReward::setText(const eng::Ref<eng::SceneObject>& target, const std::string& text) const {
  eng::SceneObject* o = target.get();
  if (!o) return;
  if (auto* mesh = o->getComponent<eng::TextMesh>()) mesh->setText(text);
  if (o->activeInHierarchy()) eng::sendMessage(*o, mui_msg::TextChanged);
}

void DailyReward::UpdateReward() {
  const eng::DateTime now = DateNow();
  for (auto& day : currentDayTexts)
    if (eng::SceneObject* o = day.get())
      if (auto* mesh = o->getComponent<eng::TextMesh>()) mesh->setText(std::to_string(now.day));

  // Before the required tutorial step nothing is written to the store, and the zero sum keeps
  // FinishedMission from growing anything. The first claim day is therefore recorded at the first
  // check after that step.
  if (Tutorial::step < static_cast<int>(requiredTutorial)) {
    if (eng::SceneObject* b = buttonActive.get()) b->setActive(false);
    currRewardDate = now;
    currRewardSum = 0;
    return;
  }

  bool due = false;
  std::optional<eng::DateTime> last;
  if (store().has(kDateKey)) last = ParseSortable(store().getString(kDateKey));
  if (!last) {
    // No claim yet, or a stored day that cannot be read (which would otherwise keep the reward
    // from ever becoming due): today counts as the last claim, the first reward comes tomorrow.
    if (store().has(kDateKey)) eng::log::warn("DailyReward: unreadable \"{}\" replaced", kDateKey);
    currRewardDate = now;
    currRewardSum = 0;
    SaveCurrRewardDate();
  } else {
    // The stored time is a midnight, so the quotient reaches 1 at the next midnight and not 24
    // hours after the claim: claimed on 3 May at 23:50, checked on 4 May at 00:05, gives 86700 /
    // 86400 = 1. A sum already waiting stays due even if the clock was set back.
    const std::int64_t wholeDays = (eng::secondsSinceEpoch(now) - eng::secondsSinceEpoch(*last)) / 86400;
    due = wholeDays >= 1 || currRewardSum >= 1;
  }

  // A sum above 0 in memory is newer than the stored one and is left alone. The store is consulted
  // only when memory holds none, as after a restart.
  if (due && currRewardSum == 0) {
    std::optional<eng::DateTime> waitingSince;
    if (store().has(kCurrDateKey)) waitingSince = ParseSortable(store().getString(kCurrDateKey));
    // This start value stands unless the stored sum carries today's day of the year; growth saved
    // under a different day is dropped.
    currRewardSum = initialReward;
    if (waitingSince && waitingSince->dayOfYear == now.dayOfYear) {
      // Only a sum the game could have written is taken: a text, or 0 or less (which would make
      // a claim pay nothing or take gold), counts as a fresh start like an unreadable date.
      const int stored = store().getInt(kCurrSumKey, 0);
      if (stored >= 1)
        currRewardSum = stored;
      else
        eng::log::warn("DailyReward: \"{}\" holds no sum of 1 or more; the reward starts at {}", kCurrSumKey,
                       initialReward);
    }
    // This day, not the day of the claim, is what a claim records. A reward found due on 3 May and
    // claimed on 4 May at 00:10 stores 3 May, so the refresh on closing finds the next one due at
    // once.
    currRewardDate = now;
  }

  if (eng::SceneObject* b = buttonActive.get()) b->setActive(due);
  setText(textRewardTitle, Trl::Get(due ? "tDailyRewardReceivedText" : "tDailyRewardWindowTitle"));
  setText(textRewardValue, Trl::GetFormat("tBankButtonValue", currRewardSum));
  setText(textRewardDescription,
          due ? Trl::GetFormat("tDailyRewardActiveInfo", initialReward, rewardPerMission, currRewardSum)
              : Trl::GetFormat("tDailyRewardInactiveInfo", initialReward, rewardPerMission));
  if (eng::SceneObject* c = buttonClaimReward.get()) c->setActive(due);
}

void DailyReward::writeCurrRewardDate(const eng::DateTime& due) {
  eng::DateTime midnight = due;
  midnight.hour = midnight.minute = midnight.second = midnight.millisecond = 0;
  store().setString(kDateKey, ToSortable(midnight));
  // With both waiting keys gone, a restart cannot bring back the sum that was just claimed.
  store().deleteKey(kCurrSumKey);
  store().deleteKey(kCurrDateKey);
  if (!store().save()) eng::log::error("DailyReward: the preferences could not be written");
}

void DailyReward::SaveCurrRewardDate() { writeCurrRewardDate(currRewardDate); }

void DailyReward::OnClaimDailyReward() {
  // Must run before currRewardDate is reset below, because it writes that date. The claim day is
  // also stored before the gold is added, so a stop in between cannot pay the same reward twice.
  SaveCurrRewardDate();
  // A claim only ever pays.
  const int claimed = std::max(currRewardSum, 0);
  Player::AddGold(claimed);
  Player::Save();
  currRewardSum = 0;
  currRewardDate = MinDate();
  if (eng::SceneObject* c = buttonClaimReward.get()) c->setActive(false);
  setText(textRewardDescription,
          Trl::GetFormat("tDailyRewardReceivedReward", initialReward, rewardPerMission, claimed));
  // The refresh waits for the window to close, since UpdateReward would overwrite the "received"
  // text just shown.
  updateAfterCloseWindow = true;
}

void DailyReward::OnCloseDailyRewardWindow() {
  if (!updateAfterCloseWindow) return;
  updateAfterCloseWindow = false;
  UpdateReward();
}

void DailyReward::FinishedMission() {
  if (currRewardSum <= 0) return;
  // One win turns 5 into 7, a second into 9; at the int limit the sum stays there instead of
  // wrapping to a negative value.
  currRewardSum = eng::saturatingAdd(currRewardSum, rewardPerMission);
  store().setString(kCurrDateKey, ToSortable(currRewardDate));
  store().setInt(kCurrSumKey, currRewardSum);
  if (!store().save()) eng::log::error("DailyReward: the preferences could not be written");
}

bool DailyReward::IsButtonVisible() {
  DailyReward* d = instance.get();
  return d && d->buttonActive && d->buttonActive->activeInHierarchy();
}

void DailyReward::DevTestResetTimer() {
  // Stepping a clock back by 86400 seconds lets it handle month and year borders, so 1 January
  // becomes 31 December of the year before.
  eng::FakeClock yesterday(DateNow());
  yesterday.advanceSeconds(-86400);
  eng::DateTime midnight = yesterday.now();
  midnight.hour = midnight.minute = midnight.second = midnight.millisecond = 0;
  store().setString(kDateKey, ToSortable(midnight));
  if (!store().save()) eng::log::error("DailyReward: the preferences could not be written");
}
