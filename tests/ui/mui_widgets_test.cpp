// Widgets: the three check boxes (looks, flags, callbacks, the exclusive pair), the dialog
// panel's index rules, both sliders (the margin cases, stored and custom values, callbacks, the
// follow step, a real drag through the dispatcher), the paged text (25 lines by 12, blank
// edges, wrapping, the buttons), the pulse and blink against a paused game, and the show/hide
// components.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "core/pause_manager.hpp"
#include "core/trl.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/world.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_message.hpp"
#include "ui/mui_text.hpp"
#include "ui/mui_widgets.hpp"
#include "ui/mui_widgets_slider.hpp"
#include "ui/ui_test_support.hpp"

using eng::Vec3;

namespace {

// Records what the widgets send back to their screen.
class WidgetsTestProbe : public eng::Component {
  ENG_COMPONENT(WidgetsTestProbe, eng::Component)
 public:
  // Keeps the messages in the order they arrive, so a test can compare the whole sequence and
  // notice an extra or a missing one.
  std::vector<std::string> got;
  bool lastBool = false;
  float lastFloat = 0;
  CloudSave_Checkbox* lastBox = nullptr;
  // Counted apart from `got`, because the dialog test reads it on a text object, where it tells
  // whether the text was asked to wrap itself.
  int breakNow = 0;

  void TakeBool(bool v) { lastBool = v, got.push_back(v ? "true" : "false"); }
  void TakeFloat(float v) { lastFloat = v, got.push_back("float"); }
  void TakeBox(CloudSave_Checkbox* b) { lastBox = b, got.push_back("box"); }
  void BreakNow() { ++breakNow; }
};

// The widgets name their receiver method by string, so a method can be reached only under a name
// registered here. A name left out, such as "Nobody" in the tests below, finds no receiver.
ENG_REFLECT(WidgetsTestProbe) {
  t.message("TakeBool", &WidgetsTestProbe::TakeBool);
  t.message("TakeFloat", &WidgetsTestProbe::TakeFloat);
  t.message("TakeBox", &WidgetsTestProbe::TakeBox);
  t.message("BreakNow", &WidgetsTestProbe::BreakNow);
}

// Stands in for a clipped scroll area, which the widgets reach by type name only: it counts
// the contents changes it is told about.
class ClippedAreaStandIn : public eng::Component {
  ENG_COMPONENT(ClippedAreaStandIn, eng::Component)
 public:
  int changes = 0;
  void ContentsChanged() { ++changes; }
};
// Written out by hand so that the type is registered as "MUI_ClippedScroll" instead of under its
// C++ name; the check boxes look the area up by that string. The local static is built once, on
// the first call.
const eng::TypeInfo& ClippedAreaStandIn::staticType() {
  static const eng::TypeInfo info = eng::buildType<ClippedAreaStandIn>("MUI_ClippedScroll");
  return info;
}
void ClippedAreaStandIn::reflect(eng::TypeBuilder<ClippedAreaStandIn>& t) {
  t.message("ContentsChanged", &ClippedAreaStandIn::ContentsChanged);
}

class Widgets : public uitest::UiTest {
 protected:
  // The settings are initialised before a test body runs, since the tests rely on their defaults:
  // autoFire off, showSubtitles on, virtualJoystickSize 0.5.
  Widgets() {
    MUI_data::Init();
    target = eng::SceneObject::create("Target");
    probe = target->addComponent<WidgetsTestProbe>();
  }
  // An object drawn with `look`, as a check box is authored: showing its on look.
  eng::SceneObject* drawn(const std::string& name, const std::shared_ptr<eng::Material>& look) {
    eng::SceneObject* o = eng::SceneObject::create(name);
    o->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
    o->addComponent<eng::MeshRenderer>()->setSharedMaterial(look);
    return o;
  }
  // Returns the bare pointer, to be compared with `on.get()` or `off.get()`. The object needs a
  // renderer, which drawn() gives it.
  static eng::Material* shown(const eng::SceneObject* o) {
    return o->getComponent<eng::Renderer>()->sharedMaterial().get();
  }
  // Sends the click straight to the object, so these tests need neither a camera nor a collider.
  // The path from the pointer to the message is covered by the drag test.
  void click(eng::SceneObject* o) { eng::sendMessage(*o, mui_msg::Click); }

