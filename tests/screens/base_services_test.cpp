// The base staff and figures: the mechanic's report with its free repair, the nurse's count
// that heals the excess, the fuel offer, the three of them speaking one after the other, the
// resource, upkeep, exchange-rate and mission-fuel texts, and the exchange step that stores
// the career.
#include "screens/base_services.hpp"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "core/mechanic.hpp"
#include "core/nurse.hpp"
#include "core/save_wrapper.hpp"
#include "engine/core/time.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "screens/building_tag.hpp"
#include "tests/core/economy_fixture.hpp"
#include "ui/mui_message.hpp"

namespace {

// The staff of a base, with the fade, the box and one window they wait for.
constexpr const char* kBase = R"({"objects":[
  {"id":1,"name":"MUI_Camera","components":[{"type":"Fade"}]},
  {"id":2,"name":"Base","components":[{"type":"BaseMenu"}]},
  {"id":3,"name":"MessageBox","components":[{"type":"MessageBox"}]},
  {"id":4,"name":"Window","active":false,"components":[{"type":"BaseWindow"}]},
  {"id":5,"name":"Staff","components":[{"type":"Mechanic"},{"type":"Nurse"},{"type":"FuelExchange"}]}]})";

// The figures and the exchange, without fade or staff.
constexpr const char* kFigures = R"({"objects":[
  {"id":1,"name":"Player","components":[{"type":"Player"}]},
  {"id":2,"name":"Exchange","components":[{"type":"ResourceExchange"}]},
  {"id":10,"name":"Gold","components":[{"type":"TextMesh"},{"type":"CashCounter","cashType":0}]},
  {"id":11,"name":"Fuel","components":[{"type":"TextMesh"},{"type":"CashCounter","cashType":2}]},
  {"id":12,"name":"Odd","components":[{"type":"TextMesh"},{"type":"CashCounter","cashType":7}]},
  {"id":20,"name":"Cost","components":[{"type":"TextMesh"},{"type":"BaseCostCounter"}]},
  {"id":30,"name":"Rates","active":false},
  {"id":31,"name":"RateGold","parent":30,"components":[{"type":"TextMesh"},{"type":"ExchangePrice","cashType":0}]},
  {"id":32,"name":"RateSilver","parent":30,"components":[{"type":"TextMesh"},{"type":"ExchangePrice","cashType":1}]},
  {"id":33,"name":"RateFuel","parent":30,"components":[{"type":"TextMesh"},{"type":"ExchangePrice","cashType":2}]},
  {"id":34,"name":"RateExp","parent":30,"components":[{"type":"TextMesh","text":"5:50"},{"type":"ExchangePrice","cashType":3}]},
  {"id":35,"name":"MissionFuel","parent":30,"components":[{"type":"TextMesh"},{"type":"FuelForMission"}]}]})";

// Career data lives in the static members of Player, so the helpers set that state up first, then
// a test loads one of the two scenes registered here, steps the engine `e` and reads the message
// box or the texts back. Helpers that touch MessageBox::instance need a scene with a box, which
// TestStaff has and TestFigures lacks.
class BaseServicesTest : public econtest::EconomyTest {
 protected:
  // The mechanic's flags are static and outlive a scene, so they are cleared before and after each
  // test; otherwise a missionFinished raised in one test would make him speak in the next.
  BaseServicesTest() {
    Mechanic::resetStatics();
    e.resources().registerMemory("Scenes/TestStaff.scene.json", kBase);
    e.resources().registerMemory("Scenes/TestFigures.scene.json", kFigures);
    registerTestPlanes();
  }
  ~BaseServicesTest() override { Mechanic::resetStatics(); }

  // An advanced career past the tutorial with `planes` test fighters, the listed ones damaged,
  // and `pilots` pilots, the listed ones wounded.
  void career(int planes, const std::vector<int>& damaged, int pilots, const std::vector<int>& wounded) {
    // The new career comes first because it brings planes and pilots of its own, which are then
    // cleared and replaced. Both lists hold zero-based indices that must be below `planes` and
    // `pilots`: career(2, {1}, 5, {}) gives a whole plane 0, a damaged plane 1 and five healthy
    // pilots.
    freshCareer(true);
    Tutorial::SetStep(eTutorial::endTutorialBase);
    Player::planes.clear();
    for (int i = 0; i < planes; ++i) ownPlane("TestFighter");
    // The cases rely on 100 HP counting as damaged for a TestFighter.
    for (int i : damaged) Player::planes[static_cast<std::size_t>(i)]->HP = 100;
    Player::pilots.clear();
    for (int i = 0; i < pilots; ++i) (void)Player::CreateAndAddPilot(ePilotSkill::gunner);
    for (int i : wounded) Player::pilots[static_cast<std::size_t>(i)]->state = ePilotState::wounded;
  }

