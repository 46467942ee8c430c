// CloudSave_Screen_Menu: what a logged-in player sees in the cloud scene.
//
// It shows the account (the e-mail, masked unless the player asks to see it, and the account's
// public code), a preview of the local saves beside one of the cloud copy, and the two buttons
// that copy the saves between device and cloud: import (cloud to device) and export (device to
// cloud), offered by comparing the two sets. An import or export that would replace newer saves
// by older ones needs a second click within 5 seconds. The screen downloads the cloud copy when
// the session holds none yet, and uploads the first saves of a new account by itself.
//
// A download that failed never leads to an upload nobody confirmed: the cloud preview then says
// the cloud copy is unknown, import is off, and export needs its second click.
#pragma once

#include <vector>

#include "online/cloud_save_saves.hpp"
#include "online/cloud_screen_frame.hpp"

class CloudSave_Checkbox;
class CloudSave_ServerCoroutine;

class CloudSave_Screen_Menu : public CloudSave_Screen {
  ENG_COMPONENT(CloudSave_Screen_Menu, CloudSave_Screen)
 public:
  eng::Ref<eng::TextMesh> loginInfoText;
  eng::Ref<eng::TextMesh> loginInfoText2;
  std::vector<eng::Ref<eng::TextMesh>> previewLabelsText;
  eng::Ref<eng::TextMesh> localSavePreviewText;
  eng::Ref<eng::TextMesh> cloudSavePreviewText;
  eng::Ref<eng::SceneObject> importButton;
  eng::Ref<eng::SceneObject> exportButton;
  eng::Ref<eng::SceneObject> importButtonDisabled;
  eng::Ref<eng::SceneObject> exportButtonDisabled;
  eng::Ref<CloudSave_Checkbox> checkboxShowEmail;  // optional
  eng::Ref<CloudSave_ServerCoroutine> runningCoroutine;
  CloudSave_Saves localSaves;
  float confirmImportOlderTime = 0;
  float confirmExportOlderTime = 0;
  int adjustCheckboxShowEmail = 0;
  // The last download failed: the cloud copy is unknown until the next showing downloads again.
  bool cloudCopyUnknown = false;
  // The last import was refused by the game (read by tests and the log).
  bool lastImportAccepted = true;

  void ActivateScreen() override;
  void DeactivateScreen() override;
  void OnStartCoroutine(CloudSave_ServerCoroutine& coroutine) override;
  void OnEndCoroutine(CloudSave_ServerCoroutine& coroutine) override;

  void OnClickImport();
  void OnClickExport();
  void OnClickBack();
  void OnClickSettings();
  void OnClickSetPassword();
  void OnClickLogout();
  void OnSwitchShowEmail(bool on);
  void FillLoginInfo();
  void EnableImportExportButtons(bool import, bool export_);
  void UpdateAfterReceivedCloudSave();
  void OnEndCoroutineLoad();
  void OnEndCoroutineStore();

  void update() override;
};
