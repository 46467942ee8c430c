// The main menu, the nation choice and the cloud controller's road from start-up to the menu.
#include "screens/main_menu.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ads_manager.hpp"
#include "ads/games_promo_config.hpp"
#include "core/achievements.hpp"
#include "core/game_config.hpp"
#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "core/player.hpp"
#include "core/save_wrapper.hpp"
#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "online/cloud_save_controller.hpp"
#include "online/cloud_save_game_interface.hpp"
#include "online/cloud_save_save_requests.hpp"
#include "online/cloud_save_user_session.hpp"
#include "online/cloud_screen_login.hpp"
#include "screens/fade.hpp"
#include "screens/select_nation_menu.hpp"
#include "ui/controller_input.hpp"
#include "ui/controller_selection_window.hpp"
#include "ui/mui_click.hpp"

namespace {

// A menu with every screen, the mode counts, the box, the indicator and a language template
// with a label and a flag; the markers sit one column (2 units) right and one row (1 unit) down.
constexpr const char* kMenu = R"({"objects":[
  {"id":1,"name":"Menu","components":[{"type":"MainMenu",
    "mainScreen":{"ref":10},"selectModeScreen":{"ref":11},"settingsScreen":{"ref":12},
    "newLanguageChangeScreen":{"ref":13},"messageBoxWindow":{"ref":14},
    "selectModeAdvancedSavesCount":{"ref":20,"component":"TextMesh"},
    "selectModeBasicSavesCount":{"ref":21,"component":"TextMesh"},
    "messageBoxText":{"ref":22,"component":"TextMesh"},
    "newLanguageChangeText":{"ref":23,"component":"TextMesh"},
    "langButtonTemplate":{"ref":30},"langButtonTemplateDx":{"ref":33},"langButtonTemplateDy":{"ref":34},
    "cloudLoggedOn":{"ref":40},"cloudLoggedOff":{"ref":41}}]},
  {"id":2,"name":"MUI_Camera","components":[{"type":"Fade","screen":{"ref":3,"component":"MeshRenderer"}}]},
  {"id":3,"name":"FadeScreen","parent":2,"active":false,"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer"}]},
  {"id":4,"name":"MENU","parent":2},
  {"id":5,"name":"Anchor lower left","parent":4},
  {"id":6,"name":"Cloud_Status_Text","parent":5,"components":[{"type":"TextMesh","text":""}]},
  {"id":10,"name":"Main"},
  {"id":11,"name":"Mode","active":false},
  {"id":12,"name":"Settings","active":false},
  {"id":13,"name":"NewLanguage","active":false},
  {"id":14,"name":"Box","active":false},
  {"id":20,"name":"AdvancedCount","parent":11,"components":[{"type":"TextMesh","text":"-"}]},
  {"id":21,"name":"BasicCount","parent":11,"components":[{"type":"TextMesh","text":"-"}]},
  {"id":22,"name":"BoxText","parent":14,"components":[{"type":"TextMesh","text":""}]},
  {"id":23,"name":"NewLanguageText","parent":13,"components":[{"type":"TextMesh","text":""}]},
  {"id":29,"name":"Languages","parent":10,"position":[-3,1,0]},
  {"id":30,"name":"LangTemplate","parent":29,"position":[0,0,5],"components":[
    {"type":"MUI_click_CallFunction_String","objectToCall":{"ref":1},"functionToCall":"SetLanguage"}]},
  {"id":31,"name":"Label","parent":30,"components":[{"type":"TextMesh","text":"?"}]},
  {"id":32,"name":"Flag","parent":30,"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer"}]},
  {"id":33,"name":"Dx","parent":29,"position":[2,0,5]},
  {"id":34,"name":"Dy","parent":29,"position":[0,-1,5]},
  {"id":40,"name":"CloudOn"},
  {"id":41,"name":"CloudOff"}]})";

// A scene with one plain object, used where a test only asks which scene got loaded and needs
// nothing inside it to run.
constexpr const char* kEmpty = R"({"objects":[{"id":1,"name":"Nothing"}]})";

// The configuration lines of the first n of eight languages.
std::string languagesConfig(int n) {
  // The table has eight entries and n is not checked against it, so callers must pass 0 to 8. With
  // n = 2 the text names EN and DE.
  static const char* codes[] = {"EN", "DE", "FR", "ES", "IT", "PL", "RU", "PT"};
  std::string s = "ConfigVersion=1\nApplicationVersion=1.2.3\n";
  // The line built for DE is "loc = locDE.txt 1.0.0 NameDE Switch?". The language tests rely on
  // its parts: the file name, the code DE and the caption NameDE that the button label must show.
  for (int i = 0; i < n; ++i) s += std::string("loc = loc") + codes[i] + ".txt 1.0.0 Name" + codes[i] + " Switch?\n";
  return s;
}

