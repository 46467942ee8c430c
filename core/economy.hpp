// Economy rules shared by the career: the arithmetic its prices use, the timed booster kinds
// that change those prices, and the link to the economy extras (tokens, boosters, bank).
//
// The extras (`Premium`, `Achievements`) are a separate part of the game core. The career only
// asks them two things: whether a booster is running, and to start afresh with a new career.
// They answer through the two hooks below, which they install when they exist; until then no
// booster is running and a new career has nothing else to reset.
#pragma once

#include <functional>
#include <vector>

// Timed booster kinds; each improves one kind of price or service while it runs.
enum class eBooster : int {
  none = 0,
  merchant = 1,  // plane prices x 0.5
  mechanic = 2,  // repair cost x 0.2
  surgeon = 3,   // the nurse heals every wounded pilot on arrival
  coach = 4,     // pilot training x 0.5
  builder = 5,   // structure prices x 0.5
  officer = 6,   // commander skill prices x 0.5
  econom = 7,    // exchange yields x 1.5
  num = 8,
};

class Economy {
 public:
  // Commission of the nations' gold bank in per cent (deposits and withdrawals); 0 or less
  // means no commission.
  static inline int bankNationsExchangeCommisionPercent = 10;

  // Installed by the booster bookkeeping: true while a booster of that kind runs.
  static inline std::function<bool(eBooster)> boosterQuery;
  // Called, in order, whenever a new career begins (after its planes and pilots exist).
  static inline std::vector<std::function<void()>> newCareerListeners;

  // True while a booster of that kind runs; false when nothing keeps boosters.
  [[nodiscard]] static bool HasBooster(eBooster kind) { return boosterQuery && boosterQuery(kind); }
  // Tells the extras that a new career began.
  static void NotifyNewCareer();

  // A single-precision price truncated toward zero, the way every price of the game is cut.
  // A price of stored values can lie beyond the int range: it stops at the limit (NaN gives 0).
  [[nodiscard]] static int Truncate(float value);
  // value rounded to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4);
  // saturating like Truncate.
  [[nodiscard]] static int RoundHalfToEven(double value);
  // The bank's commission on an amount: value x percent / 100, rounded half to even; 0 when the
  // percentage is 0 or less.
  [[nodiscard]] static int BankCommission(int value, int percent);

  // Back to the program-start values (tests).
  static void resetStatics();
};
