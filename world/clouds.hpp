// Clouds of the mission sky: the ring of distant cloud panels on the horizon (`DistantClouds`)
// and the field of close billboard clouds over the mission area (`CloudArea`).
//
// The weather preset (world/weather.hpp) starts them a few frames after its own start: the
// distant panels in its frame 3 and the close clouds in its frame 9, and it hands the sun disc
// to `CloudArea::sun`. The clouds themselves come with the clouds' own issue; until then these
// entry points accept the calls and build nothing.
#pragma once

#include "engine/scene/reflect.hpp"

class DistantClouds {
 public:
  // Builds `n` distant panels on the current distant-cloud layer, if any.
  static void Create(int n);
};

class CloudArea {
 public:
  // The sun disc, handed over by the weather's start step.
  static inline eng::Ref<eng::SceneObject> sun;

  // Builds max(5, num) close clouds on the current cloud area; num <= 0 hides it instead.
  static void Create(int num);

  // Back to the program-start state (tests).
  static void resetStatics() { sun = nullptr; }
};