// The classes under test keep their state in statics, which outlive an engine and a scene. Tests
// that loop over cases call this at the start of a pass too. A class that gains static state
// belongs in this list, or one test's values can reach the next. Preferences are held by the
// engine, so loops that depend on a missing key delete it themselves.
void resetAll() {
  MainMenu::resetStatics();
  Player::resetStatics();
  SaveWrapper::resetStatics();
  MUI_data::resetStatics();
  Trl::resetStatics();
  GameConfig::resetStatics();
  GamesPromoConfig::resetStatics();
  Achievements::resetStatics();
  Fade::resetStatics();
  Platform::resetStatics();
  AdsManager::resetStatics();
  ControllerInput::resetStatics();
  CloudSave_Controller::resetStatics();
  CloudSave_GameInterface::resetStatics();
  CloudSave_UserSession::resetStatics();
}

// The fixture keeps one engine per test and feeds it scenes and configuration from memory. Derived
// fixtures register their own scene under a path already used here; base constructors run first,
// so the later registration is the one their tests see.
class MainMenuTest : public ::testing::Test {
 protected:
  // The member e is built before this body and destroyed after the destructor's body, so both
  // resets run while the engine exists.
  MainMenuTest() {
    resetAll();
    e.resources().registerMemory("Scenes/menu.scene.json", kMenu);
    // These are scenes that the menu's buttons can lead to. Empty versions let a test watch the
    // scene name change without starting the code of the real scene.
    for (const char* scene : {"ChooseNation", "communityMenu", "CloudSave", "Intro", "base"})
      e.resources().registerMemory(std::string("Scenes/") + scene + ".scene.json", kEmpty);
    e.resources().registerMemory("Localization/GameConfig.txt", languagesConfig(2));
  }
  ~MainMenuTest() override { resetAll(); }

  // Registers the configuration again, so that a test can choose the number of languages, then
  // loads the menu and runs one frame. A failed ASSERT leaves just this helper and not the calling
  // test, and menu then keeps its former value.
  void openMenu(int languages = 2) {
    e.resources().registerMemory("Localization/GameConfig.txt", languagesConfig(languages));
    ASSERT_TRUE(e.loadSceneNow("menu"));
    e.step();
    ASSERT_TRUE(MainMenu::instance);
    // A plain pointer into the loaded scene. It must not be used once another scene has replaced
    // the menu, which is why tests check the scene name or the statics after a load.
    menu = MainMenu::instance.get();
  }
  eng::SceneObject* find(const std::string& path) { return e.world().find(path); }
  // Reads the object's own flag and ignores its parents, so a child of a hidden screen can still
  // count as shown. An empty reference counts as not shown.
  bool shown(const eng::Ref<eng::SceneObject>& o) { return o && o->ownActive(); }
  std::string scene() { return e.world().sceneName(); }
  // The count of saves goes by the key, so an arbitrary non-empty value is enough. Storing the
  // same nation and mode twice writes one key and still counts as one save.
  static void storeNationSave(eNation n, bool advanced) {
    SaveWrapper::SetString(Player::GetSaveKey(n, advanced), "x");
  }

  eng::TestEngine e;
  MainMenu* menu = nullptr;
};

}  // namespace

// ---- starting a game ------------------------------------------------------------------------

TEST_F(MainMenuTest, StoredModeSkipsTheModeScreenOnlyWhenTheChoiceIsSwitchedOff) {
  openMenu();
  // Skipping the mode screen takes both this flag being off and a stored mode. The next test
  // covers the three combinations in which one of the two is missing.
  MUI_data::Set(eCheck::showSelectMode, false);
  // Mode 1 is the advanced game and 0 the basic one, as the flags checked after the presses show.
  e.plainPrefs().setInt("LastSelectedMode", 1);
  menu->OnStartGame();
  EXPECT_FALSE(shown(menu->selectModeScreen));
  EXPECT_TRUE(Player::advancedMode);
  EXPECT_TRUE(menu->loading);
  e.stepFrames(2);
  EXPECT_EQ(scene(), "ChooseNation") << "one frame, then the nation scene, without a fade";
  EXPECT_FALSE(Fade::IsFadingOut());
}

TEST_F(MainMenuTest, ModeScreenShowsTheSaveCountsAndHidesZero) {
  struct Case {
    bool showSelectMode;
    bool storedMode;
  };
  // The flag on (with or without a stored mode) and the flag off without a stored mode all
  // offer the choice.
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << "showSelectMode " << c.showSelectMode << " stored " << c.storedMode);
    resetAll();
    // The engine lives through all three passes, so a mode stored in the first pass would still be
    // there in the next ones.
    e.plainPrefs().deleteKey("LastSelectedMode");
    openMenu();
    // Two advanced saves and no basic one give a count to display and a count of zero in the same
    // pass.
    storeNationSave(eNation::us, true);
    storeNationSave(eNation::ger, true);
    MUI_data::Set(eCheck::showSelectMode, c.showSelectMode);
    if (c.storedMode) e.plainPrefs().setInt("LastSelectedMode", 0);
    menu->OnStartGame();
    EXPECT_FALSE(shown(menu->mainScreen));
    EXPECT_TRUE(shown(menu->selectModeScreen));
    // The count's own flag is checked, because the screen above it is shown in both cases and says
    // nothing about the zero.
    EXPECT_TRUE(menu->selectModeAdvancedSavesCount->object().ownActive());
    EXPECT_EQ(menu->selectModeAdvancedSavesCount->text(), "2");
    EXPECT_FALSE(menu->selectModeBasicSavesCount->object().ownActive()) << "a count of 0 is hidden";
    EXPECT_FALSE(menu->loading);
  }
}

