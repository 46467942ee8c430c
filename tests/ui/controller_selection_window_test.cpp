// Gamepad navigation against scripted pads: the focus window, the first selection, direction
// moves and their scores, scrolling mode, sliders, clicks (one per frame, shortcuts first, the
// per-frame veto), selections that stop being selectable, clipped-out rows, fixed neighbours
// and the farthest control.
//
// Controls are unit quads scaled to their size, each with a collider, a probe that counts the
// clicks it receives and a ControllerSelectable (which also makes the input service). Windows
// hang under an interface camera at the origin looking along +z; the pad is a scripted Xbox One
// pad, fed through the raw input like a real one. Frames are 1/30 s.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/core/time.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/world.hpp"
#include "tests/ui/ui_test_support.hpp"
#include "ui/controller_action_icon.hpp"
#include "ui/controller_input.hpp"
#include "ui/controller_selection_window.hpp"
#include "ui/controls_setup.hpp"
#include "ui/mui_click.hpp"
#include "ui/mui_clipped_scroll.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_input_text.hpp"
#include "ui/mui_scroll.hpp"
#include "ui/mui_text.hpp"
#include "ui/mui_widgets_slider.hpp"

using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;
using eAction = ControllerInput::eAction;

namespace {

// Standard-layout elements of the pad.
constexpr int kA = 0, kX = 2, kDpadUp = 11, kDpadDown = 12, kDpadLeft = 13, kDpadRight = 14;
// Axis numbers of the left stick on the same pad; stick() writes both of them before it steps a
// frame.
constexpr int kLeftX = 0, kLeftY = 1;
// This must equal the step that frames() advances by. The slider and scrolling tests multiply it
// by a frame count and a speed to get their expected distances, so another step length would break
// those sums.
constexpr float kFrame = 1.0f / 30.0f;

}  // namespace

// Counts the clicks a control receives.
class NavProbe : public eng::Component {
  ENG_COMPONENT(NavProbe, eng::Component)
 public:
  // Two separate counters let a test tell which of the two messages arrived. A text field should
  // raise the second and leave the first at zero, an ordinary button the other way round.
  int clicks = 0;
  int controllerClicks = 0;
  void Click() { ++clicks; }
  void ControllerClick() { ++controllerClicks; }
};
// The handlers are registered under their message names, which is how a click finds them without
// knowing this type. A renamed string would leave the counter at zero.
ENG_REFLECT(NavProbe) {
  t.message("Click", &NavProbe::Click);
  t.message("ControllerClick", &NavProbe::ControllerClick);
}

// Vetoes the windows' clicks of the frame it runs in, when armed.
class ClickVeto : public eng::Component {
  ENG_COMPONENT(ClickVeto, eng::Component)
 public:
  bool armed = false;
  // The veto is repeated in every update while armed, because one call covers just the frame it is
  // made in. A test therefore arms it before stepping the frame of the press and disarms it before
  // the next one.
  void update() override {
    if (armed) ControllerSelectionWindow::IgnoreActionClickInThisFrame();
  }
};
ENG_REFLECT(ClickVeto) {}

namespace {

PlatformProfile desktop() {
  PlatformProfile p;
  p.android = false;
  p.linuxStandalone = true;
  p.mobile = false;
  p.PC = true;
  p.keyboardAvailable = true;
  return p;
}

// The options are built in a function because the engine is constructed in the fixture's
// initialiser list, before the constructor body could set any field.
eng::TestEngineOptions withContent() {
  eng::TestEngineOptions o;
  o.contentRoots = eng::defaultContentRoots();
  return o;
}

// The windows, the input service and the scroll areas keep static state that outlives a scene. The
// fixture clears it before building the scene and again in its destructor, so a test that stops
// early at a failed ASSERT leaves nothing for the next one.
void resetAll() {
  uitest::resetToolkitStatics();
  ControllerInput::resetStatics();
  ControllerSelectionWindow::ResetStatics();
  ControllerActionIcon::resetStatics();
  MUI_Scroll::ResetStatics();
  MUI_ClippedScroll::ResetStatics();
}

class PadNavigation : public ::testing::Test {
 protected:
  // The order matters here: the engine exists first, then the statics are cleared, then the
  // desktop profile is chosen, and after that the first interface components are made, so they
  // start under that profile.
  PadNavigation() : e(withContent()) {
    resetAll();
    Platform::useProfile(desktop());
    cam = eng::SceneObject::create("MUI_Camera");
    cam->setLayer(eng::kLayerMUI);
    auto* c = cam->addComponent<eng::Camera>();
    // The view is orthographic, so the depth of a window changes which one is nearer without
    // changing its size on screen. The depths used by the tests, 5 to 20, lie between the clip
    // planes at 0.3 and 100.
    c->orthographic = true;
    c->orthographicSize = 5;
    c->nearClip = 0.3f;
    c->farClip = 100;
    // The mask matches the layer that child() gives to each object; an object on another layer
    // would not be drawn by this camera.
    c->cullingMask = eng::layerMask({"MUI"});
    cam->addComponent<MUI_Input>();
    // The input service tells glyphs only with a remapping screen in the scene.
    eng::SceneObject::create("ControlsSetup")->addComponent<ControlsSetup>();
  }
  // The body runs before the members are destroyed, so the statics let go of their objects while
  // the engine is still alive.
  ~PadNavigation() override { resetAll(); }
  // Navigation never needs an error or a warning to do its work: unanswered clicks, materials
  // without clipping twins or controls outside windows would show here.
  void TearDown() override {
    // The test framework calls this before it destroys the fixture, so the engine and its log
    // still exist. EXPECT rather than ASSERT lets one run list each offending line with its text.
    for (const eng::LogLine& line : e.log().lines()) EXPECT_EQ(line.level, eng::LogLevel::Info) << line.text;
  }

