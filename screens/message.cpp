#include "screens/message.hpp"

#include <cmath>

#include "core/mui_data.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/bounds.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "missions/mission_generator.hpp"

void Message::Show(const std::string& t, float delay) {
  Message* m = inst.get();
  if (!m) return;
  // A delay that is not a number would never run out; such a notice stays until hidden.
  if (!std::isfinite(delay)) {
    eng::log::warnOnce("Message.Show.delay", "Message.Show: a delay that is not a finite number shows until hidden");
    delay = kUntilHidden;
  }
  m->transform().setLocalScale(eng::Vec3{1, 1, 1});
  m->time = static_cast<float>(eng::Time::time()) + delay;
  if (eng::TextMesh* tm = m->text.get()) {
    tm->object().setActive(true);
    tm->setText(t);
  }
  if (eng::SceneObject* b = m->bkg.get()) b->setActive(true);
  m->updateBkg = true;
}

void Message::Hide() {
  Message* m = inst.get();
  if (!m) return;
  m->time = static_cast<float>(eng::Time::time()) + 100000.0f;
  if (eng::SceneObject* b = m->bkg.get()) b->setActive(false);
  if (eng::TextMesh* tm = m->text.get()) tm->object().setActive(false);
}

bool Message::IsVisible() {
  const Message* m = inst.get();
  const eng::TextMesh* tm = m ? m->text.get() : nullptr;
  return tm && tm->object().ownActive();
}

void Message::awake() {
  inst = this;
  // Over a night sky the dark panel is hard to see; the notice then reads as a faint white text.
  if (MissionGenerator::nightMission)
    if (eng::TextMesh* tm = text.get()) tm->setColor(eng::Color{1, 1, 1, 0.5f});
  Hide();
}

void Message::onDestroy() {
  if (inst.get() == this) inst = nullptr;
}

void Message::lateUpdate() {
  if (updateBkg) {
    updateBkg = false;
    fitPanel();
  }
  if (static_cast<float>(eng::Time::time()) > time) Hide();
}

void Message::fitPanel() {
  const eng::TextMesh* tm = text.get();
  eng::SceneObject* b = bkg.get();
  if (!tm || !b) return;
  const eng::Vec3 size = tm->bounds().extents * 2.0f;
  const float s = MUI_data::scale > 0 ? MUI_data::scale : 1.0f;
  eng::Transform& bt = b->transform();
  // A flat text has no depth; the panel then keeps its own, so its transform never collapses.
  const float depth = size.z > 0 ? size.z / s : bt.localScale().z;
  bt.setLocalScale(eng::Vec3{(size.x + 0.9f) / s, (size.y + 0.2f) / s, depth});
  const float y = -0.5f * (size.y + 0.2f) / s;
  eng::Transform& tt = tm->transform();
  tt.setLocalPosition(eng::Vec3{tt.localPosition().x, y, tt.localPosition().z});
  bt.setLocalPosition(eng::Vec3{bt.localPosition().x, y, bt.localPosition().z});
  if (b->activeInHierarchy()) eng::sendMessage(*b, "Calculate");
}

ENG_REFLECT(Message) {
  t.field("text", &Message::text);
  t.field("bkg", &Message::bkg);
}
