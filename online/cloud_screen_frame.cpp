/*
 * Drives what the cloud screens show and passes their clicks on. A message for the info line is
 * searched for an error tag, translated through the game interface and then shown with its warning
 * state. Button handlers decide nothing themselves: they look up the controller and hand it the
 * choice, and without a controller the click has no further effect. The dots animation and the
 * icon placement run as tasks of their own components, because both have to wait for later frames.
 */
#include "online/cloud_screen_frame.hpp"

#include "core/mui_data.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/render/renderer.hpp"
#include "online/cloud_save_controller.hpp"
#include "online/cloud_save_game_interface.hpp"
#include "online/cloud_save_utils.hpp"
#include "ui/mui_message.hpp"

ENG_REFLECT(CloudSave_InfoMessage) {
  t.field("text", &CloudSave_InfoMessage::text);
  t.field("textColorInfo", &CloudSave_InfoMessage::textColorInfo);
  t.field("textColorWarning", &CloudSave_InfoMessage::textColorWarning);
  t.field("warningIcon", &CloudSave_InfoMessage::warningIcon);
}

ENG_REFLECT(CloudSave_Screen) { t.field("infoMessage", &CloudSave_Screen::infoMessage); }

ENG_REFLECT(CloudSave_Screen_Message) {
  t.field("messageText", &CloudSave_Screen_Message::messageText);
  t.field("textWarning", &CloudSave_Screen_Message::textWarning);
  t.field("buttonOK", &CloudSave_Screen_Message::buttonOK);
  t.field("buttonCancel", &CloudSave_Screen_Message::buttonCancel);
  t.field("buttonClose", &CloudSave_Screen_Message::buttonClose);
  t.message("OnClickOK", &CloudSave_Screen_Message::OnClickOK);
  t.message("OnClickCancel", &CloudSave_Screen_Message::OnClickCancel);
  t.message("OnClickClose", &CloudSave_Screen_Message::OnClickClose);
}

ENG_REFLECT(CloudSave_Screen_CloudInfo) {
  t.field("animDots", &CloudSave_Screen_CloudInfo::animDots);
  t.field("animDotBig", &CloudSave_Screen_CloudInfo::animDotBig);
  t.field("animSpeed", &CloudSave_Screen_CloudInfo::animSpeed);
  t.field("scaleDot", &CloudSave_Screen_CloudInfo::scaleDot);
  t.field("scaleDotBig", &CloudSave_Screen_CloudInfo::scaleDotBig);
  t.message("OnClickYes", &CloudSave_Screen_CloudInfo::OnClickYes);
  t.message("OnClickCloseToLogin", &CloudSave_Screen_CloudInfo::OnClickCloseToLogin);
  t.message("OnClickNo", &CloudSave_Screen_CloudInfo::OnClickNo);
  t.message("OnClickBack", &CloudSave_Screen_CloudInfo::OnClickBack);
}

ENG_REFLECT(CloudSave_AdjustIconToText) {
  t.field("textObject", &CloudSave_AdjustIconToText::textObject);
  t.field("toRight", &CloudSave_AdjustIconToText::toRight);
  t.field("margin", &CloudSave_AdjustIconToText::margin);
  t.message("AdjustToText", &CloudSave_AdjustIconToText::AdjustToText);
}

// ---- info line ----

void CloudSave_InfoMessage::ShowText(const std::string& txt, bool warning) {
  eng::TextMesh* mesh = text.get();
  // An empty message is the way to hide the line. The text and the warning flag are reset as well,
  // so nothing of the previous message is left for later readers.
  if (txt.empty()) {
    object().setActive(false);
    if (mesh) mesh->setText("");
    isWarning = false;
    return;
  }
  // Has to come before the text is set: TextChanged goes only to a mesh that is active in the
  // hierarchy, and a mesh on or under this object is not active until now.
  object().setActive(true);
  if (mesh) {
    mesh->setText(txt);
    mesh->setColor(warning ? textColorWarning : textColorInfo);
    // Sent after text and colour are in place, so a receiver reads the new values.
    if (mesh->object().activeInHierarchy()) eng::sendMessage(mesh->object(), mui_msg::TextChanged);
  }
  if (eng::SceneObject* icon = warningIcon.get()) icon->setActive(warning);
  isWarning = warning;
}

// Without a mesh the answer is "", which OnFirstActivation treats like an empty line and hides.
std::string CloudSave_InfoMessage::GetText() const { return text ? text->text() : std::string(); }

// ---- screen base ----

