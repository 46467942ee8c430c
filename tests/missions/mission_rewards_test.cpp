// The reward of a mission: its four slots by mode, community mode, campaign kind, hardcore mode,
// mission skills, the double-reward video and user missions; the briefing's reward texts; the
// success window that breaks the reward down and adds the secondary bonus once; the community
// window; the gold line's condition; the reward line of --print-mission and the success window
// of the mission scene as the game fills it.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/world.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/mission.hpp"
#include "missions/mission_generator.hpp"
#include "online/cloud_save_user_session.hpp"
#include "ui/widgets_run.hpp"

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using G = MissionGenerator;
using Slots = std::vector<int>;

// The largest int serves both as an absurd skill level and as the expected figure, since a reward
// that would overflow has to stop at this value instead of wrapping round to a negative number.
constexpr int kMax = std::numeric_limits<int>::max();

// These classes keep their state in statics that outlive a test, so a value left by one case, such
// as the doubled flag, would change the figures of the next. Call it before career(), because it
// also wipes what career() writes.
void resetAll() {
  G::resetStatics();
  Mission::resetStatics();
  Player::resetStatics();
  MUI_data::resetStatics();
  CloudSave_UserSession::resetStatics();
}

// A career in the given mode with every skill at level 0 (and the mission skills as given).
void career(bool advanced, std::array<int, 4> missionSkills = {0, 0, 0, 0}) {
  Player::SetAdvancedMode(advanced);
  // Rebuilding the whole table drops the levels of an earlier case. Writing only the four mission
  // skills would keep any other skill learned before.
  Player::skills.assign(static_cast<std::size_t>(eSkills::num), 0);
  // The argument order of gold, silver, exp, fuel differs from the reward's slots of gold, silver,
  // fuel, reputation: exp feeds slot 3 and fuel feeds slot 2. Levels {4, 2, 3, 1} on a Defense
  // mission add 60 silver, 6 reputation and 50 fuel, and no gold.
  const eSkills order[] = {eSkills::missionGold, eSkills::missionSilver, eSkills::missionExp, eSkills::missionFuel};
  for (std::size_t i = 0; i < 4; ++i) Player::skills[static_cast<std::size_t>(order[i])] = missionSkills[i];
}

// The statics are reset on entry and again on exit, so a test that stops at a failed assertion
// still leaves nothing behind. The engine member is built before the constructor body and
// destroyed after the destructor body, so both resets run while a world exists.
struct Fixture {
  eng::TestEngine e;
  Fixture() { resetAll(); }
  ~Fixture() { resetAll(); }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  eng::TextMesh* text(const std::string& name, eng::Color c = eng::Color::white()) {
    auto* t = e.world().createObject(name)->addComponent<eng::TextMesh>();
    t->setColor(c);
    return t;
  }
  eng::SceneObject* object(const std::string& name, bool active) {
    eng::SceneObject* o = e.world().createObject(name);
    o->setActive(active);
    return o;
  }

  // The mission controller with a success window like the scene's: nine reward texts of their
  // own colours, the two window parts, the community texts and one advanced-mode line.
  Mission& mission() {
    // The tests that use this controller step no frames. They call its methods directly, so what
    // they see comes from those calls and not from a running mission.
    auto* m = e.world().createObject("Mission")->addComponent<Mission>();
    for (int i = 0; i < 9; ++i)
      m->reward.emplace_back(text("Reward" + std::to_string(i), eng::Color(0.1f * static_cast<float>(i), 0.2f, 0.3f)));
    // The two window parts and the community info start in the opposite state to the one a normal
    // mission needs, so Print has to switch all three before the normal-mode checks can pass.
    m->successWndNormalMode = object("Normal", false);
    m->successWndCommunityMode = object("Community", true);
    m->killPointsCommunityMode = text("Kills");
    m->textInfoCommunityNotLoggedToCloud = object("NotLogged", false);
    m->textInfoCommunityInEditor = object("InEditor", false);
    m->textInfoCommunityMode = object("CommunityInfo", true);
    m->advancedModeLines.emplace_back(object("SilverLine", true));
    return *m;
  }
};

