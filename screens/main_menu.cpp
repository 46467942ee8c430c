/*
 * Drives the menu by switching screen objects on and off and by handing delayed steps to tasks.
 * awake() publishes the instance and the promotion lookups, start() fills the texts and picks the
 * first screen, and update() polls for what arrives later: the configuration download, a cloud
 * login, a new language, a consent request. Button presses come in as messages bound by name at
 * the end. `loading` is set before a leaving task starts and is not cleared afterwards, so later
 * presses find the menu locked. One yes/no box has two users: a set `messageBoxCallback` takes the
 * answer, otherwise `deleteSaveStep` tells which warning was answered.
 */
#include "screens/main_menu.hpp"

#include <cmath>
#include <sstream>
#include <utility>

#include "ads/ads_manager.hpp"
#include "ads/games_promo_config.hpp"
#include "core/game_config.hpp"
#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "core/player.hpp"
#include "core/translate.hpp"
#include "core/trl.hpp"
#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/res/resources.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "online/cloud_save_config.hpp"
#include "online/cloud_save_controller.hpp"
#include "online/cloud_save_user_session.hpp"
#include "screens/fade.hpp"
#include "ui/controller_input.hpp"
#include "ui/mui_click.hpp"
#include "ui/mui_message.hpp"
#include "ui/mui_text.hpp"

namespace {

// Above 0 means the advanced mode, 0 the basic one. A missing key means that no mode was chosen
// yet, which OnStartGame() tells apart from a stored 0.
constexpr const char* kLastSelectedMode = "LastSelectedMode";
constexpr const char* kOpenSettingsOnStart = "OpenSettingsOnStart";

// ---- services this build does not have yet; each call site goes through one of these ----

// The promotion code's newsletter switch belongs to the community server client, which is not
// part of this build: the choice is logged and goes nowhere.
void SetNewsletterSettingVoid(bool on) {
  eng::log::warn("MainMenu - no community server in this build, newsletter setting {} not sent", on);
}

// The download of a newer table for a language the configuration lists is not part of this
// build's configuration: the built-in tables are used.
void CheckUpdateChangedLanguage(const std::string& lan) {
  eng::log::info("MainMenu - no language download in this build, keeping the built-in table of {}", lan);
}

// The consent window is not part of this build. False: nothing was opened and the caller keeps
// its screens; the request is logged once.
bool InitAdsConsentWindow(const std::function<void()>& onClose) {
  (void)onClose;
  // Logged once because update() asks again in each frame while a consent edit is waiting and the
  // main screen is up.
  eng::log::warnOnce("MainMenu.consent", "MainMenu - the consent window is not part of this build");
  return false;
}

// ---- small helpers ----

void show(const eng::Ref<eng::SceneObject>& o, bool shown) {
  // An unassigned or removed object is skipped, so callers can pass optional fields without a
  // check.
  if (eng::SceneObject* p = o.get()) p->setActive(shown);
}

bool shownInHierarchy(const eng::Ref<eng::SceneObject>& o) { return o && o->activeInHierarchy(); }

// TextChanged goes out only when the text's object is active in the hierarchy. A caller that needs
// the message must therefore show the object before it sets the text.
void setText(const eng::Ref<eng::TextMesh>& t, const std::string& text) {
  eng::TextMesh* m = t.get();
  if (!m) return;
  m->setText(text);
  if (m->object().activeInHierarchy()) eng::sendMessage(m->object(), mui_msg::TextChanged);
}

// The width a text takes on screen along its object's x axis.
float renderedWidth(const eng::TextMesh& t) { return t.textWidthOf(t.text()) * std::abs(t.transform().lossyScale().x); }

void flushStores() {
  // The two stores are saved independently: a failure of the first is logged and the second is
  // still tried, and neither failure stops the caller.
  if (!eng::prefs::encrypted().save()) eng::log::error("MainMenu - the encrypting preferences could not be written");
  if (!eng::prefs::plain().save()) eng::log::error("MainMenu - the plain preferences could not be written");
}

}  // namespace

