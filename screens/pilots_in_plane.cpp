/*
 * Watches which plane object the hangar shows and keeps a grid of seat icons in step with it. Each
 * update compares the hangar's current object with the one remembered here, and a change outside
 * basic mode starts a task that clears the old icons and copies the template once per entry of the
 * plane's pilot list. The seat to focus waits in a static until a rebuild has an icon for it.
 */
#include "screens/pilots_in_plane.hpp"

#include <cstddef>
#include <memory>
#include <vector>

#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "core/player_plane.hpp"
#include "engine/core/log.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/plane_body.hpp"
#include "screens/menu_pilots.hpp"
#include "screens/player_planes.hpp"
#include "ui/controller_selection_window.hpp"

void PilotsInPlane::awake() {
  if (eng::SceneObject* t = icon.get()) t->setActive(false);
}

void PilotsInPlane::onEnable() { plane.reset(); }

// The new object is remembered before the basic-mode test, so one change starts at most one task.
// A change to no plane starts it too, and the rebuild then only clears.
void PilotsInPlane::update() {
  eng::SceneObject* current = PlayerPlanes::currentPlane.get();
  if (current == plane.get()) return;
  plane = current;
  if (Player::basicMode) return;
  startTask(fillTask(), "FillSeats");
}

eng::Task PilotsInPlane::fillTask() {
  co_await eng::NextFrame{};
  FillNow();
}

// Reads the hangar's plane when it runs, not when the task was started, and clears first, so
// repeated calls leave one set of icons.
void PilotsInPlane::FillNow() {
  for (const auto& r : buttons)
    if (eng::SceneObject* o = r.get()) {
      o->setActive(false);
      eng::destroy(o);
    }
  buttons.clear();
  eng::SceneObject* shown = PlayerPlanes::currentPlane.get();
  if (!shown) return;
  eng::SceneObject* tpl = icon.get();
  if (!tpl) {
    eng::log::warnOnce("PilotsInPlane:noIcon", "PilotsInPlane on \"{}\": no seat-icon template", name());
    return;
  }
  const PlaneBody* body = PlayerPlanes::planeBody.get();
  if (!body) body = shown->getComponent<PlaneBody>();
  if (!body) return;

  const PlayerPlanePtr pp = PlayerPlanes::playerPlane;
  const eng::Vec3 at = tpl->transform().position();
  const float s = MUI_data::scale;
  // The template is shown while it is copied so that the copies come out shown.
  tpl->setActive(true);
  eng::World& world = eng::World::current();
  for (std::size_t i = 0; i < body->pilotType.size(); ++i) {
    const int n = static_cast<int>(i);
    // Whole columns of five: the column index is an integer quotient on purpose.
    const int column = n / kIconsPerColumn;
    const float col = static_cast<float>(column);
    // Seat 7 gets column 1 and row 2: 2.25 to the right and 3 down, times the scale.
    const float row = static_cast<float>(n % kIconsPerColumn);
    // Made beside the template, then moved under this object keeping its local scale.
    eng::SceneObject* b = world.instantiate(*tpl, tpl->transform().parent(), true);
    b->transform().setParent(&object().transform(), false);
    b->transform().setPositionAndRotation({at.x + kColumnStep * col * s, at.y - kRowStep * row * s, at.z},
                                          tpl->transform().rotation());
    buttons.emplace_back(b);
    if (auto* pb = b->getComponent<PilotButton>()) {
      pb->SetSeat(n);
      pb->SetType(body->pilotType[i]);
      if (pp) {
        // A negative id skips the pilot lookup, and the icon then keeps what SetType gave it.
        const int id = pp->GetPilotID(n);
        if (const PilotPtr p = id >= 0 ? Player::GetPilot(id) : nullptr) pb->SetMaterial(p->GetMaterial(false));
      }
    }
  }
  tpl->setActive(false);

  // A seat beyond the icons just made stays pending for a later rebuild; one in range is used up
  // even if no window is found above.
  if (selectSeatAfterFill >= 0 && static_cast<std::size_t>(selectSeatAfterFill) < buttons.size()) {
    if (auto* w = object().getComponentInParent<ControllerSelectionWindow>())
      w->SelectObject(buttons[static_cast<std::size_t>(selectSeatAfterFill)].get());
    selectSeatAfterFill = -1;
  }
}

ENG_REFLECT(PilotsInPlane) { t.field("icon", &PilotsInPlane::icon); }
