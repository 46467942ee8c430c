#include "online/cloud_screen_menu.hpp"

#include <algorithm>
#include <limits>
#include <string_view>

#include "core/text_rules.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/message.hpp"
#include "online/cloud_save_controller.hpp"
#include "online/cloud_save_game_interface.hpp"
#include "online/cloud_save_save_requests.hpp"
#include "online/cloud_save_server_coroutine.hpp"
#include "online/cloud_save_user_session.hpp"
#include "ui/mui_message.hpp"
#include "ui/mui_widgets.hpp"

ENG_REFLECT(CloudSave_Screen_Menu) {
  t.field("loginInfoText", &CloudSave_Screen_Menu::loginInfoText);
  t.field("loginInfoText2", &CloudSave_Screen_Menu::loginInfoText2);
  t.field("previewLabelsText", &CloudSave_Screen_Menu::previewLabelsText);
  t.field("localSavePreviewText", &CloudSave_Screen_Menu::localSavePreviewText);
  t.field("cloudSavePreviewText", &CloudSave_Screen_Menu::cloudSavePreviewText);
  t.field("importButton", &CloudSave_Screen_Menu::importButton);
  t.field("exportButton", &CloudSave_Screen_Menu::exportButton);
  t.field("importButtonDisabled", &CloudSave_Screen_Menu::importButtonDisabled);
  t.field("exportButtonDisabled", &CloudSave_Screen_Menu::exportButtonDisabled);
  t.field("checkboxShowEmail", &CloudSave_Screen_Menu::checkboxShowEmail);
  t.message("OnClickImport", &CloudSave_Screen_Menu::OnClickImport);
  t.message("OnClickExport", &CloudSave_Screen_Menu::OnClickExport);
  t.message("OnClickBack", &CloudSave_Screen_Menu::OnClickBack);
  t.message("OnClickSettings", &CloudSave_Screen_Menu::OnClickSettings);
  t.message("OnClickSetPassword", &CloudSave_Screen_Menu::OnClickSetPassword);
  t.message("OnClickLogout", &CloudSave_Screen_Menu::OnClickLogout);
  t.message("OnSwitchShowEmail", &CloudSave_Screen_Menu::OnSwitchShowEmail);
}

namespace {

using Compare = CloudSave_GameInterface::CompareSaveResult;
using Type = CloudSave_ServerCoroutine::CoroutineType;

// Places the show-e-mail check box beside the e-mail text again (CloudSave_AdjustIconToText).
constexpr eng::MessageDef<> kAdjustToText{"AdjustToText"};
// What stands for each character of the hidden part of the e-mail.
constexpr std::string_view kMaskBullet = "\xE2\x80\xA2";
// How long a first click of an import or export that needs confirming waits for the second.
constexpr double kConfirmSeconds = 5.0;

CloudSave_GameInterface* game() {
  CloudSave_GameInterface* g = CloudSave_GameInterface::instance.get();
  if (g == nullptr) eng::log::error("CloudSave - the cloud menu has no game interface");
  return g;
}

// The moment of a first click. 0 means "none pending", so a click in the very first instant of
// the game still counts as one.
float confirmStamp() { return std::max(static_cast<float>(eng::Time::time()), std::numeric_limits<float>::min()); }

bool confirmExpired(float since) { return eng::Time::time() - static_cast<double>(since) > kConfirmSeconds; }

void setText(const eng::Ref<eng::TextMesh>& ref, std::string text) {
  eng::TextMesh* mesh = ref.get();
  if (mesh == nullptr) return;
  mesh->setText(std::move(text));
  if (mesh->object().activeInHierarchy()) eng::sendMessage(mesh->object(), mui_msg::TextChanged);
}

// The e-mail with every character before its first at sign shown as a bullet; an address
// whose at sign is missing or stands first is returned unchanged. Characters are UTF-8 code
// points: a continuation byte adds no bullet of its own.
std::string maskEmail(std::string_view email) {
  const std::size_t at = email.find('@');
  if (at == std::string_view::npos || at == 0) return std::string(email);
  std::string masked;
  for (std::size_t i = 0; i < at; ++i)
    if ((static_cast<unsigned char>(email[i]) & 0xC0U) != 0x80U) masked += kMaskBullet;
  masked += email.substr(at);
  return masked;
}

}  // namespace

