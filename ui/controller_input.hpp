// ControllerInput: the one place the game reads gamepads, keyboard and mouse.
//
// Everything else asks it for named actions (eAction), the fly vector, the interface's
// navigation stick and buttons, the base-camera stick and the text or glyph of the control bound
// to an action. It also keeps the JoystickUI flag (gamepad activity newer than the latest
// pointer click), plays rumble for in-flight events and opens the remapping screen.
//
// It is a singleton scene object made on first use from the template "INPUT/ControllerInput".
// Two frames after it starts it binds to input player 0; until then every query answers false,
// an empty text or (0, 0). All timers run on unscaled time, so pause does not stop them.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/input/input_actions.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Font;
}

class ControlsSetup;

class ControllerInput : public eng::Component {
  ENG_COMPONENT(ControllerInput, eng::Component)
 public:
  // The actions of the action map; scenes store shortcuts by these numbers, so they never change.
  enum class eAction {
    none = 0,
    FlyHorizontal = 1,
    FlyVertical = 2,
    Accelerate = 3,
    _LookBack_unused = 4,
    Aim = 5,
    ShootPrimary = 6,
    _Shoot20mm_unused = 7,
    SwitchGunBomb = 8,
    _LaunchRocket_unused = 9,
    _DropTorpedo_unused = 10,
    _MissileView_unused = 11,
    PlanesList = 12,
    NextPlane = 13,
    Pause = 14,
    Menu = 15,
    SwitchBackCannons = 16,
    UI_Selection_AxisX = 17,
    UI_Selection_AxisY = 18,
    UI_Selection_Up = 19,
    UI_Selection_Down = 20,
    UI_Selection_Left = 21,
    UI_Selection_Right = 22,
    UI_Action_OK = 23,
    UI_Action_Cancel = 24,
    UI_Action_Context1 = 25,
    UI_Action_Context2 = 26,
    UI_Action_Context3 = 27,
    UI_Action_Context4 = 28,
    UI_Action_Prev = 29,
    UI_Action_Next = 30,
    UI_BaseCamera_AxisX = 31,
    UI_BaseCamera_AxisY = 32,
    UI_BaseCamera_Zoom = 33,
  };
  static constexpr int kActionCount = 34;
  // The member name of an action, as the action map knows it; empty outside 0..33.
  [[nodiscard]] static std::string_view ActionName(eAction action);

  enum class eFlyInput { Joystick, Mouse, VJ, Accelerometer };

  static constexpr std::string_view kTemplate = "INPUT/ControllerInput";
  // Plain-preferences key of the player's remaps (JSON written by InputPlayer::remapsText).
  static constexpr std::string_view kRemapsKey = "ControllerInput_Remaps";

  // The game's action map, used when the template's own is missing or unreadable.
  static constexpr std::string_view kDefaultActionMap = "INPUT/ActionMap";

  // ---- content settings ----
  std::string actionMapPath = std::string(kDefaultActionMap);  // text resource with the action map

  // ---- state ----
  bool isEnabled = true;
  bool startedDelayed = false;
  std::shared_ptr<eng::InputPlayer> rplayer;  // null until bound
  eng::Ref<ControlsSetup> controlsSetup;      // null when the scene has none
  int sceneLoadedSubscription_ = -1;
  std::shared_ptr<std::vector<std::pair<std::string, std::string>>> langDataOrg;
  bool useMouseInput = false;
  float nextCheckRestoreMouseInput = 0;  // unscaled seconds
  std::function<void()> callbackAfterClosed;
  float lastJoyInputTime = 0;  // unscaled seconds
  bool uiInputFromJoystick = false;
  bool lastHaveAttachedJoystick = false;

  // ---- rumble table (level 0..1, motor index, seconds) ----
  static inline float hitVibrationLevel = 0.8f;
  static inline int hitVibrationMotorIndex = 0;
  static inline float hitVibrationTime = 0.2f;
  static inline float shoot20mmVibrationLevel = 0.5f;
  static inline int shoot20mmVibrationMotorIndex = 1;
  static inline float shoot20mmVibrationTime = 0.1f;
  static inline float bombVibrationLevel = 1.0f;
  static inline int bombVibrationMotorIndex = 1;
  static inline float bombVibrationTime = 0.2f;
  static inline float rocketVibrationLevel = 1.0f;
  static inline int rocketVibrationMotorIndex = 1;
  static inline float rocketVibrationTime = 0.2f;
  static inline float torpedoVibrationLevel = 1.0f;
  static inline int torpedoVibrationMotorIndex = 1;
  static inline float torpedoVibrationTime = 0.2f;
  static inline int playerId = 0;
  static inline eng::Ref<ControllerInput> instance;

  // ---- life and state ----
  // Makes the service from the template when there is none.
  static void ForceCreate();
  // An instance exists and is bound to the input player.
  [[nodiscard]] static bool IsCreated();
  static void SetEnabled(bool enabled);
  // Does not create.
  [[nodiscard]] static bool HaveAttachedJoystick();
  [[nodiscard]] static bool HaveAttachedMouse();
  [[nodiscard]] static bool HaveAttachedMouseWithMappedFlySteering();
  [[nodiscard]] static bool HaveAttachedJoystickWithMappedFlySteering();
  [[nodiscard]] static bool HaveAttachedJoystickSupportingVibration();
  // The JoystickUI flag; does not create.
  [[nodiscard]] static bool HaveUIInputFromJoystick();

