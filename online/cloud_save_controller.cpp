/*
 * Chooses which cloud screen the player sees and runs the background login and store that keep the
 * local saves and the server's copy in step. One controller is kept across scenes, and a later
 * copy hands its screens to it in awake(). StartFirstScreen() picks the opening screen, the On_
 * methods react to the screens, and ShowScreen() swaps the current one. A background request ends
 * through OnEndCoroutine() or a time-out in update(), and both release it with the matching
 * EndBackground method. CloudSave_UserSession holds the last known cloud copy, against which local
 * saves are compared before an ordinary store.
 */
#include "online/cloud_save_controller.hpp"

#include <limits>
#include <optional>
#include <tuple>

#include "core/daily_reward.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/world.hpp"
#include "online/cloud_save_config.hpp"
#include "online/cloud_save_game_interface.hpp"
#include "online/cloud_save_save_requests.hpp"
#include "online/cloud_save_store_login.hpp"
#include "online/cloud_save_user_session.hpp"
#include "online/cloud_screen_frame.hpp"
#include "online/cloud_screen_login.hpp"
#include "online/cloud_screen_menu.hpp"
#include "ui/mui_message.hpp"
#include "ui/mui_util.hpp"

ENG_REFLECT(CloudSave_Controller) {
  t.field("cloudInfoScreen", &CloudSave_Controller::cloudInfoScreen);
  t.field("cloudInfoScreenLogin", &CloudSave_Controller::cloudInfoScreenLogin);
  t.field("loginScreen", &CloudSave_Controller::loginScreen);
  t.field("autoLoginScreen", &CloudSave_Controller::autoLoginScreen);
  t.field("menuScreen", &CloudSave_Controller::menuScreen);
  t.field("changePasswordScreen", &CloudSave_Controller::changePasswordScreen);
  t.field("resetPasswordScreen", &CloudSave_Controller::resetPasswordScreen);
  t.field("messageScreen", &CloudSave_Controller::messageScreen);
  t.field("settingsScreen", &CloudSave_Controller::settingsScreen);
  t.field("deleteAccountScreen", &CloudSave_Controller::deleteAccountScreen);
  t.field("termsOfUseScreen", &CloudSave_Controller::termsOfUseScreen);
  t.message("On_CloudInfo_Yes", &CloudSave_Controller::On_CloudInfo_Yes);
  t.message("On_CloudInfo_CloseToLogin", &CloudSave_Controller::On_CloudInfo_CloseToLogin);
  t.message("On_CloudInfo_No", &CloudSave_Controller::On_CloudInfo_No);
  t.message("On_CloudInfo_Back", &CloudSave_Controller::On_CloudInfo_Back);
  t.message("On_LoginScreen_Back", &CloudSave_Controller::On_LoginScreen_Back);
  t.message("On_LoginScreen_ShowInfo", &CloudSave_Controller::On_LoginScreen_ShowInfo);
  t.message("On_MenuScreen_Back", &CloudSave_Controller::On_MenuScreen_Back);
  t.message("On_MenuScreen_Settings", &CloudSave_Controller::On_MenuScreen_Settings);
  t.message("On_MenuScreen_SetPassword", &CloudSave_Controller::On_MenuScreen_SetPassword);
  t.message("On_MenuScreen_Logout", &CloudSave_Controller::On_MenuScreen_Logout);
}

namespace {

std::string key(std::string_view k) { return std::string(k); }

CloudSave_GameInterface* game() { return CloudSave_GameInterface::instance.get(); }

const char* compareName(CloudSave_GameInterface::CompareSaveResult r) {
  using R = CloudSave_GameInterface::CompareSaveResult;
  switch (r) {
    case R::Equal: return "Equal";
    case R::Better: return "Better";
    case R::Worse: return "Worse";
    case R::Conflict: return "Conflict";
  }
  return "?";
}

}  // namespace

// True only while a background login is held; a login made from one of the login screens does not
// count.
bool CloudSave_Controller::IsLoggingIn() const { return static_cast<bool>(backgroundLoginCoroutine); }

float CloudSave_Controller::GameTime() const { return static_cast<float>(eng::Time::time()); }

