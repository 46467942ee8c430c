#include "ui/mui_input.hpp"

#include <algorithm>
#include <cmath>

#include "core/mui_sound.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/field_codecs.hpp"
#include "engine/scene/world.hpp"
#include "ui/mui_message.hpp"
#include "ui/mui_screen.hpp"
#include "ui/mui_util.hpp"

namespace {

using eng::RawInput;

// How far the pointer ray reaches into the interface, and into the world for the world pick.
constexpr float kInterfaceRayLength = 100.0f;
constexpr float kWorldPickRayLength = 500.0f;

float nowUnscaled() { return static_cast<float>(eng::Time::unscaledTime()); }

// The nearest collider of `mask` under a screen pixel, seen through `camera`.
bool castThrough(const eng::Camera* camera, eng::Vec2 pixel, float length, eng::LayerMask mask, eng::RaycastHit& hit) {
  if (!camera) return false;
  const eng::Ray ray = camera->screenPointToRay({pixel.x, pixel.y, 0});
  return eng::Physics::raycast(ray, length, mask, &hit);
}

// Sends an optional pointer message to an object that may already be gone.
void sendTo(const eng::Ref<eng::SceneObject>& target, eng::MessageDef<> m) {
  if (eng::SceneObject* o = target.get()) eng::sendMessage(*o, m);
}

// The pointer that moves a slider: the first touch while there is one, else the mouse. (The
// platform does not move the mouse with a finger, so a touch-held slider follows the finger.)
eng::Vec2 pointerPosition() {
  return RawInput::touchCount() > 0 ? RawInput::touch(0).position : RawInput::mousePosition();
}

// Whether a ray through `pixel` from the interface camera first meets `self`. Without an
// interface camera the ray counts as fired but clicks nothing, so the button stops looking.
enum class ButtonRay { Missed, Hit, NoCamera };
ButtonRay buttonRay(const eng::SceneObject& self, eng::Vec2 pixel) {
  const eng::Camera* cam = MUI_Input::pCamera.get();
  if (!cam) return ButtonRay::NoCamera;
  eng::RaycastHit hit;
  if (!castThrough(cam, pixel, kInterfaceRayLength, MUI_Input::MUIlayerMask, hit)) return ButtonRay::Missed;
  return hit.object() == &self ? ButtonRay::Hit : ButtonRay::Missed;
}

// Fires a press-type button: "Click" to its own object (a receiver is required) and the zoom
// held off for two frames, so the press that fired does not also zoom.
void fireButton(eng::SceneObject& self) {
  eng::sendMessage(self, mui_msg::Click, eng::Receiver::Required);
  MUI_Input::blockZoom = 2;
}

// Casts the rays of a press-type button, touches first in the order they began, and fires on the
// first one that meets the button. `everyPhase` (continuous buttons): every touch counts and the mouse
// while held; otherwise only touches that began this frame and the mouse going down.
void runButton(eng::SceneObject& self, bool everyPhase) {
  auto tryRay = [&](eng::Vec2 pixel) {
    switch (buttonRay(self, pixel)) {
      case ButtonRay::NoCamera: return true;
      case ButtonRay::Hit: fireButton(self); return true;
      case ButtonRay::Missed: return false;
    }
    return false;
  };
  const int touches = RawInput::touchCount();
  if (touches > 0) {
    for (const eng::TouchPoint& t : RawInput::touches()) {
      if (!everyPhase && t.phase != eng::FingerPhase::Began) continue;
      if (tryRay(t.position)) return;
    }
    return;
  }
  const bool mouse = everyPhase ? RawInput::mouseHeld(0) : RawInput::mousePressed(0);
  if (mouse) tryRay(RawInput::mousePosition());
}

}  // namespace

// ---- MUI_Input: static operations ----------------------------------------------------------

void MUI_Input::AddLayer(std::string_view layer) {
  const int n = eng::nameToLayer(layer);
  if (n >= 0) layerMask = layerMask | eng::LayerMask::of(n);
}

void MUI_Input::RemoveLayer(std::string_view layer) {
  const int n = eng::nameToLayer(layer);
  if (n >= 0 && layerMask.contains(n)) layerMask.bits &= ~eng::LayerMask::of(n).bits;
}

void MUI_Input::ClearLayerMask() { layerMask = {}; }

void MUI_Input::SetCamera(eng::Camera* c) { pCamera2 = c ? eng::Ref<eng::Camera>(c) : pCamera; }

bool MUI_Input::IsDraggingItem() {
  if (moveSlider || moveScrollbar) return true;
  return drag && activeClippedScrollAt && activeClippedScrollAt(dragStart).found;
}

