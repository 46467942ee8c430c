// The pilots window: the candidates on offer, which pilots each mode lists and where their tags
// go, what recruiting, assigning and training change (and what a refusal leaves alone), the
// training prices and the skill value texts.
#include "screens/menu_pilots.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/economy.hpp"
#include "core/premium.hpp"
#include "core/save_wrapper.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/world.hpp"
#include "missions/tutorial.hpp"
#include "screens/message_box.hpp"
#include "screens/pilots_in_plane.hpp"
#include "screens/player_planes.hpp"
#include "tests/core/economy_fixture.hpp"

namespace {

// The window with its template tag (texts, four skill bars, a button holding the label), the
// recruit button and hand, the windows it goes back to, the training window with one button
// and the message box.
constexpr const char* kScene = R"({"objects":[
  {"id":1,"name":"Pilots","active":false,"components":[{"type":"MenuPilots","icon":{"ref":10},"tagOffset":[0.5,1],
     "buttonShowRecruit":{"ref":3},"recruitTutorialHand":{"ref":4},"hideInAssignMode":[{"ref":5}],
     "trainWindow":{"ref":40},"hangarWindow":{"ref":6},"baseWindow":{"ref":7},
     "infoSkillsDescr":[{"ref":52,"component":"TextMesh"}],"infoSkillsBackButton":{"ref":51}},
     {"type":"ControllerSelectionWindow"}]},
  {"id":3,"name":"ShowRecruits","parent":1},
  {"id":4,"name":"Hand","parent":1,"position":[1,2,0]},
  {"id":5,"name":"ModeButtons","parent":1},
  {"id":6,"name":"HangarWindow","active":false},
  {"id":7,"name":"BaseWindow","active":false},
  {"id":10,"name":"Tag","parent":1,"position":[-2,3,0],"components":[{"type":"PilotInfoTag",
     "tmN":{"ref":11,"component":"TextMesh"},"tmA":{"ref":12,"component":"TextMesh"},
     "tmP":{"ref":13,"component":"TextMesh"},"tmB":{"ref":15,"component":"TextMesh"},
     "progress":[{"ref":16,"component":"MeshRenderer"},{"ref":17,"component":"MeshRenderer"},
                 {"ref":18,"component":"MeshRenderer"},{"ref":19,"component":"MeshRenderer"}]}]},
  {"id":11,"name":"TagName","parent":10,"components":[{"type":"TextMesh"}]},
  {"id":12,"name":"TagState","parent":10,"components":[{"type":"TextMesh"}]},
  {"id":13,"name":"TagPrice","parent":10,"components":[{"type":"TextMesh"}]},
  {"id":14,"name":"TagButton","parent":10,"components":[{"type":"BoxCollider"},{"type":"ControllerSelectable"}]},
  {"id":15,"name":"TagLabel","parent":14,"components":[{"type":"TextMesh"}]},
  {"id":16,"name":"Bar0","parent":10,"position":[0,-1,0],"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer","materials":["Materials/UI_Button"]}]},
  {"id":17,"name":"Bar1","parent":10,"position":[0.5,-1,0],"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer","materials":["Materials/UI_Button"]}]},
  {"id":18,"name":"Bar2","parent":10,"position":[1,-1,0],"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer","materials":["Materials/UI_Button"]}]},
  {"id":19,"name":"Bar3","parent":10,"position":[1.5,-1,0],"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer","materials":["Materials/UI_Button"]}]},
  {"id":40,"name":"TrainWindow","active":false},
  {"id":41,"name":"TrainGunner","parent":40,"components":[{"type":"TrainButton","skill":2,
     "tn":{"ref":42,"component":"TextMesh"},"tm":{"ref":43,"component":"TextMesh"},
     "tmD":{"ref":44,"component":"TextMesh"},"tmP":{"ref":46,"component":"TextMesh"},
     "progress":{"ref":47,"component":"MeshRenderer"}}]},
  {"id":42,"name":"TrainName","parent":41,"components":[{"type":"TextMesh"}]},
  {"id":43,"name":"TrainTitle","parent":41,"components":[{"type":"TextMesh"}]},
  {"id":44,"name":"TrainDescription","parent":41,"components":[{"type":"TextMesh"}]},
  {"id":45,"name":"TrainPriceBox","parent":41},
  {"id":46,"name":"TrainPrice","parent":45,"components":[{"type":"TextMesh"}]},
  {"id":47,"name":"TrainBar","parent":41,"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer","materials":["Materials/UI_Button"]}]},
  {"id":50,"name":"InfoPanel","parent":1,"active":false},
  {"id":51,"name":"InfoBack","parent":50,"components":[{"type":"MUI_click_ShowHideObjects","objectToHide":[{"ref":50}],"objectToShow":[{"ref":53}]}]},
  {"id":52,"name":"InfoText","parent":50,"components":[{"type":"TextMesh","text":"tPilotsTestInfo"}]},
  {"id":53,"name":"InfoOpener","parent":1,"active":false},
  {"id":60,"name":"Box","components":[{"type":"MessageBox","tm":{"ref":61,"component":"TextMesh"}}]},
  {"id":61,"name":"BoxText","parent":60,"components":[{"type":"TextMesh"}]}]})";

