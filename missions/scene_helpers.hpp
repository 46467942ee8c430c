// Small components the location, town and unit templates carry to move, animate, activate,
// detach or remove objects. Each reads its fields from the template and acts when the engine
// creates, enables, updates or removes its object; all waits run on game time.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

namespace eng {
class Material;
}

// Scrolls the main texture of its renderer's own material by `speed` per second (water, clouds).
class ScrollUV : public eng::Component {
  ENG_COMPONENT(ScrollUV, eng::Component)
 public:
  eng::Vec2 speed{};                   // texture offset change per second
  std::shared_ptr<eng::Material> mat;  // the renderer's own copy, taken on creation
  eng::Vec2 offset{};                  // the current offset

  void awake() override;
  void update() override;
};

// Each time its object is enabled, glides it from `startPosition` to the place it was authored
// at: still for `startDelay` seconds, then over `moveTime` seconds along t^`speedPow`.
class OnEnableMoveAnim : public eng::Component {
  ENG_COMPONENT(OnEnableMoveAnim, eng::Component)
 public:
  eng::Ref<eng::SceneObject> startPosition;  // where the movement starts (optional)
  float startDelay = 0;
  float moveTime = 1;
  float speedPow = 1;
  bool init = true;
  eng::Vec3 startPos{};  // local positions
  eng::Vec3 endPos{};
  double startTime = 0;
  bool moving = false;

  void onEnable() override;
  void update() override;
};

// Rocks its object about its place along three sines and spins it at constant rates.
class TransformAnimation : public eng::Component {
  ENG_COMPONENT(TransformAnimation, eng::Component)
 public:
  float positionSpeedX = 0, positionSpeedY = 0, positionSpeedZ = 0;  // radians per second
  float positionDeltaX = 0, positionDeltaY = 0, positionDeltaZ = 0;  // amplitudes, metres
  float rotationSpeedX = 0, rotationSpeedY = 0, rotationSpeedZ = 0;  // degrees per second
  float deltaTimeSum = 0;
  eng::Vec3 prevOffset{};

  void update() override;
};

// Activates `objects` once `delayLoops` frames and then `delaySec` seconds have passed after
// it starts (a unit waiting for the roads, a group shown a little later).
class DelayedActivateObject : public eng::Component {
  ENG_COMPONENT(DelayedActivateObject, eng::Component)
 public:
  std::vector<eng::Ref<eng::SceneObject>> objects;
  int delayLoops = 0;
  float delaySec = 0;

  void start() override;

 private:
  eng::Task activateTask();
};

// On creation removes every child of its object when there are at least two (of the first 100);
// one child or none stays as it is.
class DeleteRandomChildren : public eng::Component {
  ENG_COMPONENT(DeleteRandomChildren, eng::Component)
 public:
  static constexpr int kMaxChildren = 100;

  void awake() override;
};

// Removes its object `time` seconds after it starts.
class DeleteTimed : public eng::Component {
  ENG_COMPONENT(DeleteTimed, eng::Component)
 public:
  float time = 1;

  void start() override;

 private:
  eng::Task deleteTask();
};

// Moves its object to the scene's top level when it starts, keeping its world place, and removes
// it `destroyTime` seconds later when that is above 0.
class DetachOnStart : public eng::Component {
  ENG_COMPONENT(DetachOnStart, eng::Component)
 public:
  float destroyTime = 0;

  void start() override;

 private:
  eng::Task deleteTask();
};

// Town anti-aircraft positions: on creation the object survives a draw of 0..99 only below
// whole(townAADeleteMul) × (100 − deleteChancePercent), so early missions meet fewer guns.
class RandomDelete : public eng::Component {
  ENG_COMPONENT(RandomDelete, eng::Component)
 public:
  int deleteChancePercent = 50;

  // The draw r keeps the object under this removal scale (the rule above, saturating).
  [[nodiscard]] static bool Survives(int r, float deleteMul, int deleteChancePercent);

  void awake() override;
};

// After `delay` seconds moves `parentObject` (else its own parent) to this object's world
// position and removes this object.
class ChangeParentPosition : public eng::Component {
  ENG_COMPONENT(ChangeParentPosition, eng::Component)
 public:
  eng::Ref<eng::SceneObject> parentObject;
  float delay = 0;

  void start() override;

 private:
  eng::Task moveTask();
};