TEST_F(MainMenuTest, ModeButtonStoresTheModeAndLoadsTheNationScene) {
  openMenu();
  menu->OnStartGame();
  menu->OnStartGameMode(0);
  // The default of -1 keeps "nothing stored" apart from mode 0, which is a valid answer.
  EXPECT_EQ(e.plainPrefs().getInt("LastSelectedMode", -1), 0);
  EXPECT_TRUE(Player::basicMode);
  menu->OnStartGameMode(1);  // a second press while the load is pending changes nothing
  EXPECT_EQ(e.plainPrefs().getInt("LastSelectedMode", -1), 0);
  EXPECT_TRUE(Player::basicMode);
  // The load is put off by a frame, which leaves room for the second press above to arrive while
  // it is pending.
  e.stepFrames(2);
  EXPECT_EQ(scene(), "ChooseNation");
}

TEST_F(MainMenuTest, AfterAllSavesAreDeletedTheNextStartOffersTheModes) {
  openMenu();
  // The flag off and a stored mode are just what makes a start skip the mode screen. The start at
  // the end must offer it all the same, so the deletion has to undo at least one of these two
  // conditions.
  MUI_data::Set(eCheck::showSelectMode, false);
  e.plainPrefs().setInt("LastSelectedMode", 1);
  storeNationSave(eNation::en, false);
  menu->OnDeleteSave();
  menu->OnMessageBoxYes();
  // The second warning appears one second after the first Yes. A Yes given sooner would find no
  // open box and delete nothing.
  e.stepSeconds(1.1);
  menu->OnMessageBoxYes();
  EXPECT_EQ(Player::GetNationSavesCount(false), 0);
  EXPECT_TRUE(shown(menu->mainScreen));
  menu->OnStartGame();
  EXPECT_TRUE(shown(menu->selectModeScreen));
  EXPECT_FALSE(menu->loading);
}

// ---- the delete dialogue and the shared box -------------------------------------------------

TEST_F(MainMenuTest, NoAtEitherDeleteStepKeepsTheSaves) {
  // Pass 1 answers No to the first warning. Pass 2 says Yes, waits for the second warning and
  // answers No there. Both must end with the main screen back and the one save intact.
  for (int noAtStep : {1, 2}) {
    SCOPED_TRACE(noAtStep);
    resetAll();
    openMenu();
    storeNationSave(eNation::rus, true);
    menu->OnDeleteSave();
    EXPECT_FALSE(shown(menu->mainScreen));
    EXPECT_TRUE(shown(menu->messageBoxWindow));
    EXPECT_EQ(menu->messageBoxText->text(), "tDeleteAllNationsSaveWarningInfo1_noIAP");
    if (noAtStep == 2) {
      menu->OnMessageBoxYes();
      e.stepSeconds(1.1);
      // Step 2 means that the second warning is open, so the No below really answers that one and
      // not the first.
      EXPECT_EQ(menu->deleteSaveStep, 2);
    }
    menu->OnMessageBoxNo();
    EXPECT_FALSE(shown(menu->messageBoxWindow));
    EXPECT_TRUE(shown(menu->mainScreen));
    EXPECT_EQ(Player::GetNationSavesCount(true), 1);
    // A stray Yes after the box closed must not go on with the dialogue.
    menu->OnMessageBoxYes();
    // The wait is longer than the one-second pause of the dialogue, so a Yes that had wrongly set
    // it going again would show its box by now.
    e.stepSeconds(1.1);
    EXPECT_EQ(Player::GetNationSavesCount(true), 1);
    EXPECT_FALSE(shown(menu->messageBoxWindow));
  }
}

TEST_F(MainMenuTest, SecondWarningComesOneSecondAfterYesWithNothingShownBetween) {
  openMenu();
  storeNationSave(eNation::jap, false);
  menu->OnDeleteSave();
  menu->OnMessageBoxYes();
  EXPECT_FALSE(shown(menu->messageBoxWindow));
  // The pause is measured from the engine's clock at the moment of the Yes, not by counting
  // frames, so the test does not depend on the frame length.
  const double yesAt = eng::Time::time();
  // The limit is checked before the step, so the last frame looked at can lie a little past 0.95
  // s. Stopping short of 1 s leaves room for that frame; the 0.1 s after the loop then takes the
  // time to at least 1.05 s, when the box must be open.
  while (eng::Time::time() - yesAt < 0.95) {
    e.step();
    ASSERT_FALSE(shown(menu->messageBoxWindow)) << "at " << eng::Time::time() - yesAt;
    ASSERT_FALSE(shown(menu->mainScreen));
  }
  e.stepSeconds(0.1);
  EXPECT_TRUE(shown(menu->messageBoxWindow));
  EXPECT_EQ(menu->messageBoxText->text(), "tDeleteAllNationsSaveWarningInfo2");
  EXPECT_EQ(Player::GetNationSavesCount(false), 1) << "nothing is deleted before the second Yes";
  menu->OnMessageBoxYes();
  EXPECT_EQ(Player::GetNationSavesCount(false), 0);
  // Step 0 is the resting state. If the step stayed at 2, a later Yes could count as the answer to
  // the second warning again.
  EXPECT_EQ(menu->deleteSaveStep, 0);
  EXPECT_FALSE(shown(menu->messageBoxWindow));
  EXPECT_TRUE(shown(menu->mainScreen));
}

