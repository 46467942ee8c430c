/*
 * Connects the game's actions to keyboard, mouse and gamepad through one eng::InputPlayer, and
 * serves polling, steering, rumble and control texts as static methods on a single registered
 * object. awake registers it, start schedules BindNow two frames later, and BindNow loads the
 * action map, the stored remaps and the action indices. From then on update refreshes the player
 * and decides whether the interface counts as worked by a gamepad. The pollers feed that decision:
 * when a gamepad caused the action they stamp lastJoyInputTime, which update compares with the
 * last interface click.
 */
#include "ui/controller_input.hpp"

#include <algorithm>
#include <cmath>

#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/platform/screen.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "engine/tasks/task.hpp"
#include "ui/controller_glyphs.hpp"
#include "ui/controls_setup.hpp"
#include "ui/mui_input.hpp"

ENG_REFLECT(ControllerInput) {
  t.field("actionMapPath", &ControllerInput::actionMapPath);
  t.field("isEnabled", &ControllerInput::isEnabled);
}

namespace {

// Entry i must be the name of the eAction with value i, since ActionName and BindNow index by that
// value. The names are also the keys into the action map and part of the translation keys, so a
// changed name loses its bindings and texts. A list that is too short still compiles and leaves
// empty names at its end.
constexpr std::string_view kActionNames[ControllerInput::kActionCount] = {"none",
                                                                          "FlyHorizontal",
                                                                          "FlyVertical",
                                                                          "Accelerate",
                                                                          "_LookBack_unused",
                                                                          "Aim",
                                                                          "ShootPrimary",
                                                                          "_Shoot20mm_unused",
                                                                          "SwitchGunBomb",
                                                                          "_LaunchRocket_unused",
                                                                          "_DropTorpedo_unused",
                                                                          "_MissileView_unused",
                                                                          "PlanesList",
                                                                          "NextPlane",
                                                                          "Pause",
                                                                          "Menu",
                                                                          "SwitchBackCannons",
                                                                          "UI_Selection_AxisX",
                                                                          "UI_Selection_AxisY",
                                                                          "UI_Selection_Up",
                                                                          "UI_Selection_Down",
                                                                          "UI_Selection_Left",
                                                                          "UI_Selection_Right",
                                                                          "UI_Action_OK",
                                                                          "UI_Action_Cancel",
                                                                          "UI_Action_Context1",
                                                                          "UI_Action_Context2",
                                                                          "UI_Action_Context3",
                                                                          "UI_Action_Context4",
                                                                          "UI_Action_Prev",
                                                                          "UI_Action_Next",
                                                                          "UI_BaseCamera_AxisX",
                                                                          "UI_BaseCamera_AxisY",
                                                                          "UI_BaseCamera_Zoom"};

// Unscaled, so that the timers run on while game time is slowed or stopped, and so that the value
// can be compared with MUI_Input::lastMUIClickTimeUnscaled.
float now() { return static_cast<float>(eng::Time::unscaledTime()); }

// Mouse steering is only offered where the device cannot be tilted, or in the editor.
bool mouseSteeringAllowed() { return !Platform::haveAccelerometer() || Platform::editor(); }

// Waits two frames after the service starts, then binds it to the input player.
eng::Task bindLater(eng::Ref<ControllerInput> self) {
  // The object may be destroyed during the wait, which is why the reference is tested afterwards.
  co_await eng::Frames{2};
  if (self) self->BindNow();
}

}  // namespace

std::string_view ControllerInput::ActionName(eAction action) {
  // Values cast from stored numbers may lie outside the enum; they give an empty name instead of
  // reading past the table.
  const int i = static_cast<int>(action);
  if (i < 0 || i >= kActionCount) return {};
  return kActionNames[i];
}

// ---------------------------------------------------------------- life

