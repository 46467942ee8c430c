#include "flight/virtual_joystick.hpp"

#include <cmath>

#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/math/mathf.hpp"
#include "engine/platform/screen.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "flight/plane_steering.hpp"

ENG_REFLECT(VirtualJoystick) {
  t.field("pivot", &VirtualJoystick::pivot);
  t.field("bkg", &VirtualJoystick::bkg);
  t.field("stick", &VirtualJoystick::stick);
}

eng::Vec3 VirtualJoystick::Deflection(eng::Vec2 p, eng::Vec2 startPos, int height, float scale) {
  if (height <= 0 || !(scale > 0)) return {0, 0, kHeldZ};
  const float h = static_cast<float>(height);
  eng::Vec2 d = (p - startPos) * 10.0f / h / scale;
  if (!std::isfinite(d.x) || !std::isfinite(d.y)) d = {};
  if (d.sqrLength() > 1) d = d.normalized();
  return {d.x, d.y, kHeldZ};
}

bool VirtualJoystick::IsGoodPosition(eng::Vec2 p, int w, int h) {
  if (w <= 0 || h <= 0) return false;
  // The band is a whole number of pixels (720 high: 144; 721 high: 144 too, not 144.2).
  const int band = h / kEdgeBandDivisor;
  const auto a = static_cast<float>(band);
  return p.y >= a && p.x >= a && p.x <= static_cast<float>(w) - a;
}

eng::Vec3 VirtualJoystick::InterfacePosition(eng::Vec2 p, int w, int h) {
  if (w <= 0 || h <= 0) return {0, 0, 5};
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const float k = fw / fh;
  return {10.0f * k * p.x / fw - 5.0f * k, 10.0f * p.y / fh - 5.0f, 5};
}

bool VirtualJoystick::canWork() {
  return Platform::haveTouch() && MUI_data::Get(eCheck::useVirtualJoystick) && !Platform::editor() &&
         !PlaneSteering::IsInputFromController();
}

void VirtualJoystick::Show() {
  if (eng::SceneObject* root = pivot.get(); root && !root->ownActive()) root->setActive(true);
}

void VirtualJoystick::Hide() {
  if (eng::SceneObject* root = pivot.get(); root && root->ownActive()) root->setActive(false);
  fingerID = -1;
}

void VirtualJoystick::start() {
  used = false;
  Hide();
}

void VirtualJoystick::onDisable() {
  // A stick that stops running must not leave the plane steering with its last deflection. The
  // root is left alone here (it may be going away with this object); the first frame after the
  // stick runs again hides it, as no finger holds it then.
  axis = {};
  fingerID = -1;
}

void VirtualJoystick::update() {
  if (!canWork()) {
    axis = {};
    Hide();
    return;
  }
  axis = {};
  const float size = MUI_data::GetFloat(eSlider::virtualJoystickSize);
  scale = (std::isfinite(size) ? eng::clamp01(size) : 0.0f) + 1.0f;

  const int w = eng::Screen::width();
  const int h = eng::Screen::height();
  const auto touches = eng::RawInput::touches();
  if (fingerID >= 0) {
    // The finger is looked up by id whatever the number of touches: another finger lifting
    // shortens the list but leaves this one held.
    for (const eng::TouchPoint& t : touches) {
      if (t.fingerId != fingerID) continue;
      // A lifted finger lets go of the stick in that same frame.
      if (t.phase == eng::FingerPhase::Ended || t.phase == eng::FingerPhase::Canceled) break;
      axis = Deflection(t.position, startPos, h, scale);
      if (eng::SceneObject* knob = stick.get()) knob->transform().setLocalPosition(axis * scale);
      if (eng::SceneObject* ring = bkg.get()) ring->transform().setLocalScale(eng::Vec3{1, 1, 1} * (2.0f * scale));
      return;
    }
  } else {
    for (const eng::TouchPoint& t : touches) {
      if (t.phase != eng::FingerPhase::Began || !IsGoodPosition(t.position, w, h)) continue;
      fingerID = t.fingerId;
      startPos = t.position;
      if (eng::SceneObject* root = pivot.get()) root->transform().setLocalPosition(InterfacePosition(t.position, w, h));
      used = true;
      Show();
      return;
    }
  }
  // The finger is gone: the stick disappears until the next touch.
  if (used) Hide();
}
