// Action icons beside controls and the in-flight button prompts, against the real input service
// with pads attached and removed through the raw input's controller events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "engine/app/engine.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/core/time.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/font.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/scene/world.hpp"
#include "flight/plane_steering.hpp"
#include "screens/switch_interface_sides.hpp"
#include "tests/ui/ui_test_support.hpp"
#include "ui/controller_action_icon.hpp"
#include "ui/controller_input.hpp"
#include "ui/controller_selection_window.hpp"
#include "ui/controller_shortcut.hpp"
#include "ui/controls_setup.hpp"
#include "ui/mui_input.hpp"

using eAction = ControllerInput::eAction;
using L = eIconLocation;
using eng::Vec2;
using eng::Vec3;

namespace {

// The head-up display's dive-mode rule, reached by the prompts by type name: it hides every
// item it is asked about while `hide` is set, and counts the calls.
class DiveRuleStandIn : public eng::Component {
  ENG_COMPONENT(DiveRuleStandIn, eng::Component)
 public:
  bool hide = false;
  int calls = 0;
  void UpdateVisibleItem(eng::Component* item) {
    ++calls;
    if (hide && item) item->setEnabled(false);
  }
};

// Counts the "ChangedContents" a prompt tells its own object.
class ContentsProbe : public eng::Component {
  ENG_COMPONENT(ContentsProbe, eng::Component)
 public:
  int changed = 0;
  void ChangedContents() { ++changed; }
};

}  // namespace

const eng::TypeInfo& DiveRuleStandIn::staticType() {
  static const eng::TypeInfo info = eng::buildType<DiveRuleStandIn>("VisibleInDiveMode");
  return info;
}
void DiveRuleStandIn::reflect(eng::TypeBuilder<DiveRuleStandIn>& t) {
  t.message("UpdateVisibleItem", &DiveRuleStandIn::UpdateVisibleItem);
}
ENG_REFLECT(ContentsProbe) { t.message("ChangedContents", &ContentsProbe::ChangedContents); }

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

// A console: no tilt (prompts may show), not a desktop (the sides may be switched).
PlatformProfile console() {
  PlatformProfile p;
  p.android = false;
  p.nintendoSwitch = true;
  p.mobile = false;
  p.console = true;
  p.keyboardAvailable = true;
  return p;
}

constexpr int kPad = 41;

}  // namespace

// Position tables: no engine needed.
TEST(ActionIconPlacement, EachLocationSitsOnItsSideOrCornerOfTheBox) {
  ControllerActionIcon::resetStatics();
  // A box from (-2, -1) to (2, 1) and an icon 0.4 wide, 0.2 high; sides 0.5, corners 0.25.
  const eng::Bounds b = eng::Bounds::fromMinMax({-2, -1, 0}, {2, 1, 0});
  const Vec2 icon{0.4f, 0.2f};
  struct Case {
    L location;
    Vec2 at;
  };
  const Case cases[] = {
      {L::Top, {0, 1.1f}},
      {L::Right, {2.2f, 0}},
      {L::Left, {-2.2f, 0}},
      {L::Bottom, {0, -1.1f}},
      {L::TopLeft, {-2.1f, 1.05f}},
      {L::TopRight, {2.1f, 1.05f}},
      {L::BottomRight, {2.1f, -1.05f}},
      {L::BottomLeft, {-2.1f, -1.05f}},
      {L::Default, {-2.1f, 1.05f}},
  };
  for (const Case& c : cases) {
    const Vec2 p = ControllerActionIcon::IconPosition(b, icon, c.location, 0.5f, 0.25f);
    EXPECT_NEAR(p.x, c.at.x, 1e-5f) << eng::enumName(c.location);
    EXPECT_NEAR(p.y, c.at.y, 1e-5f) << eng::enumName(c.location);
  }
  ControllerActionIcon::defIconLocation = L::BottomRight;
  const Vec2 p = ControllerActionIcon::IconPosition(b, icon, L::Default, 0.5f, 0.25f);
  EXPECT_NEAR(p.x, 2.1f, 1e-5f) << "Default follows the default location";
  EXPECT_NEAR(p.y, -1.05f, 1e-5f);
  ControllerActionIcon::resetStatics();
}