  // Both materials use the same shader name, so the looks differ by identity alone and the tests
  // compare pointers.
  std::shared_ptr<eng::Material> on = std::make_shared<eng::Material>("UI/Unlit");
  std::shared_ptr<eng::Material> off = std::make_shared<eng::Material>("UI/Unlit");
  eng::SceneObject* target = nullptr;
  WidgetsTestProbe* probe = nullptr;
};

// ---- check boxes -------------------------------------------------------------------------------

TEST_F(Widgets, CheckboxShowsItsFlagFlipsItAndReportsTheNewValue) {
  // The expected sequence below, first true and then false, holds only if the flag starts off.
  ASSERT_FALSE(MUI_data::Get(eCheck::autoFire));
  eng::SceneObject* o = drawn("AutoFire", on);
  auto* box = o->addComponent<MUI_Checkbox>();
  // The fields are set after addComponent but before the first step, and it is in that step that
  // the box starts and reads them.
  box->stateNum = eCheck::autoFire;
  box->materialOff = off;
  box->objectToCall = target;
  box->functionToCall = "TakeBool";
  EXPECT_EQ(shown(o), on.get()) << "nothing changes before the box starts";
  e.step();
  EXPECT_EQ(box->materialOn, on) << "the on look is what the renderer showed at start";
  EXPECT_EQ(shown(o), off.get()) << "the flag is off";

  click(o);
  EXPECT_TRUE(MUI_data::Get(eCheck::autoFire));
  EXPECT_EQ(shown(o), on.get());
  click(o);
  EXPECT_FALSE(MUI_data::Get(eCheck::autoFire));
  EXPECT_EQ(shown(o), off.get());
  EXPECT_EQ(probe->got, (std::vector<std::string>{"true", "false"}));
  EXPECT_FALSE(e.plainPrefs().has("MUI_data8")) << "clicks stay in memory until the settings are saved";

  // The flag still flips on this click; what is checked is that the missing receiver is logged,
  // exactly once.
  box->functionToCall = "Nobody";
  click(o);
  EXPECT_EQ(e.log().count("Message \"Nobody\" has no receiver on \"Target\""), 1u) << "the receiver is required";
}

TEST_F(Widgets, CheckboxShownAgainShowsAFlagSwitchedWhileHidden) {
  eng::SceneObject* o = drawn("Subtitles", on);
  auto* box = o->addComponent<MUI_Checkbox>();
  box->stateNum = eCheck::showSubtitles;  // on by default
  box->materialOff = off;
  e.step();
  EXPECT_EQ(shown(o), on.get());
  // A hidden box does not redraw when its flag changes, so the old look stays on the renderer.
  // Activation refreshes it at once, which is why no step follows setActive(true).
  o->setActive(false);
  MUI_data::Switch(eCheck::showSubtitles);
  EXPECT_EQ(shown(o), on.get());
  o->setActive(true);
  EXPECT_EQ(shown(o), off.get());
}

TEST_F(Widgets, CheckboxOnOnlySwitchesTowardsItsTargetAndAlwaysReports) {
  struct Case {
    bool invert;
    bool flagBefore;
    bool flagAfter;
  };
  // The target is the opposite of `invert`: a plain box drives the flag to true, an inverted one
  // to false. The second and fourth rows start at the target, so the click leaves the flag as it
  // is but must still report it.
  const Case cases[] = {
      {false, false, true},
      {false, true, true},  // target on
      {true, true, false},
      {true, false, false},  // target off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "invert " << c.invert << ", flag " << c.flagBefore);
    // Set before the box is created, so that its first look already reflects this case and not the
    // flag the previous case left behind.
    MUI_data::Set(eCheck::hardcoreMode, c.flagBefore);
    eng::SceneObject* o = drawn("Mode", on);
    auto* box = o->addComponent<MUI_CheckboxOn>();
    box->stateNum = eCheck::hardcoreMode;
    box->invert = c.invert;
    box->materialOff = off;
    box->objectToCall = target;
    box->functionToCall = "TakeBool";
    e.step();
    // Reads as (flagBefore == !invert) ? on : off. With invert true and the flag false, both sides
    // are false, so the box shows its on look.
    EXPECT_EQ(shown(o), c.flagBefore == !c.invert ? on.get() : off.get());
    // The probe is shared by the four cases, so the previous report has to go before this click is
    // judged.
    probe->got.clear();
    click(o);
    EXPECT_EQ(MUI_data::Get(eCheck::hardcoreMode), c.flagAfter);
    EXPECT_EQ(shown(o), on.get()) << "after a click the box is in its target state";
    EXPECT_EQ(probe->got, (std::vector<std::string>{c.flagAfter ? "true" : "false"}))
        << "sent also when the flag was already there";
    // The step lets the removal finish before the next case makes another box bound to the same
    // flag.
    eng::destroy(o);
    e.step();
  }
}

TEST_F(Widgets, AnExclusivePairShowsTheChoiceOnBothHalves) {
  MUI_data::Set(eCheck::invertAxisY, false);
  eng::SceneObject* normal = drawn("Normal", on);
  auto* a = normal->addComponent<MUI_CheckboxOn>();
  a->stateNum = eCheck::invertAxisY;
  // Two boxes share one flag: this one is on while the flag is false, its partner `b` while it is
  // true. Exactly one of them is therefore on at a time.
  a->invert = true;
  a->materialOff = off;
  eng::SceneObject* inverted = drawn("Inverted", on);
  auto* b = inverted->addComponent<MUI_CheckboxOn>();
  b->stateNum = eCheck::invertAxisY;
  b->materialOff = off;
  e.step();
  EXPECT_EQ(shown(normal), on.get());
  EXPECT_EQ(shown(inverted), off.get());
  click(inverted);
  EXPECT_EQ(shown(normal), off.get()) << "the partner shows the change at once";
  EXPECT_EQ(shown(inverted), on.get());
  click(normal);
  EXPECT_EQ(shown(normal), on.get());
  EXPECT_EQ(shown(inverted), off.get());
}

TEST_F(Widgets, CloudSaveCheckboxKeepsItsOwnStateAndCallsBackWithStateOrItself) {
  eng::SceneObject* o = drawn("Cloud", on);
  auto* box = o->addComponent<CloudSave_Checkbox>();
  box->materialOff = off;
  // The state is stored even though the look cannot follow yet. The box takes its on look from the
  // renderer when it starts, as the check after the step shows.
  box->SetChecked(false);
  EXPECT_EQ(shown(o), on.get()) << "a refresh before the start changes nothing";
  e.step();
  EXPECT_EQ(shown(o), off.get()) << "the state set before the start shows from the first frame";
  box->setIsChecked(true);
  EXPECT_EQ(shown(o), on.get());

  // The state goes from true to false although nobody is told. The next click therefore brings it
  // back to true, which is the value the probe receives.
  click(o);
  EXPECT_TRUE(probe->got.empty()) << "no object to call: nothing sent";
  EXPECT_FALSE(box->isChecked());
  box->objectToCall = target;
  box->functionToCall = "TakeBool";
  click(o);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(shown(o), on.get());
  EXPECT_EQ(probe->got, (std::vector<std::string>{"true"}));

  // From here the box passes itself instead of its state, so the function named must take a
  // CloudSave_Checkbox pointer; TakeBool would no longer fit.
  box->SetCallbackWithObject(true);
  box->SetCustomParam("slot 2");
  box->functionToCall = "TakeBox";
  click(o);
  ASSERT_EQ(probe->lastBox, box);
  EXPECT_EQ(probe->lastBox->GetCustomParam(), "slot 2");
  EXPECT_FALSE(probe->lastBox->isChecked());

  // Unlike MUI_Checkbox, which logs a message for a name nobody answers to, this box sends without
  // requiring a receiver.
  box->functionToCall = "Nobody";
  click(o);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u) << "the receiver is optional";
}