void ControllerInput::awake() {
  // A second copy stays unregistered and answers nothing.
  if (instance) return;
  // ForceCreate relies on this: it returns nothing, and Created reads the new object from here.
  instance = this;
  eng::World::current().keepAcrossLoads(object());
  // This object outlives its scene; the controls set-up screen belongs to each scene, so the
  // one of a newly loaded scene is looked up (and given the language's texts) on every load.
  sceneLoadedSubscription_ = eng::World::current().subscribeSceneLoaded([this](const std::string&) {
    closedSubscription_ = -1;  // the old screen, and its subscription, went with its scene
    controlsSetup = eng::World::current().findComponent<ControlsSetup>();
    // The saved original texts belong to the old screen. Clearing them makes UpdateLocalization
    // take new ones from the screen just found.
    langDataOrg.reset();
    // Before BindNow there is no player yet, and BindNow does this step itself.
    if (rplayer) UpdateLocalization();
  });
}

void ControllerInput::onDestroy() {
  // Taken back here so that the screen does not keep a subscription for an object that is gone.
  if (controlsSetup && closedSubscription_ >= 0) controlsSetup->UnsubscribeClosed(closedSubscription_);
  // The scene callback holds a plain this pointer, so it must not outlive the object. At shutdown
  // the world may be gone first, hence the test.
  if (sceneLoadedSubscription_ >= 0 && eng::World::hasCurrent())
    eng::World::current().unsubscribeSceneLoaded(sceneLoadedSubscription_);
  sceneLoadedSubscription_ = -1;
  // A second copy that was never registered must not clear the pointer to the one in use.
  if (instance.get() == this) instance = nullptr;
}

void ControllerInput::start() {
  // The fonts have to be in the glyph table before the first icon or control text is asked for.
  ControllerGlyphs::Init();
  startTask(bindLater(eng::Ref<ControllerInput>(this)), "ControllerInput.bind");
}

// The player is built in a local and stored in rplayer only when map, remaps and indices are in
// place, so IsCreated does not report a half-bound service. The order matters: remaps are applied
// on top of a loaded map, and the localization at the end needs both the player and the set-up
// screen.
void ControllerInput::BindNow() {
  auto player = std::make_shared<eng::InputPlayer>(playerId);
  auto& res = eng::Resources::current();
  // Gives true only for a map that was found and parsed; both kinds of failure are logged here, so
  // the callers just choose what to try next.
  const auto loadMap = [&](const std::string& path) {
    auto map = res.exists<eng::TextAsset>(path) ? res.load<eng::TextAsset>(path) : nullptr;
    std::string error;
    if (!map) {
      eng::log::error("ControllerInput: action map {} not found", path);
    } else if (!player->loadActionMap(map->text, &error)) {
      eng::log::error("ControllerInput: action map {}: {}", path, error);
    } else {
      return true;
    }
    return false;
  };
  // A template pointing at a missing or damaged map still gets the game's own bindings.
  bool mapLoaded = loadMap(actionMapPath);
  // The comparison avoids trying the default map a second time when it is the one that has just
  // failed.
  if (!mapLoaded && actionMapPath != kDefaultActionMap) {
    eng::log::warn("ControllerInput: using the default action map {}", kDefaultActionMap);
    mapLoaded = loadMap(std::string(kDefaultActionMap));
  }
  auto& prefs = eng::prefs::plain();
  const std::string remaps = prefs.getString(kRemapsKey);
  if (!remaps.empty()) {
    // Counts the entries that had to be dropped or corrected; readable text with a count above 0
    // is still rewritten below.
    int faults = 0;
    const bool readable = player->applyRemaps(remaps, &faults);
    if (!readable) eng::log::warn("ControllerInput: stored remaps are not readable; using the defaults");
    // What could not be read is written back without it (and a clamped sign as it was taken),
    // so that a damaged value is reported once and not at every start. Without an action map
    // the remaps stay as they are: nothing could be checked against it.
    if (mapLoaded && (!readable || faults > 0)) {
      prefs.setString(kRemapsKey, player->remapsText());
      (void)prefs.save();
    }
  }
  // The player knows actions by name; keep where each member of eAction sits in its map.
  for (int i = 0; i < kActionCount; ++i)
    actionIndex_[static_cast<std::size_t>(i)] = player->actionIndex(kActionNames[i]);
  // Empties the local, so everything that needs it, such as the index loop, has to come before
  // this line.
  rplayer = std::move(player);

  // Stays null in a scene without a set-up screen. GetActionControlText and OpenControlsSetup then
  // return false, while polling goes on working.
  controlsSetup = eng::World::current().findComponent<ControlsSetup>();
  UpdateLocalization();
  if (HaveAttachedJoystick()) {
    lastHaveAttachedJoystick = true;
    // A gamepad present from the start counts as just used, so update keeps the interface in
    // gamepad mode until a later click.
    lastJoyInputTime = now();
    uiInputFromJoystick = true;
  } else {
    lastHaveAttachedJoystick = false;
  }
  if (mouseSteeringAllowed()) {
    useMouseInput = true;
  } else {
    // On tilt devices only gamepads and joysticks reach the game. A phone build on a machine
    // that cannot tilt (a desktop window, a scripted run) keeps its keyboard and mouse: without
    // them nothing could steer it at all.
    useMouseInput = false;
    if (eng::RawInput::accelerometerAvailable()) {
      rplayer->hasKeyboard = false;
      rplayer->hasMouse = false;
    }
  }
  // Set last, because update does nothing until this is true.
  startedDelayed = true;
}