// ---- lifecycle ------------------------------------------------------------------------------

void MainMenu::awake() {
  // The first menu keeps the slot; a second one created beside it does not replace it.
  if (!instance) instance = this;
  // The promotion code gets functions and not values, so the language and the configuration are
  // looked up when it calls them.
  GamesPromoConfig::Init(
      [] { return Trl::GetCurrentLanguageCode(); }, SetNewsletterSettingVoid,
      [](std::string_view key) { return GameConfig::GetConfigValue(key); },
      [](std::string_view prefix) { return GameConfig::GetConfigKeysAndValuesStartingWith(prefix); });
  // Seeds the remembered state together with the indicator, so update() touches the two objects
  // only after a real change of the login.
  lastCloudLogged = CloudSave_UserSession::IsLoggedIn();
  ShowCloudIndicator(lastCloudLogged);
  // The swap needs both buttons. With one of them missing, neither is touched, so the menu is not
  // left without its only community button.
  if (buttonCommunityPromo && buttonCommunityNormal) {
    const bool promo = GameConfig::HaveConfigValue("ShowCommunityPromoButton");
    show(buttonCommunityPromo, promo);
    show(buttonCommunityNormal, !promo);
  }
}

void MainMenu::onDestroy() {
  // Clears the slot only when it holds this menu, so removing a second menu leaves the registered
  // one in place.
  if (instance.get() == this) instance = nullptr;
}

void MainMenu::start() {
  BuildLanguageButtons();
  if (Platform::testVersionWithoutSaves()) setText(specialVersionInfo, "INTERNAL TESTING VERSION");
  // The notice stays hidden until update() has found both a newer version and a link for the
  // platform.
  if (updateAvailableInfo) updateAvailableInfo->object().setActive(false);
  checkUpdateAvailableInfo = true;
  show(testBuildText, false);
  FillVersionTexts();
  setText(versionInfo, VersionInformation(GameConfig::GetApplicationVersion()));

  eng::Prefs& plain = eng::prefs::plain();
  // This branch wins over a waiting consent edit. Nothing is lost by that, because update() opens
  // the consent window once the main screen is shown again.
  if (plain.getInt(kOpenSettingsOnStart, 0) > 0) {
    // A restart after a display change comes back to the settings it was made in.
    plain.deleteKey(kOpenSettingsOnStart);
    // Written at once, so the request counts for one start only; otherwise the next start could
    // open the settings again.
    if (!plain.save()) eng::log::error("MainMenu - the plain preferences could not be written");
    show(mainScreen, false);
    show(settingsScreen, true);
  } else if (AdsManager::IsWaitingForConsentEdit()) {
    OpenConsentWindow();
  }
}

void MainMenu::update() {
  // Waits for the configuration download, then clears the flag before looking at the result. The
  // check thus runs once per menu, whether or not a newer version turns up.
  if (checkUpdateAvailableInfo && GameConfig::isDownloadConnectionSucceeded) {
    checkUpdateAvailableInfo = false;
    if (!GameConfig::newerApplicationVersionAvailable.empty()) {
      std::string url;
      if (Platform::amazonAppstore())
        url = GameConfig::GetConfigValue("UpdatesLink_AmazonAppstore");
      else if (Platform::amazonUnderground())
        url = GameConfig::GetConfigValue("UpdatesLink_AmazonUnderground");
      else if (Platform::google())
        url = GameConfig::GetConfigValue("UpdatesLink_Google");
      // On a platform that matches none of the three stores `url` is still empty, and the notice
      // stays hidden.
      if (!url.empty() && updateAvailableInfo) {
        eng::SceneObject& o = updateAvailableInfo->object();
        updateAvailableInfo->setText(
            Trl::GetFormat("tAppUpdateAvailableInfo", GameConfig::newerApplicationVersionAvailable));
        o.setActive(true);
        eng::sendMessage(o, mui_msg::TextChanged);
        eng::sendMessage(o, mui_msg::SetUrl, url);
      }
    }
  }

  const bool logged = CloudSave_UserSession::IsLoggedIn();
  if (logged != lastCloudLogged) {
    lastCloudLogged = logged;
    ShowCloudIndicator(logged);
  }

  // Showing the notice hides the main screen, which makes this condition false in the following
  // frames, so the notice is not opened again and again.
  if (shownInHierarchy(mainScreen) && GameConfig::HaveNewLanguageInfo()) {
    setText(newLanguageChangeText, GameConfig::GetNewLanguageInfoMessage());
    show(mainScreen, false);
    show(newLanguageChangeScreen, true);
  }
  // Tested after the language notice on purpose: when that has just hidden the main screen, this
  // test fails and the two do not open in the same frame. The request waits until the main screen
  // is back.
  if (shownInHierarchy(mainScreen) && AdsManager::IsWaitingForConsentEdit()) OpenConsentWindow();
}