  // A new career, not the one an earlier case of the same test stored.
  static void freshCareer(bool advanced) {
    // The save key depends on nation and mode, so only the stored career of the requested mode is
    // dropped.
    SaveWrapper::DeleteKey(Player::GetSaveKey(eNation::en, advanced));
    newCareer(eNation::en, advanced);
  }
  static std::string shown() { return MessageBox::IsOpen() ? MessageBox::instance->text : std::string("<none>"); }
  // The box shows a message followed by two line breaks, so they belong to the expected text.
  static std::string box(const char* key) { return Trl::Get(key) + "\n\n"; }
  // Hides the box without sending it an answer, which the offer test uses as its "no".
  static void closeBox() { MessageBox::instance->object().setActive(false); }
  // The box is hidden after the answer in any case, so the next wait for an open box cannot be met
  // by this one.
  static void answerYes() {
    eng::sendMessage(MessageBox::instance->object(), "Yes", {}, eng::Receiver::Required);
    closeBox();
  }
  // The first box of the visit, or "<none>" when nobody spoke within 6 s.
  std::string firstBox() {
    (void)e.stepUntil([] { return MessageBox::IsOpen(); }, 180);
    // The result of the wait can be ignored, since shown() itself tells an open box from none.
    return shown();
  }
  // Indices come out in ascending order, so a test can compare them with a plain list and see
  // which pilots were healed, not just how many.
  static std::vector<int> woundedIndices() {
    std::vector<int> w;
    for (int i = 0; i < Player::GetPilotsCount(); ++i)
      if (Player::GetPilot(i)->IsWounded()) w.push_back(i);
    return w;
  }
  // Compares the whole serialised career with the stored string, so a change that was made in
  // memory but not saved shows up as a difference.
  static bool stored() { return SaveWrapper::GetString(Player::GetSaveKey()) == Player::GetSaveString(); }
  // Replaces the career in memory by the stored one, as the next start of the game would.
  static void reloadStored() { ASSERT_TRUE(Player::LoadNationSave(false)); }
  // A seed whose first draw of 0..3 is `wanted`.
  static std::uint32_t seedDrawing(int wanted) {
    // The search has no upper limit: `wanted` must lie within 0..3, or it never returns.
    for (std::uint32_t s = 1;; ++s) {
      // A new generator for each candidate makes the tested draw its first one, which is the draw
      // the caller will get after seeding the global generator with the result.
      eng::Random r(s);
      if (r.rangeInclusive(0, 3) == wanted) return s;
    }
  }
  // Looks at root objects only, inactive ones included, which is how the closed Window and the
  // hidden Rates are reached. Returns nullptr when no root has the name.
  eng::SceneObject* root(const char* name) {
    for (eng::SceneObject* r : e.world().roots())
      if (r->name() == name) return r;
    return nullptr;
  }
  // Searches the roots and their direct children, deep enough for the rates and the mission fuel
  // under "Rates". The object found must carry a TextMesh, as its component is used without a
  // check.
  std::string text(const char* name) {
    for (eng::SceneObject* r : e.world().roots()) {
      if (r->name() == name) return r->getComponent<eng::TextMesh>()->text();
      for (eng::Transform* c : r->transform().children())
        if (c->object().name() == name) return c->object().getComponent<eng::TextMesh>()->text();
    }
    return "<missing>";
  }
};

}  // namespace