void ControllerInput::update() {
  if (!startedDelayed) return;
  // Comes first, so that the attachment test below sees the gamepads as they are in this frame.
  if (rplayer) rplayer->refresh();
  if (HaveAttachedJoystick()) {
    // A newly attached gamepad counts as gamepad activity.
    if (!lastHaveAttachedJoystick) lastJoyInputTime = now();
    lastHaveAttachedJoystick = true;
    // Whichever came later wins. With gamepad use at 12.0 and a click at 12.5 this is false; a
    // gamepad press at 13.1 makes it true at the next update.
    uiInputFromJoystick = lastJoyInputTime > MUI_Input::lastMUIClickTimeUnscaled;
  } else {
    // Unplugging the last gamepad ends gamepad mode at once, whatever the two times say.
    uiInputFromJoystick = false;
    lastHaveAttachedJoystick = false;
  }
}

void ControllerInput::ForceCreate() {
  // Makes repeated calls cheap and keeps the service single; the pollers come through here each
  // time.
  if (instance) return;
  if (!eng::World::hasCurrent()) return;
  auto& res = eng::Resources::current();
  if (!res.exists<eng::Template>(kTemplate)) {
    eng::log::error("ControllerInput: template {} not found", kTemplate);
    return;
  }
  auto tpl = res.load<eng::Template>(kTemplate);
  if (tpl) (void)eng::World::current().instantiate(*tpl);
}

ControllerInput* ControllerInput::Created() {
  // The result is still null when there is no world or no template, so callers have to test it.
  ForceCreate();
  return instance.get();
}

void ControllerInput::resetStatics() {
  hitVibrationLevel = 0.8f;
  hitVibrationMotorIndex = 0;
  hitVibrationTime = 0.2f;
  shoot20mmVibrationLevel = 0.5f;
  shoot20mmVibrationMotorIndex = 1;
  shoot20mmVibrationTime = 0.1f;
  bombVibrationLevel = rocketVibrationLevel = torpedoVibrationLevel = 1.0f;
  bombVibrationMotorIndex = rocketVibrationMotorIndex = torpedoVibrationMotorIndex = 1;
  bombVibrationTime = rocketVibrationTime = torpedoVibrationTime = 0.2f;
  playerId = 0;
  // Clears just the pointer; the object itself is not destroyed by this.
  instance = nullptr;
}

// Creates nothing, unlike most queries here, and becomes true when BindNow stores the player
// rather than when the object appears.
bool ControllerInput::IsCreated() { return instance && instance->rplayer != nullptr; }

void ControllerInput::SetEnabled(bool enabled) {
  if (ControllerInput* ci = Created()) ci->isEnabled = enabled;
}

bool ControllerInput::setupOpen() const { return controlsSetup && controlsSetup->IsOpen(); }

bool ControllerInput::joystickSource(eAction action) const {
  // Reads rplayer without a test, so callers check ready() first.
  return rplayer->lastSource(idx(action)) == eng::InputControllerType::Joystick;
}

void ControllerInput::stampJoy() { lastJoyInputTime = now(); }