TEST_F(Widgets, ChecksTellTheEnclosingClippedAreaWhenTheirLookChanges) {
  eng::SceneObject* area = eng::SceneObject::create("Area");
  auto* clip = area->addComponent<ClippedAreaStandIn>();
  eng::SceneObject* row = eng::SceneObject::create("Row");
  // The area is two levels above the boxes, with a plain row between them, so the search has to go
  // past the direct parent.
  row->transform().setParent(&area->transform(), false);
  eng::SceneObject* o = drawn("Check", on);
  o->transform().setParent(&row->transform(), false);
  auto* box = o->addComponent<MUI_Checkbox>();
  box->stateNum = eCheck::autoFire;
  box->materialOff = off;
  eng::SceneObject* c = drawn("Cloud", on);
  c->transform().setParent(&row->transform(), false);
  c->addComponent<CloudSave_Checkbox>()->materialOff = off;
  // Adding the boxes and setting their fields tells the area nothing; the first notice comes with
  // their start.
  EXPECT_EQ(clip->changes, 0);
  e.step();
  EXPECT_EQ(clip->changes, 2) << "each box once, when it starts";
  click(o);
  click(c);
  EXPECT_EQ(clip->changes, 4);
}

// ---- dialog window ---------------------------------------------------------------------------

TEST_F(Widgets, DialogWindowFillsOnlyEntriesThatExist) {
  auto text = [&](const char* name) {
    eng::SceneObject* t = eng::SceneObject::create(name);
    // The probe sits beside the text mesh to receive the BreakNow that SetText sends to the text's
    // object.
    t->addComponent<WidgetsTestProbe>();
    return t->addComponent<eng::TextMesh>();
  };
  eng::TextMesh* t0 = text("T0");
  eng::TextMesh* t2 = text("T2");
  eng::SceneObject* ok = eng::SceneObject::create("Ok");
  eng::SceneObject* picture = drawn("Picture", on);
  eng::SceneObject* d = eng::SceneObject::create("Dialog");
  auto* w = d->addComponent<MUI_DialogWindow>();
  // A null entry in the middle lets one list cover every way an index can be wrong. For these
  // three entries, -1 is below the list, 1 finds a null and 3 is one past the end.
  w->textMesh = {t0, nullptr, t2};
  w->button = {nullptr, ok};
  w->picture = picture;

  w->SetText(0, "Mission won");
  EXPECT_EQ(t0->text(), "Mission won");
  EXPECT_EQ(t0->getComponent<WidgetsTestProbe>()->breakNow, 1) << "wrapped at once";
  // The index is part of the message name here, so a sender that can pass just one argument still
  // reaches entry 2.
  eng::sendMessage(*d, "SetText2", std::string("Reward 300"));
  EXPECT_EQ(t2->text(), "Reward 300");
  for (int bad : {-1, 1, 3}) w->SetText(bad, "x");
  EXPECT_EQ(t0->text(), "Mission won");
  EXPECT_EQ(t2->text(), "Reward 300");

  w->HideButton(1);
  EXPECT_FALSE(ok->ownActive());
  // The button is hidden first, so a ShowButton that wrongly reached it would be noticed. In this
  // list of two, 0 is the null entry and 2 is past the end.
  for (int bad : {-1, 0, 2}) w->ShowButton(bad);
  EXPECT_FALSE(ok->ownActive());
  w->ShowButton(1);
  EXPECT_TRUE(ok->ownActive());

  w->SetPictureMaterial(off);
  EXPECT_EQ(shown(picture), off.get());
  // Covers the whole test: the bad indices above are ignored without an error in the log.
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
}

// ---- sliders ---------------------------------------------------------------------------------

class Sliders : public Widgets {
 protected:
  // A slider centred at (2, 1, 5), 4 wide and 0.5 high, with its knob as a child; `setUp`
  // sets its fields before it is first shown, as a scene would.
  template <class S>
  S* makeSlider(const std::string& name, float margin, eSlider val, const std::function<void(S&)>& setUp = {}) {
    eng::SceneObject* o = eng::SceneObject::create(name);
    // Kept inactive while it is built, because the slider places its knob when it is shown and
    // needs `square`, `margin` and `val` by then.
    o->setActive(false);
    o->transform().setPosition({2, 1, 5});
    o->transform().setLocalScale({4, 0.5f, 1});
    eng::SceneObject* knob = eng::SceneObject::create(name + "Knob");
    knob->transform().setParent(&o->transform(), false);
    // Local to the slider, so the knob is a tenth of its width: 0.4 units on a slider 4 wide.
    knob->transform().setLocalScale({0.1f, 1, 1});
    auto* s = o->addComponent<S>();
    s->square = knob;
    s->margin = margin;
    s->val = val;
    // Runs after `square`, `margin` and `val` are set, so it can override them or reach the knob
    // through `square`. An empty function tests false and is skipped.
    if (setUp) setUp(*s);
    o->setActive(true);
    return s;
  }
  // Presses the slider at a point `local` units along its axis from its centre.
  template <class S>
  void pressAt(S* s, float local, bool vertical = false) {
    // Turns the local position into a world point using the scale makeSlider gives: 4 across, 0.5
    // up. With the centre at x 2, local 0.3 becomes 2 + 0.3 * 4 = 3.2. A slider rescaled
    // afterwards would be pressed in the wrong place.
    const Vec3 c = s->transform().position();
    // The hit point is shared state and stays set after the press. Later messages, and the follow
    // step, read this same point until something else changes it.
    MUI_Input::hitPointMUI = vertical ? Vec3{c.x, c.y + local * 0.5f, c.z} : Vec3{c.x + local * 4, c.y, c.z};
    eng::sendMessage(s->object(), mui_msg::Down);
  }
};

