// MUI_Screen: the interface toolkit's one source of the screen's size, pixel density and safe
// area.
//
// Every size test of the toolkit (scaling, anchoring, drag thresholds, zoom) reads the screen
// through here, never from the platform directly. That is what lets the developer tools and
// the tests simulate a device: while a simulated device is set, the toolkit sees its size,
// density and safe area instead of the real screen's (the way the editor's device simulator
// stands in for a phone). Without one, every query answers what the engine's screen reports.
#pragma once

#include "engine/math/rect.hpp"

// One device the toolkit can be shown as: its screen in pixels, its density and its safe area.
struct MUI_SimulatedDevice {
  int width = 1280;  // pixels, >= 0
  int height = 720;  // pixels, >= 0
  float dpi = 0;     // dots per inch; 0 when the device does not say (computers)
  // Pixels, origin bottom-left; a zero-sized rectangle means the whole screen.
  eng::Rect safeArea{};
};

class MUI_Screen {
 public:
  // Screen size in pixels (at least 1 on a real screen; a simulated device may report 0).
  [[nodiscard]] static int width();
  [[nodiscard]] static int height();
  // Dots per inch; 0 when unknown.
  [[nodiscard]] static float dpi();
  // The part of the screen clear of notches and system bars, in pixels (origin bottom-left).
  [[nodiscard]] static eng::Rect safeArea();

  // Shows the toolkit a simulated device until StopSimulation (developer tools, tests).
  static void Simulate(const MUI_SimulatedDevice& device);
  static void StopSimulation();
  [[nodiscard]] static bool IsSimulating();
};
