// Script lines that follow the game instead of fixed frames: "+N" frames after the line before,
// waits for an active object, a scene or a log line (and their real-time limit), taps on a
// scene object's collider, and the game's own lines taking their place among the others.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/layers.hpp"

using namespace eng;

namespace {

// Steps `frames` frames and returns the text typed in each frame that typed any.
std::map<std::int64_t, std::string> typedPerFrame(TestEngine& e, int frames) {
  std::map<std::int64_t, std::string> typed;
  for (int i = 0; i < frames; ++i) {
    e.step();
    if (!RawInput::typedText().empty()) typed[e.frame()] = RawInput::typedText();
  }
  return typed;
}

using Typed = std::map<std::int64_t, std::string>;

TEST(ScriptWaits, PlusNCountsFromTheFrameTheLineBeforeRanIn) {
  TestEngine e;
  e.stepFrames(3);
  // The first "+N" counts from the frame the script is loaded in; a numbered line keeps its
  // frame, and a "+N" after it counts from that frame even when written out of frame order.
  std::vector<ScriptCall> calls;
  std::vector<std::int64_t> callFrames;
  calls.push_back({5, {0, true}, [&] { callFrames.push_back(e.frame() + 1); }});
  ASSERT_TRUE(
      input::scripted().loadScriptText("+2 text a\n"
                                       "+3 text b\n"
                                       "+0 text c\n"
                                       "20 text d\n"
                                       "\n"  // the game's own line (+0) sits here
                                       "+1 text e\n"
                                       "12 text f\n",
                                       "chain.txt", nullptr, std::move(calls)));
  EXPECT_EQ(typedPerFrame(e, 25), (Typed{{5, "a"}, {8, "bc"}, {12, "f"}, {20, "d"}, {21, "e"}}));
  EXPECT_EQ(callFrames, std::vector<std::int64_t>{20}) << "the call runs in its place: with the line before it";
  EXPECT_EQ(input::scripted().scheduledCount(), 0u);
}

TEST(ScriptWaits, AWaitForAnActiveObjectHoldsEveryLaterLineUntilTheObjectIsActive) {
  TestEngine e;
  SceneObject* root = SceneObject::create("Root");
  SceneObject* panel = SceneObject::create("Panel");
  panel->transform().setParent(&root->transform(), false);
  SceneObject* button = SceneObject::create("Button");
  button->transform().setParent(&panel->transform(), false);
  panel->setActive(false);  // the button itself is active, but not in the hierarchy
  ASSERT_TRUE(
      input::scripted().loadScriptText("1 text x\n"
                                       "2 wait active Root/Panel/Button   # the menu's button\n"
                                       "+0 text a\n"
                                       "+2 text b\n"
                                       "3 text c\n",
                                       "active.txt"));
  EXPECT_EQ(typedPerFrame(e, 9), (Typed{{1, "x"}})) << "the numbered line after the wait is held as well";
  EXPECT_EQ(input::scripted().scheduledCount(), 4u);
  panel->setActive(true);
  // Released as frame 10 begins: the held lines due by then run in it, earlier frames first.
  EXPECT_EQ(typedPerFrame(e, 4), (Typed{{10, "ca"}, {12, "b"}}));
  EXPECT_EQ(input::scripted().scheduledCount(), 0u);
}

TEST(ScriptWaits, AWaitForASceneIgnoresCaseAndHoldsWhileASwitchIsPending) {
  TestEngine e;
  e.resources().registerMemory("Scenes/First.scene.json", R"({"objects":[{"id":1,"name":"A"}]})");
  e.resources().registerMemory("Scenes/Second.scene.json", R"({"objects":[{"id":1,"name":"B"}]})");
  ASSERT_TRUE(e.loadSceneNow("First"));
  ASSERT_TRUE(e.loadScene("Second"));
  // Still in "First" as the next frame begins, but leaving it: not released.
  ASSERT_TRUE(input::scripted().loadScriptText("+0 wait scene first\n+0 text leaving\n", "leave.txt"));
  ASSERT_TRUE(input::scripted().loadScriptText("+0 wait scene SECOND\n+0 text arrived\n", "arrive.txt"));
  e.step();  // frame 1 switches to Second at its end
  EXPECT_TRUE(RawInput::typedText().empty());
  ASSERT_EQ(e.world().sceneName(), "Second");
  e.step();
  EXPECT_EQ(RawInput::typedText(), "arrived") << "each script waits on its own";
  EXPECT_EQ(typedPerFrame(e, 5), Typed{}) << "the first script waits for a scene that is gone";
  EXPECT_EQ(input::scripted().scheduledCount(), 2u);
}

TEST(ScriptWaits, AWaitForALogLineCountsOnlyLinesWrittenSinceItStarted) {
  TestEngine e;
  ASSERT_TRUE(
      input::scripted().loadScriptText("3 wait log Contact #2 north timeout=20\n"
                                       "+1 text after\n",
                                       "log.txt"));
  e.step();
  log::info("Radar: Contact #2 north");  // before the wait's frame: does not count
  e.stepFrames(4);
  log::info("Radar: Contact #2 south");
  EXPECT_EQ(typedPerFrame(e, 3), Typed{});
  // From another thread, as the web client's lines may come.
  std::thread([] { log::info("Radar: Contact #2 north, 5 km"); }).join();
  const std::int64_t released = e.frame() + 1;
  EXPECT_EQ(typedPerFrame(e, 3), (Typed{{released + 1, "after"}})) << "released at the next frame, +1 after it";
  EXPECT_EQ(e.log().countLevel(LogLevel::Error), 0u);
}

TEST(ScriptWaits, AWaitThatTimesOutEndsTheRunWithExitCodeTwo) {
  TestEngine e;
  ASSERT_TRUE(
      input::scripted().loadScriptText("2 wait active Nowhere/ToBeSeen   timeout=0.2\n"
                                       "+0 text never\n"
                                       "+0 quit\n",
                                       "late.txt"));
  e.stepFrames(3);
  EXPECT_FALSE(e.engine().quitRequested()) << "a real-time limit, not a frame count";
  const auto begin = std::chrono::steady_clock::now();
  // The engine's own loop: it stops after the frame the wait gave up in.
  const std::int64_t ran = e.engine().run(10'000'000);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_LT(ran, 10'000'000);
  EXPECT_GE(seconds, 0.15);
  EXPECT_EQ(e.engine().exitCode(), ScriptedInputSource::kScriptFailedExitCode);
  EXPECT_EQ(e.engine().exitCode(), 2);
  EXPECT_EQ(e.log().count("Script wait timed out: 2 wait active Nowhere/ToBeSeen   timeout=0.2"), 1u);
  EXPECT_TRUE(RawInput::typedText().empty());
  EXPECT_EQ(input::scripted().scheduledCount(), 0u) << "nothing more of the script runs";
}

// An interface on the layer "MUI" drawn by an orthographic camera over a world camera that
// leaves the layer out, as the game's screens are made.
class ScriptClick : public ::testing::Test {
 protected:
  ScriptClick() {
    mui = nameToLayer("MUI");
    SceneObject* world = SceneObject::create("WorldCamera");
    Camera* worldCamera = world->addComponent<Camera>();
    worldCamera->cullingMask = ~LayerMask::of(mui);
    worldCamera->depth = 5;
    SceneObject* ui = SceneObject::create("UICamera");
    ui->transform().setPosition({1, 0, -10});
    uiCamera = ui->addComponent<Camera>();
    uiCamera->orthographic = true;
    uiCamera->orthographicSize = 5;
    uiCamera->cullingMask = LayerMask::of(mui);
    uiCamera->depth = 1;
    SceneObject* canvas = SceneObject::create("Canvas");
    button = SceneObject::create("Start Button");
    button->transform().setParent(&canvas->transform(), false);
    button->setLayer(mui);
    button->transform().setPosition({2, -1.5f, 3});
    button->transform().setLocalScale({2, 1, 1});
    auto* box = button->addComponent<BoxCollider>();
    box->setCenter({0.25f, 0, 0});  // the collider's centre is 0.5 right of the object
    box->setSize({1, 1, 0.1f});
  }
  // Where the collider's centre (2.5, -1.5) shows: the camera's 10 units of height fill the
  // screen's height, its x centre is at 1.
  [[nodiscard]] Vec2 expectedPixel() const {
    const float perUnit = static_cast<float>(Screen::height()) / 10.0f;
    return {static_cast<float>(Screen::width()) / 2 + 1.5f * perUnit,
            static_cast<float>(Screen::height()) / 2 - 1.5f * perUnit};
  }