// A pilot with the given levels (fighter, bomber, gunner, bombardier).
PilotPtr pilotWith(std::vector<int> skills) {
  // The levels are assigned after Init, so they stand whatever Init put there. Callers pass four
  // numbers, since skills are looked up by index.
  auto p = std::make_shared<Pilot>();
  p->Init(ePilotSkill::fighterPilot);
  p->skills = std::move(skills);
  return p;
}

// Builds a new career and loads the scene for each test, then empties the pilot and plane lists,
// so a test begins with a closed window and only what it adds itself. A test fills Player, calls
// open() with a mode, finds a tag through tagOf() or tags() and clicks it; the results are read
// back from Player, the window and the named scene objects.
class MenuPilotsTest : public econtest::EconomyTest {
 protected:
  // The statics are reset before the scene loads, so that what the scene's components register on
  // creation is not wiped again. The career comes before the scene as well, and the lists it may
  // have filled are cleared afterwards.
  MenuPilotsTest() {
    PlayerPlanes::resetStatics();
    PilotsInPlane::resetStatics();
    MenuPilots::resetStatics();
    TrainButton::resetStatics();
    registerTestPlanes();
    e.resources().registerMemory("Scenes/Pilots.scene.json", kScene);
    newCareer(eNation::en, true);
    EXPECT_TRUE(e.loadSceneNow("Pilots"));
    e.stepFrames(1);
    // Only the pilots and planes each test makes take part.
    Player::SetPilotsArray({});
    Player::planes.clear();
    // A step well past the recruiting step, so candidates are offered by default. Tests that want
    // own pilots only go back to step 0.
    Tutorial::SetStep(100);
    window = find("Pilots")->getComponent<MenuPilots>();
  }
  // The chosen plane, the seat and the pilot in training are static and outlive the scene, so they
  // are reset here too, or the next test would start with them.
  ~MenuPilotsTest() override {
    PlayerPlanes::resetStatics();
    PilotsInPlane::resetStatics();
    MenuPilots::resetStatics();
    TrainButton::resetStatics();
  }

  // Opens the window in a mode and lets the rebuild run.
  void open(int mode) {
    // The mode is set before the window is activated, because activation is what starts the
    // listing and the listing depends on the mode.
    window->mode = mode;
    window->object().setActive(true);
    e.stepFrames(3);
  }
  // Lets frames pass after a change to a window that is already open. The list is not remade
  // inside the click itself: right after the last hire there are no candidates, and the new ones
  // appear only after this call.
  void rebuild() { e.stepFrames(2); }

  // Returns the first object with that name, or null. Inactive objects are found too, which the
  // tests rely on, as the window and the training window start inactive. Most callers use the
  // result unchecked, so a name they pass has to exist in kScene.
  eng::SceneObject* find(const std::string& name) {
    eng::SceneObject* found = nullptr;
    e.world().forEachObject([&](eng::SceneObject& o) {
      if (!found && o.name() == name) found = &o;
    });
    return found;
  }
  std::string text(const std::string& name) { return find(name)->getComponent<eng::TextMesh>()->text(); }

