/*
 * Picks what the prompt displays and keeps that choice fresh. Enabling, a gamepad change and an
 * input service that is not created yet set the delayedUpdate countdown, and update calls
 * UpdateText when it reaches zero; a changed answer from the flight controls calls it at once.
 * UpdateText works everything out anew and ends with the key text, the glyph icon or neither.
 * SetEnabled records that outcome in rendererEnabled, from which UpdateVisibleItem later answers.
 */
#include "ui/controller_shortcut.hpp"

#include "core/mui_data.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/font.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/plane_steering.hpp"
#include "screens/switch_interface_sides.hpp"
#include "ui/mui_message.hpp"
#include "ui/mui_util.hpp"

ENG_REFLECT(ControllerShortcut) {
  t.field("action", &ControllerShortcut::action);
  t.field("forSwitchedSide", &ControllerShortcut::forSwitchedSide);
  t.field("affectedByUiTransparency", &ControllerShortcut::affectedByUiTransparency);
  t.message("UpdateText", &ControllerShortcut::UpdateText);
  t.message("UpdateVisibleItem", &ControllerShortcut::UpdateVisibleItemOf);
}

namespace {

// Told to the prompt's own object when its glyph icon appears or goes, so the head-up display's
// visibility rules collect the prompt's renderers again.
constexpr eng::MessageDef<> ChangedContents{"ChangedContents"};

// The dive-mode rule of the head-up display is reached by type name: it belongs to the flight
// screen, which a scene may lack.
constexpr std::string_view kDiveModeRule = "VisibleInDiveMode";

float now() { return static_cast<float>(eng::Time::unscaledTime()); }

bool validAction(ControllerInput::eAction a) {
  const int i = static_cast<int>(a);
  return i >= 0 && i < ControllerInput::kActionCount;
}

}  // namespace

void ControllerShortcut::resetStatics() {
  iconTemplate.reset();
  defaultColor = eng::Color::white();
  lastCheckAttachedJoystickTime = 0;
  lastHaveJoystick = false;
  lastHaveJoystickChangedFrame = 0;
}

void ControllerShortcut::awake() {
  if (!validAction(action)) {
    eng::log::warn("ControllerShortcut on \"{}\": action {} is not an action; none is shown", name(),
                   static_cast<int>(action));
    action = ControllerInput::eAction::none;
  }
  tm = getComponent<eng::TextMesh>();
  eng::TextMesh* text = tm.get();
  if (!text) return;
  // Empties and hides the text, so that whatever the scene holds in the mesh stays unseen until
  // the first refresh.
  text->setText({});
  r = getComponent<eng::Renderer>();
  SetEnabled(r.get(), false);
  // The first prompt seeds the gamepad state and puts the first poll a second ahead; later prompts
  // find a nonzero time and leave it alone.
  if (lastCheckAttachedJoystickTime == 0) {
    lastCheckAttachedJoystickTime = now() + 1.0f;
    lastHaveJoystick = ControllerInput::HaveAttachedJoystick();
  }
}

void ControllerShortcut::onEnable() {
  if (tm) delayedUpdate = 1;
}

void ControllerShortcut::onDestroy() {
  // The next prompt to wake restarts the shared poll from what is attached then.
  lastCheckAttachedJoystickTime = 0;
}

void ControllerShortcut::update() {
  if (!tm) return;
  // UpdateText may set the countdown again: while the input service is not created it leaves 5,
  // and the refresh repeats five frames later. It also stores the flight controls' answer, so the
  // branch below runs once per change.
  if (delayedUpdate >= 1) {
    if (--delayedUpdate == 0) UpdateText();
  } else if (PlaneSteering::instance && PlaneSteering::CanShowControlsHelpers() != canShowControlsHelpers) {
    UpdateText();
  }

  // One poll for all prompts: the first prompt to run in a frame does it.
  const float t = now();
  if (lastCheckAttachedJoystickTime < t) {
    lastCheckAttachedJoystickTime = t + 0.5f;
    const bool have = ControllerInput::HaveAttachedJoystick();
    if (have != lastHaveJoystick) {
      lastHaveJoystick = have;
      // The next frame, so that the prompts that already ran in this one see it too.
      lastHaveJoystickChangedFrame = eng::Time::frameCount() + 1;
    }
  }
  // A change polled in frame 100 stores 101; in frame 101 each running prompt sets its countdown
  // to 1, and in frame 102 it refreshes.
  if (lastHaveJoystickChangedFrame == eng::Time::frameCount()) delayedUpdate = 1;
}

