// The built-in cloud scene and the main menu's cloud parts: every button reaches an operation of
// the object it names, the controller knows its screens, and the screens shown on the way from
// the information screen through registration behave as the player sees them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/trl.hpp"
#include "engine/app/engine.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/world.hpp"
#include "online/cloud_save_controller.hpp"
#include "online/cloud_save_game_interface.hpp"
#include "online/cloud_save_save_requests.hpp"
#include "online/cloud_save_store_login.hpp"
#include "online/cloud_save_user_session.hpp"
#include "online/cloud_screen_frame.hpp"
#include "online/cloud_screen_login.hpp"
#include "online/cloud_screen_menu.hpp"
#include "ui/mui_click.hpp"
#include "ui/mui_input_text.hpp"
#include "ui/mui_widgets.hpp"

namespace {

// Loads the real cloud and menu scenes into a test engine and plays through them as a user would.
// A test names an object by its path, sends it a click, lets frames pass where needed and then
// checks which screens are active. The screens are reached through the static controller and game
// binding, so statics are cleared around each test. Tests that stay in the cloud scene store
// CloudSave_FirstTime before loading it; the last test does not, and finds itself in the menu
// after two frames.
class CloudSceneContent : public ::testing::Test {
 protected:
  CloudSceneContent() {
    reset();
    // Uses the default content roots, so a renamed object or a broken reference in the scene data
    // fails here.
    e = std::make_unique<eng::TestEngine>(
        eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots(), .echoLog = true});
  }
  ~CloudSceneContent() override {
    // The engine goes first, so whatever its objects leave in the statics while being destroyed is
    // cleared by the reset after it.
    e.reset();
    reset();
  }
  // These statics outlive an engine, so a test could otherwise start with the session or the
  // instances of the one before it. A further class with static state used by these scenes belongs
  // here as well.
  static void reset() {
    CloudSave_UserSession::resetStatics();
    CloudSave_Controller::resetStatics();
    CloudSave_GameInterface::resetStatics();
    CloudSave_ServerCoroutine_Login::resetStatics();
  }
  // Finds the part before the first slash among the scene's objects and the rest below it:
  // "MUI_Camera/CLOUD/LoginScreen" becomes root "MUI_Camera" and child path "CLOUD/LoginScreen".
  // Returns null if either part is missing.
  static eng::SceneObject* at(const std::string& path) {
    const auto slash = path.find('/');
    eng::SceneObject* root = eng::SceneObject::find(path.substr(0, slash));
    // Must return before the child lookup: without a slash, slash + 1 wraps to 0 and the root's
    // own name would be searched for below the root.
    if (root == nullptr || slash == std::string::npos) return root;
    eng::Transform* t = root->transform().find(path.substr(slash + 1));
    return t ? &t->object() : nullptr;
  }
  // Every button and check box of the loaded scene names an operation its target answers.
  static std::vector<std::string> unansweredButtons() {
    std::vector<std::string> wrong;
    // Asks the type of each component on the target whether it knows the operation, without
    // calling it. A button with no operation is accepted; one with an operation but no target is
    // reported.
    auto check = [&](const eng::Component& from, eng::SceneObject* target, const std::string& op) {
      if (op.empty()) return;
      bool found = false;
      if (target != nullptr)
        for (const auto& c : target->components()) found = found || c->type().message(op) != nullptr;
      // Records the pair as "button -> operation", which is what a failing comparison prints.
      if (!found) wrong.push_back(from.object().name() + " -> " + op);
    };
    for (MUI_click_CallFunction* b : eng::World::current().findComponents<MUI_click_CallFunction>(true))
      check(*b, b->objectToCall.get(), b->functionToCall);
    for (CloudSave_Checkbox* b : eng::World::current().findComponents<CloudSave_Checkbox>(true))
      check(*b, b->objectToCall.get(), b->functionToCall);
    return wrong;
  }
  // Refuses a hidden object, since a player could not press it, and expects at least one receiver
  // for the click. A failed assertion leaves this helper only; the calling test goes on.
  void click(const std::string& path) {
    eng::SceneObject* o = at(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInHierarchy()) << path;
    EXPECT_GT(eng::sendMessage(*o, "Click"), 0) << path;
  }
  // Counts hidden parents as well as the object's own state. A missing object also gives false, so
  // a false answer does not prove that the path exists.
  static bool active(const std::string& path) {
    eng::SceneObject* o = at(path);
    return o != nullptr && o->activeInHierarchy();
  }

  // Held by pointer so that the destructor can end the engine before the statics are reset.
  std::unique_ptr<eng::TestEngine> e;
};