bool ControllerInput::mappedOnAxis(eng::InputControllerType type) const {
  // One axis binding on either fly action is enough. Keys or buttons bound to steering do not
  // count.
  for (eAction a : {eAction::FlyHorizontal, eAction::FlyVertical})
    for (const eng::InputBinding& b : rplayer->bindingsOf(idx(a)))
      if (b.controllerType == type && b.isAxis()) return true;
  return false;
}

bool ControllerInput::HaveAttachedJoystick() {
  // Uses the existing instance and does not create one, which lets update and BindNow call it. A
  // true result also proves that instance and rplayer are set and that a gamepad is in the list;
  // the methods below depend on that.
  const ControllerInput* ci = instance.get();
  return ci && ci->ready() && !ci->rplayer->joysticks().empty();
}

bool ControllerInput::HaveAttachedMouse() {
  const ControllerInput* ci = Created();
  return ci && ci->ready() && ci->rplayer->mouseAttached();
}

bool ControllerInput::HaveAttachedMouseWithMappedFlySteering() {
  const ControllerInput* ci = Created();
  return ci && ci->ready() && ci->rplayer->mouseAttached() && ci->mappedOnAxis(eng::InputControllerType::Mouse);
}

bool ControllerInput::HaveAttachedJoystickWithMappedFlySteering() {
  // The left side guards the right one: instance may be null when no gamepad is reported.
  return HaveAttachedJoystick() && instance->mappedOnAxis(eng::InputControllerType::Joystick);
}

bool ControllerInput::HaveAttachedJoystickSupportingVibration() {
  // Judged by the first gamepad alone, which is also the one StartVibration drives.
  return HaveAttachedJoystick() && instance->rplayer->joysticks().front().motorCount > 0;
}

// Gives the state stored by the last update, so a press polled in this frame shows after the next
// one.
bool ControllerInput::HaveUIInputFromJoystick() { return instance && instance->uiInputFromJoystick; }

// ---------------------------------------------------------------- actions

bool ControllerInput::GetActionHold(eAction action, bool checkControlsSetupOpen) {
  ControllerInput* ci = Created();
  // With checkControlsSetupOpen the action is muted while the set-up screen is open, where presses
  // serve to assign controls.
  if (!ci || !ci->ready() || (checkControlsSetupOpen && ci->setupOpen())) return false;
  if (!ci->rplayer->held(ci->idx(action))) return false;
  // Stamped only for a gamepad source, so keyboard or mouse actions do not switch the interface to
  // gamepad mode.
  if (ci->joystickSource(action)) ci->stampJoy();
  return true;
}

bool ControllerInput::GetActionDown(eAction action, bool checkControlsSetupOpen) {
  ControllerInput* ci = Created();
  if (!ci || !ci->ready() || (checkControlsSetupOpen && ci->setupOpen())) return false;
  // Differs from GetActionHold in this test alone; muting and stamping must stay the same in both.
  if (!ci->rplayer->pressed(ci->idx(action))) return false;
  if (ci->joystickSource(action)) ci->stampJoy();
  return true;
}