TEST_F(MainMenuTest, StoredCallbackTakesTheAnswerFirstAndOnlyOnce) {
  // Nothing has been loaded yet, so there is no menu to own a box. The call reports this with
  // false, and the callback is not kept for a later menu, as the answers counted below confirm.
  EXPECT_FALSE(MainMenu::ShowMessageBox("q", [](bool) {})) << "no menu, no box";
  openMenu();
  storeNationSave(eNation::us, true);
  std::vector<bool> answers;
  // The callback captures answers by reference. The vector is declared in the test body and so
  // outlives both calls.
  ASSERT_TRUE(MainMenu::ShowMessageBox("Restart?", [&](bool yes) { answers.push_back(yes); }));
  EXPECT_TRUE(shown(menu->messageBoxWindow));
  EXPECT_EQ(menu->messageBoxText->text(), "Restart?");
  menu->OnMessageBoxNo();
  // Asking again after a No shows that an answered box can be reused. The two answers must arrive
  // in order, one per question.
  ASSERT_TRUE(MainMenu::ShowMessageBox("Again?", [&](bool yes) { answers.push_back(yes); }));
  menu->OnMessageBoxYes();
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
  EXPECT_FALSE(shown(menu->messageBoxWindow));

  // The delete dialogue afterwards goes through its own steps, not to the answered callback.
  menu->OnDeleteSave();
  menu->OnMessageBoxYes();
  e.stepSeconds(1.1);
  EXPECT_EQ(menu->deleteSaveStep, 2);
  menu->OnMessageBoxYes();
  // Two more presses of Yes went by in the delete dialogue. A callback still held after its answer
  // would have raised this to 3 or 4.
  EXPECT_EQ(answers.size(), 2u);
  EXPECT_EQ(Player::GetNationSavesCount(true), 0);
}

// ---- languages ------------------------------------------------------------------------------