// Copies the strings, so that a snapshot taken after one fill can be compared with the texts after
// a later one.
std::vector<std::string> texts(const Mission& m) {
  std::vector<std::string> out;
  for (const auto& t : m.reward) out.push_back(t.get()->text());
  return out;
}

bool active(const eng::Ref<eng::SceneObject>& o) { return o.get()->ownActive(); }

// Turns the current state into a user mission, which has no campaign and therefore the index -1.
// The flag tells an editor test flight (true) from a user mission that is played as such (false).
void userMission(bool test) {
  G::customMission = std::make_shared<CustomMissionData>();
  G::customMissionIsTest = test;
  G::campaignID = -1;
}

}  // namespace

TEST(MissionRewards, SlotsByModeCampaignHardcoreSkillsVideoAndUserMissions) {
  struct Case {
    const char* what;
    bool advanced;
    bool community;
    int campaign;
    bool hardcore;
    std::array<int, 4> skills;  // missionGold, missionSilver, missionExp, missionFuel
    bool doubled;
    bool user;
    // In slot order gold, silver, fuel, reputation. Basic mode pays gold only: 15, plus 25 for
    // Premium and 10 for hardcore, then doubled, so all three together give (15 + 25 + 10) * 2 =
    // 100. Community mode starts from 10 and ignores the campaign kind, so hardcore and the video
    // give (10 + 10) * 2 = 40.
    Slots expected;
  };
  using C = eCampaign;
  const auto k = [](C c) { return static_cast<int>(c); };
  // The advanced rows start from {3, 200, 250, 10}. Defense adds 70 silver, Attack 100 fuel, Naval
  // 5 reputation, Premium 30 gold and hardcore 10 reputation. A skill level is worth 30 silver, 50
  // fuel or 2 reputation, and 3 gold on Premium missions. Doubling comes last: Premium with
  // hardcore and level 1 everywhere pays (3 + 30 + 3) * 2 = 72 gold and (10 + 2 + 10) * 2 = 44
  // reputation.
  const Case cases[] = {
      {"advanced Defense", true, false, k(C::Defense), false, {}, false, false, {3, 270, 250, 10}},
      {"advanced Attack", true, false, k(C::Attack), false, {}, false, false, {3, 200, 350, 10}},
      {"advanced Naval", true, false, k(C::Naval), false, {}, false, false, {3, 200, 250, 15}},
      {"advanced Premium", true, false, k(C::Premium), false, {}, false, false, {33, 200, 250, 10}},
      {"advanced Base", true, false, k(C::Base), false, {}, false, false, {3, 200, 250, 10}},
      {"advanced Tutorial", true, false, k(C::Tutorial), false, {}, false, false, {3, 200, 250, 10}},
      {"advanced hardcore adds reputation", true, false, k(C::Naval), true, {}, false, false, {3, 200, 250, 25}},
      {"mission skills", true, false, k(C::Defense), false, {4, 2, 3, 1}, false, false, {3, 330, 300, 16}},
      {"the gold skill counts only in the Premium bonus",
       true,
       false,
       k(C::Premium),
       false,
       {2, 0, 0, 0},
       false,
       false,
       {39, 200, 250, 10}},
      {"doubled", true, false, k(C::Attack), false, {}, true, false, {6, 400, 700, 20}},
      {"doubled Premium with hardcore and skills",
       true,
       false,
       k(C::Premium),
       true,
       {1, 1, 1, 1},
       true,
       false,
       {72, 460, 600, 44}},
      {"a negative skill level adds nothing",
       true,
       false,
       k(C::Base),
       false,
       {0, -5, -5, -5},
       false,
       false,
       {3, 200, 250, 10}},
      {"a huge skill level saturates",
       true,
       false,
       k(C::Defense),
       false,
       {0, kMax, 0, kMax},
       true,
       false,
       {6, kMax, kMax, 20}},
      {"basic", false, false, k(C::Defense), false, {}, false, false, {15, 0, 0, 0}},
      {"basic Premium", false, false, k(C::Premium), false, {}, false, false, {40, 0, 0, 0}},
      {"basic hardcore", false, false, k(C::Attack), true, {}, false, false, {25, 0, 0, 0}},
      {"basic ignores the mission skills",
       false,
       false,
       k(C::Premium),
       false,
       {5, 5, 5, 5},
       false,
       false,
       {40, 0, 0, 0}},
      {"basic Premium hardcore doubled", false, false, k(C::Premium), true, {}, true, false, {100, 0, 0, 0}},
      {"community", false, true, k(C::Defense), false, {}, false, false, {10, 0, 0, 0}},
      {"community has no Premium bonus", false, true, k(C::Premium), false, {}, false, false, {10, 0, 0, 0}},
      {"community in an advanced career", true, true, k(C::Naval), true, {}, true, false, {40, 0, 0, 0}},
      {"a user mission pays nothing", true, false, -1, true, {3, 3, 3, 3}, true, true, {0, 0, 0, 0}},
      {"... in basic mode neither", false, false, -1, false, {}, false, true, {0, 0, 0, 0}},
  };
  Fixture f;
  for (const Case& c : cases) {
    // Basic and community rewards write only the gold slot. Without a reset here the silver, fuel
    // and reputation of an earlier advanced case would still stand in the other slots.
    resetAll();
    career(c.advanced, c.skills);
    Player::communityMode = c.community;
    MUI_data::Set(eCheck::hardcoreMode, c.hardcore);
    G::campaignID = c.campaign;
    G::doubledRewardByVideo = c.doubled;
    if (c.user) userMission(false);
    G::ReGenerateReward();
    EXPECT_EQ(G::reward, c.expected) << c.what;
    // Computing again from the same career gives the same figures, doubled or not.
    G::ReGenerateReward();
    EXPECT_EQ(G::reward, c.expected) << c.what << ", computed twice";
  }
}

