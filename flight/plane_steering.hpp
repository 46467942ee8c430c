// PlaneSteering: the player controller of a flight, one component on the in-flight interface.
//
// It keeps the roster of planes the player may fly in this mission and which one is flown,
// switches steering on at the start of a flight for the input kind in use, hands control to
// another plane or ends the mission when the flown plane is lost, shows the plane counter and
// the out-of-ammunition hint, applies the mission-end hit points, and pauses on focus loss.
// Once per frame, in the late pass, it turns keys, mouse, pad, on-screen stick or device tilt
// into the flown plane's stick, applies the ground assists and climb clamps, and runs the weapon
// modes (bomb sight, rear guns, dive bombing, torpedo view) and the throttle and weapon commands.
// The flight step consumes the stick in its own pass, so input of one frame moves the plane in
// the next.
//
// Every other part of the game asks it which plane the player flies (GetPlane), whether a hull
// belongs to the player (IsPlayer) and where the player is (Pos); each static query answers
// none, zero or false while no instance exists.
//
// The in-flight buttons, texts and gauges (two layouts, mobile and PC) are set in the scene; it
// refreshes them (ammunition texts, the hull, acceleration and gun heat gauges, the objects that
// come and go with the weapon modes) and on desktop builds keeps the cursor and the buttons'
// colliders out of the way of mouse steering (plane_steering_ui.cpp).
//
// Aim assist: while the player holds the aim command, Aim() locks the enemy nearest the centre
// of the view, steers toward it, hands the guns a lead point and narrows the camera.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Collider;
class Material;
class Renderer;
}  // namespace eng
class AIPilot;
class BombBay;
class Cannon;
class Cannon20mm;
class Hull;
class PlaneBody;
class RocketBay;
class TorpedoBay;

class PlaneSteering : public eng::Component {
  ENG_COMPONENT(PlaneSteering, eng::Component)
 public:
  // The two layouts of the in-flight interface; per-layout arrays are indexed by it.
  enum class eUI : int { mobile = 0, PC = 1 };
  // A list of interface objects shown or hidden together with a weapon mode.
  struct ObjectGroup {
    std::vector<eng::Ref<eng::SceneObject>> arr;
    static void reflectStruct(eng::StructBuilder<ObjectGroup>& b) { b.field("arr", &ObjectGroup::arr); }
  };

  // An aim point whose y is at or below aimPosYmin means "none"; aimPosYnull is written to clear it.
  static constexpr float aimPosYmin = -10;
  static constexpr float aimPosYnull = -100;
  static constexpr int kRosterGrowth = 16;

  // ---- shared state ----
  static inline eng::Ref<PlaneSteering> instance;
  // The roster: none until the first AddPlane, then 16 slots, grown by 16 when full. Slots may
  // be empty and are reused; a destroyed plane's object reads as an empty slot.
  static inline std::optional<std::vector<eng::Ref<PlaneBody>>> planes;
  static inline eng::Ref<BombBay> bombBay;  // the flown plane's bomb bay, or none
  static inline bool steeringEnabled = false;
  static inline eng::Ref<Hull> aimTarget;  // the aim-assist target, or none
  // Aim assist: the reach of the target choice (m), the cone in which a ground target stays
  // locked and the guns may fire on their own, and the projectile speed used without a gun.
  static constexpr float kAimRange = 660;
  static constexpr float kAimCone = 0.86f;
  static constexpr float kAimDefaultShotSpeed = 1300;
  // Tilt calibration: accelerometer z at rest and whether one was taken (kept for the process).
  static inline float accZero = -0.7f;
  static inline bool changedAccZero = false;
  // Smoothed vertical stick of bomb mode (the bomb view tilts with it).
  static inline float bombViewY = 0;

  // ---- set in the scene ----
  eng::Ref<eng::SceneObject> ingameUI;             // root of the in-flight interface
  eng::Ref<eng::SceneObject> pausedMessage;        // shown when a controller is lost
  eng::Ref<eng::SceneObject> testModePauseButton;  // test-flight pause; hidden on creation
  // Per layout (index eUI), each two entries; a missing entry counts as absent.
  std::vector<eng::Ref<eng::SceneObject>> cannon20mmTexts, rocketTexts, bombTexts, planesTexts, torpedoTexts;
  std::vector<eng::Ref<eng::SceneObject>> bombModeButtons, backCannonsButtons, kamikazeButtons, gunButtons, aimButtons,
      accelerateButtons1, accelerateButtons2, missileViewButtons, planesListButtons, menuButtons;
  std::vector<eng::Ref<eng::Renderer>> gunTemps, accTemps, planeHPs;
  std::vector<ObjectGroup> hideInBombModes, showInBombModes, hideInBackCannonsModes, showInGunBackCannonsModes,
      showInMirrorBackCannonsModes, hideIfNoBackCannons;
  std::vector<eng::Ref<eng::SceneObject>> uiModeGroups;  // the two layout roots
  std::shared_ptr<eng::Material> bombModeMaterial_ON, backCannonsMaterial, mirrorMaterial;
  eng::Ref<eng::SceneObject> missileViewOffButton;
  std::vector<eng::Ref<eng::Collider>> inGameButtonsColliders;

