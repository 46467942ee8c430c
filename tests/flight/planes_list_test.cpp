// The planes list: one tag per roster plane built from a hidden template, the state each tag
// shows (status line, which order buttons are offered, their colours), the orders given through
// the tags' buttons, the rebuild when the panel is shown and the call-bombers token.
//
// The list is wired as the flight screen wires it: the order buttons send "PressButton" with
// their order to the tag root, the close button calls "Close" on the panel, so pressing a button
// here goes the way a click does and the copied tags must point at themselves, not the template.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/platform.hpp"
#include "core/player.hpp"
#include "core/premium.hpp"
#include "core/trl.hpp"
#include "engine/core/time.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/cannon.hpp"
#include "flight/planes_list.hpp"
#include "flight/squadron.hpp"
#include "flight/steering_fixture.hpp"
#include "missions/mission_generator.hpp"
#include "missions/radio.hpp"
#include "missions/tutorial.hpp"
#include "ui/mui_click.hpp"

namespace {

// What a test plane carries besides its main gun.
struct Stores {
  int bombs = -1;    // a bomb bay with that many bombs (its full count); none when negative
  int rockets = -1;  // a rocket bay with that many
  int cannon = -1;   // a 20 mm gun with that many rounds
};

// Fixture for a list built by hand. It records radio messages in order, so tests can count the
// wingmen's reports, and clears the shared static state before and after each test.
class PlanesListTest : public SteeringTest {
 protected:
  PlanesListTest() {
    // Has to come before the listener is set, because reset() also clears the listener.
    reset();
    // The listener captures this fixture, so the destructor must remove it before a later test
    // sends a message.
    Radio::messageListener = [this](eRadio r) { radio.push_back(r); };
    // The planes stay where they are put: distances to the centre are what the tags read.
    PlaneBody::missionOn = false;
    makeSteering();
    makeCamera();
  }
  ~PlanesListTest() override { reset(); }
  static void reset() {
    Radio::resetStatics();
    Radio::messageListener = nullptr;
    Tutorial::resetStatics();
    // Left set, this flag would keep the use button hidden in the next test.
    MissionGenerator::bombersAssist = false;
  }

  // Empties the bomb bay and the 20 mm gun after they took their full counts, so both can be
  // refilled.
  void spend(PlaneBody& p) {
    // Frames first: a bay emptied before it has taken its full count would have nothing to be
    // refilled to.
    e.stepFrames(3);
    // Either store may be missing, since plane() adds only what it was asked for.
    if (auto* b = p.object().getComponent<BombBay>()) b->bombs = 0;
    if (auto* g = p.object().getComponent<Cannon20mm>()) g->ammo = 0;
  }

  // A plane of the player's team with a computer pilot, built hidden and shown as a template
  // is, so that its bays take their full counts in its first frames.
  PlaneBody& plane(const std::string& name, eng::Vec3 pos = {0, 300, 0}, Stores s = {}, bool toRoster = true) {
    eng::SceneObject* o = e.world().createObject(name);
    // Hidden while it is put together, so no component starts before its fields are set.
    o->setActive(false);
    o->transform().setPosition(pos);
    auto* h = o->addComponent<Hull>();
    h->party = eParty::friend_;
    h->hullType = eHull::plane;
    h->isPlayerTeam = true;
    auto* p = o->addComponent<PlaneBody>();
    p->hull = h;
    // A count of 0 still adds the component. That matters for the status line, where an empty gun
    // shows as "20 mm: 0" but a missing one gives no line.
    if (s.bombs >= 0) o->addComponent<BombBay>()->bombs = s.bombs;
    if (s.rockets >= 0) o->addComponent<RocketBay>()->rockets = s.rockets;
    if (s.cannon >= 0) {
      eng::SceneObject* flash = e.world().createObject("flash");
      flash->transform().setParent(&o->transform());
      auto* gun = o->addComponent<Cannon20mm>();
      gun->ammo = s.cannon;
      gun->barrel = eng::Ref<eng::SceneObject>(flash);
    }
    o->addComponent<AIPilot>()->aiType = eAI::fighter;
    o->setActive(true);
    // Planes take roster slots in the order of these calls, and the tests rely on that order when
    // they compare tags.
    if (toRoster) PlaneSteering::AddPlane(p);
    return *p;
  }

  // The position is local to the parent, so the parts of a copied tag move along with its row.
  eng::SceneObject* child(eng::SceneObject* parent, const std::string& name, eng::Vec3 pos = {}) {
    eng::SceneObject* o = e.world().createObject(name);
    o->transform().setParent(&parent->transform(), false);
    o->transform().setLocalPosition(pos);
    return o;
  }
  // Every call makes a new material, so the template's buttons do not share one colour.
  eng::MeshRenderer* drawn(eng::SceneObject* o) {
    auto* r = o->addComponent<eng::MeshRenderer>();
    r->setSharedMaterial(std::make_shared<eng::Material>("UI/Unlit"));
    return r;
  }

