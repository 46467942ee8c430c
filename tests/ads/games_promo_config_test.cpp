// The promotion code reaches language and configuration only through the functions the main
// menu hands over; a function not handed over (the newsletter request, for now) answers nothing.
#include "ads/games_promo_config.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/trl.hpp"
#include "tests/core/core_fixture.hpp"

namespace {

using coretest::CoreTest;

class GamesPromoConfigTest : public CoreTest {
 protected:
  GamesPromoConfigTest() { GamesPromoConfig::resetStatics(); }
  ~GamesPromoConfigTest() override { GamesPromoConfig::resetStatics(); }
};

TEST_F(GamesPromoConfigTest, CallsGoThroughTheHandedOverFunctions) {
  config("ConfigVersion=1\nPromo_A=first\npromo_B=second\nOther=x");
  EXPECT_FALSE(GamesPromoConfig::IsInitialized());
  EXPECT_EQ(GamesPromoConfig::GetConfigValue("Other"), "") << "nothing before Init";
  GamesPromoConfig::SetNewsletterSetting(true);  // no function: goes nowhere, no crash

  // As the main menu hands them over, with the newsletter request still empty.
  GamesPromoConfig::Init(
      &Trl::GetCurrentLanguageCode, nullptr, [](std::string_view key) { return GameConfig::GetConfigValue(key); },
      [](std::string_view prefix) { return GameConfig::GetConfigKeysAndValuesStartingWith(prefix); });
  EXPECT_TRUE(GamesPromoConfig::IsInitialized());
  EXPECT_EQ(GamesPromoConfig::GetCurrentLanguageCode(), "EN");
  EXPECT_EQ(GamesPromoConfig::GetConfigValue("other"), "x");
  const TwoStringArrays promo = GamesPromoConfig::GetConfigKeysAndValuesStartingWith("PROMO_");
  EXPECT_EQ(promo.array1, (std::vector<std::string>{"Promo_A", "promo_B"}));
  EXPECT_EQ(promo.array2, (std::vector<std::string>{"first", "second"}));
  GamesPromoConfig::SetNewsletterSetting(false);

  // A later menu replaces all four.
  bool newsletter = false;
  GamesPromoConfig::Init(
      nullptr, [&](bool on) { newsletter = on; }, nullptr, nullptr);
  EXPECT_EQ(GamesPromoConfig::GetCurrentLanguageCode(), "");
  EXPECT_TRUE(GamesPromoConfig::GetConfigKeysAndValuesStartingWith("Promo").array1.empty());
  GamesPromoConfig::SetNewsletterSetting(true);
  EXPECT_TRUE(newsletter);
}

}  // namespace
