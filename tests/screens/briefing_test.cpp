// The briefing tab as the base scene includes it: when the kind choice skips itself and which
// mission it generates, the extra-reward labels, the return to an open briefing, the fuel check of
// advanced mode with its message, the cut of the briefing text to the window, the narrower lines
// beside the reward, and the double-reward grant.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ads/ads_manager.hpp"
#include "core/army_manager.hpp"
#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "core/player_plane.hpp"
#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/math/random.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/world.hpp"
#include "missions/base_location.hpp"
#include "missions/current_mission.hpp"
#include "missions/location.hpp"
#include "missions/mission_generator.hpp"
#include "missions/tutorial.hpp"
#include "screens/base_menu.hpp"
#include "screens/briefing_choose_window.hpp"
#include "screens/menu_briefing.hpp"
#include "screens/message_box.hpp"
#include "ui/mui_click.hpp"

namespace {

// The base scene as far as the briefing needs it: the interface camera the part hangs under, a
// message box and the generator writing into the part's briefing and reward texts.
constexpr const char* kScene = R"({"include": ["UI/Briefing"], "objects": [
  {"id": 100, "name": "MUI_Camera", "layer": "MUI"},
  {"id": 2, "name": "Box", "components": [{"type": "MessageBox"}]},
  {"id": 1, "name": "MissionGenerator", "components": [{"type": "CampaignTemplate"},
    {"type": "MissionGenerator", "initOnStart": false,
     "regions": ["MISSIONS/REGIONS/Regions_US", "MISSIONS/REGIONS/Regions_EN", "MISSIONS/REGIONS/Regions_RUS",
                 "MISSIONS/REGIONS/Regions_GER", "MISSIONS/REGIONS/Regions_JP"],
     "text": {"ref": 5520, "component": "TextMesh"},
     "textReward": [{"ref": 5542, "component": "TextMesh"}, {"ref": 5544, "component": "TextMesh"},
                    {"ref": 5546, "component": "TextMesh"}, {"ref": 5548, "component": "TextMesh"}]}]}]})";

// These classes keep their state in static members that outlive a scene and an engine. The tests
// that load several careers call this between them, so a case does not start with the mission,
// planes or open box of the one before.
void resetAll() {
  MissionGenerator::resetStatics();
  Player::resetStatics();
  Trl::resetStatics();
  ArmyManager::resetStatics();
  BaseLocation::resetStatics();
  Location::resetStatics();
  Tutorial::resetStatics();
  MessageBox::resetStatics();
  BaseMenu::resetStatics();
  AdsManager::resetStatics();
  MUI_click_LoadScene_Fade::ResetStatics();
  MUI_data::lineBreakCH = false;
}

