// A plane: its data sheet (the `PlaneBody` values a plane template sets and the figures derived
// from them that the hangar, the shop and the career ask for), the upgrades applied when the
// player's plane is spawned, and the arcade flight model that moves every plane in a mission.
//
// Every data-sheet query works on a template object as well as on a live plane, so screens read
// a plane's sheet without creating it. The flight model is not a physics simulation: the plane
// keeps a scalar speed along its nose, and a two-axis stick plus a throttle change its pitch,
// heading, bank and speed by fixed rules. Angles are degrees (positive pitch lowers the nose,
// positive heading turns clockwise seen from above), distances metres, speeds m/s.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pilot.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "flight/fx_manager.hpp"

class Cannon;
class Hull;
namespace eng {
class Texture2D;
}
class PlayerPlane;
class PlaneSmoke;
namespace eng {
class AudioSource;
class Collider;
}  // namespace eng

class PlaneBody : public eng::Component {
  ENG_COMPONENT(PlaneBody, eng::Component)
 public:
  // ---- data sheet, set on the template ----
  std::string myName = "tSpitfire";    // translation key of the name; + "_D" the description, + "_S" the short name
  int price = 1000;                    // shop price in gold
  int overdrive = 4;                   // boost endurance in seconds
  bool blockFrontDecal = false;        // the livery screen offers no front decal
  bool blockSideDecal = false;         // ... no side decal
  std::vector<ePilotSkill> pilotType;  // one entry per crew seat: the skill that seat needs
  eng::Ref<Cannon> cannon;             // the main forward gun group, or none
  std::vector<eng::Ref<Cannon>> backCannons;          // rear guns, possibly none
  int maxSpeed_kmh = 170;                             // top speed for the data sheet, km/h
  float climbing_ms = 5;                              // climb rate for the data sheet, m/s
  int turnSpeed = 2;                                  // turn rate factor; 1 gives a plane that never banks
  float rollSpeed = 7;                                // bank responsiveness; recomputed on the second frame
  float zoom = 12;                                    // chase-camera distance, m
  eng::Ref<eng::SceneObject> mainBone;                // parent of the moving parts
  std::vector<eng::Ref<eng::SceneObject>> wheels;     // hidden during missions
  std::vector<eng::Ref<eng::SceneObject>> flyWare;    // hidden outside missions
  std::vector<eng::Ref<eng::SceneObject>> rotorFast;  // blurred propeller discs, at most 4
  eFX explHit = eFX::none;                            // effect when destroyed in the air
  eFX explGround = eFX::none;                         // effect when crashing into the ground
  // Top speed in m/s. A live plane derives it from maxSpeed_kmh when it is created; a template
  // keeps the value it stores, which is what the sortie fuel of an unbuilt plane uses.
  int maxSpeed = 100;

  // ---- flight state (run time) ----
  float climbAngle = 30;                   // steepest climb the player may hold, derived on creation
  float climbAngleAI = 30;                 // steepest climb a computer pilot may hold
  float speed = 0;                         // airspeed along the nose
  float pitch = 0, heading = 0, roll = 0;  // attitude; roll is the internal bank state
  float trottle = 1;                       // current throttle (1 cruise)
  float newTrottle = 1;                    // requested throttle, decays back to 1
  float turnMul = 5;                       // turn-rate multiplier, relaxes toward 5
  eng::Vec2 joystick;                      // stick for this frame, consumed by the step
  eng::Vec2 changeDir;                     // this frame's pitch rate and heading rate, deg/s
  eng::Ref<eng::SceneObject> rollNode;     // child created on the first frame that shows the bank
  bool dead = false;                       // falling after destruction
  bool kamikaze = false;                   // explodes on contact
  bool smoking = false;                    // the damage smoke has started
  eng::Ref<PlaneSmoke> smoke;              // smoke slot, filled by the engine anchor itself
  eng::Ref<Hull> hull;                     // set when the plane joins the player's team
  PlayerPlane* playerPlane = nullptr;  // owned record it was spawned from (not owned), or none; gets the mission's HP
  int cannonShootsThisStep = 0;        // gun sounds started in the current frame
  float lastGetHTime = -1, lastGetH = 0;                    // cache of the height probe
  float timeTree = 0;                                       // next time the tree test may run
  std::array<eng::Ref<eng::SceneObject>, 2> steer, steerV;  // rudders, elevators
  eng::Ref<eng::SceneObject> steerL, steerR, flapL, flapR;  // ailerons, flaps
  std::array<eng::Ref<eng::SceneObject>, 4> rotor;          // propellers

