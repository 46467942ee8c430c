#include "core/economy.hpp"

#include <cmath>

#include "engine/math/mathf.hpp"

void Economy::NotifyNewCareer() {
  // Copied first: a listener may register or drop listeners while it runs.
  const auto listeners = newCareerListeners;
  for (const auto& fn : listeners)
    if (fn) fn();
}

int Economy::Truncate(float value) { return eng::truncToInt(value); }

int Economy::RoundHalfToEven(double value) {
  // Written out rather than left to the floating-point rounding mode, which another library
  // could have changed. Beyond the int range (or NaN) the result saturates like every
  // conversion of the game.
  const double lower = std::floor(value);
  const double diff = value - lower;
  const auto l = eng::saturatingTrunc<long long>(lower);
  long long r = l;
  if (diff > 0.5 || (diff == 0.5 && l % 2 != 0)) r = eng::saturatingAdd(l, 1LL);
  return eng::saturatingCast<int>(r);
}

int Economy::BankCommission(int value, int percent) {
  if (percent <= 0) return 0;
  return RoundHalfToEven(static_cast<double>(value) * percent / 100.0);
}

void Economy::resetStatics() {
  bankNationsExchangeCommisionPercent = 10;
  boosterQuery = nullptr;
  newCareerListeners.clear();
}