CloudSave_Controller* CloudSave_Screen::Controller() {
  // Looked up on each call and not kept, so no pointer to an earlier controller is used. The
  // result may be null and callers have to test it.
  CloudSave_Controller* c = CloudSave_Controller::instance.get();
  if (c == nullptr) eng::log::error("CloudSave - a cloud screen has no controller");
  return c;
}

void CloudSave_Screen::OnFirstActivation() {
  // A line that already carries text at the first showing stays visible.
  if (CloudSave_InfoMessage* line = infoMessage.get(); line && line->GetText().empty()) line->object().setActive(false);
}

void CloudSave_Screen::ShowSelf(bool shown) { object().setActive(shown); }

void CloudSave_Screen::InfoMessage(const std::string& strMsg, bool warning) {
  SetInfoMessageText(TranslateTextWithErrorParse(strMsg), warning);
}

void CloudSave_Screen::InfoMessage(const std::string& strMsg1, const std::string& strMsg2, bool warning) {
  // Each part is parsed on its own, because an error tag replaces the whole text it is found in.
  // Parsed after joining, a tag in one part would discard the other.
  SetInfoMessageText(TranslateTextWithErrorParse(strMsg1) + " " + TranslateTextWithErrorParse(strMsg2), warning);
}

void CloudSave_Screen::SetInfoMessageText(const std::string& strMsg, bool warning) {
  if (CloudSave_InfoMessage* line = infoMessage.get()) line->ShowText(strMsg, warning);
}

std::string CloudSave_Screen::GetInfoMessageText() const {
  return infoMessage ? infoMessage->GetText() : std::string();
}

bool CloudSave_Screen::GetInfoMessageWarning() const { return infoMessage && infoMessage->IsWarning(); }

std::string CloudSave_Screen::TranslateText(const std::string& msg) {
  if (CloudSave_GameInterface* game = CloudSave_GameInterface::instance.get()) return game->TranslateText(msg);
  // Without a game interface the key itself is shown, so the message is not lost.
  return msg;
}

std::string CloudSave_Screen::TranslateTextWithErrorParse(const std::string& msg) {
  std::string errorKey;
  std::string extra;
  if (!CloudSave_Utils::ParseErrorCode(msg, errorKey, extra)) return TranslateText(msg);
  std::string t = TranslateText(errorKey);
  // The extra is appended untranslated: "<ERROR=tBad#12>" shows the translation of "tBad" followed
  // by " 12".
  if (!extra.empty()) t += " " + extra;
  return t;
}

// ---- message screen ----

void CloudSave_Screen_Message::Init(const std::string& text, bool okcancel, bool warning,
                                    CloudSave_Screen* _backToScreen, std::function<void(bool)> _resultCallback) {
  if (eng::TextMesh* mesh = messageText.get()) {
    // Shown as given, with no error parsing or translation here, so the caller passes finished
    // text.
    mesh->setText(text);
    if (mesh->object().activeInHierarchy()) eng::sendMessage(mesh->object(), mui_msg::TextChanged);
  }
  // The screen holds one pending question. A second Init before the answer replaces the first
  // callback without calling it.
  backToScreen = _backToScreen;
  resultCallback = std::move(_resultCallback);
  // The two button sets exclude each other: OK and Cancel for a question, Close alone for a
  // notice.
  if (buttonOK) buttonOK->setActive(okcancel);
  if (buttonCancel) buttonCancel->setActive(okcancel);
  if (buttonClose) buttonClose->setActive(!okcancel);
  if (textWarning) textWarning->setActive(warning);
}

void CloudSave_Screen_Message::OnClickOK() {
  // The callback is not called here; the controller receives it together with the screen to return
  // to and the answer.
  if (CloudSave_Controller* c = Controller()) c->On_MessageScreen_Closed(backToScreen.get(), resultCallback, true);
}

void CloudSave_Screen_Message::OnClickCancel() {
  if (CloudSave_Controller* c = Controller()) c->On_MessageScreen_Closed(backToScreen.get(), resultCallback, false);
}

void CloudSave_Screen_Message::OnClickClose() {
  // Close answers true like OK, so a callback given with a plain notice sees it as confirmed.
  if (CloudSave_Controller* c = Controller()) c->On_MessageScreen_Closed(backToScreen.get(), resultCallback, true);
}

// ---- information screen ----