void MainMenu::ShowCloudIndicator(bool logged) {
  show(cloudLoggedOn, logged);
  show(cloudLoggedOff, !logged);
}

void MainMenu::OpenConsentWindow() {
  // The screens are hidden only when the window really opened, so that a build without it
  // keeps its menu usable.
  eng::Ref<MainMenu> self = this;
  // The closing function may run much later, so it captures a reference that it can test and not a
  // bare `this`; if the menu is gone by then, it does nothing.
  const bool opened = InitAdsConsentWindow([self] {
    if (self) show(self->mainScreen, true);
  });
  if (!opened) return;
  show(mainScreen, false);
  show(settingsScreen, false);
}

// ---- version texts --------------------------------------------------------------------------

void MainMenu::FillVersionTexts() {
  const std::string label = Trl::Get("tVerPrefix") + " " + GameConfig::GetApplicationVersion();
  for (std::size_t i = 0; i < versionTexts.size(); ++i) {
    eng::TextMesh* version = versionTexts[i].get();
    if (!version) continue;
    setText(versionTexts[i], label);
    // The underline list may be shorter than the label list; labels past its end simply get no
    // underline.
    if (i >= versionUnderscores.size()) continue;
    eng::TextMesh* line = versionUnderscores[i].get();
    if (!line || !line->object().activeInHierarchy()) continue;
    std::string underline = "_";
    // renderedWidth() measures the text the object holds, so each candidate must be set before it
    // is measured.
    line->setText(underline);
    const float wanted = renderedWidth(*version);
    // Adds underscores until the line is at least as wide as the label, 16 at most counting the
    // first. With a label 10 wide and underscores 3 wide, the widths go 3, 6, 9, 12 and the loop
    // stops at four.
    for (int extra = 0; extra < 15 && renderedWidth(*line) < wanted; ++extra) {
      underline += '_';
      line->setText(underline);
    }
    eng::sendMessage(line->object(), mui_msg::TextChanged);
  }
}

std::string MainMenu::VersionInformation(const std::string& version) {
  const std::string key = "tVersionInfo" + version;
  std::string text = Trl::Has(key) ? Trl::Get(key) : "Ver. " + version;
  // Line ends are unified first, because std::getline splits at "\n" only and would leave a "\r"
  // at the end of each line.
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
    text.replace(at, 2, "\n");
  std::string out;
  // A flag is used because testing `out` for emptiness would fail when the first kept line is
  // blank: its line break would be lost.
  bool first = true;
  std::istringstream lines(text);
  auto keep = [&](std::string_view line) {
    if (!first) out += '\n';
    out += line;
    first = false;
  };
  // A tag at the start of a line is cut off, and the line is dropped when its platform test fails.
  // "A\n<kbd>Keys\n<net>News" becomes "A\nKeys\nNews" with a keyboard and "A\nNews" without one.
  // `<net>` lines are kept on every platform, and the lengths 5 and 9 are those of the tags.
  for (std::string line; std::getline(lines, line);) {
    const std::string_view l = line;
    if (l.starts_with("<net>"))
      keep(l.substr(5));
    else if (l.starts_with("<kbd>")) {
      if (Platform::keyboardAvailable()) keep(l.substr(5));
    } else if (l.starts_with("<android>")) {
      if (Platform::android()) keep(l.substr(9));
    } else {
      keep(l);
    }
  }
  return out;
}