  // The panel, the tag template and, with `tokenPanel`, the call-bombers panel under it, and the
  // list beside the panel, as in the flight screen; built hidden and then shown as a scene is
  // loaded, so the list starts with its fields set.
  PlanesList& makeList(bool tokenPanel = true) {
    // The list sits beside the panel, not under it, so it keeps running while the panel is hidden
    // and can notice the next opening.
    listObject = e.world().createObject("PlanesList");
    listObject->setActive(false);
    panel = e.world().createObject("PlanesPanel");
    panel->transform().setPosition({0, -2000, 10});
    eng::SceneObject* tpl = child(panel, "Tag", {-5, 3, 0});
    auto* tag = tpl->addComponent<PlaneTag>();
    tag->tn = child(tpl, "Name")->addComponent<eng::TextMesh>();
    tag->ts = child(tpl, "Status")->addComponent<eng::TextMesh>();
    tag->hp = drawn(child(tpl, "Damage"));
    tag->portrait = drawn(child(tpl, "Portrait"));
    eng::SceneObject* sel = child(tpl, "Selector");
    drawn(sel);
    tag->selector = sel;
    for (int i = 0; i < PlaneTag::kButtons; ++i) {
      eng::SceneObject* b = child(tpl, "Button" + std::to_string(i), {static_cast<float>(i), -0.5f, 0});
      drawn(b);
      tag->buttons.emplace_back(b);
      // Button 5 talks to the list, since it closes the whole panel. Button 7 is only the kamikaze
      // mark and gets no click component. The others send an order to their own tag.
      if (i == 5) {
        auto* close = b->addComponent<MUI_click_CallFunction>();
        close->objectToCall = listObject;
        close->functionToCall = "Close";
      } else if (i != 7) {
        auto* order = b->addComponent<MUI_click_CallFunction_Int>();
        order->objectToCall = tpl;
        order->functionToCall = "PressButton";
        // Buttons 0 to 4 send their index as the order; button 6 sends the value of the fly-home
        // order.
        order->param = i == 6 ? static_cast<int>(WingmanOrder::flyHome) : i;
      }
    }
    auto* list = listObject->addComponent<PlanesList>();
    list->panel = panel;
    list->planeTag = tpl;
    // Without the token panel these list fields stay null, and the build has to cope with that.
    if (tokenPanel) {
      eng::SceneObject* token = child(panel, "Token", {-5, 0, 0});
      list->bomberToken = token;
      list->bomberTokenName = child(token, "Label")->addComponent<eng::TextMesh>();
      list->bomberTokenIcon = drawn(child(token, "Icon"));
      eng::SceneObject* use = child(token, "Use");
      auto* call = use->addComponent<MUI_click_CallFunction>();
      call->objectToCall = listObject;
      call->functionToCall = "OnUseBomberToken";
      list->bomberTokenUseButton = use;
    }
    listObject->setActive(true);
    EXPECT_FALSE(tpl->ownActive()) << "the template hides itself";
    if (tokenPanel) {
      EXPECT_FALSE(list->bomberToken->ownActive()) << "so does the token panel until the build";
    }
    return *list;
  }

  // The list after its first build (ten frames).
  PlanesList& builtList(bool tokenPanel = true) {
    // The hidden start and the first build are separate, so tests that need the state in between
    // call makeList() and step the frames themselves.
    PlanesList& l = makeList(tokenPanel);
    e.stepFrames(PlanesList::kStepsToBeReady);
    EXPECT_TRUE(l.ready);
    return l;
  }

  // Follows the list's order. References whose object is gone are left out, so the size counts
  // living tags only.
  static std::vector<PlaneTag*> tags(const PlanesList& l) {
    std::vector<PlaneTag*> out;
    for (const auto& r : l.buttons)
      if (eng::SceneObject* o = r.get()) out.push_back(o->getComponent<PlaneTag>());
    return out;
  }
  // Matches by the plane's address, not its name, because several test planes may share one name.
  // Gives null when the plane has no tag.
  static PlaneTag* tagOf(const PlanesList& l, const PlaneBody& p) {
    for (PlaneTag* t : tags(l))
      if (t && t->planeBody.get() == &p) return t;
    return nullptr;
  }
  // Which of the tag's buttons show, as a string of '0' to '7' (a hidden one is '-').
  static std::string shown(const PlaneTag& t) {
    // Reads each button's own flag, so the result does not depend on the panel being open. For
    // example "01--456-" means that 2, 3 and 7 are hidden.
    std::string s;
    for (int i = 0; i < static_cast<int>(t.buttons.size()); ++i)
      s += t.buttons[static_cast<std::size_t>(i)]->ownActive() ? static_cast<char>('0' + i) : '-';
    return s;
  }
  static eng::Color colorOf(const PlaneTag& t, int i) {
    // Reads the renderer's own material, where the tag writes the colour of this one button.
    return t.buttons[static_cast<std::size_t>(i)]->getComponent<eng::Renderer>()->material()->getColor("_Color");
  }
  static std::string status(const PlaneTag& t) { return t.ts->text(); }
  static void click(const PlaneTag& t, int i) {
    // A receiver is demanded, so this must not be used on button 7, which has no click component
    // here.
    eng::sendMessage(*t.buttons[static_cast<std::size_t>(i)], "Click", {}, eng::Receiver::Required);
  }
  // Counts from the start of the test, or from the last time the test cleared the record.
  int count(eRadio r) const { return static_cast<int>(std::count(radio.begin(), radio.end(), r)); }

