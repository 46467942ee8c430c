// The configuration object's downloads against a local HTTPS server serving
// tests/fixtures/downloads: the server's configuration copy, and the translation tables it names.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ads/ads_manager.hpp"
#include "ads/games_promo_config.hpp"
#include "core/achievements.hpp"
#include "core/player.hpp"
#include "core/texture_www_downloader.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/world.hpp"
#include "online/cloud_save_controller.hpp"
#include "screens/fade.hpp"
#include "screens/main_menu.hpp"
#include "tests/core/core_fixture.hpp"
#include "tests/core/local_https_server.hpp"
#include "ui/controller_input.hpp"
#include "ui/mui_click.hpp"

namespace {

using namespace std::chrono_literals;
using coretest::ScopedEnv;
using webtest::fixture;
using webtest::LocalHttpsServer;

constexpr const char* kConfigPath = "/KZ3/Android/GameConfig.txt";
// The table sits in the same server folder as the configuration, under the file name its loc entry
// gives.
constexpr const char* kGermanPath = "/KZ3/Android/locDE.txt";

// The game's own copy: version 1.0, English only.
constexpr const char* kBuiltIn =
    "GameID=KZ3\nConfigVersion=1.0\nApplicationVersion=1.0\nMenuGreeting=built in\n"
    "UpdatesLink_Google=https://store.example.net/aerodrome\nloc=locEN.txt 1.0 English Switch to English?\n";
// The German table has no tAppUpdateAvailableInfo, so that key shows whether English remains as
// the fallback below another language.
constexpr const char* kEnglish = "tHello=Hello\ntMenuTitle=Main menu\ntAppUpdateAvailableInfo=Version {0} is out\n";

// The configuration object, a label translated in place, and a menu with its language question
// and update notice.
constexpr const char* kStart = R"({"objects":[
  {"id":1,"name":"GameConfig","components":[{"type":"GameConfig"}]},
  {"id":2,"name":"Greeting","components":[{"type":"TextMesh","text":"tHello"},{"type":"Translate"}]},
  {"id":3,"name":"Menu","components":[{"type":"MainMenu","mainScreen":{"ref":10},
    "newLanguageChangeScreen":{"ref":13},"newLanguageChangeText":{"ref":23,"component":"TextMesh"},
    "updateAvailableInfo":{"ref":24,"component":"TextMesh"},
    "langButtonTemplate":{"ref":30},"langButtonTemplateDx":{"ref":33},"langButtonTemplateDy":{"ref":34}}]},
  {"id":10,"name":"Main"},
  {"id":29,"name":"Languages","parent":10},
  {"id":30,"name":"LangTemplate","parent":29,"components":[
    {"type":"MUI_click_CallFunction_String","objectToCall":{"ref":3},"functionToCall":"SetLanguage"}]},
  {"id":31,"name":"Label","parent":30,"components":[{"type":"TextMesh","text":"?"}]},
  {"id":33,"name":"Dx","parent":29,"position":[2,0,0]},
  {"id":34,"name":"Dy","parent":29,"position":[0,-1,0]},
  {"id":13,"name":"NewLanguage","active":false},
  {"id":23,"name":"NewLanguageText","parent":13,"components":[{"type":"TextMesh","text":""}]},
  {"id":24,"name":"UpdateInfo","components":[{"type":"TextMesh","text":""},{"type":"MUI_click_OpenUrl"}]}]})";

// These screens and services keep static state that resetCoreStatics does not cover. Both resets
// are needed whenever a test builds a second engine, or the new scene would meet instances and
// flags of the old one.
void resetScreens() {
  MainMenu::resetStatics();
  Player::resetStatics();
  GamesPromoConfig::resetStatics();
  Achievements::resetStatics();
  Fade::resetStatics();
  AdsManager::resetStatics();
  ControllerInput::resetStatics();
  CloudSave_Controller::resetStatics();
  TextureWWWDownloader::resetStatics();
}