// ---- showing and hiding ----

void CloudSave_Screen_Menu::ActivateScreen() {
  // Shown again without being hidden: the earlier request would otherwise be left running.
  if (CloudSave_ServerCoroutine* request = runningCoroutine.get()) request->Destroy();
  runningCoroutine = nullptr;
  ShowSelf(true);
  ClearInfoMessage();
  FillLoginInfo();
  EnableImportExportButtons(false, false);

  CloudSave_GameInterface* g = game();
  const std::string labels = g ? g->GetSavePreviewLabels() : std::string();
  const std::vector<std::string_view> lines = textrules::split(labels, '\n');
  for (std::size_t i = 0; i < previewLabelsText.size(); ++i) {
    eng::TextMesh* label = previewLabelsText[i].get();
    if (label == nullptr) continue;
    const bool used = i < lines.size();
    label->object().setActive(used);
    if (used) setText(previewLabelsText[i], std::string(lines[i]));
  }

  localSaves = g ? g->ExportGameSaves() : CloudSave_Saves{};
  setText(localSavePreviewText, g ? g->GetSavePreview(localSaves) : std::string());

  // Known again only through a download or a received copy.
  cloudCopyUnknown = false;
  if (CloudSave_UserSession::cloudSaveReceived) {
    UpdateAfterReceivedCloudSave();
    return;
  }
  setText(cloudSavePreviewText, "");
  CloudSave_ServerCoroutine* request = CloudSave_ServerCoroutine::Instantiate(Type::LoadGameSave, this);
  if (request == nullptr) return;
  runningCoroutine = request;
  (void)startTask(request->Run(), "LoadGameSave");
}

void CloudSave_Screen_Menu::DeactivateScreen() {
  if (CloudSave_ServerCoroutine* request = runningCoroutine.get()) request->Destroy();
  runningCoroutine = nullptr;
  // A first click does not wait across a visit of another screen: its text is gone on return.
  confirmImportOlderTime = 0;
  confirmExportOlderTime = 0;
  ShowSelf(false);
}

void CloudSave_Screen_Menu::FillLoginInfo() {
  const std::string& email = CloudSave_UserSession::logged_email;
  const CloudSave_Checkbox* box = checkboxShowEmail.get();
  setText(loginInfoText, box != nullptr && !box->isChecked() ? maskEmail(email) : email);
  adjustCheckboxShowEmail = 2;
  setText(loginInfoText2, CloudSave_UserSession::GetStringUIDFromAccountID(CloudSave_UserSession::logged_account_id));
}

void CloudSave_Screen_Menu::update() {
  if (confirmImportOlderTime > 0 && confirmExpired(confirmImportOlderTime)) {
    confirmImportOlderTime = 0;
    ClearInfoMessage();
  }
  if (confirmExportOlderTime > 0 && confirmExpired(confirmExportOlderTime)) {
    confirmExportOlderTime = 0;
    ClearInfoMessage();
  }
  // Two frames after the e-mail text changed it has its new width.
  if (adjustCheckboxShowEmail > 0) {
    --adjustCheckboxShowEmail;
    if (adjustCheckboxShowEmail == 0) {
      if (CloudSave_Checkbox* box = checkboxShowEmail.get()) eng::sendMessage(box->object(), kAdjustToText);
    }
  }
}

// ---- buttons and comparison ----

void CloudSave_Screen_Menu::EnableImportExportButtons(bool import, bool export_) {
  if (eng::SceneObject* b = importButton.get()) eng::sendMessage(*b, mui_msg::SetEnabled, import);
  if (eng::SceneObject* d = importButtonDisabled.get()) d->setActive(!import);
  if (eng::SceneObject* b = exportButton.get()) eng::sendMessage(*b, mui_msg::SetEnabled, export_);
  if (eng::SceneObject* d = exportButtonDisabled.get()) d->setActive(!export_);
}

