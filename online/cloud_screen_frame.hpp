// The frame every cloud screen is built on, and the two small screens that start no request.
//
// CloudSave_Screen is the base of every screen of the cloud scene "CloudSave": the controller
// (CloudSave_Controller) shows exactly one at a time through ActivateScreen/DeactivateScreen, and
// each screen reports the player's choices back to it. The base gives a screen its optional info
// line (CloudSave_InfoMessage), translation of texts including the server's error tag, and the
// request callbacks through which the requests it starts report.
//
// CloudSave_Screen_Message is the OK/Cancel question or the Close-only notice;
// CloudSave_Screen_CloudInfo the information screen with its waiting dots (two instances: the one
// offered at start-up and the one the login screen opens); CloudSave_AdjustIconToText keeps an
// icon beside a text whose width changes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"
#include "online/cloud_save_coroutine_callback.hpp"

class CloudSave_Controller;

// The info line of a cloud screen: a text in the info or warning colour, with a warning icon.
class CloudSave_InfoMessage : public eng::Component {
  ENG_COMPONENT(CloudSave_InfoMessage, eng::Component)
 public:
  eng::Ref<eng::TextMesh> text;
  eng::Color textColorInfo{1, 1, 1, 1};
  eng::Color textColorWarning{0.8f, 0, 0, 1};
  eng::Ref<eng::SceneObject> warningIcon;  // optional
  bool isWarning = false;

  // An empty text hides the line; any other is shown in the info or warning colour, with the
  // warning icon exactly for a warning.
  void ShowText(const std::string& txt, bool warning);
  [[nodiscard]] std::string GetText() const;
  [[nodiscard]] bool IsWarning() const { return isWarning; }
};

class CloudSave_Screen : public eng::Component, public CloudSave_CoroutineCallback {
  ENG_COMPONENT(CloudSave_Screen, eng::Component)
 public:
  eng::Ref<CloudSave_InfoMessage> infoMessage;  // optional

  // Shown and hidden by the controller; the base does nothing, each screen shows or hides its
  // own object.
  virtual void ActivateScreen() {}
  virtual void DeactivateScreen() {}
  void OnStartCoroutine(CloudSave_ServerCoroutine& coroutine) override { (void)coroutine; }
  void OnEndCoroutine(CloudSave_ServerCoroutine& coroutine) override { (void)coroutine; }
  // The message translated (an error tag becomes its translated key and extra text).
  void InfoMessage(const std::string& strMsg, bool warning) override;
  // Both texts so, joined by one blank.
  void InfoMessage(const std::string& strMsg1, const std::string& strMsg2, bool warning) override;
  // Shows the text as it is on the info line, when there is one.
  virtual void SetInfoMessageText(const std::string& strMsg, bool warning);
  void ClearInfoMessage() { SetInfoMessageText("", false); }
  // The info line's text and flag ("" and false without one).
  [[nodiscard]] std::string GetInfoMessageText() const;
  [[nodiscard]] bool GetInfoMessageWarning() const;

  // The game interface's translation: texts beginning with "t" are looked up, others unchanged.
  [[nodiscard]] static std::string TranslateText(const std::string& msg);
  // An error tag "<ERROR=key#extra>" becomes the translation of key, a blank and extra (the
  // blank and extra only when extra is not empty); any other text is translated whole.
  [[nodiscard]] static std::string TranslateTextWithErrorParse(const std::string& msg);

  // The controller, or nullptr (logged) when there is none.
  [[nodiscard]] static CloudSave_Controller* Controller();

  void start() override { OnFirstActivation(); }

 protected:
  // When the object first becomes active: an info line with an empty text is hidden. The login
  // and information screens do nothing here.
  virtual void OnFirstActivation();
  // Shows or hides this screen's own object.
  void ShowSelf(bool shown);
};

class CloudSave_Screen_Message : public CloudSave_Screen {
  ENG_COMPONENT(CloudSave_Screen_Message, CloudSave_Screen)
 public:
  eng::Ref<eng::TextMesh> messageText;  // optional
  eng::Ref<eng::SceneObject> textWarning;
  eng::Ref<eng::SceneObject> buttonOK;
  eng::Ref<eng::SceneObject> buttonCancel;
  eng::Ref<eng::SceneObject> buttonClose;
  eng::Ref<CloudSave_Screen> backToScreen;   // shown when the message closes; may be none
  std::function<void(bool)> resultCallback;  // told the answer; may be none

  // OK and Cancel exactly when okcancel, Close otherwise; the warning marker exactly for a warning.
  void Init(const std::string& text, bool okcancel, bool warning, CloudSave_Screen* _backToScreen,
            std::function<void(bool)> _resultCallback);
  void ActivateScreen() override { ShowSelf(true); }
  void DeactivateScreen() override { ShowSelf(false); }
  void OnClickOK();
  void OnClickCancel();
  void OnClickClose();
};

class CloudSave_Screen_CloudInfo : public CloudSave_Screen {
  ENG_COMPONENT(CloudSave_Screen_CloudInfo, CloudSave_Screen)
 public:
  std::vector<eng::Ref<eng::SceneObject>> animDots;
  eng::Ref<eng::SceneObject> animDotBig;  // optional: a hidden model of the enlarged dot
  float animSpeed = 0.25f;                // seconds to grow, and again to shrink, one dot
  eng::Vec3 scaleDot{1, 1, 1};
  eng::Vec3 scaleDotBig{1.5f, 1.5f, 1};

  void ActivateScreen() override { ShowSelf(true); }
  void DeactivateScreen() override { ShowSelf(false); }
  void OnClickYes();
  void OnClickCloseToLogin();
  void OnClickNo();
  void OnClickBack();

  void awake() override;
  void onEnable() override;

 protected:
  void OnFirstActivation() override {}

 private:
  eng::Task AnimateDots();
};

class CloudSave_AdjustIconToText : public eng::Component {
  ENG_COMPONENT(CloudSave_AdjustIconToText, eng::Component)
 public:
  eng::Ref<eng::SceneObject> textObject;  // optional: the parent object by default
  bool toRight = false;
  float margin = 0;  // gap between text and icon before the global interface scale

  // Places the icon beside the text at the end of the next frame (also once when the object
  // first becomes active).
  void AdjustToText();
  // The placement itself, at once (the timed task runs it after its waits).
  void PlaceNow();

  void start() override { AdjustToText(); }

 private:
  eng::Task PlaceTask();
};
