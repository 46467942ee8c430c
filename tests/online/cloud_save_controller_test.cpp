// The cloud controller: its upload policy (who may upload, when the local saves count as newer
// than the account's cloud copy, the minimum delay and its two resets, one store at a time), the
// first-start decision, the background login with its time-out and what a received cloud copy
// leads to, the screen handlers and the session's copy after a store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/daily_reward.hpp"
#include "core/premium.hpp"
#include "core/save_wrapper.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/world.hpp"
#include "online/cloud_save_controller.hpp"
#include "online/cloud_save_game.hpp"
#include "online/cloud_save_save_requests.hpp"
#include "online/cloud_save_store_login.hpp"
#include "online/cloud_save_user_session.hpp"
#include "online/cloud_screen_frame.hpp"
#include "online/cloud_screen_login.hpp"
#include "online/cloud_screen_menu.hpp"
#include "tests/core/career_fixture.hpp"
#include "tests/online/cloud_game_double.hpp"
#include "tests/online/cloud_request_support.hpp"
#include "tests/online/session_test_support.hpp"

namespace {

using careertest::CareerTest;
using sessiontest::logIn;

std::size_t actions(eng::TestEngine& e, const std::string& action) {
  std::size_t n = 0;
  for (const auto& r : e.http().requests())
    for (const auto& [k, v] : r.fields)
      if (k == "Action" && v == action) ++n;
  return n;
}

// ---- the upload policy, against the real career ----

class ControllerTest : public CareerTest {
 protected:
  ControllerTest() {
    reset();
    eng::SceneObject::create("game")->addComponent<CloudSave_Game>();
    Player::LoadCommon();
    newCareer(eNation::en, true);
    Player::Save();
    e.http().reply("/Game/Server.php", eng::FakeReply{"<SAVE_OK>"});
  }
  ~ControllerTest() override { reset(); }
  static void reset() {
    SaveWrapper::resetStatics();
    Premium::resetStatics();
    CloudSave_UserSession::resetStatics();
    CloudSave_Controller::resetStatics();
    CloudSave_GameInterface::resetStatics();
  }
  std::size_t sends() { return actions(e, "StoreGameSaveV2"); }
  // Lets a running store reach its reply.
  void settle() {
    (void)e.stepUntil([] { return !CloudSave_Controller::instance->backgroundStoreCoroutine; }, 20);
  }
};

TEST_F(ControllerTest, InstanceIsCreatedOnceAndKept) {
  EXPECT_FALSE(CloudSave_Controller::instance);
  CloudSave_Controller& c = CloudSave_Controller::Instance();
  EXPECT_EQ(c.object().name(), "CloudSave_Controller");
  EXPECT_EQ(&CloudSave_Controller::Instance(), &c);
  // A second controller (the cloud scene opened again) removes itself.
  auto* copy = eng::SceneObject::create("copy")->addComponent<CloudSave_Controller>();
  EXPECT_TRUE(copy->destroyingUnwantedThis);
  e.step();
  EXPECT_EQ(CloudSave_Controller::instance.get(), &c);
}

TEST_F(ControllerTest, NobodyLoggedInUploadsNothing) {
  CloudSave_Controller& c = CloudSave_Controller::Instance();
  c.TrySendChangedLocalSave();
  c.TrySendDeletedSave();
  e.stepFrames(3);
  EXPECT_EQ(sends(), 0u);
  EXPECT_FALSE(c.lastStoreTimeValid);
}

TEST_F(ControllerTest, MinimumDelayHoldsBackUntilItPassesOrIsReset) {
  logIn();
  CloudSave_UserSession::minimumDelayBetweenSavesInMinutes = 2;
  CloudSave_Controller& c = CloudSave_Controller::Instance();
  c.TrySendChangedLocalSave();
  settle();
  EXPECT_EQ(sends(), 1u);
  EXPECT_TRUE(c.lastStoreTimeValid);
  EXPECT_TRUE(e.log().contains("CloudSave: background store ended result=1"));

  // The stored set is now the known cloud copy: a change makes the local set newer again.
  Player::AddGold(1);
  Player::Save();
  e.clock().advanceSeconds(119);
  c.TrySendChangedLocalSave();
  settle();
  EXPECT_EQ(sends(), 1u) << "less than two minutes since the last store";

  e.clock().advanceSeconds(2);
  c.TrySendChangedLocalSave();
  settle();
  EXPECT_EQ(sends(), 2u);

  // Right after a reset the delay does not hold: the important-change path uploads at once.
  e.clock().advanceSeconds(1);
  Player::AddGold(3);
  Player::SaveImmediatelyAfterImportantChange();
  settle();
  EXPECT_EQ(sends(), 3u);
  Player::AddGold(3);
  Player::Save();
  c.TrySendChangedLocalSave();
  settle();
  EXPECT_EQ(sends(), 3u) << "the important-change upload counts as the last store";
}

TEST_F(ControllerTest, KnownCloudCopyMustBeOlder) {
  logIn();
  CloudSave_Controller& c = CloudSave_Controller::Instance();
  // The cloud holds exactly the local saves: nothing to send.
  CloudSave_UserSession::cloudSaveReceived = true;
  CloudSave_UserSession::cloudSaves = Player::ExportCloudSave();
  c.TrySendChangedLocalSave();
  e.stepFrames(2);
  EXPECT_EQ(sends(), 0u);
  EXPECT_FALSE(c.lastStoreTimeValid) << "a refused upload is no attempt";

  // A save-relevant change makes the local set newer.
  Player::AddGold(1);
  Player::Save();
  c.TrySendChangedLocalSave();
  settle();
  EXPECT_EQ(sends(), 1u);
}

TEST_F(ControllerTest, DeletedSaveGoesAtOnceAndIsNoStoreTime) {
  logIn();
  CloudSave_Controller& c = CloudSave_Controller::Instance();
  c.TrySendChangedLocalSave();
  settle();
  const eng::DateTime first = c.lastStoreTime;
  e.clock().advanceSeconds(5);
  c.TrySendDeletedSave();
  settle();
  EXPECT_EQ(sends(), 2u) << "no delay and no comparison";
  EXPECT_EQ(eng::secondsSinceEpoch(c.lastStoreTime), eng::secondsSinceEpoch(first));
}

TEST_F(ControllerTest, OneStoreAtATimeAndTheWaitingOneIsMadeAfresh) {
  logIn();
  e.http().reply("/Game/Server.php", eng::FakeReply{"<SAVE_OK>", {}, 200, 5});
  CloudSave_Controller& c = CloudSave_Controller::Instance();
  c.TrySendDeletedSave();
  e.step();
  Player::AddGold(2);
  Player::Save();
  c.TrySendDeletedSave();  // asked while the first one runs: it waits
  e.step();
  EXPECT_EQ(sends(), 1u);
  EXPECT_TRUE(c.backgroundStorePending);
  (void)e.stepUntil([&] { return sends() == 2; }, 30);
  EXPECT_EQ(sends(), 2u) << "the waiting store goes once the first one ended";
  settle();
  // What went up second is the set as it was when it was sent, with the later gold.
  EXPECT_EQ(CloudSave_UserSession::cloudSaves.GetSave("gameplay"), Player::ExportCloudSave().GetSave("gameplay"));
}

TEST_F(ControllerTest, StoreTimesOutAfterFifteenSecondsOfGameTime) {
  logIn();
  e.http().reply("/Game/Server.php", eng::FakeReply{"<SAVE_OK>", {}, 200, 100000});
  CloudSave_Controller& c = CloudSave_Controller::Instance();
  c.TrySendChangedLocalSave();
  e.stepSeconds(14.5);
  EXPECT_TRUE(c.backgroundStoreCoroutine);
  e.stepSeconds(1);
  EXPECT_FALSE(c.backgroundStoreCoroutine);
  EXPECT_TRUE(e.log().contains("CloudSave: background store timed out"));
  EXPECT_FALSE(CloudSave_UserSession::cloudSaveReceived) << "a store that never answered changes nothing";
}

TEST_F(ControllerTest, StoreKeepsTheServersPropertiesOfSavesStoredAgain) {
  CloudSave_Controller& c = CloudSave_Controller::Instance();
  CloudSave_Saves old;
  old.AddSave("gameplay", "g1", {{"rating_avrg", "4"}, {"mine", "old"}});
  old.AddSave("Custom_7", "c7", {{"totalgames_cnt", "12"}});
  old.AddSave("gone", "x", {{"k", "v"}});
  CloudSave_UserSession::cloudSaves = old;
  CloudSave_Saves sent;
  sent.AddSave("GAMEPLAY", "g2", {{"mine", "new"}});
  sent.AddSave("Custom_7", "c7b");
  c.OnSendSaveToCloud(nullptr, sent);
  const CloudSave_Saves& now = CloudSave_UserSession::cloudSaves;
  EXPECT_TRUE(CloudSave_UserSession::cloudSaveReceived);
  EXPECT_FALSE(now.HaveSave("gone"));
  EXPECT_EQ(now.GetSave("gameplay"), "g2");
  const CloudSave_Properties expectGameplay{{"mine", "new"}, {"rating_avrg", "4"}};
  EXPECT_EQ(now.GetSaveProperties(std::string_view("gameplay")), expectGameplay);
  const CloudSave_Properties expectCustom{{"totalgames_cnt", "12"}};
  EXPECT_EQ(now.GetSaveProperties(std::string_view("Custom_7")), expectCustom);
}

// ---- the cloud scene's decisions, against a game double ----

using cloudtest::GameDouble;

class CloudSceneTest : public ::testing::Test {
 protected:
  CloudSceneTest() {
    reset();
    game = makeGame();
    auto* line = eng::SceneObject::create("status");
    line->addComponent<eng::TextMesh>();
    game->statusLine = line;
  }
  ~CloudSceneTest() override { reset(); }
  static void reset() {
    CloudSave_UserSession::resetStatics();
    CloudSave_Controller::resetStatics();
    CloudSave_GameInterface::resetStatics();
    CloudSave_ServerCoroutine_Login::resetStatics();
  }
  // The device holds "A:1"; texts come back as their keys.
  static GameDouble* makeGame() {
    auto* g = eng::SceneObject::create("game")->addComponent<GameDouble>();
    g->local = cloudtest::saves("A:1");
    g->bracketUnknownKeys = false;
    return g;
  }
  template <class T>
  T* screen(const char* name) {
    // Hidden until the controller shows it: a screen wakes with the fields the test gave it.
    auto* o = eng::SceneObject::create(name);
    o->setActive(false);
    return o->addComponent<T>();
  }
  // The cloud scene's controller with its screens (no fields on the screens: what the
  // controller decides is which one it shows).
  CloudSave_Controller& openScene() {
    auto* o = eng::SceneObject::create("CloudSave_Controller");
    o->setActive(false);
    auto* c = o->addComponent<CloudSave_Controller>();
    c->cloudInfoScreen = screen<CloudSave_Screen_CloudInfo>("CloudInfo");
    c->cloudInfoScreenLogin = screen<CloudSave_Screen_CloudInfo>("CloudInfoLogin");
    c->loginScreen = screen<CloudSave_Screen_Login>("Login");
    // The manual instance is the one with a caption on its confirm button.
    auto* caption = eng::SceneObject::create("Caption");
    c->loginScreen->loginButtonText = caption->addComponent<eng::TextMesh>();
    c->autoLoginScreen = screen<CloudSave_Screen_Login>("AutoLogin");
    c->menuScreen = screen<CloudSave_Screen_Menu>("Menu");
    c->messageScreen = screen<CloudSave_Screen_Message>("Message");
    c->termsOfUseScreen = screen<CloudSave_Screen_TermsOfUse>("Terms");
    o->setActive(true);  // wakes: the first screen is decided now
    return *c;
  }
  [[nodiscard]] std::string shown() const {
    CloudSave_Controller* c = CloudSave_Controller::instance.get();
    if (c == nullptr || !c->currentScreen) return game->count("main menu") > 0 ? "menu scene" : "none";
    return c->currentScreen->object().name();
  }
  std::string status() const { return game->statusLine->getComponent<eng::TextMesh>()->text(); }
  void store(const char* k, const std::string& v) { CloudSave_StoreLogin::SetString(k, v); }

