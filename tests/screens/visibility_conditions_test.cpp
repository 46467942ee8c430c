// The visibility conditions of interface objects: the condition asked by callback with its
// remembered switches (nested conditions, hidden anchor markers, windows shown again), the
// language condition, the conditions that remove their object once, the token icons, the
// pulsing tutorial and damaged-plane markers with their dive-mode veto, and the blinking
// gamepad icon.
#include "screens/visibility_conditions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "core/premium.hpp"
#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "flight/visible_in_dive_mode.hpp"
#include "missions/tutorial.hpp"
#include "screens/message_box.hpp"
#include "screens/player_planes.hpp"
#include "ui/show_when_script_condition.hpp"

// A screen controller with condition callbacks whose answers the tests set.
class VisibilityTestCallbacks : public eng::Component {
  ENG_COMPONENT(VisibilityTestCallbacks, eng::Component)
 public:
  // The answer and the counter are static, so a test can set them before the scene creates the
  // controller. They also outlive a scene load, which is why resetAll clears them.
  static inline bool answer = false;
  static inline int asked = 0;
  void Condition_Answer(ShowWhenScriptConditionResult& r) {
    ++asked;
    r.ret = answer;
  }
  void Condition_Yes(ShowWhenScriptConditionResult& r) { r.ret = true; }
  void Condition_ParamIsOn(ShowWhenScriptConditionResult& r) { r.ret = r.param == "on"; }
};

// Conditions find these callbacks by the text given as callbackFunction in the scene. A name that
// is not registered here, such as Condition_Missing further down, stands for a callback that
// cannot answer.
ENG_REFLECT(VisibilityTestCallbacks) {
  t.message("Condition_Answer", &VisibilityTestCallbacks::Condition_Answer);
  t.message("Condition_Yes", &VisibilityTestCallbacks::Condition_Yes);
  t.message("Condition_ParamIsOn", &VisibilityTestCallbacks::Condition_ParamIsOn);
}

namespace {

// Career, tokens, switches, message box, shown plane, tutorial step and language are all static
// state. A new static that a condition reads has to be reset here as well, or one test's value
// leaks into the next.
void resetAll() {
  Player::resetStatics();
  Premium::resetStatics();
  MUI_data::resetStatics();
  MessageBox::resetStatics();
  PlayerPlanes::resetStatics();
  Tutorial::resetStatics();
  Trl::resetStatics();
  VisibilityTestCallbacks::answer = false;
  VisibilityTestCallbacks::asked = 0;
}

class VisibilityTest : public ::testing::Test {
 protected:
  // The engine member is built before this body runs and destroyed after the destructor's body.
  // Both resets therefore happen while the engine exists.
  VisibilityTest() { resetAll(); }
  ~VisibilityTest() override { resetAll(); }

  // Loads a scene made of the given object lines.
  bool load(const std::string& objects) {
    // The objects text is the inside of the JSON array, so callers join the objects with commas
    // and add no brackets. The same scene name is registered again on each call, which lets the
    // table tests load a fresh scene for every case.
    e.resources().registerMemory("Scenes/Vis.scene.json", R"({"objects":[)" + objects + "]}");
    return e.loadSceneNow("Vis");
  }
  // The object of that name, active or not, found below the scene's roots.
  eng::SceneObject* find(const std::string& name) {
    // The loop goes on to the other roots after a hit, so a match under a later root would replace
    // the first one. Names should be unique within a test scene.
    eng::SceneObject* found = nullptr;
    for (eng::SceneObject* root : e.world().roots())
      root->visit(true, [&](const eng::SceneObject& o) {
        // An object already marked for destruction counts as gone, so callers get null for it. The
        // const_cast is needed because the visitor hands out const references while the tests
        // change what they find.
        if (o.name() == name && !o.isBeingDestroyed()) found = const_cast<eng::SceneObject*>(&o);
        return found == nullptr;
      });
    return found;
  }
  // False comes back for a missing object, a missing renderer and a disabled one alike, so a test
  // that needs the object to exist has to check find() separately. Only the renderer's own flag is
  // read, whether or not the object is active.
  bool rendererOn(const std::string& name) {
    eng::SceneObject* o = find(name);
    return o && o->getComponent<eng::Renderer>() && o->getComponent<eng::Renderer>()->enabled();
  }
  bool colliderOn(const std::string& name) {
    eng::SceneObject* o = find(name);
    return o && o->getComponent<eng::Collider>() && o->getComponent<eng::Collider>()->enabled();
  }

