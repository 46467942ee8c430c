// The career's scene object in the base: it publishes itself, and its start-up task cuts
// fuel above the tanks' capacity, pays a single-tank career back, and tells the player only
// after the fade, a pause and every open window or box.
#include "career_fixture.hpp"
#include "engine/core/time.hpp"

using careertest::CareerTest;

namespace {

constexpr const char* kBase = R"({"objects":[
  {"id":1,"name":"MUI_Camera","components":[{"type":"Fade"}]},
  {"id":2,"name":"Base","components":[{"type":"BaseMenu"}]},
  {"id":3,"name":"MessageBox","components":[{"type":"MessageBox"}]},
  {"id":4,"name":"Window","active":false,"components":[{"type":"BaseWindow"}]},
  {"id":5,"name":"Player","components":[{"type":"Player"}]}]})";

class StartupTest : public CareerTest {
 protected:
  StartupTest() {
    e.resources().registerMemory("Scenes/TestBase.scene.json", kBase);
    // The hangar scene has a Player but no BaseMenu, which is what makes Player::IsInBase() false
    // there.
    e.resources().registerMemory("Scenes/TestHangar.scene.json",
                                 R"({"objects":[{"id":1,"name":"Player","components":[{"type":"Player"}]}]})");
  }

  // An advanced career past the tutorial with this much fuel and these fuel tanks.
  static void careerWithFuel(int fuel, int tanks) {
    // The new career has to come first, because it brings its own starting fuel and buildings,
    // which the lines after it overwrite.
    newCareer(eNation::en, true);
    Tutorial::SetStep(eTutorial::endTutorialBase);
    Player::cash[static_cast<std::size_t>(eCash::fuel)] = fuel;
    Player::structures[static_cast<std::size_t>(eBuilding::fuelTank)] = tanks;
  }

  // A missing box turns into a readable mismatch instead of a null dereference.
  std::string shown() const { return MessageBox::instance ? MessageBox::instance->text : std::string("<no box>"); }
};

}  // namespace

TEST_F(StartupTest, ExcessFuelIsCutAndReportedAfterTheFade) {
  careerWithFuel(2400, 2);
  ASSERT_TRUE(e.loadSceneNow("TestBase"));
  ASSERT_TRUE(Player::instance);
  EXPECT_TRUE(Player::IsInBase());
  EXPECT_TRUE(Fade::IsFadingIn());

  // The object starts in the first frame and waits three more.
  e.stepFrames(3);
  EXPECT_EQ(Player::GetFuel(), 2400);
  e.step();
  // Each tank holds 1000, so two tanks keep 2000 of the 2400. The cut does not wait for the fade;
  // only the message does.
  EXPECT_EQ(Player::GetFuel(), 2000);
  EXPECT_EQ(Player::GetGold(), 10) << "two tanks: no compensation";
  EXPECT_FALSE(MessageBox::IsOpen());

  ASSERT_TRUE(e.stepUntil([] { return !Fade::IsFadingIn(); }, 200));
  const double fadeEnded = eng::Time::time();
  ASSERT_TRUE(e.stepUntil([] { return MessageBox::IsOpen(); }, 200));
  // The tolerance absorbs rounding in the summed frame times, and the upper bound leaves room for
  // the whole frames it takes to notice that the pause is over.
  EXPECT_GE(eng::Time::time() - fadeEnded, 1.1 - 1e-6) << "the message waits 1.1 s after the fade";
  EXPECT_LT(eng::Time::time() - fadeEnded, 1.1 + 0.1);
  EXPECT_EQ(shown(), Trl::GetFormat("t_TooMuchFuel", "400") + "\n\n");
}

TEST_F(StartupTest, SingleTankCareerIsPaidBack) {
  careerWithFuel(1300, 1);
  ASSERT_TRUE(e.loadSceneNow("TestBase"));
  e.stepFrames(4);
  EXPECT_EQ(Player::GetFuel(), 1000);
  // Gold rises from the starting 10 to 40 because there is one tank; the two-tank career above
  // loses fuel too but stays at 10.
  EXPECT_EQ(Player::GetGold(), 40);
  ASSERT_TRUE(e.stepUntil([] { return MessageBox::IsOpen(); }, 400));
  EXPECT_EQ(shown(), Trl::GetFormat("t_TooMuchFuel", "300") + "\n\n");
}