bool ControllerInput::GetUIActionHold(eAction a, bool c) { return GetActionHold(a, c); }
bool ControllerInput::GetUIActionDown(eAction a, bool c) { return GetActionDown(a, c); }
// The game actions pass true, so a button pressed in the set-up screen does not also shoot or
// pause.
bool ControllerInput::GetAccelerate() { return GetActionHold(eAction::Accelerate, true); }
bool ControllerInput::GetAim() { return GetActionHold(eAction::Aim, true); }
bool ControllerInput::GetShootPrimary() { return GetActionHold(eAction::ShootPrimary, true); }
bool ControllerInput::GetSwitchGunBomb() { return GetActionDown(eAction::SwitchGunBomb, true); }
bool ControllerInput::GetPlanesList() { return GetActionDown(eAction::PlanesList, true); }
bool ControllerInput::GetNextPlane() { return GetActionDown(eAction::NextPlane, true); }
bool ControllerInput::GetPause() { return GetActionDown(eAction::Pause, true); }
bool ControllerInput::GetSwitchBackCannons() { return GetActionDown(eAction::SwitchBackCannons, true); }
// The selection, OK and cancel queries leave the choice to the caller: false keeps navigation
// working while the set-up screen is open.
bool ControllerInput::GetUISelectionUp(bool c) { return GetActionDown(eAction::UI_Selection_Up, c); }
bool ControllerInput::GetUISelectionHoldUp(bool c) { return GetActionHold(eAction::UI_Selection_Up, c); }
bool ControllerInput::GetUISelectionDown(bool c) { return GetActionDown(eAction::UI_Selection_Down, c); }
bool ControllerInput::GetUISelectionHoldDown(bool c) { return GetActionHold(eAction::UI_Selection_Down, c); }
bool ControllerInput::GetUISelectionLeft(bool c) { return GetActionDown(eAction::UI_Selection_Left, c); }
bool ControllerInput::GetUISelectionHoldLeft(bool c) { return GetActionHold(eAction::UI_Selection_Left, c); }
bool ControllerInput::GetUISelectionRight(bool c) { return GetActionDown(eAction::UI_Selection_Right, c); }
bool ControllerInput::GetUISelectionHoldRight(bool c) { return GetActionHold(eAction::UI_Selection_Right, c); }
bool ControllerInput::GetUIActionOK(bool c) { return GetActionDown(eAction::UI_Action_OK, c); }
bool ControllerInput::GetUIActionCancel(bool c) { return GetActionDown(eAction::UI_Action_Cancel, c); }
bool ControllerInput::GetUIActionContext1() { return GetActionDown(eAction::UI_Action_Context1, true); }
bool ControllerInput::GetUIActionContext2() { return GetActionDown(eAction::UI_Action_Context2, true); }
bool ControllerInput::GetUIActionContext3() { return GetActionDown(eAction::UI_Action_Context3, true); }
bool ControllerInput::GetUIActionContext4() { return GetActionDown(eAction::UI_Action_Context4, true); }
bool ControllerInput::GetUIActionPrev() { return GetActionDown(eAction::UI_Action_Prev, true); }
bool ControllerInput::GetUIActionNext() { return GetActionDown(eAction::UI_Action_Next, true); }
bool ControllerInput::GetUIBaseCameraZoom() { return GetActionHold(eAction::UI_BaseCamera_Zoom, true); }

bool ControllerInput::GetMenu() {
  // Goes through Created, so reading instance directly afterwards is enough.
  if (GetActionDown(eAction::Menu, true)) return true;
  const ControllerInput* ci = instance.get();
  if (!Platform::PC() || !ci || !ci->ready()) return false;
  // On a PC the back key stands in for Menu while no key is bound to it. Once the player has bound
  // one, the back key no longer opens the menu.
  for (const eng::InputBinding& b : ci->rplayer->bindingsOf(ci->idx(eAction::Menu)))
    if (b.controllerType == eng::InputControllerType::Keyboard) return false;
  return MUI_Input::backKeyCode != eng::Key::None && eng::RawInput::keyPressed(MUI_Input::backKeyCode);
}

eng::Vec2 ControllerInput::GetFlyVector() {
  ControllerInput* ci = Created();
  if (!ci || !ci->ready()) return {0, 0};
  eng::InputPlayer& p = *ci->rplayer;
  const int h = ci->idx(eAction::FlyHorizontal);
  const int v = ci->idx(eAction::FlyVertical);
  float x = p.axis(h);
  float y = p.axis(v);
  // A source is consulted only for an axis that is off centre, so a gamepad at rest does not count
  // as steering.
  const bool fromJoystick =
      (x != 0 && ci->joystickSource(eAction::FlyHorizontal)) || (y != 0 && ci->joystickSource(eAction::FlyVertical));
  // Small values, such as a stick that does not quite return to centre, do not count as gamepad
  // use for the interface.
  if ((std::fabs(y) > 0.1f || std::fabs(x) > 0.1f) && fromJoystick) ci->stampJoy();
  const float t = now();
  if (ci->useMouseInput && fromJoystick) {
    ci->useMouseInput = false;
    // Gamepad steering takes the mouse out for at least one second. A gamepad used at t = 10 puts
    // the first restore check after 11; later checks follow about 0.1 s apart.
    ci->nextCheckRestoreMouseInput = t + 1.0f;
  }
  if (ci->nextCheckRestoreMouseInput < t) {
    ci->nextCheckRestoreMouseInput = t + 0.1f;
    // While a gamepad with a mapped fly axis stays attached the mouse remains off; after
    // unplugging it the mouse returns at the next check.
    if (mouseSteeringAllowed() && !HaveAttachedJoystickWithMappedFlySteering()) ci->useMouseInput = true;
  }
  if (ci->useMouseInput && p.mouseAttached()) {
    auto hasMouseAxis = [&](int action) {
      for (const eng::InputBinding& b : p.bindingsOf(action))
        if (b.controllerType == eng::InputControllerType::Mouse && b.isAxis()) return true;
      return false;
    };
    const float W = static_cast<float>(eng::Screen::width());
    const float H = static_cast<float>(eng::Screen::height());
    // On a 1920 x 1080 screen a mouse x of 960 gives 0, 1230 gives 2460 / 1080 - 1.78 = 0.5, and
    // 1500 or more gives 1. Full deflection is thus 540 pixels from the centre on both axes. The
    // mouse fills only an axis that is still 0, so keys take precedence over it.
    const eng::Vec2 m = eng::RawInput::mousePosition();
    // Both axes count from the screen centre in half screen heights.
    if (H > 0 && hasMouseAxis(h) && x == 0) x = std::clamp(m.x * 2 / H - W / H, -1.f, 1.f);
    if (H > 0 && hasMouseAxis(v) && y == 0) y = std::clamp(m.y * 2 / H - 1, -1.f, 1.f);
  }
  return {x, y};
}

