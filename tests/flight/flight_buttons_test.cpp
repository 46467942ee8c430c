// The in-flight buttons and gauges: the rear-gun button's look and the mode groups on planes
// with and without rear guns, the bomb-mode button and text around the last bomb, the three
// gauges on both layouts, the layout switch, the torpedo text's colour after the pause screen,
// the button colliders and the cursor under mouse steering, the desktop aim button, and the
// authored flight screen itself (every entry set, every button on screen at 16:9 and 4:3).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/pause_manager.hpp"
#include "engine/core/time.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/cannon.hpp"
#include "flight/missile.hpp"
#include "flight/steering_fixture.hpp"

namespace {

using steeringtest::desktop;
using eUI = PlaneSteering::eUI;

// A null object counts as not shown, so a missing screen entry fails an EXPECT_TRUE instead of
// crashing the test. The hierarchy state is asked, so an object on the layout that is switched off
// reads as hidden whatever its own flag says; the layout test uses ownActive() where it wants that
// flag.
bool shownNow(const eng::SceneObject* o) { return o && o->activeInHierarchy(); }
// The gauges' fill is the material property _progress, a fraction: 0 when cold, 0.5 at half heat.
// The renderer must not be null.
float progressOf(eng::Renderer* r) { return r->material()->getFloat("_progress"); }

// One layout of a small flight screen: the texts, the buttons, the gauges and one object in
// each visibility group.
struct Layout {
  // The rest of the layout hangs under this object, so switching it off hides them together.
  eng::SceneObject* root = nullptr;
  // The texts; planes hangs one level deeper than the others, under a "Counter" object.
  eng::SceneObject *text20 = nullptr, *rockets = nullptr, *bombs = nullptr, *planes = nullptr, *torpedoes = nullptr;
  // The buttons; like dropBomb below, they are made by button(), so they carry a renderer with the
  // off look and a box collider.
  eng::SceneObject *bombMode = nullptr, *rear = nullptr, *kamikaze = nullptr, *gun = nullptr, *aim = nullptr,
                   *boost = nullptr, *view = nullptr, *planesList = nullptr, *menu = nullptr;
  // Objects tied to a mode: sight goes and dropBomb comes in bomb mode, forwardOnly goes in rear
  // view, and there either rearAim or mirror comes, depending on whether the plane has rear guns.
  eng::SceneObject *sight = nullptr, *dropBomb = nullptr, *forwardOnly = nullptr, *rearAim = nullptr, *mirror = nullptr,
                   *withRearGuns = nullptr;
  // Kept as renderers because the tests read the fill from their materials; visibility is asked
  // through object().
  eng::Renderer *gunHeat = nullptr, *boostHeat = nullptr, *hull = nullptr;
};

// Builds a two-layout flight screen in code and flies one plane with it. A test calls fly() first,
// then adds weapons to the plane and hands it over again with PlaneSteering::SetPlane. A test that
// flies several rounds must destroy the screen, call resetSteering() and clear colliders between
// them, because fly() builds a whole new screen.
class FlightButtonsTest : public SteeringTest {
 protected:
  // The missile statics outlive a test in the same process, so they are reset both before and
  // after each one.
  FlightButtonsTest() { MissileManager::resetStatics(); }
  ~FlightButtonsTest() override { MissileManager::resetStatics(); }

  // With a null parent the object stays at the top of the scene.
  eng::SceneObject* child(const std::string& name, eng::SceneObject* parent) {
    eng::SceneObject* o = e.world().createObject(name);
    if (parent) o->transform().setParent(&parent->transform(), false);
    return o;
  }
  // The alpha of 0.6 differs from the 0.3 that the pause test sets, so a repaint can be told from
  // an untouched text.
  eng::SceneObject* text(const std::string& name, eng::SceneObject* parent) {
    eng::SceneObject* o = child(name, parent);
    o->addComponent<eng::TextMesh>()->setColor({1, 1, 1, 0.6f});
    return o;
  }
  // Uses off, so makeScreen() must have loaded it before the first button is made. The collider is
  // also noted in colliders, from which makeScreen() fills the list of button colliders the
  // controls switch.
  eng::SceneObject* button(const std::string& name, eng::SceneObject* parent) {
    eng::SceneObject* o = child(name, parent);
    o->addComponent<eng::MeshRenderer>()->setSharedMaterial(off);
    colliders.emplace_back(o->addComponent<eng::BoxCollider>());
    return o;
  }
  eng::Renderer* gauge(const std::string& name, eng::SceneObject* parent, const std::string& material) {
    eng::SceneObject* o = child(name, parent);
    auto* r = o->addComponent<eng::MeshRenderer>();
    r->setSharedMaterial(e.resources().load<eng::Material>(material));
    return r;
  }