void CloudSave_Controller::awake() {
  sceneLoadedSubscription_ =
      eng::World::current().subscribeSceneLoaded([this](const std::string&) { OnSceneLoaded(); });
  // Copied into the object because Instance() clears the static flag again as soon as
  // addComponent() returns.
  createdOutsideCloudScene_ = creatingOutsideCloudScene_;
  // Read before the claim below, which can fill instance.
  const bool first = !instance;
  destroyingUnwantedThis = !eng::claimKeptInstance(instance, *this);
  if (destroyingUnwantedThis) {
    // The cloud scene was opened again and brought its own copy: the kept controller takes the
    // new scene's screens and shows the first screen of this visit on the next frame.
    CloudSave_Controller& kept = *instance;
    // The kept controller's references still point at the screens of the earlier visit, so each
    // one is replaced. A new screen field needs a line here as well as in Screens() and in the
    // reflected fields.
    kept.cloudInfoScreen = cloudInfoScreen;
    kept.cloudInfoScreenLogin = cloudInfoScreenLogin;
    kept.loginScreen = loginScreen;
    kept.autoLoginScreen = autoLoginScreen;
    kept.menuScreen = menuScreen;
    kept.changePasswordScreen = changePasswordScreen;
    kept.resetPasswordScreen = resetPasswordScreen;
    kept.messageScreen = messageScreen;
    kept.settingsScreen = settingsScreen;
    kept.deleteAccountScreen = deleteAccountScreen;
    kept.termsOfUseScreen = termsOfUseScreen;
    // A controller first made by Instance() has this flag set, and StartFirstScreen() would return
    // at once; from now on it has real screens to choose from.
    kept.createdOutsideCloudScene_ = false;
    kept.currentScreen = nullptr;
    kept.startFirtScreen = true;
    return;
  }
  if (first) StartFirstScreen();
}

void CloudSave_Controller::onDestroy() {
  // The subscribed lambda holds this, so it must not outlive the controller. The world may already
  // be gone at shutdown, hence the test; 0 stands for no subscription.
  if (sceneLoadedSubscription_ != 0 && eng::World::hasCurrent())
    eng::World::current().unsubscribeSceneLoaded(sceneLoadedSubscription_);
  sceneLoadedSubscription_ = 0;
  // A surplus copy that is being destroyed must leave the reference to the kept controller alone.
  if (instance.get() == this) instance = nullptr;
}

CloudSave_Controller& CloudSave_Controller::Instance() {
  if (!instance) {
    // Marked before it wakes (inside addComponent), so that it decides no first screen.
    creatingOutsideCloudScene_ = true;
    eng::SceneObject::create("CloudSave_Controller")->addComponent<CloudSave_Controller>();
    creatingOutsideCloudScene_ = false;
  }
  return *instance;
}

// Tells from the stored login alone, changing nothing, whether start-up has a reason to open the
// cloud scene. A complete login gives false, since it can be used in the background. An email key
// without a complete login gives true, which is the state a logout leaves. Otherwise the
// first-start stamp decides, and a missing or unreadable one gives false.
bool CloudSave_Controller::WillOpenCloudStorageScene() {
  const bool complete = !CloudSave_StoreLogin::GetString(key(prefsKeyEmail)).empty() &&
                        !CloudSave_StoreLogin::GetString(key(prefsKeyPassword)).empty();
  if (complete) return false;
  if (CloudSave_StoreLogin::HasKey(key(prefsKeyEmail))) return true;
  const std::optional<eng::DateTime> then =
      DailyReward::ParseSortable(CloudSave_StoreLogin::GetString(key(prefsKeyFirstTime)));
  if (!then) return false;
  const eng::DateTime now = eng::LocalClock::get().now();
  // Compares calendar dates, not elapsed time: a stamp of 3 March 23:50 is already an earlier day
  // at 00:10 on 4 March, twenty minutes later.
  return std::tie(then->year, then->month, then->day) < std::tie(now.year, now.month, now.day);
}

void CloudSave_Controller::BackToMainMenu() {
  manualFirstLoginScreen = false;
  if (CloudSave_GameInterface* g = game()) {
    g->BackToMainMenuScene();
    return;
  }
  // Without the game binding the way back is still the main menu.
  eng::log::warn("CloudSave - no game interface, loading \"menu\" directly");
  (void)eng::World::current().requestSceneLoad("menu");
}

// Leaves out screens the scene does not provide, so callers can use each entry without a null
// test.
std::vector<CloudSave_Screen*> CloudSave_Controller::Screens() const {
  std::vector<CloudSave_Screen*> all;
  for (CloudSave_Screen* s : std::initializer_list<CloudSave_Screen*>{
           cloudInfoScreen.get(), cloudInfoScreenLogin.get(), loginScreen.get(), autoLoginScreen.get(),
           menuScreen.get(), changePasswordScreen.get(), resetPasswordScreen.get(), messageScreen.get(),
           settingsScreen.get(), deleteAccountScreen.get(), termsOfUseScreen.get()})
    if (s != nullptr) all.push_back(s);
  return all;
}