// Calls to the download listeners, in order.
struct Listener {
  // The record is static, so it outlives each Listener object and has to be cleared by hand before
  // every new run.
  static inline std::vector<std::string> calls;
  static inline std::string greetingSeen;
  void first() {
    calls.emplace_back("first");
    // Reading the value inside the callback shows what a listener sees at that moment, which a
    // check after the download could not tell.
    greetingSeen = GameConfig::GetConfigValue("MenuGreeting");
  }
  void second() { calls.emplace_back("second"); }
};

class DownloadTest : public coretest::CoreTest {
 protected:
  // The base class has already built the engine here, and the server exists since SetUpTestSuite.
  // The host variable has to be set before a scene loads, because loading starts the download.
  // Tests that rebuild the engine in a loop repeat the steps below, since client and resources are
  // set up anew for each engine.
  DownloadTest() : host_("AERODROME_CONFIG_HOST", server->host().c_str()) {
    resetScreens();
    server->reset();
    Listener::calls.clear();
    Listener::greetingSeen.clear();
    eng::http::install(server->client());
    config(kBuiltIn);
    text("Localization/locEN", kEnglish);
    e->resources().registerMemory("Scenes/Start.scene.json", kStart);
  }
  ~DownloadTest() override { resetScreens(); }
  // GoogleTest calls this once for each suite, so ConfigDownload and LanguageDownload each get
  // their own server, shared by the tests within the suite. The constructor's reset() clears
  // replies and hit counts between tests.
  static void SetUpTestSuite() { server = new LocalHttpsServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  // Loads the scene, whose configuration object starts the download, and steps until it ended.
  void start() {
    ASSERT_TRUE(e->loadSceneNow("Start"));
    // The flag is static: without a reset of the statics before a second run it would still be
    // true and the wait would end at once.
    ASSERT_TRUE(stepUntil([] { return GameConfig::isDownloadAttemptFinished; }));
  }
  // The limit is wall-clock time rather than a number of frames, because replies arrive over a
  // real connection. The condition is tested before the first step, so one that already holds
  // costs no frame. After ten seconds the result is false and the caller's ASSERT reports it.
  bool stepUntil(const std::function<bool()>& pred) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!pred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      e->step();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  // For checks that something does not happen: there is no condition to wait for, so a fixed
  // number of frames passes, with real time for a late reply to arrive.
  void stepRealFrames(int n) {
    for (int i = 0; i < n; ++i) {
      e->step();
      std::this_thread::sleep_for(2ms);
    }
  }
  static void listen(Listener& l) {
    GameConfig::RegisterConfigValuesDownloadedCallback({&l, &Listener::first});
    // An empty callback between two real ones has to be skipped without stopping the second or
    // upsetting the order.
    GameConfig::RegisterConfigValuesDownloadedCallback({});
    GameConfig::RegisterConfigValuesDownloadedCallback({&l, &Listener::second});
  }
  static eng::Prefs& plain() { return eng::prefs::plain(); }
  // This reads the text of the object in the scene, not the translation table, so it also shows
  // whether visible labels were refreshed after a language change.
  std::string label() {
    eng::SceneObject* o = e->world().find("Greeting");
    return o && o->getComponent<eng::TextMesh>() ? o->getComponent<eng::TextMesh>()->text() : "(no label)";
  }

  static inline LocalHttpsServer* server = nullptr;
  ScopedEnv host_;
};

class ConfigDownload : public DownloadTest {};
class LanguageDownload : public DownloadTest {};

// ---- the configuration ----------------------------------------------------------------------

TEST_F(ConfigDownload, HigherVersionIsCachedEncryptedActiveAtOnceAndListenersRunInOrder) {
  const std::string served = fixture("GameConfig_newer.txt");
  // Replies and listeners have to be in place before start(), since loading the scene sends the
  // request.
  server->serve(kConfigPath, {.body = served});
  Listener l;
  listen(l);
  start();
  EXPECT_TRUE(GameConfig::isDownloadConnectionSucceeded);
  EXPECT_TRUE(GameConfig::newConfigValuesDownloaded);
  EXPECT_EQ(GameConfig::GetConfigValue("ConfigVersion"), "1.1");
  EXPECT_EQ(GameConfig::GetConfigValue("MenuGreeting"), "from the server");
  EXPECT_EQ(Listener::calls, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(Listener::greetingSeen, "from the server") << "listeners see the new values";
  // The cache holds the reply exactly as served and only in the encrypted store; the plain store
  // must not have the key.
  EXPECT_EQ(eng::prefs::encrypted().getString("GameConfig"), served) << "the raw text is cached";
  EXPECT_FALSE(plain().has("GameConfig"));
  EXPECT_TRUE(e->log().contains("GameConfig: Downloading GameConfig from: " + server->url(kConfigPath)));
  EXPECT_TRUE(e->log().contains("GameConfig: Downloaded newer GameConfig with version=1.1"));
  EXPECT_EQ(GameConfig::newerApplicationVersionAvailable, "") << "1.0 is the game's own version";
  EXPECT_EQ(server->hits(kConfigPath), 1);

  // The next start reads the cached copy without asking the server.
  GameConfig::resetStatics();
  // Only the statics were cleared, not the stored preferences, so this acts like a program
  // restart. Falling back to the game's own copy would give "built in" here.
  GameConfig::Initialize();
  EXPECT_EQ(GameConfig::GetConfigValue("MenuGreeting"), "from the server");
}

TEST_F(ConfigDownload, CopiesThatAreNotNewerOrNotOursChangeNothing) {
  struct Case {
    const char* file;
    // The application version expected to be announced. It is judged apart from the configuration
    // version: the first copy is not newer and is dropped, yet its 1.2 is still reported.
    const char* announced;
    const char* errorLine;  // nullptr: no error line at all
  };
  const Case cases[] = {
      {"GameConfig_newer_app.txt", "1.2", nullptr},
      {"GameConfig_other_game.txt", "", "GameConfig: !!! invalid gameID=KZ4 on server !!!!"},
      {"GameConfig_no_id.txt", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The engine goes before the statics are reset, the same order as in the fixture's destructor,
    // so that nothing in the old scene can write to them afterwards.
    e.reset();
    coretest::resetCoreStatics();
    resetScreens();
    e = std::make_unique<eng::TestEngine>();
    eng::http::install(server->client());
    config(kBuiltIn);
    text("Localization/locEN", kEnglish);
    e->resources().registerMemory("Scenes/Start.scene.json", kStart);
    Listener::calls.clear();
    Listener l;
    listen(l);
    server->serve(kConfigPath, {.body = fixture(c.file)});
    start();
    EXPECT_TRUE(GameConfig::isDownloadConnectionSucceeded);
    EXPECT_FALSE(GameConfig::newConfigValuesDownloaded);
    EXPECT_EQ(GameConfig::GetConfigValue("ConfigVersion"), "1.0");
    EXPECT_EQ(GameConfig::GetConfigValue("MenuGreeting"), "built in");
    EXPECT_FALSE(eng::prefs::encrypted().has("GameConfig"));
    EXPECT_EQ(GameConfig::newerApplicationVersionAvailable, c.announced);
    EXPECT_TRUE(Listener::calls.empty());
    if (c.errorLine) {
      EXPECT_TRUE(e->log().contains(c.errorLine));
    } else {
      // A copy without any GameID is refused as well, but silently; only a different ID gets the
      // error line.
      EXPECT_FALSE(e->log().contains("invalid gameID"));
    }
  }
}

TEST_F(ConfigDownload, MenuAnnouncesANewerApplicationWithTheStoreLink) {
  server->serve(kConfigPath, {.body = fixture("GameConfig_newer_app.txt")});
  start();
  // The menu picks up the result of the download in a later frame, so one more step is needed
  // before looking at it.
  e->step();
  ASSERT_TRUE(MainMenu::instance);
  ASSERT_TRUE(MainMenu::instance->updateAvailableInfo);
  eng::SceneObject* info = &MainMenu::instance->updateAvailableInfo->object();
  EXPECT_TRUE(info->ownActive());
  EXPECT_EQ(info->getComponent<eng::TextMesh>()->text(), "Version 1.2 is out");
  // The served copy is not a newer configuration, so the link is the UpdatesLink_Google value of
  // the built-in one; only the version number comes from the server.
  EXPECT_EQ(info->getComponent<MUI_click_OpenUrl>()->url, "https://store.example.net/aerodrome");
}

TEST_F(ConfigDownload, MissingFileFailuresAndNoHostEndTheAttemptAndTheLanguageStepsRun) {
  std::string heavy = "GameID=KZ3\nConfigVersion=5.0\n";
  // One byte over the limit. The text starts with the right game and version 5.0, so without the
  // size check it would replace the built-in 1.0.
  heavy.resize(GameConfig::maxConfigBytes + 1, ' ');
  struct Case {
    const char* name;
    std::string host;  // "" leaves the server's
    LocalHttpsServer::Reply reply;
    // Whether the connection counts as successful: a 404 does, because the server answered and
    // merely has no file, while a 500, an oversized reply and a closed port do not.
    bool succeeded;
    std::string line;
  };
  const Case cases[] = {
      {"404",
       "",
       {.body = "gone", .status = 404},
       true,
       "GameConfig: Download GameConfig connection succeeded but there is no file on server."},
      {"500 with 404 in the body",
       "",
       {.body = "404", .status = 500},
       false,
       "GameConfig: Download GameConfig failed with error: HTTP/1.1 500 Internal Server Error"},
      {"oversize", "", {.body = heavy}, false, "GameConfig: Download GameConfig failed with error: reply larger than"},
      // A closed port whose number holds "404": only the reply status counts as a missing file.
      {"server down", "https://127.0.0.1:40404", {}, false, "GameConfig: Download GameConfig failed with error: "},
      {"no host", "-", {}, false, "GameConfig: no configuration host set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e.reset();
    coretest::resetCoreStatics();
    resetScreens();
    server->reset();
    e = std::make_unique<eng::TestEngine>();
    eng::http::install(server->client());
    config(kBuiltIn);
    text("Localization/locEN", kEnglish);
    e->resources().registerMemory("Scenes/Start.scene.json", kStart);
    // The override lives for one pass only; its destructor puts the fixture's server address back
    // before the next case.
    std::optional<ScopedEnv> host;
    if (!c.host.empty()) host.emplace("AERODROME_CONFIG_HOST", c.host == "-" ? "" : c.host.c_str());
    Listener::calls.clear();
    Listener l;
    listen(l);
    server->serve(kConfigPath, c.reply);
    start();
    EXPECT_TRUE(GameConfig::isDownloadAttemptFinished);
    EXPECT_EQ(GameConfig::isDownloadConnectionSucceeded, c.succeeded);
    EXPECT_TRUE(e->log().contains(c.line)) << c.line;
    EXPECT_FALSE(GameConfig::newConfigValuesDownloaded);
    EXPECT_TRUE(Listener::calls.empty());
    EXPECT_EQ(GameConfig::GetConfigValue("ConfigVersion"), "1.0");
    EXPECT_FALSE(eng::prefs::encrypted().has("GameConfig"));
    // The language steps run after every kind of failure, working from the built-in list, which
    // names English 1.0.
    EXPECT_TRUE(e->log().contains("GameConfig: CheckDownloadNewerLanguage curr=EN verCurr=1.0")) << "language steps";
    EXPECT_EQ(plain().getInt("locEN_syschecked"), 1);
    if (c.host == "-") {
      // Without a host the attempt ends before any request is sent.
      EXPECT_EQ(server->totalHits(), 0);
    }
  }
}

// ---- translation tables ---------------------------------------------------------------------

TEST_F(LanguageDownload, ListedDeviceLanguageOnFirstStartIsUsedButNotChosen) {
  // This covers the "en" pinned by the base fixture until the test ends, and has to be set before
  // the scene starts.
  ScopedEnv german("AERODROME_LANGUAGE", "de");
  server->serve(kConfigPath, {.body = fixture("GameConfig_newer.txt")});
  server->serve(kGermanPath, {.body = fixture("locDE_1.1.txt")});
  start();
  // The table is a second request that follows the configuration, so the end of start() does not
  // mean that German has arrived.
  ASSERT_TRUE(stepUntil([] { return Trl::current == "DE"; }));
  EXPECT_EQ(Trl::Get("tHello"), "Hallo 1.1");
  EXPECT_EQ(Trl::Get("tAppUpdateAvailableInfo"), "Version {0} is out") << "English stays underneath";
  EXPECT_EQ(label(), "Hallo 1.1") << "texts on screen are translated again";
  EXPECT_EQ(plain().getString("locDE"), fixture("locDE_1.1.txt"));
  EXPECT_EQ(plain().getString("locDE_ver"), "1.1");
  EXPECT_EQ(plain().getInt("locDE_available"), 1);
  EXPECT_EQ(plain().getInt("locDE_syschecked"), 1);
  // The language in use and the stored choice are separate: the device language is applied for
  // now, but Language is written only when the player decides.
  EXPECT_NE(plain().getString("Language"), "DE") << "not the player's choice";
  EXPECT_FALSE(GameConfig::HaveNewLanguageInfo()) << "used without the question";
  EXPECT_FALSE(e->log().contains("CheckDownloadNewerLanguage")) << "the first look replaces the table check";
  EXPECT_EQ(server->hits(kGermanPath), 1);
}

TEST_F(LanguageDownload, LaterAddedLanguageIsOfferedOnceAndAStoredTableNeedsNoDownload) {
  // The two passes differ only in whether the German table is already in the preferences, which
  // decides between one download and none.
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "table stored" : "table not stored");
    e.reset();
    coretest::resetCoreStatics();
    resetScreens();
    server->reset();
    e = std::make_unique<eng::TestEngine>();
    eng::http::install(server->client());
    config(kBuiltIn);
    text("Localization/locEN", kEnglish);
    e->resources().registerMemory("Scenes/Start.scene.json", kStart);
    ScopedEnv german("AERODROME_LANGUAGE", "de");
    // An earlier start looked at German already, the player chose English, and the configuration
    // cached then lists German.
    plain().setString("LastSystemLanguageID", "DE");
    // The mark means this device language was looked at before, so German is now offered with a
    // question instead of being applied silently as on a first start.
    plain().setInt("locDE_syschecked", 1);
    plain().setString("Language", "EN");
    eng::prefs::encrypted().setString("GameConfig", fixture("GameConfig_newer.txt"));
    if (stored) {
      plain().setString("locDE", fixture("locDE_1.1.txt"));
      plain().setString("locDE_ver", "1.1");
    }
    // With the configuration missing on the server, the cached copy stays in force and is the only
    // source that lists German.
    server->serve(kConfigPath, {.body = "gone", .status = 404});
    server->serve(kGermanPath, {.body = fixture("locDE_1.1.txt")});
    start();
    EXPECT_EQ(Trl::GetLanguage(), "EN");
    ASSERT_TRUE(GameConfig::HaveNewLanguageInfo());

    e->step();
    ASSERT_TRUE(MainMenu::instance);
    MainMenu& menu = *MainMenu::instance;
    ASSERT_TRUE(menu.newLanguageChangeScreen && menu.mainScreen && menu.newLanguageChangeText);
    eng::SceneObject* screen = menu.newLanguageChangeScreen.get();
    EXPECT_TRUE(screen->ownActive());
    EXPECT_FALSE(menu.mainScreen->ownActive());
    // The question is the tail of the language's loc entry in the configuration, just as kBuiltIn
    // ends its English entry with "Switch to English?".
    EXPECT_EQ(menu.newLanguageChangeText->text(), "Auf Deutsch umstellen?");
    EXPECT_EQ(plain().getInt("locDE_available"), 1);
    // Showing the question uses up the offer, before the player has answered it.
    EXPECT_FALSE(GameConfig::HaveNewLanguageInfo()) << "asked once";

    MainMenu::instance->OnApplyNewLanguageChange();
    ASSERT_TRUE(stepUntil([] { return Trl::current == "DE"; }));
    EXPECT_EQ(Trl::Get("tHello"), "Hallo 1.1");
    EXPECT_EQ(plain().getString("Language"), "DE") << "accepted: the player's choice";
    // A stored table is applied straight from the preferences; otherwise accepting the offer leads
    // to exactly one request.
    EXPECT_EQ(server->hits(kGermanPath), stored ? 0 : 1);

    // Back on the main screen the question does not come again.
    screen->setActive(false);
    // The main screen is where the question appeared before, so making it active again gives a
    // repeated question its chance during the next frames.
    menu.mainScreen->setActive(true);
    stepRealFrames(5);
    EXPECT_FALSE(screen->ownActive());
  }
}

TEST_F(LanguageDownload, NewerTableOfTheCurrentLanguageIsLaidOverAtOnce) {
  std::string heavy = fixture("locDE_1.1.txt");
  // The padding follows a complete, valid 1.1 table, so its size alone is the reason for refusing
  // it.
  heavy.resize(GameConfig::maxLanguageTableBytes + 1, ' ');
  // Each case gives its name, the server's reply, the greeting expected at the end and the table
  // version expected in the preferences.
  const std::tuple<const char*, LocalHttpsServer::Reply, std::string, std::string> cases[] = {
      {"1.1 served", {.body = fixture("locDE_1.1.txt")}, "Hallo 1.1", "1.1"},
      {"missing", {.body = "gone", .status = 404}, "Hallo", "1.0"},
      {"oversize", {.body = heavy}, "Hallo", "1.0"},
  };
  for (const auto& [name, reply, hello, version] : cases) {
    SCOPED_TRACE(name);
    e.reset();
    coretest::resetCoreStatics();
    resetScreens();
    server->reset();
    e = std::make_unique<eng::TestEngine>();
    eng::http::install(server->client());
    config(kBuiltIn);
    text("Localization/locEN", kEnglish);
    e->resources().registerMemory("Scenes/Start.scene.json", kStart);
    // German 1.0 is in use, downloaded on an earlier start; English was looked at then.
    plain().setString("LastSystemLanguageID", "EN");
    plain().setInt("locEN_syschecked", 1);
    plain().setInt("locEN_available", 1);
    plain().setString("Language", "DE");
    plain().setString("locDE", fixture("locDE_1.0.txt"));
    plain().setString("locDE_ver", "1.0");
    server->serve(kConfigPath, {.body = fixture("GameConfig_newer.txt")});
    server->serve(kGermanPath, reply);
    // The scene is loaded here without start(), because the next check needs the moment before the
    // reply: the stored 1.0 table has to be in use already.
    ASSERT_TRUE(e->loadSceneNow("Start"));
    EXPECT_EQ(Trl::Get("tHello"), "Hallo");
    ASSERT_TRUE(stepUntil([] { return GameConfig::isDownloadAttemptFinished; }));
    // The line of the download's end, success or failure.
    ASSERT_TRUE(stepUntil([&] { return e->log().contains("GameConfig: Download localization file "); }));
    EXPECT_EQ(server->hits(kGermanPath), 1);
    // Versions are compared as numbers: 1.0 becomes 1000000, and 1.1 becomes 1000000 + 10000 =
    // 1010000. The listed table is higher, so it is requested.
    EXPECT_TRUE(e->log().contains(
        "GameConfig: CheckDownloadNewerLanguage curr=DE verCurr=1.0 verCurrNum=1000000 verNew=1.1 verNewNum=1010000"));
    EXPECT_EQ(Trl::Get("tHello"), hello);
    // The label has to follow the table in both directions: retranslated after a successful
    // download, unchanged after a failed one.
    EXPECT_EQ(label(), hello);
    EXPECT_EQ(plain().getString("locDE_ver"), version);
    EXPECT_EQ(plain().getString("Language"), "DE");
    // After a failed download both the stored text and its version stay at 1.0. They have to
    // change together, or an old table would pass for the new version.
    if (version == "1.0") {
      EXPECT_EQ(plain().getString("locDE"), fixture("locDE_1.0.txt")) << "nothing stored";
      EXPECT_TRUE(e->log().contains("GameConfig: Download localization file failed with error: "));
    }
  }
}

}  // namespace