  // The live tags in slot order, with their slots.
  std::vector<std::pair<int, PilotInfoTag*>> tags() const {
    // Empty slots are skipped but the slot number is kept, so a gap stays visible: tags in slots 1
    // and 4 come back as 1 and 4, not as 0 and 1.
    std::vector<std::pair<int, PilotInfoTag*>> out;
    for (std::size_t i = 0; i < window->buttons.size(); ++i)
      if (PilotInfoTag* t = window->buttons[i].get()) out.emplace_back(static_cast<int>(i), t);
    return out;
  }
  // Compares the pilot object itself, not its name or skills, so two pilots with equal levels are
  // told apart. Null means the pilot is not listed, and the tests use it to check exactly that.
  PilotInfoTag* tagOf(const PilotPtr& p) const {
    for (const auto& r : window->buttons)
      if (PilotInfoTag* t = r.get(); t && t->pilot == p) return t;
    return nullptr;
  }
  // Counts the filled entries only. An entry can be empty and still keep its place in the list, so
  // size() may be larger than the number of candidates left.
  int candidateCount() const {
    return static_cast<int>(std::count_if(window->pilotsToRecruit.begin(), window->pilotsToRecruit.end(),
                                          [](const PilotPtr& p) { return p != nullptr; }));
  }
  // Hides the box without answering it. Loops over cases need this, since a box left open by one
  // case would make IsOpen() true in the next.
  static void closeBox() {
    if (MessageBox* b = MessageBox::instance.get()) b->object().setActive(false);
  }
  // Player offers only additions here, so the difference is added, which may be negative: going
  // from 100 gold to 5 adds -95. Currencies other than gold and silver are ignored.
  static void setCash(eCash c, int v) {
    if (c == eCash::gold) Player::AddGold(v - Player::GetGold());
    if (c == eCash::silver) Player::AddSilver(v - Player::GetSilver());
  }

  // Owned by the scene, not by the fixture; it is valid while the "Pilots" scene stays loaded.
  MenuPilots* window = nullptr;
};

// The number of candidates is random but their order is not, so many seeds are tried: the bounds
// and the fixed pattern must hold for all of them, and 4, 5 and 6 must each occur at least once.
TEST_F(MenuPilotsTest, FirstOpeningOffersFourToSixAlternatingCandidates) {
  // The skills repeat in the order fighter, bomber, gunner, with prices 15, 20 and 10. The fifth
  // candidate, index 4, is therefore a bomber pilot for 20. A bombardier, skill 3, is not in the
  // pattern.
  const int expectedSkill[] = {0, 1, 2, 0, 1, 2};
  const int expectedPrice[] = {15, 20, 10, 15, 20, 10};
  std::vector<int> sizes;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    // A fixed seed makes a failing round repeatable, and the trace above names it.
    eng::Random::global().seed(seed);
    // With the list emptied the next opening has to roll new candidates instead of showing those
    // of the previous seed.
    window->pilotsToRecruit.clear();
    open(MenuPilots::kModeTrain);
    const auto& c = window->pilotsToRecruit;
    // These two stop the test rather than merely report, because the loop below indexes the
    // six-entry tables with k.
    ASSERT_GE(c.size(), 4u);
    ASSERT_LE(c.size(), 6u);
    sizes.push_back(static_cast<int>(c.size()));
    for (std::size_t k = 0; k < c.size(); ++k) {
      ASSERT_TRUE(c[k]);
      // A candidate has level 1 in his own skill and 0 in the other three.
      for (int s = 0; s < Pilot::kSkillCount; ++s) EXPECT_EQ(c[k]->GetSkill(s), s == expectedSkill[k] ? 1 : 0);
      EXPECT_EQ(c[k]->RecruitPrice(), expectedPrice[k]);
      // The candidate's tag sits after the own pilots' slots and carries the price.
      PilotInfoTag* t = window->buttons[k].get();
      ASSERT_TRUE(t);
      // The tag has its own mode, which may differ from the window's: the window was opened for
      // training, yet a candidate's tag recruits. There are no own pilots here, so candidate k
      // sits in slot k.
      EXPECT_EQ(t->mode, MenuPilots::kModeRecruit);
      EXPECT_EQ(t->tmP->text(), std::to_string(expectedPrice[k]));
      EXPECT_TRUE(t->tmP->object().ownActive());
    }
    // Closing the window makes the next open() a real activation; setting an active object active
    // again would not count as opening it.
    window->object().setActive(false);
  }
  // Every count of the range turns up.
  for (int n : {4, 5, 6}) EXPECT_NE(std::find(sizes.begin(), sizes.end(), n), sizes.end()) << n;
}