// Picks the opening screen or goes on to the main menu. While firstRun is set, three cases lead to
// the main menu: a first day without an email key, a complete stored login, which is then tried in
// the background, and the OpenSettingsOnStart preference. In the other cases, and on later visits,
// a stored login or a repeated session login goes through the automatic login screen, a player
// without either gets the login or information screen, and one who is logged in gets the menu
// screen.
void CloudSave_Controller::StartFirstScreen() {
  // Returning here leaves firstRun set, so the start-up branch is still taken on the first visit
  // that has screens.
  if (createdOutsideCloudScene_ || !loginScreen) return;
  for (CloudSave_Screen* s : Screens()) s->object().setActive(false);
  currentScreen = nullptr;
  const bool stored = !CloudSave_StoreLogin::GetString(key(prefsKeyEmail)).empty() &&
                      !CloudSave_StoreLogin::GetString(key(prefsKeyPassword)).empty();
  bool manualFirstLogin = false;
  if (firstRun) {
    firstRun = false;
    const eng::DateTime now = eng::LocalClock::get().now();
    bool today = true;
    const std::string stamp = CloudSave_StoreLogin::GetString(key(prefsKeyFirstTime));
    // The first start writes the stamp and leaves today true. If the write fails, the next start
    // finds no stamp and counts as a first day again.
    if (stamp.empty()) {
      CloudSave_StoreLogin::SetString(key(prefsKeyFirstTime), DailyReward::ToSortable(now));
      if (!CloudSave_StoreLogin::Save()) eng::log::error("CloudSave - the first-start stamp could not be written");
    } else if (const std::optional<eng::DateTime> then = DailyReward::ParseSortable(stamp)) {
      const std::int64_t seconds = eng::secondsSinceEpoch(now) - eng::secondsSinceEpoch(*then);
      // Both tests are needed. From 22:00 on the 3rd to 01:00 on the 4th is only three hours, but
      // the day differs; from 3 March to 3 April the day number is equal, but far more than 24
      // hours have passed.
      today = seconds < 24 * 60 * 60 && then->day == now.day;
    } else {
      // An unreadable stamp counts as an earlier day: the player is not new on this device.
      eng::log::warn("CloudSave - unreadable first-start stamp: {}", stamp);
      today = false;
    }
    if (today && !CloudSave_StoreLogin::HasKey(key(prefsKeyEmail))) {
      BackToMainMenu();
      return;
    }
    if (stored) {
      CloudSave_GameInterface* g = game();
      auto* login = dynamic_cast<CloudSave_ServerCoroutine_Login*>(
          CloudSave_ServerCoroutine::Instantiate(CloudSave_ServerCoroutine::CoroutineType::Login, this, true));
      if (login != nullptr) {
        // The stored password is its digest, sent as it is.
        login->InitParams(false, CloudSave_StoreLogin::GetString(key(prefsKeyEmail)),
                          CloudSave_StoreLogin::GetString(key(prefsKeyPassword)), false,
                          g ? g->ExportGameSaves() : CloudSave_Saves{}, true);
        // Set before the task starts, because OnEndCoroutine() recognises the background login by
        // this reference and would ignore the end of an unknown request.
        backgroundLoginCoroutine = login;
        backgroundLoginStartTime = GameTime();
        (void)startTask(login->Run(), "backgroundLogin");
      }
      // The main menu opens without waiting for the reply; the result arrives later in
      // OnEndCoroutine(), or update() gives the login up.
      BackToMainMenu();
      return;
    }
    if (eng::prefs::plain().getInt("OpenSettingsOnStart", 0) >= 1) {
      BackToMainMenu();
      return;
    }
    // Marks a login offered by start-up and not opened by the player; after it
    // On_LoginScreen_LoggedIn() normally goes to the main menu instead of the cloud menu.
    manualFirstLogin = true;
  }
  if (CloudSave_GameInterface* g = game()) g->OnShowCloudScreens();
  // With everyCloudEnterLoginsToServer set, even a player who is logged in passes through the
  // automatic login on a visit.
  if (!CloudSave_UserSession::IsLoggedIn() || CloudSave_UserSession::everyCloudEnterLoginsToServer) {
    if (stored || CloudSave_UserSession::IsLoggedIn()) {
      ShowLoginScreen(true, manualFirstLogin);
      return;
    }
    manualFirstLoginScreen = manualFirstLogin;
    if (!manualFirstLogin || CloudSave_StoreLogin::HasKey(key(prefsKeyEmail))) {
      ShowScreen(loginScreen.get());
      return;
    }
    // On_CloudInfo_Back() adds one each time the information screen is left that way. With a count
    // of 0 or 1 the screen is shown here; from 2 on the player goes straight to the main menu.
    if (CloudSave_StoreLogin::GetInt(key(prefsKeyInfoScreenCount)) >= 2) {
      BackToMainMenu();
      return;
    }
    ShowScreen(cloudInfoScreen.get());
    return;
  }
  ShowScreen(menuScreen.get());
}

