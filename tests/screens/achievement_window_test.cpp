// The base's achievements: the list buttons (progress backdrop, claim prompt, the choice they
// make), the detail window's buttons by state, the chain of claims, and the claim prompt
// opening the real window on a ready achievement.
#include "screens/achievement_window.hpp"

#include <gtest/gtest.h>

#include "core/achievements.hpp"
#include "core/achievment_checker.hpp"
#include "tests/screens/economy_screen_fixture.hpp"
#include "ui/mui_click.hpp"

namespace {

using econscreen::EconomyScreenTest;

// Achievement indices used below: 4 is the first fighters tier (goal 50), 12 the first vehicles
// tier (goal 30, 35 gold), 16 the first ships tier (goal 15, 45 gold).
constexpr int kFighters = 4;
constexpr int kVehicles = 12;
constexpr int kShips = 16;

class AchievementWindowTest : public EconomyScreenTest {
 protected:
  AchievementWindowTest() { AchievementWindow::resetStatics(); }
  ~AchievementWindowTest() override { AchievementWindow::resetStatics(); }

  // The detail window, hidden as in the scene, whose close button hides it.
  AchievementWindow& makeWindow() {
    auto* o = eng::SceneObject::create("AchievementWindow");
    o->setActive(false);
    auto* w = o->addComponent<AchievementWindow>();
    w->tName = makeText("Name");
    w->tm = makeText("Description");
    w->tReward = makeText("Reward");
    w->icon = makeRenderer("Icon", "UI/Unlit");
    w->progress = makeRenderer("Progress", "UI/Unlit");
    w->claimRewardButton = eng::SceneObject::create("Claim");
    auto* close = eng::SceneObject::create("Close");
    close->addComponent<MUI_click_ShowHideObjects>()->objectToHide.emplace_back(o);
    w->closeButton = close;
    return *w;
  }