TEST_F(Sliders, TheMarginKeepsTheKnobOffTheEnds) {
  struct Case {
    float margin, local, value;
  };
  // The value is (local + 0.5 - margin / 2) / (1 - margin), held between 0 and 1. For margin 0.2
  // and local 0.3 that is 0.7 / 0.8 = 0.875; local 0.45 gives 0.85 / 0.8, which is cut to 1. For
  // margin 0.6 and local 0.1 it is 0.3 / 0.4 = 0.75.
  const Case cases[] = {
      {0.2f, -0.5f, 0}, {0.2f, -3, 0}, {0.2f, -0.4f, 0},  {0.2f, 0, 0.5f},     {0.2f, 0.3f, 0.875f}, {0.2f, 0.45f, 1},
      {0.2f, 0.5f, 1},  {0, -0.5f, 0}, {0, 0.25f, 0.75f}, {0.6f, 0.1f, 0.75f}, {0.6f, 0.25f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "margin " << c.margin << ", local x " << c.local);
    auto* s = makeSlider<MUI_Slider>("Slider", c.margin, eSlider::volumeMusic);
    e.step();
    pressAt(s, c.local);
    EXPECT_NEAR(s->GetVal(), c.value, 1e-5f);
    EXPECT_NEAR(MUI_data::GetFloat(eSlider::volumeMusic), c.value, 1e-5f);
    const Vec3 knob = s->square->transform().localPosition();
    // The inverse of the value formula. With margin 0.2 and value 0.875 it gives 0.1 - 0.5 + 0.7 =
    // 0.3, the point that was pressed. A press inside a margin leaves the knob at the end of its
    // travel instead, for example at -0.4.
    EXPECT_NEAR(knob.x, c.margin / 2 - 0.5f + c.value * (1 - c.margin), 1e-5f);
    EXPECT_EQ(knob.y, 0);
    // The horizontal slider sets the knob's y and z itself, so these are exact values. The
    // vertical one keeps the knob's own x and z.
    EXPECT_EQ(knob.z, -0.01f);
    eng::destroy(&s->object());
    e.step();
  }
  // No travel left: every position reads 0, and nothing divides by zero.
  for (float m : {1.0f, 1.5f}) {
    EXPECT_EQ(mui::sliderValueAt(0.3f, m), 0);
    EXPECT_EQ(mui::sliderValueAt(-0.3f, m), 0);
  }
  // NaN fails every ordinary comparison, so a plain clamp could let it through; it has to read as
  // 0.
  EXPECT_EQ(mui::sliderValueAt(std::nanf(""), 0.2f), 0);
}

TEST_F(Sliders, StoredAndCustomValuesAndTheCallback) {
  auto* stored = makeSlider<MUI_Slider>("Music", 0.2f, eSlider::volumeMusic);
  // eSlider::num stands for no stored value, which is what turns this slider custom when it
  // starts.
  auto* custom = makeSlider<MUI_Slider>("Zoom", 0.2f, eSlider::num);
  std::vector<float> seen;
  custom->SetValChangedCallback([&](MUI_Slider& s, float v) {
    EXPECT_EQ(&s, custom);
    seen.push_back(v);
  });
  e.step();
  EXPECT_TRUE(custom->isCustom) << "bound to no stored value, it became custom";
  EXPECT_EQ(custom->GetVal(), 0);

  const float musicBefore = MUI_data::GetFloat(eSlider::volumeMusic);
  pressAt(custom, 0);
  // Neither message carries a position. Both read the hit point left by pressAt, the centre, so
  // each of them reports 0.5 again.
  eng::sendMessage(custom->object(), mui_msg::MoveSlider);
  eng::sendMessage(custom->object(), mui_msg::Click);
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 0.5f, 0.5f})) << "press, drag and release all move the knob";
  EXPECT_EQ(MUI_data::GetFloat(eSlider::volumeMusic), musicBefore) << "a custom slider leaves the settings alone";

  // Code sets values without a callback; only the stored value is clamped.
  custom->SetVal(1.7f);
  EXPECT_EQ(custom->GetVal(), 1.7f);
  EXPECT_NEAR(custom->square->transform().localPosition().x, 0.1f - 0.5f + 1.7f * 0.8f, 1e-5f) << "beyond the end";
  stored->SetVal(1.7f);
  EXPECT_EQ(stored->GetVal(), 1);
  EXPECT_NEAR(stored->square->transform().localPosition().x, 0.4f, 1e-5f);
  // Giving a stored slider a custom value detaches it from its setting: it now reads 0.25 while
  // the setting keeps the 1 written just before.
  stored->SetCustomVal(0.25f);
  EXPECT_TRUE(stored->isCustom);
  EXPECT_EQ(stored->GetCustomVal(), 0.25f);
  EXPECT_EQ(MUI_data::GetFloat(eSlider::volumeMusic), 1);
  EXPECT_EQ(seen.size(), 3u);

  // NaN and infinity are both refused. The value stays at 1.7 and each attempt leaves one warning.
  custom->SetVal(std::nanf(""));
  custom->SetCustomVal(INFINITY);
  EXPECT_EQ(custom->GetVal(), 1.7f);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Warning), 2u);
}

TEST_F(Sliders, ShowingASliderBringsItsKnobBackUnderIt) {
  MUI_data::SetFloat(eSlider::volumeMusic, 0.25f);
  auto* s = makeSlider<MUI_Slider>("Music", 0.2f, eSlider::volumeMusic);
  e.step();
  eng::Transform& knob = s->square->transform();
  // Detached with its world position kept, then moved far away, so both the parent and the
  // position are wrong before the slider is shown again.
  knob.setParent(nullptr, true);
  knob.setPosition({-40, 7, 3});
  s->object().setActive(false);
  // The repair happens on activation, without a step. The stored 0.25 puts the knob at 0.1 - 0.5 +
  // 0.2 = -0.2.
  s->object().setActive(true);
  EXPECT_EQ(knob.parent(), &s->transform());
  EXPECT_NEAR(knob.localPosition().x, 0.1f - 0.5f + 0.25f * 0.8f, 1e-5f);
  EXPECT_EQ(knob.localPosition().y, 0);
}