TEST_F(MenuPilotsTest, HiringTheLastCandidateMakesANewList) {
  open(MenuPilots::kModeRecruit);
  ASSERT_FALSE(window->pilotsToRecruit.empty());
  // Empties every entry but the first in place, which leaves one candidate at index 0, as if the
  // others had been hired.
  for (std::size_t k = 1; k < window->pilotsToRecruit.size(); ++k) window->pilotsToRecruit[k].reset();
  // The tags were made for the full list, so they have to be listed again before one is looked up
  // and clicked.
  window->UpdatePilotsList(false);
  rebuild();
  const PilotPtr last = window->pilotsToRecruit[0];
  setCash(eCash::gold, 100);
  // The key is removed first, so finding it after the click proves that the hire itself wrote the
  // save.
  SaveWrapper::DeleteKey(Player::GetSaveKey());
  PilotInfoTag* t = tagOf(last);
  ASSERT_TRUE(t);
  t->Click();
  EXPECT_EQ(Player::GetPilotsCount(), 1);
  EXPECT_EQ(Player::GetPilot(0), last);
  // The first candidate is a fighter pilot for 15, so 100 gold becomes 85.
  EXPECT_EQ(Player::GetGold(), 85);
  // The hire is stored at once.
  EXPECT_TRUE(SaveWrapper::HasKey(Player::GetSaveKey()));
  // Checked before any frame has passed: the hire leaves the list empty, and only the rebuild
  // fills it again.
  EXPECT_EQ(candidateCount(), 0);
  rebuild();
  EXPECT_GE(candidateCount(), 4);
  // The hired pilot must not be offered a second time in the new list.
  EXPECT_EQ(std::count(window->pilotsToRecruit.begin(), window->pilotsToRecruit.end(), last), 0);
  // The new pilot is listed as an own pilot, the new candidates after him.
  ASSERT_TRUE(window->buttons[0]);
  EXPECT_EQ(window->buttons[0]->pilot, last);
  EXPECT_EQ(window->buttons[0]->mode, MenuPilots::kModeTrain);
}

TEST_F(MenuPilotsTest, RecruitModeListsOwnPilotsWithoutPriceAndTheirClickDoesNothing) {
  const PilotPtr own = pilotWith({1, 0, 0, 0});
  Player::AddPilot(own);
  // Enough gold for a hire, so an unchanged balance after the click cannot be put down to a lack
  // of money.
  setCash(eCash::gold, 100);
  open(MenuPilots::kModeRecruit);
  PilotInfoTag* t = tagOf(own);
  ASSERT_TRUE(t);
  // An own pilot's tag keeps the training mode even in the recruit window, and that difference is
  // what tells it from a candidate's tag.
  EXPECT_EQ(t->mode, MenuPilots::kModeTrain);
  EXPECT_FALSE(t->tmP->object().ownActive());
  t->Click();
  EXPECT_EQ(Player::GetPilotsCount(), 1);
  EXPECT_EQ(Player::GetGold(), 100);
  // A click that opened training would leave the pilot in this static, so it is checked along with
  // the window that should stay closed.
  EXPECT_FALSE(TrainButton::pilot);
  EXPECT_TRUE(window->object().activeInHierarchy());
  EXPECT_FALSE(find("TrainWindow")->ownActive());
}