  // The position and scale are local, so they are multiplied by a scaled parent. A part of scale 1
  // placed at x = 3 under a control 2 wide sits at x = 6 and is itself 2 wide.
  SceneObject* child(SceneObject& parent, const std::string& name, Vec3 local, Vec3 scale = {1, 1, 1}) {
    SceneObject* o = eng::SceneObject::create(name);
    o->setLayer(eng::kLayerMUI);
    o->transform().setParent(&parent.transform(), false);
    o->transform().setLocalPosition(local);
    o->transform().setLocalScale(scale);
    return o;
  }
  // A window root at world z under the camera.
  ControllerSelectionWindow* window(const std::string& name, float z, SceneObject* parent = nullptr) {
    // The component goes onto an active object, so the window is live at once. Tests that must set
    // presets before it opens build an inactive root themselves instead of calling this.
    SceneObject* o = child(parent ? *parent : *cam, name, {0, 0, z});
    return o->addComponent<ControllerSelectionWindow>();
  }
  // A control of `size` centred at `pos` (x, y local to the parent, on the parent's plane).
  SceneObject* control(SceneObject& parent, const std::string& name, Vec2 pos, Vec2 size = {1, 0.5f}) {
    // The size goes into the scale of the object, so the unit quad and the 1 x 1 collider both
    // come out at that size: {3, 0.5} gives a control 3 wide and 0.5 high.
    SceneObject* o = child(parent, name, {pos.x, pos.y, 0}, {size.x, size.y, 1});
    o->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
    o->addComponent<eng::MeshRenderer>();
    o->addComponent<eng::BoxCollider>()->setSize({1, 1, 0.1f});
    o->addComponent<NavProbe>();
    o->addComponent<ControllerSelectable>();
    return o;
  }
  SceneObject* control(ControllerSelectionWindow* w, const std::string& name, Vec2 pos, Vec2 size = {1, 0.5f}) {
    return control(w->object(), name, pos, size);
  }
  // Both accessors dereference the result unchecked, so the object must carry the component: those
  // from control() have both, while hand-built ones need it added first.
  static NavProbe& probe(SceneObject* o) { return *o->getComponent<NavProbe>(); }
  static ControllerSelectable& options(SceneObject* o) { return *o->getComponent<ControllerSelectable>(); }

  eng::ScriptedInputSource& input() { return eng::input::scripted(); }
  void frames(int n) { e.stepFrames(n); }
  // The input service binds, a pad is attached and the windows see the gamepad mode.
  void padMode() {
    // The service is created before the pad is attached, with frames between for each to take
    // effect. A failed ASSERT in this helper leaves just the helper, not the test that called it.
    // Tests that call it again in a loop remove pad 0 first.
    ControllerInput::ForceCreate();
    frames(4);
    ASSERT_TRUE(ControllerInput::IsCreated());
    input().padAdd(0, 2);
    frames(2);
    ASSERT_TRUE(ControllerInput::HaveUIInputFromJoystick());
  }
  void hold(int button, bool down) { input().padButton(0, button, down); }
  // A press of one frame, then the release.
  void press(int button) {
    // The second frame lets the release be seen. Without it, two presses of one button in a row
    // would look like a single long hold, and the second would not count as a new press.
    hold(button, true);
    frames(1);
    hold(button, false);
    frames(1);
  }
  // The stick stays where it was put until the next call, also through later frames() calls. A
  // test that wants a fresh push has to bring it back to the centre first.
  void stick(float x, float y) {
    input().padAxis(0, kLeftX, x);
    input().padAxis(0, kLeftY, y);
    frames(1);
  }
  void pointerClick() {
    // This stamps the time of the last pointer click rather than sending one through the input, so
    // the mode changes while no control is hit and no probe counts anything.
    MUI_Input::lastMUIClickTimeUnscaled = static_cast<float>(eng::Time::unscaledTime());
    frames(2);
  }