void MUI_Input::ResetStatics() {
  backKeyCode = eng::Key::Escape;
  drag = false;
  dragStart = {};
  vDrag = {};
  zoom = false;
  zoomCenter = {};
  zoomVal = 0;
  hitPointMUI = {};
  lastMUIClickTimeUnscaled = 0;
  hitPoint = {};
  hitObject.reset();
  layerMask = {};
  pCamera.reset();
  pCamera2.reset();
  lastUpdateClickDown = false;
  moveSlider = false;
  moveScrollbar = false;
  MUIlayerMask = {};
  MUIObject.reset();
  blockZoom = 0;
  activeClippedScrollAt = nullptr;
  insideMovableScrollPanel = nullptr;
  MUI_backButton::handledBackTime = -1;
}

// ---- MUI_Input: the frame --------------------------------------------------------------------

void MUI_Input::awake() {
  MUIlayerMask = eng::layerMask({MUI_Layer});
  pCamera = getComponent<eng::Camera>();
  pCamera2 = pCamera;
  const int h = MUI_Screen::height() / 20;  // integer division, as the threshold is in whole pixels
  dragTreshold = std::max(h * h, 4);
  for (const std::string& name : initLayers) AddLayer(name);
  if (cam) SetCamera(cam.get());
}

void MUI_Input::update() {
  hitObject.reset();
  lastUpdateClickDown = false;
  const int touches = RawInput::touchCount();

  // A second finger ends the press in progress (unless a button just fired).
  if (touches >= 2 && MUIObject && blockZoom == 0) {
    sendTo(MUIObject, mui_msg::Up);
    MUIObject.reset();
  }

  zoomStep(touches);
  if (zoom) return;  // a zoom frame evaluates no drag, press or release
  dragStep(touches);

  if (moveSlider && drag) {
    tapPos = pointerPosition();
    rayStep(RayMode::Move);
  }
  if (pressTest(touches)) {
    lastUpdateClickDown = true;
    rayStep(RayMode::Down);
  } else if (releaseTest(touches)) {
    moveSlider = false;
    moveScrollbar = false;
    rayStep(RayMode::Up);
  }
}

void MUI_Input::zoomStep(int touches) {
  zoom = false;
  if (blockZoom >= 1) {
    --blockZoom;
    return;  // zoomVal keeps its last value
  }
  zoomVal = RawInput::mouseScroll().y * 2.5f;
  if (zoomVal != 0) {
    zoomCenter = RawInput::mousePosition();
    if (activeClippedScrollAt) {
      const MUI_ActiveScroll s = activeClippedScrollAt(zoomCenter);
      if (s.found && !s.haveZoomContents) zoomVal = 0;
    }
  }
  if (std::fabs(zoomVal) > 0.1f) {
    zoom = true;
    return;
  }
  if (touches == 2) {
    const eng::TouchPoint& a = RawInput::touch(0);
    const eng::TouchPoint& b = RawInput::touch(1);
    if (a.phase == eng::FingerPhase::Moved && b.phase == eng::FingerPhase::Moved) {
      zoomCenter = (a.position + b.position) * 0.5f;
      const float now = (a.position - b.position).length();
      const float before = ((a.position - a.deltaPosition) - (b.position - b.deltaPosition)).length();
      // A screen that reports no height must not turn a pinch into an infinite zoom.
      const float h = static_cast<float>(std::max(1, MUI_Screen::height()));
      zoomVal = (now - before) * 50.0f / h;
      zoom = true;
    }
  }
}

void MUI_Input::dragStep(int touches) {
  if (touches == 1 && RawInput::touch(0).phase == eng::FingerPhase::Began) {
    dragStart = RawInput::touch(0).position;
    return;
  }
  if (touches >= 2) {
    dragStart.x = -1;
    drag = false;
    return;
  }
  if (RawInput::mousePressed(0)) {
    dragStart = RawInput::mousePosition();
    return;
  }
  if (touches == 1) {
    const eng::TouchPoint& t = RawInput::touch(0);
    if (t.phase == eng::FingerPhase::Moved) {
      if (dragStart.x >= 0) dragMove(t.position, true);
    } else if (t.phase == eng::FingerPhase::Stationary) {
      vDrag = {};
      if (drag) dragStart = t.position;
    }
    return;
  }
  if (RawInput::mouseHeld(0) && dragStart.x >= 0)
    dragMove(RawInput::mousePosition(), false);
  else
    drag = false;
}

void MUI_Input::dragMove(eng::Vec2 position, bool logReset) {
  // Sliders and scroll bars follow the pointer from the first pixel.
  const float threshold = (moveSlider || moveScrollbar) ? 1.0f : static_cast<float>(dragTreshold);
  vDrag = position - dragStart;
  if (!drag && vDrag.sqrLength() >= threshold) {
    drag = true;
    vDrag = {};
    // A drag that starts on a control inside a movable scroll panel scrolls the panel: the
    // control is released so it does not click when the finger lifts.
    eng::SceneObject* pressed = MUIObject.get();
    if (pressed && !moveSlider && !moveScrollbar && insideMovableScrollPanel && insideMovableScrollPanel(*pressed)) {
      if (logReset) eng::log::info("#input - drag reset MUIObject={}", pressed->name());
      eng::sendMessage(*pressed, mui_msg::Up);
      MUIObject.reset();
    }
  }
  if (drag) dragStart = position;
}