TEST_F(StartupTest, OpenWindowsAndBoxesHoldTheMessageBack) {
  careerWithFuel(1500, 1);
  ASSERT_TRUE(e.loadSceneNow("TestBase"));
  // find() only sees active objects; the window starts hidden, so look it up among the roots.
  eng::SceneObject* window = nullptr;
  for (eng::SceneObject* r : e.world().roots())
    if (r->name() == "Window") window = r;
  ASSERT_NE(window, nullptr);
  window->setActive(true);
  EXPECT_TRUE(BaseMenu::IsOpenedAnyBaseWindow());
  e.stepSeconds(5);
  EXPECT_FALSE(MessageBox::IsOpen()) << "not while a base window is open";
  // The box is opened while the window is still active. Closing the window first would leave a
  // moment with nothing open, in which the report could appear.
  MessageBox::Show("another box");
  window->setActive(false);
  e.stepSeconds(1);
  EXPECT_EQ(shown(), "another box\n\n") << "not while another box is open";
  MessageBox::instance->object().setActive(false);
  // Ten frames are enough once the last obstacle is gone, so the fade and the 1.1 s pause have
  // already run out behind the window and the box.
  ASSERT_TRUE(e.stepUntil([] { return MessageBox::IsOpen(); }, 10));
  EXPECT_EQ(shown(), Trl::GetFormat("t_TooMuchFuel", "500") + "\n\n");
}

TEST_F(StartupTest, NoMessageDuringTheTutorialOrOutsideTheBase) {
  careerWithFuel(1200, 1);
  // This overrides the finished tutorial set by careerWithFuel and has to happen before the scene
  // loads and its start-up task runs.
  Tutorial::SetStep(eTutorial::buyPlanes);
  ASSERT_TRUE(e.loadSceneNow("TestBase"));
  e.stepSeconds(6);
  EXPECT_EQ(Player::GetFuel(), 1000) << "the fuel is cut all the same";
  EXPECT_FALSE(MessageBox::IsOpen());

  careerWithFuel(1200, 1);
  ASSERT_TRUE(e.loadSceneNow("TestHangar"));
  e.stepSeconds(6);
  EXPECT_EQ(Player::GetFuel(), 1000);
  EXPECT_FALSE(Player::IsInBase());
}

TEST_F(StartupTest, FuelWithinTheTanksOrBasicModeChangesNothing) {
  // The boundary case: one tank holds exactly 1000, so nothing is in excess. The payback goes with
  // a cut, so a single tank alone earns no gold.
  careerWithFuel(1000, 1);
  ASSERT_TRUE(e.loadSceneNow("TestBase"));
  e.stepSeconds(6);
  EXPECT_EQ(Player::GetFuel(), 1000);
  EXPECT_EQ(Player::GetGold(), 10);
  EXPECT_FALSE(MessageBox::IsOpen());

  newCareer(eNation::en, false);
  // With no tank at all a basic career still gets no gold, so the start-up task's payback is
  // limited to advanced careers.
  Player::structures[static_cast<std::size_t>(eBuilding::fuelTank)] = 0;
  ASSERT_TRUE(e.loadSceneNow("TestBase"));
  e.stepSeconds(6);
  EXPECT_EQ(Player::GetGold(), 10);
}

TEST_F(StartupTest, SceneObjectBeginsACareerWhenNoneExistsAndRunsTheGame) {
  // A stopped clock stands for a pause left over from an earlier scene; loading the scene has to
  // set it running again, before the first frame.
  eng::Time::setTimeScale(0);
  ASSERT_TRUE(e.loadSceneNow("TestHangar"));
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_FALSE(Player::IsInitialized()) << "the career begins when the object starts";
  e.step();
  EXPECT_TRUE(Player::IsInitialized());
  EXPECT_EQ(Player::GetPlayerPlane(0)->templateID, "Af__Airco_DH2");
}
