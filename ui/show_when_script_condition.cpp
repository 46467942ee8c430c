#include "ui/show_when_script_condition.hpp"

#include <any>

#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "ui/mui_scaling.hpp"

ENG_REFLECT(ShowWhenScriptCondition) {
  t.field("callbackObject", &ShowWhenScriptCondition::callbackObject);
  t.field("callbackFunction", &ShowWhenScriptCondition::callbackFunction);
  t.field("callbackParam", &ShowWhenScriptCondition::callbackParam);
  t.field("destroyIfNotShow", &ShowWhenScriptCondition::destroyIfNotShow);
  t.field("checkDelaySec", &ShowWhenScriptCondition::checkDelaySec);
  t.message("UpdateShowCondition", &ShowWhenScriptCondition::UpdateShowCondition);
}

namespace {

float now() { return static_cast<float>(eng::Time::time()); }

// Switches off the colliders and renderers of `o` and its descendants (inactive ones included),
// leaving out every object that carries its own condition, with everything below it.
void switchOffTree(const eng::SceneObject& o, bool isRoot, SwitchedOffItems& out) {
  if (!isRoot && o.getComponent<ShowWhenScriptCondition>()) return;
  for (eng::Collider* c : o.getComponents<eng::Collider>()) out.switchOff(c);
  for (eng::Renderer* r : o.getComponents<eng::Renderer>()) out.switchOff(r);
  for (const eng::Transform* child : o.transform().children()) switchOffTree(child->object(), false, out);
}

}  // namespace

void SwitchedOffItems::switchOff(eng::Collider* c) {
  if (!c) return;
  c->setEnabled(false);
  colliders.emplace_back(c);
}

void SwitchedOffItems::switchOff(eng::Renderer* r) {
  if (!r) return;
  r->setEnabled(false);
  renderers.emplace_back(r);
}

void SwitchedOffItems::restore(bool keepHiddenAnchors) {
  for (const eng::Ref<eng::Collider>& ref : colliders)
    if (eng::Collider* c = ref.get()) c->setEnabled(true);
  for (const eng::Ref<eng::Renderer>& ref : renderers) {
    eng::Renderer* r = ref.get();
    if (!r) continue;
    if (keepHiddenAnchors) {
      const auto* anchor = r->object().getComponent<MUI_setup_Anchor>();
      if (anchor && anchor->hideOnStart) continue;
    }
    r->setEnabled(true);
  }
  clear();
}

bool ShowWhenScriptCondition::Answer() const {
  eng::SceneObject* target = callbackObject.get();
  if (!target) return false;
  ShowWhenScriptConditionResult result;
  result.param = callbackParam;
  // The callbacks take the result by reference: it travels as a pointer for the synchronous call.
  (void)eng::sendMessage(*target, callbackFunction, eng::MsgArg(std::any(&result)));
  return result.ret;
}

void ShowWhenScriptCondition::UpdateShowCondition() { test(false); }

void ShowWhenScriptCondition::awake() {
  if (destroyIfNotShow && !Answer()) eng::destroy(&object());
}

void ShowWhenScriptCondition::onEnable() { test(true); }

void ShowWhenScriptCondition::start() { lastCheckTime = now() + checkDelaySec; }

void ShowWhenScriptCondition::update() {
  const float t = now();
  if (t - lastCheckTime <= kCheckInterval) return;
  lastCheckTime = t;
  test(false);
}

void ShowWhenScriptCondition::test(bool fromEnable) {
  const bool answer = Answer();
  if (!answer && destroyIfNotShow) {
    eng::destroy(&object());
    return;
  }
  if (fromEnable) {
    // A window shown again starts from what its own parts want; a still false condition then
    // switches off what is on now, and remembers exactly that.
    switchedOff.restore(true);
  } else if (answer == currEnabled) {
    return;
  }
  currEnabled = answer;
  if (answer)
    switchedOff.restore(true);
  else
    hideNow();
}

void ShowWhenScriptCondition::hideNow() {
  switchedOff.clear();
  switchOffTree(object(), true, switchedOff);
}