void CloudSave_Controller::update() {
  if (destroyingUnwantedThis) return;
  if (startFirtScreen) {
    startFirtScreen = false;
    StartFirstScreen();
  }
  // Raised by OnReceivedCloudSave() during a start-up login. It is lowered before the call, so one
  // conflict asks the question once.
  if (showConflictMessageAfterLoadLevel) {
    showConflictMessageAfterLoadLevel = false;
    ShowConflictMessage();
  }
  const float now = GameTime();
  // Measured in game time: a login started at 100 s is given up on the first frame after 110 s.
  if (backgroundLoginCoroutine &&
      now > backgroundLoginStartTime + static_cast<float>(CloudSave_Config::backgroundLoginTimeout)) {
    eng::log::info("CloudSave: background login timed out");
    EndBackgroundLogin();
    InfoMessage("tCloudErrorConnectionTimeout", true);
  }
  if (backgroundStoreCoroutine &&
      now > backgroundStoreStartTime + static_cast<float>(CloudSave_Config::backgroundStoreTimeout)) {
    eng::log::info("CloudSave: background store timed out");
    InfoMessage("tCloudErrorStoreTimeout", true);
    // Comes last because it may start the waiting store at once, with a new start time.
    EndBackgroundStore();
  }
}

void CloudSave_Controller::OnSceneLoaded() {
  // A surplus copy subscribes in awake() too, so it can be called here and must not touch the
  // status line or send saves.
  if (destroyingUnwantedThis || instance.get() != this) return;
  CloudSave_GameInterface* g = game();
  if (!g) return;
  // Fetched anew for each loaded scene. It may be null, in which case SetStatusLine() drops the
  // text.
  statusLineObject = g->GetCloudStatusLineObject();
  if (CloudSave_UserSession::IsLoggedIn())
    InfoMessage("tCloudLoggedAsInfo", CloudSave_UserSession::logged_email, false);
  else
    InfoMessage("tCloudNotLoggedInInfo", false);
  if (g->CanSendChangedLocalSaveInCurrentLevel()) TrySendChangedLocalSave();
}

// ---- screens ----

void CloudSave_Controller::ShowScreen(CloudSave_Screen* screen) {
  if (CloudSave_Screen* current = currentScreen.get()) current->DeactivateScreen();
  // Set before ActivateScreen(), so that if a screen opens another one while it activates, the
  // nested call deactivates the right screen. A null screen just leaves none current.
  currentScreen = screen;
  if (screen != nullptr) {
    eng::log::info("CloudSave: screen {}", screen->object().name());
    screen->ActivateScreen();
  }
}

void CloudSave_Controller::ShowLoginScreen(bool autoLogin, bool manualFirstLogin) {
  if (autoLogin) {
    // An automatic login drops the start-up mark whatever manualFirstLogin says, so its success
    // leads to the cloud menu.
    manualFirstLoginScreen = false;
    ShowScreen(autoLoginScreen.get());
  } else {
    manualFirstLoginScreen = manualFirstLogin;
    ShowScreen(loginScreen.get());
  }
}

void CloudSave_Controller::ShowMessageScreen(const std::string& text, bool warning, CloudSave_Screen* backToScreen,
                                             std::function<void(bool)> resultCallback) {
  ShowScreen(messageScreen.get());
  if (CloudSave_Screen_Message* m = messageScreen.get())
    m->Init(text, true, warning, backToScreen, std::move(resultCallback));
}

void CloudSave_Controller::ShowTermsOfUseScreen(const std::string& email, const std::string& password,
                                                bool newsletter) {
  ShowScreen(termsOfUseScreen.get());
  if (CloudSave_Screen_TermsOfUse* terms = termsOfUseScreen.get()) terms->Init(email, password, newsletter);
}

void CloudSave_Controller::ShowConflictMessage() {
  if (CloudSave_GameInterface* g = game()) (void)g->ShowCloudSavesConflictMessageBox();
}

void CloudSave_Controller::On_CloudInfo_Yes() { ShowScreen(loginScreen.get()); }
void CloudSave_Controller::On_CloudInfo_CloseToLogin() { ShowScreen(loginScreen.get()); }
void CloudSave_Controller::On_CloudInfo_No() { On_CloudInfo_Back(); }