  TestEngine e;
  int mui = 0;
  Camera* uiCamera = nullptr;
  SceneObject* button = nullptr;
};

TEST_F(ScriptClick, ATapGoesToTheColliderCentreAsTheInterfaceCameraSeesIt) {
  ASSERT_TRUE(
      input::scripted().loadScriptText("2 click Canvas/Start Button\n"
                                       "+1 click Canvas/Start Button\n"
                                       "+0 text after the second press\n",
                                       "tap.txt"));
  std::vector<std::int64_t> pressed, released, typedIn;
  for (int i = 0; i < 6; ++i) {
    e.step();
    if (RawInput::mousePressed(0)) {
      pressed.push_back(e.frame());
      EXPECT_NEAR(RawInput::mousePosition().x, expectedPixel().x, 0.01f);
      EXPECT_NEAR(RawInput::mousePosition().y, expectedPixel().y, 0.01f);
      RaycastHit hit;
      ASSERT_TRUE(
          Physics::raycast(uiCamera->screenPointToRay({RawInput::mousePosition().x, RawInput::mousePosition().y, 0}),
                           100, LayerMask::of(mui), &hit));
      EXPECT_EQ(hit.object(), button) << "the press lands on the button's collider";
    }
    if (RawInput::mouseReleased(0)) {
      released.push_back(e.frame());
      EXPECT_NEAR(RawInput::mousePosition().x, expectedPixel().x, 0.01f);
    }
    if (!RawInput::typedText().empty()) typedIn.push_back(e.frame());
  }
  // The second click was due in the frame the first one's release went out: it waits a frame,
  // so both are taps of their own.
  EXPECT_EQ(pressed, (std::vector<std::int64_t>{2, 4}));
  EXPECT_EQ(released, (std::vector<std::int64_t>{3, 5}));
  EXPECT_EQ(typedIn, std::vector<std::int64_t>{4}) << "a +N after a click counts from its press";
  EXPECT_FALSE(e.engine().quitRequested());
}

TEST(ScriptClickFails, AnInactiveOrMissingObjectEndsTheRunWithExitCodeTwo) {
  for (const char* path : {"Canvas/Hidden", "Canvas/Nothing"}) {
    TestEngine run;
    SceneObject* canvas = SceneObject::create("Canvas");
    SceneObject* hidden = SceneObject::create("Hidden");
    hidden->transform().setParent(&canvas->transform(), false);
    hidden->setActive(false);
    ASSERT_TRUE(input::scripted().loadScriptText(fmt::format("1 click {}\n+1 text never\n", path), "bad.txt"));
    run.stepFrames(3);
    EXPECT_EQ(run.log().count(fmt::format("Script click: no active object {}", path)), 1u) << path;
    EXPECT_TRUE(run.engine().quitRequested()) << path;
    EXPECT_EQ(run.engine().exitCode(), 2) << path;
    EXPECT_FALSE(RawInput::mouseHeld(0)) << path;
    EXPECT_TRUE(RawInput::typedText().empty()) << path;
    EXPECT_EQ(input::scripted().scheduledCount(), 0u) << path;
  }
}

}  // namespace
