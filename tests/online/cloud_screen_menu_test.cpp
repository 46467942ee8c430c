// The cloud menu screen: which copy buttons the comparison offers, the second click an older set
// needs, the downloads and uploads it starts (and the automatic first upload), what a failed
// download or a refused import leaves, the masked e-mail, and which buttons wait for a request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/platform/http.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "online/cloud_save_controller.hpp"
#include "online/cloud_save_game_interface.hpp"
#include "online/cloud_save_save_requests.hpp"
#include "online/cloud_save_store_login.hpp"
#include "online/cloud_save_user_session.hpp"
#include "online/cloud_save_utils.hpp"
#include "online/cloud_screen_frame.hpp"
#include "online/cloud_screen_menu.hpp"
#include "tests/online/cloud_game_double.hpp"
#include "tests/online/cloud_request_support.hpp"
#include "ui/mui_click.hpp"
#include "ui/mui_widgets.hpp"

namespace {

using cloudtest::block;
using cloudtest::saves;

// Counts the "AdjustToText" messages that reach the check box's object.
class AdjustProbe : public eng::Component {
  ENG_COMPONENT(AdjustProbe, eng::Component)
 public:
  int calls = 0;
  void AdjustToText() { ++calls; }
};
// Registers the method under the message name, which is how a component gets called here: the
// check box side needs to know only the text "AdjustToText", not this class.
ENG_REFLECT(AdjustProbe) { t.message("AdjustToText", &AdjustProbe::AdjustToText); }

// Each test starts with a logged-in session for account 77, a game double, and a controller that
// knows three hidden screens. A test sets the static cloud copy and the game's local saves, queues
// server replies, then calls show() and sends clicks as messages. The order matters, because
// showing the screen is what compares the two copies or starts the download.
class CloudMenuTest : public ::testing::Test {
 protected:
  CloudMenuTest() {
    // Session, controller, login and game interface keep their state in statics that outlive a
    // fixture. They are cleared before anything is built and again in the destructor, so no test
    // depends on which one ran before it.
    reset();
    game = eng::SceneObject::create("game")->addComponent<cloudtest::GameDouble>();
    controller = eng::SceneObject::create("CloudSave_Controller")->addComponent<CloudSave_Controller>();
    settings = screen("Settings");
    changePassword = screen("ChangePassword");
    buildMenu();
    controller->menuScreen = menu;
    controller->settingsScreen = settings;
    controller->changePasswordScreen = changePassword;
    // The five letters before the at sign become five bullets in the check box test, and the id 77
    // below is what makes local saves count as "of this account" in the conflict cases.
    CloudSave_UserSession::logged_email = "pilot@example.org";
    CloudSave_UserSession::logged_password = CloudSave_Utils::MD5_encrypt("secret");
    CloudSave_UserSession::logged_account_id = 77;
  }
  ~CloudMenuTest() override { reset(); }
  static void reset() {
    CloudSave_Controller::resetStatics();
    CloudSave_UserSession::resetStatics();
    CloudSave_GameInterface::resetStatics();
    CloudSave_ServerCoroutine_Login::resetStatics();
  }