  // The controls with both layouts filled in before they wake, as a scene sets them.
  PlaneSteering& makeScreen() {
    // Loaded before any button exists, since button() hands it out; the bomb-mode tests later
    // compare the button's look with this same material.
    off = e.resources().load<eng::Material>("Materials/UI_Button");
    ingameUI = e.world().createObject("IngameUI");
    paused = e.world().createObject("PausedMessage");
    paused->setActive(false);
    eng::SceneObject* holder = e.world().createObject("PlaneSteering");
    // The holder is inactive while the component is added and filled, so PlaneSteering wakes only
    // at the setActive(true) below, with its lists complete. Activating it earlier would wake it
    // on an empty screen.
    holder->setActive(false);
    auto* s = holder->addComponent<PlaneSteering>();
    s->ingameUI = ingameUI;
    s->pausedMessage = paused;
    // The pass number is the layout: 0 is mobile, 1 is PC. Every list below gets one entry in each
    // pass, so one index picks the same layout in all of them, and active() can use uiMode as that
    // index.
    for (std::size_t i = 0; i < 2; ++i) {
      Layout& l = layouts[i];
      l.root = child(i == 0 ? "Mobile" : "PC", ingameUI);
      l.text20 = text("20mm", l.root);
      l.rockets = text("Rockets", l.root);
      l.bombs = text("Bombs", l.root);
      l.planes = text("Planes", child("Counter", l.root));
      l.torpedoes = text("Torpedoes", l.root);
      l.bombMode = button("BombMode", l.root);
      l.rear = button("Rear", l.root);
      l.kamikaze = button("Kamikaze", l.root);
      l.gun = button("Gun", l.root);
      l.aim = button("Aim", l.root);
      l.boost = button("Boost", l.root);
      l.view = button("View", l.root);
      l.planesList = button("PlanesList", l.root);
      l.menu = button("Menu", l.root);
      l.sight = child("Sight", l.root);
      l.dropBomb = button("DropBomb", l.root);
      l.forwardOnly = child("ForwardOnly", l.root);
      l.rearAim = child("RearAim", l.root);
      l.mirror = child("Mirror", l.root);
      l.withRearGuns = child("WithRearGuns", l.root);
      l.gunHeat = gauge("GunHeat", l.root, "UI/FlightButtons/GaugeGun");
      l.boostHeat = gauge("BoostHeat", l.root, "UI/FlightButtons/GaugeBoost");
      l.hull = gauge("Hull", l.root, "UI/FlightButtons/GaugeHull");

      s->uiModeGroups.emplace_back(l.root);
      s->cannon20mmTexts.emplace_back(l.text20);
      s->rocketTexts.emplace_back(l.rockets);
      s->bombTexts.emplace_back(l.bombs);
      s->planesTexts.emplace_back(l.planes);
      s->torpedoTexts.emplace_back(l.torpedoes);
      s->bombModeButtons.emplace_back(l.bombMode);
      s->backCannonsButtons.emplace_back(l.rear);
      s->kamikazeButtons.emplace_back(l.kamikaze);
      s->gunButtons.emplace_back(l.gun);
      s->aimButtons.emplace_back(l.aim);
      s->accelerateButtons1.emplace_back(l.boost);
      s->missileViewButtons.emplace_back(l.view);
      s->planesListButtons.emplace_back(l.planesList);
      s->menuButtons.emplace_back(l.menu);
      s->gunTemps.emplace_back(l.gunHeat);
      s->accTemps.emplace_back(l.boostHeat);
      s->planeHPs.emplace_back(l.hull);
      // The gun button is in this group and also depends on the plane having a forward gun, so
      // leaving bomb mode has to satisfy both before it shows again.
      s->hideInBombModes.push_back({{l.sight, l.gun}});
      s->showInBombModes.push_back({{l.dropBomb}});
      s->hideInBackCannonsModes.push_back({{l.forwardOnly}});
      s->showInGunBackCannonsModes.push_back({{l.rearAim}});
      s->showInMirrorBackCannonsModes.push_back({{l.mirror, nullptr}});  // an empty entry is passed over
      // Despite the list's name, the object is hidden only while the rear view is on and the plane
      // has no rear guns; outside that mode it shows on such a plane too.
      s->hideIfNoBackCannons.push_back({{l.withRearGuns}});
    }
    // bombModeMaterial_OFF is not set here: the off look comes from the button's own material,
    // which the last-bomb test checks.
    s->bombModeMaterial_ON = e.resources().load<eng::Material>("UI/FlightButtons/BombModeOn");
    s->backCannonsMaterial = e.resources().load<eng::Material>("UI/FlightButtons/RearGuns");
    s->mirrorMaterial = e.resources().load<eng::Material>("UI/FlightButtons/Mirror");
    // Hands over all recorded pointers, so any left from a destroyed screen would get into the new
    // list as well. That is why the looping tests clear colliders after each round.
    for (eng::Collider* c : colliders) s->inGameButtonsColliders.emplace_back(c);
    holder->setActive(true);
    return *s;
  }

  // A flight under `profile` on the small screen: one plane given a frame after spawning and
  // the start-up's 2.1 s, after which the texts are refreshed for the plane.
  PlaneBody& fly(const PlatformProfile& profile, bool mouse, eng::Vec3 at = {0, 300, 0}) {
    // The profile and the mouse are set before the screen is made, because the controls choose the
    // layout and the button colliders' state from them.
    Platform::useProfile(profile);
    eng::input::scripted().setMousePresent(mouse);
    addGround();
    makeScreen();
    PlaneBody& p = addPlane("Flown", at);
    frames(1);
    steering().NextPlane(false);
    // 2.2 s leaves 0.1 s of margin over the 2.1 s start-up.
    seconds(2.2);
    return p;
  }
  // A rear gun is appended to the plane's list, while a forward gun takes the single cannon slot.
  // The screen is not told; the callers follow with SetPlane so that its buttons and gauges take
  // the new gun into account.
  Cannon& addGun(PlaneBody& p, bool rear) {
    eng::SceneObject* o = child(rear ? "rear gun" : "gun", &p.object());
    auto* gun = o->addComponent<Cannon>();
    if (rear) {
      p.backCannons.emplace_back(gun);
    } else {
      p.cannon = gun;
    }
    return *gun;
  }
  // Picks the layout by the controls' current mode. The result is a reference to a fixed slot, so
  // one taken before SetUIMode goes on naming the old layout.
  Layout& active() { return layouts[static_cast<std::size_t>(steering().uiMode)]; }