TEST_F(CloudSceneContent, EveryButtonOfTheCloudSceneAndTheMenuReachesItsOperation) {
  CloudSave_StoreLogin::SetString("CloudSave_FirstTime", "2020-01-01T00:00:00");
  ASSERT_TRUE(e->loadSceneNow("CloudSave"));
  // Compared with an empty list, not just tested for emptiness, so that a failure prints the
  // broken buttons by name.
  EXPECT_EQ(unansweredButtons(), std::vector<std::string>{});
  CloudSave_Controller* c = CloudSave_Controller::instance.get();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->cloudInfoScreen && c->cloudInfoScreenLogin && c->loginScreen && c->autoLoginScreen && c->menuScreen &&
              c->messageScreen && c->termsOfUseScreen);
  // The auto-login instance is the one without a caption on a confirm button.
  EXPECT_TRUE(c->loginScreen->loginButtonText);
  EXPECT_FALSE(c->autoLoginScreen->loginButtonText);

  ASSERT_TRUE(e->loadSceneNow("menu"));
  EXPECT_EQ(unansweredButtons(), std::vector<std::string>{});
  EXPECT_TRUE(active("MUI_Camera/MENU/MainScreen/CloudButton"));
  EXPECT_FALSE(active("MUI_Camera/CloudConflictMessage"));
  // The log covers the whole run of this engine, so an error from either scene load counts.
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 0u);
}

TEST_F(CloudSceneContent, FromTheInformationScreenThroughTheTermsAndBack) {
  CloudSave_StoreLogin::SetString("CloudSave_FirstTime", "2020-01-01T00:00:00");
  ASSERT_TRUE(e->loadSceneNow("CloudSave"));
  e->stepFrames(3);
  EXPECT_TRUE(active("MUI_Camera/CLOUD/CloudInfoScreen"));
  EXPECT_TRUE(active("MUI_Camera/CLOUD/CloudInfoScreen/Yes"));
  EXPECT_TRUE(active("MUI_Camera/CLOUD/CloudInfoScreen/No"));
  EXPECT_FALSE(active("MUI_Camera/CLOUD/CloudInfoScreen/InfoLine")) << "an empty info line is hidden";
  // The dots swell one after the other.
  e->stepSeconds(0.2);
  EXPECT_GT(at("MUI_Camera/CLOUD/CloudInfoScreen/Dot0")->transform().localScale().x, 0.18f);

  click("MUI_Camera/CLOUD/CloudInfoScreen/Yes");
  e->step();
  EXPECT_FALSE(active("MUI_Camera/CLOUD/CloudInfoScreen"));
  ASSERT_TRUE(active("MUI_Camera/CLOUD/LoginScreen"));
  // No stored e-mail: a new account, with the repeat field and the newsletter.
  auto* login = CloudSave_Controller::instance->loginScreen.get();
  EXPECT_EQ(login->mode, CloudSave_Screen_Login::Mode::Register);
  EXPECT_TRUE(active("MUI_Camera/CLOUD/LoginScreen/RepeatPasswordField"));
  EXPECT_TRUE(active("MUI_Camera/CLOUD/LoginScreen/Newsletter"));
  EXPECT_EQ(login->loginButtonText->text(), CloudSave_Screen::TranslateText("tCloudButtonRegister"));
  // Needed beside the comparison above: if the translator handed back an unknown key unchanged,
  // both sides there would be equal and the check would pass.
  EXPECT_NE(login->loginButtonText->text(), "tCloudButtonRegister") << "the caption is translated";

  // The two passwords match, so only their length of 3 can be the reason for the refusal.
  login->emailField->SetText("new@pilot.org", 0);
  login->passwordField->SetText("abc", 0);
  login->repeatPasswordField->SetText("abc", 0);
  click("MUI_Camera/CLOUD/LoginScreen/ConfirmButton");
  EXPECT_TRUE(active("MUI_Camera/CLOUD/LoginScreen/InfoLine"));
  EXPECT_TRUE(active("MUI_Camera/CLOUD/LoginScreen/InfoLine/WarningIcon"));
  // Looks only for the digit of the minimum length, which keeps the check independent of the
  // message's wording.
  EXPECT_NE(login->GetInfoMessageText().find('4'), std::string::npos) << login->GetInfoMessageText();

  // Four characters are just enough. Confirming then leads to the terms first, and declining them
  // returns to the form still in register mode.
  login->passwordField->SetText("abcd", 0);
  login->repeatPasswordField->SetText("abcd", 0);
  click("MUI_Camera/CLOUD/LoginScreen/ConfirmButton");
  e->step();
  ASSERT_TRUE(active("MUI_Camera/CLOUD/TermsOfUseScreen"));
  EXPECT_TRUE(active("MUI_Camera/CLOUD/TermsOfUseScreen/Yes"));
  click("MUI_Camera/CLOUD/TermsOfUseScreen/No");
  e->step();
  ASSERT_TRUE(active("MUI_Camera/CLOUD/LoginScreen"));
  EXPECT_EQ(login->mode, CloudSave_Screen_Login::Mode::Register);
  EXPECT_EQ(login->emailField->text(), "new@pilot.org") << "the entries are kept";

  // The about button opens the second information screen, whose Close comes back.
  click("MUI_Camera/CLOUD/LoginScreen/InfoButton");
  e->step();
  ASSERT_TRUE(active("MUI_Camera/CLOUD/CloudInfoScreenLogin"));
  EXPECT_TRUE(active("MUI_Camera/CLOUD/CloudInfoScreenLogin/Close"));
  // This screen has no Yes object at all, which is stricter than finding it inactive.
  EXPECT_EQ(at("MUI_Camera/CLOUD/CloudInfoScreenLogin")->transform().find("Yes"), nullptr);
  click("MUI_Camera/CLOUD/CloudInfoScreenLogin/Close");
  e->step();
  EXPECT_TRUE(active("MUI_Camera/CLOUD/LoginScreen"));
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 0u);
}

