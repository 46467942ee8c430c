// The player's plane roster and flight lifecycle: roster growth and slot reuse, which hull is
// the player's, the next-plane choice and the first plane, the dead-plane watch (kamikaze
// hand-over against the failure, which runs once), the plane counter, the mission-end hit
// points, the out-of-ammunition hint and the pause on focus loss.
#include <gtest/gtest.h>

#include "core/pause_manager.hpp"
#include "core/player_plane.hpp"
#include "core/premium.hpp"
#include "engine/core/time.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/cannon.hpp"
#include "flight/steering_fixture.hpp"

namespace {

// The engine's clock, not the wall clock, so the measured delays depend on the stepped frames and
// not on the speed of the machine.
double now() { return eng::Time::time(); }

// Adds nothing to the steering fixture, whose helpers build the controls and the planes. It only
// gives these tests their own suite name.
class PlaneRosterTest : public SteeringTest {};

TEST_F(PlaneRosterTest, RosterGrowsBySixteenAndReusesFreedSlots) {
  EXPECT_EQ(PlaneSteering::GetPlanes(), nullptr) << "no roster before the first plane";
  makeSteering();
  std::vector<PlaneBody*> first;
  // Exactly one block of 16, so the next plane has to make the roster grow.
  for (int i = 0; i < 16; ++i) first.push_back(&addPlane("P" + std::to_string(i)));
  // This points at the roster object itself, so it stays usable when the vector moves its elements
  // to grow. The checks below read the new size through it.
  std::vector<eng::Ref<PlaneBody>>* roster = PlaneSteering::GetPlanes();
  ASSERT_NE(roster, nullptr);
  EXPECT_EQ(roster->size(), 16u);

  PlaneBody& seventeenth = addPlane("P16");
  // Growth appends a second block: the first 16 entries keep their slots, the new plane takes slot
  // 16 and 17 to 31 are empty.
  ASSERT_EQ(roster->size(), 32u);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ((*roster)[static_cast<std::size_t>(i)].get(), first[static_cast<std::size_t>(i)]);
  EXPECT_EQ((*roster)[16].get(), &seventeenth);
  EXPECT_TRUE(std::none_of(roster->begin() + 17, roster->end(), [](const auto& r) { return bool(r); }));

  // A slot set to none, and the slot of a plane whose object was removed, are reused first.
  (*roster)[3] = nullptr;
  // Slot 17 onwards is empty too. Landing in slot 3 shows that the search for a free slot starts
  // at the front.
  PlaneBody& intoThree = addPlane("again");
  EXPECT_EQ((*roster)[3].get(), &intoThree);
  e.world().destroy(&first[5]->object());
  // The frame lets the removal take effect, after which the reference in slot 5 reads as none.
  e.step();
  PlaneBody& intoFive = addPlane("after removal");
  EXPECT_EQ((*roster)[5].get(), &intoFive);
  EXPECT_EQ(roster->size(), 32u);

  // A new controller starts without a roster.
  e.world().destroy(&steering().object());
  e.step();
  makeSteering();
  EXPECT_EQ(PlaneSteering::GetPlanes(), nullptr);
}

TEST_F(PlaneRosterTest, OnlyRosterPlanesArePlayersAndEmptySlotsMatchNothing) {
  Hull& ground = addHull(eParty::friend_, eHull::vehicle, {0, 0, 100});
  EXPECT_FALSE(PlaneSteering::IsPlayer(&ground)) << "no instance";
  makeSteering();
  PlaneBody& mine = addPlane("Mine");
  // The last argument keeps this plane off the roster, although it is a plane like the other one.
  PlaneBody& other = addPlane("Other", {0, 300, 50}, 0, false);
  EXPECT_TRUE(PlaneSteering::IsPlayer(mine.getComponent<Hull>()));
  EXPECT_FALSE(PlaneSteering::IsPlayer(other.getComponent<Hull>()));
  // The roster has 15 empty slots; a hull without a plane must not match them.
  EXPECT_FALSE(PlaneSteering::IsPlayer(&ground));
  EXPECT_FALSE(PlaneSteering::IsPlayer(nullptr));
  mine.dead = true;
  EXPECT_TRUE(PlaneSteering::IsPlayer(mine.getComponent<Hull>())) << "destroyed planes stay the player's";

  // Being on the roster does not make a plane the flown one. Until one is given there is no plane,
  // and the position is the zero vector.
  EXPECT_EQ(PlaneSteering::GetPlane(), nullptr);
  EXPECT_EQ(PlaneSteering::Pos(), eng::Vec3{});
  // A plane outside the roster can be flown as well. The call also updates the static reference on
  // PlaneBody, through which planes know which of them is flown.
  PlaneSteering::SetPlane(&other);
  EXPECT_EQ(PlaneSteering::GetPlane(), &other);
  EXPECT_EQ(PlaneBody::flownPlane.get(), &other);
  EXPECT_EQ(PlaneSteering::GetHull(), other.getComponent<Hull>());
  EXPECT_EQ(PlaneSteering::Pos(), (eng::Vec3{0, 300, 50}));
}

TEST_F(PlaneRosterTest, NextPlaneSkipsDeadFarAndReloadingPlanesAndWrapsAround) {
  makeSteering();
  std::vector<PlaneBody*> p;
  for (int i = 0; i < 4; ++i) p.push_back(&addPlane(std::string(1, static_cast<char>('A' + i)), {10.0f * i, 300, 0}));
  struct Case {
    const char* what;
    int flown;  // -1: none flown
    std::vector<int> dead, far, reloading;
    bool checkDist;
    int expected;  // -1: none
  };
  // The scan starts at the slot after the flown plane, wraps at the end and comes to the flown
  // plane last. With slot 0 flown and 1 to 3 dead it therefore returns slot 0 itself.
  const Case cases[] = {
      {"the next slot", 0, {}, {}, {}, true, 1},
      {"a dead plane is skipped", 1, {2}, {}, {}, true, 3},
      {"from the last slot it wraps to the first", 3, {}, {}, {}, true, 0},
      {"beyond 4000 m it is skipped with the distance check", 0, {}, {1}, {}, true, 2},
      {"... and taken without it", 0, {}, {1}, {}, false, 1},
      {"a plane flying to reload is never playable", 0, {}, {}, {1}, false, 2},
      {"alone, the flown plane itself", 0, {1, 2, 3}, {}, {}, true, 0},
      {"nothing when every plane is lost", 0, {0, 1, 2, 3}, {}, {}, true, -1},
      {"without a flown plane the scan starts at slot 0", -1, {}, {}, {}, true, 0},
      {"... and skips the dead there too", -1, {0}, {}, {}, true, 1},
  };
  for (const Case& c : cases) {
    // Each row sets the dead, distance and reload state of all four planes anew, so nothing
    // carries over from the row before. Far means 4500 m, beyond the limit of 4000.
    for (int i = 0; i < 4; ++i) {
      p[i]->dead = std::find(c.dead.begin(), c.dead.end(), i) != c.dead.end();
      const bool far = std::find(c.far.begin(), c.far.end(), i) != c.far.end();
      p[i]->transform().setPosition({far ? 4500.0f : 10.0f * i, 300, 0});
      p[i]->getComponent<AIPilot>()->flyReload =
          std::find(c.reloading.begin(), c.reloading.end(), i) != c.reloading.end();
    }
    // Assigned directly instead of through SetPlane, so that only the scan is exercised and no
    // mode is reset.
    steering().plane = c.flown >= 0 ? p[c.flown] : nullptr;
    EXPECT_EQ(steering().GetNextPlane(c.checkDist), c.expected >= 0 ? p[c.expected] : nullptr) << c.what;
  }
}

TEST_F(PlaneRosterTest, TheFirstPlaneIsTheDefaultOneAndALonePlaneIsKept) {
  makeSteering();
  // Two records naming the same plane type, so the default flag is the only thing that tells them
  // apart. They outlive the calls that read them through the planes.
  PlayerPlane ownedA("Af__Sopwith_Camel"), ownedDefault("Af__Sopwith_Camel");
  ownedDefault.isDefaultPlane = true;
  PlaneBody& a = addPlane("A");
  a.playerPlane = &ownedA;
  PlaneBody& far = addPlane("Far", {4500, 300, 0});
  PlaneBody& def = addPlane("Default");
  def.playerPlane = &ownedDefault;

  steering().NextPlane(true);
  EXPECT_EQ(PlaneSteering::GetPlane(), &def) << "the default plane wins over earlier slots";

  // Without a default plane the first playable one; the first selection with the mission's
  // false takes a plane beyond 4000 m, the next-plane button (true) does not.
  ownedDefault.isDefaultPlane = false;
  (*PlaneSteering::GetPlanes())[0] = nullptr;
  // Slot 0 was emptied above, so the scan meets the far plane in slot 1 first, and the distance
  // flag alone decides whether it is taken.
  steering().plane = nullptr;
  steering().NextPlane(false);
  EXPECT_EQ(PlaneSteering::GetPlane(), &far);
  steering().NextPlane(true);
  EXPECT_EQ(PlaneSteering::GetPlane(), &def);
  // From slot 2 the scan wraps past the empty slot 0 and the far plane in slot 1, and ends at the
  // flown plane.
  steering().NextPlane(true);
  EXPECT_EQ(PlaneSteering::GetPlane(), &def) << "the far plane is skipped; the flown one is the only answer";

  // With one playable plane, NextPlane gives nothing anew (a new SetPlane would cool the boost).
  steering().accTime = 0.5f;
  far.dead = true;
  EXPECT_EQ(steering().GetNextPlane(), &def);
  steering().NextPlane(true);
  EXPECT_EQ(PlaneSteering::GetPlane(), &def);
  EXPECT_FLOAT_EQ(steering().accTime, 0.5f);
  (void)a;
}

TEST_F(PlaneRosterTest, GivingAPlaneResetsTheModesAndArmsItsRearGuns) {
  makeSteering();
  PlaneBody& p = addPlane("Gunner");
  eng::SceneObject* gunObject = e.world().createObject("rear gun");
  gunObject->transform().setParent(&p.transform(), false);
  auto* gun = gunObject->addComponent<Cannon>();
  // Rear guns are recognised from this list when the plane is given, so it must be filled before
  // SetPlane.
  p.backCannons.emplace_back(gun);
  p.kamikaze = true;
  // The controls start from leftover values, so the zeros below come from SetPlane and not from a
  // fresh controller.
  steering().bomb = true;
  steering().accTime = 0.7f;

  PlaneSteering::SetPlane(&p);
  EXPECT_TRUE(steering().haveBackCannons);
  EXPECT_FLOAT_EQ(gun->shootDelay, 0.15f);
  // 300 shots with 0.15 s between them make the 45 s.
  EXPECT_EQ(gun->shotsInSeries, 300) << "45 s of fire before the rear guns overheat";
  EXPECT_TRUE(steering().planeKamikaze);
  EXPECT_FALSE(PlaneSteering::IsBombMode());
  EXPECT_FLOAT_EQ(steering().accTime, 0);
  ASSERT_NE(Crosshair::instance.get(), nullptr) << "the sight is made for the plane";
  EXPECT_EQ(Crosshair::instance->crosshairType, eCrosshairType::forward);
  // The sight hangs under the plane and so moves with it.
  EXPECT_EQ(Crosshair::t()->parent(), &p.transform());

  PlaneSteering::SetPlane(nullptr);
  EXPECT_EQ(PlaneSteering::GetPlane(), &p) << "none is not given";
}

TEST_F(PlaneRosterTest, AKamikazeHandsOverAfterFourSecondsInsteadOfFailing) {
  addGround();
  makeCamera();
  makeSteering();
  PlaneBody& kamikaze = addPlane("Kamikaze");
  kamikaze.kamikaze = true;
  PlaneBody& wingman = addPlane("Wingman", {60, 300, 0});
  // Lets the planes and the controls start before the first plane is chosen.
  frames(2);
  steering().NextPlane(false);
  ASSERT_EQ(PlaneSteering::GetPlane(), &kamikaze);
  seconds(4.5);  // the watch starts 3.771 s after the controls

  kamikaze.dead = true;
  const double lost = now();
  // Long enough for one poll to notice the loss. The 2 s pull-back has already run down a little
  // by then, hence a range instead of exactly 2.
  frames(4);  // the watch polls every 0.1 s
  ASSERT_NE(PlaneCamera::instance.get(), nullptr);
  EXPECT_GT(PlaneCamera::instance->zoomoutBumKamikazeTime, 1.7f) << "a 2 s pull-back started";
  EXPECT_LE(PlaneCamera::instance->zoomoutBumKamikazeTime, 2.0f);
  EXPECT_EQ(PlaneSteering::GetPlane(), &kamikaze) << "control stays with the lost plane for now";
  // Stops after 200 steps, so a hand-over that never comes fails the test instead of hanging it.
  ASSERT_TRUE(e.stepUntil([&] { return PlaneSteering::GetPlane() == &wingman; }, 200));
  // The loss is seen only at the next poll, up to 0.1 s late, and control changes on a whole
  // frame. The tolerance covers both.
  EXPECT_NEAR(now() - lost, 4.0, 0.15);
  // Longer than the second or so after which a failure hides the interface, so a failure following
  // the hand-over would be seen.
  seconds(3);
  EXPECT_TRUE(ingameUI->activeInHierarchy()) << "no failure";
}

TEST_F(PlaneRosterTest, ALostPlaneWithoutAnotherFailsTheFlightOnce) {
  struct Case {
    const char* what;
    bool kamikaze;
    bool removed;  // the plane's object is gone rather than falling
  };
  const Case cases[] = {{"a falling plane", false, false},
                        {"a removed plane", false, true},
                        {"a kamikaze plane with no other playable one", true, false}};
  for (const Case& c : cases) {
    // Each row is a flight of its own: static state is cleared first, then the layer masks are
    // filled before the camera and the controls are made.
    resetSteering();
    InitiateLayerMasks::Fill();
    makeCamera();
    makeSteering();
    PlaneBody& p = addPlane(c.what);
    p.kamikaze = c.kamikaze;
    PlaneBody& reloading = addPlane("reloading", {60, 300, 0});
    // This plane is alive but not playable while it flies to reload. Even the kamikaze row
    // therefore has nobody to hand over to.
    reloading.getComponent<AIPilot>()->flyReload = true;
    frames(2);
    steering().NextPlane(false);
    ASSERT_EQ(PlaneSteering::GetPlane(), &p) << c.what;
    seconds(4.5);
    if (c.removed)
      e.world().destroy(&p.object());
    else
      p.dead = true;
    // The two waits of 0.8 s and 0.4 s enclose the one-second delay, with room for the poll that
    // first has to see the loss.
    seconds(0.8);
    EXPECT_TRUE(ingameUI->activeInHierarchy()) << c.what << ": the interface stays for a second";
    seconds(0.4);
    EXPECT_FALSE(ingameUI->activeInHierarchy()) << c.what << ": then the failure hides it";
    // The watch keeps polling, but the failure does not come again.
    ingameUI->setActive(true);
    // The interface was switched back on by hand above, so a second failure within these 5 s would
    // show by hiding it again.
    seconds(5);
    EXPECT_TRUE(ingameUI->activeInHierarchy()) << c.what << ": the failure runs once";
    e.world().destroy(&steering().object());
    e.world().destroy(ingameUI);
    e.world().destroy(&reloading.object());
    // In the removal row the plane is already gone, and its pointer must not be used again.
    if (!c.removed) e.world().destroy(&p.object());
    e.step();
  }
}

TEST_F(PlaneRosterTest, TheCounterShowsPlayablePlanesAndHidesItselfWhenAlone) {
  // Builds a text inside a box, since the counter hides the parent of its text and not the text
  // itself. Both entries of planesTexts get the same object, so one readout is enough to check.
  const auto counter = [&](PlaneSteering& s) {
    eng::SceneObject* box = e.world().createObject("CounterBox");
    eng::SceneObject* text = e.world().createObject("Planes");
    text->transform().setParent(&box->transform(), false);
    text->addComponent<eng::TextMesh>()->setText("old");
    s.planesTexts = {text, text};
    return text->getComponent<eng::TextMesh>();
  };
  {
    PlaneSteering& s = makeSteering();
    eng::TextMesh* text = counter(s);
    addPlane("A");
    addPlane("B");
    PlaneBody& home = addPlane("C");
    home.getComponent<AIPilot>()->flyReload = true;
    frames(1);
    EXPECT_EQ(text->text(), "") << "cleared at start";
    seconds(1.5);
    // Playable planes over the whole roster while the two differ, and a single number once they
    // are equal, as the next check shows.
    EXPECT_EQ(text->text(), "2/3") << "three on the roster, one flying to reload";
    home.getComponent<AIPilot>()->flyReload = false;
    seconds(0.4);
    EXPECT_EQ(text->text(), "3");
    e.world().destroy(&s.object());
    e.step();
  }
  {
    PlaneSteering& s = makeSteering();
    eng::TextMesh* text = counter(s);
    addPlane("Alone");
    seconds(1.5);
    EXPECT_FALSE(text->transform().parent()->object().ownActive()) << "a single plane hides the counter";
    // The box is shown again by hand and a second plane added. A counter still running would now
    // write a number, so the empty text shows that it has ended.
    text->transform().parent()->object().setActive(true);
    addPlane("Late");
    seconds(1);
    EXPECT_EQ(text->text(), "") << "and the counter's task is over";
    e.world().destroy(&s.object());
    e.step();
  }
  {
    // A bomber call can still bring planes, so with this token a lone plane keeps the counter and
    // reads 1. The token is added before the controls are made.
    Premium::AddToken(eToken::callBombers);
    PlaneSteering& s = makeSteering();
    eng::TextMesh* text = counter(s);
    addPlane("Alone with bombers to call");
    seconds(1.5);
    EXPECT_EQ(text->text(), "1");
    EXPECT_TRUE(text->object().activeInHierarchy());
  }
}

// Below 75 % the remaining hit points are written to the plane's record and the bonus is lost.
// From 75 % up the plane counts as undamaged and its record stays as it was.
TEST_F(PlaneRosterTest, MissionEndHitPointsOrTheUndamagedBonus) {
  Player::advancedMode = true;
  Player::basicMode = false;
  struct Plane {
    int hpPercent;
    bool owned;
  };
  struct Case {
    const char* what;
    std::vector<Plane> planes;
    bool bonus;
  };
  // At 70 % the hull holds 480 * 70 / 100 = 336, which the record takes over. At 80 % it holds
  // 384, yet the record stays at 480. Exactly 75 % still earns the bonus.
  const Case cases[] = {
      {"every plane with 75 % or more", {{100, true}, {80, true}, {75, true}}, true},
      {"one owned plane at 70 %", {{100, true}, {70, true}}, false},
      {"a token plane at 50 % costs nothing", {{100, true}, {50, false}}, true},
  };
  for (const Case& c : cases) {
    resetSteering();
    // Cleared for each row, so the experience read afterwards is what this one call gave.
    Player::cash.assign(static_cast<std::size_t>(eCash::num), 0);
    makeSteering();
    // Held by pointer, because the planes keep the address of their record and it must not move
    // when the vector grows.
    std::vector<std::unique_ptr<PlayerPlane>> records;
    std::vector<PlaneBody*> planes;
    for (const Plane& spec : c.planes) {
      PlaneBody& p = addPlane("plane");
      Hull* h = p.getComponent<Hull>();
      h->maxHP = 480;  // the Camel's, whose data sheet the records name
      h->HP = 480 * spec.hpPercent / 100;
      records.push_back(std::make_unique<PlayerPlane>("Af__Sopwith_Camel"));
      records.back()->HP = 480;
      // A token plane also gets a record here but is not linked to it. The record must therefore
      // still read 480 at the end.
      if (spec.owned) p.playerPlane = records.back().get();
      planes.push_back(&p);
    }
    PlaneSteering::ApplyPlanesHP();
    EXPECT_EQ(Player::GetExp(), c.bonus ? Player::expForNotDamagedPlanes : 0) << c.what;
    for (std::size_t i = 0; i < c.planes.size(); ++i) {
      const bool stored = c.planes[i].owned && c.planes[i].hpPercent < 75;
      EXPECT_EQ(records[i]->HP, stored ? 480 * c.planes[i].hpPercent / 100 : 480) << c.what << ", plane " << i;
    }
    e.world().destroy(&steering().object());
    for (PlaneBody* p : planes) e.world().destroy(&p->object());
    e.step();
  }
}

TEST_F(PlaneRosterTest, TheOutOfAmmunitionHintNeedsAPlaneToReloadAndOneThatCannot) {
  // The desktop without a mouse: no start-up prompt stands in the hint's way.
  Platform::useProfile(steeringtest::desktop());
  eng::input::scripted().setMousePresent(false);
  makeSteering();
  PlaneBody& flown = addPlane("Flown");
  PlaneBody& wingman = addPlane("Wingman", {60, 300, 0});
  auto* bay = wingman.object().addComponent<BombBay>();
  wingman.getComponent<AIPilot>()->bombBay = bay;
  frames(3);  // the bay takes its full count
  PlaneSteering::SetPlane(&flown);
  // An empty bay is what makes the wingman able to reload. The flown plane has no bay, so it is
  // the one that cannot.
  bay->bombs = 0;
  ASSERT_TRUE(wingman.getComponent<AIPilot>()->CanReload());

  // This wait ends just before the 30 s mark and the next one passes it, so the hint has to appear
  // between the two.
  seconds(29);
  EXPECT_FALSE(Message::IsVisible()) << "never in the first 30 s";
  seconds(2.5);
  ASSERT_TRUE(Message::IsVisible());
  EXPECT_EQ(Message::inst->text->text(), Trl::Get("tMsgPlaneOutOfAmmo"));
  seconds(6);
  EXPECT_FALSE(Message::IsVisible()) << "shown for 5 s";
  // Both conditions still hold during this time, so the silence comes from the hint having been
  // spent.
  seconds(40);
  EXPECT_FALSE(Message::IsVisible()) << "once, until a reload flight re-arms it";
  wingman.getComponent<AIPilot>()->FlyReload();
  bay->bombs = 0;
  // The wingman is now on its reload flight, so another plane with an empty bay is needed before
  // the hint has a reason to appear again.
  PlaneBody& third = addPlane("Third", {120, 300, 0});
  auto* bay3 = third.object().addComponent<BombBay>();
  third.getComponent<AIPilot>()->bombBay = bay3;
  frames(3);
  bay3->bombs = 0;
  seconds(1.5);
  EXPECT_TRUE(Message::IsVisible()) << "re-armed: the third plane can reload, the flown one cannot";
}

TEST_F(PlaneRosterTest, FocusAndOverlayPausesNeverComeBackAtZero) {
  makeSteering();
  frames(2);
  PlaneSteering& s = steering();
  struct Step {
    const char* what;
    int action;  // 0 focus lost, 1 focus back, 2 overlay shown, 3 overlay hidden
    float scaleAfter;
  };
  // A pause must not save a time scale that is already 0, or resuming would bring back 0. That is
  // why focus is lost twice, and once more under the overlay. Hiding the overlay restores 1 even
  // before focus returns, and the later returns of focus leave it at 1.
  const Step steps[] = {
      {"focus lost", 0, 0},
      {"lost again", 0, 0},
      {"focus back", 1, 1},
      {"overlay shown", 2, 0},
      {"focus lost during the overlay", 0, 0},
      {"overlay hidden", 3, 1},
      {"focus back", 1, 1},
      {"focus back with nothing saved", 1, 1},
  };
  for (const Step& st : steps) {
    switch (st.action) {
      case 0: e.world().notifyFocus(false); break;
      case 1: e.world().notifyFocus(true); break;
      case 2: s.OnSteamOverlayActivated(true); break;
      case 3: s.OnSteamOverlayActivated(false); break;
    }
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), st.scaleAfter) << st.what;
  }
  // The test pause button toggles.
  s.OnTestModePause();
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0);
  s.OnTestModePause();
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
}

}  // namespace