// The briefing part comes from the real content while the scene around it is registered in memory.
// A test calls load() to get a closed tab, then openTab() or a kind choice, and reads the windows
// through the pointers that load() filled.
class BriefingWindowsTest : public ::testing::Test {
 protected:
  // The content roots are needed because the scene includes UI/Briefing from the game's own
  // content.
  BriefingWindowsTest() : e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}) {
    resetAll();
    e.resources().registerMemory("Scenes/TestBriefing.scene.json", kScene);
  }
  ~BriefingWindowsTest() override { resetAll(); }

  // A new career of the en nation in the given mode after `finished` missions, in the test base.
  void load(int finished, bool advanced) {
    // A fixed seed makes the generated missions the same on each run.
    eng::Random::global().seed(77);
    Player::SetAdvancedMode(advanced);
    Player::SetNation(eNation::en);
    Player::finishedMissions = finished;
    Tutorial::SetStep(eTutorial::endTutorialBase);
    // The scene sets initOnStart to false, so the generator is initialised here, once mode, nation
    // and finished missions are in place.
    MissionGenerator::Init();
    ASSERT_TRUE(e.loadSceneNow("TestBriefing"));
    // Lets the components start before they are looked up and used.
    e.stepFrames(2);
    ASSERT_TRUE(MissionGenerator::instance);
    root = find("Briefing");
    chooseObj = find("ChooseWindow");
    briefingObj = find("BriefingWindow");
    ASSERT_TRUE(root && chooseObj && briefingObj);
    choose = chooseObj->getComponent<BriefingChooseWindow>();
    briefing = briefingObj->getComponent<MenuBriefing>();
    ASSERT_TRUE(choose && briefing);
    ASSERT_FALSE(root->ownActive()) << "the tab is closed until the base opens it";
  }
  // Returns the first object of that name in the world's visiting order, inactive ones included,
  // which the closed tab and its windows need. The result is nullptr when there is none.
  eng::SceneObject* find(const std::string& name) {
    eng::SceneObject* found = nullptr;
    e.world().forEachObject([&](eng::SceneObject& o) {
      if (!found && o.name() == name) found = &o;
    });
    return found;
  }
  // The base's briefing tab.
  void openTab() { root->setActive(true); }
  std::string label(int kind) { return choose->missionTypeRewards[static_cast<std::size_t>(kind)]->text(); }
  // The same text that the generator writes the briefing into and that the window then cuts.
  eng::TextMesh& text() { return *briefing->textBriefing; }
  // Asks for the inner part as well as the window, both active up through their parents, so an
  // active window inside a closed tab does not count as ready.
  bool briefingReady() { return briefingObj->activeInHierarchy() && briefing->windowShow->activeInHierarchy(); }

  eng::TestEngine e;
  // These point into the current scene and are valid only until the next one is loaded; each
  // load() sets them again.
  eng::SceneObject* root = nullptr;
  eng::SceneObject* chooseObj = nullptr;
  eng::SceneObject* briefingObj = nullptr;
  BriefingChooseWindow* choose = nullptr;
  MenuBriefing* briefing = nullptr;
};

// Numbered short lines joined by `breaks` line breaks (short enough never to be wrapped).
std::string lines(int breaks) {
  // One more line than breaks: lines(2) gives "L0\nL1\nL2".
  std::string s = "L0";
  for (int i = 1; i <= breaks; ++i) s += "\nL" + std::to_string(i);
  return s;
}

}  // namespace

// The first three missions are tutorials, and after 7 and 14 finished ones a Base mission is due;
// in these cases opening the tab goes straight to a briefing. The neighbours 3, 6, 8 and 13 still
// offer the choice.
TEST_F(BriefingWindowsTest, ChoiceSkipsItselfWhenTheCampaignDecidesTheKind) {
  struct Case {
    int finished;
    bool offered;
    // Left at its default where the choice is offered, and not read there.
    eCampaign kind;  // generated at once when not offered
  };
  const Case cases[] = {{0, false, eCampaign::Tutorial},
                        {1, false, eCampaign::Tutorial},
                        {2, false, eCampaign::Tutorial},
                        {3, true, {}},
                        {6, true, {}},
                        {7, false, eCampaign::Base},
                        {8, true, {}},
                        {13, true, {}},
                        {14, false, eCampaign::Base}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.finished) + " finished");
    // Basic mode, so no fuel check can keep the briefing closed.
    load(c.finished, false);
    EXPECT_EQ(BriefingChooseWindow::CanBeOpen(), c.offered);
    // A value that no generated mission has, set after loading and before the tab opens, so a
    // change can come only from the opening.
    MissionGenerator::campaignID = -7;
    openTab();
    EXPECT_EQ(chooseObj->activeInHierarchy(), c.offered);
    EXPECT_EQ(briefingObj->activeInHierarchy(), !c.offered);
    if (c.offered) {
      EXPECT_EQ(MissionGenerator::campaignID, -7) << "nothing is generated before the choice";
    } else {
      EXPECT_EQ(MissionGenerator::campaignID, static_cast<int>(c.kind));
      EXPECT_FALSE(text().text().empty()) << "the generator wrote the new mission's briefing";
      EXPECT_TRUE(briefingReady());
      EXPECT_TRUE(choose->missionBriefingOpened);
    }
    resetAll();
  }
}