// ---- languages ------------------------------------------------------------------------------

void MainMenu::BuildLanguageButtons() {
  eng::SceneObject* tpl = langButtonTemplate.get();
  eng::SceneObject* markerDx = langButtonTemplateDx.get();
  eng::SceneObject* markerDy = langButtonTemplateDy.get();
  // All three objects are needed to lay out the grid. Without them the method returns before
  // changing anything, so the template stays as the scene has it.
  if (!tpl || !markerDx || !markerDy) {
    eng::log::error("MainMenu - the language button template or its markers are missing");
    return;
  }
  // Positions are taken in the template's parent, where the copies go.
  const eng::Vec3 origin = tpl->transform().localPosition();
  // The markers serve only as rulers: one gives the column step, the other the row step, and both
  // are hidden once measured.
  const float dx = markerDx->transform().localPosition().x - origin.x;
  const float dy = markerDy->transform().localPosition().y - origin.y;
  markerDx->setActive(false);
  markerDy->setActive(false);

  eng::World& world = eng::World::current();
  const std::vector<LocalizationInfo> languages = GameConfig::GetLocalizationsInfo();
  const int count = static_cast<int>(languages.size());
  eng::Vec3 pos = origin;
  for (int i = 0; i < count; ++i) {
    const LocalizationInfo& lan = languages[static_cast<std::size_t>(i)];
    eng::SceneObject* copy = world.instantiate(*tpl, tpl->transform().parent(), false);
    copy->setName(lan.languageCode);
    copy->transform().setLocalPosition(pos);
    copy->transform().setLocalRotation(tpl->transform().localRotation());
    if (auto* click = copy->getComponent<MUI_click_CallFunction_String>()) click->SetParam(lan.languageCode);
    eng::TextMesh* label = copy->getComponentInChildren<eng::TextMesh>(true);
    if (label) {
      label->setText(lan.name);
      if (copy->activeInHierarchy()) eng::sendMessage(label->object(), mui_msg::TextChanged);
    }
    for (eng::Transform* child : copy->transform().children()) {
      // The label is a child too and may have a renderer of its own, so it is passed over; the
      // first other child with a renderer is taken as the flag.
      if (label && &child->object() == &label->object()) continue;
      auto* flag = child->object().getComponent<eng::Renderer>();
      if (!flag) continue;
      const std::string path = "LanguageFlags/UI_languages_flags_" + lan.languageCode;
      eng::Resources* res = world.resources();
      // Cleared first so that a language without a flag material does not show the one copied from
      // the template.
      flag->setSharedMaterials({});
      if (res && res->exists<eng::Material>(path)) flag->setSharedMaterial(res->load<eng::Material>(path));
      break;
    }
    // Rows of three; a short last row is centred under the full rows above it.
    if ((i + 1) % 3 != 0) {
      pos.x += dx;
    } else {
      // `count - i - 1` buttons are left here. With 7 languages, after i = 5 one is left and moves
      // a full step to the middle column; with 8, two are left and start half a step in. Both rows
      // are then centred on origin.x + dx.
      pos.y += dy;
      pos.x = origin.x;
      if (count == i + 2)
        pos.x += dx;
      else if (count == i + 3)
        pos.x += dx / 2;
    }
  }
  // The first copy sits exactly where the template is, so the template has to go.
  tpl->setActive(false);
}

