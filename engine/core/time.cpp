/*
 * Serves frame time from the current world and calendar time from a replaceable local clock. Date
 * arithmetic turns a date into a day number counted from 1970-01-01, adds to it and turns it back,
 * so months, leap years and negative offsets need no special cases. Dates the clocks hand out pass
 * through normalizedDate, which fills in the day of the year and of the week.
 */
#include "engine/core/time.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "engine/scene/world.hpp"

namespace eng {

TimeState& Time::state() { return World::current().time(); }
double Time::time() { return state().time; }
float Time::deltaTime() { return state().deltaTime; }
double Time::unscaledTime() { return state().unscaledTime; }
float Time::unscaledDeltaTime() { return state().unscaledDeltaTime; }
float Time::timeScale() { return state().timeScale; }
void Time::setTimeScale(float scale) { state().timeScale = scale < 0 ? 0 : scale; }
std::int64_t Time::frameCount() { return state().frameCount; }
int Time::targetFrameRate() { return state().targetFrameRate; }
void Time::setTargetFrameRate(int fps) { state().targetFrameRate = fps; }
void Time::setKeepScreenAwake(bool on) { state().keepScreenAwake = on; }

namespace {
// Built on first use, so the clock is ready even for a caller that runs during static
// initialisation.
std::shared_ptr<LocalClock>& installedClock() {
  static std::shared_ptr<LocalClock> clock = std::make_shared<SystemClock>();
  return clock;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysInMonth(int y, int m) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : d[(m - 1) % 12];
}
// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  // Rounds down for negative years too: -1 gives era -1 and year 399 within it.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // For 1970-01-01 the year is 1969, so era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 +
  // 135080 - 719468 = 0.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
// The inverse of daysFromCivil, with the same March-based years and 400-year eras of 146097 days.
void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. The last term keeps the era's final day,
  // 146096, in year 399 instead of 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int yy = static_cast<int>(yoe) + static_cast<int>(era * 400);
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Months 10 and 11 counted from March are January and February, which fall in the next civil
  // year.
  y = yy + (m <= 2);
}
}  // namespace

DateTime normalizedDate(DateTime t) {
  // The month is clamped before the day because the day's limit depends on it. Excess is cut off,
  // not carried over: 31 April becomes 30 April.
  if (t.month < 1) t.month = 1;
  if (t.month > 12) t.month = 12;
  if (t.day < 1) t.day = 1;
  if (t.day > daysInMonth(t.year, t.month)) t.day = daysInMonth(t.year, t.month);
  t.dayOfYear = static_cast<int>(daysFromCivil(t.year, t.month, t.day) - daysFromCivil(t.year, 1, 1)) + 1;
  const std::int64_t days = daysFromCivil(t.year, t.month, t.day);
  // Adding 7 keeps the remainder from going negative: day -1 gives (-1 + 7 + 4) % 7 = 3, a
  // Wednesday.
  t.dayOfWeek = static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  return t;
}

std::int64_t secondsSinceEpoch(const DateTime& t) {
  return daysFromCivil(t.year, t.month, t.day) * 86400LL + (t.hour * 60LL + t.minute) * 60LL + t.second;
}

DateTime addDays(const DateTime& t, std::int64_t days) {
  DateTime out = t;
  civilFromDays(daysFromCivil(t.year, t.month, t.day) + days, out.year, out.month, out.day);
  return normalizedDate(out);
}

LocalClock& LocalClock::get() { return *installedClock(); }
void LocalClock::install(std::shared_ptr<LocalClock> clock) {
  // Null puts the system clock back. A reference from get() stays valid only while its clock is
  // installed or owned elsewhere.
  installedClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

SystemClock::SystemClock(std::int64_t dayOffset) : dayOffset_(std::clamp(dayOffset, -kMaxDayOffset, kMaxDayOffset)) {}

DateTime SystemClock::now() const {
  using namespace std::chrono;
  const auto tp = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(tp);
  std::tm local{};
  localtime_r(&secs, &local);
  DateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.millisecond = static_cast<int>(duration_cast<milliseconds>(tp.time_since_epoch()).count() % 1000);
  // Both branches fill in the derived day fields, since addDays normalizes its result.
  return dayOffset_ == 0 ? normalizedDate(t) : addDays(t, dayOffset_);
}

FakeClock::FakeClock(DateTime start) : now_(normalizedDate(start)) {}
void FakeClock::set(const DateTime& t) { now_ = normalizedDate(t); }

void FakeClock::advanceMilliseconds(std::int64_t ms) {
  std::int64_t total = daysFromCivil(now_.year, now_.month, now_.day) * 86400000LL +
                       ((now_.hour * 60LL + now_.minute) * 60 + now_.second) * 1000LL + now_.millisecond + ms;
  // Rounds down so that the rest stays within 0 to 86399999: a total of -1 gives day -1 and
  // 23:59:59.999.
  std::int64_t days = total >= 0 ? total / 86400000LL : (total - 86399999LL) / 86400000LL;
  std::int64_t rest = total - days * 86400000LL;
  DateTime t;
  civilFromDays(days, t.year, t.month, t.day);
  t.millisecond = static_cast<int>(rest % 1000);
  rest /= 1000;
  t.second = static_cast<int>(rest % 60);
  rest /= 60;
  t.minute = static_cast<int>(rest % 60);
  t.hour = static_cast<int>(rest / 60);
  now_ = normalizedDate(t);
}

void FakeClock::advanceSeconds(std::int64_t seconds) { advanceMilliseconds(seconds * 1000); }

}  // namespace eng
