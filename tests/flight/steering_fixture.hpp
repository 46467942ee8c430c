// Shared set-up of the player-controls tests: the flight fixture plus the statics of the
// controls, the input layer, the interface and the camera; a flight interface with a notice;
// plain planes with a computer pilot; and SDL's virtual pads fed through the SDL input source.
#pragma once

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/input/sdl_input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/text_mesh.hpp"
#include "flight/ai_pilot.hpp"
#include "flight/crosshair.hpp"
#include "flight/flight_fixture.hpp"
#include "flight/fx_manager.hpp"
#include "flight/plane_camera.hpp"
#include "flight/plane_steering.hpp"
#include "flight/virtual_joystick.hpp"
#include "screens/message.hpp"
#include "tests/ui/ui_test_support.hpp"
#include "ui/controller_input.hpp"

namespace steeringtest {

// The desktop build: Linux standalone, keyboard and mouse, no touch or tilt.
inline PlatformProfile desktop() {
  PlatformProfile p;
  p.android = false;
  p.linuxStandalone = true;
  p.mobile = false;
  p.PC = true;
  p.keyboardAvailable = true;
  return p;
}

// A pad made by SDL's virtual joystick driver.
class VirtualPad {
 public:
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    desc.vendor_id = 0x045e;  // a common pad, so SDL knows its layout
    desc.product_id = 0x02ea;
    desc.name = "Virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(index);
    EXPECT_NE(joystick_, nullptr) << SDL_GetError();
    id_ = SDL_JoystickInstanceID(joystick_);
  }
  ~VirtualPad() {
    SDL_JoystickClose(joystick_);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
  }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;
  // -1..1; SDL's y axes point down.
  void axis(SDL_GameControllerAxis a, float v) {
    SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(v * 32767));
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID id_ = -1;
};

}  // namespace steeringtest

class SteeringTest : public FlightTest {
 public:
  static void resetSteering() {
    uitest::resetToolkitStatics();
    ControllerInput::resetStatics();
    PlaneSteering::resetStatics();
    Crosshair::resetStatics();
    AIPilot::resetStatics();
    Message::resetStatics();
    VirtualJoystick::resetStatics();
    PlaneCamera::resetStatics();
    FX_Manager::resetStatics();
    eng::log::forgetOnce();
  }

 protected:
  SteeringTest() {
    resetSteering();
    eng::Screen::setResolution(1280, 720, false);
    PlaneBody::missionOn = true;
    Player::finishedMissions = 2;
    InitiateLayerMasks::Fill();
  }
  ~SteeringTest() override {
    pads_.clear();
    sdl_.reset();
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    resetSteering();
  }

  // Flat ground whose top is at height `top`, 16 km square.
  eng::SceneObject& addGround(float top = 0) {
    eng::SceneObject* g = e.world().createObject("Ground");
    g->setLayer(eng::nameToLayer("Ground"));
    g->transform().setPosition({0, top, 0});
    auto* box = g->addComponent<eng::BoxCollider>();
    box->setCenter({0, -50, 0});
    box->setSize({16000, 100, 16000});
    return *g;
  }

  // The controls on an object with a shown interface root, a hidden "paused" message and a
  // notice under the root.
  PlaneSteering& makeSteering() {
    eng::SceneObject* o = e.world().createObject("PlaneSteering");
    ingameUI = e.world().createObject("IngameUI");
    paused = e.world().createObject("PausedMessage");
    paused->setActive(false);
    eng::SceneObject* notice = e.world().createObject("Message");
    notice->transform().setParent(&ingameUI->transform(), false);
    eng::SceneObject* text = e.world().createObject("Text");
    text->transform().setParent(&notice->transform(), false);
    auto* tm = text->addComponent<eng::TextMesh>();
    auto* msg = notice->addComponent<Message>();
    msg->text = tm;
    Message::Hide();  // as a scene's notice hides itself when created with its fields set
    auto* s = o->addComponent<PlaneSteering>();
    s->ingameUI = ingameUI;
    s->pausedMessage = paused;
    return *s;
  }

  // The chase camera, so the camera operations the controls call have an instance.
  PlaneCamera& makeCamera() {
    eng::SceneObject* o = e.world().createObject("Main Camera");
    o->addComponent<eng::Camera>();
    return *o->addComponent<PlaneCamera>();
  }

  // A plain plane (hull, flight model and computer pilot) of the player's team at pos, heading
  // `heading`, put into the roster.
  PlaneBody& addPlane(const std::string& name, eng::Vec3 pos = {0, 300, 0}, float heading = 0, bool toRoster = true) {
    eng::SceneObject* o = e.world().createObject(name);
    o->transform().setPosition(pos);
    auto* h = o->addComponent<Hull>();
    h->party = eParty::friend_;
    h->hullType = eHull::plane;
    h->isPlayerTeam = true;
    auto* p = o->addComponent<PlaneBody>();
    p->hull = h;
    p->heading = heading;
    o->addComponent<AIPilot>()->aiType = eAI::fighter;
    if (toRoster) PlaneSteering::AddPlane(p);
    return *p;
  }

  PlaneSteering& steering() { return *PlaneSteering::instance; }

  // SDL's event subsystem and the SDL input source, for virtual pads.
  void usePads() {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    sdlStarted_ = true;
    sdl_ = std::make_unique<eng::SdlInputSource>([] { return eng::ScreenSize{1280, 720}; });
  }
  steeringtest::VirtualPad& attachPad() {
    pads_.push_back(std::make_unique<steeringtest::VirtualPad>());
    return *pads_.back();
  }
  void detachPad() { pads_.pop_back(); }

  // Runs frames; with pads, each first hands the SDL source's controller events to the engine.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      if (sdl_) {
        std::vector<eng::InputEvent> events;
        sdl_->poll(events);
        for (const eng::InputEvent& ev : events)
          if (ev.kind == eng::InputEventKind::ControllerAdded || ev.kind == eng::InputEventKind::ControllerRemoved ||
              ev.kind == eng::InputEventKind::ControllerButton || ev.kind == eng::InputEventKind::ControllerAxis)
            eng::input::scripted().push(ev);
      }
      e.step();
    }
  }
  void seconds(double s) { frames(static_cast<int>(std::lround(s * 30.0))); }

  eng::SceneObject* ingameUI = nullptr;
  eng::SceneObject* paused = nullptr;

 private:
  std::unique_ptr<eng::SdlInputSource> sdl_;
  std::vector<std::unique_ptr<steeringtest::VirtualPad>> pads_;
  bool sdlStarted_ = false;
};