void MainMenu::SetLanguage(const std::string& lan) {
  // The table must be switched before the loop, since each text fetches its translation anew
  // there. The shadow is told after its text has changed, so that it follows the new wording.
  Trl::SetLanguage(lan);
  const std::vector<Translate*> texts = eng::World::current().findComponents<Translate>(true);
  for (Translate* t : texts) {
    t->TranslateText();
    if (auto* shadow = t->object().getComponent<MUI_CreateTextShadow>()) shadow->TextChanged();
  }
  eng::log::info("Set Language {}  tran len: {}", lan, texts.size());
  if (GameConfig::instance) CheckUpdateChangedLanguage(lan);
  ControllerInput::OnChangedLanguage();
}

void MainMenu::OnApplyNewLanguageChange() {
  if (GameConfig* config = GameConfig::instance.get()) config->OnApplyNewLanguageChange();
}

void MainMenu::UpdateCreditsText() {
  std::string text = Trl::Get("tCredits");
  if (Trl::Has("tCredits2")) text += "\n\n\n" + Trl::Get("tCredits2");
  setText(creditsText, text);
}

// ---- starting a game ------------------------------------------------------------------------

bool MainMenu::StartRefused() const { return loading || CloudSave_Controller::IsAnyLoggingIn(); }

void MainMenu::OnStartGame() {
  if (StartRefused()) return;
  eng::Prefs& plain = eng::prefs::plain();
  // The mode screen is skipped only when the setting allows it and a mode was stored. Without the
  // has() test, the default 0 would pass for a choice of the basic mode.
  if (!MUI_data::Get(eCheck::showSelectMode) && plain.has(kLastSelectedMode)) {
    Player::SetAdvancedMode(plain.getInt(kLastSelectedMode, 0) > 0);
    OnStartGameYielded();
    return;
  }
  show(mainScreen, false);
  auto fillCount = [](const eng::Ref<eng::TextMesh>& label, bool advanced) {
    eng::TextMesh* t = label.get();
    if (!t) return;
    // A mode without saves hides its label, so no "0" is shown.
    const int n = Player::GetNationSavesCount(advanced);
    t->object().setActive(n > 0);
    if (n > 0) setText(label, std::to_string(n));
  };
  fillCount(selectModeAdvancedSavesCount, true);
  fillCount(selectModeBasicSavesCount, false);
  show(selectModeScreen, true);
}

void MainMenu::OnStartGameMode(int advanced) {
  if (StartRefused()) return;
  eng::Prefs& plain = eng::prefs::plain();
  // Stored before the load starts, so the next OnStartGame() can go straight on with this mode.
  plain.setInt(kLastSelectedMode, advanced);
  if (!plain.save()) eng::log::error("MainMenu - the plain preferences could not be written");
  Player::SetAdvancedMode(advanced > 0);
  OnStartGameYielded();
}

void MainMenu::OnStartGameModeConfirm() {
  if (StartRefused()) return;
  OnStartGameYielded();
}

void MainMenu::OnStartGameYielded() {
  // The start buttons all end here, and the flag is set before the task runs, so a second call in
  // the same frame cannot start a second load.
  if (loading) return;
  loading = true;
  startTask(LoadNationSceneTask(), "load");
}

eng::Task MainMenu::LoadNationSceneTask() {
  co_await eng::NextFrame{};
  (void)eng::World::current().requestSceneLoad("ChooseNation");
}

// `scene` is taken by value because the coroutine goes on after its caller has returned; a
// reference to the temporary string that OnCloud() passes would dangle after the wait.
eng::Task MainMenu::LoadSceneAfterFadeTask(std::string scene, float delay) {
  co_await eng::Seconds{delay};
  (void)eng::World::current().requestSceneLoad(scene);
}

void MainMenu::OnStartCommunity() {
  if (StartRefused()) return;
  // The community scene comes back to the menu by itself, so this load does not lock the menu.
  (void)eng::World::current().requestSceneLoad("communityMenu");
}

void MainMenu::OnCloud() {
  if (Platform::testVersionWithoutSaves() || StartRefused()) return;
  loading = true;
  // The load is requested after 0.3 s of a 0.35 s fade, so just before the ramp ends.
  Fade::Out(0.35f);
  startTask(LoadSceneAfterFadeTask(std::string(CloudSave_Config::cloudSaveSceneName), 0.3f), "load");
}