  // ---- presentation (shows or sounds the plane, never changes the flight) ----
  std::shared_ptr<eng::Texture2D> shadow;  // top-view picture the flight and hangar shadows show
  float shAngle = 0, svAngle = 0;          // current rudder and elevator angles
  eng::Ref<eng::AudioSource> audios;       // the engine sound (found on the object when it wakes)
  bool audioIdleStarted = false;           // the engine sound has faded in
  // Debug switch: every plane swings its moving parts through their whole range.
  static inline bool testBones = false;

  // ---- statics ----
  static constexpr float maxH = 1000;  // ceiling, m
  // A mission is running: planes fly only then (set by the mission runtime; outside a mission
  // a plane stands in its hangar pose).
  static inline bool missionOn = false;
  // The plane the player flies now, set by the player controls; none outside a flight.
  static inline eng::Ref<PlaneBody> flownPlane;
  // Shows an effect kind at a world point moving with a velocity (m/s); installed by the
  // effect pool. Without it effects are skipped.
  using EffectFn = std::function<void(eFX kind, eng::Vec3 at, eng::Vec3 velocity)>;
  static inline EffectFn playEffect;
  // Clears the statics above so tests do not depend on their order.
  static void resetStatics();
  // "Planes/<id>" when id names a plane template of the built-in catalogue; none for anything
  // else (ids come from saves and user campaigns, so they must not steer the path).
  [[nodiscard]] static std::optional<std::string> TemplatePath(std::string_view id);

  // ---- data sheet ----
  // The translation of myName (the key itself when it has none).
  [[nodiscard]] std::string GetPlaneName() const;
  // The translation of myName + "_S" when the table has that key, else GetPlaneName().
  [[nodiscard]] std::string GetPlaneNameShort() const;
  // The picture "PLANE_PICTURES/<object name without "(Clone)">", or none when missing.
  [[nodiscard]] std::shared_ptr<eng::Texture2D> GetPicture() const;
  // Price in gold: `price` in the advanced mode, rounded down to a multiple of 10 in the basic.
  [[nodiscard]] int GetPrice() const;
  // Fuel one sortie takes, from climb, top speed, full hit points and the stores and guns the
  // plane holds now (on a template: its stored values). The loadout id does not enter it.
  [[nodiscard]] int GetFuel(int loadoutID) const;
  // A main forward gun exists.
  [[nodiscard]] bool HasCannon() const;
  // The rear-gun list has an entry.
  [[nodiscard]] bool HaveBackCannons() const { return !backCannons.empty(); }
  [[nodiscard]] const PlayerPlane* GetPlayerPlane() const { return playerPlane; }
  [[nodiscard]] bool IsKamikaze() const { return kamikaze; }
  // The first rear gun, or none.
  [[nodiscard]] Cannon* GetBackCannonAimingAtTarget(const Hull* h) const;
  // The main gun fires at a world point (y of -10 or less: along the muzzle); true when a shot
  // left, false also without a main gun.
  bool Shoot(eng::Vec3 aimPos);
  // As above, the shot homing on h when h is given (the gun keeps it for its next shot only).
  bool Shoot(eng::Vec3 aimPos, Hull* h);
  // The main gun fires along its muzzle.
  bool Shoot();
  // Every rear gun fires at a world point; true when one fired.
  bool ShootBackCannons(eng::Vec3 point);
  // At most two gun sounds start per plane and frame.
  [[nodiscard]] bool CanPlayCannonShoot() const { return cannonShootsThisStep < 2; }
  void OnPlayCannonShoot() { ++cannonShootsThisStep; }