void CloudSave_Screen_Menu::UpdateAfterReceivedCloudSave() {
  if (cloudCopyUnknown) {
    // Nothing is known about the cloud: no import, and an export only with its second click.
    setText(cloudSavePreviewText, TranslateText("tCloudCloudSaveUnknownInfo"));
    EnableImportExportButtons(false, true);
    return;
  }
  CloudSave_GameInterface* g = game();
  if (g == nullptr) {
    EnableImportExportButtons(false, false);
    return;
  }
  const CloudSave_Saves& cloud = CloudSave_UserSession::cloudSaves;
  setText(cloudSavePreviewText, g->GetSavePreview(cloud));
  const Compare r = g->CompareSave(cloud, localSaves);
  switch (r) {
    case Compare::Equal: EnableImportExportButtons(false, false); break;
    case Compare::Better: EnableImportExportButtons(true, false); break;
    case Compare::Worse: EnableImportExportButtons(false, true); break;
    case Compare::Conflict: {
      const std::uint32_t owner = g->GetSaveCloudUserId();
      if (owner != 0 && owner != CloudSave_UserSession::logged_account_id) {
        EnableImportExportButtons(true, false);
        InfoMessage("tCloudMessageSavesConflictInfoCloudMenuDifferentCloudUsers", true);
      } else {
        EnableImportExportButtons(true, true);
        InfoMessage("tCloudMessageSavesConflictInfoCloudMenu", true);
      }
      break;
    }
  }
  // The first upload of a new account needs no click (nothing happens while a request runs).
  if (r == Compare::Worse && cloud.GetSavesCount() == 0) OnClickExport();
}

void CloudSave_Screen_Menu::OnClickExport() {
  if (runningCoroutine || confirmImportOlderTime > 0) return;
  CloudSave_GameInterface* g = game();
  if (g == nullptr) return;
  // An unknown cloud copy may be newer than the local saves: confirm as for an older set.
  const Compare r = cloudCopyUnknown ? Compare::Worse : g->CompareSave(localSaves, CloudSave_UserSession::cloudSaves);
  if (r == Compare::Worse && confirmExportOlderTime <= 0) {
    InfoMessage("tCloudConfirmExportWorseSaveMessage", false);
    confirmExportOlderTime = confirmStamp();
    return;
  }
  confirmExportOlderTime = 0;
  ClearInfoMessage();
  if (CloudSave_Controller* c = Controller()) c->SetLastStoreTime();
  auto* store = dynamic_cast<CloudSave_ServerCoroutine_StoreGameSave*>(
      CloudSave_ServerCoroutine::Instantiate(Type::StoreGameSave, this));
  if (store == nullptr) return;
  runningCoroutine = store;
  store->InitParams(localSaves);
  (void)startTask(store->Run(), "StoreGameSave");
}

void CloudSave_Screen_Menu::OnClickImport() {
  const CloudSave_Saves& cloud = CloudSave_UserSession::cloudSaves;
  if (runningCoroutine || confirmExportOlderTime > 0 || cloudCopyUnknown || cloud.GetSavesCount() == 0) return;
  CloudSave_GameInterface* g = game();
  if (g == nullptr) return;
  const Compare r = g->CompareSave(cloud, localSaves);
  if (r == Compare::Worse && confirmImportOlderTime <= 0) {
    InfoMessage("tCloudConfirmImportWorseSaveMessage", false);
    confirmImportOlderTime = confirmStamp();
    return;
  }
  confirmImportOlderTime = 0;
  ClearInfoMessage();
  lastImportAccepted = g->ImportGameSave(cloud);
  if (!lastImportAccepted) {
    // The game kept its saves: show what it holds now and offer what the comparison allows.
    eng::log::error("CloudSave - the cloud copy was refused by the game; local saves kept");
    localSaves = g->ExportGameSaves();
    setText(localSavePreviewText, g->GetSavePreview(localSaves));
    UpdateAfterReceivedCloudSave();
    InfoMessage("tCloudImportFailedMessage", true);
    return;
  }
  localSaves.Copy(cloud);
  setText(localSavePreviewText, g->GetSavePreview(localSaves));
  EnableImportExportButtons(false, false);
  ClearInfoMessage();
}