TEST_F(CloudSceneContent, TheMessageScreenShowsAQuestionOrANotice) {
  CloudSave_StoreLogin::SetString("CloudSave_FirstTime", "2020-01-01T00:00:00");
  ASSERT_TRUE(e->loadSceneNow("CloudSave"));
  CloudSave_Controller& c = *CloudSave_Controller::instance;
  // Starts as true so that the false from Cancel is visible; a callback that never ran would leave
  // it unchanged.
  bool answer = true;
  // The screen passed here is the one shown again after the answer. The callback writes to a local
  // by reference, which is fine as the click below comes while that local still exists.
  c.ShowMessageScreen("question?", true, c.loginScreen.get(), [&](bool yes) { answer = yes; });
  e->step();
  EXPECT_TRUE(active("MUI_Camera/CLOUD/MessageScreen/OK"));
  EXPECT_TRUE(active("MUI_Camera/CLOUD/MessageScreen/Cancel"));
  EXPECT_FALSE(active("MUI_Camera/CLOUD/MessageScreen/Close"));
  EXPECT_TRUE(active("MUI_Camera/CLOUD/MessageScreen/Warning"));
  EXPECT_EQ(c.messageScreen->messageText->text(), "question?");
  click("MUI_Camera/CLOUD/MessageScreen/Cancel");
  // Checked without a frame in between: the callback and the return to the login screen both
  // happen during the click.
  EXPECT_FALSE(answer);
  EXPECT_TRUE(active("MUI_Camera/CLOUD/LoginScreen"));
  // Brings up the same message screen as a notice, so the buttons and warning left from the
  // question must be switched off again.
  c.On_DeleteAccountScreen_Deleted();
  e->step();
  EXPECT_TRUE(active("MUI_Camera/CLOUD/MessageScreen/Close"));
  EXPECT_FALSE(active("MUI_Camera/CLOUD/MessageScreen/OK"));
  EXPECT_FALSE(active("MUI_Camera/CLOUD/MessageScreen/Warning"));
  click("MUI_Camera/CLOUD/MessageScreen/Close");
  EXPECT_TRUE(active("MUI_Camera/CLOUD/LoginScreen"));
}

TEST_F(CloudSceneContent, TheConflictBoxOpensTheCloudOrGoesLater) {
  // Start-up passes the cloud scene, whose game binding stays for the run.
  ASSERT_TRUE(e->loadSceneNow("CloudSave"));
  // Two frames are enough to leave the cloud scene by itself; the next two give the menu time to
  // settle before the box is requested.
  e->stepFrames(2);
  EXPECT_EQ(eng::World::current().sceneName(), "menu");
  e->stepFrames(2);
  CloudSave_GameInterface* game = CloudSave_GameInterface::instance.get();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(game->ShowCloudSavesConflictMessageBox());
  EXPECT_TRUE(active("MUI_Camera/CloudConflictMessage"));
  EXPECT_FALSE(active("MUI_Camera/MENU")) << "the menu's panels are hidden behind the box";
  EXPECT_TRUE(active("MUI_Camera/CloudConflictMessage/OpenCloud"));
  click("MUI_Camera/CloudConflictMessage/Later");
  EXPECT_FALSE(active("MUI_Camera/CloudConflictMessage"));
  EXPECT_TRUE(active("MUI_Camera/MENU/MainScreen"));

  // Later only puts the box away, so it can be requested again in the same menu.
  ASSERT_TRUE(game->ShowCloudSavesConflictMessageBox());
  click("MUI_Camera/CloudConflictMessage/OpenCloud");
  // A full second shows that the cloud scene stays open this time, whereas at start-up it was left
  // within two frames.
  e->stepSeconds(1);
  EXPECT_EQ(eng::World::current().sceneName(), "CloudSave");
}

}  // namespace