  eng::TestEngine e;
};

// Objects with a renderer and a box collider.
std::string item(int id, const std::string& name, int parent, const std::string& extra = "") {
  // Parent 0 means no parent, so real ids start at 1. The extra text is placed straight after the
  // collider and must begin with a comma. item(3, "Label", 2) gives an object with id 3, parent 2
  // and just the renderer and the box collider.
  return R"({"id":)" + std::to_string(id) + R"(,"name":")" + name + R"(")" +
         (parent ? R"(,"parent":)" + std::to_string(parent) : std::string()) +
         R"(,"components":[{"type":"MeshRenderer"},{"type":"BoxCollider"})" + extra + "]}";
}

// The reference is fixed to id 1, so a scene using this helper must give that id to its
// controller, as kCallbacks does. Like item's extra text, both the result and the additional
// fields begin with a comma.
std::string condition(const std::string& callback, const std::string& more = "") {
  return R"(,{"type":"ShowWhenScriptCondition","callbackObject":{"ref":1},"callbackFunction":")" + callback + "\"" +
         more + "}";
}

constexpr const char* kCallbacks = R"({"id":1,"name":"Controller","components":[{"type":"VisibilityTestCallbacks"}]})";

}  // namespace

// ---- the condition asked by callback ----

TEST_F(VisibilityTest, AFalseConditionLeavesANestedTrueConditionVisible) {
  ASSERT_TRUE(load(std::string(kCallbacks) + "," + item(2, "Panel", 0, condition("Condition_Answer")) + "," +
                   item(3, "Label", 2) + "," + item(4, "Inner", 2, condition("Condition_Yes")) + "," +
                   item(5, "InnerChild", 4)));
  // No frame has run yet, so the question must have been asked during loading itself. The checks
  // below see the result of that creation-time test.
  EXPECT_GT(VisibilityTestCallbacks::asked, 0);
  for (const char* hidden : {"Panel", "Label"}) {
    EXPECT_FALSE(rendererOn(hidden)) << hidden;
    EXPECT_FALSE(colliderOn(hidden)) << hidden;
  }
  for (const char* shown : {"Inner", "InnerChild"}) {
    EXPECT_TRUE(rendererOn(shown)) << shown;
    EXPECT_TRUE(colliderOn(shown)) << shown;
  }

  // The answer turns true: the periodic test (every 0.2 s) restores what it switched off.
  VisibilityTestCallbacks::answer = true;
  // Half a second holds two full intervals of 0.2 s, so the new answer is picked up wherever the
  // interval stood when it changed.
  e.stepSeconds(0.5);
  for (const char* shown : {"Panel", "Label", "Inner", "InnerChild"}) EXPECT_TRUE(rendererOn(shown)) << shown;
}

TEST_F(VisibilityTest, AHiddenAnchorMarkerStaysOffWhenTheConditionTurnsTrue) {
  ASSERT_TRUE(load(std::string(kCallbacks) + "," + item(2, "Panel", 0, condition("Condition_Answer")) + "," +
                   item(3, "Anchor", 2, R"(,{"type":"MUI_setup_Anchor","hideOnStart":true})") + "," +
                   item(4, "FreeAnchor", 2, R"(,{"type":"MUI_setup_Anchor","hideOnStart":false})")));
  // The condition has hidden this marker along with the rest of the panel. That makes its return
  // below a real counterpart to the anchor with hideOnStart, which stays dark.
  EXPECT_FALSE(rendererOn("FreeAnchor"));
  VisibilityTestCallbacks::answer = true;
  e.stepSeconds(0.5);
  EXPECT_TRUE(rendererOn("Panel"));
  EXPECT_FALSE(rendererOn("Anchor")) << "the marker mesh never shows";
  EXPECT_TRUE(colliderOn("Anchor")) << "only its renderer is held back";
  EXPECT_TRUE(rendererOn("FreeAnchor"));
}

