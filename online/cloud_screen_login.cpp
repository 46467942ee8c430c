/*
 * Turns the player's entries or the stored login into a login request, and its outcome into
 * session data, a stored login and a call to the controller. The login screen sends a login itself
 * but passes a registration to the terms screen, which sends it and hands the finished request
 * back, so both outcomes meet in CloudSave_Screen_Login::OnEndCoroutine. Each screen keeps its own
 * request in runningCoroutine: while it is set, no second one is started, and callbacks naming
 * another request are logged. A question to the player splits an attempt in two, with the values
 * for the second half held in members until the answer arrives. Showing the login screen clears
 * the session and reloads the entries, so anything to be kept must be put back afterwards.
 */
#include "online/cloud_screen_login.hpp"

#include "engine/core/log.hpp"
#include "online/cloud_save_config.hpp"
#include "online/cloud_save_controller.hpp"
#include "online/cloud_save_game_interface.hpp"
#include "online/cloud_save_save_requests.hpp"
#include "online/cloud_save_store_login.hpp"
#include "online/cloud_save_user_session.hpp"
#include "online/cloud_save_utils.hpp"
#include "ui/mui_input_text.hpp"
#include "ui/mui_message.hpp"
#include "ui/mui_widgets.hpp"

ENG_REFLECT(CloudSave_Screen_Login) {
  t.field("switchLoginButtonCheckbox", &CloudSave_Screen_Login::switchLoginButtonCheckbox);
  t.field("switchRegisterButtonCheckbox", &CloudSave_Screen_Login::switchRegisterButtonCheckbox);
  t.field("loginButtonText", &CloudSave_Screen_Login::loginButtonText);
  t.field("emailField", &CloudSave_Screen_Login::emailField);
  t.field("passwordField", &CloudSave_Screen_Login::passwordField);
  t.field("repeatPasswordField", &CloudSave_Screen_Login::repeatPasswordField);
  t.field("toggleShowPassword1", &CloudSave_Screen_Login::toggleShowPassword1);
  t.field("toggleShowPassword2", &CloudSave_Screen_Login::toggleShowPassword2);
  t.field("newsletterToggle", &CloudSave_Screen_Login::newsletterToggle);
  t.field("newsletterInfoButton", &CloudSave_Screen_Login::newsletterInfoButton);
  t.message("OnClickLogin", &CloudSave_Screen_Login::OnClickLogin);
  t.message("OnClickSwitchLogin", &CloudSave_Screen_Login::OnClickSwitchLogin);
  t.message("OnClickSwitchRegister", &CloudSave_Screen_Login::OnClickSwitchRegister);
  t.message("OnClickBack", &CloudSave_Screen_Login::OnClickBack);
  t.message("OnClickShowInfo", &CloudSave_Screen_Login::OnClickShowInfo);
  t.message("OnClickResetPassword", &CloudSave_Screen_Login::OnClickResetPassword);
  t.message("OnSwitchShowPassword1", &CloudSave_Screen_Login::OnSwitchShowPassword1);
  t.message("OnSwitchShowPassword2", &CloudSave_Screen_Login::OnSwitchShowPassword2);
}

ENG_REFLECT(CloudSave_Screen_TermsOfUse) {
  t.message("OnClickYes", &CloudSave_Screen_TermsOfUse::OnClickYes);
  t.message("OnClickNo", &CloudSave_Screen_TermsOfUse::OnClickNo);
}

