// Projectiles: one pooled `Missile` per projectile of any kind, from a machine-gun burst to a
// torpedo, and the `MissileManager` pool that makes them from the "MISSILES/Missile_<n>"
// templates on demand and never destroys them (a projectile goes back to the pool by hiding
// itself). A weapon takes one, sets it up once, and from then on the projectile moves itself,
// looks for hits by a ray or a sphere cast against "Hull" and "Ground", damages what it strikes
// through the damage model and shows its explosion from the effect pool.
//
// A projectile's ray and sphere casts skip its launcher's whole object tree and take the next
// hit behind it, so a shot never stops on, moves onto or damages its own plane.
//
// The kill credit is fixed at launch: shootByPlayer says whether the launching object was the
// plane the player flew at that moment, so a plane change in flight does not move a kill.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/quat.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "flight/fx_manager.hpp"
#include "flight/hull.hpp"
#include "flight/missile_kinds.hpp"

namespace eng {
class Collider;
class Renderer;
class Template;
struct RaycastHit;
}  // namespace eng

class Missile : public eng::Component {
  ENG_COMPONENT(Missile, eng::Component)
 public:
  // ---- set on the template ----
  // The kind, set by the pool from the template number. Named missileType here and in content:
  // a component's type() and a file's "type" key already name the component class.
  eMissile missileType = eMissile::gun_double_wide;
  eFX expl = eFX::none;              // on a target
  eFX explTimeOut = eFX::none;       // at the end of its life
  eFX explGround = eFX::none;        // on the ground
  eFX explWater = eFX::none;         // on water
  float speed = 200;                 // m/s
  float range = 600;                 // m; guns and rockets live range / speed seconds
  float damage = 100;                // per strike
  int bullets = 1;                   // strikes per hit on a target (a gun kind is a burst)
  float hitRange = 0;                // splash radius, m; 0 for none
  int radius = 0;                    // sphere-cast radius, m; below 1 a ray is cast
  bool bomb = false;                 // falls (or flies on along its path)
  bool torpedo = false;              // falls, then runs in the water
  eng::Ref<eng::SceneObject> dummy;  // the visible model, shown on every set-up
  eng::Ref<eng::SceneObject> smoke;  // a torpedo's wake

  // ---- per flight ----
  eParty party = eParty::none;            // side of the launcher
  eng::Vec3 vSpeed{};                     // velocity, m/s
  float time = 0;                         // game time at which it expires
  eng::Ref<eng::SceneObject> target;      // the object homed on (its transform), or none
  eng::Ref<eng::SceneObject> myPlane;     // the launching object, or none
  bool shootByPlayer = false;             // launched by the plane the player flew at launch
  bool flyForward = false;                // a bomb that keeps speeding along its path
  bool inWater = false;                   // a torpedo running in the water
  float lastGetHTime = -1, lastGetH = 0;  // a torpedo's cached ground height

  // Fixes the launcher, its side and the kill credit (whether `launcherObject` is the object of
  // the plane the player flies right now).
  void SetLauncher(eng::SceneObject* launcherObject, eParty launcherParty);
  // Gun and rocket launch: shown at pos with rotation rot, velocity forward x speed + vel.
  void Setup(eng::Vec3 pos, eng::Quat rot, eng::Vec3 vel, eParty p, eng::SceneObject* mp);
  // Bomb launch: velocity vel (the dropping plane's), a 1000 s life.
  void SetupBomb(eng::Vec3 pos, eng::Quat rot, eng::Vec3 vel, eParty p, eng::SceneObject* mp, bool iFlyForward);
  // Torpedo launch: a bomb without forward flight, out of the water, wake hidden.
  void SetupTorpedo(eng::Vec3 pos, eng::Quat rot, eng::Vec3 vel, eParty p, eng::SceneObject* mp);
  void SetTarget(eng::Transform* t);
  // Back to the pool.
  void Hide();
  [[nodiscard]] bool Hidden() const;
  [[nodiscard]] bool IsShootByPlayer() const { return shootByPlayer; }
  // Resolves an impact on `other` (none: the ground or water below).
  void Hit(eng::Collider* other);
  // Shows the explosion for a hit on `hull` (none: the ground, water or nothing), following `t`
  // when given.
  void Bum(eng::Transform* t, Hull* hull);
  // A torpedo's fall and run for one frame; true when it exploded (and is back in the pool).
  bool MoveTorpedo(float dt);
  // Ground height under the projectile (0 over open water), refreshed at most every 0.5 s.
  float GetGroundH();