// Five own pilots cover the filter: a ready gunner, a fighter without the skill, a gunner already
// in this plane, a wounded gunner, and one who flies in another plane. Only the fighter and the
// seated gunner are left out; the wounded one and the one from the other plane are still listed.
TEST_F(MenuPilotsTest, AssignModeForAGunnerSeatListsOnlyGunnersNotInThePlane) {
  PlayerPlanePtr plane = ownPlane("TestCrew");
  PlayerPlanes::playerPlane = plane;
  PilotsInPlane::seat = 1;
  PilotsInPlane::pilotType = ePilotSkill::gunner;
  const PilotPtr gunner = pilotWith({0, 0, 1, 0});
  const PilotPtr fighter = pilotWith({3, 0, 0, 0});
  const PilotPtr seated = pilotWith({0, 0, 2, 0});
  const PilotPtr wounded = pilotWith({0, 0, 4, 0});
  const PilotPtr elsewhere = pilotWith({0, 1, 1, 0});
  // The wounded pilot is added first on purpose, giving him index 0 and the ready gunner index 1.
  // The order on screen can then not be the order of the player's list by accident.
  for (const auto& p : {wounded, gunner, fighter, seated, elsewhere}) Player::AddPilot(p);
  wounded->state = ePilotState::wounded;
  // A plane stores the pilot's index in the player's list, so the pilots have to be added before
  // they are seated.
  plane->SetPilot(2, Player::GetPilotIndex(seated.get()));
  PlayerPlanePtr other = ownPlane("TestCrew");
  other->SetPilot(0, Player::GetPilotIndex(elsewhere.get()));

  open(MenuPilots::kModeAssign);
  std::vector<PilotPtr> listed;
  for (const auto& [slot, t] : tags()) listed.push_back(t->pilot);
  ASSERT_GE(listed.size(), 3u);
  EXPECT_TRUE(tagOf(elsewhere));
  EXPECT_TRUE(tagOf(wounded));
  EXPECT_FALSE(tagOf(fighter));
  EXPECT_FALSE(tagOf(seated));
  // This is the index of the tag placed first, not the lowest slot in use: slot 0 belongs to the
  // wounded pilot, but the ready gunner in slot 1 comes first.
  EXPECT_EQ(window->firstButtonIdex, Player::GetPilotIndex(gunner.get()));
  for (const auto& [slot, t] : tags()) {
    // Slots below the number of own pilots are theirs by index, here 0 to 4; candidates start at
    // slot 5.
    if (slot < Player::GetPilotsCount()) continue;
    EXPECT_GE(t->pilot->GetSkill(ePilotSkill::gunner), 1);
  }
  // The gunners are candidates 2 and 5, so a list of four or five has one and a list of six has
  // two. The expected total is counted from the list because its length is random: 3 own pilots
  // plus 1 makes 4 tags, plus 2 makes 5.
  int gunnerCandidates = 0;
  for (const auto& c : window->pilotsToRecruit) gunnerCandidates += c && c->GetSkill(ePilotSkill::gunner) > 0 ? 1 : 0;
  EXPECT_GE(gunnerCandidates, 1);
  EXPECT_EQ(static_cast<int>(tags().size()), 3 + gunnerCandidates);
  // The passes order the tags: ready (left), in another plane (right), then wounded (next row).
  const eng::Vec3 atGunner = tagOf(gunner)->object().transform().position();
  const eng::Vec3 atElsewhere = tagOf(elsewhere)->object().transform().position();
  const eng::Vec3 atWounded = tagOf(wounded)->object().transform().position();
  // Same height and further right means the same row; the wounded pilot has the gunner's x again
  // but a lower y, so he opens the second row.
  EXPECT_LT(atGunner.x, atElsewhere.x);
  EXPECT_FLOAT_EQ(atGunner.y, atElsewhere.y);
  EXPECT_FLOAT_EQ(atWounded.x, atGunner.x);
  EXPECT_LT(atWounded.y, atGunner.y);
  // The mode buttons are in the window's hideInAssignMode list, so choosing a pilot for a seat
  // leaves no way to switch modes.
  EXPECT_FALSE(find("ModeButtons")->ownActive());

  // A click seats the gunner in the chosen seat and goes back to the hangar.
  tagOf(gunner)->Click();
  EXPECT_EQ(plane->GetPilotID(1), Player::GetPilotIndex(gunner.get()));
  EXPECT_TRUE(find("HangarWindow")->ownActive());
  EXPECT_FALSE(window->object().ownActive());
}

TEST_F(MenuPilotsTest, WoundedPilotIsNotSeated) {
  PlayerPlanePtr plane = ownPlane("TestCrew");
  PlayerPlanes::playerPlane = plane;
  PilotsInPlane::seat = 0;
  // The pilot has the skill this seat asks for, so his wound is the only reason left for the
  // refusal.
  PilotsInPlane::pilotType = ePilotSkill::bomberPilot;
  const PilotPtr p = pilotWith({0, 2, 0, 0});
  Player::AddPilot(p);
  p->state = ePilotState::wounded;
  open(MenuPilots::kModeAssign);
  // He is listed all the same; the refusal comes at the click, not by hiding him.
  ASSERT_TRUE(tagOf(p));
  tagOf(p)->Click();
  // A negative id means that the seat is empty.
  EXPECT_LT(plane->GetPilotID(0), 0);
  EXPECT_TRUE(window->object().ownActive());
}

TEST_F(MenuPilotsTest, SevenTagsFillRowsOfTwoLeftThenRight) {
  Tutorial::SetStep(0);  // no candidates before the recruiting step
  for (int i = 0; i < 7; ++i) Player::AddPilot(pilotWith({1, 0, 0, 0}));
  open(MenuPilots::kModeTrain);
  const auto listed = tags();
  ASSERT_EQ(listed.size(), 7u);
  // The template stands at (-2, 3); a column is 0.5 cells (1.8) to either side, a row 3.2.
  for (const auto& [slot, t] : listed) {
    SCOPED_TRACE(testing::Message() << "tag " << slot);
    const eng::Vec3 at = t->object().transform().position();
    // Even slots stand left and odd ones right. Slot 5 is in row 5 / 2 = 2 on the right, at x = -2
    // + 1.8 = -0.2 and y = 3 - 6.4 = -3.4; slot 6 stands alone on the left of row 3.
    const float col = slot % 2 == 0 ? -1.8f : 1.8f;
    EXPECT_NEAR(at.x, -2.0f + col, 1e-4f);
    const int rowIndex = slot / 2;
    EXPECT_NEAR(at.y, 3.0f - 3.2f * static_cast<float>(rowIndex), 1e-4f);
    EXPECT_TRUE(t->object().activeInHierarchy());
  }
  // The tag from the scene is only the pattern for the copies and stays hidden.
  EXPECT_FALSE(find("Tag")->ownActive());
  // With no candidates to lead to, the recruit button is hidden.
  EXPECT_FALSE(find("ShowRecruits")->ownActive());
}