  eng::TestEngine e;
  SceneObject* cam = nullptr;
};

// Comparing names makes a failed check print which control was chosen instead of a pointer, and it
// also copes with an empty selection.
std::string nameOf(const SceneObject* o) { return o ? o->name() : "(none)"; }

// ---- the focus window ------------------------------------------------------------------------

TEST_F(PadNavigation, OfTwoWindowsOnlyTheNearerOneMovesScrollsAndClicks) {
  ControllerSelectionWindow* back = window("Back", 20);
  SceneObject* backScroll = child(back->object(), "Scroll", {});
  // The object stays inactive until the scroll area has its size and its controls, so it becomes
  // active complete. Other tests here build their scroll panels, lists, sliders and fields the
  // same way.
  backScroll->setActive(false);
  auto* scroll = backScroll->addComponent<MUI_Scroll>();
  scroll->size = {0, 6};
  SceneObject* b1 = control(*backScroll, "B1", {-2, 2});
  SceneObject* b2 = control(*backScroll, "B2", {0, 2});
  backScroll->setActive(true);
  ControllerSelectionWindow* front = window("Front", 10);
  SceneObject* f1 = control(front, "F1", {-2, -2});
  SceneObject* f2 = control(front, "F2", {0, -2});
  padMode();

  EXPECT_EQ(ControllerSelectionWindow::GetFocusWindow(), front);
  EXPECT_EQ(back->GetSelectedObject(), b1) << "both windows show a selection";
  EXPECT_EQ(front->GetSelectedObject(), f1);
  ASSERT_TRUE(back->selectionFrame && front->selectionFrame);
  EXPECT_TRUE(back->selectionFrame->activeInHierarchy());
  EXPECT_TRUE(front->selectionFrame->activeInHierarchy());

  // The two rows have the same layout, so the back window also has a control to the right of its
  // selection. If it listened to the pad, it would have moved to B2.
  press(kDpadRight);
  EXPECT_EQ(front->GetSelectedObject(), f2);
  EXPECT_EQ(back->GetSelectedObject(), b1);
  // Down finds nothing in either window; only the focus window could start scrolling, and it
  // has no scroll area.
  const Vec3 scrollBefore = backScroll->transform().localPosition();
  hold(kDpadDown, true);
  frames(5);
  hold(kDpadDown, false);
  frames(1);
  EXPECT_FALSE(back->scrollingScroller);
  EXPECT_EQ(backScroll->transform().localPosition(), scrollBefore);
  // The click goes to F2, to which the earlier press moved the selection. The sum over the other
  // three probes catches a click that reached the back window or the old selection.
  press(kA);
  EXPECT_EQ(probe(f2).clicks, 1);
  EXPECT_EQ(probe(b1).clicks + probe(b2).clicks + probe(f1).clicks, 0);

  // With the front window closed the back one has the focus.
  front->object().setActive(false);
  // The focus is asked for right after the window is hidden, with no frame stepped between, so
  // closing a window has to hand the focus over at once.
  EXPECT_EQ(ControllerSelectionWindow::GetFocusWindow(), back);
  press(kDpadRight);
  EXPECT_EQ(back->GetSelectedObject(), b2);
  press(kA);
  EXPECT_EQ(probe(b2).clicks, 1);
}

TEST_F(PadNavigation, EqualDepthsLeaveTheFocusWithTheWindowEnabledFirst) {
  // The list of active windows keeps the order of enabling: first, second. Disabling the first
  // leaves second alone, and enabling it again appends it, giving second, first. On equal depth
  // the earlier entry wins, so the focus does not return to the first by itself.
  ControllerSelectionWindow* first = window("First", 10);
  ControllerSelectionWindow* second = window("Second", 10);
  EXPECT_EQ(ControllerSelectionWindow::GetFocusWindow(), first);
  first->setEnabled(false);
  EXPECT_EQ(ControllerSelectionWindow::GetFocusWindow(), second);
  first->setEnabled(true);
  EXPECT_EQ(ControllerSelectionWindow::GetFocusWindow(), second) << "re-enabled, it is now the later one";
  EXPECT_EQ(ControllerSelectionWindow::activeWindows.size(), 2u);
  eng::destroy(&second->object());
  // The destroyed window needs a frame to go before the remaining one is asked for.
  frames(1);
  EXPECT_EQ(ControllerSelectionWindow::GetFocusWindow(), first);
}

// ---- entering the mode and the first selection -------------------------------------------------

TEST_F(PadNavigation, APointerClickClearsTheSelectionAndPadUseBringsItBack) {
  ControllerSelectionWindow* w = window("W", 10);
  SceneObject* low = control(w, "Low", {0, -1});
  SceneObject* high = control(w, "High", {0, 1});
  frames(1);
  EXPECT_EQ(w->GetSelectedObject(), nullptr) << "no selection in pointer mode";
  padMode();
  EXPECT_EQ(w->GetSelectedObject(), high) << "the highest control";
  // The selection is put on the lower control on purpose. When the pad returns, the higher one is
  // selected, which shows that the choice is made anew and the old selection is not restored.
  w->SetSelection(low);
  ASSERT_TRUE(w->selectionFrame);
  EXPECT_EQ(w->selectionFrame->transform().parent(), &low->transform());

  pointerClick();
  EXPECT_FALSE(ControllerInput::HaveUIInputFromJoystick());
  EXPECT_EQ(w->GetSelectedObject(), nullptr);
  EXPECT_FALSE(w->selectionFrame->activeInHierarchy());
  w->SelectObject(low);
  EXPECT_EQ(w->GetSelectedObject(), nullptr) << "screens cannot select in pointer mode";

  press(kX);  // any of the interface buttons is pad activity
  frames(1);
  EXPECT_EQ(w->GetSelectedObject(), high) << "entering the mode selects the first control afresh";
}

TEST_F(PadNavigation, AWindowOpenedInPadModeSelectsItsFirstControlTwoFramesLater) {
  padMode();
  struct Case {
    const char* name;
    bool oneTime, byDefault;
    const char* expected;
  };
  // Both presets lie lower than the two high controls, so a preset can only win by its rank. In
  // the last row HighA and HighB share the height 3, and HighA wins because it was made first.
  const Case cases[] = {
      {"one-time preset first", true, true, "Once"},
      {"then the default", false, true, "Default"},
      {"then the highest, the first of equals in walk order", false, false, "HighA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The root is inactive while the presets are set, since the window reads them when it opens.
    // The pad is already in use by then, so the opening of the window is what starts the selection
    // here, not a change of mode.
    SceneObject* root = child(*cam, "Root", {0, 0, 10});
    root->setActive(false);
    auto* w = root->addComponent<ControllerSelectionWindow>();
    SceneObject* once = control(w, "Once", {-2, 0});
    SceneObject* def = control(w, "Default", {0, -2});
    control(w, "HighA", {2, 3});
    control(w, "HighB", {-2, 3});
    if (c.oneTime) w->oneTimeFirstSelected = once;
    if (c.byDefault) w->defaultFirstSelected = def;
    root->setActive(true);
    frames(1);
    EXPECT_EQ(w->GetSelectedObject(), nullptr) << "not yet in the first frame";
    frames(1);
    EXPECT_EQ(nameOf(w->GetSelectedObject()), c.expected);
    EXPECT_FALSE(w->oneTimeFirstSelected) << "a one-time preset is used once";
    // Each case removes its window and steps a frame, so the next one opens with no rival for the
    // focus.
    eng::destroy(root);
    frames(1);
  }
}

TEST_F(PadNavigation, AWindowClosedWithinTwoFramesOfOpeningSelectsNothing) {
  padMode();
  SceneObject* root = child(*cam, "Root", {0, 0, 10});
  root->setActive(false);
  auto* w = root->addComponent<ControllerSelectionWindow>();
  control(w, "Only", {0, 0});
  root->setActive(true);
  // One frame is not enough for the first selection, so the window is switched off while that
  // selection is still pending. The three frames after it go past the moment it was due, and the
  // missing frame object shows that nothing was selected in between.
  frames(1);
  w->setEnabled(false);
  frames(3);
  EXPECT_EQ(w->GetSelectedObject(), nullptr);
  EXPECT_FALSE(w->selectionFrame) << "no frame was ever made";
}

TEST_F(PadNavigation, ScreensSelectOnlySelectableControlsOfTheirOwnWindow) {
  ControllerSelectionWindow* w = window("W", 10);
  // Two frames of reference are needed here: a control that is perfectly selectable but belongs to
  // another window, and one in the right window that is switched off. Each must leave the present
  // selection as it was.
  ControllerSelectionWindow* other = window("Other", 12);
  SceneObject* a = control(w, "A", {0, 1});
  SceneObject* b = control(w, "B", {0, -1});
  SceneObject* off = control(w, "Off", {2, -1});
  options(off).disableSelection = true;
  SceneObject* foreign = control(other, "Foreign", {0, 0});
  padMode();
  ASSERT_EQ(w->GetSelectedObject(), a);
  w->SelectObject(foreign);
  EXPECT_EQ(w->GetSelectedObject(), a) << "outside the window";
  w->SelectObject(off);
  EXPECT_EQ(w->GetSelectedObject(), a) << "not selectable";
  w->SelectObject(b);
  EXPECT_EQ(w->GetSelectedObject(), b);
  // Null is a valid request: it clears the selection and hides the frame, unlike the two refused
  // objects above, which change nothing.
  w->SelectObject(nullptr);
  EXPECT_EQ(w->GetSelectedObject(), nullptr);
  EXPECT_FALSE(w->selectionFrame->activeInHierarchy());
}

// ---- the frame and the icon --------------------------------------------------------------------

TEST_F(PadNavigation, TheFrameWrapsTheSelectedControlAndTheClickGlyphSitsBesideIt) {
  ControllerSelectionWindow* w = window("W", 10);
  w->showActionIconOnSelection = true;
  SceneObject* wide = control(w, "Wide", {1, 2}, {3, 0.5f});
  padMode();
  ASSERT_EQ(w->GetSelectedObject(), wide);
  SceneObject* frame = w->selectionFrame.get();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->name(), "Selection(Clone)");
  EXPECT_EQ(frame->transform().parent(), &wide->transform());
  const Vec3 scale = frame->transform().lossyScale();
  // The frame is 0.05 larger than the control on both axes: 3 + 0.05 and 0.5 + 0.05. The world
  // scale is checked because the frame is a child of the scaled control, so its local scale is
  // divided by that of its parent.
  EXPECT_NEAR(scale.x, 3.05f, 1e-4f);
  EXPECT_NEAR(scale.y, 0.55f, 1e-4f);
  EXPECT_NEAR(frame->transform().position().z, 10 - 0.1f, 1e-4f) << "just in front of the control";
  const eng::Bounds box = frame->getComponent<eng::Renderer>()->bounds();
  EXPECT_NEAR(box.center.x, 1, 1e-4f);
  EXPECT_NEAR(box.center.y, 2, 1e-4f);

  SceneObject* icon = w->selectionActionIcon.get();
  ASSERT_TRUE(icon) << "the click action has a glyph on this pad";
  EXPECT_EQ(icon->name(), "GlyphText_UI(Clone)");
  EXPECT_TRUE(icon->activeInHierarchy());
  EXPECT_EQ(icon->transform().parent(), &frame->transform());
  // The control is centred at (1, 2) and is 3 x 0.5, so its left edge is at 1 - 1.5 = -0.5 and its
  // top edge at 2 + 0.25 = 2.25. The icon has to lie beyond both.
  EXPECT_LT(icon->transform().position().x, 1 - 1.5f) << "at the top left";
  EXPECT_GT(icon->transform().position().y, 2.25f);

  // The control's bounds leave the frame and the icon out, so moving the frame around a
  // selected control never grows it.
  const eng::Bounds b = ControllerSelectionWindow::GetBounds(*wide, false);
  EXPECT_NEAR(b.extents.x, 1.5f, 1e-4f);
  EXPECT_NEAR(b.extents.y, 0.25f, 1e-4f);
  // The depth is flattened to 0 although the control stands at z = 10, so bounds of controls at
  // different depths can be compared in the plane.
  EXPECT_EQ(b.center.z, 0);
}

TEST_F(PadNavigation, BoundsCountDrawnPartsGrowTextsAndLeaveOutWhatTheOptionsSay) {
  ControllerSelectionWindow* w = window("W", 10);
  SceneObject* box = control(w, "Box", {0, 0}, {2, 1});
  // A drawn part below it, a hidden one and one whose renderer is off.
  SceneObject* list = child(*box, "List", {0, -2, 0}, {1, 1, 1});
  list->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
  list->addComponent<eng::MeshRenderer>();
  SceneObject* hidden = child(*box, "Hidden", {3, 0, 0});
  hidden->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
  hidden->addComponent<eng::MeshRenderer>();
  hidden->setActive(false);
  SceneObject* off = child(*box, "Off", {-3, 0, 0});
  off->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
  off->addComponent<eng::MeshRenderer>()->setEnabled(false);
  SceneObject* note = child(w->object(), "Note", {0, 3, 0}, {1, 1, 1});
  note->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
  note->addComponent<eng::MeshRenderer>();

  using eng::Bounds;
  // Compares just the vertical range, since the parts below are stacked along y and each rule
  // shows as a different top or bottom.
  const auto spansY = [](const Bounds& b, float lo, float hi) {
    return std::fabs(b.min().y - lo) < 1e-5f && std::fabs(b.max().y - hi) < 1e-5f;
  };
  // The box covers -0.5 to 0.5 and the part below it -2.5 to -1.5, which together give -2.5 to
  // 0.5. The hidden and switched-off parts sit at x = 6 and x = -6, so counting either would widen
  // the box far beyond -1 to 1.
  const Bounds all = ControllerSelectionWindow::GetBounds(*box, false);
  EXPECT_FLOAT_EQ(all.min().x, -1);
  EXPECT_FLOAT_EQ(all.max().x, 1) << "hidden and switched-off parts do not count";
  EXPECT_TRUE(spansY(all, -2.5f, 0.5f)) << "a drawn part counts";

  // Listed, the part goes with everything below it; the extra object counts only for scrolling
  // into view.
  SceneObject* row = child(*list, "Row", {0, -0.8f, 0}, {1, 0.2f, 1});
  row->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
  row->addComponent<eng::MeshRenderer>();
  // The row reaches down to -2 - 0.8 - 0.1 = -2.9. Leaving out just the listed part would still
  // let the row pull the lower edge there, so the result of -0.5 shows that its children go with
  // it. The note covers 2.5 to 3.5, hence the upper edge of 3.5 when visibility is asked for.
  options(box).excludeSubobjectsFromBounds.emplace_back(list);
  options(box).includeObjectsInVisibilityBounds.emplace_back(note);
  EXPECT_TRUE(spansY(ControllerSelectionWindow::GetBounds(*box, false), -0.5f, 0.5f));
  EXPECT_TRUE(spansY(ControllerSelectionWindow::GetBounds(*box, true), -0.5f, 3.5f));
  // The control itself listed: its own quad is left out, its parts still count (and the box
  // still starts from the control's position).
  options(box).excludeSubobjectsFromBounds = {box};
  // The assignment replaced the earlier entry, so the list and its row count again and set the
  // lower edge at -2.9. The upper edge is the position of the control, y = 0, because its own quad
  // no longer adds the half unit above.
  EXPECT_TRUE(spansY(ControllerSelectionWindow::GetBounds(*box, false), -2.9f, 0.0f));

  // A text grows by 0.08 x 0.05 each side, times the interface scale.
  SceneObject* label = child(w->object(), "Label", {0, -4, 0});
  auto* tm = label->addComponent<eng::TextMesh>();
  tm->setText("Label");
  label->addComponent<eng::TextRenderer>();
  label->addComponent<ControllerSelectable>();
  // With a scale of 2 the margins become 0.08 x 2 = 0.16 and 0.05 x 2 = 0.10. Extents are half
  // sizes, so their difference is exactly the growth on one side.
  MUI_data::scale = 2;
  const Bounds drawn = label->getComponent<eng::Renderer>()->bounds();
  const Bounds grown = ControllerSelectionWindow::GetBounds(*label, false);
  EXPECT_NEAR(grown.extents.x - drawn.extents.x, 0.16f, 1e-5f);
  EXPECT_NEAR(grown.extents.y - drawn.extents.y, 0.10f, 1e-5f);
  EXPECT_EQ(grown.center.z, 0);
  MUI_data::scale = 1;
}

// ---- direction moves ---------------------------------------------------------------------------

TEST_F(PadNavigation, OnlyCandidatesBeyondTheAngleMarginStartScrollingWhichStopsOnRelease) {
  struct Case {
    const char* name;
    Vec2 candidate;
    bool scrolls;
  };
  // From a control at the origin pushed down: 50 degrees off is a move, 70 degrees is not.
  const float far = 3;
  // Both candidates are 3 units away, at about (2.30, -1.93) and (2.82, -1.03) from the start, so
  // the distance is the same and the angle alone decides. The second is still below the selection
  // and yet does not count as a move.
  const Case cases[] = {
      {"50 degrees", {far * std::sin(50 * eng::kDeg2Rad), -far * std::cos(50 * eng::kDeg2Rad)}, false},
      {"70 degrees", {far * std::sin(70 * eng::kDeg2Rad), -far * std::cos(70 * eng::kDeg2Rad)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControllerSelectionWindow* w = window("W", 10);
    SceneObject* panel = child(w->object(), "Panel", {});
    panel->setActive(false);
    auto* scroll = panel->addComponent<MUI_Scroll>();
    scroll->size = {0, 6};
    SceneObject* start = control(*panel, "Start", {0, 1}, {0.2f, 0.2f});
    SceneObject* other = control(*panel, "Other", {c.candidate.x, 1 + c.candidate.y}, {0.2f, 0.2f});
    panel->setActive(true);
    padMode();
    w->SetSelection(start);
    // The panel position is read before the push, yet the distance expected later is that of six
    // frames, not seven: the frame that starts the scrolling does not move the panel. Six frames
    // at 10 units a second give 6 / 30 x 10 = 2 units.
    const float y0 = panel->transform().localPosition().y;

    hold(kDpadDown, true);
    frames(1);
    EXPECT_EQ(w->GetSelectedObject(), c.scrolls ? start : other);
    EXPECT_EQ(static_cast<bool>(w->scrollingScroller), c.scrolls);
    frames(6);
    if (c.scrolls) {
      // Held down, the panel moves up (showing what lies below) by 10 units a second.
      EXPECT_NEAR(panel->transform().localPosition().y - y0, 6 * kFrame * 10, 1e-3f);
      EXPECT_EQ(w->GetSelectedObject(), start) << "no move while scrolling";
    }
    hold(kDpadDown, false);
    frames(1);
    EXPECT_FALSE(w->scrollingScroller);
    const float y1 = panel->transform().localPosition().y;
    frames(3);
    EXPECT_EQ(panel->transform().localPosition().y, y1) << "released, it stays";
    eng::destroy(&w->object());
    // The pad is removed along with the window so that the next case enters the gamepad mode from
    // the start.
    input().padRemove(0);
    frames(2);
  }
}

TEST_F(PadNavigation, AListsOwnRowsBeatNearerControlsOutsideItOnePenaltyPerArea) {
  // The selection sits in a scroll panel holding a clipped area; below it lie a far row of the
  // same area, a nearer control of the panel outside the area, and the nearest control outside
  // both.
  ControllerSelectionWindow* w = window("W", 10);
  SceneObject* panel = child(w->object(), "Panel", {0, 0, 0});
  panel->setActive(false);
  auto* scroll = panel->addComponent<MUI_Scroll>();
  scroll->size = {0, 0};
  scroll->startOffset = {0, 0};
  SceneObject* list = child(*panel, "List", {0, 4, 0});
  SceneObject* container = child(*list, "Container", {});
  SceneObject* thumb = child(*list, "Thumb", {2, -4, -0.1f}, {0.2f, 8, 1});
  thumb->addComponent<MUI_ClippedScroll_Bar>();
  auto* area = list->addComponent<MUI_ClippedScroll>();
  area->scrollSize = {3, 8};
  area->container = container;
  area->scrollbarVert = thumb;
  // In world space the selection is at y = 3.5, the far row at -3.5, the panel control at 2 and
  // the outside one at 2.8. That is 7, 1.5 and 0.7 below the selection, all straight down, so
  // distance alone would choose in exactly the opposite order.
  SceneObject* sel = control(*container, "Selected", {0, -0.5f});
  SceneObject* farRow = control(*container, "FarRow", {0, -7.5f});
  SceneObject* panelOnly = control(*panel, "PanelOnly", {0, -1.5f + 4 - 0.5f});
  SceneObject* outside = control(w, "Outside", {0, 4 - 1.2f});
  panel->setActive(true);
  padMode();
  w->SetSelection(sel);

  // This only asks for the answer and leaves the selection in place, so the three questions are
  // measured from the same control. Hiding a candidate takes effect at once, without a frame
  // between.
  EXPECT_EQ(w->GetNextControlFromDir({0, -1}), farRow);
  farRow->setActive(false);
  EXPECT_EQ(w->GetNextControlFromDir({0, -1}), panelOnly) << "one area away beats two";
  panelOnly->setActive(false);
  EXPECT_EQ(w->GetNextControlFromDir({0, -1}), outside) << "the penalty ranks, it never forbids";
}

TEST_F(PadNavigation, EqualScoresGoToTheCandidateFoundFirstInTheTree) {
  // The candidates are mirror images, each 1.5 to the side and 3 below, so their scores are equal.
  // Running both creation orders rules out a preference for one side that would pass with a single
  // order.
  for (const bool leftFirst : {true, false}) {
    SCOPED_TRACE(leftFirst ? "left first" : "right first");
    ControllerSelectionWindow* w = window("W", 10);
    SceneObject* sel = control(w, "Sel", {0, 2});
    SceneObject* first = control(w, leftFirst ? "Left" : "Right", {leftFirst ? -1.5f : 1.5f, -1});
    control(w, leftFirst ? "Right" : "Left", {leftFirst ? 1.5f : -1.5f, -1});
    padMode();
    w->SetSelection(sel);
    EXPECT_EQ(w->GetNextControlFromDir({0, -1}), first);
    eng::destroy(&w->object());
    input().padRemove(0);
    frames(2);
  }
}

TEST_F(PadNavigation, TheStickMovesOncePastSevenTenthsAndAgainOnlyAfterFallingBelowTwoTenths) {
  ControllerSelectionWindow* w = window("W", 10);
  std::vector<SceneObject*> row;
  // The controls stand at x = -4, -2, 0, 2 and 4, so one step right moves the index by one and a
  // repeated move shows as an index too high.
  for (int i = 0; i < 5; ++i) row.push_back(control(w, "C" + std::to_string(i), {-4.0f + 2.0f * i, 0}));
  padMode();
  w->SetSelection(row[0]);
  struct Step {
    float x;
    int selected;
  };
  // The push and the release have separate margins so that a stick wavering near one of them does
  // not move twice. At 0.3 it is below the press margin but above the release one, so the
  // following 0.8 is still the same push; 0.1 ends it, and the next 0.8 counts.
  const Step steps[] = {
      {0.6f, 0},              // below the press margin
      {0.75f, 1},             // past it: one step
      {0.9f, 1},  {1.0f, 1},  // held: no more
      {0.3f, 1},  {0.8f, 1},  // eased off, but not released
      {0.1f, 1},  {0.8f, 2},  // released, then pushed again
      {0.0f, 2},  {0.0f, 2}, {0.71f, 3},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.x);
    stick(s.x, 0);
    EXPECT_EQ(w->GetSelectedObject(), row[static_cast<std::size_t>(s.selected)]);
  }
  // A diagonal push past the margin moves along its own direction: straight up lies another
  // control, which an upward push would take.
  stick(0, 0);
  control(w, "Up", {2, 2.2f});
  SceneObject* diagonal = control(w, "Diagonal", {3.4f, 1.6f});
  ASSERT_EQ(nameOf(w->GetNextControlFromDir({0, 1})), "Up");
  // Neither axis alone reaches 0.7, but the length does: sqrt(0.55² + 0.6²) is about 0.81. The
  // selection is at (2, 0) after the steps above, so the diagonal control is offset by (1.4, 1.6),
  // nearly the direction of the push.
  stick(0.55f, 0.6f);
  EXPECT_EQ(w->GetSelectedObject(), diagonal);
}

TEST_F(PadNavigation, FixedNeighboursAndTheScreensCallbackComeBeforeTheSearch) {
  ControllerSelectionWindow* w = window("W", 10);
  SceneObject* sel = control(w, "Sel", {0, 0});
  // The positions contradict the neighbours set below: Near lies to the right but is named as the
  // left neighbour, and Far lies up and to the left but is named as the right one. An answer that
  // matches the neighbour therefore cannot have come from the search.
  SceneObject* near = control(w, "Near", {2, 0});
  SceneObject* far = control(w, "Far", {-4, 4});
  SceneObject* down = control(w, "Down", {0, -2});
  auto* unset = sel->addComponent<ControllerNextSelection>();  // asked first, names nothing right
  unset->left = near;
  auto* next = sel->addComponent<ControllerNextSelection>();
  next->right = far;
  padMode();
  w->SetSelection(sel);

  // The first component names no right neighbour, so the question passes on to the second. An
  // empty or hidden entry does not end the lookup; if no component answers, the search by
  // direction does.
  EXPECT_EQ(w->GetNextControlFromDir({1, 0.3f}), far) << "the dominant axis picks the neighbour";
  EXPECT_EQ(w->GetNextControlFromDir({-1, 0}), near);
  EXPECT_EQ(w->GetNextControlFromDir({0.3f, -1}), down) << "no bottom neighbour: the search";
  far->setActive(false);
  EXPECT_EQ(w->GetNextControlFromDir({1, 0}), near) << "a hidden neighbour is passed over";
  far->setActive(true);

  // The callback answers an upward push with a control that lies below, which the search could not
  // return. For other pushes it gives null, which means no opinion and not that the move is
  // refused.
  w->SetCallbackNextControlFromDir([&](SceneObject* from, Vec2 d) { return from == sel && d.y > 0 ? down : nullptr; });
  EXPECT_EQ(w->GetNextControlFromDir({0, 1}), down) << "the screen's answer wins";
  EXPECT_EQ(w->GetNextControlFromDir({1, 0}), far) << "without an answer the neighbours decide";

  // Snapped to right angles, a mostly-downward push is a straight down one.
  w->SetCallbackNextControlFromDir({});
  SceneObject* downRight = control(w, "DownRight", {1.3f, -1.3f});
  // The push is about 41 degrees away from straight down and DownRight lies at 45, so it fits
  // better than Down. With right angles on, the same push becomes (0, -1) and Down is exactly in
  // line.
  EXPECT_EQ(w->GetNextControlFromDir({0.7f, -0.8f}), downRight);
  w->selectDirOnlyRightAngles = true;
  EXPECT_EQ(w->GetNextControlFromDir({0.7f, -0.8f}), down);
}

TEST_F(PadNavigation, TheFarthestControlIsSelectedTheFirstOfEqualsInWalkOrder) {
  ControllerSelectionWindow* w = window("W", 10);
  SceneObject* sel = control(w, "Sel", {0, 0});
  control(w, "Near", {1, 1});
  // FarA and FarB are both 5 away from the origin, and FarA is found first. Measured from FarA at
  // (-3, 4), FarB is sqrt(6² + 8²) = 10 away and every other control 5, so the second call has one
  // clear answer.
  SceneObject* farA = control(w, "FarA", {-3, 4});
  control(w, "FarB", {3, -4});
  padMode();
  w->SetSelection(sel);
  w->SelectFurthermostControl();
  EXPECT_EQ(w->GetSelectedObject(), farA);
  w->SelectFurthermostControl();
  EXPECT_EQ(nameOf(w->GetSelectedObject()), "FarB") << "from there the farthest is the other corner";

  w->SetSelection(nullptr);
  w->SelectFurthermostControl();
  EXPECT_EQ(w->GetSelectedObject(), nullptr) << "nothing selected, nothing to measure from";
}

TEST_F(PadNavigation, ClippedOutRowsStayReachableAndComeIntoView) {
  ControllerSelectionWindow* w = window("W", 10);
  w->showActionIconOnSelection = true;
  SceneObject* list = child(w->object(), "List", {0, 3, 0});
  list->setActive(false);
  SceneObject* container = child(*list, "Container", {});
  SceneObject* thumb = child(*list, "Thumb", {1.5f, -1.5f, -0.1f}, {0.2f, 3, 1});
  thumb->addComponent<MUI_ClippedScroll_Bar>();
  auto* area = list->addComponent<MUI_ClippedScroll>();
  area->scrollSize = {2.5f, 3};
  area->container = container;
  area->scrollbarVert = thumb;
  std::vector<SceneObject*> rows;
  // The list shows y from 3 down to 0, and the row centres start at 2.5 and go down by 1. Rows 0
  // to 2 are in view at first, while row 7 starts at -4.5, even lower than the control below the
  // list.
  for (int i = 0; i < 8; ++i) rows.push_back(control(*container, "Row" + std::to_string(i), {0, -0.5f - i}, {2, 0.8f}));
  SceneObject* below = control(w, "Below", {0, -3});
  list->setActive(true);
  padMode();
  ASSERT_TRUE(area->IsClippedOutChild(rows[7])) << "the last row starts out of view";
  ASSERT_TRUE(ControllerSelectionWindow::IsSelectableObject(rows[7]));
  w->SetSelection(rows[0]);
  SceneObject* frame = w->selectionFrame.get();
  ASSERT_TRUE(frame);

  // Seven presses walk from row 0 to row 7, so each step has to accept a row that is still clipped
  // and then scroll it into view. The control below the list is nearer for some of them, but the
  // rows of the same area rank first.
  for (int i = 1; i < 8; ++i) press(kDpadDown);
  ASSERT_EQ(w->GetSelectedObject(), rows[7]);
  // The rows hang down from the position of the list, so that position is the top edge of the
  // visible area and 3 below it is the bottom edge.
  const float top = list->transform().position().y;
  const eng::Bounds r = rows[7]->getComponent<eng::Renderer>()->bounds();
  EXPECT_GE(r.min().y, top - 3 - 1e-3f) << "scrolled into view";
  EXPECT_LE(r.max().y, top + 1e-3f);
  EXPECT_FALSE(area->IsClippedOutChild(rows[7]));
  EXPECT_TRUE(area->IsClippedOutChild(rows[0]));
  EXPECT_EQ(w->selectionFrame.get(), frame) << "one frame moves along the rows";
  EXPECT_TRUE(MUI_ClippedScroll::IsClippingMaterial(frame->getComponent<eng::Renderer>()->sharedMaterial().get()))
      << "inside the list the frame is clipped with the rows";

  // Out of the list the frame is made afresh, without the list's clipping.
  const eng::Ref<SceneObject> oldFrame(frame);
  press(kDpadDown);
  EXPECT_EQ(w->GetSelectedObject(), below);
  ASSERT_TRUE(w->selectionFrame);
  // The old pointer is compared and never followed, since its object may already be destroyed
  // after the press.
  EXPECT_NE(w->selectionFrame.get(), frame);
  EXPECT_EQ(w->selectionFrame->transform().parent(), &below->transform());
  ASSERT_TRUE(w->selectionActionIcon);
  EXPECT_TRUE(w->selectionActionIcon->activeInHierarchy()) << "the icon came along to the new frame";
  frames(1);
  EXPECT_FALSE(oldFrame) << "the old frame is gone";
}

// ---- sliders ----------------------------------------------------------------------------------

TEST_F(PadNavigation, ASliderMovesByThreeQuartersASecondAndKeepsTheSelection) {
  ControllerSelectionWindow* w = window("W", 10);
  SceneObject* above = control(w, "Above", {0, 2});
  SceneObject* track = child(w->object(), "Track", {0, 0, 0}, {3, 0.3f, 1});
  track->setActive(false);
  track->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
  track->addComponent<eng::MeshRenderer>();
  track->addComponent<eng::BoxCollider>()->setSize({1, 1, 0.1f});
  track->addComponent<NavProbe>();
  SceneObject* knob = child(*track, "Knob", {0, 0, -0.01f}, {0.1f, 1.5f, 1});
  auto* slider = track->addComponent<MUI_Slider>();
  slider->square = knob;
  slider->val = eSlider::num;
  track->setActive(true);
  SceneObject* below = control(w, "Below", {0, -2});
  slider->SetVal(0.2f);
  padMode();
  w->SetSelection(track);

  hold(kDpadRight, true);
  // The frame of the press already moves the slider: 20 frames of 0.75 / 30 = 0.025 add 0.5 and
  // bring 0.2 to 0.7. The 8 frames to the left take 0.2 off again, which leaves 0.5, or 12 net
  // frames to the right.
  frames(20);
  hold(kDpadRight, false);
  frames(1);
  EXPECT_NEAR(slider->GetVal(), 0.2f + 20 * kFrame * 0.75f, 1e-4f);
  EXPECT_EQ(w->GetSelectedObject(), track) << "right never leaves a slider";

  hold(kDpadLeft, true);
  frames(8);
  hold(kDpadLeft, false);
  frames(1);
  EXPECT_NEAR(slider->GetVal(), 0.2f + 12 * kFrame * 0.75f, 1e-4f);
  EXPECT_EQ(w->GetSelectedObject(), track);

  // The stick pushes by how far it leans; a custom value stays on the track.
  stick(0.5f, 0.1f);
  // A half push moves at half speed, so one frame adds 0.0125 and gives 0.5125. The slight upward
  // lean of 0.1 is not enough to leave the slider.
  EXPECT_NEAR(slider->GetVal(), 0.2f + 12 * kFrame * 0.75f + 0.5f * kFrame * 0.75f, 1e-4f);
  // Full speed for 61 frames would add about 1.5, far past the end, so the value has to stop at
  // exactly 1. The knob stops half a margin short of the right end, which is at 0.5 in the local
  // space of the track.
  stick(1, 0);
  frames(60);
  EXPECT_EQ(slider->GetVal(), 1.0f);
  EXPECT_NEAR(knob->transform().localPosition().x, 0.5f - slider->margin / 2, 1e-4f);
  stick(0, 0);
  EXPECT_EQ(w->GetSelectedObject(), track) << "the stick's sideways push stays too";

  press(kA);
  EXPECT_EQ(probe(track).clicks + probe(track).controllerClicks, 0) << "the click action does nothing on a slider";
  press(kDpadDown);
  EXPECT_EQ(w->GetSelectedObject(), below);
  // The two presses pass over the slider: the first goes from Below to the track, the second on to
  // Above. Up and down thus leave a slider in the usual way, unlike left and right.
  press(kDpadUp);
  press(kDpadUp);
  EXPECT_EQ(w->GetSelectedObject(), above);
}

// ---- clicks -----------------------------------------------------------------------------------

TEST_F(PadNavigation, ATextFieldGetsControllerClickAndOtherControlsClick) {
  ControllerSelectionWindow* w = window("W", 10);
  SceneObject* field = child(w->object(), "Field", {0, 1, 0});
  field->setActive(false);
  field->addComponent<eng::BoxCollider>()->setSize({3, 0.5f, 0.1f});
  SceneObject* text = child(*field, "Text", {-1.4f, 0, -0.01f});
  auto* tm = text->addComponent<eng::TextMesh>();
  tm->setAlignment(eng::TextAlignment::Left);
  text->addComponent<eng::TextRenderer>();
  text->addComponent<MUI_setup_TextArea>()->W = 2.8f;
  // This local hides the input() helper of the fixture for the rest of the test, so the pad is
  // driven through press() from here on.
  auto* input = field->addComponent<MUI_InputText>();
  input->textMesh = tm;
  field->addComponent<NavProbe>();
  field->setActive(true);
  SceneObject* button = control(w, "Button", {0, -1});
  padMode();

  w->SetSelection(field);
  frames(1);
  EXPECT_TRUE(input->selected) << "on a desktop build selecting a field starts its editing";
  press(kA);
  EXPECT_EQ(probe(field).controllerClicks, 1);
  EXPECT_EQ(probe(field).clicks, 0);
  press(kDpadDown);
  EXPECT_FALSE(input->selected) << "leaving the field ends its editing";
  press(kA);
  EXPECT_EQ(probe(button).clicks, 1);
  EXPECT_EQ(probe(button).controllerClicks, 0);
}

TEST_F(PadNavigation, OneGamepadClickAFrameAndAShortcutWinsOverTheSelection) {
  ControllerSelectionWindow* w = window("W", 10);
  SceneObject* sel = control(w, "Sel", {0, 1});
  SceneObject* okShortcut = control(w, "OkShortcut", {0, -1});
  SceneObject* xShortcut = control(w, "XShortcut", {0, -3});
  // A is also the button that clicks the selection, so binding this shortcut to the same action
  // sets up the conflict. X has no such double use.
  options(okShortcut).action = eAction::UI_Action_OK;
  options(xShortcut).action = eAction::UI_Action_Context1;
  padMode();
  w->SetSelection(sel);

  struct Case {
    const char* name;
    std::vector<int> buttons;
    int sel, ok, x;
  };
  const Case cases[] = {
      {"A: the shortcut of A, not the selection", {kA}, 0, 1, 0},
      {"X: its shortcut", {kX}, 0, 0, 1},
      {"A and X together: one click only", {kA, kX}, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counters run on through the cases, so each one compares with the counts taken before its
    // press. With A and X together just the first shortcut counts, which shows that one click uses
    // up the frame for the other as well.
    const int s0 = probe(sel).clicks, o0 = probe(okShortcut).clicks, x0 = probe(xShortcut).clicks;
    for (int b : c.buttons) hold(b, true);
    frames(1);
    for (int b : c.buttons) hold(b, false);
    frames(1);
    EXPECT_EQ(probe(sel).clicks - s0, c.sel);
    EXPECT_EQ(probe(okShortcut).clicks - o0, c.ok);
    EXPECT_EQ(probe(xShortcut).clicks - x0, c.x);
  }

  // Without the competing shortcut the selection is clicked; a covered shortcut does nothing.
  options(okShortcut).action = eAction::none;
  // After the three cases the selection still has no click at all, so its absolute count can be
  // checked here. X has been counted once, and the covered press must leave it at 1.
  press(kA);
  EXPECT_EQ(probe(sel).clicks, 1);
  SceneObject* overlay = child(*cam, "Overlay", {0, 0, 5}, {8, 8, 1});
  overlay->addComponent<eng::BoxCollider>();
  options(xShortcut).disableSelectionIfColliderVisible.emplace_back(overlay);
  press(kX);
  EXPECT_EQ(probe(xShortcut).clicks, 1) << "covered by the overlay";
  overlay->getComponent<eng::BoxCollider>()->setEnabled(false);
  press(kX);
  EXPECT_EQ(probe(xShortcut).clicks, 2);
}

TEST_F(PadNavigation, IgnoreActionClickInThisFrameStopsTheWindowsClickForThatFrameOnly) {
  ControllerSelectionWindow* w = window("W", 10);
  SceneObject* sel = control(w, "Sel", {0, 1});
  SceneObject* shortcut = control(w, "Shortcut", {0, -1});
  options(shortcut).action = eAction::UI_Action_Context1;
  auto* veto = cam->addComponent<ClickVeto>();
  padMode();
  w->SetSelection(sel);

  // Each button alone, in a vetoed frame: a shortcut would also hold the window's click back
  // by itself.
  for (const int button : {kA, kX}) {
    // The veto is armed for the frame of the press and lifted before the release. The A press is
    // lost altogether, not delayed: the count of the selection is still zero after both rounds.
    veto->armed = true;
    hold(button, true);
    frames(1);
    veto->armed = false;
    hold(button, false);
    frames(1);
  }
  EXPECT_EQ(probe(sel).clicks, 0);
  EXPECT_EQ(probe(shortcut).clicks, 1) << "shortcuts are not windows' clicks";
  press(kA);
  EXPECT_EQ(probe(sel).clicks, 1) << "the next frame clicks again";
}

// ---- selections that stop being selectable -------------------------------------------------

TEST_F(PadNavigation, ASelectionThatCanNoLongerBeSelectedGivesWayAtOnce) {
  struct Case {
    const char* name;
    std::function<void(SceneObject* victim, SceneObject* blocker)> spoil;
  };
  const Case cases[] = {
      {"hidden", [](SceneObject* v, SceneObject*) { v->setActive(false); }},
      {"its parent hidden", [](SceneObject* v, SceneObject*) { v->transform().parent()->object().setActive(false); }},
      {"switched off",
       [](SceneObject* v, SceneObject*) { v->getComponent<ControllerSelectable>()->disableSelection = true; }},
      {"covered", [](SceneObject*, SceneObject* b) { b->setActive(true); }},
      {"renderer off", [](SceneObject* v, SceneObject*) { v->getComponent<eng::Renderer>()->setEnabled(false); }},
      {"collider off", [](SceneObject* v, SceneObject*) { v->getComponent<eng::BoxCollider>()->setEnabled(false); }},
      {"button disabled", [](SceneObject* v, SceneObject*) { v->getComponent<MUI_click_Effect>()->SetEnabled(false); }},
      {"destroyed", [](SceneObject* v, SceneObject*) { eng::destroy(v); }},
  };
  // The pad is attached once, before the loop, because none of the cases below touches the pad or
  // the pointer.
  padMode();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControllerSelectionWindow* w = window("W", 10);
    SceneObject* first = control(w, "First", {0, 2});
    SceneObject* group = child(w->object(), "Group", {});
    SceneObject* victim = control(*group, "Victim", {0, -1});
    victim->addComponent<MUI_click_Effect>();
    // The blocker stands at (3, 3), well away from the victim at (0, -1). It is the collider being
    // active that rules the control out, not an overlap with it, and it starts hidden so that the
    // victim can be selected first.
    SceneObject* blocker = child(*cam, "Blocker", {3, 3, 5});
    blocker->addComponent<eng::BoxCollider>();
    blocker->setActive(false);
    options(victim).disableSelectionIfColliderVisible.emplace_back(blocker);
    frames(1);
    w->SetSelection(victim);
    ASSERT_EQ(w->GetSelectedObject(), victim);
    c.spoil(victim, blocker);
    frames(1);
    EXPECT_EQ(w->GetSelectedObject(), first);
    ASSERT_TRUE(w->selectionFrame);
    // The frame was a child of the victim, so it would vanish together with a hidden one. Checking
    // its new parent and that it is active shows that it was moved or made again for the new
    // selection.
    EXPECT_EQ(w->selectionFrame->transform().parent(), &first->transform());
    EXPECT_TRUE(w->selectionFrame->activeInHierarchy());
    eng::destroy(&w->object());
    eng::destroy(blocker);
    frames(1);
  }
}

TEST_F(PadNavigation, WithNothingLeftToSelectTheSelectionIsEmptyAndTheFrameHidden) {
  ControllerSelectionWindow* w = window("W", 10);
  SceneObject* only = control(w, "Only", {0, 0});
  padMode();
  ASSERT_EQ(w->GetSelectedObject(), only);
  only->setActive(false);
  frames(1);
  EXPECT_EQ(w->GetSelectedObject(), nullptr);
  // Both outcomes are accepted: the frame object may be gone or may exist without being shown.
  EXPECT_FALSE(w->selectionFrame && w->selectionFrame->activeInHierarchy());

  // A screen that refills the window tells it, and the new control is selected.
  SceneObject* refill = control(w, "Refill", {0, 1});
  // The result is checked with no frame stepped, so the call itself has to make the selection.
  w->OnChangedContents();
  EXPECT_EQ(w->GetSelectedObject(), refill);
}

}  // namespace