TEST(ActionIconPlacement, TheFirstEdgeCrossedDecidesAndSomeEdgesKeepTheLocation) {
  ControllerActionIcon::resetStatics();
  // The visible area from (-10, -5) to (10, 5); icons 1 x 1, so a centre within 0.5 of an edge
  // crosses it.
  const eng::Rect visible(-10, -5, 20, 10);
  const Vec2 size{1, 1};
  const Vec2 inside{0, 0}, left{-9.7f, 0}, right{9.7f, 0}, bottom{0, -4.7f}, top{0, 4.7f};
  const Vec2 leftBottom{-9.7f, -4.7f}, leftTop{-9.7f, 4.7f}, rightTop{9.7f, 4.7f};
  struct Case {
    L location;
    Vec2 at;
    L expected;
  };
  const Case cases[] = {
      {L::TopLeft, inside, L::TopLeft},
      {L::TopLeft, left, L::TopRight},
      {L::TopLeft, leftBottom, L::TopRight},        // left first; the bottom edge is not looked at
      {L::BottomLeft, leftBottom, L::BottomRight},  // not TopLeft, which the bottom edge gives
      {L::BottomLeft, bottom, L::TopLeft},
      {L::Top, top, L::Bottom},
      {L::Top, left, L::TopRight},
      {L::Top, right, L::TopLeft},
      {L::Top, bottom, L::Top},  // kept
      {L::Right, right, L::Left},
      {L::Right, bottom, L::TopRight},
      {L::Right, top, L::BottomRight},
      {L::Right, left, L::Right},  // kept
      {L::Left, left, L::Right},
      {L::Left, bottom, L::TopLeft},
      {L::Left, top, L::BottomLeft},
      {L::Bottom, bottom, L::Top},
      {L::Bottom, left, L::BottomRight},
      {L::Bottom, right, L::BottomLeft},
      {L::TopRight, right, L::TopLeft},
      {L::TopRight, top, L::BottomRight},
      {L::TopRight, leftTop, L::TopRight},  // the left edge keeps it, the top is not looked at
      {L::TopRight, rightTop, L::TopLeft},
      {L::BottomRight, bottom, L::TopRight},
      {L::BottomRight, right, L::BottomLeft},
      {L::BottomRight, top, L::BottomRight},  // kept
      {L::Default, left, L::TopRight},        // Default is TopLeft
  };
  for (const Case& c : cases)
    EXPECT_EQ(ControllerActionIcon::OnScreenLocation(c.at, size, c.location, visible), c.expected)
        << eng::enumName(c.location) << " at " << c.at.x << "," << c.at.y;
  // Exactly on the edge is inside.
  EXPECT_EQ(ControllerActionIcon::OnScreenLocation({-9.5f, 0}, size, L::Left, visible), L::Left);
}