  // ---- spawn messages ----
  // "SetPlayerPlane": remembers the owned record and applies its upgrades, once per plane.
  void SetPlayerPlane(PlayerPlane& p);
  // The owned record's upgrades (engine power, cooling, handling, armour, ammunition, gun
  // cooling) and its bomb loadout. Runs once; a second call changes nothing.
  void ApplyUpgrades();
  // "AllUpgrades": the full set for token planes without an owned record. Runs once.
  void AllUpgrades();
  // "SetKamikaze": the plane explodes on contact and wears the kamikaze livery.
  void SetKamikaze();
  // "SetHeading": heading in degrees.
  void SetHeading(float h);
  // Starts the damage smoke (once).
  void Smoke();
  // Loss sequence, started when the hull is destroyed; runs to its end at once. Air explosion
  // (not for a kamikaze), fire smoke, `dead`; then a kamikaze detonates and is removed, and any
  // other plane hands over to its wreck model (and is removed) or, without one, keeps falling
  // until it crashes. A second call does nothing.
  void Dead();

  // ---- flight ----
  // Stick from a computer pilot, with its climb and ceiling limits.
  void SetJoystick(float x, float y);
  // Stick with the player's limits.
  void SetJoystickPlayer(float x, float y);
  // Requested throttle, clamped to 0.4 .. 2; SetMinTrottle only lowers the request. These, the
  // stick and SetHeading ignore numbers that are not finite (one warning per operation).
  void SetTrottle(float t);
  void SetMinTrottle(float t);
  [[nodiscard]] float GetTrottle() const { return trottle; }
  [[nodiscard]] float GetPitch() const { return pitch; }
  // Turn-rate multiplier 5a for a while; it relaxes back to 5.
  void SlowTurn(float a) { turnMul = 5.0f * a; }
  // Height above the ground below, m (2000 when there is none within 2000 m); probed at most
  // every 0.1 s.
  [[nodiscard]] float GetH();
  void ResetGetH() { lastGetHTime = -1; }
  // "<km/h> km/h\n<height> m", whole numbers (truncated; a value that is not finite shows 0).
  [[nodiscard]] std::string GetSpeedHeightText();
  // Chase-camera distance, longer while boosting.
  [[nodiscard]] float GetZoome() const;
  [[nodiscard]] bool IsAlive() const { return !dead; }

  // ---- presentation ----
  // Control surfaces follow this frame's stick and bank: called every frame for the plane the
  // player flies, before its stick is consumed. The rudder and elevator ease toward the stick;
  // flaps and ailerons take the bank (clamped to 30 degrees) at once.
  void MoveFlaps();
  // Engine pitch and volume: pitch clamp(speed / maxSpeed, 0.9, 1.3), volume the battle-volume
  // setting x 0.45 x mul. With that setting at 0.1 or less, or the game running at half speed or
  // slower, the sound stops instead. Nothing without an audio source or for a dead plane.
  void AudioPitch(float mul);
  // Swings every moving part through its range (runs every frame while testBones is on).
  void TestBones();
  // Crash: effect, the smoke detaches, then the plane object is removed. A kamikaze given a
  // collider detonates.
  void Bum(eng::Collider* collider);
  // Kamikaze detonation on `collider`: the own hull drops to 0 HP without reports.
  void ExplodeKamikaze(eng::Collider* collider);

  void awake() override;
  void start() override;
  void update() override;
  void lateUpdate() override { cannonShootsThisStep = 0; }

 private:
  eng::Task startupTask();
  // The engine-sound task, started on the plane's first frame: waits for the screen fade-in,
  // fades the sound in over one second during a mission, then keeps it current every 2 s.
  eng::Task AudioIdle();
  void contactChecks(float dt);
  void rotate(float dt);
  [[nodiscard]] bool fallDown(float dt);
  void show(eFX kind, eng::Vec3 at, eng::Vec3 velocity) const;
  bool upgraded_ = false;
};
