// Guns: the machine gun `Cannon`, which fires in series and overheats, the 20 mm `Cannon20mm`,
// which has a limited count of rounds, and `BarrelFireRotator`, the muzzle flash they show.
//
// A gun never decides when to fire: the player's controls, the computer pilots and the turrets
// call its Shoot operations as often as they like, and the gun applies its own rate, heat and
// ammunition rules. A shot takes a projectile from the projectile pool, aims it, shows the
// muzzle flash for a moment and keeps the gun's looped firing sound going. Guns farther than
// 1500 m from the viewpoint fire nothing (distant battles make no projectiles), but their
// timing runs on as if they had fired.
//
// The muzzle-flash objects (`barrel`) are children of the gun placed by the template; the
// first one is also the muzzle every projectile leaves from. A gun without one fires from its
// own object and shows no flash; the content check rejects such a gun.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "flight/missile_kinds.hpp"

class Hull;
class PlaneBody;
namespace eng {
class AudioSource;
class Transform;
}  // namespace eng

class Cannon : public eng::Component {
  ENG_COMPONENT(Cannon, eng::Component)
 public:
  // Guns farther than this from the viewpoint fire nothing, metres.
  static constexpr float kViewRange = 1500;
  // An aim point whose y is at or below this means "none": the shot leaves along the muzzle.
  static constexpr float kNoAimY = -10;

  // ---- set on the template ----
  eMissile missileType = eMissile::gun_double_wide;  // the projectile kind it fires
  float shootDelay = 0.8f;                           // seconds between two shots
  int shotsInSeries = 3;                             // shots before the gun overheats
  int barrelsCount = 2;                              // read by the data sheet and the sortie fuel
  float audioDist = 400;                             // metres within which its firing is heard
  std::vector<eng::Ref<eng::SceneObject>> barrel;    // muzzle-flash objects; the first is the muzzle

  // ---- run time ----
  int shots = 0;                      // shots of the current series; the cool-down takes them back
  float time = 0;                     // game time before which the gun may not fire
  float temperature = 0;              // heat 0..1, shown by the flight display
  float audioTime = -1;               // game time until which the firing sound keeps playing
  eng::Ref<eng::AudioSource> audios;  // the looped firing sound on the gun's object, or none
  eng::Ref<Hull> hull;                // the unit that carries the gun
  eng::Ref<PlaneBody> plane;          // the plane on that unit's object, or none (ground and ship guns)
  eng::Ref<eng::SceneObject> target;  // homing target handed to the next projectile only

  // Fires along the muzzle; true when a shot left.
  bool Shoot();
  // Fires toward a world point (y of -10 or less: along the muzzle); true when a shot left.
  // Too far from the viewpoint it is false, yet the next allowed shot has moved on. An
  // overheated gun still fires, once every eight delays.
  bool Shoot(eng::Vec3 vTarget);
  // A rear gun's shot: forgets the homing target first.
  bool ShootBack(eng::Vec3 vTarget);
  // The game time has reached the next allowed shot.
  [[nodiscard]] bool CanShoot() const;
  // The next projectile homes on t (none: no homing).
  void SetTarget(eng::Transform* t);
  [[nodiscard]] Hull* GetHull() const;
  [[nodiscard]] float GetTemperature() const { return temperature; }
  // Moves every muzzle-flash object under t (a turret's moving barrel), keeping its world pose.
  void ParentBarrel(eng::Transform* t);
  // The transform projectiles leave from: the first flash object, else the gun's own.
  [[nodiscard]] eng::Transform& Muzzle() const;

  void awake() override;
  void start() override;
  void onEnable() override;
  void update() override;

 private:
  eng::Task singleShot(eng::Vec3 vTarget, eng::Ref<eng::SceneObject> shotTarget);
  eng::Task coolDown();
  void findHull();
  void hideFlashes();
  void playSound();
  // The flash objects that can be shown and hidden without hiding the gun itself.
  [[nodiscard]] eng::SceneObject* flash(std::size_t i) const;
};

class Cannon20mm : public eng::Component {
  ENG_COMPONENT(Cannon20mm, eng::Component)
 public:
  // ---- set on the template ----
  eMissile missileType = eMissile::cannon20mm_double;
  float shootDelay = 0.25f;           // seconds between two shots
  int ammo = 500;                     // rounds
  int barrelsCount = 2;               // read by the data sheet and the sortie fuel
  eng::Ref<eng::SceneObject> barrel;  // the muzzle-flash object, which is also the muzzle

  // ---- run time ----
  int maxAmmo = 0;  // rounds a reload restores: the count on creation, before upgrades
  float time = 0;   // game time before which the cannon may not fire
  eng::Ref<Hull> hull;
  eng::Ref<eng::SceneObject> target;  // homing target handed to the next shell only

  [[nodiscard]] bool HasAmmo() const { return ammo > 0; }
  // Empty and refillable.
  [[nodiscard]] bool NeedReload() const { return ammo == 0 && maxAmmo > 0; }
  void Reload() { ammo = maxAmmo; }
  bool Shoot();
  // Fires at a world point (y of -10 or less: along the barrel); true when a shot left.
  bool Shoot(eng::Vec3 vTarget);
  void SetTarget(eng::Transform* t);
  // Moves the flash object under t, keeping its world pose.
  void ParentBarrel(eng::Transform* t);
  // The flash object, else the cannon's own transform.
  [[nodiscard]] eng::Transform& Muzzle() const;

  void awake() override;
  void onEnable() override;

 private:
  eng::Task singleShot(eng::Vec3 vTarget, eng::Ref<eng::SceneObject> shotTarget);
  [[nodiscard]] eng::SceneObject* flash() const;
};

// The muzzle flash: every time its object is shown, each child (a crossed pair of flame quads)
// takes the next roll from a table shared by all flashes, so neighbouring guns and successive
// shots never look alike, and then grows along the barrel while it stays visible.
class BarrelFireRotator : public eng::Component {
  ENG_COMPONENT(BarrelFireRotator, eng::Component)
 public:
  static constexpr int kAngles = 18;
  static constexpr std::array<float, kAngles> angle = {0,   127, 66, 85, 44,  72,  83,  185, 243,
                                                       135, 83,  12, 77, 139, 170, 320, 47,  310};
  // The next table position, shared by every flash.
  static inline int index = 0;
  static void resetStatics() { index = 0; }

  std::vector<eng::Ref<eng::SceneObject>> fires;  // the direct children, collected on creation
  eng::Vec3 scale{};                              // first child's scale x 0.6, its z doubled: the size at each showing

  void awake() override;
  void onEnable() override;
  void update() override;
};

// Content check: "<object path>" of every gun below root that has no muzzle-flash object.
[[nodiscard]] std::vector<std::string> GunsWithoutFlash(const eng::SceneObject& root);