namespace {

CloudSave_GameInterface* game() { return CloudSave_GameInterface::instance.get(); }

// An id of 0 means that the local saves belong to no account. It is also the answer without a game
// interface, so in both cases the delete questions are skipped.
std::uint32_t saveCloudUserId() {
  CloudSave_GameInterface* g = game();
  return g ? g->GetSaveCloudUserId() : 0;
}

// A missing field is skipped, which lets the auto-login screen, which has no fields, run the same
// code as the manual one.
void setField(MUI_InputText* field, const std::string& text) {
  if (field) field->SetText(text, MUI_InputText::CharCount(text));
}

// A missing field reads as empty. Without a repeat field, for instance, a registration with a
// typed password fails the comparison in OnLogin.
std::string fieldText(const MUI_InputText* field) { return field ? field->text() : std::string(); }

void setShown(eng::SceneObject* o, bool shown) {
  if (o) o->setActive(shown);
}

// For a component the object it sits on is switched. A plain SceneObject pointer takes the
// overload above, because a non-template function wins when both match equally well.
template <class C>
void setShown(C* component, bool shown) {
  if (component) component->object().setActive(shown);
}

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again. With "8" for "%d", "Use %d or %d" is hit at 4, then searched from 5 and hit at
// 9, giving "Use 8 or 8". The pattern must not be empty, since an empty one is found at every
// position and the loop would not end.
void replaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// A login request of this screen's own; none (logged by Instantiate) when the build has none.
CloudSave_ServerCoroutine_Login* newLoginRequest(CloudSave_CoroutineCallback* callback) {
  // The cast gives nullptr for a missing request as well as for one of another type. Callers then
  // end the attempt before runningCoroutine is set, so the screen stays usable.
  return dynamic_cast<CloudSave_ServerCoroutine_Login*>(
      CloudSave_ServerCoroutine::Instantiate(CloudSave_ServerCoroutine::CoroutineType::Login, callback));
}

}  // namespace

// ---- login screen ----

void CloudSave_Screen_Login::awake() { isAutoLogin = !loginButtonText; }

// The order matters: the stored login is loaded before the mode is chosen from it, the session's
// password is read before the session is cleared, and an automatic attempt starts last, when all
// of its values are in place.
void CloudSave_Screen_Login::ActivateScreen() {
  ShowSelf(true);
  setField(passwordField.get(), "");
  setField(repeatPasswordField.get(), "");
  if (toggleShowPassword1 && toggleShowPassword2 && passwordField) {
    // The toggles are set from the field's present masking, which outlives hiding the screen:
    // passwordInput false means readable text and a checked toggle.
    const bool shown = !passwordField->passwordInput;
    toggleShowPassword1->setIsChecked(shown);
    toggleShowPassword2->setIsChecked(shown);
  }
  ClearInfoMessage();
  LoadStoredLogin();
  // With no stored password, the auto-login falls back on the one the session holds.
  // OnEndCoroutine puts a digest there, so passwordIsDigest, set to true by LoadStoredLogin, still
  // fits.
  if (isAutoLogin && password.empty() && CloudSave_UserSession::IsLoggedIn())
    password = CloudSave_UserSession::logged_password;
  // Whoever logs in on this screen is logged in again only by its own request.
  CloudSave_UserSession::clearUser();
  // A stored e-mail opens the manual screen on the login tab, an empty one on the register tab.
  // The auto-login must be in Login mode, because OnLogin would otherwise lead to the terms of
  // use.
  mode = isAutoLogin || !email.empty() ? Mode::Login : Mode::Register;
  UpdateModeFields();
  if (isAutoLogin) {
    OnLogin(false);
  } else if (!MUI_InputText::TouchScreenKeyboardSupported()) {
    if (MUI_InputText* field = emailField.get()) field->SetKeyboardInputActive(true);
  }
}

// Hiding the screen abandons its request. Dropping the reference as well lets the next OnLogin
// start a new one instead of returning at once.
void CloudSave_Screen_Login::DeactivateScreen() {
  if (CloudSave_ServerCoroutine_Login* request = runningCoroutine.get()) request->Destroy();
  runningCoroutine = nullptr;
  ShowSelf(false);
}