  // The world owns these objects. Each call of makeList() points them at a new list, so a test
  // that builds several must destroy the old one first.
  eng::SceneObject* listObject = nullptr;
  eng::SceneObject* panel = nullptr;
  std::vector<eRadio> radio;
};

// Compares all four channels, alpha included, with a small tolerance for float rounding.
bool sameColor(const eng::Color& a, const eng::Color& b) {
  return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
         std::abs(a.a - b.a) < 1e-4f;
}

}  // namespace

// ---------------------------------------------------------------- building

TEST_F(PlanesListTest, OneTagPerOccupiedSlotInRosterOrderWithoutGaps) {
  // Without a token the token panel would stay hidden and its row could not be checked.
  Premium::AddToken(eToken::callBombers);
  PlaneBody& a = plane("A");
  PlaneBody& gone = plane("Gone");
  PlaneBody& b = plane("B");
  PlaneSteering::SetPlane(&a);
  (*PlaneSteering::GetPlanes())[1] = nullptr;  // a slot freed during the mission
  (void)gone;
  PlanesList& l = builtList();

  const std::vector<PlaneTag*> t = tags(l);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->planeBody.get(), &a);
  EXPECT_EQ(t[1]->planeBody.get(), &b);
  // The first row takes the template's own place; later rows go down from there.
  const eng::Vec3 top = l.planeTag->transform().position();
  EXPECT_NEAR(t[0]->transform().position().y, top.y, 1e-4f);
  EXPECT_NEAR(t[1]->transform().position().y, top.y - PlanesList::kRowStep, 1e-4f) << "no gap for the empty slot";
  EXPECT_NEAR(t[1]->transform().position().x, top.x, 1e-4f);
  // Sharing the template's parent keeps the tags under the panel, so hiding the panel hides them
  // too.
  EXPECT_EQ(t[1]->transform().parent(), l.planeTag->transform().parent());
  EXPECT_NEAR(l.bomberToken->transform().position().y, top.y - 2 * PlanesList::kRowStep, 1e-4f)
      << "the token panel takes the next row";
  EXPECT_FALSE(l.planeTag->ownActive()) << "the template is hidden again";

  // The name line marks the flown plane.
  EXPECT_EQ(t[0]->tn->text(), a.GetPlaneName() + " " + Trl::Get("tActivePlane"));
  EXPECT_EQ(t[1]->tn->text(), b.GetPlaneName());
  EXPECT_TRUE(t[0]->isPlayer);
  EXPECT_FALSE(t[1]->isPlayer);
}

TEST_F(PlanesListTest, RowsFollowTheInterfaceScale) {
  // Set before the build, because the rows get their positions while they are built. One row step
  // then becomes one and a half.
  MUI_data::scale = 1.5f;
  plane("A");
  plane("B");
  PlanesList& l = builtList(false);
  const std::vector<PlaneTag*> t = tags(l);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NEAR(t[0]->transform().position().y - t[1]->transform().position().y, PlanesList::kRowStep * 1.5f, 1e-4f);
  // The scale is static and reset() does not cover it, so it goes back to 1 here for the tests
  // that follow.
  MUI_data::scale = 1;
}

TEST_F(PlanesListTest, FirstBuildComesOnTheTenthFrameAndEveryShowingRebuilds) {
  PlaneBody& a = plane("A");
  PlanesList& l = makeList();
  // Nine frames must leave the list empty; the single step below is the tenth.
  e.stepFrames(PlanesList::kStepsToBeReady - 1);
  EXPECT_FALSE(l.ready);
  EXPECT_TRUE(l.buttons.empty());
  e.step();
  EXPECT_TRUE(l.ready);
  ASSERT_EQ(tags(l).size(), 1u);
  EXPECT_EQ(count(eRadio::readyForOrders), 1) << "the panel was shown when the list was created";

  // A wingman joins while the list is closed: the next opening shows it, and the wingmen report.
  panel->setActive(false);
  // A frame with the panel hidden, so that showing it below counts as a new opening.
  e.step();
  PlaneBody& b = plane("B");
  panel->setActive(true);
  e.step();
  EXPECT_EQ(count(eRadio::readyForOrders), 2);
  const std::vector<PlaneTag*> t = tags(l);
  ASSERT_EQ(t.size(), 2u) << "the old tags are gone, not kept beside the new ones";
  EXPECT_EQ(t[0]->planeBody.get(), &a);
  EXPECT_EQ(t[1]->planeBody.get(), &b);
  // The panel is still open in this frame, so the list may neither rebuild nor report again.
  e.step();
  EXPECT_EQ(count(eRadio::readyForOrders), 2) << "once per opening, not per frame";
}

