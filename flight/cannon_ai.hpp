// CannonAI: the automatic gun turret of ground units, ships and the rear gunners of planes.
//
// A turret finds the nearest enemy in the target registry (air, ground or both, as its flags
// say) every 1.1 s while it has none, turns its turret about its own vertical axis and pitches
// its barrel toward it, and fires its Cannon at a point near the target once the barrel looks
// close enough at it. A fixed gun (`moveBarrel` false) never turns: it fires when its target
// happens to stand in front of the barrel. Targets below the turret's horizontal plane, behind
// it (`frontOnly`) or farther than 500 m are dropped and searched again.
//
// An anti-aircraft gun (`flak`) also throws flak bursts at its air target while that flies
// above 250 m within 1250 m: an effect near the plane, and 0.4 s later a hit of flakAdd + 1
// points by the message "HitNoArmor" when that same showing of the burst is still up and closer
// to the plane than `flakHitDist`. All flak guns of a scene together start at most one burst
// per 0.1 s, so a battery sounds like a battery and not like a swarm; a turning flak gun fires
// nothing else.
//
// On the plane the player flies, the rear-gun turrets leave their targets while the player
// mans them (rear-gun mode) and follow the chase camera instead; the player's trigger fires.
#pragma once

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

class Cannon;
class Hull;
namespace eng {
class Transform;
}

class CannonAI : public eng::Component {
  ENG_COMPONENT(CannonAI, eng::Component)
 public:
  static constexpr float kRange = 500;             // targets farther than this are dropped, m
  static constexpr float kSearchPeriod = 1.1f;     // seconds between two target searches
  static constexpr float kAimSpread = 15;          // shots go to a random point this close to the target, m
  static constexpr float kFlakMinHeight = 250;     // flak only at planes higher than this, m
  static constexpr float kFlakRange = 1250;        // and closer to the gun than this, m
  static constexpr float kFlakSpacing = 0.1f;      // seconds between two bursts of all flak guns
  static constexpr float kFlakLead = 90;           // a burst is aimed this far ahead of the plane, m
  static constexpr float kFlakSpread = 90;         // and lands within this distance of that point, m
  static constexpr float kFlakFuse = 0.4f;         // seconds from the burst to its hit test
  static constexpr float kPlayerAimDistance = 20;  // a manned turret aims this far along the view, m
  static constexpr float kPlayerTurnFactor = 5;    // and turns this much faster

  // ---- shared by every turret of the scene ----
  // Bursts closer than this to their plane hit it, m; set 5 s after a turret starts from the
  // weather's close clouds (cloudy skies spoil the aim).
  static inline int flakHitDist = 150;
  // Game time before which no flak burst may start anywhere.
  static inline float lastFlakTime = 0;
  static void resetStatics();

  // ---- set on the template ----
  eng::Ref<eng::SceneObject> turret;  // turns about its own vertical axis; none: the component's own object
  eng::Ref<eng::SceneObject> barrel;  // pitches; the gun's muzzle flashes move under it. None: the turret
  eng::Ref<Cannon> cannon;            // none: the Cannon on the same object
  float rSpeed = 180;                 // turning rate, degrees per second at full deflection
  float maxElevation = 45;            // degrees the barrel may rise
  bool flak = false;                  // throws flak bursts
  bool airTargets = true;
  bool groundTargets = true;
  bool moveBarrel = true;  // false: a fixed gun that never turns
  bool frontOnly = false;  // ignores targets behind the component's own forward direction

  // ---- run time ----
  eng::Ref<Hull> target;      // current target, or none
  eng::Ref<Hull> targetFlak;  // target of the flak bursts, or none
  eng::Ref<Hull> hull;        // the unit that carries the turret
  float elevation = 0;        // current barrel pitch, its local x angle; negative is up

  // An angle above 180 degrees as its negative equivalent (a - 360); others unchanged.
  [[nodiscard]] static float ClampAngle(float a);

  // One frame of fighting the current target: drop it when it is out of reach, else turn
  // toward it and fire when the barrel points at it.
  void AttackTarget();
  // One frame of a manned turret: turn toward the point the chase camera looks at.
  void AimToPlayerTarget();
  // The player mans this turret now (rear-gun mode on the flown plane).
  [[nodiscard]] bool ControlledByPlayer() const;
  // True once the per-frame steps were switched off for good (the home base).
  [[nodiscard]] bool switchedOff() const { return off_; }

  void awake() override;
  void start() override;
  void update() override;

 private:
  eng::Task startUp();
  eng::Task searchTargets();
  eng::Task flakBursts();
  void findParts();
  void searchOnce();
  void turn(eng::Vec3 aim, float factor, float minElevation, float maxElevationNow);
  void fireAt(const Hull& t);
  [[nodiscard]] eng::Transform& turretT() const;
  [[nodiscard]] eng::Transform& barrelT() const;
  bool off_ = false;
};