// The auto-login sends the members filled here as they are. The manual screen uses the e-mail to
// choose its mode, but OnLogin later replaces both values with what the fields hold.
void CloudSave_Screen_Login::LoadStoredLogin() {
  email = CloudSave_StoreLogin::GetString(std::string(CloudSave_Controller::prefsKeyEmail));
  // The stored password is its digest: the attempt sends it as it is.
  storedPasswordDigest_ = CloudSave_StoreLogin::GetString(std::string(CloudSave_Controller::prefsKeyPassword));
  password = storedPasswordDigest_;
  passwordIsDigest = true;
  if (isAutoLogin) return;
  setField(emailField.get(), email);
  // The digest itself is never shown: the field holds a placeholder that stands for it.
  setField(passwordField.get(), storedPasswordDigest_.empty() ? std::string() : std::string(storedPasswordPlaceholder));
}

// Everything that differs between the two modes is derived from mode here, so code that changes
// mode must call this afterwards.
void CloudSave_Screen_Login::UpdateModeFields() {
  if (isAutoLogin) return;
  const bool reg = mode == Mode::Register;
  if (CloudSave_Checkbox* tab = switchLoginButtonCheckbox.get()) tab->setIsChecked(!reg);
  if (CloudSave_Checkbox* tab = switchRegisterButtonCheckbox.get()) tab->setIsChecked(reg);
  setShown(repeatPasswordField.get(), reg);
  setShown(toggleShowPassword2.get(), reg);
  setShown(newsletterToggle.get(), reg);
  setShown(newsletterInfoButton.get(), reg);
  if (eng::TextMesh* caption = loginButtonText.get()) {
    caption->setText(TranslateText(reg ? "tCloudButtonRegister" : "tCloudButtonLogin"));
    if (caption->object().activeInHierarchy()) eng::sendMessage(caption->object(), mui_msg::TextChanged);
  }
}

// The tab's own new state is ignored. Both tabs are set again from mode, so clicking the tab that
// is already chosen leaves it chosen.
void CloudSave_Screen_Login::OnClickSwitchLogin(bool switched) {
  (void)switched;
  if (runningCoroutine) return;
  mode = Mode::Login;
  UpdateModeFields();
}

void CloudSave_Screen_Login::OnClickSwitchRegister(bool switched) {
  (void)switched;
  if (runningCoroutine) return;
  mode = Mode::Register;
  UpdateModeFields();
}

void CloudSave_Screen_Login::OnClickBack() {
  // Allowed while a request runs: it is abandoned with the cloud scene.
  if (CloudSave_Controller* c = Controller()) c->On_LoginScreen_Back();
}

void CloudSave_Screen_Login::OnClickShowInfo() {
  if (CloudSave_Controller* c = Controller()) c->On_LoginScreen_ShowInfo();
}

void CloudSave_Screen_Login::OnClickResetPassword() {
  if (runningCoroutine) return;
  if (CloudSave_Controller* c = Controller()) c->On_LoginScreen_ResetPassword();
}

void CloudSave_Screen_Login::OnSwitchShowPassword(int which, bool on) {
  (void)which;  // both toggles and both fields follow either toggle
  if (CloudSave_Checkbox* toggle = toggleShowPassword1.get()) toggle->setIsChecked(on);
  if (CloudSave_Checkbox* toggle = toggleShowPassword2.get()) toggle->setIsChecked(on);
  for (MUI_InputText* field : {passwordField.get(), repeatPasswordField.get()}) {
    if (!field) continue;
    // passwordInput is the masking flag and so the opposite of the toggle. UpdateText follows so
    // that the text already in the field takes on the new form.
    field->passwordInput = !on;
    field->UpdateText();
  }
}