TEST_F(VisibilityTest, AWindowShownAgainUnderAFalseConditionHidesWhatIsOnNow) {
  ASSERT_TRUE(load(std::string(kCallbacks) + "," + item(2, "Window", 0, condition("Condition_Answer")) + "," +
                   item(3, "Text", 2) + "," + item(4, "Gone", 2)));
  auto* cond = find("Window")->getComponent<ShowWhenScriptCondition>();
  ASSERT_NE(cond, nullptr);
  // The three remembered renderers belong to Window, Text and Gone. The condition counts its own
  // object too.
  EXPECT_EQ(cond->switchedOff.renderers.size(), 3u);

  // While hidden, one item is destroyed and a new one added.
  eng::destroy(find("Gone"));
  // A frame passes so that the destruction is complete before the window is opened again.
  e.step();
  eng::SceneObject* added = eng::SceneObject::create("Added");
  // Only a renderer is added, no collider. This is why the two counts below differ: renderers of
  // Window, Text and Added make 3, colliders of Window and Text make 2.
  added->addComponent<eng::MeshRenderer>();
  added->transform().setParent(&find("Window")->transform(), false);

  // Switching the object off and on makes the condition decide again at once, without waiting for
  // the periodic test. The answer is still false here, so it has to collect the switched-off parts
  // anew.
  find("Window")->setActive(false);
  find("Window")->setActive(true);
  EXPECT_FALSE(rendererOn("Window"));
  EXPECT_FALSE(rendererOn("Text"));
  EXPECT_FALSE(rendererOn("Added")) << "what is on at the re-opening is hidden too";
  EXPECT_EQ(cond->switchedOff.renderers.size(), 3u) << "the destroyed item is forgotten, the new one remembered";
  EXPECT_EQ(cond->switchedOff.colliders.size(), 2u);

  VisibilityTestCallbacks::answer = true;
  e.stepSeconds(0.5);
  for (const char* shown : {"Window", "Text", "Added"}) EXPECT_TRUE(rendererOn(shown)) << shown;
  // Once the parts are restored the memory must be empty. Leftover entries would be switched on
  // again later, even if something else had hidden them in the meantime.
  EXPECT_TRUE(cond->switchedOff.renderers.empty());
}