TEST_F(PlanesListTest, ThePlanesListButtonOpensAndClosesThePanel) {
  PlaneBody& a = plane("A");
  PlaneSteering::SetPlane(&a);
  PlanesList& l = builtList();
  panel->setActive(false);
  // Lets the list see the closed panel before the button is used.
  e.step();
  // The in-flight button, wired as in the flight screen.
  eng::SceneObject* button = e.world().createObject("PlanesListButton");
  auto* call = button->addComponent<MUI_click_CallFunction>();
  call->objectToCall = listObject;
  call->functionToCall = "Click";
  // Drops the report of the first build, so the counts below belong to the clicks alone.
  radio.clear();

  eng::sendMessage(*button, "Click", {}, eng::Receiver::Required);
  EXPECT_TRUE(panel->ownActive());
  EXPECT_EQ(count(eRadio::readyForOrders), 1) << "at once, with the click";
  ASSERT_EQ(tags(l).size(), 1u);
  // The click has already built the list, and the list's own look at the panel in the next frames
  // must not treat it as another opening.
  e.stepFrames(2);
  EXPECT_EQ(count(eRadio::readyForOrders), 1) << "the opening is not counted again";
  // No frame passes between this click and the next. A check made once per frame would see the
  // panel open before and after and miss the new opening, so the click itself has to build the
  // list.
  eng::sendMessage(*button, "Click", {}, eng::Receiver::Required);
  EXPECT_FALSE(panel->ownActive());
  eng::sendMessage(*button, "Click", {}, eng::Receiver::Required);
  EXPECT_TRUE(panel->ownActive()) << "closed and opened in one frame";
  EXPECT_EQ(count(eRadio::readyForOrders), 2);
}

TEST_F(PlanesListTest, ABuildWhileThePanelIsHiddenStillFillsTheTags) {
  PlaneBody& a = plane("A", {0, 300, 0}, {.bombs = 2});
  PlanesList& l = makeList();
  panel->setActive(false);  // closed before the first build
  e.stepFrames(PlanesList::kStepsToBeReady);
  // Called directly, while everything under the panel is inactive. The build must fill the tags by
  // itself, since no frame runs between showing the panel and reading the text.
  l.BuildButtons();
  panel->setActive(true);
  const std::vector<PlaneTag*> t = tags(l);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0]->planeBody.get(), &a);
  EXPECT_EQ(status(*t[0]), "Bombs: 2");
}

// ---------------------------------------------------------------- tag state