  // A career with the first ships tier and the first vehicles tier reached, nothing claimed.
  void careerWithTwoReady() {
    freshCareer(eNation::en, true);
    ASSERT_TRUE(loadBase());
    Achievements::Init_FromInitNationOnClick();
    Achievements::destroyedShips = 15;
    Achievements::destroyedVechicles = 30;
    ASSERT_EQ(Achievements::FindAchievementToClaim(), kVehicles);
  }
};

TEST_F(AchievementWindowTest, ListButtonShowsProgressAndOffersTheClaim) {
  freshCareer(eNation::en, true);
  ASSERT_TRUE(loadBase());
  Achievements::Init_FromInitNationOnClick();
  showKey("tClaimReward", 0);
  Achievements::destroyedFighters = 15;

  auto* o = eng::SceneObject::create("Button");
  o->setActive(false);
  auto* backdrop = o->addComponent<eng::MeshRenderer>();
  backdrop->setSharedMaterial(std::make_shared<eng::Material>("UI/Unlit"));
  backdrop->material()->setColor({0.2f, 0.4f, 0.6f, 1.0f});
  auto* b = o->addComponent<AchievementButton>();
  b->achievment = kFighters;
  b->tm = makeText("Text");
  b->icon = makeRenderer("Icon", "UI/Unlit");

  o->setActive(true);
  const eng::Color c = backdrop->material()->color();
  EXPECT_FLOAT_EQ(c.a, 0.3f) << "15 of 50";
  EXPECT_FLOAT_EQ(c.r, 0.2f);
  EXPECT_FLOAT_EQ(c.b, 0.6f);
  EXPECT_EQ(b->tm->text(), Achievements::GetAName(kFighters));

  Achievements::destroyedFighters = 50;
  b->Print();
  EXPECT_FLOAT_EQ(backdrop->material()->color().a, 1.0f);
  EXPECT_EQ(b->tm->text(), "tClaimReward:");

  // Claimed, the full backdrop stays and the name comes back.
  Achievements::CloseAchievement(kFighters);
  b->Print();
  EXPECT_EQ(b->tm->text(), Achievements::GetAName(kFighters));

  b->Click();
  EXPECT_EQ(AchievementWindow::achievement, kFighters);

  // An index outside the list (a damaged scene) draws nothing and chooses nothing.
  b->achievment = Achievements::kCount;
  b->tm->setText("kept");
  b->Print();
  b->Click();
  EXPECT_EQ(b->tm->text(), "kept");
  EXPECT_EQ(AchievementWindow::achievement, kFighters);
  AchievementWindow::SetAchievement(-1);
  EXPECT_EQ(AchievementWindow::achievement, kFighters);
}

TEST_F(AchievementWindowTest, WindowButtonsFollowTheAchievementsState) {
  struct Case {
    const char* what;
    int ships;
    bool claimed;
    bool claim, close, reward;
    float progress;
  };
  const Case cases[] = {
      {"on the way", 6, false, false, true, true, 0.4f},
      {"ready", 15, false, true, false, true, 1.0f},
      {"claimed", 15, true, false, true, false, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshCareer(eNation::en, true);
    ASSERT_TRUE(loadBase());
    Achievements::Init_FromInitNationOnClick();
    showKey("tReward", 0);
    Achievements::destroyedShips = c.ships;
    if (c.claimed) Achievements::CloseAchievement(kShips);
    AchievementWindow& w = makeWindow();
    AchievementWindow::SetAchievement(kShips);
    w.object().setActive(true);
    EXPECT_EQ(w.claimRewardButton->ownActive(), c.claim);
    EXPECT_EQ(w.closeButton->ownActive(), c.close);
    EXPECT_EQ(w.tReward->object().ownActive(), c.reward);
    EXPECT_EQ(w.tReward->text(), "tReward:: 45");
    EXPECT_FLOAT_EQ(w.progress->material()->color().a, c.progress);
    EXPECT_EQ(w.tName->text(), Achievements::GetAName(kShips));
    EXPECT_EQ(w.tm->text(), Achievements::GetDescription(kShips));
  }
}

TEST_F(AchievementWindowTest, ClaimMovesOnToTheLowestReadyThenCloses) {
  careerWithTwoReady();
  AchievementWindow& w = makeWindow();
  AchievementWindow::SetAchievement(kShips);  // the higher of the two, as a list click may choose
  w.object().setActive(true);
  const int gold = Player::GetGold();

  w.ClaimReward();
  EXPECT_EQ(Player::GetGold(), gold + 45);
  EXPECT_TRUE(Achievements::IsClosed(kShips));
  EXPECT_TRUE(saved());
  EXPECT_EQ(AchievementWindow::achievement, kVehicles) << "the next one ready is offered at once";
  EXPECT_TRUE(w.object().ownActive());
  EXPECT_TRUE(w.claimRewardButton->ownActive());
  EXPECT_EQ(w.tName->text(), Achievements::GetAName(kVehicles));

  w.ClaimReward();
  EXPECT_EQ(Player::GetGold(), gold + 45 + 35);
  EXPECT_TRUE(Achievements::IsClosed(kVehicles));
  EXPECT_FALSE(w.object().ownActive()) << "the last claim closes the window";

  // A stray claim of an achievement already claimed pays nothing.
  w.ClaimReward();
  EXPECT_EQ(Player::GetGold(), gold + 45 + 35);
}

// The claim prompt with the real window: a ready achievement opens it on that achievement.
TEST_F(AchievementWindowTest, ClaimPromptOpensTheWindowOnTheReadyAchievement) {
  careerWithTwoReady();
  Achievements::CloseAchievement(kVehicles);
  e.resources().registerMemory("Scenes/AchievementPrompt.scene.json", R"({"objects":[
    {"id":1,"name":"HideAll","components":[{"type":"MUI_click_ShowHideObjects","objectToHide":[{"ref":2}]}]},
    {"id":2,"name":"AchievementWindow","active":false,"components":[{"type":"AchievementWindow",
      "tName":{"ref":3,"component":"TextMesh"},"claimRewardButton":{"ref":4},"closeButton":{"ref":5}}]},
    {"id":3,"name":"Name","parent":2,"components":[{"type":"TextMesh"}]},
    {"id":4,"name":"Claim","parent":2,"active":false},
    {"id":5,"name":"Close","parent":2,"components":[{"type":"MUI_click_ShowHideObjects","objectToHide":[{"ref":2}]}]},
    {"id":6,"name":"Checker","components":[{"type":"AchievmentChecker","window":{"ref":2},"hideButton":{"ref":1}}]}]})");
  ASSERT_TRUE(e.loadSceneNow("AchievementPrompt"));
  eng::SceneObject* window = nullptr;
  for (eng::SceneObject* r : e.world().roots())
    if (r->name() == "AchievementWindow") window = r;
  ASSERT_NE(window, nullptr);
  auto* w = window->getComponent<AchievementWindow>();

  e.stepFrames(3);
  ASSERT_TRUE(window->ownActive());
  EXPECT_EQ(AchievementWindow::achievement, kShips);
  EXPECT_EQ(w->tName->text(), Achievements::GetAName(kShips));
  EXPECT_TRUE(w->claimRewardButton->ownActive());

  // The claim closes it, and with nothing more to claim it stays closed.
  w->ClaimReward();
  e.stepFrames(Achievements::kCount + 2);
  EXPECT_FALSE(window->ownActive());
}

}  // namespace