void CloudSave_Controller::On_CloudInfo_Back() {
  const std::string counter = key(prefsKeyInfoScreenCount);
  const int count = CloudSave_StoreLogin::GetInt(counter);
  // Stops at the largest int, since adding one there would overflow.
  CloudSave_StoreLogin::SetInt(counter, count < std::numeric_limits<int>::max() ? count + 1 : count);
  if (!CloudSave_StoreLogin::Save()) eng::log::error("CloudSave - the information screen counter could not be written");
  BackToMainMenu();
}

void CloudSave_Controller::On_LoginScreen_Back() { BackToMainMenu(); }
void CloudSave_Controller::On_LoginScreen_ShowInfo() { ShowScreen(cloudInfoScreenLogin.get()); }

void CloudSave_Controller::On_LoginScreen_LoggedIn() {
  const std::string noAuto = key(prefsKeyNoAutologinNextTime);
  // The cloud menu follows unless this login was offered at start-up. A key left by a logout or a
  // deleted account also leads to the cloud menu, because the player was already using these
  // screens.
  if (!manualFirstLoginScreen || CloudSave_StoreLogin::HasKey(noAuto)) {
    ShowScreen(menuScreen.get());
  } else {
    BackToMainMenu();
  }
  // The key works for one login only, and it is deleted after the choice above has read it.
  if (CloudSave_StoreLogin::HasKey(noAuto)) {
    CloudSave_StoreLogin::DeleteKey(noAuto);
    if (!CloudSave_StoreLogin::Save()) eng::log::error("CloudSave - the stored login could not be written");
  }
}

void CloudSave_Controller::On_LoginScreen_FailedAutoLogin() {
  std::string text;
  bool warning = false;
  if (CloudSave_Screen_Login* autoScreen = autoLoginScreen.get()) {
    // Text and warning are copied before ShowScreen() deactivates the automatic screen, then shown
    // on the manual one, so the player still learns why the login failed.
    text = autoScreen->GetInfoMessageText();
    warning = autoScreen->GetInfoMessageWarning();
  }
  manualFirstLoginScreen = false;
  ShowScreen(loginScreen.get());
  if (CloudSave_Screen_Login* manual = loginScreen.get(); manual && manual->infoMessage)
    manual->SetInfoMessageText(text, warning);
}

void CloudSave_Controller::On_LoginScreen_ResetPassword() {
  // The reset-password screen comes with the account screens; without it no screen is shown.
  ShowScreen(resetPasswordScreen.get());
  if (resetPasswordScreen) mui::callOperation(*resetPasswordScreen, "SetBackToSettings", false);
}

void CloudSave_Controller::OnSelectScreen_ShowLogin(bool showRegister) {
  ShowScreen(loginScreen.get());
  if (CloudSave_Screen_Login* login = loginScreen.get()) {
    if (showRegister)
      login->OnClickSwitchRegister(false);
    else
      login->OnClickSwitchLogin(false);
  }
}

void CloudSave_Controller::On_MenuScreen_Back() { BackToMainMenu(); }
void CloudSave_Controller::On_MenuScreen_Settings() { ShowScreen(settingsScreen.get()); }
void CloudSave_Controller::On_ChangePasswordScreen_Back() { ShowScreen(settingsScreen.get()); }
void CloudSave_Controller::On_DeleteAccountScreen_Back() { ShowScreen(settingsScreen.get()); }
void CloudSave_Controller::On_MenuScreen_SetPassword() { ShowScreen(changePasswordScreen.get()); }
void CloudSave_Controller::On_SettingsScreen_ChangePassword() { ShowScreen(changePasswordScreen.get()); }

// Removes the password but keeps the email. The next start therefore finds no complete login,
// makes no background attempt, and can lead to the login screen because the email key exists.
void CloudSave_Controller::On_MenuScreen_Logout() {
  CloudSave_StoreLogin::SetInt(key(prefsKeyNoAutologinNextTime), 1);
  CloudSave_UserSession::clearUserAndSession();
  CloudSave_StoreLogin::DeleteKey(key(prefsKeyPassword));
  if (!CloudSave_StoreLogin::Save()) eng::log::error("CloudSave - the stored login could not be written");
  manualFirstLoginScreen = false;
  ShowScreen(loginScreen.get());
}

void CloudSave_Controller::On_SettingsScreen_Back() { ShowScreen(menuScreen.get()); }

void CloudSave_Controller::On_SettingsScreen_ResetPassword() {
  ShowScreen(resetPasswordScreen.get());
  if (resetPasswordScreen) mui::callOperation(*resetPasswordScreen, "SetBackToSettings", true);
}

void CloudSave_Controller::On_ResetPasswordScreen_Back(bool backToSettings) {
  ShowScreen(backToSettings ? settingsScreen.get() : static_cast<CloudSave_Screen*>(loginScreen.get()));
}