// Basic mode recomputes slot 0 from its base of 15, so two runs with the video both end at 30 and
// not at 60. The markers 7, 8 and 9 show that the other slots are neither cleared nor doubled.
TEST(MissionRewards, BasicModeLeavesTheOtherSlotsAndNeverDoublesThemAgain) {
  Fixture f;
  career(false);
  G::campaignID = static_cast<int>(eCampaign::Defense);
  G::reward = {1, 7, 8, 9};
  G::doubledRewardByVideo = true;
  G::ReGenerateReward();
  G::ReGenerateReward();
  EXPECT_EQ(G::reward, (Slots{30, 7, 8, 9}));
  // A reward with fewer than four entries has to be extended before it is used, because the
  // readers index the slots by position.
  G::reward = {5};
  G::ReGenerateReward();
  EXPECT_EQ(G::reward.size(), 4u) << "a short reward gets its four slots";
}

TEST(MissionRewards, BonusesOfTheCampaignKindsHardcoreAndTheSecondaryObjective) {
  struct Case {
    bool advanced;
    bool doubled;
    // Entry kind + 1 belongs to campaign kind, since the loop begins at -1 for a user mission. The
    // numbers are in different currencies: 70 is silver, 100 fuel, 5 reputation and 36 gold. Only
    // the Premium figure doubles here; the others double later, together with their whole reward
    // slot.
    std::array<int, 8> extra;  // campaign kinds -1 to 6 with checkDoubleReward
    int premiumUnchecked;
    int hardcore;  // either mode's hardcore bonus with checkDoubleReward
  };
  const Case cases[] = {
      {true, false, {0, 0, 0, 70, 100, 5, 36, 0}, 36, 10},
      {true, true, {0, 0, 0, 70, 100, 5, 72, 0}, 36, 20},
      {false, false, {0, 0, 0, 0, 0, 0, 25, 0}, 25, 10},
      {false, true, {0, 0, 0, 0, 0, 0, 50, 0}, 25, 20},
  };
  Fixture f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.advanced ? "advanced" : "basic") + (c.doubled ? ", doubled" : ""));
    // Gold skill level 2 makes the advanced Premium bonus 30 + 2 * 3 = 36, or 72 after the video.
    // Basic mode ignores the level and stays at 25, or 50 after the video.
    career(c.advanced, {2, 0, 0, 0});
    G::doubledRewardByVideo = c.doubled;
    for (int kind = -1; kind <= 6; ++kind)
      EXPECT_EQ(G::GetCampaignTypeExtraReward(kind, true), c.extra[static_cast<std::size_t>(kind + 1)]) << kind;
    // With false as its last argument the function returns the plain bonus even though the video
    // flag is set, so a caller can choose which of the two figures it needs.
    EXPECT_EQ(G::GetCampaignTypeExtraReward(static_cast<int>(eCampaign::Premium), false), c.premiumUnchecked);
    EXPECT_EQ(G::GetPremiumMissionOrModeGoldReward(false), c.premiumUnchecked);
    EXPECT_EQ(G::GetHardcoreMode_basicModeGoldReward(true), c.hardcore);
    EXPECT_EQ(G::GetHardcoreMode_advancedModeGoldReward(true), c.hardcore);
    EXPECT_EQ(G::GetHardcoreMode_basicModeGoldReward(false), 10);
    // The secondary gold is the same 5 in all four cases, because neither the mode nor the video
    // changes it.
    EXPECT_EQ(G::GetSecondaryReward_basicModeGold(), 5);
  }
  // Without a skill table the advanced Premium bonus is its base.
  career(true);
  // An empty table has no entry for the gold skill, so the bonus has to check the size before it
  // reads a level, and falls back to 30.
  Player::skills.clear();
  G::doubledRewardByVideo = false;
  EXPECT_EQ(G::GetPremiumMissionOrModeGoldReward(true), 30);
}