eng::Vec2 ControllerInput::GetUISelectionVector(bool checkControlsSetupOpen) {
  ControllerInput* ci = Created();
  if (!ci || !ci->ready() || (checkControlsSetupOpen && ci->setupOpen())) return {0, 0};
  const float x = ci->rplayer->axis(ci->idx(eAction::UI_Selection_AxisX));
  const float y = ci->rplayer->axis(ci->idx(eAction::UI_Selection_AxisY));
  // The 0.2 limit decides only whether this counts as gamepad use. The returned vector is not cut,
  // so callers apply their own dead zone.
  if ((std::fabs(x) > 0.2f && ci->joystickSource(eAction::UI_Selection_AxisX)) ||
      (std::fabs(y) > 0.2f && ci->joystickSource(eAction::UI_Selection_AxisY)))
    ci->stampJoy();
  return {x, y};
}

eng::Vec2 ControllerInput::GetUIBaseCameraVector() {
  ControllerInput* ci = Created();
  if (!ci || !ci->ready()) return {0, 0};
  const float x = ci->rplayer->axis(ci->idx(eAction::UI_BaseCamera_AxisX));
  const float y = ci->rplayer->axis(ci->idx(eAction::UI_BaseCamera_AxisY));
  // Same limit as for the selection axes, and here too the small values are still returned.
  if ((std::fabs(x) > 0.2f && ci->joystickSource(eAction::UI_BaseCamera_AxisX)) ||
      (std::fabs(y) > 0.2f && ci->joystickSource(eAction::UI_BaseCamera_AxisY)))
    ci->stampJoy();
  return {x, y};
}

// ---------------------------------------------------------------- steering reports

void ControllerInput::OnStartMissionWithJoystickFlyInput() {
  // GetFlyVector's restore check may turn the mouse on again; it refrains as long as a gamepad
  // with mapped fly axes is attached. These reports use the existing instance and create none.
  if (instance) instance->useMouseInput = false;
}
void ControllerInput::OnStartMissionWithVJFlyInput() {
  if (instance) instance->useMouseInput = false;
}
void ControllerInput::OnStartMissionWithAccelerometerFlyInput() {
  if (instance) instance->useMouseInput = false;
}
void ControllerInput::OnStartMissionWithMouseFlyInput() {
  // A mission set to mouse steering still leaves the mouse off on a device that can be tilted,
  // unless it runs in the editor.
  if (instance) instance->useMouseInput = mouseSteeringAllowed();
}

// ---------------------------------------------------------------- rumble