TEST_F(MainMenuTest, LanguageButtonsFormRowsOfThreeWithAShortLastRowCentred) {
  struct Case {
    int count;
    std::vector<std::pair<float, float>> xy;
  };
  // Button i goes to column i % 3 and row i / 3, with steps of 2 and -1 taken from the Dx and Dy
  // markers. A short last row moves right by half the width of its gaps: with 8 languages one
  // place is missing, so the row starts at 1 * 2 / 2 = 1 and gives 1 and 3; with 7 two are
  // missing, so the one button sits at 2. With 2 languages the first row stays at 0, not centred.
  const std::vector<Case> cases = {
      {2, {{0, 0}, {2, 0}}},
      {7, {{0, 0}, {2, 0}, {4, 0}, {0, -1}, {2, -1}, {4, -1}, {2, -2}}},
      {8, {{0, 0}, {2, 0}, {4, 0}, {0, -1}, {2, -1}, {4, -1}, {1, -2}, {3, -2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    resetAll();
    openMenu(c.count);
    // Positions are read relative to this parent, so its own offset of -3 and 1 does not enter the
    // expected numbers.
    eng::SceneObject* parent = find("Main/Languages");
    ASSERT_NE(parent, nullptr);
    const std::vector<LocalizationInfo> langs = GameConfig::GetLocalizationsInfo();
    ASSERT_EQ(static_cast<int>(langs.size()), c.count);
    for (int i = 0; i < c.count; ++i) {
      const LocalizationInfo& l = langs[static_cast<std::size_t>(i)];
      // A copied button takes the language code as its object name, which is how it is found here.
      eng::Transform* b = parent->transform().find(l.languageCode);
      ASSERT_NE(b, nullptr) << l.languageCode;
      EXPECT_TRUE(b->object().ownActive());
      EXPECT_FLOAT_EQ(b->localPosition().x, c.xy[static_cast<std::size_t>(i)].first) << l.languageCode;
      EXPECT_FLOAT_EQ(b->localPosition().y, c.xy[static_cast<std::size_t>(i)].second) << l.languageCode;
      // The depth comes from the template unchanged, while x and y are computed.
      EXPECT_FLOAT_EQ(b->localPosition().z, 5);
      // The copy keeps the template's target and function name; what differs from button to button
      // is this parameter, handed to SetLanguage on a click.
      EXPECT_EQ(b->object().getComponent<MUI_click_CallFunction_String>()->param, l.languageCode);
      EXPECT_EQ(b->object().getComponentInChildren<eng::TextMesh>(true)->text(), "Name" + l.languageCode);
    }
    EXPECT_FALSE(find("Main/Languages/LangTemplate")) << "the template is hidden";
    EXPECT_FALSE(find("Main/Languages/Dx"));
    EXPECT_FALSE(find("Main/Languages/Dy"));
  }
}

TEST_F(MainMenuTest, LanguageButtonSwitchesTheLanguage) {
  e.resources().registerMemory("Localization/locEN.txt", "tHello=Hello\n");
  e.resources().registerMemory("Localization/locDE.txt", "tHello=Hallo\n");
  openMenu(2);
  eng::SceneObject* de = find("Main/Languages/DE");
  ASSERT_NE(de, nullptr);
  // The message takes the same path as a real press: the button's click component calls
  // SetLanguage on the Menu object with the parameter "DE".
  eng::sendMessage(*de, "Click");
  EXPECT_EQ(Trl::GetLanguage(), "DE");
  EXPECT_EQ(Trl::Get("tHello"), "Hallo");
  EXPECT_EQ(e.plainPrefs().getString("Language"), "DE");
  // The count of exactly one also catches a click that loads the language twice, which the checks
  // on the text and the stored choice would miss.
  EXPECT_EQ(e.log().countContaining("Set Language DE  tran len: "), 1u);
}

// ---- presses while a scene change or the start-up login is pending --------------------------

TEST_F(MainMenuTest, PressesDuringAFadeDoNothing) {
  openMenu();
  // The first press starts the fade to the cloud scene. From then on the other buttons have to be
  // dead, or two scene changes would compete.
  menu->OnCloud();
  EXPECT_TRUE(Fade::IsFadingOut());
  menu->OnCloud();
  menu->OnExit();
  menu->OnStartGame();
  menu->OnStartGameMode(1);
  menu->OnStartGameModeConfirm();
  EXPECT_FALSE(shown(menu->selectModeScreen));
  EXPECT_FALSE(e.plainPrefs().has("LastSelectedMode"));
  // Steps of 0.25 s and 0.1 s put the two checks on either side of the 0.3 s mark, at 0.25 and
  // 0.35 s. A second cloud press that restarted the wait would not show here, as both presses fall
  // in the same frame.
  e.stepSeconds(0.25);
  EXPECT_EQ(scene(), "menu") << "the cloud scene loads 0.3 s after the press";
  e.stepSeconds(0.1);
  EXPECT_EQ(scene(), "CloudSave");
  EXPECT_FALSE(e.engine().quitRequested());
}

TEST_F(MainMenuTest, ExitSavesFadesAndQuitsOnce) {
  openMenu();
  MUI_data::Set(eCheck::showSelectMode, false);
  menu->OnExit();
  EXPECT_TRUE(Fade::IsFadingOut());
  menu->OnCloud();
  menu->OnStartGameModeConfirm();
  // The application quits about one second after the press: not yet at 0.9 s, but by 1.05 s. The
  // scene is still the menu then, so the cloud press during the fade had no effect.
  e.stepSeconds(0.9);
  EXPECT_FALSE(e.engine().quitRequested());
  e.stepSeconds(0.15);
  EXPECT_TRUE(e.engine().quitRequested());
  EXPECT_EQ(scene(), "menu");
  // Clearing the statics first makes the value below come from storage; otherwise the test would
  // just read back what it set in memory.
  MUI_data::resetStatics();
  MUI_data::Load();
  EXPECT_FALSE(MUI_data::Get(eCheck::showSelectMode)) << "the interface settings were stored";
}

TEST_F(MainMenuTest, CommunityLoadsAtOnceWithoutLockingTheMenu) {
  openMenu();
  menu->OnStartCommunity();
  // Unlike the other roads out of the menu, this one neither sets the loading flag nor fades, and
  // a single frame completes it.
  EXPECT_FALSE(menu->loading);
  e.step();
  EXPECT_EQ(scene(), "communityMenu");
}

TEST_F(MainMenuTest, StartupLoginHoldsBackStartModeCloudAndCommunity) {
  // The menu scene has no cloud controller of its own, so Instance() is used below to get one,
  // where the later lines can read the existing instance.
  openMenu();
  // A background login exists while its request does.
  CloudSave_Controller::Instance().backgroundLoginCoroutine = dynamic_cast<CloudSave_ServerCoroutine_Login*>(
      CloudSave_ServerCoroutine::Instantiate(CloudSave_ServerCoroutine::CoroutineType::Login, nullptr));
  menu->OnStartGame();
  menu->OnStartGameMode(1);
  menu->OnStartGameModeConfirm();
  menu->OnCloud();
  menu->OnStartCommunity();
  EXPECT_FALSE(shown(menu->selectModeScreen));
  EXPECT_FALSE(menu->loading);
  EXPECT_FALSE(e.plainPrefs().has("LastSelectedMode"));
  // Half a second is longer than the 0.3 s that a cloud press takes to change the scene, so an
  // accepted press would have left the menu by now.
  e.stepSeconds(0.5);
  EXPECT_EQ(scene(), "menu");

  // Ending the login is enough to release the buttons: the same menu accepts the next start
  // without being loaded again.
  CloudSave_Controller::instance->backgroundLoginCoroutine = nullptr;
  menu->OnStartGame();
  EXPECT_TRUE(shown(menu->selectModeScreen));
}

TEST_F(MainMenuTest, CloudIndicatorFollowsTheLoginState) {
  openMenu();
  EXPECT_TRUE(shown(menu->cloudLoggedOff));
  EXPECT_FALSE(shown(menu->cloudLoggedOn));
  // Both the e-mail and the password are set before the state is checked. The menu looks at them
  // as frames run, so one step switches the two indicators over.
  CloudSave_UserSession::logged_email = "a@b.c";
  CloudSave_UserSession::logged_password = "pw";
  e.step();
  EXPECT_TRUE(shown(menu->cloudLoggedOn));
  EXPECT_FALSE(shown(menu->cloudLoggedOff));
}

TEST_F(MainMenuTest, OfferedLanguageReplacesTheMainScreenOnce) {
  openMenu();
  // The offer arrives while the menu is already open, as it would from a late configuration, so it
  // has to be noticed in a running frame and not just at start.
  GameConfig::newLanguageInfoCode = "DE";
  GameConfig::newLanguageInfoMessage = "Deutsch?";
  e.step();
  EXPECT_FALSE(shown(menu->mainScreen));
  EXPECT_TRUE(shown(menu->newLanguageChangeScreen));
  EXPECT_EQ(menu->newLanguageChangeText->text(), "Deutsch?");
  EXPECT_FALSE(GameConfig::HaveNewLanguageInfo()) << "the offer was taken";
}

TEST_F(MainMenuTest, SettingsScreenOpensOnceAfterARestart) {
  // The key must be stored before the scene loads, because the menu reads it on opening. It
  // removes the key as it does so, which is why the next start shows the main screen again.
  e.plainPrefs().setInt("OpenSettingsOnStart", 1);
  openMenu();
  EXPECT_FALSE(shown(menu->mainScreen));
  EXPECT_TRUE(shown(menu->settingsScreen));
  EXPECT_FALSE(e.plainPrefs().has("OpenSettingsOnStart"));
}

TEST_F(MainMenuTest, VersionInformationKeepsOnlyTheLinesOfThisPlatform) {
  // The entry is split at "^", and a tag at the start of a part ties it to a platform. A has no
  // tag and stays in both results; the phone drops the <kbd> part, the desktop the <android> one.
  // A version without an entry falls back to the plain "Ver." line.
  e.resources().registerMemory("Localization/locEN.txt", "tVersionInfo2.0=A^<net>B^<kbd>C^<android>D\n");
  EXPECT_EQ(MainMenu::VersionInformation("1.9"), "Ver. 1.9");
  EXPECT_EQ(MainMenu::VersionInformation("2.0"), "A\nB\nD") << "the phone build has no keyboard";
  PlatformProfile desktop;
  desktop.android = false;
  desktop.mobile = false;
  desktop.PC = true;
  desktop.linuxStandalone = true;
  desktop.keyboardAvailable = true;
  // The profile is looked up at the call, so the same text gives a different result straight away.
  // The fixture's reset restores the platform for the next test.
  Platform::useProfile(desktop);
  EXPECT_EQ(MainMenu::VersionInformation("2.0"), "A\nB\nC");
}

// ---- the nation scene -----------------------------------------------------------------------

namespace {

// The nation scene. The order of nationButtons matters: position and nation number agree from 0
// for US to 4 for JAP, so a stored nation can serve as an index into the list.
constexpr const char* kNations = R"({"objects":[
  {"id":1,"name":"Nations","components":[{"type":"SelectNationMenu","mainScreen":{"ref":10},
    "nationButtons":[{"ref":20},{"ref":21},{"ref":22},{"ref":23},{"ref":24}],"joysticScreen":{"ref":11}}]},
  {"id":10,"name":"Main","components":[{"type":"ControllerSelectionWindow"}]},
  {"id":11,"name":"Joystick","active":false},
  {"id":12,"name":"MUI_Camera","components":[{"type":"Fade","screen":{"ref":13,"component":"MeshRenderer"}}]},
  {"id":13,"name":"FadeScreen","parent":12,"active":false,"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer"}]},
  {"id":20,"name":"US","parent":10,"components":[{"type":"InitNationOnClick","nation":0}]},
  {"id":21,"name":"EN","parent":10,"components":[{"type":"InitNationOnClick","nation":1}]},
  {"id":22,"name":"RUS","parent":10,"components":[{"type":"InitNationOnClick","nation":2}]},
  {"id":23,"name":"GER","parent":10,"components":[{"type":"InitNationOnClick","nation":3}]},
  {"id":24,"name":"JAP","parent":10,"components":[{"type":"InitNationOnClick","nation":4}]}]})";