TEST(MissionRewards, OneDoubleAVideoAndASkillRecomputesFromTheNewBase) {
  Fixture f;
  auto* g = f.e.world().createObject("Generator")->addComponent<MissionGenerator>();
  // The double and the update are static calls that reach the briefing's texts through the
  // instance, so the instance has to be set before either of them is made.
  G::instance = g;
  // The briefing text: without it the generator prints nothing, reward texts included.
  g->text = f.text("Briefing");
  for (int i = 0; i < 5; ++i) g->textReward.emplace_back(f.text("Briefing" + std::to_string(i)));
  const auto briefing = [g] {
    std::vector<std::string> out;
    for (const auto& t : g->textReward) out.push_back(t.get()->text());
    return out;
  };
  career(true);
  G::campaignID = static_cast<int>(eCampaign::Defense);
  G::doubledRewardByVideo = false;
  G::ReGenerateReward();
  EXPECT_EQ(G::reward, (Slots{3, 270, 250, 10}));

  // One call both sets the flag and recomputes, and it reprints the briefing as well: no separate
  // ReGenerateReward or PrintReward is needed for the checks below.
  G::SetDoubledRewardByVideo();
  EXPECT_EQ(G::reward, (Slots{6, 540, 500, 20}));
  EXPECT_EQ(briefing(), (std::vector<std::string>{"6", "540", "500", "20", ""})) << "text 4 is basic mode's";
  G::SetDoubledRewardByVideo();
  EXPECT_EQ(G::reward, (Slots{6, 540, 500, 20})) << "a second video changes nothing";

  // A silver skill learned in the base: the reward is twice the new base, not twice the doubled.
  Player::AddSkill(eSkills::missionSilver);
  G::UpdateRewards();
  EXPECT_EQ(G::reward, (Slots{6, 600, 500, 20}));
  EXPECT_EQ(briefing()[1], "600") << "the briefing follows the recomputed reward";

  // In basic mode text 4 shows the gold as well.
  career(false);
  G::ReGenerateReward();
  g->PrintReward();
  EXPECT_EQ(briefing()[0], "30");
  EXPECT_EQ(briefing()[4], "30");

  // Fewer texts than slots, or a text gone, are skipped; the silver slot basic mode does not
  // write keeps the advanced figure.
  eng::TextMesh* silver = g->textReward[1].get();
  // Emptied first, so that the 600 checked below can only come from the next PrintReward and not
  // from an earlier one.
  silver->setText("");
  g->textReward.resize(2);
  g->textReward[0] = nullptr;
  g->PrintReward();
  EXPECT_EQ(silver->text(), "600");
}