// Runs one attempt up to its request or to the next screen. The argument is true only when
// DeleteSaveOnRegisterCallback calls again after the player's OK. On the manual screen the entries
// are read from the fields and checked each time, and the first failed check shows its message and
// ends the attempt.
void CloudSave_Screen_Login::OnLogin(bool confirmDeleteSaveOnRegister) {
  if (runningCoroutine) return;
  bool newsletter = false;
  if (!isAutoLogin) {
    email = fieldText(emailField.get());
    const std::string typed = fieldText(passwordField.get());
    // The placeholder stands for the stored digest only for a login: a new account needs a
    // password the player typed (and repeated).
    const bool stored = mode == Mode::Login && !storedPasswordDigest_.empty() && typed == storedPasswordPlaceholder;
    // With digest D stored and the placeholder untouched, a login sends D with passwordIsDigest
    // true. In Register mode the same field content counts as typed text, and the repeat field,
    // emptied when the screen was shown, then differs from it.
    password = stored ? storedPasswordDigest_ : typed;
    passwordIsDigest = stored;
    newsletter = newsletterToggle && newsletterToggle->isChecked();

    if (!CloudSave_Utils::TestValidEmailFormat(email)) {
      InfoMessage("tCloudEnterValidEmailMessage", true);
      return;
    }
    // A stored digest skips the check, because its length says nothing about the password behind
    // it. Typed text is measured with CharCount rather than in bytes.
    if (!stored && MUI_InputText::CharCount(password) < CloudSave_Config::minPasswordLength) {
      InfoMessage("tCloudPasswordTooShortMessage", true);
      // The translated text names the minimum in either placeholder form.
      std::string shown = GetInfoMessageText();
      // The number can only be filled in after translation, so the shown text is read back,
      // completed and set through SetInfoMessageText, which does not translate it a second time.
      const std::string minimum = std::to_string(CloudSave_Config::minPasswordLength);
      replaceAll(shown, "%d", minimum);
      replaceAll(shown, "{0}", minimum);
      SetInfoMessageText(shown, GetInfoMessageWarning());
      return;
    }
    if (mode == Mode::Register && typed != fieldText(repeatPasswordField.get())) {
      InfoMessage("tCloudEnterRepeatPasswordDiffersMessage", true);
      return;
    }
  }

  CloudSave_Controller* c = Controller();
  if (mode == Mode::Register) {
    // An agreement from an earlier attempt must not carry over: it is given up here and set again
    // only if this attempt was confirmed.
    deleteSaveOnRegister_ = false;
    if (saveCloudUserId() != 0) {
      if (!confirmDeleteSaveOnRegister) {
        // The local saves belong to an account: ask first, and come back here with the answer.
        confirmRegisterEmail = email;
        confirmRegisterPassword = password;
        confirmNewsletter = newsletter;
        if (c) {
          // The answer comes later, when the screen may be gone. The callback therefore holds a
          // Ref and does nothing if that no longer yields the screen.
          const eng::Ref<CloudSave_Screen_Login> self(this);
          c->ShowMessageScreen(TranslateText("tCloudMessageDeleteLocalSaveOnRegister"), true, this,
                               [self](bool result) {
                                 if (CloudSave_Screen_Login* screen = self.get())
                                   screen->DeleteSaveOnRegisterCallback(result);
                               });
        }
        return;
      }
      // Wiped only once the new account exists, so that a No on the terms or a refused
      // registration leaves the saves in place.
      deleteSaveOnRegister_ = true;
    }
    // The terms screen owns the registration request, so runningCoroutine stays empty here and the
    // outcome returns through OnBackFromTermsOfUseLogin.
    if (c) c->ShowTermsOfUseScreen(email, password, newsletter);
    return;
  }

  CloudSave_ServerCoroutine_Login* request = newLoginRequest(this);
  if (!request) return;
  // Set before the task is started, because the start and end callbacks compare the reporting
  // request with this reference.
  runningCoroutine = request;
  CloudSave_GameInterface* g = game();
  // The leading false makes this a login; the terms screen passes true to register. A login takes
  // the local saves along, or an empty set without a game interface.
  request->InitParams(false, email, password, newsletter, g ? g->ExportGameSaves() : CloudSave_Saves{},
                      passwordIsDigest);
  (void)startTask(request->Run(), "login");
}

void CloudSave_Screen_Login::OnStartCoroutine(CloudSave_ServerCoroutine& coroutine) {
  if (&coroutine != runningCoroutine.get())
    eng::log::error("CloudSave - {}: a request that is not its own started", object().name());
}