  CloudSave_Screen* screen(const std::string& name) {
    eng::SceneObject* o = eng::SceneObject::create(name);
    o->setActive(false);
    return o->addComponent<CloudSave_Screen>();
  }
  eng::SceneObject* child(const std::string& name, eng::SceneObject& parent) {
    eng::SceneObject* o = eng::SceneObject::create(name);
    o->transform().setParent(&parent.transform());
    return o;
  }
  // Parents the text to the menu's object, so buildMenu() must have assigned menu before the first
  // call.
  eng::Ref<eng::TextMesh> text(const std::string& name) {
    return child(name, menu->object())->addComponent<eng::TextMesh>();
  }
  void buildMenu() {
    eng::SceneObject* root = eng::SceneObject::create("Menu");
    // The root stays inactive while its references are filled in, so the screen first appears
    // complete, when the controller shows it.
    root->setActive(false);
    menu = root->addComponent<CloudSave_Screen_Menu>();
    menu->loginInfoText = text("Email");
    menu->loginInfoText2 = text("Code");
    for (int i = 0; i < 3; ++i) menu->previewLabelsText.push_back(text("Label" + std::to_string(i)));
    menu->localSavePreviewText = text("Local");
    menu->cloudSavePreviewText = text("Cloud");
    importEffect = child("Import", *root)->addComponent<MUI_click_Effect>();
    exportEffect = child("Export", *root)->addComponent<MUI_click_Effect>();
    menu->importButton = &importEffect->object();
    menu->exportButton = &exportEffect->object();
    menu->importButtonDisabled = child("ImportOff", *root);
    menu->exportButtonDisabled = child("ExportOff", *root);
    eng::SceneObject* line = child("Info", *root);
    info = line->addComponent<CloudSave_InfoMessage>();
    info->text = child("InfoText", *line)->addComponent<eng::TextMesh>();
    menu->infoMessage = info;
    eng::SceneObject* box = child("ShowEmail", *root);
    checkbox = box->addComponent<CloudSave_Checkbox>();
    // The check box knows the screen only as an object and a message name. A renamed handler would
    // still compile, and only the click in the check box test would notice.
    checkbox->objectToCall = root;
    checkbox->functionToCall = "OnSwitchShowEmail";
    // Sits on the check box's own object, because that is where the screen's request to place the
    // box has to arrive.
    adjust = box->addComponent<AdjustProbe>();
    menu->checkboxShowEmail = checkbox;
  }

  // The screen as the controller shows it.
  void show() { controller->ShowScreen(menu); }
  // A received cloud copy: showing the screen compares at once.
  static void received(const CloudSave_Saves& cloud) {
    // This flag decides what a showing does: set, the screen compares with cloudSaves, even if
    // that set is empty; clear, it starts a download. An empty set with the flag on therefore
    // means "known to be empty", not "unknown".
    CloudSave_UserSession::cloudSaveReceived = true;
    CloudSave_UserSession::cloudSaves = cloud;
  }
  // The next replies of the server. Without a delay the reply is there at once and the request
  // ends inside the call that started it; a delay keeps it running for that many polls.
  void answer(std::string body, int status = 200, std::string error = {}, int delayFrames = 0) {
    e.http().reply("/Game/Server.php", eng::FakeReply{std::move(body), std::move(error), status, delayFrames});
  }
  // Waits until the menu lets go of its request, for a bounded time only, so a request that never
  // ends fails the caller's ASSERT_TRUE instead of hanging. A reply without a delay has already
  // finished, and the condition holds at once.
  bool settle() {
    return e.stepUntil([&] { return !menu->runningCoroutine; }, 20);
  }
  // The "Action" of every request sent so far.
  std::vector<std::string> actions() {
    // Requests are listed in the order they were sent, whether or not they have been answered, so
    // comparing the whole list also proves that nothing extra went out.
    std::vector<std::string> out;
    for (const auto& r : e.http().requests())
      for (const auto& [k, v] : r.fields)
        if (k == "Action") out.push_back(v);
    return out;
  }
  // Goes straight to the screen's handler, past the button and its enabled state, so the tests can
  // also check that a handler refuses by itself. Expecting exactly one receiver makes a misspelled
  // or unregistered name fail rather than do nothing.
  void click(std::string_view name) { EXPECT_EQ(eng::sendMessage(menu->object(), name), 1) << name; }

  // Both buttons as the player sees them: the button's enabling and the disabled look agree.
  struct Buttons {
    bool import;
    bool export_;
  };
  Buttons buttons() {
    // Compares the disabled look's own active flag, so the check also works while a parent is
    // hidden. It runs on each call, and a test that reads only one button still verifies both
    // pairs.
    EXPECT_EQ(importEffect->IsEnabled(), !menu->importButtonDisabled->ownActive());
    EXPECT_EQ(exportEffect->IsEnabled(), !menu->exportButtonDisabled->ownActive());
    return {importEffect->IsEnabled(), exportEffect->IsEnabled()};
  }
  std::string infoText() const { return menu->GetInfoMessageText(); }
  // An empty reference yields a text no expectation uses, so a lost label shows up as a failed
  // comparison and not as a crash.
  std::string shown(const eng::Ref<eng::TextMesh>& t) const { return t ? t->text() : "<none>"; }