  eng::TestEngine e;
  GameDouble* game = nullptr;
};

TEST_F(CloudSceneTest, FirstStartDecidesBetweenMenuBackgroundLoginAndAScreen) {
  struct Case {
    const char* what;
    const char* stamp;  // "" none, "today", "yesterday"
    bool email, password;
    int openSettings, infoCount;
    const char* expect;
    bool backgroundLogin;
  };
  const std::vector<Case> cases{
      {"first start ever", "", false, false, 0, 0, "menu scene", false},
      {"same day, never logged in", "today", false, false, 0, 0, "menu scene", false},
      {"same day, e-mail kept after a logout", "today", true, false, 0, 0, "Login", false},
      {"later day, nothing stored", "yesterday", false, false, 0, 0, "CloudInfo", false},
      {"later day, information left twice", "yesterday", false, false, 0, 2, "menu scene", false},
      {"later day, stored login", "yesterday", true, true, 0, 0, "menu scene", true},
      {"same day, stored login", "today", true, true, 0, 0, "menu scene", true},
      {"restart after a display change", "yesterday", false, false, 1, 0, "menu scene", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    game = makeGame();
    e.encryptedPrefs().deleteAll();
    e.plainPrefs().deleteAll();
    const eng::DateTime now = eng::LocalClock::get().now();
    if (std::string(c.stamp) == "today") store("CloudSave_FirstTime", DailyReward::ToSortable(now));
    if (std::string(c.stamp) == "yesterday") {
      eng::DateTime y = now;
      y.day = now.day - 1;
      store("CloudSave_FirstTime", DailyReward::ToSortable(y));
    }
    if (c.email) store("CloudSave_email", "a@b.cd");
    if (c.password) store("CloudSave_password", std::string(32, 'a'));
    if (c.openSettings != 0) eng::prefs::plain().setInt("OpenSettingsOnStart", c.openSettings);
    if (c.infoCount != 0) CloudSave_StoreLogin::SetInt("CloudInfoScreenCount", c.infoCount);
    e.http().reply("/Game/Server.php", eng::FakeReply{"<NO_SAVE>", {}, 200, 5});
    CloudSave_Controller& ctl = openScene();
    EXPECT_EQ(shown(), c.expect);
    EXPECT_EQ(ctl.IsLoggingIn(), c.backgroundLogin);
    EXPECT_FALSE(CloudSave_StoreLogin::GetString("CloudSave_FirstTime").empty()) << "the stamp is written";
    e.stepFrames(2);
    CloudSave_Controller::instance->object().setActive(false);
    eng::destroy(&CloudSave_Controller::instance->object());
    e.step();
  }
}

TEST_F(CloudSceneTest, BackgroundLoginTimesOutAfterTenSecondsWithThePrefixedText) {
  e.http().reply("/Game/Server.php", eng::FakeReply{"<LOGIN_OK>", {}, 200, 100000});
  store("CloudSave_FirstTime", "2020-01-01T00:00:00");
  store("CloudSave_email", "a@b.cd");
  store("CloudSave_password", std::string(32, 'a'));
  CloudSave_Controller& c = openScene();
  EXPECT_TRUE(c.IsLoggingIn());
  EXPECT_TRUE(CloudSave_Controller::IsAnyLoggingIn());
  c.statusLineObject = game->statusLine;
  e.stepSeconds(9.8);
  EXPECT_TRUE(c.IsLoggingIn());
  e.stepSeconds(0.4);
  EXPECT_FALSE(c.IsLoggingIn());
  EXPECT_EQ(status(), "tCloudMainMenuMessagePrefix tCloudErrorConnectionTimeout");
  EXPECT_TRUE(e.log().contains("CloudSave: background login timed out"));
  EXPECT_FALSE(CloudSave_UserSession::IsLoggedIn());
}

TEST_F(CloudSceneTest, ACloudCopyFromTheBackgroundLoginIsImportedSentOrShownAsConflict) {
  // The device holds "A:1".
  struct Case {
    const char* cloud;
    int imports, stores, boxes;
  };
  for (const Case& k : {Case{"A:2", 1, 0, 0}, Case{"A:0", 0, 1, 0}, Case{"B:1", 0, 0, 1}, Case{"A:1", 0, 0, 0}}) {
    SCOPED_TRACE(k.cloud);
    reset();
    e.encryptedPrefs().deleteAll();
    game = makeGame();
    const std::size_t storesBefore = actions(e, "StoreGameSaveV2");
    e.http().reply("/Game/Server.php",
                   eng::FakeReply{"<LOGIN_OK><ACCOUNT_ID=5>" + cloudtest::block("gameplay", k.cloud), {}, 200, 2});
    store("CloudSave_FirstTime", "2020-01-01T00:00:00");
    store("CloudSave_email", "a@b.cd");
    store("CloudSave_password", std::string(32, 'a'));
    CloudSave_Controller& c = openScene();
    // The cloud scene is left for the menu: the controller serves in the background now.
    c.loginScreen = nullptr;
    (void)e.stepUntil([&] { return !c.IsLoggingIn(); }, 20);
    e.http().reply("/Game/Server.php", eng::FakeReply{"<SAVE_OK>"});
    e.stepFrames(3);
    EXPECT_TRUE(e.log().contains("CloudSave: background login ended result=1"));
    EXPECT_EQ(CloudSave_UserSession::logged_email, "a@b.cd");
    EXPECT_EQ(CloudSave_UserSession::cloudSaves.GetSave("gameplay"), k.cloud);
    EXPECT_EQ(game->count("import"), k.imports);
    EXPECT_EQ(actions(e, "StoreGameSaveV2") - storesBefore, static_cast<std::size_t>(k.stores));
    EXPECT_EQ(game->count("conflict box"), k.boxes);
    eng::destroy(&c.object());
    e.step();
  }
}

TEST_F(CloudSceneTest, LaterVisitsShowTheScreenOfTheLoginStateAndTheHandlersLeadOn) {
  store("CloudSave_FirstTime", "2020-01-01T00:00:00");
  CloudSave_Controller& c = openScene();
  EXPECT_EQ(shown(), "CloudInfo");
  c.On_CloudInfo_No();
  EXPECT_EQ(CloudSave_StoreLogin::GetInt("CloudInfoScreenCount"), 1);
  EXPECT_EQ(game->count("main menu"), 1);

  // A later visit brings a new copy: the kept controller shows the manual login screen.
  auto* copyObject = eng::SceneObject::create("copy");
  copyObject->setActive(false);
  auto* copy = copyObject->addComponent<CloudSave_Controller>();
  copy->loginScreen = c.loginScreen;
  copy->menuScreen = c.menuScreen;
  copy->messageScreen = c.messageScreen;
  copyObject->setActive(true);
  EXPECT_TRUE(copy->destroyingUnwantedThis);
  e.step();
  EXPECT_EQ(shown(), "Login");

  // Logged in, the visit shows the cloud menu; logout keeps the e-mail and marks no auto-login.
  logIn();
  store("CloudSave_email", "pilot@example.org");
  store("CloudSave_password", std::string(32, 'b'));
  c.startFirtScreen = true;
  e.http().reply("/Game/Server.php", eng::FakeReply{"<NO_SAVE>"});
  e.step();
  EXPECT_EQ(shown(), "Menu");
  c.On_MenuScreen_Logout();
  EXPECT_EQ(shown(), "Login");
  EXPECT_FALSE(CloudSave_UserSession::IsLoggedIn());
  EXPECT_EQ(CloudSave_StoreLogin::GetString("CloudSave_email"), "pilot@example.org");
  EXPECT_FALSE(CloudSave_StoreLogin::HasKey("CloudSave_password"));
  EXPECT_EQ(CloudSave_StoreLogin::GetInt("CloudSave_noAutoLoginNextTime"), 1);

  // The next login leads to the cloud menu (not the main menu) and clears the mark.
  c.manualFirstLoginScreen = true;
  c.On_LoginScreen_LoggedIn();
  EXPECT_EQ(shown(), "Menu");
  EXPECT_FALSE(CloudSave_StoreLogin::HasKey("CloudSave_noAutoLoginNextTime"));
  // Without the mark a first manual login goes back to the main menu.
  c.manualFirstLoginScreen = true;
  c.On_LoginScreen_LoggedIn();
  EXPECT_EQ(game->count("main menu"), 2);
  EXPECT_FALSE(c.manualFirstLoginScreen);
}

TEST_F(CloudSceneTest, AConflictFoundByTheFirstManualLoginIsShownInTheMenuAFrameLater) {
  store("CloudSave_FirstTime", "2020-01-01T00:00:00");
  CloudSave_Controller& c = openScene();
  c.manualFirstLoginScreen = true;
  const CloudSave_Saves cloud = cloudtest::saves("B:1");  // another line than the device's
  c.OnReceivedCloudSave(c.loginScreen.get(), cloud, true);
  EXPECT_EQ(game->count("conflict box"), 0);
  EXPECT_TRUE(c.showConflictMessageAfterLoadLevel);
  e.step();
  EXPECT_EQ(game->count("conflict box"), 1);
  // From the cloud menu a received copy is only recorded.
  c.OnReceivedCloudSave(c.menuScreen.get(), cloud, true);
  EXPECT_EQ(game->count("conflict box"), 1);
}

TEST_F(CloudSceneTest, MessageScreenAnswersAfterShowingItsBackScreen) {
  store("CloudSave_FirstTime", "2020-01-01T00:00:00");
  CloudSave_Controller& c = openScene();
  std::vector<std::string> seen;
  c.ShowMessageScreen("q", true, c.loginScreen.get(), [&](bool yes) { seen.push_back(shown() + (yes ? "+" : "-")); });
  EXPECT_EQ(shown(), "Message");
  c.messageScreen->OnClickCancel();
  c.ShowMessageScreen("q", true, nullptr, [&](bool yes) { seen.push_back(shown() + (yes ? "+" : "-")); });
  c.messageScreen->OnClickOK();
  EXPECT_EQ(seen, (std::vector<std::string>{"Login-", "none+"}));
}

}  // namespace