// Handles the end of a login and, with fromTermsOfUse, of a registration. In that case the request
// belonged to the terms screen, so the ownership check does not apply.
void CloudSave_Screen_Login::OnEndCoroutine(CloudSave_ServerCoroutine& coroutine, bool fromTermsOfUse) {
  if (!fromTermsOfUse && &coroutine != runningCoroutine.get()) {
    eng::log::error("CloudSave - {}: a request that is not its own ended", object().name());
    return;
  }
  // Released before the controller is called below, so that hiding this screen does not act on the
  // finished request and a new attempt is possible.
  if (!fromTermsOfUse) runningCoroutine = nullptr;
  auto* login = dynamic_cast<CloudSave_ServerCoroutine_Login*>(&coroutine);
  // Everything needed from the request, the loaded saves included, is copied out before Destroy;
  // after that only the copies are used.
  const bool ok = coroutine.GetResult();
  const bool loaded = login != nullptr && login->GetLoadSaveResult();
  CloudSave_Saves cloud;
  if (loaded) cloud.Copy(login->GetLoadedSaves());
  // What the session and the stored login keep is the digest the request sent.
  const std::string digest = login != nullptr ? login->GetPasswordDigest() : password;
  coroutine.Destroy();
  // The agreement is used up by this one outcome. After a failed registration the flag is cleared
  // as well, and since the code returns below, the saves stay.
  const bool wipe = fromTermsOfUse && deleteSaveOnRegister_;
  if (fromTermsOfUse) deleteSaveOnRegister_ = false;

  CloudSave_Controller* c = Controller();
  if (!ok) {
    // The manual screen keeps the request's message on its info line and the entries as typed.
    if (isAutoLogin && c) c->On_LoginScreen_FailedAutoLogin();
    return;
  }
  CloudSave_GameInterface* g = game();
  if (wipe && g) g->DeleteLocalSaveOnRegister();
  ClearInfoMessage();
  CloudSave_UserSession::logged_email = email;
  CloudSave_UserSession::logged_password = digest;

  // The question comes up only when loading worked, the account is empty and the local saves
  // belong to an account: 0 cloud saves with local id 7 asks, while 2 cloud saves or local id 0
  // goes straight on. The id is read after a possible wipe above.
  const bool askAboutEmptyAccount = loaded && cloud.GetSavesCount() == 0 && saveCloudUserId() != 0;
  storeLoginOnConfirm_ = false;
  // Only the manual screen writes the stored login; the auto-login leaves it as it is.
  if (!isAutoLogin) {
    if (askAboutEmptyAccount) {
      // The login is kept only when the player lets the local saves go.
      storeLoginOnConfirm_ = true;
      pendingStoreEmail_ = email;
      pendingStoreDigest_ = digest;
    } else {
      StoreLogin(email, digest);
    }
  }
  if (!c) return;
  if (loaded) {
    if (askAboutEmptyAccount) {
      // The controller gets the empty saves before the question, with false where a login without
      // a question passes true. On_LoginScreen_LoggedIn is held back until the answer.
      c->OnReceivedCloudSave(this, cloud, false);
      const eng::Ref<CloudSave_Screen_Login> self(this);
      // No screen to return to is given, because the callback itself picks the next one: onward
      // after OK, back to the login after Cancel.
      c->ShowMessageScreen(TranslateText("tCloudMessageDeleteLocalSaveOnRegister"), true, nullptr, [self](bool result) {
        if (CloudSave_Screen_Login* screen = self.get()) screen->DeleteSaveOnLoginToEmptyCallback(result);
      });
      return;
    }
    c->OnReceivedCloudSave(this, cloud, true);
  }
  // Also reached when the login succeeded but no saves were loaded; the controller then gets no
  // OnReceivedCloudSave call.
  c->On_LoginScreen_LoggedIn();
}