void ControllerInput::StartVibration(int motorIndex, float level, float time) {
  // The gamepad test must stay in this condition, as the lines below use instance and the first
  // gamepad without testing them.
  if (level <= 0 || !MUI_data::Get(eCheck::useJoystickVibration) || !HaveAttachedJoystickSupportingVibration()) return;
  const int motors = instance->rplayer->joysticks().front().motorCount;
  // A pad that reports no motors was ruled out above, so the index never goes below 0.
  const int motor = std::clamp(motorIndex, 0, motors - 1);
  (void)instance->rplayer->vibrate(motor, level, time);
}

void ControllerInput::OnPlaneHit() { StartVibration(hitVibrationMotorIndex, hitVibrationLevel, hitVibrationTime); }
void ControllerInput::OnPlaneShoot20mm() {
  StartVibration(shoot20mmVibrationMotorIndex, shoot20mmVibrationLevel, shoot20mmVibrationTime);
}
void ControllerInput::OnPlaneDropBomb() {
  StartVibration(bombVibrationMotorIndex, bombVibrationLevel, bombVibrationTime);
}
void ControllerInput::OnPlaneLaunchRocket() {
  StartVibration(rocketVibrationMotorIndex, rocketVibrationLevel, rocketVibrationTime);
}
void ControllerInput::OnPlaneDropTorpedo() {
  StartVibration(torpedoVibrationMotorIndex, torpedoVibrationLevel, torpedoVibrationTime);
}

// ---------------------------------------------------------------- texts

bool ControllerInput::GetActionControlText(eAction action, std::shared_ptr<eng::Font>& glyphFont, std::string& text) {
  glyphFont = nullptr;
  text.clear();
  ControllerInput* ci = Created();
  if (!ci || !ci->ready() || !ci->controlsSetup) return false;
  const eng::InputPlayer& p = *ci->rplayer;
  // Starting at -1 shuts out bindings whose device is absent, since they score -2. With a key, a
  // mouse button and a gamepad button bound, the gamepad (2) wins; after unplugging it the mouse
  // (1) does, then the key (0).
  int best = -1;
  const eng::InputBinding* kept = nullptr;
  // Held in a local because kept points into it until the end of the method.
  const auto bindings = p.bindingsOf(ci->idx(action));
  for (const eng::InputBinding& b : bindings) {
    int priority = 0;
    switch (b.controllerType) {
      // A pad binding shows only while a pad is attached, like the mouse and keyboard rules.
      case eng::InputControllerType::Joystick: priority = p.joysticks().empty() ? -2 : 2; break;
      case eng::InputControllerType::Mouse: priority = p.mouseAttached() ? 1 : -2; break;
      case eng::InputControllerType::Keyboard: priority = p.hasKeyboard ? 0 : -2; break;
    }
    // The strict comparison keeps the first of several bindings for the same kind of device.
    if (priority > best) {
      best = priority;
      kept = &b;
    }
  }
  if (!kept) return false;
  const auto pads = p.joysticks();
  const eng::GamepadState* pad = pads.empty() ? nullptr : &pads.front();
  // Fails for keys and mouse buttons, and for gamepad elements without a character in their
  // model's list; these go on to the element's name.
  if (ControllerGlyphs::GetGlyph(*kept, pad, glyphFont, text)) return true;
  const std::string name = kept->elementName();
  if (name.empty()) return false;
  text = TranslateControlKeyName(name);
  return true;
}

// Splits a combination at its plus signs, translates the pieces one by one and joins them again.
// "Left Ctrl + A" becomes "Left Ctrl " and " A", looked up as tKeyName_LeftCtrl and tKeyName_A. A
// piece without a translation is kept as it is.
std::string ControllerInput::TranslateControlKeyName(std::string_view keyname) {
  if (keyname.empty()) return {};
  std::vector<std::string> pieces;
  std::size_t from = 0;
  while (true) {
    const std::size_t plus = keyname.find('+', from);
    pieces.emplace_back(keyname.substr(from, plus == std::string_view::npos ? std::string_view::npos : plus - from));
    if (plus == std::string_view::npos) break;
    from = plus + 1;
  }
  // A trailing "+" is the plus key itself: "Ctrl++" is Ctrl and +, a lone "+" is +.
  if (pieces.size() > 1 && pieces.back().empty()) {
    // "Ctrl++" splits into "Ctrl" and two empty pieces. Dropping the last and adding + to the one
    // before leaves "Ctrl" and "+", which join to "Ctrl++" again.
    pieces.pop_back();
    pieces.back() += "+";
  }
  std::string out;
  for (const std::string& piece : pieces) {
    std::string key = "tKeyName_";
    for (char c : piece)
      if (c != ' ') key += c;
    std::string part = piece;
    if (!piece.empty() && Trl::Has(key)) {
      part = Trl::Get(key);
      // The key was built without spaces, so a translated piece needs the outer ones put back to
      // keep the spacing around the plus.
      if (piece.front() == ' ') part.insert(0, 1, ' ');
      if (piece.back() == ' ') part += " ";
    }
    if (!out.empty()) out += "+";
    out += part;
  }
  return out;
}

