// The screen fade: the black frames and ramp of a fade-in, a fade-out, the query pop-ups wait
// on, scenes without a fade, the choice of loading hints, and the hint on the fade's texts and
// on a hint text of its own.
#include "screens/fade.hpp"

#include <gtest/gtest.h>

#include <set>

#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/math/random.hpp"
#include "engine/render/text_mesh.hpp"

namespace {

// Steps a test engine through small scenes held in memory and reads the fade through its static
// queries. One scene fades in when created, one starts clear and one has no fade at all. Fade,
// Player and Trl keep static state that outlives a scene, so it is cleared before and after each
// test. The hint tests fill the translation table themselves and set the mode and the number of
// finished missions, which together decide the hints that can be drawn.
class FadeTest : public ::testing::Test {
 protected:
  FadeTest() {
    Fade::resetStatics();
    Player::resetStatics();
    Trl::resetStatics();
    e.resources().registerMemory("Scenes/Faded.scene.json",
                                 R"({"objects":[{"id":1,"name":"MUI_Camera","components":[{"type":"Fade"}]}]})");
    e.resources().registerMemory(
        "Scenes/Still.scene.json",
        R"({"objects":[{"id":1,"name":"MUI_Camera","components":[{"type":"Fade","fadeInWhenCreated":false}]}]})");
    e.resources().registerMemory("Scenes/Empty.scene.json", R"({"objects":[{"id":1,"name":"Nothing"}]})");
  }
  // The engine member is destroyed only after this body, so the scene's objects still exist while
  // the statics are cleared.
  ~FadeTest() override {
    Fade::resetStatics();
    Player::resetStatics();
    Trl::resetStatics();
  }
  // Hints 0 to `count` - 1 in the translation table.
  static void hints(int count) {
    // Replaces the whole table, so no other hints exist. The initialized flag marks it as loaded,
    // which keeps these entries in use.
    std::unordered_map<std::string, std::string> table;
    for (int i = 0; i < count; ++i) table["tHint_" + std::to_string(i)] = "hint " + std::to_string(i);
    Trl::data = table;
    Trl::initialized = true;
  }
  eng::TestEngine e;
};

}  // namespace

// The fade holds black for 15 frames and then clears over two seconds. After 14 frames it is still
// at 1; one second later about half the ramp has run, so a value near 0.5 is expected, with room
// for the frame steps.
TEST_F(FadeTest, FadeInHoldsBlackThenClearsOverTwoSeconds) {
  ASSERT_TRUE(e.loadSceneNow("Faded"));
  EXPECT_TRUE(Fade::IsFadingIn());
  EXPECT_FALSE(Fade::IsFadingOut());
  EXPECT_FLOAT_EQ(Fade::GetVal(), 1.0f);
  e.stepFrames(14);
  EXPECT_FLOAT_EQ(Fade::GetVal(), 1.0f) << "still black";
  e.stepSeconds(1.0);
  EXPECT_TRUE(Fade::IsFadingIn());
  EXPECT_GT(Fade::GetVal(), 0.3f);
  EXPECT_LT(Fade::GetVal(), 0.7f);
  ASSERT_TRUE(e.stepUntil([] { return !Fade::IsFadingIn(); }, 100));
  EXPECT_FLOAT_EQ(Fade::GetVal(), 0.0f);
  // One more frame makes sure the finished fade stays at 0.
  e.step();
  EXPECT_FLOAT_EQ(Fade::GetVal(), 0.0f) << "hidden";
}

TEST_F(FadeTest, FadeOutRampsToBlack) {
  ASSERT_TRUE(e.loadSceneNow("Still"));
  EXPECT_FALSE(Fade::IsFadingIn());
  EXPECT_FLOAT_EQ(Fade::GetVal(), 0.0f);
  // The argument is the length in seconds, so half a second later the value is near 0.5.
  Fade::Out(1);
  EXPECT_TRUE(Fade::IsFadingOut());
  e.stepSeconds(0.5);
  EXPECT_NEAR(Fade::GetVal(), 0.5f, 0.05f);
  // IsFadingOut stays true for two frames after full black, so code that waits on it before
  // changing the scene does not cut in while the screen is still partly clear.
  ASSERT_TRUE(e.stepUntil([] { return !Fade::IsFadingOut(); }, 60));
  EXPECT_FLOAT_EQ(Fade::GetVal(), 1.0f) << "black, held two more frames";
}