void MainMenu::OnCloudConflictLater() {
  if (eng::SceneObject* box = cloudConflictMessage.get()) box->setActive(false);
  if (eng::SceneObject* camera = eng::SceneObject::find("MUI_Camera"))
    (void)eng::sendMessage(*camera, "MUISetupHideAll", false);
}

void MainMenu::OnExit() {
  if (loading) return;
  loading = true;
  MUI_data::Save();
  Fade::Out(1);
  // Comes after MUI_data::Save(), so that whatever it puts into the preferences is written too,
  // and before the wait, so the data is stored before the quit is requested.
  flushStores();
  startTask(QuitAfterFadeTask(), "quit");
}

eng::Task MainMenu::QuitAfterFadeTask() {
  co_await eng::Seconds{0.99f};
  if (eng::Engine* e = eng::Engine::current()) e->requestQuit();
}

void MainMenu::SaveSettings() { MUI_data::Save(); }

// ---- the menu's yes/no box ------------------------------------------------------------------

bool MainMenu::ShowMessageBox(const std::string& msg, std::function<void(bool)> callback) {
  MainMenu* menu = instance.get();
  if (!menu) return false;
  show(menu->messageBoxWindow, true);
  setText(menu->messageBoxText, msg);
  // An earlier callback that is still unanswered is replaced here without being called.
  menu->messageBoxCallback = std::move(callback);
  return true;
}

void MainMenu::OnDeleteSave() { startTask(ShowDeleteMessage(1), "deleteMessage"); }

// Runs the two warnings: OnDeleteSave() starts step 1, a yes there starts step 2, and a yes to
// that deletes the saves. Step 1 has no wait and runs straight through.
eng::Task MainMenu::ShowDeleteMessage(int step) {
  show(mainScreen, false);
  if (step == 2) {
    // Nothing shows for a second, so that the second warning is not taken for the first.
    show(messageBoxWindow, false);
    co_await eng::Seconds{1};
  }
  // The box is shown before its text is set, because setText() sends TextChanged only to an active
  // object.
  show(messageBoxWindow, true);
  setText(messageBoxText,
          Trl::Get(step == 1 ? "tDeleteAllNationsSaveWarningInfo1_noIAP" : "tDeleteAllNationsSaveWarningInfo2"));
  // Set only now, after the wait, so the step matches the warning on screen when the answer comes.
  deleteSaveStep = step;
  co_return;
}

void MainMenu::OnMessageBoxYes() {
  if (messageBoxCallback) {
    show(messageBoxWindow, false);
    // The box is hidden and the member emptied before the call, so the callback may itself open
    // the box through ShowMessageBox() without its new callback being wiped afterwards.
    std::function<void(bool)> callback = std::exchange(messageBoxCallback, nullptr);
    callback(true);
    return;
  }
  // With step 0 and no callback, a yes changes nothing.
  if (deleteSaveStep == 1) {
    startTask(ShowDeleteMessage(2), "deleteMessage");
  } else if (deleteSaveStep == 2) {
    deleteSaveStep = 0;
    Player::DeleteAllSaves(true);
    show(messageBoxWindow, false);
    show(mainScreen, true);
  }
}

void MainMenu::OnMessageBoxNo() {
  show(messageBoxWindow, false);
  // For a box opened by ShowMessageBox() the main screen is left alone; what to show next is up to
  // the callback. Only the delete dialogue hid the main screen, so only its path brings it back.
  if (messageBoxCallback) {
    std::function<void(bool)> callback = std::exchange(messageBoxCallback, nullptr);
    callback(false);
    return;
  }
  // Forgets the step reached, so a new deletion begins again with the first warning.
  deleteSaveStep = 0;
  show(mainScreen, true);
}