TEST_F(PlanesListTest, ButtonsOfferedDependOnTheTagsPlaneAndTheCareer) {
  struct Case {
    const char* name;
    Stores stores;
    bool spent;  // the bomb bay and the gun were emptied: they can be refilled
    bool flown;
    int finishedMissions;
    bool tutorialDone;
    const char* buttons;
  };
  // Buttons 0 and 1 show for every plane here, 2 needs a bomb bay, even an empty one, and 3 needs
  // something to refill. Button 6 needs a wingman and either a finished tutorial or more than
  // three missions. So an emptied 200-round gun without a bomb bay gives "01-3456-".
  const Case cases[] = {
      {"a wingman without bombs: no attack-structures button", {}, false, false, 5, true, "01--456-"},
      {"a wingman with a bomb load", {.bombs = 2}, false, false, 5, true, "012-456-"},
      {"a wingman with an emptied gun can reload", {.cannon = 200}, true, false, 5, true, "01-3456-"},
      {"a wingman with an emptied bomb bay can reload", {.bombs = 2}, true, false, 5, true, "0123456-"},
      {"the flown plane never offers reload or fly home", {.bombs = 2, .cannon = 200}, true, true, 5, true, "012-45--"},
      {"three missions, tutorial not finished: no fly-home", {}, false, false, 3, false, "01--45--"},
      {"four missions, tutorial not finished: fly-home", {}, false, false, 4, false, "01--456-"},
      {"no missions, tutorial finished: fly-home", {}, false, false, 0, true, "01--456-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The roster is static and would still hold the planes of the previous row.
    PlaneSteering::planes.reset();
    Player::finishedMissions = c.finishedMissions;
    Tutorial::SetStep(c.tutorialDone ? static_cast<int>(eTutorial::endTutorialBase) : 0);
    // Someone else has to be flying, or a wingman's row would test the flown plane.
    PlaneBody& lead = plane("Lead");
    PlaneBody& p = plane("P", {0, 300, 0}, c.stores);
    // Must come before the build, because a tag takes its state when it is built.
    if (c.spent) spend(p);
    PlaneSteering::SetPlane(c.flown ? &p : &lead);
    PlanesList& l = builtList(false);
    PlaneTag* t = tagOf(l, p);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(shown(*t), c.buttons);
    eng::destroy(panel);
    eng::destroy(listObject);
    eng::destroy(&lead.object());
    eng::destroy(&p.object());
    // Gives the destroyed objects a frame to go before the next row makes its own.
    e.step();
  }
}

TEST_F(PlanesListTest, AWingmanBeyond4000mIsOnItsWayAndIgnoresEveryOrder) {
  struct Case {
    float distance;
    const char* status;  // empty: the ammunition line
  };
  // The limit itself still counts as being in the fight. Beyond it the text gives the whole
  // kilometres past 4000 m plus one: 4999 m is 0 + 1 = 1 km, 5000 m is 1 + 1 = 2 km, 7300 m is 3 +
  // 1 = 4 km, so it never reads 0.
  const Case cases[] = {{4000, ""},
                        {4001, "Joining the fight: 1 km"},
                        {4999, "Joining the fight: 1 km"},
                        {5000, "Joining the fight: 2 km"},
                        {7300, "Joining the fight: 4 km"}};
  Player::finishedMissions = 5;
  plane("Lead");
  PlaneSteering::SetPlane(PlaneSteering::GetPlanes()->front().get());
  std::vector<PlaneBody*> wingmen;
  // With height 0 the distance to the centre is exactly the number in the row. The empty gun gives
  // the wingman within the limit a status line of its own.
  for (const Case& c : cases) wingmen.push_back(&plane("W", {0, 0, c.distance}, {.cannon = 0}));
  PlanesList& l = builtList(false);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].distance);
    PlaneTag* t = tagOf(l, *wingmen[i]);
    ASSERT_NE(t, nullptr);
    if (*cases[i].status) {
      EXPECT_EQ(status(*t), cases[i].status);
      EXPECT_EQ(shown(*t), "----45--") << "only take-over and the close control stay";
    } else {
      EXPECT_EQ(status(*t), "20 mm: 0");
      EXPECT_EQ(shown(*t), "01--456-");
    }
  }

  // Every order to the wingman at 4001 m is ignored, also when sent straight to the tag.
  PlaneTag* far = tagOf(l, *wingmen[1]);
  AIPilot& pilot = *wingmen[1]->object().getComponent<AIPilot>();
  // Kept for comparison, because order 0 flips this flag and its starting value is not fixed here.
  const bool planes = pilot.attackPlanes;
  // Covers the take-over order 4 as well: its button is still shown, yet the order must do nothing
  // at this distance.
  for (int i = 0; i <= 5; ++i) far->PressButton(i);
  EXPECT_EQ(pilot.attackPlanes, planes);
  EXPECT_FALSE(pilot.attackVehicles);
  EXPECT_FALSE(pilot.attackStructures);
  EXPECT_FALSE(pilot.flyReload);
  EXPECT_FALSE(pilot.flyHome);
  EXPECT_NE(PlaneSteering::GetPlane(), wingmen[1]) << "not taken over";
  EXPECT_EQ(count(eRadio::roger), 0);
  EXPECT_TRUE(panel->ownActive()) << "the close control was not clicked";
}

TEST_F(PlanesListTest, StatusLineForReloadHomeKamikazeAndStores) {
  Player::finishedMissions = 5;
  PlaneBody& lead = plane("Lead");
  PlaneBody& reloading = plane("Reloading");
  PlaneBody& home = plane("Home");
  PlaneBody& kamikaze = plane("Kamikaze");
  PlaneBody& armed = plane("Armed", {0, 300, 0}, {.bombs = 3, .rockets = 4, .cannon = 0});
  PlaneSteering::SetPlane(&lead);
  // These states are set before the build, so the first tags already show them.
  home.object().getComponent<AIPilot>()->FlyHome();
  kamikaze.kamikaze = true;
  PlanesList& l = builtList(false);
  armed.object().getComponent<RocketBay>()->rockets = 0;  // fired them all: no rocket line
  // The reload flight began 30 s ago, in the whole second before now: 59 and a fraction left.
  e.stepFrames(5);
  const double now = eng::Time::time();
  // Guards the expected 59. By these numbers the reload takes 90 s, and with a fraction f of a
  // second gone since the last whole one, 60 - f is left and is cut to 59. With f at 0 it would
  // read 60.
  ASSERT_GT(now - std::floor(now), 0.05);
  AIPilot& r = *reloading.object().getComponent<AIPilot>();
  // Set by hand, not through an order, so that the start time can be chosen.
  r.flyReload = true;
  r.flyReloadTime = static_cast<int>(std::floor(now)) - 30;
  // A second build is needed, as the rockets and the reload changed after the first.
  l.BuildButtons();
  EXPECT_EQ(status(*tagOf(l, reloading)), "Reloading, back in 59 s");
  EXPECT_EQ(shown(*tagOf(l, reloading)), "----45--");
  EXPECT_EQ(status(*tagOf(l, home)), "Heading home");
  EXPECT_EQ(shown(*tagOf(l, home)), "----45--");
  EXPECT_EQ(status(*tagOf(l, kamikaze)), "");
  EXPECT_EQ(shown(*tagOf(l, kamikaze)), "----45-7") << "a kamikaze keeps 4 and 5 and shows its mark";
  EXPECT_EQ(status(*tagOf(l, armed)), "20 mm: 0\nBombs: 3") << "the empty gun counts, the empty rocket bay not";
  EXPECT_EQ(status(*tagOf(l, lead)), "") << "no stores at all: an empty line";

  // The countdown is the state at the build: it does not tick by itself.
  e.stepSeconds(5);
  EXPECT_EQ(status(*tagOf(l, reloading)), "Reloading, back in 59 s");
}