void ControllerInput::UpdateLocalization() {
  if (!controlsSetup) return;
  // The screen's own texts are saved once, before the first translation. Later languages start
  // from this copy, so a text without a translation shows the original and not the words of the
  // previous language.
  if (!langDataOrg) langDataOrg = std::make_shared<ControlsSetup::TextTable>(controlsSetup->GetTextTable());
  ControlsSetup::TextTable copy = *langDataOrg;
  for (auto& [field, text] : copy) {
    const std::string key = "tRI" + field;
    if (Trl::Has(key)) text = Trl::Get(key);
  }
  controlsSetup->SetTextTable(std::move(copy));
  // A language change can arrive before BindNow; the screen's texts are then done, and BindNow
  // calls this again for the action names.
  if (!rplayer) return;
  for (int i = 0; i < kActionCount; ++i) {
    const std::string name(kActionNames[i]);
    eng::InputAction* act = rplayer->action(rplayer->actionIndex(name));
    // Not each name in the table has to exist in the loaded map.
    if (!act) continue;
    if (Trl::Has("tAI_" + name)) act->descriptiveName = Trl::Get("tAI_" + name);
    // Direction names are replaced only where the map gives one, so an action without them does
    // not gain any through a translation.
    if (!act->positiveName.empty() && Trl::Has("tAI_" + name + "_Pos"))
      act->positiveName = Trl::Get("tAI_" + name + "_Pos");
    if (!act->negativeName.empty() && Trl::Has("tAI_" + name + "_Neg"))
      act->negativeName = Trl::Get("tAI_" + name + "_Neg");
  }
}

void ControllerInput::OnChangedLanguage() {
  if (instance) instance->UpdateLocalization();
}

bool ControllerInput::OpenControlsSetup(std::function<void()> callback) {
  ControllerInput* ci = Created();
  // On false the callback is neither stored nor called, so the caller has to continue by itself.
  if (!ci || !ci->ready() || !ci->controlsSetup) return false;
  ControlsSetup& screen = *ci->controlsSetup;
  if ((Platform::mobile() || Platform::console()) && !Platform::editor()) {
    screen.showKeyboard = false;
    screen.showMouse = false;
  }
  ci->callbackAfterClosed = std::move(callback);
  // Opening again without a close in between replaces the callback and drops the older
  // subscription, so one close is handled once.
  if (ci->closedSubscription_ >= 0) screen.UnsubscribeClosed(ci->closedSubscription_);
  // The subscription holds a checked reference rather than this, so a close after the service is
  // destroyed does nothing.
  eng::Ref<ControllerInput> self(ci);
  ci->closedSubscription_ = screen.SubscribeClosed([self] {
    if (self) self->OnControlsSetupClosed();
  });
  // Comes after subscribing, so that a screen closing straight away is still noticed. The screen
  // works on the same player that the pollers read.
  screen.Open(ci->rplayer);
  return true;
}

void ControllerInput::OnControlsSetupClosed() {
  // The subscription serves one opening; OpenControlsSetup makes a new one each time.
  if (controlsSetup && closedSubscription_ >= 0) controlsSetup->UnsubscribeClosed(closedSubscription_);
  closedSubscription_ = -1;
  if (callbackAfterClosed) {
    // Moved out and cleared before the call, because the callback may itself call
    // OpenControlsSetup and store a new one, which clearing afterwards would erase. The explicit
    // null is needed since a moved-from std::function has no defined content.
    auto fn = std::move(callbackAfterClosed);
    callbackAfterClosed = nullptr;
    fn();
  }
}
