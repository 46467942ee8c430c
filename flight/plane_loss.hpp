// What is left of a plane after its hull is destroyed: the wreck that tumbles down, the pieces
// that break off it, and the smoke trail that follows the plane, then the wreck, and lingers a
// little where it crashed.
//
// PlaneDestroyed sits on a wreck model hidden inside the plane template (a child of the plane
// or of its roll node). The loss sequence (PlaneBody::Dead) finds it, detaches it and shows it
// in the plane's place; it then flies its own scripted fall, sheds its direct children as
// PlaneParts, may burst a second time in the air, and explodes on the ground or in the sea.
// Wrecks and pieces live on layer 8 and crash on contact with anything that is neither on
// layer 8 nor on layer 9 (the ground through its collider), or below a height floor.
//
// PlaneSmoke sits on an engine anchor, a direct child of the plane, and becomes the plane's
// smoke slot. It owns the damage smoke and the fire smoke taken from the effect pool. Its
// detach sequence leaves both where they are for 2 s, then hands them back to the pool; the
// anchor runs that sequence itself, so it ends properly even when the plane or wreck that
// started it is removed in the same frame.
//
// Missing effect kinds, an exhausted pool, a missing anchor or wreck only leave out visuals.
#pragma once

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "flight/fx_manager.hpp"

class PlaneBody;
namespace eng {
class Transform;
}

// The engine anchor of a plane's smoke trail.
class PlaneSmoke : public eng::Component {
  ENG_COMPONENT(PlaneSmoke, eng::Component)
 public:
  // ---- set on the template ----
  bool bomber = false;  // uses the bomber fire effects
  bool ready = false;   // the anchor may detach (once)

  // ---- run time ----
  eng::Ref<FX_Effect> fx1;  // damage smoke, or none
  eng::Ref<FX_Effect> fx2;  // fire smoke, or none

  // Damage smoke (white or black, even chance), once; half the time on the mirror side.
  void Smoke1();
  // Fire smoke (the bomber kinds for a bomber), once; always on the mirror side.
  void Smoke2();
  // The anchor and its effects move under t, keeping their world poses.
  void Attach(eng::Transform* t);
  // Detach sequence, only while ready: the smoke stays where it is in the world, and after
  // 2 s the effects are hidden and the anchor is removed.
  void Detatch();

  void awake() override;

 private:
  eng::Task lingerTask();
  // The effect is still the showing this anchor took (a pooled effect that hid itself may
  // already serve somebody else, and must then be left alone).
  [[nodiscard]] bool owns(const eng::Ref<FX_Effect>& fx, int shown) const;
  FX_Effect* take(eFX kind);
  int fx1Shown_ = 0;
  int fx2Shown_ = 0;
};

// A wreck model, hidden in the plane template until the loss sequence shows it.
class PlaneDestroyed : public eng::Component {
  ENG_COMPONENT(PlaneDestroyed, eng::Component)
 public:
  // ---- set on the template ----
  eFX explGround = eFX::planeGroundExplosion;  // crash effect

  // ---- run time: the wreck's own flight state ----
  float speed = 0;
  float pitch = 0, heading = 0, roll = 0;
  eng::Ref<PlaneSmoke> smoke;  // taken over from the plane

  // Finds the first wreck among the plane's children and grandchildren (each child first,
  // then its own children) and sets it up; true when there was one.
  static bool SetupWreck(PlaneBody& plane);
  // Detaches the wreck from the plane in place, shows it, breaks off pieces, takes over the
  // smoke and may schedule a second explosion.
  void Setup(PlaneBody& plane);
  // Water burst at sea level below 15 m, else the crash effect; the smoke detaches and the
  // wreck is removed.
  void Crash();

  void update() override;

 private:
  eng::Task secondExplosionTask(float delay);
  eng::Vec3 last_{};
};

// A piece that broke off a wreck; made by the wreck at run time.
class PlanePart : public eng::Component {
  ENG_COMPONENT(PlanePart, eng::Component)
 public:
  eFX explGround = eFX::planeGroundExplosion;
  eng::Vec3 speedV{};   // m/s
  eng::Vec3 rotateV{};  // deg/s about its own axes

  // Flies off with velocity v, spinning at random: detached in place, shown, on layer 8.
  void Setup(eng::Vec3 v);
  void Crash();

  void update() override;

 private:
  eng::Vec3 last_{};
};