void CloudSave_Controller::On_SettingsScreen_DeleteAccount() { ShowScreen(deleteAccountScreen.get()); }

void CloudSave_Controller::On_DeleteAccountScreen_Deleted() {
  CloudSave_StoreLogin::SetInt(key(prefsKeyNoAutologinNextTime), 1);
  CloudSave_UserSession::clearUserAndSession();
  // Unlike a logout this forgets the email too, so the next start treats the device as one without
  // an account and goes by the first-start stamp.
  CloudSave_StoreLogin::DeleteKey(key(prefsKeyEmail));
  CloudSave_StoreLogin::DeleteKey(key(prefsKeyPassword));
  if (!CloudSave_StoreLogin::Save()) eng::log::error("CloudSave - the stored login could not be written");
  if (CloudSave_Screen_Message* m = messageScreen.get()) {
    manualFirstLoginScreen = false;
    ShowScreen(m);
    m->Init(CloudSave_Screen::TranslateText("tCloudInfoAccountDeleted"), false, false, loginScreen.get(), {});
  }
}

void CloudSave_Controller::On_MessageScreen_Closed(CloudSave_Screen* backToScreen,
                                                   const std::function<void(bool)>& resultCallback, bool result) {
  // The callback may start a new question that replaces the message screen's own: keep a copy.
  const std::function<void(bool)> callback = resultCallback;
  // The old screen returns before the callback runs; the other way round it would replace a
  // question that the callback had just opened.
  ShowScreen(backToScreen);
  if (callback) callback(result);
}

void CloudSave_Controller::On_TermsOfUseScreen_No() { ShowScreen(loginScreen.get()); }
void CloudSave_Controller::On_TermsOfUseScreen_Completed() { ShowScreen(loginScreen.get()); }

// ---- the session's cloud copy ----

void CloudSave_Controller::OnReceivedCloudSave(CloudSave_Screen* onScreen, const CloudSave_Saves& cloudSaves,
                                               bool compareAndImport) {
  CloudSave_UserSession::cloudSaveReceived = true;
  CloudSave_UserSession::cloudSaves.Copy(cloudSaves);
  // The session's copy is already updated at this point. With the menu screen open, or without
  // compareAndImport, nothing is compared and the local saves stay as they are.
  if (!compareAndImport || (onScreen != nullptr && onScreen == menuScreen.get())) return;
  CloudSave_GameInterface* g = game();
  if (!g) return;
  using R = CloudSave_GameInterface::CompareSaveResult;
  // The result describes the first argument, so Better means the cloud is ahead.
  // TrySendChangedLocalSave() passes the two the other way round, and there Better means the local
  // saves are ahead.
  const R r = g->CompareSave(CloudSave_UserSession::cloudSaves, g->ExportGameSaves());
  eng::log::info("CloudSave: received cloud saves compare={}", compareName(r));
  switch (r) {
    case R::Conflict:
      // These are the conditions under which On_LoginScreen_LoggedIn() goes to the main menu, so
      // the question is put off to a later update() instead of appearing during that change.
      if (onScreen != nullptr && onScreen == loginScreen.get() && manualFirstLoginScreen &&
          !CloudSave_StoreLogin::HasKey(key(prefsKeyNoAutologinNextTime)))
        showConflictMessageAfterLoadLevel = true;
      else
        ShowConflictMessage();
      break;
    // Only an attempt: the method still applies its own tests, among them the minimum delay and
    // the absence of a login screen.
    case R::Worse: TrySendChangedLocalSave(); break;
    case R::Better:
      if (!g->ImportGameSave(CloudSave_UserSession::cloudSaves))
        eng::log::error("CloudSave - the newer cloud copy was refused by the game; local saves kept");
      break;
    case R::Equal: break;
  }
}

// Takes the saves just sent as the new cloud copy, without loading them back. Properties known
// only from the former copy are carried over by save name; where both have a key, the value sent
// wins.
void CloudSave_Controller::OnSendSaveToCloud(CloudSave_Screen* onScreen, const CloudSave_Saves& localSaves) {
  (void)onScreen;
  CloudSave_UserSession::cloudSaveReceived = true;
  // A full copy is needed because the next statement overwrites the session's saves.
  const CloudSave_Saves old = CloudSave_UserSession::cloudSaves;
  CloudSave_UserSession::cloudSaves.Copy(localSaves);
  CloudSave_Saves& now = CloudSave_UserSession::cloudSaves;
  for (int i = 0; i < old.GetSavesCount(); ++i) {
    const std::string name = old.GetSaveName(i);
    // A save that is no longer in the sent set is gone from the cloud copy, so its old properties
    // are dropped with it.
    if (!now.HaveSave(name)) continue;
    CloudSave_Properties& props = now.GetSaveProperties(std::string_view(name));
    // Limits the search to the properties that were sent. With title sent and title and date in
    // the old copy, sent is 1: title is found and skipped, date is appended, and the result is
    // title, date.
    const std::size_t sent = props.size();
    for (const auto& [k, v] : old.GetSaveProperties(i)) {
      bool present = false;
      for (std::size_t j = 0; j < sent && !present; ++j) present = props[j].first == k;
      if (!present) props.emplace_back(k, v);
    }
  }
}

