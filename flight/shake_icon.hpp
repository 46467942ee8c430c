// Two small display helpers of the flight interface.
//
// ShakeIcon wobbles an interface icon now and then to draw the eye to it: after `initDelay` it
// shakes for `shakeTime` (its z angle swinging `shakeAngle` degrees at `shakeSpeed`), rests for
// `stopTime`, and so on; no new shake starts once `maxTime` has passed (0: no limit).
//
// MapIcon marks a place in a scene while it is being laid out; it removes its own object as soon
// as the scene runs.
#pragma once

#include "engine/scene/reflect.hpp"

class ShakeIcon : public eng::Component {
  ENG_COMPONENT(ShakeIcon, eng::Component)
 public:
  float initDelay = 3;
  float shakeTime = 2;
  float stopTime = 3;
  float shakeSpeed = 30;
  float shakeAngle = 6;
  float maxTime = 60;

  // Running values.
  float shakingTime = 0;
  float stopedTime = 0;
  float rotate = 0;
  float timeSum = 0;

  void awake() override { stopedTime = initDelay; }
  void update() override;
};

class MapIcon : public eng::Component {
  ENG_COMPONENT(MapIcon, eng::Component)
 public:
  void awake() override;
};
