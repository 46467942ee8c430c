// AIPilot: the computer pilot every plane template carries. It flies the plane whenever the
// player does not (enemies and the player's own wingmen) and holds the state behind the
// wingman orders: which kinds of target it may attack, flying back to reload, flying home.
//
// Once per frame, in the ordinary pass, it chooses one manoeuvre (pull up from the ground, turn
// back into the battle area, break away from an attacker, evade after a hit, bomb run, ground
// strafing, dog-fight pursuit, or cruise) and writes the plane's stick through a rate-limited
// filter; the flight step consumes it in the same or the next frame. A slow timed task picks
// the target from the target registry every 3 s. The per-frame step is arithmetic on the
// plane's own transform; the only scene query it makes is the ground ray, at most every 0.3 s.
//
// The player's own planes carry crews whose skills are copied in at spawn ("ApplyPilots"): the
// best pilot aims better and makes enemies break away, a gunner strikes an enemy plane now and
// then on its own, a bombardier adds a bomb of his own to a bomb run. A wingman sent to reload
// comes back after a fixed time with full stores; one sent home (by order or after a heavy hit)
// is immune and out of the fight for good.
#pragma once

#include "engine/math/vec.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

class BombBay;
class Cannon20mm;
class Hull;
class PlaneBody;
class PlayerPlane;
class RocketBay;
class TorpedoBay;

// The role a template gives its pilot.
enum class eAI : int { none = 0, fighter = 1, bomber = 2, zeppelin = 3, torpedoBomber = 4, rocketBomber = 5 };
ENG_ENUM_NAMES(eAI, {"none", 0}, {"fighter", 1}, {"bomber", 2}, {"zeppelin", 3}, {"torpedoBomber", 4},
               {"rocketBomber", 5});

class AIPilot : public eng::Component {
  ENG_COMPONENT(AIPilot, eng::Component)
 public:
  // A plane may be taken over only within this distance of the world origin (m).
  static constexpr float kPlayableDistance = 4000;
  // Seconds a reload flight lasts.
  static constexpr int maxFlyReloadTime = 90;
  // Radius of the battle area around the world origin (m); beyond it a pilot turns back.
  static constexpr float kBattleRadius = 1500;
  // An aim point with this y tells the gun to fire along its barrel.
  static constexpr eng::Vec3 kNoAimPos{0, -150, 0};

  // Physics masks of the layers "Ground", "Hull" and both, filled by InitiateLayerMasks.
  static inline eng::LayerMask groundLayerMask{};
  static inline eng::LayerMask hullLayerMask{};
  static inline eng::LayerMask hullGroundLayerMask{};

  // ---- set on the template ----
  // The role. Named aiType here and in content: a component's type() and a file's "type" key
  // already name the component class.
  eAI aiType = eAI::none;
  eng::Ref<PlaneBody> plane;  // found on creation when not set

  // ---- run time ----
  eng::Ref<Hull> hull;
  eng::Ref<BombBay> bombBay;
  eng::Ref<TorpedoBay> torpedoBay;
  eng::Ref<RocketBay> rocketBay;
  eng::Ref<Cannon20mm> c20mm;
  bool attackPlanes = false, attackVehicles = false, attackStructures = false;
  bool isPlayerTeam = false;
  bool flyHome = false;    // sent home for good; its hull is immune
  bool flyReload = false;  // flying back to reload
  int flyReloadTime = -1;  // whole seconds of game time when the reload flight began
  int pilotLevel = 0, bombardierLevel = 0, gunnerLevel = 0;
  float bombardierTime = 0;  // earliest next bombardier help

  eng::Ref<Hull> target;  // current target, or none
  float setTargetTime = 0;
  eng::Ref<PlaneBody> targetPlane;  // the target's plane, or none
  int state = 0;                    // manoeuvre phase: 0 attack run, 1 break-off
  bool flyUp = false;               // ground-avoidance climb in progress
  float lastCheckGroundTime = 0;
  eng::Vec2 myJoystick;   // the filtered stick
  float evasiveTime = 0;  // evasion lasts until this time
  int evasiveDir = 1;     // stick x during evasion
  eng::Ref<eng::SceneObject> planeToAvoid;
  float avoidTime = 0;            // break-away lasts until this time
  float bombDist = 0;             // release distance of the current bomb run; negative when there is none
  bool disableCheckBack = false;  // skip the next area check (bomb runs)

