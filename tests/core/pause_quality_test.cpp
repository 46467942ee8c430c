// Pause and graphics quality: the time scale goes through PauseManager only, windows that
// pause, and the quality switch with its 16-frame wait.
#include <gtest/gtest.h>

#include "core_fixture.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/world.hpp"

using coretest::CoreTest;

namespace {

// Checks that pausing and low-detail graphics act on shared engine state. The pause tests drive
// PauseManager directly, through a window component or by message, and read the result from
// eng::Time and eng::Physics. The graphics tests register scene objects in the statics of
// GraphicQuality, flip the fogOff setting and step frames, because a change is applied by the
// component during a frame and not by the setter. The first change comes only after a wait, so a
// test that steps frames must get past frame 17 before it expects an effect.
class PauseTest : public CoreTest {};

TEST_F(PauseTest, TheTimeScaleAndTheCollisionSyncFollowEachOther) {
  PauseManager::SetTimeScale(1);
  EXPECT_FALSE(eng::Physics::autoSyncTransforms) << "running: no sync before every query";
  PauseManager::SetTimeScale(0);
  EXPECT_EQ(eng::Time::timeScale(), 0.f);
  EXPECT_EQ(PauseManager::myTimeScale, 0.f);
  EXPECT_TRUE(eng::Physics::autoSyncTransforms) << "paused: queries see moved objects at once";
  // Setting 0 a second time must keep the sync on; a toggle instead of a value derived from the
  // scale would turn it off here.
  PauseManager::SetTimeScale(0);
  EXPECT_TRUE(eng::Physics::autoSyncTransforms);
  PauseManager::SetTimeScale(0.5f);
  EXPECT_FALSE(eng::Physics::autoSyncTransforms);
  EXPECT_EQ(eng::Time::timeScale(), 0.5f);

  // Taken while the scale is still 0.5, so only the five frames stepped after the pause could move
  // it.
  const double before = eng::Time::time();
  PauseManager::SetTimeScale(0);
  e->stepFrames(5);
  EXPECT_EQ(eng::Time::time(), before) << "game time stands still";
}

TEST_F(PauseTest, AWindowThatPausesResumesAtFullSpeed) {
  eng::SceneObject* window = eng::SceneObject::create("Window");
  // Hidden before the component is added, so the activation below is what triggers the pause.
  window->setActive(false);
  window->addComponent<PauseWhenActive>();
  // Starting from 0.5 tells the two possible rules apart: restoring the earlier scale would give
  // 0.5 after hiding, while the expected result is 1.
  PauseManager::SetTimeScale(0.5f);
  window->setActive(true);
  EXPECT_EQ(eng::Time::timeScale(), 0.f);
  window->setActive(false);
  EXPECT_EQ(eng::Time::timeScale(), 1.f) << "hiding always resumes at speed 1";
}

TEST_F(PauseTest, PauseButtonsReachTheManagerByMessage) {
  eng::SceneObject* button = eng::SceneObject::create("PauseButton");
  button->addComponent<PauseManager>();
  EXPECT_EQ(eng::sendMessage(*button, "Pause", {}, eng::Receiver::Required), 1);
  EXPECT_EQ(eng::Time::timeScale(), 0.f);
  EXPECT_EQ(eng::sendMessage(*button, "UnPause", {}, eng::Receiver::Required), 1);
  EXPECT_EQ(eng::Time::timeScale(), 1.f);
}

class GraphicQualityTest : public CoreTest {
 protected:
  // The statics are filled before the component exists, so it finds both objects registered from
  // its first frame.
  GraphicQualityTest() {
    forest = eng::SceneObject::create("Forest");
    clouds = eng::SceneObject::create("Clouds");
    GraphicQuality::forest = forest;
    GraphicQuality::clouds = clouds;
    quality = eng::SceneObject::create("GraphicQuality")->addComponent<GraphicQuality>();
  }
  eng::SceneObject* forest;
  eng::SceneObject* clouds;
  GraphicQuality* quality;
};

TEST_F(GraphicQualityTest, TheFirstChangeWaitsSixteenFramesAndTakesTheValueOfThatMoment) {
  MUI_data::Set(eCheck::fogOff, true);
  e->stepFrames(16);  // starts in frame 1; the first change is due in frame 17
  EXPECT_FALSE(quality->ready);
  EXPECT_TRUE(forest->ownActive()) << "nothing applies before the wait is over";
  EXPECT_FALSE(Weather::changeQuality);
  // The two writes end on true again: what counts is the value held when frame 17 runs, not how
  // often it changed during the wait.
  MUI_data::Set(eCheck::fogOff, false);
  MUI_data::Set(eCheck::fogOff, true);
  e->step();
  EXPECT_TRUE(quality->ready);
  EXPECT_TRUE(quality->lowRes);
  EXPECT_FALSE(forest->ownActive());
  EXPECT_FALSE(clouds->ownActive());
  EXPECT_EQ(eng::Shader::globalMaximumLevel(), 200);
  EXPECT_FLOAT_EQ(L_O_D::mul, 0.8f);
  EXPECT_TRUE(Weather::changeQuality);
}

TEST_F(GraphicQualityTest, AChangedSettingAppliesWithinOneFrame) {
  // Differs from the low-detail level of 200, so the checks for 250 prove that full detail takes
  // its level from this field.
  GraphicQuality::maxShadersLOD = 250;  // what the start-up probe found
  e->stepFrames(17);
  ASSERT_TRUE(quality->ready);
  EXPECT_EQ(eng::Shader::globalMaximumLevel(), 250);
  // Cleared by hand so that the check after the next change can only pass if that change raises
  // the flag again.
  Weather::changeQuality = false;  // the weather consumed it

  MUI_data::Set(eCheck::fogOff, true);
  e->step();
  EXPECT_FALSE(forest->ownActive());
  EXPECT_EQ(eng::Shader::globalMaximumLevel(), 200);
  EXPECT_TRUE(Weather::changeQuality);

  MUI_data::Set(eCheck::fogOff, false);
  e->step();
  EXPECT_TRUE(forest->ownActive());
  EXPECT_TRUE(clouds->ownActive());
  EXPECT_EQ(eng::Shader::globalMaximumLevel(), 250);
  EXPECT_FLOAT_EQ(L_O_D::mul, 1.0f);
}

TEST_F(GraphicQualityTest, OnlyWhatIsRegisteredIsTouched) {
  GraphicQuality::forest = nullptr;  // a mission over water
  eng::SceneObject* cirrus = eng::SceneObject::create("Cirrus");
  GraphicQuality::cirrus = cirrus;
  eng::destroy(clouds);  // registered, then removed with its scene
  e->step();
  MUI_data::Set(eCheck::fogOff, true);
  // Called directly, so the 17-frame wait does not matter here. It has to cope with a null forest
  // and with clouds that were registered and then destroyed, and still switch off cirrus.
  quality->Change();
  EXPECT_FALSE(cirrus->ownActive());
  EXPECT_TRUE(forest->ownActive()) << "no longer registered";
}

}  // namespace