// Out does not restart or skip the black frames of a running fade-in. 5 + 8 = 13 frames lie within
// the 15, so the screen is still black; 3 more make 16, and the ramp to black has just begun from
// 0.
TEST_F(FadeTest, FadeOutDuringTheBlackFramesHoldsThemFirst) {
  ASSERT_TRUE(e.loadSceneNow("Faded"));
  e.stepFrames(5);
  Fade::Out(1);
  EXPECT_TRUE(Fade::IsFadingOut());
  e.stepFrames(8);
  EXPECT_FLOAT_EQ(Fade::GetVal(), 1.0f);
  e.stepFrames(3);
  EXPECT_LT(Fade::GetVal(), 0.2f) << "then ramps out from clear";
}

// In and Out each log the message once, which makes 2. The three queries before them return false
// or 0 and add no message of their own.
TEST_F(FadeTest, WithoutAFadeEveryQueryIsQuiet) {
  ASSERT_TRUE(e.loadSceneNow("Empty"));
  EXPECT_FALSE(Fade::IsFadingIn());
  EXPECT_FALSE(Fade::IsFadingOut());
  EXPECT_FLOAT_EQ(Fade::GetVal(), 0.0f);
  Fade::Out(1);
  Fade::In(1);
  EXPECT_EQ(e.log().count("Add Fade Script to MUI_Camera object"), 2u);
}

// The number of finished missions is the number of hints open, with at least one: 0 missions leave
// hint 0, and 5 missions open hints 0 to 4. No scene is loaded, so ChangeHint has to work without
// a fade.
TEST_F(FadeTest, HintsOpenUpOnePerFinishedMission) {
  hints(31);
  Player::finishedMissions = 0;
  for (int i = 0; i < 20; ++i) {
    Fade::ChangeHint();
    EXPECT_EQ(Fade::text, "hint 0");
  }
  // Advanced mode is needed here, because basic mode would leave out hint 3.
  Player::SetAdvancedMode(true);
  Player::finishedMissions = 5;
  std::set<std::string> seen;
  // The choice is random; 200 draws from five hints make it practically impossible to miss one.
  for (int i = 0; i < 200; ++i) {
    Fade::ChangeHint();
    seen.insert(Fade::text);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"hint 0", "hint 1", "hint 2", "hint 3", "hint 4"}));
}

TEST_F(FadeTest, BasicModeSkipsTheAdvancedHints) {
  hints(31);
  Player::SetAdvancedMode(false);
  Player::finishedMissions = 5;
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    Fade::ChangeHint();
    seen.insert(Fade::text);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"hint 0", "hint 1", "hint 2", "hint 4"})) << "hint 3 moves on to hint 4";
}

// Hints 3 and 6 are both passed over in basic mode, so the table holds nothing to choose. The
// search has to end there and leave the text as it was.
TEST_F(FadeTest, NoEligibleHintKeepsTheText) {
  Trl::data = std::unordered_map<std::string, std::string>{{"tHint_3", "three"}, {"tHint_6", "six"}};
  Trl::initialized = true;
  Player::SetAdvancedMode(false);
  Fade::text = "before";
  Fade::ChangeHint();
  EXPECT_EQ(Fade::text, "before");
  Trl::data = std::unordered_map<std::string, std::string>{};
  // Hint numbers gathered from the earlier table are dropped, so the next call has to start from
  // the empty one.
  Fade::hintsNums.clear();
  Fade::ChangeHint();
  EXPECT_EQ(Fade::text, "before");
}

// ---- the loading hint on the fade's texts -----------------------------------------------------

namespace {

// A scene's interface camera with the fade, its hint text (cream) and the text's shadow (black).
constexpr const char* kHintScene = R"({"objects":[
  {"id":1,"name":"MUI_Camera","components":[{"type":"Fade","screen":{"ref":2,"component":"MeshRenderer"},
     "textM":{"ref":3,"component":"TextMesh"},"textS":{"ref":4,"component":"TextMesh"}}]},
  {"id":2,"name":"FadeScreen","parent":1,"active":false,"components":[{"type":"MeshFilter","mesh":"builtin:quad"},
     {"type":"MeshRenderer"}]},
  {"id":3,"name":"Hint","parent":2,"components":[{"type":"TextMesh","color":[0.9,0.8,0.7,1]},{"type":"TextRenderer"}]},
  {"id":4,"name":"Shadow","parent":2,"components":[{"type":"TextMesh","color":[0,0,0,1]},{"type":"TextRenderer"}]},
  {"id":5,"name":"Panel","components":[{"type":"TextMesh"},{"type":"TextRenderer"},
     {"type":"HintText","changeWhenShown":true}]}]})";