TEST_F(Sliders, VerticalSliderReportsPreviousAndNewValueAndKeepsItsKnobsColumn) {
  // virtualJoystickSize is 0.5 by default.
  auto* s = makeSlider<MUI_SliderVertical>("Trim", 0.2f, eSlider::virtualJoystickSize, [&](MUI_SliderVertical& v) {
    v.objectToCall = target;
    v.functionToCall = "TakeFloat";
    // An off-centre place on all three axes shows which ones the slider takes over: y is replaced
    // when it is shown, x and z must survive the presses below.
    v.square->transform().setLocalPosition({0.3f, 0.37f, -0.2f});
  });
  std::vector<std::pair<float, float>> seen;
  s->SetValChangedCallback([&](MUI_SliderVertical&, float p, float v) { seen.emplace_back(p, v); });
  e.step();
  EXPECT_NEAR(s->square->transform().localPosition().y, 0, 1e-6f) << "placed at 0.5 when shown";

  // (0.45 + 0.4) / 0.8 is above 1 and is cut to 1. The later press at -0.2 gives 0.2 / 0.8 = 0.25
  // and puts the knob back at y -0.2.
  pressAt(s, 0.45f, true);
  EXPECT_EQ(MUI_data::GetFloat(eSlider::virtualJoystickSize), 1);
  EXPECT_EQ(s->newVal, 1);
  eng::sendMessage(s->object(), mui_msg::MoveSlider);  // not one of its messages
  pressAt(s, -0.2f, true);
  // Two presses give two reports. A third entry would mean that MoveSlider had moved this slider
  // too.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::pair<float, float>{0.5f, 1}));
  EXPECT_NEAR(seen[1].first, 1, 1e-6f);
  EXPECT_NEAR(seen[1].second, 0.25f, 1e-5f);
  // The callback and the message to `objectToCall` are both sent on a press. The message carries
  // the new value alone, while the callback also gets the previous one.
  EXPECT_EQ(probe->got.size(), 2u);
  EXPECT_NEAR(probe->lastFloat, 0.25f, 1e-5f);
  const Vec3 knob = s->square->transform().localPosition();
  EXPECT_NEAR(knob.x, 0.3f, 1e-6f);
  EXPECT_NEAR(knob.z, -0.2f, 1e-6f);
  EXPECT_NEAR(knob.y, -0.2f, 1e-5f);

  // No creation step: a vertical slider bound to no stored value does not become custom.
  auto* unbound = makeSlider<MUI_SliderVertical>("Unbound", 0.2f, eSlider::num);
  e.step();
  EXPECT_FALSE(unbound->isCustom);
}

TEST_F(Sliders, TheFollowStepRunsWhenTheStoredValueMovesAway) {
  auto* s = makeSlider<MUI_SliderVertical>("Trim", 0.2f, eSlider::accelerometerSensitivity);
  int steps = 0;
  s->SetValChangedCallback([&](MUI_SliderVertical&, float, float) { ++steps; });
  e.step();
  // (0.2 + 0.4) / 0.8 = 0.75. This press also leaves the hit point that the follow step uses
  // further down.
  pressAt(s, 0.2f, true);  // 0.75
  ASSERT_EQ(steps, 1);
  e.stepFrames(3);
  EXPECT_EQ(steps, 1) << "the follow step is off by default";
  s->update_ = true;
  e.stepFrames(3);
  EXPECT_EQ(steps, 1) << "nothing to follow while the stored value is the slider's";
  // The slider does not move to 0.1. The step computes 0.75 again from the old hit point and
  // writes it back, so the two values agree and the step runs just this once.
  MUI_data::SetFloat(eSlider::accelerometerSensitivity, 0.1f);
  e.step();
  EXPECT_EQ(steps, 2);
  EXPECT_NEAR(MUI_data::GetFloat(eSlider::accelerometerSensitivity), 0.75f, 1e-5f)
      << "the step re-ran from the last interface hit point";
  e.stepFrames(3);
  EXPECT_EQ(steps, 2);
}

TEST_F(Sliders, ADragThroughTheDispatcherMovesOnlyTheHorizontalSlider) {
  makeUiCamera();
  // The dispatcher finds widgets by hit testing, so each slider needs the interface layer and a
  // collider besides its component.
  auto collide = [](eng::Component* s) {
    s->object().setLayer(eng::kLayerMUI);
    s->object().addComponent<eng::BoxCollider>();
  };
  auto* h = makeSlider<MUI_Slider>("Volume", 0.2f, eSlider::volumeBattle);
  collide(h);
  auto* v = makeSlider<MUI_SliderVertical>("Pitch", 0.2f, eSlider::UItransparency);
  // Moved and turned upright so that the two do not overlap: the horizontal slider covers x from 0
  // to 4, this one x from -2.25 to -1.75.
  v->transform().setPosition({-2, 1, 5});
  v->transform().setLocalScale({0.5f, 4, 1});
  collide(v);
  e.step();

  // Press at the left end of the horizontal slider, drag to its right end over 5 frames.
  const eng::Vec2 from = pixelOf(Vec3{2 - 1.9f, 1, 5}), to = pixelOf(Vec3{2 + 1.9f, 1, 5});
  input().mouseButton(0, true, from);
  // Each input change gets a frame of its own, so press, moves and release are handled one after
  // the other.
  e.step();
  EXPECT_EQ(MUI_data::GetFloat(eSlider::volumeBattle), 0);
  std::vector<float> during;
  for (int i = 1; i <= 5; ++i) {
    input().mouseMove(from + (to - from) * (static_cast<float>(i) / 5));
    e.step();
    during.push_back(MUI_data::GetFloat(eSlider::volumeBattle));
  }
  input().mouseButton(0, false, to);
  e.step();
  EXPECT_TRUE(std::is_sorted(during.begin(), during.end()));
  EXPECT_GT(during[1], 0);
  EXPECT_LT(during[1], 1) << "the value follows the pointer while it moves";
  EXPECT_EQ(MUI_data::GetFloat(eSlider::volumeBattle), 1);

  // The vertical one takes the press and the release only.
  ASSERT_NE(MUI_data::GetFloat(eSlider::UItransparency), 0);
  // `low` lies in the lower margin and gives 0. `high` is 0.4 / 4 = 0.1 above the centre, so the
  // release gives 0.5 / 0.8 = 0.625.
  const eng::Vec2 low = pixelOf(Vec3{-2, 1 - 1.9f, 5}), high = pixelOf(Vec3{-2, 1 + 0.4f, 5});
  input().mouseButton(0, true, low);
  e.step();
  EXPECT_EQ(MUI_data::GetFloat(eSlider::UItransparency), 0);
  // Halfway is 0.75 units below the centre, or local -0.1875. A slider that followed the drag
  // would read about 0.27 here, not 0.
  input().mouseMove((low + high) * 0.5f);
  e.step();
  EXPECT_EQ(MUI_data::GetFloat(eSlider::UItransparency), 0) << "no MoveSlider for a vertical slider";
  input().mouseButton(0, false, high);
  e.step();
  EXPECT_NEAR(MUI_data::GetFloat(eSlider::UItransparency), 0.625f, 0.01f) << "0.1 above the centre";
}