// The held values are moved to locals and the members emptied first, so the password does not stay
// behind whatever the answer. The entries are restored for both answers, so a No leaves the player
// with the form as filled in.
void CloudSave_Screen_Login::DeleteSaveOnRegisterCallback(bool result) {
  const std::string heldEmail = confirmRegisterEmail;
  const std::string heldPassword = confirmRegisterPassword;
  const bool heldNewsletter = confirmNewsletter;
  confirmRegisterEmail.clear();
  confirmRegisterPassword.clear();
  confirmNewsletter = false;
  RestoreRegisterEntries(heldEmail, heldPassword, heldNewsletter);
  // Must follow the restore, since OnLogin reads the fields again. Passing true skips the question
  // just answered and marks the saves for wiping.
  if (result) OnLogin(true);
}

void CloudSave_Screen_Login::DeleteSaveOnLoginToEmptyCallback(bool result) {
  const bool store = storeLoginOnConfirm_;
  storeLoginOnConfirm_ = false;
  // A moved-from string has no guaranteed content, hence the explicit clear below.
  const std::string heldEmail = std::move(pendingStoreEmail_);
  const std::string heldDigest = std::move(pendingStoreDigest_);
  pendingStoreEmail_.clear();
  pendingStoreDigest_.clear();
  CloudSave_Controller* c = Controller();
  if (result) {
    // The flag is false for the auto-login, so its OK wipes the local saves without touching the
    // stored login.
    if (store) StoreLogin(heldEmail, heldDigest);
    if (CloudSave_GameInterface* g = game()) g->DeleteLocalSaveOnRegister();
    if (c) c->On_LoginScreen_LoggedIn();
    return;
  }
  // The stored login stays as it was before this attempt.
  CloudSave_UserSession::clearUser();
  if (c) c->OnSelectScreen_ShowLogin(false);
}

// One password fills both fields, because a registration gets past OnLogin only when they are
// equal. Writing it also replaces a placeholder that LoadStoredLogin may have put there.
void CloudSave_Screen_Login::RestoreRegisterEntries(const std::string& _email, const std::string& _password,
                                                    bool _newsletter) {
  mode = Mode::Register;
  UpdateModeFields();
  setField(emailField.get(), _email);
  setField(passwordField.get(), _password);
  setField(repeatPasswordField.get(), _password);
  if (CloudSave_Checkbox* toggle = newsletterToggle.get()) toggle->setIsChecked(_newsletter);
}

void CloudSave_Screen_Login::OnBackFromTermsOfUse(const std::string& _email, const std::string& _password,
                                                  bool _newsletter) {
  // No on the terms: nothing is registered, so nothing is wiped.
  deleteSaveOnRegister_ = false;
  email = _email;
  password = _password;
  passwordIsDigest = false;
  RestoreRegisterEntries(_email, _password, _newsletter);
}

void CloudSave_Screen_Login::OnBackFromTermsOfUseLogin(const std::string& _email, const std::string& _password,
                                                       bool _newsletter, CloudSave_ServerCoroutine& request) {
  // Showing the login screen again has loaded the stored e-mail over the registered one. It must
  // be set back before OnEndCoroutine, which writes this member to the session and the stored
  // login.
  email = _email;
  password = _password;
  passwordIsDigest = false;
  RestoreRegisterEntries(_email, _password, _newsletter);
  OnEndCoroutine(request, true);
}

// Both values are set before the one Save. A failed write is only logged, and the login carries
// on.
void CloudSave_Screen_Login::StoreLogin(const std::string& _email, const std::string& digest) {
  CloudSave_StoreLogin::SetString(std::string(CloudSave_Controller::prefsKeyEmail), _email);
  CloudSave_StoreLogin::SetString(std::string(CloudSave_Controller::prefsKeyPassword), digest);
  if (!CloudSave_StoreLogin::Save()) eng::log::error("CloudSave - the stored login could not be written");
}

// ---- terms of use ----