bool MUI_Input::pressTest(int touches) {
  if (touches == 0) {
    if (!RawInput::mousePressed(0)) return false;
    tapPos = RawInput::mousePosition();
    return true;
  }
  for (const eng::TouchPoint& t : RawInput::touches()) {
    if (t.phase == eng::FingerPhase::Began) {
      tapPos = t.position;
      return true;
    }
  }
  return false;
}

bool MUI_Input::releaseTest(int touches) {
  if (RawInput::mouseReleased(0)) {
    tapPos = RawInput::mousePosition();
    return true;
  }
  for (const eng::TouchPoint& t : RawInput::touches()) {
    if (t.phase == eng::FingerPhase::Ended) {  // a cancelled touch is not a release
      tapPos = t.position;
      return true;
    }
  }
  return false;
}

void MUI_Input::rayStep(RayMode mode) {
  if (mode == RayMode::Up) sendTo(MUIObject, mui_msg::Up);

  eng::RaycastHit hit;
  eng::SceneObject* hitUi = nullptr;
  if (castThrough(pCamera.get(), tapPos, kInterfaceRayLength, MUIlayerMask, hit)) hitUi = hit.object();

  if (hitUi) {
    if (hitUi->getComponent<MUI_Continous>()) {
      lastMUIClickTimeUnscaled = nowUnscaled();
      return;
    }
    switch (mode) {
      case RayMode::Down:
        sendTo(MUIObject, mui_msg::Up);
        MUIObject = hitUi;
        if (hitUi->getComponent<MUI_Button>()) {
          MUIObject.reset();
          lastMUIClickTimeUnscaled = nowUnscaled();
          return;
        }
        moveSlider = mui::componentByName(*hitUi, "MUI_Slider") != nullptr;
        moveScrollbar = mui::componentByName(*hitUi, "MUI_ClippedScroll_Bar") != nullptr;
        hitPointMUI = hit.point;
        eng::sendMessage(*hitUi, mui_msg::Down);
        break;
      case RayMode::Move:
        hitPointMUI = hit.point;
        sendTo(MUIObject, mui_msg::MoveSlider);
        break;
      case RayMode::Up:
        if (MUIObject.get() == hitUi) {
          hitPointMUI = hit.point;
          eng::sendMessage(*hitUi, mui_msg::Click);
          lastMUIClickTimeUnscaled = nowUnscaled();
        }
        MUIObject.reset();
        break;
    }
    return;
  }

  if (mode == RayMode::Down && layerMask.bits != 0) {
    // Nothing of the interface is under the press: pick in the world instead.
    eng::RaycastHit worldHit;
    if (castThrough(pCamera2.get(), tapPos, kWorldPickRayLength, layerMask, worldHit)) {
      hitObject = worldHit.object();
      hitPoint = worldHit.point;
    }
  } else if (mode == RayMode::Up) {
    MUIObject.reset();
  }
}

ENG_REFLECT(MUI_Input) {
  t.field("initLayers", &MUI_Input::initLayers);
  t.field("cam", &MUI_Input::cam);
}

// ---- buttons -------------------------------------------------------------------------------

void MUI_Button::update() { runButton(object(), false); }

ENG_REFLECT(MUI_Button) {}

void MUI_Continous::update() { runButton(object(), true); }

ENG_REFLECT(MUI_Continous) {}

void MUI_backButton::update() {
  if (MUI_Input::backKeyCode == eng::Key::None || !RawInput::keyPressed(MUI_Input::backKeyCode)) return;
  const float now = nowUnscaled();
  if (handledBackTime == now) return;  // another back-button component handled it this frame
  handledBackTime = now;

  // The front-most active back button: the smallest world z below the 10000 bound; the first
  // found wins a tie.
  MUI_backButton* chosen = nullptr;
  float bestZ = 10000.0f;
  for (MUI_backButton* b : eng::World::current().findComponents<MUI_backButton>(false)) {
    if (!b->isActiveAndEnabled()) continue;
    const float z = b->transform().position().z;
    if (z < bestZ) {
      bestZ = z;
      chosen = b;
    }
  }
  if (!chosen) return;
  if (soundNum >= 0) MUI_Sound::Play(soundNum);
  eng::sendMessage(chosen->object(), mui_msg::Click, eng::Receiver::Required);
}

ENG_REFLECT(MUI_backButton) { t.field("soundNum", &MUI_backButton::soundNum); }
