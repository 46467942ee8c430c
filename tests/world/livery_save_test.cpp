// An owned plane's livery inside the nation save: a livery text that cannot be read costs only
// that livery. The career loads; a plane that wore its own livery gets a preset of its nation.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/save_wrapper.hpp"
#include "engine/math/random.hpp"
#include "tests/core/career_fixture.hpp"
#include "world/plane_color_setup.hpp"

namespace {

class LiverySaveTest : public careertest::CareerTest {
 protected:
  LiverySaveTest() { SaveWrapper::resetStatics(); }
  ~LiverySaveTest() override { SaveWrapper::resetStatics(); }
};

TEST_F(LiverySaveTest, AnUnreadableOwnLiveryLeavesTheCareerAndWearsAPreset) {
  eng::Random::global().seed(7);
  newCareer(eNation::ger, true);
  MissionGenerator::areaType = eCondition::england;
  auto own = Player::GetPlayerPlane(0);
  own->colorID = -1;
  own->colorSetup = std::make_shared<PlaneColorSetup>();
  ASSERT_TRUE(own->colorSetup->LoadFromString("2,0,6,3,0,0,0,0,0,2,FF0000FF,7F7F7FFF,"));
  auto preset = Player::GetPlayerPlane(1);
  preset->colorID = 52;
  preset->colorSetup = std::make_shared<PlaneColorSetup>();
  Player::AddGold(321);
  const int gold = Player::GetGold();
  std::string text = Player::GetSaveString();

  // Both own liveries cut short: six decals announced, three there.
  const std::string good = own->colorSetup->GetSaveString();
  const std::string empty = PlaneColorSetup().GetSaveString();
  for (const std::string& from : {good, empty}) {
    const auto at = text.find("|" + from + "|");
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at + 1, from.size(), "2,0,6,3,0,0,");
  }
  SaveWrapper::SetString(Player::GetSaveKey(), text);
  careertest::resetCareerStatics();
  Player::SetAdvancedMode(true);
  Player::SetNation(static_cast<int>(eNation::ger));

  EXPECT_EQ(Player::GetGold(), gold) << "the career itself loaded";
  const auto a = Player::GetPlayerPlane(0);
  const auto b = Player::GetPlayerPlane(1);
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a->colorSetup);
  EXPECT_TRUE(a->colorID >= 50 && a->colorID <= 53) << "a ger preset, got " << a->colorID;
  EXPECT_FALSE(b->colorSetup);
  EXPECT_EQ(b->colorID, 52) << "a plane on a preset keeps it";
  EXPECT_EQ(e.log().countContaining("own livery unreadable"), 2u);
}

}  // namespace
