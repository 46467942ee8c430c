// TestPlaneBones: placed only in the bone test scene. On creation it keeps every plane on its
// detailed model (level of detail off) and sets the planes swinging their moving parts through
// their whole range, so each bone can be checked by eye.
#pragma once

#include "engine/scene/reflect.hpp"

class TestPlaneBones : public eng::Component {
  ENG_COMPONENT(TestPlaneBones, eng::Component)
 public:
  void awake() override;
};