// ---- background requests ----

void CloudSave_Controller::TrySendChangedLocalSave() {
  // A present loginScreen means the account screens are loaded, and changed saves are not sent
  // from there; OnSceneLoaded() gives another chance in a later scene.
  if (!CloudSave_UserSession::IsLoggedIn() || loginScreen) return;
  CloudSave_GameInterface* g = game();
  if (!g) {
    eng::log::warn("CloudSave - no game interface, local saves not sent");
    return;
  }
  const CloudSave_Saves local = g->ExportGameSaves();
  // Without a received cloud copy there is nothing to compare with, so the saves are sent.
  // Otherwise Equal, Worse and Conflict all hold the store back, which keeps a newer or diverging
  // cloud copy from being overwritten.
  if (CloudSave_UserSession::cloudSaveReceived &&
      g->CompareSave(local, CloudSave_UserSession::cloudSaves) != CloudSave_GameInterface::CompareSaveResult::Better)
    return;
  if (lastStoreTimeValid) {
    const eng::DateTime now = eng::LocalClock::get().now();
    // The millisecond part may be negative and corrects the whole seconds: from 12:00:00.900 to
    // 12:01:00.100 gives 60000 - 800 = 59200 ms, just under one minute.
    const double ms =
        static_cast<double>(eng::secondsSinceEpoch(now) - eng::secondsSinceEpoch(lastStoreTime)) * 1000.0 +
        (now.millisecond - lastStoreTime.millisecond);
    if (ms / 60000.0 < CloudSave_UserSession::minimumDelayBetweenSavesInMinutes) return;
  }
  // Noted when the store starts, so a store that fails or times out also counts towards the delay.
  Instance().SetLastStoreTime();
  StartBackgroundStore(local);
}

// Sends without the comparison and the delay, since a set that has lost a save need not compare as
// Better and the deletion would not reach the server.
void CloudSave_Controller::TrySendDeletedSave() {
  if (!CloudSave_UserSession::IsLoggedIn()) return;
  if (CloudSave_GameInterface* g = game()) {
    // Needed only while a store is running: the new one then has to wait, and this flag makes
    // EndBackgroundStore() skip the comparison for it. An earlier forced request is not lost.
    forcedStorePending_ = backgroundStoreCoroutine ? true : forcedStorePending_;
    StartBackgroundStore(g->ExportGameSaves());
  }
}

void CloudSave_Controller::StartBackgroundStore(const CloudSave_Saves& local) {
  if (backgroundStoreCoroutine) {
    // One store at a time: this one waits for the running one, and is made afresh then.
    backgroundStorePending = true;
    return;
  }
  auto* store = dynamic_cast<CloudSave_ServerCoroutine_StoreGameSave*>(
      CloudSave_ServerCoroutine::Instantiate(CloudSave_ServerCoroutine::CoroutineType::StoreGameSave, this, true));
  if (store == nullptr) return;
  store->InitParams(local);
  backgroundStoreCoroutine = store;
  backgroundStoreStartTime = GameTime();
  (void)startTask(store->Run(), "backgroundStore");
}

// Destroys the request, so a caller that still needs its result or loaded saves must copy them
// first.
void CloudSave_Controller::EndBackgroundLogin() {
  if (CloudSave_ServerCoroutine_Login* login = backgroundLoginCoroutine.get()) login->Destroy();
  backgroundLoginCoroutine = nullptr;
  backgroundLoginStartTime = 0;
}

// Releases the running store and then makes up for any that waited. Several waiting requests
// become one, built from the saves as they are now; it is dropped if the player has logged out
// meanwhile.
void CloudSave_Controller::EndBackgroundStore() {
  if (CloudSave_ServerCoroutine_StoreGameSave* store = backgroundStoreCoroutine.get()) store->Destroy();
  backgroundStoreCoroutine = nullptr;
  backgroundStoreStartTime = 0;
  if (!backgroundStorePending) return;
  backgroundStorePending = false;
  const bool forced = forcedStorePending_;
  // Both marks are cleared before the new store starts, so a request made while that one runs can
  // set them again.
  forcedStorePending_ = false;
  CloudSave_GameInterface* g = game();
  if (!g || !CloudSave_UserSession::IsLoggedIn()) return;
  const CloudSave_Saves local = g->ExportGameSaves();
  if (!forced && CloudSave_UserSession::cloudSaveReceived &&
      g->CompareSave(local, CloudSave_UserSession::cloudSaves) != CloudSave_GameInterface::CompareSaveResult::Better)
    return;
  StartBackgroundStore(local);
}

