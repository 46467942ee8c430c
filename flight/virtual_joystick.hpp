// VirtualJoystick: the on-screen stick of touch devices (the setting "use virtual joystick").
//
// The flight controls read its deflection, each axis -1..1. The stick widget itself (drawing,
// touch tracking, dive-mode widgets) is filled in when the touch stick arrives; until then it
// rests at the centre.
#pragma once

#include "engine/math/vec.hpp"

class VirtualJoystick {
 public:
  static inline eng::Vec2 axis{};
  static void resetStatics() { axis = {}; }
};