void ControllerShortcut::UpdateText() {
  eng::TextMesh* text = tm.get();
  if (!text) return;
  canShowControlsHelpers = PlaneSteering::instance && PlaneSteering::CanShowControlsHelpers();

  if (MUI_data::Get(eCheck::showControlsHelpers) && canShowControlsHelpers) {
    if (!ControllerInput::IsCreated()) {
      // The input service binds two frames after it starts; ask again after that.
      ControllerInput::ForceCreate();
      delayedUpdate = 5;
      return;
    }
    std::shared_ptr<eng::Font> font;
    std::string control;
    if (ControllerInput::GetActionControlText(action, font, control)) {
      const bool shown = forSwitchedSide == SwitchInterfaceSides::IsCheckSwitchSides();
      if (!font) {
        text->setText(control);
        eng::sendMessage(text->object(), mui_msg::TextChanged);
        SetEnabled(r.get(), shown);
        hideGlyph();
        return;
      }
      // This SetEnabled also puts rendererEnabled to false, so the call for the glyph's renderer
      // must come after it to leave the right final state.
      text->setText({});
      SetEnabled(r.get(), false);
      eng::SceneObject* icon = glyphIcon();
      if (auto* glyph = icon ? icon->getComponentInChildren<eng::TextMesh>(true) : nullptr) {
        // A kept icon shown again changes the prompt's contents as much as a new one does.
        if (!icon->ownActive()) {
          icon->setActive(true);
          eng::sendMessage(object(), ChangedContents);
        }
        glyph->setAnchor(text->anchor());
        glyph->setAlignment(text->alignment());
        glyph->setFont(font);
        glyph->setText(control);
        auto* glyphRenderer = glyph->getComponent<eng::Renderer>();
        // The glyph font's atlas is the drawn texture.
        if (auto* tr = dynamic_cast<eng::TextRenderer*>(glyphRenderer)) tr->syncMaterial();
        SetEnabled(glyphRenderer, shown);
        if (affectedByUiTransparency) {
          eng::Color c = glyph->color();
          // Starts from the template's alpha, not the glyph's current one, so refreshes do not
          // compound: a template alpha of 0.8 and a setting of 0.5 give 0.4 every time, not 0.2 on
          // the second refresh.
          c.a = defaultColor.a * MUI_data::GetFloat(eSlider::UItransparency);
          glyph->setColor(c);
        }
        return;
      }
    }
  }

  // Reached when helpers are off, the control lookup fails or no usable glyph icon could be had.
  text->setText({});
  SetEnabled(r.get(), false);
  hideGlyph();
}

// Returns the kept icon or builds one. A failed template load is not remembered, so the next
// refresh that needs a glyph tries again.
eng::SceneObject* ControllerShortcut::glyphIcon() {
  if (eng::SceneObject* icon = glyphSubobject.get()) return icon;
  if (!iconTemplate) {
    eng::Resources& res = eng::Resources::current();
    if (!res.exists<eng::Template>(kTemplate)) {
      eng::log::error("ControllerShortcut: no icon template \"{}\"", kTemplate);
      return nullptr;
    }
    iconTemplate = res.load<eng::Template>(kTemplate);
    if (!iconTemplate || iconTemplate->roots().empty()) {
      iconTemplate.reset();
      return nullptr;
    }
    if (const auto* t = iconTemplate->root().getComponentInChildren<eng::TextMesh>(true)) defaultColor = t->color();
  }
  const eng::SceneObject& root = iconTemplate->root();
  if (!root.getComponentInChildren<eng::TextMesh>(true)) {
    eng::log::error("error - no TextMesh");
    return nullptr;
  }
  eng::SceneObject* icon = eng::World::current().instantiate(*iconTemplate);
  if (!icon) return nullptr;
  icon->setActive(true);
  // The scale is set while the icon has no parent, which makes it a world size; the position is
  // zeroed last because it is relative to the prompt.
  eng::Transform& it = icon->transform();
  it.setParent(nullptr, true);
  it.setLocalScale(root.transform().localScale() * MUI_data::scale);
  it.setParent(&transform(), true);
  it.setLocalPosition({0, 0, 0});
  glyphSubobject = icon;
  eng::sendMessage(object(), ChangedContents);
  return icon;
}

// The icon is kept for reuse. One that is already inactive returns early, so ChangedContents goes
// out only on a real change.
void ControllerShortcut::hideGlyph() {
  eng::SceneObject* icon = glyphSubobject.get();
  if (!icon || !icon->ownActive()) return;
  icon->setActive(false);
  eng::sendMessage(object(), ChangedContents);
}

// The flag is stored before the null test, so the state is known even without a renderer, and
// before the rule runs, since rules may ask back through UpdateVisibleItem. The parent's rule
// counts only when this object has none.
void ControllerShortcut::SetEnabled(eng::Renderer* renderer, bool e) {
  rendererEnabled = e;
  if (!renderer) return;
  renderer->setEnabled(e);
  if (!e) return;
  eng::Component* rule = mui::componentByName(object(), kDiveModeRule);
  if (!rule) {
    if (const eng::Transform* parent = transform().parent())
      rule = mui::componentByName(parent->object(), kDiveModeRule);
  }
  if (rule) (void)mui::callOperation(*rule, "UpdateVisibleItem", eng::Ref<eng::Component>(renderer));
}

// Works one way: it switches an item off for a hidden prompt and otherwise leaves the asking
// rule's decision alone.
void ControllerShortcut::UpdateVisibleItem(eng::Renderer* renderer) {
  if (!rendererEnabled && renderer) renderer->setEnabled(false);
}

void ControllerShortcut::UpdateVisibleItem(eng::Collider* collider) {
  if (!rendererEnabled && collider) collider->setEnabled(false);
}

void ControllerShortcut::UpdateVisibleItemOf(eng::Component* item) {
  if (auto* renderer = dynamic_cast<eng::Renderer*>(item))
    UpdateVisibleItem(renderer);
  else if (auto* collider = dynamic_cast<eng::Collider*>(item))
    UpdateVisibleItem(collider);
}