class NationMenuTest : public MainMenuTest {
 protected:
  NationMenuTest() {
    e.resources().registerMemory("Scenes/ChooseNation.scene.json", kNations);
    e.resources().registerMemory(
        "INPUT/ControllerInput.tpl.json",
        R"({"objects":[{"id":1,"name":"ControllerInput","components":[{"type":"ControllerInput"}]}]})");
  }
  // Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. A failed
  // load is reported and the test goes on, so the result may be null.
  SelectNationMenu* open() {
    EXPECT_TRUE(e.loadSceneNow("ChooseNation"));
    e.step();
    return e.world().findComponent<SelectNationMenu>(true);
  }
};

}  // namespace

TEST_F(NationMenuTest, ControlChoiceOnlyOnAFirstGameOnATiltDeviceWithoutGamepad) {
  struct Case {
    const char* name;
    int finished;
    bool phone;
    bool nintendoSwitch;
    bool gamepad;
    bool choice;
  };
  // The first row meets all the conditions for the choice, and each further row changes one of
  // them. When the choice fails to appear, the row's name tells which condition was ignored.
  const Case cases[] = {
      {"first game on a phone", 0, true, false, false, true},
      {"finished mission", 1, true, false, false, false},
      {"switch", 0, true, true, false, false},
      {"no accelerometer", 0, false, false, false, false},
      {"gamepad", 0, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetAll();
    PlatformProfile p;
    p.mobile = c.phone;
    p.nintendoSwitch = c.nintendoSwitch;
    Platform::useProfile(p);
    if (c.gamepad) {
      // The service makes its own object; a gamepad that drove the interface last marks it.
      ControllerInput::ForceCreate();
      ASSERT_TRUE(ControllerInput::instance);
      ControllerInput::instance->uiInputFromJoystick = true;
    }
    SelectNationMenu* m = open();
    ASSERT_NE(m, nullptr);
    // Set after the scene has loaded, since the menu reads it at the press and not on opening.
    Player::finishedMissions = c.finished;
    m->OnStartGame();
    // The screen and the fade exclude each other: either the player is asked first and nothing
    // loads yet, or the delayed load starts at once.
    EXPECT_EQ(m->joysticScreen->ownActive(), c.choice);
    EXPECT_EQ(m->mainScreen->ownActive(), !c.choice);
    EXPECT_EQ(Fade::IsFadingOut(), !c.choice);
    EXPECT_EQ(m->loading, !c.choice);
    if (c.choice) {
      // The control-choice screen's buttons start the same delayed load.
      m->OnStartGameYielded();
      EXPECT_TRUE(Fade::IsFadingOut());
    }
    // The load comes about one second after the fade starts, so the checks stand at 0.9 s and 1.1
    // s. A player with a finished mission goes to "base", the others to "Intro".
    e.stepSeconds(0.9);
    EXPECT_EQ(scene(), "ChooseNation");
    e.stepSeconds(0.2);
    EXPECT_EQ(scene(), c.finished > 0 ? "base" : "Intro");
    // The passes share one engine, so a controller object is taken out of the world here and not
    // left for the next row.
    if (ControllerInput* ci = ControllerInput::instance.get()) e.world().destroy(&ci->object());
    e.step();
  }
}

TEST_F(NationMenuTest, SecondStartPressDuringTheFadeDoesNothing) {
  PlatformProfile p;
  // Without a tilt device there is no control choice, so the first press starts the fade directly.
  p.mobile = false;
  Platform::useProfile(p);
  SelectNationMenu* m = open();
  m->OnStartGame();
  e.stepSeconds(0.5);
  Player::finishedMissions = 3;  // the scene was chosen at the press; a second one would choose "base"
  m->OnStartGame();
  m->OnStartGameYielded();
  // This is 1.1 s after the first press but just 0.6 s after the second. Had the second press
  // restarted the wait, the nation scene would still be open here.
  e.stepSeconds(0.6);
  EXPECT_EQ(scene(), "Intro");
}

TEST_F(NationMenuTest, LastBaseNationPicksTheFirstSelectionWhenInRange) {
  // The list has five buttons, so valid indexes run from 0 to 4. The values -1 and 5 lie just
  // outside and must leave the selection empty, not read past the list.
  for (int stored : {-1, 3, 5}) {
    SCOPED_TRACE(stored);
    resetAll();
    e.plainPrefs().setInt("LastBaseNation", stored);
    SelectNationMenu* m = open();
    auto* selection = m->mainScreen->getComponent<ControllerSelectionWindow>();
    if (stored == 3)
      EXPECT_EQ(selection->defaultFirstSelected.get(), m->nationButtons[3].get());
    else
      EXPECT_EQ(selection->defaultFirstSelected.get(), nullptr);
  }
}

TEST_F(NationMenuTest, NationButtonChoosesTheNation) {
  SelectNationMenu* m = open();
  // The button passes on the number from the scene data, 3 for this one. The second click shows
  // that a choice can still be changed.
  eng::sendMessage(*m->nationButtons[3], "Click");
  EXPECT_EQ(Player::nation, eNation::ger);
  eng::sendMessage(*m->nationButtons[4], "Click");
  EXPECT_EQ(Player::nation, eNation::jap);
}

// ---- the road from start-up to the menu -----------------------------------------------------

namespace {

// The cloud scene with the two screens start-up can lead to: information and manual login.
constexpr const char* kCloud = R"({"objects":[
  {"id":1,"name":"CloudSave_Game","components":[{"type":"CloudSave_Game"}]},
  {"id":3,"name":"Info","active":false,"components":[{"type":"CloudSave_Screen_CloudInfo"}]},
  {"id":4,"name":"Login","active":false,"components":[{"type":"CloudSave_Screen_Login",
    "loginButtonText":{"ref":5,"component":"TextMesh"}}]},
  {"id":5,"name":"Caption","parent":4,"components":[{"type":"TextMesh","text":""}]},
  {"id":2,"name":"CloudSave_Controller","components":[{"type":"CloudSave_Controller",
    "cloudInfoScreen":{"ref":3,"component":"CloudSave_Screen_CloudInfo"},
    "loginScreen":{"ref":4,"component":"CloudSave_Screen_Login"}}]}]})";