  // False while flying to reload or sent home; with checkDist also false beyond 4000 m of the
  // world origin.
  [[nodiscard]] bool CanBePlayedByPlayer(bool checkDist) const;
  // A store of the plane (torpedo, rocket or bomb bay, 20 mm gun) is empty and refillable.
  [[nodiscard]] bool CanReload() const;
  // The bomb bay carries a bomb load at all.
  [[nodiscard]] bool HasMaxBombs() const;
  // Starts a reload flight (once) and re-arms the player's out-of-ammunition hint.
  void FlyReload();
  // Sends the plane home for good: immune hull, no attack orders.
  void FlyHome();
  // "SetPlayerTeam".
  void SetPlayerTeam() { isPlayerTeam = true; }
  // "SetAce": a top pilot.
  void SetAce() { pilotLevel = 5; }
  // "ApplyPilots": the best level of the seated pilots in each skill (flying: fighter or bomber
  // by the role), the gunner and pilot tasks, less flak for a well-flown bomber; ground attack
  // starts switched off. Without a record the levels are 0. A plane takes its crew once: a
  // later record is ignored, so tasks and the flak bonus never stack.
  void ApplyPilots(PlayerPlane* pp);

  // ---- combat ----
  // Drops the old target's attacker count, takes h (none clears) and counts itself on it.
  void SetTarget(Hull* h);
  // "WasHit": the own hull took an armour-respecting hit (before its damage is counted): a
  // wingman of the player already past 70 % damage flies home, and the pilot starts (or keeps)
  // evading.
  void WasHit();
  // "AvoidThisPlane": break away from that plane for 2.5 s (zeppelins do not).
  void AvoidThisPlane(eng::SceneObject* go);
  // The main gun fires at aimPos (kNoAimPos: along the barrel).
  bool Shoot(eng::Vec3 aimPos);
  // Where to aim at the target: its lead point, moved sideways by a random whole number of
  // metres that shrinks with the pilot's level (none for an ace).
  [[nodiscard]] eng::Vec3 GetAimPos() const;
  // A ray of one second of flight along where the nose will point a third of a second later
  // meets the ground.
  [[nodiscard]] bool IsGroundAhead() const;

  // ---- manoeuvres of the per-frame step ----
  void StepCheckGround();
  void FlyUp();
  // Beyond the battle area: turns back (true) unless already heading home; the target is lost.
  bool CheckBack();
  void AvoidPlane();
  void Evasive();
  void BombTarget();
  void AttackGroundTarget();
  void AttackAirTarget();
  // The pilot's stick through the rate filter into the plane.
  void SetJoystick(float x, float y);

  static void resetStatics();

  void awake() override;
  void start() override;
  void update() override;
  void onDisable() override { SetTarget(nullptr); }
  void onDestroy() override { SetTarget(nullptr); }

 private:
  eng::Task searchTargets();
  void chooseTarget(Hull& own);
  [[nodiscard]] bool flownByPlayer() const;
  // The bombardier's own bomb on the target after a release, at most every 30 - 5 x level s.
  void StartBombardierHelp();
  eng::Task bombardierHelp();
  // Every 10 - level s an enemy plane takes a gunner's hit, unless the player aims at it.
  eng::Task gunnerTask();
  // Every 5 s a target plane within 600 m is made to break away.
  eng::Task pilotTask();
  // Ends a reload flight that has lasted long enough: back toward the centre, stores full.
  void StepFlyReload();
  void refill();
  // The heavy-hit fly-home of a friendly plane.
  void checkAutoFlyHome();
  bool crewApplied_ = false;
};

// Fills the shared layer masks of AIPilot by layer name once, when it is created. One sits in
// every flight scene.
class InitiateLayerMasks : public eng::Component {
  ENG_COMPONENT(InitiateLayerMasks, eng::Component)
 public:
  static void Fill();
  void awake() override { Fill(); }
};
