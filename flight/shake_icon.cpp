/*
 * Alternates two countdowns: stopedTime running out starts shakingTime, and shakingTime running
 * out levels the icon and starts stopedTime again. awake() loads the first rest, and once maxTime
 * refuses a shake both stay at zero and the icon is still.
 */
#include "flight/shake_icon.hpp"

#include <cmath>

#include "engine/core/time.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

void ShakeIcon::update() {
  const float dt = eng::Time::deltaTime();
  timeSum += dt;
  if (stopedTime > 0) {
    stopedTime -= dt;
    if (stopedTime <= 0) {
      stopedTime = 0;
      if (maxTime == 0 || timeSum < maxTime) shakingTime = shakeTime;
    }
  }
  if (shakingTime > 0) {
    shakingTime -= dt;
    eng::Vec3 e = transform().localEulerAngles();
    if (shakingTime > 0) {
      // The sine takes radians, so a speed of 30 gives about 4.8 swings a second; rotate advances
      // only during shakes.
      e.z = shakeAngle * std::sin(rotate * shakeSpeed);
      rotate += dt;
    } else {
      e.z = 0;
      stopedTime = stopTime;
    }
    transform().setLocalEulerAngles(e);
  }
}

void MapIcon::awake() { eng::World::current().destroy(&object()); }

ENG_REFLECT(ShakeIcon) {
  t.field("initDelay", &ShakeIcon::initDelay);
  t.field("shakeTime", &ShakeIcon::shakeTime);
  t.field("stopTime", &ShakeIcon::stopTime);
  t.field("shakeSpeed", &ShakeIcon::shakeSpeed);
  t.field("shakeAngle", &ShakeIcon::shakeAngle);
  t.field("maxTime", &ShakeIcon::maxTime);
}

ENG_REFLECT(MapIcon) {}