TEST_F(PlanesListTest, ColoursMarkTheFlownPlaneAndTheOrdersThatAreOn) {
  Player::finishedMissions = 5;
  PlaneBody& lead = plane("Lead");
  PlaneBody& w = plane("W", {0, 300, 0}, {.bombs = 2});
  PlaneSteering::SetPlane(&lead);
  AIPilot& pilot = *w.object().getComponent<AIPilot>();
  // All three orders are given fixed values, so the colours do not depend on how a pilot starts
  // out.
  pilot.attackPlanes = true;
  pilot.attackVehicles = false;
  pilot.attackStructures = true;
  PlanesList& l = builtList(false);
  PlaneTag& wt = *tagOf(l, w);
  PlaneTag& lt = *tagOf(l, lead);
  EXPECT_TRUE(sameColor(colorOf(wt, 0), PlaneTag::green));
  EXPECT_TRUE(sameColor(colorOf(wt, 1), PlaneTag::grey));
  EXPECT_TRUE(sameColor(colorOf(wt, 2), PlaneTag::green));
  // Nothing was spent, so no reload is offered, and its hidden button stays grey.
  EXPECT_TRUE(sameColor(colorOf(wt, 3), PlaneTag::grey));
  EXPECT_TRUE(sameColor(colorOf(wt, 4), PlaneTag::inactiveColor));
  EXPECT_TRUE(sameColor(colorOf(lt, 4), PlaneTag::activeColor));
  // The selection frame sits just in front of the flown plane's take-over button.
  const eng::Vec3 take = lt.buttons[4]->transform().position();
  const eng::Vec3 frame = lt.selector->transform().position();
  EXPECT_NEAR(frame.x, take.x, 1e-4f);
  EXPECT_NEAR(frame.y, take.y, 1e-4f);
  // The offset is along the depth axis only, so the frame covers the button without shifting on
  // the screen.
  EXPECT_NEAR(frame.z, take.z + PlaneTag::kSelectorShiftZ, 1e-4f);
  EXPECT_TRUE(
      sameColor(lt.selector->getComponent<eng::Renderer>()->material()->getColor("_Color"), eng::Color::white()));
  // The damage bar reads the hull's damage.
  EXPECT_NEAR(wt.hp->material()->getFloat("_progress"), 0.0f, 1e-5f);
}

// ---------------------------------------------------------------- orders

TEST_F(PlanesListTest, OrdersThroughTheButtons) {
  Player::finishedMissions = 5;
  PlaneBody& lead = plane("Lead");
  PlaneBody& w = plane("W", {0, 300, 0}, {.bombs = 2, .cannon = 200});
  PlaneSteering::SetPlane(&lead);
  // Both stores are emptied before the build, so that the reload button is there to be clicked
  // later.
  spend(w);
  AIPilot& pilot = *w.object().getComponent<AIPilot>();
  Hull& enemy = addHull(eParty::enemy, eHull::vehicle, {0, 0, 500});
  PlanesList& l = builtList(false);
  PlaneTag& t = *tagOf(l, w);

  // Gives the pilot a target to lose; without it the null check after the click would prove
  // nothing.
  pilot.SetTarget(&enemy);
  const bool before = pilot.attackPlanes;
  click(t, 0);
  EXPECT_EQ(pilot.attackPlanes, !before);
  EXPECT_EQ(pilot.target.get(), nullptr) << "every order drops the current target";
  // The order is a switch, so a second press brings the old value back, and each press is
  // answered.
  click(t, 0);
  EXPECT_EQ(pilot.attackPlanes, before);
  EXPECT_EQ(count(eRadio::roger), 2);

  click(t, 1);
  EXPECT_TRUE(pilot.attackVehicles);
  EXPECT_TRUE(sameColor(colorOf(t, 1), PlaneTag::green)) << "a press refreshes the tag";
  click(t, 2);
  EXPECT_TRUE(pilot.attackStructures);
  // Two presses of button 0 and one each of 1 and 2.
  EXPECT_EQ(count(eRadio::roger), 4);

  // Comes last, because once the wingman is away reloading its order buttons are hidden.
  click(t, 3);  // the empty stores can be refilled
  EXPECT_TRUE(pilot.flyReload);
  EXPECT_EQ(count(eRadio::roger), 4) << "no roger for a reload";
  EXPECT_EQ(shown(t), "----45--") << "reloading now";
  EXPECT_NE(status(t).find("Reloading"), std::string::npos);
}

