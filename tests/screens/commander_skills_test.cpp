// The commander skills: the buttons and their buy window, the reputation prices by level and
// officer booster, what buying with reputation or a token changes, and what a refusal leaves.
#include "screens/commander_skills.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "core/economy.hpp"
#include "core/premium.hpp"
#include "core/save_wrapper.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/res/resources.hpp"
#include "engine/scene/world.hpp"
#include "screens/message_box.hpp"
#include "tests/core/economy_fixture.hpp"

namespace {

// The buy window (closed) with its texts, bar, price box and token button, and two skill buttons.
constexpr const char* kScene = R"({"objects":[
  {"id":1,"name":"BuyWindow","active":false,"components":[{"type":"SkillBuyWindow",
     "icon":{"ref":2,"component":"MeshRenderer"},"progress":{"ref":3,"component":"MeshRenderer"},
     "tm":{"ref":4,"component":"TextMesh"},"tmD":{"ref":5,"component":"TextMesh"},
     "tmP":{"ref":7,"component":"TextMesh"},"tokenButton":{"ref":8}}]},
  {"id":2,"name":"Icon","parent":1,"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer"}]},
  {"id":3,"name":"Bar","parent":1,"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer","materials":["Materials/UI_Button"]}]},
  {"id":4,"name":"Title","parent":1,"components":[{"type":"TextMesh"}]},
  {"id":5,"name":"Description","parent":1,"components":[{"type":"TextMesh"}]},
  {"id":6,"name":"PriceBox","parent":1},
  {"id":7,"name":"Price","parent":6,"components":[{"type":"TextMesh"}]},
  {"id":8,"name":"Token","parent":1},
  {"id":20,"name":"Skills","active":false},
  {"id":21,"name":"Skill3","parent":20,"components":[{"type":"SkillButton","skill":3,
     "tm":{"ref":22,"component":"TextMesh"},"skillBuyWindow":{"ref":1,"component":"SkillBuyWindow"},
     "icon":{"ref":23,"component":"MeshRenderer"},"progress":{"ref":24,"component":"MeshRenderer"}}]},
  {"id":22,"name":"Skill3Name","parent":21,"components":[{"type":"TextMesh"}]},
  {"id":23,"name":"Skill3Icon","parent":21,"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer","materials":["Materials/UI_Button"]}]},
  {"id":24,"name":"Skill3Bar","parent":21,"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer","materials":["Materials/UI_Button"]}]},
  {"id":60,"name":"Box","components":[{"type":"MessageBox","tm":{"ref":61,"component":"TextMesh"}}]},
  {"id":61,"name":"BoxText","parent":60,"components":[{"type":"TextMesh"}]}]})";

// Works the buy window and a skill button in a small scene loaded from memory. SetSkill picks the
// skill and draws the window, Click pays with reputation and LearnByToken with a token; all of
// them work on the static levels, reputation and tokens in Player and Premium. The tests set those
// values first, call the window directly even while its object is inactive, and then read its
// texts and the career back. A career has to exist before the scene is loaded.
class CommanderSkillsTest : public econtest::EconomyTest {
 protected:
  // The scene must be registered before it is loaded by name. EXPECT is used because the ASSERT
  // macros return from the function, which a constructor does not allow.
  CommanderSkillsTest() {
    e.resources().registerMemory("Scenes/Skills.scene.json", kScene);
    newCareer(eNation::en, true);
    EXPECT_TRUE(e.loadSceneNow("Skills"));
    e.stepFrames(1);
    window = find("BuyWindow")->getComponent<SkillBuyWindow>();
  }

  // Walks the whole world, so it also reaches inactive objects such as the closed window. The walk
  // is not cut short; the check on `found` keeps the first match. An unknown name gives null,
  // which the callers do not test for, so names here must exist in the scene.
  eng::SceneObject* find(const std::string& name) {
    eng::SceneObject* found = nullptr;
    e.world().forEachObject([&](eng::SceneObject& o) {
      if (!found && o.name() == name) found = &o;
    });
    return found;
  }
  static void setLevel(eSkills s, int level) { Player::skills[static_cast<std::size_t>(s)] = level; }
  // Reputation is changed by a difference, so the gap to the wanted value is added; it is negative
  // when the value has to fall.
  static void setExp(int v) { Player::AddExp(v - Player::GetExp()); }

  SkillBuyWindow* window = nullptr;
};

// The price is 10 x (level + 1), halved by the officer booster: level 3 costs 40, or 20 with it.
// Level 5 is the top and costs 0, which also hides the price box and the token button.
TEST_F(CommanderSkillsTest, PriceByLevelAndOfficerBooster) {
  struct Case {
    int level;
    bool officer;
    int price;
  };
  const Case cases[] = {{0, false, 10}, {2, false, 30}, {4, false, 50}, {5, false, 0},
                        {0, true, 5},   {3, true, 20},  {4, true, 25},  {5, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " officer " << c.officer);
    // Wipes the booster, token and level left by the row before. The hooks are installed after the
    // wipe, so keep these two lines in this order.
    econtest::resetEconomyStatics();
    Premium::InstallHooks();
    if (c.officer) Premium::AddBooster(eBooster::officer, 60);
    // Every row holds a token, so a hidden token button at level 5 is due to the level and not to
    // a lack of tokens.
    Premium::AddToken(eToken::learnSkill);
    setLevel(eSkills::missionGold, c.level);
    window->SetSkill(eSkills::missionGold, nullptr);
    EXPECT_EQ(window->Price(), c.price);
    EXPECT_EQ(find("Price")->getComponent<eng::TextMesh>()->text(), std::to_string(c.price));
    // At the top level nothing can be bought: no price and no token button.
    EXPECT_EQ(find("PriceBox")->ownActive(), c.price > 0);
    EXPECT_EQ(find("Token")->ownActive(), c.price > 0);
    // Each level adds a fifth to the bar's alpha: level 3 gives 0.6, level 5 is opaque.
    EXPECT_FLOAT_EQ(find("Bar")->getComponent<eng::Renderer>()->material()->color().a, 0.2f * c.level);
  }
}