  // ---- interface state (run time) ----
  eUI uiMode = eUI::mobile;
  std::shared_ptr<eng::Material> bombModeMaterial_OFF;
  bool cursorVisible = true;
  bool inGameButtonsCollidersEnabled = true;
  bool uiHidden = false;       // the developer tools hide the interface
  float showIngameUITime = 0;  // game time the interface last became visible, 0 while hidden
  bool menuButtonVisibleInPrevUpdate = false;

  // ---- flight (run time) ----
  eng::Ref<PlaneBody> plane;  // the flown plane, or none before the first SetPlane
  bool planeKamikaze = false;
  eng::Ref<Hull> hull;
  eng::Ref<Cannon20mm> cannon20mm;
  eng::Ref<RocketBay> rocketBay;
  eng::Ref<TorpedoBay> torpedoBay;
  bool haveBackCannons = false;
  float startTime = 0;  // game time of the first late pass without a fade-in; 0 until then
  float startTimeUnscaled = 0;
  float lastControllerFlyTime = 0;  // real time of the last controller stick movement
  bool lastJoystickConnected = false;
  bool inputFromController = false;  // the player steers with a controller
  bool waitForAccelerateToActivateSteering = false;
  bool waitForMouseInScreenCenterToActivateSteering = false;
  float timeScaleBeforeLostFocus = -1;  // -1: nothing saved
  float timeScaleBeforeSteamOverlay = -1;
  float lastTimeScale = 1;
  float lastOutOfAmmoCheckTime = 0, lastOutOfAmmoMsgTime = 0;
  bool displayedOutOfAmmoMsg = false;
  bool lostPlaneHandled = false;  // the failure sequence ran; it runs once per flight

  // ---- controls (run time) ----
  eng::Vec2 joystick{};
  eng::Vec2 aimJoystick{};
  float aimMul = 0;
  int aimMode = 0;  // frames left in which the aim target stays
  eng::Vec3 aimPos{0, aimPosYnull, 0};
  eng::Ref<PlaneBody> aimTargetPlane;  // the target's flight model when the target is a plane
  eng::Ref<Hull> lastAimTarget;        // the target of the previous selection
  float aimArea = 0.97f;               // cosine within which the lead point goes to the guns
  eng::Vec2 backCannonJoystick{};
  bool backCannonsTurningBack = false;
  float backCannonsTurningDir = 0.75f;
  eng::Vec3 inputAcceleration{};  // low-pass filtered accelerometer reading
  bool bomb = false;              // bomb sight
  bool backCannonsMode = false;   // rear guns, or the mirror on a plane without them
  bool diveMode = false;          // dive-bombing sight
  float accTime = 0;              // acceleration heat 0..1
  float lastAccTime = -1;         // game time of the last accelerate command
  bool autoStopAccelerate = false;
  int torpedoReady = -1;  // -1 not tested, 0 not ready, 1 ready
  bool tooHigh = false;
  int overWaterState = -1;  // -1 not tested, 0 over land, 1 over water
  float lastCheckTorpedoHTime = 0;

  // ---- static queries (none, zero or false without an instance) ----
  [[nodiscard]] static PlaneBody* GetPlane();
  [[nodiscard]] static Hull* GetHull();
  [[nodiscard]] static eng::Vec3 Pos();
  // The roster, or nullptr while it does not exist.
  [[nodiscard]] static std::vector<eng::Ref<PlaneBody>>* GetPlanes();
  // True when the roster holds the PlaneBody on h's object (destroyed planes included); false for
  // a hull without a PlaneBody, so empty slots never match.
  [[nodiscard]] static bool IsPlayer(const Hull* h);
  [[nodiscard]] static bool IsBombMode();
  [[nodiscard]] static bool IsInBackCannonsMode();
  [[nodiscard]] static bool IsDiveMode();
  [[nodiscard]] static bool IsAiming();
  [[nodiscard]] static bool IsInputFromController();
  [[nodiscard]] static eng::Vec2 GetBackCannonJoystick();
  // A turret leaves aiming and firing to the player: true only in rear-gun mode when the
  // turret's gun belongs to the flown plane's hull and is one of its rear guns.
  [[nodiscard]] static bool IsAICannonControlledByPlayer(const Cannon* turretGun);
  // Controller shortcut labels may show: no accelerometer, the editor, or steering by controller.
  [[nodiscard]] static bool CanShowControlsHelpers();