TEST_F(PlanesListTest, FlyHomeIsButtonSix) {
  Player::finishedMissions = 5;
  PlaneBody& lead = plane("Lead");
  PlaneBody& w = plane("W");
  PlaneSteering::SetPlane(&lead);
  PlanesList& l = builtList(false);
  PlaneTag& t = *tagOf(l, w);
  AIPilot& pilot = *w.object().getComponent<AIPilot>();
  // Switched on first, so that the check below shows the flight home clearing it.
  pilot.attackPlanes = true;
  click(t, 6);
  EXPECT_TRUE(pilot.flyHome);
  EXPECT_FALSE(pilot.attackPlanes);
  // A wingman on its way home can no longer be damaged.
  EXPECT_TRUE(w.hull->immune);
  EXPECT_EQ(count(eRadio::roger), 1);
  EXPECT_EQ(status(t), "Heading home");
}

TEST_F(PlanesListTest, TakingOverAWingmanFliesItAndClosesTheList) {
  Player::finishedMissions = 5;
  PlaneBody& lead = plane("Lead");
  PlaneBody& w = plane("W");
  PlaneSteering::SetPlane(&lead);
  PlanesList& l = builtList(false);
  // The tag takes the plane over and then clicks its own button 5, which calls Close on the list.
  click(*tagOf(l, w), 4);
  EXPECT_EQ(PlaneSteering::GetPlane(), &w);
  EXPECT_FALSE(panel->ownActive()) << "the close control got the click";

  // Reopened, the list marks the plane flown now.
  panel->setActive(true);
  // The frame in which the list notices the opening and builds new tags. They are looked up again
  // below, because the old ones are replaced.
  e.step();
  EXPECT_TRUE(tagOf(l, w)->isPlayer);
  EXPECT_FALSE(tagOf(l, lead)->isPlayer);
}

TEST_F(PlanesListTest, AnOrderWithoutAComputerPilotChangesNothing) {
  PlaneBody& lead = plane("Lead");
  PlaneSteering::SetPlane(&lead);
  PlanesList& l = builtList(false);
  PlaneTag& t = *tagOf(l, lead);
  // Takes the pilot away from the tag only; the plane itself still has one.
  t.aiPilot = nullptr;
  // Runs from below the first button to past the last, so numbers outside the range must be
  // harmless too.
  for (int i = -1; i <= 8; ++i) t.PressButton(i);
  EXPECT_EQ(PlaneSteering::GetPlane(), &lead);
  EXPECT_EQ(count(eRadio::roger), 0);
  // Tells an ignored take-over from a finished one: the plane would be the same in both cases, but
  // a take-over closes the panel.
  EXPECT_TRUE(panel->ownActive());
}

// ---------------------------------------------------------------- the bomber token

TEST_F(PlanesListTest, BombersAreCalledOncePerMission) {
  // A small template in place of the squadron, whose object name lets the copies be counted at the
  // end.
  e.resources().registerMemory("PLANES/BombersSquadronEN.tpl.json",
                               R"({"objects":[{"id":1,"name":"Bombers","components":[{"type":"Squadron"}]}]})");
  // Two tokens, so that running out cannot be what stops the second call.
  Premium::AddToken(eToken::callBombers);
  Premium::AddToken(eToken::callBombers);
  plane("Lead");
  PlanesList& l = builtList();
  ASSERT_TRUE(l.bomberToken->ownActive());
  EXPECT_TRUE(l.bomberTokenUseButton->ownActive());
  EXPECT_EQ(l.bomberTokenName->text(), "2x " + Premium::GetTokenName(static_cast<int>(eToken::callBombers)));

  eng::sendMessage(*l.bomberTokenUseButton, "Click", {}, eng::Receiver::Required);
  EXPECT_TRUE(MissionGenerator::bombersAssist);
  EXPECT_FALSE(l.bomberTokenUseButton->ownActive());
  l.OnUseBomberToken();  // a second call, as from a stale click
  // Stops short of the full second; the next step brings the total to 1.2 s, just past it.
  e.stepSeconds(0.9);
  EXPECT_EQ(count(eRadio::startBombingRun), 0) << "the bombing run is announced a second later";
  e.stepSeconds(0.3);
  EXPECT_EQ(count(eRadio::startBombingRun), 1);
  // Long enough for a second announcement to arrive if the repeated call had started one.
  e.stepSeconds(2);
  EXPECT_EQ(count(eRadio::startBombingRun), 1);
  int squadrons = 0;
  // Spawned copies carry the suffix, so this finds each squadron that was created.
  e.world().forEachObject([&](eng::SceneObject& o) { squadrons += o.name() == "Bombers(Clone)" ? 1 : 0; });
  EXPECT_EQ(squadrons, 1);

  // Reopened, the list keeps the use button hidden for the rest of the mission.
  panel->setActive(false);
  // The hidden frame makes the next showing a real opening, so the checks below read a rebuilt
  // panel.
  e.step();
  panel->setActive(true);
  e.step();
  EXPECT_TRUE(l.bomberToken->ownActive());
  EXPECT_FALSE(l.bomberTokenUseButton->ownActive());
}