// ---- paged text --------------------------------------------------------------------------------

class PagedText : public Widgets {
 protected:
  PagedText() {
    page = eng::SceneObject::create("Story");
    tm = page->addComponent<eng::TextMesh>();
    wrap = page->addComponent<MUI_setup_LineBreak>();
    // Wide enough that none of the short test lines wraps, so the line count depends on the line
    // breaks in the text alone.
    wrap->wantedWidth = 1000;
    paged = page->addComponent<MUI_multipage_text>();
    // The order close, next, previous is shared with buttonsShown(), which reads the list by
    // index.
    for (const char* b : {"Close", "NextPage", "PrevPage"}) buttons.push_back(eng::SceneObject::create(b));
    paged->buttonClose = buttons[0];
    paged->buttonNext = buttons[1];
    paged->buttonPrev = buttons[2];
  }
  // "Line 1\nLine 2\n...": n numbered lines.
  static std::string numbered(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += (i > 1 ? "\n" : "") + ("Line " + std::to_string(i));
    return s;
  }
  // Which of close, next and previous are shown: "C", "N", "P" or "-".
  std::string buttonsShown() const {
    std::string s;
    for (std::size_t i = 0; i < 3; ++i) s += buttons[i]->ownActive() ? "CNP"[i] : '-';
    return s;
  }
  eng::SceneObject* page = nullptr;
  eng::TextMesh* tm = nullptr;
  MUI_setup_LineBreak* wrap = nullptr;
  MUI_multipage_text* paged = nullptr;
  std::vector<eng::SceneObject*> buttons;
};

TEST_F(PagedText, TwentyFiveLinesTwelveAPage) {
  e.step();
  paged->PrepareText(numbered(25));
  ASSERT_EQ(paged->lines.size(), 25u);
  struct Step {
    char op;  // N: Next, P: Prev, - : none
    std::string text;
    const char* buttons;  // close, next, previous
  };
  const std::string first = numbered(12);
  const std::string second = numbered(24).substr(numbered(12).size() + 1);
  // The pages hold 12, 12 and 1 lines. The close button is hidden until the last page has been
  // reached once. The first step presses nothing and checks the state PrepareText leaves.
  const Step steps[] = {
      {'-', first, "-N-"},     {'N', second, "-NP"},
      {'N', "Line 25", "C-P"}, {'P', second, "CNP"},     // the close button stays
      {'N', "Line 25", "C-P"}, {'N', "Line 25", "C-P"},  // the end, without closeOnEnd
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << i++);
    if (s.op == 'N') paged->Next();
    if (s.op == 'P') paged->Prev();
    EXPECT_EQ(tm->text(), s.text);
    EXPECT_EQ(buttonsShown(), s.buttons);
    EXPECT_TRUE(page->activeInHierarchy());
  }
  paged->closeOnEnd = true;
  paged->Next();
  EXPECT_FALSE(page->ownActive()) << "with closeOnEnd the last Next hides the text";

  // Showing the text again keeps it on the last page, as resetOnOpen is not set. Two Prev calls
  // reach the first page, and the third has nowhere to go.
  page->setActive(true);
  paged->Prev();
  paged->Prev();
  paged->Prev();
  EXPECT_EQ(tm->text(), first) << "Prev stops at the first page";
}

TEST_F(PagedText, BlankLinesAtAPagesEdgesAreLeftOut) {
  e.step();
  paged->maxLines = 3;
  // Splits into six lines: blank, Alpha, Bravo, a space with a carriage return, Charlie, blank.
  // Blank lines still count towards the three of a page, so Charlie falls on the second page even
  // though the first shows two lines.
  paged->PrepareText("\nAlpha\nBravo\n \r\nCharlie\n");
  ASSERT_EQ(paged->lines.size(), 6u);
  EXPECT_EQ(tm->text(), "Alpha\nBravo") << "no leading line break";
  paged->Next();
  EXPECT_EQ(tm->text(), "Charlie") << "a blank first line goes, a blank last line too";
  EXPECT_EQ(buttonsShown(), "C-P");
}

TEST_F(PagedText, TheWrappedTextIsPagedWithTheTextUnrotatedWhileItWraps) {
  wrap->wantedWidth = 3;
  tm->setCharacterSize(0.1f);
  // Turned about z so that a rotation changed for the wrapping and not put back would show in the
  // comparison at the end.
  page->transform().setEulerAngles({0, 0, 30});
  const eng::Quat rotation = page->transform().rotation();
  e.step();
  paged->maxLines = 2;
  std::string longLine;
  for (int i = 0; i < 40; ++i) longLine += "word ";
  paged->PrepareText(longLine);
  ASSERT_GT(paged->lines.size(), 2u) << "the line breaker wrapped the text first";
  // One line break means two lines. The pages are therefore cut from the wrapped lines, as the
  // text given has no line break at all.
  EXPECT_EQ(std::count(tm->text().begin(), tm->text().end(), '\n'), 1) << "two wrapped lines a page";
  EXPECT_EQ(buttonsShown(), "-N-");
  const eng::Quat after = page->transform().rotation();
  EXPECT_NEAR(after.x, rotation.x, 1e-6f);
  EXPECT_NEAR(after.z, rotation.z, 1e-6f);
  EXPECT_NEAR(after.w, rotation.w, 1e-6f);
}

