#include "flight/visible_in_dive_mode.hpp"

#include <array>
#include <string_view>

#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "flight/plane_steering.hpp"
#include "ui/mui_util.hpp"

ENG_REFLECT(VisibleInDiveMode) {
  t.field("show", &VisibleInDiveMode::show);
  t.message("UpdateVisibleItem", &VisibleInDiveMode::UpdateVisibleItemOf);
  t.message("ChangedContents", &VisibleInDiveMode::ChangedContents);
}

namespace {

// The other visibility rules an item may carry, asked by type name: the controller prompts of
// the interface toolkit and the tutorial conditions of the game screens, which this folder does
// not include. A rule is looked up on the item's own object and, when absent there, on its parent.
constexpr std::array<std::string_view, 3> kOtherRules = {"ControllerShortcut", "ShowWhenTutorial", "ShowWhenTutorials"};

// Lets each other rule hide `item` again right after it was shown.
void askOtherRules(eng::Component& item) {
  const eng::SceneObject& o = item.object();
  const eng::Transform* parent = o.transform().parent();
  for (std::string_view rule : kOtherRules) {
    eng::Component* c = mui::componentByName(o, rule);
    if (!c && parent) c = mui::componentByName(parent->object(), rule);
    if (c) (void)mui::callOperation(*c, "UpdateVisibleItem", eng::Ref<eng::Component>(&item));
  }
}

}  // namespace

bool VisibleInDiveMode::visibleNow() const { return show == PlaneSteering::IsDiveMode(); }

void VisibleInDiveMode::start() { ChangedContents(); }

void VisibleInDiveMode::ChangedContents() {
  _renderers.clear();
  _colliders.clear();
  for (eng::Renderer* r : object().getComponentsInChildren<eng::Renderer>(true)) _renderers.emplace_back(r);
  for (eng::Collider* c : object().getComponentsInChildren<eng::Collider>(true)) _colliders.emplace_back(c);
}

void VisibleInDiveMode::update() {
  const bool visible = visibleNow();
  if (visible == lastEnable) return;
  lastEnable = visible;
  for (const eng::Ref<eng::Renderer>& ref : _renderers) {
    eng::Renderer* r = ref.get();
    if (!r) continue;
    r->setEnabled(visible);
    if (visible) askOtherRules(*r);
  }
  if (!PlaneSteering::AreInGameButtonsCollidersEnabled()) return;
  for (const eng::Ref<eng::Collider>& ref : _colliders) {
    eng::Collider* c = ref.get();
    if (!c) continue;
    c->setEnabled(visible);
    if (visible) askOtherRules(*c);
  }
}

void VisibleInDiveMode::UpdateVisibleItem(eng::Renderer* r) const {
  if (r && !visibleNow()) r->setEnabled(false);
}

void VisibleInDiveMode::UpdateVisibleItem(eng::Collider* c) const {
  if (c && !visibleNow()) c->setEnabled(false);
}

void VisibleInDiveMode::UpdateVisibleItemOf(eng::Component* item) {
  if (auto* r = dynamic_cast<eng::Renderer*>(item))
    UpdateVisibleItem(r);
  else if (auto* c = dynamic_cast<eng::Collider*>(item))
    UpdateVisibleItem(c);
}