  // Declared first, so the engine exists before the constructor body creates scene objects and is
  // still alive when the destructor body resets the statics.
  eng::TestEngine e;
  cloudtest::GameDouble* game = nullptr;
  CloudSave_Controller* controller = nullptr;
  CloudSave_Screen* settings = nullptr;
  CloudSave_Screen* changePassword = nullptr;
  CloudSave_Screen_Menu* menu = nullptr;
  CloudSave_InfoMessage* info = nullptr;
  MUI_click_Effect* importEffect = nullptr;
  MUI_click_Effect* exportEffect = nullptr;
  CloudSave_Checkbox* checkbox = nullptr;
  AdjustProbe* adjust = nullptr;
};

TEST_F(CloudMenuTest, ComparisonChoosesButtonsAndWarning) {
  struct Case {
    const char* name;
    const char* cloud;
    const char* local;
    // 0 stands for saves of no account, 77 is the logged-in account and 5 a different one. The
    // owner changes the outcome only in the last case, where a conflict with another account's
    // saves takes the export away.
    std::uint32_t localOwner;
    bool import;
    bool export_;
    const char* info;
  };
  // In the sets used here the letter tells the line of progress and the number how far it got: A:2
  // is newer than A:1, while B:1 and A:1 cannot be ordered and count as a conflict.
  const Case cases[] = {
      {"equal", "A:1", "A:1", 0, false, false, ""},
      {"cloud newer", "A:2", "A:1", 0, true, false, ""},
      {"local newer", "A:1", "A:2", 0, false, true, ""},
      {"conflict, saves of no account", "B:1", "A:1", 0, true, true, "[tCloudMessageSavesConflictInfoCloudMenu]"},
      {"conflict, saves of this account", "B:1", "A:1", 77, true, true, "[tCloudMessageSavesConflictInfoCloudMenu]"},
      {"conflict, saves of another account", "B:1", "A:1", 5, true, false,
       "[tCloudMessageSavesConflictInfoCloudMenuDifferentCloudUsers]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    received(saves(c.cloud));
    game->local = saves(c.local);
    game->saveCloudUserId = c.localOwner;
    show();
    e.step();
    const Buttons b = buttons();
    EXPECT_EQ(b.import, c.import);
    EXPECT_EQ(b.export_, c.export_);
    EXPECT_EQ(infoText(), c.info);
    EXPECT_EQ(menu->GetInfoMessageWarning(), std::string(c.info).size() > 0);
    EXPECT_EQ(shown(menu->localSavePreviewText), c.local);
    EXPECT_EQ(shown(menu->cloudSavePreviewText), c.cloud);
    // Leaving the menu makes the next pass a new showing, which compares the next case's sets
    // afresh.
    controller->ShowScreen(settings);
  }
  EXPECT_TRUE(e.http().requests().empty()) << "a known cloud copy is compared without a request";
}

TEST_F(CloudMenuTest, LabelsFillTheirLinesAndSurplusLabelsHide) {
  received(saves("A:1"));
  game->local = saves("A:1");
  game->labels = "Rank\nGold";
  show();
  EXPECT_EQ(shown(menu->previewLabelsText[0]), "Rank");
  // Two lines for three labels: line i goes to label i, and the third label, left without a line,
  // is switched off instead of showing an old or empty text.
  EXPECT_EQ(shown(menu->previewLabelsText[1]), "Gold");
  EXPECT_TRUE(menu->previewLabelsText[1]->object().ownActive());
  EXPECT_FALSE(menu->previewLabelsText[2]->object().ownActive());
  // A later showing with more lines brings the hidden label back.
  controller->ShowScreen(settings);
  game->labels = "Rank\nGold\nMedals";
  show();
  EXPECT_TRUE(menu->previewLabelsText[2]->object().ownActive());
  EXPECT_EQ(shown(menu->previewLabelsText[2]), "Medals");
}

TEST_F(CloudMenuTest, NewerCloudCopyImportsAtOnce) {
  received(saves("A:3"));
  game->local = saves("A:1");
  show();
  click("OnClickImport");
  EXPECT_EQ(game->count("import"), 1);
  EXPECT_TRUE(menu->lastImportAccepted);
  EXPECT_EQ(game->local.GetSave(std::string_view("gameplay")), "A:3");
  // The menu keeps its own copy of the local saves for comparing, apart from the game's. Both must
  // hold A:3 after the import; with a stale A:1 the menu would go on offering the import.
  EXPECT_EQ(menu->localSaves.GetSave(std::string_view("gameplay")), "A:3");
  EXPECT_EQ(shown(menu->localSavePreviewText), "A:3");
  EXPECT_FALSE(buttons().import);
  EXPECT_FALSE(buttons().export_);
  EXPECT_EQ(infoText(), "");
}

TEST_F(CloudMenuTest, OlderCloudCopyImportsOnlyWithASecondClickWithinFiveSeconds) {
  received(saves("A:1"));
  game->local = saves("A:2");
  show();
  // The import button is not offered for an older cloud copy, but the message reaches the handler
  // anyway, which must then ask before it overwrites the newer A:2.
  click("OnClickImport");
  EXPECT_EQ(game->count("import"), 0);
  EXPECT_EQ(infoText(), "[tCloudConfirmImportWorseSaveMessage]");
  EXPECT_FALSE(menu->GetInfoMessageWarning());

  // More than 5 s later the question is gone, and the next click asks again.
  e.stepSeconds(5.2);
  EXPECT_EQ(infoText(), "");
  // Zero means that no question is pending, so the handler treats the following click as a first
  // one.
  EXPECT_EQ(menu->confirmImportOlderTime, 0);
  click("OnClickImport");
  EXPECT_EQ(game->count("import"), 0);
  EXPECT_EQ(infoText(), "[tCloudConfirmImportWorseSaveMessage]");

  // The time runs from the latest question: 4.8 s after the second one is still inside the limit,
  // although 10 s have passed since the first click. The waits of 5.2 s and 4.8 s bracket the
  // limit of 5 s without landing on it.
  e.stepSeconds(4.8);
  EXPECT_EQ(infoText(), "[tCloudConfirmImportWorseSaveMessage]");
  click("OnClickImport");
  EXPECT_EQ(game->count("import"), 1);
  EXPECT_EQ(game->local.GetSave(std::string_view("gameplay")), "A:1");
  EXPECT_EQ(infoText(), "");
  EXPECT_EQ(menu->confirmImportOlderTime, 0);
}

TEST_F(CloudMenuTest, APendingConfirmationBlocksTheOtherDirection) {
  // The cloud copy is newer: an export needs confirming, an import would go at once.
  received(saves("A:2"));
  game->local = saves("A:1");
  show();
  click("OnClickExport");
  EXPECT_EQ(infoText(), "[tCloudConfirmExportWorseSaveMessage]");
  EXPECT_TRUE(e.http().requests().empty());
  click("OnClickImport");
  EXPECT_EQ(game->count("import"), 0) << "ignored while the export waits for its second click";
  // Lets the export's question run out, which also lifts the block on the import. The cloud's A:2
  // beats the local A:1, so this import then needs no question of its own.
  e.stepSeconds(5.2);
  click("OnClickImport");
  EXPECT_EQ(game->count("import"), 1);

  // The other way round: the local saves are newer now, the import asks and blocks the export.
  game->local = saves("A:5");
  controller->ShowScreen(settings);
  show();
  click("OnClickImport");
  EXPECT_EQ(infoText(), "[tCloudConfirmImportWorseSaveMessage]");
  click("OnClickExport");
  // Gives a wrongly started upload a frame in which to post its request before the list is
  // checked.
  e.step();
  EXPECT_TRUE(e.http().requests().empty()) << "ignored while the import waits for its second click";
}

TEST_F(CloudMenuTest, EmptyReceivedCloudCopyIsFilledAtOnce) {
  received(CloudSave_Saves{});
  game->local = saves("A:1");
  // The delay of one poll keeps the upload running after show() returns. Without it the request
  // would already be over and runningCoroutine empty when the next lines look at it.
  answer("<SAVE_OK>", 200, {}, 1);
  show();
  ASSERT_TRUE(menu->runningCoroutine) << "the first upload of a new account needs no click";
  EXPECT_EQ(menu->runningCoroutine->GetCoroutineType(), CloudSave_ServerCoroutine::CoroutineType::StoreGameSave);
  // Already set while the upload is still running, so the store time is taken at the start and not
  // on success.
  EXPECT_TRUE(controller->lastStoreTimeValid);
  ASSERT_TRUE(settle());
  EXPECT_EQ(actions(), std::vector<std::string>{"StoreGameSaveV2"});
  // The session's cloud copy is replaced by what was sent; the list of actions above shows that no
  // download follows to fetch it back.
  EXPECT_EQ(CloudSave_UserSession::cloudSaves.GetSave(std::string_view("gameplay")), "A:1");
  EXPECT_EQ(shown(menu->cloudSavePreviewText), "A:1");
  EXPECT_FALSE(buttons().import);
  EXPECT_FALSE(buttons().export_);
  EXPECT_EQ(infoText(), "");
}

TEST_F(CloudMenuTest, DownloadThatFindsTheCloudEmptyOnlyOffersExport) {
  game->local = saves("A:1");
  answer("<NO_SAVE>", 200, {}, 1);
  show();
  ASSERT_TRUE(menu->runningCoroutine);
  EXPECT_EQ(shown(menu->cloudSavePreviewText), "[tCloudDownloadingCloudSaveInfo]");
  EXPECT_FALSE(buttons().export_) << "both buttons wait while the download runs";
  ASSERT_TRUE(settle());
  // Extra frames after the reply, so that an upload started a little late would still appear in
  // the list of actions.
  e.stepFrames(3);
  EXPECT_EQ(actions(), std::vector<std::string>{"LoadGameSaveV2"}) << "no upload in the frame of the reply";
  EXPECT_TRUE(CloudSave_UserSession::cloudSaveReceived);
  // A dash marks a cloud copy known to be empty; a failed download shows the "unknown" text
  // instead.
  EXPECT_EQ(shown(menu->cloudSavePreviewText), "-");
  EXPECT_FALSE(buttons().import);
  EXPECT_TRUE(buttons().export_);
  EXPECT_EQ(infoText(), "");

  // The next showing compares with the received empty copy and uploads by itself.
  answer("<SAVE_OK>");
  controller->ShowScreen(settings);
  show();
  ASSERT_TRUE(settle());
  EXPECT_EQ(actions(), (std::vector<std::string>{"LoadGameSaveV2", "StoreGameSaveV2"}));
}

TEST_F(CloudMenuTest, DownloadWithSavesRecordsThemWithoutImporting) {
  game->local = saves("A:1");
  answer(block("gameplay", "A:4"));
  show();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(CloudSave_UserSession::cloudSaveReceived);
  EXPECT_EQ(CloudSave_UserSession::cloudSaves.GetSave(std::string_view("gameplay")), "A:4");
  EXPECT_EQ(game->count("import"), 0) << "the menu leaves the import to the player";
  EXPECT_EQ(shown(menu->cloudSavePreviewText), "A:4");
  EXPECT_TRUE(buttons().import);
  EXPECT_FALSE(buttons().export_);
}

TEST_F(CloudMenuTest, FailedDownloadLeavesTheCloudUnknownAndExportNeedsTwoClicks) {
  // Whatever the cloud holds is not known: even a set the local saves would beat is not sent
  // unasked.
  game->local = saves("A:1");
  // Status 0 with an error text is a request that got no answer from a server at all, which the
  // screen reports with its own "can't be reached" message.
  answer("", 0, "network down");
  show();
  ASSERT_TRUE(settle());
  e.stepFrames(3);
  EXPECT_EQ(actions(), std::vector<std::string>{"LoadGameSaveV2"});
  EXPECT_EQ(infoText(), "[tCloudServerCantBeReached]");
  EXPECT_TRUE(menu->GetInfoMessageWarning());
  EXPECT_EQ(shown(menu->cloudSavePreviewText), "[tCloudCloudSaveUnknownInfo]");
  EXPECT_FALSE(buttons().import);
  EXPECT_TRUE(buttons().export_);
  EXPECT_FALSE(CloudSave_UserSession::cloudSaveReceived);

  // With the cloud copy unknown there is nothing to import, so the handler ignores the click even
  // though it bypasses the disabled button.
  click("OnClickImport");
  EXPECT_EQ(game->count("import"), 0);
  click("OnClickExport");
  EXPECT_EQ(infoText(), "[tCloudConfirmExportWorseSaveMessage]");
  // The first export click only asks, because the unknown cloud copy might be better than A:1. The
  // reply is queued just before the second click, the one that sends.
  EXPECT_FALSE(menu->runningCoroutine);
  answer("<SAVE_OK>");
  click("OnClickExport");
  ASSERT_TRUE(settle());
  EXPECT_EQ(actions(), (std::vector<std::string>{"LoadGameSaveV2", "StoreGameSaveV2"}));
  // The upload made the cloud copy known.
  EXPECT_TRUE(CloudSave_UserSession::cloudSaveReceived);
  EXPECT_EQ(shown(menu->cloudSavePreviewText), "A:1");
  EXPECT_FALSE(menu->cloudCopyUnknown);
}

TEST_F(CloudMenuTest, FailedDownloadIsRetriedOnTheNextShowing) {
  game->local = saves("A:1");
  // Here the server did answer, with status 200, and names the error in the body; the screen shows
  // that key and not the one for an unreachable server. Either way the copy counts as not
  // received, so the next showing downloads again.
  answer("<ERROR=tCloudErrorWrongPassword>");
  show();
  ASSERT_TRUE(settle());
  EXPECT_EQ(infoText(), "[tCloudErrorWrongPassword]");
  EXPECT_EQ(shown(menu->cloudSavePreviewText), "[tCloudCloudSaveUnknownInfo]");

  answer(block("gameplay", "A:1"));
  controller->ShowScreen(settings);
  show();
  ASSERT_TRUE(settle());
  EXPECT_EQ(actions(), (std::vector<std::string>{"LoadGameSaveV2", "LoadGameSaveV2"}));
  EXPECT_FALSE(menu->cloudCopyUnknown);
  EXPECT_EQ(shown(menu->cloudSavePreviewText), "A:1");
  EXPECT_FALSE(buttons().import);
  EXPECT_FALSE(buttons().export_);
  EXPECT_EQ(infoText(), "");
}

TEST_F(CloudMenuTest, RefusedImportWarnsAndOffersWhatTheComparisonAllows) {
  struct Case {
    const char* name;
    const char* cloud;
    bool import;
    bool export_;
  };
  const Case cases[] = {
      {"newer cloud copy", "A:3", true, false},
      {"conflict", "B:1", true, true},
  };
  game->refuseImport = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    received(saves(c.cloud));
    game->local = saves("A:1");
    show();
    // Meanwhile the game's saves changed: the menu shows what the game holds after the refusal.
    game->local = saves("A:2");
    click("OnClickImport");
    EXPECT_FALSE(menu->lastImportAccepted);
    EXPECT_EQ(infoText(), "[tCloudImportFailedMessage]");
    EXPECT_TRUE(menu->GetInfoMessageWarning());
    EXPECT_EQ(shown(menu->localSavePreviewText), "A:2");
    EXPECT_EQ(menu->localSaves.GetSave(std::string_view("gameplay")), "A:2");
    EXPECT_EQ(buttons().import, c.import);
    EXPECT_EQ(buttons().export_, c.export_);
    controller->ShowScreen(settings);
  }
  EXPECT_TRUE(e.http().requests().empty());
}

TEST_F(CloudMenuTest, EmailIsMaskedBeforeItsAtSign) {
  struct Case {
    const char* email;
    bool withBox;
    bool boxOn;
    const char* shown;
  };
  // One bullet stands for one character, not one byte: the third address has five bytes before its
  // at sign but three characters, hence three bullets. Masking stops at the first at sign, so
  // "a@b@c" keeps "@b@c". An address without an at sign stays as it is, and without a check box
  // the full address is shown, since the player would have no way to reveal it.
  const Case cases[] = {
      {"ab@x.y", true, false, "\xE2\x80\xA2\xE2\x80\xA2@x.y"},
      {"a@b@c", true, false, "\xE2\x80\xA2@b@c"},
      {"\xC3\xA9t\xC3\xA9@x", true, false, "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2@x"},
      {"@x.y", true, false, "@x.y"},
      {"noat", true, false, "noat"},
      {"", true, false, ""},
      {"ab@x.y", true, true, "ab@x.y"},
      {"ab@x.y", false, false, "ab@x.y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.email);
    CloudSave_UserSession::logged_email = c.email;
    menu->checkboxShowEmail = c.withBox ? checkbox : nullptr;
    checkbox->setIsChecked(c.boxOn);
    // Called directly, without showing the screen, so only the address and the check box decide
    // the text.
    menu->FillLoginInfo();
    EXPECT_EQ(shown(menu->loginInfoText), c.shown);
  }
  menu->checkboxShowEmail = checkbox;
  EXPECT_EQ(shown(menu->loginInfoText2), CloudSave_UserSession::GetStringUIDFromAccountID(77));
}

TEST_F(CloudMenuTest, CheckBoxShowsTheEmailAndIsPlacedTwoFramesLater) {
  received(saves("A:1"));
  game->local = saves("A:1");
  show();
  e.step();
  EXPECT_EQ(adjust->calls, 0);
  e.step();
  EXPECT_EQ(adjust->calls, 1) << "two frames after the text changed";
  e.stepFrames(5);
  // One change of text leads to one placement; the screen must not go on sending the message every
  // frame.
  EXPECT_EQ(adjust->calls, 1);
  EXPECT_EQ(shown(menu->loginInfoText), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2@example.org");

  // The box's click reaches the screen by the message name.
  checkbox->Click();
  EXPECT_EQ(shown(menu->loginInfoText), "pilot@example.org");
  e.stepFrames(2);
  EXPECT_EQ(adjust->calls, 2);
  checkbox->Click();
  EXPECT_EQ(shown(menu->loginInfoText), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2@example.org");
}

TEST_F(CloudMenuTest, LogoutAndSetPasswordWaitForARequestSettingsAndBackDoNot) {
  game->local = saves("A:1");
  // Thirty polls keep the download running through all the clicks that follow; a reply without
  // delay would leave the screen idle and let the logout through.
  answer(block("gameplay", "A:1"), 200, {}, 30);
  show();
  ASSERT_TRUE(menu->runningCoroutine);
  const eng::Ref<CloudSave_ServerCoroutine> download = menu->runningCoroutine;

  click("OnClickLogout");
  click("OnClickSetPassword");
  EXPECT_TRUE(CloudSave_UserSession::IsLoggedIn());
  EXPECT_EQ(controller->currentScreen.get(), menu);
  click("OnClickBack");
  EXPECT_EQ(game->count("main menu"), 1);
  click("OnClickSettings");
  EXPECT_EQ(controller->currentScreen.get(), settings);
  EXPECT_FALSE(menu->object().ownActive());
  EXPECT_FALSE(menu->runningCoroutine) << "leaving the screen abandons the download";
  // Forty frames are longer than the reply's delay of 30, so an abandoned request that was still
  // alive would have delivered its saves by now. The reference kept above then tests false because
  // the request object itself is gone.
  e.stepFrames(40);
  EXPECT_FALSE(download);
  EXPECT_FALSE(CloudSave_UserSession::cloudSaveReceived) << "the abandoned reply is not taken";

  // Idle, both go through.
  received(saves("A:1"));
  show();
  click("OnClickSetPassword");
  EXPECT_EQ(controller->currentScreen.get(), changePassword);
  // Setting a password left the menu, so it is shown again to log out from there.
  show();
  click("OnClickLogout");
  EXPECT_FALSE(CloudSave_UserSession::IsLoggedIn());
  // Logging out also stores a 1 under this key, so the choice is kept outside the session that was
  // just cleared.
  EXPECT_EQ(CloudSave_StoreLogin::GetInt(std::string(CloudSave_Controller::prefsKeyNoAutologinNextTime)), 1);
  EXPECT_FALSE(menu->object().ownActive());
}

TEST_F(CloudMenuTest, StoreKeepsTheServersPropertiesOfSavesThatRemain) {
  // The three cloud saves cover the three ways a store can treat server properties. The rating of
  // "gameplay" is missing locally and is kept; "Custom_1" has a title on both sides, where the
  // local one wins, while its likes stay; "Custom_2" has no local save and disappears together
  // with its likes.
  CloudSave_Saves cloud;
  cloud.AddSave("gameplay", "A:1", {{"rating", "4"}});
  cloud.AddSave("Custom_1", "old", {{"title", "Old"}, {"likes", "9"}});
  cloud.AddSave("Custom_2", "gone", {{"likes", "1"}});
  received(cloud);
  CloudSave_Saves local;
  local.AddSave("gameplay", "A:2");
  local.AddSave("Custom_1", "new", {{"title", "New"}});
  game->local = local;
  show();
  EXPECT_FALSE(buttons().import);
  ASSERT_TRUE(buttons().export_);
  answer("<SAVE_OK>");
  click("OnClickExport");
  ASSERT_TRUE(settle());
  ASSERT_EQ(actions(), std::vector<std::string>{"StoreGameSaveV2"});

  const CloudSave_Saves& now = CloudSave_UserSession::cloudSaves;
  ASSERT_EQ(now.GetSavesCount(), 2);
  EXPECT_EQ(now.GetSave(std::string_view("gameplay")), "A:2");
  EXPECT_EQ(now.GetSaveProperties(std::string_view("gameplay")), (CloudSave_Properties{{"rating", "4"}}));
  EXPECT_EQ(now.GetSaveProperties(std::string_view("Custom_1")),
            (CloudSave_Properties{{"title", "New"}, {"likes", "9"}}))
      << "the sent title wins, the server's count stays";
  EXPECT_FALSE(now.HaveSave("Custom_2"));
  EXPECT_EQ(shown(menu->cloudSavePreviewText), "A:2");
  EXPECT_FALSE(buttons().export_);
  EXPECT_TRUE(controller->lastStoreTimeValid);
}

TEST_F(CloudMenuTest, FailedStoreReturnsToTheComparisonAndKeepsTheError) {
  received(saves("A:1"));
  game->local = saves("A:2");
  show();
  // Queued after show(), which sends nothing because the cloud copy is already known; the export
  // click is the first request to use it.
  answer("<ERROR=tCloudErrorSaveTooBig>", 200, {}, 1);
  click("OnClickExport");
  EXPECT_FALSE(buttons().export_) << "off while the upload runs";
  ASSERT_TRUE(settle());
  // The comparison alone gives no message when the local saves are newer, so the error must
  // survive the refresh that turns the buttons back on.
  EXPECT_EQ(infoText(), "[tCloudErrorSaveTooBig]");
  EXPECT_FALSE(buttons().import);
  EXPECT_TRUE(buttons().export_);
  // Only a successful store may change the session's copy. If it took A:2 here, the two sides
  // would look equal and the export could not be tried again.
  EXPECT_EQ(CloudSave_UserSession::cloudSaves.GetSave(std::string_view("gameplay")), "A:1");
}

TEST_F(CloudMenuTest, CallbacksOfAnotherRequestOnlyLog) {
  received(saves("A:2"));
  game->local = saves("A:1");
  show();
  CloudSave_ServerCoroutine* stray =
      CloudSave_ServerCoroutine::Instantiate(CloudSave_ServerCoroutine::CoroutineType::LoadGameSave, menu);
  ASSERT_NE(stray, nullptr);
  menu->OnStartCoroutine(*stray);
  menu->OnEndCoroutine(*stray);
  // One log line for each of the two callbacks. Had the start been accepted, both buttons would be
  // off and the cloud text would say "downloading", which the next checks rule out.
  EXPECT_EQ(e.log().countContaining("a request it is not running"), 2u);
  EXPECT_TRUE(buttons().import) << "the stray start turned no button off";
  EXPECT_NE(shown(menu->cloudSavePreviewText), "[tCloudDownloadingCloudSaveInfo]");
  EXPECT_FALSE(menu->runningCoroutine);
}

}  // namespace
