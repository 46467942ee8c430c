#include "screens/message_box.hpp"

#include <cmath>

#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/math/bounds.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "missions/radio.hpp"
#include "screens/base_menu.hpp"
#include "ui/controller_selection_window.hpp"
#include "world/color_setup.hpp"

namespace {
enum Button { kOk = 0, kYes = 1, kNo = 2 };

float interfaceScale() { return MUI_data::scale > 0 && std::isfinite(MUI_data::scale) ? MUI_data::scale : 1.0f; }
}  // namespace

void MessageBox::Show(const std::string& t) { ShowP(t, ePortrait::officer, false); }
void MessageBox::ShowYesNo(const std::string& t) { ShowP(t, ePortrait::officer, true); }
void MessageBox::ShowNurse(const std::string& t) { ShowP(t, ePortrait::nurse, false); }
void MessageBox::ShowMechanic(const std::string& t) { ShowP(t, ePortrait::mechanic, false); }
void MessageBox::ShowMechanicYesNo(const std::string& t) { ShowP(t, ePortrait::mechanic, true); }
void MessageBox::ShowGoldInApp() { Show(Trl::Get("tNoGoldWarning")); }
void MessageBox::ShowGoldInApp(const std::string& t) { Show(t); }

bool MessageBox::IsOpen() { return instance && instance->object().activeInHierarchy(); }

int MessageBox::PortraitIndex(ePortrait kind) { return static_cast<int>(kind) + static_cast<int>(Player::nation); }

void MessageBox::ShowP(const std::string& t, ePortrait kind, bool question) {
  MessageBox* box = instance.get();
  if (!box) return;  // no box in this scene: callers see IsOpen() false and yes false
  auto setShown = [](const eng::Ref<eng::SceneObject>& o, bool shown) {
    if (o) o->setActive(shown);
  };
  const auto& b = box->buttons;
  if (b.size() > kOk) setShown(b[kOk], !question);
  if (b.size() > kYes) setShown(b[kYes], question);
  if (b.size() > kNo) setShown(b[kNo], question);
  yes = false;
  // A box shown over a shown box keeps the style of the view under both.
  if (!box->object().activeInHierarchy()) box->styleUnderBox_ = ColorSetup::GetStyle();
  ColorSetup::Set(ColorSetup::kMessageBox);
  // A career without a nation has no portrait in the list; the box shows none then.
  const int p = PortraitIndex(kind);
  for (std::size_t i = 0; i < box->portraits.size(); ++i) setShown(box->portraits[i], static_cast<int>(i) == p);
  box->text = t + "\n\n";
  if (eng::TextMesh* m = box->tm.get()) m->setText(box->text);
  box->object().setActive(true);
  // The wrap only measures right once the text and its parents are shown.
  box->layOut();
  box->selectForGamepad(question);
}

void MessageBox::layOut() {
  eng::TextMesh* m = tm.get();
  if (!m) return;
  const float s = interfaceScale();
  if (const eng::SceneObject* a = anchorL.get()) {
    const float width = (a->transform().position().x - m->transform().position().x) / s;
    // An anchor left of the text (or a position that is not a number) would wrap every word onto
    // its own line; such a box keeps the text's own width.
    if (std::isfinite(width) && width > 0)
      eng::sendMessage(m->object(), "SetWidth", width);
    else
      eng::log::warnOnce("MessageBox.anchorL", "MessageBox on \"{}\": anchorL does not lie right of the text", name());
  }
  eng::sendMessage(m->object(), "TextChanged");
  if (eng::SceneObject* panel = bkg.get()) {
    const float h = m->bounds().extents.y * 2.0f;
    const eng::Vec3 p = panel->transform().localPosition();
    if (std::isfinite(h)) panel->transform().setLocalPosition(eng::Vec3{p.x, h / s - kBkgOffsetY, p.z});
  }
}

void MessageBox::selectForGamepad(bool question) {
  ControllerSelectionWindow* w = object().getComponent<ControllerSelectionWindow>();
  if (!w) return;
  eng::SceneObject* yesButton = buttons.size() > kYes ? buttons[kYes].get() : nullptr;
  w->SelectObject(question ? yesButton : nullptr);
}

void MessageBox::resetStatics() {
  instance.reset();
  yes = false;
}

void MessageBox::awake() {
  instance = this;
  object().setActive(false);
  created_ = true;
}

void MessageBox::onDisable() {
  // Every way of hiding the box closes it; a box that goes with its scene closes nothing.
  if (!created_ || object().isBeingDestroyed() || object().activeInHierarchy()) return;
  // The base's view cannot change under the modal box, so the style it had is the view's own.
  if (BaseMenu::instance) ColorSetup::Set(styleUnderBox_);
  Radio::Stop();
}

void MessageBox::onDestroy() {
  if (instance.get() == this) instance.reset();
}

void ShowMessageBox::Click() {
  // The plane's description needs the plane standing in the hangar, which this game does not
  // have yet.
  if (plane) return;
  const std::string t = Trl::Get(text);
  if (mechanic)
    MessageBox::ShowMechanic(t);
  else
    MessageBox::Show(t);
}

ENG_REFLECT(MessageBox) {
  t.field("tm", &MessageBox::tm);
  t.field("bkg", &MessageBox::bkg);
  t.field("anchorL", &MessageBox::anchorL);
  t.field("portraits", &MessageBox::portraits);
  t.field("buttons", &MessageBox::buttons);
  t.message("Yes", &MessageBox::Yes);
}

ENG_REFLECT(ShowMessageBox) {
  t.field("text", &ShowMessageBox::text);
  t.field("mechanic", &ShowMessageBox::mechanic);
  t.field("plane", &ShowMessageBox::plane);
  t.message("Click", &ShowMessageBox::Click);
}