TEST_F(PagedText, NothingToPageUntilATextIsSetAndOptionsOnStartAndOpen) {
  tm->setText("untouched");
  e.step();
  paged->Next();
  paged->Prev();
  EXPECT_EQ(tm->text(), "untouched");
  EXPECT_EQ(buttonsShown(), "CNP") << "the buttons are left as the scene has them";

  // activateOnStart pages what the text holds; resetOnOpen goes back to the first page.
  eng::SceneObject* o = eng::SceneObject::create("Briefing");
  auto* t = o->addComponent<eng::TextMesh>();
  t->setText(numbered(5));
  o->addComponent<MUI_setup_LineBreak>()->wantedWidth = 1000;
  auto* p = o->addComponent<MUI_multipage_text>();
  p->maxLines = 2;
  p->activateOnStart = true;
  p->resetOnOpen = true;
  e.step();
  EXPECT_EQ(t->text(), "Line 1\nLine 2");
  p->Next();
  EXPECT_EQ(t->text(), "Line 3\nLine 4");
  // Hidden while on its second page; the return to the first happens on activation, before any
  // step.
  o->setActive(false);
  o->setActive(true);
  EXPECT_EQ(t->text(), "Line 1\nLine 2");

  // translate: the text given is a key.
  Trl::data = std::unordered_map<std::string, std::string>{{"tBriefing", "Take off at dawn"}};
  Trl::initialized = true;
  p->translate = true;
  p->PrepareText("tBriefing");
  EXPECT_EQ(t->text(), "Take off at dawn");
}

TEST_F(PagedText, AZeroPageSizeIsReportedAndOneLineUsed) {
  eng::SceneObject* o = eng::SceneObject::create("Log");
  // Inactive while it is set up, so the zero is in place when the object is first shown. The
  // correction to 1 comes at that moment, before any step.
  o->setActive(false);
  auto* t = o->addComponent<eng::TextMesh>();
  o->addComponent<MUI_setup_LineBreak>()->wantedWidth = 1000;
  auto* p = o->addComponent<MUI_multipage_text>();
  p->maxLines = 0;
  o->setActive(true);
  EXPECT_EQ(p->maxLines, 1);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Warning), 1u);
  e.step();
  p->PrepareText("A\nB");
  EXPECT_EQ(t->text(), "A");
  p->Next();
  EXPECT_EQ(t->text(), "B");
}

// ---- pulse and blink -----------------------------------------------------------------------------

class Pulse : public Widgets {
 protected:
  Pulse() {
    icon = drawn("Icon", on);
    icon->transform().setLocalScale({2, 2, 2});
    fx = icon->addComponent<MUI_effect_Pulse>();
    fx->time = 1;
    // The curve multiplies the object's own scale of 2, so the pulse runs from 2 to 4.
    fx->scale = eng::Curve::linear(0, 1, 1, 2);  // 1 to 2 over the pulse
    r = icon->getComponent<eng::Renderer>();
  }
  float scaleX() const { return icon->transform().localScale().x; }
  eng::SceneObject* icon = nullptr;
  MUI_effect_Pulse* fx = nullptr;
  eng::Renderer* r = nullptr;
};

TEST_F(Pulse, APulseHoldsWhilePausedUnlessToldToGoOn) {
  e.stepFrames(10);
  const float running = scaleX();
  EXPECT_GT(running, 2);
  EXPECT_LT(running, 4);
  PauseManager::SetTimeScale(0);
  e.stepFrames(10);
  // Taken after ten paused frames, not at the moment of the pause, and compared with the scale ten
  // frames later.
  const float held = scaleX();
  e.stepFrames(10);
  EXPECT_EQ(scaleX(), held) << "paused, the pulse holds its size";
  fx->pulseWhenPaused = true;
  e.stepFrames(5);
  EXPECT_GT(scaleX(), held) << "unscaled time moves it on";

  // The period wraps: after a whole pulse and a bit the scale is back near the start.
  PauseManager::SetTimeScale(1);
  // Two frames at 30 a second add about 0.067, so the time passes 1 and wraps to about 0.057. The
  // scale is then about 2 * 1.057 = 2.11, under the limit below.
  fx->currentTime = 0.99f;
  e.stepFrames(2);
  EXPECT_LT(fx->currentTime, 1);
  EXPECT_LT(scaleX(), 2.2f);

  fx->StopPulse();
  // StopPulse goes back to the scale recorded at the start, wherever in the pulse it was called.
  EXPECT_EQ(icon->transform().localScale(), (Vec3{2, 2, 2}));
  e.stepFrames(3);
  EXPECT_EQ(icon->transform().localScale(), (Vec3{2, 2, 2}));
}

TEST_F(Pulse, TheStartDecidesWhetherItPulsesAndAStopBeforeItLeavesTheScale) {
  fx->startPulsing = false;
  fx->StartPulse();
  // The start records the scale to return to, so the 3 set here, and not the 2 from the fixture,
  // is what localScale must hold afterwards.
  icon->transform().setLocalScale({3, 3, 3});
  fx->StopPulse();
  EXPECT_EQ(icon->transform().localScale(), (Vec3{3, 3, 3})) << "not started: no scale to go back to";
  e.stepFrames(5);
  EXPECT_FALSE(fx->pulse) << "startPulsing overrides a StartPulse sent before the start";
  EXPECT_EQ(fx->localScale, (Vec3{3, 3, 3}));
  EXPECT_EQ(scaleX(), 3);
}