void CloudSave_Screen_TermsOfUse::Init(const std::string& _email, const std::string& _password, bool _newsletter) {
  // Kept beyond the request too: after a No or a finished registration the login screen gets its
  // entries back from here.
  email = _email;
  password = _password;
  newsletter = _newsletter;
}

void CloudSave_Screen_TermsOfUse::DeactivateScreen() {
  if (CloudSave_ServerCoroutine_Login* request = runningCoroutine.get()) request->Destroy();
  runningCoroutine = nullptr;
  ShowSelf(false);
}

void CloudSave_Screen_TermsOfUse::OnClickYes() {
  if (runningCoroutine) return;
  CloudSave_ServerCoroutine_Login* request = newLoginRequest(this);
  if (!request) return;
  runningCoroutine = request;
  // A registration sends no local saves. The digest argument is left at its default, since the
  // password is one the player typed.
  request->InitParams(true, email, password, newsletter, CloudSave_Saves{});
  (void)startTask(request->Run(), "register");
}

void CloudSave_Screen_TermsOfUse::OnClickNo() {
  CloudSave_Controller* c = Controller();
  if (!c) return;
  // The controller switches screens first: showing the login screen empties its password fields
  // and reloads the stored login, which would undo entries restored earlier.
  c->On_TermsOfUseScreen_No();
  if (CloudSave_Screen_Login* login = c->loginScreen.get()) login->OnBackFromTermsOfUse(email, password, newsletter);
}

void CloudSave_Screen_TermsOfUse::OnStartCoroutine(CloudSave_ServerCoroutine& coroutine) {
  if (&coroutine != runningCoroutine.get()) {
    eng::log::error("CloudSave - {}: a request that is not its own started", object().name());
    return;
  }
  ClearInfoMessage();
}

void CloudSave_Screen_TermsOfUse::OnEndCoroutine(CloudSave_ServerCoroutine& coroutine) {
  if (&coroutine != runningCoroutine.get()) {
    eng::log::error("CloudSave - {}: a request that is not its own ended", object().name());
    return;
  }
  // Showing the login screen asks for the request's removal, which happens at the end of the
  // frame: the login screen still reads its result and loaded saves below.
  CloudSave_Controller* c = Controller();
  CloudSave_Screen_Login* login = c ? c->loginScreen.get() : nullptr;
  // Comes before anything is handed over, because showing the login screen clears its info line,
  // its password fields and the session.
  if (c) c->On_TermsOfUseScreen_Completed();
  const std::string msg1 = std::move(infoMsg1);
  const std::string msg2 = std::move(infoMsg2);
  const bool warning = infoMsgWarning;
  infoMsg1.clear();
  infoMsg2.clear();
  infoMsgWarning = false;
  runningCoroutine = nullptr;
  if (!login) {
    // With no login screen to take the request over, it has to be removed here.
    coroutine.Destroy();
    return;
  }
  // Shown before the outcome is handled: a failure leaves the message on the login screen's info
  // line, while a success clears it in OnEndCoroutine.
  if (!msg1.empty()) {
    if (msg2.empty())
      login->InfoMessage(msg1, warning);
    else
      login->InfoMessage(msg1, msg2, warning);
  }
  // The login screen destroys the request in this call, so it must not be used afterwards.
  login->OnBackFromTermsOfUseLogin(email, password, newsletter, coroutine);
}

// Only the latest message is held. The second part is emptied so that, after "A" with "B", a
// single "C" is passed on alone and not joined with "B".
void CloudSave_Screen_TermsOfUse::InfoMessage(const std::string& strMsg, bool warning) {
  infoMsg1 = strMsg;
  infoMsg2.clear();
  infoMsgWarning = warning;
}

void CloudSave_Screen_TermsOfUse::InfoMessage(const std::string& strMsg1, const std::string& strMsg2, bool warning) {
  infoMsg1 = strMsg1;
  infoMsg2 = strMsg2;
  infoMsgWarning = warning;
}