// Adds a scene whose fade has a hint text and a shadow. The two accessors go through
// Fade::instance on each call, so they need a loaded scene and follow the new fade after a scene
// change; a reference kept across a load would point to the old text.
class FadeHintTest : public FadeTest {
 protected:
  FadeHintTest() { e.resources().registerMemory("Scenes/Hinted.scene.json", kHintScene); }
  static const eng::TextMesh& hintText() { return *Fade::instance->textM; }
  static const eng::TextMesh& shadowText() { return *Fade::instance->textS; }
};

}  // namespace

TEST_F(FadeHintTest, TheHintChosenOnLeavingStaysUntilTheNextSceneHasCleared) {
  hints(5);
  Player::finishedMissions = 0;  // only the first hint
  ASSERT_TRUE(e.loadSceneNow("Hinted"));
  ASSERT_TRUE(e.stepUntil([] { return !Fade::IsFadingIn(); }, 200));
  // A fade-in shows whatever hint is current and draws none itself, so the first scene has an
  // empty text.
  EXPECT_EQ(hintText().text(), "") << "no hint was chosen yet";

  // Out draws the hint and writes it to both texts at once, before any frame is stepped.
  Fade::Out(1);
  EXPECT_EQ(Fade::text, "hint 0");
  EXPECT_EQ(hintText().text(), "hint 0");
  EXPECT_EQ(shadowText().text(), "hint 0");
  e.stepSeconds(0.5);
  // Only the alpha follows the fade; red, green and blue keep the values from the scene.
  EXPECT_NEAR(hintText().color().a, Fade::GetVal(), 1e-6f) << "the hint fades with the screen";
  EXPECT_NEAR(shadowText().color().a, Fade::GetVal(), 1e-6f);
  EXPECT_FLOAT_EQ(hintText().color().r, 0.9f) << "in its own colour";
  EXPECT_FLOAT_EQ(shadowText().color().r, 0.0f);
  ASSERT_TRUE(e.stepUntil([] { return !Fade::IsFadingOut(); }, 60));
  EXPECT_FLOAT_EQ(hintText().color().a, 1.0f);

  // The next scene: the same hint over 15 black frames in the text's own colour, then both clear.
  e.loadScene("Hinted");
  // Unlike loadSceneNow, loadScene takes effect with the next step. The hint survives the change
  // because Fade::text is static.
  e.step();
  ASSERT_TRUE(Fade::IsFadingIn());
  EXPECT_EQ(hintText().text(), "hint 0");
  // With the step above this makes 13 frames, still inside the 15 black ones.
  e.stepFrames(12);
  EXPECT_FLOAT_EQ(Fade::GetVal(), 1.0f);
  EXPECT_FLOAT_EQ(hintText().color().a, 1.0f);
  e.stepSeconds(1.0);
  EXPECT_GT(hintText().color().a, 0.2f);
  EXPECT_LT(hintText().color().a, 0.8f);
  EXPECT_NEAR(hintText().color().a, Fade::GetVal(), 1e-6f);
  ASSERT_TRUE(e.stepUntil([] { return !Fade::IsFadingIn(); }, 100));
  // The hint disappears through its alpha alone; the string stays in place.
  EXPECT_FLOAT_EQ(hintText().color().a, 0.0f);
  EXPECT_EQ(hintText().text(), "hint 0");
}

// A hint text copies the current hint when it is created, and with changeWhenShown draws a new one
// each time it is shown again.
TEST_F(FadeHintTest, AHintTextShowsTheCurrentHintAndAnotherWhenShownAgain) {
  hints(3);
  Player::SetAdvancedMode(true);
  Player::finishedMissions = 3;
  // Set before the load, since the panel reads it while the scene is being created.
  Fade::text = "carried over";
  ASSERT_TRUE(e.loadSceneNow("Hinted"));
  eng::SceneObject* panel = eng::SceneObject::find("Panel");
  ASSERT_NE(panel, nullptr);
  const eng::TextMesh& shown = *panel->getComponent<eng::TextMesh>();
  EXPECT_EQ(shown.text(), "carried over") << "created: the current hint as it is";
  std::set<std::string> seen;
  for (int i = 0; i < 60; ++i) {
    // Switching the object off and on counts as showing it again. The panel is compared with
    // Fade::text each time, so the draw has to change the shared hint and not just this panel.
    panel->setActive(false);
    panel->setActive(true);
    EXPECT_EQ(shown.text(), Fade::text);
    seen.insert(shown.text());
  }
  // The carried-over text is missing from the set, so even the first time the panel was shown
  // again it drew a new hint.
  EXPECT_EQ(seen, (std::set<std::string>{"hint 0", "hint 1", "hint 2"}));
}