// Labels 2, 3 and 4 promise an extra reward in advanced mode only and read "+0" in basic mode;
// label 5, the premium gold, has a value in both.
TEST_F(BriefingWindowsTest, RewardLabelsFollowTheMode) {
  for (bool advanced : {true, false}) {
    SCOPED_TRACE(advanced ? "advanced" : "basic");
    load(9, advanced);
    // Both objects are put in the opposite of the expected state, so the checks below pass only if
    // opening the tab really sets them.
    choose->premiumButton->setActive(false);
    choose->premiumInfo->setActive(true);
    openTab();
    const int premium = MissionGenerator::GetPremiumMissionOrModeGoldReward(false);
    EXPECT_EQ(premium, advanced ? 30 : 25);
    EXPECT_EQ(label(2), advanced ? "+70" : "+0");
    EXPECT_EQ(label(3), advanced ? "+100" : "+0");
    EXPECT_EQ(label(4), advanced ? "+5" : "+0");
    EXPECT_EQ(label(5), "+" + std::to_string(premium));
    EXPECT_TRUE(choose->premiumButton->ownActive()) << "the premium mission is always offered";
    EXPECT_FALSE(choose->premiumInfo->ownActive());
    resetAll();
  }
}

// Nine finished missions is a count at which the choice is offered. The test follows the
// remembered briefing: a chosen kind opens it, the choice comes back to it while it is open, and
// only the back button forgets it.
TEST_F(BriefingWindowsTest, KindButtonGeneratesThatMissionAndTheChoiceReturnsToIt) {
  load(9, false);
  openTab();
  // Goes through the button's own click, so the link from button to kind is tested too.
  e.world().forEachObject([](eng::SceneObject& o) {
    if (o.name() == "Attack") eng::sendMessage(o, "Click");
  });
  EXPECT_EQ(MissionGenerator::campaignID, static_cast<int>(eCampaign::Attack));
  EXPECT_FALSE(chooseObj->ownActive());
  EXPECT_TRUE(briefingReady());

  // Another tab hides the briefing; showing the choice again goes back to the same mission.
  MissionGenerator::campaignID = 99;
  // Only the window is hidden, without OnBack, so the choice still remembers an open briefing and
  // hides itself again when shown.
  briefingObj->setActive(false);
  chooseObj->setActive(true);
  EXPECT_FALSE(chooseObj->ownActive());
  EXPECT_TRUE(briefingReady());
  EXPECT_EQ(MissionGenerator::campaignID, 99) << "no new mission";

  // The back button closes the tab; opening it again offers the choice.
  eng::sendMessage(*briefingObj, "OnBack");
  EXPECT_FALSE(root->ownActive());
  EXPECT_FALSE(choose->missionBriefingOpened);
  openTab();
  EXPECT_TRUE(chooseObj->activeInHierarchy());
  EXPECT_FALSE(briefingObj->activeInHierarchy());
  EXPECT_EQ(MissionGenerator::campaignID, 99);
}

// Tries both sides of the limit, exactly `need` and one less, and then a career without planes.
TEST_F(BriefingWindowsTest, AdvancedModeOpensOnlyWithEnoughFuel) {
  load(9, true);
  const int need = Player::GetFuelAmountForPlanes();
  ASSERT_GT(need, 0) << "a new advanced career has a crewed plane set to fly";
  // A reference into the career, so each later assignment to `fuel` changes what the check reads.
  auto& fuel = Player::cash[static_cast<std::size_t>(eCash::fuel)];

  fuel = need;
  openTab();
  choose->SetMissionType(0);
  EXPECT_TRUE(briefingReady()) << "exactly enough fuel opens the briefing";
  EXPECT_FALSE(MessageBox::IsOpen());
  // Leaves through the back button, so the next opening starts at the choice and not at this
  // briefing.
  briefing->OnBack();

  fuel = need - 1;
  openTab();
  choose->SetMissionType(0);
  EXPECT_FALSE(briefingObj->ownActive());
  EXPECT_FALSE(root->ownActive()) << "the tab closes with the refused briefing";
  EXPECT_TRUE(chooseObj->ownActive()) << "the next tab press starts at the choice";
  ASSERT_TRUE(MessageBox::IsOpen());
  // The message names the missing amount: need - (need - 1) = 1. The line after it makes sure the
  // number really reaches the text.
  EXPECT_EQ(MessageBox::instance->text, Trl::GetFormat("t_NoFuelForPlanes", 1) + "\n\n");
  EXPECT_NE(Trl::GetFormat("t_NoFuelForPlanes", 1).find('1'), std::string::npos);

  // The earlier box must be closed, or the check for an open one below would be met by it.
  MessageBox::instance->object().setActive(false);
  // With no planes at all, the refusal has a text of its own, although the fuel is still one
  // short.
  Player::planes.clear();
  openTab();
  choose->SetMissionType(0);
  EXPECT_FALSE(briefingObj->ownActive());
  ASSERT_TRUE(MessageBox::IsOpen());
  EXPECT_EQ(MessageBox::instance->text, Trl::Get("t_NoPlanesForFly") + "\n\n");
}