TEST_F(PlanesListTest, WithoutATokenThePanelStaysHiddenAndCallsNothing) {
  plane("Lead");
  PlanesList& l = builtList();
  EXPECT_FALSE(l.haveBomberToken);
  EXPECT_FALSE(l.bomberToken->ownActive());
  // Called past the hidden button, so the function itself has to refuse without a token.
  l.OnUseBomberToken();
  EXPECT_FALSE(MissionGenerator::bombersAssist);
  // Well beyond the one-second delay, so a late announcement would be caught.
  e.stepSeconds(2);
  EXPECT_EQ(count(eRadio::startBombingRun), 0);
}

// ---------------------------------------------------------------- the authored screen

class PlanesListScreenTest : public SteeringTest {
 protected:
  // Only the recorder is set up here: planes, camera and list all come from the loaded scene.
  PlanesListScreenTest() {
    Radio::messageListener = [this](eRadio r) { radio.push_back(r); };
  }
  ~PlanesListScreenTest() override {
    // The listener points into this fixture and must be gone before the fixture is.
    Radio::resetStatics();
    Radio::messageListener = nullptr;
  }
  std::vector<eRadio> radio;
};

// The test scene's four planes through the flight screen as shipped: the planes-list button opens
// the panel with one tag each, a wingman's take-over button hands it over and closes the panel.
TEST_F(PlanesListScreenTest, TheFlightScreenListsTheRosterAndHandsAWingmanOver) {
  // Chosen before loading, because the button looked up below depends on the layout in use.
  Platform::useProfile(steeringtest::desktop());
  ASSERT_TRUE(e.loadSceneNow("FlightTest"));
  e.stepFrames(PlanesList::kStepsToBeReady + 2);
  PlaneSteering* s = PlaneSteering::instance.get();
  ASSERT_NE(s, nullptr);
  eng::SceneObject* button = s->ofLayout(s->planesListButtons);
  ASSERT_NE(button, nullptr);
  PlanesList* list = nullptr;
  e.world().forEachObject([&](eng::SceneObject& o) {
    if (auto* l = o.getComponent<PlanesList>()) list = l;
  });
  ASSERT_TRUE(list && list->ready && list->panel);
  EXPECT_FALSE(list->panel->activeInHierarchy()) << "closed at the start";
  // The roster may hold empty slots, which get no tag, so only the filled ones are counted.
  const std::vector<eng::Ref<PlaneBody>>& roster = *PlaneSteering::GetPlanes();
  const auto planes = static_cast<std::size_t>(
      std::count_if(roster.begin(), roster.end(), [](const eng::Ref<PlaneBody>& p) { return p.get() != nullptr; }));
  // The test needs a wingman in the second row besides the flown plane.
  ASSERT_GE(planes, 2u);

  eng::sendMessage(*button, "Click", {}, eng::Receiver::Required);
  EXPECT_TRUE(list->panel->activeInHierarchy());
  EXPECT_EQ(std::count(radio.begin(), radio.end(), eRadio::readyForOrders), 1);
  ASSERT_EQ(list->buttons.size(), planes);
  PlaneTag* first = list->buttons[0]->getComponent<PlaneTag>();
  PlaneTag* second = list->buttons[1]->getComponent<PlaneTag>();
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->isPlayer);
  EXPECT_NE(first->tn->text().find(Trl::Get("tActivePlane")), std::string::npos);
  for (int i = 0; i < PlaneTag::kButtons; ++i) ASSERT_TRUE(second->buttons[static_cast<std::size_t>(i)]) << i;
  // The panel is open now, so a button that is inactive in the hierarchy was hidden by its own
  // tag.
  EXPECT_FALSE(first->buttons[3]->activeInHierarchy());
  EXPECT_FALSE(first->buttons[6]->activeInHierarchy());
  EXPECT_TRUE(second->buttons[6]->activeInHierarchy()) << "the scene's career has finished missions";

  // Taken before the click, since the next opening replaces the tags and this one with them.
  PlaneBody* wingman = second->planeBody.get();
  eng::sendMessage(*second->buttons[4], "Click", {}, eng::Receiver::Required);
  EXPECT_EQ(PlaneSteering::GetPlane(), wingman);
  EXPECT_FALSE(list->panel->activeInHierarchy()) << "the take-over closes the list";
  eng::sendMessage(*button, "Click", {}, eng::Receiver::Required);
  // Read afresh from the list: the tag pointers from above belong to the previous build.
  EXPECT_TRUE(list->buttons[1]->getComponent<PlaneTag>()->isPlayer);
  eng::sendMessage(*button, "Click", {}, eng::Receiver::Required);
  EXPECT_FALSE(list->panel->activeInHierarchy()) << "the button closes what it opened";
}
