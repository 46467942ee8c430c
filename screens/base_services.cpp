/*
 * Writes career figures into the texts of the home base and runs two trades: a timed offer of gold
 * for fuel, and the exchange step behind the resource buttons. The figures read `Player` through
 * static calls and hand finished strings to `showText`. The cash and upkeep counters compare the
 * career with what they last drew in `update()`, while the price and mission fuel texts are
 * written on enable. The offer is a task started by `start()` that waits for a quiet screen before
 * it asks. A trade that goes through ends in `Player::Save`.
 */
#include "screens/base_services.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/math/random.hpp"
#include "engine/render/text_mesh.hpp"
#include "screens/base_menu.hpp"
#include "screens/fade.hpp"
#include "screens/message_box.hpp"
#include "ui/mui_message.hpp"

namespace {

// Writes the text of the component's own text object and lets it lay itself out again.
void showText(const eng::Component& c, std::string s) {
  eng::TextMesh* t = c.object().getComponent<eng::TextMesh>();
  if (!t) {
    // The key carries the object's name, so one faulty figure does not silence the warning for
    // another.
    eng::log::warnOnce("base_services.noText." + std::string(c.object().name()),
                       "\"{}\": a base figure without a text to write", c.object().name());
    return;
  }
  t->setText(std::move(s));
  if (t->object().activeInHierarchy()) eng::sendMessage(t->object(), mui_msg::TextChanged);
}

// value with one decimal, as the game's number pattern "0.0" prints a single-precision number:
// the number is first cut to seven significant digits (what a float can tell apart), then the
// first decimal is rounded half away from zero. So 12.25 shows 12.3, where rounding the binary
// value itself would give 12.2.
std::string oneDecimal(float value) {
  if (!std::isfinite(value)) return "0.0";
  char buf[32];
  // d.dddddde+XX: seven significant digits.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 6);
  if (r.ec != std::errc{}) return "0.0";
  // Worked for 12.25: the buffer holds 1.225000e+01, so the mantissa becomes 1225000 and the
  // exponent 1. The shift is then -4, the divisor 10000, and (1225000 + 5000) / 10000 = 123
  // tenths, printed as "12.3".
  std::int64_t mantissa = 0;
  const char* p = buf;
  for (; p != r.ptr && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') mantissa = mantissa * 10 + (*p - '0');
  int exponent = 0;
  // `from_chars` accepts a minus sign but no plus, so a plus has to be stepped over or the
  // exponent would stay 0.
  if (p != r.ptr) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, exponent);
  // value = mantissa x 10^(exponent - 6); tenths = mantissa x 10^(exponent - 5).
  std::int64_t tenths = mantissa;
  int shift = exponent - 5;
  for (; shift > 0 && tenths < std::numeric_limits<std::int64_t>::max() / 10; --shift) tenths *= 10;
  if (shift < 0) {
    std::int64_t div = 1;
    // The cap keeps the divisor within 64 bits and loses nothing: seven digits divided by 10^8 or
    // more already round to 0.
    for (; shift < 0 && div < 1'000'000'000'000'000; ++shift) div *= 10;
    // The sign was dropped before, so adding half the divisor rounds the magnitude, which gives
    // half away from zero for negative values too.
    tenths = (tenths + div / 2) / div;
  }
  // A negative value that rounds to nothing gets no sign: -0.04 prints "0.0".
  std::string s = value < 0 && tenths != 0 ? "-" : "";
  s += std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
  return s;
}

}  // namespace

ENG_REFLECT(FuelExchange) {}

ENG_REFLECT(CashCounter) {
  t.field("cashType", &CashCounter::cashType);
  t.field("cash", &CashCounter::cash);
}

ENG_REFLECT(BaseCostCounter) { t.field("cash", &BaseCostCounter::cash); }

ENG_REFLECT(ExchangePrice) { t.field("cashType", &ExchangePrice::cashType); }

ENG_REFLECT(FuelForMission) {}

ENG_REFLECT(ResourceExchange) { t.message("Exchange", &ResourceExchange::Exchange); }

// ---- the fuel offer ----

FuelExchange::Offer FuelExchange::OfferFor(int fuelInStore) {
  struct Step {
    int from;
    Offer offer;
  };
  // Ordered from the highest threshold down because the first match wins: 4500 fuel misses 6000
  // and 5000 and gets 3000 fuel for 30 gold. Each step pays 1 gold per 100 fuel and leaves at
  // least 1000 fuel in the store.
  static constexpr Step kSteps[] = {{6000, {5000, 50}}, {5000, {4000, 40}}, {4000, {3000, 30}},
                                    {3000, {2000, 20}}, {2000, {1000, 10}}, {1500, {500, 5}}};
  for (const Step& s : kSteps)
    if (fuelInStore >= s.from) return s.offer;
  return {};
}

void FuelExchange::start() { startTask(Ask(), "FuelOffer"); }

eng::Task FuelExchange::Ask() {
  if (Player::basicMode || Player::GetTotalFinishedMissions() <= kMinFinishedMissions) co_return;
  // The delay counts from the end of the fade-in; without a `Fade` in the scene this wait ends at
  // once.
  co_await eng::While{[] { return Fade::IsFadingIn(); }};
  co_await eng::Seconds{kDelay};
  co_await eng::While{[] { return MessageBox::IsOpen() || BaseMenu::IsOpenedAnyBaseWindow(); }};

  // One visit in four.
  if (eng::Random::global().rangeInclusive(0, 3) != 0) co_return;
  // The store is read after the waits, so the offer fits the fuel owned at the moment of asking.
  const Offer offer = OfferFor(Player::GetFuel());
  if (offer.fuel <= 0) co_return;
  MessageBox::ShowMechanicYesNo(Trl::GetFormat("t_MechanicSellFuelQuestion", offer.fuel, offer.gold));
  // The answer is read only once the box has closed; before that `yes` does not yet belong to this
  // question.
  co_await eng::While{[] { return MessageBox::IsOpen(); }};
  if (!MessageBox::yes) co_return;
  Player::AddFuel(-offer.fuel);
  Player::AddGold(offer.gold);
  Player::Save();
}

// ---- figures ----

std::string CashCounter::GetFormattedValue(int value) {
  // Negative amounts also take this branch. 9999 stays "9999", while 10000 becomes "10.0" with the
  // suffix.
  if (value < 10000) return std::to_string(value);
  return oneDecimal(static_cast<float>(value) / 1000.0f) + Trl::Get("tResourceValueSuffix_kilo");
}

void CashCounter::start() { Show(); }

void CashCounter::update() {
  if (Player::GetCash(cashType) != cash) Show();
}

void CashCounter::Show() {
  // The amount is stored before the text is written, so an object without a text does not make
  // `update()` try again in every frame.
  cash = Player::GetCash(cashType);
  showText(*this, GetFormattedValue(cash));
}

std::string BaseCostCounter::Text() {
  return std::to_string(Player::BaseCost()) + "\n" + std::to_string(Player::GetPlanesCount()) + "\n" +
         std::to_string(Player::GetCrewCount()) + "/" + std::to_string(Player::GetPilotsCount());
}

void BaseCostCounter::start() { Show(); }

void BaseCostCounter::update() {
  // Only the upkeep is watched; the plane, crew and pilot counts are rewritten along with it.
  if (Player::BaseCost() != cash) Show();
}

void BaseCostCounter::Show() {
  cash = Player::BaseCost();
  showText(*this, Text());
}

std::string ExchangePrice::RateText(eCash t) {
  switch (t) {
    case eCash::gold: return "1:" + std::to_string(Player::GoldFuelPrice());
    case eCash::silver: return "1:" + std::to_string(Player::SilverPrice());
    case eCash::fuel: return "5:" + std::to_string(Player::FuelPrice());
    default: return {};
  }
}

void ExchangePrice::onEnable() {
  if (std::string s = RateText(cashType); !s.empty()) showText(*this, std::move(s));
}

void FuelForMission::onEnable() { showText(*this, std::to_string(Player::GetFuelAmountForPlanes())); }

// ---- exchange ----

void ResourceExchange::Exchange(int i) {
  if (Player::basicMode) return;
  Player* career = Player::instance.get();
  if (!career) {
    eng::log::warnOnce("ResourceExchange.noPlayer", "ResourceExchange on \"{}\": no career object in the scene",
                       object().name());
    return;
  }
  // This has to be a copy: a reference to the static amounts would compare equal to itself, and no
  // exchange would ever be saved.
  const std::vector<int> before = Player::cash;
  career->Exchange(i);
  // A refusal changes nothing and has nothing to store.
  if (Player::cash != before) Player::Save();
}
