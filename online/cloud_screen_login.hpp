// The login and registration screens of the cloud scene.
//
// CloudSave_Screen_Login has two instances: the manual login screen with e-mail, password and
// repeat fields and the two tabs (log in, register), and the auto-login screen, which has no
// fields and logs in with the stored login the moment it is shown. A registration passes through
// CloudSave_Screen_TermsOfUse, which sends it and hands its outcome back to the manual screen.
//
// The stored login keeps the password's digest, never the typed password: the manual screen
// shows a stored password as a masked placeholder that stands for the digest until the player
// types a password of their own.
#pragma once

#include <string>

#include "online/cloud_screen_frame.hpp"

class CloudSave_Checkbox;
class MUI_InputText;
class CloudSave_Saves;
class CloudSave_ServerCoroutine_Login;

class CloudSave_Screen_Login : public CloudSave_Screen {
  ENG_COMPONENT(CloudSave_Screen_Login, CloudSave_Screen)
 public:
  enum class Mode : int { Register = 0, Login = 1 };
  // What the password field shows for a stored digest (masked like any password).
  static constexpr std::string_view storedPasswordPlaceholder =
      "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";

  eng::Ref<CloudSave_Checkbox> switchLoginButtonCheckbox;     // optional
  eng::Ref<CloudSave_Checkbox> switchRegisterButtonCheckbox;  // optional
  eng::Ref<eng::TextMesh> loginButtonText;                    // none: the auto-login screen
  eng::Ref<MUI_InputText> emailField;
  eng::Ref<MUI_InputText> passwordField;
  eng::Ref<MUI_InputText> repeatPasswordField;
  eng::Ref<CloudSave_Checkbox> toggleShowPassword1;
  eng::Ref<CloudSave_Checkbox> toggleShowPassword2;
  eng::Ref<CloudSave_Checkbox> newsletterToggle;    // optional
  eng::Ref<eng::SceneObject> newsletterInfoButton;  // optional; shown in Register mode only
  bool isAutoLogin = false;
  eng::Ref<CloudSave_ServerCoroutine_Login> runningCoroutine;
  Mode mode = Mode::Login;
  std::string email;
  // The password of the current attempt: as typed, or the stored digest (passwordIsDigest).
  std::string password;
  bool passwordIsDigest = false;
  std::string confirmRegisterEmail;
  std::string confirmRegisterPassword;
  bool confirmNewsletter = false;

  void ActivateScreen() override;
  void DeactivateScreen() override;
  void OnStartCoroutine(CloudSave_ServerCoroutine& coroutine) override;
  void OnEndCoroutine(CloudSave_ServerCoroutine& coroutine) override { OnEndCoroutine(coroutine, false); }
  void OnEndCoroutine(CloudSave_ServerCoroutine& coroutine, bool fromTermsOfUse);

  void OnClickLogin() { OnLogin(false); }
  void OnClickSwitchLogin(bool switched);
  void OnClickSwitchRegister(bool switched);
  void OnClickBack();
  void OnClickShowInfo();
  void OnClickResetPassword();
  void OnSwitchShowPassword1(bool on) { OnSwitchShowPassword(0, on); }
  void OnSwitchShowPassword2(bool on) { OnSwitchShowPassword(0, on); }
  void OnSwitchShowPassword(int which, bool on);
  void OnLogin(bool confirmDeleteSaveOnRegister);
  void UpdateModeFields();
  void LoadStoredLogin();
  void DeleteSaveOnRegisterCallback(bool result);
  void DeleteSaveOnLoginToEmptyCallback(bool result);
  void OnBackFromTermsOfUse(const std::string& _email, const std::string& _password, bool _newsletter);
  void OnBackFromTermsOfUseLogin(const std::string& _email, const std::string& _password, bool _newsletter,
                                 CloudSave_ServerCoroutine& request);

  void awake() override;

 protected:
  void OnFirstActivation() override {}

 private:
  // Sets the register-mode entries as the player had them (after the terms or the question).
  void RestoreRegisterEntries(const std::string& _email, const std::string& _password, bool _newsletter);
  // Writes the stored login: the e-mail and the password's digest.
  static void StoreLogin(const std::string& _email, const std::string& digest);

  // The stored digest the password field's placeholder stands for ("" when none was stored).
  std::string storedPasswordDigest_;
  // The player agreed to lose the local saves: they are wiped once the registration succeeded.
  bool deleteSaveOnRegister_ = false;
  // A login to an empty account waits for the delete question: stored only on OK.
  bool storeLoginOnConfirm_ = false;
  std::string pendingStoreEmail_;
  std::string pendingStoreDigest_;
};

class CloudSave_Screen_TermsOfUse : public CloudSave_Screen {
  ENG_COMPONENT(CloudSave_Screen_TermsOfUse, CloudSave_Screen)
 public:
  std::string email;
  std::string password;
  bool newsletter = false;
  std::string infoMsg1;
  std::string infoMsg2;
  bool infoMsgWarning = false;
  eng::Ref<CloudSave_ServerCoroutine_Login> runningCoroutine;

  void ActivateScreen() override { ShowSelf(true); }
  void DeactivateScreen() override;
  void OnStartCoroutine(CloudSave_ServerCoroutine& coroutine) override;
  void OnEndCoroutine(CloudSave_ServerCoroutine& coroutine) override;
  // Held for the login screen, not shown here.
  void InfoMessage(const std::string& strMsg, bool warning) override;
  void InfoMessage(const std::string& strMsg1, const std::string& strMsg2, bool warning) override;

  void Init(const std::string& _email, const std::string& _password, bool _newsletter);
  void OnClickYes();
  void OnClickNo();
};