// An empty hangar makes advanced mode refuse the briefing, so its opening here shows that the
// check is skipped altogether.
TEST_F(BriefingWindowsTest, BasicModeNeverChecksFuel) {
  load(9, false);
  Player::planes.clear();
  openTab();
  choose->SetMissionType(2);
  EXPECT_TRUE(briefingReady());
  EXPECT_FALSE(MessageBox::IsOpen());
}

// The cut is tested twice with the same cases: first as a plain function, then through the window,
// which has to pick the line limit and the notice itself.
TEST_F(BriefingWindowsTest, LongBriefingIsCutToTheWindowWithANotice) {
  const std::string notice = "NOTICE";
  struct Case {
    int breaks;
    bool videoButton;
    int keptBreaks;  // -1: shown whole
  };
  // 13 breaks are 14 lines and just fit. With 14 breaks, 13 lines are kept and the notice becomes
  // the fourteenth, so the result again has 13 breaks. The video button lowers the limit from 14
  // lines to 12, so 11 breaks fit and 12 do not.
  const Case cases[] = {{13, false, -1}, {14, false, 13}, {20, false, 13}, {11, true, -1}, {12, true, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.breaks) + (c.videoButton ? " breaks, video button" : " breaks"));
    const std::string in = lines(c.breaks);
    // Everything before the first dropped line is kept, including its line break, and the notice
    // takes that line's place: for 13 the text ends after "L12\n".
    const std::string expected =
        c.keptBreaks < 0 ? in : in.substr(0, in.find("L" + std::to_string(c.keptBreaks))) + notice;
    EXPECT_EQ(MenuBriefing::CutToLines(in, c.videoButton ? 12 : 14, notice), expected);
  }

  // The window: the generator's text as it stands, with the translated notice; the doubled
  // reward keeps the video button shown (disabled), which takes two lines.
  load(9, false);
  const std::string more = Trl::Get("tMoreObjectivesOnList");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.breaks) + (c.videoButton ? " breaks, video button" : " breaks") + " in the window");
    MissionGenerator::doubledRewardByVideo = c.videoButton;
    // Set before the window is shown, because the cut is made on showing. No kind is chosen, so
    // the generator does not overwrite these lines.
    text().setText(lines(c.breaks));
    root->setActive(true);
    // Opening the tab shows the choice, as nine missions offer it; it is hidden by hand so that
    // the briefing appears without a new mission.
    chooseObj->setActive(false);
    briefingObj->setActive(true);
    const std::string got = text().text();
    EXPECT_EQ(briefing->doubleRewardByVideoButton->ownActive(), c.videoButton);
    if (c.keptBreaks < 0) {
      EXPECT_EQ(got, lines(c.breaks));
    } else {
      EXPECT_EQ(got, lines(c.keptBreaks - 1) + "\n" + more);
      EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), c.keptBreaks);
    }
    // Both are closed again, so the next case activates the window anew and triggers another cut.
    briefingObj->setActive(false);
    root->setActive(false);
  }
}