void CloudSave_Screen_CloudInfo::OnClickYes() {
  if (CloudSave_Controller* c = Controller()) c->On_CloudInfo_Yes();
}
void CloudSave_Screen_CloudInfo::OnClickCloseToLogin() {
  if (CloudSave_Controller* c = Controller()) c->On_CloudInfo_CloseToLogin();
}
void CloudSave_Screen_CloudInfo::OnClickNo() {
  if (CloudSave_Controller* c = Controller()) c->On_CloudInfo_No();
}
void CloudSave_Screen_CloudInfo::OnClickBack() {
  if (CloudSave_Controller* c = Controller()) c->On_CloudInfo_Back();
}

void CloudSave_Screen_CloudInfo::awake() {
  // The first dot's size in the scene replaces the field's value. It is read before any animation,
  // since a dot caught while growing would give a wrong resting size.
  if (!animDots.empty() && animDots.front()) scaleDot = animDots.front()->transform().localScale();
  if (eng::SceneObject* big = animDotBig.get()) {
    // The big dot only supplies the size to grow to and is then hidden.
    scaleDotBig = big->transform().localScale();
    big->setActive(false);
  }
}

void CloudSave_Screen_CloudInfo::onEnable() {
  // Tasks end when the object is hidden; each showing starts the dots from the first one.
  if (object().activeInHierarchy()) (void)startTask(AnimateDots(), "dots");
}

eng::Task CloudSave_Screen_CloudInfo::AnimateDots() {
  // These plain pointers are collected once per run, so the dots have to live as long as the task.
  std::vector<eng::SceneObject*> dots;
  for (const eng::Ref<eng::SceneObject>& d : animDots)
    if (d) dots.push_back(d.get());
  // Also keeps the modulo in the loop below from dividing by zero.
  if (dots.empty()) co_return;
  // An earlier run may have been cut off while a dot was growing.
  for (eng::SceneObject* d : dots) d->transform().setLocalScale(scaleDot);
  // The fallback matters: with a speed of 0 neither inner loop would run, and the endless outer
  // loop would never give the frame back. At 0.25 a dot grows and shrinks in about half a second.
  const float speed = animSpeed > 0 ? animSpeed : 0.25f;
  for (std::size_t current = 0;; current = (current + 1) % dots.size()) {
    eng::Transform& dot = dots[current]->transform();
    double t0 = eng::Time::time();
    while (eng::Time::time() - t0 < speed) {
      const auto f = static_cast<float>((eng::Time::time() - t0) / speed);
      // With speed 0.25, a dot 0.1 seconds into its growth has f = 0.4 and stands 40 percent of
      // the way to the big size.
      dot.setLocalScale(scaleDot + (scaleDotBig - scaleDot) * f);
      co_await eng::NextFrame{};
    }
    // The last growing frame usually falls short of f = 1, so shrinking starts from the size
    // really reached and the dot does not jump.
    const eng::Vec3 from = dot.localScale();
    t0 = eng::Time::time();
    while (eng::Time::time() - t0 < speed) {
      const auto f = static_cast<float>((eng::Time::time() - t0) / speed);
      dot.setLocalScale(from + (scaleDot - from) * f);
      co_await eng::NextFrame{};
    }
    // Shrinking ends just short of its target in the same way; this sets the exact resting size.
    dot.setLocalScale(scaleDot);
  }
}

// ---- icon beside a text ----

void CloudSave_AdjustIconToText::AdjustToText() { (void)startTask(PlaceTask(), "adjust"); }

eng::Task CloudSave_AdjustIconToText::PlaceTask() {
  // The text changed in this frame has its new size at the end of the next one.
  co_await eng::NextFrame{};
  co_await eng::EndOfFrame{};
  PlaceNow();
}

void CloudSave_AdjustIconToText::PlaceNow() {
  eng::SceneObject* textObj = textObject.get();
  // Without a text object set, the icon's parent is taken as the text.
  if (textObj == nullptr && transform().parent() != nullptr) textObj = &transform().parent()->object();
  auto* icon = getComponent<eng::Renderer>();
  if (icon == nullptr || textObj == nullptr) return;
  auto* textRenderer = textObj->getComponent<eng::Renderer>();
  if (textRenderer == nullptr) return;
  const eng::Bounds text = textRenderer->bounds();
  // Extents are half sizes, hence the doubling.
  const float w = icon->bounds().extents.x * 2;
  const float gap = margin * MUI_data::scale;
  eng::Vec3 p = transform().position();
  // Half the width is added because the position is taken as the icon's centre. For a text from 2
  // to 10, a width of 1 and a gap of 0.5, the icon goes to 11 on the right or 1 on the left. Only
  // x changes.
  p.x = toRight ? text.max().x + w / 2 + gap : text.min().x - w / 2 - gap;
  transform().setPosition(p);
}
