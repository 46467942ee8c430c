// The login and registration screens of the cloud scene, driven through the controller as the
// scene's buttons would: what a showing fills in from the stored login (a placeholder for the
// stored digest, never the digest), the entry checks, the login and registration replies, the
// two delete-local-save questions (a wipe only once an account exists, a login stored only on
// OK), the terms screen, and the guards of a running request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/platform/http.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/scene_object.hpp"
#include "online/cloud_save_controller.hpp"
#include "online/cloud_save_game_interface.hpp"
#include "online/cloud_save_save_requests.hpp"
#include "online/cloud_save_store_login.hpp"
#include "online/cloud_save_user_session.hpp"
#include "online/cloud_save_utils.hpp"
#include "online/cloud_screen_frame.hpp"
#include "online/cloud_screen_login.hpp"
#include "tests/online/cloud_game_double.hpp"
#include "tests/online/cloud_request_support.hpp"
#include "ui/mui_input_text.hpp"
#include "ui/mui_text.hpp"
#include "ui/mui_widgets.hpp"

namespace {

using Mode = CloudSave_Screen_Login::Mode;
// Taken from the screen class itself, so that the expectations follow a changed placeholder.
const std::string kPlaceholder(CloudSave_Screen_Login::storedPasswordPlaceholder);

// Uses the same digest function as the program, so the tests compare digests without spelling them
// out.
std::string digestOf(const std::string& password) { return CloudSave_Utils::MD5_encrypt(password); }

class CloudLoginScreenTest : public ::testing::Test {
 protected:
  CloudLoginScreenTest() { build(); }
  // The keyboard setting is put back because one test turns it on; the statics are cleared while
  // the engine member still exists.
  ~CloudLoginScreenTest() override {
    eng::input::scripted().setScreenKeyboardSupported(false);
    reset();
  }
  // Controller, session, game interface and login request keep state in statics, which outlives
  // the scene objects and would otherwise leak from one test or table row into the next.
  static void reset() {
    CloudSave_Controller::resetStatics();
    CloudSave_UserSession::resetStatics();
    CloudSave_GameInterface::resetStatics();
    CloudSave_ServerCoroutine_Login::resetStatics();
  }

  // The cloud scene's controller and screens. The controller wakes before it knows its screens,
  // so that it shows none by itself; the screens wake when first shown.
  void build() {
    reset();
    game = make("game")->addComponent<cloudtest::GameDouble>();
    // Local saves that always compare equal, and the texts whose wording the tests read.
    game->local = cloudtest::saves("local");
    game->fixedCompare = CloudSave_GameInterface::CompareSaveResult::Equal;
    // A key without an entry in the table below is shown as it stands, which is why the button
    // caption is later compared with "tCloudButtonRegister".
    game->bracketUnknownKeys = false;
    // The password text carries both placeholder styles. With a minimum of 4, "%d", "{0}" and the
    // second "%d" are all replaced, giving "At least 4 characters (4, 4)".
    game->texts = {
        {"tCloudEnterValidEmailMessage", "Enter a valid e-mail"},
        {"tCloudPasswordTooShortMessage", "At least %d characters ({0}, %d)"},
        {"tCloudEnterRepeatPasswordDiffersMessage", "The passwords differ"},
        {"tCloudErrorWrongPassword", "Wrong password"},
        {"tCloudErrorEmailTaken", "E-mail taken"},
        {"tCloudServerCantBeReached", "Server unreachable"},
        {"tCloudMessageDeleteLocalSaveOnRegister", "Delete the local saves?"},
    };
    ctl = make("CloudSave_Controller")->addComponent<CloudSave_Controller>();
    login = loginScreen("Login", true);
    autoLogin = loginScreen("AutoLogin", false);
    terms = screen<CloudSave_Screen_TermsOfUse>("Terms");
    terms->infoMessage = infoLine(terms->object());
    ctl->loginScreen = login;
    ctl->autoLoginScreen = autoLogin;
    ctl->termsOfUseScreen = terms;
    ctl->messageScreen = screen<CloudSave_Screen_Message>("Message");
    ctl->cloudInfoScreenLogin = screen<CloudSave_Screen_CloudInfo>("CloudInfoLogin");
    // A plain base screen is enough here, since the tests check only that it gets shown. No cloud
    // menu screen is set, so a successful auto-login ends with no current screen.
    ctl->resetPasswordScreen = screen<CloudSave_Screen>("ResetPassword");
  }
  // A fresh scene, session and store for the next case of a table.
  void rebuild() {
    // Only parentless objects are listed in roots; the children are expected to go with their
    // parents.
    for (eng::SceneObject* o : roots) eng::destroy(o);
    roots.clear();
    // Destroyed objects are removed at the end of a frame, so one frame must pass before the new
    // scene is built.
    e.step();
    // Empties the store that holds the login, so a row that stores nothing really starts without
    // e-mail and digest. The list of sent requests is not cleared, which is why some tests compare
    // counts instead of expecting a fixed number.
    e.encryptedPrefs().deleteAll();
    build();
  }