// ---- the other buttons ----

void CloudSave_Screen_Menu::OnClickBack() {
  if (CloudSave_Controller* c = Controller()) c->On_MenuScreen_Back();
}

void CloudSave_Screen_Menu::OnClickSettings() {
  // Leaving the screen removes a running request.
  if (CloudSave_Controller* c = Controller()) c->On_MenuScreen_Settings();
}

void CloudSave_Screen_Menu::OnClickSetPassword() {
  if (runningCoroutine) return;
  if (CloudSave_Controller* c = Controller()) c->On_MenuScreen_SetPassword();
}

void CloudSave_Screen_Menu::OnClickLogout() {
  if (runningCoroutine) return;
  if (CloudSave_Controller* c = Controller()) c->On_MenuScreen_Logout();
}

void CloudSave_Screen_Menu::OnSwitchShowEmail(bool on) {
  (void)on;  // FillLoginInfo reads the check box itself
  FillLoginInfo();
}

// ---- requests ----

void CloudSave_Screen_Menu::OnStartCoroutine(CloudSave_ServerCoroutine& coroutine) {
  if (&coroutine != runningCoroutine.get()) {
    eng::log::error("CloudSave - the cloud menu was told of the start of a request it is not running");
    return;
  }
  confirmImportOlderTime = 0;
  confirmExportOlderTime = 0;
  ClearInfoMessage();
  EnableImportExportButtons(false, false);
  if (coroutine.GetCoroutineType() == Type::LoadGameSave)
    setText(cloudSavePreviewText, TranslateText("tCloudDownloadingCloudSaveInfo"));
}

void CloudSave_Screen_Menu::OnEndCoroutine(CloudSave_ServerCoroutine& coroutine) {
  if (&coroutine != runningCoroutine.get()) {
    eng::log::error("CloudSave - the cloud menu was told of the end of a request it is not running");
    return;
  }
  // The request stays recorded as running while its end is handled, so that no export starts
  // from inside it.
  eng::log::info("CloudSave: menu {} ended result={}",
                 CloudSave_ServerCoroutine::TypeName(coroutine.GetCoroutineType()), coroutine.GetResult() ? 1 : 0);
  switch (coroutine.GetCoroutineType()) {
    case Type::LoadGameSave: OnEndCoroutineLoad(); break;
    case Type::StoreGameSave: OnEndCoroutineStore(); break;
    default:
      eng::log::error("CloudSave - the cloud menu does not handle the end of a {} request",
                      CloudSave_ServerCoroutine::TypeName(coroutine.GetCoroutineType()));
      break;
  }
  if (CloudSave_ServerCoroutine* request = runningCoroutine.get()) request->Destroy();
  runningCoroutine = nullptr;
}

void CloudSave_Screen_Menu::OnEndCoroutineLoad() {
  auto* load = dynamic_cast<CloudSave_ServerCoroutine_LoadGameSave*>(runningCoroutine.get());
  if (load != nullptr && load->GetResult()) {
    ClearInfoMessage();
    const CloudSave_Saves received = load->GetResultLoadedSaves();
    if (CloudSave_Controller* c = Controller()) c->OnReceivedCloudSave(this, received, true);
    cloudCopyUnknown = false;
  } else {
    // The session's cloud copy is not marked as received: the next showing downloads again.
    cloudCopyUnknown = true;
  }
  UpdateAfterReceivedCloudSave();
}

void CloudSave_Screen_Menu::OnEndCoroutineStore() {
  const bool ok = runningCoroutine && runningCoroutine->GetResult();
  if (!ok) {
    UpdateAfterReceivedCloudSave();
    return;
  }
  if (CloudSave_Controller* c = Controller()) c->OnSendSaveToCloud(this, localSaves);
  cloudCopyUnknown = false;
  ClearInfoMessage();
  CloudSave_GameInterface* g = game();
  setText(cloudSavePreviewText, g ? g->GetSavePreview(CloudSave_UserSession::cloudSaves) : std::string());
  EnableImportExportButtons(false, false);
}
