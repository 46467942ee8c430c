// Bridge: a bridge assembled from spans where a road or railway crosses water.
//
// The template holds one span model and one end piece. Generate(S, E) stands the bridge at the
// deck height of 20 m from S looking at E, and stretches the spans so that a whole number of them
// (the nearest, at least one) covers the crossing exactly; copies of the span model make up the
// chain and a turned copy of the end piece closes it at the far span. The middle span (the only
// span of a one-span bridge) takes the mission's side and objective flag; the others are
// neutral. Every span reports "Destroyed" to the bridge, and the loss of an objective span drops
// the scene-wide count that bridge objectives read.
//
// count is 1 once any bridge has been generated and 0 once an objective span of any bridge has
// been destroyed; party and isObjective are what the mission sets before the roads build.
#pragma once

#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "flight/hull.hpp"

class Bridge : public eng::Component {
  ENG_COMPONENT(Bridge, eng::Component)
 public:
  static constexpr float kDeckHeight = 20;

  eng::Ref<eng::SceneObject> span;     // the model of one span (a Hull answers the span messages)
  eng::Ref<eng::SceneObject> spanEnd;  // the model of one end piece

  // Filled by Generate: every span in order from S, and the one carrying the mission's side.
  std::vector<eng::Ref<eng::SceneObject>> spans;
  eng::Ref<eng::SceneObject> objectiveSpan;

  static inline int count = 0;
  static inline eParty party = eParty::none;
  static inline bool isObjective = false;

  static void resetStatics() {
    count = 0;
    party = eParty::none;
    isObjective = false;
  }

  // Spans for a crossing of length l with spans of length lspan: the nearest whole number (an
  // exact half goes down), at least one. lspan must be positive.
  [[nodiscard]] static int SpanCount(float l, float lspan);

  // Builds the bridge from start to end (heights ignored). False, with an error logged, when
  // the template cannot make a bridge (no span model, or a span without length).
  bool Generate(eng::Vec3 start, eng::Vec3 end);
  void Destroyed();
};
