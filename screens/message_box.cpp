#include "screens/message_box.hpp"

#include "core/player.hpp"
#include "core/trl.hpp"

namespace {
enum Button { kOk = 0, kYes = 1, kNo = 2 };
}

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
  // A career without a nation has no portrait in the list; the box shows none then.
  const int p = PortraitIndex(kind);
  for (std::size_t i = 0; i < box->portraits.size(); ++i) setShown(box->portraits[i], static_cast<int>(i) == p);
  box->text = t + "\n\n";
  box->object().setActive(true);
}

void MessageBox::resetStatics() {
  instance.reset();
  yes = false;
}

void MessageBox::awake() {
  instance = this;
  object().setActive(false);
}

ENG_REFLECT(MessageBox) {
  t.field("portraits", &MessageBox::portraits);
  t.field("buttons", &MessageBox::buttons);
  t.message("Yes", &MessageBox::Yes);
}
