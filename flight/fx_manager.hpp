// The effect pool: explosions, impacts, smoke puffs and muzzle blasts as short-lived particle
// effects, made from the templates "FX/FX_<kind>" on first demand and reused, never destroyed.
//
// FX_Manager keeps 128 effects per kind. FX_Manager::Get shows one at a point and returns it,
// or none when the kind is none, its template is missing or all 128 of that kind are showing:
// a burst of impacts beyond that shows nothing rather than allocating. FX_Effect is one pooled
// effect: it restarts its particle systems, plays its sound after a delay, may drift with a
// speed that decays or follow a moving object, and hides itself after its lifetime, which
// returns it to the pool. The manager lives in the scene (an object named "FX Manager"), so the
// next mission makes a fresh pool.
#pragma once

#include <array>
#include <vector>

#include "core/sound_manager.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class ParticleSystem;
class Template;
class Transform;
}  // namespace eng

// Effect kinds; the number names the template "FX/FX_<number>". The numbers are not contiguous
// and appear in templates, so they never change. 0 shows nothing.
enum class eFX : int {
  none = 0,
  planeExplosion = 1,
  planeGroundExplosion = 2,
  bulletExplosion = 3,
  flakExplosion = 4,
  rocketExpl = 5,
  bomberExplosion = 6,
  gunGroundExplosion7 = 7,
  bulletExplosion_double = 8,
  rocketGroundExplosion = 9,
  fireTruckExplosion = 10,
  vechicleExplosion = 11,
  AAExplosion = 12,
  artilleryShoot = 15,
  smoke_White = 20,
  smoke_Black = 21,
  smoke_BlackFire = 22,
  smoke_BlackFireBomber1 = 23,
  smoke_BlackFireBomber2 = 24,
  buildingExplosionSmall = 30,
  buildingExplosionMed = 31,
  buildingExplosionBig = 32,
  waterSmallExplosion = 40,
  waterBigExplosion = 41,
  waterSmallExplosion_double = 42,
  num = 43,
};

ENG_ENUM_NAMES(eFX, {"none", 0}, {"planeExplosion", 1}, {"planeGroundExplosion", 2}, {"bulletExplosion", 3},
               {"flakExplosion", 4}, {"rocketExpl", 5}, {"bomberExplosion", 6}, {"gunGroundExplosion7", 7},
               {"bulletExplosion_double", 8}, {"rocketGroundExplosion", 9}, {"fireTruckExplosion", 10},
               {"vechicleExplosion", 11}, {"AAExplosion", 12}, {"artilleryShoot", 15}, {"smoke_White", 20},
               {"smoke_Black", 21}, {"smoke_BlackFire", 22}, {"smoke_BlackFireBomber1", 23},
               {"smoke_BlackFireBomber2", 24}, {"buildingExplosionSmall", 30}, {"buildingExplosionMed", 31},
               {"buildingExplosionBig", 32}, {"waterSmallExplosion", 40}, {"waterBigExplosion", 41},
               {"waterSmallExplosion_double", 42});

// One pooled effect: the root of a copy of its kind's template.
class FX_Effect : public eng::Component {
  ENG_COMPONENT(FX_Effect, eng::Component)
 public:
  // ---- set in the template ----
  float lifeTime = 2;                                   // seconds shown before it hides
  eSoundFX sound = eSoundFX::none;                      // played at the effect ...
  float soundDelay = 0;                                 // ... this many seconds after it shows
  std::vector<eng::Ref<eng::ParticleSystem>> particle;  // restarted on every show

  // ---- run time ----
  eng::Vec3 speed{};                  // drift, m/s
  bool useSpeed = false;              // drifting at all (only when shown faster than 1 m/s)
  eng::Ref<eng::SceneObject> follow;  // the object followed, or none
  eng::Vec3 offset{};                 // the effect's offset from it
  // Times the effect has been shown. A user that keeps a pooled effect across a wait compares
  // it to tell its own showing from a later one handed to somebody else.
  int showCount = 0;

  // Shows the effect at pos, drifting with sp when |sp|^2 > 1: sound, particles from time 0,
  // and hiding after lifeTime.
  void Show(eng::Vec3 pos, eng::Vec3 sp);
  // Keeps the current offset to t and moves with it.
  void Follow(eng::Transform* t);
  // Stops following and hides, which returns the effect to the pool and ends its timers.
  void Hide();
  // Free in the pool.
  [[nodiscard]] bool Hidden() const;

  void awake() override;
  void update() override;

 private:
  eng::Task soundTask();
  eng::Task lifeTask();
};

class FX_Manager : public eng::Component {
  ENG_COMPONENT(FX_Manager, eng::Component)
 public:
  static constexpr int arraySize = 128;                          // effects per kind
  static constexpr int kKinds = static_cast<int>(eFX::num) - 1;  // kinds 1 .. 42 own slots
  static constexpr const char* kObjectName = "FX Manager";

  static inline eng::Ref<FX_Manager> instance;

  // Kind k (1 .. 42) owns slots (k - 1) x 128 .. (k - 1) x 128 + 127; empty until first needed.
  std::vector<eng::Ref<FX_Effect>> data;
  // Index = kind; slot 0 and kinds without a template stay empty.
  std::array<std::shared_ptr<eng::Template>, static_cast<std::size_t>(eFX::num)> templates{};

  // Makes the manager (and loads the templates) when there is none; otherwise nothing.
  static void Init();
  // Shows an effect of that kind at pos (drifting with speed) and returns it, or nullptr when
  // the kind is none or unknown, its template is missing or all 128 of the kind are showing.
  // Both make the manager when needed.
  static FX_Effect* Get(eFX type, eng::Vec3 pos);
  static FX_Effect* Get(eFX type, eng::Vec3 pos, eng::Vec3 speed);
  // Back to the program-start state (tests).
  static void resetStatics();

  void awake() override;
  void onDestroy() override;

 private:
  void loadTemplates();
  FX_Effect* GetPrivate(eFX type, eng::Vec3 pos, eng::Vec3 speed);
  bool loaded_ = false;
  // Kinds whose missing template was already reported; a burst of Gets logs it once.
  std::array<bool, static_cast<std::size_t>(eFX::num)> reported_{};
};