// Checks that the limit applies to lines after wrapping, and that those beside the reward are
// wrapped to a smaller width.
TEST_F(BriefingWindowsTest, WrappedLinesCountAndLowerLinesAreNarrower) {
  for (bool advanced : {true, false}) {
    SCOPED_TRACE(advanced ? "advanced" : "basic");
    load(9, advanced);
    // Advanced mode would refuse to open the briefing otherwise; exactly the needed amount is
    // enough.
    if (advanced) Player::cash[static_cast<std::size_t>(eCash::fuel)] = Player::GetFuelAmountForPlanes();
    // Eight short lines, then one paragraph that the window has to wrap into many lines.
    std::string paragraph;
    for (int i = 0; i < 60; ++i) paragraph += "word" + std::to_string(i) + " ";
    paragraph += "end";
    text().setText(lines(7) + "\n" + paragraph);
    root->setActive(true);
    chooseObj->setActive(false);
    briefingObj->setActive(true);
    const std::string got = text().text();
    // 13 breaks are 14 lines, the last of them being the notice. The input itself has only eight
    // breaks, so the others come from wrapping.
    EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 13) << "the wrapped paragraph counts: cut after 13 lines";
    EXPECT_EQ(got.substr(got.rfind('\n') + 1), Trl::Get("tMoreObjectivesOnList"));
    // Lines from the narrow line on fit 8.5 units; a line above it may use the full width.
    const int narrowFrom = advanced ? MenuBriefing::kNarrowFromLineAdvanced : MenuBriefing::kNarrowFromLineBasic;
    // Splits the text at its line breaks and numbers the lines from 0. Clamping to the size
    // handles the last line, which has no break after it; `begin` then passes the size and the
    // loop ends.
    std::size_t begin = 0;
    float widestNarrow = 0;
    for (int line = 0; begin <= got.size(); ++line) {
      const std::size_t end = std::min(got.find('\n', begin), got.size());
      const std::string one = got.substr(begin, end - begin);
      // The notice is left out because only the lines of the briefing itself are measured.
      if (line >= narrowFrom && one != Trl::Get("tMoreObjectivesOnList"))
        widestNarrow = std::max(widestNarrow, text().textWidthOf(one));
      begin = end + 1;
    }
    // Without this lower bound the test would also pass if no narrow line were found, since the
    // maximum would stay 0. The 0.01 below allows for rounding in the measured widths.
    EXPECT_GT(widestNarrow, 6.0f) << "the narrow lines are filled";
    EXPECT_LE(widestNarrow, MenuBriefing::kNarrowWidth + 0.01f);
    resetAll();
  }
}

// Follows one grant from the finished video to the new reward, with a skipped video before it and
// a repeated call during it.
TEST_F(BriefingWindowsTest, DoubleRewardIsGrantedOnceAfterTheDelay) {
  load(9, false);
  openTab();
  choose->SetMissionType(0);
  ASSERT_TRUE(briefingReady());
  EXPECT_FALSE(briefing->doubleRewardByVideoButton->ownActive()) << "no video can be shown in this build";
  // A copy, so it keeps the old amounts while the generator's own reward is doubled.
  const auto before = MissionGenerator::reward;
  ASSERT_FALSE(before.empty());

  briefing->OnDoubleRewardVideoFinished(false);
  e.stepSeconds(1);
  EXPECT_EQ(MissionGenerator::reward, before) << "a skipped video changes nothing";

  briefing->OnDoubleRewardVideoFinished(true);
  EXPECT_TRUE(briefing->isExecutingDoubleReward);
  // Were this call to start a grant of its own, the amounts would end up four times the original
  // instead of twice.
  briefing->OnDoubleRewardVideoFinished(true);  // a second tap within the grant
  e.stepSeconds(0.3);
  EXPECT_EQ(MissionGenerator::reward, before) << "granted only after half a second";
  // 0.3 s and 0.4 s make 0.7 s, past the half second, so the grant has run by now.
  e.stepSeconds(0.4);
  EXPECT_FALSE(briefing->isExecutingDoubleReward);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(MissionGenerator::reward[i], before[i] * 2);
  auto* gold = find("GoldValue")->getComponent<eng::TextMesh>();
  // The first amount is the gold, which is why it is compared with the GoldValue text.
  EXPECT_EQ(gold->text(), std::to_string(before[0] * 2)) << "the reward is printed again";
  // Hidden before the grant, the button now appears to show that the reward is doubled; its click
  // effect is disabled, so it serves as a label.
  EXPECT_TRUE(briefing->doubleRewardByVideoButton->ownActive());
  EXPECT_EQ(briefing->doubleRewardByVideoButtonText->text(), Trl::Get("tVideoRewardDoubleDone"));
  auto* effect = briefing->doubleRewardByVideoButton->getComponent<MUI_click_Effect>();
  ASSERT_TRUE(effect);
  EXPECT_TRUE(effect->IsDisabled());
}
