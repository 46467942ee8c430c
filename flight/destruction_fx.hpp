// Small components that templates place on ships, balloons, zeppelins, planes and scenery: the
// visible state of a target (a ship's wake, damage on a material, a burning zeppelin, a sinking
// wreck, a falling balloon), scenery animation (a windsock, a balloon's tilt), particle trails
// that follow a jumping owner, particles restarted on every show, and the switch of the bone
// test scene. No other code calls them: each runs on its own from creation, every frame or on a
// named message.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

class Hull;
class Ship;

namespace eng {
class Material;
class ParticleSystem;
class Renderer;
}  // namespace eng

// The wake of a ship: a child object of the ship whose particle systems emit in proportion to
// the ship's speed. The left-hand systems are made as mirrors of the right-hand ones. When the
// hull is lost the wake stays where the ship went down, stops emitting and removes itself once
// the particles already out have faded.
class Killwater : public eng::Component {
  ENG_COMPONENT(Killwater, eng::Component)
 public:
  // Slower than this (m/s) the ship leaves no wake at all.
  static constexpr float kMinSpeed = 0.4f;
  // Seconds the wake lingers after the loss before it removes itself.
  static constexpr float kFadeSeconds = 25;

  // ---- set in the template ----
  eng::Ref<eng::ParticleSystem> bowRight, bowLeft;  // spray at the bow: 2 particles a second per m/s
  eng::Ref<eng::ParticleSystem> center;             // the trail behind the stern
  eng::Ref<eng::ParticleSystem> right, rightEnd;    // the right-hand wave and its far end
  float rate = 0.1f;                                // particles a second per m/s on the side systems

  // ---- run time ----
  eng::Ref<eng::ParticleSystem> left, leftEnd;  // mirrors of right and rightEnd
  eng::Ref<Ship> ship;
  eng::Ref<Hull> hull;

  // Leaves the sinking ship where it is, stops emitting and removes the wake 25 s later.
  void Destroyed();

  void start() override;
  void update() override;

 private:
  eng::Task setupTask();
  eng::Task fadeTask();
  eng::ParticleSystem* mirror(eng::ParticleSystem* of);
  bool destroyed_ = false;
};

// A ship's wreck: accelerates downward at 0.1 m/s^2 while it rolls slowly, and is removed once it
// is 50 m below the sea.
class SinkingShip : public eng::Component {
  ENG_COMPONENT(SinkingShip, eng::Component)
 public:
  static constexpr float kBottom = -50;         // metres: the wreck is removed at or below this height
  static constexpr float kAcceleration = 0.1f;  // m/s^2 downward

  float sinkSpeed = 0;  // m/s, grows from 0

  void update() override;
};

// Shows a hull's damage on the material of its renderer: the shader reads "_Damage" (0 intact,
// 1 wrecked), which reaches 1 at two thirds of the hit points lost. Read every 1.21 s, so a
// renderer's copy of the material is touched only when the damage changed.
class DamageMaterial : public eng::Component {
  ENG_COMPONENT(DamageMaterial, eng::Component)
 public:
  static constexpr float kInterval = 1.21f;
  static constexpr const char* kParam = "_Damage";

  eng::Ref<Hull> hull;
  float lastDamage = -1;  // the value last shown; -1 before the first read
  eng::Ref<eng::Renderer> r;

  void start() override;

 private:
  eng::Task pollTask();
};

// A balloon's falling wreck: drifts off sideways while gravity pulls it down faster, tumbles,
// and is removed once it is 10 m below sea level.
class DestroyedBaloon : public eng::Component {
  ENG_COMPONENT(DestroyedBaloon, eng::Component)
 public:
  static constexpr float kBottom = -10;
  static constexpr float kGravity = 4;  // m/s^2

  eng::Vec3 fallingSpeed{};  // m/s
  eng::Vec3 rotateSpeed{};   // degrees per second about the own axes

  void start() override;
  void update() override;
};

// A zeppelin's model that catches fire when its hull is lost: the renderer takes the burning
// material, the smoke object shows, and the fire spreads over 9 s as the alpha of "_Color1"
// rises from 0 to 0.9.
class ZeppelinDestroyed : public eng::Component {
  ENG_COMPONENT(ZeppelinDestroyed, eng::Component)
 public:
  static constexpr float kFull = 0.9f;        // the alpha the burn stops at
  static constexpr float kSpreadRate = 0.1f;  // alpha per second
  static constexpr const char* kParam = "_Color1";

  // ---- set in the template ----
  std::shared_ptr<eng::Material> mat;  // the burning material
  eng::Ref<eng::Renderer> rend;        // the renderer that takes it
  eng::Ref<eng::SceneObject> smoke;    // shown on the loss

  // ---- run time ----
  eng::Ref<Hull> hull;
  bool work = false;  // burning
  float fire = 0;     // the burn's alpha so far

  void awake() override;
  void update() override;
};

// A windsock's bones swing in a travelling wave: bone k (from 0) turns by
// w = strength x (k + 2) x sin(time x speed + phase x k) about its y axis and half that about x.
class Windsock : public eng::Component {
  ENG_COMPONENT(Windsock, eng::Component)
 public:
  float strength = 1;                             // degrees per bone number
  float phase = 0.3f;                             // radians between neighbouring bones
  float speed = 0.3f;                             // radians a second
  std::vector<eng::Ref<eng::SceneObject>> bones;  // the bone objects, root first

  void update() override;
};

// Tilts a tethered balloon once on creation: a whole number of degrees from -30 to 9 nose up or
// down, so a line of balloons does not hang in step.
class BaloonPitch : public eng::Component {
  ENG_COMPONENT(BaloonPitch, eng::Component)
 public:
  static constexpr int kMin = -30, kMax = 9;

  void start() override;
};

// Carries the particle trails of its object along when the object jumps more than 100 m in one
// frame (a respawn or a placement), instead of stretching them across the jump. Only systems
// that simulate in world space leave their particles behind, so only theirs are moved.
class ParticleMover : public eng::Component {
  ENG_COMPONENT(ParticleMover, eng::Component)
 public:
  static constexpr float kJumpSqr = 10000;  // (100 m)^2

  std::vector<eng::Ref<eng::ParticleSystem>> particle;
  eng::Vec3 lastPos{};

  void start() override;
  void lateUpdate() override;
};

// Rewinds and plays its object's particle system every time the object shows again; the first
// time it only finds the system (which plays on its own then).
class ResetParticleOnEnable : public eng::Component {
  ENG_COMPONENT(ResetParticleOnEnable, eng::Component)
 public:
  eng::Ref<eng::ParticleSystem> particle;

  void onEnable() override;

 private:
  bool found_ = false;
};