  // The template values that would break a flight (speed, range, damage, splash radius, strike
  // count and sphere radius that are not finite or out of range), one text each; empty when
  // the projectile is sane.
  [[nodiscard]] std::vector<std::string> ContentProblems() const;
  // Brings those values into range, one warning per run and kind of problem.
  void ClampContent();

  void update() override;

 private:
  // Set by the first launch: a projectile that was never set up (say, a template object placed
  // in a scene by hand) neither moves nor times out.
  bool launched_ = false;
  void show(bool bombFlight, eng::Vec3 pos, eng::Quat rot, eng::Vec3 velocity, eParty p, eng::SceneObject* mp,
            float life);
  // Whether a cast hit lies on the launcher's object tree (the launcher or a descendant).
  [[nodiscard]] bool onLauncher(const eng::RaycastHit& hit) const;
};

// The pool: one per scene, made on first use as the object "Missile Manager".
class MissileManager : public eng::Component {
  ENG_COMPONENT(MissileManager, eng::Component)
 public:
  static constexpr int arraySize = 128;  // slots, shared by all kinds
  static inline eng::Ref<MissileManager> instance;

  static constexpr int kKinds = static_cast<int>(eMissile::num);
  static constexpr const char* kObjectName = "Missile Manager";

  std::vector<eng::Ref<Missile>> data;  // filled from slot 0 upward
  int missilesNum = 0;                  // slots filled
  // Index = kind; a kind without a (usable) template stays empty.
  std::array<std::shared_ptr<eng::Template>, kKinds> templates{};

  // A hidden projectile of that kind, or none ("Missile not found: <kind>" is logged, at most
  // once per kind and second). `hull` is the launching unit, for the early-career damage rule.
  [[nodiscard]] static Missile* Get(eMissile type, const Hull* hull);
  // The dummy model of a pooled projectile of that kind, or none.
  [[nodiscard]] static eng::SceneObject* GetDummy(eMissile type);
  // The template's speed, m/s.
  [[nodiscard]] static float GetSpeed(eMissile type);
  static void resetStatics();

  // The template path of a kind: "MISSILES/Missile_<kind + 1>".
  [[nodiscard]] static std::string TemplatePath(eMissile type);
  // Makes the manager (and loads the templates) when there is none; none without a world.
  static MissileManager* Init();

  void awake() override;
  void onDestroy() override;

 private:
  void loadTemplates();
  Missile* GetPrivate(eMissile type, const Hull* hull);
  // A new projectile of that kind in slot i, hidden; none when its template is missing.
  Missile* make(int i, eMissile type, const Hull* hull);
  void notFound(int kind);
  bool loaded_ = false;
  std::array<bool, kKinds> reported_{};  // kinds whose broken template was already reported
  // Real time of the last "Missile not found" line per kind, so a gun held on an exhausted
  // pool does not flood the log.
  std::array<double, kKinds> lastNotFound_{};
  std::array<bool, kKinds> notFoundLogged_{};
};

// A purely visual streak a template places ahead of a gun: shown `speed` x `delay` ahead along
// its parent's forward axis, it runs back toward the parent and switches itself off near it.
class FakeMissile : public eng::Component {
  ENG_COMPONENT(FakeMissile, eng::Component)
 public:
  float speed = 700;   // m/s
  float delay = 0.2f;  // s
  eng::Ref<eng::Renderer> r;

  void onEnable() override;
  void update() override;
};