// The screen the kept controller shows, or "" for none.
std::string cloudScreen() {
  // Goes through the static instance because the controller survives scene changes, while the
  // screen it points to belongs to the current scene.
  CloudSave_Controller* c = CloudSave_Controller::instance.get();
  return c && c->currentScreen ? c->currentScreen->object().name() : std::string();
}

class CloudStartTest : public MainMenuTest {
 protected:
  CloudStartTest() { e.resources().registerMemory("Scenes/CloudSave.scene.json", kCloud); }
};

}  // namespace

TEST_F(CloudStartTest, FirstStartWritesTheStampAndGoesToTheMenu) {
  ASSERT_TRUE(e.loadSceneNow("CloudSave"));
  // Checked before the first step: the stamp is written while the scene loads and equals the test
  // clock's time.
  EXPECT_EQ(e.encryptedPrefs().getString("CloudSave_FirstTime"), "2026-06-15T12:00:00");
  EXPECT_FALSE(CloudSave_Controller::firstRun);
  e.step();
  EXPECT_EQ(scene(), "menu");
  EXPECT_FALSE(CloudSave_Controller::IsAnyLoggingIn());
  eng::SceneObject* line = find("MUI_Camera/MENU/Anchor lower left/Cloud_Status_Text");
  ASSERT_NE(line, nullptr);
  // The status line is empty in the menu's scene data, so this text proves that it was filled in
  // after the arrival from start-up.
  EXPECT_EQ(line->getComponent<eng::TextMesh>()->text(), "tCloudNotLoggedInInfo");
  EXPECT_TRUE(shown(MainMenu::instance->cloudLoggedOff));
}