TEST_F(Pulse, BlinkSwitchesOnRealTimeOnlyWhileTheGameRuns) {
  fx->startPulsing = false;
  // Works as the seconds between two switches, not as switches per second: one second at 0.1
  // allows up to 10. Switches fall on whole frames, so the test accepts a little fewer.
  fx->blinkFrequency = 0.1f;
  e.step();
  eng::sendMessage(*icon, "StartBlink");
  int switches = 0;
  // Kept between calls of `count`, so a switch across the gap between two runs is counted as well.
  bool was = r->enabled();
  auto count = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      e.step();
      if (r->enabled() != was) ++switches, was = r->enabled();
    }
  };
  count(30);  // one second
  EXPECT_GE(switches, 8);
  EXPECT_LE(switches, 10);
  PauseManager::SetTimeScale(0);
  const int before = switches;
  count(30);
  EXPECT_EQ(switches, before) << "no switching while paused";
  PauseManager::SetTimeScale(1);
  // The blink may have been paused in its hidden half, so stopping has to turn the renderer back
  // on.
  fx->StopBlink();
  EXPECT_TRUE(r->enabled());
}

TEST_F(Pulse, ATimedBlinkCountsDownInGameTimeAndEndsVisible) {
  fx->startPulsing = false;
  e.step();
  eng::sendMessage(*icon, "StartBlinkTime", 0.5f);
  // Six frames at 30 a second use 0.2 of the 0.5 seconds and leave the 0.3 checked below. The
  // sixty paused frames would use up the rest if they counted.
  e.stepFrames(6);
  PauseManager::SetTimeScale(0);
  e.stepFrames(60);
  EXPECT_TRUE(fx->blink) << "game time stands still";
  EXPECT_NEAR(fx->blinkTime, 0.3f, 1e-4f);
  PauseManager::SetTimeScale(1);
  // 0.4 seconds, more than the 0.3 left. The remaining time must end at exactly 0, not below it.
  e.stepFrames(12);
  EXPECT_FALSE(fx->blink);
  EXPECT_TRUE(r->enabled()) << "the blink ends with the renderer visible";
  EXPECT_EQ(fx->blinkTime, 0);
}

// ---- show and hide -------------------------------------------------------------------------------

TEST_F(Widgets, HideObjectsWhenVisibleFollowsItsObject) {
  eng::SceneObject* menu = eng::SceneObject::create("Menu");
  eng::SceneObject* popup = eng::SceneObject::create("Popup");
  // Hidden before the component is added, so the list is complete when the popup first becomes
  // visible. The null entry has to be skipped.
  popup->setActive(false);
  popup->addComponent<MUI_HideObjectsWhenVisible>()->objects = {nullptr, menu};
  popup->setActive(true);
  EXPECT_FALSE(menu->ownActive());
  popup->setActive(false);
  EXPECT_TRUE(menu->ownActive());

  // Shown when the scene goes away: the objects it hid are being removed too.
  popup->setActive(true);
  e.resources().registerMemory("Scenes/Next.scene.json", R"({"objects":[{"id":1,"name":"NextRoot"}]})");
  ASSERT_TRUE(e.loadScene("Next"));
  e.stepFrames(2);
  EXPECT_EQ(e.world().sceneName(), "Next");
  EXPECT_EQ(e.world().find("Menu"), nullptr);
}

TEST_F(Widgets, HideWhenKeyPresentHidesForAnyValueIncludingEmpty) {
  e.plainPrefs().setString("Offer3", "");
  e.plainPrefs().setString("OfferGold", "1");
  eng::SceneObject* a = eng::SceneObject::create("OfferA");
  // Left with its default key, which has to be "Offer3" for this object to be hidden below.
  a->addComponent<MUI_HideWhenKeyPresent>();
  eng::SceneObject* b = eng::SceneObject::create("OfferB");
  b->addComponent<MUI_HideWhenKeyPresent>()->keyID = "OfferSilver";
  eng::SceneObject* c = eng::SceneObject::create("OfferC");
  c->addComponent<MUI_HideWhenKeyPresent>()->keyID = "OfferGold";
  // The key of the second object exists in the encrypted store alone, so that object must stay
  // visible.
  e.encryptedPrefs().setString("OfferSilver", "1");
  EXPECT_TRUE(a->ownActive()) << "decided when it starts";
  e.step();
  EXPECT_FALSE(a->ownActive()) << "an empty value counts";
  EXPECT_TRUE(b->ownActive()) << "only the plain store is asked";
  EXPECT_FALSE(c->ownActive());
}

TEST_F(Widgets, ShowHideOnStartAndOnHideAll) {
  eng::SceneObject* shown = eng::SceneObject::create("Buttons");
  shown->setActive(false);
  eng::SceneObject* hidden = eng::SceneObject::create("Intro");
  eng::SceneObject* cam = eng::SceneObject::create("MenuCamera");
  auto* sh = cam->addComponent<MUI_setup_ShowHide>();
  // The null entries, one in each list, must be skipped without stopping the rest of the list.
  sh->objectToShow = {shown, nullptr};
  sh->objectToHide = {nullptr, hidden};
  e.step();
  EXPECT_TRUE(shown->ownActive());
  EXPECT_FALSE(hidden->ownActive());

  // Shown again before each call, so that the hiding checked afterwards is the work of that call
  // and not left over from the start.
  hidden->setActive(true);
  eng::sendMessage(*cam, "MUISetupHideAll", true);
  EXPECT_TRUE(sh->hideAllCall);
  EXPECT_FALSE(shown->ownActive());
  EXPECT_FALSE(hidden->ownActive());
  hidden->setActive(true);
  sh->MUISetupHideAll(false);
  EXPECT_TRUE(shown->ownActive());
  EXPECT_FALSE(hidden->ownActive()) << "objectToHide is hidden either way";

  // Stored before the start: the start hides the group too.
  eng::SceneObject* other = eng::SceneObject::create("Other");
  auto* sh2 = eng::SceneObject::create("OtherCamera")->addComponent<MUI_setup_ShowHide>();
  sh2->objectToShow = {other};
  // With the flag already set, the start takes the hide-all branch, so an object listed to be
  // shown is hidden instead.
  sh2->hideAllCall = true;
  e.step();
  EXPECT_FALSE(other->ownActive());
}

}  // namespace
