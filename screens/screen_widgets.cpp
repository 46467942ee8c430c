#include "screens/screen_widgets.hpp"

#include <string>

#include "core/mui_data.hpp"
#include "engine/core/log.hpp"
#include "engine/math/bounds.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "ui/mui_message.hpp"
#include "ui/mui_scaling.hpp"

ENG_REFLECT(ButtonsAlpha) {}

ENG_REFLECT(AdjustIconToText) {
  t.field("textObject", &AdjustIconToText::textObject);
  t.field("toLeft", &AdjustIconToText::toLeft);
  t.field("margin", &AdjustIconToText::margin);
}

ENG_REFLECT(ExtendBackgroundSize) {
  t.field("includeObjects", &ExtendBackgroundSize::includeObjects);
  t.field("margin", &ExtendBackgroundSize::margin);
}

ENG_REFLECT(ShowObjectsDelayed) {
  t.field("delayInSeconds", &ShowObjectsDelayed::delayInSeconds);
  t.field("objectToShow", &ShowObjectsDelayed::objectToShow);
}

ENG_REFLECT(OnEnableDisableHandler) {}

namespace {

std::string objectPath(const eng::SceneObject& o) { return MUI_setup_Anchor::FullObjectPath(o); }

// The interface scale to divide by; a scale that is not above 0 would turn a size into infinity.
bool usableScale(const char* who) {
  if (MUI_data::scale > 0) return true;
  eng::log::warnOnce(std::string(who) + ".scale", "{}: interface scale {} is not above 0, nothing placed", who,
                     MUI_data::scale);
  return false;
}

}  // namespace

// ---- ButtonsAlpha ----

void ButtonsAlpha::start() { startTask(refresh(), "ButtonsAlpha.refresh"); }

eng::Task ButtonsAlpha::refresh() {
  for (;;) {
    co_await eng::RealSeconds{kInterval};
    eng::Shader::setGlobalFloat("_buttonAlpha", MUI_data::GetFloat(eSlider::UItransparency));
  }
}

// ---- AdjustIconToText ----

void AdjustIconToText::onEnable() { startTask(adjustAtEndOfFrame(), "AdjustIconToText.adjust"); }

// Texts lay themselves out during the frame they are shown in; their bounds are final only at its end.
eng::Task AdjustIconToText::adjustAtEndOfFrame() {
  co_await eng::EndOfFrame{};
  Adjust();
}

void AdjustIconToText::Adjust() {
  eng::SceneObject* text = textObject.get();
  if (!text) {
    eng::Transform* parent = transform().parent();
    text = parent ? &parent->object() : nullptr;
  }
  const auto* iconRenderer = getComponent<eng::Renderer>();
  const eng::Renderer* textRenderer = text ? text->getComponent<eng::Renderer>() : nullptr;
  if (!iconRenderer || !textRenderer) return;
  if (!usableScale("AdjustIconToText")) return;
  const eng::Bounds tb = textRenderer->bounds();
  const float gap = margin * MUI_data::scale;
  eng::Vec3 p = transform().position();
  if (toLeft)
    p.x = text->transform().position().x - tb.size().x * 0.5f - gap;
  else
    p.x = tb.max().x + iconRenderer->bounds().size().x + gap;
  transform().setPosition(p);
}

// ---- ExtendBackgroundSize ----

namespace {

// Grows `box` over the enabled renderers of `o` (except those of `skip`) and of its shown
// descendants.
void coverObject(const eng::SceneObject& o, const eng::SceneObject& skip, eng::Bounds& box) {
  if (&o != &skip)
    for (const eng::Renderer* r : o.getComponents<eng::Renderer>())
      if (r->enabled()) box.encapsulate(r->bounds());
  for (const eng::Transform* c : o.transform().children())
    if (c->object().ownActive()) coverObject(c->object(), skip, box);
}

}  // namespace

void ExtendBackgroundSize::awake() {
  posOrg = transform().localPosition();
  scaleOrg = transform().localScale();
}

void ExtendBackgroundSize::start() {
  started = true;
  calculate = true;
}

void ExtendBackgroundSize::lateUpdate() {
  if (calculate) CalculateSize();
}

void ExtendBackgroundSize::CalculateSize() {
  if (!started || !object().activeInHierarchy()) return;
  calculate = false;
  eng::Transform& t = transform();
  t.setLocalPosition(posOrg);
  t.setLocalScale(scaleOrg);
  const auto* own = getComponent<eng::Renderer>();
  if (!own) {
    eng::log::warnOnce("ExtendBackgroundSize.renderer", "ExtendBackgroundSize on {}: no renderer to extend",
                       objectPath(object()));
    return;
  }
  if (!usableScale("ExtendBackgroundSize")) return;
  const eng::Bounds b = own->bounds();
  // Starts turned inside out (its minimum above its maximum), so the first box taken in replaces it
  // and with nothing to cover its lowest point stays far above any background.
  eng::Bounds a{eng::Vec3{}, eng::Vec3{-500000.0f, -500000.0f, -500000.0f}};
  // A hidden entry (a button shown only in some states) covers nothing, as hidden children do not.
  for (const eng::Ref<eng::SceneObject>& r : includeObjects)
    if (const eng::SceneObject* o = r.get(); o && o->activeInHierarchy()) coverObject(*o, object(), a);
  const float edge = b.min().y + margin;
  if (a.min().y >= edge) return;
  const float d = (edge - a.min().y) / MUI_data::scale;
  eng::Vec3 scale = t.localScale();
  scale.y += d;
  t.setLocalScale(scale);
  eng::Vec3 pos = t.localPosition();
  pos.y -= d * 0.5f;
  t.setLocalPosition(pos);
  eng::sendMessage(object(), mui_msg::Calculate);
}

// ---- ShowObjectsDelayed ----

void ShowObjectsDelayed::start() { startTask(showLater(), "ShowObjectsDelayed.show"); }

eng::Task ShowObjectsDelayed::showLater() {
  if (delayInSeconds > 0) co_await eng::Seconds{static_cast<float>(delayInSeconds)};
  for (const eng::Ref<eng::SceneObject>& r : objectToShow)
    if (eng::SceneObject* o = r.get()) o->setActive(true);
}

// ---- OnEnableDisableHandler ----

void OnEnableDisableHandler::onEnable() { eng::log::info("OnEnable {}", objectPath(object())); }

void OnEnableDisableHandler::onDisable() { eng::log::info("OnDisable {}", objectPath(object())); }
