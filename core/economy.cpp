#include "core/economy.hpp"

#include <cmath>

void Economy::NotifyNewCareer() {
  // Copied first: a listener may register or drop listeners while it runs.
  const auto listeners = newCareerListeners;
  for (const auto& fn : listeners)
    if (fn) fn();
}

int Economy::Truncate(float value) { return static_cast<int>(value); }

int Economy::RoundHalfToEven(double value) {
  // Written out rather than left to the floating-point rounding mode, which another library
  // could have changed.
  const double lower = std::floor(value);
  const double diff = value - lower;
  if (diff > 0.5) return static_cast<int>(lower) + 1;
  if (diff < 0.5) return static_cast<int>(lower);
  const auto l = static_cast<long long>(lower);
  return static_cast<int>(l % 2 == 0 ? l : l + 1);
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
