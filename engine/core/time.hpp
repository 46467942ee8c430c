// Frame time and the local clock.
//
// Game time stands still while the time scale is 0; unscaled time always runs. The frame time
// is clamped to `maximumDeltaTime` (1/3 s) before scaling. Tests run on a fixed step and a fake
// local clock so no real time enters game logic.
#pragma once

#include <cstdint>
#include <memory>

namespace eng {

struct TimeState {
  double time = 0;          // game time since start, seconds
  float deltaTime = 0;      // scaled frame time (0 while paused)
  double unscaledTime = 0;  // real time since start as the frame loop saw it
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  std::int64_t frameCount = 0;
  int targetFrameRate = 30;
  float maximumDeltaTime = 1.0f / 3.0f;
  float fixedDelta = 0;  // > 0: every frame lasts exactly this long (tests, --fixed-step)
  bool keepScreenAwake = false;
};

// Read and write access to the current world's frame time.
class Time {
 public:
  static double time();
  static float deltaTime();
  static double unscaledTime();
  static float unscaledDeltaTime();
  static float timeScale();
  // Only the pause manager changes the time scale (0 or 1 in the game). Persists across loads.
  static void setTimeScale(float scale);
  static std::int64_t frameCount();
  static int targetFrameRate();
  static void setTargetFrameRate(int fps);
  static void setKeepScreenAwake(bool on);
  static TimeState& state();
};

// A calendar date and time of day in local time.
struct DateTime {
  int year = 2000;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;   // 0-23
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int dayOfYear = 1;  // 1-366
  int dayOfWeek = 6;  // 0 = Sunday
};

// The local clock of the device.
class LocalClock {
 public:
  virtual ~LocalClock() = default;
  [[nodiscard]] virtual DateTime now() const = 0;

  // The clock the game reads; the system clock unless a test installed another.
  static LocalClock& get();
  static void install(std::shared_ptr<LocalClock> clock);
};

// The device's clock, read `dayOffset` calendar days later (earlier when negative) at the same
// time of day: a run can play as on another day (--clock-days). The offset is held within
// +-kMaxDayOffset, so every reading stays a date the calendar arithmetic can hold.
class SystemClock final : public LocalClock {
 public:
  static constexpr std::int64_t kMaxDayOffset = 1000000;
  explicit SystemClock(std::int64_t dayOffset = 0);
  [[nodiscard]] DateTime now() const override;
  [[nodiscard]] std::int64_t dayOffset() const { return dayOffset_; }

 private:
  std::int64_t dayOffset_ = 0;
};

// A clock tests set and advance by hand.
class FakeClock final : public LocalClock {
 public:
  explicit FakeClock(DateTime start = {});
  [[nodiscard]] DateTime now() const override { return now_; }
  void set(const DateTime& t);
  // Moves the clock on, rolling minutes, hours, days, months and years over properly.
  void advanceSeconds(std::int64_t seconds);
  void advanceMilliseconds(std::int64_t ms);

 private:
  DateTime now_;
};

// Fills dayOfYear and dayOfWeek from year, month and day.
DateTime normalizedDate(DateTime t);
// The same time of day `days` calendar days later (earlier when negative).
DateTime addDays(const DateTime& t, std::int64_t days);
// Seconds from 1970-01-01 00:00:00 to t, both read as the same (local) time zone; negative
// before that date. Milliseconds are ignored.
std::int64_t secondsSinceEpoch(const DateTime& t);

}  // namespace eng