TEST_F(MenuPilotsTest, FirstCandidatePlacesTheRecruitButtonAndHand) {
  for (int i = 0; i < 3; ++i) Player::AddPilot(pilotWith({1, 0, 0, 0}));
  open(MenuPilots::kModeTrain);
  // Three own pilots: the first candidate is the right one of the second row.
  EXPECT_TRUE(find("ShowRecruits")->ownActive());
  // The first candidate has slot 3, which is row 3 / 2 = 1, so the button's offset is one row of
  // 3.2.
  EXPECT_FLOAT_EQ(window->showRecruitOffsetY, 3.2f);
  const eng::Vec3 hand = find("Hand")->transform().localPosition();
  // The hand is moved from where the scene puts it, (1, 2), by half a cell of 3.6 to the right and
  // one row down, which gives (2.8, -1.2).
  EXPECT_NEAR(hand.x, 1.0f + 0.5f * 3.6f, 1e-4f);
  EXPECT_NEAR(hand.y, 2.0f - 3.2f, 1e-4f);
  EXPECT_TRUE(find("ModeButtons")->ownActive());
}

TEST_F(MenuPilotsTest, TagTextsAndBarsFollowThePilot) {
  // A level of 0 in the middle is what makes the later bars move; with the zero at the end nothing
  // would have to close up.
  const PilotPtr p = pilotWith({2, 0, 4, 1});
  Player::AddPilot(p);
  Tutorial::SetStep(0);
  open(MenuPilots::kModeTrain);
  PilotInfoTag* t = tagOf(p);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->tmB->text(), Trl::Get("tTrainPilot"));
  EXPECT_EQ(t->tmA->text(), Trl::Get("tPilotState_0"));
  EXPECT_EQ(t->tmN->color(), eng::Color(0.7f, 1.0f, 0.7f, 1.0f));
  // The bomber bar is hidden; the gunner and bombardier bars close up to the left.
  const float x0 = t->progress[0]->object().transform().localPosition().x;
  EXPECT_FALSE(t->progress[1]->object().ownActive());
  // The scene has the bars 0.5 apart, at 0, 0.5, 1 and 1.5. With the second one hidden, the third
  // moves from 1 to 0.5 and the fourth from 1.5 to 1.
  EXPECT_NEAR(t->progress[2]->object().transform().localPosition().x, x0 + 0.5f, 1e-5f);
  EXPECT_NEAR(t->progress[3]->object().transform().localPosition().x, x0 + 1.0f, 1e-5f);
  // Level 4 gives an alpha of 0.8; the training test below finds 0.6 at level 3.
  EXPECT_FLOAT_EQ(t->progress[2]->material()->color().a, 0.8f);
  EXPECT_FLOAT_EQ(t->progress[3]->material()->color().g, 1.0f);
}