class ShortcutTest : public ::testing::Test {
 protected:
  void SetUp() override { start(desktop()); }
  void TearDown() override {
    e_.reset();
    resetAll();
  }
  static void resetAll() {
    uitest::resetToolkitStatics();
    ControllerInput::resetStatics();
    ControllerShortcut::resetStatics();
    ControllerActionIcon::resetStatics();
    PlaneSteering::resetStatics();
  }
  void start(const PlatformProfile& profile) {
    e_.reset();
    resetAll();
    Platform::useProfile(profile);
    e_ = std::make_unique<eng::TestEngine>(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
    eng::Screen::setResolution(1280, 720, false);
    MUI_data::Init();
    camera_ = e_->world().createObject("MUI_Camera");
    camera_->setLayer(eng::kLayerMUI);
    auto* cam = camera_->addComponent<eng::Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 5;
    cam->nearClip = 0.3f;
    cam->farClip = 100;
    cam->cullingMask = eng::layerMask({"MUI"});
    camera_->addComponent<MUI_Input>();
    (void)e_->world().createObject("ControlsSetup")->addComponent<ControlsSetup>();
  }
  void bind() {
    ControllerInput::ForceCreate();
    frames(4);
    ASSERT_TRUE(ControllerInput::IsCreated());
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e_->step();
  }
  static void addPad() {
    eng::InputEvent ev;
    ev.kind = eng::InputEventKind::ControllerAdded;
    ev.device = kPad;
    ev.text = "Virtual pad";
    eng::input::scripted().push(ev);
  }
  static void removePad() {
    eng::InputEvent ev;
    ev.kind = eng::InputEventKind::ControllerRemoved;
    ev.device = kPad;
    eng::input::scripted().push(ev);
  }
  // The glyph and font the service gives for `a` now.
  static std::pair<std::string, std::shared_ptr<eng::Font>> control(eAction a) {
    std::shared_ptr<eng::Font> font;
    std::string text;
    EXPECT_TRUE(ControllerInput::GetActionControlText(a, font, text));
    return {text, font};
  }
  // A text of the in-flight interface with a prompt for `a`, under `parent` (or a root).
  ControllerShortcut* prompt(const std::string& name, eAction a, eng::SceneObject* parent = nullptr,
                             bool forSwitchedSide = false, bool transparency = false) {
    eng::SceneObject* o = eng::SceneObject::create(name);
    o->setActive(false);
    o->setLayer(eng::kLayerMUI);
    if (parent) o->transform().setParent(&parent->transform(), false);
    auto* text = o->addComponent<eng::TextMesh>();
    text->setText("placeholder");
    text->setCharacterSize(0.08f);
    text->setFontSize(48);
    text->setAnchor(eng::TextAnchor::MiddleRight);
    text->setAlignment(eng::TextAlignment::Right);
    auto* p = o->addComponent<ControllerShortcut>();
    p->action = a;
    p->forSwitchedSide = forSwitchedSide;
    p->affectedByUiTransparency = transparency;
    o->setActive(true);
    return p;
  }
  static eng::Renderer* rendererOf(const ControllerShortcut& p) { return p.r.get(); }
  static eng::TextMesh* glyphOf(const ControllerShortcut& p) {
    eng::SceneObject* g = p.glyphSubobject.get();
    return g ? g->getComponentInChildren<eng::TextMesh>(true) : nullptr;
  }
  // True while the glyph icon is shown: active with its renderer on.
  static bool glyphShown(const ControllerShortcut& p) {
    eng::TextMesh* g = glyphOf(p);
    return g && g->object().activeInHierarchy() && g->getComponent<eng::Renderer>()->enabled();
  }
  static bool textShown(const ControllerShortcut& p) { return rendererOf(p)->enabled() && !p.tm->text().empty(); }
  PlaneSteering* flightControls() { return e_->world().createObject("PlaneSteering")->addComponent<PlaneSteering>(); }
  static float now() { return static_cast<float>(eng::Time::unscaledTime()); }
  // Runs frames until the prompts have seen a pad change: past the next shared poll (at most a
  // second away), and the two frames of their refresh.
  void waitForPoll() {
    const float pollAt = ControllerShortcut::lastCheckAttachedJoystickTime;
    while (now() <= pollAt) frames(1);
    frames(2);
  }

  std::unique_ptr<eng::TestEngine> e_;
  eng::SceneObject* camera_ = nullptr;
};

TEST_F(ShortcutTest, APromptShowsTheKeyTextThenTheGlyphOnceAPadIsAttachedAndBackWhenRemoved) {
  (void)flightControls();
  ControllerShortcut* p = prompt("BombPrompt", eAction::SwitchGunBomb);
  auto* probe = p->object().addComponent<ContentsProbe>();
  EXPECT_TRUE(p->tm->text().empty()) << "cleared when created";
  EXPECT_FALSE(rendererOf(*p)->enabled());

  // The prompt's first refresh creates the input service and asks again after it has bound.
  frames(8);
  ASSERT_TRUE(ControllerInput::IsCreated());
  EXPECT_EQ(p->tm->text(), ControllerInput::TranslateControlKeyName("B"));
  EXPECT_TRUE(rendererOf(*p)->enabled());
  EXPECT_TRUE(p->rendererEnabled);
  EXPECT_FALSE(p->glyphSubobject) << "no glyph icon for a key";

  // The shared poll (first one second after the first prompt woke, then every half second)
  // notices the pad; every prompt refreshes two frames after that.
  addPad();
  frames(1);
  const auto [glyph, font] = control(eAction::SwitchGunBomb);
  ASSERT_NE(font, nullptr);
  const float pollAt = ControllerShortcut::lastCheckAttachedJoystickTime;
  EXPECT_GT(pollAt, now());
  while (now() <= pollAt) {
    frames(1);
    ASSERT_FALSE(glyphShown(*p)) << "refreshed before the poll, at " << now();
  }
  EXPECT_EQ(p->tm->text(), ControllerInput::TranslateControlKeyName("B"));
  frames(2);
  ASSERT_TRUE(glyphShown(*p));
  eng::TextMesh* g = glyphOf(*p);
  EXPECT_EQ(g->text(), glyph);
  EXPECT_EQ(g->font(), font);
  EXPECT_EQ(g->anchor(), eng::TextAnchor::MiddleRight) << "placed like the prompt's text";
  EXPECT_EQ(g->alignment(), eng::TextAlignment::Right);
  EXPECT_EQ(g->object().transform().parent(), &p->transform());
  EXPECT_EQ(g->object().transform().localPosition(), Vec3(0, 0, 0));
  EXPECT_TRUE(p->tm->text().empty());
  EXPECT_FALSE(rendererOf(*p)->enabled());
  EXPECT_TRUE(p->rendererEnabled) << "the glyph counts as the prompt shown";
  EXPECT_EQ(probe->changed, 1) << "told once, when the glyph icon appeared";

  // Removed: the key text again, the icon hidden (kept for the next pad).
  eng::SceneObject* icon = p->glyphSubobject.get();
  removePad();
  const float nextPoll = ControllerShortcut::lastCheckAttachedJoystickTime;
  while (now() <= nextPoll) {
    frames(1);
    ASSERT_TRUE(glyphShown(*p)) << "refreshed before the poll, at " << now();
  }
  frames(2);
  EXPECT_FALSE(glyphShown(*p));
  EXPECT_FALSE(icon->ownActive());
  EXPECT_EQ(p->tm->text(), ControllerInput::TranslateControlKeyName("B"));
  EXPECT_TRUE(rendererOf(*p)->enabled());
  EXPECT_EQ(probe->changed, 2);

  // Attached again: the same icon shows again.
  addPad();
  waitForPoll();
  EXPECT_TRUE(glyphShown(*p));
  EXPECT_EQ(p->glyphSubobject.get(), icon);
  EXPECT_EQ(probe->changed, 3);
}

TEST_F(ShortcutTest, EveryPromptRefreshesAfterAPadChangeNotOnlyTheOneThatPolled) {
  (void)flightControls();
  std::vector<ControllerShortcut*> prompts;
  for (eAction a : {eAction::SwitchGunBomb, eAction::NextPlane, eAction::PlanesList})
    prompts.push_back(prompt(std::string(ControllerInput::ActionName(a)), a));
  frames(8);
  for (ControllerShortcut* p : prompts) ASSERT_TRUE(textShown(*p)) << p->name();
  addPad();
  waitForPoll();
  for (ControllerShortcut* p : prompts) {
    ASSERT_TRUE(glyphShown(*p)) << p->name();
    EXPECT_EQ(glyphOf(*p)->text(), control(p->action).first) << p->name();
  }
}

TEST_F(ShortcutTest, NothingShowsWithoutFlightControlsTheSettingOrABinding) {
  ControllerShortcut* p = prompt("Prompt", eAction::SwitchGunBomb);
  bind();
  frames(3);
  EXPECT_FALSE(textShown(*p)) << "no flight controls";
  EXPECT_FALSE(p->rendererEnabled);

  PlaneSteering* steering = flightControls();
  frames(2);
  EXPECT_TRUE(textShown(*p)) << "the flight controls' answer changed: refreshed";

  MUI_data::Set(eCheck::showControlsHelpers, false);
  p->UpdateText();
  EXPECT_FALSE(textShown(*p));
  EXPECT_TRUE(p->tm->text().empty());
  MUI_data::Set(eCheck::showControlsHelpers, true);

  // An action without any binding (the retired ones) hides the prompt and its glyph.
  addPad();
  waitForPoll();
  ASSERT_TRUE(glyphShown(*p));
  p->action = eAction::_LookBack_unused;
  p->UpdateText();
  EXPECT_FALSE(glyphShown(*p));
  EXPECT_FALSE(textShown(*p));
  EXPECT_FALSE(p->rendererEnabled);

  // Flight controls removed: the next refresh hides.
  p->action = eAction::SwitchGunBomb;
  e_->world().destroy(&steering->object());
  frames(1);
  p->UpdateText();
  EXPECT_FALSE(glyphShown(*p));
  EXPECT_FALSE(p->canShowControlsHelpers);
}

TEST_F(ShortcutTest, TheFlightControlsTurningToAPadShowThePrompts) {
  // On a phone the prompts show only while the player steers with a controller.
  start(PlatformProfile::phoneStore());
  PlaneSteering* steering = flightControls();
  ControllerShortcut* p = prompt("Prompt", eAction::SwitchGunBomb);
  addPad();
  frames(10);
  ASSERT_TRUE(ControllerInput::IsCreated());
  EXPECT_FALSE(glyphShown(*p));
  EXPECT_FALSE(p->canShowControlsHelpers);

  steering->inputFromController = true;
  frames(1);
  EXPECT_TRUE(p->canShowControlsHelpers);
  EXPECT_TRUE(glyphShown(*p)) << "refreshed in the frame the answer changed";

  steering->inputFromController = false;
  frames(1);
  EXPECT_FALSE(glyphShown(*p));
  EXPECT_FALSE(p->rendererEnabled);
}

TEST_F(ShortcutTest, APromptOfTheSwitchedSideShowsOnlyOnceTheSidesAreSwitched) {
  start(console());
  (void)flightControls();
  eng::SceneObject* left = e_->world().createObject("LeftGroup");
  left->transform().setLocalPosition({-3, 0, 5});
  ControllerShortcut* normal = prompt("Normal", eAction::SwitchGunBomb, left, false);
  ControllerShortcut* switched = prompt("Switched", eAction::SwitchGunBomb, left, true);
  switched->transform().setLocalPosition({1, 0, 0});
  frames(8);
  EXPECT_TRUE(textShown(*normal));
  EXPECT_FALSE(rendererOf(*switched)->enabled());
  EXPECT_FALSE(switched->rendererEnabled);

  // The player's setting alone changes nothing until the mirroring redraws.
  MUI_data::Set(eCheck::switchInterfaceSides, true);
  frames(3);
  EXPECT_FALSE(rendererOf(*switched)->enabled());

  // The mirroring of the group: x negated for the group and its children, its first prompt redrawn.
  auto* sides = e_->world().createObject("Sides")->addComponent<SwitchInterfaceSides>();
  sides->tran.push_back(left);
  frames(1);
  EXPECT_FALSE(rendererOf(*switched)->enabled()) << "mirroring waits one frame";
  frames(1);
  EXPECT_EQ(left->transform().localPosition(), Vec3(3, 0, 5));
  EXPECT_EQ(switched->transform().localPosition(), Vec3(-1, 0, 0));
  // Only the group's first prompt is redrawn by the mirroring; it is the normal one here.
  EXPECT_FALSE(textShown(*normal));
  switched->UpdateText();
  EXPECT_TRUE(textShown(*switched));

  // With a pad the glyph of the switched prompt shows, that of the other does not.
  addPad();
  waitForPoll();
  EXPECT_TRUE(glyphShown(*switched));
  EXPECT_FALSE(glyphShown(*normal));
  EXPECT_TRUE(normal->glyphSubobject) << "made, but hidden";
}

TEST_F(ShortcutTest, DesktopBuildsNeverSwitchSides) {
  MUI_data::Set(eCheck::switchInterfaceSides, true);
  EXPECT_FALSE(SwitchInterfaceSides::IsCheckSwitchSides());
  (void)flightControls();
  ControllerShortcut* normal = prompt("Normal", eAction::SwitchGunBomb, nullptr, false);
  ControllerShortcut* switched = prompt("Switched", eAction::SwitchGunBomb, nullptr, true);
  frames(8);
  EXPECT_TRUE(textShown(*normal));
  EXPECT_FALSE(rendererOf(*switched)->enabled());

  start(console());
  EXPECT_FALSE(SwitchInterfaceSides::IsCheckSwitchSides()) << "the setting is off by default";
  MUI_data::Set(eCheck::switchInterfaceSides, true);
  EXPECT_TRUE(SwitchInterfaceSides::IsCheckSwitchSides());
}

TEST_F(ShortcutTest, TheGlyphsOpacityFollowsTheTransparencySettingWhenAsked) {
  (void)flightControls();
  ControllerShortcut* faded = prompt("Faded", eAction::SwitchGunBomb, nullptr, false, true);
  ControllerShortcut* plain = prompt("Plain", eAction::NextPlane, nullptr, false, false);
  addPad();
  frames(10);
  ASSERT_TRUE(glyphShown(*faded));
  ASSERT_TRUE(glyphShown(*plain));
  // The template's own opacity, read when it was loaded.
  const float templateAlpha = ControllerShortcut::defaultColor.a;
  EXPECT_NEAR(templateAlpha, 0.9f, 1e-6f);
  const float defaultTransparency = MUI_data::GetFloat(eSlider::UItransparency);
  EXPECT_NEAR(glyphOf(*faded)->color().a, templateAlpha * defaultTransparency, 1e-6f);
  EXPECT_NEAR(glyphOf(*plain)->color().a, templateAlpha, 1e-6f);

  for (float setting : {0.25f, 0.0f, 1.0f}) {
    MUI_data::SetFloat(eSlider::UItransparency, setting);
    faded->UpdateText();
    plain->UpdateText();
    EXPECT_NEAR(glyphOf(*faded)->color().a, templateAlpha * setting, 1e-6f) << setting;
    EXPECT_NEAR(glyphOf(*plain)->color().a, templateAlpha, 1e-6f) << setting;
  }
  // The icon's size follows the interface scale of its creation.
  EXPECT_EQ(glyphOf(*faded)->transform().lossyScale(), Vec3(1, 1, 1) * MUI_data::scale);
}

TEST_F(ShortcutTest, TheDiveModeRuleHasTheLastWordAndAHiddenPromptVetoesShowing) {
  (void)flightControls();
  eng::SceneObject* group = e_->world().createObject("DiveGroup");
  auto* rule = group->addComponent<DiveRuleStandIn>();
  ControllerShortcut* p = prompt("Prompt", eAction::SwitchGunBomb, group);
  rule->hide = true;
  frames(8);
  EXPECT_GE(rule->calls, 1) << "asked on the parent when the prompt has no rule itself";
  EXPECT_FALSE(rendererOf(*p)->enabled()) << "the rule hid it again";
  EXPECT_TRUE(p->rendererEnabled) << "the prompt itself wants it shown";

  // Hiding never asks the rule.
  const int calls = rule->calls;
  p->SetEnabled(rendererOf(*p), false);
  EXPECT_EQ(rule->calls, calls);

  // The veto: a hidden prompt keeps an item hidden, a shown one leaves it alone.
  auto* collider = p->object().addComponent<eng::BoxCollider>();
  eng::Renderer* r = rendererOf(*p);
  r->setEnabled(true);
  p->UpdateVisibleItem(r);
  p->UpdateVisibleItem(collider);
  EXPECT_FALSE(r->enabled());
  EXPECT_FALSE(collider->enabled());
  rule->hide = false;
  p->SetEnabled(r, true);
  collider->setEnabled(true);
  p->UpdateVisibleItem(r);
  p->UpdateVisibleItem(collider);
  EXPECT_TRUE(r->enabled());
  EXPECT_TRUE(collider->enabled());
  // Reached by message too, as the flight screen's rule calls it.
  p->SetEnabled(nullptr, false);
  EXPECT_EQ(eng::sendMessage(p->object(), "UpdateVisibleItem", eng::Ref<eng::Component>(collider)), 1);
  EXPECT_FALSE(collider->enabled());
}

TEST_F(ShortcutTest, APromptWithoutTextOrWithABadActionDoesNothing) {
  (void)flightControls();
  eng::SceneObject* bare = e_->world().createObject("Bare");
  auto* none = bare->addComponent<ControllerShortcut>();
  none->action = eAction::SwitchGunBomb;
  ControllerShortcut* bad = nullptr;
  {
    eng::SceneObject* o = eng::SceneObject::create("Bad");
    o->setActive(false);
    o->addComponent<eng::TextMesh>();
    bad = o->addComponent<ControllerShortcut>();
    bad->action = static_cast<eAction>(99);
    o->setActive(true);
  }
  addPad();
  frames(12);
  EXPECT_FALSE(none->tm);
  EXPECT_FALSE(none->glyphSubobject);
  none->UpdateText();
  EXPECT_EQ(bare->transform().childCount(), 0);
  EXPECT_EQ(bad->action, eAction::none) << "an unknown action reads as none";
  EXPECT_EQ(e_->log().countLevel(eng::LogLevel::Warning), 1u);
  EXPECT_FALSE(bad->rendererEnabled);
  EXPECT_FALSE(bad->glyphSubobject);
}

// ---------------------------------------------------------------- action icons

class ActionIconTest : public ShortcutTest {
 protected:
  // A 2 x 1 button of the interface at (x, y), 10 in front of the camera.
  eng::SceneObject* button(const std::string& name, float x, float y, bool withText = false) {
    eng::SceneObject* o = e_->world().createObject(name);
    o->setLayer(eng::kLayerMUI);
    o->transform().setParent(&camera_->transform(), false);
    o->transform().setLocalPosition({x, y, 10});
    if (withText) {
      auto* t = o->addComponent<eng::TextMesh>();
      t->setText("Apply");
      t->setAnchor(eng::TextAnchor::MiddleCenter);
      t->setCharacterSize(0.1f);
      t->setFontSize(40);
    } else {
      o->transform().setLocalScale({2, 1, 1});
      o->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
      o->addComponent<eng::MeshRenderer>();
    }
    return o;
  }
  static eng::Bounds iconBox(const eng::SceneObject& icon) {
    return icon.getComponentInChildren<eng::Renderer>()->bounds();
  }
  void bindWithPad() {
    addPad();
    bind();
  }
};

TEST_F(ActionIconTest, AnIconShowsTheGlyphBesideTheControlAndIsReused) {
  bindWithPad();
  eng::SceneObject* b = button("Button", 0, 0);
  eng::SceneObject* icon =
      ControllerActionIcon::CreateActionIcon(*b, eAction::UI_Action_OK, L::TopLeft, nullptr, true, 0);
  ASSERT_NE(icon, nullptr);
  const auto [glyph, font] = control(eAction::UI_Action_OK);
  const auto* t = icon->getComponentInChildren<eng::TextMesh>();
  EXPECT_EQ(t->text(), glyph);
  EXPECT_EQ(t->font(), font);
  EXPECT_EQ(icon->transform().parent(), &b->transform());
  EXPECT_TRUE(icon->activeInHierarchy());
  EXPECT_NEAR(icon->transform().position().z, 10 - 0.2f, 1e-5f);
  EXPECT_NEAR(icon->transform().lossyScale().x, MUI_data::scale, 1e-5f) << "the template's scale, not the button's";

  // TopLeft with no corner offset: centred on the button's top-left corner.
  const eng::Bounds box = iconBox(*icon);
  EXPECT_NEAR(box.center.x, -1, 1e-4f);
  EXPECT_NEAR(box.center.y, 0.5f, 1e-4f);

  // Refreshed into the same icon, at another place. A window hides its selection icon before it
  // places it again, so the icon's own box stays out of the button's bounds.
  icon->setActive(false);
  eng::SceneObject* again =
      ControllerActionIcon::CreateActionIcon(*b, eAction::UI_Action_Cancel, L::Right, icon, true, 0);
  EXPECT_EQ(again, icon);
  EXPECT_EQ(icon->getComponentInChildren<eng::TextMesh>()->text(), control(eAction::UI_Action_Cancel).first);
  const eng::Bounds moved = iconBox(*icon);
  EXPECT_NEAR(moved.center.x, 1 + 0.2f * moved.size().x, 1e-4f);
  EXPECT_NEAR(moved.center.y, 0, 1e-4f);
  EXPECT_EQ(b->transform().childCount(), 1);
}

TEST_F(ActionIconTest, IconsNearTheScreenEdgesMoveToTheOtherSide) {
  bindWithPad();
  // The camera shows x from -8.89 to 8.89 and y from -5 to 5 on the 16:9 screen.
  struct Case {
    const char* name;
    Vec2 at;
    L location;
    Vec2 side;  // -1, 0, 1: left of / level with / right of the button, and below / level / above
  };
  const Case cases[] = {
      {"left edge", {-8.3f, 0}, L::TopLeft, {1, 1}}, {"left and bottom", {-8.3f, -4.5f}, L::BottomLeft, {1, -1}},
      {"top edge", {0, 4.6f}, L::Top, {0, -1}},      {"inside", {0, 0}, L::Top, {0, 1}},
      {"right edge", {8.2f, 0}, L::Right, {-1, 0}},
  };
  for (const Case& c : cases) {
    eng::SceneObject* b = button(c.name, c.at.x, c.at.y);
    eng::SceneObject* icon =
        ControllerActionIcon::CreateActionIcon(*b, eAction::UI_Action_OK, c.location, nullptr, true, 0.2f);
    ASSERT_NE(icon, nullptr) << c.name;
    const Vec3 p = iconBox(*icon).center;
    const auto side = [](float d) { return d > 1e-3f ? 1.f : d < -1e-3f ? -1.f : 0.f; };
    EXPECT_EQ(side(p.x - c.at.x), c.side.x) << c.name << " x " << p.x;
    EXPECT_EQ(side(p.y - c.at.y), c.side.y) << c.name << " y " << p.y;
  }
  // Without the check the icon stays where asked, off the screen or not.
  eng::SceneObject* b = button("unchecked", -8.3f, 0);
  eng::SceneObject* icon =
      ControllerActionIcon::CreateActionIcon(*b, eAction::UI_Action_OK, L::TopLeft, nullptr, false, 0.2f);
  ASSERT_NE(icon, nullptr);
  EXPECT_LT(iconBox(*icon).center.x, -9.3f);
}

TEST_F(ActionIconTest, ControlsWithATextGetWiderStandoffs) {
  bindWithPad();
  eng::SceneObject* label = button("Label", 0, 0, true);
  const eng::Bounds text = label->getComponent<eng::TextMesh>()->bounds();
  eng::SceneObject* icon =
      ControllerActionIcon::CreateActionIcon(*label, eAction::UI_Action_OK, L::Left, nullptr, true, 0);
  ASSERT_NE(icon, nullptr);
  const eng::Bounds box = iconBox(*icon);
  // The text's bounds grow by 0.08 × scale on each side; the side standoff is half an icon.
  const float left = text.min().x - 0.08f * MUI_data::scale;
  EXPECT_NEAR(box.center.x, left - 0.5f * box.size().x, 1e-4f);
  // A corner offset below 0.5 is raised to 0.5 for texts.
  icon->setActive(false);
  icon = ControllerActionIcon::CreateActionIcon(*label, eAction::UI_Action_OK, L::BottomRight, icon, true, 0.1f);
  const eng::Bounds corner = iconBox(*icon);
  EXPECT_NEAR(corner.center.x, text.max().x + 0.08f * MUI_data::scale + 0.5f * corner.size().x, 1e-4f);
  EXPECT_NEAR(corner.center.y, text.min().y - 0.05f * MUI_data::scale - 0.5f * corner.size().y, 1e-4f);
}

TEST_F(ActionIconTest, KeyTextsAndUnboundActionsGiveNoIcon) {
  bind();  // no pad: keys only
  eng::SceneObject* b = button("Button", 0, 0);
  EXPECT_EQ(ControllerActionIcon::CreateActionIcon(*b, eAction::UI_Action_OK, L::TopLeft, nullptr, true, 0), nullptr);
  EXPECT_EQ(b->transform().childCount(), 0) << "nothing made";
  addPad();
  frames(1);
  EXPECT_EQ(ControllerActionIcon::CreateActionIcon(*b, eAction::none, L::TopLeft, nullptr, true, 0), nullptr);
  EXPECT_EQ(ControllerActionIcon::CreateActionIcon(*b, eAction::_LookBack_unused, L::TopLeft, nullptr, true, 0),
            nullptr);
  EXPECT_NE(ControllerActionIcon::CreateActionIcon(*b, eAction::UI_Action_OK, L::TopLeft, nullptr, true, 0), nullptr);
}

TEST_F(ActionIconTest, AnIconWithoutATextMeshIsRefused) {
  bindWithPad();
  eng::SceneObject* b = button("Button", 0, 0);
  eng::SceneObject* notAnIcon = e_->world().createObject("NotAnIcon");
  EXPECT_EQ(ControllerActionIcon::CreateActionIcon(*b, eAction::UI_Action_OK, L::TopLeft, notAnIcon, true, 0), nullptr);
  EXPECT_EQ(e_->log().count("error - no TextMesh"), 1u);
  EXPECT_EQ(notAnIcon->transform().parent(), nullptr) << "left where it was";
}

// ---------------------------------------------------------------- the prompts fixture scene

class PromptsScene : public ShortcutTest {
 protected:
  void SetUp() override {
    resetAll();
    Platform::useProfile(desktop());
    eng::TestEngineOptions o;
    o.contentRoots.emplace_back(std::string(AERODROME_FIXTURES_DIR) + "/ui_demo");
    for (auto& root : eng::defaultContentRoots()) o.contentRoots.push_back(root);
    e_ = std::make_unique<eng::TestEngine>(o);
    eng::Screen::setResolution(1280, 720, false);
    ASSERT_TRUE(e_->loadSceneNow("UIPrompts"));
  }
  std::vector<ControllerShortcut*> prompts() { return e_->world().findComponents<ControllerShortcut>(true); }
};

TEST_F(PromptsScene, KeyTextsWithoutAPadGlyphsWithOneAndTheMirroredPromptNever) {
  frames(10);
  EXPECT_EQ(e_->log().countLevel(eng::LogLevel::Error), 0u);
  EXPECT_EQ(e_->log().countLevel(eng::LogLevel::Warning), 0u);
  const std::vector<ControllerShortcut*> all = prompts();
  ASSERT_EQ(all.size(), 11u);
  for (ControllerShortcut* p : all) {
    if (p->forSwitchedSide) {
      EXPECT_FALSE(p->r->enabled()) << "a desktop never switches sides";
      continue;
    }
    EXPECT_TRUE(textShown(*p)) << p->transform().parent()->object().name();
    EXPECT_FALSE(p->glyphSubobject);
  }

  addPad();
  waitForPoll();
  for (ControllerShortcut* p : all) {
    const std::string row = p->transform().parent()->object().name();
    EXPECT_FALSE(p->r->enabled()) << row;
    if (p->forSwitchedSide) {
      EXPECT_FALSE(glyphShown(*p)) << row;
      continue;
    }
    ASSERT_TRUE(glyphShown(*p)) << row;
    EXPECT_EQ(glyphOf(*p)->text(), control(p->action).first) << row;
  }
}

// The widgets scene's keyboard button carries a shortcut whose glyph shows to its right while a
// pad drives the interface, and goes when the pad does.
TEST_F(PromptsScene, TheWidgetsKeyboardButtonShowsItsShortcutGlyphOnlyWithAPad) {
  ASSERT_TRUE(e_->loadSceneNow("UIWidgets"));
  frames(10);
  eng::SceneObject* button = e_->world().find("MUI_Camera/OpenKeyboard");
  ASSERT_NE(button, nullptr);
  const auto icon = [&]() -> eng::SceneObject* {
    eng::Transform* t = button->transform().find("GlyphText_UI(Clone)");
    return t && t->object().activeInHierarchy() && !t->object().isBeingDestroyed() ? &t->object() : nullptr;
  };
  EXPECT_EQ(icon(), nullptr) << "no pad: pointer mode";

  addPad();
  frames(8);
  ASSERT_TRUE(ControllerInput::HaveUIInputFromJoystick());
  eng::SceneObject* glyph = icon();
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->getComponent<eng::TextMesh>()->text(), control(eAction::UI_Action_Context1).first);
  const eng::Bounds b = ControllerSelectionWindow::GetBounds(*button, false);
  EXPECT_GT(glyph->transform().position().x, b.max().x) << "to the right of the button";
  EXPECT_NEAR(glyph->transform().position().y, b.center.y, 1e-4f);

  removePad();
  frames(3);
  EXPECT_EQ(icon(), nullptr);
}