  // An object without a parent is recorded in roots, which is what rebuild() destroys. A child
  // must be given its parent here, or it would count as a root of its own.
  eng::SceneObject* make(const std::string& name, eng::SceneObject* parent = nullptr) {
    eng::SceneObject* o = eng::SceneObject::create(name);
    if (parent)
      o->transform().setParent(&parent->transform(), false);
    else
      roots.push_back(o);
    return o;
  }
  template <class T>
  T* screen(const std::string& name) {
    eng::SceneObject* o = make(name);
    // Deactivated before the component is added, so that the screen doesn't wake until the
    // controller shows it.
    o->setActive(false);
    return o->addComponent<T>();
  }
  CloudSave_InfoMessage* infoLine(eng::SceneObject& screenObject) {
    eng::SceneObject* o = make("Info", &screenObject);
    auto* line = o->addComponent<CloudSave_InfoMessage>();
    line->text = o->addComponent<eng::TextMesh>();
    return line;
  }
  // Builds an input field with its text on a child object, as the field draws through a separate
  // text mesh. The password flag decides whether it starts out masked.
  MUI_InputText* field(eng::SceneObject& parent, const std::string& name, bool password) {
    eng::SceneObject* o = make(name, &parent);
    eng::SceneObject* t = make("Text", o);
    auto* tm = t->addComponent<eng::TextMesh>();
    t->addComponent<MUI_setup_TextArea>()->W = 100;  // wide enough for every text here
    auto* f = o->addComponent<MUI_InputText>();
    f->textMesh = tm;
    f->passwordInput = password;
    return f;
  }
  CloudSave_Checkbox* box(eng::SceneObject& parent, const std::string& name) {
    return make(name, &parent)->addComponent<CloudSave_Checkbox>();
  }
  // The manual screen carries every field; the auto-login screen only its info line.
  CloudSave_Screen_Login* loginScreen(const std::string& name, bool manual) {
    auto* s = screen<CloudSave_Screen_Login>(name);
    eng::SceneObject& o = s->object();
    s->infoMessage = infoLine(o);
    // The auto-login screen ends here with its field pointers unset, so tests must not read fields
    // through autoLogin.
    if (!manual) return s;
    s->loginButtonText = make("Caption", &o)->addComponent<eng::TextMesh>();
    s->emailField = field(o, "Email", false);
    s->passwordField = field(o, "Password", true);
    s->repeatPasswordField = field(o, "Repeat", true);
    s->toggleShowPassword1 = box(o, "Show1");
    s->toggleShowPassword2 = box(o, "Show2");
    s->switchLoginButtonCheckbox = box(o, "TabLogin");
    s->switchRegisterButtonCheckbox = box(o, "TabRegister");
    s->newsletterToggle = box(o, "Newsletter");
    s->newsletterInfoButton = make("NewsletterInfo", &o);
    return s;
  }

  // The manual screen as a first manual login reaches it: a successful login then goes back
  // to the main menu, which the game double records.
  void showManual() {
    // The first argument asks for the manual screen, the second marks the first login that leads
    // back to the main menu. With nothing stored the screen opens in Register mode, with a stored
    // e-mail in Login mode; tests that need the other mode click a tab afterwards.
    ctl->ShowLoginScreen(false, true);
    e.stepFrames(2);  // the fields lay themselves out
  }
  // Without a third argument the repeat field is emptied, which suits Login mode, where it isn't
  // read.
  void fill(const std::string& mail, const std::string& password, const std::string& repeat = {}) {
    login->emailField->text(mail);
    login->passwordField->text(password);
    login->repeatPasswordField->text(repeat);
  }
  void storeLogin(const std::string& mail, const std::string& digest) {
    CloudSave_StoreLogin::SetString("CloudSave_email", mail);
    // An empty digest leaves the key absent instead of storing an empty text, so stored() can tell
    // "no password" from a password.
    if (!digest.empty()) CloudSave_StoreLogin::SetString("CloudSave_password", digest);
  }
  // Sets the reply for the server's path with status 200. A delay in frames keeps the request
  // running long enough for a test to click again or leave the screen in between.
  void answer(std::string body, int delayFrames = 0) {
    e.http().reply("/Game/Server.php", eng::FakeReply{std::move(body), {}, 200, delayFrames});
  }
  // Lets the screen's (or the terms screen's) running request reach its reply.
  void settle() {
    (void)e.stepUntil(
        [&] { return !login->runningCoroutine && !autoLogin->runningCoroutine && !terms->runningCoroutine; }, 30);
  }
  // Names the current screen by its scene object, so the expected names are those passed to
  // screen() and loginScreen().
  [[nodiscard]] std::string shown() const { return ctl->currentScreen ? ctl->currentScreen->object().name() : "none"; }
  [[nodiscard]] std::size_t sent() { return e.http().requests().size(); }
  // Looks only at the latest request. The two bracketed results keep "no request at all" apart
  // from "a request without this field" in a failed expectation.
  std::string sentField(const std::string& name) {
    if (e.http().requests().empty()) return "<nothing sent>";
    for (const auto& [k, v] : e.http().requests().back().fields)
      if (k == name) return v;
    return "<absent>";
  }
  // Checks for the key first, so that an absent entry can't be mistaken for a stored empty text.
  static std::string stored(const char* key) {
    return CloudSave_StoreLogin::HasKey(key) ? CloudSave_StoreLogin::GetString(key) : "<absent>";
  }
  static bool active(const eng::Component* c) { return c->object().ownActive(); }