  std::array<Layout, 2> layouts;
  std::shared_ptr<eng::Material> off;
  // Not owned: the world destroys the colliders with their buttons, and these pointers are stale
  // from then on.
  std::vector<eng::Collider*> colliders;
};

// ---------------------------------------------------------------- rear guns and the mirror

TEST_F(FlightButtonsTest, WithoutRearGunsTheButtonIsTheMirrorAndOnlyMirrorObjectsAppear) {
  PlaneBody& p = fly(PlatformProfile::phoneStore(), false);
  Layout& l = active();
  // The phone profile must have chosen the mobile layout; otherwise l would be the hidden PC one.
  ASSERT_EQ(steering().uiMode, eUI::mobile);
  auto* rearLook = l.rear->getComponent<eng::Renderer>();
  EXPECT_EQ(rearLook->sharedMaterial(), steering().mirrorMaterial);

  // The call is a toggle: this one enters the rear view, the next one leaves it.
  steering().SwitchBackCannons();
  ASSERT_TRUE(PlaneSteering::IsInBackCannonsMode());
  EXPECT_TRUE(shownNow(l.mirror));
  EXPECT_FALSE(shownNow(l.rearAim));
  EXPECT_FALSE(shownNow(l.forwardOnly));
  EXPECT_FALSE(shownNow(l.withRearGuns)) << "nothing to aim with in the mirror";

  steering().SwitchBackCannons();
  EXPECT_FALSE(shownNow(l.mirror));
  EXPECT_TRUE(shownNow(l.forwardOnly));
  // The plane still has no rear guns, yet the object is back, because the mode is off.
  EXPECT_TRUE(shownNow(l.withRearGuns));

  // The same screen on a plane with rear guns: the gun look, and the gunner's objects instead.
  PlaneBody& gunner = addPlane("Gunner");
  addGun(gunner, true);
  // The mode is off at this point, so only the button's look changes here; the groups follow at
  // the next toggle.
  PlaneSteering::SetPlane(&gunner);
  EXPECT_EQ(rearLook->sharedMaterial(), steering().backCannonsMaterial);
  steering().SwitchBackCannons();
  EXPECT_TRUE(shownNow(l.rearAim));
  EXPECT_FALSE(shownNow(l.mirror));
  EXPECT_TRUE(shownNow(l.withRearGuns));
  EXPECT_FALSE(shownNow(l.forwardOnly));
  // Giving the first plane back leaves the mode and puts the mirror look back.
  PlaneSteering::SetPlane(&p);
  EXPECT_FALSE(PlaneSteering::IsInBackCannonsMode());
  EXPECT_FALSE(shownNow(l.rearAim));
  EXPECT_TRUE(shownNow(l.forwardOnly));
  EXPECT_EQ(rearLook->sharedMaterial(), steering().mirrorMaterial);
}

// ---------------------------------------------------------------- the last bomb

TEST_F(FlightButtonsTest, TheLastBombHidesTheModeButtonOnlyOutsideBombMode) {
  // Each round flies a new plane on a new screen, since the first one uses up its bombs.
  for (const bool inBombMode : {false, true}) {
    SCOPED_TRACE(inBombMode ? "in bomb mode" : "outside bomb mode");
    PlaneBody& p = fly(PlatformProfile::phoneStore(), false);
    Layout& l = active();
    // Without a forward gun the gun button would stay hidden after bomb mode, and the last check
    // on it could not pass.
    addGun(p, false);
    auto* bay = p.object().addComponent<BombBay>();
    bay->bombs = 2;
    PlaneSteering::SetPlane(&p);
    frames(3);
    ASSERT_TRUE(shownNow(l.bombs));
    EXPECT_EQ(l.bombs->getComponent<eng::TextMesh>()->text(), "2");
    ASSERT_TRUE(shownNow(l.bombMode));
    EXPECT_FALSE(shownNow(l.dropBomb));
    auto* look = l.bombMode->getComponent<eng::Renderer>();
    EXPECT_EQ(look->sharedMaterial(), off) << "the look taken from the button on creation";

    if (inBombMode) {
      steering().SwitchGunBomb();
      ASSERT_TRUE(PlaneSteering::IsBombMode());
      EXPECT_EQ(look->sharedMaterial(), steering().bombModeMaterial_ON);
      EXPECT_TRUE(shownNow(l.dropBomb));
      EXPECT_FALSE(shownNow(l.sight));
      EXPECT_FALSE(shownNow(l.gun));
    }
    for (int dropped = 0; dropped < 2; ++dropped) {
      // Called directly instead of through the button, so a bomb falls outside bomb mode too,
      // where the drop button is hidden.
      steering().DropBomb();
      seconds(1.2);  // the bay's interval between two bombs
    }
    ASSERT_EQ(bay->bombs, 0) << "both bombs left the bay";
    EXPECT_FALSE(shownNow(l.bombs));
    // With no bombs left the button's visibility equals the mode: hidden outside bomb mode, shown
    // inside it, where hiding it would leave the player no button to get out.
    EXPECT_EQ(shownNow(l.bombMode), inBombMode) << "the button stays so the mode can be left";

    if (inBombMode) {
      // Leaving the mode with an empty bay now hides the button too, and the sight and gun button
      // return.
      steering().SwitchGunBomb();
      EXPECT_FALSE(PlaneSteering::IsBombMode());
      EXPECT_FALSE(shownNow(l.bombMode));
      EXPECT_FALSE(shownNow(l.dropBomb));
      EXPECT_TRUE(shownNow(l.sight));
      EXPECT_TRUE(shownNow(l.gun)) << "the plane has a forward gun";
      EXPECT_EQ(look->sharedMaterial(), off);
    }
    // The controls, the plane and the screen go first and a step runs before the statics are
    // reset. The collider pointers are dropped last, as their buttons no longer exist.
    e.world().destroy(&steering().object());
    e.world().destroy(&p.object());
    e.world().destroy(ingameUI);
    e.step();
    resetSteering();
    colliders.clear();
  }
}

// ---------------------------------------------------------------- gauges

TEST_F(FlightButtonsTest, TheHeatGaugesStayOnTheDesktopAndShowOnlyWhileHotOnPhones) {
  struct Case {
    const char* what;
    PlatformProfile profile;
    // Whether the heat gauges show at zero heat. It is true for the desktop case only, so the
    // bomb-mode check below also uses it to tell the two apart.
    bool coldShown;
  };
  for (const Case& c : {Case{"phone", PlatformProfile::phoneStore(), false}, Case{"desktop", desktop(), true}}) {
    SCOPED_TRACE(c.what);
    PlaneBody& p = fly(c.profile, false);
    Layout& l = active();
    Cannon& gun = addGun(p, false);
    PlaneSteering::SetPlane(&p);
    frames(1);
    EXPECT_EQ(shownNow(&l.boostHeat->object()), c.coldShown);
    EXPECT_EQ(shownNow(&l.gunHeat->object()), c.coldShown);
    if (c.coldShown) {
      EXPECT_FLOAT_EQ(progressOf(l.boostHeat), 0);
      EXPECT_FLOAT_EQ(progressOf(l.gunHeat), 0);
    }

    // Hot: both show what they measure; the boost heat cools while it is not fed.
    steering().accTime = 0.5f;
    // The cannon's heat is set directly on the component, and the gauge must show just that value,
    // 0.4, one frame later.
    gun.temperature = 0.4f;
    frames(1);
    EXPECT_TRUE(shownNow(&l.boostHeat->object()));
    // The tolerance covers the one frame of cooling that has passed: the boost gauge reads
    // slightly under 0.5, whereas the gun gauge is compared exactly.
    EXPECT_NEAR(progressOf(l.boostHeat), 0.5f, 0.01f);
    EXPECT_LT(steering().accTime, 0.5f) << "cooling";
    EXPECT_TRUE(shownNow(&l.gunHeat->object()));
    EXPECT_FLOAT_EQ(progressOf(l.gunHeat), 0.4f);

    // The desktop gun gauge gives way in bomb mode; the phone's stays while the gun is hot.
    auto* bay = p.object().addComponent<BombBay>();
    bay->bombs = 1;
    PlaneSteering::SetPlane(&p);
    steering().SwitchGunBomb();
    frames(1);
    // Desktop: coldShown is true, so the gauge must be hidden. Phone: coldShown is false, so it
    // must show, as the gun is still at 0.4.
    EXPECT_EQ(shownNow(&l.gunHeat->object()), !c.coldShown);

    // Cold again.
    steering().SwitchGunBomb();
    steering().accTime = 0;
    gun.temperature = 0;
    frames(1);
    EXPECT_EQ(shownNow(&l.boostHeat->object()), c.coldShown);
    EXPECT_EQ(shownNow(&l.gunHeat->object()), c.coldShown);

    // The hull gauge is the damage taken.
    Hull* h = PlaneSteering::GetHull();
    ASSERT_NE(h, nullptr);
    // A quarter of the hit points left means 1 - 0.25 = 0.75 of damage, so the gauge fills as the
    // hull is lost.
    h->HP = h->maxHP / 4;
    frames(1);
    EXPECT_NEAR(progressOf(l.hull), 0.75f, 1e-4f);

    e.world().destroy(&steering().object());
    e.world().destroy(&p.object());
    e.world().destroy(ingameUI);
    e.step();
    resetSteering();
    colliders.clear();
  }
}

TEST_F(FlightButtonsTest, APlaneWithoutAGunHasNoGunGaugeOrButtonOnEitherLayout) {
  // The plane from fly() has no cannon. On the desktop a cold gun gauge shows when there is a gun,
  // as the test above checks, so a hidden one here comes from the missing gun and not from the
  // heat.
  fly(desktop(), false);
  Layout& l = active();
  frames(1);
  EXPECT_FALSE(shownNow(&l.gunHeat->object()));
  EXPECT_FALSE(shownNow(l.gun));
  EXPECT_TRUE(shownNow(&l.boostHeat->object())) << "the boost gauge does not depend on a gun";
}

// ---------------------------------------------------------------- layout switch

TEST_F(FlightButtonsTest, SwitchingLayoutsCarriesTheCounterAndButtonStatesOver) {
  PlaneBody& p = fly(PlatformProfile::phoneStore(), false);
  addGun(p, false);
  PlaneSteering::SetPlane(&p);
  frames(1);
  Layout& m = layouts[0];
  Layout& pc = layouts[1];
  ASSERT_EQ(steering().uiMode, eUI::mobile);
  // The counter and the button flags are changed on the mobile layout alone; finding them on the
  // PC one afterwards shows that SetUIMode copied them.
  m.planes->getComponent<eng::TextMesh>()->setText("2/3");
  m.rear->setActive(false);
  m.planesList->setActive(false);
  // Switched on by hand in advance, so finding it off afterwards proves that the switch itself
  // turned it off.
  pc.view->setActive(true);
  steering().accTime = 0.3f;

  // No frame runs between setting the heat to 0.3 and reading the PC gauge, so its value can come
  // only from the refresh inside this call. A frame of cooling would bring it below 0.3.
  steering().SetUIMode(eUI::PC);
  EXPECT_EQ(steering().uiMode, eUI::PC);
  EXPECT_TRUE(shownNow(pc.root));
  EXPECT_FALSE(shownNow(m.root));
  EXPECT_EQ(pc.planes->getComponent<eng::TextMesh>()->text(), "2/3");
  // The button's own flag is read here, since it is what the switch carries over.
  EXPECT_FALSE(pc.rear->ownActive());
  EXPECT_FALSE(pc.planesList->ownActive());
  EXPECT_TRUE(pc.aim->ownActive());
  EXPECT_TRUE(pc.menu->ownActive());
  EXPECT_FALSE(pc.view->ownActive()) << "the torpedo view button waits for a torpedo";
  EXPECT_TRUE(shownNow(&pc.boostHeat->object()));
  EXPECT_NEAR(progressOf(pc.boostHeat), 0.3f, 1e-4f) << "refreshed at once, not cooled twice";
  EXPECT_TRUE(shownNow(pc.gun)) << "texts and buttons refreshed for the plane";

  // A hidden counter is hidden on the new layout too; the same layout again changes nothing.
  pc.planes->setActive(false);
  steering().SetUIMode(eUI::PC);
  EXPECT_TRUE(shownNow(pc.root));
  // The state now travels the other way: the counter hidden on the PC layout hides the mobile one,
  // and the rear button's off state has survived both switches.
  steering().SetUIMode(eUI::mobile);
  EXPECT_FALSE(m.planes->ownActive());
  EXPECT_FALSE(m.rear->ownActive());

  // Bomb mode holds across the switch: the new layout shows the bomb sight's objects.
  auto* bay = p.object().addComponent<BombBay>();
  bay->bombs = 3;
  PlaneSteering::SetPlane(&p);
  // Bomb mode is entered on the mobile layout, whose groups react at once; the PC groups must be
  // brought into line by the switch that follows.
  steering().SwitchGunBomb();
  steering().SetUIMode(eUI::PC);
  EXPECT_TRUE(shownNow(pc.dropBomb));
  // The plane does have a forward gun, so it is bomb mode that hides the button.
  EXPECT_FALSE(shownNow(pc.gun));
  EXPECT_EQ(pc.bombMode->getComponent<eng::Renderer>()->sharedMaterial(), steering().bombModeMaterial_ON);
  EXPECT_EQ(pc.bombs->getComponent<eng::TextMesh>()->text(), "3");
}

// ---------------------------------------------------------------- text colours

TEST_F(FlightButtonsTest, ThePauseScreensResumeRepaintsTheTorpedoTextWithinAFrame) {
  // The plane starts at a height of 30 instead of the usual 300, low enough for a torpedo to count
  // as ready.
  PlaneBody& p = fly(PlatformProfile::phoneStore(), false, {0, 30, 0});
  auto* bay = p.object().addComponent<TorpedoBay>();
  PlaneSteering::SetPlane(&p);
  frames(3);
  bay->torpedos = 2;
  Layout& l = active();
  auto* torpedo = l.torpedoes->getComponent<eng::TextMesh>();
  frames(1);
  ASSERT_EQ(steering().torpedoReady, 1) << "low over the sea (the ground at sea level)";
  EXPECT_EQ(torpedo->color(), (eng::Color{1, 1, 1, 0.6f}));

  MUI_data::SetFloat(eSlider::UItransparency, 0.3f);
  // Time is stopped before UnPause is sent, as it would be under the pause screen.
  PauseManager::SetTimeScale(0);
  frames(2);
  eng::sendMessage(steering().object(), "UnPause");
  // No frame has run since the message, so the 0.3 was painted by UnPause itself, over the
  // readiness colour of the torpedo text too.
  EXPECT_FLOAT_EQ(torpedo->color().a, 0.3f) << "every text takes the transparency";
  EXPECT_FLOAT_EQ(l.rockets->getComponent<eng::TextMesh>()->color().a, 0.3f);
  // The readiness state drops from 1 to -1 along with the repaint. The next running frame works it
  // out again and puts the colour back.
  EXPECT_EQ(steering().torpedoReady, -1);
  PauseManager::SetTimeScale(1);
  frames(1);
  // The readiness colour has its own alpha of 0.6 and does not follow the 0.3 from the settings.
  EXPECT_EQ(torpedo->color(), (eng::Color{1, 1, 1, 0.6f})) << "the readiness colour is back";
}

TEST_F(FlightButtonsTest, CountsAreWrittenAsPlainNumbersAndHiddenAtZero) {
  PlaneBody& p = fly(PlatformProfile::phoneStore(), false);
  Layout& l = active();
  auto* rockets = p.object().addComponent<RocketBay>();
  auto* torpedoes = p.object().addComponent<TorpedoBay>();
  // The 20 mm gun sits on a child object and is not put into p.cannon, which is why the forward
  // gun button stays hidden further down.
  auto* gun20 = child("20mm", &p.object())->addComponent<Cannon20mm>();
  p.kamikaze = true;
  PlaneSteering::SetPlane(&p);
  frames(3);
  rockets->rockets = 12;
  torpedoes->torpedos = 0;
  gun20->ammo = 1000;
  // The counts were written straight into the weapons, so the texts have to be asked to refresh.
  // 1000 must come out as "1000", without a separator.
  PlaneSteering::UpdateAmmoTexts();
  EXPECT_EQ(l.rockets->getComponent<eng::TextMesh>()->text(), "12");
  EXPECT_EQ(l.text20->getComponent<eng::TextMesh>()->text(), "1000");
  EXPECT_FALSE(shownNow(l.torpedoes));
  EXPECT_TRUE(shownNow(l.kamikaze));
  EXPECT_FALSE(shownNow(l.gun)) << "no forward gun";
  EXPECT_FALSE(shownNow(l.bombMode)) << "no bomb bay";
  gun20->ammo = 0;
  PlaneSteering::UpdateAmmoTexts();
  EXPECT_FALSE(shownNow(l.text20));
}

// ---------------------------------------------------------------- mouse steering

TEST_F(FlightButtonsTest, MouseSteeringSwitchesTheButtonCollidersOff) {
  struct Case {
    const char* what;
    PlatformProfile profile;
    bool mouse;
    // The colliders' expected state after the start-up: off only when the desktop profile and a
    // mouse come together.
    bool enabled;
  };
  for (const Case& c :
       {Case{"desktop with a mouse", desktop(), true, false}, Case{"desktop without a mouse", desktop(), false, true},
        Case{"phone with a mouse", PlatformProfile::phoneStore(), true, true}}) {
    SCOPED_TRACE(c.what);
    fly(c.profile, c.mouse);
    EXPECT_EQ(PlaneSteering::AreInGameButtonsCollidersEnabled(), c.enabled);
    ASSERT_FALSE(colliders.empty());
    for (eng::Collider* col : colliders) EXPECT_EQ(col->enabled(), c.enabled) << col->object().name();
    // The controls set-up may have changed the mapping; closing it applies it again.
    eng::input::scripted().setMousePresent(!c.mouse);
    frames(1);
    steering().AfterControlsSetupClosed();
    // On the desktop, plugging the mouse in or out must flip the colliders: from off with a mouse
    // to on without one, and the reverse. The phone case makes no claim after the change.
    if (c.profile.PC) {
      EXPECT_EQ(PlaneSteering::AreInGameButtonsCollidersEnabled(), !c.enabled);
    }
    e.world().destroy(&steering().object());
    e.world().destroy(ingameUI);
    e.step();
    // Asked after the controls are gone but before resetSteering(), so this is the answer given
    // with no instance.
    EXPECT_FALSE(PlaneSteering::AreInGameButtonsCollidersEnabled()) << "false without an instance";
    resetSteering();
    colliders.clear();
  }
}

TEST_F(FlightButtonsTest, TheCursorHidesInMouseFlightAndComesBackPausedAndAtTheEnd) {
  fly(desktop(), true);
  ASSERT_TRUE(steering().waitForMouseInScreenCenterToActivateSteering);
  EXPECT_TRUE(eng::RawInput::cursorVisible()) << "the pointer is needed to take the controls";
  EXPECT_TRUE(eng::RawInput::cursorConfined());
  // The centre of a 1280 by 720 picture. The controls wait for the pointer to be there before
  // steering starts, and the cursor hides only then.
  eng::input::scripted().mouseMove({640, 360});
  frames(2);
  ASSERT_TRUE(PlaneSteering::steeringEnabled);
  EXPECT_FALSE(eng::RawInput::cursorVisible());
  // The component's own record must agree with what was set on the real cursor.
  EXPECT_FALSE(steering().cursorVisible);

  PauseManager::SetTimeScale(0);
  // The cursor is updated by a frame, not by the change of time scale, so each change in this test
  // is followed by one.
  frames(1);
  EXPECT_TRUE(eng::RawInput::cursorVisible());
  EXPECT_FALSE(eng::RawInput::cursorConfined()) << "free while paused";
  PauseManager::SetTimeScale(1);
  frames(1);
  EXPECT_FALSE(eng::RawInput::cursorVisible());
  EXPECT_TRUE(eng::RawInput::cursorConfined());

  // The setting keeps it; a hidden interface (a menu over the flight) shows it.
  MUI_data::Set(eCheck::showCursor, true);
  frames(1);
  EXPECT_TRUE(eng::RawInput::cursorVisible());
  MUI_data::Set(eCheck::showCursor, false);
  frames(1);
  EXPECT_FALSE(eng::RawInput::cursorVisible());
  ingameUI->setActive(false);
  frames(1);
  EXPECT_TRUE(eng::RawInput::cursorVisible());
  ingameUI->setActive(true);
  frames(1);
  // The cursor must be hidden just before the controls are destroyed; otherwise finding it visible
  // afterwards would prove nothing.
  ASSERT_FALSE(eng::RawInput::cursorVisible());

  e.world().destroy(&steering().object());
  e.step();
  // Destroying the controls gives the cursor back, visible and free, so that it is not lost to
  // whatever comes after the flight.
  EXPECT_TRUE(eng::RawInput::cursorVisible());
  EXPECT_FALSE(eng::RawInput::cursorConfined());
}

// ---------------------------------------------------------------- the desktop aim button

TEST_F(FlightButtonsTest, TheDesktopAimButtonShowsWhileAnEnemyIsInView) {
  // Whether an enemy is in view depends on a camera, which the other small-screen tests do
  // without.
  makeCamera();
  PlaneBody& p = fly(desktop(), false);
  Layout& l = active();
  addGun(p, false);
  PlaneSteering::SetPlane(&p);
  frames(2);
  EXPECT_FALSE(shownNow(l.aim)) << "nothing to aim at";

  // An enemy ahead, near the centre of the view.
  const eng::Vec3 ahead = p.transform().position() + p.transform().forward() * 300.0f;
  Hull& enemy = addHull(eParty::enemy, eHull::vehicle, ahead);
  frames(3);
  EXPECT_TRUE(shownNow(l.aim));

  // Bomb mode leaves the button as it was.
  auto* bay = p.object().addComponent<BombBay>();
  bay->bombs = 1;
  PlaneSteering::SetPlane(&p);
  steering().SwitchGunBomb();
  // Recorded inside bomb mode. The enemy is then destroyed, which would hide the button in normal
  // flight, so an unchanged state shows that the update rests in this mode. It resumes after the
  // next toggle.
  const bool before = shownNow(l.aim);
  e.world().destroy(&enemy.object());
  frames(3);
  EXPECT_EQ(shownNow(l.aim), before);
  steering().SwitchGunBomb();
  frames(2);
  EXPECT_FALSE(shownNow(l.aim)) << "the enemy is gone";
}

// ---------------------------------------------------------------- the authored screen

// The flight screen as the game ships it: the test scene's screen at a wide and a 4:3 size.
struct ScreenCase {
  // Also the test's name suffix, so it must be unique and hold only letters, digits and
  // underscores, as GoogleTest requires.
  const char* what;
  PlatformProfile profile;
  int width, height;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScreenCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.what; }

class FlightScreenContentTest : public SteeringTest, public ::testing::WithParamInterface<ScreenCase> {};

// The first half checks the references the scene stores in PlaneSteering; the second measures the
// buttons' rectangles against the camera's view and against one another, for both layouts
// whichever is in use.
TEST_P(FlightScreenContentTest, EveryEntryIsSetAndEveryButtonIsOnScreenClearOfTheOthers) {
  const ScreenCase& sc = GetParam();
  Platform::useProfile(sc.profile);
  // The profile and the size are set before the scene loads, so the screen wakes up under them.
  eng::Screen::setResolution(sc.width, sc.height, false);
  ASSERT_TRUE(e.loadSceneNow("FlightTest"));
  e.stepFrames(3);
  PlaneSteering* s = PlaneSteering::instance.get();
  ASSERT_NE(s, nullptr);

  // The ASSERT inside leaves only this lambda: a list of the wrong size skips the two element
  // reads, and the test itself goes on.
  const auto both = [](const auto& arr, const char* what) {
    ASSERT_EQ(arr.size(), 2u) << what;
    EXPECT_TRUE(arr[0] && arr[1]) << what;
  };
  both(s->cannon20mmTexts, "20 mm texts");
  both(s->rocketTexts, "rocket texts");
  both(s->bombTexts, "bomb texts");
  both(s->planesTexts, "planes texts");
  both(s->torpedoTexts, "torpedo texts");
  both(s->bombModeButtons, "bomb-mode buttons");
  both(s->backCannonsButtons, "rear-gun buttons");
  both(s->kamikazeButtons, "kamikaze buttons");
  both(s->gunButtons, "gun buttons");
  both(s->aimButtons, "aim buttons");
  both(s->accelerateButtons1, "accelerate buttons");
  both(s->missileViewButtons, "torpedo view buttons");
  both(s->planesListButtons, "planes list buttons");
  both(s->menuButtons, "menu buttons");
  both(s->uiModeGroups, "layout roots");
  for (const auto* gauges : {&s->gunTemps, &s->accTemps, &s->planeHPs}) {
    both(*gauges, "gauges");
    for (const eng::Ref<eng::Renderer>& g : *gauges) {
      const eng::Renderer* r = g.get();
      ASSERT_TRUE(r && r->sharedMaterial());
      // The gauges are filled through this property, so a material without it could not show a
      // value.
      EXPECT_TRUE(r->sharedMaterial()->hasProperty("_progress")) << r->object().name();
    }
  }
  for (const auto* groups : {&s->hideInBombModes, &s->showInBombModes, &s->hideInBackCannonsModes,
                             &s->showInGunBackCannonsModes, &s->showInMirrorBackCannonsModes}) {
    ASSERT_EQ(groups->size(), 2u);
    for (const PlaneSteering::ObjectGroup& g : *groups) EXPECT_FALSE(g.arr.empty());
  }
  ASSERT_TRUE(s->bombModeMaterial_ON && s->bombModeMaterial_OFF && s->backCannonsMaterial && s->mirrorMaterial);
  // If the two looks were the same material, the button could not show which mode is on.
  EXPECT_NE(s->bombModeMaterial_ON, s->bombModeMaterial_OFF);
  EXPECT_NE(s->backCannonsMaterial, s->mirrorMaterial);
  ASSERT_TRUE(s->missileViewOffButton);
  EXPECT_EQ(s->uiMode, sc.profile.PC ? eUI::PC : eUI::mobile);

  // Every in-flight button sits inside the interface camera's view, in both layouts and
  // whatever is hidden now, and is among the button colliders. Buttons that a mode shows in
  // the place of another (drop bomb, rear fire) are the only ones allowed to overlap.
  eng::SceneObject* cam = eng::SceneObject::find("MUI_Camera");
  ASSERT_NE(cam, nullptr);
  const float halfH = cam->getComponent<eng::Camera>()->orthographicSize;
  // orthographicSize is half the view's height, so the width follows from the picture's shape:
  // 1.78 times halfH at 1280x720 but 1.33 times at 1024x768, which makes 4:3 the tighter case
  // sideways.
  const float halfW = halfH * static_cast<float>(sc.width) / static_cast<float>(sc.height);
  const eng::Vec3 c = cam->transform().position();
  for (std::size_t layout = 0; layout < 2; ++layout) {
    SCOPED_TRACE(layout == 0 ? "mobile layout" : "PC layout");
    // Matches by identity within this layout's own groups. The mirror group is not among them, so
    // a button there would get no leave to overlap.
    const auto inModeGroup = [&](const eng::SceneObject& o) {
      for (const auto* groups : {&s->showInBombModes, &s->showInGunBackCannonsModes})
        for (const eng::Ref<eng::SceneObject>& r : (*groups)[layout].arr)
          if (r.get() == &o) return true;
      return false;
    };
    struct Box {
      std::string name;
      // Centre relative to the camera, and half the width and height, in world units.
      float x, y, hw, hh;
      bool replacing;
    };
    std::vector<Box> boxes;
    eng::SceneObject* root = s->uiModeGroups[layout].get();
    // The argument true takes in inactive objects, which matters because one layout and many mode
    // buttons are hidden at this moment.
    const std::vector<eng::BoxCollider*> buttons = root->getComponentsInChildren<eng::BoxCollider>(true);
    EXPECT_GE(buttons.size(), 14u) << "the layout's buttons, hidden ones included";
    for (eng::BoxCollider* col : buttons) {
      const eng::Transform& t = col->transform();
      const eng::Vec3 at = t.position() - c;
      // The world scale is taken as the button's size, which holds for a collider box of one unit
      // that is not rotated.
      const eng::Vec3 size = t.lossyScale();
      Box b{t.parent() ? t.parent()->object().name() + "/" + col->object().name() : col->object().name(),
            at.x,
            at.y,
            size.x / 2,
            size.y / 2,
            inModeGroup(col->object())};
      // The button's far edge must lie within the view. With halfW 1.33, a button at x = -1.2 and
      // half-width 0.1 reaches 1.3 and fits; half-width 0.2 would reach 1.4 and fail.
      EXPECT_LE(std::fabs(b.x) + b.hw, halfW) << b.name;
      EXPECT_LE(std::fabs(b.y) + b.hh, halfH) << b.name;
      // A button missing from this list would keep its collider when mouse steering switches the
      // others off.
      EXPECT_TRUE(std::any_of(s->inGameButtonsColliders.begin(), s->inGameButtonsColliders.end(),
                              [&](const eng::Ref<eng::Collider>& r) { return r.get() == col; }))
          << b.name << " is not among the button colliders";
      boxes.push_back(b);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i)
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const Box& a = boxes[i];
        const Box& b = boxes[j];
        // One replacing button is enough to pass over the pair, whatever the other is.
        if (a.replacing || b.replacing) continue;
        // Boxes overlap only if they do so on both axes. The comparison is strict, so buttons that
        // just touch pass: centres 2 apart with half-widths 1 and 1 give 2 < 2, which is false.
        const bool overlap = std::fabs(a.x - b.x) < a.hw + b.hw && std::fabs(a.y - b.y) < a.hh + b.hh;
        EXPECT_FALSE(overlap) << a.name << " and " << b.name;
      }
  }
}

// Both platforms run at both shapes; the last argument turns each case's what into the test's
// name.
INSTANTIATE_TEST_SUITE_P(Sizes, FlightScreenContentTest,
                         ::testing::Values(ScreenCase{"phone_16x9", PlatformProfile::phoneStore(), 1280, 720},
                                           ScreenCase{"phone_4x3", PlatformProfile::phoneStore(), 1024, 768},
                                           ScreenCase{"desktop_16x9", desktop(), 1280, 720},
                                           ScreenCase{"desktop_4x3", desktop(), 1024, 768}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.what; });

}  // namespace