TEST_F(CloudStartTest, AnEarlierDayOrAKeptEmailShowsACloudScreen) {
  struct Case {
    const char* name;
    const char* stamp;
    bool email;
    const char* screen;
  };
  // The first stamp lies 23 hours before the test clock, less than a full day but on the previous
  // date, so the calendar day decides and not the elapsed time. A kept e-mail leads to the login
  // even on the same day, and a stamp that cannot be read is treated like an earlier day.
  const Case cases[] = {
      {"earlier day, never logged in", "2026-06-14T13:00:00", false, "Info"},
      {"same day, e-mail kept", "2026-06-15T08:00:00", true, "Login"},
      {"unreadable stamp", "yesterday", false, "Info"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetAll();
    // Preferences carry over from pass to pass, so the stamp is overwritten and the e-mail either
    // set or deleted explicitly.
    e.encryptedPrefs().setString("CloudSave_FirstTime", c.stamp);
    if (c.email)
      e.encryptedPrefs().setString("CloudSave_email", "a@b.c");
    else
      e.encryptedPrefs().deleteKey("CloudSave_email");
    ASSERT_TRUE(e.loadSceneNow("CloudSave"));
    EXPECT_EQ(e.encryptedPrefs().getString("CloudSave_FirstTime"), c.stamp) << "an existing stamp stays";
    e.step();
    EXPECT_EQ(scene(), "CloudSave");
    EXPECT_EQ(cloudScreen(), c.screen);
    EXPECT_TRUE(e.log().contains(std::string("CloudSave: screen ") + c.screen));
  }
}

TEST_F(CloudStartTest, ALaterVisitHandsOverToTheKeptController) {
  ASSERT_TRUE(e.loadSceneNow("CloudSave"));
  e.step();
  // Start-up has already moved on to the menu here, so a non-null instance shows that the
  // controller outlived its scene.
  CloudSave_Controller* kept = CloudSave_Controller::instance.get();
  ASSERT_NE(kept, nullptr);
  openMenu();
  MainMenu::instance->OnCloud();
  ASSERT_TRUE(e.stepUntil([&] { return scene() == "CloudSave"; }, 30));
  EXPECT_EQ(CloudSave_Controller::instance.get(), kept) << "the scene's own copy removes itself";
  // Two more frames give the controller time to go on to the menu, as it did on the first start
  // with the same stamp and no e-mail. On a later visit it has to stay.
  e.stepFrames(2);
  EXPECT_EQ(scene(), "CloudSave");
  EXPECT_EQ(cloudScreen(), "Login") << "a later visit offers the login, with the new scene's screen";
  // The first scene's screens went away with it. The reference is filled because the new copy
  // passed its own screens on before removing itself.
  EXPECT_NE(kept->loginScreen.get(), nullptr);
}