// Each case starts from a new career and a newly loaded scene. The five healthy pilots leave the
// nurse nothing to report, so the first box can be attributed to the mechanic.
TEST_F(BaseServicesTest, MechanicReportsDamagedPlanesAndMendsTheLastHope) {
  struct Case {
    const char* name;
    int planes;
    // Indices of the planes damaged before the visit; `damagedAfter` is the count once he has had
    // his turn.
    std::vector<int> damaged;
    bool afterMission;
    const char* key;  // nullptr: he says nothing
    int damagedAfter;
  };
  // The free repair comes only when every plane is damaged, and it mends plane 0. The text follows
  // the count after it: two of two leaves 1 and gives the singular text, three of three leaves 2
  // and gives the plural. A lone damaged plane leaves 0, so he speaks only if a mission was just
  // finished.
  const Case cases[] = {
      {"both of two damaged: the first is mended", 2, {0, 1}, false, "t_MechanicPlaneDamaged", 1},
      {"one of two damaged: no free repair", 2, {1}, false, "t_MechanicPlaneDamaged", 1},
      {"three of three damaged", 3, {0, 1, 2}, false, "t_MechanicPlanesDamaged", 2},
      {"the only plane damaged, no mission", 1, {0}, false, nullptr, 0},
      {"the only plane damaged, after a mission", 1, {0}, true, "t_MechanicAllPlanesOK", 0},
      {"nothing damaged after a mission", 2, {}, true, "t_MechanicAllPlanesOK", 0},
      {"nothing damaged, no mission", 2, {}, false, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    career(c.planes, c.damaged, 5, {});
    // Raised before the scene loads, so he finds the flag as if the player had just come back from
    // a mission.
    Mechanic::missionFinished = c.afterMission;
    ASSERT_TRUE(e.loadSceneNow("TestStaff"));
    EXPECT_EQ(firstBox(), c.key ? box(c.key) : "<none>");
    EXPECT_EQ(Mechanic::GetDamagedPlanesCount(), c.damagedAfter);
    EXPECT_FALSE(Mechanic::missionFinished) << "cleared once he spoke, or never raised";
    if (MessageBox::IsOpen()) closeBox();
    // Fewer damaged planes than the case set up means a free repair took place. Reloading then
    // throws the career in memory away, so the second look at plane 0 can pass only if the repair
    // reached the store.
    if (c.damagedAfter < static_cast<int>(c.damaged.size())) {
      EXPECT_FALSE(Player::GetPlayerPlane(0)->IsDamaged());
      reloadStored();
      EXPECT_FALSE(Player::GetPlayerPlane(0)->IsDamaged()) << "the free repair is stored at once";
      EXPECT_EQ(Mechanic::GetDamagedPlanesCount(), c.damagedAfter);
    }
  }
}

// The moment the fade ends is recorded first, and the delay is measured from there rather than
// from the loading of the scene.
TEST_F(BaseServicesTest, MechanicWaitsForTheFadeAndSpeaksOncePerMission) {
  career(2, {}, 5, {});
  // Takes the place of a finished mission: with no plane damaged, he would otherwise stay silent.
  Mechanic::ShowNoDamagedPlanesText();
  ASSERT_TRUE(e.loadSceneNow("TestStaff"));
  ASSERT_TRUE(e.stepUntil([] { return !Fade::IsFadingIn(); }, 200));
  const double fadeEnded = eng::Time::time();
  ASSERT_TRUE(e.stepUntil([] { return MessageBox::IsOpen(); }, 200));
  // The lower bound allows for rounding in the summed frame times. The upper one leaves 0.1 s,
  // about three frames at 30 steps a second, for the frame in which the delay runs out.
  EXPECT_GE(eng::Time::time() - fadeEnded, Mechanic::kDelay - 1e-6);
  EXPECT_LT(eng::Time::time() - fadeEnded, Mechanic::kDelay + 0.1);
  EXPECT_EQ(shown(), box("t_MechanicAllPlanesOK"));
  closeBox();

  // Back in the base without another mission: nothing to say.
  ASSERT_TRUE(e.loadSceneNow("TestStaff"));
  e.stepSeconds(6);
  EXPECT_FALSE(MessageBox::IsOpen());
}

TEST_F(BaseServicesTest, StaffStaysSilentInTheBasicModeAndTheTutorial) {
  // Both planes damaged and three of four pilots wounded is a state that triggers a free repair
  // and healing after the tutorial, so unchanged counts show that neither ran.
  career(2, {0, 1}, 4, {0, 1, 2});
  // Overrides the end-of-tutorial step that career() has just set.
  Tutorial::SetStep(eTutorial::buyPlanes);
  ASSERT_TRUE(e.loadSceneNow("TestStaff"));
  e.stepSeconds(6);
  EXPECT_FALSE(MessageBox::IsOpen());
  EXPECT_EQ(Mechanic::GetDamagedPlanesCount(), 2) << "no free repair during the tutorial";
  EXPECT_EQ(woundedIndices(), (std::vector<int>{0, 1, 2})) << "no healing during the tutorial";

  // The second half puts the tutorial behind the player and raises the mission flag, so the basic
  // mode is the one remaining reason for silence.
  freshCareer(false);
  Tutorial::SetStep(eTutorial::endTutorialBase);
  Mechanic::missionFinished = true;
  ASSERT_TRUE(e.loadSceneNow("TestStaff"));
  e.stepSeconds(6);
  EXPECT_FALSE(MessageBox::IsOpen());
}

TEST_F(BaseServicesTest, ReportOutdatedWhileAWindowWasOpenIsDropped) {
  // Only plane 1 is damaged, so there is no free repair, and once that plane is mended nothing is
  // left to report.
  career(2, {1}, 5, {});
  ASSERT_TRUE(e.loadSceneNow("TestStaff"));
  eng::SceneObject* window = root("Window");
  ASSERT_NE(window, nullptr);
  // An open window holds the report back just as an open box does.
  window->setActive(true);
  e.stepSeconds(5);
  EXPECT_FALSE(MessageBox::IsOpen()) << "nobody speaks over an open window";
  // The repair happens while the report is still waiting, so he has to look at the planes again
  // when his turn comes instead of using what he found on arrival.
  Player::GetPlayerPlane(1)->FinishRepair();
  window->setActive(false);
  e.stepSeconds(2);
  EXPECT_FALSE(MessageBox::IsOpen()) << "the plane he meant to report was repaired meanwhile";
}

// The planes are whole and no mission has been finished, so the mechanic keeps quiet and the first
// box is the nurse's.
TEST_F(BaseServicesTest, NurseHealsTheExcessAndReports) {
  struct Case {
    const char* name;
    int pilots;
    std::vector<int> wounded;
    bool surgeon;
    const char* key;
    std::vector<int> woundedAfter;
  };
  // The expected counts fit half the pilots rounded down: five may keep 2 wounded, four keep 2,
  // one keeps 0. Healing takes the highest indices first, so {0, 2, 4} becomes {0, 2}. The text
  // follows what is left, hence silence for the lone pilot, while the surgeon has a text of its
  // own for healing everybody.
  const Case cases[] = {
      {"five pilots, three wounded: the third is healed", 5, {0, 2, 4}, false, "t_NursePilotsWounded", {0, 2}},
      {"one wounded", 5, {3}, false, "t_NursePilotWounded", {3}},
      {"the surgeon heals them all", 5, {0, 2, 4}, true, "t_NurseSurgeon", {}},
      {"a lone pilot never stays wounded", 1, {0}, false, nullptr, {}},
      {"four pilots, all wounded: two stay", 4, {0, 1, 2, 3}, false, "t_NursePilotsWounded", {0, 1}},
      {"nobody wounded", 5, {}, false, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Boosters are kept outside the career, so a new career does not remove them. Without this
    // reset the surgeon case would go on healing the pilots of the cases after it.
    Premium::resetStatics();
    career(2, {}, c.pilots, c.wounded);
    if (c.surgeon) (void)Premium::AddBooster(eBooster::surgeon, 60);
    ASSERT_TRUE(e.loadSceneNow("TestStaff"));
    EXPECT_EQ(firstBox(), c.key ? box(c.key) : "<none>");
    EXPECT_EQ(woundedIndices(), c.woundedAfter);
    if (MessageBox::IsOpen()) closeBox();
    // Only cases that healed somebody are checked against the store, because the reload replaces
    // the pilots in memory.
    if (c.woundedAfter.size() < c.wounded.size()) {
      reloadStored();
      EXPECT_EQ(woundedIndices(), c.woundedAfter) << "the healing is stored at once";
    }
  }
}

// Asking for the count changes the career: of pilots 1 to 4 wounded, 3 and 4 are healed before 2
// is returned. No scene is loaded, so this works without a nurse present.
TEST_F(BaseServicesTest, WoundedCountAloneHealsTheExcess) {
  career(2, {}, 5, {1, 2, 3, 4});
  EXPECT_EQ(Nurse::GetWoundedPilotsCount(), 2);
  EXPECT_EQ(woundedIndices(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Nurse::GetWoundedPilotsCount(), 2) << "a second count finds nothing more to heal";
}

// The gold is one hundredth of the fuel, and every offer in the table leaves at least 1000 in the
// store: 6000 - 5000 and 1500 - 500 both leave exactly 1000.
TEST_F(BaseServicesTest, FuelOfferFollowsTheStore) {
  using O = FuelExchange::Offer;
  struct Case {
    int fuel;
    O offer;
  };
  // The rows sit on both sides of the steps: 5999 still sells 4000 while 6000 sells 5000, and 1499
  // sells nothing while 1500 sells 500. The offer stops growing at 5000 even for INT_MAX, and a
  // negative store gets none.
  const Case cases[] = {{INT_MAX, {5000, 50}}, {6000, {5000, 50}}, {5999, {4000, 40}}, {5000, {4000, 40}},
                        {4999, {3000, 30}},    {3000, {2000, 20}}, {2999, {1000, 10}}, {2000, {1000, 10}},
                        {1999, {500, 5}},      {1500, {500, 5}},   {1499, {0, 0}},     {0, {0, 0}},
                        {-300, {0, 0}}};
  for (const Case& c : cases) {
    const O got = FuelExchange::OfferFor(c.fuel);
    EXPECT_EQ(got.fuel, c.offer.fuel) << c.fuel;
    EXPECT_EQ(got.gold, c.offer.gold) << c.fuel;
  }
}

// An offer needs five finished missions, enough fuel and a favourable draw; the last three cases
// each take away one of these. Memory and store are both compared at the end.
TEST_F(BaseServicesTest, FuelOfferSellsOnYesAndStores) {
  struct Case {
    const char* name;
    int finished;
    int fuel;
    // The value forced on the 0..3 draw; 0 makes him ask and 2 keeps him quiet.
    int draw;
    // Used only when the question appears, so it has no effect in the cases with `asked` false.
    bool answer;
    bool asked;
    int fuelAfter;
    int goldAfter;
  };
  const Case cases[] = {
      {"yes sells 4000 for 40", 5, 5999, 0, true, true, 1999, 50},
      {"no changes nothing", 5, 5999, 0, false, true, 5999, 10},
      {"three visits in four he keeps quiet", 5, 5999, 2, true, false, 5999, 10},
      {"too little fuel to offer", 5, 1499, 0, true, false, 1499, 10},
      {"four missions are too few", 4, 5999, 0, true, false, 5999, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    career(2, {}, 5, {});
    Player::finishedMissions = c.finished;
    Player::structures[static_cast<std::size_t>(eBuilding::fuelTank)] = 6;
    Player::cash[static_cast<std::size_t>(eCash::fuel)] = c.fuel;
    // The fields above are written directly and store nothing themselves. Without this save, the
    // cases with no sale would reload a career that lacks the fuel set here.
    Player::Save();
    ASSERT_TRUE(e.loadSceneNow("TestStaff"));
    ASSERT_TRUE(e.stepUntil([] { return !Fade::IsFadingIn(); }, 200));
    // Nothing else draws in this scene from here on: the offer's draw is the first.
    eng::Random::global().seed(seedDrawing(c.draw));
    // 90 steps are 3 s, counted from the end of the fade.
    const bool asked = e.stepUntil([] { return MessageBox::IsOpen(); }, 90);
    EXPECT_EQ(asked, c.asked);
    if (asked) {
      // Both cases that get this far hold 5999 fuel, so the question names 4000 for 40 each time.
      EXPECT_EQ(shown(), Trl::GetFormat("t_MechanicSellFuelQuestion", 4000, 40) + "\n\n");
      c.answer ? answerYes() : closeBox();
      e.step();
    }
    // A sale moves both figures: 5999 - 4000 = 1999 fuel and 10 + 40 = 50 gold.
    EXPECT_EQ(Player::GetFuel(), c.fuelAfter);
    EXPECT_EQ(Player::GetGold(), c.goldAfter);
    reloadStored();
    EXPECT_EQ(Player::GetFuel(), c.fuelAfter) << "a sale is stored at once";
    EXPECT_EQ(Player::GetGold(), c.goldAfter);
  }
}

// All three have something to say: one damaged plane, two wounded of five, which is within the
// limit and so not healed, and 2500 fuel, which gives an offer of 1000 for 10.
TEST_F(BaseServicesTest, ReportsFollowOneAnotherInTurn) {
  career(2, {1}, 5, {0, 1});
  Player::finishedMissions = 9;
  Player::structures[static_cast<std::size_t>(eBuilding::fuelTank)] = 6;
  Player::cash[static_cast<std::size_t>(eCash::fuel)] = 2500;
  ASSERT_TRUE(e.loadSceneNow("TestStaff"));
  EXPECT_EQ(firstBox(), box("t_MechanicPlaneDamaged"));
  // Three seconds with the box open give the others time to interrupt if they did not wait for it.
  e.stepSeconds(3);
  EXPECT_EQ(shown(), box("t_MechanicPlaneDamaged")) << "the nurse and the offer wait for the box";

  closeBox();
  e.step();
  EXPECT_EQ(shown(), box("t_NursePilotsWounded")) << "the nurse speaks the frame the box closes";
  e.stepSeconds(3);
  EXPECT_EQ(shown(), box("t_NursePilotsWounded")) << "the offer does not replace her box";

  // Seeded right before the nurse's box closes, because the offer makes its draw in the frame that
  // follows.
  eng::Random::global().seed(seedDrawing(0));
  closeBox();
  e.step();
  EXPECT_EQ(shown(), Trl::GetFormat("t_MechanicSellFuelQuestion", 1000, 10) + "\n\n");
}

// A key without a translation would come back as the key itself, so a text that differs from its
// key proves that the entry exists.
TEST_F(BaseServicesTest, StaffTextsExist) {
  for (const char* key :
       {"t_MechanicAllPlanesOK", "t_MechanicPlaneDamaged", "t_MechanicPlanesDamaged", "t_NurseSurgeon",
        "t_NursePilotWounded", "t_NursePilotsWounded", "t_MechanicSellFuelQuestion", "tResourceValueSuffix_kilo"})
    EXPECT_NE(Trl::Get(key), key);
  // Both numbers of the offer reach the question, the amount first.
  const std::string q = Trl::GetFormat("t_MechanicSellFuelQuestion", 4000, 40);
  // A brace left in the text would mean a placeholder was not filled.
  EXPECT_EQ(q.find('{'), std::string::npos) << q;
  ASSERT_NE(q.find("4000"), std::string::npos) << q;
  // The spaces around 40 matter: a bare "40" would also match the start of "4000".
  EXPECT_LT(q.find("4000"), q.find(" 40 ")) << q;
}

// The suffix is fixed to "k" in the loaded table, so the expected strings do not depend on the
// translation.
TEST_F(BaseServicesTest, FormattedValueSwitchesToThousandsAtTenThousand) {
  (void)Trl::Get("tOK");  // loads the table
  (*Trl::data)["tResourceValueSuffix_kilo"] = "k";
  struct Case {
    int value;
    const char* text;
  };
  // From 10000 on, the value is shown in thousands with one decimal and halves go up: 10050 is
  // 10.05 and becomes 10.1, 12250 becomes 12.3, and 99950 reaches 100.0. The last row expects
  // seven significant digits, so 2147483.647 appears as 2147484.0.
  const Case cases[] = {
      {0, "0"},           {-5, "-5"},           {9999, "9999"},         {10000, "10.0k"}, {10049, "10.0k"},
      {10050, "10.1k"},   {12345, "12.3k"},     {12250, "12.3k"},       {99949, "99.9k"}, {99950, "100.0k"},
      {123456, "123.5k"}, {1000000, "1000.0k"}, {INT_MAX, "2147484.0k"}};
  for (const Case& c : cases) EXPECT_EQ(CashCounter::GetFormattedValue(c.value), c.text) << c.value;
}

// The counters are read after a single frame each time, with no message telling them that the
// career changed.
TEST_F(BaseServicesTest, CountersFollowTheCareer) {
  newCareer(eNation::en, true);
  ASSERT_TRUE(e.loadSceneNow("TestFigures"));
  e.step();
  EXPECT_EQ(text("Gold"), "10");
  EXPECT_EQ(text("Fuel"), "500");
  EXPECT_EQ(text("Odd"), "0") << "a kind the career does not keep";
  // A new advanced career: crew 4 + 6 + 10 = 20, upkeep 3 x 20 + 10 x 2 planes + 5 x 3 pilots.
  EXPECT_EQ(text("Cost"), "95\n2\n20/3");

  // 10 + 12335 = 12345, above the switch to thousands. The expectation goes through
  // GetFormattedValue, so it uses whatever suffix the real table holds.
  Player::AddGold(12335);
  (void)Player::CreateAndAddPilot(ePilotSkill::gunner);
  e.step();
  EXPECT_EQ(text("Gold"), CashCounter::GetFormattedValue(12345));
  // One more pilot adds 5 to the upkeep, 95 + 5 = 100, and raises the last figure to 4, while crew
  // and planes stay the same.
  EXPECT_EQ(text("Cost"), "100\n2\n20/4");
}

// No frame is stepped between showing the group and reading it, so these texts must be written
// during activation itself, unlike the counters.
TEST_F(BaseServicesTest, RatesAndMissionFuelRedrawWhenShown) {
  newCareer(eNation::en, true);
  ASSERT_TRUE(e.loadSceneNow("TestFigures"));
  eng::SceneObject* rates = root("Rates");
  ASSERT_NE(rates, nullptr);
  rates->setActive(true);
  EXPECT_EQ(text("RateGold"), "1:60");
  EXPECT_EQ(text("RateSilver"), "1:15");
  EXPECT_EQ(text("RateFuel"), "5:10");
  EXPECT_EQ(text("RateExp"), "5:50") << "reputation keeps the scene's own text";
  const int fuel = Player::GetFuelAmountForPlanes();
  ASSERT_GT(fuel, 0);
  EXPECT_EQ(text("MissionFuel"), std::to_string(fuel));

  // Hidden before the career changes, because being shown again is what redraws the texts.
  rates->setActive(false);
  Player::skills[static_cast<std::size_t>(eSkills::silverPrice)] = 2;
  (void)Premium::AddBooster(eBooster::econom, 60);
  // A plane that stays in the base needs no fuel, so the total for the mission drops to 0.
  for (const auto& p : Player::planes) p->state = ePlaneState::stayInBase;
  rates->setActive(true);
  EXPECT_EQ(text("RateSilver"), "1:31") << "1.5 x 21, cut";
  // The booster's factor of 1.5 gives 60 x 1.5 = 90; the silver skill leaves the gold rate alone.
  EXPECT_EQ(text("RateGold"), "1:90");
  EXPECT_EQ(text("MissionFuel"), "0");
}

// The argument of the message picks the trade: 0 turns 1 gold into 15 silver, so 10 and 200 become
// 9 and 215.
TEST_F(BaseServicesTest, ExchangeStepIsStoredAtOnce) {
  freshCareer(true);
  ASSERT_TRUE(e.loadSceneNow("TestFigures"));
  eng::SceneObject* exchange = root("Exchange");
  ASSERT_NE(exchange, nullptr);
  eng::sendMessage(*exchange, "Exchange", 0, eng::Receiver::Required);
  EXPECT_EQ(Player::GetGold(), 9);
  EXPECT_EQ(Player::GetSilver(), 215);
  EXPECT_TRUE(stored());
  reloadStored();
  EXPECT_EQ(Player::GetGold(), 9);
  EXPECT_EQ(Player::GetSilver(), 215);

  // Kind 2 pays for fuel with gold, so an empty purse has to leave the fuel untouched.
  Player::cash[static_cast<std::size_t>(eCash::gold)] = 0;
  eng::sendMessage(*exchange, "Exchange", 2, eng::Receiver::Required);
  EXPECT_EQ(Player::GetFuel(), 500) << "no gold: refused";

  // The scene stays loaded: the exchange works on whatever career is current, so swapping the
  // career is enough to try the basic mode.
  freshCareer(false);
  eng::sendMessage(*exchange, "Exchange", 0, eng::Receiver::Required);
  EXPECT_EQ(Player::GetGold(), 10) << "the basic mode keeps no silver to buy";
}

// Uses the real base scene, so it also checks the wiring of strip, window and buttons, which the
// small test scenes leave out.
TEST_F(BaseServicesTest, BaseSceneStripOpensTheWindowAndEachButtonTradesItsKind) {
  freshCareer(true);
  Tutorial::SetStep(eTutorial::endTutorialBase);
  // Gives the reputation trade something to spend; it takes 5.
  Player::cash[static_cast<std::size_t>(eCash::exp)] = 10;
  ASSERT_TRUE(e.loadSceneNow("base"));
  e.step();
  const auto find = [this](const std::string& path) -> eng::SceneObject* {
    // A path of names from a root, so the window's inactive children are found too.
    eng::SceneObject* at = nullptr;
    std::size_t from = 0;
    while (from <= path.size()) {
      // After the last slash the search finds nothing, and the minimum turns that into the end of
      // the path. For "A/B" the pieces are 0..1 and 2..3, then `from` becomes 4, past the size of
      // 3, and the loop ends.
      const std::size_t to = std::min(path.find('/', from), path.size());
      const std::string name = path.substr(from, to - from);
      eng::SceneObject* next = nullptr;
      if (!at) {
        // There is no break, so among siblings of the same name the last one wins.
        for (eng::SceneObject* r : e.world().roots())
          if (r->name() == name) next = r;
      } else {
        for (eng::Transform* c : at->transform().children())
          if (c->object().name() == name) next = &c->object();
      }
      if (!next) return nullptr;
      at = next;
      from = to + 1;
    }
    return at;
  };
  // A wrong path gives "<missing>" and a readable failure instead of a crash; an object that is
  // found must have a TextMesh.
  const auto textOf = [&](const std::string& path) {
    eng::SceneObject* o = find(path);
    return o ? o->getComponent<eng::TextMesh>()->text() : std::string("<missing>");
  };
  EXPECT_EQ(textOf("MUI_Camera/ResourceCounters/GoldValue"), "10");
  EXPECT_EQ(textOf("MUI_Camera/ResourceCounters/AdvancedOnly/FuelValue"), "500");
  EXPECT_EQ(textOf("MUI_Camera/ResourceCounters/AdvancedOnly/ReputationValue"), "10");
  ASSERT_NE(find("MUI_Camera/ResourceCounters/BasicOnly"), nullptr);
  // Checks the object's own flag, so the result does not depend on whether its parents are active.
  EXPECT_FALSE(find("MUI_Camera/ResourceCounters/BasicOnly")->ownActive());

  eng::SceneObject* window = find("MUI_Camera/ResourcesWindow");
  eng::SceneObject* strip = find("MUI_Camera/ResourceCounters/AdvancedOnly/Bkg");
  ASSERT_NE(window, nullptr);
  ASSERT_NE(strip, nullptr);
  EXPECT_FALSE(window->ownActive());
  eng::sendMessage(*strip, mui_msg::Click);
  EXPECT_TRUE(window->ownActive());
  EXPECT_TRUE(ResourcesMenu::isOpen);
  // The window has to count as an open base window, since that is what keeps the staff from
  // speaking over it.
  EXPECT_TRUE(BaseMenu::IsOpenedAnyBaseWindow());

  // Each button trades its own kind, with the rate beside it.
  struct Row {
    int kind;
    const char* rate;
    int gold, silver, fuel, exp;  // after the click
  };
  // The amounts add up from row to row, so the order matters. From 10 gold, 200 silver, 500 fuel
  // and 10 reputation: 1 gold buys 15 silver, 5 silver buy 10 fuel, 1 gold buys 60 fuel, and 5
  // reputation buy 50 silver.
  const Row rows[] = {{0, "1:15", 9, 215, 500, 10},
                      {1, "5:10", 9, 210, 510, 10},
                      {2, "1:60", 8, 210, 570, 10},
                      {3, "5:50", 8, 260, 570, 5}};
  // The rate labels all share one name, so a path cannot tell them apart; they are collected in
  // child order, which has to match the order of the kinds.
  std::vector<eng::SceneObject*> rates;
  for (eng::Transform* c : window->transform().children())
    if (c->object().name() == "Rate") rates.push_back(&c->object());
  ASSERT_EQ(rates.size(), std::size(rows));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind);
    EXPECT_EQ(rates[static_cast<std::size_t>(r.kind)]->getComponent<eng::TextMesh>()->text(), r.rate);
    eng::SceneObject* button = find("MUI_Camera/ResourcesWindow/Exchange_" + std::to_string(r.kind));
    ASSERT_NE(button, nullptr);
    eng::sendMessage(*button, mui_msg::Click);
    EXPECT_EQ(Player::GetGold(), r.gold);
    EXPECT_EQ(Player::GetSilver(), r.silver);
    EXPECT_EQ(Player::GetFuel(), r.fuel);
    EXPECT_EQ(Player::GetExp(), r.exp);
    EXPECT_TRUE(stored());
  }
  // The strip's counter catches up on the next frame: two of the trades took 1 gold each, 10 - 2 =
  // 8.
  e.step();
  EXPECT_EQ(textOf("MUI_Camera/ResourceCounters/GoldValue"), "8");

  eng::sendMessage(*find("MUI_Camera/ResourcesWindow/Close"), mui_msg::Click);
  EXPECT_FALSE(window->ownActive());
  EXPECT_FALSE(ResourcesMenu::isOpen);
}