  // Declared first, so it exists before the constructor body calls build() and is destroyed after
  // the other members.
  eng::TestEngine e;
  std::vector<eng::SceneObject*> roots;
  // These pointers are set anew by each build(). A copy taken before rebuild() points into the
  // destroyed scene.
  cloudtest::GameDouble* game = nullptr;
  CloudSave_Controller* ctl = nullptr;
  CloudSave_Screen_Login* login = nullptr;
  CloudSave_Screen_Login* autoLogin = nullptr;
  CloudSave_Screen_TermsOfUse* terms = nullptr;
};

// ---- showing the screen ----

TEST_F(CloudLoginScreenTest, StoredLoginDecidesTheModeAndFillsTheFieldsWithoutTheDigest) {
  struct Case {
    const char* what;
    const char* mail;
    std::string digest;
    bool touchKeyboard;
    Mode mode;
    std::string passwordShown;
    bool emailEdited;
  };
  const std::string digest = digestOf("old-pass");
  const std::vector<Case> cases{
      {"stored e-mail and digest", "pilot@example.org", digest, false, Mode::Login, kPlaceholder, true},
      {"stored e-mail only", "pilot@example.org", "", false, Mode::Login, "", true},
      {"nothing stored", "", "", false, Mode::Register, "", true},
      {"system keyboard: no editing started", "pilot@example.org", digest, true, Mode::Login, kPlaceholder, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rebuild();
    eng::input::scripted().setScreenKeyboardSupported(c.touchKeyboard);
    if (*c.mail != '\0') storeLogin(c.mail, c.digest);
    // A session is logged in beforehand, so that the logout on showing the screen can be seen. Its
    // digest differs from the stored one, so the two can't be confused.
    CloudSave_UserSession::logged_email = "pilot@example.org";
    CloudSave_UserSession::logged_password = digestOf("session-pass");
    // Leftover text shows that the fields are filled anew on each showing: the password gets the
    // placeholder or nothing, and the repeat field is emptied.
    login->passwordField->text("left from before");
    login->repeatPasswordField->text("left from before");
    ctl->ShowLoginScreen(false, false);
    e.stepFrames(2);

    EXPECT_FALSE(CloudSave_UserSession::IsLoggedIn()) << "a shown login screen logs the session out";
    EXPECT_FALSE(login->isAutoLogin);
    EXPECT_EQ(login->mode, c.mode);
    EXPECT_EQ(login->emailField->text(), c.mail);
    EXPECT_EQ(login->passwordField->text(), c.passwordShown);
    // Reads what is drawn, not just the field's value, since the digest must not reach the display
    // either.
    EXPECT_EQ(login->passwordField->textMesh->text().find(digest), std::string::npos);
    EXPECT_EQ(login->repeatPasswordField->text(), "");
    EXPECT_EQ(login->GetInfoMessageText(), "");
    // Repeat field, second toggle and newsletter controls belong to Register mode alone, so one
    // flag gives their expected state as well as the caption and tabs.
    const bool reg = c.mode == Mode::Register;
    EXPECT_EQ(login->loginButtonText->text(), reg ? "tCloudButtonRegister" : "tCloudButtonLogin");
    EXPECT_EQ(login->switchLoginButtonCheckbox->isChecked(), !reg);
    EXPECT_EQ(login->switchRegisterButtonCheckbox->isChecked(), reg);
    EXPECT_EQ(active(login->repeatPasswordField.get()), reg);
    EXPECT_EQ(active(login->toggleShowPassword2.get()), reg);
    EXPECT_EQ(active(login->newsletterToggle.get()), reg);
    EXPECT_EQ(login->newsletterInfoButton->ownActive(), reg);
    // Masked fields: both show-password toggles read off.
    EXPECT_FALSE(login->toggleShowPassword1->isChecked());
    EXPECT_FALSE(login->toggleShowPassword2->isChecked());
    // With the system keyboard, starting to edit would be the player's own step, so the e-mail
    // field must stay unselected in that row.
    EXPECT_EQ(login->emailField->selected, c.emailEdited);
    EXPECT_EQ(sent(), 0u) << "the manual screen waits for the player";
  }
}

TEST_F(CloudLoginScreenTest, ShowPasswordTogglesUnmaskBothFieldsTogether) {
  showManual();  // Register mode: both fields and both toggles are shown
  login->passwordField->text("abcd");
  login->repeatPasswordField->text("abcd");
  e.step();
  // Four typed characters give four masking characters of three bytes each. The frame before lets
  // the drawn text catch up with the new value.
  EXPECT_EQ(login->repeatPasswordField->textMesh->text(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");

  // Only the second toggle is clicked here and only the first one below, so each is shown to drive
  // both fields and to carry the other along.
  login->OnSwitchShowPassword2(true);
  EXPECT_TRUE(login->toggleShowPassword1->isChecked());
  EXPECT_TRUE(login->toggleShowPassword2->isChecked());
  EXPECT_EQ(login->passwordField->textMesh->text(), "abcd");
  EXPECT_EQ(login->repeatPasswordField->textMesh->text(), "abcd");

  login->OnSwitchShowPassword1(false);
  EXPECT_FALSE(login->toggleShowPassword2->isChecked());
  EXPECT_TRUE(login->passwordField->passwordInput);
  EXPECT_TRUE(login->repeatPasswordField->passwordInput);
  EXPECT_EQ(login->passwordField->textMesh->text().find("abcd"), std::string::npos);

  // The next showing sets the toggles from the field's mask.
  login->OnSwitchShowPassword1(true);
  // Showing another screen in between makes this a real new showing of the login screen, which has
  // to read the mask left switched off.
  ctl->ShowScreen(terms);
  ctl->ShowScreen(login);
  EXPECT_TRUE(login->toggleShowPassword1->isChecked());
  EXPECT_TRUE(login->toggleShowPassword2->isChecked());
}

// ---- the entry checks ----

TEST_F(CloudLoginScreenTest, EntryChecksRunInOrderAndOnlyGoodEntriesLeaveTheScreen) {
  struct Case {
    const char* what;
    Mode mode;
    const char* mail;
    const char* password;
    const char* repeat;
    const char* message;  // "" when the attempt goes on
  };
  // The first and sixth rows break two rules at once, so the message proves the order: e-mail,
  // then length, then repeat. The fifth row has three characters in six bytes; counting bytes
  // would let it pass the minimum of 4.
  const std::vector<Case> cases{
      {"no at sign, short password too", Mode::Login, "pilot.example.org", "ab", "", "Enter a valid e-mail"},
      {"no dot after the at sign", Mode::Login, "pilot@example", "abcd", "", "Enter a valid e-mail"},
      {"two at signs", Mode::Register, "a@b@c.de", "abcd", "abcd", "Enter a valid e-mail"},
      {"three characters", Mode::Login, "pilot@example.org", "abc", "", "At least 4 characters (4, 4)"},
      {"three characters in six bytes", Mode::Login, "pilot@example.org", "\xC3\xA4\xC3\xB6\xC3\xBC", "",
       "At least 4 characters (4, 4)"},
      {"short before differing repeat", Mode::Register, "pilot@example.org", "abc", "xyz",
       "At least 4 characters (4, 4)"},
      {"repeat differs only in case", Mode::Register, "pilot@example.org", "abcd", "ABCD", "The passwords differ"},
      {"exactly four, login", Mode::Login, "pilot@example.org", "abcd", "", ""},
      {"repeat is not read in Login mode", Mode::Login, "pilot@example.org", "abcd", "zzzz", ""},
      {"exactly four, register", Mode::Register, "pilot@example.org", "abcd", "abcd", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rebuild();
    // The delay of five frames keeps the login request unanswered while the checks below look at
    // it.
    answer("<LOGIN_OK><NO_SAVE>", 5);
    showManual();
    // Nothing is stored after rebuild(), so the screen opens in Register mode and the Login rows
    // have to switch.
    if (c.mode == Mode::Login) login->OnClickSwitchLogin(true);
    fill(c.mail, c.password, c.repeat);
    // Requests of earlier rows are still counted, so each row compares with the number before its
    // own click.
    const std::size_t before = sent();
    login->OnClickLogin();
    const bool goesOn = *c.message == '\0';
    if (goesOn) {
      if (c.mode == Mode::Login) {
        // No frame is stepped after the click: the request is sent within it.
        EXPECT_EQ(sent(), before + 1);
        EXPECT_EQ(sentField("Action"), "LoginV2");
        EXPECT_EQ(sentField("Password"), digestOf(c.password));
      } else {
        // Registering sends nothing yet. The entries are handed to the terms screen, with the
        // password as typed, and the request waits for a Yes there.
        EXPECT_EQ(shown(), "Terms");
        EXPECT_EQ(terms->email, c.mail);
        EXPECT_EQ(terms->password, c.password);
      }
    } else {
      EXPECT_EQ(login->GetInfoMessageText(), c.message);
      EXPECT_TRUE(login->GetInfoMessageWarning());
      EXPECT_EQ(shown(), "Login");
      EXPECT_EQ(sent(), before);
      EXPECT_EQ(login->emailField->text(), c.mail) << "the entries stay as typed";
      EXPECT_EQ(login->passwordField->text(), c.password);
    }
  }
}

// ---- logging in ----

TEST_F(CloudLoginScreenTest, PlaceholderSendsTheStoredDigestAndATypedPasswordReplacesIt) {
  // The field shows only the placeholder, so the digest has to come from the store. Hashing the
  // placeholder, or the digest a second time, would send a different value.
  const std::string oldDigest = digestOf("old-pass");
  storeLogin("pilot@example.org", oldDigest);
  // The reply carries an account and a save block, so the login goes through without the question
  // about local saves and the block must arrive in the session's cloud saves.
  answer("<LOGIN_OK><ACCOUNT_ID=5>" + cloudtest::block("gameplay", "cloud"));
  showManual();
  login->OnClickLogin();
  EXPECT_EQ(sentField("Password"), oldDigest) << "the stored digest goes unchanged";
  settle();
  EXPECT_EQ(CloudSave_UserSession::logged_email, "pilot@example.org");
  EXPECT_EQ(CloudSave_UserSession::logged_password, oldDigest);
  EXPECT_EQ(stored("CloudSave_password"), oldDigest);
  EXPECT_EQ(CloudSave_UserSession::cloudSaves.GetSave("gameplay"), "cloud");
  EXPECT_EQ(game->count("main menu"), 1) << "a first manual login goes back to the main menu";
  EXPECT_EQ(login->GetInfoMessageText(), "") << "a success clears the info line";

  // A password the player types is a password, even one as long as the placeholder.
  ctl->ShowLoginScreen(false, true);
  e.stepFrames(2);
  // Setting the text replaces the placeholder, and from then on the field's content is hashed like
  // a typed password.
  login->passwordField->text("new-pass");
  login->OnClickLogin();
  EXPECT_EQ(sentField("Password"), digestOf("new-pass"));
  settle();
  EXPECT_EQ(stored("CloudSave_password"), digestOf("new-pass")) << "the store keeps the digest, never the text";
  EXPECT_EQ(CloudSave_UserSession::logged_password, digestOf("new-pass"));
  // One more return to the main menu than after the first login, as this showing was a first
  // manual login too.
  EXPECT_EQ(game->count("main menu"), 2);
}

TEST_F(CloudLoginScreenTest, ARefusedOrUnreachableLoginShowsItsMessageAndKeepsTheEntries) {
  struct Case {
    const char* what;
    eng::FakeReply reply;
    const char* message;
  };
  // In the first two rows the server answers with an error tag; in the last there is no answer,
  // with status 0 and an error text, and the screen supplies its own message.
  const std::vector<Case> cases{
      {"error tag with extra text",
       {"<ERROR=tCloudErrorWrongPassword#3 tries left>", {}, 200, 0},
       "Wrong password 3 tries left"},
      {"error tag without extra text", {"<ERROR=tCloudErrorWrongPassword>", {}, 200, 0}, "Wrong password"},
      {"no network", {"", "connection refused", 0, 0}, "Server unreachable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rebuild();
    // The stored login differs from the typed one in both parts, so an overwritten store would
    // show in the checks below.
    storeLogin("old@example.org", digestOf("old-pass"));
    e.http().reply("/Game/Server.php", c.reply);
    showManual();
    fill("pilot@example.org", "typed-pass");
    login->OnClickLogin();
    settle();
    EXPECT_EQ(shown(), "Login");
    EXPECT_EQ(login->GetInfoMessageText(), c.message);
    EXPECT_TRUE(login->GetInfoMessageWarning());
    EXPECT_EQ(login->emailField->text(), "pilot@example.org");
    EXPECT_EQ(login->passwordField->text(), "typed-pass");
    EXPECT_FALSE(CloudSave_UserSession::IsLoggedIn());
    EXPECT_EQ(stored("CloudSave_email"), "old@example.org");
    EXPECT_EQ(stored("CloudSave_password"), digestOf("old-pass"));
    // A failed login must neither wipe the local saves nor go back to the main menu; the game
    // double would have recorded both.
    EXPECT_TRUE(game->events.empty());
  }
}

TEST_F(CloudLoginScreenTest, AutoLoginUsesTheStoredOrSessionDigestAndNeverWritesTheStoredLogin) {
  struct Case {
    const char* what;
    std::string storedDigest;  // "" none
    bool sessionLoggedIn;
    std::string expectSent;
  };
  const std::string storedDigest = digestOf("stored-pass");
  const std::string sessionDigest = digestOf("session-pass");
  // The first row offers both digests and expects the stored one, so it also fixes which comes
  // first. The second has a stored e-mail but no stored password, and falls back to the session's
  // digest.
  const std::vector<Case> cases{
      {"stored digest", storedDigest, true, storedDigest},
      {"no stored password, session logged in", "", true, sessionDigest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rebuild();
    storeLogin("pilot@example.org", c.storedDigest);
    if (c.sessionLoggedIn) {
      // Another address than the stored one: only the digest may be taken from the session, not
      // its e-mail.
      CloudSave_UserSession::logged_email = "other@example.org";
      CloudSave_UserSession::logged_password = sessionDigest;
    }
    answer("<LOGIN_OK><ACCOUNT_ID=5>" + cloudtest::block("gameplay", "cloud"));
    // The auto-login screen sends its request on being shown, without a click.
    ctl->ShowLoginScreen(true, false);
    EXPECT_TRUE(autoLogin->isAutoLogin);
    settle();
    EXPECT_EQ(sentField("Mail"), "pilot@example.org") << "the e-mail stays the stored one";
    EXPECT_EQ(sentField("Password"), c.expectSent);
    EXPECT_EQ(CloudSave_UserSession::logged_email, "pilot@example.org");
    EXPECT_EQ(CloudSave_UserSession::logged_password, c.expectSent);
    EXPECT_EQ(stored("CloudSave_email"), "pilot@example.org");
    // In the second row the login succeeds with the session's digest, yet the password key must
    // stay absent: auto-login doesn't write to the store.
    EXPECT_EQ(stored("CloudSave_password"), c.storedDigest.empty() ? "<absent>" : c.storedDigest);
    EXPECT_EQ(shown(), "none") << "on to the cloud menu (not part of this scene)";
  }
}

TEST_F(CloudLoginScreenTest, AFailedAutoLoginFallsBackToTheManualScreenWithItsMessage) {
  storeLogin("pilot@example.org", digestOf("stored-pass"));
  // The text after "#" is joined to the translated key, so the manual screen has to show "Wrong
  // password 2". The message must survive the change of screens, although showing the login screen
  // normally starts with an empty info line.
  answer("<ERROR=tCloudErrorWrongPassword#2>");
  ctl->ShowLoginScreen(true, false);
  settle();
  EXPECT_EQ(shown(), "Login");
  EXPECT_EQ(login->GetInfoMessageText(), "Wrong password 2");
  EXPECT_TRUE(login->GetInfoMessageWarning());
  // The stored e-mail puts the manual screen in Login mode, so the player can correct the password
  // at once.
  EXPECT_EQ(login->mode, Mode::Login);
  EXPECT_EQ(login->emailField->text(), "pilot@example.org");
  EXPECT_FALSE(CloudSave_UserSession::IsLoggedIn());
}

// ---- the two delete-local-save questions ----

TEST_F(CloudLoginScreenTest, RegisteringOverAnAccountsSavesAsksAndWipesOnlyOnceTheAccountExists) {
  struct Case {
    const char* what;
    bool ok;   // the answer to the question
    bool yes;  // the answer on the terms screen
    const char* reply;
    std::vector<std::string> events;
    const char* message;  // on the login screen afterwards
  };
  // The rows stop one step later each time: at the question, at the terms, at the server's
  // refusal, and not at all. Only the last may wipe, and the wipe must come before the return to
  // the main menu.
  const std::vector<Case> cases{
      {"Cancel", false, false, "", {}, ""},
      {"OK, then No on the terms", true, false, "", {}, ""},
      {"OK, Yes, refused", true, true, "<ERROR=tCloudErrorEmailTaken>", {}, "E-mail taken"},
      {"OK, Yes, registered", true, true, "<LOGIN_OK><NO_SAVE>", {"wipe", "main menu"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rebuild();
    // A nonzero id marks the local saves as belonging to an account, which is what brings up the
    // question on registering.
    game->saveCloudUserId = 7;
    storeLogin("old@example.org", "");
    showManual();
    // The stored e-mail makes the screen open in Login mode, so the Register tab is needed first.
    login->OnClickSwitchRegister(true);
    fill("new@example.org", "new-pass", "new-pass");
    login->newsletterToggle->setIsChecked(true);
    login->OnClickLogin();
    // The question comes before the terms screen, so at this point no request has been sent.
    ASSERT_EQ(shown(), "Message");

    if (c.ok)
      ctl->messageScreen->OnClickOK();
    else
      ctl->messageScreen->OnClickCancel();
    // An OK is only remembered at this point. Wiping here would lose the saves if the player then
    // refused the terms or the server refused the registration.
    EXPECT_TRUE(game->events.empty()) << "nothing is wiped before the account exists";
    if (c.ok) {
      ASSERT_EQ(shown(), "Terms");
      EXPECT_EQ(terms->email, "new@example.org");
      EXPECT_TRUE(terms->newsletter);
      if (c.yes) {
        // The reply is set just before the Yes, as this is the first step that sends a request.
        answer(c.reply);
        terms->OnClickYes();
        EXPECT_EQ(sentField("Action"), "RegisterV2");
        EXPECT_EQ(sentField("Newsletter"), "1");
        settle();
      } else {
        terms->OnClickNo();
      }
    }
    EXPECT_EQ(game->events, c.events);
    // Only the row with a completed registration expects events, so their presence tells the two
    // outcomes apart.
    const bool registered = !c.events.empty();
    if (registered) {
      EXPECT_EQ(CloudSave_UserSession::logged_email, "new@example.org");
      EXPECT_EQ(stored("CloudSave_email"), "new@example.org");
      EXPECT_EQ(stored("CloudSave_password"), digestOf("new-pass"));
      continue;
    }
    // Back in Register mode with the player's entries; the stored login is untouched.
    EXPECT_EQ(shown(), "Login");
    // Without the return to Register mode, the stored e-mail would open the screen in Login mode
    // and the entries would be replaced by the stored ones.
    EXPECT_EQ(login->mode, Mode::Register);
    EXPECT_EQ(login->emailField->text(), "new@example.org");
    EXPECT_EQ(login->passwordField->text(), "new-pass");
    EXPECT_EQ(login->repeatPasswordField->text(), "new-pass");
    EXPECT_TRUE(login->newsletterToggle->isChecked());
    EXPECT_EQ(login->GetInfoMessageText(), c.message);
    EXPECT_FALSE(CloudSave_UserSession::IsLoggedIn());
    EXPECT_EQ(stored("CloudSave_email"), "old@example.org");
    EXPECT_EQ(stored("CloudSave_password"), "<absent>");
  }
}

TEST_F(CloudLoginScreenTest, ANoOnTheTermsForgetsTheAgreedWipe) {
  game->saveCloudUserId = 7;
  // Nothing is stored here, so the screen is in Register mode already and needs no tab click.
  showManual();
  fill("new@example.org", "new-pass", "new-pass");
  login->OnClickLogin();
  ctl->messageScreen->OnClickOK();
  ASSERT_EQ(shown(), "Terms");
  terms->OnClickNo();
  // The saves change hands meanwhile (another account's saves were wiped elsewhere): the next
  // registration is not asked about, and must not wipe either.
  game->saveCloudUserId = 0;
  answer("<LOGIN_OK><NO_SAVE>");
  // The entries are still in the fields after the No, so the click goes on without filling them in
  // again, and straight to the terms because the saves now have id 0.
  login->OnClickLogin();
  ASSERT_EQ(shown(), "Terms");
  terms->OnClickYes();
  settle();
  // The missing "wipe" is the point: the earlier OK must not carry over to a registration that
  // asked nothing.
  EXPECT_EQ(game->events, (std::vector<std::string>{"main menu"}));
}

TEST_F(CloudLoginScreenTest, LoginToAnEmptyAccountAsksAndStoresTheLoginOnlyOnOK) {
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    rebuild();
    // The local saves belong to account 7 while the reply names account 9 with no save, so going
    // on would mean deleting the local saves, and the player is asked.
    game->saveCloudUserId = 7;
    storeLogin("old@example.org", digestOf("old-pass"));
    answer("<LOGIN_OK><ACCOUNT_ID=9><NO_SAVE>");
    showManual();
    // The stored e-mail has opened the screen in Login mode; typing a different login makes it
    // visible which one is in the store before and after the answer.
    fill("new@example.org", "new-pass");
    login->OnClickLogin();
    settle();
    ASSERT_EQ(shown(), "Message");
    EXPECT_TRUE(CloudSave_UserSession::cloudSaveReceived) << "the empty cloud copy is recorded";
    EXPECT_EQ(CloudSave_UserSession::cloudSaves.GetSavesCount(), 0);
    EXPECT_EQ(stored("CloudSave_email"), "old@example.org") << "nothing stored before the answer";
    EXPECT_EQ(stored("CloudSave_password"), digestOf("old-pass"));

    if (ok) {
      // OK finishes the login without another request: the saves are wiped, the login is stored
      // and the game goes back to the main menu.
      ctl->messageScreen->OnClickOK();
      EXPECT_EQ(game->events, (std::vector<std::string>{"wipe", "main menu"}));
      EXPECT_EQ(stored("CloudSave_email"), "new@example.org");
      EXPECT_EQ(stored("CloudSave_password"), digestOf("new-pass"));
      EXPECT_EQ(CloudSave_UserSession::logged_email, "new@example.org");
    } else {
      ctl->messageScreen->OnClickCancel();
      EXPECT_TRUE(game->events.empty());
      EXPECT_EQ(stored("CloudSave_email"), "old@example.org");
      EXPECT_EQ(stored("CloudSave_password"), digestOf("old-pass"));
      // The server had accepted the login, so Cancel has to undo the session as well.
      EXPECT_FALSE(CloudSave_UserSession::IsLoggedIn());
      EXPECT_EQ(shown(), "Login");
      EXPECT_EQ(login->mode, Mode::Login);
      // Unlike a cancelled registration, the fields are filled again from the stored login, and
      // the password shows the placeholder instead of what was typed.
      EXPECT_EQ(login->emailField->text(), "old@example.org");
      EXPECT_EQ(login->passwordField->text(), kPlaceholder);
    }
  }
}

// ---- guards of a running request ----

TEST_F(CloudLoginScreenTest, WhileALoginRunsTabsResetAndASecondClickChangeNothing) {
  storeLogin("pilot@example.org", digestOf("old-pass"));
  // Five frames of delay leave time for the clicks below. The reply is an error, so it can't
  // change the session if it still arrives.
  answer("<ERROR=tCloudErrorWrongPassword>", 5);
  showManual();
  login->OnClickLogin();
  ASSERT_TRUE(login->runningCoroutine);
  const std::size_t afterFirst = sent();
  // Each of these three clicks would change the mode, the screen or the number of requests if it
  // weren't ignored while the request runs.
  login->OnClickSwitchRegister(true);
  login->OnClickResetPassword();
  login->OnClickLogin();
  EXPECT_EQ(login->mode, Mode::Login);
  EXPECT_FALSE(login->repeatPasswordField->object().ownActive());
  EXPECT_EQ(shown(), "Login");
  // One frame passes before counting, so that a request started late would be seen too.
  e.step();
  EXPECT_EQ(sent(), afterFirst);

  // Back is always allowed.
  login->OnClickBack();
  EXPECT_EQ(game->events, (std::vector<std::string>{"main menu"}));
  // The buttons stay blocked while a request runs, so the second half begins once none is left.
  settle();

  // Idle again, the same buttons work.
  login->OnClickSwitchRegister(true);
  EXPECT_EQ(login->mode, Mode::Register);
  EXPECT_TRUE(login->repeatPasswordField->object().ownActive());
  login->OnClickResetPassword();
  EXPECT_EQ(shown(), "ResetPassword");
  // The login screen is shown again first, since the info button belongs to it and the reset
  // screen is now the current one.
  ctl->ShowScreen(login);
  login->OnClickShowInfo();
  EXPECT_EQ(shown(), "CloudInfoLogin");
}

TEST_F(CloudLoginScreenTest, ASecondYesWhileTheRegistrationRunsStartsNothing) {
  answer("<LOGIN_OK><NO_SAVE>", 5);
  showManual();
  fill("new@example.org", "new-pass", "new-pass");
  login->OnClickLogin();
  ASSERT_EQ(shown(), "Terms");
  terms->OnClickYes();
  // Kept only to compare identity: a second Yes that started a new request would put a different
  // pointer in its place.
  const CloudSave_ServerCoroutine_Login* first = terms->runningCoroutine.get();
  ASSERT_NE(first, nullptr);
  e.step();
  terms->OnClickYes();
  EXPECT_EQ(terms->runningCoroutine.get(), first);
  settle();
  // An exact count works here because this test never rebuilds its scene and has sent nothing
  // else.
  EXPECT_EQ(e.http().requests().size(), 1u);
  EXPECT_EQ(CloudSave_UserSession::logged_email, "new@example.org");
  EXPECT_EQ(game->count("main menu"), 1);
}

TEST_F(CloudLoginScreenTest, LeavingTheScreenAbandonsItsRequest) {
  storeLogin("pilot@example.org", digestOf("old-pass"));
  // A success is used as the reply, so that a request still being listened to would leave a
  // logged-in session behind.
  answer("<LOGIN_OK><NO_SAVE>", 5);
  showManual();
  login->OnClickLogin();
  // The reference turns false once the object is removed, so it shows the end of the request after
  // the screen has let go of it.
  const eng::Ref<CloudSave_ServerCoroutine_Login> request = login->runningCoroutine;
  ASSERT_TRUE(request);
  login->OnClickShowInfo();
  // The screen drops its request in the same call that leaves it, before a frame has passed.
  EXPECT_FALSE(login->runningCoroutine);
  // Eight frames outlast the reply's delay of five, so the checks below hold for a reply that
  // would have arrived by now.
  e.stepFrames(8);
  EXPECT_FALSE(request) << "removed at the end of the frame";
  EXPECT_FALSE(CloudSave_UserSession::IsLoggedIn());
  EXPECT_EQ(stored("CloudSave_password"), digestOf("old-pass"));
  EXPECT_EQ(shown(), "CloudInfoLogin");
}

TEST_F(CloudLoginScreenTest, CallbacksOfARequestThatIsNotTheScreensOwnOnlyLog) {
  showManual();
  // Created with the login screen as its owner but never set as the screen's running request, so
  // neither screen may accept it as its own.
  const eng::Ref<CloudSave_ServerCoroutine_Login> foreign = dynamic_cast<CloudSave_ServerCoroutine_Login*>(
      CloudSave_ServerCoroutine::Instantiate(CloudSave_ServerCoroutine::CoroutineType::Login, login));
  ASSERT_TRUE(foreign);
  // Marked as successful, so a screen that handled it would log in and change screens, which the
  // checks below would notice.
  foreign->loginResult = true;
  login->OnStartCoroutine(*foreign);
  login->OnEndCoroutine(*foreign);
  terms->OnStartCoroutine(*foreign);
  terms->OnEndCoroutine(*foreign);
  // Two of each, one from the login screen and one from the terms screen.
  EXPECT_EQ(e.log().countContaining("a request that is not its own started"), 2u);
  EXPECT_EQ(e.log().countContaining("a request that is not its own ended"), 2u);
  EXPECT_FALSE(CloudSave_UserSession::IsLoggedIn());
  EXPECT_EQ(shown(), "Login");
  EXPECT_TRUE(game->events.empty());
  // Removal takes effect at the end of a frame, so the reference says something about it only
  // after a step.
  e.step();
  EXPECT_TRUE(foreign) << "a foreign request is not removed";
}

}  // namespace
