// The base's automatic claim prompt: which achievement it offers, the walk of one achievement
// per frame, the jump when the resources change, what holds it back, and the order of the
// button press and the window.
#include <climits>
#include <functional>

#include "core/achievment_checker.hpp"
#include "economy_fixture.hpp"

// Stands in for the base's hide button: counts its clicks and notes whether the achievement
// window was already shown when one arrived.
class HideButtonProbe : public eng::Component {
  ENG_COMPONENT(HideButtonProbe, eng::Component)
 public:
  eng::Ref<eng::SceneObject> window;
  int clicks = 0;
  bool windowShownAtClick = false;
  void Click() {
    ++clicks;
    if (eng::SceneObject* w = window.get()) windowShownAtClick = windowShownAtClick || w->ownActive();
  }
};
ENG_REFLECT(HideButtonProbe) {
  t.field("window", &HideButtonProbe::window);
  t.message("Click", &HideButtonProbe::Click);
}

namespace {

using econtest::EconomyTest;

// A base with the fade, the message box, the hide button, the (hidden) achievement window and
// the checker. `fadeIn` lets the scene appear from black as a real base does; `withWindow`
// leaves the checker without its window.
std::string baseScene(bool fadeIn, bool withWindow) {
  return std::string(R"({"objects":[
    {"id":1,"name":"MUI_Camera","components":[{"type":"Fade","fadeInWhenCreated":)") +
         (fadeIn ? "true" : "false") + R"(}]},
    {"id":2,"name":"MessageBox","components":[{"type":"MessageBox"}]},
    {"id":3,"name":"HideButton","components":[{"type":"HideButtonProbe","window":{"ref":4}}]},
    {"id":4,"name":"AchievementWindow","active":false},
    {"id":5,"name":"Checker","components":[{"type":"AchievmentChecker",)" +
         (withWindow ? R"("window":{"ref":4},)" : "") + R"("hideButton":{"ref":3}}]}]})";
}

class AchievmentCheckerTest : public EconomyTest {
 protected:
  AchievmentCheckerTest() { AchievementWindow::resetStatics(); }
  ~AchievmentCheckerTest() override { AchievementWindow::resetStatics(); }

  // A career as the nation choice leaves it: set, with every tier reached at the start claimed.
  static void pickNation(bool advanced) {
    newCareer(eNation::en, advanced);
    Achievements::Init_FromInitNationOnClick();
  }

  // Loads the base and finds its parts; false when one is missing.
  [[nodiscard]] bool loadBase(bool fadeIn = false, bool withWindow = true) {
    window = nullptr;
    probe = nullptr;
    checker = nullptr;
    e.resources().registerMemory("Scenes/TestAchievementBase.scene.json", baseScene(fadeIn, withWindow));
    if (!e.loadSceneNow("TestAchievementBase")) return false;
    // The window starts hidden, and find() only sees active objects: look among the roots.
    for (eng::SceneObject* r : e.world().roots()) {
      if (r->name() == "AchievementWindow") window = r;
      if (r->name() == "HideButton") probe = r->getComponent<HideButtonProbe>();
      if (r->name() == "Checker") checker = r->getComponent<AchievmentChecker>();
    }
    return window && probe && checker;
  }

  [[nodiscard]] bool shown() const { return window->ownActive(); }

  // What the achievement window does when the player claims the achievement it shows.
  void claimShown() {
    const int t = AchievementWindow::achievement;
    Player::AddGold(Achievements::GetReward(t));
    Achievements::CloseAchievement(t);
    window->setActive(false);
  }

  // Steps frames and reports whether the window was offered in any of them.
  bool offeredWithin(int frames) {
    for (int i = 0; i < frames; ++i) {
      e.step();
      if (shown()) return true;
    }
    return false;
  }

  // Twice round all achievements.
  static constexpr int kTwoWalks = 2 * Achievements::kCount + 1;

  eng::SceneObject* window = nullptr;
  HideButtonProbe* probe = nullptr;
  AchievmentChecker* checker = nullptr;
};

}  // namespace

TEST_F(AchievmentCheckerTest, OffersTheFirstAchievementReadyToClaim) {
  struct Row {
    const char* what;
    bool advanced;
    std::function<void()> counters;
    int offered;  // -1: none, even after walking through all of them twice
  };
  const Row rows[] = {
      {"nothing reached", true, [] {}, -1},
      {"45 fighters and 10 bombers: the first planes tier", true,
       [] {
         Achievements::destroyedFighters = 45;
         Achievements::destroyedBombers = 10;
       },
       0},
      {"60 fighters: planes and fighters tiers ready, the lower index first", true,
       [] { Achievements::destroyedFighters = 60; }, 0},
      {"29 fighters, one short of the first planes tier", true, [] { Achievements::destroyedFighters = 29; }, -1},
      {"15 ships, exactly at the first ship tier's goal", true, [] { Achievements::destroyedShips = 15; }, 16},
      {"9 missions: the first missions tier, which stands last", true, [] { Player::finishedMissions = 9; }, 40},
      {"8 missions, exactly at its goal", true, [] { Player::finishedMissions = 8; }, 40},
      {"7 missions", true, [] { Player::finishedMissions = 7; }, -1},
      {"3 anti-aircraft guns in the advanced mode", true,
       [] { Player::structures[static_cast<std::size_t>(eBuilding::aa)] = 3; }, 38},
      {"skills, balloons and guns in the basic mode", false,
       [] {
         Player::skills.assign(static_cast<std::size_t>(eSkills::num), 5);
         Player::structures[static_cast<std::size_t>(eBuilding::baloon)] = 9;
         Player::structures[static_cast<std::size_t>(eBuilding::aa)] = 9;
       },
       -1},
      {"ships reached before the nation was picked", true,
       [] {
         Achievements::destroyedShips = 15;
         Achievements::Init_FromInitNationOnClick();
       },
       -1},
      {"ships reach the next tier after the pick", true,
       [] {
         Achievements::destroyedShips = 15;
         Achievements::Init_FromInitNationOnClick();
         Achievements::destroyedShips = 55;
       },
       17},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    pickNation(r.advanced);
    r.counters();
    AchievementWindow::achievement = -1;
    ASSERT_TRUE(loadBase());
    if (r.offered < 0) {
      EXPECT_FALSE(offeredWithin(kTwoWalks));
      EXPECT_EQ(probe->clicks, 0);
      EXPECT_EQ(AchievementWindow::achievement, -1);
    } else {
      e.step();
      EXPECT_TRUE(shown()) << "offered in the first frame";
      EXPECT_EQ(AchievementWindow::achievement, r.offered);
      EXPECT_EQ(probe->clicks, 1);
      EXPECT_FALSE(probe->windowShownAtClick) << "the button is pressed before the window opens";
    }
  }
}

TEST_F(AchievmentCheckerTest, WalksOneAchievementPerFrameWhileTheResourcesStayTheSame) {
  pickNation(true);
  ASSERT_TRUE(loadBase());
  e.stepFrames(5);
  EXPECT_EQ(checker->ac, 5);
  EXPECT_FALSE(shown());

  // Achievement 20 becomes ready without any resource change: the walk has to get there.
  Achievements::destroyedStructures = 10;
  Player::AddFuel(100);  // fuel is not one of the watched resources
  e.stepFrames(15);
  EXPECT_FALSE(shown()) << "the walk stands at " << checker->ac;
  e.step();
  EXPECT_TRUE(shown());
  EXPECT_EQ(AchievementWindow::achievement, 20);

  // Past the last achievement the walk starts again at the first.
  claimShown();
  e.step();  // the reward changed the resources: a fresh search finds nothing, looks at 0
  EXPECT_EQ(checker->ac, 1);
  e.stepFrames(Achievements::kCount - 2);
  EXPECT_EQ(checker->ac, Achievements::kCount - 1);
  e.step();
  EXPECT_EQ(checker->ac, 0);
  EXPECT_FALSE(shown());
}

TEST_F(AchievmentCheckerTest, AResourceChangeJumpsToTheFirstReadyAchievement) {
  struct Row {
    const char* what;
    std::function<void()> change;
  };
  const Row rows[] = {
      {"gold", [] { Player::AddGold(1); }},
      {"silver", [] { Player::AddSilver(1); }},
      {"reputation", [] { Player::AddExp(1); }},
      {"a loss of gold", [] { Player::AddGold(-1); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    pickNation(true);
    Player::AddGold(5);
    ASSERT_TRUE(loadBase());
    e.stepFrames(25);  // the walk is past achievement 20
    Achievements::destroyedStructures = 10;
    r.change();
    e.step();
    EXPECT_TRUE(shown());
    EXPECT_EQ(AchievementWindow::achievement, 20);
  }
}

TEST_F(AchievmentCheckerTest, AClaimBringsTheNextReadyOneAndAfterTheLastTheWindowStaysClosed) {
  pickNation(true);
  Achievements::destroyedFighters = 45;
  Achievements::destroyedBombers = 10;  // 0 ready
  Achievements::destroyedShips = 15;    // 16 ready
  ASSERT_TRUE(loadBase());
  e.step();
  ASSERT_TRUE(shown());
  EXPECT_EQ(AchievementWindow::achievement, 0);

  window->setActive(false);  // closed without a claim: the same one comes back
  e.step();
  EXPECT_TRUE(shown());
  EXPECT_EQ(AchievementWindow::achievement, 0);

  const int gold = Player::GetGold();
  claimShown();
  EXPECT_EQ(Player::GetGold(), gold + 40);
  e.step();
  EXPECT_TRUE(shown());
  EXPECT_EQ(AchievementWindow::achievement, 16);

  claimShown();
  EXPECT_FALSE(offeredWithin(kTwoWalks)) << "nothing is left to claim";
  EXPECT_EQ(probe->clicks, 3);
  EXPECT_FALSE(probe->windowShownAtClick);
}

TEST_F(AchievmentCheckerTest, WaitsForTheFadeTheMessageBoxAndAWindowAlreadyShown) {
  pickNation(true);
  Achievements::destroyedShips = 15;
  ASSERT_TRUE(loadBase(/*fadeIn=*/true));
  ASSERT_TRUE(Fade::IsFadingIn());
  int fadingFrames = 0;
  while (Fade::IsFadingIn() && fadingFrames < 300) {
    e.step();
    ++fadingFrames;
    if (Fade::IsFadingIn()) {
      ASSERT_FALSE(shown()) << "offered during the fade, frame " << fadingFrames;
    }
  }
  ASSERT_FALSE(Fade::IsFadingIn());
  EXPECT_GT(fadingFrames, Fade::kBlackFramesBeforeFadeIn);
  EXPECT_TRUE(shown() || offeredWithin(1)) << "offered as soon as the fade is over";
  EXPECT_EQ(AchievementWindow::achievement, 16);

  // A message box holds the prompt back, and the walk stands still meanwhile.
  claimShown();
  e.step();
  Achievements::destroyedStructures = 10;  // 20 ready, no resource change
  MessageBox::Show("tSomething");
  const int standing = checker->ac;
  e.stepFrames(Achievements::kCount + 5);
  EXPECT_FALSE(shown());
  EXPECT_EQ(checker->ac, standing);
  MessageBox::instance->object().setActive(false);
  ASSERT_TRUE(offeredWithin(Achievements::kCount));
  EXPECT_EQ(AchievementWindow::achievement, 20);

  // The player opened the window on another achievement: the checker leaves it alone.
  claimShown();
  Achievements::destroyedVechicles = 30;  // 12 ready
  AchievementWindow::achievement = 7;
  window->setActive(true);
  const int clicks = probe->clicks;
  e.stepFrames(3);
  EXPECT_EQ(AchievementWindow::achievement, 7);
  EXPECT_EQ(probe->clicks, clicks);
  window->setActive(false);
  e.step();
  EXPECT_EQ(AchievementWindow::achievement, 12);
}

TEST_F(AchievmentCheckerTest, WithoutAWindowItWarnsOnceAndNeverPressesTheButton) {
  pickNation(true);
  Achievements::destroyedShips = 15;
  ASSERT_TRUE(loadBase(/*fadeIn=*/false, /*withWindow=*/false));
  e.stepFrames(kTwoWalks);
  EXPECT_EQ(probe->clicks, 0);
  EXPECT_FALSE(shown());
  EXPECT_EQ(e.log().countContaining("no achievement window"), 1u);
}

TEST_F(AchievmentCheckerTest, TheWatchedSumIsGoldSilverAndReputationAndStopsAtTheLimit) {
  struct Row {
    int gold, silver, fuel, exp;
    int sum;
  };
  const Row rows[] = {
      {10, 20, 500, 30, 60},
      {0, 0, 0, 0, 0},
      {INT_MAX, 1, 0, 1, INT_MAX},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN, -1, 0, 5, INT_MIN + 5},
  };
  for (const Row& r : rows) {
    Player::cash = {r.gold, r.silver, r.fuel, r.exp};
    EXPECT_EQ(AchievmentChecker::CashSum(), r.sum) << r.gold << " " << r.silver << " " << r.exp;
  }
  Player::cash.clear();
  EXPECT_EQ(AchievmentChecker::CashSum(), 0) << "before the first career";
}