// The answer travels back in `ret`, which both conditions write in either case. They are exact
// opposites, so exactly one of them holds on a given platform.
void MainMenu::Condition_IsQuarnel(ShowWhenScriptConditionResult& result) { result.ret = Platform::quarnel(); }
void MainMenu::Condition_IsNotQuarnel(ShowWhenScriptConditionResult& result) { result.ret = !Platform::quarnel(); }

// The strings are the names under which fields and operations are bound, so renaming a member in
// C++ alone leaves the binding as it is. Run-time state such as `loading` and `deleteSaveStep` is
// left out of the list.
ENG_REFLECT(MainMenu) {
  t.field("mainScreen", &MainMenu::mainScreen);
  t.field("selectModeScreen", &MainMenu::selectModeScreen);
  t.field("settingsScreen", &MainMenu::settingsScreen);
  t.field("newLanguageChangeScreen", &MainMenu::newLanguageChangeScreen);
  t.field("messageBoxWindow", &MainMenu::messageBoxWindow);
  t.field("selectModeAdvancedSavesCount", &MainMenu::selectModeAdvancedSavesCount);
  t.field("selectModeBasicSavesCount", &MainMenu::selectModeBasicSavesCount);
  t.field("versionTexts", &MainMenu::versionTexts);
  t.field("versionUnderscores", &MainMenu::versionUnderscores);
  t.field("versionInfo", &MainMenu::versionInfo);
  t.field("specialVersionInfo", &MainMenu::specialVersionInfo);
  t.field("updateAvailableInfo", &MainMenu::updateAvailableInfo);
  t.field("testBuildText", &MainMenu::testBuildText);
  t.field("newLanguageChangeText", &MainMenu::newLanguageChangeText);
  t.field("langButtonTemplate", &MainMenu::langButtonTemplate);
  t.field("langButtonTemplateDx", &MainMenu::langButtonTemplateDx);
  t.field("langButtonTemplateDy", &MainMenu::langButtonTemplateDy);
  t.field("creditsText", &MainMenu::creditsText);
  t.field("messageBoxText", &MainMenu::messageBoxText);
  t.field("cloudLoggedOn", &MainMenu::cloudLoggedOn);
  t.field("cloudLoggedOff", &MainMenu::cloudLoggedOff);
  t.field("cloudConflictMessage", &MainMenu::cloudConflictMessage);
  t.field("buttonCommunityPromo", &MainMenu::buttonCommunityPromo);
  t.field("buttonCommunityNormal", &MainMenu::buttonCommunityNormal);
  // Handlers differ in their parameter: OnStartGameMode takes a number, SetLanguage a language
  // code, the two conditions a result to fill in, the others nothing. A sender has to supply the
  // matching kind.
  t.message("OnStartGame", &MainMenu::OnStartGame);
  t.message("OnStartGameMode", &MainMenu::OnStartGameMode);
  t.message("OnStartGameModeConfirm", &MainMenu::OnStartGameModeConfirm);
  t.message("OnStartCommunity", &MainMenu::OnStartCommunity);
  t.message("OnCloud", &MainMenu::OnCloud);
  t.message("OnCloudConflictLater", &MainMenu::OnCloudConflictLater);
  t.message("OnExit", &MainMenu::OnExit);
  t.message("SaveSettings", &MainMenu::SaveSettings);
  t.message("SetLanguage", &MainMenu::SetLanguage);
  t.message("OnApplyNewLanguageChange", &MainMenu::OnApplyNewLanguageChange);
  t.message("UpdateCreditsText", &MainMenu::UpdateCreditsText);
  t.message("OnDeleteSave", &MainMenu::OnDeleteSave);
  t.message("OnMessageBoxYes", &MainMenu::OnMessageBoxYes);
  t.message("OnMessageBoxNo", &MainMenu::OnMessageBoxNo);
  t.message("Condition_IsQuarnel", &MainMenu::Condition_IsQuarnel);
  t.message("Condition_IsNotQuarnel", &MainMenu::Condition_IsNotQuarnel);
}