void CloudSave_Controller::OnStartCoroutine(CloudSave_ServerCoroutine& coroutine) { (void)coroutine; }

void CloudSave_Controller::OnEndCoroutine(CloudSave_ServerCoroutine& coroutine) {
  // Requests are recognised by address. After a time-out the reference is null, so a late end
  // matches neither branch and changes nothing.
  if (&coroutine == backgroundLoginCoroutine.get()) {
    auto& login = static_cast<CloudSave_ServerCoroutine_Login&>(coroutine);
    const bool ok = login.GetResult();
    eng::log::info("CloudSave: background login ended result={}", ok ? 1 : 0);
    if (ok) {
      // The session takes the stored email and digest, the same entries the request was built from
      // in StartFirstScreen().
      CloudSave_UserSession::logged_email = CloudSave_StoreLogin::GetString(key(prefsKeyEmail));
      CloudSave_UserSession::logged_password = CloudSave_StoreLogin::GetString(key(prefsKeyPassword));
      InfoMessage("tCloudLoggedAsInfo", CloudSave_UserSession::logged_email, false);
    }
    const bool loaded = ok && login.GetLoadSaveResult();
    // Copied out because EndBackgroundLogin() destroys the request that holds the saves.
    const CloudSave_Saves cloud = loaded ? login.GetLoadedSaves() : CloudSave_Saves{};
    EndBackgroundLogin();
    if (loaded) OnReceivedCloudSave(nullptr, cloud, true);
    return;
  }
  if (&coroutine == backgroundStoreCoroutine.get()) {
    auto& store = static_cast<CloudSave_ServerCoroutine_StoreGameSave&>(coroutine);
    const bool ok = store.GetResult();
    eng::log::info("CloudSave: background store ended result={}", ok ? 1 : 0);
    if (ok) {
      // Must come before EndBackgroundStore(), which compares a waiting store with the session's
      // cloud copy; with the old copy there, saves just sent could look newer and be sent again.
      OnSendSaveToCloud(nullptr, store.GetStoringSaves());
      InfoMessage("tCloudLoggedAsInfo", CloudSave_UserSession::logged_email, false);
    }
    EndBackgroundStore();
  }
}

// ---- status line ----

void CloudSave_Controller::InfoMessage(const std::string& strMsg, bool warning) {
  (void)warning;  // the status line looks the same for warnings
  std::string t = CloudSave_Screen::TranslateTextWithErrorParse(strMsg);
  // Looks in the untranslated key, so the prefix does not depend on the language:
  // tCloudErrorStoreTimeout gets it, tCloudNotLoggedInInfo does not.
  if (strMsg.find("Error") != std::string::npos)
    t = CloudSave_Screen::TranslateText("tCloudMainMenuMessagePrefix") + " " + t;
  SetStatusLine(t);
}

void CloudSave_Controller::InfoMessage(const std::string& strMsg1, const std::string& strMsg2, bool warning) {
  (void)warning;
  std::string t = CloudSave_Screen::TranslateTextWithErrorParse(strMsg1) + " " +
                  CloudSave_Screen::TranslateTextWithErrorParse(strMsg2);
  // Only the first part decides on the prefix, so an email or other detail in the second cannot
  // bring it in.
  if (strMsg1.find("Error") != std::string::npos)
    t = CloudSave_Screen::TranslateText("tCloudMainMenuMessagePrefix") + " " + t;
  SetStatusLine(t);
}

void CloudSave_Controller::SetStatusLine(const std::string& t) {
  eng::SceneObject* line = statusLineObject.get();
  if (!line) return;
  auto* text = line->getComponent<eng::TextMesh>();
  if (!text) return;
  text->setText(t);
  // The text is set even on an inactive line, but the change message goes out only when the line
  // is active in the hierarchy.
  if (line->activeInHierarchy()) eng::sendMessage(*line, mui_msg::TextChanged);
}

// Lets the next changed save go out without the minimum delay. It does not create a controller
// when there is none, as a new one has no last store to forget.
void CloudSave_Controller::ResetLastSendTime() {
  if (instance) instance->lastStoreTimeValid = false;
}

void CloudSave_Controller::SetLastStoreTime() {
  lastStoreTime = eng::LocalClock::get().now();
  lastStoreTimeValid = true;
}