  // ---- roster ----
  static void AddPlane(PlaneBody* p);
  static void SetPlane(PlaneBody* p);
  // Mission-end hit points of planes damaged by more than 25 %, or the reputation bonus.
  static void ApplyPlanesHP();
  void NextPlane(bool checkDist);
  [[nodiscard]] PlaneBody* GetNextPlane(bool checkDist = true) const;
  void CheckOutOfBombsMsg();
  void OnFlyReload(AIPilot* pilot);

  // ---- platform notifications and the test pause ----
  void OnApplicationFocus(bool hasFocus);
  void OnApplicationPause(bool pauseStatus);
  void OnSteamOverlayActivated(bool pause);
  void OnTestModePause();

  // ---- commands (touch buttons through the scene; controller actions from the late pass) ----
  void Accelerate();
  void Brake();
  void BrakeBack();
  void ShootGun();
  void Shoot20mm();
  void LaunchRocket();
  void DropBomb();
  void DropTorpedo();
  void SwitchGunBomb();
  void SetBombMode(bool b);
  void BombModeOff();
  void SwitchBackCannons();
  void SetBackCannonsMode(bool b);
  void BackCannonsOff();
  void DiveModeOn();
  void DiveModeOff();
  void CheckDiveMode();
  void CallibrateAccelerometer();
  // One aim-assist step, called every frame while the aim command is held: a new target when
  // the command was not held in the last two frames, then the lead point in aimPos, the stick in
  // aimJoystick and a narrower camera. The late pass blends the stick in and drops the target
  // two frames after the last call. Nothing in hardcore mode; bomb mode only narrows the camera.
  void Aim();
  // The enemy nearest the centre of the view within kAimRange (with the registry's wider reach
  // in the first missions), or none; none without a flown plane or a camera, and in rear-gun
  // mode on a plane without a first rear gun.
  [[nodiscard]] Hull* CalcAimTarget() const;

  // ---- in-flight display ----
  // Texts and buttons for the flown plane: counts left (hidden at 0), the bomb-mode, kamikaze
  // and gun buttons, the rear-gun button's look (rear guns or mirror), the text transparency.
  static void UpdateAmmoTexts();
  void SetUIMode(eUI mode);
  void RefreshTextTransparency();
  void UnPause();
  void UpdateLockedMouse();
  void UpdateCursorVisible();
  void UpdateEnabledInGameColliders();
  [[nodiscard]] static bool AreInGameButtonsCollidersEnabled();
  void AfterControlsSetupClosed();

  // The active layout's entry of a per-layout array (nullptr when absent).
  [[nodiscard]] eng::SceneObject* ofLayout(const std::vector<eng::Ref<eng::SceneObject>>& arr) const;
  [[nodiscard]] eng::Renderer* gaugeOfLayout(const std::vector<eng::Ref<eng::Renderer>>& arr) const;

  // Back to the program-start state of the shared fields (tests).
  static void resetStatics();

  void awake() override;
  void start() override;
  void lateUpdate() override;
  void onDestroy() override;
  void onApplicationFocus(bool focused) override { OnApplicationFocus(focused); }
  void onApplicationPause(bool paused) override { OnApplicationPause(paused); }

 private:
  eng::Task startupTask();
  eng::Task countPlanesTask();
  eng::Task checkDeadPlaneTask();
  // The command table of the late pass (controller actions).
  void controllerCommands();
  // Steps 15 to 25 of the late pass: the stick of a live plane at full time scale.
  void steer(PlaneBody& p, float dt);
  void readDeviceInput(float dt);
  void turnBackAtEdge(const PlaneBody& p);
  void handOver(PlaneBody& p);
  void checkTorpedo(PlaneBody& p);
  void activateSteering();
  // The objects of the bomb-mode groups and the bomb button's look follow `bomb`; those of the
  // rear-gun groups follow `backCannonsMode` and whether the plane has rear guns.
  void applyBombModeGroups();
  void applyBackCannonsGroups();
  // The three gauges of the active layout; dt > 0 also cools the acceleration heat.
  void updateGauges(float dt);
  // Desktop layout: the aim button shows while there is something to aim at.
  void updateAimButton();
  void releaseCursor();
  [[nodiscard]] bool visible(const std::vector<eng::Ref<eng::SceneObject>>& arr) const;
  [[nodiscard]] bool playable(const PlaneBody& p, bool checkDist) const;
  float lastAccelerateCallTime_ = -1;  // game time of the last Accelerate call (once per instant)
};

ENG_ENUM_NAMES(PlaneSteering::eUI, {"mobile", 0}, {"PC", 1});