// A refusal must leave pilots, gold and candidates as they were and open a box that names the
// reason.
TEST_F(MenuPilotsTest, RecruitingIsRefusedWithoutGoldOrBarracks) {
  struct Case {
    const char* name;
    int gold;
    int barracks;
    int ownPilots;
    const char* message;
  };
  // The first candidate costs 15, so 5 gold is too little. Fifteen pilots fill three barracks, and
  // without barracks even the first pilot finds no room. The last two cases have plenty of gold,
  // so only the room can stop them.
  const Case cases[] = {
      {"no gold", 5, 2, 0, "t_NotEnoughGold"},
      {"three barracks full", 100, 3, 15, "t_NotEnoughBarracks"},
      {"no barracks", 100, 0, 0, "t_NotEnoughBarracks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player::SetPilotsArray({});
    for (int i = 0; i < c.ownPilots; ++i) Player::AddPilot(pilotWith({1, 0, 0, 0}));
    Player::structures[static_cast<std::size_t>(eBuilding::barracks)] = c.barracks;
    setCash(eCash::gold, c.gold);
    closeBox();
    // Closing and opening again lists the pilots of this case; otherwise the tags of the previous
    // case would still be there.
    window->object().setActive(false);
    open(MenuPilots::kModeRecruit);
    // Taken before the click. No candidate is hired in this test, so the list has no empty entries
    // and its size is the count to expect afterwards.
    const std::size_t slots = window->pilotsToRecruit.size();
    PilotInfoTag* t = tagOf(window->pilotsToRecruit[0]);
    ASSERT_TRUE(t);
    t->Click();
    EXPECT_EQ(Player::GetPilotsCount(), c.ownPilots);
    EXPECT_EQ(Player::GetGold(), c.gold);
    EXPECT_EQ(candidateCount(), static_cast<int>(slots));
    EXPECT_TRUE(MessageBox::IsOpen());
    // The box adds two line breaks to the text it is given.
    EXPECT_EQ(text("BoxText"), Trl::Get(c.message) + "\n\n");
  }
}

TEST_F(MenuPilotsTest, TutorialRecruitStepGivesTheGoldAndANewList) {
  Tutorial::SetStep(MenuPilots::kTutorialRecruitStep);
  setCash(eCash::gold, 0);
  open(MenuPilots::kModeRecruit);
  // Keeps the old candidate alive, so a new one cannot be given the same address and the
  // comparison below is reliable.
  const PilotPtr first = window->pilotsToRecruit[0];
  window->object().setActive(false);
  window->object().setActive(true);
  rebuild();
  // Opening at this step always offers a fresh list.
  EXPECT_NE(window->pilotsToRecruit[0], first);
  const PilotPtr c = window->pilotsToRecruit[1];
  tagOf(c)->Click();
  EXPECT_EQ(Player::GetPilotsCount(), 1);
  EXPECT_EQ(Player::GetPilot(0), c);
  // The second candidate is a bomber pilot for 20. The player had nothing and ends with nothing,
  // so the step gives just the price and the hire spends it.
  EXPECT_EQ(Player::GetGold(), 0);
}

// The new text goes straight into the translation table, which must exist before it is
// dereferenced; that is why a lookup comes first. It also has to be there before the window is
// activated for the first time, because that is when the panel's texts are made.
TEST_F(MenuPilotsTest, SkillsPanelShowsFirstLinesAndClosesWithTheWindow) {
  // The panel's texts were translated when the window was made: the first line only.
  (void)Trl::Get("tBack");
  (*Trl::data)["tPilotsTestInfo"] = "first line\nsecond line";
  window->object().setActive(true);
  e.stepFrames(1);
  EXPECT_EQ(text("InfoText"), "first line");
  // An open panel is closed by its back button when the window closes.
  find("InfoPanel")->setActive(true);
  window->object().setActive(false);
  // The back button's action hides the panel and shows its opener, so seeing both changes proves
  // that the button was used and the panel not just switched off.
  EXPECT_FALSE(find("InfoPanel")->ownActive());
  EXPECT_TRUE(find("InfoOpener")->ownActive());
  // A closed panel is left alone.
  find("InfoOpener")->setActive(false);
  window->object().setActive(true);
  window->object().setActive(false);
  // The opener was hidden by hand. Had closing the window pressed the back button again, it would
  // be visible now.
  EXPECT_FALSE(find("InfoOpener")->ownActive());
}

TEST_F(MenuPilotsTest, GoBackByMode) {
  open(MenuPilots::kModeRecruit);
  // The first step back from recruiting only changes the mode and the window stays open; the
  // second one, from training, leaves for the base window.
  window->GoBack();
  EXPECT_EQ(window->mode, MenuPilots::kModeTrain);
  EXPECT_TRUE(window->object().ownActive());
  window->GoBack();
  EXPECT_TRUE(find("BaseWindow")->ownActive());
  EXPECT_FALSE(find("HangarWindow")->ownActive());
  EXPECT_FALSE(window->object().ownActive());
}

TEST_F(MenuPilotsTest, TrainingOpensForTheChosenPilotAndRedrawsOnReturn) {
  const PilotPtr p = pilotWith({0, 0, 2, 0});
  Player::AddPilot(p);
  Tutorial::SetStep(0);
  open(MenuPilots::kModeTrain);
  PilotInfoTag* t = tagOf(p);
  ASSERT_TRUE(t);
  t->Click();
  // The chosen pilot reaches the training window through this static, which its buttons read.
  EXPECT_EQ(TrainButton::pilot, p);
  EXPECT_TRUE(find("TrainWindow")->ownActive());
  EXPECT_FALSE(window->object().ownActive());
  EXPECT_EQ(text("TrainName"), p->GetName());
  EXPECT_EQ(text("TrainDescription"), Trl::Get("tSkill_2_D") + " 46%");

  setCash(eCash::silver, 500);
  find("TrainGunner")->getComponent<TrainButton>()->Click();
  EXPECT_EQ(p->GetSkill(ePilotSkill::gunner), 3);
  // Going from level 2 to 3 costs 60, so 500 silver becomes 440.
  EXPECT_EQ(Player::GetSilver(), 440);
  find("TrainWindow")->setActive(false);
  window->object().setActive(true);
  // Back from training the same tag shows the new level; the list is not rebuilt.
  EXPECT_EQ(tagOf(p), t);
  // No frame has passed since the window was activated, so the tag was redrawn during the
  // activation, now with the alpha of level 3.
  EXPECT_FLOAT_EQ(t->progress[2]->material()->color().a, 0.6f);
  EXPECT_FALSE(window->buttonOpenedTraining);
}

TEST_F(MenuPilotsTest, TrainingPricesFollowLevelCommanderSkillAndCoach) {
  struct Case {
    int level;
    int trainingCosts;
    bool coach;
    int price;
  };
  // Level 0 costs 200, later levels 20 times the next level, and the top level nothing. A
  // commander skill of 2 takes off 10 percent and the coach halves the rest: level 3 costs 80,
  // then 72, then 36. With skill 5 level 1 goes from 40 to 30 and, with the coach, to 15.
  const Case cases[] = {
      {0, 0, false, 200}, {1, 0, false, 40}, {4, 0, false, 100}, {5, 0, false, 0}, {0, 2, false, 180},
      {3, 2, false, 72},  {0, 2, true, 90},  {3, 2, true, 36},   {1, 5, true, 15}, {5, 2, true, 0},
  };
  auto* b = find("TrainGunner")->getComponent<TrainButton>();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " skill " << c.trainingCosts << " coach " << c.coach);
    // Clears the booster and skills of the previous case. The premium hooks are installed again
    // after it, so that the coach can act on the price.
    econtest::resetEconomyStatics();
    Premium::InstallHooks();
    if (c.coach) Premium::AddBooster(eBooster::coach, 60);
    Player::skills[static_cast<std::size_t>(eSkills::trainingCosts)] = c.trainingCosts;
    TrainButton::pilot = pilotWith({0, 0, c.level, 0});
    EXPECT_EQ(b->Price(), c.price);
    b->Print();
    // A price of 0 occurs only at the top level, where nothing is left to buy, so the price box is
    // hidden.
    EXPECT_EQ(find("TrainPriceBox")->ownActive(), c.price > 0);
  }
}