  // ---- actions ----
  [[nodiscard]] static bool GetActionHold(eAction action, bool checkControlsSetupOpen);
  [[nodiscard]] static bool GetActionDown(eAction action, bool checkControlsSetupOpen);
  [[nodiscard]] static bool GetUIActionHold(eAction action, bool checkControlsSetupOpen);
  [[nodiscard]] static bool GetUIActionDown(eAction action, bool checkControlsSetupOpen);
  [[nodiscard]] static bool GetAccelerate();
  [[nodiscard]] static bool GetAim();
  [[nodiscard]] static bool GetShootPrimary();
  [[nodiscard]] static bool GetShoot20mm() { return false; }
  [[nodiscard]] static bool GetSwitchGunBomb();
  [[nodiscard]] static bool GetLaunchRocket() { return false; }
  [[nodiscard]] static bool GetDropTorpedo() { return false; }
  [[nodiscard]] static bool GetMissileView() { return false; }
  [[nodiscard]] static bool GetPlanesList();
  [[nodiscard]] static bool GetNextPlane();
  [[nodiscard]] static bool GetPause();
  // Menu pressed, or on PC builds the back key when Menu has no keyboard binding.
  [[nodiscard]] static bool GetMenu();
  [[nodiscard]] static bool GetSwitchBackCannons();
  [[nodiscard]] static bool GetUISelectionUp(bool checkControlsSetupOpen);
  [[nodiscard]] static bool GetUISelectionHoldUp(bool checkControlsSetupOpen);
  [[nodiscard]] static bool GetUISelectionDown(bool checkControlsSetupOpen);
  [[nodiscard]] static bool GetUISelectionHoldDown(bool checkControlsSetupOpen);
  [[nodiscard]] static bool GetUISelectionLeft(bool checkControlsSetupOpen);
  [[nodiscard]] static bool GetUISelectionHoldLeft(bool checkControlsSetupOpen);
  [[nodiscard]] static bool GetUISelectionRight(bool checkControlsSetupOpen);
  [[nodiscard]] static bool GetUISelectionHoldRight(bool checkControlsSetupOpen);
  [[nodiscard]] static bool GetUIActionOK(bool checkControlsSetupOpen);
  [[nodiscard]] static bool GetUIActionCancel(bool checkControlsSetupOpen);
  [[nodiscard]] static bool GetUIActionContext1();
  [[nodiscard]] static bool GetUIActionContext2();
  [[nodiscard]] static bool GetUIActionContext3();
  [[nodiscard]] static bool GetUIActionContext4();
  [[nodiscard]] static bool GetUIActionPrev();
  [[nodiscard]] static bool GetUIActionNext();
  [[nodiscard]] static bool GetUIBaseCameraZoom();
  // Steering, each axis -1..1 (see the fly-vector rules in the .cpp).
  [[nodiscard]] static eng::Vec2 GetFlyVector();
  [[nodiscard]] static eng::Vec2 GetUISelectionVector(bool checkControlsSetupOpen);
  [[nodiscard]] static eng::Vec2 GetUIBaseCameraVector();

  // ---- steering reports at mission start ----
  static void OnStartMissionWithJoystickFlyInput();
  static void OnStartMissionWithVJFlyInput();
  static void OnStartMissionWithAccelerometerFlyInput();
  static void OnStartMissionWithMouseFlyInput();

  // ---- rumble ----
  static void StartVibration(int motorIndex, float level, float time);
  static void OnPlaneHit();
  static void OnPlaneShoot() {}
  static void OnPlaneShoot20mm();
  static void OnPlaneDropBomb();
  static void OnPlaneLaunchRocket();
  static void OnPlaneDropTorpedo();

  // ---- texts and the remapping screen ----
  // The glyph (font and one character) or key text of the control shown for the action.
  [[nodiscard]] static bool GetActionControlText(eAction action, std::shared_ptr<eng::Font>& glyphFont,
                                                 std::string& text);
  [[nodiscard]] static std::string TranslateControlKeyName(std::string_view keyname);
  // Opens the remapping screen; `callbackAfterClosed` runs once when it closes.
  [[nodiscard]] static bool OpenControlsSetup(std::function<void()> callbackAfterClosed);
  static void OnChangedLanguage();

  // Back to the program-start state (tests).
  static void resetStatics();

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;
  // The binding step (run by the start task two frames after start): player, remapping screen,
  // translations, JoystickUI and mouse steering. It always binds: an action map that is
  // missing or unreadable falls back to kDefaultActionMap, and stored remaps that cannot be
  // read are reported, left out and written back without them.
  void BindNow();

 private:
  static ControllerInput* Created();
  [[nodiscard]] bool ready() const { return isEnabled && rplayer != nullptr; }
  [[nodiscard]] bool setupOpen() const;
  [[nodiscard]] bool joystickSource(eAction action) const;
  [[nodiscard]] bool mappedOnAxis(eng::InputControllerType type) const;
  void stampJoy();
  void UpdateLocalization();
  void OnControlsSetupClosed();
  // The player's index of an action (-1 when its map lacks the name).
  [[nodiscard]] int idx(eAction a) const {
    const int i = static_cast<int>(a);
    return i >= 0 && i < kActionCount ? actionIndex_[static_cast<std::size_t>(i)] : -1;
  }
  std::array<int, kActionCount> actionIndex_{};
  int closedSubscription_ = -1;
};