// Level 1 leaves room to learn, so only the missing token hides the button. Print is called again
// after the token is added, because it is what reads the token count.
TEST_F(CommanderSkillsTest, TokenButtonNeedsAToken) {
  setLevel(eSkills::baseCosts, 1);
  window->SetSkill(eSkills::baseCosts, nullptr);
  EXPECT_FALSE(find("Token")->ownActive());
  Premium::AddToken(eToken::learnSkill);
  window->Print();
  EXPECT_TRUE(find("Token")->ownActive());
}

TEST_F(CommanderSkillsTest, ButtonOpensTheWindowOnItsSkillWithItsIcon) {
  // The button's parent starts inactive; switching it on lets the button write its name, and must
  // not open the window.
  find("Skills")->setActive(true);
  EXPECT_FALSE(window->object().ownActive());
  EXPECT_EQ(find("Skill3Name")->getComponent<eng::TextMesh>()->text(), Trl::Get("tSkillB_3"));
  find("Skill3")->getComponent<SkillButton>()->Click();
  EXPECT_TRUE(window->object().ownActive());
  EXPECT_EQ(window->skill, eSkills::trainingCosts);
  // Compares the material pointers: the window borrows the button's material instead of making a
  // copy.
  EXPECT_EQ(find("Icon")->getComponent<eng::Renderer>()->sharedMaterial(),
            find("Skill3Icon")->getComponent<eng::Renderer>()->sharedMaterial());
  EXPECT_EQ(find("Title")->getComponent<eng::TextMesh>()->text(), Trl::Get("tSkillB_3"));
  EXPECT_EQ(find("Description")->getComponent<eng::TextMesh>()->text(), Trl::Get("tSkillB_3_D") + " ");
}

TEST_F(CommanderSkillsTest, BuyingPaysReputationCountsAndSaves) {
  Premium::dailyChallengeType = static_cast<int>(eDailyChallenge::learnSkills);
  Premium::dailyChallengeGoal = 3;
  Premium::dailyChallengeProgress = 0;
  // Day of the year: 151 days from January to May in a common year, plus 15.
  Premium::dailyChallengeDay = 166;  // 15 June, the fixture's day
  setLevel(eSkills::repairCosts, 4);
  setExp(60);
  // With the stored save removed, finding the key again proves that Click saved the career.
  SaveWrapper::DeleteKey(Player::GetSaveKey());
  window->SetSkill(eSkills::repairCosts, nullptr);
  // Level 4 costs 10 x 5 = 50, so 60 reputation falls to 10 and the skill reaches its top level.
  window->Click();
  EXPECT_EQ(Player::GetSkill(eSkills::repairCosts), 5);
  EXPECT_EQ(Player::GetExp(), 10);
  EXPECT_EQ(Premium::dailyChallengeProgress, 1);
  EXPECT_TRUE(SaveWrapper::HasKey(Player::GetSaveKey()));
  EXPECT_FALSE(find("PriceBox")->ownActive());
  // The top level is the last one.
  window->Click();
  // At the top level both ways of learning end without a message, although only 10 reputation and
  // no token are left. The level check therefore has to come before the checks that open the box.
  window->LearnByToken();
  EXPECT_EQ(Player::GetSkill(eSkills::repairCosts), 5);
  EXPECT_EQ(Player::GetExp(), 10);
  EXPECT_FALSE(MessageBox::IsOpen());
}

// Level 2 costs 30, so 29 is one short. Level and reputation stay, and the box explains why; its
// text is expected with two line breaks after the message.
TEST_F(CommanderSkillsTest, ShortOfReputationIsRefused) {
  setLevel(eSkills::fuelPrice, 2);
  setExp(29);
  window->SetSkill(eSkills::fuelPrice, nullptr);
  window->Click();
  EXPECT_EQ(Player::GetSkill(eSkills::fuelPrice), 2);
  EXPECT_EQ(Player::GetExp(), 29);
  EXPECT_TRUE(MessageBox::IsOpen());
  EXPECT_EQ(find("BoxText")->getComponent<eng::TextMesh>()->text(), Trl::Get("t_NotEnoughReputation") + "\n\n");
}

// The first call has no token to spend and must leave the level alone. With reputation at 0 the
// second call can succeed only through the token, which is used up; the button then hides although
// level 2 still has room to grow.
TEST_F(CommanderSkillsTest, TokenLearnsOnlyWhenATokenIsSpent) {
  setLevel(eSkills::goldPrice, 1);
  setExp(0);
  window->SetSkill(eSkills::goldPrice, nullptr);
  window->LearnByToken();
  EXPECT_EQ(Player::GetSkill(eSkills::goldPrice), 1);
  Premium::AddToken(eToken::learnSkill);
  window->LearnByToken();
  EXPECT_EQ(Player::GetSkill(eSkills::goldPrice), 2);
  EXPECT_EQ(Premium::GetTokenCount(eToken::learnSkill), 0);
  EXPECT_EQ(Player::GetExp(), 0);
  EXPECT_FALSE(find("Token")->ownActive());
}

}  // namespace