TEST_F(MenuPilotsTest, TrainingPaysSilverOrIsRefused) {
  struct Case {
    const char* name;
    int step;
    int level;
    int silver;
    int levelAfter;
    int silverAfter;
    bool refused;
  };
  // Level 1 costs 40: 50 silver leaves 10, and 39 is one short. At level 0 the price is 200, which
  // the tutorial step provides and the training uses up; step 53 provides nothing. The top level
  // neither charges nor complains, so no box opens.
  const Case cases[] = {
      {"paid", 100, 1, 50, 2, 10, false},
      {"short of silver", 100, 1, 39, 1, 39, true},
      {"tutorial gives the silver", TrainButton::kTutorialTrainingStep, 0, 0, 1, 0, false},
      {"another step gives nothing", 53, 0, 0, 0, 0, true},
      {"top level does nothing", 100, 5, 500, 5, 500, false},
  };
  auto* b = find("TrainGunner")->getComponent<TrainButton>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    closeBox();
    Tutorial::SetStep(c.step);
    setCash(eCash::silver, c.silver);
    TrainButton::pilot = pilotWith({0, 0, c.level, 0});
    b->Click();
    EXPECT_EQ(TrainButton::pilot->GetSkill(ePilotSkill::gunner), c.levelAfter);
    EXPECT_EQ(Player::GetSilver(), c.silverAfter);
    EXPECT_EQ(MessageBox::IsOpen(), c.refused);
  }
}

// Needs no scene, as the text depends only on the skill and the level. Levels of 0 and below read
// 0%, while a skill outside the list gives an empty text.
TEST(TrainButtonText, SkillValueTexts) {
  struct Case {
    ePilotSkill skill;
    int value;
    const char* text;
  };
  const Case cases[] = {
      {ePilotSkill::fighterPilot, 0, "0%"},
      {ePilotSkill::fighterPilot, 1, "25%"},
      {ePilotSkill::fighterPilot, 5, "85%"},
      {ePilotSkill::bomberPilot, 3, "42%"},
      {ePilotSkill::gunner, 2, "46%"},
      {ePilotSkill::gunner, -3, "0%"},
      {ePilotSkill::bombardier, 4, "55%"},
      {ePilotSkill::bombardier, 0, "0%"},
      {ePilotSkill::num, 2, ""},
      {static_cast<ePilotSkill>(-1), 2, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TrainButton::GetSkillValueText(c.skill, c.value), c.text)
        << static_cast<int>(c.skill) << " value " << c.value;
}

}  // namespace