// Texts 0 to 3 show what was earned with the bonuses taken out, 4 and 5 the secondary objective, 6
// the hardcore bonus, 7 the Premium bonus and 8 the upkeep. The bonuses are already part of the
// stored reward, except the secondary one, which Print adds.
TEST(MissionRewards, SuccessWindowBreaksTheRewardDown) {
  struct Case {
    const char* what;
    bool advanced;
    int campaign;
    bool hardcore;
    bool doubled;
    bool secondary;
    std::vector<std::string> texts;
    // The last basic row shows the split. The generated gold is (15 + 25 + 10) * 2 = 100; taking
    // out 20 for hardcore and 50 for Premium leaves 30 for text 0. The secondary 5 is not doubled
    // and comes on top, so the stored gold becomes 105.
    Slots after;
  };
  using C = eCampaign;
  const auto k = [](C c) { return static_cast<int>(c); };
  // The empty career's upkeep: 10 people on a base without structures, 3 silver each.
  const Case cases[] = {
      {"advanced, plain",
       true,
       k(C::Defense),
       false,
       false,
       false,
       {"3", "270", "250", "10", "0", "0", "0", "0", "-30"},
       {3, 270, 250, 10}},
      {"advanced, secondary objective",
       true,
       k(C::Attack),
       false,
       false,
       true,
       {"3", "200", "350", "10", "50", "5", "0", "0", "-30"},
       {3, 250, 350, 15}},
      {"advanced, hardcore doubled",
       true,
       k(C::Base),
       true,
       true,
       false,
       {"6", "400", "500", "20", "0", "0", "20", "0", "-30"},
       {6, 400, 500, 40}},
      {"advanced Premium, hardcore, doubled, secondary",
       true,
       k(C::Premium),
       true,
       true,
       true,
       {"6", "400", "500", "20", "50", "5", "20", "60", "-30"},
       {66, 450, 500, 45}},
      {"basic, plain",
       false,
       k(C::Defense),
       false,
       false,
       false,
       {"15", "0", "0", "0", "0", "0", "0", "0", "0"},
       {15, 0, 0, 0}},
      {"basic, secondary",
       false,
       k(C::Defense),
       false,
       false,
       true,
       {"15", "0", "0", "0", "5", "0", "0", "0", "0"},
       {20, 0, 0, 0}},
      {"basic Premium, hardcore, doubled, secondary",
       false,
       k(C::Premium),
       true,
       true,
       true,
       {"30", "0", "0", "0", "5", "0", "20", "50", "0"},
       {105, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs its own controller, since filling the window adds the secondary bonus once
    // and switches objects that the next case expects in their starting state.
    Fixture f;
    career(c.advanced);
    MUI_data::Set(eCheck::hardcoreMode, c.hardcore);
    G::campaignID = c.campaign;
    G::doubledRewardByVideo = c.doubled;
    // The reward has to be generated before the window is filled, because Print takes the stored
    // figures apart and does not compute them.
    G::ReGenerateReward();
    Mission& m = f.mission();
    Mission::secondaryCompleted = c.secondary;
    m.Print();
    EXPECT_EQ(texts(m), c.texts);
    EXPECT_EQ(G::reward, c.after);
    EXPECT_TRUE(active(m.successWndNormalMode));
    EXPECT_FALSE(active(m.successWndCommunityMode));
    EXPECT_FALSE(active(m.textInfoCommunityMode));
    EXPECT_EQ(active(m.advancedModeLines[0]), c.advanced) << "silver, fuel and upkeep lines";
    // Basic mode paints every number in the gold colour; advanced mode keeps each its own.
    const eng::Color first = m.reward[0]->color();
    for (std::size_t i = 1; i < 9; ++i) {
      const eng::Color got = m.reward[i]->color();
      EXPECT_EQ(got == first, !c.advanced) << "text " << i;
    }
  }
}

TEST(MissionRewards, SecondaryBonusEntersTheRewardOnceAndIsPaidOnce) {
  Fixture f;
  career(true);
  G::campaignID = static_cast<int>(eCampaign::Defense);
  G::doubledRewardByVideo = false;
  G::ReGenerateReward();
  // The slots of the cash match those of the reward. Gold ends at 100 + 3 = 103 and fuel at 1000 +
  // 250 = 1250.
  Player::cash = {100, 1000, 1000, 100};
  Mission& m = f.mission();
  Mission::secondaryCompleted = true;
  m.EndMission();
  const std::vector<std::string> first = texts(m);
  EXPECT_EQ(G::reward, (Slots{3, 320, 250, 15}));
  // Both ways to fill the window are tried again. The secondary bonus of 50 silver and 5
  // reputation must not be added a second time by either, or the claim below would pay too much.
  m.Print();
  m.EndMission();
  EXPECT_EQ(G::reward, (Slots{3, 320, 250, 15})) << "a second fill adds nothing";
  EXPECT_EQ(texts(m), first) << "the earned figures stay without the bonus";
  // The stored silver is 320 by now, and the window takes the 50 of the secondary objective out
  // again to show what the mission itself earned.
  EXPECT_EQ(first[1], "270");
  m.ClaimMissionReward();
  // Silver: 1000 + 320 reward - 30 upkeep; reputation 100 + 15.
  EXPECT_EQ(Player::cash, (std::vector<int>{103, 1290, 1250, 115}));
}

TEST(MissionRewards, CommunityWindowShowsTheKillsAndWhyNothingIsSent) {
  struct Case {
    const char* what;
    bool loggedIn;
    bool testFlight;
    bool notLoggedShown;
    bool inEditorShown;
  };
  const Case cases[] = {
      {"not logged in", false, false, true, false},
      {"logged in", true, false, false, false},
      {"test flight, not logged in", false, true, false, true},
      {"test flight, logged in", true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    career(false);
    Player::communityMode = true;
    // The window decides between its notes by the stored login data, so filling both fields is
    // enough to count as logged in; no connection is made for this.
    if (c.loggedIn) {
      CloudSave_UserSession::logged_email = "pilot@example.org";
      CloudSave_UserSession::logged_password = "secret";
    }
    // A test flight takes precedence over the login state: the editor note is shown and the login
    // note stays hidden in both of its rows.
    if (c.testFlight) userMission(true);
    G::reward = {10, 0, 0, 0};
    Mission& m = f.mission();
    m.killsCount = 7;
    Mission::secondaryCompleted = true;
    m.Print();
    EXPECT_EQ(m.killPointsCommunityMode->text(), "7");
    EXPECT_FALSE(active(m.successWndNormalMode));
    EXPECT_TRUE(active(m.successWndCommunityMode));
    EXPECT_EQ(active(m.textInfoCommunityNotLoggedToCloud), c.notLoggedShown);
    EXPECT_EQ(active(m.textInfoCommunityInEditor), c.inEditorShown);
    EXPECT_TRUE(active(m.textInfoCommunityMode)) << "left as the scene has it";
    EXPECT_EQ(G::reward, (Slots{10, 0, 0, 0})) << "no secondary bonus in community mode";
    // The fixture creates the texts empty, so an empty string proves that the breakdown was
    // skipped altogether, not that it printed zeros.
    EXPECT_EQ(texts(m), std::vector<std::string>(9, "")) << "the reward texts are not touched";
  }
}

TEST(MissionRewards, TestFlightShowsZerosAndGainsNoBonus) {
  for (const bool advanced : {false, true}) {
    SCOPED_TRACE(advanced ? "advanced" : "basic");
    Fixture f;
    career(advanced);
    MUI_data::Set(eCheck::hardcoreMode, true);
    userMission(true);
    G::reward = {9, 9, 9, 9};  // as a stale record might hold
    Mission& m = f.mission();
    Mission::secondaryCompleted = true;
    m.Print();
    // All nine texts show zero, the upkeep too, which would be -30 in an advanced campaign
    // mission. The stored reward is neither shown nor changed.
    EXPECT_EQ(texts(m), std::vector<std::string>(9, "0"));
    EXPECT_EQ(G::reward, (Slots{9, 9, 9, 9}));
    EXPECT_TRUE(active(m.successWndNormalMode));
  }
}

TEST(MissionRewards, GoldLineConditionAgainstThePremiumBonus) {
  struct Case {
    const char* what;
    bool advanced;
    int campaign;
    bool doubled;
    // Advanced Premium compares the stored gold with its bonus, and the gold has to be strictly
    // greater: 33 against 30 shows the line, 30 does not. After the video the limit is 60, so 61
    // passes and 60 fails.
    Slots reward;
    bool expected;
  };
  const int premium = static_cast<int>(eCampaign::Premium);
  const Case cases[] = {
      {"basic, even without gold", false, -1, false, {0, 0, 0, 0}, true},
      {"advanced campaign mission", true, static_cast<int>(eCampaign::Defense), false, {3, 270, 250, 10}, true},
      {"advanced user mission", true, -1, false, {0, 0, 0, 0}, false},
      {"advanced, no reward yet", true, static_cast<int>(eCampaign::Defense), false, {}, false},
      {"Premium above its bonus", true, premium, false, {33, 0, 0, 0}, true},
      {"Premium equal to its bonus", true, premium, false, {30, 0, 0, 0}, false},
      {"Premium doubled, against the doubled bonus", true, premium, true, {61, 0, 0, 0}, true},
      {"... equal to it", true, premium, true, {60, 0, 0, 0}, false},
  };
  Fixture f;
  Mission& m = f.mission();
  for (const Case& c : cases) {
    career(c.advanced);
    G::campaignID = c.campaign;
    G::doubledRewardByVideo = c.doubled;
    G::reward = c.reward;
    ShowWhenScriptConditionResult r;
    // Preset to the wrong answer, so a condition that leaves the result unwritten fails the check.
    r.ret = !c.expected;
    m.Condition_IsBaseGoldReward(r);
    EXPECT_EQ(r.ret, c.expected) << c.what;
  }
}

namespace {

// A file that cannot be opened gives an empty string, so a caller notices a missing log or dump
// through its own checks.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the game executable with these arguments; its output in `out`, true for exit code 0. The
// files carry the process id: a full test run may run the same test in another process at once.
bool runGame(const std::string& args, const std::string& name, std::string& out) {
  const std::string tag = name + "_" + std::to_string(getpid());
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path log = bin / "artifacts" / ("mission_rewards_" + tag + ".log");
  fs::create_directories(log.parent_path());
  // The data directory is private to this process, so a parallel run cannot share its saves. The
  // sound drivers are dummies, which lets the test run without an audio device, and a game that
  // hangs is ended after 300 seconds and then counts as failed.
  const std::string cmd = std::string(AERODROME_GL_RUN_ENV) + " AERODROME_DATA_DIR='" +
                          (bin / ("test_data_mission_rewards_" + tag)).string() +
                          "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 300 '" + (bin / "aerodrome").string() +
                          "' " + args + " > '" + log.string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  // The log is read whatever the exit code was, because callers print it when the run fails.
  out = readText(log);
  return rc == 0;
}

}  // namespace

TEST(MissionRewards, PrintMissionNamesTheRewardSlots) {
  struct Case {
    const char* args;
    const char* line;
  };
  // The expected text includes the line break, so the last figure has to match whole: a reputation
  // of 100 would not pass for 10. The rows also tie the numbers to the rules above, as basic
  // Premium gives 15 + 25 = 40 gold.
  for (const Case c : {Case{"en advanced 2 9", "reward: gold 3, silver 270, fuel 250, reputation 10\n"},
                       Case{"ger advanced 5 9", "reward: gold 33, silver 200, fuel 250, reputation 10\n"},
                       Case{"us basic 5 9", "reward: gold 40, silver 0, fuel 0, reputation 0\n"}}) {
    std::string out;
    ASSERT_TRUE(runGame(std::string("--print-mission ") + c.args, "print", out)) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.line), std::string::npos) << c.args << "\n" << out;
  }
}

// The balloon mission of the basic career won in the game: its success window shows the record's
// gold and the secondary gold (no enemy was left), with the lines of advanced mode hidden and
// the labels translated.
TEST(MissionRewards, SuccessWindowOfTheMissionScene) {
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path dump = bin / "artifacts" / ("mission_rewards_window_" + std::to_string(getpid()) + ".tree");
  // A dump left by an earlier process with the same id would otherwise be read as this run's
  // result.
  fs::remove(dump);
  const std::string fixtures = std::string(AERODROME_FIXTURES_DIR) + "/missions/";
  std::string log;
  ASSERT_TRUE(runGame("--headless --fixed-step --mission-record '" + fixtures + "balloon.mission.json' --script '" +
                          fixtures + "win.script' --frames 597 --dump-tree '" + dump.string() + "'",
                      "window", log))
      << log;
  const auto tree = widgetsrun::parseDump(readText(dump));
  const std::string base = "MUI_Camera/SuccessWindow/NormalMode/Line";
  struct Line {
    int i;
    bool shown;
    const char* label;
    const char* value;
  };
  for (const Line l : {Line{0, true, "Gold", "2"}, Line{1, false, nullptr, nullptr}, Line{3, false, nullptr, nullptr},
                       Line{4, true, "Secondary objective", "5"}, Line{6, true, "Hardcore mode", "0"},
                       Line{7, true, "Premium mission", "0"}, Line{8, false, nullptr, nullptr}}) {
    const std::string n = std::to_string(l.i);
    const std::string path = base + n;
    const auto* line = widgetsrun::findPath(tree, path);
    const auto* label = widgetsrun::findPath(tree, fmt::format("{}/Label{}", path, n));
    const auto* value = widgetsrun::findPath(tree, fmt::format("{}/Reward{}", path, n));
    // Stops here when a path is not in the dump, since the checks below follow all three pointers.
    ASSERT_TRUE(line && label && value) << n;
    EXPECT_EQ(line->active, l.shown) << n;
    // Hidden lines carry null instead of expected texts, so they must not reach the comparisons
    // below.
    if (!l.shown) continue;
    EXPECT_EQ(label->text, l.label) << n;
    EXPECT_EQ(value->text, l.value) << n;
  }
  const auto* community = widgetsrun::findPath(tree, "MUI_Camera/SuccessWindow/CommunityMode");
  const auto* info = widgetsrun::findPath(tree, "MUI_Camera/SuccessWindow/CommunityInfo");
  ASSERT_TRUE(community && info);
  EXPECT_FALSE(community->active);
  EXPECT_FALSE(info->active);
}
