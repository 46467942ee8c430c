// Gamepad state over the raw input's controller events; hardware type and rumble are asked of
// SDL's game controller for the same instance id when SDL's controller system runs.
#include "engine/input/gamepads.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/app/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/math/mathf.hpp"
#include "engine/scene/world.hpp"

namespace eng {
namespace {

// A function-local static, so the list is built on first use and shared by the whole process.
// update adds and removes entries, which can move or free the others: a pointer from find or a
// span from pads must not be kept past the next update or reset.
std::vector<GamepadState>& padList() {
  static std::vector<GamepadState> list;
  return list;
}

// Ids are unique in the list because update skips an Added event for a device already there, so
// the first match is the one wanted.
GamepadState* findMutable(int device) {
  for (GamepadState& p : padList())
    if (p.device == device) return &p;
  return nullptr;
}

// The subsystem flag is tested before SDL is asked for the device. Null also comes back for a
// device SDL has not opened as a game controller, so callers test the result.
SDL_GameController* sdlPad(int device) {
  if ((SDL_WasInit(SDL_INIT_GAMECONTROLLER) & SDL_INIT_GAMECONTROLLER) == 0) return nullptr;
  return SDL_GameControllerFromInstanceID(static_cast<SDL_JoystickID>(device));
}

// Without an SDL controller the pad keeps what update gave it: the event's type and a motorCount
// of 0, which makes rumble refuse it.
void describe(GamepadState& pad) {
  if (SDL_GameController* c = sdlPad(pad.device)) {
    pad.hardwareType = static_cast<int>(SDL_GameControllerGetType(c));
    pad.motorCount = SDL_GameControllerHasRumble(c) ? 2 : 0;
  }
}

// A level that is not a number gives a still motor.
Uint16 motorWord(float level) {
  // Clamping first keeps the cast in range. 0.5 becomes 32767.5 and rounds to 32768; 1 becomes
  // 65535, the largest Uint16.
  return static_cast<Uint16>(eng::truncToInt(std::round(eng::clamp01(level) * 65535.f)));
}

// Sends both motors' current levels; SDL runs them together for the longest time left.
void applyRumble(GamepadState& pad, double now) {
  SDL_GameController* c = sdlPad(pad.device);
  if (!c) return;
  // With 0.6 s left on motor 0 and 2 s on motor 1, SDL is asked for 2000 ms on both; update later
  // zeroes motor 0 and sends again with motor 1's remaining time. Motors at level 0 do not count,
  // so when both are still the time is 0.
  double left = 0;
  for (int m = 0; m < 2; ++m)
    if (pad.motorLevel[static_cast<std::size_t>(m)] > 0)
      left = std::max(left, pad.motorUntil[static_cast<std::size_t>(m)] - now);
  // An endless or NaN duration gives the longest (or no) rumble SDL can be asked for.
  const auto ms = eng::saturatingTrunc<Uint32>(std::ceil(left * 1000.0));
  // A new SDL rumble replaces the running one, so both levels go out even when one changed.
  SDL_GameControllerRumble(c, motorWord(pad.motorLevel[0]), motorWord(pad.motorLevel[1]), ms);
}

// Indexed by button id, so order matters, and a missing entry would be a null pointer. Action maps
// and stored remaps spell elements with these names: renaming one makes such texts unreadable.
constexpr const char* kButtonNames[kPadButtonCount] = {"A",
                                                       "B",
                                                       "X",
                                                       "Y",
                                                       "Back",
                                                       "Guide",
                                                       "Start",
                                                       "LeftStick",
                                                       "RightStick",
                                                       "LeftShoulder",
                                                       "RightShoulder",
                                                       "DpadUp",
                                                       "DpadDown",
                                                       "DpadLeft",
                                                       "DpadRight",
                                                       "Misc",
                                                       "Paddle1",
                                                       "Paddle2",
                                                       "Paddle3",
                                                       "Paddle4",
                                                       "Touchpad"};
constexpr const char* kAxisNames[kPadAxisCount] = {"LeftStickX",  "LeftStickY",  "RightStickX",
                                                   "RightStickY", "LeftTrigger", "RightTrigger"};

}  // namespace

std::span<const GamepadState> Gamepads::pads() { return padList(); }

const GamepadState* Gamepads::find(int device) { return findMutable(device); }

// Ids between the two ranges name nothing: 34 gives axis 2, while 25 gives axis -7, fails both
// tests and reads 0.
float Gamepads::elementValue(const GamepadState& pad, int elementId) {
  if (elementId >= 0 && elementId < kPadButtonCount) return pad.held[static_cast<std::size_t>(elementId)] ? 1.f : 0.f;
  const int axis = elementId - kAxisElementBase;
  if (axis >= 0 && axis < kPadAxisCount) return pad.axes[static_cast<std::size_t>(axis)];
  return 0.f;
}

// Axes give false here; InputPlayer::refresh works out their crossings itself.
bool Gamepads::elementPressed(const GamepadState& pad, int elementId) {
  return elementId >= 0 && elementId < kPadButtonCount && pad.pressed[static_cast<std::size_t>(elementId)];
}

std::string Gamepads::elementName(int elementId) {
  if (elementId >= 0 && elementId < kPadButtonCount) return kButtonNames[elementId];
  const int axis = elementId - kAxisElementBase;
  if (axis >= 0 && axis < kPadAxisCount) return kAxisNames[axis];
  return {};
}

bool Gamepads::rumble(int device, int motor, float level, float seconds) {
  GamepadState* pad = findMutable(device);
  // The last test keeps the index inside the two-element motor arrays whatever motorCount says.
  if (!pad || motor < 0 || motor >= pad->motorCount || motor > 1) return false;
  const double now = Time::unscaledTime();
  pad->motorLevel[static_cast<std::size_t>(motor)] = std::clamp(level, 0.f, 1.f);
  // With 0 as its first argument std::max also turns a NaN duration into 0, like a negative one,
  // so the motor is due to stop at once.
  pad->motorUntil[static_cast<std::size_t>(motor)] = now + std::max(0.f, seconds);
  applyRumble(*pad, now);
  return true;
}

void Gamepads::update() {
  auto& list = padList();
  // Cleared before the events are folded, so a press lasts one frame. A second run over the same
  // events would lose presses: it clears them and then finds held already true.
  for (GamepadState& p : list) p.pressed.fill(false);
  for (const ControllerEvent& e : RawInput::controllerEvents()) {
    switch (e.kind) {
      case ControllerEvent::Kind::Added: {
        // A repeated Added event keeps the existing entry, with its held buttons and motor times.
        if (findMutable(e.device)) break;
        GamepadState pad;
        pad.device = e.device;
        pad.hardwareType = e.control;  // the source's type, if any; a real pad's own comes next
        // The name is looked up in the controller list and stays empty when the device is not in
        // it.
        for (const ControllerInfo& info : RawInput::controllers())
          if (info.device == e.device) pad.name = info.name;
        describe(pad);
        list.push_back(std::move(pad));
        break;
      }
      case ControllerEvent::Kind::Removed:
        // Held buttons and axis values go with the entry, so a pad pulled out mid-press leaves
        // nothing held.
        std::erase_if(list, [&](const GamepadState& p) { return p.device == e.device; });
        break;
      case ControllerEvent::Kind::Button:
        if (GamepadState* p = findMutable(e.device); p && e.control >= 0 && e.control < kPadButtonCount) {
          const auto i = static_cast<std::size_t>(e.control);
          const bool down = e.value > 0.5f;
          // Compares with the state before this event, so it must come ahead of the write to held.
          // Down and up within one frame leave pressed true and held false.
          if (down && !p->held[i]) p->pressed[i] = true;
          p->held[i] = down;
        }
        break;
      case ControllerEvent::Kind::Axis:
        if (GamepadState* p = findMutable(e.device); p && e.control >= 0 && e.control < kPadAxisCount)
          p->axes[static_cast<std::size_t>(e.control)] = e.value;
        break;
    }
  }
  // A motor whose time is up stops; the other keeps running.
  const double now = Time::unscaledTime();
  for (GamepadState& p : list) {
    bool changed = false;
    for (std::size_t m = 0; m < 2; ++m)
      if (p.motorLevel[m] > 0 && p.motorUntil[m] <= now) {
        p.motorLevel[m] = 0;
        changed = true;
      }
    // Sent again just on a change. The stopped motor goes out as 0 and the time is worked out anew
    // from the other one.
    if (changed) applyRumble(p, now);
  }
}

void Gamepads::reset() { padList().clear(); }

void installGamepadServices(Engine& engine) {
  // The pad list outlives an engine, so entries from an earlier one are dropped before the new one
  // starts polling.
  Gamepads::reset();
  engine.world().hooks().inputPoll.push_back([] { Gamepads::update(); });
}

}  // namespace eng