TEST_F(VisibilityTest, WithoutAnAnswerTheObjectIsHiddenOrDestroyed) {
  struct Case {
    const char* what;
    std::string condition;
    bool destroyed;
    bool shown;
  };
  // A missing callback or callback object counts as a false answer: the target is hidden, or
  // destroyed when destroyIfNotShow is set. The parameter cases show that callbackParam reaches
  // the callback unchanged, since only "on" is answered with true.
  const Case cases[] = {
      {"unknown callback", condition("Condition_Missing"), false, false},
      {"no callback object", R"(,{"type":"ShowWhenScriptCondition","callbackFunction":"Condition_Yes"})", false, false},
      {"unknown callback, destroy", condition("Condition_Missing", R"(,"destroyIfNotShow":true)"), true, false},
      {"parameter on", condition("Condition_ParamIsOn", R"(,"callbackParam":"on")"), false, true},
      {"parameter off", condition("Condition_ParamIsOn", R"(,"callbackParam":"off")"), false, false},
      {"true, destroy", condition("Condition_Yes", R"(,"destroyIfNotShow":true)"), false, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(load(std::string(kCallbacks) + "," + item(2, "Target", 0, c.condition))) << c.what;
    e.step();
    // Both sides are truth values, so this one line checks that the target is gone when it should
    // be and still there when it should not. The renderer is looked at only for a target that
    // stays, because rendererOn is false for a missing object too.
    EXPECT_EQ(find("Target") == nullptr, c.destroyed) << c.what;
    if (!c.destroyed) {
      EXPECT_EQ(rendererOn("Target"), c.shown) << c.what;
    }
  }
}

TEST_F(VisibilityTest, AConditionAsksAControllerListedLaterInTheScene) {
  // Objects wake in file order; the controller below must already answer the creation-time test.
  ASSERT_TRUE(load(item(2, "Target", 0, condition("Condition_Yes", R"(,"destroyIfNotShow":true)")) + "," + kCallbacks));
  // With destroyIfNotShow a failed first question could not be made good later, as the target
  // would be gone after this frame. Its survival shows that the controller answered in time.
  e.step();
  ASSERT_NE(find("Target"), nullptr);
  EXPECT_TRUE(rendererOn("Target"));
}

TEST_F(VisibilityTest, ThePeriodicTestWaitsForTheDelay) {
  ASSERT_TRUE(load(std::string(kCallbacks) + "," +
                   item(2, "Target", 0, condition("Condition_Answer", R"(,"checkDelaySec":1.5)"))));
  // The creation-time test has already hidden the target with the answer false, and the delay does
  // not hold that test back. After 1.0 s the delay of 1.5 s is still running; after 2.0 s in total
  // it has passed and the true answer takes effect.
  VisibilityTestCallbacks::answer = true;
  e.stepSeconds(1.0);
  EXPECT_FALSE(rendererOn("Target")) << "no periodic test within the delay";
  e.stepSeconds(1.0);
  EXPECT_TRUE(rendererOn("Target"));
}

// ---- language ----

TEST_F(VisibilityTest, LanguageConditionIgnoresCaseAndCanBeReversed) {
  struct Case {
    const char* language;
    bool reverse;
    bool shown;
  };
  // The scene lists "zh" and "KO", so ZH matches in spite of its case. ZHT does not, which shows
  // that the whole code is compared and not just its beginning. The last two cases swap the
  // outcome through reverseShowCondition.
  const Case cases[] = {{"ZH", false, true},   {"KO", false, true}, {"EN", false, false},
                        {"ZHT", false, false}, {"ZH", true, false}, {"EN", true, true}};
  for (const Case& c : cases) {
    Trl::initialized = true;
    Trl::current = c.language;
    // The child carries a box and a sphere collider. colliderOn asks for the base type and has to
    // meet the box, which item() lists first, while the sphere is fetched by its own type. The two
    // checks can then give different results.
    ASSERT_TRUE(load(item(1, "Text", 0,
                          std::string(R"(,{"type":"ShowLanguageCondition","showForLanguage":["zh","KO"],)") +
                              R"("reverseShowCondition":)" + (c.reverse ? "true" : "false") + "}") +
                     "," + item(2, "Child", 1, R"(,{"type":"SphereCollider"})")));
    e.step();
    EXPECT_EQ(rendererOn("Text"), c.shown) << c.language << " reversed " << c.reverse;
    EXPECT_EQ(rendererOn("Child"), c.shown) << c.language << " reversed " << c.reverse;
    EXPECT_EQ(colliderOn("Child"), c.shown) << "box colliders follow";
    EXPECT_TRUE(find("Child")->getComponent<eng::SphereCollider>()->enabled()) << "sphere colliders are left alone";
  }
}

TEST_F(VisibilityTest, ALanguageLaidInTheSameFrameIsSeenAtTheFirstLateUpdate) {
  Trl::initialized = true;
  Trl::current = "EN";
  ASSERT_TRUE(load(item(1, "Text", 0, R"(,{"type":"ShowLanguageCondition","showForLanguage":["de"]})")));
  // The decision made while loading used EN, so the text starts hidden. The language changes
  // before the first frame, and the late update of that frame has to overrule the earlier
  // decision.
  EXPECT_FALSE(rendererOn("Text"));
  Trl::current = "DE";
  e.step();
  EXPECT_TRUE(rendererOn("Text"));

  Trl::current = "EN";
  ASSERT_TRUE(load(
      item(1, "Text", 0, R"(,{"type":"ShowLanguageCondition","showForLanguage":["de"],"destroyIfNotShow":true})")));
  e.step();
  EXPECT_EQ(find("Text"), nullptr);
}

// ---- conditions that act once ----

TEST_F(VisibilityTest, RemovingConditionsDecideOnceFromTheCareer) {
  // Being kept and being active are separate results: a condition may delete its object or merely
  // deactivate it. For a deleted object the active value is not checked.
  struct Case {
    const char* what;
    std::string component;
    std::function<void()> setup;
    bool kept;
    bool active;
  };
  const auto advanced = [] { Player::SetAdvancedMode(true); };
  const auto basic = [] { Player::SetAdvancedMode(false); };
  const auto ger = [] { Player::nation = eNation::ger; };
  // The step is captured by value in a second lambda, so each table row carries its own setup to
  // be run later.
  const auto tutorial = [](int s) { return [s] { Tutorial::step = s; }; };
  const auto flag = [](bool on) { return [on] { MUI_data::Set(eCheck::showSubtitles, on); }; };
  // The flag rows work only while check 9 in the scene text is the same switch that flag() sets
  // through eCheck::showSubtitles. If that enum is renumbered, these rows must follow. The
  // tutorial rows test the border: with step 20, an object is removed at 19 and kept at 20.
  const Case cases[] = {
      {"advanced only, advanced", R"({"type":"ShowWhenAdvancedMode"})", advanced, true, true},
      {"advanced only, basic", R"({"type":"ShowWhenAdvancedMode"})", basic, true, false},
      {"advanced only, basic, destroy", R"({"type":"ShowWhenAdvancedMode","destroyIfNotShow":true})", basic, false,
       false},
      {"basic only, basic", R"({"type":"ShowWhenBasicMode"})", basic, true, true},
      {"basic only, advanced", R"({"type":"ShowWhenBasicMode"})", advanced, true, false},
      {"nation ger, ger", R"({"type":"DeleteIfNotNation","nation":"ger"})", ger, true, true},
      {"nation en, ger", R"({"type":"DeleteIfNotNation","nation":"en"})", ger, false, false},
      {"nation en at start, ger", R"({"type":"DeleteIfNotNation","nation":"en","onCreated":false,"onStart":true})", ger,
       false, false},
      {"nations us ger, ger", R"({"type":"DeleteIfNotNations","nations":["us","ger"]})", ger, true, true},
      {"nations us en, ger", R"({"type":"DeleteIfNotNations","nations":["us","en"]})", ger, false, false},
      {"tutorial below 20, at 19", R"({"type":"HideWhentutorialBelow","step":20})", tutorial(19), false, false},
      {"tutorial below 20, at 20", R"({"type":"HideWhentutorialBelow","step":20})", tutorial(20), true, true},
      {"flag on", R"({"type":"DeleteWhenCheck","check":9})", flag(true), false, false},
      {"flag off", R"({"type":"DeleteWhenCheck","check":9})", flag(false), true, true},
      {"notChecked, flag off", R"({"type":"DeleteWhenCheck","check":9,"notChecked":true})", flag(false), false, false},
      {"notChecked, flag on", R"({"type":"DeleteWhenCheck","check":9,"notChecked":true})", flag(true), true, true},
      {"premium mission", R"({"type":"ShowIfPremiunMission"})", [] {}, true, true},
  };
  for (const Case& c : cases) {
    // The order matters: clear what the previous row left behind, then set up the career, then
    // load. Some of these conditions decide as soon as they are created, so a setup after loading
    // would come too late for them.
    resetAll();
    c.setup();
    ASSERT_TRUE(
        load(R"({"id":1,"name":"Root"},{"id":2,"name":"Target","parent":1,"components":[)" + c.component + "]}"))
        << c.what;
    e.stepFrames(2);
    eng::SceneObject* target = find("Target");
    EXPECT_EQ(target != nullptr, c.kept) << c.what;
    if (target) {
      // The object's own flag is read, so the result does not depend on whether its parent is
      // active.
      EXPECT_EQ(target->ownActive(), c.active) << c.what;
    }
  }
}

TEST_F(VisibilityTest, NationConditionsRemoveThemselvesWhenTheyKeepTheObject) {
  Player::nation = eNation::rus;
  // A and B decide at creation and then have nothing left to do, so the component goes and the
  // object stays. C has creation switched off and does not ask for the start, so it never reaches
  // a decision and keeps its component.
  ASSERT_TRUE(load(R"({"id":1,"name":"A","components":[{"type":"DeleteIfNotNation","nation":"rus"}]},
                      {"id":2,"name":"B","components":[{"type":"DeleteIfNotNations","nations":["rus"]}]},
                      {"id":3,"name":"C","components":[{"type":"DeleteIfNotNation","nation":"rus","onCreated":false}]})"));
  e.stepFrames(2);
  EXPECT_EQ(find("A")->getComponent<DeleteIfNotNation>(), nullptr);
  EXPECT_EQ(find("B")->getComponent<DeleteIfNotNations>(), nullptr);
  EXPECT_NE(find("C")->getComponent<DeleteIfNotNation>(), nullptr) << "asked to decide at neither moment";
}

TEST_F(VisibilityTest, NationSwitchTouchesOnlyTheOwnRendererAndCollider) {
  // The flag lists jap and us. The first round starts with a listed nation and the second with an
  // unlisted one, so the re-enabling below is tested in both directions.
  for (eNation n : {eNation::jap, eNation::en}) {
    Player::nation = n;
    ASSERT_TRUE(
        load(item(1, "Flag", 0, R"(,{"type":"ShowWhenNation","nations":["jap","us"]})") + "," + item(2, "Child", 1)));
    const bool listed = n == eNation::jap;
    EXPECT_EQ(rendererOn("Flag"), listed);
    EXPECT_EQ(colliderOn("Flag"), listed);
    EXPECT_TRUE(rendererOn("Child"));

    // Each enabling decides again.
    Player::nation = listed ? eNation::en : eNation::us;
    find("Flag")->setActive(false);
    find("Flag")->setActive(true);
    // The nation was changed to the opposite case: from jap to en the flag must go dark, from en
    // to us it must come back. A decision taken only once would fail in both rounds.
    EXPECT_EQ(rendererOn("Flag"), !listed);
  }
}

// ---- token icons ----

TEST_F(VisibilityTest, TokenIconsShowOneFrameAfterEnablingWhenNoTokenOfTheirRangeIsHeld) {
  struct Case {
    std::vector<eToken> held;
    bool baseShown;
    bool missionShown;
  };
  // Each icon looks only at its own range of tokens. An upgrade hides the base icon alone and
  // callBombers the mission icon alone, while the pair useKamikaze and healAll hides both. With no
  // tokens held, both icons show.
  const Case cases[] = {{{}, true, true},
                        {{eToken::upgrade}, false, true},
                        {{eToken::callBombers}, true, false},
                        {{eToken::useKamikaze, eToken::healAll}, false, false},
                        {{eToken::learnSkill}, false, true}};
  for (const Case& c : cases) {
    resetAll();
    for (eToken t : c.held) Premium::AddToken(t);
    ASSERT_TRUE(load(R"({"id":1,"name":"Base","components":[{"type":"MeshRenderer"},{"type":"ShowIfNoBaseTokens"}]},
                        {"id":2,"name":"Mission","components":[{"type":"MeshRenderer"},{"type":"ShowIfNoMissionTokens"}]})"));
    // Both renderers are still on after loading, even in the cases that will hide them. The next
    // frame brings the decision, so checking the final state without that step would give the
    // wrong result.
    EXPECT_TRUE(rendererOn("Base") && rendererOn("Mission")) << "not decided in the enabling frame";
    e.step();
    EXPECT_EQ(rendererOn("Base"), c.baseShown) << c.held.size();
    EXPECT_EQ(rendererOn("Mission"), c.missionShown) << c.held.size();
  }
}

// ---- pulsing markers ----

namespace {

constexpr const char* kBox = R"({"id":90,"name":"Box","components":[{"type":"MessageBox"}]})";

// The tree is Marker with the children Child and Hidden, and Grandchild below Child; Hidden starts
// inactive. Ids 1 to 4 and 90 are taken, so anything put in front needs other ids. Unlike item's
// extra text, the component is given without a leading comma, which is added here.
std::string marker(const std::string& component) {
  return std::string(kBox) + "," + item(1, "Marker", 0, "," + component) + "," + item(2, "Child", 1) +
         R"(,{"id":3,"name":"Hidden","parent":1,"active":false,"components":[{"type":"MeshRenderer"}]})" + "," +
         item(4, "Grandchild", 2);
}

}  // namespace

TEST_F(VisibilityTest, TutorialMarkerFollowsItsStepAndTheMessageBox) {
  struct Case {
    int step;
    bool boxOpen;
    bool kept;
    bool shown;
  };
  // A marker for step 20 shows at exactly 20 and is hidden at 19 and 25, but is deleted at 26. In
  // the last row the step is also 26, yet the open message box keeps the marker alive, merely
  // hidden.
  const Case cases[] = {{20, false, true, true},   {19, false, true, false}, {25, false, true, false},
                        {26, false, false, false}, {20, true, true, false},  {26, true, true, false}};
  for (const Case& c : cases) {
    resetAll();
    Tutorial::step = c.step;
    ASSERT_TRUE(load(marker(R"({"type":"ShowWhenTutorial","step":20})")));
    // The box is opened after loading because its instance is available only once the scene
    // exists. The rows without an open box rely on it being inactive after loading.
    if (c.boxOpen) MessageBox::instance->object().setActive(true);
    e.stepFrames(3);
    EXPECT_EQ(find("Marker") != nullptr, c.kept) << c.step << " box " << c.boxOpen;
    if (!c.kept) continue;
    for (const char* name : {"Marker", "Child", "Grandchild"}) {
      EXPECT_EQ(rendererOn(name), c.shown) << name << " at " << c.step << " box " << c.boxOpen;
      EXPECT_EQ(colliderOn(name), c.shown) << name << " at " << c.step << " box " << c.boxOpen;
    }
    EXPECT_EQ(find("Hidden")->getComponent<eng::Renderer>()->enabled(), c.shown) << "inactive parts too";
  }
}

TEST_F(VisibilityTest, TutorialsMarkerWatchesItsStepsAndItsBlockers) {
  struct Case {
    int step;
    bool blockerActive;
    bool kept;
    bool shown;
  };
  // Step 21 lies between the two listed steps and is hidden, so the steps are single values and
  // not a range. At 30, equal to deleteStep, the marker is hidden but kept; it is deleted only
  // past that, at 31. An active blocker hides it even at a listed step.
  const Case cases[] = {{22, false, true, true}, {20, false, true, true},  {21, false, true, false},
                        {22, true, true, false}, {30, false, true, false}, {31, false, false, false}};
  for (const Case& c : cases) {
    resetAll();
    Tutorial::step = c.step;
    ASSERT_TRUE(load(std::string(R"({"id":80,"name":"Blocker","active":)") + (c.blockerActive ? "true" : "false") +
                     "}," +
                     marker(R"({"type":"ShowWhenTutorials","steps":[20,22],"deleteStep":30,)"
                            R"("hideIfObjectActive":[{"ref":80}]})")));
    MessageBox::instance->object().setActive(true);  // does not matter to this marker
    e.stepFrames(3);
    EXPECT_EQ(find("Marker") != nullptr, c.kept) << c.step;
    if (c.kept) {
      EXPECT_EQ(rendererOn("Grandchild"), c.shown) << c.step << " blocker " << c.blockerActive;
    }
  }
}

TEST_F(VisibilityTest, TutorialMarkerAndDiveModeRuleHideEachOthersItems) {
  // The dive-mode rule on the marker's parent hides its items outside dive mode: a marker that
  // shows them hands them over and they go dark again.
  Tutorial::step = 20;
  ASSERT_TRUE(load(R"({"id":5,"name":"Hud","components":[{"type":"VisibleInDiveMode","show":true}]},)" +
                   item(1, "Marker", 5, R"(,{"type":"ShowWhenTutorial","step":20})")));
  e.stepFrames(3);
  auto* m = find("Marker")->getComponent<ShowWhenTutorial>();
  // The marker itself considers its items shown, so the dark renderer and collider below can only
  // be the work of the dive-mode rule.
  EXPECT_FALSE(m->hidden);
  EXPECT_FALSE(rendererOn("Marker"));
  EXPECT_FALSE(colliderOn("Marker"));

  // The other way round: outside dive mode a rule for the plain view shows its items, but the
  // hidden marker keeps them dark.
  Tutorial::step = 21;
  ASSERT_TRUE(load(R"({"id":5,"name":"Hud","components":[{"type":"VisibleInDiveMode","show":false}]},)" +
                   item(1, "Marker", 5, R"(,{"type":"ShowWhenTutorial","step":20})") + "," + item(2, "Other", 5)));
  e.stepFrames(3);
  // The veto below means something only if the marker is really hiding, so the test stops here if
  // it is not.
  ASSERT_TRUE(find("Marker")->getComponent<ShowWhenTutorial>()->hidden);
  auto* dive = find("Hud")->getComponent<VisibleInDiveMode>();
  dive->lastEnable = false;  // as if dive mode just ended
  e.step();
  EXPECT_FALSE(rendererOn("Marker")) << "the hidden marker vetoes";
  EXPECT_TRUE(rendererOn("Other")) << "items without a marker come back";
}

TEST_F(VisibilityTest, DamagedPlaneMarkerPulsesAndHidesUnderAMessageBox) {
  // The test keeps its own pointer to the plane that PlayerPlanes shows. Changes of state further
  // down therefore reach the marker without assigning the plane again.
  auto plane = std::make_shared<PlayerPlane>("Test");
  plane->state = ePlaneState::damaged;
  PlayerPlanes::playerPlane = plane;
  ASSERT_TRUE(load(marker(R"({"type":"ShowWhenCurrentPlaneDamaged"})")));
  e.step();
  EXPECT_TRUE(rendererOn("Marker"));
  EXPECT_TRUE(rendererOn("Child"));
  EXPECT_TRUE(colliderOn("Grandchild"));

  // The scale swings between 0.8 and 1.2 of its own, a full swing about every 2.1 s.
  float lo = 10, hi = 0;
  for (int i = 0; i < 66; ++i) {
    e.step();
    const float s = find("Marker")->transform().localScale().x;
    lo = std::min(lo, s);
    hi = std::max(hi, s);
  }
  EXPECT_NEAR(lo, 0.8f, 0.02f);
  EXPECT_NEAR(hi, 1.2f, 0.02f);

  MessageBox::instance->object().setActive(true);
  e.stepFrames(4);
  EXPECT_FALSE(rendererOn("Marker"));
  EXPECT_FALSE(rendererOn("Child"));
  // The reach differs by kind of part: renderers are taken from the marker and its direct
  // children, colliders from deeper levels as well. This is why the grandchild loses its collider
  // but keeps its picture.
  EXPECT_TRUE(rendererOn("Grandchild")) << "renderers below the direct children are not its";
  EXPECT_FALSE(colliderOn("Grandchild"));
  EXPECT_FLOAT_EQ(find("Marker")->transform().localScale().x, 1.0f) << "a hidden marker rests at its own size";

  // The box is closed first, so that from here on the state of the plane is the only reason for
  // the marker to stay hidden.
  MessageBox::instance->object().setActive(false);
  for (ePlaneState state : {ePlaneState::fly, ePlaneState::stayInBase}) {
    plane->state = state;
    e.stepFrames(4);
    EXPECT_FALSE(rendererOn("Marker"));
  }
  // The state goes back to damaged so that the missing plane is the only thing left that can hide
  // the marker. The local pointer still holds the plane; only the one in PlayerPlanes is dropped.
  plane->state = ePlaneState::damaged;
  PlayerPlanes::playerPlane.reset();
  e.stepFrames(4);
  EXPECT_FALSE(rendererOn("Marker")) << "no plane shown";
}

// ---- gamepad icon ----

TEST_F(VisibilityTest, ActionIconBlinksAtItsStepsAndGetsItsLookBack) {
  Tutorial::step = 33;
  ASSERT_TRUE(load(R"({"id":1,"name":"Button","components":[{"type":"ControllerSelectable"},
       {"type":"AnimateActionIconWhenTutorials","steps":[33],"controllerSelectable":{"ref":1,"component":"ControllerSelectable"},
        "blinkColor":[1,0,0,1],"blinkScale":[2,2,2],"stopIfObjectActive":[{"ref":3}]}]},
     {"id":2,"name":"Icon","components":[{"type":"TextMesh"}]},
     {"id":3,"name":"Stop","active":false})"));
  auto* anim = find("Button")->getComponent<AnimateActionIconWhenTutorials>();
  auto* text = find("Icon")->getComponent<eng::TextMesh>();
  // The icon starts blue with no red at all, while the blink colour is pure red. Any red measured
  // below must therefore come from the blinking.
  text->setColor(eng::Color{0, 0, 1, 1});
  // The icon is handed over by hand here, in place of the controller element that the component
  // refers to. The component must find the text mesh on it, as the next check confirms.
  anim->OnIconCreated(*find("Icon"));
  ASSERT_EQ(anim->icon.get(), text);

  bool changed = false;
  for (int i = 0; i < 20; ++i) {
    e.step();
    // The result is kept once it is true, because the colour swings and may be back near blue in
    // the last of the 20 frames.
    changed = changed || text->color().r > 0.1f;
  }
  EXPECT_TRUE(anim->animating);
  EXPECT_TRUE(changed) << "the colour moves towards the blink colour";

  find("Stop")->setActive(true);
  e.step();
  EXPECT_FALSE(anim->animating);
  // The look must be restored exactly, not just approximately: the colour is compared for
  // equality, though the blinking was interrupted at an arbitrary point.
  EXPECT_EQ(text->color(), (eng::Color{0, 0, 1, 1}));
  EXPECT_FLOAT_EQ(text->transform().localScale().x, 1.0f);

  find("Stop")->setActive(false);
  e.stepFrames(5);
  // An active stop object only pauses the blinking. The component stays enabled and starts again
  // by itself once the object is inactive and the step still matches.
  EXPECT_TRUE(anim->animating);
  Tutorial::step = 100;
  e.step();
  // Here the component disables itself, unlike with the stop object, so it will not resume by
  // itself. The original colour has to be put back before that, since no later update of the
  // component would do it.
  EXPECT_FALSE(anim->enabled()) << "stops for good once the tutorial is finished";
  EXPECT_EQ(text->color(), (eng::Color{0, 0, 1, 1}));
}
