// Shared set-up of the economy-extras tests: the career test engine with the tokens, boosters,
// daily challenge, bank and achievements back at program start, a settable local clock, and
// translation patterns that show which key a text used and with which arguments.
#pragma once

#include <string>

#include "career_fixture.hpp"
#include "core/achievements.hpp"
#include "core/premium.hpp"
#include "engine/core/time.hpp"
#include "engine/math/random.hpp"
#include "flight/hull.hpp"

namespace econtest {

inline void resetEconomyStatics() {
  Premium::resetStatics();
  Achievements::resetStatics();
}

class EconomyTest : public careertest::CareerTest {
 protected:
  EconomyTest() {
    // The career fixture cleared the hooks; the extras take part in these careers.
    Premium::InstallHooks();
    resetEconomyStatics();
    eng::Random::global().seed(1234);
    setClock(2026, 6, 15, 10, 0);
  }
  ~EconomyTest() override { resetEconomyStatics(); }

  void setClock(int year, int month, int day, int hour, int minute) {
    eng::DateTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    e.clock().set(t);
  }

  // Replaces the translation of `key` by "<key>:{0},{1},..." with `args` placeholders, so a
  // text shows the key it was built from and its arguments.
  static void showKey(const std::string& key, int args) {
    (void)Trl::Get(key);  // loads the table
    std::string pattern = key + ":";
    for (int i = 0; i < args; ++i) pattern += (i ? ",{" : "{") + std::to_string(i) + "}";
    (*Trl::data)[key] = pattern;
  }

  // The next number a generator would give, without moving it: two generators at the same
  // point of their sequence agree.
  static std::uint32_t peek(const eng::Random& r) {
    eng::Random copy = r;
    return copy.nextU32();
  }

  // A destroyed enemy of a kind and radar icon, as the damage model reports it.
  Hull& hull(eHull kind, eRadarType radar = eRadarType::none) {
    auto* o = eng::SceneObject::create("Enemy");
    auto* h = o->addComponent<Hull>();
    h->hullType = kind;
    h->radarType = radar;
    return *h;
  }
};

}  // namespace econtest
