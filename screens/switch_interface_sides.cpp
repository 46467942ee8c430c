#include "screens/switch_interface_sides.hpp"

#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "ui/controller_shortcut.hpp"

ENG_REFLECT(SwitchInterfaceSides) { t.field("tran", &SwitchInterfaceSides::tran); }

namespace {

void negateX(eng::Transform& t) {
  eng::Vec3 p = t.localPosition();
  p.x = -p.x;
  t.setLocalPosition(p);
}

}  // namespace

bool SwitchInterfaceSides::IsCheckSwitchSides() {
  return !Platform::PC() && MUI_data::Get(eCheck::switchInterfaceSides);
}

void SwitchInterfaceSides::start() { startTask(switchLater(), "SwitchInterfaceSides.switch"); }

// Mirroring waits one frame, until the first frame's layout has placed the groups.
eng::Task SwitchInterfaceSides::switchLater() {
  co_await eng::NextFrame{};
  if (IsCheckSwitchSides()) SwitchSides();
}

void SwitchInterfaceSides::SwitchSides() {
  for (const eng::Ref<eng::SceneObject>& ref : tran) {
    eng::SceneObject* group = ref.get();
    if (!group) continue;
    eng::Transform& t = group->transform();
    negateX(t);
    for (eng::Transform* c : t.children()) negateX(*c);
    // Prompts show on one side layout only: the group's prompt redraws for the new side.
    if (auto* prompt = group->getComponentInChildren<ControllerShortcut>(true)) prompt->UpdateText();
  }
}
